// The main road of the desktop program, offscreen in fresh folders: a user
// picks a note in the Selector, types, leaves with Esc, switches notes and
// quits; the text is then in the data file for qbx in a fresh process, for
// Debian's olefile and unrtf, and for a second start of the program. A kill
// right after Esc saved leaves a file that qbx opens with the text in it.
// Screenshots go to the screenshots folder of the build.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/PinnedItems.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEnv.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/UndoManager.h"
#include "itempanes/ElementPinupWnd.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/controls.h"
#include "platform/ui/dockbars.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "plaintools/ProgramFolders.h"
#include "tests/support/cupsserver.h"
#include "tests/support/qtpopup.h"
#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <csignal>
#include <list>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using hosttest::ActionOf;
using hosttest::InkIn;
using hosttest::TypeKeys;

constexpr char kFirstLine[] = "Grüße aus Köln";
constexpr char kSecondLine[] = "zweite Zeile";
constexpr char kOtherText[] = "Zettel für Bäcker";

std::string AddedID(const std::vector<std::string>& argv)
{
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    const std::size_t open = out.find('{');
    return open == std::string::npos ? std::string() : out.substr(open, 38);
}

// The default data file with two notes made by qbx; their identifiers.
std::vector<std::string> MakeTwoNotes()
{
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    EXPECT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    return {AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Erste", "--text", ""}),
            AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Zweite", "--text", ""})};
}

void SaveScreenshot(QWidget& widget, const char* name)
{
    EXPECT_TRUE(hosttest::SaveScreenshot(widget, QBX_SCREENSHOT_DIR, name));
}

// One run of the program on the default data file.
class CSession {
public:
    CSession() : m_app(quillbox::StartOptions{false})
    {
        m_bStarted = m_app.InitInstance() != FALSE;
        if (!m_bStarted)
            return;
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        QCoreApplication::processEvents();
    }

    bool IsStarted() const { return m_bStarted && m_pWindow; }
    quillbox::CQuillboxApp& App() { return m_app; }
    QMainWindow& Window() { return *m_pWindow; }
    CSelectorWidget& Tree() { return *m_app.GetMainFrame()->GetItemTree(); }
    quillbox::CItemPane& Pane() { return *m_app.GetMainFrame()->GetItemPane(); }

    // Makes the row current with the keys, as a user does.
    void Pick(int row) { hosttest::PickRow(Tree(), row); }
    CNode* Current() { return Tree().GetSelector().GetCurrentNode(); }
    CNoteTxWnd* NoteWindow(CNode* node)
    {
        return node ? dynamic_cast<CNoteTxWnd*>(Pane().GetFrame().GetElementWnd(*node)) : nullptr;
    }
    CQBTerView* EditorView(CNode* node)
    {
        CNoteTxWnd* wnd = NoteWindow(node);
        CQBTer* editor = wnd ? wnd->GetEditorWnd() : nullptr;
        return editor ? dynamic_cast<CQBTerView*>(uiqt::GetWidget(*editor)) : nullptr;
    }
    // Clicks into the note's text and types the lines.
    void Type(CQBTerView& view, const std::vector<std::string>& lines)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.viewport()->width() - 5, 8));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&view, Qt::Key_Return);
            TypeKeys(view, QString::fromUtf8(lines[i].c_str()));
        }
    }
    // Opens another data file, as File Open does.
    bool Open(const std::string& path)
    {
        std::string error;
        if (!m_app.OpenDataFile(path, error))
            return false;
        m_app.GetMainFrame()->ShowDataFile();
        QCoreApplication::processEvents();
        return true;
    }
    void Quit()
    {
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(m_app.GetMainFrame()->GetSafeHwnd(), nullptr);
        m_app.ExitInstance();
    }

private:
    quillbox::CQuillboxApp m_app;
    bool m_bStarted = false;
    QMainWindow* m_pWindow = nullptr;
};

std::string EngineText(CQBTerView& view)
{
    return view.GetEditor() ? view.GetEditor()->GetDocument().GetPlainText() : std::string("<no editor>");
}

// Each note's stored RTF by olefile (the stream the stream map names for
// its identifier), written as <folder>/<id>.rtf.
std::string WriteStoredRtf(const std::string& file, const std::string& folder)
{
    return RunProgram({QBX_PYTHON3, "-c",
                       "import olefile, struct, sys, uuid\n"
                       "ole = olefile.OleFileIO(sys.argv[1])\n"
                       "m = ole.openstream('StreamMap').read()\n"
                       "n = struct.unpack_from('<I', m, 0)[0]\n"
                       "for i in range(n):\n"
                       "    at = 4 + 20 * i\n"
                       "    item = '{' + str(uuid.UUID(bytes_le=m[at:at + 16])).upper() + '}'\n"
                       "    stream = str(struct.unpack_from('<I', m, at + 16)[0])\n"
                       // A context has no stream of its own name, only ones numbered after it.
                       "    if not ole.exists(stream):\n"
                       "        continue\n"
                       "    data = ole.openstream(stream).read()\n"
                       "    start = data.find(b'{\\\\rtf')\n"
                       "    if start < 0:\n"
                       "        continue\n"
                       "    end = data.rfind(b'}') + 1\n"
                       "    open(sys.argv[2] + '/' + item + '.rtf', 'wb').write(data[start:end])\n"
                       "    print(item)\n",
                       file, folder});
}

// Runs one of the NoteRoadAgain cases in a process of its own (a second
// start of the program) on the file; it must pass.
void ExpectAgainPasses(const std::string& file, const char* name, bool sameSettings = false)
{
    // A user's next start reads the settings the last one left.
    const char* settings = std::getenv("XDG_CONFIG_HOME");
    const std::string carried = sameSettings && settings ? settings : "";
    const std::string again = RunProgram({"/usr/bin/env", "QBX_NOTEROAD_FILE=" + file,
                                          "QBX_NOTEROAD_SETTINGS=" + carried,
                                          std::filesystem::read_symlink("/proc/self/exe").string(),
                                          "--gtest_also_run_disabled_tests",
                                          std::string("--gtest_filter=NoteRoadAgain.") + name});
    EXPECT_EQ(again.rfind("0:", 0), 0u) << again;
    EXPECT_NE(again.find("[  PASSED  ] 1 test"), std::string::npos) << again;
}

// A second start of the program on the file a test above left.
class NoteRoadAgain : public ::testing::Test {
protected:
    bool Started()
    {
        const char* file = std::getenv("QBX_NOTEROAD_FILE");
        return file && m_bGui && session.IsStarted() && session.Open(file);
    }
    // The settings folder of the start before, when the test carries it over.
    static bool TakeSettings()
    {
        if (const char* settings = std::getenv("QBX_NOTEROAD_SETTINGS"); settings && *settings)
            ::setenv("XDG_CONFIG_HOME", settings, 1);
        return true;
    }

    bool m_bSettings = TakeSettings();
    bool m_bGui = gdi::EnsureGuiApplication();
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
};

TEST(NoteRoad, TypedNotesAreInTheDataFileForQbxOlefileUnrtfAndASecondStart)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::vector<std::string> ids = MakeTwoNotes();
    ASSERT_EQ(ids.size(), 2u);
    const std::string file = qbxhost::GetDefaultDataFile();
    {
        uiqt::CQtFace face;
        ui::CScopedHeadlessPrompt prompt;
        CSession session;
        ASSERT_TRUE(session.IsStarted());
        using Rows = std::vector<std::string>;
        ASSERT_EQ(hosttest::SelectorRows(session.Tree()), (Rows{"Quillbox.wd3", "  Erste", "  Zweite"}));

        // The first note: two lines, Esc.
        session.Pick(1);
        CNode* first = session.Current();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetID().GetIDString(), ids[0]);
        CQBTerView* view = session.EditorView(first);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isVisible());
        session.Type(*view, {kFirstLine, kSecondLine});
        EXPECT_TRUE(session.NoteWindow(first)->IsEditing());
        SaveScreenshot(session.Window(), "noteroad_typed.png");
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(session.NoteWindow(first)->IsEditing());
        QCoreApplication::processEvents();
        EXPECT_EQ(session.Window().focusWidget(), &session.Tree());
        // Esc saved the note in place: qbx in another process reads it now.
        const std::string shownNow = RunProgram({QBX_PROGRAM, "show", file, ids[0]});
        EXPECT_NE(shownNow.find(kSecondLine), std::string::npos) << shownNow;

        // The second: picked, typed; then the first again.
        session.Pick(2);
        CNode* second = session.Current();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->GetID().GetIDString(), ids[1]);
        CQBTerView* otherView = session.EditorView(second);
        ASSERT_NE(otherView, nullptr);
        session.Type(*otherView, {kOtherText});
        session.Pick(1);
        EXPECT_EQ(session.Current(), first);
        ASSERT_NE(session.EditorView(first), nullptr);
        EXPECT_EQ(EngineText(*session.EditorView(first)), std::string(kFirstLine) + "\r\n" + kSecondLine);
        SaveScreenshot(session.Window(), "noteroad_switched.png");
        session.Quit();
        for (const auto& record : prompt.GetRecords())
            EXPECT_EQ(record.text.find("was not saved"), std::string::npos) << record.text;
    }

    // A fresh process reads both texts.
    const std::string shownFirst = RunProgram({QBX_PROGRAM, "show", file, ids[0]});
    EXPECT_EQ(shownFirst, std::string("0:Erste\n") + kFirstLine + "\n" + kSecondLine + "\n");
    const std::string shownSecond = RunProgram({QBX_PROGRAM, "show", file, ids[1]});
    EXPECT_EQ(shownSecond, std::string("0:Zweite\n") + kOtherText + "\n");
    const std::string checked = RunProgram({QBX_PROGRAM, "check", file});
    EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
    EXPECT_EQ(checked.find("not closed cleanly"), std::string::npos) << checked;

    // Debian's olefile finds each note's stream, unrtf the words in its RTF.
    const std::string folder = testsupport::MakeTempFolder("rtf");
    const std::string listed = WriteStoredRtf(file, folder);
    ASSERT_EQ(listed.rfind("0:", 0), 0u) << listed;
    const std::map<std::string, std::vector<std::string>> words = {
        {ids[0], {"Gr", "aus", "zweite", "Zeile"}}, {ids[1], {"Zettel", "cker"}}};
    for (const auto& [id, expected] : words) {
        EXPECT_NE(listed.find(id), std::string::npos) << listed;
        const std::string text = RunProgram({"/usr/bin/unrtf", "--text", folder + "/" + id + ".rtf"});
        ASSERT_EQ(text.rfind("0:", 0), 0u) << text;
        for (const std::string& word : expected)
            EXPECT_NE(text.find(word), std::string::npos) << word << " in " << text;
    }

    // A second start, in a process of its own, shows the text again.
    ExpectAgainPasses(file, "DISABLED_TheFirstNoteShowsItsText");
}

