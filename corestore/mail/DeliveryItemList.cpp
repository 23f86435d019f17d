/*
 * Holds the recipients of a message as name and address items, and looks up delivery nodes by
 * address or name. FillFrom parses a typed address line, prefers a matching node from a
 * CDeliveryList and otherwise makes an item from the typed parts; CopyTo and AppendTo turn the
 * items back into reference strings. Changes made through the setters, push_back, clear and
 * assignment are reported to the owner, which push_back also hands to each item. Save and Load
 * must keep the same field order.
 */
#include "corestore/mail/DeliveryItemList.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/Raise_p.h"
#include "corestore/mail/MailText_p.h"
#include "platform/logbook/logbook.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/StringUtils.h"

#include <algorithm>
#include <map>

namespace {

constexpr char kSource[] = "DeliveryItemList";

}  // namespace

// --- CDeliveryItem ------------------------------------------------------------------------------

CDeliveryItem::CDeliveryItem(const CDeliveryItem& other)
    : CContent(), m_csName(other.m_csName), m_csEmail(other.m_csEmail), m_nKind(other.m_nKind),
      m_ItemID(other.m_ItemID)
{
}

// Takes a snapshot of the name and the default address, and keeps the node's ID. A delivery
// without a default address gives an empty e-mail.
CDeliveryItem::CDeliveryItem(const CDeliveryNode& delivery)
    : m_csName(delivery.GetName()), m_nKind(NT_DELIVERY), m_ItemID(delivery.GetID())
{
    const std::string* pDefault = delivery.GetDefaultAddress();
    if (pDefault)
        m_csEmail = *pDefault;
}

// A group has no address of its own, so the e-mail stays empty.
CDeliveryItem::CDeliveryItem(const CGroupDeliveryNode& group)
    : m_csName(group.GetName()), m_nKind(NT_GROUP_DELIVERY), m_ItemID(group.GetID())
{
}

void CDeliveryItem::SetName(const char* pName)
{
    // Null is taken as an empty text, and an unchanged name sends no notification.
    const std::string name = pName ? pName : "";
    if (name == m_csName)
        return;
    m_csName = name;
    NotifyOwner(QN_CHANGED, nullptr);
}

void CDeliveryItem::SetEmail(const char* pEmail)
{
    const std::string email = pEmail ? pEmail : "";
    if (email == m_csEmail)
        return;
    m_csEmail = email;
    NotifyOwner(QN_CHANGED, nullptr);
}

// Exact, letter case included, unlike the address searches in the list.
bool CDeliveryItem::operator==(const CDeliveryItem& other) const
{
    return m_csName == other.m_csName && m_csEmail == other.m_csEmail && m_nKind == other.m_nKind &&
           m_ItemID == other.m_ItemID;
}

bool CDeliveryItem::CreateReferenceString(std::string& out) const
{
    std::string a = m_csEmail;
    for (char separator : {',', ';'}) {
        // Cuts the text down to its first address. "a@x;b@y,c@z" becomes "a@x;b@y" at the comma
        // and then "a@x" at the semicolon. A separator at position 0 is left, since cutting there
        // would leave nothing.
        std::size_t pos = a.find(separator);
        if (pos != std::string::npos && pos > 0)
            a.erase(pos);
    }
    return CreateEMailReference(GetMailAddress(a).c_str(), m_csName.c_str(), out);
}

void CDeliveryItem::Save(CQBXStreamHelper& sh) const
{
    sh << m_csName << m_csEmail << m_nKind;
    // Kind 0 has no ID in the stream; Load decides by the same test, so the kind has to be written
    // first.
    if (m_nKind != 0)
        sh << m_ItemID;
}

void CDeliveryItem::Load(CQBXStreamHelper& sh)
{
    sh >> m_csName >> m_csEmail >> m_nKind;
    // Reset first, so an item that is loaded again with kind 0 does not keep its former ID.
    m_ItemID = CQBXID();
    if (m_nKind != 0)
        sh >> m_ItemID;
}

unsigned CDeliveryItem::GetDiskSizeEstimate() const
{
    // The fixed part is added whether or not Save would write an ID.
    return (mailitems::StoredSize(m_csEmail) + mailitems::StoredSize(m_csName)) + 20;
}

