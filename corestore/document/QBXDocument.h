// CQBXDocument: the host's face of a document as the tree windows see it.
// The host implements the pure operations (inserting items, recording the
// expanded state, making an item current...); the class itself passes the
// content notifications it receives on to its CContextEvents recipients.
// User-interface thread only.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/QBXID.h"

#include <vector>

class CQBX;
class CNode;
class CFileNode;

// A window that follows the context notifications of a document.
class CContextEvents {
public:
    virtual void OnContextChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) = 0;

protected:
    ~CContextEvents() = default;
};

class CQBXDocument : public CContentOwner {
public:
    // Calls every recipient in order with the same arguments, over a copy of
    // the list so that a recipient may add or remove recipients.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    virtual ~CQBXDocument() = default;

    // A recipient already present is asserted and appended again.
    void AddEventRecipient(CContextEvents* pRecipient);
    // Removes every occurrence.
    void RemoveEventRecipient(CContextEvents* pRecipient);

    virtual void MakeNodeCurrent(const CQBXID& id) = 0;
    // Records the expanded state of the item, where IsNodeExpanded reads it.
    virtual bool SetNodeExpanded(CNode* pNode, bool bExpand) = 0;
    // What SetNodeExpanded recorded; false for an item never recorded. The
    // contexts that will keep the state are not built yet, so the host keeps
    // it and the tree windows ask it here.
    virtual bool IsNodeExpanded(const CQBXID& id) const = 0;
    virtual CQBX* GetQBX() = 0;
    // Each gives the item that now stands in the tree (it may be another
    // than the one given), or null when the insertion failed.
    virtual CNode* InsertNodeAt(CNode* pNode, CNode* pParent, int nIndex, int nFlags) = 0;
    virtual CNode* InsertNodeInto(CNode* pNode, CNode* pParent, int nFlags) = 0;
    virtual CNode* InsertNodeAtCurrent(CNode* pNode, CNode* pParent, int nFlags) = 0;
    virtual void SwitchFilter(bool bOn) = 0;
    virtual bool OpenFileNode(CFileNode*& pFile, bool b1, bool b2, bool b3, bool b4, bool b5, bool b6) = 0;
    virtual CNode* GetInsertionParent() = 0;
    virtual void GoToElementView() = 0;
    virtual void OnSelectorFocus() = 0;
    virtual void UpdateNodeViews(const CQBXID& id) = 0;
    // The item whose caption is edited in place of the row's item, or null.
    virtual CNode* GetEditNode(CNode* pNode, bool b) = 0;

private:
    std::vector<CContextEvents*> m_Recipients;
};
