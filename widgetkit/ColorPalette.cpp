/*
 * A child window that shows the colour table as two rows of eight cells, with an optional extra
 * column for the default colour and "Any". A click is mapped to a colour, stored, repainted and
 * posted to the parent as a command; a double-click can change the table's colour itself.
 * Painting, hit testing and tooltips share the same cell measures, so these must change together.
 * The window is entered in the colour table's list from Create to OnDestroy, so that it repaints
 * when the table changes.
 */
#include "widgetkit/ColorPalette.h"

#include "foundation/ApplicationThread.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/colordialog.h"
#include "platform/ui/controls.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/OurColors.h"

#include <algorithm>
#include <cstring>

// One set of texts serves all palettes: 0 to 15 belong to the table's colours, 16 to the default
// colour.
std::string CColorPalette::m_TollTipTexts[17];

namespace {

// The labels' font: Arial, 12 pixels, normal weight.
HFONT LabelFont()
{
    static HFONT font = [] {
        LOGFONTA logfont{};
        logfont.lfHeight = -12;
        logfont.lfWeight = 400;
        std::strcpy(logfont.lfFaceName, "Arial");
        return CreateFontIndirectA(&logfont);
    }();
    return font;
}

// The width depends on the font selected in dc, so callers select LabelFont first.
int TextWidth(HDC dc, const std::string& text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

CColorPalette::CColorPalette() = default;

CColorPalette::~CColorPalette()
{
    // The window has to go while the object is still a CColorPalette; in the base destructor the
    // OnDestroy override would no longer run and the window would stay in the colour table's list.
    if (GetSafeHwnd())
        DestroyWindow();
    m_pToolTip.reset();
}

BOOL CColorPalette::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // The bitwise or makes the height odd: 30 becomes 31, and 31 stays.
    const CRect place(rect.left, rect.top, rect.right, rect.top + ((rect.bottom - rect.top) | 1));
    if (!CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE, std::string(), place, parent, id))
        return FALSE;
    AddColorTableWindow(GetSafeHwnd());
    m_pToolTip = std::make_unique<CToolTipCtrl>();
    if (m_pToolTip->Create(this, TTS_NOPREFIX)) {
        // The tool starts with an empty text; OnMouseMove fills in the one for the cell under the
        // mouse.
        m_pToolTip->AddTool(this, std::string());
        m_pToolTip->Activate(TRUE);
    }
    return TRUE;
}

void CColorPalette::OnDestroy()
{
    // The handle is still valid at this point, so it matches the one given to AddColorTableWindow.
    RemoveColorTableWindow(GetSafeHwnd());
    if (m_pToolTip) {
        m_pToolTip->DestroyWindow();
        m_pToolTip.reset();
    }
    CWnd::OnDestroy();
}

// Setting the colour from code does not notify the parent; ChangeColorTo does, for picks by the
// user.
void CColorPalette::SetCurrentColor(OURCOLOR color)
{
    if (color == m_nCurrent)
        return;
    m_nCurrent = color;
    RepaintPalette();
}

void CColorPalette::GetSysAndDefColors(COLORREF& systemColor, OURCOLOR& defaultColor) const
{
    systemColor = m_clrSystem;
    defaultColor = m_nDefault;
}

// The values are stored without a repaint, so a new system colour shows at the next paint.
void CColorPalette::SetSysAndDefColors(COLORREF systemColor, OURCOLOR defaultColor)
{
    m_clrSystem = systemColor;
    m_nDefault = defaultColor;
}

