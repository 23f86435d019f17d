// CQBXGlobal: the process-wide register of open documents, keyed by each
// document's own identifier. Documents enter it at the end of their
// construction and leave it in their destructor. Only the thread that owns
// the model uses it; it has no lock.
#pragma once

#include "platform/wintypes/wintypes.h"

class CQBX;

class CQBXGlobal {
public:
    CQBXGlobal() = delete;

    // Enters the document under its identifier; an entry that already holds
    // that identifier stays as it is. A null document asserts "pQBX".
    static void AddQBX(CQBX* pQBX);
    // Erases the entry under the document's identifier.
    static void RemoveQBX(CQBX* pQBX);
    // The document registered under the identifier, or null.
    static CQBX* GetQBXByGuid(const GUID& guid);
};
