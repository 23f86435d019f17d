// CdLister: a modal dialog that shows a message above a list of lines and
// lets the user pick one, optionally with a check box under the list. The
// lines come as one text, separated by carriage returns; the dialog reopens
// where the user left it (CFixPosDialog). User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "widgetkit/FixPosDialog.h"

#include <string>

class CdLister : public CFixPosDialog {
public:
    static constexpr UINT kTemplateId = 666;
    static constexpr UINT kMessageId = 11019;
    static constexpr UINT kListId = 11020;
    static constexpr UINT kCheckId = 11021;

    // lines is the caller's text and must stay valid while the dialog is
    // open; null is asserted.
    CdLister(const std::string& caption, const std::string& message, const char* lines);

    // Shows the check box when the dialog opens; call it before DoModal.
    void ShowCheck() { m_bShowCheck = true; }
    // The chosen line's index after OK; -1 when the list was empty.
    int GetSelection() const { return m_nSelection; }
    int GetLineCount() const { return m_nLines; }

    // The check box's state (0 or 1), read after OK.
    int m_nCheck = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDblClkItem();
    void OnHelp() {}

private:
    CListBox m_list;
    std::string m_strMessage;
    int m_nSelection = -1;
    std::string m_strCaption;
    const char* m_pLines;
    int m_nLines = 0;
    bool m_bShowCheck = false;
};
