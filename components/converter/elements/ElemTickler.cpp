/*
 * Reads and writes an item's alarm and turns it into the item's current reminder. Loading accepts
 * two forms of due time, 64-bit seconds from version 77 on and a packed calendar date below that,
 * and turns the older one into seconds at once, so that ConvertOut has a single form to handle.
 */
#include "components/converter/elements/ElemTickler.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/ElementData.h"
#include "corestore/managers/TicklerManager.h"
#include "platform/wintypes/timetypes.h"

#include <ctime>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CElemTickler, CObject, 0)

bool CElemTickler::MidnightOfOldDate(DWORD date, LONGLONG& seconds)
{
    // The signed casts make a byte of 0x80 or more negative, which the range test then refuses.
    // For example, 0x07CF0C1F unpacks to day 31, month 12, year 1999.
    const int day = static_cast<signed char>(date & 0xFF);
    const int month = static_cast<signed char>((date >> 8) & 0xFF);
    const int year = static_cast<SHORT>(date >> 16);
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    // With -1, mktime itself finds out whether daylight saving time applies on that day; a fixed 0
    // would shift summer dates by an hour.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1))
        return false;
    seconds = static_cast<LONGLONG>(t);
    return true;
}

void CElemTickler::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CElemTickler::Serialize");
    if (ar.IsStoring()) {
        ar << m_tDue << static_cast<BYTE>(m_bMoveToTop ? 1 : 0) << m_nRecurDays << m_tLastDone;
    } else {
        if (CElementData::GetVersion(ar) >= 77) {
            ar >> m_tDue;
        } else {
            DWORD date = 0;
            ar >> date;
            if (!MidnightOfOldDate(date, m_tDue)) {
                QBX_CONVLOG("An alarm's date is no date: " << date);
                throw CArchiveException(CArchiveException::genericException);
            }
        }
        BYTE move = 0;
        ar >> move >> m_nRecurDays >> m_tLastDone;
        // The flag goes through a BYTE because the record holds one byte; a value other than 0
        // counts as set.
        m_bMoveToTop = move != 0;
    }
    QBX_CONVLOG("Finished CElemTickler::Serialize");
}

HRESULT CElemTickler::ConvertOut(CTicklerData& tickler) const
{
    QBX_CONVLOG("Starting CElemTickler::ConvertOut");
    tickler.SetDueTime(LocalOleTime(m_tDue));
    tickler.SetMoveToTopOfSelector(m_bMoveToTop);
    tickler.SetRecurDays(m_nRecurDays);
    tickler.SetLastDoneTime(LocalOleTime(static_cast<LONGLONG>(m_tLastDone)));
    QBX_CONVLOG("Finished CElemTickler::ConvertOut");
    return S_OK;
}

}  // namespace old_qb
