// CFlatComboBox: a combo box without the sunken border. Its frame is drawn
// flat in the face colour, raised while the mouse is over it or it has the
// focus, pressed while the left button is down on it, and in the highlight
// colour when disabled; a timer of 10 milliseconds watches for the mouse
// leaving. Typed text is completed from the list, the completed part
// selected so that typing on replaces it. The frame is drawn over the face
// the desktop draws, at every paint. User-interface thread only.
#pragma once

#include "platform/ui/window.h"

class CFlatComboBox : public CComboBox {
public:
    enum STATE { FC_NORMAL = 1, FC_RAISED = 2, FC_PRESSED = 3 };

    CFlatComboBox();

    // Draws the frame in the state and colours now (on the next paint of a
    // realised window); the state stays until another is drawn.
    void DrawCombo(STATE state, COLORREF topLeft, COLORREF bottomRight);
    // The frame of the state last drawn, into any DC of the window's size.
    void PaintFrame(CDC* dc) const;
    STATE GetDrawnState() const { return m_nState; }
    bool IsDrawnRaised() const { return m_bDrawnRaised; }
    int GetDropButtonWidth() const { return m_nButtonWidth; }

    BOOL PreTranslateMessage(MSG* message) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;
    void OnEditUpdate();

private:
    void ReadColors();
    void TimerStep();
    bool IsCursorOutside() const;

    int m_nButtonWidth;
    bool m_bLButtonDown = false;
    bool m_bDrawnRaised = false;
    bool m_bHasFocus = false;
    bool m_bAutoComplete = true;
    COLORREF m_clrHilite;
    COLORREF m_clrShadow;
    COLORREF m_clrDlgFace;
    // What DrawCombo asked for last, which a paint draws.
    STATE m_nState = FC_NORMAL;
    bool m_bDrawPending = false;
    COLORREF m_clrTopLeft;
    COLORREF m_clrBottomRight;
};
