// An item's text through a pooled editor and back into a data file, with
// the files and pictures embedded in it.
#include "itempanes/QBTer.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/frame.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// The streams under "Attachments" of a data file, as python3-olefile
// lists them: the last part of each path, sorted.
std::vector<std::string> AttachmentStreams(const std::string& path)
{
    // Lists what really lies in the saved file by a reader independent of the code under test. The
    // script keeps streams exactly three names deep, Attachments first, and prints the last name,
    // so streams at another depth do not show up in the result.
    std::string output;
    int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                      "import sys, olefile\n"
                                      "ole = olefile.OleFileIO(sys.argv[1])\n"
                                      "out = sorted(e[-1] for e in ole.listdir(streams=True, storages=False)\n"
                                      "             if e[0] == 'Attachments' and len(e) == 3)\n"
                                      "print('\\n'.join(out))\n",
                                      path},
                                     &output);
    // Not fatal: after a failed run the function still returns whatever was printed, and the
    // output in the message tells why.
    EXPECT_EQ(rc, 0) << output;
    std::vector<std::string> lines = testsupport::SplitLines(output);
    // With no streams the script still prints one newline. Dropping the blank lines turns that
    // into an empty vector, which the callers test with empty().
    lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
    return lines;
}

// Stands in for the window that borrows an editor from the pool and for the item that supplies the
// attachment folder. Both selection queries go to the borrowed editor and give 0 as long as none
// is set, so the owner can be handed to the pool before it has its editor.
class COwner : public CTextEditorWindowOwner, public IAttachmentContainer {
public:
    int GetSelection(long* s, long* e) const override { return m_pEditor ? m_pEditor->GetSelection(s, e) : 0; }
    int GetSelection(long* l1, int* c1, long* l2, int* c2) const override
    {
        return m_pEditor ? m_pEditor->GetSelection(l1, c1, l2, c2) : 0;
    }
    std::string GetAttachmentFolderPath() override { return m_sFolder; }
    CQBTer* m_pEditor = nullptr;
    std::string m_sFolder;
};

// Each test gets a real data file in a temporary folder, one note in it, and an editor borrowed
// from a pool. A typical test fills the note's data and list, calls Load, changes the text in the
// editor, calls Save, and then looks at the list, the item's folder or the data file.
class NoteText : public ::testing::Test {
protected:
    NoteText()
        : m_sRoot(testsupport::MakeTempFolder("notetext")), m_sPath(m_sRoot + "/notes.wd3"),
          m_File(&m_Options), m_Pool(m_Frame, 1, 2)
    {
        // ItemFolder builds its path from this same location, so the two must change together. The
        // folder itself is not made here: a test that puts files there before the editor does has
        // to create it first.
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_sRoot + "/att");
        m_Frame.SetDocument(&m_File.GetDocument());
        // The note has to exist before the owner's folder is set further down, because that path
        // ends in the note's id.
        m_pNote = dynamic_cast<CNoteNode*>(m_File.GetDocument().CreateNode(NT_NOTE, true));
        m_pNote->SetCaption("Note");
        m_File.GetFileItem()->AddNode(m_pNote);
        ::mkdir((m_sRoot + "/source").c_str(), 0700);
        EXPECT_EQ(m_File.Create(m_sPath), S_OK);
        m_Pool.PrepareEditorWindows();
        // The owner is passed in first and learns of its editor on the next line. The document and
        // the attachment container are set before a test can call Load.
        m_pEditor = m_Pool.AssignEditorWindow(m_Owner);
        m_Owner.m_pEditor = m_pEditor;
        m_Owner.m_sFolder = ItemFolder();
        m_pEditor->SetQBX(&m_File.GetDocument());
        m_pEditor->SetAttachmentContainer(&m_Owner);
    }
    ~NoteText() override
    {
        // The editor goes back to the pool before the pool destroys its windows. Both steps stand
        // in the destructor's body because the owner, pool, frame and document are still alive
        // there.
        m_Pool.FreeEditorWindow(m_Owner);
        m_Pool.DestroyEditorWindows();
    }

    // Writes a file beside the item's folder, never in it, so a test can tell a copy made by the
    // editor from the original.
    std::string Source(const std::string& name, const std::string& bytes)
    {
        std::string path = m_sRoot + "/source/" + name;
        testsupport::WriteFile(path, bytes);
        return path;
    }
    std::string ItemFolder() const { return m_sRoot + "/att/" + m_pNote->GetID().GetIDString(); }
    CMsgData& Data() { return m_pNote->GetData(); }
    CTXAttachments& List() { return Data().GetAttachments(); }
    // Hands over the note's own data and attachment list, so records changed by the load are seen
    // through List(). The null is the flag for an empty body; tests that want it call LoadContent
    // themselves.
    void Load() { m_pEditor->LoadContent(Data(), m_pNote, &List(), 1, nullptr); }
    void Save() { m_pEditor->SaveContent(&Data(), m_pNote, &List(), 1); }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < List().Count(); ++i)
            names.push_back(List()[i]->GetFileName());
        // Sorted bytewise so that expectations do not depend on the list's order; capitals come
        // first, as in Report.txt before photo.png.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Body()
    {
        CRowBytes body;
        Data().GetBuffer(body);
        // The body is taken as raw bytes with an explicit length, without relying on a closing
        // zero.
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }

    // Declared first, so it is in place before the document and the windows are built and goes
    // after them. Questions to the user are recorded instead of shown.
    ui::CScopedHeadlessPrompt m_Prompt;
    // The order of these members matters: the path is built from the root, the document takes a
    // pointer to the options, and the pool takes the frame. Members are initialised in the order
    // of declaration, whatever the constructor's list says.
    std::string m_sRoot, m_sPath;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File;
    ui::CRecordingFrame m_Frame;
    CTextEditorWindowsManager m_Pool;
    COwner m_Owner;
    CNoteNode* m_pNote = nullptr;
    CQBTer* m_pEditor = nullptr;
};

