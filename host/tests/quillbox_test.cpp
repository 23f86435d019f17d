// The desktop program's main frame offscreen: a changed data file asks
// before it closes and does what the answer says, the libraries' messages
// are answered (texts shown, posted items checked, the rest traced), the
// frame interface shows status, progress and the wait cursor, and the
// program's options print and end without a window.
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/tree/Element.h"
#include "foundation/CrashHandler.h"
#include "itempanes/QBTer.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "platform/xdg/xdgdirs.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/SelectorCommands.h"
#include "host/quillbox/QuillboxResources.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/spell32/spell32.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/mimeformats.h"
#include "platform/storage/persist.h"
#include "platform/ui/prompt.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/rows.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "host/tests/textbytes.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/UndoManager.h"
#include "tests/support/faultfs.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/xclip.h"
#include "tests/support/spellscript.h"
#include "widgetkit/ChoiceDialogs.h"
#include "widgetkit/dMessage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QLineEdit>
#include <QMimeData>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a program of its own: SetUp starts it on a new default data file, the helpers
// change the document directly or send commands and keys as a user would, and TearDown ends it.
// The application object can be started again after ExitInstance, which several tests use to look
// at a second run. Such a restart makes a new frame, so m_pWindow and pointers into the old frame
// or document must be fetched anew.
class Quillbox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // Each test starts on a new default file, also when several run in
        // one process.
        std::error_code ignored;
        // The error_code overload does not throw, so a file that cannot be removed does not end
        // the test here.
        std::filesystem::remove(qbxhost::GetDefaultDataFile(), ignored);
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
        ASSERT_NE(m_pWindow, nullptr);
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        // The main frame's end asked the loop to end; the next test's loop
        // must not take that.
        MSG quit;
        // PeekMessage returns at once when no quit message is waiting, so this is harmless after a
        // test that ended the program itself and already took the message.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    void Trigger(UINT id)
    {
        // The menu's and tool bar's actions carry their command number as data, and the first
        // match is triggered. Qt ignores trigger() on an action that was explicitly disabled,
        // without a failure here, so tests that depend on an enabled state bring it up to date
        // first.
        for (QAction* action : m_pWindow->findChildren<QAction*>()) {
            if (action->data().toUInt() == id) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no action for " << id;
    }
    // A topic under the data file's item: the file has a change now.
    CElement* AddTopic(const std::string& caption)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* topic = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
        topic->SetCaption(caption);
        // The caption is set before the item joins the tree, so the Selector meets it complete.
        // The callers use the returned pointer while the file is open and do not delete it.
        m_app.GetDataFile()->GetFileItem()->AddNode(topic);
        return topic;
    }
    // A note "Roses" of two lines, copied in the Selector by Ctrl+C.
    void CopyANoteOfTwoLines()
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* roses = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, true));
        // An ASSERT leaves this helper but not the test that called it; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE for that reason.
        ASSERT_NE(roses, nullptr);
        roses->SetCaption("Roses");
        roses->SetText("Prune in March\nFeed in May");
        m_app.GetDataFile()->GetFileItem()->AddNode(roses);
        CSelectorWidget* tree = Frame()->GetItemTree();
        CSelectorWnd& selector = tree->GetSelector();
        // The row is looked up by the item's identifier, so the copy does not depend on where the
        // note was inserted.
        selector.MakeCurrent(selector.GetItemIndexByNodeID(roses->GetID()));
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(tree, &copy);
    }
    // The popup is looked for among the top-level widgets, not below the main window. A null
    // result means none is visible yet, which lets a test poll this while the loop runs.
    QWidget* ShownPopup() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "qbxPopup" && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Declared before the application, the face is constructed first and destroyed last.
    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
};

// ---- A changed file asks before it closes -------------------------------------------------

struct CloseCase {
    const char* name;
    // One of IDYES, IDNO and IDCANCEL, which the test presses in the message dialog.
    UINT press;   // the button's command
    // Whether the program has no data file open afterwards.
    bool closed;
    // Whether a fresh process finds the new topic in the file.
    bool saved;
};

class QuillboxClose : public Quillbox, public ::testing::WithParamInterface<CloseCase> {};

// A new topic makes the file modified, then File Close meets a prompt whose answer was queued
// beforehand. The result is looked at from three sides: the program's open file, the Selector's
// rows and the file on disk.
TEST_P(QuillboxClose, ChangedFileAsksAndDoesWhatTheAnswerSays)
{
    const CloseCase& row = GetParam();
    AddTopic("Garden ✓");
    ASSERT_TRUE(m_app.IsDataFileModified());
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueuePress(row.press);
    Trigger(ID_FILE_CLOSE);
    auto records = prompt.GetRecords();
    // The counts and the kind are asserted, not just expected, because the lines below index the
    // record and dereference its dialog.
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::MessageDialog);
    ASSERT_TRUE(records[0].dialog.has_value());
    EXPECT_EQ(records[0].dialog->text,
              "Quillbox.wd3 has changes that are not saved yet.\nSave them before the file closes?");
    std::vector<std::string> buttons;
    for (const ui::MessageDialogButton& button : records[0].dialog->buttons)
        buttons.push_back(button.caption);
    EXPECT_EQ(buttons, (std::vector<std::string>{"&Save", "Do&n't Save", "Cancel"}));
    // One comparison covers both directions: no file may be open for Save and Don't Save, and the
    // file must still be open for Cancel.
    EXPECT_EQ(m_app.GetDataFile() == nullptr, row.closed);
    // Open, the file's row and the new topic's stay shown.
    EXPECT_EQ(hosttest::SelectorRows(*Frame()->GetItemTree()),
              (row.closed ? std::vector<std::string>{} : std::vector<std::string>{"Quillbox.wd3", "  Garden ✓"}));
    // What qbx reads in a fresh process: Don't Save wrote nothing.
    std::string tree = RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()});
    ASSERT_EQ(tree.rfind("0:", 0), 0u) << tree;
    // For Cancel the program still holds the file open with the topic in memory, and the file on
    // disk must not have it.
    EXPECT_EQ(tree.find("Garden ✓") != std::string::npos, row.saved) << tree;
}

// Closing and saving are separate outcomes: Save gives both, Don't Save closes without writing,
// and Cancel does neither.
INSTANTIATE_TEST_SUITE_P(Answers, QuillboxClose,
                         ::testing::Values(CloseCase{"SaveSavesAndCloses", IDYES, true, true},
                                           CloseCase{"DontSaveClosesWithoutWriting", IDNO, true, false},
                                           CloseCase{"CancelKeepsItOpen", IDCANCEL, false, false}),
                         RowName<CloseCase>);

// The file is as the start left it, so closing must not ask. The prompt object is there to record
// a question if one came.
TEST_F(Quillbox, AnUnchangedFileClosesWithoutAQuestion)
{
    ui::CScopedHeadlessPrompt prompt;
    Trigger(ID_FILE_CLOSE);
    EXPECT_TRUE(prompt.GetRecords().empty());
    EXPECT_EQ(m_app.GetDataFile(), nullptr);
    // Without a file, Save and Close are disabled.
    Frame()->UpdateCommandStates();
    // The state is read after UpdateCommandStates, which works it out anew for the program without
    // a file.
    EXPECT_FALSE(Frame()->GetCommandState(ID_FILE_SAVE)->enabled);
    EXPECT_TRUE(Frame()->GetCommandState(ID_FILE_NEW)->enabled);
}

// Cancel must stop the whole quit and not just the closing of the file: the frame keeps its handle
// and the file stays open.
TEST_F(Quillbox, QuitWithAChangedFileThatIsCancelledKeepsTheWindow)
{
    AddTopic("Kept");
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueuePress(IDCANCEL);
    Trigger(ID_APP_EXIT);
    EXPECT_NE(Frame()->GetSafeHwnd(), nullptr);
    EXPECT_NE(m_app.GetDataFile(), nullptr);
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
}

// The title marks a file with changes that are not saved, as the quit
// question would ask about them, and drops the mark once it is saved.
TEST_F(Quillbox, TheTitleMarksAFileWithChangesUntilItIsSaved)
{
    const QString clean = QStringLiteral("Quillbox 11 - Quillbox.wd3");
    const QString marked = QStringLiteral("Quillbox 11 - *Quillbox.wd3");
    // The title is polled while the loop runs, because it need not change within the call that
    // changed the file.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return m_pWindow->windowTitle() == clean; }))
        << m_pWindow->windowTitle().toStdString();
    AddTopic("Marked");
    ASSERT_TRUE(m_app.IsDataFileModified());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return m_pWindow->windowTitle() == marked; }))
        << m_pWindow->windowTitle().toStdString();
    // Saving clears the modified state at once, which the next line asserts; the title may follow
    // a little later.
    Trigger(ID_FILE_SAVE);
    ASSERT_FALSE(m_app.IsDataFileModified());
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return m_pWindow->windowTitle() == clean; }))
        << m_pWindow->windowTitle().toStdString();
}

// Rows opened in the Selector, the current item and how far the list was
// scrolled come back at the next start after Quit, though nothing else
// changed (no question is asked for them).
class QuillboxRestart : public Quillbox, public ::testing::WithParamInterface<bool> {};

