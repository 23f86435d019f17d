#include "corestore/managers/NodeContext.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/Node.h"
#include "corestore/Raise_p.h"

namespace {
constexpr char kSource[] = "NodeContext";

const SELECTOR_CONTEXT& DefaultSelector()
{
    static const SELECTOR_CONTEXT record;
    return record;
}

const VIEW_CONTEXT& DefaultView()
{
    static const VIEW_CONTEXT record;
    return record;
}
}  // namespace

void SELECTOR_CONTEXT::Assign(const QBX_CONTEXT& other)
{
    const auto* p = dynamic_cast<const SELECTOR_CONTEXT*>(&other);
    if (!p) {
        corestore::Assert("pSContext", kSource, __LINE__);
        return;
    }
    m_nState = p->m_nState;
    m_nActiveCollection = p->m_nActiveCollection;
}

void VIEW_CONTEXT::Assign(const QBX_CONTEXT& other)
{
    const auto* p = dynamic_cast<const VIEW_CONTEXT*>(&other);
    if (!p) {
        corestore::Assert("pVContext", kSource, __LINE__);
        return;
    }
    m_rcWindow = p->m_rcWindow;
    m_rcPinup = p->m_rcPinup;
    m_ptOrigin = p->m_ptOrigin;
    m_nPinupBarId = p->m_nPinupBarId;
    m_dwFlags = p->m_dwFlags;
}

bool VIEW_CONTEXT::EqualsDefault() const
{
    const VIEW_CONTEXT& d = DefaultView();
    if (m_dwFlags != d.m_dwFlags || !(m_rcPinup == d.m_rcPinup))
        return false;
    if (m_dwFlags & kMaximized)
        return true;
    return m_ptOrigin.x == d.m_ptOrigin.x && m_ptOrigin.y == d.m_ptOrigin.y && m_nPinupBarId == d.m_nPinupBarId &&
           m_rcWindow == d.m_rcWindow;
}

// --- CContext --------------------------------------------------------------------

CContext::CContext()
{
    m_ID.Create();
}

void CContext::Initialize(QBX_CONTEXT* pRecord, const CNodePath& path, CQBXContext* pParent)
{
    m_pRecord = pRecord;
    m_pParent = pParent;
    m_Path = path;
    m_nLock = 0;
}

unsigned CContext::Unlock()
{
    if (!m_pParent) {
        corestore::Assert("m_pParent!=NULL", kSource, __LINE__);
        return m_nLock;
    }
    return m_pParent->ReleaseContext(this);
}

void CContext::NotifyOwnerEx(std::int32_t code)
{
    QBXNtf ntf;
    ntf.m_ID = m_ID;
    NotifyOwner(static_cast<QBX_NOTIFICATION>(code), &ntf);
}

void CContext::SetToDefault()
{
    // The owner finds the record through this object's path and type.
    NotifyOwnerEx(QN_CONTEXT_SET_TO_DEFAULT);
    m_pRecord = nullptr;
}

void CContext::OnContextSetToDefault(CONTEXT_TYPE type, const CNodePath& path)
{
    if (type == GetType() && path == m_Path)
        m_pRecord = nullptr;
}

void CContext::Copy(const CContext* pOther)
{
    if (!pOther)
        return;
    m_Path = pOther->m_Path;
    if (!pOther->m_pRecord) {
        SetToDefault();
        return;
    }
    MakeSureNotDefault();
    if (m_pRecord)
        m_pRecord->Assign(*pOther->m_pRecord);
}

// --- CSelectorContext ----------------------------------------------------------------

const SELECTOR_CONTEXT& CSelectorContext::Data() const
{
    return m_pRecord ? static_cast<const SELECTOR_CONTEXT&>(*m_pRecord) : DefaultSelector();
}

CNode* CSelectorContext::GetNode() const
{
    CQBX* pQBX = m_pParent ? m_pParent->GetQBX() : nullptr;
    if (!pQBX) {
        corestore::Assert("pQBX", kSource, __LINE__);
        return nullptr;
    }
    CNode* pNode = pQBX->GetNodeByID(m_Path.GetTargetNodeID(), false, true);
    if (!pNode)
        corestore::Assert("pNode", kSource, __LINE__);
    return pNode;
}

void CSelectorContext::Initialize(QBX_CONTEXT* pRecord, const CNodePath& path, CQBXContext* pParent)
{
    CContext::Initialize(pRecord, path, pParent);
    if (m_pRecord || !m_pParent || !m_pParent->GetQBX())
        return;
    const CNode* pNode = m_pParent->GetQBX()->GetNodeByID(path.GetTargetNodeID(), false, true);
    if (pNode && pNode->ChildrenCollectionIdxByDefault() != 0)
        SetActiveChildrenCollection(pNode->ChildrenCollectionIdxByDefault());
}

