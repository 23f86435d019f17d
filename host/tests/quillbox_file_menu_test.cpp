// The File menu's work on whole data files, offscreen, each checked by qbx in
// a fresh process: an older test file imported and opened, a damaged one
// refused with nothing written; a database exported and read by Python's
// dbfread; the file encrypted, reopened with its password, refused with a
// wrong one (the bytes unchanged) and decrypted; a backup made, checked and
// reverted to; a backup on a full disk told with the data file intact; the
// previous generation's settings carried over.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/tree/Element.h"
#include "host/common/HostOptions.h"
#include "host/common/MailHost.h"
#include "host/quillbox/DataFileMenu.h"
#include "host/quillbox/DataFilePasswordDlg.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/MainFrame.h"
#include "selector/SelectorWidget.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/qbx_run.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "profilestore/IniFile.h"
#include "tests/support/assertions.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hosttest::ActionOf;
using qbxtest::RunQbx;

// Plain ASCII, so the legacy scheme can hold it too; the test of that scheme relies on this.
constexpr const char* kPassword = "Sesame-77";

// The tree's lines without the identifiers, which each import makes anew.
std::string WithoutIds(const std::string& tree)
{
    // Matches 36 upper-case hexadecimal digits or hyphens between braces and keeps the empty
    // braces, so two trees still differ if one row lacks its identifier.
    return std::regex_replace(tree, std::regex("\\{[0-9A-F-]{36}\\}"), "{}");
}

