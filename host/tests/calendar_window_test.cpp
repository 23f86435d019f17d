// The calendar window in the desktop program offscreen, on tasks that qbx
// made: the calendar item opens in its window with its bars; a double
// click on a task opens the appointment dialog, where a user sets subject,
// label, show-as, alarm, warning and done and saves; a fresh process reads
// every field back from the saved file; a recurrence chosen from the
// dialog is read back as the same series. The calendar bar hidden by its
// command stays hidden in the next window on the calendar and after a
// restart (the view data go with the file); a view chosen in the property
// bar is kept in the settings file, the bar's hiding and the calendar bar's
// showing survive a restart.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/calendar/AppointmentDlg.h"
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarPropertyBar.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/calendar/RecurrenceDlg.h"
#include "plaintools/ProgramFolders.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"
#include "platform/gdi/gdi.h"
#include "profilestore/IniFile.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include "itempanes/tests/calendar_testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using calendartest::ControlOf;
using calendartest::MinuteText;

// Runs the command line program with the arguments and hands back what RunProgram reports, which
// must begin with "0:". The check is an EXPECT, so a failing command is recorded with its output
// and the caller still goes on with the string.
std::string Qbx(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    return out;
}

// Each test starts on a newly made file with one task in it. SetUp writes the file with the
// command line program and Start then brings up the desktop on it. A restart inside a test is
// ExitInstance, the removal of the quit message and Start again on the same m_app; pointers taken
// before it belong to the old run and have to be fetched anew.
class CalendarWindowRoad : public ::testing::Test {
protected:
    // Runs before a fixture object is constructed, so the Qt application already exists when
    // m_face and m_app are built.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        const std::string file = qbxhost::GetDefaultDataFile();
        // The folder may not exist yet on a first run; create_directories does nothing when it is
        // already there.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        // The tests of the binary share the settings folders.
        std::filesystem::remove(file);
        // The file has to be complete before Start, since the desktop opens it during InitInstance
        // and the tests then look for its calendar.
        Qbx({"new", file});
        // The one task the tests look for: Wednesday, 1 May 2030, 09:00 to 10:00. Its alarm is
        // off, which is why the dialog's alarm box is expected unticked at first.
        Qbx({"add", file, "--kind", "task", "--begin", "2030-05-01 09:00", "--end", "2030-05-01 10:00", "--text",
             "Dentist", "--alarm", "off"});
        Start();
    }
    // Used by SetUp and again for a restart, so m_pWindow is looked up each time instead of being
    // kept. A failed ASSERT leaves this function alone; a test that calls it directly runs on to
    // its own next check.
    void Start()
    {
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        // The tests click on rectangles that the planner and the bars work out from their layout,
        // so the window gets a fixed size before it is shown.
        m_pWindow->resize(1100, 760);
        m_pWindow->show();
        m_pWindow->activateWindow();
        // Qt gives keyboard focus to a widget only in the active window, so the keys typed by the
        // tests depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        // Takes the quit message left in the thread's queue by the program's end. The filter from
        // WM_QUIT to WM_QUIT leaves other messages alone; a quit left behind would reach the
        // message loop of the next run.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() { return m_app.GetMainFrame(); }
    // Asks the open file each time, because a node pointer does not outlive the file it came from.
    // Tests that compare across a restart keep the node's ID instead.
    CCalendarNode* Calendar() { return m_app.GetDataFile()->GetDocument().GetCalendarManager().GetMainCalendar(); }
    // Selects the calendar in the main frame, lets the queued events run and then asks the item
    // pane for the window made for that node. The result is null when there is no calendar, when
    // the selection fails or when the node's window is of another class.
    CCalendarWnd* OpenCalendar()
    {
        CCalendarNode* calendar = Calendar();
        if (!calendar || !Frame()->SelectNode(calendar->GetID()))
            return nullptr;
        QCoreApplication::processEvents();
        return dynamic_cast<CCalendarWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*calendar));
    }

    // Members are built from top to bottom and destroyed in reverse: the Qt face and the headless
    // prompt are there before the program and outlast it.
    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
};

