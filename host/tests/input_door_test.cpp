// One door for the user's keys, offscreen in the desktop program: each key
// of a table typed into a note reaches the note's editor wrapper and the
// editor behind it exactly once (a key going down once, its character
// once), or the frame's command once when it is a shortcut of the frame;
// the same for the Selector's window and its caption editor, and the
// Selector's mouse, wheel and context menu; and a dialog's Return and Esc
// reach its handler once. The messages are counted as the windows'
// handlers are given them.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/SelectorCommands.h"
#include "host/tests/desktoprun.h"
#include "host/tests/selectorrows.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/tree/Element.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "selector/SelectorEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The messages the handlers of the watched windows are given.
class CMessageCount {
public:
    CMessageCount()
    {
        SetCallWndProcHook([this](const MSG& message) {
            ++m_counts[{message.hwnd, message.message}];
            if (message.message == WM_COMMAND)
                ++m_commands[{message.hwnd, static_cast<UINT>(message.wParam)}];
        });
    }
    ~CMessageCount() { SetCallWndProcHook({}); }
    int Of(HWND window, UINT message) const
    {
        auto it = m_counts.find({window, message});
        return it == m_counts.end() ? 0 : it->second;
    }

    // WM_COMMAND with a command id and notification code (wParam).
    int OfCommand(HWND window, UINT id, UINT code = 0) const
    {
        auto it = m_commands.find({window, MAKEWPARAM(id, code)});
        return it == m_commands.end() ? 0 : it->second;
    }

private:
    std::map<std::pair<HWND, UINT>, int> m_counts;
    std::map<std::pair<HWND, UINT>, int> m_commands;
};

constexpr UINT kUndo = 57643;

struct KeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;           // what the keyboard types with it (UTF-8)
    int nWrapperKeyDowns;       // WM_KEYDOWN given to the editor wrapper
    int nEditorKeyDowns;        // and to the editor library's window
    int nWrapperChars;          // WM_CHAR given to the wrapper
    int nEditorChars;           // and to the editor
    int nFrameUndos;            // the frame's Undo command (its accelerator)
    const char* after;          // the note's text afterwards
    bool bEditing;              // the note still in edit mode
};

class InputOneDoor : public ::testing::TestWithParam<KeyRow> {
protected:
    void SetUp() override
    {
        m_run.Start({"Beet"}, "radish");
        ASSERT_FALSE(HasFatalFailure());
        CSelectorWidget& tree = m_run.Tree();
        hosttest::PickRow(tree, 1);
        CNode* beet = tree.GetSelector().GetCurrentNode();
        ASSERT_NE(beet, nullptr);
        m_pNote = dynamic_cast<CNoteTxWnd*>(m_run.App().GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*beet));
        ASSERT_NE(m_pNote, nullptr);
        ASSERT_NE(m_pNote->GetEditorWnd(), nullptr);
        m_pView = dynamic_cast<CQBTerView*>(uiqt::GetWidget(*m_pNote->GetEditorWnd()));
        ASSERT_NE(m_pView, nullptr);
        // A click in the text starts editing with the caret at its end.
        QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, {}, QPoint(m_pView->viewport()->width() - 5, 8));
        m_pView->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(m_pNote->IsEditing());
        ASSERT_EQ(Text(), "radish");
    }
    void TearDown() override { m_run.Stop(); }
    std::string Text() const
    {
        return m_pView && m_pView->GetEditor() ? m_pView->GetEditor()->GetDocument().GetPlainText() : "<gone>";
    }
public:
    // A key as a keyboard gives it, pressed and let go.
    static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(widget, &release);
        QCoreApplication::processEvents();
    }

protected:
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    hosttest::CDesktopRun m_run;
    CNoteTxWnd* m_pNote = nullptr;
    QPointer<CQBTerView> m_pView;
};

