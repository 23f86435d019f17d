/*
 * Carries e-mail filters, group deliveries and grid headers between the old archive format and the
 * current document. Serialize reads or writes an old record in the layout of the archive's
 * version, CreateCurrentElement makes the matching node and ConvertOut copies the fields into it.
 * Links to other nodes wait for ConvertOutElementReferences, which finds the nodes through the
 * shared ConvertMap and so needs them to be converted first. For filters and groups, ConvertIn
 * goes the other way and fills the old record from a node. A grid header differs in that its
 * settings end up in the parent node's header.
 */
#include "components/converter/elements/FilterData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/MailTexts.h"
#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/tree/GridHeader.h"
#include "platform/logbook/logbook.h"
#include "plaintools/EMailUtils.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace old_qb {

// VERSIONABLE_SCHEMA lets Serialize accept records of older schemas and branch on them. The
// filter's 3 must stay equal to kFilterSchema.
QBX_IMPLEMENT_SERIAL(CEMailFilterData, CCollectionData, VERSIONABLE_SCHEMA | 3)
QBX_IMPLEMENT_SERIAL(CGroupDeliveryData, CDeliveryData, VERSIONABLE_SCHEMA | 7)
QBX_IMPLEMENT_SERIAL(CGridHeaderData, CCollectionData, 0)

