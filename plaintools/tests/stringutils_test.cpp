/*
 * Exercises the text helpers: replacing, searching, walking with a cursor, trimming and reshaping,
 * and a few small ones for messages and string tables. Most tests are tables, where a row holds
 * input and expected output and its name becomes the test's name. Texts are UTF-8 and positions
 * count bytes, so an accented letter moves an offset by two. Where a helper is expected to assert,
 * a recorder is created before the call and its list of failed expressions is compared afterwards.
 */
#include "plaintools/StringResources.h"
#include "plaintools/StringUtils.h"
#include "plaintools/StringUtils_p.h"

#include "tests/support/timetest.h"

#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// --- ReplaceString ----------------------------------------------------------------

struct ReplaceRow {
    const char* name;
    std::string text;
    std::string find;
    std::string replace;
    // Nonzero compares bytes as they are, 0 ignores case.
    int exactCase;
    std::string expected;
    // The number of replacements, or -1 when the call is refused and the text stays as it was.
    int result;
};

class ReplaceStringCases : public ::testing::TestWithParam<ReplaceRow> {};

TEST_P(ReplaceStringCases, ReplacesAndCounts)
{
    const ReplaceRow& row = GetParam();
    // ReplaceString edits its argument in place, so it works on a copy of the constant row.
    std::string text = row.text;
    EXPECT_EQ(ReplaceString(text, row.find, row.replace, 0, row.exactCase), row.result);
    EXPECT_EQ(text, row.expected);
}

// The search goes on behind each replacement. "aaa" therefore holds "aa" once and becomes "ba",
// and replacing "a" by "aa" in "ab" ends after one step where a renewed search would never stop.
// Case folding works on characters: C3 9C and C3 BC are the two cases of one letter. The single
// bytes E9 and E8 are not valid UTF-8 and match only themselves.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceStringCases,
    ::testing::Values(ReplaceRow{"ignoresCaseByDefault", "aXbxc", "x", "--", 0, "a--b--c", 2},
                      ReplaceRow{"exactCase", "aXbxc", "x", "--", 1, "aXb--c", 1},
                      ReplaceRow{"emptyFindIsAnError", "abc", "", "z", 0, "abc", -1},
                      ReplaceRow{"emptyTextGivesZero", "", "x", "y", 0, "", 0},
                      ReplaceRow{"shorterReplacement", "aaaa", "aa", "b", 0, "bb", 2},
                      ReplaceRow{"occurrencesDoNotOverlap", "aaa", "aa", "b", 0, "ba", 1},
                      ReplaceRow{"replacementIsNotSearchedAgain", "ab", "a", "aa", 0, "aab", 1},
                      ReplaceRow{"noOccurrence", "abc", "z", "y", 0, "abc", 0},
                      ReplaceRow{"foldsLettersOutsideAscii", "GR\xC3\x9CN gr\xC3\xBCn", "gr\xC3\xBCn", "x", 0,
                                 "x x", 2},
                      ReplaceRow{"strayBytesStayDistinct", "\xE9\xE8", "\xE8", "e", 0, "\xE9"
                                                                                      "e",
                                 1}),
    RowName<ReplaceRow>);

TEST(ReplaceStringLimit, TooLongResultLeavesTextAlone)
{
    std::string text(1000, 'x');
    std::string replacement(2200000, 'y');   // 1000 x 2.2 MB passes the limit
    // The result would need 2,200,000,000 bytes, more than a signed 32-bit number can hold.
    EXPECT_EQ(ReplaceString(text, "x", replacement, 0, 0), -1);
    EXPECT_EQ(text, std::string(1000, 'x'));
}

