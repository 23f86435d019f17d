// The line format of XListBox: drawing, measuring, tabs, extents and the
// bitmap hit test, and the shared drawing buffer.
#include "widgetkit/XListBox.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes below 32 inside a line's text are commands, and a zero byte where text or a command is
// expected ends the line. The values run from 1 to 22 without a gap, and ParameterBytes relies on
// that.
enum : BYTE {
    CMD_SYSCOLOR = 1,
    CMD_RESTORE_COLOR = 2,
    CMD_INDENT = 3,
    CMD_HANGING_INDENT = 4,
    CMD_BITMAP = 5,
    CMD_SEPARATOR = 6,
    CMD_BOTTOM_LINE = 7,
    CMD_RGB = 8,
    CMD_TAB = 9,
    CMD_SOFT_BREAK = 10,
    CMD_BITMAP_OVER = 11,
    CMD_FONT = 12,
    CMD_HARD_BREAK = 13,
    CMD_ADVANCE = 14,
    CMD_TAB_ORIGIN = 15,
    CMD_HIGHLIGHT_BEGIN = 16,
    CMD_NOTHING = 17,
    CMD_MIN_HEIGHT = 18,
    CMD_HIGHLIGHT_END = 19,
    CMD_FOCUS_LEFT = 20,
    CMD_FOCUS_RIGHT = 21,
    CMD_COLOR_BOX = 22,
};

// Parameter bytes behind a command; -1 for a byte that is no command.
int ParameterBytes(BYTE command)
{
    switch (command) {
    case CMD_SYSCOLOR:
    case CMD_INDENT:
    case CMD_BITMAP:
    case CMD_BITMAP_OVER:
    case CMD_FONT:
    case CMD_ADVANCE:
    case CMD_MIN_HEIGHT: return 1;
    case CMD_RGB: return 3;
    case CMD_COLOR_BOX: return 12;
    // The remaining commands take no parameters. Bytes 23 to 31 give -1, which the scanning loops
    // raise to 0 so that just the one byte is stepped over.
    default: return command >= 1 && command <= 22 ? 0 : -1;
    }
}

// Limit for widths and positions, 1048576 pixels. Sums of a few such values still fit easily in an
// int.
constexpr int kFarAway = 1 << 20;

bool IsBreak(BYTE byte) { return byte == CMD_SOFT_BREAK || byte == CMD_HARD_BREAK; }

LONG ReadLong(const unsigned char* bytes)
{
    // Little-endian and read byte by byte, so the value may start at any offset in the text: 0x10
    // 0x27 0 0 gives 10000. The casts to DWORD keep the shift by 24 out of an int's sign bit.
    return static_cast<LONG>(static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) |
                             (static_cast<DWORD>(bytes[2]) << 16) | (static_cast<DWORD>(bytes[3]) << 24));
}

// Where the latest DrawLine stopped, whichever list it ran for. GetLineExtent reads it directly
// after its hidden drawing, before another draw can replace it.
CPoint s_lineEnd{0, 0};
// Written by DrawLine only when the line had a highlighted span; otherwise the rectangle of an
// earlier line stays.
CRect s_focusRect{0, 0, 0, 0};

// One height of the bitmap's image, else of its mask; 0 without either.
int BitmapHeight(const XListBox& list, int number)
{
    // Commands count bitmaps from 1, GetBitmap from 0.
    CBitmap* bitmap = list.GetBitmap(number - 1, FALSE);
    if (!bitmap || !bitmap->GetSafeHandle())
        bitmap = list.GetBitmap(number - 1, TRUE);
    QBX_ASSERT(bitmap != nullptr);
    BITMAP info;
    if (!bitmap || !bitmap->GetBitmap(&info))
        return 0;
    return info.bmHeight;
}

}  // namespace

// ---- The shared buffer ----------------------------------------------------------------

BOOL CreateScreenBitmap(CBitmap& bitmap, int width, int height)
{
    // The screen's DC is used because a new memory DC holds a monochrome bitmap, and a bitmap made
    // compatible with that would be monochrome too.
    HDC screen = ::GetDC(nullptr);
    const BOOL made = bitmap.Attach(::CreateCompatibleBitmap(screen, width, height));
    ::ReleaseDC(nullptr, screen);
    return made;
}

CDrawBuffer::CDrawBuffer()
{
    CreateCompatibleDC(nullptr);
    Prepare(40, 200);
}

