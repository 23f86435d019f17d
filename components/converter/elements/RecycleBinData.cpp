/*
 * Carries the flag for the active recycle bin between archive, converter and document. No bin
 * stores the flag itself: the active bin is the one that the RecycleBin pointer of the converter
 * parameters names, and all bins of a conversion share that pointer. Serialize sets it from the
 * record and ConvertIn from the document's deletion manager; IsActive compares against it, so
 * writing a record and ConvertOut give the right answer only once it has been set.
 */
#include "components/converter/elements/RecycleBinData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/DeletionMgr.h"
#include "platform/logbook/logbook.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CRecycleBin, CCollectionData, 0)

CRecycleBin::~CRecycleBin()
{
    // The conversion does not own the bin it points at.
    CConverterParameters* params = GetConverterParametersRaw();
    // Cleared only when it names this object, so destroying another bin leaves the choice alone
    // and the pointer does not outlive the active one.
    if (params && params->RecycleBin == this)
        params->RecycleBin = nullptr;
}

bool CRecycleBin::IsActive() const
{
    CConverterParameters* params = GetConverterParametersRaw();
    return params && params->RecycleBin == this;
}

void CRecycleBin::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    CConverterParameters& params = GetConverterParameters();
    if (params.ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CRecycleBin::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CRecycleBin::Serialize");
    // Below 74 the record has no such byte, and reading it leaves the shared pointer as it was.
    if (GetVersion(ar) >= 74) {
        if (ar.IsStoring()) {
            ar << static_cast<BYTE>(IsActive() ? 1 : 0);
        } else {
            BYTE active = 0;
            // Only bit 0 counts: 1 and 3 mark the bin active, 0 and 2 do not.
            ar >> active;
            // A later active bin of the file replaces an earlier one.
            if (active & 1)
                params.RecycleBin = this;
        }
    }
    QBX_CONVLOG("Finished CRecycleBin::Serialize");
}

HRESULT CRecycleBin::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_RECYCLE, pNode);
}

HRESULT CRecycleBin::ConvertOut(CQBX& doc, CElement* pNode)
{
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in CRecycleBin::ConvertOut");
        return hr;
    }
    auto* pBin = dynamic_cast<CRecycleBinNode*>(pNode);
    if (!pBin) {
        QBX_ASSERT(pBin);
        QBX_CONVLOG("dynamic_cast failed in CRecycleBin::ConvertOut");
        return hr;
    }
    if (IsActive()) {
        CDeletionMgr* pDeletionMgr = doc.GetDeletionMgr();
        QBX_ASSERT(pDeletionMgr);
        if (pDeletionMgr)
            pDeletionMgr->SetActiveRecycleBin(pBin);
    }
    return hr;
}

HRESULT CRecycleBin::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CRecycleBin::ConvertIn");
    HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CRecycleBin::ConvertIn Failed: " << static_cast<LONG>(hr));
        return hr;
    }
    auto* pBin = dynamic_cast<CRecycleBinNode*>(pNode);
    QBX_ASSERT(pBin);
    CDeletionMgr* pDeletionMgr = doc.GetDeletionMgr();
    QBX_ASSERT(pDeletionMgr);
    // Recording this object here is what makes a later Serialize write 1 for it.
    if (pBin && pDeletionMgr && pDeletionMgr->GetActiveRecycleBin(false) == pBin)
        GetConverterParameters().RecycleBin = this;
    QBX_CONVLOG("CRecycleBin::ConvertIn Ok");
    return hr;
}

}  // namespace old_qb
