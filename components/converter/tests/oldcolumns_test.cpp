// Old database columns and the cells' way into current values: the column
// record's format word by version, the earlier column classes read at their
// version boundaries and upgraded (a formula surviving), the value setters,
// and the conversion into a current field and back.
#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/ColumnData.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/wintypes/userlocale.h"
#include "platform/rtfshift/oldnote.h"
#include "plaintools/WinDateTime.h"
#include "platform/mfcfile/afxfile.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using old_qb::CCellProperty;
using old_qb::CColData;
using old_qb::CColumnData;

// The columns' own part of the record (the item base and note parts have
// their ladders elsewhere, and are written only at the newest version).
template <class T>
std::string WriteRecord(T& object, int version)
{
    // The version travels through the shared converter parameters, not through an argument, so it
    // has to be set before SerializeOwnPart runs. Writing and reading use two separate fields, and
    // ReadRecord sets the other one.
    old_qb::GetConverterParameters().WriteArchiveVersion = version;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        object.SerializeOwnPart(ar);
        // The archive buffers its output. Closing it pushes the last bytes into the memory file,
        // which BytesOf reads once the archive is gone.
        ar.Close();
    }
    return convtest::BytesOf(file);
}

// Takes the bytes by value because the memory file wants a writable buffer and works directly on
// it. The parameter outlives both the file and the archive, so the buffer stays valid for the
// whole read.
template <class T>
void ReadRecord(T& object, std::string bytes, int version)
{
    old_qb::GetConverterParameters().CurrentArchiveVersion = version;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.SerializeOwnPart(ar);
    // Matching values alone would not show a reader that stops early. Requiring an empty remainder
    // catches a version step that was written but not read back.
    EXPECT_EQ(ar.GetRemaining(), 0u);
}

// Takes the first four bytes of the written record as the format word, so the column's own part
// must begin with it and be at least that long. Copying the bytes avoids reading a DWORD through
// an unaligned pointer.
DWORD FormatWord(CColumnData& column, int version)
{
    const std::string bytes = WriteRecord(column, version);
    DWORD word = 0;
    std::memcpy(&word, bytes.data(), 4);
    return word;
}

// One version with the default text put into the column and the format word expected for it. The
// other column settings are the same in each row, so a different word comes from the version or
// from the text.
struct FormatRow {
    std::string name;
    int version;
    std::string defaultText;
    DWORD word;
};

class OldColumnFormat : public ::testing::TestWithParam<FormatRow> {};

TEST_P(OldColumnFormat, WritesTheWordOfItsVersionAndReadsBackWhatItHolds)
{
    const FormatRow& row = GetParam();
    CLegacyImport converter;
    // Two records, of which the second alone gets a number. Finding 12.5 at index 1 after the read
    // shows that the cells keep their positions.
    CColumnData column(2);
    column.m_dwFieldFlags = 0x5;   // current date, incremental
    column.m_nIncrementalValue = 41;
    column.m_strDefaultText = row.defaultText;
    column.m_nSizeInGrid = 120;
    column.m_dwKind = CColumnData::kNumber;
    column.m_Cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kNumber), false);
    column.GetCell(1).SetFloatValue(12.5, false);
    EXPECT_EQ(FormatWord(column, row.version), row.word);
    // Starts from a default column, so a field that the version does not store keeps its initial
    // value. That is why the checks below expect 0 and an empty text for the lower versions.
    CColumnData read;
    ReadRecord(read, WriteRecord(column, row.version), row.version);
    EXPECT_EQ(read.m_nSizeInGrid, 120);
    EXPECT_EQ(read.m_dwKind, CColumnData::kNumber);
    ASSERT_EQ(read.GetRecordCount(), 2);
    EXPECT_EQ(read.GetCell(1).GetCommonValue(true), "12.5");
    // The flags come back from 86 on, the incremental value and the default text from 88 on. The
    // row for 86 sets 41 and "x" on the column like the others, yet must read back 0 and an empty
    // text.
    EXPECT_EQ(read.m_dwFieldFlags, row.version >= 86 ? 0x5u : 0u);
    EXPECT_EQ(read.m_nIncrementalValue, row.version >= 88 ? 41 : 0);
    EXPECT_EQ(read.m_strDefaultText, row.version >= 88 ? row.defaultText : std::string());
}

