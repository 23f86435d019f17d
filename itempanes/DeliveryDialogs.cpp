/*
 * Runs the modal dialogs that edit a delivery's texts, addresses and encryption settings, and the
 * one that plots its mail per day. The dialogs build their templates in code, register them in
 * their constructors and fill their controls in OnInitDialog. The editing dialogs work on controls
 * or member copies and write to the delivery only in OnOK, so cancelling leaves it as it was. The
 * address list and its vector are kept in step by row number. The plot only reads the delivery: it
 * collects the counts once, and both the cell texts and the custom drawing take their content from
 * CellOf.
 */
#include "itempanes/DeliveryDialogs.h"

#include "itempanes/DialogTemplates.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryNode.h"
#include "plaintools/HelpContext.h"
#include "plaintools/StringUtils.h"
#include "platform/ui/controls.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// ES_WANTRETURN gives Return to the edit field as a line break; without it the key would press the
// default button and close the dialog.
constexpr DWORD kText = kChild | WS_TABSTOP | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;

// A label comes right before its edit field because the mnemonic of a static control moves the
// focus to the next control that can take it. Inserting an item between the two would redirect the
// shortcut.
DialogTemplate GreetingsTemplate()
{
    DialogTemplate d = itempanes::ModalTemplate(260, 170, "Greetings");
    d.items.emplace_back("Static", "Text to insert &before:", 0xFFFF, kChild, 6, 6, 180, 8);
    d.items.emplace_back("Edit", "", CDeliveryGreetings::ID_BEFORE, kText, 6, 16, 248, 56);
    d.items.emplace_back("Static", "Text to insert &after:", 0xFFFF, kChild, 6, 78, 180, 8);
    d.items.emplace_back("Edit", "", CDeliveryGreetings::ID_AFTER, kText, 6, 88, 248, 56);
    d.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 148, 150, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 204, 150, 50, 14);
    return d;
}

}  // namespace

void CDeliveryGreetings::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, GreetingsTemplate);
}

CDeliveryGreetings::CDeliveryGreetings(CDeliveryNode& delivery, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Delivery(delivery)
{
    // The base class is given only the id, so the template has to be registered by the time the
    // dialog is opened.
    RegisterTemplate();
}

BOOL CDeliveryGreetings::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(ID_BEFORE, m_Delivery.GetGreetingText());
    SetDlgItemText(ID_AFTER, m_Delivery.GetEndingText());
    return TRUE;
}

void CDeliveryGreetings::OnOK()
{
    // The fields are read before CDialog::OnOK ends the dialog. Both texts are written back on OK
    // whether changed or not, and an empty field stores an empty text.
    m_Delivery.SetGreetingText(GetDlgItemText(ID_BEFORE));
    m_Delivery.SetEndingText(GetDlgItemText(ID_AFTER));
    CDialog::OnOK();
}

// ---- Addresses ----------------------------------------------------------------------------------

namespace {

// Part of the text of a list row only. m_Addresses holds the bare address, so code that moves text
// between a row and the vector has to add the suffix or keep it out.
constexpr char kDefaultSuffix[] = " (default)";

std::string DeliveriesHelp()
{
    return GetHelpSiteAddress() + "/software/Delivery/delivery.html";
}

std::string AddressBookHelp()
{
    return GetHelpSiteAddress() + "/software/Delivery/address-book.html";
}

// LVS_EDITLABELS lets an address be edited inside its row, which OnEdit starts and WindowProc
// completes. LVS_SHOWSELALWAYS keeps the selection visible while the focus is on one of the
// buttons that act on it.
DialogTemplate AddressesTemplate()
{
    using A = CDeliveryAddresses;
    constexpr DWORD tab = WS_TABSTOP;
    DialogTemplate d = itempanes::ModalTemplate(250, 170, "E-mail Addresses");
    d.items.emplace_back("Static", "&New:", 0xFFFF, kChild, 6, 8, 24, 8);
    d.items.emplace_back("Edit", "", A::ID_NEW, kChild | tab | WS_BORDER | ES_AUTOHSCROLL, 32, 6, 150, 12);
    d.items.emplace_back("Button", "&Add", A::ID_ADD, kChild | tab, 190, 5, 54, 14);
    d.items.emplace_back("SysListView32", "", A::ID_LIST,
                         kChild | tab | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS, 6, 24, 176, 120);
    d.items.emplace_back("Button", "&Edit", A::ID_EDIT, kChild | tab, 190, 24, 54, 14);
    d.items.emplace_back("Button", "&Remove", A::ID_REMOVE, kChild | tab, 190, 42, 54, 14);
    d.items.emplace_back("Button", "&Set as Default", A::ID_SET_DEFAULT, kChild | tab, 190, 60, 54, 14);
    d.items.emplace_back("Button", "&OK", IDOK, kChild | tab | BS_DEFPUSHBUTTON, 78, 150, 50, 14);
    d.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | tab, 134, 150, 50, 14);
    d.items.emplace_back("Button", "&Help", A::ID_HELP, kChild | tab, 190, 150, 54, 14);
    return d;
}

}  // namespace

void CDeliveryAddresses::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, AddressesTemplate);
}

CDeliveryAddresses::CDeliveryAddresses(CDeliveryNode& delivery, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Delivery(delivery)
{
    RegisterTemplate();
}

// Null when the control is absent or is not a CListCtrl, so callers test the result before use.
CListCtrl* CDeliveryAddresses::GetList() const
{
    return dynamic_cast<CListCtrl*>(GetDlgItem(ID_LIST));
}

void CDeliveryAddresses::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

// The index must be a valid one of m_Addresses. Since the suffix depends on m_nDefault, a new
// default has to be set before the rows concerned are written again.
std::string CDeliveryAddresses::Shown(int index) const
{
    const std::string& address = m_Addresses[static_cast<size_t>(index)];
    return index == m_nDefault ? address + kDefaultSuffix : address;
}

BOOL CDeliveryAddresses::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CStringList& stored = m_Delivery.GetAddresses().GetStrings();
    m_Addresses.assign(stored.begin(), stored.end());
    // -1 stands for no default and stays when the stored default matches none of the addresses.
    // The loop does not stop at a match, so among equal addresses the last one is marked.
    m_nDefault = -1;
    if (const std::string* pDefault = m_Delivery.GetDefaultAddress())
        for (size_t i = 0; i < m_Addresses.size(); ++i)
            if (m_Addresses[i] == *pDefault)
                m_nDefault = static_cast<int>(i);
    SetHelpContext(DeliveriesHelp().c_str());
    if (CListCtrl* list = GetList()) {
        CRect client;
        list->GetClientRect(&client);
        // The width of a vertical scroll bar is left free, so that a list long enough to need one
        // does not get a horizontal one as well.
        list->InsertColumn(0, "E-mail Address", LVCFMT_LEFT, client.Width() - GetSystemMetrics(SM_CXVSCROLL));
        for (int i = 0; i < static_cast<int>(m_Addresses.size()); ++i)
            list->InsertItem(i, Shown(i).c_str());
        list->EnableWindow(m_Addresses.empty() ? FALSE : TRUE);
    }
    UpdateButtons();
    m_bChanged = false;
    return TRUE;
}

