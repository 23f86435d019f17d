// CDeliveryConfirmationDlg: asks whether to answer a message's request for
// a delivery confirmation or a reading notification: "Send", "Don't Send",
// or always / never for this sender (the two end the dialog with their own
// ids). User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <string>

class CDeliveryConfirmationDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1826;
    static constexpr UINT kTextId = 343;
    static constexpr UINT kAlwaysSendId = 2058;
    static constexpr UINT kNeverSendId = 2062;

    CDeliveryConfirmationDlg();
    ~CDeliveryConfirmationDlg() override = default;

    static void RegisterTemplate();

    std::string m_sText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnAlwaysSend() { EndDialog(kAlwaysSendId); }
    void OnNeverSend() { EndDialog(kNeverSendId); }
};
