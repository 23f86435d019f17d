// HTML notes, shortcuts, reports, web pages and OLE objects: their own
// rules, their records through data files of both families (the OLE
// object's storage also read by Debian's olefile), the offline copies of
// web pages on disk and the OLE object's hand-over to the host.
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/OleNode.h"
#include "platform/ui/oleobject.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/ShortcutNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/events/QBXMessages.h"
#include "foundation/QBXException.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datasource.h"
#include "platform/wintypes/messages.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/OleHelpers.h"

#include "corestore/tests/support/KindFile.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"
#include "fuzz/pagekinds_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <iterator>
#include <string>
#include <vector>

using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

namespace {

// --- HTML bodies ------------------------------------------------------------------------

struct InsertCase {
    const char* name;
    const char* html;
    const char* head;   // after InsertHead("H")
    const char* tail;   // after InsertTail("T")
};

// GoogleTest finds this overload through the argument's type and prints the case by its name in
// messages, where it would otherwise dump the struct's raw bytes.
void PrintTo(const InsertCase& c, std::ostream* os)
{
    *os << c.name;
}

class HTMLInserterCases : public ::testing::TestWithParam<InsertCase> {};

// Each insertion gets its own fresh copy of the page, so the text put in at the head cannot show
// up in what is expected for the tail.
TEST_P(HTMLInserterCases, PutsTextAtTheBodysStartAndEnd)
{
    const InsertCase& c = GetParam();
    std::string head = c.html;
    // The inserter is a temporary that edits the string it was given, so the result is read from
    // head and not from a return value.
    CHTMLInserter(head).InsertHead("H");
    EXPECT_EQ(head, c.head);
    std::string tail = c.html;
    CHTMLInserter(tail).InsertTail("T");
    EXPECT_EQ(tail, c.tail);
}

// The cases fix where the text goes. The tail goes before the first closing tag, so
// "<body>a</body>b</body>" gives "<body>aT</body>b</body>". A closing tag written "< /body>"
// counts as one too. With no body tag the head goes to the very start and the tail to the very
// end, which also covers the empty text.
INSTANTIATE_TEST_SUITE_P(
    Bodies, HTMLInserterCases,
    ::testing::Values(
        InsertCase {"capitalsWithAttributes", "<HTML><BODY class=\"a\">x</BODY></HTML>",
                    "<HTML><BODY class=\"a\">Hx</BODY></HTML>", "<HTML><BODY class=\"a\">xT</BODY></HTML>"},
        InsertCase {"firstClosingTag", "<body>a</body>b</body>", "<body>Ha</body>b</body>", "<body>aT</body>b</body>"},
        InsertCase {"noBodyTag", "<p>plain", "H<p>plain", "<p>plainT"},
        InsertCase {"bareClosing", "<body>a< /body>", "<body>Ha< /body>", "<body>aT< /body>"},
        InsertCase {"empty", "", "H", "T"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HTMLData, BodyIsAllOfATextWithoutTagsAndSetBodyKeepsTheFrame)
{
    CHTMLData data;
    data.SetHTML("no tags here");
    EXPECT_EQ(data.GetBody(), "no tags here");
    // Only what stands between the opening and the closing body tag is the body. SetBody swaps
    // that part and leaves the html tags and the bgcolor attribute as they were.
    data.SetHTML("<html><body bgcolor=red>old</body></html>");
    EXPECT_EQ(data.GetBody(), "old");
    data.SetBody("new words");
    EXPECT_STREQ(data.GetHTML(), "<html><body bgcolor=red>new words</body></html>");
}

// Copy takes over the page, the plain text, the flag for external pictures and the picture list.
// Each is set to something other than a fresh object's value, so that a field left out of Copy is
// noticed.
TEST(HTMLData, CopiesFromAnHTMLNoteButNotFromAnItemText)
{
    CHTMLData source;
    source.SetHTML("<b>bold</b>");
    source.SetPlainText("bold");
    source.SetShowExternallyReferencedImages(true);
    source.GetImages().AddNewImage()->CreateFromScratch(4, 4, RGB(1, 2, 3), CCompressedImage::PNG_IMAGE);
    CHTMLData target;
    ASSERT_TRUE(target.CanCopy(source));
    ASSERT_TRUE(target.Copy(source));
    EXPECT_STREQ(target.GetHTML(), "<b>bold</b>");
    EXPECT_EQ(target.GetPlainText(), "bold");
    EXPECT_TRUE(target.GetShowExternallyReferencedImages());
    EXPECT_EQ(target.GetImages().GetImagesCount(), 1);
    CMsgData text;
    text.SetTextData("words", true, true);
    // CanCopy agrees to a plain CMsgData although Copy then refuses it, so a caller has to look at
    // the result of Copy as well. The refused copy must leave the earlier page in place, which the
    // last line checks.
    EXPECT_TRUE(target.CanCopy(text));
    EXPECT_FALSE(target.Copy(text));
    EXPECT_STREQ(target.GetHTML(), "<b>bold</b>");
}

class HTMLNote : public testsupport::ModelTest {};

TEST_F(HTMLNote, IsALeafNamedHTMLNoteAndFreeingKeepsPlainTextAndFlag)
{
    auto* pNote = dynamic_cast<CHTMLNoteNode*>(Make(NT_HTML_NOTE));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->NodeTypeName(), "HTML Note");
    EXPECT_FALSE(pNote->IsExpandable());
    CHTMLData& data = pNote->GetHTMLData();
    data.SetHTML("<body>x</body>");
    data.SetPlainText("x");
    data.SetShowExternallyReferencedImages(true);
    data.GetImages().AddNewImage();
    EXPECT_TRUE(pNote->IsDirty());
    // FreeContent drops the page and its pictures, but the plain text and the flag for external
    // pictures outlive it. Code that frees a note can still read those two.
    pNote->FreeContent();
    EXPECT_STREQ(data.GetHTML(), "");
    EXPECT_EQ(data.GetImages().GetImagesCount(), 0);
    EXPECT_EQ(data.GetPlainText(), "x");
    EXPECT_TRUE(data.GetShowExternallyReferencedImages());
}

TEST_F(HTMLNote, ComparesItsPageInsteadOfRaising)
{
    // Both notes get the same caption, so the page is the one thing changed between the two
    // comparisons.
    auto* pOne = dynamic_cast<CHTMLNoteNode*>(Make(NT_HTML_NOTE, "page"));
    auto* pTwo = dynamic_cast<CHTMLNoteNode*>(Make(NT_HTML_NOTE, "page"));
    pOne->GetHTMLData().SetHTML("<p>same</p>");
    pTwo->GetHTMLData().SetHTML("<p>same</p>");
    EXPECT_TRUE(pOne->IsDataEqual(pTwo, false));
    pTwo->GetHTMLData().SetHTML("<p>other</p>");
    EXPECT_FALSE(pOne->IsDataEqual(pTwo, false));
    // Comparing works for this kind, yet CanCopyNodeData raises for it. The two calls must not be
    // taken for one another.
    EXPECT_THROW(CHTMLNoteNode::CanCopyNodeData(pOne), CQBXException);
}

// --- Data files of both families ------------------------------------------------------------

class KindsThroughFiles : public ::testing::TestWithParam<testsupport::FormatFamily> {};

// The plain text is set before saving and must be empty afterwards: the file carries the page and
// the pictures, and the plain text is not among the stored fields.
TEST_P(KindsThroughFiles, HTMLNoteComesBackWithItsPictures)
{
    testsupport::CKindFile file("htmlnote");
    const CQBXID id = file.Write<CHTMLNoteNode>(NT_HTML_NOTE, GetParam().version, [](CHTMLNoteNode& note, auto&) {
        note.GetHTMLData().SetHTML("<html><body>Pictures: <img src=\"a.png\"> und Grüße</body></html>");
        CImageData* pImage = note.GetHTMLData().GetImages().AddNewImage();
        // An ASSERT inside the lambda leaves only the lambda. The test body goes on and would then
        // fail at the checks on the note read back.
        ASSERT_TRUE(pImage->CreateFromScratch(8, 6, RGB(9, 8, 7), CCompressedImage::PNG_IMAGE));
        pImage->SetPath("a.png");
        note.GetHTMLData().SetPlainText("not stored");
    });
    auto* pBack = file.Read<CHTMLNoteNode>(id);
    ASSERT_NE(pBack, nullptr);
    const CHTMLData& back = pBack->GetHTMLData();
    EXPECT_STREQ(back.GetHTML(), "<html><body>Pictures: <img src=\"a.png\"> und Grüße</body></html>");
    ASSERT_EQ(back.GetImages().GetImagesCount(), 1);
    // The picture's path has to match the src in the page, as it is the visible tie between the
    // tag and the stored picture.
    EXPECT_EQ(back.GetImages().GetImage(0)->GetPath(), "a.png");
    EXPECT_EQ(back.GetImages().GetImage(0)->GetDimensions().cx, 8);
    EXPECT_EQ(back.GetPlainText(), "");
}

TEST_P(KindsThroughFiles, WebPageKeepsItsThreeTextsButNoCopies)
{
    testsupport::CKindFile file("webpage");
    const std::string page = file.Folder() + "/page.html";
    // The unnamed stream is closed at the end of this statement, so the page is complete on disk
    // before MakeURLOffline is given its path.
    std::ofstream(page) << "<p>saved</p>";
    const CQBXID id = file.Write<CWebPageNode>(NT_WEB_PAGE, GetParam().version, [&](CWebPageNode& item, auto&) {
        item.SetTitle("Example");
        item.SetLocationURL("https://example.org/");
        item.SetLastURL("https://example.org/more");
        item.GetTypedURLArray().push_back("typed.example");
        item.MakeURLOffline("https://example.org/", page);
    });
    auto* pBack = file.Read<CWebPageNode>(id);
    ASSERT_NE(pBack, nullptr);
    // GetURL prefers the last address to the location address: with both stored, ".../more" is
    // returned and the location is still there under its own getter.
    EXPECT_EQ(pBack->GetURL(), "https://example.org/more");
    EXPECT_EQ(pBack->GetTitle(), "Example");
    EXPECT_EQ(pBack->GetLocationURL(), "https://example.org/");
    // Typed addresses and offline copies belong to the running item and are not part of its
    // record, so after loading both are gone although they were set before saving.
    EXPECT_TRUE(pBack->GetTypedURLArray().empty());
    EXPECT_FALSE(pBack->IsOfflineContentAvailable("https://example.org/"));
}

TEST_P(KindsThroughFiles, ReportKeepsBodyMarkerDestinationAndAddresses)
{
    testsupport::CKindFile file("report");
    const CQBXID id = file.Write<CReportNode>(NT_REPORT, GetParam().version, [](CReportNode& report, auto&) {
        report.SetMarker("monthly");
        // Stored in one byte: only the low byte comes back.
        report.SetDestination(static_cast<EReportDestination>(0x102));
        report.SetTo("ann@example.org");
        report.SetCC("bob@example.org");
        report.SetBCC("cy@example.org");
        report.SetSubject("Figures");
        report.GetData().SetTextData("the body", true, true);
    });
    auto* pBack = file.Read<CReportNode>(id);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetMarker(), "monthly");
    // The value 0x102 was set; its low byte is 0x02, so 2 comes back and the 0x100 part is lost. A
    // destination above 255 would not survive a save.
    EXPECT_EQ(pBack->GetDestination(), 2);
    EXPECT_EQ(pBack->GetTo(), "ann@example.org");
    EXPECT_EQ(pBack->GetCC(), "bob@example.org");
    EXPECT_EQ(pBack->GetBCC(), "cy@example.org");
    EXPECT_EQ(pBack->GetSubject(), "Figures");
    EXPECT_EQ(pBack->GetData().GetPlainText(), "the body");
}

// A storage with one stream of the given text.
void PutStream(IStorage* pStorage, const char16_t* pName, const std::string& text)
{
    CComPtr<IStream> pStream;
    // STGM_CREATE replaces a stream that already has this name. The copy test relies on it when it
    // writes "Contents" a second time with other text. A failed ASSERT here returns to the caller,
    // which carries on.
    ASSERT_EQ(pStorage->CreateStream(pName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream), S_OK);
    ULONG nWritten = 0;
    ASSERT_EQ(pStream->Write(text.data(), static_cast<ULONG>(text.size()), &nWritten), S_OK);
    ASSERT_EQ(pStorage->Commit(0), S_OK);
}

std::string GetStream(IStorage* pStorage, const char16_t* pName)
{
    CComPtr<IStream> pStream;
    if (!pStorage || pStorage->OpenStream(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream) != S_OK)
        return "<none>";
    // One read of at most 4096 bytes is made, so a longer stream would come back cut. The string
    // is then shortened to the count read, and as nRead starts at 0 a read that delivers nothing
    // gives an empty text.
    std::string text(4096, '\0');
    ULONG nRead = 0;
    pStream->Read(text.data(), static_cast<ULONG>(text.size()), &nRead);
    text.resize(nRead);
    return text;
}

// The lambda fills the object's storage and its descriptive fields before the file is written. The
// checks cover both, because they are separate parts of the record.
TEST_P(KindsThroughFiles, OleObjectComesBackWithItsStorage)
{
    testsupport::CKindFile file("ole");
    const CQBXID id = file.Write<COleNode>(NT_OLE, GetParam().version, [](COleNode& item, auto&) {
        COleObjectData& object = item.GetOleObjectData();
        object.AllocateItemStorage();
        PutStream(object.GetStorage(), u"Contents", "drawing bytes");
        object.SetDrawAspect(4);
        object.SetType(OT_EMBEDDED);
        object.SetInitPathName("/drawings/a.odg");
    });
    auto* pBack = file.Read<COleNode>(id);
    ASSERT_NE(pBack, nullptr);
    const COleObjectData& back = pBack->GetOleObjectData();
    EXPECT_EQ(GetStream(back.GetStorage(), u"Contents"), "drawing bytes");
    // A loaded object has lock bytes under its storage again, not just the storage, as one made by
    // AllocateItemStorage does.
    EXPECT_NE(back.GetLockBytes(), nullptr);
    EXPECT_EQ(back.GetDrawAspect(), 4u);
    EXPECT_EQ(pBack->GetOleObjectType(), OT_EMBEDDED);
    EXPECT_EQ(back.GetInitPathName(), "/drawings/a.odg");
}

TEST_P(KindsThroughFiles, ShortcutRecordsLoadAsShortcutsWithoutATarget)
{
    testsupport::CKindFile file("shortcut");
    const CQBXID id = file.Write<CNoteNode>(NT_NOTE, GetParam().version, [&](CNoteNode& note, CDataFileDocument& doc) {
        note.SetCaption("Plans");
        auto* pShortcut = dynamic_cast<CShortcutNode*>(doc.GetDocument().CreateNode(NT_SHORTCUT, false));
        ASSERT_NE(pShortcut, nullptr);
        // FillFrom takes the caption and the target from the note. The target is checked while
        // still in the lambda, so the null found after loading is known to come from the round
        // trip and not from a failed fill.
        pShortcut->FillFrom(note, nullptr);
        doc.GetFileItem()->AddNode(pShortcut);
        EXPECT_EQ(pShortcut->GetShortcut(), &note);
    });
    ASSERT_NE(file.Read<CNoteNode>(id), nullptr);
    CShortcutNode* pShortcut = nullptr;
    CElement* pFile = file.ReadDocument().GetFileItem();
    // The shortcut's ID is not handed out of the lambda, so it is looked for among the children of
    // the file item by its type.
    for (long i = 0; i < pFile->GetChildren(0).GetCount(); ++i) {
        if (auto* p = dynamic_cast<CShortcutNode*>(pFile->GetChildren(0).GetNode(i)))
            pShortcut = p;
    }
    ASSERT_NE(pShortcut, nullptr);
    EXPECT_EQ(pShortcut->GetCaption(), "Plans");
    // The caption survives but the target does not, even though the note it pointed to was read
    // from the same file just above. Code that uses a loaded shortcut must expect a null target.
    EXPECT_EQ(pShortcut->GetShortcut(), nullptr);
    EXPECT_EQ(pShortcut->GetNodeType(), NT_SHORTCUT);
}

// Every test of the suite runs once for each format family, with the family's name as the end of
// the test name.
INSTANTIATE_TEST_SUITE_P(Families, KindsThroughFiles, testsupport::FormatFamilies(),
                         [](const auto& info) { return std::string(info.param.name); });

// --- OLE objects --------------------------------------------------------------------------

// The node-stream record of an item's object, as bytes.
std::vector<BYTE> ObjectRecord(COleObjectData& object)
{
    CSaveLoad saving(nullptr, nullptr, false, true);
    CQBXStreamHelper sh(&saving, NewMemoryStream());
    // The version has to be set before Save and must equal the one in LoadRecord, since the bytes
    // alone are handed over and nothing in this call chain tells the reader which version wrote
    // them.
    sh.SetStreamVersion(1104);
    object.Save(sh);
    return BytesOf(sh.GetStream());
}

// Loads a record made by ObjectRecord into the object and requires that nothing is left over. A
// reader that takes fewer bytes than were written would make whatever follows in a node stream
// start at the wrong place.
void LoadRecord(COleObjectData& object, const std::vector<BYTE>& bytes)
{
    CSaveLoad reading(nullptr, nullptr, false, true);
    CQBXStreamHelper sh(&reading, MemoryStreamOf(bytes));
    sh.SetStreamVersion(1104);
    object.Load(sh);
    EXPECT_EQ(sh.GetRemaining(), 0u);
}

TEST(OleObject, TheStoredBlockIsACompoundFileOlefileOpens)
{
    COleObjectData object;
    object.AllocateItemStorage();
    PutStream(object.GetStorage(), u"Contents", "0123456789");
    // The name starts with the character U+0001. The literal is split in two because a hex escape
    // takes in all hex digits that follow, and the C of CompObj would otherwise become part of the
    // number.
    PutStream(object.GetStorage(), u"\x01" u"CompObj", "class");
    const std::vector<BYTE> record = ObjectRecord(object);
    ASSERT_GT(record.size(), 8u);
    EXPECT_EQ(record[0], 1);   // a storage follows
    // The size stands low byte first in bytes 4 to 7, so 00 06 00 00 means 1536. The highest byte
    // is widened to an unsigned type before the shift, because a value of 0x80 or more shifted by
    // 24 would not fit a signed int.
    const std::uint32_t nSize = record[4] | record[5] << 8 | record[6] << 16 | static_cast<std::uint32_t>(record[7]) << 24;
    // The block begins at byte 8 and need not end the record, as other fields of the object can
    // follow it. The check also keeps the write below inside the vector.
    ASSERT_LE(8 + nSize, record.size());
    const std::string folder = testsupport::MakeTempFolder("oleblock");
    const std::string path = folder + "/block.cfb";
    // Only the block itself is written, without the 8 bytes before it, because a compound file
    // must start at the first byte of the file. The temporary stream closes here, before the
    // Python process opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(record.data() + 8), nSize);
    std::string output;
    const int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                            "import sys, olefile\n"
                                            "ole = olefile.OleFileIO(sys.argv[1])\n"
                                            "print(sorted('/'.join(e) for e in ole.listdir()))\n"
                                            "print(ole.openstream('Contents').read().decode())\n",
                                            path},
                                           &output);
    ASSERT_EQ(rc, 0) << output;
    EXPECT_EQ(output, "['\\x01CompObj', 'Contents']\n0123456789\n");
}

