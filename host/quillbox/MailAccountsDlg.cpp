/*
 * Runs the modal dialog that edits a mail account collection held elsewhere and writes every
 * change out at once. OnCommand turns a button or a double click into one of the public steps, and
 * these follow one pattern: check the input, copy the collection, alter the live one, call Commit
 * and redraw with ShowList. Commit alone calls the save function and puts the copy back when that
 * fails, so the copy must be taken before the first alteration. Closing the dialog therefore has
 * nothing left to save or undo.
 */
#include "host/quillbox/MailAccountsDlg.h"

#include "corestore/mail/QBXMailAccount.h"
#include "host/common/MailHost.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "postoffice/AccountDialogs.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <memory>
#include <mutex>

namespace quillbox {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The template is built in memory and registered once per process, however many dialogs are
// constructed.
void RegisterTemplate()
{
    static std::once_flag once;
    std::call_once(once, [] {
        using D = CMailAccountsDlg;
        // The layout keeps a margin of 6 units: the list ends at 6 + 160 = 166, the buttons run
        // from 172 to 224 of 230, and the list and the Close button both end at 124 of 130. A
        // button added below Default continues the step of 17, at 74.
        DialogTemplate dialog = widgetkit::ModalTemplate(230, 130, "Mail Accounts", "MS Shell Dlg");
        dialog.items.emplace_back("ListBox", "", D::kListId, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                                  6, 6, 160, 118);
        dialog.items.emplace_back("Button", "&New...", D::kNewId, kChild | WS_TABSTOP, 172, 6, 52, 14);
        dialog.items.emplace_back("Button", "&Edit...", D::kEditId, kChild | WS_TABSTOP, 172, 23, 52, 14);
        dialog.items.emplace_back("Button", "&Remove", D::kRemoveId, kChild | WS_TABSTOP, 172, 40, 52, 14);
        dialog.items.emplace_back("Button", "&Default", D::kDefaultId, kChild | WS_TABSTOP, 172, 57, 52, 14);
        // With IDCANCEL as its id, Close falls through OnCommand to CDialog, as Escape does.
        dialog.items.emplace_back("Button", "Close", IDCANCEL, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 172, 110, 52,
                                  14);
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(D::kTemplateId), dialog);
    });
}

}  // namespace

CMailAccountsDlg::CMailAccountsDlg(CQBXMailAccountCollection& accounts, std::function<bool()> save, CWnd* parent)
    : CDialog(kTemplateId, parent), m_accounts(accounts), m_save(std::move(save))
{
    RegisterTemplate();
}

BOOL CMailAccountsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list has to be attached before ShowList, which does nothing while m_list has no window.
    SubclassDlgItem(kListId, &m_list);
    ShowList(m_accounts.GetCount() > 0 ? 0 : -1);
    return TRUE;
}

std::vector<std::string> CMailAccountsDlg::GetRows() const
{
    std::vector<std::string> rows;
    const CQBXMailAccount* pDefault = m_accounts.GetDefaultAccount();
    for (int i = 0; i < m_accounts.GetCount(); ++i) {
        const CQBXMailAccount& account = m_accounts.GetAccount(i);
        // The default is recognised by address, not by name; with no default account the pointer
        // matches no row.
        rows.push_back(account.GetName() + (&account == pDefault ? " (default)" : ""));
    }
    return rows;
}

// Rebuilds all rows and selects the given one, or the last if the index is past the end: after
// removing row 2 of three, two are left and row 1 is selected. An emptied list gives 0 - 1 = -1,
// which selects nothing.
void CMailAccountsDlg::ShowList(int selected)
{
    if (!m_list.GetSafeHwnd())
        return;
    m_list.ResetContent();
    for (const std::string& row : GetRows())
        m_list.AddString(row.c_str());
    m_list.SetCurSel(selected < m_accounts.GetCount() ? selected : m_accounts.GetCount() - 1);
}

bool CMailAccountsDlg::Commit(const CQBXMailAccountCollection& before)
{
    if (m_save())
        return true;
    // Only this path assigns the collection. After a successful save, pointers into it still hold,
    // which EditAccount and RemoveAccount rely on between their two saves.
    m_accounts = before;
    MessageStop("The settings file " + qbxhost::GetMailSettingsPath() +
                " cannot be written: the change of the mail accounts is not kept.");
    return false;
}

// pSelf is the live account being edited, so that keeping its own name is no clash; for a new
// account it is null and any account of that name refuses it.
bool CMailAccountsDlg::CheckName(const CQBXMailAccount& account, const CQBXMailAccount* pSelf)
{
    std::string refused = qbxhost::RefuseMailAccountName(account.GetName());
    const CQBXMailAccount* pSame = m_accounts.FindAccountByName(account.GetName());
    if (refused.empty() && pSame && pSame != pSelf)
        refused = "There is a mail account " + account.GetName() + " already.";
    if (refused.empty())
        return true;
    MessageStop(refused);
    return false;
}

