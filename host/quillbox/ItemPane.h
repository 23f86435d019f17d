// The right-hand pane of the main window: the element frame with its window
// container, the pool of editors the note windows borrow, and the Qt face
// of a pooled editor (the editor view, through which the user's click or
// key starts edit mode and Esc leaves it). It follows the Selector: the
// current item's change reaches the frame's OnNodeSelected, so the
// windows save their content before the set is rebuilt. Before its data
// file closes the pane saves every window and lets the file go.
// User-interface thread only.
#pragma once

#include "itempanes/ElementFrame.h"
#include "itempanes/TextEditorWindowsManager.h"
#include "selector/SelectorEvents.h"

#include <memory>

class CQBX;
class CSelectorWnd;

namespace quillbox {

class CItemPane : public CSelectorEvents {
public:
    explicit CItemPane(CQBXFrame& frame);
    virtual ~CItemPane();
    CItemPane(const CItemPane&) = delete;
    CItemPane& operator=(const CItemPane&) = delete;

    // Makes the element frame, the parent's child with the id (a pane of
    // the main window's splitter), and prepares the editors.
    bool Create(CWnd& parent, UINT id);
    // Shows the document's items as the Selector makes them current; its
    // pinned items get their bars back.
    void Attach(CQBX& doc, CSelectorWnd& selector);
    // Saves every window and closes them; the document may go then.
    void Detach();
    // Every window's content into its item and the item into its file.
    void SaveContent();
    // The windows being typed in leave their edit mode: their text goes
    // into the item and their editing step ends.
    void LeaveEditMode();
    // Shows the Selector's current item again unless its window is shown:
    // an undo or redo may have put another object of the same item in the
    // tree, and the window of the one it replaced went with it.
    void ShowCurrentAgain();
    // Whether a posted request to make the item current comes from an
    // activation that a later one replaced: the item's window is shown but
    // another is active now. Following it would make the Selector and the
    // pane chase each other's older requests.
    bool IsOutdatedActivation(const CNode* node) const;

    CElementFrame& GetFrame() { return m_Frame; }
    CTextEditorWindowsManager& GetEditorPool() { return m_Pool; }

    // CSelectorEvents
    void CurrentNodeChanging(const CQBXID&) override {}
    void CurrentNodeChanged(const CQBXID& id) override;
    void NodeExpanded(const CQBXID&) override {}
    void SelectorCommand(SEL_COMMAND, const CQBXID&, void*) override {}
    bool ElementDblClick(CElement*) override { return false; }
    void ReplaceID(const CQBXID&, const CQBXID&) override {}

private:
    CQBXFrame& m_frame;
    CTextEditorWindowsManager m_Pool;
    CElementFrame m_Frame;
    CQBX* m_pDoc = nullptr;
    CSelectorWnd* m_pSelector = nullptr;
};

}  // namespace quillbox
