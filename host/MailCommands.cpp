// "qbx mail": the mail accounts of the settings file, and receipt from their
// POP3 servers into a data file through the mailer (of the mail module,
// opened only here), without a window. The
// mailer's threads hand their messages to this thread's message loop, which
// runs until the receipt is over; the received message in transfer is
// recorded in the data folder (MailCrashRecord) so that a run that dies
// while filing it is known to the next one.
#include "host/CommandLine.h"
#include "host/DataFilePath.h"
#include "host/PasswordSource.h"
#include "host/TerminalText.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "foundation/QBXException.h"
#include "host/common/DesktopHoldByte.h"
#include "host/common/HostOptions.h"
#include "host/common/MailHost.h"
#include "host/common/MailModule.h"
#include "plaintools/ProgramFolders.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>

namespace qbxhost {

namespace {

constexpr const char* kSource = "qbx";

// Failures met while running leave through this exception, while a bad command line throws
// CUsageError. Callers count on it not returning: they go on to use the value they have just
// tested, without an else.
[[noreturn]] void Fail(const std::string& text)
{
    CQBXException::RaiseError(text.c_str(), nullptr, kSource, -1);
}

// Writes the accounts into the settings file; its other sections stay.
void SaveAccounts(CQBXMailAccountCollection& accounts)
{
    if (!SaveMailAccounts(accounts))
        Fail("Cannot write the settings file " + GetMailSettingsPath());
}

// The index is the number kept in the account, so "starttls" is stored as 2. Keep the order, and
// change the bound of 3 in Check and the clamp to 0..2 in RunList together with this list.
constexpr const char* kTlsModes[] = {"by-port", "implicit", "starttls"};
// The account's "SMTPAuth" kinds, by number.
constexpr const char* kSmtpAuths[] = {"none", "pop3-first", "incoming", "login"};

// A name that can head a section of the settings file.
void CheckAccountName(const std::string& name)
{
    // An empty text means that the name is accepted; otherwise the text is the reason, shown as a
    // usage error.
    if (const std::string refused = RefuseMailAccountName(name); !refused.empty())
        throw CUsageError(refused);
}

// A data file opened for the mailer of one run, with the accounts attached
// while it is open, its frame (no window) and the mailer.
struct CMailFile {
    // The document keeps the address of the accounts until the destructor runs, so the collection
    // must outlive this object; RunReceive and RunSend declare theirs before the session for that
    // reason.
    CMailFile(const std::string& path, CQBXMailAccountCollection& accounts)
        : file(&options, CDataFileDocument::Access::Write, CDataFileDocument::Reports::ToCaller)
    {
        // Asked before the file is opened, so a refused file is not touched by this run.
        if (const std::string refusal = DesktopHoldRefusal(path); !refusal.empty())
            Fail(refusal);
        // Questions are refused because there is no window to put them in; what would need an
        // answer has to fail here.
        if (!file.Open(path, CDataFileDocument::Questions::Refuse))
            Fail(file.GetFailureText());
        // A mail run ends by saving the file, so one that cannot be written is turned down before
        // a message is transferred.
        if (file.GetFileItem()->IsFileReadOnly())
            Fail("The data file " + path + " cannot be written");
        // Attached after the last check: when a constructor throws, its destructor does not run,
        // so a refusal above leaves nothing to detach.
        file.GetDocument().SetMailAccounts(&accounts);
        frame = std::make_unique<CRecordingMailFrame>(&file.GetDocument());
    }
    // The order matters. The mailer was made with pointers to the document and the frame, so it
    // goes first; then the accounts are detached while the document still exists. The members
    // follow in reverse order of declaration: the frame, then the file, then the options.
    ~CMailFile()
    {
        mailer.reset();
        file.GetDocument().SetMailAccounts(nullptr);
    }
    // Kept apart from the constructor so that the module is loaded only once the file is open. The
    // session owns the mailer, and the reference returned is good until the session ends.
    IQbxMailer& StartMailer()
    {
        std::string why;
        MakeMailerEntry make = LoadMailModule(why);
        // A null entry point means that the module could not be used, and the loader has put the
        // reason into the text.
        if (!make)
            Fail(why);
        mailer.reset(make(&file.GetDocument(), frame.get(), GetProgramSettingsDirectory()));
        return *mailer;
    }

