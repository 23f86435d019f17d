// Old cells record by record: each boundary of the record (the record
// flags from 85, 4-byte dates from 85, lookup combos and image cells from
// 88) written at a version and read back at it, with the byte count the
// layout gives; the cell lists in both forms; the number text.
#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/CellProperty.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/DBValue.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/WinDateTime.h"
#include "platform/mfcfile/afxfile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using old_qb::CCellProperty;

// Writes the object at the given version and returns the bytes. A cell goes through its own
// Serialize, so the result starts with the record itself; another object goes through WriteObject,
// which puts MFC's class tag in front. The version is set in the shared converter parameters and
// stays there afterwards, so a CLegacyImport has to be alive before the call.
std::string Write(CObject& object, int version)
{
    old_qb::GetConverterParameters().WriteArchiveVersion = version;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        if (auto* pCell = dynamic_cast<CCellProperty*>(&object))
            pCell->Serialize(ar);
        else
            ar.WriteObject(&object);
        // Close flushes the archive's buffer into the file; BytesOf would otherwise miss whatever
        // is still held back.
        ar.Close();
    }
    return convtest::BytesOf(file);
}

// Counterpart of Write for a bare record: no class tag is expected, and the version comes from the
// parameters, not from the bytes. The bytes are taken by value because CMemFile works directly on
// the buffer it is given and needs one that is writable and lives until the archive is gone.
void Read(CObject& object, std::string bytes, int version)
{
    old_qb::GetConverterParameters().CurrentArchiveVersion = version;
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    object.Serialize(ar);
}

// Gives a cell that has a value type and a value, with both switch bits set so that the record
// carries them. The packed word is assigned whole, so a row that needs a number type has to OR it
// in afterwards, above the low four bits that the type uses here.
CCellProperty Typed(int type)
{
    CCellProperty cell;
    cell.m_dwSwitch = CCellProperty::PS_VALUE_TYPE | CCellProperty::PS_VALUE;
    cell.m_ValueType.m_wSwitch = CCellProperty::VT_TYPE;
    cell.m_ValueType.m_dwPacked = static_cast<DWORD>(type);
    return cell;
}

// One case of the record test: how the cell is made, how long its record is at that version and
// what has to be found after reading. The cell comes from a function, not a stored value, because
// the test needs a second, untouched one to compare with.
struct CellRow {
    std::string name;
    int version;
    std::function<CCellProperty()> make;
    std::size_t bytes;                                    // the record's length
    std::function<void(const CCellProperty&)> check;      // of what was read
};

class OldCellRecord : public ::testing::TestWithParam<CellRow> {};

// The length is checked before the reading, so a layout fault that writing and reading share, and
// that would cancel out in the round trip, still shows as a wrong byte count.
TEST_P(OldCellRecord, WritesAndReadsBackAtItsVersion)
{
    const CellRow& row = GetParam();
    CLegacyImport converter;   // publishes the parameters
    CCellProperty cell = row.make();
    const std::string bytes = Write(cell, row.version);
    EXPECT_EQ(bytes.size(), row.bytes);
    CCellProperty read;
    Read(read, bytes, row.version);
    row.check(read);
    // Writing leaves the cell as it was.
    EXPECT_EQ(cell.m_dwSwitch, row.make().m_dwSwitch);
    // A field the version does not know may be left out of the record only, not out of the cell.
    // The image row at 87, for instance, loses its zoom bit in the bytes, and a Write that cleared
    // the bit in the cell itself would fail here.
    EXPECT_EQ(cell.m_ValueType.m_wSwitch, row.make().m_ValueType.m_wSwitch);
}

