/*
 * Lets the user edit the recurrence of an appointment: its times, its pattern and its range. The
 * constructor copies the given rule and builds a matching one for each other kind, so all editing
 * happens on rules the dialog owns. Each kind has a child page; SelectRulePage stores the page
 * being left into its rule, then shows the next page and hands it the rule of its kind. OnOK
 * checks everything, writes range and times to the current rule and ends the dialog. After that
 * GetRule returns the result, or null if the recurrence was removed.
 */
#include "itempanes/calendar/RecurrenceDlg.h"

#include "itempanes/DialogTemplates.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/userlocale.h"
#include "platform/logbook/logbook.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = kChild | BS_AUTOCHECKBOX;
constexpr DWORD kNumber = kChild | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kList = kChild | WS_VSCROLL | 0x0003 /* CBS_DROPDOWNLIST */;
// Without WS_VISIBLE the pages are created hidden, and SelectRulePage shows the one in use.
constexpr DWORD kPageStyle = WS_CHILD;
constexpr const char* kDateClass = "BCGPDateTimeCtrl";
constexpr const char* kNotValid = "The recurrence pattern is not valid.";
constexpr const char* kEndBeforeStart = "The end date you entered occured before the start date.";
constexpr const char* kExceptionsLost = "Any exceptions associated with this recurring appointment will be lost. Is "
                                        "this OK?";
// Upper bound for "every N days, weeks or months"; the pages refuse anything outside 1 to 1000.
constexpr int kMaxSpan = 1000;
constexpr UINT kMaxOccurrences = 999;
// The date-time span's range.
constexpr double kSpanLimit = 3615897.0;

// This table, kKindRadios and m_Pages run in the same order and are matched by position: position
// 2 is monthly in all of them. A new or moved kind must change in all three, or a radio button
// would open the wrong page for its rule.
const DWORD kRuleIDs[] = {BCGP_PLANNER_RULE_DAILY, BCGP_PLANNER_RULE_WEEKLY, BCGP_PLANNER_RULE_MONTHLY,
                          BCGP_PLANNER_RULE_YEARLY};
const UINT kKindRadios[] = {CRecurrenceDlg::kDailyId, CRecurrenceDlg::kWeeklyId, CRecurrenceDlg::kMonthlyId,
                            CRecurrenceDlg::kYearlyId};

// The frame shared by the four pages, to which each page template adds its controls.
DialogTemplate PageTemplate()
{
    DialogTemplate d;
    d.style = kPageStyle;
    d.cx = 250;
    d.cy = 62;
    d.fontFace = "MS Shell Dlg";
    return d;
}

DialogTemplate DailyTemplate()
{
    DialogTemplate d = PageTemplate();
    auto& i = d.items;
    i.emplace_back("Button", "E&very", CRecurrenceRuleDailyDlg::kEveryId, kRadio | WS_GROUP, 4, 6, 40, 10);
    i.emplace_back("Edit", "1", CRecurrenceRuleDailyDlg::kDaysId, kNumber, 46, 4, 30, 12);
    // Labels and group boxes that no code looks up carry the id 0xFFFF, so they may share it.
    i.emplace_back("Static", "day(s)", 0xFFFF, kLabel, 80, 6, 40, 8);
    i.emplace_back("Button", "Every wee&kday", CRecurrenceRuleDailyDlg::kWeekdaysId, kRadio, 4, 22, 80, 10);
    return d;
}

