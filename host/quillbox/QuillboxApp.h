// The desktop program's application: the start in the order the program
// keeps (the files the last run left for deletion, the list of temporary
// files, the locale's date layout, the crash handlers, the component
// classes, the document with the default data file, made when missing, then
// the main frame), the one data file it has open, and the end.
// User-interface thread only.
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/DesktopHold.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/cmdtarget.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace ui {
class CTimeChangeBroadcaster;
}

namespace quillbox {

class CEndRequest;
class CDataFileTimers;
class CFolderWatchTimer;
class CMainFrame;

// Before the application object exists: the web engine, which HTML items
// open through its module when the first of them opens, needs its sandbox
// setting (off for root only) and shared contexts made with the
// application; documents are made by the module from then on.
void PrepareWebEngine();

struct StartOptions {
    // A test process keeps its own handling of crashes and of SIGTERM and
    // SIGINT.
    bool installCrashHandlers = true;
};

class CQuillboxApp : public CWinApp, public CBCGPWorkspace {
public:
    explicit CQuillboxApp(StartOptions options = {});
    ~CQuillboxApp() override;

    // The start; FALSE when the main frame could not be made.
    BOOL InitInstance();
    // Closes what is still open; the exit code.
    int ExitInstance();
    // The steps the start took, in order (for whoever checks the order).
    const std::vector<std::string>& GetStartSteps() const { return m_steps; }

    CMainFrame* GetMainFrame() const { return m_pFrame.get(); }
    // The program's settings.
    const qbxhost::CHostOptions& GetOptions() const { return *m_pOptions; }
    // The open data file; null when none is open.
    CDataFileDocument* GetDataFile() const { return m_pFile.get(); }
    const std::string& GetDataFilePath() const { return m_strPath; }
    // Whether the open data file has changes not saved yet.
    bool IsDataFileModified() const;
    // Whether the open file is shown read-only because another quillbox
    // holds it.
    bool IsHeldElsewhere() const { return m_bHeldElsewhere; }
    // A save may have put a new file under the open one's name: the
    // program's hold moves to it.
    void FollowHold() { m_hold.Follow(); }

    // Each closes the open file (without asking: the frame asked) and
    // answers false when it failed, with the text for the user. New closes
    // it first; Open once the other file has opened, so that a file that
    // does not open leaves the one open before open.
    bool NewDataFile(const std::string& path, std::string& error);
    bool OpenDataFile(const std::string& path, std::string& error);
    // Tells why the file at the path did not open. A damaged one whose items
    // can still be rebuilt is offered to be recovered into a new file beside
    // it (the damaged one left as it is); true when that file is open now.
    bool TellOpenFailure(const std::string& path, const std::string& error);
    // A file kept for the phone writes its copy after the save.
    bool SaveDataFile(std::string& error);
    // What the Selector shows of the open file (its open rows) is written
    // when it changed: the next start shows the file as it was left. No
    // question is asked for it, and nothing else is written.
    void SaveViewState();
    void CloseDataFile();
    // The settings changed in this run and the open file's search folders
    // into the settings file (each change comes here by itself once the
    // loop runs again, and so do a file's close and the end); false when
    // the file could not be written (the user was told).
    bool SaveSettings();
    // The previous generation's settings file carried over as qbx import
    // --settings carries it: its options into this run's, its saved
    // searches beside the open file's folders, all in the settings file.
    // Empty when done, else why not (nothing changed then).
    std::string ImportOlderSettings(const std::string& oldIni);

    // Requests of the command line or of a later quillbox (StartLine.h):
    // data files to open (one open already only comes to the front) and
    // mailto: addresses that become new e-mails in their window. What does
    // not parse is refused with a message and makes nothing. The frame
    // comes to the front.
    void TakeRequests(const std::vector<std::string>& requests);

private:
    void WritePhoneCopy();
    void Step(const char* name) { m_steps.push_back(name); }
    void OpenDefaultDataFile();
    // The folders of the open file go to the settings first, for the new
    // document to read.
    std::unique_ptr<CDataFileDocument> NewDocument(
        CDataFileDocument::Access access = CDataFileDocument::Access::Edit);
    void OnEndRequest();
    void OpenRequestedFile(const std::string& path);
    void ComposeRequested(const std::string& address);
    static bool MakeFile(CDataFileDocument& file, const std::string& path, std::string& error);
    static bool LoadFile(CDataFileDocument& file, const std::string& path, std::string& error);
    // Opens the file at the path held for this program, or for reading only
    // when another quillbox holds it; null with the text for the user when
    // it does not open. The open file (if any) stays as it is.
    std::unique_ptr<CDataFileDocument> LoadHeld(const std::string& path, std::string& error);
    // The opened file becomes the open one. One that opened read-only
    // takes no edits (they could not be saved), and the user is told why.
    void TakeOpened(std::unique_ptr<CDataFileDocument> file, const std::string& path);

    StartOptions m_options;
    std::vector<std::string> m_steps;
    std::unique_ptr<qbxhost::CHostOptions> m_pOptions;
    std::unique_ptr<CDataFileDocument> m_pFile;
    std::string m_strPath;
    CDesktopHold m_hold;             // of the open file
    CDesktopHold m_pendingHold;      // of the file being opened
    bool m_bHeldElsewhere = false;
    bool m_bPendingElsewhere = false;
    bool m_bLastOpenDamaged = false;   // whether the last failed open met damage
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<CEndRequest> m_pEndRequest;
    std::unique_ptr<CDataFileTimers> m_pTimers;   // goes first, before the file
    std::unique_ptr<CFolderWatchTimer> m_pFolderWatch;
    // The windows hear when the wall clock is set (the calendar redraws).
    std::unique_ptr<ui::CTimeChangeBroadcaster> m_pTimeChange;
    bool m_bSettingsQueued = false;
    QObject m_settingsGuard;   // the queued save goes with the application
};

}  // namespace quillbox
