// The toolkit's drawing services that its controls and the items drawn on
// them share: the shared colours and fonts (`globalData`), the draw
// manager's fills, the visual manager's check boxes and buttons, and the
// toolbar images that draw a picture of a row with one colour left
// transparent. Drawn with GDI calls only, in the system's colours as they
// are when drawn. User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/imagelist.h"
#include "platform/wintypes/geometry.h"

#include <vector>

// The shared colours and fonts, read when asked (so they follow the
// system's colours).
struct BCGPGLOBAL_DATA {
    COLORREF clrBtnFace() const;
    COLORREF clrBtnShadow() const;
    COLORREF clrBtnText() const;
    COLORREF clrGrayedText() const;
    COLORREF clrWindow() const;
    COLORREF clrWindowText() const;
    COLORREF clrHilite() const;
    COLORREF clrTextHilite() const;
    // The regular and bold fonts of the toolkit's controls.
    HFONT fontRegular() const;
    HFONT fontBold() const;
    // The height of a line of the regular font with its leading.
    int GetTextHeight() const;
};
extern const BCGPGLOBAL_DATA globalData;

// Filling and shading with GDI calls only (a gradient in bands, a shadow
// of blended pixels).
class CBCGPDrawManager {
public:
    explicit CBCGPDrawManager(CDC& dc) : m_dc(dc) {}
    // From the start colour to the finish colour in horizontal bands, top
    // to bottom (horizontal TRUE), or in vertical bands left to right; the
    // first and last percentages of the way stay flat in their colour.
    void FillGradient(const CRect& rect, COLORREF start, COLORREF finish, BOOL horizontal = TRUE, int startFlat = 0,
                      int endFlat = 0);
    // From the start colour at one corner to the finish colour at the
    // other along the angle in degrees (0 left to right, 90 bottom to top,
    // 45 from the bottom left to the top right), pixel by pixel.
    void FillGradient2(const CRect& rect, COLORREF start, COLORREF finish, int angle = 0);
    // A soft shadow depth pixels wide below the rectangle and, with right,
    // at its right, from the darkest (min brightness percent) next to it to
    // the lightest (max) at its outer edge, blended into what lies there.
    // The saved bitmaps are not kept here (nothing is restored later); the
    // base colour CLR_DEFAULT (all bits set) is black.
    void DrawShadow(const CRect& rect, int depth, int minBrightness = 100, int maxBrightness = 50,
                    CBitmap* saveBottom = nullptr, CBitmap* saveRight = nullptr, COLORREF base = 0xFFFFFFFF,
                    BOOL right = TRUE);
    // The colour percent of the way from a to b.
    static COLORREF PixelAlpha(COLORREF a, COLORREF b, int percent);

private:
    CDC& m_dc;
};

// A button of a toolbar as the visual manager draws it: its rectangle.
class CBCGPToolbarButton {
public:
    CRect m_rect;
};

class CBCGPVisualManager {
public:
    // The states of a button the visual manager draws.
    enum BCGBUTTON_STATE { ButtonsIsRegular = 0, ButtonsIsPressed = 1, ButtonsIsHighlighted = 2 };

    virtual ~CBCGPVisualManager() = default;
    // The manager the controls use; SetInstance(null) restores ours.
    static CBCGPVisualManager* GetInstance();
    static void SetInstance(CBCGPVisualManager* manager);

    // A check box filling the rectangle's middle square: state 0 empty, 1
    // checked, 2 indeterminate; disabled in the grey of disabled text.
    virtual void OnDrawCheckBox(CDC* dc, CRect rect, BOOL highlighted, int state, BOOL enabled);
    virtual void OnFillButtonInterior(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state);
    virtual void OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state);

protected:
    static COLORREF PixelAlpha(COLORREF a, COLORREF b, int percent);
};

// Toolbar images: pictures of one size in a row, one colour of which is
// drawn as transparent.
class CBCGPToolBarImages {
public:
    // The pictures of the list, copied (their own masks kept).
    BOOL CreateFromImageList(const CImageList& images);
    // Pixels of the colour are transparent as well; -1 for none.
    COLORREF SetTransparentColor(COLORREF color);
    int GetCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // Before and after drawing (kept for the toolkit's calling order).
    BOOL PrepareDrawImage(void* state = nullptr) { (void)state; return !m_images.empty(); }
    void EndDrawImage(void* state = nullptr) { (void)state; }
    // Draws the picture with its top left at (x, y); alpha below 255 blends
    // it into what lies there. FALSE for a number that names none.
    BOOL Draw(CDC* dc, int x, int y, int index, BOOL hilite = FALSE, BOOL disabled = FALSE,
              BOOL indeterminate = FALSE, BOOL shadow = FALSE, BOOL inactive = FALSE, BYTE alpha = 255) const;

private:
    struct Image {
        std::vector<COLORREF> pixels;
        std::vector<bool> transparent;
    };
    std::vector<Image> m_images;
    CSize m_size{0, 0};
    COLORREF m_clrTransparent = static_cast<COLORREF>(-1);
};
