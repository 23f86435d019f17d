/*
 * Lets the user pick a file on an FTP or web site and builds its URL. Connecting reads the fields
 * into the members, splits a full address into its parts, opens a libcurl session and fills the
 * list view from the folder listing; double clicks then walk the folders or accept a file. Several
 * handlers read the controls back into the members, so changed members have to be written out
 * before those run. The remembered servers match the combo box row for row. Passwords not marked
 * for saving are wiped from them when the dialog closes.
 */
#include "widgetkit/FileFromRemoteSiteDlg.h"

#include "platform/curlcalls/transferpolicy.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"
#include "platform/ui/shellinfo.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/WinDateTime.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr char kSource[] = "RemoteFileDlg";
constexpr DWORD kFileAttributeDirectory = 0x10;
// The Windows styles of the template that the window layer has no name for.
constexpr DWORD kEtchedVertical = 0x11;
constexpr DWORD kEtchedHorizontal = 0x10;
constexpr DWORD kDropDown = 0x0002;
constexpr DWORD kNumbersOnly = 0x2000;
constexpr DWORD kClipSiblings = 0x04000000;

void Assert(const char* expression, int line)
{
    _brassert_(expression, kSource, line);
}

// clear alone only sets the length to zero and can leave the characters in the buffer, so they are
// overwritten first.
void Wipe(std::string& secret)
{
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The path as a URL's: bytes outside the unreserved set and '/' escaped.
std::string EscapePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    // Taken as unsigned so that bytes from 0x80 up still give table indexes from 0 to 15: 0xE9
    // becomes %E9, a space %20. A '%' is escaped too, so the path has to come in unescaped.
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '/') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

// An IPv6 address gets the brackets a URL needs, ::1 becoming [::1]; one that has them already and
// a plain name pass unchanged. An empty host has no colon, so front is not called on it.
std::string HostPart(const std::string& host)
{
    return host.find(':') != std::string::npos && host.front() != '[' ? "[" + host + "]" : host;
}

// The folder a 257 reply names: the text between its quotes, "" doubled.
bool ReadFolderReply(const std::string& replies, std::string& folder)
{
    // The last 257 counts, since the PWD sent after the listing is answered last. The newline in
    // the pattern keeps a 257 inside a line from matching; a reply at the very start has none
    // before it and is tested apart.
    std::size_t at = replies.rfind("\n257 ");
    if (at == std::string::npos) {
        if (replies.rfind("257 ", 0) != 0)
            return false;
        at = 0;
    } else {
        ++at;
    }
    const std::size_t open = replies.find('"', at);
    const std::size_t lineEnd = replies.find('\n', at);
    if (open == std::string::npos || open > lineEnd)
        return false;
    std::string text;
    for (std::size_t i = open + 1; i < replies.size() && i < lineEnd; ++i) {
        // The reply text "/a ""b""" gives /a "b": a doubled quote is one character, and the first
        // single one ends the name. Without an end quote the function fails and folder keeps its
        // value.
        if (replies[i] == '"') {
            if (i + 1 < replies.size() && replies[i + 1] == '"') {
                text += '"';
                ++i;
                continue;
            }
            folder = text;
            return true;
        }
        text += replies[i];
    }
    return false;
}

// Serves libcurl as both body and header callback, with user pointing at the string to fill. It
// only appends, so a caller that tries again has to empty the string first. Returning less than it
// was given makes libcurl stop the transfer with an error.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* text = static_cast<std::string*>(user);
    // A listing of a folder of any size; a runaway server is cut off.
    if (text->size() > (256u << 20))
        return 0;
    text->append(data, size * count);
    return size * count;
}

std::string ModifiedText(const remotelisting::CEntry& entry)
{
    if (!entry.bHasTime)
        return {};
    const COleDateTime& t = entry.modified;
    CTime time;
    try {
        time = CTime(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
    } catch (const CAtlException&) {
        return {};
    }
    return WinDateTime::GetDate(CDate(t), 0) + " " + WinDateTime::GetTime(time);
}

}  // namespace

// --- Remembered servers ----------------------------------------------------------

CRemoteConnection::~CRemoteConnection()
{
    ForgetPassword();
}

void CRemoteConnection::ForgetPassword()
{
    Wipe(m_strPassword);
}

CRemoteConnection* CRemoteConnectionArray::GetAt(int index) const
{
    return index >= 0 && index < GetSize() ? m_entries[static_cast<std::size_t>(index)].get() : nullptr;
}

// The array owns its entries through pointers, so an address from GetAt or FindConnection stays
// good while others are inserted, until its own entry is removed.
void CRemoteConnectionArray::InsertAt(int index, std::unique_ptr<CRemoteConnection> entry)
{
    index = std::clamp(index, 0, GetSize());
    m_entries.insert(m_entries.begin() + index, std::move(entry));
}

void CRemoteConnectionArray::RemoveAt(int index)
{
    if (index >= 0 && index < GetSize())
        m_entries.erase(m_entries.begin() + index);
}

CRemoteConnection* CRemoteConnectionArray::FindConnection(const std::string& server) const
{
    for (const auto& entry : m_entries) {
        if (entry->m_strServer == server)
            return entry.get();
    }
    return nullptr;
}

// --- Addresses -------------------------------------------------------------------

