/*
 * Checks that a sender's events nest like brackets and reach their receivers in order of
 * registration. The constructor registers CWatcher ahead of the probes; it passes Begins and Ends
 * to OnBegin and OnEnd, which keep the open events as a stack in m_Open. Probes hand their calls
 * to OnProbeCall, which writes the journal and compares sequence numbers through m_LastSeq, a
 * record that the watcher's turn resets at the start of a send. Breaches gather as text in
 * m_Violations, and the destructor reports those not taken as test failures.
 */
#include "corestore/tests/support/EventContractChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

namespace {

std::string TypeText(CQBEvent::Type type)
{
    return "event type " + std::to_string(static_cast<int>(type));
}

}  // namespace

class CEventContractChecker::CWatcher final : public CQBEventReceiver {
public:
    explicit CWatcher(CEventContractChecker& checker) : m_checker(checker) {}
    void OnEventBegin(const CQBEvent* pEvent) override { m_checker.OnBegin(pEvent); }
    void OnEventEnd(const CQBEvent* pEvent) override { m_checker.OnEnd(pEvent); }

private:
    CEventContractChecker& m_checker;
};

class CEventContractChecker::CProbe final : public CQBEventReceiver {
public:
    CProbe(CEventContractChecker& checker, std::string name, unsigned seq)
        : m_checker(checker), m_name(std::move(name)), m_nSeq(seq)
    {
    }
    void OnEventBegin(const CQBEvent* pEvent) override { m_checker.OnProbeCall(*this, pEvent, true); }
    void OnEventEnd(const CQBEvent* pEvent) override { m_checker.OnProbeCall(*this, pEvent, false); }

    const std::string& GetName() const { return m_name; }
    unsigned GetSeq() const { return m_nSeq; }

private:
    CEventContractChecker& m_checker;
    std::string m_name;
    unsigned m_nSeq;
};

CEventContractChecker::CEventContractChecker(CQBEventSender& sender)
    : m_pSender(&sender), m_pWatcher(std::make_unique<CWatcher>(*this))
{
    m_pSender->AddReceiver(m_pWatcher.get());
}

CEventContractChecker::~CEventContractChecker()
{
    // Detach comes first because it can add breaches for events still open, which the loop below
    // then reports.
    Detach();
    for (const std::string& text : m_Violations)
        ADD_FAILURE() << "event contract: " << text;
}

CQBEventReceiver* CEventContractChecker::AddProbe(const std::string& name)
{
    m_Probes.push_back(std::make_unique<CProbe>(*this, name, m_nNextSeq++));
    if (m_pSender)
        m_pSender->AddReceiver(m_Probes.back().get());
    return m_Probes.back().get();
}

void CEventContractChecker::RemoveProbe(CQBEventReceiver* pProbe)
{
    if (m_pSender)
        m_pSender->RemoveReceiver(pProbe);
}

std::vector<std::string> CEventContractChecker::GetJournalLines() const
{
    std::vector<std::string> lines;
    for (const ProbeCall& call : m_Journal)
        lines.push_back(call.probe + (call.bBegin ? " B " : " E ") + std::to_string(static_cast<int>(call.type)));
    return lines;
}

std::vector<std::string> CEventContractChecker::TakeViolations()
{
    return std::exchange(m_Violations, {});
}

void CEventContractChecker::Detach()
{
    if (!m_pSender)
        return;
    m_pSender->RemoveReceiver(m_pWatcher.get());
    for (const auto& probe : m_Probes)
        m_pSender->RemoveReceiver(probe.get());
    m_pSender = nullptr;
    for (const OpenEvent& open : m_Open)
        Violation("Begin of " + TypeText(open.type) + " never ended");
    m_Open.clear();
}

// With the sender null, the Detach in the destructor returns at once, so the dying sender is not
// called. Breaches recorded before this stay and still fail the test.
void CEventContractChecker::ForgetSender()
{
    m_pSender = nullptr;
    m_Open.clear();
}

CEventContractChecker::OpenEvent CEventContractChecker::Describe(const CQBEvent* pEvent)
{
    // Copies what matching needs, because an entry in m_Open may outlast its event: from then on
    // its pEvent is compared as an address and not followed.
    OpenEvent d{pEvent, pEvent->GetType(), -1, pEvent->ExtractEventNode(), pEvent->ExtractEventNodeID()};
    if (pEvent->GetObj())
        d.kind = static_cast<int>(pEvent->GetObj()->GetType());
    return d;
}