unsigned CDeliveryItem::GetMemSizeEstimate(bool bWithObject) const
{
    // A name of 3 bytes and an address of 7 give 10, or 54 with the object.
    return static_cast<unsigned>(m_csName.size() + m_csEmail.size()) + (bWithObject ? 44 : 0);
}

// --- CDeliveryList -------------------------------------------------------------------------------

bool CDeliveryList::MatchesAddress(const CNode* pNode, const std::string& address)
{
    if (!pNode)
        return false;
    if (const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pNode)) {
        // One matching address is enough; it need not be the default one.
        const CStringList& addresses = pDelivery->GetAddresses().GetStrings();
        return std::any_of(addresses.begin(), addresses.end(),
                           [&](const std::string& stored) { return EqualsNoCase(stored, address); });
    }
    // A group matches through its recipients, so it can be found by the address of one of them.
    if (const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pNode))
        return pGroup->GetRecipients().FindSingleItemByAddress(address.c_str()) != nullptr;
    return false;
}

bool CDeliveryList::MatchesName(const CNode* pNode, const std::string& name)
{
    // Names are compared exactly, unlike addresses. A null node fails both casts and gives false.
    if (const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pNode))
        return pDelivery->GetName() == name;
    if (const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pNode))
        return pGroup->GetName() == name;
    return false;
}

CDeliveryList::const_iterator CDeliveryList::FindDeliveryByEmail(const std::string& address) const
{
    // The first match in list order wins, so the order of the list decides when several nodes
    // share an address.
    return std::find_if(begin(), end(), [&](const CNode* pNode) { return MatchesAddress(pNode, address); });
}

CDeliveryList::const_iterator CDeliveryList::FindDeliveryByName(const std::string& name) const
{
    return std::find_if(begin(), end(), [&](const CNode* pNode) { return MatchesName(pNode, name); });
}

CNode* CDeliveryList::FindSingleDeliveryByEmail(const std::string& address) const
{
    auto it = FindDeliveryByEmail(address);
    return it == end() ? nullptr : *it;
}

CNode* CDeliveryList::FindSingleDeliveryByName(const std::string& name) const
{
    auto it = FindDeliveryByName(name);
    return it == end() ? nullptr : *it;
}

// Collects all matches, where FindSingleDeliveryByEmail stops at the first. The results are added
// behind what out already holds.
void CDeliveryList::AppendDeliveriesByEmail(const std::string& address, std::list<CNode*>& out) const
{
    for (CNode* pNode : *this) {
        if (!pNode) {
            _brassert_("pNode", kSource, __LINE__);
            continue;
        }
        if (!MatchesAddress(pNode, address))
            continue;
        // MatchesAddress gives true for these two kinds only, so this guards against the two tests
        // drifting apart.
        if (!dynamic_cast<CDeliveryNode*>(pNode) && !dynamic_cast<CGroupDeliveryNode*>(pNode)) {
            _brassert_("dynamic_cast<CDeliveryNode*>(pNode) || dynamic_cast<CGroupDeliveryNode*>(pNode)", kSource,
                       __LINE__);
            continue;
        }
        out.push_back(pNode);
    }
}

// Repeats are kept: a delivery holding both a@x and b@x is added twice when both are asked for.
// FilterDeliveries adds it once.
void CDeliveryList::FilterAllDeliveries(const std::vector<std::string>& addresses, std::list<CNode*>& out) const
{
    for (const std::string& address : addresses)
        AppendDeliveriesByEmail(address, out);
}

void CDeliveryList::FilterDeliveries(const std::vector<std::string>& addresses, std::list<CNode*>& out) const
{
    for (const std::string& address : addresses) {
        CNode* pNode = FindSingleDeliveryByEmail(address);
        // The search covers the whole of out, so nodes that were there before the call are not
        // repeated either.
        if (pNode && std::find(out.begin(), out.end(), pNode) == out.end())
            out.push_back(pNode);
    }
}

// --- CDeliveryItemList ---------------------------------------------------------------------------------

CDeliveryItemList::CDeliveryItemList(const CDeliveryItemList& other) : CContent()
{
    // Items are duplicated, not shared, and empty slots keep their position. The base is
    // default-constructed, so nothing of the other list's base is copied.
    for (const auto& pItem : other.m_Entries)
        push_back(pItem ? std::make_unique<CDeliveryItem>(*pItem) : nullptr);
}

