// CRubberStamps: the per-document manager of rubber stamps: items that stamp others, stream
// "STAMPS" (save mode 0). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CRubberStamps : public CKeptStreamManager {
public:
    CRubberStamps() : CKeptStreamManager(SP_PARENT_FILE, "STAMPS") {}
};
