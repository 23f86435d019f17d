// XListBox driven by its messages, headless (its rows drawn into memory
// DCs where pixels matter): keys that skip refused rows, Delete, double
// clicks, the drag states, counted switching off of drawing, the
// background, bitmap strips and scrolling during an OLE drag.
#include "platform/gdi/afxgdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/XListBox.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Stands in for the list's owner: it keeps each command it receives, so a test can check which
// notifications arrived and how many.
class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "Parent", CRect(0, 0, 400, 400), nullptr, 0); }
    std::vector<std::pair<UINT, UINT>> m_notes;   // control id, code

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // A control's WM_COMMAND carries its id in the low word and the notification code in the
        // high word, so a double click on control 77 is kept as (77, LBN_DBLCLK).
        m_notes.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
};

// Replaces the virtual hooks of XListBox with answers a test can set. A row that is not refused
// still goes through the base OnSelect, while OnDelete and the drag hooks answer without asking
// the base class.
class CHookList : public XListBox {
public:
    // Holds row indices, not texts: after an insert or a delete the same number refers to
    // whichever row has moved there.
    std::set<int> m_refused;
    std::set<int> m_undeletable;
    bool m_bStartDrag = false;
    bool m_bDragOver = true;
    // One entry for each DropOver call: the row dropped on, or -1 for a drag that was broken off.
    std::vector<int> m_drops;

protected:
    BOOL OnSelect(int item) override { return m_refused.count(item) ? FALSE : XListBox::OnSelect(item); }
    BOOL OnDelete(int item) override { return m_undeletable.count(item) ? FALSE : TRUE; }
    BOOL StartDrag(int) override { return m_bStartDrag; }
    BOOL DragOver(CPoint) override { return m_bDragOver; }
    void DropOver(CPoint, int item) override { m_drops.push_back(item); }
};

// Each test starts with five one-line rows, "zero" to "four", in a list 100 pixels high, and talks
// to it through sent messages. These are handled before SendMessage returns, so results can be
// checked on the next line.
class XList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(0, 0, 200, 100), &m_parent, 77));
        for (const char* text : {"zero", "one", "two", "three", "four"})
            m_list.Add(new std::string(text));
        // Row 0 gives the height for all five rows, which holds because each has a single line of
        // text.
        m_row = m_list.GetItemHeight(0);
    }
    void Key(UINT key) { m_list.SendMessage(WM_KEYDOWN, key, 1); }
    void Mouse(UINT message, int x, int y, UINT flags = MK_LBUTTON)
    {
        m_list.SendMessage(message, flags, MakePointParam(x, y));
    }
    // The qualified call reads the selection kept by the CListBox base. XListBox keeps its own in
    // GetCurrentSelection, and the two mark "none" differently, -1 here and -2 there, so several
    // tests check both.
    int Selected() const { return m_list.CListBox::GetCurSel(); }
    // Counts from the top of the client area, so it is right only while the list is unscrolled and
    // the rows are equally high. With rows of 16 pixels, Middle(2) is 2 * 16 + 8 = 40.
    int Middle(int row) const { return row * m_row + m_row / 2; }

    // Declared before the list so that it is destroyed after it: the list never outlives its
    // parent object.
    CParent m_parent;
    CHookList m_list;
    int m_row = 0;
};

TEST_F(XList, RowsTakeTheMeasuredHeightOfTheirText)
{
    EXPECT_EQ(m_row, m_list.MeasureString("zero") + 1);
    m_list.Add(new std::string("two\rlines"));
    // A "\r" starts a new line within the row. With a leading of 0 and a character height of 16,
    // two lines give 2 * 16 + 1 = 33 pixels.
    EXPECT_EQ(m_list.GetItemHeight(5), 2 * (m_list.GetExternalLeading() + m_list.GetCharHeight()) + 1);
    // A new text keeps the old height until the font is set again.
    m_list.SetStringAt(0, "a\rb\rc");
    EXPECT_EQ(m_list.GetItemHeight(0), m_row);
    CFont font;
    font.Attach(::GetStockObject(SYSTEM_FONT));
    m_list.SetFont(&font);
    // The stock font is only borrowed. Without the Detach, the CFont destructor would try to
    // delete it.
    font.Detach();
    EXPECT_EQ(m_list.GetItemHeight(0), 3 * (m_list.GetExternalLeading() + m_list.GetCharHeight()) + 1);
}

