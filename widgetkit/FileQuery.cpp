#include "widgetkit/FileQuery.h"

#include "foundation/ApplicationThread.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "plaintools/FileSystem.h"
#include "plaintools/HelpContext.h"
#include "widgetkit/FileFromRemoteSiteDlg.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <filesystem>

namespace {

std::string WithoutTrailingSeparator(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') &&
           !(folder.size() == 3 && folder[1] == ':'))
        folder.pop_back();
    return folder;
}

// The pattern list of the filter's pair at the 1-based index.
std::string PatternsOf(const std::string& filter, int index)
{
    std::vector<std::pair<std::string, std::string>> pairs = ui::ParseFilterList(filter.c_str());
    if (index < 1 || static_cast<std::size_t>(index) > pairs.size())
        return std::string();
    return pairs[static_cast<std::size_t>(index) - 1].second;
}

// The name part of a path (after its last separator).
std::string NameOf(const std::string& path)
{
    std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

namespace {

std::atomic<RemoteFileFiller> g_RemoteFileFiller {nullptr};

}  // namespace

void SetRemoteFileFiller(RemoteFileFiller filler)
{
    g_RemoteFileFiller = filler;
}

RemoteFileFiller GetRemoteFileFiller()
{
    return g_RemoteFileFiller;
}

XFileDialog::XFileDialog(int open, const char* defExt, const char* fileName, unsigned long flags, const char* filter,
                         CWnd* parent)
    : CFileDialog(open, defExt, fileName, static_cast<DWORD>(flags), filter, parent), m_bSave(open == 0)
{
}

XFileDialog::~XFileDialog() = default;

INT_PTR XFileDialog::DoModal()
{
    m_bRemoteChosen = false;
    return CFileDialog::DoModal();
}

void XFileDialog::MoveButtons()
{
    SetExtraButton(m_pRemoteFile ? "Remote site..." : "");
}

bool XFileDialog::OnExtraButton()
{
    if (!m_pRemoteFile)
        return false;
    if (!m_pRemoteDlg)
        m_pRemoteDlg = std::make_unique<CFileFromRemoteSiteDlg>();
    CFileFromRemoteSiteDlg& dialog = *m_pRemoteDlg;
    dialog.SetTitle(m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "Open file from the remote site");
    dialog.SetExtension(m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt ? std::string(".") + m_ofn.lpstrDefExt : "");
    // Files are sent to FTP sites only.
    dialog.SetFTPOnly(m_bSave);
    if (dialog.DoModal() != IDOK)
        return false;
    const RemoteFileFiller filler = GetRemoteFileFiller();
    if (!filler) {
        _brassert_("GetRemoteFileFiller()", __FILE__, __LINE__);
        return false;
    }
    CRemoteSiteChoice choice;
    choice.url = dialog.GetUrl();
    choice.bAnonymous = dialog.m_bAnonymous != 0;
    if (!choice.bAnonymous) {
        choice.user = dialog.m_strUserID;
        choice.password = dialog.m_strPassword;
    }
    choice.port = static_cast<unsigned short>(dialog.m_nPort);
    choice.bSavePassword = dialog.m_bSavePassword != 0;
    choice.bPassive = dialog.m_bPassive != 0;
    filler(*m_pRemoteFile, choice);
    std::fill(choice.password.begin(), choice.password.end(), '\0');
    m_bRemoteChosen = true;
    return true;
}

bool XFileDialog::OnInitDone(ui::IFileDialogView& view)
{
    m_bInitialized = false;
    m_bIgnoreNextChange = false;
    m_bTypeAheadSelection = false;
    m_Folder.clear();
    if (!view.HasControls()) {
        _brtrace_("File dialog controls not found\n");
        AfxMessageBox("Unable to initialize the dialog box.", MB_ICONERROR);
        return false;
    }
    view.FocusName();
    SetHelpContext((GetHelpSiteAddress() + "/software/Files/opening-and-closing-files.html").c_str());
    // "Save As" gives "Save".
    std::string title = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
    std::string okText = title.substr(0, title.find(' '));
    if (!okText.empty())
        view.SetOkText(okText);
    m_bInitialized = true;
    return true;
}

void XFileDialog::OnFolderChange(ui::IFileDialogView& view, const std::string& folder)
{
    if (!m_bInitialized)
        return;
    m_Folder = folder.substr(0, 259);
    view.SetFolderLine(m_Folder);
}

void XFileDialog::RemoveSelection(ui::IFileDialogView& view)
{
    for (int item : view.GetSelectedItems())
        view.DeselectItem(item);
}

void XFileDialog::ChangedFileName(ui::IFileDialogView& view)
{
    if (!m_bInitialized)
        return;
    if (m_bIgnoreNextChange) {
        m_bIgnoreNextChange = false;
        return;
    }
    std::string text = view.GetNameText();
    if (text.empty() || (m_bEqualsClears && text.back() == '=')) {
        RemoveSelection(view);
        return;
    }
    if (m_bTypeAheadSelection) {
        RemoveSelection(view);
        m_bTypeAheadSelection = false;
    }
    const std::vector<std::string> names = view.GetListedNames();
    auto findFrom = [&names](const std::string& prefix, std::size_t from) -> int {
        for (std::size_t i = from; i < names.size(); ++i) {
            if (names[i].size() >= prefix.size() && strncasecmp(names[i].c_str(), prefix.c_str(), prefix.size()) == 0)
                return static_cast<int>(i);
        }
        return -1;
    };
    std::string prefix = text;
    int first = findFrom(prefix, 0);
    if (first < 0 && prefix.back() == '.' && prefix.size() > 1) {
        prefix.pop_back();
        first = findFrom(prefix, 0);
    }
    if (first < 0) {
        if (!m_bTypeAheadSelection)
            RemoveSelection(view);
        return;
    }
    int second = findFrom(prefix, static_cast<std::size_t>(first) + 1);
    if (second < 0 && !m_bSave) {
        // Selecting the file puts its name in the box: that change is ours.
        m_bIgnoreNextChange = true;
        m_bTypeAheadSelection = true;
        view.SelectItem(first);
    } else {
        RemoveSelection(view);
    }
    view.EnsureVisible(first);
}

void XFileDialog::OnOkPressed(ui::IFileDialogView& view)
{
    std::vector<int> selected = view.GetSelectedItems();
    if (selected.size() != 1)
        return;
    const std::vector<std::string> names = view.GetListedNames();
    const int item = selected.front();
    if (item < 0 || static_cast<std::size_t>(item) >= names.size()) {
        _brassert_("idxFile != -1", __FILE__, __LINE__);
        return;
    }
    if (names[static_cast<std::size_t>(item)] != view.GetNameText()) {
        m_bIgnoreNextChange = false;
        view.SetNameText(names[static_cast<std::size_t>(item)]);
    }
}

bool XFileDialog::OnFileOk(ui::IFileDialogView& view, const std::string& path)
{
    if (!m_bSave || m_bTypeAheadSelection || !view.GetSelectedItems().empty())
        return true;
    std::optional<long> longest = LongestNameOn(path);
    if (!longest)
        return true;
    return NameOf(path).size() <= static_cast<std::size_t>(*longest);
}

std::optional<long> XFileDialog::LongestNameOn(const std::string& path)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The name is not there yet; nor, perhaps, some folders above it.
    while (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        if (folder == folder.parent_path())
            return std::nullopt;
        folder = folder.parent_path();
    }
    if (folder.empty() || !folder.is_absolute())
        return std::nullopt;
    errno = 0;
    long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        return std::nullopt;
    return longest;
}

