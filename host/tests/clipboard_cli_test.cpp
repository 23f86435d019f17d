// qbx cp, each step in a fresh process: a topic with its note is copied by
// the clipboard's road under another topic at a given place; the copies have
// new identifiers and the same captions and text, and the originals stay.
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Result {
    int code = 0;
    std::string output;  // standard output and standard error together
};

Result RunQbx(std::vector<std::string> args)
{
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_PROGRAM});
    Result r;
    r.code = testsupport::RunProcess(args, &r.output);
    return r;
}

class CopyCli : public ::testing::Test {
protected:
    CopyCli() : m_Path(testsupport::MakeTempFolder("copy") + "/data.wd3")
    {
        Result r = RunQbx({"new", m_Path});
        EXPECT_EQ(r.code, 0) << r.output;
    }
    std::string Last(std::vector<std::string> args)
    {
        Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
        std::vector<std::string> lines = testsupport::SplitLines(r.output);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> Tree()
    {
        Result r = RunQbx({"tree", m_Path});
        EXPECT_EQ(r.code, 0) << r.output;
        return testsupport::SplitLines(r.output);
    }
    std::string m_Path;
};

TEST_F(CopyCli, CopiesATopicWithItsNoteUnderAnotherAtAPlace)
{
    const std::string garden = Last({"add", m_Path, "--kind", "topic", "--caption", "Garden"});
    const std::string roses =
        Last({"add", m_Path, "--kind", "note", "--caption", "Roses", "--text", "Prune in March", "--parent", garden});
    const std::string kitchen = Last({"add", m_Path, "--kind", "topic", "--caption", "Kitchen"});
    const std::string knives = Last({"add", m_Path, "--kind", "topic", "--caption", "Knives", "--parent", kitchen});

    const std::string copy = Last({"cp", m_Path, garden, kitchen, "--at", "0"});
    ASSERT_EQ(copy.size(), 38u) << copy;
    EXPECT_NE(copy, garden);
    const std::vector<std::string> tree = Tree();
    ASSERT_EQ(tree.size(), 7u);
    EXPECT_EQ(tree[1], "  Topic " + garden + " Garden");
    EXPECT_EQ(tree[2], "    Note " + roses + " Roses");
    EXPECT_EQ(tree[3], "  Topic " + kitchen + " Kitchen");
    EXPECT_EQ(tree[4], "    Topic " + copy + " Garden");
    ASSERT_EQ(tree[5].rfind("      Note {", 0), 0u) << tree[5];
    const std::string noteCopy = tree[5].substr(11, 38);
    EXPECT_NE(noteCopy, roses);
    EXPECT_EQ(tree[6], "    Topic " + knives + " Knives");
    Result shown = RunQbx({"show", m_Path, noteCopy});
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.output, "Roses\nPrune in March\n");

    // At the end by default; nothing past the end, nor the file's own item.
    const std::string again = Last({"cp", m_Path, roses, kitchen});
    EXPECT_EQ(Tree().back(), "    Note " + again + " Roses");
    EXPECT_NE(RunQbx({"cp", m_Path, roses, kitchen, "--at", "9"}).code, 0);
    const std::string file = Tree().front().substr(5, 38);
    EXPECT_NE(RunQbx({"cp", m_Path, file, kitchen}).code, 0);
    EXPECT_EQ(Tree().size(), 8u);

    // The copies' contents are in the file: a check reads every note's own
    // stream, the copies' too.
    Result checked = RunQbx({"check", m_Path});
    EXPECT_EQ(checked.code, 0) << checked.output;
    EXPECT_NE(checked.output.find("no damage found"), std::string::npos) << checked.output;
}

// A form's fields and a database's records and fields are copied with it,
// their contents written into the file.
TEST_F(CopyCli, AFormOrADatabaseIsCopiedWithItsFieldsReadable)
{
    for (const char* kind : {"form", "database"}) {
        const std::string item = Last({"add", m_Path, "--kind", kind, "--caption", kind});
        Last({"field", m_Path, item, "--kind", "text", "--caption", "Name"});
        Last({"field", m_Path, item, "--kind", "number", "--caption", "Count"});
        if (std::string(kind) == "database")
            Last({"record", m_Path, item, "Name=Rose", "Count=3"});
        const std::string file = Tree().front().substr(5, 38);
        const std::string copy = Last({"cp", m_Path, item, file});
        ASSERT_EQ(copy.size(), 38u) << copy;
        Result checked = RunQbx({"check", m_Path});
        EXPECT_EQ(checked.code, 0) << kind << ": " << checked.output;
        EXPECT_NE(checked.output.find("no damage found"), std::string::npos) << kind << ": " << checked.output;
    }
}

}  // namespace