// The argument of value_or is evaluated even when the locale supplies a name, so weekday must lie
// in 1 to 7 in every case or the array is read out of bounds.
std::string DayName(int weekday)   // 1 Sunday to 7 Saturday
{
    static const char* const english[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
    return GetUserLocale().GetDayName(weekday).value_or(english[weekday - 1]);
}

// Takes 1 to 12, and as in DayName the range matters even when the locale has the name.
std::string MonthName(int month)
{
    static const char* const english[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    return GetUserLocale().GetMonthName(month).value_or(english[month - 1]);
}

DialogTemplate WeeklyTemplate()
{
    DialogTemplate d = PageTemplate();
    auto& i = d.items;
    i.emplace_back("Static", "Re&cur every", 0xFFFF, kLabel, 4, 6, 44, 8);
    i.emplace_back("Edit", "1", CRecurrenceRuleWeeklyDlg::kWeeksId, kNumber, 50, 4, 30, 12);
    i.emplace_back("Static", "week(s) on:", 0xFFFF, kLabel, 84, 6, 50, 8);
    // The boxes stand four to a row and their ids run on from kMondayId, so n is at once position
    // and day number. For n = 5, Saturday, the place is x = 4 + 60 * 1 = 64 and y = 22 + 14 * 1 =
    // 36. The captions stay empty until OnInitDialog fills in the day names.
    for (int n = 0; n < 7; ++n)
        i.emplace_back("Button", "", CRecurrenceRuleWeeklyDlg::kMondayId + static_cast<UINT>(n), kCheck,
                       4 + 60 * (n % 4), 22 + 14 * (n / 4), 58, 10);
    return d;
}

DialogTemplate MonthlyTemplate()
{
    DialogTemplate d = PageTemplate();
    auto& i = d.items;
    using M = CRecurrenceRuleMonthlyDlg;
    // The radio buttons of both forms fall into one group, since no later control on the page has
    // WS_GROUP; giving it to one of the fields between them would stop the buttons from excluding
    // each other.
    i.emplace_back("Button", "D&ay", M::kDayFormId, kRadio | WS_GROUP, 4, 6, 30, 10);
    i.emplace_back("Edit", "1", M::kDayId, kNumber, 36, 4, 24, 12);
    i.emplace_back("Static", "of every", 0xFFFF, kLabel, 64, 6, 30, 8);
    i.emplace_back("Edit", "1", M::kDayMonthsId, kNumber, 96, 4, 24, 12);
    i.emplace_back("Static", "month(s)", 0xFFFF, kLabel, 124, 6, 36, 8);
    i.emplace_back("Button", "Th&e", M::kTypeFormId, kRadio, 4, 26, 30, 10);
    i.emplace_back("ComboBox", "", M::kOrdinalId, kList, 36, 24, 50, 80);
    i.emplace_back("ComboBox", "", M::kKindId, kList, 90, 24, 64, 120);
    i.emplace_back("Static", "of every", 0xFFFF, kLabel, 158, 26, 30, 8);
    i.emplace_back("Edit", "1", M::kTypeMonthsId, kNumber, 190, 24, 24, 12);
    i.emplace_back("Static", "month(s)", 0xFFFF, kLabel, 216, 26, 32, 8);
    return d;
}

DialogTemplate YearlyTemplate()
{
    DialogTemplate d = PageTemplate();
    auto& i = d.items;
    using Y = CRecurrenceRuleYearlyDlg;
    i.emplace_back("Button", "E&very", Y::kDayFormId, kRadio | WS_GROUP, 4, 6, 36, 10);
    i.emplace_back("ComboBox", "", Y::kMonthId, kList, 42, 4, 64, 160);
    i.emplace_back("Edit", "1", Y::kDayId, kNumber, 110, 4, 24, 12);
    i.emplace_back("Button", "Th&e", Y::kTypeFormId, kRadio, 4, 26, 36, 10);
    i.emplace_back("ComboBox", "", Y::kOrdinalId, kList, 42, 24, 50, 80);
    i.emplace_back("ComboBox", "", Y::kKindId, kList, 96, 24, 64, 120);
    i.emplace_back("Static", "of", 0xFFFF, kLabel, 164, 26, 10, 8);
    i.emplace_back("ComboBox", "", Y::kTypeMonthId, kList, 176, 24, 64, 160);
    return d;
}

DialogTemplate RecurrenceTemplate()
{
    using R = CRecurrenceDlg;
    DialogTemplate d = itempanes::ModalTemplate(276, 222, "Appointment Recurrence");
    auto& i = d.items;
    i.emplace_back("Button", "Appointment time", 0xFFFF, kLabel | BS_GROUPBOX, 6, 4, 264, 36);
    i.emplace_back("Static", "S&tart:", 0xFFFF, kLabel, 12, 18, 24, 8);
    i.emplace_back(kDateClass, "", R::kStartTimeId, kChild, 38, 16, 50, 12);
    i.emplace_back("Static", "E&nd:", 0xFFFF, kLabel, 94, 18, 20, 8);
    i.emplace_back(kDateClass, "", R::kEndTimeId, kChild, 116, 16, 50, 12);
    i.emplace_back("Static", "D&uration:", 0xFFFF, kLabel, 172, 18, 34, 8);
    i.emplace_back("BCGPDurationCtrl", "", R::kDurationId, kChild, 208, 16, 56, 12);
    i.emplace_back("Button", "Recurrence pattern", 0xFFFF, kLabel | BS_GROUPBOX, 6, 44, 264, 84);
    i.emplace_back("Button", "&Daily", R::kDailyId, kRadio | WS_GROUP, 12, 56, 40, 10);
    i.emplace_back("Button", "&Weekly", R::kWeeklyId, kRadio, 12, 72, 40, 10);
    i.emplace_back("Button", "&Monthly", R::kMonthlyId, kRadio, 12, 88, 40, 10);
    i.emplace_back("Button", "&Yearly", R::kYearlyId, kRadio, 12, 104, 40, 10);
    // An empty label that only marks where the pages go; OnInitDialog reads its position.
    i.emplace_back("Static", "", R::kPlaceId, kLabel, 58, 54, 208, 70);
    i.emplace_back("Button", "Range of recurrence", 0xFFFF, kLabel | BS_GROUPBOX, 6, 132, 264, 64);
    i.emplace_back("Static", "&Start:", 0xFFFF, kLabel, 12, 146, 24, 8);
    i.emplace_back(kDateClass, "", R::kRangeStartId, kChild, 38, 144, 76, 12);
    i.emplace_back("Button", "N&o end date", R::kNoEndId, kRadio | WS_GROUP, 124, 144, 70, 10);
    i.emplace_back("Button", "End a&fter:", R::kEndAfterId, kRadio, 124, 160, 50, 10);
    // WS_GROUP here starts a new group, so "End by" is not in the same group as the two range
    // buttons before it. CheckLimit therefore sets all three buttons itself.
    i.emplace_back("Edit", "10", R::kCountId, kNumber | WS_GROUP, 176, 158, 30, 12);
    i.emplace_back("Static", "occurrences", 0xFFFF, kLabel, 210, 160, 50, 8);
    i.emplace_back("Button", "End &by:", R::kEndById, kRadio, 124, 176, 50, 10);
    i.emplace_back(kDateClass, "", R::kEndDateId, kChild, 176, 174, 76, 12);
    i.emplace_back("Button", "OK", IDOK, kChild | WS_GROUP | BS_DEFPUSHBUTTON, 6, 202, 50, 14);
    i.emplace_back("Button", "Cancel", IDCANCEL, kChild, 60, 202, 50, 14);
    i.emplace_back("Button", "&Remove Recurrence", R::kRemoveId, kChild, 114, 202, 80, 14);
    i.emplace_back("Button", "&Help", R::kHelpId, kChild, 220, 202, 50, 14);
    return d;
}

// The list position is stored in the rule as it stands, cast to the day-type enumeration, and
// shown again by the same number. The order is therefore part of the data: 0 is "first" and 4 is
// "last".
const std::vector<std::string>& Ordinals()
{
    static const std::vector<std::string> texts = {"first", "second", "third", "fourth", "last"};
    return texts;
}

// "day", "weekday", "weekend day", then Monday to Sunday: the day kinds.
std::vector<std::string> DayKinds()
{
    std::vector<std::string> texts = {"day", "weekday", "weekend day"};
    // The three general kinds take positions 0 to 2, so Monday lands at 3 and Sunday at 9, the
    // values KindOf returns. DayName counts from Sunday, so n = 0 asks for 2, Monday, while n = 6
    // would ask for 8 and is turned into 1, Sunday.
    for (int n = 0; n < 7; ++n)
        texts.push_back(DayName(n % 7 + 2 > 7 ? 1 : n + 2));
    return texts;
}

// January is at position 0 while the rules count months from 1, hence the - 1 and + 1 wherever the
// yearly page uses these lists.
std::vector<std::string> MonthNames()
{
    std::vector<std::string> texts;
    for (int month = 1; month <= 12; ++month)
        texts.push_back(MonthName(month));
    return texts;
}

// Drops the time of day, so that dates compare by day alone.
COleDateTime Midnight(const COleDateTime& t)
{
    return COleDateTime(t.GetYear(), t.GetMonth(), t.GetDay(), 0, 0, 0);
}

bool IsValid(const COleDateTime& t) { return t.GetStatus() == COleDateTime::valid; }

// Day-kind value (3 Monday ... 9 Sunday) of a date.
BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY KindOf(const COleDateTime& date)
{
    // Monday, 2, becomes 3 and Saturday, 7, becomes 8; Sunday, 1, would come out as 2, "weekend
    // day", and so gets 9 explicitly.
    const int weekday = date.GetDayOfWeek();   // 1 Sunday
    return static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(weekday == 1 ? 9 : weekday + 1);
}

// The same day and month a year later (28 February for 29 February).
COleDateTime YearAfter(const COleDateTime& date)
{
    const int year = date.GetYear() + 1;
    // For 29 February 2024 the next year's February has 28 days, so min(29, 28) gives 28 February
    // 2025. All other dates keep their day.
    const int day = std::min(date.GetDay(), CDate::dpm(year, date.GetMonth()));
    return COleDateTime(year, date.GetMonth(), day, 0, 0, 0);
}

// The whole number in a control's text, blanks around it allowed.
std::optional<int> WholeNumber(const CWnd* pControl)
{
    const std::string text = pControl ? pControl->GetWindowText() : std::string();
    const char* first = text.data();
    const char* last = first + text.size();
    // Only space characters are skipped, since from_chars itself accepts no leading blanks.
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // The whole text must be used up: " 12 " gives 12, while "12a", "+5", an empty text and a
    // number too large for int give nothing. "-5" is accepted as a number, so callers check the
    // range themselves.
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

void Tell(const std::string& text)
{
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
}

// The page templates are registered here along with the main one, because the pages are created
// from this dialog and do not register anything themselves.
void RegisterTemplates()
{
    itempanes::RegisterTemplateOnce(CRecurrenceDlg::kTemplateId, RecurrenceTemplate);
    itempanes::RegisterTemplateOnce(CRecurrenceRuleDailyDlg::kTemplateId, DailyTemplate);
    itempanes::RegisterTemplateOnce(CRecurrenceRuleWeeklyDlg::kTemplateId, WeeklyTemplate);
    itempanes::RegisterTemplateOnce(CRecurrenceRuleMonthlyDlg::kTemplateId, MonthlyTemplate);
    itempanes::RegisterTemplateOnce(CRecurrenceRuleYearlyDlg::kTemplateId, YearlyTemplate);
}

}  // namespace

// ---- The page base ----------------------------------------------------------------------------

BOOL CRecurrenceRuleDlg::CreatePage(CWnd* parent)
{
    // The base class has no template and answers 0, so a page class must override GetDialogID to
    // be creatable.
    const UINT id = GetDialogID();
    if (id == 0)
        return FALSE;
    return Create(id, parent);
}

// The page keeps a plain pointer and does not own the rule. The rule belongs to the dialog's
// m_Rules and must live as long as the page may call UpdateRule.
void CRecurrenceRuleDlg::SetRule(CBCGPRecurrenceBaseRule* pRule)
{
    m_pRule = pRule;
}

// Pages override this to move their fields into the rule; FALSE means the entries are not
// acceptable. The base has no fields and only reports whether a rule is set.
BOOL CRecurrenceRuleDlg::UpdateRule(const COleDateTime&)
{
    return m_pRule != nullptr;
}

UINT CRecurrenceRuleDlg::GetDialogID() const
{
    QBX_ASSERT(false && "FALSE");
    return 0;
}

// Enter or Escape inside a page would otherwise end the page alone. Passing the command to the
// parent as a button click lets the whole dialog decide.
void CRecurrenceRuleDlg::OnOK()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void CRecurrenceRuleDlg::OnCancel()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// On failure the message is shown, the focus goes to the field and value stays as it was. A number
// that is merely out of range is not reported here; the page then returns FALSE and OnOK of the
// main dialog tells the user.
bool CRecurrenceRuleDlg::ReadNumber(UINT id, int& value)
{
    CWnd* pEdit = GetDlgItem(id);
    const std::optional<int> number = WholeNumber(pEdit);
    if (!number) {
        Tell("Please enter an integer.");
        if (pEdit)
            pEdit->SetFocus();
        return false;
    }
    value = *number;
    return true;
}

void CRecurrenceRuleDlg::SetNumber(UINT id, int value)
{
    if (CWnd* pEdit = GetDlgItem(id))
        pEdit->SetWindowText(std::to_string(value).c_str());
}

// A missing control or one that is no button counts as unchecked.
bool CRecurrenceRuleDlg::IsChecked(UINT id) const
{
    auto* pButton = dynamic_cast<CButton*>(GetDlgItem(id));
    return pButton && pButton->GetCheck() == BST_CHECKED;
}

void CRecurrenceRuleDlg::Check(UINT id, bool checked)
{
    if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(id)))
        pButton->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

void CRecurrenceRuleDlg::Enable(const std::vector<UINT>& ids, bool enable)
{
    for (UINT id : ids)
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(enable ? TRUE : FALSE);
}

// Gives -1 for a missing list as well as for one without a selection; callers that store the index
// raise it to 0, the first entry.
int CRecurrenceRuleDlg::GetListIndex(UINT id) const
{
    auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(id));
    return pList ? pList->GetCurSel() : -1;
}

