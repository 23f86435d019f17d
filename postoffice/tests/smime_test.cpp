// S/MIME against the openssl command line: certificates made by a CA of the
// test's own (two recipients, one expired, one without an address), the
// message enveloped for its recipients decrypts with `openssl cms` for each
// of them, names AES, and what `openssl cms -encrypt` made for the user
// decrypts here byte for byte.
#include "postoffice/Mailer.h"
#include "postoffice/SMime.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/mailwire.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunProcess;
using testsupport::WriteFile;

// The suite needs this program, and faketime beside it for the expired certificate; without
// either, an assertion fails while the certificates are made.
constexpr char kOpenSSL[] = "/usr/bin/openssl";

// Keys and certificates are made once and lie in s_folder; each test gets its own document and
// account and a new copy of Bob's files as the user's own. The folder is shared, so what one test
// writes or changes there is still present in the next, unless SetUp copies it anew.
class MailSMime : public ::testing::Test {
protected:
    // Runs once, before the first test, because six key pairs (the CA's and those of five
    // subjects) would otherwise be made again for each test. An ASSERT that fails inside Issue
    // leaves Issue only, so the certificates after it are still attempted.
    static void SetUpTestSuite()
    {
        s_folder = new std::string(testsupport::MakeTempFolder("smimecerts"));
        const std::string& f = *s_folder;
        // Issue has openssl write into certs, and openssl does not create the folder of an -out
        // file.
        fs::create_directories(f + "/certs");
        ASSERT_EQ(RunProcess({kOpenSSL, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f + "/ca.key",
                              "-out", f + "/ca.pem", "-subj", "/CN=Test CA", "-days", "30"}),
                  0);
        Issue("bob", "/CN=Bob", "subjectAltName=email:Bob@Example.NET\nextendedKeyUsage=emailProtection\n", {});
        // Ann has no subjectAltName; her address is the emailAddress part of the subject, the
        // second place the lookup has to read.
        Issue("ann", "/CN=Ann/emailAddress=ann@example.net", "extendedKeyUsage=emailProtection\n", {});
        // The address only as the common name: no e-mail address at all.
        Issue("carl", "/CN=carl@example.net", "extendedKeyUsage=emailProtection\n", {});
        // Issued as of 1 January 2020 for 30 days, so it ran out on 31 January 2020. Address and
        // usage are those of a good certificate, which leaves the date as the reason to reject it.
        Issue("dave", "/CN=Dave", "subjectAltName=email:dave@example.net\nextendedKeyUsage=emailProtection\n",
              "2020-01-01 00:00:00");
        // Not for e-mail: a server certificate.
        Issue("erin", "/CN=Erin", "subjectAltName=email:erin@example.net\nextendedKeyUsage=serverAuth\n", {});
    }
    static void TearDownTestSuite() { delete s_folder; }

    // A key and a certificate of the CA for the subject, in certs/NAME.pem
    // (the key beside the CA's); a fake time makes it expired.
    static void Issue(const std::string& name, const std::string& subject, const std::string& extensions,
                      const std::string& fakeTime)
    {
        const std::string& f = *s_folder;
        // `openssl x509 -req` takes the extensions from this file; it does not carry over those of
        // a request by default, so they are not given to `req`.
        WriteFile(f + "/" + name + ".ext", extensions);
        ASSERT_EQ(RunProcess({kOpenSSL, "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout",
                              f + "/" + name + ".key", "-out", f + "/" + name + ".csr", "-subj", subject}),
                  0);
        // -CAcreateserial makes the CA's serial number file when there is none yet; the calls
        // after the first find it and count on from it.
        std::vector<std::string> argv = {kOpenSSL, "x509", "-req", "-in", f + "/" + name + ".csr", "-CA",
                                         f + "/ca.pem", "-CAkey", f + "/ca.key", "-CAcreateserial", "-days", "30",
                                         "-extfile", f + "/" + name + ".ext", "-out", f + "/certs/" + name + ".pem"};
        // faketime takes the time and then the command, so both go in front: argv becomes
        // faketime, the time, openssl, x509 and so on.
        if (!fakeTime.empty())
            argv.insert(argv.begin(), {"/usr/bin/faketime", fakeTime});
        ASSERT_EQ(RunProcess(argv), 0);
    }