TEST(ReplaceStringLimit, PartialReplacesWhatFits)
{
    // 5 + 3 per replacement + the terminating zero may not pass 20: 4 fit.
    std::string text = "xxxxx";
    // Four replacements need 5 + 12 + 1 = 18 bytes, a fifth would need 21. The last x is left as
    // it is.
    EXPECT_EQ(ReplaceStringUpTo(text, "x", "abcd", 1, 0, 20), 4);
    EXPECT_EQ(text, "abcdabcdabcdabcdx");

    text = "xxxxx";
    // Without the partial flag it is all or nothing: the full result doesn't fit, so not even the
    // first x is replaced.
    EXPECT_EQ(ReplaceStringUpTo(text, "x", "abcd", 0, 0, 20), -1);
    EXPECT_EQ(text, "xxxxx");

    text = "xx";
    // A single replacement already needs 2 + 29 + 1 = 32 bytes. In partial mode that counts as
    // zero replacements and not as an error.
    EXPECT_EQ(ReplaceStringUpTo(text, "x", std::string(30, 'y'), 1, 0, 20), 0);
    EXPECT_EQ(text, "xx");
}

TEST(SubStringReplace, ReplacesExactCaseOnly)
{
    EXPECT_EQ(SubStringReplace("abcabc", "bc", "X"), "aXaX");
    EXPECT_EQ(SubStringReplace("aBc", "b", "X"), "aBc");
    // An empty search text returns the input unchanged, where ReplaceString reports -1.
    EXPECT_EQ(SubStringReplace("abc", "", "X"), "abc");
}

TEST(ReplaceLiteralsInString, ConvertsBothWays)
{
    std::string text = "a\\tb\\Rc";
    // With 1 the two-character escapes become control characters, and a capital R is accepted as
    // well. The way back writes small letters, so "\R" returns as "\r".
    ReplaceLiteralsInString(text, 1);
    EXPECT_EQ(text, "a\tb\rc");
    ReplaceLiteralsInString(text, 0);
    EXPECT_EQ(text, "a\\tb\\rc");
}

TEST(ReplaceEOLAndNL, EveryBreakBecomesCrLf)
{
    std::string text = "a\rb\nc\r\nd";
    ReplaceEOLAndNL(text);
    // CR and LF are each taken as a break of their own, so an existing CR LF pair comes out as two
    // breaks. Running the helper twice on a text is therefore not the same as running it once.
    EXPECT_EQ(text, "a\r\nb\r\nc\r\n\r\nd");
    std::string plain = "plain";
    ReplaceEOLAndNL(plain);
    EXPECT_EQ(plain, "plain");
}

TEST(InsertString, InsertsAtClampedPosition)
{
    std::string text = "abc";
    InsertString(std::string("xy"), text, 1);
    EXPECT_EQ(text, "axybc");
    // A position past the end appends, and a negative one inserts at the front. The steps build on
    // each other's result.
    InsertString(std::string("!"), text, 99);
    EXPECT_EQ(text, "axybc!");
    InsertString('<', text, -3);
    EXPECT_EQ(text, "<axybc!");
    InsertString('-', text, 2);
    EXPECT_EQ(text, "<a-xybc!");
}

TEST(InsertString, EmptyInsertionIsAsserted)
{
    timetest::CAssertions recorder;
    std::string text = "abc";
    InsertString(std::string(), text, 1);
    EXPECT_EQ(text, "abc");
    // The recorder holds the source text of the failed condition, so rewording that condition in
    // the helper also changes this expectation.
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"Inserted.GetLength() != 0"});
}

// --- Searching ---------------------------------------------------------------------------

struct SearchRow {
    const char* name;
    const char* find;
    const char* text;
    int offset;   // -1: not found
    // The expression expected to fail, or null when the search must run without an assertion.
    const char* assertion;
};

class InStringSkipCommandsCases : public ::testing::TestWithParam<SearchRow> {};

TEST_P(InStringSkipCommandsCases, FindsVisibleText)
{
    const SearchRow& row = GetParam();
    timetest::CAssertions recorder;
    // The result points into row.text itself, which is why it can be compared with an offset from
    // its start.
    const char* found = InStringSkipCommands(row.find, row.text);
    if (row.offset < 0)
        EXPECT_EQ(found, nullptr);
    else
        EXPECT_EQ(found, row.text + row.offset);
    std::vector<std::string> expected;
    if (row.assertion)
        expected.push_back(row.assertion);
    EXPECT_EQ(recorder.Expressions(), expected);
}