TEST_F(NoteText, TwoFilesAndAPictureGoIntoTheItemsStorageOnce)
{
    std::string rtf = "{\\rtf1\\ansi Before the files.\\par After them.}";
    Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    std::string report = Source("Report.txt", "the report");
    std::string table = Source("table.csv", "a,b\n1,2\n");
    std::string picture = Source("photo.png", testimages::MakePng(4, 3, 200, 10, 10));
    // The plain pointers are kept so that the test can see the load change these very records,
    // such as the path of a and the position of c.
    auto* a = new CTXFileAttachment(m_pNote, Data().GetNextAttID(), report);
    a->SetAbsTextPosition(0);
    auto* b = new CTXFileAttachment(m_pNote, Data().GetNextAttID(), table);
    b->SetAbsTextPosition(7);
    auto* c = new CTXPictureAttachment(m_pNote, Data().GetNextAttID(), picture);
    // The first paragraph, "Before the files.", has 17 characters, so 17 is its end, 7 is the
    // start of "the", and 0 is the start of the text. The three objects thus go in at the front,
    // in the middle and at the end of one paragraph.
    c->SetAbsTextPosition(17);
    c->SetViewAsImage(true);
    List().Add(a);
    List().Add(b);
    List().Add(c);

    Load();
    ASSERT_EQ(m_pEditor->GetAttachmentsCount(), 3);
    // The files outside the item's folder were copied into it.
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/Report.txt"), "the report");
    EXPECT_EQ(a->GetFilePath(), ItemFolder() + "/Report.txt");
    // Both start as true so that a false afterwards proves the call has set it.
    bool isIcon = true, isThumbnail = true;
    long line = 0, column = 0;
    // The record's position is read after the load, when it has to point at the picture's own
    // character; the font id found there identifies the object.
    TerAbsToRowCol(m_pEditor->GetTerWindow(), c->GetAbsTextPosition(), &line, &column);
    EXPECT_TRUE(m_pEditor->IsPicture(TerGetFontId(m_pEditor->GetTerWindow(), line, column), isIcon, isThumbnail));
    EXPECT_FALSE(isIcon);

    // An edit, then the save.
    TerSetCursorPos(m_pEditor->GetTerWindow(), -1, 0, FALSE);
    TerInsertText(m_pEditor->GetTerWindow(), " Edited.", TRUE);
    Save();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Report.txt", "photo.png", "table.csv"}));
    std::string body = Body();
    EXPECT_NE(body.find("Edited."), std::string::npos);
    EXPECT_EQ(body.find(m_sRoot), std::string::npos) << "the body names its files by bare name";
    EXPECT_NE(body.find("Report.txt"), std::string::npos);
    EXPECT_NE(m_pNote->GetPlainText().find("Edited."), std::string::npos);
    m_pNote->SetDirty(true, true, true);
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    std::vector<std::string> first = AttachmentStreams(m_sPath);
    // The data file holds the names in lower case, Report.txt as report.txt, while the list above
    // keeps the user's spelling. That also moves it behind photo.png in the sorted result.
    EXPECT_EQ(first, (std::vector<std::string>{"photo.png", "report.txt", "table.csv"}));

    // Again through the editor: nothing new is written.
    Load();
    EXPECT_EQ(m_pEditor->GetAttachmentsCount(), 3);
    Save();
    EXPECT_EQ(List().Count(), 3);
    // Marked as changed again, so that the equal stream list below comes from a note that was up
    // for writing, not from one left out as unchanged.
    m_pNote->SetDirty(true, true, true);
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    EXPECT_EQ(AttachmentStreams(m_sPath), first);
    // Three files, not six: a second load finds the files already in the item's folder and must
    // not copy them again under new names.
    EXPECT_EQ(testsupport::ListFolder(ItemFolder()).size(), 3u);
}

