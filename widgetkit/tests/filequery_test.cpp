// CFileQuery through the headless file dialog: what the dialog is asked
// (folder, name, filters, title), what the query makes of the answer (the
// path, the extension, the folder of the next query, a name ending in "."
// completed from the filter), multiple selections handed out last first,
// cancelling, and a result too big for the buffer asked again.
#include "widgetkit/FileQuery.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

ui::FileDialogAnswer Answer(std::vector<std::string> paths, int filterIndex = 1)
{
    ui::FileDialogAnswer answer;
    answer.paths = std::move(paths);
    answer.filterIndex = filterIndex;
    return answer;
}

TEST(FileQuery, AProposedPathOpensInItsFolderAndThePickIsTakenWhole)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"D:\\x\\y.doc"}));
    CFileQuery query("Open a file", 0, OFN_FILEMUSTEXIST);
    query.FileName("C:\\docs\\report.txt");
    EXPECT_EQ(query.Run(), 1);
    EXPECT_EQ(query.FileName(), "D:\\x\\y.doc");
    EXPECT_EQ(query.Ext(), "doc");
    EXPECT_EQ(query.GetInitialDir(), "D:\\x");

    std::vector<ui::FileDialogRequest> asked = dialog.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Open a file");
    EXPECT_EQ(asked[0].initialFolder, "C:\\docs");
    EXPECT_EQ(asked[0].fileName, "report");
    EXPECT_TRUE(asked[0].flags & OFN_FILEMUSTEXIST);

    // The next query starts where this one ended.
    dialog.QueueAnswer(std::nullopt);
    query.FileName("plain");
    EXPECT_EQ(query.Run(), 0);
    EXPECT_EQ(dialog.GetRecords().at(1).initialFolder, "D:\\x");
    EXPECT_EQ(query.FileName(), "plain");   // the cut proposal
}

struct DotCase {
    const char* name;
    const char* defaultExt;
    int filterIndex;
    DWORD flags;
    const char* typed;
    const char* expectedPath;
    const char* expectedExt;
};

class FileQueryDot : public ::testing::TestWithParam<DotCase> {};

TEST_P(FileQueryDot, ANameEndingInADotTakesTheSelectedFiltersExtension)
{
    const DotCase& row = GetParam();
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({row.typed}, row.filterIndex));
    CFileQuery query("Save as", 1, row.flags);
    query.SetFilter("Text files (*.txt)|*.txt;*.log|All files|*.*|");
    query.Ext(row.defaultExt);
    query.SetFilterIndex(row.filterIndex);
    EXPECT_EQ(query.Run(), row.filterIndex);
    EXPECT_EQ(query.FileName(), row.expectedPath);
    EXPECT_EQ(query.Ext(), row.expectedExt);
    const ui::FileDialogRequest asked = dialog.GetRecords().at(0);
    EXPECT_TRUE(asked.save);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"Text files (*.txt)", "*.txt;*.log"}));
    EXPECT_EQ(asked.filters[1], (std::pair<std::string, std::string>{"All files", "*.*"}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FileQueryDot,
    ::testing::Values(DotCase{"TextFilter", "", 1, 0, "/home/u/notes.", "/home/u/notes.txt", "txt"},
                      DotCase{"AllFilesGivesNone", "", 2, 0, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"WithADefaultExtension", "rtf", 1, 0, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"FileMustExist", "", 1, OFN_FILEMUSTEXIST, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"AnExtensionOfItsOwn", "", 1, 0, "/home/u/notes.md", "/home/u/notes.md", "md"}),
    RowName<DotCase>);

TEST(FileQuery, MultipleSelectionIsHandedOutFromTheLastToTheFirst)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"C:\\f\\a", "C:\\f\\b", "C:\\f\\c"}));
    CFileQuery query("Attach", 0, OFN_ALLOWMULTISELECT);
    ASSERT_EQ(query.Run(), 1);
    EXPECT_FALSE(query.CurrentFilenameIsLast());
    std::vector<std::string> files;
    std::string path;
    while (query.Next(path))
        files.push_back(path);
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\f\\c", "C:\\f\\b", "C:\\f\\a"}));
    EXPECT_TRUE(query.CurrentFilenameIsLast());
    EXPECT_EQ(query.GetInitialDir(), "C:\\f");

    dialog.QueueAnswer(Answer({"/home/u/only.txt"}));
    ASSERT_EQ(query.Run(), 1);
    files.clear();
    while (query.Next(path))
        files.push_back(path);
    EXPECT_EQ(files, std::vector<std::string>{"/home/u/only.txt"});
    EXPECT_FALSE(query.Next(path));
}

TEST(FileQuery, AResultTooBigForTheBufferIsAskedAgainWithoutAName)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"/" + std::string(CFileQuery::kBufferSize, 'x')}));
    dialog.QueueAnswer(Answer({"/home/u/short.txt"}, 0));
    CFileQuery query("Open", 0, 0);
    query.FileName("proposal.txt");
    EXPECT_EQ(query.Run(), -1);   // filter index 0
    EXPECT_EQ(query.FileName(), "/home/u/short.txt");
    std::vector<ui::FileDialogRequest> asked = dialog.GetRecords();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].fileName, "proposal");
    EXPECT_EQ(asked[1].fileName, "");
}

TEST(FileQuery, CopiesShareTheirDialog)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"/a/one.txt"}));
    dialog.QueueAnswer(Answer({"/b/two.txt"}));
    CFileQuery original("Open", 0, 0);
    original.SetFilterIndex(3UL);
    {
        CFileQuery copy = original;
        EXPECT_EQ(copy.GetFilterIndex(), 1);
        EXPECT_EQ(static_cast<const CFileQuery&>(copy).GetFilterIndex(), 3UL);
        EXPECT_EQ(copy.Run(), 1);
        EXPECT_EQ(copy.FileName(), "/a/one.txt");
    }
    EXPECT_EQ(original.Run(), 1);
    EXPECT_EQ(original.FileName(), "/b/two.txt");
}

}  // namespace
