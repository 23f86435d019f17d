/*
 * Follows clipboard data from a COleDataSource, which holds blocks, storages and promises to
 * render, to a COleDataObject that reads it from the source, from the clipboard or through an
 * IDataObject. Held copies are then checked to outlive the source or the clipboard contents they
 * were made from. Ownership runs through it all: what is cached passes to the source, a block
 * fetched by GetGlobalData is the caller's to free, and a filled medium goes back through
 * ReleaseStgMedium. The clipboard is shared between tests, so those using it put their own
 * contents there first.
 */
#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the bytes without a terminator, so "text" makes a block of four bytes. Whoever is handed
// the block must free it or pass it on.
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
    // Replaces the first block but keeps the format's place, so 1 is still listed before 0xC001.
    source.CacheGlobalData(1, Block("other text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {1, 0xC001}));
    EXPECT_EQ(source.GetBytes(1), "other text");
    EXPECT_EQ(source.GetBytes(0xC001), "rtf");
    // A format that was not put gives a null block but an empty string of bytes, so GetBytes alone
    // cannot tell a missing format from an empty one.
    EXPECT_EQ(source.GetGlobalData(2), nullptr);
    EXPECT_EQ(source.GetBytes(2), "");
    source.Empty();
    EXPECT_TRUE(source.GetFormats().empty());
}

// A new compound file in memory.
IStorage* EmptyStorage()
{
    ILockBytes* pBytes = nullptr;
    // TRUE makes the lock bytes free their memory when they are last released, so nobody has to
    // keep the block's handle.
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
    IStorage* pStorage = nullptr;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &pStorage),
              S_OK);
    // The storage keeps its own reference to the lock bytes, so the caller has just the storage to
    // release.
    pBytes->Release();
    return pStorage;
}

// A compound file in memory holding one stream "S" with the bytes.
IStorage* StorageWith(const std::string& bytes)
{
    IStorage* pStorage = EmptyStorage();
    IStream* pStream = nullptr;
    EXPECT_EQ(pStorage->CreateStream(u"S", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream), S_OK);
    ULONG n = 0;
    pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    // The stream was opened exclusively, so it has to be closed before StreamOf can open it again.
    pStream->Release();
    pStorage->Commit(STGC_DEFAULT);
    return pStorage;
}

// Reads at most 64 bytes, enough for the short texts used here; a longer stream would be cut. A
// missing stream gives a text that matches none of the expected ones, so the comparison fails
// legibly.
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
    // The source takes the storage over, so the test does not release it.
    source.CacheData(0xC002, &medium);
    source.CacheGlobalData(CF_TEXT, Block("text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {0xC002, CF_TEXT}));

    COleDataObject data;
    data.Attach(&source);
    EXPECT_TRUE(data.IsDataAvailable(0xC002));
    // The format is reported as available, yet a request for a block fails: while attached to the
    // source, a storage is not turned into bytes.
    EXPECT_EQ(data.GetGlobalData(0xC002), nullptr);
    FORMATETC etc;
    etc.tymed = TYMED_ISTORAGE;
    STGMEDIUM got;
    ASSERT_TRUE(data.GetData(0xC002, &got, &etc));
    ASSERT_EQ(got.tymed, TYMED_ISTORAGE);
    // The source hands out the very storage it holds, not a copy. Releasing the medium gives back
    // one reference, and the source can still put the storage on the clipboard afterwards.
    EXPECT_EQ(got.pstg, source.GetStorage(0xC002));
    EXPECT_EQ(StreamOf(got.pstg), "items");
    ReleaseStgMedium(&got);
    // The request still asks for a storage, and the text exists only as a block.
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
    // The clipboard lists formats by number, so CF_TEXT, which is 1, comes before 0xC002 although
    // it was put second.
    EXPECT_EQ(formats, (std::vector<CLIPFORMAT> {CF_TEXT, 0xC002}));
    clip.Release();
}

// Makes its CF_TEXT block when asked instead of caching it. OnRenderData is reached through the
// source for formats promised with DelayRenderData, and returning FALSE makes the request fail.
class CDelayed : public COleDataSource {
public:
    int m_nRendered = 0;
    BOOL OnRenderData(FORMATETC* pEtc, STGMEDIUM* pMedium) override
    {
        // The medium is tested as a bit, since a caller may accept several kinds at once.
        if (pEtc->cfFormat != CF_TEXT || !(pEtc->tymed & TYMED_HGLOBAL))
            return FALSE;
        // Counts just the renderings that succeed.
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
    // Promised but refused by OnRenderData, so asking for it gives null below.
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
    // One rendering for GetGlobalData and one for GetData. Asking whether the format is available
    // rendered nothing, and the result of the first request was not kept for the second.
    EXPECT_EQ(source.m_nRendered, 2);
}

}  // namespace

namespace {

// Names one block among several under the same format; lindex is what tells them apart.
FORMATETC AtIndex(CLIPFORMAT format, LONG index)
{
    FORMATETC etc;
    etc.cfFormat = format;
    etc.lindex = index;
    etc.tymed = TYMED_HGLOBAL;
    return etc;
}

// Copies the bytes out before freeing the block, so it is meant for blocks the caller owns, not
// for handles the clipboard keeps.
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
    // The number is given out at run time; registered numbers lie between 0xC000 and 0xFFFF, so
    // the narrowing cast loses nothing.
    const CLIPFORMAT contents = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("FileContents"));
    COleDataSource source;
    for (LONG i = 0; i < 3; ++i) {
        const FORMATETC etc = AtIndex(contents, i);
        source.CacheGlobalData(contents, Block("file " + std::to_string(i)), &etc);
    }
    const FORMATETC again = AtIndex(contents, 1);
    source.CacheGlobalData(contents, Block("file one"), &again);   // replaces its index only
    source.CacheGlobalData(CF_TEXT, Block("text"));
    // Three indexes count as one format, listed where its first block was put.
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
        // Take frees this block, and GetData still finds the same index just after, so each
        // request must get its own copy.
        EXPECT_EQ(Take(data.GetGlobalData(contents, &etc)), expected[static_cast<std::size_t>(i)]);
        STGMEDIUM medium;
        ASSERT_TRUE(data.GetData(contents, &medium, &etc));
        EXPECT_EQ(GlobalBlockBytes(medium.hGlobal), expected[static_cast<std::size_t>(i)]);
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(data.GetGlobalData(contents, &missing), nullptr);
    // A request without an index does not fall back to the first block.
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
    // This handle stays the clipboard's, so it is not freed here; it is kept to see what emptying
    // does to it.
    HANDLE kept = GetClipboardDataAt(contents, 2);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(kept), 0u) << "emptying frees the indexed blocks too";
    EXPECT_EQ(GetClipboardDataAt(contents, 2), nullptr);
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(contents));
}

