/*
 * Holds a data file by keeping open a file object that has an exclusive lock on one byte. Take
 * records the file's device and inode, and Follow compares them with what the path names now to
 * see whether the file was replaced. Letting go of the file object ends the hold.
 */
#include "host/quillbox/DesktopHold.h"

#include <cerrno>

namespace quillbox {

CDesktopHold::Result CDesktopHold::Take(const std::string& path)
{
    Release();
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::unique_ptr<fsutil::IFile> file;
    // A write lock needs an open for writing.
    if (fs.Open(path, fsutil::OpenMode::ReadWrite, &file) != 0 || !file)
        return Result::NotHeld;
    const int locked = file->Lock(kDesktopHoldByte, 1, fsutil::LockKind::Exclusive, false);
    // Only these two errors mean that another holder has the byte; other failures give NotHeld.
    if (locked == EAGAIN || locked == EACCES)
        return Result::HeldElsewhere;
    if (locked != 0 || file->GetIdentity(&m_device, &m_inode) != 0)
        return Result::NotHeld;
    m_pFile = std::move(file);
    m_path = path;
    return Result::Held;
}

void CDesktopHold::Release()
{
    m_pFile.reset();
    m_path.clear();
}

void CDesktopHold::Follow()
{
    if (!m_pFile)
        return;
    std::uint64_t device = 0, inode = 0;
    // When the path's identity cannot be read, the old hold stays.
    if (fsutil::GetFileSystem().GetIdentity(m_path, &device, &inode) != 0 ||
        (device == m_device && inode == m_inode))
        return;
    // The old file's hold goes only once the new one is held.
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(m_path, fsutil::OpenMode::ReadWrite, &file) != 0 || !file ||
        file->Lock(kDesktopHoldByte, 1, fsutil::LockKind::Exclusive, false) != 0 ||
        file->GetIdentity(&m_device, &m_inode) != 0)
        return;
    m_pFile = std::move(file);
}

}  // namespace quillbox
