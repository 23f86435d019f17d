// Old databases and forms built by the Python builder at the versions where
// their records change: each imports into a current database (fields in
// file order, the records and their values in the record map's order, the
// current record and field) or form, and goes out again and reads back the
// same; damaged ones are faults.
#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

// A text cell, a number cell, a date cell as the builder writes them.
std::string TextCell(const std::string& text)
{
    // The text goes into the JSON as it stands, both as value and as formula, so it must hold no
    // quote or backslash that would need escaping.
    return R"({"switch": 640, "type": 1, "text": ")" + text + R"(", "formula": ")" + text + "\"}";
}
std::string NumberCell(double number)
{
    // std::to_string writes a double with six decimals, so 42.5 becomes 42.500000. A number with
    // finer decimals would already be rounded in the recipe.
    return R"({"switch": 640, "type": 4, "number": )" + std::to_string(number) + "}";
}

// The argument cell is the column's own cell, cells are the values by storage index. The argument
// more is pasted in before the closing brace, so it is either empty or starts with a comma, like
// the ", "size": 88" of the Age column.
std::string Column(const std::string& caption, int kind, const std::string& cell, const std::vector<std::string>& cells,
                   const std::string& more = "")
{
    std::string out = R"({"kind": "column", "caption": ")" + caption + R"(", "column_kind": )" + std::to_string(kind) +
                      R"(, "cell": )" + cell + R"(, "cells": [)";
    // The separator goes before every cell but the first, as JSON allows no trailing comma.
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? ", " : "") + cells[i];
    return out + "]" + more + "}";
}

// The database's children are written last first (the collection's order):
// the builder lists them as the file does.
std::string Database(int records, const std::string& more)
{
    // The argument records sets only the number of record entries. Both columns below have three
    // cells whatever it is, so a caller that wants cells and records to match passes 3.
    std::string recs;
    for (int i = 0; i < records; ++i)
        recs += std::string(i ? ", " : "") + R"({"folders": "", "link": 0})";
    // The argument more comes after the records, as further keys of the database. The
    // RecordContexts rows use this to give "records" a second time, which counts on the later of
    // two equal keys winning, as it does in Python's json. Moving more to the front would turn
    // that round.
    return R"({"kind": "database", "caption": "People", "children": [)" +
           Column("Name", 2, R"({"switch": 128, "type": 1})", {TextCell("Ann"), TextCell("Bob"), TextCell("Cy")}) +
           ", " +
           Column("Age", 3, R"({"switch": 128, "type": 4})", {NumberCell(31), NumberCell(42.5), NumberCell(7)},
                  R"(, "size": 88)") +
           R"(], "records": [)" + recs + "]" + more + "}";
}

// Reads a field's value as text. The record is counted in the current order that the record map
// gives, not by the cell's place in the recipe, so in a plain database record 0 of Name is "Cy",
// the last cell.
std::string ValueText(const CDBField& field, int record)
{
    std::string text;
    field.GetDBValue(record).GetCommonValue(text, false);
    return text;
}

// The cast gives null when the item at this index is of another type, so a database imported as
// something else shows up as a failed null check in the caller and not as a crash. The node is
// reached through the import's file, so the CImport has to stay alive while the pointer is used.
CDataBaseNode* DatabaseAt(CImport& import, int index)
{
    return dynamic_cast<CDataBaseNode*>(import.File().GetFileItem()->GetNode(index, 0));
}

// One row of the parameterized test: what goes into the recipe (version, more) and what must come
// out of the import (names, current). The name becomes the suffix of the test's name, so it has to
// be unique and made of letters and digits.
struct DatabaseRow {
    std::string name;
    int version;
    std::string more;                          // more keys of the database
    std::vector<std::string> names;            // the Name field by current record
    int current;                               // current record
};

// The builder's ages by name (cells 0, 1, 2 of both columns).
const std::map<std::string, std::string> kAgeByName = {{"Ann", "31.0"}, {"Bob", "42.5"}, {"Cy", "7.0"}};

class OldDatabaseImport : public ::testing::TestWithParam<DatabaseRow> {};