// Runs the program in this process with its dialogs answered from queues. SetUp makes the data
// file with qbx before the program exists; a test then prepares its files, calls Start, queues the
// answers and calls Trigger. Answers must be queued before the command that asks for them. Results
// are mostly read back through Tree, a separate process that sees what is on the disk and not what
// the program holds in memory.
class FileMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_sFolder = testsupport::MakeTempFolder("filemenu");
        // Start passes no path to the program, so the file has to lie where the program looks by
        // default.
        m_sFile = qbxhost::GetDefaultDataFile();
        // Makes the missing parent folders and does nothing if they are there, so qbx new has a
        // place to write to.
        fs::create_directories(fs::path(m_sFile).parent_path());
        ASSERT_EQ(RunQbx({"new", m_sFile}).code, 0);
        // The tests know this note by its caption "Before" as the content that must survive, and
        // the encryption test looks for its text in the file's raw bytes.
        const qbxtest::Result note =
            RunQbx({"add", m_sFile, "--kind", "note", "--caption", "Before", "--text", "Kept in the backup."});
        ASSERT_EQ(note.code, 0) << note.output;
    }
    void TearDown() override
    {
        // Without Start, or after a failure in SetUp, there is no program to shut down.
        if (!m_pApp)
            return;
        m_pApp->ExitInstance();
        MSG quit;
        // Takes a WM_QUIT left by the shutdown off the queue. The queue outlives the test, and the
        // message could end the message loop of the next program started in this process.
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    void Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        // qobject_cast gives null if the frame's widget is no QMainWindow, and the check below
        // then ends Start before the pointer is used.
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->show();
        // Lets Qt deal with the events of the showing before a test asks for the state of a
        // command.
        QCoreApplication::processEvents();
    }
    bool Enabled(UINT id) { return hosttest::IsCommandEnabled(m_pWindow, id); }
    void Trigger(UINT id)
    {
        // Qt ignores trigger() on a disabled action. Without this check a command that is wrongly
        // disabled would do nothing, and the test would fail later with a less telling message.
        ASSERT_TRUE(Enabled(id)) << id;
        ActionOf(m_pWindow, id)->trigger();
        QCoreApplication::processEvents();
    }
    // One answer serves one file dialog, in the order queued. A command that asks for a source and
    // then a target needs two calls in that order.
    void AnswerFile(const std::string& path)
    {
        ui::FileDialogAnswer answer;
        answer.paths = {path};
        files.QueueAnswer(answer);
    }
    void AnswerPassword(const std::string& password, bool twice, bool bLegacy = false)
    {
        // The values are captured by copy because the script runs only when the dialog opens,
        // after this function has returned.
        prompt.QueueDialogScript([password, twice, bLegacy](CDialog& dialog) {
            dialog.SetDlgItemText(quillbox::CDataFilePasswordDlg::kPasswordId, password);
            // The confirmation is filled in where a new password is set; opening and decrypting
            // pass false for it.
            if (twice)
                dialog.SetDlgItemText(quillbox::CDataFilePasswordDlg::kConfirmationId, password);
            // dynamic_cast gives null for a missing control as for one that is no button, so a
            // dialog without the legacy box is answered without touching it.
            if (auto* legacy = dynamic_cast<CButton*>(dialog.GetDlgItem(quillbox::CDataFilePasswordDlg::kLegacyId));
                legacy && bLegacy)
                legacy->SetCheck(BST_CHECKED);
            return IDOK;
        });
    }
    std::vector<std::string> Boxes() const { return hosttest::MessageBoxTexts(prompt); }
    // An empty password means a plain file. Otherwise the password goes to qbx as a line on its
    // standard input, so it does not stand among the program's arguments.
    std::string Tree(const std::string& file, const std::string& password = {})
    {
        const qbxtest::Result tree =
            password.empty() ? RunQbx({"tree", file}) : qbxtest::RunQbxWithInput({"tree", file}, password + "\n");
        EXPECT_EQ(tree.code, 0) << tree.output;
        return tree.output;
    }
    // Has to run before Start, so that the settings are on the disk when the program comes up.
    void SetUpBackups()
    {
        CIniFile settings(qbxhost::GetMailSettingsPath(), true);
        // Reads what the file already holds before the two values are set and the whole is saved.
        settings.Load();
        settings.SetSection("SavingGroup");
        std::string folder = m_sFolder + "/baks";
        settings.Serialize("SeriesBackupPath", folder, std::string());
        int count = 3;
        settings.Serialize("NumberOfBaks", count, 0);
        // The settings' folder may not exist yet in a fresh environment, and Save needs it.
        fs::create_directories(fs::path(qbxhost::GetMailSettingsPath()).parent_path());
        ASSERT_TRUE(settings.Save());
    }

    // Members are destroyed in the reverse order of their declaration, so the face and the two
    // headless helpers outlive m_pApp. Declared after it, they would be gone while the program is
    // still being taken down.
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedHeadlessFileDialog files;
    std::string m_sFolder, m_sFile;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    // Not owned: the window belongs to the program's main frame. Null until Start, which sets it
    // anew each time.
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(FileMenu, ImportOfAnOlderFileOpensWhatQbxImports)
{
    const std::string old = m_sFolder + "/garden.wd2";
    // Works on a copy, so the test file shared by the tests is not the one opened.
    fs::copy_file(QBX_OLD_FILE, old);
    const std::string made = m_sFolder + "/garden.wd3";
    Start();
    // The first answer is the file to import and the second the file to make.
    AnswerFile(old);
    AnswerFile(made);
    Trigger(quillbox::ID_FILE_IMPORT);
    EXPECT_EQ(m_pApp->GetDataFilePath(), made);
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    ASSERT_FALSE(Boxes().empty());
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the text.
    EXPECT_EQ(Boxes().back().rfind("Imported " + old + " into " + made, 0), 0u) << Boxes().back();

    const std::string reference = m_sFolder + "/reference.wd3";
    const qbxtest::Result imported = RunQbx({"import", old, reference});
    ASSERT_EQ(imported.code, 0) << imported.output;
    const std::string tree = Tree(made);
    // More than one row is required, or two trees with nothing but their file item would pass the
    // comparison below.
    EXPECT_GT(std::count(tree.begin(), tree.end(), '\n'), 1) << tree;
    EXPECT_EQ(WithoutIds(tree), WithoutIds(Tree(reference)));
}

TEST_F(FileMenu, ImportOfADamagedFileWritesNothing)
{
    const std::string old = m_sFolder + "/junk.wd2";
    testsupport::WriteFile(old, std::string(5000, '\x5A'));
    const std::string made = m_sFolder + "/junk.wd3";
    Start();
    AnswerFile(old);
    AnswerFile(made);
    {
        // The converter asserts on a file it cannot read, and goes on.
        testsupport::CExpectedAssertions expected({"SUCCEEDED(hRes)"});
        Trigger(quillbox::ID_FILE_IMPORT);
    }
    // Exactly one message: the failure is told, and told once.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(made));
    // Neither the target nor a .bak beside it may be left by the failed import.
    EXPECT_FALSE(fs::exists(made + ".bak"));
    EXPECT_EQ(m_pApp->GetDataFilePath(), m_sFile) << "the open file stays open";
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
}

