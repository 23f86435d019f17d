// E-mails made from notes, attachments, pictures and topics; texts appended
// to an e-mail's body; the e-mail's plain safe form and where its ".eml"
// source may come from.
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/RecordingRtfHost.h"
#include "plaintools/FileSystem.h"
#include "plaintools/ProgramFolders.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace {

using testsupport::ModelTest;

// The options are attached to the document before a test body runs, so every item made in these
// tests is made with them in place.
class IntoEmail : public ModelTest {
protected:
    IntoEmail() { m_Doc.SetOptions(&m_Options); }

    // The result is null when nothing was made or when the item is no e-mail. The expectation here
    // records a failure but does not stop the test, so callers assert on the pointer before they
    // use it.
    CEmailNode* MakeEmail(NODETYPE type, const CElement* pSource)
    {
        CNode* pMade = m_Doc.CreateNode(type, pSource, nullptr);
        EXPECT_NE(pMade, nullptr);
        return dynamic_cast<CEmailNode*>(pMade);
    }
    CNoteNode* Note(const std::string& caption, const std::string& text)
    {
        auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, caption));
        // The type is set before the text, so the body is stored as plain text from the start. A
        // test that needs another type converts the note afterwards.
        pNote->GetData().SetType(CMsgData::MDT_TEXT, false);
        pNote->SetBodyAsPlainText(text);
        return pNote;
    }
    // The file is named plan.txt whatever the caption is, which keeps the file name and the
    // caption apart in the checks.
    CAttachmentNode* Attachment(const std::string& caption, const std::string& bytes)
    {
        const std::string path = testsupport::MakeTempFolder("att") + "/plan.txt";
        testsupport::WriteFile(path, bytes);
        auto* pAttachment = static_cast<CAttachmentNode*>(Make(NT_ATTACHMENT, caption));
        EXPECT_TRUE(pAttachment->Create(path));
        return pAttachment;
    }
    static std::string Bytes(const CAttachmentNode& attachment)
    {
        const std::vector<BYTE>& bytes = attachment.GetBytes();
        return std::string(bytes.begin(), bytes.end());
    }

    testsupport::CFakeOptions m_Options;
};

