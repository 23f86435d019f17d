// The text measuring seam: how wide a line of text is and how tall a text
// is when wrapped, in the dialog font, in pixels. By default the dialog
// font (MS Shell Dlg, 8 points at the screen's resolution) as platform/gdi
// draws it, so that windows and drawing measure alike; the headless cells
// stay as a test double. User-interface thread only.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/wintypes.h"

#include <string>

namespace ui {

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The width of the text as one line, every character counted (a control
    // character too).
    virtual int GetTextWidth(const std::string& text) = 0;
    // The height of the text drawn into the width with word breaks, tabs
    // expanded, lines broken at CR, LF and CR LF (as DrawText with
    // DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX).
    virtual int GetWrappedHeight(const std::string& text, int width) = 0;
    // The dialog base units of a font of that face and size in points: the
    // average width of its letters and its height, in pixels. Here: the
    // system's dialog base units, whatever the font.
    virtual SIZE GetFontBaseUnits(const std::string& face, int points);
};

// The dialog font's own widths: a tab goes to the next multiple of eight
// average character widths, a line is the font's height.
class CDialogFontMeasurer : public ITextMeasurer {
public:
    CDialogFontMeasurer();
    ~CDialogFontMeasurer() override;
    CDialogFontMeasurer(const CDialogFontMeasurer&) = delete;
    CDialogFontMeasurer& operator=(const CDialogFontMeasurer&) = delete;
    int GetTextWidth(const std::string& text) override;
    // Greedy wrapping at blanks; a word wider than the width stands alone
    // on its line.
    int GetWrappedHeight(const std::string& text, int width) override;
    // As Windows has them: the width of the 52 letters of the alphabet,
    // halved after dividing by 26 and rounding up, and the font's height.
    SIZE GetFontBaseUnits(const std::string& face, int points) override;

private:
    // The advance of a piece of a line that starts at x.
    int Advance(const std::string& piece, int x);
    HDC m_dc = nullptr;
    HFONT m_font = nullptr;
    HGDIOBJ m_old = nullptr;
    int m_nTab = 8;
    int m_nLine = 13;
};

// A test double: every character (code point) a cell of 6 x 13 pixels, a
// tab eight cells.
class CHeadlessTextMeasurer : public ITextMeasurer {
public:
    static constexpr int kCellWidth = 6;
    static constexpr int kLineHeight = 13;
    int GetTextWidth(const std::string& text) override;
    // Greedy wrapping at blanks; a word wider than the width stands alone
    // on its line.
    int GetWrappedHeight(const std::string& text, int width) override;
};

ITextMeasurer& GetTextMeasurer();
// The base units of the template's font (the system's dialog base units for
// a template without a font).
SIZE GetDialogUnits(const DialogTemplate& dialog);
// Installs a measurer, which must outlive its use; null restores the
// dialog font's.
void SetTextMeasurer(ITextMeasurer* measurer);

}  // namespace ui
