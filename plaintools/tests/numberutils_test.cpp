/*
 * Pins the number writers and readers to exact texts and values: fixed decimals, significant
 * digits, grouped thousands, byte sizes, ordinals and the scanners that move a cursor. The decimal
 * mark is shared state: a mark set through SetDecimalSeparator comes first, then the user
 * locale's, then ".". Fixtures that depend on it hold a CScopedUserLocale, and several clear the
 * setting so that one test does not colour the next. The last tests switch the C library's process
 * locale and require the same results, because the user locale and the process locale are separate
 * things.
 */
#include "plaintools/NumberUtils.h"
#include "plaintools/StringUtils.h"
#include "platform/wintypes/userlocale.h"

#include "tests/support/timetest.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Each test starts from a locale with "." and "," and no separator set.
class Numbers : public ::testing::Test {
protected:
    // Zero means no setting, so the locale decides. The setting outlives a test, which is why it
    // is cleared on both sides of each one.
    void SetUp() override { SetDecimalSeparator(0); }
    void TearDown() override { SetDecimalSeparator(0); }
    // GoogleTest builds a new fixture for each test, so fields changed here do not carry over to
    // the next.
    CScopedUserLocale m_locale;
};

// --- Writing ----------------------------------------------------------------------------

struct Double2StrRow {
    const char* name;
    double x;
    int decimals;
    const char* expected;
};

class Double2StrCases : public ::testing::TestWithParam<Double2StrRow> {
protected:
    CScopedUserLocale m_locale;
};

TEST_P(Double2StrCases, TruncatesTheFraction)
{
    // The old text shows that the result replaces the string's content instead of being appended.
    // The return value and the string must agree.
    std::string out = "old";
    EXPECT_EQ(Double2Str(GetParam().x, out, GetParam().decimals), GetParam().expected);
    EXPECT_EQ(out, GetParam().expected);
}

// Digits are cut, not rounded: -2.999 with one decimal gives -2.9. A whole part of zero is left
// out, giving .25 and -.50, and with no decimals the separator still stands, as in "7.". Exact
// zero is the exception and gives a plain "0" even with three decimals, whereas the tiny 1e-7
// gives ".0000".
INSTANTIATE_TEST_SUITE_P(Rows, Double2StrCases,
                         ::testing::Values(Double2StrRow{"twoDecimals", 3.14159, 2, "3.14"},
                                           Double2StrRow{"negativeTruncated", -2.999, 1, "-2.9"},
                                           Double2StrRow{"noWholePart", 0.25, 2, ".25"},
                                           Double2StrRow{"halfIsCutNotRounded", 1.25, 1, "1.2"},
                                           Double2StrRow{"negativeWithoutWholePart", -0.5, 2, "-.50"},
                                           Double2StrRow{"zeroDecimalsKeepsSeparator", 7, 0, "7."},
                                           Double2StrRow{"zero", 0, 3, "0"},
                                           Double2StrRow{"leadingZeroOfFraction", 2.0625, 2, "2.06"},
                                           Double2StrRow{"beyondThirtyTwoBits", 5e12, 1, "5000000000000.0"},
                                           // The decimal the user sees, not the binary value below it.
                                           Double2StrRow{"decimalNotBinaryFraction", 2.3, 1, "2.3"},
                                           Double2StrRow{"decimalNotBinaryFractionFour", 0.29, 4, ".2900"},
                                           Double2StrRow{"tinyFraction", 1e-7, 4, ".0000"}),
                         RowName<Double2StrRow>);

TEST_F(Numbers, Double2StrUsesTheSeparatorAndAssertsManyDecimals)
{
    std::string out;
    SetDecimalSeparator(',');
    EXPECT_EQ(Double2Str(1.5, out, 1), "1,5");
    SetDecimalSeparator(0);
    timetest::CAssertions recorder;
    // Six decimals break the asserted limit, of which four is the highest allowed count, yet the
    // text is still written with six digits.
    EXPECT_EQ(Double2Str(0.5, out, 6), ".500000");
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"Decimals < 5"});
}