// A command runs from byte 01 to byte 02 and is invisible to the search. In the first row it takes
// 1 + 4 + 1 bytes, so the match starts at 6, and in the second "bc" is found at 1 although a
// command lies between its letters. A command that is never closed ends the search with null and
// an assertion, a different one before a match than inside it. The literals are split because a
// hex escape would swallow a following b, a or c.
INSTANTIATE_TEST_SUITE_P(
    Rows, InStringSkipCommandsCases,
    ::testing::Values(SearchRow{"commandBeforeMatchIsSkipped", "bold", "\x01"
                                                                         "bold\x02"
                                                                         "BOLD text",
                                6, nullptr},
                      SearchRow{"matchSpansACommand", "bc", "ab\x01x\x02"
                                                            "cd",
                                1, nullptr},
                      SearchRow{"commandTextIsNotSearched", "find", "\x01"
                                                                    "find\x02",
                                -1, nullptr},
                      SearchRow{"unterminatedCommandBeforeMatch", "abc", "\x01"
                                                                         "abc",
                                -1, "*s2"},
                      SearchRow{"unterminatedCommandInsideMatch", "abc", "ab\x01"
                                                                         "cd",
                                -1, "*p2"},
                      SearchRow{"emptyFindGivesText", "", "abc", 0, nullptr}),
    RowName<SearchRow>);

TEST(InString, FindsIgnoringCase)
{
    const char* text = "Hello caf\xC3\xA9";
    EXPECT_EQ(InString("LO", text), text + 3);
    // C3 89 is the capital form of C3 A9, so case is ignored outside ASCII too.
    EXPECT_EQ(InString("CAF\xC3\x89", text), text + 6);
    EXPECT_EQ(InString("", text), text);
    EXPECT_EQ(InString("xyz", text), nullptr);
    EXPECT_EQ(InString(nullptr, text), nullptr);
    EXPECT_EQ(InString("a", nullptr), nullptr);
}

TEST(LineContaining, GivesTheLineAroundAPosition)
{
    std::string text = "one\rtwo\nthree";
    std::string line;
    // With the last argument 1 the line is taken from its beginning, here offset 4, and with 0
    // from the position itself. The copied line ends in CR although the text has LF there.
    EXPECT_EQ(LineContaining(text, line, 5, 1), 4);
    EXPECT_EQ(line, "two\r");
    EXPECT_EQ(LineContaining(text, line, 5, 0), 5);
    EXPECT_EQ(line, "wo\r");
    // Offset 3 is the CR itself, which gives an empty line without an ending.
    EXPECT_EQ(LineContaining(text, line, 3, 1), 3);
    EXPECT_EQ(line, "");
    // 13 is the length of the text, still a valid position. It belongs to the last line, which
    // receives a CR it didn't have.
    EXPECT_EQ(LineContaining(text, line, 13, 1), 8);
    EXPECT_EQ(line, "three\r");
}

TEST(NextEol, FindsTheNextLineEndBehindPos)
{
    std::string text = "ab\rcd\x17"
                       "e";
    EXPECT_EQ(next_eol(text, 0), 2);
    // The search starts one byte behind the position, so standing on a line end finds the next
    // one. That lets a caller step from end to end. Byte 17 hex counts as a line end as well, and
    // with none left the length is returned.
    EXPECT_EQ(next_eol(text, 2), 5);
    EXPECT_EQ(next_eol(text, 5), 7);
}

struct AcceleratorRow {
    const char* name;
    const char* label;
    // The offset of the marked character, one behind its ampersand, or -1 when there is none.
    int position;
};

class AcceleratorCases : public ::testing::TestWithParam<AcceleratorRow> {};

TEST_P(AcceleratorCases, FindsTheMarkedCharacter)
{
    EXPECT_EQ(GetAcceleratorPos(GetParam().label), GetParam().position);
}