    // Declared first because the file is constructed with its address; that also makes it the last
    // member destroyed.
    CHostOptions options;
    CDataFileDocument file;
    std::unique_ptr<CRecordingMailFrame> frame;
    std::unique_ptr<IQbxMailer> mailer;
};

// The warning for an account whose passwords may go in clear.
std::string PlainPasswordWarning(const std::string& name)
{
    return "Warning: the account " + EscapeControls(name) +
           " uses no TLS: its passwords go to the servers in clear, where anyone on the way can read them.";
}

// One object serves one run: Declare binds the options to the fields, Check tests how they go
// together and turns names into numbers, and Run picks the subcommand. The Run methods therefore
// rely on Check having passed and do not test the options again.
class CMailCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        app.require_subcommand(1, 1);

        CLI::App* pAccount = app.add_subcommand("account", "the mail accounts of the settings file");
        pAccount->require_subcommand(1, 1);
        // Falling through hands an option that a subcommand does not know to its parent. The
        // middle level needs it as well, or options of the top level would be refused after
        // "account add".
        pAccount->fallthrough();
        m_pAdd = pAccount->add_subcommand("add", "add a POP3 account; its password is asked (or --password-fd)");
        m_pAdd->fallthrough();
        m_pAdd->add_option("NAME", m_Name, "the account's name")->type_name("")->required();
        m_pAdd->add_option("--server", m_Server, "the POP3 server")->type_name("HOST")->required();
        // The range starts at 1, which leaves 0 in the field to mean that no port was given;
        // RunAdd then picks the default.
        m_pAdd->add_option("--port", m_nPort, "its port (default 995; 110 with STARTTLS, or with --plain)")->type_name("N")->check(CLI::Range(1, 65535));
        m_pAdd->add_option("--login", m_Login, "the user name on the server (default: NAME)")->type_name("LOGIN");
        m_pAdd->add_option("--address", m_Address, "the account's e-mail address")->type_name("ADDRESS");
        m_pAdd->add_option("--user-name", m_UserName, "the name shown with the address")->type_name("TEXT");
        m_pAdd->add_flag("--ssl", m_bSsl, "a secure connection (the default; kept for scripts)");
        m_pAdd->add_flag("--plain", m_bPlain,
                         "no TLS: the passwords go to the servers in clear, where anyone on the way can read them");
        // The help text is built from the table, giving "by-port,implicit,starttls", so it follows
        // when the table changes. The value itself is tested in Check.
        std::string modes;
        for (const char* mode : kTlsModes)
            modes += std::string(modes.empty() ? "" : ",") + mode;
        m_pAdd->add_option("--tls-mode", m_TlsMode, "how TLS connects to both servers (default by-port: STARTTLS on 110, 25 and 587)")
            ->type_name("{" + modes + "}");
        m_pAdd->add_option("--ca-file", m_CAFile, "a PEM file of further trusted certificates")->type_name("FILE");
        m_pAdd->add_flag("--leave-on-server", m_bLeave, "leave received messages on the server");
        // Zero is allowed and is the same as leaving the option out.
        m_pAdd->add_option("--keep-days", m_nKeepDays, "with --leave-on-server: delete them after so many days")
            ->type_name("DAYS")
            ->check(CLI::NonNegativeNumber);
        m_pAdd->add_option("--keep-last", m_nKeepLast, "keep only the last N messages on the server")
            ->type_name("N")
            ->check(CLI::PositiveNumber);
        m_pAdd->add_option("--timeout", m_nTimeout, "seconds to wait for the server (default 30)")
            ->type_name("SECONDS")
            ->check(CLI::Range(1, 3600));
        m_pAdd->add_flag("--not-in-receive-all", m_bNotInAll, "leave the account out of 'qbx mail receive'");
        m_pAdd->add_option("--smtp-server", m_SmtpServer, "the SMTP server that sends the account's mail")
            ->type_name("HOST");
        m_pAdd->add_option("--smtp-port", m_nSmtpPort, "its port (default 465; STARTTLS on 25 and 587; 25 with --plain)")
            ->type_name("N")
            ->check(CLI::Range(1, 65535));
        m_pAdd->add_flag("--smtp-ssl", m_bSmtpSsl, "a secure connection (the default; kept for scripts)");
        m_pAdd->add_option("--smtp-auth", m_SmtpAuth,
                           "how to log in: none, pop3-first (POP3 before SMTP), incoming (the POP3 login), login "
                           "(--smtp-login and the account's password)")
            ->type_name("{none,pop3-first,incoming,login}");
        m_pAdd->add_option("--smtp-login", m_SmtpLogin, "the user name on the SMTP server (default: the POP3 login)")
            ->type_name("LOGIN");
        m_pList = pAccount->add_subcommand("list", "list the accounts");
        m_pList->fallthrough();

