/*
 * Shows and edits a mail account through modal dialogs for its main properties, advanced options
 * and signature, and asks for a password in a fourth. The two account dialogs copy the account
 * into members, let the base OnInitDialog move these into the controls, then enable controls to
 * fit. On OK they read the controls back and call the account's setters only after every check has
 * passed. The signature and password dialogs work on strings that their caller supplies and reads.
 * Each constructor registers its dialog's template, once per process.
 */
#include "postoffice/AccountDialogs.h"

#include "corestore/mail/QBXMailAccount.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "widgetkit/WidgetKitModule.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <charconv>
#include <cstdio>
#include <mutex>
#include <set>
#include <strings.h>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEditStyle = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kCheckStyle = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr const char* kLocalAreaNetwork = CQBXMailAccount::kLocalAreaNetwork;
constexpr const char* kPleaseEnterPassword = "Please, enter password.";

std::string HelpAddress()
{
    return GetHelpSiteAddress() + "/software/help/email-setup.html";
}

// An id without a control is passed over, so callers need not test for it.
void Enable(CWnd& dialog, UINT id, bool on)
{
    if (CWnd* pControl = dialog.GetDlgItem(id))
        pControl->EnableWindow(on);
}

// A missing control, or one that is not a button, reads as unchecked.
bool IsChecked(CWnd& dialog, UINT id)
{
    auto* pButton = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    return pButton && pButton->GetCheck() == BST_CHECKED;
}

void Tell(CWnd& dialog, const std::string& text)
{
    ui::GetPrompt().MessageBox(dialog.GetSafeHwnd(), text, "Quillbox", MB_OK | MB_ICONEXCLAMATION);
}

// The whole number in the field, within [low, high]; else the user is told
// as the data exchange of a number field tells, the field gets the focus
// and nothing is read.
bool ReadNumber(CWnd& dialog, UINT id, const std::string& text, int low, int high, int& value)
{
    int number = 0;
    // Only spaces are trimmed, since from_chars skips no leading blanks itself: " 12 " gives 12,
    // while a tab makes the text invalid.
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    const auto [end, error] = std::from_chars(first, last, number);
    // Comparing end with last refuses trailing text: "12a" parses as 12 but stops at the letter. A
    // number too large for int comes back as an error, and a leading plus sign is not accepted.
    // For the range 0 to 100, "100" passes and "101" does not.
    if (first == last || error != std::errc() || end != last || number < low || number > high) {
        Tell(dialog, "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".");
        if (CWnd* pControl = dialog.GetDlgItem(id))
            pControl->SetFocus();
        return false;
    }
    // The caller's variable is written on success only, so after a refusal it still holds what it
    // had before.
    value = number;
    return true;
}

// Whether an interface that is up and, for the kind asked, either a
// point-to-point link or any other but the loopback, has an address.
bool AnyInterfaceUp(bool bPointToPoint, std::set<std::string>* pNames)
{
    // getifaddrs allocates the list and this function owns it. The loop has no early return, so
    // freeifaddrs is reached on every path after a successful call.
    ifaddrs* pList = nullptr;
    if (getifaddrs(&pList) != 0)
        return false;
    bool bFound = false;
    for (ifaddrs* p = pList; p; p = p->ifa_next) {
        // An entry may come without an address. The interface must be running as well as up, which
        // leaves out one that is enabled but has no link.
        if (!p->ifa_addr || !(p->ifa_flags & IFF_UP) || !(p->ifa_flags & IFF_RUNNING) ||
            (p->ifa_flags & IFF_LOOPBACK))
            continue;
        // Both sides are bool, so this skips entries of the other kind: with bPointToPoint false a
        // tunnel is skipped and an Ethernet card stays.
        if (((p->ifa_flags & IFF_POINTOPOINT) != 0) != bPointToPoint)
            continue;
        bFound = true;
        // getifaddrs gives an entry for each address, so one interface can turn up several times;
        // the set keeps its name once. This is also why the loop goes on after the first match.
        if (pNames && p->ifa_name)
            pNames->insert(p->ifa_name);
    }
    freeifaddrs(pList);
    return bFound;
}

}  // namespace

// Adds the names of running point-to-point links in the set's sorted order. Entries already in the
// box stay, which lets the caller put the local network first.
void ListActiveConnections(CComboBox& box)
{
    std::set<std::string> names;
    AnyInterfaceUp(true, &names);
    for (const std::string& name : names)
        box.AddString(name.c_str());
}

// The name only selects the kind of link to look for. The local network is satisfied by any
// running interface except the loopback; any other name needs a point-to-point link, whichever one
// it is.
bool IsConnectionAvailable(const std::string& name)
{
    if (name == kLocalAreaNetwork)
        return AnyInterfaceUp(false, nullptr) || AnyInterfaceUp(true, nullptr);
    return AnyInterfaceUp(true, nullptr);
}

// --- The account's properties ---------------------------------------------------------------------

CMailAccountPropertiesDlg::CMailAccountPropertiesDlg() : CMailAccountPropertiesDlg(nullptr) {}

// Registering in the constructor makes the template known before DoModal can look for it.
CMailAccountPropertiesDlg::CMailAccountPropertiesDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

