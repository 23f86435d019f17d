// The in-place editor of XListBox, headless, driven by its messages: the
// two text forms both ways, wrapping while typing, Escape, the focus and
// scroll rules, rows added or removed around the edit, and the split at
// the caret for breaks of one, two and three characters; and the combo
// list's renaming in place.
#include "platform/ui/cmdtarget.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/editmessages.h"
#include "widgetkit/ComboList.h"
#include "widgetkit/XEdit.h"
#include "widgetkit/XListBox.h"
#include "tests/support/clipboardtext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Drives a list and its in-place editor by messages and compares the text in the editor with the
// text stored in the row. Make fills the list, Edit selects a row and opens the editor on it, and
// Type sends characters to that editor, so they are called in that order. In a list of variable
// height the editor shows a hard break as "\r\n" while the row keeps one '\r', and a wrap appears
// in the row as '\n'. The closing test does the same for CComboList, where Return ends the edit
// instead of breaking the line.
class CParent : public CWnd {
public:
    CParent() { CreateEx(0, WS_POPUP, "Parent", CRect(0, 0, 400, 400), nullptr, 0); }
};

class CCountingList : public XListBox {
public:
    BOOL SetStringAt(int index, const std::string& text) override
    {
        // Counts before passing on, so a test can tell an edit that ended without storing from one
        // that stored an equal text.
        ++m_nStores;
        return XListBox::SetStringAt(index, text);
    }
    BOOL IsVariableHeight() override { return m_bVariable; }
    int m_nStores = 0;
    BOOL m_bVariable = TRUE;
};

using testsupport::ClipboardText;

class XEditTest : public ::testing::Test {
protected:
    // A failed ASSERT here returns only from this helper, not from the calling test. The rows are
    // handed over as new strings that the test never deletes.
    void Make(std::initializer_list<std::string> rows, BOOL variable = TRUE)
    {
        // Set before Create, so that the list already gives this answer while its window is being
        // made.
        m_list.m_bVariable = variable;
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 120, 60), &m_parent, 9));
        for (const std::string& row : rows)
            m_list.Add(new std::string(row));
    }
    void Edit(int row)
    {
        // EnterEditMode takes no row: it edits the selected one, so the selection has to come
        // first.
        m_list.SetCurSel(row);
        m_list.EnterEditMode();
        ASSERT_TRUE(m_list.IsEditing());
        ASSERT_NE(m_list.GetEdit(), nullptr);
    }
    void Type(const std::string& text)
    {
        // The cast keeps a byte above 127 from being sign-extended into a huge WPARAM.
        for (char c : text)
            m_list.GetEdit()->SendMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    // Declared before the list, so the parent is built first and destroyed last.
    CParent m_parent;
    CCountingList m_list;
};

TEST_F(XEditTest, HardBreaksBecomeLineEndsAndSoftBreaksGo)
{
    // Two '\r' give three lines in the editor; the '\n' in the second row is only a wrap, so
    // "wr\nap" is edited as "wrap".
    Make({"one\rtwo\rthree", "wr\nap"});
    Edit(0);
    EXPECT_EQ(m_list.GetEdit()->GetWindowText(), "one\r\ntwo\r\nthree");
    EXPECT_EQ(m_list.GetEdit()->GetLineCount(), 3);
    EXPECT_EQ(m_list.GetEdit()->GetDlgCtrlID(), XListBox::kEditControlId);
    m_list.ExitEditMode();
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_EQ(m_list.m_nStores, 0) << "an unchanged text is not stored";
    Edit(1);
    EXPECT_EQ(m_list.GetEdit()->GetWindowText(), "wrap");
}

