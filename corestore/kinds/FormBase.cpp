#include "corestore/kinds/FormBase.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/DBField.h"
#include "corestore/managers/ContextMgr.h"
#include "plaintools/Date.h"
#include "corestore/tree/NodeMap.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kSource = "FormBase";

void RaiseNodeEvent(CFormBase* pForm, CNode* pNode, CQBEvent::Type type)
{
    if (CQBX* pQBX = pForm->GetQBX()) {
        corestore::CEventScope event;
        event.Open(pQBX, type, std::make_unique<CQBEvNode>(pNode));
    }
}

}  // namespace

// --- Construction -------------------------------------------------------------------

CFormBase::CFormBase()
{
    m_FormFlags.SetOwner(this);
    m_Fields.SetParent(this);
}

CFormBase::CFormBase(const CQBXID& id) : CElement(id)
{
    m_FormFlags.SetOwner(this);
    m_Fields.SetParent(this);
}

CFormBase::CFormBase(const CFormBase& other)
    : CElement(other), m_nHeightInGrid(other.m_nHeightInGrid), m_bRecordMode(other.m_bRecordMode)
{
    m_FormFlags.SetOwner(this);
    m_FormFlags = other.m_FormFlags;
    m_Fields.SetParent(this);
}

CFormBase::~CFormBase()
{
    // The fields belong to the document.
    m_Fields.ForgetAll();
}

// --- Collections ----------------------------------------------------------------------

unsigned CFormBase::GetActiveChildrenCollection() const
{
    // Without contexts a database shows its records.
    return ChildrenCollectionIdxByDefault();
}

CNodeCollection& CFormBase::GetChildren(unsigned index)
{
    if (index >= GetNumOfChildrenCollections())
        corestore::Assert("GetNumOfChildrenCollections() > index", kSource, __LINE__);
    return index == 1 ? m_Fields : CElement::GetChildren(0);
}

int CFormBase::GetChildrenAllCount() const
{
    return GetCountRecord() + GetCountField();
}

CNode* CFormBase::GetNodeAll(int position)
{
    if (position < 0) {
        corestore::Assert("iNode >= 0", kSource, __LINE__);
        return nullptr;
    }
    const int nRecords = GetCountRecord();
    if (position < nRecords)
        return CElement::GetChildren(0).GetNode(position);
    if (position - nRecords >= GetCountField()) {
        corestore::Assert("iField < nField", kSource, __LINE__);
        return nullptr;
    }
    return m_Fields.GetNode(position - nRecords);
}

int CFormBase::FindIndex(const CNode* pNode, int start, unsigned collection) const
{
    if (!pNode)
        return -1;
    if (collection != static_cast<unsigned>(-1))
        return collection == 1 ? static_cast<int>(m_Fields.FindIndex(pNode, start)) : CElement::FindIndex(pNode, start, 0);
    if (start < 0) {
        corestore::Assert("iStartFrom >= 0", kSource, __LINE__);
        start = 0;
    }
    const int nRecords = GetCountRecord();
    if (start < nRecords) {
        const long i = CElement::GetChildren(0).FindIndex(pNode, start);
        if (i >= 0)
            return static_cast<int>(i);
    }
    const long i = m_Fields.FindIndex(pNode, std::max(0, start - nRecords));
    return i < 0 ? -1 : nRecords + static_cast<int>(i);
}

bool CFormBase::IsChildCompatible(NODETYPE type) const
{
    return IsDBFieldType(type) || (type == NT_DB_RECORD && IsDatabase());
}

CNode* CFormBase::InsertNode(int position, CNode* pNode, unsigned collection)
{
    if (auto* pField = dynamic_cast<CDBField*>(pNode)) {
        const bool bDone = InsertField(collection == 1 ? position : GetCountField(), pField);
        return bDone ? pNode : nullptr;
    }
    return CElement::InsertNode(position, pNode, 0);
}