TEST_F(XList, ArrowKeysSkipRefusedRowsAndStopAtTheEnds)
{
    m_list.m_refused = {2};
    m_list.SetCurSel(1);
    struct Step {
        UINT key;
        int expected;
    };
    // With row 2 refused, Down from row 1 lands on 3, then 4, and stays there. Up gives 3, jumps
    // over 2 to 1, then 0, and stays there. End and Home go straight to 4 and 0.
    for (Step step : {Step{VK_DOWN, 3}, Step{VK_DOWN, 4}, Step{VK_DOWN, 4}, Step{VK_UP, 3}, Step{VK_UP, 1},
                      Step{VK_UP, 0}, Step{VK_UP, 0}, Step{VK_END, 4}, Step{VK_HOME, 0}}) {
        Key(step.key);
        EXPECT_EQ(Selected(), step.expected) << step.key;
    }
}

TEST_F(XList, DeleteKeyOnTheLastRowSelectsTheNewLastRow)
{
    m_list.SetCurSel(4);
    Key(VK_DELETE);
    ASSERT_EQ(m_list.GetCount(), 4);
    // Row 4 has gone, so the selection falls back to row 3, in both the base's record and the
    // list's own.
    EXPECT_EQ(Selected(), 3);
    EXPECT_EQ(m_list.GetCurrentSelection(), 3);

    m_list.SetCurSel(1);
    Key(VK_DELETE);
    ASSERT_EQ(m_list.GetCount(), 3);
    EXPECT_EQ(m_list.GetStringAt(1), "two");
    // Deleting a row that is not the last leaves nothing selected, although "two" has moved up
    // into index 1.
    EXPECT_EQ(Selected(), -1);
    EXPECT_EQ(m_list.GetCurrentSelection(), -2);

    // OnDelete now refuses row 0, so the key must leave the count at 3.
    m_list.m_undeletable = {0};
    m_list.SetCurSel(0);
    Key(VK_DELETE);
    EXPECT_EQ(m_list.GetCount(), 3);
}

TEST_F(XList, DoubleClickOnARowTellsTheParent)
{
    Mouse(WM_LBUTTONDBLCLK, 10, Middle(1));
    ASSERT_EQ(m_parent.m_notes.size(), 1u);
    EXPECT_EQ(m_parent.m_notes[0], std::make_pair(77u, static_cast<UINT>(LBN_DBLCLK)));
    m_parent.m_notes.clear();
    // Removed from the end backwards, so the first deletion does not shift the index of the
    // second.
    m_list.DeleteString(4);
    m_list.DeleteString(3);
    // Three rows end at 3 * m_row, so 95 lies below them as long as a row is at most 31 pixels
    // high.
    Mouse(WM_LBUTTONDBLCLK, 10, 95);   // below every row
    EXPECT_TRUE(m_parent.m_notes.empty());
}

TEST_F(XList, PressOnARefusedRowDoesNothing)
{
    m_list.m_refused = {3};
    m_list.SetCurSel(1);
    Mouse(WM_LBUTTONDOWN, 10, Middle(3));
    EXPECT_EQ(Selected(), 1);
    // A refused press leaves the drag state at 0 as well as the selection unchanged; an accepted
    // one sets it to 2, pressed but not yet dragging.
    EXPECT_EQ(m_list.GetDragState(), 0);
    Mouse(WM_LBUTTONDOWN, 10, Middle(2));
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(m_list.GetDragState(), 2);
}

