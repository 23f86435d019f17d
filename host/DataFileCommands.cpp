// The commands of qbx on whole data files: what the program is, a new file,
// a check and a recovery of a damaged one, its encryption, backup and
// revert, a confidential copy, and the import from the previous
// generation. Results go to the standard output, failures are raised
// (CQBXException) for the command line to print.
#include "host/CommandSession.h"

#include "host/PasswordSource.h"

#include "components/converter/LegacyImport.h"
#include "corestore/datafile/ConvertWD.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "foundation/QBXException.h"
#include "host/common/DataFileRoads.h"
#include "host/common/HostOptions.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/ProgramInfo.h"
#include "platform/logbook/logbook.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/codepage.h"
#include "platform/xdg/xdgdirs.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qbxhost {

namespace {

// Runs the qbx commands that treat a data file as a whole, from making and checking one to
// ciphering, reverting and importing. Declare binds command-line arguments to members, Check,
// where a command overrides it, rejects bad combinations, and Run does the work and returns the
// exit code, so Declare has to come first. A constant after each command class ties it to its
// name, help, example and factory. Commands that load or build a document go through a CSession;
// ciphering, backup and revert pass the path to helper functions and raise the error text these
// return. The import shares one interrupt flag between a signal handler and its progress object.
class CInfoCommand : public CCommand {
public:
    void Declare(CCommandLine&) override {}
    int Run() override
    {
        std::printf("%s (qbx), version %s\n", GetProgramCaption(), GetProductVersion().c_str());
        std::printf("Settings folder:  %s\n", xdg::GetSettingsFolder().c_str());
        std::printf("Data folder:      %s\n", GetProgramSettingsDirectory().c_str());
        std::printf("Temporary folder: %s\n", xdg::GetPrivateTempFolder().c_str());
        std::printf("Log file:         %s\n", logbook::GetLogFilePath().c_str());
        std::printf("Registry store:   %s\n", registry::GetStorePath().c_str());
        return kExitDone;
    }
};

const CCommandDeclaration kInfo {{"info", "tell what this program is and where it keeps its files (the default)",
                                  "qbx info", MakeCommand<CInfoCommand>}};

// The path printed and the path worked on can differ: a link that leads nowhere yet is followed to
// its target for the session, while the output shows the path as resolved from the command line.
class CNewCommand : public CCommand {
public:
    // The name has to be given here, because ResolveDataFile answers an empty one with the default
    // file of the data folder, and a new file should not land there unasked.
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File, CCommandLine::FileArgument::Required); }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        CSession session(CreatedThrough(path), CDataFileDocument::Access::Edit);
        session.Create();
        // A file name may hold control characters, which would act on the terminal if they were
        // printed raw.
        std::printf("%s %s\n", EscapeControls(path).c_str(),
                    session.GetRoot()->GetInternalFileID().GetIDString().c_str());
        return kExitDone;
    }

private:
    // The user's link to a file not made yet stays a link: the file is made
    // where it points (links to links followed, as the system would).
    static std::string CreatedThrough(const std::string& path)
    {
        namespace fs = std::filesystem;
        fs::path at = path;
        std::error_code error;
        // Goes on only while the path is a link that leads nowhere: symlink_status looks at the
        // link itself, exists follows it. A link to an existing file and a path that is no link
        // therefore stay as given. The limit of 40 ends a ring of links that point at one another,
        // for which exists stays false as well.
        for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, error)) && !fs::exists(at, error);
             ++hops) {
            const fs::path target = fs::read_symlink(at, error);
            // A link that cannot be read leaves the last path reached, which is then used as it
            // is.
            if (error)
                break;
            // A relative target counts from the folder of the link, not from the working
            // directory: a link /a/b/n.wd3 that says ../c.wd3 gives /a/b/../c.wd3, normalized to
            // /a/c.wd3.
            at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
        }
        return at.string();
    }

    std::string m_File;
};

const CCommandDeclaration kNew {{"new", "create a data file and print its path and identifier",
                                 "qbx new ~/notes.wd3", MakeCommand<CNewCommand>}};