TEST(OleObject, AStorageWithoutLockBytesIsSavedWhole)
{
    COleObjectData source;
    source.AllocateItemStorage();
    PutStream(source.GetStorage(), u"Contents", "kept");
    COleObjectData object;
    // The object gets a storage but no lock bytes, so Save cannot take the compound file's bytes
    // straight from them and has to get the content from the storage. Source stays alive as the
    // maker of that storage until the end of the test.
    object.SetStorage(source.GetStorage());
    ASSERT_EQ(object.GetLockBytes(), nullptr);
    COleObjectData back;
    LoadRecord(back, ObjectRecord(object));
    EXPECT_EQ(GetStream(back.GetStorage(), u"Contents"), "kept");
}

TEST(OleObject, ACopyHasAStorageOfItsOwnAndNoDescription)
{
    COleObjectData source;
    source.AllocateItemStorage();
    PutStream(source.GetStorage(), u"Contents", "first");
    source.SetInitPathName("/from/here.ods");
    COleObjectData copy;
    // Assignment has two ways. With a storage in the source, the content goes into a new storage
    // and the path name is left behind; without one, the init type and the path name are what is
    // taken over.
    copy = source;
    ASSERT_NE(copy.GetStorage(), nullptr);
    EXPECT_NE(copy.GetStorage(), source.GetStorage());
    EXPECT_EQ(GetStream(copy.GetStorage(), u"Contents"), "first");
    EXPECT_EQ(copy.GetInitPathName(), "");
    // Writing to the source after the copy shows that the two storages share no bytes. Different
    // pointers alone would not prove that.
    PutStream(source.GetStorage(), u"Contents", "changed");
    EXPECT_EQ(GetStream(copy.GetStorage(), u"Contents"), "first");

    // Without a storage the description is what is copied.
    COleObjectData described;
    described.SetInitType(COleObjectData::createNewItem);
    described.SetInitPathName("/new.odt");
    COleObjectData second;
    second = described;
    EXPECT_EQ(second.GetStorage(), nullptr);
    EXPECT_EQ(second.GetInitType(), COleObjectData::createNewItem);
    EXPECT_EQ(second.GetInitPathName(), "/new.odt");
}

