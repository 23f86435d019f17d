/*
 * Collects the encryption method, the password and the PGP choices in one dialog that serves both
 * encryption and decryption. The caller sets the document, the mode and the starting values, shows
 * the dialog and reads the members after IDOK. OnInitDialog fits the controls to the mode and to
 * whether PGP works, UpdateControls follows the chosen method, and OnOK keeps the dialog open
 * until the password passes its checks.
 */
#include "postoffice/EncryptOptionsDlg.h"

#include "corestore/document/QBX.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

std::string Upper(std::string text)
{
    // The lambda takes an unsigned char because toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string HelpAddress()
{
    return GetHelpSiteAddress() + "/software/help/password-protection.html";
}

}  // namespace

CEncryptOptionsDlg::CEncryptOptionsDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

CEncryptOptionsDlg::~CEncryptOptionsDlg()
{
    // Both copies of the typed password are cleared before their memory is given back.
    ui::ClearSecret(m_sPassword);
    ui::ClearSecret(m_sConfirmation);
}

void CEncryptOptionsDlg::RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD child = WS_CHILD | WS_VISIBLE;
        DialogTemplate dialog = widgetkit::ModalTemplate(200, 132, "Encrypt", "MS Sans Serif");
        auto& items = dialog.items;
        // WS_GROUP here and on the "Encrypt" check box bounds the radio group, so DDX_Radio
        // numbers two buttons: 0 for this one and 1 for PGP.
        items.emplace_back("Button", "Use &Quillbox", kUseQuillboxId,
                           child | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 90, 10);
        items.emplace_back("Static", "Password:", 0xFFFF, child, 17, 22, 50, 8);
        items.emplace_back("Edit", "", kPasswordId, child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 70,
                           20, 120, 12);
        items.emplace_back("Static", "Confirm:", kConfirmLabelId, child, 17, 38, 50, 8);
        items.emplace_back("Edit", "", kConfirmationId,
                           child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 70, 36, 120, 12);
        items.emplace_back("Button", "Save password &permanently", kSavePermanentlyId,
                           child | WS_TABSTOP | BS_AUTOCHECKBOX, 17, 54, 150, 10);
        items.emplace_back("Button", "Use &PGP", kUsePGPId, child | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 70, 90, 10);
        items.emplace_back("Button", "Encrypt", kPGPEncryptId, child | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 17,
                           84, 60, 10);
        items.emplace_back("Button", "Sign", kPGPSignId, child | WS_TABSTOP | BS_AUTOCHECKBOX, 90, 84, 60, 10);
        items.emplace_back("Button", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 30, 110, 45, 14);
        items.emplace_back("Button", "Cancel", IDCANCEL, child | WS_TABSTOP, 80, 110, 45, 14);
        items.emplace_back("Button", "&Help", kHelpId, child | WS_TABSTOP, 130, 110, 45, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

std::string CEncryptOptionsDlg::GetPassword()
{
    // The edit accepts either case, so the typed text is folded here: "abc1" is returned as
    // "ABC1".
    m_sPassword = Upper(m_sPassword);
    return m_sPassword;
}

void CEncryptOptionsDlg::SetPassword(const std::string& password)
{
    m_sPassword = Upper(password);
    m_sConfirmation = m_sPassword;
}

bool CEncryptOptionsDlg::IsPGPAvailable(CQBX* pQBX)
{
    IBRPGPCryptoProvider* pProvider = pQBX ? pQBX->GetPGPProvider() : nullptr;
    // Compared with S_OK itself, because S_FALSE is also a success code and would pass a SUCCEEDED
    // test. A null document or provider counts as not available.
    return pProvider && pProvider->IsPGPAvailable() == S_OK;
}

void CEncryptOptionsDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Radio(exchange, kUseQuillboxId, m_nMethod);
    DDX_Text(exchange, kConfirmationId, m_sConfirmation);
    DDX_Check(exchange, kSavePermanentlyId, m_bSavePermanently);
    DDX_Check(exchange, kPGPEncryptId, m_bPGPEncrypt);
    DDX_Check(exchange, kPGPSignId, m_bPGPSign);
    DDX_Text(exchange, kPasswordId, m_sPassword);
}

BOOL CEncryptOptionsDlg::OnInitDialog()
{
    SetHelpContext(HelpAddress().c_str());
    const bool bPGP = IsPGPAvailable(m_pDocument);
    // Set before the base class runs, since its data exchange puts m_nMethod into the radio
    // buttons. A remembered PGP choice would otherwise select the button that is disabled below.
    if (!bPGP)
        m_nMethod = 0;
    CDialog::OnInitDialog();
    if (!m_bEncryptMode) {
        SetWindowText("Decrypt");
        for (UINT id : {kConfirmationId, kConfirmLabelId})
            if (CWnd* pControl = GetDlgItem(id))
                pControl->ShowWindow(SW_HIDE);
    }
    if (CWnd* pUsePGP = GetDlgItem(kUsePGPId))
        pUsePGP->EnableWindow(bPGP);
    UpdateControls();
    return TRUE;
}

void CEncryptOptionsDlg::UpdateControls()
{
    // The members are read from the controls first, so the choice just made decides what is
    // enabled. Any value but 1 counts as the own method, as in OnOK.
    UpdateData(TRUE);
    const bool bOwn = m_nMethod != 1;
    const auto enable = [this](UINT id, bool on) {
        if (CWnd* pControl = GetDlgItem(id))
            pControl->EnableWindow(on);
    };
    enable(kPasswordId, bOwn);
    enable(kConfirmationId, bOwn && m_bEncryptMode);
    enable(kSavePermanentlyId, bOwn);
    enable(kPGPEncryptId, !bOwn);
    enable(kPGPSignId, !bOwn);
}

BOOL CEncryptOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == kUseQuillboxId || id == kUsePGPId) {
            // An automatic radio button has already switched when BN_CLICKED arrives, so
            // UpdateControls reads the new choice.
            BOOL result = CDialog::OnCommand(wParam, lParam);
            UpdateControls();
            return result;
        }
        if (id == kHelpId) {
            ShowHelp(HelpAddress().c_str());
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEncryptOptionsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_nMethod != 1) {
        ui::IPrompt& prompt = ui::GetPrompt();
        // The first reason that applies is shown and the dialog stays open, as EndDialog is not
        // reached. Twenty-two matching characters pass the first two tests and stop at the third.
        // The confirmation counts only when encrypting, because the other form hides it; with PGP
        // no password is checked.
        const char* why = nullptr;
        if (m_sPassword.empty())
            why = "A password is required.";
        else if (m_bEncryptMode && m_sPassword != m_sConfirmation)
            why = "Confirmed password and password are different.";
        else if (m_sPassword.size() > static_cast<size_t>(kMaxPasswordLength))
            why = "A password (up to twenty one characters) is required.";
        if (why) {
            prompt.MessageBox(GetSafeHwnd(), why, "Quillbox", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    EndDialog(IDOK);
}