std::vector<CellRow> CellRows()
{
    // The rows below capture this date by copy, since their functions run long after CellRows has
    // returned. A leap day also shows a date calculation that is off by a day.
    const CDate leap(2024, 2, 29);
    return {
        {"TextWithFormulaV84", 84,
         [] {
             // 22 bytes: switch 4, value word 4, value type 2 + 4, then "abc" and "=A1" with a
             // length byte each, 4 + 4. There is no flags word below 85, which is why the flag
             // bits have to read as 0.
             CCellProperty c = Typed(CCellProperty::cpvtText);
             c.m_strText = "abc";
             c.m_strFormula = "=A1";
             return c;
         },
         22,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.m_strText, "abc");
             EXPECT_EQ(c.m_strFormula, "=A1");
             EXPECT_EQ(c.m_dwValue & CCellProperty::VW_RECORD_FLAGS, 0u);
         }},
        // Below 85 a date is an 8-byte time of its local midnight.
        {"DateV84", 84,
         [leap] {
             // 23 bytes: 4 + 4 for the switch and the value word, 6 for the value type, 8 for the
             // time and 1 for the length byte of the empty formula, which is written even when
             // there is nothing in it.
             CCellProperty c = Typed(CCellProperty::cpvtDate);
             c.m_Date = leap;
             return c;
         },
         23, [leap](const CCellProperty& c) { EXPECT_TRUE(c.m_Date == leap); }},
        // From 85 a 4-byte date, and a formula that is none is made again.
        {"DateV85", 85,
         [leap] {
             // 22 bytes: 4 + 4 + 4 with the flags word, 6 for the value type, 4 for the date.
             // Nothing is left over for the formula, so the text "not a formula" is lost and the
             // reader has to make the date's own text from the value.
             CCellProperty c = Typed(CCellProperty::cpvtDate);
             c.m_Date = leap;
             c.m_strFormula = "not a formula";
             return c;
         },
         22,
         [leap](const CCellProperty& c) {
             EXPECT_TRUE(c.m_Date == leap);
             EXPECT_EQ(c.m_strFormula, WinDateTime::GetDate(leap, 0));
         }},
        {"DateStampV93", 93,
         [] {
             // The 22 bytes are 12 for the three leading words, 6 for the value type, 1 for the
             // empty text and 1 + 2 for "@d". Unlike the text in the row above, "@d" counts as a
             // formula and is therefore stored.
             CCellProperty c = Typed(CCellProperty::cpvtCommon);
             c.m_strFormula = "@d";
             return c;
         },
         22, [](const CCellProperty& c) { EXPECT_EQ(c.m_strFormula, "@d"); }},
        {"NumberWithDelimiterV93", 93,
         [] {
             // 27 bytes: 12 + 6, one for the delimiter and 8 for the double. "old text" is not
             // stored, and the text made on reading uses the cell's own delimiter: 1234.5 becomes
             // "1234,5".
             CCellProperty c = Typed(CCellProperty::cpvtNumeric);
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_DELIMITER;
             c.m_ValueType.m_cDelimiter = ',';
             c.m_dNumber = 1234.5;
             c.m_strFormula = "old text";
             return c;
         },
         27,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.m_dNumber, 1234.5);
             EXPECT_EQ(c.m_ValueType.m_cDelimiter, ',');
             EXPECT_EQ(c.m_strFormula, "1234,5");
         }},
        // Number type 4: no currency symbol, whatever its bit says.
        {"NoCurrencyUnlessTypeSixV93", 93,
         [] {
             // 26 bytes are 12 + 6 + 8 for the double, so no symbol is written although
             // VT_CURRENCY is set and the symbol is 2. The number type sits in the packed word
             // from bit 4 up, here 4 << 4 = 0x40.
             CCellProperty c = Typed(CCellProperty::cpvtNumeric);
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_NUMBER_TYPE | CCellProperty::VT_CURRENCY;
             c.m_ValueType.m_dwPacked |= 4u << 4;
             c.m_ValueType.m_dwCurrencySymbol = 2;
             c.m_dNumber = 2;
             return c;
         },
         26,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.m_ValueType.m_dwCurrencySymbol, 0u);
             EXPECT_EQ(c.m_strFormula, "2");
         }},
        {"CurrencyV93", 93,
         [] {
             // The same layout as in the row before, but number type 6 lets the currency symbol
             // through: 28 bytes, two more than the 26 without it.
             CCellProperty c = Typed(CCellProperty::cpvtNumeric);
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_NUMBER_TYPE | CCellProperty::VT_CURRENCY;
             c.m_ValueType.m_dwPacked |= 6u << 4;
             c.m_ValueType.m_dwCurrencySymbol = 3;
             c.m_dNumber = 12.5;
             return c;
         },
         28, [](const CCellProperty& c) { EXPECT_EQ(c.m_ValueType.m_dwCurrencySymbol, 3u); }},
        {"ComboListV93", 93,
         [] {
             // The sum in the order of the record: switch, value word, flags, value type (2 + 4),
             // list count, "rot" as 1 + 3, "grün" as 1 + 5 because the ü takes two bytes, default,
             // chosen entry. The chosen index 1 then gives the cell's text, "grün".
             CCellProperty c = Typed(CCellProperty::cpvtCombo);
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_COMBO_LIST | CCellProperty::VT_COMBO_DEFAULT;
             c.m_ValueType.m_ComboList = {"rot", "grün"};
             c.m_ValueType.m_nComboDefault = 1;
             c.m_nCombo = 1;
             return c;
         },
         // the list's count is 16 bits (MFC's count form)
         4 + 4 + 4 + 2 + 4 + 2 + 4 + 6 + 4 + 4,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.m_ValueType.m_ComboList, (std::vector<std::string>{"rot", "grün"}));
             EXPECT_EQ(c.m_ValueType.m_nComboDefault, 1);
             EXPECT_EQ(c.m_nCombo, 1);
             EXPECT_EQ(c.m_strFormula, "grün");
         }},
        // A lookup combo: only the column follows the packed word, and its
        // value is written without the value switch.
        {"LookupComboV93", 93,
         [] {
             // 26 bytes: 12 + 6, then 4 for the column and 4 for the lookup value. VT_COMBO_LIST
             // is set on purpose: the lookup bit has to win over it, so neither a count nor "never
             // written" gets into the record.
             CCellProperty c = Typed(CCellProperty::cpvtCombo);
             c.m_dwSwitch = CCellProperty::PS_VALUE_TYPE;
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_LOOKUP | CCellProperty::VT_COMBO_LIST;
             c.m_ValueType.m_ComboList = {"never written"};
             c.m_ValueType.m_dwLookupColumn = 77;
             c.m_dwLookupValue = 5;
             return c;
         },
         26,
         [](const CCellProperty& c) {
             EXPECT_TRUE(c.IsLookupCombo());
             EXPECT_EQ(c.m_ValueType.m_dwLookupColumn, 77u);
             EXPECT_EQ(c.m_dwLookupValue, 5u);
             EXPECT_TRUE(c.m_ValueType.m_ComboList.empty());
         }},
        {"LookupComboBecomesPlainV87", 87,
         [] {
             // 18 bytes are the three leading words and the value type alone. Without the column
             // the cell cannot stay a lookup, so it comes back as an ordinary combo, with column 0
             // and a default of -1 for no choice.
             CCellProperty c = Typed(CCellProperty::cpvtCombo);
             c.m_dwSwitch = CCellProperty::PS_VALUE_TYPE;
             c.m_ValueType.m_wSwitch |= CCellProperty::VT_LOOKUP;
             c.m_ValueType.m_dwLookupColumn = 77;
             return c;
         },
         18,
         [](const CCellProperty& c) {
             EXPECT_FALSE(c.IsLookupCombo());
             EXPECT_EQ(c.m_ValueType.m_dwLookupColumn, 0u);
             EXPECT_EQ(c.m_ValueType.m_nComboDefault, -1);
         }},
        {"ImageBecomesEmptyCommonV87", 87,
         [] {
             // 19 bytes: 12 + 6 and the length byte of an empty text. The type is changed on the
             // way out, since 87 has no image cells, and the zoom goes with it; the text "dropped"
             // must not turn up as the new common cell's content.
             CCellProperty c = Typed(CCellProperty::cpvtImage);
             c.m_dwSwitch |= CCellProperty::PS_IMAGE_ZOOM;
             c.m_nImageZoom = 150;
             c.m_strText = "dropped";
             return c;
         },
         19,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.GetValueType(), CCellProperty::cpvtCommon);
             EXPECT_EQ(c.m_strText, "");
             EXPECT_EQ(c.m_strFormula, "");
             EXPECT_EQ(c.m_dwSwitch & CCellProperty::PS_IMAGE_ZOOM, 0u);
         }},
        {"ImageKeepsItsZoomV88", 88,
         [] {
             // One version later the type and the zoom are kept: 12 + 6 + 4 for the zoom = 22. The
             // picture is empty, so no encoding, count or bytes are written.
             CCellProperty c = Typed(CCellProperty::cpvtImage);
             c.m_dwSwitch |= CCellProperty::PS_IMAGE_ZOOM;
             c.m_nImageZoom = 150;
             return c;
         },
         22,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.GetValueType(), CCellProperty::cpvtImage);
             EXPECT_EQ(c.m_nImageZoom, 150);
         }},
        {"OtherPartsV93", 93,
         [] {
             // A cell without a value type: only the parts whose switch bits are set follow the
             // three leading words, 4 bytes for each number and 1 + 1 for "x". The value word is
             // compared without its record flag bits, since those belong to the record and not to
             // the cell's 0x35.
             CCellProperty c;
             c.m_dwSwitch = CCellProperty::PS_BACK_COLOR | CCellProperty::PS_EXTRA_TEXT |
                            CCellProperty::PS_MAX_LENGTH | CCellProperty::PS_EXTRA_NUMBER;
             c.m_crBack = 0x00FF8040;
             c.m_strExtraText = "x";
             c.m_nMaxLength = 40;
             c.m_dwExtraNumber = 9;
             c.m_dwValue = 0x35;
             return c;
         },
         4 + 4 + 4 + 4 + 2 + 4 + 4,
         [](const CCellProperty& c) {
             EXPECT_EQ(c.m_crBack, 0x00FF8040u);
             EXPECT_EQ(c.m_strExtraText, "x");
             EXPECT_EQ(c.m_nMaxLength, 40);
             EXPECT_EQ(c.m_dwExtraNumber, 9u);
             EXPECT_EQ(c.m_dwValue & ~CCellProperty::VW_RECORD_FLAGS, 0x35u);
         }},
        {"ExtraNumberDroppedV87", 87,
         [] {
             // 12 bytes, just the three leading words. The switch bit has to be dropped together
             // with the number, because a reader that found the bit would look for four bytes that
             // are not there.
             CCellProperty c;
             c.m_dwSwitch = CCellProperty::PS_EXTRA_NUMBER;
             c.m_dwExtraNumber = 9;
             return c;
         },
         12, [](const CCellProperty& c) { EXPECT_EQ(c.m_dwSwitch, 0u); }},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, OldCellRecord, ::testing::ValuesIn(CellRows()), RowName<CellRow>);

