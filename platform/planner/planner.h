// The planner's appointments, our own headless stand-in for the toolkit's
// planner: an appointment (start, finish, description, all-day switch, two
// colours) with at most one recurrence of one rule, the rule's occurrences
// (the next one after a date, the last one before a moment, whether a day
// is one), single occurrences of a series made as clones, the property list
// through which dialogs edit an appointment, and an archive form of our own.
// Values on one thread at a time (the user-interface thread in the program).
//
// Times are local wall-clock times (COleDateTime). A rule counts in days:
// an occurrence is a date, and every occurrence starts at the rule's time
// of day and lasts its duration, so a series keeps its hour across changes
// of daylight saving time.
//
// Rules, every N (at least 1) units counted from the rule's start date:
//   daily    every N days, or every working day (Monday to Friday)
//   weekly   every N weeks on the chosen weekdays; weeks begin on the rule's
//            first day of the week (Monday unless set)
//   monthly  every N months on a day of the month (a shorter month uses its
//            last day), or on the first to fourth or the last day, working
//            day, weekend day or named weekday of the month
//   yearly   every N years on a day of a month (a shorter month, February
//            of a common year, uses its last day), or on the first to
//            fourth or the last of a day kind (as monthly) in a month
// A series begins with the first day on or after the start date that the
// rule gives and ends never, after a number of occurrences or with the last
// one on or before a date. Weekdays are 1 Sunday to 7 Saturday; the weekly
// rule's SetDays mask has bit 0 Monday to bit 6 Sunday (the archive keeps
// bit 0 Sunday).
//
// Archive form (little-endian; texts in MFC's string form, afxarchive.h;
// a date-time is an int32 status, 0 valid, followed by its double of days
// since 30 December 1899; a span the same with its double of days):
//
//   appointment
//     int32      version, 1, or 2 when the rule uses a form that version 1
//                cannot hold (its fields follow the kind's version-1 ones)
//     date-time  start
//     date-time  finish
//     text       description
//     byte       all-day (0 or 1)
//     uint32     background, foreground and duration-bar colours
//                (0xFF000000: the view's default)
//     uint32     flags: bit 0 a recurrence follows; bit 1 the appointment
//                is a clone of one occurrence; bit 2 the recurrence's
//                cancelled dates follow (only with bit 0)
//     date-time  the occurrence's date, with bit 1
//     rule       with bit 0
//     uint32 n, then n date-times (midnight, ascending)   with bit 2
//   rule
//     uint32     rule identifier: 1 daily, 2 weekly, 3 monthly, 4 yearly
//     int32      version, 1
//     date-time  start date (midnight)
//     span       start time of day, span duration
//     int32      every
//     int32      limit: 0 none, 1 a count, 2 a date; int32 count;
//                date-time limit date
//     daily      version 2: int32 type (1 every working day)
//     weekly     uint32 weekday mask, int32 first day of the week (1 to 7)
//     monthly    int32 form (0 a day, 1 a weekday), int32 day, int32 week
//                (1 to 4, 5 the last), int32 weekday (1 to 7); version 2:
//                int32 day kind (BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY)
//     yearly     int32 month (1 to 12), int32 day; version 2: int32 type,
//                int32 ordinal (0 to 4), int32 day kind, int32 month of the
//                second form
//   A day of the month outside 1 to 31 is kept as read (the day a month
//   uses is then 1 or 31); every other value outside its range, an unknown
//   version or rule, a start that is not a valid date, and bytes cut short
//   raise CArchiveException (badSchema, endOfFile).
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/timetypes.h"
#include "platform/wintypes/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

enum BCGP_RECURRENCE_RULE_ID : DWORD {
    BCGP_PLANNER_RULE_DAILY = 1,
    BCGP_PLANNER_RULE_WEEKLY = 2,
    BCGP_PLANNER_RULE_MONTHLY = 3,
    BCGP_PLANNER_RULE_YEARLY = 4,
};

enum BCGP_RECURRENCE_RULE_LIMIT : std::int32_t {
    BCGP_RECURRENCE_RULE_LIMIT_NONE = 0,
    BCGP_RECURRENCE_RULE_LIMIT_COUNT = 1,
    BCGP_RECURRENCE_RULE_LIMIT_DATE = 2,
};

enum BCGP_REC_RULE_DAILY_TYPE : std::int32_t {
    BCGP_REC_RULE_DAILY_TYPE_DAY = 0,
    BCGP_REC_RULE_DAILY_TYPE_WEEKDAYS = 1,
};

