// CStringListContent: an ordered list of texts that is a content part: the
// operations that change the list as a whole tell the owner (QN_CHANGED,
// no record); adding or removing a single text at either end does not.
// Deliveries keep their addresses in one, encryption settings their keys.
// Stream form: int32 n, then n helper texts in order. The thread that owns
// the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/Node.h"

#include <list>
#include <string>

class CQBXStreamHelper;

using CStringList = std::list<std::string>;

class CStringListContent : public CContent {
public:
    // A place in the list; End () is the place after the last text.
    using POSITION = CStringList::iterator;
    using CONST_POSITION = CStringList::const_iterator;

    CStringListContent() = default;
    CStringListContent(const CStringListContent& other) : CContent(other), m_List(other.m_List) {}
    // As Copy.
    CStringListContent& operator=(const CStringListContent& other)
    {
        Copy(other);
        return *this;
    }

    // --- Whole-list changes: one notification each ----------------------------
    void RemoveAll();
    void RemoveAt(POSITION pos);
    void SetAt(POSITION pos, const std::string& text);
    void AddHead(const CStringList* pList);
    void AddTail(const CStringList* pList);
    // In the set's order.
    void AddTail(const CStringSet& set);
    // Empties (one notification), adds, then two more notifications.
    void SetStrings(const CStringList& list);
    // Empties (one notification), then AddTail (one more).
    void SetStrings(const CStringSet& set);
    // The other's texts in order, one notification however many.
    void Copy(const CStringListContent& other);

    // --- Silent operations ------------------------------------------------------
    POSITION AddHead(const std::string& text) { return m_List.insert(m_List.begin(), text); }
    POSITION AddTail(const std::string& text) { return m_List.insert(m_List.end(), text); }
    POSITION InsertBefore(POSITION pos, const std::string& text) { return m_List.insert(pos, text); }
    POSITION InsertAfter(POSITION pos, const std::string& text) { return m_List.insert(std::next(pos), text); }
    // Nothing on an empty list.
    void RemoveHead();
    void RemoveTail();
    const std::string& GetHead() const { return m_List.front(); }
    const std::string& GetTail() const { return m_List.back(); }
    POSITION GetHeadPosition() { return m_List.begin(); }
    POSITION End() { return m_List.end(); }
    // The first text equal (case-sensitively) to the text, or End ().
    POSITION Find(const std::string& text);
    // The text at the index, or End ().
    POSITION FindIndex(int nIndex);
    int GetCount() const { return static_cast<int>(m_List.size()); }
    int GetSize() const { return GetCount(); }
    bool IsEmpty() const { return m_List.empty(); }
    const CStringList& GetStrings() const { return m_List; }
    // Empties the other list and copies these texts into it.
    void CopyStrings(CStringList& out) const { out = m_List; }

    // Same texts, same order, letter case counts.
    bool operator==(const CStringListContent& other) const { return m_List == other.m_List; }
    bool operator!=(const CStringListContent& other) const { return !(*this == other); }

    unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    unsigned GetDiskSizeEstimate() const;

    // Loading empties the list first (one notification); a count of 0 or less
    // reads nothing. A count larger than the stream can hold raises through
    // the helper before anything is read.
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

private:
    void Changed() { NotifyOwner(QN_CHANGED, nullptr); }

    CStringList m_List;
};
