// Files read whole and replaced whole. A replacement is written beside the
// target under a name of its own, flushed, renamed over the target and the
// folder flushed, so that after a crash at any point the target is the old
// file or the new one, whole, and two processes saving at once never write
// into the same file. Paths may use the Windows forms of FileSystem.h (a
// drive letter or network path names nothing here). Any thread; an object
// is used by one thread at a time.
#pragma once

#include "platform/fsutil/fsutil.h"

#include <cstddef>
#include <string>
#include <string_view>

// A replacement of one file as fsutil::CSaveFile makes it (a new target gets
// mode 0600), for a path in the forms above: a path that names nothing here
// fails Open with ENOENT.
class CSaveFile : public fsutil::CSaveFile {
public:
    // Nothing touches the disk before Open.
    explicit CSaveFile(std::string path);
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