namespace {

// Has the data object write into a storage the caller already made. The medium is deliberately not
// released here, because pTarget remains the caller's.
HRESULT GetHere(IDataObject* pData, CLIPFORMAT format, IStorage* pTarget)
{
    FORMATETC etc;
    etc.cfFormat = format;
    etc.tymed = TYMED_ISTORAGE;
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = pTarget;
    return pData->GetDataHere(&etc, &medium);
}

// The compound file's bytes of a storage holding "S" with the bytes.
std::string CompoundFileWith(const std::string& bytes)
{
    // Takes the way through the clipboard because SetClipboard is what turns a storage into its
    // file's bytes. Whatever the clipboard held before is replaced.
    COleDataSource flat;
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = StorageWith(bytes);
    flat.CacheData(0xC010, &medium);
    EXPECT_TRUE(flat.SetClipboard());
    EXPECT_TRUE(OpenClipboard(nullptr));
    // Copied while the clipboard is open, since the block belongs to it.
    std::string file = GlobalBlockBytes(GetClipboardData(0xC010));
    CloseClipboard();
    return file;
}

}  // namespace

// What a data source offered, kept as a data object of its own after the
// source is gone: blocks, storages, delayed formats rendered when it was
// made, and a block of a compound file's bytes given as that storage.
TEST(HeldDataObject, KeepsWhatTheSourceOfferedAfterTheSourceIsGone)
{
    const std::string file = CompoundFileWith("embedded");
    IDataObject* pHeld = nullptr;
    {
        // The source and its attachment both end with this block, so all that is read from pHeld
        // afterwards must come from the copy.
        auto source = std::make_unique<CDelayed>();
        source->CacheGlobalData(0xC011, Block("words"));
        STGMEDIUM medium;
        medium.tymed = TYMED_ISTORAGE;
        medium.pstg = StorageWith("items");
        source->CacheData(0xC012, &medium);
        source->DelayRenderData(CF_TEXT);
        source->CacheGlobalData(0xC013, Block(file));
        COleDataObject data;
        data.Attach(source.get());
        // TRUE gives the caller a reference of its own, which keeps the copy alive past the
        // attachment; the FALSE call below adds none.
        pHeld = data.GetIDataObject(TRUE);
        ASSERT_NE(pHeld, nullptr);
        EXPECT_EQ(data.GetIDataObject(FALSE), pHeld) << "one copy per attachment";
        // The delayed text was rendered once, when the copy was made, and the second
        // GetIDataObject did not render it again.
        EXPECT_EQ(source->m_nRendered, 1);
    }
    STGMEDIUM got;
    FORMATETC etc;
    etc.cfFormat = 0xC011;
    etc.tymed = TYMED_HGLOBAL;
    ASSERT_EQ(pHeld->GetData(&etc, &got), S_OK);
    EXPECT_EQ(GlobalBlockBytes(got.hGlobal), "words");
    ReleaseStgMedium(&got);
    etc.cfFormat = CF_TEXT;
    ASSERT_EQ(pHeld->GetData(&etc, &got), S_OK);
    EXPECT_EQ(GlobalBlockBytes(got.hGlobal), "late");
    ReleaseStgMedium(&got);
    etc.cfFormat = 0xC012;
    // A known format in the wrong medium gives DV_E_TYMED, while an unknown format gives
    // DV_E_FORMATETC.
    EXPECT_EQ(pHeld->GetData(&etc, &got), DV_E_TYMED) << "a storage is no block";
    etc.tymed = TYMED_ISTORAGE;
    ASSERT_EQ(pHeld->GetData(&etc, &got), S_OK);
    EXPECT_EQ(StreamOf(got.pstg), "items");
    ReleaseStgMedium(&got);

    IStorage* pTarget = EmptyStorage();
    // This format was cached as a plain block, but its bytes are a compound file, so they can be
    // opened and copied into the target.
    EXPECT_EQ(GetHere(pHeld, 0xC013, pTarget), S_OK);
    EXPECT_EQ(StreamOf(pTarget), "embedded");
    pTarget->Release();
    // A new target, so that the "S" stream left by the first copy cannot pass for the second.
    pTarget = EmptyStorage();
    EXPECT_EQ(GetHere(pHeld, 0xC012, pTarget), S_OK);
    EXPECT_EQ(StreamOf(pTarget), "items");
    EXPECT_TRUE(FAILED(GetHere(pHeld, 0xC011, pTarget))) << "words are no compound file";
    EXPECT_EQ(GetHere(pHeld, 0xC014, pTarget), DV_E_FORMATETC);
    pTarget->Release();

    // Into a block of the caller's, when it is large enough.
    FORMATETC words;
    words.cfFormat = 0xC011;
    words.tymed = TYMED_HGLOBAL;
    STGMEDIUM here;
    here.tymed = TYMED_HGLOBAL;
    // "words" takes five bytes: four are refused, and the five allocated next are just enough.
    here.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(pHeld->GetDataHere(&words, &here), STG_E_MEDIUMFULL);
    // The block is still the caller's after the refusal. Releasing also resets tymed to
    // TYMED_NULL, so it has to be set again for the second try.
    ReleaseStgMedium(&here);
    here.tymed = TYMED_HGLOBAL;
    here.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 5);
    EXPECT_EQ(pHeld->GetDataHere(&words, &here), S_OK);
    EXPECT_EQ(GlobalBlockBytes(here.hGlobal), "words");
    ReleaseStgMedium(&here);

    // One matching medium is enough: 0xC011 is no storage, but its block satisfies the other bit.
    words.tymed = TYMED_ISTORAGE | TYMED_HGLOBAL;
    EXPECT_EQ(pHeld->QueryGetData(&words), S_OK);
    words.tymed = TYMED_ISTREAM;
    EXPECT_EQ(pHeld->QueryGetData(&words), DV_E_TYMED);
    words.cfFormat = 0xC014;
    EXPECT_EQ(pHeld->QueryGetData(&words), DV_E_FORMATETC);

    IEnumFORMATETC* pEnum = nullptr;
    ASSERT_EQ(pHeld->EnumFormatEtc(DATADIR_GET, &pEnum), S_OK);
    std::vector<CLIPFORMAT> formats;
    for (FORMATETC next; pEnum->Next(1, &next, nullptr) == S_OK;)
        formats.push_back(next.cfFormat);
    pEnum->Release();
    // The copy lists formats in the order they were put, with the delayed one in its place, not by
    // number as the clipboard does.
    EXPECT_EQ(formats, (std::vector<CLIPFORMAT> {0xC011, 0xC012, CF_TEXT, 0xC013}));
    // A count of 0 shows that the attachment gave up its reference and the calls above left none
    // behind.
    EXPECT_EQ(pHeld->Release(), 0u);
}

