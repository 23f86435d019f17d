/*
 * Binds editing, formatting, paragraph and insertion commands to the link-aware rich-text field.
 * The constructor registers a handler for each command id and, for most, an updater that sets the
 * enabled or checked state of the matching menu item or button. The character handlers share one
 * pattern: read the selection's format, work out the change, then write back a structure whose
 * dwMask names just the attributes to touch. Stamps and attachments go through the parent window,
 * and two notification handlers let font boxes read and set the selection's format.
 */
#include "itempanes/RichEditWndEx.h"

#include "corestore/events/QBXMessages.h"
#include "itempanes/CharFormat.h"
#include "itempanes/EmailWnd.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/cmdtarget.h"

#include <algorithm>

CRichEditWndEx::CRichEditWndEx()
{
    MapCommand(ID_EDIT_COPY, [this] { Copy(); });
    MapUpdate(ID_EDIT_COPY, [](CCmdUI*) {});
    MapCommand(ID_EDIT_CUT, [this] { Cut(); });
    MapUpdate(ID_EDIT_CUT, [](CCmdUI*) {});
    for (UINT id : {ID_EDIT_PASTE, ID_EDIT_PASTE_PLAIN}) {
        MapCommand(id, [this] { Paste(); });
        MapUpdate(id, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanPaste()); });
    }
    MapCommand(ID_EDIT_SELECT_ALL, [this] { SetSel(0, -1); });
    // UndoGrouped, not the plain undo, because a link insertion takes several engine steps and has
    // to go back as one.
    MapCommand(ID_EDIT_UNDO, [this] { UndoGrouped(); });
    MapUpdate(ID_EDIT_UNDO, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanUndo()); });
    MapCommand(ID_EDIT_REDO, [this] { RedoGrouped(); });
    MapUpdate(ID_EDIT_REDO, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanRedo()); });

    struct SEffectCommand {
        UINT id;
        DWORD mask, effect;
    };
    // The lambdas copy c: the list it refers to is gone once the loop ends, while the handlers run
    // much later.
    for (const SEffectCommand& c : {SEffectCommand{ID_BOLD, CFM_BOLD, CFE_BOLD},
                                    SEffectCommand{ID_ITALIC, CFM_ITALIC, CFE_ITALIC},
                                    SEffectCommand{ID_STRIKEOUT, CFM_STRIKEOUT, CFE_STRIKEOUT},
                                    SEffectCommand{ID_UNDERLINE, CFM_UNDERLINE, CFE_UNDERLINE}}) {
        MapCommand(c.id, [this, c] { ToggleEffect(c.mask, c.effect); });
        MapUpdate(c.id, [this, c](CCmdUI* cmdUI) { UpdateEffect(cmdUI, c.mask, c.effect); });
    }
    for (DWORD effect : {CFE_SUBSCRIPT, CFE_SUPERSCRIPT}) {
        const UINT id = effect == CFE_SUBSCRIPT ? ID_SUBSCRIPT : ID_SUPERSCRIPT;
        // The mask holds both: the other one goes off.
        MapCommand(id, [this, effect] { ToggleEffect(CFM_SUBSCRIPT, effect); });
        MapUpdate(id, [this, effect](CCmdUI* cmdUI) { UpdateEffect(cmdUI, CFM_SUBSCRIPT, effect); });
    }
    // Heights are in twips, so 20 is one point: 10-point text goes from 200 to 220.
    MapCommand(ID_FONT_GROW, [this] { ChangeSize(20); });
    MapCommand(ID_FONT_SHRINK, [this] { ChangeSize(-20); });
    MapUpdate(ID_FONT_SHRINK, [this](CCmdUI* cmdUI) {
        CHARFORMAT2 format;
        GetSelectionCharFormat(format);
        cmdUI->Enable(format.yHeight > kSmallestHeight);
    });
    MapCommand(ID_INDENT_MORE, [this] { Indent(kIndentStep); });
    MapCommand(ID_INDENT_LESS, [this] { Indent(-kIndentStep); });
    MapUpdate(ID_INDENT_LESS, [this](CCmdUI* cmdUI) {
        PARAFORMAT2 format;
        GetParaFormat(format);
        // dxOffset is the indent of the later lines relative to the first, so the sum is where
        // those lines start.
        cmdUI->Enable(format.dxStartIndent + format.dxOffset >= 1);
    });
    struct SAlignCommand {
        UINT id;
        WORD alignment;
    };
    for (const SAlignCommand& c : {SAlignCommand{ID_ALIGN_LEFT, PFA_LEFT}, SAlignCommand{ID_ALIGN_RIGHT, PFA_RIGHT},
                                   SAlignCommand{ID_ALIGN_CENTER, PFA_CENTER}}) {
        MapCommand(c.id, [this, c] { Align(c.alignment); });
        MapUpdate(c.id, [this, c](CCmdUI* cmdUI) {
            cmdUI->Enable((GetStyle() & ES_MULTILINE) != 0);
            PARAFORMAT2 format;
            const DWORD mask = GetParaFormat(format);
            // 2 is the indeterminate state, shown when the selected paragraphs differ in
            // alignment.
            cmdUI->SetCheck(!(mask & PFM_ALIGNMENT) ? 2 : format.wAlignment == c.alignment ? 1 : 0);
        });
    }
    MapCommand(ID_PAGE_BREAK, [this] {
        long start = 0, end = 0;
        GetSel(start, end);
        const long caret = GetCaret();
        // A paragraph format reaches every paragraph the selection touches, so the selection is
        // collapsed to its start and only the first paragraph gets the break.
        SetSel(start, start);
        PARAFORMAT2 format;
        format.dwMask = PFM_PAGEBREAKBEFORE;
        format.wEffects = PFE_PAGEBREAKBEFORE;
        SetParaFormat(format);
        // Restores the selection with the caret at its old end: for 5..12 with the caret at 5 this
        // is SetSel(12, 5).
        SetSel(caret == start ? end : start, caret);
    });
    MapUpdate(ID_PAGE_BREAK, [this](CCmdUI* cmdUI) { cmdUI->Enable(!IsReadOnly()); });

    MapCommandRange(ID_STAMP_FIRST, ID_STAMP_LAST, [this](UINT id) { InsertStamp(id); });
    MapUpdateRange(ID_STAMP_FIRST, ID_STAMP_LAST, [this](CCmdUI* cmdUI) { cmdUI->Enable(!IsReadOnly()); });
    MapCommand(ID_INSERT_FILE, [this] {
        // The e-mail window's To, Cc and Subject attach to the message.
        const UINT id = GetDlgCtrlID();
        if (id != CEmailWnd::ID_TO && id != CEmailWnd::ID_CC && id != CEmailWnd::ID_SUBJECT)
            return;
        // The control id alone does not prove the parent's type, hence the checked cast.
        if (auto* email = dynamic_cast<CEmailWnd*>(GetParent()))
            email->InsertAttachment();
    });
}