// The road goes from a double click in the planner through the dialog to the node, then to the
// saved file, and last to a second process that prints what it read. That process shares no memory
// with this one, so its line shows what really reached the file.
TEST_F(CalendarWindowRoad, ATaskEditedInItsDialogIsSavedAndReadBackByAFreshProcess)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr) << "the calendar opens in its window";
    ASSERT_NE(wnd->GetCalendarFrame(), nullptr);
    CBCGCalendarView* view = wnd->GetCalendarView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(wnd->GetCalendarFrame()->GetCaptionBar().GetWindowText().empty(), true) << "text is painted, not titled";
    EXPECT_FALSE(wnd->GetCalendarFrame()->GetCaptionBar().GetText().empty());
    CBCGPCalendarCtrl& planner = view->GetCalendarCtrl();
    // A single day on view, the day of the task, makes the query return exactly one appointment.
    planner.SetType(BCGP_PLANNER_TYPE_DAY, TRUE);
    planner.SetDate(COleDateTime(2030, 5, 1, 0, 0, 0), TRUE);
    QCoreApplication::processEvents();
    const CBCGPAppointmentArray& apps = planner.GetCurrentView()->GetQueryedAppointments();
    ASSERT_EQ(apps.GetSize(), 1u);
    // The ID is copied here because the appointment array belongs to the view and can change with
    // the edit. It later finds the node again and so shows that the same item was changed, not a
    // new one made.
    const CQBXID id = static_cast<CTask*>(apps[0])->GetID();
    const CRect box = planner.GetCurrentView()->GetAppointmentRect(apps[0]);
    ASSERT_FALSE(box.IsRectEmpty());
    QWidget* surface = uiqt::GetWidget(planner);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isVisible());
    hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, "calendar_window_day.png");

    // The user's hands in the dialog, which the prompt runs.
    bool driven = false;
    // Queued before the double click, since the dialog opens and runs while that click is being
    // handled. An ASSERT cannot stand in a lambda that returns a value, so each failed EXPECT is
    // followed by a plain test that leaves with IDCANCEL.
    m_prompt.QueueDialogScript([&](CDialog& shown) {
        auto* dialog = dynamic_cast<CAppointmentDlg*>(&shown);
        EXPECT_NE(dialog, nullptr) << "the appointment dialog";
        if (!dialog)
            return IDCANCEL;
        QWidget* face = uiqt::GetWidget(*dialog);
        EXPECT_NE(face, nullptr);
        if (!face)
            return IDCANCEL;
        face->show();
        QCoreApplication::processEvents();
        hosttest::SaveScreenshot(*face, QBX_SCREENSHOT_DIR, "calendar_appointment_dialog.png");
        auto* subject = ControlOf<QLineEdit>(*dialog, CAppointmentDlg::kSubjectId);
        auto* label = ControlOf<QComboBox>(*dialog, CAppointmentDlg::kLabelId);
        auto* showAs = ControlOf<QComboBox>(*dialog, CAppointmentDlg::kShowAsId);
        auto* warning = ControlOf<QComboBox>(*dialog, CAppointmentDlg::kWarningId);
        auto* save = ControlOf<QPushButton>(*dialog, IDOK);
        EXPECT_TRUE(subject && label && showAs && warning && save);
        if (!subject || !label || !showAs || !warning || !save)
            return IDCANCEL;
        EXPECT_EQ(subject->text().toStdString(), "Dentist");
        subject->setFocus();
        // With the old text selected the typing replaces it; otherwise the new words would be
        // added to "Dentist".
        subject->selectAll();
        QTest::keyClicks(subject, "Dentist at noon");
        EXPECT_EQ(warning->currentText().toStdString(), "None");
        label->setFocus();
        // Each Down moves the choice by one entry, so two steps lead to "Business". The reader
        // later prints this choice as the label colour 0xE79C84.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(label, Qt::Key_Down);
        EXPECT_EQ(label->currentText().toStdString(), "Business");
        showAs->setFocus();
        // Three steps down lead to "Out of office", printed by the reader as showas 0x800080.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(showAs, Qt::Key_Down);
        EXPECT_EQ(showAs->currentText().toStdString(), "Out of office");
        warning->setFocus();
        // Steps down from "None" until "2 Hours" is current. The second condition stops at the
        // last entry, so a list without that text fails the check below instead of looping
        // forever.
        while (warning->currentText() != "2 Hours" && warning->currentIndex() + 1 < warning->count())
            QTest::keyClick(warning, Qt::Key_Down);
        EXPECT_EQ(warning->currentText().toStdString(), "2 Hours");
        // Both boxes start unticked because the task was made with its alarm off and is not done.
        for (UINT check : {CAppointmentDlg::kAlarmId, CAppointmentDlg::kDoneId}) {
            auto* box = ControlOf<QCheckBox>(*dialog, check);
            EXPECT_NE(box, nullptr);
            if (!box)
                continue;
            EXPECT_FALSE(box->isChecked());
            // The click goes to the left end of the widget, where the box itself is drawn. In a
            // check box 200 wide and 20 high it lands at (10, 10), while the middle could lie
            // beside the label's text.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
            EXPECT_TRUE(box->isChecked());
        }
        // Set only after all the steps before it were reached; an early return leaves it false,
        // and the ASSERT after the double click then stops the test.
        driven = true;
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(dialog->IsEnded()) << "Save and Close ends it";
        // The dialog has already ended through its save button, so this value does not undo the
        // save: the node checked below holds the new subject.
        return IDCANCEL;
    });
    // The middle of the rectangle taken earlier, in the planner's own coordinates. The planner
    // must not be scrolled, resized or switched to another view in between.
    const QPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_TRUE(driven);

    CCalendarTaskNode* node = Calendar()->GetTaskNode(id);
    ASSERT_NE(node, nullptr) << "the same task item";
    EXPECT_EQ(node->GetTask().GetNote(), "Dentist at noon");
    // The second process opens the file from disk, so the change has to be written before it
    // starts.
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);

    // The child process inherits the environment, and this variable tells its reader test which
    // file to open. Without it the reader skips itself.
    setenv("QBX_CALENDAR_ROAD_FILE", qbxhost::GetDefaultDataFile().c_str(), 1);
    std::string output;
    // /proc/self/exe is this same test binary; the filter makes the new process run the reader
    // alone. Its exit code is 0 only when the reader passed.
    ASSERT_EQ(testsupport::RunProcess({"/proc/self/exe", "--gtest_filter=CalendarWindowReader.*"}, &output), 0)
        << output;
    // Cleared again so that the reader is skipped when its turn comes in this process.
    unsetenv("QBX_CALENDAR_ROAD_FILE");
    // The values chosen in the dialog as the reader prints them: "2 Hours" comes back as 120
    // minutes and the two ticked boxes as alarm 1 and done 1. Begin and end were not touched and
    // must be unchanged.
    EXPECT_NE(output.find("task 'Dentist at noon' 2030-05-01 09:00 2030-05-01 10:00 label 0xE79C84 showas 0x800080 "
                          "alarm 1 warning 120 done 1"),
              std::string::npos)
        << output;
}