// The clipboard's blocks as they were when the copy was made, the indexed
// ones too, whatever is put there later.
TEST(HeldDataObject, KeepsTheClipboardsBlocksAsTheyWere)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Clears what earlier tests left, which the check at the end that CF_TEXT is absent relies on.
    EmptyClipboard();
    SetClipboardData(0xC015, Block("first"));
    SetClipboardDataAt(0xC016, 0, Block("zero"));
    SetClipboardDataAt(0xC016, 1, Block("one"));
    CloseClipboard();
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    IDataObject* pHeld = data.GetIDataObject(TRUE);
    // Ends the attachment before the clipboard changes, leaving pHeld with the one reference asked
    // for by TRUE.
    data.Release();
    ASSERT_NE(pHeld, nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Had the copy merely referred to the clipboard, 0xC015 would now read "second" and both
    // indexed blocks would be gone.
    SetClipboardData(0xC015, Block("second"));
    CloseClipboard();

    COleDataObject through;
    through.Attach(pHeld);   // takes the reference
    HGLOBAL first = through.GetGlobalData(0xC015);
    EXPECT_EQ(Take(first), "first");
    for (LONG i = 0; i < 2; ++i) {
        FORMATETC etc = AtIndex(0xC016, i);
        EXPECT_EQ(Take(through.GetGlobalData(0xC016, &etc)), i == 0 ? "zero" : "one");
    }
    FORMATETC missing = AtIndex(0xC016, 2);
    EXPECT_EQ(through.GetGlobalData(0xC016, &missing), nullptr);
    EXPECT_TRUE(through.IsDataAvailable(0xC015));
    EXPECT_FALSE(through.IsDataAvailable(CF_TEXT));
}

