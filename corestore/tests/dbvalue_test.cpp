// Field values and their value types: type changes and parsing, the four
// ways of merging, equality and sort order, the value record at each stream
// version, and the text forms, which must not change with the process
// locale (numbers) and must follow the user's layouts (dates).
#include "corestore/kinds/DBValue.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/userlocale.h"
#include "plaintools/WinDateTime.h"

#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/rows.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <sstream>
#include <string>
#include <vector>

using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

namespace {

// Every character one unit wide.
std::vector<std::uint32_t> UnitWidths()
{
    // One entry for each byte value. With all widths 1, a column width equals a number of bytes,
    // so the expected texts can be counted by hand.
    return std::vector<std::uint32_t>(256, 1);
}

// The value type has to be set before the number type, because a type that is not numeric ignores
// SetNumberType.
CDBValue Numeric(ENumberType eType)
{
    CDBValue v;
    v.SetValueType(cpvtNumeric, false);
    v.SetNumberType(eType);
    return v;
}

// Takes the value by reference and not as a copy, since the record test reads the property bits of
// the same object after saving it.
std::vector<BYTE> Saved(CDBValue& v, int nVersion)
{
    CComPtr<IStream> pStream = NewMemoryStream();
    CQBXStreamHelper sh(nullptr, pStream);
    sh.SetStreamVersion(nVersion);
    v.Save(nullptr, sh);
    return BytesOf(pStream);
}

// The check on the remaining bytes serves every caller: a loader that reads less than the saver
// wrote fails here, even if the value itself looks right.
CDBValue Loaded(const std::vector<BYTE>& bytes, int nVersion)
{
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(bytes));
    sh.SetStreamVersion(nVersion);
    CDBValue v;
    v.Load(nullptr, sh);
    EXPECT_EQ(sh.GetRemaining(), 0u);
    return v;
}

// --- Value types ------------------------------------------------------------------------------

TEST(ValueType, NewAnswersTheDefaults)
{
    // These are answers for parts that were never set. The getters give them without the type
    // carrying the part, a difference that equality and parsing both depend on.
    CValueType t;
    EXPECT_EQ(t.GetValueType(), cpvtCommon);
    EXPECT_EQ(t.GetNodeType(), 24);
    EXPECT_EQ(t.GetNumberPrecision(), 3);
    EXPECT_EQ(t.GetNumberDelimiter(), ',');
    EXPECT_EQ(t.GetNumberGrouping(), 0);
    EXPECT_EQ(t.GetComboDefaultValue(), -1);
    EXPECT_EQ(t.GetComboListSize(), 0);
}

TEST(ValueType, ChangingTheTypeDropsTheFormat)
{
    CValueType t;
    t.SetValueType(cpvtNumeric).SetNumberPrecision(7);
    // Setting the type it already has is no change, so the precision 7 stays. Going to combo and
    // back is two changes, and the precision is again the default 3.
    t.SetValueType(cpvtNumeric);
    EXPECT_EQ(t.GetNumberPrecision(), 7);
    t.SetValueType(cpvtCombo);
    t.SetValueType(cpvtNumeric);
    EXPECT_EQ(t.GetNumberPrecision(), 3);
}

TEST(ValueType, CurrencyPrecisionAndNumberTypes)
{
    CValueType t;
    t.SetValueType(cpvtNumeric).SetNumberType(cpntCurrency);
    // No precision was set, so the answer depends on the number type: 2 for currency, 3 for
    // percent.
    EXPECT_EQ(t.GetNumberPrecision(), 2);
    EXPECT_EQ(t.GetNodeType(), 17);
    t.SetNumberType(cpntPercent);
    EXPECT_EQ(t.GetNumberPrecision(), 3);
    CValueType combo;
    // A combo type ignores the number type altogether: neither the value nor its switch bit
    // changes, so nothing of it would reach a saved record.
    combo.SetValueType(cpvtCombo).SetNumberType(cpntCurrency);
    EXPECT_EQ(combo.GetNumberType(), cpntGeneral);
    EXPECT_FALSE(combo.GetSwitch().Has(CValueType::VTS_NUMBER_TYPE));
}

TEST(ValueType, ComboListSearchAndChangeOfType)
{
    CValueType t;
    t.SetComboList(std::vector<std::string> {"a", "b", "a"}, false);
    EXPECT_EQ(t.GetValueType(), cpvtCombo);
    // With "a" at 0 and 2 the search gives the last match. It is exact about case, and an index
    // past the end gives an empty text instead of an error.
    EXPECT_EQ(t.FindInComboList("a"), 2);
    EXPECT_EQ(t.FindInComboList("A"), -1);
    EXPECT_EQ(t.GetComboListValueAt(3), "");
    CValueType n;
    n.SetValueType(cpvtNumeric);
    // The flag says whether a type already set may be changed. A new type became combo above even
    // with false, but a numeric one refuses the list and stays empty until the flag is true.
    n.SetComboList(std::vector<std::string> {"x"}, false);
    EXPECT_EQ(n.GetValueType(), cpvtNumeric);
    EXPECT_EQ(n.GetComboListSize(), 0);
    n.SetComboList(std::vector<std::string> {"x"}, true);
    EXPECT_EQ(n.GetValueType(), cpvtCombo);
    EXPECT_EQ(n.GetComboListSize(), 1);
}

