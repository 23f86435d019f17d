// Messages and e-mail items: the header setters and their events, the
// outbound counters, addresses and names out of header texts, rows and
// file names, the kinds of e-mail bodies and the embedded files they
// release, joining, the header switches, and the encryption settings with
// the automatic-encryption decision and requests.
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/tree/GridHeader.h"
#include "foundation/QBXException.h"
#include "profilestore/IniFile.h"
#include "textbridge/RtfOfscreenEditor.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/PropertyProbe.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CPropertyProbe;

// Base of the message tests: a document whose property events are recorded by a probe, so a test
// can count which event reached which node.
class MailModel : public testsupport::ModelTest {
protected:
    MailModel()
    {
        m_pRoot = m_Doc.GetRootElement();
        m_Doc.AddReceiver(&m_Properties);
    }
    // The probe is a member of this class and dies before the document in the base does, so it has
    // to be taken off the receivers here, or the document would keep a pointer to a destroyed
    // object.
    ~MailModel() override { m_Doc.RemoveReceiver(&m_Properties); }

    // The cast is unchecked, so only e-mail node types may be passed.
    CEmailNode* MakeEmail(NODETYPE type = NT_EMAIL) { return static_cast<CEmailNode*>(Make(type)); }
    CEmailNode* AddEmail(CNode* pParent, NODETYPE type = NT_EMAIL)
    {
        return static_cast<CEmailNode*>(Add(pParent, type));
    }

    CElement* m_pRoot;
    CPropertyProbe m_Properties;
};

// --- Setters and their events ---------------------------------------------------------------------

TEST_F(MailModel, AnEqualSubjectRaisesNothingAndLeavesTheItemClean)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetSubject("Minutes");
    // Creating the item and setting the first subject leave a dirty mark and events behind. Both
    // are cleared so that what follows shows the effect of the second call alone.
    pMail->SetDirty(false, false, false);
    m_Properties.events.clear();
    pMail->SetSubject("Minutes");
    EXPECT_TRUE(m_Properties.events.empty());
    EXPECT_FALSE(pMail->IsDirty());
    // The comparison with the old subject minds case, so a change of one capital is a real change
    // with one event and a dirty item.
    pMail->SetSubject("minutes");
    EXPECT_EQ(m_Properties.Count(pMail, EP_SUBJECT), 1);
    EXPECT_TRUE(pMail->IsDirty());
}

TEST_F(MailModel, FlagSettersRaiseTheirEventEvenWithoutAChange)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetWasSent(true);
    pMail->SetWasSent(true);
    // Unlike the subject, a flag is not compared with its old value first: two calls give two
    // events.
    EXPECT_EQ(m_Properties.Count(pMail, EP_SENT), 2);
    EXPECT_TRUE(pMail->IsWasSent());
    // The whole flag word is compared, so this has to stand before SetForwarded, which changes it.
    EXPECT_EQ(pMail->GetMessageFlagsDWORD(), 0x2000002ul);
    pMail->SetForwarded(true);
    EXPECT_EQ(m_Properties.Count(pMail, EP_FORWARDED), 1);
    EXPECT_TRUE(pMail->IsMessageFlag(CMessage::MF_FORWARDED));
}

TEST_F(MailModel, AFlagConstantOfAnotherGroupIsRefused)
{
    CEmailNode* pMail = MakeEmail();
    testsupport::CLogCapture log;
    // A constant that is not a message flag is answered with false and an assertion in the log,
    // not with an exception.
    EXPECT_FALSE(pMail->IsMessageFlag(0x40));
    EXPECT_TRUE(log.HasAssertion("!\"Invalid Message flag\""));
}

// An item outside a document cannot raise its events. The setters throw before they touch the
// flag, so the item is left as it was and no half-made change stays behind.
TEST(MessageWithoutDocument, FlagSettersRaiseBeforeAnythingChanges)
{
    CEmailNode mail(NT_EMAIL);
    EXPECT_THROW(mail.SetIncoming(true), CQBXException);
    EXPECT_FALSE(mail.IsIncoming());
    EXPECT_THROW(mail.SetSending(true), CQBXException);
    EXPECT_FALSE(mail.IsSending());
}

