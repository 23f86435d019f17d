// The desktop helpers offscreen: the servers' classes come with quillbox's
// start, Tools > Stopwatch shows the stopwatch (once, however often asked)
// and Dialer the dialler,
// and Help > Check for Updates tells the user what the check found, or that
// no address is set.
#include "host/common/HostOptions.h"
#include "host/quillbox/DesktopTools.h"
#include "host/quillbox/FindDataFilesDlg.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "plaintools/ProgramFolders.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "servers/alertbox/ISpecWarnings.h"
#include "servers/seeker/MountTable.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMainWindow>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;

// Offscreen and on an X server, each run's own pictures.
void SaveScreenshot(QWidget& widget, const char* name)
{
    const std::string prefix = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" ? "tools_" : "tools_x11_";
    EXPECT_TRUE(hosttest::SaveScreenshot(widget, QBX_SCREENSHOT_DIR, (prefix + name).c_str()));
}

// The dark pixels of a picture.
int InkIn(const QImage& picture)
{
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
    return ink;
}

const char* const kProgIds[] = {"Stopwatch.QuillboxTimer", "Ringer.DialerMgr", "Seeker.FileFinder",
                                "AlertBox.SpecWarnings", "PatchWatch.UpdateMgr"};

class ToolsMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        ASSERT_EQ(MakeDataFile(qbxhost::GetDefaultDataFile()).rfind("0:", 0), 0u);
    }
    void TearDown() override
    {
        if (!m_pApp)
            return;
        m_pApp->ExitInstance();
        m_pApp.reset();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    void Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->show();
        QCoreApplication::processEvents();
    }
    void Run(UINT id)
    {
        QAction* action = ActionOf(m_pWindow, id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, id));
        action->trigger();
    }
    std::vector<QWidget*> Shown(const QString& title) const
    {
        std::vector<QWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == title)
                found.push_back(widget);
        return found;
    }
    // The message boxes shown, after the loop has had its time (a minute at
    // most) to show the first one.
    std::vector<std::string> BoxesAfterWaiting()
    {
        wintypes::PumpUntil(
            [&] {
                QCoreApplication::processEvents();
                return !hosttest::MessageBoxTexts(prompt).empty();
            },
            60000);
        return hosttest::MessageBoxTexts(prompt);
    }

    QWidget* PopUpWarning(CComPtr<ISpecWarnings>& warnings, const char* warning);

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(ToolsMenu, TheServersComeWithTheStart)
{
    CLSID clsid{};
    for (const char* progId : kProgIds)
        EXPECT_NE(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
    Start();
    for (const char* progId : kProgIds)
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << progId;
    // With the update check at the start off, nothing opened libcurl.
    EXPECT_FALSE(testsupport::IsLoaded("libcurl")) << "a start without an update check";
}

TEST_F(ToolsMenu, TheStopwatchShowsOnce)
{
    Start();
    Run(quillbox::ID_TOOLS_STOPWATCH);
    QCoreApplication::processEvents();
    ASSERT_EQ(Shown("Timer").size(), 1u);
    Run(quillbox::ID_TOOLS_STOPWATCH);
    QCoreApplication::processEvents();
    const std::vector<QWidget*> shown = Shown("Timer");
    ASSERT_EQ(shown.size(), 1u);
    const QImage picture = shown[0]->grab().toImage();
    EXPECT_GT(InkIn(picture), 50) << "the time and the buttons are drawn";
    // The whole time fits across its display, whatever font the desktop
    // gives the dialog.
    QLabel* display = nullptr;
    for (QLabel* label : shown[0]->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral(" : ")))
            display = label;
    ASSERT_NE(display, nullptr);
    EXPECT_LE(QFontMetrics(display->font()).horizontalAdvance(display->text()), display->contentsRect().width())
        << display->text().toStdString() << " in " << display->contentsRect().width() << " pixels";
    SaveScreenshot(*shown[0], "stopwatch.png");
}

