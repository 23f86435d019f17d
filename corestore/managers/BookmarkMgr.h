// CBookmarkMgr: the per-document manager of bookmarks, stream
// "BOOKMARKS" (save mode 2). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

class CBookmarkMgr : public CKeptStreamManager {
public:
    CBookmarkMgr() : CKeptStreamManager(SP_BOTH_FILES, "BOOKMARKS") {}
};
