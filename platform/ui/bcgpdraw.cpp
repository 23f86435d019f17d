#include "platform/ui/bcgpdraw.h"

#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cmath>
#include <utility>

const BCGPGLOBAL_DATA globalData{};

COLORREF BCGPGLOBAL_DATA::clrBtnFace() const { return GetSysColor(COLOR_BTNFACE); }
COLORREF BCGPGLOBAL_DATA::clrBtnShadow() const { return GetSysColor(COLOR_BTNSHADOW); }
COLORREF BCGPGLOBAL_DATA::clrBtnText() const { return GetSysColor(COLOR_BTNTEXT); }
COLORREF BCGPGLOBAL_DATA::clrGrayedText() const { return GetSysColor(COLOR_GRAYTEXT); }
COLORREF BCGPGLOBAL_DATA::clrWindow() const { return GetSysColor(COLOR_WINDOW); }
COLORREF BCGPGLOBAL_DATA::clrWindowText() const { return GetSysColor(COLOR_WINDOWTEXT); }
COLORREF BCGPGLOBAL_DATA::clrHilite() const { return GetSysColor(COLOR_HIGHLIGHT); }
COLORREF BCGPGLOBAL_DATA::clrTextHilite() const { return GetSysColor(COLOR_HIGHLIGHTTEXT); }

HFONT BCGPGLOBAL_DATA::fontRegular() const { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

HFONT BCGPGLOBAL_DATA::fontBold() const
{
    // Made once, the first time it is asked for, and kept for the process.
    static CFont* bold = [] {
        auto* font = new CFont;
        LOGFONTA record{};
        if (GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof record, &record) != 0) {
            record.lfWeight = FW_BOLD;
            font->CreateFontIndirect(&record);
        }
        return font;
    }();
    return bold->GetSafeHandle() ? static_cast<HFONT>(bold->GetSafeHandle()) : fontRegular();
}

int BCGPGLOBAL_DATA::GetTextHeight() const
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(fontRegular());
    TEXTMETRICA metrics{};
    dc.GetTextMetrics(&metrics);
    dc.SelectObject(old);
    return metrics.tmHeight + metrics.tmExternalLeading;
}

// ---- Draw manager --------------------------------------------------------------------------

