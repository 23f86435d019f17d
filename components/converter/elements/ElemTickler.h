// CElemTickler: the alarm that an item of the previous generation's data
// files may carry, with its record (an archive object under its class tag)
// and its conversion into the item's current reminder. There is no export
// of an alarm. Runs on the converting thread.
//
// | version  | field                                        | bytes |
// |----------|----------------------------------------------|-------|
// | from 77  | due time, seconds since 1970 (s64)           | 8     |
// | below 77 | due date: day bits 0-7, month 8-15, year 16- | 4     |
// | all      | move to the top of the Selector              | 1     |
// | all      | repeat every that many days (s32), 0 none    | 4     |
// | all      | last done, seconds since 1970 (u32), 0 never | 4     |
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/wintypes/hresult.h"

class CTicklerData;

namespace old_qb {

class CElemTickler : public CObject {
    QBX_DECLARE_SERIAL(CElemTickler)
public:
    CElemTickler() = default;

    // A date below 77 that is no date (year below 1900, month or day out of
    // range) or that local time cannot express ends the reading of the file.
    void Serialize(CArchive& ar) override;
    HRESULT ConvertOut(CTicklerData& tickler) const;

    // Midnight local time of a date of the record below 77, in seconds;
    // false for a date the record cannot hold or local time cannot express.
    static bool MidnightOfOldDate(DWORD date, LONGLONG& seconds);

    LONGLONG m_tDue = 0;
    bool m_bMoveToTop = true;
    LONG m_nRecurDays = 0;
    DWORD m_tLastDone = 0;
};

}  // namespace old_qb
