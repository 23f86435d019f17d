// The numbering settings of items: their map, events and stream.
#include "corestore/managers/NumberManager.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/Node.h"
#include "platform/logbook/logbook.h"

#include <memory>
#include <vector>

namespace {

constexpr char kSource[] = "NumberManager";
constexpr std::uint32_t kLowBits = 0x7F;   // the flag and the style
// The identifier takes 16 bytes, then style, prefix and suffix one each; it must follow any change
// to the record written in Save.
constexpr std::uint64_t kRecordSize = 16 + 3;
constexpr std::size_t kMaxNumberText = 100;

// Six bits of two's complement hold -32 to 31. SetNumber asks before storing, because Set masks
// silently: 32 would come back from GetStyle as -32.
bool FitsTheStyleBits(int style)
{
    return style >= -32 && style <= 31;
}

}  // namespace

NumberType CNumberData::GetStyle() const
{
    // Shifts the flag out and widens the six-bit sign by hand: stored bits 63 have 0x20 set and
    // become 63 - 64 = -1, while 5 stays 5.
    int style = static_cast<int>((m_dwBits >> 1) & 0x3F);
    if (style & 0x20)
        style -= 0x40;
    return static_cast<NumberType>(style);
}

void CNumberData::Set(NumberType style, bool bMultiLevel)
{
    // The mask drops the sign bits above the sixth, which GetStyle restores. Style 3 with the flag
    // gives 6 | 1 = 7.
    const std::uint32_t low = (bMultiLevel ? 1u : 0u) | ((static_cast<std::uint32_t>(style) & 0x3F) << 1);
    m_dwBits = (m_dwBits & ~kLowBits) | low;
}

const CNumberData* CNumberManager::GetNumberData(const CQBXID& id) const
{
    auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : &it->second;
}

CNumberData* CNumberManager::GetNumberData(const CQBXID& id)
{
    auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : &it->second;
}

CNumberData& CNumberManager::CreateNumberData(const CQBXID& id)
{
    auto i = m_map.find(id);
    // SetNumber creates only after a failed lookup. In LoadRecords this check turns away an
    // identifier that comes twice, also when two stored ones are remapped to the same item.
    corestore::RaiseUnless(i == m_map.end(), "i == m_map.end()", "Number for this ID already exist", kSource);
    CNumberData& data = m_map[id];
    AddProperty(id);
    return data;
}

bool CNumberManager::GetNumber(const CQBXID& id, NumberType& style, bool& bMultiLevel, char& prefix,
                               char& suffix) const
{
    const CNumberData* pData = GetNumberData(id);
    // A stored record may carry style 0, since LoadRecords takes the style byte as it comes. It
    // counts as no setting here, though HaveProperty still finds it.
    if (!pData || pData->GetStyle() == ntNone) {
        style = ntNone;
        bMultiLevel = false;
        prefix = suffix = 0;
        return false;
    }
    style = pData->GetStyle();
    bMultiLevel = pData->IsMultiLevel();
    prefix = pData->m_cPrefix;
    suffix = pData->m_cSuffix;
    return true;
}

bool CNumberManager::SetNumber(const CQBXID& id, NumberType style, bool bMultiLevel, char prefix, char suffix)
{
    if (id.IsNull()) {
        _brassert_("!id.IsNull()", kSource, __LINE__);
        return false;
    }
    if (style == ntNone) {
        DeleteNumber(id);
        return true;
    }
    if (!FitsTheStyleBits(style)) {
        _brassert_("style fits its six bits", kSource, __LINE__);
        return false;
    }
    CNumberData* pData = GetNumberData(id);
    const bool bCreated = pData == nullptr;
    if (bCreated)
        pData = &CreateNumberData(id);
    // A record just created reads as style 0, which was handled above, so this test can only stop
    // a call for an existing setting: where nothing differs, no event opens and no file turns
    // dirty.
    if (pData->GetStyle() == style && pData->IsMultiLevel() == bMultiLevel && pData->m_cPrefix == prefix &&
        pData->m_cSuffix == suffix)
        return false;
    corestore::CEventScope event;
    if (GetQBX())
        event.Open(GetQBX(), bCreated ? CQBEvent::ET_NUMBER_ADDED : CQBEvent::ET_NUMBER_CHANGED,
                   std::make_unique<CQBEvID>(id));
    pData->Set(style, bMultiLevel);
    pData->m_cPrefix = prefix;
    pData->m_cSuffix = suffix;
    SetDirtyClosestFile(id);
    return true;
}

