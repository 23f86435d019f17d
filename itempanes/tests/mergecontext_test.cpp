// Field values merged into documents: closed and open markers, padding to
// the field's width, values that hold their own marker, and lists of
// documents that stop.
#include "itempanes/MergeContext.h"

#include "corestore/texts/MsgData.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Merges fixed pairs of markers and values; records the flags it is given.
class CPairsMergeContext : public CMergeContext {
public:
    explicit CPairsMergeContext(CWnd& parent) : CMergeContext(parent) {}
    // The base class calls this for a document it is creating, and the pairs are merged into
    // Destination() in their order. A later marker is therefore sought in text that already holds
    // the earlier values.
    bool MergeOneDocument(bool moreParts) override
    {
        // The flag is recorded before the failure check, so the call that fails is counted in
        // m_flags too.
        m_flags.push_back(moreParts);
        // Calls are counted from 1 over the life of the context. The default of 0 never matches,
        // since the list already has one entry here.
        if (static_cast<int>(m_flags.size()) == m_nFailAt)
            return false;
        for (const auto& [marker, value] : m_pairs)
            MergeFieldIntoDoc(Destination(), marker.c_str(), value.c_str());
        if (m_pFormatted)
            MergeFieldIntoDoc(Destination(), m_sFormattedMarker.c_str(), *m_pFormatted);
        return true;
    }
    std::vector<std::pair<std::string, std::string>> m_pairs;
    // Not owned: the value must live until the merge is over. Null means that no formatted value
    // is merged.
    const CMsgData* m_pFormatted = nullptr;
    std::string m_sFormattedMarker;
    std::vector<bool> m_flags;
    int m_nFailAt = 0;
};

CMsgData Text(const std::string& text)
{
    CMsgData data(CMsgData::MDT_TEXT);
    data.SetTextData(text.c_str(), false, true);
    return data;
}

class MergeTest : public ::testing::Test {
protected:
    // The window is made in the constructor because the contexts built by the tests take a
    // reference to it.
    MergeTest() { m_Parent.CreateEx(0, 0, "parent", RECT{0, 0, 100, 100}, nullptr, 0); }
    std::string Merge(const std::string& text, std::vector<std::pair<std::string, std::string>> pairs)
    {
        CPairsMergeContext context(m_Parent);
        context.m_pairs = std::move(pairs);
        CMsgData data = Text(text);
        // This has to be an EXPECT: a gtest ASSERT returns without a value and does not compile in
        // a function that returns a string.
        EXPECT_TRUE(context.CreateOneDocument(data, false));
        // The merge writes back into `data`, so the result is read from the same object that
        // supplied the text.
        return data.GetPlainText();
    }
    CWnd m_Parent;
};

struct MergeRow {
    const char* name;
    const char* text;
    // A marker such as "@@" or "{Date}" is closed and is replaced as it stands. One such as
    // "{Name" is open: its field runs on to the next closing brace, and the blanks before that
    // brace give the width to fill.
    const char* marker;
    const char* value;
    const char* expected;
};

class MergeRows : public MergeTest, public ::testing::WithParamInterface<MergeRow> {};

TEST_P(MergeRows, PlainValues)
{
    const MergeRow& row = GetParam();
    EXPECT_EQ(Merge(row.text, {{row.marker, row.value}}), row.expected);
}

// In "{Name   }" three blanks give a width of 3, so "Jo" becomes "Jo " and the text reads "Dear Jo
// !". A longer value is never cut. Where a value holds its own marker, the search must go on
// behind the inserted text, or "<@@>" would be replaced again and again. An open field with no
// closing brace ends the merge and stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeRows,
    ::testing::Values(MergeRow{"openPaddedToItsWidth", "Dear {Name   }!", "{Name", "Jo", "Dear Jo !"},
                      MergeRow{"openWithoutRoom", "Dear {Name}!", "{Name", "Alice", "Dear Alice!"},
                      MergeRow{"longerValueWhole", "[{Name }]", "{Name", "Bartholomew", "[Bartholomew]"},
                      MergeRow{"closedTwoCharacters", "a@@b@@c", "@@", "X", "aXbXc"},
                      MergeRow{"closedWithBraces", "x {Date} y {Date}", "{Date}", "today", "x today y today"},
                      MergeRow{"valueHoldsItsMarker", "a@@b@@c", "@@", "<@@>", "a<@@>b<@@>c"},
                      MergeRow{"openValueHoldsItsField", "{N}{N}", "{N", "{N}", "{N}{N}"},
                      MergeRow{"openWithoutBraceStops", "{Name} and {Name", "{Name", "Jo", "Jo and {Name"},
                      MergeRow{"notThere", "nothing here", "@@", "X", "nothing here"},
                      MergeRow{"nonAscii", "Grüße {Name  }.", "{Name", "Jö", "Grüße Jö."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeTest, AFormattedValueTakesTheWholeFieldAndAFieldWithoutBraceIsPassedOver)
{
    CPairsMergeContext context(m_Parent);
    const std::string rtf = "{\\rtf1\\ansi {\\b bold} words}";
    CMsgData value(CMsgData::MDT_RTF);
    value.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    context.m_pFormatted = &value;
    context.m_sFormattedMarker = "{Field";
    // The escaped braces are literal characters in RTF, so the document's plain text holds one
    // complete field and one without its brace.
    const std::string document = "{\\rtf1\\ansi Begin \\{Field  \\} end \\{Field}";
    CMsgData data(CMsgData::MDT_RTF);
    data.SetRTFData(reinterpret_cast<const BYTE*>(document.data()), static_cast<DWORD>(document.size()), "", true, true);
    ASSERT_TRUE(context.CreateOneDocument(data, false));
    EXPECT_EQ(data.GetType(), CMsgData::MDT_RTF);
    CRowBytes body;
    data.GetBuffer(body);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()).find("\\b"),
              std::string::npos) << "the value keeps its bold words";
    // The two blanks of the field are gone, as the formatted value replaces everything from the
    // marker to the brace. The field without a brace remains.
    EXPECT_EQ(data.GetPlainText(), "Begin bold words end {Field");
}

TEST_F(MergeTest, AListStopsAtTheFirstDocumentThatFails)
{
    CPairsMergeContext context(m_Parent);
    context.m_pairs = {{"@", "X"}};
    std::vector<CMsgData> documents;
    for (const char* text : {"1@", "2@", "3@"})
        documents.push_back(Text(text));
    EXPECT_TRUE(context.CreateOneDocument(documents));
    // The flag says whether more documents follow, so of three the last one gets false.
    EXPECT_EQ(context.m_flags, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(documents[2].GetPlainText(), "3X");

    CPairsMergeContext failing(m_Parent);
    failing.m_pairs = {{"@", "X"}};
    failing.m_nFailAt = 2;
    std::vector<CMsgData> again;
    for (const char* text : {"1@", "2@", "3@"})
        again.push_back(Text(text));
    EXPECT_FALSE(failing.CreateOneDocument(again));
    // The second call fails, so there is no third entry. Its flag is still true, as a document was
    // yet to come. The first document keeps its merged text: a failure does not undo what was
    // stored before it.
    EXPECT_EQ(failing.m_flags, (std::vector<bool>{true, true}));
    EXPECT_EQ(again[0].GetPlainText(), "1X");
    EXPECT_EQ(again[1].GetPlainText(), "2@") << "the failed document is not stored";
    EXPECT_EQ(again[2].GetPlainText(), "3@") << "the list stopped";
    std::vector<CMsgData> none;
    // An empty list counts as success, even on a context that has failed before.
    EXPECT_TRUE(failing.CreateOneDocument(none));
}

}  // namespace
