// Old e-mails, news articles, newsgroups, e-mail filters, group deliveries
// and grid headers built by the independent builder at the versions where
// their records change, imported into current items: headers read back by
// Python's email.utils.getaddresses, bodies as RTF or HTML with their
// files, notes of what has no current kind, delivery items linked in the
// reference phase; e-mails exported again and decoded by the builder.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/EMailData.h"
#include "components/converter/elements/FileData.h"
#include "components/converter/elements/FilterData.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A comment command: 01 'C' type, one byte, the hidden fields (tab
// separated), 03, the shown text, 02; as JSON text.
std::string CommentJson(char type, const std::string& hidden, const std::string& shown)
{
    return std::string("\\u0001C") + type + "0" + hidden + "\\u0003" + shown + "\\u0002";
}

// A text field of an e-mail; from 83 it keeps only its text (the record
// written for a field of an e-mail from 86).
std::string Field(const std::string& caption, const std::string& textJson, int v)
{
    // Caption and text are pasted in as they stand, so both must already be valid inside a JSON
    // string. Both branches close the object: at 80 the field ends with its text, at 83 it ends
    // with `"only_text": true`.
    return R"({"kind": "textfield", "caption": ")" + caption + R"(", "text": ")" + textJson + "\"" +
           (v >= 83 ? R"(, "only_text": true})" : "}");
}

// The children are one string of JSON objects with commas between them. Callers that pass two
// siblings put the comma in themselves.
std::string MailRecipe(int v, const std::string& children)
{
    return convtest::RootRecipe(v, children);
}

// The pointer leads into the import's own file, so use it only while that import is alive. Callers
// pass it through dynamic_cast and then test for null, which catches a missing item and one of the
// wrong kind in one check.
CNode* FirstItem(convtest::CImport& import)
{
    return import.File().GetFileItem()->GetNode(0, 0);
}

// ---- The e-mail ladder -------------------------------------------------------------------

struct EMailRow {
    std::string name;
    // The expectations change at two of these versions: the record's time counts from 81 and the
    // code page from 83. Below them the test expects 0 and an empty string, although the recipe
    // gives both values.
    int version;
};

class OldEMailLadder : public ::testing::TestWithParam<EMailRow> {};

