// Mail accounts through the settings file: every field read back by a fresh
// process, the rules of the keys whose defaults differ from a new account's,
// the numbered account list, the lookups and the default; the passwords kept
// in the desktop's secret store (a GNOME keyring in a private D-Bus session,
// checked with secret-tool) or, without one, in the enciphered form, and
// never in the clear in the file or the log.
#include "corestore/mail/QBXMailAccount.h"
#include "platform/logbook/logbook.h"
#include "platform/secretstore/secretstore.h"
#include "profilestore/IniFile.h"
#include "servers/cipherhost/Cipherhost.h"

#include "corestore/tests/support/LogCapture.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Accounts are filled in memory, written through CIniFile and read back, and the text dumps of
// both sides are compared. Write and Read wrap the same Serialize call, whose direction comes from
// how the CIniFile was opened. For a reading free of this process's state, the program starts
// itself again with a filter on one reader test and names the folder in an environment variable.
// Where passwords end up depends on the secret store in force while Serialize runs, so a test that
// relies on a certain store puts it in place first.
const char kIncoming[] = "in-p\xC3\xA4ss-7731";
// The two passwords differ, so that a mix-up of the fields shows in the dump, and the incoming one
// has a letter of two UTF-8 bytes, so that bytes beyond ASCII must survive as well.
const char kOutgoing[] = "out-pass-5521";

// Path of the running program, taken from Linux's /proc, so that a child process runs exactly the
// same tests.
std::string Self()
{
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink writes no terminating zero and returns the length, or -1 on failure. The buffer is
    // cut to that length, and a failure gives an empty path.
    path.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return path;
}

// Every field of an account, one a line.
std::string Dump(const CQBXMailAccount& a)
{
    // The round trips compare only what is printed here, so a new field of the account has to be
    // added to this list and to Fill to be covered.
    std::ostringstream out;
    out << "id=" << a.GetAccountID() << "\nname=" << a.GetName() << "\naddress=" << a.GetAddress()
        << "\nuser=" << a.GetUserName() << "\nreplyTo=" << a.GetReplyTo() << "\nsigBegin=" << a.GetSignatureBegin()
        << "\nsigEnd=" << a.GetSignatureEnd() << "\npop3=" << a.POP3Server() << "\nin=" << a.GetIncomingServer()
        << "\ninLogin=" << a.GetIncomingLogin() << "\ninPassword=" << a.GetIncomingPassword()
        << "\ninPort=" << a.GetIncomingPort() << "\ntimeout=" << a.GetTimeout()
        << "\ninRemember=" << a.GetRememberIncomingPassword() << "\ninSPA=" << a.GetIncomingServerUsesSPA()
        << "\ninSSL=" << a.GetIncomingServerUsesSSL() << "\nstore=" << a.GetStoreMessagesOnServer()
        << "\ndays=" << a.GetDaysToKeepMessage() << "\nout=" << a.GetOutgoingServer()
        << "\noutLogin=" << a.GetOutgoingLogin() << "\noutPassword=" << a.GetOutgoingPassword()
        << "\noutPort=" << a.GetOutgoingPort() << "\nauth=" << a.GetAuthenticationType()
        << "\noutSPA=" << a.GetOutgoingServerUsesSPA() << "\noutSSL=" << a.GetOutgoingServerUsesSSL()
        << "\noutRemember=" << a.GetRememberOutgoingPassword() << "\nnoInet=" << a.GetConnectIfNoInetConnection()
        << "\ndialup=" << a.GetWaitForDialupConnection() << "\nreceiveAll=" << a.GetIncludeIntoReceiveAll()
        << "\nauto=" << a.GetAutoReceiveMail() << "\nautoFreq=" << a.GetAutoReceiveTimeout()
        << "\nconnection=" << a.GetConnectionName() << "\nkeepLast=" << a.GetKeepLastNMails()
        << "\nlastN=" << a.GetLastNMails() << "\ncounter=" << a.GetMessageCounter() << "\n";
    return out.str();
}

