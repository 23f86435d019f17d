// The wrapper's three list styles, on texts of our own and through
// LibreOffice's reading of the RTF they make.
#include "itempanes/ListTable.h"
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "platform/ter/terrtf.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace itempanes_test;

namespace {

// The lines of LibreOffice's text export of a file, without their
// indentation, the byte order mark and carriage returns; with skipEmpty,
// blank lines are left out.
std::vector<std::string> TextLines(const std::string& path, bool skipEmpty)
{
    std::istringstream text(testsupport::ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Testing rfind at position 0 is a prefix test. A mark left on the first line would shift
        // it by three bytes, and the checks on how that line begins would compare the mark instead
        // of the label.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        // A line of blanks alone counts as empty here, because no character outside the set is
        // found. Such a line is kept as "" unless skipEmpty is set, so a caller can count
        // paragraphs by lines.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos)
            lines.push_back(line.substr(first));
        else if (!skipEmpty)
            lines.emplace_back();
    }
    return lines;
}

// Each test gets a fresh wrapper in a window of its own. The helpers work through the caret and
// then read the engine's document, so a test must load its text before it puts lines into lists.
class Lists : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 1)); }
    ter::CEditor& Engine() { return *TerGetEditor(m_ter.GetTerWindow()); }
    // Returns the first header group that holds a list table, in the raw form listtable::ReadLists
    // takes. The result is an empty string while the document has no such group.
    std::string Table() const
    {
        for (const std::string& group : TerGetEditor(m_ter.GetTerWindow())->GetDocument().m_vHeaderGroups)
            if (listtable::IsListTable(group))
                return group;
        return {};
    }
    // Puts line `line` into a list at a level.
    void Put(long line, int listId, int level)
    {
        // The list calls work on the paragraph at the caret, so the caret must move first. Levels
        // are reached by single steps down from where ApplyList leaves the paragraph, so `level`
        // is a number of steps and the tests use it on paragraphs that are not yet in a list. A
        // failed ASSERT here leaves this helper alone; the calling test goes on.
        TerSetCursorPos(m_ter.GetTerWindow(), line, 0, FALSE);
        ASSERT_TRUE(m_ter.ApplyList(listId));
        for (int i = 0; i < level; ++i)
            ASSERT_TRUE(m_ter.ChangeListLevel(1));
    }
    // Gives one entry for each paragraph, in document order, with "" for a paragraph outside the
    // lists. The index is therefore the paragraph number.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> out;
        for (const auto& para : Engine().GetDocument().m_vParas)
            out.push_back(para.sLabel);
        return out;
    }
    CQBTer m_ter;
};

TEST_F(Lists, TheThreeStylesAreMadeOnceWithTheirIds)
{
    Load(m_ter, "one");
    // The first request settles the ids of all three styles: the other two must follow directly.
    // With first = 1 they are 2 and 3. The table is counted after the repeated request, so a
    // second set of definitions would show up as more than three lists.
    const int first = m_ter.GetNumberedListId(0);
    EXPECT_GT(first, 0);
    EXPECT_EQ(m_ter.GetNumberedListId(1), first + 1);
    EXPECT_EQ(m_ter.GetNumberedListId(2), first + 2);
    EXPECT_EQ(m_ter.GetNumberedListId(0), first) << "nothing is made again";
    EXPECT_EQ(listtable::ReadLists(Table()).size(), 3u);
    // Styles run from 0 to 2; a number on either side gives -1 and not a list.
    EXPECT_EQ(m_ter.GetNumberedListId(3), -1);
    EXPECT_EQ(m_ter.GetNumberedListId(-1), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_ter.IsNestedList(m_ter.GetNumberedListId(i))) << i;
    // Id 0 means no list, a negative id is none either, and first + 40 lies well beyond the three
    // ids just made. All of them must answer false.
    EXPECT_FALSE(m_ter.IsNestedList(0));
    EXPECT_FALSE(m_ter.IsNestedList(-5));
    EXPECT_FALSE(m_ter.IsNestedList(first + 40));
}