// The view to be restored is built in steps: Garden opened, 120 further topics for a list that
// scrolls, a top row and a current row. The program then ends in one of two ways and starts again
// in the same process, where the rows are compared by caption.
TEST_P(QuillboxRestart, OpenRowsAndTheCurrentItemComeBack)
{
    // False ends the program by its Quit command, true by the desktop's request to end.
    const bool endRequest = GetParam();
    CElement* garden = AddTopic("Garden");
    CQBX& document = m_app.GetDataFile()->GetDocument();
    auto* roses = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, true));
    roses->SetCaption("Roses");
    garden->AddNode(roses);
    Trigger(ID_FILE_SAVE);
    ASSERT_FALSE(m_app.IsDataFileModified());
    CSelectorWidget* tree = Frame()->GetItemTree();
    ASSERT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Garden"}));
    ASSERT_TRUE(tree->GetSelector().Expand(1, true));
    ASSERT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Garden", "    Roses"}));
    // More rows than the window shows, so that the list scrolls.
    for (int i = 0; i < 120; ++i)
        AddTopic("Topic " + std::to_string(i));
    // After this save the opened row, the scroll position and the current item are all that differ
    // from the file, so a question at the end could come from nothing else.
    Trigger(ID_FILE_SAVE);
    ASSERT_FALSE(m_app.IsDataFileModified());
    // The file, Garden, Roses and 120 topics make 123 rows.
    const int nRows = static_cast<int>(hosttest::SelectorRows(*tree).size());
    tree->GetSelector().MakeCurrent(2);
    ASSERT_EQ(hosttest::CurrentRow(*tree), "    Roses");
    QScrollBar* bar = tree->verticalScrollBar();
    // A scroll bar limits its value to its maximum, so without this room setValue(40) would stop
    // short and the test would examine another row.
    ASSERT_GT(bar->maximum(), 40) << "the window shows " << tree->height() << " of "
                                  << nRows << " rows";
    bar->setValue(40);
    // One step of the scroll bar is one row.
    ASSERT_EQ(tree->GetSelector().GetTopRow(), 40);
    // Rows 0 to 2 are the file, Garden and Roses, so row 40 is "Topic 37". The caption is kept
    // because it identifies the row in the next run.
    const std::string topRow = hosttest::SelectorRows(*tree)[40];
    // The current item scrolled out of sight stays current.
    tree->GetSelector().MakeCurrent(45);
    // Row 45 is "Topic 42", close below the top row, so making it current does not need the list
    // to scroll away from row 40.
    const std::string current = hosttest::CurrentRow(*tree);
    ui::CScopedHeadlessPrompt prompt;
    if (endRequest)
        Frame()->EndOnRequest();
    else
        Trigger(ID_APP_EXIT);
    EXPECT_TRUE(prompt.GetRecords().empty()) << "open rows are no change to ask about";
    m_app.ExitInstance();
    MSG quit;
    // The end just made posts a quit message, as in TearDown; left in the queue, it would end the
    // loop of the second run.
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    ASSERT_TRUE(m_app.InitInstance());
    m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    CSelectorWidget* again = Frame()->GetItemTree();
    const std::vector<std::string> rows = hosttest::SelectorRows(*again);
    // An equal count is asserted first, so that the first three rows and the restored top row can
    // be read from the list.
    ASSERT_EQ(static_cast<int>(rows.size()), nRows);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
              (std::vector<std::string>{"Quillbox.wd3", "  Garden", "    Roses"}));
    EXPECT_EQ(hosttest::CurrentRow(*again), current);
    // The restored top row is judged by its caption first and then against the scroll bar, which
    // must agree with the Selector about the position.
    const int nTop = again->GetSelector().GetTopRow();
    EXPECT_EQ(rows[static_cast<std::size_t>(nTop)], topRow) << "top row " << nTop;
    EXPECT_EQ(again->verticalScrollBar()->value(), nTop);
}

// The lambda turns the bool into a readable test name, since gtest would otherwise number the two
// cases.
INSTANTIATE_TEST_SUITE_P(Ends, QuillboxRestart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterTheDesktopsEndRequest" : "AfterQuit";
                         });

// The item pane prepares its editors while the frame is made: they are the
// frame's children, also when the program runs again in the same process
// after its first frame went.
TEST_F(Quillbox, TheItemPanesEditorsAreChildrenOfTheFrameOfEachRun)
{
    // The check is a lambda because it runs once for each start and has to ask for the frame anew
    // each time. A failed ASSERT inside it leaves the lambda, not the test.
    const auto expectEditorsOfFrame = [this] {
        ASSERT_NE(Frame()->GetItemPane(), nullptr);
        const std::vector<CQBTer*> editors = Frame()->GetItemPane()->GetEditorPool().GetFreeEditors();
        // With an empty pool the loop below would check nothing and still pass.
        ASSERT_FALSE(editors.empty());
        for (CQBTer* editor : editors)
            EXPECT_EQ(editor->GetParent(), Frame());
    };
    expectEditorsOfFrame();
    m_app.ExitInstance();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // Between the runs there is no main window, so the second run's editors cannot get the first
    // frame as their parent through it.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    ASSERT_TRUE(m_app.InitInstance());
    expectEditorsOfFrame();
}

// A file made by qbx is opened first and must show its items. Then a file that is no data file is
// chosen, and the program must report it and end with the earlier file open again.
TEST_F(Quillbox, OpenShowsTheItemsOfTheFileChosenAndAFileThatFailsBringsTheLastOneBack)
{
    const std::string folder = testsupport::MakeTempFolder("open");
    const std::string other = folder + "/other.wd3";
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", other}).rfind("0:", 0), 0u);
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "add", other, "--kind", "topic", "--caption", "Projects"}).rfind("0:", 0), 0u);
    {
        // The block ends the first scripted query before the second one is made further down.
        ui::CScopedHeadlessFileDialog query;
        ui::FileDialogAnswer answer;
        answer.paths = {other};
        query.QueueAnswer(answer);
        Trigger(ID_FILE_OPEN);
        ASSERT_EQ(query.GetRecords().size(), 1u);
        EXPECT_FALSE(query.GetRecords()[0].save);
        // The flag makes the dialog accept a name only when the file exists.
        EXPECT_TRUE(query.GetRecords()[0].flags & OFN_FILEMUSTEXIST);
    }
    CSelectorWidget* tree = Frame()->GetItemTree();
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"other.wd3", "  Projects"}));
    // The frame's document must have moved to the new file along with the rows.
    EXPECT_EQ(Frame()->GetDocument()->GetRootElement(), m_app.GetDataFile()->GetFileItem());

    const std::string broken = folder + "/broken.wd3";
    testsupport::WriteFile(broken, "not a data file");
    // The prompt takes the error message that opening the broken file brings up, so nothing waits
    // for a user.
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedHeadlessFileDialog query;
    ui::FileDialogAnswer answer;
    answer.paths = {broken};
    query.QueueAnswer(answer);
    Trigger(ID_FILE_OPEN);
    EXPECT_FALSE(prompt.GetRecords().empty());   // the user was told
    // Both the path and the rows have to be those of the earlier file: a program left without a
    // file, or with an empty tree, fails here.
    EXPECT_EQ(m_app.GetDataFilePath(), other);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"other.wd3", "  Projects"}));
}

TEST_F(Quillbox, DeleteInTheSelectorPutsTheSelectionInTheRecycleBinInOneStepThatUndoTakesBack)
{
    AddTopic("Compost");
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    selector.MakeCurrent(1);
    // Row 1 is current and row 2 is added to it, so Delete acts on two items together.
    ASSERT_TRUE(selector.MultiSelect(2, true));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the rows can be compared at once without
    // running the loop.
    QApplication::sendEvent(tree, &press);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Recycle Bin 1"}));

    // A single Undo has to bring back both topics, in their old order. The recycle bin's row
    // stays.
    ASSERT_TRUE(m_app.GetDataFile()->GetDocument().GetUndoManager().Undo(false));
    EXPECT_EQ(hosttest::SelectorRows(*tree),
              (std::vector<std::string>{"Quillbox.wd3", "  Recycle Bin 1", "  Compost", "  Shed"}));
}

// A topic shown as a grid of three rows, open in the Selector.
class QuillboxGrid : public Quillbox {
protected:
    void SetUp() override
    {
        // The base class starts the program first, since the grid is built in its open document.
        Quillbox::SetUp();
        CQBX& document = m_app.GetDataFile()->GetDocument();
        m_pSheet = AddTopic("Sheet");
        // A tab separates the cells, so each caption gives three columns: in "a\t1\tx", column 0
        // is "a", column 1 is "1" and column 2 is "x".
        for (const char* caption : {"a\t1\tx", "b\t2\ty", "c\t3\tz"}) {
            auto* row = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, true));
            row->SetCaption(caption);
            m_pSheet->AddNode(row);
            m_rows.push_back(row);
        }
        // The grid is stored before a test changes it, so what a test finds changed afterwards
        // comes from the test's own command.
        ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);
        m_pTree = Frame()->GetItemTree();
        CSelectorWnd& selector = m_pTree->GetSelector();
        // The rows must be open in the Selector, because the tests make them current there.
        ASSERT_TRUE(selector.Expand(m_pSheet->GetID(), false));
    }
    CSelectorWnd& Selector() { return m_pTree->GetSelector(); }
    std::vector<std::string> Captions() const
    {
        // The captions come in the order the rows were made, read from the items themselves and
        // not from the screen.
        std::vector<std::string> out;
        for (const CElement* row : m_rows)
            out.push_back(row->GetCaption());
        return out;
    }
    // Delete on the row, in the column, with the button of the "Choose Data
    // To Delete" question checked.
    void DeleteWithChoice(const CElement* pRow, int nColumn, UINT nChoice)
    {
        CSelectorWnd& selector = Selector();
        // MakeCurrent gives the row's index, so a negative result means the item is not among the
        // Selector's rows and the key would act on something else.
        ASSERT_GE(selector.MakeCurrent(pRow->GetID(), true), 0);
        selector.SetCurrentColumn(nColumn);
        ui::CScopedHeadlessPrompt prompt;
        // The key opens a modal question, and the script runs inside it; it must therefore be
        // queued before the key is sent.
        prompt.QueueDialogScript([nChoice](CDialog& dialog) {
            // The item button is cleared first and the wanted one set after it. In this order the
            // result is also right if the wanted button is the item button.
            dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kItemId))->SetCheck(BST_UNCHECKED);
            dynamic_cast<CButton*>(dialog.GetDlgItem(nChoice))->SetCheck(BST_CHECKED);
            return IDOK;
        });
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // The call returns after the question is answered and the deletion done, while the scoped
        // prompt is still in place.
        QApplication::sendEvent(m_pTree, &press);
    }
    CUndoManager& Undo() { return m_app.GetDataFile()->GetDocument().GetUndoManager(); }

    CElement* m_pSheet = nullptr;
    // Plain pointers into the open document's tree, in the order the rows were made.
    std::vector<CElement*> m_rows;
    CSelectorWidget* m_pTree = nullptr;
};

