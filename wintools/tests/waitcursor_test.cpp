/*
 * Checks that wait cursors drive a frame's cursor count, status text and progress bar in the right
 * order, and that the progress helper stacks such cursors under ids. The frame records its calls
 * as text, so the tests can compare whole sequences of them. Cursors that are up also keep their
 * texts on a stack shared by the whole process, so the fixture checks after each test that it is
 * empty. In the tests of delays, time comes from a manual clock: Advance lets the delay pass, and
 * the next Check brings the cursor up.
 */
#include "wintools/WaitCursor.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"

#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class WaitCursorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Every test leaves the process-wide stack of texts as it found it.
        EXPECT_TRUE(CQBWaitCursor::GetMessages().empty());
    }

    std::vector<std::string> Assertions() { return m_assertions.Expressions(); }

    ui::CRecordingFrame frame;

private:
    timetest::CAssertions m_assertions;
};

// Marks where the hook runs among the frame's calls.
class NotingCursor : public CQBWaitCursor {
public:
    // The base constructor gets no text, so nothing is shown yet. __init__ runs in this body,
    // where m_pNotes is set and a virtual call reaches the override below; from the base
    // constructor it would not.
    NotingCursor(ui::CRecordingFrame* frame, const std::string& text) : CQBWaitCursor(frame), m_pNotes(frame)
    {
        __init__(text, 0, 0);
    }
    // Ends the cursor while the object is still a NotingCursor; in the base destructor a virtual
    // call would no longer reach this OnActivate.
    ~NotingCursor() override { End(); }

protected:
    void OnActivate() override { m_pNotes->Note("OnActivate"); }

private:
    ui::CRecordingFrame* m_pNotes;
};

TEST_F(WaitCursorTest, WithoutAFrameNothingShowsAndNothingIsPushed)
{
    wintypes::CScopedManualClock clock;
    {
        CQBWaitCursor plain(nullptr, "Saving");
        CQBWaitCursor delayed(nullptr, "Loading", 2000, 10);
        EXPECT_FALSE(plain.IsShown());
        EXPECT_TRUE(CQBWaitCursor::GetMessages().empty());
        clock.Advance(5000);
        EXPECT_EQ(delayed.Check(), 0);
        plain.SetMessage("Other");
        EXPECT_TRUE(CQBWaitCursor::GetMessages().empty());
    }
    EXPECT_TRUE(frame.GetCalls().empty());
}

TEST_F(WaitCursorTest, NestedCursorsRaiseTheCountOnceAndEndInReady)
{
    auto outer = std::make_unique<CQBWaitCursor>(&frame, "Saving");
    EXPECT_EQ(frame.GetWaitCursorCount(), 1);
    auto inner = std::make_unique<CQBWaitCursor>(&frame, "Copying");
    // The inner cursor finds one already up and calls RestoreWaitCursor instead of raising the
    // count, so its end just puts back the text below it.
    EXPECT_EQ(frame.GetWaitCursorCount(), 1);
    EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Saving", "Copying"}));
    inner.reset();
    EXPECT_EQ(frame.GetStatusText(), "Saving");
    EXPECT_EQ(frame.GetWaitCursorCount(), 1);
    outer.reset();

    EXPECT_EQ(frame.GetCalls(), (Calls{"BeginWaitCursor", "SetStatusText(Saving,0)", "RestoreWaitCursor",
                                       "SetStatusText(Copying,0)", "SetStatusText(Saving,0)", "EndWaitCursor",
                                       "SetStatusText(Ready,0)"}));
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
    EXPECT_EQ(frame.GetStatusText(), "Ready");
}

TEST_F(WaitCursorTest, HookRunsBeforeTheApplicationCursorChanges)
{
    {
        NotingCursor cursor(&frame, "Working");
    }
    EXPECT_EQ(frame.GetCalls(), (Calls{"OnActivate", "BeginWaitCursor", "SetStatusText(Working,0)", "OnActivate",
                                       "EndWaitCursor", "SetStatusText(Ready,0)"}));
}

TEST_F(WaitCursorTest, EndTwiceChangesNothingMore)
{
    CQBWaitCursor cursor(&frame, "Saving");
    cursor.End();
    frame.ClearCalls();
    cursor.End();
    EXPECT_TRUE(frame.GetCalls().empty());
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
}

// Where the tick count starts: the delay must hold also when the 32-bit
// tick count wraps while the cursor waits.
struct DelayCase {
    const char* name;
    std::uint64_t startMs;
};

// Google Test finds this overload by its name and prints the case name; without it, the raw bytes
// of the struct would be dumped, pointer included.
void PrintTo(const DelayCase& c, std::ostream* out)
{
    *out << c.name;
}

