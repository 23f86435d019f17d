// A delivery made by qbx, opened in the desktop program offscreen in its
// window: the user types a first name and notes, picks Wait with hours,
// moves the priority slider, ticks a switch and picks a confirmation mode;
// after quitting, a fresh qbx reads every change back from the data file.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "itempanes/DeliveryWnd.h"
#include "itempanes/ElementFrame.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QtTest/QTest>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;
using hosttest::TypeKeys;

std::string Qbx(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{QBX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = RunProgram(argv);
    EXPECT_EQ(out.rfind("0:", 0), 0u) << out;
    std::string text = out.substr(out.find(':') + 1);
    text.erase(text.find_last_not_of("\r\n") + 1);
    return text;
}

class DeliveryRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        m_sFile = qbxhost::GetDefaultDataFile();
        std::filesystem::create_directories(std::filesystem::path(m_sFile).parent_path());
        // Each test its own file.
        std::filesystem::remove(m_sFile);
        Qbx({"new", m_sFile});
        m_sDelivery = Qbx({"add", m_sFile, "--kind", "delivery", "--caption", "Ann Smith"});
        ASSERT_FALSE(m_sDelivery.empty());
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 700);
        m_pWindow->show();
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
    CDeliveryNode* Delivery()
    {
        CNode* node = m_app.GetDataFile()->GetDocument().GetNodeByID(CQBXID(m_sDelivery), true, true);
        return dynamic_cast<CDeliveryNode*>(node);
    }
    CDeliveryWnd* Window()
    {
        CDeliveryNode* delivery = Delivery();
        quillbox::CMainFrame* frame = m_app.GetMainFrame();
        return delivery ? dynamic_cast<CDeliveryWnd*>(frame->GetItemPane()->GetFrame().GetElementWnd(*delivery))
                        : nullptr;
    }
    template <class Widget>
    Widget* Control(UINT id)
    {
        CWnd* control = Window()->GetDlgItem(id);
        return control ? qobject_cast<Widget*>(uiqt::GetWidget(*control)) : nullptr;
    }
    void Click(UINT id)
    {
        auto* button = Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QCoreApplication::processEvents();
    }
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
    std::string m_sFile, m_sDelivery;
    bool m_bQuit = false;
};

TEST_F(DeliveryRoad, WhatIsChangedInTheWindowIsReadBackByAFreshQbx)
{
    ASSERT_NE(Delivery(), nullptr);
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(Delivery()->GetID()));
    QCoreApplication::processEvents();
    CDeliveryWnd* wnd = Window();
    ASSERT_NE(wnd, nullptr) << "the delivery opens in its window";
    ASSERT_NE(uiqt::GetWidget(*wnd), nullptr);

    auto* first = Control<QLineEdit>(CDeliveryWnd::ID_FIRST_NAME);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), "Ann");
    EXPECT_EQ(Control<QLineEdit>(CDeliveryWnd::ID_LAST_NAME)->text(), "Smith");
    first->setFocus();
    first->end(false);
    TypeKeys(*first, "e");
    auto* notes = Control<QPlainTextEdit>(CDeliveryWnd::ID_NOTES);
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    TypeKeys(*notes, "Phone 0123");
    auto* address = Control<QLineEdit>(CDeliveryWnd::ID_DEFAULT_ADDRESS);
    ASSERT_NE(address, nullptr);
    address->setFocus();
    TypeKeys(*address, "ann@example.org");
    EXPECT_EQ(Delivery()->GetDefaultAddress(), nullptr) << "the address is stored when it is left";

    Click(CDeliveryWnd::ID_WAIT);
    auto* hours = Control<QLineEdit>(CDeliveryWnd::ID_HOURS);
    ASSERT_NE(hours, nullptr);
    EXPECT_TRUE(hours->isEnabled()) << "Wait enables its hours";
    hours->setFocus();
    TypeKeys(*hours, "5");
    Click(CDeliveryWnd::ID_REMOVE_LINES);

    auto* slider = Control<QSlider>(CDeliveryWnd::ID_PRIORITY);
    ASSERT_NE(slider, nullptr);
    slider->setFocus();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(wnd->GetDlgItemText(CDeliveryWnd::ID_PRIORITY_LABEL), "&Priority: 7");

    auto* confirmation = Control<QComboBox>(CDeliveryWnd::ID_CONFIRMATION);
    ASSERT_NE(confirmation, nullptr);
    confirmation->setFocus();
    QTest::keyClick(confirmation, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(confirmation->currentText(), "Never");
    EXPECT_TRUE(hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, "deliveryroad_edited.png"));
    Quit();

    const std::string shown = Qbx({"show", m_sFile, m_sDelivery});
    for (const char* line : {"First name: Anne\n", "Last name: Smith\n", "Default address: ann@example.org\n",
                             "New mail action: 2\n", "Hours: 5\n", "Priority: 7\n", "Confirmation: 2\n",
                             "Remove lines: yes\n", "Join: no\n", "Notes: Phone 0123",
                             "Account: Default account\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
}

// The activity plot of a delivery with mail of today and yesterday shows
// on screen: the received and sent colours are painted in its grids.
TEST_F(DeliveryRoad, TheActivityPlotShowsTheMailOfTheLastDays)
{
    CDeliveryNode* delivery = Delivery();
    ASSERT_NE(delivery, nullptr);
    CQBX& doc = m_app.GetDataFile()->GetDocument();
    const std::time_t now = std::time(nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* mail = dynamic_cast<CEmailNode*>(doc.CreateNode(NT_EMAIL, true));
        mail->SetTime(CTime(now - i * 86400 / 2));
        mail->SetIncoming(i % 2 == 0);
        delivery->AddNode(mail);
    }
    ASSERT_TRUE(m_app.GetMainFrame()->SelectNode(delivery->GetID()));
    QCoreApplication::processEvents();
    CDeliveryWnd* wnd = Window();
    ASSERT_NE(wnd, nullptr);
    int received = 0, sent = 0;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        QWidget* widget = uiqt::GetWidget(dialog);
        if (!widget) {
            ADD_FAILURE() << "the plot has no window on screen";
            return IDOK;
        }
        widget->show();
        QCoreApplication::processEvents();
        const QImage picture = widget->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                received += pixel == qRgb(255, 0, 255);
                sent += pixel == qRgb(128, 128, 255);
            }
        const char* name = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" ? "deliveryroad_activity.png"
                                                                                  : "deliveryroad_x11_activity.png";
        EXPECT_TRUE(hosttest::SaveScreenshot(*widget, QBX_SCREENSHOT_DIR, name));
        return IDOK;
    });
    wnd->OnActivity();
    EXPECT_GT(received, 50) << "received mail is painted magenta";
    EXPECT_GT(sent, 50) << "sent mail is painted blue";
}

}  // namespace
