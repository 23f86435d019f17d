// The question whether an action on one occurrence of a recurring
// appointment concerns that occurrence or the series: "Open Recurring
// Item" (template 155) before opening one, "Confirm Delete" (2225) before
// deleting one. Run modally through the prompt seam. User-interface
// thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <string>

class CRecurrenceConfirmDlg : public CDialog {
public:
    static constexpr UINT kOpenTemplateId = 155;
    static constexpr UINT kDeleteTemplateId = 2225;
    static constexpr UINT kTextId = 1053;
    static constexpr UINT kOccurrenceId = 1054;
    static constexpr UINT kSeriesId = 1052;

    // open: the dialog before opening (else before deleting).
    CRecurrenceConfirmDlg(const std::string& subject, bool open, CWnd* parent);

    // 1 this occurrence, 0 the series; 1 until OK says otherwise.
    int GetResult() const { return m_nResult; }
    const std::string& GetSubject() const { return m_strSubject; }
    bool IsOpenForm() const { return m_bOpen; }
    // The user's choice while the dialog runs: this occurrence or the series.
    void SetRadio(bool occurrence);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_strSubject;
    bool m_bOpen;
    int m_nResult = 1;
};
