// The recurrence dialog on the Qt face, driven by QTest: rules made on
// every page and with every limit expand over five years to the dates
// python3-dateutil's rrule gives for the same pattern; the dialog's
// validations, its exceptions question and Remove Recurrence as rows; what
// it shows when opened; and the appointment dialog taking its rule.
#include "itempanes/calendar/AppointmentDlg.h"
#include "itempanes/calendar/RecurrenceDlg.h"

#include "corestore/kinds/CalendarTask.h"

#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include "itempanes/tests/calendar_testing.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using calendartest::ControlOf;
using R = CRecurrenceDlg;

// A daily rule from Wednesday 1 May 2030, 09:00 for an hour.
std::unique_ptr<CBCGPRecurrenceBaseRule> StartRule()
{
    // The tests open the dialog on this rule, so a row that leaves a pattern control or the limit
    // alone gets what is set here. Changing the kind, the date or the times changes the dates that
    // the rows expect.
    auto pRule = CBCGPRecurrenceBaseRule::CreateRule(BCGP_PLANNER_RULE_DAILY);
    pRule->SetDateStart(COleDateTime(2030, 5, 1, 0, 0, 0));
    // Both spans are given as days, hours, minutes and seconds. The first is the time of day, the
    // second the length, and the expansion test reads them back as 9.0 and 1.0 hours.
    pRule->SetTimeInterval(COleDateTimeSpan(0, 9, 0, 0), COleDateTimeSpan(0, 1, 0, 0));
    return pRule;
}

// The dates are compared as text with the oracle's answer, so months and days are padded with
// zeros: 1 May 2030 gives 2030-05-01.
std::string Ymd(const COleDateTime& t)
{
    // A date with a four-digit year takes ten characters and the terminator. snprintf would cut a
    // longer one instead of writing past the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return buffer;
}

// The hands of a user on the dialog.
void Click(CDialog& dialog, UINT id)
{
    auto* button = ControlOf<QAbstractButton>(dialog, id);
    // A failed ASSERT leaves this helper only. The caller goes on with its next step, and the
    // failure is already recorded with the control's id.
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // Lets queued events run before the caller's next step, so that a page switched by the click
    // is up to date when its controls are used.
    QCoreApplication::processEvents();
}

// Replaces the whole text of a field by key strokes, so the dialog gets the signals of real
// editing. An empty text types nothing after the Backspace and leaves the field empty, which the
// EmptyNumberField row needs.
void Type(CDialog& dialog, UINT id, const char* text)
{
    auto* edit = ControlOf<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QCoreApplication::processEvents();
}

void Choose(CDialog& dialog, UINT id, int index)
{
    auto* list = ControlOf<QComboBox>(dialog, id);
    ASSERT_NE(list, nullptr) << id;
    // As a user does: the keys (a set index tells the dialog nothing).
    list->setFocus();
    // Home goes to the first entry whatever was chosen before, so the number of Down keys is the
    // zero-based index. The check at the end catches a list that is too short for the index.
    QTest::keyClick(list, Qt::Key_Home);
    for (int n = 0; n < index; ++n)
        QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
    ASSERT_EQ(list->currentIndex(), index) << id;
}

// Positions are 0 daily, 1 weekly, 2 monthly and 3 yearly. The cast is unchecked, so the dialog
// passed in must be a CRecurrenceDlg and the position one that it has.
CDialog& Page(CDialog& shown, int position)
{
    return *static_cast<CRecurrenceDlg&>(shown).GetPage(position);
}

// The plain tests use this fixture directly. The parameterised ones derive from it and add only
// the row, so Run and Messages work alike in both.
class RecurrenceDialog : public calendartest::DialogTest {};

// ---- Rules against dateutil ---------------------------------------------------------------

struct RruleRow {
    // Joins the row to the oracle's answer, so it must be unique. It goes into the JSON unescaped
    // and ends at the first blank of an answer line, so it must hold neither blanks nor quotes.
    const char* name;
    std::function<void(CDialog&)> hands;   // the pattern and the limit
    // A JSON object that is copied as it stands into the rules array. It must say the same as the
    // hands, the limit included, as nothing else links the two.
    const char* rrule;                     // the same series for rrule_oracle.py
};

class RecurrenceRrule : public RecurrenceDialog, public ::testing::WithParamInterface<RruleRow> {};

