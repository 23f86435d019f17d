// CNumberManager: the per-document manager of numbers: how items number their children, stream
// "NUMBERS" (save mode 1). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CNumberManager : public CKeptStreamManager {
public:
    CNumberManager() : CKeptStreamManager(SP_OWN_FILE, "NUMBERS") {}
};
