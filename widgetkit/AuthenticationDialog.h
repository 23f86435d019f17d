// CAuthenticationDialog: asks for a login name and a password before a
// connection to a remote site, optionally with a box to remember the
// password. The caller fills the fields, runs DoModal and reads them back
// after OK. The password is masked in its edit and never traced.
// User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/wnd.h"

#include <string>

class CAuthenticationDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 619;
    static constexpr UINT kTextId = 343;
    static constexpr UINT kPasswordId = 1210;
    static constexpr UINT kLoginId = 1211;
    static constexpr UINT kRememberId = 1212;

    explicit CAuthenticationDialog(CWnd* parent = nullptr);

    std::string m_strPassword;
    std::string m_strLogin;
    // 0 or 1; -1 hides the check box.
    int m_nRemember = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHelp() {}
};
