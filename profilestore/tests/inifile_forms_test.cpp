// The typed forms: the text each writes, when it writes, and what reading a
// present, missing or damaged value gives.
#include "profilestore/IniFile.h"
#include "profilestore/tests/inifile_helpers.h"

#include "plaintools/FontUtils.h"
#include "tests/support/rows.h"
#include "tests/support/timetest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

using inifiletest::Reading;
using inifiletest::ReadingValue;
using inifiletest::StoredValue;
using inifiletest::Storing;

// --- Integers and bools ----------------------------------------------------------------

TEST(IniFileForms, BoolWritesOnlyWhatDiffersFromTheDefault)
{
    auto ini = Storing();
    bool same = true, off = false, on = true;
    ini->Serialize("same", same, true);
    ini->Serialize("off", off, true);
    ini->Serialize("on", on, false);
    // std::nullopt means that the section has no such entry at all, which is not the same as an
    // entry with an empty text.
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "off"), "0");
    EXPECT_EQ(StoredValue(*ini, "on"), "1");
}

// One stored text and the bool that it must give.
struct BoolRow {
    std::string name;
    std::string stored;
    bool read;
};

class IniFileBool : public ::testing::TestWithParam<BoolRow> {};

TEST_P(IniFileBool, IsTrueOnlyForALeadingOne)
{
    auto ini = ReadingValue("k", GetParam().stored);
    // The variable and the default both start as the opposite of the expected result, so a row
    // passes only if the stored text itself decides. For "10" both are false and the read must
    // turn the variable to true.
    bool value = !GetParam().read;
    ini->Serialize("k", value, !GetParam().read);
    EXPECT_EQ(value, GetParam().read);
}