std::string Dump(const CQBXMailAccountCollection& accounts)
{
    // The default's index and the next identifier come first, so a round trip that loses either
    // fails even if the accounts agree. The accounts follow in index order, which makes their
    // order part of the comparison.
    std::string out = "default=" + std::to_string(accounts.GetDefaultAccountIndex()) +
                      "\nnext=" + std::to_string(accounts.GetNextAccountID()) + "\n";
    for (int i = 0; i < accounts.GetCount(); ++i)
        out += "--\n" + Dump(accounts.GetAccount(i));
    return out;
}

// Two accounts whose every field differs from a new account's and from the
// settings defaults.
void Fill(CQBXMailAccountCollection& accounts)
{
    auto pWork = std::make_unique<CQBXMailAccount>();
    CQBXMailAccount& a = *pWork;
    a.SetName("Work");
    a.SetAddress("ann@work.example");
    a.SetUserName("Ann Lee");
    a.SetReplyTo("replies@work.example");
    a.SetSignatureBegin("Hello,");
    // The line break inside the value checks that a text of two lines survives a file made of
    // lines.
    a.SetSignatureEnd("-- \r\nAnn");
    a.SetPOP3Server(false);
    a.SetIncomingServer("pop.work.example");
    a.SetIncomingLogin("ann");
    a.SetIncomingPassword(kIncoming);
    a.SetIncomingPort(995);
    a.SetTimeout(12000);
    a.SetIncomingServerUsesSPA(true);
    a.SetIncomingServerUsesSSL(true);
    a.SetStoreMessagesOnServer(true);
    a.SetDaysToKeepMessage(30);
    a.SetOutgoingServer("smtp.work.example");
    a.SetOutgoingLogin("ann.smtp");
    a.SetOutgoingPassword(kOutgoing);
    a.SetOutgoingPort(587);
    a.SetAuthenticationType(2);
    a.SetOutgoingServerUsesSPA(true);
    a.SetOutgoingServerUsesSSL(true);
    a.SetRememberOutgoingPassword(true);
    a.SetConnectIfNoInetConnection(false);
    a.SetWaitForDialupConnection(true);
    a.SetIncludeIntoReceiveAll(false);
    a.SetAutoReceiveMail(true);
    a.SetAutoReceiveTimeout(15);
    a.SetConnectionName("Modem");
    a.SetKeepLastNMails(50);
    a.SetLastNMails(7);
    a.SetMessageCounter(4242);
    // Ownership goes to the collection and pWork is null afterwards.
    accounts.AddAccount(std::move(pWork));
    auto pHome = std::make_unique<CQBXMailAccount>();
    pHome->SetName("Home");
    pHome->SetAddress("ann@home.example");
    accounts.AddAccount(std::move(pHome));
    // Makes Home the default. This has to come after both accounts are added, because an index
    // past the end of the list is refused.
    accounts.SetDefaultAccountIndex(1);
}

// Writes the accounts to the folder. The "x" in the path only serves to name the folder: the file
// itself appears there as Quillbox.ini. Nothing is loaded first, so what an earlier call wrote
// does not pass through this one.
void Write(const std::string& folder, CQBXMailAccountCollection& accounts)
{
    CIniFile ini(folder + "/x", true);
    accounts.Serialize(ini);
    ASSERT_TRUE(ini.Save());
}

// Reads the folder's file into the collection. A failed ASSERT leaves only this function, not the
// calling test, which then goes on with whatever the collection holds.
void Read(const std::string& folder, CQBXMailAccountCollection& accounts)
{
    CIniFile ini(folder + "/x", false);
    ASSERT_TRUE(ini.Load());
    accounts.Serialize(ini);
}

// The dump a fresh process of this program reads from the folder's file.
std::string DumpInFreshProcess(const std::string& folder)
{
    std::string output;
    // env sets the variable for the child alone, so the reader test stays skipped in this process.
    int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_ACCOUNTS_FOLDER=" + folder, Self(),
                                      "--gtest_filter=MailAccountReader.DumpsTheAccountsOfTheFolder"},
                                     &output);
    // A child whose test was skipped also exits with 0. The proof of the reading is therefore the
    // dump's text, which the callers compare.
    EXPECT_EQ(rc, 0) << output;
    std::string dump = testsupport::ReadFile(folder + "/dump.txt");
    return dump;
}