QWidget* OpenPreviewPage(CSession& session, QMainWindow*& shown, int ink)
{
    return hosttest::OpenPrintPreviewPage(&session.Window(), *session.App().GetMainFrame(), shown, ink);
}

// File > Print Preview of the note the user typed into: the preview comes
// up with the note's text on its page, as the window shows it now.
TEST(NoteRoadPrint, ThePrintPreviewOfANoteShowsItsText)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CNode* note = session.Current();
    CQBTerView* view = session.EditorView(note);
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine, kSecondLine});
    QMainWindow* shown = nullptr;
    QWidget* page = OpenPreviewPage(session, shown, 200);
    ASSERT_NE(page, nullptr);
    SaveScreenshot(*shown, "quillbox_print_preview.png");
    // The first lines sit near the page's top left, inside its margins.
    const QImage picture = page->grab().toImage();
    EXPECT_GT(InkIn(picture, QRect(0, 0, page->width() / 2, page->height() / 5)), 200);
    EXPECT_EQ(InkIn(picture, QRect(0, page->height() / 2, page->width(), page->height() / 2)), 0);
    // Esc where the keys go: the preview's bar.
    QTest::keyClick(shown->findChildren<QPushButton*>().front(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Print Preview")
                return false;
        return true;
    }));
    session.Quit();
}

// File > Print Preview of the Selector's selection: a topic without
// children shows its caption at the page's top, through the topic's view.
TEST(NoteRoadPrint, APreviewOfTheSelectedTopicShowsItsCaption)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    ASSERT_FALSE(AddedID({QBX_PROGRAM, "add", file, "--kind", "topic", "--caption", "Gartenplan für den Sommer"}).empty());
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    QMainWindow* shown = nullptr;
    QWidget* page = OpenPreviewPage(session, shown, 100);
    ASSERT_NE(page, nullptr);
    SaveScreenshot(*shown, "quillbox_print_preview_topic.png");
    // One line of caption near the top, nothing further down.
    const QImage picture = page->grab().toImage();
    EXPECT_GT(InkIn(picture, QRect(0, 0, page->width(), page->height() / 8)), 100);
    EXPECT_EQ(InkIn(picture, QRect(0, page->height() / 4, page->width(), page->height() * 3 / 4)), 0);
    QTest::keyClick(shown->findChildren<QPushButton*>().front(), Qt::Key_Escape);
    session.Quit();
}

// File > Print Preview of a form picked in the Selector: its fields' labels,
// values and frames near the page's top, through the form's window; the
// long value wraps inside its box, so nothing reaches the page's lower half.
TEST(NoteRoadPrint, APreviewOfTheSelectedFormShowsItsFields)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "new", file}).rfind("0:", 0), 0u);
    const std::string form = AddedID({QBX_PROGRAM, "add", file, "--kind", "form", "--caption", "Bestellung"});
    ASSERT_FALSE(form.empty());
    ASSERT_FALSE(AddedID({QBX_PROGRAM, "field", file, form, "--kind", "text", "--caption", "Kunde"}).empty());
    ASSERT_FALSE(AddedID({QBX_PROGRAM, "field", file, form, "--kind", "check", "--caption", "Bezahlt"}).empty());
    ASSERT_EQ(RunProgram({QBX_PROGRAM, "record", file, form,
                          "Kunde=Adelheid Müller aus Köln mit einem Namen, der umbricht", "Bezahlt=1"})
                  .rfind("0:", 0),
              0u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    QMainWindow* shown = nullptr;
    QWidget* page = OpenPreviewPage(session, shown, 150);
    ASSERT_NE(page, nullptr);
    SaveScreenshot(*shown, "quillbox_print_preview_form.png");
    const QImage picture = page->grab().toImage();
    EXPECT_GT(InkIn(picture, QRect(0, 0, page->width(), page->height() / 4)), 150);
    EXPECT_EQ(InkIn(picture, QRect(0, page->height() / 2, page->width(), page->height() / 2)), 0);
    QTest::keyClick(shown->findChildren<QPushButton*>().front(), Qt::Key_Escape);
    session.Quit();
}

// File > Print of the note the user typed into: the print dialog's Print
// sends it to the system's default printer (a private print service's
// queue), whose document holds the note's text; the environment the
// dialog used is in the settings file after quitting.
TEST(NoteRoadPrint, FilePrintSendsTheNoteToThePrinter)
{
    testsupport::CCupsServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    int dialogs = 0;
    prompt.QueueDialogScript([&dialogs](CDialog& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.GetDlgItemText(102), "TestPrinter");
        return IDOK;
    });
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CNode* note = session.Current();
    CQBTerView* view = session.EditorView(note);
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine, kSecondLine});
    QAction* print = ActionOf(&session.Window(), ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    session.App().GetMainFrame()->UpdateCommandStates();
    ASSERT_TRUE(print->isEnabled());
    print->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(server.WaitForJobs(1));
    const std::string text = testsupport::ReadPdfText(server.SpooledDocuments().back());
    EXPECT_NE(text.find(kFirstLine), std::string::npos) << text;
    EXPECT_NE(text.find(kSecondLine), std::string::npos) << text;
    session.Quit();
    const std::string settings = testsupport::ReadFile(GetAssertFileDirectory() + GetIniFileName());
    EXPECT_NE(settings.find("[Print Environments]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("PrinterDevice0=<TestPrinter>"), std::string::npos) << settings;
}

std::string SelectedText(CQBTerView& view);

// With text selected in the note window, File > Print's dialog offers the
// selection, ticked; printed, the queue's document holds the selected line
// and not the other.
TEST(NoteRoadPrint, FilePrintOfSelectedTextPrintsOnlyTheSelection)
{
    testsupport::CCupsServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    int dialogs = 0;
    prompt.QueueDialogScript([&dialogs](CDialog& dialog) {
        ++dialogs;
        auto* selection = dynamic_cast<CButton*>(dialog.GetDlgItem(CPrintDlg::kSelectionId));
        EXPECT_TRUE(selection && selection->IsWindowEnabled() && selection->GetCheck() == BST_CHECKED);
        return IDOK;
    });
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CQBTerView* view = session.EditorView(session.Current());
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine, kSecondLine});
    QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
    ASSERT_EQ(SelectedText(*view), kSecondLine);
    session.App().GetMainFrame()->UpdateCommandStates();
    ActionOf(&session.Window(), ID_FILE_PRINT)->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(server.WaitForJobs(1));
    const std::string text = testsupport::ReadPdfText(server.SpooledDocuments().back());
    EXPECT_NE(text.find(kSecondLine), std::string::npos) << text;
    EXPECT_EQ(text.find("Köln"), std::string::npos) << text;
    session.Quit();
}

// Copies the printer is not asked to make (several items may share a page
// here, so each copy is laid out anew) are jobs of their own: three
// copies typed into the dialog reach the queue as three one-copy jobs.
TEST(NoteRoadPrint, FilePrintRunsCopiesThePrinterDoesNotMakeAsJobsOfTheirOwn)
{
    testsupport::CCupsServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueDialogScript([](CDialog& dialog) {
        auto* print = dynamic_cast<CPrintDlg*>(&dialog);
        EXPECT_NE(print, nullptr);
        if (!print || !print->GetCurrentEnvironment())
            return IDCANCEL;
        print->GetCurrentEnvironment()->m_bAllowMultiple = 1;
        dialog.SetDlgItemText(CPrintDlg::kCopiesId, "3");
        return IDOK;
    });
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CQBTerView* view = session.EditorView(session.Current());
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine});
    session.App().GetMainFrame()->UpdateCommandStates();
    ActionOf(&session.Window(), ID_FILE_PRINT)->trigger();
    ASSERT_TRUE(server.WaitForJobs(3));
    const auto jobs = server.PrinterJobs();
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& job : jobs) {
        const auto copies = job.find("copies");
        const std::string made = copies == job.end() ? "" : copies->second;
        EXPECT_TRUE(made.empty() || made == "1") << made;
    }
    for (const std::string& document : server.SpooledDocuments())
        EXPECT_NE(testsupport::ReadPdfText(document).find(kFirstLine), std::string::npos) << document;
    session.Quit();
}

// With no print service at all, File > Print still writes the note into a
// PDF file the user names: the environment falls to the PDF writer.
TEST(NoteRoadPrint, WithoutAPrinterFilePrintWritesAPdfFile)
{
    ::setenv("CUPS_SERVER", (testsupport::MakeTempFolder("nocups") + "/cups.sock").c_str(), 1);
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedHeadlessFileDialog files;
    const std::string pdf = testsupport::MakeTempFolder("printed") + "/note.pdf";
    files.QueueAnswer(ui::FileDialogAnswer {{pdf}, 1, false});
    prompt.QueueDialogScript([](CDialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(102), "PDF");
        return IDOK;
    });
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CQBTerView* view = session.EditorView(session.Current());
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine, kSecondLine});
    session.App().GetMainFrame()->UpdateCommandStates();
    ActionOf(&session.Window(), ID_FILE_PRINT)->trigger();
    const std::string text = testsupport::ReadPdfText(pdf);
    EXPECT_NE(text.find(kFirstLine), std::string::npos) << text;
    session.Quit();
}

