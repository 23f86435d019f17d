// The containers in which the model passes groups of items around:
// CTemplNodeVector, a vector of item pointers (not owned) in order, with
// CNodeVector its form over CNode and CConstNodeVector over const CNode;
// and CNodeIDArray, identifiers that can be turned back into items of a
// document. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/NodeCollection.h"
#include "corestore/tree/QBXID.h"

#include <vector>

class CNode;
class CQBX;
class CSortData;
class CAutoSortData;

template <class T>
class CTemplNodeVector : public std::vector<T*> {
public:
    CTemplNodeVector() = default;
    // The collection's nodes in order.
    explicit CTemplNodeVector(const CNodeCollection& collection) { AddNodes(collection); }
    // The item's whole subtree in pre-order. No room is set aside first:
    // most subtrees asked for are a single item, and the events that ask
    // can be many at once.
    explicit CTemplNodeVector(T& node) { AddTree(&node); }

    // Appends the collection's nodes in order, skipping null elements.
    void AddNodes(const CNodeCollection& collection)
    {
        for (long i = 0; i < collection.GetCount(); ++i) {
            if (CNode* pNode = collection.GetNode(i))
                this->push_back(pNode);
        }
    }
    // Inserts the other vector's items, in their order, in front of these.
    void AddNodes(const CTemplNodeVector& other) { this->insert(this->begin(), other.begin(), other.end()); }
    // Appends the item, then its subtree over all collections in pre-order;
    // a null child asserts "pNode", traces "Failed assing Node to Tree\n"
    // and is skipped.
    void AddTree(T* pNode);

    // Orders the items by the settings (Sort.h); an unstable sort.
    void Sort(const CAutoSortData& sortData);
    void Sort(const CSortData& sortData);
};

using CNodeVector = CTemplNodeVector<CNode>;
using CConstNodeVector = CTemplNodeVector<const CNode>;

extern template class CTemplNodeVector<CNode>;
extern template class CTemplNodeVector<const CNode>;

class CNodeIDArray : public std::vector<CQBXID> {
public:
    // Empties the list, then appends every identifier in order.
    void FillList(CNodeIDList& out) const;
    // Raises "NULL != pQBX" without a document; fills the vector with the
    // items the document's tree holds, in order; an identifier without an
    // item asserts "NULL != pNode" and is skipped.
    void GetNodes(CQBX* pQBX, CNodeVector& out) const;
};

// The place of the first item that is given twice or lies inside or above an
// item given before it; -1 when the items are apart. Linear in the items and
// their depth, for a group of any size.
long FindNestedItem(const CNodeVector& items);