bool CFormBase::RemoveChild(CNode* pNode)
{
    if (pNode && pNode->IsDBField())
        return m_Fields.RemoveItem(pNode);
    const bool bRemoved = CElement::RemoveChild(pNode);
    SetFieldsDirty(true);
    return bRemoved;
}

void CFormBase::AdjustFieldSizes()
{
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->AdjustSize(RowCount());
    }
}

void CFormBase::OnAfterChildAdded(CNode* pChild, InRecycleBin inBin)
{
    const bool bField = pChild && pChild->IsDBField();
    if (bField && !(GetQBX() && GetQBX()->FindOpen(CQBEvent::ET_FILE_LOADING)))
        OnContentChanged(QN_NODE_CHANGED, nullptr);
    CElement::OnAfterChildAdded(pChild, inBin);
    if (!pChild || pChild->GetParent() != this)
        return;
    if (bField) {
        m_bUniqueCaptionsValid = false;
        if (m_nSyncState == 0)
            return;
        auto* pField = dynamic_cast<CDBField*>(pChild);
        if (!pField)
            return;
        pField->AdjustSize(RowCount());
        const int p = static_cast<int>(m_Fields.FindIndex(pChild));
        if (p < 0) {
            corestore::Assert("iPos >= 0", kSource, __LINE__);
            return;
        }
        if (m_nCurField == -1)
            m_nCurField = p;
        else if (p <= m_nCurField && m_nCurField + 1 < GetCountField())
            ++m_nCurField;
        m_nSelField = m_nCurField;
        if (IsDatabase() && GetCountRecord() == 0)
            AddRecord();
        pField->GetViewData().SetNonPositioned(true);
        return;
    }
    if (pChild->GetNodeType() != NT_DB_RECORD)
        return;
    if (m_nSyncState == 1) {
        // Values still on disk come with the field when it loads.
        const CDBField* pFirst = GetCountField() > 0 ? GetField(0) : nullptr;
        const int nValues = pFirst ? pFirst->GetCountRecord() : 0;
        if ((!pFirst || pFirst->IsFullyLoaded()) && GetCountRecord() > nValues)
            m_nSyncState = 2;
    }
    if (m_nSyncState != 2)
        return;
    const int nFirst = GetCountField() > 0 && GetField(0) ? GetField(0)->GetCountRecord() : 0;
    for (int i = 1; i < GetCountField(); ++i) {
        CDBField* pField = GetField(i);
        if (pField && pField->GetCountRecord() < nFirst) {
            corestore::Assert("nValue == nValueCur", kSource, __LINE__);
            pField->InsertValue(pField->GetCountRecord(), nFirst - pField->GetCountRecord());
        }
    }
    const int r = static_cast<int>(CElement::GetChildren(0).FindIndex(pChild));
    if (r < 0) {
        corestore::Assert("iPos >= 0", kSource, __LINE__);
        return;
    }
    if (m_nCurRecord < 0)
        m_nCurRecord = r;
    else if (r <= m_nCurRecord && m_nCurRecord + 1 < GetCountRecord())
        ++m_nCurRecord;
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->InsertValue(r, 1);
    }
}

void CFormBase::OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin)
{
    const bool bField = pChild && pChild->IsDBField();
    if (bField)
        OnContentChanged(QN_NODE_CHANGED, nullptr);
    CElement::OnBeforeChildRemoved(pChild, inBin);
    if (!pChild || pChild->GetParent() != this)
        return;
    if (bField) {
        const int p = static_cast<int>(m_Fields.FindIndex(pChild));
        if (p < 0) {
            corestore::Assert("iPos >= 0", kSource, __LINE__);
            return;
        }
        m_bUniqueCaptionsValid = false;
        if (GetCountField() == 1)
            m_nCurField = -1;
        else if (p <= m_nCurField)
            --m_nCurField;
        return;
    }
    if (pChild->GetNodeType() != NT_DB_RECORD || m_nSyncState == 0)
        return;
    const int r = static_cast<int>(CElement::GetChildren(0).FindIndex(pChild));
    if (r < 0) {
        corestore::Assert("iPos >= 0", kSource, __LINE__);
        return;
    }
    if (r < m_nCurRecord)
        --m_nCurRecord;
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->RemoveValue(r, 1);
    }
}

