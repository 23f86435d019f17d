// The folder list's clipboard and menus on the Qt face: copy and cut put
// the file managers' forms on the desktop's clipboard (read back through
// Qt's own URL coding); a cut that another program set pastes as a move; a
// taken name gets a free one; a folder never goes into itself; the context
// menu on an entry and on the empty area runs what the user picks.
#include "itempanes/ShellList.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/assertions.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/xclip.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Notes the wParam of each after-command notice and still hands every message on to CWnd, so the
// window behaves as a plain parent and a test can read afterwards which commands were reported, in
// order.
class CRecordingParent : public CWnd {
public:
    std::vector<WPARAM> m_afterCommands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The test for 0 matters if the notice's id is itself 0: without it every message numbered
        // 0 would be taken for a notice.
        if (message != 0 && message == BCGPM_ON_AFTER_SHELL_COMMAND)
            m_afterCommands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Catches the answer of a command's update handler. The flag starts false, so a command that no
// handler enables reads as disabled.
class CRecordedState : public CCmdUI {
public:
    void Enable(BOOL on) override { m_bEnabled = on != FALSE; }
    bool m_bEnabled = false;
};

// The application before the face, so that the face's clipboard hears of
// other programs' data from the first test on.
struct CApplicationFirst {
    CApplicationFirst() { EXPECT_TRUE(gdi::EnsureGuiApplication()); }
};
// A base is built before the members of the class derived from it, so the application exists when
// m_face is constructed and outlasts it at the end. Turning the base into a member below m_face
// would reverse that.
struct CFaceFirst : CApplicationFirst {
    uiqt::CQtFace m_face;
};

// CFaceFirst stands first among the bases, so the face is there before the window members are
// built and goes after they are destroyed. Each test gets a fresh fixture, hence its own folder,
// windows and face.
class ShellListQt : public CFaceFirst, public ::testing::Test {
protected:
    // Each test starts from the same tree: "from" holds a.txt and the folder sub, sub holds b.bin
    // and the empty folder deeper, and "to" is empty. The parent is created before the list
    // because the list is made as its child, and the list covers the parent's 400 by 300 area.
    ShellListQt() : m_sRoot(testsupport::MakeTempFolder("shelllist"))
    {
        fs::create_directories(m_sRoot + "/from/sub/deeper");
        fs::create_directories(m_sRoot + "/to");
        testsupport::WriteFile(m_sRoot + "/from/a.txt", "alpha");
        // The length 3 is given because a string built from the bare literal would end at the zero
        // byte. With it the file holds b, zero, b, and a paste that treated contents as text would
        // be found out.
        testsupport::WriteFile(m_sRoot + "/from/sub/b.bin", std::string("b\0b", 3));
        m_Parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "parent", RECT{0, 0, 400, 300}, nullptr, 0);
        m_List.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 400, 300}, &m_Parent, 351);
        // An empty clipboard, in this process's store as on the desktop.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        QApplication::clipboard()->clear();
    }
    // The windows are destroyed here, child before parent, while the members and the face in the
    // base are still whole.
    ~ShellListQt() override
    {
        m_List.DestroyWindow();
        m_Parent.DestroyWindow();
    }
    // An ASSERT leaves only the function it stands in, so a failure here is recorded but the
    // calling test goes on. Without a focus name, the focus stays as DisplayFolder leaves it.
    void Show(const std::string& folder, const std::string& focus = std::string())
    {
        ASSERT_TRUE(m_List.DisplayFolder(m_sRoot + "/" + folder));
        if (!focus.empty()) {
            ASSERT_GE(m_List.FindItem(focus), 0) << focus;
            m_List.SetFocusedItem(m_List.FindItem(focus));
        }
    }
    // SendMessage returns after the command has been handled, so a test can check the effects on
    // its next line. The high word of wParam is 0, as for a choice from a menu.
    void Run(UINT id) { m_List.SendMessage(WM_COMMAND, id); }
    // Asks by the same route that updates menu entries. The result of OnCmdMsg is not needed: if
    // nothing handles the id, the state keeps its initial false.
    bool Enabled(UINT id)
    {
        CRecordedState state;
        state.m_nID = id;
        m_List.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    // The form is one line with the verb, then one line per URL, with no line break at the end. An
    // empty answer means either no clipboard data or data without this form, so the tests use ""
    // for "nothing offered".
    std::string Copied() const
    {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        return data ? data->data("x-special/gnome-copied-files").toStdString() : std::string();
    }
    // Another program's copy or cut: Qt's own coding of the file's URL.
    static void SetCopiedByOthers(const std::string& verb, const std::string& path)
    {
        // The vector type is spelled out so that the call goes to the overload below.
        SetCopiedByOthers(verb, std::vector<std::string>{path});
    }
    // Fills both forms from the same URLs. For "cut" and two paths the listed form is "cut", a
    // line break, the first URL, a line break and the second URL; the URL list carries no verb, so
    // the difference between copy and cut is in the first form alone.
    static void SetCopiedByOthers(const std::string& verb, const std::vector<std::string>& paths)
    {
        auto* data = new QMimeData;
        QByteArray listed = QByteArray::fromStdString(verb);
        QList<QUrl> urls;
        for (const std::string& path : paths) {
            urls << QUrl::fromLocalFile(QString::fromStdString(path));
            listed += "\n" + urls.back().toEncoded();
        }
        data->setData("x-special/gnome-copied-files", listed);
        data->setUrls(urls);
        // The clipboard takes ownership of the data object, so it is not deleted here.
        QApplication::clipboard()->setMimeData(data);
    }
    // Each name is followed by a semicolon, so an empty folder gives "" and a folder with one
    // entry gives "sub;". The order is the list's own, which lets the tests check sorting too.
    std::string Entries()
    {
        std::string names;
        for (int i = 0; i < m_List.GetItemCount(); ++i)
            names += m_List.GetEntry(i)->name + ";";
        return names;
    }
    // Right-clicks the list at the client point and picks the menu's entry
    // of the command; the entries' texts shown.
    QStringList PickFromMenu(QPoint at, UINT command)
    {
        QStringList texts;
        QWidget* widget = uiqt::GetWidget(m_List);
        if (!widget) {
            ADD_FAILURE() << "the list has no widget";
            return texts;
        }
        // The picking is left to a timer because the menu runs its own event loop inside the
        // sendEvent below; code after that call runs once the menu has closed.
        auto* picker = new QTimer;
        picker->setInterval(10);
        QObject::connect(picker, &QTimer::timeout, [picker, command, &texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The menu may not be up at the first tick, so the timer tries again every 10 ms until
            // a popup is active.
            if (!menu)
                return;
            // Stopped before the key is sent: the command then runs inside this handler, and
            // another tick during it could pick a second time.
            picker->stop();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    texts << action->text();
                // Entries are matched by the command id in their data, not by text. The texts are
                // gathered before Return is pressed, while the menu is still open.
                if (action->data().toUInt() == command)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker->start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        picker->deleteLater();
        return texts;
    }

    std::string m_sRoot;
    CRecordingParent m_Parent;
    CQBXShellList m_List;
    // Keeps the messages as records that a test can read. It is declared last, so it is in place
    // for the whole constructor and destructor body.
    ui::CScopedHeadlessPrompt m_Prompt;
};

TEST_F(ShellListQt, CopyAndCutPutTheFileManagersFormsOnTheClipboard)
{
    Show("from", "a.txt");
    ASSERT_TRUE(Enabled(CQBXShellList::ID_EDIT_COPY));
    Run(CQBXShellList::ID_EDIT_COPY);
    const QString path = QString::fromStdString(m_sRoot + "/from/a.txt");
    EXPECT_EQ(Copied(), "copy\n" + QUrl::fromLocalFile(path).toEncoded().toStdString());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), path);

    // The focus has not moved since the copy, so the same file is offered and the verb alone
    // changes.
    Run(CQBXShellList::ID_EDIT_CUT);
    EXPECT_EQ(Copied(), "cut\n" + QUrl::fromLocalFile(path).toEncoded().toStdString());
    EXPECT_TRUE(fs::exists(m_sRoot + "/from/a.txt")) << "a cut file stays until it is pasted";
}

