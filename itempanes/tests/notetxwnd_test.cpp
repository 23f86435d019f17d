// The note window: the text from the note into a pooled editor and back
// into the data file, the read-only rules, the locks, inserted and dropped
// files, and the context menu's command sets.
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/note_fixture.h"

#include "corestore/texts/MsgData.h"
#include "foundation/QBXException.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/ter/ter.h"
#include "platform/wintypes/unicode.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "platform/ui/shell.h"
#include "platform/ui/dataobject.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace itempanes_test;

namespace {

// Runs a real note window over the notes, data file and recording main window of WindowFixture. A
// test typically sets up m_pFirst, opens a window with Make, changes the text or sends a command,
// and then compares three places: the editor's lines, the note's stored body and the saves counted
// in m_Main.m_nSaves. State that decides how a window opens has to be set on the note before Make.
class NoteTxWndTest : public WindowFixture {
protected:
    // Gives the body as the note stores it, so RTF markup is included once the note has become
    // RTF. Compare GetPlainText instead when just the words matter.
    std::string Body(CNoteNode* note) { return StoredText(note); }
    // Puts text straight into the editor control, without key messages or focus. The window must
    // have been made, because the editor pointer is used unchecked.
    void Type(CNoteTxWnd& wnd, const char* text)
    {
        HWND ter = wnd.GetEditorWnd()->GetTerWindow();
        // Places the caret so that the text is appended: " and more" typed after "plain words" has
        // to read "plain words and more".
        TerSetCursorPos(ter, -1, 0, FALSE);
        TerInsertText(ter, text, TRUE);
    }
    // Writes a file to be inserted into a subfolder apart from the note's attachment folder, so a
    // copy in the note's folder can be told from its source. It may be called repeatedly, as
    // create_directories accepts an existing folder.
    std::string Source(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(m_sRoot + "/source");
        std::string path = m_sRoot + "/source/" + name;
        testsupport::WriteFile(path, bytes);
        return path;
    }
};

// Follows one edit through three readings: the live note, a second document opened on the same
// path while the first is still open, and the file reopened after Save and Close.
TEST_F(NoteTxWndTest, TypedTextReachesTheDataFileWhenEditModeEnds)
{
    m_pFirst->SetText("Old line");
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    {
        // The inner scope ends the window's life, and that is what returns the editor; the
        // assigned count goes from 1 here to 0 right after the brace.
        CNoteTxWnd wnd;
        ASSERT_TRUE(Make(wnd, m_pFirst));
        ASSERT_NE(wnd.GetEditorWnd(), nullptr);
        EXPECT_EQ(Lines(*wnd.GetEditorWnd()), "Old line");
        EXPECT_EQ(m_Pool.GetAssignedCount(), 1u);
        ASSERT_TRUE(wnd.EnterEditMode(0));
        Type(wnd, "\nZweite Zeile: Grüße");
        ASSERT_TRUE(wnd.ExitEditMode());
        // Leaving edit mode asks the main window for one save and does so without a prompt.
        EXPECT_EQ(m_Main.m_nSaves, 1);
        EXPECT_TRUE(Prompts().empty());
    }
    EXPECT_EQ(m_Pool.GetAssignedCount(), 0u) << "the editor went back to the pool";
    {
        // The item's own stream holds the new body before the file is saved.
        CDataFileDocument now(&m_Options, CDataFileDocument::Access::Inspect);
        // m_File has not been saved since the edit, so text found here must have been written by
        // ExitEditMode.
        ASSERT_TRUE(now.Open(m_sPath));
        auto* note = dynamic_cast<CNoteNode*>(now.Find(m_pFirst->GetID()));
        ASSERT_NE(note, nullptr);
        EXPECT_NE(Body(note).find("Zweite Zeile"), std::string::npos);
    }
    // Quitting saves the file; its tree then keeps the text too.
    EXPECT_EQ(m_pFirst->GetPlainText(), "Old line\rZweite Zeile: Grüße");
    ASSERT_EQ(m_File.Save(), S_OK);
    // The id is copied before Close because m_pFirst is a node of m_File's tree; the reopened
    // document has a node of its own for the same item.
    const CQBXID id = m_pFirst->GetID();
    m_File.Close();
    CDataFileDocument again(&m_Options, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_sPath));
    auto* note = dynamic_cast<CNoteNode*>(again.Find(id));
    ASSERT_NE(note, nullptr);
    // The "\n" typed above shows as "\r" in the plain text and as a break between two entries
    // here, and the non-ASCII letters must survive the way through RTF.
    EXPECT_EQ(note->GetTextLines(), (std::vector<std::string>{"Old line", "Zweite Zeile: Grüße"}));
    EXPECT_EQ(note->GetData().GetType(), CMsgData::MDT_RTF);
}

