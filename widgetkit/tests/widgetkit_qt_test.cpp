// The shared boxes and dialogs on the Qt face, offscreen with real fonts:
// the message box's buttons stand where its layout rules put them in the
// real dialog base units and give their commands when clicked, its text is
// drawn, a dialog that keeps its place opens there (and not at a place off
// the desktop), the information pop-up's link reaches the main window, and
// the progress bar's caption takes the colour of the part of the bar under it.
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/opener.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtdrag.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/RegistryUtils.h"
#include "widgetkit/AuthenticationDialog.h"
#include "widgetkit/ChoiceDialogs.h"
#include "widgetkit/DockBars.h"
#include "widgetkit/Dnd.h"
#include "widgetkit/FileQuery.h"
#include "widgetkit/FixPosDialog.h"
#include "widgetkit/ProgressCtrlWithText.h"
#include "widgetkit/StaticHyperLink.h"
#include "widgetkit/dLister.h"
#include "widgetkit/dMessage.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "wintools/WndUtils.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QToolButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDrag>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The face is a member, so it is built after the suite's Qt application and lives exactly as long
// as one test. Windows that a test creates as locals are destroyed before it.
class WidgetKitQt : public ::testing::Test {
protected:
    // The fatal check sits in the suite's set-up because the widgets, fonts and screens used below
    // need a running Qt application, and one application serves the whole suite.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    uiqt::CQtFace m_face;
};

// Runs the probe on the modal dialog once it is shown.
void WhenShown(std::function<void(QDialog*)> probe)
{
    // The zero timer is queued before the caller enters DoModal and fires inside the dialog's own
    // event loop, so WhenShown has to be called first. The probe must also end the dialog, or
    // DoModal would not return. A failed ASSERT in here leaves this lambda or the probe, not the
    // test.
    QTimer::singleShot(0, [probe] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        probe(dialog);
    });
}

// Collects the buttons a user would see, ordered from left to right, so that an index in a test
// means a position on the screen. isVisibleTo asks whether a button would show within the dialog,
// which leaves out buttons that were hidden on purpose.
std::vector<QPushButton*> ShownButtons(QDialog* dialog)
{
    std::vector<QPushButton*> buttons;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(dialog))
            buttons.push_back(button);
    }
    // findChildren returns the buttons in the order of the object tree, which need not be their
    // order on the screen, hence the sort by x.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

// ---- The message box ----------------------------------------------------------------

struct BoxCase {
    // One row of the message box test: the alignment given to the box, the button to press and the
    // result DoModal must return.
    const char* name;
    bool rightAligned;
    int press;          // the index (left to right) of the button clicked; -1: Escape
    INT_PTR expected;
};

class MessageBoxQt : public WidgetKitQt, public ::testing::WithParamInterface<BoxCase> {};

// Works out the dialog base units on its own from the font, checks that the system reports the
// same, and then derives from them the rectangle of each button. The probe copies out what it
// sees, because the widgets belong to the dialog and are looked at only while it runs.
TEST_P(MessageBoxQt, ButtonsStandAtTheirPlacesInRealMetricsAndGiveTheirCommands)
{
    const BoxCase& row = GetParam();
    // The base units of the dialog font as gdi draws it are the system's now.
    LOGFONTA dialogFont;
    HDC screen = ::GetDC(nullptr);
    // Eight points turned into pixels: at 96 dots per inch, 8 * 96 / 72 is 10.67, which MulDiv
    // rounds to 11. The minus sign asks for a character height and not for a cell height.
    dialogFont.lfHeight = -MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ::ReleaseDC(nullptr, screen);
    dialogFont.lfWeight = FW_NORMAL;
    SetLogFontFaceName(dialogFont, "MS Shell Dlg");
    QFontMetrics metrics(gdi::FontOf(dialogFont));
    // The average width of the 52 letters, rounded to the nearest pixel: dividing by 26 gives
    // twice the average, and adding 1 before halving rounds it. A total advance of 312 gives 12,
    // then 13 / 2, which is 6.
    const int bx = (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    // The height as gdi reports the font's cell.
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectA(&dialogFont);
    // The font that was in the context is kept so that it can be selected back below. A font must
    // not be deleted while a device context still has it selected.
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA cell;
    ASSERT_TRUE(GetTextMetricsA(dc, &cell));
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    const int by = cell.tmHeight;
    // MAKELONG puts the width in the low word and the height in the high word. The first check
    // makes sure that the real font is in use, since with the fixed headless units the places
    // checked below would say nothing about real metrics.
    ASSERT_NE(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(8, 16)));   // not the headless units
    ASSERT_EQ(GetDialogBaseUnits(), static_cast<LONG>(MAKELONG(bx, by)));

    // The commands 101 to 103 are what DoModal must return for the buttons. They differ from
    // IDCANCEL, so the Escape row cannot be mistaken for a button press.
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
    // The lambda holds the locals by reference. That works because it runs within the DoModal call
    // below, while they are still alive.
    WhenShown([&](QDialog* dialog) {
        dialogWidth = dialog->width();
        for (QPushButton* button : ShownButtons(dialog)) {
            places.push_back(button->geometry());
            captions.push_back(button->text());
        }
        auto* text = dialog->findChild<QPlainTextEdit*>();
        ASSERT_NE(text, nullptr);
        shownText = text->toPlainText();
        // The dialog is drawn into an image and the dark pixels inside the text's rectangle are
        // counted. A grey value under 100 stands for ink on a light ground, so a control that
        // holds its text but does not paint it leaves the count at 0.
        QImage picture = dialog->grab().toImage();
        QRect area = text->geometry();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                textInk += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        // A negative index would be out of range for the list of buttons, so it is used as the
        // mark for leaving by the keyboard.
        if (row.press < 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(ShownButtons(dialog).at(static_cast<std::size_t>(row.press)), Qt::LeftButton);
    });
    EXPECT_EQ(box.DoModal(), row.expected);

    // This has to be fatal, as the rectangles are compared one by one below. If the probe gave up
    // early, the list is short and the test stops here.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(captions, (std::vector<QString>{"&Keep", "&Drop", "&Later"}));
    EXPECT_EQ(shownText, "Keep it?");
    EXPECT_GT(textInk, 0);
    // The layout's rules in these units: a row of three buttons 50 x 14
    // units apart by 5, under a first row as high as the icon.
    const int gap = 5 * bx / 4;
    // The product comes before the division because the integer division truncates. With base
    // units of 6 by 13 the gap is 30 / 4 = 7, a button is 300 / 4 = 75 wide and 182 / 8 = 22 high,
    // and the client width is 14 + 225 + 15 = 254.
    const int bw = 50 * bx / 4;
    const int bh = 14 * by / 8;
    const int clientWidth = gap * 2 + bw * 3 + 10 * bx / 4;
    // The rules for the buttons' x start from the width of the window with its frame, while the
    // width of the Qt dialog is that of the client area. Both are needed, and they differ by two
    // dialog frames.
    const int windowWidth = clientWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int y = 10 * by / 8 + 32;
    ASSERT_EQ(dialogWidth, clientWidth);
    // Right aligned, the first button is found by stepping back from the right. The 55 units are
    // divided in one go: with a base width of 7 that is 385 / 4 = 96, while gap and button rounded
    // apart give 8 + 87 = 95. With a width of 6 and a frame of 3, x starts at 260 - 82 - 164 = 14.
    int x = row.rightAligned ? windowWidth - 55 * bx / 4 - 2 * (bw + gap)
                             : gap + ((windowWidth - 10 * bx / 4) - gap * 2 - bw * 3) / 2;
    for (const QRect& place : places) {
        EXPECT_EQ(place, QRect(x, y, bw, bh));
        // The right edge of a QRect is its last pixel, left + width - 1, so a button that ends
        // exactly at the dialog's edge still passes.
        EXPECT_LE(place.right(), dialogWidth);
        x += bw + gap;
    }
}

// The rows press the first and last button of a right-aligned box and the middle one of a centred
// box. The last row presses no button at all and expects IDCANCEL.
INSTANTIATE_TEST_SUITE_P(Rows, MessageBoxQt,
                         ::testing::Values(BoxCase{"RightAlignedFirst", true, 0, 101},
                                           BoxCase{"RightAlignedLast", true, 2, 103},
                                           BoxCase{"CentredMiddle", false, 1, 102},
                                           BoxCase{"Escape", true, -1, IDCANCEL}),
                         RowName<BoxCase>);

// Answers the question boxes through real input and checks the numbers they return: 1 for the
// first button, 0 for No, 2 for Skip. The flag of the "to all" question is passed by reference and
// carries over from one call to the next.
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
    // The third button gives the same result as a plain OK, 1, and also sets the flag.
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all), 1);
    EXPECT_TRUE(all);
    // With the flag set the answer comes back without a dialog. No probe is queued here, so a box
    // that did open would wait for an answer that nobody gives.
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all), 1);   // no box now

    // The flag has to be cleared, as the call below would otherwise answer 1 at once and its probe
    // would find no dialog.
    all = false;
    WhenShown([](QDialog* dialog) {
        for (QPushButton* button : ShownButtons(dialog))
            EXPECT_EQ(button->focusPolicy(), Qt::ClickFocus) << button->text().toStdString();
        QTest::mouseClick(ShownButtons(dialog).at(1), Qt::LeftButton);   // Skip
    });
    // The last argument is the one under test: with false the buttons take the focus by a click
    // but not by the Tab key, which the probe reads from their focus policy. Skip leaves the flag
    // as it was.
    EXPECT_EQ(ConfirmOKtoALL("Replace?", all, nullptr, nullptr, nullptr, false), 2);
    EXPECT_FALSE(all);
}