// Focus and selection are separate states of a list control. Removing works on the whole
// selection, while editing and setting the default act on the focused row and therefore ask for
// exactly one selected row. The default row itself cannot be made the default again.
void CDeliveryAddresses::UpdateButtons()
{
    CListCtrl* list = GetList();
    const UINT selected = list ? list->GetSelectedCount() : 0;
    const int focused = list ? list->GetNextItem(-1, LVNI_FOCUSED) : -1;
    Enable(ID_REMOVE, selected >= 1);
    Enable(ID_EDIT, selected == 1 && focused >= 0);
    Enable(ID_SET_DEFAULT, selected == 1 && focused >= 0 && focused != m_nDefault);
}

std::string CDeliveryAddresses::NewAddress() const
{
    const std::string text = GetDlgItemText(ID_NEW);
    // Blanks, tabs and line ends are cut from both ends. For two blanks, "joe" and one blank,
    // first is 2, the last match is 4 and the length is 4 - 2 + 1 = 3. Text of blanks alone gives
    // an empty string.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void CDeliveryAddresses::OnAdd()
{
    const std::string text = NewAddress();
    if (!text.empty()) {
        // The address joins the vector before the list, as Shown looks it up there. The new row
        // goes to the end of both, which keeps row number and vector index equal.
        m_Addresses.push_back(text);
        // Set before Shown is called, so the new row carries the suffix from the start. This
        // applies whenever no default is set, not just to the first address.
        if (m_nDefault < 0)
            m_nDefault = static_cast<int>(m_Addresses.size()) - 1;
        if (CListCtrl* list = GetList()) {
            list->InsertItem(list->GetItemCount(), Shown(static_cast<int>(m_Addresses.size()) - 1).c_str());
            list->EnableWindow(TRUE);
        }
    }
    // Emptied even if only blanks were typed. OnOK depends on it: with nothing left in the field,
    // the next Return closes the dialog.
    SetDlgItemText(ID_NEW, "");
    UpdateButtons();
}

void CDeliveryAddresses::OnEdit()
{
    CListCtrl* list = GetList();
    const int focused = list ? list->GetNextItem(-1, LVNI_FOCUSED) : -1;
    if (focused < 0)
        return;
    // The click has put the focus on the button, and a list control needs the focus before it can
    // edit a label.
    list->SetFocus();
    list->EditLabel(focused);
}

void CDeliveryAddresses::OnRemove()
{
    CListCtrl* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    std::string question = "Remove e-mail address";
    if (list->GetSelectedCount() > 1)
        question += "es";
    question += "?";
    if (MessageBox(GetSafeHwnd(), question.c_str(), GetWindowText().c_str(), MB_ICONQUESTION | MB_OKCANCEL) != IDOK)
        return;
    bool defaultRemoved = false;
    // Going from the last row to the first keeps the numbers of the rows still to be visited
    // valid. With A, B, C, D, the default at 2 and A and D removed, row 3 changes nothing and row
    // 0 lowers m_nDefault to 1, where C now stands.
    for (int i = list->GetItemCount() - 1; i >= 0; --i) {
        if (!list->GetItemState(i, LVIS_SELECTED))
            continue;
        list->DeleteItem(i);
        m_Addresses.erase(m_Addresses.begin() + i);
        if (i == m_nDefault)
            defaultRemoved = true;
        else if (i < m_nDefault)
            --m_nDefault;
    }
    // When the default itself went, the first remaining address takes over and its row is written
    // again to show the suffix. The value m_nDefault had reached in the loop no longer matters
    // here.
    if (defaultRemoved) {
        m_nDefault = m_Addresses.empty() ? -1 : 0;
        if (m_nDefault == 0)
            list->SetItemText(0, 0, Shown(0).c_str());
    }
    // A disabled list cannot take the keyboard, so the focus moves to the field where the next
    // address would be typed.
    if (m_Addresses.empty()) {
        list->EnableWindow(FALSE);
        if (CWnd* field = GetDlgItem(ID_NEW))
            field->SetFocus();
    }
    UpdateButtons();
}

void CDeliveryAddresses::OnSetDefault()
{
    CListCtrl* list = GetList();
    const int focused = list ? list->GetNextItem(-1, LVNI_FOCUSED) : -1;
    if (focused < 0 || focused == m_nDefault)
        return;
    // m_nDefault changes first because Shown reads it: the old row then loses its suffix and the
    // new one gains it. There is no old row to rewrite when the previous value was -1.
    const int old = std::exchange(m_nDefault, focused);
    if (old >= 0)
        list->SetItemText(old, 0, Shown(old).c_str());
    list->SetItemText(focused, 0, Shown(focused).c_str());
    UpdateButtons();
}

void CDeliveryAddresses::OnOK()
{
    // Return in "New:" with an address typed adds it, as "Add" would.
    if (CWnd* field = GetDlgItem(ID_NEW); field && CWnd::GetFocus() == field && !NewAddress().empty()) {
        // The dialog stays open after this; OnAdd has emptied the field, so a second Return goes
        // on to the code below.
        OnAdd();
        return;
    }
    const CStringList& stored = m_Delivery.GetAddresses().GetStrings();
    const std::string* pDefault = m_Delivery.GetDefaultAddress();
    const std::string storedDefault = pDefault ? *pDefault : std::string();
    // Without a marked default the first address is used, and with no addresses the default is
    // empty. A delivery whose stored default matches none of its addresses is therefore given a
    // new default even if the user only presses OK.
    const std::string chosen = m_nDefault >= 0   ? m_Addresses[static_cast<size_t>(m_nDefault)]
                               : m_Addresses.empty() ? std::string()
                                                     : m_Addresses.front();
    // The sizes are compared first, since std::equal with three iterators needs the second range
    // to be at least as long as the first. Order counts too: the same addresses in another
    // sequence are stored as a change.
    const bool same = stored.size() == m_Addresses.size() && chosen == storedDefault &&
                      std::equal(stored.begin(), stored.end(), m_Addresses.begin());
    if (!same) {
        m_Delivery.SetAddresses(CStringList(m_Addresses.begin(), m_Addresses.end()));
        m_Delivery.SetDefaultAddress(chosen.c_str());
        m_bChanged = true;
    }
    EndDialog(IDOK);
}

BOOL CDeliveryAddresses::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Other notifications, and the OK and Cancel buttons, go on to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case ID_ADD: OnAdd(); return TRUE;
        case ID_EDIT: OnEdit(); return TRUE;
        case ID_REMOVE: OnRemove(); return TRUE;
        case ID_SET_DEFAULT: OnSetDefault(); return TRUE;
        case ID_HELP: ShowHelp(AddressBookHelp().c_str()); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDeliveryAddresses::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->idFrom == ID_LIST) {
            CListCtrl* list = GetList();
            switch (header->code) {
            // Sent for changes of focus and selection as well, by mouse, keyboard or code, so the
            // buttons need no other trigger while the user moves through the list.
            case LVN_ITEMCHANGED: UpdateButtons(); return 0;
            case LVN_BEGINLABELEDIT: {
                const int item = reinterpret_cast<const NMLVDISPINFO*>(lParam)->item.iItem;
                // The edit control starts with the text of the row, which for the default includes
                // the suffix. It is replaced by the bare address so that the suffix does not end
                // up in m_Addresses.
                if (item == m_nDefault && list && list->GetEditControl())
                    list->GetEditControl()->SetWindowText(m_Addresses[static_cast<size_t>(item)]);
                m_bEditing = true;
                // Zero lets the editing go on; a nonzero result would cancel it.
                return 0;
            }
            case LVN_ENDLABELEDIT: {
                m_bEditing = false;
                const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
                const int item = info->item.iItem;
                // The text is null when the editing was cancelled. In that case, and for an empty
                // text, the row and the vector keep the old address.
                if (!info->item.pszText || !*info->item.pszText || item < 0 ||
                    item >= static_cast<int>(m_Addresses.size()))
                    return FALSE;
                m_Addresses[static_cast<size_t>(item)] = info->item.pszText;
                // TRUE makes the list take the typed text as the row's label, which is right for a
                // row without suffix.
                if (item != m_nDefault)
                    return TRUE;
                // The default row has to show more than was typed: for "a@b" it becomes "a@b
                // (default)". The row is written here and FALSE keeps the list from putting the
                // bare text over it.
                list->SetItemText(item, 0, Shown(item).c_str());
                return FALSE;
            }
            default: break;
            }
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- Encryption options -------------------------------------------------------------------------

namespace {

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kSecret = kChild | kTab | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD;

DialogTemplate PasswordTemplate()
{
    using P = CDeliveryPasswordDialog;
    DialogTemplate d = itempanes::ModalTemplate(280, 214, "Encryption Options");
    // WS_GROUP starts the radio group here and the next one is on OK, so the three radio buttons
    // exclude each other although other controls lie between them.
    d.items.emplace_back("Button", "Use Quillbox for automatic encryption", P::ID_OWN,
                         kChild | kTab | WS_GROUP | BS_AUTORADIOBUTTON, 6, 6, 200, 10);
    d.items.emplace_back("Static", "Pa&ssword", 0xFFFF, kChild, 16, 22, 40, 8);
    d.items.emplace_back("Edit", "", P::ID_PASSWORD, kSecret, 60, 20, 100, 12);
    d.items.emplace_back("Static", "Confirm", 0xFFFF, kChild, 16, 38, 40, 8);
    d.items.emplace_back("Edit", "", P::ID_CONFIRM, kSecret, 60, 36, 100, 12);
    d.items.emplace_back("Button", "Change pass&word", P::ID_CHANGE_PASSWORD, kChild | kTab, 166, 27, 80, 14);
    d.items.emplace_back("Button", "Use PGP for automatic encryption", P::ID_PGP, kChild | BS_AUTORADIOBUTTON, 6, 56,
                         200, 10);
    d.items.emplace_back("SysListView32", "", P::ID_KEYS, kChild | kTab | WS_BORDER | LVS_REPORT, 16, 70, 180, 40);
    d.items.emplace_back("Button", "Edit Keys ...", P::ID_EDIT_KEYS, kChild | kTab, 202, 70, 70, 14);
    d.items.emplace_back("Static", "Passphrase for decryption", 0xFFFF, kChild, 16, 116, 100, 8);
    d.items.emplace_back("Edit", "", P::ID_PASSPHRASE, kSecret, 120, 114, 100, 12);
    d.items.emplace_back("Button", "Si&gn email automatically", P::ID_SIGN, kChild | kTab | BS_AUTOCHECKBOX, 16, 132,
                         150, 10);
    d.items.emplace_back("SysListView32", "", P::ID_SIGNING_KEY, kChild | kTab | WS_BORDER | LVS_REPORT, 16, 146, 180,
                         24);
    d.items.emplace_back("Button", "Edit Key ...", P::ID_EDIT_KEY, kChild | kTab, 202, 146, 70, 14);
    d.items.emplace_back("Button", "Don't encrypt email", P::ID_NONE, kChild | BS_AUTORADIOBUTTON, 6, 176, 200, 10);
    d.items.emplace_back("Button", "OK", IDOK, kChild | kTab | WS_GROUP | BS_DEFPUSHBUTTON, 168, 194, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | kTab, 224, 194, 50, 14);
    return d;
}

// Counts characters of UTF-8 text by leaving out continuation bytes, those of the form 10xxxxxx.
// "é" is the bytes C3 A9: the first counts, the second does not, so the result is 1 where size()
// gives 2.
std::size_t Characters(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<std::string> SplitKeys(const std::string& text)
{
    std::vector<std::string> keys;
    std::size_t start = 0;
    // The start may equal the size, where substr still gives an empty string. For "a;;b;" the
    // pieces are "a", an empty one, "b" and an empty one at position 5; the empty ones are dropped
    // and two keys remain.
    while (start <= text.size()) {
        const std::size_t end = text.find(';', start);
        const std::string key = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!key.empty())
            keys.push_back(key);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return keys;
}

// A null BSTR is a valid empty string, so it gives an empty text without reaching the conversion.
std::string FromBstr(BSTR text)
{
    return text ? BstrToUtf8(text) : std::string();
}

}  // namespace

void CDeliveryPasswordDialog::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, PasswordTemplate);
}

