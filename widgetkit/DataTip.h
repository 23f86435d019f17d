// TFXDataTip: a small window of its own that shows a text near the mouse
// once the mouse has rested on one spot of an owner for the delay (shared
// by every tip). It wraps long lines at the screen's right edge and keeps
// above the screen's bottom. The tip goes when the mouse leaves a square
// of two pixels around the spot, on any key press (a keyboard hook that
// passes every key on to the focused widget) and on a mouse button press,
// which it hands on to its owner at the same screen point. The owner is a
// window, or anything that answers the three questions of
// IDataTipOwner (the Selector's widget). Its timer runs on the installed
// clock. User-interface thread only: a tip is used on the thread that made
// it, and the hook belongs to the thread that made the first.
#pragma once

#include "platform/ui/wnd.h"

#include <memory>
#include <string>
#include <vector>

// What a tip needs of what it is shown over.
class IDataTipOwner {
public:
    virtual ~IDataTipOwner() = default;
    // The owner's client area, at (0, 0).
    virtual RECT GetClientRect() const = 0;
    virtual POINT ClientToScreen(POINT point) const = 0;
    // A mouse button message (WM_LBUTTONDOWN ...) at the screen point.
    virtual void ForwardMouse(UINT message, WPARAM flags, POINT screenPoint) = 0;
};

class TFXDataTip : public CWnd {
public:
    TFXDataTip();
    ~TFXDataTip() override;

    // Makes the shared font and brush, the window class and the keyboard
    // hook of the thread, each once.
    static void Initialise();

    // A pop-up tool window with a border, 10 x 10 at (0, 0), hidden; the
    // result is also the created flag. The owner must outlive the tip.
    BOOL Create(CWnd* owner);
    BOOL Create(std::unique_ptr<IDataTipOwner> owner);
    // Stops the timer and destroys the window.
    BOOL DestroyWindow();

    void On(bool on) { m_bOn = on; }
    bool IsOn() const { return m_bOn; }
    static void SetDelay(int ms) { s_nDelay = static_cast<short>(ms); }
    static int GetDelay() { return s_nDelay; }
    void SetOffset(int x, int y) { m_offset = CPoint(x, y); }
    void SetOffset(POINT offset) { m_offset = CPoint(offset.x, offset.y); }

    // Prepares the text ("\n" between lines) for the point of the owner's
    // client area: shown when the delay ends with the mouse still on it.
    // Off, a point outside the owner or the spot prepared already: nothing.
    void Set(POINT point, const std::string& text);
    // Hides the window, stops the timer, releases the mouse and is no longer
    // the tip on screen.
    void Hide();

    bool IsCreated() const { return m_bCreated; }
    bool IsPending() const { return m_bPending; }
    bool IsShown() const { return s_pCurrent == this; }
    const std::string& GetText() const { return m_strText; }
    POINT GetSpot() const { return m_spot; }
    const CRect& GetHoverRect() const { return m_hoverRect; }
    int GetLineCount() const { return m_nLines; }
    int GetCharsPerLine() const { return m_nCharsPerLine; }
    // The lines as a paint draws them (wrapped).
    std::vector<std::string> GetPaintedLines() const;
    // The tip on screen, or null; live tips.
    static TFXDataTip* GetCurrent() { return s_pCurrent; }
    static int GetCount() { return s_nCount; }

    // The mouse moved to the screen point over the owner or the tip: the tip
    // on screen goes when it left the square around the spot (what a
    // captured mouse would tell the tip's own window).
    void TrackMouse(POINT screenPoint);

protected:
    // Where the mouse is, in screen coordinates.
    virtual POINT CursorPos() const;
    virtual void Display();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    static constexpr UINT_PTR kTimer = 1010;
    // A button press hides the tip and reaches the owner; true when it was
    // one.
    bool PassOnButton(UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<IDataTipOwner> m_pOwner;
    std::string m_strText;
    CPoint m_offset{10, 5};
    CRect m_hoverRect{0, 0, 0, 0};
    POINT m_spot{-1, -1};
    bool m_bCreated = false;
    bool m_bOn = false;
    bool m_bPending = false;
    int m_nLines = 0;
    int m_nCharsPerLine = 0;

    static short s_nCount;
    static TFXDataTip* s_pCurrent;
    static short s_nDelay;
    static int s_nHook;
};
