// The desktop program started offscreen in fresh folders, as a user would
// meet it: it makes the default data file and shows its item in the left
// pane (read from the picture), File New through a scripted query writes a
// data file that Debian's olefile reads, and after Quit qbx finds both
// files closed cleanly. A screenshot of the window goes to the screenshots
// folder of the build.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "host/common/HostOptions.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/splitter.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;
using hosttest::InkIn;

// The test runs one whole life of the program: a start in folders without a data file, File New
// through a scripted query, and Quit from inside a running event loop. A separate qbx process
// examines both files at the end, after ExitInstance, when the program has let go of them.
TEST(DesktopStart, MakesTheDefaultDataFileShowsItAndWritesANewOneThatClosesCleanly)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::string defaultFile = qbxhost::GetDefaultDataFile();
    // The folder must be fresh: with a file already there, neither the step "default data file
    // made" nor the check that the start created it would mean anything.
    ASSERT_FALSE(testsupport::FileExists(defaultFile));
    // Locals are destroyed in reverse order, so the face declared here outlives the application
    // declared after it.
    uiqt::CQtFace face;
    quillbox::CQuillboxApp app(quillbox::StartOptions{false});
    ASSERT_TRUE(app.InitInstance());
    // The whole list is compared in order, so an added, missing or swapped start step fails here.
    EXPECT_EQ(app.GetStartSteps(),
              (std::vector<std::string>{"files to delete", "temporary list", "date layout", "component classes",
                                        "document", "default data file made", "main frame"}));
    EXPECT_TRUE(testsupport::FileExists(defaultFile));
    EXPECT_EQ(app.GetDataFilePath(), defaultFile);

    quillbox::CMainFrame* frame = app.GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*frame));
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    CSelectorWidget* tree = frame->GetItemTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetSelector().GetCount(), 1);
    EXPECT_EQ(hosttest::CurrentRow(*tree), "Quillbox.wd3");
    EXPECT_EQ(window->windowTitle(), "Quillbox 11 - Quillbox.wd3");

    // The row of the file's item has ink, the row below it none.
    QCoreApplication::processEvents();
    QImage picture = tree->viewport()->grab().toImage();
    QRect row = tree->GetRowRect(0);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_GT(InkIn(picture, row), 20);
    // Row 0 moved down by twice its height leaves one row's height between them: with a row at 0
    // to 19, the strip examined is 40 to 59. Ink there would mean a second row or a stray drawing.
    EXPECT_EQ(InkIn(picture, row.translated(0, row.height() * 2)), 0);
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(window->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/desktop_offscreen_start.png")));

    // File New, the name picked by a scripted query.
    const std::string folder = testsupport::MakeTempFolder("new");
    // The name has letters outside ASCII on purpose: it must survive the file query, the file
    // system, the Selector's row and the command lines of the programs started below.
    const std::string made = folder + "/Größe.wd3";
    {
        // The answer has to be queued before the action is triggered, because the query is asked
        // and answered inside trigger(). The records can therefore be read directly after it.
        ui::CScopedHeadlessFileDialog query;
        ui::FileDialogAnswer answer;
        answer.paths = {made};
        query.QueueAnswer(answer);
        QAction* fileNew = ActionOf(window, ID_FILE_NEW);
        ASSERT_NE(fileNew, nullptr);
        fileNew->trigger();
        std::vector<ui::FileDialogRequest> asked = query.GetRecords();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].save);
        EXPECT_EQ(asked[0].defaultExtension, "wd3");
    }
    ASSERT_TRUE(testsupport::FileExists(made));
    EXPECT_EQ(app.GetDataFilePath(), made);
    EXPECT_EQ(hosttest::RowCaption(*tree, 0), "Größe.wd3");
    std::string listed = RunProgram({QBX_PYTHON3, "-c",
                              "import olefile, sys\n"
                              "print('\\n'.join(sorted('/'.join(e) for e in olefile.OleFileIO(sys.argv[1]).listdir())))\n",
                              made});
    ASSERT_EQ(listed.rfind("0:", 0), 0u) << listed;
    // RunProgram gives the exit code, a colon and the output. Cutting "0:" and putting a newline
    // in front lets a search match whole names, the first one too: "0:MAIN\nTREE\n" becomes
    // "\nMAIN\nTREE\n", in which "\nMAIN\n" is found, while a longer name such as "MAIN2" would
    // not match.
    const std::string names = "\n" + listed.substr(2);
    EXPECT_NE(names.find("\nMAIN\n"), std::string::npos) << listed;
    EXPECT_NE(names.find("\nTREE\n"), std::string::npos) << listed;

    // Quit: the loop ends, and both files were closed cleanly.
    QTimer::singleShot(0, [window] { ActionOf(window, ID_APP_EXIT)->trigger(); });
    // The exit action waits in a zero timer so that it runs once the loop is turning; exec() then
    // returns the quit code, 0.
    EXPECT_EQ(QApplication::exec(), 0);
    // The window's handle is gone after the loop, but the frame object can still be asked until
    // ExitInstance.
    EXPECT_EQ(app.GetMainFrame()->GetSafeHwnd(), nullptr);
    app.ExitInstance();
    // The default file was closed when the new one replaced it, the new one at Quit, so the two
    // files cover both ways of closing.
    for (const std::string& file : {made, defaultFile}) {
        std::string checked = RunProgram({QBX_PROGRAM, "check", file});
        EXPECT_EQ(checked.rfind("0:", 0), 0u) << checked;
        EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
        EXPECT_EQ(checked.find("not closed cleanly"), std::string::npos) << checked;
    }
}

