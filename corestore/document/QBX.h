// CQBX: the open document. It holds the whole item tree (a root element,
// the main node (NT_ROOT), whose children are the items of the open data
// files), the map from identifiers to items, the special items, and every
// per-document manager; it is the sender of all model events and itself
// one of their receivers. The host makes one, hands it its options, its
// deletion manager and its PGP provider, asks for the root element and
// destroys it at the end.
//
// Every item of the document is made by its factory (CreateNode and the
// protected CreateNodeObject forms) by NODETYPE, entered in the identifier
// map, and destroyed through the document (the deletion manager does the
// work of deleting). Missing items in lookups are traced
// ("GetNodeByID==NULL, id=%s\n") and asserted but do not throw unless
// stated; broken preconditions raise CQBXException (source "QBX").
//
// Each manager is an object of its own that the document makes and owns, so
// this header only names them: a source that uses one includes its header.
//
// The document, its items and its managers live on the thread that owns
// the model; nothing is locked.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/tree/Content.h"
#include "corestore/tree/CopyingOptions.h"
#include "corestore/tree/NodeCollection.h"
#include "corestore/tree/NodeMap.h"
#include "corestore/tree/NodeType.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/timetypes.h"
#include "platform/wintypes/wintypes.h"

#include <algorithm>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CBookmarkMgr;
class CCalendarManager;
class CCalendarNode;
class CClipboardManager;
class CContextMgr;
class CDefaultTemplates;
class CDeletionMgr;
class CDeliveryList;
class CEMailContainerList;
class CElement;
class CFileNode;
class CFilterMgr;
class CFolderMgr;
class CInboxNode;
class CLinkMgr;
class CNodePath;
class CNumberManager;
class CQBXMailAccount;
class CQBXMailAccountCollection;
class CQBXOptions;
class CReplyNotes;
class CRubberStamps;
class CSaveLoadManager;
class CSecBackupManager;
class CSelectionInfo;
class CSentItemsNode;
class CTemplates;
class CTicklerManager;
class CTransporterNode;
class CUndoManager;
class CUserRequestMgr;
class CViewDataManager;
class IBRPGPCryptoProvider;
template <class T>
class CTemplNodeVector;
using CNodeVector = CTemplNodeVector<class CNode>;

// Makes the item of the new kind from the old one (ConvertNode); true when
// it succeeded.
class QBXNodeConvertor {
public:
    virtual bool Convert(CNode* pOld, CNode* pNew, DWORD flags) = 0;

protected:
    ~QBXNodeConvertor() = default;
};

namespace Undo {
enum UndoAction : std::int32_t;
}



class CQBX : public CContentOwner, public CQBEventSender, public CQBEventReceiver {
public:
    // The state word of the document: bit 0 while all data files are being
    // saved, bit 1 read-only mode, bit 2 busy. The document is idle when
    // none of bits 0 to 2 is set.
    class State {
    public:
        static constexpr std::uint32_t kSavingAll = 0x1;
        static constexpr std::uint32_t kReadOnly = 0x2;
        static constexpr std::uint32_t kBusy = 0x4;

        explicit State(CQBX* pOwner) : m_pOwner(pOwner) {}
        virtual ~State() = default;
        virtual bool IsIdle() const { return (m_dwState & 0x7) == 0; }
        virtual bool IsIdleForBackup() const { return IsIdle(); }
        virtual bool IsSavingAll() const { return (m_dwState & kSavingAll) != 0; }

        std::uint32_t GetWord() const { return m_dwState; }
        void SetWord(std::uint32_t word) { m_dwState = word; }
        CQBX* GetOwner() const { return m_pOwner; }

        // Sets the mask's bits for its lifetime and then writes back the word
        // it found, so nested locks restore in reverse order.
        class MaskLock {
        public:
            MaskLock(State& state, std::uint32_t mask) : m_dwSaved(state.GetWord()), m_pState(&state)
            {
                state.SetWord(m_dwSaved | mask);
            }
            virtual ~MaskLock() { m_pState->SetWord(m_dwSaved); }
            MaskLock(const MaskLock&) = delete;
            MaskLock& operator=(const MaskLock&) = delete;

        private:
            std::uint32_t m_dwSaved;
            State* m_pState;
        };

