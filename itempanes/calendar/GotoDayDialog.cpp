/*
 * Asks for a date and one of four views in a modal dialog. The constructor registers the template
 * and keeps the caller's values, OnInitDialog puts them into the controls, and OnOK alone carries
 * the choice back into the date and view type. After a cancel the getters still give the values
 * passed in.
 */
#include "itempanes/calendar/GotoDayDialog.h"

#include "itempanes/DialogTemplates.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/window.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE;

void RegisterGotoTemplate()
{
    // A static local is initialised once, so later dialogs reuse the registered template.
    static const bool registered = [] {
        DialogTemplate d = itempanes::ModalTemplate(186, 62, "Go To Date");
        auto& i = d.items;
        i.emplace_back("Static", "&Date:", 0xFFFF, kLabel, 7, 9, 34, 8);
        i.emplace_back("BCGPDateTimeCtrl", "", CGotoDayDialog::kDateId, kChild, 44, 7, 80, 13);
        i.emplace_back("Static", "&Show in:", 0xFFFF, kLabel, 7, 27, 34, 8);
        i.emplace_back("ComboBox", "", CGotoDayDialog::kViewListId, kChild | WS_VSCROLL | 0x0003 /* CBS_DROPDOWNLIST */,
                       44, 25, 80, 60);
        i.emplace_back("Button", "OK", IDOK, kChild | BS_DEFPUSHBUTTON, 130, 7, 50, 14);
        i.emplace_back("Button", "Cancel", IDCANCEL, kChild, 130, 24, 50, 14);
        itempanes::RegisterTemplate(CGotoDayDialog::kTemplateId, d);
        return true;
    }();
    (void)registered;
}

}  // namespace

// A view type outside 0 to 3 gives index -1, no row selected, while m_nViewType keeps the caller's
// value.
CGotoDayDialog::CGotoDayDialog(const COleDateTime& date, int viewType, int firstDayOfWeek, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Date(date), m_nViewType(viewType),
      m_nIndex(viewType >= 0 && viewType <= 3 ? viewType : -1), m_nFirstDayOfWeek(firstDayOfWeek)
{
    if (!(0 <= firstDayOfWeek))
        QBX_ASSERT(!"0 <= nFirstDayOfWeek");
    if (!(firstDayOfWeek <= 6))
        QBX_ASSERT(!"nFirstDayOfWeek <= 6");
    RegisterGotoTemplate();
}

void CGotoDayDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kDateId, m_DateCtrl);
    DDX_CBIndex(dx, kViewListId, m_nIndex);
}

BOOL CGotoDayDialog::OnInitDialog()
{
    // The rows go in before the base call, whose data exchange selects row m_nIndex. Their order
    // is the view type: row 2 is the week panel.
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(kViewListId)))
        for (const char* text : {"Day panel", "Work week panel", "Week panel", "Month panel"})
            list->AddString(text);
    CDialog::OnInitDialog();
    // The base call attaches m_DateCtrl to its window, so its settings follow.
    m_DateCtrl.SetState(CBCGPDateTimeCtrl::DTM_DATE | CBCGPDateTimeCtrl::DTM_DROPCALENDAR, 0xFF);
    m_DateCtrl.SizeToContent();
    m_DateCtrl.SetFirstDayOfWeek(m_nFirstDayOfWeek);
    m_DateCtrl.SetDate(m_Date);
    return TRUE;
}

void CGotoDayDialog::OnOK()
{
    UpdateData(TRUE);
    // With no row selected the index is -1 and the view type passed in stands.
    if (m_nIndex >= 0 && m_nIndex <= 3)
        m_nViewType = m_nIndex;
    m_Date = m_DateCtrl.GetDate();
    m_Date.SetStatus(COleDateTime::valid);
    EndDialog(IDOK);
}
