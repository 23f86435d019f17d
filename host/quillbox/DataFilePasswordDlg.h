// The password of an encrypted data file: asked when such a file opens, or
// twice (with its confirmation) before a file is encrypted, where the user
// may also choose the legacy scheme older versions read, told what it does
// not protect against. Masked, never traced, cleared when the dialog goes.
// User-interface thread only.
#pragma once

#include "platform/ui/window.h"

#include <string>

namespace quillbox {

class CDataFilePasswordDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4450;
    static constexpr UINT kFileId = 4451;
    static constexpr UINT kPasswordId = 4452;
    static constexpr UINT kConfirmationId = 4453;
    static constexpr UINT kConfirmLabelId = 4454;
    static constexpr UINT kLegacyId = 4455;
    static constexpr UINT kLegacyNoteId = 4456;

    // bNew: a new password, typed twice.
    CDataFilePasswordDlg(std::string path, bool bNew, CWnd* parent = nullptr);
    ~CDataFilePasswordDlg() override;

    // After OK.
    const std::string& GetPassword() const { return m_sPassword; }
    // After OK: the legacy scheme was chosen for the new password.
    bool IsLegacy() const { return m_bLegacy; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_sPath;
    bool m_bNew;
    std::string m_sPassword;
    bool m_bLegacy = false;
};

}  // namespace quillbox
