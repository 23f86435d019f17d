// The password of an encrypted data file: asked when such a file opens, or
// twice (with its confirmation) before a file is encrypted. Masked, never
// traced, cleared when the dialog goes. User-interface thread only.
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

    // bNew: a new password, typed twice.
    CDataFilePasswordDlg(std::string path, bool bNew, CWnd* parent = nullptr);
    ~CDataFilePasswordDlg() override;

    // After OK.
    const std::string& GetPassword() const { return m_sPassword; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string m_sPath;
    bool m_bNew;
    std::string m_sPassword;
};

}  // namespace quillbox