// Setting a picture makes a deep copy: a new memory block and, inside it, a new metafile. Copying
// just the block would leave two owners of one metafile handle.
TEST(OleObject, APictureIsCopiedWithItsMetafile)
{
    HDC dc = CreateMetaFileA(nullptr);
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 10, 10);
    HMETAFILE hMF = CloseMetaFile(dc);
    HGLOBAL hPicture = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pPicture = static_cast<METAFILEPICT*>(GlobalLock(hPicture));
    pPicture->mm = 8;
    pPicture->xExt = 100;
    pPicture->yExt = 50;
    pPicture->hMF = hMF;
    GlobalUnlock(hPicture);
    COleObjectData object;
    // The result 1 means the picture was taken. The handle passed in stays with the caller, which
    // is why the test frees it at the end.
    ASSERT_EQ(object.SetMetaFilePict(hPicture), 1);
    const auto* pCopy = static_cast<const METAFILEPICT*>(GlobalLock(object.GetMetaFilePict()));
    EXPECT_EQ(pCopy->mm, 8);
    EXPECT_EQ(pCopy->xExt, 100);
    EXPECT_NE(pCopy->hMF, hMF);
    // With a size of 0 and no buffer the call returns the number of bytes needed, so this compares
    // the lengths of the two metafiles and not their contents.
    EXPECT_EQ(GetMetaFileBitsEx(pCopy->hMF, 0, nullptr), GetMetaFileBitsEx(hMF, 0, nullptr));
    GlobalUnlock(object.GetMetaFilePict());
    // The metafile is a handle inside the block, and freeing the block does not delete it, so it
    // needs a call of its own. The object's copies are not touched by either call.
    DeleteMetaFile(hMF);
    GlobalFree(hPicture);
}

