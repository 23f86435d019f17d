#include "platform/fsutil/fsutil.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <vector>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

namespace fsutil {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kCopyChunk = 65536;

constexpr std::string_view kTemporaryInfix = ".qbxtmp-";
constexpr std::size_t kRandomLetters = 6;
// The longest name a folder entry takes on the file systems here.
constexpr std::size_t kLongestName = 255;

// Fresh memory that a read is about to fill, taken at once and in large
// pages where the system has them: a read of 100 MB into a new block spent
// about three quarters of its time taking the block's 25,600 pages one
// fault at a time. Advice only; the read fills the block either way.
void PrepareToFill(char* buffer, std::size_t n)
{
    void* first = nullptr;
    std::size_t length = 0;
    if (!fsutil::AdviseLargePages(buffer, n, &first, &length))
        return;
#ifdef MADV_POPULATE_WRITE
    ::madvise(first, length, MADV_POPULATE_WRITE);
#endif
}

// Six letters or digits, as mkstemp would choose them.
std::string RandomLetters()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[6] = {};
    std::size_t got = 0;
    while (got < sizeof random) {
        ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;   // a weak name only costs another attempt
        got += static_cast<std::size_t>(n);
    }
    std::string letters;
    for (unsigned char byte : random)
        letters += kChars[byte % (sizeof kChars - 1)];
    return letters;
}

// Whether the path still names the open file: a cleaner may have taken the
// name away between its making and its lock.
bool StillNamed(IFileSystem& fs, const std::string& path, IFile& file)
{
    std::uint64_t device = 0, inode = 0, ownDevice = 0, ownInode = 0;
    return fs.GetIdentity(path, &device, &inode) == 0 && file.GetIdentity(&ownDevice, &ownInode) == 0 &&
           device == ownDevice && inode == ownInode;
}

// Whether nobody holds the temporary lock of the regular file at the path.
bool IsDeadTemporary(IFileSystem& fs, const std::string& path)
{
    FileStatus status;
    if (fs.GetStatus(path, false, &status) != 0 || status.type != FileType::Regular)
        return false;
    std::unique_ptr<IFile> file;
    bool conflict = true;
    return fs.Open(path, OpenMode::Read, &file) == 0 &&
           file->TestLock(kTemporaryLockByte, 1, LockKind::Exclusive, &conflict) == 0 && !conflict;
}

// Attributes that only the system or the superuser may set: left out where
// this user may not.
bool IsPrivilegedAttribute(const std::string& name)
{
    return name.rfind("security.", 0) == 0 || name.rfind("trusted.", 0) == 0;
}

}  // namespace

std::string MakeTemporaryName(const std::string& target)
{
    // A name near the longest a folder holds keeps only its beginning, cut
    // between letters, so that the temporary fits beside it.
    const std::size_t slash = target.rfind('/');
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t tail = kTemporaryInfix.size() + kRandomLetters;
    std::size_t end = target.size();
    if (end - begin + tail > kLongestName) {
        end = begin + kLongestName - tail;
        while (end > begin && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80)
            --end;
    }
    return target.substr(0, end) + std::string(kTemporaryInfix) + RandomLetters();
}

