// CRecycleBinNode: a recycle bin, the item under the root that deleted items
// go into. For each item in it the bin keeps a record: when it came in and
// where it stood (its former parent and index there, that parent's caption,
// and so on up the tree), so that it can be put back; items older than the
// options allow are deleted for good by DeleteOldRecycled. The records are
// saved with the bin (its common extra data in a node stream, its block in
// the item tree). The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/timetypes.h"

#include <atomic>
#include <map>
#include <string>
#include <vector>

class CNodeCollection;
class CQBXStreamHelper;

class CRecycleBinNode : public CElement {
public:
    // One step of an item's former place.
    class CRecycleLink {
    public:
        // Null parent, empty caption; the index is for the caller to set.
        CRecycleLink() = default;
        CRecycleLink(const CElement& parent, long nIndex);
        // Where the node stands in its parent: the parent's identifier and
        // caption, unless the parent is a root (no parent of its own), which
        // leaves them null and empty. A node without a parent asserts
        // "pParent" and gives an empty link.
        explicit CRecycleLink(const CNode& node);

        const CQBXID& GetParentID() const { return m_ParentID; }
        void SetParentID(const CQBXID& id) { m_ParentID = id; }
        long GetIndexInParent() const { return m_nIndexInParent; }
        void SetIndexInParent(long nIndex) { m_nIndexInParent = nIndex; }
        const std::string& GetCaption() const { return m_csCaption; }
        void SetCaption(const std::string& caption) { m_csCaption = caption; }

    private:
        CQBXID m_ParentID;
        long m_nIndexInParent = 0;
        std::string m_csCaption;
    };

    // The record of one item in the bin: its former place (link 0 where it
    // stood, link 1 where its parent stood, ...) and its deletion time.
    class CRecycleInfo {
    public:
        // No links, the current local time.
        CRecycleInfo();
        // The links from the node's present place, up to the top of the tree.
        void CreateForNode(const CNode& node);

        std::vector<CRecycleLink>& GetLinks() { return m_Links; }
        const std::vector<CRecycleLink>& GetLinks() const { return m_Links; }
        const COleDateTime& GetDeletedTime() const { return m_DeletedTime; }
        void SetDeletedTime(const COleDateTime& time) { m_DeletedTime = time; }

    private:
        std::vector<CRecycleLink> m_Links;
        COleDateTime m_DeletedTime;
    };

    // The records by item identifier, in identifier order.
    class CRecycleMap : public std::map<CQBXID, CRecycleInfo> {
    public:
        virtual ~CRecycleMap() = default;
        // Count, then per record: identifier, link count, links (parent,
        // index, caption), deletion time.
        virtual void Save(CQBXStreamHelper& sh) const;
        // Empties the map first; a second record of an identifier asserts
        // "bOk" and is dropped.
        virtual void Load(CQBXStreamHelper& sh);
    };

    CRecycleBinNode() { ++s_nLiving; }
    explicit CRecycleBinNode(const CQBXID& id) : CElement(id) { ++s_nLiving; }
    // The element only: no days, no records.
    CRecycleBinNode(const CRecycleBinNode& other) : CElement(other) { ++s_nLiving; }
    ~CRecycleBinNode() override { --s_nLiving; }
    // Whether any bin exists in this process, in any document, placed or not:
    // when none does, a search of a whole tree for one can be spared.
    static bool AnyExists() { return s_nLiving.load(std::memory_order_relaxed) > 0; }

    CNode* Duplicate() const override { return new CRecycleBinNode(*this); }
    NODETYPE GetNodeType() const override { return NT_RECYCLE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Recycle Bin"; }
    // The element's comparison; the other must be a bin with the same days.
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsChildCompatible(NODETYPE type) const override;
    // Records the item's present place with the current time, then inserts
    // it as the element does; the record goes under the identifier of the
    // item inserted ("result.second" asserted when one was there already).
    CNode* AcceptNode(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo) override;
    // An item taken out of the bin loses its record.
    void OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown) override;
    bool HasContent() const override { return false; }
    int GetSearchElementType() const override { return 17; }
    int GetSearchContentType() const override { return 5; }
    // The records, from stream version 1021 on; nothing before.
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

    // A bin takes no node data from another item: raises "FALSE".
    static bool CanCopyNodeData();

    // Held in memory only; the emptying does not read it.
    long GetDaysToDeleteContent() const { return m_nDaysToDeleteContent; }
    void SetDaysToDeleteContent(long nDays) { m_nDaysToDeleteContent = nDays; }

    // A record of the item's present place with the current time; false
    // (the old record kept) when the item had one already.
    bool AddNodeRecycleInfo(const CNode& node);
    // Appends a link to the item's record, made first when missing.
    void PushBackRecycleInfo(const CQBXID& id, const CQBXID& parentID, long nIndex, const std::string& caption);
    void ClearRecycleInfo(const CQBXID& id);
    bool FindRecycleInfo(const CQBXID& id, CRecycleInfo& out) const;
    bool GetDeletionTime(const CQBXID& id, COleDateTime& out) const;
    int GetRecycleInfoSize(const CQBXID& id) const;
    bool GetRecycleLink(const CQBXID& id, CRecycleLink& out, int k) const;
    bool GetRecycleParams(const CQBXID& id, int k, CQBXID& parentID, long& nIndex, std::string& caption) const;
    const CRecycleMap& GetRecycleMap() const { return m_Records; }
    // Replaces every record (the item tree's reader).
    void SetRecycleMap(CRecycleMap records);

    // Deletes for good, from the last child to the first and down the tree,
    // the items whose record is older than "AutoDeleteRecycledDays" of
    // "AppGroup" while "AutoDeleteRecycled" is on; an item found without a
    // record gets one dated now. False when a deletion failed, which ends
    // the pass.
    bool DeleteOldRecycled();
    // The test of one item by the same rule (a record made when missing).
    bool ShouldBeRemoved(const CNode& node);

    // Puts an item of the bin back at its recorded parent and index (the
    // index kept within the parent's children); under the root item when the
    // parent is gone, lies in a recycle bin or refuses it. The item put back,
    // or null when the item is not a child of this bin or nothing takes it.
    CNode* RestoreNode(const CQBXID& id);

protected:
    bool DeleteOldRecycled(CNodeCollection& collection);

private:
    // The emptying test: 1 old enough, 0 not, -1 not tested (options off or
    // missing, no days).
    int TestAge(const CNode& node);

    long m_nDaysToDeleteContent = 0;
    CRecycleMap m_Records;
    static inline std::atomic<int> s_nLiving {0};
};