// A host main window that answers WM_QBX_GET_AS_DATA_SOURCE as told.
class OleHost : public testsupport::ModelTest {
protected:
    OleHost()
        : m_hMain(CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
              // Other messages are answered without touching the members. That matters because
              // m_hMain is initialised first, and messages sent while the window is being made
              // would find m_Requests not yet constructed.
              if (message != WM_QBX_GET_AS_DATA_SOURCE)
                  return 0;
              const auto* pRequest = reinterpret_cast<const CGetAsDataSourceRequest*>(wParam);
              // The request is stored by value, as wParam only carries a pointer to the sender's
              // structure and the tests look at it after the send has returned.
              m_Requests.push_back(*pRequest);
              return m_nAnswer;
          }))
    {
        SetMainWindow(m_hMain);
    }
    ~OleHost() override
    {
        // The window is taken out of its role before it is destroyed, so no later request is sent
        // to a dead handle or to a handler whose captured fixture is gone.
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    HWND m_hMain;
    LRESULT m_nAnswer = 1;
    std::vector<CGetAsDataSourceRequest> m_Requests;
};

TEST_F(OleHost, OnlyAnObjectWithAStorageGoesToTheHostForItsFormats)
{
    auto* pItem = dynamic_cast<COleNode*>(Make(NT_OLE));
    ASSERT_NE(pItem, nullptr);
    COleDataSource source;
    // Without a storage the item refuses by itself and the host is not asked, as the empty request
    // list shows.
    EXPECT_FALSE(pItem->GetAsDataSource(&source, 0));
    EXPECT_TRUE(m_Requests.empty());
    pItem->GetOleObjectData().AllocateItemStorage();
    // Even with a storage, a format that the host does not serve is turned down before any message
    // is sent. Format 0 and the embedded-object format are passed on, and the number reaches the
    // host unchanged.
    EXPECT_FALSE(pItem->GetAsDataSource(&source, CF_TEXT));
    EXPECT_TRUE(m_Requests.empty());
    EXPECT_TRUE(pItem->GetAsDataSource(&source, 0));
    EXPECT_TRUE(pItem->GetAsDataSource(&source, COleNode::GetEmbeddedObjectFormat()));
    ASSERT_EQ(m_Requests.size(), 2u);
    EXPECT_EQ(m_Requests[0].pSource, &source);
    EXPECT_EQ(m_Requests[0].pNode, pItem);
    EXPECT_EQ(m_Requests[0].nFormat, 0);
    EXPECT_EQ(m_Requests[1].nFormat, COleNode::GetEmbeddedObjectFormat());
    // An answer of 0 from the host becomes false for the caller, so the item does not claim
    // success merely because it sent the request.
    m_nAnswer = 0;
    EXPECT_FALSE(pItem->GetAsDataSource(&source, 0));
    // The item lists no formats of its own even though it has a storage and a host. A caller that
    // needs to know what is offered has to look at the data source after the request.
    CFORMATETCVector formats;
    pItem->GetAvailableFORMATETCs(formats);
    EXPECT_TRUE(formats.empty());
    // An OLE item is not similar even to itself, so a search for similar items does not match on
    // this kind.
    EXPECT_FALSE(pItem->IsSimilarTo(pItem, false, false));
}