TEST_F(NoteText, APathInLoadedTextPointingElsewhereIsNotRead)
{
    std::string secret = Source("secret.txt", "not for the data file");
    // A text from elsewhere whose object names an outside file.
    std::string rtf;
    {
        // The foreign text is made by a separate editor with no note or attachment list. The block
        // ends its life before the fixture's editor loads the result.
        CQBTer other;
        ASSERT_TRUE(other.Create(0, RECT{0, 0, 100, 100}, nullptr, 9));
        // The qualified name is needed: inside a test the fixture's own Load, which takes no
        // arguments, hides the helper.
        itempanes_test::Load(other, "x");
        TerSetCursorPos(other.GetTerWindow(), -1, 0, FALSE);
        ASSERT_GT(TerInsertObjectFile(other.GetTerWindow(), secret.c_str(), 0, TRUE, 0, 0, nullptr), 0);
        long size = 0;
        HGLOBAL block = other.GetHandle(&size);
        // The block's size comes from GetHandle, and the bytes are copied out before it is
        // unlocked and freed; the handle belongs to the caller.
        rtf.assign(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(size));
        GlobalUnlock(block);
        GlobalFree(block);
    }
    // Makes sure the text really names the outside file. Without that, the empty list and storage
    // below would prove nothing.
    ASSERT_NE(rtf.find("secret.txt"), std::string::npos);
    Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    Load();
    Save();
    // The object came with the text and not from the user, so the save makes no record for it,
    // unlike a file put in by InsertAttachment.
    EXPECT_EQ(List().Count(), 0);
    EXPECT_FALSE(testsupport::FileExists(ItemFolder() + "/secret.txt"));
    m_pNote->SetDirty(true, true, true);
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    EXPECT_TRUE(AttachmentStreams(m_sPath).empty());
}

TEST_F(NoteText, AFileTheUserPutsInIsCopiedUnderAFreeName)
{
    Load();
    // Another file of that name already waits in the item's folder.
    ::mkdir((m_sRoot + "/att").c_str(), 0700);
    ::mkdir(ItemFolder().c_str(), 0700);
    testsupport::WriteFile(ItemFolder() + "/notes.txt", "the older file");
    std::string added = Source("notes.txt", "the user's file");
    ASSERT_TRUE(m_pEditor->InsertAttachment(added.c_str(), CTXAttachment::ATT_FILE, false, nullptr));
    Save();
    ASSERT_EQ(List().Count(), 1);
    std::string name = List()[0]->GetFileName();
    // The test fixes just that the name differs, not how the free name is formed; the contents
    // below show that neither file has replaced the other.
    EXPECT_NE(name, "notes.txt");
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/notes.txt"), "the older file");
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/" + name), "the user's file");
}

