// Mail items through a data file: every field comes back in a fresh process
// in both families of the format and at the older versions that lack some
// of them; protoc decodes their blocks of the item tree; passwords kept in
// a secret store leave empty fields in the file.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/InboxNode.h"
#include "platform/secretstore/secretstore.h"
#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"

#include "corestore/tests/support/DecodedTree.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/MailItemsDump.h"
#include "corestore/tests/support/OlefileStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// UTF-8 text with two-byte and three-byte characters. The literal is broken after \x9F because a
// hex escape takes in every hex digit that follows, so the "e" would otherwise become part of it.
const char kSubject[] = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC";
const char kPassword[] = "delivery-secret-4711";
const char kPhrase[] = "pgp-phrase-0815";

// Path of the running test binary, which the tests start again as a child with a filter for one
// test. readlink writes no terminator, so the buffer is cut to the returned length; a failure
// gives an empty string.
std::string Self()
{
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

// The documents get a pointer to these options, so the callers declare the options before the
// document and they are destroyed after it.
testsupport::CFakeOptions OptionsFor(const std::string& folder)
{
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder);
    return options;
}

// The cast is unchecked: T has to be the class that CreateNode makes for the given type. An empty
// caption is not set at all, which leaves items such as e-mails to get their title from a later
// SetSubject.
template <class T>
T* AddItem(CQBX& doc, CNode* pParent, NODETYPE type, const std::string& caption = {})
{
    auto* pItem = static_cast<T*>(doc.CreateNode(type, false));
    if (!caption.empty())
        pItem->SetCaption(caption);
    pParent->AddNode(pItem);
    return pItem;
}