// Each row runs the whole circle: build an old file, import it, check the current item, export it,
// let the builder decode the export, then import that export again. The last step shows that the
// written record is readable by the importer too, not only by the builder.
TEST_P(OldEMailLadder, ReadsWhatItsVersionHoldsAndTheExportReadsBack)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("email");
    // Fields stand in the record last first: "Message" ends the list shown.
    const std::string to = CommentJson('H', "Anna Berg\\tmailto:anna@x.org", "Anna") + "; bo@y.org";
    // The recipe is the same at each version, and the builder is given values that an older record
    // has no place for. The caption "ignored" differs from the "Subject" field on purpose: the
    // subject checked below must come from the field.
    const std::string email =
        R"({"kind": "email", "caption": "ignored", "read": true, "report": true, "time": 1300000000,
        "codepage": "iso-8859-1", "spare1": "s1", "spare3": "s3", "spare2": "s2", "children": [)" +
        Field("To", to, v) + "," + Field("Cc", "Carl <carl@z.org>", v) + "," +
        Field("From", "Dora <dora@w.org>", v) + "," +
        Field("Subject", "Hello " + CommentJson('H', "site\\thttp://x.org", "there"), v) + "," +
        Field("Message", "line one\\nline two", v) + "]}";
    convtest::BuildOldFile(MailRecipe(v, email), folder + "/old.wd2");

    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pMail = dynamic_cast<CEmailNode*>(FirstItem(import));
    ASSERT_NE(pMail, nullptr);
    // Load the item before reading its body; the checks on flags, data and plain text below rely
    // on it.
    pMail->MakeSureLoaded();
    EXPECT_EQ(pMail->GetNodeType(), NT_EMAIL_11);
    EXPECT_TRUE(pMail->IsWasRead());
    EXPECT_TRUE(pMail->IsDeliveryReport());
    EXPECT_FALSE(pMail->IsWasSent());
    // No list of senders: a received message, though its bit is clear.
    EXPECT_TRUE(pMail->IsIncoming());
    // There is no "Time" or "Sent" field in this e-mail, so the record is the only source of the
    // time. At 80 the expected value is 0, at 81 it is 1300000000.
    EXPECT_EQ(pMail->GetTime().GetTime(), v >= 81 ? 1300000000 : 0);
    EXPECT_EQ(pMail->GetDefCodePage(), v >= 83 ? "iso-8859-1" : "");
    EXPECT_EQ(convtest::GetAddresses(pMail->GetTo()), "Anna Berg|anna@x.org\n|bo@y.org\n");
    EXPECT_EQ(convtest::GetAddresses(pMail->GetCC()), "Carl|carl@z.org\n");
    EXPECT_EQ(convtest::GetAddresses(pMail->GetFrom()), "Dora|dora@w.org\n");
    // In a subject the comment command shrinks to its shown text: "Hello " and "there" remain,
    // while "site" and the link are gone.
    EXPECT_EQ(pMail->GetSubject(), "Hello there");
    EXPECT_EQ(pMail->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(pMail->GetPlainText().find("line one"), std::string::npos) << pMail->GetPlainText();
    EXPECT_NE(pMail->GetPlainText().find("line two"), std::string::npos) << pMail->GetPlainText();
    // The fields make no items of their own.
    EXPECT_EQ(pMail->GetChildrenCount(0), 0);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string json = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(json.find("\"kind\": \"email\""), std::string::npos) << json;
    // The time must survive the way out as it came in, so below 81 the export writes 0 and not the
    // time of the run.
    EXPECT_NE(json.find(std::string("\"time\": ") + (v >= 81 ? "1300000000" : "0")), std::string::npos) << json;
    // Read, delivery report and incoming; the kept texts of 93 are empty.
    EXPECT_NE(json.find("\"flags_mail\": 74"), std::string::npos) << json;
    // A received message's time goes under "Sent"; the fields in the
    // order the export makes them.
    const std::vector<std::string> order = {"\"To\"", "\"Cc\"", "\"Bcc\"", "\"From\"", "\"Subject\"", "\"Sent\"",
                                            "\"Message\""};
    // The search for each caption starts where the one before was found, so a caption that is
    // present but too early fails as well. "Bcc" is expected although the source had no such
    // field, whereas an absent "Reply-To" is left out.
    std::size_t at = 0;
    for (const std::string& caption : order) {
        const std::size_t found = json.find("\"caption\": " + caption, at);
        ASSERT_NE(found, std::string::npos) << caption << " " << json;
        at = found;
    }
    EXPECT_EQ(json.find("\"caption\": \"Reply-To\""), std::string::npos) << json;

    // A second import object with its own target file keeps the first result untouched. The
    // comparisons repeat those made on the first import, so a loss on the way out shows up here.
    convtest::CImport again;
    ASSERT_EQ(again.Run(folder + "/out.wd2", folder + "/again.wd3"), S_OK) << again.ErrorMessage();
    auto* pBack = dynamic_cast<CEmailNode*>(FirstItem(again));
    ASSERT_NE(pBack, nullptr);
    pBack->MakeSureLoaded();
    EXPECT_EQ(convtest::GetAddresses(pBack->GetTo()), "Anna Berg|anna@x.org\n|bo@y.org\n");
    EXPECT_EQ(pBack->GetSubject(), "Hello there");
    EXPECT_NE(pBack->GetPlainText().find("line two"), std::string::npos) << pBack->GetPlainText();
    EXPECT_TRUE(pBack->IsWasRead());
    EXPECT_TRUE(pBack->IsIncoming());
}

// The rows stand on both sides of a change where one is expected: 80 and 81 for the time, 81 and
// 83 for the code page and the fields that keep only their text.
INSTANTIATE_TEST_SUITE_P(Rows, OldEMailLadder,
                         ::testing::Values(EMailRow{"V65", 65}, EMailRow{"V66", 66}, EMailRow{"V80", 80},
                                           EMailRow{"V81", 81}, EMailRow{"V83", 83}, EMailRow{"V86", 86},
                                           EMailRow{"V87", 87}, EMailRow{"V88", 88}, EMailRow{"V89", 89},
                                           EMailRow{"V90", 90}, EMailRow{"V93", 93}),
                         RowName<EMailRow>);

