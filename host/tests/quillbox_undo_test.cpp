// Undo and Redo of the desktop program, offscreen on the default data file:
// Ctrl+Z and Ctrl+Y in the Selector take back and do again its deletions,
// pastes and moves (the file written each time, for qbx in a fresh
// process), the Edit menu's entries name the step and are disabled without
// one, and the keys stay with a note's text or a caption being edited while
// it has the focus.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;
using Rows = std::vector<std::string>;

class QuillboxUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_sFile = qbxhost::GetDefaultDataFile();
        ASSERT_EQ(MakeDataFile(m_sFile).rfind("0:", 0), 0u);
        const std::string added =
            RunProgram({QBX_PROGRAM, "add", m_sFile, "--kind", "note", "--caption", "Beet", "--text", "radish"});
        ASSERT_EQ(added.rfind("0:", 0), 0u) << added;
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        // A topic with a child, and one more topic, stored before the steps.
        CQBX& document = m_pApp->GetDataFile()->GetDocument();
        m_pCompost = Add(*m_pApp->GetDataFile()->GetFileItem(), "Compost");
        Add(*m_pCompost, "Worms");
        Add(*m_pApp->GetDataFile()->GetFileItem(), "Shed");
        std::string error;
        ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
        document.GetUndoManager().ClearAll();
        m_pApp->GetMainFrame()->ShowDataFile();
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        ASSERT_TRUE(Tree().GetSelector().Expand(m_pCompost->GetID(), false));
        // The open topic is stored too: the steps start on a saved file.
        ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
        Tree().setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(hosttest::SelectorRows(Tree()), kStart);
    }
    void TearDown() override { Quit(); }

    CElement* Add(CNode& parent, const char* caption)
    {
        auto* item = dynamic_cast<CElement*>(m_pApp->GetDataFile()->GetDocument().CreateNode(NT_TOPIC, true));
        item->SetCaption(caption);
        parent.AddNode(item);
        return item;
    }
    void Quit()
    {
        if (!m_pWindow)
            return;
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_pApp->ExitInstance();
        m_pWindow = nullptr;
    }
    CSelectorWidget& Tree() { return *m_pApp->GetMainFrame()->GetItemTree(); }
    // The note of the row, clicked into at the end of its first line.
    CQBTerView* ClickIntoNote(int row)
    {
        hosttest::PickRow(Tree(), row);
        CNode* item = Tree().GetSelector().GetCurrentNode();
        auto* note = item ? dynamic_cast<CNoteTxWnd*>(m_pApp->GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*item))
                          : nullptr;
        auto* view = note && note->GetEditorWnd() ? dynamic_cast<CQBTerView*>(uiqt::GetWidget(*note->GetEditorWnd()))
                                                  : nullptr;
        if (!view)
            return nullptr;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 5, 8));
        view->setFocus(Qt::MouseFocusReason);
        return view;
    }
    // What the note shows; "<gone>" once its window went.
    static std::string NoteText(const QPointer<CQBTerView>& view)
    {
        return view && view->GetEditor() ? view->GetEditor()->GetDocument().GetPlainText() : std::string("<gone>");
    }
    static void Type(QWidget* view, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(view, &press);
        }
    }
    CUndoManager& Undo() { return m_pApp->GetDataFile()->GetDocument().GetUndoManager(); }
    // A key as the keyboard gives it: the window's shortcuts see it first.
    static void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(widget, key, modifiers);
        QCoreApplication::processEvents();
    }
    // As opening the Edit menu does: its rows' states are brought up to date.
    QAction* EditAction(UINT id)
    {
        for (QMenu* menu : m_pWindow->findChildren<QMenu*>())
            if (menu->title().remove('&') == "Edit")
                Q_EMIT menu->aboutToShow();
        return ActionOf(m_pWindow, id);
    }
    static std::string MenuText(QAction* action)
    {
        const QString text = action->text();
        return text.left(text.indexOf('\t')).toStdString();
    }

    const Rows kStart{"Quillbox.wd3", "  Beet", "  Compost", "    Worms", "  Shed"};
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    std::string m_sFile;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
    CElement* m_pCompost = nullptr;
};

