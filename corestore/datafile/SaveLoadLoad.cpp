// CSaveLoad: loading the items of a data file (both format families) and the
// streams of the document's managers.
#include "corestore/datafile/SaveLoad.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"

#include "corestore/events/EventScope_p.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteCaption.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/datafile/QBXStorage.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace {

constexpr const char* kSource = "SaveLoad";
constexpr char16_t kTreeStream[] = u"TREE";
// The first version CheckVersion turns away as newer. A field can lie within SV_First to SV_Last
// and still be refused here, so the range test alone does not say that a file can be read.
constexpr int SV_1105 = 1105;
// Node streams name at most this many children per item.
constexpr std::int64_t kMaxChildren = 1 << 24;

// The child identifiers at the offset of a node stream (none at offset 0);
// raises when the list does not lie whole inside the stream.
void ReadChildList(CQBXStreamHelper& sh, std::int32_t nOffset, std::vector<CQBXID>& children)
{
    // The list is a 32-bit count followed by that many identifiers of 16 bytes each. The caller's
    // vector is emptied before the tests, so offset 0 and a raise both leave it without entries
    // from an earlier stream.
    children.clear();
    if (nOffset == 0)
        return;
    if (nOffset < 0 || static_cast<std::uint64_t>(nOffset) > sh.GetSize())
        corestore::Raise("pGuids != NULL", "The children list lies outside the node stream", kSource, __LINE__);
    sh.Seek(static_cast<unsigned long>(nOffset));
    std::int32_t nCount = 0;
    sh >> nCount;
    // The count is tested before the vector grows, so a damaged count cannot ask for a huge
    // allocation. Three children need 48 bytes after the count; with 40 left the list is refused.
    // The sign is tested first because a negative count would turn into a huge unsigned number in
    // the multiplication.
    if (nCount < 0 || nCount > kMaxChildren || static_cast<std::uint64_t>(nCount) * 16 > sh.GetRemaining())
        corestore::Raise("pGuids != NULL", "The children list runs past the node stream", kSource, __LINE__);
    children.resize(static_cast<std::size_t>(nCount));
    for (CQBXID& child : children)
        sh >> child;
}

// Collects the items a load creates, so that a load that fails can take
// every one of them out of the document again.
class CCreatedItems : public CQBEventReceiver {
public:
    // The object listens from here until Undo or its destruction, so it must be made before the
    // first item it should collect. A null document makes it inert: it registers nowhere and Undo
    // returns at once. LoadRoots uses that for a data file's load.
    explicit CCreatedItems(CQBX* pQBX) : m_pQBX(pQBX)
    {
        if (m_pQBX)
            m_pQBX->AddReceiver(this);
    }
    // After Undo the pointer is null, so the receiver is not removed a second time here.
    ~CCreatedItems()
    {
        if (m_pQBX)
            m_pQBX->RemoveReceiver(this);
    }
    // The document is handed this object's address as a receiver. A copy would carry the same
    // document pointer without having been registered itself.
    CCreatedItems(const CCreatedItems&) = delete;
    CCreatedItems& operator=(const CCreatedItems&) = delete;

    void OnEventBegin(const CQBEvent*) override {}
    // Identifiers are recorded, not pointers: an item may be gone again before Undo runs. Undo
    // then finds no node under its identifier and passes over it.
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        if (pEvent->GetType() != CQBEvent::ET_NODE_CREATED)
            return;
        if (auto* pObj = dynamic_cast<const CQBEvNode*>(pEvent->GetObj())) {
            if (pObj->GetNode())
                m_Created.push_back(pObj->GetNode()->GetID());
        }
    }

    // Deletes, newest first, every created item that is still there, except
    // the one to keep (the data file's own item).
    void Undo(const CNode* pKeep)
    {
        if (!m_pQBX)
            return;
        // Listening stops before anything is deleted, so the collector takes no part in events the
        // deletion raises. Clearing the member also makes a second Undo do nothing.
        m_pQBX->RemoveReceiver(this);
        CQBX* pQBX = m_pQBX;
        m_pQBX = nullptr;
        std::vector<CNode*> live;
        std::set<const CNode*> made;
        // The same item may have been recorded more than once; the set lets it through a single
        // time. With A, B, A recorded, the backward walk gives A, B. The whole list is gathered
        // before the deletion, so no lookup runs while items are going away.
        for (auto it = m_Created.rbegin(); it != m_Created.rend(); ++it) {
            CNode* pNode = pQBX->GetNodeByID(*it, false, true);
            if (pNode && pNode != pKeep && made.insert(pNode).second)
                live.push_back(pNode);
        }
        CTreeSerializer::DeleteLooseItems(*pQBX, live);
    }

private:
    CQBX* m_pQBX;
    std::vector<CQBXID> m_Created;
};

// The kept-stream managers in the order they load.
std::vector<std::pair<CElementPropertyManager*, const char*>> LoadOrder(CQBX& doc)
{
    // The second member of each pair is the prefix LoadManagers reports when that manager fails.
    // The filter and context managers are not listed, because LoadManagers loads them afterwards
    // and under a condition of their own.
    return {{&doc.GetLinkMgr(), "Failed to load Link Manager"},
            {&doc.GetFolderMgr(), "Failed to load Folder Manager"},
            {&doc.GetBookmarkMgr(), "Failed to load Bookmark Manager"},
            {&doc.GetTicklerManager(), "Failed to load Tickler Manager"},
            {&doc.GetNumberManager(), "Failed to load Number Manager"},
            {&doc.GetDefaultTemplates(), "Failed to load Default Templates"},
            {&doc.GetTemplates(), "Failed to load Templates"},
            {&doc.GetViewDataManager(), "Failed to load View Data Manager"},
            {&doc.GetCalendarManager(), "Failed to load Calendar Manager"},
            {&doc.GetRubberStamps(), "Failed to load Stamp Notes"}};
}

}  // namespace

// Builds two texts for TellFailure: a single sentence with the file path, and a text broken into
// lines that names the product version when the header gave one. Major 1103 and minor 2, if the
// major lies in the accepted range, print as "11.03.02"; numbers outside the ranges leave the word
// "unknown".
void CSaveLoad::TellNewerVersion(const VersionInfo& info)
{
    // The product numbers mean something only when they lie where a
    // release puts them.
    const bool bProduct = !info.m_csProduct.empty() && info.m_nMajor >= SV_First && info.m_nMajor <= SV_Last &&
                          info.m_nMinor >= 0 && info.m_nMinor <= 99;
    char product[32] = "unknown";
    if (bProduct)
        std::snprintf(product, sizeof product, "%i.%02i.%02i", info.m_nMajor / 100, info.m_nMajor % 100,
                      info.m_nMinor);
    const std::string file = FormatVersion(info.m_nStreamVersion);
    std::string shown = "Unable to read file generated\nby a newer release of Quillbox.\n";
    if (!info.m_csProduct.empty())
        shown += std::string("\nQuillbox Version: ") + product + "\nFile Version:" + file;
    if (GetFileNode())
        shown += "\nFile:" + GetFilePath();
    TellFailure(Failure::Newer,
                "The data file " + GetFilePath() + " was written by a newer release of Quillbox (Quillbox version " +
                    product + ", file version " + file + "); this program reads file versions up to " +
                    FormatVersion(SV_MaxSupported),
                shown);
}

