/*
 * Checks that text survives being stored as an INI value, by comparing the escaped form, the form
 * read back and the round trip between them. Writing puts the text in angle brackets and turns
 * control bytes and backslashes into backslash sequences; reading undoes both. A flag decides
 * whether the bytes 1 and 2 have short sequences of their own, and it must be the same for writing
 * and reading. The last tests cover atofa and fatoa on plain buffers, where no brackets are added.
 */
#include "plaintools/IniEscape.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The formatting functions change their argument in place, so this and Read take a copy and return
// it, which lets calls be nested.
std::string Written(std::string text, bool commands)
{
    FormatStringForWriteToINI(text, commands);
    return text;
}

std::string Read(std::string text, bool commands)
{
    FormatStringFromReadINI(text, commands);
    return text;
}

TEST(IniEscape, ControlBytesAndBackslashAreEscaped)
{
    EXPECT_EQ(Written("a\tb\\c\x1B", true), "<a\\tb\\\\c\\x1B>");
    EXPECT_EQ(Read("<a\\tb\\\\c\\x1B>", true), "a\tb\\c\x1B");
    EXPECT_EQ(Written("line\r\nnext", false), "<line\\r\\nnext>");
}

// Each byte grows to four characters, so 300 bytes become 1202 with the brackets.
TEST(IniEscape, LongControlTextIsEscapedWhole)
{
    std::string text(300, '\x05');
    std::string expected = "<";
    for (int i = 0; i < 300; ++i)
        expected += "\\x05";
    expected += ">";
    EXPECT_EQ(Written(text, true), expected);
    EXPECT_EQ(Read(expected, true), text);
}

TEST(IniEscape, CommandBytesDependOnTheFlag)
{
    // The literal is split because "b" is a hex digit and would otherwise be taken into the \x01
    // escape.
    EXPECT_EQ(Written("\x01"
                      "b\x02",
                      true),
              "<\\bb\\e>");
    EXPECT_EQ(Written("\x01"
                      "b\x02",
                      false),
              "<\\x01b\\x02>");
    EXPECT_EQ(Read("<\\bb\\e>", true), "\x01"
                                        "b\x02");
    // With the flag off, \b and \e are unknown pairs and stay as they are, backslash included.
    EXPECT_EQ(Read("<\\bb\\e>", false), "\\bb\\e");
}

struct ReadRow {
    const char* name;
    std::string stored;
    std::string expected;
};

class SettingsRead : public ::testing::TestWithParam<ReadRow> {};

TEST_P(SettingsRead, UnescapesAsStored)
{
    EXPECT_EQ(Read(GetParam().stored, false), GetParam().expected);
}

// A leading "<" is enough for the value to be unescaped, even when the closing bracket is missing.
// A hex sequence needs two digits, so \x4g stays as text, and a decoded zero byte drops whatever
// follows it.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsRead,
    ::testing::Values(ReadRow{"hexEitherCaseAndUnknownPairKept", "<x\\x41\\q>", "xA\\q"},
                      ReadRow{"capitalXAndLowerDigits", "<\\X4a>", "J"},
                      ReadRow{"emptyBrackets", "<>", ""},
                      ReadRow{"onlyOneTrailingBracketDropped", "<a>>", "a>"},
                      ReadRow{"plainValueUnchanged", "12345", "12345"},
                      ReadRow{"questionMark", "<\\?>", "?"},
                      ReadRow{"loneBackslashAtEndKept", "<a\\", "a\\"},
                      ReadRow{"incompleteHexKept", "<\\x4g>", "\\x4g"},
                      ReadRow{"hexAtEndKept", "<\\x", "\\x"},
                      ReadRow{"zeroByteEndsTheText", "<ab\\x00cd>", "ab"},
                      ReadRow{"utf8PassesUnchanged", "<Gr\xC3\xBC\xC3\x9F"
                                                     "e\\n>",
                              "Gr\xC3\xBC\xC3\x9F"
                              "e\n"}),
    RowName<ReadRow>);

TEST(IniEscape, EveryByteValueRoundTrips)
{
    std::string all;
    // Starts at 1, because a zero byte ends the text and could not come back.
    for (int c = 1; c <= 255; ++c)
        all += static_cast<char>(c);
    for (bool commands : {false, true}) {
        std::string text = all;
        FormatStringForWriteToINI(text, commands);
        // The cast matters where char is signed: bytes from 128 up would be negative and count as
        // below 32.
        for (char c : text)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 32) << "control byte left in " << commands;
        FormatStringFromReadINI(text, commands);
        EXPECT_EQ(text, all) << "commands " << commands;
        EXPECT_EQ(fatoa(atofa(all, commands), commands), all);
    }
}

TEST(IniEscape, RandomTextsRoundTrip)
{
    // The fixed seed repeats the same texts on every run, so a reported round can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 120);
    // Backslashes and '>' are the bytes that can confuse a reader.
    std::uniform_int_distribution<int> pick(0, 3);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            // About a quarter of the bytes are backslashes and a quarter '>'; the rest are drawn
            // from 1 to 255.
            int kind = pick(random);
            text += kind == 0 ? '\\' : kind == 1 ? '>' : static_cast<char>(byte(random));
        }
        bool commands = round % 2 == 0;
        ASSERT_EQ(Read(Written(text, commands), commands), text) << "round " << round;
    }
}

// The limit is tested before each element, and an element once begun is written whole. With max 4,
// "abc" leaves room for one more, so \x01 goes out in full and the text ends at 7. A buffer
// therefore needs max + 4 bytes, counting the terminator; the 'Z' at out[8] shows that nothing
// goes beyond.
TEST(IniEscape, BufferFormStopsAtTheLimit)
{
    char out[16];
    std::memset(out, 'Z', sizeof out);
    char* end = atofa("abc\x01"
                      "d",
                      out, 3, false);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(end, out + 3);

    std::memset(out, 'Z', sizeof out);
    end = atofa("abc\x01"
                "d",
                out, 4, false);
    EXPECT_STREQ(out, "abc\\x01");   // the last element may pass max by three
    EXPECT_EQ(end, out + 7);
    EXPECT_EQ(out[8], 'Z');
}

// Source and target may be the same buffer, as unescaping never lengthens the text: seven
// characters shrink to five here. The returned pointer marks the new end.
TEST(IniEscape, BufferFormUnescapesInPlace)
{
    char text[] = "a\\tb\\\\c";
    char* end = fatoa(text, text, false);
    EXPECT_STREQ(text, "a\tb\\c");
    EXPECT_EQ(end, text + 5);
}

}  // namespace
