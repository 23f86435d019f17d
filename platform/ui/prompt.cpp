#include "platform/ui/prompt.h"

#include "platform/ui/wnd.h"

#include <atomic>
#include <cstring>

namespace ui {
namespace {

// Null stands for the headless prompt; GetPrompt makes that substitution, so the pointer is not
// read directly elsewhere.
std::atomic<IPrompt*> g_prompt{nullptr};

// A long headless run keeps only the newest records.
constexpr size_t kMaxRecords = 10000;

// Drops the oldest entries from the front, so the order of the rest stays. With 10001 records one
// is erased. The callers hold m_mutex.
template <typename T>
void Keep(std::vector<T>& records)
{
    if (records.size() > kMaxRecords)
        records.erase(records.begin(), records.begin() + static_cast<long>(records.size() - kMaxRecords));
}

}  // namespace

// Growing to the capacity does not reallocate, so the wipe hits the buffer that held the secret. A
// text of 8 bytes in a buffer of 30 has all 30 overwritten.
void ClearSecret(std::string& text)
{
    // The whole buffer: bytes past the size may hold an earlier, longer text.
    text.resize(text.capacity());
    // explicit_bzero is used because a plain memset before the text is emptied could be optimised
    // away.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

bool IPrompt::ChooseKeys(HWND, const std::string&, const std::vector<PromptKey>&, std::vector<size_t>&)
{
    return false;
}

bool IPrompt::QueryKeyPassphrase(HWND, const std::string&, const std::vector<PromptKey>&, KeyPick, size_t&,
                                 std::string&)
{
    return false;
}

// Never returns an empty list: MB_OK and type values without a case of their own give a single OK.
// GetDefaultButton relies on this when it calls front().
std::vector<int> GetButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
    }
}

int GetDefaultButton(UINT type)
{
    std::vector<int> buttons = GetButtons(type);
    // The default-button bits count from 0 once shifted. MB_YESNO | MB_DEFBUTTON2 is 0x104, which
    // gives index 1 and so IDNO; MB_OK | MB_DEFBUTTON2 also gives 1, but there is one button, so
    // IDOK is returned.
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

void IPrompt::ShowMessageDialog(const MessageDialogLayout& layout, IMessageDialog& box)
{
    AnswerByDefault(layout, box);
}

void IPrompt::RunDialog(CDialog& dialog)
{
    // OnOK may leave the dialog open, so the end is tested afterwards and OnCancel follows if
    // needed.
    dialog.OnOK();
    if (!dialog.IsEnded())
        dialog.OnCancel();
}

void IPrompt::ShowPopup(const PopupContent&)
{
}

// Makes at most two moves. If the focused button keeps the box open, the result is that button's
// command followed by IDCANCEL. An index of -1 or one past the buttons falls back to the first
// button marked defaultPush.
std::vector<UINT> AnswerByDefault(const MessageDialogLayout& layout, IMessageDialog& box)
{
    std::vector<UINT> pressed;
    std::optional<size_t> index;
    if (layout.defaultButton >= 0 && static_cast<size_t>(layout.defaultButton) < layout.buttons.size()) {
        index = static_cast<size_t>(layout.defaultButton);
    } else {
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            if (layout.buttons[i].defaultPush) {
                index = i;
                break;
            }
        }
    }
    // The box is tested before each move, so one that has already ended is left alone and adds
    // nothing to the list.
    if (index && !box.IsEnded()) {
        pressed.push_back(layout.buttons[*index].command);
        box.ClickButton(*index);
    }
    if (!box.IsEnded()) {
        pressed.push_back(static_cast<UINT>(IDCANCEL));
        box.Cancel();
    }
    return pressed;
}

CHeadlessPrompt::Record CHeadlessPrompt::MakeRecord(Kind kind, HWND owner, const std::string& text,
                                                    const std::string& caption, UINT type, int answer)
{
    Record record;
    record.kind = kind;
    record.owner = owner;
    record.text = text;
    record.caption = caption;
    record.type = type;
    record.answer = answer;
    return record;
}

