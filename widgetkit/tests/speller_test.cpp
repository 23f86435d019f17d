#include "widgetkit/Speller.h"

#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testsupport::FileExists;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The library's selected dictionary is process-wide: every test leaves
// nothing selected.
class SpellTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(SpellGetMainDictionary().empty()) << "hunspell-en-us is missing"; }
    void TearDown() override { SpellSelectUserDictionary(nullptr, nullptr); }

    std::string m_folder = MakeTempFolder("spell");
};

int Count(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + word.size()))
        ++count;
    return count;
}

// ---- The library ------------------------------------------------------------------

struct WordCase {
    const char* name;
    const char* word;
    bool correct;
};

class MainDictionary : public SpellTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(MainDictionary, ChecksAgainstHunspellEnUs)
{
    StrStResult result;
    int ok = SpellCheckWord(GetParam().word, 0, nullptr, &result);
    EXPECT_EQ(ok != 0, GetParam().correct);
    EXPECT_EQ((result.dwFlags & SPELL_WORD_WRONG) != 0, !GetParam().correct);
}

INSTANTIATE_TEST_SUITE_P(Words, MainDictionary,
                         ::testing::Values(WordCase{"plain", "receive", true}, WordCase{"misspelt", "recieve", false},
                                           WordCase{"american", "color", true}, WordCase{"british", "colour", false},
                                           WordCase{"capitalised", "Receive", true},
                                           WordCase{"affixed", "receiving", true},
                                           WordCase{"contraction", "don't", true},
                                           WordCase{"typographicApostrophe", "don\xE2\x80\x99t", true},
                                           WordCase{"unaccented", "cafe", true},
                                           WordCase{"accentedNotInEnUs", "caf\xC3\xA9", false},
                                           WordCase{"invalidUtf8", "caf\xE9", false}, WordCase{"empty", "", false},
                                           WordCase{"unknownName", "Quillbox", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellTest, SelectedUserDictionaryAddsWordsAndKeepsThemInItsFile)
{
    std::string path = m_folder + "/mine.dic";
    ASSERT_NE(SpellSelectUserDictionary(path.c_str(), nullptr), 0);   // missing: empty
    EXPECT_EQ(SpellCheckWord("Quillbox", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellAddWord("Quillbox"), 0);
    EXPECT_NE(SpellAddWord("Quillbox"), 0);   // held already: not written twice
    EXPECT_NE(SpellAddWord("brelmontish"), 0);
    EXPECT_NE(SpellAddWord("Z\xC3\xBCrichish"), 0);
    EXPECT_EQ(ReadFile(path), "Quillbox,brelmontish,Z\xC3\xBCrichish,");
    EXPECT_NE(SpellCheckWord("Z\xC3\xBCrichish", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("Quillbox", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("QUILLBOX", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("Brelmontish", 0, nullptr, nullptr), 0);
    EXPECT_EQ(SpellCheckWord("quillbox", 0, nullptr, nullptr), 0);   // the capital is part of the word

    EXPECT_NE(SpellDeleteWord("Quillbox"), 0);
    EXPECT_EQ(SpellDeleteWord("Quillbox"), 0);
    EXPECT_EQ(ReadFile(path), "brelmontish,Z\xC3\xBCrichish,");
    EXPECT_EQ(SpellCheckWord("Quillbox", 0, nullptr, nullptr), 0);

    std::string previous;
    EXPECT_NE(SpellSelectUserDictionary(nullptr, &previous), 0);
    EXPECT_EQ(previous, path);
    EXPECT_EQ(SpellCheckWord("brelmontish", 0, nullptr, nullptr), 0);
    EXPECT_EQ(SpellAddWord("brelmontish"), 0);   // nothing selected
}

TEST_F(SpellTest, WordsThatCannotBeStoredAreRefused)
{
    std::string path = m_folder + "/mine.dic";
    ASSERT_NE(SpellSelectUserDictionary(path.c_str(), nullptr), 0);
    EXPECT_EQ(SpellAddWord("a,b"), 0);
    EXPECT_EQ(SpellAddWord("line\nbreak"), 0);
    EXPECT_EQ(SpellAddWord(""), 0);
    EXPECT_EQ(SpellAddWord(std::string(kSpellMaxWord, 'x').c_str()), 0);
    EXPECT_FALSE(FileExists(path));
}

TEST_F(SpellTest, UnreadableDictionaryIsNotSelected)
{
    std::string large = m_folder + "/large.dic";
    WriteFile(large, std::string(static_cast<size_t>(kSpellMaxDictionaryBytes) + 1, 'a'));
    std::string previous = "unchanged";
    EXPECT_EQ(SpellSelectUserDictionary(m_folder.c_str(), &previous), 0);   // a folder
    EXPECT_EQ(previous, "");
    EXPECT_EQ(SpellSelectUserDictionary(large.c_str(), nullptr), 0);
    EXPECT_EQ(SpellAddWord("word"), 0);
}

TEST_F(SpellTest, FailedWriteLeavesDictionaryAsItWas)
{
    std::string folder = m_folder + "/sub";
    std::filesystem::create_directory(folder);
    std::string path = folder + "/mine.dic";
    WriteFile(path, "kept,");
    ASSERT_NE(SpellSelectUserDictionary(path.c_str(), nullptr), 0);
    std::filesystem::remove_all(folder);   // nowhere to write now
    EXPECT_EQ(SpellAddWord("zyxlost"), 0);
    EXPECT_EQ(SpellCheckWord("zyxlost", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("kept", 0, nullptr, nullptr), 0);
}

struct ParseCase {
    const char* name;
    const char* line;
    std::vector<std::string> words;
};

class ParseLine : public SpellTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseLine, SplitsIntoWords)
{
    const char* line = GetParam().line;
    std::vector<std::string> words;
    int position = 0;
    char word[kSpellMaxWord];
    int length = 0;
    while (SpellParseLine(line, word, &position, &length, -1) > 0) {
        EXPECT_EQ(std::string(line + position, static_cast<size_t>(length)), word);
        words.push_back(word);
        position += length;
    }
    EXPECT_EQ(length, 0);
    EXPECT_EQ(word[0], '\0');
    EXPECT_EQ(words, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLine,
    ::testing::Values(ParseCase{"plain", "Hello, world!", {"Hello", "world"}},
                      ParseCase{"apostropheInside", "don't 'quote' it", {"don't", "quote", "it"}},
                      ParseCase{"typographicApostrophe", "it\xE2\x80\x99s \xE2\x80\x98x\xE2\x80\x99", {"it\xE2\x80\x99s", "x"}},
                      ParseCase{"accented", "na\xC3\xAFve caf\xC3\xA9\xC2\xA0ok", {"na\xC3\xAFve", "caf\xC3\xA9", "ok"}},
                      ParseCase{"digits", "route 66 and B2B", {"route", "66", "and", "B2B"}},
                      ParseCase{"dashes", "well\xE2\x80\x94known-ish", {"well", "known", "ish"}},
                      ParseCase{"invalidBytes", "ab\xFF" "cd", {"ab", "cd"}},
                      ParseCase{"nothing", " ,.;  ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellTest, ParseLineStopsAtTheGivenLengthAndCutsLongWords)
{
    int position = 0;
    int length = 0;
    char word[kSpellMaxWord];
    EXPECT_EQ(SpellParseLine("abcdef ghi", word, &position, &length, 3), 3);
    EXPECT_STREQ(word, "abc");

    std::string longWord;
    for (int i = 0; i < kSpellMaxWord; ++i)
        longWord += "\xC3\xA9";   // two bytes each
    position = 0;
    EXPECT_EQ(SpellParseLine(longWord.c_str(), word, &position, &length, -1), static_cast<int>(longWord.size()));
    EXPECT_EQ(length, static_cast<int>(longWord.size()));
    EXPECT_EQ(std::string(word), longWord.substr(0, kSpellMaxWord - 2));
}

// ---- CUserDictionary ----------------------------------------------------------

struct SizeCase {
    const char* name;
    size_t bytes;
    int result;
};

class UserDictionarySize : public SpellTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UserDictionarySize, LargestAcceptedIs29952Bytes)
{
    std::string path = m_folder + "/size.dic";
    WriteFile(path, std::string(GetParam().bytes, 'w'));
    ui::CScopedHeadlessPrompt prompt;
    CUserDictionary dictionary;
    EXPECT_EQ(dictionary.Read(path), GetParam().result);
    auto records = prompt.GetRecords();
    if (GetParam().result) {
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(std::strlen(dictionary.GetUserList()), GetParam().bytes);
    } else {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "User dictionary too large.");
        EXPECT_EQ(records[0].owner, nullptr);
        EXPECT_EQ(records[0].type, MB_OK);
        EXPECT_STREQ(dictionary.GetUserList(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UserDictionarySize,
                         ::testing::Values(SizeCase{"largest", 29952, 1}, SizeCase{"oneTooMany", 29953, 0},
                                           SizeCase{"empty", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpellTest, UserDictionaryWordsSkipEmptyPieces)
{
    std::string path = m_folder + "/words.dic";
    WriteFile(path, ",,alpha,,,beta,gamma,,");
    CUserDictionary dictionary;
    ASSERT_EQ(dictionary.Read(path), 1);
    std::vector<std::string> list{"before"};
    dictionary.FillList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"before", "alpha", "beta", "gamma"}));
    dictionary.Release();
    EXPECT_STREQ(dictionary.GetUserList(), "");
}

TEST_F(SpellTest, MissingUserDictionaryIsEmptyAndAFolderIsAnError)
{
    ui::CScopedHeadlessPrompt prompt;
    CUserDictionary dictionary;
    EXPECT_EQ(dictionary.Read(m_folder + "/none.dic"), 1);
    EXPECT_STREQ(dictionary.GetUserList(), "");
    EXPECT_TRUE(prompt.GetRecords().empty());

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

TEST_P(RemoveUserDictionary, RemovesOneEntryWithItsSeparator)
{
    CSpeller speller;
    speller.SetUserDictionaries(GetParam().entries);
    std::string before = speller.GetUserDictionaries();
    if (GetParam().left == "!") {
        EXPECT_THROW(speller.RemoveUserDictionary(GetParam().index), CQBXException);
        EXPECT_EQ(speller.GetUserDictionaries(), before);
    } else {
        speller.RemoveUserDictionary(GetParam().index);
        EXPECT_EQ(speller.GetUserDictionaries(), GetParam().left);
    }
}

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
    speller.SetUserDictionaries({"/a.dic", "", "/b.dic"});
    speller.AddUserDictionary("/c.dic");
    EXPECT_EQ(speller.GetUserDictionaries(), "/a.dic\r/b.dic\r/c.dic");
    std::vector<std::string> list{"old"};
    speller.GetUserDictionaries(list);
    EXPECT_EQ(list, (std::vector<std::string>{"/a.dic", "/b.dic", "/c.dic"}));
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
    speller.SetUserDictionaries({first, m_folder + "/missing.dic", second});
    EXPECT_EQ(speller.GetMergedDictionary(), "");
    ASSERT_NE(speller.ResetUserDict(first.c_str()), 0);
    EXPECT_FALSE(speller.GetDictError());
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
        merged = speller.GetMergedDictionary();
        EXPECT_NE(speller.ToUserDict("zyxwordy"), 0);
        EXPECT_NE(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);   // the merged one is selected
        EXPECT_EQ(ReadFile(active), "Quillbox,zyxwordy,");
        EXPECT_EQ(ReadFile(other), "Brelmont,");
        // A rebuild saves what is new since the snapshot: nothing here.
        ASSERT_NE(speller.ResetUserDict(), 0);
        EXPECT_EQ(Count(ReadFile(active), "zyxwordy"), 1);
        EXPECT_NE(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);
    }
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
        EXPECT_EQ(ReadFile(active), "Quillbox,");
        ASSERT_NE(speller.ResetUserDict(), 0);
        EXPECT_EQ(ReadFile(active), "Quillbox,zyxwordy,");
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
        EXPECT_EQ(ReadFile(active), "Quillbox,");
    }
    EXPECT_EQ(ReadFile(active), "Quillbox,");
}

TEST_F(SpellTest, WithoutActiveDictionaryNothingIsAdded)
{
    CSpeller speller;
    ASSERT_NE(speller.ResetUserDict(), 0);
    EXPECT_EQ(speller.ToUserDict("zyxwordy"), 0);
}

TEST_F(SpellTest, TooLargeUserDictionaryIsReportedAndLeftOut)
{
    std::string large = m_folder + "/large.dic";
    std::string good = m_folder + "/good.dic";
    WriteFile(large, "zyxwordy," + std::string(30000, 'a'));
    WriteFile(good, "Quillbox,");
    ui::CScopedHeadlessPrompt prompt;
    CSpeller speller;
    speller.SetUserDictionaries({large, good});
    ASSERT_NE(speller.ResetUserDict(good.c_str()), 0);
    EXPECT_NE(speller.SpellWord("Quillbox", 0, nullptr, nullptr), 0);
    EXPECT_EQ(speller.SpellWord("zyxwordy", 0, nullptr, nullptr), 0);
    auto records = prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].text, "User dictionary too large.");
    EXPECT_EQ(ReadFile(large).size(), 30009u);   // never rewritten
}

}  // namespace
