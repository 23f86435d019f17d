// A file the desktop program cannot open, offscreen: one message says why in
// words, the file open before stays open and shown (or none is open, and the
// title names none), and the file tried is left as it was. At the start,
// by File > Open, and by File > Open after File > New and Close.
#include "host/common/HostOptions.h"
#include "corestore/document/QBX.h"
#include "corestore/tests/support/RawStreams.h"
#include "host/quillbox/DesktopHold.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/QuillboxResources.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "plaintools/ProgramInfo.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/filedialog.h"
#include "platform/fsutil/filesystem.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

enum class Way { AtStart, ByOpen, ByOpenAfterNewAndClose };

struct OpenCase {
    const char* name;
    // Puts what is tried at the path; "" when it stays missing.
    std::function<void(const std::string& path)> make;
    // What the one message says, PATH standing for the path.
    std::string message;
};

std::string WithPath(std::string text, const std::string& path)
{
    const std::size_t at = text.find("PATH");
    return at == std::string::npos ? text : text.replace(at, 4, path);
}

// The bytes at the path, or what it is when it holds none.
std::string Contents(const std::string& path)
{
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        return "<folder>";
    if (std::filesystem::is_fifo(path, ignored))
        return "<fifo>";
    if (!std::filesystem::exists(path, ignored))
        return "<none>";
    return testsupport::ReadFile(path);
}

class OpenErrorsBase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void TearDown() override
    {
        if (m_pApp)
            m_pApp->ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    void Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
    }
    void Choose(UINT command, const std::string& path)
    {
        ui::CScopedHeadlessFileDialog query;
        ui::FileDialogAnswer answer;
        answer.paths = {path};
        query.QueueAnswer(answer);
        hosttest::ActionOf(m_pWindow, command)->trigger();
        ASSERT_EQ(query.GetRecords().size(), 1u);
    }
    Rows Shown() { return hosttest::SelectorRows(*m_pApp->GetMainFrame()->GetItemTree()); }

    uiqt::CQtFace m_face;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
};

class OpenErrors : public OpenErrorsBase, public ::testing::WithParamInterface<std::tuple<OpenCase, Way>> {};