// Registers the Cipherhost classes before each test of the fixture. The two plain TESTs that
// handle accounts have no fixture and must make that call themselves.
class MailAccounts : public ::testing::Test {
protected:
    MailAccounts() { RegisterCipherhostClasses(); }
};

// Run by the tests in a fresh process: reads the folder's settings and
// writes what it read.
TEST(MailAccountReader, DumpsTheAccountsOfTheFolder)
{
    const char* pFolder = std::getenv("QBX_ACCOUNTS_FOLDER");
    // In an ordinary run of all tests the variable is not set, and there is no folder to read.
    if (!pFolder)
        GTEST_SKIP() << "runs in a child process only";
    RegisterCipherhostClasses();
    CQBXMailAccountCollection accounts;
    Read(pFolder, accounts);
    // The result goes through a file because the child's output also carries the test framework's
    // own lines.
    testsupport::WriteFile(std::string(pFolder) + "/dump.txt", Dump(accounts));
}

TEST_F(MailAccounts, KeepEveryFieldThroughTheSettingsFileAndAFreshProcess)
{
    secretstore::CScopedMemorySecretStore store;
    // A store that does not answer stands for a desktop without one. It must be set before Write,
    // which then puts the passwords into the file in the enciphered form.
    store.SetAnswering(false);
    const std::string folder = testsupport::MakeTempFolder("accounts");
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    testsupport::CLogCapture log;
    Write(folder, accounts);
    const std::string file = testsupport::ReadFile(folder + "/Quillbox.ini");
    EXPECT_EQ(file.find(kIncoming), std::string::npos);
    EXPECT_EQ(file.find(kOutgoing), std::string::npos);
    EXPECT_NE(file.find("POP3ServerPassword="), std::string::npos) << "without a store the enciphered form";
    // The memory store lives in this process only. The child can still read the passwords, since
    // the file itself holds them.
    EXPECT_EQ(DumpInFreshProcess(folder), Dump(accounts));
    for (const std::string& line : log.Traces())
        EXPECT_EQ(line.find("pass"), std::string::npos) << line;
}

TEST_F(MailAccounts, AFileInTheEncipheredFormIsStillReadWithAStore)
{
    const std::string folder = testsupport::MakeTempFolder("enciphered");
    {
        // The block ends this store before the answering one below takes its place; only the file
        // is left of what was written here.
        secretstore::CScopedMemorySecretStore none;
        none.SetAnswering(false);
        CQBXMailAccountCollection accounts;
        Fill(accounts);
        Write(folder, accounts);
    }
    secretstore::CScopedMemorySecretStore store;
    // Puts a different password under the attributes of Work's incoming one. Reading must still
    // give the file's value, which shows that an enciphered key in the file goes before the store.
    store.Store({{"application", "quillbox"}, {"kind", "mail-account"}, {"account", "Work"},
                 {"field", "POP3ServerPassword"}},
                "x", "from the store");
    CQBXMailAccountCollection accounts;
    Read(folder, accounts);
    ASSERT_EQ(accounts.GetCount(), 2);
    EXPECT_EQ(accounts.GetAccount(0).GetIncomingPassword(), kIncoming);
    EXPECT_EQ(accounts.GetAccount(0).GetOutgoingPassword(), kOutgoing);
    // Written again with a store that answers, the passwords move there.
    Write(folder, accounts);
    const std::string file = testsupport::ReadFile(folder + "/Quillbox.ini");
    EXPECT_EQ(file.find("POP3ServerPassword"), std::string::npos);
    EXPECT_EQ(file.find("SMTPServerPassword"), std::string::npos);
    // One item for each of Work's passwords. The item put there by hand was replaced, not joined
    // by a second, and Home has no password to add.
    EXPECT_EQ(store.GetItems().size(), 2u);
    CQBXMailAccountCollection again;
    Read(folder, again);
    // The file has no password keys any more, so this value can only come from the store, where it
    // has replaced the one put there by hand.
    EXPECT_EQ(again.GetAccount(0).GetIncomingPassword(), kIncoming);
}

