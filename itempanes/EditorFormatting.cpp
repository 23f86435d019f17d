/*
 * Carries out the formatting commands of an editor: indents, lists, paragraph settings, colours,
 * background and the context menu. Each function gets the widget's window or engine from the
 * CQBTer it is given, and does nothing to the text when there is none. Changes go either through
 * the engine, with an explicit range, or through the widget's own calls. Nothing is kept here
 * between calls: the last Remove Formatting choice lives in the options, the picked colours in the
 * menu and ribbon buttons, and the background in the element.
 */
#include "itempanes/EditorFormatting.h"

#include "itempanes/FormatDialogs.h"
#include "itempanes/ParagraphDlg.h"
#include "itempanes/QBTer.h"

#include "corestore/document/QBXOptions.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/OurColor.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/bcgp.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ColorMenuButton.h"
#include "wintools/ColorFunctions.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

namespace {

// Where the host keeps the last choice of the Remove Formatting dialog and
// the colour text takes back.
constexpr const char* kEditorGroup = "EditorGroup";
constexpr const char* kRemoveFormattingKey = "RemoveFormatting";
constexpr const char* kDefaultTextColorKey = "DefaultTextColor";

// These bits lie above the six style bits, so one number holds the whole choice: 0x41 is the point
// size plus the lowest style bit. The number is stored in the options, so a changed bit would make
// stored choices mean something else.
constexpr UINT kResetPointSize = 0x40;
constexpr UINT kResetFontName = 0x80;
constexpr UINT kResetColor = 0x100;
constexpr UINT kResetBackColor = 0x200;
constexpr UINT kResetIndentation = 0x400;
// Bold, underline, italics, strikeout, subscript and superscript: the
// editor's own style bits.
constexpr UINT kResetStyles = 0x3F;

}  // namespace

