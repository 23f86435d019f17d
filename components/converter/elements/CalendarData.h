// The calendar of the previous generation's data files (old type code 3)
// with its tasks, their recurrences and the diary, converted into a current
// calendar (tasks of the planner with their rules and cancelled dates) and
// back. Runs on the converting thread.
//
// Stored forms (little-endian): a date is 4 bytes, day, month, 16-bit year
// (all zero: none), as a dword year << 16 | month << 8 | day; a time stamp
// is 8 bytes of signed seconds since 1970 (UTC).
//
// Calendar record: the item base, then
//   task list       task records up to an empty task (the terminator)
//   second list     versions 74 and 75 only, read and dropped
//   diary           from 67: entries up to one with an empty text
//   below 43        two time stamps, the second the calendar's stamp
//   word            value A (above 998 read as 500)
//   from 37         time stamp, the calendar's stamp
//   from 44         flags byte: 0 switch, 1 main calendar (from 74), 2 value
//                   B follows, 3 switch, 4 a handheld table follows (from
//                   75; refused: we cannot skip it), 5 switch (from 74)
//   from 74, bit 2  dword value B
//
// Task record from 57: note, attribute word, reserved words (from 74 with
// word bit 25: one, a dropped one below 76, a second from 86), the begin's
// date (all-day) or begin and end stamps, the recurrence (bit 2), the
// reference word (bit 23), the program to run (bit 24, from 72; refused:
// that program record has no reader here), 28 bytes of synchronisation data
// (bit 26, from 80), the count word (bit 29, from 83), a second text (93).
// Versions 53 to 56 and below 53 keep the stamps first and an older
// recurrence form; below 48 stamps were written in the zone of UTC+8.
//
// Recurrence record (from 57): rule byte (kind bits 0-2, every-N 3-7), a
// copy of it below 88, until date, last-done date, data word (kind 2 below
// 88 with four week bits), from 58 the cancelled days as a CDWordArray
// object (days after the begin's date).
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "platform/wintypes/date.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CBCGPRecurrence;
class CBCGPRecurrenceBaseRule;
class CTask;

namespace old_qb {

class CTask;

// MFC's array of dwords as an archive object: a count, then the values.
class CDWordArray : public CObject {
    QBX_DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;
    std::vector<DWORD> m_values;
};

// The old date form; also what the record's dword holds.
CDate OldDateOf(DWORD value);

class CRecur {
public:
    static constexpr BYTE kDefaultRule = 0x0F;
    // The until date that means "never ends".
    static constexpr DWORD kNoEnd = (2036u << 16) | (1u << 8) | 1u;

    explicit CRecur(CTask* pTask);

    void Serialize(CArchive& ar);
    bool IsValid() const;
    int GetKind() const { return m_byRule & 7; }
    int GetEvery() const { return m_byRule >> 3; }
    // The rule of the planner, or null for a kind or values it cannot hold.
    std::unique_ptr<CBCGPRecurrenceBaseRule> MakePlannerRule() const;
    // Cancels the stored days on the target's series.
    void ApplyExceptions(::CTask& target) const;
    // The old form of a planner recurrence of the source task (the import's
    // table reversed); false for one the old form cannot hold.
    bool FromPlannerRule(const CBCGPRecurrence& recurrence, const ::CTask& source);

    CTask* m_pTask;
    BYTE m_byRule = kDefaultRule;
    DWORD m_dwUntil = 0;
    DWORD m_dwLastDone = 0;
    WORD m_wData = 0;
    std::unique_ptr<CDWordArray> m_pExceptions;
};

class CTask : public CObject {
public:
    // Task flags.
    static constexpr DWORD TF_VALUE = 0x1F;
    static constexpr DWORD TF_ALLDAY = 1u << 5;
    static constexpr DWORD TF_EMPTY = 1u << 6;
    static constexpr DWORD TF_DONE = 1u << 7;
    static constexpr DWORD TF_SWITCH8 = 1u << 8;
    static constexpr DWORD TF_WARN_UNIT = 7u << 9;
    static constexpr DWORD TF_WARN_AMOUNT = 0xFFu << 16;
    static constexpr DWORD TF_SWITCHES_24 = 3u << 24;
    static constexpr DWORD TF_ALARM = 1u << 26;
    static constexpr DWORD kDefaultFlags = 0x150;

    CTask();
    ~CTask() override;

    void Serialize(CArchive& ar) override;
    bool IsEmpty() const { return (m_dwFlags & TF_EMPTY) != 0; }
    bool IsAllDay() const { return (m_dwFlags & TF_ALLDAY) != 0; }
    bool IsValid() const;
    // False: the task is to be dropped.
    bool MakeValid();
    HRESULT ConvertOut(::CTask& target) const;
    HRESULT ConvertIn(const ::CTask& source);

    int GetWarnUnit() const { return static_cast<int>((m_dwFlags >> 9) & 7); }
    int GetWarnAmount() const { return static_cast<int>((m_dwFlags >> 16) & 0xFF); }

    DWORD m_dwReserved1 = 0;
    LONGLONG m_tBegin = 0;
    LONGLONG m_tEnd = 0;
    CString m_strNote;
    CString m_strSecond;
    std::unique_ptr<CRecur> m_pRecur;
    std::unique_ptr<std::array<BYTE, 28>> m_pSyncAttributes;
    DWORD m_dwFlags = kDefaultFlags;
    DWORD m_dwSwitches = 0;
    DWORD m_dwReference = 0;
    DWORD m_dwCount = 0;
    DWORD m_dwReserved2 = 0;

private:
    void LoadCurrent(CArchive& ar, int v);
    void LoadOld(CArchive& ar, int v);
    // The older recurrence form inside the task record (below 57).
    void LoadOldRecurrence(CArchive& ar, int v);
    void SetAlarmFields(DWORD word, int v);
    void Store(CArchive& ar, int v);
};

class COneDayDiaryEntry {
public:
    void Serialize(CArchive& ar);

    DWORD m_dwDate = 0;
    CString m_strText;
    std::unique_ptr<CTask> m_pTask;
};

class CDiaryArray {
public:
    void Serialize(CArchive& ar);
    // The index of the first entry not before the date, and whether it has
    // the date.
    std::size_t FindDate(DWORD date, bool& bExact) const;

    std::vector<std::unique_ptr<COneDayDiaryEntry>> m_entries;
};

class CCalendarData : public CCollectionData {
    QBX_DECLARE_SERIAL(CCalendarData)
public:
    CCalendarData();
    ~CCalendarData() override;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 3; }
    CString GetTypeName() const override { return "Calendar"; }
    int GetDefaultIndex() const override { return 2; }

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    bool IsMainCalendar() const;
    void SetMainCalendar(bool bMain);

    std::vector<std::unique_ptr<CTask>> m_tasks;
    CDiaryArray m_diary;
    LONGLONG m_tStamp = 0;
    int m_nValueA = 500;
    int m_nValueB = 500;
    bool m_bSwitch0 = false;
    bool m_bSwitch3 = true;
    bool m_bSwitch5 = false;

private:
    static void SerializeTaskList(CArchive& ar, std::vector<std::unique_ptr<CTask>>& tasks);
};

}  // namespace old_qb
