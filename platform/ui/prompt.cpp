#include "platform/ui/prompt.h"

#include <atomic>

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
    m_records.push_back(Record{Kind::MessageBox, owner, text, caption, type, answer});
    Keep(m_records);
    return answer;
}

void CHeadlessPrompt::ShowErrorDialog(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{Kind::ErrorDialog, nullptr, text, "Error", MB_OK, IDOK});
    Keep(m_records);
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