// Only the first character counts: "10" is true because it begins with 1, while " 1" and "<1>"
// begin with a blank and a bracket and are false.
const BoolRow kBoolRows[] = {
    {"one", "1", true},        {"one_and_more", "10", true},   {"zero", "0", false},
    {"empty", "", false},      {"word", "true", false},        {"blank_before_one", " 1", false},
    {"bracketed", "<1>", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileBool, ::testing::ValuesIn(kBoolRows), RowName<BoolRow>);

// One stored text read through two overloads, which part ways when the text holds no number.
struct IntRow {
    std::string name;
    std::string stored;
    int asInt;               // read into an int that held 77
    unsigned int asUnsigned; // read into an unsigned int that held 77
};

class IniFileInt : public ::testing::TestWithParam<IntRow> {};

TEST_P(IniFileInt, ReadsAsScanfReadsALong)
{
    auto ini = ReadingValue("k", GetParam().stored);
    // Starting at 77 with a default of 5 tells the outcomes apart: 77 means the variable was left
    // alone, 5 that the default was used, and 0 that the text was taken as zero. No row expects 5,
    // since the key is present in each of them.
    int value = 77;
    ini->Serialize("k", value, 5);
    EXPECT_EQ(value, GetParam().asInt);
    unsigned int bits = 77;
    ini->Serialize("k", bits, 5u);
    EXPECT_EQ(bits, GetParam().asUnsigned);
}

// An int keeps its content when the text is no number; the other integer
// forms become 0.
const IntRow kIntRows[] = {
    {"number", "42", 42, 42u},
    {"negative_after_blanks", "  -7", -7, 0xFFFFFFF9u},
    {"plus_sign", "+8", 8, 8u},
    {"digits_then_text", "12abc", 12, 12u},
    {"no_digits", "abc", 77, 0u},
    {"empty", "", 77, 0u},
    {"sign_alone", "-", 77, 0u},
    {"bracketed", "<5>", 77, 0u},
    {"all_bits", "4294967295", -1, 0xFFFFFFFFu},
    {"wraps_to_32_bits", "4294967297", 1, 1u},
};

// 4294967295 has all 32 bits set, which an int shows as -1. 4294967297 is 2^32 + 1, so its low 32
// bits are 1.
INSTANTIATE_TEST_SUITE_P(Rows, IniFileInt, ::testing::ValuesIn(kIntRows), RowName<IntRow>);

// A missing key is treated differently from an unreadable text: the default 5 replaces the 77,
// where "abc" would leave it. Since storing leaves out a value equal to its default, the storing
// and the loading call have to pass the same default for the value to come back.
TEST(IniFileForms, IntMissingKeyGivesTheDefault)
{
    auto ini = Reading("");
    int value = 77;
    ini->Serialize("k", value, 5);
    EXPECT_EQ(value, 5);
}

TEST(IniFileForms, WiderAndNarrowerIntegersGoThroughTheIntForm)
{
    auto ini = Storing();
    unsigned int all = 0xFFFFFFFFu;
    long negative = -5;
    // Too big for a signed 32-bit int, so it is written as 4000000000 - 4294967296 = -294967296.
    // The port below fits an int and stays positive.
    unsigned long big = 4000000000UL;
    unsigned short port = 65535;
    ini->Serialize("all", all, 0u);
    ini->Serialize("negative", negative, 0L);
    ini->Serialize("big", big, 0UL);
    ini->Serialize("port", port, static_cast<unsigned short>(0));
    EXPECT_EQ(StoredValue(*ini, "all"), "-1");
    EXPECT_EQ(StoredValue(*ini, "negative"), "-5");
    EXPECT_EQ(StoredValue(*ini, "big"), "-294967296");
    EXPECT_EQ(StoredValue(*ini, "port"), "65535");

    // 65537 is 65536 + 1, so an unsigned short keeps 1 of it.
    auto back = Reading("all=-1\r\nnegative=-5\r\nbig=-294967296\r\nport=65537\r\nbad=x\r\n");
    // Cleared so that the values left over from storing cannot satisfy the checks below.
    all = 0, negative = 0, big = 0, port = 0;
    back->Serialize("all", all, 0u);
    back->Serialize("negative", negative, 0L);
    back->Serialize("big", big, 0UL);
    back->Serialize("port", port, static_cast<unsigned short>(0));
    EXPECT_EQ(all, 0xFFFFFFFFu);
    EXPECT_EQ(negative, -5L);
    // The negative text must pass through an unsigned 32-bit value on its way back. Where long has
    // 64 bits, widening -294967296 directly would fill the high half with ones and give a far
    // larger number.
    EXPECT_EQ(big, 4000000000UL);
    EXPECT_EQ(port, 1);   // the low 16 bits
    unsigned short bad = 9;
    long badLong = 9;
    back->Serialize("bad", bad, static_cast<unsigned short>(3));
    back->Serialize("bad", badLong, 3L);
    // Unreadable text gives 0 here, neither the old content 9 nor the default 3.
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(badLong, 0L);
}

TEST(IniFileForms, StoringTheDefaultRemovesAnOlderEntry)
{
    // A loaded file stored again reads back what was stored, also when an
    // option went back to its default.
    CIniFile ini("", true);
    // The object is in storing mode but is filled from text first, the state it would be in
    // between loading a file and saving it.
    CIniFileAccess::Parse(ini, "[S]\r\nAutoSave=0\r\nName=<old>\r\nKeep=1\r\n");
    ini.SetSection("S");
    // Both values now equal the defaults passed below, so leaving them unwritten is not enough:
    // the old AutoSave=0 must be erased, or the next load would read false where true was stored.
    // Keep stays because no call names it.
    bool autoSave = true;
    std::string name;
    ini.Serialize("AutoSave", autoSave, true);
    ini.Serialize("Name", name, std::string());
    EXPECT_EQ(StoredValue(ini, "AutoSave"), std::nullopt);
    EXPECT_EQ(StoredValue(ini, "Name"), std::nullopt);
    EXPECT_EQ(StoredValue(ini, "Keep"), "1");
}

// --- Characters ------------------------------------------------------------------------

TEST(IniFileForms, CharactersAreOneEscapedByte)
{
    auto ini = Storing();
    char tab = '\t', same = 'x';
    unsigned char high = 0xE9;
    ini->Serialize("tab", tab, 'x');
    ini->Serialize("same", same, 'x');
    ini->Serialize("high", high, static_cast<unsigned char>(0));
    // The tab becomes a backslash and a t inside the brackets, while the byte 0xE9 below is
    // written raw, not turned into a two-byte UTF-8 character.
    EXPECT_EQ(StoredValue(*ini, "tab"), "<\\t>");
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "high"), "<\xE9>");

    auto back = Reading("empty=<>\r\nword=<abc>\r\n");
    char c = 'q';
    unsigned char u = 'q';
    // The key is present with nothing between its brackets, so the default 'd' is used by neither
    // overload.
    back->Serialize("empty", c, 'd');
    back->Serialize("empty", u, static_cast<unsigned char>('d'));
    EXPECT_EQ(c, 'q');   // an empty value leaves a char as it is
    EXPECT_EQ(u, 0);     // and makes an unsigned char 0
    // Only the first byte of a longer text is taken.
    back->Serialize("word", c, 'd');
    EXPECT_EQ(c, 'a');
    back->Serialize("missing", c, 'd');
    EXPECT_EQ(c, 'd');
}

// --- Floating point ----------------------------------------------------------------------

TEST(IniFileForms, FloatsWriteSixDecimalsBracketed)
{
    auto ini = Storing();
    float tenth = 0.1f, tiny = 1e-7f, same = 2.5f;
    double precise = 123456789.125, negativeZero = -0.0;
    ini->Serialize("tenth", tenth, 0.0f);
    ini->Serialize("tiny", tiny, 0.0f);
    ini->Serialize("same", same, 2.5f);
    ini->Serialize("precise", precise, 0.0);
    ini->Serialize("negativeZero", negativeZero, 0.0);
    EXPECT_EQ(StoredValue(*ini, "tenth"), "<0.100000>");
    // The compare is made on the number and not on its text: 1e-7 differs from 0 and so gets an
    // entry, although six decimals show it as zero and it will read back as 0.
    EXPECT_EQ(StoredValue(*ini, "tiny"), "<0.000000>");
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    // The double is formatted at its own precision; passing through a float would turn it into
    // 123456792.
    EXPECT_EQ(StoredValue(*ini, "precise"), "<123456789.125000>");
    EXPECT_EQ(StoredValue(*ini, "negativeZero"), std::nullopt);   // equal to 0 as a number
}

