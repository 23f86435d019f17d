// The old mail items' shared pieces: the header switches in both record
// layouts and in the settings file, and old address lists (addresses and
// comment commands) turned into current ones, read by python3's
// email.utils.getaddresses.
#include "components/converter/LegacyImport.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/MailTexts.h"
#include "components/converter/elements/OldIniFile.h"
#include "components/converter/elements/OldMailAccounts.h"
#include "components/converter/tests/converter_support.h"
#include "corestore/document/QBX.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/mail/EMailNode.h"
#include "platform/mfcfile/afxfile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes the format through a storing archive into memory and hands back the raw bytes, so a test
// can look at the record layout of one archive version byte by byte.
std::string Store(old_qb::CEMailFormat& format, int version)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        format.Serialize(ar, version);
        // The archive buffers what it is given, so it must be closed before the length is taken
        // below; otherwise the file could still be short or empty.
        ar.Close();
    }
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    // Writing left the position at the end of the file. Without the step back the read would
    // deliver nothing and the string would keep its zeros.
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The bytes come by value because the memory file wants a writable pointer and works on that
// buffer without copying it. The parameter outlives the file and the archive, which are locals
// here.
void Load(old_qb::CEMailFormat& format, std::string bytes, int version)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    format.Serialize(ar, version);
}

TEST(OldMailFormat, EightDwordsBelow91AndOneByteFrom91)
{
    CLegacyImport converter;
    old_qb::CEMailFormat format;
    // 0x05 is binary 101, so bits 0 and 2 are set and the other six header switches are off.
    format.m_dwFormat = 0x05;   // Subject and To
    const std::string v90 = Store(format, 90);
    ASSERT_EQ(v90.size(), 32u);
    // Eight switches of four bytes make the 32 bytes. The low byte of a dword comes first, so
    // switch n shows at offset n * 4: offsets 0 and 8 hold 1, and 4, 12, 16, 20, 24 and 28 hold 0.
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(v90[static_cast<std::size_t>(bit) * 4], (bit == 0 || bit == 2) ? 1 : 0) << bit;
    EXPECT_EQ(Store(format, 91), std::string("\x05", 1));
    old_qb::CEMailFormat back;
    // Version 93 reads the same single byte that version 91 wrote, so one byte is all the stream
    // needs to hold.
    Load(back, std::string("\x05", 1), 93);
    ::CEMailFormat current;
    back.ConvertOut(current);
    EXPECT_EQ(current.HaveSubject(), 1);
    EXPECT_EQ(current.HaveFrom(), 0);
    EXPECT_EQ(current.HaveTo(), 1);
    // The sum covers the five switches not checked above, so a single one left on makes it differ
    // from 0.
    EXPECT_EQ(current.HaveCc() + current.HaveBcc() + current.HaveReplyTo() + current.HaveTime() + current.HaveSent(), 0);
    old_qb::CEMailFormat fromDwords;
    Load(fromDwords, v90, 90);
    // The comparison is limited to the eight switch bits and says nothing about the rest of the
    // dword.
    EXPECT_EQ(fromDwords.m_dwFormat & 0xFF, 0x05u);
}

TEST(OldMailFormat, ASettingsFileWithoutTheEntriesShowsEverything)
{
    CLegacyImport converter;
    const std::string folder = testsupport::MakeTempFolder("mailformat");
    {
        // The stream lives in its own block, so it is flushed and closed before the settings
        // reader opens the file.
        std::ofstream out(folder + "/old.ini", std::ios::binary);
        out << "[EMail]\r\nNew_Subject=1\r\nIn_From=0\r\nIn_Bcc=2\r\n";
    }
    old_qb::COldIniFile ini(false, folder + "/old.ini");
    ASSERT_GE(ini.SetSection("EMail"), 0);
    old_qb::CEMailFormat fresh, incoming;
    // The file has no entry that starts with Out_, and the New_ and In_ entries must not count for
    // this prefix, so all eight bits keep their default of 1.
    fresh.SerializeIni(ini, "Out");
    incoming.SerializeIni(ini, "In");
    // An entry's lowest bit decides, not whether the number is zero: In_Bcc=2 is binary 10 and
    // switches Bcc off just as 0 would. Clearing 0x02 and 0x10 from 0xFF leaves 0xED.
    EXPECT_EQ(fresh.m_dwFormat, 0xFFu);
    // From 0 off; Bcc 2 has bit 0 clear.
    EXPECT_EQ(incoming.m_dwFormat, 0xFFu & ~0x02u & ~0x10u);
}

// One old address text with the list it must turn into and the name and address pairs that Python
// must find in that list.
struct AddressRow {
    std::string name;
    std::string oldText;
    std::string converted;                        // the current list
    std::vector<std::pair<std::string, std::string>> parsed;   // getaddresses
};