// The recipe has to begin with its "version" entry, because the test takes the version from behind
// the first colon.
struct BuiltRow {
    std::string name;
    std::string recipe;   // the builder's cell (JSON)
};

// CellRows only shows that the program agrees with itself. Here the bytes come from a separate
// writer, so a misunderstanding of the format that Write and Read have in common is found too.
class OldCellFromBuilder : public ::testing::TestWithParam<BuiltRow> {};

// The builder writes a cell from the format's description; the program
// reads it and writes the same bytes again.
TEST_P(OldCellFromBuilder, ReadsAndWritesTheBuildersBytes)
{
    const BuiltRow& row = GetParam();
    const std::string out = testsupport::MakeTempFolder("cell") + "/cell.bin";
    convtest::RunBuilder({"cell", convtest::WriteRecipeFile(row.recipe), out});
    const std::string built = testsupport::ReadFile(out);
    // With {"version": 84, ...} the first colon is the one after "version"; stoi skips the blank,
    // reads 84 and stops at the comma.
    const int version = std::stoi(row.recipe.substr(row.recipe.find(':') + 1));
    CLegacyImport converter;
    CCellProperty cell;
    Read(cell, built, version);
    // Comparing whole records covers every byte without naming a field: whatever Read had dropped
    // or changed would be missing or different when written again.
    EXPECT_EQ(Write(cell, version), built);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldCellFromBuilder,
    ::testing::Values(
        BuiltRow{"TextV84", R"({"version": 84, "switch": 640, "type": 1, "text": "Grüße", "formula": "=B2"})"},
        BuiltRow{"TextV93", R"({"version": 93, "switch": 640, "type": 1, "text": "Grüße", "formula": "=B2"})"},
        BuiltRow{"CheckV84", R"({"version": 84, "switch": 640, "type": 6, "value": 128})"},
        BuiltRow{"DateV85", R"({"version": 85, "switch": 640, "type": 2, "date": [2024, 2, 29]})"},
        BuiltRow{"NumberV93", R"({"version": 93, "switch": 640, "type": 4, "vt_switch": 4, "delimiter": ",",
                                  "number": 1234.5})"},
        BuiltRow{"ComboV90", R"({"version": 90, "switch": 640, "type": 5, "vt_switch": 768, "list": ["a", "b"],
                                 "default": 1, "combo": 0})"},
        BuiltRow{"LookupV93", R"({"version": 93, "switch": 128, "type": 5, "vt_switch": 1024, "column": 77,
                                  "lookup": 5})"},
        BuiltRow{"OtherPartsV88", R"({"version": 88, "switch": 16648, "value": 53, "back": 123, "extra": "x",
                                      "max": 40, "extra_number": 9})"}),
    RowName<BuiltRow>);