TEST(IniFileForms, FloatsReadAsScanfOrGiveTheDefault)
{
    // The brackets are optional when reading, as "plain" shows, and a blank before the number is
    // skipped.
    auto ini = Reading("exp=<2.5e3>\r\nplain=1.5\r\nbad=<junk>\r\nblank=< 4>\r\n");
    float f = 0;
    double d = 0;
    ini->Serialize("exp", f, 9.0f);
    EXPECT_EQ(f, 2500.0f);
    ini->Serialize("plain", d, 9.0);
    EXPECT_EQ(d, 1.5);
    // d still holds 1.5 from the step before, so the 9.0 shows that unreadable text gives the
    // default, where an int would keep its content.
    ini->Serialize("bad", d, 9.0);
    EXPECT_EQ(d, 9.0);
    ini->Serialize("blank", f, 9.0f);
    EXPECT_EQ(f, 4.0f);
    ini->Serialize("missing", f, 7.0f);
    EXPECT_EQ(f, 7.0f);
}

// Restores the C locale of the C library when it ends.
class CScopedGermanLocale {
public:
    // setlocale returns null and changes nothing when the locale is not installed, which IsSet
    // passes on to the test.
    CScopedGermanLocale() { m_bSet = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
    // The locale belongs to the whole process, so it must be put back even when an ASSERT leaves
    // the test early; otherwise later tests would print and read numbers with a comma.
    ~CScopedGermanLocale() { std::setlocale(LC_ALL, "C"); }
    bool IsSet() const { return m_bSet; }

private:
    bool m_bSet = false;
};

TEST(IniFileForms, NumbersKeepThePointUnderAGermanLocale)
{
    CScopedGermanLocale german;
    ASSERT_TRUE(german.IsSet()) << "de_DE.UTF-8 is not installed (scripts/setup)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%f", 1.5);
    ASSERT_STREQ(printed, "1,500000");   // the locale is really in force

    auto ini = Storing();
    float f = 1.5f;
    // 1.5, -2.25 and 45000.5 have exact binary forms, so the checks can compare for equality.
    double d = -2.25;
    COleDateTime when(45000.5);
    ini->Serialize("f", f, 0.0f);
    ini->Serialize("d", d, 0.0);
    ini->Serialize("when", when, COleDateTime(0.0));
    EXPECT_EQ(StoredValue(*ini, "f"), "<1.500000>");
    EXPECT_EQ(StoredValue(*ini, "d"), "<-2.250000>");
    EXPECT_EQ(StoredValue(*ini, "when"), "<45000.500000>");

    // A plain sscanf under this locale would stop at the point in <3.750000> and give 3, and would
    // read <3,75> as 3.75. Both results would fail the checks below.
    auto back = Reading("f=<3.750000>\r\nd=<3,75>\r\nwhen=<45000.500000>\r\n");
    back->Serialize("f", f, 0.0f);
    back->Serialize("d", d, 0.0);
    back->Serialize("when", when, COleDateTime(0.0));
    EXPECT_EQ(f, 3.75f);
    EXPECT_EQ(d, 3.0);   // a comma ends the number, as it does in the C locale
    EXPECT_EQ(when.m_dt, 45000.5);
}

// --- Texts and lists ---------------------------------------------------------------------

TEST(IniFileForms, TextEqualToItsDefaultIsNeverWritten)
{
    auto ini = Storing();
    std::string same = "Same", other = "same";
    ini->Serialize("same", same, std::string("Same"));
    ini->Serialize("other", other, std::string("Same"));
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "other"), "<same>");   // the compare minds case
}

TEST(IniFileForms, ListItemsAreEachFollowedByATilde)
{
    auto ini = Storing();
    std::vector<std::string> items = {"a", "b"};
    std::vector<std::string> none;
    ini->Serialize("items", &items);
    ini->Serialize("none", &none);
    // A null key and a null list are both accepted and write nothing.
    ini->Serialize(nullptr, &items);
    ini->Serialize("null", static_cast<std::vector<std::string>*>(nullptr));
    EXPECT_EQ(StoredValue(*ini, "items"), "<a~b~>");
    // An empty list leaves no entry, not even "<>".
    EXPECT_EQ(StoredValue(*ini, "none"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "null"), std::nullopt);
}