// Refuses in three steps: a number outside the known range, a version from SV_1105 on, and a
// header that contradicts what the storage holds. The range test comes first, so a nonsense number
// is reported as unknown and not as a newer release. Each refusal has told its failure before
// false is returned, and LoadRoots then delivers no roots.
bool CSaveLoad::CheckVersion(const VersionInfo& info)
{
    const int nVersion = info.m_nStreamVersion;
    if (nVersion < SV_First || nVersion > SV_Last) {
        TellFailure(Failure::UnknownVersion, "The data file " + GetFilePath() +
                                                 " has an unknown version: its version field reads " +
                                                 std::to_string(nVersion) + " (this program reads versions " +
                                                 FormatVersion(SV_First) + " to " + FormatVersion(SV_MaxSupported) +
                                                 ")");
        return false;
    }
    if (nVersion >= SV_1105) {
        TellNewerVersion(info);
        _brtrace_("Wrong version\n");
        return false;
    }
    // Only the tree family keeps its items in "TREE".
    CComPtr<IStream> pTree;
    // Opening the stream is the whole test; nothing is read from it, and the pointer lets it go on
    // return. Without this step a file with an item tree but an older number in its header would
    // go to LoadMultipleNodesV10, which looks for its items in node streams alone. A block that is
    // no data file is not tested.
    if (nVersion < SV_1103 && m_bFile &&
        SUCCEEDED(ReopenedStorage()->OpenStream(kTreeStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pTree))) {
        m_bCorrupted = true;
        TellFailure(Failure::Damaged, "The data file " + GetFilePath() + " is damaged: its header gives version " +
                                          FormatVersion(nVersion) +
                                          ", of the node-stream layout, but it holds an item tree (\"TREE\"), which "
                                          "only versions " +
                                          FormatVersion(SV_1103) + " and later have");
        return false;
    }
    return true;
}

// The flag set here steers the load as well as describing it: LoadMultipleNodesV10 sends a root to
// RecoverTree when it is set. Notes are kept in the order they come, and DescribeDamage joins them
// in that order.
void CSaveLoad::NoteDamage(const std::string& what)
{
    m_bCorrupted = true;
    _brtrace_("Damage found: %s\n", what.c_str());
    m_Damage.push_back(what);
}

// Some steps, such as LoadNode and LoadTree, set m_bCorrupted without leaving a note, so an empty
// list does not mean an undamaged file; the general sentence serves for that case. Two notes a and
// b come out as "a; b".
std::string CSaveLoad::DescribeDamage() const
{
    std::string text = "The data file " + GetFilePath() + " is damaged: ";
    if (m_Damage.empty())
        return text + "its stream map or its item tree could not be read whole";
    for (std::size_t i = 0; i < m_Damage.size(); ++i)
        text += (i ? "; " : "") + m_Damage[i];
    return text;
}

// Compares the stream map with the document once the load is done. Contexts have entries in the
// map too but are no nodes, so the identifiers stored for each root, numbered from 1, are set
// aside first. With 40 entries, 37 found as items and 2 more as contexts, 1 is missing and the
// note reads "1 of the 40".
void CSaveLoad::CountMissingItems(int nRoots)
{
    m_nMissingItems = 0;
    std::set<CQBXID> contexts;
    for (unsigned n = 1; n <= static_cast<unsigned>(nRoots); ++n) {
        for (const CQBXID& id : CContextMgr::ReadStoredIDs(*this, n))
            contexts.insert(id);
    }
    for (const auto& [id, number] : m_StreamNames.GetEntries()) {
        // The map holds identifiers as the file stores them. FindLoaded translates them, so this
        // must run while the load's remapping is still in place.
        if (!FindLoaded(id) && !contexts.count(id))
            ++m_nMissingItems;
    }
    if (m_nMissingItems > 0)
        NoteDamage(std::to_string(m_nMissingItems) + " of the " + std::to_string(m_StreamNames.GetCount()) +
                   " items its stream map names are not among the items read");
}

// The missing items are counted after all roots are in, since an item may belong to a later root.
// A load that delivered no root, or a block that is no data file, is not counted.
int CSaveLoad::LoadMultipleNodes(bool bLazy, CNodeVector& nodes, LOAD_NODES_MODE mode, bool bRecover, int nMaxRoots,
                                 bool bAdditional)
{
    int nRoots = LoadRoots(bLazy, nodes, mode, bRecover, nMaxRoots, bAdditional);
    if (nRoots > 0 && m_bFile && mode == LNM_FILE)
        CountMissingItems(nRoots);
    return nRoots;
}

// Runs one load from start to end: it clears what an earlier load left, settles the version, picks
// the format family and cleans up if no root comes out. A refused version gives 0; an exception
// from the load itself goes on to the caller with an empty list.
int CSaveLoad::LoadRoots(bool bLazy, CNodeVector& nodes, LOAD_NODES_MODE mode, bool bRecover, int nMaxRoots,
                         bool bAdditional)
{
    nodes.clear();
    m_bCorrupted = false;
    m_bTreeUnreadable = false;
    m_Damage.clear();
    m_UnreadStreams.clear();
    m_nMissingItems = 0;
    m_nStreamVersion = -1;
    VersionInfo info;
    bool bVersionRead = false;
    try {
        IStorage* pStorage = ReopenedStorage();
        // The version field is read alone first. ReadVersion follows only for a number in the
        // known range, so for any other number the product fields keep their initial values and
        // CheckVersion reports the bare number.
        info.m_nStreamVersion = ReadVersionField(pStorage);
        bVersionRead = true;
        // A field that holds no version is not read on as if it held one.
        if (info.m_nStreamVersion >= SV_First && info.m_nStreamVersion <= SV_Last)
            info.m_nStreamVersion = ReadVersion(pStorage, info.m_nMajor, info.m_nMinor, info.m_csProduct);
        m_nStreamVersion = info.m_nStreamVersion;
    } catch (const CQBXException& e) {
        _brtrace_("CSaveLoad::LoadMultipleNodes exception: %s\n", e.GetErrorMessage().c_str());
        // A field in range whose product data then failed to read counts as not read, so
        // CheckVersion is skipped. The load goes on with version -1, which leads to
        // LoadMultipleNodesV10 with recovery on and a single root.
        bVersionRead = bVersionRead && (info.m_nStreamVersion < SV_First || info.m_nStreamVersion > SV_Last);
        bRecover = true;
        nMaxRoots = 1;
        m_nStreamVersion = -1;
    }
    if (bVersionRead && !CheckVersion(info))
        return 0;
    m_bLazy = bLazy;
    corestore::CEventScope loading;
    if (m_bFile && GetQBX())
        loading.Open(GetQBX(), CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(m_pNode));
    // A block (a paste) that delivers nothing would leave what it read in
    // the document's index, in no tree. A data file's load keeps what it
    // read: recovery works on it. Items made once a root is delivered may
    // belong to the managers (templates): they stay.
    CCreatedItems created(mode == LNM_FILE ? nullptr : GetQBX());
    // Kept from before the load: if it fails without a root, m_pNode is put back to this item and
    // Undo spares it.
    CNode* const pKeep = m_pNode;
    try {
        // A version that could not be read stands as -1 and so falls into the first branch, the
        // one that can rebuild a tree from node streams.
        if (m_nStreamVersion < SV_1103)
            LoadMultipleNodesV10(nodes, bRecover, nMaxRoots, bAdditional);
        else
            LoadMultipleNodesV11(nodes, mode, bAdditional);
    } catch (...) {
        // An exception after the first root was added leaves the items in the document; the list
        // is emptied all the same, so the caller never works with part of a result.
        if (nodes.empty()) {
            m_pNode = pKeep;
            created.Undo(pKeep);
        }
        nodes.clear();
        throw;
    }
    if (nodes.empty())
        created.Undo(pKeep);
    return static_cast<int>(nodes.size());
}

