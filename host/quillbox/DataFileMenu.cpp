/*
 * Carries out the File menu's work on whole data files: import, export, backup, revert, encryption
 * and decryption. Each command asks for its files first, then works, then tells the outcome in a
 * message or the status bar. Reverting and ciphering replace the file on disk, so they go through
 * CloseForWork, do the work and call Reopen whether or not it succeeded. After ciphering, the
 * password just typed waits in two members during Reopen, where AnswerPasswordRequest can hand it
 * over without a dialog.
 */
#include "host/quillbox/DataFileMenu.h"

#include "components/converter/ConvertMgr.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "host/common/DataFileRoads.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/DataFilePasswordDlg.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "plaintools/FileSystem.h"
#include "platform/ui/prompt.h"
#include "widgetkit/FileQuery.h"
#include "widgetkit/dMessage.h"

#include <QApplication>
#include <QProgressDialog>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace quillbox {
namespace {

const char* const kDataFileFilter = "Quillbox data files (*.wd3)|*.wd3|All files (*)|*|";

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A dot in first place does not start an extension: "notes.old.wd" gives "notes.old", while ".wd"
// stays whole.
std::string StemOf(const std::string& path)
{
    std::string name = FileSystem::ExtractFile(path);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The converter's progress in a box whose Cancel stops it.
class CImportProgress : public Brelmont::IProgress {
public:
    explicit CImportProgress(const std::string& title)
        : m_box(QString::fromStdString(title), QStringLiteral("Cancel"), 0, 100, QApplication::activeWindow())
    {
        m_box.setObjectName(QStringLiteral("qbxImportProgress"));
        m_box.setWindowModality(Qt::ApplicationModal);
        // Shows the box at once; by default Qt waits some seconds to see whether the work is long
        // enough.
        m_box.setMinimumDuration(0);
        m_box.setValue(0);
    }
    void SetText(const char* text) override
    {
        if (text)
            m_box.setLabelText(QString::fromUtf8(text));
        // The conversion runs on this same thread, so without this the box would neither repaint
        // nor notice a click on Cancel.
        QCoreApplication::processEvents();
    }
    void SetRange(int lower, int upper) override
    {
        // The range is moved to start at zero: 10 to 60 becomes 0 to 50. An empty range becomes 0
        // to 1, because Qt takes 0 to 0 for a busy bar without progress.
        m_box.setRange(0, std::max(1, upper - lower));
        m_nPos = 0;
    }
    // Only noted; the box itself moves at the next StepIt.
    void SetPos(int position) override { m_nPos = position; }
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override
    {
        m_nPos += m_nStep;
        // Steps past the end are held at the maximum.
        m_box.setValue(std::min(m_nPos, m_box.maximum()));
        QCoreApplication::processEvents();
    }
    int IsCancelled() override { return m_box.wasCanceled() ? 1 : 0; }

private:
    QProgressDialog m_box;
    int m_nPos = 0;
    int m_nStep = 1;
};

// Each line gets its newline in front, so the result can follow a sentence directly, and an empty
// list adds nothing to it.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n" + line;
    return text;
}

bool IsTable(const CNode* node)
{
    return node && (node->GetNodeType() == NT_DATABASE || node->GetNodeType() == NT_FORM);
}

}  // namespace