TEST_F(ShellListQt, CopyAndCutNeedAFocusedEntryPasteIsAlwaysOffered)
{
    Show("to");
    // The folder "to" is empty here, so there is nothing to focus; the checks below rest on that.
    ASSERT_EQ(m_List.GetFocusedItem(), -1);
    EXPECT_FALSE(Enabled(CQBXShellList::ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(CQBXShellList::ID_EDIT_CUT));
    EXPECT_TRUE(Enabled(CQBXShellList::ID_EDIT_PASTE));
    EXPECT_TRUE(Enabled(CQBXShellList::ID_PASTE_OTHER));
    // Sent although the command is disabled: the handler itself must also leave the clipboard
    // alone when no entry is focused.
    Run(CQBXShellList::ID_EDIT_COPY);
    EXPECT_EQ(Copied(), "");
    // Nothing on the clipboard: a paste does nothing and says nothing.
    EXPECT_EQ(m_List.Paste(), 0);
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}

TEST_F(ShellListQt, ACutThatAnotherProgramSetPastesAsAMove)
{
    SetCopiedByOthers("cut", m_sRoot + "/from/sub");
    Show("to");
    Run(CQBXShellList::ID_EDIT_PASTE);
    EXPECT_FALSE(fs::exists(m_sRoot + "/from/sub"));
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/sub/b.bin"), std::string("b\0b", 3));
    // The folder deeper has no files, so this shows that empty folders move too and not just the
    // files found below sub.
    EXPECT_TRUE(fs::is_directory(m_sRoot + "/to/sub/deeper"));
    EXPECT_EQ(Entries(), "sub;");
    EXPECT_EQ(m_List.GetFocusedItem(), m_List.FindItem("sub"));
    EXPECT_EQ(Copied(), "") << "moved files are not offered again";
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}

TEST_F(ShellListQt, ACopyNeverOverwritesATakenNameGetsAFreeOne)
{
    testsupport::WriteFile(m_sRoot + "/to/a.txt", "kept");
    SetCopiedByOthers("copy", m_sRoot + "/from/a.txt");
    Show("to");
    // A copy stays on the clipboard after a paste, so the second call pastes the same file again.
    // With a.txt taken, the first becomes "a (2).txt" and the next "a (3).txt"; the number goes
    // before the extension, and for a folder at the end.
    EXPECT_EQ(m_List.Paste(), 1);
    EXPECT_EQ(m_List.Paste(), 1);
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a.txt"), "kept");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a (2).txt"), "alpha");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a (3).txt"), "alpha");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/from/a.txt"), "alpha");
    // A folder copied beside itself: the whole tree, under a free name.
    SetCopiedByOthers("copy", m_sRoot + "/from/sub");
    Show("from");
    EXPECT_EQ(m_List.Paste(), 1);
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/from/sub (2)/b.bin"), std::string("b\0b", 3));
    EXPECT_TRUE(fs::is_directory(m_sRoot + "/from/sub (2)/deeper"));
}