// The second start of the test above, run by it alone.
TEST_F(NoteRoadAgain, DISABLED_TheFirstNoteShowsItsText)
{
    ASSERT_TRUE(Started());
    session.Pick(1);
    CQBTerView* view = session.EditorView(session.Current());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(EngineText(*view), std::string(kFirstLine) + "\r\n" + kSecondLine);
    QCoreApplication::processEvents();
    const QImage picture = view->viewport()->grab().toImage();
    const QRect line = view->PositionRect(0);
    ASSERT_FALSE(line.isEmpty());
    EXPECT_GT(InkIn(picture, QRect(0, line.top(), picture.width(), line.height())), 30);
    // The line below the text is blank.
    EXPECT_EQ(InkIn(picture, QRect(0, line.top() + 3 * line.height(), picture.width(), line.height())), 0);
    // What the user sees: the main window's picture shows the line too.
    const QImage shown = session.Window().grab().toImage();
    const QPoint at = view->viewport()->mapTo(&session.Window(), QPoint(0, line.top()));
    EXPECT_GT(InkIn(shown, QRect(at.x(), at.y(), view->viewport()->width(), line.height())), 30)
        << "at " << at.x() << "," << at.y();
    SaveScreenshot(session.Window(), "noteroad_second_start.png");
    session.Quit();
}

// Esc saved; then the program is killed at once, no Quit, no file save.
TEST(NoteRoadKill, AKillRightAfterEscLeavesAFileThatQbxOpensWithTheText)
{
    const std::vector<std::string> ids = MakeTwoNotes();
    ASSERT_EQ(ids.size(), 2u);
    const std::string file = qbxhost::GetDefaultDataFile();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports only by how it ends: killed means it got there.
        if (!gdi::EnsureGuiApplication())
            _exit(2);
        uiqt::CQtFace face;
        ui::CScopedHeadlessPrompt prompt;
        CSession session;
        if (!session.IsStarted())
            _exit(3);
        session.Pick(1);
        CQBTerView* view = session.EditorView(session.Current());
        if (!view)
            _exit(4);
        session.Type(*view, {kFirstLine, kSecondLine});
        QTest::keyClick(view, Qt::Key_Escape);
        raise(SIGKILL);
        _exit(5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    const std::string checked = RunProgram({QBX_PROGRAM, "check", file});
    EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
    const std::string shown = RunProgram({QBX_PROGRAM, "show", file, ids[0]});
    EXPECT_EQ(shown, std::string("0:Erste\n") + kFirstLine + "\n" + kSecondLine + "\n");
}

}  // namespace

namespace {

// The items of the open file, not maximised, side by side in bands.
std::vector<CNoteNode*> AddNotes(quillbox::CQuillboxApp& app, int count)
{
    std::vector<CNoteNode*> notes;
    CQBX& doc = app.GetDataFile()->GetDocument();
    for (int i = 0; i < count; ++i) {
        auto* note = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, true));
        note->SetCaption("Notiz " + std::to_string(i));
        note->GetViewData().SetMaximized(false);
        note->GetViewData().SetWindowRect(RECT{10 + 20 * (i % 10), 10 + 30 * i, 210 + 20 * (i % 10), 40 + 30 * i});
        app.GetDataFile()->GetFileItem()->AddNode(note);
        notes.push_back(note);
    }
    app.GetMainFrame()->ShowDataFile();
    return notes;
}

std::vector<CNode*> ShownNodes(quillbox::CItemPane& pane)
{
    std::vector<CNode*> shown;
    for (CElementWnd* wnd : pane.GetFrame().GetContainer().GetChildWindows())
        shown.push_back(wnd->GetNode());
    return shown;
}

bool Has(const std::vector<CNode*>& nodes, const CNode* node)
{
    return std::find(nodes.begin(), nodes.end(), node) != nodes.end();
}

}  // namespace

// The workspace in the program: a level of 45 shows 40 around the item the
// user picked, an item already shown becomes active without a rebuild, and
// a maximised one shows alone.
TEST(NoteRoadPane, FortyOfFortyFiveAroundThePickedItemAShownOneActivatedAndAMaximisedOneAlone)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    MakeTwoNotes();
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    {
        CSession session;
        ASSERT_TRUE(session.IsStarted());
        quillbox::CQuillboxApp& app = session.App();
        // The two of qbx first, then 45 more: 47 siblings.
        const std::vector<CNoteNode*> notes = AddNotes(app, 45);
        CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();

        session.Pick(3 + 40);   // "Notiz 40", near the end
        ASSERT_EQ(session.Current(), notes[40]);
        std::vector<CNode*> shown = ShownNodes(session.Pane());
        EXPECT_EQ(shown.size(), CElementWindowContainer::kMaxWindows);
        EXPECT_TRUE(Has(shown, notes[40]));
        EXPECT_TRUE(Has(shown, notes[44]));
        EXPECT_FALSE(Has(shown, notes[0]));
        EXPECT_TRUE(container.HasMoreAbove());
        ASSERT_NE(container.GetActiveWindow(), nullptr);
        EXPECT_EQ(container.GetActiveWindow()->GetNode(), notes[40]);
        SaveScreenshot(session.Window(), "noteroad_forty_windows.png");

        // Another shown item: the same windows, the new one active.
        const std::list<CElementWnd*> before = container.GetChildWindows();
        session.Pick(3 + 20);
        EXPECT_EQ(session.Current(), notes[20]);
        EXPECT_EQ(container.GetChildWindows(), before);
        ASSERT_NE(container.GetActiveWindow(), nullptr);
        EXPECT_EQ(container.GetActiveWindow()->GetNode(), notes[20]);

        // An item outside the band: a new band around it.
        session.Pick(3 + 0);
        shown = ShownNodes(session.Pane());
        EXPECT_EQ(shown.size(), CElementWindowContainer::kMaxWindows);
        EXPECT_TRUE(Has(shown, notes[0]));
        EXPECT_FALSE(Has(shown, notes[44]));

        // Maximised, an item covers the workspace; a maximised sibling ends
        // the run of the others, and picked again it shows alone.
        session.Pick(3 + 5);
        ASSERT_EQ(container.GetActiveWindow()->GetNode(), notes[5]);
        container.MaximizeActive();
        EXPECT_TRUE(notes[5]->GetViewData().IsMaximized());
        CRect client, covered;
        container.GetClientRect(&client);
        container.GetActiveWindow()->GetWindowRect(&covered);
        container.ScreenToClient(&covered);
        EXPECT_EQ(covered.Width(), client.Width());
        EXPECT_EQ(covered.Height(), client.Height());
        // The two of qbx are maximised too: alone each, and the run of
        // notes 0 to 4 lies between the second of them and note 5.
        session.Pick(2);
        EXPECT_EQ(ShownNodes(session.Pane()), std::vector<CNode*>{session.Current()});
        session.Pick(3 + 2);
        EXPECT_EQ(ShownNodes(session.Pane()), (std::vector<CNode*>{notes[0], notes[1], notes[2], notes[3], notes[4]}));
        session.Pick(3 + 5);
        EXPECT_EQ(ShownNodes(session.Pane()), std::vector<CNode*>{notes[5]});
        SaveScreenshot(session.Window(), "noteroad_maximised.png");
        session.Quit();
    }
}