TEST(Fltstr, WritesSignificantDigits)
{
    std::string out;
    // The form follows printf's %g. With three digits 1234567 has exponent 6, which is not below
    // 3, so it turns to 1.23e+06. Small numbers stay in fixed form down to exponent -4, so 0.0001
    // is written out and 0.00001 becomes 1e-05. A count of 0 acts as 1.
    EXPECT_EQ(fltstr(1.5, 10, out), "1.5");
    EXPECT_EQ(fltstr(100.0, 10, out), "100");
    EXPECT_EQ(fltstr(1234567.0, 3, out), "1.23e+06");
    EXPECT_EQ(fltstr(0.0001, 3, out), "0.0001");
    EXPECT_EQ(fltstr(0.00001, 3, out), "1e-05");
    EXPECT_EQ(fltstr(123.0, 0, out), "1e+02");
    // Widened to double, 0.1f is about 0.1000000015; three digits hide the difference.
    EXPECT_EQ(fltstr(0.1f, 3, out), "0.1");
    // Forty digits are asked for but 17 are written, enough to tell any two doubles apart. That
    // gives the longest text: sign, 17 digits, point and "e-308" make 1 + 17 + 1 + 5 = 24
    // characters.
    EXPECT_EQ(fltstr(-1.2345678901234567e-308, 40, out), "-1.2345678901234567e-308");
    EXPECT_LE(out.size(), 24u);
}

struct GroupedRow {
    const char* name;
    long n;
    const char* expected;
};

class NumstrFormatted : public ::testing::TestWithParam<GroupedRow> {};

TEST_P(NumstrFormatted, GroupsThousands)
{
    std::string out;
    EXPECT_EQ(numstr_formatted(GetParam().n, out), GetParam().expected);
}

// The sign stands outside the groups, so -1234 has one comma and -5 none. LONG_MIN is the hard
// row: its magnitude does not fit in a long, so plain negation would overflow. Its expected text
// takes long to have 64 bits.
INSTANTIATE_TEST_SUITE_P(Rows, NumstrFormatted,
                         ::testing::Values(GroupedRow{"millions", 1234567, "1,234,567"},
                                           GroupedRow{"negative", -1234, "-1,234"},
                                           GroupedRow{"threeDigits", 999, "999"},
                                           GroupedRow{"negativeSmall", -5, "-5"},
                                           GroupedRow{"zero", 0, "0"},
                                           GroupedRow{"exactGroup", 1000, "1,000"},
                                           GroupedRow{"mostNegative", LONG_MIN, "-9,223,372,036,854,775,808"}),
                         RowName<GroupedRow>);

TEST(Numstr, PadsWithZerosAndWritesNoTerminator)
{
    char out[32];
    std::memset(out, 'Z', sizeof out);
    // The result points just past the last character written, which is how the text's length is
    // known. The third argument is the least number of digits and leaves out the sign: -42 at 5
    // gives five digits after the minus.
    char* end = numstr(-42, out, 5);
    EXPECT_EQ(std::string(out, end), "-00042");
    // The fill byte is still there, so no terminator was written.
    EXPECT_EQ(*end, 'Z');
    // The width pads but never cuts: six digits stay six at width 3, and zero at width 0 still
    // gives one digit.
    end = numstr(123456, out, 3);
    EXPECT_EQ(std::string(out, end), "123456");
    end = numstr(0, out, 0);
    EXPECT_EQ(std::string(out, end), "0");
    end = numstrx(0xBEEF, out, 6);
    EXPECT_EQ(std::string(out, end), "00BEEF");
}

struct SizeRow {
    const char* name;
    double bytes;
    // Climbs as far as T, while the other text stops at G. Five times 2^40 bytes is therefore 5.0T
    // here and 5 * 1024 = 5120.0G there.
    const char* kmg;     // kmgSize
    const char* sized;   // GetSizeText
};

class SizeTexts : public ::testing::TestWithParam<SizeRow> {
protected:
    CScopedUserLocale m_locale;
};

