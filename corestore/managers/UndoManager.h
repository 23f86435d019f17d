// CUndoManager: the document's undo records. Not built yet: it records
// nothing, so there is nothing to empty; it follows the events as a
// receiver. The thread that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"

class CUndoManager : public CQBEventReceiver, public CQBXObjBase {
public:
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override {}
    // Forgets every record.
    void ClearAll() {}
};