// Three sources can give the time: the "Time" field, the "Sent" field and the record. The first
// half gives all three different values, the second leaves only an unreadable text beside the
// record.
TEST(OldEMailTime, AReadableTimeTextWinsOverTheRecordAndTimeOverSent)
{
    const std::string folder = testsupport::MakeTempFolder("emailtime");
    const std::string email = R"({"kind": "email", "caption": "", "time": 1300000000, "children": [)" +
                              Field("Sent", "01/02/2010 at 09:30AM", 93) + "," +
                              Field("Time", "03/05/2011 at 02:07PM", 93) + "," + Field("Message", "b", 93) + "]}";
    convtest::BuildOldFile(MailRecipe(93, email), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pMail = dynamic_cast<CEmailNode*>(FirstItem(import));
    ASSERT_NE(pMail, nullptr);
    // The reference is good whether GetTime returns a reference or a value, since a const
    // reference keeps a temporary alive. The year 2011 rules out "Sent" but not the record,
    // because 1300000000 also falls in 2011, on 13 March at 07:06:40 UTC. Hour 14 and minute 7
    // settle it: 02:07PM is 2 + 12 hours. Month and day are not compared.
    const CTime& t = pMail->GetTime();
    EXPECT_EQ(t.GetYear(), 2011);
    EXPECT_EQ(t.GetHour(), 14);
    EXPECT_EQ(t.GetMinute(), 7);

    // A text that does not read leaves the record's time.
    const std::string unread = R"({"kind": "email", "caption": "", "time": 1300000000, "children": [)" +
                               Field("Time", "soon", 93) + "]}";
    // Source and target get new names because the first import is still alive and its files lie in
    // the same folder.
    convtest::BuildOldFile(MailRecipe(93, unread), folder + "/old2.wd2");
    convtest::CImport second;
    ASSERT_EQ(second.Run(folder + "/old2.wd2", folder + "/new2.wd3"), S_OK) << second.ErrorMessage();
    auto* pSecond = dynamic_cast<CEmailNode*>(FirstItem(second));
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetTime().GetTime(), 1300000000);
    // Without "Message" an e-mail is an HTML one with an empty body.
    EXPECT_EQ(pSecond->GetNodeType(), NT_EMAIL_10);
}

TEST(OldEMailHtml, AnHtmlBodyKeepsItsFilesInTheAttachmentFolderAndTheExportPutsTheMarkerBack)
{
    const std::string folder = testsupport::MakeTempFolder("emailhtml");
    // The picture is named in the HTML through the folder marker QB_TMP, while the second file is
    // not named in the body at all. In the raw string `\"` stays two characters, which JSON reads
    // as a quote inside the HTML text.
    const std::string email =
        R"({"kind": "email", "caption": "", "children": [{"kind": "htmlfield", "caption": "Message",
        "html": "<p>Hi <img src=\"QB_TMP/pic.png\"></p>", "stored": 1, "attachments": [
        {"kind": "attachment", "caption": "pic", "file": {"name": "pic.png", "data": "PNGBYTES", "id": 7}},
        {"kind": "attachment", "caption": "up", "file": {"name": "../up.txt", "data": "UP", "id": 8}}]}]})";
    convtest::BuildOldFile(MailRecipe(93, email), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pMail = dynamic_cast<CEmailNode*>(FirstItem(import));
    ASSERT_NE(pMail, nullptr);
    pMail->MakeSureLoaded();
    EXPECT_EQ(pMail->GetNodeType(), NT_EMAIL_10);
    // This check ends the test on a mismatch, because the HTML is read from the data right after
    // it.
    ASSERT_EQ(pMail->GetData().GetType(), CMsgData::MDT_HTML);
    std::string html;
    pMail->GetData().GetHTMLData(html);
    EXPECT_EQ(html.find("QB_TMP"), std::string::npos) << html;
    const std::size_t src = html.find("src=\"");
    ASSERT_NE(src, std::string::npos) << html;
    const std::size_t end = html.find("/pic.png\"", src);
    ASSERT_NE(end, std::string::npos) << html;
    // The 5 is the length of `src="`. If that starts at 10 and "/pic.png" at 21, the folder is the
    // 21 - 10 - 5 = 6 characters from 15 on, such as "/tmp/a". The search for the end starts at
    // `src`, so the length can't turn negative.
    const std::string attachmentFolder = html.substr(src + 5, end - src - 5);
    // If the file is missing, nothing is copied and the comparison fails with an empty string.
    // Binary mode keeps the bytes as they are.
    std::ifstream in(attachmentFolder + "/pic.png", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "PNGBYTES");
    // A name that climbs out of the folder is written inside it.
    EXPECT_FALSE(std::ifstream(attachmentFolder + "/../up.txt").good());
    // Both files count as attachments, also the one whose name had to be changed to stay inside
    // the folder and which the body doesn't mention.
    int objects = 0;
    for (CTXAttachments::Itr it(&pMail->GetData().GetAttachments()); it.IsValid(); it.Next())
        ++objects;
    EXPECT_EQ(objects, 2);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string json = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(json.find("\"kind\": \"htmlfield\""), std::string::npos) << json;
    EXPECT_NE(json.find("QB_TMP/pic.png"), std::string::npos) << json;
    // The folder belongs to this import only, so its path must not reach the exported file. The
    // marker has to stand in its place, or the picture would be sought in a folder of another run.
    EXPECT_EQ(json.find(attachmentFolder), std::string::npos) << json;
}

