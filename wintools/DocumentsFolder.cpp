#include "wintools/DocumentsFolder.h"

#include "utils/common/ProgramFolders.h"

std::string GetQBDocumentsDirectory()
{
    return GetAssertFileDirectory();
}
