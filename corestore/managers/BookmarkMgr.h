// CBookmarkMgr: the per-document set of bookmarked items. It raises the
// bookmark events (ET_BOOKMARK_ADDED, ET_BOOKMARK_REMOVED, sent also when
// nothing changes) and stores each data file's bookmarks in the stream
// "BOOKMARKS" (save mode 2): int32 n > 0, then n item identifiers in
// identifier order, remapped on both sides; a data file without bookmarks
// has no such stream. Bookmarks of several data files gather in one set.
// The thread that owns the model uses it.
#pragma once

#include "corestore/managers/Chain.h"
#include "corestore/managers/ElementPropertyManager.h"

class CQBXStreamHelper;

class CBookmarks : public CChain {};

// Steps through the tree in pre-order and stops at bookmarked items.
class CBookmarkIterator : public CChainIterator {
public:
    explicit CBookmarkIterator(const CBookmarks* pBookmarks) : CChainIterator(pBookmarks) {}
    using CChainIterator::operator=;
};

class CBookmarkMgr : public CElementPropertyManager {
public:
    CBookmarkMgr() : CElementPropertyManager(SP_BOTH_FILES) {}

    std::string GetStreamName() const override { return "BOOKMARKS"; }
    bool HaveProperty(const CQBXID& item) const override { return HaveBookmark(item); }
    void RemoveProperty(const CQBXID& item) override { RemoveBookmark(item); }
    bool HoldsNoProperty() const override { return m_Bookmarks.GetCount() == 0; }
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // True when the item was not bookmarked before.
    bool AddBookmark(const CQBXID& item);
    // True when the item was bookmarked.
    bool RemoveBookmark(const CQBXID& item);
    bool HaveBookmark(const CQBXID& item) const { return m_Bookmarks.Have(item); }
    CBookmarks& GetBookmarks() { return m_Bookmarks; }
    const CBookmarks& GetBookmarks() const { return m_Bookmarks; }
    // The records of a "BOOKMARKS" stream at the helper's position (the
    // header included); raises CQBXException for a count past the stream.
    void LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

private:
    CBookmarks m_Bookmarks;
};
