// How the items offer themselves to a search: the element's walk into the
// search list and its filling of a key, and the texts each kind offers.
#include "corestore/Raise_p.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/search/SearchFilter.h"
#include "corestore/search/SearchKey.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeCollection.h"

// True from the key ends the filling early, so the order decides what is fetched: body, caption,
// times, then size. Each value is fetched only if the key needs it, which spares the size estimate
// in a search that does not ask for it.
bool CElement::FillSearchKey(CSearchKey& key)
{
    if (key.m_bNeedText && FillSearchKeyBody(key))
        return true;
    if (key.m_bNeedCaption && key.AddSearchText(GetCaptionForSearch()))
        return true;
    if (key.IsNeedItemCreationTime() && key.AddSearchCreationTime(GetCreationTime()))
        return true;
    if (key.IsNeedItemModificationTime() && key.AddSearchModificationTime(GetModificationTime()))
        return true;
    if (key.IsNeedItemSize() && key.AddSearchItemSize(static_cast<int>(GetMemSizeEstimate(true))))
        return true;
    return false;
}

// For kinds that have no text of their own to offer. False lets FillSearchKey go on to the caption
// and the other values.
bool CElement::FillSearchKeyBody(CSearchKey&)
{
    return false;
}

// Returns the number of entries added for this item and those below it. A parent of -1 marks the
// base of the search, which is entered and searched whatever the scope says.
int CElement::AddToSearchFilter(CSearchFilter& scope, int parent)
{
    bool bBase = parent == -1;
    bool bSearched = bBase || scope.IsInSearchFilter(*this);
    bool bInside = bBase || scope.IsSearchInside(*this);
    const int children = GetChildrenAllCount();
    // An item outside the scope is entered only as the way to its children.
    if (!bSearched && !(bInside && children > 0))
        return 0;
    // The entry's index becomes the parent of the children's entries, so an item is added before
    // what lies below it. An outside item entered only as the way keeps its entry even when no
    // child follows, and then returns 1.
    int entry = scope.Add(parent, *this, bSearched);
    int count = 1;
    if (!bInside)
        return count;
    for (int i = 0; i < children; ++i)
        if (auto* child = dynamic_cast<CElement*>(GetNodeAll(i)))
            count += child->AddToSearchFilter(scope, entry);
    return count;
}

bool CNoteNode::FillSearchKeyBody(CSearchKey& key)
{
    // An encrypted note gives no text; its caption can still match, because FillSearchKey adds
    // that separately.
    if (IsEncrypted())
        return false;
    // A plain text already kept is used in place; otherwise it is fetched for this call.
    if (const std::string* kept = GetPlainTextPtr())
        return key.AddSearchText(*kept);
    return key.AddSearchText(GetPlainText());
}

bool CFileNode::FillSearchKeyBody(CSearchKey& key)
{
    // The path is what is searched, not the contents of the file.
    return key.AddSearchText(GetFilePath());
}

bool CLocalMailNode::FillSearchKeyBody(CSearchKey& key)
{
    return key.AddSearchText(GetFilePath());
}

// Each condition is one bit, counted from SET_EMAIL_INCOMING, which is therefore bit 0. Several
// can be set at once. A condition added here needs a constant no less than that one and at most 31
// above it.
unsigned CEmailNode::GetSearchEmailConditions() const
{
    unsigned conditions = 0;
    if (IsIncoming())
        conditions |= 1u << (SET_EMAIL_INCOMING - SET_EMAIL_INCOMING);
    if (IsWasRead())
        conditions |= 1u << (SET_EMAIL_READ - SET_EMAIL_INCOMING);
    if (IsWasSent())
        conditions |= 1u << (SET_EMAIL_SENT - SET_EMAIL_INCOMING);
    if (IsNewMail())
        conditions |= 1u << (SET_EMAIL_NEW - SET_EMAIL_INCOMING);
    return conditions;
}

bool CEmailNode::FillSearchKeyBody(CSearchKey& key)
{
    const CSearchFilter* scope = key.m_pSearchFilter;
    // Without a scope every part is allowed.
    auto allows = [&](int type) { return !scope || scope->IsInSearchFilter(type); };
    if (!allows(SET_EMAIL_ITEMS))
        return false;
    // The header switch governs the five address parts together: with it off, their own switches
    // have no effect. Subject and body do not depend on it.
    if (allows(SET_EMAIL_HEADER)) {
        if (allows(SET_EMAIL_FROM) && key.AddSearchText(*GetFromPtr()))
            return true;
        if (allows(SET_EMAIL_TO) && key.AddSearchText(GetTo()))
            return true;
        if (allows(SET_EMAIL_CC) && key.AddSearchText(*GetCCPtr()))
            return true;
        if (allows(SET_EMAIL_BCC) && key.AddSearchText(*GetBCCPtr()))
            return true;
        if (allows(SET_EMAIL_REPLY_TO) && key.AddSearchText(*GetReplyToPtr()))
            return true;
    }
    if (allows(SET_EMAIL_SUBJECT) && key.AddSearchText(GetSubject()))
        return true;
    // Encryption holds back only the body; addresses and subject have been offered by now.
    if (allows(SET_EMAIL_BODY) && !IsEncrypted())
        return key.AddSearchText(GetPlainText());
    return false;
}

