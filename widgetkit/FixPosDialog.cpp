#include "widgetkit/FixPosDialog.h"

#include "foundation/ApplicationThread.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/bcgp.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/RegistryUtils.h"

namespace {

constexpr DWORD kNotStored = 0xFFFFFFFF;

bool Contains(const CRect& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace

CFixPosDialog::CFixPosDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
}

CFixPosDialog::CFixPosDialog(const char* templateName, CWnd* parent) : CDialog(templateName, parent)
{
}

CFixPosDialog::CFixPosDialog() = default;

INT_PTR CFixPosDialog::DoModal()
{
    CWnd* focus = GetFocus();
    HWND focusWindow = focus ? focus->GetSafeHwnd() : nullptr;
    QBX_ASSERT(IsApplicationThread());
    INT_PTR result = CDialog::DoModal();
    // The window that had the focus may have gone meanwhile.
    if (focusWindow) {
        if (CWnd* again = CWnd::FromHandlePermanent(focusWindow))
            again->SetFocus();
    }
    return result;
}

BOOL CFixPosDialog::OnInitDialog()
{
    BOOL result = CDialog::OnInitDialog();
    RestorePos();
    return result;
}

void CFixPosDialog::OnDestroy()
{
    SavePos();
    CDialog::OnDestroy();
}

std::string CFixPosDialog::GetPositionKey() const
{
    CBCGPWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return std::string();
    return workspace->GetRegSectionPath("DlgPos") + "\\" + GetRuntimeClassName(*this);
}

void CFixPosDialog::SavePos()
{
    if (!GetSafeHwnd())
        return;
    std::string key = GetPositionKey();
    if (key.empty()) {
        _brassert_("NULL != GetWorkspace()", __FILE__, __LINE__);
        return;
    }
    WINDOWPLACEMENT placement;
    if (!GetWindowPlacement(&placement))
        return;
    const RECT& normal = placement.rcNormalPosition;
    WriteDWToRegistry(key, "Top", static_cast<DWORD>(normal.top));
    WriteDWToRegistry(key, "Left", static_cast<DWORD>(normal.left));
    WriteDWToRegistry(key, "Bottom", static_cast<DWORD>(normal.bottom));
    WriteDWToRegistry(key, "Right", static_cast<DWORD>(normal.right));
}

void CFixPosDialog::RestorePos()
{
    m_bPositionRestored = false;
    std::string key = GetPositionKey();
    if (key.empty()) {
        _brassert_("NULL != GetWorkspace()", __FILE__, __LINE__);
        return;
    }
    DWORD top = ReadDWFromRegistry(key, "Top", kNotStored);
    DWORD left = ReadDWFromRegistry(key, "Left", kNotStored);
    DWORD bottom;
    DWORD right;
    if (GetStyle() & WS_THICKFRAME) {
        bottom = ReadDWFromRegistry(key, "Bottom", kNotStored);
        right = ReadDWFromRegistry(key, "Right", kNotStored);
    } else {
        CRect window;
        GetWindowRect(&window);
        right = left + static_cast<DWORD>(window.Width());
        bottom = top + static_cast<DWORD>(window.Height());
    }
    if (top == kNotStored || left == kNotStored || bottom == kNotStored || right == kNotStored)
        return;

    CRect desktop;
    CWnd::GetDesktopWindow()->GetWindowRect(&desktop);
    desktop.bottom -= GetSystemMetrics(SM_CYCAPTION);
    int l = static_cast<int>(left);
    int t = static_cast<int>(top);
    int r = static_cast<int>(right);
    int b = static_cast<int>(bottom);
    if (!Contains(desktop, l, t) && !Contains(desktop, r, t))
        return;

    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT);
    placement.flags = WPF_RESTORETOMAXIMIZED;
    placement.showCmd = SW_SHOW;
    placement.ptMinPosition = POINT{0, 0};
    placement.ptMaxPosition = POINT{0, 0};
    placement.rcNormalPosition = CRect(l, t, r, b);
    SetWindowPlacement(&placement);
    m_bPositionRestored = true;
}