// In "Save && E&xit" the pair at 5 and 6 is a literal ampersand, and the one at 9 marks the x at
// 10. An ampersand at the very end has nothing to mark.
INSTANTIATE_TEST_SUITE_P(Rows, AcceleratorCases,
                         ::testing::Values(AcceleratorRow{"doubledAmpersandIsSkipped", "Save && E&xit", 10},
                                           AcceleratorRow{"firstCharacter", "&File", 1},
                                           AcceleratorRow{"none", "No accelerator", -1},
                                           AcceleratorRow{"onlyLiteralAmpersand", "Tom && Jerry", -1},
                                           AcceleratorRow{"ampersandAtEnd", "End&", -1}),
                         RowName<AcceleratorRow>);

TEST(TextTests, RecogniseRtfWordsSpaceAndLetters)
{
    EXPECT_TRUE(IsRTFText("{\\rtf1 x}", 9));
    EXPECT_TRUE(IsRTFText("{\\RTF1", 6));
    // The second argument is the usable length. All five bytes of the prefix are there, but with
    // only four allowed the text isn't recognised.
    EXPECT_FALSE(IsRTFText("{\\rtf", 4));
    EXPECT_FALSE(IsRTFText("plain text", 10));
    EXPECT_FALSE(IsRTFText(nullptr, 10));

    EXPECT_EQ(WordCount("  two words "), 2);
    EXPECT_EQ(WordCount("a\tb\rc\nd"), 4);
    EXPECT_EQ(WordCount(""), 0);
    EXPECT_EQ(WordCount(nullptr), 0);

    EXPECT_TRUE(IsSpaceOrEmpty(" \t\r\n"));
    EXPECT_TRUE(IsSpaceOrEmpty("\xE3\x80\x80"));   // ideographic space
    EXPECT_TRUE(IsSpaceOrEmpty(""));
    EXPECT_TRUE(IsSpaceOrEmpty(nullptr));
    EXPECT_FALSE(IsSpaceOrEmpty(" x "));

    EXPECT_FALSE(ContainsAlpha("123 !?"));
    EXPECT_TRUE(ContainsAlpha(std::string("12a")));
    EXPECT_TRUE(ContainsAlpha("12 \xC3\xA9"));   // é
    EXPECT_FALSE(ContainsAlpha("12 \xE9"));      // a stray byte is no letter
}

// --- Walking ------------------------------------------------------------------------------

TEST(GetToken, TakesTokensAndLeavesTheCursorBehind)
{
    const char* text = "  alpha\tbeta\r\n";
    const char* cursor = text;
    std::string token;
    EXPECT_TRUE(GetToken(&cursor, token));
    EXPECT_EQ(token, "alpha");
    // Two blanks and five letters: the cursor rests on the tab behind the token and not on the
    // next token.
    EXPECT_EQ(cursor, text + 7);
    EXPECT_TRUE(GetToken(&cursor, token));
    EXPECT_EQ(token, "beta");
    // The failing call still consumes the trailing white space and leaves the cursor on the
    // terminating zero.
    EXPECT_FALSE(GetToken(&cursor, token));
    EXPECT_EQ(*cursor, '\0');

    EXPECT_TRUE(nth_token_cpy(token, "one two  three", 3));
    EXPECT_EQ(token, "three");
    EXPECT_FALSE(nth_token_cpy(token, "one two", 3));
    // Tokens are counted from 1, so number 0 doesn't exist.
    EXPECT_FALSE(nth_token_cpy(token, "one", 0));
}

TEST(GetStrUpTo, StopsOnTheStopCharacter)
{
    const char* text = "key=value";
    const char* cursor = text;
    std::string out;
    EXPECT_EQ(GetStrUpTo(cursor, '=', out), "key");
    EXPECT_EQ(cursor, text + 3);
    // The stop character is not consumed. The second call therefore starts with "=", and since it
    // finds no semicolon it takes everything up to the end. A caller that wants the value has to
    // step over the stop itself.
    EXPECT_EQ(GetStrUpTo(cursor, ';', out), "=value");
    EXPECT_EQ(*cursor, '\0');

    EXPECT_EQ(GetFirstLine("first\r\nsecond", out), "first");
    EXPECT_EQ(GetFirstLine("single", out), "single");
}

struct SkipRow {
    const char* name;
    // Takes the cursor by reference and moves it in place.
    void (*skip)(const char*&);
    const char* text;
    int offset;
};

