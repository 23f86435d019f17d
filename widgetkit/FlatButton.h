// CFlatButton: an owner-drawn push button that lies flat until the mouse
// is over it (then it holds the capture and shows a raised edge, sunken
// while pressed), with a text, an image (from an image list or a bitmap
// with its mask) or both, and optionally repeating its command while held
// (every timer interval once the repeat delay has passed). A release inside
// posts WM_COMMAND (the id, notification 0) to the parent. It draws in the
// named colours "Calendar Button Outline" and "Calendar Button Background"
// (OurColors.h) unless given colours of its own. Its timer runs on the
// installed clock. User-interface thread only.
#pragma once

#include "platform/ui/imagelist.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/wnd.h"

#include <string>

class CFlatButton : public CWnd {
public:
    CFlatButton() = default;
    ~CFlatButton() override;

    // With a rectangle, a visible owner-drawn child of the parent with the
    // id; without one, takes over the control of that id of the parent
    // dialog or dialog bar.
    // FALSE (asserting "bOk") when neither worked. Raises CQBXException
    // ("NULL != hCursor") when there is no arrow cursor.
    BOOL Create(CWnd* parent, UINT id, const RECT* rect);

    void SetImage(CImageList* images, int index);
    // Null bitmap: no image. The mask may be null.
    void SetImage(CBitmap* bitmap, CBitmap* mask);
    void SetImageIdx(int index) { m_nImageIndex = index; }
    void RemoveImage() { m_nImageKind = kNoImage; }
    // 0 x 0 without an image.
    CSize GetImageSize() const;
    // The image and the text side by side with their margins: image width
    // + 6 (+ 8 with both) + text width, by the taller of the two + 6; 0 x 0
    // without a DC.
    CSize GetMinimumButtonSize();

    void SetDrawFrame(bool draw);
    bool GetDrawFrame() const { return m_bDrawFrame; }
    void SetAlwaysPressed(bool pressed);
    bool GetAlwaysPressed() const { return m_bAlwaysPressed; }
    void SetOwnBackGroundColor(COLORREF color);
    void RemoveOwnBackgroundColor();
    void SetOwnTextColor(COLORREF color);
    void RemoveOwnTextColor();
    void SetImageOnLeftOfText(bool left);
    void SetNotifyOnRepeat(bool notify) { m_bNotifyOnRepeat = notify; }
    bool ShouldNotifyOnRepeat() const { return m_bNotifyOnRepeat; }
    void SetFontSize(int points, bool bold)
    {
        m_nFontSize = points;
        m_bBold = bold;
    }
    // The caller keeps the tool tip; mouse messages are relayed to it.
    void SetToolTip(CToolTipCtrl* tip) { m_pToolTip = tip; }
    void Redraw();
    void InvalidateC();

    bool IsHot() const { return m_bHot; }
    bool IsPressed() const { return m_bPressed; }

    // What a paint draws, into any DC of the client size; the content area
    // and the places of the text and image it chose are kept.
    void Paint(CDC* dc);
    struct CLayout {
        CRect content;
        std::string text;   // the part of the window text that fits
        int textCentre = 0;
        int textTop = 0;
        CRect image;        // empty without an image
    };
    const CLayout& GetLastLayout() const { return m_layout; }

    bool m_bHot = false;

protected:
    // The pictures: at the rectangle's top left.
    virtual void DrawImageListItem(CDC* dc, const CRect& rect);
    virtual void DrawBmp(CDC* dc, const CRect& rect);
    // The frame and the face; the rectangle becomes the content area.
    virtual void DrawInterior(CDC* dc, CRect& rect);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    enum { kNoImage = 0, kImageList = 1, kBitmaps = 2 };
    bool IsInside(CPoint point) const;
    bool IsCursorInside() const;
    void PostCommand();
    // The button's font, made for the font size and weight.
    HFONT MakeFont(HDC dc);
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);

    bool m_bPressed = false;
    bool m_bDrawFrame = true;
    bool m_bAlwaysPressed = false;
    bool m_bOwnBackground = false;
    COLORREF m_clrBackground = static_cast<COLORREF>(-1);
    bool m_bOwnText = false;
    COLORREF m_clrText = static_cast<COLORREF>(-1);
    bool m_bImageOnLeft = true;
    CImageList* m_pImageList = nullptr;
    int m_nImageIndex = 0;
    CBitmap* m_pBitmap = nullptr;
    CBitmap* m_pMask = nullptr;
    CToolTipCtrl* m_pToolTip = nullptr;
    int m_nImageKind = kNoImage;
    bool m_bNotifyOnRepeat = false;
    UINT m_nTimerId = 1;
    UINT m_nTimerInterval = 100;
    UINT m_nHeldTime = 0;
    UINT m_nRepeatDelay = 250;
    int m_nFontSize = 8;
    bool m_bBold = false;
    CLayout m_layout;
};