CDeliveryPasswordDialog::CDeliveryPasswordDialog(CDeliveryNode& delivery, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Delivery(delivery)
{
    RegisterTemplate();
    // The settings are copied into members, and the key dialogs and the password button change
    // only these copies. OnOK writes them back.
    const CEncryptionInfo& info = delivery.GetEncryptionInfo();
    m_nMode = info.GetEncryptionType();
    m_sPassword = info.GetQBPasswordRaw();
    m_sPassphrase = info.GetPGPPassphrase();
    m_sSigningKey = info.GetPGPSigningKey();
    m_sSigningPassphrase = info.GetPGPSigningPassphrase();
    for (const std::string& key : info.GetPGPKeys().GetStrings())
        m_Keys.push_back(key);
    m_bSign = info.GetPGPSign() != 0;
}

CDeliveryPasswordDialog::~CDeliveryPasswordDialog()
{
    // The copies of the password and of both passphrases are cleared before their strings are
    // destroyed, whichever way the dialog ended.
    ui::ClearSecret(m_sPassword);
    ui::ClearSecret(m_sPassphrase);
    ui::ClearSecret(m_sSigningPassphrase);
}

// PGP can be chosen only if the delivery has a document, the document has a provider and the
// provider reports PGP as available; a failure at any of these steps gives false.
bool CDeliveryPasswordDialog::HasProvider() const
{
    CQBX* doc = m_Delivery.GetQBX();
    IBRPGPCryptoProvider* provider = doc ? doc->GetPGPProvider() : nullptr;
    return provider && SUCCEEDED(provider->IsPGPAvailable());
}

void CDeliveryPasswordDialog::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

// Gives 0 for the own encryption, 1 for PGP and 2 for none, the values stored as encryption type.
// The ids of the three radio buttons must follow one another from ID_OWN in that order. With no
// button checked the answer is 2.
int CDeliveryPasswordDialog::Mode() const
{
    for (int i = 0; i < 3; ++i)
        if (auto* radio = dynamic_cast<CButton*>(GetDlgItem(ID_OWN + static_cast<UINT>(i)));
            radio && radio->GetCheck() == BST_CHECKED)
            return i;
    return 2;
}

BOOL CDeliveryPasswordDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Both fields get the present password, so unlocking them and saving without typing passes the
    // comparison in OnChangePassword.
    SetDlgItemText(ID_PASSWORD, m_sPassword);
    SetDlgItemText(ID_CONFIRM, m_sPassword);
    SetDlgItemText(ID_PASSPHRASE, m_sPassphrase);
    for (UINT id : {ID_KEYS, ID_SIGNING_KEY})
        if (auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(id))) {
            CRect client;
            list->GetClientRect(&client);
            list->InsertColumn(0, "", LVCFMT_LEFT, client.Width() - GetSystemMetrics(SM_CXVSCROLL));
        }
    FillKeys();
    // A stored type outside 0 to 2 is shown as no encryption, which also keeps the id computed
    // below on one of the three radio buttons.
    const int mode = m_nMode >= 0 && m_nMode <= 2 ? m_nMode : 2;
    if (auto* radio = dynamic_cast<CButton*>(GetDlgItem(ID_OWN + static_cast<UINT>(mode))))
        ui::CheckRadioOfGroup(*radio);
    if (auto* sign = dynamic_cast<CButton*>(GetDlgItem(ID_SIGN)))
        sign->SetCheck(m_bSign ? BST_CHECKED : BST_UNCHECKED);
    // Only the radio button depends on the provider; a delivery already set to PGP still opens
    // with that mode checked.
    Enable(ID_PGP, HasProvider());
    // Comes after the radio button and the signing box are set, because it reads both from the
    // controls.
    OnModeChanged();
    return TRUE;
}