// Any count other than 1 gives null, so a refused version and a load without roots look alike to
// the caller; an exception still passes through.
CNode* CSaveLoad::LoadSingleNode(bool bLazy, LOAD_NODES_MODE mode, bool bRecover, bool bAdditional)
{
    CNodeVector nodes;
    return LoadMultipleNodes(bLazy, nodes, mode, bRecover, 1, bAdditional) == 1 ? nodes.front() : nullptr;
}

// The order is fixed: the stream map first, as the streams are looked up through it, then the
// tree, then the contents, and the managers last through AddRoot. The items' structure comes whole
// from "TREE"; their own streams supply the content.
int CSaveLoad::LoadMultipleNodesV11(CNodeVector& nodes, LOAD_NODES_MODE mode, bool bAdditional)
{
    m_StreamNames.LoadNames();
    // A block always gets remapped identifiers, so that a paste can stand beside the items it was
    // copied from. A data file gets them only when ShouldRemapIDs asks for it, and then a complete
    // save is forced, as its items no longer stand under the identifiers the file stores.
    bool bRemap = mode == LNM_STORAGE;
    if (!bRemap && ShouldRemapIDs()) {
        bRemap = true;
        m_bForceCompleteSave = true;
        LogRemapping();
        _brtrace_("Remap nodes\n");
    }
    std::vector<CElement*> roots;
    if (!LoadTree(mode, roots, bRemap))
        return 0;
    CFileNode* pFile = GetFileNode();
    if (mode == LNM_FILE && pFile && !bRemap) {
        // LoadTree clears both maps, so this pair is entered after it. The data file's item has
        // one identifier in the document and another inside the file: saving goes from the first
        // to the second, loading the other way. With remapping on, the walk in LoadTree handles
        // the file's item.
        m_SavingRemap[pFile->GetID()] = pFile->GetInternalFileID();
        m_LoadingRemap.Set(pFile->GetInternalFileID(), pFile->GetID());
    }
    if (!m_bLazy) {
        for (CElement* pRoot : roots) {
            // A load that is not lazy reads here each content the tree left out. The streams are
            // named by stored identifiers, so the item's own is translated first. An item whose
            // stream does not open is asserted and stays not fully loaded, and the walk goes on to
            // the next.
            CElement::TraverseElements(pRoot, [this](CElement* pElement) {
                if (pElement->HasContent() && !pElement->IsFullyLoaded()) {
                    CQBXID id = pElement->GetID();
                    RemapID(id, true, false);
                    CQBXStreamHelper sh;
                    if (OpenNodeStream(id, false, sh, 0)) {
                        pElement->SetStreamPositionAsContentStart(sh);
                        pElement->LoadContent(sh);
                    } else {
                        corestore::Assert("bOk", kSource, __LINE__);
                    }
                }
                return true;
            });
        }
    }
    for (CElement* pRoot : roots) {
        if (!AddRoot(nodes, pRoot, bAdditional))
            break;
    }
    return static_cast<int>(nodes.size());
}

// Takes an identifier as the file stores it and translates a copy, leaving the caller's untouched.
// The answer depends on the remapping set up so far: before PrepareLoadingFile has run, a
// node-stream file's root is not yet tied to its item.
CNode* CSaveLoad::FindLoaded(const CQBXID& id) const
{
    // The file's root stands in the document under the item's own identifier.
    CQBXID inDocument = id;
    RemapID(inDocument, false, false);
    return GetQBX() ? GetQBX()->GetNodeByID(inDocument, false, true) : nullptr;
}

// Counts the streams whose names are digits throughout. LoadMultipleNodesV10 uses the count to
// tell an empty data file, with the root's stream alone, from one whose root has lost its
// children.
int CSaveLoad::CountNodeStreams()
{
    int nCount = 0;
    for (CStorageElementItr it(ReopenedStorage()); it.IsValid(); it.Next()) {
        std::string name = it.GetName();
        if (it.GetType() == STGTY_STREAM && !name.empty() &&
            name.find_first_not_of("0123456789") == std::string::npos)
            ++nCount;
    }
    return nCount;
}

// The root is added before its managers load, because its place in the list, counted from 1, is
// the number their streams are looked up by. For a block m_pNode must be set first as well:
// LoadManagers returns at once while it is null.
bool CSaveLoad::AddRoot(CNodeVector& nodes, CNode* pRoot, bool bAdditional)
{
    if (!pRoot) {
        corestore::Assert("pRootNode", kSource, __LINE__);
        return false;
    }
    nodes.push_back(pRoot);
    if (!m_bFile)
        m_pNode = pRoot;
    LoadManagers(bAdditional, static_cast<int>(nodes.size()));
    return true;
}

// The stream holds a 32-bit size and then that many bytes. An empty result stands for a missing
// stream, a size of zero or less, and a failed read alike; the last of these also marks the file
// as corrupted.
std::vector<BYTE> CSaveLoad::LoadTreeToBuffer()
{
    std::vector<BYTE> buffer;
    CQBXStreamHelper sh;
    if (!ReopenedStorage() || !OpenStream(kTreeStream, sh))
        return buffer;
    try {
        std::int32_t nSize = 0;
        sh >> nSize;
        if (nSize <= 0)
            return buffer;
        buffer = sh.ReadBlock(static_cast<std::uint64_t>(nSize), "nRead == nSize");
    } catch (const CQBXException& e) {
        _brtrace_("Cannot read TREE: %s\n", e.GetErrorMessage().c_str());
        m_bCorrupted = true;
        buffer.clear();
    }
    return buffer;
}

