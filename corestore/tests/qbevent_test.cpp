/*
 * Raises events through a sender and compares the lines that recording receivers leave in a shared
 * journal. A non-deferred event sends its Begin while it is constructed and its End when it is
 * destroyed, so the braces in the tests set the timing; a deferred one waits for explicit calls.
 * Hooks on the receivers add, remove, destroy or throw in the middle of a send, and the journal
 * then shows who was still called. The EventTest fixture also attaches a contract checker to its
 * sender, and tests that break the pairing of Begin and End collect the expected violations from
 * it at their end.
 */
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEventSender.h"

#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts its live objects, to show when the event frees its payload.
class CCountedID : public CQBEvID {
public:
    CCountedID() { ++s_nAlive; }
    ~CCountedID() override { --s_nAlive; }
    static int s_nAlive;

    QBX_DECLARE_FIXED_ALLOC(CCountedID);
};
// Shared by the whole process and compared with absolute values, so a test that makes payloads
// must bring it back to 0 or later ones miscount.
int CCountedID::s_nAlive = 0;
QBX_IMPLEMENT_FIXED_ALLOC(CCountedID, 8)

class Recorder : public CQBEventReceiver {
public:
    // The journal is held by reference: several recorders write into one list, which is what makes
    // the order between them visible. It has to outlive the recorder.
    Recorder(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        // Written before the hook runs, so a line from an event raised inside the hook comes after
        // this one, and a hook that throws still leaves its own line.
        m_journal.push_back(m_name + " B " + std::to_string(pEvent->GetType()));
        if (onBegin)
            onBegin(pEvent);
    }
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        m_journal.push_back(m_name + " E " + std::to_string(pEvent->GetType()));
        if (onEnd)
            onEnd(pEvent);
    }
    // Hooks a test may set after construction; an empty one, or one set back to nullptr, leaves
    // plain recording.
    std::function<void(const CQBEvent*)> onBegin;
    std::function<void(const CQBEvent*)> onEnd;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

using Lines = std::vector<std::string>;

// Common ground for tests that use one sender, one journal and named recorders; the checker is
// attached before the test body registers a recorder.
class EventTest : public ::testing::Test {
protected:
    EventTest() { checker.emplace(sender); }

    // With registered set to false the recorder is only created, so a test can add it later, for
    // instance in the middle of a send.
    Recorder& Make(const std::string& name, bool registered = true)
    {
        recorders.emplace_back(name, journal);
        if (registered)
            sender.AddReceiver(&recorders.back());
        return recorders.back();
    }

    // For tests that break the contract on purpose.
    void ExpectViolations(size_t count)
    {
        // Every caller does this as its last step, once the offending events are gone, so the
        // count covers the whole test.
        checker->Detach();
        EXPECT_EQ(checker->TakeViolations().size(), count);
    }

    // Leaves the journal empty, so each check sees just the lines written since the previous one.
    Lines Take() { return std::exchange(journal, {}); }

    // Begin is sent inside this call and End when the returned pointer is reset, so
    // Raise(...).reset() is a complete event. The type is a plain int so that tests can loop over
    // numbers.
    static std::unique_ptr<CQBEvent> Raise(CQBEventSender* pSender, int type)
    {
        return std::make_unique<CQBEvent>(pSender, static_cast<CQBEvent::Type>(type), nullptr, false, true);
    }

    // Members are destroyed in reverse order, so the sender outlives the checker attached to it,
    // and the journal outlives the recorders that refer to it.
    CQBEventSender sender;
    std::optional<testsupport::CEventContractChecker> checker;
    std::vector<std::string> journal;
    // A deque does not move its elements when it grows at the end. The pointers held by the sender
    // and the references returned by Make stay valid, which a vector would not guarantee.
    std::deque<Recorder> recorders;
};

