#include "corestore/managers/CalendarManager.h"

#include "corestore/tree/Element.h"
#include "corestore/kinds/CalExec.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/Raise_p.h"

namespace {

constexpr char kSource[] = "CalendarManager";
constexpr std::int32_t kFlagMain = 0x1;

}  // namespace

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

void CCalendarManager::SetMainCalendar(const CQBXID& id)
{
    if (id == m_MainCalendarID)
        return;
    if (!m_MainCalendarID.IsNull())
        SetDirtyClosestFile(m_MainCalendarID);
    m_MainCalendarID = id;
    if (!id.IsNull())
        SetDirtyClosestFile(id);
}

void CCalendarManager::Load(CSaveLoad& p, unsigned n)
{
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecord(p, sh); });
}

void CCalendarManager::LoadRecord(CSaveLoad& p, CQBXStreamHelper& sh)
{
    CNode* pFile = p.GetNode();
    CQBX* pQBX = p.GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "NULL != pQBX", kSource);
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    std::int32_t flags = 0;
    sh >> flags;
    bool bDropped = false;
    if (flags & kFlagMain) {
        CQBXID id;
        sh >> id;
        corestore::RaiseUnless(sh.GetRemaining() == 0, "nRemaining == 0",
                               "The calendar manager's stream holds more than its record", kSource);
        p.RemapID(id, false, false);
        CNode* pNode = pQBX->GetNodeByID(id, true, true);
        if (pNode && pNode->GetNodeType() == NT_CALENDAR && pNode->IsSelfOrDescendantOf(pFile))
            m_MainCalendarID = id;
        else
            bDropped = true;
    }
    if (p.IsFile())
        SetFileDirty(pFile->GetID(), bDropped);
}

bool CCalendarManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CCalendarNode* pMain = GetMainCalendar();
    if (!pMain || !CanSaveProperty(pMain->GetID(), pRoot, pRoot->GetClosestFile(true), &p)) {
        DestroyStream(p, n);
        if (p.IsFile())
            SetFileDirty(file, false);
        return false;
    }
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    CQBXID id = pMain->GetID();
    p.RemapID(id, true, false);
    sh << kFlagMain << id;
    if (p.IsFile())
        SetFileDirty(file, false);
    return true;
}