// The member holds the password in plain text while the object lives, so it is handed to
// ClearSecret before the string is released.
CMailAccountPropertiesDlg::~CMailAccountPropertiesDlg()
{
    ui::ClearSecret(m_sPassword);
}

// The once_flag belongs to the process, so later dialogs, also on other threads, reuse the first
// registration. A change to the layout must keep the ids in step with DoDataExchange, OnInitDialog
// and OnCommand, which find the controls through them.
void CMailAccountPropertiesDlg::RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog = widgetkit::ModalTemplate(300, 300, "E-mail Account", "MS Sans Serif");
        auto& items = dialog.items;
        // By the rules of Windows dialogs, Tab follows the order of the items and a label's
        // mnemonic moves to the next control that takes the focus. A label with a mnemonic
        // therefore stands directly before its field.
        const auto label = [&](const char* text, UINT id, int x, int y, int cx) {
            items.emplace_back("Static", text, id, kChild, x, y, cx, 8);
        };
        const auto edit = [&](UINT id, int x, int y, int cx, DWORD extra = 0) {
            items.emplace_back("Edit", "", id, kEditStyle | extra, x, y, cx, 12);
        };
        label("Account name:", 1763, 7, 9, 80);
        edit(kAccountNameId, 95, 7, 195);
        label("&Name:", 1740, 7, 25, 80);
        edit(kUserNameId, 95, 23, 195);
        label("&E-mail address:", 1742, 7, 41, 80);
        edit(kAddressId, 95, 39, 195);
        label("Repl&y address:", 1744, 7, 57, 80);
        edit(kReplyToId, 95, 55, 195);
        // UpdateProtocol replaces the text between the last parentheses of this title, so a new
        // wording must keep one pair of them.
        items.emplace_back("Button", " &Incoming mail server (POP3) ", kIncomingGroupId, kChild | BS_GROUPBOX, 7, 72,
                           286, 94);
        label("Protocol:", 1765, 14, 86, 75);
        items.emplace_back("ComboBox", "", kProtocolId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 95, 84,
                           80, 40);
        label("Incoming mail server:", 1767, 14, 102, 75);
        edit(kIncomingServerId, 95, 100, 190);
        label("User name:", 1768, 14, 118, 75);
        edit(kIncomingUserId, 95, 116, 190);
        label("Password:", kPasswordLabelId, 14, 134, 75);
        edit(kPasswordId, 95, 132, 110, ES_PASSWORD);
        items.emplace_back("Button", "&Remember password", kRememberPasswordId, kCheckStyle, 210, 133, 80, 10);
        label("The password is kept with the account's settings.", kPasswordNoteId, 14, 148, 270);
        label("If you leave the password blank Quillbox will ask you for your password each time you get email.",
              kBlankPasswordNoteId, 14, 156, 270);
        label("Outgoing mail server:", 1766, 7, 174, 85);
        edit(kOutgoingServerId, 95, 172, 195);
        label("Connect using:", 1770, 7, 190, 85);
        items.emplace_back("ComboBox", "", kConnectionId, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 95,
                           188, 195, 60);
        items.emplace_back("Button", "&Wait for dial-up connection while sending", kWaitForDialUpId, kCheckStyle, 7,
                           206, 280, 10);
        items.emplace_back("Button", "Inc&lude this account into Receive All command", kReceiveAllId, kCheckStyle, 7,
                           220, 280, 10);
        items.emplace_back("Button", "&Check e-mail Every", kAutoCheckId, kCheckStyle, 7, 234, 90, 10);
        edit(kAutoCheckMinutesId, 100, 233, 30);
        label("minutes", 1759, 135, 235, 40);
        items.emplace_back("Button", "Check email if there is no connection", kConnectIfNoInetId, kCheckStyle, 7, 248,
                           280, 10);
        items.emplace_back("Button", "A&dvanced ...", kAdvancedId, kChild | WS_TABSTOP, 7, 278, 55, 14);
        items.emplace_back("Button", "Signature ...", kSignatureId, kChild | WS_TABSTOP, 66, 278, 55, 14);
        items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 278, 50, 14);
        items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, 278, 50, 14);
        items.emplace_back("Button", "&Help", kHelpId, kChild | WS_TABSTOP, 238, 278, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

// One list serves both directions: the base OnInitDialog writes members to controls, and
// UpdateData(TRUE) reads them back. The minutes travel as text so that ReadNumber can check them
// with its own message. The connection is not in the list; GetConnectionText reads it from the
// combo box.
void CMailAccountPropertiesDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kAccountNameId, m_sAccountName);
    DDX_Text(exchange, kUserNameId, m_sUserName);
    DDX_Text(exchange, kAddressId, m_sAddress);
    DDX_Text(exchange, kReplyToId, m_sReplyTo);
    DDX_Text(exchange, kIncomingServerId, m_sIncomingServer);
    DDX_Text(exchange, kIncomingUserId, m_sIncomingUser);
    DDX_Text(exchange, kPasswordId, m_sPassword);
    DDX_Check(exchange, kRememberPasswordId, m_bRememberPassword);
    DDX_CBIndex(exchange, kProtocolId, m_nProtocol);
    DDX_Text(exchange, kOutgoingServerId, m_sOutgoingServer);
    DDX_Check(exchange, kWaitForDialUpId, m_bWaitForDialUp);
    DDX_Check(exchange, kReceiveAllId, m_bIncludeIntoReceiveAll);
    DDX_Check(exchange, kAutoCheckId, m_bAutoCheck);
    DDX_Text(exchange, kAutoCheckMinutesId, m_sAutoCheckMinutes);
    DDX_Check(exchange, kConnectIfNoInetId, m_bConnectIfNoInet);
}

