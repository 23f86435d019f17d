// What the mailer's benchmarks share: a fresh data file in a folder of its
// own, one account, and a mailer on the file's document with a recording
// frame (the caller fills the file and the account before the round runs),
// and the run of the benchmarks in a private folder of their own.
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "postoffice/Mailer.h"

#include "bench/mail_fixtures.h"
#include "bench/ratio_reporter.h"
#include "bench/work_counters.h"

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>

namespace benchmail {

// The dovecot of the run, started on first use and left to the end.
inline mailtest::CDovecotServer& GetDovecot()
{
    static auto* server = new mailtest::CDovecotServer();
    return *server;
}

// A mailbox of its own for each receipt (the mailer deletes what it filed),
// with the messages 1 to count; its user.
inline std::string FillMailbox(const std::string& password, int count, const std::function<std::string(int)>& message)
{
    static int users = 0;
    const std::string user = "bench" + std::to_string(++users);
    GetDovecot().AddUser(user, password);
    for (int n = 1; n <= count; ++n)
        GetDovecot().AddMessage(user, message(n));
    return user;
}

// An account of the user's mailbox on the dovecot, its password remembered.
inline std::unique_ptr<CQBXMailAccount> MakeDovecotAccount(const std::string& user, const std::string& password)
{
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Bench");
    pAccount->SetIncomingServer("127.0.0.1");
    pAccount->SetIncomingPort(GetDovecot().GetPort());
    pAccount->SetIncomingLogin(user);
    pAccount->SetIncomingPassword(password);
    pAccount->SetRememberIncomingPassword(true);
    pAccount->SetTimeout(60000);
    return pAccount;
}

struct CMailerRound {
    CMailerRound(const std::string& folder, std::unique_ptr<CQBXMailAccount> pAccount)
    {
        std::filesystem::create_directories(folder);
        m_pFile = std::make_unique<CDataFileDocument>(&m_Options, CDataFileDocument::Access::Edit,
                                                      CDataFileDocument::Reports::ToCaller);
        if (FAILED(m_pFile->Create(folder + "/Mail.wd3")))
            std::abort();
        m_Accounts.AddAccount(std::move(pAccount));
        m_Accounts.SetDefaultAccount(&m_Accounts.GetAccount(0));
        m_pFile->GetDocument().SetMailAccounts(&m_Accounts);
        m_pMailer = std::make_unique<CMailer>(&m_pFile->GetDocument());
        m_pMailer->SetDataDirectory(folder + "/");
        m_pMailer->SetQBXFrame(&m_Frame);
    }
    ~CMailerRound()
    {
        m_pMailer.reset();
        m_pFile->GetDocument().SetMailAccounts(nullptr);
    }
    CMailerRound(const CMailerRound&) = delete;
    CMailerRound& operator=(const CMailerRound&) = delete;

    CQBX& Doc() { return m_pFile->GetDocument(); }
    CElement* Root() { return m_pFile->GetFileItem(); }
    CQBXMailAccount& Account() { return m_Accounts.GetAccount(0); }
    // Lets the loop run until no transfer runs and nothing is queued; false
    // after ten minutes.
    bool WaitIdle()
    {
        if (!wintypes::PumpUntil(
                [this] { return !m_pMailer->IsTransferringMessages() && m_pMailer->GetTasks().empty(); }, 600000))
            return false;
        wintypes::PumpMessages();
        return true;
    }

    testsupport::CFakeOptions m_Options;
    std::unique_ptr<CDataFileDocument> m_pFile;
    CQBXMailAccountCollection m_Accounts;
    ui::CRecordingFrame m_Frame;
    std::unique_ptr<CMailer> m_pMailer;
};

// One round of curl fetching count messages from a new mailbox into files of
// their own in a new folder below base, flushed to disk together, then
// deleting them on the server: the same work as a receipt's filing, saving
// and deleting. The folder goes after the round.
inline void ReceiveWithCurlIntoFiles(benchmark::State& state, const std::string& base, const char* password,
                                     int count, const std::function<std::string(int)>& message)
{
    static int s_nRound = 0;
    state.PauseTiming();
    const std::string folder = base + "/curl" + std::to_string(++s_nRound);
    std::filesystem::create_directories(folder);
    // A fresh mailbox each round, as the receipt's: both sides meet the
    // server's first scan of new messages.
    const std::string user = FillMailbox(password, count, message);
    state.ResumeTiming();
    const std::uint64_t bytes = FetchWithCurl(GetDovecot().GetPort(), count, user.c_str(), password, folder);
    state.PauseTiming();
    state.counters[benchwork::kBytesWritten] += static_cast<double>(bytes);
    if (bytes < static_cast<std::uint64_t>(count) * 20000u)
        state.SkipWithError("curl fetched less than every message");
    if (!GetDovecot().GetMessages(user).empty())
        state.SkipWithError("curl left messages on the server");
    std::filesystem::remove_all(folder);
    state.ResumeTiming();
}

// Runs the benchmarks with a headless prompt and the folder (set before the
// first runs) in the private temporary folder, removed at the end, then
// prints the ratios; the exit status.
inline int RunInOwnFolder(int argc, char** argv, const std::string& stem, std::string& folder,
                          const std::function<void(const CRatioReporter&)>& print)
{
    ui::CScopedHeadlessPrompt prompt;
    folder = xdg::GetPrivateTempFolder() + "/" + stem + "-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    const int status = RunBenchmarks(argc, argv, print);
    std::filesystem::remove_all(folder);
    return status;
}

}  // namespace benchmail