// Checks the imported database three ways: through its own fields and records, through a dBASE
// table read by a separate Python library, and through a second import of the exported file. The
// second import is compared with the first, whose names and order have by then been checked
// against the row.
TEST_P(OldDatabaseImport, GivesFieldsRecordsAndValuesInOrderAndGoesBack)
{
    const DatabaseRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("olddb");
    CImport import;
    // Fatal checks are used where later lines depend on the result: without a successful import
    // there is no node, and without the right field count GetField(1) could not be used.
    ASSERT_EQ(import.RunRecipe(RootRecipe(row.version, Database(3, row.more)), folder), S_OK) << import.ErrorMessage();
    CDataBaseNode* pDb = DatabaseAt(import, 0);
    ASSERT_NE(pDb, nullptr) << import.Tree();
    EXPECT_EQ(pDb->GetCaption(), "People");
    ASSERT_EQ(pDb->GetCountField(), 2);
    EXPECT_EQ(pDb->GetField(0)->GetCaption(), "Name");
    EXPECT_EQ(pDb->GetField(1)->GetCaption(), "Age");
    // The width 88 stands only in the Age column's recipe, so finding it here shows that the
    // column's own settings came over with the right column.
    EXPECT_EQ(pDb->GetField(1)->GetSizeInGrid(), 88);
    ASSERT_EQ(pDb->GetCountRecord(), 3);
    const std::vector<std::string> ages = {"31", "42.5", "7"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(ValueText(*pDb->GetField(0), r), row.names[static_cast<std::size_t>(r)]) << r;
        ASSERT_EQ(pDb->GetField(0)->GetCountRecord(), 3);
    }
    EXPECT_EQ(pDb->GetCurRecordI(), row.current);

    // The dBASE table, as python3-dbfread reads it, holds the values in
    // record order.
    CExportDBF table(pDb, folder + "/people.dbf");
    // The table must be on disk before the Python process below opens it.
    ASSERT_TRUE(table.Export());
    std::string read;
    // The script prints one line for each record, name and age with a space between. Its output
    // lands in read, which is also shown when the process fails, so a missing Python module can be
    // seen in the test log.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys, dbfread\n"
                                       "for r in dbfread.DBF(sys.argv[1]):\n"
                                       "    print(r['Name'], r['Age'])\n",
                                       folder + "/people.dbf"},
                                      &read),
              0)
        << read;
    // Each expected line joins the row's name with the age belonging to that name, so a name and
    // an age taken from different records fail. In file order the lines are "Cy 7.0", "Bob 42.5",
    // "Ann 31.0"; the ages are written as Python prints floats.
    std::vector<std::string> expected;
    for (int r = 0; r < 3; ++r)
        expected.push_back(row.names[static_cast<std::size_t>(r)] + " " + kAgeByName.at(row.names[static_cast<std::size_t>(r)]));
    EXPECT_EQ(testsupport::SplitLines(read), expected);

    // Out and in again: the same fields, values and order.
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // A second, separate import reads the exported file into a new target, so nothing left in the
    // first one can stand in for data missing from the export.
    CImport again;
    ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
    CDataBaseNode* pBack = DatabaseAt(again, 0);
    ASSERT_NE(pBack, nullptr) << again.Tree();
    ASSERT_EQ(pBack->GetCountField(), 2);
    EXPECT_EQ(pBack->GetField(0)->GetCaption(), "Name");
    EXPECT_EQ(pBack->GetField(1)->GetSizeInGrid(), 88);
    ASSERT_EQ(pBack->GetCountRecord(), 3);
    for (int r = 0; r < 3; ++r) {
        // Both columns are compared here, so the ages are covered as well as the names, in the
        // order the first import gave them.
        EXPECT_EQ(ValueText(*pBack->GetField(0), r), ValueText(*pDb->GetField(0), r)) << r;
        EXPECT_EQ(ValueText(*pBack->GetField(1), r), ValueText(*pDb->GetField(1), r)) << r;
    }
}

// Cell i of a column is the value of storage index i, which holds the
// file's record n - 1 - i; current record r is the one the map shows at
// position n - 1 - r: with the identity map the cells from the last.
const std::vector<std::string> kFileOrder = {"Cy", "Bob", "Ann"};

