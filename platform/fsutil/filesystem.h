// The one seam between the program's files and the file system: opening,
// creating, reading, writing, flushing, renaming, locking, listing, making
// and removing folders
// go through the installed IFileSystem, so tests can put a failing or
// crashing one in its place. The
// default is the real (POSIX) file system with open file description locks.
// Install a file system before the files that use it are opened and keep it
// until they are released; any thread may call an installed one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fsutil {

// Results are 0 or an errno value (EACCES, ENOENT, ENOSPC, EIO, ...).
enum class LockKind { Shared, Exclusive };

// What a name names. A pipe, a socket or a device is never opened as a
// file the program keeps.
enum class FileType { Regular, Folder, Link, Fifo, Socket, CharDevice, BlockDevice, Other };

// What a file of the type is, for a message ("a named pipe (FIFO)").
const char* DescribeFileType(FileType type);
// A pipe, a socket or a device.
constexpr bool IsSpecialFile(FileType type)
{
    return type == FileType::Fifo || type == FileType::Socket || type == FileType::CharDevice ||
           type == FileType::BlockDevice || type == FileType::Other;
}

struct FileStatus {
    FileType type = FileType::Other;
    std::uint32_t mode = 0;   // the permission bits (07777)
    std::uint64_t size = 0;
    // Nanoseconds since 1970 (UTC): the last change of the contents, of the
    // entry, and the last access.
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::int64_t accessed = 0;
    std::uint64_t links = 0;   // the names the file has (hard links)
    std::uint32_t owner = 0;   // user and group identifiers
    std::uint32_t group = 0;
};

// An open file. Locks are advisory, on byte ranges, and belong to this open
// (two opens of one file conflict even in one process).
class IFile {
public:
    virtual ~IFile() = default;
    // Reads up to n bytes; *read is less than n only at the end of the file.
    virtual int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) = 0;
    // Writes all n bytes or fails.
    virtual int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) = 0;
    virtual int GetSize(std::uint64_t* size) = 0;
    virtual int SetSize(std::uint64_t size) = 0;
    // Makes everything written so far durable.
    virtual int Sync() = 0;
    // Sets the permission bits (07777).
    virtual int SetMode(std::uint32_t mode) = 0;
    // Places a lock; when another open holds a conflicting one, waits when
    // asked, else gives EAGAIN.
    virtual int Lock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool wait) = 0;
    virtual int Unlock(std::uint64_t offset, std::uint64_t length) = 0;
    // Whether another open holds a lock that conflicts with one of this kind.
    virtual int TestLock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool* conflict) = 0;
    // Device and inode of the open file.
    virtual int GetIdentity(std::uint64_t* device, std::uint64_t* inode) = 0;
    // What the open file is, as GetStatus tells it for a path.
    virtual int GetStatus(FileStatus* status) = 0;
    // Gives the file an owner and a group; EPERM when this user may not.
    virtual int SetOwner(std::uint32_t owner, std::uint32_t group) = 0;
    // Extended attributes (the access ACL among them, as
    // "system.posix_acl_access"): their names, one's value, setting one.
    // ENOTSUP where the file system keeps none; ENODATA for a missing one.
    virtual int ListAttributes(std::vector<std::string>* names) = 0;
    virtual int GetAttribute(const std::string& name, std::string* value) = 0;
    virtual int SetAttribute(const std::string& name, const std::string& value) = 0;
};

enum class OpenMode {
    Read,          // existing file, read only
    ReadWrite,     // existing file
    CreateAlways,  // read and write; made when missing, kept as it is when present
    CreateNew,     // read and write; EEXIST when present
    // Existing file, read and write; ELOOP when the name is a symbolic link,
    // for a name in a folder where another user may have planted one.
    ReadWriteNoFollow,
};

class IFileSystem {
public:
    virtual ~IFileSystem() = default;
    // Never waits for the other end of a pipe or for a device: such a file
    // opens at once (and then reads and writes as it would).
    virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<IFile>* file) = 0;
    // A new file, read and write, with the permission bits less the umask;
    // EEXIST when the name is taken.
    virtual int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<IFile>* file) = 0;
    // A nameless file in the given folder that disappears when closed.
    virtual int OpenTemporary(const std::string& folder, std::unique_ptr<IFile>* file) = 0;
    // Replaces `to` by `from` in one step.
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    // Gives `from` the name `to` in one step when no file has that name;
    // EEXIST, changing nothing, when one has.
    virtual int RenameNew(const std::string& from, const std::string& to) = 0;
    virtual int Remove(const std::string& path) = 0;
    // Removes an empty folder; ENOTEMPTY when something is in it.
    virtual int RemoveFolder(const std::string& path) = 0;
    // Gives the file at `from` the second name `to` (a hard link): EEXIST
    // when `to` is taken, EPERM or ENOTSUP where the file system keeps one
    // name a file.
    virtual int Link(const std::string& from, const std::string& to) = 0;
    // The names in a folder, "." and ".." left out, in no order.
    virtual int ListFolder(const std::string& folder, std::vector<std::string>* names) = 0;
    // A new folder with the permission bits less the umask; EEXIST when the
    // name is taken.
    virtual int MakeFolder(const std::string& path, std::uint32_t mode) = 0;
    // A new folder in `parent` that only this user may enter (0700), named
    // the prefix and six letters or digits that no other folder has.
    virtual int MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path) = 0;
    // Sets the permission bits (07777) of the folder at the path, never
    // through a symbolic link: ENOTDIR when it is no folder or is a link.
    virtual int SetFolderMode(const std::string& path, std::uint32_t mode) = 0;
    // Makes the entries of a folder (a rename, a new file) durable.
    virtual int SyncFolder(const std::string& folder) = 0;
    // Device and inode of the file a path names now.
    virtual int GetIdentity(const std::string& path, std::uint64_t* device, std::uint64_t* inode) = 0;
    // What the path names; a symbolic link itself unless asked to follow it.
    virtual int GetStatus(const std::string& path, bool followLink, FileStatus* status) = 0;
    // The absolute path with every symbolic link resolved; ENOENT when a
    // part of it is missing.
    virtual int ResolvePath(const std::string& path, std::string* resolved) = 0;
    // 0 when the file or folder may be written: the caller's access and at
    // least one write bit in its mode (so that read-only files stay read-only
    // for the superuser too); else EACCES, or ENOENT when it is missing.
    virtual int CheckWritable(const std::string& path) = 0;
};

// The installed file system (the real one unless a test installed another).
IFileSystem& GetFileSystem();
// Installs a file system, which must outlive its use; null restores the real one.
void SetFileSystem(IFileSystem* fileSystem);
// The real file system, for wrappers that pass calls on to it.
IFileSystem& GetPosixFileSystem();

}  // namespace fsutil
