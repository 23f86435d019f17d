// For the road tests of the desktop program: qbx run for its answer, and a
// fixture that makes the data with qbx first (MakeData), then starts the
// desktop program offscreen or on an X server, shows its main window and
// quits it as the user does. Include after defining QBX_PROGRAM.
#pragma once

#include "host/common/HostOptions.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

// qbx's output after its exit code, without the last line ends; a failed
// run fails the test.
inline std::string Qbx(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    std::string text = out.substr(out.find(':') + 1);
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

// The default data file made anew by qbx (one a test before goes); its path.
inline std::string NewDefaultDataFile()
{
    const std::string file = qbxhost::GetDefaultDataFile();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::filesystem::remove(file);
    Qbx({"new", file});
    return file;
}

class DesktopRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // The data the program opens, made before it starts; an identifier
    // the test keeps (m_sItem).
    virtual std::string MakeData() = 0;
    void SetUp() override
    {
        m_sItem = MakeData();
        ASSERT_FALSE(m_sItem.empty());
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        // Under an X server without a window manager nobody activates it.
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_bQuit)
            return;
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() { return m_app.GetMainFrame(); }
    // The item of the identifier in the open data file, null when none.
    CNode* Item(const std::string& id) { return m_app.GetDataFile()->GetDocument().GetNodeByID(CQBXID(id), true, true); }
    // Exit as the user picks it: the data file is saved and closed.
    void Quit()
    {
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_app.ExitInstance();
        m_bQuit = true;
    }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
    std::string m_sItem;
    bool m_bQuit = false;
};

}  // namespace hosttest
