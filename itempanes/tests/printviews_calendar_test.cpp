// Calendar tasks on the PDF printer, read back with pdftotext -bbox: each
// under its own month header, its line with the day, the time range, the
// ticked box when it is done and "(recur) " before the description of a
// recurring one; a long description wrapped inside its column.
#include "itempanes/CalendarPrintViews.h"
#include "itempanes/tests/PrintViewsFixture.h"

#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "platform/planner/planner.h"

#include "tests/support/testpdf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::CPdfWord;
using testsupport::Words;

class CalendarPrintViews : public printviewstest::PrintViewsTest {
protected:
    CalendarPrintViews() { m_pEnvironment->m_bPrintCaptions = 0; }

    CCalendarTaskNode* AddTask(const std::string& description, int day, bool done)
    {
        auto* pTask = static_cast<CCalendarTaskNode*>(Add(m_pTopic, NT_CALENDAR_TASK, description.substr(0, 10)));
        CTask& task = pTask->GetTask();
        task.SetInterval(COleDateTime(2026, 3, day, 9, 0, 0), COleDateTime(2026, 3, day, 10, 30, 0));
        task.SetDescription(description);
        if (done)
            task.SetIsDone(true, CDate());
        return pTask;
    }
};

// A done task and a recurring one of the same month: each its own month
// header and day label, the mark on the done one only, "(recur) " before
// the recurring one's description.
TEST_F(CalendarPrintViews, EachTaskPrintsItsHeaderItsLineAndItsMarks)
{
    CCalendarTaskNode* pDone = AddTask("Sow beans", 14, true);
    CCalendarTaskNode* pRecurring = AddTask("Water", 16, false);
    CBCGPRecurrenceRuleWeekly rule;
    rule.SetDateStart(COleDateTime(2026, 3, 16, 0, 0, 0));
    pRecurring->GetTask().SetRecurrenceRule(rule);
    pRecurring->GetTask().SetInterval(COleDateTime(2026, 3, 16, 9, 0, 0), COleDateTime(2026, 3, 16, 10, 30, 0));

    const std::string text = testsupport::ReadPdfText(PrintJob({pDone, pRecurring}, "tasks"));
    const std::vector<std::string> words = Words(text);
    const std::vector<std::string> expected = {"March,", "'26", "14",      "Sat",   "09:00", "-", "10:30", "\xE2\x98\x91",
                                               "Sow",    "beans", "March,", "'26",  "16",    "Mon", "09:00", "-",
                                               "10:30",  "(recur)", "Water"};
    EXPECT_EQ(words.size(), expected.size()) << text;
    for (const std::string& word : expected)
        EXPECT_EQ(std::count(words.begin(), words.end(), word), std::count(expected.begin(), expected.end(), word))
            << word << "\n" << text;
    // The mark stands left of the description.
    const auto mark = std::find(words.begin(), words.end(), "\xE2\x98\x91");
    const auto sow = std::find(words.begin(), words.end(), "Sow");
    EXPECT_TRUE(mark < sow) << text;
}

// A long description wraps inside the description column; the next task
// comes below all of its lines.
TEST_F(CalendarPrintViews, ALongDescriptionWrapsInItsColumn)
{
    std::string description;
    for (int i = 1; i <= 60; ++i)
        description += (i > 1 ? " " : "") + std::string("Beet") + std::to_string(i);
    CCalendarTaskNode* pLong = AddTask(description, 20, false);
    CCalendarTaskNode* pNext = AddTask("Harvest", 21, false);
    m_pEnvironment->m_bAllowMultiple = 1;
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(PrintJob({pLong, pNext}, "long"));
    double left = 1e9, bottom = 0, firstTop = -1;
    int lines = 0;
    for (int i = 1; i <= 60; ++i) {
        auto found = std::find_if(words.begin(), words.end(),
                                  [&](const CPdfWord& w) { return w.text == "Beet" + std::to_string(i); });
        ASSERT_NE(found, words.end()) << i;
        left = std::min(left, found->xMin);
        if (found->yMax > bottom + 1)
            ++lines;
        bottom = std::max(bottom, found->yMax);
        if (firstTop < 0)
            firstTop = found->yMin;
    }
    EXPECT_GT(lines, 2) << "wrapped";
    auto first = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.text == "Beet1"; });
    EXPECT_NEAR(left, first->xMin, 0.5) << "every line starts in the description column";
    auto harvest = std::find_if(words.begin(), words.end(), [](const CPdfWord& w) { return w.text == "Harvest"; });
    ASSERT_NE(harvest, words.end());
    EXPECT_TRUE(harvest->page > first->page || harvest->yMin > bottom);
}

}  // namespace
