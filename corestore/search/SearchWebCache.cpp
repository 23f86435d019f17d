#include "corestore/search/SearchWebCache.h"

#include "platform/mfcfile/afxfile.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/kernelobjects.h"

#include <cassert>
#include <cstring>

namespace {

const SUrlCacheLibrary* g_pInstalledLibrary = nullptr;
SUrlCacheLibrary g_Library;

// A cache entry is never this large; a library that asks for more is broken.
constexpr DWORD kLargestEntry = 64u << 20;

// A zeroed buffer of at least bytes bytes, aligned for the entry record.
std::vector<SUrlCacheEntryInfo> EntryBuffer(DWORD bytes)
{
    const std::size_t count = (bytes + sizeof(SUrlCacheEntryInfo) - 1) / sizeof(SUrlCacheEntryInfo);
    return std::vector<SUrlCacheEntryInfo>(count);
}

// Asks for an entry through fetch, enlarging the buffer while the library
// says it is too small. False with the library's error in GetLastError.
template <class Fetch>
bool FetchEntry(Fetch fetch, std::vector<SUrlCacheEntryInfo>& buffer)
{
    DWORD bytes = 4096;
    for (;;) {
        buffer = EntryBuffer(bytes);
        DWORD size = bytes;
        buffer[0].dwStructSize = bytes;
        if (fetch(buffer.data(), &size))
            return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= bytes || size > kLargestEntry) {
            if (GetLastError() == ERROR_INSUFFICIENT_BUFFER)
                SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        while (bytes < size)
            bytes *= 2;
    }
}

}  // namespace

bool CSearchWebCache::m_bLibIsInitialized = false;

void CSearchWebCache::InstallUrlCacheLibrary(const SUrlCacheLibrary* library)
{
    g_pInstalledLibrary = library;
    m_bLibIsInitialized = false;
}

bool CSearchWebCache::InitLib()
{
    if (m_bLibIsInitialized)
        return true;
    const SUrlCacheLibrary* library = g_pInstalledLibrary;
    if (library == nullptr || library->FindFirstUrlCacheEntry == nullptr ||
        library->FindNextUrlCacheEntry == nullptr || library->FindCloseUrlCache == nullptr)
        return false;
    g_Library = *library;
    m_bLibIsInitialized = true;
    return true;
}

bool CSearchWebCache::Search(const std::string& text)
{
    ClearCache();
    if (!m_bLibIsInitialized)
        return false;
    std::vector<SUrlCacheEntryInfo> buffer;
    HURLCACHE enumeration = nullptr;
    const auto keep = [&] {
        const SUrlCacheEntryInfo* entry = buffer.data();
        if (KeyIsFoundInCacheEntry(entry, text))
            m_Entries.push_back({entry->lpszSourceUrlName ? entry->lpszSourceUrlName : "", entry->lpszLocalFileName});
    };
    bool bGot = FetchEntry(
        [&](SUrlCacheEntryInfo* entry, DWORD* size) {
            enumeration = g_Library.FindFirstUrlCacheEntry(nullptr, entry, size);
            return enumeration != nullptr;
        },
        buffer);
    while (bGot) {
        keep();
        bGot = FetchEntry(
            [&](SUrlCacheEntryInfo* entry, DWORD* size) { return g_Library.FindNextUrlCacheEntry(enumeration, entry, size) != FALSE; },
            buffer);
    }
    const DWORD lastError = GetLastError();
    g_Library.FindCloseUrlCache(enumeration);
    return lastError == ERROR_NO_MORE_ITEMS;
}

bool CSearchWebCache::GetMatchUrls(std::vector<std::string>& urls) const
{
    urls.clear();
    urls.reserve(m_Entries.size());
    for (const auto& entry : m_Entries)
        urls.push_back(entry.sourceUrl);
    return true;
}

void CSearchWebCache::ClearCache()
{
    m_Entries.clear();
}

bool CSearchWebCache::KeyIsFoundInCacheEntry(const SUrlCacheEntryInfo* pEntry, const std::string& text) const
{
    assert(pEntry != nullptr && "pEntry");
    if (pEntry->lpszLocalFileName == nullptr || std::strstr(pEntry->lpszLocalFileName, ".htm") == nullptr)
        return false;
    return KeyIsFoundInFile(text, pEntry->lpszLocalFileName);
}

bool CSearchWebCache::KeyIsFoundInFile(const std::string& text, const std::string& path) const
{
    try {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
            return false;
        const ULONGLONG length = file.GetLength();
        std::string content(static_cast<std::size_t>(length), '\0');
        UINT read = 0;
        while (read < content.size()) {
            const UINT got = file.Read(content.data() + read, static_cast<UINT>(content.size() - read));
            if (got == 0)
                break;
            read += got;
        }
        // A file that shrank while it was read is searched as far as it went.
        content.resize(read);
        // The page is searched as a text: up to its first NUL byte.
        content.resize(std::strlen(content.c_str()));
        return content.find(text) != std::string::npos;
    } catch (const CFileException&) {
        return false;
    }
}