// Asks for all rows in a single python run and gives back each row's dates as one text, parted by
// blanks, under the row's name.
std::map<std::string, std::string> Oracle(const std::vector<RruleRow>& rows)
{
    const std::string folder = testsupport::MakeTempFolder("recurdlg");
    // The opening bracket is the text's first character, so a size above one means that a row is
    // already in and a comma is needed before the next.
    std::string json = "[";
    for (const RruleRow& row : rows)
        json += std::string(json.size() > 1 ? "," : "") + "{\"name\":\"" + row.name +
                "\",\"start\":\"2030-05-01\",\"end\":\"2035-05-01\",\"rules\":[" + row.rrule + "]}";
    testsupport::WriteFile(folder + "/rules.json", json + "]");
    std::string output;
    // A function that returns a value cannot use ASSERT. If the script fails, its output is shown
    // here, and rows without an answer fail later at their own check.
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/python3", QBX_RRULE_ORACLE, folder + "/rules.json"}, &output), 0)
        << output;
    std::map<std::string, std::string> answers;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find(' ');
        // The name ends at the first blank and the rest are the dates. A line without a blank is a
        // name with no dates: substr then takes the whole line and the answer is empty.
        answers[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return answers;
}

const std::vector<RruleRow>& RruleRows();

TEST_P(RecurrenceRrule, ExpandsToDateutilsDatesOverFiveYears)
{
    const RruleRow& row = GetParam();
    // Filled by the first row that runs and shared by the rows after it, so python starts once per
    // process. Even a run filtered to one row asks for the whole table.
    static const std::map<std::string, std::string> expected = Oracle(RruleRows());
    auto pStart = StartRule();
    // With both flags off, Remove Recurrence is disabled and OK does not ask about exceptions, so
    // the messages left are those of the validations.
    CRecurrenceDlg dialog(*pStart, FALSE, FALSE, nullptr);
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        row.hands(shown);
        Click(shown, IDOK);
    });
    // If OK was refused, the messages that the dialog showed are printed, which tells why the rule
    // was not taken.
    ASSERT_EQ(result, IDOK) << ::testing::PrintToString(Messages());
    const CBCGPRecurrenceBaseRule* pRule = dialog.GetRule();
    ASSERT_NE(pRule, nullptr);
    std::string days;
    // The walk ends at a zero date, which stands for no further occurrence, or after 1 May 2035.
    // The second bound is what ends a rule without a limit, and it is the same end that the oracle
    // is given.
    for (COleDateTime d = pRule->GetFirstOccurrence(); d.m_dt != 0 && d <= COleDateTime(2035, 5, 1, 0, 0, 0);
         d = pRule->GetNextEventDay(d))
        days += (days.empty() ? "" : " ") + Ymd(d);
    // Checked before the map is read with at(), which would throw for a name that the oracle left
    // out.
    ASSERT_TRUE(expected.count(row.name)) << "python3-dateutil did not answer";
    // Without this a rule that yields nothing would match an oracle line without dates, and the
    // row would pass.
    EXPECT_FALSE(days.empty());
    EXPECT_EQ(days, expected.at(row.name));
    // Spans are kept as fractions of a day in a double. An hour is 1/24, which has no exact binary
    // form, so the hours are compared with a small tolerance.
    EXPECT_NEAR(pRule->GetTimeStart().GetTotalHours(), 9.0, 1e-9);
    EXPECT_NEAR(pRule->GetDuration().GetTotalHours(), 1.0, 1e-9);
}

