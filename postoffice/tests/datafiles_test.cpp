// The data files that mail carries: temporary names, an e-mail item's
// children written into a data file in either format, read back by a fresh
// document (the old format through the converter) and by Python's olefile.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/xdg/xdgdirs.h"
#include "postoffice/DataFileFunctions.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The names count in one character after "QbData": 0 to 9, then letters. The check for QbData0
// needs a private temporary folder with no such file left over, which is why the tests here remove
// the files they make there.
TEST(TempQbDataFileName, CountsUpPastFilesThatExistAndTakesTheTemplatesExtension)
{
    const std::string first = GetTempQbDataFileName();
    // In the private temporary folder.
    EXPECT_TRUE(fs::equivalent(fs::path(first).parent_path(), xdg::GetPrivateTempFolder()));
    EXPECT_EQ(fs::path(first).filename(), "QbData0.wd3");
    // Nothing is made: a second call gives the same name.
    EXPECT_EQ(GetTempQbDataFileName(), first);
    // The argument gives just the extension, and its base name is not used. A template without an
    // extension falls back to .wd3.
    EXPECT_EQ(fs::path(GetTempQbDataFileName("QbData.wd2")).filename(), "QbData0.wd2");
    EXPECT_EQ(fs::path(GetTempQbDataFileName("noextension")).filename(), "QbData0.wd3");
    // Eleven files take the characters 0 to 9 and A, so the next free name must end in B. This
    // takes the count past the last digit.
    for (int i = 0; i < 11; ++i)
        testsupport::WriteFile(fs::path(first).replace_filename("QbData" + std::string(1, "0123456789A"[i]) + ".wd3"), "");
    EXPECT_EQ(fs::path(GetTempQbDataFileName()).filename(), "QbDataB.wd3");
    for (int i = 0; i < 11; ++i)
        fs::remove(fs::path(first).replace_filename("QbData" + std::string(1, "0123456789A"[i]) + ".wd3"));
}

// An e-mail in an in-memory document, whose children the tests hand to CreateItemsDataFile. The
// result is read back by another document, so what is compared comes from the file and not from
// the items in memory.
class ItemsDataFile : public ::testing::Test {
protected:
    ItemsDataFile()
    {
        m_pEmail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, false));
        m_pEmail->SetTo("ann@example.org");
        m_File.GetFileItem()->AddNode(m_pEmail);
    }
    CQBX& Doc() { return m_File.GetDocument(); }
    // The child is created in the e-mail's own document and added after the earlier ones. The
    // order of the calls matters to the tests, because the written file lists the children from
    // the last to the first.
    CElement* AddChild(NODETYPE type, const std::string& caption)
    {
        auto* pItem = dynamic_cast<CElement*>(Doc().CreateNode(type, true));
        pItem->SetCaption(caption);
        m_pEmail->AddNode(pItem);
        return pItem;
    }
    // The captions below the root of the data file at the path.
    std::vector<std::string> ReadBack(const std::string& path) { return testsupport::RootCaptions(path, &m_Options); }

    // Declared before m_File, which takes its address, so the options exist before the document
    // and outlive it.
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
    CEmailNode* m_pEmail = nullptr;
};

