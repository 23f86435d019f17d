// qbx search in fresh processes: notes added by qbx add are found by a word,
// a phrase and a query, printed one line each as qbx tree prints them; a
// query that does not parse exits non-zero with its meaning; each operator
// and matching rule that the help states finds what grep finds in the same
// texts.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunProgram;
using qbxtest::RunQbx;

// The fixture gives a test a path in a temporary folder but makes no data file there: the test
// must run qbx new on m_Path before it calls AddNote or Search. AddNote hands back the identifier
// the program printed, and Line builds from it the row that Search should return, so no identifier
// is fixed in the tests.
class QbxSearchCli : public ::testing::Test {
protected:
    QbxSearchCli() : m_Folder(testsupport::MakeTempFolder("search")), m_Path(m_Folder + "/data.wd3") {}

    // The identifier is taken from the last line of the output. A failed run is only recorded, as
    // a function with a return value cannot use ASSERT, and the caller then gets whatever line
    // came last, or an empty string if nothing was printed.
    std::string AddNote(const std::string& caption, const std::string& text)
    {
        Result r = RunQbx({"add", m_Path, "--kind", "note", "--caption", caption, "--text", text});
        EXPECT_EQ(r.code, 0) << r.output;
        std::vector<std::string> lines = testsupport::SplitLines(r.output);
        return lines.empty() ? std::string() : lines.back();
    }
    // Options and query come first and the path last, so {"--phrase", "red roses"} runs as search
    // --phrase "red roses" <m_Path>. RunQbx joins the error output to the standard output, so for
    // a refused query the returned lines hold its message.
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

    // m_Folder must stay declared before m_Path: members are initialized in the order of their
    // declaration, and m_Path is built from m_Folder.
    std::string m_Folder, m_Path;
};

TEST_F(QbxSearchCli, FindsExactlyTheMatchesInTheOrderOfTheTree)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    // The order of these three calls is the order of the rows expected below.
    std::string roses = AddNote("Roses", "Prune the red roses in March");
    std::string tulips = AddNote("Tulips", "Plant tulips in autumn; red ones first");
    std::string beans = AddNote("Beans", "Sow beans in May");

    EXPECT_EQ(Search({"red"}), (std::vector<std::string>{Line(roses, "Roses"), Line(tulips, "Tulips")}));
    EXPECT_EQ(Search({"--phrase", "red roses"}), (std::vector<std::string>{Line(roses, "Roses")}));
    EXPECT_EQ(Search({"--phrase", "RED ROSES"}), (std::vector<std::string>{Line(roses, "Roses")}));
    // A search without a match still ends with exit code 0, which Search checks by default; just
    // the list is empty.
    EXPECT_TRUE(Search({"--phrase", "--case", "RED ROSES"}).empty());
    // The query names beans first, yet Tulips is expected first: the order comes from the tree,
    // not from the query.
    EXPECT_EQ(Search({"beans OR tulips"}), (std::vector<std::string>{Line(tulips, "Tulips"), Line(beans, "Beans")}));
    // "red" alone matches Roses and Tulips; NOT takes away Roses, whose text has "roses", and
    // Tulips is left.
    EXPECT_EQ(Search({"red NOT roses"}), (std::vector<std::string>{Line(tulips, "Tulips")}));
    EXPECT_EQ(Search({"@CAPTION == Beans"}), (std::vector<std::string>{Line(beans, "Beans")}));
    // The note has "Tulips" and "tulips" but never "tulip" as a word of its own, so --words finds
    // nothing, while the same query without it matches inside the longer word.
    EXPECT_EQ(Search({"--words", "tulip"}), std::vector<std::string>{});
    EXPECT_EQ(Search({"tulip"}), (std::vector<std::string>{Line(tulips, "Tulips")}));
}

TEST_F(QbxSearchCli, AQueryThatDoesNotParseExitsWithItsMeaning)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    AddNote("Roses", "red");
    std::vector<std::string> lines = Search({"(red"}, 1);
    // front() on an empty vector is undefined, so the test has to stop here if nothing was
    // printed.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("an opening parenthesis is not closed"), std::string::npos) << lines.front();
    lines = Search({"red AND"}, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find("error 3"), std::string::npos) << lines.front();
}