const std::vector<RruleRow>& RruleRows()
{
    // Built on first use, since both the registration of the tests at start-up and the oracle call
    // need the table.
    static const std::vector<RruleRow> rows = {
        {"DailyEveryThreeNoEnd",
         [](CDialog& d) {
             Click(d, R::kDailyId);
             // Every third day from the start gives 1, 4 and 7 May 2030 and so on, until the
             // five-year bound.
             Type(Page(d, 0), CRecurrenceRuleDailyDlg::kDaysId, "3");
             Click(d, R::kNoEndId);
         },
         R"({"freq":"DAILY","interval":3})"},
        {"EveryWeekdaySevenTimes",
         [](CDialog& d) {
             Click(Page(d, 0), CRecurrenceRuleDailyDlg::kWeekdaysId);
             // Typed without clicking the End after button, so the row passes only if seven is in
             // force all the same. From Wednesday 1 May that gives 1, 2, 3, 6, 7, 8 and 9 May
             // 2030.
             Type(d, R::kCountId, "7");
         },
         R"({"freq":"DAILY","byweekday":[0,1,2,3,4],"count":7})"},
        {"WeeklyMondayThursdayEveryTwoUntil",
         [](CDialog& d) {
             Click(d, R::kWeeklyId);
             CDialog& p = Page(d, 1);
             Type(p, CRecurrenceRuleWeeklyDlg::kWeeksId, "2");
             // The page opens with the start's weekday ticked, and a click toggles, so Wednesday
             // has to be clicked away. The ids run on from Monday. With weeks that begin on Monday
             // the series starts on 2 May, then 13 and 16 May 2030.
             Click(p, CRecurrenceRuleWeeklyDlg::kMondayId);       // on
             Click(p, CRecurrenceRuleWeeklyDlg::kMondayId + 2);   // Wednesday off
             Click(p, CRecurrenceRuleWeeklyDlg::kMondayId + 3);   // Thursday on
             Click(d, R::kEndById);
             calendartest::DialogTest::Edit(d, R::kEndDateId, QDateTime(QDate(2031, 6, 30), QTime(0, 0)), R::kRangeStartId);
         },
         R"({"freq":"WEEKLY","interval":2,"byweekday":[0,3],"wkst":0,"until":"2031-06-30"})"},
        {"MonthlyDay31",
         [](CDialog& d) {
             Click(d, R::kMonthlyId);
             // The dialog moves day 31 to the last day of a shorter month, while a plain monthday
             // of 31 would skip that month. The oracle's rule therefore takes the last of the days
             // 28 to 31 that exist: 31 May, 30 June, and 28 February in 2031.
             Type(Page(d, 2), CRecurrenceRuleMonthlyDlg::kDayId, "31");
         },
         R"({"freq":"MONTHLY","bymonthday":[28,29,30,31],"bysetpos":[-1]})"},
        {"MonthlyLastWeekdayEveryTwoTenTimes",
         [](CDialog& d) {
             Click(d, R::kMonthlyId);
             CDialog& p = Page(d, 2);
             Click(p, CRecurrenceRuleMonthlyDlg::kTypeFormId);
             // Entry 4 is the last and entry 1 of the kinds is any weekday, as the oracle's set
             // position of -1 over Monday to Friday says. Every two months gives Friday 31 May,
             // then Wednesday 31 July 2030.
             Choose(p, CRecurrenceRuleMonthlyDlg::kOrdinalId, 4);
             Choose(p, CRecurrenceRuleMonthlyDlg::kKindId, 1);
             Type(p, CRecurrenceRuleMonthlyDlg::kTypeMonthsId, "2");
             Click(d, R::kEndAfterId);
             Type(d, R::kCountId, "10");
         },
         R"({"freq":"MONTHLY","interval":2,"byweekday":[0,1,2,3,4],"bysetpos":[-1],"count":10})"},
        {"YearlyOnThe5thOfMarch",
         [](CDialog& d) {
             Click(d, R::kYearlyId);
             CDialog& p = Page(d, 3);
             // The months count from zero, so 2 is March. The start in May is past that year's
             // date, and the first occurrence is 5 March 2031.
             Choose(p, CRecurrenceRuleYearlyDlg::kMonthId, 2);
             Type(p, CRecurrenceRuleYearlyDlg::kDayId, "5");
         },
         R"({"freq":"YEARLY","bymonth":[3],"bymonthday":[5]})"},
        {"YearlySecondSundayOfMayUntil",
         [](CDialog& d) {
             Click(d, R::kYearlyId);
             CDialog& p = Page(d, 3);
             Click(p, CRecurrenceRuleYearlyDlg::kTypeFormId);
             // Entry 1 is the second, kind 9 is Sunday and month 4 is May. In 2030 the Sundays of
             // May begin on the 5th, so the series starts on 12 May.
             Choose(p, CRecurrenceRuleYearlyDlg::kOrdinalId, 1);
             Choose(p, CRecurrenceRuleYearlyDlg::kKindId, 9);
             Choose(p, CRecurrenceRuleYearlyDlg::kTypeMonthId, 4);
             calendartest::DialogTest::Edit(d, R::kEndDateId, QDateTime(QDate(2034, 12, 31), QTime(0, 0)), R::kRangeStartId);
         },
         R"({"freq":"YEARLY","bymonth":[5],"byweekday":[6],"bysetpos":[2],"until":"2034-12-31"})"},
    };
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Pages, RecurrenceRrule, ::testing::ValuesIn(RruleRows()), RowName<RruleRow>);

// ---- Validations -------------------------------------------------------------------------