        m_pReceive = app.add_subcommand("receive",
                                        "restore unsaved mail, receive (all 'receive all' accounts without "
                                        "ACCOUNT), print a line per filed message, save");
        m_pReceive->fallthrough();
        // Shares its field with NAME of "account add", which works because one subcommand is
        // parsed per run. Left empty, it selects the accounts taken by "receive all".
        m_pReceive->add_option("ACCOUNT", m_Name, "the account to receive from")->type_name("");
        m_pReceive->add_option("-f,--file", m_File, "the data file (default: Quillbox.wd3 in the data folder)")
            ->type_name("FILE");

        m_pSend = app.add_subcommand("send",
                                     "send e-mail items (an item in a delivery goes to its address), wait, save");
        m_pSend->fallthrough();
        m_pSend->add_option("ID", m_Ids, "the items' identifiers")->type_name("{ID}...")->required();
        m_pSend->add_option("-f,--file", m_File, "the data file (default: Quillbox.wd3 in the data folder)")
            ->type_name("FILE");
    }

    void Check() override
    {
        // The rules below concern "account add"; the other subcommands have no options that depend
        // on each other.
        if (!m_pAdd->parsed())
            return;
        CheckAccountName(m_Name);
        if (!m_TlsMode.empty()) {
            // The -1 marks a name that is not in the table, since 0 is a valid mode. For
            // "implicit" the loop leaves 1; for "tls" it leaves -1 and the text is refused.
            // Without the option the field stays 0, by-port.
            m_nTlsMode = -1;
            for (int i = 0; i < 3; ++i)
                if (m_TlsMode == kTlsModes[i])
                    m_nTlsMode = i;
            if (m_nTlsMode < 0)
                throw CUsageError("No TLS mode '" + m_TlsMode + "'");
            // Reached only when a mode was given, so --plain alone passes.
            if (m_bPlain)
                throw CUsageError("--tls-mode is for TLS, not --plain");
        }
        if (m_nKeepDays > 0 && !m_bLeave)
            throw CUsageError("--keep-days is for --leave-on-server");
        if (!m_SmtpAuth.empty()) {
            // Found like the TLS mode: "login" becomes 3, an unknown word stays at -1, and without
            // the option the number remains 0, "none".
            m_nSmtpAuth = -1;
            for (int i = 0; i < 4; ++i)
                if (m_SmtpAuth == kSmtpAuths[i])
                    m_nSmtpAuth = i;
            if (m_nSmtpAuth < 0)
                throw CUsageError("No SMTP log-in '" + m_SmtpAuth + "'");
        }
        // The two secure flags have no effect on the account, as TLS follows from the absence of
        // --plain. They are read to catch a contradictory command line.
        if (m_bPlain && (m_bSsl || m_bSmtpSsl))
            throw CUsageError("--plain is no TLS: not with --ssl or --smtp-ssl");
        // Without a server RunAdd skips the whole SMTP part, so these options would be dropped
        // silently if they were let through.
        if (m_SmtpServer.empty() && (m_nSmtpPort > 0 || m_bSmtpSsl || !m_SmtpAuth.empty() || !m_SmtpLogin.empty()))
            throw CUsageError("The SMTP options are for --smtp-server");
        // The number is 0 when --smtp-auth was not given, so --smtp-login on its own is refused
        // too.
        if (!m_SmtpLogin.empty() && m_nSmtpAuth != 3)
            throw CUsageError("--smtp-login is for --smtp-auth login");
    }

