// CQBTerView: the widget the item windows put their text editor in. It
// shows a pooled CQBTer (borrowed: the owner gives it back to the pool
// after SetEditor(nullptr) or after the view is gone) and routes what the
// user does through the wrapper, as the program's commands go: paste
// through CQBTer::DoPaste (HTML before RTF, the caret's font), files
// dropped on it as the user's own insertions, the rest through the
// command map. The item's text comes in and goes out through the wrapper's
// LoadContent and SaveContent. The modified handler (CTerView) is called
// once for every change. User-interface thread only.
#pragma once

#include "platform/terqt/terview.h"

class CQBTer;
class CMsgData;
class CNode;
class CTXAttachments;
class CElement;

class CQBTerView : public CTerView {
public:
    explicit CQBTerView(QWidget* parent = nullptr);
    ~CQBTerView() override;

    // Shows a wrapper's editor (null: none).
    void SetEditor(CQBTer* editor);
    // The wrapper while its editor window lives; null otherwise.
    CQBTer* GetQBTer() const;

    // The item's text into the editor (CQBTer::LoadContent) and laid out.
    void Load(const CMsgData& data, const CNode* node, CTXAttachments* attachments, int reattach,
              int* loadedEmpty = nullptr);
    // The editor's text into the item (CQBTer::SaveContent).
    void Save(CMsgData* data, CNode* node, CTXAttachments* attachments, int reconcile);

    // The item whose text is shown: copy and cut put its embedded files
    // on the clipboard by full path (CQBTer::CopySel). Null: none.
    void SetItem(const CElement* element) { m_pElement = element; }

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    bool IsModified() const;

    // Runs a program command (the item windows' menus and keys): the
    // wrapper's own commands and the mapped ones; paste goes through the
    // wrapper's paste. FALSE when nothing ran it.
    bool RunCommand(UINT id);

protected:
    bool RunTerCommand(UINT command) override;
    // A right click or the menu key asks the wrapper for the context menu
    // (WM_CONTEXTMENU at the screen point; from the keyboard -1, -1), which
    // its owner builds.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The wrapper learns whether a click brought the focus.
    void focusInEvent(QFocusEvent* event) override;
    HWND GetInputWindow() const override;
    bool InsertDroppedFiles(const QStringList& paths) override;

private:
    CQBTer* m_pTer = nullptr;
    const CElement* m_pElement = nullptr;
};