// Copies that saves of the file left when they were killed: named, not
// removed (check never writes).
void PrintLeftovers(CSession& session)
{
    for (const std::string& leftover :
         CSaveLoad::FindLeftovers(session.GetPath(), false, session.GetDocument().GetOptions()))
        std::printf("%s was left by a save that was killed; the next save of the file removes it\n",
                    EscapeControls(leftover).c_str());
}

// Two ways lead to kExitFailed: an item tree that cannot be read, described by means of a trial
// recovery, and damage in a file whose tree did load. A file that merely was not closed cleanly
// gets a line of its own and can still end with kExitDone.
class CCheckCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File); }
    int Run() override
    {
        std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        // Inspect access goes with the promise never to write. The trial recovery below needs Edit
        // access, so it gets a document of its own instead of this session.
        CSession session(path, CDataFileDocument::Access::Inspect);
        // False means that the item tree could not be read, with the reason in why. A failure that
        // is raised instead, such as the unknown version that CRecoverCommand catches around the
        // same call, leaves Run at once.
        if (std::string why; !session.LoadUnlessTreeLost(why)) {
            // What the node streams still hold, rebuilt in memory only.
            CHostOptions options;
            CDataFileDocument scratch(&options, CDataFileDocument::Access::Edit,
                                      CDataFileDocument::Reports::ToCaller);
            // The recovery fills scratch, which is not saved: only the item count, the backup's
            // name and the faults are used. The options are declared before the document that gets
            // their address, so they are destroyed after it.
            const CDataFileDocument::CRecovery recovery = scratch.Recover(path);
            const std::string shown = EscapeControls(path);
            std::printf("%s is damaged: its item tree (\"TREE\") cannot be read (%s); %d of its items can be "
                        "recovered: qbx recover %s NEW rebuilds them into a new file\n",
                        shown.c_str(), EscapeControls(why).c_str(), recovery.m_nItems, shown.c_str());
            if (!recovery.m_Backup.empty())
                std::printf("  %s is the newest whole backup of it: the recovery takes the places and captions of "
                            "its items from there\n",
                            EscapeControls(recovery.m_Backup).c_str());
            for (const std::string& fault : recovery.m_Faults)
                std::printf("  %s\n", EscapeControls(fault).c_str());
            PrintLeftovers(session);
            return kExitFailed;
        }
        CSaveLoad& file = session.GetSaveLoad();
        long nItems = session.GetRoot()->CalcTreeSize(false);
        const std::string shown = EscapeControls(path);
        if (!file.GetClosedProperlyInPreviousSession())
            std::printf("%s was not closed cleanly\n", shown.c_str());
        // What reading the contents brings up is added to the damage the file object already
        // holds, so that one listing below shows both. Asking for the damage before this loop
        // would miss these faults.
        for (const std::string& fault : session.GetFile().CheckContents())
            file.NoteDamage(fault);
        // Streams that could not be read make the check fail even when the file is not marked as
        // corrupted.
        if (file.IsCorrupted() || !file.GetUnreadStreams().empty()) {
            // Corruption without a single listed fault has only DescribeDamage to explain it.
            // Otherwise a heading is printed, and the faults and unread streams follow below it.
            if (file.IsCorrupted() && file.GetDamage().empty())
                std::printf("%s\n", EscapeControls(file.DescribeDamage()).c_str());
            else
                std::printf("%s is damaged:\n", shown.c_str());
            for (const std::string& fault : file.GetDamage())
                std::printf("  %s\n", EscapeControls(fault).c_str());
            for (const CSaveLoad::UnreadStream& stream : file.GetUnreadStreams())
                std::printf("  %s\n", EscapeControls(UnreadStreamText(stream)).c_str());
            PrintLeftovers(session);
            return kExitFailed;
        }
        std::printf("%s: version %d, %ld items, no damage found\n", shown.c_str(), file.GetStreamVersion(), nItems);
        PrintLeftovers(session);
        return kExitDone;
    }

