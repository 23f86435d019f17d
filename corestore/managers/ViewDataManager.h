// CViewDataManager: the per-document manager of the view state that
// attachments, calendars, databases and images keep outside the item,
// stream "ViewData" (save mode 0). Its records are not read yet: it keeps
// the bytes of its stream per data file and writes them back unchanged.
// The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/managers/ElementPropertyManager.h"

class CViewDataManager : public CContentOwner, public CKeptStreamManager {
public:
    CViewDataManager() : CKeptStreamManager(SP_PARENT_FILE, "ViewData") {}
    void OnContentChanged(QBX_NOTIFICATION, QBXNtf*) override {}
};