TEST(OldEMailRtf, AFileTheBodyRefersToBecomesAnEmbeddedFileOfTheMessage)
{
    const std::string folder = testsupport::MakeTempFolder("emailrtf");
    const std::string email = R"({"kind": "email", "caption": "", "children": [{"kind": "textfield",
        "caption": "Message", "text": "see \u0001A01\u0002 here", "only_text": true, "attachments": [
        {"kind": "file", "id": 1, "name": "a.txt", "data": "attached bytes"}]}]})";
    convtest::BuildOldFile(MailRecipe(93, email), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pMail = dynamic_cast<CEmailNode*>(FirstItem(import));
    ASSERT_NE(pMail, nullptr);
    pMail->MakeSureLoaded();
    EXPECT_EQ(pMail->GetNodeType(), NT_EMAIL_11);
    // The pointers are borrowed from the message's data and are good only while it is unchanged.
    // They are collected first so that the count can be checked before the first one is used.
    std::vector<const CTXAttachment*> objects;
    for (CTXAttachments::Itr it(&pMail->GetData().GetAttachments()); it.IsValid(); it.Next())
        objects.push_back(it.Current());
    ASSERT_EQ(objects.size(), 1u);
    const auto* pFile = dynamic_cast<const CTXFileAttachment*>(objects[0]);
    ASSERT_NE(pFile, nullptr);
    // The content is read from the path the attachment names, so this shows that the bytes were
    // really written out and not only that an attachment was made.
    std::ifstream in(pFile->GetFilePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "attached bytes");
    EXPECT_NE(pMail->GetPlainText().find("see"), std::string::npos) << pMail->GetPlainText();
}

// ---- News ---------------------------------------------------------------------------------