private:
    std::string m_File;
};

const CCommandDeclaration kCheck {{"check", "open read-only, read everything and report damage; never writes",
                                   "qbx check ~/notes.wd3", MakeCommand<CCheckCommand>}};

// A file whose item tree cannot be read: what its node streams hold, in a
// new file.
class CRecoverCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        // Both names are required: a recovery that fell back on the default data file could
        // rebuild a file the user did not mean.
        line.DeclareDataFile(m_File, CCommandLine::FileArgument::Required);
        line.GetApp().add_option("NEW", m_New, "the new file to write")->required();
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::string target = std::filesystem::absolute(m_New).lexically_normal().string();
        // A version field that alone is wrong: the file is read as its
        // streams say, when they say a version this program reads.
        std::string versionFault;
        {
            // Recovery is for a file whose items cannot be read otherwise.
            CSession probe(path, CDataFileDocument::Access::Inspect);
            // There are three outcomes. An unreadable tree returns false and the recovery goes on.
            // A readable one raises the refusal, which passes through the handler below as well
            // and is thrown on, since a file that loaded has no version failure. A load that
            // raises is judged by its kind of failure. The enclosing block ends the probe before
            // the recovery reads the same file.
            try {
                if (std::string why; probe.LoadUnlessTreeLost(why))
                    Fail("The item tree of " + path + " can be read: there is nothing to recover (qbx check " +
                         path + " tells any other damage)");
            } catch (const CQBXException&) {
                const CSaveLoad::Failure failure = probe.GetFile().GetFailure();
                // Only the two version failures are put aside for now, because the version field
                // itself may be the damaged part; any other exception goes on unchanged. The text
                // kept in versionFault also marks this case for the test after the recovery.
                if (failure != CSaveLoad::Failure::UnknownVersion && failure != CSaveLoad::Failure::Newer)
                    throw;
                versionFault = probe.GetFile().GetFailureText();
            }
        }
        CSession session(target, CDataFileDocument::Access::Edit);
        const CDataFileDocument::CRecovery recovery = session.GetFile().Recover(path);
        if (!versionFault.empty()) {
            // The version found in the streams decides. Below SV_1103 or above SV_MaxSupported the
            // complaint put aside earlier is raised after all, and this happens before
            // session.Create, so that no new file is made from streams this program does not read.
            if (recovery.m_nStreamsVersion < CSaveLoad::SV_1103 ||
                recovery.m_nStreamsVersion > CSaveLoad::SV_MaxSupported)
                Fail(versionFault);
            // Remarks on how the recovery was done go to the standard error, while the faults and
            // the result go to the standard output.
            std::fprintf(stderr, "%s; its streams are of version %s, and it is read as they say\n",
                         EscapeControls(versionFault).c_str(),
                         CSaveLoad::FormatVersion(recovery.m_nStreamsVersion).c_str());
        }
        // The document is filled first and made into a file only now, so a recovery that raises
        // ends the command before this step.
        session.Create();
        if (!recovery.m_Backup.empty())
            std::fprintf(stderr, "The places, captions and kinds of the items come from %s, the newest whole backup "
                                 "of %s\n",
                         EscapeControls(recovery.m_Backup).c_str(), EscapeControls(path).c_str());
        for (const std::string& fault : recovery.m_Faults)
            std::printf("  %s\n", EscapeControls(fault).c_str());
        // Items that only the backup knows are named one by one, because the new file gives no
        // sign that they are absent.
        for (const std::string& item : recovery.m_BackupOnly)
            std::printf("  only the backup holds %s: not recovered\n", EscapeControls(item).c_str());
        std::printf("%d items of %s recovered into %s%s; %s was not changed\n", recovery.m_nItems,
                    EscapeControls(path).c_str(), EscapeControls(target).c_str(),
                    recovery.m_bTopic ? ", those without a place below the topic \"Recovered Data\"" : "",
                    EscapeControls(path).c_str());
        // What the password opened now lies in clear: the user is told.
        if (CQBXEncryptedStorage::IsFileEncrypted(path))
            std::printf("%s is not encrypted: qbx encrypt %s encrypts it\n", EscapeControls(target).c_str(),
                        EscapeControls(target).c_str());
        return kExitDone;
    }