// Without tree bytes it returns false and leaves the remapping as it was; a tree that breaks while
// being read raises instead. Either way m_bTreeUnreadable is set, so a caller can tell a lost tree
// from lesser damage.
bool CSaveLoad::LoadTree(LOAD_NODES_MODE mode, std::vector<CElement*>& roots, bool bRemap)
{
    roots.clear();
    std::vector<BYTE> buffer = LoadTreeToBuffer();
    if (buffer.empty()) {
        m_bTreeUnreadable = true;
        return false;
    }
    m_SavingRemap.clear();
    m_LoadingRemap.Clear();
    CTreeSerializer reader(this);
    // Only for a save: a file opened for inspection keeps no zipped bytes.
    const bool bKeepSegments = mode == LNM_FILE && !m_bInspectOnly;
    if (bKeepSegments)
        reader.KeepSegments();
    // Made before the reader creates its first item. Unlike the collector in LoadRoots it also
    // covers data files: a half-built tree is taken out again whatever the mode, except for
    // m_pNode.
    CCreatedItems created(GetQBX());
    try {
        reader.ReadTree(std::move(buffer), mode == LNM_FILE, bRemap);
        if (bKeepSegments)
            m_pTreeSegments = reader.TakeSegments();
        roots = reader.GetElements();
        if (bRemap) {
            // Walks the new tree level by level and enters, for each item, which stored identifier
            // became which new one. The set keeps an item reached twice from being handled again.
            std::deque<CElement*> queue(roots.begin(), roots.end());
            std::set<const CElement*> seen;
            while (!queue.empty()) {
                CElement* pItem = queue.front();
                queue.pop_front();
                if (!pItem || !seen.insert(pItem).second)
                    continue;
                // The data file's own item keeps its identifier in the
                // document; the file's root, under which its streams name
                // it, is the internal identifier the reader replaced.
                const bool bOwnFile = pItem == m_pNode && pItem->IsFile() && GetFileNode();
                const CQBXID given = bOwnFile ? GetFileNode()->GetInternalFileID() : pItem->GetID();
                CQBXID original;
                // For an ordinary item, given is its own new identifier, so the saving entry maps
                // it to itself. For the data file's own item, given is the internal identifier,
                // and saving writes the item under that. The loading entry leads from the stored
                // identifier to the one in the document.
                if (reader.FindOriginalID(given, original)) {
                    m_LoadingRemap.Set(original, pItem->GetID());
                    m_SavingRemap[pItem->GetID()] = given;
                    // The item's stream is still filed under the original identifier, so the
                    // content is read now, while that is at hand, and not left for a later lazy
                    // read. The data file's own item is passed over.
                    if (pItem->HasContent() && !pItem->IsFile()) {
                        CQBXStreamHelper sh;
                        if (OpenNodeStream(original, false, sh, 0))
                            pItem->Load(sh, false);
                    }
                }
                // An item of another data file ends the walk on its branch; its own pair has been
                // entered, but what hangs below it is not remapped here.
                if (pItem->IsFile() && pItem != m_pNode)
                    continue;
                for (int i = 0; i < pItem->GetChildrenAllCount(); ++i) {
                    if (auto* pChild = dynamic_cast<CElement*>(pItem->GetNodeAll(i)))
                        queue.push_back(pChild);
                }
            }
        }
    } catch (...) {
        // A broken tree leaves no roots, no identifier pairs and no created items except m_pNode.
        // The exception then goes on to LoadRoots, which empties the caller's list too.
        roots.clear();
        m_SavingRemap.clear();
        m_LoadingRemap.Clear();
        reader.AbandonAll();
        created.Undo(m_pNode);
        m_bCorrupted = true;
        m_bTreeUnreadable = true;
        throw;
    }
    return true;
}

// Moves the embedded files of a recovered note to disk. The identifier in was is the one the
// note's streams are filed under, which may differ from the note's present one; if it is null, no
// file can be found and all are left out. Each file left out adds a line to faults.
void CSaveLoad::RecoverEmbeddedFiles(CNoteNode& note, const CQBXID& was, const std::string& what,
                                     std::vector<std::string>& faults)
{
    CTXAttachments& attachments = note.GetData().GetAttachments();
    if (attachments.IsEmpty())
        return;
    // Written out where a file embedded from the disk would lie; the new
    // file's save packs them from there.
    const std::string folder = FileSystem::CreateFilePath(xdg::GetPrivateTempFolder().c_str(),
                                                          ("recovered " + note.GetID().GetIDString()).c_str());
    FileSystem::MakePath(folder.c_str());
    if (CQBX* pQBX = note.GetQBX())
        pQBX->ClearTmpFolderOnExit(folder);
    std::vector<CTXAttachment*> lost;
    for (CTXAttachments::Itr it(&attachments); it.IsValid(); it.Next()) {
        CTXAttachment* pObject = it.Current();
        const std::string name = CTXAttachment::SafeFileName(pObject->GetStoredFilePath());
        const std::string stream = pObject->GetStreamName();
        std::string target = FileSystem::CreateFilePath(folder.c_str(), (name.empty() ? "embedded" : name).c_str());
        CQBXStreamHelper sh;
        bool bCopied = false;
        try {
            // The tests run from left to right: a free file name is found before the stream is
            // opened, so two files both stored as "a.txt" do not overwrite each other. If the copy
            // breaks off, the catch removes the part already written.
            if (!was.IsNull() && !stream.empty() && FileSystem::MakeUniqueFileName(target) &&
                OpenNodeAttachmentStream(was, stream.c_str(), sh, false, false)) {
                sh.CopyToFile(target);
                bCopied = true;
            }
        } catch (const CQBXException&) {
            FileSystem::RemoveFile(target.c_str());
        }
        if (!bCopied) {
            faults.push_back(what + ": its embedded file \"" + name + "\" cannot be read and is left out");
            // Only gathered here: removing an entry from the list while the iterator stands on it
            // would disturb the walk.
            lost.push_back(pObject);
            continue;
        }
        // From here on the object refers to the written file. Its stream name is emptied because
        // that stream belongs to the storage being recovered, not to the file the note will be
        // saved in.
        pObject->SetFilePath(target);
        pObject->SetOriginalFilePath(target);
        pObject->SetStreamName({});
    }
    for (CTXAttachment* pObject : lost) {
        // Taking the object out of the list does not free it, so it is deleted here, after the
        // removal.
        attachments.Remove(pObject);
        delete pObject;
    }
}