TEST_P(SizeTexts, GiveSuffixes)
{
    const SizeRow& row = GetParam();
    // kmgSize gets a whole number and GetSizeText the double. Every row's value is a whole number
    // that a double holds exactly, so the cast loses nothing.
    EXPECT_EQ(kmgSize(static_cast<long long>(row.bytes)), row.kmg);
    std::string out;
    GetSizeText(out, row.bytes);
    EXPECT_EQ(out, row.sized);
}

// The suffix starts above 1024, not at it: 1024 stays a plain count, and 1025 / 1024 is shown as
// 1.0K. Past the last unit the number just grows, as 2^60 / 2^40 = 1048576 shows. Negative sizes
// are written as they are.
INSTANTIATE_TEST_SUITE_P(
    Rows, SizeTexts,
    ::testing::Values(SizeRow{"oneAndAHalfK", 1536, "1.5K", "1.5K"}, SizeRow{"exactlyOneK", 1024, "1024", "1024"},
                      SizeRow{"justAboveOneK", 1025, "1.0K", "1.0K"}, SizeRow{"zero", 0, "0", "0"},
                      SizeRow{"threeG", 3.0 * (1 << 30), "3.0G", "3.0G"},
                      SizeRow{"fiveT", 5.0 * 1099511627776.0, "5.0T", "5120.0G"},
                      SizeRow{"twoToTheSixty", 1152921504606846976.0, "1048576.0T", "1073741824.0G"},
                      SizeRow{"negative", -5, "-5", "-5"}),
    RowName<SizeRow>);

TEST(NumSuffix, EnglishOrdinals)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3, and so does 112, so the last two
    // digits matter and not just the last one. Negative numbers go by their magnitude. In C++ -11
    // % 100 is -11, so the sign needs handling of its own.
    const std::pair<int, const char*> cases[] = {{1, "st"},   {2, "nd"},   {3, "rd"},  {4, "th"},
                                                  {11, "th"}, {12, "th"},  {13, "th"}, {21, "st"},
                                                  {112, "th"}, {-1, "st"}, {-11, "th"}, {102, "nd"}};
    for (auto [n, suffix] : cases)
        EXPECT_STREQ(NumSuffix(n), suffix) << n;
}

TEST(Round, HalvesGoUpward)
{
    // Halves go toward positive infinity, so -2.5 gives -2, as floor(x + 0.5) would. The C
    // library's round takes it to -3, which is why the namespace is spelled out.
    EXPECT_EQ(plaintools::round(2.5), 3);
    EXPECT_EQ(plaintools::round(-2.5), -2);
    EXPECT_EQ(plaintools::round(2.4), 2);
    EXPECT_EQ(plaintools::round(-2.7), -3);
    EXPECT_EQ(plaintools::round(-2.7f, 0), -3.0f);
    // 1.25 * 10 = 12.5 goes up to 13, giving 1.3. That value has no exact float, hence the
    // tolerant comparison.
    EXPECT_FLOAT_EQ(plaintools::round(1.25f, 1), 1.3f);
    EXPECT_FLOAT_EQ(plaintools::round(1.234f, 2), 1.23f);
    // The estimate steps from 2 to 6 exactly at 0xFFFF, so 0xFFFE is the largest count with the
    // small size.
    EXPECT_EQ(GetCountDiskSizeEstimate(0xFFFE), 2);
    EXPECT_EQ(GetCountDiskSizeEstimate(0xFFFF), 6);
}

// --- Reading ----------------------------------------------------------------------------

struct StrToDoubleRow {
    const char* name;
    char separator;   // 0: the locale's "."
    const char* text;
    double value;
    // Digits read after the separator; not looked at in rows that expect kStrToDoubleInvalid.
    int decimals;
};

class StrToDoubleCases : public ::testing::TestWithParam<StrToDoubleRow> {
protected:
    // A row may have set a comma, which would otherwise reach tests that expect a point.
    void TearDown() override { SetDecimalSeparator(0); }
    CScopedUserLocale m_locale;
};