// A paste shows the wait cursor and a step of progress for each entry,
// also for one that fails, and ends both before it tells of the failure.
TEST_F(ShellListQt, APasteShowsTheWaitCursorAndAStepForEachEntry)
{
    ui::CRecordingFrame frame;
    m_List.SetFrame(&frame);
    // The middle path does not exist, so one of the three entries fails between two that succeed.
    SetCopiedByOthers("copy", {m_sRoot + "/from/a.txt", m_sRoot + "/from/gone.txt", m_sRoot + "/from/sub"});
    Show("to");
    // Drops what showing the folder may have reported, so that the comparison below sees the paste
    // alone.
    frame.ClearCalls();
    EXPECT_EQ(m_List.Paste(), 2);
    // A mark behind the paste's own calls: a progress or cursor call that came later would show up
    // after it.
    frame.Note("after");
    // The 3 is the number of entries listed, not of those that succeed: three steps are reported
    // although Paste returns 2.
    EXPECT_EQ(frame.GetCalls(),
              (std::vector<std::string>{"BeginWaitCursor", "StartProgress(3,0)", "StepProgress(0)", "StepProgress(0)",
                                        "StepProgress(0)", "EndProgress(0)", "EndWaitCursor", "after"}));
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
    EXPECT_FALSE(frame.IsProgressShown());
    EXPECT_EQ(Entries(), "sub;a.txt;") << "folders first";
    const auto records = m_Prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "\"gone.txt\" is no longer there.\n");
    // The frame is local to this test while the list lives on until the fixture is destroyed, so
    // the list must let go of it first.
    m_List.SetFrame(nullptr);
}

