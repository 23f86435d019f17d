#include "platform/ui/prompt.h"

#include <atomic>
#include <cstring>

namespace ui {
namespace {

std::atomic<IPrompt*> g_prompt{nullptr};

// A long headless run keeps only the newest records.
constexpr size_t kMaxRecords = 10000;

template <typename T>
void Keep(std::vector<T>& records)
{
    if (records.size() > kMaxRecords)
        records.erase(records.begin(), records.begin() + static_cast<long>(records.size() - kMaxRecords));
}

}  // namespace

void ClearSecret(std::string& text)
{
    // The whole buffer: bytes past the size may hold an earlier, longer text.
    text.resize(text.capacity());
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
    size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int CHeadlessPrompt::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int answer = GetDefaultButton(type);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_records.push_back(Record{Kind::MessageBox, owner, text, caption, type, answer, {}, {}, KeyPick::Listed});
    Keep(m_records);
    return answer;
}

void CHeadlessPrompt::ShowErrorDialog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{Kind::ErrorDialog, nullptr, text, "Error", MB_OK, IDOK, {}, {}, KeyPick::Listed});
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
    Record record{Kind::ChooseKeys, owner, {}, title, 0, IDCANCEL, keys, chosen, KeyPick::Listed};
    bool confirmed = false;
    if (!m_keyChoices.empty()) {
        std::optional<std::vector<size_t>> answer = std::move(m_keyChoices.front());
        m_keyChoices.pop_front();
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
    Record record{Kind::KeyPassphrase, owner, {}, title, 0, IDCANCEL, keys, {}, pick};
    bool confirmed = false;
    if (!m_passphrases.empty()) {
        std::optional<PassphraseAnswer> answer = std::move(m_passphrases.front());
        m_passphrases.pop_front();
        if (answer) {
            if (pick == KeyPick::PickOne) {
                chosen = answer->key;
                record.chosen = {answer->key};
            }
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

void CHeadlessPrompt::ClearScriptedSecrets()
{
    for (auto& answer : m_passphrases)
        if (answer)
            ClearSecret(answer->passphrase);
    m_passphrases.clear();
}

void CHeadlessPrompt::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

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
}

CHeadlessPrompt& GetHeadlessPrompt()
{
    static CHeadlessPrompt* prompt = new CHeadlessPrompt;
    return *prompt;
}

IPrompt& GetPrompt()
{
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
    return ui::GetPrompt().MessageBox(owner, text ? text : "", caption ? caption : "", type);
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    return MessageBox(GetMainWindow(), text, "Quillbox", type);
}
