// Mail that no one here wrote: the messages of Python's own e-mail test
// suite (Debian's libpython3.11-testsuite), served by a real dovecot on
// 127.0.0.1 and received into a data file. Each filed item is held against
// what Python's email package (policy.default) reads from the same bytes; a
// field that differs must be a row of the table of known differences, and a
// row whose field agrees fails too, so that fixes show as well as faults.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Mailer.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The messages are read from the installed package; SetUp checks that the expected number of them
// is there.
constexpr const char* kCorpus = "/usr/lib/python3.11/test/test_email/data";

// Two digits make one byte, so "4a6f" gives "Jo"; a single digit left at the end is ignored. A
// pair that starts with no hex digit makes std::stoi throw, which ends the test with an error.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Gives the digest as lower-case hex, the form that is compared with the value from the Python
// script.
std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xAF is written "af".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

// The fields compared, each as one text (lists joined by line ends).
using Fields = std::map<std::string, std::string>;

// Python's reading of each message, in the order of the files.
std::vector<Fields> ReadWithPython(const std::vector<std::string>& paths)
{
    // The script writes one field a line, as a key, a tab and the value in hex. The hex lets a
    // value hold tabs and line ends of its own.
    const std::string output = testsupport::MakeTempFolder("python") + "/read.txt";
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(POSTOFFICE_TEST_DATA) + "/read_corpus.py"};
    argv.insert(argv.end(), paths.begin(), paths.end());
    // The program's output goes to the same file that is read below, so after a failure it serves
    // as the error text.
    if (mailtest::RunProgram(argv, output) != 0)
        throw std::runtime_error("read_corpus.py failed: " + testsupport::ReadFile(output));
    std::vector<Fields> out;
    Fields* pCurrent = nullptr;
    std::istringstream lines(testsupport::ReadFile(output));
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        // A line without a tab is no field and is passed over.
        if (tab == std::string::npos)
            continue;
        const std::string key = line.substr(0, tab);
        const std::string value = FromHex(line.substr(tab + 1));
        if (key == "file") {
            // A "file" line begins the next message. Adding an element may move the earlier ones
            // in memory, but the pointer is set to the new last element each time, so it stays
            // good until the next "file" line.
            pCurrent = &out.emplace_back();
            continue;
        }
        if (!pCurrent)
            continue;
        // The name and the digest of an attachment are two lines but go into one field: the name
        // starts a line and the digest is added after a blank. This needs each name to come before
        // its digest. Other keys that repeat, such as one for each inner message, are joined by
        // line ends.
        std::string& field = (*pCurrent)[key == "att-name" || key == "att-sha256" ? "attachments" : key];
        if (key == "att-sha256")
            field += " " + value;
        else
            field += (field.empty() ? "" : "\n") + value;
    }
    return out;
}

// Line ends as LF, no trailing white space at the end of the text.
std::string NormalText(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF pair is skipped and its LF is copied in the next round; a CR alone
        // becomes LF. So "a\r\nb\rc \n" gives "a\nb\nc" once the end is trimmed.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i] == '\r' ? '\n' : text[i]);
    }
    // The cast is needed because std::isspace is undefined for negative values, which a char above
    // 127 can have.
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back())))
        out.pop_back();
    return out;
}

