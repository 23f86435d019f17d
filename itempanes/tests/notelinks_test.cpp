// The note window's link commands: a selection made a link, a link edited
// in place, an address of plain text made a field, a link opened in a new
// window, and a mail address handed to the host's address book.
#include "itempanes/EditHyperlinkDlg.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "platform/ter/ter.h"
#include "platform/ui/opener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace itempanes_test;

namespace {

// Drives the link commands of one note window and checks both what the dialog showed and what the
// editor holds afterwards. SetUp puts the window in edit mode and keeps its editor handle. A test
// then loads text, places the caret or selection, queues an answer if a dialog is expected, and
// sends the command. The queued script fills the m_shown fields while the command runs, so they
// are read after it. LinkAt reads the resulting field back from the editor.
class NoteLinks : public WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Make(m_wnd, m_pFirst));
        ASSERT_TRUE(m_wnd.EnterEditMode(0));
        m_ter = m_wnd.GetEditorWnd()->GetTerWindow();
    }
    void TearDown() override
    {
        MSG msg;
        // The message carries a heap string that belongs to whoever takes it off the queue. Giving
        // the same id as both ends of the range removes no other message, and the loop frees what
        // a test left behind.
        while (PeekMessage(&msg, m_Main.GetSafeHwnd(), AddressBookMessage(), AddressBookMessage(), PM_REMOVE))
            delete reinterpret_cast<std::string*>(msg.lParam);
    }
    // Registering the same name gives the same number again, so the test needs no constant shared
    // with the sender.
    static UINT AddressBookMessage() { return RegisterWindowMessage("WM_QBX_ADD_TO_ADDRESS_BOOK"); }
    void Command(UINT id) { m_wnd.OnCmdMsg(id, 0, nullptr, nullptr); }
    // The next dialog: what it showed, then the boxes set and OK.
    void Answer(const std::string& label, const std::string& address)
    {
        // Label and address are captured by value because the script runs later, inside Command,
        // when the arguments of Answer may be gone.
        m_Prompt.QueueDialogScript([this, label, address](CDialog& dialog) {
            m_shownLabel = dialog.GetDlgItemText(CEditHyperlinkDlg::kLabelId);
            m_shownAddress = dialog.GetDlgItemText(CEditHyperlinkDlg::kAddressId);
            CWnd* box = dialog.GetDlgItem(CEditHyperlinkDlg::kLabelId);
            // A missing label box counts as disabled.
            m_labelEnabled = box && box->IsWindowEnabled();
            dialog.SetDlgItemText(CEditHyperlinkDlg::kLabelId, label.c_str());
            dialog.SetDlgItemText(CEditHyperlinkDlg::kAddressId, address.c_str());
            return IDOK;
        });
    }
    bool LinkAt(long pos, std::string& text, std::string& address)
    {
        // Returns false when pos is not in a link; text and address are outputs.
        return TerGetHyperlink(m_ter, pos, text, address) != FALSE;
    }

    CNoteTxWnd m_wnd;
    HWND m_ter = nullptr;
    std::string m_shownLabel, m_shownAddress;
    bool m_labelEnabled = false;
};

TEST_F(NoteLinks, ASelectionBecomesALink)
{
    Load(*m_wnd.GetEditorWnd(), "see the site today");
    // Positions 4 up to but not including 12 are "the site".
    m_wnd.GetEditorWnd()->SelectText(4, 12, FALSE);
    // Quotes and braces have a meaning of their own in an RTF field, so this address shows whether
    // it survives being stored in one.
    Answer("our site", "https://example.org/?a=\"b\"&c={d}");
    Command(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK);
    EXPECT_EQ(m_shownLabel, "the site");
    EXPECT_EQ(m_shownAddress, "the site");
    EXPECT_EQ(Lines(*m_wnd.GetEditorWnd()), "see our site today");
    std::string text, address;
    // Position 6 is the "r" of "our", inside the new label.
    ASSERT_TRUE(LinkAt(6, text, address));
    EXPECT_EQ(text, "our site");
    EXPECT_EQ(address, "https://example.org/?a=\"b\"&c={d}");
}

TEST_F(NoteLinks, ASelectionOverLinesOpensTheDialogEmptyAndPutsNothingIn)
{
    Load(*m_wnd.GetEditorWnd(), "one\ntwo");
    // The selection starts inside "one" and ends inside "two", so it crosses the line break.
    m_wnd.GetEditorWnd()->SelectText(1, 6, FALSE);
    Answer("label", "http://a.org");
    Command(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK);
    EXPECT_EQ(m_shownLabel, "");
    EXPECT_EQ(m_shownAddress, "");
    // The dialog was answered with OK and filled boxes, yet the text must stay as loaded.
    EXPECT_EQ(Lines(*m_wnd.GetEditorWnd()), "one|two");
}