int CHeadlessPrompt::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The default is worked out first and a scripted answer replaces it. The scripted value is not
    // checked against the buttons of the type.
    int answer = GetDefaultButton(type);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_records.push_back(MakeRecord(Kind::MessageBox, owner, text, caption, type, answer));
    Keep(m_records);
    return answer;
}

void CHeadlessPrompt::ShowErrorDialog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes nothing from m_answers, so an answer queued for a message box is still there after an
    // error dialog.
    m_records.push_back(MakeRecord(Kind::ErrorDialog, nullptr, text, "Error", MB_OK, IDOK));
    Keep(m_records);
}

CHeadlessPrompt::~CHeadlessPrompt()
{
    ClearScriptedSecrets();
}

bool CHeadlessPrompt::ChooseKeys(HWND owner, const std::string& title, const std::vector<PromptKey>& keys,
                                 std::vector<size_t>& chosen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record record = MakeRecord(Kind::ChooseKeys, owner, {}, title, 0, IDCANCEL);
    record.keys = keys;
    // Keeps the caller's preselection, which stays in the record when the dialog is cancelled.
    record.chosen = chosen;
    bool confirmed = false;
    if (!m_keyChoices.empty()) {
        std::optional<std::vector<size_t>> answer = std::move(m_keyChoices.front());
        m_keyChoices.pop_front();
        // A queued nullopt is consumed as well and leaves the cancel set up above in place, just
        // as an empty queue does.
        if (answer) {
            chosen = *answer;
            record.chosen = *answer;
            record.answer = IDOK;
            confirmed = true;
        }
    }
    m_records.push_back(std::move(record));
    Keep(m_records);
    return confirmed;
}

bool CHeadlessPrompt::QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<PromptKey>& keys,
                                         KeyPick pick, size_t& chosen, std::string& passphrase)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record record = MakeRecord(Kind::KeyPassphrase, owner, {}, title, 0, IDCANCEL);
    record.keys = keys;
    record.pick = pick;
    bool confirmed = false;
    if (!m_passphrases.empty()) {
        std::optional<PassphraseAnswer> answer = std::move(m_passphrases.front());
        m_passphrases.pop_front();
        if (answer) {
            // For KeyPick::Listed the caller's index is left untouched and the record's chosen
            // list stays empty.
            if (pick == KeyPick::PickOne) {
                chosen = answer->key;
                record.chosen = {answer->key};
            }
            // The caller's copy must be made before the scripted one is wiped. The record gets
            // only the result, not the text.
            passphrase = answer->passphrase;
            ClearSecret(answer->passphrase);
            record.answer = IDOK;
            confirmed = true;
        }
    }
    m_records.push_back(std::move(record));
    Keep(m_records);
    return confirmed;
}

void CHeadlessPrompt::QueueKeyChoice(std::optional<std::vector<size_t>> chosen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keyChoices.push_back(std::move(chosen));
}

void CHeadlessPrompt::QueuePassphrase(std::optional<PassphraseAnswer> answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_passphrases.push_back(std::move(answer));
}

// Does not lock, because Clear calls it with m_mutex held and std::mutex cannot be locked twice by
// one thread. The texts are wiped before the queue releases them.
void CHeadlessPrompt::ClearScriptedSecrets()
{
    for (auto& answer : m_passphrases)
        if (answer)
            ClearSecret(answer->passphrase);
    m_passphrases.clear();
}

// Holds the lock just long enough to pop one step, so the caller can act on the box without it.
std::optional<CHeadlessPrompt::DialogStep> CHeadlessPrompt::TakeStep()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_steps.empty())
        return std::nullopt;
    DialogStep step = m_steps.front();
    m_steps.pop_front();
    return step;
}