class DelayedCursor : public WaitCursorTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayedCursor, ComesUpOnTheFirstCheckAfterTwoSeconds)
{
    wintypes::CScopedManualClock clock(GetParam().startMs);
    CQBWaitCursor cursor(&frame, "Loading", 2000, 0);
    EXPECT_FALSE(cursor.IsShown());
    EXPECT_TRUE(frame.GetCalls().empty());

    clock.Advance(500);
    EXPECT_EQ(cursor.Check(), 0);
    clock.Advance(1499);
    // 500 + 1499 = 1999, one millisecond short of the delay; the next step reaches exactly 2000,
    // which is enough. Check returns 1 on the call that brings the cursor up and 0 on those after
    // it.
    EXPECT_EQ(cursor.Check(), 0);
    EXPECT_TRUE(frame.GetCalls().empty());
    clock.Advance(1);
    EXPECT_EQ(cursor.Check(), 1);
    EXPECT_TRUE(cursor.IsShown());
    EXPECT_EQ(frame.GetCalls(), (Calls{"BeginWaitCursor", "SetStatusText(Loading,0)"}));
    clock.Advance(10);
    EXPECT_EQ(cursor.Check(), 0);
    clock.Advance(100000);
    EXPECT_EQ(cursor.Check(), 0);
    EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Loading"}));
    cursor.End();
    EXPECT_EQ(frame.GetStatusText(), "Ready");
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
}