TEST_F(XList, DragStates)
{
    // Less than half a row never starts a drag; the base class refuses it.
    Mouse(WM_LBUTTONDOWN, 10, Middle(0));
    ASSERT_EQ(m_list.GetDragState(), 2);
    // One pixel short of half a row: with rows of 16 pixels the mouse goes from 8 to 15, a
    // distance of 7, and the state stays 2.
    Mouse(WM_MOUSEMOVE, 10, Middle(0) + m_row / 2 - 1);
    EXPECT_EQ(m_list.GetDragState(), 2);
    Mouse(WM_MOUSEMOVE, 10, Middle(2));
    // The distance is enough now, but StartDrag answers FALSE. State 1 lasts until the button is
    // released, and that release reports no drop.
    EXPECT_EQ(m_list.GetDragState(), 1);
    Mouse(WM_LBUTTONUP, 10, Middle(2), 0);
    EXPECT_EQ(m_list.GetDragState(), 0);
    EXPECT_TRUE(m_list.m_drops.empty());

    // A drag that starts and drops on row 3.
    m_list.m_bStartDrag = true;
    Mouse(WM_LBUTTONDOWN, 10, Middle(0));
    Mouse(WM_MOUSEMOVE, 10, Middle(2));
    ASSERT_TRUE(m_list.IsDragging());
    Mouse(WM_MOUSEMOVE, 10, Middle(3));
    Mouse(WM_LBUTTONUP, 10, Middle(3), 0);
    EXPECT_EQ(m_list.GetDragState(), 0);
    EXPECT_EQ(m_list.m_drops, std::vector<int>{3});
    EXPECT_EQ(Selected(), 3);
    // After a drop the two records differ: the base selects the row dropped on, while the list's
    // own selection is none.
    EXPECT_EQ(m_list.GetCurrentSelection(), -2);

    // DragOver refusing, Escape and the focus going each end it with -1.
    m_list.m_drops.clear();
    Mouse(WM_LBUTTONDOWN, 10, Middle(0));
    Mouse(WM_MOUSEMOVE, 10, Middle(2));
    m_list.m_bDragOver = false;
    Mouse(WM_MOUSEMOVE, 10, Middle(3));
    // The refusal ends the drag while the button is still down, so the state is 1 and not 0; the
    // release below brings it back to 0.
    EXPECT_EQ(m_list.GetDragState(), 1);
    m_list.m_bDragOver = true;
    Mouse(WM_LBUTTONUP, 10, Middle(3), 0);
    Mouse(WM_LBUTTONDOWN, 10, Middle(0));
    Mouse(WM_MOUSEMOVE, 10, Middle(2));
    Key(VK_ESCAPE);
    EXPECT_EQ(m_list.GetDragState(), 0);
    // No mouse move follows this press, so losing the focus reports -1 even from the pressed
    // state.
    Mouse(WM_LBUTTONDOWN, 10, Middle(0));
    m_list.SendMessage(WM_KILLFOCUS);
    EXPECT_EQ(m_list.GetDragState(), 0);
    // Exactly three entries, one for each way of ending, so the button release after the refused
    // DragOver adds none.
    EXPECT_EQ(m_list.m_drops, (std::vector<int>{-1, -1, -1}));
}

TEST_F(XList, ArrowKeysAreIgnoredWhileThePressLasts)
{
    m_list.SetCurSel(1);
    Mouse(WM_LBUTTONDOWN, 10, Middle(1));
    Key(VK_DOWN);
    EXPECT_EQ(Selected(), 1);
}

// Draws row 0 into a white memory DC; whether anything was drawn.
bool DrawsRow(XListBox& list)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 40);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    // This colour marks pixels nobody has touched; the check below looks for it again.
    dc.FillSolidRect(CRect(0, 0, 200, 40), RGB(1, 2, 3));
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_LISTBOX;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hDC = dc.GetSafeHdc();
    draw.rcItem = RECT{0, 0, 200, list.GetItemHeight(0)};
    list.DrawItem(&draw);
    // The point lies far to the right of a short text such as "zero", so it is the row's
    // background that changes it and not a letter.
    const bool drawn = ::GetPixel(dc.GetSafeHdc(), 150, 2) != RGB(1, 2, 3);
    // A bitmap cannot be deleted while it is selected into a DC, and this one is destroyed before
    // the DC.
    dc.SelectObject(old);
    return drawn;
}

TEST_F(XList, DrawingOffIsCounted)
{
    EXPECT_TRUE(DrawsRow(m_list));
    // Switched off twice, so it takes two calls with TRUE: the first returns FALSE and still draws
    // nothing, the second returns TRUE and draws again.
    m_list.SetRedraw(FALSE);
    m_list.SetRedraw(FALSE);
    EXPECT_FALSE(DrawsRow(m_list));
    // Taken while drawing is off, to show that the final switching on invalidates the list.
    const int invalidated = m_list.GetInvalidateCount();
    EXPECT_FALSE(m_list.SetRedraw(TRUE));
    EXPECT_FALSE(DrawsRow(m_list));
    EXPECT_FALSE(m_list.IsSizeBarValid());
    EXPECT_TRUE(m_list.SetRedraw(TRUE));
    EXPECT_TRUE(m_list.IsSizeBarValid());
    EXPECT_GT(m_list.GetInvalidateCount(), invalidated);
    EXPECT_TRUE(DrawsRow(m_list));
}

