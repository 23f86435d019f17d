// The calendar view's planner printed through the print engine onto the
// PDF printer, read back by poppler's tools: a week on the one page the
// planner fills, every subject and day caption on it, and the engine's
// position at its bottom afterwards.
#include "itempanes/calendar/BCGCalendarView.h"
#include "itempanes/calendar/CalendarWnd.h"

#include "components/pagesetter/PrntEngn.h"
#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/ui/prompt.h"

#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds what an engine needs before it starts: a headless prompt, one PDF environment and an
// output path in a fresh temporary folder. CPrintEngine::Reset runs on both sides of a test
// because the engine keeps state beyond a single object, which would otherwise leak from one test
// into the next.
class PlannerPrint : public testsupport::ModelTest {
protected:
    PlannerPrint() : m_Path(testsupport::MakeTempFolder("plannerprint") + "/week.pdf")
    {
        m_Environments.push_back(pagesettertest::NewPdfEnvironment());
        CPrintEngine::Reset();
    }
    ~PlannerPrint() override { CPrintEngine::Reset(); }

    ui::CScopedHeadlessPrompt m_Prompt;
    CEnvironments m_Environments;
    std::string m_Path;
};

TEST_F(PlannerPrint, AWeekFillsTheRestOfOnePageWithEverySubjectAndCaption)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, WS_POPUP, "Calendar", CRect(0, 0, 700, 500), nullptr, 0));
    CBCGCalendarView view;
    ASSERT_TRUE(view.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 700, 500), &host, 1));
    CBCGPCalendarCtrl& planner = view.GetCalendarCtrl();
    // Switched off before the tasks go in, so that adding them sends the host no notifications.
    planner.SetNotifyParent(FALSE);
    const char* subjects[] = {"Dentist", "Budget", "Swimming"};
    // Gives 6 May 9:00 to 10:00, 8 May 10:00 to 11:00 and 10 May 11:00 to 12:00, all inside the
    // printed week.
    for (int i = 0; i < 3; ++i)
        planner.AddAppointment(std::make_unique<CTask>(COleDateTime(2030, 5, 6 + 2 * i, 9 + i, 0, 0),
                                                       COleDateTime(2030, 5, 6 + 2 * i, 10 + i, 0, 0), subjects[i],
                                                       BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR,
                                                       BCGP_PLANNER_DEFAULT_COLOR));
    planner.SetFirstDayOfWeek(1);
    planner.SetType(BCGP_PLANNER_TYPE_WEEK, FALSE);
    // 8 May 2030 is a Wednesday, so with Monday as first day the week runs from 6 to 12 May, the
    // captions looked for below.
    planner.SetDate(COleDateTime(2030, 5, 8, 0, 0, 0), FALSE);

    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetOutputFile(m_Path);
    ASSERT_TRUE(engine.StartPrinting("", false, nullptr));
    ASSERT_TRUE(engine.ItemPrintingStart());
    // Starts the planner part way down the page, so that filling the rest differs from filling a
    // whole page.
    engine.SetY(engine.GetYMin() + 200);
    EXPECT_EQ(view.PrintPlanner(engine), 1);
    EXPECT_EQ(engine.GetY(), engine.GetYMax()) << "the rest of the page is used";
    engine.ItemPrintingEnd();
    // The job has to be closed before the PDF is read back.
    engine.EndPrinting();

    EXPECT_EQ(testsupport::ReadPdfInfo(m_Path).pages, 1);
    const std::string text = testsupport::ReadPdfText(m_Path);
    for (const char* subject : subjects)
        EXPECT_NE(text.find(subject), std::string::npos) << subject << " in\n" << text;
    for (const char* caption : {"6 May", "7 May", "8 May", "9 May", "10 May", "11 May", "12 May"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption << " in\n" << text;
    // Takes the windows down while the host and view objects still exist.
    host.DestroyWindow();
}

}  // namespace
