// CSaveLoadManager: the document's register of its data files. Only what
// the item model needs of it is here: the removal lock (a counter; while
// it is above 0, taking items out of the tree keeps their node streams),
// the recover-on-loading flag, and its part as event receiver. Opening,
// loading, saving and closing data files come with the data-file classes.
// The thread that owns the model uses it.
#pragma once

#include "corestore/QBEventSender.h"
#include "corestore/QBXObjBase.h"

class CFileNode;

class CSaveLoadManager : public CQBEventReceiver, public CQBXObjBase {
public:
    // The newest data-file version that can be read.
    static constexpr int m_nMaxSupportedVersion = 1104;

    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent*) override {}

    void LockRemoving() { ++m_nRemovingLock; }
    void UnlockRemoving() { --m_nRemovingLock; }
    bool IsRemovingLocked() const { return m_nRemovingLock > 0; }

    // Closes the data file of the item before it is deleted. A file that is
    // not open has nothing to close (true); closing an open file comes with
    // the data-file classes and raises until then.
    bool CloseFile(CFileNode* pFile, bool bSave, bool bAsk, bool bDeleteNodes);

    void SetRecoverOnLoading(bool bRecover) { m_bRecoverOnLoading = bRecover; }
    bool GetRecoverOnLoading() const { return m_bRecoverOnLoading; }

private:
    int m_nRemovingLock = 0;
    bool m_bRecoverOnLoading = false;
};