CDataFileMenuCommands::CDataFileMenuCommands(CQuillboxApp& app, CMainFrame& frame) : m_app(app), m_frame(frame)
{
    const auto whenOpen = [this](CCmdUI* ui) { ui->Enable(m_app.GetDataFile() ? TRUE : FALSE); };
    MapCommand(ID_FILE_IMPORT, [this] { OnImport(); });
    MapCommand(ID_FILE_IMPORT_INTO, [this] { OnImportInto(); });
    // Needs more than an open file: a read-only document cannot take the items.
    MapUpdate(ID_FILE_IMPORT_INTO, [this](CCmdUI* ui) {
        CDataFileDocument* file = m_app.GetDataFile();
        ui->Enable(file && !file->GetDocument().IsReadOnlyMode() ? TRUE : FALSE);
    });
    MapCommand(ID_FILE_IMPORT_SETTINGS, [this] { OnImportSettings(); });
    MapCommand(ID_FILE_EXPORT, [this] { OnExport(); });
    MapUpdate(ID_FILE_EXPORT, [this](CCmdUI* ui) {
        CSelectorWnd* selector = m_frame.GetSelector();
        ui->Enable(selector && m_app.GetDataFile() && IsTable(selector->GetCurrentNode()) ? TRUE : FALSE);
    });
    MapCommand(ID_FILE_BACKUP, [this] { OnBackup(); });
    MapUpdate(ID_FILE_BACKUP, whenOpen);
    MapCommand(ID_FILE_REVERT, [this] { OnRevert(); });
    MapUpdate(ID_FILE_REVERT, whenOpen);
    // Of the two commands, the one that would change something is enabled: for an encrypted file
    // Decrypt is on and Encrypt off. With no file open both are off.
    for (const bool bEncrypt : {true, false}) {
        const UINT id = bEncrypt ? ID_FILE_ENCRYPT : ID_FILE_DECRYPT;
        MapCommand(id, [this, bEncrypt] { OnCipher(bEncrypt); });
        MapUpdate(id, [this, bEncrypt](CCmdUI* ui) {
            const bool open = m_app.GetDataFile() != nullptr;
            ui->Enable(open && IsEncryptedOnDisk(m_app.GetDataFilePath()) != bEncrypt ? TRUE : FALSE);
        });
    }
}

std::vector<MenuTemplate> CDataFileMenuCommands::GetMenuRows()
{
    return {{"&Import...", ID_FILE_IMPORT},
            {"Import &into This File...", ID_FILE_IMPORT_INTO},
            {"Import &Settings...", ID_FILE_IMPORT_SETTINGS},
            {"&Export...", ID_FILE_EXPORT},
            {"", 0, MF_SEPARATOR},
            {"&Backup...", ID_FILE_BACKUP},
            {"Re&vert to Backup...", ID_FILE_REVERT},
            {"", 0, MF_SEPARATOR},
            {"&Encrypt Data File...", ID_FILE_ENCRYPT},
            {"&Decrypt Data File...", ID_FILE_DECRYPT}};
}

// False means the user kept the file open and nothing was closed. After true no file is open, and
// the caller has to call Reopen on every way out.
bool CDataFileMenuCommands::CloseForWork()
{
    if (!m_frame.AskToClose())
        return false;
    m_app.CloseDataFile();
    m_frame.ShowDataFile();
    return true;
}

void CDataFileMenuCommands::Reopen(const std::string& path)
{
    // A failure that comes back without a text is not reported here. The frame is refreshed either
    // way, so it also shows that no file is open.
    std::string error;
    if (!m_app.OpenDataFile(path, error) && !error.empty())
        MessageStop(error);
    m_frame.ShowDataFile();
}