bool CFormBase::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pForm = dynamic_cast<const CFormBase*>(pOther);
    return CElement::IsDataEqual(pOther, bDeep) && pForm && m_FormFlags == pForm->m_FormFlags;
}

bool CFormBase::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pForm = dynamic_cast<const CFormBase*>(pOther);
    return CElement::IsSimilarTo(pOther, true, bStrict) && pForm && (!bStrict || m_FormFlags == pForm->m_FormFlags);
}

unsigned CFormBase::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_Fields.GetMemSizeEstimate(false);
}

// --- Fields ------------------------------------------------------------------------------

CDBField* CFormBase::GetField(int i)
{
    auto* pField = dynamic_cast<CDBField*>(m_Fields.GetNode(i));
    if (!pField)
        corestore::Assert("pField", kSource, __LINE__);
    return pField;
}

const CDBField* CFormBase::GetField(int i) const
{
    return const_cast<CFormBase*>(this)->GetField(i);
}

int CFormBase::GetFieldIndex(const CDBField* pField) const
{
    return pField ? static_cast<int>(m_Fields.FindIndex(pField)) : -1;
}

CDBField* CFormBase::GetFieldByTypeAndCaption(NODETYPE type, const std::string& caption) const
{
    for (int i = 0; i < GetCountField(); ++i) {
        auto* pField = const_cast<CDBField*>(GetField(i));
        if (pField && pField->GetNodeType() == type && pField->GetCaption() == caption)
            return pField;
    }
    return nullptr;
}

void CFormBase::RecordModeStep()
{
    if (IsDatabase() && GetActiveChildrenCollection() == 0)
        SetRecordMode(false, false);
}

bool CFormBase::AddField(CDBField* pField)
{
    return InsertField(GetCountField(), pField);
}

bool CFormBase::InsertField(int i, CDBField* pField)
{
    RecordModeStep();
    if (!pField)
        return false;
    return m_Fields.Insert(std::clamp<long>(i, 0, m_Fields.GetCount()), pField);
}

CDBField* CFormBase::InsertField(int i, NODETYPE type)
{
    RecordModeStep();
    if (!IsDBFieldType(type)) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return nullptr;
    }
    CQBX* pQBX = GetQBX();
    auto* pField = pQBX ? dynamic_cast<CDBField*>(pQBX->CreateNode(type, true)) : nullptr;
    if (!pField) {
        corestore::Assert("pField", kSource, __LINE__);
        return nullptr;
    }
    const CQBXID fieldID = pField->GetID(), formID = GetID();
    corestore::CEventScope event;
    event.Open(pQBX, CQBEvent::ET_UNDOABLE_OPERATION,
               std::make_unique<CQBEvUndo>(static_cast<Undo::UndoAction>(5), &fieldID, &formID));
    pField->SetNodeType(type);
    m_Fields.Insert(std::clamp<long>(i, 0, m_Fields.GetCount()), pField);
    const int row = GetCurRow();
    if (row >= 0 && type == static_cast<NODETYPE>(21)) {
        CDBValue value = pField->GetDBValue(row);
        value.SetValue(Today(), false);
        pField->SetDBValue(row, value);
    }
    return pField;
}

void CFormBase::RemoveField(int i)
{
    if (i >= 0 && i < GetCountField())
        m_Fields.RemoveItem(i);
}

void CFormBase::SetFieldsDirty(bool)
{
    for (int i = 0; i < GetCountField(); ++i) {
        if (CDBField* pField = GetField(i))
            pField->SetDirty(true, true, true);
    }
}

// --- Records -----------------------------------------------------------------------------

CDBRecordNode* CFormBase::GetRecord(int i)
{
    auto* pRecord = dynamic_cast<CDBRecordNode*>(CElement::GetChildren(0).GetNode(i));
    if (!pRecord)
        corestore::Assert("pRecord", kSource, __LINE__);
    return pRecord;
}