// Rebuilds both lists from the members. They are emptied first, so it can be called again after
// each edit of the keys without doubling rows.
void CDeliveryPasswordDialog::FillKeys()
{
    if (auto* keys = dynamic_cast<CListCtrl*>(GetDlgItem(ID_KEYS))) {
        keys->DeleteAllItems();
        for (const std::string& key : m_Keys)
            keys->InsertItem(keys->GetItemCount(), key.c_str(), 0);
    }
    if (auto* signing = dynamic_cast<CListCtrl*>(GetDlgItem(ID_SIGNING_KEY))) {
        signing->DeleteAllItems();
        if (!m_sSigningKey.empty())
            signing->InsertItem(0, m_sSigningKey.c_str(), 0);
    }
}

// Brings the enabled state of the fields in line with the chosen mode and the signing box. It runs
// at the start and on each click of a radio button or that box, so it must not lose what the user
// has typed.
void CDeliveryPasswordDialog::OnModeChanged()
{
    const int mode = Mode();
    const auto* sign = dynamic_cast<CButton*>(GetDlgItem(ID_SIGN));
    const bool signing = sign && sign->GetCheck() == BST_CHECKED;
    if (mode == 0) {
        // Without a password there is nothing to protect from a change, so the fields open at once
        // and the button acts as "Save" on its first click.
        if (m_sPassword.empty())
            m_bChanging = true;
        Enable(ID_PASSWORD, m_bChanging);
        Enable(ID_CONFIRM, m_bChanging);
        Enable(ID_CHANGE_PASSWORD, true);
        for (UINT id : {ID_KEYS, ID_PASSPHRASE, ID_SIGN, ID_EDIT_KEYS, ID_EDIT_KEY, ID_SIGNING_KEY})
            Enable(id, false);
        if (m_sPassword.empty()) {
            if (CWnd* password = GetDlgItem(ID_PASSWORD))
                password->SetFocus();
            SetDlgItemText(ID_CHANGE_PASSWORD, "Save pass&word");
        }
    } else if (mode == 1) {
        for (UINT id : {ID_PASSWORD, ID_CONFIRM, ID_CHANGE_PASSWORD})
            Enable(id, false);
        for (UINT id : {ID_KEYS, ID_PASSPHRASE, ID_SIGN, ID_EDIT_KEYS})
            Enable(id, true);
        // The signing key matters only while mail is signed, so its list and button follow the
        // check box.
        Enable(ID_EDIT_KEY, signing);
        Enable(ID_SIGNING_KEY, signing);
    } else {
        for (UINT id : {ID_PASSWORD, ID_CONFIRM, ID_CHANGE_PASSWORD, ID_KEYS, ID_PASSPHRASE, ID_SIGN, ID_EDIT_KEYS,
                        ID_EDIT_KEY, ID_SIGNING_KEY})
            Enable(id, false);
    }
}

