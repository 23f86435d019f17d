// The desktop's list of mail accounts (Mail > Accounts...): New and Edit
// open the account's properties dialog, Remove asks first, Default marks
// the account new mail is sent from. Each change goes into the accounts
// given and through the save function at once; when that fails the user is
// told and the change is taken back. A removed account's passwords are
// forgotten (secret store and settings file) before it goes.
// User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <functional>
#include <string>

class CQBXMailAccount;
class CQBXMailAccountCollection;

namespace quillbox {

class CMailAccountsDlg : public CDialog {
public:
    static constexpr UINT kTemplateId = 4420;
    static constexpr UINT kListId = 4421;
    static constexpr UINT kNewId = 4422;
    static constexpr UINT kEditId = 4423;
    static constexpr UINT kRemoveId = 4424;
    static constexpr UINT kDefaultId = 4425;

    // Both must outlive the dialog; save writes the accounts to the
    // settings file, false when it could not.
    CMailAccountsDlg(CQBXMailAccountCollection& accounts, std::function<bool()> save, CWnd* parent = nullptr);

    // The steps of the buttons; false when nothing changed (cancelled,
    // refused, or not saved: the user was told).
    bool NewAccount();
    bool EditAccount(int index);
    bool RemoveAccount(int index);
    bool MakeDefault(int index);
    // The rows as shown: the account's name, " (default)" after the default.
    std::vector<std::string> GetRows() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowList(int selected);
    // Keeps the change, or takes it back to the copy when it is not saved.
    bool Commit(const CQBXMailAccountCollection& before);
    // The account's name is one a settings section can take and no other
    // account has; else the user is told.
    bool CheckName(const CQBXMailAccount& account, const CQBXMailAccount* pSelf);

    CQBXMailAccountCollection& m_accounts;
    std::function<bool()> m_save;
    CListBox m_list;
};

}  // namespace quillbox