void CColorPalette::RepaintPalette()
{
    if (!GetSafeHwnd())
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

int CColorPalette::GetCellWidth() const
{
    CRect client;
    GetClientRect(&client);
    // At least 1, because ConvCoordToColor divides by it. With the extra column a client width of
    // 183 gives 20 per cell, and that column takes the remaining 23 pixels.
    return std::max(1, client.Width() / (m_bExtraColumn ? 9 : 8));
}

int CColorPalette::GetRowHeight() const
{
    CRect client;
    GetClientRect(&client);
    // Rounded up: a client height of 27 gives 14 for the upper row, and Paint lets the lower row
    // end at the client's bottom with 13.
    return (client.Height() + 1) / 2;
}

OURCOLOR CColorPalette::ConvCoordToColor(POINT point, int& row, int& column) const
{
    CRect client;
    GetClientRect(&client);
    // With cells 20 wide, x = 65 is column 3, which in the lower row gives colour 3 + 8 = 11. The
    // column is not cut to 8: the last pixels of a wider extra column can give 9, so the test
    // below is for 8 or more.
    column = point.x / GetCellWidth();
    row = point.y >= client.Height() / 2 ? 1 : 0;
    if (column >= 8)
        return m_bWithAny && row == 1 ? OC_ANY : OC_DEFAULT;
    return static_cast<OURCOLOR>(column + 8 * row);
}

void CColorPalette::PaintSelectionRect(CDC* dc, const RECT& rect)
{
    RECT edge = rect;
    DrawEdge(dc->GetSafeHdc(), &edge, EDGE_RAISED, BF_RECT);
}

CMenu* CColorPalette::BuildContextMenu(POINT, CMenu*)
{
    return nullptr;
}

void CColorPalette::Notify(CWnd* target)
{
    // Posted, not sent, so the parent handles it after the mouse handler has returned. The zero
    // notification code equals BN_CLICKED, which makes a pick look like a button click.
    if (target)
        target->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CColorPalette::ChangeColorTo(OURCOLOR color)
{
    m_nCurrent = color;
    RepaintPalette();
    // A pick goes to the owner; a child's owner is its parent here.
    Notify(GetParent());
}

void CColorPalette::Paint(CDC* dc)
{
    HDC hdc = dc->GetSafeHdc();
    CRect client;
    GetClientRect(&client);
    // A disabled palette is a plain face-coloured area, which is why WM_ENABLE triggers a repaint.
    if (!IsWindowEnabled()) {
        FillSolidRect(hdc, client, GetSysColor(COLOR_BTNFACE));
        return;
    }
    const int cell = GetCellWidth();
    const int rowHeight = GetRowHeight();
    for (int i = 0; i < kStandardColorCount; ++i) {
        const int row = i / 8, column = i % 8;
        const CRect r(column * cell, row * rowHeight, (column + 1) * cell, row == 0 ? rowHeight : client.bottom);
        FillSolidRect(hdc, r, GetOurColor(i));
        if (i == m_nCurrent)
            PaintSelectionRect(dc, r);
    }
    if (!m_bExtraColumn)
        return;
    CRect column(8 * cell, 0, client.right, client.bottom);
    CRect edge = column;
    DrawEdge(hdc, &edge, EDGE_BUMP, BF_LEFT);
    FillSolidRect(hdc, CRect(column.left + 2, column.top, column.right, column.bottom), m_clrSystem);
    if (m_bWithAny) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        MoveToEx(hdc, column.left + 2, rowHeight, nullptr);
        LineTo(hdc, column.right, rowHeight);
        // The old pen goes back first, since a pen still selected in a device context must not be
        // deleted.
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
    const CRect defaultArea = DefaultArea();
    const CRect anyArea = AnyArea();
    HGDIOBJ oldFont = SelectObject(hdc, LabelFont());
    // MeasureLabels needs the label font selected above, and it sets the two strings drawn below.
    MeasureLabels(hdc);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 255, 255));
    // TA_CENTER centres the text on the given x; the vertical centring is worked out from the
    // text's height.
    auto label = [&](const std::string& text, const CRect& area) {
        SIZE size{};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        const UINT oldAlign = SetTextAlign(hdc, TA_CENTER | TA_TOP);
        TextOutA(hdc, area.left + area.Width() / 2, area.top + (area.Height() - size.cy) / 2, text.c_str(),
                 static_cast<int>(text.size()));
        SetTextAlign(hdc, oldAlign);
    };
    label(m_strDefault, defaultArea);
    if (m_bWithAny)
        label(m_strAny, anyArea);
    SelectObject(hdc, oldFont);
    if (m_nCurrent == OC_DEFAULT)
        PaintSelectionRect(dc, defaultArea);
    else if (m_nCurrent == OC_ANY && m_bWithAny)
        PaintSelectionRect(dc, anyArea);
}

void CColorPalette::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