// Two dialogs are open at once here. The script of the appointment dialog queues the script of the
// recurrence dialog before it clicks the button that opens it, so the inner script runs inside
// that click.
TEST_F(CalendarWindowRoad, ARecurrenceChosenInTheDialogsIsReadBackByAFreshProcess)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    CBCGPCalendarCtrl& planner = wnd->GetCalendarView()->GetCalendarCtrl();
    planner.SetType(BCGP_PLANNER_TYPE_DAY, TRUE);
    planner.SetDate(COleDateTime(2030, 5, 1, 0, 0, 0), TRUE);
    QCoreApplication::processEvents();
    const CBCGPAppointmentArray& apps = planner.GetCurrentView()->GetQueryedAppointments();
    ASSERT_EQ(apps.GetSize(), 1u);
    const CQBXID id = static_cast<CTask*>(apps[0])->GetID();
    const CRect box = planner.GetCurrentView()->GetAppointmentRect(apps[0]);
    QWidget* surface = uiqt::GetWidget(planner);
    ASSERT_NE(surface, nullptr);

    // Clicks the middle of a control and lets its effects run, such as a change of page, before
    // the next step. A missing control is reported with its ID and skipped.
    auto click = [](CDialog& dialog, UINT id) {
        auto* button = ControlOf<QAbstractButton>(dialog, id);
        EXPECT_NE(button, nullptr) << id;
        if (button)
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCoreApplication::processEvents();
    };
    bool recurrenceShown = false;
    m_prompt.QueueDialogScript([&](CDialog& shown) {
        // Weekly on Wednesday (the start's day) and Friday, six times.
        m_prompt.QueueDialogScript([&](CDialog& recurrence) {
            // Tells the test that the right dialog came and guards the static_cast further down.
            recurrenceShown = dynamic_cast<CRecurrenceDlg*>(&recurrence) != nullptr;
            if (!recurrenceShown)
                return IDCANCEL;
            if (QWidget* face = uiqt::GetWidget(recurrence))
                face->show();
            click(recurrence, CRecurrenceDlg::kWeeklyId);
            // The weekday controls have consecutive IDs, so Monday plus 4 is Friday. Wednesday is
            // not clicked: as the start's day it is already chosen, and a click would take it out.
            click(*static_cast<CRecurrenceDlg&>(recurrence).GetPage(1), CRecurrenceRuleWeeklyDlg::kMondayId + 4);
            auto* count = ControlOf<QLineEdit>(recurrence, CRecurrenceDlg::kCountId);
            EXPECT_NE(count, nullptr);
            if (count) {
                // Empties the field first, so that the count becomes 6 and not the old number with
                // a 6 added to it.
                count->selectAll();
                QTest::keyClick(count, Qt::Key_Backspace);
                QTest::keyClicks(count, "6");
            }
            // No button of this dialog was clicked to end it, so the returned IDOK is what accepts
            // the recurrence.
            return IDOK;
        });
        if (QWidget* face = uiqt::GetWidget(shown))
            face->show();
        click(shown, CAppointmentDlg::kRecurrenceId);
        click(shown, IDOK);
        return IDCANCEL;
    });
    const QPoint at((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_TRUE(recurrenceShown);

    CCalendarTaskNode* node = Calendar()->GetTaskNode(id);
    ASSERT_NE(node, nullptr) << "the same task item";
    EXPECT_TRUE(node->GetTask().IsRecurrence());
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);

    setenv("QBX_CALENDAR_ROAD_FILE", qbxhost::GetDefaultDataFile().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({"/proc/self/exe", "--gtest_filter=CalendarWindowReader.*"}, &output), 0)
        << output;
    unsetenv("QBX_CALENDAR_ROAD_FILE");
    // Wednesdays and Fridays from 1 May, with steps of 2 and 5 days in turn: 1, 3, 8, 10, 15, 17.
    // The text goes on with "at" right after the sixth date, so a seventh one would fail the
    // search.
    EXPECT_NE(output.find("series 2 2030-05-01 2030-05-03 2030-05-08 2030-05-10 2030-05-15 2030-05-17 at 09:00\n"),
              std::string::npos)
        << output;
}