struct StepCase {
    const char* name;
    int row;   // made current first
    std::function<void(QWidget*)> step;
    Rows after;
};

class QuillboxUndoKeys : public QuillboxUndo, public ::testing::WithParamInterface<StepCase> {};

TEST_P(QuillboxUndoKeys, ControlZTakesTheStepBackAndControlYDoesItAgain)
{
    const StepCase& row = GetParam();
    hosttest::PickRow(Tree(), row.row);
    row.step(&Tree());
    ASSERT_EQ(hosttest::SelectorRows(Tree()), row.after);

    Key(&Tree(), Qt::Key_Z);
    const Rows undone = hosttest::SelectorRows(Tree());
    // A recycle bin made by a deletion stays, empty.
    Rows withoutBin;
    for (const std::string& shown : undone)
        if (shown.find("Recycle Bin") == std::string::npos)
            withoutBin.push_back(shown);
    EXPECT_EQ(withoutBin, kStart);
    EXPECT_EQ(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
    EXPECT_EQ(m_pCompost->GetChildrenCount(m_pCompost->GetActiveChildrenCollection()), 1);
    EXPECT_NE(Tree().GetSelector().GetCurrentNode(), nullptr);
    EXPECT_FALSE(Undo().IsUndoAvailable());
    EXPECT_TRUE(Undo().IsRedoAvailable());

    Key(&Tree(), Qt::Key_Y);
    EXPECT_EQ(hosttest::SelectorRows(Tree()), row.after);
    EXPECT_TRUE(Undo().IsUndoAvailable());
    EXPECT_FALSE(Undo().IsRedoAvailable());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, QuillboxUndoKeys,
    ::testing::Values(
        StepCase{"ADeletedTopicComesBackWithItsChild", 2, [](QWidget* tree) { QTest::keyClick(tree, Qt::Key_Delete); },
                 {"Quillbox.wd3", "  Recycle Bin 1", "  Beet", "  Shed"}},
        StepCase{"APasteIsTakenBack", 4,
                 [](QWidget* tree) {
                     QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
                     QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
                 },
                 {"Quillbox.wd3", "  Beet", "  Compost", "    Worms", "  Shed", "  Shed"}},
        StepCase{"AMoveIntoTheOpenTopicGoesBack", 1,
                 [](QWidget* tree) { QTest::keyClick(tree, Qt::Key_Down, Qt::ControlModifier); },
                 {"Quillbox.wd3", "  Compost", "    Beet", "    Worms", "  Shed"}}),
    RowName<StepCase>);

TEST_F(QuillboxUndo, TheEditMenusEntriesNameTheStepAndAreDisabledWithoutOne)
{
    QAction* undo = EditAction(quillbox::ID_EDIT_UNDO);
    QAction* redo = EditAction(quillbox::ID_EDIT_REDO);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(MenuText(undo), "&Undo");
    EXPECT_TRUE(undo->text().endsWith("Ctrl+Z")) << undo->text().toStdString();
    EXPECT_TRUE(redo->text().endsWith("Ctrl+Y")) << redo->text().toStdString();

    hosttest::PickRow(Tree(), 2);
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EditAction(quillbox::ID_EDIT_UNDO);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(MenuText(undo), "&Undo Delete");
    EXPECT_FALSE(redo->isEnabled());

    // The menu's entry takes the step back as the key does.
    undo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
    EditAction(quillbox::ID_EDIT_UNDO);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(MenuText(undo), "&Undo");
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(MenuText(redo), "&Redo Delete");
    redo->trigger();
    QCoreApplication::processEvents();
    EXPECT_NE(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
}

TEST_F(QuillboxUndo, ControlZInANotesTextUndoesTheTypingThereAndLeavesTheItemsAlone)
{
    // A step over items to undo first: Compost moved above Beet.
    hosttest::PickRow(Tree(), 2);
    Key(&Tree(), Qt::Key_Up);
    const Rows moved{"Quillbox.wd3", "  Compost", "    Worms", "  Beet", "  Shed"};
    ASSERT_EQ(hosttest::SelectorRows(Tree()), moved);

    // A window the items' undo took away would leave the pointer null.
    QPointer<CQBTerView> view = ClickIntoNote(3);
    ASSERT_NE(view, nullptr);
    Type(view, "xyz");
    auto text = [&] { return NoteText(view); };
    ASSERT_EQ(text(), "radishxyz");
    ASSERT_EQ(QApplication::focusWidget(), view);

    Key(view, Qt::Key_Z);
    EXPECT_EQ(text(), "radish");
    ASSERT_EQ(hosttest::SelectorRows(Tree()), moved);
    ASSERT_NE(view, nullptr);

    // Back in the Selector the keys take back the step over items.
    Key(view, Qt::Key_Escape, Qt::NoModifier);
    Tree().setFocus(Qt::OtherFocusReason);
    Key(&Tree(), Qt::Key_Z);
    EXPECT_EQ(hosttest::SelectorRows(Tree()), kStart);
}

TEST_F(QuillboxUndo, ControlLeftLeavesTheRowWhereThePromotedItemStoodCurrent)
{
    // Its former parent, when it had no child after it: so repeated keys
    // promote children one by one, and here a second one moves nothing.
    hosttest::PickRow(Tree(), 3);
    Key(&Tree(), Qt::Key_Left);
    const Rows promoted{"Quillbox.wd3", "  Beet", "  Compost", "  Worms", "  Shed"};
    ASSERT_EQ(hosttest::SelectorRows(Tree()), promoted);
    EXPECT_EQ(Tree().GetSelector().GetCurrentNode(), m_pCompost);
    Key(&Tree(), Qt::Key_Left);
    EXPECT_EQ(hosttest::SelectorRows(Tree()), promoted);
    EXPECT_EQ(Tree().GetSelector().GetCurrentNode(), m_pCompost);
    Key(&Tree(), Qt::Key_Z);
    EXPECT_EQ(hosttest::SelectorRows(Tree()), kStart);
}

TEST_F(QuillboxUndo, ControlYInANoteRedoesTheTypingAndTheEditMenuFollowsTheNote)
{
    QPointer<CQBTerView> view = ClickIntoNote(1);
    ASSERT_NE(view, nullptr);
    Type(view, "xyz");
    auto text = [&] { return NoteText(view); };
    ASSERT_EQ(text(), "radishxyz");
    ASSERT_EQ(QApplication::focusWidget(), view);
    // The entries answer for the note being typed in.
    QAction* undo = EditAction(quillbox::ID_EDIT_UNDO);
    QAction* redo = EditAction(quillbox::ID_EDIT_REDO);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    Key(view, Qt::Key_Z);
    EXPECT_EQ(text(), "radish");
    EditAction(quillbox::ID_EDIT_UNDO);
    EXPECT_TRUE(redo->isEnabled());
    Key(view, Qt::Key_Y);
    EXPECT_EQ(text(), "radishxyz");
    // The menu's entries do as the keys.
    EditAction(quillbox::ID_EDIT_UNDO);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), "radish");
    EditAction(quillbox::ID_EDIT_UNDO);
    ASSERT_TRUE(redo->isEnabled());
    redo->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(text(), "radishxyz");
}

