// The previous generation's folders, read from a settings file and made
// visible folders of the document: sections that are missing are skipped,
// a condition's flags, operation, dates and search carried as the old
// tables say.
#include "components/converter/LegacyImport.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/search/Search.h"
#include "platform/wintypes/date.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// Writes the body behind an unrelated section, so that even an empty body gives a file with
// content. Binary mode keeps the CR LF pairs as they are spelled here. The stream closes on
// return, so the file is complete before LoadINI gets its path.
std::string SettingsFile(const std::string& body)
{
    const std::string path = testsupport::MakeTempFolder("oldfolders") + "/old.ini";
    std::ofstream out(path, std::ios::binary);
    out << "\r\n[Misc]\r\nAllowJScript=1\r\n\r\n" << body;
    return path;
}

// A converter with its current document, into which a settings file is loaded directly; no old
// data file is imported first. Folders() refers into that document, so its result must not outlive
// this object.
struct Loaded {
    convtest::CImport import;
    CFolderMgr& Folders() { return import.File().GetDocument().GetFolderMgr(); }
    HRESULT Load(const std::string& body)
    {
        return import.Converter().LoadINI(import.File().GetDocument(), SettingsFile(body));
    }
};

TEST(OldFolders, NoFoldersSectionMakesNoFolders)
{
    Loaded loaded;
    // Tests count from the folders the document has before the load instead of assuming there are
    // none. New folders are appended, so this number is also the index of the first one loaded.
    const int before = loaded.Folders().GetVisibleFolderCount();
    ASSERT_EQ(loaded.Load(""), S_OK);
    EXPECT_EQ(loaded.Folders().GetVisibleFolderCount(), before);
}

TEST(OldFolders, MissingFolderSectionsAreSkipped)
{
    Loaded loaded;
    const int before = loaded.Folders().GetVisibleFolderCount();
    // A count of 3 means the sections 0 to 2 are looked for. Folder1 is absent and leaves no gap,
    // so Folder2 becomes the second new folder, and Folder7 is not reached. The angle brackets
    // around a name are not part of it.
    ASSERT_EQ(loaded.Load("[Folders]\r\nNumberOfFolders=3\r\nActiveFolder=2\r\n\r\n"
                          "[Folder0]\r\nName=<First>\r\n\r\n[Folder2]\r\nName=<Third>\r\n\r\n"
                          "[Folder7]\r\nName=<Beyond the count>\r\n\r\n"),
              S_OK);
    ASSERT_EQ(loaded.Folders().GetVisibleFolderCount(), before + 2);
    EXPECT_EQ(loaded.Folders().GetVisibleFolder(before)->GetName(), "First");
    EXPECT_EQ(loaded.Folders().GetVisibleFolder(before + 1)->GetName(), "Third");
}

// One condition section and what must come of it. The check gets the search options as a
// reference, which the test may pass because it has asserted that the pointer is not null.
struct ConditionRow {
    std::string name;
    std::string entries;   // of the condition's section
    std::function<void(const CFolderCondition&, const CSearchOptions&)> check;
};

class OldFolderCondition : public ::testing::TestWithParam<ConditionRow> {};

TEST_P(OldFolderCondition, BecomesASearchConditionAsTheOldTablesSay)
{
    const ConditionRow& row = GetParam();
    Loaded loaded;
    const int before = loaded.Folders().GetVisibleFolderCount();
    // A condition's section is named after its folder and its own index, so Folder0C0 is the first
    // condition of the first folder. Each row supplies the entries of that section alone.
    ASSERT_EQ(loaded.Load("[Folders]\r\nNumberOfFolders=1\r\n\r\n[Folder0]\r\nName=<F>\r\nNumberOfConditions=1\r\n\r\n"
                          "[Folder0C0]\r\n" + row.entries + "\r\n"),
              S_OK);
    ASSERT_EQ(loaded.Folders().GetVisibleFolderCount(), before + 1);
    CFolder* pFolder = loaded.Folders().GetVisibleFolder(before);
    ASSERT_EQ(pFolder->GetConditionCount(), 1u);
    const CFolderCondition& condition = *pFolder->GetCondition(0);
    // Whatever the old type was, date and unknown types included, the result is a search
    // condition; the rows differ in the options that get filled.
    EXPECT_EQ(condition.GetType(), CFolderCondition::CT_Search);
    ASSERT_NE(condition.GetSearchOptions(), nullptr);
    row.check(condition, *condition.GetSearchOptions());
}