// Works in two steps on one button: the first call unlocks the fields, the next one checks and
// takes over what was typed. False means the input was refused; m_bChanging then stays true, the
// fields stay open and OnOK does not go on.
bool CDeliveryPasswordDialog::OnChangePassword()
{
    if (!m_bChanging) {
        m_bChanging = true;
        Enable(ID_PASSWORD, true);
        Enable(ID_CONFIRM, true);
        SetDlgItemText(ID_CHANGE_PASSWORD, "Save pass&word");
        return true;
    }
    // Both entries are changed to upper case before they are compared, and that form is kept as
    // the password. "abc" confirmed by "ABC" is thus accepted.
    std::string typed = MakeUpperText(GetDlgItemText(ID_PASSWORD));
    std::string confirmed = MakeUpperText(GetDlgItemText(ID_CONFIRM));
    const char* refusal = nullptr;
    // Two empty fields pass both tests and leave an empty password; OnOK turns that down if the
    // own encryption is chosen. The length is counted in characters, so accented letters do not
    // use up the limit faster.
    if (typed != confirmed)
        refusal = "Confirmed password and password are different.";
    else if (Characters(typed) > kMaxPassword)
        refusal = "A password (up to twenty one characters) is required.";
    ui::ClearSecret(confirmed);
    if (refusal) {
        ui::ClearSecret(typed);
        MessageBox(GetSafeHwnd(), refusal, GetWindowText().c_str(), MB_ICONERROR | MB_YESNO);
        return false;
    }
    // The old password is cleared before the move replaces it.
    ui::ClearSecret(m_sPassword);
    m_sPassword = std::move(typed);
    m_bChanging = false;
    Enable(ID_PASSWORD, false);
    Enable(ID_CONFIRM, false);
    SetDlgItemText(ID_CHANGE_PASSWORD, "Change pass&word");
    return true;
}

void CDeliveryPasswordDialog::OnEditKeys()
{
    CQBX* doc = m_Delivery.GetQBX();
    IBRPGPCryptoProvider* provider = doc ? doc->GetPGPProvider() : nullptr;
    if (!provider)
        return;
    // The provider exchanges the recipients as one text with semicolons between them, so two keys
    // A and B travel as "A;B" and SplitKeys takes the answer apart.
    std::string joined;
    for (const std::string& key : m_Keys)
        joined += (joined.empty() ? "" : ";") + key;
    BSTR keys = SysAllocStringUtf8(joined);
    // The call gets the address of the BSTR and may put another string there. The result is taken
    // only on success, so a failed or abandoned query leaves m_Keys unchanged.
    if (SUCCEEDED(provider->QueryRecipients(&keys)))
        m_Keys = SplitKeys(FromBstr(keys));
    // Frees whatever the pointer holds after the call, on success and on failure alike, so the
    // result has to be copied out before this.
    SysFreeString(keys);
    FillKeys();
}

void CDeliveryPasswordDialog::OnEditKey()
{
    CQBX* doc = m_Delivery.GetQBX();
    IBRPGPCryptoProvider* provider = doc ? doc->GetPGPProvider() : nullptr;
    if (!provider)
        return;
    BSTR key = SysAllocStringUtf8(m_sSigningKey);
    BSTR passphrase = SysAllocStringUtf8(m_sSigningPassphrase);
    // Key and passphrase are replaced together or not at all. The old passphrase is cleared before
    // the new one is assigned.
    if (SUCCEEDED(provider->QuerySigningKeyAndPassphrase(&key, &passphrase))) {
        m_sSigningKey = FromBstr(key);
        ui::ClearSecret(m_sSigningPassphrase);
        m_sSigningPassphrase = FromBstr(passphrase);
        FillKeys();
    }
    SysFreeString(key);
    SysFreeString(passphrase);
}

