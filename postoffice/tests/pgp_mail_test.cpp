// PGP mail in a throwaway GnuPG home: what the encryptor encrypts for a
// delivery's keys gpg decrypts, what gpg encrypted the encryptor decrypts,
// a pass phrase that worked is kept, files go to and come from ".pgp"
// names, and a message built for such a delivery shows nothing in the clear.
#include "postoffice/Encryptor.h"
#include "postoffice/Mailer.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/com/com.h"
#include "platform/mailwire/mailwire.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/tests/gnupg_home.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The same text makes the key and names it in the settings' key list, so encryption finds the key
// only while both use this constant.
constexpr char kBob[] = "Bob <bob@example.net>";
constexpr char kBobPassphrase[] = "bob's long pass phrase";

// Members are built in the order they are declared and destroyed in reverse: the GnuPG home comes
// first so that it outlasts the rest, and m_Options stands before m_File, whose constructor takes
// its address.
class MailPGP : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key pair has to be in the home before anything is encrypted for it or decrypted with
        // it.
        m_home.MakeKey(kBob, kBobPassphrase);
        RegisterCipherhostClasses();
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                                   reinterpret_cast<void**>(&m_pProvider)),
                  S_OK);
        ASSERT_EQ(m_pProvider->IsPGPAvailable(), S_OK);
        // The encryptor gets only the document, so the provider has to be set on the document for
        // PGP to work in these tests.
        Doc().SetPGPProvider(m_pProvider);
        m_Encryptor.SetQBX(&Doc());
        m_Settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
        m_Settings.SetPGPKeysAsString(kBob);
    }
    void TearDown() override
    {
        // The document lets go of the provider before the fixture gives up the reference it got
        // from CoCreateInstance.
        Doc().SetPGPProvider(nullptr);
        // TearDown also runs after a failed assertion in SetUp, when the provider may not have
        // been created and the pointer is still null.
        if (m_pProvider)
            m_pProvider->Release();
    }
    CQBX& Doc() { return m_File.GetDocument(); }

    gnupgtest::CGnuPGHome m_home;
    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
    IBRPGPCryptoProvider* m_pProvider = nullptr;
    CEncryptor m_Encryptor;
    CEncryptionInfo m_Settings;
    std::string m_folder = testsupport::MakeTempFolder("pgpmail");
};

// Takes off every zero at the end and leaves those inside the text. "second" with one zero after
// it and "second" without any compare alike, so the tests don't depend on whether a terminator was
// encrypted along with the text.
std::string WithoutTrailingZero(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

TEST_F(MailPGP, TextsGoBothWaysAndAWorkingPassPhraseIsKept)
{
    std::string text = "Meet me at the pier.\r\n";
    // The text is encrypted in place: from here on the variable holds the PGP message, and the
    // clear text has to be written out again for the comparison.
    ASSERT_TRUE(m_Encryptor.Encrypt(text, m_Settings));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted_PGP(text.c_str()));
    EXPECT_EQ(text.find("pier"), std::string::npos);
    // gpg decrypts here, not the encryptor, so an error made alike in both directions of the
    // encryptor could not hide itself.
    const auto decrypted = m_home.GpgDecrypt(text, kBobPassphrase);
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.status;
    EXPECT_EQ(WithoutTrailingZero(decrypted.plain), "Meet me at the pier.\r\n");

    // What gpg made, wrapped in other text: only the clear text is kept.
    std::string reply = "Quoted above\n" + m_home.GpgEncrypt("{\\rtf1 from gpg}", {kBob}) + "\nSigned below";
    // The answer has to be queued before Decrypt asks. The settings made next hold neither keys
    // nor a pass phrase, so the prompt is the only source for one.
    m_Prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, kBobPassphrase});
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_PGP);
    bool bRTF = false;
    ASSERT_TRUE(m_Encryptor.Decrypt(reply, settings, bRTF, false));
    EXPECT_EQ(WithoutTrailingZero(reply), "{\\rtf1 from gpg}");
    // The flag is set from the decrypted text, which begins with an RTF header; it was false
    // before the call.
    EXPECT_TRUE(bRTF);
    EXPECT_EQ(settings.GetPGPPassphrase(), kBobPassphrase);

    // The same settings again: no question this time (an unanswered one
    // would cancel).
    std::string second = m_home.GpgEncrypt("second", {kBob});
    ASSERT_TRUE(m_Encryptor.Decrypt(second, settings, bRTF, false));
    EXPECT_EQ(WithoutTrailingZero(second), "second");
    // The flag was still true from the first text, so this shows that a call also sets it back for
    // plain text.
    EXPECT_FALSE(bRTF);
    size_t asked = 0;
    // Each comparison adds 0 or 1. Two messages were decrypted and one question was recorded, so
    // the second used the pass phrase kept in the settings.
    for (const auto& record : m_Prompt.GetRecords())
        asked += record.kind == ui::CHeadlessPrompt::Kind::KeyPassphrase;
    EXPECT_EQ(asked, 1u);
}