TEST_F(XList, BackgroundIsErasedBelowTheLastRowOnly)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 200, 100);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    auto erase = [&] {
        // Filled again before each erase, so that a background pixel can only come from the erase
        // just sent.
        dc.FillSolidRect(CRect(0, 0, 200, 100), RGB(1, 2, 3));
        m_list.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
    };
    m_list.DeleteString(4);
    m_list.DeleteString(3);
    erase();
    // The last pixel line of row 2 must stay untouched and the next one must be erased: with rows
    // of 16 pixels these are y = 47 and y = 48.
    EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), 5, 3 * m_row - 1), RGB(1, 2, 3));
    EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), 5, 3 * m_row), background);
    m_list.ResetContent();
    erase();
    EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), 5, 0), background);
    // With no rows the erase covers the whole client area, down to its last corner.
    EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), 199, 99), background);
    dc.SelectObject(old);
}

TEST_F(XList, OleDragScrollsOneRowAtATime)
{
    for (const char* text : {"five", "six", "seven", "eight"})
        m_list.Add(new std::string(text));
    ASSERT_GT(m_list.GetCount() * m_row, 100) << "the rows are to overflow the list";
    // The list is already at its top, so nothing can move; the result tells whether the list
    // scrolled.
    EXPECT_FALSE(m_list.DndScroll(DNDSCROLL_UP, CPoint(5, 2)));
    EXPECT_FALSE(m_list.DndScroll(DNDSCROLL_NONE, CPoint(5, 2)));
    EXPECT_TRUE(m_list.DndScroll(DNDSCROLL_DOWN, CPoint(5, 98)));
    EXPECT_EQ(m_list.GetTopIndex(), 1);
    // Ends only because DndScroll returns FALSE at the bottom; if it kept returning TRUE there,
    // the test would hang.
    while (m_list.DndScroll(DNDSCROLL_DOWN, CPoint(5, 98))) {
    }
    EXPECT_TRUE(m_list.IsItemVisible(m_list.GetCount() - 1));
    EXPECT_FALSE(m_list.IsItemVisible(0));
    // The upward part alone is enough for TRUE; LEFT by itself, below, scrolls nothing.
    EXPECT_TRUE(m_list.DndScroll(DNDSCROLL_UP | DNDSCROLL_LEFT, CPoint(1, 2)));
    EXPECT_FALSE(m_list.DndScroll(DNDSCROLL_LEFT, CPoint(1, 50)));
}

TEST_F(XList, InsertAndDeleteKeepTheSelectionOnItsRow)
{
    m_list.SetCurSel(2);
    // The selection follows "two": the insert at 0 moves it from 2 to 3, and deleting row 1, the
    // old "zero", brings it back to 2.
    m_list.Insert(0, new std::string("new"));
    EXPECT_EQ(m_list.GetCurrentSelection(), 3);
    EXPECT_EQ(Selected(), 3);
    m_list.Delete(1);
    EXPECT_EQ(m_list.GetCurrentSelection(), 2);
    EXPECT_EQ(m_list.GetStringAt(2), "two");
    // Delete returns the number of rows left: five, plus one inserted, minus two deleted. Removing
    // the selected row itself clears the selection.
    EXPECT_EQ(m_list.Delete(2), 4);
    EXPECT_EQ(m_list.GetCurrentSelection(), -2);
}

