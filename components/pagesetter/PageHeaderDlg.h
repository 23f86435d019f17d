// The page header dialog: where the header goes (top or bottom), how it is
// aligned, its font and its format string, written into the engine's
// shared header settings on OK. The font dialog writes the font straight
// into those settings; EditPageHeader, what the print dialog's "&Page
// Header" button does, puts the font and size back when the dialog is
// cancelled. User-interface thread only.
#pragma once

#include "platform/ui/bcgp.h"

class CPrintEngine;

class CPageHeaderDlg : public CBCGPDialog {
public:
    static constexpr UINT kTemplateId = 200;
    static constexpr UINT kTopId = 201;
    static constexpr UINT kBottomId = 202;
    static constexpr UINT kLeftId = 203;
    static constexpr UINT kCenterId = 204;
    static constexpr UINT kRightId = 205;
    static constexpr UINT kFontId = 206;
    static constexpr UINT kFormatId = 207;
    static constexpr UINT kHelpId = 57670;

    // The engine the dialog is opened for ("m_printEngine" asserted when
    // null).
    explicit CPageHeaderDlg(CPrintEngine* engine, CWnd* parent = nullptr);

    // Runs the dialog; cancelled, the header's font and size are as they
    // were before it. The dialog's result.
    static INT_PTR EditPageHeader(CPrintEngine* engine, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;
    // The font dialog on the header's font; on OK its choice becomes the
    // header's font and size.
    void OnSelectFont();
    void OnHelp();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CPrintEngine* m_printEngine;
    CBCGPButton m_FontButton;
    CBCGPButton m_OkButton;
    CBCGPButton m_CancelButton;
    CBCGPButton m_HelpButton;
};
