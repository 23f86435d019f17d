/*
 * Writes a calendar window's state to a stream and reads it back in the same field order; both
 * directions must use the same version, which decides whether switch bits are present.
 */
#include "corestore/kinds/CalendarViewData.h"

#include "corestore/datafile/QBXStreamHelper.h"

void CCalendarViewData::Save(CQBXStreamHelper& sh, int nVersion) const
{
    if (nVersion >= SV_SWITCHES) {
        std::int16_t switches = 0;
        for (int i = 0; i < 4; ++i)
            switches = static_cast<std::int16_t>(switches | (m_abSwitches[i] ? 1 << i : 0));
        sh << switches;
    }
    sh << m_CurrentDate << m_odtRangeBegin << m_odtRangeEnd << m_CurrentTask;
}

void CCalendarViewData::Load(CQBXStreamHelper& sh, int nVersion)
{
    std::int16_t switches = 0xF;
    if (nVersion >= SV_SWITCHES)
        sh >> switches;
    // Everything is read into locals first, so a read that raises leaves the object as it was.
    CDate date;
    COleDateTime begin, end;
    CQBXID task;
    sh >> date >> begin >> end >> task;
    for (int i = 0; i < 4; ++i)
        m_abSwitches[i] = (switches & (1 << i)) != 0;
    m_CurrentDate = date;
    m_odtRangeBegin = begin;
    m_odtRangeEnd = end;
    m_CurrentTask = task;
}
