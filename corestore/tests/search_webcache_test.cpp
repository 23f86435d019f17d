// The search of cached web pages over a cache library of the test's own:
// which entries are read, what matches, how entries larger than the first
// buffer are fetched and how a broken walk ends.
#include "corestore/search/SearchWebCache.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/kernelobjects.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One entry as Fill hands it out. The local file need not exist: a test may name a missing one to
// see the search step over it.
struct FakeEntry {
    std::string url;
    std::string localFile;
    DWORD padding = 0;  // extra bytes the entry needs, to make it large
};

// The cache the fake library walks, and what the walk saw.
struct FakeCache {
    std::vector<FakeEntry> entries;
    // The default is an index no entry can have, so a walk ends with ERROR_NO_MORE_ITEMS unless a
    // test sets a real one.
    std::size_t failAt = SIZE_MAX;  // the entry at which the walk fails with another error
    // Index of the entry to deliver next. It moves on success only, so a call refused for its
    // buffer gets the same entry when asked again.
    std::size_t next = 0;
    // The size passed in by each call, also by refused calls and by the one that finds the end.
    std::vector<DWORD> sizesOffered;
    int closes = 0;
    bool open = false;
} g_Cache;

// Does the work of both FindFirst and FindNext: records the size offered, then fails, refuses the
// buffer or delivers one entry. A refusal stores the size needed in *size and leaves the entry
// untouched.
BOOL Fill(SUrlCacheEntryInfo* entry, DWORD* size)
{
    g_Cache.sizesOffered.push_back(*size);
    if (g_Cache.next == g_Cache.failAt) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (g_Cache.next >= g_Cache.entries.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    const FakeEntry& e = g_Cache.entries[g_Cache.next];
    const DWORD needed =
        static_cast<DWORD>(sizeof(SUrlCacheEntryInfo) + e.url.size() + 1 + e.localFile.size() + 1 + e.padding);
    // This must come before any copying, since the caller's buffer holds no more than *size bytes.
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // The buffer is as large as it says: the texts go right behind the record,
    // the padding at its very end.
    char* texts = reinterpret_cast<char*>(entry + 1);
    std::memcpy(texts, e.url.c_str(), e.url.size() + 1);
    std::memcpy(texts + e.url.size() + 1, e.localFile.c_str(), e.localFile.size() + 1);
    // Filling the far end of the entry touches its last byte, so the buffer really has to be as
    // large as the size offered.
    std::memset(reinterpret_cast<char*>(entry) + needed - e.padding, 'p', e.padding);
    entry->dwStructSize = needed;
    // Both pointers lead into the caller's own buffer, so they hold only until that buffer is
    // freed or filled again.
    entry->lpszSourceUrlName = texts;
    entry->lpszLocalFileName = texts + e.url.size() + 1;
    ++g_Cache.next;
    return TRUE;
}

// Starts the walk over. Being called again after a refused buffer loses nothing, because the first
// entry was not delivered yet. On failure it returns null with the error Fill has set.
HURLCACHE FindFirst(const char* pattern, SUrlCacheEntryInfo* entry, DWORD* size)
{
    EXPECT_EQ(pattern, nullptr) << "every entry is asked for";
    g_Cache.next = 0;
    if (!Fill(entry, size))
        return nullptr;
    g_Cache.open = true;
    return &g_Cache;
}

BOOL FindNext(HURLCACHE enumeration, SUrlCacheEntryInfo* entry, DWORD* size)
{
    EXPECT_EQ(enumeration, &g_Cache);
    return Fill(entry, size);
}

// Takes any handle without checking it, because the search also closes after a FindFirst that
// returned null.
BOOL FindClose(HURLCACHE)
{
    ++g_Cache.closes;
    g_Cache.open = false;
    return TRUE;
}

// Installed by address, so it has to outlive each test that uses it; a namespace constant does.
const SUrlCacheLibrary kLibrary {FindFirst, FindNext, FindClose};

// Gives each test a folder for its cached files, a fresh fake cache and the installed library. The
// tests still call InitLib themselves before they search.
class SearchWebCache : public ::testing::Test {
protected:
    SearchWebCache() : m_Folder(testsupport::MakeTempFolder("webcache"))
    {
        // g_Cache is shared by the whole program, so entries, counters and failAt of the previous
        // test must go before the test body sets its own.
        g_Cache = FakeCache();
        CSearchWebCache::InstallUrlCacheLibrary(&kLibrary);
    }
    // Takes the library out again so that a later test does not find it installed.
    ~SearchWebCache() override { CSearchWebCache::InstallUrlCacheLibrary(nullptr); }

    // A cached file with the content; its name as the cache would give it.
    std::string Cached(const std::string& name, const std::string& content)
    {
        const std::string path = m_Folder + "/" + name;
        testsupport::WriteFile(path, content);
        return path;
    }
    // The list starts with an entry of its own, so a GetMatchUrls that appended instead of
    // replacing would show it. The call succeeds for an empty result too.
    static std::vector<std::string> Found(const CSearchWebCache& cache)
    {
        std::vector<std::string> urls {"left over"};
        EXPECT_TRUE(cache.GetMatchUrls(urls));
        return urls;
    }

    std::string m_Folder;
};

using Urls = std::vector<std::string>;

TEST(SearchWebCacheLibrary, NoCacheHereAndOneMissingFunctionIsNoLibrary)
{
    CSearchWebCache::InstallUrlCacheLibrary(nullptr);
    EXPECT_FALSE(CSearchWebCache::InitLib());
    // A local object installed by address; kLibrary replaces it before it goes out of scope.
    const SUrlCacheLibrary partial {FindFirst, FindNext, nullptr};
    CSearchWebCache::InstallUrlCacheLibrary(&partial);
    EXPECT_FALSE(CSearchWebCache::InitLib());
    EXPECT_FALSE(CSearchWebCache::InitLib()) << "a failure is tried again, and fails again";
    CSearchWebCache::InstallUrlCacheLibrary(&kLibrary);
    EXPECT_TRUE(CSearchWebCache::InitLib());
    EXPECT_TRUE(CSearchWebCache::InitLib());
    // Taking the library away undoes the InitLib that succeeded before, so the search below has
    // nothing to walk.
    CSearchWebCache::InstallUrlCacheLibrary(nullptr);
    CSearchWebCache cache;
    EXPECT_FALSE(cache.Search("x")) << "no library, no walk";
}

// The match respects letter case: "Hello" misses the page with "hello". The missing file is passed
// over without ending the walk, and text behind a NUL byte is not found. The local file name makes
// an entry a page, as the address ending in /lower has no extension and its .htm file is searched.
TEST_F(SearchWebCache, PagesHoldingTheTextAreListedInTheOrderFound)
{
    // The content with the NUL is built with its length, 6 + 1 + 11 = 18 bytes; without the length
    // the string would end at "before".
    g_Cache.entries = {
        {"http://a.example/a.html", Cached("a[1].html", "<p>Hello, roses</p>")},
        {"http://b.example/lower", Cached("b[1].htm", "<p>hello, roses</p>")},
        // Not a page: holds the text but is never searched.
        {"http://c.example/script.js", Cached("script[1].js", "Hello")},
        {"http://d.example/gone.html", m_Folder + "/gone[1].html"},
        {"http://e.example/nul.html", Cached("nul[1].html", std::string("before\0Hello after", 18))},
        {"http://f.example/b.html", Cached("page.htmlx", "Hello there")},
    };
    ASSERT_TRUE(CSearchWebCache::InitLib());
    CSearchWebCache cache;
    EXPECT_TRUE(cache.Search("Hello"));
    EXPECT_EQ(Found(cache), (Urls {"http://a.example/a.html", "http://f.example/b.html"}));
    EXPECT_EQ(g_Cache.closes, 1);
    EXPECT_FALSE(g_Cache.open);

    // FindFirst rewinds the fake cache, so the same entries are walked again, and the matches for
    // "Hello" are gone from the result.
    EXPECT_TRUE(cache.Search("roses")) << "a second search starts empty";
    EXPECT_EQ(Found(cache), (Urls {"http://a.example/a.html", "http://b.example/lower"}));
}

TEST_F(SearchWebCache, AnEmptyCacheIsAWholeWalkWithNothingFound)
{
    ASSERT_TRUE(CSearchWebCache::InitLib());
    CSearchWebCache cache;
    // ERROR_NO_MORE_ITEMS on the very first call counts as a normal end, so the search reports
    // success.
    EXPECT_TRUE(cache.Search("x"));
    EXPECT_EQ(Found(cache), Urls {});
    EXPECT_EQ(g_Cache.closes, 1) << "the enumeration is closed when the first call fails too";
}

TEST_F(SearchWebCache, AnEntryLargerThanTheBufferIsFetchedInADoubledOne)
{
    // The first entry needs a little over 10000 bytes: 4096 doubles past 8192 to 16384. The third
    // needs over 40000, so 32768 is too small and 65536 is offered. The steps between are not
    // tried on the library, and the last 4096 belongs to the call that finds the end.
    g_Cache.entries = {
        {"http://a.example/", Cached("a.html", "key"), 10000},
        {"http://b.example/", Cached("b.html", "key")},
        {"http://c.example/", Cached("c.html", "key"), 40000},
    };
    ASSERT_TRUE(CSearchWebCache::InitLib());
    CSearchWebCache cache;
    EXPECT_TRUE(cache.Search("key"));
    EXPECT_EQ(Found(cache), (Urls {"http://a.example/", "http://b.example/", "http://c.example/"}));
    // Each call starts at 4096; a refused one is asked again doubled until large enough.
    EXPECT_EQ(g_Cache.sizesOffered, (std::vector<DWORD> {4096, 16384, 4096, 4096, 65536, 4096}));
}

TEST_F(SearchWebCache, AWalkBrokenByAnotherErrorKeepsWhatItFound)
{
    g_Cache.entries = {{"http://a.example/", Cached("a.html", "key")}, {"http://b.example/", Cached("b.html", "key")}};
    // FindFirst delivers entry 0, then FindNext fails with ERROR_ACCESS_DENIED. The search returns
    // false, yet the match from entry 0 stays and the walk is still closed.
    g_Cache.failAt = 1;
    ASSERT_TRUE(CSearchWebCache::InitLib());
    CSearchWebCache cache;
    EXPECT_FALSE(cache.Search("key"));
    EXPECT_EQ(Found(cache), Urls {"http://a.example/"});
    EXPECT_EQ(g_Cache.closes, 1);
}

TEST_F(SearchWebCache, ACopyOwnsItsEntries)
{
    g_Cache.entries = {{"http://a.example/", Cached("a.html", "one")}, {"http://b.example/", Cached("b.html", "two")}};
    ASSERT_TRUE(CSearchWebCache::InitLib());
    CSearchWebCache cache;
    ASSERT_TRUE(cache.Search("one"));
    CSearchWebCache copy(cache);
    CSearchWebCache assigned;
    assigned = cache;
    // Both copies were taken before this search replaces the matches in cache; entries shared
    // between the objects would now show the second page in them.
    ASSERT_TRUE(cache.Search("two"));
    EXPECT_EQ(Found(copy), Urls {"http://a.example/"});
    EXPECT_EQ(Found(assigned), Urls {"http://a.example/"});
    EXPECT_EQ(Found(cache), Urls {"http://b.example/"});
}

}  // namespace
