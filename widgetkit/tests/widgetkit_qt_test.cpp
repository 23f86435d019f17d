// The shared boxes and dialogs on the Qt face, offscreen with real fonts:
// the message box's buttons stand where its layout rules put them in the
// real dialog base units and give their commands when clicked, its text is
// drawn, a dialog that keeps its place opens there (and not at a place off
// the desktop), and the information pop-up's link reaches the main window.
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiqt.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/RegistryUtils.h"
#include "widgetkit/FixPosDialog.h"
#include "widgetkit/dMessage.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "wintools/WndUtils.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

class WidgetKitQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

// Runs the probe on the modal dialog once it is shown.
void WhenShown(std::function<void(QDialog*)> probe)
{
    QTimer::singleShot(0, [probe] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        probe(dialog);
    });
}

std::vector<QPushButton*> ShownButtons(QDialog* dialog)
{
    std::vector<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(dialog))
            buttons.push_back(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// ---- The message box ----------------------------------------------------------------

struct BoxCase {
    const char* name;
    bool rightAligned;
    int press;          // the index (left to right) of the button clicked; -1: Escape
    INT_PTR expected;
};

class MessageBoxQt : public WidgetKitQt, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxQt, ButtonsStandAtTheirPlacesInRealMetricsAndGiveTheirCommands)
{
    const BoxCase& row = GetParam();
    // The base units of the dialog font as gdi draws it are the system's now.
    LOGFONTA dialogFont;
    HDC screen = ::GetDC(nullptr);
    dialogFont.lfHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    dialogFont.lfWeight = FW_NORMAL;
    SetLogFontFaceName(dialogFont, "MS Shell Dlg");
    QFontMetrics metrics(gdi::FontOf(dialogFont));
    const int bx = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    // The height as gdi reports the font's cell.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectA(&dialogFont);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA cell;
    ASSERT_TRUE(GetTextMetricsA(dc, &cell));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    const int by = cell.tmHeight;
    ASSERT_NE(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(8, 16)));   // not the headless units
    ASSERT_EQ(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(bx, by)));

    dlgMessage box(row.rightAligned ? TRUE : FALSE);
    box.SetText("Keep it?");
    box.AddButton("&Keep", 101);
    box.AddButton("&Drop", 102, TRUE);
    box.AddButton("&Later", 103);
    std::vector<QRect> places;
    std::vector<QString> captions;
    int dialogWidth = 0;
    int textInk = 0;
    QString shownText;
    WhenShown([&](QDialog* dialog) {
        dialogWidth = dialog->width();
        for (QPushButton* button : ShownButtons(dialog)) {
            places.push_back(button->geometry());
            captions.push_back(button->text());
        }
        auto* text = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        shownText = text->toPlainText();
        QImage picture = dialog->grab().toImage();
        QRect area = text->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                textInk += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        if (row.press < 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(ShownButtons(dialog).at(static_cast<std::size_t>(row.press)), Qt::LeftButton);
    });
    EXPECT_EQ(box.DoModal(), row.expected);

    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(captions, (std::vector<QString>{"&Keep", "&Drop", "&Later"}));
    EXPECT_EQ(shownText, "Keep it?");
    EXPECT_GT(textInk, 0);
    // The layout's rules in these units: a row of three buttons 50 x 14
    // units apart by 5, under a first row as high as the icon.
    const int gap = 5 * bx / 4;
    const int bw = 50 * bx / 4;
    const int bh = 14 * by / 8;
    const int clientWidth = gap * 2 + bw * 3 + 10 * bx / 4;
    const int windowWidth = clientWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int y = 10 * by / 8 + 32;
    ASSERT_EQ(dialogWidth, clientWidth);
    int x = row.rightAligned ? windowWidth - 55 * bx / 4 - 2 * (bw + gap)
                             : gap + ((windowWidth - 10 * bx / 4) - gap * 2 - bw * 3) / 2;
    for (const QRect& place : places) {
        EXPECT_EQ(place, QRect(x, y, bw, bh));
        EXPECT_LE(place.right(), dialogWidth);
        x += bw + gap;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MessageBoxQt,
                         ::testing::Values(BoxCase{"RightAlignedFirst", true, 0, 101},
                                           BoxCase{"RightAlignedLast", true, 2, 103},
                                           BoxCase{"CentredMiddle", false, 1, 102},
                                           BoxCase{"Escape", true, -1, IDCANCEL}),
                         RowName<BoxCase>);

TEST_F(WidgetKitQt, QuestionsGiveThePartsResultsFromRealClicks)
{
    WhenShown([](QDialog* dialog) { QTest::mouseClick(ShownButtons(dialog).at(0), Qt::LeftButton); });
    EXPECT_EQ(YesNoEscMessageQuestion("Go on?"), 1);
    WhenShown([](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });   // No is the default
    EXPECT_EQ(YesNoEscMessageQuestion("Go on?", 1), 0);

    bool all = false;
    WhenShown([](QDialog* dialog) {
        std::vector<QPushButton*> buttons = ShownButtons(dialog);
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(buttons[2]->text(), "OK to &All");
        QTest::mouseClick(buttons[2], Qt::LeftButton);
    });
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all), 1);
    EXPECT_TRUE(all);
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all), 1);   // no box now

    all = false;
    WhenShown([](QDialog* dialog) {
        for (QPushButton* button : ShownButtons(dialog))
            EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus) << button->text().toStdString();
        QTest::mouseClick(ShownButtons(dialog).at(1), Qt::LeftButton);   // Skip
    });
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all, nullptr, nullptr, nullptr, false), 2);
    EXPECT_FALSE(all);
}

