// The desktop program proper, opened by quillbox only when no quillbox runs
// for the user, so that a quillbox that hands its requests over loads none
// of it (no toolkit of windows, no drawing engine).
#pragma once

extern "C" {

// Qt's arguments (the program's name first, kept alive by the caller), the
// requests of the command line, and the folder of the hand-over (empty when
// this quillbox takes no requests of others). The exit code.
int QuillboxDesktopMain(int qtArgc, char** qtArgv, const char* const* requests, int requestCount,
                        const char* handOverFolder);
}

// The name under which the launcher finds it.
inline constexpr const char* kQuillboxDesktopLibrary = "libquillbox_desktop.so";
