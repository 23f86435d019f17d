// CClipboardManager: the document's clipboard of items. Not built yet: it
// follows the events as a receiver and does nothing with them. The thread
// that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"

class CClipboardManager : public CQBEventReceiver, public CQBXObjBase {
public:
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override {}
};
