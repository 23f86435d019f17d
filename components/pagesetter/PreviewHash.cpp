/*
 * Holds page records in two levels, item id to map and page number to record, each level owning
 * the next through unique pointers. A lookup goes through GetPreviewPageInfoMap and then
 * GetPreviewPageInfo; the raw pointers they return stay owned by the containers and dangle once
 * the entry is replaced, cleared or assigned over. A key that is already present is treated
 * differently by the two levels: a page's record is replaced, an item's map is kept.
 */
#include "components/pagesetter/PreviewHash.h"

#include "platform/logbook/logbook.h"

CPreviewPageInfoMap::CPreviewPageInfoMap(const CPreviewPageInfoMap& other)
{
    *this = other;
}

CPreviewPageInfoMap& CPreviewPageInfoMap::operator=(const CPreviewPageInfoMap& other)
{
    if (this == &other)
        return *this;
    // The clones go into a local map, so an exception while cloning leaves the records held so far
    // untouched.
    Records copy;
    for (const auto& [page, record] : other.m_records)
        copy.emplace(page, record ? record->Clone() : nullptr);
    m_records = std::move(copy);
    return *this;
}

bool CPreviewPageInfoMap::Insert(int page, std::unique_ptr<CPreviewPageInfo> record)
{
    CPreviewPageInfo* pPreviewPageInfo = record.get();
    QBX_ASSERT(pPreviewPageInfo);
    if (!pPreviewPageInfo)
        return false;
    // Assigning over a held page destroys its old record, so pointers handed out for that page end
    // here.
    m_records[page] = std::move(record);
    return true;
}

CPreviewPageInfo* CPreviewPageInfoMap::GetPreviewPageInfo(int page)
{
    auto found = m_records.find(page);
    return found == m_records.end() ? nullptr : found->second.get();
}

const CPreviewPageInfo* CPreviewPageInfoMap::GetPreviewPageInfo(int page) const
{
    auto found = m_records.find(page);
    return found == m_records.end() ? nullptr : found->second.get();
}

CNodePreviewPageInfoHash::CNodePreviewPageInfoHash(const CNodePreviewPageInfoHash& other)
{
    *this = other;
}

CNodePreviewPageInfoHash& CNodePreviewPageInfoHash::operator=(const CNodePreviewPageInfoHash& other)
{
    if (this == &other)
        return *this;
    std::map<CQBXID, std::unique_ptr<CPreviewPageInfoMap>> copy;
    for (const auto& [id, map] : other.m_maps)
        copy.emplace(id, map ? std::make_unique<CPreviewPageInfoMap>(*map) : nullptr);
    m_maps = std::move(copy);
    return *this;
}

bool CNodePreviewPageInfoHash::Insert(const CQBXID& id, std::unique_ptr<CPreviewPageInfoMap> map)
{
    if (!map)
        return false;
    return m_maps.emplace(id, std::move(map)).second;
}

CPreviewPageInfoMap* CNodePreviewPageInfoHash::GetPreviewPageInfoMap(const CQBXID& id, bool create)
{
    auto found = m_maps.find(id);
    if (found != m_maps.end())
        return found->second.get();
    if (!create)
        return nullptr;
    auto made = std::make_unique<CPreviewPageInfoMap>();
    CPreviewPageInfoMap* pResult = made.get();
    // The search above missed, so this insertion succeeds; pResult stays valid because moving the
    // unique pointer does not move the map it owns.
    const bool bOk = m_maps.emplace(id, std::move(made)).second;
    QBX_ASSERT(bOk);
    return bOk ? pResult : nullptr;
}