void CHeadlessPrompt::ShowMessageDialog(const MessageDialogLayout& layout, IMessageDialog& box)
{
    Record record = MakeRecord(Kind::MessageDialog, layout.owner, layout.text, layout.caption, 0, 0);
    record.dialog = layout;
    // Each pass takes one step. Steps left when the box ends stay queued for the next box.
    while (!box.IsEnded()) {
        std::optional<DialogStep> step = TakeStep();
        if (!step) {
            std::vector<UINT> pressed = AnswerByDefault(layout, box);
            record.pressed.insert(record.pressed.end(), pressed.begin(), pressed.end());
            break;
        }
        if (step->action == DialogStep::Action::SetValue) {
            box.SetControlValue(step->value);
            continue;
        }
        std::optional<size_t> index;
        // Escape skips this search and leaves index empty, so it shares the Cancel branch with a
        // press whose command no button has. If two buttons share a command, the first is pressed.
        for (size_t i = 0; step->action == DialogStep::Action::Press && i < layout.buttons.size(); ++i) {
            if (layout.buttons[i].command == step->command) {
                index = i;
                break;
            }
        }
        if (index) {
            record.pressed.push_back(step->command);
            box.ClickButton(*index);
        } else {
            record.pressed.push_back(static_cast<UINT>(IDCANCEL));
            box.Cancel();
        }
    }
    // Read once the loop is over, so the record holds the final result. A box opened by a handler
    // meanwhile is recorded before this one.
    record.answer = box.GetResult();
    record.controlValue = box.GetControlValue();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(std::move(record));
    Keep(m_records);
}

void CHeadlessPrompt::RunDialog(CDialog& dialog)
{
    DialogScript script;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_scripts.empty()) {
            script = std::move(m_scripts.front());
            m_scripts.pop_front();
        }
    }
    // Runs outside the lock, so the script may itself open boxes or queue answers. If it ends the
    // dialog, its return value is ignored.
    int button = script ? script(dialog) : IDOK;
    if (!dialog.IsEnded()) {
        if (button == IDOK)
            dialog.OnOK();
        else if (button == IDCANCEL)
            dialog.OnCancel();
        else
            dialog.EndDialog(button);
    }
    if (!dialog.IsEnded())
        dialog.OnCancel();
    Record record = MakeRecord(Kind::Dialog, dialog.GetParent() ? dialog.GetParent()->GetSafeHwnd() : nullptr, {},
                               dialog.GetWindowText(), 0, dialog.GetModalResult());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(std::move(record));
    Keep(m_records);
}

void CHeadlessPrompt::ShowPopup(const PopupContent& content)
{
    Record record = MakeRecord(Kind::Popup, content.owner, content.text, {}, 0, 0);
    record.popup = content;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(std::move(record));
    Keep(m_records);
}

void CHeadlessPrompt::QueuePress(UINT command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Presses, escapes and control values share one queue, so they play back in the order queued.
    m_steps.push_back(DialogStep{DialogStep::Action::Press, command, {}});
}

void CHeadlessPrompt::QueueEscape()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps.push_back(DialogStep{DialogStep::Action::Escape, 0, {}});
}

void CHeadlessPrompt::QueueControlValue(const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps.push_back(DialogStep{DialogStep::Action::SetValue, 0, value});
}

void CHeadlessPrompt::QueueDialogScript(DialogScript script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts.push_back(std::move(script));
}

void CHeadlessPrompt::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

// Returns a copy made under the lock, so the caller can read it while other threads go on
// recording.
std::vector<CHeadlessPrompt::Record> CHeadlessPrompt::GetRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void CHeadlessPrompt::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
    m_answers.clear();
    m_keyChoices.clear();
    ClearScriptedSecrets();
    m_steps.clear();
    m_scripts.clear();
}

CHeadlessPrompt& GetHeadlessPrompt()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static CHeadlessPrompt* prompt = new CHeadlessPrompt;
    return *prompt;
}

IPrompt& GetPrompt()
{
    // Loaded once, so the pointer tested is the pointer used even if SetPrompt runs in between.
    IPrompt* prompt = g_prompt.load();
    return prompt ? *prompt : GetHeadlessPrompt();
}

void SetPrompt(IPrompt* prompt)
{
    g_prompt.store(prompt);
}

}  // namespace ui

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    // A null text or caption becomes empty here, because a std::string cannot be built from a null
    // pointer.
    return ui::GetPrompt().MessageBox(owner, text ? text : "", caption ? caption : "", type);
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    return MessageBox(GetMainWindow(), text, "Quillbox", type);
}
