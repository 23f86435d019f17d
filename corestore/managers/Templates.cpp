// The managers of item marks (templates, rubber stamps, reply notes) and the
// default templates: their sets, slots, events and streams.
#include "corestore/managers/Templates.h"
#include "corestore/managers/DefaultTemplates.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/Raise_p.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Passed to the raise calls below as the name of the source they come from.
constexpr char kSource[] = "Templates";

// The count of a stream's records, checked against what the stream holds.
std::int32_t ReadCount(CQBXStreamHelper& sh, std::uint64_t nRecordSize)
{
    std::int32_t nCount = 0;
    sh >> nCount;
    // The sign test comes first, as a negative count would turn into a huge one in the cast. The
    // product is taken in 64 bits and cannot wrap: 3 records of 20 bytes need 60 bytes left. Bytes
    // beyond the records pass, and a refusal comes before the caller has stored any record.
    corestore::RaiseUnless(nCount >= 0 && static_cast<std::uint64_t>(nCount) * nRecordSize <= sh.GetRemaining(),
                           "nCount * nRecordSize <= nRemaining", "A manager stream counts more records than it holds",
                           kSource);
    return nCount;
}

}  // namespace

// --- The sets -----------------------------------------------------------------------------

bool CItemSetManager::Add(const CQBXID& id)
{
    if (m_IDs.count(id))
        return false;
    {
        // The event opens before the insertion and lives to the end of this block, so the change
        // falls inside it. A manager without a document changes its set with no event.
        corestore::CEventScope event;
        if (GetQBX())
            event.Open(GetQBX(), m_eAdded, std::make_unique<CQBEvID>(id));
        m_IDs.insert(id);
        if (m_bStored)
            AddProperty(id);
    }
    return true;
}

bool CItemSetManager::Remove(const CQBXID& id)
{
    auto it = m_IDs.find(id);
    if (it == m_IDs.end())
        return false;
    {
        corestore::CEventScope event;
        if (GetQBX())
            event.Open(GetQBX(), m_eRemoved, std::make_unique<CQBEvID>(id));
        // The erasure comes after the event has opened, as in Add. For a stored set the file above
        // the item is then marked, because its stream still holds the identifier until the next
        // save.
        m_IDs.erase(it);
        if (m_bStored)
            SetDirtyClosestFile(id);
    }
    return true;
}

// Walks the set from its start, so the cost grows with the index; going through the whole set is
// cheaper with begin and end.
CQBXID CItemSetManager::GetID(unsigned index) const
{
    if (index >= m_IDs.size())
        return CQBXID();
    auto it = m_IDs.begin();
    std::advance(it, index);
    return *it;
}

void CItemSetManager::ReadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    const std::int32_t nCount = ReadCount(sh, 16);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CQBXID id;
        sh >> id;
        p.RemapID(id, false, false);
        // Goes straight into the set and not through Add, so loading raises no event, and an
        // identifier that is already in is ignored.
        m_IDs.insert(id);
    }
    if (p.IsFile() && p.GetNode())
        SetFileDirty(p.GetNode()->GetID(), false);
}

void CItemSetManager::Load(CSaveLoad& p, unsigned n)
{
    if (!m_bStored)
        return;
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { ReadRecords(p, sh); });
}

bool CItemSetManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (!m_bStored)
        return false;
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    std::vector<CQBXID> ids;
    // The set spans the whole document while a stream belongs to one root, so the marks are picked
    // first. The list also gives the count, which stands before the records.
    for (const CQBXID& id : m_IDs) {
        if (CanSaveProperty(id, pRoot, pRoot->GetClosestFile(true), &p))
            ids.push_back(id);
    }
    if (p.IsFile())
        SetFileDirty(pRoot->GetID(), false);
    if (ids.empty()) {
        // A stream left from an earlier save would bring the removed marks back at the next load.
        DestroyStream(p, n);
        return false;
    }
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    sh << static_cast<std::int32_t>(ids.size());
    // Taken by value, as RemapID changes the identifier in place for the file and the document's
    // own one must stay as it is.
    for (CQBXID id : ids) {
        p.RemapID(id, true, false);
        sh << id;
    }
    return true;
}

// --- Default templates -------------------------------------------------------------------

unsigned CDefaultTemplates::GetSlot(NODETYPE type)
{
    // These numbers are written to the stream, so giving a type another slot would attach stored
    // templates to the wrong type. No type maps to slot 9. A type without a slot gets kSlots,
    // which callers must test before they index m_Defaults.
    switch (static_cast<int>(type)) {
    case 1: return 0;
    case 4: return 1;
    case 41: return 2;
    case 12: return 3;
    case 26: return 4;
    case 9: return 5;
    case 10: return 6;
    case 11: return 7;
    case 37: return 8;
    case 6: return 10;
    case 7: return 11;
    case 5: return 12;
    case 8: return 13;
    default: return kSlots;
    }
}