void CDataFileMenuCommands::OnImport()
{
    CFileQuery open("Import an Older Data File", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    open.SetFilter("Older data files (*.wd2;*.wd)|*.wd2;*.wd|All files (*)|*|");
    if (open.Run() == 0)
        return;
    const std::string oldFile = open.FileName();
    CFileQuery save("Save the Imported Data File As", 1, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    save.SetFilter(kDataFileFilter);
    save.Ext("wd3");
    save.SetInitialDir(FolderOf(qbxhost::GetDefaultDataFile()));
    save.FileName(StemOf(oldFile) + ".wd3");
    if (save.Run() == 0)
        return;
    const std::string newFile = save.FileName();
    // The file open now stays open unless the import is done.
    qbxhost::SImportResult result;
    // The progress box lives only inside this block, so it is gone before any message appears,
    // also when the converter throws.
    try {
        CImportProgress progress("Importing " + oldFile);
        result = qbxhost::ImportOlderDataFile(oldFile, newFile, &progress);
    } catch (const CQBXException& e) {
        result.bDone = false;
        result.error = "Cannot import " + oldFile + ": " + e.GetErrorMessage();
    }
    if (!result.bDone) {
        MessageStop(result.error);
        return;
    }
    std::vector<std::string> lines;
    for (const qbxhost::SNotConverted& fault : result.notConverted)
        lines.push_back(fault.kind + " \"" + fault.caption + "\"" +
                        (fault.parentKind.empty() ? "" : " in " + fault.parentKind + " \"" + fault.parentCaption + "\""));
    const std::string done = "Imported " + oldFile + " into " + newFile + ".";
    // Refusing to close only skips the opening: the new file is already written, so the success is
    // told all the same.
    if (!m_frame.AskToClose()) {
        AfxMessageBox((done + Lines(lines)).c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    Reopen(newFile);
    AfxMessageBox((done + (lines.empty() ? std::string() : "\nNot converted:" + Lines(lines))).c_str(),
                  MB_OK | MB_ICONINFORMATION);
}

void CDataFileMenuCommands::OnImportSettings()
{
    CFileQuery open("Import the Settings of the Previous Generation", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    open.SetFilter("Settings files (*.ini)|*.ini|All files (*)|*|");
    if (open.Run() == 0)
        return;
    const std::string oldIni = open.FileName();
    // An empty text means success; any other is the reason to show.
    if (const std::string error = m_app.ImportOlderSettings(oldIni); !error.empty()) {
        MessageStop(error + "\nNo settings were imported.");
        return;
    }
    AfxMessageBox(("Imported the settings of " + oldIni + ".").c_str(), MB_OK | MB_ICONINFORMATION);
}

void CDataFileMenuCommands::OnImportInto()
{
    CDataFileDocument* file = m_app.GetDataFile();
    // The menu's own test, repeated because the pointer is needed here and the command must not
    // run without a writable file.
    if (!file || file->GetDocument().IsReadOnlyMode())
        return;
    CFileQuery open("Import an Older Data File into This One", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    open.SetFilter("Older data files (*.wd2;*.wd)|*.wd2;*.wd|All files (*)|*|");
    if (open.Run() == 0)
        return;
    const std::string oldFile = open.FileName();
    const std::string nothing = " Nothing was imported; the data file is as it was.";
    // Tested before the document is touched, so the message can promise that nothing has changed.
    if (GetWDGeneration(oldFile, true) != WD_GENERATION_PREVIOUS) {
        MessageStop(oldFile + " is no data file of the previous generation." + nothing);
        return;
    }
    // The converter answers through the frame (WM_QBX_CONVERT_WD), as
    // qbx's message window answers it.
    CNode* root = file->GetFileItem();
    CNode* topic = nullptr;
    std::string why;
    m_frame.BeginWaitCursor();
    try {
        topic = InsertFileDataInto(root, -1, oldFile, "");
    } catch (const CQBXException& e) {
        // The reason is only kept here and shown further down, after the wait cursor has ended.
        why = ": " + e.GetErrorMessage();
    }
    m_frame.EndWaitCursor();
    if (!topic) {
        MessageStop("Cannot import " + oldFile + why + "." + nothing);
        return;
    }
    // A copy of the id serves both the undo entry and the selection after the save.
    const CQBXID id = topic->GetID();
    file->GetDocument().GetUndoManager().Add(Undo::UA_IMPORT, &id, nullptr);
    std::string error;
    // A failed save does not take the import back: the items stay in the open document, are
    // selected below and can still be saved later.
    if (!m_app.SaveDataFile(error))
        MessageStop("The items of " + oldFile + " came in, but the data file was not saved: " + error);
    m_frame.SelectNode(id);
    const auto* element = dynamic_cast<const CElement*>(topic);
    AfxMessageBox(("Imported " + oldFile + " as the topic \"" + (element ? element->GetCaption() : std::string()) +
                   "\".")
                      .c_str(),
                  MB_OK | MB_ICONINFORMATION);
}

void CDataFileMenuCommands::OnExport()
{
    CSelectorWnd* selector = m_frame.GetSelector();
    auto* table = selector ? dynamic_cast<CElement*>(selector->GetCurrentNode()) : nullptr;
    // Covers three cases at once: no selector, a current node that is no element, and an element
    // of another kind. The first two leave table null, which IsTable refuses.
    if (!IsTable(table))
        return;
    CFileQuery save("Export the Database", 1, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    save.SetFilter("dBASE tables (*.dbf)|*.dbf|Delimited text (*.csv)|*.csv|");
    save.Ext("dbf");
    // An item without a caption is offered as "Export.dbf".
    save.FileName((table->GetCaption().empty() ? std::string("Export") : table->GetCaption()) + ".dbf");
    if (save.Run() == 0)
        return;
    const std::string path = save.FileName();
    // The format follows the name finally given, not the filter picked in the dialog: "list.csv"
    // is written as comma-separated text, and a name without that ending as a dBASE table. A bare
    // ".csv" is too short to count.
    const bool text = path.size() > 4 && path.compare(path.size() - 4, 4, ".csv") == 0;
    try {
        if (text ? forms::ExportToTextFile(*table, path, ',') : CExportDBF(table, path).Export()) {
            m_frame.SetStatusText("Exported " + table->GetCaption() + " into " + path, 0);
            return;
        }
        MessageStop("Nothing was exported to " + path);
    } catch (const CQBXException& e) {
        MessageStop("Nothing was exported to " + path + ": " + e.GetErrorMessage());
    }
}

void CDataFileMenuCommands::OnBackup()
{
    if (!m_app.GetDataFile())
        return;
    // The backup copies the file as last written: what the windows show and
    // the tree go in first.
    if (CItemPane* pane = m_frame.GetItemPane())
        pane->SaveContent();
    std::string error;
    // An unchanged file is not written again. If the save fails the backup is given up, as it
    // would copy an older state than the windows show.
    if (m_app.IsDataFileModified() && !m_app.SaveDataFile(error)) {
        MessageStop(error + " Nothing was backed up.");
        return;
    }
    const std::string path = m_app.GetDataFilePath();
    // The range 0 to 0 makes a busy bar, as no step count is known, and the null label leaves out
    // the Cancel button, so the user cannot stop a copy halfway.
    QProgressDialog box(QString::fromStdString("Backing up " + path), QString(), 0, 0, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("qbxBackupProgress"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setMinimumDuration(0);
    box.show();
    // The function passed in lets the box repaint while the copying holds this thread.
    const qbxhost::SBackupRun run = qbxhost::BackUpDataFile(path, [] { QCoreApplication::processEvents(); });
    box.close();
    if (!run.error.empty()) {
        MessageStop(run.error);
        return;
    }
    // A single failure is enough to call the backup failed, even if other copies were written; the
    // success message lists only complete runs.
    if (!run.bOk || !run.failures.empty()) {
        MessageStop("The backup of " + path + " failed; the data file is as it was." + Lines(run.failures));
        return;
    }
    m_frame.SetStatusText("Backed up " + path, 0);
    AfxMessageBox(("Backed up " + path + " into:" + Lines(run.written)).c_str(), MB_OK | MB_ICONINFORMATION);
}

void CDataFileMenuCommands::OnRevert()
{
    const std::string path = m_app.GetDataFilePath();
    if (path.empty())
        return;
    qbxhost::CHostOptions options;
    const CBackupSettings settings = CBackupSettings::Read(&options);
    CFileQuery open("Revert to Backup", 0, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    open.SetFilter("Backups (*.bak)|*.bak|All files (*)|*|");
    open.SetInitialDir(settings.m_Folder.empty() ? FolderOf(path) : settings.m_Folder);
    if (open.Run() == 0)
        return;
    const std::string from = open.FileName();
    // Only 1 goes on; No and Esc both leave everything as it is.
    if (YesNoEscMessageQuestion("Put " + from + " in the place of " + path +
                                    "? What the data file holds now is lost.",
                                1) != 1)
        return;
    // Comes after the file choice and the question, so a user who backs out of either still has
    // the data file open.
    if (!CloseForWork())
        return;
    if (const std::string why = qbxhost::RevertDataFile(path, from, false); !why.empty())
        MessageStop(why);
    // Also reached when the revert failed, so the user gets the data file back on screen after the
    // message.
    Reopen(path);
}

// Called for each update of two menu rows, so the answer is remembered and the file is read again
// only when its path or stamp has changed.
bool CDataFileMenuCommands::IsEncryptedOnDisk(const std::string& path)
{
    struct stat info {};
    // Without a stamp there is nothing to compare later, so the storage is asked directly and the
    // remembered answer stays untouched.
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return CQBXEncryptedStorage::IsFileEncrypted(path);
    // Device and inode show that another file has taken the path, size and the two times that the
    // same file was written. The separators keep neighbouring numbers apart, so 1 and 23 do not
    // read like 12 and 3.
    const std::string stamp = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" +
                              std::to_string(info.st_size) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
                              std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_ctim.tv_sec) + "." +
                              std::to_string(info.st_ctim.tv_nsec);
    if (path != m_cipherSeen.path || stamp != m_cipherSeen.stamp)
        m_cipherSeen = {path, stamp, CQBXEncryptedStorage::IsFileEncrypted(path)};
    return m_cipherSeen.bEncrypted;
}

void CDataFileMenuCommands::OnCipher(bool bEncrypt)
{
    const std::string path = m_app.GetDataFilePath();
    // Asks the storage itself and not the remembered answer, because the file is about to be
    // rewritten on the strength of it.
    if (path.empty() || CQBXEncryptedStorage::IsFileEncrypted(path) == bEncrypt)
        return;
    CDataFilePasswordDlg dialog(path, bEncrypt, &m_frame);
    if (dialog.DoModal() != IDOK)
        return;
    std::string password = dialog.GetPassword();
    // A wrong password is told while the file is still open.
    bool upper = false;
    // Only decrypting has an existing password to test; for encrypting, the one typed is new.
    if (!bEncrypt && !CQBXEncryptedStorage().IsPasswordValid(path, password, &upper)) {
        ui::ClearSecret(password);
        MessageStop("Password is not valid.");
        return;
    }
    if (!CloseForWork()) {
        // Each way out after the dialog has to wipe this copy of the password, this early one
        // included.
        ui::ClearSecret(password);
        return;
    }
    const qbxhost::SCipherRun run = qbxhost::CipherDataFile(
        path, password, bEncrypt, dialog.IsLegacy() ? EEncryptionScheme::Legacy : EEncryptionScheme::Sealed);
    // No return here: the file was closed above and must be opened again even when the work
    // failed.
    if (!run.bDone)
        MessageStop(run.error);
    // The file opens again with the password just given, not asked twice.
    m_sPendingPath = path;
    // A second copy, because the local one is wiped before Reopen while the request for the
    // password comes during it. It is wiped in turn as soon as Reopen is back.
    m_sPendingPassword = password;
    ui::ClearSecret(password);
    Reopen(path);
    m_sPendingPath.clear();
    ui::ClearSecret(m_sPendingPassword);
    // Told only after the file is open again, and only when the work was done, since unencrypted
    // copies matter just then.
    if (run.bDone && !run.copies.clear.empty())
        MessageExclamation("These copies of the data file are still in clear:" + Lines(run.copies.clear));
    if (run.bDone)
        m_frame.SetStatusText(path + (bEncrypt ? " encrypted" : " decrypted"), 0);
}

// The string goes in as the path and comes back as the password. On false it still holds the path,
// and the caller has no answer.
bool CDataFileMenuCommands::AnswerPasswordRequest(std::string& pathAndAnswer)
{
    // The test for an empty path keeps an empty request from matching when nothing is pending. A
    // request for any other file goes on to the dialog, even during a Reopen.
    if (!m_sPendingPath.empty() && pathAndAnswer == m_sPendingPath) {
        pathAndAnswer = m_sPendingPassword;
        return true;
    }
    CDataFilePasswordDlg dialog(pathAndAnswer, false, &m_frame);
    if (dialog.DoModal() != IDOK)
        return false;
    pathAndAnswer = dialog.GetPassword();
    return true;
}

}  // namespace quillbox