TEST_F(QuillboxUndo, ControlBWithoutASelectionMakesWhatIsTypedNextBold)
{
    QPointer<CQBTerView> view = ClickIntoNote(1);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), view);
    const ter::CDocument& doc = view->GetEditor()->GetDocument();
    auto boldAt = [&](std::size_t pos) { return (doc.GetFormat(doc.GetFormatAt(pos)).nStyle & ter::TS_BOLD) != 0; };
    Key(view, Qt::Key_B);
    EXPECT_EQ(doc.GetPlainText(), "radish") << "no text changes";
    Type(view, "xy");
    Key(view, Qt::Key_B);
    Type(view, "z");
    ASSERT_EQ(doc.GetPlainText(), "radishxyz");
    EXPECT_FALSE(boldAt(5));
    EXPECT_TRUE(boldAt(6));
    EXPECT_TRUE(boldAt(7));
    EXPECT_FALSE(boldAt(8));
}

TEST_F(QuillboxUndo, ControlYInACaptionBeingEditedLeavesTheItemsRedoAlone)
{
    hosttest::PickRow(Tree(), 2);
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    Key(&Tree(), Qt::Key_Z);
    ASSERT_EQ(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
    ASSERT_TRUE(Undo().IsRedoAvailable());

    ASSERT_GE(Tree().GetSelector().MakeCurrent(m_pCompost->GetID(), true), 0);
    Tree().GetSelector().EnterEditMode();
    QLineEdit* editor = Tree().GetCaptionEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    Key(editor, Qt::Key_Y);
    EXPECT_EQ(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
    EXPECT_TRUE(Undo().IsRedoAvailable());
    Key(editor, Qt::Key_Escape, Qt::NoModifier);

    Tree().setFocus(Qt::OtherFocusReason);
    Key(&Tree(), Qt::Key_Y);
    EXPECT_NE(m_pCompost->GetParent(), m_pApp->GetDataFile()->GetFileItem());
}

// The Edit menu's commands reach the focused caption editor's own: its
// paste turns tabs into blanks, and Select All selects its text.
TEST_F(QuillboxUndo, TheEditMenuReachesTheCaptionEditorsOwnCommands)
{
    ASSERT_GE(Tree().GetSelector().MakeCurrent(m_pCompost->GetID(), true), 0);
    ASSERT_TRUE(Tree().GetSelector().EnterEditMode());
    QLineEdit* editor = Tree().GetCaptionEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->setCursorPosition(editor->text().size());
    // The program's own text on the clipboard (the desktop's mirrors it).
    const std::string text = " heap\tnorth";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, GlobalBlockOf(text.c_str(), text.size() + 1));
    CloseClipboard();
    QCoreApplication::processEvents();
    QAction* paste = EditAction(ID_EDIT_PASTE);
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text().toStdString(), "Compost heap north");
    QAction* selectAll = EditAction(quillbox::ID_EDIT_SELECT_ALL);
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->selectedText().toStdString(), "Compost heap north");
    Key(editor, Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(m_pCompost->GetCaption(), "Compost heap north");
}

