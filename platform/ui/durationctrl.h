// The toolkit's duration control, our own: a time span shown as days,
// hours and minutes ("2 Days 03:30"), each a field the user steps with the
// arrow keys (or the spin button), types digits into, and moves between
// with Left, Right and a click. It paints itself (an owner-drawn button,
// DrawItem), so an owner may also have it draw into a DC of its own. Every
// change the user makes is told to the parent as WM_COMMAND with
// BN_CLICKED, and its losing the focus with BN_KILLFOCUS (so that an owner
// that edits in place with it can end the edit). User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/wintypes/timetypes.h"

#include <memory>
#include <string>

constexpr UINT BN_KILLFOCUS = 7;

// Which parts show (SetState's bits).
constexpr UINT DRTN_DAYS = 0x0001;
constexpr UINT DRTN_HOURS_MINS = 0x0002;
constexpr UINT DRTN_SPIN = 0x0004;

class CBCGPDurationCtrl : public CButton {
public:
    CBCGPDurationCtrl();
    ~CBCGPDurationCtrl() override;
    // A window of its own drawing whatever its button style.
    const char* GetWindowClassName() const override { return ""; }

    // A span outside +-3,615,897 days is kept as the nearest end.
    void SetDuration(const COleDateTimeSpan& span, BOOL redraw = TRUE);
    // Valid unless it was set invalid (or null).
    COleDateTimeSpan GetDuration() const;
    // The bits of the mask take the bits of flags.
    void SetState(UINT flags, UINT mask);
    UINT GetState() const { return m_nState; }
    void SetTextColor(COLORREF color, BOOL redraw = TRUE);
    void SetBackgroundColor(COLORREF color, BOOL redraw = TRUE);
    // Whether the control takes the width its text needs (AdjustControl).
    void SetAutoResize(BOOL autoResize = TRUE) { m_bAutoResize = autoResize; }
    // The control takes the rectangle (its width that of its text when it
    // resizes itself), its fields laid out anew.
    void AdjustControl(CRect rect, BOOL redraw = TRUE);
    // The label after the days.
    void SetDaysLabel(const std::string& label) { m_strDaysLabel = label; }

    // The text as drawn ("2 Days 03:30").
    std::string GetText() const;
    // The field being edited: 0 days, 1 hours, 2 minutes.
    int GetCurrentField() const { return m_nField; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnPaint() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT position, CWnd* scrollBar) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;

private:
    struct Piece {
        int field;          // -1 for a label
        std::string text;
        CRect rect;         // client coordinates, set by Layout
    };
    std::vector<Piece> Pieces() const;
    // The pieces placed from the left of the rectangle in the DC's font.
    std::vector<Piece> Layout(HDC dc, const CRect& rect) const;
    bool HasField(int field) const;
    // The fields of the span's size (the hours whole without the days).
    void GetFields(LONG& days, int& hours, int& minutes) const;
    void StepField(int delta);
    // The fields' values become the span; the parent is told.
    void SetFields(LONG days, int hours, int minutes);
    void Changed();

    double m_dDays = 0;   // whole minutes, kept as days
    COleDateTimeSpan::DateTimeSpanStatus m_status = COleDateTimeSpan::valid;
    UINT m_nState = DRTN_DAYS | DRTN_HOURS_MINS;
    COLORREF m_clrText;
    COLORREF m_clrBack;
    BOOL m_bAutoResize = TRUE;
    std::string m_strDaysLabel = "Days";
    int m_nField = 1;
    std::string m_strTyped;   // digits typed into the current field
    bool m_bFocused = false;
    std::unique_ptr<CSpinButtonCtrl> m_pSpin;
};