void CColorPalette::OnLButtonDown(UINT, CPoint point)
{
    int row = 0, column = 0;
    const OURCOLOR color = ConvCoordToColor(point, row, column);
    // A click on the current colour neither repaints nor notifies.
    if (color != m_nCurrent)
        ChangeColorTo(color);
}

void CColorPalette::OnLButtonDblClk(UINT, CPoint)
{
    // The first click of a double-click has already made the cell current, so m_nCurrent is the
    // colour to edit. The default colour and "Any" have no table entry to change.
    if (!m_bEditable || m_nCurrent < 0 || m_nCurrent >= kStandardColorCount)
        return;
    QBX_ASSERT(IsApplicationThread());
    CColorDialog dialog(GetOurColor(m_nCurrent), CC_RGBINIT | CC_FULLOPEN, this);
    if (dialog.DoModal() != IDOK)
        return;
    // Every window that draws from the table repaints, this one among them.
    SetOurColor(m_nCurrent, dialog.GetColor());
    RepaintPalette();
    // The index is unchanged, but the colour behind it is new, so the parent is told as for a
    // pick.
    Notify(GetParent());
}

CRect CColorPalette::DefaultArea() const
{
    CRect client;
    GetClientRect(&client);
    const int left = 8 * GetCellWidth();
    // Without "Any" the default colour fills the extra column's whole height.
    return CRect(left, 0, client.right, m_bWithAny ? GetRowHeight() : client.bottom);
}

CRect CColorPalette::AnyArea() const
{
    CRect client;
    GetClientRect(&client);
    return CRect(8 * GetCellWidth(), GetRowHeight(), client.right, client.bottom);
}

// Call it with LabelFont selected in dc. A text 40 wide needs an area of at least 42; at 41 it
// shrinks to its first letter. The flags set here also tell TipOf which labels need a tip to spell
// them out.
void CColorPalette::MeasureLabels(HDC dc)
{
    // A label shows whole only when it is at least 2 pixels narrower than
    // its area.
    m_bDefaultShort = TextWidth(dc, "Default") > DefaultArea().Width() - 2;
    m_strDefault = m_bDefaultShort ? "D" : "Default";
    m_bAnyShort = TextWidth(dc, "Any") > AnyArea().Width() - 2;
    m_strAny = m_bAnyShort ? "A" : "Any";
}

bool CColorPalette::TipOf(OURCOLOR color, std::string& tip) const
{
    if (color >= 0 && color < kStandardColorCount) {
        tip = m_TollTipTexts[color];
        return true;
    }
    if (color == OC_DEFAULT) {
        // A text set for the default colour wins; "Default" stands in only when there is none and
        // the label is shortened.
        tip = m_bDefaultShort && m_TollTipTexts[16].empty() ? "Default" : m_TollTipTexts[16];
        return true;
    }
    if (color == OC_ANY && m_bAnyShort) {
        tip = "Any";
        return true;
    }
    return false;
}

void CColorPalette::OnMouseMove(UINT, CPoint point)
{
    if (!m_pToolTip)
        return;
    // The labels as they fit now, whether or not a paint came first.
    HDC screen = ::GetDC(nullptr);
    // Measured on a screen device context, since no paint context exists during a mouse move. The
    // old font is put back before the context is released.
    HGDIOBJ oldFont = SelectObject(screen, LabelFont());
    MeasureLabels(screen);
    SelectObject(screen, oldFont);
    ::ReleaseDC(nullptr, screen);
    int row = 0, column = 0;
    std::string tip;
    // The tip is updated only when its text differs, not at each mouse move within a cell.
    if (TipOf(ConvCoordToColor(point, row, column), tip) && tip != m_pToolTip->GetText(this))
        m_pToolTip->UpdateTipText(tip, this);
}

LRESULT CColorPalette::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The tooltip sees mouse messages before they are handled, as it relies on relayed events to
    // know when to show.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && m_pToolTip) {
        const MSG relayed{GetSafeHwnd(), message, wParam, lParam, 0};
        m_pToolTip->RelayEvent(&relayed);
    }
    switch (message) {
    // The colour travels in wParam, so a parent can set it by message as it would check a button.
    case BM_SETCHECK: SetCurrentColor(static_cast<OURCOLOR>(wParam)); return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON;
    case WM_ENABLE: RepaintPalette(); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
