/*
 * Puts a replaceable dialog behind CColorDialog: DoModal asks whichever IColorDialog is installed
 * at that moment, or else a headless one that answers from a queue of scripted choices.
 */
#include "platform/ui/colordialog.h"

#include "platform/ui/prompt.h"
#include "platform/ui/wnd.h"

#include <atomic>

namespace ui {
namespace {
std::atomic<IColorDialog*> g_dialog{nullptr};
}

bool CHeadlessColorDialog::ChooseColor(HWND, COLORREF& color, DWORD flags)
{
    // Recorded before the choice is looked at, so a cancelled call counts too and the record holds
    // the starting colour.
    m_records.push_back(Record{color, flags});
    if (m_choices.empty())
        return false;
    std::optional<COLORREF> choice = m_choices.front();
    m_choices.pop_front();
    if (!choice)
        return false;
    color = *choice;
    return true;
}

void CHeadlessColorDialog::QueueChoice(std::optional<COLORREF> color)
{
    m_choices.push_back(color);
}

IColorDialog& GetColorDialog()
{
    static auto* headless = new CHeadlessColorDialog;
    IColorDialog* dialog = g_dialog.load();
    return dialog ? *dialog : *headless;
}

void SetColorDialog(IColorDialog* dialog)
{
    g_dialog.store(dialog);
}

}  // namespace ui

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_color(initial), m_nFlags(flags), m_hParent(parent ? parent->GetSafeHwnd() : nullptr)
{
}

int CColorDialog::DoModal()
{
    // The dialog gets a copy, so a cancel leaves m_color as it was.
    COLORREF color = m_color;
    if (!ui::GetColorDialog().ChooseColor(m_hParent, color, m_nFlags))
        return IDCANCEL;
    m_color = color;
    return IDOK;
}