void CRecurrenceRuleDlg::SetListIndex(UINT id, int index)
{
    if (auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(id)))
        pList->SetCurSel(index);
}

void CRecurrenceRuleDlg::FillList(UINT id, const std::vector<std::string>& texts)
{
    auto* pList = dynamic_cast<CComboBox*>(GetDlgItem(id));
    if (!pList)
        return;
    // Emptying first keeps the positions equal to those in texts, even if the list is filled
    // again.
    pList->ResetContent();
    for (const std::string& text : texts)
        pList->AddString(text.c_str());
}

// ---- Daily ------------------------------------------------------------------------------------

void CRecurrenceRuleDailyDlg::SetRule(CBCGPRecurrenceBaseRule* pRule)
{
    CRecurrenceRuleDlg::SetRule(pRule);
    auto* pDaily = dynamic_cast<CBCGPRecurrenceRuleDaily*>(pRule);
    if (!pDaily)
        return;
    // The number goes in before the radio buttons are set. Changing the text raises EN_CHANGE, for
    // which OnCommand selects "Every"; in the opposite order a weekdays rule would be shown as
    // "every N days".
    SetNumber(kDaysId, pDaily->GetSpan());
    const bool bWeekdays = pDaily->GetType() == BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS;
    Check(kWeekdaysId, bWeekdays);
    Check(kEveryId, !bWeekdays);
}