CDrawBuffer::~CDrawBuffer()
{
    // GDI does not delete a bitmap that is still selected into a DC, so the DC's first bitmap goes
    // back in before m_bitmap is deleted.
    if (m_hOldBitmap)
        SelectObject(m_hOldBitmap);
    m_bitmap.DeleteObject();
    DeleteDC();
}

// The buffer only grows, each side on its own: at 40 x 200, a request for 300 x 20 makes it 300 x
// 200. Growing brings in a new bitmap and copies nothing over, so call this before drawing, not
// between drawing and CopyTo.
CDrawBuffer* CDrawBuffer::Prepare(int width, int height)
{
    if (width <= m_nWidth && height <= m_nHeight && m_bitmap.GetSafeHandle())
        return this;
    m_nWidth = std::max(width, m_nWidth);
    m_nHeight = std::max(height, m_nHeight);
    CBitmap bitmap;
    CreateScreenBitmap(bitmap, m_nWidth, m_nHeight);
    HGDIOBJ previous = SelectObject(&bitmap);
    // Only the first call sees the bitmap the DC was created with. Later calls get back the
    // previous buffer bitmap, which must not be recorded here because it is deleted next.
    if (!m_hOldBitmap)
        m_hOldBitmap = previous;
    // The old bitmap can go now that the new one has taken its place in the DC. Detach passes
    // ownership to m_bitmap, so the local object's destructor leaves the handle alone.
    m_bitmap.DeleteObject();
    m_bitmap.Attach(bitmap.Detach());
    return this;
}

// Copies from the buffer's top left corner. Sizes beyond the buffer assert and are then cut to it;
// a null destination copies nothing.
void CDrawBuffer::CopyTo(CDC* destination, int x, int y, int width, int height)
{
    QBX_ASSERT(height <= m_nHeight && width <= m_nWidth);
    if (destination)
        destination->BitBlt(x, y, std::min(width, m_nWidth), std::min(height, m_nHeight), this, 0, 0, SRCCOPY);
}

CDrawBuffer& XListBox::GetDrawBuffer()
{
    // Made on first use and kept for the process: every list shares it.
    static CDrawBuffer* buffer = new CDrawBuffer;
    return *buffer;
}

CPoint XListBox::GetLastLineEnd() { return s_lineEnd; }
CRect XListBox::GetLastFocusRect() { return s_focusRect; }

// ---- Fonts ---------------------------------------------------------------------------

CFont* XListBox::GetAttributeFont(BYTE attribute)
{
    // Attribute 0 is the list's own font. Any other value is derived from it and kept in a single
    // cached font, so the returned object is rebuilt as soon as a different attribute is asked
    // for.
    if (attribute == 0)
        return &m_font;
    if (attribute == m_chCachedAttribute && m_attributeFont.GetSafeHandle())
        return &m_attributeFont;
    LOGFONTA font;
    if (!m_font.GetLogFont(&font))
        return &m_font;
    // Bold doubles the weight up to the limit of 1000: 400 becomes 800, 700 becomes 1000. A weight
    // of 0 means "default" to GDI and counts as FW_NORMAL.
    if (attribute & 1)
        font.lfWeight = std::min<LONG>(1000, (font.lfWeight > 0 ? font.lfWeight : FW_NORMAL) * 2);
    // These three are set from the attribute, not added to the base font: with attribute 1, an
    // italic base font comes out bold and upright.
    font.lfItalic = (attribute & 2) ? 1 : 0;
    font.lfUnderline = (attribute & 4) ? 1 : 0;
    font.lfStrikeOut = (attribute & 8) ? 1 : 0;
    // Bit 16 wins when bit 32 is set as well.
    if (attribute & 16) {
        SetLogFontFaceName(font, "Symbol");
        font.lfCharSet = SYMBOL_CHARSET;
    } else if (attribute & 32) {
        SetLogFontFaceName(font, "WingDings");
        font.lfCharSet = SYMBOL_CHARSET;
    }
    m_attributeFont.DeleteObject();
    m_attributeFont.CreateFontIndirect(&font);
    m_chCachedAttribute = attribute;
    return &m_attributeFont;
}

// ---- Measuring -------------------------------------------------------------------------