TEST_F(MailModel, EachAncestorsOutboundCounterFollowsSetSending)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Outbox");
    CEmailNode* pMail = AddEmail(pTopic);
    m_Properties.events.clear();
    // The second call changes nothing and raises nothing; otherwise the ancestors would count the
    // one message twice and one SetSending(false) would not bring them back to zero.
    pMail->SetSending(true);
    pMail->SetSending(true);
    EXPECT_EQ(m_Properties.Count(pMail, EP_SENDING), 1);
    EXPECT_EQ(m_Properties.Count(pTopic, EP_SENDING), 1);
    EXPECT_EQ(m_Properties.Count(m_pRoot, EP_SENDING), 1);
    EXPECT_TRUE(pTopic->HasOutboundMail());
    EXPECT_TRUE(m_pRoot->HasOutboundMail());
    // Moving the message out takes its count with it, and back.
    CElement* pOther = Add(m_pRoot, NT_TOPIC, "Other");
    // RemoveChild only takes the message out and does not delete it, which is why the same pointer
    // can be added to the other topic below.
    pTopic->RemoveChild(pMail);
    EXPECT_FALSE(pTopic->HasOutboundMail());
    pOther->AddNode(pMail);
    EXPECT_TRUE(pOther->HasOutboundMail());
    // The count has to come off the new parent and the root, not the topic where the flag was
    // first set.
    pMail->SetSending(false);
    EXPECT_FALSE(pOther->HasOutboundMail());
    EXPECT_FALSE(m_pRoot->HasOutboundMail());
}

// Sending is set before the save and must be gone after the load, while the incoming flag, set
// beside it, shows that the other flags do come through.
TEST_F(MailModel, ALoadedMessageNeverHasTheSendingFlag)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetSending(true);
    pMail->SetIncoming(true);
    CComPtr<IStream> pStream = testsupport::NewMemoryStream();
    CQBXStreamHelper out(nullptr, pStream);
    // The version decides the layout of the record, so it is set before anything is written, and
    // the reader below gets the same one.
    out.SetStreamVersion(1102);
    pMail->SaveCommonExtraData(out);
    CEmailNode copy(NT_EMAIL);
    CQBXStreamHelper in(nullptr, pStream);
    in.SetStreamVersion(1102);
    // Both helpers work on the same stream, whose position is at the end after the save. Without
    // going back to the start there would be nothing to read.
    in.Seek(0);
    copy.LoadCommonExtraData(in);
    EXPECT_FALSE(copy.IsSending());
    EXPECT_TRUE(copy.IsIncoming());
}

struct VersionCase {
    const char* name;
    int version;
    bool pathKept;
};

class MessageStreamVersions : public MailModel, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(MessageStreamVersions, TheEmlPathTravelsFrom1005On)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetSubject("S");
    pMail->SetEMLFilePath("/mail/source.eml");
    // Writes the message at the given version to a stream of its own and returns the bytes, so
    // that records of two versions can be compared by size.
    auto record = [&](int version) {
        CComPtr<IStream> pStream = testsupport::NewMemoryStream();
        CQBXStreamHelper out(nullptr, pStream);
        out.SetStreamVersion(version);
        // The qualified name skips virtual dispatch and writes the record of CMessage alone,
        // without what CEmailNode adds. The load below is qualified in the same way; mixing the
        // two would leave reader and writer out of step.
        pMail->CMessage::SaveCommonExtraData(out);
        return testsupport::BytesOf(pStream);
    };
    std::vector<BYTE> bytes = record(GetParam().version);
    CComPtr<IStream> pStream = testsupport::MemoryStreamOf(bytes);
    CEmailNode copy(NT_EMAIL);
    CQBXStreamHelper in(nullptr, pStream);
    in.SetStreamVersion(GetParam().version);
    copy.CMessage::LoadCommonExtraData(in);
    EXPECT_EQ(copy.GetSubject(), "S");
    EXPECT_EQ(copy.GetEMLFilePath(), GetParam().pathKept ? "/mail/source.eml" : "");
    // Nothing may be left over: a reader that took fewer bytes than were written would throw off
    // whatever follows in a real stream.
    EXPECT_EQ(in.GetRemaining(), 0u);
    // Without the marker and the path the record is shorter by both.
    const std::size_t nWithout = record(1004).size();
    // The path has 16 characters, so from 1005 on the record is 4 + 4 + 2 * 16 + 2 = 42 bytes
    // longer than at 1004. At 1004 the message still has its path, but not one byte of it is
    // written.
    EXPECT_EQ(bytes.size() - nWithout, GetParam().pathKept ? 4u + 4u + 2u * std::string("/mail/source.eml").size() + 2u : 0u);
}

