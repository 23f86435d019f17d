// The file dialog seam and MFC's CFileDialog on it: the user picks a file to
// open or a name to save under. Headless by default: nothing is shown, each
// request is recorded and answered by the scripted answer, or cancelled when
// none is scripted. The desktop program installs its toolkit's dialog.
// CFileDialog keeps the common dialog's record (OPENFILENAME): a filter list
// of zero-separated pairs, a result buffer of the caller's size that holds
// one path, or with multiple selection the folder, a zero, each name and a
// zero, and one more zero. User-interface thread.
#pragma once

#include "platform/wintypes/messages.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CWnd;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// CommDlgExtendedError: the result did not fit the buffer.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

namespace ui {

// A shown file dialog as its additions see it: the file list (the names of
// the current folder in their shown order), its selection, the file-name
// box, the folder line and the OK button.
class IFileDialogView {
public:
    virtual ~IFileDialogView() = default;
    // Whether the dialog found its file list and file-name box.
    virtual bool HasControls() const = 0;
    virtual std::vector<std::string> GetListedNames() const = 0;
    virtual std::vector<int> GetSelectedItems() const = 0;
    // Selects this item only.
    virtual void SelectItem(int item) = 0;
    virtual void DeselectItem(int item) = 0;
    virtual void EnsureVisible(int item) = 0;
    virtual std::string GetNameText() const = 0;
    virtual void SetNameText(const std::string& text) = 0;
    // Selects the box's whole text and gives it the focus.
    virtual void FocusName() = 0;
    virtual void SetFolderLine(const std::string& text) = 0;
    virtual void SetOkText(const std::string& text) = 0;
};

// A program's additions to the file dialog, called by the toolkit's dialog
// as the user works it (the common dialog's notifications).
class IFileDialogHooks {
public:
    virtual ~IFileDialogHooks() = default;
    // Shown and ready; false cancels the dialog.
    virtual bool OnInitDone(IFileDialogView& view) = 0;
    virtual void OnFolderChange(IFileDialogView& view, const std::string& folder) = 0;
    // The text of the file-name box changed (by the user or the dialog).
    virtual void OnNameChange(IFileDialogView& view) = 0;
    // The OK button was pressed, before the dialog reads the name.
    virtual void OnOkPressed(IFileDialogView& view) = 0;
    // The dialog would end with this path; false keeps it open.
    virtual bool OnFileOk(IFileDialogView& view, const std::string& path) = 0;
    // The request's extra button ended the dialog (it is no longer shown):
    // true confirms it without a path, false shows it again.
    virtual bool OnExtraButton() { return false; }
};

struct FileDialogRequest {
    HWND owner = nullptr;
    bool save = false;
    std::string title;
    // (description, patterns "*.txt;*.log") in order.
    std::vector<std::pair<std::string, std::string>> filters;
    int filterIndex = 1;        // 1-based
    std::string defaultExtension;
    std::string initialFolder;
    std::string fileName;       // the name proposed (may hold a folder)
    DWORD flags = 0;
    // The program's additions, null for none; valid while the request runs.
    IFileDialogHooks* hooks = nullptr;
    // The text of a button of the program's under OK and Cancel; empty for
    // none. Pressing it ends the dialog with an answer that says so.
    std::string extraButton;
};

struct FileDialogAnswer {
    std::vector<std::string> paths;   // full paths, one unless multiple selection
    int filterIndex = 1;
    bool readOnly = false;
    // The extra button ended the dialog (paths stay empty).
    bool extraButton = false;
};

class IFileDialog {
public:
    virtual ~IFileDialog() = default;
    // The user's pick, nullopt when cancelled.
    virtual std::optional<FileDialogAnswer> QueryFile(const FileDialogRequest& request) = 0;
};

class CHeadlessFileDialog : public IFileDialog {
public:
    std::optional<FileDialogAnswer> QueryFile(const FileDialogRequest& request) override;
    // The next request gets this answer; nullopt cancels it.
    void QueueAnswer(std::optional<FileDialogAnswer> answer);
    std::vector<FileDialogRequest> GetRecords() const;

private:
    mutable std::mutex m_mutex;   // guards the two below
    std::vector<FileDialogRequest> m_records;
    std::deque<std::optional<FileDialogAnswer>> m_answers;
};

// The installed dialog (a process-wide headless one unless another was set).
IFileDialog& GetFileDialog();
// Installs a dialog, which must outlive its use; null restores the default.
void SetFileDialog(IFileDialog* dialog);

class CScopedHeadlessFileDialog : public CHeadlessFileDialog {
public:
    CScopedHeadlessFileDialog() { SetFileDialog(this); }
    ~CScopedHeadlessFileDialog() override { SetFileDialog(nullptr); }
};

// "Text files (*.txt)\0*.txt\0All\0*.*\0\0" into its pairs.
std::vector<std::pair<std::string, std::string>> ParseFilterList(const char* filter);

}  // namespace ui

struct OPENFILENAME {
    HWND hwndOwner = nullptr;
    // Zero-separated pairs ending in two zeros; null for none.
    const char* lpstrFilter = nullptr;
    DWORD nFilterIndex = 0;
    // In: the name proposed; out: the result. nMaxFile bytes.
    char* lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    // Out: where the name starts in the result, and its extension (after
    // the "."; 0 when the name has none).
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
};

// The calling thread's last error of a file or print dialog (0: none).
DWORD CommDlgExtendedError();

namespace ui {
// Sets the calling thread's CommDlgExtendedError.
void SetCommDlgExtendedError(DWORD error);
}  // namespace ui

class CFileDialog {
public:
    // MFC's: the filter "desc|pattern|desc|pattern||" with bars.
    CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // Asks through the seam; IDOK with the result in m_ofn's buffer, else
    // IDCANCEL (CommDlgExtendedError tells a result too big for the buffer).
    virtual INT_PTR DoModal();
    // The full path of the (first) file chosen.
    std::string GetPathName() const;
    std::string GetFileName() const;
    std::string GetFileExt() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE; }
    // The additions the dialog runs with (none by default).
    virtual ui::IFileDialogHooks* GetHooks() { return nullptr; }
    // The text of a button of the program's under OK and Cancel (empty for
    // none); it reaches the hooks' OnExtraButton.
    void SetExtraButton(const std::string& text) { m_strExtraButton = text; }
    const std::string& GetExtraButton() const { return m_strExtraButton; }

    OPENFILENAME m_ofn;
    BOOL m_bOpenFileDialog;

private:
    std::string m_strFilter;      // zero-separated, for m_ofn
    std::string m_strDefExt;
    std::vector<char> m_fileBuffer;
    std::string m_strExtraButton;
};