int XListBox::ScanHeights(std::string_view text, bool countBreaks, int* lines)
{
    // Result in pixels, 0 when nothing in the text asks for a height; callers combine it with the
    // character height. The walk must step over commands exactly as DrawLine does, or parameter
    // bytes would be taken for text or commands.
    int tallest = 0;
    *lines = 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size() && bytes[i] != 0;) {
        const BYTE byte = bytes[i];
        if (byte >= 32) {
            ++i;
            continue;
        }
        if (IsBreak(byte)) {
            // Without counting, only the part before the first break is looked at. With counting,
            // the result is the tallest of all lines together.
            if (!countBreaks)
                break;
            ++*lines;
            ++i;
            continue;
        }
        const int parameters = ParameterBytes(byte);
        // A command at index 4 of a 5-byte text has no room for its parameter (4 + 1 >= 5), so the
        // scan ends before reading past the text.
        if (parameters > 0 && i + static_cast<std::size_t>(parameters) >= text.size())
            break;
        if (byte == CMD_BITMAP) {
            // Read as signed, so bytes above 127 turn negative and fail the range test below.
            const int number = static_cast<signed char>(bytes[i + 1]);
            if (number >= 1 && number <= GetNBitmaps())
                tallest = std::max(tallest, BitmapHeight(*this, number));
        } else if (byte == CMD_MIN_HEIGHT) {
            tallest = std::max(tallest, 16);
        }
        i += 1 + static_cast<std::size_t>(std::max(parameters, 0));
    }
    return tallest;
}

std::string XListBox::GetShownText(std::string_view line)
{
    const bool allLines = IsEditMultiLine() != FALSE;
    std::string shown;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    // Adds a separating space unless the text is empty or already ends in one, so "ab", two tabs
    // and "cd" become "ab cd".
    const auto space = [&shown] {
        if (!shown.empty() && shown.back() != ' ')
            shown += ' ';
    };
    for (std::size_t i = 0; i < line.size() && bytes[i] != 0;) {
        const BYTE byte = bytes[i];
        if (byte >= 32) {
            shown += static_cast<char>(byte);
            ++i;
            continue;
        }
        // Without multi-line mode, DrawLine stops at the first break too, so the text after it is
        // not shown.
        if (IsBreak(byte) && !allLines)
            break;
        if (IsBreak(byte) || byte == CMD_TAB)
            space();
        const int parameters = ParameterBytes(byte);
        if (parameters > 0 && i + static_cast<std::size_t>(parameters) >= line.size())
            break;
        i += 1 + static_cast<std::size_t>(std::max(parameters, 0));
    }
    // A tab or break at the end has left a space behind; leading spaces can only come from the
    // text itself.
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    shown.erase(0, shown.find_first_not_of(' ') == std::string::npos ? shown.size() : shown.find_first_not_of(' '));
    return shown;
}

// Height of the single line that starts at the text's beginning, up to its first break and without
// external leading. DrawLine calls it again with the remaining text after each break it follows.
int XListBox::GetLineHeight(std::string_view text)
{
    int lines = 1;
    return std::max(m_nCharHeight, ScanHeights(text, false, &lines));
}

int XListBox::MeasureString(std::string_view text)
{
    int lines = 1;
    const int tallest = ScanHeights(text, IsEditMultiLine() != FALSE, &lines);
    // A tall bitmap competes with the height of all lines together and is not added to it. With
    // character height 13, leading 2 and three lines the text needs 45, so a 16-pixel bitmap
    // changes nothing and a 60-pixel one gives 60.
    return std::max(tallest, (m_nExternalLeading + m_nCharHeight) * lines);
}

