#include "corestore/document/DataFileDocument.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "platform/fsutil/filesystem.h"
#include "platform/ui/prompt.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr char kSource[] = "DataFileDocument";

// How long a writer waits for a file another writer holds: the options'
// setting in milliseconds, the default without one.
std::uint32_t GetBusyWait(const CQBXOptions* pOptions)
{
    std::string text;
    if (!pOptions || !pOptions->GetText("SavingGroup", "BusyFileWaitMilliseconds", text))
        return CDataFileDocument::kBusyWaitMs;
    std::uint32_t ms = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    return error == std::errc() && end == text.data() + text.size() ? ms : CDataFileDocument::kBusyWaitMs;
}

}  // namespace

CDataFileDocument::CDataFileDocument(CQBXOptions* pOptions, Access access, Reports reports)
{
    m_Doc.SetOptions(pOptions);
    m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    m_pFile = dynamic_cast<CFileNode*>(m_Doc.GetRootElement());
    corestore::RaiseUnless(m_pFile != nullptr, "m_pFile != nullptr", "The document has no data-file item", kSource);
    m_pSaveLoad = m_Doc.GetSaveLoadManager().CreateSaveLoad(m_pFile);
    m_pSaveLoad->SetInspectOnly(access == Access::Inspect);
    m_pSaveLoad->SetHeldForWriting(access == Access::Write, GetBusyWait(pOptions));
    m_pSaveLoad->SetTellFailures(reports == Reports::ToPrompt);
    if (pOptions)
        pOptions->ReadFolders(m_Doc.GetFolderMgr());
}

CSaveLoad::Failure CDataFileDocument::GetFailure() const
{
    return m_pSaveLoad->GetFailure();
}

std::string CDataFileDocument::GetFailureText() const
{
    if (m_pSaveLoad->GetFailure() == CSaveLoad::Failure::None)
        return {};
    return m_pSaveLoad->GetFailureText();
}

CDataFileDocument::~CDataFileDocument()
{
    try {
        Close();
    } catch (const CQBXException& e) {
        _brtrace_("Closing %s: %s\n", m_pFile->GetFilePath().c_str(), e.GetErrorMessage().c_str());
    }
}

void CDataFileDocument::Close()
{
    if (m_pFile->IsOpen())
        m_Doc.GetSaveLoadManager().CloseFile(m_pFile, false, false, true);
    // What its items unpacked goes with the file.
    m_Doc.ClearTmpFolders();
}

HRESULT CDataFileDocument::Create(const std::string& path, int nVersion)
{
    std::uint64_t device = 0, inode = 0;
    if (path != m_csCreatedPath && fsutil::GetFileSystem().GetIdentity(path, &device, &inode) == 0)
        return STG_E_FILEALREADYEXISTS;
    m_csCreatedPath = path;
    m_pFile->SetFilePath(path);
    return m_pSaveLoad->Save(true, false, nVersion, path.c_str(), false);
}

bool CDataFileDocument::Open(const std::string& path, Questions questions)
{
    m_pSaveLoad->ClearFailure();
    m_pSaveLoad->SetRewriteRefused(questions == Questions::Refuse);
    // An encrypted file's password is asked of the host whatever the
    // questions: without it nothing can be read.
    std::string password;
    if (const EMarker eMarker = CQBXEncryptedStorage::ReadMarker(path);
        eMarker == EMarker::Newer || eMarker == EMarker::Damaged) {
        m_pSaveLoad->KeepFailure(eMarker == EMarker::Newer ? CSaveLoad::Failure::Newer : CSaveLoad::Failure::Damaged,
                                 CQBXEncryptedStorage::MarkerText(eMarker, path));
        return false;
    }
    if (questions != Questions::Ask) {
        m_pFile->SetFilePath(path);
        bool bEncrypted = false, bOk = true, bTried = false;
        if (!CSaveLoadManager::GetPassword(m_pFile, bEncrypted, bOk, password, false, &bTried)) {
            m_pSaveLoad->KeepFailure(CSaveLoad::Failure::Encrypted,
                                     bTried ? std::string("Password is not valid.")
                                            : "The data file " + path + " is encrypted: a password is needed");
            ui::ClearSecret(password);
            return false;
        }
    }
    const bool bLoaded = m_Doc.GetSaveLoadManager().LoadFile(m_pFile, path.c_str(), false,
                                                             questions == Questions::Ask,
                                                             password.empty() ? nullptr : password.c_str(), false);
    ui::ClearSecret(password);
    if (bLoaded)
        return true;
    if (m_pSaveLoad->GetFailure() == CSaveLoad::Failure::None)
        m_pSaveLoad->KeepFailure(CSaveLoad::Failure::Other, "Cannot open the data file " + path);
    return false;
}