namespace {

// Taken as the schema from version 90 on, where the archive is not asked for one.
constexpr UINT kFilterSchema = 3;

// The filter's match-part bits and the current flags they stand for.
constexpr std::pair<int, unsigned long> kMatchParts[] = {
    {0, CEmailFilterNode::FF_TEST_TO},       {1, CEmailFilterNode::FF_TEST_FROM},
    {2, CEmailFilterNode::FF_TEST_SUBJECT},  {3, CEmailFilterNode::FF_TEST_CC},
    {4, CEmailFilterNode::FF_TEST_REPLY_TO}, {5, CEmailFilterNode::FF_TEST_BODY}};

// The bit number must be from 0 to 31, as a longer shift of a 32-bit value is undefined.
bool Bit(DWORD word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

void SetBit(DWORD& word, int bit, bool on)
{
    word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

// The current node made from the old item, loaded; null when none was.
template <class Node>
Node* ConvertedNode(CQBX& doc, const CElementData* pElement)
{
    // Null also comes back when the node found is of another type than Node, so callers need only
    // one test.
    CQBXID id;
    if (!GetConverterParameters().ConvertMap.GetNodeID(pElement, id) || id.IsNull())
        return nullptr;
    auto* pNode = dynamic_cast<Node*>(doc.GetNodeByID(id, true, false));
    if (pNode)
        pNode->MakeSureLoaded();
    return pNode;
}

// Walks the tree and keeps two best matches: one by default address, one by any address of the
// delivery. Both are passed along by reference, so a find in one branch limits what later branches
// can replace.
void FindIn(const CElementData& element, const std::string& address, bool bAddressBookOnly,
            const CDeliveryData*& byDefault, const CDeliveryData*& byList)
{
    const auto* pDelivery = dynamic_cast<const CDeliveryData*>(&element);
    // A delivery counts only if it has a parent and was itself converted. The priority must be
    // strictly higher, so of two equal ones the first in file order stays. One that does not beat
    // byDefault is skipped altogether, since a list match could not win against it anyway.
    if (pDelivery && element.parent && GetConverterParameters().ConvertMap.Contains(pDelivery) &&
        (!bAddressBookOnly || Bit(pDelivery->m_dwDeliveryFlags, 1)) &&
        (!byDefault || pDelivery->m_nSortingPriority > byDefault->m_nSortingPriority)) {
        if (EqualsNoCase(pDelivery->GetDefaultAddress(), address)) {
            byDefault = pDelivery;
        } else if ((!byList || pDelivery->m_nSortingPriority > byList->m_nSortingPriority) &&
                   pDelivery->HasAddress(address)) {
            byList = pDelivery;
        }
    }
    if (const auto* pCollection = dynamic_cast<const CCollectionData*>(&element)) {
        // The file's order: the child array holds the last record first.
        for (int i = pCollection->GetChildCount() - 1; i >= 0; --i) {
            if (const CElementData* pChild = pCollection->GetChild(i))
                FindIn(*pChild, address, bAddressBookOnly, byDefault, byList);
        }
    }
}

}  // namespace

const CDeliveryData* FindDeliveryByAddress(const CElementData& root, const std::string& address, bool bAddressBookOnly)
{
    const CDeliveryData* byDefault = nullptr;
    const CDeliveryData* byList = nullptr;
    FindIn(root, address, bAddressBookOnly, byDefault, byList);
    // A default address wins over a list match whatever the priorities: a default match of
    // priority 3 is returned before a list match of priority 5. The result is null when neither
    // was found.
    return byDefault ? byDefault : byList;
}

// ---- The e-mail filter -----------------------------------------------------------------------

CEMailFilterData::CEMailFilterData()
{
    // The class name makes plain that this class's own version runs; a derived override would not
    // be called from a constructor.
    CEMailFilterData::ResetCollection();
}

// These values matter for old records: Serialize leaves a field alone when the version lacks it,
// so the priority stays 5 below schema 3 and the confirmation 1 below version 82. ConvertIn only
// sets bits in the match parts and reply flags, so both must start at zero.
void CEMailFilterData::ResetCollection()
{
    m_nMatchType = 0;
    m_dwMatchParts = 0;
    m_dwReplyForward = 0;
    m_nSortingPriority = 5;
    m_nNewMessageAction = 0;
    m_nTodoTimeout = 0;
    m_nTodoTimeoutCopy = 0;
    m_nSendConfirmation = 1;
    m_dwFilterFlags = 0;
}

// Loading and storing must keep the same field order and version tests, because the archive has no
// field names and one field too many shifts all that follow.
void CEMailFilterData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    // A cancelled conversion stops before this class's own fields are read or written.
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CEMailFilterData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CEMailFilterData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        // Bits 0 to 7 hold the match type, 8 the match-case flag, 9 action 0, 10 to 13 the
        // priority, 14 the second-match flag and 15 action 3. Type 1 with match case, action 0 and
        // priority 5 gives 0x1701. The priority has four bits, so only 0 to 15 survive.
        WORD packed = static_cast<WORD>(m_nMatchType & 0xFF);
        packed |= static_cast<WORD>((m_dwFilterFlags & 1u) << 8);
        packed |= static_cast<WORD>(m_nNewMessageAction == 0 ? 1u << 9 : 0);
        packed |= static_cast<WORD>((static_cast<unsigned>(m_nSortingPriority) & 15u) << 10);
        packed |= static_cast<WORD>(Bit(m_dwFilterFlags, 1) ? 1u << 14 : 0);
        packed |= static_cast<WORD>(m_nNewMessageAction == 3 ? 1u << 15 : 0);
        ar << m_dwMatchParts << packed << m_strRuleText << m_dwReplyForward << m_strReplyText << m_strRecipients;
        // The packed word can tell only actions 0 and 3 from the others. From version 81 the exact
        // number follows as a field of its own.
        if (v >= 81)
            ar << static_cast<DWORD>(m_nNewMessageAction);
        // The flag and the timeout exist in version 79 and again from 81, but not in 80.
        if (v >= 81 || v == 79)
            ar << static_cast<DWORD>(Bit(m_dwFilterFlags, 2) ? 1 : 0) << static_cast<DWORD>(m_nTodoTimeout);
        if (v >= 82)
            ar << static_cast<DWORD>(m_nSendConfirmation);
    } else {
        // The schema decides how much of an older record is there. Only the test for schema 1
        // changes which bytes are read; the tests for 2 and 3 decide whether bits of the packed
        // word already read have a meaning.
        const UINT schema = v >= 90 ? kFilterSchema : ar.GetObjectSchema();
        WORD packed = 0;
        ar >> m_dwMatchParts >> packed >> m_strRuleText;
        m_nMatchType = packed & 0xFF;
        SetBit(m_dwFilterFlags, 0, Bit(packed, 8));
        if (schema >= 2) {
            // Bit 15 is tested before bit 9. With neither set the action becomes 2, so an action 1
            // stored below version 81 comes back as 2.
            m_nNewMessageAction = Bit(packed, 15) ? 3 : (Bit(packed, 9) ? 0 : 2);
            SetBit(m_dwFilterFlags, 1, Bit(packed, 14));
        }
        if (schema >= 3)
            m_nSortingPriority = (packed >> 10) & 15;
        if (schema >= 1)
            ar >> m_dwReplyForward >> m_strReplyText >> m_strRecipients;
        DWORD value = 0;
        if (v >= 81) {
            ar >> value;
            // Replaces the action guessed from the packed word with the exact one.
            m_nNewMessageAction = static_cast<int>(value);
        }
        if (v >= 81 || v == 79) {
            DWORD flag = 0;
            ar >> flag >> value;
            SetBit(m_dwFilterFlags, 2, flag != 0);
            m_nTodoTimeout = static_cast<int>(value);
            m_nTodoTimeoutCopy = m_nTodoTimeout;
        }
        if (v >= 82) {
            ar >> value;
            m_nSendConfirmation = static_cast<int>(value);
        }
    }
    QBX_CONVLOG("Starting CAutoConfirmDelivery::SerializeData");
    // Both directions test the same version, so older records go straight on to the sound data.
    if (v >= 88) {
        if (ar.IsStoring())
            ar << m_bAutoConfirmDelivery;
        else
            ar >> m_bAutoConfirmDelivery;
    }
    QBX_CONVLOG("Finished CAutoConfirmDelivery::SerializeData");
    CSoundConfirmation::Serialize(ar);
    QBX_CONVLOG("Finished CEMailFilterData::Serialize");
}