private:
    std::string m_File, m_New;
};

const CCommandDeclaration kRecover {{"recover",
                                     "rebuild what the node streams of a file whose item tree cannot be read hold "
                                     "into a new file; the damaged file is not changed",
                                     "qbx recover ~/notes.wd3 ~/recovered.wd3", MakeCommand<CRecoverCommand>}};

// Ctrl-C asks the conversion to stop at its next check.
volatile std::sig_atomic_t g_bInterrupted = 0;

// A signal handler may do very little: writing a volatile sig_atomic_t is one of the few things
// the language allows there. So the flag is only set here, and CConsoleProgress::IsCancelled reads
// it from the normal flow of the program.
void OnInterrupt(int)
{
    g_bInterrupted = 1;
}

// Catches Ctrl-C as long as the object lives and gives SIGINT back to the former handler at the
// end, also when an exception leaves the scope. The flag is cleared at the start, so that an
// interrupt of an earlier run does not cancel the next one.
class CInterruptHandler {
public:
    CInterruptHandler() : m_previous(std::signal(SIGINT, OnInterrupt)) { g_bInterrupted = 0; }
    ~CInterruptHandler() { std::signal(SIGINT, m_previous); }
    // A copy would restore the former handler twice, the first time while the other object still
    // counts on its own.
    CInterruptHandler(const CInterruptHandler&) = delete;
    CInterruptHandler& operator=(const CInterruptHandler&) = delete;

private:
    void (*m_previous)(int);
};

// The conversion's progress as a percentage on one line of the standard
// error; a cancel when Ctrl-C was pressed.
class CConsoleProgress : public Brelmont::IProgress {
public:
    explicit CConsoleProgress(std::FILE* err) : m_err(err) {}
    ~CConsoleProgress() override { EndLine(); }
    // Ends the percentage's line, so that what follows starts a line.
    void EndLine()
    {
        // A negative m_nShown means that no percentage stands on the line, so there is nothing to
        // end. A second call prints nothing, which lets RunFile end the line before its messages
        // and the destructor call this again.
        if (m_nShown >= 0)
            std::fprintf(m_err, "\n");
        m_nShown = -1;
    }
    void SetText(const char* text) override
    {
        // The first text names the file being read; the rest follow items.
        if (!m_bLoadingShown && text) {
            std::fprintf(m_err, "%s\n", EscapeControls(text).c_str());
            m_bLoadingShown = true;
        }
    }
    void SetRange(int lower, int upper) override { m_nRange = upper - lower; }
    void SetPos(int position) override { m_nPos = position; }
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override
    {
        m_nPos += m_nStep;
        // Multiplying before dividing keeps the integer division from giving 0: position 50 of a
        // range of 200 makes 5000 / 200 = 25. A position past the end is held at 100, and a range
        // of zero or less counts as 100 instead of being divided by.
        int percent = m_nRange > 0 ? static_cast<int>(100L * std::min(m_nPos, m_nRange) / m_nRange) : 100;
        // Writes only when the whole percentage changes: 10000 steps of 1 in a range of 10000 make
        // 101 writes at most. The carriage return overwrites the same line, and since no line
        // break follows, the flush makes the text appear on a buffered stream.
        if (percent != m_nShown) {
            std::fprintf(m_err, "\rConverting: %3d%%", percent);
            std::fflush(m_err);
            m_nShown = percent;
        }
    }
    int IsCancelled() override { return g_bInterrupted ? 1 : 0; }

private:
    std::FILE* m_err;
    bool m_bLoadingShown = false;
    int m_nRange = 0;
    int m_nPos = 0;
    int m_nStep = 1;
    int m_nShown = -1;
};

