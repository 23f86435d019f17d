#include "foundation/Profiler.h"

#include "foundation/XMLParser.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

class CManualTicks : public IQBXTickSource {
public:
    std::uint64_t Read() const override { return m_nNow.load(); }
    void Advance(std::uint64_t ticks) { m_nNow += ticks; }

private:
    std::atomic<std::uint64_t> m_nNow{5000000000ull};
};

constexpr std::uint64_t kMs = 1000000;   // ticks are nanoseconds

class Profiling : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QBXProfiler::GetTicksPerSecond(), 1000000000ull);
        QBXTimer::SetTickSource(&m_ticks);
    }
    void TearDown() override { QBXTimer::SetTickSource(nullptr); }

    // One measured call of the profiler that lasts the given ticks.
    void Call(QBXProfiler& profiler, std::uint64_t ticks, const std::function<void()>& body = {})
    {
        QBXProfileScope scope(profiler);
        if (body)
            body();
        m_ticks.Advance(ticks);
    }

    std::string Folder() { return testsupport::MakeTempFolder(); }

    CManualTicks m_ticks;
};

std::vector<std::string> Lines(const std::string& text)
{
    return testsupport::SplitLines(text);
}

TEST_F(Profiling, TheTimerMeasuresTheSourcesTicks)
{
    QBXTimer timer{};
    timer.Start();
    m_ticks.Advance(2500);
    timer.Stop();
    EXPECT_EQ(timer.GetIntervals(), 2500u);
    m_ticks.Advance(100);
    EXPECT_EQ(timer.GetIntervals(), 2500u);
}

TEST_F(Profiling, TheMonotonicClockAdvances)
{
    QBXTimer::SetTickSource(nullptr);
    std::uint64_t first = QBXTimer::_RDTSC();
    std::uint64_t later = first;
    for (int i = 0; i < 1000000 && later == first; ++i)
        later = QBXTimer::_RDTSC();
    EXPECT_GT(later, first);
}

TEST_F(Profiling, ScopesAddCallsAndTheBodysTime)
{
    QBXProfiler profiler("Load");
    Call(profiler, 3 * kMs);
    Call(profiler, 5 * kMs);
    EXPECT_EQ(profiler.GetCallCount(), 2);
    EXPECT_EQ(profiler.GetIntervals(), 8 * kMs);
    EXPECT_STREQ(profiler.GetName(), "Load");
}

// A body that throws adds no call, and the scope it opened is closed, so
// profilers made afterwards do not land under it.
TEST_F(Profiling, AThrowingBodyAddsNoCallAndClosesItsScope)
{
    QBXProfiler* before = QBXProfiler::s_pCurrentParent;
    int queue = QBXProfiler::s_nQueue;
    QBXProfiler profiler("Save");
    EXPECT_THROW(Call(profiler, kMs, [] { throw std::runtime_error("disk full"); }), std::runtime_error);
    EXPECT_EQ(profiler.GetCallCount(), 0);
    EXPECT_EQ(profiler.GetIntervals(), 0u);
    EXPECT_EQ(QBXProfiler::s_nQueue, queue);
    EXPECT_EQ(QBXProfiler::s_pCurrentParent, before);
}

// The tree records where each profiler was first entered; later calls from
// elsewhere count in the same profiler.
TEST_F(Profiling, TheTreeFollowsTheFirstEntry)
{
    QBXProfiler outer("Outer");
    QBXProfiler* inner = nullptr;
    Call(outer, kMs, [&] {
        inner = new QBXProfiler("Inner");
        Call(*inner, 2 * kMs);
    });
    QBXProfiler sibling("Sibling");
    Call(*inner, 4 * kMs);   // entered outside Outer now
    EXPECT_EQ(inner->GetCallCount(), 2);

    CXMLParser parser;
    parser.AddElem("R");
    parser.IntoElem();
    outer.Report(parser, 0);
    EXPECT_NE(parser.GetDoc().find("Name=\"" + std::string(45, '_') + "Inner\""), std::string::npos)
        << parser.GetDoc();
    EXPECT_EQ(parser.GetDoc().find("Sibling"), std::string::npos);
    delete inner;
}

