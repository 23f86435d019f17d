/*
 * Decides which items a search reads and which it descends into, fills the search list, and counts
 * what was left out for a text shown to the user. The scope answers two separate questions:
 * whether an item is searched itself, and whether its content is. Items may therefore fail one and
 * pass the other. The description asks the same two questions again over the tree below the base,
 * so its counts follow the scope's current settings. The scope must be set up before SetListData,
 * and that call must precede GetDescription.
 */
#include "corestore/search/SearchFilter.h"

#include "corestore/managers/FilterMgr.h"

#include "corestore/Raise_p.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeCollection.h"

// The view filter and the type set apply here but not in IsSearchInside, so an item left out by
// either can still be descended into.
bool CSearchFilter::IsInSearchFilter(const CElement& item) const
{
    if (!m_bPassBarriers && item.IsSearchBarrier())
        return false;
    if (m_pPrevFilter && !m_pPrevFilter->IsInFilter(item.GetID()))
        return false;
    int type = item.GetSearchElementType();
    if (m_bSearchForTypes && !m_setTypes.test(static_cast<std::size_t>(type)))
        return false;
    // An e-mail needs its own type in the set and also one condition that it has and the set
    // allows. Condition bits count from SET_EMAIL_INCOMING (33), so read (35) is bit 2: conditions
    // 0x4 pass with types 20 and 35 set, but fail with 20 and 36. Without a type limit, one of the
    // four conditions must still be present.
    if (type == SET_EMAIL) {
        unsigned conditions = item.GetSearchEmailConditions();
        auto holds = [&](int bit) {
            return (conditions & (1u << (bit - SET_EMAIL_INCOMING))) != 0 && IsInSearchFilter(bit);
        };
        return holds(SET_EMAIL_INCOMING) || holds(SET_EMAIL_READ) || holds(SET_EMAIL_SENT) || holds(SET_EMAIL_NEW);
    }
    return true;
}

bool CSearchFilter::IsInSearchFilter(int type) const
{
    if (!m_bSearchForTypes)
        return true;
    // Types from 0 to 38 are valid; a negative one becomes huge in the cast and raises too.
    return m_setTypes.test(static_cast<std::size_t>(type));
}

bool CSearchFilter::IsSearchInside(const CElement& item) const
{
    if (!m_bPassBarriers && item.IsSearchBarrier())
        return false;
    if (!m_bSearchRecycleBin && item.IsInRecycleBin())
        return false;
    if (m_bSearchInside && !m_setInside.test(static_cast<std::size_t>(item.GetSearchContentType())))
        return false;
    return true;
}

bool CSearchFilter::IsSearchInside(int contentType) const
{
    if (!m_bSearchInside)
        return true;
    return m_setInside.test(static_cast<std::size_t>(contentType));
}

// The parent is an index into the same list, which stays valid when the vector reallocates.
// SetaItem must have been called first.
int CSearchFilter::Add(int parent, const CElement& item, bool bSearched)
{
    corestore::RaiseUnless(m_pItems != nullptr, "m_pItems != NULL", "SearchFilter");
    CSearchItem entry;
    entry.m_iParent = parent;
    entry.m_id = item.GetID();
    entry.m_uFlags = bSearched ? std::uint32_t{CSearchItem::fSearched} : 0u;
    m_pItems->push_back(entry);
    return static_cast<int>(m_pItems->size()) - 1;
}

// --- Description ---------------------------------------------------------------------

void CSearchDescription::Clear()
{
    for (auto& count : m_aCount)
        count = 0;
}

// The scope is stored before the walk because Iterate reads it. Both pointers are kept, so scope
// and base must outlive their use here. A null base leaves every count at zero.
void CSearchDescription::SetListData(const CSearchFilter* scope, const CElement* base)
{
    m_pScope = scope;
    Clear();
    if (base)
        Iterate(*base);
    m_pBase = base;
}

// Recounts from another item with the scope already set; the base named in the text stays the
// same.
void CSearchDescription::GarbageSearchDescription(const CElement* item)
{
    Clear();
    if (item)
        Iterate(*item);
}