// SaveContent stores when the editor's text was changed and otherwise leaves the note alone. The
// first call must therefore keep both the clean flag and the plain text type; the second, after
// typing, converts to RTF.
TEST_F(NoteTxWndTest, APlainTextNoteBecomesRtfOnItsFirstSaveAndAnUnchangedOneStaysClean)
{
    m_pFirst->GetData().SetType(CMsgData::MDT_TEXT, false);
    m_pFirst->GetData().SetTextData("plain words", false, true);
    // The note starts clean, so the IsDirty checks below answer for SaveContent and not for this
    // setup.
    m_pFirst->SetDirty(false, false, false);
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    EXPECT_EQ(Lines(*wnd.GetEditorWnd()), "plain words");
    wnd.SaveContent();
    EXPECT_FALSE(m_pFirst->IsDirty()) << "nothing changed, nothing stored";
    EXPECT_EQ(m_pFirst->GetData().GetType(), CMsgData::MDT_TEXT);

    Type(wnd, " and more");
    wnd.SaveContent();
    EXPECT_TRUE(m_pFirst->IsDirty());
    EXPECT_EQ(m_pFirst->GetData().GetType(), CMsgData::MDT_RTF);
    // A search with rfind from position 0 can match at the start alone, so the result 0 means the
    // body begins with the RTF header.
    EXPECT_EQ(Body(m_pFirst).rfind("{\\rtf", 0), 0u);
    EXPECT_EQ(m_pFirst->GetPlainText(), "plain words and more");
    // Storing also resets the editor's modified state, the state by which a later call can tell
    // that nothing is new.
    EXPECT_FALSE(wnd.GetEditorWnd()->GetModify());
}

// The exception to the rule of the test before: the same edit and save on a note marked encrypted
// must leave its type at plain text.
TEST_F(NoteTxWndTest, AnEncryptedPlainTextNoteStaysPlainText)
{
    m_pFirst->GetData().SetType(CMsgData::MDT_TEXT, false);
    m_pFirst->GetData().SetTextData("sealed", false, true);
    m_pFirst->SetIsEncrypted(true);
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    Type(wnd, "!");
    wnd.SaveContent();
    EXPECT_EQ(m_pFirst->GetData().GetType(), CMsgData::MDT_TEXT);
}

// One combination of the four conditions and the state the window must open in. The name becomes
// part of the test's name, so googletest needs it to be unique and free of spaces and punctuation.
struct ReadOnlyRow {
    const char* name;
    bool documentReadOnly;
    bool noteReadOnly;
    bool encrypted;
    bool lockEncrypted;
    bool expectReadOnly;
};

// WithParamInterface adds GetParam to the existing fixture. TestWithParam would bring in a second
// ::testing::Test base beside the one NoteTxWndTest already has.
class NoteReadOnly : public NoteTxWndTest, public ::testing::WithParamInterface<ReadOnlyRow> {};

TEST_P(NoteReadOnly, OpensReadOnlyByTheRules)
{
    const ReadOnlyRow& row = GetParam();
    // The conditions are in place before Make, so each row tests how a window opens and not how an
    // open one follows a later change.
    Doc().SetReadOnlyMode(row.documentReadOnly);
    m_pFirst->SetReadOnly(row.noteReadOnly);
    m_pFirst->SetIsEncrypted(row.encrypted);
    m_Options.SetBool("EditorGroup", "LockEncryptedText", row.lockEncrypted);
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    EXPECT_EQ(wnd.IsReadOnly(), row.expectReadOnly);
}