TEST_P(InputOneDoor, AKeyInANoteReachesItsWindowsOnce)
{
    const KeyRow& row = GetParam();
    // Ctrl+Z has something to take back: a letter typed before.
    if (row.key == Qt::Key_Z) {
        Press(m_pView, Qt::Key_X, Qt::NoModifier, "x");
        ASSERT_EQ(Text(), "radishx");
    }
    if (row.key == Qt::Key_Delete)
        TerSetCaretPos(m_pNote->GetEditorWnd()->GetTerWindow(), 0);
    const HWND wrapper = m_pNote->GetEditorWnd()->GetSafeHwnd();
    const HWND editor = m_pNote->GetEditorWnd()->GetTerWindow();
    const HWND frame = m_run.App().GetMainFrame()->GetSafeHwnd();
    CMessageCount count;
    if (row.key == Qt::Key_Dead_Acute) {
        // A dead key types nothing by itself; the letter after it types the
        // composed character.
        Press(m_pView, Qt::Key_Dead_Acute, Qt::NoModifier, QString());
        EXPECT_EQ(count.Of(wrapper, WM_KEYDOWN) + count.Of(wrapper, WM_CHAR), 0);
        Press(m_pView, Qt::Key_E, Qt::NoModifier, QString::fromUtf8(row.text));
    } else {
        Press(m_pView, row.key, row.modifiers, QString::fromUtf8(row.text));
    }
    EXPECT_EQ(count.Of(wrapper, WM_KEYDOWN), row.nWrapperKeyDowns);
    EXPECT_EQ(count.Of(editor, WM_KEYDOWN), row.nEditorKeyDowns);
    EXPECT_EQ(count.Of(wrapper, WM_CHAR), row.nWrapperChars);
    EXPECT_EQ(count.Of(editor, WM_CHAR), row.nEditorChars);
    EXPECT_EQ(count.OfCommand(frame, kUndo, 1), row.nFrameUndos);
    EXPECT_EQ(Text(), row.after);
    EXPECT_EQ(m_pNote->IsEditing(), row.bEditing);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputOneDoor,
    ::testing::Values(
        KeyRow{"Printable", Qt::Key_X, Qt::NoModifier, "x", 1, 1, 1, 1, 0, "radishx", true},
        KeyRow{"Shifted", Qt::Key_X, Qt::ShiftModifier, "X", 1, 1, 1, 1, 0, "radishX", true},
        KeyRow{"OutsideAscii", Qt::Key_unknown, Qt::NoModifier, "ß", 0, 0, 1, 1, 0, "radishß", true},
        KeyRow{"DeadKeyThenLetter", Qt::Key_Dead_Acute, Qt::NoModifier, "é", 1, 1, 1, 1, 0, "radishé", true},
        KeyRow{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 1, 1, 1, 1, 0, "radis", true},
        KeyRow{"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 1, 1, 0, 0, 0, "adish", true},
        KeyRow{"Left", Qt::Key_Left, Qt::NoModifier, "", 1, 1, 0, 0, 0, "radish", true},
        KeyRow{"Up", Qt::Key_Up, Qt::NoModifier, "", 1, 1, 0, 0, 0, "radish", true},
        KeyRow{"Return", Qt::Key_Return, Qt::NoModifier, "\r", 1, 1, 1, 1, 0, "radish\r\n", true},
        // Esc's character is the wrapper's: the window leaves edit mode.
        KeyRow{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", 1, 1, 1, 0, 0, "radish", false},
        // The editor's own shortcut, and one of the frame's accelerators.
        KeyRow{"SelectAll", Qt::Key_A, Qt::ControlModifier, "\x01", 1, 1, 0, 0, 0, "radish", true},
        KeyRow{"UndoOfTheFrame", Qt::Key_Z, Qt::ControlModifier, "\x1a", 0, 0, 0, 0, 1, "radish", true}),
    [](const ::testing::TestParamInfo<KeyRow>& info) { return std::string(info.param.name); });

// The Selector's window over the rows: the file's row, Beet, Carrot, Dill
// and Endive; Carrot current at the start, reached with the keys from the
// file's row, so that a key that acted twice shows in the row it leaves
// current.
struct SelectorKeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int nKeyDowns;       // WM_KEYDOWN or WM_SYSKEYDOWN given to the Selector
    int nChars;          // WM_CHAR given to it
    int nFrameBacks;     // the frame's Back command (its accelerator)
    int nHostChars;      // the characters the host is told of, upper-cased
    const char* current;  // the current row's caption afterwards
    int nSelectedAfter;  // rows selected afterwards
    bool bEditing;       // the caption editor open afterwards
};

class SelectorDoor : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_run.Start({"Beet", "Carrot", "Dill", "Endive"}, "radish");
        ASSERT_FALSE(HasFatalFailure());
        CSelectorWidget& tree = m_run.Tree();
        hosttest::PickRow(tree, 2);
        ASSERT_EQ(tree.GetSelector().GetCurrentIndex(), 2);
        ASSERT_EQ(tree.GetSelector().GetCount(), 5);
        ASSERT_TRUE(tree.hasFocus());
    }
    void TearDown() override
    {
        if (m_run.Window() && m_run.Tree().GetSelector().InEditMode())
            m_run.Tree().GetSelector().ExitEditMode(true);
        m_run.Stop();
    }

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    hosttest::CDesktopRun m_run;
};

