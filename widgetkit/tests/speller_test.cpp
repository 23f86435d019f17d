/*
 * Tests the user's own word lists for the spell checker, from reading a single file up to merging
 * several for the spell library. A speller is given the paths, and ResetUserDict then builds one
 * merged file from them, selects it and makes one path the active dictionary; checking, adding and
 * deleting words come after that. Added words must end up in the active file exactly once, whether
 * they came through the speller or straight from the library. Some tests hold the speller in an
 * inner block, because its destruction is a step of its own: the merged file goes and nothing may
 * be written twice.
 */
#include "widgetkit/Speller.h"

#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "platform/spell32/tests/spelltest.h"
#include "tests/support/testfolders.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Counts matches that do not overlap, also inside longer words. The word must not be empty, since
// the search moves on by its length and would stay in one place.
int Count(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + word.size()))
        ++count;
    return count;
}

// ---- CUserDictionary ----------------------------------------------------------

struct SizeCase {
    const char* name;
    size_t bytes;
    // What Read returns: 1 for accepted, 0 for refused.
    int result;
};

class UserDictionarySize : public SpellTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UserDictionarySize, LargestAcceptedIs29952Bytes)
{
    std::string path = m_folder + "/size.dic";
    // A single run of letters without a comma, because the limit is on the bytes of the file and
    // not on its words.
    WriteFile(path, std::string(GetParam().bytes, 'w'));
    ui::CScopedHeadlessPrompt prompt;
    CUserDictionary dictionary;
    EXPECT_EQ(dictionary.Read(path), GetParam().result);
    auto records = prompt.GetRecords();
    if (GetParam().result) {
        EXPECT_TRUE(records.empty());
        // strlen reaches the full size, so the text is kept whole and is terminated right behind
        // its last byte, even at the limit.
        EXPECT_EQ(std::strlen(dictionary.GetUserList()), GetParam().bytes);
    } else {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "User dictionary too large.");
        EXPECT_EQ(records[0].owner, nullptr);
        EXPECT_EQ(records[0].type, MB_OK);
        // A refused file leaves an empty list and not its first part.
        EXPECT_STREQ(dictionary.GetUserList(), "");
    }
}

// 29952 is the last size accepted and 29953 the first refused. An empty file is valid and raises
// no box.
INSTANTIATE_TEST_SUITE_P(Sizes, UserDictionarySize,
                         ::testing::Values(SizeCase{"largest", 29952, 1}, SizeCase{"oneTooMany", 29953, 0},
                                           SizeCase{"empty", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellTest, UserDictionaryWordsSkipEmptyPieces)
{
    std::string path = m_folder + "/words.dic";
    // Commas at the start, in a row and at the end each make empty pieces; three words remain.
    WriteFile(path, ",,alpha,,,beta,gamma,,");
    CUserDictionary dictionary;
    ASSERT_EQ(dictionary.Read(path), 1);
    // The entry already there must survive, since FillList appends to the list it is given.
    std::vector<std::string> list{"before"};
    dictionary.FillList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"before", "alpha", "beta", "gamma"}));
    dictionary.Release();
    // After Release the list is still a readable empty string.
    EXPECT_STREQ(dictionary.GetUserList(), "");
}

TEST_F(SpellTest, MissingUserDictionaryIsEmptyAndAFolderIsAnError)
{
    ui::CScopedHeadlessPrompt prompt;
    CUserDictionary dictionary;
    // A missing file counts as an empty dictionary and is passed over in silence, so a path may be
    // listed before its file exists.
    EXPECT_EQ(dictionary.Read(m_folder + "/none.dic"), 1);
    EXPECT_STREQ(dictionary.GetUserList(), "");
    EXPECT_TRUE(prompt.GetRecords().empty());

    // A folder does exist but cannot be read as a file, so it fails with a box of its own.
    EXPECT_EQ(dictionary.Read(m_folder), 0);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Error reading the user dictionary file");
}

// ---- CSpeller ---------------------------------------------------------------------

struct RemoveCase {
    const char* name;
    std::vector<std::string> entries;
    int index;
    std::string left;   // "!" when it raises
};

class RemoveUserDictionary : public ::testing::TestWithParam<RemoveCase> {};