// Import into This File... puts the old file's items into the open file as
// one topic, as qbx import --into does, makes it current, and one undo
// takes it out again; a file that is none of the previous generation, or
// one that cannot be converted, is told and nothing comes in.
TEST_F(FileMenu, ImportIntoTheOpenFileIsWhatQbxInsertsAndOneUndoStep)
{
    const std::string old = m_sFolder + "/garden.wd2";
    fs::copy_file(QBX_OLD_FILE, old);
    const std::string reference = m_sFolder + "/reference.wd3";
    // Copied before the program starts, so that qbx and the program each insert into the same
    // content and their trees can be compared.
    fs::copy_file(m_sFile, reference);
    const qbxtest::Result inserted = RunQbx({"import", old, "--into", reference});
    ASSERT_EQ(inserted.code, 0) << inserted.output;
    // Kept with its identifiers, as the undo and the refused imports must leave these very items
    // and not equal ones.
    const std::string before = Tree(m_sFile);
    Start();
    AnswerFile(old);
    Trigger(quillbox::ID_FILE_IMPORT_INTO);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().rfind("Imported " + old + " as the topic \"", 0), 0u) << Boxes().back();
    // No save is triggered in between, so the import itself must have written the open file.
    const std::string tree = Tree(m_sFile);
    // More than one new row, so the topic came in with at least one item below it.
    EXPECT_GT(std::count(tree.begin(), tree.end(), '\n'), std::count(before.begin(), before.end(), '\n') + 1);
    EXPECT_EQ(WithoutIds(tree), WithoutIds(Tree(reference)));
    // After the import the current item must be the new topic: its caption is looked for, in
    // quotes, in the message just shown.
    auto* current = dynamic_cast<CElement*>(m_pApp->GetMainFrame()->GetItemTree()->GetSelector().GetCurrentNode());
    ASSERT_NE(current, nullptr);
    EXPECT_NE(Boxes().back().find("\"" + current->GetCaption() + "\""), std::string::npos) << current->GetCaption();

    Trigger(quillbox::ID_EDIT_UNDO);
    // The file on the disk is back as well, identifiers included, after a single undo.
    EXPECT_EQ(Tree(m_sFile), before);

    // The two files fail at different stages. junk.wd2 lacks the opening text of a
    // previous-generation file and is turned down for that; broken.wd2 has it, followed by bytes
    // that cannot be converted.
    const struct {
        const char* name;
        std::string bytes;
        const char* told;
    } refused[] = {{"junk.wd2", std::string(5000, '\x5A'), "is no data file of the previous generation"},
                   {"broken.wd2", "QBX WD2.00" + std::string(5000, '\x5A'), "Cannot import"}};
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        const std::string path = m_sFolder + "/" + row.name;
        testsupport::WriteFile(path, row.bytes);
        // Drops the messages of the steps before, so the count of one below belongs to this row
        // alone.
        prompt.Clear();
        AnswerFile(path);
        {
            // The converter asserts on a file it cannot read, and goes on.
            testsupport::CExpectedAssertions expected({"SUCCEEDED(hRes)"});
            Trigger(quillbox::ID_FILE_IMPORT_INTO);
        }
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find(row.told), std::string::npos) << Boxes()[0];
        EXPECT_NE(Boxes()[0].find("Nothing was imported"), std::string::npos) << Boxes()[0];
        EXPECT_EQ(Tree(m_sFile), before);
    }
}

TEST_F(FileMenu, ExportWritesTheCurrentDatabaseAsDbfreadReadsIt)
{
    const qbxtest::Result base = RunQbx({"add", m_sFile, "--kind", "database", "--caption", "Seeds"});
    ASSERT_EQ(base.code, 0) << base.output;
    // The identifier is cut from the first brace on: 36 characters and the two braces make 38.
    const std::string id = qbxtest::Trim(base.output).substr(qbxtest::Trim(base.output).find('{'), 38);
    ASSERT_EQ(RunQbx({"field", m_sFile, id, "--kind", "text", "--caption", "Name"}).code, 0);
    ASSERT_EQ(RunQbx({"record", m_sFile, id, "Name=Marigold"}).code, 0);
    ASSERT_EQ(RunQbx({"record", m_sFile, id, "Name=Tulip"}).code, 0);
    Start();
    // At the start the current item is the file's own, so the command must stay disabled until a
    // database is selected.
    EXPECT_FALSE(Enabled(quillbox::ID_FILE_EXPORT)) << "the file's item is no database";
    CQBXID table;
    ASSERT_TRUE(table.SetIDString(id));
    ASSERT_TRUE(m_pApp->GetMainFrame()->SelectNode(table));
    const std::string out = m_sFolder + "/seeds.dbf";
    AnswerFile(out);
    Trigger(quillbox::ID_FILE_EXPORT);
    // The message after << is evaluated only if the check fails, and then there is a first box to
    // show.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    std::string names;
    // dbfread is a reader independent of the program. The script prints one record a line, so the
    // expected text fixes the values and the order in which the records were added.
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", "-c",
                                       "import sys, dbfread\n"
                                       "for r in dbfread.DBF(sys.argv[1]): print(*r.values())\n",
                                       out},
                                      &names),
              0)
        << names;
    EXPECT_EQ(names, "Marigold\nTulip\n");
}

