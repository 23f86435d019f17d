#include "corestore/document/DataFileDocument.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "platform/fsutil/filesystem.h"
#include "platform/ui/prompt.h"

#include <google/protobuf/arena.h>

#include <algorithm>
#include <charconv>
#include <set>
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

bool CDataFileDocument::AskPassword(const std::string& path, std::string& password)
{
    // An inspection loads the storage read for the marker.
    const EMarker eMarker = m_pSaveLoad->IsInspectOnly() ? m_pSaveLoad->ReadMarkerToInspect(path)
                                                         : CQBXEncryptedStorage::ReadMarker(path);
    if (eMarker == EMarker::Newer || eMarker == EMarker::Damaged) {
        m_pSaveLoad->KeepFailure(eMarker == EMarker::Newer ? CSaveLoad::Failure::Newer : CSaveLoad::Failure::Damaged,
                                 CQBXEncryptedStorage::MarkerText(eMarker, path));
        return false;
    }
    m_pFile->SetFilePath(path);
    // Without a marker the file is not encrypted: it is not read again to
    // learn so.
    if (eMarker == EMarker::None)
        return true;
    bool bEncrypted = false, bOk = true, bTried = false;
    if (CSaveLoadManager::GetPassword(m_pFile, bEncrypted, bOk, password, false, &bTried))
        return true;
    m_pSaveLoad->KeepFailure(CSaveLoad::Failure::Encrypted,
                             bTried ? std::string("Password is not valid.")
                                    : "The data file " + path + " is encrypted: a password is needed");
    ui::ClearSecret(password);
    return false;
}