// In these rows the low three bits of Flags hold the old type and bit 3 enables the condition: 9
// is 8 + 1, an enabled text search, while 1 is the same type disabled. 10 and 11 are the types 2
// and 3, by creation and by modification date. 7 has all three type bits set, which as a signed
// 3-bit number is -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldFolderCondition,
    ::testing::Values(
        ConditionRow{"OtherCommand", "Flags=9\r\nCommand=5\r\nSearchString=<never read>\r\n",
                     [](const CFolderCondition& c, const CSearchOptions& o) {
                         // With Command=5 the search string is passed over although the section
                         // has one, so the key stays empty; without Options entries the default
                         // kinds apply.
                         EXPECT_TRUE(c.IsEnabled());
                         EXPECT_EQ(o.m_sKey, "");
                         EXPECT_TRUE(o.m_bPassBarriers);
                         EXPECT_FALSE(o.m_bCaseSensitive);
                         // The default kinds: 7FFFFF7F and FFFEFFF1.
                         for (int bit : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 20, 37})
                             EXPECT_TRUE(o.m_setSearchForTypes.test(static_cast<std::size_t>(bit))) << bit;
                     }},
        ConditionRow{"SearchFlags", "Flags=9\r\nSearchString=<invoice>\r\nParams=458752\r\nOpMode=13\r\n",
                     [](const CFolderCondition& c, const CSearchOptions& o) {
                         // Params is 458752, or 0x70000, so bits 16 to 18 are set, and the row
                         // expects case, whole words and barriers all switched on.
                         EXPECT_EQ(o.m_sKey, "invoice");
                         EXPECT_TRUE(o.m_bCaseSensitive);
                         EXPECT_TRUE(o.m_bWholeWordsOnly);
                         EXPECT_TRUE(o.m_bPassBarriers);
                         // 13 modulo 8 is 5: AND and NOT.
                         EXPECT_TRUE(c.IsAnd());
                         EXPECT_TRUE(c.IsNot());
                     }},
        ConditionRow{"NoKinds", "Flags=1\r\nOptions1=0\r\nOptions2=2147483648\r\n",
                     [](const CFolderCondition& c, const CSearchOptions& o) {
                         EXPECT_FALSE(c.IsEnabled());
                         // Kind bits are only ever set: the new search's own stay.
                         EXPECT_EQ(o.m_setSearchForTypes, CSearchOptions().m_setSearchForTypes);
                         EXPECT_FALSE(o.m_bPassBarriers);
                     }},
        ConditionRow{"OneKind", "Flags=9\r\nOptions1=4\r\nOptions2=0\r\n",
                     [](const CFolderCondition&, const CSearchOptions& o) {
                         // Options1=4 sets bit 2 alone, and what appears is kind 10: old bits go
                         // through a table and are not copied by position. The expected set starts
                         // from a new search because its own kinds remain.
                         auto expected = CSearchOptions().m_setSearchForTypes;
                         expected.set(10);
                         EXPECT_EQ(o.m_setSearchForTypes, expected);
                     }},
        ConditionRow{"Created", "Flags=10\r\nFromDate=" + std::to_string((2001 << 16) | (2 << 8) | 3) +
                                    "\r\nToDate=" + std::to_string((2002 << 16) | (12 << 8) | 31) + "\r\n",
                     [](const CFolderCondition&, const CSearchOptions& o) {
                         // A date is packed as year * 65536 + month * 256 + day, so 3 February
                         // 2001 is 131137536 + 512 + 3 = 131138051.
                         EXPECT_TRUE(CDate(o.m_odtCreatedFrom) == CDate(2001, 2, 3));
                         EXPECT_TRUE(CDate(o.m_odtCreatedTo) == CDate(2002, 12, 31));
                         EXPECT_EQ(o.m_sKey, "");
                     }},
        ConditionRow{"Modified", "Flags=11\r\nFromDate=" + std::to_string((1999 << 16) | (7 << 8) | 1) + "\r\n",
                     [](const CFolderCondition&, const CSearchOptions& o) {
                         // The same FromDate entry lands in the modification range here, chosen by
                         // the type in Flags.
                         EXPECT_TRUE(CDate(o.m_odtModifiedFrom) == CDate(1999, 7, 1));
                     }},
        // Flags 7: the type -1, converted all the same as an empty search.
        ConditionRow{"UnknownType", "Flags=7\r\nSearchString=<x>\r\n",
                     [](const CFolderCondition& c, const CSearchOptions& o) {
                         EXPECT_FALSE(c.IsEnabled());
                         EXPECT_EQ(o.m_sKey, "");
                     }}),
    [](const auto& info) { return info.param.name; });

TEST(OldFolders, AHugeConditionCountCostsNothing)
{
    Loaded loaded;
    const int before = loaded.Folders().GetVisibleFolderCount();
    // Both counts fit a signed 32-bit integer, so they arrive as huge positive numbers, yet the
    // file has one folder section and no condition section. The work must follow what the file
    // holds; a loop or an allocation sized by the counts would stall the test or exhaust memory.
    ASSERT_EQ(loaded.Load("[Folders]\r\nNumberOfFolders=2000000000\r\n\r\n"
                          "[Folder0]\r\nName=<F>\r\nNumberOfConditions=2000000000\r\nPathSize=5000\r\n\r\n"),
              S_OK);
    ASSERT_EQ(loaded.Folders().GetVisibleFolderCount(), before + 1);
    // The exact number of conditions is left open; what matters is that it stays small despite the
    // count of two billion.
    EXPECT_LE(loaded.Folders().GetVisibleFolder(before)->GetConditionCount(), 10u);
}

}  // namespace
