// Registered clipboard formats, media, the standard format enumerator, the
// data advise holder and the shell's icons.
#include "platform/ui/dataobject.h"
#include "platform/ui/shellinfo.h"
#include "platform/ui/tests/advisesink_testutil.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Names match whatever their case, yet the first spelling is the one kept: the name reads back as
// "Quillbo" even after the capitalised form was registered.
TEST(ClipboardFormats, AreOneNumberPerNameWhateverItsCase)
{
    UINT first = RegisterClipboardFormatA("Quillbox Test Format");
    // Registered formats are numbered from 0xC000 up, clear of predefined ones such as CF_TEXT.
    EXPECT_GE(first, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("QUILLBOX test format"), first);
    EXPECT_NE(RegisterClipboardFormatA("Another Test Format"), first);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    char name[8];
    // Eight bytes hold seven characters and the terminator, so the name is cut to fit and the
    // returned length, 7, leaves the terminator out.
    EXPECT_EQ(GetClipboardFormatNameA(first, name, sizeof name), 7);
    EXPECT_STREQ(name, "Quillbo");
    // A predefined format has no registered name, which is reported as length 0.
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
}

std::vector<FORMATETC> Formats()
{
    std::vector<FORMATETC> formats(3);
    formats[0].cfFormat = CF_TEXT;
    formats[0].tymed = TYMED_HGLOBAL;
    formats[1].cfFormat = CF_METAFILEPICT;
    formats[1].tymed = TYMED_MFPICT;
    formats[2].cfFormat = CF_HDROP;
    formats[2].tymed = TYMED_HGLOBAL;
    return formats;
}

