// CCalRecur: the program's own compact recurrence rule of a task: a rule
// byte (kind in bits 0 to 2, the interval "every" in bits 3 to 7), a 16-bit
// data word whose meaning depends on the kind, an end date, a done date and
// a sorted list of exception days counted from the owning task's begin. It
// tells whether the task occurs on a day (OccursOn) and walks the
// occurrences one after another (FillRecurTraversalFor, then
// GetNextOccurrence) with a small traversal record. The owner's begin date
// is the first occurrence. Exported for the host; the tasks of the calendar
// model recur through the planner's rules. A value; one thread at a time.
//
// Kinds and their data word (weekdays as CDate::GetDayOfWeek: 1 Sunday to 7
// Saturday):
//   0  every N days
//   1  every N weeks (weeks begin on Sunday) on the weekdays of bits 0 to 6;
//      with bit 7 or 8 every N months on those weekdays of the first seven
//      days (bit 7) or the last seven days (bit 8) of the month
//   2  every N months on the weekdays of bits 5 to 11 in the weeks of bits
//      0 to 4 (days 1-7, 8-14, 15-21, 22-28, 29-31), and on the first day
//      (bit 12) or the last day (bit 13) of the month
//   3  every N months on the day of bits 0 to 4 (a shorter month: its last)
//   4  every N years on the day (bits 4 to 8) of the month (bits 0 to 3); a
//      shorter month uses its last day
//   5  valid, but without a rule: it never occurs
//   7  no recurrence (a new rule)
//
// Stream form (little-endian):
//   int32   1 when an exception list follows, else 0
//   byte    rule byte
//   int16   data word
//   4       until (CDate as stored: day, month, signed 16-bit year; 0 null)
//   4       done date
//   int32   count n, with exceptions (at most what the stream holds)
//   n x 4   the signed day offsets, strictly ascending
// The walk of the month forms (kind 1 with bit 7 or 8, and kind 2 with
// weeks and weekdays) steps over the days of the months the rule may fall
// in and takes the first one it gives; it ends after 400 such months
// without one. A walk that reaches a day or month the calendar does not
// have ends too.
// Loading raises CQBXException for bytes cut short and for offsets that are
// not strictly ascending; the rule is then as it was.
#pragma once

#include "platform/wintypes/date.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTask;
class CQBXStreamHelper;

enum RECURTYPE : BYTE {
    RT_DAILY = 0,
    RT_WEEKLY = 1,
    RT_MONTHLY_WEEKDAYS = 2,
    RT_MONTHLY_DAY = 3,
    RT_YEARLY = 4,
    RT_UNDEFINED_RULE = 5,
    RT_NONE = 7,
};

// The state of a walk. In Day and Week a positive entry is a weekday (1 to
// 7) or a week of the month (1 to 5); a negative entry -k at index j
// continues at index j - k.
struct RECURTRAVERSALSTRUCT {
    std::int16_t Day[10] = {};
    std::int16_t Week[10] = {};
    std::int16_t LastDay = 0;
    std::int16_t LastWeek = 0;
    CDate Date;
};

class CCalRecur {
public:
    // The data word's marks of kinds 1 and 2.
    static constexpr WORD kFirstWeekOfMonth = 0x80;
    static constexpr WORD kLastWeekOfMonth = 0x100;
    static constexpr WORD m_bFirstDayOnMonth = 0x1000;
    static constexpr WORD m_bLastDayOnMonth = 0x2000;

    // The owner is required (asserted "NULL != pTask") and must outlive the
    // rule. Kind 7, every 1, no until, no done date, no exceptions, data 0.
    explicit CCalRecur(const CTask* pTask);
    CCalRecur(const CCalRecur& other);
    // Everything but the owner.
    CCalRecur(const CCalRecur& other, const CTask* pTask);
    // Everything, the owner included.
    CCalRecur& operator=(const CCalRecur& other);
    ~CCalRecur();

    RECURTYPE GetRecurType() const { return static_cast<RECURTYPE>(m_nRule & 0x7); }
    void SetRecurType(RECURTYPE type) { m_nRule = static_cast<BYTE>((m_nRule & ~0x7) | (type & 0x7)); }
    int GetEvery() const { return m_nRule >> 3; }
    // 0 to 31; the kind stays.
    void SetEvery(int every) { m_nRule = static_cast<BYTE>((m_nRule & 0x7) | ((every & 0x1F) << 3)); }
    // The rule byte in bits 0 to 7, the data word in bits 8 to 23.
    DWORD GetRecurData() const { return m_nRule | (static_cast<DWORD>(m_wData) << 8); }
    void SetRecurData(DWORD value);
    const CDate& GetUntil() const { return m_Until; }
    void SetUntil(const CDate& date) { m_Until = date; }
    const CDate& GetLastDone() const { return m_LastDone; }
    void SetLastDone(const CDate& date) { m_LastDone = date; }

    // The exception offsets, or null.
    const std::vector<std::int32_t>* GetExceptions() const { return m_pExceptions.get(); }
    // A list of that many offsets (0) for the caller to fill in ascending
    // order; raises "m_pExceptions == NULL" when there is one.
    std::vector<std::int32_t>& CreateException(std::size_t size);
    void DestroyException() { m_pExceptions.reset(); }
    void RemoveAllExceptions() { DestroyException(); }
    // Adds (on) or removes (off) the day as an exception; nothing for the
    // owner's begin date.
    void ExceptOn(const CDate& date, bool on);

    // Every at least 1, a kind up to 5, a valid until, a done date null or
    // valid.
    bool IsValid() const;
    bool OccursOn(const CDate& date) const;
    // Prepares a walk from the date (an occurrence, normally the begin).
    void FillRecurTraversalFor(RECURTRAVERSALSTRUCT& rt, const CDate& date) const;
    // The next occurrence after rt.Date (and rt.Date moves there), or the
    // null date after the until date.
    CDate GetNextOccurrence(RECURTRAVERSALSTRUCT& rt) const;

    void Save(CQBXStreamHelper& sh) const;
    void Load(CQBXStreamHelper& sh);

protected:
    bool IsException(const CDate& date) const;

private:
    CDate GetBegin() const;
    // The kind's own test, without the begin, the until date and the
    // exceptions.
    bool Matches(const CDate& date, const CDate& begin) const;
    // One step of the walk; false when the kind has no rule.
    bool Step(RECURTRAVERSALSTRUCT& rt) const;
    // The weekday (or week) program of kinds 1 and 2 from a mask, placed
    // at the value; true when the value is one of the chosen. Asserts for
    // an empty mask.
    static bool FillProgram(std::int16_t* program, std::int16_t& last, WORD mask, int value, const char* pAssertion);
    static void AdvanceWeekday(RECURTRAVERSALSTRUCT& rt, int& prev, int& next);

    const CTask* m_pTask;
    BYTE m_nRule = RT_NONE | (1 << 3);
    CDate m_Until;
    CDate m_LastDone;
    std::unique_ptr<std::vector<std::int32_t>> m_pExceptions;
    WORD m_wData = 0;
};
