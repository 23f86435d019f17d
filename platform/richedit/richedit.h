// The rich-edit control of small rich-text fields (header fields, recipient
// boxes, a report's subject), on the editor library's engine in field mode:
// one text whose paragraph ends count one position each and read as "\r",
// an edit control's selection and lines, the character and paragraph
// format records with their masks (a bit left out of the mask when the
// selection is mixed), protected and hidden runs, streaming of RTF and
// plain text through a callback, and the notifications of change,
// selection change and protected text. The control has no drawing of its
// own. User-interface thread only.
#pragma once

#include "platform/ter/tereditor.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/editmessages.h"
#include "platform/wintypes/logfont.h"

#include <cstdint>
#include <string>

struct CHARRANGE {
    LONG cpMin = 0;
    LONG cpMax = 0;
};

// The character format record (the ANSI one of the font boxes and the
// second, larger one).
struct CHARFORMATA {
    UINT cbSize = sizeof(CHARFORMATA);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0;   // twips
    LONG yOffset = 0;   // twips, positive up
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    char szFaceName[LF_FACESIZE] = {};
};
using CHARFORMAT = CHARFORMATA;

struct CHARFORMAT2 : CHARFORMATA {
    CHARFORMAT2() { cbSize = sizeof(CHARFORMAT2); }
    WORD wWeight = 0;
    SHORT sSpacing = 0;
    COLORREF crBackColor = 0;
    DWORD lcid = 0;
    DWORD dwReserved = 0;
    SHORT sStyle = 0;
    WORD wKerning = 0;
    BYTE bUnderlineType = 0;
    BYTE bAnimation = 0;
    BYTE bRevAuthor = 0;
};

constexpr DWORD CFM_BOLD = 0x1;
constexpr DWORD CFM_ITALIC = 0x2;
constexpr DWORD CFM_UNDERLINE = 0x4;
constexpr DWORD CFM_STRIKEOUT = 0x8;
constexpr DWORD CFM_PROTECTED = 0x10;
constexpr DWORD CFM_LINK = 0x20;
constexpr DWORD CFM_HIDDEN = 0x100;
constexpr DWORD CFM_SUBSCRIPT = 0x30000;
constexpr DWORD CFM_SUPERSCRIPT = 0x30000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;

constexpr DWORD CFE_BOLD = 0x1;
constexpr DWORD CFE_ITALIC = 0x2;
constexpr DWORD CFE_UNDERLINE = 0x4;
constexpr DWORD CFE_STRIKEOUT = 0x8;
constexpr DWORD CFE_PROTECTED = 0x10;
constexpr DWORD CFE_LINK = 0x20;
constexpr DWORD CFE_HIDDEN = 0x100;
constexpr DWORD CFE_SUBSCRIPT = 0x10000;
constexpr DWORD CFE_SUPERSCRIPT = 0x20000;
constexpr DWORD CFE_AUTOBACKCOLOR = 0x04000000;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;

// The paragraph format record.
struct PARAFORMAT2 {
    static constexpr int kMaxTabStops = 32;
    UINT cbSize = sizeof(PARAFORMAT2);
    DWORD dwMask = 0;
    WORD wNumbering = 0;
    WORD wEffects = 0;
    LONG dxStartIndent = 0;
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;
    WORD wAlignment = 0;
    short cTabCount = 0;
    LONG rgxTabs[kMaxTabStops] = {};
    LONG dySpaceBefore = 0;
    LONG dySpaceAfter = 0;
    LONG dyLineSpacing = 0;
    SHORT sStyle = 0;
    BYTE bLineSpacingRule = 0;
    BYTE bOutlineLevel = 0;
    WORD wShadingWeight = 0;
    WORD wShadingStyle = 0;
    WORD wNumberingStart = 0;
    WORD wNumberingStyle = 0;
    WORD wNumberingTab = 0;
    WORD wBorderSpace = 0;
    WORD wBorderWidth = 0;
    WORD wBorders = 0;
};

constexpr DWORD PFM_STARTINDENT = 0x1;
constexpr DWORD PFM_RIGHTINDENT = 0x2;
constexpr DWORD PFM_OFFSET = 0x4;
constexpr DWORD PFM_ALIGNMENT = 0x8;
constexpr DWORD PFM_TABSTOPS = 0x10;
constexpr DWORD PFM_NUMBERING = 0x20;
constexpr DWORD PFM_SPACEBEFORE = 0x40;
constexpr DWORD PFM_SPACEAFTER = 0x80;
constexpr DWORD PFM_NUMBERINGSTYLE = 0x2000;
constexpr DWORD PFM_NUMBERINGTAB = 0x4000;
constexpr DWORD PFM_NUMBERINGSTART = 0x8000;
constexpr DWORD PFM_PAGEBREAKBEFORE = 0x00400000;
// The start indent given is added to the one there.
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
constexpr WORD PFE_PAGEBREAKBEFORE = 0x40;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;

