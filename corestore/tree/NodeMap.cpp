#include "corestore/tree/NodeMap.h"

#include "platform/logbook/logbook.h"

namespace {
constexpr char kSource[] = "NodeMap";
}  // namespace

namespace {
// Entries per slot at most before the table doubles.
constexpr std::size_t kLoadNumerator = 4;
constexpr std::size_t kLoadDenominator = 5;
constexpr std::size_t kMinSlots = 16;
}  // namespace

std::size_t CNodeMap::Find(const CQBXID& id) const
{
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = Home(id);
    while (!m_Slots[i].id.IsNull() && m_Slots[i].id != id)
        i = (i + 1) & mask;
    return i;
}

void CNodeMap::Grow(std::size_t nEntries)
{
    std::size_t nSlots = m_Slots.empty() ? kMinSlots : m_Slots.size();
    while (nEntries * kLoadDenominator > nSlots * kLoadNumerator)
        nSlots *= 2;
    // Tombstones take room as entries do until they are swept.
    if (nSlots == m_Slots.size() && (nEntries + m_nGone) * kLoadDenominator <= nSlots * kLoadNumerator)
        return;
    std::vector<Slot> old(nSlots);
    old.swap(m_Slots);
    for (const Slot& slot : old) {
        if (IsLive(slot))
            m_Slots[Find(slot.id)] = slot;
    }
    m_nGone = 0;
}

void CNodeMap::Reserve(std::size_t nMore)
{
    Grow(m_nCount + nMore);
}

CNodeMap::Slot& CNodeMap::Insert(const CQBXID& id)
{
    Grow(m_nCount + 1);
    Slot& slot = m_Slots[Find(id)];
    if (slot.id.IsNull()) {
        slot.id = id;
        ++m_nCount;
    } else if (slot.pNode == kGone) {
        slot.pNode = nullptr;
        --m_nGone;
        ++m_nCount;
    }
    return slot;
}

void CNodeMap::EraseAt(std::size_t i)
{
    --m_nCount;
    if (m_nBulk > 0) {
        m_Slots[i].pNode = kGone;
        ++m_nGone;
        return;
    }
    const std::size_t mask = m_Slots.size() - 1;
    m_Slots[i] = Slot();
    // The entries behind that probed past the freed slot move back into it.
    for (std::size_t j = (i + 1) & mask; !m_Slots[j].id.IsNull(); j = (j + 1) & mask) {
        const std::size_t home = Home(m_Slots[j].id);
        const bool bBetween = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (bBetween)
            continue;
        m_Slots[i] = m_Slots[j];
        m_Slots[j] = Slot();
        i = j;
    }
}

void CNodeMap::EndBulkRemoval()
{
    if (m_nBulk > 0 && --m_nBulk == 0 && m_nGone > 0)
        Sweep();
}

void CNodeMap::Sweep()
{
    // The runs are walked from a slot that was empty before the sweep: no
    // entry probed past it. Each entry, in order, moves to the first empty
    // slot from its home: those before it stand where they belong by then,
    // and its own slot is free.
    const std::size_t nSlots = m_Slots.size();
    const std::size_t mask = nSlots - 1;
    std::size_t start = 0;
    while (start < nSlots && !m_Slots[start].id.IsNull())
        ++start;
    for (Slot& slot : m_Slots) {
        if (slot.pNode == kGone && !slot.id.IsNull())
            slot = Slot();
    }
    m_nGone = 0;
    if (start == nSlots)
        return;   // no slot was empty: never so below the load limit
    for (std::size_t k = 1; k < nSlots; ++k) {
        const std::size_t i = (start + k) & mask;
        if (m_Slots[i].id.IsNull())
            continue;
        Slot entry = m_Slots[i];
        m_Slots[i] = Slot();
        m_Slots[Find(entry.id)] = entry;
    }
}

void CNodeMap::SetAt(const CQBXID& id, CNode* pNode)
{
    if (id.IsNull()) {
        _brassert_("!ID.IsNull()", kSource, __LINE__);
        m_bNullKey = true;
        m_pNullKeyNode = pNode;
        return;
    }
    Slot& slot = Insert(id);
    if (slot.pNode && slot.pNode != pNode)
        _brassert_("!pExistingNode || pExistingNode == pNode", kSource, __LINE__);
    slot.pNode = pNode;
}

std::size_t CNodeMap::Claim(const CQBXID& id)
{
    if (id.IsNull())
        return kNoSlot;
    // Grown first, so that the slot found is the one the entry takes.
    Grow(m_nCount + 1);
    const std::size_t i = Find(id);
    Slot& slot = m_Slots[i];
    if (IsLive(slot))
        return kNoSlot;
    if (slot.id.IsNull())
        slot.id = id;
    else
        --m_nGone;   // the identifier's own tombstone
    ++m_nCount;
    slot.pNode = nullptr;
    return i;
}

void CNodeMap::Fill(const CQBXID& id, CNode* pNode, std::size_t nSlot)
{
    if (nSlot < m_Slots.size() && m_Slots[nSlot].id == id && m_Slots[nSlot].pNode != kGone) {
        m_Slots[nSlot].pNode = pNode;
        return;
    }
    if (!m_Slots.empty()) {
        Slot& slot = m_Slots[Find(id)];
        if (slot.id == id && slot.pNode != kGone)
            slot.pNode = pNode;
    }
}

CNode* CNodeMap::Lookup(const CQBXID& id) const
{
    if (id.IsNull())
        return m_bNullKey ? m_pNullKeyNode : nullptr;
    if (m_Slots.empty())
        return nullptr;
    CNode* pNode = m_Slots[Find(id)].pNode;
    return pNode == kGone ? nullptr : pNode;
}

void CNodeMap::RemoveKey(const CQBXID& id)
{
    if (id.IsNull()) {
        m_bNullKey = false;
        m_pNullKeyNode = nullptr;
        return;
    }
    if (m_Slots.empty())
        return;
    std::size_t i = Find(id);
    if (IsLive(m_Slots[i]))
        EraseAt(i);
}

void CNodeMap::RemoveKey(const CQBXID& id, const CNode* pNode)
{
    if (!pNode)
        return;
    if (id.IsNull()) {
        if (m_bNullKey && m_pNullKeyNode == pNode)
            RemoveKey(id);
        return;
    }
    if (m_Slots.empty())
        return;
    // One probe finds the slot and tells whose it is.
    std::size_t i = Find(id);
    if (!m_Slots[i].id.IsNull() && m_Slots[i].pNode == pNode)
        EraseAt(i);
}

bool CNodeConversionMap::FindDestinationID(const CQBXID& source, CQBXID& destination) const
{
    auto it = m_Map.find(source);
    if (it == m_Map.end())
        return false;
    destination = it->second;
    return true;
}

bool CNodeConversionMap::FindSourceID(const CQBXID& destination, CQBXID& source) const
{
    for (const auto& [from, to] : m_Map) {
        if (to == destination) {
            source = from;
            return true;
        }
    }
    return false;
}
