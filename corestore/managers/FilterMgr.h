// Tree filters: the subsets of the item tree that a view shows instead of
// the whole tree (a search result, the items of a search folder, a set
// edited by hand). `CQBFilter` maps item identifiers to a data word (bit 0
// shown expanded, bit 1 matched by the search rather than shown as an
// ancestor) and remembers the current path, the folder shown and the
// search's term texts. `CFilterMgr` owns the document's filters, stores them
// in the stream "FILTERS" of the root data file (save mode 2), raises the
// filter events (ET_FILTER_CHANGED, ET_FILTER_ITEM_ADDED,
// ET_FILTER_ITEM_REMOVED) and drops deleted items from every filter.
//
// Stream: the manager header; int32 n; n times the filter's 16-byte
// identifier, byte type, 16-byte folder, the current path's record, int32 m,
// m times (16-byte item, byte data), int32 k <= 10, k texts. Identifiers go
// through the data file's remapping; entries of items the document does not
// hold are left out.
//
// The thread that owns the model uses them.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/NodeIterator.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CFilterMgr;
class CNode;
class CQBX;

class CFilterData {
public:
    enum : std::uint32_t { kExpanded = 0x1, kMatched = 0x2 };
    CFilterData() = default;
    explicit CFilterData(std::uint32_t word) : m_dwData(word) {}
    std::uint32_t GetWord() const { return m_dwData; }
    bool IsExpanded() const { return (m_dwData & kExpanded) != 0; }
    bool IsMatched() const { return (m_dwData & kMatched) != 0; }
    void SetExpanded(bool on) { m_dwData = on ? (m_dwData | kExpanded) : (m_dwData & ~kExpanded); }
    bool operator==(const CFilterData&) const = default;

private:
    std::uint32_t m_dwData = kExpanded;
};

class CQBFilter {
public:
    enum FilterType : std::int32_t { FT_MANUAL = 0, FT_FOLDER = 1, FT_SEARCH = 2 };
    static constexpr std::size_t kMaxStoredTexts = 10;

    // A null identifier makes a new one.
    explicit CQBFilter(CFilterMgr* pOwner = nullptr, const CQBXID& id = CQBXID());
    // A new identifier; map, owner, type, folder and texts copied.
    CQBFilter(const CQBFilter& other);
    // Map, type and folder; then ET_FILTER_CHANGED.
    CQBFilter& operator=(const CQBFilter& other);
    virtual ~CQBFilter() = default;

    const CQBXID& GetID() const { return m_idFilter; }
    CFilterMgr* GetOwner() const { return m_pOwner; }

    // Null data: the default word. An entry already present keeps its data.
    void AddNode(const CQBXID& id, const CFilterData* pData = nullptr, bool bNoEvent = false);
    // The item, and (unless bForm) its children of all collections, or
    // (bForm) its fields, recursively.
    void AddNodeTree(CNode* pNode, const CFilterData* pData = nullptr, bool bForm = false);
    void RemoveNode(const CQBXID& id, bool bNoEvent = false);
    void Clear();
    // The items of the subtree (null: the document's root) that were not in
    // the filter, each with the default word.
    void Complement(CNode* pBase = nullptr);
    CQBFilter& operator|=(const CQBFilter& other);
    CQBFilter& operator&=(const CQBFilter& other);
    CQBFilter& operator-=(const CQBFilter& other);

    bool IsInFilter(const CQBXID& id) const { return m_mapData.count(id) != 0; }
    bool IsExpandedInFilter(const CQBXID& id) const;
    bool GetFilterData(const CQBXID& id, CFilterData& out) const;
    void SetExpandedInFilter(const CQBXID& id, bool bExpanded);
    // Children of the item's first collection in the filter.
    int GetFilterSize(const CNode* pNode) const;
    // None of its children (all collections) in the filter.
    bool IsEmptyInFilter(const CNode* pNode) const;
    CNode* GetNextNode(CNode* pNode, bool bMatchedOnly) const;
    int FillNodeIDArray(CNodeIDArray& out) const;
    std::size_t GetSize() const { return m_mapData.size(); }
    const std::map<CQBXID, CFilterData>& GetMap() const { return m_mapData; }

