#include "widgetkit/AuthenticationDialog.h"

#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

CAuthenticationDialog::CAuthenticationDialog(CWnd* parent) : CDialog(kTemplateId, parent) {}

void CAuthenticationDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kPasswordId, m_strPassword);
    DDX_Text(exchange, kLoginId, m_strLogin);
    // A hidden box keeps -1.
    if (m_nRemember != -1)
        DDX_Check(exchange, kRememberId, m_nRemember);
}

BOOL CAuthenticationDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_nRemember == -1) {
        if (CWnd* remember = GetDlgItem(kRememberId))
            remember->ShowWindow(SW_HIDE);
    }
    SetWindowText("Authentication");
    SetDlgItemText(kTextId, "Enter user name and password to connect to Remote Site.");
    return TRUE;
}

BOOL CAuthenticationDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
        OnHelp();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

namespace widgetkit {

void RegisterAuthenticationTemplate(HMODULE module)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    DialogTemplate dialog = ModalTemplate(164, 101, "Authentication", "MS Sans Serif");
    using Dialog = CAuthenticationDialog;
    dialog.items.emplace_back("Static", "Enter login and password for dial-up connection.", Dialog::kTextId, child, 4,
                              4, 155, 35);
    dialog.items.emplace_back("Static", "&Login:", 0xFFFF, child, 6, 44, 37, 8);
    dialog.items.emplace_back("Edit", "", Dialog::kLoginId, child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 45, 43,
                              114, 12);
    dialog.items.emplace_back("Static", "&Password:", 0xFFFF, child, 6, 58, 37, 8);
    dialog.items.emplace_back("Edit", "", Dialog::kPasswordId,
                              child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 45, 57, 114, 12);
    dialog.items.emplace_back("Button", "&Remember password", Dialog::kRememberId,
                              child | WS_TABSTOP | BS_AUTOCHECKBOX, 45, 72, 81, 10);
    AddOkCancelHelp(dialog, "&OK", 6, 84, 38, 12, 19);
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CAuthenticationDialog::kTemplateId), dialog);
}

}  // namespace widgetkit