// The second start is 1001 ms before the 32-bit count returns to 0, so the wrap falls between the
// first Check at 500 and the second at 1999. At 2000 the count stands at 999, and an unsigned
// 32-bit difference from the start still gives 2000.
INSTANTIATE_TEST_SUITE_P(WaitCursor, DelayedCursor,
                         ::testing::Values(DelayCase{"Ordinary", 1000000},
                                           DelayCase{"AcrossTheTickCountWrap", 0xFFFFFFFFull - 1000}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

TEST_F(WaitCursorTest, DelayedCursorShowsItsProgressBarAtOnceAndRemovesItEvenIfNeverUp)
{
    wintypes::CScopedManualClock clock;
    {
        CQBWaitCursor cursor(&frame, "Importing", 2000, 50);
        EXPECT_FALSE(cursor.IsShown());
        EXPECT_TRUE(frame.IsProgressShown());
        EXPECT_EQ(frame.GetProgressRange(), 50u);
    }
    // The bar doesn't wait for the delay, so it has to be ended even though the cursor did not
    // come up and its text was not shown.
    EXPECT_EQ(frame.GetCalls(), (Calls{"StartProgress(50,0)", "EndProgress(0)"}));
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
}

TEST_F(WaitCursorTest, ImmediateCursorWithRangeEndsItsBarBeforeGoingDown)
{
    {
        CQBWaitCursor cursor(&frame, "Deleting", 0, 3);
    }
    EXPECT_EQ(frame.GetCalls(), (Calls{"BeginWaitCursor", "SetStatusText(Deleting,0)", "StartProgress(3,0)",
                                       "EndProgress(0)", "EndWaitCursor", "SetStatusText(Ready,0)"}));
}

TEST_F(WaitCursorTest, SetMessageOnAShownCursorReplacesTheTopText)
{
    CQBWaitCursor outer(&frame, "Saving");
    CQBWaitCursor inner(&frame, "Step 1");
    inner.SetMessage("Step 2");
    EXPECT_EQ(frame.GetStatusText(), "Step 2");
    // The new text replaces the top entry and is not pushed; otherwise ending the inner cursor
    // would bring back "Step 1" and not "Saving".
    EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Saving", "Step 2"}));
    inner.End();
    EXPECT_EQ(frame.GetStatusText(), "Saving");
    outer.End();
    EXPECT_TRUE(Assertions().empty());
}

TEST_F(WaitCursorTest, FrameOnlyCursorGoesUpWithItsFirstText)
{
    {
        CQBWaitCursor cursor(&frame);
        EXPECT_TRUE(frame.GetCalls().empty());
        cursor.SetMessage("Sending");
        EXPECT_TRUE(cursor.IsShown());
        EXPECT_EQ(frame.GetWaitCursorCount(), 1);
        cursor.SetMessage("Sending 2 of 3");
        EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Sending 2 of 3"}));
    }
    // Here the text is set before the cursor goes up, the reverse of the order for a cursor
    // created with its text.
    EXPECT_EQ(frame.GetCalls(), (Calls{"SetStatusText(Sending,0)", "BeginWaitCursor",
                                       "SetStatusText(Sending 2 of 3,0)", "EndWaitCursor", "SetStatusText(Ready,0)"}));
}

// A frame-only cursor given a text while another cursor is up stays down;
// its text must not stay on the stack, or the outer cursor's end would
// leave the application's wait cursor up for good.
TEST_F(WaitCursorTest, FrameOnlyCursorUnderAnotherLeavesNoTextBehind)
{
    auto outer = std::make_unique<CQBWaitCursor>(&frame, "Saving");
    {
        CQBWaitCursor stray(&frame);
        stray.SetMessage("Stray");
        EXPECT_FALSE(stray.IsShown());
        EXPECT_EQ(frame.GetStatusText(), "Stray");
    }
    EXPECT_EQ(Assertions(), (Calls{"s_messages.empty()"}));
    EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Saving"}));
    outer.reset();
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
    EXPECT_EQ(frame.GetStatusText(), "Ready");
}

TEST_F(WaitCursorTest, SetMessageWhileWaitingForTheDelayShowsNowAndStacksLater)
{
    wintypes::CScopedManualClock clock;
    CQBWaitCursor cursor(&frame, "Loading", 500, 0);
    cursor.SetMessage("Loading mail");
    EXPECT_EQ(frame.GetStatusText(), "Loading mail");
    // While the cursor waits, the new text goes to the status line but not on the stack; Check
    // pushes it once the delay is over, in place of "Loading".
    EXPECT_TRUE(CQBWaitCursor::GetMessages().empty());
    clock.Advance(500);
    EXPECT_EQ(cursor.Check(), 1);
    EXPECT_EQ(CQBWaitCursor::GetMessages(), (Calls{"Loading mail"}));
    cursor.End();
}

class ProgressHelperTest : public WaitCursorTest {
protected:
    int CountSteps() const
    {
        int steps = 0;
        for (const std::string& call : frame.GetCalls())
            steps += call == "StepProgress(0)";
        return steps;
    }
};

TEST_F(ProgressHelperTest, UpdateStepsOnlyForTheInnermostId)
{
    CQBXProgressHelper helper;
    helper.SetQBXFrame(&frame);
    // The third argument is the range of the bar, and the last is the id that Update must name to
    // make a step.
    helper.Start("Copying", 0, 10, 5);
    helper.Update(5);
    helper.Update(19);
    EXPECT_EQ(CountSteps(), 1);

    helper.Start("Checking", 0, 0, 19);
    helper.Update(5);
    // The step with id 5 is still open but no longer on top, so its updates are ignored until the
    // inner step ends.
    EXPECT_EQ(CountSteps(), 1);
    helper.Update(19);
    EXPECT_EQ(CountSteps(), 2);
    helper.SetID(7);
    helper.Update(19);
    helper.Update(7);
    EXPECT_EQ(CountSteps(), 3);

    helper.End();
    EXPECT_EQ(frame.GetStatusText(), "Copying");
    helper.Update(5);
    EXPECT_EQ(CountSteps(), 4);
    // Steps 1 and 4 come from id 5, 2 and 3 from the inner step; its range of 0 started no bar, so
    // all four moved the outer one.
    EXPECT_EQ(frame.GetProgressPosition(), 4u);   // the inner step had no bar of its own
    helper.End();
    EXPECT_TRUE(helper.IsEmpty());
    EXPECT_FALSE(frame.IsProgressShown());
    EXPECT_EQ(frame.GetStatusText(), "Ready");
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
}

TEST_F(ProgressHelperTest, WithoutAFrameUpdateDoesNothing)
{
    CQBXProgressHelper helper;
    helper.Start("Copying", 0, 10, 5);
    helper.Update(5);
    // Start stacks a step even without a frame, so this End finds one and does not raise.
    helper.End();
    EXPECT_TRUE(frame.GetCalls().empty());
}

TEST_F(ProgressHelperTest, EndAndSetIdOnAnEmptyStackRaise)
{
    CQBXProgressHelper helper;
    helper.SetQBXFrame(&frame);
    try {
        helper.End();
        ADD_FAILURE() << "End raised nothing";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDetails(), "!m_waitCursors.empty()");
    }
    try {
        helper.SetID(3);
        ADD_FAILURE() << "SetID raised nothing";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDetails(), "!m_waitCursors.empty()");
    }
    // Both bad calls assert as well as throw, with the same condition text, and leave the frame
    // untouched.
    EXPECT_EQ(Assertions(), (Calls{"!m_waitCursors.empty()", "!m_waitCursors.empty()"}));
    EXPECT_TRUE(helper.IsEmpty());
    EXPECT_TRUE(frame.GetCalls().empty());
}

TEST_F(ProgressHelperTest, DestroyedWithOpenStepsAssertsAndTakesThemDown)
{
    {
        CQBXProgressHelper helper;
        helper.SetQBXFrame(&frame);
        helper.Start("Copying", 0, 10, 5);
        helper.Start("Checking", 0, 0, 6);
    }
    // One assertion covers both open steps; the destructor then takes them down, so count, bar and
    // text end as they do after proper End calls.
    EXPECT_EQ(Assertions(), (Calls{"m_waitCursors.empty()"}));
    EXPECT_EQ(frame.GetWaitCursorCount(), 0);
    EXPECT_FALSE(frame.IsProgressShown());
    EXPECT_EQ(frame.GetStatusText(), "Ready");
}

}  // namespace