// A widget's rectangle in the main window's coordinates.
QRect PlaceIn(QWidget& window, QWidget& widget)
{
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

// Whether a docked bar leaves the Selector and the workspace uncovered.
void ExpectPanesBeside(CSession& session, CElementPinupWnd& bar)
{
    QWidget* barWidget = uiqt::GetWidget(bar);
    QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
    ASSERT_NE(barWidget, nullptr);
    ASSERT_NE(pane, nullptr);
    QCoreApplication::processEvents();
    const QRect barPlace = PlaceIn(session.Window(), *barWidget);
    EXPECT_GT(barPlace.width(), 100);
    EXPECT_FALSE(barPlace.intersects(PlaceIn(session.Window(), session.Tree())))
        << "bar " << barPlace.x() << "+" << barPlace.width();
    EXPECT_FALSE(barPlace.intersects(PlaceIn(session.Window(), *pane)));
    EXPECT_GT(session.Tree().width(), 50);
}

// The dock widget the user drags the bar by.
QDockWidget* ShellOf(CElementPinupWnd& bar)
{
    QWidget* widget = uiqt::GetWidget(bar);
    return widget ? qobject_cast<QDockWidget*>(widget->parentWidget()) : nullptr;
}

// Drags the shell by its title through the screen points and lets go.
void DragByTitle(QDockWidget& shell, const std::vector<QPoint>& through)
{
    const QPoint grip(shell.width() / 2, 6);
    QTest::mousePress(&shell, Qt::LeftButton, {}, grip);
    for (const QPoint& point : through) {
        QTest::mouseMove(&shell, shell.mapFromGlobal(point));
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(&shell, Qt::LeftButton, {}, shell.mapFromGlobal(through.back()));
    QCoreApplication::processEvents();
}

// The only pinned bar of the session.
CElementPinupWnd* PinnedBar(CSession& session)
{
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    if (container.GetPinnedWindows().size() != 1)
        return nullptr;
    return dynamic_cast<CElementPinupWnd*>(container.GetPinnedWindows().front()->GetParent());
}

// An item window maximised by the button on its caption covers the
// workspace and its text is laid out across it; restored, the text fits
// the window's own place again.
TEST(NoteRoadPane, AWindowMaximisedByItsButtonOrRestoredLaysOutItsTextAtItsNewSize)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    std::error_code ignored;
    std::filesystem::remove(qbxhost::GetDefaultDataFile(), ignored);
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    AddNotes(session.App(), 3);
    session.Pick(4);
    CNode* note = session.Current();
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    ASSERT_NE(session.NoteWindow(note), nullptr);
    ASSERT_FALSE(session.NoteWindow(note)->IsMaximized());
    // The editor takes the whole of the window's work area.
    auto expectTextFills = [&](const char* when, bool maximised) {
        SCOPED_TRACE(when);
        CNoteTxWnd* wnd = session.NoteWindow(note);
        CQBTerView* view = session.EditorView(note);
        ASSERT_TRUE(wnd && view);
        EXPECT_EQ(wnd->IsMaximized(), maximised);
        CRect area;
        wnd->GetWorkArea(&area);
        EXPECT_EQ(view->size(), QSize(area.Width(), area.Height()))
            << "text laid out at " << view->width() << "x" << view->height() << " in " << area.Width() << "x"
            << area.Height();
        CRect client, placed;
        container.GetClientRect(&client);
        wnd->GetWindowRect(&placed);
        EXPECT_EQ(placed.Width() == client.Width() && placed.Height() == client.Height(), maximised);
    };
    expectTextFills("restored", false);

    // The pointer on the caption's button.
    CNoteTxWnd* wnd = session.NoteWindow(note);
    CRect button, outer;
    wnd->GetCaptionButtonRect(&button);
    wnd->GetWindowRect(&outer);
    POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    wnd->ClientToScreen(&centre);
    QTest::mouseClick(uiqt::GetWidget(*wnd), Qt::LeftButton, {},
                      QPoint(centre.x - outer.left, centre.y - outer.top));
    QTest::qWait(50);
    QCoreApplication::processEvents();
    expectTextFills("maximised", true);

    container.SendMessage(WM_COMMAND, CElementWindowContainer::ID_RESTORE);
    QCoreApplication::processEvents();
    expectTextFills("restored again", false);
    session.Quit();
}

// Where the pinned bar is docked, how wide, and where it floats between the
// starts of the test below.
constexpr int kPinnedWidth = 300;
const QPoint kFloatingAt(333, 222);
// The stored place is kept in dialog units: a few pixels apart at most.
constexpr int kDialogUnitStep = 3;

// The pin command in the program: the current note's window leaves the
// workspace for a floating bar, which docks (beside the Selector, not over
// it), is dragged by its title to the right edge, where it docks, is made
// wider by Qt's handle, hides itself and docks again. Each later start finds
// the bar where the one before left it: docked at the right edge as wide as
// it was, then auto-hidden there, then floating where it was let go; then the
// pin command takes the note back into the workspace.
// A read-only note is only viewed when the user clicks into it and types;
// leaving a note with Esc that the user did not change writes nothing to
// the data file, and one the user typed in is saved.
TEST(NoteRoadPane, AReadOnlyNoteTakesNoTypingAndAnEscWithoutChangesWritesNothing)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::vector<std::string> ids = MakeTwoNotes();
    ASSERT_EQ(ids.size(), 2u);
    const std::string file = qbxhost::GetDefaultDataFile();
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());

    session.Pick(1);
    CNode* first = session.Current();
    ASSERT_NE(first, nullptr);
    session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_ITEM_READ_ONLY);
    QCoreApplication::processEvents();
    ASSERT_NE(dynamic_cast<CElement*>(first)->GetReadOnly(), nullptr);
    CQBTerView* view = session.EditorView(first);
    ASSERT_NE(view, nullptr);
    session.Type(*view, {"nicht hier"});
    EXPECT_EQ(EngineText(*view), "") << "a read-only note takes no typing";
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(session.NoteWindow(first)->IsEditing());
    EXPECT_EQ(RunProgram({QBX_PROGRAM, "show", file, ids[0]}).find("nicht"), std::string::npos);

    // The second note: clicked into, left with Esc, unchanged.
    session.Pick(2);
    CNode* second = session.Current();
    ASSERT_NE(second, nullptr);
    CQBTerView* other = session.EditorView(second);
    ASSERT_NE(other, nullptr);
    QCoreApplication::processEvents();
    const std::string before = testsupport::ReadFile(file);
    QTest::mouseClick(other->viewport(), Qt::LeftButton, {}, QPoint(other->viewport()->width() - 5, 8));
    EXPECT_TRUE(session.NoteWindow(second)->IsEditing()) << "the click starts edit mode";
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_FALSE(session.NoteWindow(second)->IsEditing());
    QCoreApplication::processEvents();
    EXPECT_TRUE(testsupport::ReadFile(file) == before) << "a clean note is not saved";

    // Typed in, the same Esc saves it.
    session.Type(*other, {"getippt"});
    EXPECT_EQ(EngineText(*other), "getippt");
    EXPECT_TRUE(session.NoteWindow(second)->IsEditing());
    QTest::keyClick(other, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(testsupport::ReadFile(file) == before);
    const std::string shown = RunProgram({QBX_PROGRAM, "show", file, ids[1]});
    EXPECT_NE(shown.find("getippt"), std::string::npos) << shown;
    session.Quit();
}

// A note taken away in the Selector while its window is typed in: the
// window left its edit mode only by going, so the typed words were lost, the
// user was told the note could not be saved, and its editing step stayed
// open and swallowed the step and every later one. Going to the Selector
// ends the typing too, so a cut takes the typed words along.
struct TakenRow {
    const char* name;
    bool bFocus;              // the user comes to the Selector first
    int nKey;
    Qt::KeyboardModifiers mods;
    std::vector<std::string> after;
    const char* step;
    std::vector<std::string> undone;
};

class NoteRoadTaken : public ::testing::TestWithParam<TakenRow> {};

TEST_P(NoteRoadTaken, ANoteTakenWhileItsWindowEditsKeepsTheTypedWordsAndOneUndoBringsItBack)
{
    const TakenRow& row = GetParam();
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::vector<std::string> ids = MakeTwoNotes();
    ASSERT_EQ(ids.size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CNode* first = session.Current();
    CQBTerView* view = session.EditorView(first);
    ASSERT_NE(view, nullptr);
    session.Type(*view, {kFirstLine});
    ASSERT_TRUE(session.NoteWindow(first)->IsEditing());

    if (row.bFocus) {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(&session.Tree(), &focus);
        EXPECT_FALSE(session.NoteWindow(first)->IsEditing());
    }
    QKeyEvent press(QEvent::KeyPress, row.nKey, row.mods);
    QApplication::sendEvent(&session.Tree(), &press);
    QCoreApplication::processEvents();
    EXPECT_EQ(hosttest::SelectorRows(session.Tree()), row.after);
    CUndoManager& undo = session.App().GetDataFile()->GetDocument().GetUndoManager();
    EXPECT_EQ(undo.GetStartCount(), 0) << "no step is left open";
    ASSERT_NE(undo.GetUndoDescription(), nullptr);
    EXPECT_STREQ(undo.GetUndoDescription(), row.step);

    ASSERT_TRUE(undo.Undo(false));
    QCoreApplication::processEvents();
    EXPECT_EQ(hosttest::SelectorRows(session.Tree()), row.undone);
    session.Quit();
    for (const auto& record : prompt.GetRecords())
        EXPECT_EQ(record.text.find("was not saved"), std::string::npos) << record.text;
    const std::string shown = RunProgram({QBX_PROGRAM, "show", qbxhost::GetDefaultDataFile(), ids[0]});
    EXPECT_EQ(shown, std::string("0:Erste\n") + kFirstLine + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NoteRoadTaken,
    ::testing::Values(TakenRow{"Deleted", false, Qt::Key_Delete, Qt::NoModifier,
                               {"Quillbox.wd3", "  Recycle Bin 1", "  Zweite"}, "Delete",
                               {"Quillbox.wd3", "  Recycle Bin 1", "  Erste", "  Zweite"}},
                      TakenRow{"CutAfterComingToTheSelector", true, Qt::Key_X, Qt::ControlModifier,
                               {"Quillbox.wd3", "  Zweite"}, "Cut", {"Quillbox.wd3", "  Erste", "  Zweite"}}),
    [](const ::testing::TestParamInfo<TakenRow>& info) { return std::string(info.param.name); });

TEST(NoteRoadPane, APinnedNoteFloatsDocksAutoHidesAndIsBackWhereItWasAfterEachRestart)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    const std::string file = qbxhost::GetDefaultDataFile();
    {
        uiqt::CQtFace face;
        ui::CScopedHeadlessPrompt prompt;
        CSession session;
        ASSERT_TRUE(session.IsStarted());
        session.Pick(1);
        auto* note = dynamic_cast<CElement*>(session.Current());
        ASSERT_NE(note, nullptr);
        CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
        ASSERT_NE(container.FindChildWindow(note), nullptr);
        session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
        QCoreApplication::processEvents();
        EXPECT_TRUE(note->GetViewData().IsPinupMode());
        EXPECT_EQ(container.FindChildWindow(note), nullptr);
        ASSERT_EQ(container.GetPinnedWindows().size(), 1u);
        CElementWnd* wnd = container.GetPinnedWindows().front();
        EXPECT_EQ(wnd->GetNode(), note);
        auto* bar = dynamic_cast<CElementPinupWnd*>(wnd->GetParent());
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsFloating());
        QDockWidget* shell = ShellOf(*bar);
        ASSERT_NE(shell, nullptr);
        EXPECT_TRUE(shell->isFloating());
        EXPECT_EQ(shell->windowTitle(), QStringLiteral("Erste"));
        auto* pinned = dynamic_cast<CNoteTxWnd*>(wnd);
        ASSERT_NE(pinned, nullptr);
        auto* view = dynamic_cast<CQBTerView*>(uiqt::GetWidget(*pinned->GetEditorWnd()));
        ASSERT_NE(view, nullptr);
        session.Type(*view, {kFirstLine});
        QTest::keyClick(view, Qt::Key_Escape);

        ASSERT_TRUE(bar->DockToFrame(CBRS_ALIGN_LEFT));
        EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
        EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::LeftDockWidgetArea);
        ExpectPanesBeside(session, *bar);

        // Dragged by its title to the right edge, it docks there.
        QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
        ASSERT_NE(pane, nullptr);
        const QPoint rightEdge = pane->mapToGlobal(QPoint(pane->width() - 3, pane->height() / 2));
        const QPoint grip = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
        DragByTitle(*shell, {grip + QPoint(30, 10), rightEdge - QPoint(40, 0), rightEdge});
        ASSERT_FALSE(shell->isFloating());
        EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
        EXPECT_EQ(bar->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
        EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
        session.Window().resizeDocks({shell}, {kPinnedWidth}, Qt::Horizontal);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->GetDockedSize().cx, kPinnedWidth);
        ExpectPanesBeside(session, *bar);

        bar->SetAutoHideMode(TRUE, CBRS_ALIGN_RIGHT);
        EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kAutoHidden);
        bar->SetAutoHideMode(FALSE, CBRS_ALIGN_RIGHT);
        EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
        EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
        ExpectPanesBeside(session, *bar);
        SaveScreenshot(session.Window(), "noteroad_pinned_docked.png");
        session.Quit();
    }
    ExpectAgainPasses(file, "DISABLED_ThePinnedNoteIsStoredDockedWithItsText", true);
    ExpectAgainPasses(file, "DISABLED_TheAutoHiddenNoteIsBackBehindItsButton", true);
    ExpectAgainPasses(file, "DISABLED_TheFloatingNoteIsBackWhereItWasLetGo", true);
    // The pin command took it back: the last start shows it in the workspace.
    ExpectAgainPasses(file, "DISABLED_TheUnpinnedNoteIsBackInTheWorkspace", true);
}