    int Run() override
    {
        if (m_pAdd->parsed())
            return RunAdd();
        if (m_pList->parsed())
            return RunList();
        if (m_pSend->parsed())
            return RunSend();
        // The parser demands exactly one subcommand at both levels, so what is left here is
        // "receive".
        return RunReceive();
    }

private:
    int RunAdd()
    {
        CQBXMailAccountCollection accounts;
        LoadMailAccounts(accounts);
        // Tested before the password is asked, so nobody types one for a name that is already
        // taken. Nothing reaches the settings file until SaveAccounts at the end.
        if (accounts.FindAccountByName(m_Name))
            Fail("There is a mail account " + m_Name + " already");
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName(m_Name);
        pAccount->SetIncomingServer(m_Server);
        pAccount->SetIncomingLogin(m_Login.empty() ? m_Name : m_Login);
        pAccount->SetAddress(m_Address);
        pAccount->SetUserName(m_UserName);
        // TLS unless asked otherwise: implicit on 995 and 465, STARTTLS
        // required on 110, 25 and 587; the password never goes in clear.
        const bool bTls = !m_bPlain;
        pAccount->SetIncomingServerUsesSSL(bTls);
        pAccount->SetAllowPlainPassword(m_bPlain);
        // With --plain the mode is stored as 0, since it has no meaning without TLS.
        pAccount->SetIncomingTlsMode(bTls ? m_nTlsMode : 0);
        // A given port wins. Otherwise by-port and implicit get 995, while STARTTLS and --plain
        // get 110, because STARTTLS begins on the unencrypted port.
        pAccount->SetIncomingPort(m_nPort > 0 ? m_nPort : (bTls && m_nTlsMode != 2 ? 995 : 110));
        if (m_bPlain)
            std::fprintf(stderr, "%s\n", PlainPasswordWarning(m_Name).c_str());
        // Stored as an absolute path, since a later run may start in another folder: "../ca.pem"
        // given in /home/ada/mail is kept as /home/ada/ca.pem.
        if (!m_CAFile.empty())
            pAccount->SetCAFile(std::filesystem::absolute(m_CAFile).lexically_normal().string());
        pAccount->SetStoreMessagesOnServer(m_bLeave);
        pAccount->SetDaysToKeepMessage(m_nKeepDays);
        // One option fills two settings: --keep-last 50 stores 1 as the switch and 50 as the
        // number, and without it both are 0.
        pAccount->SetKeepLastNMails(m_nKeepLast > 0 ? 1 : 0);
        pAccount->SetLastNMails(m_nKeepLast);
        // The option is in seconds and the account holds a thousand times that: 30 becomes 30000.
        // The upper limit of 3600 gives 3600000, well within an int.
        pAccount->SetTimeout(m_nTimeout * 1000);
        pAccount->SetIncludeIntoReceiveAll(!m_bNotInAll);
        std::string password;
        // An unreadable password and an empty one end alike. The local copy is overwritten before
        // Fail, because the exception would skip the clearing further down.
        if (!ReadPassword("Password of the mail account " + m_Name + ":", password) || password.empty()) {
            ui::ClearSecret(password);
            Fail("Password can not be empty.");
        }
        pAccount->SetIncomingPassword(password);
        pAccount->SetRememberIncomingPassword(true);
        // Without an SMTP server the outgoing settings keep the values of a new account.
        if (!m_SmtpServer.empty()) {
            pAccount->SetOutgoingServer(m_SmtpServer);
            pAccount->SetOutgoingPort(m_nSmtpPort > 0 ? m_nSmtpPort : (bTls ? 465 : 25));
            pAccount->SetOutgoingServerUsesSSL(bTls);
            pAccount->SetAuthenticationType(m_nSmtpAuth);
            // Only the kind "login" stores credentials of its own. The login falls back to the
            // POP3 one, which itself fell back to the account's name, and the password is the one
            // just read for POP3.
            if (m_nSmtpAuth == 3) {
                pAccount->SetOutgoingLogin(m_SmtpLogin.empty() ? pAccount->GetIncomingLogin() : m_SmtpLogin);
                pAccount->SetOutgoingPassword(password);
                pAccount->SetRememberOutgoingPassword(true);
            }
        }
        // Overwritten once both uses of it are over; the account has been given what it needs.
        ui::ClearSecret(password);
        // The collection takes the account over, so pAccount is empty from here on.
        accounts.AddAccount(std::move(pAccount));
        // The first account becomes the default. It was appended, so its index is the count less
        // one; an existing default is left alone.
        if (!accounts.GetDefaultAccount())
            accounts.SetDefaultAccountIndex(accounts.GetCount() - 1);
        SaveAccounts(accounts);
        std::printf("%s\n", EscapeControls(m_Name).c_str());
        return kExitDone;
    }

