// The embedded-file object: its properties, its formats, its saved form
// (read back by python3-olefile from a compound file), damaged saved forms,
// its drawing and its verbs through the opener seam.
#include "servers/automation/QBXFileDataObj.h"

#include "servers/automation/Automation.h"
#include "servers/automation/tests/control_testutil.h"

#include "platform/ui/opener.h"
#include "platform/ui/shellinfo.h"
#include "platform/wintypes/unicode.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace controltest;

namespace {

// Marks the object's own fallback icon on a canvas. Finding it means that the shell's icon was not
// used, and the reverse.
constexpr COLORREF kModuleIconFill = RGB(0, 128, 128);

// The natural size of a label: its extent in the font (the system font
// without one) and the margins of 6 and 37 pixels.
SIZE Natural(const std::string& label, IFontDisp* font = nullptr)
{
    // A memory device context is enough to measure text; no window is needed.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = nullptr;
    CComPtr<IFont> face;
    HFONT handle = nullptr;
    // If a step of this chain fails, the context keeps its default font and the system font is
    // measured. The handle belongs to the font object, so it is not deleted here.
    if (font && SUCCEEDED(font->QueryInterface(IID_IFont, reinterpret_cast<void**>(&face))) &&
        SUCCEEDED(face->get_hFont(&handle)))
        old = SelectObject(dc, handle);
    SIZE size{};
    GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
    // The font goes out of the context before the context is deleted, since its owner goes on
    // using it.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    // A text of 40 by 16 pixels gives 46 by 53: 3 pixels on each side, and room for the icon above
    // the text.
    return SIZE{size.cx + 6, size.cy + 37};
}

// Pixels of the screen in HIMETRIC.
LONG HiMetricX(LONG pixels)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // 2540 hundredths of a millimetre make an inch, and MulDiv rounds to the nearest: at 96 pixels
    // per inch, 46 pixels become 1217.
    return MulDiv(2540, pixels, dpi);
}
// Kept apart from the horizontal form because a device reports its two resolutions separately.
LONG HiMetricY(LONG pixels)
{
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(2540, pixels, dpi);
}

// The natural size of a new object's label.
SIZE Unknown() { return Natural("Unknown"); }

// Returns "<null>" for a null string, so tests can tell it from an empty one.
std::string PathOf(IQBXFileDataObj* object)
{
    BSTR path = nullptr;
    EXPECT_EQ(object->get_FilePath(&path), S_OK);
    std::string text = path ? BstrToUtf8(path) : "<null>";
    // The getter hands the string over to its caller, who frees it; freeing null does nothing.
    SysFreeString(path);
    return text;
}

void SetPath(IQBXFileDataObj* object, const std::string& path)
{
    BSTR text = SysAllocStringUtf8(path);
    EXPECT_EQ(object->put_FilePath(text), S_OK);
    // The string stays the caller's after a put, so it is freed here.
    SysFreeString(text);
}

CComPtr<IFontDisp> MakeFont(const char16_t* name, LONGLONG size)
{
    FONTDESC description;
    description.lpstrName = name;
    // The size is a currency value, counted in ten-thousandths of a point: 180000 is 18 points and
    // 100000 is 10.
    description.cySize.int64 = size;
    CComPtr<IFontDisp> font;
    EXPECT_EQ(OleCreateFontIndirect(&description, IID_IFontDisp, reinterpret_cast<void**>(&font)), S_OK);
    return font;
}

// Fails the test when the interface is refused. A result used as a temporary, as in
// As<IFont>(...)->IsEqual(...), keeps its reference until the end of the full expression.
template <class T>
CComPtr<T> As(IUnknown* object, const IID& iid)
{
    CComPtr<T> result;
    EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&result)), S_OK);
    return result;
}

FORMATETC Format(CLIPFORMAT format, DWORD tymed, DWORD aspect = DVASPECT_CONTENT)
{
    FORMATETC f;
    f.cfFormat = format;
    f.dwAspect = aspect;
    // Minus one asks for the whole content rather than one page of it.
    f.lindex = -1;
    f.tymed = tymed;
    return f;
}

std::string BlockBytes(HGLOBAL memory)
{
    const auto* bytes = static_cast<const char*>(GlobalLock(memory));
    // Takes the block's full size, not the length of a string in it, so comparisons cover trailing
    // zeros too.
    std::string out(bytes, GlobalSize(memory));
    GlobalUnlock(memory);
    return out;
}

// Holds one object through four of its interfaces, so a test can call the property, data,
// embedding and saving sides without querying again. An object stays alive until the last of these
// pointers lets go.
class FileDataObj : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAutomationClasses();
        ASSERT_EQ(CreateQBXFileDataObj(nullptr, IID_IQBXFileDataObj, reinterpret_cast<void**>(&object)), S_OK);
        data = As<IDataObject>(object.get(), IID_IDataObject);
        ole = As<IOleObject>(object.get(), IID_IOleObject);
        stream = As<IPersistStreamInit>(object.get(), IID_IPersistStreamInit);
    }
    SIZEL Extent()
    {
        SIZEL size;
        EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &size), S_OK);
        return size;
    }
    // Saves with the clear-dirty flag, so calling this also resets the dirty mark; a test that
    // needs the mark must save by itself.
    std::string Saved()
    {
        CComPtr<IStream> saved = NewStream();
        EXPECT_EQ(stream->Save(saved.get(), TRUE), S_OK);
        return StreamBytes(saved.get());
    }
    // Takes the target as IUnknown so it can draw an object other than the fixture's own.
    HRESULT Draw(IUnknown* target, HDC dc, RECTL bounds)
    {
        return As<IViewObject>(target, IID_IViewObject)
            ->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    }

    CComPtr<IQBXFileDataObj> object;
    CComPtr<IDataObject> data;
    CComPtr<IOleObject> ole;
    CComPtr<IPersistStreamInit> stream;
};

