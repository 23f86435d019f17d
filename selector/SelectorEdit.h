// CSelectorEdit: the caption editor the Selector lays over its current row.
// It holds the text being edited with its caret and selection (byte offsets
// into the UTF-8 text) and its read-only and modified states; the screen
// face shows it and keeps it in step with what the user types. The keys
// that would leave the text go to the Selector first
// (CSelectorWnd::OnKeyFromEdit), which may close it or open another one.
#pragma once

#include <string>

class CSelectorWnd;

class CSelectorEdit {
public:
    explicit CSelectorEdit(CSelectorWnd* pSelector) : m_pSelector(pSelector) {}
    CSelectorEdit(const CSelectorEdit&) = delete;
    CSelectorEdit& operator=(const CSelectorEdit&) = delete;

    // Fills the editor; with select all the whole text is selected, else
    // the caret stands at the start.
    bool Create(const std::string& text, bool bSelectAll);
    CSelectorWnd* GetSelector() const { return m_pSelector; }

    const std::string& GetText() const { return m_text; }
    // Sets the text, the caret at its end and nothing selected.
    void SetText(const std::string& text);
    int GetLineLength() const { return static_cast<int>(m_text.size()); }
    int GetSelStart() const { return m_nSelStart; }
    int GetSelEnd() const { return m_nSelEnd; }
    bool HasSelection() const { return m_nSelStart != m_nSelEnd; }
    // The caret: the end of the selection. Offsets are clamped to the text
    // and moved back to the start of a character.
    int GetCaret() const { return m_nSelEnd; }
    void SetSel(int nStart, int nEnd);
    void SetCaret(int nPos) { SetSel(nPos, nPos); }
    // Replaces the selection (a typed or pasted text); nothing when
    // read-only.
    void ReplaceSel(const std::string& text);

    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool bReadOnly) { m_bReadOnly = bReadOnly; }
    // Checks the words of the selection, or of the whole text, through the
    // host frame's speller, which offers corrections of a wrong word; with
    // a summary the counts are shown at the end. False without a speller.
    bool SpellCheck(bool bShowSummary, long* pChecked = nullptr, long* pIncorrect = nullptr);
    // Whether the word at nStart belongs to a web address or is an inner
    // part of a dotted name; then nPos is where checking goes on.
    static bool IsAddressWord(const std::string& text, const std::string& word, int nStart, int& nPos);

    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified = true) { m_bModified = bModified; }

private:
    int Clamp(int nPos) const;

    CSelectorWnd* m_pSelector;
    std::string m_text;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    bool m_bReadOnly = false;
    bool m_bModified = false;
};
