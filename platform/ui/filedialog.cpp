/*
 * Runs the file dialog through a replaceable provider and keeps the Windows calling convention
 * around it. DoModal turns the m_ofn fields into a request, asks the installed provider, and
 * writes the chosen paths back into the buffer m_ofn points at, with the offsets that GetPathName,
 * GetFileName and GetFileExt rely on. With no provider installed, a headless one records the
 * requests and answers from a queue, under a mutex.
 */
#include "platform/ui/filedialog.h"

#include "platform/ui/wnd.h"

#include <atomic>
#include <cstring>

namespace ui {
namespace {

std::atomic<IFileDialog*> g_dialog{nullptr};

CHeadlessFileDialog& DefaultDialog()
{
    static auto* dialog = new CHeadlessFileDialog;
    return *dialog;
}

}  // namespace

std::optional<FileDialogAnswer> CHeadlessFileDialog::QueryFile(const FileDialogRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the queue is looked at, so a request that ends as cancelled is still on
    // record.
    m_records.push_back(request);
    if (m_answers.empty())
        return std::nullopt;
    // An empty optional in the queue is a scripted cancel and is used up like an answer; an
    // exhausted queue cancels too.
    if (!m_answers.front()) {
        m_answers.pop_front();
        return std::nullopt;
    }
    FileDialogAnswer answer = *m_answers.front();
    m_answers.pop_front();
    return answer;
}

void CHeadlessFileDialog::QueueAnswer(std::optional<FileDialogAnswer> answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

std::vector<FileDialogRequest> CHeadlessFileDialog::GetRecords() const
{
    // The list is copied while the lock is held, so the caller can read it while other threads add
    // requests.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

IFileDialog& GetFileDialog()
{
    IFileDialog* dialog = g_dialog.load();
    return dialog ? *dialog : DefaultDialog();
}

void SetFileDialog(IFileDialog* dialog)
{
    g_dialog.store(dialog);
}

std::vector<std::pair<std::string, std::string>> ParseFilterList(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!filter)
        return pairs;
    // The list is pairs of strings, each ended by a null, with an empty string at the end:
    // "Text\0*.txt\0\0" gives one pair.
    const char* p = filter;
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        std::string patterns = p;
        // The step over the null is taken only if the patterns were not empty. A description
        // without patterns thus leaves p on the last null, and the pair is kept with empty
        // patterns.
        p += patterns.size() + (*p ? 1 : 0);
        pairs.emplace_back(description, patterns);
        if (patterns.empty())
            break;
    }
    return pairs;
}

}  // namespace ui

