// CLinkMgr: the per-document manager of links. A chain of links is a named
// group of items anywhere in the tree; an item is in at most one chain. The
// manager raises the chain events (ET_CHAIN_CREATED to ET_LINK_REMOVED),
// names chains after an item's caption and follows it, dissolves chains
// that lose their members (an item leaving the tree is unlinked, and a chain
// with at most one item left in the tree goes), and stores each data file's
// chains in the stream "LINKS" (save mode 2):
//
//   per chain: int32 n > 0, chain identifier, name item (null when it is not
//   among the items written), name (text), n item identifiers;
//   int32 0 ends the records.
//
// Item identifiers are remapped on both sides; a chain whose items lie in
// several data files is stored in each and joined on loading. The thread
// that owns the model uses it.
#pragma once

#include "corestore/managers/Chain.h"
#include "corestore/managers/ElementPropertyManager.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CNode;
class CQBXStreamHelper;

// A chain of links: its name, its identity and the item that named it.
class CLinksChain : public CChain {
public:
    static constexpr char kUnnamed[] = "Unnamed Chain";

    // Also replaces the chain identifier and the name item.
    bool ReplaceID(const CQBXID& oldID, const CQBXID& newID) override;

    std::string m_csName = kUnnamed;
    CQBXID m_ChainID;
    CQBXID m_NameItem;
};

// The chains of links in creation (or loading) order, owning them.
class CLinks : public std::list<std::unique_ptr<CLinksChain>> {
public:
    CLinks() = default;
    // A copy has chains of its own.
    CLinks(const CLinks& other) : std::list<std::unique_ptr<CLinksChain>>() { *this = other; }
    CLinks& operator=(const CLinks& other);
    CLinksChain* Find(const CQBXID& chainID) const;
    // The chain that holds the item, or null.
    CLinksChain* FindHolding(const CQBXID& item) const;
};

// Walks the chain of the item it is set to.
class CLinkedNodeIterator : public CChainIterator {
public:
    explicit CLinkedNodeIterator(const CLinks* pLinks) : CChainIterator(nullptr), m_pLinks(pLinks) {}
    using CChainIterator::operator=;
    // Follows the item's chain; an item in none leaves the chain as it was.
    CLinkedNodeIterator& operator=(CNode* pNode) override;

private:
    const CLinks* m_pLinks;
};

class CLinkMgr : public CElementPropertyManager {
public:
    CLinkMgr() : CElementPropertyManager(SP_BOTH_FILES) {}

    // Unlinks the items that leave the tree (not while a data file closes
    // or a calendar task changes).
    void OnEventBegin(const CQBEvent* pEvent) override;
    // The chain named after an item follows its caption.
    void OnEventEnd(const CQBEvent* pEvent) override;

    std::string GetStreamName() const override { return "LINKS"; }
    bool HaveProperty(const CQBXID& item) const override { return HaveLink(item); }
    // RemoveLink with the small-chain rule.
    void RemoveProperty(const CQBXID& item) override { RemoveLink(item, true); }
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // A new empty chain named "Unnamed Chain"; its identifier in chainID.
    void CreateNewChain(CQBXID& chainID);
    // An empty chain under an identifier it had (an undo of an unlink whose
    // chain was dissolved since); nothing when the chain exists.
    void RestoreChain(const CQBXID& chainID);
    // False (no event) when the item is linked already or the chain does
    // not exist.
    bool AddLink(const CQBXID& item, const CQBXID& chainID);
    // Unlinks the item; an emptied chain goes, and with the small-chain rule
    // a chain with at most one item left in the tree.
    void RemoveLink(const CQBXID& item, bool bSmallChainRule);
    bool RemoveChain(const CQBXID& chainID);
    // Moves every item of the second chain into the main one.
    bool MergeChains(const CQBXID& mainChainID, const CQBXID& chainID);
    bool SetChainName(const CQBXID& chainID, const std::string& name, const CQBXID& nameItem);
    // The item's display caption (its first 20 characters, "Unnamed Chain"
    // for none), with " n" when a chain has that name already.
    std::string GenerateChainName(const CNode* pNode) const;
    // The new item joins every chain that holds the source (no event).
    void CopyLinks(const CQBXID& source, const CQBXID& copy);

    bool GetChainID(const CQBXID& item, CQBXID& chainID) const;
    // Raises "NULL != pChain" for a position out of range.
    bool GetChainID(unsigned index, CQBXID& chainID) const;
    // The chain that holds the item, or the null identifier.
    CQBXID GetChainOf(const CQBXID& item) const;
    unsigned GetChainsCount() const { return static_cast<unsigned>(m_Links.size()); }
    unsigned GetChainSize(const CQBXID& chainID) const;
    bool GetChainName(const CQBXID& chainID, std::string& name) const;
    bool GetFirstChainIDByName(const std::string& name, CQBXID& chainID) const;
    bool HaveChainName(const std::string& name) const;
    void GetLastChainID(CQBXID& chainID) const;
    // The chains with an item that is not among the pending removed ones.
    void GetNonRemovedChainIDs(std::vector<CQBXID>& out) const;
    bool HaveLink(const CQBXID& item) const { return m_Links.FindHolding(item) != nullptr; }
    bool HaveChain(const CQBXID& chainID) const { return m_Links.Find(chainID) != nullptr; }
    // Owned by the caller.
    CLinkedNodeIterator* CreateLinkedNodeIterator() const { return new CLinkedNodeIterator(&m_Links); }
    const CLinks& GetLinks() const { return m_Links; }
    // The records of a "LINKS" stream at the helper's position (the stream
    // header included), linked as they are read; raises CQBXException for
    // a record that does not fit the stream.
    void LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

    bool GetDeleteLinks() const { return m_bDeleteLinks; }
    void SetDeleteLinks(bool b) { m_bDeleteLinks = b; }

private:
    // As GenerateChainName, the names of that chain left out.
    std::string GenerateChainName(const CNode* pNode, const CLinksChain* pExcept) const;
    // A new empty chain of that identifier at the end of the list, inside
    // its ET_CHAIN_CREATED.
    CLinksChain* AppendChain(const CQBXID& chainID);

    CLinks m_Links;
    bool m_bDeleteLinks = true;
};
