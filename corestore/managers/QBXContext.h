// CQBXContext: one named workspace of the tree window. It keeps per item how
// the tree showed it (records lent out as node contexts), the current item,
// the workspace root, the filter applied, the folders' automatic sorting and
// the window layer's placements. Its data is one stream of the main data
// file, opened by the data file from the context's identifier:
//
//   header "CQBXContext", zero byte, int32 version   (saving version > 1019)
//   int32 end offset (just behind the auto-sort block), int32 selector count,
//   int32 view count, the selector records (node path, byte state, int32
//   active children collection), below 1003 the view records (node path,
//   window rectangle, origin, int32 flags, int32 pin-up bar), byte filter
//   flags, filter identifier, current path, workspace path, text window
//   placements, the auto-sort block, text name, byte flags (files mode bits
//   0-2, manual bit 3).
//
// Paths go through the data file's remapping. A transfer storage (the
// clipboard) carries no records: what it holds would name no item of the
// reader. The thread that owns the model uses it.
#pragma once

#include "corestore/managers/AutoSortManager.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/tree/Content.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>

class CNode;
class CQBX;
class CQBXStreamHelper;

class CQBXContext : public CContentOwner, public CContent {
public:
    static constexpr std::size_t kMaxFreeContexts = 10;

    // A null identifier makes a new one.
    explicit CQBXContext(CQBX* pQBX, const CQBXID& id = CQBXID());
    // Asserts "m_listActiveContexts.empty()".
    ~CQBXContext() override;
    CQBXContext(const CQBXContext&) = delete;
    CQBXContext& operator=(const CQBXContext&) = delete;

    const CQBXID& GetID() const { return m_ID; }
    CQBX* GetQBX() const { return m_pQBX; }
    const std::string& GetName() const { return m_sName; }
    void SetName(const char* pName) { m_sName = pName ? pName : ""; }
    const CQBXID& GetFilterID() const { return m_FilterID; }
    void SetFilterID(const CQBXID& id) { m_FilterID = id; }
    bool IsFiltering() const { return (m_nFilterFlags & 1) != 0; }
    void SetFiltering(bool on) { m_nFilterFlags = on ? (m_nFilterFlags | 1u) : (m_nFilterFlags & ~1u); }
    // Bits 0-2 as a signed 3-bit value.
    int GetFilesMode() const;
    void SetFilesMode(int mode);
    bool IsManual() const { return (m_dwFlags & 0x8) != 0; }
    void SetManual(bool on) { m_dwFlags = on ? (m_dwFlags | 0x8u) : (m_dwFlags & ~0x8u); }
    std::uint32_t GetFlags() const { return m_dwFlags; }
    const CNodePath& GetCurrentNodePath() const { return m_CurrentPath; }
    void SetCurrentNodePath(const CNodePath& path) { m_CurrentPath = path; }
    const CNodePath& GetWorkspaceNodePath() const { return m_WorkspacePath; }
    void SetWorkspaceNodePath(const CNodePath& path) { m_WorkspacePath = path; }
    const std::string& GetWindowPlacements() const { return m_sWindowPlacements; }
    // Marks dirty when the text differs.
    void SetWindowPlacements(const char* pText);
    CAutoSortManager& GetAutosortMgr() { return m_AutoSort; }
    const CAutoSortManager& GetAutosortMgr() const { return m_AutoSort; }
    bool IsContextDirty() const { return m_bDirty; }
    void SetContextDirty(bool on) { m_bDirty = on; }

    // --- Lending node contexts ---------------------------------------------
    // Locked once; give it back through ReleaseContext.
    CSelectorContext* GetSelectorContext(const CNodePath& path);
    // None for no item.
    CSelectorContext* GetSelectorContext(const CNode* pNode);
    CViewContext* GetViewContext(const CNodePath& path);
    // The remaining lock count.
    unsigned ReleaseContext(CContext* pContext);
    // A position in the selector (1) or view (2) records; raises
    // "eType==COT_SELECTOR || eType==COT_VIEW" for other types.
    std::size_t GetFirstContextPosition(CONTEXT_TYPE type) const;
    // The node context of the record at the position, lent; null at the end.
    CContext* GetNextContext(CONTEXT_TYPE type, std::size_t& position);
    SELECTOR_CONTEXT* CreateSelectorContextData(const CNodePath& path);
    VIEW_CONTEXT* CreateViewContextData(const CNodePath& path);
    SELECTOR_CONTEXT* GetSelectorContextData(const CNodePath& path) const;
    VIEW_CONTEXT* GetViewContextData(const CNodePath& path) const;
    std::size_t GetSelectorRecordCount() const { return m_Selector.size(); }
    std::size_t GetViewRecordCount() const { return m_View.size(); }
    std::size_t GetActiveContextCount() const { return m_Active.size(); }
    std::size_t GetFreeContextCount(CONTEXT_TYPE type) const;

