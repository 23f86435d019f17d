#include "plaintools/WholeFile.h"

#include "plaintools/FileSystem_p.h"

#include <cerrno>

bool ReplaceWholeFile(const std::string& path, std::string_view bytes, int* error)
{
    std::string native;
    int result = fsutil::ToNativePath(path, native) ? fsutil::ReplaceFile(native, bytes) : ENOENT;
    if (error)
        *error = result;
    return result == 0;
}

EReadWholeFile ReadWholeFile(const std::string& path, std::string& bytes, std::size_t limit)
{
    bytes.clear();
    std::string native;
    if (!fsutil::ToNativePath(path, native))
        return EReadWholeFile::Missing;
    switch (fsutil::ReadFile(native, &bytes, limit)) {
    case 0: return EReadWholeFile::Read;
    case ENOENT:
    case ENOTDIR: return EReadWholeFile::Missing;
    case EFBIG: return EReadWholeFile::TooLarge;
    default: return EReadWholeFile::Unreadable;
    }
}
