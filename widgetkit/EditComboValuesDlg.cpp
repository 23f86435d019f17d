/*
 * Lets the user edit a copy of a combo field's values and hands the result back on OK. The button
 * handler reads the selected row, runs one step on the copy and redraws the list box, whose row
 * numbers match the copy's indexes. The texts, their original indexes and the default's index have
 * to move together, so a step that removes or moves an entry adjusts them as one. The caller's
 * vector is written only in the OK handler, so Cancel leaves it as it was.
 */
#include "widgetkit/EditComboValuesDlg.h"

#include "foundation/ApplicationThread.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/WidgetKitModule.h"

#include <algorithm>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The list box has no sort style, so rows stay in the order they are added and a row number can
// serve as an index into m_work. LBS_NOTIFY is what makes it send LBN_SELCHANGE to OnCommand.
DialogTemplate ValuesTemplate()
{
    DialogTemplate dialog = widgetkit::ModalTemplate(220, 150, "Edit Values", "MS Shell Dlg");
    using C = CEditComboValuesDlg;
    dialog.items.emplace_back("Static", "&Field name:", 0xFFFF, kChild, 6, 8, 50, 8);
    dialog.items.emplace_back("Edit", "", C::kCaptionId, kChild | WS_TABSTOP | WS_BORDER, 58, 6, 156, 13);
    dialog.items.emplace_back("ListBox", "", C::kListId, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                              6, 24, 150, 86);
    dialog.items.emplace_back("Edit", "", C::kEntryId, kChild | WS_TABSTOP | WS_BORDER, 6, 114, 150, 13);
    dialog.items.emplace_back("Button", "&Add", C::kAddId, kChild | WS_TABSTOP, 162, 24, 52, 14);
    dialog.items.emplace_back("Button", "C&hange", C::kChangeId, kChild | WS_TABSTOP, 162, 41, 52, 14);
    dialog.items.emplace_back("Button", "&Remove", C::kRemoveId, kChild | WS_TABSTOP, 162, 58, 52, 14);
    dialog.items.emplace_back("Button", "&Up", C::kUpId, kChild | WS_TABSTOP, 162, 75, 52, 14);
    dialog.items.emplace_back("Button", "&Down", C::kDownId, kChild | WS_TABSTOP, 162, 92, 52, 14);
    dialog.items.emplace_back("Button", "D&efault", C::kDefaultId, kChild | WS_TABSTOP, 162, 113, 52, 14);
    dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 106, 132, 52, 14);
    dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 162, 132, 52, 14);
    return dialog;
}

}  // namespace

CEditComboValuesDlg::CEditComboValuesDlg(std::string caption, std::vector<std::string>& values, int defaultIndex,
                                         bool bSorted, CWnd* parent)
    : CDialog(kTemplateId, parent), m_strCaption(std::move(caption)), m_values(values), m_work(values),
      m_nDefault(defaultIndex), m_bSorted(bSorted)
{
    // Three values start with the origins 0, 1, 2.
    for (std::size_t i = 0; i < m_work.size(); ++i)
        m_origins.push_back(static_cast<int>(i));
}

INT_PTR CEditComboValuesDlg::DoModal()
{
    QBX_ASSERT(IsApplicationThread());
    return CDialog::DoModal();
}

void CEditComboValuesDlg::AddValue(const std::string& text)
{
    if (text.empty())
        return;
    m_work.push_back(text);
    m_origins.push_back(-1);
}

void CEditComboValuesDlg::ChangeValue(int index, const std::string& text)
{
    if (index >= 0 && index < static_cast<int>(m_work.size()) && !text.empty())
        m_work[static_cast<std::size_t>(index)] = text;
}

void CEditComboValuesDlg::RemoveValue(int index)
{
    if (index < 0 || index >= static_cast<int>(m_work.size()))
        return;
    m_work.erase(m_work.begin() + index);
    m_origins.erase(m_origins.begin() + index);
    // With the default at 3, removing 1 moves it to 2, removing 3 leaves none, and removing 5
    // changes nothing.
    if (m_nDefault == index)
        m_nDefault = -1;
    else if (m_nDefault > index)
        --m_nDefault;
}