const CDBRecordNode* CFormBase::GetRecord(int i) const
{
    return const_cast<CFormBase*>(this)->GetRecord(i);
}

int CFormBase::GetRecordIndex(const CDBRecordNode* pRecord) const
{
    return pRecord ? static_cast<int>(CElement::GetChildren(0).FindIndex(pRecord)) : -1;
}

bool CFormBase::AddRecord()
{
    return InsertRecord(GetCountRecord());
}

bool CFormBase::AddRecord(CDBRecordNode* pRecord)
{
    return InsertRecord(GetCountRecord(), pRecord);
}

bool CFormBase::InsertRecord(int i)
{
    CQBX* pQBX = GetQBX();
    auto* pRecord = pQBX ? dynamic_cast<CDBRecordNode*>(pQBX->CreateNode(NT_DB_RECORD, true)) : nullptr;
    if (!pRecord) {
        corestore::Assert("pRecord", kSource, __LINE__);
        return false;
    }
    return InsertRecord(i, pRecord);
}

bool CFormBase::InsertRecord(int i, CDBRecordNode* pRecord)
{
    if (!pRecord)
        return false;
    return CElement::GetChildren(0).Insert(std::clamp(i, 0, GetCountRecord()), pRecord);
}

void CFormBase::RemoveRecord(int i)
{
    if (i >= 0 && i < GetCountRecord())
        CElement::GetChildren(0).RemoveItem(i);
}

// --- Current record and field ------------------------------------------------------------

int CFormBase::GetCurRecordI() const
{
    if (IsForm())
        return 0;
    if (GetCountRecord() == 0)
        return -1;
    if (m_nCurRecord >= GetCountRecord())
        const_cast<CFormBase*>(this)->m_nCurRecord = 0;
    return m_nCurRecord < 0 ? 0 : m_nCurRecord;
}

CDBRecordNode* CFormBase::GetCurRecord()
{
    if (GetCountRecord() == 0)
        return nullptr;
    return GetRecord(GetCurRecordI());
}

bool CFormBase::SetCurRecord(int i)
{
    m_nCurRecord = i >= 0 && i < GetCountRecord() ? i : -1;
    return true;
}

bool CFormBase::SetCurRecord(const CDBRecordNode* pRecord)
{
    const int i = GetRecordIndex(pRecord);
    if (i < 0) {
        corestore::Assert("-1 < nIndex", kSource, __LINE__);
        return false;
    }
    m_nCurRecord = i;
    return true;
}

bool CFormBase::OnSelectRecord(CDBRecordNode* pRecord)
{
    const int i = GetRecordIndex(pRecord);
    if (i < 0)
        corestore::Assert("iRecord >= 0", kSource, __LINE__);
    return SetCurRecord(i);
}

int CFormBase::GetCurFieldI() const
{
    if (GetCountField() == 0)
        return -1;
    if (m_nCurField >= GetCountField() || m_nCurField < 0)
        m_nCurField = 0;
    return m_nCurField;
}

CDBField* CFormBase::GetCurField()
{
    return m_nCurField >= 0 && m_nCurField < GetCountField() ? GetField(m_nCurField) : nullptr;
}

bool CFormBase::SetCurField(int i)
{
    m_nCurField = i;
    m_nSelField = i;
    return true;
}

bool CFormBase::OnSelectField(CDBField* pField)
{
    const int i = GetFieldIndex(pField);
    if (i < 0)
        corestore::Assert("iField >= 0", kSource, __LINE__);
    return SetCurField(i);
}

// --- Record mode -------------------------------------------------------------------------

bool CFormBase::GetRecordMode() const
{
    return IsDatabase() && GetActiveChildrenCollection() == 0;
}