// ---- A dialog that keeps its place ------------------------------------------------------

constexpr UINT kPlaceTemplate = 41801;

// The class name is part of the registry path that Key() spells out, so renaming the class means
// changing that string as well.
class CPlaceDialog : public CFixPosDialog {
public:
    CPlaceDialog() : CFixPosDialog(kPlaceTemplate) {}
};

// Registers a small dialog template and points the workspace at the test registry key, so that a
// dialog reads and writes its place where the test can reach it. Store() plants a place, Open()
// shows the dialog once and reports where it stood.
class FixPosQt : public WidgetKitQt {
protected:
    FixPosQt()
    {
        DialogTemplate dialog;
        // The style has a caption and a modal frame but no sizing border, which is why the test
        // expects the stored size to be ignored.
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.x = 10;
        dialog.y = 20;
        dialog.cx = 120;
        dialog.cy = 60;
        // The button is centred, (120 - 50) / 2 = 35 units from the left, and is the default one,
        // so the Return key sent in Open() ends the dialog with IDOK.
        dialog.items = {{"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 35, 40, 50, 14}};
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kPlaceTemplate), dialog);
        m_workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_workspace);
        // Values left by an earlier run would move the first dialog. Without them it opens at the
        // template's place, which the test takes as its reference.
        for (const char* value : {"Top", "Left", "Bottom", "Right"})
            DeleteFromRegistry(Key().c_str(), value);
    }
    // The workspace is a member and is destroyed right after this body, so the global pointer to
    // it must be cleared first.
    ~FixPosQt() override { SetWorkspace(nullptr); }

    static std::string Key() { return GetQBKey() + "\\Workspace\\DlgPos\\class CPlaceDialog"; }
    // The values are stored as unsigned words. A negative coordinate keeps its bits through the
    // cast and comes back when it is cast to int again.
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
        // A new dialog object for each call, so that the place has to come from the registry and
        // not from the state of an object used before.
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

// The registry holds the corner of the whole window, while Open() reports the client area. The two
// differ by the frame on the left and by frame plus caption at the top, and these offsets are
// added or taken away in the checks.
TEST_F(FixPosQt, RestoresItsPlaceButNotOneOffTheDesktop)
{
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    const int top = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const QRect first = Open();   // the template's place

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The places beyond the edge are worked out from Qt's screen, so the system metric has to
    // agree with it. Otherwise a place meant to be off the desktop might still lie on it.
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.width());
    Store(130, 90, 0, 0);
    QRect restored = Open();
    EXPECT_EQ(restored.topLeft(), QPoint(130 + frame, 90 + top));
    EXPECT_EQ(restored.size(), first.size());   // no sizing border: its own size

    // Both top corners beyond the real screen's right edge.
    Store(screen.width() + 40, 90, 0, 0);
    // The stored left edge is 40 pixels past the screen, so no part of the title could be reached.
    // The dialog falls back to the template's place, the same rectangle as the very first time.
    EXPECT_EQ(Open(), first);
    // The place where the last one closed is kept again.
    DWORD left = ReadDWFromRegistry(Key(), "Left", 0);
    // Closing the dialog wrote its real place over the one beyond the screen, so the value read is
    // the client's left edge less the frame.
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
    // A QPointer turns null when its object is deleted. It is the means to see that the pop-up was
    // destroyed and not merely hidden, as the plain pointer would dangle.
    QPointer<QWidget> watched(popup);
    emit popup->findChild<QLabel*>("qbxPopupLink")->linkActivated("#");
    EXPECT_FALSE(popup->isVisible());
    // The command is posted: it arrives through the loop, and the window goes.
    QCoreApplication::processEvents();
    // processEvents does not carry out deletions asked for with deleteLater, so these are sent
    // explicitly. Without this line the pop-up would still exist at the last check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.m_commands, std::vector<UINT>{32801});
    EXPECT_TRUE(watched.isNull());
}

TEST_F(WidgetKitQt, AlertFadesInAtTheWorkAreasCornerWithTheCaptionOfItsKind)
{
    CMainWindow main;
    // The main window is set just for the call and taken back right after it, so the global
    // pointer does not outlive the local window.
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
    // Both corners are the last pixel inside their rectangles, so equal values mean that the alert
    // touches the corner of the area left free by task bars.
    EXPECT_EQ(alert->frameGeometry().bottomRight(), area.bottomRight());
}


// ---- The list, choice and authentication dialogs ----------------------------------------

class DialogsQt : public WidgetKitQt {
protected:
    DialogsQt()
    {
        m_workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_workspace);
    }
    ~DialogsQt() override { SetWorkspace(nullptr); }
    template <class Widget>
    static Widget* Peer(CDialog& dialog, UINT id)
    {
        // Goes from the id to the control, to its widget, and casts it. The result is null when
        // the dialog has no such control or the widget is of another type, so the tests check it
        // before use where they read from it.
        CWnd* control = dialog.GetDlgItem(id);
        return control ? qobject_cast<Widget*>(uiqt::GetWidget(*control)) : nullptr;
    }
    static QPushButton* Button(CDialog& dialog, UINT id) { return Peer<QPushButton>(dialog, id); }

    CBCGPWorkspace m_workspace;
};