struct GridDeleteCase {
    const char* name;
    UINT choice;
    // An index into m_rows; the test itself uses column 1 throughout.
    int row;
    // The captions expected of all three rows, so a change to a row that was not meant is noticed
    // too.
    std::vector<std::string> after;
};

class QuillboxGridDelete : public QuillboxGrid, public ::testing::WithParamInterface<GridDeleteCase> {};

// The choice is made in the dialog for one row and column 1. The outcome is compared in the items,
// in the undo list, in the file as another process reads it, and once more after one Undo.
TEST_P(QuillboxGridDelete, TheChoiceChangesTheGridInOneUndoStepAndTheFileKeepsIt)
{
    const GridDeleteCase& row = GetParam();
    const std::vector<std::string> before = Captions();
    const std::size_t nSteps = Undo().GetUndoList().size();
    DeleteWithChoice(m_rows[static_cast<std::size_t>(row.row)], 1, row.choice);
    EXPECT_EQ(Captions(), row.after);
    // The rows stay, and no item went to the recycle bin.
    EXPECT_EQ(m_pSheet->GetChildrenCount(m_pSheet->GetActiveChildrenCollection()), 3);
    // Exactly one more step, even where the choice changed all three rows.
    EXPECT_EQ(Undo().GetUndoList().size(), nSteps + 1);

    // Another process reads the change from the file (it shows a TAB as \t).
    std::string tree = RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()});
    // The test does not save after the deletion, so finding the new captions in the file shows
    // that the command wrote them.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // The searched text is the identifier, a space and the caption with its tabs written as
        // backslash and t, closed by a newline. The newline makes it match the whole caption: a
        // row shown as "b\t\ty" is not confused with one that has more behind it.
        std::string shown = m_rows[i]->GetID().GetIDString() + " ";
        for (char c : row.after[i])
            shown += c == '\t' ? std::string("\\t") : std::string(1, c);
        EXPECT_NE(tree.find(shown + "\n"), std::string::npos) << shown << " not in " << tree;
    }

    ASSERT_TRUE(Undo().Undo(false));
    EXPECT_EQ(Captions(), before);
}

// Emptying a cell keeps both of its tabs, so "b\t2\ty" becomes "b\t\ty" and the columns stay
// aligned. Deleting the column takes one tab from each row, so "a\t1\tx" becomes "a\tx".
INSTANTIATE_TEST_SUITE_P(
    Choices, QuillboxGridDelete,
    ::testing::Values(GridDeleteCase{"TheCellEmptiesIt", CColumnModeDlg::kCellId, 1, {"a\t1\tx", "b\t\ty", "c\t3\tz"}},
                      GridDeleteCase{"TheWholeColumnLeavesEveryRow", CColumnModeDlg::kColumnId, 1,
                                     {"a\tx", "b\ty", "c\tz"}}),
    RowName<GridDeleteCase>);

TEST_F(QuillboxGrid, TheCellChoiceEmptiesTheCellOfEverySelectedRowInOneStep)
{
    CSelectorWnd& selector = Selector();
    ASSERT_GE(selector.MakeCurrent(m_rows[0]->GetID(), true), 0);
    // The third row joins the first in the selection and the middle one stays out; the count of 2
    // confirms it. The middle row then shows that unselected rows are left alone.
    ASSERT_TRUE(selector.Select(selector.GetItemIndexByNodeID(m_rows[2]->GetID()), false));
    ASSERT_EQ(selector.GetSelectedCount(), 2);
    // Column 2 is the last one: emptying it leaves the tab before it, so "a\t1\tx" becomes
    // "a\t1\t".
    selector.SetCurrentColumn(2);
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueDialogScript([](CDialog& dialog) {
        dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kItemId))->SetCheck(BST_UNCHECKED);
        dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kCellId))->SetCheck(BST_CHECKED);
        return IDOK;
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(m_pTree, &press);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a\t1\t", "b\t2\ty", "c\t3\t"}));
    // One Undo has to restore both changed rows.
    ASSERT_TRUE(Undo().Undo(false));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a\t1\tx", "b\t2\ty", "c\t3\tz"}));
}

TEST_F(QuillboxGrid, AReadOnlyRowRefusesTheColumnsDeletionAndItsCellsClearing)
{
    // Just the third row is protected; the other two show whether a refusal comes from the row or
    // affects the whole grid.
    ASSERT_TRUE(m_rows[2]->SetReadOnly(true));
    CSelectorWnd& selector = Selector();
    const std::size_t nSteps = Undo().GetUndoList().size();
    // The column spans the read-only row even when another row is current.
    ASSERT_GE(selector.MakeCurrent(m_rows[0]->GetID(), true), 0);
    selector.SetCurrentColumn(1);
    // The deletion would change all rows, so it is refused as a whole and not carried out for the
    // writable ones.
    EXPECT_FALSE(selector.DeleteCurrentColumn());
    ASSERT_GE(selector.MakeCurrent(m_rows[2]->GetID(), true), 0);
    selector.SetCurrentColumn(1);
    // Clearing acts on the current row, which is now the read-only one.
    EXPECT_FALSE(selector.ClearCurrentCells());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a\t1\tx", "b\t2\ty", "c\t3\tz"}));
    // A refused command must not leave an empty step that the user would have to undo.
    EXPECT_EQ(Undo().GetUndoList().size(), nSteps);
    // The writable rows' cells still clear.
    ASSERT_GE(selector.MakeCurrent(m_rows[1]->GetID(), true), 0);
    selector.SetCurrentColumn(1);
    EXPECT_TRUE(selector.ClearCurrentCells());
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a\t1\tx", "b\t\ty", "c\t3\tz"}));
}

// Two rows are linked in one chain, then the link choice is made on one of them. The link goes,
// while the item, its place and the other row's link stay.
TEST_F(QuillboxGrid, TheLinkChoiceUnlinksTheItemAndKeepsItInOneUndoStep)
{
    CLinkMgr& links = m_app.GetDataFile()->GetDocument().GetLinkMgr();
    CQBXID chain;
    links.CreateNewChain(chain);
    ASSERT_TRUE(links.AddLink(m_rows[1]->GetID(), chain));
    ASSERT_TRUE(links.AddLink(m_rows[2]->GetID(), chain));
    DeleteWithChoice(m_rows[1], 1, CColumnModeDlg::kLinkId);
    EXPECT_FALSE(links.HaveLink(m_rows[1]->GetID()));
    // The other row keeps its chain although it is now alone in it.
    EXPECT_EQ(links.GetChainOf(m_rows[2]->GetID()), chain);
    EXPECT_EQ(m_rows[1]->GetParent(), m_pSheet);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a\t1\tx", "b\t2\ty", "c\t3\tz"}));
    // The same chain identifier is expected back, not a new chain with the same members.
    ASSERT_TRUE(Undo().Undo(false));
    EXPECT_EQ(links.GetChainOf(m_rows[1]->GetID()), chain);
    EXPECT_EQ(links.GetChainOf(m_rows[2]->GetID()), chain);
}