// 1004 and 1005 lie on the two sides of the change; 1102 shows that a later version keeps the
// path.
INSTANTIATE_TEST_SUITE_P(Versions, MessageStreamVersions,
                         ::testing::Values(VersionCase {"v1004", 1004, false}, VersionCase {"v1005", 1005, true},
                                           VersionCase {"v1102", 1102, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Addresses and names ---------------------------------------------------------------------------

TEST_F(MailModel, GetAddressesDoesNotSplitInsideQuotesAndTakesCcAndBcc)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    // The comma within the quotes belongs to the name, while the semicolon outside them separates
    // two recipients. Splitting at each comma would give three pieces.
    pMail->SetTo("\"Smith, Ann\" <ann@example.com>; bob@example.com");
    pMail->SetCC("Carol <carol@example.com>");
    pMail->SetBCC("dave@example.com");
    std::vector<std::string> to;
    // True asks for the To field alone. With false CC and BCC follow, in that order.
    pMail->GetAddresses(to, true);
    EXPECT_EQ(to, (std::vector<std::string> {"ann@example.com", "bob@example.com"}));
    std::vector<std::string> all;
    pMail->GetAddresses(all, false);
    EXPECT_EQ(all, (std::vector<std::string> {"ann@example.com", "bob@example.com", "carol@example.com",
                                             "dave@example.com"}));
}

struct ReplyCase {
    const char* name;
    const char* subject;
    const char* reply;
};

class ReplySubject : public MailModel, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplySubject, IsReAndTheSubjectWithoutItsForwardMark)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetSubject(GetParam().subject);
    EXPECT_EQ(pMail->GetReplySubject(), GetParam().reply);
}

// A subject that already starts with "re:" in either case stays untouched, even without a blank
// behind it. A forward mark is cut together with its blanks before "Re: " goes in front: "Fwd:
// news" becomes "Re: news", and a bare "Fwd:" leaves only "Re: ".
INSTANTIATE_TEST_SUITE_P(Subjects, ReplySubject,
                         ::testing::Values(ReplyCase {"reInCapitals", "RE: plans", "RE: plans"},
                                           ReplyCase {"reSmall", "re:plans", "re:plans"},
                                           ReplyCase {"forwardWithBlanks", "Fwd:   news", "Re: news"},
                                           ReplyCase {"forwardOnly", "Fwd:", "Re: "},
                                           ReplyCase {"forwardSmall", "fwd: x", "Re: x"},
                                           ReplyCase {"empty", "", "Re: "},
                                           ReplyCase {"plain", "Hello", "Re: Hello"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailModel, RecipientNamesComeFromADeliveryOrTheDisplayName)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    // The three start with a marker text so that the checks can tell a result that was left alone
    // from one that was emptied.
    std::string first = "kept", last = "kept", title = "kept";
    // One word cannot be parted into first and last name, so the answer is false and the results
    // keep their old values.
    pMail->SetFrom("Madonna <m@example.com>");
    EXPECT_FALSE(pMail->GetRecipientNames(first, last, title));
    EXPECT_EQ(first, "kept");
    // A comma in the name means the last name comes first. Without one, as in the next name, the
    // last word is the last name and all before it the first name.
    pMail->SetFrom("\"Smith, Ann\" <ann@example.com>");
    EXPECT_TRUE(pMail->GetRecipientNames(first, last, title));
    EXPECT_EQ(first, "Ann");
    EXPECT_EQ(last, "Smith");
    pMail->SetFrom("Ann Mary Smith <ann@example.com>");
    EXPECT_TRUE(pMail->GetRecipientNames(first, last, title));
    EXPECT_EQ(first, "Ann Mary");
    EXPECT_EQ(last, "Smith");
    // A display name gave no title in these calls, so the old value is still there.
    EXPECT_EQ(title, "kept");
    auto* pDelivery = static_cast<CDeliveryNode*>(Add(m_pRoot, NT_DELIVERY));
    pDelivery->SetName("Dr. Bob Brown");
    pDelivery->AddAddress("bob@example.com");
    // The contact is found by the address, and its name goes before the one in the header:
    // "Whoever" is not used, and "Dr. Bob Brown" is parted into title, first and last name.
    pMail->SetFrom("Whoever <bob@example.com>");
    EXPECT_TRUE(pMail->GetRecipientNames(first, last, title));
    EXPECT_EQ(first, "Bob");
    EXPECT_EQ(last, "Brown");
    EXPECT_EQ(title, "Dr.");
}

TEST_F(MailModel, TheRecipientsNodeCollectsToCcAndBccButNotFrom)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetTo("a@example.com, b@example.com");
    CStringSet set;
    // The qualified call runs the version of the base class, which knows the recipients only. The
    // override called further down adds the sender.
    pMail->CRecipientsNode::CollectEMails(set);
    EXPECT_EQ(set, (CStringSet {"a@example.com", "b@example.com"}));
    pMail->SetFrom("c@example.com");
    set.clear();
    pMail->CRecipientsNode::CollectEMails(set);
    EXPECT_EQ(set.count("c@example.com"), 0u);
    pMail->CollectEMails(set);
    EXPECT_EQ(set.count("c@example.com"), 1u);
}

// --- Rows, information, file names --------------------------------------------------------------------