// The order matters. The combo boxes are filled and the members loaded before the base class runs
// the exchange, because an index can only be selected in a filled list. The Update methods come
// after it, because they read the controls.
BOOL CMailAccountPropertiesDlg::OnInitDialog()
{
    SetHelpContext(HelpAddress().c_str());
    // The system font is the starting point and is overwritten by the dialog's own font when there
    // is one, so the bold labels keep its face and size.
    LOGFONTA font = gdi::GetSystemFontRecord();
    if (HFONT shown = GetFont())
        GetObjectA(shown, sizeof(font), &font);
    font.lfWeight = 700;
    // The font is a member because the controls go on using its handle after this method returns.
    // A font made by an earlier run is reused, and ids without a control are skipped.
    if (m_boldFont.GetSafeHandle() || m_boldFont.CreateFontIndirect(&font))
        for (UINT id : {1763u, 1740u, 1742u, 1744u, 1747u, 1767u, 1768u, 1769u, 1753u, 1766u, 1770u, 1756u, 1757u,
                        1759u, 1760u})
            if (CWnd* pControl = GetDlgItem(id))
                pControl->SetFont(m_boldFont);

    if (auto* pProtocol = dynamic_cast<CComboBox*>(GetDlgItem(kProtocolId))) {
        pProtocol->ResetContent();
        // The position in the list is the stored meaning: m_nProtocol is 0 for POP3 and 1 for
        // IMAP, both when loading and when saving.
        pProtocol->AddString("POP3");
        pProtocol->AddString("IMAP");
    }
    auto* pConnection = dynamic_cast<CComboBox*>(GetDlgItem(kConnectionId));
    if (pConnection) {
        pConnection->ResetContent();
        // The local network is entry 0 and is selected first, so it stays selected when the
        // account names no connection or one that is not in the list now.
        pConnection->AddString(kLocalAreaNetwork);
        ListActiveConnections(*pConnection);
        pConnection->SetCurSel(0);
    }
    // Without an account the members keep the values they had, and the dialog shows those.
    if (m_pAccount) {
        const CQBXMailAccount& account = *m_pAccount;
        m_sAccountName = account.GetName();
        m_sUserName = account.GetUserName();
        m_sAddress = account.GetAddress();
        m_sReplyTo = account.GetReplyTo();
        m_sIncomingServer = account.GetIncomingServer();
        m_sIncomingUser = account.GetIncomingLogin();
        m_sPassword = account.GetIncomingPassword();
        m_bRememberPassword = account.GetRememberIncomingPassword() ? BST_CHECKED : BST_UNCHECKED;
        m_nProtocol = account.POP3Server() ? 0 : 1;
        m_sOutgoingServer = account.GetOutgoingServer();
        m_bWaitForDialUp = account.GetWaitForDialupConnection() ? BST_CHECKED : BST_UNCHECKED;
        m_bIncludeIntoReceiveAll = account.GetIncludeIntoReceiveAll() ? BST_CHECKED : BST_UNCHECKED;
        m_bAutoCheck = account.GetAutoReceiveMail() ? BST_CHECKED : BST_UNCHECKED;
        m_sAutoCheckMinutes = std::to_string(account.GetAutoReceiveTimeout());
        m_bConnectIfNoInet = account.GetConnectIfNoInetConnection() ? BST_CHECKED : BST_UNCHECKED;
        const std::string& wanted = account.GetConnectionName();
        if (pConnection && !wanted.empty())
            for (int i = 0; i < pConnection->GetCount(); ++i) {
                std::string item;
                pConnection->GetLBText(i, item);
                // The stored name has to match the start of an entry, ignoring case, and the first
                // match wins: a stored "PPP" selects "ppp0". The length test passes over entries
                // shorter than the stored name.
                if (item.size() >= wanted.size() && strncasecmp(item.c_str(), wanted.c_str(), wanted.size()) == 0) {
                    pConnection->SetCurSel(i);
                    break;
                }
            }
    }
    CDialog::OnInitDialog();
    // Besides enabling controls, this empties the password field when the box is off, so a
    // password loaded from the account is then not shown.
    UpdateRememberPassword();
    UpdateConnection();
    UpdateProtocol();
    UpdateAutoCheck();
    return TRUE;
}

// Reads the selection as it stands in the control, so it is to be called while the dialog's window
// exists. Without the combo box the result is empty.
std::string CMailAccountPropertiesDlg::GetConnectionText() const
{
    std::string text;
    if (auto* pConnection = dynamic_cast<CComboBox*>(GetDlgItem(kConnectionId)))
        pConnection->GetLBText(pConnection->GetCurSel(), text);
    return text;
}