// Of the four children Plan, To, picture.png and Roses, the note named "To" and the attachment are
// left out. The remaining two come back reversed, as Roses and Plan.
TEST_F(ItemsDataFile, HoldsTheChildrenButTheToListAndAttachmentsLastFirst)
{
    // This option picks the format: 11 gives a .wd3 file, while 9, used further down, gives a .wd2
    // file.
    m_Options.SetNumber("Email", "SendInVersion", 11);
    AddChild(NT_NOTE, "Plan");
    AddChild(NT_NOTE, "To");
    CElement* pAttachment = AddChild(NT_ATTACHMENT, "picture.png");
    ASSERT_EQ(pAttachment->GetNodeType(), NT_ATTACHMENT);
    AddChild(NT_TOPIC, "Roses")->AddNode(dynamic_cast<CNode*>(Doc().CreateNode(NT_NOTE, true)));
    // Starts with a value so that the checks below show a successful call replacing it with the
    // path of the new file.
    std::string path = "unchanged";
    ASSERT_TRUE(CreateItemsDataFile(&Doc(), m_pEmail, path, nullptr));
    EXPECT_EQ(fs::path(path).extension(), ".wd3");
    EXPECT_EQ(ReadBack(path), (std::vector<std::string>{"Roses", "Plan"}));
    // The e-mail keeps its own children.
    EXPECT_EQ(m_pEmail->GetChildrenCount(), 4);
    // A compound file for the world's readers too.
    EXPECT_EQ(mailtest::RunProgram({"/usr/bin/python3", "-c",
                                    "import olefile, sys; sys.exit(0 if olefile.isOleFile(sys.argv[1]) else 1)", path}),
              0);
    fs::remove(path);
}

// The converter takes the path by reference: the old file's name goes in and the new file's name
// comes out. With true as the third argument the old file is gone afterwards.
TEST_F(ItemsDataFile, TheOldFormatGoesThroughTheConverterAndComesBack)
{
    m_Options.SetNumber("Email", "SendInVersion", 9);
    AddChild(NT_NOTE, "Plan");
    AddChild(NT_NOTE, "Second");
    std::string path;
    ASSERT_TRUE(CreateItemsDataFile(&Doc(), m_pEmail, path, nullptr));
    EXPECT_EQ(fs::path(path).extension(), ".wd2");
    std::string converted = path;
    // Starts as "x" so that the empty string found later must have been written by the converter,
    // which was given a null password.
    std::string password = "x";
    ASSERT_TRUE(ConvertFileToMostRecentVersion(converted, &Doc(), true, nullptr, &password));
    EXPECT_NE(converted, path);
    EXPECT_EQ(fs::path(converted).extension(), ".wd3");
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(password, "");
    EXPECT_EQ(ReadBack(converted), (std::vector<std::string>{"Second", "Plan"}));
    fs::remove(converted);
}

// The name becomes the test's suffix and the version goes into SendInVersion, so one test body
// covers both formats.
struct SecretsCase {
    const char* name;
    long version;
};

class ItemsDataFileSecrets : public ItemsDataFile, public ::testing::WithParamInterface<SecretsCase> {};

