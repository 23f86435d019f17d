// CQBXMailAccountCollection: the document's mail accounts. Not built yet:
// it holds no account and knows its owner, the document, which makes it
// and deletes it at the end. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"

class CQBXMailAccount;

class CQBXMailAccountCollection {
public:
    void SetOwner(CContentOwner* pOwner) { m_pOwner = pOwner; }
    CContentOwner* GetOwner() const { return m_pOwner; }
    int GetCount() const { return 0; }
    // The default account, or null.
    CQBXMailAccount* GetDefaultAccount() const { return nullptr; }

private:
    CContentOwner* m_pOwner = nullptr;
};