// Clearing the box empties the password field at once, and setting it again does not bring the
// text back. A later save then stores the empty password.
void CMailAccountPropertiesDlg::UpdateRememberPassword()
{
    const bool bRemember = IsChecked(*this, kRememberPasswordId);
    if (!bRemember)
        SetDlgItemText(kPasswordId, "");
    for (UINT id : {kPasswordId, kPasswordLabelId, kPasswordNoteId, kBlankPasswordNoteId})
        Enable(*this, id, bRemember);
}

// Disabling the box leaves its check mark alone, so UpdateAccountSettings still stores the state
// it had.
void CMailAccountPropertiesDlg::UpdateConnection()
{
    Enable(*this, kWaitForDialUpId, GetConnectionText() != kLocalAreaNetwork);
}

void CMailAccountPropertiesDlg::UpdateProtocol()
{
    CWnd* pGroup = GetDlgItem(kIncomingGroupId);
    auto* pProtocol = dynamic_cast<CComboBox*>(GetDlgItem(kProtocolId));
    if (!pGroup || !pProtocol)
        return;
    std::string name;
    // With nothing selected there is no name to show, and the title stays as it is.
    if (pProtocol->GetLBText(pProtocol->GetCurSel(), name) == CB_ERR)
        return;
    const std::string title = pGroup->GetWindowText();
    const size_t open = title.rfind('(');
    const size_t close = title.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return;
    // Everything up to the opening parenthesis and from the closing one on is kept: " &Incoming
    // mail server (POP3) " becomes " &Incoming mail server (IMAP) ". Because the old name is cut
    // out by position, switching back and forth works for any length.
    pGroup->SetWindowText(title.substr(0, open + 1) + name + title.substr(close));
}

void CMailAccountPropertiesDlg::UpdateAutoCheck()
{
    Enable(*this, kAutoCheckMinutesId, IsChecked(*this, kAutoCheckId));
}

