// The prompt seam: the one way code below the desktop program asks or
// tells the user something (message boxes, the error dialog, the choice of
// PGP keys and their passphrases). Headless by default: nothing is shown,
// each call is recorded and answered with its default button (a key dialog
// is cancelled), unless a test scripted the answer. Passphrases are never
// recorded. The desktop program installs dialogs of its own. Any thread may
// call; the installed prompt must be safe for that.
#pragma once

#include "platform/wintypes/messages.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
};

// The buttons of a type, in their order on the box.
std::vector<int> GetButtons(UINT type);
// The button that the type makes the default (MB_DEFBUTTONn, the first when
// that button does not exist).
int GetDefaultButton(UINT type);

// Records every call and answers with the scripted answers first, then the
// default button.
class CHeadlessPrompt : public IPrompt {
public:
    enum class Kind { MessageBox, ErrorDialog, ChooseKeys, KeyPassphrase };
    struct Record {
        Kind kind = Kind::MessageBox;
        HWND owner = nullptr;
        std::string text;
        std::string caption;               // the title of a key dialog
        UINT type = 0;
        int answer = 0;                    // IDOK or IDCANCEL for a key dialog
        std::vector<PromptKey> keys;       // the keys a key dialog showed
        std::vector<size_t> chosen;        // shown as chosen on entry; then the answer
        KeyPick pick = KeyPick::Listed;
    };
    // A scripted answer to a passphrase dialog.
    struct PassphraseAnswer {
        size_t key = 0;                    // the index picked (KeyPick::PickOne)
        std::string passphrase;
    };

    ~CHeadlessPrompt() override;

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
    std::vector<Record> GetRecords() const;
    void Clear();

private:
    void ClearScriptedSecrets();

    mutable std::mutex m_mutex;        // guards the four below
    std::vector<Record> m_records;
    std::deque<int> m_answers;
    std::deque<std::optional<std::vector<size_t>>> m_keyChoices;
    std::deque<std::optional<PassphraseAnswer>> m_passphrases;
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