// Both ends go out in the order of registration; the End is not sent in reverse.
TEST_F(EventTest, BeginAndEndReachTheReceiversInTheirOrder)
{
    Make("A");
    Make("B");
    Make("C");
    {
        CQBEvent event(&sender, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
        EXPECT_EQ(Take(), (Lines{"A B 19", "B B 19", "C B 19"}));
        EXPECT_TRUE(sender.IsProcessing(CQBEvent::ET_PROPERTY_CHANGED));
        EXPECT_TRUE(sender.EventRegistered(event));
    }
    EXPECT_EQ(Take(), (Lines{"A E 19", "B E 19", "C E 19"}));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_PROPERTY_CHANGED));
}

// An event begun while the sender is hushed is registered but heard at
// neither end, even when it ends after the hush; one begun before the hush
// is heard at both.
TEST_F(EventTest, EventsBegunWhileHushedAreHeardAtNeitherEnd)
{
    Make("A");
    auto before = Raise(&sender, CQBEvent::ET_NODE_INSERTED);
    std::unique_ptr<CQBEvent> during;
    {
        CEventHush hush(sender);
        // Overlaps the first hush on the same sender; once both are destroyed, the sender must no
        // longer count as hushed.
        CEventHush nested(sender);
        during = Raise(&sender, CQBEvent::ET_PROPERTY_CHANGED);
        // A hush silences the receivers but not the bookkeeping: the event is still listed as in
        // progress.
        EXPECT_TRUE(sender.IsProcessing(CQBEvent::ET_PROPERTY_CHANGED));
        Raise(&sender, CQBEvent::ET_SIZES_RESET).reset();
    }
    EXPECT_FALSE(sender.IsHushed());
    during.reset();
    before.reset();
    Raise(&sender, CQBEvent::ET_NODE_REMOVED).reset();
    // Type 5 began before the hush and so gets both lines. Types 19 and the sizes reset began
    // under it and leave none, although 19 ended later. Type 6 is raised after it and is heard
    // normally.
    EXPECT_EQ(Take(), (Lines {"A B 5", "A E 5", "A B 6", "A E 6"}));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_PROPERTY_CHANGED));
}

TEST_F(EventTest, PayloadLivesUntilTheEndHasBeenSent)
{
    Recorder& a = Make("A");
    bool aliveAtEnd = false;
    // Runs while the End is being sent, so it sees whether the event still owns its payload at
    // that moment.
    a.onEnd = [&](const CQBEvent* e) { aliveAtEnd = e->GetObj() != nullptr && CCountedID::s_nAlive == 1; };
    {
        CQBEvent event(&sender, CQBEvent::ET_VIEW_DATA_CHANGED, std::make_unique<CCountedID>(), false, true);
        // The new payload is built before the old one is freed, so the count goes from 1 to 2 and
        // back to 1.
        event.SetObj(std::make_unique<CCountedID>());
        EXPECT_EQ(CCountedID::s_nAlive, 1);   // the first payload is freed when replaced
    }
    EXPECT_TRUE(aliveAtEnd);
    EXPECT_EQ(CCountedID::s_nAlive, 0);
}

TEST_F(EventTest, EventWithoutSenderIsSilent)
{
    Make("A");
    testsupport::CLogCapture log;
    {
        CQBEvent event(nullptr, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
        event.Begin();
        event.End();
        EXPECT_EQ(event.GetQueueDepth(), 1);
        EXPECT_EQ(event.GetParent(), nullptr);
    }
    EXPECT_TRUE(Take().empty());
    // One assertion for each of the two explicit calls; constructing and destroying an event
    // without a sender adds none.
    EXPECT_EQ(log.Assertions(), (Lines{"m_pSender!=NULL", "m_pSender!=NULL"}));
}

TEST_F(EventTest, DeferredEventSendsNothingUntilBegin)
{
    Make("A");
    testsupport::CLogCapture log;
    {
        // The fourth argument defers the event: the constructor neither sends Begin nor enters the
        // event in the sender's list.
        CQBEvent event(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
        EXPECT_TRUE(Take().empty());
        EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_FILE_SAVING));
        EXPECT_FALSE(sender.EventRegistered(event));
        event.Begin();
        EXPECT_EQ(Take(), (Lines{"A B 41"}));
        EXPECT_TRUE(sender.IsProcessing(CQBEvent::ET_FILE_SAVING));
        event.End();
        EXPECT_EQ(Take(), (Lines{"A E 41"}));
        EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_FILE_SAVING));
    }
    // The explicit End was the last word; the destructor must not send a second one.
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(log.Assertions().empty());
}