TEST_F(NoteLinks, EditingALinkChangesItInPlace)
{
    Load(*m_wnd.GetEditorWnd(),
         "{\\rtf1\\ansi go {\\field{\\*\\fldinst HYPERLINK \"http://old.org\"}{\\fldrslt old}} now}");
    // Positions count the visible text "go old now", not the field's RTF, so 4 is the "l" of
    // "old".
    m_wnd.GetEditorWnd()->SetCurPos(4);
    Answer("Grüße", "http://new.org");
    Command(CNoteTxWnd::ID_EDIT_LINK);
    EXPECT_EQ(m_shownLabel, "old");
    EXPECT_EQ(m_shownAddress, "http://old.org");
    EXPECT_TRUE(m_labelEnabled);
    EXPECT_EQ(Lines(*m_wnd.GetEditorWnd()), "go Grüße now");
    std::string text, address;
    ASSERT_TRUE(LinkAt(5, text, address));
    EXPECT_EQ(text, "Grüße");
    EXPECT_EQ(address, "http://new.org");
    // Position 1 is in "go": the link must not spread to the text before it.
    EXPECT_FALSE(LinkAt(1, text, address));
}

TEST_F(NoteLinks, EditingAnAddressOfPlainTextMakesItALink)
{
    Load(*m_wnd.GetEditorWnd(), "mail bob@example.com now");
    // Position 8 is the "@"; the whole address around the caret is taken, as the replaced line
    // shows.
    m_wnd.GetEditorWnd()->SetCurPos(8);
    Answer("Bob", "mailto:bob@example.com");
    Command(CNoteTxWnd::ID_EDIT_LINK);
    // The plain address is offered without a scheme; the "mailto:" checked below comes from the
    // answer.
    EXPECT_EQ(m_shownAddress, "bob@example.com");
    EXPECT_EQ(Lines(*m_wnd.GetEditorWnd()), "mail Bob now");
    std::string text, address;
    ASSERT_TRUE(LinkAt(6, text, address));
    EXPECT_EQ(address, "mailto:bob@example.com");
}

TEST_F(NoteLinks, ReadOnlyOrWithoutALinkNothingHappens)
{
    Load(*m_wnd.GetEditorWnd(), "no link here");
    m_wnd.GetEditorWnd()->SetCurPos(4);
    Command(CNoteTxWnd::ID_EDIT_LINK);
    EXPECT_TRUE(Prompts().empty());
    // With a selection the command would normally open the dialog, so read-only is what stops it
    // here.
    m_wnd.GetEditorWnd()->SelectText(0, 2, FALSE);
    m_wnd.GetEditorWnd()->SetReadOnly(TRUE);
    Command(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Lines(*m_wnd.GetEditorWnd()), "no link here");
}

TEST_F(NoteLinks, OpenInANewWindowTakesOnlyWebAndMailAddresses)
{
    // Records the targets instead of launching them, so it must exist before the first command.
    ui::CScopedRecordingOpener opener;
    Load(*m_wnd.GetEditorWnd(), "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"file:///usr/bin/xterm\"}{\\fldrslt "
                                "run}} and {\\field{\\*\\fldinst HYPERLINK \"mailto:ann@example.org\"}{\\fldrslt "
                                "Ann}}}");
    m_wnd.GetEditorWnd()->SetCurPos(1);
    Command(CNoteTxWnd::ID_OPEN_IN_NEW_WINDOW);
    EXPECT_TRUE(opener.GetTargets().empty());
    // The visible text is "run and Ann", so position 1 is in "run" and 9 in "Ann".
    m_wnd.GetEditorWnd()->SetCurPos(9);
    Command(CNoteTxWnd::ID_OPEN_IN_NEW_WINDOW);
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{"mailto:ann@example.org"});
}

struct BookRow {
    const char* name;
    const char* text;
    long caret;
    const char* posted;   // empty: nothing is posted
};

class AddressBook : public NoteLinks, public ::testing::WithParamInterface<BookRow> {};

TEST_P(AddressBook, GetsMailAddressesAsTheLinkHoldsThem)
{
    Load(*m_wnd.GetEditorWnd(), GetParam().text);
    m_wnd.GetEditorWnd()->SetCurPos(GetParam().caret);
    Command(CNoteTxWnd::ID_ADD_TO_ADDRESS_BOOK);
    MSG msg;
    const bool posted =
        PeekMessage(&msg, m_Main.GetSafeHwnd(), AddressBookMessage(), AddressBookMessage(), PM_REMOVE) != FALSE;
    // An empty expected string means no message, so *posted is '\0' and the right side is false.
    ASSERT_EQ(posted, *GetParam().posted != '\0');
    if (posted) {
        // Taking the message passes ownership of the string here; TearDown no longer finds it, so
        // it is freed once, even if a check below fails.
        std::unique_ptr<std::string> address(reinterpret_cast<std::string*>(msg.lParam));
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(*address, GetParam().posted);
    }
}

// Caret 12 is the "@" of the plain address and 6 is inside "www". The field's row keeps its
// "mailto:", while the plain one gains none.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddressBook,
    ::testing::Values(BookRow{"PlainMail", "write to bob@example.com", 12, "bob@example.com"},
                      BookRow{"MailtoField",
                              "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"mailto:ann@example.org\"}{\\fldrslt "
                              "Ann}}}",
                              1, "mailto:ann@example.org"},
                      BookRow{"WebAddress", "see www.example.org", 6, ""},
                      BookRow{"NoLink", "nothing", 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
