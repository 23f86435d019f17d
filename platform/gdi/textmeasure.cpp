// The text measurer seam and the font records of the system: no drawing is
// needed to ask them, so they stay on this side of the drawing engine.
#include "platform/gdi/backend.h"

#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Answers questions about text size and holds the system font records, along with MulDiv. This
// pointer selects the measurer: SetTextMeasurer stores it without taking ownership, so the object
// must outlive its use, and null makes GetTextMeasurer fall back to DrawingTextMeasurer. TextWidth
// adds up CharWidth and PairAdjustment, while the fixed measurer derives its numbers from the font
// record alone.
gdi::ITextMeasurer* g_pMeasurer = nullptr;

LOGFONTA FontRecord(LONG height)
{
    LOGFONTA font;
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfCharSet = 1;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    return font;
}

// Drops the sign, takes 16 for zero and stops at 4096, so -12 gives 12. Widening before the
// negation keeps the lowest LONG from overflowing.
int CellHeight(const LOGFONTA& font)
{
    long long h = font.lfHeight < 0 ? -static_cast<long long>(font.lfHeight) : font.lfHeight;
    if (h == 0)
        h = 16;
    return static_cast<int>(h > 4096 ? 4096 : h);
}

}  // namespace

namespace gdi {

int ITextMeasurer::TextWidth(const LOGFONTA& font, std::string_view text)
{
    long long width = 0;
    char32_t previous = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = DecodeUtf8(text, pos);
        width += CharWidth(font, c);
        // Zero means no character has come before, so the first one gets no pair adjustment.
        if (previous)
            width += PairAdjustment(font, previous, c);
        previous = c;
    }
    return static_cast<int>(std::clamp<long long>(width, -0x7FFFFFFF, 0x7FFFFFFF));
}

// A positive lfWidth wins; otherwise height 16 gives 7, and height 1 gives 0, raised to 1.
int CFixedTextMeasurer::CharWidth(const LOGFONTA& font, char32_t)
{
    long long width = font.lfWidth > 0 ? (font.lfWidth > 4096 ? 4096 : font.lfWidth) : CellHeight(font) * 7LL / 16;
    return width < 1 ? 1 : static_cast<int>(width);
}

int CFixedTextMeasurer::PairAdjustment(const LOGFONTA&, char32_t, char32_t) { return 0; }

void CFixedTextMeasurer::GetMetrics(const LOGFONTA& font, TEXTMETRICA& metrics)
{
    // Replaces the whole structure, so it must come before the sizes are set.
    metrics = MetricsAsAsked(font);
    const int height = CellHeight(font);
    metrics.tmHeight = height;
    metrics.tmAscent = height * 13 / 16;
    // Taken as the remainder so that both parts add up to the height: 16 splits into 13 and 3.
    metrics.tmDescent = height - metrics.tmAscent;
    metrics.tmAveCharWidth = CharWidth(font, U'x');
    metrics.tmMaxCharWidth = metrics.tmAveCharWidth;
}

TEXTMETRICA MetricsAsAsked(const LOGFONTA& font)
{
    TEXTMETRICA metrics;
    metrics.tmWeight = font.lfWeight > 0 ? font.lfWeight : FW_NORMAL;
    metrics.tmItalic = font.lfItalic;
    metrics.tmUnderlined = font.lfUnderline;
    metrics.tmStruckOut = font.lfStrikeOut;
    metrics.tmCharSet = font.lfCharSet;
    metrics.tmFirstChar = 0x20;
    metrics.tmLastChar = 0xFF;
    metrics.tmDefaultChar = '?';
    metrics.tmBreakChar = ' ';
    metrics.tmDigitizedAspectX = 96;
    metrics.tmDigitizedAspectY = 96;
    return metrics;
}

ITextMeasurer& GetTextMeasurer() { return g_pMeasurer ? *g_pMeasurer : DrawingTextMeasurer(); }

void SetTextMeasurer(ITextMeasurer* measurer) { g_pMeasurer = measurer; }

LOGFONTA GetSystemFontRecord() { return FontRecord(16); }

LOGFONTA GetIconTitleFontRecord() { return FontRecord(-12); }

}  // namespace gdi

// Rounds halves away from zero: 5 * 1 / 2 becomes (5 + 1) / 2 = 3, and -5 gives -3. A result of -1
// can also mean a zero denominator or an overflow.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long result = magnitude / (denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    if (negative)
        result = -result;
    if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(result);
}