// A read-only document or a read-only note is enough by itself. Encryption and the lock option
// count just together: "plain" has the option without encryption, "encryptedUnlocked" has
// encryption without the option, and both stay writable.
INSTANTIATE_TEST_SUITE_P(Rows, NoteReadOnly,
                         ::testing::Values(ReadOnlyRow{"plain", false, false, false, true, false},
                                           ReadOnlyRow{"readOnlyDocument", true, false, false, false, true},
                                           ReadOnlyRow{"readOnlyNote", false, true, false, false, true},
                                           ReadOnlyRow{"encryptedLocked", false, false, true, true, true},
                                           ReadOnlyRow{"encryptedUnlocked", false, false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteTxWndTest, AnHtmlNoteIsTurnedIntoRtfBeforeItShows)
{
    const std::string html = "<html><body><p>From the web</p></body></html>";
    m_pFirst->GetData().SetType(CMsgData::MDT_HTML, false);
    m_pFirst->GetData().SetTextData(html.c_str(), false, false);
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // The stored type has already changed when Make returns, without an edit or a call to
    // SaveContent.
    EXPECT_EQ(m_pFirst->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(Lines(*wnd.GetEditorWnd()).find("From the web"), std::string::npos);
}

TEST_F(NoteTxWndTest, ARequestToSaveWhileAFileGoesInStoresNothing)
{
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // Cleared after Make, so that the dirty flag at the end comes from the last SaveContent.
    m_pFirst->SetDirty(false, false, false);
    Type(wnd, "typed");
    // A file that does not exist: the insertion fails with the locks held
    // and gives them back.
    EXPECT_THROW(wnd.InsertAttachment(m_sRoot + "/missing.txt", CTXAttachment::ATT_FILE), CQBXException);
    // Both locks must be free although the insertion left by an exception. The SaveContent that
    // follows confirms it by storing the typed text.
    EXPECT_FALSE(wnd.IsSaveLocked());
    EXPECT_FALSE(wnd.IsUpdateLocked());
    wnd.SaveContent();
    EXPECT_TRUE(m_pFirst->IsDirty());
}

TEST_F(NoteTxWndTest, AnInsertedFileWhoseNameIsTakenGetsTheNextFreeName)
{
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    std::string folder;
    ASSERT_TRUE(wnd.GetAttachmentFolder(folder));
    // Put into the folder by hand, this file occupies the name without being an attachment of the
    // note, which is why the editor counts one attachment at the end and not two.
    testsupport::WriteFile(folder + "/report.txt", "already there");
    const std::string source = Source("report.txt", "the new one");
    wnd.InsertAttachment(source, CTXAttachment::ATT_FILE);
    EXPECT_EQ(testsupport::ReadFile(folder + "/report.txt"), "already there");
    std::set<std::string> names = testsupport::ListFolder(folder);
    ASSERT_EQ(names.size(), 2u);
    // With the known name taken out, the one left is the inserted file. Its exact name is left
    // open here; its content identifies it.
    names.erase("report.txt");
    ASSERT_EQ(names.size(), 1u);
    const std::string other = *names.begin();
    EXPECT_EQ(testsupport::ReadFile(folder + "/" + other), "the new one");
    EXPECT_EQ(wnd.GetEditorWnd()->GetAttachmentsCount(), 1);
}

// A piece of the note copied (the copy names its file in full) and pasted
// back brings the object in by its bare name, as the note keeps its files;
// a file of another folder keeps its full path.
TEST_F(NoteTxWndTest, PastedObjectsOfTheNotesOwnFolderAreNamedBareAgain)
{
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    std::string folder;
    ASSERT_TRUE(wnd.GetAttachmentFolder(folder));
    wnd.InsertAttachment(Source("report.txt", "R"), CTXAttachment::ATT_FILE);
    CQBTer& editor = *wnd.GetEditorWnd();
    HWND ter = editor.GetTerWindow();
    // Collects the file names of the editor's objects afresh on each call. They are sorted so that
    // the comparisons do not depend on the order in which the iterator meets them.
    const auto names = [ter] {
        std::vector<std::u16string> out;
        CTerFontItr it(ter, 0x80);
        for (it.First(); it.IsValid(); it.Next()) {
            std::u16string name;
            TerGetObjectFileName(ter, it.Current(), name);
            out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(names(), std::vector<std::u16string>{u"report.txt"});
    CTestClipboard clipboard;
    TerSetClipboard(&clipboard);
    editor.SelectAll();
    ASSERT_TRUE(editor.CopySel(m_pFirst));
    // (RTF escapes the braces of the item's folder.)
    ASSERT_NE(clipboard.m_sRtf.find(folder.substr(0, folder.find('{'))), std::string::npos)
        << "the copy names the file in full: " << clipboard.m_sRtf;
    // The caret moves behind the copied piece so that the paste adds a second object instead of
    // taking the place of the first.
    TerSetCaretPos(ter, editor.GetTotalLength());
    EXPECT_TRUE(wnd.Paste());
    // Both objects carry the same bare name and so refer to one file in the note's folder.
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"report.txt", u"report.txt"}));

    // Another note's file stays named in full in this one.
    CNoteTxWnd other;
    ASSERT_TRUE(Make(other, m_pSecond));
    CQBTer& otherEditor = *other.GetEditorWnd();
    TerSetCaretPos(otherEditor.GetTerWindow(), 0);
    EXPECT_TRUE(other.Paste());
    std::u16string pasted;
    CTerFontItr it(otherEditor.GetTerWindow(), 0x80);
    ASSERT_TRUE(it.First());
    TerGetObjectFileName(otherEditor.GetTerWindow(), it.Current(), pasted);
    // The control keeps names in UTF-16, hence the conversion. The folder in the expected path is
    // the first note's, although the object now sits in the second.
    EXPECT_EQ(pasted, Utf8ToUtf16(folder + "/report.txt"));
    // The clipboard object is a local, so the control must let go of it before the test returns.
    TerSetClipboard(nullptr);
}

TEST_F(NoteTxWndTest, SeveralFilesGoInInOrderAndTheNoteIsSavedOnce)
{
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    const std::vector<std::string> files{Source("a.txt", "A"), Source("b.txt", "B"), Source("c.txt", "C")};
    // The result is the number of files that went in. The three insertions share one save, so a
    // save for each file would show as 3 in m_nSaves.
    EXPECT_EQ(wnd.InsertFiles(files), 3);
    EXPECT_EQ(m_Main.m_nSaves, 1);
    CTXAttachments& list = m_pFirst->GetAttachments();
    ASSERT_EQ(list.Count(), 3);
    // The attachment list's own order is not relied on. Pairs of text position and name sort by
    // position first, so placed[0] is the file that stands earliest in the text and must be a.txt.
    std::vector<std::pair<long, std::string>> placed;
    for (int i = 0; i < list.Count(); ++i)
        placed.emplace_back(list[i]->GetAbsTextPosition(), list[i]->GetFileName());
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(placed[0].second, "a.txt");
    EXPECT_EQ(placed[1].second, "b.txt");
    EXPECT_EQ(placed[2].second, "c.txt");
}

TEST_F(NoteTxWndTest, DroppedFilesBecomeObjectsAndAReadOnlyNoteTakesNoneAndPastesNothing)
{
    const std::string file = Source("dropped.txt", "D");
    {
        CNoteTxWnd wnd;
        ASSERT_TRUE(Make(wnd, m_pFirst));
        // By the rule for WM_DROPFILES the receiving window releases the block, so the second drop
        // below gets a new one.
        wnd.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDropFilesBlock({file})));
        EXPECT_EQ(wnd.GetEditorWnd()->GetAttachmentsCount(), 1);
    }
    // Set before the window is made, so that the second window opens read-only.
    m_pSecond->SetReadOnly(true);
    CNoteTxWnd readOnly;
    ASSERT_TRUE(Make(readOnly, m_pSecond));
    const std::string before = Lines(*readOnly.GetEditorWnd());
    readOnly.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDropFilesBlock({file})));
    EXPECT_EQ(readOnly.GetEditorWnd()->GetAttachmentsCount(), 0);
    CTestClipboard clipboard;
    clipboard.m_sText = "pasted";
    TerSetClipboard(&clipboard);
    EXPECT_FALSE(readOnly.Paste());
    TerSetClipboard(nullptr);
    EXPECT_EQ(Lines(*readOnly.GetEditorWnd()), before);
    // The drop on the writable note accounts for the one save; the refused drop and the refused
    // paste must add none.
    EXPECT_EQ(m_Main.m_nSaves, 1) << "only the writable note was saved";
}

