#include "host/common/MailHost.h"

#include "corestore/mail/QBXMailAccount.h"
#include "host/common/HostOptions.h"
#include "host/common/MailCrashRecord.h"
#include "plaintools/ProgramFolders.h"
#include "platform/xdg/xdgdirs.h"
#include "profilestore/IniFile.h"

#include <cerrno>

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

CRecordingMailFrame::~CRecordingMailFrame()
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    if (m_pRecord && m_bCleared) {
        m_pRecord.reset();
        fsutil::GetFileSystem().Remove(m_sRecordPath);
    }
}

void CRecordingMailFrame::SetReceivingMessage(const std::string& id, const std::string& from,
                                              const std::string& subject, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_fileMutex);
    CQBXFrame::SetReceivingMessage(id, from, subject, path);
    const CMailCrashRecord record{id, from, subject, path};
    // Rewritten in place, twice for every message: a file made and removed
    // each time cost more than the receipt itself (a new inode and, for a
    // rename over the old record, a flush of it). A crash leaves the old
    // record or the new one; a kill from outside between the write and the
    // cut may leave one that reads as none, which only lets that message be
    // tried again. A clear writes the empty record instead of cutting the
    // file to nothing, and the file is cut only when it shrinks: emptying
    // and growing it again cost a block freed and taken for every write.
    if (!m_pRecord) {
        if (record.IsEmpty() && m_bCleared) {
            WriteMailCrashRecord(m_sRecordPath, record);
            return;
        }
        // The record names a sender and a subject: the owner's alone.
        fsutil::IFileSystem& fs = fsutil::GetFileSystem();
        int error = fs.Create(m_sRecordPath, 0600, &m_pRecord);
        if (error == EEXIST)
            error = fs.Open(m_sRecordPath, fsutil::OpenMode::ReadWrite, &m_pRecord);
        if (error != 0) {
            m_pRecord.reset();
            WriteMailCrashRecord(m_sRecordPath, record);
            return;
        }
    }
    m_bCleared = record.IsEmpty();
    const std::string bytes = FormatMailCrashRecord(record);
    if (m_pRecord->WriteAt(0, bytes.data(), bytes.size()) != 0 ||
        (bytes.size() < m_nRecordBytes && m_pRecord->SetSize(bytes.size()) != 0)) {
        m_pRecord.reset();
        m_nRecordBytes = std::string::npos;
        WriteMailCrashRecord(m_sRecordPath, record);
        return;
    }
    m_nRecordBytes = bytes.size();
}

}  // namespace qbxhost
