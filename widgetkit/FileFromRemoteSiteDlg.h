// CFileFromRemoteSiteDlg: the user names a file on a remote site, an FTP
// site that the dialog connects to and browses, or an HTTP site of which
// the server, directory and file name are typed. FTP is spoken only over
// TLS (AUTH TLS, or from the first byte for an ftps:// address), with the
// certificate and host name checked under the transfer policy; a site
// without TLS, or failing the check, gets the error box and no login. An
// HTTP site is reached over HTTPS. The servers used are remembered while
// the dialog object lives, a password only when it is to be saved; none of
// it reaches a file or the trace. User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"
#include "widgetkit/RemoteListing.h"

#include <memory>
#include <string>
#include <vector>

class CRemoteFile;

// One remembered server, keyed by its name as typed.
class CRemoteConnection {
public:
    ~CRemoteConnection();
    // Overwrites the password before it goes.
    void ForgetPassword();

    std::string m_strServer;
    std::string m_strUserID;
    std::string m_strPassword;
    bool m_bSavePassword = false;
    bool m_bAnonymous = true;
    int m_nPort = 21;
    bool m_bPassive = false;
    std::string m_strDirectory;
    // TLS from the first byte (an ftps:// address), not AUTH TLS.
    bool m_bImplicitTls = false;
};

// The remembered servers, the newest first, at most kMost; owns them.
class CRemoteConnectionArray {
public:
    static constexpr int kMost = 20;

    int GetSize() const { return static_cast<int>(m_entries.size()); }
    CRemoteConnection* GetAt(int index) const;
    void InsertAt(int index, std::unique_ptr<CRemoteConnection> entry);
    void RemoveAt(int index);
    // The entry whose server is exactly the text; null for none.
    CRemoteConnection* FindConnection(const std::string& server) const;

private:
    std::vector<std::unique_ptr<CRemoteConnection>> m_entries;
};

// A server address as typed: "scheme://user:password@host:port/path" with
// everything but the host optional. False for text that is no address
// with a scheme (then nothing is set).
struct CRemoteAddress {
    std::string scheme;
    std::string user;
    std::string password;
    bool bHasUser = false;
    std::string host;
    int port = 0;   // 0: none given
    std::string path;
};
bool ParseRemoteAddress(const std::string& text, CRemoteAddress& address);

// One FTP session over TLS: a login, then listings of folders. The handle
// is kept so that libcurl keeps the connection between them.
class CRemoteFtpSession {
public:
    struct CLogin {
        std::string server;
        int port = 21;
        std::string user;       // empty: anonymous
        std::string password;
        bool bPassive = false;
        bool bImplicitTls = false;
    };
    explicit CRemoteFtpSession(const CLogin& login);
    ~CRemoteFtpSession();
    CRemoteFtpSession(const CRemoteFtpSession&) = delete;
    CRemoteFtpSession& operator=(const CRemoteFtpSession&) = delete;

    // Logs in; the login folder in the server's form. False with the reason.
    bool Connect(std::string& folder, std::string& error);
    // Changes into the folder (absolute, or empty for the login folder),
    // reads it back in the server's form and lists it: MLSD where the
    // server has it, else LIST. False with the reason (folder unchanged).
    bool ListFolder(std::string& folder, remotelisting::CListing& listing, std::string& error);

private:
    std::string FolderUrl(const std::string& folder) const;
    bool Perform(const std::string& url, const char* command, bool bNoBody, std::string& body, std::string& replies,
                 std::string& error);

    CLogin m_login;
    void* m_pHandle = nullptr;
    bool m_bMlsd = true;
};

class CFileFromRemoteSiteDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 23071;
    static constexpr UINT kFtpId = 1335;
    static constexpr UINT kHttpId = 1336;
    static constexpr UINT kServerId = 1333;
    static constexpr UINT kConnectId = 1129;
    static constexpr UINT kAnonymousId = 1036;
    static constexpr UINT kUserIdId = 1010;
    static constexpr UINT kPasswordId = 1022;
    static constexpr UINT kSavePasswordId = 1032;
    static constexpr UINT kPortId = 1343;
    static constexpr UINT kPassiveId = 1692;
    static constexpr UINT kDirectoryId = 23047;
    static constexpr UINT kFileNameId = 1030;
    static constexpr UINT kFilesId = 1394;
    static constexpr UINT kStatusId = 1334;
    static constexpr UINT kParentIcon = 1339;
    // Item data of the listing's rows.
    enum : DWORD_PTR { kFileRow = 0, kDirectoryRow = 1, kParentRow = 2 };

    explicit CFileFromRemoteSiteDlg(CWnd* parent = nullptr);
    ~CFileFromRemoteSiteDlg() override;

    void SetTitle(const std::string& title) { m_strTitle = title; }
    // The default extension, with its dot.
    void SetExtension(const std::string& extension) { m_strExtension = extension; }
    void SetFTPOnly(bool ftpOnly) { m_bFTPOnly = ftpOnly; }
    bool FTPOnly() const { return m_bFTPOnly; }
    // Accepted and without effect.
    void SetRequest(CRemoteFile* request) { (void)request; }

    bool IsConnected() const { return m_pConnection != nullptr; }
    const CRemoteConnectionArray& GetConnections() const { return m_arrConnections; }
    // The chosen file's address (https:// for an HTTP site, ftp:// or
    // ftps:// for an FTP site), without credentials.
    std::string GetUrl() const;
    bool IsImplicitTls() const { return m_bImplicitTls; }

    // The result, read after OK.
    std::string m_strServer;
    std::string m_strDirectory;
    std::string m_strFileName;
    std::string m_strPassword;
    std::string m_strUserID;
    int m_nPort = 21;
    int m_bPassive = 0;
    int m_bAnonymous = 1;
    int m_bSavePassword = 0;
    int m_nSiteType = 0;   // 0 FTP, 1 HTTP

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

    void OnFtp();
    void OnHttp();
    void OnAnonymousLogin();
    void OnConnect();
    void OnEditchangeServer();
    void OnServerChanged();
    void OnClickLstfile();
    void OnDblclkLstfile();

private:
    void AddServerToList();
    // The server field, when it holds a whole address, split into the
    // fields; false (the error shown) for a scheme the dialog does not speak.
    bool TakeAddress(bool bFtpOnly);
    void UpdateControls(const CRemoteConnection* entry);
    void LoadListOfFiles(const remotelisting::CListing& listing);
    // Goes into the folder on the server and lists it; false (error shown)
    // when it cannot.
    bool ChangeFolder(const std::string& folder);
    void ShowError(const std::string& what, const std::string& why);
    void Disconnect();
    // Unsaved passwords do not outlive the dialog's run.
    void ForgetUnsavedPasswords();
    void SetStatus(const std::string& text);
    int SelectedRow() const;

    std::string m_strExtension;
    std::string m_strTitle;
    CButton m_btnConnect;
    CListCtrl m_lstFiles;
    CComboBox m_ctlServerCombo;
    CButton m_btnAnonymous;
    CButton m_btnSavePassword;
    CButton m_btnPassive;
    bool m_bFTPOnly = false;
    CFont m_fontBold;
    std::unique_ptr<CRemoteFtpSession> m_pConnection;
    CImageList m_imageList;
    CRemoteConnectionArray m_arrConnections;
    bool m_bImplicitTls = false;
    // The row of the last click or double click.
    int m_nClickedRow = -1;
    // The server's name of each row, as it sent it.
    std::vector<std::string> m_rawNames;
};