void CNumberManager::DeleteNumber(const CQBXID& id)
{
    auto it = m_map.find(id);
    if (it == m_map.end())
        return;
    corestore::CEventScope event;
    // The event opens while the record is still in the map, and only when there is one, so
    // deleting a missing setting stays silent.
    if (GetQBX())
        event.Open(GetQBX(), CQBEvent::ET_NUMBER_DELETED, std::make_unique<CQBEvID>(id));
    m_map.erase(it);
    SetDirtyClosestFile(id);
}

bool CNumberManager::GetNumberText(const CNode& item, bool bActiveCollection, std::string& text, DWORD& attributes,
                                   bool& bBullet, bool bParentPart) const
{
    if (!bParentPart) {
        text.clear();
        attributes = 0;
    }
    bBullet = false;
    const CNode* pParent = item.GetParent();
    if (!pParent)
        return false;
    NumberType style = ntNone;
    bool bMultiLevel = false;
    char prefix = 0, suffix = 0;
    if (!GetNumber(pParent->GetID(), style, bMultiLevel, prefix, suffix))
        return false;
    const bool bBulletStyle = IsBulletStyle(style);
    if (bParentPart && bBulletStyle)
        return false;
    if (bMultiLevel && !bBulletStyle) {
        bool bParentBullet = false;
        // The recursion puts the ancestors' pieces in front and climbs only while each level is
        // multi-level and not bulleted. For the second child of a third child, the piece for 3
        // comes before the piece for 2. The result is ignored, because a parent without a number
        // simply adds nothing.
        GetNumberText(*pParent, bActiveCollection, text, attributes, bParentBullet, true);
    }
    const unsigned collection =
        bActiveCollection ? pParent->GetActiveChildrenCollection() : pParent->ChildrenCollectionIdxByDefault();
    const int index = pParent->FindIndex(&item, 0, collection);
    if (index < 0)
        return false;
    char buffer[32] = {};
    char* cursor = buffer;
    // Positions count from 0 and numbers from 1. The length comes from how far BuildNumber moved
    // the cursor, so no terminator is needed.
    const bool bBuilt = BuildNumber(cursor, index + 1, style, prefix, suffix, attributes);
    if (bBuilt)
        text.append(buffer, static_cast<std::size_t>(cursor - buffer));
    // The cut keeps the front, so in a very deep chain the item's own piece is the first to go.
    if (text.size() > kMaxNumberText)
        text.resize(kMaxNumberText);
    bBullet = bBuilt && bBulletStyle;
    return bBuilt;
}

void CNumberManager::LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    std::int32_t nCount = 0;
    sh >> nCount;
    // The product is taken in 64 bits, so a huge count cannot wrap. Three records need 3 * 19 = 57
    // bytes left in the stream.
    corestore::RaiseUnless(nCount >= 0 && static_cast<std::uint64_t>(nCount) * kRecordSize <= sh.GetRemaining(),
                           "nCount * nRecordSize <= nRemaining", "The numbers' count does not match their stream",
                           kSource);
    for (std::int32_t i = 0; i < nCount; ++i) {
        CQBXID id;
        BYTE style = 0;
        char prefix = 0, suffix = 0;
        sh >> id >> style >> prefix >> suffix;
        CNumberData& data = CreateNumberData(Remapped(id, &p, false));
        // The whole byte is kept, bit 7 included, so Save can write the same byte back.
        data.m_dwBits = style;
        data.m_cPrefix = prefix;
        data.m_cSuffix = suffix;
    }
    if (p.IsFile() && p.GetNode())
        SetFileDirty(p.GetNode()->GetID(), false);
}

void CNumberManager::Load(CSaveLoad& p, unsigned n)
{
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(p, sh); });
}

bool CNumberManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    // The records are gathered first because StartRecords has to know whether there are any, and
    // because the count goes in front of them.
    std::vector<std::pair<CQBXID, const CNumberData*>> records;
    for (const auto& [id, data] : m_map) {
        if (CanSaveProperty(id, pRoot, pFile, &p))
            records.emplace_back(id, &data);
    }
    CQBXStreamHelper sh;
    if (!StartRecords(p, n, !records.empty(), sh))
        return false;
    sh << static_cast<std::int32_t>(records.size());
    for (const auto& [id, pData] : records)
        sh << Remapped(id, &p, true) << static_cast<BYTE>(pData->m_dwBits & 0xFF) << pData->m_cPrefix
           << pData->m_cSuffix;
    if (p.IsFile())
        SetFileDirty(pRoot->GetID(), false);
    return true;
}