TEST_P(StrToDoubleCases, ReadsTypedNumbers)
{
    const StrToDoubleRow& row = GetParam();
    SetDecimalSeparator(row.separator);
    // No row expects -1, so a successful read that leaves the count unset is noticed.
    int decimals = -1;
    double value = StrToDouble(row.text, decimals);
    EXPECT_EQ(value, row.value);
    if (row.value != kStrToDoubleInvalid) {
        EXPECT_EQ(decimals, row.decimals);
    }
}

// A dollar sign on either side, a leading question mark and surrounding blanks are skipped, but a
// sign or dollar alone is no number. Text left over makes the whole input invalid: "1.2.3" does
// not give 1.2. An exponent adds no decimals, so "1e3" is 1000 with 0. Forty digits are still
// read, to the nearest double.
INSTANTIATE_TEST_SUITE_P(Rows, StrToDoubleCases,
                         ::testing::Values(StrToDoubleRow{"dollarInFront", 0, "$1.25", 1.25, 2},
                                           StrToDoubleRow{"blanksAround", 0, " 12 ", 12, 0},
                                           StrToDoubleRow{"trailingLetters", 0, "12abc", kStrToDoubleInvalid, 0},
                                           StrToDoubleRow{"empty", 0, "", kStrToDoubleInvalid, 0},
                                           StrToDoubleRow{"onlyDollar", 0, "$", kStrToDoubleInvalid, 0},
                                           StrToDoubleRow{"onlySign", 0, "-", kStrToDoubleInvalid, 0},
                                           StrToDoubleRow{"dollarBehind", 0, "1.25$", 1.25, 2},
                                           StrToDoubleRow{"questionMarkInFront", 0, "?3", 3, 0},
                                           StrToDoubleRow{"exponent", 0, "1e3", 1000, 0},
                                           StrToDoubleRow{"negativeFraction", 0, " -0.5 ", -0.5, 1},
                                           StrToDoubleRow{"twoPoints", 0, "1.2.3", kStrToDoubleInvalid, 0},
                                           StrToDoubleRow{"decimalComma", ',', "3,5", 3.5, 1},
                                           StrToDoubleRow{"pointStillReadWithComma", ',', "3.5", 3.5, 1},
                                           StrToDoubleRow{"tooLong", 0, "1234567890123456789012345678901234567890",
                                                          1234567890123456789012345678901234567890.0, 0}),
                         RowName<StrToDoubleRow>);

struct ValidDoubleRow {
    const char* name;
    const char* text;
    // The most digits allowed before the decimal mark; fracDigits is the same for those after it.
    int intDigits;
    int fracDigits;
    bool valid;
};

class IsValidDoubleCases : public ::testing::TestWithParam<ValidDoubleRow> {
protected:
    CScopedUserLocale m_locale;
};

TEST_P(IsValidDoubleCases, ChecksDigitBudgets)
{
    EXPECT_EQ(IsValidDouble(GetParam().text, GetParam().intDigits, GetParam().fracDigits), GetParam().valid);
}

// The sign is not counted: "-12.5" uses two of three whole digits and one of two decimals. With no
// decimals allowed, "1.5" is refused. Empty text passes, so a field can be cleared while typing.
INSTANTIATE_TEST_SUITE_P(Rows, IsValidDoubleCases,
                         ::testing::Values(ValidDoubleRow{"signAndFraction", "-12.5", 3, 2, true},
                                           ValidDoubleRow{"tooManyWholeDigits", "1234", 3, 2, false},
                                           ValidDoubleRow{"noFractionAllowed", "1.5", 3, 0, false},
                                           ValidDoubleRow{"twoSigns", "+-1", 3, 2, false},
                                           ValidDoubleRow{"tooManyFractionDigits", "12.345", 3, 2, false},
                                           ValidDoubleRow{"twoPoints", "1..2", 3, 2, false},
                                           ValidDoubleRow{"emptyWhileTyping", "", 3, 2, true},
                                           ValidDoubleRow{"letter", "1a", 3, 2, false}),
                         RowName<ValidDoubleRow>);