bool CDataFileDocument::Open(const std::string& path, Questions questions)
{
    m_pSaveLoad->ClearFailure();
    m_pSaveLoad->SetRewriteRefused(questions == Questions::Refuse);
    // An encrypted file's password is asked of the host whatever the
    // questions: without it nothing can be read.
    std::string password;
    if (questions == Questions::Ask) {
        if (const EMarker eMarker = CQBXEncryptedStorage::ReadMarker(path);
            eMarker == EMarker::Newer || eMarker == EMarker::Damaged) {
            m_pSaveLoad->KeepFailure(eMarker == EMarker::Newer ? CSaveLoad::Failure::Newer
                                                               : CSaveLoad::Failure::Damaged,
                                     CQBXEncryptedStorage::MarkerText(eMarker, path));
            return false;
        }
    } else if (!AskPassword(path, password)) {
        return false;
    }
    const bool bLoaded = m_Doc.GetSaveLoadManager().LoadFile(m_pFile, path.c_str(), false,
                                                             questions == Questions::Ask,
                                                             password.empty() ? nullptr : password.c_str(), false);
    m_pSaveLoad->ForgetMarkerStorage();   // one a failed load did not take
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

namespace {

CQBXID RecordID(const PBElement& record)
{
    return CQBXID(CTreeSerializer::GuidFromPB(record.data().guid()));
}

CQBXID RecordParent(const PBElement& record)
{
    return CQBXID(CTreeSerializer::GuidFromPB(record.data().parentguid()));
}

// When the regular file at the path (or the one a link there names) was
// last written; false for anything else.
bool GetRegularFileTime(const std::string& path, std::int64_t& modified)
{
    fsutil::FileStatus status;
    if (fsutil::GetFileSystem().GetStatus(path, true, &status) != 0 || status.type != fsutil::FileType::Regular)
        return false;
    modified = status.modified;
    return true;
}

}  // namespace

std::vector<std::string> CDataFileDocument::ListBackups(const std::string& path, const CQBXOptions* pOptions)
{
    std::vector<std::string> names {CSaveLoad::GetBackupPath(path)};
    const std::string copy = CSaveLoad::GetCorruptedPath(path);
    std::int64_t modified = 0;
    for (int n = 0; n < 1000; ++n) {
        const std::string name = copy + (n == 0 ? std::string() : std::to_string(n));
        if (!GetRegularFileTime(name, modified))
            break;
        names.push_back(name);
    }
    const CBackupSettings settings = CBackupSettings::Read(pOptions);
    if (!settings.m_Folder.empty()) {
        for (long n = 0; n < std::min(std::max(settings.m_nCount, settings.m_nHanoiSets), 1000L); ++n)
            names.push_back(CSecBackupManager::GetBackupName(settings.m_Folder, path, int(n)));
    }
    std::vector<std::pair<std::int64_t, std::string>> found;
    for (const std::string& name : names) {
        if (GetRegularFileTime(name, modified))
            found.emplace_back(modified, name);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> backups;
    for (auto& entry : found)
        backups.push_back(std::move(entry.second));
    return backups;
}

std::unique_ptr<CDataFileDocument> CDataFileDocument::OpenWholeBackup(const std::string& path, const CQBXID& root,
                                                                      const CQBXIDSet& found,
                                                                      CQBXOptions* pOptions, std::string& backup)
{
    backup.clear();
    if (root.IsNull())
        return nullptr;
    for (const std::string& candidate : ListBackups(path, pOptions)) {
        auto pBackup = std::make_unique<CDataFileDocument>(pOptions, Access::Inspect, Reports::ToCaller);
        try {
            if (!pBackup->Open(candidate, Questions::Refuse))
                continue;
        } catch (...) {
            _brtrace_("The backup %s does not load\n", candidate.c_str());
            continue;
        }
        const CSaveLoad& file = pBackup->GetSaveLoad();
        if (file.IsCorrupted() || !file.GetUnreadStreams().empty() ||
            pBackup->GetFileItem()->GetInternalFileID() != root)
            continue;
        // One kept before any of the items found was made (the copy of a
        // file kept while it was empty) knows no place of theirs.
        if (std::none_of(found.begin(), found.end(), [&](const CQBXID& id) { return pBackup->Find(id) != nullptr; }))
            continue;
        backup = candidate;
        return pBackup;
    }
    return nullptr;
}

void CDataFileDocument::ReadRecords(const PBElements& records, std::vector<std::string>& faults)
{
    // Read as a load of the file is: the items are announced once, at the
    // end, not one by one.
    corestore::CEventScope loading;
    loading.Open(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pFile));
    try {
        CTreeSerializer(m_pSaveLoad.get()).ReadTreeMessage(records, false, false);
        return;
    } catch (const std::exception& e) {
        _brtrace_("Recovered records: %s\n", e.what());
    }
    // One at a time then, past the one that failed.
    for (const PBElement& record : records.nodes()) {
        if (m_Doc.GetNodeByID(RecordID(record), true, true))
            continue;
        PBElements one;
        one.set_rootcount(0);
        *one.add_nodes() = record;
        try {
            CTreeSerializer(m_pSaveLoad.get()).ReadTreeMessage(one, false, false);
        } catch (const std::exception& e) {
            faults.push_back("the record of the item " + RecordID(record).GetIDString() + " cannot be read (" +
                             e.what() + ")");
        }
    }
}

CDataFileDocument::CRecovery CDataFileDocument::Recover(const std::string& damaged)
{
    CRecovery result;
    std::vector<std::string>& faults = result.m_Faults;
    CDataFileDocument source(nullptr, Access::Inspect, Reports::ToCaller);
    CSaveLoad& from = *source.m_pSaveLoad;
    from.SetReadPastDamagedStreams(true);
    // An encrypted file's node streams are read with its password, asked as
    // an open of it asks.
    std::string password;
    const bool bOpened = source.AskPassword(damaged, password) &&
                         from.Open(false, password.empty() ? nullptr : password.c_str(), false, false);
    ui::ClearSecret(password);
    if (!bOpened)
        CQBXException::RaiseError(source.GetFailureText().c_str(), nullptr, kSource, __LINE__);
    struct CClosing {
        CSaveLoad& file;
        ~CClosing() { file.CloseStorage(); }
    } closing {from};

    // What the damaged file still knows: the records its item tree yields
    // up to the damage, and the items whose node streams it holds.
    // The records of a recovery, some hundred thousand small messages, are
    // all let go of at its end: they live on one arena, and those moved
    // from one message into another stay on it.
    google::protobuf::Arena arena;
    PBElements& tree = *google::protobuf::Arena::Create<PBElements>(&arena);
    result.m_bTreeWhole = from.ReadTreeUpToDamage(tree);
    result.m_nStreamsVersion = from.ReadNodeStreamsVersion();
    CQBXIDSet found = from.GetItemsWithNodeStreams();
    for (int i = 1; i < tree.nodes_size(); ++i)
        found.insert(RecordID(tree.nodes(i)));
    const CQBXID root = tree.nodes_size() > 0 ? RecordID(tree.nodes(0)) : from.ReadHeaderRoot();
    found.erase(root);
    std::unique_ptr<CDataFileDocument> pBackup = OpenWholeBackup(damaged, root, found, m_Doc.GetOptions(), result.m_Backup);

    // Made now, placed once it holds something.
    auto* pTopic = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, true));
    corestore::RaiseUnless(pTopic != nullptr, "pTopic != nullptr", "No topic can be made", kSource);
    pTopic->SetCaption("Recovered Data");
    pTopic->SetTodoLevel(3);

    // The records to read, each below the new file's item where it lay
    // below the file's, below an item taken before it, else in the topic.
    PBElements& records = *google::protobuf::Arena::Create<PBElements>(&arena);
    records.set_rootcount(0);
    CQBXIDSet taken(found.size());
    std::set<CQBXID> fileIDs {root};
    // A record taken is moved, not copied: its source is done with.
    auto take = [&](PBElement& record) {
        const CQBXID id = RecordID(record);
        if (id.IsNull() || fileIDs.count(id) || !taken.insert(id))
            return;
        PBElement& kept = *records.add_nodes();
        kept.Swap(&record);
        const CQBXID parent = RecordParent(kept);
        const CQBXID place = fileIDs.count(parent) ? m_pFile->GetID() : taken.count(parent) ? parent : pTopic->GetID();
        CTreeSerializer::GuidToPB(place.GetGuid(), *kept.mutable_data()->mutable_parentguid());
    };
    if (pBackup) {
        // The backup gives each item found its place, caption and kind, and
        // brings the items above it. Its items come in the order of its
        // records, the file's item first, children behind their parents: an
        // item's ancestors are found by place, and only the items wanted
        // are made records.
        CTreeSerializer backupTree({pBackup->GetFileItem()}, &pBackup->GetSaveLoad());
        std::vector<const CElement*> items;
        std::vector<std::size_t> above;
        backupTree.VisitTree([&](const CElement* pItem, std::size_t nAbove) {
            items.push_back(pItem);
            above.push_back(nAbove);
        });
        fileIDs.insert(pBackup->GetFileItem()->GetID());
        std::vector<char> wanted(items.size(), 0);
        for (std::size_t i = items.size(); i-- > 1;) {
            if (!wanted[i] && !found.count(items[i]->GetID()))
                continue;
            wanted[i] = 1;
            if (above[i] != CTreeSerializer::kNoPlace)
                wanted[above[i]] = 1;
        }
        PBElement& record = *google::protobuf::Arena::Create<PBElement>(&arena);
        for (std::size_t i = 1; i < items.size(); ++i) {
            if (wanted[i]) {
                record.Clear();
                backupTree.MakeRecord(items[i], record);
                take(record);
            } else if (const CElement* pItem = pBackup->Find(items[i]->GetID())) {
                result.m_BackupOnly.push_back("the " + pItem->NodeTypeName() + " " + pItem->GetID().GetIDString() +
                                              " \"" + pItem->GetCaption() + "\"");
            }
        }
    }
    for (int i = 1; i < tree.nodes_size(); ++i)
        take(*tree.mutable_nodes(i));
    ReadRecords(records, faults);

    // Their content: from the damaged file's node stream, else from the
    // backup's.
    for (const PBElement& record : records.nodes()) {
        auto* pItem = dynamic_cast<CElement*>(m_Doc.GetNodeByID(RecordID(record), true, true));
        if (!pItem || pItem->IsFile())
            continue;
        if (pItem->HasContent() && !from.RecoverContent(*pItem, faults) &&
            !(pBackup && pBackup->GetSaveLoad().RecoverContent(*pItem, faults)))
            faults.push_back("the " + pItem->NodeTypeName() + " " + pItem->GetID().GetIDString() + " \"" +
                             pItem->GetCaption() + "\" lost its content: no node stream holds it");
        pItem->SetFullyLoaded(true);
        pItem->SetDirty(true, false, true);
        ++result.m_nItems;
    }
    // The node streams of items that no record names.
    result.m_nItems += from.RecoverItems(*pTopic, faults, &taken);
    result.m_bTopic = pTopic->GetChildrenAllCount() > 0;
    if (result.m_bTopic)
        m_pFile->AddNode(pTopic);
    else
        m_Doc.DiscardNewNode(pTopic);
    return result;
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