void CDeliveryPasswordDialog::OnOK()
{
    // A password still open for editing is taken over first, whatever the mode. If it is refused,
    // the dialog stays open and nothing has been written to the delivery.
    if (m_bChanging && !OnChangePassword())
        return;
    const int mode = Mode();
    if (mode == 0 && m_sPassword.empty()) {
        MessageBox(GetSafeHwnd(), "You must provide a password to use QB Encryption.", GetWindowText().c_str(), MB_OK);
        return;
    }
    const auto* sign = dynamic_cast<CButton*>(GetDlgItem(ID_SIGN));
    CEncryptionInfo& info = m_Delivery.GetEncryptionInfo();
    std::string passphrase = GetDlgItemText(ID_PASSPHRASE);
    // Has to be worked out before the setters below run, since it compares the dialog's values
    // with those still stored.
    const bool bSecretChanged = m_sPassword != info.GetQBPasswordRaw() || passphrase != info.GetPGPPassphrase() ||
                                m_sSigningPassphrase != info.GetPGPSigningPassphrase();
    // The warning appears only if a secret differs from the stored one, at least one is not empty
    // and CanKeepSecrets says no. It does not stop the saving.
    if (bSecretChanged && !(m_sPassword.empty() && passphrase.empty() && m_sSigningPassphrase.empty()) &&
        !CDeliveryNode::CanKeepSecrets())
        MessageBox(GetSafeHwnd(), kNotKept, GetWindowText().c_str(), MB_ICONWARNING | MB_OK);
    {
        // The block bounds the life of this object: the setters run while it exists, and it is
        // gone before OnContentChanged is called once for all of them.
        CHoldReports hold(info);
        info.SetEncryptionType(mode);
        info.SetPGPPassphrase(passphrase);
        // Cleared only after the comparison, the test for empty secrets and the setter have used
        // it.
        ui::ClearSecret(passphrase);
        info.SetPGPSign(sign && sign->GetCheck() == BST_CHECKED ? 1 : 0);
        info.SetQBPassword(m_sPassword);
        info.SetPGPSigningKey(m_sSigningKey);
        info.SetPGPSigningPassphrase(m_sSigningPassphrase);
        CStringList keys(m_Keys.begin(), m_Keys.end());
        info.GetPGPKeys().SetStrings(keys);
    }
    m_Delivery.OnContentChanged(QN_ITEM_SETTINGS, nullptr);
    // Modes 0 and 1 both count as encrypted.
    m_Delivery.SetIsEncrypted(mode != 2);
    CDialog::OnOK();
}

BOOL CDeliveryPasswordDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case ID_OWN:
        case ID_PGP:
        case ID_NONE:
        case ID_SIGN: OnModeChanged(); return TRUE;
        case ID_CHANGE_PASSWORD: OnChangePassword(); return TRUE;
        case ID_EDIT_KEYS: OnEditKeys(); return TRUE;
        case ID_EDIT_KEY: OnEditKey(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- Activity plot ------------------------------------------------------------------------------

namespace {

constexpr COLORREF kDayColumn = RGB(220, 220, 220);
constexpr COLORREF kNoInformation = RGB(128, 128, 128);
constexpr COLORREF kReceived = RGB(255, 0, 255);
constexpr COLORREF kSent = RGB(128, 128, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kGridDu = 294;   // 21 columns of 14 dialog units
// The step from one month block to the next. PlotTemplate derives the scroll bar, the legend and
// the buttons from it, so a change moves them along.
constexpr int kBlockDu = 96;   // the month label, the weekdays and the grid

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Stacks three equal month blocks. Block g takes the seven ids from ID_WEEKDAYS + 7 * g for its
// weekday labels, so 21 ids in a row must be free there. A weekday label is kGridDu / 7 = 42 units
// wide and spans the three columns of its day.
DialogTemplate PlotTemplate()
{
    using P = CDeliveryActivityPlotDlg;
    DialogTemplate d = itempanes::ModalTemplate(kGridDu + 24, 3 * kBlockDu + 64, "Plot of Activity");
    for (int g = 0; g < 3; ++g) {
        const int top = 4 + g * kBlockDu;
        d.items.emplace_back("Static", "", P::ID_MONTHS[g], kChild | SS_CENTER, 4, top, kGridDu, 10);
        for (int day = 0; day < 7; ++day)
            d.items.emplace_back("Static", kDayNames[day], P::ID_WEEKDAYS + static_cast<UINT>(7 * g + day),
                                 kChild | SS_CENTER, 4 + day * (kGridDu / 7), top + 11, kGridDu / 7, 8);
        d.items.emplace_back("SysListView32", "", P::ID_GRIDS[g], kChild | WS_BORDER | LVS_REPORT, 4, top + 20, kGridDu,
                             kBlockDu - 24);
    }
    d.items.emplace_back("ScrollBar", "", P::ID_SCROLL, kChild | 0x1 /* SBS_VERT */, kGridDu + 8, 24, 10,
                         3 * kBlockDu - 24);
    d.items.emplace_back("SysListView32", "", P::ID_LEGEND, kChild | WS_BORDER | LVS_REPORT, 4, 3 * kBlockDu + 6, 160,
                         52);
    d.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, kGridDu - 90, 3 * kBlockDu + 42,
                         50, 14);
    d.items.emplace_back("Button", "Help", P::ID_HELP, kChild | WS_TABSTOP, kGridDu - 34, 3 * kBlockDu + 42, 50, 14);
    return d;
}

// Month (1 to 12) and year moved by months.
void MoveMonth(int& month, int& year, int by)
{
    // Counting in months from year zero makes the carry plain arithmetic. February 2024 moved by
    // -3 gives 2024 * 12 + 1 - 3 = 24286, which is year 2023 with remainder 10, so November 2023.
    int index = year * 12 + (month - 1) + by;
    year = index / 12;
    month = index % 12 + 1;
}

int DaysOf(int month, int year)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years, 1900 is not. The month must be 1 to 12, as it indexes the
    // table.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Sunday 1 to Saturday 7.
int WeekdayOfFirst(int month, int year)
{
    struct tm local {};
    local.tm_mday = 1;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    // Noon on the first keeps the date fixed under a clock change. mktime fills in tm_wday, which
    // is 0 for Sunday, hence the 1 added below.
    local.tm_hour = 12;
    local.tm_isdst = -1;
    std::mktime(&local);
    return local.tm_wday + 1;
}

struct tm LocalOf(std::time_t when)
{
    struct tm local {};
    localtime_r(&when, &local);
    return local;
}

}  // namespace

void CDeliveryActivityPlotDlg::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, PlotTemplate);
}

