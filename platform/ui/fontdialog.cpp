#include "platform/ui/fontdialog.h"

#include "platform/ui/prompt.h"

namespace {
ui::IFontDialog* g_pDialog = nullptr;
}

namespace ui {

bool CHeadlessFontDialog::ChooseFont(HWND, LOGFONTA& font, COLORREF& color, DWORD flags)
{
    m_records.push_back(Record{font, color, flags});
    if (m_choices.empty())
        return false;
    font = m_choices.front().font;
    color = m_choices.front().color;
    m_choices.pop_front();
    return true;
}

void CHeadlessFontDialog::QueueChoice(const LOGFONTA& font, COLORREF color)
{
    m_choices.push_back(Record{font, color, 0});
}

IFontDialog& GetFontDialog()
{
    static auto* headless = new CHeadlessFontDialog;
    return g_pDialog ? *g_pDialog : *headless;
}

void SetFontDialog(IFontDialog* dialog) { g_pDialog = dialog; }

}  // namespace ui

CFontDialog::CFontDialog(const LOGFONTA* initial, DWORD flags, HWND parent) : m_nFlags(flags), m_hParent(parent)
{
    if (initial)
        m_font = *initial;
}

int CFontDialog::DoModal()
{
    LOGFONTA font = m_font;
    COLORREF color = m_rgbColors;
    if (!ui::GetFontDialog().ChooseFont(m_hParent, font, color, m_nFlags))
        return IDCANCEL;
    m_font = font;
    m_color = m_rgbColors = color;
    return IDOK;
}