    int RunList()
    {
        CQBXMailAccountCollection accounts;
        LoadMailAccounts(accounts);
        // May be null, in which case no row is marked as the default. The loop compares addresses,
        // so the collection must not change while it is listed.
        const CQBXMailAccount* pDefault = accounts.GetDefaultAccount();
        for (int i = 0; i < accounts.GetCount(); ++i) {
            const CQBXMailAccount& account = accounts.GetAccount(i);
            std::string flags;
            if (&account == pDefault)
                flags += " default";
            // The mode comes from a file that can be edited by hand, so it is clamped before it
            // indexes the table: 7 is shown as "starttls" and -1 as "by-port".
            if (account.GetIncomingServerUsesSSL())
                flags += std::string(" ssl:") + kTlsModes[std::clamp(account.GetIncomingTlsMode(), 0, 2)];
            // Permission to send passwords in clear is not enough; one of the connections must
            // also lack TLS. The SMTP side counts only when a server is named, so POP3 with TLS
            // and no SMTP server gives no warning.
            if (account.GetAllowPlainPassword() &&
                (!account.GetIncomingServerUsesSSL() ||
                 (!account.GetOutgoingServer().empty() && !account.GetOutgoingServerUsesSSL()))) {
                flags += " password-in-clear";
                // The warning goes to the standard error, which leaves the standard output to the
                // rows that a script may read.
                std::fprintf(stderr, "%s\n", PlainPasswordWarning(account.GetName()).c_str());
            }
            if (account.GetStoreMessagesOnServer())
                flags += " leave-on-server";
            if (!account.GetIncludeIntoReceiveAll())
                flags += " not-in-receive-all";
            // Three fields separated by tabs. Each flag was added with a blank before it, so the
            // first character is skipped: " default ssl:by-port" prints as "default ssl:by-port",
            // and no flags print as "-".
            std::printf("%s\t%s@%s:%d\t%s\n", EscapeControls(account.GetName()).c_str(),
                        EscapeControls(account.GetIncomingLogin()).c_str(),
                        EscapeControls(account.GetIncomingServer()).c_str(), account.GetIncomingPort(),
                        flags.empty() ? "-" : flags.c_str() + 1);
        }
        return kExitDone;
    }