TEST(ValueType, EqualityLooksOnlyAtCarriedParts)
{
    CValueType a, b;
    a.SetValueType(cpvtNumeric).SetNumberPrecision(4);
    b.SetValueType(cpvtNumeric).SetNumberPrecision(4);
    b.SetNumberDelimiter('.');
    // The delimiter is no longer carried, so the '.' left inside does not count and the two types
    // are equal.
    b.SetIncludeNumberDelimiter(false);
    EXPECT_TRUE(a == b);
    // Setting a delimiter makes it carried again. Although ',' is also what the other type answers
    // by default, just one of the two carries it, and that is enough to make them unequal.
    b.SetNumberDelimiter(',');
    EXPECT_FALSE(a == b);
}

TEST(ValueType, RecordKeepsTheSwitchAndDropsTheLookUpColumn)
{
    CValueType t;
    t.SetComboList(std::vector<std::string> {"red", "grün"}, false);
    t.SetComboDefaultValue(1);
    // The record has no place for this id. After loading, the switch still says that a look-up
    // column is carried, but the id is 0, so a reader must not rely on the switch bit alone.
    t.SetComboLookUpColumnID(77);
    CComPtr<IStream> pStream = NewMemoryStream();
    CQBXStreamHelper out(nullptr, pStream);
    t.Save(out);
    CQBXStreamHelper in(nullptr, MemoryStreamOf(BytesOf(pStream)));
    CValueType back;
    back.Load(in);
    EXPECT_EQ(back.GetSwitch().GetAll(), t.GetSwitch().GetAll());
    EXPECT_TRUE(back.GetSwitch().Has(CValueType::VTS_LOOKUP));
    EXPECT_EQ(back.GetComboLookUpColumnID(), 0u);
    EXPECT_EQ(back.GetComboListValueAt(1), "grün");
    EXPECT_EQ(back.GetComboDefaultValue(), 1);
}