TEST_F(MailAccounts, APasswordNotToBeRememberedIsKeptNowhere)
{
    secretstore::CScopedMemorySecretStore store;
    const std::string folder = testsupport::MakeTempFolder("forget");
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    Write(folder, accounts);
    // Shows that both passwords were in the store, without which the check for an empty store
    // below would prove nothing.
    EXPECT_EQ(store.GetItems().size(), 2u);
    accounts.GetAccount(0).SetRememberIncomingPassword(false);
    accounts.GetAccount(0).SetRememberOutgoingPassword(false);
    // Clearing the flags must do more than stop new passwords from being stored: this write also
    // has to take the two existing items out.
    Write(folder, accounts);
    EXPECT_TRUE(store.GetItems().empty());
    CQBXMailAccountCollection again;
    Read(folder, again);
    EXPECT_EQ(again.GetAccount(0).GetIncomingPassword(), "");
    EXPECT_FALSE(again.GetAccount(0).GetRememberOutgoingPassword());
}

// The keys as a file holds them, one section a line of key=value pairs.
struct KeysCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // case to case.
    const char* name;
    const char* keys;   // of the section "MailAccount_A", as "key=value;key=value"
    // Turns the field under test into text, so that flags, numbers and strings can all be compared
    // with the one value below.
    std::string (*field)(const CQBXMailAccount&);
    const char* value;
};

// Adds the parameter through WithParamInterface, because MailAccounts already derives from
// ::testing::Test and TestWithParam would bring in a second one.
class MailAccountKeys : public MailAccounts, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(MailAccountKeys, ReadAsTheRulesOfTheirDefaultsSay)
{
    secretstore::CScopedMemorySecretStore store;
    store.SetAnswering(false);
    const std::string folder = testsupport::MakeTempFolder("keys");
    // The file is written by hand, as Write would never leave out just the key under test.
    std::string text = "\r\n[MailAccount_A]\r\n";
    std::string keys = GetParam().keys;
    std::size_t start = 0;
    while (start < keys.size()) {
        std::size_t end = keys.find(';', start);
        // For "LeaveOnServer=1;RemoveFromServer=1" the first end is 15 and the next start 16. The
        // second search finds nothing, and the huge count that npos gives is cut by substr to the
        // rest of the string, after which start is set to the size and the loop ends.
        text += keys.substr(start, end - start) + "\r\n";
        start = end == std::string::npos ? keys.size() : end + 1;
    }
    // The list names the account, and the name leads to its section: A to MailAccount_A.
    text += "\r\n[MailAccounts]\r\nAccount0=<A>\r\n";
    testsupport::WriteFile(folder + "/Quillbox.ini", text);
    CQBXMailAccountCollection accounts;
    Read(folder, accounts);
    ASSERT_EQ(accounts.GetCount(), 1);
    EXPECT_EQ(GetParam().field(accounts.GetAccount(0)), GetParam().value);
}

// The functions from here on are the field readers of the cases. Flags become words, so that a
// failure says which way the rule went.
std::string Pop3(const CQBXMailAccount& a)
{
    return a.POP3Server() ? "pop3" : "other";
}
std::string Connection(const CQBXMailAccount& a)
{
    return a.GetConnectionName();
}
std::string Store(const CQBXMailAccount& a)
{
    return a.GetStoreMessagesOnServer() ? "kept" : "removed";
}
std::string Id(const CQBXMailAccount& a)
{
    return std::to_string(a.GetAccountID());
}
std::string Days(const CQBXMailAccount& a)
{
    return std::to_string(a.GetDaysToKeepMessage());
}

