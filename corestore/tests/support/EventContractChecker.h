// CEventContractChecker watches the events of one sender and records every
// breach of the event contract: an End that matches no open Begin, Ends
// that do not close the innermost open event first, a Begin of an event
// that is not open on the sender or whose parent is not open, a Begin never
// ended, and receivers called out of their order of registration.
//
// Attach it in a model fixture before events are raised:
//     CQBX doc;
//     testsupport::CEventContractChecker checker(doc);
// When it is destroyed it fails the running test for every breach that the
// test did not take with TakeViolations. Probes are receivers owned by the
// checker that record what they receive and whose order is checked.
//
// An event split over two objects (Begin sent by one deferred event, End by
// another of the same type and payload) counts as one event. Main thread of
// the test only.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/tree/QBXID.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// A call that a probe received.
struct ProbeCall {
    std::string probe;
    bool bBegin = true;
    CQBEvent::Type type = CQBEvent::Type(0);
    const CQBEvent* pEvent = nullptr;   // identity only; the event may be gone
};

class CEventContractChecker {
public:
    // Adds the checker's own receiver at the end of the sender's receivers.
    // The sender must outlive the checker, or be forgotten first.
    explicit CEventContractChecker(CQBEventSender& sender);
    ~CEventContractChecker();
    CEventContractChecker(const CEventContractChecker&) = delete;
    CEventContractChecker& operator=(const CEventContractChecker&) = delete;

    // A new probe, added to the sender's receivers now (after those added
    // before it). It lives as long as the checker.
    CQBEventReceiver* AddProbe(const std::string& name);
    // Takes the probe out of the sender's receivers; it stays alive.
    void RemoveProbe(CQBEventReceiver* pProbe);

    const std::vector<ProbeCall>& GetJournal() const { return m_Journal; }
    // The journal as "name B 5" / "name E 5" lines.
    std::vector<std::string> GetJournalLines() const;
    void ClearJournal() { m_Journal.clear(); }

    // The breaches found so far; taken ones no longer fail the test.
    std::vector<std::string> TakeViolations();
    // Begins not yet ended.
    int GetOpenCount() const { return static_cast<int>(m_Open.size()); }

    // Leaves the sender now; events still open count as breaches.
    void Detach();
    // The sender is being destroyed: never touch it again. Events still
    // open are not counted.
    void ForgetSender();

private:
    class CWatcher;
    class CProbe;

    struct OpenEvent {
        const CQBEvent* pEvent;
        CQBEvent::Type type;
        int kind;          // payload kind, -1 without payload
        CNode* pNode;
        CQBXID id;
    };

    static OpenEvent Describe(const CQBEvent* pEvent);
    static bool Matches(const OpenEvent& open, const OpenEvent& ending);
    void OnBegin(const CQBEvent* pEvent);
    void OnEnd(const CQBEvent* pEvent);
    void OnProbeCall(const CProbe& probe, const CQBEvent* pEvent, bool bBegin);
    void Violation(const std::string& text);

    CQBEventSender* m_pSender;
    std::unique_ptr<CWatcher> m_pWatcher;
    std::vector<std::unique_ptr<CProbe>> m_Probes;
    unsigned m_nNextSeq = 1;
    std::vector<OpenEvent> m_Open;                             // oldest first
    std::map<std::pair<const CQBEvent*, bool>, unsigned> m_LastSeq;  // per send
    std::vector<ProbeCall> m_Journal;
    std::vector<std::string> m_Violations;
};

}  // namespace testsupport