// Runs of white space as one blank, none at the ends.
std::string Folded(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // A blank is added only after some other character, so white space at the start leaves
            // nothing and a run leaves one: "  a \r\n\tb " gives "a b". This also undoes the
            // folding of long header lines.
            if (!out.empty() && out.back() != ' ')
                out.push_back(' ');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The bare addresses of a header text, lower case, one a line.
std::string Addresses(const std::string& text)
{
    // Starts with one empty entry, so the first address has a place to go before any separator is
    // met.
    std::vector<std::string> entries(1);
    bool quoted = false;
    int comment = 0;
    for (char c : text) {
        if (c == '"' && comment == 0)
            quoted = !quoted;
        else if (c == '(' && !quoted)
            ++comment;
        else if (c == ')' && !quoted && comment > 0)
            --comment;
        else if ((c == ',' || c == ';') && !quoted && comment == 0)
            entries.emplace_back();
        else if (comment == 0)
            entries.back().push_back(c);
    }
    std::string out;
    for (std::string entry : entries) {
        // A group's name goes before a colon.
        if (const size_t colon = entry.find(':');
            colon != std::string::npos && entry.find('"') == std::string::npos && entry.find('<') > colon)
            entry.erase(0, colon + 1);
        std::string address;
        // The last "<" is taken, since a display name may hold one as well.
        const size_t open = entry.rfind('<');
        if (open != std::string::npos && entry.find('>', open) != std::string::npos)
            address = entry.substr(open + 1, entry.find('>', open) - open - 1);
        else if (entry.find('@') != std::string::npos && entry.find('"') == std::string::npos)
            address = Folded(entry);
        else if (entry.find('"') == std::string::npos && Folded(entry).find(' ') == std::string::npos)
            address = Folded(entry);   // a local name alone
        // An entry with no address, such as "<>" or several words without an "@", adds nothing.
        if (address.empty())
            continue;
        // Upper and lower case are not counted as a difference between the two readings.
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out += (out.empty() ? "" : "\n") + address;
    }
    return out;
}

// What the filed item holds, in the fields Python's reading gives.
Fields ReadItem(CEmailNode& item)
{
    // Most fields are set only when they hold something, because the test treats a missing field
    // and an empty one alike.
    Fields out;
    if (!item.GetSubject().empty())
        out["subject"] = Folded(item.GetSubject());
    for (const auto& [key, text] : {std::pair<const char*, std::string>{"from", item.GetFrom()},
                                    {"to", item.GetTo()}, {"cc", item.GetCC()}})
        if (std::string addresses = Addresses(text); !addresses.empty())
            out[key] = addresses;
    // An item has a time in every case, so this field is set even for a message without a date;
    // the test handles that case on its own.
    out["date"] = std::to_string(item.GetTime().GetTime());
    // An item gives either its HTML or its plain text, not both, which is why Expected drops the
    // plain text of a message that has HTML.
    if (item.GetNodeType() == NT_EMAIL_10) {
        std::string html;
        item.GetData().GetHTMLData(html);
        out["html"] = NormalText(html);
    } else if (std::string text = NormalText(item.GetPlainText()); !text.empty()) {
        out["plain"] = text;
    }
    std::string attachments;
    // Each line is the file's name and digest, in the form ReadWithPython builds. Both come from
    // the file on disk, so a wrong name shows as well as wrong bytes.
    for (CTXAttachments::Itr it(&item.GetAttachments()); it.IsValid(); it.Next()) {
        const std::string path = it.Current()->GetFilePath();
        attachments += (attachments.empty() ? "" : "\n") + fs::path(path).filename().string() + " " +
                       Sha256(testsupport::ReadFile(path));
    }
    if (!attachments.empty())
        out["attachments"] = attachments;
    std::string inner;
    // Only direct children that are mails are taken, one line for each, in their order in the
    // tree.
    for (int i = 0; i < item.GetChildrenCount(); ++i)
        if (auto* pChild = dynamic_cast<CEmailNode*>(item.GetChildren(0).GetNode(i)))
            inner += (inner.empty() ? "" : "\n") + Folded(pChild->GetSubject());
    if (!inner.empty())
        out["inner-subject"] = inner;
    if (item.IsMalformed())
        out["malformed"] = "yes";
    return out;
}

// Python's fields as the item would hold them: texts without trailing
// blanks, subjects folded.
Fields Expected(Fields python)
{
    // Each field is looked up with count first, because the [] of a map would add an empty one.
    if (python.count("subject"))
        python["subject"] = Folded(python["subject"]);
    // A subject of nothing but white space is empty once folded. It is dropped because ReadItem
    // leaves out empty subjects.
    if (python.count("subject") && python["subject"].empty())
        python.erase("subject");
    if (python.count("inner-subject")) {
        // Each line is folded on its own. Folding the whole text would turn the line ends between
        // the subjects into blanks and run "A" and "B" together as "A B".
        std::istringstream lines(python["inner-subject"]);
        std::string joined;
        for (std::string line; std::getline(lines, line);)
            joined += (joined.empty() ? "" : "\n") + Folded(line);
        python["inner-subject"] = joined;
    }
    // An HTML body makes an HTML item; its plain alternative is not kept.
    if (python.count("html"))
        python.erase("plain");
    for (const char* key : {"plain", "html"})
        if (python.count(key)) {
            // A body of white space alone becomes empty here and counts as no body.
            python[key] = NormalText(python[key]);
            if (python[key].empty())
                python.erase(key);
        }
    return python;
}

// A field where the filed item knowingly differs from Python's reading.
struct KnownDifference {
    // File and field together name the difference, the file without its folder. The reason is for
    // the reader and is not compared.
    const char* file;
    const char* field;
    const char* why;
};

const KnownDifference kKnown[] = {
    {"msg_15.txt", "attachments",
     "one boundary serves the outer and the inner multipart: Python ends the message at the first closing "
     "delimiter and loses the picture that follows it; GMime reads on and the picture is filed"},
    {"msg_45.txt", "plain",
     "a PGP/MIME signed message: the status lines of its signature (here: not checked, the document has no "
     "PGP provider) follow the signed text"},
};

// The accounts are declared after the document and so destroyed before it, which is why TearDown
// takes them from the document first.
class MailerReceiveCorpus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This state is static, so an earlier test in the same process may have left it set.
        CMailAborter::ResetAborter();
        // Only names that begin with "msg_" are messages; other files in the folder are not
        // served.
        for (const auto& entry : fs::directory_iterator(kCorpus))
            if (entry.path().filename().string().rfind("msg_", 0) == 0)
                m_Paths.push_back(entry.path().string());
        // A directory is listed in no fixed order. The test matches the message with index n to
        // the path at n - 1, so the paths are sorted before they are given to the server.
        std::sort(m_Paths.begin(), m_Paths.end());
        ASSERT_EQ(m_Paths.size(), 47u) << "libpython3.11-testsuite is not installed";
        m_Server.AddUser("corpus", "Pa55-word");
        for (const std::string& path : m_Paths)
            m_Server.AddMessage("corpus", testsupport::ReadFile(path));
        ASSERT_EQ(m_File.Create(m_sData + "/Corpus.wd3"), S_OK);
        m_File.GetDocument().SetMailAccounts(&m_Accounts);
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName("Corpus");
        pAccount->SetIncomingServer("127.0.0.1");
        pAccount->SetIncomingPort(m_Server.GetPort());
        pAccount->SetIncomingLogin("corpus");
        pAccount->SetIncomingPassword("Pa55-word");
        // With the password kept in the account, the receipt has no need to ask for one.
        pAccount->SetRememberIncomingPassword(true);
        // The messages stay on the server, so the second receipt finds all of them again and has
        // to recognise them.
        pAccount->SetStoreMessagesOnServer(true);
        pAccount->SetTimeout(20000);
        m_Accounts.AddAccount(std::move(pAccount));
        m_pMailer = std::make_unique<CMailer>(&m_File.GetDocument());
        m_pMailer->SetDataDirectory(m_sData + "/");
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    void TearDown() override
    {
        // The mailer goes first, since it was given pointers to both the document and the frame.
        m_pMailer.reset();
        m_File.GetDocument().SetMailAccounts(nullptr);
    }

    void Receive()
    {
        m_pMailer->ReceiveMessages(&m_Accounts.GetAccount(0), false);
        // The transfer reports by window messages, so they have to be pumped while waiting; a
        // receipt that does not end within the limit fails here.
        ASSERT_TRUE(wintypes::PumpUntil([this] { return !m_pMailer->IsReceivingMessages(); }, 120000));
        // Handles what was still queued when the transfer ended, so that the tree is complete
        // before it is read.
        wintypes::PumpMessages();
    }

    // The received items (not the messages attached to them), by index.
    std::map<int, CEmailNode*> Received()
    {
        // The map sorts by index, so the order in which the tree is walked does not matter. Two
        // items with the same index would leave one entry, which the test notices by the count.
        std::map<int, CEmailNode*> out;
        std::vector<CNode*> stack{m_File.GetFileItem()};
        while (!stack.empty()) {
            CNode* pNode = stack.back();
            stack.pop_back();
            if (auto* pMail = dynamic_cast<CEmailNode*>(pNode)) {
                if (pMail->GetMessageIndex() > 0)
                    out[pMail->GetMessageIndex()] = pMail;
                // The walk does not go below a mail, so messages attached to it are not taken for
                // received ones.
                continue;
            }
            for (int i = 0; i < pNode->GetChildrenCount(); ++i)
                stack.push_back(pNode->GetChildren(0).GetNode(i));
        }
        return out;
    }

    mailtest::CDovecotServer m_Server;
    std::vector<std::string> m_Paths;
    std::string m_sData = testsupport::MakeTempFolder("corpus");
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CQBXMailAccountCollection m_Accounts;
    ui::CRecordingFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
};