CDeliveryItemList& CDeliveryItemList::operator=(const CDeliveryItemList& other)
{
    // Without this test, assigning a list to itself would clear the very items about to be copied.
    if (this == &other)
        return *this;
    m_Entries.clear();
    for (const auto& pItem : other.m_Entries)
        push_back(pItem ? std::make_unique<CDeliveryItem>(*pItem) : nullptr);
    // Also tells the owner when the other list is empty and no push_back took place.
    NotifyOwner(QN_CHANGED, nullptr);
    return *this;
}

// Takes ownership. A null entry is stored; the searches and size estimates pass over it, but
// CopyTo, AppendTo and Save raise on it.
void CDeliveryItemList::push_back(std::unique_ptr<CDeliveryItem> pItem)
{
    if (pItem)
        pItem->SetOwner(GetOwner());
    m_Entries.push_back(std::move(pItem));
    NotifyOwner(QN_CHANGED, nullptr);
}

void CDeliveryItemList::clear()
{
    m_Entries.clear();
    NotifyOwner(QN_CHANGED, nullptr);
}

// The kind is chosen by GetNodeType and then confirmed by the cast; if the two disagree, it
// asserts and adds nothing.
bool CDeliveryItemList::AddDeliveryItem(const CNode* pNode)
{
    if (pNode && pNode->GetNodeType() == NT_DELIVERY) {
        const auto* pDelivery = dynamic_cast<const CDeliveryNode*>(pNode);
        if (!pDelivery) {
            _brassert_("pDelivery", kSource, __LINE__);
            return false;
        }
        auto pItem = std::make_unique<CDeliveryItem>();
        pItem->SetName(pDelivery->GetName().c_str());
        const std::string* pDefault = pDelivery->GetDefaultAddress();
        // SetEmail takes null as empty, so a delivery without a default address is still added.
        pItem->SetEmail(pDefault ? pDefault->c_str() : nullptr);
        pItem->SetKind(NT_DELIVERY);
        push_back(std::move(pItem));
        return true;
    }
    if (pNode && pNode->GetNodeType() == NT_GROUP_DELIVERY) {
        const auto* pGroup = dynamic_cast<const CGroupDeliveryNode*>(pNode);
        if (!pGroup) {
            _brassert_("pGroupDelivery", kSource, __LINE__);
            return false;
        }
        auto pItem = std::make_unique<CDeliveryItem>();
        pItem->SetName(pGroup->GetName().c_str());
        pItem->SetKind(NT_GROUP_DELIVERY);
        push_back(std::move(pItem));
        return true;
    }
    // Reached for a null node and for other kinds.
    _brassert_("FALSE", kSource, __LINE__);
    return false;
}

void CDeliveryItemList::FillFrom(const std::string& addresses, const CDeliveryList& deliveries)
{
    // Keyed by address, so an address typed twice in the same spelling yields one entry, and items
    // follow in the map's sorted order: "b@x, a@x" adds a@x first. Existing items of the list
    // stay.
    std::map<std::string, std::string> found;
    ExtractEMailAddresses(addresses, found);
    for (const auto& [address, name] : found) {
        if (address.empty()) {
            _brassert_("it->first.GetLength() > 0", kSource, __LINE__);
            continue;
        }
        // A known delivery or group takes precedence, and the item then bears its name and not the
        // typed one.
        if (CNode* pNode = deliveries.FindSingleDeliveryByEmail(address)) {
            AddDeliveryItem(pNode);
            continue;
        }
        auto pItem = std::make_unique<CDeliveryItem>();
        pItem->SetName(name.c_str());
        pItem->SetEmail(address.c_str());
        push_back(std::move(pItem));
    }
}

void CDeliveryItemList::CopyTo(std::string& out) const
{
    out.clear();
    for (const auto& pItem : m_Entries) {
        corestore::RaiseUnless(pItem != nullptr, "NULL != pItem", kSource);
        std::string reference;
        // Skipped before the comma is added, so references A, none, C give "A,C" with no gap.
        if (!pItem->CreateReferenceString(reference))
            continue;
        if (!out.empty())
            out += ',';
        out += reference;
    }
}

