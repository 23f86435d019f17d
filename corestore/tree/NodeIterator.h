// CNodeIterator: a cursor that walks an item tree in pre-order over
// collection 0 of every item and wraps around at both ends: stepping on
// from the last item lands on the tree's top item, stepping back from the
// top lands on the last. A caller that walks the whole tree stops when it
// comes back to where it started. The base of the cursors over chains,
// bookmarks, linked items and filters, which replace the stepping. It never
// raises; the thread that owns the model uses it.
#pragma once

class CNode;

class CNodeIterator {
public:
    CNodeIterator() = default;
    explicit CNodeIterator(CNode* pNode) : m_pCurrent(pNode) {}
    CNodeIterator(const CNodeIterator& other) = default;
    ~CNodeIterator() = default;

    virtual CNodeIterator& operator=(CNode* pNode);
    virtual CNodeIterator& operator=(const CNodeIterator& other);
    // Step to GetNext (GetPrevious) of the current item, when there is one.
    virtual CNodeIterator& operator++();
    virtual CNodeIterator& operator--();
    // n + 1 steps (not n) for n >= 0; a negative n does nothing.
    virtual CNodeIterator& operator+=(int n);
    virtual CNodeIterator& operator-=(int n);
    virtual CNode* operator*() const { return m_pCurrent; }

    // The first child, else the next item to the right, else the top of the
    // tree. A null item asserts "pCurrent" and answers null.
    static CNode* GetNext(CNode* pCurrent);
    // The last item below the previous sibling, else the parent; the top
    // answers the last item of its tree (itself when it has no children).
    static CNode* GetPrevious(CNode* pCurrent);

protected:
    // The next sibling of the item or of its nearest ancestor that has one.
    static CNode* GetRight(CNode* pNode);
    // The item's last descendant by last children, or the item itself.
    static CNode* GetLast(CNode* pNode);

    CNode* m_pCurrent = nullptr;
};