// The day count must be a number from 1 to 1000 even when "Every weekday" is selected, and it is
// stored in both cases. Nothing is written to the rule until all checks have passed.
BOOL CRecurrenceRuleDailyDlg::UpdateRule(const COleDateTime&)
{
    auto* pDaily = dynamic_cast<CBCGPRecurrenceRuleDaily*>(m_pRule);
    int days = 0;
    if (!pDaily || !ReadNumber(kDaysId, days) || days < 1 || days > kMaxSpan)
        return FALSE;
    pDaily->SetSpan(days);
    pDaily->SetType(IsChecked(kWeekdaysId) ? BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS : BCGP_REC_RULE_DAILY_TYPE_DAY);
    return TRUE;
}

// Only the first change acts, since after it "Every" is already checked and the command goes on to
// the base class. Both buttons are set here because no click took place that would switch them.
BOOL CRecurrenceRuleDailyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Typing a day count means "every N days".
    if (LOWORD(wParam) == kDaysId && HIWORD(wParam) == EN_CHANGE && !IsChecked(kEveryId)) {
        Check(kEveryId, true);
        Check(kWeekdaysId, false);
        return TRUE;
    }
    return CRecurrenceRuleDlg::OnCommand(wParam, lParam);
}

// ---- Weekly -----------------------------------------------------------------------------------

BOOL CRecurrenceRuleWeeklyDlg::OnInitDialog()
{
    CRecurrenceRuleDlg::OnInitDialog();
    // The planner's week-day names 0 (Monday) to 6 (Sunday).
    for (int n = 0; n < 7; ++n)
        if (CWnd* pBox = GetDlgItem(kMondayId + static_cast<UINT>(n)))
            pBox->SetWindowText(DayName(n == 6 ? 1 : n + 2).c_str());
    return TRUE;
}

void CRecurrenceRuleWeeklyDlg::SetRule(CBCGPRecurrenceBaseRule* pRule)
{
    CRecurrenceRuleDlg::SetRule(pRule);
    auto* pWeekly = dynamic_cast<CBCGPRecurrenceRuleWeekly*>(pRule);
    if (!pWeekly)
        return;
    SetNumber(kWeeksId, pWeekly->GetSpan());
    // Bit n of the rule's day mask belongs to box n, with Monday as bit 0.
    for (int n = 0; n < 7; ++n)
        Check(kMondayId + static_cast<UINT>(n), (pWeekly->GetDays() & (1u << n)) != 0);
}

BOOL CRecurrenceRuleWeeklyDlg::UpdateRule(const COleDateTime&)
{
    auto* pWeekly = dynamic_cast<CBCGPRecurrenceRuleWeekly*>(m_pRule);
    int weeks = 0;
    if (!pWeekly || !ReadNumber(kWeeksId, weeks) || weeks < 1 || weeks > kMaxSpan)
        return FALSE;
    DWORD days = 0;
    // Builds the mask SetRule reads: Monday and Friday ticked give bits 0 and 4, 1 + 16 = 17.
    for (int n = 0; n < 7; ++n)
        if (IsChecked(kMondayId + static_cast<UINT>(n)))
            days |= 1u << n;
    pWeekly->SetSpan(weeks);
    // The mask is stored even when it is empty and FALSE is returned. A user who leaves the page
    // with no day ticked thus finds it that way on coming back, while OnOK refuses the pattern.
    pWeekly->SetDays(days);
    return days != 0;
}

// ---- Monthly ----------------------------------------------------------------------------------

BOOL CRecurrenceRuleMonthlyDlg::OnInitDialog()
{
    // The lists have to be filled before SetRule runs, as it selects entries by position.
    CRecurrenceRuleDlg::OnInitDialog();
    FillList(kOrdinalId, Ordinals());
    FillList(kKindId, DayKinds());
    return TRUE;
}

void CRecurrenceRuleMonthlyDlg::SetRule(CBCGPRecurrenceBaseRule* pRule)
{
    CRecurrenceRuleDlg::SetRule(pRule);
    auto* pMonthly = dynamic_cast<CBCGPRecurrenceRuleMonthly*>(pRule);
    if (!pMonthly)
        return;
    // The fields of both forms are filled, whichever is in use, so that switching the form shows
    // the rule's own values. The radio buttons come next and EnableForm last, because it reads
    // them.
    SetNumber(kDayId, pMonthly->GetDay());
    SetNumber(kDayMonthsId, pMonthly->GetDaySpan());
    SetListIndex(kOrdinalId, pMonthly->GetDayTypeDay());
    SetListIndex(kKindId, pMonthly->GetDayTypeWeekDay());
    SetNumber(kTypeMonthsId, pMonthly->GetDayTypeSpan());
    const bool bType = pMonthly->GetType() != BCGP_REC_RULE_MONTHLY_TYPE_DAY;
    Check(kTypeFormId, bType);
    Check(kDayFormId, !bType);
    EnableForm();
}

