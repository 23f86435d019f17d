// The memory compound file, file names and titles, the bitmap of a
// metafile picture, the OLE 1 stream form (its compound file read by
// Python's olefile), FORMATETC filling, object descriptors and queries.
#include "wintools/OleHelpers.h"

#include "foundation/QBXException.h"
#include "fuzz/metafile_exercise.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "wintools/DrawHelpers.h"
#include "wintools/tests/dibtest.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the whole block, so the result stays usable after the block is freed. GlobalSize may be
// more than was written, so a caller that knows the written length has to cut the string.
std::string Bytes(HGLOBAL block)
{
    std::string out(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return out;
}

TEST(FlatStorage, AMemoryCompoundFileTakesStreams)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    IStorage* storage = nullptr;
    ILockBytes* lockBytes = nullptr;
    // Both pointers come back with a reference that belongs to the caller, hence the two releases
    // further down.
    GetFlatStg(&storage, &lockBytes);
    ASSERT_NE(storage, nullptr);
    ASSERT_NE(lockBytes, nullptr);
    IStream* stream = nullptr;
    // Streams in a compound file have to be opened with exclusive sharing.
    ASSERT_EQ(storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream),
              S_OK);
    stream->Write("abc", 3, nullptr);
    stream->Release();
    EXPECT_EQ(storage->Commit(0), S_OK);
    // Asks the bytes themselves and not the storage object, so it shows that a real compound file
    // has been laid down in memory.
    EXPECT_EQ(StgIsStorageILockBytes(lockBytes), S_OK);
    storage->Release();
    lockBytes->Release();

    dibtest::CLogRecorder log;
    // A missing place for the storage throws and is not reported by a return value.
    EXPECT_THROW(GetFlatStg(nullptr, &lockBytes), CQBXException);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"_b"}));
}

