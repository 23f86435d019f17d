#include "plaintools/WholeFile.h"

#include "plaintools/FileSystem_p.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NativeOrNothing(const std::string& path)
{
    std::string native;
    fsutil::ToNativePath(path, native);
    return native;
}

}  // namespace

CSaveFile::CSaveFile(std::string path) : fsutil::CSaveFile(NativeOrNothing(path)) {}

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error)
{
    CSaveFile file(path);
    bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (error)
        *error = file.GetError();
    return ok;
}

EReadWholeFile ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    bytes.clear();
    std::string native;
    struct stat st {};
    if (!fsutil::ToNativePath(path, native) || ::stat(native.c_str(), &st) != 0)
        return EReadWholeFile::Missing;
    if (!S_ISREG(st.st_mode))
        return EReadWholeFile::Unreadable;
    if (static_cast<unsigned long long>(st.st_size) > limit)
        return EReadWholeFile::TooLarge;
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return EReadWholeFile::Unreadable;
    // The size is only a hint: the file may change while it is read.
    std::string buffer;
    buffer.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t length = 0;
    bool ok = true;
    for (;;) {
        if (length == buffer.size()) {
            if (buffer.size() > limit) {
                ::close(fd);
                return EReadWholeFile::TooLarge;
            }
            buffer.resize(std::min(buffer.size() * 2, limit + 1));
        }
        ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return EReadWholeFile::Unreadable;
    if (length > limit)
        return EReadWholeFile::TooLarge;
    buffer.resize(length);
    bytes = std::move(buffer);
    return EReadWholeFile::Read;
}