TEST_F(MailPGP, FilesGoToPGPNamesAndComeBackBesideThemNumberedWhenTaken)
{
    const std::string report = m_folder + "/report.doc";
    // The two control bytes at the end show that the file's bytes are carried as they are, not as
    // text.
    testsupport::WriteFile(report, "REPORT BYTES\x01\x02");
    std::string encrypted;
    ASSERT_TRUE(m_Encryptor.EncryptAttachment(report, m_Settings, encrypted));
    EXPECT_EQ(fs::path(encrypted).filename(), "report.doc.pgp");
    EXPECT_EQ(fs::path(encrypted).parent_path(), fs::path(CEncryptor::GetTempPGPFolder()));
    // The mask keeps the nine read, write and execute bits and drops special ones such as the
    // sticky bit. What is left must be 0700: the owner may do everything, group and others
    // nothing.
    EXPECT_EQ(fs::status(fs::path(encrypted).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(testsupport::ReadFile(report), "REPORT BYTES\x01\x02");   // the source stays
    const std::string binary = testsupport::ReadFile(encrypted);
    EXPECT_EQ(binary.find("REPORT"), std::string::npos);
    const auto decrypted = m_home.GpgDecrypt(binary, kBobPassphrase);
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.status;
    EXPECT_EQ(decrypted.plain, "REPORT BYTES\x01\x02");

    // gpg's file, decrypted beside it: report.doc is taken, so report1.doc.
    const std::string incoming = m_folder + "/in";
    fs::create_directory(incoming);
    testsupport::WriteFile(incoming + "/report.doc.pgp", m_home.GpgEncrypt("FROM GPG", {kBob}, false));
    testsupport::WriteFile(incoming + "/report.doc", "taken");
    m_Prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, kBobPassphrase});
    // A copy, so that the pass phrase gained by decrypting lands in these settings and the
    // fixture's own stay as SetUp left them.
    CEncryptionInfo settings = m_Settings;
    std::string result;
    // Taking ".pgp" off gives report.doc, which exists. The number goes before the extension that
    // remains, so the result is report1.doc and the file already there is not written over.
    ASSERT_TRUE(m_Encryptor.DecryptAttachment(incoming + "/report.doc.pgp", settings, result));
    EXPECT_EQ(result, incoming + "/report1.doc");
    EXPECT_EQ(testsupport::ReadFile(result), "FROM GPG");
    EXPECT_EQ(settings.GetPGPPassphrase(), kBobPassphrase);
    // Not a ".pgp" name: not touched.
    EXPECT_FALSE(m_Encryptor.DecryptAttachment(incoming + "/report.doc", settings, result));
    // The path of the earlier success was still in the variable; a refused call empties it, so a
    // caller can't take an old result for a new one.
    EXPECT_TRUE(result.empty());
}