// The identifier qbx add printed.
std::string AddedID(const std::vector<std::string>& argv)
{
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    const std::size_t open = out.find('{');
    // The identifier is taken as the 38 characters from the opening brace. Output without a brace
    // gives an empty string instead of an out-of-range substr.
    return open == std::string::npos ? std::string() : out.substr(open, 38);
}

// Pixels of exactly the colour within the rectangle.
int PixelsOf(const QImage& picture, const QRect& wanted, QColor colour)
{
    // Clipping to the picture keeps pixelColor inside its valid range. QRect's bottom() and
    // right() are the last pixels inside, hence the <= in the loops; an empty intersection has
    // bottom() below top(), so the loops do not run and the count is 0.
    const QRect area = wanted.intersected(picture.rect());
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += picture.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    return n;
}

// The file is built by separate qbx runs before the program starts, so the rows come from what was
// stored and not from objects in this process. The steps build on each other: keys open and close
// Garten, the mouse opens Garten and Küche, and the drawing checks need the six rows left open at
// the end.
TEST(SelectorOffscreen, ShowsTheTreeOfAFileMadeByQbxAndOpensAndClosesItsRows)
{
    const std::string file = qbxhost::GetDefaultDataFile();
    // Nothing has started the program yet, so the data folder may be missing; create_directories
    // accepts one that exists.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    // The identifier printed for Garten is the parent of the next two items, and Küche's that of
    // Brot, which makes a tree three levels deep below the file's row.
    const std::string garden = AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Garten"});
    AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Über Rosen", "--text", "x", "--parent", garden});
    const std::string kitchen =
        AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Küche", "--parent", garden});
    AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Brot ✓", "--text", "y", "--parent", kitchen});
    AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Σημειώσεις"});

    uiqt::CQtFace face;
    quillbox::CQuillboxApp app(quillbox::StartOptions{false});
    ASSERT_TRUE(app.InitInstance());
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*app.GetMainFrame()));
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    window->show();
    CSelectorWidget* tree = app.GetMainFrame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QCoreApplication::processEvents();
    using Rows = std::vector<std::string>;
    // A row's text starts with two spaces for each level. Garten is still closed, so its children
    // are not listed.
    EXPECT_EQ(hosttest::SelectorRows(*tree), (Rows{"Quillbox.wd3", "  Garten", "  Σημειώσεις"}));

    // Right opens the current row, Left closes it.
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(hosttest::CurrentRow(*tree), "  Garten");
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (Rows{"Quillbox.wd3", "  Garten", "    Über Rosen", "    Küche", "  Σημειώσεις"}));
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(hosttest::SelectorRows(*tree), (Rows{"Quillbox.wd3", "  Garten", "  Σημειώσεις"}));

    // A click on the expander opens it; a double click on a row opens that.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->GetExpanderRect(1).center());
    ASSERT_EQ(hosttest::SelectorRows(*tree).size(), 5u);
    // With Garten open the rows are 0 the file, 1 Garten, 2 Über Rosen, 3 Küche and 4 Σημειώσεις,
    // so row 3 is the closed topic Küche.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->GetRowRect(3).center());
    EXPECT_EQ(hosttest::SelectorRows(*tree),
              (Rows{"Quillbox.wd3", "  Garten", "    Über Rosen", "    Küche", "      Brot ✓", "  Σημειώσεις"}));
    EXPECT_EQ(hosttest::CurrentRow(*tree), "    Küche");
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->GetRowRect(3).center());
    EXPECT_EQ(hosttest::SelectorRows(*tree).size(), 5u) << "a second double click closes it";
    // The third double click opens Küche again, because the drawing checks below expect Brot as
    // row 4 and six rows in all.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->GetRowRect(3).center());
    ASSERT_EQ(hosttest::SelectorRows(*tree).size(), 6u);

    // Each caption is drawn at its row, further right a level deeper; the
    // highlight band lies on the current row only.
    QCoreApplication::processEvents();
    const QImage picture = tree->viewport()->grab().toImage();
    const QColor band = tree->palette().color(QPalette::Active, QPalette::Highlight);
    int nPreviousLeft = -1;
    for (int i = 0; i < tree->GetSelector().GetCount(); ++i) {
        const QRect row = tree->GetRowRect(i);
        ASSERT_FALSE(row.isEmpty());
        EXPECT_GT(InkIn(picture, row), 20) << "row " << i;
        // The count takes exact matches of the highlight colour. The current row must have more
        // than ten pixel columns' worth of it, for example over 200 pixels for a row 20 high, and
        // the other rows none.
        const int nBand = PixelsOf(picture, row, band);
        if (i == tree->GetSelector().GetCurrentIndex())
            EXPECT_GT(nBand, row.height() * 10) << "the current row " << i;
        else
            EXPECT_EQ(nBand, 0) << "row " << i;
        // The loop reaches row 3 first, so the block further down has already stored Küche's left
        // edge when Brot is compared with it.
        if (i == 4) {
            // Brot is a level below Küche: its ink starts further right.
            int nLeft = row.width();
            // The scan goes column by column from the left and stops at the first one with ink.
            // The row's width stands for "none found yet", so it also ends the loop condition once
            // nLeft changes.
            for (int x = 0; x < row.width() && nLeft == row.width(); ++x)
                if (InkIn(picture, QRect(x, row.top(), 1, row.height())) > 0)
                    nLeft = x;
            EXPECT_GT(nLeft, nPreviousLeft);
        }
        if (i == 3) {
            nPreviousLeft = row.width();
            for (int x = 0; x < row.width() && nPreviousLeft == row.width(); ++x)
                if (InkIn(picture, QRect(x, row.top(), 1, row.height())) > 0)
                    nPreviousLeft = x;
        }
    }
    // Row 5 is the last of the six, so one row height further down is the first strip without an
    // item.
    EXPECT_EQ(InkIn(picture, tree->GetRowRect(5).translated(0, tree->GetRowHeight())), 0) << "nothing below the rows";
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(window->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/selector_offscreen_rows.png")));
    // This test does not run the program's own loop to a Quit, so it destroys the window itself
    // before ExitInstance.
    app.GetMainFrame()->DestroyWindow();
    app.ExitInstance();
}

