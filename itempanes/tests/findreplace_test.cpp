// The host's Find and Replace dialog over two notes, pressed by a scripted
// user: the request reaches the active window's editor.
#include "itempanes/FindReplaceDlg.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

// Two note windows stand side by side with the dialog over them, and m_pActive says which one the
// next button press reaches. A test calls Run with the field texts and a script, and the script
// presses the buttons by calling the dialog's handlers directly.
class FindReplace : public WindowFixture {
protected:
    void SetUp() override
    {
        m_pFirst->SetText("alpha beta\r\nbeta gamma");
        m_pSecond->SetText("one beta two");
        // The notes already hold their text when Make is called. A fatal failure in SetUp keeps
        // the test body from running, so the helpers below can use the editor windows without
        // checking them.
        ASSERT_TRUE(Make(m_First, m_pFirst));
        ASSERT_TRUE(Make(m_Second, m_pSecond, RECT{320, 10, 600, 210}));
        m_pActive = &m_First;
    }
    HWND Ter(CNoteTxWnd& wnd) { return wnd.GetEditorWnd()->GetTerWindow(); }
    std::string Text(CNoteTxWnd& wnd) { return TerGetEditor(Ter(wnd))->GetDocument().GetPlainText(); }
    std::string Selected(CNoteTxWnd& wnd) { return wnd.GetEditorWnd()->GetSelectedText(); }
    // A paragraph break counts as one position here but as the two characters CR LF in Text. So
    // "beta" at the start of the second line begins at 11, not 12.
    std::pair<long, long> Sel(CNoteTxWnd& wnd)
    {
        long start = 0, end = 0;
        wnd.GetEditorWnd()->GetSel(start, end);
        return {start, end};
    }
    // Runs the dialog with the script, the fields filled first.
    void Run(const std::string& find, const std::string& replace, bool up,
             const std::function<void(CFindReplaceDlg&)>& script)
    {
        // The script is queued before DoModal, because DoModal is what runs it. It captures by
        // reference, which holds since DoModal returns before find, replace and script go out of
        // scope.
        m_Prompt.QueueDialogScript([&](CDialog& shown) {
            auto& dialog = dynamic_cast<CFindReplaceDlg&>(shown);
            dialog.SetDlgItemText(CFindReplaceDlg::kFindWhatId, find.c_str());
            dialog.SetDlgItemText(CFindReplaceDlg::kReplaceWithId, replace.c_str());
            // Both direction buttons are set, so the direction does not depend on how the dialog
            // starts out.
            dynamic_cast<CButton*>(dialog.GetDlgItem(up ? CFindReplaceDlg::kUpId : CFindReplaceDlg::kDownId))->SetCheck(1);
            dynamic_cast<CButton*>(dialog.GetDlgItem(up ? CFindReplaceDlg::kDownId : CFindReplaceDlg::kUpId))->SetCheck(0);
            script(dialog);
            return IDCANCEL;
        });
        // The dialog gets a function rather than a window. A script can therefore change m_pActive
        // while the dialog is open, and the next press goes to the other note.
        CFindReplaceDlg dialog([this] { return m_pActive; });
        dialog.DoModal();
    }

    CNoteTxWnd m_First, m_Second;
    // Null stands for no active window.
    CNoteTxWnd* m_pActive = nullptr;
};

TEST_F(FindReplace, ForwardThenBackwardInTheActiveNote)
{
    Run("beta", "", false, [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(Sel(m_First), (std::pair<long, long>{6, 10}));
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(Sel(m_First), (std::pair<long, long>{11, 15}));
        // The end: a miss sets the restart flag, a second miss clears it.
        EXPECT_FALSE(dialog.OnFindNext());
        EXPECT_EQ(dialog.GetStatus(), "Cannot find \"beta\".");
        EXPECT_TRUE(dialog.GetRequest()->m_bRestart);
        EXPECT_FALSE(dialog.OnFindNext());
        EXPECT_FALSE(dialog.GetRequest()->m_bRestart);

        // The other note becomes active: the same request goes to it.
        m_pActive = &m_Second;
        TerSetCursorPos(Ter(m_Second), 0, 0, FALSE);
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(Selected(m_Second), "beta");
        EXPECT_EQ(Sel(m_Second), (std::pair<long, long>{4, 8}));
    });
    EXPECT_EQ(Text(m_First), "alpha beta\r\nbeta gamma");

    m_pActive = &m_First;
    // The search upwards has to begin behind the last hit. From there it meets 11 to 15 first and
    // 6 to 10 second, the reverse of the forward order.
    TerSetCursorPos(Ter(m_First), -1, 0, FALSE);
    Run("beta", "", true, [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(Sel(m_First), (std::pair<long, long>{11, 15}));
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(Sel(m_First), (std::pair<long, long>{6, 10}));
    });
}

TEST_F(FindReplace, ReplaceAndReplaceAllCountWhatTheyChanged)
{
    // The replacement contains the search term, so a search that went over its own insertions
    // would show up as extra replacements.
    Run("beta", "delta beta", false, [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnReplace());   // selects the first
        EXPECT_EQ(dialog.GetRequest()->m_nResult, CSearchFind::ResultSelected);
        EXPECT_TRUE(dialog.OnReplace());   // replaces it
        EXPECT_EQ(dialog.GetStatus(), "1 replacement made.");
        EXPECT_EQ(Text(m_First), "alpha delta beta\r\nbeta gamma");
        EXPECT_EQ(Selected(m_First), "delta beta");

        // Replace All now runs in the second note, on the same request and with its count carried
        // on.
        m_pActive = &m_Second;
        EXPECT_TRUE(dialog.OnReplaceAll());
        EXPECT_EQ(Text(m_Second), "one delta beta two");
        m_pActive = &m_First;
        // The inserted text is not found again: two more.
        EXPECT_TRUE(dialog.OnReplaceAll());
        EXPECT_EQ(dialog.GetStatus(), "2 replacements made.");
        // The request's count adds up over presses and windows, 1 + 1 + 2 = 4, while the status
        // line tells only of the last press.
        EXPECT_EQ(dialog.GetRequest()->m_nReplaceCount, 4);
    });
    // The "beta" inserted by the earlier single replacement is ordinary text to a later Replace
    // All, which is why the first line now has "delta" twice.
    EXPECT_EQ(Text(m_First), "alpha delta delta beta\r\ndelta beta gamma");
}

TEST_F(FindReplace, ATermAcrossAParagraphBreak)
{
    Run("beta\r\nbeta", "beta", false, [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnReplaceAll());
        EXPECT_EQ(dialog.GetStatus(), "1 replacement made.");
    });
    // The break was part of the hit, so replacing it joins the two paragraphs into one.
    EXPECT_EQ(Text(m_First), "alpha beta gamma");
}

TEST_F(FindReplace, NothingToFindOrNoWindowSaysSo)
{
    m_pActive = nullptr;
    Run("beta", "", false, [&](CFindReplaceDlg& dialog) {
        EXPECT_FALSE(dialog.OnFindNext());
        EXPECT_EQ(dialog.GetStatus(), "There is no text to search.");
    });
    m_pActive = &m_First;
    // The empty term is tried with a window active, so that the message can come only from the
    // empty field.
    Run("", "", false, [&](CFindReplaceDlg& dialog) {
        EXPECT_FALSE(dialog.OnFindNext());
        EXPECT_EQ(dialog.GetStatus(), "Type the text to find.");
    });
}

}  // namespace