    FilterType GetType() const { return m_eType; }
    void SetType(FilterType type);
    const CQBXID& GetFolderID() const { return m_idFolder; }
    void SetFolderID(const CQBXID& id);
    const CNodePath& GetCurrentNodePath() const { return m_pathCurrent; }
    void SetCurrentNodePath(const CNodePath& path);
    // The shown name (a folder's), not stored.
    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& name) { m_sName = name; }
    const std::string& GetSearchText() const { return m_sSearchText; }
    void SetSearchText(const std::string& text) { m_sSearchText = text; }
    // Asserts "nSize < 10" for more but keeps them all.
    void SetSearchTextKey(const std::vector<std::string>& texts);
    const std::vector<std::string>& GetSearchTextKey() const { return m_aSearchTextKey; }
    void AppendSearchTextKey(const std::string& text) { m_aSearchTextKey.push_back(text); }

    bool TruncatePathToValid();
    bool ReplaceID(const CQBXID& oldID, const CQBXID& newID);
    // Adds the root and every missing ancestor; collapses unopened data
    // files and (bCollapseEmpty) expanded items none of whose children is
    // in the filter.
    void Validate(bool bCollapseEmpty);
    // Marks the owner modified; unless bNoEvent, ET_FILTER_CHANGED.
    void SetOwnerModified(bool bNoEvent = false);

private:
    friend class CFilterMgr;
    CQBX* GetQBX() const;
    void RaiseItemEvent(int type, const CQBXID& item);

    CQBXID m_idFilter;
    std::map<CQBXID, CFilterData> m_mapData;
    FilterType m_eType = FT_MANUAL;
    CQBXID m_idFolder;
    CNodePath m_pathCurrent;
    CFilterMgr* m_pOwner = nullptr;
    std::string m_sSearchText;
    std::vector<std::string> m_aSearchTextKey;
    std::string m_sName;
};

// Steps over the whole tree and stops at the items in the filter (with
// bMatchedOnly: those matched); back at the start it stays there.
class CFilterIterator : public CNodeIterator {
public:
    CFilterIterator(const CQBFilter* pFilter, bool bMatchedOnly, CNode* pStart = nullptr)
        : CNodeIterator(pStart), m_pFilter(pFilter), m_bMatchedOnly(bMatchedOnly)
    {
    }
    using CNodeIterator::operator=;
    CFilterIterator& operator++() override;
    CFilterIterator& operator--() override;

private:
    bool Stops(const CNode* pNode) const;
    template <class Step>
    void StepUntil(Step step);

    const CQBFilter* m_pFilter;
    bool m_bMatchedOnly;
};

class CFilterMgr : public CElementPropertyManager {
public:
    CFilterMgr() : CElementPropertyManager(SP_BOTH_FILES) {}
    ~CFilterMgr() override;

    std::string GetStreamName() const override { return "FILTERS"; }
    bool HaveProperty(const CQBXID&) const override { return false; }
    void OnEventBegin(const CQBEvent*) override {}
    // ET_NODE_DELETED: the item leaves every filter.
    void OnEventEnd(const CQBEvent* pEvent) override;
    void Load(CSaveLoad& p, unsigned n) override;
    // For a data file loaded in addition: neither clears nor touches the
    // modified flag.
    void LoadAdditional(CSaveLoad& p, unsigned n);
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    CQBFilter* CreateFilter();
    CQBFilter* CreateFilter(const CQBFilter& source);
    // Null when the identifier is null or taken.
    CQBFilter* CreateFilter(const CQBXID& id);
    CQBFilter* GetFilter(const CQBXID& id) const;
    void RemoveFilter(const CQBXID& id);
    void ClearFilters(const std::set<CQBXID>& keep);
    void Clear();
    CQBXID GetIDByData(const CQBFilter* pFilter) const;
    std::size_t GetCount() const { return m_mapFilters.size(); }
    const std::map<CQBXID, std::unique_ptr<CQBFilter>>& GetFilters() const { return m_mapFilters; }

    bool GetModified() const { return m_bModified; }
    void SetModified(bool on) { m_bModified = on; }

    // The records of a "FILTERS" stream at the helper's position (the
    // header included).
    void LoadRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh, int fileVersion);
    void SaveRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh) const;

private:
    void LoadStream(CSaveLoad& p, unsigned n, bool bAdditional);

    std::map<CQBXID, std::unique_ptr<CQBFilter>> m_mapFilters;
    bool m_bModified = false;
};
