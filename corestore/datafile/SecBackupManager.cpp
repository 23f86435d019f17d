/*
 * Copies open data files into numbered backups on a worker thread and decides when such a copy is
 * due. The manager runs on the caller's side: it compares the age of the copies with the settings,
 * then hands a list of paths and a settings copy to the single backup thread. For each path the
 * worker reads the file's committed image, writes it beside the series, moves older copies along
 * and then commits the new one under its number. Under the Hanoi scheme nothing moves; the
 * iteration number kept in the options picks the number to overwrite. The running flag and the
 * last result are shared between threads under one mutex.
 */
#include "corestore/datafile/SecBackupManager.h"

#include "corestore/datafile/QBXStorage.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileNode.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

// A tick is 100 nanoseconds, so one second is 10,000,000 ticks and a minute 600,000,000.
constexpr std::uint64_t kTicksPerMinute = 600000000ull;
constexpr std::uint64_t kTicksPerDay = 1440 * kTicksPerMinute;
// 1601-01-01 to 1970-01-01 in ticks.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// Reads every stream below the storage whole; false at the first that
// cannot be read.
bool ReadsWhole(IStorage* pStorage, std::string& why, int nDepth = 0)
{
    // Bounds the recursion for a damaged or extreme image. The root is depth 0 and each level
    // holds its own 64 KB buffer until it returns, so the deepest chain of 65 levels needs a
    // little over 4 MB.
    if (nDepth > 64) {
        why = "its storages nest too deep";
        return false;
    }
    std::vector<char> buffer(65536);
    for (CStorageElementItr it(pStorage); it.IsValid(); it.Next()) {
        const std::u16string name = Utf8ToUtf16(it.GetName());
        if (it.GetType() == STGTY_STREAM) {
            CComPtr<IStream> pStream;
            IStream* pRaw = nullptr;
            HRESULT hr = pStorage->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRaw);
            // Attach takes over the reference that OpenStream returned without adding another, so
            // the stream is released at the end of each turn.
            pStream.Attach(pRaw);
            ULONG nRead = 0;
            // The bytes are thrown away; what counts is that each read succeeds. hr first holds
            // the result of OpenStream, so a failed open skips the loop and is reported by the
            // same check below. A read of zero bytes marks the end.
            while (SUCCEEDED(hr) && SUCCEEDED(hr = pStream->Read(buffer.data(), ULONG(buffer.size()), &nRead)) &&
                   nRead > 0) {
            }
            if (FAILED(hr)) {
                why = "its stream \"" + it.GetName() + "\" cannot be read";
                return false;
            }
        } else if (it.GetType() == STGTY_STORAGE) {
            CComPtr<IStorage> pChild;
            IStorage* pRaw = nullptr;
            HRESULT hr =
                pStorage->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRaw);
            pChild.Attach(pRaw);
            if (FAILED(hr) || !ReadsWhole(pChild, why, nDepth + 1)) {
                // When the failure lies deeper, the recursive call has already set why, and that
                // more exact reason is kept.
                if (FAILED(hr))
                    why = "its storage \"" + it.GetName() + "\" cannot be opened";
                return false;
            }
        }
    }
    return true;
}

// Any error from GetStatus counts as not existing, not just a missing file.
bool Exists(const std::string& path)
{
    fsutil::FileStatus status;
    return fsutil::GetFileSystem().GetStatus(path, true, &status) == 0;
}

// The folder and every missing one above it; ENOTDIR when something else
// has its name.
int MakeFolders(const std::string& folder)
{
    fsutil::FileStatus status;
    if (folder.empty())
        return 0;
    // An existing folder ends the recursion. For /a/b/c with only /a present, the calls climb to
    // /a, then create b and c on the way back.
    if (fsutil::GetFileSystem().GetStatus(folder, true, &status) == 0)
        return status.type == fsutil::FileType::Folder ? 0 : ENOTDIR;
    const std::string parent = fsutil::FolderOf(folder);
    // A path that is its own parent has nothing above it; without this test the recursion would
    // not end there.
    if (parent != folder)
        if (int error = MakeFolders(parent))
            return error;
    int error = fsutil::GetFileSystem().MakeFolder(folder, 0700);
    // Another process may create the folder between the status check and this call, so EEXIST
    // counts as success.
    return error == EEXIST ? 0 : error;
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

}  // namespace