// x and the result are relative to the tab origin, which DrawLine subtracts before and adds after.
// tabs is the number of consecutive tab characters taken in one jump.
int XListBox::GetNextTabPosition(int x, int tabs, BOOL dialogUnits) const
{
    if (dialogUnits) {
        // The low word of the base units is the horizontal one, and four dialog units make up one
        // of it. Base 8 and 32 units per tab give 64 pixels, so x = 70 with one tab moves to (1 +
        // 1) * 64 = 128.
        const int tab = (LOWORD(static_cast<DWORD>(GetDialogBaseUnits())) *
                         const_cast<XListBox*>(this)->GetUnitsPerTab()) / 4;
        if (tab <= 0)
            return x;
        return (x / tab + tabs) * tab;
    }
    // A first stop of -1 marks evenly spaced tabs, with the distance in the second entry. The
    // added 1 matches the x = 1 at which DrawLine starts a line: distance 50 takes x = 30 to 51
    // and x = 51 to 101.
    if (m_tabStops.size() >= 2 && m_tabStops[0] == -1) {
        const int distance = m_tabStops[1];
        if (distance <= 0)
            return x;
        return (x / distance + tabs) * distance + 1;
    }
    // Needs the stops in ascending order. The next stop lies strictly right of x: with stops 50,
    // 100, 150, x = 50 and two tabs, the result is 150. More tabs than stops end at the last stop,
    // and past the last stop x stays as it is.
    const auto found = std::upper_bound(m_tabStops.begin(), m_tabStops.end(), x);
    if (found == m_tabStops.end() || tabs <= 0)
        return x;
    const std::size_t at = std::min(static_cast<std::size_t>(found - m_tabStops.begin()) + static_cast<std::size_t>(tabs) - 1,
                                    m_tabStops.size() - 1);
    return m_tabStops[at];
}

// ---- Drawing ---------------------------------------------------------------------------

struct XListBox::LineState {
    CDC* dc = nullptr;
    // x is where the next output goes; y is the top of the text, which lies offset pixels below
    // the top of the line.
    CPoint position{0, 0};
    int lineHeight = 0;
    int offset = 0;
    // The x at which the next line starts after a break, set by an indent or, with hanging on, by
    // the latest tab.
    int lineStart = 1;
    int tabOrigin = 0;
    bool dialogUnits = false;
    bool hanging = false;
    bool bottomLine = false;
    // Includes the one-pixel gap after the bitmap, so subtracting it leads back to that bitmap's
    // left edge.
    int lastBitmapWidth = 0;
    bool inSpan = false;
    bool spanSeen = false;
    int spanStart = 0;
    int spanEnd = 0;
    bool spanEnded = false;
    bool hasFocusLeft = false;
    int focusLeft = 0;
    bool hasFocusRight = false;
    int focusRight = 0;
    // The DC's colours and mode on entry, put back when a highlighted span ends. A colour command
    // given before the span is therefore not resumed after it.
    COLORREF savedText = 0;
    COLORREF savedBk = 0;
    int savedBkMode = TRANSPARENT;
    COLORREF startText = 0;
};

void XListBox::DrawBitmap(CDC* dc, LineState& state, int number, bool over)
{
    if (number < 1 || number > GetNBitmaps()) {
        QBX_ASSERT(number >= 1 && number <= GetNBitmaps());
        return;
    }
    CBitmap* image = GetBitmap(number - 1, FALSE);
    CBitmap* mask = GetBitmap(number - 1, TRUE);
    bool maskAlone = false;
    if (!image || !image->GetSafeHandle()) {
        QBX_ASSERT(mask != nullptr);
        if (!mask)
            return;
        image = mask;
        mask = nullptr;
        maskAlone = true;
    }
    BITMAP info;
    if (!image->GetBitmap(&info))
        return;
    // Steps back by the previous bitmap's width to draw on top of it. Before the first bitmap that
    // width is 0 and the drawing starts at the current position.
    if (over)
        state.position.x -= state.lastBitmapWidth;
    const int left = state.position.x;
    const int lineTop = state.position.y - state.offset;
    // Centres the bitmap in the line: height 16 in a line of 20 starts 2 pixels down. A taller
    // bitmap sticks out above and below.
    const int top = lineTop + ((state.lineHeight - info.bmHeight) >> 1);
    const bool inverted = m_bInvertBitmaps && state.inSpan;
    CDC source;
    source.CreateCompatibleDC(dc);
    // The order matters: with SRCAND, the mask first blackens the shape and keeps the background
    // where it is white, then SRCPAINT adds the image into the black area.
    if (mask) {
        HGDIOBJ old = source.SelectObject(mask);
        dc->BitBlt(left, top, info.bmWidth, info.bmHeight, &source, 0, 0, inverted ? 0x00BB0226 : SRCAND);
        source.SelectObject(image);
        dc->BitBlt(left, top, info.bmWidth, info.bmHeight, &source, 0, 0, inverted ? SRCINVERT : SRCPAINT);
        source.SelectObject(old);
    } else {
        HGDIOBJ old = source.SelectObject(image);
        DWORD rop = inverted ? NOTSRCCOPY : SRCAND;
        if (maskAlone)
            rop = inverted ? 0x00E20746 : 0x00B8074A;
        dc->BitBlt(left, top, info.bmWidth, info.bmHeight, &source, 0, 0, rop);
        source.SelectObject(old);
    }
    // Only x is compared, and both edges are excluded: left 10 and width 16 match 11 to 25. Ending
    // the search here lets the first matching bitmap win over one drawn on top of it later.
    if (m_bHitSearching && m_hitPoint.x > left && m_hitPoint.x < left + info.bmWidth) {
        m_nHitBitmap = number;
        m_bHitSearching = false;
    }
    state.lastBitmapWidth = info.bmWidth + 1;
    state.position.x += info.bmWidth + 1;
}