struct NameCase {
    const char* name;
    const char* path;
    const char* file;
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, PartAfterTheLastSeparator)
{
    char buffer[256];
    // The result is 0 when the name was copied. Without a buffer it is the size needed, the zero
    // included: 9 for "name.txt". The size counts bytes, so the accented Posix name, six
    // characters in eight bytes, needs 9 as well.
    EXPECT_EQ(QbxGetFileName(GetParam().path, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, GetParam().file);
    EXPECT_EQ(QbxGetFileName(GetParam().path, nullptr, 0), std::strlen(GetParam().file) + 1);
}

// A slash, a backslash and the colon of a drive all end the folder part, and the last of them in
// the path decides. A path that ends in one has an empty name.
INSTANTIATE_TEST_SUITE_P(Names, FileNameTest,
                         ::testing::Values(NameCase{"Mixed", "C:\\dir/sub\\name.txt", "name.txt"},
                                           NameCase{"TrailingBackslash", "C:\\dir\\", ""},
                                           NameCase{"Drive", "C:name.txt", "name.txt"},
                                           NameCase{"Bare", "name.txt", "name.txt"},
                                           NameCase{"Posix", "/home/u/r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileNames, CutsTitlesAndChecks)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    // Four bytes hold three letters and the zero. A name that is cut still returns 0, so the
    // result does not tell the caller about the loss.
    char small[4];
    EXPECT_EQ(QbxGetFileName("/x/abcdef", small, sizeof small), 0u);
    EXPECT_STREQ(small, "abc");
    // Room for two bytes and the zero: one whole character out of the two, which take four bytes
    // together.
    char cut[3];
    QbxGetFileName("/x/\xC3\xA9\xC3\xA9", cut, sizeof cut);
    EXPECT_STREQ(cut, "\xC3\xA9") << "not inside a character";
    char title[256];
    EXPECT_EQ(QbxGetFileTitle("/home/u/letter.txt", title, sizeof title), 0u);
    EXPECT_STREQ(title, "letter.txt");
    // Ten letters and the zero. For the path that ends in a slash only the zero is left, hence 1.
    EXPECT_EQ(QbxGetFileTitle("/home/u/letter.txt", nullptr, 0), 11u);
    EXPECT_EQ(QbxGetFileTitle("/home/u/", nullptr, 0), 1u) << "no title: the name, empty";
    dibtest::CLogRecorder log;
    EXPECT_THROW(QbxGetFileName(nullptr, title, sizeof title), CQBXException);
    EXPECT_THROW(QbxGetFileTitle(nullptr, nullptr, 0), CQBXException);
}

TEST(MetafilePicture, TheFirstBitmapDrawnComesOut)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    // The colours run from the top row down: red, green and blue above, then black, the dark grey
    // and white.
    CImageResource resource(CImageResource::Kind::Bitmap, 7101, 3, 2,
                            {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 0, RGB(9, 9, 9), RGB(255, 255, 255)});
    CImageResource second(CImageResource::Kind::Bitmap, 7102, 1, 1, {RGB(1, 1, 1)});
    // A null name keeps the metafile in memory.
    HDC meta = CreateMetaFileA(nullptr);
    CDC dc;
    dc.Attach(meta);
    SetMapMode(meta, MM_TEXT);
    DrawBitmap(&dc, 7101, 4, 4, SRCCOPY);
    // A second, smaller bitmap follows, so that a result of 3 by 2 proves the first one was taken.
    DrawBitmap(&dc, 7102, 0, 0, SRCCOPY);
    METAFILEPICT picture;
    // Detach hands the device context back before CloseMetaFile ends it, so that the CDC does not
    // delete it a second time.
    picture.hMF = CloseMetaFile(dc.Detach());
    CDIBitmap bitmap;
    ASSERT_TRUE(OleUIMetafilePictExtract(bitmap, &picture));
    EXPECT_EQ(bitmap.GetWidth(), 3);
    EXPECT_EQ(bitmap.GetHeight(), 2);
    EXPECT_EQ(bitmap.GetPixelColor(CPoint(0, 1)), RGB(255, 0, 0)) << "rows count from the bottom";
    // The middle pixel of the bottom row, at y 0, where the resource has its fifth colour.
    EXPECT_EQ(bitmap.GetPixelColor(CPoint(1, 0)), RGB(9, 9, 9));

    METAFILEPICT empty;
    empty.hMF = CloseMetaFile(CreateMetaFileA(nullptr));
    // The metafile draws nothing, so there is no bitmap to give. The picture left in bitmap by the
    // call before is dropped too, and a caller cannot take it for a new result.
    EXPECT_FALSE(OleUIMetafilePictExtract(bitmap, &empty));
    EXPECT_FALSE(bitmap.IsValid());
    dibtest::CLogRecorder log;
    EXPECT_FALSE(OleUIMetafilePictExtract(bitmap, nullptr));
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"lpmfp"}));
    // Extracting leaves the metafile with its owner, who still has to delete it.
    DeleteMetaFile(picture.hMF);
    DeleteMetaFile(empty.hMF);
}

TEST(MetafilePicture, ARecordTooShortForItsBitmapIsRefused)
{
    // A DIBSTRETCHBLT record whose header claims more rows than it holds.
    std::vector<WORD> words = {1, 9, 0x0300, 0, 0, 0, 0, 0, 0};
    // A record opens with its length in words, low word first, and its function: 3 words of this
    // opening, 10 of parameters and 20 of bitmap header make 33.
    const std::vector<WORD> record = {3 + 10 + 20, 0, META_DIBSTRETCHBLT};
    words.insert(words.end(), record.begin(), record.end());
    words.resize(words.size() + 10, 0);
    // The 40 bytes of a bitmap header: 100 by 100 pixels, 1 plane, 24 bits. Such a picture needs
    // 300 bytes a row, 30000 in all, and the record ends right behind the header.
    const WORD header[20] = {40, 0, 100, 0, 100, 0, 1, 24};
    words.insert(words.end(), header, header + 20);
    // The closing record of a metafile: three words long, function 0.
    words.insert(words.end(), {3, 0, 0});
    const std::size_t total = words.size();
    // The file header carries the total in words: 9 + 33 + 3 = 45.
    words[3] = static_cast<WORD>(total);
    std::vector<BYTE> bytes;
    for (WORD w : words) {
        // Metafile words are stored with the low byte first.
        bytes.push_back(static_cast<BYTE>(w));
        bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    METAFILEPICT picture;
    picture.hMF = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), bytes.data());
    // The metafile itself is accepted, so the refusal below comes from looking at the bitmap.
    ASSERT_NE(picture.hMF, nullptr);
    CDIBitmap bitmap;
    EXPECT_FALSE(OleUIMetafilePictExtract(bitmap, &picture));
    DeleteMetaFile(picture.hMF);
}