// The words grow by single bits: 2 at 86, then 2 + 4 = 6 at 88 with an empty default text, and 6 +
// 8 = 14 once there is a text to store. Version 93 gives the same 14 as 88.
INSTANTIATE_TEST_SUITE_P(Rows, OldColumnFormat,
                         ::testing::Values(FormatRow{"V85", 85, "x", 0}, FormatRow{"V86", 86, "x", 2},
                                           FormatRow{"V88Empty", 88, "", 6}, FormatRow{"V88Text", 88, "abc", 14},
                                           FormatRow{"V93Text", 93, "abc", 14}),
                         [](const auto& info) { return info.param.name; });

// ---- The earlier format ----------------------------------------------------------------------

struct UpgradeRow {
    std::string name;
    int version;
    // Hands over a newly allocated column, which the test body puts into a unique_ptr at once.
    std::function<CColData*()> make;          // written at the version
    std::function<void(const CColumnData&)> check;
};

class OldColumnUpgrade : public ::testing::TestWithParam<UpgradeRow> {};

// Writes an earlier column class at its version, reads the bytes into a fresh object of the same
// class, and builds a CColumnData from that. The row's check therefore sees what survived both the
// record and the upgrade.
TEST_P(OldColumnUpgrade, ReadsAtItsVersionAndUpgradesEachRecord)
{
    const UpgradeRow& row = GetParam();
    CLegacyImport converter;
    // Dates below 47 are stored as times, so the local zone could move one to a neighbouring day.
    // UTC fixes the result on every machine, and tzset makes the C library take up the changed
    // variable.
    setenv("TZ", "UTC0", 1);
    tzset();
    std::unique_ptr<CColData> written(row.make());
    const std::string bytes = WriteRecord(*written, row.version);
    // The runtime class creates an object of the same concrete class as the written one, so this
    // single body serves text, number, date and combo columns. The cast below is valid because the
    // rows make nothing but CColData descendants.
    std::unique_ptr<CObject> read(written->GetRuntimeClass()->CreateObject());
    auto* pRead = static_cast<CColData*>(read.get());
    ReadRecord(*pRead, bytes, row.version);
    // The upgrade itself is this constructor, which takes the earlier column and fills the cells
    // of the current one.
    CColumnData column(*pRead);
    EXPECT_EQ(column.m_dwKind, written->GetKind());
    row.check(column);
}

// Without formulas the values stand in for them, so the lists have one entry per record either
// way. With formulas given, the caller must pass as many as there are values. The caller owns the
// result.
CColData* Strings(std::vector<std::string> values, std::vector<std::string> formulas = {})
{
    auto* col = new old_qb::CStringCol;
    col->m_Strings = values;
    col->m_Formulas = formulas.empty() ? values : formulas;
    col->m_ExtraTexts.assign(values.size(), "");
    // A value that differs from the default, so that a row can tell a stored size (77 at version
    // 93) from one that was not read (-1 at version 58).
    col->m_nSizeInGrid = 77;
    return col;
}

// Formulas are not filled in here, so callers pass one per number, with an empty string for a
// plain number. The extra text "note" shows whether a version carries extra texts: it returns at
// 93 and is empty at 38.
CColData* Numbers(std::vector<double> values, std::vector<std::string> formulas)
{
    auto* col = new old_qb::CNumericCol;
    col->m_Numbers = values;
    col->m_Formulas = formulas;
    col->m_ExtraTexts.assign(values.size(), "note");
    return col;
}

