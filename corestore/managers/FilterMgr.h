// CFilterMgr: the per-document manager of filters of the contexts, stream
// "FILTERS" (save mode 2). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CFilterMgr : public CKeptStreamManager {
public:
    CFilterMgr() : CKeptStreamManager(SP_BOTH_FILES, "FILTERS") {}
};
