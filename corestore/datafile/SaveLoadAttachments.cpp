// The data file's attachment storage and the attachment folder.
#include "corestore/tree/Node.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/QBXID.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/FileNode.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/FileSystem.h"

#include <vector>

namespace {

constexpr char kSource[] = "SaveLoad";
constexpr char16_t kAttachments[] = u"Attachments";
constexpr DWORD kExclusiveReadWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kExclusiveRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

}  // namespace

CQBXStorage CSaveLoad::GetAttachmentStorage(bool bCreate)
{
    if (!m_AttachmentStorage.IsValid()) {
        corestore::RaiseUnless(ReopenedStorage(), "GetStorage()!=NULL", kSource);
        CComPtr<IStorage> pStorage;
        // A file opened for inspection has its storages read, not written.
        const DWORD mode = m_bInspectOnly ? kExclusiveRead : kExclusiveReadWrite;
        HRESULT hr = GetStorage()->OpenStorage(kAttachments, nullptr, mode, nullptr, 0, &pStorage);
        if (FAILED(hr) && bCreate) {
            pStorage.Release();
            hr = GetStorage()->CreateStorage(kAttachments, kExclusiveReadWrite | STGM_CREATE, 0, 0, &pStorage);
            if (FAILED(hr)) {
                corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
                pStorage.Release();
            } else {
                SetStorageDirty(true);
            }
        }
        if (SUCCEEDED(hr))
            m_AttachmentStorage = pStorage.get();
    }
    return m_AttachmentStorage;
}

CQBXStorage CSaveLoad::GetNodeAttachmentStorage(const CQBXID& item, bool bCreate)
{
    CQBXStorage attachments = GetAttachmentStorage(bCreate);
    if (!attachments.IsValid())
        return {};
    std::string name;
    if (!m_StreamNames.GetStreamName(name, item, !bCreate) || name.empty())
        return {};
    std::u16string wide = Utf8ToUtf16(name);
    CComPtr<IStorage> pChild;
    HRESULT hr = attachments.Get()->OpenStorage(wide.c_str(), nullptr,
                                                m_bInspectOnly ? kExclusiveRead : kExclusiveReadWrite, nullptr, 0,
                                                &pChild);
    if (FAILED(hr) && bCreate) {
        pChild.Release();
        hr = attachments.Get()->CreateStorage(wide.c_str(), kExclusiveReadWrite | STGM_CREATE, 0, 0, &pChild);
        if (SUCCEEDED(hr))
            SetStorageDirty(true);
    }
    if (FAILED(hr))
        return {};
    return CQBXStorage(pChild.get());
}

void CSaveLoad::CreateNodeAttachmentStorage(const CQBXID& item)
{
    if (!GetStorage())
        corestore::Assert("GetStorage()!=NULL", kSource, __LINE__);
    GetNodeAttachmentStorage(item, true);
}

bool CSaveLoad::GetNodeAttachmentStorageName(std::string& name, const CQBXID& item, bool bExistingOnly)
{
    return m_StreamNames.GetStreamName(name, item, bExistingOnly) && !name.empty();
}

bool CSaveLoad::HaveNodeAttachmentStorage(const CQBXID& item)
{
    corestore::RaiseUnless(GetStorage(), "GetStorage()!=NULL", kSource);
    return GetNodeAttachmentStorage(item, false).IsValid();
}

bool CSaveLoad::HaveStreamInNodeAttachmentStorage(const CQBXID& item, const char* pName)
{
    if (!pName || !*pName) {
        corestore::Assert(pName ? "0 < _tcslen(lpzsName)" : "NULL != lpzsName", kSource, __LINE__);
        return false;
    }
    CQBXStorage storage = GetNodeAttachmentStorage(item, false);
    if (!storage.IsValid())
        return false;
    CComPtr<IStream> pStream;
    return storage.Get()->OpenStream(Utf8ToUtf16(pName).c_str(), nullptr, kExclusiveRead, 0, &pStream) == S_OK;
}

