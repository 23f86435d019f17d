// The "Edit Hyperlink" dialog: a link's shown text (the label) and its
// address. The caller sets the members before DoModal and reads them after
// IDOK. In recipient mode it edits a mail recipient; a locked label cannot
// be changed. OK refuses a one-letter label and an empty address. "Browse..."
// puts "file://" and the picked file's path in the address box.
// User-interface thread only.
#pragma once

#include "widgetkit/FixPosDialog.h"

#include <string>

class CEditHyperlinkDlg : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 82;
    static constexpr UINT kLabelId = 346;
    static constexpr UINT kAddressId = 350;
    static constexpr UINT kBrowseId = 257;
    static constexpr UINT kHelpId = 57670;

    explicit CEditHyperlinkDlg(CWnd* parent = nullptr);

    std::string m_strLabel;
    std::string m_strAddress;
    bool m_bRecipientMode = false;
    bool m_bLabelLocked = false;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBrowse();
};