COLORREF CBCGPDrawManager::PixelAlpha(COLORREF a, COLORREF b, int percent)
{
    auto mix = [percent](int x, int y) { return static_cast<BYTE>(x + (y - x) * percent / 100); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void CBCGPDrawManager::FillGradient(const CRect& rect, COLORREF start, COLORREF finish, BOOL horizontal, int startFlat,
                                    int endFlat)
{
    const int length = horizontal ? rect.Height() : rect.Width();
    if (length <= 0)
        return;
    const int flatStart = length * std::clamp(startFlat, 0, 100) / 100;
    const int flatEnd = length * std::clamp(endFlat, 0, 100) / 100;
    const int ramp = std::max(1, length - flatStart - flatEnd);
    // Bands of a few pixels keep the number of fills small.
    int from = 0;
    while (from < length) {
        const int to = std::min(length, from + std::max(1, ramp / 32));
        const int at = std::clamp(from - flatStart, 0, ramp);
        const COLORREF c = PixelAlpha(start, finish, at * 100 / ramp);
        if (horizontal)
            m_dc.FillSolidRect(CRect(rect.left, rect.top + from, rect.right, rect.top + to), c);
        else
            m_dc.FillSolidRect(CRect(rect.left + from, rect.top, rect.left + to, rect.bottom), c);
        from = to;
    }
}

void CBCGPDrawManager::FillGradient2(const CRect& rect, COLORREF start, COLORREF finish, int angle)
{
    if (rect.IsRectEmpty())
        return;
    const double radians = angle * 3.14159265358979323846 / 180.0;
    const double dx = std::cos(radians), dy = -std::sin(radians);   // y grows downwards
    // The projections of the corners give the ends of the ramp.
    double low = 0, high = 0;
    bool first = true;
    for (const CPoint corner : {CPoint(rect.left, rect.top), CPoint(rect.right - 1, rect.top),
                                CPoint(rect.left, rect.bottom - 1), CPoint(rect.right - 1, rect.bottom - 1)}) {
        const double along = corner.x * dx + corner.y * dy;
        low = first ? along : std::min(low, along);
        high = first ? along : std::max(high, along);
        first = false;
    }
    const double span = std::max(1.0, high - low);
    for (int y = rect.top; y < rect.bottom; ++y) {
        // Runs of one colour along the row are filled at once.
        int runStart = rect.left;
        COLORREF runColor = 0;
        for (int x = rect.left; x <= rect.right; ++x) {
            COLORREF color = 0;
            if (x < rect.right) {
                const int percent = static_cast<int>(std::lround((x * dx + y * dy - low) * 100.0 / span));
                color = PixelAlpha(start, finish, std::clamp(percent, 0, 100));
            }
            if (x == rect.left) {
                runColor = color;
                continue;
            }
            if (x == rect.right || color != runColor) {
                m_dc.FillSolidRect(CRect(runStart, y, x, y + 1), runColor);
                runStart = x;
                runColor = color;
            }
        }
    }
}

void CBCGPDrawManager::DrawShadow(const CRect& rect, int depth, int minBrightness, int maxBrightness, CBitmap*,
                                  CBitmap*, COLORREF base, BOOL right)
{
    const COLORREF dark = base == 0xFFFFFFFF ? RGB(0, 0, 0) : base;
    for (int i = 0; i < depth; ++i) {
        // Brightness 100 leaves what lies there; 0 is the base colour.
        const int brightness = minBrightness + (maxBrightness - minBrightness) * i / std::max(1, depth - 1);
        const int alpha = std::clamp(100 - brightness, 0, 100) / 2 + 10;
        const COLORREF c = PixelAlpha(RGB(255, 255, 255), dark, alpha * (depth - i) / depth);
        if (right)
            m_dc.FillSolidRect(CRect(rect.right + i, rect.top + depth, rect.right + i + 1, rect.bottom + i), c);
        m_dc.FillSolidRect(CRect(rect.left + depth, rect.bottom + i, rect.right + (right ? i + 1 : 0), rect.bottom + i + 1), c);
    }
}

// ---- Visual manager --------------------------------------------------------------------------

namespace {
CBCGPVisualManager* g_pVisualManager = nullptr;
}  // namespace

CBCGPVisualManager* CBCGPVisualManager::GetInstance()
{
    static CBCGPVisualManager ours;
    return g_pVisualManager ? g_pVisualManager : &ours;
}

void CBCGPVisualManager::SetInstance(CBCGPVisualManager* manager) { g_pVisualManager = manager; }

void CBCGPVisualManager::OnDrawCheckBox(CDC* dc, CRect rect, BOOL highlighted, int state, BOOL enabled)
{
    if (!dc || rect.IsRectEmpty())
        return;
    const int side = std::max(5, std::min({rect.Width(), rect.Height(), 13}));
    const int x = rect.left + (rect.Width() - side) / 2;
    const int y = rect.top + (rect.Height() - side) / 2;
    const CRect box(x, y, x + side, y + side);
    const COLORREF ink = enabled ? globalData.clrWindowText() : globalData.clrGrayedText();
    dc->FillSolidRect(box, highlighted ? PixelAlpha(globalData.clrWindow(), globalData.clrHilite(), 20)
                                       : (enabled ? globalData.clrWindow() : globalData.clrBtnFace()));
    Draw3dRect(dc->GetSafeHdc(), box, globalData.clrBtnShadow(), globalData.clrBtnShadow());
    if (state == 2) {
        CRect inner = box;
        inner.DeflateRect(3, 3);
        dc->FillSolidRect(inner, ink);
        return;
    }
    if (state != 1)
        return;
    // A tick of three-pixel strokes: down to the bottom third, then up.
    const int unit = std::max(1, (side - 4) / 3);
    const int left = box.left + 2, bottom = box.bottom - 3;
    for (int i = 0; i <= unit; ++i)
        dc->FillSolidRect(CRect(left + i, bottom - unit + i - 2, left + i + 1, bottom - unit + i + 1), ink);
    const int turn = left + unit;
    for (int i = 1; i <= side - 4 - unit; ++i)
        dc->FillSolidRect(CRect(turn + i, bottom - i - 2, turn + i + 1, bottom - i + 1), ink);
}

void CBCGPVisualManager::OnFillButtonInterior(CDC* dc, CBCGPToolbarButton*, CRect rect, BCGBUTTON_STATE state)
{
    if (!dc)
        return;
    const COLORREF face = globalData.clrBtnFace();
    dc->FillSolidRect(rect, state == ButtonsIsPressed ? PixelAlpha(face, RGB(0, 0, 0), 10)
                            : state == ButtonsIsHighlighted ? PixelAlpha(face, globalData.clrHilite(), 25)
                                                            : face);
}

void CBCGPVisualManager::OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton*, CRect rect, BCGBUTTON_STATE state)
{
    if (!dc)
        return;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = globalData.clrBtnShadow();
    if (state == ButtonsIsPressed)
        Draw3dRect(dc->GetSafeHdc(), rect, dark, light);
    else
        Draw3dRect(dc->GetSafeHdc(), rect, state == ButtonsIsHighlighted ? globalData.clrHilite() : light,
                   state == ButtonsIsHighlighted ? globalData.clrHilite() : dark);
}

COLORREF CBCGPVisualManager::PixelAlpha(COLORREF a, COLORREF b, int percent)
{
    return CBCGPDrawManager::PixelAlpha(a, b, percent);
}

// ---- Toolbar images ----------------------------------------------------------------------------

BOOL CBCGPToolBarImages::CreateFromImageList(const CImageList& images)
{
    if (!images.IsCreated())
        return FALSE;
    m_images.clear();
    m_size = images.GetImageSize();
    for (int i = 0; i < images.GetImageCount(); ++i) {
        Image image;
        if (!images.GetImagePixels(i, image.pixels, image.transparent))
            return FALSE;
        m_images.push_back(std::move(image));
    }
    return TRUE;
}

COLORREF CBCGPToolBarImages::SetTransparentColor(COLORREF color)
{
    return std::exchange(m_clrTransparent, color);
}

BOOL CBCGPToolBarImages::Draw(CDC* dc, int x, int y, int index, BOOL hilite, BOOL disabled, BOOL indeterminate,
                              BOOL shadow, BOOL inactive, BYTE alpha) const
{
    (void)hilite;
    (void)indeterminate;
    (void)shadow;
    (void)inactive;
    if (!dc || !dc->GetSafeHdc() || index < 0 || index >= GetCount())
        return FALSE;
    const Image& image = m_images[static_cast<std::size_t>(index)];
    HDC hdc = dc->GetSafeHdc();
    for (int row = 0; row < m_size.cy; ++row) {
        for (int column = 0; column < m_size.cx; ++column) {
            const std::size_t at = static_cast<std::size_t>(row * m_size.cx + column);
            if (at >= image.pixels.size() || image.transparent[at])
                continue;
            COLORREF color = image.pixels[at];
            if (color == m_clrTransparent)
                continue;
            if (disabled)
                color = CBCGPDrawManager::PixelAlpha(color, globalData.clrBtnFace(), 60);
            if (alpha < 255)
                color = CBCGPDrawManager::PixelAlpha(GetPixel(hdc, x + column, y + row), color, alpha * 100 / 255);
            SetPixelV(hdc, x + column, y + row, color);
        }
    }
    return TRUE;
}
