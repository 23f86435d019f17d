// The prompt seam: the one way code below the desktop program asks or
// tells the user something (message boxes, the error dialog, the choice of
// PGP keys and their passphrases, the program's own boxes of the caller's
// buttons, dialogs, information pop-ups). Headless by default: nothing is
// shown, each call is recorded and answered with its default button (a key
// dialog is cancelled), unless a test scripted the answer. Passphrases are
// never recorded. The desktop program installs dialogs of its own. Any
// thread may call; the installed prompt must be safe for that.
#pragma once

#include "platform/ui/resources.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/messages.h"

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CDialog;

// Message box types and results, with their Windows values.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_CANCELTRYCONTINUE = 0x6;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

namespace ui {

// A key shown in a key dialog.
struct PromptKey {
    std::string userId;   // its primary user ID
    std::string keyId;    // 16 hexadecimal digits
};

// What the user does with the keys of a passphrase dialog.
enum class KeyPick {
    Listed,   // the keys are shown for information (any of them may open the data)
    PickOne,  // the user picks one of them
};

// Overwrites a secret text (all of its storage) and empties it.
void ClearSecret(std::string& text);

// A box of the caller's buttons, laid out by its owner: what is shown.
// Places are in the box's client coordinates, in pixels.
struct MessageDialogButton {
    std::string caption;
    UINT command = 0;          // what the button ends the box with
    RECT rect{};
    bool tabStop = true;
    bool defaultPush = false;  // Enter presses it
};

struct MessageDialogLayout {
    HWND window = nullptr;     // the box
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    HICON icon = nullptr;      // none when null
    std::vector<MessageDialogButton> buttons;   // in the order added
    int defaultButton = -1;    // the index that has the focus, -1 for none
    bool topmost = false;
    SIZE client{};             // the client area
    RECT iconRect{};
    RECT textRect{};
    // One extra control under the text, which a derived box adds; its value
    // crosses as text (a check box "0" or "1", an edit field its text).
    bool hasControl = false;
    RECT controlRect{};
    std::string controlValue;
};

// What whoever shows such a box may do with it, on the thread that asked.
class IMessageDialog {
public:
    virtual ~IMessageDialog() = default;
    // The user pressed the button (an index of MessageDialogLayout::buttons);
    // true when that ended the box (a Help button keeps it open).
    virtual bool ClickButton(size_t index) = 0;
    // Escape or the close box: ends the box with IDCANCEL.
    virtual void Cancel() = 0;
    virtual bool IsEnded() const = 0;
    // What the box ended with (a button's command, IDCANCEL for Escape).
    virtual int GetResult() const = 0;
    virtual std::string GetControlValue() const = 0;
    virtual void SetControlValue(const std::string& value) = 0;
};

// An information pop-up that does not stop the user: it stays until the
// user closes it, its link is clicked, or it closes itself.
struct PopupContent {
    HWND window = nullptr;     // the pop-up; its link click and its end go to it
    HWND owner = nullptr;
    std::string text;
    std::string linkText;      // no link when empty
    UINT linkCommand = 0;
    HICON icon = nullptr;
    UINT autoCloseMs = 0;      // 0: it stays until closed
    int animation = 0;         // 0: none; else it fades in
    UINT animationSpeed = 0;   // the toolkit's speed (0: the shower's)
    BYTE transparency = 255;   // of 255
    bool smallCaption = false;
    // (-1, -1): the shower's choice (the corner of the work area); else the
    // place asked, kept inside the work area.
    POINT position{-1, -1};
};

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // Shows a message box owned by the window (may be null) and returns the
    // button chosen (IDOK, IDYES, ...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Shows the application's modal error dialog (caption "Error", the text
    // read-only, an OK button).
    virtual void ShowErrorDialog(const std::string& text) = 0;
    // Shows a modal key selection dialog with the keys; chosen holds on entry
    // the indices shown as already chosen. True when the user confirmed, with
    // chosen set to the indices of the keys picked; false when cancelled
    // (chosen unchanged). A prompt without key dialogs cancels.
    virtual bool ChooseKeys(HWND owner, const std::string& title, const std::vector<PromptKey>& keys,
                            std::vector<size_t>& chosen);
    // Asks for the passphrase of a key. True when the user confirmed, with
    // the passphrase typed (which the caller clears after use) and, for
    // KeyPick::PickOne, chosen set to the index of the key picked; false when
    // cancelled, with both unchanged. A prompt without key dialogs cancels.
    virtual bool QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<PromptKey>& keys,
                                    KeyPick pick, size_t& chosen, std::string& passphrase);
    // Shows a box of the caller's buttons, modal, and returns once the box
    // has ended. Here: AnswerByDefault.
    virtual void ShowMessageDialog(const MessageDialogLayout& layout, IMessageDialog& box);
    // Runs a dialog, modal, until it ends (CDialog::EndDialog), from within
    // its DoModal. Here: OK (the default push button of the dialogs so far).
    virtual void RunDialog(CDialog& dialog);
    // Shows a pop-up and returns at once. Here: nothing is shown.
    virtual void ShowPopup(const PopupContent& content);
};

// What a box with nobody to press its buttons does: it presses the button
// that has the focus, else the default push button (as Enter would); then
// Escape when there is none or the press kept the box open. Returns the
// commands pressed in turn, IDCANCEL for Escape.
std::vector<UINT> AnswerByDefault(const MessageDialogLayout& layout, IMessageDialog& box);