TEST(IniFileForms, ListReadingAppendsThePiecesThatATildeEnds)
{
    // In "a~b" no tilde follows the b, so that piece is dropped. In "~~" each tilde ends an empty
    // piece, which gives two empty items.
    auto ini = Reading("k=<a~b>\r\nempty=<~~>\r\n");
    // The "x" is there to show that reading adds to the list and does not clear it first. A caller
    // that wants just the stored items has to pass an empty list.
    std::vector<std::string> items = {"x"};
    ini->Serialize("k", &items);
    EXPECT_EQ(items, (std::vector<std::string>{"x", "a"}));
    ini->Serialize("empty", &items);
    EXPECT_EQ(items, (std::vector<std::string>{"x", "a", "", ""}));
    // Lists take no default, so a missing key leaves the four items as they are.
    ini->Serialize("missing", &items);
    EXPECT_EQ(items.size(), 4u);
}

// --- Dates and times -----------------------------------------------------------------------

TEST(IniFileForms, DateIsItsStoredFormInDecimal)
{
    auto ini = Storing();
    CDate leap(2024, 2, 29), same(2024, 2, 29);
    ini->Serialize("leap", leap, CDate());
    ini->Serialize("same", same, CDate(2024, 2, 29));
    // The year, month and day are packed into one number: 2024 * 65536 + 2 * 256 + 29 = 132645405.
    EXPECT_EQ(StoredValue(*ini, "leap"), "<132645405>");
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);

    auto back = Reading("leap=<132645405>\r\nempty=<>\r\nbad=<x>\r\n");
    CDate date;
    back->Serialize("leap", date, CDate());
    EXPECT_EQ(date, CDate(2024, 2, 29));
    // A present but empty or unreadable entry makes the date null; the default 2000-01-01 is used
    // only when the key is missing.
    back->Serialize("empty", date, CDate(2000, 1, 1));
    EXPECT_TRUE(date.IsNull());
    // Set again because the step before left the date null, and a read that did nothing would then
    // pass unnoticed.
    date = CDate(2001, 1, 1);
    back->Serialize("bad", date, CDate(2000, 1, 1));
    EXPECT_TRUE(date.IsNull());
    back->Serialize("missing", date, CDate(2000, 1, 1));
    EXPECT_EQ(date, CDate(2000, 1, 1));
}

// Sets the status apart from the day count, so that a null or invalid time still carries a number
// for the rows to compare.
COleDateTime WithStatus(double days, COleDateTime::DateTimeStatus status)
{
    COleDateTime value(days);
    value.SetStatus(status);
    return value;
}

// A value, its default and whether storing must write an entry; the same answer is expected for
// the time and for the span made from it.
struct OleRow {
    std::string name;
    COleDateTime value;
    COleDateTime def;
    bool written;
};

class IniFileOleDate : public ::testing::TestWithParam<OleRow> {};

TEST_P(IniFileOleDate, IsWrittenWhenNotEqual)
{
    auto ini = Storing();
    COleDateTime value = GetParam().value;
    ini->Serialize("k", value, GetParam().def);
    EXPECT_EQ(StoredValue(*ini, "k").has_value(), GetParam().written);
    // A span follows the same rule on the same numbers.
    COleDateTimeSpan span(GetParam().value.m_dt), spanDef(GetParam().def.m_dt);
    // The span is built from the day count alone, so the status has to be carried over by hand,
    // and the two classes have separate status enums.
    if (GetParam().value.GetStatus() == COleDateTime::invalid)
        span.SetStatus(COleDateTimeSpan::invalid);
    if (GetParam().def.GetStatus() == COleDateTime::invalid)
        spanDef.SetStatus(COleDateTimeSpan::invalid);
    if (GetParam().value.GetStatus() == COleDateTime::null)
        span.SetStatus(COleDateTimeSpan::null);
    if (GetParam().def.GetStatus() == COleDateTime::null)
        spanDef.SetStatus(COleDateTimeSpan::null);
    ini->Serialize("span", span, spanDef);
    EXPECT_EQ(StoredValue(*ini, "span").has_value(), GetParam().written);
}

// One second as a fraction of a day, the unit in which m_dt counts.
constexpr double kSecond = 1.0 / 86400;

// Times less than half a second apart count as equal. The two close rows lie 0.0001 seconds either
// side of that line, well above the step of a double near 45000, which is under a millionth of a
// second. Two invalid times count as different even with the same number, so they are written; two
// null ones count as equal although their numbers differ.
const OleRow kOleRows[] = {
    {"equal", COleDateTime(45000.0), COleDateTime(45000.0), false},
    {"under_half_a_second_apart", COleDateTime(45000.0 + 0.4999 * kSecond), COleDateTime(45000.0), false},
    {"just_over_half_a_second_apart", COleDateTime(45000.0 + 0.5001 * kSecond), COleDateTime(45000.0), true},
    {"statuses_differ", WithStatus(45000.0, COleDateTime::null), COleDateTime(45000.0), true},
    {"both_invalid", WithStatus(1.0, COleDateTime::invalid), WithStatus(1.0, COleDateTime::invalid), true},
    {"both_null", WithStatus(1.0, COleDateTime::null), WithStatus(2.0, COleDateTime::null), false},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileOleDate, ::testing::ValuesIn(kOleRows), RowName<OleRow>);

