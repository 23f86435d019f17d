// CReplyNotes: the per-document manager of reply notes, stream
// "REPLYNOTES" (save mode 0). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/ElementPropertyManager.h"

class CReplyNotes : public CKeptStreamManager {
public:
    CReplyNotes() : CKeptStreamManager(SP_PARENT_FILE, "REPLYNOTES") {}
};