// The buttons of a type, in their order on the box.
std::vector<int> GetButtons(UINT type);
// The button that the type makes the default (MB_DEFBUTTONn, the first when
// that button does not exist).
int GetDefaultButton(UINT type);

// Records every call and answers with the scripted answers first, then the
// default button.
class CHeadlessPrompt : public IPrompt {
public:
    enum class Kind { MessageBox, ErrorDialog, ChooseKeys, KeyPassphrase, MessageDialog, Dialog, Popup };
    struct Record {
        Kind kind = Kind::MessageBox;
        HWND owner = nullptr;
        std::string text;
        std::string caption;               // the title of a key dialog
        UINT type = 0;
        // The button chosen; IDOK or IDCANCEL for a key dialog; for a box of
        // the caller's buttons and a dialog the result the box ended with
        // (GetModalResult of a dialog).
        int answer = 0;
        std::vector<PromptKey> keys;       // the keys a key dialog showed
        std::vector<size_t> chosen;        // shown as chosen on entry; then the answer
        KeyPick pick = KeyPick::Listed;
        // A box of the caller's buttons: what it showed, the commands of the
        // buttons pressed in turn (IDCANCEL for Escape) and the extra
        // control's value when it ended.
        std::optional<MessageDialogLayout> dialog;
        std::vector<UINT> pressed;
        std::string controlValue;
        // A pop-up.
        std::optional<PopupContent> popup;
    };
    // A scripted answer to a passphrase dialog.
    struct PassphraseAnswer {
        size_t key = 0;                    // the index picked (KeyPick::PickOne)
        std::string passphrase;
    };

    ~CHeadlessPrompt() override;

    // A scripted step for the next box of the caller's buttons: press the
    // button of the command, press Escape, or set the extra control's value
    // (which takes the next step too).
    struct DialogStep {
        enum class Action { Press, Escape, SetValue } action = Action::Press;
        UINT command = 0;
        std::string value;
    };
    // A scripted user of the next dialog: it may work the dialog (move it,
    // fill it) and returns the button pressed: IDOK runs OnOK, IDCANCEL
    // OnCancel, anything else ends the dialog with that value.
    using DialogScript = std::function<int(CDialog&)>;

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void ShowErrorDialog(const std::string& text) override;
    bool ChooseKeys(HWND owner, const std::string& title, const std::vector<PromptKey>& keys,
                    std::vector<size_t>& chosen) override;
    bool QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<PromptKey>& keys, KeyPick pick,
                            size_t& chosen, std::string& passphrase) override;

    // The next message box gets this answer.
    void QueueAnswer(int answer);
    // The next key selection dialog picks these indices; nullopt cancels it.
    void QueueKeyChoice(std::optional<std::vector<size_t>> chosen);
    // The next passphrase dialog gets this answer; nullopt cancels it.
    void QueuePassphrase(std::optional<PassphraseAnswer> answer);
    // Takes the scripted steps up to the end of the box, then answers by
    // default (AnswerByDefault). A step for a command no button has ends the
    // box with Escape.
    void ShowMessageDialog(const MessageDialogLayout& layout, IMessageDialog& box) override;
    // The next script, else OK; a dialog that OK (or the script) left open
    // gets Escape.
    void RunDialog(CDialog& dialog) override;
    void ShowPopup(const PopupContent& content) override;
    void QueuePress(UINT command);
    void QueueEscape();
    void QueueControlValue(const std::string& value);
    void QueueDialogScript(DialogScript script);
    std::vector<Record> GetRecords() const;
    void Clear();

private:
    void ClearScriptedSecrets();

    static Record MakeRecord(Kind kind, HWND owner, const std::string& text, const std::string& caption, UINT type,
                             int answer);
    std::optional<DialogStep> TakeStep();

    mutable std::mutex m_mutex;        // guards the six below, never held while a box runs
    std::vector<Record> m_records;
    std::deque<int> m_answers;
    std::deque<std::optional<std::vector<size_t>>> m_keyChoices;
    std::deque<std::optional<PassphraseAnswer>> m_passphrases;
    std::deque<DialogStep> m_steps;
    std::deque<DialogScript> m_scripts;
};

// The installed prompt (a process-wide headless one unless another was set).
IPrompt& GetPrompt();
// Installs a prompt, which must outlive its use; null restores the default.
void SetPrompt(IPrompt* prompt);
// The process-wide headless prompt, for reading what it recorded.
CHeadlessPrompt& GetHeadlessPrompt();

// Installs a fresh headless prompt for a scope (tests).
class CScopedHeadlessPrompt : public CHeadlessPrompt {
public:
    CScopedHeadlessPrompt() { SetPrompt(this); }
    ~CScopedHeadlessPrompt() override { SetPrompt(nullptr); }
};

}  // namespace ui

// MessageBox through the prompt seam, as the platform's call.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
inline int MessageBoxA(HWND o, const char* t, const char* c, UINT type) { return MessageBox(o, t, c, type); }

// MFC's message box of the application: the application's title as the
// caption, owned by the main window. helpId is not used (no help here).
int AfxMessageBox(const char* text, UINT type = 0, UINT helpId = 0);
