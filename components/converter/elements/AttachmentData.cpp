#include "components/converter/elements/AttachmentData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/Attachments.h"
#include "corestore/kinds/AttachmentNode.h"
#include "platform/logbook/logbook.h"

#include <vector>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CAttachmentData, CElementData, 0)

void CAttachmentData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CAttachmentData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(0);
        ar << m_strPageFileName;
    } else {
        if (v >= 88) {
            DWORD unused = 0;
            ar >> unused;
        } else {
            BYTE flag = 0;
            ar >> flag;
            if (flag) {
                QBX_CONVLOG("isAttachment!");
                ReadOwnAttachment(ar);
            }
        }
        m_strPageFileName.clear();
        if (v >= 82)
            ar >> m_strPageFileName;
    }
    QBX_CONVLOG("Finished CAttachmentData::Serialize");
}

HRESULT CAttachmentData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_ATTACHMENT, pNode);
}

HRESULT CAttachmentData::ConvertOut(CQBX& doc, CElement* pNode)
{
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CAttachmentData::ConvertOut");
        return hr;
    }
    QBX_CONVLOG("Starting CAttachmentData::ConvertOut");
    auto* pItem = dynamic_cast<CAttachmentNode*>(pNode);
    CFileAttachment* pOld = GetAttachment();
    // An identifier that names no file gives an empty attachment item.
    if (pItem && pOld) {
        pItem->MakeSureLoaded();
        ::CFileAttachment* pFile = pItem->GetAttachment();
        if (pFile) {
            pFile->Create(pOld->m_strFileName, pOld->GetBytes());
            pFile->SetDisplayName(pOld->m_strDisplayName);
            pFile->SetContentID(pOld->m_strContentID);
        }
    }
    QBX_CONVLOG("Finished CAttachmentData::ConvertOut");
    return hr;
}

HRESULT CAttachmentData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CAttachmentData::ConvertIn");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (SUCCEEDED(hr)) {
        auto* pItem = dynamic_cast<CAttachmentNode*>(pNode);
        QBX_ASSERT(pItem);
        const ::CFileAttachment* pFile = pItem ? pItem->GetAttachment() : nullptr;
        QBX_ASSERT(pFile);
        if (pFile) {
            CFileAttachment* pAttach = NewOwnAttachment();
            const std::vector<BYTE>& bytes = pFile->GetBytes();
            static const BYTE none = 0;
            pAttach->LoadFromFile(pFile->GetFileName(), bytes.empty() ? &none : bytes.data(), bytes.size());
            pAttach->m_strDisplayName = pFile->GetDisplayName();
            pAttach->m_strContentID = pFile->GetContentID();
        }
    }
    QBX_CONVLOG("CAttachmentData::ConvertIn Ok");
    return hr;
}

}  // namespace old_qb
