#include "wintools/WndUtils.h"

#include "platform/ui/bcgp.h"
#include "platform/ui/realiser.h"
#include "platform/ui/window.h"
#include "platform/wintypes/winthread.h"

namespace {

struct AlertKind {
    const char* caption;
    LPCSTR icon;
};

AlertKind KindOf(WndUtils::AlertType type)
{
    switch (type) {
    case WndUtils::Warning: return {"Warning", IDI_EXCLAMATION};
    case WndUtils::Error: return {"Error", IDI_HAND};
    default: return {"Message", IDI_APPLICATION};
    }
}

// The main window of the calling thread's thread object, null without one.
CWnd* ThreadMainWindow()
{
    if (CWinThread* thread = AfxGetThread())
        return CWnd::FromHandlePermanent(thread->GetMainWnd());
    return AfxGetMainWnd();
}

}  // namespace

void WndUtils::ShowAlert(AlertType type, const std::string& text)
{
    const AlertKind kind = KindOf(type);
    auto* alert = new CMFCDesktopAlertWnd;
    alert->SetAnimationType(3);
    alert->SetAnimationSpeed(30);
    alert->SetTransparency(200);
    alert->SetSmallCaption(FALSE);
    alert->SetAutoCloseTime(kAutoCloseMs);

    CMFCDesktopAlertWndInfo params;
    params.m_hIcon = LoadIcon(nullptr, kind.icon);
    params.m_strText = text;
    params.m_strURL = std::string();
    params.m_nURLCmdID = kLinkCommand;

    CPoint position(-1, -1);
    CWnd* owner = ThreadMainWindow();
    if (owner) {
        RECT area = ui::GetWorkArea(owner->GetSafeHwnd());
        position = CPoint(area.right, area.bottom);
    }
    if (!alert->Create(owner, params, nullptr, position)) {
        delete alert;
        return;
    }
    alert->SetIcon(LoadIcon(nullptr, IDI_APPLICATION), FALSE);
    alert->SetWindowText(kind.caption);
}
