// The mail module's mailer: the mailer of postoffice, its confirmations of
// receipt left unanswered while no window can ask the user.
#include "host/common/MailModule.h"

#include "corestore/mail/EMailNode.h"
#include "platform/ui/prompt.h"
#include "postoffice/DeliveryConfirmationDlg.h"
#include "postoffice/Mailer.h"

namespace qbxhost {
namespace {

// Whether to answer a sender's request for a confirmation is the user's to
// say: a terminal run answers nothing on its own and says so. Everything
// else goes to the prompt that was installed before.
class CNoConfirmationPrompt : public ui::IPrompt {
public:
    // Keeps a reference and owns nothing, so the prompt given here must outlive this one.
    explicit CNoConfirmationPrompt(ui::IPrompt& next) : m_next(next) {}

    // Passed on by hand, because a method without an override here would run the base class's
    // version and bypass the prompt installed before.
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override
    {
        return m_next.MessageBox(owner, text, caption, type);
    }
    void ShowErrorDialog(const std::string& text) override { m_next.ShowErrorDialog(text); }
    bool ChooseKeys(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                    std::vector<size_t>& chosen) override
    {
        return m_next.ChooseKeys(owner, title, keys, chosen);
    }
    bool QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                            ui::KeyPick pick, size_t& chosen, std::string& passphrase) override
    {
        return m_next.QueryKeyPassphrase(owner, title, keys, pick, chosen, passphrase);
    }
    void ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box) override
    {
        m_next.ShowMessageDialog(layout, box);
    }
    void RunDialog(CDialog& dialog) override
    {
        // The dialog is told apart by its type, not its text. Its question goes out as an error
        // message, which waits for no choice, and the dialog itself is never handed to the next
        // prompt.
        if (auto* confirmation = dynamic_cast<CDeliveryConfirmationDlg*>(&dialog)) {
            m_next.ShowErrorDialog(confirmation->m_sText + "\nNot sent: nobody was asked.");
            // Called directly because no prompt runs this dialog: cancelling is what gives the
            // caller its "no".
            dialog.OnCancel();
            return;
        }
        m_next.RunDialog(dialog);
    }
    void ShowPopup(const ui::PopupContent& content) override { m_next.ShowPopup(content); }

    // Lets the owner put the earlier prompt back without keeping a second reference to it.
    ui::IPrompt& Next() const { return m_next; }

private:
    ui::IPrompt& m_next;
};

class CQbxMailer : public IQbxMailer {
public:
    // GetPrompt is read while m_prompt is being built, before the body installs m_prompt. In the
    // other order m_next would refer to m_prompt itself and each forwarded call would recurse
    // without end.
    CQbxMailer(CQBX* pDocument, CQBXFrame* pFrame, const std::string& dataFolder)
        : m_prompt(ui::GetPrompt()), m_mailer(pDocument)
    {
        ui::SetPrompt(&m_prompt);
        m_mailer.SetDataDirectory(dataFolder);
        m_mailer.SetQBXFrame(pFrame);
    }
    // Puts back the prompt found at construction. With two such mailers the later one has to go
    // first, since it restores the prompt of the earlier one, which must still exist then.
    ~CQbxMailer() override { ui::SetPrompt(&m_prompt.Next()); }

    void SetFiledListener(std::function<void(const std::string& line)> listener) override
    {
        m_mailer.SetFiledListener(std::move(listener));
    }
    void SetSaveOfReceivedMail(std::function<bool()> save) override { m_mailer.SetSaveOfReceivedMail(std::move(save)); }
    void ProcessUnsavedLogs() override { m_mailer.ProcessUnsavedLogs(); }
    void ReceiveMessages(CQBXMailAccount* pAccount) override { m_mailer.ReceiveMessages(pAccount, true); }
    void ReceiveAll(CQBXMailAccountCollection* pAccounts, bool bLocalMail) override
    {
        m_mailer.ReceiveAll(pAccounts, bLocalMail ? 1 : 0);
    }
    bool SendMailMessage(CEmailNode& item) override { return m_mailer.SendMailMessage(item, nullptr, true); }
    void SendNode(const CQBXID& id) override { m_mailer.SendNode(id); }
    bool IsRestoringMessages() const override { return m_mailer.IsRestoringMessages(); }
    bool IsReceivingMessages() const override { return m_mailer.IsReceivingMessages(); }
    bool IsTransferringMessages() const override { return m_mailer.IsTransferringMessages(); }
    // Reads the mailer's task list at the moment of the call; nothing is cached here.
    bool HasTasks() const override { return !m_mailer.GetTasks().empty(); }
    bool HasTransferFailed() const override { return m_mailer.HasTransferFailed(); }

private:
    // Installed before the mailer exists, taken away after it has gone.
    CNoConfirmationPrompt m_prompt;
    // Declared after m_prompt, so it is built later and destroyed earlier: the prompt object
    // exists for the mailer's whole life.
    CMailer m_mailer;
};

}  // namespace
}  // namespace qbxhost

// C linkage and default visibility keep the plain name visible outside the library, so it can be
// looked up by that name. The caller owns the returned object; deleting it through the interface
// runs the destructor that restores the prompt.
extern "C" __attribute__((visibility("default"))) qbxhost::IQbxMailer* qbx_make_mailer(CQBX* pDocument,
                                                                                       CQBXFrame* pFrame,
                                                                                       const std::string& dataFolder)
{
    return new qbxhost::CQbxMailer(pDocument, pFrame, dataFolder);
}