namespace {

// A node stream's name: its item's number.
bool IsNodeStreamName(const std::string& name)
{
    // Nine digits are at most 999999999, which fits into 32 bits, so the conversion in
    // RecoverItems cannot overflow. "12" passes; "12a" and the empty name do not.
    return !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

// Keeps what can be read: a raise while loading marks the item and adds a fault, but the item
// stays and a note's embedded files are still tried. RecoverItems looks at the mark afterwards to
// report the loss.
void CSaveLoad::LoadRecoveredContent(CElement& item, CQBXStreamHelper& sh, const CQBXID& was, const std::string& what,
                                     std::vector<std::string>& faults)
{
    try {
        item.SetStreamPositionAsContentStart(sh);
        item.LoadContent(sh);
    } catch (const CQBXException& e) {
        item.SetCorruptedOnLoad(true);
        faults.push_back(what + " cannot be read whole (" + e.GetErrorMessage() + ")");
    }
    // Set after a failed read as well, so that nothing later goes back to the damaged stream for
    // the rest.
    item.SetFullyLoaded(true);
    if (auto* pNote = dynamic_cast<CNoteNode*>(&item)) {
        // The text the tree keeps is the body's: a record from a lost tree or
        // an older backup may hold another, and a search would find that.
        pNote->GetData().SetPlainText();
        RecoverEmbeddedFiles(*pNote, was, "the note " + item.GetID().GetIDString() + " from " + what, faults);
    }
}

// False with records untouched when there are no tree bytes to decode; otherwise the decoder
// decides what is returned.
bool CSaveLoad::ReadTreeUpToDamage(PBElements& records)
{
    std::vector<BYTE> buffer = LoadTreeToBuffer();
    if (buffer.empty())
        return false;
    return CTreeSerializer::DecodeUpToDamage(buffer, records);
}

// Gives the identifiers the stream map has for the node streams really present. A map that does
// not read gives an empty set and is cleared, so no half-read names stay behind; a stream the map
// does not know is passed over.
CQBXIDSet CSaveLoad::GetItemsWithNodeStreams()
{
    CQBXIDSet items;
    IStorage* pStorage = ReopenedStorage();
    if (!pStorage)
        return items;
    try {
        m_StreamNames.LoadNames();
    } catch (const CQBXException&) {
        m_StreamNames.Clear();
        return items;
    }
    for (CStorageElementItr it(pStorage); it.IsValid(); it.Next()) {
        if (it.GetType() == STGTY_STREAM && IsNodeStreamName(it.GetName())) {
            const CQBXID id = m_StreamNames.GetNodeId(it.GetName());
            if (!id.IsNull())
                items.insert(id);
        }
    }
    return items;
}

// A header that cannot be read and one that names no root both give the null identifier.
CQBXID CSaveLoad::ReadHeaderRoot()
{
    std::vector<CQBXID> roots;
    try {
        ReadStorageHeader(ReopenedStorage(), roots, 1, nullptr);
    } catch (const CQBXException&) {
        return {};
    }
    return roots.empty() ? CQBXID() : roots.front();
}

// Lets the node streams vote on the version, for when the header cannot be relied on. Streams that
// are too short, do not read or give a number out of range have no vote. Five streams of one
// version against two of another give the first; on a tie the lower version wins, as the map is
// sorted and max_element keeps the first maximum. Without votes the result is 0.
int CSaveLoad::ReadNodeStreamsVersion()
{
    IStorage* pStorage = ReopenedStorage();
    std::map<int, int> counts;
    for (CStorageElementItr it(pStorage); pStorage && it.IsValid(); it.Next()) {
        CQBXStreamHelper sh;
        if (it.GetType() != STGTY_STREAM || !IsNodeStreamName(it.GetName()) ||
            !OpenStream(Utf8ToUtf16(it.GetName()).c_str(), sh) || sh.GetSize() < kTreeContentStart)
            continue;
        try {
            NodeStreamHeader header;
            header.Read(sh);
            if (header.m_nVersion >= SV_First && header.m_nVersion <= SV_Last)
                ++counts[header.m_nVersion];
        } catch (const CQBXException&) {
        }
    }
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0 : most->first;
}

// Fills an item that already stands in a tree, under its present identifier. False means its
// content was not touched: no stream, one too short, a header that does not read, or another
// version family or kind. True means the content was tried; what was lost of it is in faults. The
// stream map must have been loaded before.
bool CSaveLoad::RecoverContent(CElement& item, std::vector<std::string>& faults)
{
    const CQBXID id = item.GetID();
    std::string name;
    CQBXStreamHelper sh;
    if (!m_StreamNames.GetExistingStreamName(name, id) || !OpenStream(Utf8ToUtf16(name).c_str(), sh) ||
        sh.GetSize() < kTreeContentStart)
        return false;
    NodeStreamHeader header;
    try {
        header.Read(sh);
    } catch (const CQBXException&) {
        return false;
    }
    // The kind must match because the item reads the bytes by its own layout; a stream of another
    // kind would be taken for something it is not.
    if (header.m_nVersion < SV_1103 || header.m_nVersion > SV_MaxSupported || header.m_nType != item.GetNodeType())
        return false;
    sh.SetStreamVersion(header.m_nVersion);
    LoadRecoveredContent(item, sh, id, "the node stream \"" + name + "\"", faults);
    return true;
}

// Makes a new item under the given one for each usable node stream and returns how many were made,
// those with partial content included. The tree's structure is not rebuilt: all of them become
// direct children. Streams whose items are in pTaken are passed over, so that items already
// recovered do not come twice.
int CSaveLoad::RecoverItems(CElement& under, std::vector<std::string>& faults, const CQBXIDSet* pTaken)
{
    _brtrace_("RecoverTree\n");
    IStorage* pStorage = ReopenedStorage();
    CQBX* pInto = under.GetQBX();
    if (!pStorage || !pInto)
        return 0;
    try {
        m_StreamNames.LoadNames();
    } catch (const CQBXException& e) {
        // The items then take fresh identifiers.
        faults.push_back("its stream map cannot be read (" + e.GetErrorMessage() + ")");
        m_StreamNames.Clear();
        m_DeletedStreams.clear();
    }
    // Keyed by number, so the items come in numeric order: stream "9" before "10", which sorting
    // the names as text would turn round.
    std::map<std::uint32_t, std::string> streams;
    for (CStorageElementItr it(pStorage); it.IsValid(); it.Next()) {
        const std::string name = it.GetName();
        if (it.GetType() == STGTY_STREAM && IsNodeStreamName(name))
            streams[static_cast<std::uint32_t>(std::stoul(name))] = name;
    }
    int nMade = 0;
    for (const auto& [number, name] : streams) {
        const std::string what = "the node stream \"" + name + "\"";
        CQBXStreamHelper sh;
        if (!OpenStream(Utf8ToUtf16(name).c_str(), sh) || sh.GetSize() < kTreeContentStart) {
            faults.push_back(what + " cannot be read");
            continue;
        }
        NodeStreamHeader header;
        header.Read(sh);
        if (header.m_nVersion < SV_1103 || header.m_nVersion > SV_MaxSupported) {
            faults.push_back(what + " gives version " + std::to_string(header.m_nVersion) +
                             ", not one of the item-tree layout");
            continue;
        }
        sh.SetStreamVersion(header.m_nVersion);
        // The file's own item is the new file's.
        if (header.m_nType == NT_FILE || header.m_nType == NT_ROOT)
            continue;
        CQBXID id = m_StreamNames.GetNodeId(number);
        if (pTaken && !id.IsNull() && pTaken->count(id))
            continue;
        // A stored identifier is kept when it is known and still free in the receiving document. A
        // stream missing from the map, or one whose item already stands there, gets a fresh one.
        if (id.IsNull() || pInto->GetNodeByID(id, false, true))
            id.Create();
        auto* pItem = dynamic_cast<CElement*>(pInto->CreateNode(header.m_nType, id));
        if (!pItem) {
            faults.push_back(what + " holds an item of kind " + std::to_string(header.m_nType) +
                             ", which cannot be made");
            continue;
        }
        // Passes the stored identifier, not the possibly fresh one in id: embedded files are
        // looked up in the old storage by it.
        LoadRecoveredContent(*pItem, sh, m_StreamNames.GetNodeId(number), what, faults);
        std::string caption = "Recovered " + pItem->NodeTypeName();
        if (auto* pNote = dynamic_cast<CNoteNode*>(pItem)) {
            if (std::string line = NoteCaptionOfText(pNote->GetPlainText()); !line.empty())
                caption = std::move(line);
        }
        // A note is named after the caption line taken from its text; without such a line, and for
        // other kinds, the name is "Recovered " and the kind. The content must therefore be loaded
        // before this.
        pItem->SetCaption(caption);
        under.AddNode(pItem);
        pItem->SetDirty(true, false, true);
        if (pItem->IsCorruptedOnLoad())
            faults.push_back("the " + pItem->NodeTypeName() + " " + pItem->GetID().GetIDString() + " from " + what +
                             " lost part of its content");
        ++nMade;
    }
    _brtrace_("RecoverTree End\n");
    return nMade;
}

// Ties the file's stored root identifier to the item that stands for the file in the document. It
// clears both maps, so it must come before any other item of the load is entered in them. For a
// block it does no more than clear.
void CSaveLoad::PrepareLoadingFile(const CQBXID& root)
{
    m_SavingRemap.clear();
    m_LoadingRemap.Clear();
    CFileNode* pFile = GetFileNode();
    if (m_bFile && pFile) {
        pFile->SetInternalFileID(root);
        m_LoadingRemap.Set(root, pFile->GetID());
        m_SavingRemap[pFile->GetID()] = root;
    }
}

// Loads the roots named in the storage header by following child lists from stream to stream. A
// root that fails, or comes with damage, is handed to RecoverTree; a failed header or stream map
// sends the load there without trying LoadNode.
int CSaveLoad::LoadMultipleNodesV10(CNodeVector& nodes, bool bRecover, int nMaxRoots, bool bAdditional)
{
    m_SavingRemap.clear();
    m_LoadingRemap.Clear();
    std::vector<CQBXID> roots;
    try {
        ReadStorageHeader(ReopenedStorage(), roots, nMaxRoots, nullptr);
        m_StreamNames.LoadNames();
    } catch (const CQBXException& e) {
        _brtrace_("CSaveLoad::LoadMultipleNodes ReadHeader exception: %s\n", e.GetErrorMessage().c_str());
        bRecover = true;
    }
    if (m_bCorrupted)
        bRecover = true;
    // A data-file item without children as the first root is a broken tree
    // when the file holds node streams of other items.
    bool bBroken = false;
    if (!roots.empty()) {
        CQBXStreamHelper sh;
        if (OpenNodeStream(roots.front(), false, sh, 0) && sh.GetSize() >= 16) {
            NodeStreamHeader header;
            sh.Seek(0);
            header.Read(sh);
            // An empty data file also has a root without children, so that alone is no damage.
            // With the root's stream and 5 others the root is taken as broken; with its own stream
            // alone it is not.
            bBroken = header.m_nType == NT_FILE && header.m_nChildrenOffset == 0 && CountNodeStreams() > 1;
        }
    }
    _brtrace_("cnt %d\n", static_cast<int>(roots.size()));
    if (bBroken)
        NoteDamage("its root item had lost its children");
    // A null identifier stands in for the roots the header did not give. It makes the loop below
    // run once, skip LoadNode and reach RecoverTree.
    if (roots.empty())
        roots.emplace_back();
    for (const CQBXID& id : roots) {
        CNode* pRoot = nullptr;
        if (!bRecover && !bBroken && !id.IsNull()) {
            try {
                pRoot = LoadNode(id, nullptr, m_bLazy, m_bFile);
            } catch (const CQBXException& e) {
                _brtrace_("CSaveLoad::LoadMultipleNodes LoadRoot exception: %s\n", e.GetErrorMessage().c_str());
                pRoot = nullptr;
            }
        }
        // LoadNode may return a root and still have met damage further down. That root is passed
        // on and completed instead of being built anew. The flag stays set, so the roots after a
        // damaged one go through recovery too.
        if (!pRoot || m_bCorrupted) {
            // The damage stays noted: a check reports it and the next open
            // for writing repairs the file (keeping a copy first).
            pRoot = RecoverTree(id, pRoot);
            if (pRoot)
                if (auto* pElement = dynamic_cast<CElement*>(pRoot))
                    pElement->SetDirty(true, false, true);
        }
        if (!AddRoot(nodes, pRoot, bAdditional)) {
            m_bCorrupted = true;
            break;
        }
    }
    return static_cast<int>(nodes.size());
}

// Reads from a node stream what a rebuild needs: kind, own identifier and children. The identifier
// stays null where the stream does not carry one. A stream that cannot be opened raises, and
// RecoverTree then lists it as unreadable.
bool CSaveLoad::RetreiveNodeInfoFromTheStream(const std::string& name, NODETYPE& type, CQBXID& id,
                                              std::vector<CQBXID>& children)
{
    type = NT_UNKNOWN;
    id = CQBXID();
    children.clear();
    CQBXStreamHelper sh;
    if (!OpenStream(Utf8ToUtf16(name).c_str(), sh))
        corestore::Raise("pStream!=NULL", ("The node stream \"" + name + "\" cannot be opened").c_str(), kSource,
                         __LINE__);
    NodeStreamHeader header;
    sh.Seek(0);
    header.Read(sh);
    type = header.m_nType;
    // Streams of this family give no more than their kind here; the child lists read below belong
    // to the older one.
    if (header.m_nVersion >= SV_1103)
        return true;
    if (header.m_nVersion >= 1003) {
        std::uint32_t nFlags = 0;
        sh >> nFlags;
        // Bit 0x8 of the flags says that an identifier follows: with flags 0x0C it is read, with
        // 0x04 it is not.
        if (nFlags & 0x8)
            sh >> id;
    }
    if (type >= 1 && type <= 59)
        ReadChildList(sh, header.m_nChildrenOffset, children);
    return true;
}

// Rebuilds the tree of a node-stream file. It lists the node streams, works out from their child
// lists which items nobody holds, completes or finds a root, and puts the rest under a topic. The
// root passed in may be null. A null result means that no root could be loaded and no data-file
// item could stand in for one.
CNode* CSaveLoad::RecoverTree(const CQBXID& headerRoot, CNode* pLoaded)
{
    _brtrace_("RecoverTree\n");
    IStorage* pStorage = ReopenedStorage();
    CQBX* pQBX = GetQBX();
    if (!pStorage || !pQBX)
        return nullptr;
    struct Found {
        std::string name;
        NODETYPE type = NT_UNKNOWN;
        std::vector<CQBXID> children;
        // Tells whether kind and children came from the stream already. Streams the map does not
        // name are read in the first pass, the others in the second.
        bool bRead = false;
    };
    std::map<CQBXID, Found> found;
    int nUnnamed = 0;
    std::vector<std::string> unreadable;
    for (CStorageElementItr it(pStorage); it.IsValid(); it.Next()) {
        const std::string name = it.GetName();
        // The length is tested before the number is converted: ten digits always fit into 64 bits,
        // so the conversion cannot raise for a long name.
        if (it.GetType() != STGTY_STREAM || name.empty() || name.size() > 10 ||
            name.find_first_not_of("0123456789") != std::string::npos ||
            std::stoull(name) > CQBXStreamNameDispatcher::MaxNameNumber || std::stoull(name) == 0)
            continue;
        try {
            Found info;
            info.name = name;
            CQBXID id = m_StreamNames.GetNodeId(name);
            // The map has no item for this stream, or names one that another stream already took.
            // The identifier in the stream itself is used if it is free and the map accepts it;
            // otherwise a fresh one is made, so that no two streams share an entry.
            if (id.IsNull() || found.count(id)) {
                // The stream map lost it: the stream says what it holds.
                RetreiveNodeInfoFromTheStream(name, info.type, id, info.children);
                info.bRead = true;
                if (id.IsNull() || found.count(id) || !m_StreamNames.AssingName(id, name)) {
                    id.Create();
                    m_StreamNames.AssingName(id, name);
                }
                ++nUnnamed;
            }
            found[id] = std::move(info);
        } catch (const CQBXException&) {
            _brtrace_("RecoverTree catch 1\n");
            unreadable.push_back(name);
        }
    }
    std::set<CQBXID> loose;
    std::set<CQBXID> fileRoots;
    for (auto& [id, info] : found) {
        if (!info.bRead) {
            try {
                CQBXID stored;
                RetreiveNodeInfoFromTheStream(info.name, info.type, stored, info.children);
                info.bRead = true;
            } catch (const CQBXException&) {
                _brtrace_("RecoverTree catch 2\n");
                unreadable.push_back(info.name);
                // The entry stays in the list but never becomes loose, so an unreadable stream is
                // not tried again under the recovery topic. Its name is reported at the end.
                continue;
            }
        }
        loose.insert(id);
        if (info.type == NT_FILE)
            fileRoots.insert(id);
    }
    for (const auto& [id, info] : found) {
        // What remains loose is what no child list names. If A lists B and C and nothing lists A
        // or D, then A and D remain. A data-file item listed by another is in the same way no
        // candidate for the root.
        for (const CQBXID& child : info.children) {
            loose.erase(child);
            fileRoots.erase(child);
        }
        // These live inside their calendars and databases only.
        if ((info.type >= NT_CALENDAR_TOPIC && info.type <= NT_DBFIELD_LAST_RUN) || info.type == NT_DBFIELD_24 ||
            info.type == NT_DB_RECORD)
            loose.erase(id);
    }
    CQBXID preferred;
    // The first data-file item with children, in the order of identifiers, is preferred as root;
    // one without children would bring nothing of the tree along.
    for (const CQBXID& id : fileRoots) {
        if (!found[id].children.empty()) {
            preferred = id;
            break;
        }
    }
    corestore::CEventScope reading;
    reading.Open(pQBX, CQBEvent::ET_TREE_READ,
                 std::make_unique<CQBEvTree>(preferred, static_cast<std::uint32_t>(found.size())));
    CNode* pRoot = pLoaded;
    int nReattached = 0;
    // Rebuilt items load as the file does: a whole load leaves nothing to
    // read later from a stream the next complete save no longer has.
    if (pRoot) {
        // Children whose streams the map lacked when their parent loaded
        // join it now (at its end), with their subtrees.
        for (const auto& [id, info] : found) {
            CNode* pParent = FindLoaded(id);
            if (!pParent)
                continue;
            for (const CQBXID& child : info.children) {
                // A child without a stream of its own cannot be loaded, and one already in the
                // document must not be loaded twice.
                if (!found.count(child) || FindLoaded(child))
                    continue;
                try {
                    if (LoadNode(child, pParent, m_bLazy, false))
                        ++nReattached;
                } catch (const CQBXException&) {
                    _brtrace_("RecoverTree catch 2\n");
                }
            }
        }
        // Takes out the root, what came with it and what was just put back, since their absence
        // from the child lists no longer matters once they are loaded.
        for (const auto& [id, info] : found)
            if (FindLoaded(id))
                loose.erase(id);
    }
    if (!pRoot && !fileRoots.empty()) {
        const CQBXID root = preferred.IsNull() ? *fileRoots.begin() : preferred;
        // Taken out before the attempt: if the root fails to load, it is not tried again as an
        // ordinary item under the topic.
        loose.erase(root);
        try {
            pRoot = LoadNode(root, nullptr, m_bLazy, m_bFile);
        } catch (const CQBXException&) {
            _brtrace_("RecoverTree file LoadNode fail 2\n");
            pRoot = nullptr;
        }
    }
    if (!pRoot && m_bFile && GetFileNode()) {
        // No root stream could serve: the data-file item stands for it.
        CQBXID root = preferred.IsNull() ? headerRoot : preferred;
        if (root.IsNull())
            root.Create();
        PrepareLoadingFile(root);
        pRoot = m_pNode;
    }
    int nPlaced = 0;
    if (pRoot && !loose.empty()) {
        try {
            auto* pTopic = dynamic_cast<CElement*>(pQBX->CreateNode(NT_TOPIC, true));
            corestore::RaiseUnless(pTopic != nullptr, "pTopic != nullptr", "No topic can be made", kSource);
            pTopic->SetCaption("Recovered Data");
            pTopic->SetTodoLevel(3);
            pRoot->AddNode(pTopic);
            // In the order of their stream numbers, the order they were
            // saved in.
            std::vector<CQBXID> order(loose.begin(), loose.end());
            // Compared as numbers, so "9" comes before "10".
            std::sort(order.begin(), order.end(), [&](const CQBXID& a, const CQBXID& b) {
                return std::stoull(found[a].name) < std::stoull(found[b].name);
            });
            for (const CQBXID& id : order) {
                // Loading one loose item brings its subtree along, and that may hold an item still
                // waiting in this list.
                if (FindLoaded(id))
                    continue;
                try {
                    if (LoadNode(id, pTopic, m_bLazy, false))
                        ++nPlaced;
                } catch (const CQBXException&) {
                    _brtrace_("RecoverTree catch 3\n");
                }
            }
        } catch (const CQBXException&) {
            _brtrace_("RecoverTree catch 3\n");
        }
    }
    // The event ends once the tree stands. The notes follow, at least one in any case, so a file
    // that was rebuilt counts as damaged even when nothing was lost.
    reading.Close();
    NoteDamage("its item tree was rebuilt from its node streams");
    if (nUnnamed > 0)
        NoteDamage(std::to_string(nUnnamed) + " of its node streams were missing from its stream map");
    if (nReattached > 0)
        NoteDamage(std::to_string(nReattached) + " items were put back under their items after the others");
    if (nPlaced > 0)
        NoteDamage(std::to_string(nPlaced) + " items that no item held were put under \"Recovered Data\"");
    for (const std::string& name : unreadable)
        NoteDamage("the node stream \"" + name + "\" cannot be read");
    _brtrace_("RecoverTree End\n");
    return pRoot;
}

// Loads one item and then, by calling itself, its children. Null means that the item was not
// added; the caller marks the damage and goes on with the next child. An item whose content does
// not read is kept empty instead, so that its children are not lost with it.
CNode* CSaveLoad::LoadNode(const CQBXID& id, CNode* pParent, bool bLazy, bool bFileRoot)
{
    CQBX* pQBX = GetQBX();
    CQBXStreamHelper sh;
    if (!pQBX || !OpenNodeStream(id, false, sh, 0)) {
        corestore::Assert("!\"Cannot open node stream\"", kSource, __LINE__);
        return nullptr;
    }
    NodeStreamHeader header;
    sh.Seek(0);
    header.Read(sh);
    // Tested before the item is created, so a refusal leaves nothing to delete.
    if (pParent && !pParent->IsChildCompatibleForLoad(header.m_nType)) {
        corestore::Assert("bCompatible", kSource, __LINE__);
        m_bCorrupted = true;
        return nullptr;
    }
    CNode* pNode = nullptr;
    bool bReplaced = false;
    CQBXID newID = id;
    if (bFileRoot) {
        PrepareLoadingFile(id);
        pNode = m_pNode;
    } else if (CNode* pExisting = FindLoaded(id); pExisting && m_bFile) {
        // The item already stands in this same file, so a second child list names it. Refusing it
        // also ends a child list that leads back to an item above it: each item is put under its
        // parent before its children load, and so is found here.
        if (pExisting->GetClosestFile(true) == GetFileNode()) {
            corestore::Assert("pClosestFile != pFile", kSource, __LINE__);
            m_bCorrupted = true;
            return nullptr;
        }
        // The identifier is in use outside this file, so the item gets a new one. The stream map
        // is then changed to match, the item is read whole and not lazily, and both it and its
        // parent are marked as changed, so that the new identifier is saved.
        newID.Create();
        m_LoadingRemap.Set(id, newID);
        bReplaced = true;
        pNode = pQBX->CreateNode(header.m_nType, newID);
    } else if (m_bFile) {
        pNode = pQBX->CreateNode(header.m_nType, id);
    } else {
        // Items of a block always get new identifiers; the stored ones are remembered so that
        // FindLoaded can still find them.
        newID.Create();
        m_LoadingRemap.Set(id, newID);
        pNode = pQBX->CreateNode(header.m_nType, newID);
    }
    auto* pElement = dynamic_cast<CElement*>(pNode);
    corestore::RaiseUnless(pElement, "pNode!=NULL", kSource);
    pElement->OnStartLoading();
    try {
        pElement->Load(sh, bLazy && !bReplaced);
    } catch (const CQBXException& e) {
        _brtrace_("CSaveLoad::LoadNode exception\n");
        m_bCorrupted = true;
        // Drops what was read before the failure and marks the item as fully loaded, so that no
        // later lazy read returns to the same bytes.
        pElement->FreeContent();
        pElement->SetFullyLoaded(true);
    }
    if (bReplaced)
        m_StreamNames.ReplaceID(id, newID);
    if (!m_bFile || bReplaced)
        pElement->SetDirty(true, false, true);
    if (pParent) {
        // The stored structure as it stands: not through the kinds' own
        // insertion (a calendar files what it is given by date).
        auto* pForm = dynamic_cast<CFormBase*>(pParent);
        auto* pField = dynamic_cast<CDBField*>(pNode);
        if (pForm && pField) {
            // Earlier builds listed a form's fields among its children.
            pForm->AppendLoadedField(pField);
        } else if (pParent->GetChildren(0).Add(pNode) < 0) {
            // The item has no place in the tree, so it is deleted here; left alone, it would stay
            // in the document without a parent.
            pQBX->DeleteNodeRaw(pNode, false, true);
            return nullptr;
        }
        if (bReplaced)
            if (auto* pParentElement = dynamic_cast<CElement*>(pParent))
                pParentElement->SetDirty(true, false, true);
    }
    std::vector<CQBXID> children;
    try {
        ReadChildList(sh, header.m_nChildrenOffset, children);
    } catch (const CQBXException&) {
        m_bCorrupted = true;
        children.clear();
    }
    // The stream is let go before the children load; otherwise a deep tree would hold one open for
    // each level.
    sh.Reset();
    for (const CQBXID& child : children) {
        try {
            // A child that fails costs itself and what hangs below it, not its siblings. The
            // parent is marked as changed, since its stored list no longer matches the children it
            // has.
            CNode* pChild = LoadNode(child, pNode, bLazy, false);
            if (!pChild) {
                corestore::Assert("pChild != nullptr", kSource, __LINE__);
                pElement->SetDirty(true, false, true);
                m_bCorrupted = true;
            }
        } catch (const CQBXException& e) {
            std::string caption = pElement->GetCaption();
            std::string prefix = "Error loading of a child element of \"" +
                                 (caption.empty() && pNode == pQBX->GetRootElement() ? "Root node" : caption) + "\".";
            e.ReportError(nullptr, prefix.c_str(), false);
            pElement->SetDirty(true, false, true);
            m_bCorrupted = true;
        }
    }
    pElement->OnFinishLoading();
    return pNode;
}

// Loads the managers' data for one root, each on its own: a stream that fails is reported and
// recorded, and the next manager still loads.
void CSaveLoad::LoadManagers(bool bAdditional, int nRoot)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || !m_pNode)
        return;
    // What a stream that did not read holds is kept for whoever asks
    // (qbx check): the trace alone told nobody.
    auto unread = [&](CElementPropertyManager& manager, const CQBXException& e, const char* pPrefix) {
        e.ReportError(nullptr, pPrefix, false);
        std::string why = e.GetDescription();
        // Description and details are joined by a colon when both are there: "a" and "b" give "a:
        // b", and details alone stand without it.
        if (!e.GetDetails().empty())
            why += (why.empty() ? "" : ": ") + e.GetDetails();
        m_UnreadStreams.push_back({manager.GetStreamNameFor(static_cast<unsigned>(nRoot)), why});
    };
    auto load = [&](CElementPropertyManager& manager, const char* pPrefix) {
        try {
            manager.Load(*this, static_cast<unsigned>(nRoot));
        } catch (const CQBXException& e) {
            unread(manager, e, pPrefix);
        }
    };
    for (auto& [pManager, pPrefix] : LoadOrder(*pQBX))
        load(*pManager, pPrefix);
    const bool bOwnRoot = m_pNode == pQBX->GetRootElement();
    // Filters and contexts are passed over for a data file that is neither the document's root nor
    // loaded as an additional one. In the additional case they go through LoadAdditional instead
    // of Load.
    if (!m_bFile || bOwnRoot || bAdditional) {
        CFilterMgr& filters = pQBX->GetFilterManager();
        try {
            if (bAdditional)
                filters.LoadAdditional(*this, static_cast<unsigned>(nRoot));
            else
                filters.Load(*this, static_cast<unsigned>(nRoot));
        } catch (const CQBXException& e) {
            unread(filters, e, "Failed to load filters");
        }
        // Contexts name filters: they come after them.
        CContextMgr& contexts = pQBX->GetContextManager();
        if (bAdditional)
            contexts.LoadAdditional(this, static_cast<unsigned>(nRoot), false);
        else
            contexts.Load(this, static_cast<unsigned>(nRoot), false);
    }
}

