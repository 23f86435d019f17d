/*
 * Runs the desktop program from start to end around one open data file. The start readies
 * process-wide services, the settings and the default file before it makes the main frame; the end
 * stops the timers first, then lets go of the frame, the file and the settings. Another file is
 * loaded under a pending hold, and only when it has opened do document, path and hold take the
 * place of the current ones. Settings and the document's search folders are saved before a
 * document is made and before one is closed. Failures to make, open or save come back as text for
 * the caller to show.
 */
#include "host/quillbox/QuillboxApp.h"

#include "host/common/DataFileRoads.h"
#include "platform/browser/browser.h"
#include "platform/fsutil/filetree.h"

#include "itempanes/calendar/CalendarWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ContextMgr.h"
#include "foundation/ApplicationThread.h"
#include "foundation/CrashHandler.h"
#include "foundation/QBXException.h"
#include "host/quillbox/DesktopTools.h"
#include "host/quillbox/DataFileTimers.h"
#include "host/quillbox/FolderWatchTimer.h"
#include "host/quillbox/EndRequest.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxResources.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/timechange.h"
#include "platform/ui/window.h"
#include "plaintools/FileHelpers.h"
#include "plaintools/ProgramInfo.h"
#include "plaintools/RegistryUtils.h"
#include "platform/wintypes/userlocale.h"
#include "servers/automation/Automation.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/snippets/SnippetsMgr.h"
#include "widgetkit/dMessage.h"
#include "wintools/DrawHelpers.h"
#include "wintools/TempListInstance.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <utility>