    void SetUp() override
    {
        const std::string& f = *s_folder;
        // The folder is set for the class as a whole and not for an object, so TearDown has to
        // reset it.
        CSMime::SetCertificateFolder(f);
        // The user is Bob: his key and certificate are the own ones.
        fs::copy_file(f + "/bob.key", f + "/key.pem", fs::copy_options::overwrite_existing);
        // DecryptSMIMEString refuses a key file that others may read, and one test adds such bits
        // to it. Replacing the permissions lets the next test begin with a key that only its owner
        // can read.
        fs::permissions(f + "/key.pem", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        fs::copy_file(f + "/certs/bob.pem", f + "/cert.pem", fs::copy_options::overwrite_existing);

        // The account is Mary's while key.pem is Bob's. DecryptSMIMEString is given only bytes and
        // their length, so the key cannot be chosen by the account's address.
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetUserName("Mary");
        pAccount->SetAddress("mary@example.org");
        m_Accounts.AddAccount(std::move(pAccount));
        Doc().SetMailAccounts(&m_Accounts);
    }
    void TearDown() override
    {
        // m_Accounts is declared after m_File and therefore destroyed before it; detached here,
        // the document holds no pointer to a dead collection while it is torn down.
        Doc().SetMailAccounts(nullptr);
        CSMime::SetCertificateFolder({});
    }
    CQBX& Doc() { return m_File.GetDocument(); }

    // An RTF item to the addresses, each in an S/MIME delivery.
    CEmailNode* AddMail(const std::string& to)
    {
        CElement* pRoot = m_File.GetFileItem();
        auto* pDelivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
        for (size_t start = 0; start < to.size();) {
            const size_t comma = std::min(to.find(',', start), to.size());
            pDelivery->AddAddress(to.substr(start, comma - start));
            start = comma + 1;
        }
        // The wish for S/MIME is set on the delivery; the mail item added below carries no mark of
        // it, so a test needs both nodes.
        pDelivery->GetEncryptionInfo().SetEncryptionType(CEncryptionInfo::ET_SMIME);
        pRoot->AddNode(pDelivery);
        auto* pMail = dynamic_cast<CEmailNode*>(Doc().CreateNode(NT_EMAIL_11, true));
        pMail->SetTo(to);
        pMail->SetFrom("mary@example.org");
        pMail->SetSubject("Enveloped");
        // SECRET is one unbroken run between two control words, so the tests can search for it in
        // the plain text, in the HTML and in the message as sent.
        const std::string rtf = "{\\rtf1\\ansi RICH \\b SECRET\\b0  WORDS}";
        pMail->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                    true, true);
        pRoot->AddNode(pMail);
        return pMail;
    }

    static std::string* s_folder;
    ui::CScopedHeadlessPrompt m_Prompt;
    // Stands before m_File, which is given its address: members are destroyed in reverse order, so
    // the options outlive the document.
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
    CQBXMailAccountCollection m_Accounts;
};

std::string* MailSMime::s_folder = nullptr;