    private:
        CQBX* m_pOwner;
        std::uint32_t m_dwState = 0;
    };

    // Builds the managers, registers the receivers (the document, default
    // templates, templates, rubber stamps, reply notes, filters, bookmarks,
    // links, calendar, reminders, data files, clipboard, folders, contexts,
    // numbers, view data, undo), makes the document identifier, enters the
    // list of open documents and last makes the mail account collection.
    CQBX();
    // Unregisters, empties undo, drops the root with its tree (unless the
    // application is closing), leaves the list of open documents and frees
    // the mail accounts and the deletion manager.
    ~CQBX() override;

    static int GetVersion() { return 1; }
    // The document's identifier, distinct from the identifiers of its items.
    const CQBXID& GetQBXID() const { return m_QBXID; }

    // --- What the host hands over ------------------------------------------
    // Not owned; must outlive the document or be replaced.
    void SetOptions(CQBXOptions* pOptions) { m_pOptions = pOptions; }
    CQBXOptions* GetOptions() const { return m_pOptions; }
    // Takes the manager; the one held so far is unregistered and deleted.
    // The new one is registered at the end of the receivers.
    void SetDeletionMgr(std::unique_ptr<CDeletionMgr> pDeletionMgr);
    CDeletionMgr* GetDeletionMgr() const { return m_pDeletionMgr.get(); }
    // Stored only; no reference is taken.
    void SetPGPProvider(IBRPGPCryptoProvider* pProvider) { m_pPGPProvider = pProvider; }
    IBRPGPCryptoProvider* GetPGPProvider() const { return m_pPGPProvider; }
    // The collection the document uses from now on (the caller keeps it and
    // sets another, or null, before it goes); the document's own stays its own.
    void SetMailAccounts(CQBXMailAccountCollection* pAccounts) { m_pMailAccounts = pAccounts; }
    CQBXMailAccountCollection* GetMailAccounts() const { return m_pMailAccounts; }
    // The collection's default account, or null.
    CQBXMailAccount* GetDefaultAccount() const;

    // --- Managers --------------------------------------------------------
    CTemplates& GetTemplates() { return *m_pTemplates; }
    CRubberStamps& GetRubberStamps() { return *m_pRubberStamps; }
    CReplyNotes& GetReplyNotes() { return *m_pReplyNotes; }
    CContextMgr& GetContextManager() { return *m_pContextMgr; }
    CTicklerManager& GetTicklerManager() { return *m_pTicklerMgr; }
    const CTicklerManager& GetTicklerManager() const { return *m_pTicklerMgr; }
    CViewDataManager& GetViewDataManager() { return *m_pViewDataMgr; }
    CNumberManager& GetNumberManager() { return *m_pNumberMgr; }
    CFilterMgr& GetFilterManager() { return *m_pFilterMgr; }
    CDefaultTemplates& GetDefaultTemplates() { return *m_pDefaultTemplates; }
    CBookmarkMgr& GetBookmarkMgr() { return *m_pBookmarkMgr; }
    CCalendarManager& GetCalendarManager() { return *m_pCalendarMgr; }
    CLinkMgr& GetLinkMgr() { return *m_pLinkMgr; }
    CUserRequestMgr& GetRequestMgr() { return *m_pUserRequestMgr; }
    CSaveLoadManager& GetSaveLoadManager() { return *m_pSaveLoadMgr; }
    const CSaveLoadManager& GetSaveLoadManager() const { return *m_pSaveLoadMgr; }
    CSecBackupManager& GetSecBackupManager() { return *m_pSecBackupMgr; }
    CClipboardManager& GetClipboardManager() { return *m_pClipboardMgr; }
    CFolderMgr& GetFolderMgr() { return *m_pFolderMgr; }
    CUndoManager& GetUndoManager() { return *m_pUndoMgr; }
    // The deliveries and group deliveries in the tree; those and the e-mail
    // filters.
    const CDeliveryList& GetDeliveries() const { return *m_pDeliveries; }
    const CEMailContainerList& GetEMailContainers() const { return *m_pEMailContainers; }
    State& GetState() { return *m_pState; }
    const State& GetState() const { return *m_pState; }

