#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

TEST(DataSource, KeepsOneBlockPerFormatInTheOrderPut)
{
    COleDataSource source;
    source.CacheGlobalData(1, Block("text"));
    source.CacheGlobalData(0xC001, Block("rtf"));
    source.CacheGlobalData(1, Block("other text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {1, 0xC001}));
    EXPECT_EQ(source.GetBytes(1), "other text");
    EXPECT_EQ(source.GetBytes(0xC001), "rtf");
    EXPECT_EQ(source.GetGlobalData(2), nullptr);
    EXPECT_EQ(source.GetBytes(2), "");
    source.Empty();
    EXPECT_TRUE(source.GetFormats().empty());
}

// A compound file in memory holding one stream "S" with the bytes.
IStorage* StorageWith(const std::string& bytes)
{
    ILockBytes* pBytes = nullptr;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
    IStorage* pStorage = nullptr;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
              S_OK);
    pBytes->Release();
    IStream* pStream = nullptr;
    EXPECT_EQ(pStorage->CreateStream(u"S", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream), S_OK);
    ULONG n = 0;
    pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    pStream->Release();
    pStorage->Commit(STGC_DEFAULT);
    return pStorage;
}

std::string StreamOf(IStorage* pStorage)
{
    IStream* pStream = nullptr;
    if (pStorage->OpenStream(u"S", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) != S_OK)
        return "(no stream)";
    char buffer[64] = {};
    ULONG n = 0;
    pStream->Read(buffer, sizeof buffer, &n);
    pStream->Release();
    return std::string(buffer, n);
}

TEST(DataSource, HandsOutItsStorageOnlyToThoseWhoAskForAStorage)
{
    COleDataSource source;
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = StorageWith("items");
    source.CacheData(0xC002, &medium);
    source.CacheGlobalData(CF_TEXT, Block("text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {0xC002, CF_TEXT}));

    COleDataObject data;
    data.Attach(&source);
    EXPECT_TRUE(data.IsDataAvailable(0xC002));
    EXPECT_EQ(data.GetGlobalData(0xC002), nullptr);
    FORMATETC etc;
    etc.tymed = TYMED_ISTORAGE;
    STGMEDIUM got;
    ASSERT_TRUE(data.GetData(0xC002, &got, &etc));
    ASSERT_EQ(got.tymed, TYMED_ISTORAGE);
    EXPECT_EQ(got.pstg, source.GetStorage(0xC002));
    EXPECT_EQ(StreamOf(got.pstg), "items");
    ReleaseStgMedium(&got);
    EXPECT_FALSE(data.GetData(CF_TEXT, &got, &etc));

    // On the clipboard the storage becomes its compound file's bytes, and
    // opens again as a storage for the one who asks for one.
    ASSERT_TRUE(source.SetClipboard());
    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    ASSERT_TRUE(clip.GetData(0xC002, &got, &etc));
    ASSERT_EQ(got.tymed, TYMED_ISTORAGE);
    EXPECT_EQ(StreamOf(got.pstg), "items");
    ReleaseStgMedium(&got);
    clip.BeginEnumFormats();
    std::vector<CLIPFORMAT> formats;
    for (FORMATETC next; clip.GetNextFormat(&next);)
        formats.push_back(next.cfFormat);
    EXPECT_EQ(formats, (std::vector<CLIPFORMAT> {CF_TEXT, 0xC002}));
    clip.Release();
}

class CDelayed : public COleDataSource {
public:
    int m_nRendered = 0;
    BOOL OnRenderData(FORMATETC* pEtc, STGMEDIUM* pMedium) override
    {
        if (pEtc->cfFormat != CF_TEXT || !(pEtc->tymed & TYMED_HGLOBAL))
            return FALSE;
        ++m_nRendered;
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = Block("late");
        return TRUE;
    }
};

TEST(DataSource, RendersADelayedFormatEachTimeItIsAsked)
{
    CDelayed source;
    source.DelayRenderData(CF_TEXT);
    source.DelayRenderData(0xC003);
    COleDataObject data;
    data.Attach(&source);
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
    HGLOBAL block = data.GetGlobalData(CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4u);
    GlobalFree(block);
    EXPECT_EQ(data.GetGlobalData(0xC003), nullptr);
    STGMEDIUM got;
    ASSERT_TRUE(data.GetData(CF_TEXT, &got));
    ReleaseStgMedium(&got);
    EXPECT_EQ(source.m_nRendered, 2);
}

}  // namespace

namespace {

FORMATETC AtIndex(CLIPFORMAT format, LONG index)
{
    FORMATETC etc;
    etc.cfFormat = format;
    etc.lindex = index;
    etc.tymed = TYMED_HGLOBAL;
    return etc;
}

std::string Take(HGLOBAL block)
{
    std::string bytes = GlobalBlockBytes(block);
    GlobalFree(block);
    return bytes;
}

}  // namespace

// One format with a block for each index (as "FileContents" carries one
// file each), read back by index from the source and from the clipboard.
TEST(DataSource, KeepsABlockForEachIndexOfAFormatUpToTheClipboardAndBack)
{
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("FileContents"));
    COleDataSource source;
    for (LONG i = 0; i < 3; ++i) {
        const FORMATETC etc = AtIndex(contents, i);
        source.CacheGlobalData(contents, Block("file " + std::to_string(i)), &etc);
    }
    const FORMATETC again = AtIndex(contents, 1);
    source.CacheGlobalData(contents, Block("file one"), &again);   // replaces its index only
    source.CacheGlobalData(CF_TEXT, Block("text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {contents, CF_TEXT}));
    EXPECT_TRUE(source.HasFormat(contents));

    COleDataObject fromSource;
    fromSource.Attach(&source);
    std::vector<std::string> expected {"file 0", "file one", "file 2"};
    for (LONG i = 0; i < 3; ++i) {
        FORMATETC etc = AtIndex(contents, i);
        EXPECT_EQ(Take(fromSource.GetGlobalData(contents, &etc)), expected[static_cast<std::size_t>(i)]);
    }
    FORMATETC missing = AtIndex(contents, 3);
    EXPECT_EQ(fromSource.GetGlobalData(contents, &missing), nullptr);
    fromSource.Release();

    ASSERT_TRUE(source.SetClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(contents));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    for (LONG i = 0; i < 3; ++i) {
        FORMATETC etc = AtIndex(contents, i);
        EXPECT_EQ(Take(data.GetGlobalData(contents, &etc)), expected[static_cast<std::size_t>(i)]);
        STGMEDIUM medium;
        ASSERT_TRUE(data.GetData(contents, &medium, &etc));
        EXPECT_EQ(GlobalBlockBytes(medium.hGlobal), expected[static_cast<std::size_t>(i)]);
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(data.GetGlobalData(contents, &missing), nullptr);
    EXPECT_EQ(data.GetGlobalData(contents), nullptr) << "no block without an index";
    // Enumerated once, among the others by number.
    std::vector<CLIPFORMAT> offered;
    data.BeginEnumFormats();
    FORMATETC etc;
    while (data.GetNextFormat(&etc))
        offered.push_back(etc.cfFormat);
    EXPECT_EQ(offered, (std::vector<CLIPFORMAT> {CF_TEXT, contents}));
    data.Release();

    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE kept = GetClipboardDataAt(contents, 2);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(kept), 0u) << "emptying frees the indexed blocks too";
    EXPECT_EQ(GetClipboardDataAt(contents, 2), nullptr);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(contents));
}