bool IsTemporaryName(const std::string& name, const std::string& targetName)
{
    const std::size_t tail = kTemporaryInfix.size() + kRandomLetters;
    if (name.size() < tail || name.compare(name.size() - tail, kTemporaryInfix.size(), kTemporaryInfix) != 0)
        return false;
    const std::string_view kept(name.data(), name.size() - tail);
    // The name of a long target kept its beginning only (a UTF-8 letter cut
    // short makes it up to three bytes shorter).
    const bool bShortened = name.size() + 3 >= kLongestName && kept.size() < targetName.size() &&
                            targetName.compare(0, kept.size(), kept) == 0;
    if (!bShortened && kept.compare(0, targetName.size(), targetName) != 0)
        return false;
    return std::all_of(name.end() - kRandomLetters, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

int HoldTemporary(IFile& file)
{
    return file.Lock(kTemporaryLockByte, 1, LockKind::Exclusive, false);
}

int RemoveDeadTemporary(const std::string& path)
{
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    if (int error = fs.GetStatus(path, false, &status); error != 0)
        return error;
    if (status.type != FileType::Regular)
        return EINVAL;
    std::unique_ptr<IFile> file;
    if (int error = fs.Open(path, OpenMode::ReadWrite, &file); error != 0)
        return error;
    // Held while the name goes: its maker, were it alive, could not take it.
    if (int error = HoldTemporary(*file); error != 0)
        return error == EAGAIN ? EBUSY : error;
    if (!StillNamed(fs, path, *file))
        return EBUSY;
    return fs.Remove(path);
}

std::vector<std::string> FindDeadTemporaries(const std::string& target, const std::vector<std::string>& fixedSuffixes,
                                             bool bRemove)
{
    IFileSystem& fs = GetFileSystem();
    const std::string folder = FolderOf(target);
    const std::size_t slash = target.find_last_of('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::vector<std::string> names, found;
    if (base.empty() || fs.ListFolder(folder, &names) != 0)
        return found;
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const bool bFixed = std::any_of(fixedSuffixes.begin(), fixedSuffixes.end(),
                                        [&](const std::string& suffix) { return name == base + suffix; });
        if (!bFixed && !IsTemporaryName(name, base))
            continue;
        const std::string path = (folder == "/" ? std::string() : folder) + "/" + name;
        if (bRemove ? RemoveDeadTemporary(path) == 0 : IsDeadTemporary(fs, path))
            found.push_back(path);
    }
    return found;
}

int GiveOwner(const FileStatus& of, IFile& to)
{
    FileStatus now;
    if (int error = to.GetStatus(&now); error != 0)
        return error;
    if (now.owner == of.owner && now.group == of.group)
        return 0;
    return to.SetOwner(of.owner, of.group);
}

bool OverwriteWithZeros(IFile& file)
{
    std::uint64_t size = 0;
    if (file.GetSize(&size) != 0)
        return false;
    const std::vector<char> zeros(std::size_t{1} << 16, 0);
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(zeros.size(), size - at));
        if (file.WriteAt(at, zeros.data(), n) != 0)
            return false;
        at += n;
    }
    return file.Sync() == 0;
}

int GiveEntry(IFile& from, IFile& to)
{
    FileStatus status;
    if (int error = from.GetStatus(&status); error != 0)
        return error;
    // The owner first: a change of owner clears the set-user and set-group bits.
    if (int error = GiveOwner(status, to); error != 0)
        return error;
    std::vector<std::string> names;
    int error = from.ListAttributes(&names);
    if (error == ENOTSUP)
        names.clear();
    else if (error != 0)
        return error;
    for (const std::string& name : names) {
        std::string value;
        error = from.GetAttribute(name, &value);
        if (error == ENODATA)
            continue;   // gone meanwhile
        if (error == 0)
            error = to.SetAttribute(name, value);
        if (error != 0 && !(IsPrivilegedAttribute(name) && (error == EPERM || error == ENOTSUP)))
            return error;
    }
    // The bits last, so that they hold whatever an access ACL set before.
    FileStatus now;
    if (int error = to.GetStatus(&now); error != 0)
        return error;
    return now.mode == status.mode ? 0 : to.SetMode(status.mode);
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int SyncFileSystem(const std::string& path)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int result = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

int SyncFolder(const std::string& folder)
{
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int result = 0;
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            result = errno;
            break;
        }
    }
    ::close(fd);
    return result;
}

CSaveFile::CSaveFile(std::string path, SaveOptions options) : m_options(options), m_strTarget(std::move(path)) {}

CSaveFile::~CSaveFile()
{
    Discard();
}

bool CSaveFile::Fail(int error)
{
    if (m_nError == 0)
        m_nError = error ? error : EIO;
    return false;
}

