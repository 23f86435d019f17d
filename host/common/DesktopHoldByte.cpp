#include "host/common/DesktopHoldByte.h"

#include "platform/fsutil/filesystem.h"

#include <memory>

namespace qbxhost {

bool IsHeldByDesktop(const std::string& path)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    fsutil::FileStatus status;
    // Opening anything but a regular file could block (a pipe) or mean
    // something else (a device); the open proper refuses those.
    if (fs.GetStatus(path, true, &status) != 0 || status.type != fsutil::FileType::Regular)
        return false;
    std::unique_ptr<fsutil::IFile> file;
    if (fs.Open(path, fsutil::OpenMode::Read, &file) != 0 || !file)
        return false;
    bool conflict = false;
    return file->TestLock(kDesktopHoldByte, 1, fsutil::LockKind::Exclusive, &conflict) == 0 && conflict;
}

std::string DesktopHoldRefusal(const std::string& path)
{
    if (!IsHeldByDesktop(path))
        return {};
    return "The data file " + path +
           " is open in Quillbox: close it there to change it here (reading it is possible meanwhile)";
}

}  // namespace qbxhost
