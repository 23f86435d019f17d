#include "corestore/datafile/ConvertWD.h"

#include "platform/fsutil/filesystem.h"
#include "plaintools/FileSystem.h"

#include <cstring>
#include <memory>

namespace {

constexpr char kOldSignature[] = "QBX WD2.00";
constexpr std::size_t kSignatureLength = 10;

bool ExtensionIs(const std::string& path, const char* pExtension)
{
    std::string ext = FileSystem::ExtractExtension(path);
    if (ext.size() != std::strlen(pExtension))
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char c = ext[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != pExtension[i])
            return false;
    }
    return true;
}

}  // namespace

int IsFileInV9Format(const std::string& path)
{
    return ExtensionIs(path, "wd2") ? 1 : 0;
}

int GetWDGeneration(const std::string& path, bool bLookInside)
{
    if (!bLookInside) {
        if (ExtensionIs(path, "wd2"))
            return WD_GENERATION_PREVIOUS;
        return ExtensionIs(path, "wd3") ? WD_GENERATION_CURRENT : WD_GENERATION_NONE;
    }
    std::unique_ptr<fsutil::IFile> pFile;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &pFile) != 0)
        return WD_GENERATION_NONE;
    char head[kSignatureLength] = {};
    std::size_t nRead = 0;
    if (pFile->ReadAt(0, head, kSignatureLength, &nRead) != 0 || nRead < kSignatureLength)
        return WD_GENERATION_NONE;
    if (std::memcmp(head, kOldSignature, kSignatureLength) == 0)
        return WD_GENERATION_PREVIOUS;
    return ExtensionIs(path, "wd3") ? WD_GENERATION_CURRENT : WD_GENERATION_NONE;
}