bool CSaveFile::Open()
{
    Discard();
    m_nError = 0;
    m_nWritten = 0;
    m_nInPlaceError = 0;
    m_pTarget.reset();
    if (m_strTarget.empty())
        return Fail(ENOENT);
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    const bool bLink = fs.GetStatus(m_strTarget, false, &status) == 0 && status.type == FileType::Link;
    if (bLink && !m_options.bOwnName) {
        // Saving through a link keeps it: the file it names is replaced.
        std::string resolved;
        if (fs.ResolvePath(m_strTarget, &resolved) == 0)
            m_strTarget = resolved;
    }
    // A link at a name of our own is someone else's: the rename replaces
    // the link itself, and nothing is read or taken from where it points.
    const bool bExists = !(bLink && m_options.bOwnName) && fs.GetStatus(m_strTarget, !m_options.bOwnName, &status) == 0;
    // A rename would take away a folder, a pipe, a socket or a device in
    // the target's place instead of writing into it.
    if (bExists && status.type == FileType::Folder)
        return Fail(EISDIR);
    if (bExists && status.type != FileType::Regular)
        return Fail(EINVAL);
    m_bTargetIdentity = false;
    if (bExists) {
        std::uint64_t device = 0, inode = 0;
        if (m_options.bOwnName) {
            if (int error = fs.GetIdentity(m_strTarget, &device, &inode); error != 0)
                return Fail(error);
        }
        if (int error = fs.Open(m_strTarget, OpenMode::Read, &m_pTarget); error != 0)
            return Fail(error);
        if (int error = m_pTarget->GetStatus(&status); error != 0)
            return Fail(error);
        if (m_options.bOwnName) {
            // Swapped for a link between the look and the open: what was
            // opened is not the file that was found there.
            std::uint64_t openDevice = 0, openInode = 0;
            FileStatus now;
            if (m_pTarget->GetIdentity(&openDevice, &openInode) != 0 || openDevice != device || openInode != inode ||
                fs.GetStatus(m_strTarget, false, &now) != 0 || now.type != FileType::Regular)
                return Fail(ELOOP);
        }
        if (int error = m_pTarget->GetIdentity(&m_nTargetDevice, &m_nTargetInode); error != 0)
            return Fail(error);
        m_bTargetIdentity = true;
    }
    // While it is written, the new copy of an existing file is the owner's
    // alone; it takes what the target's entry carries when it is complete.
    const std::uint32_t mode = bExists ? 0600 : static_cast<std::uint32_t>(m_options.newFileMode);
    int error = 0;
    // A fixed name that would be too long gives way to a name of its own.
    const std::string fixed = m_options.pFixedSuffix ? m_strTarget + m_options.pFixedSuffix : std::string();
    const std::size_t slash = fixed.rfind('/');
    if (!fixed.empty() && fixed.size() - (slash == std::string::npos ? 0 : slash + 1) <= kLongestName) {
        m_strTemp = fixed;
        // One left by a save that was killed goes; one whose save still
        // runs stays, and this one fails.
        error = RemoveDeadTemporary(m_strTemp);
        if (error == EBUSY) {
            m_strTemp.clear();
            return Fail(EBUSY);
        }
        if (error != 0 && error != ENOENT)
            fs.Remove(m_strTemp);
        error = fs.Create(m_strTemp, mode, &m_pFile);
        if (error == 0)
            HoldTemporary(*m_pFile);
    } else {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            m_strTemp = MakeTemporaryName(m_strTarget);
            error = fs.Create(m_strTemp, mode, &m_pFile);
            if (error != 0) {
                if (error != EEXIST)
                    break;
                continue;
            }
            // A cleaner that holds the new name is taking it away: another
            // name. Where no lock can be placed the file goes unheld.
            const int locked = HoldTemporary(*m_pFile);
            if (locked != EAGAIN && StillNamed(fs, m_strTemp, *m_pFile))
                break;
            m_pFile.reset();
            error = EEXIST;
        }
    }
    if (error != 0) {
        m_pFile.reset();
        m_strTemp.clear();
        return Fail(error);
    }
    if (bExists) {
        // Whether the new file can take the target's place: one name only,
        // and an owner this user can give it (tried on the new file itself).
        error = GiveOwner(status, *m_pFile);
        if (error != 0 && error != EPERM)
            return Fail(error);
        m_nInPlaceError = status.links > 1 && !m_options.bOtherNamesOwn ? EMLINK : error;
    } else if (m_options.pOwnerOf) {
        error = GiveOwner(*m_options.pOwnerOf, *m_pFile);
        if (error != 0 && error != EPERM)
            return Fail(error);
    }
    return true;
}