TEST(ValueType, ADamagedChoiceCountRaisesBeforeAllocating)
{
    // Switch: type, combo list; packed: combo; a count of two thousand
    // million choices in a stream of four more bytes.
    const std::vector<BYTE> bytes {0x01, 0x01, 0x05, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    CValueType t;
    // The count reads as 2147483647. It has to be compared with the bytes left before memory is
    // reserved, otherwise the failure would be one of allocation and not the stream's own
    // exception.
    EXPECT_THROW(t.Load(in), CQBXException);
}

// --- Parsing and type changes -------------------------------------------------------------------

TEST(DBValue, CurrencySignsAroundTheNumber)
{
    CDBValue v = Numeric(cpntCurrency);
    // Blanks around the text and between sign and number are skipped. The side on which the sign
    // stands is kept apart from the number, so "12.5$" gives the same 12.5 with another symbol.
    v.SetCommonValue("  $ 12.5 ");
    double d = 0;
    ASSERT_TRUE(v.GetFloatValue(d));
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(v.GetCurrencySymbol(), cpcsDollarBefore);
    v.SetCommonValue("12.5$");
    EXPECT_EQ(v.GetCurrencySymbol(), cpcsDollarAfter);
    v.SetCommonValue("€ 3");
    EXPECT_EQ(v.GetCurrencySymbol(), cpcsEuroBefore);
    EXPECT_TRUE(v.GetFloatValue(d));
    EXPECT_EQ(d, 3);
    // Other number types accept the sign and read 7, but do not record a symbol, so the dollar is
    // lost when the value is shown again.
    CDBValue plain = Numeric(cpntFloat);
    plain.SetCommonValue("$7");
    EXPECT_TRUE(plain.GetFloatValue(d));
    EXPECT_EQ(d, 7);
    EXPECT_EQ(plain.GetCurrencySymbol(), cpcsNone);
}

TEST(DBValue, TheTypesDelimiterParses)
{
    CDBValue v = Numeric(cpntFloat);
    // Fails although an unset delimiter is answered as ','. Parsing uses the comma once it has
    // been set on the type, and the text is then written back with the comma too.
    v.SetCommonValue("1,5");
    EXPECT_FALSE(v.GetIncludeValue());
    v.SetNumberDelimiter(',');
    v.SetCommonValue("1,5");
    double d = 0;
    ASSERT_TRUE(v.GetFloatValue(d));
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(v.GetCommonValue(false), "1,5");
}

TEST(DBValue, DateStampAndFormulas)
{
    CDBValue v;
    // "@d" is kept as a stamp and not as text: the common text gives it back, but the message
    // value stays empty.
    v.SetCommonValue("@d");
    EXPECT_TRUE(v.IsStamp());
    EXPECT_EQ(v.GetCommonValue(false), "@d");
    EXPECT_TRUE(v.GetMsgValue().GetPlainText().empty());

    // A text beginning with "=" is kept as a formula and counts as a value although it is no
    // number. A value marked as being in a form refuses the same text and stays empty.
    CDBValue f = Numeric(cpntFloat);
    f.SetCommonValue("=a+b");
    EXPECT_TRUE(f.GetIncludeValue());
    EXPECT_EQ(f.GetFormula(), "=a+b");
    CDBValue inForm = Numeric(cpntFloat);
    inForm.SetInForm(true);
    inForm.SetCommonValue("=a+b");
    EXPECT_FALSE(inForm.GetIncludeValue());
}

TEST(DBValue, ComboTakesItsFirstChoiceOnlyFromAnEmptyList)
{
    CDBValue v;
    // An empty list makes the value a combo that will take its first text as choice 0. Once the
    // list has an entry it is closed: "second" is not found, so the value is cleared to -1 and
    // nothing is added.
    v.SetComboList(std::vector<std::string> {}, true);
    v.SetCommonValue("first");
    EXPECT_EQ(v.GetComboValue(), 0);
    EXPECT_EQ(v.GetComboListSize(), 1);
    v.SetCommonValue("second");
    EXPECT_FALSE(v.GetIncludeValue());
    EXPECT_EQ(v.GetComboValue(), -1);
    v.SetCommonValue("first");
    EXPECT_EQ(v.GetCommonValue(false), "first");
}

// One text, the type it is changed to, whether a value is left after the change, and the common
// text then expected. A value that did not survive gives an empty text.
struct TypeChangeRow {
    const char* name;
    const char* text;
    EValueType to;
    bool present;
    const char* common;
};

class DBValueTypeChange : public ::testing::TestWithParam<TypeChangeRow> {};

TEST_P(DBValueTypeChange, ParsesTheCommonTextAgain)
{
    CDBValue v;
    // Makes the value a text first. The row's string is then held as text, and the later change of
    // type has to parse it again.
    v.SetMsgValue(CMsgData(), true);
    v.SetCommonValue(GetParam().text);
    ASSERT_EQ(v.GetValueType(), cpvtText);
    v.SetValueType(GetParam().to, false);
    EXPECT_EQ(v.GetValueType(), GetParam().to);
    EXPECT_EQ(v.GetIncludeValue(), GetParam().present);
    EXPECT_EQ(v.GetCommonValue(false), GetParam().common);
    EXPECT_EQ(v.IsSafeChangeToType(cpvtText), true);
}

// For checks, "0" alone among these rows means unchecked; "no" is a text other than "0" and gives
// "1". The combo row starts from an empty list, so "red" becomes its first choice. Times and
// images are not read from text, so their values are dropped.
INSTANTIATE_TEST_SUITE_P(Rows, DBValueTypeChange,
                         ::testing::Values(TypeChangeRow {"NumberFromDigits", "12", cpvtNumeric, true, "12"},
                                           TypeChangeRow {"NumberFromWords", "abc", cpvtNumeric, false, ""},
                                           TypeChangeRow {"CheckFromZero", "0", cpvtCheck, true, "0"},
                                           TypeChangeRow {"CheckFromWords", "no", cpvtCheck, true, "1"},
                                           TypeChangeRow {"ComboTakesTheText", "red", cpvtCombo, true, "red"},
                                           TypeChangeRow {"TimeNeverParses", "12:00", cpvtTime, false, ""},
                                           TypeChangeRow {"ImageNeverParses", "x", cpvtImage, false, ""}),
                         RowName<TypeChangeRow>);

TEST(DBValue, TypedSettersConvertIntoAnotherType)
{
    CDBValue v;
    v.SetMsgValue(CMsgData(), true);
    // With false the value keeps its type and the check is turned into the text "1". With true, as
    // in the next setter, the type itself changes, here to numeric with the integer number type.
    v.SetCheckValue(true, false);
    EXPECT_EQ(v.GetValueType(), cpvtText);
    EXPECT_EQ(v.GetCommonValue(false), "1");
    v.SetIntValue(-42, true);
    EXPECT_EQ(v.GetValueType(), cpvtNumeric);
    EXPECT_EQ(v.GetNumberType(), cpntInteger);
    EXPECT_EQ(v.GetCommonValue(false), "-42");
    EXPECT_FALSE(v.IsSafeChangeToType(cpvtDate));
    EXPECT_TRUE(v.IsSafeChangeToType(cpvtText));
}

// The flag false keeps the existing type and converts the new content into it. A time put in a
// date loses its hours, and a date put in a time becomes midnight of that day.
TEST(DBValue, DateAndTimeConvertIntoEachOther)
{
    CDBValue date;
    date.SetValue(CDate(2024, 3, 5), true);
    date.SetValue(CTime(2025, 6, 7, 15, 30, 0), false);
    EXPECT_EQ(date.GetValueType(), cpvtDate);
    CDate d;
    ASSERT_TRUE(date.GetDateValue(d));
    EXPECT_EQ(d, CDate(2025, 6, 7));

    CDBValue time;
    time.SetValue(CTime(2025, 6, 7, 15, 30, 0), true);
    time.SetValue(CDate(2024, 3, 5), false);
    EXPECT_EQ(time.GetValueType(), cpvtTime);
    CTime t;
    ASSERT_TRUE(time.GetTimeValue(t));
    EXPECT_EQ(t.GetTime(), CTime(2024, 3, 5, 0, 0, 0).GetTime());
}

// Common text can suggest its own type. "1234.5" parses, so the value becomes numeric; "apples"
// does not, so the call returns false and the value stays common.
TEST(DBValue, CommonTextsTypeThemselves)
{
    CDBValue number;
    number.SetValue(std::string("1234.5"), true);
    EXPECT_EQ(number.GetExactValueTypeFromCommon(), cpvtNumeric);
    EXPECT_TRUE(number.ConvertCommonToExactValueType());
    EXPECT_EQ(number.GetValueType(), cpvtNumeric);
    CDBValue words;
    words.SetValue(std::string("apples"), true);
    EXPECT_FALSE(words.ConvertCommonToExactValueType());
    EXPECT_EQ(words.GetValueType(), cpvtCommon);
}

// --- Merging, equality, sort order ----------------------------------------------------------------

TEST(DBValue, ChangePropertyModes)
{
    CDBValue source;
    source.SetReadOnly(true);
    source.SetTextColor(0x112233);
    source.SetValue(2.5, true);

    CDBValue apply;
    apply.SetReadOnly(false);
    apply.SetValue(9.0, true);
    // cpApplyNew fills in parts that the target does not carry. The colour is taken over, while
    // the read-only state and the 9.0 are already carried and stay, even though that state is
    // false.
    EXPECT_TRUE(apply.ChangeProperty(source, cpApplyNew));
    EXPECT_FALSE(apply.GetReadOnly());
    EXPECT_EQ(apply.GetTextColor(), 0x112233u);
    double d = 0;
    apply.GetFloatValue(d);
    EXPECT_EQ(d, 9.0);

    CDBValue over = apply;
    // cpOverride lets the source win wherever it carries a part, so both the read-only state and
    // the number change now.
    EXPECT_TRUE(over.ChangeProperty(source, cpOverride));
    EXPECT_TRUE(over.GetReadOnly());
    over.GetFloatValue(d);
    EXPECT_EQ(d, 2.5);

    CDBValue all;
    // The source carries no maximum length. The two can be equal afterwards because cpCopyAll also
    // removes what the source lacks.
    all.SetMaxLength(4);
    EXPECT_TRUE(all.ChangeProperty(source, cpCopyAll));
    EXPECT_TRUE(all == source);

    CDBValue meet = source;
    CDBValue other = source;
    other.SetTextColor(0x445566);
    other.SetValue(3.0, true);
    // cpIntersect keeps the parts on which both agree. Read-only state and value type remain, the
    // differing colour and number are no longer carried, and the result is false because something
    // differed.
    EXPECT_FALSE(meet.ChangeProperty(other, cpIntersect));
    EXPECT_TRUE(meet.GetIncludeReadOnly());
    EXPECT_FALSE(meet.GetIncludeTextColor());
    EXPECT_FALSE(meet.GetIncludeValue());
    EXPECT_TRUE(meet.GetIncludeValueType());

    CDBValue refused = source;
    // For mode 3 the call returns false and leaves the value as it was, so a caller can tell a
    // refused mode by the result only if it knows which mode it passed.
    EXPECT_FALSE(refused.ChangeProperty(other, static_cast<EDBValueModifyType>(3)));
    EXPECT_TRUE(refused == source);
}

TEST(DBValue, ColoursCountForEqualityEvenWhenNotCarried)
{
    CDBValue a, b;
    a.SetValue(std::string("x"), true);
    b.SetValue(std::string("x"), true);
    EXPECT_TRUE(a == b);
    a.SetTextColor(5);
    // Dropping the switch bit leaves the 5 in place, and equality still compares it. This differs
    // from CValueType, where a part that is not carried is ignored.
    a.SetIncludeTextColor(false);
    EXPECT_FALSE(a == b);
    // Follows floating-point rules, where NaN is unequal even to itself. Code that uses == to
    // detect a change will always see one between two such values.
    CDBValue nan1 = Numeric(cpntFloat), nan2 = Numeric(cpntFloat);
    nan1.SetCommonValue("nan");
    nan2.SetCommonValue("nan");
    EXPECT_FALSE(nan1 == nan2);
}

TEST(DBValue, SortOrder)
{
    auto text = [](const char* s) {
        CDBValue v;
        v.SetValue(std::string(s), true);
        return v;
    };
    std::vector<CDBValue> texts {text("b"), text("A"), text("a")};
    // A stable sort keeps the input order of values that compare equal. "A" was put before "a", so
    // the expected order holds whether or not the comparison tells the two apart.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const CDBValue& x, const CDBValue& y) { return CDBValue::CompareDBValues(x, y) < 0; });
    EXPECT_EQ(texts[0].GetCommonValue(false), "A");
    EXPECT_EQ(texts[1].GetCommonValue(false), "a");
    EXPECT_EQ(texts[2].GetCommonValue(false), "b");

    CDBValue nine, ten;
    nine.SetValue(9.0, true);
    ten.SetValue(10.0, true);
    EXPECT_LT(CDBValue::CompareDBValues(nine, ten), 0);
    // Texts compare character by character, so "9" comes after "10", the reverse of the numeric
    // values above.
    EXPECT_GT(CDBValue::CompareDBValues(text("9"), text("10")), 0);

    CDBValue empty, day;
    // A date type without a value. It sorts before a real date, just as an unchecked value sorts
    // before a checked one.
    empty.SetValueType(cpvtDate, false);
    day.SetValue(CDate(1990, 1, 1), true);
    EXPECT_LT(CDBValue::CompareDBValues(empty, day), 0);
    CDBValue off, on;
    off.SetCheckValue(false, true);
    on.SetCheckValue(true, true);
    EXPECT_LT(CDBValue::CompareDBValues(off, on), 0);
}

// --- The value record ---------------------------------------------------------------------------

struct RecordRow {
    const char* name;
    int version;
    bool textColor;   // the text colour is written
};

class DBValueRecord : public ::testing::TestWithParam<RecordRow> {};

TEST_P(DBValueRecord, KeepsWhatTheVersionKeeps)
{
    CDBValue v = Numeric(cpntCurrency);
    v.SetValue(12.5, false);
    v.SetCurrencySymbol(cpcsDollarBefore);
    v.SetTextColor(0x0000FF);
    v.SetBackColor(0x00FF00);
    v.SetMaxLength(9);
    v.SetReadOnly(true);
    // Old parts as records below 1101 carry them.
    {
        // Writes a record by hand, since the old text and number are parts a current value does
        // not have set. The order is fixed: switch, a second word, value type, number, its text,
        // back colour, old text, maximum length, old number. No text colour is written, although
        // the switch names one.
        CComPtr<IStream> pStream = NewMemoryStream();
        CQBXStreamHelper sh(nullptr, pStream);
        sh.SetStreamVersion(1100);
        // The two added bits tell the loader that the old parts follow. Without them it would not
        // expect those fields, and the later ones would be read from the wrong places.
        const std::uint32_t sw = v.GetPropertySwitch() | CDBValue::PS_OLD_TEXT | CDBValue::PS_OLD_NUMBER;
        sh << static_cast<std::int32_t>(sw) << static_cast<std::int32_t>(0);
        const CValueType& type = v.GetValueTypeAll();
        type.Save(sh);
        sh << 12.5;
        sh << std::string("12.5");
        sh << static_cast<std::int32_t>(0x00FF00) << std::string("former") << static_cast<std::int32_t>(9)
           << static_cast<std::int32_t>(31);
        CDBValue back = Loaded(BytesOf(pStream), 1100);
        EXPECT_EQ(back.GetOldText(), "former");
        EXPECT_EQ(back.GetOldNumber(), 31);
        EXPECT_EQ(back.GetFormula(), "12.5");
        EXPECT_EQ(back.GetMaxLength(), 9);
    }
    const std::vector<BYTE> bytes = Saved(v, GetParam().version);
    // Asked after saving, on the object that was saved; the bit must then come back in the loaded
    // value too.
    EXPECT_TRUE(v.GetPropertyBits() & CDBValue::PB_EXTENDED);
    CDBValue back = Loaded(bytes, GetParam().version);
    EXPECT_EQ(back.GetPropertySwitch(), v.GetPropertySwitch());
    EXPECT_EQ(back.GetPropertyBits(), v.GetPropertyBits());
    double d = 0;
    ASSERT_TRUE(back.GetFloatValue(d));
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(back.GetCurrencySymbol(), cpcsDollarBefore);
    EXPECT_EQ(back.GetFormula(), "12.5");
    EXPECT_EQ(back.GetBackColor(), 0x00FF00u);
    // Before the newest version tested, the colour is not written but its switch bit is. The
    // loaded value therefore claims a text colour and answers 0.
    EXPECT_EQ(back.GetTextColor(), GetParam().textColor ? 0x0000FFu : 0u);
    EXPECT_EQ(back.GetMaxLength(), 9);
    // Follows from the line on the text colour: equality compares colours, so a record that lost
    // it no longer equals its source.
    EXPECT_EQ(back == v, GetParam().textColor);
}

INSTANTIATE_TEST_SUITE_P(Versions, DBValueRecord,
                         ::testing::Values(RecordRow {"Below1101", 1100, false},
                                           RecordRow {"At1101", 1101, false},
                                           RecordRow {"Now", CQBXStreamHelper::SV_MaxSupported, true}),
                         RowName<RecordRow>);

TEST(DBValueRecords, EveryTypeComesBack)
{
    // One value for each type, with texts that strain the record: a line break inside, letters
    // outside ASCII, and 29 February.
    std::vector<CDBValue> values(8);
    values[0].SetValue(std::string("line one\r\nline two"), true);
    values[1].SetMsgValue(CMsgData(), true);
    values[1].SetCommonValue("grüße");
    values[2].SetValue(CDate(2024, 2, 29), true);
    values[3].SetValue(CTime(2024, 2, 29, 8, 15, 0), true);
    values[4].SetIntValue(17, true);
    values[5].SetComboList(std::vector<std::string> {"x", "y"}, true);
    values[5].SetComboValue(1, false);
    values[6].SetCheckValue(true, true);
    CCompressedImage image;
    // Stops the test if no picture can be made, as the image value would otherwise be saved empty
    // and prove nothing.
    ASSERT_TRUE(image.CreateFromScratch(6, 4, 0x00808080, CCompressedImage::PNG_IMAGE));
    values[7].SetValue(image, true);
    values[7].SetImageZoom(150);
    for (CDBValue& v : values) {
        // Compares both the parts and the common text, so a part that equality passes over but the
        // text shows would still be noticed.
        CDBValue back = Loaded(Saved(v, CQBXStreamHelper::SV_MaxSupported), CQBXStreamHelper::SV_MaxSupported);
        EXPECT_TRUE(back == v) << v.GetCommonValue(false);
        EXPECT_EQ(back.GetCommonValue(false), v.GetCommonValue(false));
    }
    CDBValue stamp;
    stamp.SetCommonValue("@d");
    EXPECT_TRUE(Loaded(Saved(stamp, 1104), 1104).IsStamp());
    CDBValue emptyImage;
    // An image value without data must survive saving and loading as empty and must not be taken
    // for a damaged record.
    emptyImage.SetValue(CCompressedImage(), true);
    CDBValue back = Loaded(Saved(emptyImage, 1104), 1104);
    EXPECT_TRUE(back.GetImageValue().GetData().empty());
}

TEST(DBValueRecords, ACutRecordRaisesTheStreamError)
{
    CDBValue v;
    v.SetValue(std::string("some text here"), true);
    std::vector<BYTE> bytes = Saved(v, 1104);
    // Cuts early in the record, further in, and with a single byte missing. The last one shows
    // that even the final field is read with a check.
    for (std::size_t cut : {std::size_t {3}, std::size_t {10}, bytes.size() - 1}) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CQBXStreamHelper sh(nullptr, MemoryStreamOf(part));
        sh.SetStreamVersion(1104);
        CDBValue back;
        EXPECT_THROW(back.Load(nullptr, sh), CQBXException) << cut;
    }
}