bool ParseRemoteAddress(const std::string& text, CRemoteAddress& address)
{
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0)
        return false;
    // Filled apart and copied out at the end, so a refused text leaves the caller's address
    // untouched.
    CRemoteAddress parsed;
    parsed.scheme = text.substr(0, schemeEnd);
    for (char& c : parsed.scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!std::isalpha(static_cast<unsigned char>(parsed.scheme[0])))
        return false;
    const std::string rest = text.substr(schemeEnd + 3);
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    parsed.path = slash == std::string::npos ? "" : rest.substr(slash);
    // The last '@' ends the credentials: a password may hold one.
    const std::size_t at = authority.rfind('@');
    // From u:p@x@host:990 this takes the user u and the password p@x and leaves host:990. Only the
    // first colon splits, so the password may hold colons as well.
    if (at != std::string::npos) {
        const std::string credentials = authority.substr(0, at);
        const std::size_t colon = credentials.find(':');
        parsed.user = credentials.substr(0, colon);
        if (colon != std::string::npos)
            parsed.password = credentials.substr(colon + 1);
        parsed.bHasUser = !parsed.user.empty();
        authority.erase(0, at + 1);
    }
    std::string port;
    // In brackets the colons belong to the host, and only a colon right after the closing bracket
    // starts a port. Elsewhere the last colon does, so an IPv6 host has to be written with
    // brackets.
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        parsed.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return false;
            port = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            port = authority.substr(colon + 1);
    }
    if (parsed.host.empty() || parsed.host.find_first_of(" \t\r\n\\@") != std::string::npos)
        return false;
    // A colon with nothing after it counts as no port. At most five digits keep atoi within an
    // int: 99999 can still be read and is then refused by the range test.
    if (!port.empty()) {
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
        parsed.port = std::atoi(port.c_str());
        if (parsed.port < 1 || parsed.port > 65535)
            return false;
    }
    address = parsed;
    return true;
}

// --- The FTP session -------------------------------------------------------------

CRemoteFtpSession::CRemoteFtpSession(const CLogin& login) : m_login(login) {}

CRemoteFtpSession::~CRemoteFtpSession()
{
    curlcalls::easy_cleanup(static_cast<CURL*>(m_pHandle));
    Wipe(m_login.password);
}

// An empty folder means the one the login lands in. The path /pub/my docs becomes
// %2Fpub/my%20docs/, and docs becomes docs/. The escaped slash makes the path start from the
// server's root instead of the login folder, and the slash at the end tells libcurl that a folder
// is meant, not a file.
std::string CRemoteFtpSession::FolderUrl(const std::string& folder) const
{
    std::string url = std::string(m_login.bImplicitTls ? "ftps://" : "ftp://") + HostPart(m_login.server) + "/";
    if (folder.empty())
        return url;
    // One CWD to the whole folder, from the root when it is absolute.
    std::string path = folder;
    if (path.back() != '/')
        path += '/';
    if (path.front() == '/')
        return url + "%2F" + EscapePath(path.substr(1));
    return url + EscapePath(path);
}