TEST_F(Numbers, IsValidDoubleTakesTheDecimalSeparator)
{
    SetDecimalSeparator(',');
    // With a comma set, comma and point both count as the decimal mark, but a number may hold one
    // mark in total, so "1,5.2" fails. A null pointer is invalid, unlike empty text.
    EXPECT_TRUE(IsValidDouble("1,5", 3, 2));
    EXPECT_TRUE(IsValidDouble("1.5", 3, 2));
    EXPECT_FALSE(IsValidDouble("1,5.2", 3, 2));
    EXPECT_FALSE(IsValidDouble(nullptr, 3, 2));
}

TEST(IsNumeric, OnlyDigits)
{
    EXPECT_TRUE(IsNumeric("0123"));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric(nullptr));
    EXPECT_FALSE(IsNumeric("12a"));
    EXPECT_FALSE(IsNumeric("-1"));
    EXPECT_EQ(Str2DWORD("1234"), 1234u);
    // This is 2^32, one more than a DWORD holds. It gives 0, as empty text does, so a caller
    // cannot tell these from a real zero by the result.
    EXPECT_EQ(Str2DWORD("4294967296"), 0u);
    EXPECT_EQ(Str2DWORD(""), 0u);
}

struct ScanRow {
    const char* name;
    const char* text;
    LONG value;
    int cursor;   // where the cursor ends
};

class ScanIntLongCases : public ::testing::TestWithParam<ScanRow> {};

TEST_P(ScanIntLongCases, ReadsAndMovesTheCursor)
{
    // The scanner moves this copy; the row's own pointer stays at the start, so the difference is
    // the number of characters read.
    const char* cursor = GetParam().text;
    EXPECT_EQ(ScanIntLong(cursor), GetParam().value);
    EXPECT_EQ(cursor - GetParam().text, GetParam().cursor);
}

// In "  -1,234,567x" two blanks, the sign and nine characters are read, so the cursor ends at 12,
// on the x. A comma is taken when a digit follows, so "12,,3" stops at 2. Failure may still move
// the cursor: " -x" ends at 2, after blank and sign, and 2147483648 is read through its ten digits
// before it is refused. An eleventh digit is left unread.
INSTANTIATE_TEST_SUITE_P(Rows, ScanIntLongCases,
                         ::testing::Values(ScanRow{"thousandsCommas", "  -1,234,567x", -1234567, 12},
                                           ScanRow{"doubleCommaEnds", "12,,3", 12, 2},
                                           ScanRow{"trailingCommaEnds", "12,", 12, 2},
                                           ScanRow{"noDigits", "abc", kScanIntLongNone, 0},
                                           ScanRow{"signWithoutDigits", " -x", kScanIntLongNone, 2},
                                           ScanRow{"plusSign", "+7 ", 7, 2},
                                           ScanRow{"singleCommasBetweenDigits", "1,2,3", 123, 5},
                                           ScanRow{"largest", "2147483647", 2147483647, 10},
                                           ScanRow{"tenDigitsTooLarge", "2147483648", kScanIntLongNone, 10},
                                           ScanRow{"eleventhDigit", "12345678901", kScanIntLongNone, 10}),
                         RowName<ScanRow>);

TEST(ScanInt, AcceptsUpTo65534)
{
    const char* text = "65534 65535";
    const char* cursor = text;
    EXPECT_EQ(ScanInt(cursor), 65534u);
    // Unlike ScanIntLong, this scanner does not skip blanks, so the caller steps over them itself,
    // as done below.
    EXPECT_EQ(ScanInt(cursor), kScanIntNone);   // not on a digit: stays
    EXPECT_EQ(cursor, text + 5);
    ++cursor;
    // 65535 fits in 16 bits but is one above the accepted range.
    EXPECT_EQ(ScanInt(cursor), kScanIntNone);
    const char* negative = "-1";
    EXPECT_EQ(ScanInt(negative), kScanIntNone);
}

