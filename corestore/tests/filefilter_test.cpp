/*
 * Checks how a file's kind is found from its name or its first bytes, and which kinds the file
 * dialogs offer for an item. The filter lists are compared as plain numbers in order, since a
 * dialog reports the choice by position and a changed order would select another kind. The boolean
 * passed to the kind and generation functions decides whether the file is opened: with false the
 * name alone counts and the file need not exist.
 */
#include "corestore/datafile/ConvertWD.h"
#include "corestore/kinds/FileFilter.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Reduces a list to its kind numbers in list order, so one comparison covers content, order and
// duplicates.
std::vector<int> Kinds(const CaFileFilter& list)
{
    std::vector<int> out;
    for (const CFileFilter& filter : list)
        out.push_back(filter.m_eType);
    return out;
}

// The name becomes part of the test's name, so it must be unique among the rows and made of
// letters, digits or underscores.
struct ExtensionRow {
    const char* name;
    const char* path;
    int expected;
};

class FileKindByExtension : public ::testing::TestWithParam<ExtensionRow> {};

TEST_P(FileKindByExtension, GivesTheKind)
{
    EXPECT_EQ(ftFromExtension(GetParam().path, false), GetParam().expected);
}

// Only the part after the last dot counts, and its case does not: "x.wd3.bak" is a backup and no
// data file, while "x.HTM" is HTML. No dot, nothing after the dot, or an ending that is not known
// gives ftUnknown.
INSTANTIATE_TEST_SUITE_P(Paths, FileKindByExtension,
                         ::testing::Values(ExtensionRow {"DrivePathText", "C:\\A.TXT", ftText},
                                           ExtensionRow {"CompressedArchive", "archive.tar.GZ", ftUnknown},
                                           ExtensionRow {"NoExtension", "README", ftUnknown},
                                           ExtensionRow {"Backup", "x.wd3.bak", ftBackup},
                                           ExtensionRow {"UpperHtm", "x.HTM", ftHTML},
                                           ExtensionRow {"Html", "page.html", ftHTML},
                                           ExtensionRow {"CurrentDataFile", "notes.WD3", ftDataFile},
                                           ExtensionRow {"PreviousDataFile", "notes.wd2", ftDataFileWD2},
                                           ExtensionRow {"OldestDataFile", "notes.wd", ftDataFileWD},
                                           ExtensionRow {"Jpe", "a.jpe", ftJPEG},
                                           ExtensionRow {"Gif", "a.gif", ftImage},
                                           ExtensionRow {"Word", "a.doc", ftWord},
                                           ExtensionRow {"TrailingDot", "a.", ftUnknown}),
                         [](const auto& info) { return std::string(info.param.name); });

// A particular item kind narrows the list but may also add to it: NT_FILE offers kinds 5 and 6, of
// which 6 is absent from the list for all kinds.
TEST(FileFilter, TheImportListOfAllKindsHasTwelveKindsInOrder)
{
    CaFileFilter list;
    EXPECT_TRUE(list.FillFileFilterForImport(NT_UNKNOWN));
    EXPECT_EQ(Kinds(list), (std::vector<int> {0, 8, 2, 3, 12, 13, 14, 17, 4, 5, 18, 19}));
    CaFileFilter mail;
    mail.FillFileFilterForImport(NT_EMAIL_10);
    EXPECT_EQ(Kinds(mail), (std::vector<int> {17}));
    CaFileFilter file;
    file.FillFileFilterForImport(NT_FILE);
    EXPECT_EQ(Kinds(file), (std::vector<int> {5, 6}));
}

