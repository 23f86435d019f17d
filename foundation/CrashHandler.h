// The crash handler. On a fatal signal, an uncaught C++ exception or a
// failed new it notes the crash file's path under "Crash_Dump" in the
// registry, writes the crash file into the dumps folder, has logbook write
// its crash report, shows the crash dialog and ends the process at once with
// exit code 1. The host installs it once per process
// (SetProcessExceptionHandlers) and in every thread it wants covered
// (SetThreadExceptionHandlers, which also gives that thread a signal stack of
// its own, so that a stack overflow is caught too). Any thread.
//
// This system has no mini dumps: the crash file is text of our own, named
// "Quillbox_Crash_%Y-%m-%d_%H-%M-%S.dmp" after the local time of the crash,
// in $XDG_DATA_HOME/Quillbox/Dumps/. It holds, one item a line: the comment
// ("Quillbox Crash dump", "Version: " and the product version, the four lines
// of GetSystemInfo), then "Exception code:", "Exception address:", for a
// signal "Signal:", "Signal code:" and "Fault address:", "Thread:", then
// "Stack:" with one return address a line and "Memory map:" with the
// process's mappings as /proc/self/maps gives them (to resolve the
// addresses later). The handlers write it with async-signal-safe calls
// only, from paths and buffers prepared when they were installed; the
// registry note is handed to a helper thread started at installation and
// waited for a few seconds at most, so that a crash inside the registry or
// the allocator still leaves its file.
#pragma once

#include "platform/logbook/exception_pointers.h"
#include "platform/wintypes/wintypes.h"

#include <csignal>
#include <string>

class CrashHandler {
public:
    CrashHandler() = default;
    CrashHandler(const CrashHandler&) = default;
    CrashHandler& operator=(const CrashHandler&) = default;
    virtual ~CrashHandler();

    // For the whole process: the handlers for a failed new, for SIGABRT,
    // SIGINT and SIGTERM. The first call also prepares the crash file's
    // folder, texts and buffers and starts the registry helper thread.
    static void SetProcessExceptionHandlers();
    // The terminate handler (an uncaught exception, a pure virtual call) and
    // the handlers for SIGFPE, SIGILL, SIGSEGV and SIGBUS; the calling
    // thread gets a signal stack of its own, freed when the thread ends.
    static void SetThreadExceptionHandlers();

    // Makes sure the dumps folder exists, forms the file name from the local
    // time (rounded to the nearest second), writes the full path into
    // "Crash_Dump" and then writes the file. False when it was not created.
    static bool CreateMiniDump(EXCEPTION_POINTERS* pointers);
    // Writes the comment to the standard output and the crash file to path
    // (created anew, mode 0600). True once the file was created.
    // Async-signal-safe once the handlers are installed.
    static bool CreateMiniDump(EXCEPTION_POINTERS* pointers, const char* path);

    // The dumps folder, with its trailing separator.
    static std::string GetCrashDumpDirectory();
    // The value of "Crash_Dump"; empty when it cannot be read (or is longer
    // than 199 characters).
    static std::string GetCrashDumpFilePath();
    // Writes the empty text into "Crash_Dump".
    static void ClearRegistryEntry();

    // The program's product version: spaces removed, every ',' a '.'.
    static std::string GetProductVersion();
    // The product version of a file: the program's own for the running
    // executable; empty for any other file, since files here carry no
    // version resource.
    static std::string GetProductVersion(const std::string& file);
    // "Operating System:" kernel major "." minor "(0)", "Used Memory:" the
    // resident size, "Total Memory:" the physical memory, "Virtual Memory:"
    // the user address space, each in MB and ended by a line feed.
    static std::string GetSystemInfo();

    // A record with the code and the caller's return address and a context
    // (flags 0x10001) with the caller's instruction and stack pointers, for
    // the handlers that are given none. They live in storage of the process
    // that the next call overwrites (no allocation: a crash may have broken
    // the heap).
    static void GetExceptionPointers(DWORD code, EXCEPTION_POINTERS** pointers);

    // Shows the crash dialog modally and returns.
    static void NotifyUser();

    // "Software\Brelmont\Quillbox 11\General" and "Crash_Dump".
    static std::string GetRegistryKey();
    static std::string GetRegistryEntry();
    static std::string ReadFileNameFromRegistry(const std::string& defaultValue);
    static bool WriteFileNameToRegistry(const std::string& path);

    // The handlers. None of them returns: each writes the crash file, the
    // report and the dialog and ends the process with exit code 1.
    static void SigsegvHandler(int signal, siginfo_t* info, void* context);
    static void SigfpeHandler(int signal, siginfo_t* info, void* context);
    static void SigillHandler(int signal, siginfo_t* info, void* context);
    static void SigbusHandler(int signal, siginfo_t* info, void* context);
    static void SigabrtHandler(int signal, siginfo_t* info, void* context);
    static void SigintHandler(int signal, siginfo_t* info, void* context);
    static void SigtermHandler(int signal, siginfo_t* info, void* context);
    static void TerminateHandler();
    static void NewHandler();
};

// The crash dialog: caption "Quillbox", the text below in a read-only edit,
// an OK button. Shown through the prompt seam as a message box (headless:
// recorded).
class DlgCrash {
public:
    enum { IDD = 2031 };
    static constexpr int kEditId = 2082;
    static constexpr const char* kCaption = "Quillbox";
    static constexpr const char* kText =
        "Quillbox has encountered a serious problem.\r\n"
        "This may lead to undesired results, loss of data and system instability.\r\n"
        "We are very sorry for inconvenience.\r\n";

    // Shows the dialog and returns the button that closed it (IDOK).
    int DoModal();
};
