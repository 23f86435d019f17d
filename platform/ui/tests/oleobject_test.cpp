// The embedded object of our own: a file becomes a package that
// python3-olefile reads back; compound files that libgsf's `gsf createole`
// packs from streams Python wrote (our own coding of the published stream
// layouts) load, draw their cached picture or their icon, keep their bytes
// when damaged and save unchanged byte for byte; the open verb hands a
// private copy or a linked file to the opener, never a program.
#include "platform/gdi/gdi.h"
#include "platform/ui/oleobject.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "tests/support/gsfobject.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

using testsupport::MakeTempFolder;
using testsupport::RunProcess;

// A storage on memory lock bytes, opened from a compound file's bytes or new.
struct CMemoryStorage {
    // The struct owns one reference to each pointer and gives both back in its destructor, so it
    // is passed by reference; a copy would release them twice.
    ILockBytes* lockBytes = nullptr;
    IStorage* storage = nullptr;

    // Empty bytes make a new storage, anything else is opened as an existing compound file. The
    // checks are EXPECT because gtest's fatal ASSERT cannot be used in a constructor; after a
    // failure the test goes on with whatever pointers were filled.
    explicit CMemoryStorage(const std::string& bytes = {})
    {
        // TRUE hands the memory block to the lock bytes, which free it on their last release.
        EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes), S_OK);
        if (bytes.empty()) {
            EXPECT_EQ(StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                   0, &storage),
                      S_OK);
            return;
        }
        // The bytes are copied into the lock bytes first, since the storage is opened on what they
        // hold; the caller's string is not touched by later writes.
        ULONG written = 0;
        EXPECT_EQ(lockBytes->WriteAt(ULARGE_INTEGER {}, bytes.data(), static_cast<ULONG>(bytes.size()), &written),
                  S_OK);
        EXPECT_EQ(StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                             &storage),
                  S_OK);
    }
    ~CMemoryStorage()
    {
        // The storage sits on the lock bytes, so it is released first. Either pointer may still be
        // null when the constructor failed.
        if (storage)
            storage->Release();
        if (lockBytes)
            lockBytes->Release();
    }
    // Reads the lock bytes beneath the storage, not the storage's own streams. A test that saves
    // commits the storage before it compares, so that what was saved has reached them.
    std::string Bytes() const
    {
        STATSTG stat {};
        // STATFLAG_NONAME asks for no name, so there is no string to free afterwards.
        lockBytes->Stat(&stat, STATFLAG_NONAME);
        std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
        ULONG read = 0;
        lockBytes->ReadAt(ULARGE_INTEGER {}, bytes.data(), static_cast<ULONG>(bytes.size()), &read);
        // Cuts the string to what was really read, so a short read cannot pass as a tail of zeros.
        bytes.resize(read);
        return bytes;
    }
};

// Holds one COM reference and releases it at the end of the scope, also when an ASSERT leaves the
// test early.
template <class T>
struct CRef {
    T* p = nullptr;
    ~CRef()
    {
        if (p)
            p->Release();
    }
    // Gives the address that QueryInterface, OleLoad and the like fill with a counted pointer. A
    // pointer already held is not released first, so each CRef is filled once.
    void** out() { return reinterpret_cast<void**>(&p); }
    T* operator->() const { return p; }
};

using testsupport::GsfObject;

COLORREF PixelAt(HDC dc, int x, int y) { return GetPixel(dc, x, y); }

