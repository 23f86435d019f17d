// CNodeCollection: the ordered children of an item (position 0 first). It
// is where the tree changes shape and where it announces it: Insert sends
// ET_NODE_INSERTED (node, node, no main parent), RemoveItem and RemoveAll
// ET_NODE_REMOVED (node, node, parent), MoveItemInsideSameFile
// ET_NODE_MOVED_OUT then the insertion's ET_NODE_INSERTED; events go out
// only while the owning item lies in the document's root element
// (ET_NODE_MOVED_OUT always). It keeps the children's parent pointers and the
// ancestors' size caches right and marks the owning item dirty (an
// insertion not while a data file loads, ET_FILE_LOADING).
//
// The collection does not own the nodes: it holds plain pointers, each
// node at most once in the tree. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/ChildList.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <list>
#include <vector>

class CNode;
class CQBX;
class CSortData;

// Identifiers of items passed between components, in order.
using CNodeIDList = std::list<CQBXID>;

class CNodeCollection {
public:
    CNodeCollection() = default;
    CNodeCollection(const CNodeCollection&) = delete;
    CNodeCollection& operator=(const CNodeCollection&) = delete;

    long GetCount() const { return static_cast<long>(m_Nodes.size()); }
    // Raises (source "NodeCollection") for a position outside 0 to count-1.
    CNode* GetNode(long position) const;
    // First position at or after start (negative counts as 0); -1 when none.
    // The search starts where the node was last placed or found, so that
    // one item among very many, or siblings walked or removed in order, are
    // each found at once.
    long FindIndex(const CNode* pNode, int start = 0) const;

    // Insert at the end; the position, or -1 when Insert failed.
    long Add(CNode* pNode);
    // Raises "pQBX!=NULL" without a document of the owning item and
    // "pNode != NULL" for no node. Position 0 becomes 1 when the owning item
    // has a grid header item. True.
    bool Insert(long position, CNode* pNode);
    // Appends without events, parent pointers or dirty marks; false for n < 1.
    bool AddRaw(CNode* const* pNodes, int n);
    // Appends a node a load assembles: its parent is set, and nobody is told
    // (no event, no ancestor's hook, no dirty mark); the load tells them
    // when it is done.
    void AddLoaded(CNode* pNode);
    // Appends the identifier of every node in order ("pNode" asserted for null).
    void AppendIDs(CNodeIDList& out) const;
    // Raises "nIndex < GetCount() && nIndex>=0" or "pQBX!=NULL". The node
    // stays alive with a null parent. True.
    bool RemoveItem(long position);
    // Raises "pNode != NULL" for null; false (no event) for a node the
    // collection does not hold.
    bool RemoveItem(const CNode* pNode);
    // RemoveItem of every position, last first.
    void RemoveAll();
    // Takes the pointer out only: no event, no parent change, no dirty mark.
    void RemoveAt(long position);
    // Takes every pointer out the same way, for the items that go with it.
    void ForgetAll() { m_Nodes.Clear(); }
    // Puts the node in place of the old one without events; the old node's
    // parent becomes null; the owning item is marked dirty. Answers the old
    // node; raises for a position out of range.
    CNode* ReplaceItem(long position, CNode* pNode);
    // Moves a node this collection holds to the destination collection at
    // the position (counted after the node was taken out). Asserts and
    // answers false, changing nothing, on a broken precondition.
    bool MoveItemInsideSameFile(CNode& node, CNodeCollection& destination, int position);
    // Removes every child and adds them back in the sorted order, between
    // the save-load manager's LockRemoving and UnlockRemoving.
    void Sort(const CSortData& sortData);

    unsigned GetDiskSizeEstimate() const { return 4; }
    unsigned GetMemSizeEstimate(bool bWithObject) const;
    unsigned GetTreeDiskSizeEstimate(bool bFilesCounted) const;
    unsigned GetTreeMemSizeEstimate(bool bWithObject, bool bFilesCounted) const;

    CNode* GetParent() const { return m_pParent; }
    void SetParent(CNode* pParent) { m_pParent = pParent; }

protected:
    void AddNodePreprocessing(CNode* pNode);
    void RemoveNodePreprocessing(CNode* pNode);

public:
    // The two halves of a removal announced around work done elsewhere:
    // only Begin, or only End, of a deferred ET_NODE_REMOVED with (node, main node,
    // main parent). Raise "NULL != pNode" and "NULL != pQBX".
    static bool RecursiveFireBeforeNodeRemoved(CNode* pNode, CNode* pMainNode, CNode* pMainParent);
    static void RecursiveFireAfterNodeRemoved(CNode* pNode, CNode* pMainNode, CNode* pMainParent);

private:
    CQBX* GetDocument() const;
    bool ParentInTree(const CQBX* pQBX) const;
    // The position of the node, searched from where it was last placed or
    // found; -1 when the collection does not hold it.
    long Locate(const CNode* pNode) const;
    static void Place(const CNode* pNode, std::size_t position);

    CChildList m_Nodes;
    CNode* m_pParent = nullptr;
};