// Ctrl+click adds or takes out an entry, Shift+click takes the run from
// the last entry clicked; the entries chosen are copied or cut together.
TEST_F(ShellListQt, CtrlAndShiftClicksChooseSeveralEntriesThatGoTogether)
{
    testsupport::WriteFile(m_sRoot + "/from/c.txt", "gamma");
    Show("from");
    ASSERT_EQ(Entries(), "sub;a.txt;c.txt;");
    QWidget* widget = uiqt::GetWidget(m_List);
    ASSERT_NE(widget, nullptr);
    // Clicks the middle of the entry's row, counted from the first visible one: for row 2 and a
    // row height h, y is 2h + h/2. Pending events are then run before the caller looks at the
    // selection.
    const auto click = [&](const char* name, Qt::KeyboardModifiers keys) {
        const int row = m_List.FindItem(name) - m_List.GetTopIndex();
        QTest::mouseClick(widget, Qt::LeftButton, keys, QPoint(10, row * m_List.GetRowHeight() + m_List.GetRowHeight() / 2));
        QApplication::processEvents();
    };
    const auto url = [this](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString(m_sRoot + "/from/" + name)).toEncoded().toStdString();
    };
    struct Step {
        const char* name;
        Qt::KeyboardModifiers keys;
        std::vector<int> chosen;
    };
    // Each step builds on the one before. The rows are sub 0, a.txt 1 and c.txt 2: a plain click
    // leaves row 1, Ctrl adds row 0, Ctrl again takes out row 1, a plain click starts over with
    // row 2, and Shift on row 0 takes the run from 2 up to 0.
    const Step steps[] = {
        {"a.txt", Qt::NoModifier, {1}},
        {"sub", Qt::ControlModifier, {0, 1}},
        {"a.txt", Qt::ControlModifier, {0}},
        {"c.txt", Qt::NoModifier, {2}},
        {"sub", Qt::ShiftModifier, {0, 1, 2}},
    };
    for (const Step& step : steps) {
        click(step.name, step.keys);
        EXPECT_EQ(m_List.GetSelectedItems(), step.chosen) << step.name;
    }
    // Clicked from the bottom up, so that c.txt is chosen before a.txt; the copied text must still
    // name a.txt first.
    click("c.txt", Qt::NoModifier);
    click("a.txt", Qt::ShiftModifier);
    Run(CQBXShellList::ID_EDIT_COPY);
    EXPECT_EQ(Copied(), "copy\n" + url("a.txt") + "\n" + url("c.txt")) << "in the list's order";
    // Adds sub to the run of two, so all three entries are cut.
    click("sub", Qt::ControlModifier);
    Run(CQBXShellList::ID_EDIT_CUT);
    Show("to");
    EXPECT_EQ(m_List.Paste(), 3);
    EXPECT_EQ(Entries(), "sub;a.txt;c.txt;");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/c.txt"), "gamma");
    Show("from");
    EXPECT_EQ(Entries(), "") << "all three moved";
}

TEST_F(ShellListQt, AFolderNeverGoesIntoItselfOrBelowItself)
{
    for (const char* into : {"from/sub", "from/sub/deeper"}) {
        for (const char* verb : {"copy", "cut"}) {
            SCOPED_TRACE(std::string(verb) + " into " + into);
            SetCopiedByOthers(verb, m_sRoot + "/from/sub");
            Show(into);
            // Taken anew for each round because the two target folders differ: from/sub has
            // entries and deeper has none.
            const std::string before = Entries();
            EXPECT_EQ(m_List.Paste(), 0);
            EXPECT_EQ(Entries(), before);
            // Matters most for the cut: a refused move must not have removed the source.
            EXPECT_TRUE(fs::exists(m_sRoot + "/from/sub/b.bin"));
            const auto records = m_Prompt.GetRecords();
            ASSERT_FALSE(records.empty());
            // The last record is compared, since messages from earlier rounds may stand before it.
            EXPECT_EQ(records.back().text, "\"sub\" cannot go into itself.\n");
        }
    }
}

