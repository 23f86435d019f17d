// The appointment dialog and the program dialog on the Qt face, driven by
// QTest: the start carries the end along, an end before the start is
// refused with its message, the warning list finds its entry or shows the
// custom moment, read-only leaves nothing to save or delete; the program
// dialog's enabling as a table, and Test running starting a recording
// program with its arguments as written, shell characters kept literal.
#include "itempanes/calendar/AppointmentDlg.h"
#include "itempanes/calendar/CalendarColorComboBox.h"
#include "itempanes/calendar/ExecTaskOptionsDlg.h"
#include "itempanes/calendar/GotoDayDialog.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"

#include "itempanes/tests/calendar_testing.h"
#include "itempanes/tests/canvas_dc.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using calendartest::ControlOf;
using calendartest::MinuteText;

// An empty fixture is enough here: it gives these tests their suite name, and the two
// parameterised fixtures further down derive from it, so they run on the same base.
class CalendarDialogs : public calendartest::DialogTest {};

// Builds the one appointment the tests count from, 1 May 2030 from 09:00 to 10:30. Expected times
// such as 12:45, 07:20 or 08:45 are worked out from these hours, so changing them breaks the
// figures in nearly all the appointment tests.
CTask MakeTask(double warningMinutes)
{
    CTask task(COleDateTime(2030, 5, 1, 9, 0, 0), COleDateTime(2030, 5, 1, 10, 30, 0), "Dentist",
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    // COleDateTimeSpan takes a double counted in days, hence the division by the 1440 minutes of a
    // day: 120 minutes become 0.0833 days. Fractions of a minute survive, which the rows that are
    // a few seconds off rely on.
    task.SetWarning(COleDateTimeSpan(warningMinutes / 1440.0));
    return task;
}

TEST_F(CalendarDialogs, MovingTheStartMovesTheEndAndAnEndBeforeTheStartMovesTheStart)
{
    CTask task = MakeTask(0);
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    // What the face shows is copied out inside the callback and checked after Run. An ASSERT in
    // the lambda returns from the lambda alone, so the checks below still run and then fail on the
    // empty strings.
    std::string endAfterMove, startAfterEnd;
    Run(dialog, [&](CDialog& shown) {
        // The start goes from 09:00 to 11:15, which is 2:15 later, so the end has to go from 10:30
        // to 12:45.
        Edit(shown, CAppointmentDlg::kStartTimeId, QDateTime(QDate(2030, 5, 1), QTime(11, 15)),
             CAppointmentDlg::kSubjectId);
        auto* endDate = ControlOf<QDateTimeEdit>(shown, CAppointmentDlg::kEndDateId);
        auto* endTime = ControlOf<QDateTimeEdit>(shown, CAppointmentDlg::kEndTimeId);
        ASSERT_TRUE(endDate && endTime);
        endAfterMove = endDate->date().toString("yyyy-MM-dd").toStdString() + " " +
                       endTime->time().toString("HH:mm").toStdString();
        // An end before the start pulls the start to an hour before it.
        Edit(shown, CAppointmentDlg::kEndTimeId, QDateTime(QDate(2030, 5, 1), QTime(8, 0)),
             CAppointmentDlg::kSubjectId);
        auto* startTime = ControlOf<QDateTimeEdit>(shown, CAppointmentDlg::kStartTimeId);
        startAfterEnd = startTime->time().toString("HH:mm").toStdString();
        // OK writes the fields back into the task handed to the constructor. Without this click
        // the two last expectations would still find 09:00 and 10:30.
        QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(endAfterMove, "2030-05-01 12:45") << "the duration of 1:30 kept";
    // This is 08:00 less one hour. Keeping the earlier duration of 1:30 would have given 06:30, so
    // the two directions follow different rules.
    EXPECT_EQ(startAfterEnd, "07:00");
    EXPECT_EQ(MinuteText(task.GetStart()), "2030-05-01 07:00");
    EXPECT_EQ(MinuteText(task.GetFinish()), "2030-05-01 08:00");
}

TEST_F(CalendarDialogs, AnEndBeforeTheStartIsRefusedWithItsMessageAndTheDialogStays)
{
    CTask task = MakeTask(0);
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    bool stayed = false;
    // The callback returns with the dialog still open, and the expected result then is IDCANCEL. A
    // dialog that had accepted the click would have answered IDOK.
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        // The end day before the start, set without leaving the field.
        auto* endDate = ControlOf<QDateTimeEdit>(shown, CAppointmentDlg::kEndDateId);
        ASSERT_NE(endDate, nullptr);
        // The date is set on the widget itself and not through Edit as in the test above, so the
        // start is not pulled along. The fields then hold an end of 30 April 10:30 against a start
        // of 1 May 09:00 when OK is clicked.
        endDate->setDate(QDate(2030, 4, 30));
        QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton);
        // Has to be read inside the callback, because by the time Run returns the dialog is over
        // in either case.
        stayed = !shown.IsEnded();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    // The whole list is compared, so the message must have come exactly once and match the
    // dialog's text letter for letter.
    EXPECT_EQ(Messages(), std::vector<std::string>{"The end date you entered occured before the start date."});
    EXPECT_EQ(MinuteText(task.GetStart()), "2030-05-01 09:00") << "nothing written";
    EXPECT_EQ(MinuteText(task.GetFinish()), "2030-05-01 10:30");
}

// One reminder and how the dialog should open on it. The minutes are a double so that a row can
// lie a few seconds beside a list entry.
struct WarningRow {
    const char* name;
    double minutes;
    const char* shown;
    const char* moment;   // the custom moment, "" when hidden
};

// WithParamInterface is used and not TestWithParam, because CalendarDialogs already brings in
// ::testing::Test and a second copy of that base would make the fixture ambiguous.
class AppointmentWarnings : public CalendarDialogs, public ::testing::WithParamInterface<WarningRow> {};

TEST_P(AppointmentWarnings, OpenWithTheirEntryOrTheCustomMoment)
{
    const WarningRow& row = GetParam();
    CTask task = MakeTask(row.minutes);
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    std::string shown, moment;
    bool momentVisible = false;
    Run(dialog, [&](CDialog& dlg) {
        auto* warning = ControlOf<QComboBox>(dlg, CAppointmentDlg::kWarningId);
        ASSERT_NE(warning, nullptr);
        shown = warning->currentText().toStdString();
        auto* date = ControlOf<QDateTimeEdit>(dlg, CAppointmentDlg::kWarningDateId);
        auto* time = ControlOf<QDateTimeEdit>(dlg, CAppointmentDlg::kWarningTimeId);
        // isVisible is true only while the parents are shown as well, so it must be asked while
        // the dialog runs. The time field stands for the date and time pair.
        momentVisible = time->isVisible();
        moment = date->date().toString("yyyy-MM-dd").toStdString() + " " + time->time().toString("HH:mm").toStdString();
    });
    EXPECT_EQ(shown, row.shown);
    // An empty moment in the row means that the fields are hidden. The date and time are read in
    // any case but compared only when the row names a moment.
    EXPECT_EQ(momentVisible, row.moment[0] != 0);
    if (row.moment[0]) {
        EXPECT_EQ(moment, row.moment);
    }
}

// The start is 09:00, so 100 minutes before it is 07:20. Two seconds over two hours still finds "2
// Hours", while four seconds over does not: the moment is then 06:59:56, which reads 06:59 because
// HH:mm cuts the seconds off. The limit for a match therefore lies between these two rows. Four
// weeks are 28 * 1440 = 40320 minutes.
INSTANTIATE_TEST_SUITE_P(
    CalendarDialogs, AppointmentWarnings,
    ::testing::Values(WarningRow{"None", 0, "None", ""}, WarningRow{"TwoHours", 120, "2 Hours", ""},
                      WarningRow{"HundredMinutes", 100, "Custom...", "2030-05-01 07:20"},
                      WarningRow{"WithinThreeSeconds", 120 + 2.0 / 60, "2 Hours", ""},
                      WarningRow{"FourSecondsOff", 120 + 4.0 / 60, "Custom...", "2030-05-01 06:59"},
                      WarningRow{"FourWeeks", 28 * 1440, "4 Weeks", ""}),
    [](const ::testing::TestParamInfo<WarningRow>& info) { return std::string(info.param.name); });

TEST_F(CalendarDialogs, CustomStartsFifteenMinutesBeforeAndAMomentAfterTheStartIsPulledBack)
{
    CTask task = MakeTask(0);
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    std::string first, pulled;
    Run(dialog, [&](CDialog& shown) {
        auto* warning = ControlOf<QComboBox>(shown, CAppointmentDlg::kWarningId);
        ASSERT_NE(warning, nullptr);
        warning->setFocus();
        // A reminder of zero opens on "None", and one Down key steps to the entry after it. The
        // test thus depends on "Custom..." standing directly below "None"; the ASSERT stops it
        // here if the order of the list changes.
        QTest::keyClick(warning, Qt::Key_Down);
        ASSERT_EQ(warning->currentText().toStdString(), "Custom...");
        auto* time = ControlOf<QDateTimeEdit>(shown, CAppointmentDlg::kWarningTimeId);
        first = time->time().toString("HH:mm").toStdString();
        // 09:40 lies after the start at 09:00 but before the end at 10:30, so it is the start that
        // limits the moment.
        Edit(shown, CAppointmentDlg::kWarningTimeId, QDateTime(QDate(2030, 5, 1), QTime(9, 40)),
             CAppointmentDlg::kSubjectId);
        pulled = time->time().toString("HH:mm").toStdString();
        QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(first, "08:45");
    EXPECT_EQ(pulled, "09:00") << "a moment after the start moves to the start";
    // The reminder is kept as a distance to the start, and a moment pulled back to the start has
    // the distance zero. That is the same value MakeTask(0) gives, which the dialog opens as
    // "None".
    EXPECT_EQ(task.GetWarning().GetTotalSeconds(), 0.0);
}

// The label and show-as lists draw their entries' colours on the face.
TEST_F(CalendarDialogs, TheLabelAndShowAsListsShowTheirColourSquares)
{
    CTask task = MakeTask(0);
    task.SetBackgroundColor(0x63DEA5);   // "Personal"
    task.SetDurationColor(0xFF0000);     // "Busy"
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    int personal = 0, busy = 0, personalInBusy = 0;
    // Paints the box as it now looks into an image and counts the pixels of one exact colour. The
    // mask drops the alpha byte of both sides, since qRgb sets it to 0xFF and the picture's own
    // alpha is of no interest.
    const auto count = [](QComboBox* box, QRgb color) {
        const QImage image = box->grab().toImage();
        int found = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                found += (image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF);
        return found;
    };
    Run(dialog, [&](CDialog& shown) {
        auto* label = ControlOf<QComboBox>(shown, CAppointmentDlg::kLabelId);
        auto* showAs = ControlOf<QComboBox>(shown, CAppointmentDlg::kShowAsId);
        ASSERT_TRUE(label && showAs);
        ASSERT_EQ(label->currentText(), "Personal");
        // COLORREF 0xBBGGRR as the picture's red, green, blue.
        personal = count(label, qRgb(0xA5, 0xDE, 0x63));
        // The same turn of bytes for "Busy": 0xFF0000 as a COLORREF has all its weight in the blue
        // byte.
        busy = count(showAs, qRgb(0x00, 0x00, 0xFF));
        // The counter-check: the label's colour must not turn up in the other list, or the count
        // would not prove that each box draws its own entry.
        personalInBusy = count(showAs, qRgb(0xA5, 0xDE, 0x63));
    });
    // A lower bound and not an exact area, so the square may change its size or frame a little
    // without failing the test.
    EXPECT_GT(personal, 40) << "the square of the label's colour";
    EXPECT_GT(busy, 40);
    EXPECT_EQ(personalInBusy, 0);
}

// An entry without a colour draws a white square, one without a text a
// bar of its colour across the entry; a colour no entry has is not found.
TEST(CalendarColorComboBox, EntriesWithoutColourOrTextAndAColourNotThere)
{
    // This test stands outside the fixture and has to set up its own surroundings. The application
    // must exist before any widget is made, and the face is declared before the windows so that it
    // is destroyed after them.
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    uiqt::CQtFace face;
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, WS_POPUP, "Colours", CRect(0, 0, 200, 100), nullptr, 0));
    CCalendarCalendarColorComboBox box;
    // The last argument, 5, is the control's id, and the same 5 is passed as the WPARAM of the
    // draw messages below.
    ASSERT_TRUE(box.CreateEx(0, WS_CHILD | WS_VISIBLE | 0x0003 | 0x0010 | 0x0200, "", CRect(0, 0, 120, 200), &host, 5));
    // The indexes matter from here on: entry 0 has a colour and no text, entry 1 a text and no
    // colour. The drawing below picks them by these numbers.
    ASSERT_EQ(box.AddColor(0x0000FF, ""), 0);
    ASSERT_GE(box.AddString("No colour"), 0);
    EXPECT_EQ(box.FindColor(0x0000FF), 0);
    EXPECT_EQ(box.FindColor(0x00FF00), -1);
    COLORREF color = 0;
    // GetColor reports a missing colour through its return value, so a caller must look at that
    // before using the variable.
    EXPECT_FALSE(box.GetColor(1, color));

    itempanes_test::CanvasDC canvas(96, 100, 20);
    const HDC dc = canvas.dc;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 100, 20};
    item.itemAction = ODA_DRAWENTIRE;
    item.itemID = 0;
    // The box gets the draw message directly, with a canvas as its target, so single pixels can be
    // read without opening the list. The entry is 100 by 20, so both probes, at x 10 and x 90, lie
    // at half its height.
    box.SendMessage(WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(::GetPixel(dc, 90, 10), 0x0000FFu) << "a bar across the entry";
    // The canvas is not cleared between the two draws. Entry 1 must therefore paint over the bar
    // entry 0 left at x 90, or the last pixel check finds that bar's colour.
    item.itemID = 1;
    box.SendMessage(WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(::GetPixel(dc, 10, 10), 0xFFFFFFu) << "inside the white square";
    EXPECT_EQ(::GetPixel(dc, 90, 10), GetSysColor(COLOR_WINDOW)) << "the text's side";
    host.DestroyWindow();
}

TEST_F(CalendarDialogs, ReadOnlyShowsEverythingButSavesAndDeletesNothing)
{
    CTask task = MakeTask(120);
    // The TRUE in the seventh place is the read-only switch; the other appointment tests pass
    // FALSE there.
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, TRUE, nullptr);
    // Both start as true, the opposite of what is expected, so a callback that never ran would
    // fail the test and not pass it unnoticed.
    bool saveEnabled = true, deleteEnabled = true;
    std::string subject;
    Run(dialog, [&](CDialog& shown) {
        saveEnabled = ControlOf<QAbstractButton>(shown, IDOK)->isEnabled();
        deleteEnabled = ControlOf<QAbstractButton>(shown, CAppointmentDlg::kDeleteId)->isEnabled();
        subject = ControlOf<QLineEdit>(shown, CAppointmentDlg::kSubjectId)->text().toStdString();
    });
    EXPECT_FALSE(saveEnabled);
    EXPECT_FALSE(deleteEnabled);
    EXPECT_EQ(subject, "Dentist");
}

TEST_F(CalendarDialogs, SavingKeepsOnlyTheImagesOfItsHiddenMarks)
{
    CTask task = MakeTask(0);
    // Puts six images on the task, of which the dialog accounts for some only. Nothing is edited
    // before OK, so what changes in the list comes from saving alone.
    for (int image : {1, 2, 3, 4, 5, 6})
        task.AddImage(image);
    CAppointmentDlg dialog(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    Run(dialog, [&](CDialog& shown) { QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton); });
    // Of 1 to 6, saving leaves 2, 3 and 5 in their old order, while 1, 4 and 6 go.
    EXPECT_EQ(task.GetImages(), (std::vector<int>{2, 3, 5}));
}

// ---- The go-to-date dialog ---------------------------------------------------------------

TEST_F(CalendarDialogs, GoToDateOpensOnItsViewAndAnswersTheChosenOneAndDate)
{
    // The 3 is the view to open on and the same number GetViewType would answer for it. Views are
    // numbered by their place in the list.
    CGotoDayDialog dialog(COleDateTime(2030, 5, 15, 0, 0, 0), 3, 1, nullptr);   // the month view
    std::string opened;
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        auto* list = ControlOf<QComboBox>(shown, CGotoDayDialog::kViewListId);
        auto* date = ControlOf<QDateTimeEdit>(shown, CGotoDayDialog::kDateId);
        ASSERT_TRUE(list && date);
        opened = list->currentText().toStdString() + " " + date->date().toString("yyyy-MM-dd").toStdString();
        list->setFocus();
        // Three steps up from the month view at 3 reach the first entry at 0, the day view.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(list, Qt::Key_Up);
        date->setDate(QDate(2031, 2, 3));
        QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(opened, "Month panel 2030-05-15");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.GetViewType(), 0) << "the day view";
    // MinuteText gives "yyyy-MM-dd HH:mm", and its first ten characters are the date. The time of
    // day is left out of the comparison.
    EXPECT_EQ(MinuteText(dialog.GetDate()).substr(0, 10), "2031-02-03");
}

// ---- The program dialog -------------------------------------------------------------------

struct EnablingRow {
    const char* name;
    bool run;
    bool inProgramFolder;
    bool programFields;   // Browse, application, command line with label, the folder switch
    bool folderFields;    // "&Start in" and its field
};

class ProgramEnabling : public CalendarDialogs, public ::testing::WithParamInterface<EnablingRow> {};

TEST_P(ProgramEnabling, FollowsTheTwoSwitches)
{
    const EnablingRow& row = GetParam();
    CCalExec exec;
    exec.SetExecEnabled(row.run);
    exec.SetApplicationName("/usr/bin/true");
    // With this switch on the folder is taken from the program's path, so the row's own folder
    // fields have nothing to offer and are disabled.
    exec.SetDefaultCurrentDirectory(row.inProgramFolder);
    CdExecTaskOptions dialog(nullptr, nullptr, "Dentist", exec);
    // The states are gathered while the dialog runs and judged afterwards, since its widgets can
    // be asked only inside the callback.
    std::vector<std::pair<UINT, bool>> seen;
    std::string folder;
    Run(dialog, [&](CDialog& shown) {
        // The casts give the braced list one element type, as IDOK and IDCANCEL are plain integers
        // beside the UINT ids. The ids are looked up as generic widgets because labels, buttons
        // and fields are mixed here.
        for (UINT id : {CdExecTaskOptions::kBrowseId, CdExecTaskOptions::kApplicationId,
                        CdExecTaskOptions::kCommandLineLabelId, CdExecTaskOptions::kCommandLineId,
                        CdExecTaskOptions::kStartInProgramFolderId, CdExecTaskOptions::kFolderLabelId,
                        CdExecTaskOptions::kFolderId, CdExecTaskOptions::kTaskTextId, CdExecTaskOptions::kEnabledId,
                        CdExecTaskOptions::kRemoveId, CdExecTaskOptions::kTestId, static_cast<UINT>(IDOK),
                        static_cast<UINT>(IDCANCEL)})
            seen.emplace_back(id, uiqt::GetWidget(*shown.GetDlgItem(id))->isEnabled());
        folder = shown.GetDlgItemText(CdExecTaskOptions::kFolderId);
    });
    for (const auto& [id, enabled] : seen) {
        SCOPED_TRACE(id);
        switch (id) {
        case CdExecTaskOptions::kBrowseId:
        case CdExecTaskOptions::kApplicationId:
        case CdExecTaskOptions::kCommandLineLabelId:
        case CdExecTaskOptions::kCommandLineId:
        case CdExecTaskOptions::kStartInProgramFolderId: EXPECT_EQ(enabled, row.programFields); break;
        case CdExecTaskOptions::kFolderLabelId:
        case CdExecTaskOptions::kFolderId: EXPECT_EQ(enabled, row.folderFields); break;
        // The task text, the switch itself, Remove, Test, OK and Cancel land here. They must stay
        // usable while the program is off, or it could not be switched on or removed.
        default: EXPECT_TRUE(enabled) << "always enabled";
        }
    }
    // Also holds for the row that is switched off: the folder is shown although its field is
    // disabled. "/usr/bin/true" loses its file name and keeps the trailing slash.
    if (row.inProgramFolder) {
        EXPECT_EQ(folder, "/usr/bin/") << "the program's folder";
    }
}

// The four rows are all combinations of the two switches. The program fields follow the first
// switch alone; the folder fields need the first on and the second off, which leaves only "On".
INSTANTIATE_TEST_SUITE_P(CalendarDialogs, ProgramEnabling,
                         ::testing::Values(EnablingRow{"Off", false, false, false, false},
                                           EnablingRow{"OffInProgramFolder", false, true, false, false},
                                           EnablingRow{"On", true, false, true, true},
                                           EnablingRow{"OnInProgramFolder", true, true, true, false}),
                         [](const ::testing::TestParamInfo<EnablingRow>& info) { return std::string(info.param.name); });

TEST_F(CalendarDialogs, AProgramFromOutsideIsToldAndStaysOffUntilSwitchedOn)
{
    CCalExec exec;
    exec.SetApplicationName("/usr/bin/touch");
    exec.SetCommandLine("/tmp/stranger");
    // Marks the program as one from outside and switches it off. Both passes of the loop build a
    // new dialog from this same object and read the outcome from the dialog's GetExec.
    exec.DisarmFromOutside();
    for (const bool bSwitchOn : {false, true}) {
        SCOPED_TRACE(bSwitchOn);
        CdExecTaskOptions dialog(nullptr, nullptr, "Dentist", exec);
        std::string intro;
        const INT_PTR result = Run(dialog, [&](CDialog& shown) {
            intro = shown.GetDlgItemText(CdExecTaskOptions::kIntroId);
            if (bSwitchOn)
                QTest::mouseClick(ControlOf<QAbstractButton>(shown, CdExecTaskOptions::kEnabledId), Qt::LeftButton);
            QTest::mouseClick(ControlOf<QPushButton>(shown, IDOK), Qt::LeftButton);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(intro, CdExecTaskOptions::kFromOutsideText);
        // The two flags are opposites in both passes. Pressing OK alone leaves the program off and
        // still marked; switching it on by hand is what removes the mark.
        EXPECT_EQ(dialog.GetExec().GetExecEnabled(), bSwitchOn);
        EXPECT_EQ(dialog.GetExec().IsFromOutside(), !bSwitchOn);
    }
    // The counterpart: a program without the mark gets the ordinary introduction.
    CdExecTaskOptions own(nullptr, nullptr, "Dentist", CCalExec());
    std::string intro;
    Run(own, [&](CDialog& shown) { intro = shown.GetDlgItemText(CdExecTaskOptions::kIntroId); });
    EXPECT_EQ(intro, "Here you can specify a program to run when the task alarm occurs");
}

TEST_F(CalendarDialogs, RemoveEndsWithItsOwnResultEvenWithEmptyFields)
{
    CdExecTaskOptions dialog(nullptr, nullptr, "", CCalExec());
    // Subject and program are both empty here, and Remove still ends the dialog. Its result is the
    // button's own id, so a caller can tell removing from OK and Cancel.
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        QTest::mouseClick(ControlOf<QPushButton>(shown, CdExecTaskOptions::kRemoveId), Qt::LeftButton);
    });
    EXPECT_EQ(result, CdExecTaskOptions::kRemoveId);
}

TEST_F(CalendarDialogs, TestRunningStartsTheProgramWithItsArgumentsAsWrittenWithoutAShell)
{
    const std::string folder = testsupport::MakeTempFolder("exec");
    const std::string script = folder + "/record.sh";
    const std::string out = folder + "/args.txt";
    {
        // The inner block closes the stream before the script is started. A file still open for
        // writing could be incomplete, and the system may refuse to execute it.
        std::ofstream s(script);
        // The script writes each argument in brackets on a line of its own, so the borders between
        // arguments can be seen. It fills a ".part" file and renames it at the end, so the awaited
        // file appears only once it is complete.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out << ".part'\nmv '" << out
          << ".part' '" << out << "'\n";
    }
    // The script is started as a program by its own path, which needs the execute right; a newly
    // written file does not have it.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("attachments"));
    CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
    ASSERT_EQ(file.Create(folder + "/exec.qbx"), S_OK);
    CCalExec exec;
    CdExecTaskOptions dialog(&file.GetDocument(), nullptr, "Dentist", exec);
    Run(dialog, [&](CDialog& shown) {
        // Must come first: as the table above shows, the application and command line fields are
        // disabled until the program is switched on, and typing into them would have no effect.
        QTest::mouseClick(ControlOf<QAbstractButton>(shown, CdExecTaskOptions::kEnabledId), Qt::LeftButton);
        auto* app = ControlOf<QLineEdit>(shown, CdExecTaskOptions::kApplicationId);
        auto* line = ControlOf<QLineEdit>(shown, CdExecTaskOptions::kCommandLineId);
        ASSERT_TRUE(app && line);
        app->setFocus();
        QTest::keyClicks(app, QString::fromStdString(script));
        line->setFocus();
        // Only the double quotes have a meaning here: they join two words into one argument and
        // are removed. The variable, semicolon, pipe, backquotes and star would each be acted on
        // by a shell.
        QTest::keyClicks(line, "\"two words\" $HOME ; | `id` *");
        QTest::mouseClick(ControlOf<QPushButton>(shown, CdExecTaskOptions::kTestId), Qt::LeftButton);
        EXPECT_FALSE(shown.IsEnded()) << "the dialog stays open";
    });
    // The program runs as a process of its own and may finish after the dialog has closed, so the
    // test waits for its output while Qt events go on.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return std::filesystem::exists(out); }));
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    // Six arguments make six lines. "$HOME" unexpanded and "*" not turned into file names show
    // that no shell came between.
    EXPECT_EQ(got.str(), "[two words]\n[$HOME]\n[;]\n[|]\n[`id`]\n[*]\n");
}

}  // namespace
