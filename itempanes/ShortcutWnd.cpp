/*
 * Sizes a bordered child window to its element's caption and paints that caption. Creation and
 * each caption change run the same path, from Caption through CalcTextSize to the window's size,
 * so the two stay in step. A double click only posts a request to the main window.
 */
#include "itempanes/ShortcutWnd.h"

#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/ShortcutNode.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "wintools/ColorFunctions.h"

namespace {

constexpr DWORD kShortcutStyle = 0x56000000;   // child, visible, clipping siblings and children
constexpr DWORD kClientEdge = 0x00000200;

}  // namespace

CShortcutWnd::CShortcutWnd()
{
    SetResizable(true);
}

COLORREF CShortcutWnd::GetPaintBkColor() const
{
    return GetSysColor(COLOR_WINDOW);
}

std::string CShortcutWnd::Caption() const
{
    const CElement* element = GetElement();
    return element ? element->GetDisplayCaption(true) : std::string();
}

// Measures in a memory DC of its own, so it works before the window exists, as Create needs.
SIZE CShortcutWnd::CalcTextSize(const std::string& text) const
{
    if (text.empty())
        return SIZE{0, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = GetFont() ? SelectObject(dc, GetFont()) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The font has to be out of the DC before the DC is deleted.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    size.cx += kCaptionHeight / 2;
    size.cy += kCaptionHeight / 4;
    return size;
}

// The caller's style and rectangle are ignored; only the extended style is kept, with the client
// edge added.
BOOL CShortcutWnd::Create(DWORD, DWORD exStyle, const RECT&, CWnd* parent, UINT id)
{
    const SIZE size = CalcTextSize(Caption());
    const int margin = kCaptionHeight / 2;
    const RECT rect{margin, margin, margin + size.cx, margin + size.cy};
    return CreateEx(exStyle | kClientEdge, kShortcutStyle, std::string(), rect, parent, id);
}

void CShortcutWnd::OnCaptionChanged()
{
    CElementWnd::OnCaptionChanged();
    const SIZE size = CalcTextSize(Caption());
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
}

void CShortcutWnd::PaintClient(CDC* dc)
{
    if (!dc)
        return;
    const std::string caption = Caption();
    SetBkMode(dc->GetSafeHdc(), TRANSPARENT);
    // The text colour follows GetPaintBkColor, so an override of the background keeps the caption
    // readable.
    SetTextColor(dc->GetSafeHdc(), GetContrastTextColor(GetPaintBkColor()));
    TextOutA(dc->GetSafeHdc(), 0, 0, caption.c_str(), static_cast<int>(caption.size()));
}

void CShortcutWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The host makes the item the shortcut points to current.
    auto* shortcut = dynamic_cast<CShortcutNode*>(GetNode());
    CNode* target = shortcut ? shortcut->GetShortcut() : nullptr;
    // Posted, not sent, so the base handler below finishes before the current node changes. The
    // message carries the bare node pointer, which must still be valid when it is handled.
    if (CWnd* main = AfxGetMainWnd(); main && target)
        main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(target));
    CElementWnd::OnLButtonDblClk(flags, point);
}