// The Selector's menu on a calendar's row ends with the new appointment
// commands. A right click on the row (another item current) makes the
// calendar current, and its window takes them: its dialog opens and the
// task saved there is the calendar's. Not while the calendar is read-only.
TEST_F(CalendarWindowRoad, TheSelectorsCalendarMenuMakesANewAppointmentThere)
{
    ASSERT_NE(OpenCalendar(), nullptr);
    CSelectorWidget& tree = *Frame()->GetItemTree();
    CSelectorWnd& selector = tree.GetSelector();
    const int calendarRow = selector.GetItemIndexByNodeID(Calendar()->GetID());
    ASSERT_GE(calendarRow, 0);
    // Moves the current row away from the calendar, so that the check after the menu shows that
    // the right click itself made the calendar current.
    selector.MakeCurrent(0);
    QCoreApplication::processEvents();
    ASSERT_NE(selector.GetCurrentIndex(), calendarRow) << "another row is current";

    bool shown = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        // Stays false when another dialog comes, and the wait further down then fails.
        shown = dynamic_cast<CAppointmentDlg*>(&dialog) != nullptr;
        auto* subject = ControlOf<QLineEdit>(dialog, CAppointmentDlg::kSubjectId);
        auto* save = ControlOf<QPushButton>(dialog, IDOK);
        if (!shown || !subject || !save)
            return IDCANCEL;
        if (QWidget* face = uiqt::GetWidget(dialog))
            face->show();
        subject->setFocus();
        QTest::keyClicks(subject, "Picnic");
        QTest::mouseClick(save, Qt::LeftButton);
        return IDOK;
    });
    // The menu as the right click opens it: its last entries are picked
    // from, the second to last chosen.
    std::vector<std::string> tail;
    // The menu holds the test inside sendEvent until it closes, so it has to be worked from
    // within. The timer goes on ticking in the menu's own event loop and looks for the open popup
    // every 10 ms.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before anything is chosen, so that a further tick cannot act on the menu, or on
        // a later popup, a second time.
        poll.stop();
        const QList<QAction*> actions = menu->actions();
        // Collects the last two entries: of five actions those at 3 and 4, of a single one just
        // that at 0. A disabled entry gets " (off)", so the comparison below checks their state
        // along with their text.
        for (qsizetype k = std::max<qsizetype>(0, actions.size() - 2); k < actions.size(); ++k)
            tail.push_back(actions[k]->text().toStdString() + (actions[k]->isEnabled() ? "" : " (off)"));
        // A menu too short to choose from is closed here; left open it would hold the test in its
        // loop.
        if (actions.size() < 2) {
            menu->close();
            return;
        }
        menu->setActiveAction(actions[actions.size() - 2]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    const QPoint at = tree.GetRowRect(calendarRow).center();
    QTest::mousePress(tree.viewport(), Qt::RightButton, {}, at);
    // The request for the menu is sent by hand between press and release of the button, with the
    // same point given in the viewport's and in the screen's coordinates.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &request);
    QTest::mouseRelease(tree.viewport(), Qt::RightButton, {}, at);
    // Needed when no menu opened at all: the timer would otherwise still be looking for a popup
    // while the dialog is awaited.
    poll.stop();
    EXPECT_EQ(tail, (std::vector<std::string>{"New &Appointment", "New Recurring A&ppointment"}));
    EXPECT_EQ(selector.GetCurrentIndex(), calendarRow) << "the row clicked is current";
    // The chosen command may be carried out only after the menu has closed, so the test lets the
    // event loop run until the dialog's script has been called.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return shown; }));
    QCoreApplication::processEvents();
    CCalendarWnd* wnd = dynamic_cast<CCalendarWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*Calendar()));
    ASSERT_NE(wnd, nullptr);
    const CBCGPAppointmentStorage& storage = wnd->GetCalendarView()->GetCalendarCtrl().GetStorage();
    const CTask* made = nullptr;
    // Searches the planner's storage by subject. The ID of the task found there is then looked up
    // in the calendar node, which ties what is shown to what the document holds.
    for (std::size_t i = 0; i < storage.GetCount(); ++i)
        if (storage.GetAt(i)->GetDescription() == "Picnic")
            made = dynamic_cast<const CTask*>(storage.GetAt(i));
    ASSERT_NE(made, nullptr) << "the planner shows it";
    EXPECT_NE(Calendar()->GetTaskNode(made->GetID()), nullptr) << "a task of this calendar";

    // Asks for a command's state along the route a menu or tool bar uses, starting at the main
    // frame. As in MFC, TRUE disables a command for which no handler is found, so an enabled
    // answer also shows that the calendar's window was reached.
    const auto enabled = [this](UINT id) {
        CCmdUI ui;
        ui.Reset(id);
        ui.DoUpdate(Frame(), TRUE);
        return ui.GetState().enabled;
    };
    EXPECT_TRUE(enabled(calendarcmd::kNewRecurring));
    Calendar()->SetReadOnly(true);
    EXPECT_FALSE(enabled(calendarcmd::kNewAppointment));
    EXPECT_FALSE(enabled(calendarcmd::kNewRecurring));
}