// With the map [0, 2, 1], record 0 is at position 2, which names cell 1, "Bob"; record 1 is at
// position 1, cell 2, "Cy"; record 2 is at position 0, cell 0, "Ann". The current record turns
// round the same way: a file value of 2 gives 3 - 1 - 2 = 0, a value of 1 stays 1, and the rows
// that give none expect 2, the record at position 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldDatabaseImport,
    ::testing::Values(DatabaseRow{"V93", 93, "", kFileOrder, 2}, DatabaseRow{"V92", 92, "", kFileOrder, 2},
                      DatabaseRow{"V88", 88, "", kFileOrder, 2}, DatabaseRow{"V85", 85, "", kFileOrder, 2},
                      DatabaseRow{"V84", 84, "", kFileOrder, 2}, DatabaseRow{"V80", 80, "", kFileOrder, 2},
                      DatabaseRow{"V75", 75, "", kFileOrder, 2}, DatabaseRow{"V74", 74, "", kFileOrder, 2},
                      DatabaseRow{"V72", 72, "", kFileOrder, 2}, DatabaseRow{"V59", 59, "", kFileOrder, 2},
                      DatabaseRow{"V55", 55, "", kFileOrder, 2}, DatabaseRow{"V52", 52, "", kFileOrder, 2},
                      DatabaseRow{"V51", 51, "", kFileOrder, 2}, DatabaseRow{"V48", 48, "", kFileOrder, 2},
                      DatabaseRow{"V47", 47, "", kFileOrder, 2}, DatabaseRow{"V45", 45, "", kFileOrder, 2},
                      // A map that is not the identity: the records and their values follow it.
                      DatabaseRow{"ReorderedMap", 93, R"(, "map": [0, 2, 1], "current": 1)", {"Bob", "Cy", "Ann"}, 1},
                      DatabaseRow{"CurrentPosition", 93, R"(, "current": 2)", kFileOrder, 0},
                      // Records with their view state in the file's contexts read through it.
                      DatabaseRow{"RecordContextsV93", 93,
                                  R"(, "records": [{"contexts": [{"flags": 16, "point": [1, 2]}]}, {},
                                     {"contexts": [{"flags": 0, "x": true}, {"flags": 1}]}])",
                                  kFileOrder, 2},
                      DatabaseRow{"RecordContextsV88", 88, R"(, "records": [{}, {"contexts": [{"flags": 16}]}, {}])",
                                  kFileOrder, 2}),
    RowName<DatabaseRow>);

// The map names record 7 where only 0 to 2 exist. The database must be reported as one fault under
// its caption, and the reader must still find the start of the next item.
TEST(OldDatabaseDamaged, AMapNamingNoRecordIsAFault)
{
    const std::string folder = testsupport::MakeTempFolder("olddb");
    // The note is appended to the same recipe string, as a second item beside the database. It is
    // there to show that the import goes on after the fault.
    convtest::BuildOldFile(RootRecipe(93, Database(3, R"(, "map": [0, 7, 1])") +
                                              R"(, {"kind": "note", "caption": "after", "text": "t"})"),
                           folder + "/old.wd2");
    CImport import;
    import.Run(folder + "/old.wd2", folder + "/new.wd3");
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    // Exactly one fault: the damaged map must not be reported again for each record or for the
    // item that follows.
    ASSERT_EQ(faults.size(), 1u) << import.Tree();
    EXPECT_EQ(faults.front().GetItemCaption(), "People");
    // The item after it still comes over.
    EXPECT_NE(import.Tree().find("after"), std::string::npos) << import.Tree();
}

}  // namespace

