/*
 * Checks the text that BuildNumber writes for list labels: arabic numbers, letters, roman numerals
 * and bullet symbols, with an optional prefix and suffix. The calls share one convention: the
 * caller owns the buffer, and the cursor moves on past the written text, so that a later call can
 * carry on from there. Buffers are mostly filled with 'Z' beforehand, which shows where a call
 * wrote and where it stopped. The last tests take the roman helpers on their own, since they treat
 * numbers out of range differently from BuildNumber.
 */
#include "plaintools/BulletsAndNumbering.h"

#include "tests/support/timetest.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A prefix or suffix of 0 means that no character is written in that place.
struct NumberRow {
    const char* name;
    int style;
    int number;
    char prefix;
    char suffix;
    const char* expected;
    DWORD attribute;   // what the attribute word holds afterwards
};

class BuildNumberCases : public ::testing::TestWithParam<NumberRow> {};

// Shares no value with the 0x40 and 0x80 that bullets set, so the number rows prove that the word
// is left alone and the bullet rows that it is replaced, not combined with the old bits.
constexpr DWORD kCallersAttribute = 0x1234;

TEST_P(BuildNumberCases, WritesTheText)
{
    const NumberRow& row = GetParam();
    char buffer[40];
    std::memset(buffer, 'Z', sizeof buffer);
    char* cursor = buffer;
    DWORD attribute = kCallersAttribute;
    EXPECT_TRUE(BuildNumber(cursor, row.number, row.style, row.prefix, row.suffix, attribute));
    EXPECT_STREQ(buffer, row.expected);
    EXPECT_EQ(cursor, buffer + std::strlen(row.expected));   // left on the terminator
    EXPECT_EQ(attribute, row.attribute);
}

// Letters repeat after 26: 28 gives (28 - 1) % 26 = 1, the letter b, written 27 / 26 + 1 = 2
// times. Ten letters are the limit, so 260 still fits and 261 becomes "*". The star takes the
// place of the number alone; prefix and suffix stay around it.
INSTANTIATE_TEST_SUITE_P(
    Rows, BuildNumberCases,
    ::testing::Values(NumberRow{"arabicWithFullStop", ntArabic, 12, 0, '.', "12.", kCallersAttribute},
                      NumberRow{"arabicNegativeInBrackets", ntArabic, -7, '(', ')', "(-7)", kCallersAttribute},
                      NumberRow{"smallLetters", ntLowerLetters, 28, 0, 0, "bb", kCallersAttribute},
                      NumberRow{"capitalDoubled", ntUpperLetters, 52, 0, 0, "ZZ", kCallersAttribute},
                      NumberRow{"capitalTripled", ntUpperLetters, 53, 0, 0, "AAA", kCallersAttribute},
                      NumberRow{"capitalLargest", ntUpperLetters, 260, 0, 0, "ZZZZZZZZZZ", kCallersAttribute},
                      NumberRow{"capitalTooLarge", ntUpperLetters, 261, 0, 0, "*", kCallersAttribute},
                      NumberRow{"lettersBelowOne", ntLowerLetters, 0, '[', ']', "[*]", kCallersAttribute},
                      NumberRow{"roman", ntUpperRoman, 1994, 0, 0, "MCMXCIV", kCallersAttribute},
                      NumberRow{"smallRoman", ntLowerRoman, 4, 0, ')', "iv)", kCallersAttribute},
                      NumberRow{"romanZero", ntUpperRoman, 0, 0, 0, "*", kCallersAttribute},
                      NumberRow{"romanTooLarge", ntUpperRoman, 10000, 0, 0, "*", kCallersAttribute},
                      NumberRow{"romanNines", ntUpperRoman, 3999, 0, 0, "MMMCMXCIX", kCallersAttribute},
                      NumberRow{"firstBullet", 17, 5, 0, 0, "\xB7", 0x40},
                      NumberRow{"wingdingsBullet", 18, 5, ' ', ' ', " \xA7 ", 0x80},
                      NumberRow{"lastBullet", 23, 1, 0, 0, "\xFC", 0x80}),
    RowName<NumberRow>);