HRESULT CEMailFilterData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    // ConvertOut casts to CEmailFilterNode and fails for another class, so the node type here must
    // match it.
    return CreateCurrentNode(doc, NT_EMAIL_FILTER, pNode);
}

// Each group of settings is applied only while hr is still a success. A value out of range gives
// E_FAIL, but what was set before it stays in the node.
HRESULT CEMailFilterData::ConvertOut(CQBX& doc, CElement* pElement)
{
    auto* pNode = dynamic_cast<CEmailFilterNode*>(pElement);
    if (!pNode) {
        QBX_CONVLOG("dynamic_cast failed in CEMailFilterData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CEMailFilterData::ConvertOutEMailFilterData");
    HRESULT hr = CCollectionData::ConvertOut(doc, pElement);
    if (SUCCEEDED(hr)) {
        pNode->SetText(m_strRuleText);
        pNode->SetReplyText(m_strReplyText);
        // Only 0 and 1 are known: 0 accepts a message when the test is true, 1 when it is not.
        if (m_nMatchType == 0 || m_nMatchType == 1) {
            pNode->SetFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE, m_nMatchType == 0);
        } else {
            QBX_CONVLOG("Unknown Match Type!");
            hr = E_FAIL;
        }
        if (SUCCEEDED(hr)) {
            // Match parts are switched on or off explicitly, while the reply and forward flags
            // below are only ever switched on.
            for (const auto& [bit, flag] : kMatchParts)
                pNode->SetFilterFlag(flag, Bit(m_dwMatchParts, bit));
            if (Bit(m_dwReplyForward, 0))
                pNode->SetFilterFlag(CEmailFilterNode::FF_REPLY, true);
            if (Bit(m_dwReplyForward, 1))
                pNode->SetFilterFlag(CEmailFilterNode::FF_FORWARD, true);
            pNode->SetSortingPriority(static_cast<std::int16_t>(m_nSortingPriority & 0xFFFF));
            // The current actions count from 1, the old ones from 0: an old 3 becomes 4, and
            // ConvertIn takes the 1 off again. The range is checked first so that the cast gives a
            // known action.
            if (m_nNewMessageAction >= 0 && m_nNewMessageAction <= 3) {
                pNode->SetActionForNewMessages(
                    static_cast<CEmailContainer::NEW_MESSAGE_ACTION>(m_nNewMessageAction + 1));
            } else {
                QBX_CONVLOG("Unknown ActionForNewMessages!");
                hr = E_FAIL;
            }
        }
        if (SUCCEEDED(hr)) {
            pNode->SetTodoTimeout(m_nTodoTimeout);
            if (m_nSendConfirmation >= 0 && m_nSendConfirmation <= 2) {
                pNode->SetSendConfirmation(static_cast<CEmailContainer::CONFIRMATION_REQUEST>(m_nSendConfirmation));
            } else {
                QBX_CONVLOG("Unknown Send Confirmation type!");
                hr = E_FAIL;
            }
        }
        if (SUCCEEDED(hr)) {
            pNode->SetFilterFlag(CEmailFilterNode::FF_MATCH_CASE, Bit(m_dwFilterFlags, 0));
            pNode->SetFilterFlag(CEmailFilterNode::FF_SECOND_MATCH, Bit(m_dwFilterFlags, 1));
            pNode->SetAutoConfirmDelivery(m_bAutoConfirmDelivery != 0);
            // The sound settings come last, and their result becomes the result of the whole
            // conversion.
            hr = CSoundConfirmation::ConvertOut(doc, *pNode);
            if (FAILED(hr))
                QBX_CONVLOG("CSoundConfirmation::ConvertOu failed!");
        } else {
            QBX_CONVLOG("CAutoConfirmDelivery::ConvertOut failed!");
            QBX_CONVLOG("CSoundConfirmation::ConvertOu failed!");
        }
    }
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CEMailFilterData::ConvertOutEMailFilterData"
                               : "Failed CEMailFilterData::ConvertOutEMailFilterData"));
    return hr;
}