// A comment command: 01 'C' type, one byte, the hidden fields (tab
// separated), 03, the shown text, 02.
std::string Comment(char type, const std::string& hidden, const std::string& shown)
{
    // The literal is split after \x01 because C is a hex digit: written together, \x01C would be
    // the one byte 1C. A link for Bo thus becomes 01, C, H, 0, the hidden fields, 03, Bo, 02.
    return std::string("\x01" "C") + type + "0" + hidden + "\x03" + shown + "\x02";
}

class OldAddressList : public ::testing::TestWithParam<AddressRow> {};

// Checks the conversion twice, against the exact text and against what Python parses from it, so a
// list that looks right but breaks the mail syntax still fails.
TEST_P(OldAddressList, BecomesTheCurrentListThatPythonReadsBack)
{
    const AddressRow& row = GetParam();
    const std::string converted = old_qb::ConvertAddressList(row.oldText);
    EXPECT_EQ(converted, row.converted);
    const std::string output = convtest::GetAddresses(converted);
    std::string expected;
    for (const auto& [name, address] : row.parsed)
        expected += name + "|" + address + "\n";
    // For an empty list Python is expected to report one pair of empty strings, which prints as a
    // lone bar. A row that converts to some text but lists no pairs would expect no output at all.
    if (row.parsed.empty())
        expected = converted.empty() ? "|\n" : expected;
    EXPECT_EQ(output, expected);
}

// Addresses are joined by a comma, a line end and a blank, the folded form of a mail header. An
// address without a name gets bare angle brackets. A comment command of type H or R separates its
// neighbours even without a semicolon, as the row with Dora between two plain addresses shows.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldAddressList,
    ::testing::Values(
        AddressRow{"TwoPlain", "a@x.org; b@y.org", "<a@x.org>,\r\n <b@y.org>", {{"", "a@x.org"}, {"", "b@y.org"}}},
        AddressRow{"LinkWithMailto", Comment('H', "Anna Berg\tmailto:anna@x.org", "Anna"), "Anna Berg <anna@x.org>",
                   {{"Anna Berg", "anna@x.org"}}},
        AddressRow{"LinkMailtoInCapitals", Comment('H', "Bo\tMAILTO:bo@x.org", "Bo"), "Bo <bo@x.org>",
                   {{"Bo", "bo@x.org"}}},
        AddressRow{"Reference", "c@z.org;" + Comment('R', "Carl\tcarl@z.org", "Carl"),
                   "<c@z.org>,\r\n Carl <carl@z.org>", {{"", "c@z.org"}, {"Carl", "carl@z.org"}}},
        AddressRow{"CommentBetweenAddressesWithoutSeparators",
                   "a@x.org" + Comment('R', "Dora\td@x.org", "Dora") + "e@x.org",
                   "<a@x.org>,\r\n Dora <d@x.org>,\r\n <e@x.org>",
                   {{"", "a@x.org"}, {"Dora", "d@x.org"}, {"", "e@x.org"}}},
        AddressRow{"OtherCommentTypesGiveNoAddress", Comment('N', "", "nur Text") + "; f@x.org", "<f@x.org>",
                   {{"", "f@x.org"}}},
        AddressRow{"SmtpPrefix", " SMTP:g@x.org ", "<g@x.org>", {{"", "g@x.org"}}},
        AddressRow{"AlreadyBracketed", "Hans <h@x.org>", "Hans <h@x.org>", {{"Hans", "h@x.org"}}},
        AddressRow{"SemicolonInsideACommandDoesNotSplit",
                   std::string("\x01" "F;x\x02") + "i@x.org; j@x.org", "<i@x.org>,\r\n <j@x.org>",
                   {{"", "i@x.org"}, {"", "j@x.org"}}},
        AddressRow{"TextEndAndControlCharacters", std::string("k@x.org\x17"), "<k@x.org>", {{"", "k@x.org"}}},
        AddressRow{"Empty", "", "", {}}),
    RowName<AddressRow>);

TEST(OldAddressText, StripRemovesCommandsAndAnOpenOneEndsTheText)
{
    // The pieces are separate literals because F, b and d are hex digits and would be drawn into
    // the escape before them. Of the control characters, the tab stays, 05 becomes a blank, and
    // the command opened by the last 01 has no 02, so the rest of the text goes with it.
    std::string text = std::string("a\x01" "Fxyz\x02" "b\tc\x05" "d\x01" "F open");
    old_qb::StripNoteCommands(text);
    EXPECT_EQ(text, "ab\tc d");
    std::string ended = std::string("zwei\x17");
    old_qb::StripNoteCommands(ended);
    EXPECT_EQ(ended, "zwei");
}