struct CheckRow {
    const char* name;
    std::function<void(CDialog&)> hands;
    // Compared whole and in order, so an empty list means that no message may appear. An empty
    // number field gives two: the field's own, then the one for the pattern.
    std::vector<std::string> messages;
    bool bTaken;   // OK ends the dialog
};

class RecurrenceChecks : public RecurrenceDialog, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(RecurrenceChecks, RefuseWithTheirMessagesOrTake)
{
    const CheckRow& row = GetParam();
    auto pStart = StartRule();
    CRecurrenceDlg dialog(*pStart, FALSE, FALSE, nullptr);
    bool ended = false;
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        row.hands(shown);
        Click(shown, IDOK);
        // Read inside the run, straight after the click. Once Run returns the dialog is closed in
        // either case, and a refused one answers IDCANCEL because it was still open when the hands
        // were done.
        ended = shown.IsEnded();
    });
    EXPECT_EQ(Messages(), row.messages);
    EXPECT_EQ(ended, row.bTaken);
    EXPECT_EQ(result, row.bTaken ? IDOK : IDCANCEL);
}

const std::string kRange = "Please enter an integer between 1 and 999.";
const std::string kInvalid = "The recurrence pattern is not valid.";
const std::string kFewer31 =
    "Some months have fewer than 31 days. For these months, the occurrence will fall on the last day of the month.";

void MonthDay(CDialog& d, const char* day)
{
    // The monthly page has to be chosen first, as the day is typed into the page on show. The
    // short-months test uses this helper too, without an OK.
    Click(d, R::kMonthlyId);
    Type(Page(d, 2), CRecurrenceRuleMonthlyDlg::kDayId, day);
}

void February29(CDialog& d, int year)
{
    // The two rows differ only in this year, and with it the answer: February has 28 days in 2023,
    // so day 29 is refused, and 29 days in 2024, so it is taken. Entry 1 of the months is
    // February.
    calendartest::DialogTest::Edit(d, R::kRangeStartId, QDateTime(QDate(year, 3, 1), QTime(0, 0)), R::kCountId);
    Click(d, R::kYearlyId);
    Choose(Page(d, 3), CRecurrenceRuleYearlyDlg::kMonthId, 1);
    Type(Page(d, 3), CRecurrenceRuleYearlyDlg::kDayId, "29");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecurrenceChecks,
    ::testing::Values(
        CheckRow {"MonthDay31IsToldAndTaken", [](CDialog& d) { MonthDay(d, "31"); }, {kFewer31}, true},
        CheckRow {"MonthDay32", [](CDialog& d) { MonthDay(d, "32"); }, {kInvalid}, false},
        CheckRow {"MonthDay0", [](CDialog& d) { MonthDay(d, "0"); }, {kInvalid}, false},
        CheckRow {"EmptyNumberField", [](CDialog& d) { MonthDay(d, ""); }, {"Please enter an integer.", kInvalid},
                  false},
        CheckRow {"DailyZeroDays",
                  [](CDialog& d) { Type(Page(d, 0), CRecurrenceRuleDailyDlg::kDaysId, "0"); }, {kInvalid}, false},
        CheckRow {"WeeklyWithoutDays",
                  [](CDialog& d) {
                      Click(d, R::kWeeklyId);
                      // Wednesday is the only day ticked at the start, so this leaves a weekly
                      // rule with no day at all.
                      Click(Page(d, 1), CRecurrenceRuleWeeklyDlg::kMondayId + 2);   // Wednesday off
                  },
                  {kInvalid}, false},
        CheckRow {"February29In2023", [](CDialog& d) { February29(d, 2023); }, {kInvalid}, false},
        CheckRow {"February29In2024", [](CDialog& d) { February29(d, 2024); }, {}, true},
        CheckRow {"EndByBeforeTheStart",
                  [](CDialog& d) {
                      Click(d, R::kEndById);
                      // One day before the start on 1 May 2030, the nearest date that must be
                      // refused.
                      calendartest::DialogTest::Edit(d, R::kEndDateId, QDateTime(QDate(2030, 4, 30), QTime(0, 0)), R::kRangeStartId);
                  },
                  {kInvalid}, false},
        CheckRow {"CountZeroBeforeAnyOtherTest",
                  [](CDialog& d) {
                      // Both the day and the count are wrong here, yet only the count's message is
                      // expected: the count is checked first and its failure stops the rest.
                      MonthDay(d, "32");
                      Type(d, R::kCountId, "0");
                  },
                  {kRange}, false},
        CheckRow {"Count1000", [](CDialog& d) { Type(d, R::kCountId, "1000"); }, {kRange}, false}),
    RowName<CheckRow>);