// A warning's pop-up of the warnings server, once it is all out; null when
// none came.
QWidget* ToolsMenu::PopUpWarning(CComPtr<ISpecWarnings>& warnings, const char* warning)
{
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID("AlertBox.SpecWarnings", &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISpecWarnings,
                               reinterpret_cast<void**>(&warnings)),
              S_OK);
    if (!warnings)
        return nullptr;
    BSTR caption = SysAllocStringUtf8("Quillbox warning");
    warnings->put_WarningCaption(caption);
    SysFreeString(caption);
    EXPECT_EQ(warnings->put_MainWindow(m_pApp->GetMainFrame()->GetSafeHwnd()), S_OK);
    BSTR text = SysAllocStringUtf8(warning);
    warnings->AddWarning(text, 1);
    SysFreeString(text);
    QWidget* popup = nullptr;
    wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            const std::vector<QWidget*> shown = Shown("Quillbox warning");
            popup = shown.empty() ? nullptr : shown[0];
            return popup != nullptr;
        },
        10000);
    if (!popup)
        return nullptr;
    int height = 0;
    wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            const bool still = popup->height() == height && height > 30;
            height = popup->height();
            return still;
        },
        3000);
    return popup;
}

TEST_F(ToolsMenu, AWarningSlidesInWithoutTakingTheFocus)
{
    Start();
    m_pWindow->activateWindow();
    QCoreApplication::processEvents();
    CComPtr<ISpecWarnings> warnings;
    QWidget* popup = PopUpWarning(warnings, "The backup folder <b>cannot</b> be written.");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    // The offscreen platform activates every window it shows; an X server
    // leaves the focus where it was.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen") {
        EXPECT_FALSE(popup->isActiveWindow());
    }
    const QImage picture = popup->grab().toImage();
    int background = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            background += picture.pixelColor(x, y) == QColor(228, 244, 255) ? 1 : 0;
    EXPECT_GT(background, picture.width() * picture.height() / 2);
    EXPECT_GT(InkIn(picture), 50) << "the text is drawn";
    SaveScreenshot(*popup, "warning.png");
    warnings.Release();
}

// On an X server, moved by the pointer as a user moves it: the text is
// underlined while the pointer rests on the pop-up and plain once it has
// left; dragged elsewhere (a window move the program did not make), the
// pop-up slides back into its bottom edge there, not in the corner.
TEST_F(ToolsMenu, AWarningAnswersThePointerAndStaysWhereItIsMoved)
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen")
        GTEST_SKIP() << "needs an X server's pointer and window moves";
    Start();
    CComPtr<ISpecWarnings> warnings;
    QWidget* popup = PopUpWarning(warnings, "Automatic save failed");
    ASSERT_NE(popup, nullptr);
    const auto xdotool = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/xdotool");
        EXPECT_EQ(testsupport::RunProcess(arguments), 0) << arguments[1];
    };
    const auto ink = [&] {
        QCoreApplication::processEvents();
        return InkIn(popup->grab().toImage());
    };
    const int plain = ink();
    const QPoint middle = popup->mapToGlobal(popup->rect().center());
    xdotool({"mousemove", std::to_string(middle.x()), std::to_string(middle.y())});
    EXPECT_TRUE(wintypes::PumpUntil([&] { return ink() > plain; }, 2000)) << "underlined under the pointer";
    xdotool({"mousemove", "0", "0"});
    EXPECT_TRUE(wintypes::PumpUntil([&] { return ink() == plain; }, 2000)) << "plain once the pointer left";

    const int height = popup->height();
    xdotool({"windowmove", std::to_string(popup->winId()), "200", "150"});
    EXPECT_TRUE(wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            return popup->pos() == QPoint(200, 150);
        },
        2000));
    // Past its display time it sinks into its bottom edge where it stands.
    ASSERT_TRUE(wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            return Shown("Quillbox warning").empty() || popup->height() < height - 4;
        },
        8000));
    ASSERT_FALSE(Shown("Quillbox warning").empty());
    EXPECT_EQ(popup->x(), 200);
    EXPECT_EQ(popup->geometry().bottom(), 150 + height - 1);
    warnings.Release();
}