// The reconcile cases: what the list and the text hold after a load and a
// save.
TEST_F(NoteText, ARecordWhoseObjectWasDeletedGoesAtTheSave)
{
    std::string kept = Source("kept.txt", "k");
    std::string gone = Source("gone.txt", "g");
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), kept));
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), gone));
    Load();
    ASSERT_EQ(m_pEditor->GetAttachmentsCount(), 2);
    // Delete the object of gone.txt.
    HWND ter = m_pEditor->GetTerWindow();
    CTerFontItr it(ter, 0x80);
    for (it.First(); it.IsValid(); it.Next()) {
        std::u16string name;
        TerGetObjectFileName(ter, it.Current(), name);
        if (name == u"gone.txt") {
            // An object takes one character of the text, so the block runs from pos to pos + 1.
            // With -1 as column the numbers count as text positions, not as lines.
            long pos = it.GetCurrentTextPos();
            TerSelectBlock(ter, pos, -1, pos + 1, -1, FALSE);
            // The loop ends right after this, because the deletion changes the text that the
            // iterator walks over.
            TerDeleteSelection(ter, FALSE);
            break;
        }
    }
    Save();
    // The save goes by the objects still in the text: the record of gone.txt was in the list at
    // the load and is dropped for want of its object.
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept.txt"}));
}

TEST_F(NoteText, AMissingFileIsNeitherPutInNorCopied)
{
    // The path lies in the source folder but the file is never written there, so the load meets a
    // record with nothing behind it.
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), m_sRoot + "/source/missing.txt"));
    Load();
    EXPECT_EQ(m_pEditor->GetAttachmentsCount(), 0);
    EXPECT_FALSE(testsupport::FileExists(ItemFolder() + "/missing.txt"));
}

TEST_F(NoteText, APictureWithoutAFileNameStaysAndIsNamedAtTheSave)
{
    std::string png = testimages::MakePng(2, 2, 0, 0, 255);
    std::string rtf = "{\\rtf1\\ansi Picture: {\\pict\\pngblip\\picw2\\pich2 " + testimages::Hex(png) + "}}";
    Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    Load();
    HWND ter = m_pEditor->GetTerWindow();
    CTerFontItr it(ter, 0x80);
    ASSERT_TRUE(it.First());
    // Taken before the save, since the new name is made from the font id: a picture with id 5
    // becomes 5.png.
    int font = it.Current();
    Save();
    ASSERT_EQ(List().Count(), 1);
    std::string name = std::to_string(font) + ".png";
    EXPECT_EQ(List()[0]->GetFileName(), name);
    // The file holds exactly the PNG whose hex digits went into the body; the picture is not
    // encoded anew on its way out.
    EXPECT_EQ(testsupport::ReadFile(ItemFolder() + "/" + name), png);
    std::u16string objectName;
    // The text's object must get the same name as the record, or the next load could not match the
    // two.
    ASSERT_TRUE(TerGetObjectFileName(ter, font, objectName));
    EXPECT_EQ(objectName, Utf8ToUtf16(name));
}

TEST_F(NoteText, AnObjectWithoutARecordGetsOneAtTheSave)
{
    Load();
    std::string added = Source("added.txt", "a");
    ASSERT_TRUE(m_pEditor->InsertAttachment(added.c_str(), CTXAttachment::ATT_FILE, false, nullptr));
    Save();
    ASSERT_EQ(List().Count(), 1);
    EXPECT_EQ(List()[0]->GetFileName(), "added.txt");
    // The file went into an empty text, so its object is the first character, at position 0.
    EXPECT_EQ(List()[0]->GetAbsTextPosition(), 0);
    EXPECT_FALSE(List()[0]->GetViewAsImage());
}

