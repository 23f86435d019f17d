// MFC's image list: pictures of one size kept in a row, each with a mask
// that says which of its pixels are left transparent, drawn by number onto
// any DC. Pictures come from bitmaps (a bitmap wider than one picture gives
// several, left to right), with a mask bitmap or a colour that marks the
// transparent pixels, or from icons. The flat buttons, the property-grid
// items, the date grid's buttons, the remote file dialog's listing and the
// planner draw from one. One thread at a time per list.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/wintypes/geometry.h"

#include <vector>

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;

class CImageList {
public:
    CImageList() = default;
    ~CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx x cy pictures (ILC_MASK: the pictures have masks;
    // the colour depth is the screen's whatever asked). initial and grow
    // are kept for the caller. FALSE when the list exists or a size is
    // below 1.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A list of pictures cx wide cut from the bitmap resource (as tall as
    // the bitmap), masked by the colour; FALSE when there is no such
    // resource or the list exists.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    // Empties the list and forgets its size; FALSE when there was none.
    BOOL DeleteImageList();
    bool IsCreated() const { return m_bCreated; }
    // Non-null while the list exists (MFC's m_hImageList).
    const void* GetSafeHandle() const { return m_bCreated ? this : nullptr; }

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // The size of one picture; 0 x 0 before Create.
    CSize GetImageSize() const { return m_size; }
    UINT GetFlags() const { return m_nFlags; }
    int GetGrowCount() const { return m_nGrow; }

    // Adds the pictures of the bitmap (its width divided by the picture
    // width, at least one; a narrower or shorter bitmap leaves the rest of
    // its picture transparent). With a mask bitmap, its non-black pixels are
    // transparent; without one nothing is. Returns the number of the first
    // picture added, -1 when the list does not exist or the bitmap is none.
    int Add(CBitmap* bitmap, CBitmap* mask);
    // As above; the pixels of the mask colour are transparent.
    int Add(CBitmap* bitmap, COLORREF mask);
    // Adds the icon, scaled to the picture size by the nearest pixel; its
    // own mask is the picture's mask.
    int Add(HICON icon);
    // Removes the picture (the ones after it move down); -1 removes all.
    // FALSE for a number that names none.
    BOOL Remove(int index);

    // Draws the picture with its top left at the point: ILD_TRANSPARENT (and
    // ILD_NORMAL, as the list has no background colour of its own) leaves
    // the masked pixels as they were, ILD_MASK draws the mask (black where
    // the picture is drawn, white elsewhere). FALSE for a number that names
    // none or a DC that is not one.
    BOOL Draw(CDC* dc, int index, POINT point, UINT style) const;
    // A new icon of the picture with its mask, which the caller frees with
    // DestroyIcon; null for a number that names none.
    HICON ExtractIcon(int index) const;
    // The picture's pixels (top row first, 0x00BBGGRR) and whether each is
    // transparent; false for a number that names none.
    bool GetImagePixels(int index, std::vector<COLORREF>& pixels, std::vector<bool>& transparent) const;

private:
    struct Image {
        std::vector<COLORREF> pixels;
        std::vector<bool> transparent;
    };
    // The pixels of a bitmap, top row first; false when it is none.
    static bool ReadBitmap(CBitmap* bitmap, int& width, int& height, std::vector<COLORREF>& pixels);
    int AddPieces(int width, int height, const std::vector<COLORREF>& pixels, const std::vector<bool>& transparent);

    bool m_bCreated = false;
    CSize m_size{0, 0};
    UINT m_nFlags = 0;
    int m_nGrow = 0;
    std::vector<Image> m_images;
};