TEST_F(Lists, ASavedTextsListsAreRedefinedNotDuplicatedAndASimpleListIsNotNested)
{
    // The saved table has two lists, 7 with a single level and 9 marked as simple. The override
    // table maps ls1 to list 7 and ls2 to list 9. The ids the wrapper takes and returns are these
    // ls numbers, not the listid values, which is why the checks below ask for 1 and 2.
    Load(m_ter, "{\\rtf1{\\*\\listtable{\\list\\listtemplateid7{\\listlevel\\levelnfc0{\\leveltext\\'01x;}}"
                "{\\listname first;}\\listid7}{\\list\\listsimple1{\\listlevel\\levelnfc0{\\leveltext\\'01y;}}"
                "{\\listname other;}\\listid9}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
                "{\\listoverride\\listid9\\listoverridecount0\\ls2}}\\ls1 text\\par}");
    EXPECT_FALSE(m_ter.IsNestedList(1)) << "one level of list 7 before it is redefined";
    EXPECT_FALSE(m_ter.IsNestedList(2));
    // Overrides 1 and 2 are taken by the saved text, so the first style gets 3, even though its
    // list definition is the saved list 7 made anew.
    EXPECT_EQ(m_ter.GetNumberedListId(0), 3);
    auto lists = listtable::ReadLists(Table());
    // Two saved lists and three styles make four, not five, because one style takes over list 7.
    // That list keeps its place, id and name but now has nine levels, while list 9 stays as it
    // was.
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0].nId, 7);
    EXPECT_EQ(lists[0].sName, "first");
    EXPECT_EQ(lists[0].nLevels, 9);
    EXPECT_TRUE(m_ter.IsNestedList(1)) << "the saved override names the redefined list";
    EXPECT_TRUE(m_ter.IsNestedList(3));
    EXPECT_FALSE(m_ter.IsNestedList(2));
}

TEST_F(Lists, LevelsMoveBetweenZeroAndEightAndLabelsCount)
{
    Load(m_ter, "a\nb\nc\nd\ne");
    const int outline = m_ter.GetNumberedListId(0);
    Put(0, outline, 0);
    Put(1, outline, 1);
    Put(2, outline, 1);
    Put(3, outline, 0);
    // The outer count goes on across the inner lines: a is I., b and c count A. and B. one level
    // down, and d takes up the outer level again with II. The last paragraph was never put into a
    // list and has no label.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"I.", "A.", "B.", "II.", ""}));
    TerSetCursorPos(m_ter.GetTerWindow(), 3, 0, FALSE);
    EXPECT_FALSE(m_ter.ChangeListLevel(-1)) << "level 0 is the top";
    // Line d starts at level 0, so eight steps bring it to level 8 and the ninth must be refused.
    // GetParagraphList then confirms that the refused step left the level at 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(m_ter.ChangeListLevel(1));
    EXPECT_FALSE(m_ter.ChangeListLevel(1)) << "level 8 is the bottom";
    int listId = 0, level = 0;
    EXPECT_TRUE(m_ter.GetParagraphList(listId, level));
    EXPECT_EQ(listId, outline);
    EXPECT_EQ(level, 8);
    TerSetCursorPos(m_ter.GetTerWindow(), 4, 0, FALSE);
    EXPECT_FALSE(m_ter.GetParagraphList(listId, level));
    EXPECT_FALSE(m_ter.ChangeListLevel(1)) << "no list, no level";
    // Out of the list again: the label goes.
    TerSetCursorPos(m_ter.GetTerWindow(), 0, 0, FALSE);
    // List id 0 takes the paragraph out of its list. The next paragraph keeps its own A., although
    // no outer item stands before it any more.
    EXPECT_TRUE(m_ter.ApplyList(0));
    EXPECT_EQ(Labels()[0], "");
    EXPECT_EQ(Labels()[1], "A.");
}

TEST(ListLabels, FollowTheStyles)
{
    // The second argument holds the running numbers from the outermost level inward, so its length
    // picks the level and its last entry is the item's own number. Five entries ending in 5 mean
    // the fifth level, shown as "e."; nine entries ending in 2 mean the ninth, shown as "(b.)".
    // The outline style shows the last number alone.
    EXPECT_EQ(listtable::MakeLabel(0, {3}), "III.");
    EXPECT_EQ(listtable::MakeLabel(0, {1, 2, 3, 4, 5}), "e.");
    EXPECT_EQ(listtable::MakeLabel(0, {1, 1, 1, 1, 1, 6}), "6.)");
    EXPECT_EQ(listtable::MakeLabel(0, {1, 1, 1, 1, 1, 1, 1, 1, 2}), "(b.)");
    // The legal style joins the numbers of all levels with dots, so 2, 1, 3 becomes 2.1.3.
    EXPECT_EQ(listtable::MakeLabel(1, {2, 1, 3}), "2.1.3");
    // For bullets the depth decides the mark: U+25CF at the first level and U+2B25 at the fifth.
    EXPECT_EQ(listtable::MakeLabel(2, {1}), "\xE2\x97\x8F");
    EXPECT_EQ(listtable::MakeLabel(2, {1, 1, 1, 1, 1}), "\xE2\xAC\xA5");
}