TEST_F(Quillbox, InsertAddsANoteNamedInPlaceAndEnterStoresItsCaptionInOneUndoStep)
{
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    selector.MakeCurrent(1);
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(tree, &insert);
    // The Insert key both adds the note and opens its caption for editing, before the event
    // returns.
    ASSERT_TRUE(selector.InEditMode());
    // The editor's face goes with its window once editing ends.
    QPointer<QLineEdit> editor = tree->GetCaptionEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    // The letters travel as the events' text with an unknown key code, so the editor has to take
    // the text. The second one, outside ASCII, checks that it is stored as UTF-8.
    for (const QString& letter : {QStringLiteral("P"), QStringLiteral("\u00e4"), QStringLiteral("t")}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
        QApplication::sendEvent(editor, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the caption editor, which has the caption open, and not to the tree.
    QApplication::sendEvent(editor, &enter);
    EXPECT_FALSE(selector.InEditMode());
    // The pointer is null if the editor's widget is already deleted, and otherwise the widget must
    // be hidden.
    EXPECT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(tree->GetCaptionEditor(), nullptr);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Shed", "  P\xC3\xA4t"}));

    // The caption comes back in one step; the insertion in the next.
    CUndoManager& undo = m_app.GetDataFile()->GetDocument().GetUndoManager();
    // The first Undo takes back the caption alone, which leaves a row of nothing but its two
    // spaces of indent; the second removes the note.
    ASSERT_TRUE(undo.Undo(false));
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Shed", "  "}));
    ASSERT_TRUE(undo.Undo(false));
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Shed"}));
}

TEST_F(Quillbox, ControlAndAnArrowMoveTheCurrentItemInOneUndoStep)
{
    AddTopic("Compost");
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    tree->GetSelector().MakeCurrent(1);
    // With the Control key the arrow moves the item past its next sibling instead of moving to the
    // next row, and the item stays current.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
    QApplication::sendEvent(tree, &down);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Shed", "  Compost"}));
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Compost");
    ASSERT_TRUE(m_app.GetDataFile()->GetDocument().GetUndoManager().Undo(false));
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Compost", "  Shed"}));
}

TEST_F(Quillbox, CopyAndPasteKeysInTheSelectorCopyAnItemUnderTheCurrentOne)
{
    AddTopic("Compost");
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    selector.MakeCurrent(1);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(tree, &copy);
    // Shed is made current between the two keys, so the copy must land after Shed and not beside
    // the original.
    selector.MakeCurrent(2);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(tree, &paste);
    EXPECT_EQ(hosttest::SelectorRows(*tree),
              (std::vector<std::string>{"Quillbox.wd3", "  Compost", "  Shed", "  Compost"}));
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Compost");
    // Both copies have the same caption, so the index is what shows that the pasted one is current
    // and not the original in row 1.
    EXPECT_EQ(selector.GetCurrentIndex(), 3);
    ASSERT_TRUE(m_app.GetDataFile()->GetDocument().GetUndoManager().Undo(false));
    EXPECT_EQ(hosttest::SelectorRows(*tree), (std::vector<std::string>{"Quillbox.wd3", "  Compost", "  Shed"}));
}

// Counts the flushes to disk of every file: each commit of the data file
// and each save of its tree ends with at least one.
class CSyncCounter : public testsupport::CFileSystemWrapper {
public:
    // One count for all files, raised by the wrappers that WrapFile hands out.
    int m_nSyncs = 0;

protected:
    class CCountingFile : public testsupport::CFileWrapper {
    public:
        // The wrapper keeps a reference to the counter's number, so it must not be used after the
        // counter has gone.
        CCountingFile(std::unique_ptr<fsutil::IFile> inner, int& count)
            : CFileWrapper(std::move(inner)), m_nCount(count)
        {
        }
        int Sync() override
        {
            // Counted before it is passed on, so a flush that fails counts as well.
            ++m_nCount;
            return CFileWrapper::Sync();
        }

    private:
        int& m_nCount;
    };
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string&) override
    {
        return std::make_unique<CCountingFile>(std::move(file), m_nSyncs);
    }
};

// The file system counts from before the program opens its data file.
class QuillboxWrites : public Quillbox {
protected:
    void Key(QWidget* widget, int key)
    {
        // Key sends each key with Control held: C copies, V pastes.
        QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
        QApplication::sendEvent(widget, &press);
    }
    // The flushes of a paste by the keys and the loop's turns after it.
    int PasteAfter(CSelectorWidget& tree, int row)
    {
        tree.GetSelector().MakeCurrent(row);
        // The starting count is read after the row is made current, so that flushes made by that
        // step are not counted as the paste's.
        const int before = m_syncs.m_nSyncs;
        Key(&tree, Qt::Key_V);
        // Work that the paste queued runs in the first turn; the second catches what that work
        // queued in its turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return m_syncs.m_nSyncs - before;
    }

    CSyncCounter m_syncs;
    // Members are made before SetUp runs, so the counting file system is in place when the program
    // opens its file. Declared after the counter, it is also taken out before the counter is
    // destroyed, and by then TearDown has closed the file.
    testsupport::CInstalledFileSystem m_installed{m_syncs};
};

// Pasting many items wrote the whole file once an item: thousands of them
// took hours. Now a paste writes the file as often for forty items as for
// one, and every pasted item is in it.
TEST_F(QuillboxWrites, APasteOfManyItemsWritesTheFileAsOftenAsAPasteOfOneAndKeepsThemAll)
{
    CQBX& document = m_app.GetDataFile()->GetDocument();
    constexpr int kItems = 40;
    // The topics go into the document directly and are saved once, which gives the test 40 items
    // without 40 commands.
    for (int i = 0; i < kItems; ++i) {
        auto* topic = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
        topic->SetCaption("Bed " + std::to_string(i));
        m_app.GetDataFile()->GetFileItem()->AddNode(topic);
    }
    std::string error;
    ASSERT_TRUE(m_app.SaveDataFile(error)) << error;
    Frame()->ShowDataFile();
    CSelectorWidget& tree = *Frame()->GetItemTree();
    CSelectorWnd& selector = tree.GetSelector();
    // The focus the frame gives the tree (and the help topic it writes)
    // comes before the counting.
    QCoreApplication::processEvents();

    selector.MakeCurrent(1);
    Key(&tree, Qt::Key_C);
    // The measure for a single item: one topic copied and pasted after itself.
    const int one = PasteAfter(tree, 1);
    // The file's row, the 40 topics and the one pasted copy make 42 rows.
    ASSERT_EQ(selector.GetCount(), 1 + kItems + 1);

    selector.MakeCurrent(1);
    selector.OnSelectAll();
    // Select All takes the 41 topics; the file's own row is not counted.
    ASSERT_EQ(selector.GetSelectedCount(), kItems + 1);
    Key(&tree, Qt::Key_C);
    // The last row is the place, so the pasted items follow all the existing ones.
    const int many = PasteAfter(tree, selector.GetCount() - 1);
    // The 41 topics are doubled and the file's row stands above them: 1 + 2 * 41 = 83.
    ASSERT_EQ(selector.GetCount(), 1 + 2 * (kItems + 1));
    // Two counts of zero would be equal too, for example if the counter were not in use, so at
    // least one flush is required.
    EXPECT_GT(one, 0);
    EXPECT_EQ(many, one);

    const std::string listed = RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()});
    int beds = 0;
    // Each topic's caption contains "Bed " once, so the number of matches is the number of topics:
    // 82 for 41 topics and their copies.
    for (std::size_t at = listed.find("Bed "); at != std::string::npos; at = listed.find("Bed ", at + 1))
        ++beds;
    EXPECT_EQ(beds, 2 * (kItems + 1)) << listed;
    // The large paste is one undo step: the list goes back from 83 to 42 rows.
    ASSERT_TRUE(document.GetUndoManager().Undo(false));
    EXPECT_EQ(selector.GetCount(), 1 + kItems + 1);
}

// The frame goes before the window holding its Selector: Qt deletes that
// when its loop next runs, in a program that runs on (as each test here
// does) with events for the window still to come.
TEST_F(Quillbox, ASelectorLeftByItsFrameTakesTheFocusAndKeysWithoutIt)
{
    AddTopic("Compost");
    m_pWindow->show();
    QCoreApplication::processEvents();
    // QPointer turns null when Qt deletes the widget, so the test can tell a widget that is still
    // there from one that has gone.
    QPointer<CSelectorWidget> tree = Frame()->GetItemTree();
    m_app.ExitInstance();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // The rest of the test needs a Selector widget that outlived its frame, so its deletion is
    // reported instead of being followed into a null pointer.
    ASSERT_FALSE(tree.isNull()) << "the window went with the frame: nothing left to reach";
    EXPECT_EQ(tree->GetSelector().GetFrame(), nullptr) << "it names the frame that went";
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(tree, &in);
    // Down and Insert stand for a key that moves and a key that would add an item; with the
    // document gone, neither may reach for it.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Insert}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
    }
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(tree, &copy);
    // Having no current item is the state that makes the keys above do nothing.
    EXPECT_EQ(tree->GetSelector().GetCurrentNode(), nullptr);
    // The next run starts as ever.
    ASSERT_TRUE(m_app.InitInstance());
    m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(m_pWindow, nullptr);
}

