// Damaged and foreign files: every one ends in a clear error with the old
// file closed, never in a crash, a hang or a huge allocation.
#include "components/converter/tests/converter_support.h"

#include "platform/mfcfile/afxfile.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One damaged file and the error it must give. The extension also picks the builder's mode, since
// ".wd" goes through its "wd" command and the rest through BuildOldFile. The error part need only
// occur somewhere in the message. A null password means that the import runs without one.
struct DamageRow {
    std::string name;
    std::string recipe;          // the builder's recipe
    std::string extension;     // of the old file
    std::string errorPart;     // a part of GetErrorMessage's text
    const char* password = nullptr;
};

// The tree of the rows that name none of their own. Their truncate values, such as 120 or 150, are
// lengths of the file built from it, so a changed tree moves the place where a record is cut.
const std::string kTree = R"({"caption": "R", "children": [
    {"kind": "topic", "caption": "T", "children": [{"kind": "note", "caption": "N", "text": "some text to fill"}]},
    {"kind": "note", "caption": "M", "text": "more text"}]})";

// Puts the head, a list of JSON members without braces, before the root: "version": 30 becomes
// {"version": 30, "root": ...}. An empty head drops the comma too, which keeps the JSON valid.
std::string Recipe(const std::string& head, const std::string& tree = kTree)
{
    return "{" + head + (head.empty() ? "" : ", ") + "\"root\": " + tree + "}";
}

using convtest::Hex;

// A new class tag naming a class the model does not know.
const std::string kUnknownClass = "ffff0000" + std::string("0b00") + Hex("CNoSuchData");

// A note whose caption claims 2 GiB: the type byte, the GUID, the fixed
// block and presence word of zeros, then the string's 32-bit length.
const std::string kHugeCaption = "01" + std::string(32, 'a') + std::string(40, '0') + "ffffffff" + "ffffff7f";

// A topic nested deeper than any archive allows.
std::string DeepTree(int depth)
{
    // Built from the inside out: the innermost topic comes first and the loop wraps it depth
    // times. A depth of 260 therefore gives 261 nested topics below the root.
    std::string tree = R"({"kind": "topic", "caption": "bottom", "children": []})";
    for (int i = 0; i < depth; ++i)
        tree = R"({"kind": "topic", "caption": "t", "children": [)" + tree + "]}";
    return R"({"caption": "R", "children": [)" + tree + "]}";
}