// Lives at namespace scope, so the lambdas in the table can use it without capturing anything.
const auto Cell = [](const CColumnData& c, int i) { return c.GetCell(i).GetCommonValue(true); };

INSTANTIATE_TEST_SUITE_P(
    Rows, OldColumnUpgrade,
    ::testing::Values(
        UpgradeRow{"TextV93", 93, [] { return Strings({"alpha", "beta"}); },
                   [](const CColumnData& c) {
                       // A failed assertion leaves just this check function, which is enough to
                       // keep the cell accesses below from running past the records.
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_EQ(Cell(c, 0), "alpha");
                       EXPECT_EQ(Cell(c, 1), "beta");
                       EXPECT_EQ(c.GetCell(0).GetValueType(), CCellProperty::cpvtText);
                       EXPECT_EQ(c.m_nSizeInGrid, 77);
                   }},
        // The size in grid is read only from 59; the texts from the values below 74.
        UpgradeRow{"TextV58", 58, [] { return Strings({"one"}); },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 1);
                       EXPECT_EQ(Cell(c, 0), "one");
                       // The column was made with 77, but at this version the size is not part of
                       // the record, so the upgraded column shows -1.
                       EXPECT_EQ(c.m_nSizeInGrid, -1);
                   }},
        UpgradeRow{"TextV38", 38, [] { return Strings({"old", "older"}); },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_EQ(Cell(c, 1), "older");
                   }},
        // The formula survives the upgrade.
        UpgradeRow{"TextFormula", 93, [] { return Strings({"3", "x"}, {"=A1+B1", "x"}); },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_EQ(c.GetCell(0).m_strFormula, "=A1+B1");
                       EXPECT_TRUE(c.GetCell(0).IsFormula());
                       // For a formula cell the common text is the formula. The value "3" that
                       // stood beside it in the earlier column is not what the cell shows.
                       EXPECT_EQ(Cell(c, 0), "=A1+B1");
                   }},
        UpgradeRow{"NumberV93", 93, [] { return Numbers({1234.5, 2}, {"", ""}); },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_EQ(Cell(c, 0), "1234.5");
                       EXPECT_EQ(Cell(c, 1), "2");
                       EXPECT_EQ(c.GetCell(0).m_strExtraText, "note");
                       EXPECT_EQ(c.GetCell(0).GetValueType(), CCellProperty::cpvtNumeric);
                   }},
        UpgradeRow{"NumberFormula", 93, [] { return Numbers({7, 8}, {"=SUM(A1)", ""}); },
                   [](const CColumnData& c) {
                       EXPECT_EQ(c.GetCell(0).m_strFormula, "=SUM(A1)");
                       // The empty formula leaves the second cell a plain number, so its text
                       // comes from the value 8.
                       EXPECT_EQ(Cell(c, 1), "8");
                   }},
        // Below 39 the numbers are 32-bit words.
        UpgradeRow{"NumberV38", 38, [] { return Numbers({4294967295.0, 3}, {"", ""}); },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       // The largest unsigned 32-bit number. Read as a signed word it would come
                       // back as -1, so this pins the unsigned reading.
                       EXPECT_EQ(c.GetCell(0).m_dNumber, 4294967295.0);
                       EXPECT_EQ(c.GetCell(0).m_strExtraText, "");
                   }},
        UpgradeRow{"CurrencyV93", 93,
                   [] {
                       auto* col = new old_qb::CCurrencyCol;
                       col->m_Numbers = {9.75};
                       col->m_Formulas = {""};
                       col->m_ExtraTexts = {""};
                       return col;
                   },
                   [](const CColumnData& c) {
                       // Currency is told from other numbers by the number type, and the column
                       // has to set it on its cells during the upgrade. The text still shows the
                       // bare amount, since no symbol was set.
                       EXPECT_EQ(c.GetCell(0).m_ValueType.GetNumberType(), CCellProperty::cpntCurrency);
                       EXPECT_EQ(Cell(c, 0), "9.75");
                   }},
        // Dates below 47 are times; time 0 is no date.
        UpgradeRow{"DateV46", 46,
                   [] {
                       auto* col = new old_qb::CDateCol;
                       // The null date goes out as time 0 and must come back null, not as the
                       // first day of 1970. The extra texts stay empty because this version does
                       // not need them.
                       col->m_Dates = {CDate(1997, 3, 14), CDate()};
                       col->m_Formulas = {"", ""};
                       return col;
                   },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_TRUE(c.GetCell(0).m_Date == CDate(1997, 3, 14));
                       EXPECT_TRUE(c.GetCell(1).m_Date.IsNull());
                   }},
        UpgradeRow{"DateV93", 93,
                   [] {
                       auto* col = new old_qb::CDateCol;
                       // A signed 32-bit time reaches back to 1901 at the earliest. A date of 1850
                       // that survives shows that version 93 stores dates in another form.
                       col->m_Dates = {CDate(1850, 12, 31)};
                       col->m_Formulas = {""};
                       col->m_ExtraTexts = {""};
                       return col;
                   },
                   [](const CColumnData& c) { EXPECT_TRUE(c.GetCell(0).m_Date == CDate(1850, 12, 31)); }},
        UpgradeRow{"ComboV93", 93,
                   [] {
                       auto* col = new old_qb::CComboCol;
                       col->m_Entries = {"red", "green"};
                       // With two entries, selection 1 names "green", while 5 lies past the end
                       // and must become -1 with an empty text instead of reading beyond the list.
                       col->m_Selected = {1, 5};
                       col->m_Formulas = {"", ""};
                       col->m_ExtraTexts = {"", ""};
                       return col;
                   },
                   [](const CColumnData& c) {
                       ASSERT_EQ(c.GetRecordCount(), 2);
                       EXPECT_EQ(Cell(c, 0), "green");
                       EXPECT_EQ(c.GetCell(1).m_nCombo, -1);   // outside the list
                       EXPECT_EQ(c.GetCell(1).GetCommonValue(true), "");
                       // The list of entries belongs to the value type of the column's own cell,
                       // so it is checked there and not on the records.
                       EXPECT_EQ(c.m_Cell.m_ValueType.m_ComboList.size(), 2u);
                   }},
        // A combo column of 71 has no entries and no selections.
        UpgradeRow{"ComboV71", 71,
                   [] {
                       auto* col = new old_qb::CComboCol;
                       col->m_Entries = {"red"};
                       col->m_Selected = {0};
                       return col;
                   },
                   [](const CColumnData& c) {
                       EXPECT_EQ(c.GetRecordCount(), 0);
                       EXPECT_TRUE(c.m_Cell.m_ValueType.m_ComboList.empty());
                       // Although no entries and no records arrive, the column still has to know
                       // that it is a combo column.
                       EXPECT_EQ(c.m_Cell.GetValueType(), CCellProperty::cpvtCombo);
                   }}),
    [](const auto& info) { return info.param.name; });