TEST(ScanPtr, ReadsSegmentAndOffset)
{
    char text[] = "1a2b:3C4D rest";
    char* cursor = text;
    // Four hex digits in either case form the high half and four more the low half: 0x1A2B and
    // 0x3C4D join to 0x1A2B3C4D. The cursor moves 4 + 1 + 4 = 9 characters.
    EXPECT_EQ(ScanPtr(cursor), reinterpret_cast<void*>(0x1A2B3C4Du));
    EXPECT_EQ(cursor, text + 9);

    // A semicolon stands where the colon must be. On failure the cursor goes back to the start,
    // even though four digits were good.
    char noColon[] = "1a2b;x";
    cursor = noColon;
    EXPECT_EQ(ScanPtr(cursor), nullptr);
    EXPECT_EQ(cursor, noColon);

    char noDigit[] = "xyz";
    cursor = noDigit;
    EXPECT_EQ(ScanPtr(cursor), nullptr);
    EXPECT_EQ(cursor, noDigit);

    // Both bounds belong to the range.
    EXPECT_TRUE(InRange(5, 5, 7));
    EXPECT_TRUE(InRange(7, 5, 7));
    EXPECT_FALSE(InRange(8, 5, 7));
}

// --- Separator and locale --------------------------------------------------------------------

TEST_F(Numbers, DecimalSeparatorComesFromTheSettingOrTheLocale)
{
    EXPECT_EQ(GetDecimalSeparator(), '.');
    m_locale.m_strDecimal = ",";
    EXPECT_EQ(GetDecimalSeparator(), ',');
    m_locale.m_strDecimal = "\xD9\xAB";   // the Arabic separator is one character of two bytes
    EXPECT_EQ(GetDecimalSeparator(), '.');
    // A locale that gives no separator falls back to the point.
    m_locale.m_strDecimal = std::nullopt;
    EXPECT_EQ(GetDecimalSeparator(), '.');
    // The call returns the previous setting, not the mark in effect, so it gives 0 here although
    // the point was in use.
    EXPECT_EQ(SetDecimalSeparator('#'), 0);
    EXPECT_EQ(GetDecimalSeparator(), '#');
    EXPECT_EQ(SetDecimalSeparator(0), '#');
}

TEST_F(Numbers, DigitCountsComeFromTheLocale)
{
    m_locale.m_nNumberDigits = 3;
    // Zero is a real count and is kept; a missing one falls back to 2, as shown below.
    m_locale.m_nCurrencyDigits = 0;
    EXPECT_EQ(GetNumOfDigitAfterDec(roNUMBERS), 3);
    EXPECT_EQ(GetNumOfDigitAfterDec(roCURRENCY), 0);
    m_locale.m_nNumberDigits = std::nullopt;
    EXPECT_EQ(GetNumOfDigitAfterDec(roNUMBERS), 2);

    timetest::CAssertions recorder;
    // A group that is neither of the two asserts and gives 0 rather than the fallback of 2.
    EXPECT_EQ(GetNumOfDigitAfterDec(static_cast<eREG_OPT_GROUP>(7)), 0);
    EXPECT_EQ(recorder.Expressions(),
              std::vector<std::string>{"eRegOptGroup == roNUMBERS || eRegOptGroup == roCURRENCY"});
}

TEST(SystemUserLocale, ReadsTheNamedLocale)
{
    CSystemUserLocale german("de_DE.UTF-8");
    EXPECT_EQ(german.GetDecimalSeparator(), std::optional<std::string>(","));
    EXPECT_EQ(german.GetThousandSeparator(), std::optional<std::string>("."));
    EXPECT_EQ(german.GetCurrencyDigits(), std::optional<int>(2));
    // The locale states digits for currency but none for plain numbers, so the optional stays
    // empty.
    EXPECT_EQ(german.GetNumberDigits(), std::nullopt);

    CSystemUserLocale plain("C");
    EXPECT_EQ(plain.GetDecimalSeparator(), std::optional<std::string>("."));
    // The C locale leaves its currency digits unspecified, which must come out as no value rather
    // than as a number.
    EXPECT_EQ(plain.GetCurrencyDigits(), std::nullopt);

    CSystemUserLocale missing("xx_NOWHERE.UTF-8");
    EXPECT_EQ(missing.GetDecimalSeparator(), std::nullopt);
}