bool CSaveFile::Write(std::string_view bytes)
{
    if (m_nError)
        return false;
    if (!m_pFile)
        return Fail(EBADF);
    if (int error = m_pFile->WriteAt(m_nWritten, bytes.data(), bytes.size()); error != 0)
        return Fail(error);
    m_nWritten += bytes.size();
    return true;
}

bool CSaveFile::WriteAt(std::uint64_t offset, std::string_view bytes)
{
    if (m_nError)
        return false;
    if (!m_pFile)
        return Fail(EBADF);
    if (offset > m_nWritten || bytes.size() > m_nWritten - offset)
        return Fail(EINVAL);
    if (int error = m_pFile->WriteAt(offset, bytes.data(), bytes.size()); error != 0)
        return Fail(error);
    return true;
}

bool CSaveFile::Flush()
{
    if (m_nError)
        return false;
    if (!m_pFile)
        return Fail(EBADF);
    if (int error = m_pFile->Sync(); error != 0)
        return Fail(error);
    return true;
}

bool CSaveFile::Commit()
{
    if (!m_pFile && !m_nError)
        Fail(EBADF);
    // A rename would break the target's other links or give it another
    // owner: it is left as it is.
    if (!m_nError && m_nInPlaceError)
        Fail(m_nInPlaceError);
    if (!m_nError && m_pTarget) {
        if (int error = GiveEntry(*m_pTarget, *m_pFile); error != 0)
            Fail(error);
    }
    if (!m_nError && !m_options.bDeferSync) {
        if (int error = m_pFile->Sync(); error != 0)
            Fail(error);
    }
    // The new file stays open, and held as a temporary, until it has the
    // target's name.
    m_pTarget.reset();
    IFileSystem& fs = GetFileSystem();
    if (!m_nError && m_options.bSameTarget) {
        std::uint64_t device = 0, inode = 0;
        const bool bNow = fs.GetIdentity(m_strTarget, &device, &inode) == 0;
        if (bNow != m_bTargetIdentity || (bNow && (device != m_nTargetDevice || inode != m_nTargetInode)))
            Fail(ESTALE);
    }
    if (!m_nError) {
        // A target that named nothing at Open is taken only while it still does.
        const bool bNew = m_options.bKeepExisting || (m_options.bSameTarget && !m_bTargetIdentity);
        int error = bNew ? fs.RenameNew(m_strTemp, m_strTarget) : fs.Rename(m_strTemp, m_strTarget);
        if (error != 0)
            Fail(error == EEXIST && !m_options.bKeepExisting ? ESTALE : error);
    }
    if (m_nError) {
        Discard();
        return false;
    }
    m_pFile.reset();
    m_strTemp.clear();
    if (m_options.bDeferSync)
        return true;
    // The new file is in place; a folder that cannot be flushed still fails
    // the save, as it may not survive a crash.
    if (int error = fs.SyncFolder(FolderOf(m_strTarget)); error != 0)
        return Fail(error);
    return true;
}

void CSaveFile::Discard()
{
    m_pTarget.reset();
    // The name goes while the file is still held.
    if (!m_strTemp.empty()) {
        GetFileSystem().Remove(m_strTemp);
        m_strTemp.clear();
    }
    m_pFile.reset();
}

int ReplaceFile(const std::string& path, std::string_view bytes, SaveOptions options)
{
    CSaveFile file(path, options);
    if (file.Open() && file.Write(bytes))
        file.Commit();
    return file.GetError();
}

int CopyFile(const std::string& from, const std::string& to, SaveOptions options)
{
    std::unique_ptr<IFile> source;
    if (int error = GetFileSystem().Open(from, OpenMode::Read, &source); error != 0)
        return error;
    CSaveFile file(to, options);
    if (!file.Open())
        return file.GetError();
    std::string buffer(kCopyChunk, '\0');
    for (std::uint64_t offset = 0;;) {
        std::size_t got = 0;
        if (int error = source->ReadAt(offset, buffer.data(), buffer.size(), &got); error != 0)
            return error;
        if (got == 0)
            break;
        if (!file.Write(std::string_view(buffer.data(), got)))
            return file.GetError();
        offset += got;
    }
    file.Commit();
    return file.GetError();
}