TEST_F(CalendarWindowRoad, TheHiddenCalendarBarStaysHiddenInTheNextWindowAndAfterARestart)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    CCalendarFrame* frame = wnd->GetCalendarFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->GetCalendarBar().GetSafeHwnd());
    // The command below switches the bar's present state, so the bar has to be visible first for
    // the command to hide it.
    EXPECT_TRUE(frame->GetCalendarBar().IsWindowVisible());
    hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, "calendar_window_bars.png");
    // Sent and not posted: the command has been carried out when the next line looks at the bar.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_CALENDAR_BAR, 0), 0);
    EXPECT_FALSE(frame->GetCalendarBar().IsWindowVisible());

    // A new window on the calendar.
    const CQBXID calendar = Calendar()->GetID();
    // wnd and frame point to windows that end here and must not be used again until wnd has been
    // looked up anew.
    Frame()->GetItemPane()->GetFrame().DestroyElementWindows();
    QCoreApplication::processEvents();
    Frame()->GetItemPane()->GetFrame().Reset(Calendar());
    QCoreApplication::processEvents();
    wnd = dynamic_cast<CCalendarWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*Calendar()));
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->GetCalendarFrame(), nullptr);
    EXPECT_FALSE(wnd->GetCalendarFrame()->GetCalendarBar().IsWindowVisible()) << "the next window";
    // The bar's state travels with the file's view data, so the restart below can find it only
    // after this save.
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);

    // After a restart (the quit that the frame's end posts goes unheard).
    m_app.ExitInstance();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    Start();
    // Compared by ID because the node itself is a new object after the restart.
    ASSERT_EQ(Calendar()->GetID(), calendar);
    wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->GetCalendarFrame(), nullptr);
    EXPECT_FALSE(wnd->GetCalendarFrame()->GetCalendarBar().IsWindowVisible()) << "after a restart";
    const CCalendarViewData* data = wnd->GetCalendarFrame()->GetCalendarViewData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->m_abSwitches[2]) << "not auto-hidden either";
}