TEST_F(ShellListQt, TheEntrysMenuCopiesTheFolderMenuPastesAndTellsTheParent)
{
    // The focus is put on sub on purpose, so that the right-click on a.txt has to move it.
    Show("from", "sub");
    const int row = m_List.FindItem("a.txt");
    ASSERT_GE(row, 0);
    const QPoint onEntry(10, row * m_List.GetRowHeight() + m_List.GetRowHeight() / 2);
    const QStringList itemTexts = PickFromMenu(onEntry, CQBXShellList::kMenuCopy);
    EXPECT_EQ(itemTexts, (QStringList{"&Open", "Cu&t", "&Copy"}));
    EXPECT_EQ(m_List.GetFocusedItem(), row) << "the entry clicked is the one copied";
    EXPECT_EQ(Copied(), "copy\n" + QUrl::fromLocalFile(QString::fromStdString(m_sRoot + "/from/a.txt"))
                                       .toEncoded()
                                       .toStdString());
    // A copy from an entry's menu is not reported to the parent, unlike the paste from the
    // folder's menu below.
    EXPECT_TRUE(m_Parent.m_afterCommands.empty());

    Show("to");
    // The folder has no entries yet, so this point near the bottom of the list lies on its empty
    // area.
    const QPoint empty(10, 250);
    const QStringList folderTexts = PickFromMenu(empty, CQBXShellList::kMenuPaste);
    EXPECT_EQ(folderTexts, (QStringList{"&Paste", "Re&fresh"}));
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a.txt"), "alpha");
    EXPECT_EQ(Entries(), "a.txt;");
    EXPECT_EQ(m_Parent.m_afterCommands, (std::vector<WPARAM>{CQBXShellList::kMenuPaste}));
}

}  // namespace

TEST_F(ShellListQt, EachEntryShowsTheIconOfItsTypeFromTheDesktopsTheme)
{
    Show("from");
    ASSERT_EQ(Entries(), "sub;a.txt;");
    QWidget* widget = uiqt::GetWidget(m_List);
    ASSERT_NE(widget, nullptr);
    // The widget is painted into a picture of its own, so the check does not depend on what the
    // screen shows.
    const QImage picture = widget->grab().toImage();
    const int row = m_List.GetRowHeight();
    ASSERT_GE(row, GetSystemMetrics(SM_CYSMICON)) << "a row holds a small icon";
    // The icon column of a row: the pixels left of the name.
    auto iconOf = [&](int index) {
        std::vector<QRgb> pixels;
        for (int y = index * row; y < (index + 1) * row; ++y)
            for (int x = 0; x < 4 + row; ++x)
                pixels.push_back(picture.pixel(x, y));
        return pixels;
    };
    // Entry 0 is the folder sub and entry 1 is a.txt. With a row height of 20, entry 1 covers y 20
    // to 39 and x 0 to 23, which is 480 pixels.
    const auto folder = iconOf(0);
    const auto text = iconOf(1);
    // The count of different colours tells a picture from a blank background or a simple
    // one-colour mark, which would have very few.
    EXPECT_GT(std::set<QRgb>(text.begin(), text.end()).size(), 4u) << "the text file shows a picture";
    EXPECT_GT(std::set<QRgb>(folder.begin(), folder.end()).size(), 4u) << "the folder shows a picture, not a mark";
    EXPECT_NE(folder, text);
}