TEST_F(FileMenu, EncryptReopenRefuseAWrongPasswordAndDecrypt)
{
    Start();
    // A plain file has nothing to decrypt, so the command is off until the file is encrypted.
    EXPECT_FALSE(Enabled(quillbox::ID_FILE_DECRYPT));
    AnswerPassword(kPassword, true);
    Trigger(quillbox::ID_FILE_ENCRYPT);
    ASSERT_TRUE(CQBXEncryptedStorage::IsFileEncrypted(m_sFile));
    EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(m_sFile), EMarker::Sealed);
    ASSERT_NE(m_pApp->GetDataFile(), nullptr) << "open again with the password just given";
    EXPECT_NE(Tree(m_sFile, kPassword).find("Before"), std::string::npos);
    // The note's text was readable in the plain file, so its absence here shows that the content
    // was really rewritten.
    EXPECT_EQ(testsupport::ReadFile(m_sFile).find("Kept in the backup."), std::string::npos);

    // A wrong password opens nothing and leaves the file's bytes alone.
    m_pApp->CloseDataFile();
    m_pApp->GetMainFrame()->ShowDataFile();
    // Taken while the program has the file closed, so any later difference would come from the
    // refused attempt.
    const std::string bytes = testsupport::ReadFile(m_sFile);
    AnswerFile(m_sFile);
    AnswerPassword("not-it", false);
    // Empties the list of boxes, so that the first one below comes from this attempt to open the
    // file.
    prompt.Clear();
    AnswerPassword("not-it", false);
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(m_pApp->GetDataFile(), nullptr);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front(), "Password is not valid.");
    EXPECT_EQ(testsupport::ReadFile(m_sFile), bytes);

    AnswerFile(m_sFile);
    AnswerPassword(kPassword, false);
    Trigger(ID_FILE_OPEN);
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    // Decrypting asks for the password again although the file is already open with it.
    AnswerPassword(kPassword, false);
    Trigger(quillbox::ID_FILE_DECRYPT);
    EXPECT_FALSE(CQBXEncryptedStorage::IsFileEncrypted(m_sFile));
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    // Read without a password this time, which works only on a plain file.
    EXPECT_NE(Tree(m_sFile).find("Before"), std::string::npos);
}

TEST_F(FileMenu, TheLegacySchemeIsWrittenOnlyWhenChosenAndNeverFoldsAPassword)
{
    Start();
    // Its code page has no Cyrillic: the password is refused, not folded.
    AnswerPassword("\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c-77", true, true);
    Trigger(quillbox::ID_FILE_ENCRYPT);
    EXPECT_FALSE(CQBXEncryptedStorage::IsFileEncrypted(m_sFile));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().front().find("legacy scheme cannot hold"), std::string::npos) << Boxes().front();
    // The refusal must leave the program with the file still open, as the second attempt below
    // encrypts that file.
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);

    prompt.Clear();
    AnswerPassword(kPassword, true, true);
    Trigger(quillbox::ID_FILE_ENCRYPT);
    // Encrypt without the box gives EMarker::Sealed, as the test above checks; the box is all that
    // leads to this marker.
    EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(m_sFile), EMarker::Legacy);
    ASSERT_NE(m_pApp->GetDataFile(), nullptr) << "open again with the password just given";
    EXPECT_NE(Tree(m_sFile, kPassword).find("Before"), std::string::npos);
}