// A picture Pillow (python3-pil) writes, in the format named.
std::vector<BYTE> PillowPicture(const std::string& format)
{
    const std::string path = testsupport::MakeTempFolder("cellimage") + "/picture";
    std::string output;
    // The path has no extension, so Pillow has to be told the format as an argument. The single
    // pixel of another colour keeps the picture from being one plain area. A failed run is only
    // recorded here, and the function goes on to read the file.
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys\nfrom PIL import Image\n"
                                       "im = Image.new('RGB', (3, 2), (200, 40, 10))\n"
                                       "im.putpixel((1, 1), (0, 90, 255))\n"
                                       "im.save(sys.argv[1], sys.argv[2])\n",
                                       path, format},
                                      &output),
              0)
        << output;
    const std::string bytes = testsupport::ReadFile(path);
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

struct ImageCellRow {
    std::string name;
    std::string format;   // Pillow's
    LONG type;
};

class OldCellImage : public ::testing::TestWithParam<ImageCellRow> {};

// An image cell keeps its picture's bytes and encoding through the record
// and into the current value and back; the record of an empty image stores
// no value.
TEST_P(OldCellImage, KeepsItsPictureThroughTheRecordAndTheCurrentValue)
{
    const ImageCellRow& row = GetParam();
    const std::vector<BYTE> picture = PillowPicture(row.format);
    CLegacyImport converter;
    CCellProperty cell = Typed(CCellProperty::cpvtImage);
    cell.m_dwSwitch |= CCellProperty::PS_IMAGE_ZOOM;
    cell.m_nImageZoom = 150;
    // The encoding is given along with the bytes, and the rest of the test means nothing with an
    // empty image, so a refusal ends the test at once.
    ASSERT_TRUE(cell.m_Image.SetData(picture, row.type));
    const std::string written = Write(cell, 93);
    // Switch, value word, flags, value type (2 + 4), encoding, count, bytes,
    // zoom (no formula: the flags say so).
    EXPECT_EQ(written.size(), 4 + 4 + 4 + 6 + 1 + 4 + picture.size() + 4);
    CCellProperty read;
    Read(read, written, 93);
    EXPECT_EQ(read.m_Image.GetType(), row.type);
    EXPECT_EQ(read.m_Image.GetData(), picture);
    EXPECT_EQ(read.m_nImageZoom, 150);
    // Writing what was read gives the same record, so the picture, its encoding byte and the zoom
    // all survived, and nothing was encoded anew. That matters most for JPEG, where a second
    // encoding would change the bytes.
    EXPECT_EQ(Write(read, 93), written);

    CQBX doc;
    CDBValue value;
    ASSERT_EQ(read.ConvertOut(doc, value), S_OK);
    EXPECT_EQ(value.GetImageValue().GetData(), picture);
    // The two classes have their own type constants, and the comparison by number holds them to
    // the same values.
    EXPECT_EQ(static_cast<LONG>(value.GetImageValue().GetType()), row.type);
    // A fresh cell without a picture, so that what is found after ConvertIn can only have come
    // from the value.
    CCellProperty back = Typed(CCellProperty::cpvtImage);
    ASSERT_EQ(back.ConvertIn(value), S_OK);
    EXPECT_EQ(back.m_Image.GetData(), picture);
    EXPECT_EQ(back.m_Image.GetType(), row.type);
}