bool CMailAccountsDlg::NewAccount()
{
    auto pAccount = std::make_unique<CQBXMailAccount>();
    // A new account speaks TLS to both servers (implicit, on their TLS
    // ports) and sends no password in clear; the advanced page may turn
    // TLS off, and asks before it lets a password go in clear.
    pAccount->SetIncomingServerUsesSSL(true);
    pAccount->SetOutgoingServerUsesSSL(true);
    pAccount->SetIncomingPort(995);
    pAccount->SetOutgoingPort(465);
    pAccount->SetAllowPlainPassword(false);
    // A refused name opens the dialog again on the same object, so what it wrote there is still
    // present to correct.
    for (;;) {
        CMailAccountPropertiesDlg dialog(this);
        dialog.SetAccount(pAccount.get());
        if (dialog.DoModal() != IDOK)
            return false;
        if (CheckName(*pAccount, nullptr))
            break;
    }
    CQBXMailAccountCollection before;
    before = m_accounts;
    m_accounts.AddAccount(std::move(pAccount));
    // The first account becomes the default by itself; it is taken to stand last, where AddAccount
    // put it.
    if (!m_accounts.GetDefaultAccount())
        m_accounts.SetDefaultAccountIndex(m_accounts.GetCount() - 1);
    const bool kept = Commit(before);
    ShowList(m_accounts.GetCount() - 1);
    return kept;
}

bool CMailAccountsDlg::EditAccount(int index)
{
    CQBXMailAccount* pLive = m_accounts.GetAccountSafe(index);
    if (!pLive)
        return false;
    // The dialog and its advanced page write as they go: a copy takes it,
    // and Cancel leaves the account as it was.
    CQBXMailAccount work(*pLive);
    for (;;) {
        CMailAccountPropertiesDlg dialog(this);
        dialog.SetAccount(&work);
        if (dialog.DoModal() != IDOK)
            return false;
        if (CheckName(work, pLive))
            break;
    }
    CQBXMailAccountCollection before;
    before = m_accounts;
    const std::string oldName = pLive->GetName();
    // A rename is saved twice. From Home to Work, the first save writes Home with nothing
    // remembered, and the second writes the account as Work with its edited settings.
    if (work.GetName() != oldName) {
        // The passwords kept under the old name are forgotten with it.
        CQBXMailAccount gone(*pLive);
        gone.SetRememberIncomingPassword(false);
        gone.SetRememberOutgoingPassword(false);
        *pLive = gone;
        if (!Commit(before)) {
            ShowList(index);
            return false;
        }
    }
    *pLive = work;
    const bool kept = Commit(before);
    ShowList(index);
    return kept;
}

bool CMailAccountsDlg::RemoveAccount(int index)
{
    CQBXMailAccount* pAccount = m_accounts.GetAccountSafe(index);
    if (!pAccount)
        return false;
    // The name is copied because it is still needed to remove the account after the first save.
    const std::string name = pAccount->GetName();
    if (YesNoEscMessageQuestion("Remove the mail account " + name + "? Its mail stays in the data file.", 1) != 1)
        return false;
    CQBXMailAccountCollection before;
    before = m_accounts;
    // Written once with nothing remembered: the store and the file forget
    // its passwords; then the account goes.
    pAccount->SetRememberIncomingPassword(false);
    pAccount->SetRememberOutgoingPassword(false);
    bool kept = Commit(before);
    if (kept) {
        m_accounts.RemoveAccountByName(name);
        kept = Commit(before);
    }
    ShowList(index);
    return kept;
}

bool CMailAccountsDlg::MakeDefault(int index)
{
    // Choosing the present default again returns false without a save or a message.
    if (!m_accounts.GetAccountSafe(index) || m_accounts.GetDefaultAccountIndex() == index)
        return false;
    CQBXMailAccountCollection before;
    before = m_accounts;
    m_accounts.SetDefaultAccountIndex(index);
    const bool kept = Commit(before);
    ShowList(index);
    return kept;
}

BOOL CMailAccountsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Without a window or a selection the index is negative, and the steps that take one must
    // refuse it.
    const int selected = m_list.GetSafeHwnd() ? m_list.GetCurSel() : -1;
    switch (LOWORD(wParam)) {
    case kNewId: NewAccount(); return TRUE;
    case kEditId: EditAccount(selected); return TRUE;
    case kRemoveId: RemoveAccount(selected); return TRUE;
    case kDefaultId: MakeDefault(selected); return TRUE;
    // Other notifications of the list, such as a changed selection, end here without effect.
    case kListId:
        if (HIWORD(wParam) == LBN_DBLCLK)
            EditAccount(selected);
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

}  // namespace quillbox