// The restarts of the test above, run by it alone. Here: the note's stored
// state and text, its bar made docked at the right edge as wide as it was
// when the file opened; then it is auto-hidden.
TEST_F(NoteRoadAgain, DISABLED_ThePinnedNoteIsStoredDockedWithItsText)
{
    ASSERT_TRUE(Started());
    CElementPinupWnd* bar = PinnedBar(session);
    ASSERT_NE(bar, nullptr);
    auto* note = dynamic_cast<CNoteNode*>(bar->GetElementWnd()->GetNode());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetCaption(), "Erste");
    EXPECT_TRUE(note->GetViewData().IsPinupMode());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
    EXPECT_EQ(note->GetTextLines(), std::vector<std::string>{kFirstLine});
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_FALSE(bar->IsAutoHideMode());
    EXPECT_EQ(bar->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    QDockWidget* shell = ShellOf(*bar);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
    QCoreApplication::processEvents();
    EXPECT_EQ(uiqt::GetWidget(*bar)->width(), kPinnedWidth);
    ExpectPanesBeside(session, *bar);
    SaveScreenshot(session.Window(), "noteroad_pinned_again.png");

    ASSERT_TRUE(bar->RunControlBarCommand(ID_BCGBARRES_AUTOHIDE));
    EXPECT_TRUE(bar->IsAutoHideMode());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kAutoHidden);
    session.Quit();
}

// Then: auto-hidden behind its button at the right edge; its button slides
// it out; docked again and dragged away from the edges it floats, and is let
// go at a place of the screen.
TEST_F(NoteRoadAgain, DISABLED_TheAutoHiddenNoteIsBackBehindItsButton)
{
    ASSERT_TRUE(Started());
    CElementPinupWnd* bar = PinnedBar(session);
    ASSERT_NE(bar, nullptr);
    CElement* note = bar->GetElementWnd()->GetElement();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kAutoHidden);
    EXPECT_TRUE(bar->IsAutoHideMode());
    EXPECT_EQ(bar->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    QWidget* widget = uiqt::GetWidget(*bar);
    ASSERT_NE(widget, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(widget->isVisible());
    ASSERT_NE(bar->GetAutoHideToolBar(), nullptr);
    QWidget* strip = uiqt::GetWidget(*bar->GetAutoHideToolBar());
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->parentWidget(), nullptr);
    EXPECT_EQ(strip->geometry().right(), strip->parentWidget()->width() - 1) << "the button is at the right edge";
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, strip->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bar->IsSlidOut());
    EXPECT_TRUE(widget->isVisible());
    EXPECT_EQ(widget->width(), kPinnedWidth);

    ASSERT_TRUE(bar->RunControlBarCommand(ID_BCGBARRES_AUTOHIDE));
    EXPECT_FALSE(bar->IsAutoHideMode());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
    QDockWidget* shell = ShellOf(*bar);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
    QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
    ASSERT_NE(pane, nullptr);
    const QPoint middle = pane->mapToGlobal(QPoint(pane->width() / 2, pane->height() / 2));
    const QPoint grip = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
    DragByTitle(*shell, {grip - QPoint(30, 10), middle, middle + QPoint(5, 5)});
    ASSERT_TRUE(shell->isFloating());
    EXPECT_TRUE(bar->IsFloating());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
    shell->move(shell->pos() + kFloatingAt - widget->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        CRect place;
        bar->GetWindowRect(&place);
        return place.left == kFloatingAt.x() && place.top == kFloatingAt.y();
    })) << "the bar is where its shell was let go";
    RECT stored{};
    note->GetViewData().GetPinupBarRect(stored);
    EXPECT_NEAR(stored.left, kFloatingAt.x(), kDialogUnitStep);
    EXPECT_NEAR(stored.top, kFloatingAt.y(), kDialogUnitStep);
    session.Quit();
}

// Then: floating where it was let go; picked in the Selector it is current
// in its bar, and the pin command takes it back into the workspace.
TEST_F(NoteRoadAgain, DISABLED_TheFloatingNoteIsBackWhereItWasLetGo)
{
    ASSERT_TRUE(Started());
    CElementPinupWnd* bar = PinnedBar(session);
    ASSERT_NE(bar, nullptr);
    auto* note = dynamic_cast<CNoteNode*>(bar->GetElementWnd()->GetNode());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
    EXPECT_TRUE(bar->IsFloating());
    QDockWidget* shell = ShellOf(*bar);
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->isFloating());
    QCoreApplication::processEvents();
    CRect place;
    bar->GetWindowRect(&place);
    EXPECT_NEAR(place.left, kFloatingAt.x(), kDialogUnitStep);
    EXPECT_NEAR(place.top, kFloatingAt.y(), kDialogUnitStep);
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return uiqt::GetWidget(*bar)->mapToGlobal(QPoint(0, 0)) == QPoint(place.left, place.top);
    })) << "the shell shows it there";
    SaveScreenshot(*shell, "noteroad_pinned_floating.png");

    session.Pick(1);
    EXPECT_EQ(session.Current(), note);
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    EXPECT_EQ(container.FindChildWindow(note), nullptr);
    session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
    QCoreApplication::processEvents();
    EXPECT_FALSE(note->GetViewData().IsPinupMode());
    EXPECT_TRUE(container.GetPinnedWindows().empty());
    EXPECT_NE(container.FindChildWindow(note), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(session.Pane().GetFrame().GetContainer().GetActiveWindow(), container.FindChildWindow(note));
    session.Quit();
}

// The third start: the unpinned note has no bar and shows in the workspace.
TEST_F(NoteRoadAgain, DISABLED_TheUnpinnedNoteIsBackInTheWorkspace)
{
    ASSERT_TRUE(Started());
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    EXPECT_TRUE(container.GetPinnedWindows().empty());
    session.Pick(1);
    auto* note = dynamic_cast<CNoteNode*>(session.Current());
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->GetViewData().IsPinupMode());
    ASSERT_NE(session.EditorView(note), nullptr);
    EXPECT_EQ(EngineText(*session.EditorView(note)), kFirstLine);
    session.Quit();
}

// The bars of the three pinned notes ("Erste", "Zweite", "Dritte" in that
// order); empty unless each of them has one and no other note is pinned.
std::vector<CElementPinupWnd*> ThreePinnedBars(CSession& session)
{
    std::map<std::string, CElementPinupWnd*> bars;
    for (CElementWnd* wnd : session.Pane().GetFrame().GetContainer().GetPinnedWindows()) {
        if (CElement* element = wnd->GetElement())
            bars[element->GetCaption()] = dynamic_cast<CElementPinupWnd*>(wnd->GetParent());
    }
    std::vector<CElementPinupWnd*> found;
    for (const char* caption : {"Erste", "Zweite", "Dritte"}) {
        if (CElementPinupWnd* bar = bars[caption])
            found.push_back(bar);
    }
    return found.size() == 3 && bars.size() == 3 ? found : std::vector<CElementPinupWnd*>();
}