// Without options the default settings come back. The result is a snapshot, so later changes to
// the options don't reach a backup that already holds it.
CBackupSettings CBackupSettings::Read(const CQBXOptions* pOptions)
{
    CBackupSettings settings;
    if (!pOptions)
        return settings;
    const char* group = "SavingGroup";
    pOptions->GetText(group, "SeriesBackupPath", settings.m_Folder);
    settings.m_nCount = pOptions->GetNumber(group, "NumberOfBaks");
    settings.m_nAgeDays = pOptions->GetNumber(group, "OldestBakAge");
    settings.m_bHanoi = pOptions->GetFlag(group, "TowersOfHanoi");
    settings.m_nHanoiSets = pOptions->GetNumber(group, "HanoiBackupType");
    settings.m_nHanoiPeriodDays = pOptions->GetNumber(group, "HanoiBackupPeriod");
    settings.m_nIteration = pOptions->GetNumber(group, "HanoiBackupIteration");
    return settings;
}

// Advances the Hanoi counter and stores it in the options, so that the next backup goes on from
// there. Anything below 1 becomes 1, then 2, 3 and so on. Without the Hanoi scheme neither the
// settings nor the options change.
void CBackupSettings::StartIteration(CQBXOptions* pOptions)
{
    if (!m_bHanoi)
        return;
    m_nIteration = m_nIteration < 1 ? 1 : m_nIteration + 1;
    if (pOptions)
        pOptions->SetInt("SavingGroup", "HanoiBackupIteration", m_nIteration);
}

// --- CBackupThread -------------------------------------------------------

CBackupThread& CBackupThread::Instance()
{
    static CBackupThread s_Job;
    return s_Job;
}

CBackupThread::~CBackupThread()
{
    // Destroying a std::thread that is still joinable ends the program, so program exit waits here
    // for a running backup.
    if (m_Thread.joinable())
        m_Thread.join();
}

bool CBackupThread::Start(std::vector<std::string> files, CBackupSettings settings)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_bRunning)
        return false;
    // A finished thread stays joinable, and assigning over it would terminate the program. Joining
    // with the lock held cannot deadlock: the worker clears m_bRunning under this lock, so once
    // false is seen here it needs the lock no more.
    if (m_Thread.joinable())
        m_Thread.join();
    m_bRunning = true;
    // The worker owns its copies of the paths and settings and never touches the document or its
    // options. Backup runs without the lock, so IsRunning answers at once during a long copy.
    m_Thread = std::thread([this, files = std::move(files), settings = std::move(settings)] {
        CBackupResult result = Backup(files, settings);
        std::lock_guard<std::mutex> done(m_Lock);
        m_Result = std::move(result);
        m_bRunning = false;
        m_Done.notify_all();
    });
    return true;
}

bool CBackupThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_bRunning;
}

// Blocks until no backup runs and returns a copy of the last result, so it can be called again. If
// none was ever started, it returns the initial result at once.
CBackupResult CBackupThread::Wait()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Done.wait(lock, [this] { return !m_bRunning; });
    if (m_Thread.joinable())
        m_Thread.join();
    return m_Result;
}

// Picks the set from the number of trailing zero bits in the iteration number minus 1, so low sets
// are reused often and high ones rarely. Iterations 2, 3, 4 and 5 give 1, 2, 1 and 3 when nSets is
// 3.
int CBackupThread::GetHanoiSet(long nIteration, long nSets)
{
    // The clamp keeps the shift below valid for zero, negative or huge settings.
    const long n = std::clamp(nSets, 1L, 20L);
    const long long r = (static_cast<long long>(nIteration) - 2) % (1LL << n);
    const long long b = r + 1;
    // Iteration 1 gives b = 0, and __builtin_ctzll is undefined for zero, so it takes set 1 here.
    if (b <= 0)
        return 1;
    return 1 + __builtin_ctzll(static_cast<unsigned long long>(b));
}

namespace {

// The file's last committed bytes, checked to hold a whole compound file;
// false with why. write runs on each image that reads whole while the
// image is checked against the file (see CSaveLoad::OpenSnapshot).
bool ReadCommitted(const std::string& path, std::string& why, const std::function<void(ILockBytes*)>& write)
{
    fsutil::FileStatus status;
    if (fsutil::GetFileSystem().GetStatus(path, true, &status) == 0 && status.type != fsutil::FileType::Regular) {
        why = path + " is " + fsutil::DescribeFileType(status.type) + ", not a data file";
        return false;
    }
    // The callback may run for several images. Each run starts whyNot and bWhole afresh, so after
    // OpenSnapshot they describe the last image tried.
    bool bWhole = false;
    std::string whyNot;
    CComPtr<IStorage> pStorage;
    HRESULT hr = CSaveLoad::OpenSnapshot(path, pStorage, nullptr, [&](IStorage* pImage, ILockBytes* pBytes) {
        whyNot.clear();
        bWhole = ReadsWhole(pImage, whyNot);
        if (bWhole)
            write(pBytes);
    });
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        why = Exists(path) ? std::string("it does not read back as a whole compound file (error code ") + code + ")"
                           : "it cannot be read";
        return false;
    }
    why = whyNot;
    return bWhole;
}

