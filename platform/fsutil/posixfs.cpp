// The real file system: POSIX calls and open file
// description locks, which conflict between two opens of one file even in
// one process.
#include "platform/fsutil/filesystem.h"

#include "platform/fsutil/fsutil.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fsutil {

namespace {

// Wraps POSIX calls on descriptors and paths behind the IFile and IFileSystem interfaces, handing
// failures back as errno values with 0 for success. Opens made by path go through OpenFile, which
// refuses folders and passes the descriptor to a CPosixFile; that object owns it until
// destruction. Callers reach the code through GetFileSystem, which returns the installed file
// system, or the single stateless POSIX one while none is installed. The installed pointer is the
// only state shared between callers, so it is atomic.
std::int64_t Nanoseconds(const struct timespec& ts)
{
    // The cast comes before the multiplication so that it runs in 64 bits. Times before 1970 work
    // too, as tv_nsec counts forward: -1 s and 999999999 ns give -1.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

FileType FileTypeOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileType::Regular;
    if (S_ISDIR(mode))
        return FileType::Folder;
    if (S_ISLNK(mode))
        return FileType::Link;
    if (S_ISFIFO(mode))
        return FileType::Fifo;
    if (S_ISSOCK(mode))
        return FileType::Socket;
    if (S_ISCHR(mode))
        return FileType::CharDevice;
    if (S_ISBLK(mode))
        return FileType::BlockDevice;
    return FileType::Other;
}

// Shared by both GetStatus methods, so an open file and a path report the same fields the same
// way.
void StatusOf(const struct stat& st, FileStatus* status)
{
    status->type = FileTypeOf(st.st_mode);
    // 07777 keeps the permission bits with set-user, set-group and sticky, and drops the type bits
    // already turned into status->type.
    status->mode = static_cast<std::uint32_t>(st.st_mode & 07777);
    status->size = static_cast<std::uint64_t>(st.st_size);
    status->modified = Nanoseconds(st.st_mtim);
    status->changed = Nanoseconds(st.st_ctim);
    status->accessed = Nanoseconds(st.st_atim);
    status->links = static_cast<std::uint64_t>(st.st_nlink);
    status->owner = static_cast<std::uint32_t>(st.st_uid);
    status->group = static_cast<std::uint32_t>(st.st_gid);
}

// Reads a list or a value whose size is not known beforehand: asked for the
// size first, then again when it grew meanwhile.
template <class Call>
int ReadSized(std::string* out, Call call)
{
    // Each round asks for the size anew, since the value may grow between the two calls; the bound
    // keeps a value that grows every time from holding the caller forever.
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t size = call(nullptr, 0);
        if (size < 0)
            return errno;
        out->assign(static_cast<std::size_t>(size), '\0');
        // A second call with size 0 would only ask for the size again, so an empty value ends
        // here.
        if (size == 0)
            return 0;
        ssize_t got = call(out->data(), out->size());
        if (got >= 0) {
            // The value may also have shrunk since the size was asked: 20 bytes announced and 12
            // read leave a string of 12, without trailing zeros.
            out->resize(static_cast<std::size_t>(got));
            return 0;
        }
        // ERANGE means the buffer has become too small and is worth another round; other errors
        // are final.
        if (errno != ERANGE)
            return errno;
    }
    return ERANGE;
}

// Sole owner of its descriptor. Reads and writes carry their own offset, so they neither use nor
// move a file position. Closing the descriptor also gives up the open file description locks taken
// through it, unless a duplicate descriptor is still open.
class CPosixFile final : public IFile {
public:
    explicit CPosixFile(int fd) : m_fd(fd) {}
    ~CPosixFile() override { ::close(m_fd); }