TEST_F(MailerReceiveCorpus, EveryMessageIsFiledAsPythonReadsItOrAsTheTableOfKnownDifferencesSays)
{
    // Taken on both sides of the receipt, as bounds for the time given to messages without a
    // readable date.
    const std::int64_t before = std::time(nullptr);
    Receive();
    const std::int64_t after = std::time(nullptr);
    EXPECT_FALSE(m_pMailer->HasTransferFailed());

    const std::map<int, CEmailNode*> items = Received();
    ASSERT_EQ(items.size(), m_Paths.size()) << "every message is filed, each under an index of its own";
    // Python reads the bytes as the server sent them, kept as each item's
    // source.
    std::vector<std::string> sources;
    // The items come in the order of their indices, so the sources, and Python's readings of them,
    // have the same order.
    for (const auto& [index, pItem] : items) {
        ASSERT_TRUE(fs::exists(pItem->GetEMLFilePath())) << index;
        sources.push_back(pItem->GetEMLFilePath());
    }
    // One run of the script reads all the messages; the count checked next guards the match by
    // position.
    const std::vector<Fields> python = ReadWithPython(sources);
    ASSERT_EQ(python.size(), items.size());
    std::set<std::pair<std::string, std::string>> known;
    for (const KnownDifference& row : kKnown)
        if (*row.file)
            known.insert({row.file, row.field});
    // Collects the rows of the table that were met, to find later those that no message used.
    std::set<std::pair<std::string, std::string>> seen;
    size_t n = 0;
    for (const auto& [index, pItem] : items) {
        // The counter goes up here, so below it is the message's number and n - 1 its place in the
        // vectors. The first item takes m_Paths[0] and must have index 1.
        const std::string file = fs::path(m_Paths[n++]).filename().string();
        ASSERT_EQ(index, static_cast<int>(n)) << file;
        // POP3 serves lines ending in CR LF.
        EXPECT_TRUE(NormalText(testsupport::ReadFile(pItem->GetEMLFilePath())) ==
                    NormalText(testsupport::ReadFile(m_Paths[n - 1])))
            << file << ": the source is not the message as it was served";
        Fields expected = Expected(python[n - 1]);
        Fields got = ReadItem(*pItem);
        // Without a date that reads, the item has the time of its receipt.
        if (!expected.count("date")) {
            // The receipt's time can't be compared with anything from Python, so it is checked
            // against the bounds and then taken out of the comparison.
            const std::int64_t time = std::stoll(got["date"]);
            EXPECT_TRUE(time >= before && time <= after) << file << ": " << time;
            got.erase("date");
        }
        // The fields of both sides are joined, so one that only Python or only the item has is
        // compared too, against an empty text.
        std::set<std::string> keys;
        for (const auto& [key, value] : expected)
            keys.insert(key);
        for (const auto& [key, value] : got)
            keys.insert(key);
        for (const std::string& key : keys) {
            // The [] adds an empty text where a side lacks the field; both maps are copies for
            // this message, so that does no harm.
            const bool bSame = expected[key] == got[key];
            const bool bKnown = known.count({file, key}) != 0;
            if (bKnown)
                seen.insert({file, key});
            // Four cases: equal and not in the table passes, different and in the table passes,
            // different but not in the table fails here, and equal although in the table fails in
            // the next check.
            EXPECT_TRUE(bSame || bKnown) << file << " " << key << "\n  Python: " << expected[key]
                                         << "\n  filed:  " << got[key];
            EXPECT_FALSE(bSame && bKnown) << file << " " << key << " agrees now: drop its row";
        }
    }
    // A row whose file or field was not met in the run fails, so a mistyped or outdated row can't
    // stay unnoticed.
    for (const auto& row : known)
        EXPECT_TRUE(seen.count(row)) << row.first << " " << row.second << ": no such field to differ";

    // The file is sound, and a second receipt fetches nothing again.
    ASSERT_EQ(m_File.Save(), S_OK);
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({QBX_PROGRAM, "check", m_sData + "/Corpus.wd3"}, &output), 0) << output;
    // The same mailer and account are used again, so what they remember of the first receipt
    // decides what is fetched.
    Receive();
    EXPECT_EQ(Received().size(), m_Paths.size());
    // The counter still equals the number of messages, so the second receipt gave out no new
    // index.
    EXPECT_EQ(m_Accounts.GetAccount(0).GetMessageCounter(), static_cast<int>(m_Paths.size()));
}

}  // namespace
