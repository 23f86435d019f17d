/*
 * Exercises the spelling library through its public calls: checking single words, keeping a user
 * dictionary in a file, and splitting a line into words. Two tables of cases feed the
 * parameterised suites, while the other tests are sequences in which the selected dictionary and
 * the words added so far decide what the next call returns. Calls report success as non-zero, so
 * expectations compare with 0 instead of a fixed value.
 */
#include "platform/spell32/spell32.h"

#include "platform/spell32/tests/spelltest.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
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
    // The verdict comes back twice, as return value and as flag, and both must agree: "recieve"
    // gives 0 with SPELL_WORD_WRONG set.
    EXPECT_EQ((result.dwFlags & SPELL_WORD_WRONG) != 0, !GetParam().correct);
}

// The bytes C3 A9 are an accented e in UTF-8, while a lone E9 is an incomplete sequence and counts
// as wrong. "Quillbox" must stay unknown here, because the user dictionary test starts from that.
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
    // Each word is followed by a comma, the last one too, in the order added; the repeated
    // "Quillbox" left one entry.
    EXPECT_EQ(ReadFile(path), "Quillbox,brelmontish,Z\xC3\xBCrichish,");
    EXPECT_NE(SpellCheckWord("Z\xC3\xBCrichish", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("Quillbox", 0, nullptr, nullptr), 0);
    // A stored word also passes in all capitals or with a leading capital.
    EXPECT_NE(SpellCheckWord("QUILLBOX", 0, nullptr, nullptr), 0);
    EXPECT_NE(SpellCheckWord("Brelmontish", 0, nullptr, nullptr), 0);
    EXPECT_EQ(SpellCheckWord("quillbox", 0, nullptr, nullptr), 0);   // the capital is part of the word

    EXPECT_NE(SpellDeleteWord("Quillbox"), 0);
    // The first deletion took the word out, so a second finds nothing and returns 0.
    EXPECT_EQ(SpellDeleteWord("Quillbox"), 0);
    EXPECT_EQ(ReadFile(path), "brelmontish,Z\xC3\xBCrichish,");
    EXPECT_EQ(SpellCheckWord("Quillbox", 0, nullptr, nullptr), 0);

    std::string previous;
    // A null path deselects, and the second argument receives the path that was selected until
    // then.
    EXPECT_NE(SpellSelectUserDictionary(nullptr, &previous), 0);
    EXPECT_EQ(previous, path);
    EXPECT_EQ(SpellCheckWord("brelmontish", 0, nullptr, nullptr), 0);
    EXPECT_EQ(SpellAddWord("brelmontish"), 0);   // nothing selected
}

TEST_F(SpellTest, WordsThatCannotBeStoredAreRefused)
{
    std::string path = m_folder + "/mine.dic";
    ASSERT_NE(SpellSelectUserDictionary(path.c_str(), nullptr), 0);
    // A comma ends an entry in the file, so this would read back as two words.
    EXPECT_EQ(SpellAddWord("a,b"), 0);
    EXPECT_EQ(SpellAddWord("line\nbreak"), 0);
    EXPECT_EQ(SpellAddWord(""), 0);
    // With its terminating null this needs kSpellMaxWord + 1 bytes, one more than a word buffer
    // holds.
    EXPECT_EQ(SpellAddWord(std::string(kSpellMaxWord, 'x').c_str()), 0);
    EXPECT_FALSE(FileExists(path));
}

TEST_F(SpellTest, UnreadableDictionaryIsNotSelected)
{
    std::string large = m_folder + "/large.dic";
    WriteFile(large, std::string(static_cast<size_t>(kSpellMaxDictionaryBytes) + 1, 'a'));
    std::string previous = "unchanged";
    EXPECT_EQ(SpellSelectUserDictionary(m_folder.c_str(), &previous), 0);   // a folder
    // The output is overwritten even on failure, with an empty string as nothing was selected
    // before.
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
    // A word that could not be written must not linger in memory either, while those loaded
    // earlier still count.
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
    // Position goes in as the place to search from and comes out as the word's start, so the loop
    // must add the length itself. For "Hello, world!" it goes 0, then from 5 to 7, then 12, where
    // no word is left.
    while (SpellParseLine(line, word, &position, &length, -1) > 0) {
        EXPECT_EQ(std::string(line + position, static_cast<size_t>(length)), word);
        words.push_back(word);
        position += length;
    }
    EXPECT_EQ(length, 0);
    EXPECT_EQ(word[0], '\0');
    EXPECT_EQ(words, GetParam().words);
}

// The literal after FF is split because c and d are hex digits and would otherwise join the
// escape.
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
    // The result is the offset just past the word, here 3, where the limit cuts it.
    EXPECT_EQ(SpellParseLine("abcdef ghi", word, &position, &length, 3), 3);
    EXPECT_STREQ(word, "abc");

    std::string longWord;
    for (int i = 0; i < kSpellMaxWord; ++i)
        longWord += "\xC3\xA9";   // two bytes each
    position = 0;
    EXPECT_EQ(SpellParseLine(longWord.c_str(), word, &position, &length, -1), static_cast<int>(longWord.size()));
    EXPECT_EQ(length, static_cast<int>(longWord.size()));
    // The null leaves kSpellMaxWord - 1 bytes, an odd number when kSpellMaxWord is even, so the
    // last letter that would be halved is dropped whole. Only the copy is cut: the length still
    // covers the full word, letting a caller step over it.
    EXPECT_EQ(std::string(word), longWord.substr(0, kSpellMaxWord - 2));
}

}  // namespace
