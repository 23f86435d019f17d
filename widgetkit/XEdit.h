// XEdit: the in-place editor of XListBox, a multi-line edit control laid
// over the row being edited. It keeps its own wrapped layout (the text
// broken into lines at spaces to fit the control's width in its font, a
// word wider than the line broken where it overflows), which gives its line
// count and the soft breaks its formatted text shows ("\r\r\n"). Its keys
// and characters go to the owning list first (OnKeyFromEdit,
// OnCharFromEdit), and its losing the focus to the list ends the edit.
// It answers the host's edit commands (undo, cut, copy, paste, select all)
// for whoever routes them to the focused window.
// User-interface thread only.
#pragma once

#include "platform/ui/controls.h"

#include <string>
#include <vector>

class XListBox;

class XEdit : public CEdit {
public:
    // The host's edit commands this editor answers.
    static constexpr UINT kCmdCopy = 57634;
    static constexpr UINT kCmdCut = 57635;
    static constexpr UINT kCmdPaste = 57637;
    static constexpr UINT kCmdPasteAgain = 42958;
    static constexpr UINT kCmdPastePlainText = 40104;
    static constexpr UINT kCmdSelectAll = 57642;
    static constexpr UINT kCmdUndo = 57643;

    XEdit();

    // WS_CHILD, WS_VISIBLE, ES_MULTILINE and ES_AUTOVSCROLL, plus
    // ES_WANTRETURN when multi-line.
    virtual DWORD GetEditStyle(BOOL multiLine);
    // At the end of a successful creation, and just before the window goes.
    virtual void OnEditCreated() {}
    virtual void OnEditClosing() {}
    // Whether the focus going to the window ends the edit: the owning list.
    virtual BOOL ExitsOnFocusTo(CWnd* window);

    // Creates the control over the rectangle in the list, with the list's
    // edit font and the text, takes the focus, and types the first
    // character (as a key going down with keyDown). FALSE when the window
    // cannot be made.
    BOOL CreateInList(const RECT& rect, XListBox* list, UINT firstChar, BOOL keyDown, const std::string& text,
                      BOOL multiLine, UINT id);
    void MoveOverItem(const RECT& rect);

    // The lines of the wrapped layout (EM_GETLINECOUNT).
    int GetLineCount();
    // The text with "\r\r\n" at each soft break (EM_FMTLINES on).
    std::string GetFormattedText();
    // Where the soft breaks fall: character positions of the text at which
    // a wrapped line begins.
    std::vector<int> GetSoftBreaks();
    BOOL GetModify() const { return m_bModified; }
    void SetModify(BOOL modified) { m_bModified = modified; }
    XListBox* GetList() const { return m_pList; }
    // The list hears of every key first, on screen too.
    bool WantsKeysFirst() const override { return true; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Typing into the text without a face to type into (headless), as the
    // platform's edit control does: characters, Return, Backspace.
    void TypeCharacter(UINT character);

private:
    XListBox* m_pList = nullptr;
    BOOL m_bMultiLine = FALSE;
    BOOL m_bModified = FALSE;
};
