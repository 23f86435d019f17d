// The planner control's appointments: the storage that owns them, the
// query that lays a range out with every occurrence of a series expanded
// through platform/planner's rules, and the clipboard block in which the
// control carries appointments from one planner to another. Headless: the
// control (plannerctrl.h) draws what these answer. User-interface thread
// only.
//
// Clipboard block (SerializeAppointments, ReadAppointments), little-endian:
//
// | offset | size | meaning                                                  |
// |--------|------|----------------------------------------------------------|
// | 0      | 4    | magic "QBPA" (0x51 0x42 0x50 0x41)                       |
// | 4      | 4    | int32 version, 1                                         |
// | 8      | 4    | uint32 n, the number of appointments (0 to 100000)       |
// | 12     | 8    | double: the reference start, days since 30 December 1899 |
// |        |      | (the earliest start of the n; 0 when n is 0)             |
// | 20     | ...  | n records, each:                                         |
// |        | 4    |   uint32 size, at least 1 and at most what remains       |
// |        | size |   the appointment's archive form (planner.h, or its     |
// |        |      |   class's own); reading must end exactly at the end     |
// | end    |      | nothing may follow the last record                       |
//
// A block that breaks any of these, whose reference start is no date of
// the archive's range, or whose records do not read as the control's
// appointments, is damaged: reading it raises CArchiveException and gives
// nothing, so a paste never leaves half of a block behind.
#pragma once

#include "platform/mfcfile/afxfile.h"
#include "platform/planner/planner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The appointments of one query, in order of their start (then as
// stored): stored appointments are borrowed from the storage, occurrences
// of a series are clones that the array owns, each with its series.
class CBCGPAppointmentArray {
public:
    CBCGPAppointmentArray() = default;
    CBCGPAppointmentArray(CBCGPAppointmentArray&&) = default;
    CBCGPAppointmentArray& operator=(CBCGPAppointmentArray&&) = default;

    std::size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    CBCGPAppointment* operator[](std::size_t i) const { return m_items[i].pApp; }
    // A borrowed appointment (its own series: none).
    void Add(CBCGPAppointment* pApp) { m_items.push_back({pApp, nullptr}); }
    // An occurrence of the series, owned from now on.
    void AddOccurrence(std::unique_ptr<CBCGPAppointment> pClone, CBCGPAppointment* pSeries);
    // The series that an occurrence of this array belongs to; null for any
    // other appointment.
    CBCGPAppointment* GetSeries(const CBCGPAppointment* pApp) const;
    // Whether the appointment is one of this array's.
    bool Contains(const CBCGPAppointment* pApp) const;
    // Keeps the items the predicate accepts.
    void RemoveIf(const std::function<bool(const CBCGPAppointment&)>& remove);
    void RemoveAll();
    // By start, then by finish; the order of equals stays.
    void Sort();

private:
    struct Item {
        CBCGPAppointment* pApp;
        CBCGPAppointment* pSeries;
    };
    std::vector<Item> m_items;
    std::vector<std::unique_ptr<CBCGPAppointment>> m_owned;
};

// Whether an appointment lies in [from, to): a zero-length one when its
// start does (from <= start < to), any other when it starts before `to`
// and finishes after `from`.
bool IsAppointmentInRange(const CBCGPAppointment& app, const COleDateTime& from, const COleDateTime& to);

// The control's storage: owns the appointments added to it.
class CBCGPAppointmentStorage {
public:
    CBCGPAppointmentStorage() = default;
    virtual ~CBCGPAppointmentStorage() = default;
    CBCGPAppointmentStorage(const CBCGPAppointmentStorage&) = delete;
    CBCGPAppointmentStorage& operator=(const CBCGPAppointmentStorage&) = delete;

    // Takes the appointment; answers it (null for null).
    CBCGPAppointment* Add(std::unique_ptr<CBCGPAppointment> pApp);
    // Takes the appointment out and gives it back; null when it is not
    // stored here.
    std::unique_ptr<CBCGPAppointment> Detach(const CBCGPAppointment* pApp);
    // Frees the appointment; false when it is not stored here.
    bool Remove(const CBCGPAppointment* pApp);
    void RemoveAll() { m_apps.clear(); }
    std::size_t GetCount() const { return m_apps.size(); }
    CBCGPAppointment* GetAt(std::size_t i) const { return m_apps[i].get(); }
    bool Contains(const CBCGPAppointment* pApp) const;

    // The appointments in [from, to) (IsAppointmentInRange): plain ones as
    // stored, and of each series its occurrences (cancelled dates left out,
    // as platform/planner's clones leave them) whose interval meets the
    // range, sorted. An occurrence that began before `from` and reaches
    // into the range is among them.
    void Query(CBCGPAppointmentArray& result, const COleDateTime& from, const COleDateTime& to) const;

private:
    std::vector<std::unique_ptr<CBCGPAppointment>> m_apps;
};

namespace plannerui {

constexpr std::uint32_t kClipboardMagic = 0x41504251;   // "QBPA" as bytes
constexpr std::int32_t kClipboardVersion = 1;
constexpr std::uint32_t kMaxClipboardAppointments = 100000;

// Writes the block of the appointments (those that CanBeStored, in order)
// to the file at its position.
void SerializeAppointments(CFile& file, const std::vector<const CBCGPAppointment*>& apps);

// The appointments of the block that fills the bytes, each made by the
// factory and read by its Serialize, and the reference start. Raises
// CArchiveException (endOfFile for bytes cut short, badSchema, badIndex for
// a count or size out of range) on a damaged block, giving nothing.
struct CReadAppointments {
    std::vector<std::unique_ptr<CBCGPAppointment>> apps;
    COleDateTime reference;
};
using AppointmentFactory = std::function<std::unique_ptr<CBCGPAppointment>()>;
CReadAppointments ReadAppointments(const std::string& bytes, const AppointmentFactory& factory);

// The text of an appointment on CF_TEXT: its times, a blank and its
// description. Timed on one day "2026-12-29 09:00-10:00 Text"; timed over
// days "2026-12-29 09:00 - 2026-12-30 10:00 Text"; all-day "2026-12-29
// Text" or "2026-12-29 - 2026-12-31 Text" (the last day it covers).
std::string GetClipboardText(const CBCGPAppointment& app);
// Whether an appointment can go into a block: valid start and finish, the
// finish not before the start.
bool CanBeStored(const CBCGPAppointment& app);
// The texts of the appointments joined by CR LF, no separator after the
// last; empty texts left out.
std::string JoinClipboardTexts(const std::vector<const CBCGPAppointment*>& apps);

}  // namespace plannerui
