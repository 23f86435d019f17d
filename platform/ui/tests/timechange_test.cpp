// The wall clock being set reaches the windows as WM_TIMECHANGE: the
// top-level windows and the frames inside them, once each, on their own
// thread, whichever thread noticed; nothing once the broadcaster is gone.
// The system's clock is watched (setting it is not done here: it would
// move the machine's clock for everyone).
#include "platform/ui/framewnd.h"
#include "platform/ui/timechange.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

template <class Base>
class CHears : public Base {
public:
    int m_nHeard = 0;
    DWORD m_nThread = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMECHANGE) {
            ++m_nHeard;
            m_nThread = GetCurrentThreadId();
        }
        return Base::WindowProc(message, wParam, lParam);
    }
};

class TimeChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_top.CreateEx(0, WS_POPUP, "Top", CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(m_other.CreateEx(0, WS_POPUP, "Other", CRect(0, 0, 100, 100), nullptr, 0));
        ASSERT_TRUE(m_child.CreateEx(0, WS_CHILD, "Child", CRect(0, 0, 50, 50), &m_top, 1));
        ASSERT_TRUE(m_frame.CreateEx(0, WS_CHILD, "Frame", CRect(50, 0, 200, 100), &m_child, 2));
    }
    void SetTheClock() { m_clock.SetUtcTicks(m_clock.NowUtcTicks() + 36000000000ull); }

    wintypes::CScopedManualClock m_clock;
    CHears<CWnd> m_top, m_other, m_child;
    CHears<CFrameWnd> m_frame;
};

TEST_F(TimeChange, TopLevelWindowsAndFramesHearOnceEachWhenTheLoopRuns)
{
    ui::CTimeChangeBroadcaster broadcaster;
    SetTheClock();
    EXPECT_EQ(m_top.m_nHeard, 0) << "told through the queue, not inside the clock's call";
    wintypes::PumpMessages();
    EXPECT_EQ(m_top.m_nHeard, 1);
    EXPECT_EQ(m_other.m_nHeard, 1);
    EXPECT_EQ(m_frame.m_nHeard, 1) << "a frame inside a child";
    EXPECT_EQ(m_child.m_nHeard, 0) << "a plain child window";
    SetTheClock();
    SetTheClock();
    wintypes::PumpMessages();
    EXPECT_EQ(m_top.m_nHeard, 3);
    EXPECT_EQ(m_frame.m_nHeard, 3);
}

TEST_F(TimeChange, ANoticeFromAnotherThreadIsHeardOnTheWindowsThread)
{
    ui::CTimeChangeBroadcaster broadcaster;
    std::thread noticing([] { wintypes::NotifyWallClockSet(); });
    noticing.join();
    wintypes::PumpMessages();
    EXPECT_EQ(m_top.m_nHeard, 1);
    EXPECT_EQ(m_top.m_nThread, GetCurrentThreadId());
}

TEST_F(TimeChange, NothingIsHeardOnceTheBroadcasterIsGone)
{
    {
        ui::CTimeChangeBroadcaster broadcaster;
        EXPECT_TRUE(broadcaster.IsWatchingSystemClock());
    }
    SetTheClock();
    wintypes::PumpMessages();
    EXPECT_EQ(m_top.m_nHeard, 0);
    EXPECT_EQ(m_frame.m_nHeard, 0);
}

TEST_F(TimeChange, AWindowClosedByAnEarlierOneIsSkipped)
{
    class CClosesOther : public CWnd {
    public:
        CWnd* m_pOther = nullptr;

    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_TIMECHANGE && m_pOther && m_pOther->GetSafeHwnd())
                m_pOther->DestroyWindow();
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    // Whichever of the two hears first, the other is either closed before
    // it hears or has heard already: nothing reaches a closed window.
    CClosesOther closer;
    closer.m_pOther = &m_frame;
    ASSERT_TRUE(closer.CreateEx(0, WS_POPUP, "Closer", CRect(0, 0, 10, 10), nullptr, 0));
    ui::CTimeChangeBroadcaster broadcaster;
    SetTheClock();
    wintypes::PumpMessages();
    EXPECT_EQ(m_frame.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_frame.m_nHeard, 0) << "top-level windows hear before the frames";
}

}  // namespace
