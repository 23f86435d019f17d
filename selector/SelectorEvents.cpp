/*
 * Passes Selector events on to the registered recipients. Each Fire method hands Walk a small
 * function that makes one call, and only for the double click can a recipient's answer end the
 * round. The list holds plain pointers and deletes none, so a recipient has to be removed before
 * it is destroyed.
 */
#include "selector/SelectorEvents.h"

#include "platform/logbook/logbook.h"

#include <algorithm>

namespace {

// Calls f on each recipient of a copy of the list that is still registered
// when its turn comes (one removed by an earlier recipient is not called);
// stops when f answers true.
template <class F>
bool Walk(const std::list<CSelectorEvents*>& live, F f)
{
    const std::list<CSelectorEvents*> copy = live;
    for (CSelectorEvents* pR : copy) {
        // The search comes before the call, so a pointer removed meanwhile is compared but not
        // used. A recipient added during the round is not in the copy and first hears the next
        // event.
        if (std::find(live.begin(), live.end(), pR) != live.end() && f(pR))
            return true;
    }
    return false;
}

}  // namespace

void CSelectorEventInformer::AddRecipient(CSelectorEvents* pR)
{
    const bool bNew = std::find(m_listRecipients.begin(), m_listRecipients.end(), pR) == m_listRecipients.end();
    QBX_ASSERT(bNew);
    // A null pointer is left out without an assertion, so Walk needs no check for it.
    if (bNew && pR)
        m_listRecipients.push_back(pR);
}

void CSelectorEventInformer::RemoveRecipient(CSelectorEvents* pR)
{
    m_listRecipients.remove(pR);
}

void CSelectorEventInformer::FireCurrentNodeChanging(const CQBXID& id) const
{
    Walk(m_listRecipients, [&](CSelectorEvents* pR) { pR->CurrentNodeChanging(id); return false; });
}

void CSelectorEventInformer::FireCurrentNodeChanged(const CQBXID& id) const
{
    Walk(m_listRecipients, [&](CSelectorEvents* pR) { pR->CurrentNodeChanged(id); return false; });
}

void CSelectorEventInformer::FireNodeExpanded(const CQBXID& id) const
{
    Walk(m_listRecipients, [&](CSelectorEvents* pR) { pR->NodeExpanded(id); return false; });
}

void CSelectorEventInformer::FireSelectorCommand(SEL_COMMAND command, const CQBXID& id, void* pData) const
{
    Walk(m_listRecipients, [&](CSelectorEvents* pR) { pR->SelectorCommand(command, id, pData); return false; });
}

bool CSelectorEventInformer::FireElementDblClick(CElement* pElement) const
{
    // False also when nobody is registered.
    return Walk(m_listRecipients, [&](CSelectorEvents* pR) { return pR->ElementDblClick(pElement); });
}

void CSelectorEventInformer::FireReplaceID(const CQBXID& oldID, const CQBXID& newID) const
{
    Walk(m_listRecipients, [&](CSelectorEvents* pR) { pR->ReplaceID(oldID, newID); return false; });
}