TEST_F(Lists, LibreOfficeShowsTheOutlineLegalAndBulletNumbers)
{
    // Seven paragraphs, as the last needs no closing \par. Each style gets its own run of lines,
    // with the outline going down and back up so that its outer count has to continue at II.
    Load(m_ter, "{\\rtf1 alpha\\par beta\\par gamma\\par delta\\par eps\\par zeta\\par eta}");
    Put(0, m_ter.GetNumberedListId(0), 0);
    Put(1, m_ter.GetNumberedListId(0), 1);
    Put(2, m_ter.GetNumberedListId(0), 0);
    Put(3, m_ter.GetNumberedListId(1), 0);
    Put(4, m_ter.GetNumberedListId(1), 1);
    Put(5, m_ter.GetNumberedListId(2), 0);
    Put(6, m_ter.GetNumberedListId(2), 1);
    const std::string rtf = ter::WriteRtf(Engine().GetDocument());

    // A missing converter fails the test instead of skipping it, so a machine without LibreOffice
    // cannot pass unnoticed.
    if (std::system("test -x /usr/bin/soffice") != 0)
        GTEST_FAIL() << "libreoffice-writer-nogui is not installed";
    const std::string folder = testsupport::MakeTempFolder("lists");
    testsupport::WriteFile(folder + "/lists.rtf", rtf);
    // The command changes into the temporary folder first, because the converter writes its result
    // to the current folder. The && hands a failed cd or conversion on as a nonzero status.
    ASSERT_EQ(std::system(("cd " + folder + " && timeout 300 soffice --headless --convert-to \"txt:Text (encoded):UTF8\""
                           " lists.rtf >/dev/null 2>&1")
                              .c_str()),
              0);
    // Blank lines are kept here, so the count of seven also shows that the lists added no
    // paragraphs of their own.
    const std::vector<std::string> lines = TextLines(folder + "/lists.txt", false);
    ASSERT_EQ(lines.size(), 7u) << testsupport::ReadFile(folder + "/lists.txt");
    EXPECT_EQ(lines[0].substr(0, 2), "I.") << lines[0];
    EXPECT_EQ(lines[1].substr(0, 2), "A.") << lines[1];
    EXPECT_EQ(lines[2].substr(0, 3), "II.") << lines[2];
    EXPECT_EQ(lines[3].substr(0, 1), "1") << lines[3];
    // The second legal level carries its parent's number, 1.1, whereas the outline's second level
    // above shows just A.
    EXPECT_EQ(lines[4].substr(0, 3), "1.1") << lines[4];
    // The text export writes every bullet as U+2022; the document keeps the
    // marks of the levels.
    EXPECT_EQ(lines[5].substr(0, 3), "\xE2\x80\xA2") << lines[5];
    // U+2022 takes three bytes in UTF-8, hence the length of three in substr.
    EXPECT_EQ(lines[6].substr(0, 3), "\xE2\x80\xA2") << lines[6];
    EXPECT_NE(lines[6].find("eta"), std::string::npos);
    ASSERT_EQ(std::system(("cd " + folder + " && timeout 300 soffice --headless --convert-to fodt lists.rtf"
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string fodt = testsupport::ReadFile(folder + "/lists.fodt");
    // The flat XML export names the bullet character of each level: U+25CF for the first and
    // U+25A0 for the second.
    EXPECT_NE(fodt.find("text:bullet-char=\"\xE2\x97\x8F\""), std::string::npos);
    EXPECT_NE(fodt.find("text:bullet-char=\"\xE2\x96\xA0\""), std::string::npos);
}

// What LibreOffice and unrtf make of a text the editor built with its own
// commands: an outline of three levels, a bullet list, a link, a table and
// a page break.
TEST_F(Lists, LibreOfficeAndUnrtfReadTheListsLinkTableAndPageBreakTheEditorMade)
{
    const HWND window = m_ter.GetTerWindow();
    Load(m_ter, "{\\rtf1 first\\par second\\par third\\par dot\\par see \\par cellar}");
    Put(0, m_ter.GetNumberedListId(0), 0);
    Put(1, m_ter.GetNumberedListId(0), 1);
    Put(2, m_ter.GetNumberedListId(0), 2);
    Put(3, m_ter.GetNumberedListId(2), 0);
    // Column 4 is right behind "see ", so the link text joins it as "see Quillbox", the phrase
    // sought in the export below.
    TerSetCursorPos(window, 4, 4, FALSE);
    ASSERT_TRUE(TerInsertHyperlink(window, "Quillbox", "https://example.org/q?a=1&b=2", FALSE));
    TerSetCursorPos(window, 5, 0, FALSE);
    ASSERT_TRUE(TerInsertTable(window, 1, 2, FALSE));
    ASSERT_TRUE(TerInsertText(window, "north", FALSE));
    TerSetCaretPos(window, TerGetCaretPos(window) + 1);
    ASSERT_TRUE(TerInsertText(window, "south", FALSE));
    // The page break goes before the last paragraph, through the wrapper's map.
    TerSetCursorPos(window, -1, 0, FALSE);
    // The step back of 6 is the length of "cellar" and puts the caret before its first letter.
    // Whoever changes that word must change the number too, or the break would split the
    // paragraph.
    TerSetCaretPos(window, TerGetCaretPos(window) - 6);
    ASSERT_TRUE(m_ter.OnTerCommand(42988));
    std::vector<std::string> labels = Labels();
    ASSERT_GE(labels.size(), 4u);
    const std::string rtf = ter::WriteRtf(Engine().GetDocument());

    if (std::system("test -x /usr/bin/soffice") != 0)
        GTEST_FAIL() << "libreoffice-writer-nogui is not installed";
    const std::string folder = testsupport::MakeTempFolder("listsall");
    testsupport::WriteFile(folder + "/made.rtf", rtf);
    // HOME points into the temporary folder, so LibreOffice keeps its profile there and not in the
    // user's own. Both conversions are chained with &&, so one status covers the two.
    ASSERT_EQ(std::system(("cd " + folder + " && HOME=" + folder +
                           " timeout 300 soffice --headless --convert-to \"txt:Text (encoded):UTF8\" made.rtf >/dev/null 2>&1"
                           " && HOME=" + folder + " timeout 300 soffice --headless --convert-to fodt made.rtf >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::vector<std::string> lines = TextLines(folder + "/made.txt", true);
    const std::string all = testsupport::ReadFile(folder + "/made.txt");
    // Three outline lines, the bullet, the link line, at least one line for the table and "cellar"
    // make seven. The number is a lower bound, since the two cells may share a line or take one
    // each. That is also why the last line is read with back() and not by index.
    ASSERT_GE(lines.size(), 7u) << all;
    // The three levels carry the labels the editor shows, the bullet its mark.
    for (int i = 0; i < 3; ++i) {
        // An empty label would be a prefix of whatever line it met and let the comparison pass
        // without proving anything, so it has to be ruled out first.
        ASSERT_FALSE(labels[i].empty());
        EXPECT_EQ(lines[i].rfind(labels[i], 0), 0u) << lines[i] << " vs " << labels[i];
    }
    EXPECT_EQ(lines[0].rfind("I.", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("A.", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("\xE2\x80\xA2", 0), 0u) << lines[3];
    EXPECT_NE(lines[4].find("see Quillbox"), std::string::npos) << all;
    EXPECT_NE(all.find("north"), std::string::npos);
    EXPECT_NE(all.find("south"), std::string::npos);
    EXPECT_EQ(lines.back(), "cellar") << all;

    const std::string fodt = testsupport::ReadFile(folder + "/made.fodt");
    // The ampersand of the address must appear as &amp; because the export is XML.
    EXPECT_NE(fodt.find("xlink:href=\"https://example.org/q?a=1&amp;b=2\""), std::string::npos);
    EXPECT_NE(fodt.find("<table:table-cell"), std::string::npos);
    EXPECT_NE(fodt.find("fo:break-before=\"page\""), std::string::npos);

    ASSERT_EQ(std::system(("cd " + folder + " && unrtf --text made.rtf > unrtf.txt 2>/dev/null").c_str()), 0);
    const std::string unrtf = testsupport::ReadFile(folder + "/unrtf.txt");
    // The search for each word starts at the previous hit, so the words must appear in document
    // order and not merely somewhere. After a miss the position stays put, so one lost word does
    // not make the following ones fail as well.
    std::size_t at = 0;
    for (const char* word : {"first", "second", "third", "dot", "see", "Quillbox", "north", "south", "cellar"}) {
        const std::size_t hit = unrtf.find(word, at);
        EXPECT_NE(hit, std::string::npos) << word << " in\n" << unrtf;
        if (hit != std::string::npos)
            at = hit;
    }
}

}  // namespace
