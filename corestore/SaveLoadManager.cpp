/*
 * CloseFile does not return false: a null or closed file gives true, an open one ends in a
 * CQBXException.
 */
#include "corestore/SaveLoadManager.h"

#include "corestore/FileNode.h"
#include "corestore/Raise_p.h"

bool CSaveLoadManager::CloseFile(CFileNode* pFile, bool, bool, bool)
{
    if (!pFile || !pFile->IsOpen())
        return true;
    corestore::Raise("!pFile->IsOpen()", "Closing an open data file is not available", "SaveLoadManager",
                     __LINE__);
}
