// CFolderMgr: the per-document manager of search folders, stream
// "FOLDERS" (save mode 0). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CFolderMgr : public CKeptStreamManager {
public:
    CFolderMgr() : CKeptStreamManager(SP_PARENT_FILE, "FOLDERS") {}
};