bool CFormBase::SetRecordMode(bool bOn, bool)
{
    // A form has no records, and without contexts the mode has nowhere to live.
    if (IsForm() && bOn)
        return false;
    CQBX* pQBX = GetQBX();
    if (!pQBX || !pQBX->GetContextManager().GetDefaultContext())
        return false;
    m_bRecordMode = bOn;
    return m_bRecordMode;
}

void CFormBase::SwitchRecordMode()
{
    if (IsForm())
        SetRecordMode(false, false);
    else
        SetRecordMode(GetActiveChildrenCollection() != 0, false);
}

bool CFormBase::Data2View()
{
    RaiseNodeEvent(this, this, CQBEvent::ET_FORM_DATA_TO_VIEW);
    return true;
}

bool CFormBase::View2Data()
{
    RaiseNodeEvent(this, this, CQBEvent::ET_FORM_VIEW_TO_DATA);
    return true;
}

// --- Captions ----------------------------------------------------------------------------

std::string CFormBase::GetEditRecordCaption(int iRecord) const
{
    const int iField = GetCurFieldI();
    if (iField < 0 || iRecord < 0)
        return {};
    const CDBField* pField = GetField(iField);
    if (!pField || iRecord >= pField->GetCountRecord())
        return {};
    std::string text;
    pField->GetDBValue(iRecord).GetValue(text);
    return text.substr(0, text.find_first_of("\r\n"));
}

bool CFormBase::SetEditRecordCaption(int iRecord, const std::string& text)
{
    const int iField = GetCurFieldI();
    if (iField < 0 || iRecord < 0)
        return false;
    CDBField* pField = GetField(iField);
    if (!pField || iRecord >= pField->GetCountRecord())
        return false;
    CDBValue value = pField->GetDBValue(iRecord);
    value.SetCommonValue(text);
    return pField->SetDBValue(iRecord, value);
}

// --- Copying -----------------------------------------------------------------------------

void CFormBase::Copy(const CFormBase& source)
{
    m_nSyncState = 0;
    m_nCurRecord = -1;
    m_nCurField = -1;
    m_bRecordMode = source.IsDatabase() && source.m_bRecordMode;
    m_FormFlags = source.m_FormFlags;
    CQBX* pQBX = GetQBX();
    while (GetCountField() > 0) {
        CNode* pField = m_Fields.GetNode(GetCountField() - 1);
        if (pQBX)
            pQBX->DeleteNodeRaw(pField, false, true);
        else
            m_Fields.RemoveAt(GetCountField() - 1);
    }
    for (int i = 0; i < source.GetCountField(); ++i) {
        const CDBField* pSourceField = source.GetField(i);
        if (!pSourceField)
            continue;
        if (pSourceField->GetBlockFromCopy1Time()) {
            pSourceField->SetBlockFromCopy1Time(false);
            continue;
        }
        auto* pNewField =
            pQBX ? dynamic_cast<CDBField*>(pQBX->CreateNode(pSourceField->GetNodeType(), pSourceField, nullptr)) : nullptr;
        if (!pNewField) {
            corestore::Assert("pNewField", kSource, __LINE__);
            continue;
        }
        m_Fields.Insert(m_Fields.GetCount(), pNewField);
        if (i == source.m_nCurField)
            m_nCurField = GetCountField() - 1;
    }
    m_nSyncState = 1;
}

// --- Storage -------------------------------------------------------------------------------

void CFormBase::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    const CDBField* pCur = m_nCurField >= 0 && m_nCurField < GetCountField() ? GetField(m_nCurField) : nullptr;
    const int v = sh.GetStreamVersion();
    if (v >= 1015)
        sh << static_cast<std::int32_t>(pCur ? 1 : 0);
    sh << m_nCurRecord << static_cast<BYTE>(m_bRecordMode ? 1 : 0) << m_nHeightInGrid
       << static_cast<std::int32_t>(m_FormFlags.GetFlags());
    auto stored = [&](const CNode* pNode) {
        CQBXID id = pNode->GetID();
        if (pSaveLoad)
            pSaveLoad->RemapID(id, true, false);
        return id;
    };
    if (v >= 1015 && pCur)
        sh << stored(pCur);
    sh << static_cast<std::int32_t>(GetCountField());
    for (int i = 0; i < GetCountField(); ++i)
        sh << stored(m_Fields.GetNode(i));
}