TEST(OldNews, AnArticleBecomesATopicWhoseLastChildIsANoteWithTheHeadersAndTheBody)
{
    const std::string folder = testsupport::MakeTempFolder("news");
    // The article has no "From" field and carries values of its own beside its fields. The field
    // captions are "Cc" and "Bcc", while the note checked below names them "CC" and "BCC".
    const std::string article =
        R"({"kind": "newsarticle", "caption": "Re: build", "value": 3, "flag": 1, "texts": ["a", "b", "c"],
        "children": [)" +
        Field("To", "group@news.org", 93) + "," + Field("Cc", "cc@x.org", 93) + "," + Field("Bcc", "bcc@x.org", 93) +
        "," + Field("Subject", "Re: build", 93) + "," + Field("Message", "the body text", 93) + "]}";
    const std::string group =
        R"({"kind": "newsgroup", "caption": "comp", "account": "acc", "group": "comp.lang", "description": "talk",
        "value": 2, "flag": 1, "children": [)" +
        article + "]}";
    convtest::BuildOldFile(MailRecipe(93, group), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNode* pGroup = FirstItem(import);
    ASSERT_NE(pGroup, nullptr);
    EXPECT_EQ(pGroup->GetNodeType(), NT_TOPIC);
    // A newsgroup with one article has two children: first the note with the texts that have no
    // current place, then the article. The indexes 0 and 1 below depend on this order.
    ASSERT_EQ(pGroup->GetChildrenCount(0), 2);
    auto* pGroupNote = dynamic_cast<CNoteNode*>(pGroup->GetNode(0, 0));
    ASSERT_NE(pGroupNote, nullptr);
    EXPECT_EQ(pGroupNote->GetCaption(), "Newsgroup \"comp\" - unconverted data");
    pGroupNote->MakeSureLoaded();
    // rfind with position 0 can match at the start only, so this is a test for "begins with". The
    // description may stand anywhere after it.
    EXPECT_EQ(pGroupNote->GetPlainText().rfind("Account name:acc", 0), 0u) << pGroupNote->GetPlainText();
    EXPECT_NE(pGroupNote->GetPlainText().find("Newsgroup description:talk"), std::string::npos);

    CNode* pArticle = pGroup->GetNode(1, 0);
    ASSERT_NE(pArticle, nullptr);
    EXPECT_EQ(pArticle->GetNodeType(), NT_TOPIC);
    ASSERT_GE(pArticle->GetChildrenCount(0), 1);
    // The note is the last child, so its index is the count less one. The check for at least one
    // child keeps that index from becoming -1.
    auto* pNote = dynamic_cast<CNoteNode*>(pArticle->GetNode(pArticle->GetChildrenCount(0) - 1, 0));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetCaption(), "NewsArticle \"Re: build\" - unconverted data");
    pNote->MakeSureLoaded();
    const std::string text = pNote->GetPlainText();
    EXPECT_NE(text.find("[Incoming]"), std::string::npos) << text;
    EXPECT_NE(text.find("To: <group@news.org>"), std::string::npos) << text;
    // The headers as the e-mail names them are found.
    EXPECT_NE(text.find("CC: <cc@x.org>"), std::string::npos) << text;
    EXPECT_NE(text.find("BCC: <bcc@x.org>"), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: Re: build"), std::string::npos) << text;
    EXPECT_NE(text.find("Body: the body text"), std::string::npos) << text;
}

// Every code the element factory makes a class for is the code that class
// is written under: a record written back reads as the same kind.
TEST(OldItemCodes, EachMadeClassIsWrittenUnderTheCodeItWasMadeFrom)
{
    int made = 0;
    // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
    // Code 0 is left out.
    for (int code = 1; code < 256; ++code) {
        const std::unique_ptr<old_qb::CElementData> element(old_qb::CreateElement(static_cast<BYTE>(code)));
        // The factory answers null for a code without a class. Such codes are passed over and not
        // counted.
        if (!element)
            continue;
        ++made;
        EXPECT_EQ(element->GetCreationCode(), code) << element->GetRuntimeClass()->m_lpszClassName;
    }
    // Without a lower bound the test would also pass if the factory made nothing, since the loop
    // would then compare nothing.
    EXPECT_GE(made, 30);
}

// A newsgroup read from an old file, written alone into a new one, keeps
// its texts and the news article below it.
TEST(OldNews, ANewsgroupWrittenIntoAnOldFileReadsBackWithItsArticle)
{
    const std::string folder = testsupport::MakeTempFolder("newsout");
    const std::string article =
        R"({"kind": "newsarticle", "caption": "Re: build", "value": 3, "flag": 1, "texts": ["a", "b", "c"],
        "children": [)" +
        Field("Subject", "Re: build", 93) + "]}";
    const std::string group =
        R"({"kind": "newsgroup", "caption": "comp", "account": "acc", "group": "comp.lang", "description": "talk",
        "value": 2, "flag": 1, "sound": "ding.wav", "children": [)" +
        article + R"(]}, {"kind": "note", "caption": "after", "text": "last"})";
    // The note "after" is a sibling of the newsgroup. It must be missing from the file written
    // below, which shows that only the given element and what is under it are saved.
    convtest::BuildOldFile(MailRecipe(93, group), folder + "/old.wd2");
    CLegacyImport converter;
    old_qb::CFileData root;
    ASSERT_EQ(convtest::LoadOldFile(root, folder + "/old.wd2"), 0);
    ASSERT_EQ(root.GetChildCount(), 2);
    // The group is found by its caption, so the test doesn't depend on the order of the children
    // in memory. The check for two children makes both indexes valid.
    old_qb::CElementData* pGroup = root.GetChild(0)->m_strCaption == "comp" ? root.GetChild(0) : root.GetChild(1);
    ASSERT_EQ(pGroup->m_strCaption, "comp");
    ASSERT_EQ(converter.SaveElement(pGroup, folder + "/group.wd2"), S_OK);
    // The converter parameters are reached through a global function, while `root` is a local of
    // this test. Clearing OldRoot leaves no pointer there to a tree that is gone when the test
    // ends.
    old_qb::GetConverterParameters().OldRoot = nullptr;
    // Each level is indented by two spaces. The group stands at the left edge, its article one
    // level in and the article's field two levels in.
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/group.wd2"), "newsgroup comp\n"
                                                               "  newsarticle Re: build\n"
                                                               "    textfield Subject\n");
    const std::string read = convtest::RunBuilder({"read", folder + "/group.wd2"});
    for (const char* field : {R"("account": "acc")", R"("group": "comp.lang")", R"("description": "talk")",
                              R"("value": 2)", R"("sound": "ding.wav")", R"("texts": ["a", "b", "c"])"})
        EXPECT_NE(read.find(field), std::string::npos) << field << " in " << read;
}

