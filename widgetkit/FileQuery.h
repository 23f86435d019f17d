// CFileQuery: asks the user for a file to open or a name to save under,
// through XFileDialog (the file dialog seam's CFileDialog with the program's
// additions): the caller sets a title, a filter, a default extension, a
// proposed name and a folder, runs the query and reads back the file chosen,
// or with multiple selection each file in turn (Next). Copies of a query
// share its dialog. User-interface thread only.
#pragma once

#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CRemoteFile;
class CWnd;
class CFileFromRemoteSiteDlg;

// What the remote-site dialog hands back, as a remote file takes it: the
// file's address (without credentials) and how to log in.
struct CRemoteSiteChoice {
    std::string url;
    std::string user;
    std::string password;
    unsigned short port = 0;
    bool bAnonymous = true;
    bool bSavePassword = false;
    bool bPassive = false;
};
// Fills a caller's remote file from a choice. The remote files lie above
// this library and set it when they load.
using RemoteFileFiller = void (*)(CRemoteFile& file, const CRemoteSiteChoice& choice);
void SetRemoteFileFiller(RemoteFileFiller filler);
RemoteFileFiller GetRemoteFileFiller();

// What a query is for; kept and copied, the dialog does not use it.
enum class FILEQUERYTYPE { Default = 0 };

// The file dialog's name box as a combo box and as an edit: of two texts
// set on it in a row (WM_SETTEXT) the first is taken and the second
// dropped (answered 1), so the dialog's own echo of a name does not
// replace the one just put there.
class CFileComboBox : public CComboBox {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_bDropNextText = false;
};

class CFileEdit : public CEdit {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_bDropNextText = false;
};

// The program's file dialog: a save dialog or an open one, with a line that
// shows the current folder, type-ahead selection in the file list (an open
// dialog selects the one file whose name begins with the typed text), a
// save name longer than its volume allows refused, and, when the caller
// hands it a remote file, a "Remote site..." button that lets the user pick
// the file on a remote site instead.
class XFileDialog : public CFileDialog, public ui::IFileDialogHooks {
public:
    XFileDialog(int open, const char* defExt, const char* fileName, unsigned long flags, const char* filter,
                CWnd* parent);
    ~XFileDialog() override;

    bool IsSaveDialog() const { return m_bSave; }
    // Each run starts without a remote choice.
    INT_PTR DoModal() override;
    void SetRemoteFile(CRemoteFile* remote) { m_pRemoteFile = remote; }
    CRemoteFile* GetRemoteFile() const { return m_pRemoteFile; }
    // Whether the user picked a remote file (through "Remote site...").
    bool IsRemoteChosen() const { return m_bRemoteChosen; }
    // Shows the "Remote site..." button when a remote file is set, hides it
    // otherwise.
    void MoveButtons();
    // The button: the remote-site dialog; its choice fills the remote file.
    bool OnExtraButton() override;
    bool IsInitialized() const { return m_bInitialized; }
    // When set, a typed "=" at the end of the name clears the selection.
    void SetEqualsClearsSelection(bool clears) { m_bEqualsClears = clears; }
    // The folder the folder line shows (at most 259 characters).
    const std::string& GetFolder() const { return m_Folder; }

    ui::IFileDialogHooks* GetHooks() override { return this; }
    bool OnInitDone(ui::IFileDialogView& view) override;
    void OnFolderChange(ui::IFileDialogView& view, const std::string& folder) override;
    // Type-ahead.
    void OnNameChange(ui::IFileDialogView& view) override { ChangedFileName(view); }
    // The one selected file's name goes into the file-name box.
    void OnOkPressed(ui::IFileDialogView& view) override;
    // A save name longer than its volume's name limit is refused.
    bool OnFileOk(ui::IFileDialogView& view, const std::string& path) override;

    void ChangedFileName(ui::IFileDialogView& view);
    void RemoveSelection(ui::IFileDialogView& view);

    // The longest name a component may have on the volume that holds the
    // path (its nearest existing folder); nullopt when it cannot tell.
    static std::optional<long> LongestNameOn(const std::string& path);

private:
    bool m_bIgnoreNextChange = false;
    std::string m_Folder;
    bool m_bInitialized = false;
    bool m_bEqualsClears = false;
    bool m_bTypeAheadSelection = false;
    bool m_bSave;
    bool m_bRemoteChosen = false;
    CRemoteFile* m_pRemoteFile = nullptr;
    // Kept while the dialog lives, so that it remembers the servers used.
    std::unique_ptr<CFileFromRemoteSiteDlg> m_pRemoteDlg;
};

class CFileQuery {
public:
    // An open dialog when save is 0, else a save dialog, with the flags plus
    // OFN_ENABLETEMPLATE; filter 1 selected.
    CFileQuery(const char* title, int save, unsigned long flags, FILEQUERYTYPE type = FILEQUERYTYPE::Default,
               CRemoteFile* remote = nullptr, CWnd* parent = nullptr);

    // "desc|patterns|desc|patterns|": every bar becomes a zero.
    void SetFilter(const char* filter);
    // The dialog's selected filter (1-based).
    void SetFilterIndex(int index);
    int GetFilterIndex();
    // The caller's own second index, which the dialog does not use.
    void SetFilterIndex(unsigned long index) { m_nFilterIndex2 = index; }
    unsigned long GetFilterIndex() const { return m_nFilterIndex2; }
    // The default extension, without a leading ".".
    void Ext(const std::string& ext) { m_Ext = ext; }
    std::string Ext() const { return m_Ext; }
    // Before Run the name proposed (a path may be given); after it the path
    // chosen, or with multiple selection the dialog's raw result.
    void FileName(const std::string& name) { m_FileName = name; }
    std::string FileName() const { return m_FileName; }
    void SetInitialDir(std::string folder) { m_InitialDir = std::move(folder); }
    std::string GetInitialDir() const { return m_InitialDir; }
    void ReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool ReadOnly() const { return m_bReadOnly; }
    FILEQUERYTYPE GetType() const { return m_Type; }

    // Runs the dialog: 0 when cancelled, else the selected filter's index,
    // -1 when that is 0.
    int Run();
    int operator()() { return Run(); }
    // The next file of a multiple selection, from the last selected to the
    // first (a single selection: its path once); false when none is left.
    bool Next(std::string& path);
    // Whether Next has handed out every file.
    bool CurrentFilenameIsLast() const;

    // The result buffer's size, in characters.
    static constexpr std::size_t kBufferSize = 500000;

private:
    std::shared_ptr<XFileDialog> m_pDlg;
    std::string m_FileName;
    std::string m_Ext;
    bool m_bReadOnly = false;
    std::string m_Filter;
    std::string m_Title;
    FILEQUERYTYPE m_Type;
    CRemoteFile* m_pRemoteFile;
    // Next's state: whether it started, the folder and the names left.
    bool m_bNextStarted = false;
    std::string m_MultiFolder;
    std::vector<std::string> m_NamesLeft;
    std::string m_InitialDir;
    unsigned long m_nFilterIndex2 = 0;
};