TEST_F(MailModel, TheRowFollowsTheParentsVisibleColumnsOrShowsTheSubject)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Mail");
    CEmailNode* pMail = AddEmail(pTopic);
    pMail->SetSubject("Tab\there");
    pMail->SetFrom("ann@example.com");
    // Tabs separate the columns of a row, so a tab inside the subject becomes a blank; left in, it
    // would look like the start of another column.
    EXPECT_EQ(pMail->GetDisplayCaption(false), "Tab here");
    CGridHeader header;
    header.AddColumn("Subject", true);
    // A hidden column is left out completely and leaves no empty cell: the row goes from the
    // subject straight to the sender.
    header.AddColumn("To", false);
    header.AddColumn("From", true);
    pTopic->SetGridHeader(header);
    pMail->SetCaption("cap");
    // The item's own caption is appended after the visible columns. With true the separators are
    // blanks instead of tabs.
    EXPECT_EQ(pMail->GetDisplayCaption(false), "Tab here\tann@example.com\tcap");
    EXPECT_EQ(pMail->GetDisplayCaption(true), "Tab here ann@example.com cap");
}

TEST_F(MailModel, ItemInformationShowsTheEmlSourceOnlyWhileItsFileIsThere)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetSubject("Report");
    pMail->SetTo("ann@example.com");
    pMail->SetHeaders("X-Test: 1");
    const std::string eml = testsupport::MakeTempFolder("eml") + "/message.eml";
    // The source line is shown only for a file that exists, so a real one is written first.
    testsupport::WriteFile(eml, "From: a\r\n\r\nbody");
    pMail->SetEMLFilePath(eml);
    std::string info = pMail->GetItemInfo();
    EXPECT_NE(info.find("\r\nSubject: Report\r\nTo: ann@example.com"), std::string::npos) << info;
    // An empty field gets no line at all, not a label without a value.
    EXPECT_EQ(info.find("\r\nCC: "), std::string::npos);
    EXPECT_NE(info.find("\r\neml source file:" + eml + "\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\r\n\r\nRFC Header Fields:\r\n\r\nX-Test: 1"), std::string::npos) << info;
    std::remove(eml.c_str());
    // The path is still set on the item; only the file is gone. The text is put together anew on
    // each call and follows the disk.
    EXPECT_EQ(pMail->GetItemInfo().find("eml source file"), std::string::npos);
}

struct FileNameCase {
    const char* name;
    NODETYPE type;
    const char* caption;
    // Empty means that the caption cannot serve as a file name. Nothing is replaced or repaired in
    // it.
    const char* fileName;
};

class CaptionFileName : public MailModel, public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(CaptionFileName, IsTheCaptionOrThePathsNameWhenItIsSafe)
{
    CElement* pItem = Make(GetParam().type, GetParam().caption);
    EXPECT_EQ(CaptionToFileName(pItem), GetParam().fileName);
}

// For pictures the caption is a path: the name after the last separator of either style is taken
// and only the last extension is cut, so Summer.v2.png gives Summer.v2. The literal with the
// control character is in two pieces because the b would otherwise be read as another hex digit of
// the escape.
INSTANTIATE_TEST_SUITE_P(
    Items, CaptionFileName,
    ::testing::Values(FileNameCase {"plainCaption", NT_TOPIC, "Minutes May", "Minutes May"},
                      FileNameCase {"slash", NT_TOPIC, "a/b", ""},
                      FileNameCase {"colon", NT_TOPIC, "a:b", ""},
                      FileNameCase {"dot", NT_TOPIC, ".", ""},
                      FileNameCase {"dotDot", NT_TOPIC, "..", ""},
                      FileNameCase {"controlCharacter", NT_TOPIC, "a\x01" "b", ""},
                      FileNameCase {"windowsPicturePath", NT_IMAGE, "C:\\Pictures\\Summer.jpg", "Summer"},
                      FileNameCase {"posixPicturePath", NT_IMAGE, "/home/ann/Summer.v2.png", "Summer.v2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionFileName, NoItemGivesNoName)
{
    EXPECT_EQ(CaptionToFileName(nullptr), "");
}

// --- E-mail kinds and their embedded files ------------------------------------------------------------

class EmailBodies : public MailModel {
protected:
    // The window answers 0 to every message and serves as the main window for as long as a test
    // runs.
    EmailBodies() : m_hMain(CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }))
    {
        SetMainWindow(m_hMain);
        m_csFolder = testsupport::MakeTempFolder("bodies");
    }
    ~EmailBodies() override
    {
        // The thread's editor goes first, then the main window is unset, and only then is the
        // window destroyed, so nothing is left registered that names a dead window.
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }
    // An embedded file of the body whose file lies in the test's folder.
    void Embed(CEmailNode* pMail, const std::string& name, int nLine)
    {
        // The content carries the file name, so a test can tell later which file the bytes of a
        // child came from.
        testsupport::WriteFile(m_csFolder + "/" + name, "bytes of " + name);
        CMsgData& data = pMail->GetData();
        auto* pObject = new CTXFileAttachment(pMail, data.GetNextAttID(), m_csFolder + "/" + name);
        // The line is the file's place in the text, and it decides the order in which the files
        // later become children.
        pObject->SetTextPosition(nLine, 0);
        data.GetAttachments().Add(pObject);
    }
    static std::vector<std::string> ChildNames(const CNode* pNode)
    {
        std::vector<std::string> names;
        for (int i = 0; i < pNode->GetChildrenCount(0); ++i) {
            const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pNode->GetNode(i, 0));
            // A child that is not an attachment shows up as "?" and fails the comparison instead
            // of being passed over.
            names.push_back(pAttachment ? pAttachment->GetDisplayName() : "?");
        }
        return names;
    }

    HWND m_hMain;
    std::string m_csFolder;
};