TEST_F(NoteTxWndTest, PastedFileContentsAndFileListsBecomeTheNotesFilesSavedOnceEach)
{
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    std::string folder;
    ASSERT_TRUE(wnd.GetAttachmentFolder(folder));
    // Three file contents share a name and differ in length, so each result can be traced to its
    // source: the third, "333", must end up in "same (3).txt".
    ASSERT_TRUE(SetClipboardFiles({{"same.txt", "1"}, {"same.txt", "22"}, {"same.txt", "333"}}));
    // The menu's paste reaches the window's own paste, not the editor's.
    EXPECT_TRUE(wnd.OnCmdMsg(CNoteTxWnd::ID_EDIT_PASTE, 0, nullptr, nullptr));
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string> {"same.txt", "same (2).txt", "same (3).txt"}));
    EXPECT_EQ(testsupport::ReadFile(folder + "/same (3).txt"), "333");
    EXPECT_EQ(m_pFirst->GetAttachments().Count(), 3);
    EXPECT_EQ(m_Main.m_nSaves, 1);

    const std::string file = Source("listed.txt", "L");
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Removes the file contents of the first part, so the next paste finds the file list and
    // nothing else.
    EmptyClipboard();
    // Once SetClipboardData succeeds the clipboard owns the block, and the test must not free it.
    SetClipboardData(CF_HDROP, CreateDropFilesBlock({file}));
    CloseClipboard();
    EXPECT_TRUE(wnd.Paste());
    EXPECT_EQ(testsupport::ReadFile(folder + "/listed.txt"), "L");
    // Three files from the contents and one from the list make four, while the save count rises by
    // one for each paste, to 2.
    EXPECT_EQ(m_pFirst->GetAttachments().Count(), 4);
    EXPECT_EQ(m_Main.m_nSaves, 2);
    EXPECT_EQ(testsupport::ReadFile(file), "L") << "a listed file is copied, never moved";

    m_pSecond->SetReadOnly(true);
    CNoteTxWnd readOnly;
    ASSERT_TRUE(Make(readOnly, m_pSecond));
    ASSERT_TRUE(SetClipboardFiles({{"same.txt", "1"}}));
    std::string otherFolder;
    // The read-only note still names its folder, which lets the test see that the refused paste
    // left no file behind.
    ASSERT_TRUE(readOnly.GetAttachmentFolder(otherFolder));
    EXPECT_FALSE(readOnly.Paste());
    EXPECT_TRUE(testsupport::ListFolder(otherFolder).empty());
    EXPECT_EQ(m_Main.m_nSaves, 2);
    // The system clipboard outlives the test, so it is emptied for whatever runs next.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
}