TEST(BuildNumber, EveryBulletStyleHasItsSymbol)
{
    // Indexed by style - 17: first the attribute word, then the symbol byte. The order must follow
    // the style numbers.
    const std::pair<DWORD, unsigned char> expected[] = {{0x40, 0xB7}, {0x80, 0xA7}, {0x40, 0xA8}, {0x80, 0x71},
                                                         {0x80, 0x76}, {0x80, 0xD8}, {0x80, 0xFC}};
    for (int style = 17; style <= 23; ++style) {
        char buffer[4] = {};
        char* cursor = buffer;
        DWORD attribute = 0;
        ASSERT_TRUE(BuildNumber(cursor, 1, style, 0, 0, attribute));
        EXPECT_EQ(attribute, expected[style - 17].first) << style;
        EXPECT_EQ(static_cast<unsigned char>(buffer[0]), expected[style - 17].second) << style;
        EXPECT_EQ(buffer[1], '\0');
    }
}

TEST(BuildNumber, LevelsAppendOnOneCursor)
{
    char buffer[48];
    char* cursor = buffer;
    DWORD attribute = 0;
    BuildNumber(cursor, 1, ntArabic, 0, '.', attribute);
    // Starts on the terminator that the first call left, and so overwrites it; otherwise the text
    // would end after "1.".
    BuildNumber(cursor, 2, ntLowerLetters, 0, ')', attribute);
    EXPECT_STREQ(buffer, "1.b)");
}

TEST(BuildNumber, LongestTextTakesTwentyFourBytes)
{
    char buffer[32];
    std::memset(buffer, 'Z', sizeof buffer);
    char* cursor = buffer;
    DWORD attribute = 0;
    // 9888 needs 9 + 4 + 4 + 4 = 21 letters; with both brackets that makes 23, and the terminator
    // is the 24th byte.
    ASSERT_TRUE(BuildNumber(cursor, 9888, ntUpperRoman, '<', '>', attribute));
    EXPECT_STREQ(buffer, "<MMMMMMMMMDCCCLXXXVIII>");
    EXPECT_EQ(cursor - buffer, 23);
    EXPECT_EQ(buffer[24], 'Z');
}

TEST(BuildNumber, UnknownStyleLeavesOnlyThePrefix)
{
    timetest::CAssertions recorder;
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    char* cursor = buffer;
    DWORD attribute = kCallersAttribute;
    // Style 6 is neither a number style nor a bullet. The prefix is already written when the style
    // is rejected, and no terminator follows, so the buffer must not be read as a string after a
    // false result.
    EXPECT_FALSE(BuildNumber(cursor, 1, 6, '[', ']', attribute));
    EXPECT_EQ(buffer[0], '[');
    EXPECT_EQ(buffer[1], 'Z');
    EXPECT_EQ(cursor, buffer + 1);
    EXPECT_EQ(attribute, kCallersAttribute);
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"0"});
}

// Returns 0 and leaves the cursor in place, where BuildNumber writes "*" for the same number.
TEST(BuildRomanNumber, OutOfRangeWritesOnlyTheTerminator)
{
    char buffer[4] = {'Z', 'Z', 'Z', 'Z'};
    char* cursor = buffer;
    EXPECT_EQ(BuildRomanNumber(cursor, 0), 0);
    EXPECT_EQ(cursor, buffer);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'Z');
}

TEST(RomanDigit, WritesEachDigit)
{
    const char* expected[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    for (int digit = 0; digit <= 9; ++digit) {
        // The zeroed buffer ends the text for the comparison, whether or not roman_digit writes a
        // terminator.
        char buffer[8] = {};
        char* cursor = buffer;
        roman_digit('I', 'V', 'X', digit, cursor);
        EXPECT_STREQ(buffer, expected[digit]) << digit;
        EXPECT_EQ(cursor, buffer + std::strlen(expected[digit]));
    }
}

}  // namespace