class DamagedFiles : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedFiles, GiveAClearErrorAndLeaveTheFileClosed)
{
    const DamageRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("damaged");
    const std::string old = folder + "/old" + row.extension;
    // Note files have a recipe form and a builder command of their own, so the recipe is written
    // to a file first and handed over by its path.
    if (row.extension == ".wd")
        convtest::RunBuilder({"wd", convtest::WriteRecipeFile(row.recipe), old});
    else
        convtest::BuildOldFile(row.recipe, old);
    // Declared before the import, so it is destroyed after it and covers the whole run, the
    // import's destructor included.
    ui::CScopedHeadlessPrompt prompt;
    convtest::CImport import;
    EXPECT_EQ(import.Run(old, folder + "/new.wd3", row.password), E_FAIL);
    const std::string error = import.ErrorMessage();
    EXPECT_NE(error.find(row.errorPart), std::string::npos) << error;
    // Nothing holds the old file any more.
    CFile probe;
    // An exclusive open fails while another handle holds the file. The import is still alive here,
    // so Run itself must have closed the file, and no destructor can hide a handle left open.
    EXPECT_TRUE(probe.Open(old.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

// The two texts tell how far the import came. The first belongs to rows refused before the tree is
// read, for a foreign signature, extension, version or header. The second belongs to rows whose
// header passes and whose data then fails.
const std::string kFileOpen = "Unable to open file";
const std::string kLoading = "Error while loading element";

// Versions 30 and 94 lie outside the accepted range. Patches are pairs of offset and hex bytes;
// offset 35 is where a layer's length starts, behind the 19 header bytes and a 16-byte marker, and
// "0a000000" is 10 in little-endian order. The raw records at version 85 use MFC class tags, those
// at 93 a type byte. In such an archive the first object takes two indices, 1 for its class and 2
// for itself, so "0200" points back to the note and "0100" to a class where an object is due.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedFiles,
    ::testing::Values(
        DamageRow{"BadSignature", Recipe(R"("version": 93, "signature": "QBX WD2.01")"), ".wd2", kFileOpen},
        DamageRow{"ForeignKind", Recipe(R"("version": 93)"), ".txt", kFileOpen},
        DamageRow{"VersionBelowTheOldest", Recipe(R"("version": 30)"), ".wd2", kFileOpen},
        DamageRow{"VersionAboveTheNewest", Recipe(R"("version": 94)"), ".wd2", kFileOpen},
        DamageRow{"HeaderCutInTheVersion", Recipe(R"("version": 93, "truncate": 12)"), ".wd2", kFileOpen},
        DamageRow{"HeaderCutAtTheFlags", Recipe(R"("version": 93, "truncate": 14)"), ".wd2", kFileOpen},
        DamageRow{"HeaderCutInTheSaveCounter", Recipe(R"("version": 93, "truncate": 17)"), ".wd2", kFileOpen},
        DamageRow{"LayerLengthZero", Recipe(R"("version": 93, "compressed": true, "patch": [[35, "00000000"]])"), ".wd2",
                  kFileOpen},
        DamageRow{"LayerLengthShorterThanItsData",
                  Recipe(R"("version": 93, "compressed": true, "patch": [[35, "0a000000"]])"), ".wd2", kLoading},
        DamageRow{"PlainEncryptedLengthOfBlanks",
                  Recipe(R"("version": 93, "password": "pw", "plain_encrypted": true,
                          "patch": [[35, "20202020202020202020202020202020"]])"),
                  ".wd2", kFileOpen},
        DamageRow{"BadZlibData", Recipe(R"("version": 93, "compressed": true, "patch": [[53, "ffffffffffffffff"]])"),
                  ".wd2", kLoading},
        DamageRow{"ZlibDataCut", Recipe(R"("version": 93, "compressed": true, "truncate": 70)"), ".wd2", kLoading},
        DamageRow{"ARecordCutShort", Recipe(R"("version": 93, "truncate": 120)"), ".wd2", kLoading},
        DamageRow{"ARecordCutShortBelowNinety", Recipe(R"("version": 85, "truncate": 150)"), ".wd2", kLoading},
        DamageRow{"AnEncryptedRecordCutShort", Recipe(R"("version": 93, "password": "pw", "truncate": 140)"), ".wd2",
                  kLoading, "pw"},
        DamageRow{"AnUnknownClass",
                  Recipe(R"("version": 85)", R"({"caption": "R", "children": [{"kind": "raw", "hex": ")" +
                                               kUnknownClass + R"("}]})"),
                  ".wd2", kLoading},
        DamageRow{"AnUnknownTypeCode",
                  Recipe(R"("version": 93)", R"({"caption": "R", "children": [{"kind": "raw", "hex": "0d"}]})"), ".wd2",
                  "Unable to convert element of type \"Check Field\""},
        DamageRow{"ABackReferenceToAnEarlierItem",
                  Recipe(R"("version": 85)", R"({"caption": "R", "children": [
                      {"kind": "note", "caption": "N", "text": "x"}, {"kind": "raw", "hex": "0200"}]})"),
                  ".wd2", kLoading},
        DamageRow{"AReferenceThatNamesAClass",
                  Recipe(R"("version": 85)", R"({"caption": "R", "children": [
                      {"kind": "note", "caption": "N", "text": "x"}, {"kind": "raw", "hex": "0100"}]})"),
                  ".wd2", kLoading},
        DamageRow{"ACountTheDataDoesNotHold",
                  Recipe(R"("version": 93)", R"({"caption": "R", "count": 4294967295, "children": [
                      {"kind": "note", "caption": "N", "text": "x"}]})"),
                  ".wd2", kLoading},
        DamageRow{"AStringLongerThanTheFile",
                  Recipe(R"("version": 93)", R"({"caption": "R", "children": [{"kind": "raw", "hex": ")" +
                                               kHugeCaption + R"("}]})"),
                  ".wd2", kLoading},
        DamageRow{"NestingDeeperThanAnyFile", Recipe(R"("version": 93)", DeepTree(260)), ".wd2", kLoading},
        DamageRow{"ATruncatedNoteFileHeader", R"({"header_length": 32})", ".wd", kFileOpen}),
    RowName<DamageRow>);

}  // namespace