// On an X server, against another program of the desktop: xclip reads what
// Copy and Cut offer, and a cut that xclip offers pastes as a move.
class ShellListXclip : public ShellListQt {
protected:
    // A skip in SetUp keeps the test's body from running, but the fixture is still torn down.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server (the xvfb-run test runs this)";
    }
    // Also runs after a skip, when no xclip was started and there is nothing to end. Otherwise the
    // wait lets the process finish before its QProcess is destroyed.
    void TearDown() override
    {
        m_xclip.kill();
        m_xclip.waitForFinished(5000);
    }
    // What xclip reads of the clipboard in that form; this program serves
    // the request, so its loop runs meanwhile.
    static std::string XclipReads(const char* target) { return testsupport::XclipReads(target); }
    // xclip owns the clipboard with the text in that form until it is killed.
    void XclipOffers(const char* target, const std::string& text)
    {
        // With -quiet xclip stays in the foreground, so the process held here is the one that owns
        // the clipboard and killing it ends the offer. Without it xclip would carry on in a
        // background process.
        m_xclip.start("xclip", {"-i", "-quiet", "-selection", "clipboard", "-t", target});
        ASSERT_TRUE(m_xclip.waitForStarted(5000));
        m_xclip.write(text.data(), static_cast<qint64>(text.size()));
        // xclip reads its input to the end before it offers anything, so the channel has to be
        // closed.
        m_xclip.closeWriteChannel();
        // Started and written to does not yet mean offered. Waiting until Qt reads back the same
        // text makes sure a following paste sees xclip's data and not the earlier clipboard.
        ASSERT_TRUE(testsupport::RunQtUntil([&] {
            const QMimeData* data = QApplication::clipboard()->mimeData();
            return data && data->data(target).toStdString() == text;
        }));
    }
    std::string Url(const std::string& relative) const
    {
        return QUrl::fromLocalFile(QString::fromStdString(m_sRoot + "/" + relative)).toEncoded().toStdString();
    }
    QProcess m_xclip;
};

TEST_F(ShellListXclip, CopyAndCutAreReadByXclipInTheFileManagersForms)
{
    testsupport::WriteFile(m_sRoot + "/from/with space.txt", "gap");
    Show("from", "a.txt");
    QWidget* widget = uiqt::GetWidget(m_List);
    ASSERT_NE(widget, nullptr);
    const int row = m_List.FindItem("with space.txt") - m_List.GetTopIndex();
    // The Ctrl+click adds to the entry that Show focused, so both files are chosen without a first
    // plain click.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ControlModifier,
                      QPoint(10, row * m_List.GetRowHeight() + m_List.GetRowHeight() / 2));
    QApplication::processEvents();
    const std::string both = Url("from/a.txt") + "\n" + Url("from/with space.txt");
    EXPECT_NE(both.find("with%20space"), std::string::npos) << "the URLs are percent-coded";

    Run(CQBXShellList::ID_EDIT_COPY);
    EXPECT_EQ(XclipReads("x-special/gnome-copied-files"), "copy\n" + both);
    const std::string listed = XclipReads("text/uri-list");
    // Each URL is looked for on its own, so the line endings of this form do not matter.
    EXPECT_NE(listed.find(Url("from/a.txt")), std::string::npos) << listed;
    EXPECT_NE(listed.find(Url("from/with space.txt")), std::string::npos) << listed;
    Run(CQBXShellList::ID_EDIT_CUT);
    EXPECT_EQ(XclipReads("x-special/gnome-copied-files"), "cut\n" + both);
    EXPECT_TRUE(fs::exists(m_sRoot + "/from/a.txt")) << "a cut file stays until it is pasted";
}

TEST_F(ShellListXclip, ACutThatXclipOffersPastesAsAMoveUnderAFreeName)
{
    testsupport::WriteFile(m_sRoot + "/to/a.txt", "kept");
    // An ASSERT inside XclipOffers would leave just that helper; the wrapper stops the test as
    // well, so nothing is pasted from a clipboard that was never set.
    ASSERT_NO_FATAL_FAILURE(XclipOffers("x-special/gnome-copied-files", "cut\n" + Url("from/a.txt") + "\n" + Url("from/sub")));
    Show("to");
    {
        // After the move the list gives up the clipboard; X refuses that to
        // a program whose last server time is older than xclip's taking of
        // it, which Qt warns of. Either way nothing is offered twice: the
        // files have moved.
        testsupport::CExpectedAssertions race({"Cannot set X11 selection owner"});
        EXPECT_EQ(m_List.Paste(), 2);
    }
    // Folders come first, then the names in order: in "a (2).txt" the second character is a space,
    // which sorts before the dot of "a.txt".
    EXPECT_EQ(Entries(), "sub;a (2).txt;a.txt;");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a.txt"), "kept");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/a (2).txt"), "alpha");
    EXPECT_EQ(testsupport::ReadFile(m_sRoot + "/to/sub/b.bin"), std::string("b\0b", 3));
    // A move under a changed name must still remove the source under its old one.
    EXPECT_FALSE(fs::exists(m_sRoot + "/from/a.txt"));
    EXPECT_FALSE(fs::exists(m_sRoot + "/from/sub"));
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
}