TEST_F(OleHost, TheHostPutsTheStorageOnTheDataSourceAsACompoundFile)
{
    auto* pItem = dynamic_cast<COleNode*>(Make(NT_OLE));
    pItem->GetOleObjectData().AllocateItemStorage();
    PutStream(pItem->GetOleObjectData().GetStorage(), u"Contents", "object bytes");
    COleDataSource source;
    // PutOnDataSource is the host's half of the hand-over and is called directly here, without the
    // window. It takes the same request structure that the item sends.
    EXPECT_TRUE(COleNode::PutOnDataSource(CGetAsDataSourceRequest {&source, pItem, 0}));
    const std::string bytes = source.GetBytes(COleNode::GetEmbeddedObjectFormat());
    ASSERT_FALSE(bytes.empty());
    const std::string path = testsupport::MakeTempFolder("oleclip") + "/clip.cfb";
    // The clipboard bytes go to a file so that olefile, which shares no code with the storage
    // classes here, can judge whether they are a compound file.
    testsupport::WriteFile(path, bytes);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys, olefile\n"
                                       "print(olefile.OleFileIO(sys.argv[1]).openstream('Contents').read().decode())\n",
                                       path},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "object bytes\n");
    // Without a picture the object offers none.
    EXPECT_FALSE(source.HasFormat(CF_DIB));

    // A cached bitmap goes along as CF_DIB, its bytes as the object keeps them.
    oleobject::Presentation picture;
    picture.format = CF_DIB;
    BITMAPINFOHEADER header;
    header.biSize = 40;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // The size is 40 bytes of header plus one row of pixels: one pixel of 24 bits takes 3 bytes,
    // and rows are padded to a multiple of 4. The header is then copied over the first 40 bytes,
    // leaving 0x7F in the last 4.
    picture.data.assign(44, 0x7F);
    std::memcpy(picture.data.data(), &header, sizeof header);
    const std::vector<BYTE> stream = oleobject::MakePresentation(picture);
    PutStream(pItem->GetOleObjectData().GetStorage(), u"\u0002OlePres000", std::string(stream.begin(), stream.end()));
    COleDataSource withPicture;
    EXPECT_TRUE(COleNode::PutOnDataSource(CGetAsDataSourceRequest {&withPicture, pItem, 0}));
    // Comparing with the whole of picture.data shows that the wrapping added by MakePresentation
    // has been taken off again and that neither header nor pixels were altered.
    EXPECT_EQ(withPicture.GetBytes(CF_DIB), std::string(picture.data.begin(), picture.data.end()));
    // A fresh item has no storage, so there is nothing to put on the source and the call reports
    // false.
    COleNode empty;
    EXPECT_FALSE(COleNode::PutOnDataSource(CGetAsDataSourceRequest {&source, &empty, 0}));
}