TEST(FileFilter, TheSaveListsFollowTheItemKind)
{
    CaFileFilter image;
    image.FillFileFilterForSave(NT_IMAGE);
    EXPECT_EQ(Kinds(image), (std::vector<int> {10, 11}));
    CaFileFilter mail;
    mail.FillFileFilterForSave(NT_EMAIL);
    // Mail has no format to save in, so the list stays empty; a caller has to expect a list
    // without entries.
    EXPECT_TRUE(mail.empty());
    CaFileFilter all;
    all.FillFileFilterForSave(NT_UNKNOWN);
    EXPECT_EQ(Kinds(all), (std::vector<int> {1, 0, 8, 2, 3, 12, 13, 10, 11}));
}

// Positions follow the file dialog, whose first filter is number 1. Both 0 and the position after
// the last entry give ftUnknown and do not read outside the list.
TEST(FileFilter, IndexesCountFromOne)
{
    CaFileFilter list;
    list.FillFileFilterForLocalMail();
    EXPECT_EQ(list.GetFileType(0), ftUnknown);
    EXPECT_EQ(list.GetFileType(1), ftDataFile);
    EXPECT_EQ(list.GetFileType(2), ftUnknown);
}

// A kind without a filter text is refused and leaves the list as it was, and the same holds for a
// number outside the known kinds. GetFileFilter keeps the caller's string on failure, so the
// result must be checked before the text is used.
TEST(FileFilter, KindsWithoutTextAreNotAdded)
{
    CaFileFilter list;
    EXPECT_FALSE(list.AddFilter(ftWord));
    EXPECT_FALSE(list.AddFilter(static_cast<EFileType>(42)));
    EXPECT_TRUE(list.empty());
    std::string text = "kept";
    EXPECT_FALSE(CaFileFilter::GetFileFilter(text, ftExcel));
    EXPECT_EQ(text, "kept");
}

// Every entry gives its description and its pattern, each closed by a bar, in the order of adding;
// the last bar stays.
TEST(FileFilter, TheDialogStringJoinsTheTexts)
{
    CaFileFilter list;
    list.AddFilter(ftText);
    list.AddFilter(ftAllFiles);
    EXPECT_EQ(list.GetAllFilter(), "General Text (*.txt)|*.txt|All files|*.*|");
}

class DataFileGeneration : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        std::string path = m_csFolder + "/" + name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string m_csFolder = testsupport::MakeTempFolder("wdgen");
};

// None of these files exists, which shows that false keeps the functions from opening them. The
// results are 10 for wd3, 9 for wd2 and 0 for other endings, in either case.
TEST_F(DataFileGeneration, TheExtensionDecidesWithoutLookingInside)
{
    EXPECT_EQ(GetWDGeneration("a.WD3", false), 10);
    EXPECT_EQ(GetWDGeneration("a.wd2", false), 9);
    EXPECT_EQ(GetWDGeneration("a.txt", false), 0);
    EXPECT_NE(IsFileInV9Format("x.WD2"), 0);
    EXPECT_EQ(IsFileInV9Format("x.wd3"), 0);
}

// With true the name no longer helps: "old.dat" gives 9 by its first bytes, though 0 by its
// extension, and "fake.wd2" gives 0. A file too short for the signature and a missing one also
// give 0, without an error.
TEST_F(DataFileGeneration, TheSignatureDecidesInside)
{
    std::string old = Write("old.dat", "QBX WD2.00 and the rest");
    EXPECT_EQ(GetWDGeneration(old, true), 9);
    EXPECT_EQ(GetWDGeneration(old, false), 0);
    EXPECT_EQ(GetWDGeneration(Write("fake.wd2", "not the signature"), true), 0);
    EXPECT_EQ(GetWDGeneration(Write("short.wd3", "QBX"), true), 0);
    EXPECT_EQ(GetWDGeneration(Write("new.wd3", std::string(512, '\xD0')), true), 10);
    EXPECT_EQ(GetWDGeneration(m_csFolder + "/missing.wd3", true), 0);
    // A file named as a current one that begins with the old signature is
    // of the previous generation once it is read.
    EXPECT_EQ(ftFromExtension(Write("real.wd3", "QBX WD2.00").c_str(), true), ftDataFileWD2);
}

}  // namespace
