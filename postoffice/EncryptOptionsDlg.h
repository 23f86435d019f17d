// CEncryptOptionsDlg: asks for the method (the program's own password
// encryption or PGP) and the password before an own encryption or
// decryption. In the decryption form ("Decrypt") there is no confirmation.
// Passwords are upper-cased, at most 21 characters (the triple-DES key
// rule: 7 characters a key), masked in their edits and never traced.
// User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <string>

class CQBX;

class CEncryptOptionsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1006;
    static constexpr UINT kPasswordId = 2118;
    static constexpr UINT kUseQuillboxId = 2122;
    static constexpr UINT kUsePGPId = 2123;
    static constexpr UINT kConfirmationId = 2124;
    static constexpr UINT kSavePermanentlyId = 2126;
    static constexpr UINT kPGPEncryptId = 2127;
    static constexpr UINT kPGPSignId = 2128;
    static constexpr UINT kConfirmLabelId = 2129;
    static constexpr UINT kHelpId = 2116;
    static constexpr int kMaxPasswordLength = 21;

    explicit CEncryptOptionsDlg(CWnd* parent = nullptr);
    ~CEncryptOptionsDlg() override;

    // Registers the dialog's template with the executable's module (once).
    static void RegisterTemplate();

    // The password in upper case (the member becomes so too).
    std::string GetPassword();
    // The password and its confirmation, in upper case.
    void SetPassword(const std::string& password);
    void SetDocument(CQBX* pQBX) { m_pDocument = pQBX; }
    CQBX* GetDocument() const { return m_pDocument; }
    // Whether the document's PGP provider answers that PGP works.
    static bool IsPGPAvailable(CQBX* pQBX);

    int m_nMethod = 0;                 // 0 own, 1 PGP
    std::string m_sConfirmation;
    int m_bSavePermanently = 0;
    int m_bPGPEncrypt = 0;
    int m_bPGPSign = 0;
    std::string m_sPassword;
    bool m_bEncryptMode = true;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateControls();

    CQBX* m_pDocument = nullptr;
};