TEST_F(NoteText, AnEmptyBodyLoadsEmptyAndSaysSo)
{
    int loadedEmpty = 0;
    // Called directly because the fixture's Load passes null for the flag. The new note has no
    // body, and that must leave an editor that can be typed in.
    m_pEditor->LoadContent(Data(), m_pNote, &List(), 1, &loadedEmpty);
    EXPECT_EQ(loadedEmpty, 1);
    EXPECT_FALSE(m_pEditor->IsReadOnly());
    EXPECT_EQ(m_pEditor->GetTotalLength(), 0);
}

TEST_F(NoteText, AnItemThatCrashedItsViewShowsItsPlainTextReadOnly)
{
    // The rich body says "Rich" and the plain text "Plain", so the line found in the editor tells
    // which of the two was shown.
    std::string rtf = "{\\rtf1\\ansi {\\b Rich} body}";
    Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "Plain body", true,
                      true);
    m_pNote->SetCrashOnShowView(true);
    int loadedEmpty = 0;
    // Two loads in a row: the mark on the note must hold for the second one as well.
    Load();
    m_pEditor->LoadContent(Data(), m_pNote, &List(), 1, &loadedEmpty);
    EXPECT_EQ(loadedEmpty, 0);
    EXPECT_TRUE(m_pEditor->IsReadOnly());
    EXPECT_EQ(Lines(*m_pEditor), "Plain body");
}

TEST_F(NoteText, APlainTextBodyDropsTheObjectPlaceholders)
{
    Data().SetTextData("plain words", true, true);
    ASSERT_EQ(Data().GetType(), CMsgData::MDT_TEXT);
    Load();
    std::string added = Source("in.txt", "i");
    // The cursor goes to the end first, so the file's object lands behind the words and the stored
    // text can be checked to begin with them.
    TerSetCursorPos(m_pEditor->GetTerWindow(), -1, 0, FALSE);
    ASSERT_TRUE(m_pEditor->InsertAttachment(added.c_str(), CTXAttachment::ATT_FILE, false, nullptr));
    Save();
    EXPECT_EQ(Data().GetType(), CMsgData::MDT_TEXT);
    std::string text;
    Data().GetTextData(text);
    EXPECT_EQ(text.find('\x18'), std::string::npos);
    // A search from the end limited to position 0 matches at the very start or not at all, so 0
    // means "begins with".
    EXPECT_EQ(text.rfind("plain words", 0), 0u);
}

TEST_F(NoteText, AnHtmlBodyIsSavedAsRtf)
{
    Data().SetHTMLData("<html><body><p>web <b>words</b></p></body></html>", true);
    ASSERT_EQ(Data().GetType(), CMsgData::MDT_HTML);
    Load();
    Save();
    // An HTML body changes its type at the save, whereas a plain text body keeps its own.
    EXPECT_EQ(Data().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(Body().rfind("{\\rtf", 0), 0u);
    EXPECT_NE(m_pNote->GetPlainText().find("web words"), std::string::npos);
}

// The object of the text whose file name is the name.
int ObjectNamed(HWND ter, const std::u16string& name)
{
    // Returns the font id of the first object with exactly this name, or 0 if there is none.
    // Callers check for more than 0 before using the id, as 0 stands for ordinary text.
    CTerFontItr it(ter, 0x80);
    for (it.First(); it.IsValid(); it.Next()) {
        std::u16string n;
        if (TerGetObjectFileName(ter, it.Current(), n) && n == name)
            return it.Current();
    }
    return 0;
}

TEST_F(NoteText, AnEmbeddedFileOpensThroughTheOpenerFromTheItemsFolder)
{
    ui::CScopedRecordingOpener opener;
    std::string report = Source("report.txt", "the report");
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), report));
    Load();
    int font = ObjectNamed(m_pEditor->GetTerWindow(), u"report.txt");
    ASSERT_GT(font, 0);
    EXPECT_TRUE(m_pEditor->OpenAttachment(font, m_pNote, &List()));
    // The target is the copy in the item's folder, not the source the record was made with; the
    // load has moved the record over to the copy.
    EXPECT_EQ(opener.GetTargets(), (std::vector<std::string>{ItemFolder() + "/report.txt"}));
    EXPECT_FALSE(m_pEditor->OpenAttachment(9999, m_pNote, &List()));   // no such object
}

