// The context menu: the host's menus merged for the row's item kind and
// pruned by its state; the case, colour and expand-all commands.
#include "SelectorFixture.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/mail/Message.h"
#include "corestore/tests/support/FakeOptions.h"
#include "foundation/QBXException.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace selectortest;

namespace {

// Every command of the menu, sub-menus included.
void Collect(HMENU menu, std::set<UINT>& out)
{
    // GetMenuItemID answers 0 for a separator and -1 for an item that opens a sub-menu, so neither
    // may reach the set. A command found twice counts once, which means these tests cannot tell a
    // repeated command from a single one.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            Collect(sub, out);
        else if (const UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1))
            out.insert(id);
    }
}

HMENU MenuOf(std::initializer_list<UINT> ids)
{
    HMENU menu = CreatePopupMenu();
    for (UINT id : ids)
        AppendMenuA(menu, MF_STRING, id, ("command " + std::to_string(id)).c_str());
    return menu;
}

class CMenuRowView : public CRecordingRowView {
public:
    void ShowPopupMenu(HMENU menu, int x, int y) override
    {
        m_shown.clear();
        Collect(menu, m_shown);
        m_at = {x, y};
        ++m_nShown;
        m_bCaptionPicker = GetMenuItemColorPicker(menu, CSelectorWnd::kCmdCaptionColorPicker, MF_BYCOMMAND, &m_picker);
    }
    std::set<UINT> m_shown;
    bool m_bCaptionPicker = false;
    MenuColorPicker m_picker;
    std::pair<int, int> m_at;
    int m_nShown = 0;
};

// Grid commands, to-do placeholder, state commands, the file commands.
const std::initializer_list<UINT> kBase = {57634, 57635, 57637, 40106, 40058, 40059, 40060, 40061, 40062, 40063,
                                           40064, 40065, 40411, 40054, 40002, 40212, 42960, 42959, 40047, 40056,
                                           40440, 40086, 42935, 57602, 40167, 40166, 40365, 40355, 40489, 42948};

class SelectorMenuTest : public SelectorTest {
protected:
    // The position in m_menus matters beyond the clean-up: the send-to test takes menus 0, 1 and 2
    // by index as the ones for 620, 627 and 628. A menu added in front of them would shift that
    // mapping.
    SelectorMenuTest()
    {
        m_Doc.SetOptions(&m_options);
        m_menus.push_back(MenuOf(kBase));
        m_frame.SetMenuForResource(620, m_menus.back());
        m_menus.push_back(MenuOf({40356, 40300}));
        m_frame.SetMenuForResource(627, m_menus.back());
        m_menus.push_back(MenuOf({40137, 40084, 40301}));
        m_frame.SetMenuForResource(628, m_menus.back());
        m_menus.push_back(MenuOf({40354, 40131, 43068, 40133, 40130, 40132, 40128, 40129, 40123, 41731, 40121,
                                  42782, 40122, 40004, 40127, 40325}));
        m_frame.SetMenuForResource(624, m_menus.back());
        m_menus.push_back(MenuOf({40137, 40084, 43207}));
        m_frame.SetMenuForResource(625, m_menus.back());
        m_menus.push_back(MenuOf({57602, 40167, 40166, 57604, 40168, 40145, 40151, 40150}));
        m_frame.SetMenuForResource(605, m_menus.back());
        m_wnd.SetFrame(&m_frame);
    }
    // m_wnd and m_Doc belong to the base fixture and outlive this class's members, so the pointers
    // to the frame and the options are taken back here. The menus go last, once the window has no
    // frame left to ask for them.
    ~SelectorMenuTest() override
    {
        m_wnd.SetFrame(nullptr);
        m_Doc.SetOptions(nullptr);
        for (HMENU menu : m_menus)
            DestroyMenu(menu);
    }
    // The location must be set before the menu is created, because the row and the column are
    // passed in no other way. The set is gathered while the local menu exists, and m_lastText is
    // overwritten by each call, so a test has to read it before asking for another menu.
    std::set<UINT> MenuFor(const CNode* pNode, int nColumn = 0)
    {
        m_wnd.SetMenuLocation(Row(pNode), nColumn);
        CMenu menu;
        EXPECT_TRUE(m_wnd.CreatePopupMenu(menu));
        std::set<UINT> ids;
        Collect(menu, ids);
        m_lastText = GetMenuText(menu, 40127, MF_BYCOMMAND);
        return ids;
    }
    static bool Contains(const std::set<UINT>& ids, std::initializer_list<UINT> wanted)
    {
        return std::all_of(wanted.begin(), wanted.end(), [&](UINT id) { return ids.count(id) != 0; });
    }
    static bool ContainsNone(const std::set<UINT>& ids, std::initializer_list<UINT> unwanted)
    {
        return std::none_of(unwanted.begin(), unwanted.end(), [&](UINT id) { return ids.count(id) != 0; });
    }

