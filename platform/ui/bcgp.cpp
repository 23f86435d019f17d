#include "platform/ui/bcgp.h"

#include "platform/gdi/gdi.h"
#include "platform/wintypes/sysmetrics.h"

#include <atomic>
#include <map>

namespace {

constexpr UINT_PTR kAutoCloseTimer = 1;

std::atomic<CBCGPWorkspace*> g_workspace{nullptr};

}  // namespace

COLORREF GetToolkitFaceColor()
{
    return GetSysColor(COLOR_BTNFACE);
}

namespace {

// The buttons' colours by command id; the user-interface thread's.
std::map<UINT, COLORREF>& ButtonColors()
{
    static std::map<UINT, COLORREF> colors;
    return colors;
}

}  // namespace

COLORREF CBCGPColorMenuButton::GetColorByCmdID(UINT id)
{
    auto found = ButtonColors().find(id);
    return found == ButtonColors().end() ? static_cast<COLORREF>(-1) : found->second;
}

void CBCGPColorMenuButton::SetColorByCmdID(UINT id, COLORREF color)
{
    ButtonColors()[id] = color;
}

namespace {

std::map<COLORREF, std::string>& ColorNames()
{
    static std::map<COLORREF, std::string> names;
    return names;
}

}  // namespace

CBCGPColorMenuButton::CBCGPColorMenuButton(UINT id, const std::string& text, const CPalette* palette)
    : m_nID(id), m_strText(text)
{
    if (!palette)
        return;
    std::vector<PALETTEENTRY> entries(static_cast<std::size_t>(palette->GetEntryCount()));
    palette->GetPaletteEntries(0, static_cast<UINT>(entries.size()), entries.data());
    for (const PALETTEENTRY& entry : entries)
        m_colors.push_back(RGB(entry.peRed, entry.peGreen, entry.peBlue));
}

void CBCGPColorMenuButton::EnableAutomaticButton(const std::string& text, COLORREF color, BOOL enable)
{
    m_strAutomatic = enable ? text : std::string();
    m_clrAutomatic = color;
}

void CBCGPColorMenuButton::EnableOtherButton(const std::string& text, BOOL, BOOL enable)
{
    m_strOther = enable ? text : std::string();
}

MenuColorPicker CBCGPColorMenuButton::GetPicker() const
{
    MenuColorPicker picker;
    picker.colors = m_colors;
    for (COLORREF color : m_colors)
        picker.names.push_back(GetColorName(color));
    picker.columns = m_nColumns;
    picker.automaticText = m_strAutomatic;
    picker.automaticColor = m_clrAutomatic;
    picker.otherText = m_strOther;
    return picker;
}

void CBCGPColorMenuButton::SetColorName(COLORREF color, const std::string& name)
{
    ColorNames()[color & 0x00FFFFFF] = name;
}

std::string CBCGPColorMenuButton::GetColorName(COLORREF color)
{
    auto found = ColorNames().find(color & 0x00FFFFFF);
    return found == ColorNames().end() ? std::string() : found->second;
}

BOOL CBCGPPopupWindow::Create(CWnd* owner, const CBCGPPopupWndParams& params, void*, CPoint position)
{
    m_pOwner = owner;
    m_params = params;
    if (!CreateEx(WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE, std::string(), CRect(position.x, position.y, position.x, position.y),
                  nullptr, 0))
        return FALSE;
    SetIcon(params.m_hIcon, TRUE);
    if (m_nAutoCloseMs)
        ::SetTimer(m_hWnd, kAutoCloseTimer, m_nAutoCloseMs);

    ui::PopupContent content;
    content.window = m_hWnd;
    content.owner = owner ? owner->GetSafeHwnd() : nullptr;
    content.text = params.m_strText;
    content.linkText = params.m_strURL;
    content.linkCommand = params.m_nURLCmdID;
    content.icon = params.m_hIcon;
    content.autoCloseMs = m_nAutoCloseMs;
    content.animation = m_nAnimation;
    content.animationSpeed = m_nAnimationSpeed;
    content.transparency = m_nTransparency;
    content.smallCaption = m_bSmallCaption;
    content.position = position;
    ui::GetPrompt().ShowPopup(content);
    return TRUE;
}

void CBCGPPopupWindow::ClickLink()
{
    if (!m_hWnd)
        return;
    UINT id = m_params.m_nURLCmdID;
    if (OnClickLinkButton(id))
        return;
    if (id != 0 && m_pOwner && m_pOwner->GetSafeHwnd())
        ::PostMessage(m_pOwner->GetSafeHwnd(), WM_COMMAND, id, 0);
}

void CBCGPPopupWindow::ClosePopup()
{
    DestroyWindow();
}

BOOL CBCGPPopupWindow::OnClickLinkButton(UINT)
{
    return FALSE;
}

LRESULT CBCGPPopupWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kAutoCloseTimer) {
        ::KillTimer(m_hWnd, kAutoCloseTimer);
        DestroyWindow();
        return 0;
    }
    if (message == WM_DESTROY)
        ::KillTimer(m_hWnd, kAutoCloseTimer);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CBCGPPopupWindow::PostNcDestroy()
{
    delete this;
}

void CBCGPWorkspace::SetRegistryBase(const char* section)
{
    m_strRegistryBase = section && *section ? section : "Workspace";
}

std::string CBCGPWorkspace::GetRegSectionPath(const char* section) const
{
    std::string path = m_strRegistryKey.empty() ? m_strRegistryBase : m_strRegistryKey + "\\" + m_strRegistryBase;
    if (section && *section)
        path += std::string("\\") + section;
    return path;
}

CBCGPWorkspace* GetWorkspace()
{
    return g_workspace.load();
}

void SetWorkspace(CBCGPWorkspace* workspace)
{
    g_workspace.store(workspace);
}

BOOL CBCGPCaptionBar::Create(DWORD style, CWnd* parent, UINT id, int height)
{
    if (!parent)
        return FALSE;
    m_nHeight = height < 0 ? kDefaultHeight : height;
    CRect client;
    parent->GetClientRect(&client);
    return CreateEx(0, style | WS_CHILD, "", CRect(0, 0, client.Width(), m_nHeight), parent, id);
}

void CBCGPCaptionBar::SetText(const std::string& text, BarElementAlignment alignment)
{
    m_strText = text;
    m_TextAlignment = alignment;
    if (GetSafeHwnd())
        Invalidate();
}

void CBCGPCaptionBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNSHADOW));
    if (m_strText.empty())
        return;
    CRect text = client;
    text.DeflateRect(6, 0);
    const UINT align = m_TextAlignment == ALIGN_RIGHT ? DT_RIGHT : m_TextAlignment == ALIGN_CENTER ? DT_CENTER : DT_LEFT;
    HGDIOBJ old = dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    dc.DrawText(m_strText.c_str(), -1, &text, align | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
}