// The fuzz corpus replayed: good-* files are taken, bad-* refused; the
// three bitmap records give their 3 x 2 picture from their own offsets.
TEST(MetafilePicture, CorpusReplayedAndTheBitmapRecords)
{
    const std::string folder = QBX_FUZZ_CORPUS "/metafile";
    int files = 0;
    for (const std::string& name : testsupport::ListFolder(folder)) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        // The expected result is read from the file name: rfind with position 0 finds the prefix
        // only at the very start.
        EXPECT_EQ(metafilefuzz::ExerciseMetafile(data, bytes.size()), name.rfind("good-", 0) == 0) << name;
        ++files;
    }
    // Without a lower bound an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(files, 8);
    for (const char* name : {"good-dibstretchblt.wmf", "good-dibbitblt.wmf", "good-stretchdib.wmf",
                             "good-short-bitmap.wmf", "good-text.wmf"}) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        METAFILEPICT picture;
        picture.hMF = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
        ASSERT_NE(picture.hMF, nullptr) << name;
        CDIBitmap bitmap;
        // Three of the names contain "blt" or "stretchdib" and must give a picture. The short
        // bitmap and the text are valid metafiles from which no bitmap comes out.
        const bool withBitmap = std::string(name).find("blt") != std::string::npos ||
                                std::string(name).find("stretchdib") != std::string::npos;
        EXPECT_EQ(OleUIMetafilePictExtract(bitmap, &picture), withBitmap) << name;
        if (withBitmap) {
            EXPECT_EQ(bitmap.GetWidth(), 3) << name;
            EXPECT_EQ(bitmap.GetHeight(), 2) << name;
        }
        DeleteMetaFile(picture.hMF);
    }
}

const CLSID kPackageClass = {0x0003000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Registers the class under the name "Package", which the stream form writes in front of the data.
// The factory only returns E_NOTIMPL, as these tests need the name and never an object. TearDown
// removes the class again, so the registration does not reach tests outside the fixture.
class Ole1Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComClass(ComClassInfo{kPackageClass, "Package", "", [](IUnknown*, REFIID, void**) {
                                          return E_NOTIMPL;
                                      }});
    }
    void TearDown() override { UnregisterComClass(kPackageClass); }
};