void XListBox::DrawLine(CDC* dc, CSize size, std::string_view text, WORD flags, int item, BOOL sizeBar)
{
    if (!dc)
        return;
    const bool highlighted = (flags & 1) != 0;
    const bool multiLine = IsEditMultiLine() != FALSE;
    LineState state;
    state.dc = dc;
    state.savedText = ::GetTextColor(dc->GetSafeHdc());
    state.savedBk = ::GetBkColor(dc->GetSafeHdc());
    state.savedBkMode = ::GetBkMode(dc->GetSafeHdc());
    state.startText = state.savedText;
    HBRUSH brush = ::CreateSolidBrush(state.startText);
    HGDIOBJ oldBrush = dc->SelectObject(brush);
    HGDIOBJ oldFont = dc->SelectObject(&m_font);

    // In multi-line mode this is just the first line's height, and each break measures the next.
    // Otherwise it is the whole text's height, leading included.
    state.lineHeight = multiLine ? GetLineHeight(text) : MeasureString(text);
    // Centres the text in a line made taller by a bitmap: line height 21 and character height 13
    // give 4.
    state.offset = (state.lineHeight - m_nCharHeight) >> 1;
    // Drawn first so that the text lands on top of the bar.
    if (sizeBar)
        DrawItemSizeBar(dc, CRect(1, state.offset, size.cx, m_nCharHeight + state.offset), item);
    state.position = CPoint(1, state.offset);
    s_lineEnd = CPoint(1, 0);

    const HDC hdc = dc->GetSafeHdc();
    const COLORREF highlight = highlighted ? GetHighlightColor() : 0;
    // In a span, TextOut paints the background behind characters only. Tabs, advances and colour
    // boxes move on without output, so their gap is filled here to keep the highlight unbroken.
    auto fillGap = [&](int from, int to) {
        if (state.inSpan && to > from)
            dc->FillSolidRect(CRect(from, state.position.y, to, state.position.y + m_nCharHeight), highlight);
    };

    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = 0;
    bool stop = false;
    // Zero is tested only where text or a command may start; a zero inside a command's parameters
    // is ordinary data.
    while (!stop && i < length && bytes[i] != 0) {
        std::size_t run = i;
        while (run < length && bytes[run] >= 32)
            ++run;
        if (run > i) {
            const char* start = text.data() + i;
            const int count = static_cast<int>(run - i);
            dc->TextOut(state.position.x, state.position.y, start, count);
            state.position.x += std::clamp<LONG>(dc->GetTextExtent(start, count).cx, 0, kFarAway);
            i = run;
        }
        if (i >= length || bytes[i] == 0)
            break;
        const BYTE command = bytes[i];
        const int parameters = ParameterBytes(command);
        if (parameters > 0 && i + static_cast<std::size_t>(parameters) >= length)
            break;   // the parameters would run past the line's end
        const unsigned char* parameter = bytes + i + 1;
        std::size_t step = 1 + static_cast<std::size_t>(std::max(parameters, 0));
        switch (command) {
        case CMD_SYSCOLOR: dc->SetTextColor(GetSysColor(static_cast<signed char>(parameter[0]))); break;
        case CMD_RESTORE_COLOR: dc->SetTextColor(state.startText); break;
        // Affects the lines after a break, not the current position. A parameter of 4 with an
        // average character width of 6 gives x = 25.
        case CMD_INDENT: state.lineStart = static_cast<signed char>(parameter[0]) * m_nAveCharWidth + 1; break;
        case CMD_HANGING_INDENT: state.hanging = true; break;
        case CMD_BITMAP: DrawBitmap(dc, state, static_cast<signed char>(parameter[0]), false); break;
        case CMD_BITMAP_OVER: DrawBitmap(dc, state, static_cast<signed char>(parameter[0]), true); break;
        case CMD_SEPARATOR:
            ::MoveToEx(hdc, state.position.x, 0, nullptr);
            ::LineTo(hdc, state.position.x, size.cy + 1);
            state.position.x += 2;
            break;
        case CMD_BOTTOM_LINE: state.bottomLine = true; break;
        case CMD_RGB: dc->SetTextColor(RGB(parameter[0], parameter[1], parameter[2])); break;
        case CMD_TAB: {
            // A run of tabs is handled as one jump, so the step covers all of them instead of a
            // single byte.
            std::size_t tabs = 1;
            while (i + tabs < length && bytes[i + tabs] == CMD_TAB)
                ++tabs;
            step = tabs;
            const int from = state.position.x;
            // The position is made relative to the tab origin and back again. Until CMD_TAB_ORIGIN
            // sets one, the origin is 0 and the list's own tab stops apply.
            const int to = GetNextTabPosition(from - state.tabOrigin, static_cast<int>(tabs), state.dialogUnits) +
                           state.tabOrigin;
            fillGap(from, to);
            state.position.x = to;
            if (state.hanging)
                state.lineStart = to;
            break;
        }
        case CMD_SOFT_BREAK:
        case CMD_HARD_BREAK: {
            if (!multiLine) {
                stop = true;
                break;
            }
            // Line height and offset are taken afresh from the text behind the break, since the
            // next line may hold bitmaps of another size.
            const std::string_view rest = text.substr(i + 1);
            const int height = GetLineHeight(rest);
            const int offset = (height - m_nCharHeight) >> 1;
            state.position = CPoint(state.lineStart, state.position.y + m_nExternalLeading + offset + height);
            state.lineHeight = height;
            state.offset = offset;
            break;
        }
        // Stays selected until the next font command, and later text widths follow it. Line
        // heights still come from m_nCharHeight.
        case CMD_FONT: dc->SelectObject(GetAttributeFont(parameter[0])); break;
        case CMD_ADVANCE: {
            const int from = state.position.x;
            // Unsigned, so it moves 0 to 255 pixels to the right, unlike the signed indent
            // parameter.
            state.position.x += parameter[0];
            fillGap(from, state.position.x);
            break;
        }
        case CMD_TAB_ORIGIN:
            state.tabOrigin = state.position.x;
            // From here to the end of the text, tabs are measured in dialog units and the list's
            // own stops are ignored.
            state.dialogUnits = true;
            break;
        case CMD_HIGHLIGHT_BEGIN:
            // Ignored when flag bit 0 is clear, so the same text serves both states. A second span
            // replaces the first one's bounds, and the bars below then frame the last span.
            if (highlighted) {
                dc->SetBkColor(GetHighlightColor());
                dc->SetBkMode(OPAQUE);
                dc->SetTextColor(GetHighlightTextColor());
                state.inSpan = true;
                state.spanSeen = true;
                state.spanEnded = false;
                state.spanStart = state.position.x;
            }
            break;
        case CMD_HIGHLIGHT_END:
            if (state.inSpan) {
                dc->SetBkColor(state.savedBk);
                dc->SetBkMode(state.savedBkMode);
                dc->SetTextColor(state.savedText);
                state.inSpan = false;
                state.spanEnded = true;
                state.spanEnd = state.position.x;
            }
            break;
        case CMD_FOCUS_LEFT:
            state.hasFocusLeft = true;
            state.focusLeft = state.position.x;
            break;
        case CMD_FOCUS_RIGHT:
            state.hasFocusRight = true;
            state.focusRight = state.position.x;
            break;
        case CMD_COLOR_BOX: {
            // Twelve bytes hold colour, width and height as three LONGs. The mask keeps the red,
            // green and blue bytes and drops the top one.
            const COLORREF color = static_cast<COLORREF>(ReadLong(parameter)) & 0x00FFFFFF;
            const int width = std::clamp<LONG>(ReadLong(parameter + 4), 0, kFarAway);
            const int height = std::min<int>(ReadLong(parameter + 8), state.lineHeight);
            const int from = state.position.x;
            const int to = from + std::max(0, width);
            fillGap(from, to);
            const int top = state.position.y - state.offset + (state.lineHeight - height) / 2;
            // A box with no height draws no colour but still takes up its width, so the text
            // behind it keeps its place.
            if (to > from && height > 0)
                dc->FillSolidRect(CRect(from, top, to, top + height), color);
            state.position.x = to;
            break;
        }
        case CMD_MIN_HEIGHT:
            break;   // a height for measuring only; its parameter is skipped
        default:
            QBX_ASSERT(!"unrecognizedDrawLineCmd");
            _brtrace_("\n unrecognizedDrawLineCmd: %d", static_cast<int>(command));
            break;
        }
        if (!stop)
            i += step;
        // Far outside any buffer; positions of a damaged line never overflow.
        state.position.x = std::clamp<LONG>(state.position.x, -kFarAway, kFarAway);
        state.position.y = std::clamp<LONG>(state.position.y, -kFarAway, kFarAway);
        state.lineStart = std::clamp(state.lineStart, -kFarAway, kFarAway);
    }

    // After breaks this is the end of the last line, not of the widest one.
    s_lineEnd = state.position;
    if (state.bottomLine) {
        ::MoveToEx(hdc, 0, size.cy - 1, nullptr);
        ::LineTo(hdc, size.cx + 1, size.cy - 1);
    }
    if (state.spanSeen) {
        // A span never closed runs to the end of the text plus 3 pixels. With start 20 and text
        // ending at 80, the end is 83 and the bars cover 17 to 20 and 80 to 83.
        const int end = state.spanEnded && state.spanEnd >= state.spanStart ? state.spanEnd : s_lineEnd.x + 3;
        const int top = state.offset;
        const int bottom = state.offset + m_nCharHeight;
        HBRUSH bar = ::CreateSolidBrush(GetHighlightColor());
        const RECT before{state.spanStart - 3, top, state.spanStart, bottom};
        const RECT after{end - 3, top, end, bottom};
        ::FillRect(hdc, &before, bar);
        ::FillRect(hdc, &after, bar);
        ::DeleteObject(bar);
        const int left = (state.hasFocusLeft ? state.focusLeft : state.spanStart) - 3;
        // A right mark that is not beyond the left edge is ignored, and the end of the span is
        // used.
        const int right = state.hasFocusRight && state.focusRight > left ? state.focusRight : end;
        s_focusRect = CRect(left, top, right, bottom);
    }
    // The original objects go back into the DC first, because the brush must no longer be selected
    // when it is deleted.
    dc->SelectObject(oldFont);
    dc->SelectObject(oldBrush);
    ::DeleteObject(brush);
}

