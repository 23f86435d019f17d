// The off-screen rich-text editor: one hidden editor window per thread, for
// loading an item's RTF, reading it back, searching, replacing, counting
// lines, putting files and pictures in or taking them out and applying a
// font without a window on screen. A thread gets its editor from
// GetThreadInstance (none on a thread without a main window) and ends it
// with ClearThreadInstance; an editor that a thread leaves is ended when
// the thread ends. Each thread uses only its own editor; there is no lock.
//
// CTerFontItr walks the fonts (and so the pictures and objects) of any
// editor window.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"

#include <string>

// The calling thread's main window, the host that the editor hangs from
// and that the item kinds send their requests to: its thread object's
// (which is the application's unless it names its own), or on the
// application's thread the application's; none on other threads.
HWND GetThreadMainWindow();

// Kinds of embedded files, as the item text counts them (kind 1: the file
// is shown as its icon).
constexpr int kAttachmentKindIcon = 1;

class CRtfOfscreenEditor {
public:
    // The calling thread's editor, made on first use as a hidden 300 x 300
    // child of the thread's main window; null on a thread without a main
    // window (or whose main window is gone), and when the editor window
    // cannot be made (the next call tries again).
    static CRtfOfscreenEditor* GetThreadInstance();
    // Ends the calling thread's editor, when it has one.
    static void ClearThreadInstance();
    // A new zero-initialised global block holding a copy of the bytes; null
    // for null bytes, a length of 0 or less, or no memory. The caller frees it.
    static HGLOBAL CopyToGlobal(const BYTE* bytes, long length);

    CRtfOfscreenEditor(const CRtfOfscreenEditor&) = delete;
    CRtfOfscreenEditor& operator=(const CRtfOfscreenEditor&) = delete;

    // Replaces the text by RTF; false for null bytes, a length of 0 or less,
    // a closed editor or a load that fails (the text then stays).
    bool SetRtf(const BYTE* bytes, long length);
    bool SetRtf(HGLOBAL block, long length);
    // The whole text as RTF: a block the caller frees, or a string.
    bool GetRtf(HGLOBAL& block, long& length);
    bool GetRtf(std::string& rtf);
    // from..to (absolute positions; to -1 is the end) as RTF in a block the
    // caller frees.
    HGLOBAL GetRtfBlock(long from, long to, long& length);

    // Replaces the text by plain text whose line ends are made uniform
    // (NormalizeLineEnds).
    void SetPlainText(const char* text);
    void SetPlainTextU(const char16_t* text);
    // Replaces the whole text by plain text in the look of the text's end.
    bool ReplaceTextA(const char* text);
    void AppendText(const char* text);
    void PrependText(const char* text);
    void AppendTextU(const char16_t* text);
    void PrependTextU(const char16_t* text);
    // Text at the caret.
    void InsertText(const char* text);
    // RTF at the end of the text; non-zero on success.
    int AppendRTFBuff(const BYTE* bytes, long length);
    // Empties the text.
    void New();
    // Pastes what the clipboard holds at the caret.
    void Paste();
    // Selects the whole text.
    bool SelectAll();
    // Face, size and style of the font for the whole text; false at the
    // first step that fails (an empty text has nothing to apply it to).
    bool ApplyFontForAll(const LOGFONT& font);
    // Sets or clears style bits for the whole text.
    bool SetCharStyle(bool bOn, DWORD bits);
    // The look of text without a font of its own: face, points, style bits
    // and colour; 0 when the editor is closed.
    int SetDefaultFont(const char* face, int points, unsigned style, unsigned long color);
    int SetCursorPos(long line, long column);
    void AbsToRowCol(long pos, long& line, long& column);
    long RowColToAbs(long line, long column);
    long GetTotalLines();
    // A line's text (at most 999 bytes of it); the characters copied.
    int GetLine(long line, std::string& text);
    // Deletes from..to (absolute positions; to -1: to the end, which gets a
    // paragraph end first).
    int DeleteBlock(long from, long to);
    // Replaces every occurrence; the number replaced. The replacement is not
    // searched again, so a replacement that holds the text ends.
    long Replace(const char* find, const char* replacement);
    // Finds a text that may span lines (CR LF, LF or CR in it stand for
    // paragraph ends) from start (-1: the end), forward or backward; the
    // match's position or -1, and its line and column when both are asked.
    long Search(const char* text, long start, bool bBackward, long* line, long* column);

    // Puts a file in at the caret: kind kAttachmentKindIcon shows it as an
    // icon, others as a picture of itself when it is one; the object's name
    // is the file name alone or the whole path; a size (twips) when given.
    // False when the file does not exist or cannot be put in.
    bool InsertAttachment(const char* path, int kind, bool bNameOnly, const SIZE* size);
    bool AppendAttachment(const char* path, int kind, bool bNameOnly);
    bool PrependAttachment(const char* path, int kind, bool bNameOnly);
    // Takes one object out (id -1 does nothing), or the character at a line
    // and column, or every picture and object.
    void DeleteAttachment(int objectId);
    void DeleteAttachment(long line, long column);
    void DeleteAttachments();
    // The first picture or object whose name equals the name (letter case
    // aside): its position, its id, or its line and column.
    bool GetImageAbsPosition(const char* name, long& pos);
    bool GetImageID(const char* name, int& id);
    bool GetImagePosition(const char* name, long& line, long& column);

    // Ends the editor window; 0 when it is already closed.
    int CloseTer();
    HWND GetWindow() const { return m_hWnd; }

    // Line ends as the editor takes plain text: first every CR LF becomes
    // CR, then every CR becomes CR LF; a lone LF stays.
    static std::string NormalizeLineEnds(const std::string& text);

protected:
    explicit CRtfOfscreenEditor(HWND window);
    virtual ~CRtfOfscreenEditor();

private:
    friend struct CRtfOfscreenEditorHolder;
    bool FindImage(const char* name, long& pos, int& id);

    HWND m_hWnd;
};

// Walks the fonts of an editor window whose style bits meet a mask, in text
// order; with mask TS_PICT (128) each picture and object once.
class CTerFontItr {
public:
    // Not valid until First.
    CTerFontItr(HWND window, DWORD styleMask);
    ~CTerFontItr();

    // From the start of the text; the result is IsValid.
    bool First();
    bool Next();
    bool IsValid() const { return m_bValid; }
    // The current font id, -1 when none.
    int Current() const { return m_nFont; }
    int operator*() const { return m_nFont; }
    // Where the current font was found, -1 when not valid.
    long GetCurrentTextPos() const { return m_bValid ? m_nTextPos : -1; }

private:
    HWND m_hWnd;
    long m_nNextPos = 0;
    long m_nTextPos = -1;
    bool m_bValid = false;
    DWORD m_nMask;
    int m_nFont = -1;
};