// Refreshes a context from its stream, or makes it if the document has none. Without a stream the
// existing context is returned as it stands, or null if there is none.
CQBXContext* CSaveLoad::LoadContext(const CQBXID& id, bool b, unsigned n, bool bFull)
{
    _brtrace_("CSaveLoad::LoadContext\n");
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return nullptr;
    CContextMgr& contexts = pQBX->GetContextManager();
    CQBXContext* pContext = contexts.GetContext(id);
    const bool bNew = pContext == nullptr;
    CComPtr<IStream> pStream = CheckStreamName(id) ? OpenStreamByGUID(id, false, n) : CComPtr<IStream>();
    if (!pStream)
        return pContext;
    // Made only after the stream has been found, so that a missing stream leaves no empty context
    // behind. A new context is always read in full, whatever bFull says, as it has nothing yet to
    // keep.
    if (bNew)
        pContext = contexts.CreateContext(id, -1);
    CQBXStreamHelper sh(this, pStream);
    sh.SetStreamVersion(GetStreamVersion());
    pContext->Load(sh, b, bNew || bFull);
    return pContext;
}

// Reads what a lazy load left in the file and then closes the storage. The order matters, since
// the items still need the open storage for their contents. A persistent storage stays open, as
// CloseStorage returns at once for it.
void CSaveLoad::EnsureLoadedDeep()
{
    if (!ReopenedStorage())
        return;
    if (auto* pElement = dynamic_cast<CElement*>(m_pNode))
        pElement->MakeSureLoadedDeep(false, 0);
    CloseStorage();
}

// Returns true in any case; a version that cannot be read shows as -1 in nVersion, so the caller
// must look there and not at the result.
bool CSaveLoad::ReadFileFlags(CFileNode*, int& nVersion)
{
    try {
        int nMajor = 0, nMinor = 0;
        std::string product;
        nVersion = ReadVersion(ReopenedStorage(), nMajor, nMinor, product);
    } catch (const CQBXException&) {
        _brtrace_("CSaveLoad::ReadFileFlags exception\n");
        nVersion = -1;
    }
    return true;
}