TEST_F(ToolsMenu, TheDialerShows)
{
    Start();
    Run(quillbox::ID_TOOLS_DIALER);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown("Dialer").size(), 1u);
}

TEST_F(ToolsMenu, FindDataFilesListsBothGenerationsAndOpensThePickedOne)
{
    const std::string disk = testsupport::MakeTempFolder("disk");
    std::filesystem::create_directories(disk + "/old/deeper");
    const std::string current = disk + "/found.wd3";
    ASSERT_EQ(MakeDataFile(current).rfind("0:", 0), 0u);
    testsupport::WriteFile(disk + "/old/deeper/earlier.WD2", "QBX WD2.00");
    testsupport::WriteFile(disk + "/old/notes.txt", "no");
    std::filesystem::create_symlink(current, disk + "/old/link.wd3");
    seeker::SetMountTableSource([disk] {
        return std::vector<seeker::CMountEntry>{{"/dev/sdz1", disk, "ext4", false}, {"server:/x", "/", "nfs4", false}};
    });
    Start();
    std::vector<std::string> found;
    std::string status;
    prompt.QueueDialogScript([&](CDialog& shown) {
        auto& dialog = dynamic_cast<quillbox::CFindDataFilesDlg&>(shown);
        wintypes::PumpUntil([&] { return dialog.IsFinished(); }, 60000);
        found = dialog.GetFound();
        status = dialog.GetDlgItemText(quillbox::CFindDataFilesDlg::kStatusId);
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(quillbox::CFindDataFilesDlg::kListId));
        for (int row = 0; list && row < list->GetCount(); ++row) {
            std::string text;
            list->GetText(row, text);
            if (text == current)
                list->SetCurSel(row);
        }
        return IDOK;
    });
    Run(quillbox::ID_FILE_FIND_DATA_FILES);
    seeker::SetMountTableSource(nullptr);
    EXPECT_EQ(found, (std::vector<std::string>{current, disk + "/old/deeper/earlier.WD2"}));
    EXPECT_EQ(status, "2 data files found.");
    EXPECT_EQ(m_pApp->GetDataFilePath(), current);
}

TEST_F(ToolsMenu, NoUpdateAddressIsTold)
{
    Start();
    Run(quillbox::ID_HELP_CHECK_UPDATES);
    const std::vector<std::string> boxes = hosttest::MessageBoxTexts(prompt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("UpdatesAddress"), std::string::npos) << boxes[0];
}

TEST_F(ToolsMenu, AFailedCheckIsTold)
{
    {
        std::filesystem::create_directories(GetAssertFileDirectory());
        qbxhost::CHostOptions options;
        // Plain http is refused before anything is sent.
        options.SetString("Update", "UpdatesAddress", "http://127.0.0.1:9/updates");
        ASSERT_TRUE(options.Save());
    }
    Start();
    Run(quillbox::ID_HELP_CHECK_UPDATES);
    const std::vector<std::string> boxes = BoxesAfterWaiting();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("The update check failed: ", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("http"), std::string::npos) << boxes[0];
    EXPECT_TRUE(testsupport::IsLoaded("libcurl"));
}

TEST_F(ToolsMenu, TheCheckAtTheStartSpeaksOnlyOfANewerVersion)
{
    {
        std::filesystem::create_directories(GetAssertFileDirectory());
        qbxhost::CHostOptions options;
        options.SetBool("Update", "CheckUpdatesOnStart", true);
        options.SetString("Update", "UpdatesAddress", "http://127.0.0.1:9/updates");
        ASSERT_TRUE(options.Save());
    }
    Start();
    wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            return !m_pApp->GetMainFrame()->GetDesktopTools()->GetLastUpdateText().empty();
        },
        60000);
    EXPECT_EQ(m_pApp->GetMainFrame()->GetDesktopTools()->GetLastUpdateText().rfind("The update check failed: ", 0), 0u);
    EXPECT_TRUE(hosttest::MessageBoxTexts(prompt).empty());
    EXPECT_TRUE(testsupport::IsLoaded("libcurl"));
}

