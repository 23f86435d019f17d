#include "platform/ui/wnd.h"

#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

namespace {

struct WindowTable {
    std::mutex mutex;   // the table only: windows themselves belong to one thread
    std::unordered_map<HWND, CWnd*> windows;
    HWND focus = nullptr;
    HWND foreground = nullptr;
};

WindowTable& GetTable()
{
    static WindowTable* table = new WindowTable;
    return *table;
}

// The frame around the client area of a window of that style.
void GetFrame(DWORD style, int& left, int& top, int& right, int& bottom)
{
    left = top = right = bottom = 0;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        left = right = GetSystemMetrics(SM_CXDLGFRAME);
        bottom = GetSystemMetrics(SM_CYDLGFRAME);
        top = bottom + GetSystemMetrics(SM_CYCAPTION);
    }
}

class CDesktopWnd : public CWnd {
};

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd) {
        HWND window = m_hWnd;
        ::DestroyWindow(window);
        Detach();
    }
    for (CWnd* child : m_children)
        child->m_pParent = nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, DWORD style, const std::string& text, const RECT& rect, CWnd* parent, UINT id)
{
    if (m_hWnd)
        return FALSE;
    m_dwExStyle = exStyle;
    m_dwStyle = style | (parent ? WS_CHILD : 0);
    m_strText = text;
    m_rect = rect;
    m_nID = id;
    m_nShowCmd = SW_SHOWNORMAL;
    m_nPlacementFlags = 0;
    m_pParent = parent;
    if (parent)
        parent->m_children.push_back(this);
    m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) {
        return WindowProc(message, wParam, lParam);
    });
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.windows[m_hWnd] = this;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    std::vector<CWnd*> children = m_children;
    for (CWnd* child : children)
        child->DestroyWindow();
    // WM_DESTROY reaches OnDestroy through the target's handler.
    ::DestroyWindow(m_hWnd);
    Detach();
    PostNcDestroy();
    return TRUE;
}

void CWnd::Detach()
{
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.windows.erase(m_hWnd);
        if (table.focus == m_hWnd)
            table.focus = nullptr;
        if (table.foreground == m_hWnd)
            table.foreground = nullptr;
    }
    if (m_pParent) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_pParent = nullptr;
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.windows.find(window);
    return found == table.windows.end() ? nullptr : found->second;
}

CWnd* CWnd::GetDesktopWindow()
{
    static CDesktopWnd* desktop = new CDesktopWnd;
    desktop->m_rect = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return desktop;
}

CWnd* CWnd::GetDlgItem(UINT id) const
{
    for (CWnd* child : m_children) {
        if (child->m_nID == id)
            return child;
    }
    return nullptr;
}

CPoint CWnd::GetClientOrigin() const
{
    CRect window;
    GetWindowRect(&window);
    int left, top, right, bottom;
    GetFrame(m_dwStyle, left, top, right, bottom);
    return CPoint(window.left + left, window.top + top);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    if (!rect)
        return;
    CRect place = m_rect;
    if (m_pParent && (m_dwStyle & WS_CHILD)) {
        CPoint origin = m_pParent->GetClientOrigin();
        place = CRect(place.left + origin.x, place.top + origin.y, place.right + origin.x, place.bottom + origin.y);
    }
    *rect = place;
}

void CWnd::ScreenToClient(RECT* rect) const
{
    if (!rect)
        return;
    CPoint origin = GetClientOrigin();
    *rect = CRect(rect->left - origin.x, rect->top - origin.y, rect->right - origin.x, rect->bottom - origin.y);
}

void CWnd::ClientToScreen(RECT* rect) const
{
    if (!rect)
        return;
    CPoint origin = GetClientOrigin();
    *rect = CRect(rect->left + origin.x, rect->top + origin.y, rect->right + origin.x, rect->bottom + origin.y);
}

void CWnd::GetClientRect(RECT* rect) const
{
    if (!rect)
        return;
    int left, top, right, bottom;
    GetFrame(m_dwStyle, left, top, right, bottom);
    *rect = CRect(0, 0, std::max(0, m_rect.Width() - left - right), std::max(0, m_rect.Height() - top - bottom));
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (!(flags & SWP_NOMOVE)) {
        int width = m_rect.Width();
        int height = m_rect.Height();
        m_rect = CRect(x, y, x + width, y + height);
    }
    if (!(flags & SWP_NOSIZE))
        m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + cx, m_rect.top + cy);
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == wndTopMost)
            m_dwExStyle |= WS_EX_TOPMOST;
        else if (insertAfter == wndNoTopMost)
            m_dwExStyle &= ~WS_EX_TOPMOST;
    }
    if (flags & SWP_SHOWWINDOW)
        m_dwStyle |= WS_VISIBLE;
    return TRUE;
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    m_rect = CRect(x, y, x + width, y + height);
    if (repaint)
        ++m_nRepaints;
    return TRUE;
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint)
{
    return MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    if (!placement || !m_hWnd)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = m_nPlacementFlags;
    placement->showCmd = m_nShowCmd;
    placement->rcNormalPosition = m_rect;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement)
{
    if (!placement || !m_hWnd)
        return FALSE;
    m_nPlacementFlags = placement->flags;
    m_nShowCmd = placement->showCmd;
    m_rect = placement->rcNormalPosition;
    if (placement->showCmd == SW_HIDE)
        m_dwStyle &= ~WS_VISIBLE;
    else
        m_dwStyle |= WS_VISIBLE;
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    DWORD style = (m_dwStyle & ~remove) | add;
    BOOL changed = style != m_dwStyle;
    m_dwStyle = style;
    return changed;
}