TEST(IniFileForms, OleDateReadsValidWithTheDefaultsValueWhenUnreadable)
{
    auto ini = Reading("k=<45000.250000>\r\nbad=<x>\r\ninf=<inf>\r\n");
    // Starts as null so that the valid status checked below must have come from the read.
    COleDateTime value = WithStatus(0.0, COleDateTime::null);
    ini->Serialize("k", value, COleDateTime(1.0));
    EXPECT_EQ(value.m_dt, 45000.25);
    EXPECT_EQ(value.GetStatus(), COleDateTime::valid);
    // Only the number of the default is taken: 3.0 arrives, but its invalid status does not.
    ini->Serialize("bad", value, WithStatus(3.0, COleDateTime::invalid));
    EXPECT_EQ(value.m_dt, 3.0);
    EXPECT_EQ(value.GetStatus(), COleDateTime::valid);
    // The C library's scanf accepts "inf" as a number, but here it counts as unreadable and the
    // default is used.
    ini->Serialize("inf", value, COleDateTime(4.0));
    EXPECT_EQ(value.m_dt, 4.0);
}

struct SpanRow {
    std::string name;
    std::string stored;
    double days;
    COleDateTimeSpan::DateTimeSpanStatus status;
};

class IniFileOleSpan : public ::testing::TestWithParam<SpanRow> {};

TEST_P(IniFileOleSpan, IsInvalidOutsideItsRange)
{
    auto ini = ReadingValue("k", GetParam().stored);
    COleDateTimeSpan span;
    // The default of 2 days is what the rows with unreadable text expect, and it comes out valid.
    ini->Serialize("k", span, COleDateTimeSpan(2.0));
    EXPECT_EQ(span.m_span, GetParam().days);
    EXPECT_EQ(span.GetStatus(), GetParam().status);
}

// The limit itself is still valid. Beyond it the number is kept as read and only the status says
// invalid, so 3615897.5 is not cut back to 3615897.
const SpanRow kSpanRows[] = {
    {"at_the_limit", "<3615897.000000>", 3615897.0, COleDateTimeSpan::valid},
    {"beyond_the_limit", "<3615897.5>", 3615897.5, COleDateTimeSpan::invalid},
    {"below_the_negative_limit", "<-3615898>", -3615898.0, COleDateTimeSpan::invalid},
    {"not_a_number_is_unreadable", "<nan>", 2.0, COleDateTimeSpan::valid},
    {"unreadable", "<x>", 2.0, COleDateTimeSpan::valid},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileOleSpan, ::testing::ValuesIn(kSpanRows), RowName<SpanRow>);

TEST(IniFileForms, TimesKeepTheirLow32Bits)
{
    auto ini = Storing();
    // 0x100000005 is 2^32 + 5, so only the 5 is stored. The span of -1 below has all its bits set,
    // and its low 32 are 4294967295.
    CTime late(0x100000005LL), same(1700000000);
    CTimeSpan back(-1);
    ini->Serialize("late", late, CTime());
    ini->Serialize("same", same, CTime(1700000000));
    ini->Serialize("back", back, CTimeSpan());
    EXPECT_EQ(StoredValue(*ini, "late"), "<5>");
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "back"), "<4294967295>");

    // The variables still hold the wide values from storing, so the checks also show that reading
    // replaces all 64 bits and not just the low half.
    auto read = Reading("late=<5>\r\nback=<4294967295>\r\n");
    read->Serialize("late", late, CTime());
    read->Serialize("back", back, CTimeSpan());
    EXPECT_EQ(late.GetTime(), 5);
    EXPECT_EQ(back.GetTimeSpan(), 4294967295LL);   // the high bits read as zero
    read->Serialize("missing", late, CTime(9));
    EXPECT_EQ(late.GetTime(), 9);
}

// --- Geometry ------------------------------------------------------------------------------------

TEST(IniFileForms, RectangleIsWrittenLeftRightTopBottom)
{
    auto ini = Storing();
    // The constructor takes left, top, right, bottom, but the text puts both horizontal edges
    // first, so 1, 2, 3, 4 is stored as 1,3,2,4.
    CRect rect(1, 2, 3, 4), same(1, 2, 3, 4);
    CPoint point(-5, 7);
    CSize size(640, 480);
    ini->Serialize("rect", rect, CRect());
    ini->Serialize("same", same, CRect(1, 2, 3, 4));
    ini->Serialize("point", point, CPoint());
    ini->Serialize("size", size, CSize());
    EXPECT_EQ(StoredValue(*ini, "rect"), "<1,3,2,4>");
    EXPECT_EQ(StoredValue(*ini, "same"), std::nullopt);
    EXPECT_EQ(StoredValue(*ini, "point"), "<-5,7>");
    EXPECT_EQ(StoredValue(*ini, "size"), "<640,480>");
}