// The probe ticks the check box, asks for help, and then double-clicks the third line, which ends
// the dialog like OK. The selection is counted from 0, so "blue" is 2.
TEST_F(DialogsQt, ListerDoubleClickedLineIsChosenAndHelpKeepsItOpen)
{
    CdLister dialog("Colours", "Pick a colour", "red\rgreen\rblue");
    dialog.ShowCheck();
    QString caption;
    QStringList rows;
    bool openAfterHelp = false;
    bool checkVisible = false;
    WhenShown([&](QDialog* shown) {
        caption = shown->windowTitle();
        auto* list = Peer<QListWidget>(dialog, CdLister::kListId);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        auto* check = Peer<QCheckBox>(dialog, CdLister::kCheckId);
        ASSERT_NE(check, nullptr);
        checkVisible = check->isVisibleTo(shown);
        QTest::mouseClick(check, Qt::LeftButton);
        // The click is handled before the call returns, so the visibility read on the next line
        // already shows whether the help button closed the dialog.
        QTest::mouseClick(Button(dialog, ID_HELP), Qt::LeftButton);
        openAfterHelp = shown->isVisible();
        // The item's rectangle is in the coordinates of the viewport, not of the list with its
        // border, so the clicks are sent to the viewport.
        const QRect third = list->visualItemRect(list->item(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third.center());
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(caption, "Colours");
    EXPECT_EQ(rows, (QStringList{"red", "green", "blue"}));
    EXPECT_TRUE(checkVisible);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(dialog.GetSelection(), 2);
    EXPECT_EQ(dialog.m_nCheck, 1);
}

// Picks the entry for a symbol of one's own, first types two letters, which are no single
// delimiter, and then a backslash followed by n. The second text is also two characters, but it is
// read as an escape and yields one newline.
TEST_F(DialogsQt, DelimiterTypedByTheUserIsTakenAndAnUnusableOneKeepsTheDialogOpen)
{
    CChooseDelimiterDlg dialog;
    bool openAfterBadSymbol = false;
    bool readOnlyAtOpening = false;
    WhenShown([&](QDialog* shown) {
        auto* combo = Peer<QComboBox>(dialog, CChooseDelimiterDlg::kListId);
        auto* edit = Peer<QLineEdit>(dialog, CChooseDelimiterDlg::kUserSymbolId);
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(edit, nullptr);
        // The field is read-only until the last entry is chosen, so typing is refused while one of
        // the ready-made delimiters is selected. The value is kept here and compared after the
        // dialog has closed.
        readOnlyAtOpening = edit->isReadOnly();
        // The last entry, picked with the keyboard.
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_End);
        EXPECT_EQ(combo->currentText(), "User symbol");
        EXPECT_FALSE(edit->isReadOnly());
        // Selecting the old content makes the typed characters replace it. Without the second
        // selectAll below, the field would hold "ab" followed by the escape.
        edit->selectAll();
        QTest::keyClicks(edit, "ab");
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
        openAfterBadSymbol = shown->isVisible();
        edit->selectAll();
        QTest::keyClicks(edit, "\\n");
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(readOnlyAtOpening);
    EXPECT_TRUE(openAfterBadSymbol);
    EXPECT_EQ(dialog.GetDelimiter(), '\n');
}

// Opens the same dialog with three links and with none, and compares the two heights. The
// difference must be exactly the strip that the missing radio button took up.
TEST_F(DialogsQt, ColumnModeWithoutLinksIsLowerAndShowsThreeChoices)
{
    int freed = 0;
    auto open = [&freed](int links, QStringList& choices) {
        CColumnModeDlg dialog("", "", "&Topic", 1, 0, links);
        int height = 0;
        WhenShown([&](QDialog* shown) {
            height = shown->height();
            CRect band(0, 47, 0, 58);   // Link only's top to the group box's bottom
            // The strip is mapped as two edges, 47 and 58 units down, and not as a height of 11,
            // so its height in pixels carries the rounding of both edges. It has to happen while
            // the dialog exists, because the conversion belongs to its font.
            dialog.MapDialogRect(&band);
            freed = band.Height();
            // The loop relies on the ids of the radio buttons following each other from the first
            // to the link's. Hidden buttons and ids of another kind are passed over, and the texts
            // come out in the order of the ids.
            for (UINT id = CColumnModeDlg::kItemId; id <= CColumnModeDlg::kLinkId; ++id) {
                auto* radio = Peer<QRadioButton>(dialog, id);
                if (radio && radio->isVisibleTo(shown))
                    choices << radio->text();
            }
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        return height;
    };
    QStringList withLinks, without;
    const int tall = open(3, withLinks);
    const int low = open(0, without);
    EXPECT_EQ(withLinks, (QStringList{"&Topic", "&Whole Column", "C&ell", "3 links"}));
    EXPECT_EQ(without, (QStringList{"&Topic", "&Whole Column", "C&ell"}));
    EXPECT_GT(freed, 0);
    EXPECT_EQ(tall - low, freed);
}

// Types a password while tracing is switched on, then looks for it in three places: the text shown
// in the field, the lines given to a log sink, and the log file. The dialog's member must still
// hold it in full.
TEST_F(DialogsQt, AuthenticationMasksThePasswordAndNeverTracesIt)
{
    const std::string secret = "Tr0ub4dor&3";
    logbook::SetTracing(true);
    std::vector<std::string> lines;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    // The sink writes into the vector, which is declared before it and therefore destroyed after
    // it. Text and expression are joined, so that the search covers both parts of a line.
    logbook::CSinkToken sink([&](const logbook::Line& line) { lines.push_back(line.text + line.expression); });
    CAuthenticationDialog dialog;
    // The box starts unticked, so the click in the probe brings the value to 1.
    dialog.m_nRemember = 0;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString typedShown;
    WhenShown([&](QDialog* shown) {
        auto* login = Peer<QLineEdit>(dialog, CAuthenticationDialog::kLoginId);
        auto* password = Peer<QLineEdit>(dialog, CAuthenticationDialog::kPasswordId);
        ASSERT_NE(login, nullptr);
        ASSERT_NE(password, nullptr);
        echo = password->echoMode();
        QTest::keyClicks(login, "anna");
        QTest::keyClicks(password, QString::fromStdString(secret));
        // displayText gives what the field paints, the mask characters, whereas text() would give
        // the password itself and make the check pointless.
        typedShown = password->displayText();
        QTest::mouseClick(Peer<QCheckBox>(dialog, CAuthenticationDialog::kRememberId), Qt::LeftButton);
        QTest::mouseClick(Button(dialog, IDOK), Qt::LeftButton);
        (void)shown;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    logbook::SetTracing(false);
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(typedShown.indexOf(QString::fromStdString(secret)), -1);
    EXPECT_EQ(dialog.m_strLogin, "anna");
    EXPECT_EQ(dialog.m_strPassword, secret);
    EXPECT_EQ(dialog.m_nRemember, 1);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    std::string logged;
    if (FILE* log = std::fopen(logbook::GetLogFilePath().c_str(), "rb")) {
        char buffer[4096];
        size_t got = 0;
        // Uses the count returned by fread and not a string's end, so a zero byte in the log does
        // not cut the search short. The whole file is gathered first because the password could
        // lie across two blocks.
        while ((got = std::fread(buffer, 1, sizeof buffer, log)) > 0)
            logged.append(buffer, got);
        std::fclose(log);
    }
    EXPECT_EQ(logged.find(secret), std::string::npos);
}


// ---- The progress bar with a caption --------------------------------------------------

namespace progress {

// The sum of the differences of the three channels, from 0 for equal colours to 765 between black
// and white. QRgb and COLORREF store red and blue in opposite order, so each side is taken apart
// with its own accessors.
int Distance(QRgb a, COLORREF b)
{
    return std::abs(qRed(a) - GetRValue(b)) + std::abs(qGreen(a) - GetGValue(b)) + std::abs(qBlue(a) - GetBValue(b));
}

// The pixels that the caption changed, counted by the colour they moved
// towards (text drawn on a background of one of the two colours changes
// nothing, or moves its edge pixels away from it).
struct Ink {
    int towardsHighlightText = 0;
    int towardsButtonText = 0;
};

// Compares the pictures pixel by pixel, so both must have the same size. One picture has the
// caption and the other does not, which leaves the bar itself out of the count.
Ink CaptionInk(const QImage& without, const QImage& with)
{
    Ink ink;
    // A pixel counts when the caption brought it at least 60 nearer to the colour. A change from
    // grey 200 to grey 170 goes from 600 to 510 away from black, a gain of 90, and counts towards
    // black but not towards white. Small changes from smoothing stay below the limit.
    auto towards = [](QRgb before, QRgb after, COLORREF colour) {
        return Distance(before, colour) - Distance(after, colour) >= 60;
    };
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (towards(without.pixel(x, y), with.pixel(x, y), GetSysColor(COLOR_HIGHLIGHTTEXT)))
                ++ink.towardsHighlightText;
            if (towards(without.pixel(x, y), with.pixel(x, y), GetSysColor(COLOR_BTNTEXT)))
                ++ink.towardsButtonText;
        }
    return ink;
}

class CHolder : public CWnd {};

}  // namespace progress

// Draws the bar empty, full and with an empty range, and checks for each which of the two text
// colours the caption used. The colour that should not occur has to have a count of exactly 0.
TEST_F(WidgetKitQt, ProgressCaptionIsInTheButtonTextAtTheLowerBoundAndInTheHighlightTextAtTheUpper)
{
    const COLORREF highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    // The two text colours must lie well apart, or a pixel could not be told to move towards one
    // and not the other, and the counts would mean nothing.
    ASSERT_GT(progress::Distance(qRgb(GetRValue(highlightText), GetGValue(highlightText), GetBValue(highlightText)),
                                 GetSysColor(COLOR_BTNTEXT)),
              240);
    progress::CHolder parent;
    parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 260, 60), nullptr, 0);
    CProgressCtrlWithText bar;
    bar.SetCaption("Saving");   // before the window: only kept
    EXPECT_EQ(bar.GetCaption(), "Saving");
    ASSERT_TRUE(bar.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(10, 10, 250, 34), &parent, 31));
    bar.SetRange32(0, 100);
    QWidget* widget = uiqt::GetWidget(bar);
    ASSERT_NE(widget, nullptr);
    // Sets the caption before it draws, so a picture depends on the text passed and not on an
    // earlier call.
    auto grab = [&](const std::string& caption) {
        bar.SetCaption(caption);
        return widget->grab().toImage();
    };

    bar.SetPos(0);
    // C++ does not fix which of the two arguments is evaluated first. That does no harm, as each
    // grab sets its own caption.
    progress::Ink low = progress::CaptionInk(grab(""), grab("Saving"));
    EXPECT_GT(low.towardsButtonText, 10);
    EXPECT_EQ(low.towardsHighlightText, 0);

    bar.SetPos(100);
    // This picture is taken in a statement of its own, so the grab of "Saving" is the last one and
    // the caption is still set when the screenshot is saved below.
    const QImage full = grab("");
    progress::Ink high = progress::CaptionInk(full, grab("Saving"));
    EXPECT_GT(high.towardsHighlightText, 10);
    EXPECT_EQ(high.towardsButtonText, 0);
    // QPixmap::save does not create missing folders, so the folder is made first.
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(widget->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/progress_caption_full.png")));

    // An empty range shows an empty bar, the caption in the button text.
    bar.SetRange32(5, 5);
    progress::Ink empty = progress::CaptionInk(grab(""), grab("Saving"));
    EXPECT_GT(empty.towardsButtonText, 10);
    EXPECT_EQ(empty.towardsHighlightText, 0);
    parent.DestroyWindow();
}




// ---- Drops on the program's controls ------------------------------------------------------

class CQtDropWindow : public CWnd, public CDnd {
public:
    CQtDropWindow()
    {
        // The window is 200 by 100, so the point (100, 50) used in the tests is its middle, away
        // from the scrolling edges.
        CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(100, 50, 300, 150), nullptr, 0);
        m_pTarget = _DndRegister(this);
    }
    ~CQtDropWindow() override
    {
        // The target is revoked in the destructor's body, while the window and its CDnd part still
        // exist. A registration that failed left a null pointer and has nothing to revoke.
        if (m_pTarget)
            _DndRevoke(m_pTarget);
    }
    // Copy is returned whatever the keys. The tests with Shift or Ctrl+Shift held still see a move
    // or a link, so the final action comes from the keys and not from this value.
    DROPEFFECT DndEnter(COleDataObject*, CPoint) override { return DROPEFFECT_COPY; }
    DROPEFFECT DndDrag(COleDataObject*, CPoint point) override
    {
        lastPoint = point;
        return DROPEFFECT_COPY;
    }
    BOOL DndScroll(UINT direction, CPoint) override
    {
        scrolls.push_back(direction);
        return TRUE;
    }
    BOOL DndDrop(COleDataObject* data, DROPEFFECT effect, CPoint) override
    {
        HGLOBAL text = data->GetGlobalData(CF_TEXT);
        droppedText = text ? std::string(static_cast<const char*>(GlobalLock(text))) : std::string("<none>");
        if (text) {
            GlobalUnlock(text);
            GlobalFree(text);
        }
        dropped.push_back(effect);
        return TRUE;
    }

    CDndDropTarget* m_pTarget = nullptr;
    CPoint lastPoint;
    std::vector<UINT> scrolls;
    std::vector<DROPEFFECT> dropped;
    std::string droppedText;
};

// Sends a drag event at the widget's point; answers the action taken, or
// IgnoreAction when refused.
Qt::DropAction SendDrag(QWidget* widget, QEvent::Type type, QPoint at, const QMimeData* data,
                        Qt::KeyboardModifiers keys,
                        Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
{
    if (type == QEvent::Drop) {
        QDropEvent drop(QPointF(at), possible, data, Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    QDragMoveEvent move(at, possible, data, Qt::LeftButton, keys, type);
    // Qt takes an event of this type for a QDragEnterEvent, so an object of that class has to be
    // sent and the move event built above is left unused.
    if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(at, possible, data, Qt::LeftButton, keys);
        QApplication::sendEvent(widget, &enter);
        return enter.dropAction();
    }
    QApplication::sendEvent(widget, &move);
    return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
}

// Goes through one drag with a clock that moves only when told to, which makes the pauses before
// scrolling and after the start of the drag exact. The order matters: the target keeps state
// between the events.
TEST_F(WidgetKitQt, DragEventsGiveTheEffectsOfTheKeysScrollAtTheEdgeAndADropTooSoonIsRefused)
{
    wintypes::CScopedManualClock clock;
    CQtDropWindow window;
    ASSERT_NE(window.m_pTarget, nullptr);
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->acceptDrops());
    QMimeData data;
    // The name of the program's own format is put behind a fixed prefix with the blank written as
    // %20. It is the MIME form of the registered clipboard format "Link Source".
    data.setData("application/x-quillbox-Link%20Source", "link");
    data.setText("dropped text");
    const QPoint middle(100, 50);

    // The start is set to now, so a drop would come too soon at this point. The enter and move
    // events are answered with their effects all the same; the guard concerns the drop.
    CDnd::dwStartDrag = GetTickCount();
    EXPECT_EQ(SendDrag(widget, QEvent::DragEnter, middle, &data, Qt::ControlModifier | Qt::ShiftModifier),
              Qt::LinkAction);
    EXPECT_EQ(SendDrag(widget, QEvent::DragMove, middle, &data, Qt::ShiftModifier), Qt::MoveAction);
    EXPECT_EQ(window.lastPoint, CPoint(100, 50));
    EXPECT_EQ(SendDrag(widget, QEvent::DragMove, middle, &data, Qt::NoModifier), Qt::CopyAction);

    // Resting at the top edge: a step after the pause, then one per interval.
    const QPoint top(100, 3);
    // This first event at the edge only starts the pause and gives no step. The next comes one
    // tick after the delay and scrolls, the third one tick after the interval and scrolls again,
    // so two steps are recorded.
    SendDrag(widget, QEvent::DragMove, top, &data, Qt::NoModifier);
    clock.Advance(COleDropTarget::nScrollDelay + 1);
    // The event that makes a scroll step answers with a move although no key is held, while the
    // same keys gave a copy in the middle of the window.
    EXPECT_EQ(SendDrag(widget, QEvent::DragMove, top, &data, Qt::NoModifier), Qt::MoveAction);
    clock.Advance(COleDropTarget::nScrollInterval + 1);
    SendDrag(widget, QEvent::DragMove, top, &data, Qt::NoModifier);
    EXPECT_EQ(window.scrolls, (std::vector<UINT>{DNDSCROLL_UP, DNDSCROLL_UP}));

    // Still within 200 ms of the drag's start: refused.
    CDnd::dwStartDrag = GetTickCount() - 150;
    EXPECT_EQ(SendDrag(widget, QEvent::Drop, middle, &data, Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_TRUE(window.dropped.empty());

    // The refused drop ended the drag, so a new one has to enter before it can drop again.
    SendDrag(widget, QEvent::DragEnter, middle, &data, Qt::NoModifier);
    // The start was 150 ms ago and another 50 make 200, at which the drop is taken. The limit
    // itself is therefore no longer too soon.
    clock.Advance(50);
    EXPECT_EQ(SendDrag(widget, QEvent::Drop, middle, &data, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(window.dropped, std::vector<DROPEFFECT>{DROPEFFECT_COPY});
    EXPECT_EQ(window.droppedText, "dropped text");
}

// The drag seam's Qt face, its drag played onto one of our windows by a
// runner: the drop gets the data as the MIME data rendered on demand, the
// keys choose the effect among those allowed, and the guard after the
// start holds for our own drags too.
class CScopedDragSource {
public:
    explicit CScopedDragSource(ui::IDragSource& source) : m_previous(ui::GetDragSource())
    {
        // The previous source was remembered in the initialiser, before this call replaces it. It
        // is held by reference, so it has to outlive this object.
        ui::SetDragSource(&source);
    }
    ~CScopedDragSource() { ui::SetDragSource(&m_previous); }

private:
    ui::IDragSource& m_previous;
};

// Runs StartDrag with a runner in place of Qt's own blocking drag loop. The runner notes what the
// drag offers and plays enter, move and drop onto the window, and its return value is what
// StartDrag turns into an effect.
TEST_F(WidgetKitQt, ADragWeStartRunsAsAQDragWhoseDropTakesItsDataAndEffect)
{
    EXPECT_NE(dynamic_cast<uiqt::CQtDragSource*>(&ui::GetDragSource()), nullptr) << "the face's drag source";
    wintypes::CScopedManualClock clock;
    CQtDropWindow window;
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    const UINT link = RegisterClipboardFormatA("Link Source");

    uiqt::CQtDragSource drags;
    // Declared after the source it installs, so at the end of the test the earlier source is put
    // back before this one is destroyed.
    CScopedDragSource installed(drags);
    // The runner reads the keys by reference, so setting this variable before a later StartDrag
    // changes what that drag does without a new runner.
    Qt::KeyboardModifiers keys = Qt::ShiftModifier;
    struct Seen {
        QStringList types;
        Qt::DropActions supported;
        Qt::DropAction proposed = Qt::IgnoreAction;
    } seen;
    drags.SetRunner([&](QDrag& drag, Qt::DropActions supported, Qt::DropAction proposed) {
        seen = Seen{drag.mimeData()->formats(), supported, proposed};
        const QPoint middle(100, 50);
        SendDrag(widget, QEvent::DragEnter, middle, drag.mimeData(), keys, supported);
        SendDrag(widget, QEvent::DragMove, middle, drag.mimeData(), keys, supported);
        // The drags below set their start to the current tick, so 250 ms takes the drop past the
        // 200 ms guard.
        clock.Advance(250);
        return SendDrag(widget, QEvent::Drop, middle, drag.mimeData(), keys, supported);
    });
    auto makeSource = [link](const char* text) {
        auto source = std::make_unique<CDndDataSource>();
        // The terminating zero is added as a character of its own, so that it is counted in the
        // size and copied into the block. The receiving window reads the text up to it.
        const std::string bytes = std::string(text) + '\0';
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        source->CacheGlobalData(CF_TEXT, block);
        HGLOBAL linked = GlobalAlloc(GMEM_MOVEABLE, 4);
        std::memcpy(GlobalLock(linked), "node", 4);
        GlobalUnlock(linked);
        // The filled block is passed to the source, and the lambda neither unlocks it again nor
        // frees it.
        source->CacheGlobalData(static_cast<CLIPFORMAT>(link), linked);
        return source;
    };

    // Shift moves.
    CDnd::dwStartDrag = GetTickCount();
    auto source = makeSource("dragged text");
    EXPECT_EQ(source->StartDrag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
    EXPECT_TRUE(seen.types.contains("text/plain;charset=utf-8"));
    EXPECT_TRUE(seen.types.contains("application/x-quillbox-Link%20Source"));
    EXPECT_EQ(seen.supported, Qt::CopyAction | Qt::MoveAction);
    // With copy and move both allowed the drag proposes a move. Further down, where copy alone is
    // allowed, it proposes the copy.
    EXPECT_EQ(seen.proposed, Qt::MoveAction);
    EXPECT_EQ(window.dropped, std::vector<DROPEFFECT>{DROPEFFECT_MOVE});
    EXPECT_EQ(window.droppedText, "dragged text");

    // Ctrl copies.
    keys = Qt::ControlModifier;
    CDnd::dwStartDrag = GetTickCount();
    EXPECT_EQ(makeSource("copied")->StartDrag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_COPY);
    EXPECT_EQ(window.droppedText, "copied");

    // A link the drag does not allow: the window's answer is no possible
    // action, the drag ends with none.
    keys = Qt::ControlModifier | Qt::ShiftModifier;
    // The window keeps the drops of the earlier drags, so the list is emptied before a check that
    // nothing was dropped.
    window.dropped.clear();
    CDnd::dwStartDrag = GetTickCount();
    EXPECT_EQ(makeSource("linked")->StartDrag(DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_EQ(seen.supported, Qt::CopyAction);
    EXPECT_EQ(seen.proposed, Qt::CopyAction);
    EXPECT_EQ(window.dropped, std::vector<DROPEFFECT>{}) << "dropped as " << window.dropped.front();

    // Dropped back within 200 ms of the start: refused, nothing dropped.
    keys = Qt::NoModifier;
    window.dropped.clear();
    drags.SetRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
        // The start is set inside the runner, so the 100 ms advanced below are the whole time
        // between start and drop, half of what the guard asks for.
        CDnd::dwStartDrag = GetTickCount();
        SendDrag(widget, QEvent::DragEnter, QPoint(100, 50), drag.mimeData(), keys);
        clock.Advance(100);
        return SendDrag(widget, QEvent::Drop, QPoint(100, 50), drag.mimeData(), keys);
    });
    EXPECT_EQ(makeSource("too soon")->StartDrag(DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_NONE);
    EXPECT_TRUE(window.dropped.empty());

    // Nothing allowed, or nothing another program could take: no drag.
    int runs = 0;
    drags.SetRunner([&runs](QDrag&, Qt::DropActions, Qt::DropAction) {
        ++runs;
        // The runner claims a copy, so if a drag did run, the result would be a copy and not the
        // expected none. The counter shows the same thing directly.
        return Qt::CopyAction;
    });
    EXPECT_EQ(makeSource("x")->StartDrag(DROPEFFECT_NONE), DROPEFFECT_NONE);
    // A source that holds no data at all has nothing to offer, so the drag is not started although
    // copying is allowed.
    CDndDataSource empty;
    EXPECT_EQ(empty.StartDrag(DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_EQ(runs, 0);
}

// Checks the two conversions between OLE effects and Qt actions. Scrolling has no counterpart
// among the actions and is dropped from the set.
TEST(QtDragEffects, MapBothWaysAndATargetsOwnMoveLeavesTheSourceNothingToDelete)
{
    EXPECT_EQ(uiqt::ActionsOfEffects(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK | DROPEFFECT_SCROLL),
              Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_EQ(uiqt::ActionsOfEffects(DROPEFFECT_NONE), Qt::DropActions());
    EXPECT_EQ(uiqt::EffectOfAction(Qt::CopyAction), DROPEFFECT_COPY);
    EXPECT_EQ(uiqt::EffectOfAction(Qt::MoveAction), DROPEFFECT_MOVE);
    EXPECT_EQ(uiqt::EffectOfAction(Qt::LinkAction), DROPEFFECT_LINK);
    // With TargetMoveAction the target has already moved the data by itself. Reported as a move,
    // it would make the source delete its original, so it becomes none.
    EXPECT_EQ(uiqt::EffectOfAction(Qt::TargetMoveAction), DROPEFFECT_NONE);
    EXPECT_EQ(uiqt::EffectOfAction(Qt::IgnoreAction), DROPEFFECT_NONE);
}

// ---- The static link --------------------------------------------------------------------

class CLinkHolder : public CWnd {};

TEST_F(WidgetKitQt, TheLinkIsDrawnBlueAndUnderlinedShowsTheHandAndOpensItsAddressWhenClicked)
{
    // The recorder takes the place of the real opener for this test, so the click adds the address
    // to a list and no browser is started.
    ui::CScopedRecordingOpener opener;
    CLinkHolder parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(0, 0, 300, 80), nullptr, 0));
    LOGFONTA face{};
    // A negative height is the character height in pixels, which is why the label's font is
    // expected to have a pixel size of 16.
    face.lfHeight = -16;
    std::strcpy(face.lfFaceName, "Liberation Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&face));
    CStaticHyperLink link;
    // The font is given before the window exists, so the check of the label's font also shows that
    // it is kept and applied at creation.
    link.SetFont(font, FALSE);
    // SS_NOTIFY makes a static control report clicks to its program. Without the style a static
    // lets the mouse through.
    ASSERT_TRUE(link.Create("www.example.org", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(10, 10, 290, 40), &parent, 7));
    auto* label = qobject_cast<QLabel*>(uiqt::GetWidget(link));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(label->font().underline());
    EXPECT_EQ(label->font().pixelSize(), 16);

    QImage shot = label->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            QColor pixel = shot.pixelColor(x, y);
            // Smoothed edges mix the blue with the background, so only pixels close to pure blue
            // count. The limits are loose enough for the body of the letters and the underline.
            if (pixel.blue() > 200 && pixel.red() < 80 && pixel.green() < 80)
                ++blue;
        }
    }
    EXPECT_GT(blue, 20);

    // No pointer moves over the window in this test, so the event that makes the link set its
    // cursor is sent by hand.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);

    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{"http://www.example.org"});
}

// ---- The file dialog's additions --------------------------------------------------------

struct ShownFileDialog {
    QDialog* dialog = nullptr;
    QLineEdit* name = nullptr;
    QListView* list = nullptr;
    QLabel* folderLine = nullptr;
};

// The dialog once its folder line shows the folder and its list the files.
ShownFileDialog WaitForFileDialog(const std::string& folder, int files)
{
    // Asks again and again while events are processed, because Qt reads a folder in the background
    // and the list fills after the dialog has appeared. If the time runs out, the failure is
    // recorded and the struct is returned as far as it was filled, so callers check the dialog
    // pointer.
    ShownFileDialog shown;
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        shown.dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown.dialog)
            return false;
        // "fileNameEdit" and "listView" are object names inside Qt's own QFileDialog, so this
        // lookup depends on Qt's dialog and not on the native one being used.
        shown.name = shown.dialog->findChild<QLineEdit*>("fileNameEdit");
        shown.list = shown.dialog->findChild<QListView*>("listView");
        shown.folderLine = shown.dialog->findChild<QLabel*>("qbxFolderLine");
        return shown.name && shown.list && shown.folderLine && shown.folderLine->text() == QString::fromStdString(folder) &&
               shown.list->model()->rowCount(shown.list->rootIndex()) == files;
    }));
    return shown;
}

QStringList SelectedNames(QListView* list)
{
    QStringList names;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        names << index.data().toString();
    return names;
}

// Typing "re" fits report.txt and repair.doc, so nothing is selected. With "repo" one file is
// left, it is selected, and Return opens it although its name was not typed to the end.
TEST_F(WidgetKitQt, TypedTextSelectsTheOneFileItBeginsAndTheFolderLineShowsTheFolder)
{
    const std::string folder = testsupport::MakeTempFolder("typeahead");
    testsupport::WriteFile(folder + "/report.txt", "r");
    testsupport::WriteFile(folder + "/repair.doc", "r");
    testsupport::WriteFile(folder + "/notes.doc", "n");
    QStringList afterRe, afterRepo;
    QString okText;
    // A plain timer is used here, as the helper finds the dialog itself and has to wait until the
    // three files are listed. Typing before that would find nothing to select.
    QTimer::singleShot(0, [&] {
        ShownFileDialog shown = WaitForFileDialog(folder, 3);
        ASSERT_NE(shown.dialog, nullptr);
        if (auto* box = shown.dialog->findChild<QDialogButtonBox*>()) {
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    okText = button->text();
            }
        }
        QTest::keyClicks(shown.name, "re");
        afterRe = SelectedNames(shown.list);     // two begin with "re"
        QTest::keyClicks(shown.name, "po");
        afterRepo = SelectedNames(shown.list);
        QTest::keyClick(shown.name, Qt::Key_Return);
    });
    CFileQuery query("Open a file", 0, OFN_FILEMUSTEXIST);
    query.SetInitialDir(folder);
    EXPECT_EQ(query.Run(), 1);
    EXPECT_TRUE(afterRe.isEmpty()) << afterRe.join(',').toStdString();
    EXPECT_EQ(afterRepo, QStringList{"report.txt"});
    // The ampersand that marks the keyboard shortcut is taken out before the comparison.
    EXPECT_EQ(okText.remove('&'), "Open");
    EXPECT_EQ(query.FileName(), folder + "/report.txt");
}

// Presses Return twice, first with a name that is too long and then with a short one. The first
// must leave the dialog as it is, the second must end it.
TEST_F(WidgetKitQt, ASaveNameOfMoreBytesThanTheVolumeAllowsKeepsTheDialogOpen)
{
    const std::string folder = testsupport::MakeTempFolder("longname");
    bool openAfterLongName = false;
    QTimer::singleShot(0, [&] {
        ShownFileDialog shown = WaitForFileDialog(folder, 0);
        ASSERT_NE(shown.dialog, nullptr);
        // 200 characters but 400 bytes: the volume counts bytes.
        shown.name->setText(QString(200, QChar(0xE9)));
        QTest::keyClick(shown.name, Qt::Key_Return);
        // The dialog must be visible and also the active modal one, so a message box standing in
        // front of it would fail this check.
        openAfterLongName = shown.dialog->isVisible() && QApplication::activeModalWidget() == shown.dialog;
        shown.name->setText("short.txt");
        QTest::keyClick(shown.name, Qt::Key_Return);
    });
    CFileQuery query("Save As", 1, OFN_OVERWRITEPROMPT);
    query.SetInitialDir(folder);
    EXPECT_EQ(query.Run(), 1);
    EXPECT_TRUE(openAfterLongName);
    EXPECT_EQ(query.FileName(), folder + "/short.txt");
}

// A file dialog whose program adds a button: pressing it ends the Qt
// dialog, and what it opens runs once the dialog is gone.
class CExtraButtonDialog : public CFileDialog, public ui::IFileDialogHooks {
public:
    explicit CExtraButtonDialog(const std::string& extra) : CFileDialog(TRUE) { SetExtraButton(extra); }
    // The object is its own set of hooks, so the dialog reports to the overrides below. Apart from
    // the extra button they accept what comes and do nothing.
    ui::IFileDialogHooks* GetHooks() override { return this; }
    bool OnInitDone(ui::IFileDialogView&) override { return true; }
    void OnFolderChange(ui::IFileDialogView&, const std::string&) override {}
    void OnNameChange(ui::IFileDialogView&) override {}
    void OnOkPressed(ui::IFileDialogView&) override {}
    bool OnFileOk(ui::IFileDialogView&, const std::string&) override { return true; }
    bool OnExtraButton() override
    {
        // This is read inside the hook because only there does the order show: with no modal
        // widget left, another dialog can be opened from here without standing on top of the file
        // dialog.
        m_bDialogGoneWhenPressed = QApplication::activeModalWidget() == nullptr;
        ++m_nPressed;
        return true;
    }
    int m_nPressed = 0;
    bool m_bDialogGoneWhenPressed = false;
};

// Opens the dialog once with a text for the extra button and once with an empty text. Pressing the
// button ends the dialog with IDOK, and an empty text means that there is no button.
TEST_F(WidgetKitQt, TheProgramsExtraButtonEndsTheFileDialogAndItsHookRunsAfter)
{
    QString text;
    WhenShown([&](QDialog* dialog) {
        auto* button = dialog->findChild<QPushButton*>("qbxExtraButton");
        ASSERT_NE(button, nullptr);
        text = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    CExtraButtonDialog remote("Remote site...");
    EXPECT_EQ(remote.DoModal(), IDOK);
    EXPECT_EQ(text, "Remote site...");
    EXPECT_EQ(remote.m_nPressed, 1);
    EXPECT_TRUE(remote.m_bDialogGoneWhenPressed);

    // Starts as true so that the check also fails when the probe did not run.
    bool bButton = true;
    WhenShown([&](QDialog* dialog) {
        bButton = dialog->findChild<QPushButton*>("qbxExtraButton") != nullptr;
        dialog->reject();
    });
    CExtraButtonDialog plain("");
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    EXPECT_FALSE(bButton);
    EXPECT_EQ(plain.m_nPressed, 0);
}

struct FitRow {
    const char* name;
    const char* caption;
    int width;
    const char* fitted;
};

class ProgressCaptionFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(ProgressCaptionFit, IsCutWithDotsToTheWidthLessTen)
{
    auto measure = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    EXPECT_EQ(CProgressCtrlWithText::FitCaption(GetParam().caption, GetParam().width, measure), GetParam().fitted);
}

// Of 52 pixels 42 are usable and six characters fill them exactly. With 51 there are 41: "ab..."
// takes 35, and one letter more would take 42. With 60 there are 50, and "abcd..." takes 49. With
// 20 there are 10, too few even for the dots, so the result is empty.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressCaptionFit,
                         ::testing::Values(FitRow{"fits", "abcdef", 52, "abcdef"},
                                           FitRow{"oneTooWide", "abcdef", 51, "ab..."},
                                           FitRow{"cutToFourAndDots", "abcdefghij", 60, "abcd..."},
                                           FitRow{"nothingFitsNoDots", "abcdef", 20, ""},
                                           FitRow{"empty", "", 0, ""}),
                         RowName<FitRow>);

struct SplitRow {
    const char* name;
    int position, lower, upper;
    int split;
};

class ProgressSplit : public ::testing::TestWithParam<SplitRow> {};

TEST_P(ProgressSplit, StandsAtThePositionsShareOfTheWidth)
{
    const SplitRow& row = GetParam();
    // The bar's left edge is 10 and its width 200, so the results run from 10 to 210.
    EXPECT_EQ(CProgressCtrlWithText::SplitPosition(10, 200, row.position, row.lower, row.upper), row.split);
}

// One third of 200 is 66.67, cut to 66, which gives 76. In the range from 10 to 20 the position 15
// is half way, which gives 110. An empty range gives the left edge, as there is no length to
// divide by.
INSTANTIATE_TEST_SUITE_P(Rows, ProgressSplit,
                         ::testing::Values(SplitRow{"lowerBound", 0, 0, 100, 10},
                                           SplitRow{"upperBound", 100, 0, 100, 210},
                                           SplitRow{"truncated", 1, 0, 3, 76},
                                           SplitRow{"offsetRange", 15, 10, 20, 110},
                                           SplitRow{"emptyRange", 5, 5, 5, 10}),
                         RowName<SplitRow>);

// ---- Pinned bars ---------------------------------------------------------------------------

namespace pinned {

class CFrame : public CWnd {};

// A pinned bar that counts how often its timer asks whether it should slide in, and otherwise
// behaves as its base. The count lets a test wait for a number of such checks without guessing at
// times.
class CCountingBar : public CQBXDockBar {
public:
    bool IsPinupWindow() const override { return true; }
    BOOL CheckAutoHideCondition() override
    {
        ++m_nChecks;
        return CQBXDockBar::CheckAutoHideCondition();
    }
    int m_nChecks = 0;
};

// The frame at (50, 50), 600 x 400, with the bar docked at its left edge,
// 200 wide.
void MakeFrameWithBar(CFrame& frame, CCountingBar& bar)
{
    // A fatal check in a helper ends the helper alone, so the tests call it through
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(frame.CreateEx(0, WS_POPUP | WS_VISIBLE, "Quillbox", CRect(50, 50, 650, 450), nullptr, 0));
    ASSERT_TRUE(bar.Create("Pinned note", &frame, CSize(200, 150), TRUE, 101, WS_CHILD | WS_VISIBLE));
}

}  // namespace pinned

// Here the parent is a plain window, so the bar has a slider of its own. Pulling it 60 pixels to
// the right makes the bar 260 wide, and the vertical part of the movement has no effect.
TEST_F(WidgetKitQt, DraggingTheSliderWithTheMouseResizesTheDockedBarAndItShowsTheResizeCursor)
{
    pinned::CFrame frame;
    pinned::CCountingBar bar;
    ASSERT_NO_FATAL_FAILURE(pinned::MakeFrameWithBar(frame, bar));
    QWidget* widget = uiqt::GetWidget(bar);
    QWidget* band = uiqt::GetWidget(*bar.GetDefaultSlider());
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(widget->width(), 200);
    // The right edge of a QRect is its last pixel, so the neighbour that touches it starts one
    // further.
    EXPECT_EQ(band->geometry().left(), widget->geometry().right() + 1);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(band, &enter);
    EXPECT_EQ(band->cursor().shape(), Qt::SizeHorCursor);

    // The points stay where they are on the screen while the band moves
    // under them.
    const QPoint start = band->mapToGlobal(QPoint(band->width() / 2, band->height() / 2));
    QTest::mousePress(band, Qt::LeftButton, {}, band->mapFromGlobal(start));
    // Each position is converted just before it is sent, because the band has moved since the last
    // event. Points fixed in the band's coordinates would add its own movement to the pointer's.
    QTest::mouseMove(band, band->mapFromGlobal(start + QPoint(40, 0)));
    QTest::mouseMove(band, band->mapFromGlobal(start + QPoint(60, 5)));
    QTest::mouseRelease(band, Qt::LeftButton, {}, band->mapFromGlobal(start + QPoint(60, 5)));
    EXPECT_EQ(bar.GetDockedSize().cx, 260);
    EXPECT_EQ(widget->width(), 260);
    EXPECT_EQ(band->geometry().left(), widget->geometry().right() + 1) << "the band moved with the edge";
    frame.DestroyWindow();
}

// Follows one bar through its states: docked, hidden behind a button, slid out, held out by an
// open menu, slid in, floating and docked again. Each step starts from the state that the one
// before left.
TEST_F(WidgetKitQt, AnAutoHiddenBarComesOutByItsButtonStaysOutWhileItsMenuIsOpenAndSlidesInAfter)
{
    pinned::CFrame frame;
    pinned::CCountingBar bar;
    ASSERT_NO_FATAL_FAILURE(pinned::MakeFrameWithBar(frame, bar));
    QWidget* widget = uiqt::GetWidget(bar);
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isVisible());
    ASSERT_NE(bar.SetAutoHideMode(TRUE, CBRS_ALIGN_LEFT), nullptr);
    EXPECT_FALSE(widget->isVisible());
    // The pointer is put near the lower right corner of the frame, far from the bar at the left
    // edge. A pointer over the bar would keep it out and hide what the menu does.
    SetCursorPos(620, 430);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 620) << "the pointer is Qt's";

    QWidget* strip = uiqt::GetWidget(*bar.GetAutoHideToolBar());
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, strip->height() / 2));
    // Sliding out takes time, so the test lets events run until the widget is seen and does not
    // look at once.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return widget->isVisible(); }));
    EXPECT_TRUE(bar.IsSlidOut());

    // The menu opened from the bar; its timer keeps asking while the menu is
    // open, the pointer away from the bar.
    int checksWhileOpen = 0;
    bool outWhileOpen = false;
    bool hideOffered = true;
    QTimer poll;
    // The checks counted so far are taken off, so that the three awaited below were made after
    // this point.
    const int before = bar.m_nChecks;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The timer fires before the menu is up as well, so it does nothing until there is a menu
        // and the bar has asked three times while the test was waiting.
        if (!menu || bar.m_nChecks - before < 3)
            return;
        checksWhileOpen = bar.m_nChecks - before;
        outWhileOpen = bar.IsSlidOut() && widget->isVisible();
        hideOffered = false;
        for (QAction* action : menu->actions())
            hideOffered = hideOffered || action->text() == QStringLiteral("&Hide");
        QDir().mkpath(QBX_SCREENSHOT_DIR);
        uiqt::GetWidget(frame)->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/pinned_bar_menu_open.png"));
        poll.stop();
        // The call that shows the menu blocks until it closes, so this has to happen here. The
        // results are stored beforehand and checked after the call has returned.
        menu->close();
    });
    poll.start(5);
    EXPECT_TRUE(bar.ShowControlBarMenu(CPoint(120, 120)));
    EXPECT_GE(checksWhileOpen, 3);
    EXPECT_TRUE(outWhileOpen);
    EXPECT_TRUE(hideOffered) << "a bar of its own keeps the toolkit's menu";
    // With the menu gone and the pointer still away from the bar, nothing holds it any more and it
    // slides in by its own timer.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return !widget->isVisible(); }));
    EXPECT_FALSE(bar.IsSlidOut());

    // Floating, the bar's widget moves into a floating shell that shows its
    // title (the mini frame has no window of its own); docked, back.
    ASSERT_TRUE(bar.RunControlBarCommand(ID_BCGBARRES_FLOATING));
    ASSERT_NE(bar.GetParentMiniFrame(), nullptr);
    auto* shell = qobject_cast<QDockWidget*>(widget->window());
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->isFloating());
    EXPECT_EQ(shell->windowTitle(), QStringLiteral("Pinned note"));
    EXPECT_EQ(uiqt::GetWidget(*bar.GetParentMiniFrame()), nullptr);
    EXPECT_TRUE(widget->isVisible());
    ASSERT_TRUE(bar.RunControlBarCommand(ID_BCGBARRES_DOCKING));
    EXPECT_EQ(widget->window(), uiqt::GetWidget(frame));
    EXPECT_TRUE(widget->isVisible());
    frame.DestroyWindow();
}

