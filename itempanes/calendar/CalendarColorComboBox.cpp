/*
 * Keeps a colour for the entries of a drop-down list and paints them. AddColor files the colour
 * under the index the list returns, and DrawItem fetches it by that index through GetColor.
 */
#include "itempanes/calendar/CalendarColorComboBox.h"

#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/bcgpdraw.h"
#include "platform/wintypes/sysmetrics.h"

int CCalendarCalendarColorComboBox::AddColor(COLORREF color, const std::string& text)
{
    const int index = AddString(text.c_str());
    // A negative index is the list's error, and no colour is kept for it.
    if (index >= 0)
        m_colors[index] = color;
    return index;
}

int CCalendarCalendarColorComboBox::FindColor(COLORREF color) const
{
    // The map runs by rising index, so the lowest entry with the colour wins.
    for (const auto& [index, value] : m_colors)
        if (value == color)
            return index;
    return -1;
}

bool CCalendarCalendarColorComboBox::GetColor(int index, COLORREF& color) const
{
    const auto found = m_colors.find(index);
    if (found == m_colors.end())
        return false;
    color = found->second;
    return true;
}

void CCalendarCalendarColorComboBox::OnMeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (measureItem)
        measureItem->itemHeight = static_cast<UINT>(MeasureItem(globalData.GetTextHeight()));
}

void CCalendarCalendarColorComboBox::DrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem)
        return;
    CDC dc;
    // The context is lent for this call. It must be detached at the end, or the CDC would delete
    // it on leaving.
    dc.Attach(drawItem->hDC);
    const bool selected = (drawItem->itemState & ODS_SELECTED) != 0;
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    CRect rect(drawItem->rcItem);
    if (drawItem->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))
        dc.FillSolidRect(rect, back);
    const int index = static_cast<int>(drawItem->itemID);
    // The item number -1 means there is no entry to draw, so just the background is painted.
    if (drawItem->itemID != static_cast<UINT>(-1) && index >= 0) {
        std::string label;
        GetLBText(index, label);
        CRect square = rect;
        // An entry 20 high leaves a square of 14 by 14. Without a label the full width stays,
        // which makes the bar.
        square.DeflateRect(3, 3);
        if (!label.empty())
            square.right = square.left + square.Height();
        COLORREF color = 0xFFFFFF;
        GetColor(index, color);
        // Filling in the text colour first and then one pixel further in leaves a frame.
        dc.FillSolidRect(square, text);
        CRect inner = square;
        inner.DeflateRect(1, 1);
        dc.FillSolidRect(inner, color);
        if (!label.empty()) {
            HGDIOBJ old = dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(text);
            CRect textRect(square.right + 6, rect.top, rect.right, rect.bottom);
            dc.DrawText(label.c_str(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            dc.SelectObject(old);
        }
    }
    dc.Detach();
}