// Streaming. The callback moves at most cb bytes to or from the buffer and
// stores the number moved; a non-zero answer stops the stream as an error.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* moved);
struct EDITSTREAM {
    DWORD_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};
// Plain text (the system's SF_TEXT, a name the search keys hold here).
constexpr int SF_PLAINTEXT = 0x1;
constexpr int SF_RTF = 0x2;
// Only the selection is streamed (out), or replaced (in).
constexpr int SFF_SELECTION = 0x8000;

// Finding text.
struct FINDTEXTEXA {
    CHARRANGE chrg;                  // where to look: cpMax -1 to the end
    const char* lpstrText = nullptr; // UTF-8
    CHARRANGE chrgText;              // the hit
};
constexpr DWORD FR_DOWN = 0x1;
constexpr DWORD FR_WHOLEWORD = 0x2;
constexpr DWORD FR_MATCHCASE = 0x4;

// Styles of the control: ES_MULTILINE and ES_READONLY (platform/ui/wnd.h).

// Notifications and the event mask that lets them out.
// EN_CHANGE (platform/ui/wnd.h) goes to the parent as WM_COMMAND.
constexpr UINT EN_MSGFILTER = 0x0700;       // WM_NOTIFY, MSGFILTER
constexpr UINT EN_REQUESTRESIZE = 0x0701;   // WM_NOTIFY, REQRESIZE
constexpr UINT EN_SELCHANGE = 0x0702;   // WM_NOTIFY, SELCHANGE
constexpr UINT EN_PROTECTED = 0x0704;   // WM_NOTIFY, ENPROTECTED
constexpr DWORD ENM_CHANGE = 0x1;
constexpr DWORD ENM_KEYEVENTS = 0x10000;
constexpr DWORD ENM_REQUESTRESIZE = 0x40000;
constexpr DWORD ENM_SELCHANGE = 0x80000;
constexpr DWORD ENM_PROTECTED = 0x200000;
constexpr WORD SEL_EMPTY = 0x0;
constexpr WORD SEL_TEXT = 0x1;

struct SELCHANGE {
    NMHDR nmhdr;
    CHARRANGE chrg;
    WORD seltyp = 0;
};

// A key message about to reach the control (WM_KEYDOWN, WM_KEYUP, WM_CHAR);
// a non-zero answer keeps it from the control.
struct MSGFILTER {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The height the text needs after a change: rc.bottom - rc.top is the client
// height that shows every line (GetLineHeight times the lines), rc.right the client width.
struct REQRESIZE {
    NMHDR nmhdr;
    RECT rc{};
};

// An edit of protected text about to be made: the message that makes it
// (WM_CHAR with the character, WM_KEYDOWN with VK_BACK or VK_DELETE,
// EM_REPLACESEL, WM_CUT, WM_PASTE) and the range it changes. A non-zero
// answer refuses the edit.
struct ENPROTECTED {
    NMHDR nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    CHARRANGE chrg;
};

class CRichEditCtrl : public CWnd {
public:
    // The most text the control takes by default, in positions.
    static constexpr long kDefaultLimit = 0x7FFF;

    CRichEditCtrl();
    ~CRichEditCtrl() override;
    const char* GetWindowClassName() const override { return "RichEdit20A"; }

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The engine, for a view and for tests.
    ter::CEditor& GetEngine() { return m_editor; }
    const ter::CEditor& GetEngine() const { return m_editor; }

    // ---- text ----
    long GetTextLength() const;
    // The whole text, paragraph ends as "\r", hidden text included.
    std::string GetText() const;
    // Replaces the whole text by plain text (CR, LF or CR LF end a
    // paragraph); the undo steps go, the text is not modified.
    void SetText(const std::string& text);
    std::string GetTextRange(long from, long to) const;
    // The character at a position; 0 beyond the text.
    char32_t GetCharAt(long pos) const;
    void LimitText(long limit) { m_nLimit = limit <= 0 ? 0x7FFFFFFF : limit; }
    long GetLimitText() const { return m_nLimit; }

