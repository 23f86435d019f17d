// The browse history dialog: the items visited that still exist, once each,
// the most recent visit first.
#include "selector/SelectorWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "selector/BrowseHistoryDlg.h"

#include <algorithm>

// Both times must be valid for the comparison to mean anything; equal times count as unchanged.
bool CSelectorWnd::IsChangedSinceCreated(const CElement& elem) const
{
    const COleDateTime& modified = elem.GetModificationTime();
    return m_timeCreated.GetStatus() == COleDateTime::valid && modified.GetStatus() == COleDateTime::valid &&
           modified > m_timeCreated;
}

void CSelectorWnd::OnBrowseHistory()
{
    if (!m_pQBX)
        return;
    CBrowseHistoryDlg dlg;
    std::vector<CQBXID> ids;
    for (const CQBXID& id : GetBrowseHistory()) {
        // An id whose node is gone or is no element is skipped in all four lists, which keeps them
        // in step. If the second of five visits is gone, choice 1 is the third visit, and ids
        // gives the right item.
        const auto* pElem = dynamic_cast<const CElement*>(m_pQBX->GetNodeByID(id, true, false));
        if (!pElem)
            continue;
        ids.push_back(id);
        std::string caption = pElem->GetTextForDisplayCaption(true);
        std::replace(caption.begin(), caption.end(), '\t', ' ');
        dlg.m_captions.push_back(caption);
        dlg.m_changed.push_back(IsChangedSinceCreated(*pElem));
        dlg.m_icons.push_back(GetElementIcon(pElem));
    }
    // The choice is checked against the list, so OK with nothing chosen moves nowhere.
    if (dlg.DoModal() == IDOK && dlg.m_nChosen >= 0 && dlg.m_nChosen < static_cast<int>(ids.size()))
        MakeCurrent(ids[static_cast<std::size_t>(dlg.m_nChosen)], true);
}
