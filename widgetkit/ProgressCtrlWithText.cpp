#include "widgetkit/ProgressCtrlWithText.h"

#include "platform/gdi/gdi.h"
#include "platform/wintypes/sysmetrics.h"

void CProgressCtrlWithText::SetCaption(const std::string& caption)
{
    m_csCaption = caption;
    if (GetSafeHwnd()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

std::string CProgressCtrlWithText::FitCaption(const std::string& caption, int width,
                                              const std::function<int(const std::string&)>& measure)
{
    std::string text = caption;
    bool bCut = false;
    int extent = measure(text);
    while (!text.empty() && width - 10 < extent) {
        text.pop_back();
        bCut = true;
        extent = measure(text + "...");
    }
    if (bCut && !text.empty())
        text += "...";
    return text;
}

int CProgressCtrlWithText::SplitPosition(int left, int width, int position, int lower, int upper)
{
    // A range without length has nothing to divide by: nothing is filled,
    // as the bar shows it.
    if (upper == lower)
        return left;
    return left + static_cast<int>(static_cast<double>(width) * (position - lower) / (upper - lower));
}

void CProgressCtrlWithText::OnPaint()
{
    // The bar is drawn already; the caption goes on the paint's DC, the one
    // a window draws on while it is shown.
    CPaintDC dc(this);
    if (m_csCaption.empty())
        return;
    HDC hdc = dc.GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left;
    auto measure = [hdc](const std::string& text) {
        SIZE size{};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::string text = FitCaption(m_csCaption, width, measure);
    SIZE size{};
    GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    const int margin = (width - size.cx) / 2;
    int lower, upper;
    GetRange(lower, upper);
    const int split = SplitPosition(client.left, width, GetPos(), lower, upper);
    const int x = client.left + margin;
    const int y = client.top + (client.bottom - client.top - size.cy) / 2;
    // The two halves at the same place, each clipped to its side.
    IntersectClipRect(hdc, x, client.top, split, client.bottom);
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOutA(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectClipRgn(hdc, nullptr);
    IntersectClipRect(hdc, split, client.top, client.right - margin, client.bottom);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(hdc, x, y, text.c_str(), static_cast<int>(text.size()));
    SelectClipRgn(hdc, nullptr);
    SelectObject(hdc, oldFont);
}