TEST(OldColumnEarlierBytes, ANumberColumnOf38HoldsWords)
{
    CLegacyImport converter;
    old_qb::CNumericCol col;
    col.m_Numbers = {4294967295.0};
    col.m_Formulas = {""};
    const std::string bytes = WriteRecord(col, 38);
    // WriteRecord stores the column's own part alone, so that part starts at offset 0 and the
    // sizes below need no allowance for a base part.
    const std::size_t at = 0;
    // No byte and no size below 39: the unused word, the count (16 bits),
    // the word.
    ASSERT_EQ(bytes.size(), at + 2 + 2 + 4);
    // The count of one record, low byte first. The lengths are passed explicitly because the text
    // holds a zero byte, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(at + 2, 2), std::string("\x01\x00", 2));
    EXPECT_EQ(bytes.substr(at + 4), std::string("\xFF\xFF\xFF\xFF", 4));
}

// ---- The value setters ------------------------------------------------------------------------

TEST(OldCellSetters, CurrencyTextsSetTheSymbol)
{
    CCellProperty cell;
    cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kCurrency), false);
    cell.SetCommonValue("$12.50", true);
    EXPECT_EQ(cell.m_dNumber, 12.5);
    // The symbol's place decides the value: 1 for a sign before the amount, 2 for one after it.
    // The amount is 12.5 in both cases.
    EXPECT_EQ(cell.m_ValueType.m_dwCurrencySymbol, 1u);
    cell.SetCommonValue("12.50$", true);
    EXPECT_EQ(cell.m_ValueType.m_dwCurrencySymbol, 2u);
    cell.SetCommonValue("12.50 apples", true);
    // The cell held a valid amount from the line before. A text that does not parse must take the
    // value bit away instead of leaving the earlier amount in force.
    EXPECT_EQ(cell.m_dwSwitch & CCellProperty::PS_VALUE, 0u);
}