// The recipients are looked up among the document's deliveries, so those must be there before this
// runs. The result is 1 even when the filter has no node of its own.
int CEMailFilterData::ConvertOutElementReferences(CQBX& doc)
{
    GetConverterParameters().ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseReferences);
    const std::string text = ConvertAddressList(m_strRecipients);
    if (auto* pNode = ConvertedNode<CEmailFilterNode>(doc, this))
        pNode->GetForwardRecipients().FillFrom(text, doc.GetDeliveries());
    return 1;
}

HRESULT CEMailFilterData::ConvertIn(CQBX& doc, CNode* pElement)
{
    QBX_CONVLOG("CEMailFilterData::ConvertIn");
    const HRESULT hr = CCollectionData::ConvertIn(doc, pElement);
    auto* pNode = dynamic_cast<CEmailFilterNode*>(pElement);
    if (!pNode)
        return hr;
    // The node's content has to be loaded before the getters below are used.
    pNode->MakeSureLoaded();
    m_strRuleText = pNode->GetText();
    m_strReplyText = pNode->GetReplyText();
    m_strRecipients.clear();
    pNode->GetForwardRecipients().CopyTo(m_strRecipients);
    m_nMatchType = pNode->IsFilterFlag(CEmailFilterNode::FF_ACCEPT_ON_TRUE) ? 0 : 1;
    // Bits are only added here, so the record should come fresh from ResetCollection.
    for (const auto& [bit, flag] : kMatchParts) {
        if (pNode->IsFilterFlag(flag))
            SetBit(m_dwMatchParts, bit, true);
    }
    if (pNode->IsFilterFlag(CEmailFilterNode::FF_REPLY))
        SetBit(m_dwReplyForward, 0, true);
    if (pNode->IsFilterFlag(CEmailFilterNode::FF_FORWARD))
        SetBit(m_dwReplyForward, 1, true);
    m_nSortingPriority = pNode->GetSortingPriority();
    const int action = pNode->GetActionForNewMessages();
    // The reverse of the shift in ConvertOut: 1 to 4 become 0 to 3. Another value leaves the old
    // action as it was.
    if (action >= 1 && action <= 4)
        m_nNewMessageAction = action - 1;
    else
        QBX_ASSERT(FALSE);
    m_nTodoTimeout = pNode->GetTodoTimeout();
    const int confirmation = pNode->GetSendConfirmation();
    // The numbers are the same on both sides; one outside 0 to 2 leaves the earlier setting in
    // place.
    if (confirmation >= 0 && confirmation <= 2)
        m_nSendConfirmation = confirmation;
    SetBit(m_dwFilterFlags, 0, pNode->IsFilterFlag(CEmailFilterNode::FF_MATCH_CASE));
    SetBit(m_dwFilterFlags, 1, pNode->IsFilterFlag(CEmailFilterNode::FF_SECOND_MATCH));
    m_bAutoConfirmDelivery = pNode->IsAutoConfirmDelivery() ? 1 : 0;
    CSoundConfirmation::ConvertIn(doc, *pNode);
    return hr;
}

// ---- The group delivery -----------------------------------------------------------------------

