// What both faces need to run the mailer: the mail accounts of the settings
// file, and a frame that keeps the record of the received message in
// transfer in the data folder's file (MailCrashRecord) as well.
#pragma once

#include "platform/fsutil/filesystem.h"
#include "platform/ui/frame.h"

#include <memory>
#include <mutex>
#include <string>

class CQBXMailAccountCollection;

namespace qbxhost {

// The settings file the accounts live in.
std::string GetMailSettingsPath();
// The accounts of the settings file (a missing file holds none).
void LoadMailAccounts(CQBXMailAccountCollection& accounts);
// Writes the accounts into the settings file, its other sections kept;
// false when it cannot be written.
bool SaveMailAccounts(CQBXMailAccountCollection& accounts);

// Why the text cannot name an account (it heads a section of the settings
// file); empty when it can.
std::string RefuseMailAccountName(const std::string& name);

// What receiving from every account takes: the local-mail stack when the
// settings name one, and whether anything at all is to be received (an
// account in "receive all", or that stack).
struct SReceiveAll {
    bool bLocalMail = false;
    bool bAny = false;
};
SReceiveAll WhatReceiveAllTakes(const CQBXMailAccountCollection& accounts);

// The mailer's frame where no window draws: the window parts do nothing;
// it starts with the record the file holds (what the last run left) and
// writes every change through. The record methods may be called from any
// thread.
class CRecordingMailFrame : public ui::CSilentFrame {
public:
    explicit CRecordingMailFrame(CQBX* pDocument);
    // The file goes when its record is cleared at the end.
    ~CRecordingMailFrame() override;
    void SetReceivingMessage(const std::string& id, const std::string& from, const std::string& subject,
                             const std::string& path) override;

private:
    std::string m_sRecordPath;
    std::mutex m_fileMutex;   // keeps the file's writes in the order of the records
    // The record's file, open from the first record to the end; a cleared
    // record is four empty texts there, which read as none.
    std::unique_ptr<fsutil::IFile> m_pRecord;
    bool m_bCleared = true;
    // The length of what the file holds; npos when not known.
    std::size_t m_nRecordBytes = std::string::npos;
};

}  // namespace qbxhost
