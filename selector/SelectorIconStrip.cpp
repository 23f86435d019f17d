#include "selector/SelectorIconStrip.h"

#include "platform/gdi/gdi.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace selectoricons {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kFolder = RGB(230, 190, 60);
constexpr COLORREF kFolderDark = RGB(160, 120, 20);
constexpr COLORREF kBlue = RGB(30, 80, 200);
constexpr COLORREF kRed = RGB(210, 30, 30);

// Where an icon is drawn: its shapes in the cell's 16 x 16 units. The strip
// at a scale of 1 is pixel art, each shape rasterised by hand; at the
// screen's device pixel ratio the same shapes are drawn at that many device
// pixels a unit, their outlines and strokes one device pixel thin up to
// twice the size, so that a screen of more pixels shows more detail rather
// than larger pixels.
class CCell {
public:
    virtual ~CCell() = default;
    // The units [l, r) x [t, b) filled.
    virtual void Fill(int l, int t, int r, int b, COLORREF c) = 0;
    // The outline just inside the units [l, r) x [t, b).
    virtual void Frame(int l, int t, int r, int b, COLORREF c) = 0;
    // A stroke from the unit (x0, y0) to (x1, y1), both ends drawn.
    virtual void Line(int x0, int y0, int x1, int y1, COLORREF c) = 0;
    // The disc of the radius (in units) about the cell's centre.
    virtual void Disc(double radius, COLORREF c) = 0;
};