namespace editorformat {

void StepIndent(CQBTer& editor, int delta)
{
    ter::CEditor* engine = TerGetEditor(editor.GetTerWindow());
    if (!engine)
        return;
    std::size_t from = 0, to = 0;
    engine->GetSelection(from, to);
    // The indent is in twips, so 720 is half an inch per step. Each paragraph is moved from its
    // own indent and stops at zero: 360 with delta -1 gives 0, not -360.
    engine->ChangeParagraphs(from, to, [delta](ter::CParaFormat& format) {
        format.nLeft = std::max(0, format.nLeft + 720 * delta);
    });
}

void ToggleBullet(CQBTer& editor)
{
    // Being in a list of whatever kind counts as on, so the command also takes a paragraph out of
    // a numbered list. The list it applies is the one palette item 3 gives.
    int listId = 0, level = 0;
    if (editor.GetParagraphList(listId, level))
        editor.ApplyList(0);
    else
        editor.ApplyList(editor.GetNumberedListId(2));
}

void ApplyListPaletteItem(CQBTer& editor, int item)
{
    if (item <= 0) {
        editor.ApplyList(0);
        return;
    }
    // The palette counts from 1, with 0 for no list, while the list ids are asked for from 0.
    const int listId = editor.GetNumberedListId(item - 1);
    if (listId <= 0)
        return;
    ter::CEditor* engine = TerGetEditor(editor.GetTerWindow());
    if (!engine)
        return;
    std::size_t from = 0, to = 0;
    engine->GetSelection(from, to);
    if (from == to) {
        editor.ApplyList(listId);
        return;
    }
    // Each paragraph of the selection takes the rank of its left indent
    // among the selection's indents as its level, or keeps its level when
    // it is in a list already.
    const ter::CDocument& doc = engine->GetDocument();
    const std::size_t first = doc.Locate(from).nPara, last = doc.Locate(to).nPara;
    // The levels are worked out before ApplyList, from the formats as the user sees them. Left
    // indents of 0, 720, 1440 and 720 make the set 0, 720, 1440 and so the levels 0, 1, 2, 1.
    // Ranks stop at 8, the ninth level.
    std::vector<int> levels;
    std::set<int> indents;
    for (std::size_t p = first; p <= last; ++p)
        indents.insert(doc.GetParaFormat(doc.m_vParas[p].nParaFormat).nLeft);
    for (std::size_t p = first; p <= last; ++p) {
        const ter::CParaFormat& format = doc.GetParaFormat(doc.m_vParas[p].nParaFormat);
        int rank = static_cast<int>(std::distance(indents.begin(), indents.find(format.nLeft)));
        levels.push_back(format.nList > 0 ? std::max(0, format.nLevel) : std::min(rank, 8));
    }
    editor.ApplyList(listId);
    for (std::size_t p = first; p <= last; ++p) {
        int level = levels[p - first];
        if (level <= 0)
            continue;
        // ChangeListLevel is given no position, so the caret is put into each paragraph first.
        // That loses the selection, which is why it is set again after the loop, now covering the
        // first and last paragraphs whole.
        engine->SetCaret(engine->GetDocument().GetParaStart(p));
        editor.ChangeListLevel(level);
    }
    engine->Select(engine->GetDocument().GetParaStart(first),
                   engine->GetDocument().GetParaStart(last) + engine->GetDocument().m_vParas[last].GetLength());
}

bool RunParagraphDialog(CQBTer& editor, CWnd* parent)
{
    ter::CEditor* engine = TerGetEditor(editor.GetTerWindow());
    if (!engine)
        return false;
    const ter::CDocument& doc = engine->GetDocument();
    // The caret's paragraph supplies the values the dialog starts with, but the result goes to
    // each paragraph of the selection. Accepting the dialog therefore gives them all the same
    // indents.
    const std::size_t para = doc.Locate(engine->GetCaret()).nPara;
    if (para >= doc.m_vParas.size())
        return false;
    const ter::CParaFormat& now = doc.GetParaFormat(doc.m_vParas[para].nParaFormat);
    // The dialog speaks in the rich-edit control's terms: the first line's
    // indent and the other lines' offset from it.
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT;
    // The engine keeps the first line relative to the others, the dialog the others relative to
    // the first. A left indent of 720 with a first line of -360 becomes start 360 and offset 360;
    // on the way back 360 + 360 gives 720 and the negated offset -360.
    format.dxStartIndent = now.nLeft + now.nFirst;
    format.dxRightIndent = now.nRight;
    format.dxOffset = -now.nFirst;
    // An alignment that is none of these three is passed as 0. If it comes back as 0, no branch
    // after the dialog matches and the paragraphs keep the alignment they had.
    format.wAlignment = editor.MenuSelect(ID_TER_PARA_LEFT)     ? PFA_LEFT
                        : editor.MenuSelect(ID_TER_PARA_RIGHT)  ? PFA_RIGHT
                        : editor.MenuSelect(ID_TER_PARA_CENTER) ? PFA_CENTER
                                                                : 0;
    CParagraphDlg dialog(format.dwMask, format, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    const PARAFORMAT2& chosen = dialog.GetFormat();
    std::size_t from = 0, to = 0;
    engine->GetSelection(from, to);
    engine->ChangeParagraphs(from, to, [&chosen](ter::CParaFormat& p) {
        p.nLeft = chosen.dxStartIndent + chosen.dxOffset;
        p.nFirst = -chosen.dxOffset;
        p.nRight = chosen.dxRightIndent;
    });
    if (chosen.dwMask & PFM_ALIGNMENT) {
        if (chosen.wAlignment == PFA_LEFT)
            editor.TerMenu(ID_TER_PARA_LEFT);
        else if (chosen.wAlignment == PFA_RIGHT)
            editor.TerMenu(ID_TER_PARA_RIGHT);
        else if (chosen.wAlignment == PFA_CENTER)
            editor.TerMenu(ID_TER_PARA_CENTER);
    }
    editor.SetFocus();
    return true;
}

bool RemoveFormatting(CQBTer& editor, CQBXOptions* options, CWnd* parent)
{
    UINT mask = options ? static_cast<UINT>(options->GetNumber(kEditorGroup, kRemoveFormattingKey)) : 0;
    CDefaultAttributesDlg dialog(mask, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    mask = dialog.GetMask();
    // Stored as soon as the dialog is accepted, so the next run starts with this choice even if
    // there is no engine to apply it to.
    if (options)
        options->SetInt(kEditorGroup, kRemoveFormattingKey, static_cast<long>(mask));

    HWND ter = editor.GetTerWindow();
    ter::CEditor* engine = TerGetEditor(ter);
    if (!engine)
        return false;
    std::size_t from = 0, to = 0;
    engine->GetSelection(from, to);
    // Font, size and text colour go back to values kept in the options, so without options these
    // three are passed over. Background, indents and styles below need no stored value and are
    // reset all the same.
    if ((mask & (kResetPointSize | kResetFontName | kResetColor)) && options) {
        LOGFONTA font = options->GetTextFont();
        if (mask & kResetPointSize)
            TerSetPointSize(ter, PixY2Pts(font.lfHeight), FALSE);
        if (mask & kResetFontName)
            TerSetFontFace(ter, GetLogFontFaceName(font).c_str(), FALSE);
        if (mask & kResetColor)
            engine->SetColor(from, to, static_cast<COLORREF>(options->GetNumber(kEditorGroup, kDefaultTextColorKey)));
    }
    if (mask & kResetBackColor)
        engine->SetBackColor(from, to, 0xFFFFFF);
    if (mask & kResetIndentation)
        engine->ChangeParagraphs(from, to, [](ter::CParaFormat& format) {
            format.nLeft = format.nRight = format.nFirst = 0;
        });
    // One call for the styles, also when none is chosen.
    TerSetCharStyle(ter, mask & kResetStyles, FALSE, TRUE);
    return true;
}

// Finds the colour to apply and keeps the two buttons in step. A colour from the ribbon is copied
// to the menu's button; one from the menu goes to the ribbon if menuToRibbon asks for it. On false
// neither button has been changed.
bool ChosenTextColor(CQBXFrame* frame, UINT menuId, UINT ribbonId, bool background, bool fromRibbon,
                     bool menuToRibbon, COLORREF& color)
{
    color = kAutomatic;
    if (fromRibbon) {
        // A ribbon the frame does not answer for changes nothing.
        if (!frame || !frame->GetColorButtonColor(ribbonId, color))
            return false;
        // For text, the ribbon's automatic colour is turned into the system's window text colour,
        // and the menu button receives that real colour. For a background it stays automatic.
        if (!background && color == kAutomatic)
            color = GetSysColor(COLOR_WINDOWTEXT);
        CBCGPColorMenuButton::SetColorByCmdID(menuId, color);
    } else {
        color = CBCGPColorMenuButton::GetColorByCmdID(menuId);
        if (frame && menuToRibbon)
            frame->SetColorButtonColor(ribbonId, color);
    }
    return true;
}

void ApplyTextColor(CQBTer& editor, CQBXFrame* frame, UINT menuId, UINT ribbonId, bool background,
                    bool fromRibbon, bool menuToRibbon)
{
    HWND ter = editor.GetTerWindow();
    // This check comes before the colour is fetched, so without a widget the buttons are not
    // brought into step either.
    if (!ter)
        return;
    COLORREF color = kAutomatic;
    if (!ChosenTextColor(frame, menuId, ribbonId, background, fromRibbon, menuToRibbon, color))
        return;
    // The buttons and the widget each have their own value for automatic; passing the buttons'
    // value on would hand the widget a number it does not know as automatic.
    const COLORREF editorColor = color == kAutomatic ? TER_COLOR_AUTO : color;
    if (background)
        TerSetTextBkColor(ter, editorColor, TRUE);
    else
        TerSetTextColor(ter, editorColor, TRUE);
}

void SetBackgroundFromMenu(CQBTer& editor, CElement& element, UINT menuId)
{
    const COLORREF color = CBCGPColorMenuButton::GetColorByCmdID(menuId);
    // An element stores an index, not a colour, so a picked colour becomes the nearest standard
    // one and the page shows that, not the exact pick. The index is set before ApplyBackground,
    // which reads it back from the element.
    const int index = color == kAutomatic ? OC_DEFAULT : FindNearestStandardColor(color);
    element.SetBackgroundIndex(static_cast<OURCOLOR>(index));
    ApplyBackground(editor, element);
}

void ApplyBackground(CQBTer& editor, const CElement& element)
{
    if (!editor.GetTerWindow())
        return;
    // Indexes from 0 up to just below OC_DEFAULT name a standard colour. OC_DEFAULT itself, and
    // whatever lies outside that range, gives the automatic background.
    const int index = element.GetBackgroundIndex();
    // The automatic background is the desktop's, as the automatic text
    // colour is: white text on a white page would vanish under a dark
    // desktop.
    const COLORREF color = index >= 0 && index < OC_DEFAULT ? GetStandardColor(index) : TER_COLOR_AUTO;
    TerSetBackgroundColor(editor.GetTerWindow(), color, color, TRUE);
    editor.Invalidate(FALSE);
}

void MoveCaretToPoint(CQBTer& editor, LPARAM point)
{
    HWND ter = editor.GetTerWindow();
    if (!ter)
        return;
    const long pos = TerPosFromPoint(ter, GET_X_LPARAM(point), GET_Y_LPARAM(point));
    if (pos < 0)
        return;
    long start = 0, end = 0;
    const bool selected = editor.GetSelection(&start, &end) != 0;
    // A click inside the selection leaves it alone, so that a command can still work on it. The
    // end is not part of it: with 5 to 9 selected, 5 and 8 keep the selection while 9 moves the
    // caret. The ends are sorted first, since start may be the larger one.
    if (!selected || pos < std::min(start, end) || pos >= std::max(start, end))
        TerSetCaretPos(ter, pos);
}

void PutEditorPopupFirst(CMenu& menu, CQBTer& editor, LPARAM point)
{
    constexpr int kMaxItemText = 300;
    HMENU own = editor.GetPopupMenu(static_cast<long>(point));
    const int count = own ? GetMenuItemCount(own) : 0;
    QBX_ASSERT(count > 0);
    // Inserting at positions 0, 1, 2 and so on keeps the popup's order and pushes the items
    // already in the menu down behind it. The ids are carried over, so a chosen item arrives as
    // the same command.
    for (int i = 0; i < count; ++i) {
        char text[kMaxItemText] = {};
        MENUITEMINFOA info;
        info.fMask = MIIM_TYPE | MIIM_ID | MIIM_STATE;
        info.dwTypeData = text;
        // GetMenuItemInfo overwrites cch with the text's length, so the structure and buffer are
        // set up anew for each item; a reused cch would cut a longer text that follows a short
        // one.
        info.cch = sizeof(text);
        const bool bOk = GetMenuItemInfoA(own, static_cast<UINT>(i), TRUE, &info) != FALSE;
        QBX_ASSERT(bOk);
        if (!bOk)
            continue;
        if (info.fType & MFT_SEPARATOR) {
            menu.InsertMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT state = (info.fState & MFS_GRAYED) ? MF_GRAYED : MF_ENABLED;
        menu.InsertMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | state, info.wID, text);
    }
    // Divides the editor's items from the menu's own; with nothing inserted there is nothing to
    // divide.
    if (count > 0)
        menu.InsertMenu(static_cast<UINT>(count), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    // The popup is used up here: its items have been copied, and the handle is released by this
    // function.
    if (own)
        DestroyMenu(own);
}

POINT EditorPointToScreen(CQBTer& editor, LPARAM point)
{
    // The view places its widget itself: it tells where the point is.
    POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    // If the widget cannot convert the point, it is taken as relative to the editor window's
    // client area.
    if (!TerClientToScreen(editor.GetTerWindow(), &at))
        editor.ClientToScreen(&at);
    return at;
}

}  // namespace editorformat