// A bitmap in memory, painted white at the start, so that a pixel of another colour must come from
// the drawing under test.
class CCanvas {
public:
    CCanvas(int width, int height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        // The bitmap the DC came with is kept, because it has to be put back before ours can be
        // deleted.
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all {0, 0, width, height};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(m_dc, &all, white);
        DeleteObject(white);
    }
    ~CCanvas()
    {
        // GDI does not delete a bitmap that is still selected into a DC, hence this order:
        // deselect, delete the bitmap, delete the DC.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST(EmbeddedObject, FileBecomesAPackageThatOlefileReads)
{
    const std::string folder = MakeTempFolder("pkg");
    const std::string path = folder + "/minutes.txt";
    // The explicit length of 30 carries the text past the zero in its middle; without it the
    // string would end after "line two". The zero shows that the content is stored by its length
    // and not as a C string.
    const std::string content = std::string("line one\nline two\0with a zero\n", 30);
    testsupport::WriteFile(path, content);
    // Declared before the object, here and in the tests below: locals are destroyed in reverse
    // order, so the object lets go while its storage still exists.
    CMemoryStorage target;
    CRef<IOleObject> object;
    ASSERT_EQ(OleCreateFromFile(CLSID {}, path, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.storage,
                                object.out()),
              S_OK);
    CRef<IEmbeddedObjectFacts> facts;
    ASSERT_EQ(object->QueryInterface(IID_IEmbeddedObjectFacts, facts.out()), S_OK);
    EXPECT_EQ(facts->GetDisplayName(), "minutes.txt");
    EXPECT_EQ(facts->GetReadError(), "");
    // Python needs a real file, so the storage's bytes are written next to the source document.
    testsupport::WriteFile(folder + "/package.ole", target.Bytes());

    // The package as the published layout has it, read by our own Python.
    const std::string script = R"PY(
import struct, sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
print(ole.root.clsid)
native = ole.openstream('\x01Ole10Native').read()
size = struct.unpack_from('<I', native)[0]
data = native[4:4 + size]
assert struct.unpack_from('<H', data)[0] == 2
at = 2
label = data[at:data.index(b'\0', at)]; at += len(label) + 1
source = data[at:data.index(b'\0', at)]; at += len(source) + 1
assert struct.unpack_from('<HH', data, at) == (0, 3); at += 4
n = struct.unpack_from('<I', data, at)[0]; at += 4 + n
n = struct.unpack_from('<I', data, at)[0]; at += 4
print(label.decode())
print(data[at:at + n].hex())
)PY";
    std::string output;
    // Python's output is added to the failure message, so a failed assert in the script shows its
    // own trace.
    ASSERT_EQ(RunProcess({"/usr/bin/python3", "-c", script, folder + "/package.ole"}, &output), 0) << output;
    // Builds what Python's bytes.hex() prints, two lower case digits a byte: 'l' is 0x6c, which
    // gives digits[6] and digits[12], "6c". The unsigned char keeps the shift from going negative
    // for bytes above 0x7f.
    std::string hex;
    for (unsigned char c : content) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // The three printed lines in order: the class id of a package on the root storage, the label,
    // which is the file name without its folder, and the content in hex.
    EXPECT_EQ(output, "0003000C-0000-0000-C000-000000000046\nminutes.txt\n" + hex + "\n");
}

TEST(EmbeddedObject, CachedBitmapFromGsfDrawsItsPixels)
{
    CMemoryStorage source(GsfObject("dib", MakeTempFolder("dib")));
    CRef<IOleObject> object;
    ASSERT_EQ(OleLoad(source.storage, IID_IOleObject, nullptr, object.out()), S_OK);
    SIZEL extent {};
    ASSERT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // Extents are in hundredths of a millimetre: 2 pixels at 96 to the inch are 2 * 2540 / 96 =
    // 52.9, rounded to 53.
    EXPECT_EQ(extent.cx, 53);
    EXPECT_EQ(extent.cy, 53);
    CCanvas canvas(8, 8);
    // Four pixels square for a picture of two by two, set in from the canvas edge so that drawing
    // outside the bounds would show.
    const RECT bounds {2, 2, 6, 6};
    ASSERT_EQ(OleDraw(object.p, DVASPECT_CONTENT, canvas.dc(), &bounds), S_OK);
    // Each source pixel covers 2 x 2; the top row is red and green.
    EXPECT_EQ(PixelAt(canvas.dc(), 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(canvas.dc(), 5, 3), RGB(0, 255, 0));
    // The lower row is blue and white; a picture drawn upside down would put red here.
    EXPECT_EQ(PixelAt(canvas.dc(), 3, 5), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(canvas.dc(), 4, 4), RGB(255, 255, 255));
    // The points just outside two opposite corners. A RECT leaves out its right and bottom edge,
    // so (6, 6) is already beyond bounds that end at 6.
    EXPECT_EQ(PixelAt(canvas.dc(), 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(canvas.dc(), 6, 6), RGB(255, 255, 255));

    // The same picture as data, for the clipboard and the old note text.
    CRef<IDataObject> data;
    ASSERT_EQ(object->QueryInterface(IID_IDataObject, data.out()), S_OK);
    FORMATETC etc;
    etc.cfFormat = CF_DIB;
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&etc, &medium), S_OK);
    // The 40 byte header and two rows of 8 bytes, with nothing after them.
    EXPECT_EQ(GlobalSize(medium.hGlobal), 40u + 16u);
    // The receiver of GetData owns the medium and has to free its memory.
    ReleaseStgMedium(&medium);
}

// Without a usable picture the object shows an icon and its name; a damaged
// stream is named, and its storage is left as it came.
TEST(EmbeddedObject, WithoutAUsablePictureItDrawsItsIcon)
{
    struct Row {
        // Names both the object that GsfObject makes and the temporary folder it is made in.
        const char* kind;
        bool damaged;
    };
    for (const Row& row : {Row {"none", false}, Row {"damaged", true}}) {
        SCOPED_TRACE(row.kind);
        const std::string bytes = GsfObject(row.kind, MakeTempFolder(row.kind));
        CMemoryStorage source(bytes);
        CRef<IOleObject> object;
        // Loading succeeds for the damaged object too; the damage is reported only through
        // GetReadError.
        ASSERT_EQ(OleLoad(source.storage, IID_IOleObject, nullptr, object.out()), S_OK);
        CRef<IEmbeddedObjectFacts> facts;
        ASSERT_EQ(object->QueryInterface(IID_IEmbeddedObjectFacts, facts.out()), S_OK);
        EXPECT_EQ(facts->GetDisplayName(), "Paint Picture");
        EXPECT_EQ(!facts->GetReadError().empty(), row.damaged) << facts->GetReadError();
        SIZEL extent {};
        // OLE_E_BLANK tells the caller that there is no picture to take a size from; OleDraw still
        // succeeds below, with the icon.
        EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), OLE_E_BLANK);
        CCanvas canvas(120, 80);
        const RECT bounds {0, 0, 120, 80};
        ASSERT_EQ(OleDraw(object.p, DVASPECT_CONTENT, canvas.dc(), &bounds), S_OK);
        // Counts the pixels that are not white in the 32 x 32 square from (4, 4). More than 20 of
        // the 1024 is enough, so the test does not depend on the icon's exact shape.
        int inked = 0;
        for (int y = 4; y < 36; ++y)
            for (int x = 4; x < 36; ++x)
                inked += PixelAt(canvas.dc(), x, y) != RGB(255, 255, 255);
        EXPECT_GT(inked, 20);
        // Compared after loading, asking and drawing, none of which may write to the storage.
        EXPECT_EQ(source.Bytes(), bytes);
    }
}