BOOL CRecurrenceRuleMonthlyDlg::UpdateRule(const COleDateTime&)
{
    auto* pMonthly = dynamic_cast<CBCGPRecurrenceRuleMonthly*>(m_pRule);
    if (!pMonthly)
        return FALSE;
    int months = 0;
    if (IsChecked(kDayFormId)) {
        int day = 0;
        // The checks stop at the first failure, so one bad field brings up one message from
        // ReadNumber and the second field is not read.
        if (!ReadNumber(kDayId, day) || !ReadNumber(kDayMonthsId, months) || day < 1 || day > 31 || months < 1 ||
            months > kMaxSpan)
            return FALSE;
        // This only informs; the day is stored as entered. Day 30 brings the message because of
        // February, day 28 does not, as each month has it. The message also appears when the user
        // switches to another kind, since SelectRulePage calls UpdateRule too.
        if (day > 28) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Some months have fewer than %d days. For these months, the occurrence will fall on the "
                          "last day of the month.",
                          day);
            Tell(text);
        }
        pMonthly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAY);
        pMonthly->SetDay(day);
        pMonthly->SetDaySpan(months);
        return TRUE;
    }
    if (!ReadNumber(kTypeMonthsId, months) || months < 1 || months > kMaxSpan)
        return FALSE;
    pMonthly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
    // Without a selection the index is -1, which is no value of the enumeration; it is stored as
    // 0, "first", and likewise "day" for the kind.
    pMonthly->SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(std::max(GetListIndex(kOrdinalId), 0)));
    pMonthly->SetDayTypeWeekDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(std::max(GetListIndex(kKindId), 0)));
    pMonthly->SetDayTypeSpan(months);
    return TRUE;
}

// Leaves only the fields of the selected form usable. It takes its answer from the radio buttons,
// so it must be called after each change to them.
void CRecurrenceRuleMonthlyDlg::EnableForm()
{
    const bool bDay = IsChecked(kDayFormId);
    Enable({kDayId, kDayMonthsId}, bDay);
    Enable({kOrdinalId, kKindId, kTypeMonthsId}, !bDay);
}

BOOL CRecurrenceRuleMonthlyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL handled = CRecurrenceRuleDlg::OnCommand(wParam, lParam);
    // An automatic radio button has already switched when BN_CLICKED arrives, so EnableForm sees
    // the new choice.
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kDayFormId || LOWORD(wParam) == kTypeFormId))
        EnableForm();
    return handled;
}

// ---- Yearly -----------------------------------------------------------------------------------

BOOL CRecurrenceRuleYearlyDlg::OnInitDialog()
{
    CRecurrenceRuleDlg::OnInitDialog();
    FillList(kMonthId, MonthNames());
    FillList(kTypeMonthId, MonthNames());
    FillList(kOrdinalId, Ordinals());
    FillList(kKindId, DayKinds());
    return TRUE;
}

void CRecurrenceRuleYearlyDlg::SetRule(CBCGPRecurrenceBaseRule* pRule)
{
    CRecurrenceRuleDlg::SetRule(pRule);
    auto* pYearly = dynamic_cast<CBCGPRecurrenceRuleYearly*>(pRule);
    if (!pYearly)
        return;
    SetNumber(kDayId, pYearly->GetDay());
    // The rule counts months from 1 and the list from 0: May is 5 in the rule and entry 4 here.
    SetListIndex(kMonthId, pYearly->GetDayMonth() - 1);
    SetListIndex(kOrdinalId, pYearly->GetDayTypeDay());
    SetListIndex(kKindId, pYearly->GetDayTypeWeekDay());
    SetListIndex(kTypeMonthId, pYearly->GetDayTypeMonth() - 1);
    // Yearly rules use the same two type constants as monthly ones; anything other than the day
    // type is shown as the second form.
    const bool bType = pYearly->GetType() != BCGP_REC_RULE_MONTHLY_TYPE_DAY;
    Check(kTypeFormId, bType);
    Check(kDayFormId, !bType);
    EnableForm();
}

BOOL CRecurrenceRuleYearlyDlg::UpdateRule(const COleDateTime& start)
{
    auto* pYearly = dynamic_cast<CBCGPRecurrenceRuleYearly*>(m_pRule);
    if (!pYearly)
        return FALSE;
    if (IsChecked(kDayFormId)) {
        int day = 0;
        const int month = std::max(GetListIndex(kMonthId), 0) + 1;
        if (!ReadNumber(kDayId, day) || day < 1 || day > 31)
            return FALSE;
        // The day must exist in the chosen month in the year of the start date: 29 February passes
        // for a start in 2024 but not in 2023. A zero date means there is no start to check
        // against; SelectRulePage passes it when a page is left, so then only the range 1 to 31
        // counts.
        if (start.m_dt != 0 && day > CDate::dpm(start.GetYear(), month))
            return FALSE;
        pYearly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAY);
        pYearly->SetDayMonth(month);
        pYearly->SetDay(day);
        return TRUE;
    }
    // This form has no number to check, since everything comes from lists, and so it always
    // succeeds.
    pYearly->SetType(BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE);
    pYearly->SetDayTypeDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY>(std::max(GetListIndex(kOrdinalId), 0)));
    pYearly->SetDayTypeWeekDay(static_cast<BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY>(std::max(GetListIndex(kKindId), 0)));
    pYearly->SetDayTypeMonth(std::max(GetListIndex(kTypeMonthId), 0) + 1);
    return TRUE;
}

void CRecurrenceRuleYearlyDlg::EnableForm()
{
    const bool bDay = IsChecked(kDayFormId);
    Enable({kMonthId, kDayId}, bDay);
    Enable({kOrdinalId, kKindId, kTypeMonthId}, !bDay);
}

BOOL CRecurrenceRuleYearlyDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL handled = CRecurrenceRuleDlg::OnCommand(wParam, lParam);
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kDayFormId || LOWORD(wParam) == kTypeFormId))
        EnableForm();
    return handled;
}

// ---- The dialog -------------------------------------------------------------------------------