namespace pinned {

// A frame window has a QMainWindow behind it, which offers dock areas and handles of Qt's own. The
// plain frame further up has neither.
class CMainFrame : public CFrameWnd {};

// Shows the frame as the program's main window.
void ShowMainFrame(CMainFrame& frame, QMainWindow*& main)
{
    frame.SetTitle("Quillbox");
    ASSERT_TRUE(frame.LoadFrame(0));
    frame.ShowWindow(SW_SHOW);
    // The result is passed out by reference, as a function with fatal checks must return void.
    main = qobject_cast<QMainWindow*>(uiqt::GetWidget(frame));
    ASSERT_NE(main, nullptr);
}

// Drags the shell by its title through the screen points and lets go.
void DragByTitle(QDockWidget* shell, const std::vector<QPoint>& through)
{
    // Six pixels below the top edge lies in the title, which is the part by which the shell can be
    // dragged.
    const QPoint grip(shell->width() / 2, 6);
    QTest::mousePress(shell, Qt::LeftButton, {}, grip);
    for (const QPoint& point : through) {
        // The shell follows the pointer, so the screen point is converted again for each step, and
        // events are processed to let it move before the next one. The list must hold at least one
        // point, as the release uses its last.
        QTest::mouseMove(shell, shell->mapFromGlobal(point));
        QCoreApplication::processEvents();
    }
    QTest::mouseRelease(shell, Qt::LeftButton, {}, shell->mapFromGlobal(through.back()));
    QCoreApplication::processEvents();
}

// The widget's rectangle on the screen.
CRect OnScreen(const QWidget& widget)
{
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    // The right and bottom of a CRect lie one past the last pixel, so they are origin plus size,
    // without the 1 that QRect's edges would need.
    return CRect(origin.x(), origin.y(), origin.x() + widget.width(), origin.y() + widget.height());
}

}  // namespace pinned