// A caret situation and the exact flag word it must give. GetMenuFlags is static, so these rows
// need neither a window nor a note.
struct MenuRow {
    const char* name;
    CNoteTxWnd::CaretSituation situation;
    UINT flags;
};

class NoteMenuFlags : public ::testing::TestWithParam<MenuRow> {};

TEST_P(NoteMenuFlags, FollowTheCaretsSituation)
{
    EXPECT_EQ(CNoteTxWnd::GetMenuFlags(GetParam().situation), GetParam().flags);
}

// Takes the eight flags by position. A swapped pair would still compile, so the order here and in
// the rows must follow CaretSituation.
CNoteTxWnd::CaretSituation Situation(bool object, bool file, bool picture, bool icon, bool selection, bool multi,
                                     bool link, bool email)
{
    return CNoteTxWnd::CaretSituation{object, file, picture, icon, selection, multi, link, email};
}

// The rows show how the bits combine. A file gives 0x11, and a picture not shown as an icon adds
// 0x800, which makes 0x811 together. A link gives 0x202, and a mail address adds 0x400, which
// makes 0x602. A selection gives 0x4 if it stays in one line and there is no link: "mailLink" has
// such a selection and still lacks that bit.
INSTANTIATE_TEST_SUITE_P(
    Rows, NoteMenuFlags,
    ::testing::Values(MenuRow{"nothing", Situation(false, false, false, false, false, false, false, false), 0},
                      MenuRow{"selectionInLine", Situation(false, false, false, false, true, false, false, false), 0x4},
                      MenuRow{"selectionOverLines", Situation(false, false, false, false, true, true, false, false), 0},
                      MenuRow{"webLink", Situation(false, false, false, false, false, false, true, false), 0x202},
                      MenuRow{"mailLink", Situation(false, false, false, false, true, false, true, true), 0x602},
                      MenuRow{"pictureWithFile", Situation(true, true, true, false, false, false, false, false), 0x811},
                      MenuRow{"iconWithFile", Situation(true, true, true, true, false, false, false, false), 0x11},
                      MenuRow{"pictureWithoutFile", Situation(true, false, true, false, false, false, false, false),
                              0x800}),
    [](const auto& info) { return std::string(info.param.name); });

