// CContextMgr: the document's manager of its named workspaces (contexts),
// which the tree windows borrow. Not built yet: it holds no context, so
// there is no default context and no context shows a search folder; it
// follows the events as a receiver and does nothing with them. The thread
// that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXObjBase.h"

class CQBXContext;

class CContextMgr : public CQBEventReceiver, public CQBXObjBase {
public:
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override {}
    // The default context, or null.
    CQBXContext* GetDefaultContext() const { return nullptr; }
};