// A record's value lies in its database's own stream, not in the item tree
// as a note's text does: a search that read only the tree would miss it.
// Both are found, in the order of the tree.
TEST_F(QbxSearchCli, ARecordsValueIsFoundBesideTheNotes)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    std::string roses = AddNote("Roses", "marigolds beside the roses");
    Result base = RunQbx({"add", m_Path, "--kind", "database", "--caption", "Beds"});
    ASSERT_EQ(base.code, 0) << base.output;
    // The identifier on the last line is what the field and record commands take to name the
    // database.
    const std::string database = testsupport::SplitLines(base.output).back();
    // The field has to exist before the record below gives it a value by its caption, as in
    // Plant=marigolds.
    ASSERT_EQ(RunQbx({"field", m_Path, database, "--kind", "text", "--caption", "Plant"}).code, 0);
    Result record = RunQbx({"record", m_Path, database, "Plant=marigolds"});
    ASSERT_EQ(record.code, 0) << record.output;
    const std::string recordId = testsupport::SplitLines(record.output).back();
    std::string beans = AddNote("Beans", "no flowers here");

    const std::vector<std::string> found = Search({"marigolds"});
    // The size is asserted before the elements are read: a search that missed the record would
    // give one row, and found[1] would lie outside the vector.
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    EXPECT_EQ(found[0], Line(roses, "Roses"));
    // Only the identifier is looked for, as Line builds the row of a note and not that of a
    // record.
    EXPECT_NE(found[1].find(recordId), std::string::npos) << found[1];
    // This note stands after the database in the tree, so finding it shows that the search goes on
    // past the database and its record.
    EXPECT_EQ(Search({"flowers"}), (std::vector<std::string>{Line(beans, "Beans")}));
}

// The notes' texts, each also written to a file named as its note's caption.
const std::vector<std::pair<std::string, std::string>> kTexts {
    {"n01", "Prune the red roses in March"},
    {"n02", "Plant tulips in autumn; red ones first"},
    {"n03", "Sow beans and tulips in May"},
    {"n04", "The brand of Andy"},
    {"n05", "AT&T bills arrive; T is a letter, AT a word"},
    {"n06", "shout x! loudly, x alone"},
    {"n07", "a d\u0131van stands in the hall"},
    {"n08", "Stra\u00dfe"},
    {"n09", "STRASSE"},
    {"n10", "caf\u00e9 au lait"},
    {"n11", "cafe\u0301 noir"},
    {"n12", "they rise and rose"},
    {"n13", "a question? mark"},
    {"n14", "rse Red"},
    {"n15", "don't panic"},
    {"n16", "the \u017fun sets"},
};

using Names = std::set<std::string>;