bool CEventContractChecker::Matches(const OpenEvent& open, const OpenEvent& ending)
{
    if (open.type != ending.type)
        return false;
    // The address is left out of this key, so a Begin and an End sent by two objects with equal
    // type and payload still pair up.
    bool sameKey = open.kind == ending.kind && open.pNode == ending.pNode && open.id == ending.id;
    if (sameKey)
        return true;
    // The same object may fill its payload during the change (a created
    // item enters the payload before End); an address reused by another
    // event carries a payload of its own.
    bool emptyAtBegin = !open.pNode && open.id.IsNull();
    // A deleted item leaves its payload before End; its identifier stays.
    bool nodeCleared = !ending.pNode && open.kind == ending.kind && open.id == ending.id;
    return open.pEvent == ending.pEvent && (emptyAtBegin || nodeCleared);
}

void CEventContractChecker::OnBegin(const CQBEvent* pEvent)
{
    if (!pEvent) {
        Violation("Begin with a null event");
        return;
    }
    // The watcher hears a Begin before the probes do, so dropping the entry here starts the order
    // check afresh. An event at a reused address would otherwise inherit the last number of an
    // earlier send, and its first probe could be reported wrongly.
    m_LastSeq.erase({pEvent, true});
    OpenEvent begun = Describe(pEvent);
    if (m_pSender && !m_pSender->EventRegistered(*pEvent))
        Violation("Begin of " + TypeText(begun.type) + " that is not open on the sender");
    for (const OpenEvent& open : m_Open) {
        if (open.pEvent == pEvent && Matches(open, begun))
            Violation(TypeText(begun.type) + " begun twice");
    }
    const CQBEvent* pParent = pEvent->GetParent();
    // With nothing open the parent is not checked: a checker attached after the parent began has
    // no record of it.
    if (pParent && !m_Open.empty()) {
        bool parentOpen = std::any_of(m_Open.begin(), m_Open.end(),
                                      [&](const OpenEvent& open) { return open.pEvent == pParent; });
        if (!parentOpen)
            Violation("Begin of " + TypeText(begun.type) + " whose parent (" + TypeText(pParent->GetType()) +
                      ") is not open");
    }
    m_Open.push_back(begun);
}

void CEventContractChecker::OnEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        Violation("End with a null event");
        return;
    }
    m_LastSeq.erase({pEvent, false});
    m_LastSeq.erase({pEvent, true});
    OpenEvent ending = Describe(pEvent);
    if (m_Open.empty()) {
        Violation("End of " + TypeText(ending.type) + " without a Begin");
        return;
    }
    if (Matches(m_Open.back(), ending)) {
        m_Open.pop_back();
        return;
    }
    for (auto it = m_Open.rbegin(); it != m_Open.rend(); ++it) {
        if (Matches(*it, ending)) {
            Violation("End of " + TypeText(ending.type) + " while " + TypeText(m_Open.back().type) +
                      " is the innermost open event");
            // base() of a reverse iterator points one element further on, hence the step with
            // next. With types 5, 7 and 9 open, an End of 7 is reported and erases the middle
            // entry; 5 and 9 stay open and their own Ends can still match.
            m_Open.erase(std::next(it).base());
            return;
        }
    }
    Violation("End of " + TypeText(ending.type) + " without a matching Begin");
}

void CEventContractChecker::OnProbeCall(const CProbe& probe, const CQBEvent* pEvent, bool bBegin)
{
    m_Journal.push_back(ProbeCall{probe.GetName(), bBegin, pEvent ? pEvent->GetType() : CQBEvent::Type(0), pEvent});
    if (!pEvent)
        return;
    // A new entry starts at 0 and probe numbers start at 1, so the first probe of a send passes.
    // If probes 1 and 2 are called as 2, 1, the second call finds 2 >= 1 and is a breach. An equal
    // number means that one probe was called twice in the same send.
    unsigned& last = m_LastSeq[{pEvent, bBegin}];
    if (last >= probe.GetSeq()) {
        auto earlier = std::find_if(m_Probes.begin(), m_Probes.end(),
                                    [&](const auto& p) { return p->GetSeq() == last; });
        Violation("probe " + probe.GetName() + " got " + (bBegin ? "Begin" : "End") + " of " +
                  TypeText(pEvent->GetType()) + " after probe " +
                  (earlier != m_Probes.end() ? (*earlier)->GetName() : std::string("?")) +
                  ", which was added later");
    }
    last = probe.GetSeq();
}

void CEventContractChecker::Violation(const std::string& text)
{
    m_Violations.push_back(text);
}

}  // namespace testsupport