TEST(SystemUserLocale, DefaultReadsTheEnvironmentNotTheProcessLocale)
{
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // The environment is read during construction: the variable is gone again before the getter is
    // called, and the comma is still reported. LC_ALL is used because it outranks LANG and the
    // other LC_ variables.
    CSystemUserLocale user;
    ::unsetenv("LC_ALL");
    EXPECT_EQ(user.GetDecimalSeparator(), std::optional<std::string>(","));
    // The process itself still runs in the C locale.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

// Results of the number and text functions, one line each, under the
// installed user locale.
std::string Results()
{
    // The stream takes its format from the global C++ locale, which setlocale does not touch. A
    // difference between two runs thus comes from the functions called here and not from the
    // stream.
    std::ostringstream out;
    std::string text;
    int decimals = 0;
    out << Double2Str(3.14159, text, 2) << '\n';
    // Both calls write into the same string. This works in one statement because C++17 evaluates
    // the operands of << from left to right, so the first text is out before the second call
    // starts.
    out << fltstr(1234.5, 6, text) << ' ' << fltstr(0.000125f, 2, text) << '\n';
    out << kmgSize(1536) << ' ' << kmgSize(1LL << 60) << '\n';
    GetSizeText(text, 5.0 * 1099511627776.0);
    out << text << '\n';
    out << numstr_formatted(-1234567, text) << '\n';
    double value = StrToDouble("1.25", decimals);
    out << value << ' ' << decimals << '\n';
    value = StrToDouble("3,5", decimals);
    out << value << ' ' << decimals << '\n';
    out << IsValidDouble("1,5", 3, 2) << IsValidDouble("1.5", 3, 2) << '\n';
    const char* cursor = "  -1,234,567x";
    out << ScanIntLong(cursor) << '\n';
    // These two cover letters outside ASCII, which C library character functions would classify by
    // the process locale.
    out << (InString("\xC3\x84PFEL", "rote \xC3\xA4pfel") != nullptr) << ContainsAlpha("\xC3\xA9") << '\n';
    // The literal is split because a hex escape takes every hex digit that follows, and an "e"
    // directly after \x9F would become part of it.
    std::string upper = "Stra\xC3\x9F"
                        "e";
    out << ReplaceString(upper, "STRASSE", "x", 0, 0) << upper << '\n';
    return out.str();
}

class GermanProcessLocale : public ::testing::TestWithParam<const char*> {
protected:
    // The process locale is global, and other tests expect to find "C".
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(GermanProcessLocale, ChangesNoResult)
{
    CScopedUserLocale locale;
    locale.m_strDecimal = GetParam();
    // The baseline has to be taken before the switch below.
    std::string inC = Results();
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
    // Makes sure the switch took effect; with a point still in place, equal results would prove
    // nothing.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    EXPECT_EQ(Results(), inC);
}

// The point disagrees with the German process locale and the comma agrees with it, so a function
// that reads the wrong one shows up in the first case.
INSTANTIATE_TEST_SUITE_P(UserSeparators, GermanProcessLocale, ::testing::Values(".", ","),
                         [](const auto& info) {
                             // GoogleTest allows no punctuation in test names, so the marks are
                             // spelled as words.
                             return std::string(info.param[0] == '.' ? "userPoint" : "userComma");
                         });

TEST(GermanUserLocale, GivesDecimalCommaTexts)
{
    CScopedUserLocale locale;
    locale.m_strDecimal = ",";
    std::string text;
    int decimals = 0;
    EXPECT_EQ(Double2Str(3.14159, text, 2), "3,14");
    EXPECT_EQ(kmgSize(1536), "1,5K");
    EXPECT_EQ(StrToDouble("3,5", decimals), 3.5);
    EXPECT_EQ(decimals, 1);
    EXPECT_EQ(fltstr(1.5, 4, text), "1.5");   // always the C locale's form
}

}  // namespace