class InputOneDoorSelector : public SelectorDoor, public ::testing::WithParamInterface<SelectorKeyRow> {};

TEST_P(InputOneDoorSelector, AKeyInTheSelectorReachesItsWindowOnce)
{
    const SelectorKeyRow& row = GetParam();
    CSelectorWnd& selector = m_run.Tree().GetSelector();
    const HWND window = selector.GetSafeHwnd();
    ASSERT_NE(window, nullptr) << "the Selector is a window of the window layer";
    const HWND frame = m_run.App().GetMainFrame()->GetSafeHwnd();
    CMessageCount count;
    if (row.key == Qt::Key_Dead_Acute) {
        InputOneDoor::Press(&m_run.Tree(), Qt::Key_Dead_Acute, Qt::NoModifier, QString());
        EXPECT_EQ(count.Of(window, WM_KEYDOWN) + count.Of(window, WM_CHAR), 0);
        InputOneDoor::Press(&m_run.Tree(), Qt::Key_A, Qt::NoModifier, QString::fromUtf8(row.text));
    } else {
        InputOneDoor::Press(&m_run.Tree(), row.key, row.modifiers, QString::fromUtf8(row.text));
    }
    EXPECT_EQ(count.Of(window, WM_KEYDOWN) + count.Of(window, WM_SYSKEYDOWN), row.nKeyDowns);
    EXPECT_EQ(count.Of(window, WM_CHAR), row.nChars);
    EXPECT_EQ(count.OfCommand(frame, quillbox::ID_BROWSE_BACK, 1), row.nFrameBacks);
    EXPECT_EQ(count.Of(frame, RegisterWindowMessage("WM_QBX_SELECTOR_KEY_PRESSED")), row.nHostChars);
    EXPECT_EQ(m_run.Tree().GetRowText(selector.GetCurrentIndex()), row.current);
    EXPECT_EQ(selector.GetSelectedCount(), row.nSelectedAfter);
    EXPECT_EQ(selector.InEditMode(), row.bEditing);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputOneDoorSelector,
    ::testing::Values(
        // Letters and characters are no keys of the Selector's.
        SelectorKeyRow{"Printable", Qt::Key_X, Qt::NoModifier, "x", 1, 1, 0, 1, "Carrot", 1, false},
        SelectorKeyRow{"Shifted", Qt::Key_X, Qt::ShiftModifier, "X", 1, 1, 0, 1, "Carrot", 1, false},
        SelectorKeyRow{"OutsideAscii", Qt::Key_unknown, Qt::NoModifier, "ß", 0, 1, 0, 1, "Carrot", 1, false},
        SelectorKeyRow{"DeadKeyThenLetter", Qt::Key_Dead_Acute, Qt::NoModifier, "á", 1, 1, 0, 1, "Carrot", 1, false},
        // Backspace browses back to the row current before.
        SelectorKeyRow{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 1, 1, 0, 1, "Beet", 1, false},
        SelectorKeyRow{"Up", Qt::Key_Up, Qt::NoModifier, "", 1, 0, 0, 0, "Beet", 1, false},
        SelectorKeyRow{"Down", Qt::Key_Down, Qt::NoModifier, "", 1, 0, 0, 0, "Dill", 1, false},
        // Shift+Down extends the selection to the next sibling.
        SelectorKeyRow{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, "", 1, 0, 0, 0, "Dill", 2, false},
        // Delete sends the current item to the recycle bin; the next
        // sibling is current.
        SelectorKeyRow{"Delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", 1, 0, 0, 0, "Dill", 1, false},
        SelectorKeyRow{"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", 1, 1, 0, 1, "Carrot", 1, false},
        // Return edits the caption.
        SelectorKeyRow{"Return", Qt::Key_Return, Qt::NoModifier, "\r", 1, 1, 0, 0, "Carrot", 1, true},
        SelectorKeyRow{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", 1, 1, 0, 1, "Carrot", 1, false},
        // The Selector's own shortcut: all siblings; and one of the frame's
        // accelerators, which the Selector never sees.
        SelectorKeyRow{"SelectAll", Qt::Key_A, Qt::ControlModifier, "\x01", 1, 0, 0, 0, "Carrot", 4, false},
        SelectorKeyRow{"BackOfTheFrame", Qt::Key_Left, Qt::AltModifier, "", 0, 0, 1, 0, "Beet", 1, false},
        // A typed e is an E to the host and starts caption editing.
        SelectorKeyRow{"TypedE", Qt::Key_E, Qt::NoModifier, "e", 1, 1, 0, 1, "Carrot", 1, true},
        // Alt+Space is the system's: the row stays as it was.
        SelectorKeyRow{"AltSpace", Qt::Key_Space, Qt::AltModifier, " ", 1, 0, 0, 0, "Carrot", 1, false}),
    [](const ::testing::TestParamInfo<SelectorKeyRow>& info) { return std::string(info.param.name); });

// The caption editor open on Carrot with the caret at the end: each key
// reaches the editor's window once, going down and as its character; the
// Selector hears of it only through the editor (the keys that leave the
// text), so that a key handed on twice shows in the text or the row.
struct CaptionKeyRow {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    int nKeyDowns;        // WM_KEYDOWN given to the editor
    int nChars;           // WM_CHAR given to it
    int nChanges;         // EN_CHANGE the Selector is told of
    const char* after;    // the editor's text, or Carrot's caption once closed
    int nCaret;           // the editor's caret (bytes) afterwards; -1 closed
    const char* current;  // the current row's caption afterwards
};

class InputOneDoorCaption : public SelectorDoor, public ::testing::WithParamInterface<CaptionKeyRow> {
protected:
    void SetUp() override
    {
        SelectorDoor::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        CSelectorWidget& tree = m_run.Tree();
        InputOneDoor::Press(&tree, Qt::Key_Return, Qt::NoModifier, "\r");
        ASSERT_TRUE(tree.GetSelector().InEditMode());
        m_pEdit = tree.GetCaptionEditor();
        ASSERT_NE(m_pEdit, nullptr) << "the editor is a window with a face";
        ASSERT_EQ(QApplication::focusWidget(), m_pEdit.data());
        CSelectorEdit* edit = tree.GetSelector().GetSelectorEditCtrl();
        edit->SetCaret(edit->GetLineLength());
        ASSERT_EQ(m_pEdit->cursorPosition(), 6);
    }
    QPointer<QLineEdit> m_pEdit;
};

TEST_P(InputOneDoorCaption, AKeyInTheCaptionEditorReachesItsWindowOnce)
{
    const CaptionKeyRow& row = GetParam();
    CSelectorWnd& selector = m_run.Tree().GetSelector();
    const HWND edit = selector.GetSelectorEditCtrl()->GetSafeHwnd();
    ASSERT_NE(edit, nullptr);
    CMessageCount count;
    if (row.key == Qt::Key_Dead_Acute) {
        InputOneDoor::Press(m_pEdit, Qt::Key_Dead_Acute, Qt::NoModifier, QString());
        EXPECT_EQ(count.Of(edit, WM_KEYDOWN) + count.Of(edit, WM_CHAR), 0);
        InputOneDoor::Press(m_pEdit, Qt::Key_E, Qt::NoModifier, QString::fromUtf8(row.text));
    } else {
        InputOneDoor::Press(m_pEdit, row.key, row.modifiers, QString::fromUtf8(row.text));
    }
    EXPECT_EQ(count.Of(edit, WM_KEYDOWN), row.nKeyDowns);
    EXPECT_EQ(count.Of(edit, WM_CHAR), row.nChars);
    EXPECT_EQ(count.OfCommand(selector.GetSafeHwnd(), CSelectorEdit::kControlID, EN_CHANGE), row.nChanges);
    EXPECT_EQ(count.Of(selector.GetSafeHwnd(), WM_KEYDOWN) + count.Of(selector.GetSafeHwnd(), WM_CHAR), 0)
        << "the editor's keys are not the Selector's own";
    EXPECT_EQ(m_run.Tree().GetRowText(selector.GetCurrentIndex()), row.current);
    ASSERT_EQ(selector.InEditMode(), row.nCaret >= 0);
    if (CSelectorEdit* pEdit = selector.GetSelectorEditCtrl()) {
        EXPECT_EQ(pEdit->GetText(), row.after);
        EXPECT_EQ(pEdit->GetCaret(), row.nCaret);
        // The face shows what the window holds.
        ASSERT_NE(m_run.Tree().GetCaptionEditor(), nullptr);
        EXPECT_EQ(m_run.Tree().GetCaptionEditor()->text(), QString::fromUtf8(row.after));
    } else {
        EXPECT_EQ(m_run.Tree().GetRowText(2), row.after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, InputOneDoorCaption,
    ::testing::Values(
        CaptionKeyRow{"Printable", Qt::Key_X, Qt::NoModifier, "x", 1, 1, 1, "Carrotx", 7, "Carrot"},
        CaptionKeyRow{"Shifted", Qt::Key_X, Qt::ShiftModifier, "X", 1, 1, 1, "CarrotX", 7, "Carrot"},
        CaptionKeyRow{"OutsideAscii", Qt::Key_unknown, Qt::NoModifier, "ß", 0, 1, 1, "Carrotß", 8, "Carrot"},
        CaptionKeyRow{"DeadKeyThenLetter", Qt::Key_Dead_Acute, Qt::NoModifier, "é", 1, 1, 1, "Carroté", 8, "Carrot"},
        // Not at the start: the editor's own.
        CaptionKeyRow{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", 1, 1, 1, "Carro", 5, "Carrot"},
        CaptionKeyRow{"Left", Qt::Key_Left, Qt::NoModifier, "", 1, 0, 0, "Carrot", 5, "Carrot"},
        CaptionKeyRow{"SelectAll", Qt::Key_A, Qt::ControlModifier, "\x01", 1, 0, 0, "Carrot", 6, "Carrot"},
        // At the end of the text: the editor moves on to the next row.
        CaptionKeyRow{"RightAtTheEnd", Qt::Key_Right, Qt::NoModifier, "", 1, 0, 0, "Dill", 0, "Dill"},
        // A sibling above: the caret keeps its place within its caption.
        CaptionKeyRow{"Up", Qt::Key_Up, Qt::NoModifier, "", 1, 0, 0, "Beet", 4, "Beet"},
        CaptionKeyRow{"Return", Qt::Key_Return, Qt::NoModifier, "\r", 1, 0, 0, "Carrot", -1, "Carrot"},
        CaptionKeyRow{"Escape", Qt::Key_Escape, Qt::NoModifier, "\x1b", 1, 0, 0, "Carrot", -1, "Carrot"}),
    [](const ::testing::TestParamInfo<CaptionKeyRow>& info) { return std::string(info.param.name); });

// The mouse over the Selector's rows: Beet, Carrot, Dill and Endive under
// the file's row, then enough rows for the wheel to scroll; Carrot current
// at the start. Each press, release, double click, menu request and wheel
// step reaches the window's handler once, and its result shows once.
enum class Pointer { Click, ShiftClick, DoubleClick, RightClick, MiddleClick, Wheel };

struct SelectorMouseRow {
    const char* name;
    Pointer action;
    int nRow;             // the row pointed at
    int nDowns;           // WM_LBUTTONDOWN given to the Selector
    int nUps;             // WM_LBUTTONUP
    int nDoubles;         // WM_LBUTTONDBLCLK
    int nRightDowns;      // WM_RBUTTONDOWN
    int nMiddleDowns;     // WM_MBUTTONDOWN
    int nMenus;           // WM_CONTEXTMENU
    int nWheels;          // WM_MOUSEWHEEL
    const char* current;  // the current row's caption afterwards
    int nSelectedAfter;   // rows selected afterwards
    bool bEditing;        // the caption editor open once the click's wait is over
    int nTopAfter;        // the first row in view afterwards
};

class InputOneDoorSelectorMouse : public ::testing::TestWithParam<SelectorMouseRow> {
protected:
    void SetUp() override
    {
        std::vector<std::string> captions{"Beet", "Carrot", "Dill", "Endive"};
        for (int i = 0; i < 40; ++i)
            captions.push_back("Leek " + std::to_string(i));
        m_run.Start(captions, "radish");
        ASSERT_FALSE(HasFatalFailure());
        CSelectorWidget& tree = m_run.Tree();
        hosttest::PickRow(tree, 2);
        ASSERT_EQ(tree.GetSelector().GetCurrentIndex(), 2);
        ASSERT_TRUE(tree.hasFocus());
        ASSERT_EQ(tree.RowAt(QPoint(1, 1)), 0);
        ASSERT_GT(tree.GetSelector().GetCount() - tree.viewport()->height() / tree.GetRowHeight(), 3)
            << "the rows must outgrow the view for the wheel to scroll";
        // A click on the current caption edits it after the wait.
        CQBXOptions* options = tree.GetSelector().GetQBX()->GetOptions();
        ASSERT_NE(options, nullptr);
        m_bEditOnClickBefore = options->GetFlag("SelectorGroup", "SelectorEditCaptionOnClick");
        options->SetBool("SelectorGroup", "SelectorEditCaptionOnClick", true);
    }
    void TearDown() override
    {
        if (!m_run.Window())
            return;
        CSelectorWnd& selector = m_run.Tree().GetSelector();
        if (selector.InEditMode())
            selector.ExitEditMode(true);
        selector.GetQBX()->GetOptions()->SetBool("SelectorGroup", "SelectorEditCaptionOnClick", m_bEditOnClickBefore);
        m_run.Stop();
    }

    bool m_bEditOnClickBefore = false;

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    hosttest::CDesktopRun m_run;
};

TEST_P(InputOneDoorSelectorMouse, APointerInTheSelectorReachesItsWindowOnce)
{
    const SelectorMouseRow& row = GetParam();
    CSelectorWidget& tree = m_run.Tree();
    CSelectorWnd& selector = tree.GetSelector();
    const HWND window = selector.GetSafeHwnd();
    QWidget* rows = tree.viewport();
    const QPoint at(tree.GetCaptionLeft(row.nRow) + 4, tree.GetRowRect(row.nRow).center().y());
    ASSERT_GT(at.y(), 0);
    CMessageCount count;
    // The context menu closes as soon as it shows, picking nothing.
    bool bMenuShown = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            bMenuShown = true;
            menu->close();
        }
    });
    closer.start();
    switch (row.action) {
    case Pointer::Click: QTest::mouseClick(rows, Qt::LeftButton, {}, at); break;
    case Pointer::ShiftClick: QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, at); break;
    case Pointer::DoubleClick:
        QTest::mouseClick(rows, Qt::LeftButton, {}, at);
        QTest::mouseDClick(rows, Qt::LeftButton, {}, at);
        break;
    case Pointer::RightClick: {
        // The window system asks for the menu after the press, as here.
        QTest::mouseClick(rows, Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
        QApplication::sendEvent(rows, &menu);
        break;
    }
    case Pointer::MiddleClick: QTest::mouseClick(rows, Qt::MiddleButton, {}, at); break;
    case Pointer::Wheel: {
        QWheelEvent wheel(at, rows->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        break;
    }
    }
    // Past the wait of a click on the current caption.
    QTest::qWait(static_cast<int>(QApplication::doubleClickInterval() * 3 / 2));
    closer.stop();
    EXPECT_EQ(count.Of(window, WM_LBUTTONDOWN), row.nDowns);
    EXPECT_EQ(count.Of(window, WM_LBUTTONUP), row.nUps);
    EXPECT_EQ(count.Of(window, WM_LBUTTONDBLCLK), row.nDoubles);
    EXPECT_EQ(count.Of(window, WM_RBUTTONDOWN), row.nRightDowns);
    EXPECT_EQ(count.Of(window, WM_MBUTTONDOWN), row.nMiddleDowns);
    EXPECT_EQ(count.Of(window, WM_CONTEXTMENU), row.nMenus);
    EXPECT_EQ(bMenuShown, row.nMenus > 0);
    EXPECT_EQ(count.Of(window, WM_MOUSEWHEEL), row.nWheels);
    EXPECT_EQ(tree.GetRowText(selector.GetCurrentIndex()), row.current);
    EXPECT_EQ(selector.GetSelectedCount(), row.nSelectedAfter);
    EXPECT_EQ(selector.InEditMode(), row.bEditing);
    EXPECT_EQ(tree.RowAt(QPoint(1, 1)), row.nTopAfter);
    EXPECT_EQ(tree.verticalScrollBar()->value(), row.nTopAfter) << "the scroll bar follows the rows";
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, InputOneDoorSelectorMouse,
    ::testing::Values(
        SelectorMouseRow{"ClickOnAnotherRow", Pointer::Click, 3, 1, 1, 0, 0, 0, 0, 0, "Dill", 1, false, 0},
        // A click on the current row's caption edits it once the wait for
        // a second click is over.
        SelectorMouseRow{"ClickOnTheCurrentCaption", Pointer::Click, 2, 1, 1, 0, 0, 0, 0, 0, "Carrot", 1, true, 0},
        // Shift extends the selection from Carrot to Endive.
        SelectorMouseRow{"ShiftClick", Pointer::ShiftClick, 4, 1, 1, 0, 0, 0, 0, 0, "Endive", 3, false, 0},
        // On the current caption: the first click's edit waits, and the
        // double click (in place of a second press) takes it back.
        SelectorMouseRow{"DoubleClick", Pointer::DoubleClick, 2, 1, 1, 1, 0, 0, 0, 0, "Carrot", 1, false, 0},
        // The menu is for the row under the pointer, which becomes current.
        SelectorMouseRow{"RightClick", Pointer::RightClick, 3, 0, 0, 0, 1, 0, 1, 0, "Dill", 1, false, 0},
        // The middle button is no left one: it picks nothing.
        SelectorMouseRow{"MiddleClick", Pointer::MiddleClick, 3, 0, 0, 0, 0, 1, 0, 0, "Carrot", 1, false, 0},
        // A notch down scrolls three rows; the current row stays.
        SelectorMouseRow{"WheelStep", Pointer::Wheel, 3, 0, 0, 0, 0, 0, 0, 1, "Carrot", 1, false, 3}),
    [](const ::testing::TestParamInfo<SelectorMouseRow>& info) { return std::string(info.param.name); });

// A dialog of a template: Return is its default button's, Esc its Cancel,
// each given to its handler once; typed text stays the edit control's.
constexpr UINT kDialogResource = 43190;

class CKeysDialog : public CDialog {
public:
    CKeysDialog() : CDialog(kDialogResource) {}
    std::function<void(CKeysDialog&)> m_onInit;
    int m_nOk = 0;
    int m_nCancel = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (m_onInit)
            QTimer::singleShot(0, [this] { m_onInit(*this); });
        return TRUE;
    }
    void OnOK() override
    {
        ++m_nOk;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancel;
        CDialog::OnCancel();
    }
};

class InputOneDoorDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace face;
};