TEST_F(NoteText, AnEmbeddedScriptIsNeverOpened)
{
    ui::CScopedRecordingOpener opener;
    std::string script = Source("tool.sh", "#!/bin/sh\necho run\n");
    std::string entry = Source("start.desktop", "[Desktop Entry]\nExec=true\n");
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), script));
    List().Add(new CTXFileAttachment(m_pNote, Data().GetNextAttID(), entry));
    Load();
    HWND ter = m_pEditor->GetTerWindow();
    // True although nothing is opened: the request counts as dealt with once the user has been
    // told. False is for an id with no object behind it, as in the test above.
    EXPECT_TRUE(m_pEditor->OpenAttachment(ObjectNamed(ter, u"tool.sh"), m_pNote, &List()));
    EXPECT_TRUE(m_pEditor->OpenAttachment(ObjectNamed(ter, u"start.desktop"), m_pNote, &List()));
    EXPECT_TRUE(opener.GetTargets().empty());
    auto records = m_Prompt.GetRecords();
    // One message for each refused file, in the order of the two calls.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].text.find("tool.sh"), std::string::npos);
}

}  // namespace

namespace {

std::u16string NameOf(HWND ter, int font)
{
    std::u16string name;
    TerGetObjectFileName(ter, font, name);
    return name;
}

// Reads from the stream's current position until a read fails or brings nothing, so short reads do
// no harm. The stream is not released here; that stays with the caller.
std::string StreamBytes(IStream* stream)
{
    std::string bytes;
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        bytes.append(buffer, read);
    return bytes;
}

}  // namespace

// Bare names become full paths only for files that exist in the item's
// folder, and back only for files inside it; a path elsewhere stays.
TEST_F(NoteText, ObjectNamesTurnFullAndBareAroundTheClipboard)
{
    Load();
    ::mkdir((m_sRoot + "/att").c_str(), 0700);
    ::mkdir(ItemFolder().c_str(), 0700);
    const std::string inside = ItemFolder() + "/kept.txt";
    testsupport::WriteFile(inside, "kept");
    const std::string outside = Source("outside.txt", "outside");
    HWND ter = m_pEditor->GetTerWindow();
    ASSERT_TRUE(m_pEditor->InsertAttachment(inside.c_str(), CTXAttachment::ATT_FILE, true, nullptr));
    ASSERT_TRUE(m_pEditor->InsertAttachment(outside.c_str(), CTXAttachment::ATT_FILE, false, nullptr));
    const std::string gone = ItemFolder() + "/gone.txt";
    testsupport::WriteFile(gone, "soon gone");
    // The file has to exist while it is put in and is deleted straight after. That leaves an
    // object with a bare name and no file, the case where the name must not be turned into a path.
    ASSERT_TRUE(m_pEditor->InsertAttachment(gone.c_str(), CTXAttachment::ATT_FILE, true, nullptr));
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    const int kept = ObjectNamed(ter, u"kept.txt");
    // Put in with false, the outside file keeps its full path as the object's name until a save,
    // so it is looked up by that path; the other two already bear bare names.
    const int far = ObjectNamed(ter, Utf8ToUtf16(outside));
    const int missing = ObjectNamed(ter, u"gone.txt");
    ASSERT_GT(kept, 0);
    ASSERT_GT(far, 0);
    ASSERT_GT(missing, 0);

    // False turns bare names into full paths and true turns them back. Without a note there is no
    // folder to go by, and the names stay as they are.
    m_pEditor->ResetRTFAttachmentPathes(m_pNote, false);
    EXPECT_EQ(NameOf(ter, kept), Utf8ToUtf16(inside));
    EXPECT_EQ(NameOf(ter, far), Utf8ToUtf16(outside));
    EXPECT_EQ(NameOf(ter, missing), u"gone.txt");
    m_pEditor->ResetRTFAttachmentPathes(m_pNote, true);
    EXPECT_EQ(NameOf(ter, kept), u"kept.txt");
    EXPECT_EQ(NameOf(ter, far), Utf8ToUtf16(outside));
    m_pEditor->ResetRTFAttachmentPathes(nullptr, false);
    EXPECT_EQ(NameOf(ter, kept), u"kept.txt");

    // Copy: the clipboard's RTF names the file in full, the text keeps its
    // bare name and is not modified by the copy.
    itempanes_test::CTestClipboard clipboard;
    // The editor library holds a pointer to this local object, so it has to be set back to null
    // before the test ends.
    TerSetClipboard(&clipboard);
    // Cleared so that the checks below can tell the copy, which must leave the text unmodified
    // although it rewrites names for a moment, from the cut, which modifies it.
    m_pEditor->SetModify(FALSE);
    m_pEditor->SelectAll();
    EXPECT_TRUE(m_pEditor->CopySel(m_pNote));
    EXPECT_NE(clipboard.m_sRtf.find("kept.txt"), std::string::npos);
    EXPECT_NE(clipboard.m_sRtf.find(m_sRoot), std::string::npos) << "the copy names the file in full";
    EXPECT_EQ(NameOf(ter, kept), u"kept.txt");
    EXPECT_FALSE(m_pEditor->GetModify());
    EXPECT_TRUE(m_pEditor->CutSel(m_pNote));
    EXPECT_EQ(m_pEditor->GetAttachmentsCount(), 0);
    EXPECT_TRUE(m_pEditor->GetModify());
    TerSetClipboard(nullptr);
}

