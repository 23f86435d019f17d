// The Selector's recipients: order, a stop at the first that handles a
// double click, a recipient added twice called once, and changes of the
// list from inside a call.
#include "selector/SelectorEvents.h"

#include "corestore/tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls the Fire methods of CSelectorEventInformer on recipients that write to one shared log, so
// the order and number of log entries show who was called and when. A plain name stands for a node
// change or a double click, and a name with a number for a command. A recipient can claim a double
// click or take another recipient off the list during a node change. The log must outlive the
// recipients, which hold it by reference, and the informer is given their addresses.
struct CRecipient : CSelectorEvents {
    CRecipient(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void CurrentNodeChanging(const CQBXID&) override {}
    void CurrentNodeChanged(const CQBXID&) override
    {
        m_log.push_back(m_name);
        // Runs while the informer is still walking its list, after this recipient has logged
        // itself.
        if (m_pRemove)
            m_pInformer->RemoveRecipient(m_pRemove);
    }
    void NodeExpanded(const CQBXID&) override {}
    void SelectorCommand(SEL_COMMAND command, const CQBXID&, void*) override
    {
        m_log.push_back(m_name + ":" + std::to_string(command));
    }
    bool ElementDblClick(CElement*) override
    {
        m_log.push_back(m_name);
        return m_bHandles;
    }
    void ReplaceID(const CQBXID&, const CQBXID&) override {}

    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_bHandles = false;
    CSelectorEventInformer* m_pInformer = nullptr;
    CSelectorEvents* m_pRemove = nullptr;
};

TEST(SelectorInformer, WithoutRecipientsNothingHandlesADoubleClick)
{
    CSelectorEventInformer informer;
    EXPECT_FALSE(informer.FireElementDblClick(nullptr));
}

TEST(SelectorInformer, TheFirstRecipientThatHandlesADoubleClickEndsTheWalk)
{
    std::vector<std::string> log;
    CRecipient a(log, "a"), b(log, "b");
    a.m_bHandles = true;
    CSelectorEventInformer informer;
    informer.AddRecipient(&a);
    informer.AddRecipient(&b);
    EXPECT_TRUE(informer.FireElementDblClick(nullptr));
    EXPECT_EQ(log, (std::vector<std::string> {"a"}));
    // A command has no handled result, so it reaches b although a claims double clicks; the
    // leading "a" in the log is left from the double click.
    informer.FireSelectorCommand(SEL_INSERT, CQBXID(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> {"a", "a:3", "b:3"}));
}

TEST(SelectorInformer, ARecipientAddedTwiceIsCalledOnceAndRemovedWhole)
{
    testsupport::CLogCapture capture;
    std::vector<std::string> log;
    CRecipient a(log, "a");
    CSelectorEventInformer informer;
    informer.AddRecipient(&a);
    informer.AddRecipient(&a);
    informer.FireCurrentNodeChanged(CQBXID());
    EXPECT_EQ(log, (std::vector<std::string> {"a"}));
    // The capture is made before the second add, so the assertion that add raises is found here.
    EXPECT_FALSE(capture.Assertions().empty()) << "the second add is asserted";
    // One removal must empty the list, even after two adds.
    informer.RemoveRecipient(&a);
    EXPECT_TRUE(informer.IsEmpty());
}

TEST(SelectorInformer, ARecipientRemovedByAnEarlierOneIsNotCalled)
{
    std::vector<std::string> log;
    // c shows that the walk goes on behind the gap that b leaves, without skipping anyone.
    CRecipient a(log, "a"), b(log, "b"), c(log, "c");
    CSelectorEventInformer informer;
    a.m_pInformer = &informer;
    a.m_pRemove = &b;
    informer.AddRecipient(&a);
    informer.AddRecipient(&b);
    informer.AddRecipient(&c);
    informer.FireCurrentNodeChanged(CQBXID());
    EXPECT_EQ(log, (std::vector<std::string> {"a", "c"}));
}

}  // namespace