TEST(StdEnumFormatEtc, WalksCopiesOfTheRecords)
{
    std::vector<FORMATETC> formats = Formats();
    IEnumFORMATETC* enumerator = nullptr;
    ASSERT_EQ(SHCreateStdEnumFmtEtc(3, formats.data(), &enumerator), S_OK);
    formats[0].cfFormat = 99;  // the enumerator has its own copy

    FORMATETC got[3];
    // Starts at a count no call here can give, so a Next that left it unwritten would show.
    ULONG fetched = 9;
    EXPECT_EQ(enumerator->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    EXPECT_EQ(got[1].tymed, TYMED_MFPICT);

    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(enumerator->Clone(&clone), S_OK);
    // Two of the three records are gone, so asking for two more yields one, with S_FALSE; just
    // got[0] may be read after it.
    EXPECT_EQ(enumerator->Next(2, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    // The clone kept the position it was made at.
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    // With no count pointer the caller could not learn how many records came, so null is accepted
    // for a request of one but not of two.
    EXPECT_EQ(clone->Next(2, got, nullptr), E_POINTER);

    EXPECT_EQ(enumerator->Reset(), S_OK);
    // Skipping five of three records stops at the end and says S_FALSE, which leaves nothing for
    // the next call.
    EXPECT_EQ(enumerator->Skip(5), S_FALSE);
    EXPECT_EQ(enumerator->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    clone->Release();
    enumerator->Release();
}

using CSink = uitest::CCountingSink;

// Gives a one-byte block for CF_TEXT, nothing else.
class CSource final : public IDataObject {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are fixed because the object lives on the test's stack: its scope ends it, not
    // its last Release.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        // Counted before the format is looked at, so a refused request would count too.
        ++requests;
        if (format->cfFormat != CF_TEXT)
            return DV_E_FORMATETC;
        medium->tymed = TYMED_HGLOBAL;
        // Each request gets a new block, and pUnkForRelease is not set here, so the receiver is
        // the one to free it.
        medium->hGlobal = GlobalAlloc(GMEM_MOVEABLE, 1);
        return S_OK;
    }
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

    int requests = 0;
};

TEST(DataAdviseHolder, TellsEachSinkInItsOwnWay)
{
    IDataAdviseHolder* holder = nullptr;
    ASSERT_EQ(CreateDataAdviseHolder(&holder), S_OK);
    CSource source;
    CSink withData, noData, once;
    FORMATETC text;
    text.cfFormat = CF_TEXT;
    text.tymed = TYMED_HGLOBAL;
    DWORD a = 0, b = 0, c = 0;
    ASSERT_EQ(holder->Advise(&source, &text, 0, &withData, &a), S_OK);
    ASSERT_EQ(holder->Advise(&source, &text, ADVF_NODATA, &noData, &b), S_OK);
    ASSERT_EQ(holder->Advise(&source, &text, ADVF_ONLYONCE, &once, &c), S_OK);
    // Connection numbers run upwards from 1 in the order of the Advise calls.
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(c, 3u);
    // One reference is the sink's own and one is the holder's.
    EXPECT_EQ(withData.refs, 2u);

    IEnumSTATDATA* listed = nullptr;
    ASSERT_EQ(holder->EnumAdvise(&listed), S_OK);
    STATDATA data[4];
    ULONG fetched = 0;
    EXPECT_EQ(listed->Next(4, data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    // Each record listed carries a reference to its sink that the caller must give back; otherwise
    // the counts of 1 checked further down would not be reached.
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pAdvSink->Release();
    listed->Release();

    // The first round asks the source twice, for withData and for once; the second asks once, for
    // withData, as once has been dropped by then. That makes the 3 requests checked below, with
    // noData costing none.
    holder->SendOnDataChange(&source, 0, 0);
    holder->SendOnDataChange(&source, 0, 0);
    EXPECT_EQ(withData.dataChanges, 2);
    EXPECT_EQ(withData.withData, 2);
    EXPECT_EQ(noData.dataChanges, 2);
    EXPECT_EQ(noData.withData, 0);
    EXPECT_EQ(once.dataChanges, 1);
    EXPECT_EQ(once.refs, 1u);
    EXPECT_EQ(source.requests, 3);

    EXPECT_EQ(holder->Unadvise(a), S_OK);
    EXPECT_EQ(holder->Unadvise(a), OLE_E_NOCONNECTION);
    // This connection ended by itself after its first notice, so its number is already unknown.
    EXPECT_EQ(holder->Unadvise(c), OLE_E_NOCONNECTION);
    // noData was not unadvised, so its count can fall back to 1 only because the holder releases
    // its remaining sinks.
    holder->Release();
    EXPECT_EQ(withData.refs, 1u);
    EXPECT_EQ(noData.refs, 1u);
}

TEST(StgMedium, ReleaseFreesAMetafilePictureWithItsMetafile)
{
    HDC recorder = CreateMetaFileA(nullptr);
    HMETAFILE metafile = CloseMetaFile(recorder);
    STGMEDIUM medium;
    medium.tymed = TYMED_MFPICT;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    // The block holds just a handle to the metafile, a second object that freeing the block alone
    // would leave behind.
    static_cast<METAFILEPICT*>(GlobalLock(medium.hGlobal))->hMF = metafile;
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, TYMED_NULL);
    EXPECT_EQ(medium.hGlobal, nullptr);
    // Deleting fails because the metafile went with the medium.
    EXPECT_FALSE(DeleteMetaFile(metafile));
}

// One path to look up and what should come of it. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct ShellRow {
    const char* name;
    std::string path;  // "@" stands for the test's own folder
    bool icon;
    // Compared with a pixel of the drawn icon; not looked at when no icon is expected.
    COLORREF fill;
};

class ShellIcon : public ::testing::TestWithParam<ShellRow> {};

TEST_P(ShellIcon, ComesOnlyForAPathThatResolves)
{
    std::string folder = testsupport::MakeTempFolder("shell");
    testsupport::WriteFile(folder + "/note.txt", "x");
    std::string path = GetParam().path;
    // "@" alone becomes the folder itself, and "@/note.txt" the file written above.
    if (path.rfind("@", 0) == 0)
        path = folder + path.substr(1);
    SHFILEINFOA info;
    bool got = SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON) != 0;
    EXPECT_EQ(got, GetParam().icon);
    // Checked for refused paths as well: the handle must be null whenever the call fails.
    EXPECT_EQ(info.hIcon != nullptr, GetParam().icon);
    if (info.hIcon) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 40);
        HGDIOBJ old = SelectObject(dc, bitmap);
        DrawIcon(dc, 0, 0, info.hIcon);
        EXPECT_EQ(GetPixel(dc, 16, 16), GetParam().fill);
        // A bitmap cannot be deleted properly while it is selected into a device context, so the
        // old one goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        // An icon obtained with SHGFI_ICON belongs to the caller.
        EXPECT_TRUE(DestroyIcon(info.hIcon));
    }
}

// The "Relative" row names the file that was written but without its folder, so it must not
// resolve.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellIcon,
    ::testing::Values(ShellRow{"File", "@/note.txt", true, kShellDocumentIconColour},
                      ShellRow{"Folder", "@", true, kShellFolderIconColour},
                      ShellRow{"BackslashesReadAsSlashes", "@\\note.txt", true, kShellDocumentIconColour},
                      ShellRow{"Missing", "@/gone.txt", false, 0}, ShellRow{"Relative", "note.txt", false, 0},
                      ShellRow{"DriveLetter", "C:\\note.txt", false, 0},
                      ShellRow{"NetworkPath", "\\\\server\\share\\note.txt", false, 0}, ShellRow{"Empty", "", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