TEST_F(EmailBodies, ANewItemHasTheBodyOfItsKind)
{
    EXPECT_EQ(MakeEmail(NT_EMAIL)->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(MakeEmail(NT_EMAIL_10)->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_EQ(MakeEmail(NT_EMAIL_11)->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(MakeEmail(NT_EMAIL_11)->NodeTypeName(), "E-Mail");
}

TEST_F(EmailBodies, AnHtmlItemMadePlainKeepsItsEmbeddedFiles)
{
    CEmailNode* pMail = AddEmail(m_pRoot, NT_EMAIL_10);
    Embed(pMail, "a.txt", 0);
    // Neither HTML nor plain text loses embedded files in this step: the file stays with the body
    // and no child appears.
    pMail->SetNodeType(NT_EMAIL);
    EXPECT_EQ(pMail->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(pMail->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(pMail->GetAttachments().Count(), 1);
    EXPECT_EQ(pMail->GetChildrenCount(0), 0);
}

TEST_F(EmailBodies, AnRtfItemMadeHtmlTurnsItsFilesIntoChildrenInReverseTextOrder)
{
    CEmailNode* pMail = AddEmail(m_pRoot, NT_EMAIL_11);
    // The two paragraph marks make three lines of text, one for each file embedded below.
    pMail->GetData().SetRTFData(reinterpret_cast<const BYTE*>("{\\rtf1\\ansi one\\par two\\par three}"), 33, "", true,
                                true);
    Embed(pMail, "first.txt", 0);
    Embed(pMail, "second.txt", 1);
    Embed(pMail, "third.txt", 2);
    pMail->SetNodeType(NT_EMAIL_10);
    EXPECT_EQ(pMail->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_EQ(pMail->GetAttachments().Count(), 0);
    EXPECT_EQ(ChildNames(pMail), (std::vector<std::string> {"third.txt", "second.txt", "first.txt"}));
    auto* pChild = static_cast<CAttachmentNode*>(pMail->GetNode(0, 0));
    // The child holds the content of the file itself, not just its name.
    EXPECT_EQ(std::string(pChild->GetBytes().begin(), pChild->GetBytes().end()), "bytes of third.txt");
}

TEST_F(EmailBodies, AnRtfItemMadePlainReleasesItsFilesAndAPlainOneMadeRtfKeepsThem)
{
    CEmailNode* pRtf = AddEmail(m_pRoot, NT_EMAIL_11);
    Embed(pRtf, "r.txt", 0);
    pRtf->SetNodeType(NT_EMAIL);
    EXPECT_EQ(ChildNames(pRtf), (std::vector<std::string> {"r.txt"}));
    CEmailNode* pPlain = AddEmail(m_pRoot, NT_EMAIL);
    Embed(pPlain, "p.txt", 0);
    // Going to RTF is the harmless direction: the file stays embedded. Only the way out of RTF,
    // above, releases files.
    pPlain->SetNodeType(NT_EMAIL_11);
    EXPECT_EQ(pPlain->GetAttachments().Count(), 1);
    EXPECT_EQ(pPlain->GetChildrenCount(0), 0);
}

TEST_F(EmailBodies, AKindOutsideTheThreeRaisesAndAnItemWithoutDocumentStays)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    // A wrong kind is an exception, whereas an item without a document, below, only logs an
    // assertion and keeps its type.
    EXPECT_THROW(pMail->SetNodeType(NT_NOTE), CQBXException);
    CEmailNode alone(NT_EMAIL);
    testsupport::CLogCapture log;
    alone.SetNodeType(NT_EMAIL_11);
    EXPECT_EQ(alone.GetNodeType(), NT_EMAIL);
    EXPECT_TRUE(log.HasAssertion("pQBX"));
}

TEST_F(EmailBodies, JoiningAPlainAndAnRtfEmailGivesAnRtfEmail)
{
    CEmailNode* pPlain = AddEmail(m_pRoot, NT_EMAIL);
    pPlain->SetSubject("One");
    pPlain->SetBodyAsPlainText("plain words");
    CEmailNode* pRich = AddEmail(m_pRoot, NT_EMAIL_11);
    pRich->SetSubject("Two");
    const std::string rtf = "{\\rtf1\\ansi rich words}";
    pRich->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true,
                                true);
    Add(pRich, NT_TOPIC, "child of two");
    // One RTF side is enough to make the result RTF, although the item that is joined into was
    // plain. It keeps its own text first, followed by a separator that starts with dashes, then
    // the text of the other.
    pPlain->Join(*pRich);
    EXPECT_EQ(pPlain->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(pPlain->GetData().GetType(), CMsgData::MDT_RTF);
    const std::string text = pPlain->GetPlainText();
    EXPECT_NE(text.find("plain words--"), std::string::npos) << text;
    EXPECT_NE(text.find("rich words"), std::string::npos) << text;
    EXPECT_EQ(pPlain->GetSubject(), "One + Two");
    // The child of the second item has come over to the first. The count is asserted because the
    // next line takes the child without a null check.
    ASSERT_EQ(pPlain->GetChildrenCount(0), 1);
    EXPECT_EQ(static_cast<CElement*>(pPlain->GetNode(0, 0))->GetCaption(), "child of two");
}

TEST_F(EmailBodies, CopyTXAttachmentsAnswersFalseWhenAFileCouldNotBeCopied)
{
    testsupport::CFakeOptions options;
    // Copies go below this location, into a folder named after the ID of the item. The test does
    // not create that folder; the copying does.
    options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_csFolder + "/att");
    m_Doc.SetOptions(&options);
    auto* pFile = static_cast<CElement*>(Add(m_pRoot, NT_FILE, "file"));
    CEmailNode* pMail = AddEmail(pFile);
    CMsgData source;
    testsupport::WriteFile(m_csFolder + "/there.txt", "x");
    // There is no owning item here: the source is a bare body, from which only the list of files
    // is needed.
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, m_csFolder + "/there.txt"));
    EXPECT_TRUE(pMail->CopyTXAttachments(source, false));
    const std::string folder = m_csFolder + "/att/" + pMail->GetID().GetIDString();
    EXPECT_EQ(testsupport::ReadFile(folder + "/there.txt"), "x");
    // A second copy of the same name gets a name of its own.
    EXPECT_TRUE(pMail->CopyTXAttachments(source, false));
    // The first copy is not overwritten, so the folder now has two files for one source.
    EXPECT_EQ(testsupport::ListFolder(folder).size(), 2u);
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 2, m_csFolder + "/gone.txt"));
    testsupport::CLogCapture log;
    // One missing file makes the whole answer false, even though the other file in the list is
    // there.
    EXPECT_FALSE(pMail->CopyTXAttachments(source, false));
    EXPECT_TRUE(log.HasAssertion("Cannot copy file to the attachment folder"));
    // The options live on this function's stack and the document outlives them, so it must let go
    // of them before the test returns.
    m_Doc.SetOptions(nullptr);
}

