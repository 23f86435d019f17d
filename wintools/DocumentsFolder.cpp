/*
 * Passes the call straight on to GetAssertFileDirectory and keeps nothing itself.
 */
#include "wintools/DocumentsFolder.h"

#include "plaintools/ProgramFolders.h"

std::string GetQBDocumentsDirectory()
{
    return GetAssertFileDirectory();
}