// Three pinned notes: the second is made a tab of the first, docked at the
// left edge, and the first tab is shown; the third docks alone at the right.
// The next start finds the two as tabs of one bar there in that order, the
// first shown, and the third docked alone.
TEST(NoteRoadPane, APinnedTabGroupIsBackAsOneTabbedBarInItsOrderAfterARestart)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    std::error_code ignored;
    std::filesystem::remove(qbxhost::GetDefaultDataFile(), ignored);
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    const std::string file = qbxhost::GetDefaultDataFile();
    ASSERT_FALSE(AddedID({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", "Dritte", "--text", ""}).empty());
    {
        uiqt::CQtFace face;
        ui::CScopedHeadlessPrompt prompt;
        CSession session;
        ASSERT_TRUE(session.IsStarted());
        for (int row = 1; row <= 3; ++row) {
            session.Pick(row);
            session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
            QCoreApplication::processEvents();
        }
        const std::vector<CElementPinupWnd*> bars = ThreePinnedBars(session);
        ASSERT_EQ(bars.size(), 3u);
        CElementPinupWnd* first = bars[0];
        CElementPinupWnd* second = bars[1];
        CElementPinupWnd* third = bars[2];
        ASSERT_TRUE(first->DockToFrame(CBRS_ALIGN_LEFT));
        ASSERT_TRUE(third->DockToFrame(CBRS_ALIGN_RIGHT));
        CBCGPTabbedControlBar* tabbed = second->AttachToTabWnd(first);
        ASSERT_NE(tabbed, nullptr);
        ASSERT_TRUE(tabbed->GetUnderlinedWindow()->SetActiveTab(0));
        QCoreApplication::processEvents();
        session.Quit();
    }
    ExpectAgainPasses(file, "DISABLED_ThePinnedTabsAreOneTabbedBarAgain", true);
}

TEST_F(NoteRoadAgain, DISABLED_ThePinnedTabsAreOneTabbedBarAgain)
{
    ASSERT_TRUE(Started());
    QCoreApplication::processEvents();
    const std::vector<CElementPinupWnd*> bars = ThreePinnedBars(session);
    ASSERT_EQ(bars.size(), 3u);
    CBCGPTabbedControlBar* tabbed = bars[0]->GetParentTabbedBar();
    ASSERT_NE(tabbed, nullptr);
    EXPECT_EQ(bars[1]->GetParentTabbedBar(), tabbed);
    CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow();
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(tabs->GetTabWnd(0), bars[0]);
    EXPECT_EQ(tabs->GetTabWnd(1), bars[1]);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(tabbed->IsDocked());
    EXPECT_EQ(tabbed->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    EXPECT_EQ(bars[2]->GetParentTabbedBar(), nullptr);
    EXPECT_TRUE(bars[2]->IsDocked());
    EXPECT_FALSE(bars[2]->IsAutoHideMode());
    EXPECT_EQ(bars[2]->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    QDockWidget* shell = ShellOf(*bars[2]);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
    SaveScreenshot(session.Window(), "noteroad_pinned_tabs_again.png");
    session.Quit();
}

namespace {

// Where a character of the note is shown in its view's viewport.
QPoint CharacterPoint(CQBTerView& view, std::size_t pos)
{
    const QRect here = view.PositionRect(pos);
    const QRect next = view.PositionRect(pos + 1);
    return QPoint((here.left() + next.left()) / 2, here.center().y());
}

// A right click at the point, as the user does it; once the menu shows, its
// entries are read and the one of the text picked (the menu is closed when
// it has none). The entries' texts, empty when no menu showed.
QStringList RightClickAndPick(CQBTerView& view, QPoint at, const QString& entry)
{
    QStringList texts;
    bool shown = false;
    const QPoint clicked = view.viewport()->mapToGlobal(at);
    testsupport::PickFromPopup(
        [&] {
            QTest::mouseClick(view.viewport(), Qt::RightButton, {}, at);
            // The window system sends the menu request with the click;
            // QTest's click on a widget does not, so the test sends it as
            // the system would.
            if (!shown) {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, clicked);
                QApplication::sendEvent(view.viewport(), &event);
            }
        },
        [&](QMenu& menu) {
            shown = true;
            // It opens at the pointer (a tall menu may be moved up to fit).
            EXPECT_EQ(menu.pos().x(), clicked.x());
            return testsupport::EntryOfText(menu, entry, texts);
        });
    // The entry picked comes as a command the window's queue holds.
    QCoreApplication::processEvents();
    return texts;
}

std::string SelectedText(CQBTerView& view)
{
    ter::CEditor* editor = view.GetEditor();
    std::size_t from = 0, to = 0;
    if (editor)
        editor->GetSelection(from, to);
    return editor ? editor->GetDocument().GetPlainText(from, to) : std::string();
}

// The note's context menu as a user meets it: a right click in the text
// shows the editor's own commands in front of the note's menu, and what is
// picked acts on the text, on the clipboard or on the item.
TEST(NoteRoadMenu, ARightClickInANoteShowsItsMenuAndThePickedEntriesAct)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    session.Pick(1);
    CNode* note = session.Current();
    QPointer<CQBTerView> view = session.EditorView(note);
    ASSERT_NE(view, nullptr);
    session.Type(*view, {"alpha beta", "gamma"});

    // On "beta": the editor's entries first, then the note's.
    const QStringList texts = RightClickAndPick(*view, CharacterPoint(*view, 7), "Select Para&graph");
    ASSERT_FALSE(texts.isEmpty()) << "no menu showed";
    EXPECT_EQ(texts.front(), "&Undo");
    for (const char* text : {"&Redo", "Cu&t", "&Copy", "&Paste", "Check &Mark", "To-Do &Level"})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains("&Accept Change")) << "no tracked change here";
    EXPECT_LT(texts.indexOf("Select Para&graph"), texts.indexOf("Cu&t"));
    ASSERT_TRUE(view);
    EXPECT_EQ(SelectedText(*view), "alpha beta");

    // Inside the selection it stays, and Copy takes it.
    QApplication::clipboard()->clear();
    RightClickAndPick(*view, CharacterPoint(*view, 2), "&Copy");
    ASSERT_TRUE(view);
    EXPECT_EQ(SelectedText(*view), "alpha beta");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "alpha beta");

    // Outside it the caret moves to the character clicked; Undo takes the
    // last of the typing back.
    const std::string typed = EngineText(*view);
    RightClickAndPick(*view, CharacterPoint(*view, 12), "&Undo");
    ASSERT_TRUE(view);
    EXPECT_EQ(SelectedText(*view), "");
    const std::string undone = EngineText(*view);
    EXPECT_NE(undone, typed);
    EXPECT_EQ(typed.rfind(undone, 0), 0u) << typed << " / " << undone;

    // An entry of the item goes to the item.
    auto* element = dynamic_cast<CElement*>(note);
    ASSERT_NE(element, nullptr);
    EXPECT_FALSE(element->IsCheckMark());
    RightClickAndPick(*view, CharacterPoint(*view, 1), "Check &Mark");
    EXPECT_TRUE(element->IsCheckMark());
    session.Quit();
}

}  // namespace

namespace {

// How the note came to be shown before the main window is maximised.
struct FollowRow {
    const char* name;
    std::vector<int> picks;   // rows picked in turn; the last one is shown
    bool ownWindow;           // the note's window is restored, not maximised
};

class NoteRoadFollows : public ::testing::TestWithParam<FollowRow> {};

// The container's client and, for a maximised note, its window: the space
// the workspace gives them, in the main window's coordinates.
QRect ClientPlace(QMainWindow& window, CWnd& wnd)
{
    QWidget* widget = uiqt::GetWidget(wnd);
    if (!widget)
        return {};
    CRect client;
    wnd.GetClientRect(&client);
    return QRect(widget->mapTo(&window, QPoint(client.left, client.top)), QSize(client.Width(), client.Height()));
}

}  // namespace

// The workspace and the shown note's window follow the main window when it
// is maximised and restored: the pane fills what the Selector leaves, the
// container fills the pane, and a maximised note covers the container
// (a restored one keeps the place the user gave it).
TEST_P(NoteRoadFollows, TheShownNoteFollowsTheMainWindowWhenItIsMaximised)
{
    const FollowRow& row = GetParam();
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    std::error_code ignored;
    std::filesystem::remove(qbxhost::GetDefaultDataFile(), ignored);   // each row its own file
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    if (row.ownWindow)
        AddNotes(session.App(), 3);
    QMainWindow& window = session.Window();
    window.resize(640, 420);
    QCoreApplication::processEvents();
    for (int pick : row.picks)
        session.Pick(pick);
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    CElementWnd* shown = container.GetActiveWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetNode(), session.Current());
    ASSERT_EQ(shown->IsMaximized(), !row.ownWindow);
    CRect placed;
    shown->GetWindowRect(&placed);
    container.ScreenToClient(&placed);

    for (const bool maximised : {true, false}) {
        SCOPED_TRACE(maximised ? "maximised" : "restored");
        const QSize before = window.size();
        if (maximised)
            window.showMaximized();
        else
            window.showNormal();
        QTest::qWait(50);
        QCoreApplication::processEvents();
        ASSERT_NE(window.size(), before) << "the main window did not change its size";
        QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
        ASSERT_NE(pane, nullptr);
        const QRect tree = PlaceIn(window, session.Tree());
        const QRect workspace = PlaceIn(window, *pane);
        // The pane reaches the right edge of the central area, as tall as the
        // Selector.
        const QRect central = PlaceIn(window, *window.centralWidget());
        EXPECT_EQ(workspace.right(), central.right());
        EXPECT_EQ(workspace.height(), tree.height());
        EXPECT_GT(workspace.width(), central.width() / 3);
        const QRect inside = ClientPlace(window, session.Pane().GetFrame());
        const QRect containerPlace = PlaceIn(window, *uiqt::GetWidget(container));
        EXPECT_EQ(containerPlace, inside);
        CRect now;
        shown->GetWindowRect(&now);
        container.ScreenToClient(&now);
        if (row.ownWindow) {
            EXPECT_EQ(now, placed);
        } else {
            CRect client;
            container.GetClientRect(&client);
            EXPECT_EQ(now.Width(), client.Width());
            EXPECT_EQ(now.Height(), client.Height());
        }
        if (maximised)
            SaveScreenshot(window, (std::string("noteroad_follows_") + row.name + ".png").c_str());
    }
    session.Quit();
}

INSTANTIATE_TEST_SUITE_P(Shown, NoteRoadFollows,
                         ::testing::Values(FollowRow{"MaximisedNote", {1}, false},
                                           FollowRow{"AfterAnotherNote", {1, 2, 1}, false},
                                           FollowRow{"RestoredNote", {4}, true}),
                         [](const ::testing::TestParamInfo<FollowRow>& info) { return std::string(info.param.name); });