TEST_F(InputOneDoorDialog, ReturnAndEscReachItOnce)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 180;
    dialog.cy = 60;
    dialog.caption = "Keys";
    dialog.items = {{"Edit", "", 11, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER, 50, 7, 120, 14},
                    {"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 66, 38, 50, 14},
                    {"Button", "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 120, 38, 50, 14}};
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kDialogResource), dialog);
    for (const bool bReturn : {true, false}) {
        CKeysDialog box;
        int nChanges = -1;
        std::string typed;
        box.m_onInit = [&](CKeysDialog& shown) {
            CMessageCount count;
            auto* edit = qobject_cast<QLineEdit*>(uiqt::GetWidget(*shown.GetDlgItem(11)));
            InputOneDoor::Press(edit, Qt::Key_A, Qt::NoModifier, "a");
            InputOneDoor::Press(edit, Qt::Key_Backspace, Qt::NoModifier, "\b");
            InputOneDoor::Press(edit, Qt::Key_B, Qt::NoModifier, "b");
            nChanges = count.OfCommand(shown.GetSafeHwnd(), 11, EN_CHANGE);
            typed = shown.GetDlgItemText(11);
            InputOneDoor::Press(edit, bReturn ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier, bReturn ? "\r" : "\x1b");
        };
        EXPECT_EQ(box.DoModal(), bReturn ? IDOK : IDCANCEL);
        EXPECT_EQ(nChanges, 3) << "one change a key";
        EXPECT_EQ(typed, "b");
        EXPECT_EQ(box.m_nOk, bReturn ? 1 : 0);
        EXPECT_EQ(box.m_nCancel, bReturn ? 0 : 1);
    }
}

}  // namespace