namespace {

// Works as DatabaseAt does: null when the item is no form, and usable only while the import lives.
CFormNode* FormAt(CImport& import, int index)
{
    return dynamic_cast<CFormNode*>(import.File().GetFileItem()->GetNode(index, 0));
}

// Builds a form with a text field, a combo box and a checkbox, in this order. The settings are
// pasted in after the caption, so they are empty or start with a comma.
std::string FormRecipe(int version, const std::string& settings)
{
    // From version 83 on, the recipe gives the values of the text field and the combo box in a
    // cell; below that they are keys of the field itself. The rows V82 and V83 stand on either
    // side of this limit.
    const bool cells = version >= 83;
    // The outer text says "ignored" while the cell says "Ann". The test expects "Ann", so an
    // import that took the value from the wrong place would fail.
    const std::string text = cells ? R"({"kind": "textfield", "caption": "Name", "text": "ignored", "cell": )" +
                                         TextCell("Ann") + "}"
                                   : R"({"kind": "textfield", "caption": "Name", "text": "Ann"})";
    // The choice is an index from zero into the list in both forms: 1 in ["S", "M"] is "M".
    const std::string combo = cells ? R"({"kind": "combobox", "caption": "Size", "cell": {"switch": 640, "type": 5,
                                          "vt_switch": 256, "list": ["S", "M"], "combo": 1}})"
                                    : R"({"kind": "combobox", "caption": "Size", "list": ["S", "M"], "selected": 1})";
    return RootRecipe(version, R"({"kind": "form", "caption": "Card")" + settings + R"(, "children": [)" + text + ", " +
                                   combo + R"(, {"kind": "checkbox", "caption": "Paid", "cell": {"switch": 640,
                                   "type": 6, "value": 128}}]})");
}

// The version and settings go into the recipe; the two flags are what the form must report, both
// after the import and after the way out and back.
struct FormRow {
    std::string name;
    int version;
    std::string settings;
    // Follows the lowest bit of the settings: 1 and 3 set it, 2 and 252 do not.
    bool printAsBoxes;
    // Follows the second bit of the settings: 2 and 3 set it, 1 and 252 do not.
    bool disableMoving;
};

class OldFormImport : public ::testing::TestWithParam<FormRow> {};

// The form's fields must come in the order of the recipe's children, unlike the records of a
// database, which are counted from the last cell.
TEST_P(OldFormImport, GivesItsFieldsInFileOrderWithTheirValuesAndGoesBack)
{
    const FormRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldform");
    CImport import;
    ASSERT_EQ(import.RunRecipe(FormRecipe(row.version, row.settings), folder), S_OK) << import.ErrorMessage();
    CFormNode* pForm = FormAt(import, 0);
    ASSERT_NE(pForm, nullptr) << import.Tree();
    EXPECT_EQ(pForm->IsPrintAsBoxes(), row.printAsBoxes);
    EXPECT_EQ(pForm->IsDisableMovingAndDeleting(), row.disableMoving);
    ASSERT_EQ(pForm->GetCountField(), 3);
    // The captions with the node type numbers expected for a text field, a combo box and a
    // checkbox. They are written as plain numbers, so renumbering the node types breaks this test.
    const std::vector<std::pair<std::string, int>> fields = {{"Name", 15}, {"Size", 19}, {"Paid", 20}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pForm->GetField(i)->GetCaption(), fields[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(static_cast<int>(pForm->GetField(i)->GetNodeType()), fields[static_cast<std::size_t>(i)].second);
    }
    // A form's values are read as record 0 of each field.
    EXPECT_EQ(ValueText(*pForm->GetField(0), 0), "Ann");
    EXPECT_EQ(ValueText(*pForm->GetField(1), 0), "M");
    // The checkbox has the value 128 in its cell in every version of the recipe, and must read as
    // checked.
    EXPECT_TRUE(pForm->GetField(2)->GetDBValue(0).GetCheckValue());

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    CImport again;
    ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
    CFormNode* pBack = FormAt(again, 0);
    ASSERT_NE(pBack, nullptr) << again.Tree();
    EXPECT_EQ(pBack->IsPrintAsBoxes(), row.printAsBoxes);
    EXPECT_EQ(pBack->IsDisableMovingAndDeleting(), row.disableMoving);
    ASSERT_EQ(pBack->GetCountField(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pBack->GetField(i)->GetCaption(), pForm->GetField(i)->GetCaption());
        // The checkbox is compared through its text here, as the other two fields are, so one loop
        // covers all three values.
        EXPECT_EQ(ValueText(*pBack->GetField(i), 0), ValueText(*pForm->GetField(i), 0)) << i;
    }
}

// The value 252 is 11111100 in binary: all bits but the lowest two are set, and both flags must
// still be false, so the higher bits may not leak into them. The rows V55 and V54 stand on either
// side of the version from which the recipes carry settings.
INSTANTIATE_TEST_SUITE_P(Rows, OldFormImport,
                         ::testing::Values(FormRow{"V93", 93, R"(, "settings": 3)", true, true},
                                           FormRow{"V83", 83, R"(, "settings": 2)", false, true},
                                           FormRow{"V82", 82, R"(, "settings": 252)", false, false},
                                           FormRow{"V72", 72, R"(, "settings": 1)", true, false},
                                           FormRow{"V55", 55, R"(, "settings": 2)", false, true},
                                           // No settings byte: print as boxes, moving allowed.
                                           FormRow{"V54", 54, "", true, false}),
                         RowName<FormRow>);

// The import as a whole still succeeds when one child cannot be a field. Of three children two
// become fields, and the rejected one is named in the fault list.
TEST(OldFormChildren, AChildThatIsNoFieldIsAFaultAndANoteIsATextField)
{
    const std::string folder = testsupport::MakeTempFolder("oldform");
    const std::string recipe = RootRecipe(93, R"({"kind": "form", "caption": "Card", "children": [
            {"kind": "note", "caption": "Remark", "text": "hello"},
            {"kind": "webpage", "caption": "Site", "title": "t"},
            {"kind": "checkbox", "caption": "Paid", "cell": {"switch": 640, "type": 6}}]})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CFormNode* pForm = FormAt(import, 0);
    ASSERT_NE(pForm, nullptr) << import.Tree();
    // The web page leaves no gap: "Paid", the third child, is field 1.
    ASSERT_EQ(pForm->GetCountField(), 2);
    EXPECT_EQ(pForm->GetField(0)->GetCaption(), "Remark");
    // The note's text becomes the value of the text field, not only its caption.
    EXPECT_EQ(ValueText(*pForm->GetField(0), 0), "hello");
    EXPECT_EQ(pForm->GetField(1)->GetCaption(), "Paid");
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().GetItemCaption(), "Site");
}

