/*
 * Keeps one sort setting per folder item in a map and carries that map to and from a stream.
 * SetAutoSortData and RemoveAutoSort need the item in the tree, because they build an event around
 * its node; Integrate and Read fill the map directly and raise no event. Write and Read mirror
 * each other field by field, so a change to one has to be made in the other and in kEntrySize.
 */
#include "corestore/managers/AutoSortManager.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/events/QBEvent.h"
#include "corestore/Raise_p.h"

namespace {

constexpr char kSource[] = "AutoSortManager";
constexpr std::int32_t kManagerVersion = 0;
constexpr std::int32_t kSettingsVersion = 0;
// An entry: identifier, version, sort kind, two flags.
constexpr std::uint64_t kEntrySize = 16 + 4 + 1 + 4 + 4;

}  // namespace

void CAutoSortManager::SetAutoSortData(const CQBXID& item, const CAutoSortData& data)
{
    CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(item, true, true) : nullptr;
    if (!pNode) {
        _brassert_("pNode", kSource, __LINE__);
        return;
    }
    // The event is a local that lives to the end of the method, so the map changes during its
    // lifetime.
    CQBEvent event(m_pQBX, CQBEvent::ET_AUTOSORT_CHANGED, std::make_unique<CQBEvNode>(pNode), false, true);
    m_Map.insert_or_assign(item, data);
}

void CAutoSortManager::RemoveAutoSort(const CQBXID& item)
{
    auto it = m_Map.find(item);
    // Both checks come before the event, so a removal that raises has neither announced nor
    // changed anything.
    corestore::RaiseUnless(it != m_Map.end(), "m_map.end() != i", "AutoSortData not found", kSource);
    CNode* pNode = m_pQBX ? m_pQBX->GetNodeByID(item, true, true) : nullptr;
    corestore::RaiseUnless(pNode != nullptr, "NULL != pNode", kSource);
    CQBEvent event(m_pQBX, CQBEvent::ET_AUTOSORT_CHANGED, std::make_unique<CQBEvNode>(pNode), false, true);
    m_Map.erase(it);
}

const CAutoSortData& CAutoSortManager::GetAutoSortData(const CQBXID& item) const
{
    // Static, because the method returns a reference that must outlive the call.
    static const CAutoSortData kNone(CAutoSortData::SB_CAPTION, false, false);
    auto it = m_Map.find(item);
    if (it == m_Map.end()) {
        _brassert_("m_map.end() != i", kSource, __LINE__);
        return kNone;
    }
    return it->second;
}

void CAutoSortManager::Integrate(const CAutoSortManager& other)
{
    if (&other == this)
        return;
    for (const auto& [item, data] : other.m_Map)
        m_Map.insert_or_assign(item, data);
}

void CAutoSortManager::Write(CQBXStreamHelper& sh) const
{
    sh << kManagerVersion << static_cast<std::int32_t>(m_Map.size());
    for (const auto& [item, data] : m_Map) {
        sh << CElementPropertyManager::Remapped(item, sh.GetSaveLoad(), true) << kSettingsVersion << static_cast<BYTE>(data.GetSortBy())
           << static_cast<std::int32_t>(data.GetDescending()) << static_cast<std::int32_t>(data.GetExcludeFirstItem());
    }
}

void CAutoSortManager::Read(CQBXStreamHelper& sh)
{
    std::int32_t version = 0, count = 0;
    sh >> version;
    // An unknown version is only reported; reading goes on with the layout of version 0.
    if (version != kManagerVersion)
        _brassert_("smvCurrent == dwVersion", kSource, __LINE__);
    sh >> count;
    if (count < 0) {
        _brassert_("0 <= nMapSize", kSource, __LINE__);
        return;
    }
    // An entry takes 16 + 4 + 1 + 4 + 4 = 29 bytes, so a count of 3 needs at least 87 bytes left.
    // The product is formed in 64 bits, where the largest count cannot overflow it. Bytes beyond
    // the entries are accepted.
    corestore::RaiseUnless(static_cast<std::uint64_t>(count) * kEntrySize <= sh.GetRemaining(), "nMapSize",
                           "The sort settings' count does not match their stream", kSource);
    for (std::int32_t i = 0; i < count; ++i) {
        CQBXID item;
        std::int32_t entryVersion = 0, descending = 0, excludeFirst = 0;
        BYTE sortBy = 0;
        sh >> item >> entryVersion >> sortBy >> descending >> excludeFirst;
        if (entryVersion != kSettingsVersion)
            _brassert_("asvCurrent == dwVersion", kSource, __LINE__);
        // The last argument gives the direction of the remapping: false here, true in Write.
        m_Map.insert_or_assign(CElementPropertyManager::Remapped(item, sh.GetSaveLoad(), false),
                               CAutoSortData(static_cast<CAutoSortData::ESortBy>(sortBy), descending != 0, excludeFirst != 0));
    }
}

CQBXStreamHelper& operator<<(CQBXStreamHelper& sh, const CAutoSortManager& manager)
{
    manager.Write(sh);
    return sh;
}

CQBXStreamHelper& operator>>(CQBXStreamHelper& sh, CAutoSortManager& manager)
{
    manager.Read(sh);
    return sh;
}
