// CNode: the base of every item of the item tree. It carries what every
// item has whatever its kind: its identifier, its document, its parent, its
// children (collection 0, a CNodeCollection; a kind may present more), the
// cached size estimates, and the virtual interface through which the
// document, the managers, the windows and the persistence code treat items
// alike. CElement derives from it; a CNode is never made by itself.
//
// Ownership: the document makes and destroys items (CQBX, by its factory);
// the tree holds them by plain pointer, a node in at most one collection,
// its parent pointer naming the node that owns that collection. A node's
// destructor frees only its collection's storage, never the children.
//
// To raise is to assert and throw CQBXException with the quoted condition
// (source "Node"); refusals of the CanAccept family are texts, never
// exceptions: null accepts. Only the thread that owns the model uses items.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/CopyingOptions.h"
#include "corestore/tree/NodeCollection.h"
#include "corestore/tree/NodeType.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/tree/QBXID.h"
#include "platform/ui/dropeffect.h"

#include <cstdint>
#include <set>
#include <string>

class CQBX;
class CElement;
class CFileNode;
class CNodeConversionMap;
class CQBXContext;
class CQBFilter;
class COleDataObject;
class COleDragInfo;
template <class T>
class CTemplNodeVector;
using CNodeVector = CTemplNodeVector<class CNode>;
using CStringSet = std::set<std::string>;

// The drop or paste position handed to AcceptNode: a count in bits 0 to 23
// and the flags below.
using InsertPos = std::uint32_t;
constexpr InsertPos IP_LEVELS_UP = 0x01000000;
constexpr InsertPos IP_AFTER = 0x04000000;
constexpr InsertPos IP_AT_END = 0x08000000;
constexpr InsertPos IP_HOT_SPOT = 0x80000000;


// Whether a child added or removed lies in a recycle bin, as far as the
// caller knows: a collection asks once for all the ancestors it tells.
enum class InRecycleBin : std::uint8_t {
    Unknown,   // the ancestor asks itself
    No,
    Yes,
};

// Which children a level walk uses at every node.
enum ChildrenType : std::int32_t {
    CT_DEFAULT = 0,     // ChildrenCollectionIdxByDefault
    CT_OWN = 1,         // collection 0
    CT_ALL = 2,         // every collection
    CT_GIVEN = 3,       // the collection number given
    CT_SYNC = 4,        // ChildrenCollectionForSync
};

class CNode : public CContentOwner {
public:
    // Calls SetFileNotIdle; then, unless the notification is QN_VIEW_QUIET,
    // resets the sizes (disk cache too, not the ancestors) and calls
    // OnChildContentChanged (this node, ...) on every ancestor upwards.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    virtual ~CNode();
    CNode& operator=(const CNode&) = delete;

    // An empty copy of the item; the base raises "false".
    virtual CNode* Duplicate() const;
    // A copy with its subtree, made through the document (CreateDuplicate
    // for this node, then each child of collection 0 whose copy-once block
    // is not set; a set block is cleared and the child left out). The
    // source-to-copy pairs go into the map when one is given. Raises
    // "NULL != pQBX" without a document; children appended before a failure
    // stay appended.
    virtual CNode* DuplicateTree(CNodeConversionMap* pMap, const CCopyingNodesOptions* pOptions) const;
    virtual NODETYPE GetNodeType() const = 0;
    // The node as an item, or null: what a dynamic_cast to CElement gives,
    // without its comparison of type names across libraries.
    virtual CElement* ToElement() { return nullptr; }
    virtual const CElement* ToElement() const { return nullptr; }

    virtual unsigned GetNumOfChildrenCollections() const { return 1; }
    virtual unsigned ChildrenCollectionIdxByDefault() const { return 0; }
    virtual unsigned GetActiveChildrenCollection() const { return 0; }
    virtual unsigned IsValidChildrenCollection(unsigned index) const { return index == 0 ? 1 : 0; }
    virtual unsigned ChildrenCollectionForSync() const { return 0; }
    // Collection 0; another index asserts "0 == index" and answers it too.
    virtual CNodeCollection& GetChildren(unsigned index);
    const CNodeCollection& GetChildren(unsigned index) const;
    // Children of all collections, for the walks that see them all.
    virtual int GetChildrenAllCount() const;
    virtual CNode* GetNodeAll(int position);
    const CNode* GetNodeAll(int position) const;
    // Position at or after start (negative counts as 0) in the collection;
    // collection -1 (all bits set) means GetChildren (0); -1 when absent.
    virtual int FindIndex(const CNode* pNode, int start, unsigned collection) const;