// Children are visited before the item is judged, so content below an excluded item is counted
// too. One item can raise two counters, one for each question.
void CSearchDescription::Iterate(const CElement& item)
{
    const CNodeCollection& children = item.GetChildren(0);
    for (long i = 0; i < children.GetCount(); ++i)
        if (const auto* child = dynamic_cast<const CElement*>(children.GetNode(i)))
            Iterate(*child);
    if (!m_pScope)
        return;
    if (!m_pScope->IsInSearchFilter(item)) {
        switch (item.GetSearchElementType()) {
        case SET_NOTE: ++m_aCount[Notes]; break;
        case SET_EMAIL_FILTER: ++m_aCount[EmailFilters]; break;
        case SET_FILE_LINK: ++m_aCount[FileLinks]; break;
        case SET_FORM: ++m_aCount[Forms]; break;
        case SET_EMAIL: ++m_aCount[Emails]; break;
        default: ++m_aCount[Items]; break;
        }
    }
    if (!m_pScope->IsSearchInside(item)) {
        if (!m_pScope->m_bPassBarriers && item.IsSearchBarrier()) {
            ++m_aCount[Barriers];
            // Ends this item only, so that a barrier is not counted again under its content type.
            return;
        }
        switch (item.GetSearchContentType()) {
        case SCT_OTHER: ++m_aCount[Topics]; break;
        case SCT_DELIVERY: ++m_aCount[Deliveries]; break;
        case SCT_GROUP_DELIVERY: ++m_aCount[GroupDeliveries]; break;
        case SCT_DATABASE: ++m_aCount[Databases]; break;
        case SCT_RECYCLE_BIN: ++m_aCount[RecycleBins]; break;
        case SCT_OPEN_FILE: ++m_aCount[Files]; break;
        case SCT_CLOSED_FILE: ++m_aCount[ClosedFiles]; break;
        case SCT_FILE_MANAGER: ++m_aCount[FileManagers]; break;
        case SCT_CALENDAR: ++m_aCount[Calendars]; break;
        default: ++m_aCount[Collections]; break;
        }
    }
}

std::string CSearchDescription::GetDescription() const
{
    corestore::RaiseUnless(m_pBase != nullptr, "m_pBase != NULL", "SearchDescription");
    std::string text = "Searching \"" + m_pBase->GetCaption() + "\"";
    if (m_pScope && m_pScope->IsSearchInPrevFilter())
        text += "\r    (WITHIN FILTER)";
    struct SPart {
        ECounter counter;
        const char* label;
    };
    // The table's order is the order in the text. Each label ends in a comma and a space, which
    // the trimming below relies on.
    static const SPart s_parts[] = {
        {Barriers, " Barrier(s), "},       {Files, " File(s), "},
        {OpenFiles, " Open File(s), "},    {ClosedFiles, " Closed File(s), "},
        {SharedFiles, " Shared File(s), "}, {EncryptedFiles, " Encrypted File(s), "},
        {FileManagers, " File Manager(s), "}, {Subfolders, " Subfolder(s), "},
        {FileLinks, " File Link(s), "},    {Topics, " Topic(s), "},
        {RecycleBins, " Recycle Bin(s), "}, {Deliveries, " Delivery(s), "},
        {GroupDeliveries, " Group Delivery(s), "}, {Emails, " Email(s), "},
        {EmailFilters, " Email Filter(s), "}, {Newsgroups, " Newsgroup(s), "},
        {Syncbases, " Syncbase(s), "},     {Collections, nullptr},
        {SubItems, " sub-item(s), "},      {Databases, " Database(s), "},
        {Forms, " Form(s), "},             {Grids, " Grid(s), "},
        {Calendars, " Calendar(s), "},     {Notes, " Note(s), "},
        {Items, " Item(s), "},
    };
    std::string parts;
    for (const auto& part : s_parts) {
        int count = m_aCount[part.counter];
        if (count <= 0)
            continue;
        if (part.label)
            parts += std::to_string(count) + part.label;
        else
            parts += "content of " + std::to_string(count) + " collection(s), ";
    }
    if (!parts.empty()) {
        // Drops the last separator: one barrier and two notes give "1 Barrier(s), 2 Note(s)".
        parts.resize(parts.size() - 2);
        text += "\rNot Searching " + parts;
    }
    return text;
}
