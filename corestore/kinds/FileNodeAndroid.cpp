// The data-file item's side of the phone copy (see AndroidCopy.h).
#include "corestore/kinds/FileNode.h"

#include "corestore/Raise_p.h"
#include "corestore/document/QBX.h"
#include "platform/fsutil/fsutil.h"
#include "plaintools/FileSystem.h"

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr char kSource[] = "AndroidFile";
// Far more than the records of a million items.
constexpr std::uint64_t kMaxCopyBytes = 1ull << 30;

// The modification time, or -1 when there is no such file.
long long ModifiedAt(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

void CFileNode::SetAndroidFile(bool on)
{
    SetFileFlagAndCopy(FF_ANDROID_FILE, on);
    m_pAndroidSyncInfo.reset();
    if (on)
        m_pAndroidSyncInfo.emplace(android::CAndroidSyncInfo {0, 0, false, android::DefaultSyncFolder()});
}

const android::CAndroidSyncInfo* CFileNode::GetAndroidSyncInfo() const
{
    if (!IsAndroidFile())
        return nullptr;
    // The record is not stored: a file loaded with the mark gets a fresh one.
    if (!m_pAndroidSyncInfo)
        m_pAndroidSyncInfo.emplace(android::CAndroidSyncInfo {0, 0, false, android::DefaultSyncFolder()});
    return &*m_pAndroidSyncInfo;
}

bool CFileNode::IsAndroidFileDirty() const
{
    const android::CAndroidSyncInfo* pInfo = GetAndroidSyncInfo();
    if (!pInfo) {
        corestore::Assert("IsAndroidFile()", kSource, __LINE__);
        return false;
    }
    return pInfo->bDirty;
}

void CFileNode::SetAndroidFileDirty(bool dirty)
{
    if (!GetAndroidSyncInfo()) {
        corestore::Assert("IsAndroidFile()", kSource, __LINE__);
        return;
    }
    m_pAndroidSyncInfo->bDirty = dirty;
}

std::string CFileNode::GetAndroidCopyPath() const
{
    return FileSystem::ChangeExtension(m_csFilePath, android::kExtension);
}

bool CFileNode::AndroidSync(bool& bWritten, std::string& why)
{
    bWritten = false;
    const android::CAndroidSyncInfo* pInfo = GetAndroidSyncInfo();
    if (!pInfo) {
        why = "the data file is not kept for the phone";
        return false;
    }
    // The copy in the sync folder bears the copy's name, FILE.wda.
    const std::string synced = FileSystem::CreateFilePath(
        pInfo->csSyncFolder.c_str(), FileSystem::ExtractFile(GetAndroidCopyPath()).c_str());
    const long long nSynced = ModifiedAt(synced);
    if (!pInfo->bDirty && nSynced >= 0 && nSynced >= ModifiedAt(m_csFilePath))
        return true;
    if (!SaveAndroidData(why))
        return false;
    bWritten = true;
    return true;
}

bool CFileNode::SaveAndroidData(std::string& why)
{
    const android::CAndroidSyncInfo* pInfo = GetAndroidSyncInfo();
    if (!pInfo) {
        why = "the data file is not kept for the phone";
        return false;
    }
    const std::string copy = GetAndroidCopyPath();
    const std::string bytes = android::MakeCopy(*this);
    // Both copies' names are ours: a link someone put there is not followed.
    fsutil::SaveOptions options;
    options.bOwnName = true;
    if (int error = fsutil::ReplaceFile(copy, bytes, options); error != 0) {
        why = "the copy " + copy + " cannot be written: " + std::strerror(error);
        return false;
    }
    FileSystem::MakePath(pInfo->csSyncFolder.c_str());
    const std::string target =
        FileSystem::CreateFilePath(pInfo->csSyncFolder.c_str(), FileSystem::ExtractFile(copy).c_str());
    if (int error = fsutil::ReplaceFile(target, bytes, options); error != 0) {
        why = "the copy in the sync folder " + target + " cannot be written: " + std::strerror(error);
        return false;
    }
    return true;
}

bool CFileNode::LoadAndroidData(int& nMarked, int& nUnknown, std::string& why)
{
    nMarked = nUnknown = 0;
    if (!IsAndroidFile()) {
        why = "the data file is not kept for the phone";
        return false;
    }
    const std::string copy = GetAndroidCopyPath();
    std::string bytes;
    if (int error = fsutil::ReadFile(copy, &bytes, kMaxCopyBytes); error != 0) {
        why = "the copy " + copy + " cannot be read: " + std::strerror(error);
        return false;
    }
    std::vector<android::CRecordMark> marks;
    if (!android::ParseCopy(bytes, marks, why)) {
        why = "the copy " + copy + " is not used: " + why;
        return false;
    }
    // Every record names its item: a record the file no longer has, or one
    // from another file, marks nothing.
    std::vector<CElement*> items;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        CElement* pItem = nullptr;
        if (i == 0) {
            pItem = this;
        } else if (CQBX* pQBX = GetQBX()) {
            pItem = dynamic_cast<CElement*>(pQBX->GetNodeByID(marks[i].id, true, true));
            if (pItem && (pItem == this || pItem->GetClosestFile(false) != this))
                pItem = nullptr;
        }
        if (!pItem)
            ++nUnknown;
        else if (marks[i].bTodo)
            items.push_back(pItem);
    }
    for (CElement* pItem : items)
        nMarked += pItem->SetTodoLevel(2) ? 1 : 0;
    return true;
}