TEST_F(EmailBodies, ItemPropertiesAnswerIncomingAndDeliveryReport)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetIncoming(true);
    // The generic property access and the named setters reach the same flags: one is set by name
    // and read by its number, the other the other way round.
    EXPECT_TRUE(pMail->GetBoolProperty(EP_INCOMING));
    pMail->SetBoolProperty(EP_DELIVERY_REPORT, true);
    EXPECT_TRUE(pMail->IsDeliveryReport());
    EXPECT_TRUE(pMail->GetBoolProperty(EP_DELIVERY_REPORT));
    m_Properties.events.clear();
    pMail->SetShowExternalHTMLImages(true);
    EXPECT_TRUE(pMail->IsShowExternalHTMLImages());
    EXPECT_EQ(m_Properties.Count(pMail, EP_ITEM_DATA), 1);
    EXPECT_EQ(pMail->GetEmailFlagsDWORD(), 0x3000002ul);
}

TEST(EMailFormat, AnEmptySectionShowsTheSixFieldsAndWritesBackOnlyWhatIsNotZero)
{
    const std::string folder = testsupport::MakeTempFolder("format");
    // The folder is new and has no such file, so the section is empty and the format falls back on
    // its defaults: six fields shown, time and sent not.
    CIniFile reading(folder + "/x.ini", false);
    reading.SetSection("Mail");
    CEMailFormat format;
    format.Serialize(reading, "Header");
    EXPECT_EQ(format.HaveSubject(), 1);
    EXPECT_EQ(format.HaveReplyTo(), 1);
    EXPECT_EQ(format.HaveTime(), 0);
    EXPECT_EQ(format.HaveSent(), 0);
    EXPECT_TRUE(format.IsValid());
    CIniFile writing(folder + "/x.ini", true);
    writing.SetSection("Mail");
    // A key is written when its value differs from what an empty section gives. From is now 0
    // against a default of 1 and is written; Subject at 1 and Time at 0 match their defaults and
    // are not. Time at 1, further down, is.
    format.SetHaveFrom(0);
    // The same call reads or writes depending on how the file was opened, as the second
    // constructor argument tells.
    format.Serialize(writing, "Header");
    EXPECT_TRUE(writing.IsKeyExists("Header_From"));
    EXPECT_FALSE(writing.IsKeyExists("Header_Subject"));
    EXPECT_FALSE(writing.IsKeyExists("Header_Time"));
    format.SetHaveTime(1);
    format.Serialize(writing, "Header");
    EXPECT_TRUE(writing.IsKeyExists("Header_Time"));
    // All eight fields have to be off for a format to be invalid. The loop goes through the
    // setters by member pointer, so a new field needs an entry there.
    CEMailFormat none;
    for (auto set : {&CEMailFormat::SetHaveSubject, &CEMailFormat::SetHaveFrom, &CEMailFormat::SetHaveTo,
                     &CEMailFormat::SetHaveCc, &CEMailFormat::SetHaveBcc, &CEMailFormat::SetHaveReplyTo,
                     &CEMailFormat::SetHaveTime, &CEMailFormat::SetHaveSent})
        (none.*set)(0);
    EXPECT_FALSE(none.IsValid());
}