// --- Text forms -----------------------------------------------------------------------------------

struct FormatRow {
    const char* name;
    double number;
    char separator;
    int precision;
    bool keepZeros;
    int grouping;
    char groupSeparator;
    const char* text;
};

class FormatNumberRows : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FormatNumberRows, GiveTheText)
{
    const FormatRow& r = GetParam();
    EXPECT_EQ(CDBValue::FormatNumber(r.number, r.separator, r.precision, r.keepZeros, r.grouping, r.groupSeparator),
              r.text);
}

// A precision is an upper limit unless keepZeros is set: 1234.5 with 5 gives "1,234.5", and 12
// with 2 kept gives "12,00". Dropping zeros must stop at the point, or 10 would become 1. 0.125 is
// exact in binary, so it is a true tie and goes to the even "0.12". 123456 has two full groups and
// must not start with a separator. A group separator of 0 means a comma, and a grouping of 0 means
// no groups.
const FormatRow kFormatRows[] = {
    {"Grouped", 1234.5, '.', 5, false, 3, ',', "1,234.5"},
    {"SmallFraction", 0.05, '.', 5, false, 0, 0, "0.05"},
    {"KeepZeros", 12, ',', 2, true, 0, 0, "12,00"},
    {"NegativeWhole", -3, '.', 0, false, 0, 0, "-3"},
    {"BlankGroups", 1234567, '.', 0, false, 3, ' ', "1 234 567"},
    {"ZeroSeparatorIsPoint", 2.5, 0, 2, false, 0, 0, "2.5"},
    {"NegativePrecisionIsThree", 1.23456, '.', -1, false, 0, 0, "1.235"},
    {"CorrectlyRounded", 0.125, '.', 2, false, 0, 0, "0.12"},
    {"TenStaysTen", 10, '.', 3, false, 0, 0, "10"},
    {"ExactGroups", 123456, '.', 0, false, 3, 0, "123,456"},
    {"NegativeGrouped", -1234.5, ',', 1, true, 3, '.', "-1.234,5"},
};