enum BCGP_REC_RULE_MONTHLY_TYPE : std::int32_t {
    BCGP_REC_RULE_MONTHLY_TYPE_DAY = 0,
    BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE = 1,
};
using BCGP_REC_RULE_YEARLY_TYPE = BCGP_REC_RULE_MONTHLY_TYPE;

// The ordinal of the second monthly and yearly form.
enum BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY : std::int32_t {
    BCGP_REC_RULE_DAYTYPE_FIRST = 0,
    BCGP_REC_RULE_DAYTYPE_SECOND = 1,
    BCGP_REC_RULE_DAYTYPE_THIRD = 2,
    BCGP_REC_RULE_DAYTYPE_FOURTH = 3,
    BCGP_REC_RULE_DAYTYPE_LAST = 4,
};

// The day kind of the second form: any day, a working day (Monday to
// Friday), a weekend day, or one weekday.
enum BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY : std::int32_t {
    BCGP_REC_RULE_DAYTYPE_DAY = 0,
    BCGP_REC_RULE_DAYTYPE_WEEKDAY = 1,
    BCGP_REC_RULE_DAYTYPE_WEEKENDDAY = 2,
    BCGP_REC_RULE_DAYTYPE_MONDAY = 3,
    BCGP_REC_RULE_DAYTYPE_SUNDAY = 9,
};

// One rule of a recurrence. Dates are given and answered as date-times at
// midnight; a zero date-time (valid, 0) stands for "none".
class CBCGPRecurrenceBaseRule {
public:
    virtual ~CBCGPRecurrenceBaseRule() = default;

    virtual DWORD GetID() const = 0;
    virtual std::unique_ptr<CBCGPRecurrenceBaseRule> CreateCopy() const = 0;
    // A new rule of the identifier with its defaults (daily, every 1, from
    // 1 January 2000 at midnight, lasting one hour, no limit); null for an
    // unknown identifier.
    static std::unique_ptr<CBCGPRecurrenceBaseRule> CreateRule(DWORD id);

    // The date part of the value is kept.
    void SetDateStart(const COleDateTime& date);
    const COleDateTime& GetDateStart() const { return m_dtStart; }
    // The time of day of each occurrence's start (0 to less than a day)
    // and its duration (0 or more).
    void SetTimeInterval(const COleDateTimeSpan& start, const COleDateTimeSpan& duration);
    const COleDateTimeSpan& GetTimeStart() const { return m_spanStart; }
    const COleDateTimeSpan& GetDuration() const { return m_spanDuration; }
    // At least 1 (smaller values become 1).
    void SetEvery(int every) { m_nEvery = every < 1 ? 1 : every; }
    int GetEvery() const { return m_nEvery; }
    // Moves the start date to the first occurrence, when there is one; the
    // series keeps its dates.
    virtual void CorrectStart();
    void SetLimitType(BCGP_RECURRENCE_RULE_LIMIT type) { m_Limit = type; }
    BCGP_RECURRENCE_RULE_LIMIT GetLimitType() const { return m_Limit; }
    // The number of occurrences with a count limit (0 and less: none).
    void SetLimitCount(int count) { m_nLimitCount = count; }
    int GetLimitCount() const { return m_nLimitCount; }
    // The last date on which an occurrence may fall, with a date limit.
    void SetLimitDate(const COleDateTime& date);
    const COleDateTime& GetLimitDate() const { return m_dtLimit; }

    // The first occurrence; zero when the series has none.
    COleDateTime GetFirstOccurrence() const;
    // The first occurrence on a date after the date of dtPrev; zero when the
    // series ends before.
    virtual COleDateTime GetNextEventDay(const COleDateTime& dtPrev) const;
    // The date of the last occurrence whose start (its date at the rule's
    // time of day) lies strictly before the moment; zero when none does or
    // the moment is not valid. Found by arithmetic, not by walking.
    COleDateTime GetLastEventBefore(const COleDateTime& moment) const;
    // Whether the series has an occurrence on the date.
    bool IsOccurrence(const COleDateTime& date) const;

    virtual void Serialize(CArchive& ar);

protected:
    CBCGPRecurrenceBaseRule();
    CBCGPRecurrenceBaseRule(const CBCGPRecurrenceBaseRule&) = default;
    CBCGPRecurrenceBaseRule& operator=(const CBCGPRecurrenceBaseRule&) = default;

