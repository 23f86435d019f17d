#include "components/converter/elements/PalmData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/OldIniFile.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/timetypes.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CPalmPilotFileData, CCollectionData, 0)

CSyncPrefs::CSyncPrefs()
{
    COleDateTime now = COleDateTime::GetCurrentTime();
    m_nFirstDateStatus = now.GetStatus();
    m_dFirstDate = now.m_dt;
}

void CSyncPrefs::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Start CSyncPrefs::Serialize");
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>((m_bFirst ? 1u : 0u) | (m_bSecond ? 2u : 0u));
        ar << m_nFirstDateStatus << m_dFirstDate << m_nSecondDateStatus << m_dSecondDate << m_nFirst << m_nSecond;
    } else {
        DWORD flags = 0;
        ar >> flags;
        m_bFirst = (flags & 1u) != 0;
        m_bSecond = (flags & 2u) != 0;
        ar >> m_nFirstDateStatus >> m_dFirstDate >> m_nSecondDateStatus >> m_dSecondDate >> m_nFirst >> m_nSecond;
    }
    QBX_CONVLOG("End CSyncPrefs::Serialize");
}

void CSyncPrefs::SerializeIni(COldIniFile& ini)
{
    ini.Serialize("SyncApprovalMode", m_bSyncApprovalMode, true);
    ini.Serialize("SyncCheckTicklers", m_bSyncCheckTicklers, true);
    ini.Serialize("SyncExitAppIfAutoRunned", m_bSyncExitAppIfAutoRunned, true);
}

void CPalmPilotFileData::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CPalmPilotFileData::Serialize");
    CCollectionData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CPalmPilotFileData::Serialize");
        return;
    }
    if (ar.IsStoring())
        ar << m_strPalmFile;
    else
        ar >> m_strPalmFile;
    QBX_CONVLOG("Finished CPalmPilotFileData::Serialize");
}

HRESULT CPalmPilotFileData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CPalmPilotFileData::ConvertIn");
    return CCollectionData::ConvertIn(doc, pNode);
}

HRESULT CPalmPilotFileData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

}  // namespace old_qb
