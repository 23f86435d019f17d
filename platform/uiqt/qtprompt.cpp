// The prompt seam on Qt: message boxes as QMessageBox, the error dialog,
// the PGP key dialogs (passphrases masked and wiped after use), the
// program's own boxes and dialogs on their realised windows, and pop-ups.
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtface_p.h"
#include "platform/uiqt/qtkinds_p.h"

#include "platform/logbook/logbook.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace uiqt {
namespace {

// One button of a message box: the Windows id it answers with, its label (the ampersand marks the
// shortcut letter) and the role by which Qt arranges it.
struct ButtonText {
    int id;
    const char* text;
    QMessageBox::ButtonRole role;
};

// OK has to stay first: TextOf falls back to entry 0 for an id it does not find.
const ButtonText kButtons[] = {
    {IDOK, "OK", QMessageBox::AcceptRole},          {IDCANCEL, "Cancel", QMessageBox::RejectRole},
    {IDABORT, "&Abort", QMessageBox::RejectRole},   {IDRETRY, "&Retry", QMessageBox::AcceptRole},
    {IDIGNORE, "&Ignore", QMessageBox::AcceptRole}, {IDYES, "&Yes", QMessageBox::YesRole},
    {IDNO, "&No", QMessageBox::NoRole},             {IDTRYAGAIN, "&Try Again", QMessageBox::AcceptRole},
    {IDCONTINUE, "&Continue", QMessageBox::AcceptRole},
};

const ButtonText& TextOf(int id)
{
    for (const ButtonText& button : kButtons) {
        if (button.id == id)
            return button;
    }
    return kButtons[0];
}

QMessageBox::Icon IconOf(UINT type)
{
    // The icon is a number within the masked bits, not one flag each, so it is compared whole:
    // MB_YESNO | MB_ICONQUESTION is 0x24, masked 0x20, which gives Question.
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString KeyText(const ui::PromptKey& key)
{
    return QStringLiteral("%1 (%2)").arg(ToQString(key.userId), ToQString(key.keyId));
}

// Copies the secret out of the field and overwrites what Qt held of it.
std::string TakeSecret(QLineEdit* field)
{
    QString text = field->text();
    // The secret is returned as UTF-8, so it can hold more bytes than characters typed: one é
    // becomes two bytes.
    QByteArray bytes = text.toUtf8();
    std::string secret(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bytes.fill('\0');
    text.fill(QChar(0));
    field->setText(QString(field->text().size(), QChar(' ')));
    field->clear();
    return secret;
}

// OK and Cancel under the dialog's other controls.
void AddOkCancel(QDialog& dialog, QVBoxLayout* layout)
{
    // Accept and reject end the dialog's exec with Accepted or Rejected, which the callers test
    // before they read any control.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace

int CQtPrompt::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    // The default button's id stands as the answer unless a clicked button replaces it below. The
    // lambda writes to this local by reference, so it has to finish before RunOnGuiThread returns.
    int answer = ui::GetDefaultButton(type);
    RunOnGuiThread([&] {
        QMessageBox box(IconOf(type), ToQString(caption), ToQLines(text), QMessageBox::NoButton, OwnerWidget(owner));
        // Buttons added with a text and a role have no standard id in Qt, and what exec returns
        // for them is no Windows id. Each button is therefore kept with its id, and the clicked
        // one is looked up here afterwards.
        std::vector<std::pair<QAbstractButton*, int>> made;
        std::vector<int> buttons = ui::GetButtons(type);
        for (int id : buttons) {
            const ButtonText& button = TextOf(id);
            made.emplace_back(box.addButton(ToQString(button.text), button.role), id);
        }
        for (auto& [button, id] : made) {
            if (id == ui::GetDefaultButton(type))
                box.setDefaultButton(qobject_cast<QPushButton*>(button));
            // Escape is Cancel where there is one, OK on a box of OK alone.
            if (id == IDCANCEL || (buttons.size() == 1 && id == IDOK))
                box.setEscapeButton(button);
        }
        // Done before exec, because changing a window flag hides a widget already on screen.
        if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
            box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        box.exec();
        for (auto& [button, id] : made) {
            if (box.clickedButton() == button)
                answer = id;
        }
    });
    return answer;
}

void CQtPrompt::ShowErrorDialog(const std::string& text)
{
    RunOnGuiThread([&] {
        QDialog dialog(OwnerWidget(nullptr));
        dialog.setWindowTitle(QStringLiteral("Error"));
        auto* layout = new QVBoxLayout(&dialog);
        // A read-only text view rather than a label, so that a long error scrolls and can be
        // selected and copied.
        auto* view = new QPlainTextEdit(ToQLines(text), &dialog);
        view->setReadOnly(true);
        layout->addWidget(view);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        layout->addWidget(buttons);
        dialog.exec();
    });
}

// On entry chosen holds the indices into keys to tick at first; on OK it is replaced by those
// ticked at the end, in ascending order. On Cancel it stays as it was and the result is false.
bool CQtPrompt::ChooseKeys(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                           std::vector<size_t>& chosen)
{
    bool confirmed = false;
    RunOnGuiThread([&] {
        QDialog dialog(OwnerWidget(owner));
        dialog.setObjectName(QStringLiteral("qbxChooseKeys"));
        dialog.setWindowTitle(ToQString(title));
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        // Row i is key i, and the loop after the dialog relies on it, so the list must not be
        // sorted. With three keys and chosen {2, 0}, rows 0 and 2 start ticked; unticking 0 and
        // ticking 1 gives {1, 2}.
        for (size_t i = 0; i < keys.size(); ++i) {
            auto* item = new QListWidgetItem(KeyText(keys[i]), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            bool on = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        layout->addWidget(list);
        AddOkCancel(dialog, layout);
        // This leaves the lambda only; confirmed is still false.
        if (dialog.exec() != QDialog::Accepted)
            return;
        chosen.clear();
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                chosen.push_back(static_cast<size_t>(i));
        }
        confirmed = true;
    });
    return confirmed;
}

// With PickOne the user selects the key the passphrase is for and chosen receives its index;
// otherwise the list only shows the keys and chosen is untouched. Both outputs are written only
// after OK and a valid row, so a false result leaves them as the caller had them.
bool CQtPrompt::QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                                   ui::KeyPick pick, size_t& chosen, std::string& passphrase)
{
    bool confirmed = false;
    RunOnGuiThread([&] {
        QDialog dialog(OwnerWidget(owner));
        dialog.setObjectName(QStringLiteral("qbxKeyPassphrase"));
        dialog.setWindowTitle(ToQString(title));
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = new QListWidget(&dialog);
        for (const ui::PromptKey& key : keys)
            list->addItem(KeyText(key));
        if (pick == ui::KeyPick::PickOne) {
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            // An index out of range starts at the first key: 5 with three keys selects row 0.
            list->setCurrentRow(chosen < keys.size() ? static_cast<int>(chosen) : 0);
        } else {
            list->setSelectionMode(QAbstractItemView::NoSelection);
        }
        layout->addWidget(list);
        layout->addWidget(new QLabel(QStringLiteral("&Passphrase:"), &dialog));
        auto* field = new QLineEdit(&dialog);
        field->setObjectName(QStringLiteral("qbxPassphrase"));
        field->setEchoMode(QLineEdit::Password);
        layout->addWidget(field);
        AddOkCancel(dialog, layout);
        // Typing goes straight to the passphrase instead of the list above it.
        field->setFocus();
        if (dialog.exec() != QDialog::Accepted) {
            field->clear();
            return;
        }
        if (pick == ui::KeyPick::PickOne) {
            int row = list->currentRow();
            // With no keys, or no current row, currentRow is -1. That counts as not confirmed,
            // even though OK was pressed.
            if (row < 0 || static_cast<size_t>(row) >= keys.size()) {
                field->clear();
                return;
            }
            chosen = static_cast<size_t>(row);
        }
        // The caller's earlier passphrase is cleared before the assignment replaces it.
        ui::ClearSecret(passphrase);
        passphrase = TakeSecret(field);
        confirmed = true;
    });
    return confirmed;
}

// The box already has a realised window, so no QMessageBox is made: the window's peer runs the
// modal loop, and the result is left in box.
void CQtPrompt::ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box)
{
    CWnd* window = CWnd::FromHandlePermanent(layout.window);
    CQtPeer* peer = window ? GetQtPeer(*window) : nullptr;
    if (!peer) {
        // Only a box made before the face was installed has no window to show.
        _brtrace_("message box without a window of its own: answered by default\n");
        ui::AnswerByDefault(layout, box);
        return;
    }
    peer->RunModal();
    // The loop can return with no answer given; Cancel then supplies one, so the caller does not
    // get an open box back.
    if (!box.IsEnded())
        box.Cancel();
}

void CQtPrompt::RunDialog(CDialog& dialog)
{
    CQtPeer* peer = GetQtPeer(dialog);
    if (!peer) {
        // A dialog without a Qt peer is left to the base class.
        IPrompt::RunDialog(dialog);
        return;
    }
    peer->RunModal();
    // The dialog's window may have been destroyed during the loop. OnCancel is called only while
    // the handle still leads to this very object and nothing has ended the dialog.
    if (!dialog.IsEnded() && CWnd::FromHandlePermanent(dialog.GetSafeHwnd()) == &dialog)
        dialog.OnCancel();
}

void CQtPrompt::ShowPopup(const ui::PopupContent& content)
{
    // A handle that no longer belongs to a window shows nothing.
    if (CWnd* popup = CWnd::FromHandlePermanent(content.window))
        ShowPopupContent(*popup, content);
}

}  // namespace uiqt