TEST_F(MailPGP, AnItemEncryptedInPlaceKeepsItsPGPFilesWithItsOwnFiles)
{
    // The attachments' place is set before the document is created, and lies in the test's own
    // folder, so the item's files end up there.
    m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_folder + "/attachments");
    CDataFileDocument file(&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
    ASSERT_EQ(file.Create(m_folder + "/mail.wd3"), S_OK);
    // This document is separate from the fixture's and needs the provider set on it as well.
    file.GetDocument().SetPGPProvider(m_pProvider);
    CEncryptor encryptor;
    encryptor.SetQBX(&file.GetDocument());
    auto* pMail = dynamic_cast<CEmailNode*>(file.GetDocument().CreateNode(NT_EMAIL, true));
    file.GetFileItem()->AddNode(pMail);
    const std::string plan = m_folder + "/plan.txt";
    testsupport::WriteFile(plan, "PLAN-BYTES");
    pMail->GetAttachments().Add(new CTXFileAttachment(pMail, 1, plan));

    // The encrypted file takes the place of the clear one in the item's list: the count stays 1
    // and the attachment's path now names the ".pgp" file.
    ASSERT_TRUE(encryptor.EncryptAttachments(pMail, m_Settings));
    ASSERT_EQ(pMail->GetAttachments().Count(), 1);
    const std::string kept = pMail->GetAttachments().GetAt(0)->GetFilePath();
    const std::string folder = file.GetSaveLoad().GetNodeAttachmentFolder(pMail);
    EXPECT_EQ(fs::path(kept), fs::path(folder) / "plan.txt.pgp");
    // Nothing stays in the temporary folder, which is emptied in its time.
    const fs::path temp = fs::path(CEncryptor::GetTempPGPFolder()) / "plan.txt.pgp";
    EXPECT_FALSE(fs::exists(temp)) << temp;
    const auto decrypted = m_home.GpgDecrypt(testsupport::ReadFile(kept), kBobPassphrase);
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.status;
    EXPECT_EQ(decrypted.plain, "PLAN-BYTES");

    // Encrypted once more, the name beside it is taken: the next number.
    testsupport::WriteFile(plan, "PLAN-BYTES");
    pMail->GetAttachments().Add(new CTXFileAttachment(pMail, 2, plan));
    // The call goes over a list that already holds an encrypted attachment. The count of 2 shows
    // that the new one was replaced, not added to.
    ASSERT_TRUE(encryptor.EncryptAttachments(pMail, m_Settings));
    ASSERT_EQ(pMail->GetAttachments().Count(), 2);
    // Here the last extension is ".pgp", so the number goes before it: plan.txt.pgp is taken and
    // plan.txt1.pgp comes next.
    EXPECT_EQ(fs::path(pMail->GetAttachments().GetAt(1)->GetFilePath()), fs::path(folder) / "plan.txt1.pgp");
    EXPECT_FALSE(fs::exists(temp)) << temp;
    // TearDown clears the provider only from the fixture's document, so this one is cleared here,
    // while the provider is still held.
    file.GetDocument().SetPGPProvider(nullptr);
}

TEST_F(MailPGP, AMessageForADeliverysKeysShowsNothingInTheClear)
{
    CQBXMailAccountCollection accounts;
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetUserName("Mary");
    pAccount->SetAddress("mary@example.org");
    accounts.AddAccount(std::move(pAccount));
    // The document gets a pointer to a local collection. It is set back to null at the end of the
    // test, because the fixture's document outlives the collection.
    Doc().SetMailAccounts(&accounts);
    CElement* pRoot = m_File.GetFileItem();
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
    pDelivery->AddAddress("bob@example.net");
    // The mailer is not given these settings directly. The delivery carries them, and its address
    // is the one the mail is sent to, which is how the message comes by its keys.
    pDelivery->GetEncryptionInfo() = m_Settings;
    pRoot->AddNode(pDelivery);
    auto* pMail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL, true));
    pMail->SetTo("bob@example.net");
    pMail->SetFrom("mary@example.org");
    pMail->GetData().SetTextData("CLEAR-BODY", false, true);
    const std::string file = m_folder + "/embedded.txt";
    testsupport::WriteFile(file, "EMBEDDED-BYTES");
    pMail->GetAttachments().Add(new CTXFileAttachment(pMail, 1, file));
    auto* pNote = dynamic_cast<CNoteNode*>(Doc().CreateNode(NT_NOTE, true));
    pNote->GetData().SetTextData("NOTE-TEXT", false, true);
    // The note is a child of the mail, not one of its attachments; it still has to go out as a
    // part of the message, and encrypted.
    pMail->AddNode(pNote);
    pRoot->AddNode(pMail);

    CMailer mailer(&Doc());
    std::unique_ptr<CBRnMessage> pMessage = mailer.CreateMessageObject(pMail, &accounts.GetAccount(0));
    ASSERT_TRUE(pMessage);
    std::string mime;
    ASSERT_EQ(pMessage->get_MimeString(mime), S_OK);
    // The search alone would also pass for text that is merely in base64, so the body is decrypted
    // with gpg below.
    for (const char* clear : {"CLEAR-BODY", "EMBEDDED-BYTES", "NOTE-TEXT"})
        EXPECT_EQ(mime.find(clear), std::string::npos) << clear;
    const auto body = m_home.GpgDecrypt(pMessage->get_Body(), kBobPassphrase);
    ASSERT_EQ(body.exitCode, 0);
    EXPECT_EQ(WithoutTrailingZero(body.plain), "CLEAR-BODY");
    // Both files travel as ".pgp" parts that gpg opens.
    std::vector<std::string> names;
    CBRnAttachmentCollection& parts = pMessage->get_Attachments();
    // The parts are counted from 1, unlike the vector their names are put into.
    for (long i = 1; i <= parts.get_Count(); ++i)
        names.push_back(parts.get_Item(i)->get_FileName());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "embedded.txt.pgp");
    // The note has no file name given in the test, so only the ".pgp" in its part's name is
    // checked.
    EXPECT_NE(names[1].find(".pgp"), std::string::npos);
    Doc().SetMailAccounts(nullptr);
}

}  // namespace
