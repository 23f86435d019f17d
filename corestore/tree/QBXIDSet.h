// CQBXIDSet: a set of identifiers held in one array (open addressing,
// linear probing, the keyed CQBXIDHash). A recovery keeps sets of a whole
// file's identifiers; one heap node apiece cost it more than its lookups.
// The order of iteration is no order. Any thread may use its own set.
#pragma once

#include "corestore/tree/QBXID.h"

#include <cstddef>
#include <iterator>
#include <vector>

class CQBXIDSet {
public:
    CQBXIDSet() = default;
    // Room for that many without growing.
    explicit CQBXIDSet(std::size_t nExpected) { Reserve(nExpected); }

    // True when the identifier was not in the set before.
    bool insert(const CQBXID& id)
    {
        if (id.IsNull()) {
            const bool bNew = !m_bNull;
            m_bNull = true;
            return bNew;
        }
        if ((m_nCount + 1) * 2 > m_Slots.size())
            Reserve(m_nCount + 1);
        std::size_t i = Home(id);
        for (; !m_Slots[i].IsNull(); i = Next(i)) {
            if (m_Slots[i] == id)
                return false;
        }
        m_Slots[i] = id;
        ++m_nCount;
        return true;
    }

    std::size_t count(const CQBXID& id) const
    {
        if (id.IsNull())
            return m_bNull ? 1 : 0;
        return Find(id) == kNone ? 0 : 1;
    }

    // How many were taken out: 0 or 1.
    std::size_t erase(const CQBXID& id)
    {
        if (id.IsNull()) {
            const bool bWas = m_bNull;
            m_bNull = false;
            return bWas ? 1 : 0;
        }
        std::size_t hole = Find(id);
        if (hole == kNone)
            return 0;
        // The entries behind the hole that would no longer be found across
        // it move into it, so that no probe ever stops short.
        for (std::size_t j = Next(hole); !m_Slots[j].IsNull(); j = Next(j)) {
            const std::size_t home = Home(m_Slots[j]);
            const bool bStays = hole <= j ? hole < home && home <= j : hole < home || home <= j;
            if (!bStays) {
                m_Slots[hole] = m_Slots[j];
                hole = j;
            }
        }
        m_Slots[hole] = CQBXID();
        --m_nCount;
        return 1;
    }

    std::size_t size() const { return m_nCount + (m_bNull ? 1 : 0); }
    bool empty() const { return size() == 0; }

    void Reserve(std::size_t nWanted)
    {
        std::size_t nSlots = 16;
        while (nSlots < nWanted * 2)
            nSlots *= 2;
        if (nSlots <= m_Slots.size())
            return;
        std::vector<CQBXID> old(nSlots);
        old.swap(m_Slots);
        for (const CQBXID& id : old) {
            if (id.IsNull())
                continue;
            std::size_t i = Home(id);
            while (!m_Slots[i].IsNull())
                i = Next(i);
            m_Slots[i] = id;
        }
    }

    // The identifiers held, the null one last when it is held.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CQBXID;
        using difference_type = std::ptrdiff_t;
        using pointer = const CQBXID*;
        using reference = const CQBXID&;

        const_iterator() = default;
        reference operator*() const { return m_nAt < m_pSet->m_Slots.size() ? m_pSet->m_Slots[m_nAt] : CQBXID::s_NullID; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++()
        {
            m_nAt = m_pSet->Skip(m_nAt + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_nAt == other.m_nAt; }
        bool operator!=(const const_iterator& other) const { return m_nAt != other.m_nAt; }

    private:
        friend class CQBXIDSet;
        const_iterator(const CQBXIDSet* pSet, std::size_t nAt) : m_pSet(pSet), m_nAt(nAt) {}
        const CQBXIDSet* m_pSet = nullptr;
        std::size_t m_nAt = 0;   // a slot; the slot count for the null identifier; one more for the end
    };
    const_iterator begin() const { return const_iterator(this, Skip(0)); }
    const_iterator end() const { return const_iterator(this, m_Slots.size() + 1); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Home(const CQBXID& id) const { return CQBXIDHash()(id) & (m_Slots.size() - 1); }
    std::size_t Next(std::size_t i) const { return (i + 1) & (m_Slots.size() - 1); }

    std::size_t Find(const CQBXID& id) const
    {
        if (m_Slots.empty())
            return kNone;
        for (std::size_t i = Home(id); !m_Slots[i].IsNull(); i = Next(i)) {
            if (m_Slots[i] == id)
                return i;
        }
        return kNone;
    }

    // The first place from nAt on that holds an identifier, or the end.
    std::size_t Skip(std::size_t nAt) const
    {
        while (nAt < m_Slots.size() && m_Slots[nAt].IsNull())
            ++nAt;
        if (nAt == m_Slots.size() && !m_bNull)
            ++nAt;
        return nAt;
    }

    std::vector<CQBXID> m_Slots;   // a power of two of them, at most half full; null: free
    std::size_t m_nCount = 0;      // besides the null identifier
    bool m_bNull = false;
};
