// CQBX: the open document. It is the sender of every model event of its
// items and is listed among the open documents under an identifier of its
// own, made when it is constructed. The thread that owns the model creates,
// uses and destroys it.
//
// Only the document's identity and its part as event sender are here; the
// item tree and the managers come with the classes they hold.
#pragma once

#include "corestore/QBEventSender.h"
#include "corestore/QBXID.h"

class CQBX : public CQBEventSender {
public:
    // Takes a new identifier and enters the list of open documents.
    CQBX();
    // Leaves the list of open documents.
    ~CQBX() override;

    // The document's identifier, distinct from the identifiers of its items.
    const CQBXID& GetQBXID() const { return m_QBXID; }

private:
    CQBXID m_QBXID;
};