TEST_F(Ole1Form, TheStorageAsACompoundFileBehindTheClassName)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    IStorage* storage = nullptr;
    ILockBytes* lockBytes = nullptr;
    GetFlatStg(&storage, &lockBytes);
    // The class set on the storage is what leads to the name in the stream.
    storage->SetClass(kPackageClass);
    IStream* contents = nullptr;
    storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents);
    contents->Write("payload", 7, nullptr);
    contents->Release();
    IStream* out = nullptr;
    // TRUE ties the memory block to the stream: it is freed with the last release, so the bytes
    // are copied while the stream is still held.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &out), S_OK);
    const DWORD written = SaveOleStorageToStream(storage, out);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(out, &block);
    // The block may be larger than what was written, so the copy is cut to the returned count.
    const std::string bytes = Bytes(block).substr(0, written);
    ASSERT_GT(written, 40u);
    EXPECT_EQ(dibtest::Le32(bytes, 0), 0x501u);
    EXPECT_EQ(dibtest::Le32(bytes, 4), 2u);
    // Strings carry their length with the zero counted: "Package" is 7 + 1 = 8. The two zeros at
    // 20 and 24 are the lengths of an empty topic and an empty item, with no bytes behind them.
    EXPECT_EQ(dibtest::Le32(bytes, 8), 8u);
    EXPECT_EQ(bytes.substr(12, 8), std::string("Package\0", 8));
    EXPECT_EQ(dibtest::Le32(bytes, 20), 0u);
    EXPECT_EQ(dibtest::Le32(bytes, 24), 0u);
    // The length of the native data stands at 28 and the data starts at 32. Behind it come 8 more
    // bytes, a version and a zero for no presentation, which gives the total 32 + native + 8.
    const std::size_t native = dibtest::Le32(bytes, 28);
    ASSERT_EQ(written, 32 + native + 8);
    EXPECT_EQ(dibtest::Le32(bytes, 32 + native), 0x501u);
    EXPECT_EQ(dibtest::Le32(bytes, 36 + native), 0u);

    const std::string folder = testsupport::MakeTempFolder("ole1");
    testsupport::WriteFile(folder + "/native.cfb", bytes.substr(32, native));
    std::string listing;
    // A reader that shares no code with the storage under test opens the bytes, so an error made
    // alike in writing and reading cannot hide.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import olefile,sys\n"
                                       "o=olefile.OleFileIO(sys.argv[1])\n"
                                       "print(o.root.clsid, o.openstream('Contents').read().decode())",
                                       folder + "/native.cfb"},
                                      &listing),
              0)
        << listing;
    EXPECT_EQ(listing, "0003000C-0000-0000-C000-000000000046 payload\n");

    dibtest::CLogRecorder log;
    // Without a stream nothing is written: the call asserts and returns 0.
    EXPECT_EQ(SaveOleStorageToStream(storage, nullptr), 0u);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"pStream"}));
    out->Release();
    storage->Release();
    lockBytes->Release();
}

TEST_F(Ole1Form, AnOle1ObjectKeepsItsNativeData)
{
    IStorage* storage = nullptr;
    ILockBytes* lockBytes = nullptr;
    GetFlatStg(&storage, &lockBytes);
    storage->SetClass(kPackageClass);
    IStream* native = nullptr;
    storage->CreateStream(u"\u0001Ole10Native", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &native);
    // The stream says 4 bytes and then holds 8. Only "DATA" belongs to the object, and "tail" must
    // not be copied.
    native->Write("\x04\0\0\0DATAtail", 12, nullptr);
    native->Release();
    IStream* out = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &out);
    const DWORD written = SaveOleStorageToStream(storage, out);
    // 32 bytes up to the data, 4 of data and 8 behind it make 44. The data is passed on as it is
    // and not wrapped in a compound file.
    EXPECT_EQ(written, 32u + 4u + 8u);
    HGLOBAL block = nullptr;
    GetHGlobalFromStream(out, &block);
    EXPECT_EQ(Bytes(block).substr(28, 8), std::string("\x04\0\0\0DATA", 8));
    out->Release();

    storage->SetClass(CLSID{});
    CreateStreamOnHGlobal(nullptr, TRUE, &out);
    // The name is a required part of the form, so a storage whose class has none gives 0 written
    // bytes.
    EXPECT_EQ(SaveOleStorageToStream(storage, out), 0u) << "a class without a name";
    out->Release();
    storage->Release();
    lockBytes->Release();
}

TEST(FormatEtc, FilledOnlyForAFormatWithoutOne)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    FORMATETC given;
    given.cfFormat = 5;
    FORMATETC fill;
    // A description that the caller supplies is returned as it is, and the format 7 beside it is
    // ignored.
    EXPECT_EQ(_QbxFillFormatEtc(&given, 7, &fill), &given);
    EXPECT_EQ(given.cfFormat, 5);
    // With neither a description nor a format there is nothing to fill, and the result is null.
    EXPECT_EQ(_QbxFillFormatEtc(nullptr, 0, &fill), nullptr);
    FORMATETC* filled = _QbxFillFormatEtc(nullptr, 7, &fill);
    ASSERT_EQ(filled, &fill);
    EXPECT_EQ(fill.cfFormat, 7);
    EXPECT_EQ(fill.ptd, nullptr);
    EXPECT_EQ(fill.dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(fill.lindex, -1);
    // All bits set accept whatever medium the data comes in, as the -1 above stands for the whole
    // object and not one page of it.
    EXPECT_EQ(fill.tymed, 0xFFFFFFFFu);
    dibtest::CLogRecorder log;
    // Once filling is needed, the place to fill must be there, or the call throws.
    EXPECT_THROW(_QbxFillFormatEtc(nullptr, 7, nullptr), CQBXException);
}