namespace {
// Per thread, so a dialog on one thread does not change the error another is about to read.
thread_local DWORD t_lastError = 0;

std::size_t NameStart(const std::string& path)
{
    // Both kinds of slash count: "/a/x.txt" gives 3, and a bare name gives 0.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

DWORD CommDlgExtendedError()
{
    return t_lastError;
}

void ui::SetCommDlgExtendedError(DWORD error) { t_lastError = error; }

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog)
{
    if (filter) {
        m_strFilter = filter;
        for (char& c : m_strFilter) {
            if (c == '|')
                c = '\0';
        }
        // Ends the list even when the caller left out the closing bars: "Text|*.txt" gets this
        // null and then the string's own terminator.
        m_strFilter.push_back('\0');
    }
    m_strDefExt = defExt ? defExt : "";
    // The copy below stops one short of the size, so the buffer stays terminated and a longer name
    // is cut to 259 characters. DoModal works through m_ofn, so a caller may point lpstrFile and
    // nMaxFile at a larger buffer.
    m_fileBuffer.assign(260, '\0');
    if (fileName)
        std::strncpy(m_fileBuffer.data(), fileName, m_fileBuffer.size() - 1);
    m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
    m_ofn.lpstrFilter = filter ? m_strFilter.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_fileBuffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_fileBuffer.size());
    m_ofn.lpstrDefExt = defExt ? m_strDefExt.c_str() : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal()
{
    t_lastError = 0;
    ui::FileDialogRequest request;
    request.owner = m_ofn.hwndOwner;
    request.save = !m_bOpenFileDialog;
    request.title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    request.filters = ui::ParseFilterList(m_ofn.lpstrFilter);
    request.filterIndex = static_cast<int>(m_ofn.nFilterIndex);
    request.defaultExtension = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
    request.initialFolder = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    if (m_ofn.lpstrFile && m_ofn.nMaxFile)
        request.fileName.assign(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
    request.flags = m_ofn.Flags;
    request.hooks = GetHooks();
    request.extraButton = m_strExtraButton;

    std::optional<ui::FileDialogAnswer> answer = ui::GetFileDialog().QueryFile(request);
    // What the extra button opens runs here, on the caller's thread; when it
    // is not confirmed the file dialog comes back.
    while (answer && answer->extraButton) {
        // Confirming the extra button's own dialog ends this one with IDOK, and the file buffer is
        // left as it was.
        if (request.hooks && !request.extraButton.empty() && request.hooks->OnExtraButton())
            return IDOK;
        answer = ui::GetFileDialog().QueryFile(request);
    }
    if (!answer || answer->paths.empty() || !m_ofn.lpstrFile)
        return IDCANCEL;

    // One path as it stands; several as the folder, then each name.
    std::string result;
    const bool multiple = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && answer->paths.size() > 1;
    if (multiple) {
        const std::string& first = answer->paths.front();
        std::size_t start = NameStart(first);
        // The folder loses its closing slash, except for the root "/". Files x.txt and y.txt in /a
        // become "/a\0x.txt\0y.txt\0\0"; the folder is taken from the first path alone.
        result = first.substr(0, start > 1 ? start - 1 : start);
        result.push_back('\0');
        for (const std::string& path : answer->paths) {
            result += path.substr(NameStart(path));
            result.push_back('\0');
        }
    } else {
        result = answer->paths.front();
        result.push_back('\0');
    }
    result.push_back('\0');
    // Both closing nulls count, so a single path of 258 characters just fits in 260. On failure
    // the buffer is untouched, and CommDlgExtendedError tells this IDCANCEL from the user's.
    if (result.size() > m_ofn.nMaxFile) {
        t_lastError = FNERR_BUFFERTOOSMALL;
        return IDCANCEL;
    }
    std::memcpy(m_ofn.lpstrFile, result.data(), result.size());
    const std::string& first = answer->paths.front();
    std::size_t offset = NameStart(first);
    std::size_t dot = first.rfind('.');
    // For several files this is the first name after the folder and its null: 3 for "/a".
    m_ofn.nFileOffset = static_cast<WORD>(multiple ? strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile) + 1 : offset);
    // The dot must lie in the name: "/a/x.txt" gives 5, while "/a.b/c" gives 0.
    m_ofn.nFileExtension = static_cast<WORD>(!multiple && dot != std::string::npos && dot >= offset ? dot + 1 : 0);
    m_ofn.nFilterIndex = static_cast<DWORD>(answer->filterIndex);
    if (answer->readOnly)
        m_ofn.Flags |= OFN_READONLY;
    else
        m_ofn.Flags &= ~OFN_READONLY;
    return IDOK;
}

std::string CFileDialog::GetPathName() const
{
    if (!m_ofn.lpstrFile)
        return std::string();
    std::string first(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile));
    // With several names the first string is the folder.
    if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > first.size()) {
        // DoModal sets the offset past the first string's null when there are several names; for
        // one path it lies inside the string. The first name is the one returned.
        const char* name = m_ofn.lpstrFile + first.size() + 1;
        return first + "/" + name;
    }
    return first;
}

std::string CFileDialog::GetFileName() const
{
    std::string path = GetPathName();
    return path.substr(NameStart(path));
}

std::string CFileDialog::GetFileExt() const
{
    std::string name = GetFileName();
    // The last dot decides, so "a.tar.gz" gives "gz".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
