// Files read whole and replaced whole, for paths that may use the Windows
// forms of FileSystem.h (a drive letter or network path names nothing
// here). A replacement is made by fsutil::CSaveFile: after a crash at any
// point the target is the old file or the new one, whole. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes the bytes over the file through fsutil::CSaveFile (a new target
// gets mode 0600); the errno of the first failure (ENOENT for a path that
// names nothing here) goes to *error when given.
bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error = nullptr);

enum class EReadWholeFile {
    Read,         // bytes holds the whole file
    Missing,      // nothing of that name, or its size cannot be examined
    Unreadable,   // it exists but cannot be opened or read (a folder, say)
    TooLarge,     // larger than the limit; nothing was read
};

// Reads a regular file of at most limit bytes whole into bytes (cleared
// first).
EReadWholeFile ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit);
