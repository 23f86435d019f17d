/*
 * Checks the pool that lends editor windows to owners and takes them back. Preparing fills a list
 * of free editors; a loan takes the front one, or makes a window if none is usable, and a return
 * finds the loan by its owner, then resets the editor for reuse or destroys it. The fixture links
 * frame, document and options, because a loan reads the hyperlink option through that chain.
 * Captured traces tell a newly made window from a reused one.
 */
#include "itempanes/TextEditorWindowsManager.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/document/QBX.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "platform/ui/frame.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace itempanes_test;

namespace {

// A window that borrows an editor and answers for its selection, as the
// note window does.
class COwnerWnd : public CWnd, public CTextEditorWindowOwner {
public:
    int GetSelection(long* start, long* end) const override
    {
        QBX_ASSERT(m_pEditor);
        return m_pEditor ? m_pEditor->GetSelection(start, end) : 0;
    }
    int GetSelection(long* l1, int* c1, long* l2, int* c2) const override
    {
        QBX_ASSERT(m_pEditor);
        return m_pEditor ? m_pEditor->GetSelection(l1, c1, l2, c2) : 0;
    }
    // Borrowed from the pool, which may destroy the editor. The tests set it by hand after a loan
    // and clear it after the return, because the selection calls above go straight through it.
    CQBTer* m_pEditor = nullptr;
};

class EditorPool : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_qbx.SetOptions(&m_options);
        m_frame.SetDocument(&m_qbx);
        m_options.SetFlag("EditorGroup", "AutoHyperlinking", true);
    }
    void TearDown() override { m_qbx.SetOptions(nullptr); }

    // Searches all captured traces for a part of the text, so a negative check also covers the
    // steps before the loan, such as preparing.
    bool TraceSeen(const std::string& text) const
    {
        auto traces = m_log.Traces();
        return std::any_of(traces.begin(), traces.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }

    testsupport::CFakeOptions m_options;
    CQBX m_qbx;
    ui::CRecordingFrame m_frame;
    testsupport::CLogCapture m_log;
};

TEST_F(EditorPool, PreparedEditorsAreHandedOutFrontFirst)
{
    CTextEditorWindowsManager pool(m_frame, 2, 4);
    EXPECT_EQ(pool.GetFreeCount(), 0u);   // nothing before the host asks
    pool.PrepareEditorWindows();
    ASSERT_EQ(pool.GetFreeCount(), 2u);
    std::vector<CQBTer*> free = pool.GetFreeEditors();
    // Prepared windows all take the counter's value at that time.
    EXPECT_EQ(free[0]->GetDlgCtrlID(), 1u);
    EXPECT_EQ(free[1]->GetDlgCtrlID(), 1u);
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    EXPECT_EQ(editor, free[0]);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_EQ(pool.GetAssignedCount(), 1u);
    EXPECT_FALSE(TraceSeen("NEW-"));
}

TEST_F(EditorPool, WithNonePreparedTheFirstLoanMakesAWindow)
{
    // The second argument is the number of windows to prepare; with 0, preparing leaves the list
    // empty and the window is made during the loan. Once returned, it joins the free list like a
    // prepared one.
    CTextEditorWindowsManager pool(m_frame, 0, 4);
    pool.PrepareEditorWindows();
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(TraceSeen("NEW-"));
    pool.FreeEditorWindow(owner);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
}

TEST_F(EditorPool, WithAMaximumOfNoneEveryReturnedEditorIsDestroyed)
{
    CTextEditorWindowsManager pool(m_frame, 1, 0);
    pool.PrepareEditorWindows();
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    // The handle is taken before the return, because the editor object must not be used once the
    // pool has destroyed it.
    HWND ter = editor->GetTerWindow();
    pool.FreeEditorWindow(owner);
    EXPECT_TRUE(TraceSeen("DW-"));
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetAssignedCount(), 0u);
    EXPECT_FALSE(IsTerWindow(ter));
}