// --- Shortcuts ----------------------------------------------------------------------------------

class Shortcut : public testsupport::ModelTest {};

TEST_F(Shortcut, TakesTargetAndCaptionAndForgetsADeletedTarget)
{
    CElement* pFile = Add(m_Doc.GetRootElement(), NT_FILE, "file");
    CElement* pNote = Add(pFile, NT_NOTE, "Plans");
    auto* pShortcut = dynamic_cast<CShortcutNode*>(Add(pFile, NT_SHORTCUT));
    ASSERT_NE(pShortcut, nullptr);
    EXPECT_EQ(pShortcut->GetShortcut(), nullptr);
    EXPECT_EQ(pShortcut->GetCaption(), "");
    EXPECT_FALSE(pShortcut->HasContent());
    EXPECT_EQ(pShortcut->GetSearchElementType(), 13);
    // Filling sets both the target and, as the note is an element with a caption, the shortcut's
    // caption. Before this call the shortcut has neither.
    EXPECT_TRUE(pShortcut->FillFrom(*pNote, nullptr));
    EXPECT_EQ(pShortcut->GetShortcut(), pNote);
    EXPECT_EQ(pShortcut->GetCaption(), "Plans");

    // Assigning one shortcut to another moves the target over but leaves the receiver's caption
    // alone, so "mine" stays while the target becomes the note.
    auto* pOther = dynamic_cast<CShortcutNode*>(Add(pFile, NT_SHORTCUT, "mine"));
    *pOther = *pShortcut;
    EXPECT_EQ(pOther->GetCaption(), "mine");
    EXPECT_EQ(pOther->GetShortcut(), pNote);

    ASSERT_TRUE(m_Doc.DeleteNode(pNote->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    // The shortcut must not keep a pointer to a deleted node. After the deletion it reports null,
    // the same state as a shortcut that was never filled.
    EXPECT_EQ(pShortcut->GetShortcut(), nullptr);
}

TEST_F(Shortcut, ANodeThatIsNoElementGivesTheTargetButNoCaption)
{
    // A minimal node that derives from CNode directly. It implements the functions needed to
    // create it but is not a CElement, so FillFrom finds no caption to take.
    struct CBareNode : CNode {
        NODETYPE GetNodeType() const override { return NT_NOTE; }
        CNode* Duplicate() const override { return nullptr; }
        std::string GetWebAddressToGo() override { return {}; }
        void CollectEMails(CStringSet&) const override {}
    };
    CBareNode bare;
    auto* pShortcut = dynamic_cast<CShortcutNode*>(Make(NT_SHORTCUT, "kept"));
    EXPECT_TRUE(pShortcut->FillFrom(bare, nullptr));
    // Outside the document the plain pointer is all there is.
    EXPECT_EQ(pShortcut->GetShortcut(), &bare);
    EXPECT_EQ(pShortcut->GetCaption(), "kept");
}

// --- Web pages ------------------------------------------------------------------------------------

class WebPage : public testsupport::ModelTest {};

TEST_F(WebPage, TheCaptionIsTheAddressWhenThereIsNoOther)
{
    auto* pPage = dynamic_cast<CWebPageNode*>(Make(NT_WEB_PAGE, "https://example.org/"));
    ASSERT_NE(pPage, nullptr);
    // The flag is cleared after the item is made, so the checks below see only what the getters
    // and SetTitle do to it.
    pPage->SetDirty(false, false, false);
    // With no address set, both getters fall back to the caption, and reading them does not make
    // the item dirty.
    EXPECT_EQ(pPage->GetURL(), "https://example.org/");
    EXPECT_EQ(pPage->GetLocationURL(), "https://example.org/");
    EXPECT_FALSE(pPage->IsDirty());
    // The title is already empty, so setting it to empty again is no change and leaves the flag
    // down. Only a text that differs raises it.
    pPage->SetTitle("");
    EXPECT_FALSE(pPage->IsDirty());
    pPage->SetTitle("Title");
    EXPECT_TRUE(pPage->IsDirty());
}

TEST_F(WebPage, AddressesThatDifferInCaseAreEqualData)
{
    auto* pOne = dynamic_cast<CWebPageNode*>(Make(NT_WEB_PAGE, "page"));
    auto* pTwo = dynamic_cast<CWebPageNode*>(Make(NT_WEB_PAGE, "page"));
    // Host and path both differ in case alone. The comparison ignores case for the whole address,
    // while a differing title still makes the items unequal.
    pOne->SetLocationURL("https://Example.org/A");
    pTwo->SetLocationURL("https://example.ORG/a");
    EXPECT_TRUE(pOne->IsDataEqual(pTwo, false));
    pTwo->SetTitle("different");
    EXPECT_FALSE(pOne->IsDataEqual(pTwo, false));
    EXPECT_THROW(CWebPageNode::CanCopyNodeData(pOne), CQBXException);
}

TEST(OfflineCopies, KeysIgnoreCaseAndTheFileIsPrivateAndGoesWithItsEntry)
{
    const std::string folder = testsupport::MakeTempFolder("offline");
    const std::string page = folder + "/saved.html";
    // The length is given because the text has a zero byte in it: 3 characters, the zero and 6
    // more make 10. Without it the string would end after "<p>" and the test would not show that
    // binary data is kept.
    std::ofstream(page, std::ios::binary) << std::string("<p>\0binary", 10);
    CWebPageNode item;
    item.SetLocationURL("https://example.org/");
    item.GetTypedURLArray().push_back("example.org");
    item.MakeURLOffline("https://Example.org/Page", page);
    EXPECT_TRUE(item.IsOfflineContentAvailable("https://example.org/page"));
    const std::string extracted = item.ExtractOfflineData("HTTPS://EXAMPLE.ORG/PAGE");
    ASSERT_FALSE(extracted.empty());
    EXPECT_EQ(testsupport::ReadFile(extracted), testsupport::ReadFile(page));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the path begins with the private folder and the prefix.
    EXPECT_EQ(extracted.rfind(xdg::GetPrivateTempFolder() + "/QB_OC", 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(extracted.c_str(), &st), 0);
    // Only the owner may read and write the extracted page. The mask removes the file type bits,
    // which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Extracting again writes the same file again.
    EXPECT_EQ(item.ExtractOfflineData("https://example.org/page"), extracted);

    // A missing file makes an entry without data.
    item.MakeURLOffline("https://gone.example/", folder + "/missing.html");
    // Availability speaks of the entry and not of its data: a file that could not be read still
    // gives an entry, with empty data. Callers cannot conclude from it that there is a page to
    // show.
    EXPECT_TRUE(item.IsOfflineContentAvailable("https://gone.example/"));
    EXPECT_TRUE(item.GetOfflineContent()["https://gone.example/"].GetData().empty());

    // A copied item keeps the address but takes neither the offline copies nor the typed
    // addresses, so the extracted file continues to belong to the first item alone.
    CWebPageNode copy(item);
    EXPECT_EQ(copy.GetLocationURL(), "https://example.org/");
    EXPECT_FALSE(copy.IsOfflineContentAvailable("https://example.org/page"));
    EXPECT_TRUE(copy.GetTypedURLArray().empty());

    // Removing the entry also deletes the file extracted from it. The key is given in yet another
    // case to show that removal finds entries the same way as the lookup does.
    item.RemoveOfflineContent("https://example.org/PAGE");
    EXPECT_NE(::access(extracted.c_str(), F_OK), 0);
    EXPECT_FALSE(item.IsOfflineContentAvailable("https://example.org/page"));
}

TEST(OfflineCopies, ALinkPlantedAtTheCopysNameIsNotWrittenThrough)
{
    const std::string folder = testsupport::MakeTempFolder("offlinelink");
    const std::string victim = folder + "/victim";
    std::ofstream(victim) << "untouched";
    COfflineContent content;
    char name[64];
    // The file name is built from the object's own address in upper-case hex, so an object at
    // 0x7F10 would use /QB_OC7F10.dat. This lets the test work out the name before Extract is
    // called, and it must follow the format used there.
    std::snprintf(name, sizeof name, "/QB_OC%lX.dat", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&content)));
    const std::string planted = xdg::GetPrivateTempFolder() + name;
    ::unlink(planted.c_str());
    // The link needs a free name, since symlink fails when something is already there; that is why
    // any older file is unlinked first.
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    // A name already taken by a link makes Extract return an empty path. The file behind the link
    // keeps its text, and nothing is entered in the list of extracted files.
    EXPECT_EQ(content.Extract(), "");
    EXPECT_EQ(testsupport::ReadFile(victim), "untouched");
    EXPECT_TRUE(content.GetFiles().empty());
    ::unlink(planted.c_str());
    // With the name free the copy is written.
    EXPECT_EQ(content.Extract(), planted);
}

TEST(OfflineCopies, HashIsTimesThirtyThreePlusTheUpperCase)
{
    EXPECT_EQ(CStringNoCase("").Hash(), 0u);
    // Worked out, 'A' is 65 and 'B' is 66, so the hash is 65 * 33 + 66 = 2211. Keys that compare
    // equal without regard to case must have equal hashes, or a hashed lookup would miss them.
    EXPECT_EQ(CStringNoCase("ab").Hash(), static_cast<std::size_t>('A' * 33 + 'B'));
    EXPECT_EQ(CStringNoCase("ab").Hash(), CStringNoCase("AB").Hash());
    EXPECT_TRUE(CStringNoCase("Mixed") == CStringNoCase("mIXED"));
}

// --- Reports ------------------------------------------------------------------------------------------

class Report : public testsupport::ModelTest {};

TEST_F(Report, ANewReportIsEmptyRTFWithoutADestination)
{
    auto* pReport = dynamic_cast<CReportNode*>(Make(NT_REPORT));
    ASSERT_NE(pReport, nullptr);
    EXPECT_EQ(pReport->GetDestination(), rptdUnknown);
    EXPECT_EQ(pReport->GetMarker(), "");
    EXPECT_EQ(pReport->GetTo(), "");
    // A new report already has its text type set to RTF while the body is empty, so the type alone
    // does not tell that there is any text.
    EXPECT_EQ(pReport->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_TRUE(pReport->GetData().IsEmpty());
    EXPECT_EQ(pReport->NodeTypeName(), "Report");
}

TEST_F(Report, ASetterRaisesItsEventOnlyForAChangedText)
{
    CElement* pFile = Add(m_Doc.GetRootElement(), NT_FILE, "file");
    auto* pReport = dynamic_cast<CReportNode*>(Add(pFile, NT_REPORT, "report"));
    pReport->SetTo("ann@example.org");
    // The first SetTo has raised the flag and its events. Both are cleared so that the repeated
    // call is judged on its own.
    pReport->SetDirty(false, false, false);
    ClearEvents();
    pReport->SetTo("ann@example.org");
    EXPECT_TRUE(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}).empty());
    EXPECT_FALSE(pReport->IsDirty());
    // A change of case alone counts as a change here, unlike the comparison of web page addresses,
    // so the event is raised and the report becomes dirty.
    pReport->SetTo("Ann@example.org");
    EXPECT_EQ(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}), Brackets({CQBEvent::ET_PROPERTY_CHANGED}));
    EXPECT_TRUE(pReport->IsDirty());
}