namespace {

// A program of the X server's desktop, run while the loop goes on (a drag
// of xdotool is seen by the program as it happens); true when it ended well.
bool RunWhileLooping(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 20000)
        QTest::qWait(10);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The pointer pressed at from, led through the points and let go at the
// last one, by the X server's own pointer.
bool DragOnScreen(QPoint from, const std::vector<QPoint>& through)
{
    QStringList arguments = {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.2",
                             "mousedown", "1"};
    for (const QPoint& point : through)
        arguments << "sleep" << "0.1" << "mousemove" << QString::number(point.x()) << QString::number(point.y());
    arguments << "sleep" << "0.2" << "mouseup" << "1";
    const bool ok = RunWhileLooping(QStringLiteral("/usr/bin/xdotool"), arguments);
    QTest::qWait(300);
    return ok;
}

// The whole screen, as the window manager shows it, into the test's folder.
void ScreenShot(const std::string& name)
{
    const QString folder = QStringLiteral(QBX_SCREENSHOT_DIR "/desktop_pinned_bars_xvfb");
    QDir().mkpath(folder);
    EXPECT_TRUE(RunWhileLooping(QStringLiteral("/usr/bin/import"),
                                {"-window", "root", folder + "/" + QString::fromStdString(name)}))
        << name;
}

// A window manager runs on the X server (it named its window on the root).
bool WindowManagerRuns()
{
    for (int i = 0; i < 100; ++i) {
        QProcess xprop;
        xprop.start(QStringLiteral("/usr/bin/xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        if (xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id"))
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The tests run on an X server (QT_QPA_PLATFORM=xcb).
bool OnAnXServer()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") && platform && std::string(platform) == "xcb";
}

// The main window placed on the screen, shown by the window manager.
void PlaceOnTheDesktop(QMainWindow& window)
{
    window.setGeometry(120, 90, 1000, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);
}

// The application on the X server, its window manager running, and a new
// default data file with two notes.
void StartOnTheDesktop()
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_TRUE(WindowManagerRuns()) << "no window manager on the X server";
    std::error_code ignored;
    std::filesystem::remove(qbxhost::GetDefaultDataFile(), ignored);
    ASSERT_EQ(MakeTwoNotes().size(), 2u);
}

}  // namespace