// Takes one bar through docking at the left, resizing, docking at the right, floating, docking by
// command and closing. After the steps that move it, the rectangle the bar reports is compared
// with the place of its Qt widget, since Qt moves the widget and the bar has to follow.
TEST_F(WidgetKitQt, ABarOfAMainWindowLiesInItsDockAreaAndFloatsAndDocksAtAnotherEdgeByDraggingItsTitle)
{
    pinned::CMainFrame frame;
    QMainWindow* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(pinned::ShowMainFrame(frame, main));
    pinned::CCountingBar bar;
    ASSERT_TRUE(bar.Create("Pinned note", &frame, CSize(200, 150), TRUE, 101, WS_CHILD | WS_VISIBLE));
    QWidget* widget = uiqt::GetWidget(bar);
    ASSERT_NE(widget, nullptr);
    auto* shell = qobject_cast<QDockWidget*>(widget->parentWidget());
    ASSERT_NE(shell, nullptr) << "the bar's widget is inside a dock widget";
    EXPECT_EQ(shell->windowTitle(), QStringLiteral("Pinned note"));
    EXPECT_EQ(main->dockWidgetArea(shell), Qt::LeftDockWidgetArea);
    EXPECT_EQ(uiqt::GetWidget(*bar.GetDefaultSlider()), nullptr) << "Qt's handle resizes it";
    // The layout of the main window is carried out when events are processed, so the widths and
    // edges are not final before this.
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->width(), 200);
    EXPECT_LE(shell->geometry().right(), main->centralWidget()->geometry().left()) << "the client lies beside it";
    CRect place;
    bar.GetWindowRect(&place);
    EXPECT_EQ(place, pinned::OnScreen(*widget)) << "the bar is where Qt put it";

    // Qt's handle beside the dock area resizes the bar: its docked size
    // follows.
    const QPoint handle((shell->geometry().right() + main->centralWidget()->geometry().left()) / 2 + 1,
                        shell->geometry().center().y());
    // Sends the mouse to the main window itself, because the handle between the dock area and the
    // centre is not a widget but is handled by the window. A move names no button as its cause but
    // still lists the one held down.
    auto send = [main](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(main->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(main, &event);
        // Qt moves the handle on its next round.
        QCoreApplication::processEvents();
    };
    send(QEvent::MouseMove, handle, Qt::NoButton);
    EXPECT_EQ(main->cursor().shape(), Qt::SplitHCursor);
    // The handle is pulled 60 pixels in two steps, so the docked width goes from 200 to 260, in
    // Qt's widget and in the bar's own record.
    send(QEvent::MouseButtonPress, handle, Qt::LeftButton);
    send(QEvent::MouseMove, handle + QPoint(30, 0), Qt::LeftButton);
    send(QEvent::MouseMove, handle + QPoint(60, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, handle + QPoint(60, 0), Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget->width(), 260);
    EXPECT_EQ(bar.GetDockedSize().cx, 260);
    bar.GetWindowRect(&place);
    EXPECT_EQ(place, pinned::OnScreen(*widget));

    // Dragged by its title to the right edge of the main window, it docks
    // there (it floats while it is dragged).
    const CRect client = pinned::OnScreen(*main->centralWidget());
    const QPoint grip = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
    const QPoint rightEdge(client.right - 3, (client.top + client.bottom) / 2);
    // The first short step gets the drag going, the second comes near the edge, and the last ends
    // 3 pixels inside it, where the drop docks the bar.
    pinned::DragByTitle(shell, {grip + QPoint(30, 10), rightEdge - QPoint(40, 0), rightEdge});
    ASSERT_FALSE(shell->isFloating());
    EXPECT_EQ(main->dockWidgetArea(shell), Qt::RightDockWidgetArea);
    EXPECT_TRUE(bar.IsDocked());
    EXPECT_EQ(bar.GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    EXPECT_EQ(bar.GetParentMiniFrame(), nullptr);
    QCoreApplication::processEvents();
    bar.GetWindowRect(&place);
    EXPECT_EQ(place, pinned::OnScreen(*widget));
    EXPECT_GE(shell->geometry().left(), main->centralWidget()->geometry().right());

    // Dragged away from the edges, the bar floats where it was let go.
    const CRect inner = pinned::OnScreen(*main->centralWidget());
    const QPoint middle((inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2);
    const QPoint start = shell->mapToGlobal(QPoint(shell->width() / 2, 6));
    pinned::DragByTitle(shell, {start - QPoint(30, 10), middle, middle + QPoint(5, 5)});
    ASSERT_TRUE(shell->isFloating());
    EXPECT_TRUE(bar.IsFloating());
    ASSERT_NE(bar.GetParentMiniFrame(), nullptr);
    EXPECT_TRUE(widget->isVisible());
    bar.GetWindowRect(&place);
    EXPECT_EQ(place, pinned::OnScreen(*widget)) << "the floating bar's place is its shell's";

    // Moving the floating shell moves the bar; docking it by its menu puts
    // the shell back at the edge it last docked at.
    shell->move(shell->pos() + QPoint(17, 9));
    QCoreApplication::processEvents();
    bar.GetWindowRect(&place);
    EXPECT_EQ(place, pinned::OnScreen(*widget));
    ASSERT_TRUE(bar.RunControlBarCommand(ID_BCGBARRES_DOCKING));
    EXPECT_FALSE(shell->isFloating());
    // The bar was docked at the left first and at the right last, and the command brings it back
    // to the right.
    EXPECT_EQ(main->dockWidgetArea(shell), Qt::RightDockWidgetArea);

    // The shell's close button closes the bar, as its menu's or its frame's.
    QPointer<QDockWidget> closing(shell);
    // The close event is not accepted, as the shell hands the decision to the bar. That the bar
    // closed is seen from its window handle, which is null afterwards.
    EXPECT_FALSE(shell->close()) << "the bar decides, and goes";
    EXPECT_EQ(bar.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(!closing || !closing->isVisible()) << "the shell goes with the bar";
    // A shell that waits for its deletion is still a child of the main window, so one is found
    // then and none otherwise.
    EXPECT_EQ(main->findChildren<QDockWidget*>().size(), closing ? 1 : 0);
    if (closing) {
        EXPECT_EQ(main->dockWidgetArea(closing), Qt::NoDockWidgetArea);
    }
    frame.DestroyWindow();
}

namespace pinned {

// The shell a bar's widget lies in (docked or floating).
QDockWidget* ShellOf(CWnd& bar)
{
    QWidget* widget = uiqt::GetWidget(bar);
    return widget ? qobject_cast<QDockWidget*>(widget->parentWidget()) : nullptr;
}

// The texts of the menu that opens while the shell's title is right-clicked.
QStringList MenuOfTitle(QDockWidget* shell)
{
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            texts << action->text();
        poll.stop();
        menu->close();
    });
    poll.start(5);
    QWidget* title = shell->titleBarWidget();
    const QPoint at(title->width() / 3, title->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, title->mapToGlobal(at));
    QApplication::sendEvent(title, &event);
    return texts;
}

}  // namespace pinned

// Joins two bars by dropping one onto the other, switches between the tabs, and then floats and
// docks the tabbed bar as a whole. The waits are needed because the tabs and titles change after
// the event that causes them has been handled.
TEST_F(WidgetKitQt, ABarDroppedOntoAnotherBecomesItsTabAndAFloatingBarDocksAgainByDraggingItsTitle)
{
    pinned::CMainFrame frame;
    QMainWindow* main = nullptr;
    ASSERT_NO_FATAL_FAILURE(pinned::ShowMainFrame(frame, main));
    // Made large enough to leave room in the middle and at both edges, so that the places aimed at
    // lie well apart.
    main->resize(900, 700);
    pinned::CCountingBar first;
    pinned::CCountingBar second;
    ASSERT_TRUE(first.Create("First note", &frame, CSize(220, 150), TRUE, 101, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(second.Create("Second note", &frame, CSize(220, 150), TRUE, 102, WS_CHILD | WS_VISIBLE));
    QCoreApplication::processEvents();
    QDockWidget* firstShell = pinned::ShellOf(first);
    QDockWidget* secondShell = pinned::ShellOf(second);
    ASSERT_TRUE(firstShell && secondShell);

    // The title's float button floats the bar; the floating shell keeps
    // its title, by which it is dragged.
    auto* floatButton = secondShell->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("qbxFloatButton"));
    ASSERT_NE(floatButton, nullptr);
    QTest::mouseClick(floatButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(second.IsFloating());
    ASSERT_TRUE(secondShell->isFloating());
    EXPECT_TRUE(secondShell->titleBarWidget()->isVisible());

    // Dropped onto the middle of the first bar, the second becomes its tab:
    // one tabbed bar of ours docked where the first was, the two shells gone.
    const QPoint middle = firstShell->mapToGlobal(firstShell->rect().center());
    const QPoint start = secondShell->mapToGlobal(QPoint(secondShell->width() / 3, 6));
    pinned::DragByTitle(secondShell, {start + QPoint(20, 10), middle + QPoint(30, 0), middle});
    // The second bar joins the tabs after the drop has been handled, so the test waits for its
    // tabbed parent before it reads the tabs.
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return second.GetParentTabbedBar() != nullptr; }));
    CBCGPTabbedControlBar* tabbed = first.GetParentTabbedBar();
    ASSERT_EQ(tabbed, second.GetParentTabbedBar());
    EXPECT_TRUE(tabbed->IsKindOf(RUNTIME_CLASS(CQBXTabbedControlBar)));
    ASSERT_EQ(tabbed->GetUnderlinedWindow()->GetTabsNum(), 2);
    // The bar that was dropped becomes the active tab, so it is the second bar that shows and
    // gives the title.
    EXPECT_EQ(tabbed->GetUnderlinedWindow()->GetTabWnd(tabbed->GetUnderlinedWindow()->GetActiveTab()), &second);
    EXPECT_FALSE(second.IsFloating());
    QCoreApplication::processEvents();
    QDockWidget* tabbedShell = pinned::ShellOf(*tabbed);
    ASSERT_NE(tabbedShell, nullptr);
    EXPECT_EQ(main->dockWidgetArea(tabbedShell), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(tabbedShell->isVisible());
    EXPECT_FALSE(firstShell->isVisible());
    EXPECT_FALSE(secondShell->isVisible());
    EXPECT_TRUE(main->tabifiedDockWidgets(tabbedShell).isEmpty()) << "no tabs of Qt's are left";
    EXPECT_TRUE(uiqt::GetWidget(second)->isVisible()) << "the active tab shows";
    QWidget* tabRow = uiqt::GetWidget(*tabbed->GetUnderlinedWindow());
    ASSERT_NE(tabRow, nullptr);
    // The tabs take a strip of fixed height at the bottom, and the bar shown fills the rest of the
    // tab window.
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        return uiqt::GetWidget(second)->height() == tabRow->height() - CBCGPTabWnd::kTabHeight;
    })) << "the tabs show below it";
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    main->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/pinned_bars_dropped_into_tabs.png"));

    // The tabbed bar's title is the shown tab's: the second, then the first
    // once its tab is clicked.
    EXPECT_EQ(tabbedShell->windowTitle(), QStringLiteral("Second note"));
    // Two tabs share the width, so a quarter of it falls on the first and three quarters on the
    // second. Half a tab's height above the bottom edge is the middle of the strip.
    QTest::mouseClick(tabRow, Qt::LeftButton, {}, QPoint(tabRow->width() / 4, tabRow->height() - CBCGPTabWnd::kTabHeight / 2));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return tabbedShell->windowTitle() == QStringLiteral("First note"); }))
        << tabbedShell->windowTitle().toStdString();
    EXPECT_TRUE(uiqt::GetWidget(first)->isVisible());
    QTest::mouseClick(tabRow, Qt::LeftButton, {}, QPoint(tabRow->width() * 3 / 4, tabRow->height() - CBCGPTabWnd::kTabHeight / 2));
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return tabbedShell->windowTitle() == QStringLiteral("Second note"); }));

    // The tabbed bar's menu (a right click on its title) leaves out "Hide"
    // for a pinned tab; a bar of its own keeps it.
    const QStringList tabMenu = pinned::MenuOfTitle(tabbedShell);
    EXPECT_TRUE(tabMenu.contains(QStringLiteral("&Floating"))) << tabMenu.join(',').toStdString();
    EXPECT_FALSE(tabMenu.contains(QStringLiteral("&Hide")));

    // Floated by its button and dragged by its title to the right edge,
    // the tabbed bar docks there again.
    auto* tabbedFloat = tabbedShell->titleBarWidget()->findChild<QToolButton*>(QStringLiteral("qbxFloatButton"));
    ASSERT_NE(tabbedFloat, nullptr);
    QTest::mouseClick(tabbedFloat, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabbed->IsFloating());
    const CRect client = pinned::OnScreen(*main->centralWidget());
    const QPoint rightEdge(client.right - 3, (client.top + client.bottom) / 2);
    const QPoint grip = tabbedShell->mapToGlobal(QPoint(tabbedShell->width() / 3, 6));
    // The same path as for a single bar. What is new is that both tabs have to move with the
    // shell, which the check of the first bar's parent shows.
    pinned::DragByTitle(tabbedShell, {grip + QPoint(30, 10), rightEdge - QPoint(40, 0), rightEdge});
    EXPECT_FALSE(tabbedShell->isFloating());
    EXPECT_FALSE(tabbed->IsFloating());
    EXPECT_EQ(main->dockWidgetArea(tabbedShell), Qt::RightDockWidgetArea);
    EXPECT_EQ(tabbed->GetCurrentAlignment() & CBRS_ALIGN_ANY, CBRS_ALIGN_RIGHT);
    EXPECT_EQ(first.GetParentTabbedBar(), tabbed) << "its tabs go with it";

    // A bar of its own keeps "Hide" in the menu of its title.
    pinned::CCountingBar third;
    ASSERT_TRUE(third.Create("Third note", &frame, CSize(200, 150), TRUE, 103, WS_CHILD | WS_VISIBLE));
    QCoreApplication::processEvents();
    ASSERT_NE(pinned::ShellOf(third), nullptr);
    EXPECT_TRUE(pinned::MenuOfTitle(pinned::ShellOf(third)).contains(QStringLiteral("&Hide")));
    frame.DestroyWindow();
}