// Draws the item into the shared buffer only for the side results: s_lineEnd and, during a hit
// search, m_nHitBitmap. Nothing is copied to the screen, but the buffer's earlier contents are
// overwritten.
void XListBox::PrepareHiddenLine(int item, int height)
{
    CRect client;
    GetClientRect(&client);
    CDrawBuffer& buffer = GetDrawBuffer();
    buffer.Prepare(std::max(1, client.Width()), std::max(1, height));
    std::string text;
    GetAsString(item, text);
    HPEN pen = ::CreatePen(PS_SOLID, 0, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = buffer.SelectObject(pen);
    buffer.SetBkMode(TRANSPARENT);
    // With flags 0 no span is highlighted, so s_focusRect keeps the value of the last visible
    // highlight.
    DrawLine(&buffer, CSize(client.Width(), height), text, 0, item, FALSE);
    buffer.SelectObject(oldPen);
    ::DeleteObject(pen);
}

int XListBox::GetLineExtent(int item)
{
    if (item < 0 || item >= GetCount())
        return 0;
    PrepareHiddenLine(item, GetItemHeight(item));
    // Left there by the hidden drawing just above. It is a right edge counted from x = 0, so an
    // empty line gives 1.
    return s_lineEnd.x;
}

// Finds the bitmap by drawing the row again while DrawBitmap compares positions. Returns the
// bitmap's number as written in the text, counted from 1, or -1 without a row or a match.
int XListBox::getBtnIDByHitPoint(CPoint point)
{
    const int item = idxMapRow(point);
    if (item < 0)
        return -1;
    m_bHitSearching = true;
    m_hitPoint = point;
    m_nHitBitmap = -1;
    PrepareHiddenLine(item, GetItemHeight(item));
    // Without a match the search is still on; left that way, the next ordinary drawing would go on
    // comparing against the old point.
    m_bHitSearching = false;
    return m_nHitBitmap;
}