// Removes one entry by its zero-based index and compares the joined text, so a separator left at
// the front or the end would show up.
TEST_P(RemoveUserDictionary, RemovesOneEntryWithItsSeparator)
{
    CSpeller speller;
    speller.SetUserDictionaries(GetParam().entries);
    std::string before = speller.GetUserDictionaries();
    if (GetParam().left == "!") {
        // A bad index trips the pos1 assertion as well as raising, so it is announced as expected.
        // The list must be the same afterwards as before.
        testsupport::CExpectedAssertions outside({"pos1"});
        EXPECT_THROW(speller.RemoveUserDictionary(GetParam().index), CQBXException);
        EXPECT_EQ(speller.GetUserDictionaries(), before);
    } else {
        speller.RemoveUserDictionary(GetParam().index);
        EXPECT_EQ(speller.GetUserDictionaries(), GetParam().left);
    }
}

// From a, b, c the removal of index 1 gives a and c with one separator between them. An index
// equal to the number of entries is already out of range, as is 0 on an empty list.
INSTANTIATE_TEST_SUITE_P(Lists, RemoveUserDictionary,
                         ::testing::Values(RemoveCase{"firstOfTwo", {"a", "b"}, 0, "b"},
                                           RemoveCase{"secondOfTwo", {"a", "b"}, 1, "a"},
                                           RemoveCase{"middleOfThree", {"a", "b", "c"}, 1, "a\rc"},
                                           RemoveCase{"onlyOne", {"a"}, 0, ""},
                                           RemoveCase{"pastTwo", {"a", "b"}, 2, "!"},
                                           RemoveCase{"pastOne", {"a"}, 1, "!"},
                                           RemoveCase{"emptyList", {}, 0, "!"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Speller, ListOfDictionariesIsSeparatedByCr)
{
    CSpeller speller;
    // The empty path is skipped, so no two separators follow each other.
    speller.SetUserDictionaries({"/a.dic", "", "/b.dic"});
    speller.AddUserDictionary("/c.dic");
    EXPECT_EQ(speller.GetUserDictionaries(), "/a.dic\r/b.dic\r/c.dic");
    // This overload replaces what the list held, unlike FillList of the user dictionary.
    std::vector<std::string> list{"old"};
    speller.GetUserDictionaries(list);
    EXPECT_EQ(list, (std::vector<std::string>{"/a.dic", "/b.dic", "/c.dic"}));
    // The first path added after clearing must not get a separator in front.
    speller.ClearUserDictionaries();
    speller.AddUserDictionary("/d.dic");
    EXPECT_EQ(speller.GetUserDictionaries(), "/d.dic");
}

TEST_F(SpellTest, MergedDictionaryHoldsEveryUserDictionary)
{
    std::string first = m_folder + "/first.dic";
    std::string second = m_folder + "/second.dic";
    WriteFile(first, "Quillbox,");
    WriteFile(second, "Brelmont,zyxwordy,");
    CSpeller speller;
    // The missing file in the middle must stop neither the merge nor the reading of the file after
    // it, and must not be created.
    speller.SetUserDictionaries({first, m_folder + "/missing.dic", second});
    // There is no merged file until the first ResetUserDict.
    EXPECT_EQ(speller.GetMergedDictionary(), "");
    ASSERT_NE(speller.ResetUserDict(first.c_str()), 0);
    EXPECT_FALSE(speller.GetDictError());
    // One word from the first file, two from the second, and receive from the library's own
    // dictionary. The near miss below shows that not just any word is accepted.
    for (const char* word : {"Quillbox", "Brelmont", "zyxwordy", "receive"})
        EXPECT_NE(speller.SpellWord(word, 0, nullptr, nullptr), 0) << word;
    EXPECT_EQ(speller.SpellWord("zyxwordz", 0, nullptr, nullptr), 0);
    // The user's own files are not changed by merging.
    EXPECT_EQ(ReadFile(first), "Quillbox,");
    EXPECT_EQ(ReadFile(second), "Brelmont,zyxwordy,");
    EXPECT_FALSE(FileExists(m_folder + "/missing.dic"));

    std::string merged = speller.GetMergedDictionary();
    EXPECT_TRUE(FileExists(merged));
    std::string old;
    // The optional second argument receives the path that was active until now.
    ASSERT_NE(speller.ResetUserDict(second.c_str(), &old), 0);
    EXPECT_EQ(old, first);
    EXPECT_EQ(speller.GetActiveDictionary(), second);
    EXPECT_FALSE(FileExists(merged));   // the previous one is gone
}

TEST_F(SpellTest, AddedWordReachesActiveDictionaryOnce)
{
    std::string active = m_folder + "/active.dic";
    std::string other = m_folder + "/other.dic";
    WriteFile(active, "Quillbox,");
    WriteFile(other, "Brelmont,");
    std::string merged;
    {
        CSpeller speller;
        speller.SetUserDictionaries({active, other});
        ASSERT_NE(speller.ResetUserDict(active.c_str()), 0);
        // The path is copied out while the speller exists, to check after the block that the file
        // is gone.
        merged = speller.GetMergedDictionary();
        EXPECT_NE(speller.ToUserDict("zyxwordy"), 0);
        EXPECT_NE(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);   // the merged one is selected
        // The word is written to the active file at once, with its comma, and to no other user
        // dictionary.
        EXPECT_EQ(ReadFile(active), "Quillbox,zyxwordy,");
        EXPECT_EQ(ReadFile(other), "Brelmont,");
        // A rebuild saves what is new since the snapshot: nothing here.
        ASSERT_NE(speller.ResetUserDict(), 0);
        EXPECT_EQ(Count(ReadFile(active), "zyxwordy"), 1);
        EXPECT_NE(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);
    }
    // Destroying the speller must not save the word a second time.
    EXPECT_EQ(Count(ReadFile(active), "zyxwordy"), 1);
    EXPECT_FALSE(FileExists(merged));
}

TEST_F(SpellTest, WordsTheLibraryAddedToTheMergedDictionaryAreSavedOnce)
{
    std::string active = m_folder + "/active.dic";
    WriteFile(active, "Quillbox,");
    {
        CSpeller speller;
        speller.SetUserDictionaries({active});
        ASSERT_NE(speller.ResetUserDict(active.c_str()), 0);
        // As the library's own checking dialog does: into the selected one.
        ASSERT_NE(SpellAddWord("zyxwordy"), 0);
        // The library wrote to the merged file alone, so the active one does not know the word
        // until the next rebuild compares the two.
        EXPECT_EQ(ReadFile(active), "Quillbox,");
        ASSERT_NE(speller.ResetUserDict(), 0);
        EXPECT_EQ(ReadFile(active), "Quillbox,zyxwordy,");
        // The second rebuild starts from a new snapshot that already holds the word, so it has
        // nothing to save.
        ASSERT_NE(speller.ResetUserDict(), 0);
    }
    EXPECT_EQ(ReadFile(active), "Quillbox,zyxwordy,");
}

TEST_F(SpellTest, DeletedWordLeavesEveryDictionary)
{
    std::string active = m_folder + "/active.dic";
    WriteFile(active, "Quillbox,zyxwordy,");
    {
        CSpeller speller;
        speller.SetUserDictionaries({active});
        ASSERT_NE(speller.ResetUserDict(active.c_str()), 0);
        EXPECT_NE(speller.DelUserWord("zyxwordy"), 0);
        EXPECT_EQ(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);
        // Gone from the active file as well as from the merged one; otherwise the next merge would
        // bring the word back.
        EXPECT_EQ(ReadFile(active), "Quillbox,");
    }
    // Closing the speller must not take the deleted word for a new one and write it back.
    EXPECT_EQ(ReadFile(active), "Quillbox,");
}

TEST_F(SpellTest, WithoutActiveDictionaryNothingIsAdded)
{
    CSpeller speller;
    // A reset without any user dictionary succeeds, but leaves no active file, so the word has
    // nowhere to go and adding returns 0.
    ASSERT_NE(speller.ResetUserDict(), 0);
    EXPECT_EQ(speller.ToUserDict("zyxwordy"), 0);
}

TEST_F(SpellTest, TooLargeUserDictionaryIsReportedAndLeftOut)
{
    testsupport::CExpectedAssertions provoked({"bOk"});   // on purpose
    std::string large = m_folder + "/large.dic";
    std::string good = m_folder + "/good.dic";
    // 9 bytes for the word and its comma plus 30000 letters make 30009, above the limit of 29952.
    // The known word stands at the front, so a file cut to size instead of left out would be
    // noticed.
    WriteFile(large, "zyxwordy," + std::string(30000, 'a'));
    WriteFile(good, "Quillbox,");
    ui::CScopedHeadlessPrompt prompt;
    CSpeller speller;
    speller.SetUserDictionaries({large, good});
    // One refused file does not make the reset fail; the good one is still merged and active.
    ASSERT_NE(speller.ResetUserDict(good.c_str()), 0);
    EXPECT_NE(speller.SpellWord("Quillbox", 0, nullptr, nullptr), 0);
    EXPECT_EQ(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);
    auto records = prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].text, "User dictionary too large.");
    EXPECT_EQ(ReadFile(large).size(), 30009u);   // never rewritten
}

}  // namespace
