/*
 * Keeps equally sized pictures as plain arrays of colours and transparency flags, and turns them
 * into GDI bitmaps only while one is drawn. Create fixes the picture size and has to succeed
 * before anything can be added; DeleteImageList ends that state and permits another Create. The
 * Add overloads each reduce their source to one colour and one flag per pixel, which AddPieces
 * cuts into pictures and appends. Draw and ExtractIcon build their results anew from these arrays,
 * so the list holds no GDI handle between calls.
 */
#include "platform/ui/imagelist.h"

#include "platform/gdi/bitmaprows.h"
#include "platform/gdi/gdi.h"

#include <algorithm>

namespace {

// A memory DC holding a bitmap of the pixels, freed with it.
class CPixelsDC {
public:
    // Needs width * height pixels, row by row from the top. When the DC or the bitmap cannot be
    // made it stops early and Get returns null, which is how callers learn of the failure.
    CPixelsDC(int width, int height, const std::vector<COLORREF>& pixels)
    {
        m_hDC = CreateCompatibleDC(nullptr);
        m_hBitmap = m_hDC ? CreateCompatibleBitmap(m_hDC, width, height) : nullptr;
        if (!m_hBitmap)
            return;
        m_hOld = SelectObject(m_hDC, m_hBitmap);
        const BITMAPINFO info = gdi::TopDownInfo(width, height);
        std::vector<DWORD> rows(pixels.size());
        std::transform(pixels.begin(), pixels.end(), rows.begin(), gdi::RowPixelOf);
        SetDIBitsToDevice(m_hDC, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
    }
    // The order matters: GDI does not delete a bitmap properly while it is selected into a DC, so
    // the old one goes back first.
    ~CPixelsDC()
    {
        if (m_hOld)
            SelectObject(m_hDC, m_hOld);
        if (m_hBitmap)
            DeleteObject(m_hBitmap);
        if (m_hDC)
            DeleteDC(m_hDC);
    }
    CPixelsDC(const CPixelsDC&) = delete;
    CPixelsDC& operator=(const CPixelsDC&) = delete;
    HDC Get() const { return m_hBitmap ? m_hDC : nullptr; }

private:
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
};

}  // namespace

// A list already created refuses, so its pictures never meet a changed size. The fourth argument
// is ignored.
BOOL CImageList::Create(int cx, int cy, UINT flags, int, int grow)
{
    if (m_bCreated || cx < 1 || cy < 1)
        return FALSE;
    m_bCreated = true;
    m_size = CSize(cx, cy);
    m_nFlags = flags;
    m_nGrow = grow;
    m_images.clear();
    return TRUE;
}

// The bitmap's height becomes the picture height and cx the width: a bitmap of 64 by 16 with cx 16
// gives four pictures.
BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask)
{
    if (m_bCreated)
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    BITMAP info{};
    if (!bitmap.GetBitmap(&info) || !Create(cx, info.bmHeight, ILC_MASK | ILC_COLORDDB, 0, grow))
        return FALSE;
    // Undoes the Create above, so that a failed call leaves the list ready for another attempt.
    if (Add(&bitmap, mask) < 0) {
        DeleteImageList();
        return FALSE;
    }
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_bCreated)
        return FALSE;
    m_bCreated = false;
    m_size = CSize(0, 0);
    m_images.clear();
    return TRUE;
}

bool CImageList::ReadBitmap(CBitmap* bitmap, int& width, int& height, std::vector<COLORREF>& pixels)
{
    std::vector<DWORD> rows;
    if (!bitmap || !gdi::ReadBitmapRows(*bitmap, width, height, rows))
        return false;
    pixels.resize(rows.size());
    std::transform(rows.begin(), rows.end(), pixels.begin(), gdi::ColorOfRowPixel);
    return true;
}

// Expects both arrays to hold width * height entries and the picture size to be above zero, as it
// divides by cx. Only whole pieces count: width 40 with cx 16 gives two, and the last 8 columns
// are dropped. Returns the index of the first picture added.
int CImageList::AddPieces(int width, int height, const std::vector<COLORREF>& pixels,
                          const std::vector<bool>& transparent)
{
    const int cx = m_size.cx, cy = m_size.cy;
    const int pieces = std::max(1, width / cx);
    const int first = GetImageCount();
    for (int piece = 0; piece < pieces; ++piece) {
        Image image;
        // Starts black and transparent, so whatever a smaller source does not cover stays
        // see-through.
        image.pixels.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy), 0);
        image.transparent.assign(image.pixels.size(), true);
        for (int y = 0; y < std::min(cy, height); ++y) {
            // The second condition only bites when the source is narrower than one picture;
            // otherwise the whole pieces all lie inside the width.
            for (int x = 0; x < cx && piece * cx + x < width; ++x) {
                const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(piece * cx + x);
                const std::size_t to = static_cast<std::size_t>(y) * static_cast<std::size_t>(cx) + static_cast<std::size_t>(x);
                image.pixels[to] = pixels[from];
                image.transparent[to] = transparent[from];
            }
        }
        m_images.push_back(std::move(image));
    }
    return first;
}