// ---- E-mail filters ----------------------------------------------------------------------

struct FilterRow {
    std::string name;
    int version;
    // Given to the builder as the record's own schema, apart from the file version: the rows at 78
    // differ in the schema alone or in the packed value.
    int schema;
    // One number holds several values. The low byte is the match type, so 0x2401 gives 1. From
    // schema 3 the priority starts at bit 10: 0x2400 >> 10 = 9, while 0x0200 gives 0. Schemas 2
    // and 3 below 81 also take the action from it.
    int packed;
    // The current action is the stored one plus one: stored 3 becomes 4, and stored 0 becomes 1.
    // From 81 the record's own "action", 1 in the recipe, is used whatever the packed value says,
    // hence 2 in those rows.
    int expectedAction;   // the current action
    int expectedPriority;
    int expectedTodo;
};

class OldEMailFilterLadder : public ::testing::TestWithParam<FilterRow> {};

TEST_P(OldEMailFilterLadder, ReadsWhatItsVersionAndSchemaHoldAndLinksItsRecipients)
{
    const FilterRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("filter");
    // This item has to be in the same file as the filter: its address is the one that the filter's
    // first recipient is linked to.
    const std::string delivery =
        R"({"kind": "delivery", "caption": "Eva", "first": "Eva", "addresses": ["eva@x.org"], "default": "eva@x.org"})";
    // Parts To, Subject and the body; reply; action 1 stored from 81.
    const std::string filter = R"({"kind": "emailfilter", "caption": "F", "schema": )" + std::to_string(row.schema) +
                               R"(, "parts": 37, "packed": )" + std::to_string(row.packed) +
                               R"(, "rule": "urgent", "replyforward": 1, "reply": "Later",
        "recipients": "eva@x.org; Fred <fred@y.org>", "action": 1, "flag2": 1, "todo": 6, "confirmation": 2,
        "autoconfirm": 1, "sound": "ding.wav"})";
    convtest::BuildOldFile(MailRecipe(row.version, delivery + "," + filter), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNode* pFileItem = import.File().GetFileItem();
    CEmailFilterNode* pFilter = nullptr;
    CNode* pDelivery = nullptr;
    // Both items are picked by their class and not by their index, so the test says nothing about
    // the order in which the import places them.
    for (int i = 0; i < pFileItem->GetChildrenCount(0); ++i) {
        CNode* pChild = pFileItem->GetNode(i, 0);
        if (auto* p = dynamic_cast<CEmailFilterNode*>(pChild))
            pFilter = p;
        else if (dynamic_cast<CDeliveryNode*>(pChild))
            pDelivery = pChild;
    }
    ASSERT_NE(pFilter, nullptr);
    ASSERT_NE(pDelivery, nullptr);
    pFilter->MakeSureLoaded();
    EXPECT_EQ(pFilter->GetText(), "urgent");
    // The reply text, the reply action and the recipients arrive together with schema 1, so one
    // flag serves for all three.
    const bool schema1 = row.schema >= 1;
    EXPECT_EQ(pFilter->GetReplyText(), schema1 ? "Later" : "");
    EXPECT_EQ(pFilter->GetReplyAction(), schema1);
    EXPECT_EQ(pFilter->GetMatchType(), row.packed & 0xFF);
    EXPECT_TRUE(pFilter->IsFilterFlag(CEmailFilterNode::FF_TEST_TO));
    EXPECT_TRUE(pFilter->IsFilterFlag(CEmailFilterNode::FF_TEST_SUBJECT));
    EXPECT_TRUE(pFilter->IsFilterFlag(CEmailFilterNode::FF_TEST_BODY));
    EXPECT_FALSE(pFilter->IsFilterFlag(CEmailFilterNode::FF_TEST_FROM));
    EXPECT_EQ(static_cast<int>(pFilter->GetActionForNewMessages()), row.expectedAction);
    EXPECT_EQ(pFilter->GetSortingPriority(), row.expectedPriority);
    EXPECT_EQ(pFilter->GetTodoTimeout(), row.expectedTodo);
    // The recipe stores 2, but a record below 82 has no place for it and the item then shows 1.
    EXPECT_EQ(static_cast<int>(pFilter->GetSendConfirmation()), row.version >= 82 ? 2 : 1);
    EXPECT_EQ(pFilter->IsAutoConfirmDelivery(), row.version >= 88);
    // The recipients become delivery items once every delivery exists.
    const CDeliveryItemList& items = pFilter->GetForwardRecipients();
    // Schema 0 has no recipients, so the row ends here, before the entries are read.
    if (!schema1) {
        EXPECT_TRUE(items.empty());
        return;
    }
    // The address of a delivery the document keeps becomes that delivery's
    // entry; another stays a bare address with its name.
    ASSERT_EQ(items.size(), 2u);
    // The list holds pointers to its entries, hence the double access. The kind tells a linked
    // entry from a bare address, which has kind 0.
    EXPECT_EQ((*items.begin())->GetKind(), static_cast<int>(NT_DELIVERY));
    EXPECT_EQ((*items.begin())->GetEmail(), "eva@x.org");
    EXPECT_EQ((*items.begin())->GetName(), static_cast<CDeliveryNode*>(pDelivery)->GetName());
    EXPECT_EQ((*(items.begin() + 1))->GetKind(), 0);
    EXPECT_EQ((*(items.begin() + 1))->GetEmail(), "fred@y.org");
    EXPECT_EQ((*(items.begin() + 1))->GetName(), "Fred");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldEMailFilterLadder,
    ::testing::Values(
        // Schema 0 has neither reply nor recipients; schema 1 no action in P.
        FilterRow{"V78Schema0", 78, 0, 0x0000, 1, 5, 0}, FilterRow{"V78Schema1", 78, 1, 0x8000, 1, 5, 0},
        // Schema 2: 0x8000 is action 3, 0x0200 action 0, neither action 2.
        FilterRow{"V78Schema2Action3", 78, 2, 0x8000, 4, 5, 0}, FilterRow{"V78Schema2Action0", 78, 2, 0x0200, 1, 5, 0},
        FilterRow{"V78Schema2Action2", 78, 2, 0x0000, 3, 5, 0},
        // Schema 3 adds the priority; 79 the flag and timeout; 80 neither.
        FilterRow{"V79Schema3", 79, 3, 0x2400 | 0x0001, 3, 9, 6}, FilterRow{"V80Schema3", 80, 3, 0x2400, 3, 9, 0},
        FilterRow{"V81", 81, 3, 0x8000, 2, 0, 6}, FilterRow{"V82", 82, 3, 0x0200, 2, 0, 6},
        FilterRow{"V88", 88, 3, 0x2400, 2, 9, 6}, FilterRow{"V93", 93, 3, 0x2400, 2, 9, 6}),
    RowName<FilterRow>);