// An object with a type name, optionally a link, a moniker and an extent.
class CTestObject : public IOleObject, public IOleLink, public IViewObject2, public IMoniker {
public:
    // The flags link and view decide which interfaces the object admits to, so one class can play
    // several kinds. IUnknown goes through IOleObject, because with four bases a direct conversion
    // would be ambiguous. Success adds a reference and refusal sets the pointer to null.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if (iid == IID_IOleLink && link)
            *object = static_cast<IOleLink*>(this);
        else if (iid == IID_IViewObject2 && view)
            *object = static_cast<IViewObject2*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    // Counts without ever deleting, as the objects live on the stack and the tests read refs at
    // the end.
    ULONG Release() override { return --refs; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (!hasMoniker)
            return E_FAIL;
        *moniker = this;
        // The object acts as its own moniker, so the moniker's reference lands in the same count
        // and a forgotten release shows there.
        ++refs;
        return S_OK;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* userType) override { return Task(type, userType); }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        *clsid = kPackageClass;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = 0x11;
        return S_OK;
    }
    HRESULT GetSourceDisplayName(LPOLESTR* name) override { return Task(u"C:\\linked.doc", name); }
    HRESULT SetClientSite(IOleClientSite*) override { return E_NOTIMPL; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT Close(DWORD) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    // This is the extent of the view interface. The one of IOleObject above fails, so 2540 by 1270
    // can only have come through here.
    HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZE* size) override
    {
        *size = SIZE{2540, 1270};
        return S_OK;
    }
    HRESULT GetDisplayName(IBindCtx* context, IMoniker*, LPOLESTR* name) override
    {
        // Gives the name only when a bind context is passed, so a caller that leaves it out gets
        // no name.
        return context ? Task(u"moniker!", name) : E_INVALIDARG;
    }

    // Returned strings are allocated with CoTaskMemAlloc, as COM has the receiver free them. The
    // size is two bytes a unit, with one unit more for the zero.
    static HRESULT Task(const std::u16string& text, LPOLESTR* out)
    {
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * 2));
        std::memcpy(*out, text.c_str(), (text.size() + 1) * 2);
        return S_OK;
    }

    std::u16string type = u"Sheet";
    bool link = false, view = false, hasMoniker = false;
    // The one reference is the test's own. A count of 1 after a call means the helper released all
    // it took.
    int refs = 1;
};

// Reads UTF-16 with the low byte first, up to a zero unit or the end of the bytes. The casts to
// unsigned char keep a byte of 0x80 or more from being extended with its sign into the other half.
std::u16string TextAt(const std::string& bytes, std::size_t at)
{
    std::u16string out;
    for (; at + 1 < bytes.size() && (bytes[at] || bytes[at + 1]); at += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                            static_cast<unsigned char>(bytes[at + 1]) << 8));
    return out;
}