// A data file's worth of mail items, every field set.
void FillMailItems(CQBX& doc, CNode* pFile, const std::string& sources)
{
    // The first e-mail goes inside the inbox and the others directly under the file item, so a
    // nested message is covered too.
    auto* pInbox = AddItem<CInboxNode>(doc, pFile, NT_INBOX, "Inbox");
    auto* pPlain = AddItem<CEmailNode>(doc, pInbox, NT_EMAIL);
    pPlain->SetSubject(kSubject);
    pPlain->SetFrom("\"Lee, Ann\" <ann@example.com>");
    pPlain->SetTo("bob@example.com; carol@example.com");
    pPlain->SetCC("dave@example.com");
    pPlain->SetBCC("erin@example.com");
    pPlain->SetReplyTo("replies@example.com");
    pPlain->SetReturnReceiptTo("receipts@example.com");
    pPlain->SetReadNotification("read@example.com");
    pPlain->SetDefCodePage("iso-8859-1");
    pPlain->SetHeaders("Received: from mx\r\nX-Spam: no");
    pPlain->SetEMLFilePath(sources + "/source.eml");
    pPlain->SetTime(CTime(1717171717));
    pPlain->SetIncoming(true);
    pPlain->SetDeliveryReport(true);
    // Set on purpose although it does not last: the reader test expects no loaded message to be
    // sending any more.
    pPlain->SetSending(true);
    pPlain->SetConfirmReading(true);
    // The lone \r is the line break as the item stores it; the item tree test looks for the same
    // character between the two lines.
    pPlain->SetBodyAsPlainText("First line\rSecond line \xC3\xA9");
    auto* pRich = AddItem<CEmailNode>(doc, pFile, NT_EMAIL_11);
    pRich->SetSubject("Rich");
    // The RTF is handed over as bytes with an explicit length, without its terminating zero.
    const std::string rtf = "{\\rtf1\\ansi Rich body\\par with a file}";
    pRich->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true,
                                true);
    // The file is written before the attachment that names it is made. It lies in the test's own
    // folder, so nothing outside that folder is needed.
    testsupport::WriteFile(sources + "/report.txt", "embedded bytes");
    pRich->GetData().GetAttachments().Add(
        new CTXFileAttachment(pRich, pRich->GetData().GetNextAttID(), sources + "/report.txt"));
    pRich->SetWasSent(true);
    auto* pHtml = AddItem<CEmailNode>(doc, pFile, NT_EMAIL_10);
    pHtml->SetSubject("Html");
    pHtml->GetData().SetHTMLData("<HTML><BODY>An <B>HTML</B> body</BODY></HTML>", true);
    pHtml->SetShowExternalHTMLImages(true);

    auto* pDelivery = AddItem<CDeliveryNode>(doc, pFile, NT_DELIVERY);
    // The name is stored in parts: the item tree test finds "Ann" as FirstName and "Lee" as
    // LastName, so "Dr." must not end up in the first name.
    pDelivery->SetName("Dr. Ann Lee");
    pDelivery->AddAddress("ann@example.com");
    pDelivery->AddAddress("Ann <ann@work.example>");
    // The default is given as the bare address, while the entry it belongs to was added with a
    // display name. The item tree test expects both texts unchanged.
    pDelivery->SetDefaultAddress("ann@work.example");
    pDelivery->SetGreetingText("Dear Ann,");
    pDelivery->SetEndingText("Yours");
    pDelivery->SetNotes("Met in May");
    pDelivery->SetMailAccount("Work");
    pDelivery->SetAutoEncryptPassword(kPassword);
    pDelivery->SetSendHTML(true);
    pDelivery->SetAutoJoinEmail(true);
    pDelivery->SetIncludeToAB(false);
    pDelivery->SetSortingPriority(8);
    pDelivery->SetActionForNewMessages(CEmailContainer::NMA_MARK_READ);
    pDelivery->SetSoundFile("/usr/share/sounds/ding.wav");
    pDelivery->SetTodoTimeout(30);
    pDelivery->SetTodoTimeoutLeft(12);
    pDelivery->SetSendConfirmation(CEmailContainer::CR_NEVER);
    pDelivery->SetAutoConfirmDelivery(true);
    CEncryptionInfo& info = pDelivery->GetEncryptionInfo();
    info.SetEncryptionType(CEncryptionInfo::ET_PGP);
    // Reads back as "QBPASS", which is why the tests for secrets search for the upper-case form.
    info.SetQBPassword("qbpass");
    info.SetPGPPassphrase(kPhrase);
    info.SetPGPSigningKey("0123456789ABCDEF");
    info.SetPGPSigningPassphrase("signing-phrase");
    info.SetPGPKeysAsString("AAAA1111;BBBB2222");
    info.SetPGPSign(3);

    auto* pTeam = AddItem<CGroupDeliveryNode>(doc, pFile, NT_GROUP_DELIVERY);
    auto* pGroup = AddItem<CGroupDeliveryNode>(doc, pFile, NT_GROUP_DELIVERY, "Friends");
    pGroup->SetNotes("Call first");
    pGroup->SetSingleMessageFlag(true);
    pGroup->SetIncludeToAB(false);
    // The recipients cover three cases: one made from a delivery item, one made from another
    // group, and one with only a name and an address and no item behind it.
    auto pMember = std::make_unique<CDeliveryItem>(*pDelivery);
    pGroup->GetRecipients().push_back(std::move(pMember));
    pGroup->GetRecipients().push_back(std::make_unique<CDeliveryItem>(*pTeam));
    auto pBare = std::make_unique<CDeliveryItem>();
    pBare->SetName("Zoe");
    pBare->SetEmail("zoe@example.com");
    pGroup->GetRecipients().push_back(std::move(pBare));
    // Named only now, after the recipient above was made from it, so that recipient was built
    // while the group still had no name.
    pTeam->SetName("Team");

    auto* pFilter = AddItem<CEmailFilterNode>(doc, pFile, NT_EMAIL_FILTER, "Spam");
    pFilter->SetText("win > 2 OR \"cheap offers\"");
    pFilter->SetReplyText("No, thank you.");
    pFilter->SetReplyAction(true);
    pFilter->SetFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT, true);
    pFilter->SetFilterFlag(CEmailFilterNode::FF_SECOND_MATCH, true);
    // The first address is one of the delivery item made above, the second belongs to no item, so
    // the list is filled from a known and an unknown recipient.
    pFilter->GetForwardRecipients().FillFrom("Ann <ann@example.com>, boss@example.com", doc.GetDeliveries());
    pFilter->SetActionForNewMessages(CEmailContainer::NMA_REFUSE);
    // A negative value, so the sign has to survive the file as well.
    pFilter->SetSortingPriority(-2);

    auto* pLocal = AddItem<CLocalMailNode>(doc, pFile, NT_LOCAL_MAIL, "To Bob");
    pLocal->SetFilePath("/srv/share/bob.wd3");
}