TEST_F(EventTest, DeferredEventNeverBegunStillSendsItsEnd)
{
    Make("A");
    testsupport::CLogCapture log;
    {
        // Stands open in the sender's list to show that the stray End below neither closes it nor
        // takes it for a parent: its own End still comes last.
        CQBEvent outer(&sender, CQBEvent::ET_FILE_LOADING, nullptr, false, true);
        CQBEvent event(&sender, CQBEvent::ET_FILE_SAVING_COMPLETE, nullptr, true, true);
        event.End();
    }
    EXPECT_EQ(Take(), (Lines{"A B 40", "A E 42", "A E 40"}));
    EXPECT_EQ(log.Assertions(), (Lines{"iEvent != m_CurrentEvents.end()"}));
    // The event was never open, so its chain is itself alone.
    EXPECT_EQ(log.Traces(), (Lines{"Event type: 42,\n", "\n"}));
    // The violation is the End of 42, which no Begin preceded.
    ExpectViolations(1);
}

// A deferred event leaves its End to the caller. The destructor takes it off the sender's list but
// sends nothing and logs no assertion.
TEST_F(EventTest, BegunDeferredEventThatIsNotEndedClosesWithoutEnd)
{
    Make("A");
    testsupport::CLogCapture log;
    {
        CQBEvent event(&sender, CQBEvent::ET_NODE_REMOVED, nullptr, true, true);
        event.Begin();
    }
    EXPECT_EQ(Take(), (Lines{"A B 6"}));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_NODE_REMOVED));
    EXPECT_TRUE(log.Assertions().empty());
    ExpectViolations(1);   // a Begin that no End follows
}

TEST_F(EventTest, ReceiverThatRemovesItselfInBeginGetsNoEnd)
{
    Recorder& a = Make("A");
    Make("B");
    // The removal waits until this Begin has gone round. B is therefore still reached, and A is
    // gone by the time the End is sent.
    a.onBegin = [&](const CQBEvent*) { sender.RemoveReceiver(&a); };
    Raise(&sender, CQBEvent::ET_NODE_INSERTED).reset();
    EXPECT_EQ(Take(), (Lines{"A B 5", "B B 5", "B E 5"}));
    Raise(&sender, CQBEvent::ET_NODE_REMOVED).reset();
    EXPECT_EQ(Take(), (Lines{"B B 6", "B E 6"}));
}

TEST_F(EventTest, ReceiverAddedInBeginGetsOnlyTheEnd)
{
    Recorder& a = Make("A");
    Recorder& d = Make("D", false);
    bool added = false;
    a.onBegin = [&](const CQBEvent*) {
        // Adds D once however many Begins reach A; a second addition would register it twice and
        // have it called twice.
        if (!std::exchange(added, true))
            sender.AddReceiver(&d);
    };
    Raise(&sender, CQBEvent::ET_NODE_INSERTED).reset();
    EXPECT_EQ(Take(), (Lines{"A B 5", "A E 5", "D E 5"}));
}

// Registers itself while it lives, as a window does. Its members are plain
// pointers, so a call after its destruction still lands in the journal.
class Closing : public CQBEventReceiver {
public:
    Closing(CQBEventSender& sender, Lines& journal) : m_pSender(&sender), m_pJournal(&journal)
    {
        m_pSender->AddReceiver(this);
    }
    // DropReceiver takes effect at once. RemoveReceiver during a send would wait for the send to
    // end and leave the walk holding a pointer to a destroyed object.
    ~Closing() { m_pSender->DropReceiver(this); }
    // The sender knows the object by its address, so a copy would live unregistered and still drop
    // itself on destruction.
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;
    void OnEventBegin(const CQBEvent*) override { m_pJournal->push_back("C B"); }
    void OnEventEnd(const CQBEvent*) override { m_pJournal->push_back("C E"); }

private:
    CQBEventSender* m_pSender;
    Lines* m_pJournal;
};