namespace quillbox {

void PrepareWebEngine()
{
    browser::PrepareEngineForThisUser();
    // Qt heeds this attribute only when it is set before the application object is made, so it is
    // left alone once there is one.
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    browser::SetDocumentFactory(browser::ModuleFactory());
}

namespace {

std::string TreeUnreadable(const std::string& path, const std::string& why)
{
    return "The data file " + path + " is damaged: its item tree (\"TREE\") cannot be read (" + why + ")";
}

// Joins description and details with a colon: "Write failed" and "disk full" give "Write failed:
// disk full". Without a description the details stand alone, and without details no colon is
// added.
std::string TextOf(const CQBXException& e)
{
    std::string text = e.GetDescription();
    if (!e.GetDetails().empty())
        text += (text.empty() ? "" : ": ") + e.GetDetails();
    return text;
}

}  // namespace

CQuillboxApp::CQuillboxApp(StartOptions options) : CWinApp(GetProgramCaption()), m_options(options)
{
}

CQuillboxApp::~CQuillboxApp()
{
    // Covers a start that failed halfway as well as a normal end. After an earlier ExitInstance
    // the frame and the file are gone already, and the steps for them do nothing.
    ExitInstance();
}

BOOL CQuillboxApp::InitInstance()
{
    SetApplicationThreadId(GetCurrentThreadId());
    // Files that the previous run could not delete go before anything else.
    DeleteFilesOnStart();
    Step("files to delete");
    // The temporary files of runs that ended without deleting them go when
    // this run ends.
    GetTempListInstance();
    CQBX::ClearTempAttachmentsOfEndedProcesses();
    Step("temporary list");
    GetUserLocale().GetShortDatePicture();
    Step("date layout");
    if (m_options.installCrashHandlers) {
        CrashHandler::SetProcessExceptionHandlers();
        CrashHandler::SetThreadExceptionHandlers();
        // Ending on the desktop's request is no crash.
        m_pEndRequest = std::make_unique<CEndRequest>([this] { OnEndRequest(); });
        Step("crash handlers");
    }
    RegisterAutomationClasses();
    RegisterCipherhostClasses();
    RegisterSnippetsClasses();
    RegisterDesktopServerClasses();
    Step("component classes");
    SetRegistryKey(GetQBKey());
    SetWorkspace(this);
    // The options must exist before the default file is opened, because each document is handed a
    // pointer to them.
    m_pOptions = std::make_unique<qbxhost::CHostOptions>(ScreenPixelsPerInchY());
    // A dialog that changes a setting has it written once the loop runs again.
    m_pOptions->SetChangedCallback([this] {
        // Several changes before the loop runs again make one save: of three in a row, the first
        // finds false and queues, the other two find true and return.
        if (std::exchange(m_bSettingsQueued, true))
            return;
        // The guard is the timer's context object: when it is destroyed with the application, a
        // save still queued is dropped and does not run on a dead object.
        QTimer::singleShot(0, &m_settingsGuard, [this] {
            // Cleared before the save, so that a change made during it can queue another one.
            m_bSettingsQueued = false;
            SaveSettings();
        });
    });
    SetCalendarOptions(&m_pOptions->GetCalendarOptionsToChange());
    // No frame exists yet here, so whatever this tells the user appears before the main window.
    // The start goes on even when no file could be opened.
    OpenDefaultDataFile();

    RegisterResources();
    m_pFrame = std::make_unique<CMainFrame>(*this);
    if (!m_pFrame->Create()) {
        m_pFrame.reset();
        return FALSE;
    }
    Step("main frame");
    if (CDesktopTools* tools = m_pFrame->GetDesktopTools())
        tools->CheckAtStart();
    m_pFolderWatch = std::make_unique<CFolderWatchTimer>();
    m_pTimeChange = std::make_unique<ui::CTimeChangeBroadcaster>();
    // The file is looked up at each call, so the timers follow a change of file without being made
    // again, and get null while none is open.
    m_pTimers = std::make_unique<CDataFileTimers>(
        [this]() -> CSaveLoadManager* { return m_pFile ? &m_pFile->GetDocument().GetSaveLoadManager() : nullptr; });
    return TRUE;
}

// Before the frame has a window there is nothing that could close in order, so only the event loop
// is told to quit.
void CQuillboxApp::OnEndRequest()
{
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->EndOnRequest();
    else
        QCoreApplication::quit();
}

void CQuillboxApp::OpenDefaultDataFile()
{
    const std::string path = qbxhost::GetDefaultDataFile();
    std::error_code ignored;
    fsutil::MakeFolders(std::filesystem::path(path).parent_path().string());
    // exists() follows links and answers false for one whose target is missing. The second test
    // keeps such a link from being taken for a free name: the path is then opened, not made anew.
    const bool make = !std::filesystem::exists(path, ignored) && !std::filesystem::is_symlink(path, ignored);
    std::string error;
    std::unique_ptr<CDataFileDocument> file;
    if (make) {
        file = NewDocument();
        Step("document");
        if (!MakeFile(*file, path, error))
            file.reset();
        else
            m_pendingHold.Take(path);
    } else {
        file = LoadHeld(path, error);
        Step("document");
    }
    Step(make ? "default data file made" : "default data file opened");
    // The error text is shown here and the program stays without an open file, unless the user
    // accepts a recovery.
    if (!file) {
        if (!error.empty())
            TellOpenFailure(path, error);
        return;
    }
    TakeOpened(std::move(file), path);
}

std::unique_ptr<CDataFileDocument> CQuillboxApp::LoadHeld(const std::string& path, std::string& error)
{
    // The hold is taken before the file is touched, since its result decides the access. It waits
    // in the pending members, apart from the hold of the file still open, until TakeOpened moves
    // it.
    m_bPendingElsewhere = m_pendingHold.Take(path) == CDesktopHold::Result::HeldElsewhere;
    // Held elsewhere, nothing is written to it, not even its state.
    auto file =
        NewDocument(m_bPendingElsewhere ? CDataFileDocument::Access::Inspect : CDataFileDocument::Access::Edit);
    m_bLastOpenDamaged = false;
    if (!LoadFile(*file, path, error)) {
        m_pendingHold.Release();
        // Read from the document before it is destroyed on return; TellOpenFailure needs the
        // answer to know whether a recovery is worth trying.
        m_bLastOpenDamaged =
            file->GetFailure() == CSaveLoad::Failure::Damaged || file->GetSaveLoad().IsTreeUnreadable();
        return nullptr;
    }
    return file;
}

namespace {

// "notes (recovered).wd3" beside "notes.wd3", or the first of
// "notes (recovered 2).wd3"... that names nothing yet.
std::string RecoveredName(const std::string& path)
{
    const std::filesystem::path original(path);
    const std::string stem = original.stem().string(), extension = original.extension().string();
    std::error_code ignored;
    for (int n = 1;; ++n) {
        const std::string name = stem + (n == 1 ? " (recovered)" : " (recovered " + std::to_string(n) + ")") + extension;
        const std::filesystem::path candidate = original.parent_path() / name;
        // A link that leads nowhere counts as a taken name too. With "notes (recovered).wd3"
        // present, n = 2 tries "notes (recovered 2).wd3", and so on until a name is free.
        if (!std::filesystem::exists(candidate, ignored) && !std::filesystem::is_symlink(candidate, ignored))
            return candidate.string();
    }
}

}  // namespace

bool CQuillboxApp::TellOpenFailure(const std::string& path, const std::string& error)
{
    // A file whose structure does not open at all, or one that holds no
    // item to rebuild, is only named.
    int items = 0;
    // A trial on a document that is thrown away at once, made only to count the items for the
    // question. If it throws, the count is 0 and just the error is shown.
    if (m_bLastOpenDamaged) {
        try {
            items = NewDocument()->Recover(path).m_nItems;
        } catch (const CQBXException&) {
            items = 0;
        }
    }
    if (items <= 0) {
        MessageStop(error);
        return false;
    }
    const std::string target = RecoveredName(path);
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string question = error + "\n\n" + std::to_string(items) + " of its items can be rebuilt into a new file, " +
                                 target + ". Recover them now? " + name + " stays as it is.";
    if (MessageStop(question, MB_YESNO) != IDYES)
        return false;
    // The trial document is gone, so the items are rebuilt a second time, now into the document
    // that is written to the new name.
    auto file = NewDocument();
    std::string failure;
    try {
        file->Recover(path);
        if (FAILED(file->Create(target)))
            failure = "The recovered items could not be written to " + target + ".";
    } catch (const CQBXException& e) {
        failure = "The recovered items could not be written to " + target + ": " + TextOf(e);
    }
    if (!failure.empty()) {
        MessageStop(failure);
        return false;
    }
    // The open file is closed only after the recovered one is written, so a refusal or a failure
    // above leaves it as it was.
    CloseDataFile();
    m_pendingHold.Take(target);
    TakeOpened(std::move(file), target);
    return true;
}

void CQuillboxApp::TakeOpened(std::unique_ptr<CDataFileDocument> file, const std::string& path)
{
    // The callers have closed the previous file by now, which detached the frame from it and
    // released its hold.
    m_pFile = std::move(file);
    m_strPath = path;
    m_hold = std::move(m_pendingHold);
    // The pending flag is cleared as it is read, so that it does not carry over to the next file.
    m_bHeldElsewhere = std::exchange(m_bPendingElsewhere, false);
    if (!m_pFile->GetFileItem()->IsFileReadOnly())
        return;
    // The document itself is made read-only, not just the file item, so that edits are refused
    // before they pile up with nowhere to go.
    m_pFile->GetDocument().SetReadOnlyMode(true);
    const std::string name = std::filesystem::path(path).filename().string();
    std::string why;
    if (m_bHeldElsewhere)
        why = " is open in another Quillbox (of this or another user, here or on another computer).";
    else if (m_pFile->GetFileItem()->IsFileOpenReadOnly())
        why = " may not be written: its permissions or its folder's keep it read-only.";
    else
        why = " is being written by another program.";
    MessageStop(name + why + "\nIt is shown read-only: changes could not be saved here.");
}

int CQuillboxApp::ExitInstance()
{
    // The timers reach into the open document through their callback, so they end while it still
    // exists.
    m_pTimers.reset();
    m_pFolderWatch.reset();
    m_pTimeChange.reset();
    // The window is destroyed while the frame object and the document are both alive;
    // CloseDataFile below then finds no frame to detach.
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->DestroyWindow();
    m_pFrame.reset();
    CloseDataFile();
    // CloseDataFile saves the settings only when a file was open. This call covers an end without
    // one.
    SaveSettings();
    if (m_pOptions) {
        // What the calendar windows changed stays for the next run.
        m_pOptions->SaveCalendarOptions();
        // The calendar was given a pointer into m_pOptions at the start; it is taken back before
        // the options are destroyed.
        SetCalendarOptions(nullptr);
    }
    // Another workspace set in the meantime is left in place.
    if (GetWorkspace() == this)
        SetWorkspace(nullptr);
    return 0;
}

bool CQuillboxApp::MakeFile(CDataFileDocument& file, const std::string& path, std::string& error)
{
    try {
        HRESULT hr = file.Create(path);
        // An existing file is reported with its own text, because choosing another name helps
        // there; other failure codes share the general one.
        if (hr == STG_E_FILEALREADYEXISTS)
            error = "A file exists already at " + path + ". Choose another name for the new data file.";
        else if (FAILED(hr))
            error = "The data file " + path + " could not be made.";
        return SUCCEEDED(hr);
    } catch (const CQBXException& e) {
        error = "The data file " + path + " could not be made: " + TextOf(e);
        return false;
    }
}

std::unique_ptr<CDataFileDocument> CQuillboxApp::NewDocument(CDataFileDocument::Access access)
{
    SaveSettings();
    // Why a file does not open comes back in words, told once by the caller.
    return std::make_unique<CDataFileDocument>(m_pOptions.get(), access, CDataFileDocument::Reports::ToCaller);
}

bool CQuillboxApp::LoadFile(CDataFileDocument& file, const std::string& path, std::string& error)
{
    try {
        if (file.Open(path))
            return true;
        // The document's own reason is preferred; the general text stands in only when it gives
        // none.
        error = file.GetFailureText();
        if (error.empty())
            error = "The data file " + path + " could not be opened.";
    } catch (const CQBXException& e) {
        error = "The data file " + path + " could not be opened: " + TextOf(e);
        // An unreadable tree replaces the text just set, since it tells the user more than that
        // the file did not open.
        if (file.GetSaveLoad().IsTreeUnreadable())
            error = TreeUnreadable(path, TextOf(e));
    } catch (const std::exception& e) {
        // An item tree whose bytes do not unzip comes as this; anything else
        // is still told, never the end of the program.
        error = file.GetSaveLoad().IsTreeUnreadable() ? TreeUnreadable(path, e.what())
                                                      : "The data file " + path + " could not be opened: " + e.what();
    }
    return false;
}

bool CQuillboxApp::NewDataFile(const std::string& path, std::string& error)
{
    // Closed before the new file is made, so when making fails no data file is open afterwards.
    CloseDataFile();
    auto file = NewDocument();
    if (!MakeFile(*file, path, error))
        return false;
    m_pendingHold.Take(path);
    TakeOpened(std::move(file), path);
    return true;
}

bool CQuillboxApp::OpenDataFile(const std::string& path, std::string& error)
{
    // The open file stays until the other one has opened; the same file
    // cannot be open twice, so it closes first.
    std::error_code ignored;
    // Compares the files themselves, not the spelling of the paths, so a link to the open file or
    // a relative path counts as the same file. When reopening it then fails, no file is left open.
    // An error, such as a missing path, answers false.
    if (m_pFile && std::filesystem::equivalent(path, m_strPath, ignored))
        CloseDataFile();
    auto file = LoadHeld(path, error);
    if (!file)
        return false;
    CloseDataFile();
    TakeOpened(std::move(file), path);
    return true;
}

bool CQuillboxApp::SaveDataFile(std::string& error)
{
    // With nothing open there is nothing to lose, which counts as success.
    if (!m_pFile || !m_pFile->GetFileItem()->IsOpen())
        return true;
    try {
        if (SUCCEEDED(m_pFile->Save())) {
            // Done only after a successful save and before the inner files, so the hold is right
            // even if one of those fails.
            m_hold.Follow();
            WritePhoneCopy();
            // What the data files within hold goes with their own saves.
            if (m_pFile->GetDocument().GetSaveLoadManager().SaveDescendants(*m_pFile->GetFileItem()))
                return true;
            error = "A data file within " + m_strPath + " could not be saved.";
            return false;
        }
        error = "The data file " + m_strPath + " could not be saved.";
    } catch (const CQBXException& e) {
        error = "The data file " + m_strPath + " could not be saved: " + TextOf(e);
    }
    return false;
}

void CQuillboxApp::SaveViewState()
{
    // A file with unsaved changes is left out, because the save below would write them without
    // asking.
    if (!m_pFile || !m_pFile->GetFileItem()->IsOpen() || m_pFile->GetFileItem()->IsFileReadOnly() ||
        m_pFile->GetDocument().IsReadOnlyMode() || IsDataFileModified())
        return;
    if (!m_pFile->GetDocument().GetContextManager().ShouldSave(m_pFile->GetSaveLoad(), m_pFile->GetFileItem()))
        return;
    std::string error;
    // Losing the open rows is no reason to disturb the user, so a failure goes to the trace only.
    if (!SaveDataFile(error))
        _brtrace_("quillbox: the open rows of %s were not kept: %s\n", m_strPath.c_str(), error.c_str());
}

void CQuillboxApp::WritePhoneCopy()
{
    // As qbx phone sync writes it; the data file is saved whatever befalls
    // the copy, so its failure is told, not the save's.
    CFileNode* file = m_pFile->GetFileItem();
    // Reached only from a save that succeeded, so m_pFile is not null here.
    if (!file->IsAndroidFile())
        return;
    bool written = false;
    std::string why;
    if (!file->AndroidSync(written, why))
        MessageStop("The data file " + m_strPath + " is saved, but its copy for the phone is not: " + why);
}

bool CQuillboxApp::IsDataFileModified() const
{
    if (!m_pFile || !m_pFile->GetFileItem()->IsOpen())
        return false;
    // The file item's own "dirty in its parent file" means nothing for the
    // root of a document.
    return m_pFile->GetSaveLoad().IsTreeChanged() || CSaveLoad::IsTreeDirty(m_pFile->GetFileItem()) ||
           m_pFile->GetDocument().GetSaveLoadManager().AreDescendantsDirty(*m_pFile->GetFileItem());
}

bool CQuillboxApp::SaveSettings()
{
    if (!m_pOptions)
        return true;
    // The folders are copied in before HasUnsaved is asked, so that a change in them can count as
    // unsaved. Without an open file only the options are looked at.
    if (m_pFile)
        m_pOptions->WriteFolders(m_pFile->GetDocument().GetFolderMgr());
    // True without touching the disk when nothing is unsaved; Save runs only otherwise, and its
    // result is the answer.
    return !m_pOptions->HasUnsaved() || m_pOptions->Save();
}

std::string CQuillboxApp::ImportOlderSettings(const std::string& oldIni)
{
    if (!m_pOptions)
        return "Quillbox has no settings to import into.";
    // The folders of this run first: the import adds to what the file holds.
    if (!SaveSettings())
        return "Cannot write the settings file.";
    std::string error = qbxhost::ImportOlderSettings(*m_pOptions, oldIni);
    // The open document takes over the merged folders. Without this the next SaveSettings would
    // write its older set back into the options.
    if (error.empty() && m_pFile)
        m_pOptions->ReadFolders(m_pFile->GetDocument().GetFolderMgr());
    return error;
}

void CQuillboxApp::CloseDataFile()
{
    // Makes a second call harmless, which callers rely on when they close without checking.
    if (!m_pFile)
        return;
    // The frame lets go of the document while it still exists, and the folders are saved next for
    // the same reason.
    if (m_pFrame)
        m_pFrame->DetachDataFile();
    SaveSettings();
    try {
        m_pFile->Close();
    } catch (const CQBXException& e) {
        // A failed close does not stop the rest: the document, the path and the hold are given up
        // either way.
        _brtrace_("closing %s failed: %s\n", m_strPath.c_str(), TextOf(e).c_str());
    }
    m_pFile.reset();
    m_strPath.clear();
    // Released last, after the document is destroyed, so the hold covers the file for as long as
    // this program has it open.
    m_hold.Release();
    m_bHeldElsewhere = false;
}

}  // namespace quillbox