CQBXID CDefaultTemplates::GetTemplateID(NODETYPE type) const
{
    const unsigned slot = GetSlot(type);
    return slot < kSlots ? m_Defaults[slot] : CQBXID();
}

bool CDefaultTemplates::HaveProperty(const CQBXID& id) const
{
    // Empty slots hold the null identifier, so without this test a null one would be found in any
    // of them.
    if (id.IsNull())
        return false;
    for (const CQBXID& slot : m_Defaults) {
        if (slot == id)
            return true;
    }
    return false;
}

bool CDefaultTemplates::HoldsNoProperty() const
{
    return std::all_of(m_Defaults.begin(), m_Defaults.end(), [](const CQBXID& slot) { return slot.IsNull(); });
}

bool CDefaultTemplates::IsNodeDefaultTemplate(const CNode* pNode) const
{
    corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
    const unsigned slot = GetSlot(pNode->GetNodeType());
    return slot < kSlots && m_Defaults[slot] == pNode->GetID();
}

void CDefaultTemplates::RemoveProperty(const CQBXID& id)
{
    if (id.IsNull())
        return;
    // The loop goes on after a match, because ReadRecords does not compare an item's type with its
    // slot and one item may fill several. Each slot it clears gets its own event.
    for (CQBXID& slot : m_Defaults) {
        if (slot != id)
            continue;
        corestore::CEventScope event;
        if (GetQBX())
            event.Open(GetQBX(), CQBEvent::ET_DEFAULT_TEMPLATE_CHANGED, std::make_unique<CQBEvID>(id));
        slot = CQBXID();
        SetDirtyClosestFile(id);
    }
}

void CDefaultTemplates::SetDefaultTemplate(CNode* pNode, bool bSet)
{
    corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
    const unsigned slot = GetSlot(pNode->GetNodeType());
    if (slot >= kSlots)
        return;
    corestore::RaiseUnless(GetQBX() != nullptr, "pQBX != NULL", kSource);
    corestore::CEventScope event;
    event.Open(GetQBX(), CQBEvent::ET_DEFAULT_TEMPLATE_CHANGED, std::make_unique<CQBEvID>(pNode->GetID()));
    if (bSet) {
        if (!m_Defaults[slot].IsNull()) {
            // Copied because the slot is cleared before the old item's file is marked. When B
            // replaces A, the event for A runs inside the one for B, and the files of both are
            // treated, since A's file may still name A.
            const CQBXID old = m_Defaults[slot];
            corestore::CEventScope inner;
            inner.Open(GetQBX(), CQBEvent::ET_DEFAULT_TEMPLATE_CHANGED, std::make_unique<CQBEvID>(old));
            m_Defaults[slot] = CQBXID();
            SetDirtyClosestFile(old);
        }
        m_Defaults[slot] = pNode->GetID();
        AddProperty(pNode->GetID());
    } else {
        // Only the item that holds the slot can be unset; for another item of the same type this
        // raises instead of clearing a foreign default.
        corestore::RaiseUnless(m_Defaults[slot] == pNode->GetID(), "m_Defaults[idx] == pNode->GetID()", kSource);
        RemoveProperty(pNode->GetID());
    }
}

void CDefaultTemplates::ReadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    const std::int32_t nCount = ReadCount(sh, 20);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CQBXID id;
        std::int32_t slot = 0;
        sh >> id >> slot;
        p.RemapID(id, false, false);
        if (slot < 0 || slot >= static_cast<std::int32_t>(kSlots))
            continue;
        // The first record to fill a slot wins. If slot 4 already holds A from one data file, a
        // later stream naming B for slot 4 leaves A in place.
        if (m_Defaults[static_cast<std::size_t>(slot)].IsNull())
            m_Defaults[static_cast<std::size_t>(slot)] = id;
    }
    if (p.IsFile() && p.GetNode())
        SetFileDirty(p.GetNode()->GetID(), false);
}

void CDefaultTemplates::Load(CSaveLoad& p, unsigned n)
{
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { ReadRecords(p, sh); });
}

bool CDefaultTemplates::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    std::vector<std::pair<CQBXID, std::int32_t>> records;
    // The slot number is kept with each identifier, since empty slots are left out: defaults in
    // slots 0 and 5 become two records that carry 0 and 5.
    for (unsigned slot = 0; slot < kSlots; ++slot) {
        const CQBXID& id = m_Defaults[slot];
        if (!id.IsNull() && CanSaveProperty(id, pRoot, pRoot->GetClosestFile(true), &p))
            records.emplace_back(id, static_cast<std::int32_t>(slot));
    }
    if (p.IsFile())
        SetFileDirty(pRoot->GetID(), false);
    if (records.empty()) {
        DestroyStream(p, n);
        return true;
    }
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    sh << static_cast<std::int32_t>(records.size());
    for (auto [id, slot] : records) {
        p.RemapID(id, true, false);
        sh << id << slot;
    }
    return true;
}
