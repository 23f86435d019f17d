#include "platform/ui/keyboard.h"
#include "platform/ui/recttracker.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Step {
    UINT message;
    int x;
    int y;
};

// The input the tracking loop will find, queued before it starts.
void Queue(CWnd& window, const std::vector<Step>& steps)
{
    for (const Step& s : steps)
        window.PostMessage(s.message, s.message == WM_KEYDOWN ? VK_ESCAPE : 0, MakePointParam(s.x, s.y));
}

class RectTracker : public ::testing::Test {
protected:
    RectTracker() { m_Window.CreateEx(0, WS_VISIBLE, "tracked", RECT{0, 0, 400, 300}, nullptr, 0); }
    CWnd m_Window;
};

TEST_F(RectTracker, MovingTheInsideKeepsTheSizeAndAnswersWhetherItMoved)
{
    struct Case {
        const char* name;
        std::vector<Step> input;
        BOOL answer;
        CRect rect;
    } cases[] = {
        {"moved", {{WM_MOUSEMOVE, 60, 60}, {WM_LBUTTONUP, 60, 25}}, TRUE, CRect(30, 5, 70, 35)},
        {"clicked", {{WM_LBUTTONUP, 40, 40}}, FALSE, CRect(10, 20, 50, 50)},
        {"escaped", {{WM_MOUSEMOVE, 90, 90}, {WM_KEYDOWN, 0, 0}}, FALSE, CRect(10, 20, 50, 50)},
        {"right button", {{WM_MOUSEMOVE, 90, 90}, {WM_RBUTTONDOWN, 90, 90}}, FALSE, CRect(10, 20, 50, 50)},
        {"no input", {}, FALSE, CRect(10, 20, 50, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRectTracker tracker(CRect(10, 20, 50, 50), CRectTracker::dottedLine);
        Queue(m_Window, c.input);
        EXPECT_EQ(tracker.Track(&m_Window, CPoint(40, 40)), c.answer);
        EXPECT_EQ(tracker.m_rect, c.rect);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        // A press outside tracks nothing.
        EXPECT_FALSE(tracker.Track(&m_Window, CPoint(200, 200)));
        MSG left{};
        while (PeekMessage(&left, nullptr, 0, 0xFFFF, PM_REMOVE)) {
        }
    }
}

TEST_F(RectTracker, HitTestFindsTheInsideAndHandlesOnlyWhenTheyHaveASize)
{
    CRectTracker tracker(CRect(10, 10, 60, 40), CRectTracker::dottedLine);
    EXPECT_EQ(tracker.HitTest(CPoint(10, 10)), CRectTracker::hitMiddle);
    EXPECT_EQ(tracker.HitTest(CPoint(59, 39)), CRectTracker::hitMiddle);
    EXPECT_EQ(tracker.HitTest(CPoint(60, 40)), CRectTracker::hitNothing);
    tracker.m_nStyle |= CRectTracker::resizeOutside;
    tracker.m_nHandleSize = 4;
    EXPECT_EQ(tracker.HitTest(CPoint(7, 7)), CRectTracker::hitTopLeft);
    EXPECT_EQ(tracker.HitTest(CPoint(62, 42)), CRectTracker::hitBottomRight);
}

TEST_F(RectTracker, ARubberBandRunsFromThePressToTheReleaseEvenBackwards)
{
    struct Case {
        const char* name;
        std::vector<Step> input;
        BOOL invert;
        BOOL answer;
        CRect rect;
    } cases[] = {
        {"forwards", {{WM_MOUSEMOVE, 130, 120}, {WM_LBUTTONUP, 150, 140}}, TRUE, TRUE, CRect(100, 100, 150, 140)},
        {"backwards", {{WM_LBUTTONUP, 40, 60}}, TRUE, TRUE, CRect(100, 100, 40, 60)},
        {"backwards normalised", {{WM_LBUTTONUP, 40, 60}}, FALSE, TRUE, CRect(40, 60, 100, 100)},
        {"a click", {{WM_LBUTTONUP, 100, 100}}, TRUE, FALSE, CRect(100, 100, 100, 100)},
        {"a line", {{WM_LBUTTONUP, 100, 180}}, TRUE, FALSE, CRect(100, 100, 100, 180)},
        {"cancelled", {{WM_MOUSEMOVE, 130, 120}, {WM_KEYDOWN, 0, 0}}, TRUE, FALSE, CRect(100, 100, 100, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRectTracker tracker;
        Queue(m_Window, c.input);
        EXPECT_EQ(tracker.TrackRubberBand(&m_Window, CPoint(100, 100), c.invert), c.answer);
        EXPECT_EQ(tracker.m_rect, c.rect);
        MSG left{};
        while (PeekMessage(&left, nullptr, 0, 0xFFFF, PM_REMOVE)) {
        }
    }
}

}  // namespace
