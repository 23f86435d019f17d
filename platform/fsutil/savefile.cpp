#include "platform/fsutil/fsutil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fsutil {
namespace {

constexpr int kNameAttempts = 100;

// Six letters or digits, as mkstemp would choose them.
std::string RandomSuffix()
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
    std::string suffix = ".";
    for (unsigned char byte : random)
        suffix += kChars[byte % (sizeof kChars - 1)];
    return suffix;
}

}  // namespace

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
    if (m_strTarget.empty())
        return Fail(ENOENT);
    struct stat link {};
    if (::lstat(m_strTarget.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Saving through a link keeps it: the file it names is replaced.
        char resolved[PATH_MAX];
        if (::realpath(m_strTarget.c_str(), resolved))
            m_strTarget = resolved;
    }
    for (int attempt = 0; m_nFd < 0 && attempt < kNameAttempts; ++attempt) {
        m_strTemp = m_strTarget + RandomSuffix();
        m_nFd = ::open(m_strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_options.newFileMode);
        if (m_nFd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (m_nFd < 0) {
        int error = errno;
        m_strTemp.clear();
        return Fail(error);
    }
    struct stat old {};
    if (::stat(m_strTarget.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_nFd, old.st_mode & 07777);
    return true;
}

bool CSaveFile::Write(std::string_view bytes)
{
    if (m_nError)
        return false;
    if (m_nFd < 0)
        return Fail(EBADF);
    if (!WriteAll(m_nFd, bytes))
        return Fail(errno);
    return true;
}

bool CSaveFile::Commit()
{
    if (m_nFd < 0 && !m_nError)
        Fail(EBADF);
    if (!m_nError && ::fsync(m_nFd) != 0)
        Fail(errno);
    if (m_nFd >= 0) {
        if (::close(m_nFd) != 0)
            Fail(errno);
        m_nFd = -1;
    }
    if (!m_nError && ::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        Fail(errno);
    if (m_nError) {
        Discard();
        return false;
    }
    m_strTemp.clear();
    SyncFolder(FolderOf(m_strTarget));
    return true;
}

void CSaveFile::Discard()
{
    if (m_nFd >= 0) {
        ::close(m_nFd);
        m_nFd = -1;
    }
    if (!m_strTemp.empty()) {
        ::unlink(m_strTemp.c_str());
        m_strTemp.clear();
    }
}

int ReplaceFile(const std::string& path, std::string_view bytes, SaveOptions options)
{
    CSaveFile file(path, options);
    if (file.Open() && file.Write(bytes))
        file.Commit();
    return file.GetError();
}

}  // namespace fsutil