TEST_F(MailSMime, TheOnePartDecryptsWithOpenSSLForEachRecipientToTheMessageInside)
{
    const std::string& f = *s_folder;
    CMailer mailer(&Doc());
    // Ann gets a blind copy.
    CEmailNode* pMail = AddMail("bob@example.net");
    // Only the mail item names Ann, the delivery holds Bob alone; the envelope must be made for
    // her all the same.
    pMail->SetBCC("Ann <ann@example.net>");
    std::unique_ptr<CBRnMessage> pMessage = mailer.CreateMessageObject(pMail, &m_Accounts.GetAccount(0));
    ASSERT_TRUE(pMessage);
    EXPECT_TRUE(pMessage->get_Body().empty());
    EXPECT_TRUE(pMessage->get_HtmlBody().empty());
    CBRnAttachmentCollection& parts = pMessage->get_Attachments();
    ASSERT_EQ(parts.get_Count(), 1);
    // Items are counted from 1, so this is the only part.
    CBRnAttachment& part = *parts.get_Item(1);
    EXPECT_EQ(part.get_FileName(), "smime.p7m");
    EXPECT_EQ(part.get_ContentType() + "/" + part.get_ContentSubType(), "application/x-pkcs7-mime");
    EXPECT_EQ(part.Get("Content-Description"), "attachment; filename=smime.p7m");
    std::string mime;
    ASSERT_EQ(pMessage->get_MimeString(mime), S_OK);
    EXPECT_EQ(mime.find("SECRET"), std::string::npos);

    const std::string p7m = f + "/sent.p7m";
    ASSERT_EQ(part.SaveToFile(p7m), S_OK);
    std::string printed;
    // Printing the structure needs no key: the name of the content cipher stands in the envelope
    // outside the encrypted content.
    ASSERT_EQ(RunProcess({kOpenSSL, "cms", "-cmsout", "-print", "-inform", "DER", "-in", p7m}, &printed), 0);
    EXPECT_NE(printed.find("aes-256-cbc"), std::string::npos) << printed;
    std::string inside;
    for (const char* who : {"bob", "ann"}) {
        const std::string out = f + "/clear-" + who;
        // -binary keeps openssl from translating line ends, so the texts can be compared byte for
        // byte. Both recipients open the same p7m, each with their own key.
        ASSERT_EQ(RunProcess({kOpenSSL, "cms", "-decrypt", "-binary", "-inform", "DER", "-in", p7m, "-recip",
                              f + "/certs/" + who + ".pem", "-inkey", f + "/" + who + ".key", "-out", out}),
                  0)
            << who;
        // Bob comes first, so his text is the measure and Ann's has to equal it.
        if (inside.empty())
            inside = ReadFile(out);
        EXPECT_EQ(ReadFile(out), inside) << who;
    }
    // Exactly a MIME text, no terminating zero; the RTF item inside as its
    // plain and HTML form.
    ASSERT_FALSE(inside.empty());
    EXPECT_NE(inside.back(), '\0');
    EXPECT_NE(inside.find("Subject: Enveloped"), std::string::npos);
    EXPECT_NE(inside.find("text/plain"), std::string::npos);
    EXPECT_NE(inside.find("text/html"), std::string::npos);
    EXPECT_NE(inside.find("SECRET"), std::string::npos);
    // Everyone who decrypts reads it: the blind copy's address is not inside.
    EXPECT_EQ(inside.find("ann@example.net"), std::string::npos);
    // And the user (Bob) reads it here too.
    const std::string bytes = ReadFile(p7m);
    EXPECT_EQ(CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
              inside);
}

TEST_F(MailSMime, AMissingExpiredAddresslessOrServerCertificateSendsNothing)
{
    CMailer mailer(&Doc());
    // In the first case Bob's certificate is good and only the second address has none: one
    // recipient without a certificate stops the whole message, rather than being left out of it.
    for (const char* to : {"bob@example.net,nobody@example.net", "dave@example.net", "carl@example.net",
                           "erin@example.net"}) {
        // Records of the round before would spoil the count: each address list must give exactly
        // one prompt.
        m_Prompt.Clear();
        EXPECT_FALSE(mailer.CreateMessageObject(AddMail(to), &m_Accounts.GetAccount(0))) << to;
        const auto records = m_Prompt.GetRecords();
        ASSERT_EQ(records.size(), 1u) << to;
        EXPECT_EQ(records[0].text, "The e-mail message couldn't be encrypted due to the following error:\n"
                                   "There are no public certificates for some recipients.")
            << to;
    }
    std::vector<unsigned char> out;
    std::string error;
    // With no recipient certificates at all the call fails with the same text, here given back in
    // error instead of shown in a prompt.
    EXPECT_FALSE(CSMime::EncryptSMimeString({}, reinterpret_cast<const unsigned char*>("x"), 1, out, error));
    EXPECT_EQ(error, "There are no public certificates for some recipients.");
}