// Enciphers or deciphers every stream of a data file in place: the work is
// done on a copy beside it that replaces it only when whole.
class CCipherCommand : public CCommand {
public:
    // One class serves both directions; the factories of kEncrypt and kDecrypt fix which one at
    // construction, and the options, the prompts and the messages follow from it.
    explicit CCipherCommand(bool bEncrypt) : m_bEncrypt(bEncrypt) {}
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        // Only encrypt offers the flag. For decrypt m_bLegacy therefore stays false, and Run
        // passes the Sealed scheme along.
        if (m_bEncrypt)
            line.GetApp().add_flag("--legacy", m_bLegacy,
                                   "the scheme older versions read: triple DES without salt or integrity check");
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        // Whatever can be refused without a password is settled before the prompt: a missing file,
        // a file open in the desktop program, and a reason not to encrypt.
        if (!Exists(path))
            Fail("No file at " + path);
        RefuseWhileOpenInDesktop(path);
        // The question is put only for a plain file that is to be encrypted. An encrypted file
        // goes on to CipherDataFile, whose verdict comes back in run.
        if (m_bEncrypt && !CQBXEncryptedStorage::IsFileEncrypted(path)) {
            if (const std::string why = WhyNotToEncrypt(path); !why.empty())
                Fail(why);
        }
        // The warning stands before the prompt, so that the user can still break off without
        // having typed a password.
        if (m_bLegacy)
            std::fprintf(stderr, "%s\n", CQBXEncryptedStorage::kLegacyWarning);
        std::string password;
        bool bMismatch = false;
        // Only ReadNewPassword can set bMismatch, which tells two differing entries from an empty
        // one. When decrypting it stays false, so a failed reading gives the text about the empty
        // password.
        const bool bRead = m_bEncrypt ? ReadNewPassword("New password for " + path + ":", password, &bMismatch)
                                      : ReadPassword("Password for " + path + ":", password);
        if (!bRead) {
            // Fail raises and nothing after it runs, so the password has to be wiped first. The
            // same order holds after CipherDataFile, where the wiping comes before run.error is
            // raised.
            ui::ClearSecret(password);
            Fail(bMismatch ? "The two passwords differ: nothing was encrypted." : "Password can not be empty.");
        }
        const EEncryptionScheme eScheme = m_bLegacy ? EEncryptionScheme::Legacy : EEncryptionScheme::Sealed;
        const SCipherRun run = CipherDataFile(path, password, m_bEncrypt, eScheme);
        ui::ClearSecret(password);
        if (!run.bDone)
            Fail(run.error);
        std::printf("%s %s\n", EscapeControls(path).c_str(), m_bEncrypt ? "encrypted" : "decrypted");
        for (const std::string& copy : run.copies.encrypted)
            std::printf("%s encrypted\n", EscapeControls(copy).c_str());
        for (const std::string& copy : run.copies.removed)
            std::printf("%s removed\n", EscapeControls(copy).c_str());
        // Copies that are still readable without the password are named, because encrypting the
        // data file alone does not protect what they hold.
        for (const std::string& clear : run.copies.clear)
            std::printf("still in clear: %s\n", EscapeControls(clear).c_str());
        return kExitDone;
    }

private:
    bool m_bEncrypt;
    bool m_bLegacy = false;
    std::string m_File;
};

// The factory is a lambda because the constructor needs the direction, while MakeCommand is given
// nothing but a type.
const CCommandDeclaration kEncrypt {{"encrypt", "encipher a data file with a password (asked twice, or --password-fd), and its backups",
                                     "qbx encrypt ~/notes.wd3",
                                     [] { return std::make_unique<CCipherCommand>(true); }}};
const CCommandDeclaration kDecrypt {{"decrypt", "turn an encrypted data file back into a plain one",
                                     "qbx decrypt ~/notes.wd3",
                                     [] { return std::make_unique<CCipherCommand>(false); }}};

