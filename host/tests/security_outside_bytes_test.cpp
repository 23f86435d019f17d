// Bytes from outside that could hide or lose something: an attachment whose
// name the file system cannot hold is saved under a shortened safe name that
// keeps its extension, and the item says so; bidirectional controls reach
// the terminal escaped; a POP3 message that never ends is refused before
// the memory it holds passes 1.2 times the cap.
#include "host/tests/qbx_run.h"
#include "postoffice/Mailer.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;

// ---- attachment names

struct NameCase {
    // Becomes the end of the gtest test name, so it has to be unique among the rows and hold only
    // letters and digits.
    const char* name;
    // Pasted unchanged after "Content-Disposition: ", so a row decides itself between a quoted
    // filename and the percent-coded filename* form.
    std::string header;   // the part's Content-Disposition
    std::string saved;    // the name it is saved under
    bool bTold;           // the item's text says it was renamed
};

// Holds a whole receiving side in this process, without qbx or a server: options, an open data
// file and one mail account for Bob, to whom the test message is addressed.
class SecurityOutsideNames : public ::testing::TestWithParam<NameCase> {
protected:
    SecurityOutsideNames()
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_sFolder + "/attachments");
        EXPECT_EQ(m_File.Create(m_sFolder + "/mail.wd3"), S_OK);
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetUserName("Bob");
        pAccount->SetAddress("bob@example.net");
        m_Accounts.AddAccount(std::move(pAccount));
        // The document is given only the address of the collection, which stays a member of the
        // fixture.
        m_File.GetDocument().SetMailAccounts(&m_Accounts);
    }
    // m_Accounts is declared after m_File and so destroyed before it. Taking the pointer back here
    // keeps the document from holding the address of a collection that is gone while it is itself
    // torn down.
    ~SecurityOutsideNames() override { m_File.GetDocument().SetMailAccounts(nullptr); }

    std::string m_sFolder = testsupport::MakeTempFolder("outsidenames");
    ui::CScopedHeadlessPrompt m_Prompt;
    testsupport::CFakeOptions m_Options;
    // Takes the address of m_Options, which must therefore be declared earlier and outlive it.
    CDataFileDocument m_File{&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CQBXMailAccountCollection m_Accounts;
};

TEST_P(SecurityOutsideNames, ThePartIsSavedUnderANameTheFileSystemHolds)
{
    // Only the Content-Disposition value differs between rows; the text part and the attached
    // bytes stay the same, so a difference in the result comes from the name.
    const std::string mime = "From: Eve <eve@example.net>\r\nTo: bob@example.net\r\nSubject: A file\r\n"
                             "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                             "--b\r\nContent-Type: text/plain\r\n\r\nSee the file.\r\n"
                             "--b\r\nContent-Type: application/octet-stream\r\nContent-Disposition: " +
                             GetParam().header +
                             "\r\nContent-Transfer-Encoding: base64\r\n\r\nZmlsZSBieXRlcw==\r\n--b--\r\n";
    const std::string path = m_sFolder + "/in.eml";
    testsupport::WriteFile(path, mime);
    CBRnMessage message;
    ASSERT_EQ(message.LoadFromFile(path), S_OK);
    message.put_ID("uid-1");
    CMailer mailer(&m_File.GetDocument());
    // The mailer is called directly with the parsed message, so the attachment takes the path from
    // parsed part to file on disk with no connection involved.
    CEmailNode* pItem = mailer.ReceiveAndSortMessage(message, m_Accounts.GetAccount(0).GetAccountID(), nullptr);
    ASSERT_NE(pItem, nullptr);
    // Nothing dropped: the one part is there under the safe name, with its bytes.
    ASSERT_EQ(pItem->GetAttachments().Count(), 1);
    // The real folder is read instead of the item's list of attachments. The map sorts the names,
    // so the order in which the directory gives them does not matter, and comparing it whole also
    // fails on an extra file or on changed bytes.
    const std::string folder = m_File.GetSaveLoad().GetNodeAttachmentFolder(pItem);
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = testsupport::ReadFile(entry.path().string());
    EXPECT_EQ(files, (std::map<std::string, std::string>{{GetParam().saved, "file bytes"}}));
    // 255 bytes is the usual Linux limit for one file name. The comparison above has already shown
    // that this is the name on disk.
    EXPECT_LE(GetParam().saved.size(), 255u);
    const std::string notice =
        "*** An attachment's name could not be stored as it came; it was saved as \"" + GetParam().saved + "\".";
    // Compared in both directions: a renamed attachment without the notice fails, and so does a
    // notice about a name that was kept.
    EXPECT_EQ(pItem->GetPlainText().find(notice) != std::string::npos, GetParam().bTold) << pItem->GetPlainText();
}

