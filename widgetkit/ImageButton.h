// CImageButton: an owner-drawn push button with a bitmap of the resources
// and its text, placed by an alignment style (image left or right, centred
// across or down, text beside, above or below it), embossed when disabled.
// A press and a release inside it tell the parent (BN_CLICKED).
// User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"

class CImageButton : public CButton {
public:
    enum AlignStyle : DWORD {
        kHasText = 1,
        kImageRight = 2,
        kCentreVertically = 4,
        kImageBottom = 8,
        kCentreHorizontally = 16,
        kFocusAroundText = 32,
    };

    CImageButton();

    // Loads the bitmap resource, its pixels of the mask colour transparent,
    // and lays the button out again; 0 when there is no such bitmap.
    int SetButtonImage(UINT bitmapId, COLORREF maskColor);
    // Keeps the style for the next layout (a size change or a new image).
    int SetAlignStyle(DWORD style)
    {
        m_nAlignStyle = style;
        return 1;
    }
    DWORD GetAlignStyle() const { return m_nAlignStyle; }
    void SetTextColor(COLORREF color) { m_clrText = color; }

    // The layout of the client rectangle (0, 0, W, H) for the image.
    void ReCalculateSettings();
    const CRect& GetImageRect() const { return m_rectImage; }
    const CRect& GetTextRect() const { return m_rectText; }
    const CRect& GetFocusRect() const { return m_rectFocus; }
    bool IsImageLoaded() const { return m_bImageLoaded; }
    bool IsPushed() const { return m_bPushed; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    COLORREF m_clrMask = 0;
    CBitmap m_bitmap;
    BITMAP m_bitmapInfo{};
    CBitmap m_disabledBitmap;
    CImageList m_imageList;
    bool m_bImageLoaded = false;
    DWORD m_nAlignStyle = kHasText | kCentreVertically | kFocusAroundText;
    CRect m_rectImage{0, 0, 0, 0};
    CRect m_rectText{0, 0, 0, 0};
    CRect m_rectFocus{0, 0, 0, 0};
    COLORREF m_clrText;
    bool m_bPushed = false;
    bool m_bTracking = false;

public:
    CImageButton(const CImageButton&) = delete;
    CImageButton& operator=(const CImageButton&) = delete;
};