// Reports after a profiler with children went away must not reach it; its
// children move up to its parent.
TEST_F(Profiling, AProfilerThatGoesLeavesItsChildrenToItsParent)
{
    QBXProfiler outer("Outer");
    std::unique_ptr<QBXProfiler> middle;
    std::unique_ptr<QBXProfiler> inner;
    Call(outer, kMs, [&] {
        middle = std::make_unique<QBXProfiler>("Middle");
        Call(*middle, kMs, [&] {
            inner = std::make_unique<QBXProfiler>("Inner");
            Call(*inner, kMs);
        });
    });
    {
        QBXProfiler copy(*middle);   // a copy going must not move the original's children
    }
    middle.reset();

    CXMLParser parser;
    parser.AddElem("R");
    parser.IntoElem();
    outer.Report(parser, 0);
    EXPECT_NE(parser.GetDoc().find("Inner\""), std::string::npos);
    EXPECT_EQ(parser.GetDoc().find("Middle"), std::string::npos);
    std::string path = Folder() + "/p.txt";
    QBXProfiler::ReportToFile(path.c_str());
    EXPECT_EQ(testsupport::ReadFile(path).find("Middle"), std::string::npos);
}

TEST_F(Profiling, WithOnlyTheRootTheTableIsNotWritten)
{
    ASSERT_EQ(QBXProfiler::m_lstProfiles.size(), 1u);
    EXPECT_STREQ(QBXProfiler::s_pRoot->GetName(), "All");
    std::string path = Folder() + "/p.txt";
    QBXProfiler::ReportToFile(path.c_str());
    EXPECT_FALSE(testsupport::FileExists(path));
}

TEST_F(Profiling, TheTableListsEveryProfilerLargestFirstInTheCLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_NE(previous, nullptr) << "de_DE.UTF-8 is not installed (scripts/setup)";
    QBXProfiler small("Small");
    QBXProfiler big("Big");
    QBXProfiler idle("Idle");
    Call(small, 1 * kMs + 2500);
    Call(big, 1 * kMs);
    Call(big, 2 * kMs);
    Call(big, 4 * kMs);
    std::string path = Folder() + "/p.txt";
    QBXProfiler::ReportToFile(path.c_str());
    std::setlocale(LC_NUMERIC, "C");

    std::vector<std::string> lines = Lines(testsupport::ReadFile(path));
    ASSERT_EQ(lines.size(), 8u);
    std::string rule(98, '-');
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "|Number|                        Name                        | Calls  |  Total(ms)  | Average(ms) |");
    EXPECT_EQ(lines[2], rule);
    EXPECT_EQ(lines[3], "|    1 | " + std::string(47, ' ') + "Big |      3 |      7.0000 |      2.3333 |");
    EXPECT_EQ(lines[4], "|    2 | " + std::string(45, ' ') + "Small |      1 |      1.0025 |      1.0025 |");
    // The root and a profiler that never ran: 0 calls, so no average either.
    std::regex rest("\\|    [34] \\| +(All|Idle) \\| +\\d+ \\| +\\d+\\.\\d{4} \\| +\\d+\\.\\d{4} \\|");
    EXPECT_TRUE(std::regex_match(lines[5], rest)) << lines[5];
    EXPECT_TRUE(std::regex_match(lines[6], rest)) << lines[6];
    int idleLine = lines[5].find("Idle") != std::string::npos ? 5 : 6;
    EXPECT_EQ(lines[static_cast<size_t>(idleLine)], "|    " + std::to_string(idleLine - 2) + " | " + std::string(46, ' ') +
                                                    "Idle |      0 |      0.0000 |      0.0000 |");
    EXPECT_EQ(lines[7], rule);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 98u) << line;
}

