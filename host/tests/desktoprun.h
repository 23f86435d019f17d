// For the desktop tests: the program on a new default data file of notes
// made by qbx, its main window shown and active offscreen, and its end
// through File > Exit with the loop it runs then.
#pragma once

#include "host/common/HostOptions.h"
#include "host/quillbox/MainFrame.h"
#include "selector/SelectorWidget.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtpeer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

#ifdef QBX_PROGRAM
class CDesktopRun {
public:
    // A note of the text for each caption, in that order under the file's
    // row. Check HasFatalFailure() after it.
    void Start(const std::vector<std::string>& captions, const std::string& text)
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        const std::string file = qbxhost::GetDefaultDataFile();
        // Tests run one after another in one process too: each starts on a
        // new file.
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ignored);
        ASSERT_EQ(MakeDataFile(file).rfind("0:", 0), 0u);
        for (const std::string& caption : captions) {
            const std::string added =
                RunProgram({QBX_PROGRAM, "add", file, "--kind", "note", "--caption", caption, "--text", text});
            ASSERT_EQ(added.rfind("0:", 0), 0u) << added;
        }
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pApp->GetMainFrame()->ShowDataFile();
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        m_pWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWindow));
    }
    void Stop()
    {
        if (!m_pWindow)
            return;
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_pApp->ExitInstance();
        m_pWindow = nullptr;
    }
    quillbox::CQuillboxApp& App() { return *m_pApp; }
    QMainWindow* Window() const { return m_pWindow; }
    CSelectorWidget& Tree() { return *m_pApp->GetMainFrame()->GetItemTree(); }

private:
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
};
#endif

}  // namespace hosttest
