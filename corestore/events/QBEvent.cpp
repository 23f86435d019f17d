/*
 * Ties an announcement to the lifetime of its event object: construction registers it with the
 * sender and sends Begin, destruction sends End and unregisters it. A deferred event skips both,
 * and its owner calls Begin and End instead. Registration comes before Begin and lasts until End
 * has been sent, so receivers can ask for the event's ancestors in both calls. The Extract methods
 * test the payload's type before they cast it.
 */
#include "corestore/events/QBEvent.h"

#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEventSender.h"
#include "platform/logbook/logbook.h"

#include <exception>

namespace {
constexpr char kSource[] = "QBEvent";
}  // namespace

QBX_IMPLEMENT_FIXED_ALLOC(CQBEvent, kQBXPoolBlockSize)

CQBEvent::CQBEvent(CQBEventSender* pSender, Type type, std::unique_ptr<CQBEvObj> pObj, bool bDeferred,
                   bool bLastInBatch)
    : m_Type(type),
      m_pSender(pSender),
      m_pObj(std::move(pObj)),
      m_bDeferred(bDeferred),
      m_bLastInBatch(bLastInBatch),
      m_nUncaughtAtStart(std::uncaught_exceptions())
{
    if (!m_pSender || m_bDeferred)
        return;
    m_pSender->RegisterEvent(this);
    try {
        m_pSender->SendBegin(this);
    } catch (...) {
        // No destructor will run for this object: it must not stay open.
        m_pSender->UnregisterEvent(this);
        throw;
    }
}

CQBEvent::~CQBEvent() noexcept(false)
{
    // Holds a receiver's exception back until the event is unregistered and its payload freed.
    std::exception_ptr failure;
    if (m_pSender) {
        if (!m_bDeferred) {
            try {
                m_pSender->SendEnd(this);
            } catch (...) {
                failure = std::current_exception();
            }
            m_pSender->UnregisterEvent(this);
        }
        // Catches a deferred event that is still open, such as one whose Begin threw; for a local
        // one the unregistration above has already cleared what this tests.
        if (m_pSender->EventRegistered(*this))
            m_pSender->UnregisterEvent(this);
    }
    m_pObj.reset();
    if (failure) {
        // Made with 0 exceptions in flight and destroyed by unwinding, the test is 1 > 0 and the
        // failure is dropped; made and destroyed normally inside cleanup code with 1 in flight, 1
        // > 1 is false and it passes on.
        if (std::uncaught_exceptions() > m_nUncaughtAtStart) {
            _brassert_("exception from OnEventEnd while unwinding", kSource, __LINE__);
            return;
        }
        std::rethrow_exception(failure);
    }
}

void CQBEvent::Begin()
{
    if (!m_pSender) {
        _brassert_("m_pSender!=NULL", kSource, __LINE__);
        return;
    }
    m_pSender->RegisterEvent(this);
    m_pSender->SendBegin(this);
}

void CQBEvent::End()
{
    if (!m_pSender) {
        _brassert_("m_pSender!=NULL", kSource, __LINE__);
        return;
    }
    try {
        m_pSender->SendEnd(this);
    } catch (...) {
        m_pSender->UnregisterEvent(this);
        throw;
    }
    m_pSender->UnregisterEvent(this);
}

void CQBEvent::SetObj(std::unique_ptr<CQBEvObj> pObj)
{
    m_pObj = std::move(pObj);
}

const CQBEvent* CQBEvent::GetParent() const
{
    return m_pParentFinder ? m_pParentFinder->GetParent(this) : nullptr;
}

const CQBEvent* CQBEvent::FindParent(Type type) const
{
    for (const CQBEvent* parent = GetParent(); parent; parent = parent->GetParent()) {
        if (parent->GetType() == type)
            return parent;
    }
    return nullptr;
}

int CQBEvent::GetQueueDepth() const
{
    int depth = 0;
    // Counts this event too: one that is not open gives 1, the innermost of three nested events
    // gives 3.
    for (const CQBEvent* event = this; event; event = event->GetParent())
        ++depth;
    return depth;
}

CNode* CQBEvent::ExtractEventNode() const
{
    if (m_pObj && m_pObj->GetType() == CQBEvObj::EOT_NODE)
        return static_cast<const CQBEvNode*>(m_pObj.get())->GetNode();
    return nullptr;
}

const std::vector<CNode*>* CQBEvent::ExtractEventSubtree() const
{
    if (!m_pObj || m_pObj->GetType() != CQBEvObj::EOT_NODE)
        return nullptr;
    auto* pObj = static_cast<CQBEvNode*>(m_pObj.get());
    // A payload without an item gives null, and its subtree is not asked for.
    return pObj->GetNode() ? &pObj->GetSubtree() : nullptr;
}

CQBXID CQBEvent::ExtractEventNodeID() const
{
    if (!m_pObj)
        return CQBXID();
    switch (m_pObj->GetType()) {
    case CQBEvObj::EOT_NODE:
        return static_cast<const CQBEvNode*>(m_pObj.get())->GetNodePath().GetTargetNodeID();
    case CQBEvObj::EOT_LINK:
        return static_cast<const CQBEvLink*>(m_pObj.get())->GetNodeID();
    case CQBEvObj::EOT_ID:
        return static_cast<const CQBEvID*>(m_pObj.get())->GetID();
    default:
        return CQBXID();
    }
}