bool CSelectorContext::IsEqualDefault() const
{
    return !m_pRecord || static_cast<const SELECTOR_CONTEXT&>(*m_pRecord).IsDefaultState();
}

void CSelectorContext::MakeSureNotDefault()
{
    if (m_pRecord)
        return;
    if (!m_pParent) {
        corestore::Assert("m_pParent!=NULL", kSource, __LINE__);
        return;
    }
    m_pRecord = m_pParent->CreateSelectorContextData(m_Path);
}

void CSelectorContext::SetBit(std::uint8_t bit, bool on, std::int32_t code)
{
    if (((Data().m_nState & bit) != 0) == on)
        return;
    MakeSureNotDefault();
    if (!m_pRecord)
        return;
    auto& record = static_cast<SELECTOR_CONTEXT&>(*m_pRecord);
    record.m_nState = static_cast<std::uint8_t>(on ? (record.m_nState | bit) : (record.m_nState & ~bit));
    NotifyOwnerEx(code);
}

unsigned CSelectorContext::GetActiveChildrenCollectionIdx() const
{
    const CNode* pNode = GetNode();
    if (!pNode)
        return 0;
    const auto stored = static_cast<unsigned>(Data().m_nActiveCollection);
    return pNode->IsValidChildrenCollection(stored) ? stored : pNode->ChildrenCollectionIdxByDefault();
}

void CSelectorContext::SetActiveChildrenCollection(unsigned index)
{
    MakeSureNotDefault();
    if (!m_pRecord) {
        corestore::Assert("pContext", kSource, __LINE__);
        return;
    }
    static_cast<SELECTOR_CONTEXT&>(*m_pRecord).m_nActiveCollection = static_cast<std::int32_t>(index);
}

// --- CViewContext ------------------------------------------------------------------------

const VIEW_CONTEXT& CViewContext::Data() const
{
    return m_pRecord ? static_cast<const VIEW_CONTEXT&>(*m_pRecord) : DefaultView();
}

VIEW_CONTEXT& CViewContext::Writable()
{
    MakeSureNotDefault();
    return static_cast<VIEW_CONTEXT&>(*m_pRecord);
}

bool CViewContext::IsEqualDefault() const
{
    return !m_pRecord || static_cast<const VIEW_CONTEXT&>(*m_pRecord).EqualsDefault();
}

void CViewContext::MakeSureNotDefault()
{
    if (m_pRecord)
        return;
    corestore::RaiseUnless(m_pParent != nullptr, "m_pParent!=NULL", kSource);
    m_pRecord = m_pParent->CreateViewContextData(m_Path);
}

void CViewContext::SetFlag(std::uint32_t bit, bool on)
{
    if (Flag(bit) == on)
        return;
    VIEW_CONTEXT& record = Writable();
    record.m_dwFlags = on ? (record.m_dwFlags | bit) : (record.m_dwFlags & ~bit);
}

void CViewContext::SetPinupMode(bool on, std::uint32_t barId)
{
    if (IsPinupMode() == on && GetPinupBarId() == barId)
        return;
    VIEW_CONTEXT& record = Writable();
    record.m_dwFlags = on ? (record.m_dwFlags | VIEW_CONTEXT::kPinupMode) : (record.m_dwFlags & ~VIEW_CONTEXT::kPinupMode);
    record.m_nPinupBarId = barId;
}

void CViewContext::SetWindowRectUnits(const RECT& rect)
{
    if (!(Data().m_rcWindow == rect))
        Writable().m_rcWindow = rect;
}

void CViewContext::SetPinupWindowRectUnits(const RECT& rect)
{
    if (!(Data().m_rcPinup == rect))
        Writable().m_rcPinup = rect;
}

void CViewContext::SetViewOrgUnits(const POINT& point)
{
    if (Data().m_ptOrigin.x != point.x || Data().m_ptOrigin.y != point.y)
        Writable().m_ptOrigin = point;
}

// --- CSelectorContextKeeper ------------------------------------------------------------------

CSelectorContext* CSelectorContextKeeper::GetContext()
{
    if (!m_pSelector && m_pContext && m_pNode)
        m_pSelector = m_pContext->GetSelectorContext(m_pNode);
    return m_pSelector;
}

unsigned CSelectorContextKeeper::ReleaseContext()
{
    if (!m_pSelector)
        return 0;
    unsigned n = m_pContext->ReleaseContext(m_pSelector);
    m_pSelector = nullptr;
    return n;
}