// The property bar as a user works it: the view chosen there is kept in
// the settings file's "Calendar" section, the bar hidden by its command
// stays hidden after a restart while the calendar bar stays shown.
TEST_F(CalendarWindowRoad, APropertyChosenInTheBarAndTheBarsStateOutliveARestart)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    CCalendarFrame* frame = wnd->GetCalendarFrame();
    ASSERT_NE(frame, nullptr);
    CCalendarPropertyBar& bar = frame->GetPropertyBar();
    ASSERT_TRUE(bar.GetSafeHwnd() && bar.IsWindowVisible());
    CBCGPProp* view = bar.FindProperty(CCalendarPropertyBar::ePlannerType);
    ASSERT_NE(view, nullptr);
    QWidget* list = uiqt::GetWidget(bar.GetPropList());
    ASSERT_NE(list, nullptr);
    const CRect row = view->GetRect();
    // Aims at the value beside the name: halfway between the end of the name column and the right
    // edge of the row. With a column of 100 and a right edge at 300 the click lands at 200.
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                      QPoint((bar.GetPropList().GetPropertyColumnWidth() + row.right) / 2, (row.top + row.bottom) / 2));
    QCoreApplication::processEvents();
    QComboBox* choices = nullptr;
    // The list may hold several combo boxes; the one opened by the click is told from the others
    // by being visible.
    for (QComboBox* found : list->findChildren<QComboBox*>())
        if (found->isVisible())
            choices = found;
    ASSERT_NE(choices, nullptr) << "the view's list shows";
    const int week = choices->findText("Week");
    ASSERT_GE(week, 0);
    choices->setCurrentIndex(week);
    // In Qt activated() announces a choice made by the user, and setCurrentIndex alone does not
    // emit it. It is emitted here so that whatever listens for a user's choice hears of this one.
    emit choices->activated(week);
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd->GetCalendarView()->GetCalendarCtrl().GetType(), 2);
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_PROPERTIES_BAR, 0), 0);
    EXPECT_FALSE(bar.IsWindowVisible());
    ASSERT_EQ(m_app.GetDataFile()->Save(), S_OK);

    // The program is ended before the settings are read, so the value found comes from the file
    // and not from a running instance.
    m_app.ExitInstance();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // Read as a file, not loaded: the settings file holds the choice.
    CIniFile settings(GetAssertFileDirectory() + GetIniFileName(), false);
    ASSERT_TRUE(settings.Load(GetAssertFileDirectory() + GetIniFileName()));
    ASSERT_TRUE(settings.SetSection("Calendar"));
    // Both the start value and the default are -1, so a missing entry shows up as -1 and cannot
    // pass for the expected 2.
    int plannerType = -1;
    settings.Serialize("PlannerType", plannerType, -1);
    EXPECT_EQ(plannerType, 2) << "kept in the settings file";
    Start();
    wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->GetCalendarFrame(), nullptr);
    EXPECT_FALSE(wnd->GetCalendarFrame()->GetPropertyBar().IsWindowVisible()) << "after a restart";
    EXPECT_TRUE(wnd->GetCalendarFrame()->GetCalendarBar().IsWindowVisible()) << "the other bar as it was";
    EXPECT_EQ(wnd->GetCalendarView()->GetCalendarCtrl().GetType(), 2);
    EXPECT_EQ(wnd->GetCalendarFrame()->GetPropertyBar().FindProperty(CCalendarPropertyBar::ePlannerType)
                  ->FormatProperty(),
              "Week");
}