// Gives a block it keeps for CF_TEXT (with itself as the owner that frees
// it), and counts its references.
class CCountedSource final : public IDataObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_nRefs; }
    // Only counts and never deletes, as the object lives on the test's stack; m_nRefs can
    // therefore still be read after a release.
    ULONG Release() override { return --m_nRefs; }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (format->cfFormat != CF_TEXT)
            return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = m_hText;
        // With an owner named, ReleaseStgMedium calls its Release instead of freeing the block.
        // The AddRef below pays for that call, and the same block can be given out again.
        medium->pUnkForRelease = this;
        AddRef();
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        return format->cfFormat == CF_TEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** ppEnum) override
    {
        FORMATETC text;
        text.cfFormat = CF_TEXT;
        text.tymed = TYMED_HGLOBAL;
        // The enumerator copies the record, so passing a local is fine.
        return SHCreateStdEnumFmtEtc(1, &text, ppEnum);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    ~CCountedSource() { GlobalFree(m_hText); }

    HGLOBAL m_hText = Block("owned");
    // Starts with the test's own reference, so 1 means that nobody else holds the object.
    ULONG m_nRefs = 1;
};

TEST(DataObjectOnAnInterface, ReadsThroughItAndReleasesWhatItWasGiven)
{
    CCountedSource source;
    {
        COleDataObject data;
        // FALSE leaves the reference with the test; by default, Attach takes it over, as in the
        // second block below.
        data.Attach(&source, FALSE);
        EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
        EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
        HGLOBAL text = data.GetGlobalData(CF_TEXT);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text, source.m_hText) << "the owner's block is copied for the caller";
        EXPECT_EQ(Take(text), "owned");
        // GetData raised the count to 2, and releasing the medium after copying its block brought
        // it back.
        EXPECT_EQ(source.m_nRefs, 1u) << "the medium's owner was released";
        EXPECT_EQ(data.GetGlobalData(CF_DIB), nullptr);
        data.BeginEnumFormats();
        FORMATETC etc;
        ASSERT_TRUE(data.GetNextFormat(&etc));
        EXPECT_EQ(etc.cfFormat, CF_TEXT);
        EXPECT_FALSE(data.GetNextFormat(&etc));
        // An attached interface is returned itself, with no held copy made, and TRUE adds a
        // reference, which the test gives back below.
        EXPECT_EQ(data.GetIDataObject(TRUE), &source);
        EXPECT_EQ(source.m_nRefs, 2u);
        source.Release();
    }
    EXPECT_EQ(source.m_nRefs, 1u) << "not given: not released";
    // The extra reference is for the attachment to use up: 1 becomes 2 here and falls to 1 when
    // data goes.
    source.AddRef();
    {
        COleDataObject data;
        data.Attach(&source);
    }
    EXPECT_EQ(source.m_nRefs, 1u) << "given: released with the attachment";
    // With nothing attached there is nothing to copy or lend, so the result is null.
    COleDataObject none;
    EXPECT_EQ(none.GetIDataObject(TRUE), nullptr);
}
