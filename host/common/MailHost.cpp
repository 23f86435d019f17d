#include "host/common/MailHost.h"

#include "corestore/mail/QBXMailAccount.h"
#include "host/common/HostOptions.h"
#include "host/common/MailCrashRecord.h"
#include "plaintools/ProgramFolders.h"
#include "platform/xdg/xdgdirs.h"
#include "profilestore/IniFile.h"

namespace qbxhost {

std::string GetMailSettingsPath()
{
    return GetAssertFileDirectory() + GetIniFileName();
}

void LoadMailAccounts(CQBXMailAccountCollection& accounts)
{
    CIniFile ini(GetMailSettingsPath(), false);
    ini.Load(GetMailSettingsPath());
    accounts.Serialize(ini);
}

bool SaveMailAccounts(CQBXMailAccountCollection& accounts)
{
    CIniFile ini(GetMailSettingsPath(), true);
    ini.Load(GetMailSettingsPath());
    accounts.Serialize(ini);
    // A first run has no settings folder yet.
    return xdg::MakeFolders(xdg::GetSettingsFolder()) && ini.Save();
}

std::string RefuseMailAccountName(const std::string& name)
{
    if (name.empty())
        return "The account needs a name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '[' || c == ']')
            return "An account name holds no control characters and no brackets: " + name;
    return {};
}

SReceiveAll WhatReceiveAllTakes(const CQBXMailAccountCollection& accounts)
{
    SReceiveAll what;
    CHostOptions options;
    std::string stack;
    options.GetText("LocalMail", "LocalMailStack", stack);
    what.bLocalMail = stack.find_first_not_of(" \t") != std::string::npos;
    what.bAny = what.bLocalMail;
    for (int i = 0; i < accounts.GetCount(); ++i)
        what.bAny = what.bAny || accounts.GetAccount(i).GetIncludeIntoReceiveAll();
    return what;
}

CRecordingMailFrame::CRecordingMailFrame(CQBX* pDocument)
    : CSilentFrame(pDocument), m_sRecordPath(GetMailCrashRecordPath())
{
    const CMailCrashRecord record = ReadMailCrashRecord(m_sRecordPath);
    CQBXFrame::SetReceivingMessage(record.id, record.from, record.subject, record.path);
}

void CRecordingMailFrame::SetReceivingMessage(const std::string& id, const std::string& from,
                                              const std::string& subject, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CQBXFrame::SetReceivingMessage(id, from, subject, path);
    WriteMailCrashRecord(m_sRecordPath, {id, from, subject, path});
}

}  // namespace qbxhost