class SkipCases : public ::testing::TestWithParam<SkipRow> {};

TEST_P(SkipCases, MovesTheCursor)
{
    const char* cursor = GetParam().text;
    GetParam().skip(cursor);
    EXPECT_EQ(cursor - GetParam().text, GetParam().offset);
}

// SkipInvisible knows just blank, tab, CR and LF, so a vertical tab stops it at once. SkipSpaces
// goes by Unicode: the ideographic space has three bytes, and with the blank and the vertical tab
// that makes 5. Skippers that find no target stop on the terminating zero.
INSTANTIATE_TEST_SUITE_P(Rows, SkipCases,
                         ::testing::Values(SkipRow{"invisible", SkipInvisible, " \t\r\nx ", 4},
                                           SkipRow{"invisibleStopsAtOtherSpace", SkipInvisible, "\v x", 0},
                                           SkipRow{"spacesOfAnyScript", SkipSpaces, "\xE3\x80\x80 \vx", 5},
                                           SkipRow{"toDigit", SkipToDigit, "abc7", 3},
                                           SkipRow{"toDigitStopsAtEnd", SkipToDigit, "abc", 3},
                                           SkipRow{"toSoftLineEnd", SkipToEOL, "ab\x17", 2},
                                           SkipRow{"toLineFeed", SkipToEOL, "ab\ncd", 2},
                                           SkipRow{"visible", SkipVisible, "abc def", 3},
                                           SkipRow{"visibleStopsAtEnd", SkipVisible, "abc", 3}),
                         RowName<SkipRow>);

// --- Shaping --------------------------------------------------------------------------

struct ShapeRow {
    const char* name;
    // One common signature for helpers that differ: the small wrappers below copy the text, let an
    // in-place helper change the copy, and return it.
    std::function<std::string(std::string)> shape;
    std::string input;
    std::string expected;
};

class ShapeCases : public ::testing::TestWithParam<ShapeRow> {};

TEST_P(ShapeCases, GivesTheShapedText)
{
    EXPECT_EQ(GetParam().shape(GetParam().input), GetParam().expected);
}

std::string Trimmed(std::string text)
{
    return TrimEdges(text);
}
std::string WithoutComments(std::string text)
{
    return RemoveComments(text.c_str());
}
std::string WithoutEmptyLines(std::string text)
{
    RemoveEmptyLines(text);
    return text;
}
std::string WithEol(std::string text)
{
    InsureEolAtEnd(text);
    return text;
}
std::string Classified(std::string text)
{
    classify(text, '-');
    return text;
}
std::string MutexName(std::string text)
{
    ValidMutexName(text);
    return text;
}

// Removing a comment leaves the blanks on both sides, hence the double blank after "Smith";
// brackets within quotes are text, and nested ones close in pairs. Removing empty lines also turns
// CR LF into a single CR. Classifying writes A for a letter, 0 for a digit, keeps the character
// passed along and blanks the rest, so the two-byte letter becomes one A. A mutex name is
// lower-cased and its backslash becomes a bar. A context string ends at the first blank.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShapeCases,
    ::testing::Values(
        ShapeRow{"trimRemovesBlanks", Trimmed, "  a b  ", "a b"},
        ShapeRow{"trimKeepsTabs", Trimmed, "\tx ", "\tx"},
        ShapeRow{"trimAllBlanks", Trimmed, "   ", ""},
        ShapeRow{"commentDroppedQuotedKept", WithoutComments, "Smith (home) \"Ann (x)\"", "Smith  \"Ann (x)\""},
        ShapeRow{"nestedComments", WithoutComments, "a (b (c) d) e", "a  e"},
        ShapeRow{"unclosedCommentRunsToEnd", WithoutComments, "a (b", "a"},
        ShapeRow{"strayQuoteKeepsRest", WithoutComments, "\"a (b", "\"a (b"},
        ShapeRow{"unmatchedCloseIsKept", WithoutComments, "a) b", "a) b"},
        ShapeRow{"emptyLinesGo", WithoutEmptyLines, "a\r\n\r\nb\r\n", "a\rb\r"},
        ShapeRow{"repeatedCrGo", WithoutEmptyLines, "a\r\r\rb", "a\rb"},
        ShapeRow{"leadingCrStays", WithoutEmptyLines, "\ra", "\ra"},
        ShapeRow{"eolAddedToEmpty", WithEol, "", "\r"},
        ShapeRow{"eolAdded", WithEol, "a", "a\r"},
        ShapeRow{"eolNotDoubled", WithEol, "a\r", "a\r"},
        ShapeRow{"classifyByCharacter", Classified, "Ab1-\xC3\xA9?", "AA0-A "},
        ShapeRow{"mutexNameLowered", MutexName, "Global\\MyApp-\xC3\x84\xC3\x96", "global|myapp-\xC3\xA4\xC3\xB6"},
        ShapeRow{"contextStringStopsAtBlank", ConvertStringIntoContextString, "Open file", "c_Open"},
        ShapeRow{"contextStringReplacesSigns", ConvertStringIntoContextString, "a-b.c d", "c_a_b_c"},
        ShapeRow{"contextStringOfEmpty", ConvertStringIntoContextString, "", "c_"}),
    RowName<ShapeRow>);