    testsupport::CFakeOptions m_options;
    ui::CRecordingFrame m_frame;
    std::vector<HMENU> m_menus;
    std::string m_lastText;
};

}  // namespace

// Single commands stand for whole menus: 40300 occurs only in 627, 40301 only in 628 and 57634
// only in 620, so together they show that the three were merged. 40405 to 40408 are in none of the
// fixture's menus, so the window itself must have put them in.
TEST_F(SelectorMenuTest, ANoteGetsItsKindMenusAroundTheBaseMenu)
{
    const std::set<UINT> ids = MenuFor(m_pRoses);
    EXPECT_TRUE(Contains(ids, {40300, 40301, 57634, 40137, 40084}));
    // No embedded file: no 40356; no data file: no file commands.
    EXPECT_TRUE(ContainsNone(ids, {40356, 57602, 40167, 40166, 40106, 40056, 42935, 40411}));
    // The to-do placeholder becomes the four levels.
    EXPECT_TRUE(Contains(ids, {40405, 40406, 40407, 40408, 40054, 40212}));
    // Not in a grid: no grid column commands.
    EXPECT_TRUE(ContainsNone(ids, {40058, 40059, 40060, 40061, 40062, 40063, 40064, 40065}));
    // A note cannot be expanded: neither 40365 nor 40355; no command target: no 40489.
    EXPECT_TRUE(ContainsNone(ids, {40365, 40355, 40489}));
}

TEST_F(SelectorMenuTest, TheSendToCommandStaysWhereTheFrameOffersATarget)
{
    class CTargetFrame : public ui::CRecordingFrame {
    public:
        bool GetCommandTarget(std::string& text, int& number) override
        {
            text = "Archive";
            number = 2;
            return true;
        }
    } frame;
    for (const auto& [id, menu] : std::initializer_list<std::pair<UINT, std::size_t>>{{620, 0}, {627, 1}, {628, 2}})
        frame.SetMenuForResource(id, m_menus[menu]);
    m_wnd.SetFrame(&frame);
    EXPECT_TRUE(MenuFor(m_pRoses).count(40489));
    // Going back to the fixture's frame does two things: it gives the counter-check without a
    // target, and it stops the window from pointing at the local frame, which ends with this test.
    m_wnd.SetFrame(&m_frame);
    EXPECT_FALSE(MenuFor(m_pRoses).count(40489));
}

TEST_F(SelectorMenuTest, AnOpenTopicWithToDosOffersItsSubtreeCommands)
{
    // Spade is a grandchild of Garden by way of Tools, so a look at Garden's direct children would
    // not find the level. Kitchen gets nothing set below it here and is the counter-example: it
    // keeps 40365 but loses 40355.
    m_pSpade->SetTodoLevel(2);
    const std::set<UINT> ids = MenuFor(m_pGarden);
    EXPECT_TRUE(Contains(ids, {40365, 40355}));
    EXPECT_FALSE(ids.count(40300));  // no kind menu for a topic
    const std::set<UINT> kitchen = MenuFor(m_pKitchen);
    EXPECT_TRUE(kitchen.count(40365));
    EXPECT_FALSE(kitchen.count(40355));
}