// A delivery among the items keeps its passwords and pass phrases at home:
// the copy that leaves holds none, in either format.
TEST_P(ItemsDataFileSecrets, StayOutOfTheFile)
{
    m_Options.SetNumber("Email", "SendInVersion", GetParam().version);
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(AddChild(NT_DELIVERY, "Friends"));
    ASSERT_NE(pDelivery, nullptr);
    // The four secrets share the text "S3cret", so a single search of the file's bytes looks for
    // them all.
    pDelivery->SetAutoEncryptPassword("auto-S3cret");
    pDelivery->GetEncryptionInfo().SetQBPassword("own-S3cret");
    pDelivery->GetEncryptionInfo().SetPGPPassphrase("pgp-S3cret");
    pDelivery->GetEncryptionInfo().SetPGPSigningPassphrase("sign-S3cret");
    std::string path;
    ASSERT_TRUE(CreateItemsDataFile(&Doc(), m_pEmail, path, nullptr));
    // This finds secrets that lie in the file as plain bytes. The fields are also read back
    // through a document below, which covers a secret stored in another form.
    EXPECT_EQ(testsupport::ReadFile(path).find("S3cret"), std::string::npos);
    std::string converted = path;
    std::string password;
    // False keeps the old file, so both may exist at the end. For version 11 the path comes back
    // unchanged, and the last lines then remove one file instead of two.
    ASSERT_TRUE(ConvertFileToMostRecentVersion(converted, &Doc(), false, nullptr, &password));
    {
        // The inner scope closes this document before the file it has open is removed.
        CDataFileDocument back(&m_Options, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
        ASSERT_TRUE(back.Open(converted)) << back.GetFailureText();
        ASSERT_EQ(back.GetFileItem()->GetChildrenCount(), 1);
        auto* pSent = dynamic_cast<CDeliveryNode*>(back.GetFileItem()->GetChildren(0).GetNode(0));
        ASSERT_NE(pSent, nullptr);
        // The item is loaded before its fields are compared, so that the empty passwords speak for
        // the file's content.
        pSent->MakeSureLoaded();
        EXPECT_EQ(pSent->GetCaption(), "Friends");
        EXPECT_EQ(pSent->GetAutoEncryptPassword(), "");
        EXPECT_EQ(pSent->GetEncryptionInfo().GetQBPasswordRaw(), "");
        EXPECT_EQ(pSent->GetEncryptionInfo().GetPGPPassphrase(), "");
        EXPECT_EQ(pSent->GetEncryptionInfo().GetPGPSigningPassphrase(), "");
    }
    // The sender's own item must still hold its passwords after the copy was written without them.
    EXPECT_EQ(pDelivery->GetAutoEncryptPassword(), "auto-S3cret");
    EXPECT_EQ(pDelivery->GetEncryptionInfo().GetPGPPassphrase(), "pgp-S3cret");
    fs::remove(path);
    if (converted != path)
        fs::remove(converted);
}

INSTANTIATE_TEST_SUITE_P(Formats, ItemsDataFileSecrets,
                         ::testing::Values(SecretsCase {"Previous", 9}, SecretsCase {"Current", 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// An e-mail without children succeeds and writes no file, while one whose sole child is the
// left-out "To" note fails. In both cases the caller's path stays as it was, so true alone does
// not mean that there is a file to send.
TEST_F(ItemsDataFile, NothingToWriteWritesNoFile)
{
    const std::set<std::string> before = testsupport::ListFolder(xdg::GetPrivateTempFolder());
    std::string path = "unchanged";
    EXPECT_TRUE(CreateItemsDataFile(&Doc(), m_pEmail, path, nullptr));
    EXPECT_EQ(path, "unchanged");
    AddChild(NT_NOTE, "To");
    EXPECT_FALSE(CreateItemsDataFile(&Doc(), m_pEmail, path, nullptr));
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(testsupport::ListFolder(xdg::GetPrivateTempFolder()), before);
}

// No file exists at this path, so the answer comes from the extension, whatever its case. The path
// stays the same and the given password is passed on to the caller.
TEST_F(ItemsDataFile, ACurrentFileNeedsNoConversion)
{
    const std::string given = testsupport::MakeTempFolder("current") + "/mail.WD3";
    std::string path = given;
    std::string password;
    EXPECT_TRUE(ConvertFileToMostRecentVersion(path, &Doc(), true, "secret", &password));
    EXPECT_EQ(path, given);
    EXPECT_EQ(password, "secret");
}

TEST_F(ItemsDataFile, AnEmptyFileInEitherFormat)
{
    const std::string folder = testsupport::MakeTempFolder("empty");
    ASSERT_TRUE(CreateEmptyFileCompatible(&Doc(), folder + "/new.wd3", true));
    EXPECT_TRUE(ReadBack(folder + "/new.wd3").empty());
    // False asks for the old format. The later conversion also keeps its source and accepts a null
    // pointer for the returned password.
    ASSERT_TRUE(CreateEmptyFileCompatible(&Doc(), folder + "/old.WD2", false));
    std::string converted = folder + "/old.WD2";
    ASSERT_TRUE(ConvertFileToMostRecentVersion(converted, &Doc(), false, nullptr, nullptr));
    EXPECT_TRUE(fs::exists(folder + "/old.WD2"));
    EXPECT_TRUE(ReadBack(converted).empty());
}

}  // namespace
