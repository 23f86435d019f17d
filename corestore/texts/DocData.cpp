#include "corestore/texts/DocData.h"

#include "corestore/Raise_p.h"

bool CDocDataOwner::CopyDocData(const CDocData& other)
{
    CDocData* pDocData = GetDocData();
    if (!pDocData)
        corestore::Raise("NULL != pDocData", nullptr, "DocData", __LINE__);
    return pDocData->Copy(other);
}