// Runs one request on the session's handle, which is opened on the first call and then reused, so
// that libcurl can keep the connection. body and replies are appended to and not cleared here;
// error is set only on failure.
bool CRemoteFtpSession::Perform(const std::string& url, const char* command, bool bNoBody, std::string& body,
                                std::string& replies, std::string& error)
{
    CURL* e = static_cast<CURL*>(m_pHandle);
    if (!e) {
        curlcalls::CTransferPolicy policy;
        policy.protocols = "ftp,ftps";
        policy.bRequireTls = true;
        policy.port = static_cast<unsigned short>(m_login.port);
        policy.user = m_login.user;
        policy.password = m_login.password;
        e = curlcalls::OpenPolicyHandle(url, policy);
        if (!e) {
            error = curlcalls::WhyNotLoaded();
            return false;
        }
        m_pHandle = e;
        curlcalls::easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
        // Active mode: with "-" libcurl offers the machine's own address for the server to connect
        // back to.
        if (!m_login.bPassive)
            curlcalls::easy_setopt(e, CURLOPT_FTPPORT, "-");
        curlcalls::easy_setopt(e, CURLOPT_WRITEFUNCTION, &Collect);
        curlcalls::easy_setopt(e, CURLOPT_HEADERFUNCTION, &Collect);
    }
    curlcalls::easy_setopt(e, CURLOPT_URL, url.c_str());
    curlcalls::easy_setopt(e, CURLOPT_NOBODY, bNoBody ? 1L : 0L);
    curlcalls::easy_setopt(e, CURLOPT_CUSTOMREQUEST, command);
    // These point at the caller's strings, so they hold only for this one transfer and are set
    // again before the next.
    curlcalls::easy_setopt(e, CURLOPT_WRITEDATA, &body);
    curlcalls::easy_setopt(e, CURLOPT_HEADERDATA, &replies);
    // PWD after a listing brings the 257 reply from which ListFolder learns the folder's name.
    curl_slist* pAfter = bNoBody ? nullptr : curlcalls::slist_append(nullptr, "PWD");
    curlcalls::easy_setopt(e, CURLOPT_POSTQUOTE, pAfter);
    const CURLcode code = curlcalls::easy_perform(e);
    // The handle keeps the list's address without copying it, so it has to let go before the list
    // is freed.
    curlcalls::easy_setopt(e, CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
    curlcalls::slist_free_all(pAfter);
    if (code != CURLE_OK) {
        // The reason only: the server's own text is not shown as ours.
        error = curlcalls::easy_strerror(code);
        return false;
    }
    return true;
}

// Logs in without listing anything; the folder returned is the one the server puts the user in, or
// / when libcurl knows none.
bool CRemoteFtpSession::Connect(std::string& folder, std::string& error)
{
    std::string body;
    std::string replies;
    if (!Perform(FolderUrl({}), nullptr, true, body, replies, error))
        return false;
    char* entry = nullptr;
    curlcalls::easy_getinfo(static_cast<CURL*>(m_pHandle), CURLINFO_FTP_ENTRY_PATH, &entry);
    folder = entry ? entry : "/";
    return true;
}

// folder goes in as asked for and comes out as the server names it; without a readable 257 reply
// it stays as given. listing is replaced only on success.
bool CRemoteFtpSession::ListFolder(std::string& folder, remotelisting::CListing& listing, std::string& error)
{
    const std::string url = FolderUrl(folder);
    std::string body;
    std::string replies;
    bool bDone = false;
    if (m_bMlsd) {
        bDone = Perform(url, "MLSD", false, body, replies, error);
        long reply = 0;
        curlcalls::easy_getinfo(static_cast<CURL*>(m_pHandle), CURLINFO_RESPONSE_CODE, &reply);
        // A server without MLSD says so with a 500 reply; it gets LIST.
        if (!bDone && reply >= 500 && reply <= 504) {
            // Remembered for the session, so later folders go straight to LIST. What the failed
            // try collected is dropped, because Collect would append the new listing to it.
            m_bMlsd = false;
            body.clear();
            replies.clear();
        }
    }
    const bool bMlsd = m_bMlsd;
    if (!bMlsd)
        bDone = Perform(url, "LIST", false, body, replies, error);
    if (!bDone)
        return false;
    std::string shown;
    if (ReadFolderReply(replies, shown))
        folder = shown;
    listing = remotelisting::ParseListing(body, bMlsd, std::time(nullptr));
    if (listing.nUnreadable > 0)
        _brtrace_("Remote listing: %d lines no parser reads were left out\n", listing.nUnreadable);
    return true;
}

// --- The dialog ------------------------------------------------------------------

CFileFromRemoteSiteDlg::CFileFromRemoteSiteDlg(CWnd* parent) : CDialog(kTemplateId, parent) {}

CFileFromRemoteSiteDlg::~CFileFromRemoteSiteDlg()
{
    m_pConnection.reset();
    Wipe(m_strPassword);
}

void CFileFromRemoteSiteDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kConnectId, m_btnConnect);
    DDX_Control(exchange, kFilesId, m_lstFiles);
    DDX_Control(exchange, kServerId, m_ctlServerCombo);
    DDX_Control(exchange, kAnonymousId, m_btnAnonymous);
    DDX_Control(exchange, kSavePasswordId, m_btnSavePassword);
    DDX_Control(exchange, kPassiveId, m_btnPassive);
    DDX_Text(exchange, kServerId, m_strServer);
    DDX_Text(exchange, kDirectoryId, m_strDirectory);
    DDX_Text(exchange, kFileNameId, m_strFileName);
    DDX_Text(exchange, kPasswordId, m_strPassword);
    DDX_Text(exchange, kUserIdId, m_strUserID);
    // The port goes through text, and bad input quietly falls back: 990 is taken, while an empty
    // field, 12a, 0 or 70000 gives 21.
    std::string port = std::to_string(m_nPort);
    DDX_Text(exchange, kPortId, port);
    if (exchange->m_bSaveAndValidate) {
        const int value = port.find_first_not_of("0123456789") == std::string::npos && !port.empty() &&
                                  port.size() <= 5
                              ? std::atoi(port.c_str())
                              : 0;
        m_nPort = value >= 1 && value <= 65535 ? value : 21;
    }
    DDX_Check(exchange, kPassiveId, m_bPassive);
    DDX_Check(exchange, kAnonymousId, m_bAnonymous);
    DDX_Check(exchange, kSavePasswordId, m_bSavePassword);
    // Stores the position in the radio group: 0 for FTP, 1 for HTTP, the value TakeAddress and
    // GetUrl work with.
    DDX_Radio(exchange, kFtpId, m_nSiteType);
}

BOOL CFileFromRemoteSiteDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    LOGFONTA font {};
    // The labels get a bold copy of the dialog's font. SetFont does not copy it, so the font is a
    // member and outlasts this method.
    if (GetFont() && ::GetObjectA(GetFont(), sizeof font, &font) == sizeof font) {
        font.lfWeight = 700;
        if (m_fontBold.CreateFontIndirect(&font)) {
            for (UINT id : {1650u, 1036u, 1651u, 1652u, 1032u, 1653u, 1654u, 1655u, 1335u, 1336u}) {
                if (CWnd* label = GetDlgItem(id))
                    label->SetFont(static_cast<HFONT>(m_fontBold.GetSafeHandle()));
            }
        }
    }
    if (m_bFTPOnly) {
        if (CWnd* http = GetDlgItem(kHttpId))
            http->EnableWindow(FALSE);
    }
    m_lstFiles.EnableWindow(FALSE);
    m_pConnection.reset();
    // OnOK and OnCancel delete the image list, so a second run makes a new one.
    if (!m_imageList.IsCreated() && !m_imageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 10))
        _brtrace_("Fail to create item icons!\n");
    m_lstFiles.SetImageList(&m_imageList, LVSIL_SMALL);
    m_lstFiles.ModifyStyle(0, kClipSiblings);
    m_lstFiles.SetExtendedStyle(m_lstFiles.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    CRect client;
    m_lstFiles.GetClientRect(&client);
    const int width = client.Width() - ::GetSystemMetrics(SM_CXVSCROLL);
    if (m_lstFiles.GetColumnCount() == 0) {
        m_lstFiles.InsertColumn(0, "Name", LVCFMT_LEFT, width / 2);
        m_lstFiles.InsertColumn(1, "Size", LVCFMT_RIGHT, width / 4);
        m_lstFiles.InsertColumn(2, "Modified", LVCFMT_LEFT, width / 4);
    }
    // The members have to reach the controls before OnAnonymousLogin, which reads the controls
    // back; the other way round the template's texts would replace what the caller set.
    UpdateData(FALSE);
    OnAnonymousLogin();
    SetWindowText(m_strTitle);
    // Filled in array order, and the combo box has no sort style, because OnServerChanged uses the
    // row number as the index into m_arrConnections.
    m_ctlServerCombo.ResetContent();
    for (int i = 0; i < m_arrConnections.GetSize(); ++i)
        m_ctlServerCombo.AddString(m_arrConnections.GetAt(i)->m_strServer.c_str());
    m_ctlServerCombo.SetCurSel(-1);
    m_ctlServerCombo.SetWindowText(m_strServer);
    return TRUE;
}

BOOL CFileFromRemoteSiteDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kFtpId:
            CDialog::OnCommand(wParam, lParam);
            OnFtp();
            return TRUE;
        case kHttpId:
            CDialog::OnCommand(wParam, lParam);
            OnHttp();
            return TRUE;
        case kAnonymousId:
            CDialog::OnCommand(wParam, lParam);
            OnAnonymousLogin();
            return TRUE;
        case kConnectId:
            OnConnect();
            return TRUE;
        case ID_HELP:
            return TRUE;
        default:
            break;
        }
    }
    if (id == kServerId && code == CBN_EDITCHANGE) {
        OnEditchangeServer();
        return TRUE;
    }
    if (id == kServerId && code == CBN_SELCHANGE) {
        OnServerChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CFileFromRemoteSiteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == kFilesId && (header->code == NM_CLICK || header->code == NM_DBLCLK)) {
            m_nClickedRow = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
            if (header->code == NM_CLICK)
                OnClickLstfile();
            else
                OnDblclkLstfile();
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CFileFromRemoteSiteDlg::OnFtp()
{
    m_btnConnect.EnableWindow(TRUE);
    m_btnPassive.EnableWindow(TRUE);
}

void CFileFromRemoteSiteDlg::OnHttp()
{
    m_btnConnect.EnableWindow(FALSE);
    m_btnPassive.EnableWindow(FALSE);
}

// Brings the login fields in line with the Anonymous box. It first reads the controls into the
// members, so a member changed before the call is lost unless its control was written too. For an
// anonymous login, user and password are emptied in both places.
void CFileFromRemoteSiteDlg::OnAnonymousLogin()
{
    UpdateData(TRUE);
    const BOOL enable = m_bAnonymous ? FALSE : TRUE;
    if (m_bAnonymous) {
        m_bSavePassword = 0;
        Wipe(m_strPassword);
        m_strUserID.clear();
        SetDlgItemText(kPasswordId, "");
        SetDlgItemText(kUserIdId, "");
        m_btnSavePassword.SetCheck(BST_UNCHECKED);
    }
    for (UINT id : {kSavePasswordId, kPasswordId, kUserIdId, 1656u, 1657u}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

// Remembers the current settings under the server's name. A known name is updated where it stands;
// a new one goes to the top, and past kMost the bottom one drops out. The array and the combo box
// change together, as their rows have to match. Without a window only the array changes.
void CFileFromRemoteSiteDlg::AddServerToList()
{
    if (m_strServer.empty())
        return;
    auto fill = [this](CRemoteConnection& entry) {
        entry.m_strUserID = m_strUserID;
        // Wiped before the assignment, since a shorter password could leave the tail of the old
        // one in the buffer.
        entry.ForgetPassword();
        // Kept for now even when it is not to be saved; ForgetUnsavedPasswords drops it as the
        // dialog closes.
        entry.m_strPassword = m_strPassword;
        entry.m_bSavePassword = m_bSavePassword != 0;
        entry.m_bAnonymous = m_bAnonymous != 0;
        entry.m_nPort = m_nPort;
        entry.m_bPassive = m_bPassive != 0;
        entry.m_strDirectory = m_strDirectory;
        entry.m_bImplicitTls = m_bImplicitTls;
    };
    if (CRemoteConnection* entry = m_arrConnections.FindConnection(m_strServer)) {
        fill(*entry);
        return;
    }
    auto entry = std::make_unique<CRemoteConnection>();
    entry->m_strServer = m_strServer;
    fill(*entry);
    m_arrConnections.InsertAt(0, std::move(entry));
    const bool bWindow = m_ctlServerCombo.GetSafeHwnd() != nullptr;
    if (bWindow)
        m_ctlServerCombo.InsertString(0, m_strServer.c_str());
    if (m_arrConnections.GetSize() > CRemoteConnectionArray::kMost) {
        if (bWindow && m_ctlServerCombo.GetCount() != CRemoteConnectionArray::kMost + 1)
            Assert("m_ctlServerCombo.GetCount() == 21", __LINE__);
        m_arrConnections.RemoveAt(m_arrConnections.GetSize() - 1);
        if (bWindow)
            m_ctlServerCombo.DeleteString(m_ctlServerCombo.GetCount() - 1);
    }
    // The combo box's own text stays what was typed.
    if (bWindow)
        m_ctlServerCombo.SetWindowText(m_strServer);
}

// Takes over an entry, or with null keeps the members, and writes them to the controls. The server
// field is not written: the closing OnAnonymousLogin reads it back into m_strServer, so a caller
// that changed m_strServer has to run UpdateData(FALSE) first, as TakeAddress does.
void CFileFromRemoteSiteDlg::UpdateControls(const CRemoteConnection* entry)
{
    if (entry) {
        m_bAnonymous = entry->m_bAnonymous ? 1 : 0;
        if (entry->m_bAnonymous) {
            m_bSavePassword = 0;
            m_strUserID.clear();
            Wipe(m_strPassword);
        } else {
            m_bSavePassword = entry->m_bSavePassword ? 1 : 0;
            m_strUserID = entry->m_strUserID;
            Wipe(m_strPassword);
            // An entry may still hold an unsaved password while the dialog is open; it is not
            // filled in again.
            if (entry->m_bSavePassword)
                m_strPassword = entry->m_strPassword;
        }
        m_nPort = entry->m_nPort;
        m_strDirectory = entry->m_strDirectory;
        m_bPassive = entry->m_bPassive ? 1 : 0;
        m_bImplicitTls = entry->m_bImplicitTls;
    }
    m_btnAnonymous.SetCheck(m_bAnonymous ? BST_CHECKED : BST_UNCHECKED);
    m_btnSavePassword.SetCheck(m_bSavePassword ? BST_CHECKED : BST_UNCHECKED);
    m_btnPassive.SetCheck(m_bPassive ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(kUserIdId, m_strUserID);
    SetDlgItemText(kPasswordId, m_strPassword);
    SetDlgItemText(kDirectoryId, m_strDirectory);
    SetDlgItemText(kPortId, std::to_string(m_nPort));
    OnAnonymousLogin();
}

void CFileFromRemoteSiteDlg::OnEditchangeServer()
{
    const std::string server = m_ctlServerCombo.GetWindowText();
    UpdateControls(m_arrConnections.FindConnection(server));
}

void CFileFromRemoteSiteDlg::OnServerChanged()
{
    UpdateControls(m_arrConnections.GetAt(m_ctlServerCombo.GetCurSel()));
}

void CFileFromRemoteSiteDlg::SetStatus(const std::string& text)
{
    SetDlgItemText(kStatusId, text);
}

void CFileFromRemoteSiteDlg::ShowError(const std::string& what, const std::string& why)
{
    ::AfxMessageBox((what + "\n" + why).c_str(), MB_OK | MB_ICONERROR);
}

void CFileFromRemoteSiteDlg::Disconnect()
{
    m_lstFiles.DeleteAllItems();
    m_lstFiles.EnableWindow(FALSE);
    m_pConnection.reset();
    m_btnConnect.SetWindowText("&Connect");
}

// One button opens and closes: with a session open it disconnects and empties the directory.
// Otherwise the address is split, the session logs in and the first folder is listed. A failed
// login leaves m_pConnection null, as the local session ends with the method.
void CFileFromRemoteSiteDlg::OnConnect()
{
    UpdateData(TRUE);
    AddServerToList();
    if (m_pConnection) {
        Disconnect();
        m_strDirectory.clear();
        UpdateControls(nullptr);
        return;
    }
    if (m_strServer.empty())
        return;
    if (!TakeAddress(true))
        return;
    SetStatus("Connecting to " + m_strServer);
    CRemoteFtpSession::CLogin login;
    login.server = m_strServer;
    login.port = m_nPort;
    if (!m_bAnonymous) {
        login.user = m_strUserID;
        login.password = m_strPassword;
    }
    login.bPassive = m_bPassive != 0;
    login.bImplicitTls = m_bImplicitTls;
    auto session = std::make_unique<CRemoteFtpSession>(login);
    Wipe(login.password);
    std::string loginFolder;
    std::string error;
    if (!session->Connect(loginFolder, error)) {
        SetStatus("");
        ShowError("Cannot connect to " + m_strServer + ".", error);
        return;
    }
    m_pConnection = std::move(session);
    m_lstFiles.EnableWindow(TRUE);
    m_btnConnect.SetWindowText("&Close");
    if (m_strDirectory.empty())
        m_strDirectory = loginFolder;
    // A folder that cannot be opened has been reported by ChangeFolder; the connection stays open.
    ChangeFolder(m_strDirectory);
    UpdateData(FALSE);
    UpdateControls(nullptr);
    SetStatus("");
}

// Splits a full address in the server field into the single fields; a plain server name passes
// with true and changes nothing. False means the scheme is not accepted and the user has been
// told. Since m_strServer becomes the bare host, a second call finds no scheme and does nothing.
bool CFileFromRemoteSiteDlg::TakeAddress(bool bFtpOnly)
{
    CRemoteAddress address;
    if (!ParseRemoteAddress(m_strServer, address))
        return true;
    const bool bFtp = address.scheme == "ftp" || address.scheme == "ftps";
    if (bFtpOnly ? !bFtp : !bFtp && address.scheme != "http" && address.scheme != "https") {
        ShowError("Cannot connect to " + address.host + ".",
                  bFtpOnly ? "Only FTP sites can be browsed." : "The address is not one of an FTP or HTTP site.");
        return false;
    }
    m_strServer = address.host;
    m_strDirectory = address.path;
    m_strUserID = address.user;
    Wipe(m_strPassword);
    m_strPassword = address.password;
    m_bImplicitTls = address.scheme == "ftps";
    // Without a port in the address, ftps takes 990, where TLS starts at once, and ftp takes 21.
    m_nPort = address.port ? address.port : (m_bImplicitTls ? 990 : 21);
    m_bAnonymous = address.bHasUser ? 0 : 1;
    if (!bFtp) {
        m_nSiteType = 1;
        const std::size_t slash = address.path.rfind('/');
        // For a web address the path /docs/a.txt gives the file a.txt and the directory /docs/. A
        // path that ends in a slash names no file and stays whole as the directory.
        if (slash != std::string::npos && slash + 1 < address.path.size()) {
            m_strFileName = address.path.substr(slash + 1);
            m_strDirectory = address.path.substr(0, slash + 1);
        }
    }
    UpdateData(FALSE);
    UpdateControls(nullptr);
    return true;
}

// The directory and the rows change only once the listing has arrived, so a failure leaves the old
// view in place.
bool CFileFromRemoteSiteDlg::ChangeFolder(const std::string& folder)
{
    if (!m_pConnection)
        return false;
    std::string shown = folder;
    remotelisting::CListing listing;
    std::string error;
    if (!m_pConnection->ListFolder(shown, listing, error)) {
        ShowError("Cannot open the directory " + remotelisting::ShownName(folder) + ".", error);
        return false;
    }
    // Set before LoadListOfFiles, which looks at m_strDirectory to decide on the parent row.
    m_strDirectory = shown;
    SetDlgItemText(kDirectoryId, m_strDirectory);
    LoadListOfFiles(listing);
    return true;
}

// Rebuilds the rows with the folders above the files. m_rawNames holds the server's name for a row
// at the same index, so an insertion is made in both; the parent row gets an empty name there. The
// item data tells parent, folder and file apart.
void CFileFromRemoteSiteDlg::LoadListOfFiles(const remotelisting::CListing& listing)
{
    m_lstFiles.DeleteAllItems();
    m_rawNames.clear();
    // Takes out all pictures, which would otherwise pile up with each folder opened.
    if (m_imageList.IsCreated())
        m_imageList.Remove(-1);
    SHFILEINFOA info;
    ::SHGetFileInfoA("Directory", kFileAttributeDirectory, &info, sizeof info,
                     SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    // Without a shell there is no folder picture; the rows still show.
    const int directoryImage = info.hIcon ? m_imageList.Add(info.hIcon) : -1;
    // The image list holds its own copy, and the icon the shell returned is the caller's to
    // destroy.
    if (info.hIcon)
        ::DestroyIcon(info.hIcon);
    int row = 0;
    // The root / has nothing above it, so it gets no parent row.
    if (m_strDirectory.size() > 1) {
        HICON parent = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kParentIcon));
        const int parentImage = parent ? m_imageList.Add(parent) : -1;
        m_lstFiles.InsertItem(0, ". .          ", parentImage);
        m_lstFiles.SetItemData(0, kParentRow);
        m_rawNames.emplace_back();
        row = 1;
    }
    for (const remotelisting::CEntry& entry : listing.entries) {
        const std::string name = remotelisting::ShownName(entry.name);
        int at = 0;
        if (entry.bDirectory) {
            // row counts only the parent and the folders, so a folder pushes files already listed
            // down. Below a parent row, the entries a.txt, docs, b.txt, src end up as docs, src,
            // a.txt, b.txt.
            at = m_lstFiles.InsertItem(row++, name.c_str(), directoryImage);
            m_rawNames.insert(m_rawNames.begin() + at, entry.name);
            m_lstFiles.SetItemData(at, kDirectoryRow);
            m_lstFiles.SetItemText(at, 1, "<DIR>");
        } else {
            SHFILEINFOA fileInfo;
            ::SHGetFileInfoA(name.c_str(), FILE_ATTRIBUTE_NORMAL, &fileInfo, sizeof fileInfo,
                             SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
            const int image = fileInfo.hIcon ? m_imageList.Add(fileInfo.hIcon) : -1;
            if (fileInfo.hIcon)
                ::DestroyIcon(fileInfo.hIcon);
            at = m_lstFiles.InsertItem(m_lstFiles.GetItemCount(), name.c_str(), image);
            m_rawNames.push_back(entry.name);
            m_lstFiles.SetItemData(at, kFileRow);
            m_lstFiles.SetItemText(at, 1, entry.bHasSize ? remotelisting::FormatSize(entry.size).c_str() : "");
        }
        m_lstFiles.SetItemText(at, 2, ModifiedText(entry).c_str());
    }
}

// The last click may have hit no row, and its number may lie past the end of a list loaded since;
// both give -1.
int CFileFromRemoteSiteDlg::SelectedRow() const
{
    return m_nClickedRow >= 0 && m_nClickedRow < m_lstFiles.GetItemCount() ? m_nClickedRow : -1;
}

void CFileFromRemoteSiteDlg::OnClickLstfile()
{
    SetStatus("");
    const int row = SelectedRow();
    if (row >= 0 && m_lstFiles.GetItemData(row) == kFileRow) {
        m_strFileName = m_lstFiles.GetItemText(row, 0);
        SetDlgItemText(kFileNameId, m_strFileName);
    }
}

void CFileFromRemoteSiteDlg::OnDblclkLstfile()
{
    SetStatus("");
    const int row = SelectedRow();
    if (row < 0)
        return;
    const DWORD_PTR data = m_lstFiles.GetItemData(row);
    if (data == kFileRow) {
        m_strFileName = m_lstFiles.GetItemText(row, 0);
        // OnOK reads the fields again, so the name has to be in its control first.
        SetDlgItemText(kFileNameId, m_strFileName);
        OnOK();
        return;
    }
    std::string folder = m_strDirectory;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (data == kParentRow) {
        // From /pub/docs/ the slash at the end goes first, then the last name, which leaves /pub.
        // From /pub the slash found is at 0, which gives the root. Untrimmed, the search would
        // find the slash at the end and stay in the same folder.
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::size_t slash = folder.rfind('/');
        if (slash == std::string::npos) {
            Assert("0", __LINE__);
            return;
        }
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    } else {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        // The row shows the name escaped when it is not UTF-8: the server's
        // own bytes are the ones to ask for.
        folder += m_rawNames[static_cast<std::size_t>(row)];
    }
    ChangeFolder(folder);
}

void CFileFromRemoteSiteDlg::OnOK()
{
    UpdateData(TRUE);
    if (m_strServer.empty()) {
        ::AfxMessageBox("Please, specify server name");
        return;
    }
    // A whole address typed without connecting gives its parts too.
    if (!TakeAddress(false))
        return;
    UpdateData(FALSE);
    if (m_strFileName.empty()) {
        ::AfxMessageBox("Please, specify file name");
        return;
    }
    // A name picked in the listing is the server's, also where it shows
    // escaped.
    for (int row = 0; row < m_lstFiles.GetItemCount(); ++row) {
        if (m_lstFiles.GetItemData(row) == kFileRow && m_lstFiles.GetItemText(row, 0) == m_strFileName) {
            m_strFileName = m_rawNames[static_cast<std::size_t>(row)];
            break;
        }
    }
    // The name report with the extension .txt becomes report.txt; the extension has to bring its
    // own dot, and a name with a dot anywhere is left alone.
    if (m_strFileName.find('.') == std::string::npos)
        m_strFileName += m_strExtension;
    m_imageList.DeleteImageList();
    // Has to come before ForgetUnsavedPasswords, as it stores the typed password in the entry
    // whether or not it is to be saved.
    AddServerToList();
    ForgetUnsavedPasswords();
    // Not CDialog::OnOK, which would read the controls once more and put the shown file name back
    // over the server's name and the added extension.
    EndDialog(IDOK);
}

void CFileFromRemoteSiteDlg::OnCancel()
{
    m_imageList.DeleteImageList();
    // Connecting may already have stored a password that is not to be saved.
    ForgetUnsavedPasswords();
    CDialog::OnCancel();
}

void CFileFromRemoteSiteDlg::ForgetUnsavedPasswords()
{
    for (int i = 0; i < m_arrConnections.GetSize(); ++i) {
        CRemoteConnection* entry = m_arrConnections.GetAt(i);
        if (!entry->m_bSavePassword)
            entry->ForgetPassword();
    }
}

// Works from the members, so it can be asked after the dialog has closed. The directory pub\docs
// and the file a b.txt give the path /pub/docs/a%20b.txt, whichever slashes were typed.
std::string CFileFromRemoteSiteDlg::GetUrl() const
{
    std::string folder = m_strDirectory;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.front() != '/')
        folder.insert(folder.begin(), '/');
    if (folder.back() != '/')
        folder += '/';
    const std::string path = EscapePath(folder + m_strFileName);
    if (m_nSiteType == 1)
        return "https://" + HostPart(m_strServer) + path;
    return std::string(m_bImplicitTls ? "ftps://" : "ftp://") + HostPart(m_strServer) + ":" +
           std::to_string(m_nPort) + path;
}

// Lays the controls out in pixels for the new client size: the list takes what is left to the
// right of the fixed fields, while the status line and the buttons stay at the bottom. A size
// message can come before the list is attached, so its window is checked first.
void CFileFromRemoteSiteDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (type != SIZE_RESTORED || !m_lstFiles.GetSafeHwnd())
        return;
    m_lstFiles.MoveWindow(299, 5, cx - 303, cy - 48);
    CWnd* vertical = GetDlgItem(1658);
    if (!vertical)
        return;
    vertical->MoveWindow(293, 0, 2, cy - 41);
    CWnd* horizontal = GetDlgItem(1659);
    if (!horizontal)
        return;
    horizontal->MoveWindow(6, cy - 40, cx - 8, 2);
    CWnd* status = GetDlgItem(kStatusId);
    if (!status)
        return;
    status->MoveWindow(5, cy - 33, cx - 250, 23);
    // The buttons are 73 wide with 5 between them, and the last one ends 7 from the right edge.
    const int xs[] = {cx - 236, cx - 158, cx - 80};
    const UINT ids[] = {IDOK, IDCANCEL, ID_HELP};
    for (int i = 0; i < 3; ++i) {
        CWnd* button = GetDlgItem(ids[i]);
        if (!button)
            return;
        button->MoveWindow(xs[i], cy - 33, 73, 24);
    }
}

namespace widgetkit {

// Describes the dialog in code and registers it under the number the constructor uses, so it has
// to run before the dialog is opened. Positions are dialog units, unlike the pixels in OnSize. The
// items' order is also the tab order.
void RegisterRemoteSiteTemplate(HMODULE module)
{
    using Dialog = CFileFromRemoteSiteDlg;
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    constexpr DWORD tab = child | WS_TABSTOP;
    constexpr UINT kNoId = 0xFFFF;
    DialogTemplate dialog = ModalTemplate(376, 281, "Open file from the remote site", "MS Sans Serif");
    // The thick frame lets the user resize the dialog, which OnSize answers.
    dialog.style |= WS_THICKFRAME;
    auto add = [&dialog](const char* cls, const char* text, UINT id, DWORD style, int x, int y, int cx, int cy) {
        dialog.items.emplace_back(cls, text, id, style, x, y, cx, cy);
    };
    // WS_GROUP here opens the radio group that DDX_Radio counts through, and the one on the combo
    // box closes it.
    add("Button", "FTP Site", Dialog::kFtpId, tab | WS_GROUP | BS_AUTORADIOBUTTON, 7, 7, 60, 10);
    add("Button", "HTTP Site", Dialog::kHttpId, tab | BS_AUTORADIOBUTTON, 75, 7, 60, 10);
    add("Static", "Server:", 1650, child, 7, 22, 60, 8);
    add("ComboBox", "", Dialog::kServerId, tab | WS_GROUP | kDropDown | WS_VSCROLL, 7, 32, 200, 80);
    add("Button", "Connect", Dialog::kConnectId, tab, 212, 31, 70, 14);
    add("Static", "The name of the server, or its whole address (ftps://user@host:port/folder).", 1656, child, 7,
        47, 275, 8);
    add("Button", "&Anonymous login", Dialog::kAnonymousId, tab | BS_AUTOCHECKBOX, 7, 60, 120, 10);
    add("Static", "Anonymous login needs neither a user ID nor a password.", kNoId, child, 130, 61, 155, 8);
    add("Static", "User ID", 1651, child, 7, 76, 60, 8);
    add("Edit", "", Dialog::kUserIdId, tab | WS_BORDER | ES_AUTOHSCROLL, 70, 74, 137, 12);
    add("Static", "Password", 1652, child, 7, 92, 60, 8);
    add("Edit", "", Dialog::kPasswordId, tab | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 70, 90, 137, 12);
    add("Static", "The user ID and password log onto the remote site; a blank password is asked for later.", 1657,
        child, 7, 105, 275, 16);
    add("Button", "&Save password", Dialog::kSavePasswordId, tab | BS_AUTOCHECKBOX, 7, 124, 120, 10);
    add("Static", "Keeps the password between connections.", kNoId, child, 130, 125, 155, 8);
    add("Static", "Port", 1653, child, 7, 140, 60, 8);
    add("Edit", "21", Dialog::kPortId, tab | WS_BORDER | kNumbersOnly, 70, 138, 40, 12);
    add("Button", "Passive Mode", Dialog::kPassiveId, tab | BS_AUTOCHECKBOX, 130, 139, 100, 10);
    add("Static", "Directory name", 1654, child, 7, 158, 80, 8);
    add("Edit", "", Dialog::kDirectoryId, tab | WS_BORDER | ES_AUTOHSCROLL, 7, 168, 275, 12);
    add("Static", "The directory to start in.", kNoId, child, 7, 182, 275, 8);
    add("Static", "File name", 1655, child, 7, 196, 80, 8);
    add("Edit", "", Dialog::kFileNameId, tab | WS_BORDER | ES_AUTOHSCROLL, 7, 206, 275, 12);
    add("Static", "The file to work with.", kNoId, child, 7, 220, 275, 8);
    add("SysListView32", "", Dialog::kFilesId, tab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
        200 + 96, 5, 75, 230);
    add("Static", "", Dialog::kStatusId, child, 5, 258, 200, 14);
    // The two dividing lines have numbers because OnSize looks them up to move them.
    add("Static", "", 1658, child | kEtchedVertical, 292, 0, 1, 250);
    add("Static", "", 1659, child | kEtchedHorizontal, 5, 252, 366, 1);
    AddOkCancelHelp(dialog, "&OK", 214, 260, 50, 14, 4);
    RegisterDialogTemplate(module, MAKEINTRESOURCE(Dialog::kTemplateId), dialog);
    RegisterIcon(module, MAKEINTRESOURCE(Dialog::kParentIcon));
}

}  // namespace widgetkit
