// CCalendarViewData: what a calendar's window keeps of its state per
// calendar: the current date, the days it shows, the task last made
// current, two values of its own and four switches (whose meaning is the
// window's). A value; the thread that owns the model uses it.
//
// Stream form (little-endian, by the stream version):
//   int16      from version 1006 on: bit 0 to bit 3 the four switches
//   4          current date (CDate as stored)
//   12         range begin, 12 range end (the stream helper's date-time)
//   16         the current task's identifier
// A stream older than 1006 sets all four switches. Short bytes raise
// CQBXException.
#pragma once

#include "corestore/tree/QBXID.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/timetypes.h"

#include <cstdint>

class CQBXStreamHelper;

class CCalendarViewData {
public:
    static constexpr int SV_SWITCHES = 1006;

    void Save(CQBXStreamHelper& sh, int nVersion) const;
    void Load(CQBXStreamHelper& sh, int nVersion);

    CDate m_CurrentDate;
    COleDateTime m_odtRangeBegin;
    COleDateTime m_odtRangeEnd;
    CQBXID m_CurrentTask;
    // The window's, not stored.
    std::int32_t m_nWindowValue1 = 0;
    std::int32_t m_nWindowValue2 = 0;
    bool m_abSwitches[4] = {true, true, false, false};
};