TEST_F(SelectorMenuTest, ReadOnlyRowsAndDividersLoseTheStateCommands)
{
    m_pRoses->SetReadOnly(true);
    m_wnd.OnAfterElemPropertyChanged(EP_READ_ONLY, m_pRoses);
    std::set<UINT> ids = MenuFor(m_pRoses);
    EXPECT_TRUE(ContainsNone(ids, {40411, 40405, 40054, 40002, 40212}));
    CElement* pDivider = Add(m_pKitchen, NT_DIVIDER, "");
    m_wnd.RebuildAll(false);
    ids = MenuFor(pDivider);
    EXPECT_TRUE(ContainsNone(ids, {40405, 40054, 42960, 42959}));
}

TEST_F(SelectorMenuTest, GridColumnCommandsByColumn)
{
    m_pRoses->SetCaption("Roses\tred\tsummer");
    m_pBeds->SetCaption("Beds\tall\tspring");
    m_pTools->SetCaption("Tools\t-\t-");
    m_wnd.UpdateAll();
    m_wnd.UpdateRow(Row(m_pRoses));
    std::set<UINT> ids = MenuFor(m_pRoses, 0);
    EXPECT_TRUE(Contains(ids, {40058, 40059, 40060, 40061, 40062, 40064, 40065}));
    EXPECT_FALSE(ids.count(40063));
    // Two tabs give Roses the columns 0 to 2, so this is the last one. 40063 is missing at the
    // first column and 40064 at the last; the middle column is not tried here.
    ids = MenuFor(m_pRoses, 2);
    EXPECT_TRUE(ids.count(40063));
    EXPECT_FALSE(ids.count(40064));
}

TEST_F(SelectorMenuTest, AnEMailBeingSentKeepsOnlyItsSendingCommand)
{
    CElement* pMail = Add(m_pKitchen, NT_EMAIL, "Hello");
    auto* pMessage = dynamic_cast<CMessage*>(pMail);
    ASSERT_NE(pMessage, nullptr);
    m_wnd.RebuildAll(false);
    pMessage->SetSending(true);
    std::set<UINT> ids = MenuFor(pMail);
    EXPECT_TRUE(ids.count(40354));
    EXPECT_TRUE(ContainsNone(ids, {40130, 40131, 43068, 40133, 40132, 40128, 40129, 40123, 41731, 40121, 42782,
                                   40122, 40004, 40137, 40084, 40325}));
    pMessage->SetSending(false);
    pMessage->SetIncoming(true);
    pMail->SetWasRead(true);
    ids = MenuFor(pMail);
    EXPECT_FALSE(ids.count(40354));
    EXPECT_FALSE(ids.count(40130));
    EXPECT_TRUE(Contains(ids, {40132, 40137, 40084, 40127}));
    // MenuOf named this item "command 40127", so the window must have replaced the text to suit a
    // message that was read. The ampersand marks the k as the access key.
    EXPECT_EQ(m_lastText, "Mar&k as Unread");
    EXPECT_FALSE(ids.count(43207)) << "no stored message file";
}

TEST_F(SelectorMenuTest, TheRootDataFileOffersNeitherCloseNorItsFileCommands)
{
    const std::set<UINT> ids = MenuFor(m_pRoot);
    // 57602 stands in the base menu and in 605, so its absence means that no copy was left,
    // wherever it came from.
    EXPECT_TRUE(ContainsNone(ids, {57602, 40168, 40145, 40151, 40150}));
    EXPECT_TRUE(ids.count(40166));
}