INSTANTIATE_TEST_SUITE_P(Rows, FormatNumberRows, ::testing::ValuesIn(kFormatRows), RowName<FormatRow>);

// Every number text of this Part, as one list of lines, so that two
// locales can be compared whole.
std::vector<std::string> NumberTexts()
{
    std::vector<std::string> out;
    for (const FormatRow& r : kFormatRows)
        out.push_back(CDBValue::FormatNumber(r.number, r.separator, r.precision, r.keepZeros, r.grouping,
                                             r.groupSeparator));
    const auto widths = UnitWidths();
    // A width of -1 sets no limit. The result false means that the number did not fit and the text
    // is a row of "#" instead; the suffix makes that visible in the list.
    auto display = [&](const CDBValue& v, double d, int width) {
        std::string text;
        const bool fits = v.Float2StrDisplay(d, text, width, widths);
        out.push_back(text + (fits ? "" : " (fill)"));
    };
    CDBValue general = Numeric(cpntGeneral);
    // Decimals are given up before the number is. "1234,568" needs 8 units, width 6 leaves
    // "1234,6", width 4 leaves "1235", and at 3 the whole part no longer fits, so two "#" are
    // shown.
    for (int width : {-1, 8, 6, 4, 3})
        display(general, 1234.5678, width);
    display(general, CDBValue::kNoNumber, 5);
    CDBValue currency = Numeric(cpntCurrency);
    currency.SetCurrencySymbol(cpcsDollarBefore);
    display(currency, 12, -1);
    display(currency, -12, -1);
    // "$ 12" would fit in 5 units, but the fill is expected: a currency does not give up its
    // decimals as the general number does. In the texts without a limit, the minus stands before
    // the dollar sign.
    display(currency, 12, 5);
    currency.SetCurrencySymbol(cpcsEuroAfter);
    display(currency, -12, -1);
    CDBValue percent = Numeric(cpntPercent);
    // Percent multiplies by 100 before rounding, so 0.25 with no decimals is "25%".
    percent.SetNumberPrecision(0);
    display(percent, 0.25, -1);
    CDBValue common;
    // The common form drops closing zeros and uses a point until a delimiter is set, whereas the
    // display form above writes a comma. The mark for no number gives an empty text.
    out.push_back(common.Float2StrCommon(2.50));
    out.push_back(common.Float2StrCommon(3.0));
    out.push_back(common.Float2StrCommon(CDBValue::kNoNumber));
    out.push_back(common.Int2StrCommon(0));
    out.push_back(common.Int2StrCommon(-42));
    CDBValue comma = Numeric(cpntFloat);
    comma.SetNumberDelimiter(',');
    out.push_back(comma.Float2StrCommon(1.5));
    // Each text is read without and with a comma as delimiter. "1,5" fails in the first and leaves
    // 1, the part read before the comma; "3x" fails in both and leaves 3. The point is still
    // accepted when the comma is set. A caller must check the result before using the number.
    for (const char* text : {"1.5", "1,5", " 2 ", "", "3x", "-0.25e1"}) {
        double a = 0, b = 0;
        const bool okA = common.Str2Float(text, a);
        const bool okB = comma.Str2Float(text, b);
        std::ostringstream line;
        line << text << ':' << okA << ':' << CDBValue::FormatNumber(a, '.', 6, false, 0, 0) << ':' << okB << ':'
             << CDBValue::FormatNumber(b, '.', 6, false, 0, 0);
        out.push_back(line.str());
    }
    CDBValue value;
    value.SetValue(1234.5, true);
    std::string shown;
    value.GetDisplayValue(shown, 0);
    out.push_back(shown);
    return out;
}

