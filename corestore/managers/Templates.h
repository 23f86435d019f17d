// CTemplates: the per-document manager of templates: items marked as templates, stream
// "TEMPLATES" (save mode 0). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CTemplates : public CKeptStreamManager {
public:
    CTemplates() : CKeptStreamManager(SP_PARENT_FILE, "TEMPLATES") {}
};