    // The kinds' arithmetic, on day numbers (1 January of year 1 is day 1)
    // and without the limits: the day of occurrence k (from 0), and how many
    // occurrences fall on or before a day.
    virtual long Occurrence(long k) const = 0;
    virtual long CountOnOrBefore(long day) const = 0;
    // False for a rule that chose nothing (a weekly rule without days).
    virtual bool HasOccurrences() const { return true; }
    // The kind's fields; version 2 adds those of the newer forms.
    virtual void SerializeKind(CArchive& ar, std::int32_t version) = 0;
    virtual bool NeedsVersion2() const { return false; }
    // Day number of the start date.
    long StartDay() const;

private:
    // The occurrences on or before the day that the limits let stand.
    long CountWithLimits(long day) const;
    long LimitedCount() const;

    COleDateTime m_dtStart;
    COleDateTimeSpan m_spanStart;
    COleDateTimeSpan m_spanDuration;
    int m_nEvery = 1;
    BCGP_RECURRENCE_RULE_LIMIT m_Limit = BCGP_RECURRENCE_RULE_LIMIT_NONE;
    int m_nLimitCount = 0;
    COleDateTime m_dtLimit;
};

class CBCGPRecurrenceRuleDaily : public CBCGPRecurrenceBaseRule {
public:
    DWORD GetID() const override { return BCGP_PLANNER_RULE_DAILY; }
    std::unique_ptr<CBCGPRecurrenceBaseRule> CreateCopy() const override;
    // Every working day ignores the span.
    void SetType(BCGP_REC_RULE_DAILY_TYPE type) { m_Type = type; }
    BCGP_REC_RULE_DAILY_TYPE GetType() const { return m_Type; }
    void SetSpan(int span) { SetEvery(span); }
    int GetSpan() const { return GetEvery(); }

protected:
    long Occurrence(long k) const override;
    long CountOnOrBefore(long day) const override;
    void SerializeKind(CArchive& ar, std::int32_t version) override;
    bool NeedsVersion2() const override { return m_Type != BCGP_REC_RULE_DAILY_TYPE_DAY; }

private:
    BCGP_REC_RULE_DAILY_TYPE m_Type = BCGP_REC_RULE_DAILY_TYPE_DAY;
};

class CBCGPRecurrenceRuleWeekly : public CBCGPRecurrenceBaseRule {
public:
    DWORD GetID() const override { return BCGP_PLANNER_RULE_WEEKLY; }
    std::unique_ptr<CBCGPRecurrenceBaseRule> CreateCopy() const override;
    // Bits 0 (Monday) to 6 (Sunday); an empty mask has no occurrence.
    void SetDays(DWORD mask) { m_dwDays = mask & 0x7F; }
    DWORD GetDays() const { return m_dwDays; }
    void SetSpan(int span) { SetEvery(span); }
    int GetSpan() const { return GetEvery(); }
    // 1 Sunday to 7 Saturday.
    void SetFirstDayOfWeek(int weekday);
    int GetFirstDayOfWeek() const { return m_nFirstDay; }

protected:
    long Occurrence(long k) const override;
    long CountOnOrBefore(long day) const override;
    bool HasOccurrences() const override { return m_dwDays != 0; }
    void SerializeKind(CArchive& ar, std::int32_t version) override;

private:
    // The chosen days as offsets from the start of a week, ascending.
    std::vector<long> Offsets() const;
    long WeekStart(long day) const;

    DWORD m_dwDays = 0x01;   // Monday
    int m_nFirstDay = 2;
};

// The rules with one occurrence in every N-th period (a month, a year)
// counted from the period of the start date.
class CBCGPRecurrencePeriodRule : public CBCGPRecurrenceBaseRule {
public:
    // The second form: the ordinal-th day of the kind.
    void SetDayTypeDay(BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY ordinal);
    BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY GetDayTypeDay() const { return m_DayTypeDay; }
    void SetDayTypeWeekDay(BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY kind);
    BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY GetDayTypeWeekDay() const { return m_DayTypeWeekDay; }

protected:
    // The period of a day and the day of the occurrence in a period.
    virtual long PeriodOf(long day) const = 0;
    virtual long DayInPeriod(long period) const = 0;
    long Occurrence(long k) const override;
    long CountOnOrBefore(long day) const override;
    // The day of the second form in a month.
    long DayOfType(int year, int month) const;

