// The payload of ET_TREE_RELEASING when a data file lets go of its items:
// the tree's identifier and size as CQBEvTree carries them, and the items
// below it gathered in the one walk that counted them, with their
// identifiers. The receivers of the release and the deletion that follows
// it take the items from here instead of walking the tree again. Valid
// while the event is open; the items are not owned. Their identifiers are
// read from the items, which live until the event's receivers have begun:
// a list of them would be the largest thing a large close makes.
#pragma once

#include "corestore/events/QBEvObj.h"

#include <cstdint>
#include <vector>

class CQBEvReleasedTree : public CQBEvTree {
public:
    explicit CQBEvReleasedTree(CNode& top);

    // Parents before children, the items of the data files below included.
    const std::vector<CNode*>& GetItems() const { return m_Items; }
    bool HasDataFileBelow() const { return m_bFilesBelow; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvReleasedTree);

private:
    struct SGathered {
        std::vector<CNode*> items;
        bool bFiles = false;
        std::uint32_t nTreeSize = 1;
    };
    static SGathered Gather(CNode& top);
    CQBEvReleasedTree(CNode& top, SGathered&& gathered);

    std::vector<CNode*> m_Items;
    bool m_bFilesBelow;
};

// The items below the top, parents before children, entering the data
// files below when bEnterFiles (their items are listed either way, not
// what lies below them). True when a data file was among them.
bool CollectBelow(CNode& top, bool bEnterFiles, std::vector<CNode*>& below);