// Two application objects run one after the other in this process. The first opens Garten, saves
// and ends; its block closes before the second is made, so the open row can reach the second
// through the file.
TEST(SelectorOffscreen, OpenedRowsAreOpenAgainInTheNextRunAfterASave)
{
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);  // a file of its own, also after the test before it
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    const std::string garden = AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Garten"});
    AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Rosen", "--text", "x", "--parent", garden});
    AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Keller"});
    using Rows = std::vector<std::string>;
    // The face stands outside the block because both runs use it.
    uiqt::CQtFace face;
    {
        quillbox::CQuillboxApp app(quillbox::StartOptions{false});
        ASSERT_TRUE(app.InitInstance());
        CSelectorWidget* tree = app.GetMainFrame()->GetItemTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(hosttest::SelectorRows(*tree), (Rows{"Quillbox.wd3", "  Garten", "  Keller"}));
        tree->GetSelector().Expand(1, true);
        std::string error;
        ASSERT_TRUE(app.SaveDataFile(error)) << error;
        app.GetMainFrame()->DestroyWindow();
        app.ExitInstance();
    }
    quillbox::CQuillboxApp again(quillbox::StartOptions{false});
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(hosttest::SelectorRows(*again.GetMainFrame()->GetItemTree()),
              (Rows{"Quillbox.wd3", "  Garten", "    Rosen", "  Keller"}));
    again.GetMainFrame()->DestroyWindow();
    again.ExitInstance();
}