TEST_F(Quillbox, BackForwardAndTheContextMenuWorkOnTheSelector)
{
    AddTopic("Compost");
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    m_pWindow->resize(800, 500);
    m_pWindow->show();
    QCoreApplication::processEvents();
    // Two steps in the Selector fill the history: back leads from Shed to Compost, and forward
    // returns.
    tree->GetSelector().MakeCurrent(1);
    tree->GetSelector().MakeCurrent(2);
    // As opening the View menu does: its rows' states come up to date.
    auto openMenus = [this] {
        // Announcing each menu as about to open makes it refresh its rows' states without being
        // shown.
        for (QMenu* menu : m_pWindow->findChildren<QMenu*>())
            Q_EMIT menu->aboutToShow();
    };
    openMenus();
    for (QAction* action : m_pWindow->findChildren<QAction*>()) {
        if (action->data().toUInt() == quillbox::ID_BROWSE_FORWARD) {
            EXPECT_FALSE(action->isEnabled()) << "nothing to go forward to";
        }
    }
    Trigger(quillbox::ID_BROWSE_BACK);
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Compost");
    // Forward was disabled until the step back, and a disabled action ignores trigger(), so the
    // states are refreshed once more first.
    openMenus();
    Trigger(quillbox::ID_BROWSE_FORWARD);
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Shed");

    // A right click on Shed's caption: the menu holds the base menu's rows;
    // Upper Case is picked.
    QCoreApplication::processEvents();
    QStringList texts;
    // The context menu runs a loop of its own inside sendEvent below, so the choice must come from
    // a timer that fires within that loop.
    QTimer::singleShot(50, [&texts] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // The texts are collected while the menu is open and checked after it closed. The wanted
        // row is made active, so that Return picks it.
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->data().toUInt() == CSelectorWnd::kCmdUpperCase)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // Five pixels into the caption and half way down the row, so that the click hits Shed's text.
    const QPoint at(tree->GetCaptionLeft(2) + 5, tree->GetRowRect(2).center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    QTest::qWait(50);
    EXPECT_TRUE(texts.contains("&Copy")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("&Upper Case"));
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  SHED");
}

TEST_F(Quillbox, SpellingInTheFocusedSelectorChecksTheCurrentCaptionInPlace)
{
    // Without a main dictionary the misspelling would not be found, so the test is skipped where
    // the dictionary is not installed.
    if (SpellGetMainDictionary().empty())
        GTEST_SKIP() << "hunspell-en-us is not installed";
    CQBX& document = m_app.GetDataFile()->GetDocument();
    auto* page = dynamic_cast<CElement*>(document.CreateNode(NT_WEB_PAGE, true));
    ASSERT_NE(page, nullptr);
    page->SetCaption("Recipse");
    m_app.GetDataFile()->GetFileItem()->AddNode(page);
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    m_pWindow->show();
    QApplication::setActiveWindow(m_pWindow);
    // The window is active and the tree holds the focus, because the Spelling command is meant for
    // the focused Selector; the assertion below stops the test if the focus was not given.
    tree->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    selector.MakeCurrent(1);

    ui::CScopedHeadlessPrompt prompt;
    std::vector<std::string> asked;
    // The change is queued before the command, since SendMessage returns after the spelling dialog
    // has been answered. The words the dialog asked about are gathered in asked.
    testsupport::QueueSpellChange(prompt, asked, "Recipes");
    Frame()->SendMessage(WM_COMMAND, CSelectorWnd::kCmdSpelling, 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"Recipse"}));
    // The correction shows in the open editor and is stored when it closes.
    ASSERT_TRUE(selector.InEditMode());
    EXPECT_EQ(tree->GetCaptionEditor()->text(), QStringLiteral("Recipes"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(tree->GetCaptionEditor(), &enter);
    EXPECT_FALSE(selector.InEditMode());
    // The item itself takes the corrected caption when the editor closes with Return.
    EXPECT_EQ(page->GetCaption(), "Recipes");
}

TEST_F(Quillbox, TextDraggedOverTheSelectorMarksItsPlaceAndDropsAsAnItemThere)
{
    CElement* compost = AddTopic("Compost");
    AddTopic("Shed");
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    QMimeData mime;
    mime.setText(QStringLiteral("Buy seeds"));
    const QRect shed = tree->GetRowRect(2);
    // Near the lower edge of Shed's row, where the mark for the place of a drop is expected at
    // that row.
    const QPoint below(tree->GetCaptionLeft(2) + 10, shed.bottom() - 1);
    QDragEnterEvent enter(below, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The source allows both copying and moving; text from outside must be taken as a copy, so
    // that the source does not remove its own.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    int nRow = -1, xBar = 0;
    bool bArrows = false;
    // GetDndMark reports whether a mark is shown and fills in the row, the bar's position and the
    // arrows.
    ASSERT_TRUE(selector.GetDndMark(nRow, xBar, bArrows));
    EXPECT_EQ(nRow, 2);
    // After the drag has left, no mark may remain on the tree.
    QDragLeaveEvent leave;
    QApplication::sendEvent(tree->viewport(), &leave);
    EXPECT_FALSE(selector.GetDndMark(nRow, xBar, bArrows));

    // Into the middle of the closed topic.
    const QRect row = tree->GetRowRect(1);
    const QPoint inside(tree->GetCaptionLeft(1) + 10, row.center().y());
    QDragEnterEvent again(inside, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &again);
    // The drop repeats the position of the enter event before it, as a real drag ends where it
    // last was. The middle of a row means into the item, not beside it.
    QDropEvent drop(QPointF(inside), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(compost->GetChildrenCount(0), 1);
    const auto* item = dynamic_cast<const CElement*>(compost->GetNode(0, 0));
    ASSERT_NE(item, nullptr);
    // The dropped text becomes the new item's caption.
    EXPECT_EQ(item->GetCaption(), "Buy seeds");
    // The new item lies inside the closed topic, so the topic's row remains the current one.
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Compost");
}

TEST_F(Quillbox, APictureAnotherProgramDropsOnTheSelectorAsPngBecomesAnImageItem)
{
    CElement* compost = AddTopic("Compost");
    CSelectorWidget* tree = Frame()->GetItemTree();
    const std::string folder = testsupport::MakeTempFolder("droppng");
    std::string output;
    // The picture is written by Python's imaging library, so the bytes come from an encoder that
    // is not the program's own. It is 7 wide and 5 high, which would show a swap of the two.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys;from PIL import Image;"
                                       "Image.new('RGB',(7,5),(0,128,0)).save(sys.argv[1]+'/p.png')",
                                       folder},
                                      &output),
              0)
        << output;
    QMimeData mime;
    mime.setData("image/png", QByteArray::fromStdString(testsupport::ReadFile(folder + "/p.png")));
    const QRect row = tree->GetRowRect(1);
    const QPoint inside(tree->GetCaptionLeft(1) + 10, row.center().y());
    // Ctrl copies (what is neither text nor an item of ours links by default).
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Key state and possible actions are the same in the enter and the drop event, because both
    // take part in choosing the action.
    QDragEnterEvent enter(inside, possible, &mime, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(inside), possible, &mime, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    ASSERT_EQ(compost->GetChildrenCount(0), 1);
    auto* image = dynamic_cast<CImageNode*>(compost->GetNode(0, 0));
    ASSERT_NE(image, nullptr);
    // The dimensions come from the decoded picture, so the PNG bytes were understood and not
    // merely stored.
    EXPECT_EQ(image->GetImageData().GetDimensions(), CSize(7, 5));
}

// The bytes of the compound file an OLE server writes for its object: its
// class and "Contents".
std::string ObjectFileOfADrawing(const CLSID& drawing)
{
    // The item storage lies on lock bytes in memory, so the compound file can be taken out as
    // bytes without a file on disk.
    COleObjectData written;
    written.AllocateItemStorage();
    EXPECT_EQ(WriteClassStg(written.GetStorage(), drawing), S_OK);
    {
        // The block releases the stream before the storage is committed.
        CComPtr<IStream> contents;
        EXPECT_EQ(written.GetStorage()->CreateStream(u"Contents", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                                     &contents),
                  S_OK);
        // "drawing bytes" has 13 characters; the terminating zero is not written.
        EXPECT_EQ(contents->Write("drawing bytes", 13, nullptr), S_OK);
    }
    EXPECT_EQ(written.GetStorage()->Commit(0), S_OK);
    HGLOBAL file = nullptr;
    STATSTG stat {};
    written.GetLockBytes()->Stat(&stat, STATFLAG_NONAME);
    GetHGlobalFromILockBytes(written.GetLockBytes(), &file);
    // The memory block can be larger than the compound file in it, so it is cut to the size that
    // Stat reports.
    return GlobalBlockBytes(file).substr(0, stat.cbSize.LowPart);
}

// The Python checks below print this class identifier as text, so a change here has to be repeated
// in their expected output.
const CLSID kDrawing = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

std::string EmbeddedObjectMimeType()
{
    // Putting the object on the clipboard or into a drag and reading it back go through this one
    // name, so the tests agree with the window layer on the type.
    return ui::MimeTypeOfFormat(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object")));
}

// The drawing's object file on the desktop's clipboard, as its server puts it.
void PutTheDrawingOnTheClipboard()
{
    const std::string bytes = ObjectFileOfADrawing(kDrawing);
    auto* foreign = new QMimeData;
    // The size is given explicitly because the bytes contain zeros. QByteArray copies them, so the
    // local string may go.
    foreign->setData(QString::fromStdString(EmbeddedObjectMimeType()),
                     QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The clipboard takes ownership of the QMimeData, which is why nothing deletes it here.
    QGuiApplication::clipboard()->setMimeData(foreign);
}

// Another program's object on the desktop's clipboard, as the bytes of the
// compound file its server wrote: the paste keys make an OLE item that
// writes the object into its own storage, and saving keeps it.
TEST_F(Quillbox, AnObjectAnotherProgramPutsOnTheClipboardIsPastedAsAnOleItemAndSaved)
{
    CElement* compost = AddTopic("Compost");
    PutTheDrawingOnTheClipboard();

    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    selector.MakeCurrent(selector.GetItemIndexByNodeID(compost->GetID()));
    CElement* fileItem = m_app.GetDataFile()->GetFileItem();
    const int nBefore = fileItem->GetChildrenCount(0);
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(tree, &paste);
    ASSERT_EQ(fileItem->GetChildrenCount(0), nBefore + 1);
    // Under the current item's parent, after it.
    const int nAt = static_cast<int>(fileItem->GetIndexOf(*compost)) + 1;
    // GetNode at the place after Compost must give an OLE item; the failure message names the type
    // that was found instead.
    auto* ole = dynamic_cast<COleNode*>(fileItem->GetNode(nAt));
    ASSERT_NE(ole, nullptr) << fileItem->GetNode(nAt)->NodeTypeName();
    const COleObjectData& object = ole->GetOleObjectData();
    EXPECT_EQ(object.GetType(), OT_EMBEDDED);
    EXPECT_EQ(object.GetInitType(), COleObjectData::createFromData);
    CLSID clsid {};
    // The class is read from the item's own storage, not from the clipboard's data.
    ASSERT_EQ(ReadClassStg(object.GetStorage(), &clsid), S_OK);
    EXPECT_EQ(clsid, kDrawing);

    std::string error;
    ASSERT_TRUE(m_app.SaveDataFile(error)) << error;
    const std::string path = qbxhost::GetDefaultDataFile();
    const std::string listed = RunProgram({QBX_PROGRAM, "tree", path});
    EXPECT_EQ(listed.rfind("0:", 0), 0u) << listed;
    EXPECT_NE(listed.find("  OLE Object " + ole->GetID().GetIDString()), std::string::npos) << listed;
    std::string output;
    // The script looks into the streams whose last name part is a number, for the signature that
    // starts a compound file. Where it finds one with the 32-bit number 1 eight bytes in front, it
    // opens the rest as a compound file of its own and prints its class and contents.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import io, olefile, sys\n"
                                       "ole = olefile.OleFileIO(sys.argv[1])\n"
                                       "magic = bytes.fromhex('d0cf11e0a1b11ae1')\n"
                                       "for e in ole.listdir():\n"
                                       "    data = ole.openstream(e).read() if e[-1].isdigit() else b''\n"
                                       "    at = data.find(magic)\n"
                                       "    if at >= 8 and data[at - 8:at - 4] == b'\\x01\\0\\0\\0':\n"
                                       "        block = olefile.OleFileIO(io.BytesIO(data[at:]))\n"
                                       "        print(block.root.clsid, block.openstream('Contents').read().decode())\n",
                                       path},
                                      &output),
              0)
        << output;
    // The whole output is compared, so exactly one such object may be in the file.
    EXPECT_EQ(output, "6B29FC40-CA47-1067-B31D-00DD010662DA drawing bytes\n");
}