    virtual bool IsField() const { return false; }
    virtual bool IsExpandable() const { return true; }
    virtual bool IsRootNode() const { return false; }
    // Asserts "this!=pParent" when given this node; stores the pointer.
    virtual void SetParent(CNode* pParent);
    virtual CNode* GetNodeForView() { return this; }
    virtual bool IsOnlyParentView() const { return false; }
    virtual bool OnDblClickInSelector() const { return false; }
    virtual bool OnSelectCurrent() const { return false; }
    // False for a null node or another kind; true when not deep; deep:
    // equal child counts and each child data-equal, deep, to the child at
    // the same position (a missing one raises "NULL != pOtherNode").
    virtual bool IsDataEqual(const CNode* pOther, bool bDeep) const;
    virtual bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const;
    // Kinds that can be filled from another kind override it; raises "FALSE".
    virtual bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions);
    // Appends copies of the source's children (collection 0) made by the
    // document; a search folder shown by the default context limits them.
    virtual bool AppendChildren(const CNode& source, const CCopyingNodesOptions* pOptions);
    virtual bool IsChildCompatible(NODETYPE type) const;
    virtual bool IsChildCompatibleForLoad(NODETYPE type) const;
    // Raises "(NT_UNKNOWN < type ) && (NT_LASTTYPE >= type)" outside 1 to
    // 59; null when IsChildCompatible, else "Item type is incompatible".
    virtual const char* CanAccept(NODETYPE type) const;
    // "Item is null"; else CanAccept's reason; else "Can't add item into
    // itself" for this node or an ancestor; else null.
    virtual const char* CanAcceptNode(const CNode* pNode) const;
    virtual const char* CanAcceptDataObject(COleDataObject* pDataObject) const;
    // The base asserts and answers null.
    virtual CNode* AcceptNode(CNode* pSrc, InsertPos pos, unsigned long effect, COleDragInfo* pInfo);
    virtual CNode* AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo);
    virtual bool IsConvertOnCopyChild() const { return false; }
    virtual CNode* ConvertOnCopyChild(CNodeVector& nodes, bool b);
    // Raises "0 <= iChild && NodeCollection.GetCount() >= iChild" unless the
    // position lies in 0 to the count; then the collection's Insert.
    virtual CNode* InsertNode(int position, CNode* pNode, unsigned collection);
    virtual CNode* MoveNode(int index, CNode* pSrc);
    // The data-file kinds answer themselves; every other kind null.
    virtual const CFileNode* IsFile() const { return nullptr; }
    // What an item asks of the data-file item that holds it; the data-file
    // kinds answer, every other kind is no data file. An item of the file
    // became dirty: the file's changed mark is set.
    virtual void SetFileChanged() {}
    // The data file is encrypted.
    virtual bool IsFileEncrypted() const { return false; }
    virtual bool CanChangeProperty(ELEM_PROPERTY property) const;
    virtual bool GetBoolProperty(ELEM_PROPERTY property) const;
    // Raises "false".
    virtual void SetBoolProperty(ELEM_PROPERTY property, bool value);
    // False without a parent, else the parent's CanDescendantNodeBeMovedOut.
    virtual bool CanBeMovedOut() const;
    // Raises unless the node lies strictly below this one; asks upwards.
    virtual bool CanDescendantNodeBeMovedOut(const CNode* pDescendant) const;
    virtual std::string NodeTypeName() const { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Node"; }
    // Levels of the subtree over all collections (a leaf is 1).
    virtual long GetTreeDepth() const;
    // Appends in pre-order the nodes exactly level levels below the node on
    // which the walk starts (its children are level 1).
    virtual void GetNodesAtLevel(long level, CNodeVector& out, ChildrenType type, int collection) const;
    // True unless IsRootNode; a root raises "NULL == pMainNode" when the
    // main node is neither null nor the root itself.
    virtual bool CanBeRemoved(const CNode* pMainNode) const;
    // Collection 0's RemoveItem of the node.
    virtual bool RemoveChild(CNode* pNode);
    virtual bool MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position);
    // RemoveChild of every child, last first.
    virtual void RemoveChildren();
    // Both reset the sizes (no disk cache, no ancestors).
    virtual void OnAfterChildAdded(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown);
    virtual void OnBeforeChildRemoved(CNode* pChild, InRecycleBin inBin = InRecycleBin::Unknown);
    virtual void OnChildContentChanged(CNode* pChild, QBX_NOTIFICATION notification, QBXNtf* pNtf);
    // Hooks of a move into another data file; nothing in the base.
    virtual void PrepareMoveToAnotherFile() {}
    virtual void CommitMoveToAnotherFile() {}
    virtual void RollbackMoveToAnotherFile() {}
    // Asserts and answers false.
    virtual bool CanMoveChildren() const;
    // Own disk size plus collection 0's estimate; cached per flag.
    virtual unsigned GetTreeDiskSizeEstimate(bool bFilesCounted) const;
    virtual unsigned GetSizeOnDisk() const { return GetDiskSizeEstimate(); }
    virtual bool OnExpand(CQBXContext*, const CQBFilter*) { return IsExpandable(); }
    virtual bool ShowChildInFilter() const { return false; }
    virtual void OnAddToFilterViaSearch(CQBFilter*) {}
    virtual std::string GetWebAddressToGo() = 0;
    // The parent's SetFileNotIdle; data files note their last use.
    virtual void SetFileNotIdle();
    virtual void CollectEMails(CStringSet& out) const = 0;
    virtual unsigned GetMemSizeEstimateItself() const { return sizeof(CNode); }
    virtual unsigned GetMemSizeEstimateV() const { return 0; }
    // 16: one identifier.
    virtual unsigned GetDiskSizeEstimateV() const { return 16; }

