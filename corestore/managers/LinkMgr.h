// CLinkMgr: the per-document manager of links: chains of linked items, stream
// "LINKS" (save mode 2). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CLinkMgr : public CKeptStreamManager {
public:
    CLinkMgr() : CKeptStreamManager(SP_BOTH_FILES, "LINKS") {}
};
