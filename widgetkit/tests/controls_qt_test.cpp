// The flat controls on the Qt face, offscreen: typing into a flat combo box
// completes from its list with the completed part selected, the frame drawn
// over Qt's own face, and a flat button's click.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/FlatButton.h"
#include "widgetkit/FlatComboBox.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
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

}  // namespace
