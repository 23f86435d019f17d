#include "platform/ui/textmeasure.h"

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace ui {
namespace {

std::atomic<ITextMeasurer*> g_measurer{nullptr};

// Cells of a piece of a line: every code point one, a tab up to the next
// multiple of eight.
int CountCells(const std::string& text, int startColumn)
{
    int column = startColumn;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80)
            continue;
        column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    }
    return column - startColumn;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// The rows of the text wrapped at blanks into limit units: a word that
// does not fit after another goes to the next row. advance(piece, start)
// gives the units of a piece of a line that starts at start. A row is
// measured whole: its words' advances, each rounded, can add up to more
// than the row's, and a text would not fit the width it was measured at.
template <class Advance>
int WrappedRows(const std::string& text, int limit, Advance advance)
{
    int rows = 0;
    for (const std::string& line : SplitLines(text)) {
        ++rows;
        std::string row;
        size_t pos = 0;
        while (pos < line.size()) {
            size_t blank = line.find(' ', pos);
            std::string word = line.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
            if (!row.empty() && advance(row + word, 0) > limit) {
                ++rows;
                row.clear();
            }
            row += word;
            if (blank == std::string::npos)
                break;
            row += ' ';
            pos = blank + 1;
        }
    }
    return rows;
}

// The tab step and line height of the font selected into the DC. Read at
// each measure: the dialog font is the desktop's, which may have changed.
void ReadMetrics(HDC dc, int& tab, int& line)
{
    TEXTMETRICA metrics;
    if (dc && GetTextMetricsA(dc, &metrics)) {
        tab = 8 * std::max<LONG>(1, metrics.tmAveCharWidth);
        line = metrics.tmHeight;
    }
}

}  // namespace

int CHeadlessTextMeasurer::GetTextWidth(const std::string& text)
{
    return CountCells(text, 0) * kCellWidth;
}

int CHeadlessTextMeasurer::GetWrappedHeight(const std::string& text, int width)
{
    return WrappedRows(text, width / kCellWidth, CountCells) * kLineHeight;
}

CDialogFontMeasurer::CDialogFontMeasurer()
{
    m_dc = CreateCompatibleDC(nullptr);
    LOGFONTA font;
    font.lfHeight = -MulDiv(8, m_dc ? GetDeviceCaps(m_dc, LOGPIXELSY) : 96, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFaceName(font, "MS Shell Dlg");
    m_font = CreateFontIndirectA(&font);
    if (m_dc && m_font)
        m_old = SelectObject(m_dc, m_font);
    ReadMetrics(m_dc, m_nTab, m_nLine);
}

CDialogFontMeasurer::~CDialogFontMeasurer()
{
    if (m_old)
        SelectObject(m_dc, m_old);
    DeleteObject(m_font);
    DeleteDC(m_dc);
}

int CDialogFontMeasurer::Advance(const std::string& piece, int x)
{
    const int start = x;
    size_t pos = 0;
    while (pos <= piece.size()) {
        const size_t tab = piece.find('\t', pos);
        const size_t end = tab == std::string::npos ? piece.size() : tab;
        SIZE size{0, 0};
        if (end > pos)
            GetTextExtentPoint32A(m_dc, piece.data() + pos, static_cast<int>(end - pos), &size);
        x += size.cx;
        if (tab == std::string::npos)
            break;
        x = (x / m_nTab + 1) * m_nTab;
        pos = tab + 1;
    }
    return x - start;
}

int CDialogFontMeasurer::GetTextWidth(const std::string& text)
{
    ReadMetrics(m_dc, m_nTab, m_nLine);
    return Advance(text, 0);
}

int CDialogFontMeasurer::GetWrappedHeight(const std::string& text, int width)
{
    ReadMetrics(m_dc, m_nTab, m_nLine);
    return WrappedRows(text, width, [this](const std::string& piece, int x) { return Advance(piece, x); }) * m_nLine;
}

SIZE CDialogFontMeasurer::GetFontBaseUnits(const std::string& face, int points)
{
    if (!m_dc)
        return ITextMeasurer::GetFontBaseUnits(face, points);
    LOGFONTA font;
    font.lfHeight = -MulDiv(points > 0 ? points : 8, GetDeviceCaps(m_dc, LOGPIXELSY), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFaceName(font, face.empty() ? std::string("MS Shell Dlg") : face);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(m_dc, made);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{0, 0};
    GetTextExtentPoint32A(m_dc, kLetters, 52, &letters);
    TEXTMETRICA metrics;
    const bool measured = GetTextMetricsA(m_dc, &metrics) != FALSE;
    SelectObject(m_dc, old);
    DeleteObject(made);
    if (!measured || letters.cx <= 0)
        return ITextMeasurer::GetFontBaseUnits(face, points);
    return SIZE{(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

ITextMeasurer& GetTextMeasurer()
{
    static CDialogFontMeasurer* dialogFont = new CDialogFontMeasurer;
    ITextMeasurer* measurer = g_measurer.load();
    return measurer ? *measurer : *dialogFont;
}

void SetTextMeasurer(ITextMeasurer* measurer)
{
    g_measurer.store(measurer);
}

}  // namespace ui

namespace ui {

SIZE ITextMeasurer::GetFontBaseUnits(const std::string&, int)
{
    LONG units = GetDialogBaseUnits();
    return SIZE{LOWORD(static_cast<DWORD>(units)), HIWORD(static_cast<DWORD>(units))};
}

SIZE GetDialogUnits(const DialogTemplate& dialog)
{
    if (dialog.fontFace.empty()) {
        LONG units = GetDialogBaseUnits();
        return SIZE{LOWORD(static_cast<DWORD>(units)), HIWORD(static_cast<DWORD>(units))};
    }
    return GetTextMeasurer().GetFontBaseUnits(dialog.fontFace, dialog.fontPoints);
}

}  // namespace ui