TEST(OldEMailFilterDamaged, AnUnknownMatchTypeOrActionIsAFaultNotASuccess)
{
    // Each round spoils one value only: a match type of 2 in the low byte, or an action of 7. The
    // item must be left out of the new file and be reported once, not imported with a value put in
    // its place.
    for (const std::string& bad : {std::string(R"("packed": 2)"), std::string(R"("action": 7)")}) {
        const std::string folder = testsupport::MakeTempFolder("filterbad");
        const std::string filter = R"({"kind": "emailfilter", "caption": "Bad", )" + bad + "}";
        convtest::BuildOldFile(MailRecipe(93, filter), folder + "/old.wd2");
        convtest::CImport import;
        import.Run(folder + "/old.wd2", folder + "/new.wd3");
        EXPECT_EQ(import.File().GetFileItem()->GetChildrenCount(0), 0) << bad;
        old_qb::CItemFaultInfoList faults;
        import.Converter().GetFaults(faults);
        EXPECT_EQ(faults.size(), 1u) << bad;
    }
}

// ---- Group deliveries and grid headers ------------------------------------------------------

struct GroupRow {
    std::string name;
    int version;
};

class OldGroupDelivery : public ::testing::TestWithParam<GroupRow> {};

// Ann's address stands in two deliveries, and the one that merely lists it comes first in the
// file. A link to the first match would therefore lead to "One" and fail the comparison of the
// IDs.
TEST_P(OldGroupDelivery, MembersLinkToTheDeliveriesOfTheirAddressesInTheReferencePhase)
{
    const int v = GetParam().version;
    const std::string folder = testsupport::MakeTempFolder("group");
    // Two deliveries list ann@x.org; the second has it as its default.
    const std::string first =
        R"({"kind": "delivery", "caption": "One", "first": "One", "addresses": ["one@x.org", "ann@x.org"],
        "default": "one@x.org"})";
    const std::string second =
        R"({"kind": "delivery", "caption": "Ann", "first": "Ann", "addresses": ["ann@x.org"], "default": "ann@x.org"})";
    // The object is left open here. The next statement adds the two further member lists that a
    // record below 77 has, or nothing, and closes it.
    std::string group = R"({"kind": "groupdelivery", "caption": "Team", "first": "Team", "notes": "n",
        "w": 5, "members": "Ann <ann@x.org>", "single": 1)";
    group += v < 77 ? R"(, "members2": "", "members3": "stranger@z.org"})" : R"(})";
    convtest::BuildOldFile(MailRecipe(v, first + "," + second + "," + group), folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNode* pFileItem = import.File().GetFileItem();
    ASSERT_EQ(pFileItem->GetChildrenCount(0), 3);
    // Index 1 is "Ann" and index 2 the group because the import keeps the order of the recipe.
    CNode* pAnn = pFileItem->GetNode(1, 0);
    auto* pGroup = dynamic_cast<CGroupDeliveryNode*>(pFileItem->GetNode(2, 0));
    ASSERT_NE(pGroup, nullptr);
    pGroup->MakeSureLoaded();
    EXPECT_EQ(pGroup->GetName(), "Team");
    EXPECT_TRUE(pGroup->GetSingleMessageFlag());
    const CDeliveryItemList& members = pGroup->GetRecipients();
    // Below 77 the members come from more than one list: one from "members", none from the empty
    // "members2" and one from "members3" make 2. From 77 there is only the first.
    ASSERT_EQ(members.size(), v < 77 ? 2u : 1u);
    const CDeliveryItem& ann = **members.begin();
    EXPECT_EQ(ann.GetEmail(), "ann@x.org");
    EXPECT_EQ(ann.GetName(), "Ann");
    // The entry refers to the delivery item itself through its ID. The stranger's address is in no
    // delivery, so that entry has a null ID and kind 0.
    EXPECT_EQ(ann.GetItemID(), pAnn->GetID());
    EXPECT_EQ(ann.GetKind(), static_cast<int>(NT_DELIVERY));
    if (v < 77) {
        const CDeliveryItem& stranger = **(members.begin() + 1);
        EXPECT_EQ(stranger.GetEmail(), "stranger@z.org");
        EXPECT_EQ(stranger.GetKind(), 0);
        EXPECT_TRUE(stranger.GetItemID().IsNull());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OldGroupDelivery,
                         ::testing::Values(GroupRow{"V76", 76}, GroupRow{"V77", 77}, GroupRow{"V88", 88},
                                           GroupRow{"V93", 93}),
                         RowName<GroupRow>);

struct GridRow {
    std::string name;
    std::string caption;
    std::string column;
    bool shown;
};

class OldGridHeaderCaption : public ::testing::TestWithParam<GridRow> {};

// This calls the caption test directly, without a file. An entry counts only if its whole name
// matches, so "To" is not found in "Reply To", nor "Subject" in "Subjects".
TEST_P(OldGridHeaderCaption, ShowsAColumnOnlyForAWholeEntryAndMinusHidesIt)
{
    const GridRow& row = GetParam();
    EXPECT_EQ(old_qb::GridCaptionShowsColumn(row.caption, row.column), row.shown);
}

// Entries are parted by "|" or a tab, and one without a sign is shown. Blanks around an entry
// don't matter, so " +Time " shows "Time", but a blank between sign and name does, so " + Time "
// doesn't. An empty column name is not shown even where an entry is a mere "+".
INSTANTIATE_TEST_SUITE_P(
    Rows, OldGridHeaderCaption,
    ::testing::Values(GridRow{"Plus", "+Subject|+From|-Cc", "From", true},
                      GridRow{"Minus", "+Subject|+From|-Cc", "Cc", false},
                      GridRow{"Bare", "Subject\tTo", "To", true},
                      GridRow{"PartOfAnEntry", "+Subject|+Reply To", "To", false},
                      GridRow{"PartOfAWord", "+Subjects", "Subject", false},
                      GridRow{"Blanks", " + Time | -Sent ", "Time", false},
                      GridRow{"BlanksAroundEntry", " +Time | -Sent ", "Time", true},
                      GridRow{"NotNamed", "+Subject", "From", false}, GridRow{"EmptyName", "+|", "", false}),
    RowName<GridRow>);

}  // namespace