TEST(ValidMutexName, EmptyNameIsAsserted)
{
    timetest::CAssertions recorder;
    std::string name;
    ValidMutexName(name);
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"!mutex_name.IsEmpty()"});
}

TEST(CenterText, PadsByCharacters)
{
    std::string text = "abc";
    // The arguments are the total width and the width of one character: (100 - 3 x 10) / 2 = 35
    // blanks.
    CenterText(text, 100, 10);
    EXPECT_EQ(text, std::string(35, ' ') + "abc");
    std::string accented = "\xC3\xA9";   // one character, two bytes
    // Counted by characters this gives (12 - 2) / 2 = 5 blanks; counted by bytes it would be 4.
    CenterText(accented, 12, 2);
    EXPECT_EQ(accented, std::string(5, ' ') + "\xC3\xA9");
    std::string wide = "abcdef";
    // Six characters need 60 of the 10 available, so no padding is added and nothing is cut off.
    CenterText(wide, 10, 10);
    EXPECT_EQ(wide, "abcdef");
}

struct AlphaRow {
    const char* name;
    int n;
    int upper;
    const char* expected;
};

class AlphaFormatCases : public ::testing::TestWithParam<AlphaRow> {};

TEST_P(AlphaFormatCases, WritesLetters)
{
    char buffer[16];
    // Filled with Z so that a missing terminating zero shows up. It matters most for zero and
    // negative numbers, where the zero byte is all that must be written.
    std::memset(buffer, 'Z', sizeof buffer);
    AlphaFormat(buffer, GetParam().n, GetParam().upper);
    EXPECT_STREQ(buffer, GetParam().expected);
}

// After z the letter is repeated, not counted on as in spreadsheet columns: 27 is "aa", 28 is "bb"
// and 53 is "aaa". The text grows by one letter every 26 numbers, and the buffer has to be large
// enough for that.
INSTANTIATE_TEST_SUITE_P(Rows, AlphaFormatCases,
                         ::testing::Values(AlphaRow{"first", 1, 0, "a"}, AlphaRow{"last", 26, 0, "z"},
                                           AlphaRow{"doubled", 27, 0, "aa"}, AlphaRow{"tripled", 53, 0, "aaa"},
                                           AlphaRow{"upper", 28, 1, "BB"}, AlphaRow{"zeroIsEmpty", 0, 0, ""},
                                           AlphaRow{"negativeIsEmpty", -4, 1, ""}),
                         RowName<AlphaRow>);

// --- Small helpers ------------------------------------------------------------------------