// Past the 255-byte limit by itself. With ".pdf" it makes 304 bytes, which are cut to 236 letters
// plus the four of the extension, 240 in all.
const std::string kLong(300, 'a');

// The shortened names all come to 240 bytes. An extension too long to keep is cut like the rest:
// "a." and 238 letters. A name is told as renamed only where the expected name differs from what
// the mail library hands over, so "folders", "nul" and "controls" expect no notice.
INSTANTIATE_TEST_SUITE_P(
    Names, SecurityOutsideNames,
    ::testing::Values(
        NameCase{"plain", "attachment; filename=\"report.pdf\"", "report.pdf", false},
        NameCase{"tooLong", "attachment; filename=\"" + kLong + ".pdf\"", std::string(236, 'a') + ".pdf", true},
        NameCase{"tooLongLetters",
                 // 150 two-byte letters: cut between letters, never inside one.
                 "attachment; filename*=utf-8''" + [] {
                     std::string name;
                     // Each round adds one letter of two bytes in percent coding, so the name is
                     // 300 bytes before its extension.
                     for (int i = 0; i < 150; ++i)
                         name += "%C3%A9";
                     return name;
                 }() + ".txt",
                 [] {
                     std::string name;
                     // 118 letters of two bytes are 236 bytes, and ".txt" brings them to 240, so
                     // the cut falls between two letters.
                     for (int i = 0; i < 118; ++i)
                         name += "\xC3\xA9";
                     return name;
                 }() + ".txt",
                 true},
        NameCase{"tooLongExtension", "attachment; filename=\"a." + kLong + "\"", "a." + std::string(238, 'a'), true},
        NameCase{"dotDot", "attachment; filename=\"..\"", "attachment", true},
        // The mail library keeps only the last part of a path, and drops controls.
        NameCase{"folders", "attachment; filename=\"../../.profile\"", ".profile", false},
        NameCase{"nul", "attachment; filename*=utf-8''a%00b.txt", "a", false},
        NameCase{"controls", "attachment; filename*=utf-8''a%07b%1B%0Ac.txt", "abc.txt", false},
        NameCase{"bidiOverride", "attachment; filename*=utf-8''invoice%E2%80%AEfdp.exe", "invoice_fdp.exe", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- bidirectional controls on the terminal

struct BidiCase {
    const char* name;
    std::string text;
    // What show prints, without the newline that the test adds.
    std::string shown;
};

class SecurityOutsideBidi : public ::testing::TestWithParam<BidiCase> {};

// The caption is stored by one process and printed by another, so it passes through the data file
// on its way. The whole output is compared, which leaves no room for a raw control beside the
// escaped one.
TEST_P(SecurityOutsideBidi, ReachesTheTerminalEscapedLikeTheOtherControls)
{
    const std::string file = testsupport::MakeTempFolder("outsidebidi") + "/items.wd3";
    ASSERT_EQ(qbxtest::RunQbx({"new", file}).code, 0);
    qbxtest::Result added = qbxtest::RunQbx({"add", file, "--caption", GetParam().text, "--kind", "topic"});
    ASSERT_EQ(added.code, 0) << added.output;
    qbxtest::Result shown = qbxtest::RunQbx({"show", file, qbxtest::Trim(added.output)});
    ASSERT_EQ(shown.code, 0) << shown.output;
    EXPECT_EQ(shown.output, GetParam().shown + "\n");
}

// Some literals are split because a hex escape swallows every hex digit after it: "\xAE" followed
// directly by "fd" would be read as one escape. The last row holds right-to-left letters, which
// must come through unchanged, since only the controls are escaped.
INSTANTIATE_TEST_SUITE_P(
    Controls, SecurityOutsideBidi,
    ::testing::Values(BidiCase{"override", "invoice_\xE2\x80\xAE" "fdp.exe", "invoice_\\u202Efdp.exe"},
                      BidiCase{"embedding", "a\xE2\x80\xAA" "b\xE2\x80\xAC", "a\\u202Ab\\u202C"},
                      BidiCase{"isolates", "a\xE2\x81\xA6" "b\xE2\x81\xA9", "a\\u2066b\\u2069"},
                      BidiCase{"otherControl", "a\x1B[2Jb", "a\\e[2Jb"},
                      BidiCase{"lettersStay", "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
                               "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a message that never ends

// A POP3 server with one message of the claimed size, whose lines never end.
class CEndlessPop3Server {
public:
    explicit CEndlessPop3Server(std::size_t claimed) : m_nPort(mailtest::FindFreePort())
    {
        // The block is 256 lines of 1024 bytes, 256 KiB a send. RETR repeats it without the
        // closing line of a single dot, so only the client can end the transfer. When it hangs up,
        // sendall raises OSError, which is caught, and the server takes the next connection. The
        // claimed size is only repeated in LIST and STAT and does not limit what is sent.
        m_pProcess = std::make_unique<testsupport::CChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", "-c",
            "import socket, sys\n"
            "s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
            "s.bind(('127.0.0.1', int(sys.argv[1]))); s.listen(4); print('ready', flush=True)\n"
            "block = (b'x' * 1022 + b'\\r\\n') * 256\n"
            "while True:\n"
            "    c, _ = s.accept(); f = c.makefile('rb')\n"
            "    c.sendall(b'+OK ready\\r\\n')\n"
            "    try:\n"
            "        for line in f:\n"
            "            word = line.split(b' ')[0].strip().upper()\n"
            "            if word == b'CAPA': c.sendall(b'+OK\\r\\nUSER\\r\\nUIDL\\r\\n.\\r\\n')\n"
            "            elif word == b'LIST': c.sendall(b'+OK\\r\\n1 ' + sys.argv[2].encode() + b'\\r\\n.\\r\\n')\n"
            "            elif word == b'UIDL': c.sendall(b'+OK\\r\\n1 endless\\r\\n.\\r\\n')\n"
            "            elif word == b'STAT': c.sendall(b'+OK 1 ' + sys.argv[2].encode() + b'\\r\\n')\n"
            "            elif word == b'RETR':\n"
            "                c.sendall(b'+OK\\r\\nSubject: endless\\r\\n\\r\\n')\n"
            "                while True: c.sendall(block)\n"
            "            elif word == b'QUIT': c.sendall(b'+OK bye\\r\\n'); break\n"
            "            elif word in (b'STLS', b'AUTH'): c.sendall(b'-ERR no\\r\\n')\n"
            "            else: c.sendall(b'+OK\\r\\n')\n"
            "    except OSError: pass\n"
            "    c.close()\n",
            std::to_string(m_nPort), std::to_string(claimed)});
        // Waits until the script is listening, so the session below cannot connect too early.
        if (m_pProcess->ReadLine() != "ready")
            throw std::runtime_error("the endless POP3 server did not start");
    }
    int GetPort() const { return m_nPort; }

private:
    int m_nPort;
    std::unique_ptr<testsupport::CChildProcess> m_pProcess;
};

// The process's resident and peak resident memory, in bytes.
std::pair<std::size_t, std::size_t> ResidentMemory()
{
    // The lines look like "VmRSS:   1234 kB". Both labels are six characters long; stoull skips
    // the blanks and stops before the unit, and the factor turns KiB into bytes.
    std::ifstream status("/proc/self/status");
    // A value whose line is missing stays zero; with no peak found, the test's lower bound on
    // growth fails.
    std::size_t rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::stoull(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stoull(line.substr(6)) * 1024;
    }
    return {rss, peak};
}

// 48 MiB, or 50331648 bytes: large enough that the fifth allowed on top, about 9.6 MiB, leaves
// room for the ordinary small allocations of the process.
constexpr std::size_t kCap = 48u << 20;

struct EndlessCase {
    const char* name;
    std::size_t claimed;   // the size LIST gives
};

class SecurityOutsideEndless : public ::testing::TestWithParam<EndlessCase> {};

// The mail library runs inside the test process here, not in a qbx, so the figures under
// /proc/self are those of the code reading the message. The server is a child process and does not
// count.
TEST_P(SecurityOutsideEndless, IsRefusedWithinItsMemory)
{
    CEndlessPop3Server server(GetParam().claimed);
    CBRnPOP3Account account;
    ASSERT_EQ(account.put_Server("127.0.0.1"), S_OK);
    ASSERT_EQ(account.put_Port(server.GetPort()), S_OK);
    ASSERT_EQ(account.put_UserName("ada"), S_OK);
    ASSERT_EQ(account.put_Password("pass"), S_OK);
    ASSERT_EQ(account.put_TlsMode(CBRnTlsMode::ByPort), S_OK);
    // The server answers STLS with -ERR, so the log-in has to be allowed in clear to reach the
    // message at all.
    ASSERT_EQ(account.put_AllowPlainPassword(true), S_OK);
    ASSERT_EQ(account.put_ConnectionTimeout(20000), S_OK);
    std::unique_ptr<CBRnReceivingSession> session;
    ASSERT_EQ(account.StartSession(session), S_OK) << account.get_ConnectionError();
    // Set before the fetch, because the cap has to be known while the message is being read.
    ASSERT_EQ(session->put_MaxMessageBytes(kCap), S_OK);
    long count = 0;
    ASSERT_EQ(session->get_CountOfMessages(count), S_OK);
    // Makes sure the message is there, so the failure expected below comes from fetching it and
    // not from an empty mailbox.
    ASSERT_EQ(count, 1);

    // The peak counts from here.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::size_t before = ResidentMemory().first;
    // The peak may have moved a little since the reset, so 1 MiB is allowed. If it were still high
    // from an earlier row, the growth measured below would be wrong.
    ASSERT_LE(ResidentMemory().second, before + (1u << 20)) << "the peak did not reset";
    std::unique_ptr<CBRnMessage> message;
    EXPECT_TRUE(FAILED(session->GetMailMessage(1, CBRnFetch::WholeMessage, message)));
    // A refused fetch hands over nothing, not the part read so far.
    EXPECT_FALSE(message);
    // The peak and not the present size, since the memory may already have been given back when
    // the call returns.
    const std::size_t peak = ResidentMemory().second;
    EXPECT_GT(peak - before, kCap / 2) << "the message was not read up to its cap";
    // At most 57.6 MiB of growth. A buffer copied from 32 to 64 MiB would for a moment hold both,
    // at least 64 MiB in use, and fail here. The lower bound of 24 MiB shows that the reading
    // really went on, so an early failure does not pass for a refusal at the cap.
    EXPECT_LE(peak - before, kCap + kCap / 5) << "peak " << (peak - before) / 1024 << " KiB over " << kCap / 1024;
}

// All three claims are below kCap (100, 45298476 and 12583912 bytes), so none can be refused for
// its announced size. The reader has to notice that more arrives than was claimed, whether its
// first estimate was tiny, a quarter of the cap or close to it.
INSTANTIATE_TEST_SUITE_P(Claims, SecurityOutsideEndless,
                         ::testing::Values(EndlessCase{"small", 100}, EndlessCase{"nearTheCap", kCap / 10 * 9},
                                           EndlessCase{"aQuarter", kCap / 4 + 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
