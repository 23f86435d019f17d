// Find-next: the term's key, the stepping state's start, and the control of
// a dialog at which the next find goes on, walked in tab order.
#include "corestore/search/SearchFind.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

CSearchSubKey Term(const std::string& text, bool bCase = false)
{
    CSearchSubKey term;
    term.CreateTextSubKey(text, bCase, false, true, true);
    return term;
}

bool Matches(CSearchFind& find, const std::string& text)
{
    CSearchKey& key = find.GetSearchKey();
    key.Reset();
    key.AddSearchText(text);
    return key.GetSearchResult() != 0;
}

TEST(SearchFind, TheTermIsSearchedAsOneTextFromTheStart)
{
    CSearchFind find(Term("rose garden"));
    EXPECT_EQ(find.GetSearchSubKey().m_sKey, "rose garden");
    EXPECT_TRUE(Matches(find, "In a Rose garden"));
    EXPECT_FALSE(Matches(find, "garden rose")) << "one phrase, not two words";
    EXPECT_FALSE(Matches(find, "tulips"));
    CSearchFind exact(Term("Rose", true));
    EXPECT_FALSE(Matches(exact, "a rose"));
    EXPECT_TRUE(Matches(exact, "a Rose"));

    EXPECT_EQ(find.m_nCaptionState, CSearchFind::kNotStarted);
    EXPECT_EQ(find.m_nBodyState, CSearchFind::kNotStarted);
    EXPECT_TRUE(find.m_abSwitches[5]);
    EXPECT_EQ(find.m_pNode, nullptr);
    find.m_nCaptionState = 12;
    find.m_nBodyState = CSearchFind::kNotSearched;
    find.MoveToNextItem(nullptr);
    EXPECT_EQ(find.m_nCaptionState, CSearchFind::kNotStarted);
    EXPECT_EQ(find.m_nBodyState, CSearchFind::kNotStarted);
}

// A case-blind term finds each hit in whichever case it stands, also where
// only one case of its letters occurs in the text and the hits sit far
// apart, on both sides of the 4 KB pieces the matcher reads ahead in.
TEST(SearchFind, ACaseBlindTermFindsHitsFarApartInEitherCase)
{
    std::string text(4090, 'x');
    const std::vector<std::size_t> at = {4090, 4200, 12000, 12290};
    text += "LOREM";                           // upper case only, across the first piece's end
    text.resize(4200, 'y');
    text += "lorem";
    text.resize(12000, 'z');
    text += "Lorem";
    text.resize(12290, 'w');
    text += "lOReM";
    text += std::string(9000, 'v');
    const CSearchSubKey term = Term("lorem");
    std::vector<std::size_t> found;
    for (long long from = 0, hit; (hit = term.Find(text, from, false)) >= 0; from = hit + 1)
        found.push_back(static_cast<std::size_t>(hit));
    EXPECT_EQ(found, at);
    EXPECT_EQ(term.Find(text, static_cast<long long>(text.size()), true), 12290);
    EXPECT_EQ(term.Find(text, 12289, true), 12000);
}

// A dialog of five controls: 1, 3 and 5 tab stops, 2 a static text, 4 a
// disabled tab stop.
class NearestControl : public ::testing::Test {
protected:
    NearestControl()
    {
        m_Dialog.CreateEx(0, WS_POPUP | WS_VISIBLE, "Find", CRect(0, 0, 200, 200), nullptr, 0);
        const DWORD styles[] = {WS_TABSTOP, 0, WS_TABSTOP, WS_TABSTOP | WS_DISABLED, WS_TABSTOP};
        for (UINT id = 1; id <= 5; ++id) {
            m_Controls.push_back(std::make_unique<CWnd>());
            m_Controls.back()->CreateEx(0, WS_CHILD | WS_VISIBLE | styles[id - 1], "", CRect(0, 0, 10, 10), &m_Dialog, id);
        }
        m_Outside.CreateEx(0, WS_POPUP | WS_VISIBLE | WS_TABSTOP, "", CRect(0, 0, 10, 10), nullptr, 3);
    }
    ~NearestControl() override
    {
        m_Controls.clear();
        m_Dialog.DestroyWindow();
        m_Outside.DestroyWindow();
    }
    CWnd& Control(UINT id) { return *m_Controls[id - 1]; }

    CWnd m_Dialog;
    CWnd m_Outside;
    std::vector<std::unique_ptr<CWnd>> m_Controls;
};

CFindNextInfo Entries(std::vector<UINT> controls)
{
    CFindNextInfo info;
    for (UINT id : controls)
        info.push_back({"match", id, 0});
    return info;
}

TEST_F(NearestControl, TheWalkGoesFromTheFocusOnInTabOrder)
{
    struct Row {
        UINT focus;
        std::vector<UINT> entries;
        int index;
        bool onFocus;
    };
    const Row rows[] = {
        {1, {5, 3, 3}, 1, false},  // the next stop with an entry, its first entry
        {3, {5, 3}, 1, true},      // the focused control itself
        {5, {1}, 0, false},        // round the end
        {2, {3}, 0, false},        // from a focused static on
        {2, {9}, -1, false},       // nothing on the walk, and it ends
        {4, {4}, 0, true},         // focused though disabled
        {4, {1, 4}, 1, true},
        {3, {}, -1, false},
    };
    for (const Row& row : rows) {
        Control(row.focus).SetFocus();
        bool onFocus = !row.onFocus;
        EXPECT_EQ(GetNearestControl(&m_Dialog, Entries(row.entries), onFocus), row.index) << "focus " << row.focus;
        EXPECT_EQ(onFocus, row.onFocus) << "focus " << row.focus;
    }
}

TEST_F(NearestControl, NoDialogNoFocusOrAFocusOutsideFindsNothing)
{
    bool onFocus = true;
    Control(3).SetFocus();
    EXPECT_EQ(GetNearestControl(nullptr, Entries({3}), onFocus), -1);
    EXPECT_FALSE(onFocus);
    m_Outside.SetFocus();
    onFocus = true;
    EXPECT_EQ(GetNearestControl(&m_Dialog, Entries({3}), onFocus), -1) << "same id, other window";
    EXPECT_FALSE(onFocus);
    m_Dialog.SetFocus();
    EXPECT_EQ(GetNearestControl(&m_Dialog, Entries({0, 3}), onFocus), -1) << "the dialog is not its own child";
    Control(1).DestroyWindow();
    EXPECT_EQ(GetNearestControl(&m_Dialog, Entries({3}), onFocus), -1) << "focus went with its window";
}

TEST_F(NearestControl, TabOrderSkipsHiddenDisabledAndNonStopsBothWays)
{
    Control(5).ShowWindow(SW_HIDE);
    EXPECT_EQ(m_Dialog.GetNextDlgTabItem(&Control(1)), &Control(3));
    EXPECT_EQ(m_Dialog.GetNextDlgTabItem(&Control(3)), &Control(1));
    EXPECT_EQ(m_Dialog.GetNextDlgTabItem(&Control(1), TRUE), &Control(3));
    EXPECT_EQ(m_Dialog.GetNextDlgTabItem(&Control(2)), &Control(1));
    EXPECT_EQ(m_Dialog.GetNextDlgTabItem(&Control(2), TRUE), &Control(3));
    CWnd empty;
    empty.CreateEx(0, WS_POPUP, "", CRect(0, 0, 5, 5), nullptr, 0);
    EXPECT_EQ(empty.GetNextDlgTabItem(nullptr), nullptr);
}

}  // namespace
