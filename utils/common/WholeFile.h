// Files read whole and replaced whole. A replacement is written beside the
// target under a name of its own, flushed, renamed over the target and the
// folder flushed, so that after a crash at any point the target is the old
// file or the new one, whole, and two processes saving at once never write
// into the same file. Paths may use the Windows forms of FileSystem.h (a
// drive letter or network path names nothing here). Any thread; an object
// is used by one thread at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CSaveFile {
public:
    // Nothing touches the disk before Open.
    explicit CSaveFile(std::string path);
    // Removes a new file that was not committed.
    ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // Creates the new file beside the target, with the target's permission
    // bits when it exists and 0600 otherwise. A target that is a symbolic
    // link is replaced where the link points, and the link stays. False
    // when the file cannot be created (its folder is missing or is a file).
    bool Open();
    // Appends the bytes; false once any step has failed (the first error is
    // kept).
    bool Write(std::string_view bytes);
    // Flushes and closes the new file, renames it over the target and
    // flushes the folder. True only when all of that succeeded; otherwise
    // the new file is removed and the target is as it was.
    bool Commit();
    // Removes the new file; the target stays as it was.
    void Discard();
    // The errno of the first failure; 0 when nothing failed.
    int GetError() const { return m_nError; }

private:
    bool Fail(int error);

    std::string m_strPath;     // the target as given
    std::string m_strTarget;   // the native path that the rename replaces
    std::string m_strTemp;     // the new file, while it exists
    int m_nFd = -1;
    int m_nError = 0;
};

// Writes the bytes over the file through a CSaveFile; the errno of the
// first failure goes to *error when given.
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