// ---- The start of a drag under Qt's loop ------------------------------------------------

namespace dragstart {

// Tracks a drag's start from a press, as a list does before it drags.
class CSourceWindow : public CWnd {
public:
    // -1 means that no press was tracked, 0 that it ended without a drag, 1 that a drag may start.
    // A press that did not reach the window is thus told from one that was refused.
    int m_nStarted = -1;

protected:
    void OnLButtonDown(UINT, CPoint point) override
    {
        // The start rectangle is given in screen coordinates, so the point is converted first. A
        // press at (10, 10) in the window at (100, 100) becomes (110, 110), with a rectangle from
        // 105 to 115 on both axes.
        ClientToScreen(&point);
        CDndDropSource source;
        const CRect start(point.x - 5, point.y - 5, point.x + 5, point.y + 5);
        // This call tracks the mouse and returns when the outcome is known, so the press handler
        // stays on the stack while further mouse input is processed.
        m_nStarted = source.CanStartDrag(&start) ? 1 : 0;
    }
};

}  // namespace dragstart

struct DragStartQtRow {
    const char* name;
    bool releaseFirst;
    int started;
};

// Runs each row in a window that begins tracking on a press, with the fixture's Qt face in place.
class DragStartQt : public WidgetKitQt, public ::testing::WithParamInterface<DragStartQtRow> {};

