// A data file open in the desktop program is held by it for as long as it
// is open: an exclusive lock on a byte compound files keep free. The
// storage itself is let go while the program is idle, so without the hold a
// second quillbox (another user's, one on another machine over a shared
// folder, or one started at the same instant as the first) would open the
// file for editing and take changes that one of the two then loses.
// User-interface thread only.
#pragma once

#include "host/common/DesktopHoldByte.h"
#include "platform/fsutil/filesystem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace quillbox {

// qbx's commands that change a file look at the same byte.
inline constexpr std::uint64_t kDesktopHoldByte = qbxhost::kDesktopHoldByte;

class CDesktopHold {
public:
    enum class Result {
        Held,            // this program holds the file now
        HeldElsewhere,   // another quillbox holds it
        NotHeld,         // it cannot be opened for writing: nobody edits it here
    };

    // Lets go of what was held, then holds the file at the path.
    Result Take(const std::string& path);
    void Release();
    // A save may have put a new file under the held one's name: the hold
    // moves to it (nothing when it is the same file, or none is held).
    void Follow();
    bool IsHeld() const { return m_pFile != nullptr; }

private:
    std::unique_ptr<fsutil::IFile> m_pFile;
    std::string m_path;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

}  // namespace quillbox
