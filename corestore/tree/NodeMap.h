// CNodeMap, the document's index from identifier to item (items not
// owned), a hash table in one array: it is asked for every item a file
// names, and no caller needs its order. CNodeConversionMap, the record of which copy was
// made from which source while items are copied, ordered by the
// identifiers' bytes (CQBXID::operator<), whose first source for a
// destination is the one that sorts first. Both are copied by value. They
// never raise; the thread that owns the model uses them.
#pragma once

#include "corestore/tree/QBXID.h"

#include <cstddef>
#include <map>
#include <vector>

class CNode;

class CNodeMap {
public:
    // Asserts "!ID.IsNull()" for the null identifier and
    // "!pExistingNode || pExistingNode == pNode" when the identifier names
    // another item; sets the entry anyway.
    void SetAt(const CQBXID& id, CNode* pNode);
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    // Makes an empty entry for an identifier that names no item yet, for
    // the item to come (Fill), and answers its slot; kNoSlot, and nothing
    // changed, when it names one.
    std::size_t Claim(const CQBXID& id);
    // Puts the item in the entry of the identifier, made by Claim; the slot
    // Claim answered spares the search while the table stayed as it was.
    void Fill(const CQBXID& id, CNode* pNode, std::size_t nSlot = kNoSlot);
    CNode* Lookup(const CQBXID& id) const;
    void RemoveKey(const CQBXID& id);
    // Removes the entry when it names that item.
    void RemoveKey(const CQBXID& id, const CNode* pNode);
    std::size_t GetCount() const { return m_nCount + (m_bNullKey ? 1 : 0); }
    // Room for that many more entries without growing.
    void Reserve(std::size_t nMore);
    // Between the two (nested, counted) a removal leaves a tombstone in its
    // slot instead of moving the entries behind back; the end sweeps them
    // once. Many items let go of at once (a data file's close) each cost
    // one touch of their slot so.
    void BeginBulkRemoval() { ++m_nBulk; }
    void EndBulkRemoval();
    class CBulkRemoval {
    public:
        explicit CBulkRemoval(CNodeMap& map) : m_Map(map) { m_Map.BeginBulkRemoval(); }
        ~CBulkRemoval() { m_Map.EndBulkRemoval(); }
        CBulkRemoval(const CBulkRemoval&) = delete;
        CBulkRemoval& operator=(const CBulkRemoval&) = delete;

    private:
        CNodeMap& m_Map;
    };
    // Asks the processor for the entry's slot ahead of a lookup or a removal
    // of it: a walk over many items hides the wait for each slot.
    void Prefetch(const CQBXID& id) const
    {
        if (!m_Slots.empty())
            __builtin_prefetch(&m_Slots[Home(id)]);
    }
    // Calls fn (identifier, item) for every entry, in no order.
    template <class F>
    void ForEach(F fn) const
    {
        if (m_bNullKey)
            fn(CQBXID(), m_pNullKeyNode);
        for (const Slot& slot : m_Slots) {
            if (IsLive(slot))
                fn(slot.id, slot.pNode);
        }
    }

private:
    // Open addressing with linear probing: the entries stand in one array,
    // an empty slot holds the null identifier (whose entry, asserted, is
    // kept aside), and a removal shifts the entries behind it back; only a
    // bulk removal leaves tombstones (the identifier kept, the item kGone)
    // until it ends.
    struct Slot {
        CQBXID id;
        CNode* pNode = nullptr;
    };
    static inline CNode* const kGone = reinterpret_cast<CNode*>(alignof(std::max_align_t));
    static bool IsLive(const Slot& slot) { return !slot.id.IsNull() && slot.pNode != kGone; }
    std::size_t Home(const CQBXID& id) const { return CQBXIDHash()(id) & (m_Slots.size() - 1); }
    // The slot of the identifier, or the empty slot where it would go.
    std::size_t Find(const CQBXID& id) const;
    void Grow(std::size_t nEntries);
    // Empties the slot: a tombstone while a bulk removal lasts.
    void EraseAt(std::size_t i);
    // Moves the entries back over the tombstones, in place.
    void Sweep();
    // The slot of a new entry, the table grown first when needed.
    Slot& Insert(const CQBXID& id);

    std::vector<Slot> m_Slots;
    std::size_t m_nCount = 0;    // live entries
    std::size_t m_nGone = 0;     // tombstones
    int m_nBulk = 0;
    bool m_bNullKey = false;
    CNode* m_pNullKeyNode = nullptr;
};

class CNodeConversionMap {
public:
    void SetAt(const CQBXID& source, const CQBXID& destination) { m_Map[source] = destination; }
    bool FindDestinationID(const CQBXID& source, CQBXID& destination) const;
    // The first source, in key order, mapped to the destination.
    bool FindSourceID(const CQBXID& destination, CQBXID& source) const;
    void RemoveKey(const CQBXID& source) { m_Map.erase(source); }
    void Clear() { m_Map.clear(); }
    std::size_t GetCount() const { return m_Map.size(); }

private:
    std::map<CQBXID, CQBXID> m_Map;
};