TEST_F(SelectorMenuTest, AClickFarRightOfTheCaptionShowsNoMenu)
{
    CMenuRowView view;
    CSelectorWnd wnd(view);
    view.SetCountPerPage(50);
    wnd.SetDocument(&m_host);
    wnd.SetFrame(&m_frame);
    wnd.RebuildAll(true);
    const int row = wnd.GetItemIndexByNodeID(m_pRoses->GetID());
    wnd.MakeCurrent(row);
    wnd.UpdateRow(row);
    // Painted, so that the caption's columns are known.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 500, 17);
    HGDIOBJ old = SelectObject(dc, bitmap);
    wnd.DrawItem(dc, row, RECT{0, 0, 500, 17}, false);
    int left = 0, right = 0;
    wnd.GetItem(row)->GetColumnBoundaries(0, left, right);
    const int y = wnd.GetRowTop(row) + 3;
    // The distance counts from the left edge of the column: 101 pixels are refused and 50
    // accepted. The exact limit between the two is left open.
    EXPECT_FALSE(wnd.OnContextMenu(left + 101, y));
    EXPECT_EQ(view.m_nShown, 0);
    EXPECT_TRUE(wnd.OnContextMenu(left + 50, y));
    EXPECT_EQ(view.m_nShown, 1);
    EXPECT_TRUE(view.m_shown.count(57634));
    // The caption colour is a picker of the sixteen colours there.
    EXPECT_TRUE(view.m_bCaptionPicker);
    EXPECT_EQ(view.m_picker.colors.size(), 16u);
    // The menu key opens it at the middle of the current column.
    EXPECT_TRUE(wnd.OnContextMenu(-1, -1));
    // Windows passes -1, -1 for a context menu asked for by keyboard, so the place has to come
    // from the column. The division drops a half: bounds of 20 and 61 give 40.
    EXPECT_EQ(view.m_at.first, (left + right) / 2);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    wnd.SetFrame(nullptr);
    wnd.SetDocument(nullptr);
}

TEST_F(SelectorMenuTest, CaseCommandsStoreOnlyAChange)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.UpperLowerCase(false);
    EXPECT_EQ(m_pRoses->GetCaption(), "ROSES");
    // Counted after the first change, so that the comparison covers the second call alone, which
    // finds the caption in upper case and must add no undo step. The argument is false for upper
    // case and true for lower case.
    const std::size_t nUndo = m_Doc.GetUndoManager().GetUndoList().size();
    m_wnd.UpperLowerCase(false);
    EXPECT_EQ(m_Doc.GetUndoManager().GetUndoList().size(), nUndo) << "already upper case";
    m_wnd.UpperLowerCase(true);
    EXPECT_EQ(m_pRoses->GetCaption(), "roses");
}

TEST_F(SelectorMenuTest, TheColourCommandTakesTheNearestStandardColour)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    EXPECT_TRUE(m_wnd.CanTextColor());
    // The frame holds a full colour and the item a number: 250, 10, 10 is stored as 9, the nearest
    // of the standard colours, just as 0, 0, 130 becomes 4 below.
    m_frame.SetColorButtonColor(CSelectorWnd::kCmdTextColor, RGB(250, 10, 10));
    m_wnd.OnTextColor();
    EXPECT_EQ(m_pRoses->GetCaptionColor(), 9);
    m_frame.SetColorButtonColor(CSelectorWnd::kCmdTextColor, 0xFFFFFFFF);
    m_wnd.OnTextColor();
    EXPECT_EQ(m_pRoses->GetCaptionColor(), 16);
    // A colour picked in the menu's picker: the same rule.
    m_wnd.ApplyCaptionColor(RGB(0, 0, 130));
    EXPECT_EQ(m_pRoses->GetCaptionColor(), 4);
    m_pRoses->SetReadOnly(true);
    EXPECT_FALSE(m_wnd.CanTextColor());
}

TEST_F(SelectorMenuTest, ExpandOrCollapseAll)
{
    m_wnd.MakeCurrent(Row(m_pGarden));
    EXPECT_TRUE(m_wnd.CanExpandCollapseAll());
    // Garden is open, so the first call closes it. The second opens everything below it, Beds
    // included, which was closed at the start, so two calls do not bring back the first view:
    // North is now shown.
    m_wnd.OnExpandCollapseAll();
    EXPECT_EQ(Rows(), (RowList{"root", "  Garden", "  Kitchen", "    Bread"}));
    m_wnd.OnExpandCollapseAll();
    EXPECT_EQ(Rows(), (RowList{"root", "  Garden", "    Roses", "    Beds", "      North", "    Tools", "      Spade",
                               "  Kitchen", "    Bread"}));
    m_wnd.MakeCurrent(Row(m_pRoses));
    EXPECT_FALSE(m_wnd.CanExpandCollapseAll());
}
