/*
 * Runs a small dialog for a text and an address, passing both between its public members and the
 * edit boxes. The constructor registers the template, OnInitDialog applies the two mode flags, and
 * DoDataExchange moves the strings each way. OnOK fetches the boxes' text first and then checks
 * it, so after a refusal the members already hold what was typed. The flags are read when the
 * window opens, so the title and the locked box do not follow a later change.
 */
#include "itempanes/EditHyperlinkDlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate HyperlinkTemplate()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 260;
    dialog.cy = 64;
    dialog.caption = "Edit Hyperlink";
    dialog.fontFace = "MS Shell Dlg";
    dialog.items.emplace_back("Static", "&Label", 0xFFFF, kChild, 6, 8, 36, 8);
    dialog.items.emplace_back("Edit", "", CEditHyperlinkDlg::kLabelId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                              44, 6, 150, 12);
    dialog.items.emplace_back("Static", "&Address", 0xFFFF, kChild, 6, 26, 36, 8);
    dialog.items.emplace_back("Edit", "", CEditHyperlinkDlg::kAddressId,
                              kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 44, 24, 150, 12);
    dialog.items.emplace_back("Button", "Browse...", CEditHyperlinkDlg::kBrowseId, kChild | WS_TABSTOP, 44, 42, 50,
                              14);
    dialog.items.emplace_back("Button", "O&K", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 204, 6, 50, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 204, 24, 50, 14);
    dialog.items.emplace_back("Button", "&Help", CEditHyperlinkDlg::kHelpId, kChild | WS_TABSTOP, 204, 42, 50, 14);
    return dialog;
}

void RegisterTemplate()
{
    // The static's initializer runs on the first call only, so further dialogs do not register the
    // template again.
    static const bool registered = [] {
        HMODULE module = RegisterModule("itempanes-hyperlink");
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CEditHyperlinkDlg::kTemplateId), HyperlinkTemplate());
        return true;
    }();
    (void)registered;
}

// Counts characters, not bytes: a label of one accented letter is one letter.
std::size_t CharCount(const std::string& text)
{
    // UTF-8 continuation bytes have 10 as their top bits and are skipped. The bytes C3 A9, one
    // accented letter, count as 1: C3 is counted, A9 is not.
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

CEditHyperlinkDlg::CEditHyperlinkDlg(CWnd* parent) : CFixPosDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

BOOL CEditHyperlinkDlg::OnInitDialog()
{
    CFixPosDialog::OnInitDialog();
    if (m_bRecipientMode)
        SetWindowText("Edit Recipient");
    if (m_bLabelLocked)
        if (CWnd* label = GetDlgItem(kLabelId))
            label->EnableWindow(FALSE);
    return TRUE;
}

void CEditHyperlinkDlg::DoDataExchange(CDataExchange* exchange)
{
    CFixPosDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kLabelId, m_strLabel);
    DDX_Text(exchange, kAddressId, m_strAddress);
}

void CEditHyperlinkDlg::OnOK()
{
    UpdateData(TRUE);
    // A locked label is let through even with one letter, because the user could not correct it
    // and would never get past OK.
    if (!m_bLabelLocked && CharCount(m_strLabel) == 1) {
        MessageBox(GetSafeHwnd(), "Label can be empty or must have at list 2 letters!", GetWindowText().c_str(),
                   MB_ICONEXCLAMATION);
        return;
    }
    if (m_strAddress.empty()) {
        MessageBox(GetSafeHwnd(), "Address is required!", GetWindowText().c_str(), MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

BOOL CEditHyperlinkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kBrowseId) {
        OnBrowse();
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

void CEditHyperlinkDlg::OnBrowse()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING,
                       nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    SetDlgItemText(kAddressId, ("file://" + dialog.GetPathName()).c_str());
}