TEST_F(XEditTest, TypingThatWrapsRewritesTheRowWithASoftBreak)
{
    Make({"go"});
    Edit(0);
    // Drops any selection, so that typing adds to "go" instead of replacing it.
    m_list.GetEdit()->SetSel(-1, -1);
    int typed = 0;
    // Every fifth character is a space, which gives words of four letters to wrap between. Where
    // the wrap falls depends on the font, so the loop watches the line count; the cap of 60 turns
    // an editor that never wraps into a failed assertion instead of an endless loop.
    while (m_list.GetEdit()->GetLineCount() == 1 && typed < 60) {
        Type(typed % 5 == 4 ? " " : "w");
        ++typed;
    }
    ASSERT_EQ(m_list.GetEdit()->GetLineCount(), 2);
    // Before the edit closes, the row holds the wrapped text.
    const std::string row = m_list.GetStringAt(0);
    // Two lines mean one soft break. With that '\n' taken out, the row must equal the editor's own
    // text, which does not contain the wrap.
    ASSERT_NE(row.find('\n'), std::string::npos);
    EXPECT_EQ(row.find('\r'), std::string::npos);
    std::string joined = row;
    joined.erase(joined.find('\n'), 1);
    EXPECT_EQ(joined, m_list.GetEdit()->GetWindowText());
    EXPECT_NE(m_list.GetEdit()->GetFormattedText().find("\r\r\n"), std::string::npos);

    // Escape ends it, storing the changed text; Return makes a hard break.
    Type("\r" "x");
    m_list.GetEdit()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(m_list.IsEditing());
    const std::string stored = m_list.GetStringAt(0);
    // The stored row holds both kinds of break at once: '\r' from Return, directly before the x,
    // and '\n' from the earlier wrap.
    EXPECT_NE(stored.find("\rx"), std::string::npos);
    EXPECT_NE(stored.find('\n'), std::string::npos);
}

TEST_F(XEditTest, FocusToAnotherWindowKeepsTheEditTheListEndsIt)
{
    Make({"alpha", "beta"});
    Edit(0);
    XEdit* edit = m_list.GetEdit();
    // The parameter of WM_KILLFOCUS names the window that gets the focus, and the outcome depends
    // on it. The message is sent by hand; no focus really moves.
    edit->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_parent.GetSafeHwnd()));
    EXPECT_TRUE(m_list.IsEditing());
    edit->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_list.GetSafeHwnd()));
    EXPECT_FALSE(m_list.IsEditing());
}

TEST_F(XEditTest, PressingAnotherRowOrScrollingTheRowAwayEndsTheEdit)
{
    Make({"a", "b", "c", "d", "e", "f"});
    Edit(1);
    const int row = m_list.GetItemHeight(0);
    // The rows are one line high, so this y lies two pixels inside the third row, index 2.
    m_list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(5, 2 * row + 2));
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_EQ(m_list.CListBox::GetCurSel(), 2);

    Edit(0);
    // One line down makes row 1 the top, which pushes the edited row 0 out of view.
    m_list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(m_list.GetTopIndex(), 1);
    EXPECT_FALSE(m_list.IsEditing());
}

TEST_F(XEditTest, RowsAroundTheEditMoveItsIndex)
{
    Make({"a", "b", "c"});
    Edit(1);
    m_list.Insert(0, new std::string("new"));
    EXPECT_EQ(m_list.GetEditIdx(), 2);
    CRect place;
    m_list.GetEdit()->GetWindowRect(&place);
    // GetWindowRect answers in screen coordinates and GetItemRect in client ones, so one has to be
    // converted before the tops compare.
    m_list.ScreenToClient(&place);
    CRect row;
    m_list.GetItemRect(2, &row);
    EXPECT_EQ(place.top, row.top);
    m_list.Delete(0);
    EXPECT_EQ(m_list.GetEditIdx(), 1);
    // Deleting the edited row ends the edit without storing.
    Type("zz");
    // The rows are now "a", "b", "c". Once "b" is gone, "c" moves up to index 1, so a late store
    // of the typed text by index would overwrite the wrong row.
    m_list.Delete(1);
    EXPECT_FALSE(m_list.IsEditing());
    EXPECT_EQ(m_list.m_nStores, 0);
    EXPECT_EQ(m_list.GetStringAt(1), "c");
}