// Shared by group deliveries and mail filters for their recipients. The first address or name that
// satisfies the key ends the list.
bool CDeliveryItemList::FillSearchKeyBody(CSearchKey& key) const
{
    for (const auto& pItem : m_Entries)
        if (key.AddSearchText(pItem->GetEmail()) || key.AddSearchText(pItem->GetName()))
            return true;
    return false;
}

bool CDeliveryNode::FillSearchKeyBody(CSearchKey& key)
{
    // Loaded first, since the texts read below belong to the node's loaded data.
    MakeSureLoaded_Const();
    // The list holds copies, so all seven texts are fetched before the first is tested.
    for (const std::string& text : {GetGreetingText(), GetEndingText(), GetNotes(), GetMailAccount(), GetTitle(),
                                    GetFirstName(), GetLastName()})
        if (key.AddSearchText(text))
            return true;
    for (const std::string& address : GetAddresses().GetStrings())
        if (key.AddSearchText(address))
            return true;
    return false;
}

bool CGroupDeliveryNode::FillSearchKeyBody(CSearchKey& key)
{
    MakeSureLoaded_Const();
    if (key.AddSearchText(GetNotes()) || key.AddSearchText(GetName()))
        return true;
    // The recipients come last, after the group's own notes and name.
    return GetRecipients().FillSearchKeyBody(key);
}

bool CEmailFilterNode::FillSearchKeyBody(CSearchKey& key)
{
    return key.AddSearchText(GetText()) || key.AddSearchText(GetReplyText()) ||
           GetForwardRecipients().FillSearchKeyBody(key);
}

int CFormBase::AddToSearchFilter(CSearchFilter& scope, int parent)
{
    // Must come before the base method, which reads the number of children at its start; children
    // not loaded by then would be left out of the search list.
    MakeSureLoadedDeep(false, 0);
    return CElement::AddToSearchFilter(scope, parent);
}

bool CFormBase::FillSearchKeyBody(CSearchKey& key)
{
    MakeSureLoaded();
    // A database form offers no text itself; its record nodes do so, each with its own row.
    // Another form has its values in record 0.
    return !IsDatabase() && FillSearchKeyBody_ByRecord(0, key);
}

bool CFormBase::FillSearchKeyBody_ByRecord(int iRecord, CSearchKey& key)
{
    MakeSureLoaded();
    // An empty field slot is skipped, and the first field that satisfies the key ends the record.
    for (int i = 0; i < GetCountField(); ++i)
        if (CDBField* pField = GetField(i); pField && pField->FillSearchKeyBody(iRecord, key))
            return true;
    return false;
}

// Adds the form's fields to the filter along with it. A database form in a document with at least
// one context is also switched to record mode and shown; otherwise the work ends with the fields.
void CFormBase::OnAddToFilterViaSearch(CQBFilter* pFilter)
{
    if (!pFilter)
        return;
    const CFilterData data(0);
    for (int i = 0; i < GetCountField(); ++i)
        if (const CDBField* pField = GetField(i))
            pFilter->AddNode(pField->GetID(), &data, true);
    CQBX* pQBX = GetQBX();
    if (!IsDatabase() || !pQBX || pQBX->GetContextManager().GetContextCount() == 0)
        return;
    m_bRecordMode = true;
    ShowCollectionInDefaultContext(0);
}

bool CDBRecordNode::FillSearchKeyBody(CSearchKey& key)
{
    MakeSureLoaded();
    CFormBase* pForm = GetForm();
    // Reads the fields through the form, with this node's row as the record number; a record
    // without a form offers nothing.
    return pForm && pForm->FillSearchKeyBody_ByRecord(GetRow(), key);
}

bool CDBField::FillSearchKeyBody(int iRecord, CSearchKey& key)
{
    MakeSureLoaded();
    // The field reads the scope to learn whether skip marks count: a marked field is left out only
    // if the scope honours them. A caller is therefore expected to give the key a search filter.
    if (!key.m_pSearchFilter)
        corestore::Assert("Key.m_pSearchFilter", "ElementSearch", __LINE__);
    else if (key.m_pSearchFilter->m_bHonourSkipSearch && GetSkipSearch())
        return false;
    return key.AddSearchText(GetDBValue(iRecord).GetCommonValue(false));
}

int CReportNode::AddToSearchFilter(CSearchFilter& scope, int parent)
{
    // Loads the report before its children are counted, as the form does, but without the deep
    // load.
    MakeSureLoaded();
    return CElement::AddToSearchFilter(scope, parent);
}

bool CReportNode::FillSearchKeyBody(CSearchKey& key)
{
    MakeSureLoaded();
    // The report's text is tried first, then the address parts, the subject and the marker.
    for (const std::string& text : {GetPlainText(), GetTo(), GetCC(), GetBCC(), GetSubject(), GetMarker()})
        if (key.AddSearchText(text))
            return true;
    return false;
}

bool CCalendarTaskNode::FillSearchKeyBody(CSearchKey& key)
{
    MakeSureLoaded();
    const CTask& task = GetTask();
    // Pointers to the task's own strings avoid copying them, so the getters must go on returning
    // references.
    for (const std::string* text : {&task.GetNote(), &task.GetMemo(), &task.GetLocation()})
        if (key.AddSearchText(*text))
            return true;
    return false;
}

int CCalendarNode::AddToSearchFilter(CSearchFilter& scope, int parent)
{
    // Loads deep first, so that the entries below the calendar are there when the base method
    // walks them.
    MakeSureLoadedDeep(false, 0);
    return CElement::AddToSearchFilter(scope, parent);
}