    // ---- selection ----
    // start <= end.
    void GetSel(long& start, long& end) const;
    void GetSel(CHARRANGE& range) const
    {
        long start = 0, end = 0;
        GetSel(start, end);
        range = CHARRANGE{static_cast<LONG>(start), static_cast<LONG>(end)};
    }
    // The caret stands at end (which may lie before start: a reversed
    // selection). 0, -1 selects everything; a start of -1 drops the
    // selection and leaves the caret where it is; an end of -1 is the end of
    // the text.
    void SetSel(long start, long end);
    void SetSel(const CHARRANGE& range) { SetSel(range.cpMin, range.cpMax); }
    long GetCaret() const { return static_cast<long>(m_editor.GetCaret()); }
    std::string GetSelText() const;
    WORD GetSelectionType() const;
    // Replaces the selection by plain text in the look of its first
    // character (typed text is never protected or hidden); the caret after
    // it. Without bCanUndo the undo steps go (an edit that cannot be undone
    // would leave the steps before it undoing paragraphs no longer there).
    // A replacement that touches protected text asks EN_PROTECTED first.
    BOOL ReplaceSel(const std::string& text, BOOL bCanUndo = FALSE);
    void Clear() { ReplaceSel(std::string(), TRUE); }

    // ---- lines ----
    int GetLineCount() const;
    // -1: the caret's line.
    long LineFromChar(long pos) const;
    long LineIndex(long line = -1) const;
    // The length of the line that holds a position (-1: the caret's).
    int LineLength(long pos = -1) const;
    std::string GetLine(int line) const;

    // ---- formats ----
    // The selection's format (the caret's insertion format without one):
    // the mask holds the attributes that are the same all over it.
    DWORD GetSelectionCharFormat(CHARFORMAT2& format) const;
    BOOL SetSelectionCharFormat(const CHARFORMAT2& format);
    BOOL SetCharFormat(long from, long to, const CHARFORMAT2& format);
    DWORD GetDefaultCharFormat(CHARFORMAT2& format) const;
    // The look of text without one of its own, the document's default.
    BOOL SetDefaultCharFormat(const CHARFORMAT2& format);
    // The paragraphs of the selection: the mask holds what they share.
    DWORD GetParaFormat(PARAFORMAT2& format) const;
    BOOL SetParaFormat(const PARAFORMAT2& format);

    // ---- streaming ----
    // Reads the stream (RTF, or plain text with SF_PLAINTEXT) into the text, or
    // in place of the selection with SFF_SELECTION; the number of positions
    // read in. A callback error stops the stream with nothing changed and
    // the error in dwError.
    long StreamIn(int format, EDITSTREAM& stream);
    // Writes the text (or the selection) as RTF or plain text; the number of
    // bytes written.
    long StreamOut(int format, EDITSTREAM& stream);

    // ---- finding ----
    // The first hit inside chrg (FR_DOWN; else the last one), or -1.
    long FindText(DWORD flags, FINDTEXTEXA& find) const;

    // ---- undo, flags ----
    BOOL CanUndo() const { return m_editor.CanUndo(); }
    BOOL CanRedo() const { return m_editor.CanRedo(); }
    BOOL Undo();
    BOOL Redo();
    void EmptyUndoBuffer();
    BOOL GetModify() const { return m_editor.IsModified(); }
    void SetModify(BOOL modified = TRUE) { m_editor.SetModified(modified != FALSE); }
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL IsReadOnly() const { return m_editor.IsReadOnly(); }
    DWORD SetEventMask(DWORD mask);
    DWORD GetEventMask() const { return m_dwEventMask; }

    // ---- clipboard ----
    // The selection as RTF and plain text for the clipboard.
    std::string GetSelectionRtf() const;
    void Copy();
    void Cut();
    void Paste();
    BOOL CanPaste() const;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;

    // What goes onto the clipboard for a copy of the selection: RTF and its
    // plain text. Fields that rewrite their RTF for other programs replace it.
    virtual void BuildClipboardData(std::string& rtf, std::string& text) const;
    // Asks whoever handles EN_PROTECTED whether an edit of from..to may be
    // made; true when it may. Without ENM_PROTECTED, or when no protected
    // character is touched, the edit passes.
    bool MayEdit(UINT message, WPARAM wParam, long from, long to);
    // After every change of the text, before the parent hears EN_CHANGE.
    virtual void OnChange() {}
    // The height of one line in pixels: the default format's text height at
    // 96 pixels per inch, with the leading of the line.
    int GetLineHeight() const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Sends a WM_NOTIFY: the control's own reflected handling
    // (OnChildNotify) first, then the parent.
    LRESULT Notify(NMHDR& header);

private:
    // Selection change and change notifications after an operation.
    void AfterChange();
    void AfterSelection();
    bool Touches(long from, long to, std::uint32_t styleBits) const;
    std::uint32_t TypingFormat(std::size_t pos);
    bool Insert(const std::string& text, UINT message, WPARAM wParam);

    ter::CEditor m_editor;
    DWORD m_dwEventMask = 0;
    long m_nLimit = kDefaultLimit;
    std::uint64_t m_nSeenRevision = 0;
    std::size_t m_nSeenAnchor = 0;
    std::size_t m_nSeenCaret = 0;
    int m_nNotifyDepth = 0;
};