// "UserName=<x>" only fills the section where the case is about a missing key. Of the two keys
// about messages on the server, RemoveFromServer decides: with both set to 1 the messages are
// removed. The identifier is 1 because the file holds no last number to count on from, and a
// missing number of days reads as 7, although a new account has 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, MailAccountKeys,
    ::testing::Values(KeysCase {"protocolMissingIsPop3", "UserName=<x>", &Pop3, "pop3"},
                      KeysCase {"protocolThreeIsNotPop3", "POProtocol=3", &Pop3, "other"},
                      KeysCase {"protocolZeroIsPop3", "POProtocol=0", &Pop3, "pop3"},
                      KeysCase {"connectionMissingIsTheNetwork", "UserName=<x>", &Connection, "Local Area Network"},
                      KeysCase {"connectionNamed", "RASConnection=<Modem>", &Connection, "Modem"},
                      KeysCase {"neitherServerKeyKeepsMessages", "UserName=<x>", &Store, "kept"},
                      KeysCase {"removeFromServerDecides", "LeaveOnServer=1;RemoveFromServer=1", &Store, "removed"},
                      KeysCase {"leaveWithoutRemoveKeeps", "LeaveOnServer=1;RemoveFromServer=0", &Store, "kept"},
                      KeysCase {"missingIdGetsTheNextOne", "UserName=<x>", &Id, "1"},
                      KeysCase {"storedId", "AccountID=17", &Id, "17"},
                      KeysCase {"daysDefaultIsSeven", "UserName=<x>", &Days, "7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailAccounts, NewAccountValuesThatDifferFromTheDefaultsSurviveAWriteAndARead)
{
    secretstore::CScopedMemorySecretStore store;
    store.SetAnswering(false);
    const std::string folder = testsupport::MakeTempFolder("new");
    CQBXMailAccountCollection accounts;
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Fresh");
    accounts.AddAccount(std::move(pAccount));
    // The starting point: a new account does not remember the outgoing password, while a missing
    // key would be read as true.
    EXPECT_FALSE(accounts.GetAccount(0).GetRememberOutgoingPassword());
    Write(folder, accounts);
    const std::string file = testsupport::ReadFile(folder + "/Quillbox.ini");
    // The 0 must be written out, for leaving the key away would turn the flag on at the next
    // reading.
    EXPECT_NE(file.find("SMTPRememberPassword=0"), std::string::npos) << file;
    EXPECT_EQ(file.find("RASConnection"), std::string::npos) << "the network is the key's default";
    CQBXMailAccountCollection again;
    Read(folder, again);
    EXPECT_FALSE(again.GetAccount(0).GetRememberOutgoingPassword());
    EXPECT_EQ(again.GetAccount(0).GetConnectionName(), "Local Area Network");
    // A missing key would give 7, so the new account's 0 has to be in the file as well.
    EXPECT_EQ(again.GetAccount(0).GetDaysToKeepMessage(), 0);
}

TEST_F(MailAccounts, TwoAccountsWithoutIdsGetConsecutiveIdsAndAGapEndsTheList)
{
    secretstore::CScopedMemorySecretStore store;
    store.SetAnswering(false);
    const std::string folder = testsupport::MakeTempFolder("ids");
    // There is no Account2, so the reading stops there and D is never reached. None of the
    // accounts has a section of its own; the names in the list are enough to create them.
    testsupport::WriteFile(folder + "/Quillbox.ini",
                           "\r\n[MailAccounts]\r\nAccount0=<A>\r\nAccount1=<B>\r\nAccount3=<D>\r\nDefault=<B>\r\n"
                           "Next Account=5\r\n");
    CQBXMailAccountCollection accounts;
    Read(folder, accounts);
    ASSERT_EQ(accounts.GetCount(), 2);
    // "Next Account" holds the last number given out, not the next free one: from 5 the two
    // accounts get 6 and 7.
    EXPECT_EQ(accounts.GetAccount(0).GetAccountID(), 6);
    EXPECT_EQ(accounts.GetAccount(1).GetAccountID(), 7);
    // The file gives the default by name, and B is the second account.
    EXPECT_EQ(accounts.GetDefaultAccount(), &accounts.GetAccount(1));
}

TEST_F(MailAccounts, LookupsByOwnerNameAddressNameAndId)
{
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    CQBXMailAccount& work = accounts.GetAccount(0);
    EXPECT_EQ(work.GetOwnerName(), "Ann Lee <ann@work.example>");
    // Owner names are compared without regard to case, in the name as well as in the address.
    EXPECT_EQ(accounts.FindAccountByEMail("ann lee <ANN@work.example>"), &work);
    // The name belongs to no account, but the address alone is enough to find Home.
    EXPECT_EQ(accounts.FindAccountByEMail("Somebody <ann@home.example>"), &accounts.GetAccount(1));
    EXPECT_EQ(accounts.FindAccountByEMail("nobody@example.com"), nullptr);
    EXPECT_EQ(accounts.FindAccountByName("WORK"), &work);
    EXPECT_EQ(accounts.FindAccountByID(work.GetAccountID()), &work);
    EXPECT_EQ(accounts.FindAccountIndexByID(999), -1);
    // Two accounts make 5 an index past the end. GetAccount throws for it, and GetAccountSafe is
    // the variant for callers that cannot be sure of their index.
    EXPECT_THROW(accounts.GetAccount(5), std::out_of_range);
    EXPECT_EQ(accounts.GetAccountSafe(5), nullptr);
    CQBXMailAccount stranger;
    // An account that is not in the collection cannot become its default, even though the pointer
    // itself is valid.
    EXPECT_FALSE(accounts.SetDefaultAccount(&stranger));
    // With two accounts the last index is 1, so 2 is refused. -1 is accepted although no account
    // has it.
    EXPECT_FALSE(accounts.SetDefaultAccountIndex(2));
    EXPECT_TRUE(accounts.SetDefaultAccountIndex(-1));
}

TEST_F(MailAccounts, RemovingAnAccountKeepsTheDefaultOnTheSameAccountOrNone)
{
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    auto pThird = std::make_unique<CQBXMailAccount>();
    pThird->SetName("Third");
    accounts.AddAccount(std::move(pThird));
    accounts.SetDefaultAccountIndex(2);
    // Work is at index 0, so Third moves from index 2 to 1 and the stored default has to move
    // along with it.
    ASSERT_TRUE(accounts.RemoveAccountByName("work"));
    EXPECT_EQ(accounts.GetDefaultAccount()->GetName(), "Third");
    ASSERT_TRUE(accounts.RemoveAccountByName("Third"));
    // Removing the default account itself leaves no default; it does not pass to Home, which
    // remains.
    EXPECT_EQ(accounts.GetDefaultAccount(), nullptr);
    EXPECT_FALSE(accounts.RemoveAccountByName("absent"));
}

// The settings file is read, changed and written back whole: the last
// account's name stayed listed after its removal and read back as an
// account again.
TEST_F(MailAccounts, AnAccountRemovedFromTheFileStaysRemovedWhenReadAgain)
{
    secretstore::CScopedMemorySecretStore store;
    const std::string folder = testsupport::MakeTempFolder("removed");
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    Write(folder, accounts);
    ASSERT_TRUE(accounts.RemoveAccountByName("Home"));
    {
        CIniFile ini(folder + "/x", true);
        // Unlike Write, this loads the old file first, so the entry for Home is in memory when
        // Serialize runs. With only Work left, Serialize has to take that entry out, or Save would
        // write it back.
        ASSERT_TRUE(ini.Load());
        accounts.Serialize(ini);
        ASSERT_TRUE(ini.Save());
    }
    CQBXMailAccountCollection again;
    Read(folder, again);
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetAccount(0).GetName(), "Work");
    EXPECT_EQ(again.FindAccountByName("Home"), nullptr);
}

TEST_F(MailAccounts, TheCrashReportAccountComesFromTheSettingsAloneOverTls)
{
    const std::string folder = testsupport::MakeTempFolder("tech");
    {
        // The section is made by hand, with the password enciphered in the file. It holds no port,
        // no name and no TLS setting, so what the checks below find of these is set by
        // GetTechMailAccount.
        CIniFile ini(folder + "/x", true);
        ini.SetSection("CrashReport");
        std::string address = "crash@quillbox.example", server = "pop.quillbox.example", login = "crash",
                    relay = "smtp.quillbox.example", password = "tech-secret";
        ini.Serialize("Address", address, std::string());
        ini.Serialize("POP3Server", server, std::string());
        ini.Serialize("POP3ServerUser", login, std::string());
        ini.SerializeEncrypted("POP3ServerPassword", password);
        ini.Serialize("SMTPServer", relay, std::string());
        ASSERT_TRUE(ini.Save());
    }
    CIniFile ini(folder + "/x", false);
    ASSERT_TRUE(ini.Load());
    CQBXMailAccount account;
    ASSERT_TRUE(GetTechMailAccount(account, ini));
    // A fixed identifier, not one counted on from the account list.
    EXPECT_EQ(account.GetAccountID(), 1000);
    // The section has no key for a name, so the address serves as one.
    EXPECT_EQ(account.GetName(), "crash@quillbox.example");
    EXPECT_EQ(account.GetUserName(), "Send crash report");
    EXPECT_EQ(account.GetIncomingPassword(), "tech-secret");
    EXPECT_EQ(account.GetAuthenticationType(), 1);
    EXPECT_TRUE(account.GetIncomingServerUsesSSL());
    EXPECT_TRUE(account.GetOutgoingServerUsesSSL());
    // 465 is the usual port for SMTP that starts with TLS at once, which goes with the flag above.
    EXPECT_EQ(account.GetOutgoingPort(), 465);
    // Nothing is loaded, so the section is missing. The function must return false and leave the
    // account as it was, with a new account's identifier of 0.
    CIniFile empty(testsupport::MakeTempFolder("notech") + "/x", false);
    CQBXMailAccount untouched;
    EXPECT_FALSE(GetTechMailAccount(untouched, empty));
    EXPECT_EQ(untouched.GetAccountID(), 0);
}

// Runs inside the session that the next test starts.
TEST(MailAccountsInKeyring, ThePasswordsGoToTheKeyringAndNotToTheFileOrTheLog)
{
    // Without the private session this test would write to the keyring of whoever runs it.
    if (!std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "runs inside a keyring session only";
    RegisterCipherhostClasses();
    // The real store is used here, not one in memory. Were it not available, the passwords would
    // go to the file and the checks below would fail for the wrong reason.
    ASSERT_TRUE(secretstore::GetSecretStore().IsAvailable());
    const std::string folder = testsupport::MakeTempFolder("keyring-accounts");
    CQBXMailAccountCollection accounts;
    Fill(accounts);
    testsupport::CLogCapture log;
    Write(folder, accounts);
    const std::string file = testsupport::ReadFile(folder + "/Quillbox.ini");
    EXPECT_EQ(file.find("POP3ServerPassword"), std::string::npos) << file;
    EXPECT_EQ(file.find("SMTPServerPassword"), std::string::npos) << file;
    std::string found;
    // Asks the keyring with a separate program, so that an error shared by this program's writing
    // and reading cannot hide. The attributes must match those the account is stored under.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/secret-tool", "lookup", "application", "quillbox", "kind",
                                       "mail-account", "account", "Work", "field", "POP3ServerPassword"},
                                      &found),
              0);
    EXPECT_EQ(found, kIncoming);
    // The file has no passwords, so the child can only produce an equal dump if it reaches the
    // same keyring.
    EXPECT_EQ(DumpInFreshProcess(folder), Dump(accounts));
    for (const std::string& line : log.Traces()) {
        EXPECT_EQ(line.find(kIncoming), std::string::npos) << line;
        EXPECT_EQ(line.find(kOutgoing), std::string::npos) << line;
    }
    std::string logFile;
    // The log file may not exist. The text then stays empty and the two searches find nothing.
    if (testsupport::FileExists(logbook::GetLogFilePath()))
        logFile = testsupport::ReadFile(logbook::GetLogFilePath());
    EXPECT_EQ(logFile.find(kIncoming), std::string::npos);
    EXPECT_EQ(logFile.find(kOutgoing), std::string::npos);
}

TEST_F(MailAccounts, ThePasswordsGoToAPrivateKeyringSession)
{
    // Keeps a run inside the session from starting a session of its own.
    if (std::getenv("QBX_IN_KEYRING_SESSION"))
        GTEST_SKIP() << "inside the keyring session";
    const std::string folder = testsupport::MakeTempFolder("keyring");
    std::string output;
    // The script gets the folder, this program and the filter, and runs the keyring test in a
    // session of its own. The variable set through env is what lets that test run instead of being
    // skipped.
    int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_IN_KEYRING_SESSION=1", "/bin/sh", QBX_KEYRING_SCRIPT,
                                      folder, Self(), "--gtest_filter=MailAccountsInKeyring.*"},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    // The exit code is also 0 if the test was skipped or the filter matched nothing, but then the
    // summary counts 0 passed tests. Only this line shows that the keyring test really ran.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