TEST(ObjectDescriptor, NameTwiceWithoutASourceOfCopy)
{
    CTestObject object;
    const SIZE extent{100, 200};
    HGLOBAL block = _QbxOleGetObjectDescriptorData(&object, nullptr, DVASPECT_CONTENT, POINT{3, 4}, &extent);
    ASSERT_NE(block, nullptr);
    const std::string bytes = Bytes(block);
    // 52 bytes of fixed fields and twice "Sheet", which takes (5 + 1) * 2 = 12 bytes with its
    // zero: 52 + 12 + 12 = 76.
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(dibtest::Le32(bytes, 0), 76u);
    EXPECT_EQ(dibtest::Le32(bytes, 4), 0x0003000Cu);
    EXPECT_EQ(bytes.substr(12, 8), std::string("\xC0\0\0\0\0\0\0\x46", 8));
    EXPECT_EQ(dibtest::Le32(bytes, 20), DVASPECT_CONTENT);
    EXPECT_EQ(dibtest::Le32(bytes, 24), 100u);
    EXPECT_EQ(dibtest::Le32(bytes, 28), 200u);
    EXPECT_EQ(dibtest::Le32(bytes, 32), 3u);
    EXPECT_EQ(dibtest::Le32(bytes, 36), 4u);
    EXPECT_EQ(dibtest::Le32(bytes, 40), 0x11u);
    // The fields at 44 and 48 are offsets from the start of the block: the type name lies at 52
    // and the source of the copy at 52 + 12 = 64.
    EXPECT_EQ(dibtest::Le32(bytes, 44), 52u);
    EXPECT_EQ(dibtest::Le32(bytes, 48), 64u);
    EXPECT_EQ(TextAt(bytes, 52), u"Sheet");
    // With no name given, no link and no moniker, the type name also serves as the source.
    EXPECT_EQ(TextAt(bytes, 64), u"Sheet");
    GlobalFree(block);
    EXPECT_EQ(object.refs, 1) << "every interface released";
}

TEST(ObjectDescriptor, LinksMonikersAndTheViewsExtent)
{
    testsupport::CExpectedAssertions provoked;   // on purpose
    CTestObject linked;
    linked.link = true;
    linked.view = true;
    HGLOBAL block = _QbxOleGetObjectDescriptorData(&linked, "ignored", DVASPECT_CONTENT, POINT{0, 0}, nullptr);
    std::string bytes = Bytes(block);
    EXPECT_EQ(TextAt(bytes, dibtest::Le32(bytes, 44)), u"Linked Sheet");
    // A link knows its own source, and that replaces the name given by the caller. Its type name
    // gets "Linked " in front.
    EXPECT_EQ(TextAt(bytes, dibtest::Le32(bytes, 48)), u"C:\\linked.doc");
    // No extent was passed, so the view is asked for one.
    EXPECT_EQ(dibtest::Le32(bytes, 24), 2540u);
    EXPECT_EQ(dibtest::Le32(bytes, 28), 1270u);
    GlobalFree(block);
    EXPECT_EQ(linked.refs, 1);

    CTestObject named;
    named.hasMoniker = true;
    block = _QbxOleGetObjectDescriptorData(&named, nullptr, DVASPECT_CONTENT, POINT{0, 0}, nullptr);
    bytes = Bytes(block);
    // For an object that is not a link the moniker supplies the source, but only while the caller
    // gives no name: "Report" below goes before it.
    EXPECT_EQ(TextAt(bytes, dibtest::Le32(bytes, 48)), u"moniker!");
    EXPECT_EQ(dibtest::Le32(bytes, 24), 0u) << "no view, no extent";
    GlobalFree(block);
    block = _QbxOleGetObjectDescriptorData(&named, "Report", DVASPECT_CONTENT, POINT{0, 0}, nullptr);
    bytes = Bytes(block);
    EXPECT_EQ(TextAt(bytes, dibtest::Le32(bytes, 48)), u"Report");
    GlobalFree(block);
    EXPECT_EQ(named.refs, 1);

    dibtest::CLogRecorder log;
    EXPECT_THROW(_QbxOleGetObjectDescriptorData(nullptr, nullptr, 1, POINT{0, 0}, nullptr), CQBXException);
    EXPECT_THROW(_QbxQueryInterface(nullptr, IID_IUnknown), CQBXException);
    // An interface the object refuses gives null and does not throw; only a null object does that.
    EXPECT_EQ(_QbxQueryInterface(static_cast<IOleObject*>(&named), IID_IOleLink), nullptr);
    EXPECT_EQ(_QbxQueryInterface(static_cast<IOleObject*>(&named), IID_IOleObject), static_cast<IOleObject*>(&named));
    // The successful query added a reference that nobody has released, and the refused one added
    // none: 1 + 1 = 2.
    EXPECT_EQ(named.refs, 2);
}

}  // namespace