// Run by the tests in a fresh process: opens QBX_MAIL_FILE and writes its
// mail items to QBX_MAIL_DUMP.
TEST(MailDataFileReader, DumpsTheItemsOfTheFile)
{
    // Both variables are needed; in an ordinary run of the whole binary they are not set and the
    // test skips itself.
    const char* pFile = std::getenv("QBX_MAIL_FILE");
    const char* pDump = std::getenv("QBX_MAIL_DUMP");
    if (!pFile || !pDump)
        GTEST_SKIP() << "runs in a child process only";
    ui::CScopedHeadlessPrompt prompt;
    testsupport::CFakeOptions options = OptionsFor(testsupport::MakeTempFolder("child-att"));
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(pFile));
    // A file written whole was closed cleanly.
    EXPECT_TRUE(doc.GetSaveLoad().GetClosedProperlyInPreviousSession());
    std::string dump = testsupport::DumpMailItems(doc.GetFileItem());
    // Every loaded message is checked, not only dumped.
    CElement::TraverseElements(doc.GetFileItem(), [&](CElement* pItem) {
        if (auto* pMail = dynamic_cast<CMessage*>(pItem)) {
            EXPECT_FALSE(pMail->IsSending()) << pMail->GetSubject();
        }
        return true;
    });
    testsupport::WriteFile(pDump, dump);
}

// Loads the file in a child process, where nothing the writer kept in memory can help, and returns
// the child's dump. A child that wrote no dump gives an empty string, which the callers'
// comparisons then report. The checks are EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string DumpInFreshProcess(const std::string& file, const std::string& dump)
{
    std::string output;
    int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_MAIL_FILE=" + file, "QBX_MAIL_DUMP=" + dump, Self(),
                                      "--gtest_filter=MailDataFileReader.DumpsTheItemsOfTheFile"},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    // The exit code alone is not enough: a skipped test or a filter that matches nothing also ends
    // with 0. Only a test that really ran and passed gives this line.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return testsupport::FileExists(dump) ? testsupport::ReadFile(dump) : std::string();
}

// The name becomes the end of the test's name, so it may hold only letters, digits and underscores
// and must be unique within its list.
struct VersionCase {
    const char* name;
    int version;
};

// Serves both TEST_P and TEST_F. GetParam works only in the TEST_P tests, so the constructor must
// not call it; the TEST_F tests write their version as a number.
class MailItemsDataFile : public ::testing::TestWithParam<VersionCase> {
protected:
    MailItemsDataFile() : m_Folder(testsupport::MakeTempFolder("mailfile"))
    {
        // Every test starts with a store that does not answer; those that need one switch it on
        // themselves.
        m_Store.SetAnswering(false);
        // What an earlier test kept for the run.
        secretstore::CMemorySecretStore& session = secretstore::GetSessionStore();
        for (const auto& item : session.GetItems())
            session.Clear(item.first);
    }

    // The scoped prompt and store last for the whole test. The documents are locals of the test
    // bodies and so are gone before these two.
    ui::CScopedHeadlessPrompt m_Prompt;
    secretstore::CScopedMemorySecretStore m_Store;
    std::string m_Folder;
};

TEST_P(MailItemsDataFile, GivesBackEveryFieldInAFreshProcess)
{
    const int version = GetParam().version;
    const std::string path = m_Folder + "/mail.wd3";
    std::string expected;
    {
        // The inner block closes the document before the child process opens the same file; only
        // the expected dump outlives it.
        testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att");
        CDataFileDocument doc(&options);
        FillMailItems(doc.GetDocument(), doc.GetFileItem(), m_Folder);
        ASSERT_EQ(doc.Create(path, version), S_OK);
        // No secret store answers: the writer keeps the passwords for its
        // run, the file holds none.
        const std::string kept = testsupport::DumpMailItems(doc.GetFileItem(), {version, true});
        // With the third setting left at its default the dump shows the passwords in memory, which
        // proves that saving did not drop them from the running items. The next dump sets it to
        // false and leaves them out, as a fresh process without a store sees the file. The version
        // leaves out the fields that the format being written lacks.
        EXPECT_NE(kept.find(kPassword), std::string::npos) << kept;
        expected = testsupport::DumpMailItems(doc.GetFileItem(), {version, true, false});
    }
    // Guards the comparison below: without it two empty dumps would count as equal.
    ASSERT_NE(expected.find(kSubject), std::string::npos);
    EXPECT_EQ(expected.find(kPassword), std::string::npos);
    EXPECT_EQ(DumpInFreshProcess(path, m_Folder + "/dump.txt"), expected);
}