TEST(OldCellSetters, ComboTextsFindOrStartTheList)
{
    CCellProperty cell;
    cell.SetComboList({"a", "b"}, false);
    cell.SetCommonValue("b", true);
    EXPECT_EQ(cell.m_nCombo, 1);
    // A list that already has entries does not accept an unknown text: the selection goes to -1
    // and the value bit is cleared. The empty list below behaves differently and takes the text as
    // its first entry, selected at index 0.
    cell.SetCommonValue("zzz", true);
    EXPECT_EQ(cell.m_nCombo, -1);
    EXPECT_EQ(cell.m_dwSwitch & CCellProperty::PS_VALUE, 0u);
    CCellProperty empty;
    empty.SetComboList({}, false);
    empty.SetCommonValue("only", true);
    ASSERT_EQ(empty.m_ValueType.m_ComboList.size(), 1u);
    EXPECT_EQ(empty.m_nCombo, 0);
    EXPECT_EQ(empty.GetCommonValue(true), "only");
}

TEST(OldCellSetters, DateTextsNeedNothingButBlanksAfter)
{
    CLegacyImport converter;
    CCellProperty cell;
    cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kDate), false);
    // The text is produced by the same date formatting the setter has to understand, so the test
    // holds whatever short date format is in force.
    const std::string text = WinDateTime::GetDate(CDate(2001, 2, 3), 0);
    // Two spaces and a 0x17 character may follow the date. The word tried next may not, and it
    // leaves the cell with a null date as well as without the value bit.
    cell.SetCommonValue(text + "  \x17", true);
    EXPECT_TRUE(cell.m_Date == CDate(2001, 2, 3));
    cell.SetCommonValue(text + " later", true);
    EXPECT_EQ(cell.m_dwSwitch & CCellProperty::PS_VALUE, 0u);
    EXPECT_TRUE(cell.m_Date.IsNull());
}

TEST(OldCellSetters, APlainlessTextLeavesAnEmptyExtraText)
{
    CCellProperty cell;
    cell.SetExtraText("before");
    cell.SetCommonValue("x", false);
    // The bit stays on while the text is empty: the cell has an extra text, and it is empty. That
    // differs from a cell with no extra text set, and "before" must be gone.
    EXPECT_NE(cell.m_dwSwitch & CCellProperty::PS_EXTRA_TEXT, 0u);
    EXPECT_EQ(cell.m_strExtraText, "");
    EXPECT_EQ(cell.GetCommonValue(true), "x");
}

class OldCellTextsByLocale : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        m_pLocale = std::make_unique<CSystemUserLocale>(GetParam());
        // A locale that is not installed fails here with its name. The test body is then skipped,
        // so it cannot report misleading separator errors.
        ASSERT_TRUE(m_pLocale->GetDecimalSeparator().has_value()) << GetParam() << " is not installed";
        SetUserLocale(m_pLocale.get());
    }
    // Resets the global pointer before the fixture destroys the locale it points to. It also runs
    // when SetUp failed, where setting null does no harm.
    void TearDown() override { SetUserLocale(nullptr); }

    std::unique_ptr<CSystemUserLocale> m_pLocale;
};

