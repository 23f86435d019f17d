// CDeliveryItem: one addressee of a group delivery or of a filter's
// forwarding list, by name and address: a delivery (NT_DELIVERY), a group
// delivery (NT_GROUP_DELIVERY) or a bare address (NT_UNKNOWN), with the
// identifier of the item it stands for. CDeliveryItemList: an ordered list
// of them with an owner; the lists of groups and filters own their entries.
// CDeliveryList: the document's deliveries and group deliveries, in which
// addresses and names are looked up (it owns nothing; every lookup walks it
// from the front). The thread that owns the model uses them.
//
// Stream form of an entry: text name, text e-mail, int32 kind and, when the
// kind is not 0, the 16-byte identifier. Of a list: int32 n, n entries.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/QBXID.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDeliveryNode;
class CSearchKey;
class CGroupDeliveryNode;
class CNode;
class CQBXStreamHelper;
using CStringSet = std::set<std::string>;

class CDeliveryItem : public CContent {
public:
    CDeliveryItem() = default;
    CDeliveryItem(const CDeliveryItem& other);
    explicit CDeliveryItem(const CDeliveryNode& delivery);
    explicit CDeliveryItem(const CGroupDeliveryNode& group);

    const std::string& GetName() const { return m_csName; }
    const std::string& GetEmail() const { return m_csEmail; }
    std::int32_t GetKind() const { return m_nKind; }
    const CQBXID& GetItemID() const { return m_ItemID; }
    // Store and notify the owner (QN_CHANGED) only on a change; null is
    // empty.
    void SetName(const char* pName);
    void SetEmail(const char* pEmail);
    void SetKind(std::int32_t kind) { m_nKind = kind; }
    void SetItemID(const CQBXID& id) { m_ItemID = id; }

    // Name and e-mail with case, kind and identifier.
    bool operator==(const CDeliveryItem& other) const;
    bool operator!=(const CDeliveryItem& other) const { return !(*this == other); }
    // The address header form of the entry (CreateEMailReference of the
    // bare address of the e-mail, cut at its first "," and ";" after the
    // start, and the name); false when there is no address.
    bool CreateReferenceString(std::string& out) const;

    void Save(CQBXStreamHelper& sh) const;
    void Load(CQBXStreamHelper& sh);
    unsigned GetDiskSizeEstimate() const;
    unsigned GetMemSizeEstimate(bool bWithObject) const;

private:
    std::string m_csName;
    std::string m_csEmail;
    std::int32_t m_nKind = 0;
    CQBXID m_ItemID;
};

class CDeliveryList : public std::list<CNode*> {
public:
    const_iterator FindDeliveryByEmail(const std::string& address) const;
    const_iterator FindDeliveryByName(const std::string& name) const;
    CNode* FindSingleDeliveryByEmail(const std::string& address) const;
    CNode* FindSingleDeliveryByName(const std::string& name) const;
    // Every matching node in list order, appended as found.
    void AppendDeliveriesByEmail(const std::string& address, std::list<CNode*>& out) const;
    void FilterAllDeliveries(const std::vector<std::string>& addresses, std::list<CNode*>& out) const;
    // For each address, its first matching node unless out holds it already.
    void FilterDeliveries(const std::vector<std::string>& addresses, std::list<CNode*>& out) const;

    // A delivery one of whose addresses, as stored, equals the address
    // without case; a group delivery with an entry of that e-mail.
    static bool MatchesAddress(const CNode* pNode, const std::string& address);
    // A delivery whose GetName, or a group delivery whose name, equals the
    // name exactly.
    static bool MatchesName(const CNode* pNode, const std::string& name);
};

class CDeliveryItemList : public CContent {
public:
    using Entries = std::vector<std::unique_ptr<CDeliveryItem>>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;

    CDeliveryItemList() = default;
    // Deep copies of the other's entries.
    CDeliveryItemList(const CDeliveryItemList& other);
    CDeliveryItemList& operator=(const CDeliveryItemList& other);

    // The list takes the entry.
    void push_back(std::unique_ptr<CDeliveryItem> pItem);
    std::size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }
    iterator begin() { return m_Entries.begin(); }
    iterator end() { return m_Entries.end(); }
    void clear();

    // Adds an entry for each address of the text: the delivery the document
    // keeps for it, or a bare address with its display name; one entry per
    // address, not emptied first.
    void FillFrom(const std::string& addresses, const CDeliveryList& deliveries);
    // The entries' reference strings joined by ",".
    void CopyTo(std::string& out) const;
    // Every reference string that can be made, into the set.
    void AppendTo(CStringSet& out) const;
    const_iterator FindItem(const char* pName, const std::string& address) const;
    const_iterator FindItemByAddress(const char* pAddress) const;
    const CDeliveryItem* FindSingleItem(const char* pName, const std::string& address) const;
    const CDeliveryItem* FindSingleItemByAddress(const char* pAddress) const;
    // Each entry's e-mail, then its name, to the key; true at the first
    // that the key answers true for (false for an empty list).
    bool FillSearchKeyBody(CSearchKey& key) const;
    // The same entries in the same order.
    bool operator==(const CDeliveryItemList& other) const;
    bool operator!=(const CDeliveryItemList& other) const { return !(*this == other); }

    // Replaces the entries (those read before a failure stay).
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;
    unsigned GetDiskSizeEstimate() const;
    unsigned GetMemSizeEstimate(bool bWithObject) const;

protected:
    // An entry for a delivery or a group delivery; false for another kind.
    bool AddDeliveryItem(const CNode* pNode);

private:
    Entries m_Entries;
};