TEST_F(NoteText, APicturesBytesComeOutOfItsFileOrOfTheText)
{
    const std::string png = testimages::MakePng(3, 2, 10, 200, 10);
    std::string rtf = "{\\rtf1\\ansi {\\pict\\pngblip\\picw3\\pich2 " + testimages::Hex(png) + "}}";
    Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    Load();
    HWND ter = m_pEditor->GetTerWindow();
    CTerFontItr it(ter, 0x80);
    ASSERT_TRUE(it.First());
    const int font = it.Current();

    // Without a file name there is nothing to hand out.
    std::string name = "x";
    IStream* stream = nullptr;
    EXPECT_FALSE(m_pEditor->GetAttachment(font, name, &stream));
    EXPECT_TRUE(name.empty());

    // A bare name whose file is not there: the picture itself, named by its font id.
    TerSetObjectFileName(ter, font, u"missing.png");
    EXPECT_FALSE(m_pEditor->GetAttachment(font, name, nullptr)) << "a bare name is no full path";
    // The same bare name succeeds once a stream is asked for, because then the picture's bytes can
    // be taken from the text.
    ASSERT_TRUE(m_pEditor->GetAttachment(font, name, &stream));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(name, std::to_string(font) + ".png");
    EXPECT_EQ(StreamBytes(stream), png);
    // The stream is handed over with a reference that the caller has to give up.
    stream->Release();

    // A full path that exists: that file's bytes.
    const std::string file = Source("shown.png", "the file's own bytes");
    TerSetObjectFileName(ter, font, Utf8ToUtf16(file).c_str());
    EXPECT_TRUE(m_pEditor->GetAttachment(font, name, nullptr));
    ASSERT_TRUE(m_pEditor->GetAttachment(font, name, &stream));
    EXPECT_EQ(name, file);
    EXPECT_EQ(StreamBytes(stream), "the file's own bytes");
    stream->Release();

    // Text is no picture.
    EXPECT_FALSE(m_pEditor->GetAttachment(0, name, &stream));
}

