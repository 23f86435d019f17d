// The document merge: records of a source with and without a data marker
// fill a template's "@1".."@9", the counts of records, HaveMoreDocs, and the
// position kept for templates of one pass.
#include "itempanes/DocumentMergeContext.h"

#include "corestore/texts/MsgData.h"
#include "fuzz/docmerge_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"
#include "platform/ui/wnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CMsgData Text(const std::string& text)
{
    CMsgData data(CMsgData::MDT_TEXT);
    data.SetTextData(text.c_str(), false, true);
    return data;
}

class DocumentMerge : public ::testing::Test {
protected:
    DocumentMerge() { m_Parent.CreateEx(0, 0, "parent", RECT{0, 0, 100, 100}, nullptr, 0); }
    // Merges one template; its text after the merge, or "<none>".
    std::string Next(CDocumentMergeContext& context, const std::string& form, bool keep = false)
    {
        // A fresh copy of the form is made for each call, since the merge writes its result into
        // the object it is given; a second call would otherwise find no fields left to fill.
        CMsgData data = Text(form);
        if (!context.CreateOneDocument(data, keep))
            return "<none>";
        std::string text = data.GetPlainText();
        // Line ends at the tail are dropped so that expectations can be written without them. This
        // also hides line ends that come from the record or the form itself.
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        return text;
    }
    CWnd m_Parent;
};

TEST_F(DocumentMerge, WithoutAMarkerTheWholeSourceIsOneRecord)
{
    CMsgData source = Text("Ann\rSmith\rParis");
    CDocumentMergeContext context(m_Parent, "", source);
    EXPECT_TRUE(context.HaveMoreDocs());
    // The three lines become "@1" to "@3". No line is left for "@4", so it is replaced by nothing
    // and the brackets stay empty.
    EXPECT_EQ(Next(context, "@2, @1 (@3) [@4]"), "Smith, Ann (Paris) []");
    EXPECT_FALSE(context.HaveMoreDocs());
    EXPECT_EQ(Next(context, "@1"), "<none>");
}

TEST_F(DocumentMerge, OnlyTheFirstNineLinesAreFields)
{
    CMsgData source = Text("1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r11");
    CDocumentMergeContext context(m_Parent, "", source);
    EXPECT_EQ(Next(context, "@1 @5 @9 @10"), "1 5 9 10");
}

TEST_F(DocumentMerge, EachRecordAfterAMarkerInTurn)
{
    // "header" stands before the first marker and belongs to no record, so the first merge starts
    // with Ann.
    CMsgData source = Text("header\r###\rAnn\rParis\r###\rBob\rRome\r###\rCid\rOslo");
    CDocumentMergeContext context(m_Parent, "###", source);
    std::vector<std::string> merged;
    while (context.HaveMoreDocs()) {
        // Each record has two lines, so "@3" must come out empty. If a record ran past its end,
        // the next marker line would show up behind the city.
        std::string text = Next(context, "@1 in @2@3");
        // HaveMoreDocs can still be true when the next merge yields nothing, so a failed merge has
        // to end the loop too.
        if (text == "<none>")
            break;
        merged.push_back(text);
    }
    EXPECT_EQ(merged, (std::vector<std::string>{"Ann in Paris", "Bob in Rome", "Cid in Oslo"}));
    EXPECT_FALSE(context.HaveMoreDocs());
    EXPECT_EQ(Next(context, "@1"), "<none>");
}

TEST_F(DocumentMerge, AKeptPositionMergesTheSameRecordAgain)
{
    CMsgData source = Text("###\rAnn\r###\rBob");
    CDocumentMergeContext context(m_Parent, "###", source);
    EXPECT_EQ(Next(context, "to @1", true), "to Ann");
    EXPECT_EQ(context.GetLastPosition(), 0);
    EXPECT_TRUE(context.HaveMoreDocs());
    EXPECT_EQ(Next(context, "dear @1", false), "dear Ann");
    EXPECT_EQ(context.GetLastPosition(), 2);
    // The overload for several templates fills them all from one record and then moves on once, so
    // both get Bob and nothing is left.
    std::vector<CMsgData> pass{Text("a @1"), Text("b @1")};
    EXPECT_TRUE(context.CreateOneDocument(pass));
    EXPECT_EQ(pass[0].GetPlainText().substr(0, 5), "a Bob");
    EXPECT_EQ(pass[1].GetPlainText().substr(0, 5), "b Bob");
    EXPECT_FALSE(context.HaveMoreDocs());
}

TEST_F(DocumentMerge, ASourceWithoutItsMarkerOrWithAnEmptyLastRecordMergesNothing)
{
    CMsgData none = Text("Ann\rBob");
    CDocumentMergeContext missing(m_Parent, "###", none);
    EXPECT_EQ(Next(missing, "@1"), "<none>");
    EXPECT_FALSE(missing.HaveMoreDocs());
    CMsgData trailing = Text("###\rAnn\r###");
    CDocumentMergeContext last(m_Parent, "###", trailing);
    EXPECT_EQ(Next(last, "@1"), "Ann");
    // The last marker still counts as a record to come, although no line follows it. The merge
    // attempt finds it empty, and from then on HaveMoreDocs is false.
    EXPECT_TRUE(last.HaveMoreDocs());
    EXPECT_EQ(Next(last, "@1"), "<none>");
    EXPECT_FALSE(last.HaveMoreDocs());
    EXPECT_EQ(Next(last, "@1"), "<none>");
}

TEST_F(DocumentMerge, AMarkerOnTheNextLineLeavesTheRecordEmptyButStops)
{
    CMsgData source = Text("###\r###\rAnn");
    CDocumentMergeContext context(m_Parent, "###", source);
    EXPECT_EQ(Next(context, "[@1]"), "<none>");
    EXPECT_FALSE(context.HaveMoreDocs());
}

}  // namespace

namespace {

TEST_F(DocumentMerge, AValueThatHoldsAFieldNameIsNotMergedAgain)
{
    CMsgData source = Text("###\rsee @2 and @1\rBob");
    CDocumentMergeContext context(m_Parent, "###", source);
    // The value of "@1" itself contains "@2" and "@1". These must stay as plain text; a second
    // scan over inserted text would put Bob into it.
    EXPECT_EQ(Next(context, "[@1] [@2] [@1]"), "[see @2 and @1] [Bob] [see @2 and @1]");
}

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"docmerge"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class DocumentMergeCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(DocumentMergeCorpus, MergesWithinItsBounds)
{
    const CorpusFile& f = GetParam();
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseDocumentMerge(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A target folder without files would add no case to the parameterized suite, so this test checks
// for seeds separately and prints what is missing.
TEST(DocumentMergeCorpusFolders, HoldSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DocumentMergeCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