    int RunReceive()
    {
        CQBXMailAccountCollection accounts;
        LoadMailAccounts(accounts);
        CQBXMailAccount* pAccount = nullptr;
        // The account is settled before the data file is opened, so a mistyped name fails without
        // touching the file.
        if (!m_Name.empty()) {
            pAccount = accounts.FindAccountByName(m_Name);
            if (!pAccount)
                Fail("No mail account " + m_Name);
        }
        bool bLocalMail = false;
        // No name means "receive all". WhatReceiveAllTakes tells whether there is anything to take
        // and whether local mail belongs to it; with a named account local mail stays out.
        if (!pAccount) {
            const SReceiveAll what = WhatReceiveAllTakes(accounts);
            bLocalMail = what.bLocalMail;
            if (!what.bAny)
                Fail("No mail account to receive from (qbx mail account add)");
        }

        const std::string path = ResolveDataFile(m_File, DefaultFile::CreateWhenMissing);
        CMailFile session(path, accounts);
        CDataFileDocument& file = session.file;
        // Shared by the listener, the save callback and the code after the loop. It is a plain int
        // without a lock, which relies on the mailer calling back on this thread.
        int filed = 0;
        {
            IQbxMailer& mailer = session.StartMailer();
            mailer.SetFiledListener([&filed](const std::string& line) {
                std::printf("%s\n", EscapeControls(line).c_str());
                // Flushed line by line, so a program reading through a pipe sees a message when it
                // is filed and not at the end of the receipt.
                std::fflush(stdout);
                ++filed;
            });
            // What was filed is saved, the accounts' message counters first:
            // a counter saved ahead of its items leaves a gap, never an
            // index given twice. The save of the file drops its mail from
            // the unsaved logs; a receipt deletes from the server only
            // after it.
            mailer.SetSaveOfReceivedMail(
                [&] { return (filed == 0 || SaveMailAccounts(accounts)) && SUCCEEDED(file.Save()); });
            // Mail left in the logs by an earlier run is restored first, and the loop waits until
            // that is over before a new receipt starts.
            mailer.ProcessUnsavedLogs();
            Loop([&mailer] { return !mailer.IsRestoringMessages(); });
            if (pAccount)
                mailer.ReceiveMessages(pAccount);
            else
                mailer.ReceiveAll(&accounts, bLocalMail);
            // Both tests are needed: a task may still be waiting when no receipt is in progress.
            Loop([&mailer] { return !mailer.IsReceivingMessages() && !mailer.HasTasks(); });
            // Also when a receipt failed part-way.
            if (filed > 0)
                SaveAccounts(accounts);
            // Saved even when nothing was filed in this run. A failure ends the command with an
            // error here, whereas the callback above reports it to the mailer.
            if (FAILED(file.Save()))
                Fail("Cannot save the data file " + path);
            // Messages posted since the loop ended are handled before the mailer is asked for the
            // outcome.
            wintypes::PumpMessages();
            // Tested after the save, so a failed transfer changes the exit code but does not cost
            // the messages that did arrive.
            if (mailer.HasTransferFailed())
                return kExitFailed;
        }
        return kExitDone;
    }

