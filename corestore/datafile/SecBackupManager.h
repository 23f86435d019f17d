// Secondary backups of the open data files into the series folder of the
// settings ("SavingGroup": "SeriesBackupPath"): either a plain series of the
// newest "NumberOfBaks" copies, shifted by one at each backup, or a
// towers-of-Hanoi rotation over "HanoiBackupType" sets. CSecBackupManager
// decides when a backup is due (on the installed clock's wall time) and
// starts the process's one CBackupThread.
//
// The worker is handed the paths of the files and the settings, and nothing
// else of the document: it reads each file's last committed bytes from disk
// through its own reader (a read whose file changed meanwhile is taken
// again), checks that they hold a whole compound file, and writes them to a
// new 0600 file in the file's sub-folder, flushed and renamed over its
// backup. An encrypted file is copied as it is, enciphered. A failure is
// reported in the result and traced; the older backups stay.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CQBX;
class CQBXOptions;

// The settings a backup reads.
struct CBackupSettings {
    std::string m_Folder;
    long m_nCount = 0;       // "NumberOfBaks"
    long m_nAgeDays = 0;     // "OldestBakAge"
    bool m_bHanoi = false;   // "TowersOfHanoi"
    long m_nHanoiSets = 0;   // "HanoiBackupType"
    long m_nHanoiPeriodDays = 0;
    long m_nIteration = 0;   // "HanoiBackupIteration"

    static CBackupSettings Read(const CQBXOptions* pOptions);
    // With Hanoi, the iteration of the backup about to start: one more
    // than the one stored (1 when below 1), written back to the options.
    void StartIteration(CQBXOptions* pOptions);
    // The rotation's count and age: (sets, period) with Hanoi, else
    // (count, oldest age).
    long GetRotationCount() const { return m_bHanoi ? m_nHanoiSets : m_nCount; }
    long GetRotationAge() const { return m_bHanoi ? m_nHanoiPeriodDays : m_nAgeDays; }
};

// What one backup run did.
struct CBackupResult {
    bool m_bOk = false;
    std::vector<std::string> m_Written;   // the backups made
    std::vector<std::string> m_Failures;  // a sentence per failure
};

class CBackupThread {
public:
    // The process's one job.
    static CBackupThread& Instance();

    // Starts a run over the files on a thread of its own; false while a run
    // is going on.
    bool Start(std::vector<std::string> files, CBackupSettings settings);
    bool IsRunning() const;
    // Waits for the run that was started last and gives what it did.
    CBackupResult Wait();

    // One run, on the calling thread.
    static CBackupResult Backup(const std::vector<std::string>& files, const CBackupSettings& settings);
    // The set a Hanoi backup of the iteration writes (from 1): set k every
    // 2^k-th backup, up to set sets + 1 (sets at most 20). The first
    // iteration writes set 1.
    static int GetHanoiSet(long nIteration, long nSets);

    ~CBackupThread();

private:
    CBackupThread() = default;

    mutable std::mutex m_Lock;
    std::condition_variable m_Done;
    std::thread m_Thread;
    bool m_bRunning = false;
    CBackupResult m_Result;
};

class CSecBackupManager {
public:
    explicit CSecBackupManager(CQBX* pQBX) : m_pQBX(pQBX) {}

    // FOLDER/NAME/NAME.EXT.INDEX.bak for the data file FOLDERS/NAME.EXT:
    // every data file has a sub-folder of its own.
    static std::string GetBackupName(const std::string& folder, const std::string& path, int nIndex);
    // Days between backups: the Hanoi period, else the oldest age shared by
    // the count (at least one of each).
    double GetTimeBetweenBackup() const;
    // Whether a backup is due: one found due stays due until BackupOffline;
    // a check that found nothing is trusted for 5 minutes; else due when a
    // file has no newest backup, or its newest is older than the interval
    // or dated in the future.
    bool IsNeedCreateBackup();
    // Due and not reminded within the last hour.
    bool IsNeedRememberAboutBackup();
    void RememberAboutBackupDone();
    // Starts the backup of every open data file when the document is idle;
    // false when it could not start (a reason for the user in GetLastError).
    bool BackupOffline();
    const std::string& GetLastError() const { return m_LastError; }

    // The paths of the open data files of the document.
    std::vector<std::string> GetOpenFiles() const;

private:
    static std::uint64_t Now();

    CQBX* m_pQBX;
    std::uint64_t m_nLastReminder = 0;   // wall ticks; 0 before the first
    std::uint64_t m_nLastCheck = 0;
    bool m_bDue = false;
    std::string m_LastError;
};