// The low word of wParam is the control's id and the high word the notification code: 0x10005 is
// code 1, CBN_SELCHANGE, from control 5. What is not handled here goes to the base class,
// including the OK and Cancel buttons.
BOOL CMailAccountPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kRememberPasswordId: UpdateRememberPassword(); return TRUE;
        case kAutoCheckId: UpdateAutoCheck(); return TRUE;
        case kHelpId: ShowHelp(HelpAddress().c_str()); return TRUE;
        case kAdvancedId:
            // The fields are checked and stored first, because the advanced dialog reads the
            // account, for instance its protocol for the captions and default ports. These values
            // are thus in the account before this dialog itself is closed with OK.
            if (UpdateAccountSettings()) {
                CMailAccountAdvancedPropertiesDlg advanced(this);
                advanced.SetAccount(m_pAccount);
                advanced.DoModal();
            }
            return TRUE;
        case kSignatureId:
            // The signature dialog works on copies of the two texts, so Cancel there leaves the
            // account untouched. Without an account the button does nothing.
            if (m_pAccount) {
                CMailAccountSignatureDlg signature(this);
                signature.m_sBefore = m_pAccount->GetSignatureBegin();
                signature.m_sAfter = m_pAccount->GetSignatureEnd();
                if (signature.DoModal() == IDOK) {
                    m_pAccount->SetSignatureBegin(signature.m_sBefore);
                    m_pAccount->SetSignatureEnd(signature.m_sAfter);
                }
            }
            return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE) {
        if (id == kConnectionId) {
            UpdateConnection();
            return TRUE;
        }
        if (id == kProtocolId) {
            UpdateProtocol();
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Reads the controls, checks them all and only then writes, so a false result means that the
// account has not been changed. Both OnOK and the Advanced button depend on this.
bool CMailAccountPropertiesDlg::UpdateAccountSettings()
{
    if (!UpdateData(TRUE))
        return false;
    // The order of the rows is the order of the checks, and the loop stops at the first empty
    // field. With address and server both empty, the user hears of the address and the focus goes
    // there.
    const struct {
        const std::string& value;
        const char* name;
        UINT id;
    } required[] = {{m_sAccountName, "Account Name", kAccountNameId},
                    {m_sAddress, "E-Mail Address", kAddressId},
                    {m_sIncomingServer, "Incomging Server Name", kIncomingServerId}};
    for (const auto& field : required)
        if (field.value.empty()) {
            Tell(*this, std::string(field.name) + " couldn't be empty.");
            if (CWnd* pControl = GetDlgItem(field.id))
                pControl->SetFocus();
            return false;
        }
    // An empty password is refused only when it is to be remembered; otherwise the field has been
    // emptied on purpose.
    if (m_bRememberPassword == BST_CHECKED && m_sPassword.empty()) {
        Tell(*this, kPleaseEnterPassword);
        if (CWnd* pControl = GetDlgItem(kPasswordId))
            pControl->SetFocus();
        return false;
    }
    int minutes = 0;
    // The minutes are read even while automatic checking is off and the field is disabled, since
    // the value is stored in either case. The upper limit is the largest int.
    if (!ReadNumber(*this, kAutoCheckMinutesId, m_sAutoCheckMinutes, 0, 0x7FFFFFFF, minutes))
        return false;
    // The checks count without an account too; there is just nothing to write to.
    if (!m_pAccount)
        return true;
    CQBXMailAccount& account = *m_pAccount;
    account.SetName(m_sAccountName);
    account.SetUserName(m_sUserName);
    account.SetAddress(m_sAddress);
    account.SetReplyTo(m_sReplyTo);
    account.SetIncomingServer(m_sIncomingServer);
    account.SetIncomingLogin(m_sIncomingUser);
    account.SetIncomingPassword(m_sPassword);
    account.SetRememberIncomingPassword(m_bRememberPassword == BST_CHECKED);
    account.SetPOP3Server(m_nProtocol == 0);
    account.SetOutgoingServer(m_sOutgoingServer);
    account.SetIncludeIntoReceiveAll(m_bIncludeIntoReceiveAll == BST_CHECKED);
    account.SetAutoReceiveMail(m_bAutoCheck == BST_CHECKED);
    account.SetAutoReceiveTimeout(minutes);
    account.SetConnectIfNoInetConnection(m_bConnectIfNoInet == BST_CHECKED);
    account.SetWaitForDialupConnection(m_bWaitForDialUp == BST_CHECKED);
    // The name comes straight from the combo box, so this has to run before EndDialog takes the
    // window away.
    account.SetConnectionName(GetConnectionText());
    return true;
}

// A failed check leaves the dialog open with the user's input intact. EndDialog is called
// directly, as the exchange has already been done.
void CMailAccountPropertiesDlg::OnOK()
{
    if (UpdateAccountSettings())
        EndDialog(IDOK);
}

// --- The advanced options ---------------------------------------------------------------------------

CMailAccountAdvancedPropertiesDlg::CMailAccountAdvancedPropertiesDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

CMailAccountAdvancedPropertiesDlg::~CMailAccountAdvancedPropertiesDlg()
{
    ui::ClearSecret(m_sSmtpPassword);
}

void CMailAccountAdvancedPropertiesDlg::RegisterTemplate()
{
    // Registered once per process, as for the properties dialog.
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog = widgetkit::ModalTemplate(280, 262, "E-mail account: advanced options", "MS Sans Serif");
        auto& items = dialog.items;
        const auto radio = [&](const char* text, UINT id, int y, DWORD extra) {
            items.emplace_back("Button", text, id, kChild | WS_TABSTOP | BS_AUTORADIOBUTTON | extra, 14, y, 250, 10);
        };
        items.emplace_back("Button", "Incoming mail server (POP3)", kIncomingGroupId, kChild | BS_GROUPBOX, 7, 4, 266,
                           92);
        items.emplace_back("Button", "&Leave copy of incoming messages on server", kLeaveOnServerId, kCheckStyle, 14,
                           16, 250, 10);
        items.emplace_back("Button", "Remove from server after", kRemoveAfterId, kCheckStyle, 24, 30, 100, 10);
        items.emplace_back("Edit", "", kDaysId, kEditStyle, 126, 29, 30, 12);
        // Labels that no code looks up share the id 0xFFFF. A label whose text changes, such as
        // the one of the incoming port, needs an id of its own.
        items.emplace_back("Static", "days", 0xFFFF, kChild, 160, 31, 30, 8);
        items.emplace_back("Button", "Keep only", kKeepOnlyId, kCheckStyle, 24, 44, 100, 10);
        items.emplace_back("Edit", "", kLastCountId, kEditStyle, 126, 43, 30, 12);
        items.emplace_back("Static", "latest incoming e-mails", 0xFFFF, kChild, 160, 45, 100, 8);
        items.emplace_back("Button", "&Use Secure Password Authentication (SPA)", kUseSPAId, kCheckStyle, 14, 60, 250,
                           10);
        items.emplace_back("Button", "This server requires a secure connection (SSL)", kIncomingSSLId, kCheckStyle,
                           14, 74, 250, 10);
        items.emplace_back("Button", "Outgoing mail server (SMTP)", 1717, kChild | BS_GROUPBOX, 7, 98, 266, 106);
        // WS_GROUP opens the radio group that DDX_Radio counts through, and the user field's
        // WS_GROUP further down closes it. The order of the four buttons gives the indexes 0 to 3,
        // which are stored as the authentication type, so they must not be rearranged.
        radio("&No authentication", kNoAuthId, 110, WS_GROUP);
        radio("Us&e \"POP3 before SMTP\" authentication", kPop3BeforeSmtpId, 122, 0);
        radio("Lo&gin using incoming server user and password", kIncomingLoginId, 134, 0);
        radio("Login &with", kOwnLoginId, 146, 0);
        items.emplace_back("Static", "User:", 0xFFFF, kChild, 24, 160, 30, 8);
        items.emplace_back("Edit", "", kSmtpUserId, kEditStyle | WS_GROUP, 56, 158, 80, 12);
        items.emplace_back("Static", "Password:", 0xFFFF, kChild, 140, 160, 40, 8);
        items.emplace_back("Edit", "", kSmtpPasswordId, kEditStyle | ES_PASSWORD, 182, 158, 80, 12);
        items.emplace_back("Button", "Remember password", kSmtpRememberId, kCheckStyle, 24, 174, 110, 10);
        items.emplace_back("Button", "Use Secure Password Authentication (SPA)", kSmtpSPAId, kCheckStyle, 140, 174,
                           130, 10);
        items.emplace_back("Button", "This server requires a secure connection (SSL)", kOutgoingSSLId, kCheckStyle,
                           14, 188, 250, 10);
        items.emplace_back("Static", "&Incoming mail server (POP3):", kIncomingPortLabelId, kChild, 7, 210, 110, 8);
        items.emplace_back("Edit", "", kIncomingPortId, kEditStyle, 120, 208, 40, 12);
        items.emplace_back("Static", "&Outgoing mail server (SMTP):", 0xFFFF, kChild, 7, 224, 110, 8);
        items.emplace_back("Edit", "", kOutgoingPortId, kEditStyle, 120, 222, 40, 12);
        items.emplace_back("Button", "Set &default", kSetDefaultId, kChild | WS_TABSTOP, 170, 215, 60, 14);
        items.emplace_back("msctls_trackbar32", "", kTimeoutId, kChild | WS_TABSTOP, 7, 240, 120, 14);
        items.emplace_back("Static", "", kTimeoutLabelId, kChild, 130, 243, 60, 8);
        items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 170, 242, 48, 14);
        items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 222, 242, 48, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

// Days, count and ports are exchanged as text, and OnOK turns them into numbers through
// ReadNumber. The timeout slider is not exchanged: OnInitDialog sets it and OnOK reads it
// directly.
void CMailAccountAdvancedPropertiesDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Check(exchange, kLeaveOnServerId, m_bLeaveOnServer);
    DDX_Check(exchange, kRemoveAfterId, m_bRemoveAfter);
    DDX_Text(exchange, kDaysId, m_sDays);
    DDX_Check(exchange, kKeepOnlyId, m_bKeepOnly);
    DDX_Text(exchange, kLastCountId, m_sLastCount);
    DDX_Check(exchange, kUseSPAId, m_bUseSPA);
    DDX_Check(exchange, kIncomingSSLId, m_bIncomingSSL);
    DDX_Radio(exchange, kNoAuthId, m_nAuthentication);
    DDX_Text(exchange, kSmtpUserId, m_sSmtpUser);
    DDX_Text(exchange, kSmtpPasswordId, m_sSmtpPassword);
    DDX_Check(exchange, kSmtpRememberId, m_bSmtpRemember);
    DDX_Check(exchange, kSmtpSPAId, m_bSmtpSPA);
    DDX_Check(exchange, kOutgoingSSLId, m_bOutgoingSSL);
    DDX_Text(exchange, kIncomingPortId, m_sIncomingPort);
    DDX_Text(exchange, kOutgoingPortId, m_sOutgoingPort);
}

// Without an account the dialog behaves as for POP3.
bool CMailAccountAdvancedPropertiesDlg::IsImap() const
{
    return m_pAccount && !m_pAccount->POP3Server();
}

BOOL CMailAccountAdvancedPropertiesDlg::OnInitDialog()
{
    int timeout = 0;
    if (m_pAccount) {
        const CQBXMailAccount& account = *m_pAccount;
        const auto check = [](bool on) { return on ? BST_CHECKED : BST_UNCHECKED; };
        m_bLeaveOnServer = check(account.GetStoreMessagesOnServer());
        // The account has no separate flag for this box: a number of days above 0 means ticked,
        // and OnOK stores 0 when it is not.
        m_bRemoveAfter = check(account.GetDaysToKeepMessage() > 0);
        m_sDays = std::to_string(account.GetDaysToKeepMessage());
        m_bKeepOnly = check(account.GetKeepLastNMails() != 0);
        m_sLastCount = std::to_string(account.GetLastNMails());
        m_bUseSPA = check(account.GetIncomingServerUsesSPA());
        m_bIncomingSSL = check(account.GetIncomingServerUsesSSL());
        m_nAuthentication = account.GetAuthenticationType();
        m_sSmtpUser = account.GetOutgoingLogin();
        m_sSmtpPassword = account.GetOutgoingPassword();
        m_bSmtpRemember = check(account.GetRememberOutgoingPassword());
        m_bSmtpSPA = check(account.GetOutgoingServerUsesSPA());
        m_bOutgoingSSL = check(account.GetOutgoingServerUsesSSL());
        m_sIncomingPort = std::to_string(account.GetIncomingPort());
        m_sOutgoingPort = std::to_string(account.GetOutgoingPort());
        timeout = account.GetTimeout();
    }
    CDialog::OnInitDialog();
    if (auto* pSlider = dynamic_cast<CSliderCtrl*>(GetDlgItem(kTimeoutId))) {
        pSlider->SetRange(1, 10);
        // The slider counts steps of 30 seconds and the account keeps milliseconds: 90000 gives
        // position 3. The division drops the rest, so 45000 shows as position 1 and is stored as
        // 30000 on OK.
        pSlider->SetPos(timeout / 30000);
    }
    UpdateTimeoutLabel();
    // The template is worded for POP3, so the captions are replaced once the controls exist.
    if (IsImap()) {
        SetDlgItemText(kIncomingGroupId, "Incoming mail server (IMAP)");
        SetDlgItemText(kIncomingPortLabelId, "&Incoming mail server (IMAP):");
    }
    UpdateControls();
    return TRUE;
}

// Run after the controls are filled and again after each click that matters here. It changes only
// what is enabled: text and check marks in disabled controls stay and are still read by OnOK.
void CMailAccountAdvancedPropertiesDlg::UpdateControls()
{
    Enable(*this, kPop3BeforeSmtpId, !IsImap());
    const bool bOwnLogin = IsChecked(*this, kOwnLoginId);
    for (UINT id : {kSmtpUserId, kSmtpPasswordId, kSmtpRememberId, kSmtpSPAId})
        Enable(*this, id, bOwnLogin);
    const bool bLeave = IsChecked(*this, kLeaveOnServerId);
    Enable(*this, kRemoveAfterId, bLeave);
    // The days need both boxes: with "Remove from server after" ticked but no copies left on the
    // server, the field stays disabled.
    Enable(*this, kDaysId, bLeave && IsChecked(*this, kRemoveAfterId));
    Enable(*this, kLastCountId, IsChecked(*this, kKeepOnlyId));
}

void CMailAccountAdvancedPropertiesDlg::UpdateTimeoutLabel()
{
    auto* pSlider = dynamic_cast<CSliderCtrl*>(GetDlgItem(kTimeoutId));
    char text[32];
    // Position 4 reads "120 seconds". The factor must match the 30000 milliseconds used for
    // loading and storing.
    std::snprintf(text, sizeof text, "%i seconds", (pSlider ? pSlider->GetPos() : 0) * 30);
    SetDlgItemText(kTimeoutLabelId, text);
}

// The null test is needed because a scroll message need not come from a control. The base class
// gets the message in every case.
void CMailAccountAdvancedPropertiesDlg::OnHScroll(UINT code, UINT position, CWnd* scrollBar)
{
    if (scrollBar && scrollBar->GetDlgCtrlID() == kTimeoutId)
        UpdateTimeoutLabel();
    CDialog::OnHScroll(code, position, scrollBar);
}

BOOL CMailAccountAdvancedPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    const char* incomingPlain = IsImap() ? "143" : "110";
    switch (LOWORD(wParam)) {
    case kSetDefaultId:
        SetDlgItemText(kIncomingPortId, incomingPlain);
        SetDlgItemText(kOutgoingPortId, "25");
        return TRUE;
    case kIncomingSSLId:
        SetDlgItemText(kIncomingPortId, IsChecked(*this, kIncomingSSLId) ? "995" : incomingPlain);
        return TRUE;
    // An automatic check box has already changed when its click arrives, so IsChecked gives the
    // new state. Ticked selects 465, the usual port for SMTP over TLS, and unticked 25; a port
    // typed by hand is overwritten.
    case kOutgoingSSLId:
        SetDlgItemText(kOutgoingPortId, IsChecked(*this, kOutgoingSSLId) ? "465" : "25");
        return TRUE;
    case kLeaveOnServerId:
    case kRemoveAfterId:
    case kKeepOnlyId:
    case kNoAuthId:
    case kPop3BeforeSmtpId:
    case kIncomingLoginId:
    case kOwnLoginId:
        UpdateControls();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

const char* const CMailAccountAdvancedPropertiesDlg::kPlainPasswordQuestion =
    "Without a secure connection (SSL) the password goes to the server in clear, where anyone on the way can "
    "read it. Send it in clear all the same?";

// Checks come first, then the question about plain passwords, then the setters. Each early return
// leaves the dialog open and the account as it was.
void CMailAccountAdvancedPropertiesDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const bool bRemoveAfter = m_bRemoveAfter == BST_CHECKED;
    int days = 0, lastCount = 0, incomingPort = 0, outgoingPort = 0;
    // Only a field whose value is stored is read: unchecked, the days are
    // not kept, whatever the field holds.
    if (bRemoveAfter && !ReadNumber(*this, kDaysId, m_sDays, 0, 100, days))
        return;
    if (m_bKeepOnly == BST_CHECKED && !ReadNumber(*this, kLastCountId, m_sLastCount, 0, 0x7FFFFFFF, lastCount))
        return;
    // The second port is read only when the first is valid, so the user gets one message at a
    // time. Port 0 is refused.
    if (!ReadNumber(*this, kIncomingPortId, m_sIncomingPort, 1, 65535, incomingPort) ||
        !ReadNumber(*this, kOutgoingPortId, m_sOutgoingPort, 1, 65535, outgoingPort))
        return;
    // Without TLS a password the server reads goes in clear: only when the
    // user says so.
    const bool bClearIn = m_bIncomingSSL != BST_CHECKED && m_bUseSPA != BST_CHECKED;
    // For sending, a password is at stake only when some authentication is chosen: type 0, or -1
    // for no button selected, asks nothing even without SSL and SPA.
    const bool bClearOut = m_bOutgoingSSL != BST_CHECKED && m_bSmtpSPA != BST_CHECKED && m_nAuthentication > 0;
    bool bAllowPlain = false;
    if (bClearIn || bClearOut) {
        // One question covers both servers, and any answer but Yes returns to the dialog.
        const int answer = ::MessageBox(GetSafeHwnd(), kPlainPasswordQuestion, nullptr, MB_YESNO | MB_ICONWARNING);
        if (answer != IDYES)
            return;
        bAllowPlain = true;
    }
    if (m_pAccount) {
        CQBXMailAccount& account = *m_pAccount;
        // The value is written on every OK, false included, so switching to secure settings
        // withdraws an earlier consent.
        account.SetAllowPlainPassword(bAllowPlain);
        account.SetStoreMessagesOnServer(m_bLeaveOnServer == BST_CHECKED);
        account.SetDaysToKeepMessage(bRemoveAfter ? days : 0);
        account.SetIncomingServerUsesSPA(m_bUseSPA == BST_CHECKED);
        account.SetIncomingServerUsesSSL(m_bIncomingSSL == BST_CHECKED);
        account.SetRememberOutgoingPassword(m_bSmtpRemember == BST_CHECKED);
        account.SetOutgoingServerUsesSPA(m_bSmtpSPA == BST_CHECKED);
        account.SetOutgoingServerUsesSSL(m_bOutgoingSSL == BST_CHECKED);
        // DDX_Radio gives -1 when no button is selected, which is stored as 0, no authentication.
        account.SetAuthenticationType(m_nAuthentication < 0 ? 0 : m_nAuthentication);
        account.SetIncomingPort(incomingPort);
        account.SetOutgoingPort(outgoingPort);
        account.SetOutgoingLogin(m_sSmtpUser);
        account.SetOutgoingPassword(m_sSmtpPassword);
        account.SetKeepLastNMails(m_bKeepOnly == BST_CHECKED ? 1 : 0);
        // When the box is off the count was not read and lastCount is still 0, so the account's
        // earlier number is left in place.
        if (m_bKeepOnly == BST_CHECKED)
            account.SetLastNMails(lastCount);
        auto* pSlider = dynamic_cast<CSliderCtrl*>(GetDlgItem(kTimeoutId));
        // Positions 1 to 10 become 30000 to 300000 milliseconds; without the slider the shortest
        // timeout is stored.
        account.SetTimeout((pSlider ? pSlider->GetPos() : 1) * 30000);
    }
    EndDialog(IDOK);
}

// --- The signature -----------------------------------------------------------------------------------

CMailAccountSignatureDlg::CMailAccountSignatureDlg(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

void CMailAccountSignatureDlg::RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog = widgetkit::ModalTemplate(240, 170, "", "MS Sans Serif");
        auto& items = dialog.items;
        // ES_WANTRETURN makes Enter start a new line in the text instead of pressing the default
        // OK button.
        constexpr DWORD multiline = kEditStyle | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
        items.emplace_back("Static", "Text to insert &before:", 0xFFFF, kChild, 7, 7, 200, 8);
        items.emplace_back("Edit", "", kBeforeId, multiline, 7, 17, 226, 50);
        items.emplace_back("Static", "Text to insert &after:", 0xFFFF, kChild, 7, 73, 200, 8);
        items.emplace_back("Edit", "", kAfterId, multiline, 7, 83, 226, 50);
        items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 130, 146, 50, 14);
        items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 184, 146, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

BOOL CMailAccountSignatureDlg::OnInitDialog()
{
    SetWindowText("Signature");
    return CDialog::OnInitDialog();
}

// The caller fills both strings before DoModal and takes them back after IDOK, so this dialog
// needs no account.
void CMailAccountSignatureDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kBeforeId, m_sBefore);
    DDX_Text(exchange, kAfterId, m_sAfter);
}