bool WriteImage(fsutil::CSaveFile& save, ILockBytes* pImage)
{
    HGLOBAL hGlobal = nullptr;
    STATSTG stat{};
    // The image must be lock bytes that live on a global memory handle. The handle still belongs
    // to them and is not freed here. The length comes from Stat because the memory block itself
    // may be larger than the data.
    if (FAILED(GetHGlobalFromILockBytes(pImage, &hGlobal)) || FAILED(pImage->Stat(&stat, STATFLAG_NONAME)))
        return false;
    const char* p = static_cast<const char*>(GlobalLock(hGlobal));
    const bool bWritten = save.Write(std::string_view(p, static_cast<std::size_t>(stat.cbSize.QuadPart)));
    GlobalUnlock(hGlobal);
    return bWritten;
}

// Moves the series along by one, from the oldest kept on, once the new copy
// is whole beside them. Each backup takes the next one's number by a second
// name renamed over it, and keeps its own until the one before takes it:
// every number of the series names a whole backup at every moment, so a
// kill leaves no gap (at worst two numbers naming one backup). Where the
// file system keeps one name a file, the backup is renamed instead. False,
// with the older backups as they are from that one on, when a step fails.
template <typename Fail>
bool ShiftSeries(const CBackupSettings& settings, const std::string& path, Fail& fail)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    // Runs from the oldest down, so each number is taken over only after its own backup has moved
    // on. With a count of 3, number 1 replaces 2, then 0 replaces 1, and the former number 2 is
    // dropped. With a count of 1 the loop does not run and the commit replaces number 0 directly.
    for (long k = settings.m_nCount - 2; k >= 0; --k) {
        const std::string from = CSecBackupManager::GetBackupName(settings.m_Folder, path, int(k));
        if (!Exists(from))
            continue;
        const std::string to = CSecBackupManager::GetBackupName(settings.m_Folder, path, int(k + 1));
        // Two numbers that name one backup already (a shift was killed):
        // a rename between them would do nothing.
        std::uint64_t fromDevice = 0, fromInode = 0, toDevice = 0, toInode = 0;
        if (fs.GetIdentity(from, &fromDevice, &fromInode) == 0 && fs.GetIdentity(to, &toDevice, &toInode) == 0 &&
            fromDevice == toDevice && fromInode == toInode)
            continue;
        const std::string second = fsutil::MakeTemporaryName(to);
        // Link cannot replace an existing name, so the backup gets a temporary second name first,
        // and the rename then puts it over the next number in one step.
        int error = fs.Link(from, second);
        if (error == 0) {
            error = fs.Rename(second, to);
            if (error != 0)
                fs.Remove(second);
        } else if (error == EPERM || error == ENOTSUP || error == EMLINK || error == EXDEV) {
            // These errors mean that a second name cannot be given here, while a plain rename may
            // still work. The old number then stays vacant until the next backup moves into it.
            error = fs.Rename(from, to);
        }
        if (error) {
            fail("No backup of " + path + " was made: the backup " + from +
                 " could not be moved along the series (" + ErrorText(error) + ")");
            return false;
        }
    }
    return true;
}

}  // namespace