// The value texts and setters follow the user's locale: its separator for
// numbers without one of their own, its short date for dates; currency
// signs before or after the amount, other words after it failing.
TEST_P(OldCellTextsByLocale, FollowTheUsersLocale)
{
    CLegacyImport converter;
    const std::string sep = *m_pLocale->GetDecimalSeparator();
    ASSERT_EQ(sep.size(), 1u);
    // Searching backwards from position 0 can match at the very start alone, so this tests for the
    // prefix "de_DE".
    const bool german = std::string(GetParam()).rfind("de_DE", 0) == 0;
    EXPECT_EQ(sep, german ? "," : ".");

    EXPECT_EQ(CCellProperty::NumberText(CCellProperty::kNoNumber, 0), "");
    // Passing 0 means that the number has no separator of its own, so the locale decides: "1234.5"
    // or "1234,5". No grouping sign appears between the thousands.
    EXPECT_EQ(CCellProperty::NumberText(1234.5, 0), "1234" + sep + "5");
    EXPECT_EQ(CCellProperty::NumberText(2, 0), "2");
    // A cell's own separator wins over the locale's.
    EXPECT_EQ(CCellProperty::NumberText(1234.5, '.'), "1234.5");

    CCellProperty currency;
    currency.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kCurrency), false);
    currency.SetCommonValue("$12" + sep + "50", true);
    EXPECT_EQ(currency.m_dNumber, 12.5);
    EXPECT_EQ(currency.m_ValueType.m_dwCurrencySymbol, 1u);
    currency.SetCommonValue("12" + sep + "50$", true);
    EXPECT_EQ(currency.m_dNumber, 12.5);
    EXPECT_EQ(currency.m_ValueType.m_dwCurrencySymbol, 2u);
    currency.SetCommonValue("12" + sep + "50 apples", true);
    EXPECT_EQ(currency.m_dwSwitch & CCellProperty::PS_VALUE, 0u);

    CCellProperty date;
    date.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kDate), false);
    const std::string text = WinDateTime::GetDate(CDate(2001, 2, 3), 0);
    // The same day reads 03.02.2001 in German and 02/03/01 in the C locale. The two-digit year
    // must still parse to 2001 further down.
    EXPECT_NE(text.find(german ? "03.02.2001" : "02/03/01"), std::string::npos) << "[" << text << "]";
    date.SetCommonValue(text + "  \x17", true);
    EXPECT_TRUE(date.m_Date == CDate(2001, 2, 3));
    // The spaces and the 0x17 character are not kept: the text is formed again from the stored
    // date.
    EXPECT_EQ(date.GetCommonValue(true), text);
    date.SetCommonValue(text + " later", true);
    EXPECT_EQ(date.m_dwSwitch & CCellProperty::PS_VALUE, 0u);
    EXPECT_TRUE(date.m_Date.IsNull());
}

INSTANTIATE_TEST_SUITE_P(Locales, OldCellTextsByLocale, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names allow letters, digits and underscores, so the dot and
                             // hyphen of "de_DE.UTF-8" have to go. The first letter is enough to
                             // tell the two locales apart.
                             return std::string(info.param[0] == 'C' ? "C" : "de_DE");
                         });

// ---- Into current values and fields ----------------------------------------------------------