    // --- Flags and state ---------------------------------------------------
    void SetReadOnlyMode(bool bReadOnly);
    bool IsReadOnlyMode() const { return (m_pState->GetWord() & State::kReadOnly) != 0; }
    // Sets the flag whatever the argument.
    void SetAppClosing(bool) { m_bAppClosing = true; }
    bool GetAppClosing() const { return m_bAppClosing; }
    void PrepareForQuickQuit() { m_bQuickQuit = true; }
    bool IsQuickQuitModeOn() const { return m_bQuickQuit; }
    void SetDeleteNodesOnClose(bool bDelete) { m_bDeleteNodesOnClose = bDelete; }
    bool GetDeleteNodesOnClose() const { return m_bDeleteNodesOnClose; }
    void StartFileClosing(CFileNode* pFile) { m_FilesClosing.push_back(pFile); }
    // Removes every occurrence.
    void StopFileClosing(CFileNode* pFile) { m_FilesClosing.remove(pFile); }
    bool IsFileClosing() const { return !m_FilesClosing.empty(); }
    void LockTraceNodeID() { ++m_nTraceLock; }
    void UnLockTraceNodeID() { --m_nTraceLock; }
    void RecoverDataOnLoading(bool bRecover);
    // The calendar kept in step with a handheld device; null in a new document.
    const CQBXID& GetHandheldCalendarID() const { return m_HandheldCalendarID; }
    void SetHandheldCalendarID(const CQBXID& id) { m_HandheldCalendarID = id; }
    const CQBXID& GetPalmSyncedAddressBookID() const { return m_PalmAddressBookID; }
    void SetPalmSyncedAddressBookID(const CQBXID& id) { m_PalmAddressBookID = id; }
    void SetWhenLastKeyPressed(const COleDateTime& when) { m_LastKeyPress = when; }
    const COleDateTime& GetWhenLastKeyPressed() const { return m_LastKeyPress; }

    // --- Temporary folders ---------------------------------------------------
    // Lists a folder the program made, to be emptied on exit: a folder that
    // exists and is not listed yet (compared in lower case) is appended.
    void ClearTmpFolderOnExit(const std::string& folder);
    // Empties every listed folder and leaves it in place, then forgets the
    // list. Only what the program made goes: a listed folder below the
    // private temporary folder or the data folder is emptied whole; in any
    // other folder (a user's "SavingTempAttachmentsLocation") only the
    // sub-folders named by a braced item identifier that the program made
    // there (RegisterTmpItemFolder). Errors are traced per folder
    // ("Error by removing of temporary folder \"%s\" - \"%s\"").
    void ClearTmpFolders();
    // Records a per-item folder the program created inside a listed folder
    // that lies outside the program's own folders.
    void RegisterTmpItemFolder(const std::string& folder);
    // The default of "SavingTempAttachmentsLocation", and the attachment
    // folder of every encrypted data file: a folder of this process in the
    // private temporary folder (mode 0700), made on first use and removed
    // when the process ends.
    static std::string GetDefaultTempAttachmentsFolder();
    // Removes the attachment folders of processes that ended without
    // removing theirs (a killed one); those of running processes stay.
    static void ClearTempAttachmentsOfEndedProcesses();
    // Whether the folder is this process's attachment folder.
    static bool IsPrivateAttachmentFolder(const std::string& folder);

    // --- Clearing ----------------------------------------------------------
    // Unless the application is closing, drops the root with its tree.
    void Clear();
    // Drops every filter that no context of the document applies.
    void ClearFilters();