// ---- A dialog that keeps its place ------------------------------------------------------

constexpr UINT kPlaceTemplate = 41801;

class CPlaceDialog : public CFixPosDialog {
public:
    CPlaceDialog() : CFixPosDialog(kPlaceTemplate) {}
};

class FixPosQt : public WidgetKitQt {
protected:
    FixPosQt()
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.x = 10;
        dialog.y = 20;
        dialog.cx = 120;
        dialog.cy = 60;
        dialog.items = {{"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 35, 40, 50, 14}};
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kPlaceTemplate), dialog);
        m_workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_workspace);
        for (const char* value : {"Top", "Left", "Bottom", "Right"})
            DeleteFromRegistry(Key().c_str(), value);
    }
    ~FixPosQt() override { SetWorkspace(nullptr); }

    static std::string Key() { return GetQBKey() + "\\Workspace\\DlgPos\\class CPlaceDialog"; }
    static void Store(int left, int top, int right, int bottom)
    {
        WriteDWToRegistry(Key(), "Left", static_cast<DWORD>(left));
        WriteDWToRegistry(Key(), "Top", static_cast<DWORD>(top));
        WriteDWToRegistry(Key(), "Right", static_cast<DWORD>(right));
        WriteDWToRegistry(Key(), "Bottom", static_cast<DWORD>(bottom));
    }
    // Where the dialog's client area stood on the screen while it was shown.
    static QRect Open()
    {
        CPlaceDialog dialog;
        QRect shown;
        WhenShown([&](QDialog* widget) {
            shown = widget->geometry();
            QTest::keyClick(widget, Qt::Key_Return);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return shown;
    }

    CBCGPWorkspace m_workspace;
};

TEST_F(FixPosQt, RestoresItsPlaceButNotOneOffTheDesktop)
{
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int top = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const QRect first = Open();   // the template's place

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    Store(130, 90, 0, 0);
    QRect restored = Open();
    EXPECT_EQ(restored.topLeft(), QPoint(130 + frame, 90 + top));
    EXPECT_EQ(restored.size(), first.size());   // no sizing border: its own size

    // Both top corners beyond the real screen's right edge.
    Store(screen.width() + 40, 90, 0, 0);
    EXPECT_EQ(Open(), first);
    // The place where the last one closed is kept again.
    DWORD left = ReadDWFromRegistry(Key(), "Left", 0);
    EXPECT_EQ(static_cast<int>(left), first.left() - frame);
}

// ---- The information pop-up ---------------------------------------------------------------


TEST_F(WidgetKitQt, InformationPopupsLinkReachesTheMainWindowAndClosesIt)
{
    CMainWindow main;
    MessageInfo("Mail sent", "Show it", 32801);
    auto popups = QApplication::topLevelWidgets();
    QWidget* popup = nullptr;
    for (QWidget* widget : popups) {
        if (widget->objectName() == "qbxPopup" && widget->isVisible())
            popup = widget;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->findChild<QLabel*>("qbxPopupText")->text(), "Mail sent");
    QPointer<QWidget> watched(popup);
    emit popup->findChild<QLabel*>("qbxPopupLink")->linkActivated("#");
    EXPECT_FALSE(popup->isVisible());
    // The command is posted: it arrives through the loop, and the window goes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.m_commands, std::vector<UINT>{32801});
    EXPECT_TRUE(watched.isNull());
}

TEST_F(WidgetKitQt, AlertFadesInAtTheWorkAreasCornerWithTheCaptionOfItsKind)
{
    CMainWindow main;
    AfxSetMainWnd(&main);
    WndUtils::ShowAlert(WndUtils::Error, "Drag and drop must wait");
    AfxSetMainWnd(nullptr);
    QWidget* alert = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "qbxPopup" && widget->isVisible())
            alert = widget;
    }
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(alert->findChild<QLabel*>("qbxPopupCaption")->text(), "Error");
    EXPECT_FALSE(alert->findChild<QLabel*>("qbxPopupIcon")->pixmap().isNull());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(alert->frameGeometry().bottomRight(), area.bottomRight());
}

}  // namespace