// The Selector and the item pane are the two panes of the frame's splitter
// window, in that order; the Selector starts 260 pixels wide, and a sash
// the user drags sizes both panes in the window layer.
TEST(SelectorOffscreen, TheSelectorAndTheItemPaneAreTheSplittersPanesInOrder)
{
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    uiqt::CQtFace face;
    quillbox::CQuillboxApp app(quillbox::StartOptions{false});
    ASSERT_TRUE(app.InitInstance());
    quillbox::CMainFrame* frame = app.GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*frame));
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    window->show();
    CSelectorWnd* selector = frame->GetSelector();
    ASSERT_NE(selector, nullptr);
    // The Selector's parent in the window layer must itself be the splitter, with no window
    // between them.
    auto* splitter = dynamic_cast<CSplitterWnd*>(selector->GetParent());
    ASSERT_NE(splitter, nullptr);
    CWnd* itemPane = &frame->GetItemPane()->GetFrame();
    EXPECT_EQ(splitter->GetPane(0, 0), selector);
    EXPECT_EQ(splitter->GetPane(0, 1), itemPane);
    auto* split = qobject_cast<QSplitter*>(uiqt::GetWidget(*splitter));
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(split->count(), 2);
    // The panes are compared in Qt's splitter as well, since the window layer and the Qt widgets
    // each keep an order of their own.
    EXPECT_EQ(split->widget(0), uiqt::GetWidget(*selector));
    EXPECT_EQ(split->widget(1), uiqt::GetWidget(*itemPane));
    // The widths mean something after the splitter has been laid out, so the loop runs until it is
    // visible and wide enough to hold the 260 pixels.
    ASSERT_TRUE(testsupport::RunQtUntil([split] { return split->isVisible() && split->width() > 300; }));
    int cur = 0, min = 0;
    splitter->GetColumnInfo(0, cur, min);
    EXPECT_EQ(cur, 260);

    QSplitterHandle* handle = split->handle(1);
    // The origin is taken once, before the drag, because the handle moves along with the sash.
    const QPoint origin = handle->mapToGlobal(QPoint(0, 0));
    const QPoint from(handle->width() / 2, handle->height() / 2);
    // Positions are global, counted from the fixed origin, and mapped back to wherever the handle
    // is now. Once the handle has moved by 100, the release at from + 100 maps to the local point
    // from again; fixed local points would drift with the handle.
    auto send = [handle, origin](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, handle->mapFromGlobal(origin + at), origin + at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(100, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(100, 0), Qt::LeftButton, Qt::NoButton);
    splitter->GetColumnInfo(0, cur, min);
    // The start width of 260 plus the drag of 100 pixels.
    EXPECT_EQ(cur, 360);
    CRect rect;
    selector->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), 360);
    splitter->GetColumnInfo(1, cur, min);
    itemPane->GetWindowRect(&rect);
    EXPECT_EQ(rect.Width(), cur);
    // The second pane gets what the first and the handle leave: a splitter 900 wide with a handle
    // of 5 would give 900 - 360 - 5 = 535.
    EXPECT_EQ(cur, split->width() - 360 - split->handleWidth());
    frame->DestroyWindow();
    app.ExitInstance();
}

