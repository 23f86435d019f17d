// The dialog "Go To Date" (2217): a date and the view to show it in (day,
// work week, week or month panel). User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/wnd.h"

class CGotoDayDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 2217;
    static constexpr UINT kViewListId = 1042;
    static constexpr UINT kDateId = 1044;

    // The first day of the week 0 (Sunday) to 6; another is asserted.
    CGotoDayDialog(const COleDateTime& date, int viewType, int firstDayOfWeek, CWnd* parent);

    const COleDateTime& GetDate() const { return m_Date; }
    int GetViewType() const { return m_nViewType; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

private:
    COleDateTime m_Date;
    int m_nViewType;
    int m_nIndex;
    int m_nFirstDayOfWeek;
    CBCGPDateTimeCtrl m_DateCtrl;
};
