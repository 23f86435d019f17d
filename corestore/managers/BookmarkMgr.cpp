/*
 * Keeps the bookmarked items of a document in one set and stores them separately for each data
 * file. Loading feeds each identifier through AddBookmark, so it raises the same events as a
 * bookmark set by hand. Saving picks out of the shared set those items that belong to the file
 * being written.
 */
#include "corestore/managers/BookmarkMgr.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/Raise_p.h"

#include <vector>

namespace {
constexpr char kSource[] = "BookmarkMgr";

}  // namespace

bool CBookmarkMgr::AddBookmark(const CQBXID& item)
{
    CQBEvent event(m_pQBX, CQBEvent::ET_BOOKMARK_ADDED, std::make_unique<CQBEvID>(item), false, true);
    bool bAdded = m_Bookmarks.Add(item);
    // A repeated bookmark raises the event but leaves the item's property untouched.
    if (bAdded)
        AddProperty(item);
    return bAdded;
}

bool CBookmarkMgr::RemoveBookmark(const CQBXID& item)
{
    CQBEvent event(m_pQBX, CQBEvent::ET_BOOKMARK_REMOVED, std::make_unique<CQBEvID>(item), false, true);
    bool bRemoved = m_Bookmarks.Remove(item);
    if (bRemoved)
        SetDirtyClosestFile(item);
    return bRemoved;
}

void CBookmarkMgr::Load(CSaveLoad& p, unsigned n)
{
    corestore::RaiseUnless(p.GetQBX() != nullptr, "NULL != pQBX", kSource);
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(p, sh); });
}

void CBookmarkMgr::LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    std::int32_t count = 0;
    sh >> count;
    // An identifier takes 16 bytes: with 40 bytes left a count of 2 passes and 3 raises. Zero is
    // accepted.
    corestore::RaiseUnless(count >= 0 && static_cast<std::uint64_t>(count) * 16 <= sh.GetRemaining(), "0 < nCount",
                           "The bookmarks' count does not match their stream", kSource);
    for (std::int32_t i = 0; i < count; ++i) {
        CQBXID item;
        sh >> item;
        AddBookmark(Remapped(item, &p, false));
    }
    // Has to follow the loop, so that the bookmarks just read do not leave their own file marked
    // as changed.
    if (p.IsFile())
        SetFileDirty(p.GetNode()->GetID(), false);
}

bool CBookmarkMgr::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CQBXID file = pRoot->GetID();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    // Collected before writing, since the count precedes the identifiers and StartRecords must
    // know whether there are any.
    std::vector<CQBXID> items;
    for (const CQBXID& id : m_Bookmarks) {
        if (CanSaveProperty(id, pRoot, pFile, &p))
            items.push_back(id);
    }
    CQBXStreamHelper sh;
    if (!StartRecords(p, n, !items.empty(), sh))
        return false;
    sh << static_cast<std::int32_t>(items.size());
    for (const CQBXID& id : items)
        sh << Remapped(id, &p, true);
    if (p.IsFile())
        SetFileDirty(file, false);
    return true;
}