INSTANTIATE_TEST_SUITE_P(Rows, OldCellImage,
                         ::testing::Values(ImageCellRow{"Png", "PNG", old_qb::CCompressedImage::PNG_IMAGE},
                                           ImageCellRow{"Jpeg", "JPEG", old_qb::CCompressedImage::JPEG_IMAGE}),
                         RowName<ImageCellRow>);

// A stored picture whose bytes do not decode reads (the record is whole)
// but fails the conversion: it is a fault of the cell, not an empty image.
TEST(OldCellImageDamaged, APictureThatDoesNotDecodeFailsTheConversion)
{
    const std::vector<BYTE> picture = PillowPicture("PNG");
    CLegacyImport converter;
    CCellProperty cell = Typed(CCellProperty::cpvtImage);
    ASSERT_TRUE(cell.m_Image.SetData(picture, old_qb::CCompressedImage::PNG_IMAGE));
    std::string written = Write(cell, 93);
    // Past the PNG signature and the header chunk's length and name.
    const std::size_t at = 4 + 4 + 4 + 6 + 1 + 4 + 16;
    for (std::size_t i = at; i < at + 8; ++i)
        written[i] = '\x5A';
    CCellProperty read;
    Read(read, written, 93);
    // Read takes the bytes as they are and does not decode them; the fault comes to light in
    // ConvertOut, which also has to leave the value without a picture.
    EXPECT_EQ(read.m_Image.GetData().size(), picture.size());
    CQBX doc;
    CDBValue value;
    EXPECT_EQ(read.ConvertOut(doc, value), E_FAIL);
    EXPECT_TRUE(value.GetImageValue().GetData().empty());
}