TEST(IniFileForms, GeometryReadsItsNumbersOrTheDefault)
{
    // "short" has three of its four numbers and "size" has a semicolon where the comma belongs.
    // Either way the whole default is used, with no mix of read and default parts.
    auto ini = Reading("rect=<1,3,2,4>\r\nshort=<1,3,2>\r\npoint=<-5,7>\r\nsize=<640;480>\r\n");
    CRect rect;
    CPoint point;
    CSize size;
    ini->Serialize("rect", rect, CRect());
    EXPECT_TRUE(rect == CRect(1, 2, 3, 4));
    ini->Serialize("short", rect, CRect(9, 9, 9, 9));
    EXPECT_TRUE(rect == CRect(9, 9, 9, 9));
    ini->Serialize("point", point, CPoint());
    EXPECT_TRUE(point == CPoint(-5, 7));
    ini->Serialize("size", size, CSize(1, 1));
    EXPECT_TRUE(size == CSize(1, 1));
}

TEST(IniFileForms, RectConvertStringFailsWithoutFourNumbers)
{
    // The 0 passed below makes the call read the text into the rectangle.
    RECT rect{5, 6, 7, 8};
    std::string text = "1,2,x,4";
    EXPECT_EQ(CIniFile::RectConvertString(rect, text, 0), 0);
    // The first two numbers could be read, yet nothing is assigned until all four are there.
    EXPECT_EQ(rect, (RECT{5, 6, 7, 8}));
    text = " 1, 2, 3, 4";
    EXPECT_NE(CIniFile::RectConvertString(rect, text, 0), 0);
    // RECT lists left, top, right, bottom, so the text 1, 2, 3, 4 gives left 1, right 2, top 3 and
    // bottom 4. Blanks before the numbers do no harm.
    EXPECT_EQ(rect, (RECT{1, 3, 2, 4}));
}

// --- LOGFONT -----------------------------------------------------------------------------------

