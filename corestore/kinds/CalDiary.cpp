/*
 * Keeps a text for one date and turns it into a calendar task and back. The task is a helper
 * object that GetAsTask fills again from date and text at each call, so the setters need not touch
 * it. Changes made to that task reach the entry only through SetAsTask.
 */
#include "corestore/kinds/CalDiary.h"

#include "corestore/Raise_p.h"
#include "wintools/TextHelpers.h"

#include <strings.h>

namespace {
constexpr char kSource[] = "CalDiary";
}

const std::string CCalDiary::s_sPalmDiaryPrefix = "Diary:\r--\r";

CCalDiary::CCalDiary(const CCalDiary& other)
    : CObject(), m_Date(other.m_Date), m_Text(other.m_Text),
      m_pTask(other.m_pTask ? std::make_unique<CTask>(*other.m_pTask) : nullptr)
{
}

CCalDiary& CCalDiary::operator=(const CCalDiary& other)
{
    if (this == &other)
        return *this;
    m_Date = other.m_Date;
    m_Text = other.m_Text;
    // With a task on both sides the existing object is assigned in place, so a reference from
    // GetAsTask stays good; without one in the source it is destroyed.
    if (!other.m_pTask)
        m_pTask.reset();
    else if (m_pTask)
        *m_pTask = *other.m_pTask;
    else
        m_pTask = std::make_unique<CTask>(*other.m_pTask);
    return *this;
}

int CCalDiary::GetSizeInBytes() const
{
    return GetStringDiskSizeEstimate(m_Text) + 4;
}

CTask& CCalDiary::GetAsTask()
{
    if (!m_pTask)
        m_pTask = std::make_unique<CTask>();
    COleDateTime midnight = static_cast<COleDateTime>(m_Date);
    m_pTask->SetInterval(midnight, midnight);
    m_pTask->SetIsTickler(true);
    m_pTask->SetNote(s_sPalmDiaryPrefix + m_Text);
    return *m_pTask;
}

bool CCalDiary::SetAsTask(const CTask& task)
{
    corestore::RaiseUnless(task.GetIsTickler(), "AsTask.GetIsTickler ()", kSource);
    const std::string& note = task.GetNote();
    bool bCompare = note.size() >= s_sPalmDiaryPrefix.size() &&
                    ::strncasecmp(note.c_str(), s_sPalmDiaryPrefix.c_str(), s_sPalmDiaryPrefix.size()) == 0;
    corestore::RaiseUnless(bCompare, "bCompare", kSource);
    if (m_pTask)
        *m_pTask = task;
    else
        m_pTask = std::make_unique<CTask>(task);
    m_Date = CDate(task.GetBegin());
    // The prefix is cut by its length, so "DIARY:\r--\rLunch" gives "Lunch".
    m_Text = note.substr(s_sPalmDiaryPrefix.size());
    return true;
}