TEST(EmbeddedObject, UnchangedObjectSavesByteForByte)
{
    const std::string bytes = GsfObject("dib", MakeTempFolder("same"));
    CMemoryStorage source(bytes);
    CRef<IPersistStorage> persist;
    ASSERT_EQ(OleLoad(source.storage, IID_IPersistStorage, nullptr, persist.out()), S_OK);
    // S_FALSE means not dirty. It is a success code, so SUCCEEDED would not tell it from S_OK.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // TRUE says that the target is the storage the object was loaded from. The order is COM's own:
    // Save, then SaveCompleted, which lets the object use its storage again, then Commit. The null
    // argument means that it keeps the storage it has.
    ASSERT_EQ(OleSave(persist.p, source.storage, TRUE), S_OK);
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(source.storage->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(source.Bytes(), bytes);

    // Into another storage it goes whole: the copy loads the same picture.
    CMemoryStorage other;
    // FALSE marks a storage other than the one loaded from, so the object has to write all it
    // holds and may not rely on what is already there.
    ASSERT_EQ(OleSave(persist.p, other.storage, FALSE), S_OK);
    ASSERT_EQ(other.storage->Commit(STGC_DEFAULT), S_OK);
    CRef<IOleObject> copy;
    ASSERT_EQ(OleLoad(other.storage, IID_IOleObject, nullptr, copy.out()), S_OK);
    SIZEL extent {};
    EXPECT_EQ(copy->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    EXPECT_EQ(extent.cx, 53);
}

TEST(EmbeddedObject, ObjectsOfAClassAreNotMade)
{
    CMemoryStorage target;
    // Starts as a pointer that is not null, so the check at the end proves that OleCreate cleared
    // it on failure.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(OleCreate(CLSID_StaticDib, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.storage, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
}

// The open verb: a packaged document's private copy (0600, its bytes) or a
// linked file goes to the opener; a program, script or launcher never.
TEST(EmbeddedObject, OpenVerbHandsOnlyDocumentsToTheOpener)
{
    // One file per row: link selects a linked file over a packaged copy, opened says whether the
    // opener may receive it.
    struct Row {
        const char* name;
        std::string bytes;
        bool link;
        bool opened;
    };
    // Both the name and the first bytes count. plain.txt has a document's name, so only its "#!"
    // gives it away, and data.bin begins with the ELF mark. That literal is split because E is a
    // hex digit and would otherwise be read as part of \x7f. The linked rows put the same question
    // to a file that stays where it is.
    const Row rows[] = {
        {"agenda.pdf", "%PDF-1.4 a page", false, true},
        {"run.sh", "echo hi\n", false, false},
        {"viewer.desktop", "[Desktop Entry]\nExec=x\n", false, false},
        {"data.bin", "\x7f" "ELF\x02\x01", false, false},
        {"plain.txt", "#!/bin/sh\nrm -rf ~\n", false, false},
        {"linked.odt", "PK a document", true, true},
        {"linked.py", "print(1)\n", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = MakeTempFolder("verb");
        const std::string path = folder + "/" + row.name;
        testsupport::WriteFile(path, row.bytes);
        CMemoryStorage target;
        CRef<IOleObject> object;
        const HRESULT made =
            row.link ? OleCreateLinkToFile(path, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, target.storage,
                                           object.out())
                     : OleCreateFromFile(CLSID {}, path, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr,
                                         target.storage, object.out());
        ASSERT_EQ(made, S_OK);
        // The original of a packaged file is removed before the verb runs, so what opens can only
        // come from the bytes in the storage. A link still needs its file.
        if (!row.link)
            ::unlink(path.c_str());
        // New for each row, so the targets and records below belong to this row alone.
        ui::CScopedRecordingOpener opener;
        ui::CScopedHeadlessPrompt prompt;
        const HRESULT hr = object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, nullptr, nullptr);
        const std::vector<std::string> targets = opener.GetTargets();
        if (!row.opened) {
            // A refusal shows in three places: the error code, an opener that was given nothing,
            // and exactly one message to the user.
            EXPECT_EQ(hr, E_ACCESSDENIED);
            EXPECT_TRUE(targets.empty());
            ASSERT_EQ(prompt.GetRecords().size(), 1u);
            EXPECT_NE(prompt.GetRecords()[0].text.find("is a program or a script"), std::string::npos);
            continue;
        }
        EXPECT_EQ(hr, S_OK);
        ASSERT_EQ(targets.size(), 1u);
        if (row.link) {
            // A link opens the file itself, not a copy, so there are no copied bytes or access
            // rights to check.
            EXPECT_EQ(targets[0], path);
            continue;
        }
        // The copy lies under another path but keeps the file's own name, which is the part after
        // the last slash.
        EXPECT_NE(targets[0], path);
        EXPECT_EQ(targets[0].substr(targets[0].rfind('/') + 1), row.name);
        EXPECT_EQ(testsupport::ReadFile(targets[0]), row.bytes);
        struct stat status {};
        ASSERT_EQ(::stat(targets[0].c_str(), &status), 0);
        // The mask drops the file type bits that st_mode also holds. 0600 lets only the owner read
        // and write the copy.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        ::unlink(targets[0].c_str());
    }
}

// An object of another program's class, neither a file nor a link, says why
// it does not open and hands nothing to the opener.
TEST(EmbeddedObject, AnObjectOfAnotherProgramSaysItCannotBeOpened)
{
    CMemoryStorage source(GsfObject("dib", MakeTempFolder("foreign")));
    CRef<IOleObject> object;
    ASSERT_EQ(OleLoad(source.storage, IID_IOleObject, nullptr, object.out()), S_OK);
    CRef<IEmbeddedObjectFacts> facts;
    ASSERT_EQ(object->QueryInterface(IID_IEmbeddedObjectFacts, facts.out()), S_OK);
    const std::string name = facts->GetDisplayName();
    // The plain open verb must end the same way as the primary one, which is what a double click
    // sends.
    for (const LONG verb : {LONG(OLEIVERB_PRIMARY), LONG(OLEIVERB_OPEN)}) {
        ui::CScopedRecordingOpener opener;
        ui::CScopedHeadlessPrompt prompt;
        // This is a success code in COM, so the test compares the exact value; FAILED would not
        // notice it.
        EXPECT_EQ(object->DoVerb(verb, nullptr, nullptr, -1, nullptr, nullptr), OLEOBJ_S_CANNOT_DOVERB_NOW);
        EXPECT_TRUE(opener.GetTargets().empty());
        ASSERT_EQ(prompt.GetRecords().size(), 1u);
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // message begins with this text.
        EXPECT_EQ(prompt.GetRecords()[0].text.rfind("\"" + name + "\" cannot be opened", 0), 0u)
            << prompt.GetRecords()[0].text;
    }
}

// The stream readers take damaged bytes without reading past them.
TEST(EmbeddedObject, DamagedStreamsAreRefused)
{
    oleobject::PackagedFile file {"a.txt", "/x/a.txt", {'h', 'i'}};
    const std::vector<BYTE> package = oleobject::MakePackage(file);
    oleobject::PackagedFile back;
    ASSERT_TRUE(oleobject::ParsePackage(package, back));
    EXPECT_EQ(back.bytes, file.bytes);
    // Tries each proper beginning of the package, from no bytes at all to one byte short. The
    // parser has to refuse them all, which it can do only by checking every length against what is
    // left.
    for (std::size_t cut = 0; cut < package.size(); ++cut) {
        const std::vector<BYTE> shorter(package.begin(), package.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(oleobject::ParsePackage(shorter, back)) << cut;
    }
    oleobject::Presentation picture;
    picture.format = CF_DIB;
    picture.data.assign(44, 0);
    std::vector<BYTE> stream = oleobject::MakePresentation(picture);
    // The 44 data bytes end the stream and their 32-bit size stands right before them, lowest byte
    // first, so its last byte is 45 from the end. The size 0x0000002C becomes 0xFF00002C.
    stream[stream.size() - 45] = 0xFF;  // the size's high byte: far past the end
    EXPECT_FALSE(oleobject::ParsePresentation(stream, picture));
    EXPECT_EQ(oleobject::ParseLinkPath(oleobject::MakeLinkStream("/home/a/b.odt")), "/home/a/b.odt");
    std::vector<BYTE> link = oleobject::MakeLinkStream("/home/a/b.odt");
    link[4] = 0;  // no link flag
    // A stream that is not a link gives an empty path, so callers test for that and not for an
    // error code.
    EXPECT_EQ(oleobject::ParseLinkPath(link), "");

    struct DibRow {
        const char* what;
        LONG width, height;
        WORD bits;
        // The bytes of pixels after the header, all rows together.
        std::size_t rowBytes;
        bool ok;
    };
    // Rows are padded to 4 bytes: 2 pixels of 24 bits are 6 bytes, stored as 8, so two rows need
    // 16 and 12 are too few. No DIB has 7 bits a pixel, and 1 << 14 each way makes 268435456
    // pixels.
    for (const DibRow& row : {DibRow {"whole", 2, 2, 24, 16, true}, DibRow {"short rows", 2, 2, 24, 12, false},
                              DibRow {"no width", 0, 2, 24, 16, false}, DibRow {"odd depth", 2, 2, 7, 16, false},
                              DibRow {"past the pixel limit", 1 << 14, 1 << 14, 1, 64, false}}) {
        SCOPED_TRACE(row.what);
        BITMAPINFOHEADER header;
        header.biSize = 40;
        header.biWidth = row.width;
        header.biHeight = row.height;
        header.biPlanes = 1;
        header.biBitCount = row.bits;
        std::vector<BYTE> dib(40 + row.rowBytes);
        // Copied as bytes, because the check takes the header and the pixels as one packed block.
        std::memcpy(dib.data(), &header, 40);
        std::size_t offset = 0;
        EXPECT_EQ(oleobject::CheckPackedDib(dib, offset), row.ok);
    }
}

}  // namespace

namespace {

// The OLE 1 stream form as the published layout has it: version, format,
// the class, topic and item names (32-bit length with the zero), the native
// data's size and bytes.
std::string Ole1Form(DWORD format, const std::string& className, const std::string& native)
{
    std::string out;
    // Writes the lowest byte first whatever the machine's own order: 0x501 becomes 01 05 00 00.
    const auto dword = [&out](DWORD v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The length counts the closing zero: "Package" is written as 8 and eight bytes, an empty name
    // as 1 and a single zero.
    const auto name = [&](const std::string& text) {
        dword(static_cast<DWORD>(text.size() + 1));
        out += text;
        out.push_back('\0');
    };
    dword(0x501);
    // 2 is an embedded object, the one form the tests below expect to convert; 1 and 3 are
    // refused.
    dword(format);
    name(className);
    name("");
    name("");
    dword(static_cast<DWORD>(native.size()));
    out += native;
    // A second version with format 0 closes the form and says that no picture follows. The cuts in
    // the damage test count on these being 8 bytes.
    dword(0x501);
    dword(0);
    return out;
}

// Stands in for a desktop that has no program for the file: each open is refused.
class CRefusingOpener : public ui::IOpener {
public:
    bool Open(const std::string&) override { return false; }
};

// The object that the form converted into the storage became.
void LoadOle1(const std::string& form, CMemoryStorage& target, CRef<IEmbeddedObjectFacts>& facts)
{
    // The stream ends with this function, while the object lives on in the caller's facts; what it
    // shows later comes from the storage. An ASSERT here leaves only this helper, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    oleobject::COleStreamOnBytes stream(form);
    ASSERT_EQ(OleConvertOLESTREAMToIStorage(&stream, target.storage, nullptr), S_OK);
    ASSERT_EQ(OleLoad(target.storage, IID_IEmbeddedObjectFacts, nullptr, facts.out()), S_OK);
}

}  // namespace

// An object in the OLE 1 form: a package's native data become a package
// that opens its file; a compound file's become the storage's own streams.
TEST(EmbeddedObject, TheOle1FormBecomesAStorage)
{
    // 18 bytes with a zero at index 7, so a reader that stopped at the zero would return only
    // "minutes".
    const std::string content = std::string("minutes\0of the day", 18);
    const std::vector<BYTE> package =
        oleobject::MakePackage({"minutes.txt", "C:\\notes\\minutes.txt", {content.begin(), content.end()}});
    {
        CMemoryStorage target;
        CRef<IEmbeddedObjectFacts> facts;
        ASSERT_NO_FATAL_FAILURE(LoadOle1(Ole1Form(2, "Package", std::string(package.begin(), package.end())), target,
                                         facts));
        EXPECT_EQ(facts->GetReadError(), "");
        std::string name;
        std::vector<BYTE> bytes;
        ASSERT_TRUE(facts->GetPackagedFile(name, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
        CLSID clsid {};
        ASSERT_EQ(ReadClassStg(target.storage, &clsid), S_OK);
        // The conversion also has to mark the storage with the package's class, not just write its
        // streams.
        EXPECT_EQ(clsid, CLSID_Package);
        // A desktop without a program for the file says so.
        CRefusingOpener refusing;
        ui::SetOpener(&refusing);
        ui::CScopedHeadlessPrompt prompt;
        CRef<IOleObject> object;
        ASSERT_EQ(facts->QueryInterface(IID_IOleObject, object.out()), S_OK);
        // E_FAIL, unlike the E_ACCESSDENIED for a program: this file may be opened, but the opener
        // could not do it.
        EXPECT_EQ(object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, nullptr, nullptr), E_FAIL);
        // Takes the opener back before the local object it points to goes out of scope.
        ui::SetOpener(nullptr);
        ASSERT_EQ(prompt.GetRecords().size(), 1u);
        EXPECT_EQ(prompt.GetRecords()[0].text, "\"minutes.txt\" could not be opened.");
    }
    {
        const std::string compound = GsfObject("dib", MakeTempFolder("ole1"));
        CMemoryStorage target;
        CRef<IEmbeddedObjectFacts> facts;
        ASSERT_NO_FATAL_FAILURE(LoadOle1(Ole1Form(2, "Paint.Picture", compound), target, facts));
        EXPECT_EQ(facts->GetDisplayName(), "Paint Picture");
        std::string name;
        std::vector<BYTE> bytes;
        // The object loads and has a name, but it wraps no file, so there is none to hand out.
        EXPECT_FALSE(facts->GetPackagedFile(name, bytes));
    }
}

TEST(EmbeddedObject, ADamagedOle1FormIsRefused)
{
    // 54 bytes: 34 up to the native data, 12 of those and 8 to close. The cuts below therefore run
    // from 0 to 45, the last of which leaves 11 of the 12 native bytes.
    const std::string whole = Ole1Form(2, "Package", "native bytes");
    struct Row {
        std::string bytes;
        HRESULT hr;
    };
    // Two error codes are told apart: FMT for a form that can be read but is not acceptable, GET
    // for a stream that ends before a piece it promised.
    std::vector<Row> rows = {{Ole1Form(1, "Package", "x"), CONVERT10_E_OLESTREAM_FMT},
                             {Ole1Form(3, "Package", "x"), CONVERT10_E_OLESTREAM_FMT}};
    // Cut anywhere before the native data's last byte.
    for (std::size_t cut = 0; cut + 8 < whole.size(); ++cut)
        rows.push_back({whole.substr(0, cut), CONVERT10_E_OLESTREAM_GET});
    // A native size far past the stream.
    std::string huge = whole;
    // The native size is the 4 bytes right before the data: 34 - 4 = 30.
    const std::size_t sizeAt = whole.find("native bytes") - 4;
    // Lowest byte first this is 0x7FFFFFFF, the largest positive 32-bit number. The length of 4 is
    // given so that exactly the size field is replaced and the rest stays in place.
    huge.replace(sizeAt, 4, std::string("\xff\xff\xff\x7f", 4));
    rows.push_back({huge, CONVERT10_E_OLESTREAM_FMT});
    for (const Row& row : rows) {
        // For a cut row the size is the cut itself, which is enough to find the failing one.
        SCOPED_TRACE(row.bytes.size());
        oleobject::COleStreamOnBytes stream(row.bytes);
        // A new storage for each row, so nothing left by a failed conversion can affect the next.
        CMemoryStorage target;
        EXPECT_EQ(OleConvertOLESTREAMToIStorage(&stream, target.storage, nullptr), row.hr);
    }
    EXPECT_EQ(OleConvertOLESTREAMToIStorage(nullptr, nullptr, nullptr), E_INVALIDARG);

    // A package whose native data are damaged converts, and says why it does
    // not open rather than that it is another program's.
    CMemoryStorage target;
    CRef<IEmbeddedObjectFacts> facts;
    // The first two bytes are the 2 that a package starts with, then a label without its closing
    // zero, so the parser runs out of bytes. Loading must still succeed; only opening fails.
    ASSERT_NO_FATAL_FAILURE(LoadOle1(Ole1Form(2, "Package", std::string("\x02\x00label", 7)), target, facts));
    CRef<IOleObject> object;
    ASSERT_EQ(facts->QueryInterface(IID_IOleObject, object.out()), S_OK);
    ui::CScopedRecordingOpener opener;
    ui::CScopedHeadlessPrompt prompt;
    // Any failure code will do here; what the user is told is checked by its text.
    EXPECT_TRUE(FAILED(object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, -1, nullptr, nullptr)));
    EXPECT_TRUE(opener.GetTargets().empty());
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_NE(prompt.GetRecords()[0].text.find("cannot be opened: the packaged file is damaged."), std::string::npos)
        << prompt.GetRecords()[0].text;
}
