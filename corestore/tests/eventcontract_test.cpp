/*
 * Sends events through a real sender with a contract checker attached and compares the violation
 * lines the checker collects with the expected ones. An event built with false as its fourth
 * argument sends Begin when constructed and End when its scope closes; with true the test calls
 * Begin and End itself. The numbers in the expected lines are the event types. The checker is
 * declared after the sender and the events after the checker, so on leaving a test the events go
 * first, while the checker is still listening, and the sender goes last. Violations that a test
 * leaves untaken fail it.
 */
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEventSender.h"

#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/TestNodes.h"
#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::CEventContractChecker;
using Lines = std::vector<std::string>;

// Searches by substring, so further violations beside the wanted one do not matter; an empty list
// gives false. Tests that must rule out extra lines compare the whole vector instead.
bool Mentions(const Lines& violations, const std::string& text)
{
    for (const std::string& v : violations) {
        if (v.find(text) != std::string::npos)
            return true;
    }
    return false;
}

CQBXID NewID()
{
    CQBXID id;
    id.Create();
    return id;
}

// The inner events close in reverse order at their brace, property before insert, and load ends
// only after both, so nesting stays strict.
TEST(EventContract, WellFormedUseHasNoViolations)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    testsupport::CLogCapture log;
    {
        CQBEvent load(&sender, CQBEvent::ET_FILE_LOADING, nullptr, true, true);
        load.Begin();
        {
            CQBEvent insert(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
            CQBEvent property(&sender, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
        }
        load.End();
    }
    // A removal whose Begin and End come from two deferred events.
    CQBXID item = NewID();
    {
        // The two events are separate objects, and what they share is the type and the id in the
        // payload. The checker has to pair End with Begin through these and not through the
        // event's address, since before is already destroyed when after ends.
        CQBEvent before(&sender, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvID>(item), true, true);
        before.Begin();
    }
    {
        CQBEvent after(&sender, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvID>(item), true, true);
        after.End();
    }
    // The sender logs an assertion because after was never begun on it, while the checker accepts
    // the pair. The capture is there to receive that assertion.
    EXPECT_TRUE(log.HasAssertion("iEvent != m_CurrentEvents.end()"));   // the sender's own view of it
    EXPECT_EQ(checker.GetOpenCount(), 0);
    EXPECT_TRUE(checker.TakeViolations().empty());
}

TEST(EventContract, PayloadFilledDuringTheChangeStillMatches)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    testsupport::CTestElement item;
    {
        CQBEvent created(&sender, CQBEvent::ET_NODE_CREATED, std::make_unique<CQBEvNode>(), false, true);
        // Begin went out with an empty payload and End carries the node, so a checker that
        // compared the node at both ends would report a false mismatch here.
        static_cast<CQBEvNode*>(created.GetObj())->SetNode(&item);
    }
    EXPECT_TRUE(checker.TakeViolations().empty());
}

TEST(EventContract, NodeClearedFromItsPayloadBeforeEndStillMatches)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    testsupport::CTestElement item;
    {
        auto pObj = std::make_unique<CQBEvNode>(&item);
        // Taken before the move, because pObj is null afterwards. The payload belongs to the
        // event, so the pointer may be used only while deleted exists.
        CQBEvNode* pPayload = pObj.get();
        CQBEvent deleted(&sender, CQBEvent::ET_NODE_DELETED, std::move(pObj), false, true);
        pPayload->SetNode(nullptr);
    }
    EXPECT_TRUE(checker.TakeViolations().empty());
}

TEST(EventContract, EndWithoutBeginIsReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    testsupport::CLogCapture log;
    CQBEvent never(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
    // Nothing is open on the checker here, which gives the wording "without a Begin". With some
    // other event open the wording is "without a matching Begin", as EndOfAnotherEventIsReported
    // shows.
    never.End();
    EXPECT_TRUE(Mentions(checker.TakeViolations(), "End of event type 41 without a Begin"));
}

TEST(EventContract, EndOfAnOuterEventFirstIsReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEvent saving(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
    saving.Begin();
    {
        CQBEvent inner(&sender, CQBEvent::ET_NODE_SAVED, nullptr, false, true);
        // Type 41 ends while inner, type 8, is still open. The End of inner then follows at the
        // brace and must not add a second line: the checker closes saving in spite of the wrong
        // order, so both are gone and the open count is 0.
        saving.End();
    }
    Lines violations = checker.TakeViolations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_EQ(violations[0], "End of event type 41 while event type 8 is the innermost open event");
    EXPECT_EQ(checker.GetOpenCount(), 0);
}

TEST(EventContract, EndOfAnotherEventIsReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEvent open(&sender, CQBEvent::ET_FILE_LOADING, nullptr, false, true);
    CQBEvent stray(&sender, CQBEvent::ET_NODE_REMOVED, std::make_unique<CQBEvID>(NewID()), true, true);
    // Goes straight to the sender, bypassing the event's own End. The only open event is of
    // another type, so no Begin fits type 6. The violations are taken before open sends its End at
    // the close of the test.
    sender.SendEnd(&stray);
    EXPECT_TRUE(Mentions(checker.TakeViolations(), "End of event type 6 without a matching Begin"));
}

TEST(EventContract, BeginNeverEndedIsReportedOnDetach)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEvent saving(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
    saving.Begin();
    EXPECT_EQ(checker.GetOpenCount(), 1);
    // An open event is no violation while the checker is attached, since its End may still come.
    // Detaching settles the matter, and the count of 1 turns into one line.
    checker.Detach();
    EXPECT_EQ(checker.TakeViolations(), (Lines{"Begin of event type 41 never ended"}));
}

TEST(EventContract, BeginOfAnEventThatIsNotOpenIsReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEvent event(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, true, true);
    // Begin() on the event would also register it; SendBegin alone only notifies the receivers.
    // The checker reports the Begin yet still remembers it, so the SendEnd that follows finds its
    // partner and the list stays at one line.
    sender.SendBegin(&event);   // sent without being registered
    sender.SendEnd(&event);
    EXPECT_EQ(checker.TakeViolations(), (Lines{"Begin of event type 5 that is not open on the sender"}));
}

TEST(EventContract, BeginInsideAnEventItNeverSawIsReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEvent load(&sender, CQBEvent::ET_FILE_LOADING, nullptr, false, true);
    CQBEvent hidden(&sender, CQBEvent::ET_FILE_OPENED, nullptr, true, true);
    // The sender now regards hidden as the innermost open event, so inner gets it as parent, type
    // 39, although the checker saw no Begin for it.
    sender.RegisterEvent(&hidden);   // open, but its Begin was never sent
    {
        CQBEvent inner(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
    }
    // Undoes the registration by hand, because hidden is deferred and is not ended here. It has to
    // be off the sender before load sends its End on leaving the test.
    sender.UnregisterEvent(&hidden);
    EXPECT_EQ(checker.TakeViolations(),
              (Lines{"Begin of event type 5 whose parent (event type 39) is not open"}));
}

// A journal line is the probe's name, B or E, and the event type. Receivers are called in the
// order they were added, for End as well as for Begin, so "first" precedes "second" both times.
// Removing a probe stops new lines but keeps those already written.
TEST(EventContract, ProbesRecordWhatTheyReceiveInOrder)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    checker.AddProbe("first");
    CQBEventReceiver* second = checker.AddProbe("second");
    {
        CQBEvent event(&sender, CQBEvent::ET_NODE_INSERTED, nullptr, false, true);
    }
    checker.RemoveProbe(second);
    {
        CQBEvent event(&sender, CQBEvent::ET_NODE_REMOVED, nullptr, false, true);
    }
    EXPECT_EQ(checker.GetJournalLines(),
              (Lines{"first B 5", "second B 5", "first E 5", "second E 5", "first B 6", "first E 6"}));
    EXPECT_TRUE(checker.TakeViolations().empty());
}

TEST(EventContract, ReceiversCalledOutOfTheirOrderAreReported)
{
    CQBEventSender sender;
    CEventContractChecker checker(sender);
    CQBEventReceiver* first = checker.AddProbe("first");
    CQBEventReceiver* second = checker.AddProbe("second");
    // Once off the sender, the probes hear only the two direct calls below, which lets the test
    // choose an order the sender itself would not produce.
    sender.RemoveReceiver(first);
    sender.RemoveReceiver(second);
    // A sender that walked its list backwards would do this.
    CQBEvent event(nullptr, CQBEvent::ET_PROPERTY_CHANGED, nullptr, false, true);
    second->OnEventBegin(&event);
    first->OnEventBegin(&event);
    EXPECT_EQ(checker.TakeViolations(),
              (Lines{"probe first got Begin of event type 19 after probe second, which was added later"}));
}

TEST(EventContract, UntakenViolationsFailTheTest)
{
    // The whole life of the checker lies inside the macro, because the failure is raised when the
    // checker is destroyed and the macro catches only what happens within its statement. It
    // expects exactly one non-fatal failure containing the given text.
    EXPECT_NONFATAL_FAILURE(
        {
            CQBEventSender sender;
            CEventContractChecker checker(sender);
            CQBEvent saving(&sender, CQBEvent::ET_FILE_SAVING, nullptr, true, true);
            saving.Begin();
        },
        "event contract: Begin of event type 41 never ended");
}

TEST(EventContract, CheckerCanOutliveAForgottenSender)
{
    auto sender = std::make_unique<CQBEventSender>();
    CEventContractChecker checker(*sender);
    checker.AddProbe("probe");
    {
        CQBEvent event(sender.get(), CQBEvent::ET_NODE_DELETED, nullptr, false, true);
    }
    // Must come before the reset: from here on the checker no longer uses the sender, so neither
    // the late probe nor its own destructor reaches a destroyed object. The journal survives, with
    // the two lines for type 7.
    checker.ForgetSender();
    sender.reset();
    checker.AddProbe("late");   // registers with no sender
    EXPECT_EQ(checker.GetJournalLines(), (Lines{"probe B 7", "probe E 7"}));
    EXPECT_TRUE(checker.TakeViolations().empty());
}

}  // namespace