// Failures to create folders end the whole run, while a failure in one file is recorded and the
// loop goes on with the next. For each file the order is read and write, shift, commit; a step
// that fails leaves the later ones undone.
CBackupResult CBackupThread::Backup(const std::vector<std::string>& files, const CBackupSettings& settings)
{
    CBackupResult result;
    auto fail = [&](const std::string& text) {
        _brtrace_("Backup: %s\n", text.c_str());
        result.m_Failures.push_back(text);
    };
    if (settings.GetRotationCount() < 1 || settings.m_Folder.empty()) {
        fail("No series folder or no number of backups is set");
        return result;
    }
    if (int error = MakeFolders(settings.m_Folder)) {
        fail("Error creating secondary backup folder:\n " + settings.m_Folder + "\n" + ErrorText(error));
        return result;
    }
    const int nSet = settings.m_bHanoi ? GetHanoiSet(settings.m_nIteration, settings.m_nHanoiSets) : 1;
    for (const std::string& path : files) {
        const std::string newest = CSecBackupManager::GetBackupName(settings.m_Folder, path, 0);
        if (int error = MakeFolders(fsutil::FolderOf(newest))) {
            fail("Error creating secondary backup folder:\n " + settings.m_Folder + "\n" + ErrorText(error));
            return result;
        }
        // Sets count from 1 and file numbers from 0, so set 3 writes the name ending in .2.bak.
        const std::string target =
            settings.m_bHanoi ? CSecBackupManager::GetBackupName(settings.m_Folder, path, nSet - 1) : newest;
        fsutil::SaveOptions saving;
        saving.bOwnName = true;         // the series' names are ours, never followed
        saving.bOtherNamesOwn = true;   // a second name of a backup is the series' own
        fsutil::CSaveFile save(target, saving);
        bool bCleared = false;
        bool bWritten = false;
        // The copy is written while the file is read again to check it; an
        // image found changed is written again from the next one (Open
        // starts the copy anew).
        auto write = [&](ILockBytes* pImage) {
            // Done once per file and before the first Open, when this run has no temporary of its
            // own that the clearing could take.
            if (!bCleared) {
                // A killed backup's copy, or second name, goes first: each
                // is named after the number it was to take.
                for (long n = 0; n < std::max(settings.m_nCount, settings.m_nHanoiSets); ++n)
                    fsutil::FindDeadTemporaries(CSecBackupManager::GetBackupName(settings.m_Folder, path, int(n)), {},
                                                true);
                CSaveLoad::FindLeftovers(path, true);
                bCleared = true;
            }
            // Each image overwrites this flag, so it finally tells whether the last image reached
            // the disk. ReadCommitted does not see a failed write, which is why the flag is tested
            // separately below.
            bWritten = save.Open() && WriteImage(save, pImage) && save.Flush();
        };
        std::string why;
        if (!ReadCommitted(path, why, write)) {
            fail("No backup of " + path + " was made: " + why);
            save.Discard();
            continue;
        }
        // The series moves along only once the new copy is whole.
        if (!bWritten) {
            fail("No backup of " + path + " was made: " + target + " cannot be written (" +
                 ErrorText(save.GetError()) + ")");
            save.Discard();
            continue;
        }
        if (!settings.m_bHanoi && !ShiftSeries(settings, path, fail)) {
            // The older backups stay as they are; the new one goes.
            save.Discard();
            continue;
        }
        if (!save.Commit()) {
            fail("No backup of " + path + " was made: " + target + " cannot be written (" +
                 ErrorText(save.GetError()) + ")");
            continue;
        }
        result.m_Written.push_back(target);
    }
    // One failed file makes the whole run not OK, even though the others are listed in m_Written.
    result.m_bOk = result.m_Failures.empty();
    return result;
}

// --- CSecBackupManager ---------------------------------------------------

std::uint64_t CSecBackupManager::Now()
{
    return wintypes::GetClock().NowUtcTicks();
}

// Each data file gets a subfolder named after its stem: folder /bak, path /data/a.qbx and index 0
// give /bak/a/a.qbx.0.bak. A trailing slash on the folder is not doubled.
std::string CSecBackupManager::GetBackupName(const std::string& folder, const std::string& path, int nIndex)
{
    std::filesystem::path file(path);
    const std::string stem = file.stem().string();
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + stem + "/" + file.filename().string() + "." + std::to_string(nIndex) + ".bak";
}

// The wanted interval in days: the Hanoi period, at least 1, or the oldest age spread over the
// number of backups. An age of 30 days with 10 backups gives 3.0. The lower bound of 1 on the
// count prevents a division by zero.
double CSecBackupManager::GetTimeBetweenBackup() const
{
    const CBackupSettings settings = CBackupSettings::Read(m_pQBX ? m_pQBX->GetOptions() : nullptr);
    if (settings.m_bHanoi)
        return double(std::max(settings.m_nHanoiPeriodDays, 1L));
    return double(settings.m_nAgeDays) / double(std::max(settings.m_nCount, 1L));
}