CFileQuery::CFileQuery(const char* title, int save, unsigned long flags, FILEQUERYTYPE type, CRemoteFile* remote,
                       CWnd* parent)
    : m_Title(title ? title : ""), m_Type(type), m_pRemoteFile(remote)
{
    m_pDlg = std::make_shared<XFileDialog>(save == 0 ? 1 : 0, nullptr, nullptr, flags | OFN_ENABLETEMPLATE, nullptr,
                                           parent);
    if (!m_pDlg)
        _brassert_("m_pDlg", __FILE__, __LINE__);
    m_pDlg->m_ofn.nFilterIndex = 1;
}

void CFileQuery::SetFilter(const char* filter)
{
    m_Filter = filter ? filter : "";
    for (char& c : m_Filter) {
        if (c == '|')
            c = '\0';
    }
}

void CFileQuery::SetFilterIndex(int index)
{
    m_pDlg->m_ofn.nFilterIndex = static_cast<DWORD>(index);
}

int CFileQuery::GetFilterIndex()
{
    return static_cast<int>(m_pDlg->m_ofn.nFilterIndex);
}

int CFileQuery::Run()
{
    XFileDialog& dialog = *m_pDlg;
    // The list ends in two zeros: the string's own and one more.
    std::string filterList = m_Filter;
    if (!filterList.empty())
        filterList.push_back('\0');
    dialog.m_ofn.lpstrFilter = m_Filter.empty() ? nullptr : filterList.c_str();
    if (!m_Ext.empty() && m_Ext[0] == '.')
        _brassert_("m_Ext.IsEmpty() || '.' != m_Ext.GetAt(0)", __FILE__, __LINE__);
    dialog.m_ofn.lpstrDefExt = m_Ext.empty() ? nullptr : m_Ext.c_str();
    CWnd* main = AfxGetMainWnd();
    dialog.m_ofn.hwndOwner = main ? main->GetSafeHwnd() : GetMainWindow();
    dialog.m_ofn.lpstrTitle = m_Title.c_str();

    std::string folder = WithoutTrailingSeparator(FileSystem::ExtractPath(m_FileName));
    std::string initialDir = folder.empty() ? m_InitialDir : folder;
    dialog.m_ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    m_FileName = FileSystem::ExtractFileName(m_FileName);

    std::vector<char> buffer(kBufferSize, '\0');
    std::memcpy(buffer.data(), m_FileName.data(), std::min(m_FileName.size(), kBufferSize - 1));
    dialog.m_ofn.lpstrFile = buffer.data();
    dialog.m_ofn.nMaxFile = static_cast<DWORD>(kBufferSize);
    dialog.SetRemoteFile(m_pRemoteFile);
    dialog.MoveButtons();

    std::error_code ignored;
    std::filesystem::path currentFolder = std::filesystem::current_path(ignored);
    QBX_ASSERT(IsApplicationThread());
    INT_PTR result = dialog.DoModal();
    _brtrace_("CFileQuery::Run::DoModal=(%i)\n", static_cast<int>(result));
    if (DWORD error = CommDlgExtendedError()) {
        // Usually the name proposed was not acceptable: once more without it.
        _brtrace_("CFileQuery::Run::CommDlgExtendedError=(%d)\n", static_cast<int>(error));
        buffer.assign(kBufferSize, '\0');
        QBX_ASSERT(IsApplicationThread());
        result = dialog.DoModal();
        _brtrace_("CFileQuery::Run::DoModal=(%i)\n", static_cast<int>(result));
    }
    if (!currentFolder.empty())
        std::filesystem::current_path(currentFolder, ignored);
    if (DWORD error = CommDlgExtendedError()) {
        _brassert_("!Error", __FILE__, __LINE__);
        _brtrace_("common dialog error: %#x\n", static_cast<unsigned>(error));
    }
    const bool confirmed = result == IDOK;
    dialog.m_ofn.lpstrInitialDir = nullptr;
    dialog.m_ofn.lpstrFilter = nullptr;
    const int index = static_cast<int>(dialog.m_ofn.nFilterIndex);

    if (confirmed && dialog.IsRemoteChosen()) {
        if (!m_pRemoteFile)
            CQBXException::RaiseError(nullptr, "NULL != m_pRemoteFile", __FILE__, __LINE__);
        dialog.m_ofn.lpstrFile = nullptr;
        return index == 0 ? -1 : index;
    }

    if (confirmed) {
        // The raw result, up to its two zeros: one path, or the folder and
        // each name.
        std::size_t end = 0;
        while (end + 1 < buffer.size() && !(buffer[end] == '\0' && buffer[end + 1] == '\0'))
            ++end;
        m_FileName.assign(buffer.data(), end);
    }
    dialog.m_ofn.lpstrFile = nullptr;

    const bool single = m_FileName.find('\0') == std::string::npos;
    const std::string name = NameOf(m_FileName);
    if (confirmed && single && name.find('.') != std::string::npos) {
        const bool endsInDot = name.back() == '.';
        if (!m_Filter.empty() && m_Ext.empty() && endsInDot && !(dialog.m_ofn.Flags & OFN_FILEMUSTEXIST)) {
            // The selected filter's first pattern gives the extension.
            std::string patterns = PatternsOf(filterList, index);
            std::size_t dot = patterns.find('.');
            std::string ext;
            if (dot != std::string::npos) {
                std::size_t stop = patterns.find_first_of(";*", dot + 1);
                ext = patterns.substr(dot + 1, stop == std::string::npos ? std::string::npos : stop - dot - 1);
            }
            m_Ext = ext;
            m_FileName += ext;
        } else {
            m_Ext = name.substr(name.rfind('.') + 1);
        }
    }
    if (confirmed) {
        // The next query starts where this one ended.
        std::string first = m_FileName.substr(0, m_FileName.find('\0'));
        m_InitialDir = single ? WithoutTrailingSeparator(FileSystem::ExtractPath(first)) : first;
        m_bReadOnly = (dialog.m_ofn.Flags & OFN_READONLY) != 0;
    }
    m_bNextStarted = false;
    m_NamesLeft.clear();
    m_MultiFolder.clear();
    if (!confirmed)
        return 0;
    return index == 0 ? -1 : index;
}