void CFormBase::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    m_nSyncState = 0;
    try {
        const int v = sh.GetStreamVersion();
        std::int32_t bHasCur = 0, nFlags = 0, nCount = 0;
        BYTE nMode = 0;
        if (v >= 1015)
            sh >> bHasCur;
        sh >> m_nCurRecord >> nMode >> m_nHeightInGrid >> nFlags;
        m_bRecordMode = nMode != 0;
        {
            CHoldReports hold(m_FormFlags);
            m_FormFlags = static_cast<unsigned long>(static_cast<std::uint32_t>(nFlags));
        }
        CQBXID curID;
        if (bHasCur == 1)
            sh >> curID;
        sh >> nCount;
        if (nCount < 0 || static_cast<std::uint64_t>(nCount) * 16 > sh.GetRemaining())
            corestore::Raise("nCount", "The field list runs past the node stream", kSource, __LINE__);
        std::vector<CQBXID> ids(static_cast<std::size_t>(nCount));
        for (CQBXID& id : ids)
            sh >> id;
        CSaveLoad* pSaveLoad = sh.GetSaveLoad();
        for (const CQBXID& id : ids) {
            CNode* pNode = pSaveLoad ? pSaveLoad->LoadNode(id, nullptr, false, false) : nullptr;
            if (!pNode) {
                corestore::Assert("pNode", kSource, __LINE__);
                continue;
            }
            auto* pField = dynamic_cast<CDBField*>(pNode);
            if (!pField) {
                corestore::Assert("pNode->IsDBField()", kSource, __LINE__);
                if (GetQBX())
                    GetQBX()->DeleteNodeRaw(pNode, false, true);
                continue;
            }
            m_Fields.AddLoaded(pField);
            if (IsForm())
                pField->AdjustSize(1);
            if (id == curID)
                m_nCurField = GetCountField() - 1;
        }
    } catch (const CQBXException&) {
        _brtrace_("CFormBase::LoadCommonExtraData\n");
        m_nSyncState = 1;
        throw;
    } catch (const std::exception& e) {
        m_nSyncState = 1;
        CQBXException::RaiseError(e.what(), nullptr, kSource, __LINE__);
    }
    m_nSyncState = 1;
}

void CFormBase::OnFinishLoading()
{
    CElement::OnFinishLoading();
    AdjustFieldSizes();
}

void CFormBase::AppendLoadedField(CDBField* pField)
{
    const int nSync = m_nSyncState;
    m_nSyncState = 0;
    m_Fields.AddLoaded(pField);
    m_nSyncState = nSync == 0 ? 0 : 1;
}

// --- Forms and databases -----------------------------------------------------------------

CNode* CFormNode::Duplicate() const
{
    auto* pCopy = new CFormNode(*this);
    pCopy->Copy(*this);
    return pCopy;
}

bool CFormNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pForm = dynamic_cast<const CFormNode*>(pOther);
    if (!CFormBase::IsSimilarTo(pOther, true, bStrict) || !pForm || pForm->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsSimilarTo(pForm->GetField(i), false, bStrict))
            return false;
    }
    return true;
}

CNode* CDataBaseNode::Duplicate() const
{
    auto* pCopy = new CDataBaseNode(*this);
    pCopy->Copy(*this);
    return pCopy;
}

bool CDataBaseNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    const auto* pBase = dynamic_cast<const CDataBaseNode*>(pOther);
    if (!CFormBase::IsDataEqual(pOther, false) || !pBase || pBase->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsDataEqual(pBase->GetField(i), false))
            return false;
    }
    if (!bDeep)
        return true;
    if (pBase->GetCountRecord() != GetCountRecord())
        return false;
    for (int i = 0; i < GetCountRecord(); ++i) {
        if (!GetRecord(i) || !GetRecord(i)->IsDataEqual(pBase->GetRecord(i), true))
            return false;
    }
    return true;
}

