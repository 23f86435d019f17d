// An item's reminder (Edit > Reminder...): the local time it falls due,
// written YYYY-MM-DD HH:MM; Remove (or an empty time) takes it away. A text
// that is no time is told and the dialog stays. User-interface thread only.
#pragma once

#include "platform/ui/window.h"
#include "platform/wintypes/timetypes.h"

#include <string>

namespace quillbox {

class CReminderDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4460;
    static constexpr UINT kItemId = 4461;
    static constexpr UINT kTimeId = 4462;
    static constexpr UINT kRemoveId = 4463;   // also the dialog's result for it

    // due: the item's reminder now, not valid for none.
    CReminderDlg(std::string caption, const COleDateTime& due, CWnd* parent = nullptr);

    // After OK: the time, not valid for no reminder (as after Remove).
    const COleDateTime& GetDueTime() const { return m_due; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    std::string m_sCaption;
    COleDateTime m_due;
};

}  // namespace quillbox