TEST_F(Report, CollectsTheAddressesOfTheThreeLinesButNotOfBodyOrSubject)
{
    auto* pReport = dynamic_cast<CReportNode*>(Make(NT_REPORT, "report"));
    pReport->SetTo("to@example.org");
    // The line holds a display name besides the address. Only the address between the angle
    // brackets may end up in the set.
    pReport->SetCC("Cee <cc@example.org>");
    pReport->SetBCC("bcc@example.org");
    pReport->SetSubject("subject@example.org");
    pReport->GetData().SetTextData("body@example.org", true, true);
    CStringSet found;
    pReport->CollectEMails(found);
    // Comparing the whole set also proves what is absent: the addresses in the subject and in the
    // body would show up as extra members.
    EXPECT_EQ(found, (std::set<std::string> {"to@example.org", "cc@example.org", "bcc@example.org"}));
}

TEST_F(Report, SimilarOnlyWithTheSameDestination)
{
    auto* pOne = dynamic_cast<CReportNode*>(Make(NT_REPORT, "r"));
    auto* pTwo = dynamic_cast<CReportNode*>(Make(NT_REPORT, "r"));
    EXPECT_TRUE(pOne->IsSimilarTo(pTwo, false, false));
    // Captions and everything else are equal, so the destination alone decides. A null partner is
    // answered with false and not followed.
    pTwo->SetDestination(static_cast<EReportDestination>(3));
    EXPECT_FALSE(pOne->IsSimilarTo(pTwo, false, false));
    EXPECT_FALSE(pOne->IsSimilarTo(nullptr, false, false));
}