// Asks the parent for the stamp's text. The parent writes into the local string through the
// pointer in LPARAM, which works because SendMessage returns only after the message is handled. A
// zero answer leaves the selection as it is; a nonzero one replaces it, even with empty text.
void CRichEditWndEx::InsertStamp(UINT id)
{
    CWnd* parent = GetParent();
    if (!parent || !WM_QBX_GET_STAMP)
        return;
    std::string text;
    if (parent->SendMessage(WM_QBX_GET_STAMP, id, reinterpret_cast<LPARAM>(&text)))
        ReplaceSel(text, FALSE);
}

void CRichEditWndEx::OnChar(UINT character, UINT repeat, UINT flags)
{
    // Escape goes to the parent as a command and never reaches the base class, even when there is
    // no parent.
    if (character == 27) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, ID_ESCAPE, 0);
        return;
    }
    CRichEditWnd::OnChar(character, repeat, flags);
}

// The returned mask tells which attributes are the same all over the selection; one that is
// missing from it shows as indeterminate.
void CRichEditWndEx::UpdateEffect(CCmdUI* cmdUI, DWORD mask, DWORD effect)
{
    CHARFORMAT2 format;
    const DWORD known = GetSelectionCharFormat(format);
    cmdUI->SetCheck(!(known & mask) ? 2 : (format.dwEffects & effect) ? 1 : 0);
}