TEST_F(MailSMime, WhatOpenSSLEncryptedForTheUserDecryptsByteForByte)
{
    const std::string& f = *s_folder;
    // The explicit length carries the content past its zero bytes, where a plain C string would
    // end.
    const std::string clear = std::string("line one\r\n\0binary\xff\x00tail", 22);
    WriteFile(f + "/in.bin", clear);
    ASSERT_EQ(RunProcess({kOpenSSL, "cms", "-encrypt", "-binary", "-aes256", "-outform", "DER", "-in", f + "/in.bin",
                          "-out", f + "/in.p7m", f + "/certs/bob.pem"}),
              0);
    const std::string bytes = ReadFile(f + "/in.p7m");
    EXPECT_EQ(CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), clear);

    // For Ann only: Bob's key does not open it.
    ASSERT_EQ(RunProcess({kOpenSSL, "cms", "-encrypt", "-binary", "-aes256", "-outform", "DER", "-in", f + "/in.bin",
                          "-out", f + "/ann.p7m", f + "/certs/ann.pem"}),
              0);
    const std::string forAnn = ReadFile(f + "/ann.p7m");
    // Failure shows as an empty string; the call has no other way to report it.
    EXPECT_EQ(CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(forAnn.data()), forAnn.size()), "");

    // A key others may read is refused.
    fs::permissions(f + "/key.pem", fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    EXPECT_EQ(CSMime::DecryptSMIMEString(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), "");
}

TEST_F(MailSMime, MailEnvelopedForTheUserIsFiledAsWhatTheEnvelopeHolds)
{
    const std::string& f = *s_folder;
    CMailer mailer(&Doc());
    // What this program sends to Bob, as the server hands it over.
    std::unique_ptr<CBRnMessage> pSent = mailer.CreateMessageObject(AddMail("bob@example.net"), &m_Accounts.GetAccount(0));
    ASSERT_TRUE(pSent);
    std::string mime;
    ASSERT_EQ(pSent->get_MimeString(mime), S_OK);
    WriteFile(f + "/ours.eml", mime);
    CBRnMessage ours;
    ASSERT_EQ(ours.LoadFromFile(f + "/ours.eml"), S_OK);
    // Set before the message is received, because opening the envelope must not lose it; it is
    // compared again further down.
    ours.put_ID("uid-ours");
    CEmailNode* pItem = mailer.ReceiveAndSortMessage(ours, m_Accounts.GetAccount(0).GetAccountID(), nullptr);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetSubject(), "Enveloped");
    // The RTF item went as plain and HTML text: an HTML item here.
    ASSERT_EQ(pItem->GetNodeType(), NT_EMAIL_10);
    std::string html;
    pItem->GetData().GetHTMLData(html);
    EXPECT_NE(html.find("SECRET"), std::string::npos) << html;
    // The smime.p7m part has been replaced by what it held and must not stay on the item as an
    // attachment.
    EXPECT_FALSE(pItem->HasAttachments());
    EXPECT_EQ(ours.get_ID(), "uid-ours");

    // What another program enveloped: the content only, the addressing
    // outside.
    WriteFile(f + "/entity.txt", "Content-Type: text/plain; charset=us-ascii\r\n\r\nThe openssl secret\r\n");
    // Without -outform the result is S/MIME text that begins with MIME header lines of its own,
    // not bare DER.
    ASSERT_EQ(RunProcess({kOpenSSL, "cms", "-encrypt", "-aes256", "-in", f + "/entity.txt", "-out",
                          f + "/entity.smime", f + "/certs/bob.pem"}),
              0);
    // No blank line follows the Message-ID, so the addressing and the header lines openssl wrote
    // form one header block.
    WriteFile(f + "/theirs.eml", "From: Ann <ann@example.net>\r\nTo: bob@example.net\r\nSubject: From outside\r\n"
                                 "Message-ID: <outside@example.net>\r\n" +
                                     ReadFile(f + "/entity.smime"));
    CBRnMessage theirs;
    ASSERT_EQ(theirs.LoadFromFile(f + "/theirs.eml"), S_OK);
    pItem = mailer.ReceiveAndSortMessage(theirs, m_Accounts.GetAccount(0).GetAccountID(), nullptr);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->GetSubject(), "From outside");
    EXPECT_NE(pItem->GetFrom().find("ann@example.net"), std::string::npos) << pItem->GetFrom();
    EXPECT_NE(pItem->GetPlainText().find("The openssl secret"), std::string::npos) << pItem->GetPlainText();
}

}  // namespace