// Adds to out without clearing it; the set merges equal references.
void CDeliveryItemList::AppendTo(CStringSet& out) const
{
    for (const auto& pItem : m_Entries) {
        corestore::RaiseUnless(pItem != nullptr, "NULL != pItem", kSource);
        std::string reference;
        if (pItem->CreateReferenceString(reference))
            out.insert(reference);
    }
}

// The name must match exactly, the address without regard to case. A null name finds items whose
// name is empty.
CDeliveryItemList::const_iterator CDeliveryItemList::FindItem(const char* pName, const std::string& address) const
{
    const std::string name = pName ? pName : "";
    return std::find_if(m_Entries.begin(), m_Entries.end(), [&](const auto& pItem) {
        return pItem && pItem->GetName() == name && EqualsNoCase(pItem->GetEmail(), address);
    });
}

CDeliveryItemList::const_iterator CDeliveryItemList::FindItemByAddress(const char* pAddress) const
{
    // Null finds nothing, while an empty address is compared like other texts and can match an
    // item that has none, such as a group.
    if (!pAddress)
        return m_Entries.end();
    const std::string address = pAddress;
    return std::find_if(m_Entries.begin(), m_Entries.end(),
                        [&](const auto& pItem) { return pItem && EqualsNoCase(pItem->GetEmail(), address); });
}

// The pointer belongs to the list and is valid only while the entry stays in it.
const CDeliveryItem* CDeliveryItemList::FindSingleItem(const char* pName, const std::string& address) const
{
    auto it = FindItem(pName, address);
    return it == m_Entries.end() ? nullptr : it->get();
}

const CDeliveryItem* CDeliveryItemList::FindSingleItemByAddress(const char* pAddress) const
{
    auto it = FindItemByAddress(pAddress);
    return it == m_Entries.end() ? nullptr : it->get();
}

bool CDeliveryItemList::operator==(const CDeliveryItemList& other) const
{
    if (m_Entries.size() != other.m_Entries.size())
        return false;
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        const CDeliveryItem* pA = m_Entries[i].get();
        const CDeliveryItem* pB = other.m_Entries[i].get();
        // The first test settles the case where just one side is null, so pB can be read whenever
        // pA is set. Two empty slots count as equal.
        if ((pA == nullptr) != (pB == nullptr) || (pA && *pA != *pB))
            return false;
    }
    return true;
}

void CDeliveryItemList::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int32_t>(m_Entries.size());
    for (const auto& pItem : m_Entries) {
        // An empty slot cannot be skipped, since the count already written includes it.
        corestore::RaiseUnless(pItem != nullptr, "NULL != pItem", kSource);
        pItem->Save(sh);
    }
}

void CDeliveryItemList::Load(CQBXStreamHelper& sh)
{
    m_Entries.clear();
    // The count is checked before it is used. Negative values are refused before the cast to
    // unsigned, and the product is taken in 64 bits: 400,000,000 entries need 4,800,000,000 bytes,
    // which would overflow 32 bits. A count of 3 needs at least 36 remaining bytes.
    std::int32_t nCount = 0;
    sh >> nCount;
    // Each entry takes at least its two counts and its kind.
    corestore::RaiseUnless(nCount >= 0 && static_cast<std::uint64_t>(nCount) * 12 <= sh.GetRemaining(),
                           "nCount <= remaining", "More delivery items announced than the stream holds", kSource);
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto pItem = std::make_unique<CDeliveryItem>();
        // Loaded before it joins the list, so the owner hears of it from push_back once its fields
        // are filled.
        pItem->Load(sh);
        push_back(std::move(pItem));
    }
}

unsigned CDeliveryItemList::GetDiskSizeEstimate() const
{
    // Starts with the 4 bytes of the count that Save writes.
    unsigned n = 4;
    for (const auto& pItem : m_Entries)
        n += pItem ? pItem->GetDiskSizeEstimate() : 0;
    return n;
}

unsigned CDeliveryItemList::GetMemSizeEstimate(bool bWithObject) const
{
    // The flag covers the list object alone; items are allocated separately and count in full
    // either way. Items with 10 and 20 bytes of text give 54 + 64 = 118, plus the list's own size
    // if asked for.
    unsigned n = bWithObject ? sizeof(*this) : 0;
    for (const auto& pItem : m_Entries)
        n += pItem ? pItem->GetMemSizeEstimate(true) : 0;
    return n;
}
