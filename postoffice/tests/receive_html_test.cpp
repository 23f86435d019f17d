// HTML mail received from a real dovecot is found by the words of its body:
// an HTML-only message, plain text with an HTML alternative (a phrase only
// the HTML holds) and HTML with an inline picture, searched by qbx in a
// process of its own in the saved file.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Mailer.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

namespace {

// Ends without the blank line that closes a mail header: the subject line and the Content-Type at
// the start of each row's body still follow.
const char* const kHeader = "From: Sender <sender@example.org>\r\nTo: me@example.org\r\n"
                            "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\nMIME-Version: 1.0\r\n";

struct HtmlMailRow {
    const char* name;
    // Differs from row to row, as it is what identifies the hit in qbx's output.
    const char* subject;
    const char* body;     // after the common header lines and the subject
    const char* phrase;   // words only the HTML holds
};

// In the first two rows a tag stands inside the phrase: <b>heron</b> stands must be found as
// "heron stands". No phrase occurs in another row's message, so each search has one right answer.
const HtmlMailRow kRows[] = {
    {"HtmlOnly", "Only HTML",
     "Content-Type: text/html; charset=utf-8\r\n\r\n<html><body><p>The <b>heron</b> stands in the "
     "reeds</p></body></html>\r\n",
     "heron stands"},
    {"PlainWithHtmlAlternative", "Alternative",
     "Content-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n--alt\r\nContent-Type: text/plain\r\n\r\n"
     "the plain words\r\n--alt\r\nContent-Type: text/html\r\n\r\n<p>an <i>otter</i> swims "
     "upstream</p>\r\n--alt--\r\n",
     "otter swims"},
    {"HtmlWithInlinePicture", "Inline picture",
     "Content-Type: multipart/related; boundary=\"rel\"\r\n\r\n--rel\r\nContent-Type: text/html\r\n\r\n"
     "<p>a <img src=\"cid:dot@example.org\"> kingfisher dives</p>\r\n--rel\r\nContent-Type: image/png; "
     "name=\"dot.png\"\r\nContent-ID: <dot@example.org>\r\nContent-Disposition: inline; filename=\"dot.png\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk"
     "+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\n--rel--\r\n",
     "kingfisher dives"},
};

TEST(MailerHtmlSearchable, QbxSearchFindsAPhraseOfEveryHtmlBody)
{
    mailtest::CDovecotServer server;
    server.AddUser("html", "Pa55-word");
    // Each letter is the common header, its subject line and the row's body, in that order,
    // because the blank line inside the body ends the header.
    for (const HtmlMailRow& row : kRows)
        server.AddMessage("html", std::string(kHeader) + "Subject: " + row.subject + "\r\n" + row.body);
    const std::string data = testsupport::MakeTempFolder("htmlmail");
    const std::string path = data + "/Mail.wd3";
    testsupport::CFakeOptions options;
    // Stays open while qbx searches, so the search can find only what Save has put into the file.
    CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
    ASSERT_EQ(file.Create(path), S_OK);
    CQBXMailAccountCollection accounts;
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Html");
    pAccount->SetIncomingServer("127.0.0.1");
    pAccount->SetIncomingPort(server.GetPort());
    pAccount->SetIncomingLogin("html");
    pAccount->SetIncomingPassword("Pa55-word");
    pAccount->SetRememberIncomingPassword(true);
    accounts.AddAccount(std::move(pAccount));
    file.GetDocument().SetMailAccounts(&accounts);
    ui::CRecordingFrame frame;
    {
        // In a block of its own: the mailer works on the document and the frame and has to go
        // before them.
        CMailer mailer(&file.GetDocument());
        mailer.SetDataDirectory(data + "/");
        mailer.SetQBXFrame(&frame);
        mailer.ReceiveMessages(&accounts.GetAccount(0), false);
        // Also true after a receipt that failed, hence the check of HasTransferFailed below.
        ASSERT_TRUE(wintypes::PumpUntil([&mailer] { return !mailer.IsReceivingMessages(); }, 120000));
        wintypes::PumpMessages();
        EXPECT_FALSE(mailer.HasTransferFailed());
        ASSERT_EQ(file.Save(), S_OK);
    }
    // accounts is destroyed before file, so the document must not keep the pointer.
    file.GetDocument().SetMailAccounts(nullptr);

    for (const HtmlMailRow& row : kRows) {
        std::string output;
        // The words are searched once as a phrase and once without the option; both ways must give
        // the same single message.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{QBX_PROGRAM, "search", "--phrase", row.phrase, path},
              std::vector<std::string>{QBX_PROGRAM, "search", row.phrase, path}}) {
            ASSERT_EQ(testsupport::RunProcess(args, &output), 0) << row.name << ": " << output;
            const std::vector<std::string> lines = testsupport::SplitLines(output);
            // One line for three messages in the file shows that the other two did not match; the
            // subject then shows that the right one did.
            ASSERT_EQ(lines.size(), 1u) << row.name << ": " << output;
            EXPECT_NE(lines[0].find(row.subject), std::string::npos) << row.name << ": " << output;
        }
    }
}

}  // namespace