TEST(OldCellConversion, ATextCellBecomesAnRtfValueAndComesBack)
{
    CLegacyImport converter;
    CQBX doc;
    CCellProperty cell;
    cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kText), false);
    // The literal is split because F and the digits would otherwise be taken into the hex escape.
    // What stands between 0x01 and 0x02 is a command and not text, hence the plain text "Red
    // word".
    cell.SetCommonValue("Red \x01" "F4000\x02word\x17", false);
    cell.m_dwSwitch |= 0x0001;
    cell.m_dwValue |= 0x2;   // right aligned
    CDBValue value;
    ASSERT_EQ(cell.ConvertOut(doc, value), S_OK);
    // The comparison covers the low 13 switch bits and, for the property bits, the low 10. Higher
    // bits may differ between the two forms.
    EXPECT_EQ(value.GetPropertySwitch() & 0x1FFF, cell.m_dwSwitch & 0x1FFF);
    EXPECT_EQ(value.GetPropertyBits() & 0x3FF, cell.m_dwValue & 0x3FF);
    EXPECT_EQ(value.GetValueType(), cpvtText);
    EXPECT_EQ(value.GetMsgValue().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(value.GetMsgValue().GetPlainText(), "Red word");
    CCellProperty back;
    ASSERT_EQ(back.ConvertIn(value), S_OK);
    EXPECT_EQ(back.m_dwSwitch & 0x1FFF, cell.m_dwSwitch & 0x1FFF);
    EXPECT_EQ(back.m_ValueType.m_wSwitch, cell.m_ValueType.m_wSwitch);
    // Compares the raw text with its embedded command, so the formatting has to make its way from
    // the RTF back into the earlier notation, not just the words.
    EXPECT_EQ(back.m_strText, cell.m_strText);
}

// The RTF a text cell becomes shows its text to an outside reader too.
TEST(OldCellConversion, ATextCellsRtfShowsItsTextInUnrtf)
{
    CLegacyImport converter;
    CQBX doc;
    rtf_shift::CFontCmd red;
    red.SetColor('M', 0);
    red.SetBold(true);
    CCellProperty cell;
    cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kText), false);
    cell.SetCommonValue("plain " + red.GetCmd() + "red word\x17", false);
    CDBValue value;
    ASSERT_EQ(cell.ConvertOut(doc, value), S_OK);
    ASSERT_EQ(value.GetMsgValue().GetType(), CMsgData::MDT_RTF);
    CRowBytes bytes;
    value.GetMsgValue().GetBuffer(bytes);
    const std::string rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    EXPECT_EQ(value.GetMsgValue().GetPlainText(), "plain red word");
    // Two independent readers must agree: the plain text taken by the value itself and the one an
    // external program extracts from the same bytes. The RTF is printed on failure.
    EXPECT_EQ(convtest::UnrtfText(rtf, testsupport::MakeTempFolder("cellrtf")), "plain red word") << rtf;
}

TEST(OldCellConversion, ANumberAndACheckCarryTheirSlots)
{
    CLegacyImport converter;
    CQBX doc;
    CCellProperty number;
    number.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kCurrency), false);
    // A negative amount with a fraction that is exact in binary, so the comparison for equality
    // after the conversion is sound.
    number.SetFloatValue(-3.25, false);
    number.SetCurrencySymbol(2);
    CDBValue value;
    ASSERT_EQ(number.ConvertOut(doc, value), S_OK);
    double d = 0;
    ASSERT_TRUE(value.GetFloatValue(d));
    EXPECT_EQ(d, -3.25);
    EXPECT_EQ(value.GetNumberType(), cpntCurrency);
    EXPECT_EQ(static_cast<int>(value.GetCurrencySymbol()), 2);
    CCellProperty check;
    // No value type is set first: SetCheckValue alone has to make this a check cell, otherwise the
    // converted value would not carry the check.
    check.SetCheckValue(true, false);
    CDBValue checked;
    ASSERT_EQ(check.ConvertOut(doc, checked), S_OK);
    EXPECT_TRUE(checked.GetCheckValue());
    CCellProperty back;
    back.ConvertIn(checked);
    EXPECT_EQ(back.GetCommonValue(true), "1");
}