bool CDataBaseNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    const auto* pBase = dynamic_cast<const CDataBaseNode*>(pOther);
    if (!CFormBase::IsSimilarTo(pOther, true, bStrict) || !pBase || pBase->GetCountField() != GetCountField())
        return false;
    for (int i = 0; i < GetCountField(); ++i) {
        if (!GetField(i) || !GetField(i)->IsSimilarTo(pBase->GetField(i), false, bStrict))
            return false;
    }
    return true;
}

void CDataBaseNode::Sort(int iField, bool bAscending)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX) {
        corestore::Assert("pQBX", kSource, __LINE__);
        return;
    }
    if (iField < 0 || iField >= GetCountField())
        return;
    corestore::CEventScope event;
    event.Open(pQBX, CQBEvent::ET_DATA_REPLACED, std::make_unique<CQBEvNode>(this));
    const int nRecords = GetCountRecord();
    if (nRecords == 0)
        return;
    const CDBField* pKey = GetField(iField);
    struct SEntry {
        CNode* pRecord;
        const CDBValue* pValue;
        int nOld;
    };
    std::vector<SEntry> entries;
    entries.reserve(static_cast<std::size_t>(nRecords));
    for (int i = 0; i < nRecords; ++i)
        entries.push_back({CElement::GetChildren(0).GetNode(i), &pKey->GetDBValue(i), i});
    std::sort(entries.begin(), entries.end(), [bAscending](const SEntry& a, const SEntry& b) {
        const int c = CDBValue::CompareDBValues(*a.pValue, *b.pValue);
        return bAscending ? c < 0 : c > 0;
    });
    const int nCurRecord = m_nCurRecord >= 0 && m_nCurRecord < nRecords ? GetCurRecordI() : -1;
    const int nCurField = m_nCurField;
    std::vector<int> order(static_cast<std::size_t>(nRecords));
    for (int k = 0; k < nRecords; ++k)
        order[static_cast<std::size_t>(k)] = entries[static_cast<std::size_t>(k)].nOld;
    m_nSyncState = 0;
    CNodeCollection& records = CElement::GetChildren(0);
    pQBX->GetSaveLoadManager().LockRemoving();
    try {
        records.RemoveAll();
    } catch (...) {
        pQBX->GetSaveLoadManager().UnlockRemoving();
        throw;
    }
    pQBX->GetSaveLoadManager().UnlockRemoving();
    for (const SEntry& entry : entries)
        records.Add(entry.pRecord);
    for (int f = 0; f < GetCountField(); ++f) {
        CDBField* pField = GetField(f);
        if (!pField)
            continue;
        if (pField->GetCountRecord() != nRecords)
            corestore::Assert("nValue == nRecord", kSource, __LINE__);
        pField->AdjustSize(nRecords);
        const CaDBValue copy = pField->GetaDBValue();
        CaDBValue& values = pField->GetaDBValue();
        for (int k = 0; k < nRecords; ++k)
            values[static_cast<std::size_t>(k)] = copy[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
        pField->SetDirty(true, true, true);
    }
    m_nSyncState = 2;
    m_nCurField = nCurField;
    m_nCurRecord = -1;
    for (int k = 0; k < nRecords && nCurRecord >= 0; ++k) {
        if (order[static_cast<std::size_t>(k)] == nCurRecord)
            m_nCurRecord = k;
    }
    for (int k = 0; k < nRecords; ++k) {
        if (auto* pRecord = dynamic_cast<CElement*>(records.GetNode(k)))
            pRecord->OnContentChanged(QN_BODY_DATA, nullptr);
    }
}

// --- Records -----------------------------------------------------------------------------

int CDBRecordNode::GetRow() const
{
    const CFormBase* pForm = GetForm();
    return pForm ? pForm->GetRecordIndex(this) : -1;
}