CRecurrenceDlg::CRecurrenceDlg(const CBCGPRecurrenceBaseRule& rule, BOOL allowRemove, BOOL warnExceptions,
                               CWnd* parent)
    : CDialog(kTemplateId, parent), m_bAllowRemove(allowRemove), m_bWarnExceptions(warnExceptions)
{
    RegisterTemplates();
    m_RuleIDs.assign(std::begin(kRuleIDs), std::end(kRuleIDs));
    // The rules of the other kinds take over this start and the times, so changing the kind starts
    // from the same appointment.
    const COleDateTime start = rule.GetDateStart();
    for (DWORD id : m_RuleIDs) {
        if (id == rule.GetID()) {
            // A copy, so that cancelling leaves the caller's rule untouched.
            m_Rules[id] = rule.CreateCopy();
            m_ID = id;
            continue;
        }
        // The other kinds get a pattern that fits the start date. For Wednesday, 15 May 2024, the
        // weekly rule gets (4 + 5) % 7 = 2, thus bit 2 for Wednesday; the monthly one gets day 15
        // and kind 5, Wednesday; the yearly one gets 15 May.
        std::unique_ptr<CBCGPRecurrenceBaseRule> pRule = CBCGPRecurrenceBaseRule::CreateRule(id);
        pRule->SetDateStart(start);
        pRule->SetTimeInterval(rule.GetTimeStart(), rule.GetDuration());
        if (auto* pWeekly = dynamic_cast<CBCGPRecurrenceRuleWeekly*>(pRule.get())) {
            // Bit 0 Monday ... bit 6 Sunday.
            pWeekly->SetDays(1u << ((start.GetDayOfWeek() + 5) % 7));
        } else if (auto* pMonthly = dynamic_cast<CBCGPRecurrenceRuleMonthly*>(pRule.get())) {
            pMonthly->SetDay(start.GetDay());
            pMonthly->SetDayTypeWeekDay(KindOf(start));
        } else if (auto* pYearly = dynamic_cast<CBCGPRecurrenceRuleYearly*>(pRule.get())) {
            pYearly->SetDate(start.GetMonth(), start.GetDay());
            pYearly->SetDayTypeWeekDay(KindOf(start));
            pYearly->SetDayTypeMonth(start.GetMonth());
        }
        m_Rules[id] = std::move(pRule);
    }
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number. Rules without a count leave the member at its default.
    if (rule.GetLimitType() == BCGP_RECURRENCE_RULE_LIMIT_COUNT)
        m_nOccurrences = static_cast<UINT>(std::max(rule.GetLimitCount(), 0));
}

CRecurrenceDlg::~CRecurrenceDlg() = default;

CBCGPRecurrenceBaseRule* CRecurrenceDlg::Rule(DWORD id) const
{
    // Rules are stored at the index of their id. An id beyond the end gives null, and so does a
    // rule that OnRemove has reset.
    return id < m_Rules.size() ? m_Rules[id].get() : nullptr;
}

// The dialog keeps ownership, so the pointer is good only while the dialog object exists. After
// IDOK a null result means that the user removed the recurrence.
CBCGPRecurrenceBaseRule* CRecurrenceDlg::GetRule() const
{
    QBX_ASSERT(m_ID > 0 && "m_ID > 0");
    return Rule(m_ID);
}

bool CRecurrenceDlg::IsChecked(UINT id) const
{
    auto* pButton = dynamic_cast<CButton*>(GetDlgItem(id));
    return pButton && pButton->GetCheck() == BST_CHECKED;
}

// Sets all three range buttons by hand. This also covers the calls where nobody clicked, such as
// typing a count or the initial display.
void CRecurrenceDlg::CheckLimit(UINT id)
{
    for (UINT each : {kNoEndId, kEndAfterId, kEndById})
        if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(each)))
            pButton->SetCheck(each == id ? BST_CHECKED : BST_UNCHECKED);
}

COleDateTime CRecurrenceDlg::YearAfterStart() const
{
    const COleDateTime start = m_RangeStart.GetDate();
    // An invalid start is returned as it is, because YearAfter needs a real year, month and day to
    // work with.
    return IsValid(start) ? YearAfter(start) : start;
}

// Writes the count to its field with m_bShowing set, so that OnCommand does not take the change
// for typing and select "End after". The flag is false on return, even if the caller had set it.
void CRecurrenceDlg::ShowMembers()
{
    m_bShowing = true;
    if (CWnd* pCount = GetDlgItem(kCountId))
        pCount->SetWindowText(std::to_string(m_nOccurrences).c_str());
    m_bShowing = false;
}

// Accepts 1 to 999 and stores the count only then. Its callers run it whichever range form is
// selected, so a bad count keeps the dialog open even with "No end date".
bool CRecurrenceDlg::ReadMembers()
{
    CWnd* pCount = GetDlgItem(kCountId);
    const std::optional<int> count = WholeNumber(pCount);
    if (!count || *count < 1 || *count > static_cast<int>(kMaxOccurrences)) {
        Tell("Please enter an integer between 1 and " + std::to_string(kMaxOccurrences) + ".");
        if (pCount)
            pCount->SetFocus();
        return false;
    }
    m_nOccurrences = static_cast<UINT>(*count);
    return true;
}

void CRecurrenceDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kStartTimeId, m_StartTime);
    DDX_Control(dx, kEndTimeId, m_EndTime);
    DDX_Control(dx, kRangeStartId, m_RangeStart);
    DDX_Control(dx, kEndDateId, m_EndDate);
    DDX_Control(dx, kDurationId, m_Duration);
}