TEST_P(OpenErrors, OneMessageSaysWhyAndTheFileOpenBeforeStays)
{
    const auto& [row, way] = GetParam();
    const std::string defaultFile = qbxhost::GetDefaultDataFile();
    std::error_code ignored;
    std::filesystem::remove_all(defaultFile, ignored);
    const std::string folder = testsupport::MakeTempFolder("open");
    // At the start the program opens its default data file.
    const std::string path = way == Way::AtStart ? defaultFile : folder + "/tried.wd3";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (way != Way::AtStart) {
        ASSERT_EQ(MakeDataFile(defaultFile).rfind("0:", 0), 0u);
        ASSERT_EQ(RunProgram({QBX_PROGRAM, "add", defaultFile, "--kind", "topic", "--caption", "Kept"}).rfind("0:", 0),
                  0u);
    }
    if (row.make)
        row.make(path);
    const std::string before = Contents(path);

    ui::CScopedHeadlessPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start());
    Rows stays = {"Quillbox.wd3", "  Kept"};
    std::string title = std::string(GetProgramCaption()) + " - Quillbox.wd3";
    if (way == Way::ByOpenAfterNewAndClose) {
        ASSERT_NO_FATAL_FAILURE(Choose(ID_FILE_NEW, folder + "/new.wd3"));
        ASSERT_EQ(m_pApp->GetDataFilePath(), folder + "/new.wd3");
        hosttest::ActionOf(m_pWindow, ID_FILE_CLOSE)->trigger();
        ASSERT_EQ(m_pApp->GetDataFile(), nullptr);
    }
    if (way == Way::AtStart || way == Way::ByOpenAfterNewAndClose) {
        stays.clear();
        title = GetProgramCaption();
    }
    if (way != Way::AtStart) {
        ASSERT_TRUE(prompt.GetRecords().empty()) << prompt.GetRecords()[0].text;
        ASSERT_NO_FATAL_FAILURE(Choose(ID_FILE_OPEN, path));
    }

    const auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, WithPath(row.message, path));
    EXPECT_EQ(records[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
    EXPECT_EQ(Shown(), stays);
    EXPECT_EQ(m_pApp->GetDataFile() != nullptr, !stays.empty());
    EXPECT_EQ(m_pApp->GetDataFilePath(), stays.empty() ? "" : defaultFile);
    EXPECT_EQ(m_pWindow->windowTitle().toStdString(), title);
    EXPECT_EQ(Contents(path), before);
}

void Write(const std::string& path, const std::string& bytes)
{
    testsupport::WriteFile(path, bytes);
}

// A data file that qbx made, cut short: its compound file's header names
// sectors beyond its end.
void Truncated(const std::string& path)
{
    ASSERT_EQ(MakeDataFile(path).rfind("0:", 0), 0u);
    Write(path, testsupport::ReadFile(path).substr(0, 3000));
}

const OpenCase kCases[] = {
    {"NotADataFile", [](const std::string& p) { Write(p, "shopping list\n"); }, "PATH is not a data file"},
    {"Empty", [](const std::string& p) { Write(p, ""); }, "PATH is not a data file"},
    {"Damaged", Truncated,
     "The data file PATH is damaged: The compound file is damaged: FAT sector count beyond the file at offset 0x2C"},
    {"AFolder", [](const std::string& p) { std::filesystem::create_directory(p); },
     "PATH is a folder, not a data file"},
    // A pipe: even root cannot read a data file from it.
    {"APipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
     "PATH is a named pipe (FIFO), not a data file"},
};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<OpenCase, Way>>& info)
{
    const Way way = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) +
           (way == Way::AtStart ? "AtTheStart" : way == Way::ByOpen ? "ByOpen" : "ByOpenAfterNewAndClose");
}

INSTANTIATE_TEST_SUITE_P(Files, OpenErrors,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Way::AtStart, Way::ByOpen, Way::ByOpenAfterNewAndClose)),
                         CaseName);

// A missing file can only be chosen: at the start the program makes its own.
INSTANTIATE_TEST_SUITE_P(Missing, OpenErrors,
                         ::testing::Combine(::testing::Values(OpenCase{"Missing", nullptr, "No data file at PATH"}),
                                            ::testing::Values(Way::ByOpen, Way::ByOpenAfterNewAndClose)),
                         CaseName);

// A damaged file whose items can still be rebuilt: the one message offers
// to recover them into a new file beside it. Yes opens that file with the
// items; No leaves things as any failure does; the damaged file is never
// written.
struct RecoverCase {
    const char* name;
    Way way;
    UINT answer;
};

class RecoverOffer : public OpenErrorsBase, public ::testing::WithParamInterface<RecoverCase> {};