// --- The password prompt -------------------------------------------------------------------------------

CAskAccountPassword::CAskAccountPassword(CWnd* parent) : CDialog(kTemplateId, parent)
{
    RegisterTemplate();
}

// The password goes with the object, so the caller has to take it after DoModal and before the
// dialog is destroyed.
CAskAccountPassword::~CAskAccountPassword()
{
    ui::ClearSecret(m_sPassword);
}

void CAskAccountPassword::RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate dialog = widgetkit::ModalTemplate(200, 80, "Enter Password", "MS Sans Serif");
        auto& items = dialog.items;
        items.emplace_back("Static", "Please, enter password for e-mail account:", 0xFFFF, kChild, 7, 7, 186, 8);
        // SS_NOPREFIX shows an ampersand in the account name as it is, instead of turning it into
        // an underlined mnemonic.
        items.emplace_back("Static", "", kAccountNameId, kChild | SS_NOPREFIX, 7, 18, 186, 8);
        items.emplace_back("Edit", "", kPasswordId, kEditStyle | ES_PASSWORD, 7, 32, 186, 12);
        items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 90, 58, 50, 14);
        items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 143, 58, 50, 14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplateId), dialog);
    });
}

void CAskAccountPassword::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kAccountNameId, m_sAccountName);
    DDX_Text(exchange, kPasswordId, m_sPassword);
}

// An empty password is refused and the field gets the focus again, so a result of IDOK means that
// m_sPassword holds some text.
void CAskAccountPassword::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_sPassword.empty()) {
        Tell(*this, kPleaseEnterPassword);
        if (CWnd* pControl = GetDlgItem(kPasswordId))
            pControl->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
