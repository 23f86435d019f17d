/*
 * Builds and runs the modal dialog that takes a data file's password. One template serves both
 * uses: it holds the controls for a new password, and OnInitDialog hides the confirmation and
 * legacy ones when an existing password is asked. OnOK checks what was typed, then either tells
 * what is wrong and stays open, or stores the password and the legacy choice for the caller. The
 * stored password lasts until the destructor clears it, so the caller reads it while the dialog
 * object still lives.
 */
#include "host/quillbox/DataFilePasswordDlg.h"

#include "corestore/datafile/QBXEncryptedStorage.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <mutex>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kSecret = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD;

// Called by each constructor, so the template is registered before the dialog can be shown; the
// once flag makes later calls do nothing.
void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CDataFilePasswordDlg;
        DialogTemplate dialog = widgetkit::ModalTemplate(240, 112, "Data File Password", "MS Shell Dlg");
        dialog.items.emplace_back("Static", "", D::kFileId, kChild, 6, 6, 228, 16);
        // Needs no id of its own, as nothing looks it up; the Confirm label has one because
        // OnInitDialog must find it to hide it.
        dialog.items.emplace_back("Static", "&Password:", 0xFFFF, kChild, 6, 26, 50, 8);
        dialog.items.emplace_back("Edit", "", D::kPasswordId, kSecret, 60, 24, 174, 12);
        dialog.items.emplace_back("Static", "&Confirm:", D::kConfirmLabelId, kChild, 6, 42, 50, 8);
        dialog.items.emplace_back("Edit", "", D::kConfirmationId, kSecret, 60, 40, 174, 12);
        dialog.items.emplace_back("Button", "Use the &legacy scheme that older versions read", D::kLegacyId,
                                  kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 58, 228, 10);
        dialog.items.emplace_back("Static", CQBXEncryptedStorage::kLegacyWarning, D::kLegacyNoteId, kChild, 18, 70,
                                  216, 18);
        dialog.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 126, 94, 50, 14);
        dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, 94, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(D::kTemplateId), dialog);
    });
}

}  // namespace

CDataFilePasswordDlg::CDataFilePasswordDlg(std::string path, bool bNew, CWnd* parent)
    : CDialog(kTemplateId, parent), m_sPath(std::move(path)), m_bNew(bNew)
{
    RegisterTemplate();
}

CDataFilePasswordDlg::~CDataFilePasswordDlg()
{
    ui::ClearSecret(m_sPassword);
}

BOOL CDataFilePasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kFileId, (m_bNew ? "A new password for " : "The password of ") + m_sPath + ":");
    if (!m_bNew)
        for (UINT id : {kConfirmationId, kConfirmLabelId, kLegacyId, kLegacyNoteId})
            if (CWnd* control = GetDlgItem(id))
                control->ShowWindow(SW_HIDE);
    return TRUE;
}

void CDataFilePasswordDlg::OnOK()
{
    std::string password = GetDlgItemText(kPasswordId);
    // For an existing password the confirmation is a copy of it, so the comparison below cannot
    // fail.
    std::string confirmation = m_bNew ? GetDlgItemText(kConfirmationId) : password;
    auto* legacy = m_bNew ? dynamic_cast<CButton*>(GetDlgItem(kLegacyId)) : nullptr;
    const bool bLegacy = legacy && legacy->GetCheck() == BST_CHECKED;
    // The legacy keys come from the legacy code page: a letter it lacks
    // would be folded into another password's.
    const char* why = password.empty()                 ? "Password can not be empty."
                      : password != confirmation       ? "The two passwords differ."
                      : bLegacy && !CQBXEncryptedStorage::CanBeLegacyPassword(password)
                          ? "The legacy scheme cannot hold every character of this password. Choose another "
                            "password or the current scheme."
                          : nullptr;
    // The local copies are cleared before the message is shown, so they do not stay in memory
    // while it waits. The reason points to a literal and outlives them.
    ui::ClearSecret(confirmation);
    if (why) {
        ui::ClearSecret(password);
        MessageStop(why);
        return;
    }
    // An earlier value is wiped before the move replaces it.
    ui::ClearSecret(m_sPassword);
    m_sPassword = std::move(password);
    m_bLegacy = bLegacy;
    EndDialog(IDOK);
}

}  // namespace quillbox
