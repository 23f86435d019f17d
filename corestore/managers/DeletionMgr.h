// CDeletionMgr: decides what deleting an item means and does it. Every
// deletion of the model goes through it (CQBX::DeleteNode, DeleteNodes and
// DeleteNodeRaw forward here). The host makes one and hands it to the
// document, which owns it from then on and registers it as a receiver.
//
// An item goes into the active recycle bin (found below the root, or made as
// the root's first child; when the active bin lies in the item, the first
// other bin that takes it or a new one becomes active) unless the bin is
// bypassed or switched off, or the item is a bin or lies in one: then it is
// deleted for good, leaving the tree and the identifier map, destroyed
// deepest first with one ET_NODE_DELETED per item; the data file of a
// data-file item is closed first. A move into a bin is one undo step
// ("Delete", action 14); deleting for good with an undo action records the
// item before it leaves and keeps it outside the tree until the record goes.
// The thread that owns the model uses it.
#pragma once

#include "corestore/tree/NodeVector.h"
#include "corestore/events/QBEventSender.h"
#include "corestore/tree/QBXID.h"
#include "corestore/managers/QBXObjBase.h"

#include <vector>

class CElement;
class CNode;
class CRecycleBinNode;

namespace Undo {
enum UndoAction : std::int32_t;
}

class CDeletionMgr : public CQBEventReceiver, public CQBXObjBase {
public:
    CDeletionMgr() = default;
    CDeletionMgr(const CDeletionMgr& other) = default;
    CDeletionMgr& operator=(const CDeletionMgr& other) = default;
    virtual ~CDeletionMgr() = default;

    // The recycle bins below a data file that lets go of its items at once
    // (ET_TREE_RELEASING) leave the list.
    void OnEventBegin(const CQBEvent* pEvent) override;
    // Keeps the list of recycle bins in the tree (ET_NODE_INSERTED and the
    // end of a data file's loading, ET_FILE_LOADING, add; ET_NODE_REMOVED
    // removes; the active bin leaving clears it).
    void OnEventEnd(const CQBEvent* pEvent) override;

    // Raises "NULL != pQBX" without a document; false for an identifier
    // that names no item, and when no bin takes an item meant for one (a
    // read-only root without a bin).
    bool DeleteNode(CQBXID id, bool bSave, bool bNoRecycleBin, Undo::UndoAction action);
    // Deletes each item, last first, in one undo step; false when one of
    // them was not deleted
    // ("NULL != pNodes" and "NULL != pNode" raised for a null vector or entry).
    bool DeleteNodes(CNodeVector* pNodes, bool bSave, bool bNoRecycleBin, Undo::UndoAction action);
    // Takes the item out of the tree without undo and destroys it (with its
    // subtree when bRecursive).
    bool DeleteNodeRaw(CNode* pNode, bool bSave, bool bRecursive);
    // Lets go of every item below the node at once, as a data file that
    // closes does (inside ET_TREE_RELEASING, whose receivers walk the items
    // first): the data files among them are closed first, without saving;
    // then the items are destroyed without an event each but for the
    // data-file items, each inside its ET_NODE_DELETED, and without dirty
    // marks; the node's summaries fall to none and its ancestors lose them.
    void ReleaseChildren(CNode* pNode);

    void SetDeleteToRecycleBin(bool bOn) { m_bDeleteToRecycleBin = bOn; }
    bool GetDeleteToRecycleBin() const { return m_bDeleteToRecycleBin; }
    // The bins in the tree, in the order they entered it.
    const std::vector<CRecycleBinNode*>& GetRecycleBins() const { return m_RecycleBins; }
    const CQBXID& GetActiveRecycleBinID() const { return m_ActiveRecycleBin; }
    // The active bin; with bCreate the first bin below the root becomes
    // active, or a new one is made as the root's first child when the root
    // is writable and takes it. Null when there is none.
    CRecycleBinNode* GetActiveRecycleBin(bool bCreate);
    // Null: none active. Raises unless the bin is the document's item.
    void SetActiveRecycleBin(CRecycleBinNode* pRecycleBin);
    // "Recycle Bin", or "Recycle Bin n" with n the number of bins in the tree.
    std::string GetNewRecycleBinCaption() const;

protected:
    // Into the active bin (made when needed); false when there is none or it
    // refuses the item.
    bool MoveToRecycleBin(CQBXID id);
    bool FullyDelete(CQBXID id, bool bSave, Undo::UndoAction action);
    // Destroys the item (and its subtree when bRecursive, children first)
    // inside one ET_NODE_DELETED per item.
    bool DeleteNode(CNode* pNode, bool bSave, bool bRecursive);

private:
    void KeepRecycleBins(const std::vector<CNode*>& nodes, bool bInserted);
    // A new active bin as the root's first child; null when the root is
    // read-only or refuses it.
    CRecycleBinNode* MakeRecycleBin(CElement* pRoot);
    // The first bin of the tree that takes the item, else a new one, made
    // the active one.
    CRecycleBinNode* ActivateRecycleBinOutside(const CNode* pNode);

    bool m_bDeleteToRecycleBin = true;
    CQBXID m_ActiveRecycleBin;
    std::vector<CRecycleBinNode*> m_RecycleBins;
};