// The host routes its edit commands to the focused editor: they act on the
// editor's text, and what they change reaches the row as typing does.
TEST_F(XEditTest, TheHostsEditCommandsActOnTheEditorAndReachTheRow)
{
    Make({"one\rtwo"});
    Edit(0);
    XEdit* edit = m_list.GetEdit();
    // Captures the pointer by reference, so the lambda follows it when a second edit is opened
    // further down.
    const auto command = [&](UINT id) { return edit->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; };
    // Runs the update pass a menu would run and reads back whether the editor left the command
    // enabled.
    const auto offered = [&](UINT id) {
        CCmdUI cmdUI;
        cmdUI.Reset(id);
        cmdUI.DoUpdate(edit, TRUE);
        return cmdUI.GetState().enabled != FALSE;
    };
    for (UINT id : {XEdit::kCmdCut, XEdit::kCmdCopy, XEdit::kCmdPaste, XEdit::kCmdPasteAgain,
                    XEdit::kCmdPastePlainText, XEdit::kCmdSelectAll})
        EXPECT_TRUE(offered(id)) << id;
    EXPECT_FALSE(offered(XEdit::kCmdUndo)) << "nothing to undo yet";

    ASSERT_TRUE(command(XEdit::kCmdSelectAll));
    int start = -1, end = -1;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    // "one\r\ntwo" is 3 + 2 + 3 = 8 characters in the editor, against 7 in the row.
    EXPECT_EQ(end, 8);
    ASSERT_TRUE(command(XEdit::kCmdCopy));
    EXPECT_EQ(ClipboardText(), "one\r\ntwo");

    edit->SetSel(8, 8);
    ASSERT_TRUE(command(XEdit::kCmdPasteAgain));
    EXPECT_EQ(edit->GetWindowText(), "one\r\ntwoone\r\ntwo");
    EXPECT_EQ(m_list.GetStringAt(0), "one\rtwoone\rtwo") << "the new line reached the row";
    EXPECT_TRUE(offered(XEdit::kCmdUndo));
    ASSERT_TRUE(command(XEdit::kCmdUndo));
    EXPECT_EQ(edit->GetWindowText(), "one\r\ntwo");

    // Pasting in front gives the same text as pasting behind, because the clipboard holds a copy
    // of the whole text.
    edit->SetSel(0, 0);
    ASSERT_TRUE(command(XEdit::kCmdPastePlainText));
    edit->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_FALSE(m_list.IsEditing());
    EXPECT_EQ(m_list.GetStringAt(0), "one\rtwoone\rtwo") << "a pasted text is stored as a typed one";

    Edit(0);
    edit = m_list.GetEdit();
    command(XEdit::kCmdSelectAll);
    ASSERT_TRUE(command(XEdit::kCmdCut));
    EXPECT_EQ(edit->GetWindowText(), "");
    EXPECT_FALSE(offered(XEdit::kCmdSelectAll)) << "nothing to select";
    EXPECT_EQ(ClipboardText(), "one\r\ntwoone\r\ntwo");
    // An emptied text is stored as an empty row; the row itself stays.
    m_list.ExitEditMode();
    EXPECT_EQ(m_list.GetStringAt(0), "");
}

// The editor asks its list for colours: the list's own, and a brush of its
// background.
TEST_F(XEditTest, TheListGivesTheEditorItsColours)
{
    struct CColouredList : public XListBox {
        COLORREF GetBackgroundColor() override { return RGB(250, 240, 200); }
        COLORREF GetForegroundColor() override { return RGB(0, 0, 150); }
    } list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 60), &m_parent, 10));
    list.Add(new std::string("row"));
    list.SetCurSel(0);
    list.EnterEditMode();
    ASSERT_NE(list.GetEdit(), nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // An edit control sends this message to its parent before painting. The reply is the
    // background brush, while the text and background colours are set on the DC passed along, so
    // the test can use a DC of its own.
    const auto brush = reinterpret_cast<HBRUSH>(list.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                                 reinterpret_cast<LPARAM>(list.GetEdit()->GetSafeHwnd())));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(::GetTextColor(dc.GetSafeHdc()), RGB(0, 0, 150));
    EXPECT_EQ(::GetBkColor(dc.GetSafeHdc()), RGB(250, 240, 200));
    CBitmap bitmap;
    ASSERT_TRUE(CreateScreenBitmap(bitmap, 4, 4));
    // A new memory DC holds a single monochrome pixel, so a larger colour bitmap has to be
    // selected before the brush's colour can be read back.
    dc.SelectObject(&bitmap);
    const RECT all{0, 0, 4, 4};
    ::FillRect(dc.GetSafeHdc(), &all, brush);
    EXPECT_EQ(::GetPixel(dc.GetSafeHdc(), 2, 2), RGB(250, 240, 200));
    list.ExitEditMode();
}

// The caret counts in the editor's form of the text, while before and after are in the row's form,
// so each case also checks the conversion between the two.
struct SplitCase {
    const char* name;
    BOOL variable;
    std::string row;
    int caret;          // characters of the editor's text
    std::string before;
    std::string after;
};