protected:
    // A new identifier.
    CNode();
    // That identifier; a null one is replaced by a new one.
    explicit CNode(const CQBXID& id);
    // A new identifier, the source's document, no parent, no children.
    CNode(const CNode& other);

    virtual void SetID(const CQBXID& id) { m_ID = id; }
    // Copies nothing; true.
    virtual bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions);
    // Called by the factory once the item has its identifier and document.
    virtual void FinalConstract() {}

public:
    virtual void FreeContent() {}

    CQBXID GetID() const { return m_ID; }
    CQBX* GetQBX() const { return m_pQBX; }
    CNode* GetParent() const { return m_pParent; }
    // InsertNode at the end of collection 0.
    CNode* AddNode(CNode* pNode);
    int GetChildrenCount(unsigned collection = 0) const;
    CNode* GetNode(int position, unsigned collection = 0);
    const CNode* GetNode(int position, unsigned collection = 0) const;
    long GetIndexOf(const CNode& node, unsigned collection = 0) const;
    // The first position found over the collections, with its collection.
    long GetIndexesOf(const CNode& node, unsigned& collection) const;
    CNode* GetLeftSibling();
    CNode* GetRightSibling();
    // This node or the first match of a pre-order search of all collections.
    CNode* GetNodeByID(const CQBXID& id);
    const CNode* GetNodeByID(const CQBXID& id) const;
    // Pre-order: this node when of the kind, then the children of every
    // collection; recycle bins (42) are not entered when asked.
    void GetNodes(NODETYPE type, CNodeVector& out, bool bSkipRecycleBin) const;
    CNode* FindNodeByType(NODETYPE type, bool bSkipRecycleBin, bool bSkipSelf);
    const CNode* FindNodeByType(NODETYPE type, bool bSkipRecycleBin, bool bSkipSelf) const;
    // The nearest ancestor of the kind; the walk stops at a root node.
    CNode* FindParentByType(NODETYPE type);
    const CNode* FindParentByType(NODETYPE type) const;
    // The first node from this one (or its parent) upward that is a data
    // file; null when there is none. The node form is the same item.
    CFileNode* GetClosestFile(bool bIncludeSelf);
    const CFileNode* GetClosestFile(bool bIncludeSelf) const;
    CNode* GetClosestFileNode(bool bIncludeSelf);
    const CNode* GetClosestFileNode(bool bIncludeSelf) const;
    // Null when the node is neither this node nor an ancestor; this node for
    // itself; else the ancestor's child on the way up from this node.
    const CNode* IsSelfOrDescendantOf(const CNode* pNode) const;
    bool IsSelfOrDescendantOrParentOf(const CNode& node) const;
    bool IsDBField() const { return IsDBFieldType(GetNodeType()); }
    bool CanBeRemovedRecursive(const CNode* pMainNode) const;
    // Nodes of the subtree with this one; a data file below counts as one
    // unless data files are included.
    long CalcTreeSize(bool bIncludeFiles) const;
    // Hands collection 0's nodes to the deletion manager (deleted for good,
    // no undo); nothing without a document.
    void ClearChildren();
    // Records this node -> the copy (and the children of collection 1 when
    // the kind has more collections) in the map.
    void AppendConversionMap(const CNode& copy, CNodeConversionMap& map) const;

    unsigned GetMemSizeEstimate(bool bWithObject) const;
    unsigned GetDiskSizeEstimate() const;
    // Worked out anew at every call: a walk of the subtree.
    unsigned GetTreeMemSizeEstimate(bool bWithObject, bool bFilesCounted) const;
    // The budget scaled by this node's share of its parent's disk estimate.
    unsigned GetRelativeSiblingSize(bool bFilesCounted, unsigned budget) const;
    // ResetSizes (no disk cache, no ancestors) on this node and every node below.
    void ResetSizesDeep();

    bool GetBlockFromCopy1Time() const { return (m_nCopyFlags & 1) != 0; }
    void SetBlockFromCopy1Time(bool bBlock) const
    {
        m_nCopyFlags = static_cast<std::uint8_t>(bBlock ? (m_nCopyFlags | 1) : (m_nCopyFlags & ~1));
    }