// Under a real X server with a window manager (openbox): the pin command
// opens the note's floating bar with its frame inside the screen; dragged
// by its title with the pointer to the workspace's right edge it docks
// there, dragged by its title away again it floats (inside the screen);
// the pin command then gives the window back to the workspace at the size
// its maximised siblings have.
TEST(NoteRoadWindowManager, APinnedBarLiesInsideTheScreenDocksAndFloatsByItsTitleAndUnpinsToItsSize)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "needs an X server with a window manager (run under xvfb-run with openbox, QT_QPA_PLATFORM=xcb)";
    ASSERT_NO_FATAL_FAILURE(StartOnTheDesktop());
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    CSession session;
    ASSERT_TRUE(session.IsStarted());
    QMainWindow& window = session.Window();
    ASSERT_NO_FATAL_FAILURE(PlaceOnTheDesktop(window));
    session.Pick(1);
    auto* note = dynamic_cast<CElement*>(session.Current());
    ASSERT_NE(note, nullptr);
    CElementWindowContainer& container = session.Pane().GetFrame().GetContainer();
    CRect siblings;
    container.GetClientRect(&siblings);

    session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
    QTest::qWait(500);
    CElementPinupWnd* bar = PinnedBar(session);
    ASSERT_NE(bar, nullptr);
    QDockWidget* shell = ShellOf(*bar);
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell));
    QTest::qWait(300);
    const QRect screen = shell->screen()->availableGeometry();
    EXPECT_TRUE(shell->isFloating());
    EXPECT_TRUE(screen.contains(shell->frameGeometry()))
        << "frame " << shell->frameGeometry().x() << "," << shell->frameGeometry().y() << " "
        << shell->frameGeometry().width() << "x" << shell->frameGeometry().height();
    // Over the panes: the menu bar and the tool bars stay uncovered, and so
    // does the Selector beside the workspace.
    {
        const QRect frame = shell->frameGeometry();
        QWidget* central = window.centralWidget();
        ASSERT_NE(central, nullptr);
        const QRect panes(central->mapToGlobal(QPoint(0, 0)), central->size());
        EXPECT_TRUE(panes.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                           << frame.height() << " over panes at " << panes.x() << "," << panes.y()
                                           << " " << panes.width() << "x" << panes.height();
        const QRect tree(session.Tree().mapToGlobal(QPoint(0, 0)), session.Tree().size());
        EXPECT_FALSE(frame.intersects(tree)) << "the bar covers the Selector";
    }
    ScreenShot("floating.png");

    // By its title to the right edge of the workspace: docked there.
    QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
    ASSERT_NE(pane, nullptr);
    const QPoint rightEdge = pane->mapToGlobal(QPoint(pane->width() - 3, pane->height() / 2));
    const QPoint grip = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
    ASSERT_TRUE(DragOnScreen(grip, {grip + QPoint(30, 20), rightEdge - QPoint(60, 0), rightEdge - QPoint(10, 0), rightEdge}));
    EXPECT_FALSE(shell->isFloating());
    EXPECT_EQ(window.dockWidgetArea(shell), Qt::RightDockWidgetArea);
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
    ExpectPanesBeside(session, *bar);
    ScreenShot("docked.png");

    // By its title away from the edges: floating again, inside the screen.
    const QPoint title = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
    // Let go where the whole bar fits on the screen.
    const QPoint away(screen.left() + screen.width() / 2, screen.top() + 60);
    ASSERT_TRUE(DragOnScreen(title, {title - QPoint(40, 0), title - QPoint(120, -20), away}));
    EXPECT_TRUE(shell->isFloating());
    EXPECT_EQ(note->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
    EXPECT_TRUE(screen.contains(shell->frameGeometry()));
    ScreenShot("floating_again.png");

    // The pin command takes it back: at its siblings' size in the workspace.
    ASSERT_EQ(session.Current(), note);
    session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
    QTest::qWait(500);
    EXPECT_TRUE(container.GetPinnedWindows().empty());
    CElementWnd* back = container.FindChildWindow(note);
    ASSERT_NE(back, nullptr);
    CRect now;
    back->GetWindowRect(&now);
    container.ScreenToClient(&now);
    EXPECT_EQ(now.Width(), siblings.Width());
    EXPECT_EQ(now.Height(), siblings.Height());
    ScreenShot("unpinned.png");
    session.Quit();
}

namespace {

// The pinned bar of the note with that caption, else null.
CElementPinupWnd* PinnedBarOf(CSession& session, const std::string& caption)
{
    for (CElementWnd* wnd : session.Pane().GetFrame().GetContainer().GetPinnedWindows()) {
        if (CElement* element = wnd->GetElement(); element && element->GetCaption() == caption)
            return dynamic_cast<CElementPinupWnd*>(wnd->GetParent());
    }
    return nullptr;
}

// The shell of a tabbed bar (its widget's parent while docked or floating).
QDockWidget* TabbedShellOf(CBCGPTabbedControlBar& tabbed)
{
    QWidget* widget = uiqt::GetWidget(tabbed);
    return widget ? qobject_cast<QDockWidget*>(widget->parentWidget()) : nullptr;
}

// Where the title of a shell is taken hold of, on the screen.
QPoint TitleGrip(QDockWidget& shell)
{
    return shell.mapToGlobal(QPoint(shell.width() / 3, 6));
}

// The texts of the menu a right click of the X server's pointer opens on
// the shell's title.
QStringList MenuOfRightClick(QDockWidget& shell)
{
    QStringList texts;
    const QPoint at = TitleGrip(shell);
    const bool shown = testsupport::WithPopup(
        [&] {
            RunWhileLooping(QStringLiteral("/usr/bin/xdotool"),
                            {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click",
                             "3"});
        },
        [&](QMenu& menu) {
            for (QAction* action : menu.actions())
                texts << action->text();
        });
    EXPECT_TRUE(shown) << "no menu opened on the title";
    return texts;
}

// The row of tab labels lies inside the tabbed bar as it shows on the
// screen (its bottom, where the labels are, within the docked bar).
void ExpectTabRowInside(CBCGPTabbedControlBar& tabbed)
{
    QWidget* bar = uiqt::GetWidget(tabbed);
    QWidget* row = uiqt::GetWidget(*tabbed.GetUnderlinedWindow());
    ASSERT_TRUE(bar && row);
    const QRect placed(row->mapTo(bar, QPoint(0, 0)), row->size());
    EXPECT_TRUE(bar->rect().contains(placed))
        << "tab row " << placed.y() << "+" << placed.height() << " in a bar of " << bar->height();
    EXPECT_EQ(placed.bottom(), bar->rect().bottom()) << "the labels lie at the bar's foot";
    // The shown tab's item window fills the tab row above its labels.
    CBCGPTabWnd& tabs = *tabbed.GetUnderlinedWindow();
    auto* shown = dynamic_cast<CElementPinupWnd*>(tabs.GetTabWnd(tabs.GetActiveTab()));
    ASSERT_TRUE(shown && shown->GetElementWnd());
    QWidget* item = uiqt::GetWidget(*shown->GetElementWnd());
    ASSERT_NE(item, nullptr);
    const QRect filled(item->mapTo(row, QPoint(0, 0)), item->size());
    EXPECT_EQ(filled, QRect(0, 0, row->width(), row->height() - CBCGPTabWnd::kTabHeight))
        << "item window " << filled.width() << "x" << filled.height() << " in a tab row of " << row->width() << "x"
        << row->height();
}

// Clicks with the X server's pointer the place of the index's label in the
// tab row.
bool ClickTabLabel(CBCGPTabWnd& tabs, int index)
{
    QWidget* row = uiqt::GetWidget(tabs);
    if (!row || tabs.GetTabsNum() == 0)
        return false;
    const int width = row->width() / tabs.GetTabsNum();
    const QPoint at = row->mapToGlobal(QPoint(index * width + width / 2, row->height() - CBCGPTabWnd::kTabHeight / 2));
    return RunWhileLooping(QStringLiteral("/usr/bin/xdotool"), {"mousemove", QString::number(at.x()),
                                                                QString::number(at.y()), "sleep", "0.2", "click", "1"});
}

}  // namespace

// Under a real window manager: two pinned notes, the first docked at the
// right edge by a drag of its title; the second, floating, dragged onto
// the middle of the first becomes its tab, and the menu of their tabbed bar
// offers no "Hide". The tabbed bar dragged away floats, dragged back to
// the edge docks again; the first tab is clicked. The next start finds the
// two as tabs of one bar docked at the right edge, the first shown.
TEST(NoteRoadWindowManager, APinnedBarDroppedOntoAnotherIsItsTabAndTheTabbedBarFloatsDocksAndComesBack)
{
    if (!OnAnXServer())
        GTEST_SKIP() << "needs an X server with a window manager (run under xvfb-run with openbox, QT_QPA_PLATFORM=xcb)";
    ASSERT_NO_FATAL_FAILURE(StartOnTheDesktop());
    const std::string file = qbxhost::GetDefaultDataFile();
    {
        uiqt::CQtFace face;
        ui::CScopedHeadlessPrompt prompt;
        CSession session;
        ASSERT_TRUE(session.IsStarted());
        QMainWindow& window = session.Window();
        ASSERT_NO_FATAL_FAILURE(PlaceOnTheDesktop(window));
        // Pins the row's note: its bar, floating and shown, else null.
        auto pin = [&](int row, const char* caption) -> CElementPinupWnd* {
            session.Pick(row);
            session.App().GetMainFrame()->SendMessage(WM_COMMAND, quillbox::ID_PIN_CURRENT_ITEM);
            QTest::qWait(500);
            CElementPinupWnd* bar = PinnedBarOf(session, caption);
            QDockWidget* shell = bar ? ShellOf(*bar) : nullptr;
            if (!shell || !QTest::qWaitForWindowExposed(shell))
                return nullptr;
            QTest::qWait(300);
            return shell->isFloating() ? bar : nullptr;
        };
        CElementPinupWnd* first = pin(1, "Erste");
        ASSERT_NE(first, nullptr);
        QDockWidget* firstShell = ShellOf(*first);
        QWidget* pane = uiqt::GetWidget(session.Pane().GetFrame());
        ASSERT_NE(pane, nullptr);
        const QPoint rightEdge = pane->mapToGlobal(QPoint(pane->width() - 3, pane->height() / 2));
        const QPoint grip = TitleGrip(*firstShell);
        ASSERT_TRUE(DragOnScreen(grip, {grip + QPoint(30, 20), rightEdge - QPoint(60, 0), rightEdge - QPoint(10, 0),
                                        rightEdge}));
        ASSERT_TRUE(first->IsDocked() && !firstShell->isFloating());
        ASSERT_EQ(window.dockWidgetArea(firstShell), Qt::RightDockWidgetArea);
        CElementPinupWnd* second = pin(2, "Zweite");
        ASSERT_NE(second, nullptr);
        QDockWidget* secondShell = ShellOf(*second);
        ScreenShot("tabs_first_docked.png");

        // The second onto the middle of the first: tabs of one bar there.
        const QPoint middle = firstShell->mapToGlobal(firstShell->rect().center());
        const QPoint from = TitleGrip(*secondShell);
        ASSERT_TRUE(DragOnScreen(from, {from + QPoint(20, 10), middle - QPoint(60, 0), middle - QPoint(10, 0), middle}));
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return second->GetParentTabbedBar() != nullptr; }))
            << "the dropped bar is no tab";
        CBCGPTabbedControlBar* tabbed = first->GetParentTabbedBar();
        ASSERT_EQ(tabbed, second->GetParentTabbedBar());
        CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow();
        ASSERT_EQ(tabs->GetTabsNum(), 2);
        EXPECT_EQ(tabs->GetTabWnd(0), first);
        EXPECT_EQ(tabs->GetTabWnd(tabs->GetActiveTab()), second) << "the dropped bar is shown";
        QCoreApplication::processEvents();
        QDockWidget* tabbedShell = TabbedShellOf(*tabbed);
        ASSERT_NE(tabbedShell, nullptr);
        EXPECT_EQ(window.dockWidgetArea(tabbedShell), Qt::RightDockWidgetArea);
        EXPECT_TRUE(window.tabifiedDockWidgets(tabbedShell).isEmpty()) << "no tabs of Qt's are left";
        CElement* firstNote = first->GetElementWnd()->GetElement();
        CElement* secondNote = second->GetElementWnd()->GetElement();
        EXPECT_TRUE(firstNote->GetViewData().IsPinupTab());
        EXPECT_EQ(secondNote->GetViewData().GetPinupTabGroup(), firstNote->GetViewData().GetPinupTabGroup());
        EXPECT_EQ(secondNote->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
        ExpectTabRowInside(*tabbed);
        ScreenShot("tabs_dropped.png");

        const QStringList menu = MenuOfRightClick(*tabbedShell);
        EXPECT_TRUE(menu.contains(QStringLiteral("Doc&king"))) << menu.join(',').toStdString();
        EXPECT_FALSE(menu.contains(QStringLiteral("&Hide"))) << menu.join(',').toStdString();

        // Away from the edges it floats, the tabs with it.
        const QPoint title = TitleGrip(*tabbedShell);
        const QRect screen = tabbedShell->screen()->availableGeometry();
        const QPoint away(screen.left() + screen.width() / 3, screen.top() + 80);
        ASSERT_TRUE(DragOnScreen(title, {title - QPoint(40, 0), title - QPoint(160, -20), away}));
        EXPECT_TRUE(tabbed->IsFloating());
        EXPECT_TRUE(tabbedShell->isFloating());
        EXPECT_EQ(firstNote->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
        EXPECT_EQ(secondNote->GetViewData().GetPinupModeState(), CElementPinupWnd::kFloating);
        ScreenShot("tabs_floating.png");

        // Back to the right edge: docked there again.
        const QPoint held = TitleGrip(*tabbedShell);
        const QPoint edge = pane->mapToGlobal(QPoint(pane->width() - 3, pane->height() / 2));
        ASSERT_TRUE(DragOnScreen(held, {held + QPoint(30, 20), edge - QPoint(60, 0), edge - QPoint(10, 0), edge}));
        EXPECT_TRUE(tabbed->IsDocked());
        EXPECT_FALSE(tabbedShell->isFloating());
        EXPECT_EQ(window.dockWidgetArea(tabbedShell), Qt::RightDockWidgetArea);
        EXPECT_EQ(firstNote->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);
        EXPECT_EQ(secondNote->GetViewData().GetPinupModeState(), CElementPinupWnd::kDocked);

        // The first tab clicked in the tab row is shown.
        ExpectTabRowInside(*tabbed);
        ASSERT_TRUE(ClickTabLabel(*tabs, 0));
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return tabs->GetActiveTab() == 0; })) << "the first tab is not shown";
        EXPECT_TRUE(firstNote->GetViewData().IsPinupTabActive());
        EXPECT_FALSE(secondNote->GetViewData().IsPinupTabActive());
        ScreenShot("tabs_docked_again.png");
        session.Quit();
    }
    ExpectAgainPasses(file, "DISABLED_TheDroppedTabsAreDockedAtTheRightEdgeTheFirstShown", true);
    // The file with its tabs stays whole for the command line.
    const std::string checked = RunProgram({QBX_PROGRAM, "check", file});
    EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
    const std::string tree = RunProgram({QBX_PROGRAM, "tree", file});
    EXPECT_EQ(tree.rfind("0:", 0), 0u) << tree;
    EXPECT_NE(tree.find("Erste"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Zweite"), std::string::npos) << tree;
}

TEST_F(NoteRoadAgain, DISABLED_TheDroppedTabsAreDockedAtTheRightEdgeTheFirstShown)
{
    ASSERT_TRUE(Started());
    QTest::qWait(500);
    CElementPinupWnd* first = PinnedBarOf(session, "Erste");
    CElementPinupWnd* second = PinnedBarOf(session, "Zweite");
    ASSERT_TRUE(first && second);
    CBCGPTabbedControlBar* tabbed = first->GetParentTabbedBar();
    ASSERT_NE(tabbed, nullptr);
    EXPECT_EQ(second->GetParentTabbedBar(), tabbed);
    CBCGPTabWnd* tabs = tabbed->GetUnderlinedWindow();
    ASSERT_EQ(tabs->GetTabsNum(), 2);
    EXPECT_EQ(tabs->GetTabWnd(0), first);
    EXPECT_EQ(tabs->GetTabWnd(1), second);
    EXPECT_EQ(tabs->GetActiveTab(), 0);
    EXPECT_TRUE(tabbed->IsDocked());
    EXPECT_EQ(tabbed->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    QDockWidget* shell = TabbedShellOf(*tabbed);
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->isFloating());
    EXPECT_TRUE(shell->isVisible());
    EXPECT_EQ(session.Window().dockWidgetArea(shell), Qt::RightDockWidgetArea);
    EXPECT_TRUE(uiqt::GetWidget(*first)->isVisible()) << "the shown tab is drawn";
    EXPECT_FALSE(uiqt::GetWidget(*second)->isVisible());
    ExpectTabRowInside(*tabbed);
    ScreenShot("tabs_after_restart.png");
    // The second label, where it shows on the screen, shows the second tab.
    ASSERT_TRUE(ClickTabLabel(*tabs, 1));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return tabs->GetActiveTab() == 1; })) << "the second tab is not shown";
    EXPECT_TRUE(uiqt::GetWidget(*second)->isVisible());
    session.Quit();
}
