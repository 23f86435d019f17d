// CTer: the window through which the program drives one editor of the
// editor library (platform/ter). The CWnd part is the window the item
// windows place and show; the editor lives in a window of the library whose
// parent it is, so that the library's notifications reach it. The interface
// is an edit control's: selection by absolute positions, lines, the
// modified flag, undo, the clipboard, read-only; the contents move as a
// global memory block, also through an archive.
//
// Lines and columns are the library's: a line's length counts its
// characters without the paragraph end or line break that closes it, so
// the end of line L stands at column LineLength(L). User-interface thread
// only.
#pragma once

#include "platform/mfcfile/afxarchive.h"
#include "platform/storage/storage.h"
#include "platform/ui/wnd.h"

#include <string>

class CTer : public CWnd {
public:
    // The class of the window: the desktop gives it the editor's view.
    static constexpr const char* kWindowClassName = "QuillboxTextEditor";

    CTer() = default;
    ~CTer() override;
    const char* GetWindowClassName() const override { return kWindowClassName; }

    // The window and its editor. A style of 0 takes DefaultEditStyles.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual DWORD DefaultEditStyles() { return 0x50800049; }
    // Empties the editor.
    virtual void DeleteContents();

    // The editor window every library call takes; null without a window.
    HWND GetTerWindow() const { return m_hTer; }

    // The contents in the editor's output format, a new block the caller
    // frees; null on failure.
    HGLOBAL GetHandle(long* size) const;
    // Loads the editor from the block's first size bytes, screen updates
    // off around the load.
    BOOL SetHandle(HGLOBAL block, long size);

    // A 32-bit little-endian byte count and that many bytes of the editor's
    // buffer. Loading a count the archive does not hold raises the archive's
    // end-of-file exception and leaves the editor as it was; storing clears
    // the modified flag.
    virtual void Serialize(CArchive& archive);
    // The same without the count: the whole file is the contents.
    void SerializeRaw(CArchive& archive);

    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    BOOL SetReadOnly(BOOL readOnly);
    BOOL IsReadOnly() const;
    BOOL CanUndo() const;
    long GetCurPos() const;
    void SetCurPos(long pos);
    long GetLineCount() const;

    // Edit-control selection: start before end; both 0 without one.
    void GetSel(long& start, long& end) const;
    // -1 deselects; 0, -1 selects everything; else start to end + 1. The
    // caret stands at the selection's end.
    void SetSel(long start, long end, BOOL noScroll = FALSE);
    void ReplaceSel(const char* text);
    long LineFromChar(long pos) const;
    long LineIndex(long line) const;
    int LineLength(long line) const;
    // Copies at most maxBytes bytes of the line's UTF-8 text (cut on a
    // character) into buffer; no terminator. The number of bytes copied.
    int GetLine(long line, char* buffer, int maxBytes) const;
    // The UTF-8 text of a line, whatever its length.
    std::string GetLineText(long line) const;
    // The lines from firstLine up to lastLine (excluded) that end a paragraph.
    int GetParaMarksCount(long firstLine, long firstColumn, long lastLine, long lastColumn) const;
    // Joins the caret's paragraph with the next by a space; changes
    // nothing when no paragraph end follows the caret's line.
    void JoinParagraph(BOOL repaint);
    // Joins the paragraphs of the selection, or the caret's with the next.
    void JoinParagraphs();
    // Deletes the caret's line; on the last line its characters.
    void DelLine();

    // Command states of the library's commands.
    BOOL MenuEnable(UINT command) const;
    // Whether a library command shows checked (the alignments; false for
    // the commands without a checked state).
    BOOL MenuSelect(UINT command) const;
    // Runs the command when it is enabled; false otherwise.
    BOOL TerMenu(UINT command);
    // The caret a page on or back, by the pages the text prints on.
    BOOL PageDown();
    BOOL PageUp();
    BOOL Undo();
    BOOL Cut();
    BOOL Copy();
    BOOL Paste();
    void Clear();

protected:
    void OnDestroy() override;
    // Keys and characters the window does not take itself go to the
    // editor, which handles them (its window procedure's default).
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    // The held copy of the contents for storing.
    long GetBuffer();
    void ReadArchive(CArchive& archive, long count);
    void WriteArchive(CArchive& archive);

private:
    HWND m_hTer = nullptr;
    HGLOBAL m_hBuffer = nullptr;
    long m_nBufferSize = 0;
};