// Copied in the Selector, the OLE item offers its object to other programs
// as "Embedded Object": the compound file of its storage, whole.
TEST_F(Quillbox, ACopiedOleItemOffersItsEmbeddedObject)
{
    CElement* compost = AddTopic("Compost");
    PutTheDrawingOnTheClipboard();
    CSelectorWidget* tree = Frame()->GetItemTree();
    CSelectorWnd& selector = tree->GetSelector();
    selector.MakeCurrent(selector.GetItemIndexByNodeID(compost->GetID()));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(tree, &paste);
    CElement* fileItem = m_app.GetDataFile()->GetFileItem();
    auto* ole = dynamic_cast<COleNode*>(fileItem->GetNode(static_cast<int>(fileItem->GetIndexOf(*compost)) + 1));
    ASSERT_NE(ole, nullptr);
    // The clipboard is emptied so that the object read below can only be what the Selector's copy
    // puts there, not the drawing the test offered first.
    QGuiApplication::clipboard()->clear();

    selector.MakeCurrent(selector.GetItemIndexByNodeID(ole->GetID()));
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(tree, &copy);
    // The data object is fetched after the copy, because the clipboard replaces it each time its
    // content changes.
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    QByteArray object = offered->data(QString::fromStdString(EmbeddedObjectMimeType()));
    ASSERT_FALSE(object.isEmpty()) << offered->formats().join(' ').toStdString();
    if (QGuiApplication::platformName() == "xcb") {
        // On an X server, what another program gets: xclip asks for the
        // form; this program serves it meanwhile.
        object = QByteArray::fromStdString(testsupport::XclipReads(QString::fromStdString(EmbeddedObjectMimeType())));
        // XclipReads reports its trouble as test failures, so the test stops here instead of
        // examining bytes it did not get.
        ASSERT_FALSE(HasFailure());
    }
    const std::string path = testsupport::MakeTempFolder("olecopy") + "/copied.ole";
    testsupport::WriteFile(path, std::string(object.constData(), static_cast<std::size_t>(object.size())));
    std::string output;
    // Python's olefile opens the copied bytes as a file, so they must be a complete compound file
    // and not just contain the contents somewhere.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import olefile, sys\n"
                                       "ole = olefile.OleFileIO(sys.argv[1])\n"
                                       "print(ole.root.clsid, ole.openstream('Contents').read().decode())\n",
                                       path},
                                      &output),
              0)
        << output;
    EXPECT_EQ(output, "6B29FC40-CA47-1067-B31D-00DD010662DA drawing bytes\n");
}

// Copied in the Selector, a note leaves for other programs as text with
// LF line ends and as rich text that LibreOffice reads to the same lines.
TEST_F(Quillbox, ACopiedNoteLeavesAsTextWithLineFeedsAndAsRichText)
{
    // What an earlier test left on the clipboard must not be taken for this copy.
    QGuiApplication::clipboard()->clear();
    ASSERT_NO_FATAL_FAILURE(CopyANoteOfTwoLines());
    const QMimeData* offered = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(offered, nullptr);
    const std::string formats = offered->formats().join(' ').toStdString();
    const std::string text = offered->text().toStdString();
    // The two lines are searched for within the text, which may hold more than the note's body.
    EXPECT_NE(text.find("Prune in March\nFeed in May"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "LF line ends: " << text;
    // Listed, not only given when asked: other programs ask for what is listed.
    EXPECT_TRUE(offered->formats().contains("text/rtf")) << formats;
    EXPECT_TRUE(offered->formats().contains("text/html")) << formats;
    const QByteArray rtf = offered->data("text/rtf");
    ASSERT_FALSE(rtf.isEmpty()) << formats;
    const std::string folder = testsupport::MakeTempFolder("richcopy");
    testsupport::WriteFile(folder + "/copied.rtf", std::string(rtf.constData(), static_cast<std::size_t>(rtf.size())));
    std::string output;
    // timeout ends the converter after 300 seconds, so one that hangs gives a failure and not an
    // endless test.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/timeout", "300", "/usr/bin/soffice", "--headless", "--convert-to",
                                       "txt:Text (encoded):UTF8", "--outdir", folder, folder + "/copied.rtf"},
                                      &output),
              0)
        << output;
    const std::string converted = testsupport::ReadFile(folder + "/copied.txt");
    // The lines are looked for one by one, so the converter's own choice of line ends does not
    // matter.
    EXPECT_NE(converted.find("Prune in March"), std::string::npos) << converted;
    EXPECT_NE(converted.find("Feed in May"), std::string::npos) << converted;
}

// Under a real X server another program (xclip) reads the copied note as
// text with LF line ends, as text/html and as text/rtf, and LibreOffice
// turns that RTF into the note's text. The offscreen run has no other
// program to ask; the X run (QBX_REQUIRE_X) must not skip.
TEST_F(Quillbox, ACopiedNoteReachesAnotherProgramInEachOfItsForms)
{
    const bool required = std::getenv("QBX_REQUIRE_X") != nullptr;
    if (QGuiApplication::platformName() != "xcb" || !std::filesystem::exists("/usr/bin/xclip")) {
        // Where the run demands X, a missing X platform or xclip is a failure; elsewhere the test
        // is skipped with the reason.
        ASSERT_FALSE(required) << "platform " << QGuiApplication::platformName().toStdString()
                               << ", xclip " << std::filesystem::exists("/usr/bin/xclip");
        GTEST_SKIP() << "needs an X server and xclip";
    }
    ASSERT_NO_FATAL_FAILURE(CopyANoteOfTwoLines());
    // xclip asks this process for the selection: the loop must run meanwhile.
    const auto read = [](const QString& type) { return testsupport::XclipReads(type); };
    // TARGETS is the X selection's list of the forms its owner offers.
    const std::string targets = read("TARGETS");
    for (const char* type : {"UTF8_STRING", "text/html", "text/rtf"})
        EXPECT_NE(targets.find(type), std::string::npos) << type << " among\n" << targets;
    const std::string text = read("UTF8_STRING");
    EXPECT_NE(text.find("Prune in March\nFeed in May"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    const std::string html = read("text/html");
    EXPECT_NE(html.find("Prune in March"), std::string::npos) << html;
    EXPECT_NE(html.find("Feed in May"), std::string::npos) << html;
    // On Windows the HTML clipboard form starts with a header that has a StartHTML entry; programs
    // on X expect the page without it.
    EXPECT_EQ(html.find("StartHTML"), std::string::npos) << "the page, not our block: " << html;
    const std::string rtf = read("text/rtf");
    ASSERT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
    const std::string folder = testsupport::MakeTempFolder("xclipcopy");
    testsupport::WriteFile(folder + "/copied.rtf", rtf);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/timeout", "300", "/usr/bin/soffice", "--headless", "--convert-to",
                                       "txt:Text (encoded):UTF8", "--outdir", folder, folder + "/copied.rtf"},
                                      &output),
              0)
        << output;
    std::string converted = testsupport::ReadFile(folder + "/copied.txt");
    // The converter may start its UTF-8 text with the three bytes of a byte order mark, which do
    // not belong to the note.
    if (converted.rfind("\xEF\xBB\xBF", 0) == 0)
        converted.erase(0, 3);
    // Carriage returns and newlines at the end are dropped, so the comparison below is about the
    // text and not about how each side ends its lines.
    converted.erase(std::remove(converted.begin(), converted.end(), '\r'), converted.end());
    while (!converted.empty() && converted.back() == '\n')
        converted.pop_back();
    std::string plain = text;
    while (!plain.empty() && plain.back() == '\n')
        plain.pop_back();
    // Unlike the checks for single lines above, this compares everything, so lost, doubled or
    // reordered text is noticed.
    EXPECT_EQ(converted, plain) << "the items' text";
}

