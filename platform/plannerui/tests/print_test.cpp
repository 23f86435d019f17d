// A week of the planner printed into a printer DC to PDF, read back by
// poppler: one page that holds every subject.
#include "platform/plannerui/tests/plannerfixture.h"

#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"

#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// Goes through the printing calls in the order a print job makes them, then checks the finished
// file. The ASSERT lines stop at the first step that fails, since the later ones depend on it.
TEST(PlannerPrint, AWeekPrintsOnOnePageWithEverySubject)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    CPlannerFixture f;
    CBCGPPlannerManagerCtrl& p = f.Planner();
    // The subjects reach from Monday 2 March to Sunday 8 March, so a week that lost either end
    // would miss one.
    f.Add(At(2026, 3, 2, 9), At(2026, 3, 2, 10), "Dentist");
    f.Add(At(2026, 3, 4, 14), At(2026, 3, 4, 15, 30), "Budget review");
    f.Add(At(2026, 3, 5), At(2026, 3, 7), "Trade fair", true);
    // Start and finish are equal: an appointment without length must be printed too.
    f.Add(At(2026, 3, 8, 11), At(2026, 3, 8, 11), "Call Anna");
    p.SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    p.SetDate(At(2026, 3, 4), FALSE);

    const std::string path = testsupport::MakeTempFolder("planner") + "/week.pdf";
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("Quillbox", "PDF", "", nullptr));
    DOCINFOA info;
    info.cbSize = sizeof info;
    info.lpszDocName = "Week";
    info.lpszOutput = path.c_str();
    ASSERT_GT(dc.StartDoc(&info), 0);
    CPrintInfo print;
    ASSERT_TRUE(p.OnPreparePrinting(&print));
    p.OnBeginPrinting(&dc, &print);
    ASSERT_GT(dc.StartPage(), 0);
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    // Leaves a margin of half an inch on each side, in device units: at 600 dpi the rectangle
    // starts at 300,300.
    print.m_rectDraw = CRect(dpi / 2, dpi / 2, dc.GetDeviceCaps(HORZRES) - dpi / 2, dc.GetDeviceCaps(VERTRES) - dpi / 2);
    p.OnPrint(&dc, &print);
    ASSERT_GT(dc.EndPage(), 0);
    p.OnEndPrinting(&dc, &print);
    ASSERT_GT(dc.EndDoc(), 0);

    // The file can be read only now, as EndDoc is what completes it.
    const testsupport::CPdfInfo pdf = testsupport::ReadPdfInfo(path);
    EXPECT_EQ(pdf.pages, 1);
    const std::string text = testsupport::ReadPdfText(path);
    for (const char* subject : {"Dentist", "Budget review", "Trade fair", "Call Anna"})
        EXPECT_NE(text.find(subject), std::string::npos) << subject << " in:\n" << text;
    // The screen's layout is the screen's: printing laid out a view of its own.
    EXPECT_LT(p.GetCurrentView()->GetDayRects().back().right, 1000);
}

}  // namespace
