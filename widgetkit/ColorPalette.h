// CColorPalette: a small child window of the sixteen colours of the colour
// table (OurColors.h) in two rows of eight cells, with a ninth column for
// Default (16), split into Default above and Any (17) below when asked. A
// press on a cell makes its colour current and posts WM_COMMAND (the
// control's id, notification 0, the window as lParam) to the parent; with
// editing on, a double click on a table colour opens the colour dialog and
// replaces that table entry for the whole process. A tool tip names the
// colour under the mouse from m_TollTipTexts. Geometry and painting are the
// window's own (its DC, a memory DC in tests); a realised palette is a
// window of its own drawing. User-interface thread only.
#pragma once

#include "plaintools/ColorUtils.h"
#include "platform/ui/menu.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>

class CColorPalette : public CWnd {
public:
    CColorPalette();
    ~CColorPalette() override;

    // A visible child with a sunken client edge at the rectangle's top left,
    // as wide as the rectangle and as high with its lowest bit set (an odd
    // height), and its tool tip; FALSE when the window was not made.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

    OURCOLOR GetCurrentColor() const { return m_nCurrent; }
    // Repaints when it changed; tells nobody.
    void SetCurrentColor(OURCOLOR color);
    void GetSysAndDefColors(COLORREF& systemColor, OURCOLOR& defaultColor) const;
    void SetSysAndDefColors(COLORREF systemColor, OURCOLOR defaultColor);
    // Repaints at once when the window exists.
    void RepaintPalette();
    CToolTipCtrl* GetToolTip() const { return m_pToolTip.get(); }
    // The labels as the last paint drew them ("Default" or "D", "Any" or
    // "A").
    const std::string& GetDefaultLabel() const { return m_strDefault; }
    const std::string& GetAnyLabel() const { return m_strAny; }

    // The tip of each colour number 0 to 16; empty until a caller fills it.
    static std::string m_TollTipTexts[17];

    // The ninth column's lower half is Any (17); off at construction.
    BOOL m_bWithAny = FALSE;
    // A ninth column holds Default (and Any); on at construction.
    BOOL m_bExtraColumn = TRUE;
    // A double click on a table colour changes it; off at construction.
    BOOL m_bEditable = FALSE;

    // Cells: the width of a column (at least 1) and the height of a row
    // (half the client height, rounded up).
    int GetCellWidth() const;
    int GetRowHeight() const;

protected:
    // Makes the colour current, repaints at once and tells the parent.
    void ChangeColorTo(OURCOLOR color);
    // The colour number of the point, with its row and column.
    OURCOLOR ConvCoordToColor(POINT point, int& row, int& column) const;
    // A raised edge on all four sides.
    void PaintSelectionRect(CDC* dc, const RECT& rect);
    virtual CMenu* BuildContextMenu(POINT point, CMenu* menu);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnDestroy() override;

public:
    // Paints the palette into the DC (what a paint draws): the window's
    // client size, at the DC's origin.
    void Paint(CDC* dc);

private:
    // The ninth column's label areas, and whether each label fits whole.
    CRect DefaultArea() const;
    CRect AnyArea() const;
    void MeasureLabels(HDC dc);
    // The tip of the colour number; false to leave the tip as it is.
    bool TipOf(OURCOLOR color, std::string& tip) const;
    void Notify(CWnd* target);

    COLORREF m_clrSystem = 16;
    OURCOLOR m_nCurrent = OC_DEFAULT;
    OURCOLOR m_nDefault = OC_DEFAULT;
    std::unique_ptr<CToolTipCtrl> m_pToolTip;
    std::string m_strDefault = "Default";
    std::string m_strAny = "Any";
    // The labels are shortened to their first letter.
    bool m_bDefaultShort = false;
    bool m_bAnyShort = false;
};