TEST_F(FileDataObj, ANewObjectStandsForTheUnknownFileAtTheSizeOfAnIcon)
{
    EXPECT_EQ(PathOf(object.get()), "Unknown");
    // Starts as a non-null value, so the null checked below proves that the getter wrote its
    // result.
    IFontDisp* font = reinterpret_cast<IFontDisp*>(1);
    EXPECT_EQ(object->get_Font(&font), S_OK);
    EXPECT_EQ(font, nullptr);
    // A new object holds the icon's metrics unconverted, 32 by 32 in the saved form below.
    // HIMETRIC sizes appear once a path is set.
    EXPECT_EQ(Extent().cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(Extent().cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(stream->IsDirty(), S_FALSE);
    CLSID clsid;
    EXPECT_EQ(stream->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QBXFileDataObj);
}

TEST_F(FileDataObj, AnswersItsInterfacesAndErrorInfoForItsOwnOnly)
{
    for (const IID* iid : {&IID_IUnknown, &IID_IQBXFileDataObj, &IID_IOleObject, &IID_IViewObject,
                           &IID_IPersistStreamInit, &IID_IPersist, &IID_IPersistStorage, &IID_IDataObject,
                           &IID_ISupportErrorInfo}) {
        IUnknown* got = nullptr;
        EXPECT_EQ(object->QueryInterface(*iid, reinterpret_cast<void**>(&got)), S_OK) << GuidToString(*iid);
        // An expectation does not stop the test, so a refused interface can leave got null here.
        if (got)
            got->Release();
    }
    // A failed query must also clear the caller's pointer, which this starting value makes
    // visible.
    IUnknown* none = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(object->QueryInterface(IID_ILockBytes, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    auto errors = As<ISupportErrorInfo>(object.get(), IID_ISupportErrorInfo);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IQBXFileDataObj), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDataObject), S_FALSE);
}

TEST_F(FileDataObj, SettingThePathTakesItsNaturalSizeWithoutMarkingItDirty)
{
    SetPath(object.get(), "/srv/docs/plan.odt");
    EXPECT_EQ(PathOf(object.get()), "/srv/docs/plan.odt");
    // GetLabel is a member of the class and not of the interface, so the test casts down to the
    // object the factory made.
    CQBXFileDataObj* inner = static_cast<CQBXFileDataObj*>(object.get());
    EXPECT_EQ(inner->GetLabel(), "plan.odt");
    EXPECT_EQ(Extent().cx, HiMetricX(Natural("plan.odt").cx));
    // The height depends on the font and not on the text, so the height measured for "Unknown"
    // serves for the new label as well.
    EXPECT_EQ(Extent().cy, HiMetricY(Unknown().cy));
    EXPECT_EQ(stream->IsDirty(), S_FALSE);
    // A null path is accepted and comes back as null, not as an empty string.
    EXPECT_EQ(object->put_FilePath(nullptr), S_OK);
    EXPECT_EQ(PathOf(object.get()), "<null>");
}

struct SplitRow {
    const char* name;
    std::string path;
    // The expected drive, folder, name and extension. Put together again they give the path,
    // except where the name is cut to length.
    CPathParts parts;
};

class SplitPath : public ::testing::TestWithParam<SplitRow> {};

TEST_P(SplitPath, GivesDriveFolderNameAndExtension)
{
    CPathParts parts = SplitFilePath(GetParam().path);
    EXPECT_EQ(parts.drive, GetParam().parts.drive);
    EXPECT_EQ(parts.folder, GetParam().parts.folder);
    EXPECT_EQ(parts.name, GetParam().parts.name);
    EXPECT_EQ(parts.extension, GetParam().parts.extension);
}

// The extension starts at the last dot of the final component: "report.final.txt" gives
// "report.final" and ".txt", the dot in folder "a.b" does not count, and ".profile" is an
// extension with an empty name. Folders keep their closing separator. A name of 300 characters is
// cut to 255 while its extension is kept.
INSTANTIATE_TEST_SUITE_P(
    FileDataObj, SplitPath,
    ::testing::Values(SplitRow{"WindowsPath", "C:\\Docs\\report.final.txt", {"C:", "\\Docs\\", "report.final", ".txt"}},
                      SplitRow{"PosixPath", "/home/u/a.b/notes", {"", "/home/u/a.b/", "notes", ""}},
                      SplitRow{"BareName", "Unknown", {"", "", "Unknown", ""}},
                      SplitRow{"OnlyAnExtension", "/home/u/.profile", {"", "/home/u/", "", ".profile"}},
                      SplitRow{"NameOfMoreThan255Characters", "/t/" + std::string(300, 'n') + ".txt",
                               {"", "/t/", std::string(255, 'n'), ".txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileDataObjSplit, CutsPartsAtCharactersNotBytes)
{
    std::string name;
    // Each of the 300 characters takes two bytes in UTF-8.
    for (int i = 0; i < 300; ++i)
        name += "\xC3\xA9";
    CPathParts parts = SplitFilePath("/t/" + name);
    // 255 characters are 510 bytes. A cut after 255 bytes would split a character, since 255 is
    // odd, and the text would no longer be valid UTF-8.
    EXPECT_EQ(parts.name.size(), 255u * 2);
    EXPECT_TRUE(IsValidUtf8(parts.name));
}

// ---- Formats -----------------------------------------------------------------

TEST_F(FileDataObj, FilePathFormatHoldsTheUtf16PathAndItsZero)
{
    SetPath(object.get(), "/tmp/\xC3\xA9t\xC3\xA9.txt");
    FORMATETC format = Format(GetQuillboxFilePathFormat(), TYMED_HGLOBAL);
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTREAM;  // cleared first
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    // With no release object named, the receiver owns the block and ReleaseStgMedium frees it.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    std::u16string expected = u"/tmp/\u00e9t\u00e9.txt";
    std::string bytes = BlockBytes(medium.hGlobal);
    // Twelve characters and the closing zero, two bytes each: 26 bytes exactly.
    ASSERT_EQ(bytes.size(), (expected.size() + 1) * 2);
    // Utf16Le widens ASCII alone, so the accented letters are written as bytes. The length 6 is
    // given because the zeros among them would otherwise end the literal.
    EXPECT_EQ(bytes, Utf16Le("/tmp/").append("\xE9\0t\0\xE9\0", 6) + Utf16Le(".txt") + std::string(2, '\0'));
    ReleaseStgMedium(&medium);
}

TEST_F(FileDataObj, FilePathFormatOfAnEmptyPathIsOneZeroCharacter)
{
    // An empty and a null path must give the same block, although get_FilePath and the saved form
    // tell them apart.
    for (BSTR path : {SysAllocString(u""), static_cast<BSTR>(nullptr)}) {
        object->put_FilePath(path);
        SysFreeString(path);
        FORMATETC format = Format(GetQuillboxFilePathFormat(), TYMED_HGLOBAL);
        STGMEDIUM medium;
        ASSERT_EQ(data->GetData(&format, &medium), S_OK);
        EXPECT_EQ(BlockBytes(medium.hGlobal), std::string(2, '\0'));
        ReleaseStgMedium(&medium);
    }
}

std::string DropHeader()
{
    // The drop header of 20 bytes: the first field is the offset of the path, right after the
    // header, and the rest is zero. The zero in the last field says that the path is in
    // single-byte characters.
    return Le32(20) + std::string(16, '\0');
}

TEST_F(FileDataObj, FileDropBlockHoldsTheHeaderThePathAndZerosTo281Bytes)
{
    SetPath(object.get(), "/tmp/a.b");
    FORMATETC format = Format(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    std::string bytes = BlockBytes(medium.hGlobal);
    // 281 is the header's 20 bytes, 259 bytes of path and two closing zeros. Shorter paths leave
    // the rest as zeros.
    ASSERT_EQ(bytes.size(), 281u);
    // Header and path take 20 + 8 = 28 bytes, which leaves 253 zeros.
    EXPECT_EQ(bytes, DropHeader() + "/tmp/a.b" + std::string(281 - 28, '\0'));
    ReleaseStgMedium(&medium);
}

// The fixed block had room for 259 bytes of path: a longer one would have
// run past its end.
TEST_F(FileDataObj, FileDropBlockOfALongPathGrowsToHoldItAndBothZeros)
{
    // 300 bytes of path, more than the 259 that fit into 281 bytes. The block becomes 20 + 300 + 2
    // = 322 bytes.
    std::string path = "/" + std::string(299, 'p');
    SetPath(object.get(), path);
    FORMATETC format = Format(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(BlockBytes(medium.hGlobal), DropHeader() + path + std::string(2, '\0'));
    ReleaseStgMedium(&medium);
}

TEST_F(FileDataObj, PictureIsAMetafileOfTheDrawingAtTheNaturalSize)
{
    FORMATETC format = Format(CF_METAFILEPICT, TYMED_MFPICT);
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_MFPICT);
    // Copies the structure out so the block can be unlocked at once. The metafile it names stays
    // usable until ReleaseStgMedium.
    METAFILEPICT picture = *static_cast<METAFILEPICT*>(GlobalLock(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    EXPECT_EQ(picture.mm, MM_ANISOTROPIC);
    // The picture's size is in HIMETRIC, while the canvases below use the same size in pixels.
    EXPECT_EQ(picture.xExt, HiMetricX(Unknown().cx));
    EXPECT_EQ(picture.yExt, HiMetricY(Unknown().cy));

    CCanvas played(Unknown().cx, Unknown().cy);
    ASSERT_TRUE(PlayMetaFile(played.dc(), picture.hMF));
    CCanvas drawn(Unknown().cx, Unknown().cy);
    ASSERT_EQ(Draw(object.get(), drawn.dc(), RECTL{0, 0, Unknown().cx, Unknown().cy}), S_OK);
    EXPECT_EQ(played.Pixels(), drawn.Pixels());
    // A point inside the icon, so that two blank canvases could not pass the comparison above.
    EXPECT_EQ(played.At(20, 10), kModuleIconFill);
    ReleaseStgMedium(&medium);
}

struct GetDataRow {
    const char* name;
    int format;  // -1: "Quillbox File Path", -2: "Embedded Object"
    DWORD tymed;
    HRESULT result;
    // The medium left in the answer. A refusal must leave TYMED_NULL, so that releasing it
    // afterwards frees nothing.
    DWORD given;
};

class FileDataObjGetData : public FileDataObj, public ::testing::WithParamInterface<GetDataRow> {};

TEST_P(FileDataObjGetData, AnswersEachRequest)
{
    // The two registered formats get their numbers at run time, so the table marks them with
    // negative values that are looked up here.
    CLIPFORMAT format = GetParam().format == -1   ? GetQuillboxFilePathFormat()
                        : GetParam().format == -2 ? GetEmbeddedObjectFormat()
                                                  : static_cast<CLIPFORMAT>(GetParam().format);
    FORMATETC request = Format(format, GetParam().tymed);
    STGMEDIUM medium;
    EXPECT_EQ(data->GetData(&request, &medium), GetParam().result);
    EXPECT_EQ(medium.tymed, GetParam().given);
    ReleaseStgMedium(&medium);
}

// A request is judged by its medium as well as by its format. TYMED_MFPICT gives the picture
// whatever format is named, even CF_TEXT. The media form a bit mask: the file path asked for in a
// stream or in memory comes in memory, and in a stream alone it is refused. The embedded object is
// refused here because it goes through GetDataHere.
INSTANTIATE_TEST_SUITE_P(
    FileDataObj, FileDataObjGetData,
    ::testing::Values(GetDataRow{"TextIsNotOffered", CF_TEXT, TYMED_HGLOBAL, DV_E_FORMATETC, TYMED_NULL},
                      GetDataRow{"FilePathInAStreamIsNot", -1, TYMED_ISTREAM, DV_E_FORMATETC, TYMED_NULL},
                      GetDataRow{"FilePathInEitherTakesMemory", -1, TYMED_ISTREAM | TYMED_HGLOBAL, S_OK,
                                 TYMED_HGLOBAL},
                      GetDataRow{"EmbeddedObjectIsOnlyRenderedHere", -2, TYMED_ISTORAGE, DV_E_FORMATETC, TYMED_NULL},
                      GetDataRow{"AnyFormatInAPictureGivesThePicture", CF_TEXT, TYMED_MFPICT, S_OK, TYMED_MFPICT},
                      GetDataRow{"FileDropInAPictureOnlyGivesThePicture", CF_HDROP, TYMED_MFPICT, S_OK,
                                 TYMED_MFPICT}),
    [](const auto& info) { return std::string(info.param.name); });

struct QueryRow {
    const char* name;
    int format;
    DWORD tymed;
    // Unlike the GetData table, this one varies the aspect too.
    DWORD aspect;
    HRESULT result;
};

class FileDataObjQuery : public FileDataObj, public ::testing::WithParamInterface<QueryRow> {};

TEST_P(FileDataObjQuery, AnswersForTheOfferedFormatsOnly)
{
    CLIPFORMAT format = GetParam().format == -1   ? GetQuillboxFilePathFormat()
                        : GetParam().format == -2 ? GetEmbeddedObjectFormat()
                                                  : static_cast<CLIPFORMAT>(GetParam().format);
    FORMATETC request = Format(format, GetParam().tymed, GetParam().aspect);
    EXPECT_EQ(data->QueryGetData(&request), GetParam().result);
}

// Format, aspect and medium must fit together: the file path is refused as an icon and in a
// stream. One shared bit in the medium mask is enough, so a picture asked for as a metafile or in
// memory is accepted.
INSTANTIATE_TEST_SUITE_P(
    FileDataObj, FileDataObjQuery,
    ::testing::Values(QueryRow{"Text", CF_TEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_FORMATETC},
                      QueryRow{"FilePathInMemory", -1, TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK},
                      QueryRow{"FilePathInAStream", -1, TYMED_ISTREAM, DVASPECT_CONTENT, DV_E_FORMATETC},
                      QueryRow{"FilePathAsAnIcon", -1, TYMED_HGLOBAL, DVASPECT_ICON, DV_E_FORMATETC},
                      QueryRow{"PictureInAnyOfSeveralMedia", CF_METAFILEPICT, TYMED_MFPICT | TYMED_HGLOBAL,
                               DVASPECT_CONTENT, S_OK},
                      QueryRow{"EmbeddedObjectInAStorage", -2, TYMED_ISTORAGE, DVASPECT_CONTENT, S_OK},
                      QueryRow{"FileDropInMemory", CF_HDROP, TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDataObj, EnumeratesItsFourFormatsInOrder)
{
    // The list is the same for both directions, although SetData is not implemented.
    for (DWORD direction : {DATADIR_GET, DATADIR_SET}) {
        CComPtr<IEnumFORMATETC> formats;
        ASSERT_EQ(data->EnumFormatEtc(direction, &formats), S_OK);
        FORMATETC got[5];
        ULONG fetched = 0;
        // Asking for five where four exist fills four and answers S_FALSE, so the test also shows
        // that no fifth follows.
        EXPECT_EQ(formats->Next(5, got, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 4u);
        const CLIPFORMAT expected[] = {CF_METAFILEPICT, GetQuillboxFilePathFormat(), GetEmbeddedObjectFormat(),
                                       CF_HDROP};
        const DWORD media[] = {TYMED_MFPICT, TYMED_HGLOBAL, TYMED_ISTORAGE, TYMED_HGLOBAL};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].cfFormat, expected[i]);
            EXPECT_EQ(got[i].tymed, media[i]);
            EXPECT_EQ(got[i].dwAspect, DVASPECT_CONTENT);
            EXPECT_EQ(got[i].lindex, -1);
            EXPECT_EQ(got[i].ptd, nullptr);
        }
    }
}

// ---- Saved form -------------------------------------------------------------

// The saved form of an object with no font and the given path.
std::string SavedForm(LONG cx, LONG cy, const std::string& path)
{
    // The layout, by offset: 0 a leading word, 4 the width, 8 the height, 12 the font's type
    // number 9, 14 sixteen zero bytes for no font, 30 the path's type number 8, 32 its length in
    // bytes, 36 the UTF-16 text with its zero. The length counts the zero: "/d/x" gives (4 + 1) *
    // 2 = 10. The damage rows below rely on these offsets.
    return Le32(0x0700) + Le32(static_cast<ULONG>(cx)) + Le32(static_cast<ULONG>(cy)) + std::string("\x09\x00", 2) +
           std::string(16, '\0') + std::string("\x08\x00", 2) + Le32(static_cast<ULONG>(path.size() + 1) * 2) +
           Utf16Le(path) + std::string(2, '\0');
}

TEST_F(FileDataObj, SavesExtentFontAndPathFieldByField)
{
    EXPECT_EQ(Saved(), SavedForm(32, 32, "Unknown"));
    SetPath(object.get(), "/d/x");
    EXPECT_EQ(Saved(), SavedForm(HiMetricX(Natural("x").cx), HiMetricY(Unknown().cy), "/d/x"));
    object->put_FilePath(nullptr);
    std::string none = Saved();
    // A null path is saved as length 0 with no text after it. An empty path would still have its
    // closing zero, and this difference lets null survive a save.
    EXPECT_EQ(none.substr(none.size() - 6), std::string("\x08\x00", 2) + Le32(0));
}

TEST_F(FileDataObj, ReadsBackWhatItSaved)
{
    SetPath(object.get(), "/srv/docs/plan.odt");
    CComPtr<IFontDisp> serif = MakeFont(u"Serif", 180000);  // 18 points: 24 pixels
    object->put_Font(serif.get());
    CComPtr<IStream> saved = NewStream();
    ASSERT_EQ(stream->Save(saved.get(), TRUE), S_OK);

    CComPtr<IQBXFileDataObj> loaded;
    ASSERT_EQ(CreateQBXFileDataObj(nullptr, IID_IQBXFileDataObj, reinterpret_cast<void**>(&loaded)), S_OK);
    LARGE_INTEGER start{};
    // Saving left the stream at its end; without the rewind the load would find nothing to read.
    saved->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(As<IPersistStreamInit>(loaded.get(), IID_IPersistStreamInit)->Load(saved.get()), S_OK);
    EXPECT_EQ(PathOf(loaded.get()), "/srv/docs/plan.odt");
    CComPtr<IFontDisp> font;
    ASSERT_EQ(loaded->get_Font(&font), S_OK);
    ASSERT_TRUE(font);
    CComPtr<IFont> original;
    CComPtr<IFontDisp> kept;
    // put_Font keeps a copy, so the comparison uses the font the object really holds, and IsEqual
    // compares the fonts' properties and not their addresses.
    object->get_Font(&kept);
    kept->QueryInterface(IID_IFont, reinterpret_cast<void**>(&original));
    EXPECT_EQ(As<IFont>(font.get(), IID_IFont)->IsEqual(original.get()), S_OK);
    // The extent follows the loaded label in the loaded font.
    SIZEL extent;
    As<IOleObject>(loaded.get(), IID_IOleObject)->GetExtent(DVASPECT_CONTENT, &extent);
    const SIZE natural = Natural("plan.odt", serif.get());
    // Makes sure the chosen font is taller than the default one; otherwise the extent checks below
    // could pass with the font ignored.
    EXPECT_GT(natural.cy, Unknown().cy);
    EXPECT_EQ(extent.cx, HiMetricX(natural.cx));
    EXPECT_EQ(extent.cy, HiMetricY(natural.cy));
}

TEST_F(FileDataObj, EmbedsItselfIntoAStorageThatOlefileReads)
{
    SetPath(object.get(), "/srv/docs/plan.odt");
    std::string file = testsupport::MakeTempFolder("embed") + "/embedded.cfb";
    {
        // The storage lives in this inner block so that it is closed before the other process
        // opens the file, which is held for exclusive use here.
        CComPtr<IStorage> storage;
        std::u16string name = Utf8ToUtf16(file);
        ASSERT_EQ(StgCreateStorageEx(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                     STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                     reinterpret_cast<void**>(&storage)),
                  S_OK);
        FORMATETC format = Format(GetEmbeddedObjectFormat(), TYMED_ISTORAGE);
        STGMEDIUM medium;
        // With GetDataHere the caller supplies the medium, and the object writes itself into the
        // storage given.
        medium.tymed = TYMED_ISTORAGE;
        medium.pstg = storage.get();
        ASSERT_EQ(data->GetDataHere(&format, &medium), S_OK);
        ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    }
    std::string output;
    // The script makes olefile raise an error on incorrect structures instead of reading past
    // them, so a malformed file gives a non-zero status. It prints the root's class id, the names
    // of the streams, and the content as hex.
    int status = testsupport::RunProcess(
        {"/usr/bin/python3", "-c",
         "import sys, olefile\n"
         "ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)\n"
         "print(ole.root.clsid)\n"
         "print(' '.join('/'.join(e) for e in ole.listdir()))\n"
         "print(ole.openstream('Contents').read().hex())\n",
         file},
        &output);
    ASSERT_EQ(status, 0) << output;
    std::string contents =
        SavedForm(HiMetricX(Natural("plan.odt").cx), HiMetricY(Unknown().cy), "/srv/docs/plan.odt");
    std::string hex;
    // Unsigned, because a negative char would give a negative index into the digits. A byte of
    // 0x2F becomes "2f".
    for (unsigned char c : contents) {
        const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // The list of streams must be "Contents" alone, so an extra stream would fail the test too.
    EXPECT_EQ(output, "F417E5A6-529F-4AC1-9DB5-156911F70827\nContents\n" + hex + "\n");
}

TEST_F(FileDataObj, EmbeddingIsNotASaveInPlaceAndLeavesTheObjectDirty)
{
    // Setting a font marks the object dirty, which setting a path does not, so the test starts
    // from here.
    object->put_Font(MakeFont(u"Sans", 100000).get());
    ASSERT_EQ(stream->IsDirty(), S_OK);
    CComPtr<ILockBytes> bytes;
    // TRUE hands the memory over to the lock bytes, which free it on their last release.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    CComPtr<IStorage> storage;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           &storage),
              S_OK);
    FORMATETC format = Format(GetEmbeddedObjectFormat(), TYMED_ISTORAGE);
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = storage.get();
    ASSERT_EQ(data->GetDataHere(&format, &medium), S_OK);
    // Embedding writes a copy for somebody else. If it cleared the mark, the object's own
    // container would not learn that a save is still due.
    EXPECT_EQ(stream->IsDirty(), S_OK);
    CLSID clsid;
    ASSERT_EQ(ReadClassStg(storage.get(), &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QBXFileDataObj);
}

TEST_F(FileDataObj, RendersHereOnlyTheEmbeddedObjectInAStorage)
{
    FORMATETC format = Format(CF_HDROP, TYMED_HGLOBAL);
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    // The block remains the test's property through both refused calls and is released at the end.
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 300);
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    format = Format(GetEmbeddedObjectFormat(), TYMED_ISTORAGE);
    // Now the format is right, but the medium supplied is memory and not a storage, which is
    // refused as well.
    EXPECT_EQ(data->GetDataHere(&format, &medium), E_NOTIMPL);
    ReleaseStgMedium(&medium);
}

TEST_F(FileDataObj, LoadsFromTheContentsStreamOfAStorage)
{
    SetPath(object.get(), "/a/b.c");
    CComPtr<IStorage> storage;
    std::u16string file = Utf8ToUtf16(testsupport::MakeTempFolder("load") + "/object.cfb");
    ASSERT_EQ(StgCreateStorageEx(file.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0,
                                 nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(&storage)),
              S_OK);
    auto persist = As<IPersistStorage>(object.get(), IID_IPersistStorage);
    ASSERT_EQ(persist->Save(storage.get(), TRUE), S_OK);

    CComPtr<IQBXFileDataObj> loaded;
    CreateQBXFileDataObj(nullptr, IID_IQBXFileDataObj, reinterpret_cast<void**>(&loaded));
    auto loader = As<IPersistStorage>(loaded.get(), IID_IPersistStorage);
    ASSERT_EQ(loader->Load(storage.get()), S_OK);
    EXPECT_EQ(PathOf(loaded.get()), "/a/b.c");

    CComPtr<IStorage> empty;
    // A storage without a "Contents" stream stands for a file of another kind. The load must
    // report the missing stream and keep the path read before.
    storage->CreateStorage(u"Empty", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &empty);
    EXPECT_EQ(loader->Load(empty.get()), STG_E_FILENOTFOUND);
    EXPECT_EQ(PathOf(loaded.get()), "/a/b.c");
}

struct DamageRow {
    const char* name;
    std::string bytes;
    HRESULT result;
    // Compared as a substring, so a row can name just the field, the offset or the counts that
    // matter to it.
    const char* described;  // a part of the error's description
};

class FileDataObjDamage : public FileDataObj, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(FileDataObjDamage, GivesAClearErrorAndChangesNothing)
{
    // Gives the object a state worth keeping, so a load that stored fields before it failed would
    // show.
    SetPath(object.get(), "/kept/path.txt");
    SIZEL before = Extent();
    CComPtr<IStream> damaged = NewStream(GetParam().bytes);
    // Throws away an error object left from before, so the description read below can only come
    // from this load.
    TakeErrorDescription();
    EXPECT_EQ(stream->Load(damaged.get()), GetParam().result);
    EXPECT_NE(TakeErrorDescription().find(GetParam().described), std::string::npos);
    EXPECT_EQ(PathOf(object.get()), "/kept/path.txt");
    EXPECT_EQ(Extent().cx, before.cx);
    EXPECT_EQ(Extent().cy, before.cy);
}

// Twelve bytes, so the font starts at offset 12. kNoFont adds 18 and puts the path's type at 30,
// and kText adds 2 and puts its length at 32.
const std::string kHead = Le32(0x0700) + Le32(100) + Le32(200);
const std::string kNoFont = std::string("\x09\x00", 2) + std::string(16, '\0');
const std::string kText = std::string("\x08\x00", 2);

// Two kinds of damage are told apart: data that ends too early gives STG_E_READFAULT, and data
// that is there but makes no sense gives E_FAIL. "EndsInTheExtent" has nine bytes, so the height
// at offset 8 finds one of its four. The length 0x7FFFFFF0 is even, so it is refused for its size
// and not as odd, and E_FAIL shows that this limit is tested before the count of remaining bytes.
INSTANTIATE_TEST_SUITE_P(
    FileDataObj, FileDataObjDamage,
    ::testing::Values(
        DamageRow{"Empty", "", STG_E_READFAULT, "\"version\" at offset 0 needs 4 bytes, 0 remain"},
        DamageRow{"EndsInTheExtent", Le32(0x0700) + Le32(1) + "\x01", STG_E_READFAULT, "\"_cy\" at offset 8"},
        DamageRow{"EndsBeforeTheFont", kHead, STG_E_READFAULT, "\"Font\" at offset 12"},
        DamageRow{"FontOfAnotherType", kHead + std::string("\x03\x00", 2) + std::string(16, '\0'), E_FAIL,
                  "\"Font\" at offset 12 has the type 3, not 9"},
        DamageRow{"ObjectOfAnotherClass", kHead + std::string("\x09\x00", 2) + std::string(15, '\0') + "\x01",
                  E_FAIL, "not a font"},
        DamageRow{"FontCutShort", kHead + std::string("\x09\x00", 2) + std::string("\x03\x52\xE3\x0B\x91\x8F\xCE\x11\x9D\xE3\x00\xAA\x00\x4B\xB8\x51", 16) + "\x01\x00",
                  E_FAIL, "the font of \"Font\""},
        DamageRow{"EndsBeforeThePath", kHead + kNoFont, STG_E_READFAULT, "\"FilePath\" at offset 30"},
        DamageRow{"PathOfOddLength", kHead + kNoFont + kText + Le32(3) + "abc", E_FAIL,
                  "\"FilePath\" at offset 32 has the length 3"},
        DamageRow{"PathLongerThanAnyPath", kHead + kNoFont + kText + Le32(0x7FFFFFF0), E_FAIL,
                  "has the length 2147483632"},
        DamageRow{"PathLongerThanWhatRemains", kHead + kNoFont + kText + Le32(200) + "ab", STG_E_READFAULT,
                  "needs 200 bytes, 2 remain"},
        DamageRow{"PathWithoutItsZero", kHead + kNoFont + kText + Le32(4) + std::string("a\0b\0", 4), E_FAIL,
                  "does not end in a zero"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Font, dirty mark and advice ------------------------------------------------

TEST_F(FileDataObj, FontChangesMarkDirtyRedrawAndTellTheDataAdvice)
{
    // Two sinks, because a font change must reach both the view advice and the data advice, and
    // the counts are checked separately.
    CCountingSink view;
    CCountingSink advised;
    As<IViewObject>(object.get(), IID_IViewObject)->SetAdvise(DVASPECT_CONTENT, 0, &view);
    FORMATETC format = Format(GetQuillboxFilePathFormat(), TYMED_HGLOBAL);
    DWORD connection = 0;
    ASSERT_EQ(data->DAdvise(&format, 0, &advised, &connection), S_OK);

    CComPtr<IFontDisp> font = MakeFont(u"Sans", 100000);
    ASSERT_EQ(object->putref_Font(font.get()), S_OK);
    CComPtr<IFontDisp> kept;
    object->get_Font(&kept);
    // putref_Font keeps the very font it is given, whereas put_Font further down keeps an equal
    // copy at another address.
    EXPECT_EQ(kept.get(), font.get());
    EXPECT_EQ(stream->IsDirty(), S_OK);
    EXPECT_EQ(view.viewChanges, 1);
    EXPECT_EQ(advised.dataChanges, 1);

    Saved();  // with the clear-dirty flag
    EXPECT_EQ(stream->IsDirty(), S_FALSE);
    ASSERT_EQ(object->put_Font(font.get()), S_OK);
    object->get_Font(&kept);
    EXPECT_NE(kept.get(), font.get());
    EXPECT_EQ(As<IFont>(kept.get(), IID_IFont)->IsEqual(As<IFont>(font.get(), IID_IFont).get()), S_OK);
    EXPECT_EQ(stream->IsDirty(), S_OK);
    EXPECT_EQ(view.viewChanges, 2);
    EXPECT_EQ(advised.dataChanges, 2);

    CComPtr<IStream> saved = NewStream();
    // Saves without the clear-dirty flag, as for a copy, so the mark must stay.
    stream->Save(saved.get(), FALSE);
    EXPECT_EQ(stream->IsDirty(), S_OK);

    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    object->putref_Font(nullptr);
    // The font changed once more after DUnadvise, and the count stays at 2.
    EXPECT_EQ(advised.dataChanges, 2);
    As<IViewObject>(object.get(), IID_IViewObject)->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    // Setting a null view sink released the old one. The sinks live on the stack, so no reference
    // may outlast the test.
    EXPECT_EQ(view.refs, 1u);
}

TEST_F(FileDataObj, AdviceWithoutAHolderHasNoConnection)
{
    // No DAdvise came before, so there is no connection to end and nothing to enumerate.
    // EnumDAdvise must still clear the caller's pointer.
    EXPECT_EQ(data->DUnadvise(1), OLE_E_NOCONNECTION);
    IEnumSTATDATA* advice = reinterpret_cast<IEnumSTATDATA*>(1);
    EXPECT_EQ(data->EnumDAdvise(&advice), E_FAIL);
    EXPECT_EQ(advice, nullptr);
    FORMATETC other = Format(CF_TEXT, TYMED_HGLOBAL);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&other, &other), E_NOTIMPL);
    STGMEDIUM medium;
    EXPECT_EQ(data->SetData(&other, &medium, FALSE), E_NOTIMPL);
}

// ---- Drawing -------------------------------------------------------------------

TEST_F(FileDataObj, DrawsTheModuleIconWhenTheShellKnowsNoSuchFile)
{
    CCanvas canvas(100, 80);
    const LONG w = Unknown().cx, h = Unknown().cy;
    ASSERT_EQ(Draw(object.get(), canvas.dc(), RECTL{0, 0, w, h}), S_OK);
    // The icon is copied from a 31 x 31 canvas to the middle, 2 pixels down.
    int left = w / 2 - GetSystemMetrics(SM_CXICON) / 2;
    // Right and bottom are exclusive: 31 rows starting at 2 end at 33. The shift to the middle
    // uses half the icon's metric, although 31 pixels are copied.
    EXPECT_EQ(canvas.Bounds(kModuleIconFill), std::to_string(left) + ",2," + std::to_string(left + 31) + ",33");
    // "Unknown" centred on the bottom edge: its extent above it, the margin
    // of 3 on each side.
    const SIZE label{w - 6, h - 37};
    // Looks below the icon and one pixel inside the frame, so what it finds is the label alone.
    const RECT ink = canvas.InkBounds(kWhite, RECT{1, 33, w - 1, h - 1});
    // Stops here when no text was found, because the checks below would mean nothing for an empty
    // rectangle.
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, 3);
    EXPECT_LE(ink.right, w - 3);
    EXPECT_GE(ink.top, h - label.cy);
    // Letters may start a little inside their measured extent, so 3 pixels of slack are allowed on
    // each side.
    EXPECT_LE(ink.left, 3 + 3) << "the label spans its extent";
    EXPECT_GE(ink.right, w - 3 - 3);
    EXPECT_EQ(canvas.Bounds(kBlack), "0,0," + std::to_string(w) + "," + std::to_string(h));
    EXPECT_EQ(canvas.At(0, 30), kBlack);
    EXPECT_EQ(canvas.At(w - 1, 30), kBlack);
    // White two pixels in from the edge: the frame is a thin line and the background is not filled
    // with black.
    EXPECT_EQ(canvas.At(2, 30), kWhite);
}

TEST_F(FileDataObj, DrawsTheShellsIconOfAFileThatExists)
{
    std::string folder = testsupport::MakeTempFolder("icon");
    // The file must exist, since for an unknown file the object falls back to its own icon, as the
    // test above shows.
    testsupport::WriteFile(folder + "/a.txt", "x");
    SetPath(object.get(), folder + "/a.txt");
    CCanvas canvas(60, 60);
    Draw(object.get(), canvas.dc(), RECTL{0, 0, 40, 53});
    EXPECT_EQ(canvas.At(20, 10), kShellDocumentIconColour);
    EXPECT_EQ(canvas.Bounds(kModuleIconFill), "none");
}

TEST_F(FileDataObj, DrawsOnlyTheFrameForAnEmptyPath)
{
    BSTR empty = SysAllocString(u"");
    object->put_FilePath(empty);
    SysFreeString(empty);
    CCanvas canvas(60, 60);
    Draw(object.get(), canvas.dc(), RECTL{0, 0, 40, 50});
    // The search area leaves out the outermost pixels, where the frame is expected.
    EXPECT_EQ(canvas.Bounds(kBlack, RECT{1, 1, 39, 49}), "none");
    EXPECT_EQ(canvas.Bounds(kModuleIconFill), "none");
    EXPECT_EQ(canvas.Bounds(kBlack), "0,0,40,50");
}

TEST_F(FileDataObj, AWiderLabelAsksTheSiteForAWiderRectangleOnTheNextDraw)
{
    CSite site;
    ASSERT_EQ(ole->SetClientSite(&site), S_OK);
    SetPath(object.get(), "/d/plan.odt");
    CCanvas canvas(300, 150);
    const SIZE small = Natural("plan.odt");
    Draw(object.get(), canvas.dc(), RECTL{10, 20, 10 + small.cx, 20 + small.cy});
    EXPECT_TRUE(site.positions.empty());  // the path set the extent already

    CComPtr<IFontDisp> big = MakeFont(u"Big", 180000);  // 18 points
    // Setting the font leaves the extent alone; the next draw notices that the label has outgrown
    // it.
    object->put_Font(big.get());
    const SIZE wide = Natural("plan.odt", big.get());
    ASSERT_GT(wide.cx, small.cx);
    // Drawn with the old bounds. The object keeps their left and top corner and asks for the new
    // width and height: 10,20 up to 10 + wide.cx, 20 + wide.cy.
    Draw(object.get(), canvas.dc(), RECTL{10, 20, 10 + small.cx, 20 + small.cy});
    ASSERT_EQ(site.positions.size(), 1u);
    const RECT& asked = site.positions[0];
    EXPECT_EQ(asked.left, 10);
    EXPECT_EQ(asked.top, 20);
    EXPECT_EQ(asked.right, 10 + wide.cx);
    EXPECT_EQ(asked.bottom, 20 + wide.cy);
    EXPECT_EQ(Extent().cx, HiMetricX(wide.cx));
    Draw(object.get(), canvas.dc(), RECTL{10, 20, 10 + wide.cx, 20 + wide.cy});
    // The extent was brought up to date along with the request, so a second draw has nothing left
    // to ask for.
    EXPECT_EQ(site.positions.size(), 1u);
    ole->SetClientSite(nullptr);
    // Taking the site away returns its count to 1, which matters because the site lives on the
    // stack.
    EXPECT_EQ(site.refs, 1u);
}

TEST_F(FileDataObj, WithoutASiteTheDrawLeavesTheExtent)
{
    CComPtr<IFontDisp> big = MakeFont(u"Big", 180000);
    object->put_Font(big.get());
    SIZEL before = Extent();
    CCanvas canvas(100, 100);
    Draw(object.get(), canvas.dc(), RECTL{0, 0, 90, 90});
    // With no site to ask, the draw leaves the extent at its old value even though the font has
    // changed.
    EXPECT_EQ(Extent().cx, before.cx);

    // This site refuses IOleInPlaceSite. The object then has nobody to ask for a new rectangle,
    // but it still updates its extent.
    CSite noInPlace(false);
    ole->SetClientSite(&noInPlace);
    Draw(object.get(), canvas.dc(), RECTL{0, 0, 90, 90});
    EXPECT_EQ(Extent().cx, HiMetricX(Natural("Unknown", big.get()).cx));
    ole->SetClientSite(nullptr);
}

// ---- Verbs ---------------------------------------------------------------------

struct VerbRow {
    const char* name;
    LONG verb;
    std::string path;
    bool ownSite;  // else a site of another object
    HRESULT result;
    std::string opened;  // empty: nothing
};

class FileDataObjVerb : public FileDataObj, public ::testing::WithParamInterface<VerbRow> {};

TEST_P(FileDataObjVerb, OpensTheFileThroughTheOpenerOnly)
{
    // Records the targets that would be opened, so the test can compare them.
    ui::CScopedRecordingOpener opener;
    CSite site;
    CSite other;
    ole->SetClientSite(&site);
    SetPath(object.get(), GetParam().path);
    // The verb must come with the site the object was given; the other site stands for a caller
    // that mixed up two objects.
    EXPECT_EQ(ole->DoVerb(GetParam().verb, nullptr, GetParam().ownSite ? &site : &other, 0, nullptr, nullptr),
              GetParam().result);
    // Either empty or a single path, so opening a file twice would fail the comparison as well.
    std::vector<std::string> expected;
    if (!GetParam().opened.empty())
        expected.push_back(GetParam().opened);
    EXPECT_EQ(opener.GetTargets(), expected);
    ole->SetClientSite(nullptr);
}

// The result alone does not tell whether something was opened: a path that is turned down still
// gives S_OK, and a positive verb opens the file yet answers OLEOBJ_S_INVALIDVERB. Only absolute
// paths that end in a file name pass, after backslashes become slashes: "\srv\docs\plan.odt" opens
// as "/srv/docs/plan.odt", while drive letters, network paths, relative names and bare folders do
// not open. "/srv/-rf" keeps its leading folder and so cannot be taken for an option.
INSTANTIATE_TEST_SUITE_P(
    FileDataObj, FileDataObjVerb,
    ::testing::Values(
        VerbRow{"PrimaryOpens", OLEIVERB_PRIMARY, "/srv/docs/plan.odt", true, S_OK, "/srv/docs/plan.odt"},
        VerbRow{"PositiveOpensAndIsInvalid", 1, "/srv/docs/plan.odt", true, OLEOBJ_S_INVALIDVERB,
                "/srv/docs/plan.odt"},
        VerbRow{"AnyPositiveOpens", 7, "/srv/plan", true, OLEOBJ_S_INVALIDVERB, "/srv/plan"},
        VerbRow{"OpenDoesNothing", OLEIVERB_OPEN, "/srv/docs/plan.odt", true, S_OK, ""},
        VerbRow{"DiscardUndoDoesNothing", OLEIVERB_DISCARDUNDOSTATE, "/srv/docs/plan.odt", true, S_OK, ""},
        VerbRow{"ShowNeedsInPlaceActivation", OLEIVERB_SHOW, "/srv/docs/plan.odt", true, E_NOTIMPL, ""},
        VerbRow{"UnknownNegativeVerb", -8, "/srv/docs/plan.odt", true, E_NOTIMPL, ""},
        VerbRow{"AnotherSite", OLEIVERB_PRIMARY, "/srv/docs/plan.odt", false, E_UNEXPECTED, ""},
        VerbRow{"BackslashesBecomeSlashes", OLEIVERB_PRIMARY, "\\srv\\docs\\plan.odt", true, S_OK,
                "/srv/docs/plan.odt"},
        VerbRow{"DriveLetterIsNotOpened", OLEIVERB_PRIMARY, "C:\\Docs\\plan.odt", true, S_OK, ""},
        VerbRow{"NetworkPathIsNotOpened", OLEIVERB_PRIMARY, "\\\\server\\share\\plan.odt", true, S_OK, ""},
        VerbRow{"BareNameIsNotOpened", OLEIVERB_PRIMARY, "Unknown", true, S_OK, ""},
        VerbRow{"RelativeFolderIsNotOpened", OLEIVERB_PRIMARY, "docs/plan.odt", true, S_OK, ""},
        VerbRow{"FolderWithoutAFileIsNotOpened", OLEIVERB_PRIMARY, "/srv/docs/", true, S_OK, ""},
        VerbRow{"OptionLikeNameStaysAPath", OLEIVERB_PRIMARY, "/srv/-rf", true, S_OK, "/srv/-rf"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDataObj, WithoutASiteOnlyANullActiveSiteIsTheObjectsOwn)
{
    ui::CScopedRecordingOpener opener;
    SetPath(object.get(), "/a/b");
    CSite site;
    // The object has no site yet, so a real site cannot be its own, while the null passed next
    // matches.
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, &site, 0, nullptr, nullptr), E_UNEXPECTED);
    EXPECT_EQ(ole->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    // One target after two calls: the refused call opened nothing.
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{"/a/b"});
}

}  // namespace