BOOL CWnd::ShowWindow(int command)
{
    BOOL wasVisible = IsWindowVisible();
    if (command == SW_HIDE) {
        m_dwStyle &= ~WS_VISIBLE;
    } else {
        m_dwStyle |= WS_VISIBLE;
        m_nShowCmd = static_cast<UINT>(command);
    }
    return wasVisible;
}

CWnd* CWnd::SetFocus()
{
    CWnd* previous = GetFocus();
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.focus = m_hWnd;
    return previous;
}

CWnd* CWnd::GetFocus()
{
    HWND focus;
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        focus = table.focus;
    }
    return FromHandlePermanent(focus);
}

BOOL CWnd::SetForegroundWindow()
{
    WindowTable& table = GetTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.foreground = m_hWnd;
    return m_hWnd ? TRUE : FALSE;
}

CWnd* CWnd::GetForegroundWindow()
{
    HWND foreground;
    {
        WindowTable& table = GetTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        foreground = table.foreground;
    }
    return FromHandlePermanent(foreground);
}

HICON CWnd::SetIcon(HICON icon, BOOL)
{
    HICON previous = m_hIcon;
    m_hIcon = icon;
    return previous;
}

HICON CWnd::GetIcon(BOOL) const
{
    return m_hIcon;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_DESTROY: OnDestroy(); return 0;
    default: return 0;
    }
}

BOOL CWnd::OnCommand(WPARAM, LPARAM)
{
    return FALSE;
}

void CWnd::OnDestroy()
{
}

void CWnd::PostNcDestroy()
{
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    if (m_bCreated)
        return FALSE;
    m_bCreated = true;
    m_color = color;
    return TRUE;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_pParentWnd(parent), m_templateName(MAKEINTRESOURCE(templateId))
{
}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_pParentWnd(parent), m_templateName(templateName)
{
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE module = AfxFindResourceHandle(m_templateName.Get(), RT_DIALOG);
    const DialogTemplate* dialog = FindDialogTemplate(module, m_templateName.Get());
    if (!dialog)
        return -1;
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(static_cast<DWORD>(units));
    int by = HIWORD(static_cast<DWORD>(units));
    int left, top, right, bottom;
    GetFrame(dialog->style, left, top, right, bottom);
    CRect origin(0, 0, 0, 0);
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        m_pParentWnd->GetWindowRect(&origin);
    int x = origin.left + dialog->x * bx / 4;
    int y = origin.top + dialog->y * by / 8;
    CRect place(x, y, x + dialog->cx * bx / 4 + left + right, y + dialog->cy * by / 8 + top + bottom);

    m_bEnded = false;
    m_nModalResult = -1;
    if (!CreateEx(0, dialog->style & ~WS_VISIBLE, dialog->caption, place, nullptr, 0))
        return -1;
    try {
        // TRUE leaves the focus to the dialog manager: into the dialog,
        // unless the dialog moved it to one of its controls itself.
        if (OnInitDialog()) {
            CWnd* focus = GetFocus();
            if (!focus || (focus != this && focus->GetParent() != this))
                SetFocus();
        }
        if (!m_bEnded) {
            ShowWindow(SW_SHOW);
            RunModalLoop();
        }
    } catch (...) {
        DestroyWindow();
        throw;
    }
    DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*)
{
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_bEnded = true;
    m_nModalResult = result;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    if (CWnd* previous = GetDlgItem(m_nDefId); previous && previous != control)
        previous->ModifyStyle(BS_DEFPUSHBUTTON, 0);
    control->ModifyStyle(0, BS_DEFPUSHBUTTON);
    SetDefID(control->GetDlgCtrlID());
}

void CDialog::RunModalLoop()
{
    ui::GetPrompt().RunDialog(*this);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

std::string GetRuntimeClassName(const CObject& object)
{
    const char* mangled = typeid(object).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    size_t scope = name.rfind("::");
    if (scope != std::string::npos && name.find('<') == std::string::npos)
        name.erase(0, scope + 2);
    return "class " + name;
}
