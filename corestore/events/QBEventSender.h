// CQBEventSender sends model events to its receivers and keeps the list of
// open events that gives each event its parent; CQBEventReceiver is the
// side that listens. The document is the sender of all model events; its
// managers, the windows, the selector and the mailer are receivers.
//
// Receivers are called in the order they were added, Begin and End alike.
// Receivers added or removed while a send is under way (also from inside a
// nested send that a receiver starts) take effect when the outermost send
// ends. Everything here runs on the thread that owns the model; nothing is
// locked.
#pragma once

#include "corestore/events/QBEvent.h"

#include <list>
#include <vector>

class CQBEventReceiver {
public:
    virtual void OnEventBegin(const CQBEvent* pEvent) = 0;
    virtual void OnEventEnd(const CQBEvent* pEvent) = 0;

protected:
    // Receivers are not deleted through this interface.
    ~CQBEventReceiver() = default;
};

// Answers the parent of an open event.
class GetParentEvent {
public:
    virtual const CQBEvent* GetParent(const CQBEvent* pEvent) const = 0;

protected:
    ~GetParentEvent() = default;
};

// The parent is the open event registered just before this one.
class GetParentEventFromList final : public GetParentEvent {
public:
    // The list must outlive the finder (both belong to one sender).
    explicit GetParentEventFromList(const std::list<CQBEvent*>* pEvents) : m_pEvents(pEvents) {}
    const CQBEvent* GetParent(const CQBEvent* pEvent) const override;

private:
    const std::list<CQBEvent*>* m_pEvents;
};

class CQBEventSender {
public:
    CQBEventSender();
    // Traces "L2", forgets the receivers, traces "L3", then forgets the open
    // events and the pending changes. Events must not outlive their sender.
    virtual ~CQBEventSender();
    CQBEventSender(const CQBEventSender&) = delete;
    CQBEventSender& operator=(const CQBEventSender&) = delete;

    // Appends the receiver (no test for duplicates); while sending, at the
    // end of the outermost send. The receiver must stay alive while it is
    // registered.
    void AddReceiver(CQBEventReceiver* pReceiver);
    // Removes every occurrence; while sending, at the end of the outermost
    // send (the receiver still gets the sends under way).
    void RemoveReceiver(CQBEventReceiver* pReceiver);
    // For a receiver that is going away: as RemoveReceiver, but the sends
    // under way call it no more, and an addition of it still pending is
    // forgotten. A receiver removed while it is being destroyed must use it,
    // for an earlier receiver of the same walk may be what destroys it.
    void DropReceiver(CQBEventReceiver* pReceiver);
    // Forgets every receiver; while sending, at the end of the outermost
    // send, before the pending removals and additions are applied.
    void RemoveAllReceivers();

    // Calls OnEventBegin (OnEventEnd) of every receiver in order. A null
    // receiver asserts "pReceiver" and is skipped. A receiver that throws
    // stops the send; the exception passes on, and the pending changes are
    // applied when it leaves the outermost send.
    void SendBegin(CQBEvent* pEvent);
    void SendEnd(CQBEvent* pEvent);

    // Appends the event to the open events.
    void RegisterEvent(CQBEvent* pEvent);
    // Takes every occurrence of the event out of the open events. An event
    // that is not open asserts "iEvent != m_CurrentEvents.end()" and traces
    // the types of its chain.
    void UnregisterEvent(CQBEvent* pEvent);
    // The event is open on this sender.
    bool EventRegistered(const CQBEvent& event) const;
    // An open event of that type exists.
    bool IsProcessing(CQBEvent::Type type) const;
    // The innermost open event of that type, or null.
    const CQBEvent* FindOpen(CQBEvent::Type type) const;

    // While hushed (the calls nest), events begun are registered as ever but
    // their receivers hear neither their begin nor their end: the work of
    // making an item that never enters the tree is nobody's news.
    void Hush(bool bOn) { m_nHushed += bOn ? 1 : -1; }
    bool IsHushed() const { return m_nHushed > 0; }

    // A send is under way: a receiver removed now is still called by it
    // unless it was dropped.
    bool IsSending() const { return m_bSending; }

protected:
    void SetSending(bool bSending) { m_bSending = bSending; }
    // Applies the changes to the receivers that were made while sending.
    void SyncChanges();

private:
    class CSendingKeeper;
    friend class CSendingKeeper;

    template <typename Call>
    void Send(CQBEvent* pEvent, Call call);

    std::list<CQBEventReceiver*> m_Receivers;
    std::list<CQBEventReceiver*> m_PendingAdditions;
    std::list<CQBEventReceiver*> m_PendingRemovals;
    // Dropped while sending: skipped by the walks until the outermost send ends.
    std::vector<CQBEventReceiver*> m_Dropped;
    bool m_bSending = false;
    std::list<CQBEvent*> m_CurrentEvents;
    GetParentEventFromList m_ParentFinder;
    // Sends under way, counting those started from inside a receiver.
    int m_nSendDepth = 0;
    bool m_bRemoveAllPending = false;
    int m_nHushed = 0;
};

// Hushes the sender while it lives.
class CEventHush {
public:
    explicit CEventHush(CQBEventSender& sender) : m_Sender(sender) { m_Sender.Hush(true); }
    ~CEventHush() { m_Sender.Hush(false); }
    CEventHush(const CEventHush&) = delete;
    CEventHush& operator=(const CEventHush&) = delete;

private:
    CQBEventSender& m_Sender;
};
