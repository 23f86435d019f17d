/*
 * Answers afresh on each call from the default context's present filter, so nothing here needs
 * updating.
 */
#include "corestore/managers/DefaultFilter.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"

namespace contexts {

const CQBFilter* GetDefaultFolderFilter(CQBX* pQBX)
{
    // GetDefaultContext would not do: it may create a context and mark the manager changed.
    const CQBXContext* pContext = pQBX ? pQBX->GetContextManager().FindDefaultContext() : nullptr;
    if (!pContext || !pContext->IsFiltering())
        return nullptr;
    const CQBFilter* pFilter = pQBX->GetFilterManager().GetFilter(pContext->GetFilterID());
    return pFilter && pFilter->GetType() == CQBFilter::FT_FOLDER ? pFilter : nullptr;
}

}  // namespace contexts