TEST_F(FileMenu, ABackupIsMadeCheckedAndRevertedTo)
{
    SetUpBackups();
    Start();
    Trigger(quillbox::ID_FILE_BACKUP);
    std::vector<std::string> backups;
    // Searched with all its subfolders, so the test does not depend on where below the folder the
    // backup is put or how it is named.
    for (const auto& entry : fs::recursive_directory_iterator(m_sFolder + "/baks"))
        if (entry.is_regular_file())
            backups.push_back(entry.path().string());
    ASSERT_EQ(backups.size(), 1u);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find(backups[0]), std::string::npos) << Boxes().back();
    // Checked by qbx on the backup itself, before anything is reverted to it.
    const qbxtest::Result check = RunQbx({"check", backups[0]});
    EXPECT_EQ(check.code, 0) << check.output;

    // A change after the backup, then the backup put back in its place.
    CElement* root = m_pApp->GetDataFile()->GetFileItem();
    auto* note = dynamic_cast<CElement*>(m_pApp->GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    note->SetCaption("After");
    root->AddNode(note);
    std::string error;
    // The change has to reach the disk first; otherwise the file would equal the backup and the
    // revert would prove nothing.
    ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
    ASSERT_NE(Tree(m_sFile).find("After"), std::string::npos);
    AnswerFile(backups[0]);
    // The press of Yes answers the question that the command asks before it replaces the file.
    prompt.QueuePress(IDYES);
    Trigger(quillbox::ID_FILE_REVERT);
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    // The data goes back into the original path; the program must not go on working in the backup
    // file.
    EXPECT_EQ(m_pApp->GetDataFilePath(), m_sFile);
    const std::string tree = Tree(m_sFile);
    EXPECT_EQ(tree.find("After"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Before"), std::string::npos) << tree;
}

TEST_F(FileMenu, ABackupOnAFullDiskIsToldAndTheFileStaysWhole)
{
    SetUpBackups();
    Start();
    const std::string bytes = testsupport::ReadFile(m_sFile);
    {
        // The failing file system is installed for this block only, so the checks after it read
        // the real disk. It is declared before the object that installs it and therefore destroyed
        // after it.
        testsupport::CFailingFileSystem full(1, testsupport::EFailure::ForGood, testsupport::EFileStep::Write);
        testsupport::CInstalledFileSystem installed(full);
        Trigger(quillbox::ID_FILE_BACKUP);
        // Proves that a write was really made to fail, as a backup that never got that far would
        // leave the data file intact as well.
        EXPECT_GT(full.GetFailures(), 0);
    }
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("The backup of " + m_sFile + " failed", 0), 0u) << Boxes()[0];
    EXPECT_EQ(testsupport::ReadFile(m_sFile), bytes);
    EXPECT_NE(Tree(m_sFile).find("Before"), std::string::npos);
}

}  // namespace

