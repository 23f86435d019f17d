// CDefaultTemplates: the per-document manager of the default template of
// each item kind, stream "DEFAULTTEMPLATES" (save mode 0). Its records are
// not read yet: it keeps the bytes of its stream per data file, writes them
// back unchanged and names no default template. Copied by value (the
// document hands out copies). The thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/NodeType.h"

class CDefaultTemplates : public CKeptStreamManager {
public:
    CDefaultTemplates() : CKeptStreamManager(SP_PARENT_FILE, "DEFAULTTEMPLATES") {}

    // The default template of the kind; the null identifier when none.
    CQBXID GetTemplateID(NODETYPE) const { return CQBXID(); }
};