    // --- Creating items ----------------------------------------------------
    // ET_NODE_CREATED around the factory; the new item, or null.
    CNode* CreateNode(NODETYPE type, bool bWithDefaultTemplate);
    // ET_NODE_CREATED; the item takes the identifier and enters the map under it.
    CNode* CreateNode(NODETYPE type, const CQBXID& id);
    // ET_NODE_CREATED around CreateNodeObject (type, source, options).
    CNode* CreateNode(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions);
    // An item for a passing use that never enters the tree (a note made to
    // print a text or a summary), filled from the source as the conversion
    // of an item into that kind fills it: no ET_NODE_CREATED, and its
    // changes raise no event, so nothing watching the document hears of
    // it. Give it back with DiscardNewNode.
    CNode* CreateUnplacedNode(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions);
    bool IsUnplacedNode(const CNode* pNode) const
    {
        return std::find(m_Unplaced.begin(), m_Unplaced.end(), pNode) != m_Unplaced.end();
    }
    // As CreateNode (type, id) when the identifier names no item; null, with
    // nothing made and no event, when it names one. Without bAnnounce no
    // ET_NODE_CREATED goes out: a load inside its data file's loading event
    // (ET_FILE_LOADING) announces its items when it is done.
    CNode* CreateNodeIfFree(NODETYPE type, const CQBXID& id, bool bAnnounce = true);
    // Room in the identifier index for that many more items (a load knows
    // how many it makes).
    void ReserveNodes(std::size_t nMore) { m_NodeMap.Reserve(nMore); }
    // How many identifiers the map holds (aliases included).
    std::size_t GetNodeMapCount() const { return m_NodeMap.GetCount(); }

    // --- Finding items -------------------------------------------------------
    // The item from the map; with bInTreeOnly an item not at or below the
    // root gives null (silently). A missing item gives null and, unless
    // bSilent, the trace and the assertion "pNode != NULL".
    CNode* GetNodeByID(const CQBXID& id, bool bInTreeOnly = true, bool bSilent = false) const;
    bool PathExists(const CNodePath& path) const;
    // The root element, made (a main node, ET_NODE_CREATED and
    // ET_NODE_INSERTED) when there is none.
    CElement* GetRootElement();
    CElement* GetRootElement() const { return m_pRootElement; }
    // The report items (NT_REPORT) in the tree and not in a recycle bin.
    void GetReportNodeIDs(CNodeIDList& out) const;

    // --- Deleting items (through the deletion manager; each raises
    // "NULL != pDeletionMgr" when none is set) ------------------------------
    bool DeleteNode(CQBXID id, bool bSave, bool bNoRecycleBin, Undo::UndoAction action);
    // An item made by CreateNode and never placed: it leaves the map and is
    // destroyed with its children, without events or undo.
    void DiscardNewNode(CNode* pNode);
    bool DeleteNodes(CNodeVector* pNodes, bool bSave, bool bNoRecycleBin, Undo::UndoAction action,
                     bool bTraceFailure);
    bool DeleteNodeRaw(CNode* pNode, bool bSave, bool bRecursive);
    // CDeletionMgr::ReleaseChildren: a closing data file's items go at once.
    void ReleaseChildren(CNode* pNode);
    // Takes the item out of its parent (RemoveChild); a root keeps its place
    // and, unless bKeepChildren, loses every child. Raises "pNode!=nullptr"
    // for an identifier that names no item.
    bool RemoveNode(CQBXID id, bool bKeepChildren);

    // --- Special items -------------------------------------------------------
    // The remembered item, or the first of its kind below the root (not below
    // a delivery or an e-mail filter, never in a recycle bin), remembered.
    CInboxNode* GetInbox(bool bUnused = true);
    CSentItemsNode* GetSentItems(bool bUnused = true);
    // The remembered item or the first of its kind below the root; with
    // bExcludeRecycled none from a recycle bin.
    CTransporterNode* GetTransporter(bool bExcludeRecycled);
    // Remember the item (null: none).
    void SetInbox(const CInboxNode* pNode);
    void SetSentItems(const CSentItemsNode* pNode);
    void SetTransporter(const CTransporterNode* pNode);
    // The calendar manager's main calendar, else its first calendar (made
    // main), else with bCreate a new "Main Calendar" as the root's first
    // child; else null.
    CCalendarNode* GetMainCalendar(bool bCreate);
    CCalendarNode* GetMainCalendar();
    // Main calendar becomes the identifier when it names a calendar in the
    // tree, else none.
    void SetMainCalendar(CQBXID id);
    // The remembered reminder topic, or with bCreate a new "Tickler Topic"
    // as the root's first child.
    CElement* GetTicklersNode(bool bCreate);
    CElement* GetTicklersNode() const;
    // False for the remembered identifier or one not in the map; marks the
    // data files of the old and the new topic dirty.
    bool SetTicklersNode(CQBXID id);
    // Moves the item into the reminder topic at index 0.
    bool MoveNodeToTicklersNode(const CQBXID& id);