BOOL CRecurrenceDlg::OnInitDialog()
{
    SetHelpContext((GetHelpSiteAddress() + "/software/Calendar/recurring-events.html").c_str());
    // The base call runs DoDataExchange, which binds the date and duration members to their
    // controls; they cannot be set up before it.
    CDialog::OnInitDialog();
    // From here on OnCommand ignores the notifications that filling the controls causes.
    m_bShowing = true;
    const CBCGPRecurrenceBaseRule* pRule = Rule(m_ID);
    const COleDateTime start = pRule ? Midnight(pRule->GetDateStart()) : COleDateTime();
    m_RangeStart.SetState(CBCGPDateTimeCtrl::DTM_DATE | CBCGPDateTimeCtrl::DTM_DROPCALENDAR | CBCGPDateTimeCtrl::DTM_SPIN,
                          0xFF);
    m_RangeStart.SetDate(start);
    const UINT timeParts = CBCGPDateTimeCtrl::DTM_TIME | CBCGPDateTimeCtrl::DTM_SPIN;
    m_StartTime.SetState(timeParts, 0xFF);
    m_EndTime.SetState(timeParts, 0xFF);
    const COleDateTimeSpan timeStart = pRule ? pRule->GetTimeStart() : COleDateTimeSpan(0.0);
    const COleDateTimeSpan timeFinish = pRule ? pRule->GetTimeStart() + pRule->GetDuration() : COleDateTimeSpan(0.0);
    m_StartTime.SetDate(start + timeStart);
    m_EndTime.SetDate(start + timeFinish);
    m_EndDate.SetState(CBCGPDateTimeCtrl::DTM_DATE | CBCGPDateTimeCtrl::DTM_DROPCALENDAR | CBCGPDateTimeCtrl::DTM_SPIN,
                       0xFF);
    const bool bByDate = pRule && pRule->GetLimitType() == BCGP_RECURRENCE_RULE_LIMIT_DATE;
    // A rule without an end date still gets a proposal, one year after its start, ready for the
    // user to choose "End by".
    m_EndDate.SetDate(bByDate ? pRule->GetLimitDate() : YearAfter(start));
    m_Duration.SetState(DRTN_DAYS | DRTN_HOURS_MINS | DRTN_SPIN, DRTN_DAYS | DRTN_HOURS_MINS | DRTN_SPIN);
    COleDateTimeSpan duration = timeFinish - timeStart;
    // A span beyond the limit is marked invalid before it is passed on; OnOK then sees an invalid
    // duration and leaves the rule's times alone.
    if (std::fabs(duration.m_span) > kSpanLimit)
        duration.SetStatus(COleDateTimeSpan::invalid);
    m_Duration.SetDuration(duration);

    // The label's rectangle comes in screen coordinates, while the pages are children and are
    // placed in the dialog's client coordinates.
    CRect place(0, 0, 0, 0);
    if (CWnd* pPlace = GetDlgItem(kPlaceId)) {
        pPlace->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    m_Pages[0] = std::make_unique<CRecurrenceRuleDailyDlg>();
    m_Pages[1] = std::make_unique<CRecurrenceRuleWeeklyDlg>();
    m_Pages[2] = std::make_unique<CRecurrenceRuleMonthlyDlg>();
    m_Pages[3] = std::make_unique<CRecurrenceRuleYearlyDlg>();
    // All pages are created at once and stay for the life of the dialog; only their position is
    // set, their size comes from the template.
    for (auto& pPage : m_Pages) {
        pPage->CreatePage(this);
        pPage->SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowMembers();
    // ShowMembers has cleared the flag, so it is set again for the remaining controls.
    m_bShowing = true;
    if (pRule && pRule->GetLimitType() == BCGP_RECURRENCE_RULE_LIMIT_COUNT)
        CheckLimit(kEndAfterId);
    else if (bByDate)
        CheckLimit(kEndById);
    else
        CheckLimit(kNoEndId);
    if (CWnd* pRemove = GetDlgItem(kRemoveId))
        pRemove->EnableWindow(m_bAllowRemove);
    m_bShowing = false;
    // Finds the position of the rule's kind and selects it as a click would, which also shows the
    // first page. If the id is not in the list no page is shown, and OnOK reports an invalid
    // pattern.
    for (std::size_t n = 0; n < m_RuleIDs.size(); ++n) {
        if (m_RuleIDs[n] == m_ID) {
            OnKind(kKindRadios[n]);
            break;
        }
    }
    return TRUE;
}

void CRecurrenceDlg::SelectRulePage(int position)
{
    if (position < 0 || position >= static_cast<int>(m_RuleIDs.size()))
        return;
    // The kind can change before the old page is stored, because that page writes through its own
    // rule pointer and not through m_ID.
    m_ID = m_RuleIDs[static_cast<std::size_t>(position)];
    if (m_pCurrentPage) {
        // Leaving keeps what was entered; its validity is OK's to judge.
        m_pCurrentPage->UpdateRule(COleDateTime(0.0));
        m_pCurrentPage->ShowWindow(SW_HIDE);
    }
    m_pCurrentPage = m_Pages[static_cast<std::size_t>(position)].get();
    if (m_pCurrentPage) {
        m_pCurrentPage->ShowWindow(SW_SHOW);
        // SetRule fills the page from the rule, so a page that was left earlier shows the values
        // saved then. Clicking the kind already shown runs through the same steps and reads back
        // what was just stored.
        m_pCurrentPage->SetRule(Rule(m_ID));
    }
}

// Checks the given kind's button, clears the others and shows the matching page. OnInitDialog
// calls it without a click, so the buttons cannot be left to switch themselves.
void CRecurrenceDlg::OnKind(UINT id)
{
    for (std::size_t n = 0; n < std::size(kKindRadios); ++n) {
        if (auto* pButton = dynamic_cast<CButton*>(GetDlgItem(kKindRadios[n])))
            pButton->SetCheck(kKindRadios[n] == id ? BST_CHECKED : BST_UNCHECKED);
        if (kKindRadios[n] == id)
            SelectRulePage(static_cast<int>(n));
    }
}

void CRecurrenceDlg::OnRemove()
{
    if (!ReadMembers())
        return;
    // Dropping the current rule is the sign of removal: the dialog ends with IDOK and GetRule then
    // returns null.
    if (m_ID < m_Rules.size())
        m_Rules[m_ID].reset();
    EndDialog(IDOK);
}

// Start and duration lead and the end follows. The end control holds a date as well as a time: a
// start at 23:00 with 2 hours gives 01:00 on the next day. While either value is invalid the end
// stays as it is.
void CRecurrenceDlg::OnStartOrDuration()
{
    const COleDateTime start = m_StartTime.GetDate();
    const COleDateTimeSpan duration = m_Duration.GetDuration();
    if (!IsValid(start) || duration.GetStatus() != COleDateTimeSpan::valid)
        return;
    m_bShowing = true;
    m_EndTime.SetDate(start + duration);
    m_bShowing = false;
}

// Here the end leads and the duration follows.
void CRecurrenceDlg::OnEndTime()
{
    COleDateTime start = m_StartTime.GetDate();
    const COleDateTime end = m_EndTime.GetDate();
    if (!IsValid(start) || !IsValid(end))
        return;
    m_bShowing = true;
    // An end before the start is pulled up to the start: with start 10:00 and end 09:00 the end
    // becomes 10:00 and the duration 0. The end is therefore read again from the control below.
    if (start > end)
        m_EndTime.SetDate(start);
    COleDateTimeSpan duration = m_EndTime.GetDate() - start;
    if (std::fabs(duration.m_span) > kSpanLimit)
        duration.SetStatus(COleDateTimeSpan::invalid);
    m_Duration.SetDuration(duration);
    m_bShowing = false;
}

BOOL CRecurrenceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // While the dialog fills its own controls, their notifications are swallowed; OK and Cancel
    // still pass.
    if (m_bShowing && id != IDOK && id != IDCANCEL)
        return TRUE;
    if (code == BN_CLICKED) {
        switch (id) {
        case kDailyId:
        case kWeeklyId:
        case kMonthlyId:
        case kYearlyId: OnKind(id); return TRUE;
        case kRemoveId: OnRemove(); return TRUE;
        // Choosing a range form puts the fields of the other forms back to their defaults, 10
        // occurrences and an end date one year after the start. "No end date" resets both, "End
        // after" only the date and "End by" only the count.
        case kNoEndId:
            CheckLimit(kNoEndId);
            m_nOccurrences = 10;
            m_EndDate.SetDate(YearAfterStart());
            ShowMembers();
            return TRUE;
        case kEndAfterId:
            CheckLimit(kEndAfterId);
            m_EndDate.SetDate(YearAfterStart());
            return TRUE;
        case kEndById:
            CheckLimit(kEndById);
            m_nOccurrences = 10;
            ShowMembers();
            return TRUE;
        // A change of the duration arrives as BN_CLICKED, those of the times as EN_CHANGE below.
        case kDurationId: OnStartOrDuration(); return TRUE;
        case kHelpId:
            ShowHelp((GetHelpSiteAddress() + "/software/Calendar/recurring-events.html").c_str());
            return TRUE;
        default: break;
        }
    }
    if (code == EN_CHANGE) {
        switch (id) {
        case kCountId:
            // Typing a count selects "End after". The test keeps further digits from resetting the
            // end date each time.
            if (!IsChecked(kEndAfterId)) {
                CheckLimit(kEndAfterId);
                m_EndDate.SetDate(YearAfterStart());
            }
            return TRUE;
        case kEndDateId:
            // In the same way a changed end date selects "End by" and resets the count, but only
            // on the first change.
            if (!IsChecked(kEndById)) {
                CheckLimit(kEndById);
                m_nOccurrences = 10;
                ShowMembers();
            }
            return TRUE;
        case kStartTimeId: OnStartOrDuration(); return TRUE;
        case kEndTimeId: OnEndTime(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Each failed check returns without EndDialog, so the user can correct the entry. The page may
// already have written its pattern by then, but only to the dialog's own rule, which the next OK
// overwrites.
void CRecurrenceDlg::OnOK()
{
    if (!ReadMembers())
        return;
    if (m_bWarnExceptions && AfxMessageBox(kExceptionsLost, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDCANCEL)
        return;
    const COleDateTime rangeStart = Midnight(m_RangeStart.GetDate());
    const COleDateTime startClock = m_StartTime.GetDate();
    // Only hour and minute count as the start time: 10:30:45 becomes 10:30. The date in that
    // control is ignored, since the day comes from the start of the range.
    const COleDateTimeSpan timeStart(0, startClock.GetHour(), startClock.GetMinute(), 0);
    const COleDateTimeSpan duration = m_Duration.GetDuration();
    // Invalid or oversized times do not stop OK; they only keep SetTimeInterval from being called
    // below, so the rule retains its former times. A valid but negative duration is refused.
    const bool bTimesValid = IsValid(startClock) && duration.GetStatus() == COleDateTimeSpan::valid &&
                             std::fabs((timeStart + duration).m_span) <= kSpanLimit;
    if (bTimesValid && duration.m_span < 0) {
        Tell(kEndBeforeStart);
        return;
    }
    // The real start date is passed this time, so the yearly page also checks the length of the
    // month. An end date equal to the start is accepted, because only a later start fails the
    // comparison.
    if (!m_pCurrentPage || !m_pCurrentPage->UpdateRule(rangeStart) ||
        (IsChecked(kEndById) && rangeStart > Midnight(m_EndDate.GetDate()))) {
        Tell(kNotValid);
        return;
    }
    CBCGPRecurrenceBaseRule* pRule = Rule(m_ID);
    if (!pRule)
        return;
    // m_nOccurrences was read by ReadMembers at the top and lies in 1 to 999, so the cast to int
    // loses nothing.
    if (IsChecked(kEndAfterId)) {
        pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_COUNT);
        pRule->SetLimitCount(static_cast<int>(m_nOccurrences));
    } else if (IsChecked(kEndById)) {
        pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_DATE);
        pRule->SetLimitDate(Midnight(m_EndDate.GetDate()));
    } else {
        pRule->SetLimitType(BCGP_RECURRENCE_RULE_LIMIT_NONE);
    }
    pRule->SetDateStart(rangeStart);
    if (bTimesValid)
        pRule->SetTimeInterval(timeStart, duration);
    // Called last, when pattern, limit, start date and times are all in the rule.
    pRule->CorrectStart();
    EndDialog(IDOK);
}