TEST_F(IntoEmail, TheSourcesCaptionBecomesTheRecipientOrTheSubject)
{
    struct Case {
        const char* caption;
        const char* to;
        const char* subject;
    } const cases[] = {
        {"ann@example.org", "ann@example.org", ""},
        {"Meeting", "", "Meeting"},
        {"Ann <ann@example.org>", "Ann <ann@example.org>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        CEmailNode* pEmail = MakeEmail(NT_EMAIL, Note(c.caption, "hello"));
        ASSERT_NE(pEmail, nullptr);
        EXPECT_EQ(pEmail->GetTo(), c.to);
        EXPECT_EQ(pEmail->GetSubject(), c.subject);
        // The e-mail keeps its own caption.
        EXPECT_EQ(pEmail->GetCaption(), "");
        EXPECT_EQ(pEmail->GetData().GetPlainText(), "hello");
    }
}

TEST_F(IntoEmail, AnRtfNoteBecomesAPlainEmailWithItsEmbeddedFile)
{
    CNoteNode* pNote = Note("Plan", "first line\r\nsecond line");
    // The true matters here: the two lines set above have to survive the change to RTF, because
    // the e-mail's text is compared with them below.
    pNote->GetData().SetType(CMsgData::MDT_RTF, true);
    ASSERT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    const std::string file = testsupport::MakeTempFolder("emb") + "/sketch.txt";
    testsupport::WriteFile(file, "sketch");
    pNote->GetData().GetAttachments().Add(new CTXFileAttachment(pNote, 1, file));

    CEmailNode* pEmail = MakeEmail(NT_EMAIL, pNote);
    ASSERT_NE(pEmail, nullptr);
    EXPECT_EQ(pEmail->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(pEmail->GetData().GetType(), CMsgData::MDT_TEXT);
    // The text converted to plain text: both lines, one line end between.
    const std::string text = pEmail->GetData().GetPlainText();
    EXPECT_TRUE(text == "first line\rsecond line" || text == "first line\r\nsecond line") << text;
    EXPECT_EQ(pEmail->GetSubject(), "Plan");
    // The embedded file reaches the e-mail, as an object of its text or as
    // an attachment child, and the note keeps its own.
    bool bFound = false;
    for (CTXAttachments::Itr it(&pEmail->GetAttachments()); it.IsValid(); it.Next())
        bFound = bFound || FileSystem::ExtractFile(it.Current()->GetFilePath()) == "sketch.txt";
    for (int i = 0; i < pEmail->GetChildrenCount(0); ++i) {
        const auto* pChild = dynamic_cast<const CAttachmentNode*>(pEmail->GetNode(i, 0));
        bFound = bFound || (pChild && pChild->GetFileName() == "sketch.txt");
    }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    // The embedded file is copied, not moved: the note still counts one attachment after the
    // e-mail was made.
    EXPECT_EQ(pNote->GetAttachments().Count(), 1);
}

TEST_F(IntoEmail, AnEmailTakesTheKindOfTheEmailItIsMadeFrom)
{
    auto* pHtml = static_cast<CEmailNode*>(Make(NT_EMAIL_10, "Offer"));
    pHtml->SetSubject("Prices");
    pHtml->SetConfirmReading(true);
    Add(pHtml, NT_NOTE, "Terms");
    auto* pPlain = static_cast<CEmailNode*>(Make(NT_EMAIL));
    // The target already exists as a plain e-mail, and the fill turns it into the kind of its
    // source. Unlike an e-mail made from a note, it also takes over the caption, together with
    // subject, read confirmation and copies of the children.
    ASSERT_TRUE(m_Doc.FillNode(pPlain, pHtml, nullptr));
    EXPECT_EQ(pPlain->GetNodeType(), NT_EMAIL_10);
    EXPECT_EQ(pPlain->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_EQ(pPlain->GetCaption(), "Offer");
    EXPECT_EQ(pPlain->GetSubject(), "Prices");
    EXPECT_TRUE(pPlain->IsConfirmReading());
    ASSERT_EQ(pPlain->GetChildrenCount(0), 1);
    EXPECT_EQ(static_cast<const CElement*>(pPlain->GetNode(0, 0))->GetCaption(), "Terms");
    EXPECT_EQ(pHtml->GetChildrenCount(0), 1);
}

// An address in the topic's caption fills the recipient, as with a note. The children keep their
// order, so "Minutes" is found at index 1, and the topic still has both of its own afterwards.
TEST_F(IntoEmail, ATopicsChildrenBecomeTheEmailsChildren)
{
    CElement* pTopic = Make(NT_TOPIC, "bob@example.org");
    Add(pTopic, NT_NOTE, "Agenda");
    Add(pTopic, NT_TOPIC, "Minutes");
    CEmailNode* pEmail = MakeEmail(NT_EMAIL, pTopic);
    ASSERT_NE(pEmail, nullptr);
    EXPECT_EQ(pEmail->GetTo(), "bob@example.org");
    ASSERT_EQ(pEmail->GetChildrenCount(0), 2);
    EXPECT_EQ(static_cast<const CElement*>(pEmail->GetNode(1, 0))->GetCaption(), "Minutes");
    EXPECT_EQ(pTopic->GetChildrenCount(0), 2);
}

TEST_F(IntoEmail, AnAttachmentBecomesAChildOfAPlainEmail)
{
    CAttachmentNode* pAttachment = Attachment("Plan", "twelve bytes");
    CEmailNode* pEmail = MakeEmail(NT_EMAIL, pAttachment);
    ASSERT_NE(pEmail, nullptr);
    EXPECT_EQ(pEmail->GetSubject(), "Plan");
    ASSERT_EQ(pEmail->GetChildrenCount(0), 1);
    const auto* pCopy = dynamic_cast<const CAttachmentNode*>(pEmail->GetNode(0, 0));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, pAttachment);
    EXPECT_EQ(Bytes(*pCopy), "twelve bytes");
    // The source was made without a parent and still has none, so the e-mail holds a copy and did
    // not take the attachment itself.
    EXPECT_EQ(pAttachment->GetParent(), nullptr);
}

// Joins the model fixture with a recording host, so that requests meant for a window editing RTF
// text are kept in a list and can be compared in order.
class IntoEmailHost : public IntoEmail, public testsupport::CRecordingRtfHost {};

TEST_F(IntoEmailHost, AnAttachmentPassesThroughANoteIntoAnRtfEmailThatIsThenDeleted)
{
    CAttachmentNode* pAttachment = Attachment("Plan", "twelve bytes");
    // Counted once the attachment exists, so the only growth allowed below is the e-mail itself. A
    // note left over from the step between would make it two.
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    CEmailNode* pEmail = MakeEmail(NT_EMAIL_11, pAttachment);
    ASSERT_NE(pEmail, nullptr);
    EXPECT_EQ(pEmail->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(pEmail->GetSubject(), "Plan");
    // The note's build carries the attachment as an object (code 7) and is
    // stored; the note lies nowhere afterwards and the e-mail has no child.
    EXPECT_EQ(Codes(), "0@0 7@0 11@-1 1@-1");
    EXPECT_EQ(pEmail->GetChildrenCount(0), 0);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped + 1);
}

// For an RTF e-mail the append is passed on as a request. In "2@2 3@1" the number after the sign
// is the indent level given to the call: 2 for the plain text, 1 for the item text.
TEST_F(IntoEmailHost, AppendingToAnRtfEmailAsksTheWindowThatEditsIt)
{
    auto* pEmail = static_cast<CEmailNode*>(Make(NT_EMAIL_11));
    ASSERT_TRUE(pEmail->AppendText("a\rb", 2));
    CMsgData text;
    text.SetType(CMsgData::MDT_TEXT, false);
    text.SetTextData("body", false, false);
    ASSERT_TRUE(pEmail->AppendMsgData(text, 1));
    EXPECT_EQ(Codes(), "2@2 3@1");
    // The lone carriage return is widened to a full line end before the request is sent.
    EXPECT_EQ(m_Requests[0].text, "a\r\nb");
    EXPECT_EQ(m_Requests[1].text, "body");
    EXPECT_EQ(m_Requests[0].id, pEmail->GetID());
    // With text requests refused, AppendText has to hand the refusal on as its own answer.
    m_nRefused = CRTFRequest::kText;
    EXPECT_FALSE(pEmail->AppendText("c", 0));
}

// Every line gets one tab for each level, and a line end is put between the old text and the new.
// "a\rb" at level 1 gives "\ta\r\n\tb"; "c" at level 0 then follows on a line of its own without a
// tab.
TEST_F(IntoEmail, AppendingIndentsByTheLevelAndSeparatesTheTexts)
{
    auto* pEmail = static_cast<CEmailNode*>(Make(NT_EMAIL));
    ASSERT_TRUE(pEmail->AppendText("a\rb", 1));
    EXPECT_EQ(pEmail->GetData().GetPlainText(), "\ta\r\n\tb");
    ASSERT_TRUE(pEmail->AppendText("c", 0));
    EXPECT_EQ(pEmail->GetData().GetPlainText(), "\ta\r\n\tb\r\nc");
    // An item text loses one final line end.
    CMsgData text;
    text.SetType(CMsgData::MDT_TEXT, false);
    // Of the two line ends after "d" one is dropped, which leaves the line "d" and an empty line.
    // Both are indented by two tabs, so the result ends in "\r\n\t\t".
    text.SetTextData("d\r\n\r\n", false, false);
    ASSERT_TRUE(pEmail->AppendMsgData(text, 2));
    EXPECT_EQ(pEmail->GetData().GetPlainText(), "\ta\r\n\tb\r\nc\r\n\t\td\r\n\t\t");

    auto* pHtml = static_cast<CEmailNode*>(Make(NT_EMAIL_10));
    // An HTML e-mail refuses both kinds of append, and a refusal has to leave its type and text as
    // they were.
    const std::string before = pHtml->GetData().GetPlainText();
    EXPECT_FALSE(pHtml->AppendText("x", 0));
    EXPECT_FALSE(pHtml->AppendMsgData(text, 0));
    EXPECT_EQ(pHtml->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_EQ(pHtml->GetData().GetPlainText(), before);
}

// --- The safe form --------------------------------------------------------------------------

class SafeEmail : public IntoEmail {
protected:
    SafeEmail()
    {
        // The account folder's name is appended without a separator, so the backup folder's path
        // has to end in one for account1 to lie inside it.
        m_MailFolder = GetMailBackupFolder(GetProgramSettingsDirectory()) + "account1";
        FileSystem::MakePath(m_MailFolder.c_str());
    }
    CEmailNode* Email(const std::string& emlPath)
    {
        // Starts as an RTF e-mail so that the change to a plain one can be seen in the node type.
        auto* pEmail = static_cast<CEmailNode*>(Make(NT_EMAIL_11, "Sent"));
        pEmail->SetSubject("Report");
        pEmail->SetTo("ann@example.org");
        pEmail->SetEMLFilePath(emlPath);
        return pEmail;
    }

    std::string m_MailFolder;
};

// Conversion keeps the subject and the recipient, gives a plain e-mail with an empty body, and
// puts the stored source file into an attachment child byte for byte.
TEST_F(SafeEmail, TheEmlSourceFromTheMailFoldersBecomesAnAttachment)
{
    const std::string eml = m_MailFolder + "/42.eml";
    testsupport::WriteFile(eml, "Subject: Report\r\n\r\nhello\r\n");
    CEmailNode* pEmail = Email(eml);
    EXPECT_TRUE(pEmail->ConvertToSafeRepresentation());
    EXPECT_EQ(pEmail->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(pEmail->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(pEmail->GetData().GetPlainText(), "");
    EXPECT_EQ(pEmail->GetSubject(), "Report");
    EXPECT_EQ(pEmail->GetTo(), "ann@example.org");
    ASSERT_EQ(pEmail->GetChildrenCount(0), 1);
    const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pEmail->GetNode(0, 0));
    ASSERT_NE(pAttachment, nullptr);
    EXPECT_EQ(pAttachment->GetFileName(), "42.eml");
    EXPECT_EQ(Bytes(*pAttachment), "Subject: Report\r\n\r\nhello\r\n");
}

// In each case the conversion still succeeds and keeps the subject; just the attachment is left
// out. A path that gives no file to attach is therefore no error.
TEST_F(SafeEmail, AnEmlPathOutsideTheMailFoldersAttachesNothing)
{
    const std::string outside = testsupport::MakeTempFolder("elsewhere") + "/secret.eml";
    testsupport::WriteFile(outside, "private");
    const std::string link = m_MailFolder + "/link.eml";
    // This has to be asserted: if the link were not made, its case would pass merely as a missing
    // file.
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    // The link and the path with ".." both begin with the mail folder's own path but lead out of
    // it, so comparing the start of the text is not enough to decide. The last two are a file that
    // is not there and no path at all.
    const std::string cases[] = {outside, link, m_MailFolder + "/../../../elsewhere/secret.eml",
                                 m_MailFolder + "/missing.eml", ""};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        CEmailNode* pEmail = Email(path);
        EXPECT_TRUE(pEmail->ConvertToSafeRepresentation());
        EXPECT_EQ(pEmail->GetNodeType(), NT_EMAIL);
        EXPECT_EQ(pEmail->GetData().GetPlainText(), "");
        EXPECT_EQ(pEmail->GetChildrenCount(0), 0);
        EXPECT_EQ(pEmail->GetSubject(), "Report");
    }
}

}  // namespace