    // --- Duplicating, converting, identifiers ----------------------------
    static FillingType CanFillNodeFrom(NODETYPE type, const CNode* pSource);
    bool FillNode(CNode* pDestination, const CNode* pSource, const CCopyingNodesOptions* pOptions) const;
    // A copy of the item itself inside ET_NODE_CREATED, entered in the map.
    CNode* CreateDuplicate(const CNode* pSource, const CCopyingNodesOptions* pOptions);
    CNode* CreateTreeDuplicate(const CNode& node, CNodeConversionMap* pMap, const CCopyingNodesOptions* pOptions);
    CNode* CreateNodeFromTemplate(const CNode& templ);
    bool DuplicateManagerProperties(const CNode& source, CNode& copy, const CCopyingNodesOptions* pOptions);
    // Replaces the item by one of another kind under the same identifier;
    // null (old item untouched) when the convertor refuses.
    CNode* ConvertNode(CNode* pNode, NODETYPE type, QBXNodeConvertor* pConvertor, DWORD flags);
    // ET_NODE_ID_REPLACED; the item takes the new identifier. The old one stays an
    // alias for the item while it lives: deleting the item or swapping its
    // identifier drops every alias, so no lookup finds a freed item.
    void ReplaceNodeID(const CQBXID& oldID, const CQBXID& newID);
    // Two items exchange identifiers; no event. False when either is missing.
    bool SwapNodeID(const CQBXID& a, const CQBXID& b);
    void PushSwapNodeID(CQBXID a, CQBXID b) { m_SwapQueue.emplace_back(a, b); }
    void FireAllSwapNodeID() { m_SwapQueue.clear(); }
    const std::vector<std::pair<CQBXID, CQBXID>>& GetSwapQueue() const { return m_SwapQueue; }
    // True in read-only mode; else whether the item's GetReadOnly names an
    // item. Raises "NULL != pNode" for a missing item.
    bool ReadOnlyAccess(CQBXID id) const;

    // --- Selection -------------------------------------------------------------
    void SetSelectionInfo(CSelectionInfo& info);
    int GetSelectionInfo(CSelectionInfo& info);
    bool GetCurrentNodeID(CQBXID& id);

    // --- Receiver and content owner --------------------------------------
    // The items below a data file that lets go of them at once (the begin of
    // ET_TREE_RELEASING) leave the lists below.
    void OnEventBegin(const CQBEvent* pEvent) override;
    // The item whose items go in an ET_TREE_RELEASING; null for another event.
    CNode* ReleasedBy(const CQBEvent* pEvent) const;
    // The items below it, still whole while that event begins.
    const std::vector<CNode*>& GetReleasedItems() const { return *m_pReleased; }
    // Keeps the deliveries, e-mail containers and report items of the tree:
    // those of an item inserted (ET_NODE_INSERTED, with its subtree) and of a
    // data file loaded (the end of ET_FILE_LOADING) join, those of an item
    // removed (ET_NODE_REMOVED) leave.
    void OnEventEnd(const CQBEvent* pEvent) override;
    // QN_NODE_CHANGED with flag bit 1 or 2 raises ET_PROPERTY_CHANGED with
    // EP_CONTENT.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;

protected:
    // The factory: no event, no map entry. Raises "Unknown element type" for
    // a kind it does not make and "Wrong element type" when the object's
    // kind differs.
    CNode* CreateNodeObjectRaw(NODETYPE type, const CQBXID& id);
    CNode* CreateNodeObject(NODETYPE type, const CQBXID& id);
    CNode* CreateNodeObject(NODETYPE type, const CNode* pSource, const CCopyingNodesOptions* pOptions);
    CNode* CreateNodeObject(NODETYPE type, bool bWithDefaultTemplate);
    // Removes the item's identifier, and every alias of it, from the map,
    // then destroys it.
    void DeleteNodeObject(CNode* pNode);
    void DeleteNodeObjectRaw(CNode* pNode);
    void SetRootElement(CNode* pNode, bool bDeleteOld);
    CNode* GetSpecialNode(CQBXID& remembered, NODETYPE type, bool bExcludeRecycled);
    CNode* GetSpecialMailNode(CQBXID& remembered, NODETYPE type);
    void SetSpecialNode(CQBXID& remembered, const CNode* pNode);

private:
    friend class CDeletionMgr;
    void EnterInMap(CNode* pNode);
    // Fills a just-made item from pSource; a fill that fails or stops
    // half-way leaves no item behind in the map (false: it is gone).
    bool FillNewNodeOrDiscard(CNode* pNode, const CNode* pSource, const CCopyingNodesOptions* pOptions);
    // The deliveries, e-mail containers and reports among the items.
    void KeepInLists(const std::vector<CNode*>& nodes, bool bSkipListed);
    void DropFromLists(const std::vector<CNode*>& nodes);
    bool InTree(const CNode* pNode) const;
    void TraceMissing(const CQBXID& id) const;