// A dialog's list box taken over: its place, its style with the list's own
// additions, and rows measured in the list's font.
TEST(XListSubclass, TakesTheDialogsListBoxWithItsPlaceAsAnOwnerDrawnList)
{
    constexpr UINT kTemplate = 42871;
    constexpr UINT kListId = 1201;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION;
    dialog.cx = 200;
    dialog.cy = 120;
    // The template asks for strings and no owner drawing, so the style bits checked further down
    // can only come from the takeover.
    dialog.items.emplace_back("ListBox", "", kListId,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS, 7, 9, 120, 80,
                              WS_EX_CLIENTEDGE);
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplate), dialog);
    CDialog shown;
    ASSERT_TRUE(shown.Create(kTemplate, nullptr));
    CWnd* made = shown.GetDlgItem(kListId);
    ASSERT_NE(made, nullptr);
    CRect place;
    made->GetWindowRect(&place);

    XListBox list;
    CWnd elsewhere;
    ASSERT_TRUE(elsewhere.CreateEx(0, WS_POPUP, "", CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_FALSE(list.SubclassXListBox(kListId, &elsewhere)) << "no dialog, no template control";
    EXPECT_FALSE(list.SubclassXListBox(kListId + 1, &shown)) << "no such control";
    ASSERT_TRUE(list.SubclassXListBox(kListId, &shown));
    // The dialog now finds the XListBox object itself under this id, not the control it made.
    EXPECT_EQ(shown.GetDlgItem(kListId), &list);
    CRect now;
    list.GetWindowRect(&now);
    EXPECT_EQ(now, place);
    const DWORD style = list.GetStyle();
    for (DWORD bit : {static_cast<DWORD>(LBS_OWNERDRAWVARIABLE), static_cast<DWORD>(LBS_WANTKEYBOARDINPUT),
                      static_cast<DWORD>(LBS_USETABSTOPS), static_cast<DWORD>(LBS_NOTIFY), static_cast<DWORD>(WS_VSCROLL),
                      static_cast<DWORD>(WS_TABSTOP)})
        EXPECT_EQ(style & bit, bit) << std::hex << bit;
    EXPECT_EQ(style & LBS_HASSTRINGS, 0u) << "rows are the list's objects";
    EXPECT_EQ(list.GetExStyle() & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_FALSE(list.SubclassXListBox(kListId, &shown)) << "taken already";

    ASSERT_GT(list.GetCharHeight(), 0) << "initialised";
    list.Add(new std::string("first"));
    list.Add(new std::string("two\rlines"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemHeight(1), 2 * (list.GetExternalLeading() + list.GetCharHeight()) + 1)
        << "rows measured in the list's own way";
    EXPECT_EQ(list.GetStringAt(1), "two\rlines");
    // Destroyed here while the list object still exists: it is declared after the dialog, so its
    // destructor would otherwise run before the dialog's window goes.
    shown.DestroyWindow();
}

TEST(XListBitmaps, StripCellsGetMasksOfTheirTransparentColour)
{
    constexpr COLORREF kKey = RGB(255, 0, 255);
    constexpr COLORREF kInk = RGB(10, 20, 200);
    // Two cells of 2 x 2: the first has ink top right, the second bottom left.
    CImageResource strip(CImageResource::Kind::Bitmap, 7301, 4, 2, {kKey, kInk, kKey, kKey, kKey, kKey, kInk, kKey});
    struct Case {
        const char* name;
        COLORREF background;
        COLORREF ink;
    };
    // On a dark background the ink is expected inverted, each channel taken from 255: RGB(10, 20,
    // 200) becomes RGB(245, 235, 55).
    for (Case row : {Case{"light", RGB(255, 255, 255), kInk}, Case{"dark", RGB(0, 0, 40), kInk ^ 0x00FFFFFF}}) {
        class CColouredList : public XListBox {
        public:
            explicit CColouredList(COLORREF background) : m_background(background) {}
            COLORREF GetBackgroundColor() override { return m_background; }
            COLORREF m_background;
        } list(row.background);
        ASSERT_TRUE(list.AddBitmaps(7301, 2));
        ASSERT_EQ(list.GetNBitmaps(), 2) << row.name;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        auto pixel = [&](int index, BOOL mask, int x, int y) {
            HGDIOBJ old = dc.SelectObject(list.GetBitmap(index, mask));
            const COLORREF found = ::GetPixel(dc.GetSafeHdc(), x, y);
            // The old bitmap goes back at once, so that no bitmap of the list is still selected
            // when DeleteBitmap runs.
            dc.SelectObject(old);
            return found;
        };
        // Ink keeps its colour in the image and is black in the mask; the transparent colour turns
        // black in the image and white in the mask. ANDing the mask and then ORing the image
        // therefore leaves the background showing around the ink.
        EXPECT_EQ(pixel(0, FALSE, 1, 0), row.ink) << row.name;
        EXPECT_EQ(pixel(0, TRUE, 1, 0), RGB(0, 0, 0)) << row.name;
        EXPECT_EQ(pixel(0, FALSE, 0, 0), RGB(0, 0, 0)) << row.name;
        EXPECT_EQ(pixel(0, TRUE, 0, 0), RGB(255, 255, 255)) << row.name;
        EXPECT_EQ(pixel(1, FALSE, 0, 1), row.ink) << row.name;
        EXPECT_EQ(pixel(1, TRUE, 1, 1), RGB(255, 255, 255)) << row.name;
        list.DeleteBitmap(0);
        EXPECT_EQ(list.GetNBitmaps(), 1);
        // The second cell has moved down to index 0, and an index past the end gives null.
        EXPECT_EQ(list.GetBitmap(1, FALSE), nullptr);
    }
    XListBox list;
    EXPECT_FALSE(list.AddBitmaps(7399, 2));
    EXPECT_EQ(list.AddBitmap(7399), 0);
    // The first id exists and the second does not: the call fails as a whole and leaves no
    // half-added bitmap behind, as the count of 0 shows.
    EXPECT_EQ(list.AddBitmap(7301, 7399), 0);
    EXPECT_EQ(list.GetNBitmaps(), 0);
}

}  // namespace