// A mask pixel that is not black makes the picture's pixel transparent. Without a readable mask,
// or beyond its edges, pixels stay opaque.
int CImageList::Add(CBitmap* bitmap, CBitmap* mask)
{
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!m_bCreated || !ReadBitmap(bitmap, width, height, pixels))
        return -1;
    std::vector<bool> transparent(pixels.size(), false);
    int maskWidth = 0, maskHeight = 0;
    std::vector<COLORREF> maskPixels;
    if (mask && ReadBitmap(mask, maskWidth, maskHeight, maskPixels)) {
        for (int y = 0; y < std::min(height, maskHeight); ++y)
            for (int x = 0; x < std::min(width, maskWidth); ++x)
                transparent[static_cast<std::size_t>(y * width + x)] =
                    maskPixels[static_cast<std::size_t>(y * maskWidth + x)] != 0;
    }
    return AddPieces(width, height, pixels, transparent);
}

// The mask's top byte is dropped before comparing, so 0x02FF00FF matches the colour 0x00FF00FF.
int CImageList::Add(CBitmap* bitmap, COLORREF mask)
{
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    if (!m_bCreated || !ReadBitmap(bitmap, width, height, pixels))
        return -1;
    std::vector<bool> transparent(pixels.size());
    std::transform(pixels.begin(), pixels.end(), transparent.begin(),
                   [mask](COLORREF c) { return c == (mask & 0x00FFFFFF); });
    return AddPieces(width, height, pixels, transparent);
}

// Scales the icon to the picture size by taking one source pixel for each target pixel: from width
// 32 to 16, column 5 reads column 10. The result is exactly cx wide and so adds one picture.
int CImageList::Add(HICON icon)
{
    if (!m_bCreated || !icon || icon->width < 1 || icon->height < 1)
        return -1;
    const int cx = m_size.cx, cy = m_size.cy;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
    std::vector<bool> transparent(pixels.size());
    for (int y = 0; y < cy; ++y) {
        for (int x = 0; x < cx; ++x) {
            const std::size_t from = static_cast<std::size_t>(y * icon->height / cy) * static_cast<std::size_t>(icon->width) +
                                     static_cast<std::size_t>(x * icon->width / cx);
            const std::size_t to = static_cast<std::size_t>(y * cx + x);
            // An icon with too few colour entries gives black, one with too few mask entries gives
            // opaque.
            pixels[to] = from < icon->pixels.size() ? icon->pixels[from] & 0x00FFFFFF : 0;
            transparent[to] = from < icon->mask.size() && icon->mask[from] != 0;
        }
    }
    return AddPieces(cx, cy, pixels, transparent);
}

// Index -1 empties the list but leaves it created. Removing one picture moves the later ones down:
// without picture 1, the former 2 becomes 1.
BOOL CImageList::Remove(int index)
{
    if (!m_bCreated)
        return FALSE;
    if (index == -1) {
        m_images.clear();
        return TRUE;
    }
    if (index < 0 || index >= GetImageCount())
        return FALSE;
    m_images.erase(m_images.begin() + index);
    return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style) const
{
    if (!dc || !dc->GetSafeHdc() || index < 0 || index >= GetImageCount())
        return FALSE;
    const Image& image = m_images[static_cast<std::size_t>(index)];
    const int cx = m_size.cx, cy = m_size.cy;
    // The mask is white where the picture leaves what lies under it; the
    // picture black there, so that AND then OR puts it on.
    std::vector<COLORREF> maskPixels(image.pixels.size());
    std::vector<COLORREF> colours(image.pixels.size());
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        maskPixels[i] = image.transparent[i] ? RGB(255, 255, 255) : 0;
        colours[i] = image.transparent[i] ? 0 : image.pixels[i];
    }
    CPixelsDC mask(cx, cy, maskPixels);
    if (!mask.Get())
        return FALSE;
    HDC target = dc->GetSafeHdc();
    // Copies the black and white mask alone; the other style bits have no effect here.
    if (style & ILD_MASK)
        return BitBlt(target, point.x, point.y, cx, cy, mask.Get(), 0, 0, SRCCOPY);
    // Made before the first blit, so that a failure here leaves the target untouched.
    CPixelsDC picture(cx, cy, colours);
    if (!picture.Get())
        return FALSE;
    BitBlt(target, point.x, point.y, cx, cy, mask.Get(), 0, 0, SRCAND);
    return BitBlt(target, point.x, point.y, cx, cy, picture.Get(), 0, 0, SRCPAINT);
}

// Returns a new icon that the list does not keep, or null for an index outside it.
HICON CImageList::ExtractIcon(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return nullptr;
    const Image& image = m_images[static_cast<std::size_t>(index)];
    HICON icon = CreateIconFromPixels(m_size.cx, m_size.cy, image.pixels.data());
    if (!icon)
        return nullptr;
    icon->mask.resize(image.pixels.size());
    // 1 means transparent, the same reading Add uses for an icon's mask, so an extracted icon can
    // be added back.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        icon->mask[i] = image.transparent[i] ? 1 : 0;
    return icon;
}

// Hands out copies, which later changes to the list do not affect; on false both outputs keep
// their contents.
bool CImageList::GetImagePixels(int index, std::vector<COLORREF>& pixels, std::vector<bool>& transparent) const
{
    if (index < 0 || index >= GetImageCount())
        return false;
    pixels = m_images[static_cast<std::size_t>(index)].pixels;
    transparent = m_images[static_cast<std::size_t>(index)].transparent;
    return true;
}
