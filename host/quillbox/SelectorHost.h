// The host's side of the Selector: the document interface it asks (the
// expanded states, insertions, making an item current) and the recipient of
// its commands. One per shown data file; it detaches the Selector before
// the document goes.
#pragma once

#include "corestore/document/QBXDocument.h"
#include "selector/SelectorEvents.h"

#include <functional>
#include <utility>

class CSelectorWnd;

namespace quillbox {

class CSelectorHost : public CQBXDocument, public CSelectorEvents {
public:
    // Attaches the Selector to the document and shows its rows: the file's
    // item open.
    CSelectorHost(CSelectorWnd& selector, CQBX& doc);
    ~CSelectorHost() override;
    CSelectorHost(const CSelectorHost&) = delete;
    CSelectorHost& operator=(const CSelectorHost&) = delete;

    // CQBXDocument
    void MakeNodeCurrent(const CQBXID& id) override;
    bool SetNodeExpanded(CNode* pNode, bool bExpand) override;
    bool IsNodeExpanded(const CQBXID& id) const override;
    CQBX* GetQBX() override { return &m_doc; }
    CNode* InsertNodeAt(CNode* pNode, CNode* pParent, int nIndex, int nFlags) override;
    CNode* InsertNodeInto(CNode* pNode, CNode* pParent, int nFlags) override;
    CNode* InsertNodeAtCurrent(CNode* pNode, CNode* pParent, int nFlags) override;
    // The default context shows its filter (on) or the whole tree again
    // (off, the current item kept); the Selector follows the event.
    void SwitchFilter(bool bOn) override;
    bool OpenFileNode(CFileNode*&, bool, bool, bool, bool, bool, bool) override { return false; }
    CNode* GetInsertionParent() override;
    // The current item's window takes the keys (the frame says how).
    void GoToElementView() override
    {
        if (m_goToView)
            m_goToView();
    }
    void SetGoToView(std::function<void()> goToView) { m_goToView = std::move(goToView); }
    // Runs before items are deleted and when the Selector gets the focus:
    // the item windows leave edit mode, so that what the user does in the
    // Selector is a step of its own and a cut or copy takes the typed text.
    void SetBeforeDelete(std::function<void()> beforeDelete) { m_beforeDelete = std::move(beforeDelete); }
    void OnSelectorFocus() override
    {
        if (m_beforeDelete)
            m_beforeDelete();
    }
    void UpdateNodeViews(const CQBXID&) override {}
    CNode* GetEditNode(CNode*, bool) override { return nullptr; }

    // The current item into the default context, which the data file
    // stores: the next start makes it current again. Only when it moved
    // (the context is then written with the file). While filtering, into
    // the filter's path: the context keeps the one from before.
    void StoreCurrentItem();

    // CSelectorEvents
    void CurrentNodeChanging(const CQBXID&) override {}
    void CurrentNodeChanged(const CQBXID&) override {}
    void NodeExpanded(const CQBXID&) override {}
    // 1 deletes the item (into the recycle bin, one undo step); 3 adds a new
    // note after it and starts naming it; Ctrl and an arrow (11, 12, 6, 4)
    // move the selection down, up, left and right; the others are traced.
    void SelectorCommand(SEL_COMMAND command, const CQBXID& id, void* pData) override;
    bool ElementDblClick(CElement*) override { return false; }
    void ReplaceID(const CQBXID&, const CQBXID&) override {}

private:
    // Where InsertNodeAtCurrent puts an item without a parent given: beside
    // the current item, under the file's item on its row or with none.
    CNode* ParentAtCurrent();

    CSelectorWnd& m_selector;
    CQBX& m_doc;
    std::function<void()> m_goToView;
    std::function<void()> m_beforeDelete;
};

}  // namespace quillbox