CDeliveryActivityPlotDlg::CDeliveryActivityPlotDlg(CDeliveryNode& delivery, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Delivery(delivery)
{
    RegisterTemplate();
    // The subtraction moves the origin of the tick count to that of time_t, and the division by
    // ten million turns ticks into whole seconds. The time is read once, so the plot keeps its
    // idea of today even if it stays open past midnight.
    const std::uint64_t ticks = wintypes::GetClock().NowUtcTicks();
    const auto now = static_cast<std::time_t>((static_cast<long long>(ticks) - 116444736000000000LL) / 10000000LL);
    m_pActivity = std::make_unique<CDeliveryActivity>(now);
}

CDeliveryActivityPlotDlg::~CDeliveryActivityPlotDlg() = default;

// Null for an index outside 0 to 2 and for a grid that has no window yet.
CActivityCtrl* CDeliveryActivityPlotDlg::Grid(int i) const
{
    return i >= 0 && i < 3 && m_Grids[i].GetSafeHwnd() ? const_cast<CActivityCtrl*>(&m_Grids[i]) : nullptr;
}

BOOL CDeliveryActivityPlotDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The grids and the legend are attached to their windows first; the layout and filling below
    // go through these members.
    for (int g = 0; g < 3; ++g)
        SubclassDlgItem(ID_GRIDS[g], &m_Grids[g]);
    SubclassDlgItem(ID_LEGEND, &m_Legend);
    LOGFONTA font{};
    if (HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT); stock && GetObjectA(stock, sizeof font, &font) == sizeof font) {
        font.lfWeight = 700;
        // The font is a member because a control does not copy the font it is given: it has to
        // last as long as the labels use it.
        m_BoldFont.CreateFontIndirect(&font);
        for (UINT id : ID_MONTHS)
            if (CWnd* label = GetDlgItem(id))
                label->SetFont(m_BoldFont);
    }
    // Must come before the grids are filled and before GetLogStart is read below, because
    // collecting is what moves the start of the log back.
    m_pActivity->Collect(m_Delivery);
    const struct tm today = LocalOf(m_pActivity->GetNow());
    for (int g = 0; g < 3; ++g) {
        LayOut(m_Grids[g], g);
        int month = today.tm_mon + 1, year = today.tm_year + 1900;
        // The first grid shows the current month and the ones below it the one and two months
        // before.
        MoveMonth(month, year, -g);
        FillMonth(g, month, year);
    }
    // The legend: a swatch and its meaning.
    CRect legend;
    m_Legend.GetClientRect(&legend);
    // Relies on m_nColumnWidth from the LayOut calls above, so that a swatch is as wide as a cell
    // of the grids.
    m_Legend.InsertColumn(0, "", LVCFMT_LEFT, m_nColumnWidth);
    m_Legend.InsertColumn(1, "", LVCFMT_LEFT, legend.Width() - m_nColumnWidth);
    for (const char* text : {"No information", "No activity", "Received messages", "Sent Messages"}) {
        const int row = m_Legend.InsertItem(m_Legend.GetItemCount(), "");
        m_Legend.SetItemText(row, 1, text);
    }
    // Months to scroll: back to the log's start.
    const struct tm start = LocalOf(m_pActivity->GetLogStart());
    // The log spans at most 365 days, so its start lies in this year or the last one and adding 12
    // once is enough. From June 2024 to March 2025 this is 2 - 5 + 12 = 9.
    m_nMonths = today.tm_mon - start.tm_mon + (today.tm_year > start.tm_year ? 12 : 0);
    auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(ID_SCROLL));
    // With m_nMonths at 2 or less the three grids already show the whole log. The bar is hidden
    // then, and the zero makes OnVScroll leave the messages to the base class.
    if (m_nMonths >= 3 && bar) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = m_nMonths;
        info.nPage = 3;
        // The bottom position, where the current month is shown. The range 0 to m_nMonths with a
        // page of 3 ends at m_nMonths - 2: for 9 that is position 7.
        info.nPos = m_nMonths - 2;
        bar->SetScrollInfo(SB_CTL, &info, TRUE);
    } else {
        m_nMonths = 0;
        if (bar)
            bar->ShowWindow(SW_HIDE);
    }
    SetWindowText("Plot of Activity for " + m_Delivery.GetTextForDisplayCaption(false));
    return TRUE;
}

void CDeliveryActivityPlotDlg::LayOut(CActivityCtrl& grid, int index)
{
    (void)index;
    CRect client;
    grid.GetClientRect(&client);
    // Seven days of three columns each: day number, received, sent. The division rounds down, so
    // the columns never add up to more than the client width.
    m_nColumnWidth = client.Width() / 21;
    for (int c = 0; c < 21; ++c)
        grid.InsertColumn(c, "Day", LVCFMT_LEFT, m_nColumnWidth);
}

void CDeliveryActivityPlotDlg::FillMonth(int index, int month, int year)
{
    MoveMonth(month, year, 0);
    CActivityCtrl& grid = m_Grids[index];
    grid.DeleteAllItems();
    // Month and year are stored before the cells are filled, since CellOf reads them from the
    // grid, here and later when it is drawn.
    grid.m_nMonth = month;
    grid.m_nYear = year;
    const int first = WeekdayOfFirst(month, year);
    const int days = DaysOf(month, year);
    // For a month of 31 days starting on a Friday, first is 6: the first column is 15, the rows
    // are (5 + 31 + 6) / 7 = 6, and the first free column after the last day is (36 % 7) * 3 = 3.
    // A 28-day February starting on a Sunday needs only 4 rows.
    grid.m_nFirstColumn = (first - 1) * 3;
    grid.m_nRows = (first - 1 + days + 6) / 7;
    grid.m_nFreeColumn = ((first - 1 + days) % 7) * 3;
    for (int row = 0; row < grid.m_nRows; ++row) {
        grid.InsertItem(row, "");
        for (int column = 0; column < 21; ++column)
            grid.SetItemText(row, column, CellOf(grid, row, column).text.c_str());
    }
    char label[64];
    std::snprintf(label, sizeof label, "%s %d", kMonthNames[month - 1], year);
    SetDlgItemText(ID_MONTHS[index], label);
}