// Holds each text twice, as a note for qbx search and as a file for grep, so that one query can be
// asked of both. Results are sets of captions, which leaves the order of the rows out of the
// comparison. The captions must hold no space and no slash, because Found cuts at the last space
// and Grep at the last slash.
class QbxSearchDocumented : public QbxSearchCli {
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
        m_Texts = m_Folder + "/texts";
        ASSERT_EQ(RunProgram("mkdir", {m_Texts}).code, 0);
        for (const auto& [caption, text] : kTexts) {
            AddNote(caption, text);
            // The unnamed stream is destroyed at the end of the statement, which flushes and
            // closes the file before grep reads it. Each text is a single line, so grep's match by
            // line is a match on the whole text.
            std::ofstream(m_Texts + "/" + caption) << text << "\n";
            m_All.insert(caption);
        }
    }
    // The captions of the files that grep finds, with grep's own options.
    Names Grep(std::vector<std::string> options, const std::string& pattern) const
    {
        // -l prints the names of matching files instead of their lines. The -e in front of the
        // pattern keeps one that starts with a hyphen from being read as an option, and -- ends
        // the options before the file names.
        options.insert(options.begin(), "-l");
        options.push_back("-e");
        options.push_back(pattern);
        options.push_back("--");
        for (const auto& text : kTexts)
            options.push_back(m_Texts + "/" + text.first);
        // env sets the locale for grep alone. With UTF-8 a dot matches a whole character rather
        // than one byte, and -i also folds letters outside ASCII, which the rows on the dotless i,
        // the long s and the accents depend on.
        Result r = RunProgram("env", [&] {
            std::vector<std::string> args {"LC_ALL=C.UTF-8", "grep"};
            args.insert(args.end(), options.begin(), options.end());
            return args;
        }());
        // grep exits with 0 for a match, 1 for none and a higher code for an error, so an empty
        // result is allowed and a broken call is not.
        EXPECT_LE(r.code, 1) << r.output;
        Names names;
        for (const std::string& line : testsupport::SplitLines(r.output))
            names.insert(line.substr(line.rfind('/') + 1));
        return names;
    }
    // -F takes the word literally, so the ? in "question?" is no pattern, and -i ignores case as a
    // plain query does.
    Names G(const std::string& word) const { return Grep({"-F", "-i"}, word); }
    // The captions of the notes that qbx search prints.
    Names Found(std::vector<std::string> args)
    {
        Names names;
        for (const std::string& line : Search(std::move(args))) {
            // The caption follows the last space, so "Note <id> n01" gives "n01". Lines that do
            // not begin with "Note " are dropped.
            std::size_t space = line.rfind(' ');
            if (line.rfind("Note ", 0) == 0 && space != std::string::npos)
                names.insert(line.substr(space + 1));
        }
        return names;
    }

    std::string m_Texts;
    // Every caption, the set from which Not takes its complement.
    Names m_All;
};

// std::set_intersection needs both inputs sorted, which std::set guarantees; the same holds for
// the difference in Not.
Names And(const Names& a, const Names& b)
{
    Names out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}
Names Or(const Names& a, const Names& b)
{
    Names out = a;
    out.insert(b.begin(), b.end());
    return out;
}
// The complement needs the full set as well: Not(m_All, G("red")) leaves the captions whose text
// lacks "red".
Names Not(const Names& all, const Names& a)
{
    Names out;
    std::set_difference(all.begin(), all.end(), a.begin(), a.end(), std::inserter(out, out.end()));
    return out;
}