TEST_P(RecoverOffer, ADamagedFileIsOfferedToBeRecoveredIntoANewFile)
{
    const RecoverCase& row = GetParam();
    const std::string defaultFile = qbxhost::GetDefaultDataFile();
    std::error_code ignored;
    std::filesystem::remove_all(defaultFile, ignored);
    std::filesystem::remove_all(std::filesystem::path(defaultFile).parent_path() / "Quillbox (recovered).wd3", ignored);
    const std::string folder = testsupport::MakeTempFolder("recover");
    const std::string path = row.way == Way::AtStart ? defaultFile : folder + "/tried.wd3";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (row.way != Way::AtStart) {
        ASSERT_EQ(MakeDataFile(defaultFile).rfind("0:", 0), 0u);
    }
    ASSERT_EQ(MakeDataFile(path).rfind("0:", 0), 0u);
    for (const char* caption : {"Roses", "Tulips"})
        ASSERT_EQ(RunProgram({QBX_PROGRAM, "add", path, "--kind", "note", "--caption", caption, "--text",
                              std::string(caption) + " in March"})
                      .rfind("0:", 0),
                  0u);
    // A flipped byte in the item tree: the tree does not read, the notes'
    // own streams do.
    std::string tree = testsupport::ReadRawStream(path, "TREE");
    ASSERT_GT(tree.size(), 16u);
    tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
    testsupport::WriteRawStream(path, "TREE", tree);
    const std::string before = Contents(path);
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string target = (std::filesystem::path(path).parent_path() /
                                (std::filesystem::path(path).stem().string() + " (recovered).wd3"))
                                   .string();

    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueAnswer(static_cast<int>(row.answer));
    ASSERT_NO_FATAL_FAILURE(Start());
    if (row.way == Way::ByOpen) {
        ASSERT_NO_FATAL_FAILURE(Choose(ID_FILE_OPEN, path));
    }
    const auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    const std::string offer = "2 of its items can be rebuilt into a new file, " + target + ". Recover them now? " +
                              name + " stays as it is.";
    EXPECT_NE(records[0].text.find("damaged"), std::string::npos) << records[0].text;
    EXPECT_EQ(records[0].text.substr(records[0].text.size() - std::min(records[0].text.size(), offer.size())), offer)
        << records[0].text;
    if (row.answer == IDYES) {
        EXPECT_EQ(m_pApp->GetDataFilePath(), target);
        // The items the tree's records read before the damage keep their
        // places, the others lie below a topic of their own (how many
        // depends on where the flipped byte falls in the zipped tree).
        const Rows shown = Shown();
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[0], std::filesystem::path(target).filename().string());
        for (std::size_t i = 1; i < shown.size(); ++i)
            EXPECT_TRUE(shown[i] == "  Roses" || shown[i] == "  Tulips" || shown[i] == "  Recovered Data")
                << testing::PrintToString(shown);
        m_pApp->ExitInstance();
        m_pApp.reset();
        EXPECT_EQ(RunProgram({QBX_PROGRAM, "check", target}).rfind("0:", 0), 0u);
        const std::string tree = RunProgram({QBX_PROGRAM, "tree", target});
        EXPECT_NE(tree.find("Roses"), std::string::npos) << tree;
        EXPECT_NE(tree.find("Tulips"), std::string::npos) << tree;
    } else {
        EXPECT_EQ(m_pApp->GetDataFilePath(), row.way == Way::AtStart ? "" : defaultFile);
        EXPECT_FALSE(std::filesystem::exists(target, ignored));
    }
    EXPECT_EQ(Contents(path), before) << "the damaged file stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Answers, RecoverOffer,
                         ::testing::Values(RecoverCase{"YesAtTheStart", Way::AtStart, IDYES},
                                           RecoverCase{"NoAtTheStart", Way::AtStart, IDNO},
                                           RecoverCase{"YesByOpen", Way::ByOpen, IDYES},
                                           RecoverCase{"NoByOpen", Way::ByOpen, IDNO}),
                         RowName<RecoverCase>);

