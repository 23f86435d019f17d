// Copy, cut and paste of whole items in the Selector, headless, through the
// process clipboard: what goes, what comes back where, and the undo steps.
#include "selector/tests/SelectorFixture.h"

#include "corestore/managers/UndoManager.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace selectortest {
namespace {

class SelectorClipboardTest : public SelectorTest {
protected:
    SelectorClipboardTest() { Empty(); }
    ~SelectorClipboardTest() override { Empty(); }
    static void Empty()
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    void Current(CElement* pItem) { ASSERT_GE(m_wnd.MakeCurrent(Row(pItem)), 0); }
    using SelectorTest::Current;
    std::size_t Steps() { return m_Doc.GetUndoManager().GetUndoList().size(); }
    ui::CScopedHeadlessPrompt m_prompt;
};

TEST_F(SelectorClipboardTest, ACopyPastedUnderAnotherParentIsANewItemAndOneUndoStep)
{
    Current(m_pRoses);
    ASSERT_TRUE(m_wnd.CanCopyCut(false));
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                                "    Bread"}));
    Current(m_pBread);
    ASSERT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    const std::size_t nSteps = Steps();
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                                "    Roses", "    Bread"}));
    const CNode* pCopy = m_wnd.GetCurrentNode();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetID(), m_pRoses->GetID());
    EXPECT_EQ(pCopy->GetParent(), m_pKitchen);
    ASSERT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 1);
}

TEST_F(SelectorClipboardTest, ACutTakesTheItemsAwayInOneStepAndThePasteBringsThemUnderTheOpenRow)
{
    Current(m_pRoses);
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pBeds), true));
    ASSERT_TRUE(m_wnd.CanCopyCut(true));
    const std::size_t nSteps = Steps();
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 1);  // Tools stays
    Current(m_pKitchen);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Tools", "      Spade", "  Kitchen", "    Roses", "    Beds",
                                "    Bread"}));
    // The cut items came with their children.
    const auto* pBeds = dynamic_cast<const CElement*>(m_pKitchen->GetNode(1, 0));
    ASSERT_NE(pBeds, nullptr);
    EXPECT_EQ(pBeds->GetCaption(), "Beds");
    ASSERT_EQ(pBeds->GetChildrenCount(0), 1);
    // Undo of the cut puts the items back.
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 3);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 1);
}

TEST_F(SelectorClipboardTest, AReadOnlyParentLetsItsItemsBeCopiedButNotCut)
{
    m_pTools->SetReadOnly(true);
    m_wnd.RebuildAll(false);
    Current(m_pSpade);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(m_pTools->GetChildrenCount(0), 1);
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));  // nothing was put on the clipboard
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(m_pTools->GetChildrenCount(0), 1);
    Current(m_pBread);
    EXPECT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    // Nothing is pasted under the read-only item.
    Current(m_pTools);
    m_wnd.Collapse(Row(m_pTools), false);
    m_wnd.Expand(Row(m_pTools), true);
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 0);
}

TEST_F(SelectorClipboardTest, CutIsRefusedOnTheFirstRowAndWhileTheDocumentIsBusyCopyIsNot)
{
    Current(m_pRoot);
    EXPECT_TRUE(m_wnd.CanCopyCut(false));
    EXPECT_FALSE(m_wnd.CanCopyCut(true));
    Current(m_pRoses);
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() | CQBX::State::kBusy);
    EXPECT_TRUE(m_wnd.CanCopyCut(false));
    EXPECT_FALSE(m_wnd.CanCopyCut(true));
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() & ~CQBX::State::kBusy);
}

TEST_F(SelectorClipboardTest, TabsInAPastedCaptionBecomeBlanksUnlessTheAnswerIsNo)
{
    CElement* pTabbed = Add(m_pRoot, NT_NOTE, "a\tb");
    EXPECT_FALSE(m_wnd.CheckTab(m_pRoses, m_pGarden));  // no tab
    // Under the root without a question.
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pRoot));
    EXPECT_EQ(pTabbed->GetCaption(), "a b");
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    pTabbed->SetCaption("c\td");
    m_prompt.QueuePress(IDNO);
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pGarden));
    EXPECT_EQ(pTabbed->GetCaption(), "c\td");
    EXPECT_EQ(m_prompt.GetRecords().size(), 1u);
    m_prompt.QueueEscape();
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pGarden));
    EXPECT_EQ(pTabbed->GetCaption(), "c d");
    // A parent whose children use tabs already is a grid: left alone.
    m_pBread->SetCaption("x\ty");
    pTabbed->SetCaption("e\tf");
    EXPECT_FALSE(m_wnd.CheckTab(pTabbed, m_pKitchen));
}

// A second data file with its own Selector.
class SelectorTwoDocumentsTest : public SelectorClipboardTest {
protected:
    SelectorTwoDocumentsTest() : m_otherHost(m_other), m_otherWnd(m_otherView)
    {
        m_other.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_otherHost.m_expanded.insert(m_other.GetRootElement()->GetID());
        m_otherView.SetCountPerPage(50);
        m_otherWnd.SetDocument(&m_otherHost);
        m_otherWnd.RebuildAll(true);
    }
    ~SelectorTwoDocumentsTest() override { m_otherWnd.SetDocument(nullptr); }
    std::vector<std::string> OtherRows() const { return RowTexts(m_otherWnd); }

    CQBX m_other;
    CRecordingRowView m_otherView;
    CFakeHostDocument m_otherHost;
    CSelectorWnd m_otherWnd;
};

TEST_F(SelectorTwoDocumentsTest, ItemsCopiedOrCutInOneDocumentArePastedWithTheirChildrenIntoTheOther)
{
    // Beds with its child North, copied: the first file keeps it.
    Current(m_pBeds);
    m_wnd.OnCopyCut(false);
    ASSERT_GE(m_otherWnd.MakeCurrent(0), 0);
    ASSERT_TRUE(m_otherWnd.CanPaste(CSelectorWnd::kCmdPaste));
    EXPECT_EQ(m_otherWnd.Paste(CSelectorWnd::kCmdPaste), 1);
    CElement* pOtherRoot = m_other.GetRootElement();
    ASSERT_EQ(pOtherRoot->GetChildrenCount(0), 1);
    const auto* pCopy = dynamic_cast<const CElement*>(pOtherRoot->GetNode(0, 0));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetCaption(), "Beds");
    ASSERT_EQ(pCopy->GetChildrenCount(0), 1);
    EXPECT_EQ(dynamic_cast<const CElement*>(pCopy->GetNode(0, 0))->GetCaption(), "North");
    EXPECT_EQ(m_pBeds->GetParent(), m_pGarden);
    EXPECT_EQ(OtherRows(), (RowList{"root", "  Beds"}));

    // Bread cut: it leaves the first file in one step and arrives in the other.
    Current(m_pBread);
    const std::size_t nSteps = Steps();
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 0);
    EXPECT_EQ(Steps(), nSteps + 1);
    ASSERT_GE(m_otherWnd.MakeCurrent(0), 0);
    EXPECT_EQ(m_otherWnd.Paste(CSelectorWnd::kCmdPaste), 1);
    EXPECT_EQ(pOtherRoot->GetChildrenCount(0), 2);
    EXPECT_EQ(OtherRows(), (RowList{"root", "  Bread", "  Beds"}));
    // Undone in the other file, the paste goes; the first file's cut stays.
    ASSERT_TRUE(m_other.GetUndoManager().Undo(true));
    EXPECT_EQ(pOtherRoot->GetChildrenCount(0), 1);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 0);
}

}  // namespace
}  // namespace selectortest