// Decides text and colours of one cell for both FillMonth and OnCustomDraw, so the stored text and
// the painted one agree.
CDeliveryActivityPlotDlg::Cell CDeliveryActivityPlotDlg::CellOf(const CActivityCtrl& grid, int row, int column) const
{
    const int first = WeekdayOfFirst(grid.m_nMonth, grid.m_nYear);
    // Three columns make one day. In a month starting on a Friday, row 0 column 15 gives 5 - 5 + 1
    // = 1, and row 1 column 0 gives 7 - 5 + 1 = 3, the first Sunday. Cells before the first or
    // after the last day fall outside the range tested below.
    const int day = row * 7 + column / 3 - (first - 1) + 1;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    if (day < 1 || day > DaysOf(grid.m_nMonth, grid.m_nYear))
        return {"", menu, menu};
    char text[16];
    if (column % 3 == 0) {
        std::snprintf(text, sizeof text, "%d", day);
        return {text, kDayColumn, kBlack};
    }
    struct tm at {};
    at.tm_mday = day;
    at.tm_mon = grid.m_nMonth - 1;
    at.tm_year = grid.m_nYear - 1900;
    at.tm_hour = 12;
    at.tm_isdst = -1;
    // Tested before the count is asked for, because GetActivity answers -1 for days after today as
    // well as for days older than the log. Future days stay blank; only the older ones get the
    // colour for no information.
    if (CDeliveryActivity::DaysBetween(std::mktime(&at), m_pActivity->GetNow()) < 0)
        return {"", window, window};
    const bool received = column % 3 == 1;
    const int count = m_pActivity->GetActivity(day, grid.m_nMonth, grid.m_nYear, received);
    if (count < 0)
        return {"", kNoInformation, kBlack};
    std::snprintf(text, sizeof text, "%d", count);
    if (count == 0)
        return {text, window, kBlack};
    return {text, received ? kReceived : kSent, kWhite};
}

// The parameter is the number of months between today's month and the top grid. In March 2025 a
// value of 2 shows January 2025, December 2024 and November 2024 from top to bottom.
void CDeliveryActivityPlotDlg::ShowMonthsBack(int back)
{
    m_nBack = back;
    const struct tm today = LocalOf(m_pActivity->GetNow());
    for (int g = 0; g < 3; ++g) {
        int month = today.tm_mon + 1, year = today.tm_year + 1900;
        MoveMonth(month, year, -(back + g));
        FillMonth(g, month, year);
    }
    // The bar runs the other way from back: 0 months back is the bottom position, and the largest
    // value is position 0.
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(ID_SCROLL)))
        bar->SetScrollPos(m_nMonths - 2 - back);
}

void CDeliveryActivityPlotDlg::OnVScroll(UINT code, UINT position, CWnd* scrollBar)
{
    if (m_nMonths < 3) {
        CDialog::OnVScroll(code, position, scrollBar);
        return;
    }
    // Position and m_nBack always add up to m_nMonths - 2, so the limits can be tested on either.
    // The position is derived from the state of the dialog, not read from the bar.
    const int pos = m_nMonths - 2 - m_nBack;
    int back = m_nBack;
    switch (code) {
    case SB_LINEUP: if (pos > 0) ++back; break;
    case SB_LINEDOWN: if (pos + 2 < m_nMonths) --back; break;
    // A page is three months, cut short at the ends. With m_nMonths at 9 and the newest months
    // shown, pos is 7 and back becomes 3; paging down from there takes min(3, 9 - 2 - 4) = 3 off
    // again.
    case SB_PAGEUP: back += std::min(3, pos); break;
    case SB_PAGEDOWN: back -= std::min(3, m_nMonths - 2 - pos); break;
    case SB_THUMBPOSITION:
    // The thumb position is limited to the valid range before it is turned into months back: with
    // m_nMonths at 9, position 5 means 2 months back.
    case SB_THUMBTRACK: back = m_nMonths - 2 - std::clamp(static_cast<int>(position), 0, m_nMonths - 2); break;
    default: return;
    }
    // Refilling three grids is skipped while the thumb is dragged within one position.
    if (back != m_nBack)
        ShowMonthsBack(back);
}

LRESULT CDeliveryActivityPlotDlg::OnCustomDraw(NMLVCUSTOMDRAW& draw)
{
    const DWORD stage = draw.nmcd.dwDrawStage;
    // A list control asks in stages: the answers here request a call per row and then per cell.
    // Without both of them the painting code below would not be reached.
    if (stage == CDDS_PREPAINT)
        return CDRF_NOTIFYITEMDRAW;
    if (stage == CDDS_ITEMPREPAINT)
        return CDRF_NOTIFYSUBITEMDRAW;
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return CDRF_DODEFAULT;
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    Cell cell;
    if (draw.nmcd.hdr.idFrom == ID_LEGEND) {
        // In the same order as the legend texts inserted in OnInitDialog; the two lists have to be
        // changed together. The colours are those CellOf gives to the cells.
        const COLORREF swatches[] = {kNoInformation, GetSysColor(COLOR_WINDOW), kReceived, kSent};
        if (draw.iSubItem == 0)
            cell = {"", swatches[std::clamp(row, 0, 3)], kBlack};
        else
            cell = {m_Legend.GetItemText(row, 1), GetSysColor(COLOR_MENU), kBlack};
    } else {
        const CActivityCtrl* grid = nullptr;
        // All three grids send their notifications to this dialog, so the sender's control id
        // tells which month is being drawn.
        for (const CActivityCtrl& g : m_Grids)
            if (g.GetDlgCtrlID() == static_cast<UINT>(draw.nmcd.hdr.idFrom))
                grid = &g;
        if (!grid)
            return CDRF_DODEFAULT;
        cell = CellOf(*grid, row, draw.iSubItem);
    }
    HDC dc = draw.nmcd.hdc;
    HBRUSH brush = CreateSolidBrush(cell.background);
    // The whole cell is filled even without text, since the colour alone carries the meaning for
    // empty cells and swatches.
    FillRect(dc, &draw.nmcd.rc, brush);
    DeleteObject(brush);
    if (!cell.text.empty()) {
        RECT inside = draw.nmcd.rc;
        inside.left += 2;
        // The device context belongs to the list, so its text colour and background mode are put
        // back after the drawing.
        const COLORREF ink = SetTextColor(dc, cell.ink);
        const int mode = SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, cell.text.c_str(), -1, &inside, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
        SetBkMode(dc, mode);
        SetTextColor(dc, ink);
    }
    // The cell is complete, so the list must not draw its own text and background over it.
    return CDRF_SKIPDEFAULT;
}

LRESULT CDeliveryActivityPlotDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The result has to go back to the list, as it steers the next drawing stage; it is
        // therefore returned directly and not passed through the base class.
        if (header->code == NM_CUSTOMDRAW)
            return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