// A file kept for the phone: the desktop's save writes the phone's copy (and
// its copy in the sync folder) byte for byte as qbx phone sync writes it.
TEST_F(FileMenu, APhoneCopyIsWrittenOnSaveAsQbxWritesIt)
{
    // Switched on by qbx before Start, so the program finds the setting in the file when it opens
    // it.
    const qbxtest::Result on = RunQbx({"phone", m_sFile, "on"});
    ASSERT_EQ(on.code, 0) << on.output;
    Start();
    CFileNode* file = m_pApp->GetDataFile()->GetFileItem();
    ASSERT_TRUE(file->IsAndroidFile());
    const std::string copy = file->GetAndroidCopyPath();
    const std::string synced = file->GetAndroidSyncInfo()->csSyncFolder + "/" + fs::path(copy).filename().string();
    // Any copies already there are removed, so the ones found after the save must come from that
    // save. fs::remove does not fail on a missing file.
    fs::remove(copy);
    fs::remove(synced);
    auto* note = dynamic_cast<CElement*>(m_pApp->GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    ASSERT_NE(note, nullptr);
    note->SetCaption("For the phone");
    file->AddNode(note);
    Trigger(ID_FILE_SAVE);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_TRUE(fs::exists(copy));
    const std::string desktop = testsupport::ReadFile(copy);
    EXPECT_EQ(testsupport::ReadFile(synced), desktop);
    EXPECT_NE(desktop.find("For the phone"), std::string::npos);
    // Removed again so that qbx has to write both itself; the desktop's copy is kept in memory for
    // the comparison.
    fs::remove(copy);
    fs::remove(synced);
    const qbxtest::Result sync = RunQbx({"phone", m_sFile, "sync"});
    ASSERT_EQ(sync.code, 0) << sync.output;
    EXPECT_NE(sync.output.find("written"), std::string::npos) << sync.output;
    // The file item's identifier is each session's own.
    const auto withoutFileId = [](const std::string& bytes) {
        // Only the first identifier is blanked, so the identifiers after it must be the same in
        // both copies.
        return std::regex_replace(bytes, std::regex("\\{[0-9A-F-]{36}\\}"), "{}", std::regex_constants::format_first_only);
    };
    EXPECT_EQ(withoutFileId(testsupport::ReadFile(copy)), withoutFileId(desktop));
}

// Import Settings... carries the previous generation's settings over as qbx
// import --settings does: an option and a saved search of the old file
// arrive, the search beside the one this program had; the open file shows
// both at once and a restart still shows them, once each. An old file that
// cannot be read is told and the settings file stays as it was.
class FileMenuSettings : public FileMenu {
protected:
    void SetUp() override
    {
        // The base comes first: it makes m_sFolder, in which the old file below is written.
        FileMenu::SetUp();
        m_sOld = m_sFolder + "/old.ini";
        fs::create_directories(fs::path(qbxhost::GetMailSettingsPath()).parent_path());
        // Written before Start so that the program comes up with one saved search. The values
        // stand in angle brackets in the file and are read without them: <Kept> becomes Kept.
        testsupport::WriteFile(qbxhost::GetMailSettingsPath(),
                               "\r\n[Folder0]\r\nName=<Kept>\r\n\r\n[Folders]\r\nNumberOfFolders=1\r\n");
        // The old search sits in [Folder0] too, the section that Kept has in the present settings.
        // Copying sections by name would overwrite Kept, so the import has to give the search a
        // place of its own.
        testsupport::WriteFile(m_sOld, "\r\n[EMail]\r\nEMailSound=<ding>\r\n\r\n[Folders]\r\nNumberOfFolders=1\r\n\r\n"
                                       "[Folder0]\r\nName=<Invoices>\r\nNumberOfConditions=1\r\n\r\n"
                                       "[Folder0C0]\r\nFlags=9\r\nSearchString=<invoice>\r\nParams=458752\r\nOpMode=13\r\n");
    }
    // Needs a started program with a data file open, as the list is taken from the document.
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> names;
        CFolderMgr& folders = m_pApp->GetDataFile()->GetDocument().GetFolderMgr();
        for (int i = 0; i < folders.GetVisibleFolderCount(); ++i)
            names.push_back(folders.GetVisibleFolder(i)->GetName());
        return names;
    }
    std::string Sound() const
    {
        std::string sound;
        // Asked for under "Email", while the old file spells its section "EMail"; the value has to
        // arrive all the same.
        m_pApp->GetOptions().GetText("Email", "EMailSound", sound);
        return sound;
    }
    std::string m_sOld;
};

TEST_F(FileMenuSettings, ImportSettingsCarriesTheOldOnesOverAsQbxDoes)
{
    Start();
    ASSERT_EQ(Folders(), std::vector<std::string>{"Kept"});
    AnswerFile(m_sOld);
    Trigger(quillbox::ID_FILE_IMPORT_SETTINGS);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Imported the settings of " + m_sOld + ".");
    // The program's own search stays first and the imported one follows; the comparison also fails
    // on a duplicate.
    const std::vector<std::string> both{"Kept", "Invoices"};
    EXPECT_EQ(Folders(), both);
    EXPECT_EQ(Sound(), "ding");

    m_pApp->ExitInstance();
    // The old program must be gone before Start: the assignment there builds the new one first and
    // only then destroys the one it replaces, so the two would exist together.
    m_pApp.reset();
    // Empties the queue of every WM_QUIT from the first run, which the second run would otherwise
    // meet.
    for (MSG quit; PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {
    }
    Start();
    // These values can only come from the settings file now, so they show that the import was
    // saved and is not added a second time at the restart.
    EXPECT_EQ(Folders(), both);
    EXPECT_EQ(Sound(), "ding");
}

TEST_F(FileMenuSettings, ImportSettingsOfAnUnreadableFileChangesNothing)
{
    Start();
    // What this run writes back anyway; the failed import adds nothing.
    ASSERT_TRUE(m_pApp->SaveSettings());
    const std::string before = testsupport::ReadFile(qbxhost::GetMailSettingsPath());
    AnswerFile(m_sFolder + "/missing.ini");
    Trigger(quillbox::ID_FILE_IMPORT_SETTINGS);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes().front(),
              "Cannot read the settings file " + m_sFolder + "/missing.ini\nNo settings were imported.");
    EXPECT_EQ(Folders(), std::vector<std::string>{"Kept"});
    // Compared as raw bytes, so even a rewrite with the same settings in another order or layout
    // would show.
    EXPECT_EQ(testsupport::ReadFile(qbxhost::GetMailSettingsPath()), before);
}