// More than 10 files: the frame shows a step for each while they go in,
// and takes the bar away at the end; 10 go in without one.
TEST_F(NoteText, ManyFilesShowTheirProgressInTheFrame)
{
    // The counts lie on either side of the limit: 10 is the last without a progress bar, 11 the
    // first with one.
    for (int count : {10, 11}) {
        // The second round starts with an empty list and a fresh body, so that its 11 objects do
        // not include the 10 from before.
        List().RemoveAll(true);
        std::string rtf = "{\\rtf1\\ansi text}";
        Data().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "text", true, true);
        for (int k = 0; k < count; ++k) {
            // The count is part of the name, as in file10_0.txt and file11_0.txt, so the second
            // round does not run into copies left in the item's folder by the first.
            auto* att = new CTXFileAttachment(m_pNote, Data().GetNextAttID(),
                                              Source("file" + std::to_string(count) + "_" + std::to_string(k) + ".txt", "x"));
            att->SetAbsTextPosition(0);
            List().Add(att);
        }
        // Forgets the calls of the setup and of the round before, so that the numbers below belong
        // to this load alone.
        m_Frame.ClearCalls();
        Load();
        EXPECT_EQ(m_pEditor->GetAttachmentsCount(), count);
        const std::vector<std::string>& calls = m_Frame.GetCalls();
        const auto steps = std::count(calls.begin(), calls.end(), "StepProgress(0)");
        if (count <= 10) {
            EXPECT_EQ(steps, 0) << count;
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartProgress(" + std::to_string(count) + ",0)"), 0);
        } else {
            // One step per file: 11 files give one StartProgress(11,0) and 11 steps.
            EXPECT_EQ(steps, count);
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartProgress(" + std::to_string(count) + ",0)"), 1);
            EXPECT_EQ(calls.back(), "SetStatusText(,0)");
            EXPECT_FALSE(m_Frame.IsProgressShown());
        }
    }
}

// An image item on the clipboard goes into the note as a picture file of
// its folder, under a free name each time; the item read for it goes again.
TEST_F(NoteText, AnImageItemPastesAsAPictureFileAndLeavesNoItemBehind)
{
    CQBX& document = m_File.GetDocument();
    auto* image = dynamic_cast<CImageNode*>(document.CreateNode(NT_IMAGE, true));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->GetImageData().CreateFromScratch(4, 3, RGB(200, 30, 30), CCompressedImage::JPEG_IMAGE));
    // Just the last part of this path matters, as the name for the pasted file. The picture's
    // bytes come from the item, so nothing needs to exist there.
    image->GetImageData().SetPath("/somewhere/else/holiday.jpg");
    m_File.GetFileItem()->AddNode(image);
    // A copy of the bytes, taken before the item goes to the clipboard, to compare with the files
    // written by the pastes.
    const std::vector<BYTE> jpeg = image->GetContent().GetData();
    ASSERT_TRUE(document.GetClipboardManager().Copy(image, false));
    Load();
    // Counted with the image item already in the document, so any growth after the pastes would be
    // an item read from the clipboard and left behind.
    const std::size_t items = document.GetNodeMapCount();

    // Pasted twice on purpose: the first takes holiday.jpg, the second finds that name in use and
    // must choose another.
    EXPECT_TRUE(m_pEditor->PasteNode(document, m_pNote));
    EXPECT_TRUE(m_pEditor->PasteNode(document, m_pNote));
    EXPECT_EQ(document.GetNodeMapCount(), items);
    HWND ter = m_pEditor->GetTerWindow();
    EXPECT_GT(ObjectNamed(ter, u"holiday.jpg"), 0);
    const std::set<std::string> files = testsupport::ListFolder(ItemFolder());
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& file : files) {
        const std::string bytes = testsupport::ReadFile(ItemFolder() + "/" + file);
        EXPECT_EQ(bytes, std::string(jpeg.begin(), jpeg.end())) << file;
        // The second file's name is not fixed by the test, so each name found in the folder is
        // looked up in the text.
        EXPECT_GT(ObjectNamed(ter, Utf8ToUtf16(file)), 0) << file;
    }
    bool isIcon = true, isThumbnail = true;
    EXPECT_TRUE(m_pEditor->IsPicture(ObjectNamed(ter, u"holiday.jpg"), isIcon, isThumbnail));
    EXPECT_FALSE(isIcon);

    // A note on the clipboard is not pasted into the text.
    ASSERT_TRUE(document.GetClipboardManager().Copy(m_pNote, false));
    const int objects = m_pEditor->GetAttachmentsCount();
    EXPECT_FALSE(m_pEditor->PasteNode(document, m_pNote));
    EXPECT_EQ(m_pEditor->GetAttachmentsCount(), objects);
    // The refused paste must not leave a note behind in the document either.
    EXPECT_EQ(document.GetNodeMapCount(), items);
}