    CQBXID m_QBXID;
    CNodeMap m_NodeMap;
    // Old identifiers that ReplaceNodeID keeps finding the item, by item.
    std::multimap<const CNode*, CQBXID> m_Aliases;
    std::int32_t m_nTraceLock = 0;
    CElement* m_pRootElement = nullptr;
    std::unique_ptr<CTemplates> m_pTemplates;
    std::unique_ptr<CRubberStamps> m_pRubberStamps;
    std::unique_ptr<CReplyNotes> m_pReplyNotes;
    std::vector<std::pair<CQBXID, CQBXID>> m_SwapQueue;
    std::list<CFileNode*> m_FilesClosing;
    bool m_bDeleteNodesOnClose = true;
    // Items of CreateUnplacedNode, whose changes raise no event.
    std::vector<const CNode*> m_Unplaced;
    bool m_bAppClosing = false;
    std::unique_ptr<CContextMgr> m_pContextMgr;
    std::unique_ptr<CTicklerManager> m_pTicklerMgr;
    std::unique_ptr<CViewDataManager> m_pViewDataMgr;
    std::unique_ptr<CNumberManager> m_pNumberMgr;
    std::unique_ptr<CFilterMgr> m_pFilterMgr;
    CQBXID m_HandheldCalendarID;
    CQBXID m_PalmAddressBookID;
    CQBXID m_TicklersID;
    std::unique_ptr<CDeletionMgr> m_pDeletionMgr;
    std::unique_ptr<CDefaultTemplates> m_pDefaultTemplates;
    std::unique_ptr<CDeliveryList> m_pDeliveries;
    std::unique_ptr<CEMailContainerList> m_pEMailContainers;
    std::unique_ptr<CBookmarkMgr> m_pBookmarkMgr;
    std::unique_ptr<CCalendarManager> m_pCalendarMgr;
    std::unique_ptr<CLinkMgr> m_pLinkMgr;
    std::unique_ptr<CUserRequestMgr> m_pUserRequestMgr;
    std::unique_ptr<CSaveLoadManager> m_pSaveLoadMgr;
    std::unique_ptr<CSecBackupManager> m_pSecBackupMgr;
    std::unique_ptr<CClipboardManager> m_pClipboardMgr;
    std::unique_ptr<CFolderMgr> m_pFolderMgr;
    std::unique_ptr<CUndoManager> m_pUndoMgr;
    CQBXID m_InboxID;
    CQBXID m_SentItemsID;
    CQBXID m_TransporterID;
    // The collection in use: the document's own, or one a caller set.
    CQBXMailAccountCollection* m_pMailAccounts = nullptr;
    std::unique_ptr<CQBXMailAccountCollection> m_pOwnMailAccounts;
    CQBXOptions* m_pOptions = nullptr;
    COleDateTime m_LastKeyPress;
    std::list<CQBXID> m_ReportItems;
    // Gathered by the release's payload, else by this document's own walk.
    std::vector<CNode*> m_Released;
    const std::vector<CNode*>* m_pReleased = &m_Released;
    bool m_bQuickQuit = false;
    std::unique_ptr<State> m_pState;
    IBRPGPCryptoProvider* m_pPGPProvider = nullptr;
    std::list<std::string> m_TmpFolders;
    // Per-item folders the program made in listed folders of the user's.
    std::list<std::string> m_TmpItemFolders;
};
