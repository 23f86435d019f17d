// The desktop helpers offscreen: the servers' classes come with quillbox's
// start, Tools > Stopwatch shows the stopwatch (once, however often asked)
// and Dialer the dialler,
// and Help > Check for Updates tells the user what the check found, or that
// no address is set.
#include "host/common/HostOptions.h"
#include "host/quillbox/DesktopTools.h"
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
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;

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
    EXPECT_EQ(Shown("Timer").size(), 1u);
    Run(quillbox::ID_TOOLS_STOPWATCH);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown("Timer").size(), 1u);
}

TEST_F(ToolsMenu, TheDialerShows)
{
    Start();
    Run(quillbox::ID_TOOLS_DIALER);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown("Dialer").size(), 1u);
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

}  // namespace