struct ClosingCase {
    const char* name;
    bool nested;   // destroyed from a send that an earlier receiver starts
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of as raw bytes.
void PrintTo(const ClosingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReceiverDestroyed : public EventTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ReceiverDestroyed, ByAnEarlierOneDuringASendItIsNotCalledAgain)
{
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    // Held in an optional so that a hook can destroy it at a chosen moment; built in place because
    // it cannot be copied. It is registered third, after A and B.
    std::optional<Closing> c(std::in_place, sender, journal);
    // B stands before C in the list, so C is destroyed before the walk for this event has reached
    // it.
    b.onBegin = [&](const CQBEvent* pEvent) {
        if (pEvent->GetType() == CQBEvent::ET_NODE_REMOVED)
            c.reset();
    };
    // In the nested case A raises the removal while the outer walk is still at A. C then dies in
    // the inner send, and the outer walk, which has yet to pass C's place, must skip it too.
    a.onBegin = [&](const CQBEvent* pEvent) {
        if (GetParam().nested && pEvent->GetType() == CQBEvent::ET_NODE_INSERTED)
            Raise(&sender, CQBEvent::ET_NODE_REMOVED).reset();
    };
    const int outer = GetParam().nested ? CQBEvent::ET_NODE_INSERTED : CQBEvent::ET_NODE_REMOVED;
    Raise(&sender, outer).reset();
    const Lines seen = Take();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "C B") + std::count(seen.begin(), seen.end(), "C E"), 0)
        << ::testing::PrintToString(seen);
    // The walk must go on correctly past the gap: B gets the outer End exactly once, neither
    // skipped nor repeated.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "B E " + std::to_string(outer)), 1);
    // ... nor by the sends after it: it is gone from the list.
    Raise(&sender, CQBEvent::ET_NODE_EXPANDED).reset();
    const std::string changed = std::to_string(CQBEvent::ET_NODE_EXPANDED);
    EXPECT_EQ(Take(), (Lines{"A B " + changed, "B B " + changed, "A E " + changed, "B E " + changed}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiverDestroyed,
                         ::testing::Values(ClosingCase{"InTheSameSend", false}, ClosingCase{"InANestedSend", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// During a send, Remove is put off until the send ends, whereas Drop stops further calls
// immediately and also forgets a pending addition.
enum class Op { Add, Remove, Drop, RemoveAll };

// The three strings list receiver letters in the order of their calls, so "ACB" means A, then C,
// then B. A letter that occurs twice was called twice.
struct SyncCase {
    const char* name;
    std::vector<std::pair<Op, char>> ops;   // made by A in the first Begin
    const char* begin;                      // who gets the first event's Begin
    const char* end;                        // ... and its End
    const char* next;                       // who gets the next event
};

void PrintTo(const SyncCase& c, std::ostream* os)
{
    *os << c.name;
}

// The expected lists follow one rule: the Begin in progress keeps its list, then removals are
// applied, then additions are appended, whatever the order of the calls. Removing B and adding it
// again turns ABC into AC and then ACB. Adding D and removing it leaves ABCD, since D was not yet
// in the list when removals applied.
const SyncCase kSyncCases[] = {
    {"removingItself", {{Op::Remove, 'A'}}, "ABC", "BC", "BC"},
    {"removingALaterOneStillLetsItHaveThisBegin", {{Op::Remove, 'C'}}, "ABC", "AB", "AB"},
    {"adding", {{Op::Add, 'D'}}, "ABC", "ABCD", "ABCD"},
    {"addedThenRemovedStaysRegistered", {{Op::Add, 'D'}, {Op::Remove, 'D'}}, "ABC", "ABCD", "ABCD"},
    {"removedThenAddedMovesToTheEnd", {{Op::Remove, 'B'}, {Op::Add, 'B'}}, "ABC", "ACB", "ACB"},
    {"addedTwiceIsCalledTwice", {{Op::Add, 'D'}, {Op::Add, 'D'}}, "ABC", "ABCDD", "ABCDD"},
    {"removeAllKeepsLaterAdditions", {{Op::RemoveAll, 0}, {Op::Add, 'D'}}, "ABC", "D", "D"},
    {"removeAllKeepsEarlierAdditions", {{Op::Add, 'D'}, {Op::RemoveAll, 0}}, "ABC", "D", "D"},
    // A receiver going away is called no more, also not later in this send.
    {"droppingALaterOneCallsItNoMore", {{Op::Drop, 'C'}}, "AB", "AB", "AB"},
    {"droppingItself", {{Op::Drop, 'A'}}, "ABC", "BC", "BC"},
    {"addedThenDroppedIsForgotten", {{Op::Add, 'D'}, {Op::Drop, 'D'}}, "ABC", "ABC", "ABC"},
    {"droppedThenAddedComesBackAtTheEnd", {{Op::Drop, 'B'}, {Op::Add, 'B'}}, "AC", "ACB", "ACB"},
};

class SenderSync : public ::testing::TestWithParam<SyncCase> {};

// Picks the receivers called in one phase, 'B' or 'E', in call order. It relies on one-letter
// names, which put the phase at index 2: "A B 5", "B B 5", "A E 5" with 'B' give "AB".
std::string Callers(const Lines& lines, char phase)
{
    std::string out;
    for (const std::string& line : lines) {
        if (line[2] == phase)
            out += line[0];
    }
    return out;
}

TEST_P(SenderSync, ChangesMadeWhileSendingApplyWhenTheSendEnds)
{
    const SyncCase& c = GetParam();
    CQBEventSender sender;
    Lines journal;
    std::deque<Recorder> r;
    for (char name : std::string("ABCD"))
        r.emplace_back(std::string(1, name), journal);
    // D is created but left out, so that the cases can add it.
    for (int i = 0; i < 3; ++i)
        sender.AddReceiver(&r[i]);
    bool done = false;
    r[0].onBegin = [&](const CQBEvent*) {
        // Only the first Begin makes the changes; otherwise the second event would apply them
        // again and its list would no longer show their result.
        if (std::exchange(done, true))
            return;
        for (const auto& [op, target] : c.ops) {
            // The letter becomes an index, 'C' - 'A' = 2 for the third recorder. RemoveAll carries
            // 0 and so gets a null pointer, which its branch does not use.
            CQBEventReceiver* receiver = target ? &r[target - 'A'] : nullptr;
            if (op == Op::Add)
                sender.AddReceiver(receiver);
            else if (op == Op::Remove)
                sender.RemoveReceiver(receiver);
            else if (op == Op::Drop)
                sender.DropReceiver(receiver);
            else
                sender.RemoveAllReceivers();
        }
    };
    {
        CQBEvent first(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
        // Checked inside the scope, because the End goes out at the closing brace and must be
        // judged separately.
        EXPECT_EQ(Callers(journal, 'B'), c.begin);
        journal.clear();
    }
    EXPECT_EQ(Callers(journal, 'E'), c.end);
    journal.clear();
    // Destroyed before the recorders, the journal and the sender, so the End it sends on leaving
    // the test still finds them alive.
    CQBEvent next(&sender, CQBEvent::ET_NODE_REMOVED, nullptr, false, true);
    EXPECT_EQ(Callers(journal, 'B'), c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, SenderSync, ::testing::ValuesIn(kSyncCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, ReceiversOutsideASendChangeAtOnce)
{
    Recorder& a = Make("A");
    Make("B");
    // A second registration is accepted and calls A once more at its new place, which gives "ABA".
    sender.AddReceiver(&a);
    Raise(&sender, 5).reset();
    EXPECT_EQ(Callers(Take(), 'B'), "ABA");
    sender.RemoveReceiver(&a);   // every occurrence
    Raise(&sender, 5).reset();
    EXPECT_EQ(Callers(Take(), 'B'), "B");
    sender.RemoveAllReceivers();
    Raise(&sender, 5).reset();
    EXPECT_TRUE(Take().empty());
    ExpectViolations(0);
}

TEST_F(EventTest, NestedEventsKnowTheirParents)
{
    CQBEvent loading(&sender, CQBEvent::ET_FILE_LOADING, nullptr, false, true);
    {
        CQBEvent property(&sender, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
        {
            CQBEvent inner(&sender, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
            // The depth counts the event itself: loading is 1, property 2 and inner 3.
            EXPECT_EQ(inner.GetQueueDepth(), 3);
            EXPECT_EQ(inner.GetParent(), &property);
            EXPECT_EQ(property.GetParent(), &loading);
            EXPECT_EQ(loading.GetParent(), nullptr);
            // The search starts at the enclosing event and goes outwards, so inner finds property,
            // although both have the same type.
            EXPECT_EQ(inner.FindParent(CQBEvent::ET_PROPERTY_CHANGED), &property);
            // The event itself is never its own parent.
            EXPECT_EQ(property.FindParent(CQBEvent::ET_PROPERTY_CHANGED), nullptr);
            EXPECT_EQ(inner.FindParent(CQBEvent::ET_FILE_LOADING), &loading);
            EXPECT_FALSE(inner.HasParent(CQBEvent::ET_NODE_INSERTED));
            EXPECT_TRUE(inner.HasParent(CQBEvent::ET_FILE_LOADING));
        }
        EXPECT_EQ(property.GetQueueDepth(), 2);
        EXPECT_EQ(loading.GetQueueDepth(), 1);
    }
}

TEST_F(EventTest, EverythingRaisedWhileAFileLoadsSeesTheLoading)
{
    Recorder& a = Make("A");
    std::vector<bool> loading;
    a.onBegin = [&](const CQBEvent*) { loading.push_back(sender.IsProcessing(CQBEvent::ET_FILE_LOADING)); };
    {
        CQBEvent load(&sender, CQBEvent::ET_FILE_LOADING, nullptr, true, true);
        load.Begin();
        for (int type : {4, 5, 19, 93})
            Raise(&sender, type).reset();
        load.End();
    }
    Raise(&sender, 5).reset();
    // Five times true: the loading event's own Begin, which already sees itself in progress, and
    // the four events raised inside it. The last event comes after its End and sees false.
    EXPECT_EQ(loading, (std::vector<bool>{true, true, true, true, true, false}));
}

TEST_F(EventTest, ParentOfAnEventOutsideTheListIsNone)
{
    CQBEvent open(&sender, CQBEvent::ET_FILE_LOADING, nullptr, false, true);
    // Deferred and never begun, so it is not in the sender's list: it gets no parent although
    // another event is open.
    CQBEvent notBegun(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, true, true);
    EXPECT_EQ(notBegun.GetParent(), nullptr);
    EXPECT_EQ(notBegun.GetQueueDepth(), 1);

    std::list<CQBEvent*> events{&open};
    GetParentEventFromList finder(&events);
    EXPECT_EQ(finder.GetParent(&open), nullptr);       // first entry
    EXPECT_EQ(finder.GetParent(&notBegun), nullptr);   // not in the list
    // The finder reads the list through the pointer it was given, so it sees this addition; the
    // parent is then the entry just before.
    events.push_back(&notBegun);
    EXPECT_EQ(finder.GetParent(&notBegun), &open);
}

TEST_F(EventTest, NestedSendKeepsTheOuterWalkAndItsPendingChanges)
{
    Recorder& a = Make("A");
    Recorder& b = Make("B");
    Make("C");
    Recorder& d = Make("D", false);
    a.onBegin = [&](const CQBEvent* e) {
        if (e->GetType() != CQBEvent::ET_PROPERTY_CHANGED)
            return;
        Raise(&sender, CQBEvent::ET_NODE_INSERTED).reset();
        // The nested send has ended; the outer one still runs.
        sender.AddReceiver(&d);
    };
    b.onBegin = [&](const CQBEvent* e) {
        if (e->GetType() == CQBEvent::ET_NODE_INSERTED)
            sender.RemoveReceiver(&b);
    };
    Raise(&sender, CQBEvent::ET_PROPERTY_CHANGED).reset();
    // B removes itself in the inner send, but changes wait for the outermost one. B therefore
    // still gets the End of 5 and the Begin of 19. When the outer Begin is through, B leaves and D
    // joins, so the End of 19 goes to A, C and D.
    EXPECT_EQ(Take(), (Lines{"A B 19", "A B 5", "B B 5", "C B 5", "A E 5", "B E 5", "C E 5", "B B 19", "C B 19",
                             "A E 19", "C E 19", "D E 19"}));
}

TEST_F(EventTest, ReceiverRemovingItselfInANestedSendDoesNotStopTheOuterWalk)
{
    Recorder& a = Make("A");
    Make("B");
    Make("C");
    a.onBegin = [&](const CQBEvent* e) {
        if (e->GetType() == CQBEvent::ET_PROPERTY_CHANGED)
            Raise(&sender, CQBEvent::ET_SIZES_RESET).reset();
        else
            sender.RemoveReceiver(&a);
    };
    Raise(&sender, CQBEvent::ET_PROPERTY_CHANGED).reset();
    // The outer Begin reaches A, whose hook starts the inner walk over A, B and C; the outer walk
    // then goes on with B and C. Together that is "A" + "ABC" + "BC".
    EXPECT_EQ(Callers(Take(), 'B'), "AABCBC");
    Raise(&sender, CQBEvent::ET_NODE_INSERTED).reset();
    EXPECT_EQ(Callers(Take(), 'B'), "BC");
}

TEST_F(EventTest, ReceiverThrowingInBeginLeavesNothingOpen)
{
    Recorder& a = Make("A");
    Make("B");
    Recorder& c = Make("C");
    Recorder& d = Make("D", false);
    a.onBegin = [&](const CQBEvent*) {
        sender.RemoveReceiver(&c);
        throw std::runtime_error("refused");
    };
    // The exception leaves the constructor, so no event exists whose destructor could send the End
    // or tidy up; the sender's list must already be clear of it.
    EXPECT_THROW(Raise(&sender, CQBEvent::ET_NODE_INSERTED), std::runtime_error);
    EXPECT_EQ(Take(), (Lines{"A B 5"}));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_NODE_INSERTED));

    // The send is over: the removal made before the throw took effect and
    // new receivers join at once.
    a.onBegin = nullptr;
    sender.AddReceiver(&d);
    Raise(&sender, CQBEvent::ET_NODE_REMOVED).reset();
    // C is gone through the removal made before the throw, and D was appended directly. Had the
    // sender still believed itself in a send, both changes would be waiting.
    EXPECT_EQ(Callers(Take(), 'B'), "ABD");
    ExpectViolations(1);   // the checker saw a Begin that never ended
}

TEST_F(EventTest, ReceiverThrowingInEndPassesOutOfTheScope)
{
    Make("A");
    Recorder& b = Make("B");
    Make("C");
    b.onEnd = [](const CQBEvent*) { throw std::runtime_error("cannot"); };
    // The destructor sends the End and lets the exception out, so it must not be noexcept: with
    // the implicit noexcept of destructors the program would terminate here.
    EXPECT_THROW(
        {
            CQBEvent event(&sender, CQBEvent::ET_NODE_DELETED, std::make_unique<CCountedID>(), false, true);
            Take();
        },
        std::runtime_error);
    // The walk stops at the receiver that throws, so C gets no End. The event is nevertheless
    // closed and its payload freed.
    EXPECT_EQ(Take(), (Lines{"A E 7", "B E 7"}));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_NODE_DELETED));
    EXPECT_EQ(CCountedID::s_nAlive, 0);
}

TEST_F(EventTest, EndThatThrowsWhileUnwindingIsDropped)
{
    Make("A");
    Recorder& b = Make("B");
    Make("C");
    b.onEnd = [](const CQBEvent*) { throw std::runtime_error("second"); };
    testsupport::CLogCapture log;
    try {
        CQBEvent event(&sender, CQBEvent::ET_NODE_DELETED, nullptr, false, true);
        // The End is now sent during stack unwinding. A second exception leaving the destructor
        // would call std::terminate, so it is caught and logged, and the first one arrives at the
        // handler unchanged.
        throw std::logic_error("change failed");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "change failed");
    }
    EXPECT_EQ(Callers(Take(), 'E'), "AB");
    EXPECT_TRUE(log.HasAssertion("exception from OnEventEnd while unwinding"));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_NODE_DELETED));
}

TEST_F(EventTest, ChangeThatThrowsStillSendsTheEnd)
{
    Make("A");
    Make("B");
    try {
        CQBEvent event(&sender, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
        throw std::runtime_error("change failed");
    } catch (const std::runtime_error&) {
    }
    // Receivers hear the End even when the change failed, so whatever they opened at Begin gets
    // closed.
    EXPECT_EQ(Take(), (Lines{"A B 19", "B B 19", "A E 19", "B E 19"}));
}

TEST_F(EventTest, ExplicitEndThatThrowsStillClosesTheEvent)
{
    Recorder& a = Make("A");
    a.onEnd = [](const CQBEvent*) { throw std::runtime_error("cannot"); };
    CQBEvent event(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
    event.Begin();
    // The event leaves the sender's list before the exception reaches the caller. The hook stays
    // set, so a second End sent by the destructor would throw out of the test.
    EXPECT_THROW(event.End(), std::runtime_error);
    EXPECT_FALSE(sender.EventRegistered(event));
    EXPECT_FALSE(sender.IsProcessing(CQBEvent::ET_FILE_SAVING));
}

TEST_F(EventTest, NullReceiverIsSkippedWithAnAssertion)
{
    Make("A");
    // The null pointer is accepted into the list here and noticed only when a send walks over it.
    // The capture starts afterwards and gets two assertions, one for Begin and one for End.
    sender.AddReceiver(nullptr);
    Make("B");
    testsupport::CLogCapture log;
    Raise(&sender, CQBEvent::ET_NODE_INSERTED).reset();
    EXPECT_EQ(Take(), (Lines{"A B 5", "B B 5", "A E 5", "B E 5"}));
    auto lines = log.AssertionLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].expression, "pReceiver");
    EXPECT_EQ(lines[0].file, "QBEventSender");
}

TEST_F(EventTest, HeapEventEndsWhenDeleted)
{
    Make("A");
    auto* event = new CQBEvent(&sender, CQBEvent::ET_NODE_CREATED, std::make_unique<CQBEvNode>(), false, true);
    EXPECT_EQ(Take(), (Lines{"A B 4"}));
    delete event;
    EXPECT_EQ(Take(), (Lines{"A E 4"}));
}

TEST_F(EventTest, ReceiverSetsTheReturnFlagForTheRaiser)
{
    Recorder& a = Make("A");
    // Receivers get a const event, yet may set this flag: it is their way to answer the raiser.
    a.onBegin = [](const CQBEvent* e) { e->SetReturnFlag(true); };
    CQBEvent event(&sender, CQBEvent::ET_FILE_AUTO_CLOSING, nullptr, false, true);
    // The answer can be read straight after construction, because the Begin has already gone
    // round.
    EXPECT_TRUE(event.IsReturnFlag());
    EXPECT_TRUE(event.IsLastInBatch());

    // The fifth argument is what IsLastInBatch returns; without a sender nobody can set the flag.
    CQBEvent quiet(nullptr, CQBEvent::ET_FILE_AUTO_CLOSING, nullptr, false, false);
    EXPECT_FALSE(quiet.IsReturnFlag());
    EXPECT_FALSE(quiet.IsLastInBatch());
}

TEST_F(EventTest, AnEventIsRegisteredOnlyWithItsOwnSender)
{
    CQBEventSender other;
    CQBEvent event(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
    EXPECT_TRUE(sender.EventRegistered(event));
    EXPECT_FALSE(other.EventRegistered(event));
    EXPECT_FALSE(other.IsProcessing(CQBEvent::ET_NODE_INSERTED));
}

TEST_F(EventTest, UnregisteringNothingAsserts)
{
    testsupport::CLogCapture log;
    sender.UnregisterEvent(nullptr);
    EXPECT_EQ(log.Assertions(), (Lines{"pEvent"}));
}

TEST(EventSender, DestructorWritesItsCheckpoints)
{
    testsupport::CLogCapture log;
    {
        // The inner scope makes the destructor run while the log capture is still listening.
        CQBEventSender sender;
    }
    EXPECT_EQ(log.Traces(), (Lines{"L2\n", "L3\n"}));
}

}  // namespace