protected:
    // Opens ET_PROPERTY_CHANGED (EP_ITEM_DATA) and inside it ET_DATA_REPLACED,
    // then copies.
    bool CopyNodeDataWithNotify(const CNode& source);
    static bool CanCopyNodeData(const CNode&) { return true; }
    // Clears the memory caches and the tree caches (the own disk cache when
    // asked), sends ET_SIZES_RESET unless a data file is loading
    // (ET_FILE_LOADING) or closing (ET_FILE_CLOSING), then, when asked,
    // resets the ancestors too.
    void ResetSizes(bool bDiskToo, bool bAncestorsToo);
    void SetDiskSize(unsigned size) { m_nDiskSize = size; }

private:
    friend class CQBX;
    friend class CNodeCollection;   // keeps the place hint
    friend class CTreeSerializer;   // the item tree stores the cached disk size and its record
    friend class CUndoEdit;         // an edit's undo puts the kept copy's data back
    void Initialize(const CQBXID& id);
    void SetQBX(CQBX* pQBX) { m_pQBX = pQBX; }
    void GetNodesAtLevelFrom(long level, long depth, CNodeVector& out, ChildrenType type, int collection) const;

    CQBXID m_ID;
    CQBX* m_pQBX = nullptr;
    mutable std::uint32_t m_nCopyFlags : 8 = 0;
    // Where the item stood in its parent's children when last placed or
    // found there (saturated), so that a search for it among very many
    // siblings starts there; a hint that the collection checks, kept in
    // the bits the flags leave free.
    mutable std::uint32_t m_nPlaceHint : 24 = 0;
    // The item's record in the item tree read or written last (1 + its
    // position), 0 for none; the tree reader and writer alone use it.
    std::uint32_t m_nTreeRecord = 0;
    CNode* m_pParent = nullptr;
    CNodeCollection m_Children;
    // The disk sizes are kept, asked for by sorts and read from the item
    // tree; the memory estimates, asked for an item's information alone, are
    // worked out when asked, and every item is smaller for it.
    mutable unsigned m_nDiskSize = 0;
    mutable unsigned m_nTreeDiskSize = 0;
    mutable unsigned m_nTreeDiskSizeFiles = 0;
};
