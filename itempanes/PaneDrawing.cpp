/*
 * Paints the small captions of item windows out of solid rectangles. The gradient bands, the
 * button's face, its edges and its glyph all go through FillSolid, so its check for empty
 * rectangles covers them too. DrawCaptionBar lays the bands first and then the text over them.
 * Nothing is kept between calls, and colours are read from the system at each one.
 */
#include "itempanes/PaneDrawing.h"

#include <algorithm>

namespace itempanes {

void FillSolid(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    if (!dc || right <= left || bottom <= top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, left, top, right - left, bottom - top, PATCOPY);
    // GDI does not delete a brush that is still selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(brush);
}

namespace {

int Mix(int from, int to, int step, int steps)
{
    // Multiplying before dividing keeps the integer precision: 0 to 255 at step 1 of 3 gives 85.
    // steps must not be 0.
    return from + (to - from) * step / steps;
}

COLORREF Blend(COLORREF from, COLORREF to, int step, int steps)
{
    return RGB(Mix(GetRValue(from), GetRValue(to), step, steps), Mix(GetGValue(from), GetGValue(to), step, steps),
               Mix(GetBValue(from), GetBValue(to), step, steps));
}

}  // namespace

void DrawCaptionBar(HDC dc, const RECT& bar, const std::string& text, int textRight, bool active, bool vertical)
{
    if (!dc || bar.right <= bar.left || bar.bottom <= bar.top)
        return;
    const COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    const COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // Bands of a few pixels: enough for the eye, few calls.
    const int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // A 200-pixel bar gets 50 bands of 4; a 1000-pixel one stops at 64 wider bands; below 4 pixels
    // one band remains.
    const int steps = std::max(1, std::min(64, length / 4));
    for (int i = 0; i < steps; ++i) {
        // Each band ends where the next one starts, by the same formula, so rounding leaves no
        // gaps.
        const int start = length * i / steps;
        const int end = length * (i + 1) / steps;
        // Dividing by steps - 1 lets the last band reach the end colour; a single band would
        // divide by zero without the max.
        const COLORREF colour = Blend(from, to, i, std::max(1, steps - 1));
        if (vertical)
            FillSolid(dc, bar.left, bar.top + start, bar.right, bar.top + end, colour);
        else
            FillSolid(dc, bar.left + start, bar.top, bar.left + end, bar.bottom, colour);
    }
    if (vertical || text.empty())
        return;
    RECT room{bar.left + 4, bar.top + 1, std::min<LONG>(bar.right, textRight) - 2, bar.bottom};
    if (room.right <= room.left)
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour =
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // As much of the caption as fits before the button, cut between
    // characters (a caption is UTF-8), never wider than the bar can show.
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // At most one byte per pixel is tried, which bounds the measuring loop for long captions.
    std::size_t cut = std::min<std::size_t>(text.size(), static_cast<std::size_t>(room.right - room.left));
    while (cut > 0 && cut < text.size() && isContinuation(text[cut]))
        --cut;
    std::string shown = text.substr(0, cut);
    while (!shown.empty()) {
        // DT_CALCRECT overwrites its rectangle, so each pass measures in a fresh copy.
        RECT need = room;
        DrawTextA(dc, shown.c_str(), -1, &need, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        if (need.right <= room.right)
            break;
        char removed = 0;
        // Pops the trailing continuation bytes and then their lead byte, one whole character per
        // pass.
        do {
            removed = shown.back();
            shown.pop_back();
        } while (!shown.empty() && isContinuation(removed));
    }
    DrawTextA(dc, shown.c_str(), -1, &room, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void DrawCaptionButton(HDC dc, const RECT& button, bool pushed)
{
    if (!dc || button.right - button.left < 4 || button.bottom - button.top < 4)
        return;
    const COLORREF light = GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(pushed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
    FillSolid(dc, button.left, button.top, button.right, button.bottom, GetSysColor(COLOR_BTNFACE));
    FillSolid(dc, button.left, button.top, button.right, button.top + 1, light);
    FillSolid(dc, button.left, button.top, button.left + 1, button.bottom, light);
    // The dark edges come after the light ones and so take the two corners they share.
    FillSolid(dc, button.left, button.bottom - 1, button.right, button.bottom, dark);
    FillSolid(dc, button.right - 1, button.top, button.right, button.bottom, dark);
    // The window glyph: a frame with a thick top, moved a pixel when pushed.
    const int shift = pushed ? 1 : 0;
    // On a 12-pixel button at 0 the glyph spans 3 to 9, or 4 to 10 while pushed.
    const RECT glyph{button.left + 3 + shift, button.top + 3 + shift, button.right - 3 + shift, button.bottom - 3 + shift};
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    FillSolid(dc, glyph.left, glyph.top, glyph.right, glyph.top + 2, ink);
    FillSolid(dc, glyph.left, glyph.top, glyph.left + 1, glyph.bottom, ink);
    FillSolid(dc, glyph.right - 1, glyph.top, glyph.right, glyph.bottom, ink);
    FillSolid(dc, glyph.left, glyph.bottom - 1, glyph.right, glyph.bottom, ink);
}

}  // namespace itempanes
