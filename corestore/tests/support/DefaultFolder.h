// Makes the document's default context show a search folder that holds the
// given items.
#pragma once

#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"

#include <vector>

namespace testsupport {

inline void ShowFolderOf(CQBX& doc, const std::vector<const CNode*>& items)
{
    CQBFilter* pFilter = doc.GetFilterManager().CreateFilter();
    for (const CNode* pItem : items)
        pFilter->AddNode(pItem->GetID());
    // (An added item makes a filter manual.)
    pFilter->SetType(CQBFilter::FT_FOLDER);
    CQBXContext* pContext = doc.GetContextManager().GetDefaultContext();
    pContext->SetFilterID(pFilter->GetID());
    pContext->SetFiltering(true);
}

}  // namespace testsupport