// The press does not return until the tracking ends, so the moves and the release must be queued
// before it and are delivered by the loop inside the handler.
TEST_P(DragStartQt, TheUsersMovesWhileThePressIsTrackedDecide)
{
    dragstart::CSourceWindow window;
    ASSERT_TRUE(window.CreateEx(0, WS_POPUP | WS_VISIBLE, "", CRect(100, 100, 400, 300), nullptr, 0));
    AfxSetMainWnd(&window);
    QWidget* widget = uiqt::GetWidget(window);
    ASSERT_NE(widget, nullptr);
    // The input comes while the press is being tracked (inside its handler);
    // should none reach the tracking, the capture is let go to end it.
    QTimer::singleShot(0, widget, [&] {
        if (GetParam().releaseFirst)
            QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(12, 10));
        // This is (114, 112) on the screen, still inside the start rectangle, so it must not begin
        // a drag. The next, (160, 140), lies outside and does, unless the button was let go
        // before.
        QTest::mouseMove(widget, QPoint(14, 12));   // inside the start
        QTest::mouseMove(widget, QPoint(60, 40));   // outside
    });
    // The widget is the timer's context, so the callback is dropped if the widget is destroyed
    // before the five seconds are over, as happens when the test goes well.
    QTimer::singleShot(5000, widget, [] { ReleaseCapture(); });
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.m_nStarted, GetParam().started);
    // The tracking has to give the capture back however it ended, or later mouse input would go on
    // to this window.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // In the row without an early release the button is still down, so it is let go here and the
    // pressed state does not reach the next test.
    if (!GetParam().releaseFirst)
        QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(60, 40));
    AfxSetMainWnd(nullptr);
    window.DestroyWindow();
}

// The two rows have the same moves and differ in whether the button was released first, so the
// release alone decides between 1 and 0.
const DragStartQtRow kDragStartQtRows[] = {
    {"movedOutOfTheStart", false, 1},
    {"releasedFirst", true, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, DragStartQt, ::testing::ValuesIn(kDragStartQtRows), RowName<DragStartQtRow>);

}  // namespace
