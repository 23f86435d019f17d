// What the mailer's benchmarks share: a fresh data file in a folder of its
// own, one account, and a mailer on the file's document with a recording
// frame. The caller fills the file and the account before the round runs.
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/messages.h"
#include "postoffice/Mailer.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace benchmail {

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

}  // namespace benchmail
