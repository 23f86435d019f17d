// The browse history dialog: the items visited, newest first, each once;
// the changed-only and sort boxes; Go To makes the chosen item current.
#include "SelectorFixture.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "selector/BrowseHistoryDlg.h"

#include <gtest/gtest.h>

using namespace selectortest;

namespace {

std::vector<std::string> ListTexts(CDialog& dialog)
{
    auto* pList = dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId));
    return pList ? pList->GetItems() : std::vector<std::string>{};
}

void Click(CDialog& dialog, UINT id)
{
    if (auto* pBox = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        pBox->SetCheck(pBox->GetCheck() ? 0 : 1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class SelectorHistoryTest : public SelectorTest {
protected:
    void Visit(std::initializer_list<const CNode*> nodes)
    {
        for (const CNode* p : nodes)
            m_wnd.MakeCurrent(Row(p));
    }
    ui::CScopedHeadlessPrompt m_prompt;
};

}  // namespace

TEST_F(SelectorHistoryTest, ListsEachItemOnceNewestFirstAndGoesToThePick)
{
    Visit({m_pRoses, m_pBread, m_pRoses, m_pSpade});
    std::vector<std::string> listed, sorted;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        listed = ListTexts(dialog);
        Click(dialog, CBrowseHistoryDlg::kSortId);
        sorted = ListTexts(dialog);
        // The first sorted line is Bread.
        dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId))->SetCurSel(0);
        return IDOK;
    });
    m_wnd.OnBrowseHistory();
    // Garden was current when the window was built; every visit counts once.
    EXPECT_EQ(listed, (std::vector<std::string>{"Spade", "Roses", "Bread", ""}));
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "Bread", "Roses", "Spade"}));
    EXPECT_EQ(Current(), "root");
    // Now the root was visited last: root, Spade, Roses, Bread.
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        listed = ListTexts(dialog);
        dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId))->SetCurSel(3);
        return IDOK;
    });
    m_wnd.OnBrowseHistory();
    EXPECT_EQ(listed, (std::vector<std::string>{"", "Spade", "Roses", "Bread"}));
    EXPECT_EQ(Current(), "Bread");
}

TEST_F(SelectorHistoryTest, ChangedOnlyListsItemsChangedSinceTheWindowWasMade)
{
    m_wnd.SetTimeCreated(COleDateTime::GetCurrentTime());
    Visit({m_pRoses, m_pBread});
    m_pBread->SetCaption("Fresh bread");
    m_pBread->SetModificationTime(COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 0, 1, 0));
    std::vector<std::string> changed;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        Click(dialog, CBrowseHistoryDlg::kChangedOnlyId);
        changed = ListTexts(dialog);
        return IDCANCEL;
    });
    const std::string before = Current();
    m_wnd.OnBrowseHistory();
    EXPECT_EQ(changed, (std::vector<std::string>{"Fresh bread"}));
    EXPECT_EQ(Current(), before) << "Cancel goes nowhere";
}

TEST_F(SelectorHistoryTest, GoToWithoutALineKeepsTheDialogOpen)
{
    Visit({m_pRoses});
    bool bStillOpen = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& history = dynamic_cast<CBrowseHistoryDlg&>(dialog);
        history.OnOK();
        bStillOpen = history.m_nChosen == -1;
        return IDCANCEL;
    });
    m_wnd.OnBrowseHistory();
    EXPECT_TRUE(bStillOpen);
}
