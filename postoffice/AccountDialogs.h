// The dialogs that edit one mail account: its properties (names,
// addresses, servers, password, connection, automatic check), the advanced
// options (messages left on the server, SPA and SSL, SMTP log-in, ports,
// time-out) and the signature texts; the prompt for a password the account
// does not remember; and the connection list and check that go with an
// account's "Connect using" setting. Passwords are masked, cleared when a
// dialog goes and never traced. User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/wnd.h"

#include <string>

class CComboBox;
class CQBXMailAccount;

// Adds the names of the active point-to-point (dial-up) links to the box.
void ListActiveConnections(CComboBox& box);
// For "Local Area Network": whether a network other than the loopback is up;
// for any other name: whether a point-to-point link is up.
bool IsConnectionAvailable(const std::string& name);

class CMailAccountPropertiesDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 602;
    static constexpr UINT kAccountNameId = 1739;
    static constexpr UINT kUserNameId = 1741;
    static constexpr UINT kAddressId = 1743;
    static constexpr UINT kReplyToId = 1745;
    static constexpr UINT kConnectionId = 1746;
    static constexpr UINT kWaitForDialUpId = 1747;
    static constexpr UINT kIncomingGroupId = 1748;
    static constexpr UINT kIncomingServerId = 1749;
    static constexpr UINT kIncomingUserId = 1750;
    static constexpr UINT kPasswordNoteId = 1751;
    static constexpr UINT kPasswordId = 1752;
    static constexpr UINT kRememberPasswordId = 1753;
    static constexpr UINT kProtocolId = 1754;
    static constexpr UINT kOutgoingServerId = 1755;
    static constexpr UINT kReceiveAllId = 1756;
    static constexpr UINT kAutoCheckId = 1757;
    static constexpr UINT kAutoCheckMinutesId = 1758;
    static constexpr UINT kConnectIfNoInetId = 1760;
    static constexpr UINT kAdvancedId = 1761;
    static constexpr UINT kSignatureId = 1762;
    static constexpr UINT kBlankPasswordNoteId = 1764;
    static constexpr UINT kPasswordLabelId = 1769;
    static constexpr UINT kHelpId = 57670;

    CMailAccountPropertiesDlg();
    explicit CMailAccountPropertiesDlg(CWnd* parent);
    ~CMailAccountPropertiesDlg() override;

    static void RegisterTemplate();
    void SetAccount(CQBXMailAccount* pAccount) { m_pAccount = pAccount; }
    CQBXMailAccount* GetAccount() const { return m_pAccount; }

    // Takes the dialog's data and, when the required fields are there,
    // writes it into the account; false (with the user told) otherwise.
    bool UpdateAccountSettings();

    std::string m_sAccountName;
    std::string m_sUserName;
    std::string m_sAddress;
    std::string m_sReplyTo;
    std::string m_sIncomingServer;
    std::string m_sIncomingUser;
    std::string m_sPassword;
    int m_bRememberPassword = 0;
    int m_nProtocol = 0;   // 0 POP3, 1 IMAP
    std::string m_sOutgoingServer;
    int m_bWaitForDialUp = 0;
    int m_bIncludeIntoReceiveAll = 0;
    int m_bAutoCheck = 0;
    std::string m_sAutoCheckMinutes = "0";
    int m_bConnectIfNoInet = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void UpdateRememberPassword();
    void UpdateConnection();
    void UpdateProtocol();
    void UpdateAutoCheck();
    std::string GetConnectionText() const;

    CQBXMailAccount* m_pAccount = nullptr;
    CFont m_boldFont;
};

class CMailAccountAdvancedPropertiesDlg : public CDialog {
public:
    // Asked at OK when a password would go to a server without TLS: No
    // keeps the dialog open; Yes lets the account send it in clear.
    static const char* const kPlainPasswordQuestion;
    static constexpr UINT kTemplateId = 1616;
    static constexpr UINT kIncomingGroupId = 1718;
    static constexpr UINT kLeaveOnServerId = 1719;
    static constexpr UINT kUseSPAId = 1720;
    static constexpr UINT kIncomingSSLId = 1721;
    static constexpr UINT kNoAuthId = 1722;
    static constexpr UINT kPop3BeforeSmtpId = 1723;
    static constexpr UINT kIncomingLoginId = 1724;
    static constexpr UINT kOwnLoginId = 1725;
    static constexpr UINT kSmtpUserId = 1726;
    static constexpr UINT kSmtpPasswordId = 1727;
    static constexpr UINT kSmtpRememberId = 1728;
    static constexpr UINT kSmtpSPAId = 1729;
    static constexpr UINT kOutgoingSSLId = 1730;
    static constexpr UINT kIncomingPortLabelId = 1731;
    static constexpr UINT kIncomingPortId = 1732;
    static constexpr UINT kOutgoingPortId = 1733;
    static constexpr UINT kSetDefaultId = 1734;
    static constexpr UINT kTimeoutId = 1735;
    static constexpr UINT kTimeoutLabelId = 1736;
    static constexpr UINT kRemoveAfterId = 1737;
    static constexpr UINT kDaysId = 1738;
    static constexpr UINT kKeepOnlyId = 2117;
    static constexpr UINT kLastCountId = 2118;

    explicit CMailAccountAdvancedPropertiesDlg(CWnd* parent = nullptr);
    ~CMailAccountAdvancedPropertiesDlg() override;

    static void RegisterTemplate();
    void SetAccount(CQBXMailAccount* pAccount) { m_pAccount = pAccount; }

    int m_bLeaveOnServer = 0;
    int m_bRemoveAfter = 0;
    std::string m_sDays = "0";
    int m_bKeepOnly = 0;
    std::string m_sLastCount;
    int m_bUseSPA = 0;
    int m_bIncomingSSL = 0;
    int m_nAuthentication = 0;
    std::string m_sSmtpUser;
    std::string m_sSmtpPassword;
    int m_bSmtpRemember = 0;
    int m_bSmtpSPA = 0;
    int m_bOutgoingSSL = 0;
    std::string m_sIncomingPort = "110";
    std::string m_sOutgoingPort = "25";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT code, UINT position, CWnd* scrollBar) override;

private:
    void UpdateControls();
    void UpdateTimeoutLabel();
    bool IsImap() const;

    CQBXMailAccount* m_pAccount = nullptr;
};

class CMailAccountSignatureDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 1773;
    static constexpr UINT kBeforeId = 2107;
    static constexpr UINT kAfterId = 2108;

    explicit CMailAccountSignatureDlg(CWnd* parent = nullptr);
    static void RegisterTemplate();

    std::string m_sBefore;
    std::string m_sAfter;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
};

class CAskAccountPassword : public CDialog {
public:
    static constexpr UINT kTemplateId = 1007;
    static constexpr UINT kAccountNameId = 2130;
    static constexpr UINT kPasswordId = 2118;

    explicit CAskAccountPassword(CWnd* parent = nullptr);
    ~CAskAccountPassword() override;
    static void RegisterTemplate();

    std::string m_sAccountName;
    std::string m_sPassword;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
};