// A file the user may not read: said so by name. Root may read any file,
// so as root it opens and is shown, read-only.
TEST_F(OpenErrorsBase, AFileTheUserMayNotReadIsNamedAsSuchUnlessTheUserMayReadAll)
{
    const std::string defaultFile = qbxhost::GetDefaultDataFile();
    std::error_code ignored;
    std::filesystem::remove_all(defaultFile, ignored);
    ASSERT_EQ(MakeDataFile(defaultFile).rfind("0:", 0), 0u);
    const std::string path = testsupport::MakeTempFolder("open") + "/closed.wd3";
    ASSERT_EQ(MakeDataFile(path).rfind("0:", 0), 0u);
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "add", path, "--kind", "topic", "--caption", "Locked away"}).rfind("0:", 0), 0u);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const std::string before = [&] {
        ::chmod(path.c_str(), 0600);
        std::string bytes = testsupport::ReadFile(path);
        ::chmod(path.c_str(), 0);
        return bytes;
    }();

    ui::CScopedHeadlessPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(Choose(ID_FILE_OPEN, path));
    const auto records = prompt.GetRecords();
    if (::geteuid() == 0) {
        // Its mode gives nobody the right to write: shown, read-only.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "closed.wd3 may not be written: its permissions or its folder's keep it "
                                   "read-only.\nIt is shown read-only: changes could not be saved here.");
        EXPECT_TRUE(m_pApp->GetDataFile()->GetDocument().IsReadOnlyMode());
        EXPECT_EQ(m_pApp->GetDataFilePath(), path);
        EXPECT_EQ(Shown(), (Rows{"closed.wd3", "  Locked away"}));
    } else {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, "Permission denied: the data file " + path + " cannot be read");
        EXPECT_EQ(m_pApp->GetDataFilePath(), defaultFile);
        EXPECT_EQ(Shown(), (Rows{"Quillbox.wd3"}));
    }
    m_pApp->ExitInstance();
    m_pApp.reset();
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(RunProgram({QBX_PROGRAM, "check", path}).rfind("0:", 0), 0u);
    if (::geteuid() != 0) {
        EXPECT_EQ(testsupport::ReadFile(path), before);
    }
}

// A second quillbox: the data file is held by the program that has it open
// (another quillbox tries the same byte), so one that finds it held says so
// at once, shows it read-only and takes no edit, and writes nothing to it.
struct HoldProbe {
    std::unique_ptr<fsutil::IFile> file;
    // 0 when the probe took the hold; EAGAIN when a program holds it.
    int Take(const std::string& path)
    {
        if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::ReadWrite, &file) != 0)
            return -1;
        return file->Lock(quillbox::kDesktopHoldByte, 1, fsutil::LockKind::Exclusive, false);
    }
};

class SecondQuillbox : public OpenErrorsBase {
protected:
    void SetUp() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        ASSERT_EQ(MakeDataFile(m_path).rfind("0:", 0), 0u);
        ASSERT_EQ(RunProgram({QBX_PROGRAM, "add", m_path, "--kind", "topic", "--caption", "Kept"}).rfind("0:", 0), 0u);
    }
    // Insert on the file's row, as the user makes a note.
    void PressInsert()
    {
        CSelectorWidget* tree = m_pApp->GetMainFrame()->GetItemTree();
        tree->GetSelector().MakeCurrent(0);
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(tree, &insert);
    }

    const std::string m_path = qbxhost::GetDefaultDataFile();
};

TEST_F(SecondQuillbox, TheOpenFileIsHeldUntilItCloses)
{
    ui::CScopedHeadlessPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(prompt.GetRecords().empty()) << prompt.GetRecords()[0].text;
    HoldProbe probe;
    EXPECT_EQ(probe.Take(m_path), EAGAIN) << "a second quillbox would find it held";
    // The hold follows a save that puts a new file under the name.
    ASSERT_EQ(m_pApp->GetDataFile()->Save(CDataFileDocument::Saving::Complete), S_OK);
    m_pApp->FollowHold();
    EXPECT_EQ(HoldProbe().Take(m_path), EAGAIN) << "held after a complete save";
    // This one takes edits.
    PressInsert();
    EXPECT_EQ(Shown().size(), 3u);
    hosttest::ActionOf(m_pWindow, ID_FILE_CLOSE)->trigger();
    ASSERT_EQ(m_pApp->GetDataFile(), nullptr);
    EXPECT_EQ(HoldProbe().Take(m_path), 0) << "let go once closed";
}