bool CDBRecordNode::OnDblClickInSelector() const
{
    if (auto* pForm = const_cast<CDBRecordNode*>(this)->GetForm())
        pForm->SwitchRecordMode();
    return true;
}

bool CDBRecordNode::OnSelectCurrent() const
{
    auto* pThis = const_cast<CDBRecordNode*>(this);
    if (CFormBase* pForm = pThis->GetForm())
        pForm->OnSelectRecord(pThis);
    return true;
}

const CDBValue* CDBRecordNode::GetDBValue(int iField) const
{
    const CFormBase* pForm = GetForm();
    if (!pForm)
        return nullptr;
    if (iField < 0) {
        corestore::Assert("iField >= 0", kSource, __LINE__);
        return nullptr;
    }
    if (iField >= pForm->GetCountField()) {
        corestore::Assert("iField < nField", kSource, __LINE__);
        return nullptr;
    }
    const CDBField* pField = pForm->GetField(iField);
    const int row = GetRow();
    return pField && row >= 0 ? &pField->GetDBValue(row) : nullptr;
}

bool CDBRecordNode::IsDataEqual(const CNode* pOther, bool) const
{
    const auto* pRecord = dynamic_cast<const CDBRecordNode*>(pOther);
    if (!pRecord)
        return false;
    const CFormBase* pForm = GetForm();
    const CFormBase* pOtherForm = pRecord->GetForm();
    if (!pForm || !pOtherForm) {
        corestore::Assert(pForm ? "pOtherForm" : "pForm", kSource, __LINE__);
        return false;
    }
    if (pForm->GetCountField() != pOtherForm->GetCountField())
        return false;
    for (int i = 0; i < pForm->GetCountField(); ++i) {
        const CDBValue* pA = GetDBValue(i);
        const CDBValue* pB = pRecord->GetDBValue(i);
        if (!pA || !pB || !(*pA == *pB))
            return false;
    }
    return true;
}

bool CDBRecordNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    return pOther && CElement::IsSimilarTo(pOther, bDeep, bStrict) && IsDataEqual(pOther, false);
}

std::string CDBRecordNode::GetTextForDisplayCaption(bool) const
{
    const CFormBase* pForm = GetForm();
    return pForm ? pForm->GetEditRecordCaption(GetRow()) : std::string();
}

std::string CDBRecordNode::GetEditCaption() const
{
    const CFormBase* pForm = GetForm();
    return pForm ? pForm->GetEditRecordCaption(GetRow()) : std::string();
}

void CDBRecordNode::SetCaption(const std::string& caption)
{
    if (CFormBase* pForm = GetForm())
        pForm->SetEditRecordCaption(GetRow(), caption);
    OnContentChanged(QN_CAPTION_TEXT, nullptr);
}

void CDBRecordNode::CopyFieldValues(const CDBRecordNode& source, const CNodeConversionMap& map)
{
    CFormBase* pForm = GetForm();
    const CFormBase* pSourceForm = source.GetForm();
    if (!pForm || !pSourceForm) {
        corestore::Assert(pForm ? "pSourceForm" : "pForm", kSource, __LINE__);
        return;
    }
    const int row = GetRow(), sourceRow = source.GetRow();
    if (row < 0 || sourceRow < 0)
        return;
    for (int i = pForm->GetCountField() - 1; i >= 0; --i) {
        CDBField* pField = pForm->GetField(i);
        CQBXID sourceID;
        if (!pField || !map.FindDestinationID(pField->GetID(), sourceID))
            continue;
        auto* pSourceField =
            dynamic_cast<const CDBField*>(const_cast<CFormBase*>(pSourceForm)->GetNodeByID(sourceID));
        if (!pSourceField)
            pSourceField = pSourceForm->GetFieldByTypeAndCaption(pField->GetNodeType(), pField->GetCaption());
        if (!pSourceField || sourceRow >= pSourceField->GetCountRecord())
            continue;
        pField->SetDBValue(row, pSourceField->GetDBValue(sourceRow));
    }
}