// For subscript and superscript the mask covers both bits but effect is one of them. Choosing
// superscript on text that is all subscript therefore finds its bit off, sets it, and clears the
// subscript bit in the same call.
void CRichEditWndEx::ToggleEffect(DWORD mask, DWORD effect)
{
    CHARFORMAT2 current;
    const DWORD known = GetSelectionCharFormat(current);
    CHARFORMAT2 change;
    change.dwMask = mask;
    // One state all over: toggled; mixed: set.
    change.dwEffects = (known & mask) && (current.dwEffects & effect) ? 0 : effect;
    SetSelectionCharFormat(change);
}

// Gives the whole selection one height, worked out from the single height reported for it, so
// mixed sizes become equal.
void CRichEditWndEx::ChangeSize(LONG delta)
{
    CHARFORMAT2 current;
    GetSelectionCharFormat(current);
    const LONG height = current.yHeight + delta;
    // The limit holds only for shrinking, so text already below it can still grow.
    if (delta < 0 && height < kSmallestHeight)
        return;
    CHARFORMAT2 change;
    change.dwMask = CFM_SIZE;
    change.yHeight = height;
    SetSelectionCharFormat(change);
}

void CRichEditWndEx::Indent(LONG delta)
{
    PARAFORMAT2 current;
    GetParaFormat(current);
    const LONG room = current.dxStartIndent + current.dxOffset;
    if (delta < 0) {
        if (room <= 0)
            return;
        // Cuts a decrease to the room left: with 200 left, a delta of -500 becomes -200.
        delta = -std::min(-delta, room);
    }
    // Each paragraph moves from its own indent.
    PARAFORMAT2 change;
    change.dwMask = PFM_STARTINDENT | PFM_OFFSETINDENT;
    change.dxStartIndent = delta;
    SetParaFormat(change);
}

void CRichEditWndEx::Align(WORD alignment)
{
    PARAFORMAT2 change;
    change.dwMask = PFM_ALIGNMENT;
    change.wAlignment = alignment;
    SetParaFormat(change);
}

void CRichEditWndEx::OnGetCharFormat(NMHDR* header, LRESULT* result)
{
    QBX_ASSERT(header && "pNMHDR != NULL");
    QBX_ASSERT(result && "pRes != NULL");
    if (!header || !result)
        return;
    CHARFORMAT2 format;
    GetSelectionCharFormat(format);
    CHARFORMAT& out = reinterpret_cast<NMCHARFORMAT*>(header)->cf;
    out = static_cast<const CHARFORMAT&>(format);
    // The copy brought along the size of the larger CHARFORMAT2, so the field is set again for the
    // structure the sender holds.
    out.cbSize = sizeof(CHARFORMAT);
    *result = 1;
}

void CRichEditWndEx::OnSetCharFormat(NMHDR* header, LRESULT* result)
{
    QBX_ASSERT(header && "pNMHDR != NULL");
    QBX_ASSERT(result && "pRes != NULL");
    if (!header || !result)
        return;
    *result = 1;
    // The result is already 1 here, so a read-only field answers the notice as handled but keeps
    // its format.
    if (IsReadOnly())
        return;
    const CHARFORMAT& in = reinterpret_cast<const NMCHARFORMAT*>(header)->cf;
    CHARFORMAT2 format;
    static_cast<CHARFORMAT&>(format) = in;
    // The assignment overwrote cbSize with the sender's value; it must again name the larger
    // structure that is passed on.
    format.cbSize = sizeof(CHARFORMAT2);
    // The boxes name a face and a size; nothing else of the notice counts.
    format.dwMask &= CFM_FACE | CFM_SIZE | CFM_CHARSET;
    if (format.dwMask)
        SetSelectionCharFormat(format);
}