void CGroupDeliveryData::Serialize(CArchive& ar)
{
    CDeliveryData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CGroupDeliveryData::Serialize");
        return;
    }
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        ar << m_strMembers;
        // Layouts before version 77 have three member strings. All members go into the first, and
        // two empty ones fill the places the reader expects.
        if (v < 77)
            ar << std::string() << std::string();
        ar << static_cast<DWORD>(m_bSingleMessage & 1u);
        return;
    }
    ar >> m_strMembers;
    if (v < 77) {
        // Joins the extra strings of the old layout into one list: "a", "b" and an empty string
        // give "a; b".
        for (int i = 0; i < 2; ++i) {
            std::string more;
            ar >> more;
            if (!more.empty())
                m_strMembers += "; " + more;
        }
    }
    DWORD single = 0;
    ar >> single;
    m_bSingleMessage = single & 1u;
}

HRESULT CGroupDeliveryData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_GROUP_DELIVERY, pNode);
}

// Copies the group's own fields and splits the member text into m_Members. The nodes behind the
// members are linked later, in ConvertOutElementReferences. The members point into the old tree,
// which must therefore live until then.
HRESULT CGroupDeliveryData::ConvertOut(CQBX& doc, CElement* pElement)
{
    auto* pNode = dynamic_cast<CGroupDeliveryNode*>(pElement);
    if (!pNode) {
        QBX_CONVLOG("dynamic_cast failed in CGroupDeliveryData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CGroupDeliveryData::ConvertOutGroupDelivery");
    // Calls the collection's version directly and not that of CDeliveryData, so the delivery
    // fields a group uses are copied one by one below.
    const HRESULT hr = CCollectionData::ConvertOut(doc, pElement);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import for CGroupDeliveryData::ConvertOutGroupDelivery");
        return hr;
    }
    pNode->SetName(m_strFirstName);
    pNode->SetNotes(m_strNotes);
    pNode->SetIncludeToAB((m_dwDeliveryFlags & DF_INCLUDE_TO_AB) != 0);
    pNode->SetSingleMessageFlag(m_bSingleMessage != 0);
    // Without this a second conversion of the same record would list the members twice.
    m_Members.clear();
    const std::string text = ConvertAddressList(m_strMembers);
    const CElementData& root = *GetRoot();
    // The cursor points into "text", which must stay unchanged during the loop. An empty list
    // gives a null cursor and no pass at all, and a null "next" ends the loop.
    for (const char* cursor = text.empty() ? nullptr : text.c_str(); cursor;) {
        QBX_CONVLOG("Converting " << cursor);
        Member member;
        const char* next = nullptr;
        member.address = GetAddress(cursor, member.name, &next, true);
        // Must come before the test for an empty address, or the "continue" would parse the same
        // entry forever.
        cursor = next;
        if (member.address.empty())
            continue;
        // May be null: an address without a delivery is still kept as a plain member. Passing
        // false lets deliveries outside the address book match too.
        member.pDelivery = FindDeliveryByAddress(root, member.address, false);
        m_Members.push_back(std::move(member));
    }
    QBX_CONVLOG("Finished CGroupDeliveryData::ConvertOutGroupDelivery");
    return hr;
}

int CGroupDeliveryData::ConvertOutElementReferences(CQBX& doc)
{
    CConverterParameters& params = GetConverterParameters();
    params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseReferences);
    // A group that was not converted has nothing to link and counts as done with 1; one that is in
    // the map but whose node cannot be had gives 0.
    if (!params.ConvertMap.Contains(this))
        return 1;
    auto* pNode = ConvertedNode<CGroupDeliveryNode>(doc, this);
    if (!pNode)
        return 0;
    for (const Member& member : m_Members) {
        auto item = std::make_unique<CDeliveryItem>();
        item->SetEmail(member.address.c_str());
        item->SetName(member.name.c_str());
        // Kind 0 stays for a plain address. A member with a converted delivery gets that node's
        // ID, and its node type as the kind if the node is found.
        item->SetKind(0);
        CQBXID id;
        if (member.pDelivery && params.ConvertMap.GetNodeID(member.pDelivery, id) && !id.IsNull()) {
            item->SetItemID(id);
            if (const CNode* pDelivery = doc.GetNodeByID(id, true, false))
                item->SetKind(static_cast<std::int32_t>(pDelivery->GetNodeType()));
        }
        // The list takes ownership of the item. Items are added to those already there, so this
        // should run once for each node.
        pNode->GetRecipients().push_back(std::move(item));
    }
    return 1;
}

