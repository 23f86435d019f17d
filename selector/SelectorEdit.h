// CSelectorEdit: the caption editor the Selector lays over its current row,
// an edit window that is the Selector's child. It holds the text being
// edited with its caret and selection and its read-only and modified
// states; a realised one shows them, and what the user types comes back
// into them. The keys go to the Selector first (CSelectorWnd::OnKeyFromEdit),
// which may close the editor or open another one; the edit's own handling
// sees only the keys it passes on. Losing the focus ends editing. The
// Selector's calls below count in bytes of the UTF-8 text (CEdit's own in
// characters).
#pragma once

#include "platform/ui/controls.h"

#include <string>

class CSelectorWnd;

class CSelectorEdit : public CEdit {
public:
    static constexpr UINT kControlID = 42805;
    // The editor's own commands beside the Selector's clipboard, case and
    // spelling ones: editing ends as with Enter; the host's text for the
    // command in place of the selection (40113, 40114); the text after the
    // selection goes to a new item; the selection, else the rest of the word
    // and the blanks after it, is deleted.
    static constexpr UINT kCmdEditCaption = 40097;
    static constexpr UINT kCmdInsertText = 40113;
    static constexpr UINT kCmdInsertTextToo = 40114;
    static constexpr UINT kCmdNewLine = 42927;
    static constexpr UINT kCmdDeleteToNextWord = 42957;
    static constexpr UINT kCmdSelectAll = 57642;
    static constexpr UINT kCmdUndo = 57643;

    // Commands reach the editor through the Selector while it edits.
    explicit CSelectorEdit(CSelectorWnd* pSelector);
    CSelectorEdit(const CSelectorEdit&) = delete;
    CSelectorEdit& operator=(const CSelectorEdit&) = delete;

    // Fills the editor; with select all the whole text is selected, else
    // the caret stands at the start. A Selector that is a window gets the
    // editor as its child window, focused; the row view places it.
    bool Create(const std::string& text, bool bSelectAll);
    CSelectorWnd* GetSelector() const { return m_pSelector; }

    std::string GetText() const { return GetWindowText(); }
    // Sets the text, the caret at its end and nothing selected.
    void SetText(const std::string& text);
    int GetLineLength() const { return static_cast<int>(GetWindowText().size()); }
    int GetSelStart() const;
    int GetSelEnd() const;
    bool HasSelection() const { return GetSelStart() != GetSelEnd(); }
    // The caret: the end of the selection. Offsets are clamped to the text
    // and moved back to the start of a character.
    int GetCaret() const { return GetSelEnd(); }
    void SetSel(int nStart, int nEnd);
    void SetCaret(int nPos) { SetSel(nPos, nPos); }
    // Replaces the selection (a typed or pasted text); nothing when
    // read-only.
    void ReplaceSel(const std::string& text);

    bool IsReadOnly() const { return (GetStyle() & ES_READONLY) != 0; }
    // Checks the words of the selection, or of the whole text, through the
    // host frame's speller, which offers corrections of a wrong word; with
    // a summary the counts are shown at the end. False without a speller.
    bool SpellCheck(bool bShowSummary, long* pChecked = nullptr, long* pIncorrect = nullptr);
    // Whether the word at nStart belongs to a web address or is an inner
    // part of a dotted name; then nPos is where checking goes on.
    static bool IsAddressWord(const std::string& text, const std::string& word, int nStart, int& nPos);

    // The caret's x in the editor's client area.
    int GetCaretX();
    // A press and release at x (kept within the client area) put the caret
    // at the character boundary nearest it.
    void PressAt(int x);
    // Paste: a text with tabs has them as blanks (no grid is made here).
    void OnPaste();
    // Copy or cut, unless the clipboard manager holds the clipboard back.
    void OnCopyCut(bool bCut);
    // Nothing when read-only.
    void InsertCommandText(UINT nCommand);
    // The text after the selection goes to a new item (none when
    // read-only).
    void OnNewLine();
    // Nothing when read-only or with the caret at the end. A line break
    // ends the deletion unless it stands at the caret.
    void DeleteToNextWord();

    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified = true) { m_bModified = bModified; }

    bool WantsKeysFirst() const override { return true; }
    bool WantsCharsFirst() const override { return true; }

protected:
    // A key goes to the Selector first; what it leaves is the edit's.
    void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags) override;
    void OnKillFocus(CWnd* pNewFocus) override;
    // What the user typed tells the Selector (EN_CHANGE) through here.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    int Clamp(const std::string& text, int nPos) const;
    void MapOwnCommands();
    // The edit's own handling of a message, with or without a window.
    LRESULT Ask(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CSelectorWnd* m_pSelector;
    bool m_bModified = false;
};