// The 1 by 1 PNG of the picture tests, as hex and as bytes.
const char kPngHex[] = "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478"
                       "9c63e0e4600700003600196eb52a2a0000000049454e44ae426082";

// Turns each pair of hex digits into one byte, so "ff" would give 255. The string needs an even
// number of digits; std::stoi throws on a pair that does not start with a hex digit.
std::vector<BYTE> PngBytes()
{
    const std::string hex = kPngHex;
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// An image column through a whole file: the pictures are the values of
// their records, an empty cell stays empty, and the column goes out as an
// image column with the same bytes.
TEST(OldDatabaseImageColumn, ThePicturesAreTheRecordsValuesAndGoOutAgain)
{
    // The first literal is wrapped in std::string because two character arrays cannot be joined
    // with +.
    const std::string picture = std::string(R"({"switch": 8832, "type": 7, "zoom": 150, "picture": {"type": 2, "hex": ")") +
                                kPngHex + "\"}}";
    // The middle cell is an empty object, which stands for a record without a picture. With three
    // cells it is record 1 counted from either end.
    const std::string photos = Column("Photo", 11, R"({"switch": 128, "type": 7})", {picture, "{}", picture});
    // Field 2 is the Photo column, which is inserted behind Name and Age below.
    auto pictureOf = [](CDataBaseNode* pDb, int record) {
        return pDb->GetField(2)->GetDBValue(record).GetImageValue().GetData();
    };
    for (int version : {88, 93}) {
        SCOPED_TRACE(version);
        const std::string folder = testsupport::MakeTempFolder("olddbimage");
        std::string recipe = RootRecipe(version, Database(3, ""));
        // The text searched for is the end of the children list, and the insertion goes in front
        // of its bracket, so Photo becomes the third column. No column's own text contains it:
        // after a cell list comes a brace or the "size" key. If Database() changes its layout,
        // find returns npos and insert throws.
        recipe.insert(recipe.find("], \"records\""), ", " + photos);
        CImport import;
        ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
        CDataBaseNode* pDb = DatabaseAt(import, 0);
        ASSERT_NE(pDb, nullptr) << import.Tree();
        ASSERT_EQ(pDb->GetCountField(), 3);
        EXPECT_EQ(pDb->GetField(2)->GetCaption(), "Photo");
        ASSERT_EQ(pDb->GetCountRecord(), 3);
        // Cells from the last: records 0 and 2 hold the picture, 1 none.
        EXPECT_EQ(pictureOf(pDb, 0), PngBytes());
        // The record without a picture must give no bytes at all, and must not take over those of
        // a neighbour.
        EXPECT_TRUE(pictureOf(pDb, 1).empty());
        EXPECT_EQ(pictureOf(pDb, 2), PngBytes());
        // The type is the 2 given in the recipe's picture; it is kept apart from the bytes and is
        // checked again after the export.
        EXPECT_EQ(static_cast<int>(pDb->GetField(2)->GetDBValue(0).GetImageValue().GetType()), 2);

        ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
        CImport again;
        ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
        CDataBaseNode* pBack = DatabaseAt(again, 0);
        ASSERT_NE(pBack, nullptr) << again.Tree();
        ASSERT_EQ(pBack->GetCountField(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(pictureOf(pBack, r), pictureOf(pDb, r)) << r;
        EXPECT_EQ(static_cast<int>(pBack->GetField(2)->GetDBValue(0).GetImageValue().GetType()), 2);
    }
}

// An image among a form's children is the form's image field, its picture
// the field's value; exported, the form lists it again with the same bytes.
TEST(OldFormImageField, ThePictureIsTheFieldsValueAndGoesOutAgain)
{
    const std::string pngHex = kPngHex;
    const std::vector<BYTE> png = PngBytes();
    // A missing field gives an empty vector, so the comparison with the PNG fails with a message
    // and no null pointer is followed.
    auto pictureOf = [](CFormNode* pForm, int field) {
        const CDBField* pField = pForm->GetField(field);
        return pField ? pField->GetDBValue(0).GetImageValue().GetData() : std::vector<BYTE>();
    };
    for (int version : {74, 93}) {
        SCOPED_TRACE(version);
        const std::string folder = testsupport::MakeTempFolder("oldformimage");
        const std::string recipe = RootRecipe(version, R"({"kind": "form", "caption": "Card", "children": [
                {"kind": "image", "caption": "Photo", "picture": {"type": 2, "hex": ")" + pngHex + R"("}},
                {"kind": "checkbox", "caption": "Paid", "cell": {"switch": 640, "type": 6}}]})");
        CImport import;
        ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
        CFormNode* pForm = FormAt(import, 0);
        ASSERT_NE(pForm, nullptr) << import.Tree();
        ASSERT_EQ(pForm->GetCountField(), 2);
        EXPECT_EQ(pForm->GetField(0)->GetCaption(), "Photo");
        // The image becomes a field of its own node type, 18, beside the 15, 19 and 20 of the
        // other form fields.
        EXPECT_EQ(static_cast<int>(pForm->GetField(0)->GetNodeType()), 18);
        EXPECT_EQ(pictureOf(pForm, 0), png);
        EXPECT_EQ(static_cast<int>(pForm->GetField(0)->GetDBValue(0).GetImageValue().GetType()), 2);
        old_qb::CItemFaultInfoList faults;
        import.Converter().GetFaults(faults);
        // An image is accepted as a form's child, so unlike the web page in the test above it must
        // leave no fault.
        EXPECT_TRUE(faults.empty());

        ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
        CImport again;
        ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
        CFormNode* pBack = FormAt(again, 0);
        ASSERT_NE(pBack, nullptr) << again.Tree();
        ASSERT_EQ(pBack->GetCountField(), 2);
        EXPECT_EQ(pBack->GetField(0)->GetCaption(), "Photo");
        EXPECT_EQ(pictureOf(pBack, 0), png);
    }
}

}  // namespace