TEST_F(Profiling, TheMarkupReportNestsTheTreeAndClosesTheRootOnce)
{
    QBXProfiler a("A");
    QBXProfiler* b = nullptr;
    Call(a, 3 * kMs, [&] {
        b = new QBXProfiler("B b");
        Call(*b, 1 * kMs);
    });
    QBXProfiler c("C");
    Call(c, 5 * kMs);
    int rootCalls = QBXProfiler::s_pRoot->GetCallCount();

    std::string path = Folder() + "/p.xml";
    QBXProfiler::ReportToFileXML(path.c_str());
    std::string doc = testsupport::ReadFile(path);
    delete b;

    auto prof = [](const std::string& i, int width, const std::string& name, const std::string& calls,
                   const std::string& average, const std::string& total, const char* children) {
        return "<Prof i=\"" + i + "\" Name=\"" + std::string(width - name.size(), '_') + name + "\" Calls=\"" +
               calls + "\" Average_ms=\"" + average + "\" Total_ms=\"" + total + "\" HaveChild=\"" + children +
               "\"";
    };
    // C's total is larger, so it comes first; "B b" sits inside A one level
    // deeper, in a field one narrower, and its blank shows as "_".
    std::string expected = "<Profiler_Root>\r\n" +
                           prof("____1", 50, "C", "____1", "_____5.0000", "_____5.0000", "0") + "/>\r\n" +
                           prof("____2", 50, "A", "____1", "_____4.0000", "_____4.0000", "1") + ">\r\n" +
                           prof("____1", 49, "B_b", "____1", "_____1.0000", "_____1.0000", "0") + "/>\r\n" +
                           "</Prof>\r\n</Profiler_Root>\r\n";
    // A's total counts B's call inside it: 1 ms of B plus 3 ms of its own.
    EXPECT_EQ(doc, expected);

    // The root's own time was added once, on the first markup report only.
    EXPECT_EQ(QBXProfiler::s_pRoot->GetCallCount(), rootCalls + 1);
    QBXProfiler::ReportToFileXML(path.c_str());
    EXPECT_EQ(QBXProfiler::s_pRoot->GetCallCount(), rootCalls + 1);
}

TEST_F(Profiling, DeepElementsKeepANameFieldOfThirty)
{
    QBXProfiler parent("Parent");
    std::unique_ptr<QBXProfiler> leaf;
    Call(parent, kMs, [&] {
        leaf = std::make_unique<QBXProfiler>("Leaf");
        Call(*leaf, kMs);
    });
    auto nameAt = [&](int depth) {
        CXMLParser parser;
        parser.AddElem("R");
        parser.IntoElem();
        parent.Report(parser, depth);
        std::smatch match;
        std::string doc = parser.GetDoc();
        return std::regex_search(doc, match, std::regex("Name=\"(_*)Leaf\"")) ? match[1].length() + 4 : 0;
    };
    EXPECT_EQ(nameAt(19), 31);
    EXPECT_EQ(nameAt(20), 30);
    EXPECT_EQ(nameAt(25), 30);
}

TEST_F(Profiling, AFileThatCannotBeCreatedGetsNothing)
{
    QBXProfiler one("One");
    Call(one, kMs);
    std::string path = Folder() + "/missing/p.txt";
    QBXProfiler::ReportToFile(path.c_str());
    QBXProfiler::ReportToFileXML(path.c_str());
    EXPECT_FALSE(testsupport::FileExists(path));
}