// --- Encryption settings --------------------------------------------------------------------------------

TEST(EncryptionInfo, ADefaultHasNoSettingsAndHidesAStoredPassword)
{
    CEncryptionInfo info;
    EXPECT_EQ(info.GetEncryptionType(), CEncryptionInfo::ET_NONE);
    EXPECT_FALSE(info.HasEncryptionSettings());
    // Passwords are stored in capitals, beyond ASCII too: the bytes C3 A9 become C3 89.
    info.SetQBPassword("s\xC3\xA9same");
    EXPECT_EQ(info.GetQBPasswordRaw(), "S\xC3\x89SAME");
    // The password is kept but answered as empty while the type is not ET_QB. Setting the type
    // afterwards brings it out without storing it again.
    EXPECT_EQ(info.GetQBPassword(), "");
    info.SetEncryptionType(CEncryptionInfo::ET_QB);
    EXPECT_EQ(info.GetQBPassword(), "S\xC3\x89SAME");
}

struct KeysCase {
    const char* name;
    const char* text;
    std::vector<std::string> keys;
    // The text made from the list again, which need not be the text that was put in.
    const char* back;
};

class PGPKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(PGPKeys, AreCutAtSemicolonsUnlessTheFirstStandsFirst)
{
    CEncryptionInfo info;
    info.SetPGPKeysAsString(GetParam().text);
    std::vector<std::string> keys(info.GetPGPKeys().GetStrings().begin(), info.GetPGPKeys().GetStrings().end());
    EXPECT_EQ(keys, GetParam().keys);
    EXPECT_EQ(info.GetPGPKeysAsString(), GetParam().back);
}