    BCGP_REC_RULE_MONTHLY_DAYTYPE_DAY m_DayTypeDay = BCGP_REC_RULE_DAYTYPE_FIRST;
    BCGP_REC_RULE_MONTHLY_DAYTYPE_WEEKDAY m_DayTypeWeekDay = BCGP_REC_RULE_DAYTYPE_MONDAY;

private:
    // 1 when the start's own period has its occurrence before the start.
    long Skip() const;
};

class CBCGPRecurrenceRuleMonthly : public CBCGPRecurrencePeriodRule {
public:
    enum Form : std::int32_t { ON_DAY = BCGP_REC_RULE_MONTHLY_TYPE_DAY, ON_WEEKDAY = BCGP_REC_RULE_MONTHLY_TYPE_DAYTYPE };

    DWORD GetID() const override { return BCGP_PLANNER_RULE_MONTHLY; }
    std::unique_ptr<CBCGPRecurrenceBaseRule> CreateCopy() const override;
    // Each form has its span of months; the span of the chosen form is the
    // rule's every-N.
    void SetType(BCGP_REC_RULE_MONTHLY_TYPE type);
    BCGP_REC_RULE_MONTHLY_TYPE GetType() const { return static_cast<BCGP_REC_RULE_MONTHLY_TYPE>(m_Form); }
    // On a day of the month (kept as given; the day used is 1 to 31).
    void SetDay(int day) { m_nDay = day; }
    int GetDay() const { return m_nDay; }
    void SetDaySpan(int span);
    int GetDaySpan() const { return m_Form == ON_DAY ? GetEvery() : m_nOtherSpan; }
    void SetDayTypeSpan(int span);
    int GetDayTypeSpan() const { return m_Form == ON_WEEKDAY ? GetEvery() : m_nOtherSpan; }
    // The second form on the week-th (1 to 4, 5 the last) weekday (1 Sunday
    // to 7 Saturday).
    void SetWeekday(int week, int weekday);
    Form GetForm() const { return m_Form; }
    int GetWeek() const { return m_DayTypeDay + 1; }
    // 1 Sunday to 7 Saturday; 0 for the kinds that are no one weekday.
    int GetWeekday() const;

protected:
    long PeriodOf(long day) const override;
    long DayInPeriod(long monthIndex) const override;
    void SerializeKind(CArchive& ar, std::int32_t version) override;
    bool NeedsVersion2() const override { return m_DayTypeWeekDay < BCGP_REC_RULE_DAYTYPE_MONDAY; }

private:
    Form m_Form = ON_DAY;
    int m_nDay = 1;
    // The span of the form not chosen.
    int m_nOtherSpan = 1;
};

class CBCGPRecurrenceRuleYearly : public CBCGPRecurrencePeriodRule {
public:
    DWORD GetID() const override { return BCGP_PLANNER_RULE_YEARLY; }
    std::unique_ptr<CBCGPRecurrenceBaseRule> CreateCopy() const override;
    void SetType(BCGP_REC_RULE_YEARLY_TYPE type) { m_Type = type; }
    BCGP_REC_RULE_YEARLY_TYPE GetType() const { return m_Type; }
    // The first form: month 1 to 12, day 1 to 31 (a shorter month uses its
    // last day).
    void SetDate(int month, int day);
    void SetDayMonth(int month);
    int GetDayMonth() const { return m_nMonth; }
    void SetDay(int day);
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    // The month of the second form, 1 to 12.
    void SetDayTypeMonth(int month);
    int GetDayTypeMonth() const { return m_nTypeMonth; }

protected:
    long PeriodOf(long day) const override;
    long DayInPeriod(long year) const override;
    void SerializeKind(CArchive& ar, std::int32_t version) override;
    bool NeedsVersion2() const override { return m_Type != BCGP_REC_RULE_MONTHLY_TYPE_DAY; }

private:
    BCGP_REC_RULE_YEARLY_TYPE m_Type = BCGP_REC_RULE_MONTHLY_TYPE_DAY;
    int m_nMonth = 1;
    int m_nDay = 1;
    int m_nTypeMonth = 1;
};

class CBCGPAppointmentPropertyList;

