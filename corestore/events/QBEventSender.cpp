/*
 * Delivers events to the receivers and keeps the open events in order of registration, from which
 * parents are found. Each delivery goes through Send, whose keeper marks the sender as sending.
 * While that mark stands, changes to the receivers are queued, so the list being walked keeps its
 * shape; the outermost keeper applies them as it leaves. Hushed events are registered like others
 * but skip Send.
 */
#include "corestore/events/QBEventSender.h"

#include "platform/logbook/logbook.h"

#include <algorithm>

namespace {
constexpr char kSource[] = "QBEventSender";
}  // namespace

const CQBEvent* GetParentEventFromList::GetParent(const CQBEvent* pEvent) const
{
    // With A, B and C open in that order, the parent of C is B and A has none; if B is
    // unregistered first, the parent of C becomes A.
    auto it = std::find(m_pEvents->begin(), m_pEvents->end(), pEvent);
    if (it == m_pEvents->end() || it == m_pEvents->begin())
        return nullptr;
    return *std::prev(it);
}

// Marks a send under way for its whole length, also when a receiver throws.
// Only the outermost send applies the pending changes and clears the flag,
// so that a send started from inside a receiver leaves the receiver list
// of the outer walk untouched.
class CQBEventSender::CSendingKeeper {
public:
    explicit CSendingKeeper(CQBEventSender& sender) : m_sender(sender)
    {
        ++m_sender.m_nSendDepth;
        m_sender.SetSending(true);
    }
    ~CSendingKeeper()
    {
        // A send nested in another takes the depth from 2 to 1 here and leaves the queued changes
        // to the outer one.
        if (--m_sender.m_nSendDepth > 0)
            return;
        m_sender.SyncChanges();
        m_sender.SetSending(false);
    }
    CSendingKeeper(const CSendingKeeper&) = delete;
    CSendingKeeper& operator=(const CSendingKeeper&) = delete;

private:
    CQBEventSender& m_sender;
};

// The finder keeps the list's address, so it sees later registrations without being told.
CQBEventSender::CQBEventSender() : m_ParentFinder(&m_CurrentEvents) {}

CQBEventSender::~CQBEventSender()
{
    _brtrace_("L2\n");
    m_Receivers.clear();
    _brtrace_("L3\n");
    m_CurrentEvents.clear();
    m_PendingAdditions.clear();
    m_PendingRemovals.clear();
    m_Dropped.clear();
}

void CQBEventSender::AddReceiver(CQBEventReceiver* pReceiver)
{
    if (IsSending())
        m_PendingAdditions.push_back(pReceiver);
    else
        m_Receivers.push_back(pReceiver);
}

void CQBEventSender::RemoveReceiver(CQBEventReceiver* pReceiver)
{
    if (IsSending())
        m_PendingRemovals.push_back(pReceiver);
    else
        m_Receivers.remove(pReceiver);
}

void CQBEventSender::DropReceiver(CQBEventReceiver* pReceiver)
{
    if (!IsSending()) {
        m_Receivers.remove(pReceiver);
        return;
    }
    // An object made later at the same address is added after this and
    // stays; what was added before is the one going away.
    m_PendingAdditions.remove(pReceiver);
    // The entry stays in the list being walked until the outermost send ends; the dropped list
    // makes the walks pass over it meanwhile.
    m_PendingRemovals.push_back(pReceiver);
    m_Dropped.push_back(pReceiver);
}

void CQBEventSender::RemoveAllReceivers()
{
    // Emptying the list under a walk would pull it away from under the
    // receiver being called.
    if (IsSending())
        m_bRemoveAllPending = true;
    else
        m_Receivers.clear();
}

template <typename Call>
void CQBEventSender::Send(CQBEvent* pEvent, Call call)
{
    CSendingKeeper keeper(*this);
    for (CQBEventReceiver* pReceiver : m_Receivers) {
        if (!pReceiver) {
            _brassert_("pReceiver", kSource, __LINE__);
            continue;
        }
        // Only the address is compared, so a receiver already destroyed is not touched.
        if (std::find(m_Dropped.begin(), m_Dropped.end(), pReceiver) != m_Dropped.end())
            continue;
        call(pReceiver, pEvent);
    }
}

void CQBEventSender::SendBegin(CQBEvent* pEvent)
{
    // The choice is made once, at Begin, and kept in the event: if hushing starts or stops before
    // End, receivers still hear both ends or neither.
    if (IsHushed()) {
        pEvent->m_bHushed = true;
        return;
    }
    Send(pEvent, [](CQBEventReceiver* pReceiver, CQBEvent* pEv) { pReceiver->OnEventBegin(pEv); });
}

void CQBEventSender::SendEnd(CQBEvent* pEvent)
{
    if (pEvent->m_bHushed)
        return;
    Send(pEvent, [](CQBEventReceiver* pReceiver, CQBEvent* pEv) { pReceiver->OnEventEnd(pEv); });
}

void CQBEventSender::SyncChanges()
{
    if (m_bRemoveAllPending) {
        m_Receivers.clear();
        m_bRemoveAllPending = false;
    }
    // Removals come before additions, so a receiver removed and then added again during one send
    // stays registered and moves to the end.
    for (CQBEventReceiver* pReceiver : m_PendingRemovals)
        m_Receivers.remove(pReceiver);
    m_Receivers.splice(m_Receivers.end(), m_PendingAdditions);
    m_PendingRemovals.clear();
    m_PendingAdditions.clear();
    m_Dropped.clear();
}

void CQBEventSender::RegisterEvent(CQBEvent* pEvent)
{
    m_CurrentEvents.push_back(pEvent);
    // This pointer gives the event its parent lookup and is also what EventRegistered tests.
    pEvent->m_pParentFinder = &m_ParentFinder;
}

void CQBEventSender::UnregisterEvent(CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent", kSource, __LINE__);
        return;
    }
    auto iEvent = std::find(m_CurrentEvents.begin(), m_CurrentEvents.end(), pEvent);
    if (iEvent == m_CurrentEvents.end()) {
        _brassert_("iEvent != m_CurrentEvents.end()", kSource, __LINE__);
        for (const CQBEvent* event = pEvent; event; event = event->GetParent())
            _brtrace_("Event type: %d,\n", static_cast<int>(event->GetType()));
        _brtrace_("\n");
    }
    // Reached after the assert as well, so the event no longer counts as registered in either
    // case.
    pEvent->m_pParentFinder = nullptr;
    m_CurrentEvents.remove(pEvent);
}

bool CQBEventSender::EventRegistered(const CQBEvent& event) const
{
    // Each sender has its own finder, so comparing the address identifies the sender without
    // searching the list.
    return event.m_pParentFinder == &m_ParentFinder;
}

const CQBEvent* CQBEventSender::FindOpen(CQBEvent::Type type) const
{
    // Walks from the newest registration back, so of two open events of one type the inner one is
    // returned.
    for (auto it = m_CurrentEvents.rbegin(); it != m_CurrentEvents.rend(); ++it) {
        if (*it && (*it)->GetType() == type)
            return *it;
    }
    return nullptr;
}

bool CQBEventSender::IsProcessing(CQBEvent::Type type) const
{
    for (const CQBEvent* pEvent : m_CurrentEvents) {
        if (!pEvent) {
            _brassert_("pEvent", kSource, __LINE__);
            continue;
        }
        if (pEvent->GetType() == type)
            return true;
    }
    return false;
}
