// What an edit field does with the clipboard's, the selection's and the
// undo messages: what reaches the clipboard, what the field then holds and
// what its parent hears.
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/wintypes/editmessages.h"
#include "tests/support/clipboardtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CChangeCounter : public CWnd {
public:
    int m_nChanges = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
            ++m_nChanges;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void PutText(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalBlockOf(text.c_str(), text.size() + 1));
    CloseClipboard();
}

using testsupport::ClipboardText;

class EditFixture : public ::testing::Test {
protected:
    void Make(DWORD style, const std::string& text)
    {
        ASSERT_TRUE(m_Parent.CreateEx(0, WS_OVERLAPPED, "", CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(m_Edit.CreateEx(0, WS_CHILD | style, text, CRect(0, 0, 200, 20), &m_Parent, 321));
    }
    CChangeCounter m_Parent;
    CEdit m_Edit;
};

struct EditRow {
    const char* name;
    DWORD style;
    UINT limit;
    const char* text;
    int selStart, selEnd;
    UINT message;
    const char* clipboard;  // before the message
    const char* after;      // the field's text after it
    const char* clipboardAfter;
    bool changed;  // the parent hears EN_CHANGE once, and EM_UNDO takes it back
};

class EditMessages : public EditFixture, public ::testing::WithParamInterface<EditRow> {};

TEST_P(EditMessages, ActOnTheSelectionWithinWhatTheFieldAllows)
{
    const EditRow& row = GetParam();
    Make(row.style, row.text);
    m_Edit.SetLimitText(row.limit);
    m_Edit.SetSel(row.selStart, row.selEnd);
    PutText(row.clipboard);
    m_Edit.SendMessage(row.message);
    EXPECT_EQ(m_Edit.GetWindowText(), row.after);
    EXPECT_EQ(ClipboardText(), row.clipboardAfter);
    EXPECT_EQ(m_Parent.m_nChanges, row.changed ? 1 : 0);
    EXPECT_EQ(m_Edit.SendMessage(EM_CANUNDO) != 0, row.changed);
    if (!row.changed)
        return;
    EXPECT_TRUE(m_Edit.SendMessage(EM_UNDO));
    EXPECT_EQ(m_Edit.GetWindowText(), row.text);
    // A second undo takes the undo back, as the platform's field does.
    EXPECT_TRUE(m_Edit.SendMessage(EM_CANUNDO));
    EXPECT_TRUE(m_Edit.SendMessage(EM_UNDO));
    EXPECT_EQ(m_Edit.GetWindowText(), row.after);
    EXPECT_EQ(m_Parent.m_nChanges, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EditMessages,
    ::testing::Values(
        EditRow{"CopyTakesTheSelection", 0, 0, "Hello world", 6, 11, WM_COPY, "old", "Hello world", "world", false},
        EditRow{"CopyCountsCharactersNotBytes", 0, 0, "Grüße aus Köln", 6, 9, WM_COPY, "old", "Grüße aus Köln", "aus",
                false},
        EditRow{"CopyOfNoSelectionKeepsTheClipboard", 0, 0, "Hello", 3, 3, WM_COPY, "old", "Hello", "old", false},
        EditRow{"APasswordIsNeverCopied", ES_PASSWORD, 0, "secret", 0, 6, WM_COPY, "old", "secret", "old", false},
        EditRow{"NorCut", ES_PASSWORD, 0, "secret", 0, 6, WM_CUT, "old", "secret", "old", false},
        EditRow{"CutClearsWhatItCopied", 0, 0, "Hello world", 5, 11, WM_CUT, "old", "Hello", " world", true},
        EditRow{"CutOfNoSelectionClearsNothing", 0, 0, "Hello", 2, 2, WM_CUT, "old", "Hello", "old", false},
        EditRow{"ReadOnlyIsNotCut", ES_READONLY, 0, "Hello", 0, 5, WM_CUT, "old", "Hello", "old", false},
        EditRow{"ReadOnlyIsCopied", ES_READONLY, 0, "Hello", 0, 5, WM_COPY, "old", "Hello", "Hello", false},
        EditRow{"PasteReplacesTheSelection", 0, 0, "Hello world", 6, 11, WM_PASTE, "Ärger", "Hello Ärger", "Ärger",
                true},
        EditRow{"PasteAtTheCaret", 0, 0, "Hello", 5, 5, WM_PASTE, "!", "Hello!", "!", true},
        EditRow{"NothingIsPastedIntoReadOnly", ES_READONLY, 0, "Hello", 0, 5, WM_PASTE, "new", "Hello", "new", false},
        EditRow{"OneLineTakesTheFirstLine", 0, 0, "", 0, 0, WM_PASTE, "one\r\ntwo", "one", "one\r\ntwo", true},
        EditRow{"LinesEndInCrLf", ES_MULTILINE, 0, "", 0, 0, WM_PASTE, "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd",
                "a\nb\rc\r\nd", true},
        EditRow{"PasteStopsAtTheLimitByCharacters", 0, 8, "Hello", 5, 5, WM_PASTE, "äöüß", "Helloäöü", "äöüß", true},
        EditRow{"ASelectionMakesRoomWithinTheLimit", 0, 5, "Hello", 1, 5, WM_PASTE, "ippo", "Hippo", "ippo", true},
        EditRow{"AFullFieldTakesNothing", 0, 5, "Hello", 5, 5, WM_PASTE, "x", "Hello", "x", false},
        EditRow{"AnEmptyClipboardDeletesTheSelection", 0, 0, "Hello", 1, 5, WM_PASTE, "", "H", "", true},
        EditRow{"AnEmptyClipboardAtTheCaretChangesNothing", 0, 0, "Hello", 5, 5, WM_PASTE, "", "Hello", "", false}),
    [](const ::testing::TestParamInfo<EditRow>& info) { return std::string(info.param.name); });

TEST_F(EditFixture, UndoNeverTakesBackTextSetOrTypedSince)
{
    Make(0, "Hello");
    m_Edit.SetSel(5, 5);
    PutText(" world");
    m_Edit.SendMessage(WM_PASTE);
    ASSERT_EQ(m_Edit.GetWindowText(), "Hello world");
    // The peer brings typing in as the field's text.
    m_Edit.SetWindowText("Hello world!");
    EXPECT_FALSE(m_Edit.SendMessage(EM_CANUNDO));
    EXPECT_FALSE(m_Edit.SendMessage(EM_UNDO));
    EXPECT_EQ(m_Edit.GetWindowText(), "Hello world!");
}

TEST_F(EditFixture, SelectAllByMessageAndAReplacementUndoneOnlyWhenAsked)
{
    Make(0, "Grüße");
    m_Edit.SendMessage(EM_SETSEL, 0, -1);
    int start = -1, end = -1;
    m_Edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    m_Edit.SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("Hallo"));
    EXPECT_EQ(m_Edit.GetWindowText(), "Hallo");
    EXPECT_FALSE(m_Edit.SendMessage(EM_CANUNDO));
    m_Edit.SendMessage(EM_SETSEL, 0, 1);
    m_Edit.SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("B"));
    EXPECT_EQ(m_Edit.GetWindowText(), "Ballo");
    EXPECT_TRUE(m_Edit.SendMessage(EM_UNDO));
    EXPECT_EQ(m_Edit.GetWindowText(), "Hallo");
    // -1 as the start takes the selection away: a paste goes behind the text.
    m_Edit.SendMessage(EM_SETSEL, static_cast<WPARAM>(-1), 0);
    PutText("!");
    m_Edit.SendMessage(WM_PASTE);
    EXPECT_EQ(m_Edit.GetWindowText(), "Hallo!");
}

}  // namespace