// The recurrence of an appointment: its one rule and the dates on which an
// occurrence is cancelled (exceptions).
class CBCGPRecurrence {
public:
    explicit CBCGPRecurrence(std::unique_ptr<CBCGPRecurrenceBaseRule> pRule) : m_pRule(std::move(pRule)) {}
    CBCGPRecurrence(const CBCGPRecurrence& other);
    CBCGPRecurrence& operator=(const CBCGPRecurrence& other);

    // Null only for a recurrence made without one.
    CBCGPRecurrenceBaseRule* GetRule() const { return m_pRule.get(); }
    // A copy of the rule replaces the rule; the exceptions stay.
    void SetRule(const CBCGPRecurrenceBaseRule& rule) { m_pRule = rule.CreateCopy(); }

    // The occurrence of the date becomes an exception: with bDelete false
    // or true it is cancelled (the properties of a changed occurrence are
    // not kept: a cancelled one has none). False for a date that is no
    // valid date-time or no occurrence of the rule.
    bool DoException(const COleDateTime& date, const CBCGPAppointmentPropertyList& props, bool bDelete);
    bool IsException(const COleDateTime& date) const;
    // The cancelled dates, ascending, as day numbers (1 January of year 1
    // is day 1).
    const std::vector<long>& GetExceptionDays() const { return m_Exceptions; }
    void RemoveExceptions() { m_Exceptions.clear(); }
    // Adds a day number as it stands (the archive's reading).
    void AddExceptionDay(long day);

private:
    std::unique_ptr<CBCGPRecurrenceBaseRule> m_pRule;
    std::vector<long> m_Exceptions;
};

// A value of the property list: a whole number, a text, a date-time or a
// span.
using CBCGPAppointmentProperty = std::variant<long, std::string, COleDateTime, COleDateTimeSpan>;

// The properties of an appointment by number, as a dialog edits them.
class CBCGPAppointmentPropertyList {
public:
    void Add(DWORD id, CBCGPAppointmentProperty value) { m_Properties[id] = std::move(value); }
    bool PropertyExists(DWORD id) const { return m_Properties.count(id) != 0; }
    // Null when absent.
    const CBCGPAppointmentProperty* Get(DWORD id) const;
    // The value when it is there and of that kind, else null.
    template <class T>
    const T* GetAs(DWORD id) const
    {
        const CBCGPAppointmentProperty* p = Get(id);
        return p ? std::get_if<T>(p) : nullptr;
    }
    std::size_t GetCount() const { return m_Properties.size(); }
    bool IsEmpty() const { return m_Properties.empty(); }
    void RemoveAll() { m_Properties.clear(); }
    const std::map<DWORD, CBCGPAppointmentProperty>& GetAll() const { return m_Properties; }

private:
    std::map<DWORD, CBCGPAppointmentProperty> m_Properties;
};

// The appointment's own properties; numbers 8 and above are the deriving
// classes'.
enum BCGP_APPOINTMENT_PROPERTY : DWORD {
    BCGP_APPOINTMENT_PROPERTY_DATE_START = 1,      // date-time
    BCGP_APPOINTMENT_PROPERTY_DATE_FINISH = 2,     // date-time
    BCGP_APPOINTMENT_PROPERTY_DESCRIPTION = 3,     // text
    BCGP_APPOINTMENT_PROPERTY_ALLDAY = 4,          // 0 or 1
    BCGP_APPOINTMENT_PROPERTY_CLR_BACKGROUND = 5,  // colour
    BCGP_APPOINTMENT_PROPERTY_CLR_FOREGROUND = 6,  // colour
    BCGP_APPOINTMENT_PROPERTY_CLR_DURATION = 7,    // colour
};

constexpr COLORREF BCGP_PLANNER_DEFAULT_COLOR = 0xFF000000;

class CBCGPAppointment {
public:
    // A new appointment starts and finishes at the zero date-time (valid),
    // with an empty description, the default colours and no recurrence.
    CBCGPAppointment() = default;
    CBCGPAppointment(const COleDateTime& start, const COleDateTime& finish, const std::string& description,
                     COLORREF background = BCGP_PLANNER_DEFAULT_COLOR, COLORREF foreground = BCGP_PLANNER_DEFAULT_COLOR,
                     COLORREF duration = BCGP_PLANNER_DEFAULT_COLOR);
    CBCGPAppointment(const CBCGPAppointment& other);
    CBCGPAppointment& operator=(const CBCGPAppointment& other);
    virtual ~CBCGPAppointment() = default;

