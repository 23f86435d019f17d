// Search of the pages a web browser keeps in its cache: the pages whose
// cached file holds a text, listed by the address they came from. The cache
// belongs to the system's internet library, looked up at run time; this
// system has none (libcurl keeps no cache of pages), so InitLib answers false
// unless a cache library has been installed (tests install their own).
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>
#include <vector>

// One cache entry as the cache library returns it: this record at the start of
// a buffer of dwStructSize bytes that also holds the texts it points to.
struct SUrlCacheEntryInfo {
    DWORD dwStructSize = 0;
    const char* lpszSourceUrlName = nullptr;
    const char* lpszLocalFileName = nullptr;
};
using HURLCACHE = void*;

// The three functions of a cache library. A call that fails returns null or
// FALSE and sets GetLastError: ERROR_INSUFFICIENT_BUFFER with the size needed
// in *size, ERROR_NO_MORE_ITEMS at the end of the entries.
struct SUrlCacheLibrary {
    HURLCACHE (*FindFirstUrlCacheEntry)(const char* pattern, SUrlCacheEntryInfo* entry, DWORD* size) = nullptr;
    BOOL (*FindNextUrlCacheEntry)(HURLCACHE enumeration, SUrlCacheEntryInfo* entry, DWORD* size) = nullptr;
    BOOL (*FindCloseUrlCache)(HURLCACHE enumeration) = nullptr;
};

class CSearchWebCache {
public:
    // A copy holds copies of the entries.
    CSearchWebCache() = default;
    virtual ~CSearchWebCache() = default;

    // Makes a cache library available to the next InitLib (null: none, as on
    // this system); InitLib looks again. The library must outlive its use.
    static void InstallUrlCacheLibrary(const SUrlCacheLibrary* library);
    // Whether a cache library with all three functions is there; a failure is
    // tried again by the next call.
    static bool InitLib();

    // Walks the whole cache and keeps the entries whose cached page holds the
    // text (case-sensitive). True when the walk reached the end of the cache;
    // the entries found so far are kept either way. Needs a successful InitLib.
    bool Search(const std::string& text);
    // The kept entries' source addresses, in the order found.
    bool GetMatchUrls(std::vector<std::string>& urls) const;
    void ImportToSelector() {}

protected:
    void ClearCache();
    // The local file's name holds ".htm" and the file holds the text.
    bool KeyIsFoundInCacheEntry(const SUrlCacheEntryInfo* pEntry, const std::string& text) const;
    bool KeyIsFoundInFile(const std::string& text, const std::string& path) const;

private:
    // What is kept of a matching entry: its texts, copied out of the
    // library's buffer.
    struct SEntry {
        std::string sourceUrl;
        std::string localFile;
    };
    static bool m_bLibIsInitialized;
    std::vector<SEntry> m_Entries;
};
