// Old data files built by the independent builder, at archive versions on
// both sides of every boundary of the header and the records, plain,
// compressed, encrypted, both, in the plain-encrypted form and with
// appended archives, imported into new data files: every caption and text
// arrives in file order.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/FileData.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/prompt.h"
#include "widgetkit/dString.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using convtest::CImport;

enum class Layer { Plain, Compressed, Encrypted, Both, PlainEncrypted };

struct ImportRow {
    std::string name;
    int version;
    Layer layer;
};

const char* kPassword = "Rosé1";

std::string Recipe(const ImportRow& row)
{
    std::string recipe = "{\"version\": " + std::to_string(row.version) + ", \"save_counter\": 7";
    if (row.layer == Layer::Compressed || row.layer == Layer::Both)
        recipe += ", \"compressed\": true";
    if (row.layer == Layer::Encrypted || row.layer == Layer::Both || row.layer == Layer::PlainEncrypted)
        recipe += std::string(", \"password\": \"") + kPassword + "\"";
    if (row.layer == Layer::PlainEncrypted)
        recipe += ", \"plain_encrypted\": true";
    return recipe + ", \"root\": " + convtest::NestedTreeJson(row.version) + "}";
}

class ImportVersions : public ::testing::TestWithParam<ImportRow> {};

TEST_P(ImportVersions, EveryCaptionAndTextArrivesInFileOrder)
{
    const ImportRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("import");
    const std::string recipe = Recipe(row);
    convtest::BuildOldFile(recipe, folder + "/old.wd2");
    const bool encrypted = row.layer == Layer::Encrypted || row.layer == Layer::Both || row.layer == Layer::PlainEncrypted;

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3", encrypted ? kPassword : nullptr), S_OK)
        << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), convtest::TreeOfRecipe(recipe));
    EXPECT_EQ(import.File().GetFileItem()->IsEncrypted(), encrypted);
    if (encrypted) {
        EXPECT_EQ(import.File().GetFileItem()->GetPassword(), kPassword);
    }
    // The root keeps its own path and knows the old file it came from.
    EXPECT_EQ(import.File().GetFileItem()->GetFilePath(), folder + "/new.wd3");
    EXPECT_EQ(import.File().GetFileItem()->GetFilePathWD2(), folder + "/old.wd2");

    // The saved file reads back alike in a document of its own.
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(folder + "/new.wd3"));
    EXPECT_EQ(convtest::TreeOfItem(*again.GetFileItem()), import.Tree());
}

std::vector<ImportRow> Rows()
{
    std::vector<ImportRow> rows;
    // The boundaries: the lowest version, children from 45, the layouts of
    // the item record (49, 50, 90, 91), the flags byte (66), the encrypted
    // bit (73), the caret's width (74), the third collection byte (80), the
    // save counter of the writer (82), the root data (87, 88, 89), the
    // highest version.
    for (int v : {31, 44, 45, 48, 49, 50, 51, 65, 66, 69, 70, 72, 73, 74, 79, 80, 86, 87, 88, 89, 90, 91, 93}) {
        rows.push_back({"V" + std::to_string(v) + "Plain", v, Layer::Plain});
        rows.push_back({"V" + std::to_string(v) + "PlainEncrypted", v, Layer::PlainEncrypted});
        if (v >= 66)
            rows.push_back({"V" + std::to_string(v) + "Compressed", v, Layer::Compressed});
        if (v >= 73) {
            rows.push_back({"V" + std::to_string(v) + "Encrypted", v, Layer::Encrypted});
            rows.push_back({"V" + std::to_string(v) + "CompressedAndEncrypted", v, Layer::Both});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, ImportVersions, ::testing::ValuesIn(Rows()), RowName<ImportRow>);

struct AppendedRow {
    std::string name;
    int version;
    std::string appended;
};

class ImportAppended : public ::testing::TestWithParam<AppendedRow> {};

// The archives after the main one become the root's last children: the
// old array's last places, which are the first records of a file, so they
// come before the main tree's items, the last archive first.
TEST_P(ImportAppended, TheirItemsComeFirstTheLastArchiveFirst)
{
    const AppendedRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("appended");
    const std::string recipe = "{\"version\": " + std::to_string(row.version) +
                             ", \"root\": {\"caption\": \"R\", \"children\": [{\"kind\": \"note\", \"caption\": "
                             "\"first\", \"text\": \"one\"}]}, \"appended\": [" +
                             row.appended + "]}";
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), "note last\n"
                             "| drei\n"
                             "topic Später\n"
                             "  note drin\n"
                             "  | zwei\n"
                             "note first\n"
                             "| one\n");
}

const std::string kAppendedTopic =
    R"("item": {"kind": "topic", "caption": "Später", "children": [{"kind": "note", "caption": "drin", "text": "zwei"}]})";
const std::string kAppendedNote = R"("item": {"kind": "note", "caption": "last", "text": "drei"})";

INSTANTIATE_TEST_SUITE_P(
    Rows, ImportAppended,
    ::testing::Values(
        AppendedRow{"MarkOneAtTheFilesVersion", 93, "{\"mark\": 1, " + kAppendedTopic + "}, {\"mark\": 1, " + kAppendedNote + "}"},
        AppendedRow{"VersionMarksOfOtherVersions", 93,
                    "{\"mark\": 23422, \"version\": 80, " + kAppendedTopic + "}, {\"mark\": 23422, \"version\": 91, " +
                        kAppendedNote + "}"},
        AppendedRow{"ClassTagsBelowNinety", 85, "{\"mark\": 1, " + kAppendedTopic + "}, {\"mark\": 1, " + kAppendedNote + "}"}),
    RowName<AppendedRow>);

