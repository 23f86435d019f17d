// Internal to corestore: an event that is raised only on some paths. The
// scope opens it (Begin goes out) when asked and ends it (End goes out) when
// the scope is left, also by an exception; an exception from a receiver's
// End passes on. The thread that owns the model uses it.
#pragma once

#include "corestore/events/QBEvent.h"

#include <memory>

namespace corestore {

class CEventScope {
public:
    CEventScope() = default;
    ~CEventScope() noexcept(false) { Close(); }
    CEventScope(const CEventScope&) = delete;
    CEventScope& operator=(const CEventScope&) = delete;

    void Open(CQBEventSender* pSender, CQBEvent::Type type, std::unique_ptr<CQBEvObj> pObj)
    {
        Close();
        m_pEvent = new CQBEvent(pSender, type, std::move(pObj), false, true);
    }
    // Ends the event now.
    void Close()
    {
        CQBEvent* pEvent = m_pEvent;
        m_pEvent = nullptr;
        delete pEvent;
    }
    CQBEvent* Get() const { return m_pEvent; }

private:
    CQBEvent* m_pEvent = nullptr;
};

}  // namespace corestore