bool CFileQuery::Next(std::string& path)
{
    if (!m_bNextStarted) {
        m_bNextStarted = true;
        std::size_t zero = m_FileName.find('\0');
        m_MultiFolder = m_FileName.substr(0, zero);
        if (zero == std::string::npos || zero + 1 >= m_FileName.size()) {
            path = m_MultiFolder;
            return true;
        }
        FileSystem::EnsureBackslash(m_MultiFolder);
        for (std::size_t start = zero + 1; start < m_FileName.size();) {
            std::size_t stop = m_FileName.find('\0', start);
            std::string name = m_FileName.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
            if (!name.empty())
                m_NamesLeft.push_back(name);
            if (stop == std::string::npos)
                break;
            start = stop + 1;
        }
    } else if (m_NamesLeft.empty()) {
        return false;
    }
    if (m_NamesLeft.empty())
        return false;
    path = m_MultiFolder + m_NamesLeft.back();
    m_NamesLeft.pop_back();
    return true;
}

bool CFileQuery::CurrentFilenameIsLast() const
{
    return m_bNextStarted && m_NamesLeft.empty();
}

namespace {

// Whether a text set now is dropped; the flag turns either way.
bool DropsText(bool& dropNext)
{
    const bool drop = dropNext;
    dropNext = !dropNext;
    return drop;
}

}  // namespace

LRESULT CFileComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT && DropsText(m_bDropNextText))
        return 1;
    return CComboBox::WindowProc(message, wParam, lParam);
}

LRESULT CFileEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT && DropsText(m_bDropNextText))
        return 1;
    return CEdit::WindowProc(message, wParam, lParam);
}