LOGFONT Font(const char* face)
{
    LOGFONT font{};
    font.lfHeight = -13;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 238;
    font.lfPitchAndFamily = 34;
    // The record was zeroed above and at most LF_FACESIZE - 1 bytes are copied, so the name always
    // ends in a zero.
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

TEST(IniFileForms, FontIsAlwaysWrittenInItsForm)
{
    auto ini = Storing();
    LOGFONT font = Font("DejaVu Sans");
    // The font is passed as its own default and still gets an entry, unlike the numbers and texts
    // above.
    ini->Serialize("font", font, font);
    // Thirteen numbers in the order of the LOGFONT fields, then the face name, which the @ ends.
    EXPECT_EQ(StoredValue(*ini, "font"), "<-13,0,0,0,700,1,0,0,238,0,0,0,34,DejaVu Sans@>");
}

TEST(IniFileForms, FontReadsBackAndBoundsItsFaceName)
{
    auto ini = Reading("font=<-13,0,0,0,700,1,0,0,238,0,0,0,34,DejaVu Sans@>\r\n"
                       "long=<1,2,3,4,5,6,7,8,9,10,11,12,13,abcdefghijklmnopqrstuvwxyz0123456789@>\r\n"
                       "wide=<1,2,3,4,5,300,0,0,0,0,0,0,0,X@>\r\n"
                       "hyphen=<1,0,0,0,400,0,0,0,0,0,0,0,0,Noto Sans-Bold@>\r\n"
                       "empty=<1,0,0,0,400,0,0,0,0,0,0,0,0,@>\r\n"
                       "legacy=<1,0,0,0,400,0,0,0,0,0,0,0,0,Caf\xE9@>\r\n"
                       "short=<1,2,3>\r\n");
    LOGFONT def = Font("Default");
    LOGFONT font{};
    ini->Serialize("font", font, def);
    EXPECT_TRUE(font == Font("DejaVu Sans"));
    ini->Serialize("long", font, def);
    EXPECT_STREQ(font.lfFaceName, "abcdefghijklmnopqrstuvwxyz01234");   // 31 bytes
    // The last number before the overlong name: cutting the name does not cost the numbers.
    EXPECT_EQ(font.lfPitchAndFamily, 13);
    ini->Serialize("wide", font, def);
    // 300 - 256 = 44, as lfItalic is a single byte.
    EXPECT_EQ(font.lfItalic, 44);   // at the field's width
    ini->Serialize("hyphen", font, def);
    EXPECT_STREQ(font.lfFaceName, "Noto Sans-Bold");
    ini->Serialize("empty", font, def);
    EXPECT_STREQ(font.lfFaceName, "");
    ini->Serialize("legacy", font, def);
    // A lone 0xE9 is not valid UTF-8, so the name is taken as text of the older code page and
    // converted, which makes two bytes of it.
    EXPECT_STREQ(font.lfFaceName, "Caf\xC3\xA9");
    ini->Serialize("short", font, def);
    EXPECT_TRUE(font == def);
    // The step before left the font equal to the default, so it is cleared to make the missing key
    // fill it again.
    font = LOGFONT{};
    ini->Serialize("missing", font, def);
    EXPECT_TRUE(font == def);
}

TEST(IniFileForms, FontFaceNameIsCutBeforeACharacterThatDoesNotFit)
{
    // 30 ASCII bytes and a two-byte character: the character would end at
    // byte 32, so it is left out.
    std::string face(30, 'a');
    auto ini = ReadingValue("font", "<0,0,0,0,0,0,0,0,0,0,0,0,0," + face + "\xC3\xA9@>");
    LOGFONT font{};
    ini->Serialize("font", font, LOGFONT{});
    // Neither byte of the last character may remain: a lone 0xC3 at the end would be broken UTF-8.
    EXPECT_EQ(std::string(font.lfFaceName), face);
}

TEST(IniFileForms, LogFontConvertStringRefusesNullPointers)
{
    LOGFONT font{};
    std::string text;
    // The last argument gives the direction, 1 to write the text and 0 to read it. A null pointer
    // is refused in both, with 0 as the result.
    EXPECT_EQ(CIniFile::LogFontConvertString(nullptr, &text, 1), 0);
    EXPECT_EQ(CIniFile::LogFontConvertString(&font, nullptr, 0), 0);
}

TEST(IniFileForms, FontWithAnUnterminatedFaceNameStaysInItsField)
{
    LOGFONT font{};
    // Fills the whole array and leaves no ending zero, so the conversion has to stop at the
    // field's size by itself; looking for a zero would run past the record.
    std::memset(font.lfFaceName, 'f', LF_FACESIZE);
    std::string text;
    ASSERT_NE(CIniFile::LogFontConvertString(&font, &text, 1), 0);
    EXPECT_EQ(text, "0,0,0,0,0,0,0,0,0,0,0,0,0," + std::string(LF_FACESIZE, 'f') + "@");
}

// --- DEVMODE ------------------------------------------------------------------------------------

DEVMODE Printer(const char* name)
{
    DEVMODE mode{};
    mode.dmSpecVersion = 0x0401;
    mode.dmDriverVersion = 3;
    mode.dmDriverExtra = 12;
    // The top bit is set on purpose, to show how a value beyond the range of int is stored and
    // read.
    mode.dmFields = 0x80000003u;
    mode.dmOrientation = 2;
    mode.dmPaperSize = 9;
    mode.dmCopies = 1;
    mode.dmPrintQuality = -4;
    mode.dmTTOption = 3;
    std::strncpy(reinterpret_cast<char*>(mode.dmDeviceName), name, CCHDEVICENAME - 1);
    return mode;
}

TEST(IniFileForms, PrinterRecordIsAlwaysWrittenWithItsSize)
{
    auto ini = Storing();
    DEVMODE mode = Printer("Brother HL-2030");
    // Like a font, the record is written although it equals the default passed with it.
    EXPECT_EQ(ini->Serialize("printer", mode, &mode), 1);
    // Storing fills in dmSize in the caller's own record, and the same 156 is the third number of
    // the text.
    EXPECT_EQ(mode.dmSize, 156);
    // dmFields is written as a signed int: 0x80000003 is 2147483651, and less 4294967296 that is
    // -2147483645.
    EXPECT_EQ(StoredValue(*ini, "printer"), "<1025,3,156,12,-2147483645,2,9,0,0,0,1,0,-4,0,0,0,3,Brother HL-2030->");
}

TEST(IniFileForms, PrinterRecordReadsItsFieldsButNotItsHeader)
{
    auto ini = Reading("printer=<1025,3,156,12,-2147483645,2,9,0,0,0,1,0,-4,0,0,0,3,Brother HL-2030->\r\n"
                       "wide=<0,0,0,0,0,70000,0,0,0,0,0,0,0,0,0,0,0,"
                       "A very long printer name that goes on->\r\n"
                       "short=<1,2,3>\r\n");
    DEVMODE mode{};
    EXPECT_EQ(ini->Serialize("printer", mode, nullptr), 1);
    EXPECT_EQ(mode.dmSpecVersion, 0);   // the first four numbers are not applied
    EXPECT_EQ(mode.dmSize, 0);
    EXPECT_EQ(mode.dmFields, 0x80000003u);
    EXPECT_EQ(mode.dmOrientation, 2);
    EXPECT_EQ(mode.dmPrintQuality, -4);
    EXPECT_EQ(mode.dmTTOption, 3);
    // The name has a hyphen of its own, so only the last one in the text ends it.
    EXPECT_STREQ(reinterpret_cast<char*>(mode.dmDeviceName), "Brother HL-2030");

    EXPECT_EQ(ini->Serialize("wide", mode, nullptr), 1);
    // The number is cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(mode.dmOrientation, static_cast<short>(70000));
    EXPECT_STREQ(reinterpret_cast<char*>(mode.dmDeviceName), "A very long printer name that g");

    // A copy of the whole record, to prove that a failed read without a default returns 0 and
    // changes no byte.
    DEVMODE before = mode;
    EXPECT_EQ(ini->Serialize("short", mode, nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &mode, sizeof mode), 0);
    EXPECT_EQ(ini->Serialize("missing", mode, nullptr), 0);
    EXPECT_EQ(std::memcmp(&before, &mode, sizeof mode), 0);

    DEVMODE def = Printer("Default");
    EXPECT_EQ(ini->Serialize("missing", mode, &def), 1);
    // With a default the call reports 1 and copies the complete record, including the header
    // fields that are never taken from a text.
    EXPECT_EQ(std::memcmp(&def, &mode, sizeof mode), 0);
}

// --- WINDOWPLACEMENT ------------------------------------------------------------------------

TEST(IniFileForms, WindowPlacementIsThreeKeys)
{
    auto ini = Storing();
    WINDOWPLACEMENT place{};
    place.showCmd = 3;
    place.ptMinPosition = POINT{-1, -2};
    place.ptMaxPosition = POINT{-8, -31};
    place.rcNormalPosition = RECT{10, 20, 810, 620};
    ini->Serialize("Main", place, place);
    // The two points are interleaved: both x values first, then both y values. The minimum (-1,
    // -2) and the maximum (-8, -31) give -1,-8,-2,-31.
    EXPECT_EQ(StoredValue(*ini, "mmMain"), "<-1,-8,-2,-31>");
    EXPECT_EQ(StoredValue(*ini, "npMain"), "<10,810,20,620>");
    EXPECT_EQ(StoredValue(*ini, "scMain"), "<3>");
    // The name given appears only behind the prefixes mm, np and sc, never as a key by itself.
    EXPECT_EQ(StoredValue(*ini, "Main"), std::nullopt);
}

TEST(IniFileForms, WindowPlacementTakesMissingPartsFromTheDefault)
{
    // One part is good, one is damaged and scMain is missing, so each part has to fall back to the
    // default separately.
    auto ini = Reading("mmMain=<-1,-8,-2,-31>\r\nnpMain=<bad>\r\n");
    WINDOWPLACEMENT def{};
    def.showCmd = 1;
    def.rcNormalPosition = RECT{1, 2, 3, 4};
    WINDOWPLACEMENT place{};
    // Neither length nor flags is stored. These odd values show that reading sets both: length to
    // 44, the size of three 4-byte numbers, two points and a rectangle, and flags to 0.
    place.length = 7;
    place.flags = 2;
    ini->Serialize("Main", place, def);
    EXPECT_EQ(place.length, 44u);
    EXPECT_EQ(place.flags, 0u);
    EXPECT_EQ(place.ptMinPosition, (POINT{-1, -2}));
    EXPECT_EQ(place.ptMaxPosition, (POINT{-8, -31}));
    EXPECT_EQ(place.rcNormalPosition, (RECT{1, 2, 3, 4}));
    EXPECT_EQ(place.showCmd, 1u);
}

// --- Without a section ------------------------------------------------------------------------

TEST(IniFileForms, EveryFormWithoutASectionAssertsAndDoesNothing)
{
    for (bool storing : {true, false}) {
        // SetSection is not called, so none of the calls below has a place to write to or read
        // from.
        CIniFile ini("", storing);
        timetest::CAssertions assertions;
        bool b = true;
        int i = 4;
        std::string s = "text";
        CRect r(1, 2, 3, 4);
        LOGFONT font = Font("Face");
        DEVMODE mode = Printer("P");
        WINDOWPLACEMENT place{};
        std::vector<std::string> list = {"a"};
        ini.Serialize("b", b, false);
        ini.Serialize("i", i, 0);
        ini.Serialize("s", s, std::string());
        ini.Serialize("r", r, CRect());
        ini.Serialize("font", font, LOGFONT{});
        EXPECT_EQ(ini.Serialize("mode", mode, nullptr), 0);
        ini.Serialize("place", place, place);
        ini.Serialize("list", &list);
        ini.SerializeEncrypted("secret", s);
        // Nine calls, one assertion each; the window placement asserts once despite its three
        // keys. A call added above has to raise this count.
        EXPECT_EQ(assertions.Expressions(), std::vector<std::string>(9, "FALSE"));
        EXPECT_TRUE(CIniFileAccess::GetSections(ini).empty());
        EXPECT_FALSE(ini.IsKeyExists("b"));
        // The variables differ from the defaults passed, so when loading this also shows that not
        // even the defaults are applied.
        EXPECT_EQ(b, true);
        EXPECT_EQ(i, 4);
        EXPECT_EQ(s, "text");
        EXPECT_EQ(list.size(), 1u);
    }
}

TEST(IniFileForms, SectionsAreFoundOrMade)
{
    CIniFile ini("", true);
    EXPECT_EQ(ini.GetSerializeVersion(), -1);
    EXPECT_TRUE(ini.SetSection("A"));
    int n = 1;
    ini.Serialize("n", n, 0);
    EXPECT_TRUE(ini.SetSection("B"));
    // The lookup covers the current section only, so the n stored in A is not seen from B.
    EXPECT_FALSE(ini.IsKeyExists("n"));
    // Choosing A again must find the section made before, with its entry, and not start an empty
    // one of the same name.
    EXPECT_TRUE(ini.SetSection("A"));
    EXPECT_TRUE(ini.IsKeyExists("n"));
    EXPECT_FALSE(ini.IsKeyExists(nullptr));
}

}  // namespace