// Both reports over older ones with the Nth step of the disk failing (once,
// and for good): each is the older report or the new one whole, and
// nothing is left beside them.
TEST_F(Profiling, AReportReplacesTheOlderOneOnlyWhenWhole)
{
    QBXProfiler one("One");
    Call(one, kMs);
    const std::string folder = Folder();
    const std::string table = folder + "/p.txt", tree = folder + "/p.xml";
    // The first markup report closes the root's scope, which the table shows.
    QBXProfiler::ReportToFileXML(tree.c_str());
    QBXProfiler::ReportToFile(table.c_str());
    const std::string newTable = testsupport::ReadFile(table), newTree = testsupport::ReadFile(tree);
    ASSERT_NE(newTable.find("One"), std::string::npos);
    ASSERT_NE(newTree.find("One"), std::string::npos);
    for (const testsupport::EFailure failure : {testsupport::EFailure::Once, testsupport::EFailure::ForGood}) {
        int spoilt = 0;
        const auto run = [&](testsupport::CFailingFileSystem& fs, int n) {
            testsupport::WriteFile(table, "older table");
            testsupport::WriteFile(tree, "older tree");
            {
                testsupport::CInstalledFileSystem installed(fs);
                QBXProfiler::ReportToFile(table.c_str());
                QBXProfiler::ReportToFileXML(tree.c_str());
            }
            const std::string nowTable = testsupport::ReadFile(table), nowTree = testsupport::ReadFile(tree);
            EXPECT_TRUE(nowTable == newTable || nowTable == "older table") << "run " << n << ": " << nowTable;
            EXPECT_TRUE(nowTree == newTree || nowTree == "older tree") << "run " << n << ": " << nowTree;
            spoilt += nowTable != newTable || nowTree != newTree;
            EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string> {"p.txt", "p.xml"})) << "run " << n;
        };
        EXPECT_GT(testsupport::RunFailingEachStep(failure, run), 2);
        EXPECT_GT(spoilt, 0);
    }
}

// The markup document the report builds on: elements added after the main
// one or into an empty parent, attributes added and replaced, and the index
// kept in step with the text.
TEST(MarkupBuilding, ElementsAndAttributesEditTheTextInPlace)
{
    CXMLParser parser;
    EXPECT_FALSE(parser.IsWellFormed());
    EXPECT_FALSE(parser.OutOfElem());
    ASSERT_TRUE(parser.AddElem("root"));
    EXPECT_TRUE(parser.IsWellFormed());
    EXPECT_FALSE(parser.AddElem("second"));
    EXPECT_EQ(parser.GetDoc(), "<root/>\r\n");

    ASSERT_TRUE(parser.SetAttrib("v", "1"));
    ASSERT_TRUE(parser.IntoElem());
    ASSERT_TRUE(parser.AddElem("a", "x<y & 'z'"));
    ASSERT_TRUE(parser.AddElem("b"));
    ASSERT_TRUE(parser.SetAttrib("q", "say \"hi\" & <go>"));
    ASSERT_TRUE(parser.OutOfElem());
    ASSERT_TRUE(parser.SetAttrib("v", "22"));
    ASSERT_TRUE(parser.SetAttrib("w", ""));
    EXPECT_EQ(parser.GetDoc(), "<root v=\"22\" w=\"\">\r\n<a>x&lt;y &amp; 'z'</a>\r\n"
                               "<b q=\"say &quot;hi&quot; &amp; &lt;go&gt;\"/>\r\n</root>\r\n");

    // After walking back in, a new element goes after the last child, and
    // one into a freshly opened empty element keeps the index right.
    parser.ResetPos();
    ASSERT_FALSE(parser.IntoElem());
    CXMLParser nested;
    ASSERT_TRUE(nested.AddElem("r"));
    ASSERT_TRUE(nested.IntoElem());
    ASSERT_TRUE(nested.AddElem("p"));
    ASSERT_TRUE(nested.IntoElem());
    ASSERT_TRUE(nested.AddElem("c"));
    ASSERT_TRUE(nested.OutOfElem());
    ASSERT_TRUE(nested.SetAttrib("n", "1"));
    ASSERT_TRUE(nested.OutOfElem());
    ASSERT_TRUE(nested.IntoElem());
    ASSERT_TRUE(nested.AddElem("last", "t"));
    ASSERT_TRUE(nested.SetAttrib("k", "v"));
    EXPECT_EQ(nested.GetDoc(), "<r>\r\n<p n=\"1\">\r\n<c/>\r\n</p>\r\n<last k=\"v\">t</last>\r\n</r>\r\n");
}

}  // namespace