void CEditComboValuesDlg::MoveValue(int index, int delta)
{
    const int to = index + delta;
    if (index < 0 || to < 0 || index >= static_cast<int>(m_work.size()) || to >= static_cast<int>(m_work.size()))
        return;
    std::swap(m_work[static_cast<std::size_t>(index)], m_work[static_cast<std::size_t>(to)]);
    std::swap(m_origins[static_cast<std::size_t>(index)], m_origins[static_cast<std::size_t>(to)]);
    // The default follows its entry: moving row 2 up with the default at 1 makes the default 2.
    if (m_nDefault == index)
        m_nDefault = to;
    else if (m_nDefault == to)
        m_nDefault = index;
}

BOOL CEditComboValuesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SubclassDlgItem(kCaptionId, &m_editCaption);
    SubclassDlgItem(kListId, &m_list);
    SubclassDlgItem(kEntryId, &m_editEntry);
    m_editCaption.SetWindowText(m_strCaption);
    ShowList(m_nDefault);
    return TRUE;
}

void CEditComboValuesDlg::ShowList(int selected)
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.ResetContent();
    for (std::size_t i = 0; i < m_work.size(); ++i) {
        // The star goes on a copy for display only; m_work keeps the plain text, which is also
        // what a selected row puts into the entry field.
        std::string text = m_work[i];
        if (static_cast<int>(i) == m_nDefault)
            text += " *";
        m_list.AddString(text.c_str());
    }
    m_list.SetCurSel(selected);
}

BOOL CEditComboValuesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Read before any step, because ShowList empties the list box and with it the selection.
    const int selected = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    switch (id) {
    case kAddId:
        AddValue(m_editEntry.GetWindowText());
        ShowList(static_cast<int>(m_work.size()) - 1);
        return TRUE;
    case kChangeId:
        ChangeValue(selected, m_editEntry.GetWindowText());
        ShowList(selected);
        return TRUE;
    case kRemoveId:
        RemoveValue(selected);
        // Removing row 2 of three selects row 1, the new last; removing the only entry gives -1,
        // no selection.
        ShowList(std::min(selected, static_cast<int>(m_work.size()) - 1));
        return TRUE;
    case kUpId:
    case kDownId:
        MoveValue(selected, id == kUpId ? -1 : 1);
        // A selected row means the list is not empty, so the clamp's upper bound is at least 0. Up
        // on row 0 stays at 0, as MoveValue refused the step.
        ShowList(selected < 0 ? -1 : std::clamp(selected + (id == kUpId ? -1 : 1), 0,
                                               static_cast<int>(m_work.size()) - 1));
        return TRUE;
    case kDefaultId:
        // Pressing the button on the entry that is already the default takes the mark away.
        SetDefault(selected == m_nDefault ? -1 : selected);
        ShowList(selected);
        return TRUE;
    case kListId:
        if (HIWORD(wParam) == LBN_SELCHANGE && selected >= 0)
            m_editEntry.SetWindowText(m_work[static_cast<std::size_t>(selected)]);
        return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEditComboValuesDlg::OnOK()
{
    if (m_editCaption.GetSafeHwnd())
        m_strCaption = m_editCaption.GetWindowText();
    if (m_bSorted) {
        // Stable, so that equal texts keep their order and the default stays
        // the entry it was, not the first of its text.
        std::vector<std::size_t> order(m_work.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indexes instead of texts, so that origins and default can follow. The values b, a,
        // b with the default at 0 give the order 1, 0, 2, so the origins become 1, 0, 2 and the
        // default 1.
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) { return m_work[a] < m_work[b]; });
        std::vector<std::string> texts;
        std::vector<int> origins;
        int chosen = -1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            texts.push_back(m_work[order[i]]);
            origins.push_back(m_origins[order[i]]);
            if (static_cast<int>(order[i]) == m_nDefault)
                chosen = static_cast<int>(i);
        }
        m_work = std::move(texts);
        m_origins = std::move(origins);
        m_nDefault = chosen;
    }
    m_values = m_work;
    CDialog::OnOK();
}

namespace widgetkit {

// Has to run before the dialog is opened, which finds its template by this number.
void RegisterEditComboValuesTemplate(HMODULE module)
{
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CEditComboValuesDlg::kTemplateId), ValuesTemplate());
}

}  // namespace widgetkit