    int RunSend()
    {
        CQBXMailAccountCollection accounts;
        LoadMailAccounts(accounts);
        // The identifiers are parsed before the file is opened, so a malformed one is a usage
        // error and nothing has been sent.
        std::vector<CQBXID> ids;
        for (const std::string& text : m_Ids) {
            CQBXID id;
            if (!id.SetIDString(text))
                throw CUsageError("Not an identifier: " + text);
            ids.push_back(id);
        }
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CMailFile session(path, accounts);
        CDataFileDocument& file = session.file;
        CQBX& document = file.GetDocument();
        bool bAllSent = true;
        {
            IQbxMailer& mailer = session.StartMailer();
            // What is being sent is never stored, so the named items are the
            // whole queue; an item in a delivery may become a new e-mail item.
            std::vector<CQBXID> queued;
            for (const CQBXID& id : ids) {
                // The cast gives null both for an unknown identifier and for a node that is no
                // element; the two are reported alike.
                auto* pElement = dynamic_cast<CElement*>(document.GetNodeByID(id, true, true));
                if (!pElement)
                    Fail("No item " + id.GetIDString() + " in " + path);
                // The whole item is loaded before it is handed to the mailer.
                pElement->MakeSureLoadedDeep(false, -1);
                CNode* pParent = pElement->GetParent();
                // Where the item lies decides the way. An e-mail item outside a delivery is sent
                // as it is, an item directly in a delivery goes through SendNode, and anything
                // else is refused.
                if (auto* pMail = dynamic_cast<CEmailNode*>(pElement); pMail && !(pParent && pParent->GetNodeType() == NT_DELIVERY)) {
                    if (!mailer.SendMailMessage(*pMail))
                        bAllSent = false;
                    else
                        queued.push_back(id);
                } else if (pParent && pParent->GetNodeType() == NT_DELIVERY) {
                    // The position is taken before sending, because SendNode may put a new e-mail
                    // item in place of this one. Afterwards pElement is not used again in this
                    // branch.
                    const int at = pParent->FindIndex(pElement, 0, 0);
                    mailer.SendNode(id);
                    // The item sent is the one now in its place.
                    CNode* pNow = pParent->GetChildren(0).GetNode(at < 0 ? 0 : at);
                    auto* pMail = dynamic_cast<CEmailNode*>(pNow);
                    // An item that is in transfer or already sent counts as accepted. Its own
                    // identifier is queued, since it may differ from the one on the command line.
                    if (pMail && (pMail->IsSending() || pMail->IsWasSent()))
                        queued.push_back(pMail->GetID());
                    else
                        bAllSent = false;
                } else {
                    Fail("The item " + id.GetIDString() + " is no e-mail item and lies in no delivery");
                }
            }
            Loop([&mailer] { return !mailer.IsTransferringMessages() && !mailer.HasTasks(); });
            wintypes::PumpMessages();
            // The items are looked up again by identifier, as the loop has run the document's
            // messages and pointers from before it may be out of date. An item that is gone is
            // reported as not sent.
            for (const CQBXID& id : queued) {
                auto* pMail = dynamic_cast<CEmailNode*>(document.GetNodeByID(id, true, true));
                const bool bSent = pMail && pMail->IsWasSent() && !pMail->IsSendingFailed();
                std::printf("%s\t%s\n", id.GetIDString().c_str(), bSent ? "sent" : "not sent");
                bAllSent = bAllSent && bSent;
            }
            std::fflush(stdout);
            // Saved whether or not the sending succeeded, so the state of the items that did go
            // out is kept.
            if (FAILED(file.Save()))
                Fail("Cannot save the data file " + path);
        }
        return bAllSent ? kExitDone : kExitFailed;
    }

    // Runs this thread's messages until the condition holds.
    static void Loop(const std::function<bool()>& done)
    {
        // Pumping comes before the test, so a change brought by a message is seen at once and a
        // condition that already holds costs no wait. The limited wait makes the loop test again
        // even when no message arrives.
        for (;;) {
            wintypes::PumpMessages();
            if (done())
                return;
            wintypes::WaitForMessages(1000);
        }
    }

    std::string m_Name, m_Server, m_Login, m_Address, m_UserName, m_TlsMode, m_CAFile, m_File;
    std::string m_SmtpServer, m_SmtpAuth, m_SmtpLogin;
    std::vector<std::string> m_Ids;
    // Zero stands for "not given" here and in m_nPort, which the option's range cannot produce.
    int m_nSmtpPort = 0;
    int m_nSmtpAuth = 0;
    bool m_bSmtpSsl = false;
    int m_nPort = 0;
    int m_nTlsMode = 0;
    int m_nKeepDays = 0;
    int m_nKeepLast = 0;
    int m_nTimeout = 30;
    bool m_bSsl = false;
    bool m_bPlain = false;
    bool m_bLeave = false;
    bool m_bNotInAll = false;
    // Set by Declare and owned by the parser; they are kept to ask later which subcommand was
    // parsed.
    CLI::App* m_pAdd = nullptr;
    CLI::App* m_pList = nullptr;
    CLI::App* m_pReceive = nullptr;
    CLI::App* m_pSend = nullptr;
};

// The example names neither port nor mode, so RunAdd stores TLS by port on 995.
const CCommandDeclaration kMail {{"mail", "mail accounts, receipt from their servers into a data file, sending",
                                  "qbx mail account add Home --server pop.example.org --login ada",
                                  MakeCommand<CMailCommand>}};

}  // namespace

}  // namespace qbxhost