// The last argument builds the test name from the case, for example
// Versions/MailItemsDataFile.GivesBackEveryFieldInAFreshProcess/item_tree_1104, which can be
// passed to --gtest_filter.
INSTANTIATE_TEST_SUITE_P(Versions, MailItemsDataFile,
                         ::testing::Values(VersionCase {"plain_text_in_the_body_1003", 1003},
                                           VersionCase {"without_eml_path_1004", 1004},
                                           VersionCase {"eml_path_1005", 1005},
                                           VersionCase {"node_streams_1102", 1102},
                                           VersionCase {"item_tree_1103", 1103},
                                           VersionCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

using testsupport::DecodedTree;

// Looks at the stored blocks without the program's own loader. A mistake made alike in writing and
// reading would pass the round trip above but shows here.
TEST_F(MailItemsDataFile, ProtocShowsEveryMailBlockOfTheItemTree)
{
    const std::string path = m_Folder + "/mail.wd3";
    {
        testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att");
        CDataFileDocument doc(&options);
        FillMailItems(doc.GetDocument(), doc.GetFileItem(), m_Folder);
        ASSERT_EQ(doc.Create(path, 1104), S_OK);
    }
    const std::string tree = DecodedTree(path);
    // protoc prints control characters as escapes, hence the doubled backslashes. Two texts are
    // cut short on purpose: the EML path starts with a temporary folder that differs per run, and
    // the plain text stops before its accented letter.
    for (const char* expected :
         {"EmailData {", "MessageData {", "To: \"bob@example.com; carol@example.com\"", "ReplyTo: \"replies@example.com\"",
          "ReturnReceiptTo: \"receipts@example.com\"", "Time: 1717171717",
          "EmailFlags: 50331649", "EMLFilePath: \"", "Headers: \"Received: from mx\\r\\nX-Spam: no\"",
          "PlainText: \"First line\\rSecond line", "DeliveryData {", "DeliveryFlags: 150994964", "FirstName: \"Ann\"",
          "LastName: \"Lee\"", "Text: \"Ann <ann@work.example>\"", "DefaultAddress: \"ann@work.example\"",
          "GroupDelivery {", "GroupDeliveryFlags: 2", "Name: \"Friends\"", "FilterData {",
          "LocalMailData {", "FilePath: \"/srv/share/bob.wd3\""})
        EXPECT_NE(tree.find(expected), std::string::npos) << expected << "\n" << tree;
    // Written as the item holds them (the sending flag goes when a message is
    // read), with their group bits.
    const unsigned long message = CMessage::kMessageFlagsGroup | 0x4 | 0x40 | 0x100;
    // FillMailItems sets the reply, subject and second-match flags; FF_ACCEPT_ON_TRUE is expected
    // although no call there names it, so a new filter must already have it.
    const unsigned long filter = CEmailFilterNode::FF_ACCEPT_ON_TRUE | CEmailFilterNode::FF_REPLY |
                                 CEmailFilterNode::FF_TEST_SUBJECT | CEmailFilterNode::FF_SECOND_MATCH;
    EXPECT_NE(tree.find("MessageFlags: " + std::to_string(message)), std::string::npos) << tree;
    EXPECT_NE(tree.find("FilterFlags: " + std::to_string(filter)), std::string::npos) << tree;
}

TEST_F(MailItemsDataFile, WithASecretStoreTheDeliverysSecretsAreWrittenEmpty)
{
    // The store has to answer before Create, since saving is the moment when the secrets go to it
    // instead of the file.
    m_Store.SetAnswering(true);
    const std::string path = m_Folder + "/secret.wd3";
    CQBXID id;
    {
        testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att");
        CDataFileDocument doc(&options);
        auto* pDelivery = AddItem<CDeliveryNode>(doc.GetDocument(), doc.GetFileItem(), NT_DELIVERY, "Ann");
        pDelivery->SetAutoEncryptPassword(kPassword);
        pDelivery->GetEncryptionInfo().SetPGPPassphrase(kPhrase);
        pDelivery->GetEncryptionInfo().SetQBPassword("qbpass");
        // The pointer dies with the document at the end of the block, so the item is found again
        // by its ID after loading.
        id = pDelivery->GetID();
        ASSERT_EQ(doc.Create(path, 1104), S_OK);
    }
    const std::string bytes = testsupport::ReadFile(path);
    for (const char* secret : {kPassword, kPhrase, "QBPASS"}) {
        // Each secret is searched for in both encodings: "QBPASS" is 6 bytes as UTF-8 and 12 as
        // UTF-16, and neither sequence may occur in the file.
        const std::u16string wide = Utf8ToUtf16(secret);
        const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        EXPECT_EQ(bytes.find(utf16), std::string::npos) << secret;
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
    // The three secrets of a delivery share one store entry.
    ASSERT_EQ(m_Store.GetItems().size(), 1u);
    testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att2");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(path));
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(doc.Find(id));
    ASSERT_NE(pDelivery, nullptr);
    EXPECT_EQ(pDelivery->GetAutoEncryptPassword(), kPassword);
    EXPECT_EQ(pDelivery->GetEncryptionInfo().GetPGPPassphrase(), kPhrase);
    EXPECT_EQ(pDelivery->GetEncryptionInfo().GetQBPasswordRaw(), "QBPASS");
}

// Declared here because the next test needs it before its body appears. The later unnamed
// namespace block is the same namespace, so the two match.
bool OleFileHolds(const std::string& path, const std::string& text);

// A copy without confidential content holds no secret, with or without a
// store; the first save where a store answers moves the secrets kept for
// the run into it.
TEST_F(MailItemsDataFile, ACopyHoldsNoSecretAndAStoreTakesThemFromTheFile)
{
    const std::string path = m_Folder + "/nostore.wd3";
    const std::string copy = m_Folder + "/copy.wd3";
    CQBXID id;
    {
        testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att");
        CDataFileDocument doc(&options);
        auto* pDelivery = AddItem<CDeliveryNode>(doc.GetDocument(), doc.GetFileItem(), NT_DELIVERY, "Ann");
        pDelivery->SetAutoEncryptPassword(kPassword);
        pDelivery->GetEncryptionInfo().SetPGPPassphrase(kPhrase);
        pDelivery->GetEncryptionInfo().SetQBPassword("qbpass");
        id = pDelivery->GetID();
        ASSERT_EQ(doc.Create(path, 1104), S_OK);
        for (const char* secret : {kPassword, kPhrase, "QBPASS"})
            EXPECT_FALSE(OleFileHolds(path, secret)) << "without a store the file holds none: " << secret;
        // One entry again for all three secrets, this time in the session store that stands in
        // while no real store answers.
        EXPECT_EQ(secretstore::GetSessionStore().GetItems().size(), 1u) << "kept for the run";
        ASSERT_TRUE(doc.GetSaveLoad().SaveConfidential(copy, 1104));
        for (const char* secret : {kPassword, kPhrase, "QBPASS"})
            EXPECT_FALSE(OleFileHolds(copy, secret)) << "copy: " << secret;

        // The document is still open, so this save can move the secrets from the session store
        // into the answering one. The file must stay without them.
        m_Store.SetAnswering(true);
        ASSERT_EQ(doc.Save(), S_OK);
        ASSERT_EQ(m_Store.GetItems().size(), 1u) << "the first save with a store keeps them";
        for (const char* secret : {kPassword, kPhrase, "QBPASS"})
            EXPECT_FALSE(OleFileHolds(path, secret)) << secret;
    }
    m_Store.SetAnswering(false);
    {
        testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att2");
        CDataFileDocument doc(&options);
        ASSERT_TRUE(doc.Open(path));
        auto* pDelivery = dynamic_cast<CDeliveryNode*>(doc.Find(id));
        ASSERT_NE(pDelivery, nullptr);
        // An empty password shows two things: the file really holds none, and the session store no
        // longer supplies it after the move.
        EXPECT_EQ(pDelivery->GetAutoEncryptPassword(), "") << "the store does not answer";
    }
    // Switched on before the file is opened again, so that the same file now gives back the
    // passwords that were empty a moment ago.
    m_Store.SetAnswering(true);
    testsupport::CFakeOptions options = OptionsFor(m_Folder + "/att3");
    CDataFileDocument doc(&options);
    ASSERT_TRUE(doc.Open(path));
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(doc.Find(id));
    ASSERT_NE(pDelivery, nullptr);
    EXPECT_EQ(pDelivery->GetAutoEncryptPassword(), kPassword);
    EXPECT_EQ(pDelivery->GetEncryptionInfo().GetQBPasswordRaw(), "QBPASS");
}

}  // namespace

// --- Local mail: items appended to a closed data file -------------------------------------------

namespace {

// Start of the message; the target's path follows directly, and the tests compare the whole text.
const char kLocalMailMessage[] = "Local Mail: Cannot write to file - file might be open:\n\n";

// Counts the items made and deleted while it listens.
class CLifeProbe : public CQBEventReceiver {
public:
    // Counting happens at the end of an event only, so an event that reports both begin and end is
    // counted once.
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        if (pEvent->GetType() == CQBEvent::ET_NODE_CREATED)
            ++created;
        else if (pEvent->GetType() == CQBEvent::ET_NODE_DELETED)
            ++deleted;
    }
    // Temporary copies raise both counters, so deleted minus created is the number of items that
    // existed before and are gone.
    int created = 0;
    int deleted = 0;
};

bool OleFileHolds(const std::string& path, const std::string& text)
{
    return testsupport::OlefileHoldsText(QBX_PYTHON3, path, text);
}

// Writes a small target file with one existing topic and closes it again, as the document is a
// local of the constructor. The constructor calls GetParam, so this fixture works with TEST_P
// only.
class LocalMail : public ::testing::TestWithParam<VersionCase> {
protected:
    LocalMail() : m_Folder(testsupport::MakeTempFolder("localmail")), m_Target(m_Folder + "/bob.wd3")
    {
        m_Store.SetAnswering(false);
        testsupport::CFakeOptions target = OptionsFor(m_Folder + "/att-target");
        CDataFileDocument doc(&target);
        AddItem<CElement>(doc.GetDocument(), doc.GetFileItem(), NT_TOPIC, "Existing");
        EXPECT_EQ(doc.Create(m_Target, GetParam().version), S_OK);
        m_Options = OptionsFor(m_Folder + "/att");
        // The sender's mark comes from this path without its folder and extension: "/home/ann/Ann
        // Lee.wd3" gives "[Ann Lee]".
        m_Options.SetText("LocalMail", "LocalMailStack", "/home/ann/Ann Lee.wd3");
    }

    // The sender's document with a local-mail item for the target and an
    // e-mail with a child to drop on it.
    struct Sender {
        // The document keeps a pointer to the fixture's options, so a Sender must not outlive the
        // test that makes it.
        explicit Sender(LocalMail& test) : m_File(&test.m_Options)
        {
            CQBX& doc = m_File.GetDocument();
            m_pLocal = AddItem<CLocalMailNode>(doc, m_File.GetFileItem(), NT_LOCAL_MAIL, "To Bob");
            m_pLocal->SetFilePath(test.m_Target);
            m_pMail = AddItem<CEmailNode>(doc, m_File.GetFileItem(), NT_EMAIL);
            m_pMail->SetSubject("Hello Bob");
            m_pMail->SetBodyAsPlainText("See you at noon");
            // The child shows whether a whole branch is copied and removed, not just the item that
            // was dropped.
            AddItem<CElement>(doc, m_pMail, NT_TOPIC, "agenda");
            m_MailID = m_pMail->GetID();
        }
        CDataFileDocument m_File;
        CLocalMailNode* m_pLocal = nullptr;
        CEmailNode* m_pMail = nullptr;
        // Taken in advance, because after a successful move m_pMail points to a deleted item and
        // must not be used.
        CQBXID m_MailID;
    };

    ui::CScopedHeadlessPrompt m_Prompt;
    secretstore::CScopedMemorySecretStore m_Store;
    // Has to stay declared before m_Target, which is built from it in the initializer list;
    // members are initialized in the order of declaration.
    std::string m_Folder;
    std::string m_Target;
    testsupport::CFakeOptions m_Options;
};

// Run by the tests in a fresh process: holds QBX_HOLD_FILE open, exclusively,
// until it is killed.
TEST(LocalMailHolder, HoldsTheFileOpen)
{
    const char* pFile = std::getenv("QBX_HOLD_FILE");
    if (!pFile)
        GTEST_SKIP() << "runs in a child process only";
    // As another copy of the program holds a file it has open for writing.
    const std::u16string name = Utf8ToUtf16(pFile);
    IStorage* pRaw = nullptr;
    ASSERT_EQ(StgOpenStorageEx(name.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, STGFMT_DOCFILE,
                               0, nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(&pRaw)),
              S_OK);
    // The open call already returned a counted reference; Attach takes it over without adding
    // another.
    CComPtr<IStorage> pHolder;
    pHolder.Attach(pRaw);
    // The signal the parent waits for, printed only once the file is really held. Output to a pipe
    // is buffered, so without the flush the parent would wait forever.
    std::printf("held\n");
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop. Only the parent's SIGKILL ends it, and
    // the system then lets go of the file.
    for (;;)
        ::pause();
}

TEST_P(LocalMail, CopiesAppendedToAClosedFileCarryTheSenderMarkAndNeverStay)
{
    Sender sender(*this);
    CLifeProbe life;
    // Attached after the sender's items were made, so these are not counted, and removed before
    // the probe goes out of scope ahead of the document.
    sender.m_File.GetDocument().AddReceiver(&life);
    CNode* pResult = sender.m_pLocal->AcceptNodeFrom(0, sender.m_pMail, DROPEFFECT_MOVE, nullptr);
    sender.m_File.GetDocument().RemoveReceiver(&life);
    EXPECT_EQ(pResult, sender.m_pLocal);
    EXPECT_TRUE(m_Prompt.GetRecords().empty());
    EXPECT_EQ(sender.m_File.Find(sender.m_MailID), nullptr) << "a moved item leaves its place";
    EXPECT_GT(life.created, 0);
    // If just the e-mail and its child are copied, created is 2 and deleted 4: two copies plus the
    // two originals.
    EXPECT_EQ(life.deleted, life.created + 2) << "the copies go, and the moved item with its child";

    // The reader also expects a file that was closed cleanly, so appending has to leave the target
    // in that state.
    const std::string dump = DumpInFreshProcess(m_Target, m_Folder + "/dump.txt");
    EXPECT_NE(dump.find("\"Hello Bob[Ann Lee]\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("text=See you at noon"), std::string::npos) << dump;
    // The closing quote matters: the child arrives with its plain caption, and only the dropped
    // item itself carries the sender's mark.
    EXPECT_NE(dump.find("\"agenda\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Existing\""), std::string::npos) << dump;
    EXPECT_TRUE(OleFileHolds(m_Target, "Hello Bob[Ann Lee]"));
}

TEST_P(LocalMail, AFileHeldByAnotherProcessGivesTheMessageAndTheItemStays)
{
    const std::string before = testsupport::ReadFile(m_Target);
    testsupport::CChildProcess holder({"/usr/bin/env", "QBX_HOLD_FILE=" + m_Target, Self(),
                                       "--gtest_filter=LocalMailHolder.HoldsTheFileOpen"});
    std::string line;
    // Skips the test framework's own lines until the holder reports. An empty line is taken as the
    // end of its output, so a holder that fails to open the file stops the loop and fails the
    // assertion below.
    do {
        line = holder.ReadLine();
    } while (line != "held" && !line.empty());
    ASSERT_EQ(line, "held") << "the holder ended before it held the file";
    Sender sender(*this);
    sender.m_pLocal->AcceptNodeFrom(0, sender.m_pMail, DROPEFFECT_MOVE, nullptr);
    std::vector<ui::CHeadlessPrompt::Record> records = m_Prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, kLocalMailMessage + m_Target);
    // The type also carries other bits, such as the buttons, so only the icon part is compared.
    EXPECT_EQ(records.back().type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_NE(sender.m_File.Find(sender.m_MailID), nullptr);
    holder.Kill(SIGKILL);
    // The holder must be gone before the target is read again; the file then has to match its
    // earlier content byte for byte.
    holder.Wait();
    EXPECT_EQ(testsupport::ReadFile(m_Target), before);
}

INSTANTIATE_TEST_SUITE_P(Families, LocalMail,
                         ::testing::Values(VersionCase {"node_streams_1102", 1102}, VersionCase {"item_tree_1104", 1104}),
                         [](const auto& info) { return std::string(info.param.name); });

class LocalMailOlderGeneration : public ::testing::Test {
protected:
    // Plays the host's main window, to which a target of the older generation is passed as a
    // message. The window records what it got and returns m_nAnswer, with which a test decides how
    // the delivery ends.
    LocalMailOlderGeneration()
        : m_hMain(CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
              // Other messages leave before a member is touched. That matters while the window is
              // being created, because m_Captions and m_Path are declared after m_hMain and do not
              // exist yet.
              if (message != WM_QBX_SEND_LOCAL_MAIL)
                  return 0;
              auto* pCopies = reinterpret_cast<CNodeVector*>(wParam);
              m_Captions.clear();
              // Captions are copied out during the call, since the copies are deleted once the
              // drop is over.
              for (CNode* pCopy : *pCopies)
                  m_Captions.push_back(static_cast<CElement*>(pCopy)->GetCaption());
              m_Path = *reinterpret_cast<std::string*>(lParam);
              return m_nAnswer;
          }))
    {
        SetMainWindow(m_hMain);
        m_Options.SetText("LocalMail", "LocalMailStack", "/home/ann/Ann.wd3");
    }
    ~LocalMailOlderGeneration() override
    {
        // Unregistered first, so that the program is never left with the handle of a destroyed
        // window.
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    HWND m_hMain;
    LRESULT m_nAnswer = 0;
    std::vector<std::string> m_Captions;
    std::string m_Path;
};

TEST_F(LocalMailOlderGeneration, AWd2TargetGoesToTheHostWhoseZeroKeepsTheItem)
{
    CDataFileDocument file(&m_Options);
    CQBX& doc = file.GetDocument();
    auto* pLocal = AddItem<CLocalMailNode>(doc, file.GetFileItem(), NT_LOCAL_MAIL, "Old");
    // The upper-case extension checks that the choice of the older route ignores case; the path
    // must reach the host unchanged.
    pLocal->SetFilePath("/srv/share/Old File.WD2");
    auto* pNote = AddItem<CElement>(doc, file.GetFileItem(), NT_TOPIC, "Plans");
    const CQBXID id = pNote->GetID();
    CLifeProbe life;
    doc.AddReceiver(&life);
    pLocal->AcceptNodeFrom(0, pNote, DROPEFFECT_MOVE, nullptr);
    EXPECT_EQ(m_Captions, std::vector<std::string> {"Plans[Ann]"});
    EXPECT_EQ(m_Path, "/srv/share/Old File.WD2");
    EXPECT_NE(file.Find(id), nullptr) << "the host's 0 keeps the item";
    // Only the temporary copies were deleted, so the counters are equal and the note is untouched.
    EXPECT_EQ(life.deleted, life.created);
    ASSERT_FALSE(m_Prompt.GetRecords().empty());
    EXPECT_EQ(m_Prompt.GetRecords().back().text, std::string(kLocalMailMessage) + "/srv/share/Old File.WD2");
    // With any answer but the 0 above at stake, the same note is dropped again; it is still valid
    // because the first drop kept it.
    m_nAnswer = 1;
    pLocal->AcceptNodeFrom(0, pNote, DROPEFFECT_MOVE, nullptr);
    doc.RemoveReceiver(&life);
    EXPECT_EQ(file.Find(id), nullptr);
    // The probe counted both drops: the copies cancel out, and the one extra deletion is the note,
    // which has no child.
    EXPECT_EQ(life.deleted, life.created + 1);
}

}  // namespace
