// CRichEditWndEx: the command set of the small rich-text fields, which their
// owners route to the focused field first: the clipboard, select all,
// grouped undo and redo, character effects (toggled where the selection
// agrees, set where it mixes), sub- and superscript, font size by a point,
// indents, alignment and the page break. Escape goes to the parent as
// command 42798 instead of reaching the field; text stamps and, in the
// e-mail window's fields, attaching files. User-interface thread only.
#pragma once

#include "itempanes/RichEditWnd.h"

class CRichEditWndEx : public CRichEditWnd {
public:
    static constexpr UINT ID_EDIT_COPY = 57634;
    static constexpr UINT ID_EDIT_CUT = 57635;
    static constexpr UINT ID_EDIT_PASTE = 57637;
    static constexpr UINT ID_EDIT_PASTE_PLAIN = 42958;
    static constexpr UINT ID_EDIT_SELECT_ALL = 57642;
    static constexpr UINT ID_EDIT_UNDO = 57643;
    static constexpr UINT ID_EDIT_REDO = 57644;
    static constexpr UINT ID_BOLD = 40183;
    static constexpr UINT ID_ITALIC = 40190;
    static constexpr UINT ID_STRIKEOUT = 40192;
    static constexpr UINT ID_UNDERLINE = 40196;
    static constexpr UINT ID_SUBSCRIPT = 40193;
    static constexpr UINT ID_SUPERSCRIPT = 40194;
    static constexpr UINT ID_FONT_GROW = 40189;
    static constexpr UINT ID_FONT_SHRINK = 40191;
    static constexpr UINT ID_INDENT_LESS = 40245;
    static constexpr UINT ID_INDENT_MORE = 40246;
    static constexpr UINT ID_ALIGN_LEFT = 40345;
    static constexpr UINT ID_ALIGN_RIGHT = 40346;
    static constexpr UINT ID_ALIGN_CENTER = 40344;
    static constexpr UINT ID_PAGE_BREAK = 40108;
    static constexpr UINT ID_ESCAPE = 42798;
    // The text stamps: the parent's answer to WM_QBX_GET_STAMP in place of
    // the selection.
    static constexpr UINT ID_STAMP_FIRST = 40111;
    static constexpr UINT ID_STAMP_LAST = 40114;
    // Insert a file: the e-mail window's fields attach to the message.
    static constexpr UINT ID_INSERT_FILE = 40247;
    static constexpr LONG kIndentStep = 360;
    static constexpr LONG kSmallestHeight = 60;

    CRichEditWndEx();

    // The font boxes' notices (an NMCHARFORMAT): the selection's format into
    // the notice, or the notice's face and size onto the selection (not in a
    // read-only field). The result is set to 1: handled.
    void OnGetCharFormat(NMHDR* header, LRESULT* result);
    void OnSetCharFormat(NMHDR* header, LRESULT* result);

protected:
    void OnChar(UINT character, UINT repeat, UINT flags) override;

private:
    void ToggleEffect(DWORD mask, DWORD effect);
    void UpdateEffect(CCmdUI* cmdUI, DWORD mask, DWORD effect);
    void ChangeSize(LONG delta);
    void Indent(LONG delta);
    void Align(WORD alignment);
    void InsertStamp(UINT id);
};