TEST(OldCellList, HoldsItsCellsByClassTagBelow85AndAsRecordsFrom85)
{
    CLegacyImport converter;
    // 84 and 85 are the two sides of the change of form, 93 a later version that has to keep the
    // newer one.
    for (int version : {84, 85, 93}) {
        SCOPED_TRACE(version);
        old_qb::CCellPropertyList list;
        list.m_Cells.push_back(Typed(CCellProperty::cpvtText));
        list.m_Cells.back().m_strText = "eins";
        list.m_Cells.push_back(Typed(CCellProperty::cpvtNumeric));
        list.m_Cells.back().m_dNumber = 2.5;
        // The list is serialized by hand and not through Write, which would send it to WriteObject
        // and put the list's own class tag in front of the bytes checked below.
        old_qb::GetConverterParameters().WriteArchiveVersion = version;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            list.Serialize(ar);
            ar.Close();
        }
        std::string bytes = convtest::BytesOf(file);
        EXPECT_EQ(bytes[0], version >= 85 ? '\x01' : '\x00');
        // MFC spells out a class name in the tag of the first object of that class, so the name is
        // in the bytes exactly when the cells are stored as tagged objects.
        EXPECT_EQ(bytes.find("CCellProperty") != std::string::npos, version < 85);
        old_qb::CCellPropertyList read;
        Read(read, bytes, version);
        ASSERT_EQ(read.m_Cells.size(), 2u);
        EXPECT_EQ(read.m_Cells[0].m_strText, "eins");
        EXPECT_EQ(read.m_Cells[1].m_dNumber, 2.5);
    }
}

TEST(OldCellText, NumbersAsTheOldProgramWroteThem)
{
    struct Row {
        double value;
        char separator;
        const char* text;
    };
    // The rows fix the rounding and the form: 0.123456 is cut to five decimals with the last one
    // rounded up, 2 gets no trailing zeros, 1e6 has neither an exponent nor grouping, and
    // kNoNumber gives an empty text.
    for (const Row& row : {Row{CCellProperty::kNoNumber, '.', ""}, Row{1234.5, '.', "1234.5"}, Row{2, '.', "2"},
                           Row{0.123456, '.', "0.12346"}, Row{-3.25, ',', "-3,25"}, Row{1e6, ',', "1000000"}}) {
        EXPECT_EQ(CCellProperty::NumberText(row.value, row.separator), row.text) << row.value;
    }
    // Without a separator of its own the system's counts (a German one here).
    const char before = SetDecimalSeparator(',');
    // A separator of 0 stands for none given, so the system's comma is used; a separator that is
    // given wins over it.
    EXPECT_EQ(CCellProperty::NumberText(0.5, 0), "0,5");
    SetDecimalSeparator(before);
    EXPECT_EQ(CCellProperty::NumberText(0.5, '.'), "0.5");
}

}  // namespace