TEST_F(SecondQuillbox, AFileHeldElsewhereOpensReadOnlyTakesNoEditAndIsNotWritten)
{
    HoldProbe first;
    ASSERT_EQ(first.Take(m_path), 0);
    const std::string before = Contents(m_path);
    ui::CScopedHeadlessPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              "Quillbox.wd3 is open in another Quillbox (of this or another user, here or on another computer).\n"
              "It is shown read-only: changes could not be saved here.");
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    EXPECT_TRUE(m_pApp->IsHeldElsewhere());
    EXPECT_TRUE(m_pApp->GetDataFile()->GetDocument().IsReadOnlyMode());
    EXPECT_EQ(Shown(), (Rows{"Quillbox.wd3", "  Kept"}));
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return m_pWindow->windowTitle().toStdString() ==
               std::string(GetProgramCaption()) + " - Quillbox.wd3 (read-only)";
    })) << m_pWindow->windowTitle().toStdString();
    PressInsert();
    EXPECT_EQ(Shown(), (Rows{"Quillbox.wd3", "  Kept"})) << "no note is made";
    EXPECT_FALSE(m_pApp->IsDataFileModified());
    m_pApp->ExitInstance();
    m_pApp.reset();
    EXPECT_EQ(Contents(m_path), before) << "nothing written, not even its state";
    // Once the other one let go, the file opens for editing again.
    first.file.reset();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(m_pApp->GetDataFile()->GetDocument().IsReadOnlyMode());
}

// While quillbox has the file open, qbx reads it but changes nothing in it:
// every command that writes is refused at once and says why; once quillbox
// closed the file, qbx changes it again.
TEST_F(SecondQuillbox, QbxChangesNothingWhileQuillboxHasTheFileOpen)
{
    const std::string added = RunProgram({QBX_PROGRAM, "add", m_path, "--kind", "topic", "--caption", "Other"});
    ASSERT_EQ(added.rfind("0:{", 0), 0u) << added;
    const std::string topic = added.substr(2, 38);
    const std::string backup = testsupport::MakeTempFolder("held") + "/other.wd3";
    ASSERT_EQ(MakeDataFile(backup).rfind("0:", 0), 0u);
    const std::string tree = RunProgram({QBX_PROGRAM, "tree", m_path});
    ASSERT_EQ(tree.rfind("0:File {", 0), 0u) << tree;
    const std::string root = tree.substr(7, 38);
    ui::CScopedHeadlessPrompt prompt;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(m_pApp->GetDataFile(), nullptr);
    const std::string before = Contents(m_path);
    const std::string refusal = "qbx: The data file " + m_path + " is open in Quillbox: close it there to change it here";
    const std::vector<std::vector<std::string>> writers {
        {"add", m_path, "--kind", "topic", "--caption", "Late"},
        {"rm", m_path, topic},
        {"mv", m_path, topic, root},
        {"remind", m_path, topic, "2031-05-01 09:00"},
        {"convert", m_path, topic, "--kind", "note"},
        {"encrypt", m_path},
        {"revert", m_path, "--from", backup},
        {"phone", m_path, "on"},
        {"due", m_path, "--ack"},
    };
    for (const std::vector<std::string>& args : writers) {
        std::vector<std::string> argv {QBX_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = RunProgram(argv);
        EXPECT_EQ(out.rfind("1:" + refusal, 0), 0u) << args[0] << ": " << out;
    }
    EXPECT_EQ(Contents(m_path), before);
    for (const char* reader : {"tree", "check", "show"}) {
        std::vector<std::string> argv {QBX_PROGRAM, reader, m_path};
        if (std::string(reader) == "show")
            argv.push_back(topic);
        const std::string out = RunProgram(argv);
        EXPECT_EQ(out.rfind("0:", 0), 0u) << reader << ": " << out;
    }
    hosttest::ActionOf(m_pWindow, ID_FILE_CLOSE)->trigger();
    ASSERT_EQ(m_pApp->GetDataFile(), nullptr);
    EXPECT_EQ(RunProgram({QBX_PROGRAM, "add", m_path, "--kind", "topic", "--caption", "Late"}).rfind("0:", 0), 0u);
    EXPECT_NE(RunProgram({QBX_PROGRAM, "tree", m_path}).find("Late"), std::string::npos);
}

}  // namespace