TEST_F(QuillboxUndo, AnUndoneDeletionIsInTheFileForQbxAndAfterQuit)
{
    hosttest::PickRow(Tree(), 2);
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    Key(&Tree(), Qt::Key_Z);
    const std::string compost = m_pCompost->GetID().GetIDString();

    // The line of the item in qbx's listing: its depth is the file's item's
    // child, not the recycle bin's.
    auto listedAt = [&](const std::string& listing, const std::string& caption) {
        const std::size_t at = listing.find(" " + caption + "\n");
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = listing.rfind('\n', at);
        return listing.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
    };
    const std::string now = RunProgram({QBX_PROGRAM, "tree", m_sFile});
    ASSERT_EQ(now.rfind("0:", 0), 0u) << now;
    const std::string compostLine = listedAt(now, "Compost"), shedLine = listedAt(now, "Shed");
    ASSERT_FALSE(compostLine.empty()) << now;
    EXPECT_NE(compostLine.find(compost), std::string::npos) << now;
    // Same indent as Shed, which never moved.
    EXPECT_EQ(compostLine.find('{'), shedLine.find('{')) << now;
    EXPECT_FALSE(listedAt(now, "Worms").empty()) << now;

    // The quit leaves it so.
    Quit();
    const std::string after = RunProgram({QBX_PROGRAM, "tree", m_sFile});
    EXPECT_EQ(listedAt(after, "Compost"), compostLine) << after;
}

}  // namespace