// XEditTest is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class XEditSplit : public XEditTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(XEditSplit, FallsAtTheCaret)
{
    const SplitCase& split = GetParam();
    Make({split.row}, split.variable);
    Edit(0);
    m_list.GetEdit()->SetSel(split.caret, split.caret);
    std::string tail;
    EXPECT_TRUE(m_list.ExitEditModeSplit(tail));
    EXPECT_EQ(m_list.GetStringAt(0), split.before);
    EXPECT_EQ(tail, split.after);
}

// With variable rows "ab\rcd" is edited as "ab\r\ncd": caret 4 lies behind the break and falls at
// offset 3 of the row, caret 2 lies before it and leaves the '\r' to the tail. With fixed rows
// caret 3 is offset 3.
INSTANTIATE_TEST_SUITE_P(
    Breaks, XEditSplit,
    ::testing::Values(
        // A list of fixed rows hands its text over unchanged: one character a break.
        SplitCase{"OneCharacterBreak", FALSE, "ab\rcd", 3, "ab\r", "cd"},
        // A hard break is two characters in the editor, one byte in the row.
        SplitCase{"TwoCharacterBreak", TRUE, "ab\rcd", 4, "ab\r", "cd"},
        SplitCase{"BeforeTheHardBreak", TRUE, "ab\rcd", 2, "ab", "\rcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// A soft break is three characters in the formatted text and none in the
// editor's own; a caret where a wrapped line begins splits there.
TEST_F(XEditTest, SplitAtASoftBreakFallsWhereTheLineWraps)
{
    Make({"wwww wwww wwww wwww wwww wwww"});
    Edit(0);
    const std::vector<int> breaks = m_list.GetEdit()->GetSoftBreaks();
    // Two wraps are needed: the split falls at the second, so the first must stay behind in the
    // row.
    ASSERT_GE(breaks.size(), 2u);
    const std::string plain = m_list.GetEdit()->GetWindowText();
    m_list.GetEdit()->SetSel(breaks[1], breaks[1]);
    std::string tail;
    EXPECT_TRUE(m_list.ExitEditModeSplit(tail));
    std::string before = plain.substr(0, static_cast<std::size_t>(breaks[1]));
    // The offsets count the plain text without breaks. Only the first break lies inside this part,
    // so its offset needs no shift.
    before.insert(static_cast<std::size_t>(breaks[0]), "\n");
    EXPECT_EQ(m_list.GetStringAt(0), before);
    ASSERT_FALSE(tail.empty());
    // A soft break at the caret goes to the tail, unlike a hard break the caret has already
    // passed.
    EXPECT_EQ(tail[0], '\n');
    std::string rest = tail.substr(1);
    rest.erase(std::remove(rest.begin(), rest.end(), '\n'), rest.end());
    EXPECT_EQ(rest, plain.substr(static_cast<std::size_t>(breaks[1])));
}

TEST_F(XEditTest, SplitWithoutAnEditEmptiesTheTail)
{
    Make({"a"});
    std::string tail = "left over";
    // The filled string shows that the call succeeds and clears the tail even when there is no
    // editor to split.
    EXPECT_TRUE(m_list.ExitEditModeSplit(tail));
    EXPECT_TRUE(tail.empty());
}

TEST(ComboListEditing, DoubleClickRenamesInPlaceAndEnterKeepsIt)
{
    CParent parent;
    CComboList list;
    ASSERT_TRUE(list.Create(CRect(0, 0, 200, 150), &parent, 5));
    list.SetSort(true);
    list.Add(new CComboListElem(0, "apple"));
    list.Add(new CComboListElem(1, "banana"));
    list.SetCurSel(0);
    const int row = list.GetItemHeight(0);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakePointParam(5, row / 2));
    ASSERT_TRUE(list.IsInEditMode());
    // Renaming from outside waits for the edit.
    EXPECT_TRUE(list.SetStringAt(0, "other"));
    EXPECT_EQ(list.GetStringAt(0), "apple");
    XEdit* edit = list.GetEdit();
    // Selects the whole text, so the first typed letter replaces "apple".
    edit->SetSel(0, -1);
    for (char c : std::string("cherry"))
        edit->SendMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
    edit->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(list.IsInEditMode());
    // "cherry" sorts behind "banana", so the renamed element moves from row 0 to row 1, and the
    // selection and its id 0 go with it.
    EXPECT_EQ(list.GetStringAt(0), "banana");
    EXPECT_EQ(list.GetStringAt(1), "cherry");
    EXPECT_EQ(list.CListBox::GetCurSel(), 1);
    EXPECT_EQ(list.GetItem(1)->m_nID, 0);
}

}  // namespace