TEST_F(EditorPool, FreeingForAnOwnerWithoutALoanChangesNothing)
{
    CTextEditorWindowsManager pool(m_frame, 1, 2);
    pool.PrepareEditorWindows();
    COwnerWnd owner, stranger;
    ASSERT_NE(pool.AssignEditorWindow(owner), nullptr);
    // The loan is looked up by owner, so a window that borrowed nothing must not end the loan of
    // another: one stays assigned and none becomes free.
    pool.FreeEditorWindow(stranger);
    EXPECT_EQ(pool.GetAssignedCount(), 1u);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(EditorPool, AReturnedEditorIsHiddenEmptyAndGetsANewId)
{
    CTextEditorWindowsManager pool(m_frame, 1, 2);
    pool.PrepareEditorWindows();
    COwnerWnd owner;
    owner.CreateEx(0, WS_OVERLAPPEDWINDOW, "note", RECT{0, 0, 300, 200}, nullptr, 0);
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    owner.m_pEditor = editor;
    editor->SetParent(&owner);
    editor->ShowWindow(SW_SHOW);
    Load(*editor, "ab\ncd");
    editor->SetSel(0, 1);
    long start = 0, end = 0;
    EXPECT_EQ(owner.GetSelection(&start, &end), 1);
    EXPECT_EQ(end, 2);
    pool.FreeEditorWindow(owner);
    owner.m_pEditor = nullptr;
    ASSERT_EQ(pool.GetFreeCount(), 1u);
    EXPECT_FALSE(editor->IsWindowVisible());
    EXPECT_EQ(editor->GetParent(), nullptr);   // the thread has no main window here
    // Preparing uses the counter's value, 1, without advancing it. The first return takes that
    // same 1 and moves the counter on, so the second return below gives 2.
    EXPECT_EQ(editor->GetDlgCtrlID(), 1u);
    // An emptied editor still has one line, with no text in it.
    EXPECT_EQ(editor->GetLineCount(), 1);
    EXPECT_EQ(Lines(*editor), "");
    EXPECT_FALSE(editor->GetModify());
    // The next return takes the next id.
    COwnerWnd second;
    ASSERT_EQ(pool.AssignEditorWindow(second), editor);
    pool.FreeEditorWindow(second);
    EXPECT_EQ(editor->GetDlgCtrlID(), 2u);
    owner.DestroyWindow();
}

TEST_F(EditorPool, AFreeEditorWhoseWindowWentIsDroppedForANewOne)
{
    CTextEditorWindowsManager pool(m_frame, 1, 2);
    pool.PrepareEditorWindows();
    CQBTer* gone = pool.GetFreeEditors().front();
    // This ends the window but leaves its object in the free list. The loan has to notice the
    // missing window, drop that entry and make a new editor, which leaves the list empty.
    gone->DestroyWindow();
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->GetSafeHwnd(), nullptr);
    EXPECT_TRUE(TraceSeen("NEW-"));
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(EditorPool, AnOwnerDestroyedBeforeItGivesBackItsEditor)
{
    CTextEditorWindowsManager pool(m_frame, 1, 2);
    pool.PrepareEditorWindows();
    // Held by pointer so that the owner's window and its object can end at different times: the
    // window goes first, while the object must live until the return, which needs it to find the
    // loan.
    auto owner = std::make_unique<COwnerWnd>();
    owner->CreateEx(0, WS_OVERLAPPEDWINDOW, "note", RECT{0, 0, 300, 200}, nullptr, 0);
    CQBTer* editor = pool.AssignEditorWindow(*owner);
    ASSERT_NE(editor, nullptr);
    // As a child of the owner, the editor's window is destroyed together with the owner's window.
    editor->SetParent(owner.get());
    HWND ter = editor->GetTerWindow();
    owner->DestroyWindow();   // takes the editor's window along
    EXPECT_FALSE(IsTerWindow(ter));
    pool.FreeEditorWindow(*owner);
    owner.reset();
    // The editor without a window is not kept for the next owner.
    EXPECT_EQ(pool.GetFreeCount(), 0u);
    EXPECT_EQ(pool.GetAssignedCount(), 0u);
    COwnerWnd next;
    CQBTer* fresh = pool.AssignEditorWindow(next);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetSafeHwnd(), nullptr);
}

TEST_F(EditorPool, AutoHyperlinkingOffReachesEveryEditorHandedOut)
{
    CTextEditorWindowsManager pool(m_frame, 1, 2);
    pool.PrepareEditorWindows();
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    HWND ter = editor->GetTerWindow();
    // With FALSE and a mask of 0 the call changes no bits and just returns the flag word, so it
    // serves as a read here and below.
    EXPECT_EQ(TerSetFlagWord(ter, 5, FALSE, 0) & 0x20000u, 0u);
    EXPECT_NE(TerSetFlagWord(ter, 4, FALSE, 0) & 0x800000u, 0u);
    // Sets a bit by hand on the lent editor, to show further down that it does not survive into
    // the next loan.
    TerSetFlagWord(ter, 3, TRUE, 0x100);
    pool.FreeEditorWindow(owner);

    // The option changes while the editor lies in the pool. The next loan hands out the same
    // window, so the flag must be applied at each loan and not just when a window is made.
    m_options.SetFlag("EditorGroup", "AutoHyperlinking", false);
    COwnerWnd second;
    ASSERT_EQ(pool.AssignEditorWindow(second), editor);
    EXPECT_NE(TerSetFlagWord(ter, 5, FALSE, 0) & 0x20000u, 0u);
    EXPECT_EQ(TerSetFlagWord(ter, 3, FALSE, 0) & 0x100u, 0u);   // misspelled marks off
}

TEST_F(EditorPool, WithoutADocumentTheHyperlinkFlagStaysAsItWas)
{
    // Without a document the option can't be read. The loan still succeeds, the flag keeps its
    // clear state and an assertion is logged.
    m_frame.SetDocument(nullptr);
    CTextEditorWindowsManager pool(m_frame, 0, 1);
    COwnerWnd owner;
    CQBTer* editor = pool.AssignEditorWindow(owner);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TerSetFlagWord(editor->GetTerWindow(), 5, FALSE, 0) & 0x20000u, 0u);
    EXPECT_FALSE(m_log.Assertions().empty());
}

TEST_F(EditorPool, TheDestructorEndsFreeAndLentEditors)
{
    HWND freeTer = nullptr, lentTer = nullptr;
    COwnerWnd owner;
    {
        // The inner block ends the pool while the owner still exists, with one of the two prepared
        // editors lent and one free, hence the count of 1 in both traces.
        CTextEditorWindowsManager pool(m_frame, 2, 2);
        pool.PrepareEditorWindows();
        // The loan on the next line takes the front editor, so the back one is sure to stay free.
        // Both handles are saved because the editors end with the pool.
        freeTer = pool.GetFreeEditors().back()->GetTerWindow();
        lentTer = pool.AssignEditorWindow(owner)->GetTerWindow();
    }
    EXPECT_TRUE(TraceSeen("1 free editor windows are not destroyed!"));
    EXPECT_TRUE(TraceSeen("1 assigned editor windows are not destroyed!"));
    EXPECT_FALSE(IsTerWindow(freeTer));
    EXPECT_FALSE(IsTerWindow(lentTer));
}

}  // namespace
