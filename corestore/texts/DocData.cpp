/*
 * Forwards the copy to the owned text, raising first when there is none.
 */
#include "corestore/texts/DocData.h"

#include "corestore/Raise_p.h"

bool CDocDataOwner::CopyDocData(const CDocData& other)
{
    CDocData* pDocData = GetDocData();
    corestore::RaiseUnless(pDocData != nullptr, "NULL != pDocData", "DocData");
    return pDocData->Copy(other);
}