// --- The fuzz targets' corpora ---------------------------------------------------------------

using testsupport::CorpusFile;

// The names serve as folder names below the corpus folder and choose the exercise in the test
// below, so a new entry needs a folder with seeds and a branch there.
constexpr const char* kCorpusTargets[] = {"pagekinds", "htmlpictures"};

std::vector<CorpusFile> CorpusOfPageKinds()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets);
}

class PageKindsCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(PageKindsCorpus, ReadsCleanlyAndWritesBack)
{
    const CorpusFile& f = GetParam();
    // The path is put together from the target and the file name, in the same layout that
    // CorpusFiles is given to search.
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Whatever is not "pagekinds" goes to the picture reader. That holds while the list has just
    // these two targets; a third would silently be run through the wrong reader.
    if (f.target == "pagekinds")
        EXPECT_TRUE(ExercisePageKindRecord(p, bytes.size()));
    else
        EXPECT_TRUE(ExerciseHtmlPictureSources(p, bytes.size()));
}

// A target without files would produce no parameterised tests and so no failure. This test makes
// an empty or misplaced corpus folder visible and names what is missing.
TEST(PageKindsCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(CorpusOfPageKinds(), kCorpusTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PageKindsCorpus, ::testing::ValuesIn(CorpusOfPageKinds()),
                         testsupport::CorpusFileName());

}  // namespace