// The same object dropped on a topic: the drop's data goes with the drop,
// the item keeps its own copy of what was offered.
TEST_F(Quillbox, AnObjectAnotherProgramDropsOnATopicBecomesItsOleItem)
{
    CElement* compost = AddTopic("Compost");
    CSelectorWidget* tree = Frame()->GetItemTree();
    const std::string bytes = ObjectFileOfADrawing(kDrawing);
    QMimeData mime;
    mime.setData(QString::fromStdString(EmbeddedObjectMimeType()),
                 QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const int nRow = tree->GetSelector().GetItemIndexByNodeID(compost->GetID());
    const QRect row = tree->GetRowRect(nRow);
    const QPoint inside(tree->GetCaptionLeft(nRow) + 10, row.center().y());
    // Control asks for a copy among the three possible actions, in the enter event and in the
    // drop.
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(inside, possible, &mime, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDropEvent drop(QPointF(inside), possible, &mime, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The object goes into the topic itself, so the topic has exactly one child afterwards.
    ASSERT_EQ(compost->GetChildrenCount(0), 1);
    auto* ole = dynamic_cast<COleNode*>(compost->GetNode(0, 0));
    ASSERT_NE(ole, nullptr);
    const COleObjectData& object = ole->GetOleObjectData();
    CLSID clsid {};
    // The object's class is already in the item's storage after the drop, without a save.
    ASSERT_EQ(ReadClassStg(object.GetStorage(), &clsid), S_OK);
    EXPECT_EQ(clsid, kDrawing);
    // The drop's data went with the drop; the kept data object still gives
    // what it offered.
    IDataObject* kept = object.GetInitDataObject();
    ASSERT_NE(kept, nullptr);
    FORMATETC etc;
    etc.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    ASSERT_EQ(kept->GetData(&etc, &medium), S_OK);
    // The comparison stands inside EXPECT_TRUE so that a failure does not print the binary bytes.
    EXPECT_TRUE(GlobalBlockBytes(medium.hGlobal) == bytes);
    // The caller of GetData owns the medium it receives, so it is released after its bytes have
    // been compared.
    ReleaseStgMedium(&medium);
}

// ---- The libraries' messages ----------------------------------------------------------------

TEST_F(Quillbox, TextsFromOtherThreadsAreShownAndFreed)
{
    std::thread worker([] { MessageInfoThreadSafe("Mail from the worker"); });
    // The thread is joined before the loop runs, so the call in the worker must hand over its text
    // and return without waiting for the window.
    worker.join();
    // The popup appears when this thread's loop takes up the text, hence the polling.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return ShownPopup() != nullptr; }));
    EXPECT_EQ(ShownPopup()->findChild<QLabel*>("qbxPopupText")->text(), "Mail from the worker");
}

TEST_F(Quillbox, APostedItemIsUsedOnlyWhileItIsAnItemOfTheOpenFile)
{
    std::vector<std::string> trace;
    // The sink is declared after the vector it writes to, so it is removed first.
    logbook::CSinkToken sink([&](const logbook::Line& line) { trace.push_back(line.text); });
    CElement* topic = AddTopic("Roses");
    Frame()->ShowDataFile();
    CSelectorWidget* tree = Frame()->GetItemTree();
    HWND main = Frame()->GetSafeHwnd();

    // The item is cast to CNode before it becomes a number, because a base class part can have
    // another address than the whole object. The message is posted, so the row changes once the
    // loop runs.
    PostMessage(main, WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(static_cast<CNode*>(topic)), 0);
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return hosttest::CurrentRow(*tree) == "  Roses"; }));

    // An item of another document: never an item of this file.
    auto other = std::make_unique<CDataFileDocument>(nullptr);
    auto* stranger = dynamic_cast<CElement*>(other->GetDocument().CreateNode(NT_TOPIC, true));
    other->GetFileItem()->AddNode(stranger);
    // Row 0 is made current first, so that a wrongly accepted item would show as a change of the
    // row.
    tree->GetSelector().MakeCurrent(0);
    PostMessage(main, WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(static_cast<CNode*>(stranger)), 0);
    // A refused item changes nothing that can be seen, so the line in the trace is what tells that
    // the message has been handled.
    ASSERT_TRUE(testsupport::RunQtUntil([&] {
        return std::find(trace.begin(), trace.end(), "quillbox: WM_QBX_MAKE_CURRENTNODE for an item that is gone\n") !=
               trace.end();
    }));
    // Checked after the trace line has come, when the message can no longer move the row.
    EXPECT_EQ(tree->GetSelector().GetCurrentIndex(), 0);
}

TEST_F(Quillbox, AnItemWindowsSaveRequestWritesTheItemInPlace)
{
    CQBX& document = m_app.GetDataFile()->GetDocument();
    auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, true));
    m_app.GetDataFile()->GetFileItem()->AddNode(note);
    // The note is stored once first, so the request below concerns an item that already has its
    // place in the file.
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);
    note->SetText("Saved by its window");
    ASSERT_TRUE(note->IsDirty());
    HWND main = Frame()->GetSafeHwnd();
    // SendMessage hands back the frame's answer: 1 for an item that was saved, 0 for one that was
    // not.
    EXPECT_EQ(SendMessage(main, WM_QBX_SAVE_NODE, reinterpret_cast<WPARAM>(static_cast<CNode*>(note)), 0), 1);
    EXPECT_FALSE(note->IsDirty());

    // An item of no open file is not saved, and the window hears so.
    auto other = std::make_unique<CDataFileDocument>(nullptr);
    auto* stranger = dynamic_cast<CElement*>(other->GetDocument().CreateNode(NT_NOTE, true));
    other->GetFileItem()->AddNode(stranger);
    // The stranger is a valid item, but of another document; belonging to the open file is what
    // counts.
    EXPECT_EQ(SendMessage(main, WM_QBX_SAVE_NODE, reinterpret_cast<WPARAM>(static_cast<CNode*>(stranger)), 0), 0);
}

// The tree's save that a step over items queues goes with its frame: the
// frame's widget outlives it until the loop next runs, and the frame that
// went must not save the next one's file.
TEST_F(Quillbox, ATreeSaveQueuedByAFrameThatWentIsNotRun)
{
    CQBX& document = m_app.GetDataFile()->GetDocument();
    auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, true));
    m_app.GetDataFile()->GetFileItem()->AddNode(note);
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);
    note->SetText("Saved inside a step");
    CUndoManager& undo = document.GetUndoManager();
    // The save request is made inside an open undo step, which is what leaves the tree's save
    // queued instead of done at once.
    undo.Start(Undo::UA_INSERT, false, false);
    EXPECT_EQ(SendMessage(Frame()->GetSafeHwnd(), WM_QBX_SAVE_NODE, reinterpret_cast<WPARAM>(static_cast<CNode*>(note)),
                          0),
              1);
    undo.End(true);
    QPointer<QMainWindow> gone = m_pWindow;
    // Nothing runs the loop between the step's end and this exit, so the queued save is still
    // waiting when its frame goes.
    m_app.ExitInstance();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // If the old widget were already deleted, its queued work would have gone with it and the test
    // would prove nothing.
    ASSERT_FALSE(gone.isNull()) << "the frame's widget went with it: nothing left to run the save";

    ASSERT_TRUE(m_app.InitInstance());
    m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(m_pWindow, nullptr);
    // An unsaved topic is the detector: a late save from the first frame would store it and clear
    // the modified state.
    AddTopic("Not saved yet");
    ASSERT_TRUE(m_app.IsDataFileModified());
    // Several turns give queued work, and what it may queue in turn, the chance to run.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(m_app.IsDataFileModified()) << "a save queued by the frame that went saved the new file";
}

TEST_F(Quillbox, ANoteMadeOfATopicIsBuiltByTheFramesRichTextService)
{
    CElement* topic = AddTopic("Costs");
    CQBX& document = m_app.GetDataFile()->GetDocument();
    // One caption has a tab and the other has none, so the note must hold a table row as well as
    // plain text.
    for (const char* caption : {"tent\t120", "stove"}) {
        auto* child = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
        child->SetCaption(caption);
        topic->AddNode(child);
    }
    // This overload of CreateNode makes the note from an existing topic and takes its text from
    // the topic's children.
    auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, topic, nullptr));
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->GetData().GetType(), CMsgData::MDT_RTF);
    const std::string rtf = qbxtest::TextBytes(note->GetData());
    // A caption with a tab is a table row: the main frame built the text.
    EXPECT_NE(rtf.find("\\trowd"), std::string::npos) << rtf;
    // The first cell holds the text before the tab, so the caption was split there.
    EXPECT_NE(rtf.find("{tent}\\cell"), std::string::npos) << rtf;
    EXPECT_NE(note->GetPlainText().find("stove"), std::string::npos);
    // The note has no parent until here; adding it puts it under the file's item like the others.
    m_app.GetDataFile()->GetFileItem()->AddNode(note);
}

TEST_F(Quillbox, MessagesNotHandledYetAreTraced)
{
    std::vector<std::string> trace;
    logbook::CSinkToken sink([&](const logbook::Line& line) { trace.push_back(line.text); });
    EXPECT_EQ(SendMessage(Frame()->GetSafeHwnd(), WM_QBX_GOTO_PAGE, 7, 0), 0);
    // The trace shows both parameters: the 7 as 0x7, and the 0.
    EXPECT_NE(std::find(trace.begin(), trace.end(), "quillbox: WM_QBX_GOTO_PAGE not handled yet (0x7, 0)\n"),
              trace.end());
}

// ---- The frame interface --------------------------------------------------------------------

TEST_F(Quillbox, StatusProgressAndWaitCursorShowOnTheWindow)
{
    // The calls go through the base class, as the libraries see the frame.
    CQBXFrame& frame = *Frame();
    frame.SetStatusText("Loading the calendar", 0);
    auto* pane = m_pWindow->findChild<QLabel*>("qbxPane0");
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->text(), "Loading the calendar");

    frame.StartProgress(3, 0);
    auto* progress = m_pWindow->findChild<QProgressBar*>("qbxProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // Five steps on a range of three: the bar stops at its maximum instead of running past it.
    for (int i = 0; i < 5; ++i)
        frame.StepProgress(0);
    EXPECT_EQ(progress->value(), 3);
    EXPECT_EQ(progress->maximum(), 3);
    frame.EndProgress(0);
    EXPECT_FALSE(progress->isVisible());

    // The wait cursor is counted: after two begins, the first end keeps it and the second removes
    // it.
    frame.BeginWaitCursor();
    frame.BeginWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    frame.EndWaitCursor();
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    frame.EndWaitCursor();
    frame.EndWaitCursor();   // one too many changes nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(frame.GetDocument(), &m_app.GetDataFile()->GetDocument());
    HMENU menu = frame.GetMenuForResource(quillbox::IDR_MAINFRAME);
    EXPECT_NE(menu, nullptr);
    // Asking twice gives the same handle, so the frame keeps the menu it made instead of making
    // one for each call.
    EXPECT_EQ(frame.GetMenuForResource(quillbox::IDR_MAINFRAME), menu);
    // A number without a menu gives null.
    EXPECT_EQ(frame.GetMenuForResource(4242), nullptr);
    COLORREF colour = 0;
    // Before a colour has been set the answer is false, so a caller can tell "none" from black.
    EXPECT_FALSE(frame.GetColorButtonColor(33100, colour));
    frame.SetColorButtonColor(33100, RGB(1, 2, 3));
    EXPECT_TRUE(frame.GetColorButtonColor(33100, colour));
    EXPECT_EQ(colour, RGB(1, 2, 3));
}