// The wall clock as the settings keep the last check: seconds since 1970.
long SecondsNow()
{
    return static_cast<long>(std::time(nullptr));
}

struct PeriodRow {
    const char* name;
    long period;        // "AutoUpdatePeriod", 0: not set
    long lastAgo;       // seconds before now of "LastCheckForUpdate", 0: not set
    bool checks;
};

class ToolsMenuPeriod : public ToolsMenu, public ::testing::WithParamInterface<PeriodRow> {};

// The check at the start comes once in its period of days, a week unless
// set; a last check that lies ahead (the clock set back) holds nothing off.
TEST_P(ToolsMenuPeriod, TheCheckAtTheStartComesOnceInItsPeriod)
{
    const PeriodRow& row = GetParam();
    const long last = row.lastAgo ? SecondsNow() - row.lastAgo : 0L;
    {
        std::filesystem::create_directories(GetAssertFileDirectory());
        qbxhost::CHostOptions options;
        options.SetBool("Update", "CheckUpdatesOnStart", true);
        options.SetString("Update", "UpdatesAddress", "http://127.0.0.1:9/updates");
        if (row.period)
            options.SetInt("Update", "AutoUpdatePeriod", row.period);
        if (row.lastAgo)
            options.SetInt("Update", "LastCheckForUpdate", last);
        ASSERT_TRUE(options.Save());
    }
    Start();
    const auto told = [&] { return m_pApp->GetMainFrame()->GetDesktopTools()->GetLastUpdateText(); };
    wintypes::PumpUntil(
        [&] {
            QCoreApplication::processEvents();
            return !told().empty();
        },
        row.checks ? 60000 : 500);
    EXPECT_EQ(!told().empty(), row.checks) << told();
    EXPECT_EQ(testsupport::IsLoaded("libcurl"), row.checks);
    // A check that failed is tried again at the next start: nothing kept.
    EXPECT_EQ(qbxhost::CHostOptions().GetNumber("Update", "LastCheckForUpdate"), last);
}

constexpr long kDay = 24L * 60 * 60;

INSTANTIATE_TEST_SUITE_P(Rows, ToolsMenuPeriod,
                         ::testing::Values(PeriodRow{"NeverChecked", 0, 0, true},
                                           PeriodRow{"TwoDaysAgoOfAWeek", 0, 2 * kDay, false},
                                           PeriodRow{"EightDaysAgoOfAWeek", 0, 8 * kDay, true},
                                           PeriodRow{"TwoDaysAgoOfOneDay", 1, 2 * kDay, true},
                                           PeriodRow{"TwoDaysAgoOfThree", 3, 2 * kDay, false},
                                           PeriodRow{"AheadOfNow", 0, -3 * kDay, true}),
                         [](const ::testing::TestParamInfo<PeriodRow>& info) { return std::string(info.param.name); });

// A check that got its answer is kept as the last one, whatever it found.
TEST_F(ToolsMenu, ACheckThatGotItsAnswerIsKeptAsTheLast)
{
    Start();
    const long before = SecondsNow();
    // The update server's answer, as its sink hands it to the frame: no
    // newer version.
    static const UINT checked = RegisterWindowMessage("QuillboxUpdateChecked");
    SendMessage(m_pApp->GetMainFrame()->GetSafeHwnd(), checked, 0, reinterpret_cast<LPARAM>(new std::string()));
    const long kept = qbxhost::CHostOptions().GetNumber("Update", "LastCheckForUpdate");
    EXPECT_GE(kept, before);
    EXPECT_LE(kept, SecondsNow());
    EXPECT_EQ(hosttest::MessageBoxTexts(prompt), std::vector<std::string>{"This is the newest version of Quillbox."});
}

}  // namespace