    // A copy of the same class (deriving classes answer their own).
    virtual std::unique_ptr<CBCGPAppointment> Clone() const;

    const COleDateTime& GetStart() const { return m_dtStart; }
    const COleDateTime& GetFinish() const { return m_dtFinish; }
    // Both ends at once. A recurrence's rule follows: its start date, its
    // time of day and its duration become those of the new interval.
    virtual void SetInterval(const COleDateTime& start, const COleDateTime& finish);
    const std::string& GetDescription() const { return m_strDescription; }
    void SetDescription(const std::string& text) { m_strDescription = text; }
    bool IsAllDay() const { return m_bAllDay; }
    void SetAllDay(bool bAllDay) { m_bAllDay = bAllDay; }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }
    void SetBackgroundColor(COLORREF color) { m_clrBackground = color; }
    COLORREF GetForegroundColor() const { return m_clrForeground; }
    void SetForegroundColor(COLORREF color) { m_clrForeground = color; }
    COLORREF GetDurationColor() const { return m_clrDuration; }
    void SetDurationColor(COLORREF color) { m_clrDuration = color; }

    // --- Recurrence ---------------------------------------------------------
    bool IsRecurrence() const { return m_pRecurrence != nullptr; }
    // A single occurrence of a series made by CreateRecurrenceClone.
    bool IsRecurrenceClone() const { return m_bClone; }
    const COleDateTime& GetCloneDate() const { return m_dtClone; }
    CBCGPRecurrence* GetRecurrence() const { return m_pRecurrence.get(); }
    // The number a storage files a series under (0: none yet); its clones
    // carry it. Not archived: each storage numbers its own series.
    DWORD GetRecurrenceID() const { return m_nRecurrenceID; }
    void SetRecurrenceID(DWORD id) { m_nRecurrenceID = id; }
    // A copy of the rule becomes the recurrence; the appointment's interval
    // moves to the rule's start date at its time of day and duration.
    void SetRecurrenceRule(const CBCGPRecurrenceBaseRule& rule);
    // Back to a single appointment (the interval stays).
    void RemoveRecurrence();
    // The occurrence of the date as an appointment of its own (a copy of
    // this one at that date, with the clone mark and the recurrence); null
    // when the appointment does not recur or the date is no occurrence or
    // a cancelled one.
    std::unique_ptr<CBCGPAppointment> CreateRecurrenceClone(const COleDateTime& date) const;
    // The clones of the occurrences from the date of `from` to that of `to`.
    std::vector<std::unique_ptr<CBCGPAppointment>> GetRecurrenceClones(const COleDateTime& from,
                                                                       const COleDateTime& to) const;

    // --- Images ----------------------------------------------------------------
    // Numbers of the planner's image strip drawn with the appointment, in
    // order; set before each drawing, not stored.
    const std::vector<int>& GetImages() const { return m_Images; }
    void RemoveAllImages() { m_Images.clear(); }
    // At the end of the list, else at its front.
    void AddImage(int image, bool bAppend = true);

    // --- Properties and archive -------------------------------------------
    // Adds numbers 1 to 7.
    virtual void GetProperties(CBCGPAppointmentPropertyList& props) const;
    // Takes each of numbers 1 to 7 that the list holds with the right kind
    // of value (start and finish together through SetInterval).
    virtual void SetProperties(const CBCGPAppointmentPropertyList& props);
    virtual void Serialize(CArchive& ar);

private:
    COleDateTime m_dtStart;
    COleDateTime m_dtFinish;
    std::string m_strDescription;
    bool m_bAllDay = false;
    COLORREF m_clrBackground = BCGP_PLANNER_DEFAULT_COLOR;
    COLORREF m_clrForeground = BCGP_PLANNER_DEFAULT_COLOR;
    COLORREF m_clrDuration = BCGP_PLANNER_DEFAULT_COLOR;
    std::unique_ptr<CBCGPRecurrence> m_pRecurrence;
    bool m_bClone = false;
    COleDateTime m_dtClone;
    DWORD m_nRecurrenceID = 0;
    std::vector<int> m_Images;
};

// The archive's date-time and span forms above.
CArchive& operator<<(CArchive& ar, const COleDateTime& value);
CArchive& operator>>(CArchive& ar, COleDateTime& value);
CArchive& operator<<(CArchive& ar, const COleDateTimeSpan& value);
CArchive& operator>>(CArchive& ar, COleDateTimeSpan& value);