TEST_F(Quillbox, TheStatusBarShowsTheTextPostedToTheThreadUntilNoneIsPosted)
{
    auto* pane = m_pWindow->findChild<QLabel*>("qbxPane0");
    ASSERT_NE(pane, nullptr);
    // The text shown at rest is remembered, since posting null must bring back exactly this.
    const std::string idle = pane->text().toStdString();
    // The text lives on after the post, as an item window's buffer does.
    static const char link[] = "https://example.org/a?b=c";
    // The message carries the address and not the characters, so the text must still exist when
    // the message is handled; the static array does.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_QBX_STATUSBAR_SHOW, 0, reinterpret_cast<LPARAM>(link)));
    // Thread messages belong to no window; they are handled when this thread pumps its queue.
    wintypes::PumpMessages();
    EXPECT_EQ(pane->text().toStdString(), link);
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), WM_QBX_STATUSBAR_SHOW, 0, 0));
    wintypes::PumpMessages();
    EXPECT_EQ(pane->text().toStdString(), idle);
    // If the idle text were the link itself, the checks above would pass without any change on the
    // bar.
    EXPECT_NE(idle, link);
}

TEST_F(Quillbox, ToolBarIsShownAndHiddenWithItsCheckOnTheMenu)
{
    auto* bar = m_pWindow->findChild<QToolBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // One command both hides and shows the bar, and the menu's check has to follow each time.
    Trigger(ID_VIEW_TOOLBAR);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(Frame()->GetCommandState(ID_VIEW_TOOLBAR)->check, 0);
    Trigger(ID_VIEW_TOOLBAR);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Frame()->GetCommandState(ID_VIEW_TOOLBAR)->check, 1);
}

// ---- Options --------------------------------------------------------------------------------

// ---- The desktop's request to end -------------------------------------------------------

TEST_F(Quillbox, AnEndRequestSavesAChangedFileWithoutAskingAndCloses)
{
    AddTopic("Kitchen ✓");
    ASSERT_TRUE(m_app.IsDataFileModified());
    ui::CScopedHeadlessPrompt prompt;
    Frame()->EndOnRequest();
    // The prompt would have recorded a question; at a request to end, nobody may be there to
    // answer one.
    EXPECT_TRUE(prompt.GetRecords().empty());
    EXPECT_EQ(Frame()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_app.GetDataFile(), nullptr);
    // A fresh process reads the topic, so the save had reached the disk before the file was
    // closed.
    std::string tree = RunProgram({QBX_PROGRAM, "tree", qbxhost::GetDefaultDataFile()});
    EXPECT_NE(tree.find("Kitchen ✓"), std::string::npos) << tree;
    std::string checked = RunProgram({QBX_PROGRAM, "check", qbxhost::GetDefaultDataFile()});
    EXPECT_EQ(checked.find("not closed cleanly"), std::string::npos) << checked;
}

TEST_F(Quillbox, AnEndRequestInADialogClosesTheDialogAndTheFrameGoesAfterItsLoop)
{
    bool frameOutlivedTheDialog = false;
    bool dialogClosed = false;
    // The dialog runs inside a loop, as under the program's own.
    QTimer::singleShot(0, [&] {
        QDialog dialog(m_pWindow);
        // The timer belongs to the dialog and fires inside its loop, so the request arrives while
        // exec() is still on the stack.
        QTimer::singleShot(0, &dialog, [this] { Frame()->EndOnRequest(); });
        dialogClosed = dialog.exec() == QDialog::Rejected;
        // Looked at directly after exec() returned: destroying the frame earlier would have
        // deleted the dialog's parent while the dialog was still running.
        frameOutlivedTheDialog = Frame()->GetSafeHwnd() != nullptr;
    });
    // The loop runs until the frame has gone; the flags set in the timer are judged afterwards.
    testsupport::RunQtUntil([&] { return Frame()->GetSafeHwnd() == nullptr; });
    EXPECT_TRUE(dialogClosed);
    EXPECT_TRUE(frameOutlivedTheDialog);
    EXPECT_EQ(Frame()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_app.GetDataFile(), nullptr);
}

struct EndSignalCase {
    const char* name;
    int signal;
};

// This fixture does not derive from Quillbox, because the program under test runs as a process of
// its own and not inside the test.
class QuillboxEndSignal : public ::testing::TestWithParam<EndSignalCase> {};

// The program itself, offscreen in folders of its own: the signal ends it
// as Quit does, with no crash dump, and its data file is closed cleanly.
TEST_P(QuillboxEndSignal, EndsTheProgramAsQuitDoes)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::string root = testsupport::MakeTempFolder("signal");
    std::vector<std::pair<std::string, std::string>> saved;
    // The variables are changed in this process and inherited by the child, so both work out the
    // same folders.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const char* value = std::getenv(name);
        // A variable that was not set is remembered as an empty value, and the loop at the end
        // removes such a variable again.
        saved.emplace_back(name, value ? value : "");
        ::setenv(name, (root + "/" + name).c_str(), 1);
    }
    // The paths the program will use, seen with its folders (this
    // process's registry is not the program's, so no settings folder).
    const std::string dataFile = xdg::GetDataFolder() + "/Quillbox.wd3";
    const std::string dumps = CrashHandler::GetCrashDumpDirectory();
    {
        // exec replaces the shell with the program, so the signal reaches the program itself. The
        // path after the script is the shell's $0, and error output joins the standard output so
        // that one read gets both.
        testsupport::CChildProcess child(
            {"/bin/sh", "-c", "QT_QPA_PLATFORM=offscreen exec \"$0\" 2>&1", QUILLBOX_PROGRAM});
        // The default data file is made after the signals are taken over.
        const bool made = testsupport::RunQtUntil([&] { return testsupport::FileExists(dataFile); });
        EXPECT_TRUE(made);
        child.Kill(GetParam().signal);
        const bool ended = child.WaitFor(20000);
        EXPECT_TRUE(ended) << "quillbox still runs";
        // Exit code and output are asked for only when the child has ended, so a program that
        // ignores the signal is reported and not waited for without limit.
        if (ended) {
            EXPECT_EQ(child.Wait(), 0);
            std::string output = child.ReadAll();
            EXPECT_EQ(output.find("Crash dump"), std::string::npos) << output;
        }
        EXPECT_TRUE(testsupport::ListFolder(dumps).empty());
    }
    std::string checked = RunProgram({QBX_PROGRAM, "check", dataFile});
    EXPECT_EQ(checked.rfind("0:", 0), 0u) << checked;
    EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
    EXPECT_EQ(checked.find("not closed cleanly"), std::string::npos) << checked;
    // The folders are put back for the tests that follow in this process.
    for (auto& [name, value] : saved) {
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
}

// SIGTERM is what a system sends to end a program, SIGINT what Ctrl+C in a terminal sends; both
// must lead to the same orderly end.
INSTANTIATE_TEST_SUITE_P(Signals, QuillboxEndSignal,
                         ::testing::Values(EndSignalCase{"Term", SIGTERM}, EndSignalCase{"Interrupt", SIGINT}),
                         RowName<EndSignalCase>);

TEST(QuillboxOptions, HelpAndVersionPrintAndEndWithoutAWindow)
{
    // env removes the variables that lead to a display, so a program that tried to open a window
    // would fail. Help and version must be answered before that.
    const std::string bare = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    std::string help = RunProgram({"/bin/sh", "-c", bare + "\"$0\" --help", QUILLBOX_PROGRAM});
    EXPECT_EQ(help.rfind("0:Usage: quillbox", 0), 0u) << help;
    std::string version = RunProgram({"/bin/sh", "-c", bare + "\"$0\" --version", QUILLBOX_PROGRAM});
    EXPECT_EQ(version, "0:11.0.0\n");
    // Without options the program needs a window, so the missing display ends it with exit code 1
    // and a message.
    std::string none = RunProgram({"/bin/sh", "-c", bare + "\"$0\"", QUILLBOX_PROGRAM});
    EXPECT_EQ(none.rfind("1:quillbox: there is no display", 0), 0u) << none;
    // An unknown option has its own exit code, 2, and is named in the message.
    std::string unknown = RunProgram({QUILLBOX_PROGRAM, "--frobnicate"});
    EXPECT_EQ(unknown.rfind("2:quillbox: unknown option '--frobnicate'", 0), 0u) << unknown;
}

// The calendar's default task font (8 points) follows the screen the
// program starts on; a first version sized it for 96 dots per inch always.
TEST(QuillboxOptions, TheCalendarTaskFontIsSizedForTheScreen)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    HDC screen = GetDC(nullptr);
    // The present values are kept because the change below affects the whole process and must be
    // undone.
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    // The resolution is set before the program starts, since the default font is worked out for
    // the screen found at the start.
    ASSERT_TRUE(SetScreenMetrics(144, 144, 32));
    LONG height = 0;
    {
        uiqt::CQtFace face;
        quillbox::CQuillboxApp app(quillbox::StartOptions{false});
        // A plain if, not an ASSERT, so that a failed start still reaches the restoring call
        // below; the height then stays 0 and the last check fails.
        if (app.InitInstance()) {
            height = app.GetDataFile()->GetDocument().GetOptions()->GetCalendarOptions().GetTaskFont().lfHeight;
            app.ExitInstance();
        }
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    // The program has ended with its block, so the old values come back when nothing uses the
    // changed ones.
    SetScreenMetrics(dpiX, dpiY, bits);
    // A point is 1/72 inch, so 8 points at 144 dots per inch are 8 * 144 / 72 = 16 pixels. The
    // minus sign is GDI's mark for a character height; at 96 dots the result would be about -11.
    EXPECT_EQ(height, -16);
}

}  // namespace