    // --- Item state ----------------------------------------------------------
    // Through the filter when filtering, else the item's selector record.
    bool IsNodeExpanded(const CQBXID& item) const;
    // The folder of a folder filter applied in this context.
    bool GetActiveFolderID(CQBXID& out) const;
    bool TruncatePathsToValid();
    void RemoveNodeContexts(const CNodePath& path, bool bSubtree);
    void RemoveOrphans();
    void ReplaceNodeID(const CNodePath& path, const CQBXID& newID);
    void OnAfterNodeIDChanged(const CNodePath& path, const CQBXID& newID) { ReplaceNodeID(path, newID); }
    void CreateDuplicates(const CNodePath& newPath, const CNodePath& oldPath);
    void Clear();
    void ClearCashe();
    void Copy(const CQBXContext* pOther, bool bFull);
    void Integrate(const CQBXContext& other);

    // --- Sorting -------------------------------------------------------------
    bool IsAutosorted(const CQBXID& item) const { return m_AutoSort.HaveAutoSort(item); }
    // Whether a change of that property of the item sorts its parent's children again.
    bool NeedAutosort(const CNode& node, int property) const;

    // --- Stream --------------------------------------------------------------
    // Writes nothing unless forced or dirty. bTailOnly: the name and flags
    // behind the stored end offset.
    void Save(CQBXStreamHelper& sh, bool bForce, bool bTailOnly);
    // bFull: the whole context; otherwise only records of paths it has not.
    void Load(CQBXStreamHelper& sh, bool b, bool bFull);

    // CContentOwner: from a lent node context.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    // Every lent object of that type and path forgets its record, which goes.
    virtual void OnContextSetToDefault(CONTEXT_TYPE type, const CNodePath& path);

private:
    using SelectorMap = std::multimap<CQBXID, std::unique_ptr<SELECTOR_CONTEXT>>;
    using ViewMap = std::multimap<CQBXID, std::unique_ptr<VIEW_CONTEXT>>;
    template <class Map>
    static typename Map::const_iterator Find(const Map& map, const CNodePath& path);
    template <class Object, class Record>
    Object* Lend(std::deque<std::unique_ptr<CContext>>& free, Record* pRecord, const CNodePath& path);
    // A lent object takes another record and path; its lock count stays.
    void Rebind(CContext& context, QBX_CONTEXT* pRecord, const CNodePath& path);
    void ShareNewRecord(CONTEXT_TYPE type, QBX_CONTEXT* pRecord);
    bool IsAtOrBelow(const CQBXID& item, const CNode* pTop) const;
    void SaveRecords(CQBXStreamHelper& sh, std::int32_t& nSelector, std::int32_t& nView);
    void LoadRecords(CQBXStreamHelper& sh, int version, std::int32_t nSelector, std::int32_t nView);

    CQBXID m_ID;
    std::list<std::unique_ptr<CContext>> m_Active;
    SelectorMap m_Selector;
    ViewMap m_View;
    std::string m_sName;
    CQBXID m_FilterID;
    CNodePath m_CurrentPath;
    CNodePath m_WorkspacePath;
    std::string m_sWindowPlacements;
    CQBX* m_pQBX;
    std::uint32_t m_dwFlags = 0;
    std::uint32_t m_nFilterFlags = 0;
    CAutoSortManager m_AutoSort;
    std::deque<std::unique_ptr<CContext>> m_FreeSelector;
    std::deque<std::unique_ptr<CContext>> m_FreeView;
    bool m_bDirty = true;
};