HRESULT CDataFileDocument::Save(Saving saving)
{
    return m_Doc.GetSaveLoadManager().SaveFile(m_pFile, saving == Saving::Complete, true, -1, false);
}

std::vector<std::string> CDataFileDocument::CheckContents()
{
    std::vector<std::string> faults;
    // The file is read again while the check lasts: the embedded files are
    // read from it.
    const bool bReopened = !m_pSaveLoad->IsStorageOpen() && m_pFile->IsOpen() &&
                           m_pSaveLoad->Open(false, nullptr, false, false);
    CElement::TraverseElements(static_cast<CElement*>(m_pFile), [&](CElement* pItem) {
        // A data file below this one is checked with its own file.
        if (pItem != m_pFile && pItem->IsFile())
            return false;
        if (!pItem->HasContent())
            return true;
        std::vector<std::string> found;
        if (!pItem->MakeSureLoaded())
            found.push_back("its content cannot be read");
        else
            pItem->CheckContent(*m_pSaveLoad, found);
        const std::string name = "the " + pItem->NodeTypeName() + " " +
                                 (pItem == m_pFile ? m_pFile->GetInternalFileID() : pItem->GetID()).GetIDString() +
                                 " \"" + pItem->GetCaption() + "\": ";
        for (const std::string& fault : found)
            faults.push_back(name + fault);
        return true;
    });
    if (bReopened)
        m_pSaveLoad->CloseStorage();
    return faults;
}

int CDataFileDocument::Recover(const std::string& damaged, std::vector<std::string>& faults)
{
    CDataFileDocument source(nullptr, Access::Inspect, Reports::ToCaller);
    source.m_pFile->SetFilePath(damaged);
    if (!source.m_pSaveLoad->Open(false, nullptr, false, false))
        CQBXException::RaiseError(source.GetFailureText().c_str(), nullptr, kSource, __LINE__);
    auto* pTopic = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, true));
    corestore::RaiseUnless(pTopic != nullptr, "pTopic != nullptr", "No topic can be made", kSource);
    pTopic->SetCaption("Recovered Data");
    pTopic->SetTodoLevel(3);
    m_pFile->AddNode(pTopic);
    int nMade = 0;
    try {
        nMade = source.m_pSaveLoad->RecoverItems(*pTopic, faults);
    } catch (...) {
        source.m_pSaveLoad->CloseStorage();
        throw;
    }
    source.m_pSaveLoad->CloseStorage();
    return nMade;
}

int CDataFileDocument::GetDepth(const CNode& item) const
{
    int nDepth = 0;
    for (const CNode* p = &item; p && p != m_pFile; p = p->GetParent())
        ++nDepth;
    return nDepth;
}

CElement* CDataFileDocument::Find(const CQBXID& id) const
{
    if (id.IsNull())
        return nullptr;
    if (id == m_pFile->GetInternalFileID())
        return m_pFile;
    auto* pElement = dynamic_cast<CElement*>(m_Doc.GetNodeByID(id, true, true));
    if (!pElement || pElement->GetClosestFile(true) != m_pFile)
        return nullptr;
    return pElement;
}
