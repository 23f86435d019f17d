// qbx search in fresh processes: notes added by qbx add are found by a word,
// a phrase and a query, printed one line each as qbx tree prints them; a
// query that does not parse exits non-zero with its meaning.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunQbx;

class QbxSearchCli : public ::testing::Test {
protected:
    QbxSearchCli() : m_Folder(testsupport::MakeTempFolder("search")), m_Path(m_Folder + "/data.wd3") {}

    std::string AddNote(const std::string& caption, const std::string& text)
    {
        Result r = RunQbx({"add", m_Path, "--kind", "note", "--caption", caption, "--text", text});
        EXPECT_EQ(r.code, 0) << r.output;
        std::vector<std::string> lines = testsupport::SplitLines(r.output);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> Search(std::vector<std::string> args, int exitCode = 0)
    {
        args.insert(args.begin(), "search");
        args.push_back(m_Path);
        Result r = RunQbx(args);
        EXPECT_EQ(r.code, exitCode) << r.output;
        return testsupport::SplitLines(r.output);
    }
    static std::string Line(const std::string& id, const std::string& caption)
    {
        return "Note " + id + " " + caption;
    }

    std::string m_Folder, m_Path;
};

TEST_F(QbxSearchCli, FindsExactlyTheMatchesInTheOrderOfTheTree)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    std::string roses = AddNote("Roses", "Prune the red roses in March");
    std::string tulips = AddNote("Tulips", "Plant tulips in autumn; red ones first");
    std::string beans = AddNote("Beans", "Sow beans in May");

    EXPECT_EQ(Search({"red"}), (std::vector<std::string>{Line(roses, "Roses"), Line(tulips, "Tulips")}));
    EXPECT_EQ(Search({"--phrase", "red roses"}), (std::vector<std::string>{Line(roses, "Roses")}));
    EXPECT_EQ(Search({"--phrase", "RED ROSES"}), (std::vector<std::string>{Line(roses, "Roses")}));
    EXPECT_TRUE(Search({"--phrase", "--case", "RED ROSES"}).empty());
    EXPECT_EQ(Search({"beans OR tulips"}), (std::vector<std::string>{Line(tulips, "Tulips"), Line(beans, "Beans")}));
    EXPECT_EQ(Search({"red NOT roses"}), (std::vector<std::string>{Line(tulips, "Tulips")}));
    EXPECT_EQ(Search({"@CAPTION == Beans"}), (std::vector<std::string>{Line(beans, "Beans")}));
    EXPECT_EQ(Search({"--words", "tulip"}), std::vector<std::string>{});
    EXPECT_EQ(Search({"tulip"}), (std::vector<std::string>{Line(tulips, "Tulips")}));
}

TEST_F(QbxSearchCli, AQueryThatDoesNotParseExitsWithItsMeaning)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    AddNote("Roses", "red");
    std::vector<std::string> lines = Search({"(red"}, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("an opening parenthesis is not closed"), std::string::npos) << lines.front();
    lines = Search({"red AND"}, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("error 3"), std::string::npos) << lines.front();
}

}  // namespace