TEST_F(CalendarWindowRoad, TheMonthViewShowsTheTaskWithTheBarsAround)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    CCalendarFrame* frame = wnd->GetCalendarFrame();
    ASSERT_NE(frame, nullptr);
    CBCGPCalendarCtrl& planner = wnd->GetCalendarView()->GetCalendarCtrl();
    // The month on view still holds just the one task, so a single appointment is expected here as
    // in the day view.
    planner.SetType(BCGP_PLANNER_TYPE_MONTH, TRUE);
    planner.SetDate(COleDateTime(2030, 5, 1, 0, 0, 0), TRUE);
    QCoreApplication::processEvents();
    const CBCGPAppointmentArray& apps = planner.GetCurrentView()->GetQueryedAppointments();
    ASSERT_EQ(apps.GetSize(), 1u);
    EXPECT_EQ(apps[0]->GetDescription(), "Dentist");
    EXPECT_FALSE(planner.GetCurrentView()->GetAppointmentRect(apps[0]).IsRectEmpty());
    // The casts give the three bars one common type, which the braced list needs. The height is
    // checked as well because a bar can count as visible and still be squeezed to nothing.
    for (CWnd* bar : {static_cast<CWnd*>(&frame->GetToolBar()), static_cast<CWnd*>(&frame->GetCaptionBar()),
                      static_cast<CWnd*>(&frame->GetCalendarBar())}) {
        QWidget* widget = uiqt::GetWidget(*bar);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isVisible());
        EXPECT_GT(widget->height(), 0);
    }
    EXPECT_EQ(frame->GetCaptionBar().GetText(), "May 2030") << "the period on view";
    // The tool bar's buttons take the view's states as the frame asks for them.
    auto* toolbar = qobject_cast<QToolBar*>(uiqt::GetWidget(frame->GetToolBar()));
    ASSERT_NE(toolbar, nullptr);
    QAction* month = nullptr;
    // Found by the command ID kept in the action's data, so the test does not depend on the
    // button's text.
    for (QAction* action : toolbar->actions())
        if (action->data().toUInt() == calendarcmd::kViewMonth)
            month = action;
    ASSERT_NE(month, nullptr);
    // The frame refreshes its buttons from the event loop and not at once with SetType, hence the
    // wait.
    EXPECT_TRUE(testsupport::RunQtUntil([month] { return month->isEnabled() && month->isChecked(); }))
        << "Month is enabled and marked";
    // Separate names keep a run on a real display from overwriting the picture of an offscreen
    // run.
    const bool offscreen = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen";
    EXPECT_TRUE(hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR,
                                         offscreen ? "calendar_month.png" : "calendar_x11_month.png"));
}

// Run by the road in a fresh process: the task as the saved file holds it.
TEST(CalendarWindowReader, PrintsTheTasksOfTheFile)
{
    // The variable is set only while a road test has its child process running; in an ordinary run
    // of the binary there is no file to read and the test is skipped.
    const char* path = std::getenv("QBX_CALENDAR_ROAD_FILE");
    if (!path)
        GTEST_SKIP() << "run by CalendarWindowRoad";
    // The document is given a pointer to these options, so they are declared first and outlive it.
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("reader"));
    CDataFileDocument file(&options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
    ASSERT_TRUE(file.Open(path)) << file.GetFailureText();
    CCalendarNode* calendar = file.GetDocument().GetCalendarManager().GetMainCalendar();
    ASSERT_NE(calendar, nullptr);
    for (int i = 0; i < calendar->GetTaskCount(); ++i) {
        const CTask& task = calendar->GetTaskAt(i);
        // The road tests search for this text literally, so a change of the format has to be made
        // in their expected strings too. Done is asked for a date, here the day on which the task
        // begins.
        std::printf("task '%s' %s %s label 0x%06X showas 0x%06X alarm %d warning %.0f done %d\n",
                    task.GetNote().c_str(), MinuteText(task.GetBegin()).c_str(), MinuteText(task.GetEnd()).c_str(),
                    static_cast<unsigned>(task.GetBackgroundColor()), static_cast<unsigned>(task.GetDurationColor()),
                    task.GetAlarm() ? 1 : 0, task.GetWarning().GetTotalMinutes(),
                    task.GetIsDone(CDate(task.GetBegin())) ? 1 : 0);
        // A task without a recurrence, or with one that has no rule, prints its first line alone.
        const CBCGPRecurrence* pRecurrence = task.GetRecurrence();
        if (!pRecurrence || !pRecurrence->GetRule())
            continue;
        const CBCGPRecurrenceBaseRule& rule = *pRecurrence->GetRule();
        std::printf("series %u", static_cast<unsigned>(rule.GetID()));
        int n = 0;
        // Walks from one occurrence to the next until the rule answers with a zero date. The limit
        // of 20 ends the walk for a series without an end; the series of six stops by itself.
        for (COleDateTime d = rule.GetFirstOccurrence(); d.m_dt != 0 && n < 20; d = rule.GetNextEventDay(d), ++n)
            std::printf(" %s", MinuteText(d).substr(0, 10).c_str());
        // The start is a time of day, while MinuteText writes a full date and time. It is added to
        // an arbitrary day and the first 11 characters are cut off: "2030-01-01 09:00" becomes
        // "09:00".
        std::printf(" at %s\n", MinuteText(COleDateTime(2030, 1, 1, 0, 0, 0) + rule.GetTimeStart()).substr(11).c_str());
    }
}