TEST(OldColumnConversion, AColumnBecomesAFieldAndGoesBack)
{
    CLegacyImport converter;
    CQBX doc;
    CColumnData column(0);
    column.m_dwKind = CColumnData::kDate;
    column.m_Cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(CColumnData::kDate), false);
    // Bit 0x10 is dropped on the way out, so 0x1F becomes 0x0F in the field, and the column read
    // back has 0x0F too.
    column.m_dwFieldFlags = 0x1F;   // the skip-search bit is not carried
    column.m_nSizeInGrid = 90;
    column.m_strDefaultText = "today";
    column.m_nIncrementalValue = 5;
    column.m_strCaption = "Born";
    // The document owns what it makes.
    auto* pField = dynamic_cast<CDBField*>(doc.CreateNode(static_cast<NODETYPE>(15), false));
    ASSERT_NE(pField, nullptr);
    CDBField& field = *pField;
    ASSERT_EQ(column.ConvertOut(doc, &field), S_OK);
    EXPECT_EQ(field.GetCaption(), "Born");
    // The node was created as type 15, whatever the column holds. The conversion must give it the
    // node type that belongs to its default value, here a date.
    EXPECT_EQ(field.GetNodeType(), CDBField::DBValueType2NodeType(field.GetDefaultDBValue().GetValueTypeAll()));
    EXPECT_EQ(field.GetDefaultDBValue().GetValueType(), cpvtDate);
    EXPECT_EQ(field.GetSizeInGrid(), 90);
    EXPECT_EQ(field.GetFieldFlags() & 0x1F, 0xFu);
    EXPECT_EQ(field.GetDefaultValue(), "today");
    EXPECT_EQ(field.GetIncrementalValue(), 5);
    EXPECT_EQ(field.GetLabelPos(), flpLeft);

    CColumnData back;
    ASSERT_EQ(back.ConvertIn(doc, &field), S_OK);
    EXPECT_EQ(back.m_dwKind, CColumnData::kDate);
    EXPECT_EQ(back.m_nSizeInGrid, 90);
    EXPECT_EQ(back.m_dwFieldFlags, 0xFu);
    EXPECT_EQ(back.m_strDefaultText, "today");
    EXPECT_EQ(back.m_nIncrementalValue, 5);
}

TEST(OldColumnConversion, ANodeThatIsNoFieldFails)
{
    CLegacyImport converter;
    CQBX doc;
    CColumnData column(1);
    // A note is an element like a field, so it passes as an argument. ConvertOut has to find out
    // at run time that it is not a field, and return an error.
    auto* pNote = dynamic_cast<CElement*>(doc.CreateNode(NT_NOTE, false));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(column.ConvertOut(doc, pNote), E_FAIL);
}

TEST(OldColumnKinds, KindsAndValueTypesMapBothWays)
{
    // Pairs of kind and expected value type. The kinds 5 and 99 have no type of their own and fall
    // back to 0, the text type.
    const std::vector<std::pair<DWORD, int>> rows = {
        {1, 0}, {2, 1}, {3, 4}, {4, 2}, {6, 5}, {8, 6}, {9, 4}, {10, 3}, {11, 7}, {5, 0}, {99, 0}};
    for (const auto& [kind, type] : rows) {
        CCellProperty cell;
        cell.SetValueTypeAll(CColumnData::ValueTypeOfKind(kind), false);
        EXPECT_EQ(cell.GetValueType(), type) << kind;
        const DWORD back = CColumnData::KindOfValueType(cell);
        // Types 0 and 7 both lead back to kind 1, so 5, 11 and 99 do not return to themselves.
        // Kinds 3 and 9 share type 4 yet come back distinct, which is why KindOfValueType takes
        // the whole cell and not just its type.
        const DWORD expected = (type == 0 || type == 7) ? 1 : kind;
        EXPECT_EQ(back, expected) << kind;
    }
}

}  // namespace
