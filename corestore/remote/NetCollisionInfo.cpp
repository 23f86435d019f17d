/*
 * Keeps a computer name with a time, stores the pair in a stream and formats the time for messages
 * such as the upload's overwrite question.
 */
#include "corestore/remote/NetCollisionInfo.h"

#include "corestore/datafile/QBXStreamHelper.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

CNetCollisionInfo::CNetCollisionInfo() : m_Time(0.0)
{
    // The status, not the value 0.0, marks the time as unset; GetTimeAsStr tests it.
    m_Time.SetStatus(COleDateTime::invalid);
}

CNetCollisionInfo::CNetCollisionInfo(const std::string& computer)
    : m_Computer(computer), m_Time(COleDateTime::GetCurrentTime())
{
}

CNetCollisionInfo::CNetCollisionInfo(const std::string& computer, const COleDateTime& time)
    : m_Computer(computer), m_Time(time)
{
}

void CNetCollisionInfo::Load(CQBXStreamHelper& sh)
{
    // Name, then time: the order Save writes them.
    sh.Read(m_Computer);
    sh.Read(m_Time);
}

void CNetCollisionInfo::Save(CQBXStreamHelper& sh) const
{
    sh.Write(m_Computer);
    sh.Write(m_Time);
}

std::string CNetCollisionInfo::GetTimeAsStr() const
{
    if (m_Time.GetStatus() != COleDateTime::valid)
        return {};
    // "%m/%d/%Y %H:%M"
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", m_Time.GetMonth(), m_Time.GetDay(), m_Time.GetYear(),
                  m_Time.GetHour(), m_Time.GetMinute());
    return text;
}

std::string CNetCollisionInfo::GetLocalComputerName()
{
    char name[HOST_NAME_MAX + 1] = "";
    if (::gethostname(name, sizeof name) != 0)
        return {};
    // POSIX does not promise a terminator when the name is cut short.
    name[HOST_NAME_MAX] = '\0';
    return name;
}