namespace {

// How many streams of the compound file hold the text, as olefile reads
// them (each also tried as zlib data).
int StreamsHolding(const std::string& path, const std::string& text)
{
    // Compressed data may follow a header inside a stream, so the script tries to unpack from each
    // of the first 64 bytes and skips the starts that are not zlib data. Data that starts later is
    // searched only as raw bytes. A stream counts once however often it holds the text.
    std::string output;
    const int rc = testsupport::RunProcess({"/usr/bin/python3", "-c",
                                            "import sys, zlib, olefile\n"
                                            "ole = olefile.OleFileIO(sys.argv[1])\n"
                                            "needle = sys.argv[2].encode()\n"
                                            "n = 0\n"
                                            "for e in ole.listdir(streams=True, storages=False):\n"
                                            "    data = ole.openstream(e).read()\n"
                                            "    texts = [data]\n"
                                            "    for at in range(0, min(len(data), 64)):\n"
                                            "        try:\n"
                                            "            texts.append(zlib.decompressobj().decompress(data[at:]))\n"
                                            "        except zlib.error:\n"
                                            "            pass\n"
                                            "    n += any(needle in t for t in texts)\n"
                                            "print(n)\n",
                                            path, text},
                                           &output);
    // This check matters to callers that expect 0: if the script fails, its output may be no
    // number, and atoi would turn that into 0 as if nothing had been found.
    EXPECT_EQ(rc, 0) << output;
    return std::atoi(output.c_str());
}

class OldOdbcDatabase : public ::testing::TestWithParam<int> {};

// A database with an outside source comes over as a topic with two children: a note describing the
// source, then the database with its records. The password must be in neither the new file nor the
// log.
TEST_P(OldOdbcDatabase, GivesATopicWithTheSourceNoteAndTheDatabaseAndKeepsThePasswordOut)
{
    const int version = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldodbc");
    std::string db = Database(3, R"(, "source": "Sales", "user": "clerk", "statement": "SELECT * FROM orders",
                                     "database": "shop", "password": "s3cret-odbc")");
    // Only the first match is replaced, the value of "kind" at the start of the recipe; 10 is the
    // length of the word with its two quotes. The later key "database" with the value "shop" has
    // to stay.
    db.replace(db.find("\"database\""), 10, "\"odbc\"");
    convtest::BuildOldFile(RootRecipe(version, db), folder + "/old.wd2");
    // The log's size is taken after the old file is built and before the import starts, so the
    // check at the end covers just what the import and the steps after it write.
    const std::uint64_t logStart = convtest::LogSize();
    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNode* pTopic = import.File().GetFileItem()->GetNode(0, 0);
    ASSERT_NE(pTopic, nullptr);
    EXPECT_EQ(pTopic->GetNodeType(), NT_TOPIC);
    EXPECT_EQ(dynamic_cast<CElement*>(pTopic)->GetCaption(), "People");
    ASSERT_EQ(pTopic->GetChildrenCount(0), 2) << import.Tree();
    auto* pNote = dynamic_cast<CNoteNode*>(pTopic->GetNode(0, 0));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetCaption(), "ODBC Data");
    const std::vector<std::string> lines = pNote->GetTextLines();
    std::vector<std::string> expected = {"Data Source: Sales"};
    // The database name is expected in the note from version 87 on. In version 86 the line is
    // absent altogether, not present with an empty value.
    if (version >= 87)
        expected.push_back("Database: shop");
    expected.push_back("User: clerk");
    expected.push_back("SQL Statement: SELECT * FROM orders");
    // The whole list is compared, so an extra line, such as one for the password, fails as well as
    // a missing or misplaced one.
    EXPECT_EQ(lines, expected);
    auto* pDb = dynamic_cast<CDataBaseNode*>(pTopic->GetNode(1, 0));
    ASSERT_NE(pDb, nullptr);
    ASSERT_EQ(pDb->GetCountField(), 2);
    ASSERT_EQ(pDb->GetCountRecord(), 3);
    // The records follow the same order as in a plain database: record 0 is the last cell.
    EXPECT_EQ(ValueText(*pDb->GetField(0), 0), "Cy");
    // The password reaches no stream of the new file and no log line.
    EXPECT_EQ(StreamsHolding(folder + "/new.wd3", "s3cret-odbc"), 0);
    // The search finds what the note holds.
    EXPECT_GE(StreamsHolding(folder + "/new.wd3", "SELECT * FROM orders"), 1);
    // The search uses only the first part of the password, so a shortened form of it in the log is
    // found too.
    EXPECT_EQ(convtest::LogSince(logStart).find("s3cret"), std::string::npos);
}

// Versions 86 and 87 stand on either side of the change in the note's lines; 93 is the highest
// version these tests build.
INSTANTIATE_TEST_SUITE_P(Versions, OldOdbcDatabase, ::testing::Values(86, 87, 93));

}  // namespace