// Turns the file nodes into plain paths on the caller's thread, so the worker needs no access to
// the document's nodes.
std::vector<std::string> CSecBackupManager::GetOpenFiles() const
{
    std::vector<std::string> files;
    if (!m_pQBX)
        return files;
    std::vector<CFileNode*> all;
    m_pQBX->GetSaveLoadManager().GetFileByPath("", all);
    for (CFileNode* pFile : all)
        if (pFile->IsOpen() && !pFile->GetFilePath().empty())
            files.push_back(pFile->GetFilePath());
    return files;
}

bool CSecBackupManager::IsNeedCreateBackup()
{
    // Once found due, the answer stays true without touching the disk until BackupOffline clears
    // the flag.
    if (m_bDue)
        return true;
    const CBackupSettings settings = CBackupSettings::Read(m_pQBX ? m_pQBX->GetOptions() : nullptr);
    if (settings.GetRotationCount() < 1 || settings.GetRotationAge() < 1 || settings.m_Folder.empty())
        return false;
    const std::uint64_t now = Now();
    // The disk is looked at no more than once in five minutes; zero means never checked. If the
    // clock was set back, the check runs again, and the comparison also keeps the unsigned
    // subtraction from wrapping.
    if (m_nLastCheck != 0 && m_nLastCheck <= now && now - m_nLastCheck < 5 * kTicksPerMinute)
        return false;
    const double interval = GetTimeBetweenBackup() * double(kTicksPerDay);
    bool bFound = false;
    bool bDue = false;
    for (const std::string& path : GetOpenFiles()) {
        fsutil::FileStatus status;
        // A file without a number 0 backup doesn't make a backup due by itself as long as another
        // open file has one.
        if (fsutil::GetFileSystem().GetStatus(GetBackupName(settings.m_Folder, path, 0), true, &status) != 0)
            continue;
        bFound = true;
        // The modification time counts nanoseconds from 1970, so dividing by 100 gives ticks.
        // Times before 1970 count as 1970.
        const std::uint64_t made = kUnixEpochTicks + std::uint64_t(std::max<std::int64_t>(status.modified, 0) / 100);
        // A backup dated in the future says nothing about its age, so it counts as due.
        if (made > now || double(now - made) > interval)
            bDue = true;
    }
    m_nLastCheck = now;
    if (bDue || !bFound) {
        m_bDue = true;
        return true;
    }
    return false;
}

// Limits reminders to one an hour, provided the caller reports each one through
// RememberAboutBackupDone; this method does not record it. Zero means no reminder yet, and a clock
// set back allows one again.
bool CSecBackupManager::IsNeedRememberAboutBackup()
{
    if (!IsNeedCreateBackup())
        return false;
    const std::uint64_t now = Now();
    return m_nLastReminder == 0 || now < m_nLastReminder || now - m_nLastReminder >= 60 * kTicksPerMinute;
}

void CSecBackupManager::RememberAboutBackupDone()
{
    m_nLastReminder = Now();
}

// Only starts the backup: true means the worker was launched, not that any copy succeeded. Later
// errors are found in the result of CBackupThread::Wait, while m_LastError holds the reasons for
// not starting.
bool CSecBackupManager::BackupOffline()
{
    m_LastError.clear();
    if (!m_pQBX || !m_pQBX->GetState().IsIdleForBackup()) {
        m_LastError = "The document is busy";
        return false;
    }
    // Cleared before the remaining checks, so if one of them fails, IsNeedCreateBackup has to find
    // the backup due anew.
    m_bDue = false;
    CQBXOptions* pOptions = m_pQBX->GetOptions();
    CBackupSettings settings = CBackupSettings::Read(pOptions);
    if (settings.GetRotationCount() < 1 || settings.m_Folder.empty()) {
        m_LastError = "No series folder or no number of backups is set";
        return false;
    }
    if (int error = MakeFolders(settings.m_Folder)) {
        m_LastError = "Error creating secondary backup folder:\n " + settings.m_Folder + "\n" + ErrorText(error);
        _brtrace_("%s\n", m_LastError.c_str());
        return false;
    }
    // Tested before StartIteration so that a refused request normally uses up no Hanoi iteration.
    // Start tests again under its lock, because another caller may get in between.
    if (CBackupThread::Instance().IsRunning()) {
        m_LastError = "A backup is running already";
        return false;
    }
    settings.StartIteration(pOptions);
    if (!CBackupThread::Instance().Start(GetOpenFiles(), settings)) {
        m_LastError = "A backup is running already";
        return false;
    }
    return true;
}
