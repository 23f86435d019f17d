/*
 * Runs the tracer against a real file and compares the bytes it leaves with the expected lines.
 * The tracer keeps its file, indent and switches in statics, so the fixture opens trace.txt before
 * a test and puts the public ones back afterwards; the indent is private, and a test has to bring
 * it back to 0 through its own scopes. The wrapping cases reach the protected writer through a
 * probe class, the other tests use the public calls.
 */
#include "diagtrail/QBXTrace.h"

#include "platform/wintypes/fileflags.h"
#include "tests/support/testfolders.h"
#include "wintools/DocumentsFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace {

using namespace fileflags;

// Reaches the protected writer.
class CTraceProbe : public CQBXTrace {
public:
    using CQBXTrace::CQBXTrace;
    using CQBXTrace::WriteMsg;
};

class Tracing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Trace() reads the file while the tracer still has it open, so text left in the stream's
        // buffer would be missing from the comparison.
        CQBXTrace::m_bFlushOnWrite = 1;
        CQBXTrace::SetDumpFile("trace.txt", modeCreate | modeWrite);
    }
    void TearDown() override
    {
        CQBXTrace::SetDumpFile(nullptr, 0);
        CQBXTrace::m_nIndentStep = 4;
        CQBXTrace::m_nWrapWidth = 120;
        CQBXTrace::m_bTracing = 1;
        CQBXTrace::m_bPrefixOn = 0;
        CQBXTrace::m_bFlushOnWrite = 0;
    }
    static std::string Trace(const char* name = "trace.txt")
    {
        return testsupport::ReadFile(GetQBDocumentsDirectory() + name);
    }
};

TEST_F(Tracing, NestedScopesIndentTheirNamesAndExitLines)
{
    {
        // The inner blocks matter: the exit lines are written by the destructors, which have to
        // run before Trace() reads. With a step of 4, A stands at 0, B at 4 and B's text at 8; B's
        // exit line goes back to 4.
        CQBXTrace a("A");
        {
            CQBXTrace b("B");
            b.Write("inside");
        }
        a.Write("after");
    }
    EXPECT_EQ(Trace(), "A\r\n    B\r\n        inside\r\n    ==== B exit\r\n    after\r\n==== A exit\r\n");
}

struct WrapCase {
    const char* name;
    int scopes;   // scopes of 5 columns open around the text
    int width;
    std::string text;
    std::vector<std::string> lines;
};