// A backup of a data file into the series folder of the settings, rotated
// as they say; the file is read from disk as last committed, never written.
class CBackupCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override { line.DeclareDataFile(m_File); }
    int Run() override
    {
        const SBackupRun run = BackUpDataFile(ResolveDataFile(m_File, DefaultFile::Use));
        // An error ends the command before anything is listed. The failures below are single
        // problems beside which copies may still have been written, so both lists are printed and
        // bOk alone decides the exit code.
        if (!run.error.empty())
            Fail(run.error);
        for (const std::string& failure : run.failures)
            std::fprintf(stderr, "%s\n", EscapeControls(failure).c_str());
        for (const std::string& written : run.written)
            std::printf("%s\n", EscapeControls(written).c_str());
        return run.bOk ? kExitDone : kExitFailed;
    }

private:
    std::string m_File;
};

const CCommandDeclaration kBackup {{"backup", "copy a data file into the backup series folder of the settings",
                                    "qbx backup ~/notes.wd3", MakeCommand<CBackupCommand>}};

// Another file (a backup, say) in the place of a data file, loaded to see
// that it serves; with --keep the former data file takes the other's name.
class CRevertCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_option("--from", m_From, "the file to put in its place")->type_name("PATH")->required();
        line.GetApp().add_flag("--keep", m_bKeep, "keep the former data file, under the name PATH");
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::string from = std::filesystem::absolute(m_From).lexically_normal().string();
        // Refused first, because a desktop program that has the file open would go on working with
        // a document that no longer matches the file on disk.
        RefuseWhileOpenInDesktop(path);
        // An empty text means success; otherwise it is the reason, and nothing is reported as
        // reverted.
        if (const std::string why = RevertDataFile(path, from, m_bKeep); !why.empty())
            Fail(why);
        // With --keep the two files have changed places, so the path given with --from now leads
        // to the former data file.
        std::printf("%s reverted from %s%s\n", EscapeControls(path).c_str(), EscapeControls(from).c_str(),
                    m_bKeep ? "; the former file is there now" : "");
        return kExitDone;
    }

private:
    std::string m_File;
    std::string m_From;
    bool m_bKeep = false;
};

const CCommandDeclaration kRevert {{"revert", "put another file (a backup) in the place of a data file",
                                    "qbx revert ~/notes.wd3 --from ~/baks/notes/notes.wd3.0.bak",
                                    MakeCommand<CRevertCommand>}};

// A copy of a data file with every text masked, for sending to someone who
// looks into its structure: FOLDER/"Tech 0" with the file's extension, with
// --nested also "Tech 1", "Tech 2"... of the data files nested in it. The
// file is saved first and written anew under its own name afterwards.
class CConfidentialCopyCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        line.DeclareDataFile(m_File);
        line.GetApp().add_option("FOLDER", m_Folder, "the folder of the copy")->required();
        line.GetApp().add_flag("--nested", m_bNested,
                               "also a copy of every data file nested in it, \"Tech 1\", \"Tech 2\"... in the order "
                               "they are opened");
    }
    int Run() override
    {
        const std::string path = ResolveDataFile(m_File, DefaultFile::Use);
        const std::filesystem::path folder = std::filesystem::absolute(m_Folder).lexically_normal();
        // A missing path and a plain file both give false here and get the same message; the
        // command does not make the folder itself.
        if (!std::filesystem::is_directory(folder))
            Fail("No folder at " + folder.string());
        // The copy keeps the extension: notes.wd3 and /tmp/for-support give "/tmp/for-support/Tech
        // 0.wd3". If the data file itself has that path, the next test refuses before the session
        // is opened.
        const std::string target = (folder / ("Tech 0" + std::filesystem::path(path).extension().string())).string();
        if (target == path)
            Fail("The copy would replace the data file itself");
        // Write access, although the result is a copy: making it saves the data file too, which
        // Inspect would not fit.
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load();
        if (m_bNested) {
            // The nested files are opened before the walk, so that it can also meet data files
            // nested in other nested ones.
            OpenNestedFiles(session);
            // No copy may land on a file of the tree.
            CElement::TraverseElements(session.GetRoot(), [&folder](CElement* pItem) {
                auto* pFile = dynamic_cast<CFileNode*>(pItem);
                std::string file;
                // The comma runs GetPath first and then tests the text it filled in. Items that
                // are no data file and those without a path are passed over; returning true goes
                // on with the walk.
                if (!pFile || (pFile->GetPath(file), file.empty()))
                    return true;
                const std::filesystem::path at = std::filesystem::absolute(file).lexically_normal();
                if (at.parent_path() == folder && at.filename().string().starts_with("Tech "))
                    Fail("A copy could replace the data file " + at.string() + "; choose another folder");
                return true;
            });
            std::vector<std::string> written;
            const bool bWhole =
                session.GetDocument().GetSaveLoadManager().SaveConfidentialAll(folder.string(), 0, &written);
            // The names are printed before bWhole is judged, so that after a partial failure the
            // user still learns which copies exist.
            for (const std::string& copy : written)
                std::printf("%s\n", EscapeControls(copy).c_str());
            if (!bWhole)
                Fail("The confidential copies of " + path + " and its nested files could not all be written whole");
            return kExitDone;
        }
        if (!session.GetSaveLoad().SaveConfidential(target, -1))
            Fail("The confidential copy of " + path + " could not be written whole");
        std::printf("%s\n", EscapeControls(target).c_str());
        return kExitDone;
    }

