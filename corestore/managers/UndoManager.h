// CUndoManager: the document's undo records. Not built yet: it records
// nothing, so there is nothing to empty; it follows the events as a
// receiver. The thread that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"
#include "corestore/tree/QBXID.h"

namespace Undo {
enum UndoAction : std::int32_t;
}

class CUndoManager : public CQBEventReceiver, public CQBXObjBase {
public:
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override {}
    // Forgets every record.
    void ClearAll() {}
    // Would add a record of the action with the item (and a second one) to
    // the open step; there is nothing to undo with yet.
    void Add(Undo::UndoAction, const CQBXID&, const CQBXID*) {}
};