// Pixel art: one pixel a unit, lines by Bresenham's walk, the disc the
// pixels whose centres lie inside it.
class CPixelCell : public CCell {
public:
    CPixelCell(std::vector<COLORREF>& pixels, int cell) : m_pixels(pixels), m_x0(cell * kCellSize) {}
    void Fill(int l, int t, int r, int b, COLORREF c) override
    {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                Dot(x, y, c);
    }
    void Frame(int l, int t, int r, int b, COLORREF c) override
    {
        Fill(l, t, r, t + 1, c);
        Fill(l, b - 1, r, b, c);
        Fill(l, t, l + 1, b, c);
        Fill(r - 1, t, r, b, c);
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) override
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Dot(x0, y0, c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    void Disc(double radius, COLORREF c) override
    {
        const double limit = 4 * radius * radius;
        for (int y = 0; y < kCellSize; ++y)
            for (int x = 0; x < kCellSize; ++x) {
                const int dx = 2 * x + 1 - kCellSize, dy = 2 * y + 1 - kCellSize;
                if (dx * dx + dy * dy <= limit)
                    Dot(x, y, c);
            }
    }

private:
    void Dot(int x, int y, COLORREF c)
    {
        if (x >= 0 && x < kCellSize && y >= 0 && y < kCellSize)
            m_pixels[static_cast<std::size_t>(y * kCells * kCellSize + m_x0 + x)] = c;
    }

    std::vector<COLORREF>& m_pixels;
    int m_x0;
};

// The shapes at a scale, through a painter over the scaled strip: areas
// and axis-aligned strokes on whole device pixels, slanted strokes and
// the disc smoothed.
class CScaledCell : public CCell {
public:
    // side: the cell's device pixels each way.
    CScaledCell(QPainter& painter, int cell, int side)
        : m_painter(painter), m_dScale(double(side) / kCellSize), m_nOrigin(cell * side),
          m_nStroke(std::max(1, static_cast<int>(std::lround(m_dScale / 2))))
    {
    }
    void Fill(int l, int t, int r, int b, COLORREF c) override
    {
        const int x0 = X(l), y0 = Y(t);
        m_painter.fillRect(QRect(x0, y0, X(r) - x0, Y(b) - y0), Colour(c));
    }
    void Frame(int l, int t, int r, int b, COLORREF c) override
    {
        const int x0 = X(l), y0 = Y(t), x1 = X(r), y1 = Y(b);
        const QColor colour = Colour(c);
        m_painter.fillRect(QRect(x0, y0, x1 - x0, m_nStroke), colour);
        m_painter.fillRect(QRect(x0, y1 - m_nStroke, x1 - x0, m_nStroke), colour);
        m_painter.fillRect(QRect(x0, y0, m_nStroke, y1 - y0), colour);
        m_painter.fillRect(QRect(x1 - m_nStroke, y0, m_nStroke, y1 - y0), colour);
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) override
    {
        if (x0 == x1 || y0 == y1) {
            // Along the units' rows or columns: a band of whole device
            // pixels through the middle of the units.
            const int l = x0 == x1 ? m_nOrigin + Band(x0) : X(std::min(x0, x1));
            const int t = y0 == y1 ? Band(y0) : Y(std::min(y0, y1));
            const int r = x0 == x1 ? l + m_nStroke : X(std::max(x0, x1) + 1);
            const int b = y0 == y1 ? t + m_nStroke : Y(std::max(y0, y1) + 1);
            m_painter.fillRect(QRect(l, t, r - l, b - t), Colour(c));
            return;
        }
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(QPen(Colour(c), m_nStroke, Qt::SolidLine, Qt::SquareCap));
        m_painter.drawLine(QPointF(Centre(x0) + m_nOrigin, Centre(y0)), QPointF(Centre(x1) + m_nOrigin, Centre(y1)));
        m_painter.restore();
    }
    void Disc(double radius, COLORREF c) override
    {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(Colour(c));
        const double middle = kCellSize * m_dScale / 2;
        m_painter.drawEllipse(QPointF(m_nOrigin + middle, middle), radius * m_dScale, radius * m_dScale);
        m_painter.restore();
    }

private:
    static QColor Colour(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
    int Y(int unit) const { return static_cast<int>(std::lround(unit * m_dScale)); }
    int X(int unit) const { return m_nOrigin + Y(unit); }
    double Centre(int unit) const { return (unit + 0.5) * m_dScale; }
    // The first device pixel of a stroke through the middle of the unit.
    int Band(int unit) const { return static_cast<int>(std::floor(Centre(unit) - m_nStroke / 2.0)); }

    QPainter& m_painter;
    double m_dScale;
    int m_nOrigin;
    int m_nStroke;
};

void Folder(CCell& c, bool bOpen, bool bEmpty, COLORREF body, COLORREF edge)
{
    c.Fill(1, 3, 7, 5, edge);
    if (bEmpty) {
        c.Frame(1, 4, 15, 14, edge);
    } else {
        c.Fill(1, 4, 15, 14, body);
        c.Frame(1, 4, 15, 14, edge);
    }
    if (bOpen) {
        c.Line(3, 8, 15, 8, edge);
        c.Line(3, 8, 1, 13, edge);
    }
}

void Page(CCell& c, COLORREF lines)
{
    c.Fill(3, 1, 13, 15, kWhite);
    c.Frame(3, 1, 13, 15, kBlack);
    for (int y = 4; y < 13; y += 2)
        c.Line(5, y, 10, y, lines);
}

void Grid(CCell& c, COLORREF color)
{
    c.Fill(1, 2, 15, 14, kWhite);
    c.Frame(1, 2, 15, 14, color);
    for (int y = 5; y < 14; y += 3)
        c.Line(1, y, 14, y, color);
    c.Line(6, 2, 6, 13, color);
}

void Disk(CCell& c, COLORREF body)
{
    c.Fill(2, 2, 14, 14, body);
    c.Frame(2, 2, 14, 14, kBlack);
    c.Fill(5, 3, 11, 7, kWhite);
    c.Fill(4, 10, 12, 14, kGrey);
}

void Box(CCell& c, COLORREF color, bool bChecked)
{
    c.Fill(3, 3, 13, 13, kWhite);
    c.Frame(3, 3, 13, 13, color);
    if (bChecked) {
        c.Line(5, 8, 7, 10, color);
        c.Line(7, 10, 11, 5, color);
    }
}

void Envelope(CCell& c, COLORREF body)
{
    c.Fill(1, 4, 15, 13, body);
    c.Frame(1, 4, 15, 13, kBlack);
    c.Line(1, 4, 8, 9, kBlack);
    c.Line(8, 9, 14, 4, kBlack);
}

void Lock(CCell& c, COLORREF body)
{
    c.Frame(5, 2, 11, 8, kBlack);
    c.Fill(3, 7, 13, 14, body);
    c.Frame(3, 7, 13, 14, kBlack);
}

// Any other icon: a disc of its own hue with its number's bits as marks,
// so that no two cells look alike.
void Badge(CCell& c, int n)
{
    const COLORREF hue = RGB(40 + (n * 53) % 200, 40 + (n * 97) % 200, 40 + (n * 31) % 200);
    c.Disc(6.5, hue);
    for (int bit = 0; bit < 8; ++bit)
        if (n & (1 << bit))
            c.Fill(3 + (bit % 4) * 3, bit < 4 ? 6 : 9, 5 + (bit % 4) * 3, bit < 4 ? 8 : 11, kWhite);
}

void DrawIcon(CCell& c, int n)
{
    switch (n) {
    case 1:
        return;  // the first cell shows nothing
    case 2: case 9: case 10: case 11:
        return Folder(c, n == 9 || n == 11, n >= 10, kFolder, kFolderDark);
    case 108: case 109: case 110: case 111:
        Folder(c, n == 109 || n == 111, n >= 110, kFolder, kFolderDark);
        return c.Fill(9, 9, 13, 13, kRed);
    case 68: case 69:
        return Folder(c, n == 69, false, RGB(120, 170, 240), kBlue);
    case 4: return Page(c, kGrey);
    case 118: return Page(c, kBlue);
    case 61: return Page(c, kRed);
    case 5: case 29: return Grid(c, n == 5 ? kBlue : kGrey);
    case 6: return c.Fill(2, 6, 14, 10, kBlue);
    case 26: return Disk(c, kBlue);
    case 84: return Disk(c, kGrey);
    case 142: Disk(c, kBlue); return c.Fill(10, 2, 14, 6, kRed);
    case 59: return Box(c, RGB(200, 120, 0), false);
    case 123: return Box(c, kRed, false);
    case 124: return Box(c, kBlue, false);
    case 73: return Box(c, kBlack, true);
    case 74: return Box(c, kBlack, false);
    case 14: return Lock(c, kGrey);
    case 141: return Lock(c, RGB(200, 120, 0));
    case 115: return Lock(c, kRed);
    case 34: case 95: case 113: case 114: return Envelope(c, kWhite);
    case 36: case 96: return Envelope(c, RGB(200, 230, 200));
    case 44: case 112: return Envelope(c, n == 44 ? RGB(255, 240, 150) : kRed);
    case 87: return c.Fill(1, 7, 15, 9, kBlack);
    default: return Badge(c, n);
    }
}

}  // namespace

std::vector<COLORREF> MakeIconStrip()
{
    std::vector<COLORREF> pixels(static_cast<std::size_t>(kCells * kCellSize * kCellSize), kTransparent);
    for (int n = 1; n <= kCells; ++n) {
        CPixelCell cell(pixels, n - 1);
        DrawIcon(cell, n);
    }
    return pixels;
}

void RegisterIconStrip()
{
    static CImageResource* strip = new CImageResource(CImageResource::Kind::Bitmap, kStripResource, kCells * kCellSize,
                                                      kCellSize, MakeIconStrip());
    (void)strip;
}

const QImage& ScaledIconStrip(double ratio, bool bInverted)
{
    static auto* made = new std::map<std::pair<double, bool>, QImage>;
    QImage& strip = (*made)[{ratio, bInverted}];
    if (!strip.isNull())
        return strip;
    const int side = std::max(kCellSize, static_cast<int>(std::lround(kCellSize * ratio)));
    strip = QImage(kCells * side, side, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter painter(&strip);
        for (int n = 1; n <= kCells; ++n) {
            CScaledCell cell(painter, n - 1, side);
            DrawIcon(cell, n);
        }
    }
    if (bInverted)
        strip.invertPixels(QImage::InvertRgb);
    strip.setDevicePixelRatio(ratio);
    return strip;
}

}  // namespace selectoricons
