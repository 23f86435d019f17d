// The flat controls and the data tip on the Qt face, offscreen: typing into
// a flat combo box completes from its list with the completed part
// selected, the frame drawn over Qt's own face, a flat button's click, and
// a data tip shown in its own window that a key hides (the key still
// reaching the focused widget) and that hands a right click on it to its
// owner.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/DataTip.h"
#include "widgetkit/FlatButton.h"
#include "widgetkit/FlatComboBox.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace {

class ControlsQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void Show(CWnd& window)
    {
        QWidget* main = uiqt::GetWidget(window);
        main->show();
        ASSERT_TRUE(testsupport::RunQtUntil([main] { return main->isVisible(); }));
    }
    uiqt::CQtFace m_face;
};

// Offers the controls' notifications back to them, as a dialog does.
class CReflectingMain : public CMainWindow {
public:
    CReflectingMain() : CMainWindow(400, 300) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
        return CMainWindow::OnCommand(wParam, lParam);
    }
};

class FlatComboQt : public ControlsQt {
protected:
    CReflectingMain m_main;
};

TEST_F(FlatComboQt, TypingCompletesTheTextAndSelectsTheCompletedPart)
{
    CFlatComboBox combo;
    ASSERT_TRUE(combo.CreateEx(0, WS_CHILD | WS_VISIBLE | 0x2 /* CBS_DROPDOWN */, "", CRect(10, 10, 160, 34), &m_main, 601));
    combo.AddString("Abacus");
    combo.AddString("Beta");
    Show(m_main);
    auto* box = qobject_cast<QComboBox*>(uiqt::GetWidget(combo));
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text(), QStringLiteral("Abacus"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("acus"));
    EXPECT_EQ(combo.GetWindowText(), "Abacus");
    EXPECT_EQ(combo.GetCurSel(), 0);
    // Typing on replaces the completed part; nothing begins so.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("Abx"));
    EXPECT_EQ(edit->selectedText(), QString());
    // The frame goes over Qt's face: the outer edge is the control's own.
    const QImage image = box->grab().toImage();
    const QRgb corner = image.pixel(0, 0);
    const COLORREF expected = combo.GetDrawnState() == CFlatComboBox::FC_NORMAL ? GetSysColor(COLOR_3DFACE)
                                                                               : GetSysColor(COLOR_3DSHADOW);
    EXPECT_EQ(RGB(qRed(corner), qGreen(corner), qBlue(corner)), expected);
}

class FlatButtonQt : public ControlsQt {
protected:
    CMainWindow m_main{400, 300};
};

TEST_F(FlatButtonQt, AClickOnScreenSendsTheCommand)
{
    CFlatButton button;
    const CRect place(10, 10, 90, 34);
    ASSERT_TRUE(button.Create(&m_main, 777, &place));
    button.SetWindowText("Today");
    Show(m_main);
    QWidget* widget = uiqt::GetWidget(button);
    ASSERT_NE(widget, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 10), QPointF(widget->mapToGlobal(QPoint(20, 10))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    EXPECT_TRUE(button.IsHot());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QApplication::processEvents();
    wintypes::PumpMessages();
    EXPECT_EQ(m_main.m_commands, std::vector<UINT>{777});
    ReleaseCapture();
}

// An owner that keeps the presses the tip hands it.
class CTipOwner : public CWnd {
public:
    std::vector<CPoint> m_rightPresses;

protected:
    void OnRButtonDown(UINT, CPoint point) override { m_rightPresses.push_back(point); }
};

class DataTipQt : public ControlsQt {
protected:
    DataTipQt()
    {
        m_owner.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(0, 0, 300, 200), &m_main, 12);
        TFXDataTip::SetDelay(1);
        m_tip.Create(&m_owner);
        m_tip.On(true);
    }
    ~DataTipQt() override { TFXDataTip::SetDelay(500); }
    // The tip for a point of the owner, shown with the pointer resting there.
    bool ShowTip(int x, int y)
    {
        POINT at{x, y};
        m_owner.ClientToScreen(&at);
        SetCursorPos(at.x, at.y);
        QWidget* owner = uiqt::GetWidget(m_owner);
        const QPoint global = owner->mapToGlobal(QPoint(x, y));
        // The pointer rests there, as the timer finds it.
        QCursor::setPos(global);
        POINT spot{x, y};
        m_tip.Set(spot, "A tip");
        return testsupport::RunQtUntil([this] { return m_tip.IsShown(); });
    }

    CMainWindow m_main{400, 300};
    CTipOwner m_owner;
    TFXDataTip m_tip;
};

TEST_F(DataTipQt, AKeyHidesTheTipAndStillReachesTheFocusedWidget)
{
    Show(m_main);
    QLineEdit edit;
    edit.show();
    edit.setFocus();
    ASSERT_TRUE(ShowTip(20, 20));
    QWidget* tip = uiqt::GetWidget(m_tip);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->isWindow());
    QTest::keyClick(&edit, Qt::Key_X);
    EXPECT_FALSE(m_tip.IsShown());
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
}

TEST_F(DataTipQt, ARightClickOnTheTipHidesItAndReachesTheOwnerThere)
{
    Show(m_main);
    ASSERT_TRUE(ShowTip(30, 30));
    QWidget* tip = uiqt::GetWidget(m_tip);
    ASSERT_NE(tip, nullptr);
    QTest::mouseClick(tip, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(m_tip.IsShown());
    ASSERT_EQ(m_owner.m_rightPresses.size(), 1u);
    const QPoint global = tip->mapToGlobal(QPoint(3, 3));
    const QPoint local = uiqt::GetWidget(m_owner)->mapFromGlobal(global);
    EXPECT_EQ(m_owner.m_rightPresses[0], CPoint(local.x(), local.y()));
}

}  // namespace