TEST(GenerateIdentity, LowByteIsTheTickCount)
{
    // A clock set by hand makes the low byte predictable: 0x12345 ends in 45, and 0x11 later it
    // ends in 56.
    wintypes::CScopedManualClock clock(0x12345);
    DWORD first = GenerateIdentity();
    clock.Advance(0x11);
    DWORD second = GenerateIdentity();
    EXPECT_EQ(first & 0xFF, 0x45u);
    EXPECT_EQ(second & 0xFF, 0x56u);
    EXPECT_NE(first, 0u);
    // The clock's higher bits are 0x123 both times, so the difference has to come from somewhere
    // other than the tick count.
    EXPECT_NE(second >> 8, first >> 8);
}

constexpr UINT kKeyDown = 0x0100;
constexpr UINT kChar = 0x0102;

TEST(EscapeKeyWasPressed, TakesOnlyTheFirstKeyboardMessage)
{
    // With an empty queue the call returns false at once and doesn't wait for a key.
    EXPECT_FALSE(EscapeKeyWasPressed());
    // This message goes in first, so the helper has to find the keyboard messages behind it. Each
    // call takes one of them out, whether or not it is Escape (27).
    PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
    PostThreadMessage(GetCurrentThreadId(), kChar, 'a', 0);
    PostThreadMessage(GetCurrentThreadId(), kKeyDown, 27, 0);
    EXPECT_FALSE(EscapeKeyWasPressed());   // takes the 'a'
    EXPECT_TRUE(EscapeKeyWasPressed());
    EXPECT_FALSE(EscapeKeyWasPressed());
    MSG message;
    // Also empties the queue, so that nothing is left over for later tests on this thread.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_USER);   // other messages stay queued
}

const SStringResource kFirstTable[] = {{1001, "Hello"}, {1002, "Second"}};
// Id 1001 is in both tables on purpose, to show that the table set up first wins.
const SStringResource kSecondTable[] = {{1001, "Shadowed"}, {2001, "Other module"}};

TEST(LoadStringA, SearchesTablesInOrder)
{
    timetest::CAssertions recorder;
    {
        CStringTable first(kFirstTable);
        CStringTable second(kSecondTable);
        EXPECT_EQ(LoadStringA(1001), "Hello");
        EXPECT_EQ(LoadStringA(2001), "Other module");
        EXPECT_TRUE(recorder.Expressions().empty());
        // An unknown id gives an empty text and one assertion, so callers still get a usable
        // string.
        EXPECT_EQ(LoadStringA(4711), "");
        EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"bOk"});
    }
    EXPECT_EQ(LoadStringA(1002), "");   // the tables are gone with their modules
}

struct UpperCase {
    const char* name;
    const char* text;
    const char* upper;
};

class MakeUpperTextTable : public ::testing::TestWithParam<UpperCase> {};

TEST_P(MakeUpperTextTable, EveryCharacterIsUpperCasedWhateverItsLength)
{
    EXPECT_EQ(MakeUpperText(GetParam().text), GetParam().upper);
    EXPECT_TRUE(EqualsNoCase(GetParam().text, GetParam().upper));
}

// Characters of two bytes are changed as a whole. A byte that can't start a character, and a lead
// byte cut off at the end, are copied as they are, and the letters around them are still changed.
INSTANTIATE_TEST_SUITE_P(
    Texts, MakeUpperTextTable,
    ::testing::Values(UpperCase {"ascii", "abc XYZ 12", "ABC XYZ 12"},
                      UpperCase {"latin", "caf\xC3\xA9 \xC3\xBC", "CAF\xC3\x89 \xC3\x9C"},
                      UpperCase {"greek", "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92"},
                      UpperCase {"cyrillic", "\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"},
                      UpperCase {"strayBytesKept", "a\xFF" "b\xC3", "A\xFF" "B\xC3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EqualsNoCase, LengthsAndStrayBytesCount)
{
    EXPECT_FALSE(EqualsNoCase("abc", "ab"));
    EXPECT_FALSE(EqualsNoCase("a\xFF", "a\xFE"));
    EXPECT_TRUE(EqualsNoCase("", ""));
    // Both texts are 7 bytes long, so it isn't the length that tells them apart: the sharp s is
    // one character and is not expanded to SS.
    EXPECT_FALSE(EqualsNoCase("stra\xC3\x9F" "e", "STRASSE"));
}

}  // namespace