// The runs of rows of the picture that hold ink: its lines of text and rules.
int InkedLines(const QImage& picture)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < picture.height(); ++y) {
        const bool inked = hosttest::InkIn(picture, QRect(0, y, picture.width(), 1)) > 0;
        // Counts only the step from a blank row to an inked one. Rows that are blank, inked,
        // inked, blank, inked give 2, and a text that touches the rule under it counts as one.
        lines += inked && !inLine;
        inLine = inked;
    }
    return lines;
}

// File > Print Preview of the calendar open in week view: the page lists
// the appointments of the planner's year (the month's header, underlined,
// and the task's line); a year without any shows none of them; with the
// window closed it prints through a hidden window, on today's year.
TEST_F(CalendarWindowRoad, APrintPreviewOfTheCalendarInWeekViewShowsItsAppointments)
{
    CCalendarWnd* wnd = OpenCalendar();
    ASSERT_NE(wnd, nullptr);
    CBCGCalendarView* view = wnd->GetCalendarView();
    ASSERT_NE(view, nullptr);
    CBCGPCalendarCtrl& planner = view->GetCalendarCtrl();
    planner.SetType(BCGP_PLANNER_TYPE_WEEK, TRUE);
    std::map<int, int> lines;
    // The task lies in 2030 and 2031 has none. Whatever else the page prints is in both counts, so
    // their difference is what the appointments add.
    for (int year : {2030, 2031}) {
        planner.SetDate(COleDateTime(year, 5, 1, 0, 0, 0), TRUE);
        QCoreApplication::processEvents();
        QMainWindow* shown = nullptr;
        QWidget* page = hosttest::OpenPrintPreviewPage(m_pWindow, *Frame(), shown, -1);
        ASSERT_NE(page, nullptr) << year;
        if (year == 2030)
            hosttest::SaveScreenshot(*shown, QBX_SCREENSHOT_DIR, "quillbox_print_preview_calendar.png");
        // Counted while the preview is still open, since the page goes with it.
        lines[year] = InkedLines(page->grab().toImage());
        // The preview deletes itself on close: watch it through a guard.
        const QPointer<QMainWindow> preview(shown);
        QTest::keyClick(shown->findChildren<QPushButton*>().front(), Qt::Key_Escape);
        // Waits until the preview is gone or hidden, so that the next round finds its own preview
        // and not this one.
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return preview.isNull() || !preview->isVisible(); }));
        EXPECT_EQ(planner.GetType(), BCGP_PLANNER_TYPE_WEEK) << "the planner as it was";
    }
    // Compared with the empty year and not with a fixed number: if 2031 shows one inked line, 2030
    // has to show at least three.
    EXPECT_GE(lines[2030], lines[2031] + 2) << "the header on its rule, and the task's line";

    // With its window closed the calendar prints through a hidden one, as
    // a window opened afresh shows it: on today, so this year's task.
    CCalendarNode* calendar = Calendar();
    ASSERT_NE(calendar, nullptr);
    // A freshly opened calendar stands on today, where the task of 2030 would not normally be
    // listed, so an hour from 09:00 today is added for this part.
    const COleDateTime today = COleDateTime::GetCurrentTime();
    const COleDateTime begin(today.GetYear(), today.GetMonth(), today.GetDay(), 9, 0, 0);
    ASSERT_NE(calendar->InsertTask(CTask(begin, begin + COleDateTimeSpan(0, 1, 0, 0), "Today",
                                         BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                                         BCGP_PLANNER_DEFAULT_COLOR)),
              nullptr);
    // wnd, view and planner belong to the window closed here and are not used after it.
    Frame()->GetItemPane()->GetFrame().GetContainer().CloseNodeWindow(calendar);
    QCoreApplication::processEvents();
    // Makes sure that the window is really gone; otherwise the preview could print through the
    // open one and prove nothing about the hidden one.
    ASSERT_EQ(Frame()->GetItemPane()->GetFrame().GetElementWnd(*calendar), nullptr);
    QMainWindow* shown = nullptr;
    QWidget* page = hosttest::OpenPrintPreviewPage(m_pWindow, *Frame(), shown, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_GE(InkedLines(page->grab().toImage()), 2) << "the header on its rule, and the task's line";
    QTest::keyClick(shown->findChildren<QPushButton*>().front(), Qt::Key_Escape);
}

}  // namespace
