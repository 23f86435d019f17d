// Text measured through the installed measurer, and the recording of text
// output on metafile DCs.
#include "platform/gdiqt/gdi_p.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Answers text size queries and writes text output records. The query functions resolve the DC
// handle, take its current font and ask the installed measurer; a bad handle or a missing result
// pointer ends in a zero return. RecordText goes the other way: it turns text into the words of a
// META_TEXTOUT record and hands them to a metafile recorder. In GetTextExtentPoint32A a negative
// count means zero-terminated text, and an empty string still gets the font's height with a width
// of 0.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !size || (count != 0 && !text))
        return FALSE;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    const LOGFONTA& font = gdi::CurrentFont(found);
    gdi::ITextMeasurer& measurer = gdi::GetTextMeasurer();
    TEXTMETRICA metrics;
    measurer.GetMetrics(font, metrics);
    size->cx = count > 0 ? measurer.TextWidth(font, std::string_view(text, static_cast<std::size_t>(count))) : 0;
    size->cy = metrics.tmHeight;
    return TRUE;
}

// Walks the text run by run and packs the width into the low word and the font's height into the
// high word. Unlike GetTextExtentPoint32A it refuses a negative count.
DWORD GetTabbedTextExtentA(HDC dc, const char* text, int count, int tabCount, const int* tabStops)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || count < 0 || (count > 0 && !text))
        return 0;
    const LOGFONTA& font = gdi::CurrentFont(found);
    gdi::ITextMeasurer& measurer = gdi::GetTextMeasurer();
    TEXTMETRICA metrics;
    measurer.GetMetrics(font, metrics);
    if (!tabStops)
        tabCount = 0;
    const long long defaultStep = 8LL * (metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 1);
    // Gives the first stop strictly beyond x, so a tab advances even from a stop. One stop is a
    // repeating step: with 50, x = 50 goes to 100. With several, the last gap repeats: stops 30
    // and 70 take x = 120 to 70 + (50 / 40 + 1) * 40 = 150.
    auto nextStop = [&](long long x) -> long long {
        if (tabCount <= 0)
            return (x / defaultStep + 1) * defaultStep;
        if (tabCount == 1) {
            long long step = tabStops[0] > 0 ? tabStops[0] : defaultStep;
            return (x / step + 1) * step;
        }
        for (int i = 0; i < tabCount; ++i)
            if (tabStops[i] > x)
                return tabStops[i];
        long long last = tabStops[tabCount - 1];
        long long step = last - tabStops[tabCount - 2];
        if (step <= 0)
            step = defaultStep;
        return last + ((x - last) / step + 1) * step;
    };
    // The runs between tabs are measured whole; a tab goes to the next stop.
    const std::string_view all(text ? text : "", static_cast<std::size_t>(count));
    long long width = 0;
    for (std::size_t start = 0;;) {
        const std::size_t tab = all.find('\t', start);
        const std::string_view run = all.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (!run.empty())
            width += measurer.TextWidth(font, run);
        if (tab == std::string_view::npos)
            break;
        width = nextStop(width);
        start = tab + 1;
    }
    if (width < 0)
        width = 0;
    return MAKELONG(static_cast<WORD>(width > 0xFFFF ? 0xFFFF : width), static_cast<WORD>(metrics.tmHeight));
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !metrics)
        return FALSE;
    gdi::GetTextMeasurer().GetMetrics(gdi::CurrentFont(found), *metrics);
    return TRUE;
}

// Fills widths[0] to widths[last - first], so the caller's array needs last - first + 1 entries.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !widths || last < first)
        return FALSE;
    const LOGFONTA& font = gdi::CurrentFont(found);
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = gdi::GetTextMeasurer().CharWidth(font, static_cast<char32_t>(c));
    return TRUE;
}

namespace gdi {

bool RecordText(CMetaRecorder* recorder, const LOGFONTA& font, int x, int y, const char* text, int length)
{
    std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    // Players read the bytes in the font's character set: the legacy code
    // page, or a symbol face's own codes.
    std::string bytes;
    if (IsSymbolFont(font)) {
        for (char32_t c : SymbolCodes(std::string_view(text, n)))
            bytes += c < 0x100 ? static_cast<char>(c) : '?';
    } else if (n) {
        bytes = Utf8ToCodePage(std::string_view(text, n), CP_ACP);
    }
    if (bytes.size() > 0x7FFF)
        return false;
    // The count in front is in bytes, while the text is packed two bytes to a word, the first in
    // the low half. An odd last byte is paired with zero: 5 bytes take 3 words, and the count lets
    // the player drop the padding.
    std::vector<WORD> params = {static_cast<WORD>(bytes.size())};
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        params.push_back(static_cast<WORD>(static_cast<BYTE>(bytes[i]) |
                                           (i + 1 < bytes.size() ? static_cast<BYTE>(bytes[i + 1]) << 8 : 0)));
    // y goes before x, the order in which PlayTextOut reads them back.
    params.push_back(static_cast<WORD>(y));
    params.push_back(static_cast<WORD>(x));
    recorder->Record(META_TEXTOUT, params);
    return true;
}

}  // namespace gdi