// Empty pieces stay in the list but are dropped on the way back: "AAAA;;BBBB;" gives four keys,
// two of them empty, and returns as "AAAA;BBBB". A semicolon at the very start switches the
// cutting off, and the whole text is a single key.
INSTANTIATE_TEST_SUITE_P(
    Texts, PGPKeys,
    ::testing::Values(KeysCase {"three", "AAAA;BBBB;CCCC", {"AAAA", "BBBB", "CCCC"}, "AAAA;BBBB;CCCC"},
                      KeysCase {"emptyPieceKept", "AAAA;;BBBB;", {"AAAA", "", "BBBB", ""}, "AAAA;BBBB"},
                      KeysCase {"leadingSemicolonIsOneKey", ";AAAA;BBBB", {";AAAA;BBBB"}, ";AAAA;BBBB"},
                      KeysCase {"noSemicolon", "AAAA", {"AAAA"}, "AAAA"},
                      KeysCase {"empty", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class AutoEncryption : public MailModel {
protected:
    // Adds a contact below the root with one address and its encryption settings; the decision
    // finds it later by that address.
    CDeliveryNode* Contact(const std::string& address, std::int32_t type, const std::string& password)
    {
        auto* pDelivery = static_cast<CDeliveryNode*>(Add(m_pRoot, NT_DELIVERY));
        pDelivery->AddAddress(address);
        pDelivery->GetEncryptionInfo().SetEncryptionType(type);
        pDelivery->GetEncryptionInfo().SetQBPassword(password);
        return pDelivery;
    }
};

TEST_F(AutoEncryption, RecipientsThatAgreeGiveTheirSettings)
{
    Contact("ann@example.com", CEncryptionInfo::ET_QB, "secret");
    Contact("bob@example.com", CEncryptionInfo::ET_QB, "secret");
    CEmailNode* pMail = AddEmail(m_pRoot);
    // Carol has no contact and so no say. Ann and Bob agree, and Bob counts although he is only in
    // the CC field.
    pMail->SetTo("ann@example.com, carol@example.com");
    pMail->SetCC("Bob <bob@example.com>");
    CEncryptionInfo info;
    EXPECT_TRUE(pMail->MustDoAutoEncrypt(info));
    EXPECT_EQ(info.GetEncryptionType(), CEncryptionInfo::ET_QB);
    EXPECT_EQ(info.GetQBPassword(), "SECRET");
}

TEST_F(AutoEncryption, RecipientsThatDisagreeGiveNone)
{
    Contact("ann@example.com", CEncryptionInfo::ET_QB, "secret");
    Contact("bob@example.com", CEncryptionInfo::ET_PGP, "");
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetTo("ann@example.com; bob@example.com");
    CEncryptionInfo info;
    // Set to something else beforehand to show that a disagreement resets the caller's settings to
    // none and does not just answer false.
    info.SetEncryptionType(CEncryptionInfo::ET_SMIME);
    EXPECT_FALSE(pMail->MustDoAutoEncrypt(info));
    EXPECT_EQ(info.GetEncryptionType(), CEncryptionInfo::ET_NONE);
}

TEST_F(AutoEncryption, WithoutAnyDeliveryTheSettingsStayAsTheyWere)
{
    CEmailNode* pMail = AddEmail(m_pRoot);
    pMail->SetTo("nobody@example.com");
    CEncryptionInfo info;
    info.SetEncryptionType(CEncryptionInfo::ET_PGP);
    // The answer is true although no contact was found, and it rests on the settings the caller
    // passed in. They have to be filled before the call.
    EXPECT_TRUE(pMail->MustDoAutoEncrypt(info));
    EXPECT_EQ(info.GetEncryptionType(), CEncryptionInfo::ET_PGP);
}

TEST(AutoEncryptRequests, AHostThatDoesNotAnswerGetsOnlyTheQuestion)
{
    std::vector<int> modes;
    // The request travels as a pointer in wParam and is read while the message is handled. An
    // answer of 0 means that the host does not do encryption.
    HWND hMain = CreateMessageWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message == WM_QBX_ENCRYPT_REQUEST)
            modes.push_back(reinterpret_cast<CEncryptRequest*>(wParam)->m_nMode);
        return 0;
    });
    SetMainWindow(hMain);
    std::string out;
    EXPECT_FALSE(AutoEncrypt(std::string("text"), out));
    EXPECT_EQ(modes, std::vector<int> {CEncryptRequest::ER_ASK});
    // All three start as true, so the check below proves that the call cleared them.
    bool b1 = true, bDecrypted = true, b2 = true;
    AutoDecrypt(std::string("x"), out, b1, bDecrypted, b2);
    EXPECT_FALSE(b1 || bDecrypted || b2);
    SetMainWindow(nullptr);
    DestroyWindow(hMain);
    // No main window at all has the same outcome as one that does not answer.
    EXPECT_FALSE(AutoEncrypt(std::string("text"), out));
}

TEST(AutoEncryptRequests, AHostThatIsSetUpEncryptsAndDecryptsWithItsFlags)
{
    std::vector<int> modes;
    HWND hMain = CreateMessageWindow([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        if (message != WM_QBX_ENCRYPT_REQUEST)
            return 0;
        auto* pRequest = reinterpret_cast<CEncryptRequest*>(wParam);
        modes.push_back(pRequest->m_nMode);
        // The question comes first and needs both a text and a return of 1 here before the real
        // request follows.
        if (pRequest->m_nMode == CEncryptRequest::ER_ASK) {
            pRequest->m_csAnswer = "set up";
            return 1;
        }
        *pRequest->m_pDestination = (pRequest->m_nMode == CEncryptRequest::ER_ENCRYPT ? "enc:" : "dec:") +
                                    *pRequest->m_pSource;
        // The handler sets these for either mode; on decryption the caller gets all three of its
        // flags as true.
        pRequest->m_bResult1 = true;
        pRequest->m_bResult2 = true;
        return 1;
    });
    SetMainWindow(hMain);
    std::string out;
    EXPECT_TRUE(AutoEncrypt(std::string("text"), out));
    EXPECT_EQ(out, "enc:text");
    bool b1 = false, bDecrypted = false, b2 = false;
    AutoDecrypt(std::string("x"), out, b1, bDecrypted, b2);
    EXPECT_TRUE(b1 && bDecrypted && b2);
    EXPECT_EQ(out, "dec:x");
    // Both calls ask before they act: 0 and 2 come from AutoEncrypt, 0 and 1 from AutoDecrypt. The
    // question is put again each time, so an earlier answer is not remembered.
    EXPECT_EQ(modes, (std::vector<int> {0, 2, 0, 1}));
    SetMainWindow(nullptr);
    DestroyWindow(hMain);
}

}  // namespace
