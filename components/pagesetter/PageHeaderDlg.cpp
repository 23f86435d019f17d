/*
 * Shows the print engine's page header settings in a modal dialog and writes the user's choices
 * back. The settings are static members of CPrintEngine, so a change reaches every engine, not
 * just the one passed in. OnInitDialog copies them into the controls and OnOK copies position,
 * alignment and format back, while OnSelectFont changes font and size at once. Open the dialog
 * through EditPageHeader, which keeps the copy that undoes this.
 */
#include "components/pagesetter/PageHeaderDlg.h"

#include "components/pagesetter/PagesetterModule.h"
#include "components/pagesetter/PrntEngn.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/fontdialog.h"
#include "plaintools/HelpContext.h"

#include <string>

CPageHeaderDlg::CPageHeaderDlg(CPrintEngine* engine, CWnd* parent)
    : CBCGPDialog(kTemplateId, parent), m_printEngine(engine)
{
    // Template 200 must be registered before DoModal looks it up.
    pagesetter::RegisterResources();
    QBX_ASSERT(m_printEngine);
}

BOOL CPageHeaderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kFontId: OnSelectFont(); return TRUE;
    case kHelpId: OnHelp(); return TRUE;
    default: return CBCGPDialog::OnCommand(wParam, lParam);
    }
}

INT_PTR CPageHeaderDlg::EditPageHeader(CPrintEngine* engine, CWnd* parent)
{
    const LOGFONTA font = CPrintEngine::m_PageHeaderLogFont;
    const int size = CPrintEngine::m_nonScaledFontSize;
    CPageHeaderDlg dialog(engine, parent);
    const INT_PTR result = dialog.DoModal();
    // Any result but IDOK restores, a failed DoModal included. Position, alignment and format need
    // no copy, since only OnOK writes them.
    if (result != IDOK) {
        CPrintEngine::m_PageHeaderLogFont = font;
        CPrintEngine::m_nonScaledFontSize = size;
    }
    return result;
}

BOOL CPageHeaderDlg::OnInitDialog()
{
    SetHelpContext(pagesetter::PrintingHelpAddress().c_str());
    CBCGPDialog::OnInitDialog();
    for (CBCGPButton* button : {&m_FontButton, &m_OkButton, &m_CancelButton, &m_HelpButton})
        button->SetFaceColor(GetToolkitFaceColor());
    auto check = [this](UINT id, bool on) {
        if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id)))
            button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    };
    check(kTopId, CPrintEngine::m_pageHeaderOnTop);
    check(kBottomId, !CPrintEngine::m_pageHeaderOnTop);
    // A stored value outside these three leaves the alignment buttons clear; OnOK then keeps it
    // unless the user picks one.
    const int align = static_cast<int>(CPrintEngine::m_pageHeaderAlign);
    check(kLeftId, align == phaLeft);
    check(kCenterId, align == phaCenter);
    check(kRightId, align == phaRight);
    SetDlgItemText(kFormatId, CPrintEngine::m_pageHeaderFmt);
    return TRUE;
}

void CPageHeaderDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, kFontId, m_FontButton);
    DDX_Control(exchange, IDOK, m_OkButton);
    DDX_Control(exchange, IDCANCEL, m_CancelButton);
    DDX_Control(exchange, kHelpId, m_HelpButton);
}

void CPageHeaderDlg::OnSelectFont()
{
    LOGFONTA font = CPrintEngine::m_PageHeaderLogFont;
    // The stored font's own height may differ from the unscaled size, so the font dialog starts
    // from the latter.
    font.lfHeight = CPrintEngine::m_nonScaledFontSize;
    CFontDialog dialog(&font, CF_SCREENFONTS | CF_PRINTERFONTS, GetSafeHwnd());
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&CPrintEngine::m_PageHeaderLogFont);
    CPrintEngine::m_nonScaledFontSize = CPrintEngine::m_PageHeaderLogFont.lfHeight;
}

void CPageHeaderDlg::OnOK()
{
    // The controls are read after the base handler has ended the dialog, so their windows must
    // still exist when it returns.
    CBCGPDialog::OnOK();
    auto checked = [this](UINT id) {
        auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
        return button && button->GetCheck() == BST_CHECKED;
    };
    CPrintEngine::m_pageHeaderOnTop = checked(kTopId);
    if (checked(kLeftId))
        CPrintEngine::m_pageHeaderAlign = phaLeft;
    else if (checked(kCenterId))
        CPrintEngine::m_pageHeaderAlign = phaCenter;
    else if (checked(kRightId))
        CPrintEngine::m_pageHeaderAlign = phaRight;
    CPrintEngine::m_pageHeaderFmt = GetDlgItemText(kFormatId);
}

void CPageHeaderDlg::OnCancel() { CBCGPDialog::OnCancel(); }

void CPageHeaderDlg::OnHelp() { ShowHelp(pagesetter::PrintingTipsHelpAddress().c_str()); }
