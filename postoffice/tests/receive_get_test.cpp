// The files of a mail received from a real dovecot, taken out by qbx in
// processes of their own: qbx show lists them by number, qbx get writes each
// by its number or its name, and the bytes are those Python's email package
// decodes from the same message.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/pythonmail.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Mailer.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two attachments in two transfer encodings. The second name is percent-encoded UTF-8, so
// Gr%C3%BC%C3%9Fe.txt must come out as Grüße.txt. In the quoted-printable part =0D=0A is content,
// while the line break before --mix-- belongs to the boundary; a decoder that mixes the two up
// adds or loses bytes.
const char kMessage[] =
    "From: Sender <sender@example.org>\r\nTo: me@example.org\r\nSubject: Two files\r\n"
    "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"mix\"\r\n\r\n"
    "--mix\r\nContent-Type: text/plain\r\n\r\nThe files are attached.\r\n"
    "--mix\r\nContent-Type: image/png\r\nContent-Disposition: attachment; filename=\"dot.png\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\n"
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==\r\n"
    "--mix\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Disposition: attachment; filename*=utf-8''Gr%C3%BC%C3%9Fe.txt\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\nline one=0D=0Aline two =C3=A9=0D=0A\r\n--mix--\r\n";

// The shell takes the program as $0 and the arguments as $@, so a name with spaces or non-ASCII
// letters needs no quoting. exec puts qbx in the shell's place, which makes the exit code qbx's
// own, and 2>&1 adds its error text to the returned output.
std::string QbxRun(const std::vector<std::string>& args, int& code)
{
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    code = testsupport::RunProcess(argv, &output);
    return output;
}

TEST(QbxGetMailAttachment, WritesEachFileByNumberOrNameAsPythonDecodesIt)
{
    mailtest::CDovecotServer server;
    server.AddUser("files", "Pa55-word");
    server.AddMessage("files", kMessage);
    const std::string data = testsupport::MakeTempFolder("mailfiles");
    const std::string path = data + "/Mail.wd3";
    testsupport::CFakeOptions options;
    // Kept outside the block: the document, the mailer and the accounts are gone at its end, and
    // the id is what the qbx runs need of them.
    std::string id;
    {
        CDataFileDocument file(&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller);
        ASSERT_EQ(file.Create(path), S_OK);
        CQBXMailAccountCollection accounts;
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName("Files");
        pAccount->SetIncomingServer("127.0.0.1");
        pAccount->SetIncomingPort(server.GetPort());
        pAccount->SetIncomingLogin("files");
        pAccount->SetIncomingPassword("Pa55-word");
        pAccount->SetRememberIncomingPassword(true);
        accounts.AddAccount(std::move(pAccount));
        file.GetDocument().SetMailAccounts(&accounts);
        ui::CRecordingFrame frame;
        {
            CMailer mailer(&file.GetDocument());
            mailer.SetDataDirectory(data + "/");
            mailer.SetQBXFrame(&frame);
            mailer.SetFiledListener([](const std::string&) {});
            mailer.ReceiveMessages(&accounts.GetAccount(0), false);
            // ReceiveMessages returns while the receipt is still under way; its filing needs this
            // thread's messages pumped.
            ASSERT_TRUE(wintypes::PumpUntil([&mailer] { return !mailer.IsReceivingMessages(); }, 120000));
            wintypes::PumpMessages();
        }
        // A depth-first walk that ends at the first e-mail item; with one message received, which
        // one comes first does not matter.
        std::vector<CNode*> stack{file.GetFileItem()};
        while (!stack.empty() && id.empty()) {
            CNode* pNode = stack.back();
            stack.pop_back();
            if (auto* pMail = dynamic_cast<CEmailNode*>(pNode))
                id = pMail->GetID().GetIDString();
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetChildren(0).GetNode(i));
        }
        ASSERT_EQ(file.Save(), S_OK);
        // The accounts were declared after the document and are destroyed before it, so its
        // pointer to them is cleared first.
        file.GetDocument().SetMailAccounts(nullptr);
    }
    ASSERT_FALSE(id.empty());

    const mailtest::CPythonReading python = mailtest::CPythonReading::OfBytes(kMessage, data);
    ASSERT_EQ(python.GetAttachmentCount(), 2);
    int code = 0;
    const std::string shown = QbxRun({"show", path, id}, code);
    ASSERT_EQ(code, 0) << shown;
    // Python's keys count from 0 and qbx from 1: att0 is listed as "Attachment 1: dot.png".
    for (int n = 0; n < 2; ++n) {
        const std::string name = python.Get("att" + std::to_string(n) + ":filename");
        EXPECT_NE(shown.find("Attachment " + std::to_string(n + 1) + ": " + name + "\n"), std::string::npos) << shown;
        // Each run writes a file of its own, such as out-0-number and out-0-name, so that a file
        // from the first run cannot pass for the second's.
        for (const std::string& which : {std::to_string(n + 1), name}) {
            const std::string out = data + "/out-" + std::to_string(n) + "-" + (which == name ? "name" : "number");
            const std::string written = QbxRun({"get", path, id, "--attachment", which, "--out", out}, code);
            ASSERT_EQ(code, 0) << written;
            // Compared inside EXPECT_TRUE so that a failure does not print the picture's bytes.
            EXPECT_TRUE(testsupport::ReadFile(out) == python.Get("att" + std::to_string(n) + ":content"))
                << which << ": not the bytes Python decodes";
        }
    }
    // Without a choice among two, and with a name it does not carry, nothing
    // is written.
    EXPECT_EQ((QbxRun({"get", path, id, "--out", data + "/none"}, code), code), 1);
    // The comma makes qbx run before code is read. 3 is one past the last attachment.
    EXPECT_EQ((QbxRun({"get", path, id, "--attachment", "3", "--out", data + "/none"}, code), code), 1);
    EXPECT_FALSE(testsupport::FileExists(data + "/none"));
}

}  // namespace
