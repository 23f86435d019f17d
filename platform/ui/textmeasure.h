// The text measuring seam: how wide a line of text is and how tall a text
// is when wrapped, in the dialog font, in pixels. Headless by default: every
// character (code point) is a cell of 6 x 13 pixels, a tab eight cells; the
// desktop program installs its font's metrics. User-interface thread only.
#pragma once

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
};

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
// Installs a measurer, which must outlive its use; null restores the
// headless one.
void SetTextMeasurer(ITextMeasurer* measurer);

}  // namespace ui