// Follows the order in which NumberTexts adds its lines, beginning with the eleven rows of
// kFormatRows. A new case needs its text at the same place here, or all later lines are compared
// with the wrong ones.
const std::vector<std::string> kNumberTexts {
    "1,234.5", "0.05", "12,00", "-3", "1 234 567", "2.5", "1.235", "0.12", "10", "123,456", "-1.234,5",
    "1234,568", "1234,568", "1234,6", "1235", "## (fill)", "",
    "$ 12,00", "-$ 12,00", "#### (fill)", "-12,00 \xE2\x82\xAC", "25%",
    "2.5", "3", "", "0", "-42", "1,5",
    "1.5:1:1.5:1:1.5", "1,5:0:1:1:1.5", " 2 :1:2:1:2", ":0:0:0:0", "3x:0:3:0:3", "-0.25e1:1:-2.5:1:-2.5",
    "1234.5"};

TEST(DBValueTextForms, NumbersAsThePartsExamplesSay)
{
    const std::vector<std::string> texts = NumberTexts();
    // Must stop the test on a difference, because the loop indexes both lists by the size of the
    // first.
    ASSERT_EQ(texts.size(), kNumberTexts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i], kNumberTexts[i]) << "line " << i;
}

TEST(DBValueTextForms, ChecksAndDates)
{
    bool b = true;
    EXPECT_TRUE(CDBValue::Str2Check("0", b));
    EXPECT_FALSE(b);
    // Any text other than "0" counts as checked, even "no". An empty text is refused.
    EXPECT_TRUE(CDBValue::Str2Check("no", b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(CDBValue::Str2Check("", b));
    CFixedUserLocale fixed;
    SetUserLocale(&fixed);
    // Comes after SetUserLocale so that the date layouts are those of the locale just set. The
    // call with nullptr at the end is needed because the locale object is local to this test.
    WinDateTime::Initialize();
    // Starts as a real date, so the null found afterwards shows that blank text is accepted and
    // clears the date, rather than leaving it alone.
    CDate d(1, 1, 1);
    EXPECT_TRUE(CDBValue::Str2Date("   ", d));
    EXPECT_TRUE(d.IsNull());
    const std::string text = CDate(2024, 3, 5).AsString(0);
    // A blank and a control character after the date are passed over, while further words make the
    // text no date.
    EXPECT_TRUE(CDBValue::Str2Date(text + " \x17", d));
    EXPECT_EQ(d, CDate(2024, 3, 5));
    EXPECT_FALSE(CDBValue::Str2Date(text + " and more", d));
    SetUserLocale(nullptr);
}

struct LocaleRow {
    const char* name;
    const char* locale;
};

class DBValueLocales : public ::testing::TestWithParam<LocaleRow> {};

// The process locale changes nothing in the number texts; the dates follow
// the locale's short layout as Python's strftime("%x") writes it.
TEST_P(DBValueLocales, NumbersStayAndDatesFollowTheLayout)
{
    const char* pLocale = GetParam().locale;
    CSystemUserLocale user(pLocale);
    ASSERT_TRUE(user.GetShortDatePicture().has_value()) << pLocale << " is not installed (scripts/setup)";
    // Copied into a string at once, because the text setlocale points to may be overwritten by the
    // next call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Changes the locale of the C library, which functions such as printf and strtod obey. The
    // user's layouts are set separately below, so numbers and dates are put to the test
    // independently.
    ASSERT_NE(std::setlocale(LC_ALL, pLocale), nullptr);
    SetUserLocale(&user);
    WinDateTime::Initialize();

    const std::vector<std::string> texts = NumberTexts();
    // The German locale has a decimal comma, so a number routine that relied on the C library's
    // locale would change some of these lines.
    EXPECT_EQ(texts, kNumberTexts);

    const CDate dates[] = {CDate(2024, 3, 5), CDate(1999, 12, 31), CDate(2031, 7, 14)};
    // The expected dates come from a separate process, so they do not depend on the code under
    // test. After the script, the first argument is the locale and the rest are dates.
    std::vector<std::string> argv {QBX_PYTHON3, "-c",
                                   "import locale, sys, datetime\n"
                                   "locale.setlocale(locale.LC_TIME, sys.argv[1])\n"
                                   "for a in sys.argv[2:]:\n"
                                   "    y, m, d = map(int, a.split('-'))\n"
                                   "    print(datetime.date(y, m, d).strftime('%x'))\n",
                                   pLocale};
    // Months and days are not padded, as in 2024-3-5; the script splits at the hyphens and turns
    // the parts into integers.
    for (const CDate& d : dates)
        argv.push_back(std::to_string(d.GetYear()) + "-" + std::to_string(d.GetMonth()) + "-" +
                       std::to_string(d.GetDay()));
    std::string output;
    ASSERT_EQ(testsupport::RunProcess(argv, &output), 0);
    std::istringstream lines(output);
    CDBValue v;
    for (const CDate& d : dates) {
        std::string expected;
        std::getline(lines, expected);
        // Python's %x writes a two-digit year where the locale's layout has one.
        std::string ours = v.Date2StrCommon(d);
        // Where Python writes 03/05/24, the value writes 03/05/2024. The second comparison drops
        // the last two characters and adds the full year, which works because the year stands last
        // in the layouts used.
        EXPECT_TRUE(ours == expected || ours == expected.substr(0, expected.size() - 2) + std::to_string(d.GetYear()))
            << ours << " / " << expected;
        CDate back;
        // The text must also parse back to the same day, which would fail if writing and reading
        // took day and month in a different order.
        EXPECT_TRUE(CDBValue::Str2Date(ours, back));
        EXPECT_EQ(back, d);
        CDBValue date;
        date.SetValue(d, true);
        EXPECT_EQ(date.GetCommonValue(false), ours);
    }
    SetUserLocale(nullptr);
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_ALL, before.c_str());
}

// The two differ in decimal sign and in the order of day and month, so a mix-up of either shows in
// at least one of them.
INSTANTIATE_TEST_SUITE_P(Locales, DBValueLocales,
                         ::testing::Values(LocaleRow {"C", "C.UTF-8"}, LocaleRow {"German", "de_DE.UTF-8"}),
                         RowName<LocaleRow>);

}  // namespace
