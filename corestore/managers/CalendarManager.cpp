#include "corestore/managers/CalendarManager.h"

#include "corestore/tree/Element.h"
#include "corestore/kinds/CalExec.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"

CCalendarNode* CCalendarManager::GetMainCalendar() const
{
    if (m_MainCalendarID.IsNull() || !m_pQBX)
        return nullptr;
    return dynamic_cast<CCalendarNode*>(m_pQBX->GetNodeByID(m_MainCalendarID, true, true));
}

void CCalendarManager::GetCalendarList(std::vector<CCalendarNode*>& out) const
{
    out.clear();
    if (!m_pQBX || !static_cast<const CQBX*>(m_pQBX)->GetRootElement())
        return;
    CNodeVector calendars;
    static_cast<const CQBX*>(m_pQBX)->GetRootElement()->GetNodes(NT_CALENDAR, calendars, true);
    for (CNode* pNode : calendars) {
        if (auto* pCalendar = dynamic_cast<CCalendarNode*>(pNode))
            out.push_back(pCalendar);
    }
}

bool CCalendarManager::ExecTask(const CCalExec* pExec) const
{
    if (!pExec || (pExec->GetApplicationName().empty() && pExec->GetCommandLineA().empty()))
        return false;
    return pExec->Start();
}