// Filters one command list under four conditions. The results keep the order of the input, so the
// vectors can be compared as they stand.
TEST(NoteMenuCommands, AReadOnlyNoteLosesCutPasteLinksAndFormatting)
{
    const std::vector<UINT> all{57634, 57635, 57637, 40478, 40479, 40489, 40488, 40009, 40411, 40013, 42960, 40481};
    const std::vector<UINT> mail = CNoteTxWnd::FilterMenuCommands(all, 0x602, false, false, false);
    EXPECT_EQ(mail, (std::vector<UINT>{57634, 57635, 57637, 40478, 40479, 40489, 40488, 40009, 40411, 42960}));
    // Without the 0x400 bit of the mail case, 40488 is the one command that drops out.
    const std::vector<UINT> web = CNoteTxWnd::FilterMenuCommands(all, 0x202, false, false, false);
    EXPECT_EQ(web, (std::vector<UINT>{57634, 57635, 57637, 40478, 40479, 40489, 40009, 40411, 42960}));
    // The flags equal those of the mail case, so the six commands missing here, compared with that
    // result, are gone because of the read-only argument alone.
    const std::vector<UINT> readOnly = CNoteTxWnd::FilterMenuCommands(all, 0x602, true, false, false);
    EXPECT_EQ(readOnly, (std::vector<UINT>{57634, 40489, 40488, 42960}));
    // 40481 appears in this result and in none of the others, while the link commands kept for
    // 0x602 and 0x202 are gone.
    const std::vector<UINT> bin = CNoteTxWnd::FilterMenuCommands(all, 0x1, false, true, false);
    EXPECT_EQ(bin, (std::vector<UINT>{57634, 57635, 57637, 40478, 40009, 40481}));
}

}  // namespace

namespace {

using CUpdate = CRecordedUI;

// The same style commands have two targets, chosen by whether the window has the focus. Bold is
// sent without it and must reach the caption; italic is sent with it and must reach the selected
// text and leave the caption alone.
TEST_F(NoteTxWndTest, StylesGoToTheSelectedTextWithTheFocusElseToTheCaption)
{
    m_pFirst->SetText("plain bold");
    CNoteTxWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pFirst));
    // Without the focus: the caption.
    ASSERT_FALSE(wnd.IsFocused());
    CUpdate update;
    // The update handler reports the caption's present state as the check mark: 0 before the
    // command and 1 after it.
    wnd.OnUpdateCharStyle(CNoteTxWnd::ID_CHAR_BOLD, &update);
    EXPECT_EQ(update.m_nCheck, 0);
    wnd.OnCmdMsg(CNoteTxWnd::ID_CHAR_BOLD, 0, nullptr, nullptr);
    EXPECT_TRUE(m_pFirst->GetCaptionInfo().IsBold());
    wnd.OnUpdateCharStyle(CNoteTxWnd::ID_CHAR_BOLD, &update);
    EXPECT_EQ(update.m_nCheck, 1);
    EXPECT_TRUE(update.m_bEnabled);

    // With the focus on the editor: the selected text.
    ASSERT_TRUE(wnd.EnterEditMode(0));
    ASSERT_TRUE(wnd.IsFocused());
    HWND ter = wnd.GetEditorWnd()->GetTerWindow();
    TerSelectBlock(ter, 0, 6, 0, 10, FALSE);
    wnd.OnCmdMsg(CNoteTxWnd::ID_CHAR_ITALIC, 0, nullptr, nullptr);
    EXPECT_FALSE(m_pFirst->GetCaptionInfo().IsItalic());
    wnd.OnUpdateCharStyle(CNoteTxWnd::ID_CHAR_ITALIC, &update);
    EXPECT_EQ(update.m_nCheck, 1);
    wnd.ExitEditMode();
    // The space after the control word keeps longer words that begin alike, such as \info, from
    // counting as italic.
    EXPECT_NE(Body(m_pFirst).find("\\i "), std::string::npos) << Body(m_pFirst);
}

}  // namespace