// An e-mail's row shows what qbx tree prints for it, read by a fresh qbx
// from the file the desktop opened: its caption, or its subject while it
// has none (a composed e-mail has only a subject).
struct MailRow {
    const char* name;
    NODETYPE kind;
    // An empty caption stands for an e-mail without one; the row is then expected to show the
    // subject.
    const char* caption;
    const char* subject;
};

class SelectorMailRows : public ::testing::TestWithParam<MailRow> {};

TEST_P(SelectorMailRows, AnEmailsRowReadsAsQbxTreeListsIt)
{
    const MailRow& row = GetParam();
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);
    {
        // The options are declared before the document that is given their address, so they are
        // destroyed after it. The block ends both before qbx opens the file.
        testsupport::CFakeOptions options;
        CDataFileDocument made(&options);
        auto* mail = dynamic_cast<CEmailNode*>(made.GetDocument().CreateNode(row.kind, false));
        ASSERT_NE(mail, nullptr);
        mail->SetCaption(row.caption);
        mail->SetSubject(row.subject);
        mail->SetFrom("ann@example.com");
        made.GetFileItem()->AddNode(mail);
        ASSERT_EQ(made.Create(file), S_OK);
    }
    const std::string listed = RunProgram({QBX_PROGRAM, "tree", "--raw", file});
    ASSERT_EQ(listed.rfind("0:", 0), 0u) << listed;
    // The newline and the two spaces tie the match to a line one level below the file's item.
    const std::size_t at = listed.find("\n  E-Mail {");
    ASSERT_NE(at, std::string::npos) << listed;
    // "  E-Mail {identifier} caption": the caption behind the identifier.
    const std::size_t end = listed.find('\n', at + 1);
    // The match begins at the newline, so the line starts one character later and ends before the
    // next newline. Behind "} " stands the caption as qbx printed it.
    const std::string line = listed.substr(at + 1, end - at - 1);
    const std::string printed = line.substr(line.find("} ") + 2);
    EXPECT_FALSE(printed.empty()) << line;

    uiqt::CQtFace face;
    quillbox::CQuillboxApp app(quillbox::StartOptions{false});
    ASSERT_TRUE(app.InitInstance());
    CSelectorWidget* tree = app.GetMainFrame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    using Rows = std::vector<std::string>;
    EXPECT_EQ(hosttest::SelectorRows(*tree), (Rows{"Quillbox.wd3", "  " + printed}));
    // The first character of an empty C string is the terminating zero, so the test picks the
    // subject exactly when the caption is empty.
    EXPECT_EQ(printed, *row.caption ? row.caption : row.subject);
    app.GetMainFrame()->DestroyWindow();
    app.ExitInstance();
}

// The first subject's literal is split before its last "e", because a hex escape takes all hex
// digits that follow: "\x9Fe" in one piece would be read as a single, too large character.
INSTANTIATE_TEST_SUITE_P(Rows, SelectorMailRows,
                         ::testing::Values(MailRow{"SubjectOnly", NT_EMAIL, "", "Gr\xC3\xBC\xC3\x9F" "e"},
                                           MailRow{"CaptionBeforeSubject", NT_EMAIL, "Filed", "Order 7"},
                                           MailRow{"ReceivedKindSubjectOnly", NT_EMAIL_10, "", "Invoice"},
                                           MailRow{"SentKindSubjectOnly", NT_EMAIL_11, "", "Minutes"}),
                         RowName<MailRow>);

}  // namespace
