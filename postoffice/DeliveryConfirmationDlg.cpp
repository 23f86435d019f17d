/*
 * Shows the question in m_sText and hands the user's answer back as the dialog's result: IDOK,
 * IDCANCEL, or the id of one of the two per-sender buttons. The constructor registers the
 * template, so it exists before the dialog can be shown, and the caller sets m_sText before
 * showing it.
 */
#include "postoffice/DeliveryConfirmationDlg.h"

#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"

#include <mutex>

CDeliveryConfirmationDlg::CDeliveryConfirmationDlg() : CDialog(kTemplateId, nullptr)
{
    RegisterTemplate();
}

void CDeliveryConfirmationDlg::RegisterTemplate()
{
    // Later dialogs find the template that the first one registered.
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog = widgetkit::ModalTemplate(230, 110, "Confirm Delivery", "MS Sans Serif");
        auto& items = dialog.items;
        items.emplace_back("Static", "", kTextId, child, 7, 7, 216, 40);
        items.emplace_back("Button", "&Send", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 7, 52, 60, 14);
        items.emplace_back("Button", "Don't Send", IDCANCEL, child | WS_TABSTOP, 72, 52, 60, 14);
        items.emplace_back("Button", "&Always send confirmation to this sender", kAlwaysSendId, child | WS_TABSTOP, 7,
                           72, 216, 14);
        items.emplace_back("Button", "N&ever send confirmation to this sender", kNeverSendId, child | WS_TABSTOP, 7,
                           90, 216, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

void CDeliveryConfirmationDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kTextId, m_sText);
}

BOOL CDeliveryConfirmationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kTextId, m_sText);
    return TRUE;
}

BOOL CDeliveryConfirmationDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The base class does not end the dialog for the two per-sender ids, so they are handled here
    // and end it with their own id as the result. OK and Cancel go on to CDialog.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kAlwaysSendId:
            OnAlwaysSend();
            return TRUE;
        case kNeverSendId:
            OnNeverSend();
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