private:
    std::string m_File;
    std::string m_Folder;
    bool m_bNested = false;
};

const CCommandDeclaration kConfidentialCopy {
    {"confidential-copy", "write a copy of a data file with every text masked into a folder",
     "qbx confidential-copy ~/notes.wd3 /tmp/for-support", MakeCommand<CConfidentialCopyCommand>}};

// An old data file of the previous generation into a new data file, or the
// previous generation's settings file into "Quillbox.ini". A password is
// asked through the prompt seam (qbx reads it from the terminal or one line
// of the standard input). On failure NEWFILE is removed and the converter's
// text raised.
class CImportCommand : public CCommand {
public:
    void Declare(CCommandLine& line) override
    {
        CLI::App& app = line.GetApp();
        // The option pointers are kept because Check and Run ask them with count() whether an
        // argument was given at all, which an empty string could not tell. The options belong to
        // the CLI::App, so nothing is freed here.
        m_pOld = app.add_option("OLDFILE", m_Old, "the old data file (\".wd2\", or a \".wd\" note file)");
        m_pNew = app.add_option("NEWFILE", m_New, "the data file to make; nothing may be there yet");
        m_pSettings = app.add_option("-s,--settings", m_Settings, "the previous generation's settings file instead")
                          ->type_name("OLDINI");
        m_pInto = app.add_option("--into", m_Into,
                                 "insert the old file's items as one topic into this data file instead of making one")
                      ->type_name("FILE");
        m_pParent = app.add_option("--parent", m_Parent, "with --into: the item to insert under (default: the file's)")
                        ->type_name("ID");
    }
    // Lets three forms through: --settings alone, OLDFILE with --into and perhaps --parent, and
    // OLDFILE with NEWFILE. Run depends on this, since it looks only at which option is present
    // and not at what is missing.
    void Check() override
    {
        if (m_pSettings->count() && (m_pOld->count() || m_pNew->count() || m_pInto->count()))
            throw CUsageError("--settings takes no OLDFILE, NEWFILE or --into");
        if (m_pInto->count() && (m_pNew->count() || !m_pOld->count()))
            throw CUsageError("--into takes OLDFILE and no NEWFILE");
        if (m_pParent->count() && !m_pInto->count())
            throw CUsageError("--parent goes with --into");
        // What is left here is the plain conversion, which needs both names; OLDFILE alone ends in
        // this error.
        if (!m_pSettings->count() && !m_pInto->count() && !(m_pOld->count() && m_pNew->count()))
            throw CUsageError("Missing OLDFILE and NEWFILE (or --settings OLDINI)");
    }
    int Run() override { return m_pSettings->count() ? RunSettings() : m_pInto->count() ? RunInto() : RunFile(); }

private:
    // The converter answers the document's request for a file of the
    // previous generation; its items come in as one topic.
    int RunInto()
    {
        const std::string oldFile = std::filesystem::absolute(m_Old).lexically_normal().string();
        if (!Exists(oldFile))
            Fail("No file at " + oldFile);
        // Any other generation is refused before the target data file is opened, so a wrong
        // OLDFILE cannot touch it.
        if (GetWDGeneration(oldFile, true) != WD_GENERATION_PREVIOUS)
            Fail(oldFile + " is no data file of the previous generation");
        const std::string path = ResolveDataFile(m_Into, DefaultFile::Use);
        CSession session(path, CDataFileDocument::Access::Write);
        session.Load();
        // Without --parent the new topic goes directly below the root of the file.
        CNode* pParent = m_pParent->count() ? session.Find(m_Parent) : session.GetRoot();
        CNode* pTopic = InsertFileDataInto(pParent, -1, oldFile, "");
        // The cast gives null for a null pointer as well as for a node that is no CElement, so one
        // test covers both. Fail comes before Save, so a failed insertion is not saved.
        auto* pElement = dynamic_cast<CElement*>(pTopic);
        if (!pElement)
            Fail("The items of " + oldFile + " could not be inserted");
        session.Save();
        std::printf("%s\n", pElement->GetID().GetIDString().c_str());
        return kExitDone;
    }