int CopyToNewFile(const std::string& from, const std::string& to)
{
    FileStatus status;
    if (int error = GetFileSystem().GetStatus(from, true, &status); error != 0)
        return error;
    SaveOptions options;
    options.newFileMode = static_cast<mode_t>(status.mode & 0777);
    options.bKeepExisting = true;
    return CopyFile(from, to, options);
}

int CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                     std::string* path)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        const std::string name = folder + "/" + prefix + RandomLetters() + suffix;
        std::unique_ptr<IFile> file;
        error = GetFileSystem().Create(name, 0600, &file);
        if (error == 0)
            *path = name;
    }
    return error;
}

int WriteNewFile(const std::string& path, std::string_view bytes, std::uint32_t newFileMode)
{
    SaveOptions options;
    options.newFileMode = static_cast<mode_t>(newFileMode & 07777);
    options.bKeepExisting = true;
    options.bOwnName = true;
    return ReplaceFile(path, bytes, options);
}

int AppendToFile(const std::string& path, std::string_view bytes, std::uint32_t newFileMode)
{
    IFileSystem& fs = GetFileSystem();
    std::unique_ptr<IFile> file;
    int error = fs.Create(path, newFileMode, &file);
    if (error == EEXIST)
        error = fs.Open(path, OpenMode::ReadWrite, &file);
    if (error != 0)
        return error;
    if (int locked = file->Lock(kAppendLockByte, 1, LockKind::Exclusive, true); locked != 0)
        return locked;
    std::uint64_t size = 0;
    error = file->GetSize(&size);
    if (error == 0)
        error = file->WriteAt(size, bytes.data(), bytes.size());
    file->Unlock(kAppendLockByte, 1);
    return error;
}

bool AdviseLargePages(void* buffer, std::size_t n, void** first, std::size_t* length)
{
    constexpr std::size_t kWorthIt = std::size_t{2} << 20;
    if (n < kWorthIt)
        return false;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + n) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    if (first)
        *first = reinterpret_cast<void*>(from);
    if (length)
        *length = to - from;
    return true;
}

int ReadFileInto(const std::string& path, std::uint64_t limit, const std::function<char*(std::size_t)>& grow,
                 std::uint64_t* length)
{
    *length = 0;
    IFileSystem& fs = GetFileSystem();
    FileStatus status;
    if (int error = fs.GetStatus(path, true, &status); error != 0)
        return error;
    if (status.type != FileType::Regular)
        return status.type == FileType::Folder ? EISDIR : EINVAL;
    std::unique_ptr<IFile> file;
    if (int error = fs.Open(path, OpenMode::Read, &file); error != 0)
        return error;
    // The size is only a hint: the file may change while it is read.
    std::uint64_t size = 0;
    if (int error = file->GetSize(&size); error != 0)
        return error;
    if (size > limit)
        return EFBIG;
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::uint64_t got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity > limit)
                return EFBIG;
            const std::uint64_t next = capacity == 0 ? size + 1 : std::uint64_t{capacity} * 2;
            capacity = static_cast<std::size_t>(std::min<std::uint64_t>(next, limit + 1));
            if (!(buffer = grow(capacity)))
                return ENOMEM;
            // The size is what the file will most likely fill.
            if (got == 0)
                PrepareToFill(buffer, capacity);
        }
        std::size_t read = 0;
        if (int error = file->ReadAt(got, buffer + got, capacity - got, &read); error != 0)
            return error;
        if (read == 0)
            break;
        got += read;
    }
    if (got > limit)
        return EFBIG;
    *length = got;
    return 0;
}

int ReadFile(const std::string& path, std::string* bytes, std::uint64_t limit)
{
    bytes->clear();
    std::string buffer;
    std::uint64_t length = 0;
    auto grow = [&buffer](std::size_t n) {
        buffer.resize(n);
        return buffer.data();
    };
    if (int error = ReadFileInto(path, limit, grow, &length); error != 0)
        return error;
    buffer.resize(static_cast<std::size_t>(length));
    *bytes = std::move(buffer);
    return 0;
}

}  // namespace fsutil