TEST(OldAddressText, TheTokenizerSkipsDelimitersInsideCommands)
{
    // The tokenizer takes a pointer to writable text, hence an array and not a pointer to the
    // literal.
    char text[] = "\x01" "a;b\x02" "c;;d;";
    char* context = nullptr;
    std::vector<std::string> tokens;
    // The text is passed in the first call; the later ones pass null and go on from the place kept
    // in context.
    for (char* t = old_qb::TokenizeOutsideCommands(text, ";", &context); t;
         t = old_qb::TokenizeOutsideCommands(nullptr, ";", &context))
        tokens.emplace_back(t);
    // The text splits into the command with its c, an empty piece, d and an empty end. Empty
    // pieces give no token, so two remain, and the command's own bytes stay in the first.
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], "\x01" "a;b\x02" "c");
    EXPECT_EQ(tokens[1], "d");
}

}  // namespace

namespace {

// ---- Mail accounts and the e-mail settings of an old settings file -------------------------

std::string Quoted(const std::string& text)
{
    // Text values stand in angle brackets in the old settings file while numbers are written bare,
    // so an empty text is still visible as a pair of brackets.
    return "<" + text + ">";
}

std::string StoredPassword(const std::string& text, const std::string& key = "9126350")
{
    // The reference value comes from the builder and not from the converter's own encoder, so an
    // error shared by encoding and decoding can't hide. Its trailing line ends are cut off, as
    // they would spoil the comparison.
    std::string out = convtest::RunBuilder({"storedpw", text, key});
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string IniFile(const std::string& body)
{
    const std::string path = testsupport::MakeTempFolder("mailini") + "/old.ini";
    // Binary mode keeps the CR LF pairs as written. The stream is closed when the function
    // returns, so the caller gets the path of a complete file.
    std::ofstream out(path, std::ios::binary);
    out << "\r\n" << body;
    return path;
}

TEST(OldMailAccounts, StoredPasswordsAreTheBuildersTripleDesLetters)
{
    CLegacyImport converter;
    for (const std::string password : {"a", "geheim12", "neun Zeic", "sechzehn Zeichen"}) {
        const std::string stored = StoredPassword(password);
        // A block of 8 bytes takes 16 letters. The lengths 1 and 8 fit one block, 9 and 16 need
        // two, so a password that fills its last block exactly gets no extra one.
        EXPECT_EQ(stored.size(), password.size() <= 8 ? 16u : 32u) << password;
        EXPECT_EQ(old_qb::EncodeStoredPassword(password, "9126350"), stored) << password;
        EXPECT_EQ(old_qb::DecodeStoredPassword(stored, "9126350"), password);
        // Another key gives another text.
        EXPECT_NE(old_qb::DecodeStoredPassword(stored, "1234567"), password);
    }
    EXPECT_EQ(old_qb::EncodeStoredPassword("", "9126350"), "");
    // Text that can't be a stored password decodes to an empty string: two letters are less than a
    // block, and the next one has the right 16 letters but ends in Q.
    EXPECT_EQ(old_qb::DecodeStoredPassword("AZ", "9126350"), "");
    EXPECT_EQ(old_qb::DecodeStoredPassword("ABCDEFGHIJKLMNOQ", "9126350"), "");
}

TEST(OldMailAccounts, ListUpToTheFirstGapWithTheirSectionsAndDefaults)
{
    const std::string stored = StoredPassword("Pop-Geheim");
    const std::string path = IniFile(
        "[MailAccounts]\r\nDefault=" + Quoted("privat") + "\r\nAccount0=" + Quoted("Privat") +
        "\r\nAccount1=" + Quoted("Arbeit") + "\r\nAccount3=" + Quoted("nie") + "\r\n\r\n"
        "[MailAccount_Privat]\r\nPOP3Server=" + Quoted("pop.example.org") + "\r\nPOP3ServerUser=" + Quoted("anna") +
        "\r\nPOP3ServerPassword=" + Quoted(stored) + "\r\nSMTPRememberPassword=0\r\nSMTPServerPassword=" +
        Quoted(stored) + "\r\nPOP3Port=995\r\nUseSPA=1\r\nSMTPUseSPA=0\r\nPOProtocol=3\r\nRemoveFromServer=1\r\n"
        "PeriodToKeepMessages=14\r\nRASConnection=" + Quoted("") + "\r\n\r\n");
    CLegacyImport converter;
    old_qb::COldIniFile ini(false, path);
    old_qb::COldMailAccounts accounts;
    ASSERT_TRUE(accounts.Read(ini, "9126350"));
    // Reading stops at the missing Account2, so Account3 is not taken although the file has it.
    ASSERT_EQ(accounts.GetAccounts().size(), 2u);
    // "privat" differs in case from every name: the last one is the default.
    EXPECT_EQ(accounts.GetDefault(), 1);
    const old_qb::COldMailAccount& a = accounts.GetAccounts()[0];
    EXPECT_EQ(a.incomingServer, "pop.example.org");
    EXPECT_EQ(a.incomingPassword, "Pop-Geheim");
    // The file does hold an outgoing password, but SMTPRememberPassword=0 makes the reader drop
    // it.
    EXPECT_EQ(a.outgoingPassword, "");
    EXPECT_EQ(a.incomingPort, 995);
    // RASConnection is present but empty, which counts like a missing entry and gives the default
    // name.
    EXPECT_EQ(a.connectionName, "Local Area Network");
    // An account without its section keeps the keys' defaults.
    const old_qb::COldMailAccount& b = accounts.GetAccounts()[1];
    EXPECT_EQ(b.incomingPort, 110);
    EXPECT_EQ(b.outgoingPort, 25);
    EXPECT_EQ(b.timeout, 30000u);
    EXPECT_EQ(b.periodToKeepMessages, 7);

    CQBXMailAccountCollection current;
    accounts.ConvertOut(current);
    ASSERT_EQ(current.GetCount(), 2);
    const CQBXMailAccount& privat = current.GetAccount(0);
    EXPECT_EQ(privat.GetName(), "Privat");
    EXPECT_EQ(privat.GetIncomingPassword(), "Pop-Geheim");
    EXPECT_TRUE(privat.GetIncomingServerUsesSPA());
    EXPECT_FALSE(privat.GetOutgoingServerUsesSPA());
    // The first section sets POProtocol=3 and the account comes out as not POP3; the second
    // account, which has no section, comes out as POP3.
    EXPECT_FALSE(privat.POP3Server());
    EXPECT_EQ(privat.GetDaysToKeepMessage(), 14);
    // The old account holds the default of 7 days, yet it converts to 0. The first account, whose
    // section also has RemoveFromServer=1, keeps its 14.
    EXPECT_EQ(current.GetAccount(1).GetDaysToKeepMessage(), 0);
    EXPECT_TRUE(current.GetAccount(1).POP3Server());
    EXPECT_EQ(current.GetDefaultAccountIndex(), 1);
    EXPECT_EQ(current.GetAccount(0).GetAccountID() + 1, current.GetAccount(1).GetAccountID());
}

TEST(OldMailSettings, AccountsReplaceTheDocumentsOnlyWhenTheFileListsAny)
{
    convtest::CImport import;
    // The pointer is used again after both loads, so LoadINI has to change this collection in
    // place and must not put another in its stead.
    CQBXMailAccountCollection* pAccounts = import.File().GetDocument().GetMailAccounts();
    ASSERT_NE(pAccounts, nullptr);
    auto kept = std::make_unique<CQBXMailAccount>();
    kept->SetName("vorher");
    pAccounts->AddAccount(std::move(kept));
    ASSERT_EQ(import.Converter().LoadINI(import.File().GetDocument(), IniFile("[Misc]\r\nAllowJScript=1\r\n\r\n")),
              S_OK);
    ASSERT_EQ(pAccounts->GetCount(), 1);
    EXPECT_EQ(pAccounts->GetAccount(0).GetName(), "vorher");

    const std::string path = IniFile("[EMail]\r\nEMailGridHeader=" + Quoted("+Subject|-From") +
                                     "\r\nMaxColumnLen=40\r\nIncomingEMail_From=0\r\nOutgoingEMail_Sent=0\r\n\r\n"
                                     "[MailAccounts]\r\nAccount0=" + Quoted("Neu") + "\r\n\r\n");
    ASSERT_EQ(import.Converter().LoadINI(import.File().GetDocument(), path), S_OK);
    // One account and not two: the listed account replaces the one added by hand instead of
    // joining it.
    ASSERT_EQ(pAccounts->GetCount(), 1);
    EXPECT_EQ(pAccounts->GetAccount(0).GetName(), "Neu");
    const auto* pGrid = import.Options().Last("Email/MailGridHeader");
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(pGrid->value, "+Subject|-From");
    const auto* pLength = import.Options().Last("Email/MailGridHeaderMaxColumnLength");
    ASSERT_NE(pLength, nullptr);
    EXPECT_EQ(pLength->value, "40");
    // An option that was never set yields the word missing, so the comparison fails with a
    // readable text and no null pointer is followed.
    auto value = [&](const char* key) {
        const auto* p = import.Options().Last(std::string("Email/") + key);
        return p ? p->value : std::string("missing");
    };
    // The two zeros in the file belong to different kinds of mail, From to received and Sent to
    // sent mail. Each must switch off its own option and leave the same header of the other kinds
    // at 1.
    EXPECT_EQ(value("ET_New_Email_From"), "1");
    EXPECT_EQ(value("ET_Received_Email_From"), "0");
    EXPECT_EQ(value("ET_Received_Email_Sent"), "1");
    EXPECT_EQ(value("ET_Sent_Email_Sent"), "0");
}

}  // namespace