// A root marked external keeps no children in its record, but the items of
// the archives after it are its children all the same: they come over, and
// an export writes them as ordinary children. The old root written back as
// it was read stays external, with no children in its record and nothing
// after it that a reader would take for an appended archive.
TEST(ImportAppendedExternal, ItemsOfAnExternalRootComeOverAndExport)
{
    const std::string folder = testsupport::MakeTempFolder("appendedext");
    const std::string recipe = R"({"version": 93, "root": {"caption": "R", "external": "elsewhere.wd2"},
        "appended": [{"mark": 1, )" + kAppendedNote + "}]}";
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), "note last\n"
                             "| drei\n");
    ASSERT_EQ(import.WriteOld(folder + "/exported.wd2"), S_OK);

    CLegacyImport converter;
    old_qb::CFileData exported;
    ASSERT_EQ(convtest::LoadOldFile(exported, folder + "/exported.wd2"), 0);
    EXPECT_FALSE(exported.IsExternal());
    EXPECT_EQ(exported.GetChildCount(), 1);

    old_qb::CFileData root;
    ASSERT_EQ(convtest::LoadOldFile(root, folder + "/old.wd2"), 0);
    ASSERT_TRUE(root.IsExternal());
    ASSERT_EQ(root.GetChildCount(), 1);
    root.SetPath(folder + "/again.wd2");
    ASSERT_EQ(root.SaveWD2(), 0);
    old_qb::CFileData again;
    ASSERT_EQ(convtest::LoadOldFile(again, folder + "/again.wd2"), 0);
    EXPECT_TRUE(again.IsExternal());
    EXPECT_EQ(again.GetChildCount(), 0);
    old_qb::GetConverterParameters().OldRoot = nullptr;
}

// More items than one commit of the new file takes, in topics and at the
// root: every one is saved, and the file read back in a document of its
// own holds them all.
TEST(ImportMany, ItemsOverSeveralCommitsAllArrive)
{
    const int perCommit = old_qb::CConverterParameters::kNodesPerCommit;
    std::string topics;
    for (int t = 0; t < 3; ++t) {
        topics += std::string(t ? ", " : "") + "{\"kind\": \"topic\", \"caption\": \"T" + std::to_string(t) +
                  "\", \"children\": [";
        for (int n = 0; n < perCommit; ++n)
            topics += std::string(n ? ", " : "") + "{\"kind\": \"note\", \"caption\": \"N" + std::to_string(n) +
                      "\", \"text\": \"t" + std::to_string(t) + "\"}";
        topics += "]}";
    }
    for (int n = 0; n < perCommit / 2; ++n)
        topics += ", {\"kind\": \"note\", \"caption\": \"R" + std::to_string(n) + "\", \"text\": \"r\"}";
    const std::string recipe = "{\"version\": 93, \"compressed\": true, \"root\": {\"caption\": \"R\", \"children\": [" +
                             topics + "]}}";
    const std::string folder = testsupport::MakeTempFolder("many");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(folder + "/new.wd3"));
    EXPECT_EQ(convtest::TreeOfItem(*again.GetFileItem()), convtest::TreeOfRecipe(recipe));
}

// The first attempt with a wrong password fails, the user is asked whether
// to type it again, and the next attempt asks for it.
TEST(ImportPassword, AWrongPasswordAsksAgainAndTheTypedOneOpensTheFile)
{
    const std::string folder = testsupport::MakeTempFolder("password");
    const std::string recipe = R"({"version": 93, "password": "Secret", "root": {"caption": "R", "children": [
        {"kind": "note", "caption": "hidden", "text": "inside"}]}})";
    convtest::BuildOldFile(recipe, folder + "/old.wd2");
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueAnswer(IDYES);
    prompt.QueueDialogScript([](CDialog& dialog) {
        auto* question = dynamic_cast<CdString*>(&dialog);
        EXPECT_NE(question, nullptr);
        if (question) {
            EXPECT_TRUE(question->IsMasked());
            EXPECT_NE(question->GetPrompt().find("This file is encrypted. Please enter its password:"),
                      std::string::npos);
            question->SetString("secret");
        }
        return IDOK;
    });
    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3", "wrong"), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), "note hidden\n| inside\n");
    // Upper-cased for the keys, kept as typed.
    EXPECT_EQ(import.File().GetFileItem()->GetPassword(), "secret");
    bool asked = false;
    for (const auto& record : prompt.GetRecords()) {
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            asked = asked || record.text.find("Password is wrong or file is corrupted") != std::string::npos;
    }
    EXPECT_TRUE(asked);
}

TEST(ImportPassword, NoToTheQuestionCancelsAndTheFileIsClosed)
{
    const std::string folder = testsupport::MakeTempFolder("password");
    convtest::BuildOldFile(R"({"version": 93, "password": "Secret", "root": {"caption": "R", "children": []}})",
                           folder + "/old.wd2");
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueAnswer(IDNO);
    CImport import;
    EXPECT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3", "wrong"), E_FAIL);
    CFile probe;
    EXPECT_TRUE(probe.Open((folder + "/old.wd2").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

TEST(ImportPassword, APasswordOfTwentyTwoCharactersIsRefusedWithoutAnotherAttempt)
{
    const std::string folder = testsupport::MakeTempFolder("password");
    convtest::BuildOldFile(R"({"version": 93, "password": "Secret", "root": {"caption": "R", "children": []}})",
                           folder + "/old.wd2");
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueDialogScript([](CDialog& dialog) {
        dynamic_cast<CdString&>(dialog).SetString(std::string(22, 'x'));
        return IDOK;
    });
    CImport import;
    EXPECT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), E_FAIL);
    int required = 0;
    for (const auto& record : prompt.GetRecords())
        required += record.text.find("A password (up to twenty one characters) is required") != std::string::npos;
    EXPECT_EQ(required, 1);
}

}  // namespace