bool CSaveLoad::OpenNodeAttachmentStream(const CQBXID& item, const char* pName, CQBXStreamHelper& sh, bool bCreate,
                                         bool bWrite)
{
    if (!pName) {
        corestore::Assert("szName", kSource, __LINE__);
        return false;
    }
    if (!*pName) {
        corestore::Assert("0 < nLen", kSource, __LINE__);
        return false;
    }
    CQBXStorage storage = GetNodeAttachmentStorage(item, bCreate);
    if (!storage.IsValid()) {
        if (bCreate)
            corestore::Assert("NULL != pAttachmentStorage", kSource, __LINE__);
        return false;
    }
    std::u16string wide = Utf8ToUtf16(pName);
    DWORD mode = bWrite ? kExclusiveReadWrite : kExclusiveRead;
    CComPtr<IStream> pStream;
    HRESULT hr = storage.Get()->OpenStream(wide.c_str(), nullptr, mode, 0, &pStream);
    if (SUCCEEDED(hr) && bWrite)
        SetStorageDirty(true);
    if (FAILED(hr) && bCreate) {
        pStream.Release();
        hr = storage.Get()->CreateStream(wide.c_str(), mode | STGM_CREATE, 0, 0, &pStream);
        if (FAILED(hr))
            corestore::Assert("SUCCEEDED(hRes)", kSource, __LINE__);
        else
            SetStorageDirty(true);
    }
    if (FAILED(hr) || !pStream)
        return false;
    sh.SetStream(pStream);
    sh.SetStorage(storage.Get());
    sh.SetSaveLoad(this);
    return true;
}

HRESULT CSaveLoad::RemoveFromAttachmentStorage(const char* pName)
{
    if (!pName || !*pName || !GetStorage())
        return S_FALSE;
    CQBXStorage attachments = GetAttachmentStorage(false);
    if (!attachments.IsValid())
        return S_FALSE;
    if (!attachments.StorageExists(pName) && !attachments.StreamExists(pName))
        return S_FALSE;
    HRESULT hr = attachments.Get()->DestroyElement(Utf8ToUtf16(pName).c_str());
    if (FAILED(hr))
        corestore::Assert("SUCCEEDED(hRes)", kSource, __LINE__);
    else
        SetStorageDirty(true);
    return hr;
}

void CSaveLoad::RemoveNodeAttachmentStreamsNotInList(const CQBXID& item, const std::set<std::string>& keep)
{
    CQBXStorage storage = GetNodeAttachmentStorage(item, false);
    if (!storage.IsValid())
        return;
    // Names first: the walk must not run over elements being destroyed.
    std::vector<std::string> names;
    for (CStorageElementItr it(storage.Get()); it.IsValid(); it.Next())
        names.push_back(it.GetName());
    for (const std::string& name : names) {
        if (keep.count(name))
            continue;
        if (SUCCEEDED(storage.Get()->DestroyElement(Utf8ToUtf16(name).c_str())))
            SetStorageDirty(true);
    }
}

std::string CSaveLoad::GetAttachmentFolder() const
{
    // An encrypted file's contents are written in clear nowhere else.
    if (const CFileNode* pFile = GetFileNode(); pFile && pFile->IsEncrypted())
        return CQBX::GetDefaultTempAttachmentsFolder();
    std::string folder;
    if (GetQBX() && GetQBX()->GetOptions())
        GetQBX()->GetOptions()->GetText("SavingGroup", "SavingTempAttachmentsLocation", folder);
    if (folder.empty()) {
        corestore::Assert("!csFolder.IsEmpty()", kSource, __LINE__);
        folder = CQBX::GetDefaultTempAttachmentsFolder();
    }
    return folder;
}

std::string CSaveLoad::GetNodeAttachmentFolder(const CNode* pNode) const
{
    corestore::RaiseUnless(pNode, "pNode!=NULL", kSource);
    return FileSystem::CreateFilePath(GetAttachmentFolder().c_str(), pNode->GetID().GetIDString().c_str());
}

bool CSaveLoad::IsInAttachmentFolder(const std::string& path) const
{
    corestore::RaiseUnless(GetQBX(), "pQBX!=0", kSource);
    return FileSystem::IsPathInFolder(path, GetAttachmentFolder());
}

bool CSaveLoad::IsInNodeAttachmentFolder(const std::string& path, const CNode* pNode) const
{
    corestore::RaiseUnless(GetQBX(), "pQBX!=0", kSource);
    return FileSystem::IsPathInFolder(path, GetNodeAttachmentFolder(pNode));
}

void CSaveLoad::ClearAttachmentFolder()
{
    std::string folder = GetAttachmentFolder();
    if (!folder.empty() && GetQBX())
        GetQBX()->ClearTmpFolderOnExit(folder);
}
