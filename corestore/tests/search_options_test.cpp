// Search options through the settings file: what a fresh object writes,
// round trips of every field, the bit texts and the case switch.
#include "corestore/search/Search.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Saves search options to a settings file and reads them back, the flag given to CIniFile choosing
// which way ReadWriteINI moves the fields: true to write, false to read. The fixture holds the one
// path that writer and reader share, and a test that reads must Save through the first file before
// it Loads the second. RoundTrip does this for a whole options object, while other tests put a
// single key in by hand so that they control the exact text the reader meets.
class SearchOptionsIni : public ::testing::Test {
protected:
    SearchOptionsIni() : m_Path(testsupport::MakeTempFolder("searchopts") + "/Quillbox.ini") {}

    // The options written, saved, and read back by a reading settings file.
    CSearchOptions RoundTrip(CSearchOptions options, CSearchOptions into = CSearchOptions())
    {
        // The options came in by value, so whatever ReadWriteINI does to them stays in this copy
        // and cannot reach the caller's object.
        CIniFile out(m_Path, true);
        options.ReadWriteINI(out, "Search");
        EXPECT_TRUE(out.Save(m_Path));
        CIniFile in(m_Path, false);
        EXPECT_TRUE(in.Load(m_Path));
        // Unless the caller passes another start, the target is a fresh object, so a value here
        // that is not its default must have come from the file.
        into.ReadWriteINI(in, "Search");
        return into;
    }
    std::string m_Path;
};

TEST_F(SearchOptionsIni, AFreshObjectWritesOnlyWhatDiffersFromTheDefaults)
{
    CIniFile out(m_Path, true);
    CSearchOptions options;
    options.ReadWriteINI(out, "Search");
    // IsKeyExists takes no section name, so the section has to be selected before the keys are
    // probed.
    out.SetSection("Search");
    std::vector<std::string> written;
    for (const char* key :
         {"SearchType", "m_bCaseSensitive", "m_bWholeWordsOnly", "m_bText", "m_bCaption", "m_bPassBarriers",
          "m_bAllTopics", "m_bWithinCurrentFilter", "m_bClosedFiles", "m_bWhenWasItModified", "m_odtModifiedFrom",
          "m_odtModifiedTo", "m_bWhenWasItCreated", "m_odtCreatedFrom", "m_odtCreatedTo", "m_bItemSizeRange",
          "m_iItemSize_Min", "m_iItemSize_Max", "m_bSearchForTypes", "m_bSearchInside", "m_idBase", "m_sKey",
          "m_setSearchForTypes", "m_setSearchInside"})
        if (out.IsKeyExists(key))
            written.push_back(key);
    // The keys were probed in a fixed order, so one comparison catches a missing key as well as an
    // extra one.
    EXPECT_EQ(written, (std::vector<std::string>{"m_bAllTopics", "m_odtModifiedFrom", "m_odtModifiedTo",
                                                 "m_odtCreatedFrom", "m_odtCreatedTo", "m_bSearchInside",
                                                 "m_idBase"}));
}

TEST_F(SearchOptionsIni, EveryFieldComesBackAndCaseDoesNot)
{
    CSearchOptions options;
    options.m_eSearchType = CSearchOptions::stQuery;
    options.m_bCaseSensitive = true;
    options.m_bWholeWordsOnly = true;
    options.m_bText = false;
    options.m_bPassBarriers = true;
    options.m_bWhenWasItModified = true;
    options.m_odtModifiedFrom = COleDateTime(2010, 3, 1, 0, 0, 0);
    options.m_iItemSize_Min = 7;
    options.m_iItemSize_Max = -1;
    options.m_bSearchForTypes = true;
    options.m_setSearchForTypes.reset(SET_EMAIL_BODY);
    options.m_setSearchInside.reset(SCT_CALENDAR);
    options.m_sKey = "roses OR tulips";
    options.m_idBase.SetIDString("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    CSearchOptions back = RoundTrip(options);
    EXPECT_EQ(back.m_eSearchType, CSearchOptions::stQuery);
    EXPECT_FALSE(back.m_bCaseSensitive) << "options from the settings are never case-sensitive";
    EXPECT_TRUE(back.m_bWholeWordsOnly);
    EXPECT_FALSE(back.m_bText);
    EXPECT_TRUE(back.m_bPassBarriers);
    EXPECT_TRUE(back.m_bWhenWasItModified);
    EXPECT_TRUE(IsSameTime(back.m_odtModifiedFrom, options.m_odtModifiedFrom));
    EXPECT_EQ(back.m_iItemSize_Min, 7);
    EXPECT_EQ(back.m_iItemSize_Max, -1);
    EXPECT_EQ(back.m_setSearchForTypes, options.m_setSearchForTypes);
    EXPECT_EQ(back.m_setSearchInside, options.m_setSearchInside);
    EXPECT_EQ(back.m_sKey, "roses OR tulips");
    EXPECT_EQ(back.m_idBase, options.m_idBase);
    // Writing left the switch held in memory as it was.
    CIniFile out(m_Path, true);
    // RoundTrip wrote a copy, which would hide a change, so the object itself is written here
    // before its switch is checked.
    options.ReadWriteINI(out, "Search");
    EXPECT_TRUE(options.m_bCaseSensitive);
}

struct BitTextCase {
    const char* name;
    std::string text;
    unsigned long bits;
};

class SearchInsideBitText : public SearchOptionsIni, public ::testing::WithParamInterface<BitTextCase> {};

// The text goes into the file directly instead of through an options object, which lets a row hold
// characters other than 0 and 1.
TEST_P(SearchInsideBitText, ReadsAsTheCharactersSay)
{
    {
        CIniFile out(m_Path, true);
        out.SetSection("Search");
        std::string text = GetParam().text;
        out.Serialize("m_setSearchInside", text, std::string());
        ASSERT_TRUE(out.Save(m_Path));
    }
    CIniFile in(m_Path, false);
    ASSERT_TRUE(in.Load(m_Path));
    CSearchOptions options;
    options.ReadWriteINI(in, "Search");
    EXPECT_EQ(options.m_setSearchInside.to_ulong(), GetParam().bits);
}

// The first character is bit 0, a 0 clears its bit, another character sets it, and bits past the
// end of the text are set. So "x0x0" clears bits 1 and 3, which leaves 0xFF5 of the twelve, and
// the zeros at positions 8 and 10 of the last row leave 0xAFF.
INSTANTIATE_TEST_SUITE_P(Rows, SearchInsideBitText,
                         ::testing::Values(BitTextCase{"OneSetsAll", "1", 0xFFF},
                                           BitTextCase{"ZeroClearsTheFirst", "0", 0xFFE},
                                           BitTextCase{"OtherCharactersSet", "x0x0", 0xFF5},
                                           BitTextCase{"Default", "111111110101", 0xAFF}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchOptionsIni, AMissingSectionLeavesEveryFieldAlone)
{
    CIniFile out(m_Path, true);
    out.SetSection("Other");
    std::string value = "1";
    out.Serialize("x", value, std::string());
    ASSERT_TRUE(out.Save(m_Path));
    CIniFile in(m_Path, false);
    ASSERT_TRUE(in.Load(m_Path));
    CSearchOptions options;
    // These two values differ from those of a fresh object, so a read that reset the fields before
    // looking for the section would show.
    options.m_bCaseSensitive = true;
    options.m_sKey = "kept";
    options.ReadWriteINI(in, "Search");
    EXPECT_TRUE(options.m_bCaseSensitive);
    EXPECT_EQ(options.m_sKey, "kept");
}

}  // namespace