TEST_F(QbxSearchDocumented, EachRuleOfTheHelpFindsWhatGrepFinds)
{
    struct Row {
        const char* rule;
        std::vector<std::string> query;
        // A function, so that grep runs when the loop reaches the row and its failures are
        // reported there.
        std::function<Names()> grep;
    };
    // The precedence rows use texts that tell the readings apart. "roses" is only in n01, and n03
    // has both "beans" and "tulips": with AND first, "roses OR beans tulips" gives n01 and n03,
    // while the parentheses leave n03 alone.
    const std::vector<Row> rows {
        {"a word", {"red"}, [&] { return G("red"); }},
        {"a word inside longer words", {"rose"}, [&] { return G("rose"); }},
        {"--words", {"--words", "rose"}, [&] { return Grep({"-F", "-i", "-w"}, "rose"); }},
        {"--case", {"--case", "Red"}, [&] { return Grep({"-F"}, "Red"); }},
        {"an implicit AND", {"red tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"AND", {"red AND tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"and in small letters", {"red and tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"&", {"red & tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"& inside a word", {"red&tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"&&", {"red && tulips"}, [&] { return And(G("red"), G("tulips")); }},
        {"OR", {"beans OR roses"}, [&] { return Or(G("beans"), G("roses")); }},
        {"|", {"beans | roses"}, [&] { return Or(G("beans"), G("roses")); }},
        {"||", {"beans||roses"}, [&] { return Or(G("beans"), G("roses")); }},
        {"NOT", {"tulips NOT red"}, [&] { return And(G("tulips"), Not(m_All, G("red"))); }},
        {"!", {"tulips !red"}, [&] { return And(G("tulips"), Not(m_All, G("red"))); }},
        {"NOT alone", {"NOT e"}, [&] { return Not(m_All, G("e")); }},
        {"AND before OR", {"roses OR beans tulips"}, [&] { return Or(G("roses"), And(G("beans"), G("tulips"))); }},
        {"parentheses", {"(roses OR beans) tulips"}, [&] { return And(Or(G("roses"), G("beans")), G("tulips")); }},
        {"NOT before AND", {"NOT red tulips"}, [&] { return And(Not(m_All, G("red")), G("tulips")); }},
        {"double quotes", {"\"red roses\""}, [&] { return G("red roses"); }},
        {"single quotes", {"'ones first'"}, [&] { return G("ones first"); }},
        {"a quote inside a word", {"don't"}, [&] { return G("don't"); }},
        {"an unclosed quote", {"'red ros"}, [&] { return G("red ros"); }},
        {"? is any one character", {"r?se"}, [&] { return Grep({"-i"}, "r.se"); }},
        {"? with --phrase", {"--phrase", "r?se"}, [&] { return Grep({"-i"}, "r.se"); }},
        {"\\? is a question mark", {"question\\?"}, [&] { return G("question?"); }},
        {"--phrase takes operators as text", {"--phrase", "x! loudly"}, [&] { return G("x! loudly"); }},
        {"operators only as whole words", {"brand"}, [&] { return G("brand"); }},
        {"and inside a longer word", {"andy"}, [&] { return G("andy"); }},
        {"& splits a word", {"AT&T"}, [&] { return And(G("AT"), G("T")); }},
        {"a quoted &", {"'AT&T'"}, [&] { return G("AT&T"); }},
        {"! splits a word", {"x!loudly"}, [&] { return And(G("x"), Not(m_All, G("loudly"))); }},
        {"a quoted !", {"'x!'"}, [&] { return G("x!"); }},
        {"@BODY", {"@BODY == red"}, [&] { return G("red"); }},
        {"@BODY with =", {"@BODY = red"}, [&] { return G("red"); }},
        {"@BODYCAP", {"@BODYCAP == tulips"}, [&] { return G("tulips"); }},
        {"@TEXT", {"@TEXT == beans"}, [&] { return G("beans"); }},
        {"a value before its field", {"beans == @TEXT"}, [&] { return G("beans"); }},
        {"the dotless i", {"DIVAN"}, [&] { return G("DIVAN"); }},
        {"the long s", {"SUN"}, [&] { return G("SUN"); }},
        {"sharp s is not SS", {"strasse"}, [&] { return G("strasse"); }},
        {"sharp s", {"stra\u00dfe"}, [&] { return G("stra\u00dfe"); }},
        {"accents count", {"cafe"}, [&] { return G("cafe"); }},
        {"no normalization", {"caf\u00e9"}, [&] { return G("caf\u00e9"); }},
    };
    for (const Row& row : rows) {
        Names expected = row.grep();
        // Options stand before the query in each row, so query.back() is the query itself in the
        // failure message.
        EXPECT_EQ(Found(row.query), expected) << row.rule << ": " << row.query.back();
    }
    // The rows above would pass if every query found everything.
    EXPECT_EQ(G("red").size(), 3u);
    // n14 has "rse" with nothing between the r and the s, so it must stay out: the ? stands for
    // exactly one character, not for none.
    EXPECT_EQ(Found({"r?se"}), (Names {"n01", "n12"}));
}

TEST_F(QbxSearchDocumented, WhatTheHelpSaysDoesNotParseIsRefused)
{
    // Exit code 1 is checked inside Search; here the program must also have printed something.
    for (const char* query : {"x!", "red AND", "a=b", "@BODY red", "()", "red)"})
        EXPECT_EQ(Search({query}, 1).empty(), false) << query;
    Result help = RunQbx({"help", "search"});
    EXPECT_EQ(help.code, 0);
    // The help must name these spellings itself, compared with case, so a rule tested above cannot
    // drop out of the text unnoticed.
    for (const char* spelling : {"AND", "&&", "||", "NOT", "!", "@BODYCAP", "@DATECRE", "@DATEMOD", "\\?", "--words",
                                 "dotless", "combining"})
        EXPECT_NE(help.output.find(spelling), std::string::npos) << spelling;
}

}  // namespace
