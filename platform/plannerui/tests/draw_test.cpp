// The planner drawn into a memory DC: each piece in its fill inside its
// frame, and with the rounded-corner flag its corners cut by the region
// clip, the day's background left there.
#include "platform/plannerui/tests/plannerfixture.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

constexpr COLORREF kFill = RGB(255, 230, 160);
// The planner's frame of a box that is not selected.
constexpr COLORREF kFrame = RGB(96, 96, 96);

struct DrawRow {
    const char* name;
    int type;
    DWORD flags;
    bool cornerCut;
};

class PlannerDraw : public ::testing::TestWithParam<DrawRow> {};

TEST_P(PlannerDraw, PieceFilledAndCornersAsTheFlagsSay)
{
    const DrawRow& row = GetParam();
    CPlannerFixture f;
    CBCGPPlannerManagerCtrl& p = f.Planner();
    p.SetNotifyParent(FALSE);
    CBCGPAppointment* app =
        p.AddAppointment(std::make_unique<CBCGPAppointment>(At(2026, 3, 4, 9), At(2026, 3, 4, 11), "Dentist", kFill));
    p.SetType(row.type, FALSE);
    p.SetDate(At(2026, 3, 4), FALSE);
    p.SetDrawFlags(row.flags, FALSE);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 700, 520);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    p.DrawTo(&dc, CRect(0, 0, 700, 520));
    const CRect r = p.GetCurrentView()->GetAppointmentRect(app);
    ASSERT_FALSE(r.IsRectEmpty());
    // A gradient runs from the fill at the top to a darker shade.
    const COLORREF inside = GetPixel(dc.m_hDC, r.right - 3, (row.flags & BCGP_PLANNER_DRAW_APP_GRADIENT_FILL) ? r.top + 1 : r.bottom - 3);
    if (row.flags & BCGP_PLANNER_DRAW_APP_GRADIENT_FILL) {
        EXPECT_LE(GetRValue(inside), GetRValue(kFill));
        EXPECT_GE(GetRValue(inside), GetRValue(kFill) - 40);
    } else {
        EXPECT_EQ(inside, kFill);
    }
    const COLORREF corner = GetPixel(dc.m_hDC, r.left, r.top);
    if (row.cornerCut) {
        EXPECT_NE(corner, kFrame) << "the corner shows what lies under the box";
        EXPECT_NE(corner, kFill);
        // One pixel in along the edge the frame runs.
        EXPECT_EQ(GetPixel(dc.m_hDC, (r.left + r.right) / 2, r.top), kFrame);
    } else {
        EXPECT_EQ(corner, kFrame) << "the corner is the box's frame";
    }
    dc.SelectObject(old);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PlannerDraw,
    ::testing::Values(DrawRow{"DaySquare", BCGP_PLANNER_TYPE_DAY, 0, false},
                      DrawRow{"DayRounded", BCGP_PLANNER_TYPE_DAY, BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS, true},
                      DrawRow{"WeekSquare", BCGP_PLANNER_TYPE_WEEK, 0, false},
                      DrawRow{"WeekRounded", BCGP_PLANNER_TYPE_WEEK, BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS, true},
                      DrawRow{"MonthGradientRounded", BCGP_PLANNER_TYPE_MONTH,
                              BCGP_PLANNER_DRAW_APP_ROUNDED_CORNERS | BCGP_PLANNER_DRAW_APP_GRADIENT_FILL, true}),
    RowName<DrawRow>);

}  // namespace