    int RunSettings()
    {
        CHostOptions hostOptions;
        const std::string path = std::filesystem::absolute(m_Settings).lexically_normal().string();
        // Serves the closing message only. ImportOlderSettings is not given this path, so a change
        // of the destination there has to be repeated here.
        const std::string target = GetAssertFileDirectory() + GetIniFileName();
        if (const std::string error = ImportOlderSettings(hostOptions, path); !error.empty())
            Fail(error);
        std::printf("%s: settings migrated into %s\n", EscapeControls(path).c_str(), EscapeControls(target).c_str());
        return kExitDone;
    }

    int RunFile()
    {
        const std::string oldFile = std::filesystem::absolute(m_Old).lexically_normal().string();
        const std::string newFile = std::filesystem::absolute(m_New).lexically_normal().string();
        if (!Exists(oldFile))
            Fail("No file at " + oldFile);
        CConsoleProgress progress(stderr);
        // While this object lives, Ctrl-C only sets the flag that progress passes on to the
        // converter. Under the default handling the signal would end the process at once, with no
        // chance to remove an unfinished NEWFILE.
        CInterruptHandler interrupt;
        const SImportResult result = ImportOlderDataFile(oldFile, newFile, &progress);
        // Without this the error or the list of faults would be written onto the line of the
        // percentage.
        progress.EndLine();
        if (!result.bDone)
            Fail(result.error);
        // Items that could not be converted do not make the import fail: each is named on the
        // standard error, with its parent if one is known, and the exit code stays kExitDone.
        for (const SNotConverted& fault : result.notConverted) {
            const std::string where =
                fault.parentKind.empty() ? std::string() : " in " + fault.parentKind + " \"" + fault.parentCaption + "\"";
            std::fprintf(stderr, "qbx: not converted: %s \"%s\"%s\n", fault.kind.c_str(),
                         EscapeControls(fault.caption).c_str(), EscapeControls(where).c_str());
        }
        std::printf("%s %s\n", EscapeControls(newFile).c_str(), result.fileId.c_str());
        return kExitDone;
    }

    std::string m_Old, m_New, m_Settings, m_Into, m_Parent;
    CLI::Option* m_pOld = nullptr;
    CLI::Option* m_pNew = nullptr;
    CLI::Option* m_pSettings = nullptr;
    CLI::Option* m_pInto = nullptr;
    CLI::Option* m_pParent = nullptr;
};

const CCommandDeclaration kImport {{"import",
                                    "make a data file from one of the previous generation, or carry its settings over",
                                    "qbx import ~/old/notes.wd2 ~/notes.wd3", MakeCommand<CImportCommand>}};

}  // namespace

}  // namespace qbxhost