// ---- The exceptions question, Remove Recurrence, switching, what shows ---------------------

TEST_F(RecurrenceDialog, TheExceptionsQuestionKeepsTheDialogOnCancel)
{
    auto pStart = StartRule();
    CRecurrenceDlg dialog(*pStart, TRUE, TRUE, nullptr);
    bool stayed = false;
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        // The answer has to be queued before the click, because the question comes up while OK is
        // being handled.
        m_prompt.QueueAnswer(IDCANCEL);
        Click(shown, IDOK);
        stayed = !shown.IsEnded();
        m_prompt.QueueAnswer(IDOK);
        Click(shown, IDOK);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDOK);
    const std::string question = "Any exceptions associated with this recurring appointment will be lost. Is this OK?";
    // The question is asked at each OK. A Cancel leaves the dialog open and is not remembered as
    // an answer.
    EXPECT_EQ(Messages(), (std::vector<std::string> {question, question}));
    EXPECT_NE(dialog.GetRule(), nullptr);
}

struct RemoveRow {
    const char* name;
    const char* count;
    bool bRemoved;
};

class RecurrenceRemove : public RecurrenceDialog, public ::testing::WithParamInterface<RemoveRow> {};

TEST_P(RecurrenceRemove, AnswersOkAndNoRuleUnlessTheCountIsRefused)
{
    auto pStart = StartRule();
    CRecurrenceDlg dialog(*pStart, TRUE, FALSE, nullptr);
    bool enabled = false;
    const INT_PTR result = Run(dialog, [&](CDialog& shown) {
        enabled = shown.GetDlgItem(R::kRemoveId)->IsWindowEnabled();
        // Remove checks the count like OK does: 0 is refused with a message, and the dialog stays
        // open with its rule.
        Type(shown, R::kCountId, GetParam().count);
        Click(shown, R::kRemoveId);
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(result, GetParam().bRemoved ? IDOK : IDCANCEL);
    // The caller tells a removal from a chosen rule by this alone. Both end with IDOK, but after a
    // removal GetRule is null.
    EXPECT_EQ(dialog.GetRule() == nullptr, GetParam().bRemoved);
    EXPECT_EQ(Messages().empty(), GetParam().bRemoved);
}

INSTANTIATE_TEST_SUITE_P(Rows, RecurrenceRemove,
                         ::testing::Values(RemoveRow {"Removed", "10", true}, RemoveRow {"CountZero", "0", false}),
                         RowName<RemoveRow>);

TEST_F(RecurrenceDialog, RemoveIsDisabledForANewRecurrence)
{
    auto pStart = StartRule();
    CRecurrenceDlg dialog(*pStart, FALSE, FALSE, nullptr);
    // Starts as true, so the test also fails if the hands did not run.
    bool enabled = true;
    Run(dialog, [&](CDialog& shown) { enabled = shown.GetDlgItem(R::kRemoveId)->IsWindowEnabled(); });
    EXPECT_FALSE(enabled);
}

TEST_F(RecurrenceDialog, LeavingTheMonthlyPageStoresItAndTellsOfShortMonths)
{
    auto pStart = StartRule();
    CRecurrenceDlg dialog(*pStart, FALSE, FALSE, nullptr);
    Run(dialog, [&](CDialog& shown) {
        MonthDay(shown, "30");
        // Leaving the page stores the day and brings the message without an OK. Coming back to the
        // monthly page adds none, so exactly one is expected.
        Click(shown, R::kYearlyId);
        Click(shown, R::kMonthlyId);
    });
    EXPECT_EQ(Messages(), std::vector<std::string> {"Some months have fewer than 30 days. For these months, the "
                                                    "occurrence will fall on the last day of the month."});
}

struct ShowRow {
    const char* name;
    BCGP_RECURRENCE_RULE_LIMIT limit;
    // The text expected in the count field. It is the rule's 3 only where the count is the limit,
    // else the dialog's own 10.
    std::string count;
    UINT checked;
    std::string endDate;
};

class RecurrenceShows : public RecurrenceDialog, public ::testing::WithParamInterface<ShowRow> {};

TEST_P(RecurrenceShows, TheLimitTheCountAndTheEndDate)
{
    auto pStart = StartRule();
    // Each row gets the count 3 and the date 2 February 2032 besides its limit. The expected
    // values show that the dialog displays only the one that belongs to the limit, and for the
    // other its default: ten occurrences, or a year after the start.
    pStart->SetLimitType(GetParam().limit);
    pStart->SetLimitCount(3);
    pStart->SetLimitDate(COleDateTime(2032, 2, 2, 0, 0, 0));
    CRecurrenceDlg dialog(*pStart, FALSE, FALSE, nullptr);
    std::string count, endDate;
    std::vector<UINT> checked;
    std::vector<bool> weekly;
    Run(dialog, [&](CDialog& shown) {
        count = ControlOf<QLineEdit>(shown, R::kCountId)->text().toStdString();
        endDate = ControlOf<QDateTimeEdit>(shown, R::kEndDateId)->date().toString("yyyy-MM-dd").toStdString();
        // All three buttons are looked at and collected, so a second checked button fails the row
        // as well as a wrong one.
        for (UINT id : {R::kNoEndId, R::kEndAfterId, R::kEndById})
            if (ControlOf<QAbstractButton>(shown, id)->isChecked())
                checked.push_back(id);
        // The weekly page's default: the start's weekday alone.
        Click(shown, R::kWeeklyId);
        for (UINT n = 0; n < 7; ++n)
            weekly.push_back(ControlOf<QAbstractButton>(Page(shown, 1), CRecurrenceRuleWeeklyDlg::kMondayId + n)
                                 ->isChecked());
    });
    EXPECT_EQ(count, GetParam().count);
    EXPECT_EQ(checked, std::vector<UINT> {GetParam().checked});
    EXPECT_EQ(endDate, GetParam().endDate);
    EXPECT_EQ(weekly, (std::vector<bool> {false, false, true, false, false, false, false})) << "Wednesday";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecurrenceShows,
    ::testing::Values(ShowRow {"ThreeOccurrences", BCGP_RECURRENCE_RULE_LIMIT_COUNT, "3", R::kEndAfterId, "2031-05-01"},
                      ShowRow {"NoEnd", BCGP_RECURRENCE_RULE_LIMIT_NONE, "10", R::kNoEndId, "2031-05-01"},
                      ShowRow {"ByDate", BCGP_RECURRENCE_RULE_LIMIT_DATE, "10", R::kEndById, "2032-02-02"}),
    RowName<ShowRow>);

// ---- The appointment dialog takes the rule ---------------------------------------------------

TEST_F(RecurrenceDialog, ARecurrenceChosenInTheAppointmentDialogSwitchesAllDayOff)
{
    CTask task(COleDateTime(2030, 5, 1, 0, 0, 0), COleDateTime(2030, 5, 2, 0, 0, 0), "Standup",
               BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    task.SetAllDay(true);
    CAppointmentDlg appointment(nullptr, task, task.GetStart(), nullptr, FALSE, FALSE, FALSE, nullptr);
    bool allDayAfter = true;
    Run(appointment, [&](CDialog& shown) {
        // The recurrence dialog's own hands: weekly, then OK.
        m_prompt.QueueDialogScript([](CDialog& recurrence) {
            // This script is queued before the Recurrence button is clicked, since the click opens
            // the dialog and the script must be there to work it.
            Click(recurrence, R::kWeeklyId);
            // Half past eight differs from the task's midnight start, so the 8.5 hours found later
            // can only come from this dialog.
            calendartest::DialogTest::Edit(recurrence, R::kStartTimeId, QDateTime(QDate(2030, 5, 1), QTime(8, 30)), R::kCountId);
            return IDOK;
        });
        Click(shown, CAppointmentDlg::kRecurrenceId);
        // Read before OK: the box goes off as soon as the rule is taken, and the task itself
        // follows when the appointment is confirmed.
        allDayAfter = ControlOf<QAbstractButton>(shown, CAppointmentDlg::kAllDayId)->isChecked();
        Click(shown, IDOK);
    });
    EXPECT_FALSE(allDayAfter);
    ASSERT_NE(appointment.GetRecurrenceRule(), nullptr);
    EXPECT_EQ(appointment.GetRecurrenceRule()->GetID(), static_cast<DWORD>(BCGP_PLANNER_RULE_WEEKLY));
    EXPECT_NEAR(appointment.GetRecurrenceRule()->GetTimeStart().GetTotalHours(), 8.5, 1e-9);
    EXPECT_FALSE(task.IsAllDay());
}

}  // namespace