    // Loops until n bytes are there or the file ends, so a short count with result 0 means end of
    // file. On an error *read still tells how many bytes arrived before it.
    int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override
    {
        std::size_t done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < n) {
            ssize_t got = ::pread(m_fd, out + done, n - done, static_cast<off_t>(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                *read = done;
                return errno;
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        *read = done;
        return 0;
    }

    // Writes all n bytes or returns an error; after an error the first part may already be in the
    // file, and its length is not reported.
    int WriteAt(std::uint64_t offset, const void* buffer, std::size_t n) override
    {
        std::size_t done = 0;
        const auto* in = static_cast<const char*>(buffer);
        while (done < n) {
            ssize_t put = ::pwrite(m_fd, in + done, n - done, static_cast<off_t>(offset + done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // No progress and no errno: without this exit the loop would never end.
            if (put == 0)
                return EIO;
            done += static_cast<std::size_t>(put);
        }
        return 0;
    }

    int GetSize(std::uint64_t* size) override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return errno;
        *size = static_cast<std::uint64_t>(st.st_size);
        return 0;
    }

    // Cuts the file or extends it; an extended part reads as zeros.
    int SetSize(std::uint64_t size) override
    {
        while (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

    // fdatasync flushes the contents and the metadata needed to read them back, such as a new
    // size, but may leave out timestamps. The folder entry needs SyncFolder.
    int Sync() override
    {
        while (::fdatasync(m_fd) != 0) {
            if (errno != EINTR)
                return errno;
        }
        return 0;
    }

    // Unlike the mode given when a file is created, this one is not reduced by the umask, so the
    // bits arrive as asked.
    int SetMode(std::uint32_t mode) override
    {
        return ::fchmod(m_fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
    }

    int Lock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool wait) override
    {
        int result = fsutil::SetLock(m_fd, TypeOf(kind), offset, length,
                                     wait ? fsutil::LockWait::Wait : fsutil::LockWait::DoNotWait);
        // POSIX lets a refused lock report either code. Callers such as RemoveDeadTemporary test
        // for EAGAIN alone.
        return result == EACCES ? EAGAIN : result;
    }

    int Unlock(std::uint64_t offset, std::uint64_t length) override
    {
        return fsutil::SetLock(m_fd, F_UNLCK, offset, length, fsutil::LockWait::DoNotWait);
    }

    int TestLock(std::uint64_t offset, std::uint64_t length, LockKind kind, bool* conflict) override
    {
        return fsutil::TestLock(m_fd, TypeOf(kind), offset, length, conflict);
    }

    int GetIdentity(std::uint64_t* device, std::uint64_t* inode) override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return errno;
        *device = st.st_dev;
        *inode = st.st_ino;
        return 0;
    }

    int GetStatus(FileStatus* status) override
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0)
            return errno;
        StatusOf(st, status);
        return 0;
    }

    // An id of 4294967295 becomes -1 in uid_t or gid_t, which fchown takes as "leave this one
    // unchanged".
    int SetOwner(std::uint32_t owner, std::uint32_t group) override
    {
        return ::fchown(m_fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)) == 0 ? 0 : errno;
    }

    int ListAttributes(std::vector<std::string>* names) override
    {
        names->clear();
        std::string list;
        if (int error = ReadSized(&list, [this](char* p, std::size_t n) { return ::flistxattr(m_fd, p, n); }))
            return error;
        // The names come back to back, each ended by a zero byte. "user.a\0user.b\0" is 14 bytes:
        // the first end is at 6, the next name starts at 7 and ends at 13, and at = 14 stops the
        // loop.
        for (std::size_t at = 0; at < list.size();) {
            std::size_t end = list.find('\0', at);
            if (end == std::string::npos)
                end = list.size();
            if (end > at)
                names->push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return 0;
    }

    int GetAttribute(const std::string& name, std::string* value) override
    {
        return ReadSized(value, [&](char* p, std::size_t n) { return ::fgetxattr(m_fd, name.c_str(), p, n); });
    }

    // Flags of 0 create the attribute or replace an existing one.
    int SetAttribute(const std::string& name, const std::string& value) override
    {
        return ::fsetxattr(m_fd, name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
    }

private:
    // A shared lock needs a descriptor open for reading, an exclusive one a descriptor open for
    // writing; merely testing for a conflict does not.
    static short TypeOf(LockKind kind) { return kind == LockKind::Shared ? F_RDLCK : F_WRLCK; }

    int m_fd;
};

// Returns the descriptor, or -1 with errno left for the caller. O_CLOEXEC is set in the open
// itself, so no program started by another thread can inherit the descriptor in between.
int OpenFd(const char* path, int flags, mode_t mode)
{
    for (;;) {
        int fd = ::open(path, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

int OpenFile(const std::string& path, int flags, mode_t mode, std::unique_ptr<IFile>* file)
{
    // A pipe without a writer would hold the open until one came.
    int fd = OpenFd(path.c_str(), flags | O_NONBLOCK, mode);
    if (fd < 0)
        return errno;
    struct stat st {};
    // A folder opens without complaint when only reading is asked, so it has to be turned away
    // here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    // O_NONBLOCK was wanted for the open alone; it is cleared while the other status flags stay as
    // they are.
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error;
    }
    *file = std::make_unique<CPosixFile>(fd);
    return 0;
}

// Holds no state of its own, which lets one global object serve all callers.
class CPosixFileSystem final : public IFileSystem {
public:
    int Open(const std::string& path, OpenMode mode, std::unique_ptr<IFile>* file) override
    {
        int flags = 0;
        switch (mode) {
        case OpenMode::Read: flags = O_RDONLY; break;
        case OpenMode::ReadWrite: flags = O_RDWR; break;
        // No O_TRUNC: an existing file is opened with its contents kept.
        case OpenMode::CreateAlways: flags = O_RDWR | O_CREAT; break;
        // O_EXCL fails with EEXIST for any entry at the name, even a link that points nowhere.
        case OpenMode::CreateNew: flags = O_RDWR | O_CREAT | O_EXCL; break;
        // O_NOFOLLOW looks at the last part of the path only; links among the folders before it
        // are still followed.
        case OpenMode::ReadWriteNoFollow: flags = O_RDWR | O_NOFOLLOW; break;
        }
        return OpenFile(path, flags, 0666, file);
    }

    int Create(const std::string& path, std::uint32_t mode, std::unique_ptr<IFile>* file) override
    {
        return OpenFile(path, O_RDWR | O_CREAT | O_EXCL, static_cast<mode_t>(mode & 07777), file);
    }

    int OpenTemporary(const std::string& folder, std::unique_ptr<IFile>* file) override
    {
        // The file has no name from the start, so its storage goes with the last descriptor, even
        // after a crash.
        int fd = OpenFd(folder.c_str(), O_RDWR | O_TMPFILE, 0600);
        if (fd < 0) {
            // File systems without nameless files: a named one, unlinked at once.
            std::string pattern = folder + "/cfb-XXXXXX";
            // mkostemp writes the chosen letters into the pattern itself, which the unlink then
            // uses. It creates with mode 0600, like the nameless file.
            fd = ::mkostemp(pattern.data(), O_CLOEXEC);
            if (fd < 0)
                return errno;
            ::unlink(pattern.c_str());
        }
        *file = std::make_unique<CPosixFile>(fd);
        return 0;
    }

    // Replaces an existing target in one step, so others see either the old file or the new one.
    // CSaveFile::Commit builds on this.
    int Rename(const std::string& from, const std::string& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    // Fails with EEXIST when the target is there, by either way; Commit may turn that into ESTALE.
    int RenameNew(const std::string& from, const std::string& to) override
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel
        // without the call. Other errors are real answers and must not reach the fallback.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // File systems without the flag: a second name, then the first goes.
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno;
        ::unlink(from.c_str());
        return 0;
    }

    int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

    int RemoveFolder(const std::string& path) override
    {
        if (::rmdir(path.c_str()) == 0)
            return 0;
        // Some systems say EEXIST for a folder that is not empty.
        return errno == EEXIST ? ENOTEMPTY : errno;
    }

    int Link(const std::string& from, const std::string& to) override
    {
        return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    // Names come in the order the file system gives them; FindDeadTemporaries sorts them itself.
    int ListFolder(const std::string& folder, std::vector<std::string>* names) override
    {
        names->clear();
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return errno;
        for (;;) {
            // readdir returns null both at the end and on failure, and leaves errno alone at the
            // end. Cleared before each call, errno tells the two apart after the loop.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names->push_back(name);
        }
        const int error = errno;
        ::closedir(dir);
        return error;
    }

    int MakeFolder(const std::string& path, std::uint32_t mode) override
    {
        return ::mkdir(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
    }

    // mkdtemp fills in the six X in place and creates the folder with mode 0700. *path is set only
    // on success.
    int MakeTemporaryFolder(const std::string& parent, const std::string& prefix, std::string* path) override
    {
        std::string pattern = parent + "/" + prefix + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return errno;
        *path = std::move(pattern);
        return 0;
    }

    int SetFolderMode(const std::string& path, std::uint32_t mode) override
    {
        // With O_NOFOLLOW and O_DIRECTORY the change lands on a real folder, not on what a link at
        // that name points to, and fchmod acts on the very folder opened.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int error = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
        ::close(fd);
        return error;
    }

    int SyncFolder(const std::string& folder) override { return fsutil::SyncFolder(folder); }

    // Follows links, so a link yields the identity of its target. StillNamed compares this pair
    // with that of an open file.
    int GetIdentity(const std::string& path, std::uint64_t* device, std::uint64_t* inode) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return errno;
        *device = st.st_dev;
        *inode = st.st_ino;
        return 0;
    }

    // Without followLink a link is reported as FileType::Link, which is how CSaveFile::Open
    // notices one.
    int GetStatus(const std::string& path, bool followLink, FileStatus* status) override
    {
        struct stat st {};
        if ((followLink ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
            return errno;
        StatusOf(st, status);
        return 0;
    }

    int ResolvePath(const std::string& path, std::string* resolved) override
    {
        // realpath may write up to PATH_MAX bytes, the ending zero included.
        char buffer[PATH_MAX];
        if (!::realpath(path.c_str(), buffer))
            return errno;
        *resolved = buffer;
        return 0;
    }

    int CheckWritable(const std::string& path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return errno;
        // AT_EACCESS checks with the effective ids, those a later open would use, where plain
        // access takes the real ones. A read-only file system is reported as EACCES, like missing
        // permission.
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
            return errno == EROFS ? EACCES : errno;
        // The superuser passes every access check: the mode bits decide.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return EACCES;
        return 0;
    }
};

CPosixFileSystem g_posix;
std::atomic<IFileSystem*> g_installed{nullptr};

}  // namespace

IFileSystem& GetPosixFileSystem()
{
    return g_posix;
}

IFileSystem& GetFileSystem()
{
    // Loaded once into a local: a second load could see null if SetFileSystem ran between the test
    // and the use.
    IFileSystem* installed = g_installed.load();
    return installed ? *installed : g_posix;
}

// Null brings the POSIX file system back. The pointer is not owned here, so the object must
// outlive its use by any thread.
void SetFileSystem(IFileSystem* fileSystem)
{
    g_installed.store(fileSystem);
}

const char* DescribeFileType(FileType type)
{
    switch (type) {
    case FileType::Regular: return "a file";
    case FileType::Folder: return "a folder";
    case FileType::Link: return "a symbolic link";
    case FileType::Fifo: return "a named pipe (FIFO)";
    case FileType::Socket: return "a socket";
    case FileType::CharDevice: return "a character device";
    case FileType::BlockDevice: return "a block device";
    // Leaves the switch for the shared text below, which also covers a value outside the
    // enumeration.
    case FileType::Other: break;
    }
    return "no regular file";
}

}  // namespace fsutil