HRESULT CGroupDeliveryData::ConvertIn(CQBX& doc, CNode* pElement)
{
    const HRESULT hr = CCollectionData::ConvertIn(doc, pElement);
    auto* pNode = dynamic_cast<CGroupDeliveryNode*>(pElement);
    if (!pNode)
        return hr;
    QBX_CONVLOG("CGroupDeliveryData::ConvertInGroupDelivery");
    pNode->MakeSureLoaded();
    m_strFirstName = pNode->GetName();
    m_strNotes = pNode->GetNotes();
    // Changes only the address-book bit and keeps the other delivery flags.
    m_dwDeliveryFlags = pNode->GetIncludeToAB() ? (m_dwDeliveryFlags | DF_INCLUDE_TO_AB)
                                                : (m_dwDeliveryFlags & ~DF_INCLUDE_TO_AB);
    m_bSingleMessage = pNode->GetSingleMessageFlag() ? 1 : 0;
    m_strMembers.clear();
    pNode->GetRecipients().CopyTo(m_strMembers);
    QBX_CONVLOG("CGroupDeliveryData::ConvertInGroupDelivery end");
    return S_OK;
}

// ---- The grid header ---------------------------------------------------------------------------

void CGridHeaderData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CGridHeaderData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CGridHeaderData::Serialize");
    if (ar.IsStoring())
        ar << m_strColumns << m_nMaxColumnLength;
    else
        ar >> m_strColumns >> m_nMaxColumnLength;
    QBX_CONVLOG("Finished CGridHeaderData::Serialize");
}

HRESULT CGridHeaderData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_GRID_HEADER, pNode);
}

// Reads the caption as a list split at '|' or tab, where '-' before a name hides the column and
// '+' or no sign shows it. With "From|-Date|+Size", From and Size are shown and Date is hidden; a
// column not listed is hidden too. Names must match in case.
bool GridCaptionShowsColumn(const std::string& caption, const std::string& column)
{
    // Without this an empty name would match an empty entry, as between the bars of "a||b".
    if (column.empty())
        return false;
    bool shown = false;
    std::size_t start = 0;
    // The last entry sets "end" to the caption's size, so "start" becomes one more and the loop
    // ends. An empty caption gets one pass with an empty entry.
    while (start <= caption.size()) {
        std::size_t end = caption.find_first_of("|\t", start);
        if (end == std::string::npos)
            end = caption.size();
        std::string entry = caption.substr(start, end - start);
        const std::size_t first = entry.find_first_not_of(' ');
        const std::size_t last = entry.find_last_not_of(' ');
        entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
        bool on = true;
        if (!entry.empty() && (entry[0] == '+' || entry[0] == '-')) {
            on = entry[0] == '+';
            entry.erase(0, 1);
        }
        // There is no early exit, so when a name occurs twice the later entry decides.
        if (entry == column)
            shown = on;
        start = end + 1;
    }
    return shown;
}

HRESULT CGridHeaderData::ConvertOut(CQBX& doc, CElement* pNode)
{
    if (!dynamic_cast<CGridHeaderNode*>(pNode)) {
        QBX_CONVLOG("dynamic_cast failed in CGridHeaderData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CGridHeaderData::ConvertOut");
    const HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    // The columns belong to the parent's grid header, not to this node. Without a parent element
    // the step is left out and the result stays that of the base conversion.
    if (auto* pParent = dynamic_cast<CElement*>(pNode->GetParent()); pParent && SUCCEEDED(hr)) {
        CGridHeader& header = pParent->GetGridHeader();
        // The names are copied first, so that the header's column list is not being walked while
        // SetVisibleColumn works on the header.
        std::vector<std::string> names;
        for (const CGridColumn& column : header.GetColumns())
            names.push_back(column.GetName());
        for (const std::string& name : names)
            header.SetVisibleColumn(name, GridCaptionShowsColumn(m_strCaption, name));
    }
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CGridHeaderData::ConvertOut" : "Failed CGridHeaderData::ConvertOut"));
    return hr;
}

}  // namespace old_qb