// With two scopes the indent is 2 * 5 = 10, below 30 - 10, so it is kept and leaves 20 characters
// a line: 45 become 20, 20 and 5. At width 120 the limit is 110: 23 scopes give 115 and lose the
// indent, 21 give 105 and keep it. The character case has four characters in nine bytes.
const WrapCase kWrapCases[] = {
    {"longTextFillsWholeLines", 0, 120, std::string(250, 'x'),
     {std::string(120, 'x'), std::string(120, 'x'), std::string(10, 'x')}},
    {"continuationLinesKeepTheIndent", 2, 30, std::string(45, 'y'),
     {std::string(10, ' ') + std::string(20, 'y'), std::string(10, ' ') + std::string(20, 'y'),
      std::string(10, ' ') + std::string(5, 'y')}},
    {"indentNotBelowWidthLessTenIsDropped", 23, 120, "deep", {"deep"}},
    {"indentJustBelowWidthLessTenIsKept", 21, 120, "deep", {std::string(105, ' ') + "deep"}},
    {"crLfMakesTwoLines", 0, 120, "one\r\ntwo", {"one", "two"}},
    {"loneCrAndLfEachEndALine", 0, 120, "a\rb\nc", {"a", "b", "c"}},
    {"emptyLineBetweenTwoFeeds", 0, 120, "a\n\nb\n", {"a", "", "b"}},
    {"widthCountsCharactersNotBytes", 0, 3, "\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC", {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xE2\x82\xAC"}},
    {"aWidthOfZeroStillMovesOn", 0, 0, "ab", {"a", "b"}},
};

class TraceWrapping : public Tracing, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TraceWrapping, CutsTheTextIntoLines)
{
    const WrapCase& c = GetParam();
    CQBXTrace::m_bTracing = 0;
    // A step of 0 lets the probe open without adding to the indent, so c.scopes alone decides it.
    CQBXTrace::m_nIndentStep = 0;
    CTraceProbe probe("probe");
    CQBXTrace::m_nIndentStep = 5;
    {
        // Declared in the inner block so that the scopes close while the step is still 5 and
        // tracing is off: the indent returns to 0 and no exit lines reach the file.
        std::vector<std::unique_ptr<CQBXTrace>> scopes;
        for (int i = 0; i < c.scopes; ++i)
            scopes.push_back(std::make_unique<CQBXTrace>("scope"));
        CQBXTrace::m_bTracing = 1;
        CQBXTrace::m_nWrapWidth = c.width;
        probe.WriteMsg(c.text.c_str());
        CQBXTrace::m_bTracing = 0;
    }
    CQBXTrace::m_nIndentStep = 0;   // the probe leaves at indent 0
    std::string expected;
    for (const std::string& line : c.lines)
        expected += line + "\r\n";
    EXPECT_EQ(Trace(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceWrapping, ::testing::ValuesIn(kWrapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tracing, ThePrefixNamesTheScopeAndNumbersAreWrittenInTheCLocale)
{
    // This locale writes a decimal comma, so a number formatted under it would come out as
    // 1,500000. setlocale returns null when it cannot set the locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_NE(previous, nullptr) << "de_DE.UTF-8 is not installed (scripts/setup)";
    {
        CQBXTrace t("Load");
        CQBXTrace::m_bPrefixOn = 1;
        t.Write("items");
        t.Write("size ", "12");
        t.Write("count", -3);
        t.Write("left", 7u);
        t.Write("offset", -40000000000L);
        t.Write("bytes", 40000000000UL);
        t.Write("ratio", 1.5);
        t.WriteFormatted("%d of %s", 2, "3");
        CQBXTrace::m_bPrefixOn = 0;
        t.Write("plain");
    }
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(Trace(), "Load\r\n"
                       "    Load : items\r\n"
                       "    Load : size 12\r\n"
                       "    Load : count -3\r\n"
                       "    Load : left 7\r\n"
                       "    Load : offset -40000000000\r\n"
                       "    Load : bytes 40000000000\r\n"
                       "    Load : ratio 1.500000\r\n"
                       "    Load : 2 of 3\r\n"
                       "    plain\r\n"
                       "==== Load exit\r\n");
}

TEST_F(Tracing, TracingOffWritesNothingButKeepsTheIndent)
{
    CQBXTrace::m_bTracing = 0;
    {
        CQBXTrace hidden("Hidden");
        hidden.Write("not written");
        // Hidden has moved the indent to 4 without a line of its own, so Shown appears at 4. Both
        // close with tracing off, and After at column 0 shows that the indent shrank all the same.
        CQBXTrace::m_bTracing = 1;
        CQBXTrace shown("Shown");
        CQBXTrace::m_bTracing = 0;
    }
    CQBXTrace::m_bTracing = 1;
    CQBXTrace after("After");
    EXPECT_EQ(Trace(), "    Shown\r\nAfter\r\n");
}

TEST_F(Tracing, AnObjectDumpIsOnlyAHeadingAndANote)
{
    CObject object;
    CQBXTrace t("Dump");
    t.Write("Item == ", object);
    t.Write("Item == == ", object);
    EXPECT_EQ(Trace(), "Dump\r\n"
                       "    ========== Item dump ==========\r\n"
                       "    Dumping of CObject available only in debug version (_DEBUG must be defined)!\r\n"
                       "    ========== end of Item dump ==========\r\n"
                       "    ========== Item == dump ==========\r\n"
                       "    Dumping of CObject available only in debug version (_DEBUG must be defined)!\r\n"
                       "    ========== end of Item == dump ==========\r\n");
}

TEST_F(Tracing, AFileThatCannotBeOpenedLeavesTracingToNoFile)
{
    // The folder "missing" does not exist and is not made for the file, so the open fails.
    CQBXTrace::SetDumpFile("missing/trace.txt", modeCreate | modeWrite);
    {
        CQBXTrace t("Lost");
        CObject object;
        t.Write("Item", object);
    }
    // The earlier file was closed: nothing more reached it.
    EXPECT_EQ(Trace(), "");
    EXPECT_FALSE(testsupport::FileExists(GetQBDocumentsDirectory() + "missing/trace.txt"));

    // Without modeCreate a file that does not exist is not made.
    CQBXTrace::SetDumpFile("other.txt", modeWrite);
    { CQBXTrace t("Lost too"); }
    EXPECT_FALSE(testsupport::FileExists(GetQBDocumentsDirectory() + "other.txt"));

    // A new file replaces the old one's content.
    CQBXTrace::SetDumpFile("trace.txt", modeCreate | modeWrite);
    { CQBXTrace t("Again"); }
    EXPECT_EQ(Trace(), "Again\r\n==== Again exit\r\n");
}

TEST_F(Tracing, TheFileLiesInTheProgramsFolder)
{
    EXPECT_EQ(GetQBDocumentsDirectory(), testsupport::GetTestRoot() + "/config/Quillbox/");
    CQBXTrace::SetDumpFile("named.txt", modeCreate | modeWrite);
    { CQBXTrace t("Here"); }
    EXPECT_EQ(Trace("named.txt"), "Here\r\n==== Here exit\r\n");
}

}  // namespace
