// A row painted from its drawing commands: text, icons of the strip, lines,
// the caption's highlight, hot-spot labels and the size bar.
#include "selector/SelectorItem.h"

#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorPaint_p.h"
#include "selector/SelectorWnd.h"

#include <algorithm>

namespace {

using selectorpaint::Fill;
using selectorpaint::Frame;

// Width of the text in the font now selected into the DC, so the font must be set before
// measuring; an empty text is 0 wide.
int Extent(HDC dc, const std::string& text)
{
    SIZE size{};
    if (!text.empty())
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

// Paints a background nWidth wide at the right edge of rc and, over it, a bar two pixels thick
// that grows leftwards from the same edge. Without a node only the background appears.
void CSelectorItem::DrawSizeBar(CSelectorWnd& wnd, HDC dc, const RECT& rc, int nWidth)
{
    Fill(dc, rc.right - nWidth, rc.top, rc.right, rc.bottom,
         selectorcolors::GetSchemeColor(selectorcolors::kSizeBarBackground));
    const CNode* pNode = GetNode();
    if (!pNode)
        return;
    const bool bRecurse = wnd.GetBoolOption("SelectorGroup", "SelectorSizeBarRecurse");
    const int bar = std::min<int>(static_cast<int>(pNode->GetRelativeSiblingSize(bRecurse, static_cast<unsigned>(nWidth))),
                                  nWidth);
    // Centres the two-pixel bar: a row from 0 to 20 gives top 9, so the bar covers pixel rows 9
    // and 10.
    const int top = rc.top + (rc.bottom - rc.top - 2) / 2;
    Fill(dc, rc.right - bar, top, rc.right, top + 2, selectorcolors::GetSchemeColor(selectorcolors::kSizeBar));
}

// Walks the commands from left to right with x as the pen position, writing into each command
// where it began and ended for later hit testing. It returns the right edge of what was painted
// and sets caption to the caption's rectangle, or to an empty one if the row has none. The DC's
// font and colours are put back before it returns.
int CSelectorItem::Draw(CSelectorWnd& wnd, HDC dc, SIZE size, bool bSelected, RECT& caption)
{
    caption = RECT{};
    Update(wnd, dc);
    const COLORREF rowColor = GetTextColor(dc);
    const COLORREF rowBk = wnd.GetBackgroundColor();
    const int rowBkMode = GetBkMode(dc);
    HGDIOBJ oldFont = SelectObject(dc, wnd.GetCharFont());
    const bool bFontItalic = wnd.GetCharLogFont().lfItalic != 0;
    const int height = size.cy;
    const int textY = (height - wnd.GetCharHeight()) / 2;
    const int textBottom = textY + wnd.GetCharHeight();
    // Without a client width yet, the width of the row passed in stands in for it.
    const int clientRight = wnd.GetClientWidth() > 0 ? wnd.GetClientWidth() : size.cx;
    int x = 1, painted = 0, sizeBarRight = 0;

    // The size bar goes first so that the row's text and icons are drawn over it. Its width stops
    // at clientRight - 1: with 100 pixels of client and a bar of 120, it gets 99 and starts at x =
    // 1.
    if (wnd.GetBoolOption("SelectorGroup", "SelectorShowSizeBar") && wnd.CanHaveSizeBar(this)) {
        DrawSizeBar(wnd, dc, RECT{1, 0, clientRight, height}, std::min(wnd.GetSizeBarWidth(), clientRight - 1));
        sizeBarRight = clientRight;
    }

    bool bHighlight = false;
    COLORREF keptBk = rowBk, keptText = rowColor;
    int keptMode = rowBkMode;
    // Saves the colours and the background mode as they are at this moment, so a text colour set
    // by an earlier command comes back after the highlight. The flag makes a second begin or end
    // harmless; without it a nested begin would save the highlight's own colours.
    auto beginHighlight = [&]() {
        if (bHighlight)
            return;
        keptBk = SetBkColor(dc, wnd.GetHighlightColor());
        keptMode = SetBkMode(dc, OPAQUE);
        keptText = SetTextColor(dc, wnd.GetHighlightTextColor());
        bHighlight = true;
    };
    auto endHighlight = [&]() {
        if (!bHighlight)
            return;
        SetBkColor(dc, keptBk);
        SetBkMode(dc, keptMode);
        SetTextColor(dc, keptText);
        bHighlight = false;
    };

    unsigned attributes = 0;
    bool bInArea = false, bCellOpen = false;
    int cellRight = 0, nCell = -1;
    int captionStart = -1, captionEnd = -1, curCellStart = -1, curCellRight = -1;
    int bottomStart = -1, bottomEnd = -1, topStart = -1, topEnd = -1;
    const int nIcons = wnd.GetIconCount();
    const int cellW = wnd.GetCellWidth(), cellH = wnd.GetCellHeight();

    for (CDrawCmd& cmd : m_drawCmds) {
        cmd.startX = static_cast<std::uint16_t>(x);
        switch (cmd.cmdCode) {
        case CDrawCmd::DCC_STRING:
        case CDrawCmd::DCC_LABEL: {
            const std::string& text = cmd.GetText();
            HRGN clip = nullptr;
            if (bCellOpen) {
                // A region is in device coordinates: the row may lie
                // anywhere on the DC.
                POINT origin{0, 0};
                GetViewportOrgEx(dc, &origin);
                // Text in a cell is cut three pixels before the cell's right edge, which keeps a
                // gap to the next column: a cell ending at 80 shows text up to 77.
                clip = CreateRectRgn(origin.x, origin.y, origin.x + cellRight - 3, origin.y + height);
                SelectClipRgn(dc, clip);
            }
            const int w = Extent(dc, text);
            if (!text.empty())
                TextOutA(dc, x, textY, text.c_str(), static_cast<int>(text.size()));
            if (clip) {
                SelectClipRgn(dc, nullptr);
                DeleteObject(clip);
            }
            x += w;
            // Five extra pixels follow text drawn with attribute bit 2 set, or drawn without
            // attributes when the character font itself is italic, so that what comes next stands
            // clear of it.
            if ((attributes & 2) || (attributes == 0 && bFontItalic))
                x += 5;
            break;
        }
        case CDrawCmd::DCC_COLOR:
            SetTextColor(dc, static_cast<COLORREF>(cmd.GetValue()));
            break;
        case CDrawCmd::DCC_DEFAULT_COLOR:
            SetTextColor(dc, rowColor);
            break;
        case CDrawCmd::DCC_BITMAP: {
            // Icon numbers in commands count from 1, so value 1 draws cell 0 of the strip. A
            // number outside the strip draws nothing and leaves x where it was.
            const int cell = static_cast<int>(cmd.GetValue()) - 1;
            QBX_ASSERT(cell >= 0 && cell < nIcons);
            if (cell < 0 || cell >= nIcons)
                break;
            wnd.DrawIcon(dc, cell, x, (height - cellH) / 2);
            x += cellW + 1;
            break;
        }
        case CDrawCmd::DCC_ICON:
            break;
        case CDrawCmd::DCC_SPACE: {
            const int next = x + static_cast<int>(cmd.GetValue());
            // A gap has no text whose opaque background would colour it, so within a highlight it
            // is filled by hand.
            if (bHighlight)
                Fill(dc, x, textY, next, textBottom, wnd.GetHighlightColor());
            x = next;
            break;
        }
        case CDrawCmd::DCC_ATTRIBUTES:
            attributes = static_cast<unsigned>(cmd.GetValue());
            // Attributes of 0 go back to the plain character font. The DC's own font is kept in
            // oldFont and returns only at the end.
            SelectObject(dc, attributes ? wnd.GetAttributeFont(attributes) : wnd.GetCharFont());
            break;
        case CDrawCmd::DCC_CAPTION_BEGIN:
            // Only a selected row is highlighted, but the start is recorded for every row, since
            // the caller gets the caption's rectangle either way.
            if (bSelected)
                beginHighlight();
            captionStart = x;
            break;
        case CDrawCmd::DCC_CAPTION_END:
            endHighlight();
            captionEnd = x;
            break;
        case CDrawCmd::DCC_CELL_BEGIN:
        case CDrawCmd::DCC_NUMBER_BEGIN:
            cellRight = x + static_cast<int>(cmd.GetValue());
            bCellOpen = true;
            // Cells are counted only between the select marks, and nCell starts at -1, so the
            // first one there is column 0. The cell of the current column takes over the highlight
            // and the caption's start.
            if (bInArea && ++nCell == wnd.GetCurrentColumn()) {
                curCellStart = x;
                curCellRight = cellRight;
                if (bSelected)
                    beginHighlight();
                captionStart = x;
            }
            break;
        case CDrawCmd::DCC_CELL_END:
        case CDrawCmd::DCC_NUMBER_END:
            if (bCellOpen) {
                // Fills the rest of the cell and moves x to its edge, however long the text was,
                // so columns line up. A cell from 20 with width 80 ends at 100: text that stops at
                // 70 leaves 70 to 100 to fill.
                if (bHighlight)
                    Fill(dc, x, textY, cellRight, textBottom, wnd.GetHighlightColor());
                x = cellRight;
                bCellOpen = false;
                if (bInArea && bHighlight) {
                    endHighlight();
                    captionEnd = x;
                }
            }
            break;
        case CDrawCmd::DCC_COLUMN_LINE:
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, height + 1);
            x += 1;
            break;
        case CDrawCmd::DCC_LINE: {
            const CDrawCmd::Pair pair = cmd.GetPair();
            // A negative length is measured back from the row's right end: in a row 200 wide, -10
            // ends the line at 190, while 30 from x = 50 ends it at 80. A line that would end left
            // of x is skipped.
            const int end = pair.length < 0 ? size.cx + pair.length : x + pair.length;
            if (end >= x) {
                if (bHighlight)
                    Fill(dc, x, textY, end, textBottom, wnd.GetHighlightColor());
                const int thickness = std::min<int>(pair.second, height);
                const int top = (height - thickness) / 2;
                Fill(dc, x, top, end, top + thickness, GetTextColor(dc));
                x = end;
            }
            break;
        }
        case CDrawCmd::DCC_BOTTOM_LINE_BEGIN: bottomStart = x; break;
        case CDrawCmd::DCC_BOTTOM_LINE_END: bottomEnd = x; break;
        case CDrawCmd::DCC_TOP_LINE_BEGIN: topStart = x; break;
        case CDrawCmd::DCC_TOP_LINE_END: topEnd = x; break;
        case CDrawCmd::DCC_SELECT_BEGIN: bInArea = true; break;
        case CDrawCmd::DCC_SELECT_END: bInArea = false; break;
        case CDrawCmd::DCC_HOTSPOT: {
            const std::string& text = cmd.GetText();
            const int w = Extent(dc, text) + 6;
            const COLORREF box = GetTextColor(dc);
            // The label is six pixels wider than its text. The core leaves four pixels free at
            // both ends, and the four frames below widen it by one each while getting shorter,
            // which rounds the ends: for a text 20 wide the core runs from x + 4 to x + 22 and the
            // last frame from x to x + 26.
            RECT r{x + 4, 1, x + w - 4, height};
            Fill(dc, r.left, r.top, r.right, r.bottom, box);
            // Frames a pixel wider each time round the ends.
            for (int inset : {1, 0, 1, 2}) {
                r.left -= 1;
                r.right += 1;
                r.top += inset;
                r.bottom -= inset;
                Frame(dc, r.left, r.top, r.right, r.bottom, box);
            }
            const int oldMode = SetBkMode(dc, TRANSPARENT);
            // The green channel alone decides the text colour: a white box (255) gets black text,
            // a pure red one (0) white. The transparent mode keeps the text's background from
            // painting over the box.
            SetTextColor(dc, GetGValue(box) >= 192 ? RGB(0, 0, 0) : RGB(255, 255, 255));
            if (!text.empty())
                TextOutA(dc, x + 3, textY, text.c_str(), static_cast<int>(text.size()));
            SetTextColor(dc, box);
            SetBkMode(dc, oldMode);
            x += w;
            break;
        }
        case CDrawCmd::DCC_CENTER: {
            const int v = static_cast<int>(cmd.GetValue());
            // Moves x to the start of a centred block and clears that block: 80 pixels in a client
            // of 200 give x = 60 and clear 60 to 140. Later commands draw from 60 on, and startX
            // is written again because x has jumped.
            x = std::max((clientRight - v) / 2, 0);
            Fill(dc, x, textY, x + v, textBottom, rowBk);
            cmd.startX = static_cast<std::uint16_t>(x);
            break;
        }
        default:
            break;
        }
        cmd.endX = static_cast<std::uint16_t>(x);
        // A centred block can move x to the left, so the furthest right edge is kept, not the last
        // one.
        painted = std::max(painted, x);
    }
    // Ends a highlight that no end command closed, so the lines below and the caller do not
    // inherit its colours.
    endHighlight();
    if (bottomStart >= 0 && bottomEnd >= 0) {
        MoveToEx(dc, bottomStart, height - 1, nullptr);
        LineTo(dc, bottomEnd, height - 1);
    }
    if (topStart >= 0 && topEnd >= 0) {
        MoveToEx(dc, topStart, 0, nullptr);
        LineTo(dc, topEnd, 0);
    }
    if (captionStart >= 0) {
        // If no end was recorded to the right of the start, the caption reaches three pixels past
        // the final x, so even an empty one has some width.
        caption = RECT{captionStart, textY, captionEnd > captionStart ? captionEnd : x + 3, textBottom};
        if (curCellStart >= 0) {
            caption.left = curCellStart;
            caption.right = std::max<LONG>(caption.right, curCellRight);
        }
        painted = std::max<int>(painted, caption.right);
    }
    SelectObject(dc, oldFont);
    SetTextColor(dc, rowColor);
    // The field has 16 bits, so a wider row is stored as 32767 instead of wrapping to a negative
    // width. The size bar counts only in the return value: text up to 120 in a client of 300
    // stores 120 and returns 300 when the bar is shown.
    m_nDrawWidth = static_cast<std::int16_t>(std::min(painted, 32767));
    return std::max(painted, sizeBarRight);
}
