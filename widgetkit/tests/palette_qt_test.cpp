// The colour palette and the menus' colour pickers on the Qt face, offscreen
// with real fonts: which colour a click picks (every cell, the ninth
// column's halves with Any on and off), that a click on the current colour
// tells nobody, the colours and the current cell's edge in a grab, the
// Default label shortened to its letter with the tip that names it, a table
// colour changed by a double click repainting every palette, and a picker
// put on a menu command, picked on screen, giving the command with its
// colour.
#include "platform/gdi/gdi.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/colordialog.h"
#include "platform/ui/menu.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ColorMenuButton.h"
#include "widgetkit/ColorPalette.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

namespace {

constexpr UINT kPaletteId = 901;

class PaletteQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    ~PaletteQt() override
    {
        ResetOurColors();
        for (std::string& tip : CColorPalette::m_TollTipTexts)
            tip.clear();
    }

    // A palette whose client is 9 columns of 20 pixels and two rows of 20
    // and 21, inside its sunken edge. Points and grabs here are the
    // client's.
    void MakePalette(CColorPalette& palette, int width = 180, BOOL withAny = FALSE)
    {
        palette.m_bWithAny = withAny;
        const int x = GetSystemMetrics(SM_CXEDGE), y = GetSystemMetrics(SM_CYEDGE);
        ASSERT_TRUE(palette.Create(CRect(10, 10, 10 + width + 2 * x, 10 + 40 + 2 * y), &m_main, kPaletteId));
        CRect client;
        palette.GetClientRect(&client);
        ASSERT_EQ(client, CRect(0, 0, width, 41));
        QWidget* widget = uiqt::GetWidget(palette);
        ASSERT_NE(widget, nullptr);
        uiqt::GetWidget(m_main)->show();
        ASSERT_TRUE(testsupport::RunQtUntil([widget] { return widget->isVisible(); }));
    }
    static QPoint Edge() { return QPoint(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE)); }
    QImage Grab(CColorPalette& palette)
    {
        QWidget* widget = uiqt::GetWidget(palette);
        return widget->grab(QRect(Edge(), widget->size() - QSize(2 * Edge().x(), 2 * Edge().y()))).toImage();
    }
    void MoveTo(CColorPalette& palette, QPoint client)
    {
        QWidget* widget = uiqt::GetWidget(palette);
        const QPoint at = client + Edge();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    void Click(CColorPalette& palette, QPoint client)
    {
        QTest::mouseClick(uiqt::GetWidget(palette), Qt::LeftButton, Qt::NoModifier, client + Edge());
    }
    // The commands the palette posted, once the loop has run.
    std::vector<UINT> Commands()
    {
        QApplication::processEvents();
        wintypes::PumpMessages();
        return m_main.m_commands;
    }

    uiqt::CQtFace m_face;
    CMainWindow m_main{400, 300};
};

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

struct ClickRow {
    const char* name;
    BOOL withAny;
    int x, y;
    int expected;
};

class PaletteClicks : public PaletteQt, public ::testing::WithParamInterface<ClickRow> {};

TEST_P(PaletteClicks, PickTheColourUnderThePointAndTellTheParent)
{
    const ClickRow& row = GetParam();
    CColorPalette palette;
    MakePalette(palette, 180, row.withAny);
    Click(palette, QPoint(row.x, row.y));
    EXPECT_EQ(palette.GetCurrentColor(), row.expected);
    // A click on Default, the colour a palette starts with, tells nobody.
    const std::vector<UINT> expected = row.expected == OC_DEFAULT ? std::vector<UINT>{} : std::vector<UINT>{kPaletteId};
    EXPECT_EQ(Commands(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PaletteClicks,
    ::testing::Values(ClickRow{"blackTopLeft", FALSE, 2, 2, 0}, ClickRow{"greyTopRight", FALSE, 150, 19, 7},
                      ClickRow{"silverBottomLeft", FALSE, 5, 20, 8}, ClickRow{"redSecondBottom", FALSE, 30, 30, 9},
                      ClickRow{"whiteBottomRight", FALSE, 159, 40, 15},
                      ClickRow{"ninthTopIsDefault", FALSE, 170, 5, OC_DEFAULT},
                      ClickRow{"ninthBottomWithoutAnyIsDefault", FALSE, 170, 35, OC_DEFAULT},
                      ClickRow{"ninthBottomWithAnyIsAny", TRUE, 170, 35, OC_ANY},
                      ClickRow{"ninthTopWithAnyIsDefault", TRUE, 175, 10, OC_DEFAULT}),
    RowName<ClickRow>);

TEST_F(PaletteQt, EveryColourCellPicksItsOwnNumber)
{
    CColorPalette palette;
    MakePalette(palette);
    for (int i = 0; i < 16; ++i) {
        Click(palette, QPoint((i % 8) * 20 + 10, (i / 8) * 21 + 10));
        EXPECT_EQ(palette.GetCurrentColor(), i);
    }
    EXPECT_EQ(Commands().size(), 16u);
}

TEST_F(PaletteQt, ASecondClickOnTheCurrentColourPostsNothing)
{
    CColorPalette palette;
    MakePalette(palette);
    Click(palette, QPoint(30, 30));
    EXPECT_EQ(Commands().size(), 1u);
    Click(palette, QPoint(35, 25));
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(palette.GetCurrentColor(), 9);
    // Set by the program: no notification either.
    palette.SetCurrentColor(static_cast<OURCOLOR>(3));
    palette.SendMessage(BM_SETCHECK, 4, 0);
    EXPECT_EQ(palette.GetCurrentColor(), 4);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(palette.SendMessage(WM_GETDLGCODE), static_cast<LRESULT>(DLGC_BUTTON));
}

TEST_F(PaletteQt, TheGrabShowsTheTableColoursAndARaisedEdgeRoundTheCurrentOne)
{
    CColorPalette palette;
    MakePalette(palette);
    Click(palette, QPoint(30, 30));
    const QImage image = Grab(palette);
    ASSERT_EQ(image.width(), 180);
    for (int i = 0; i < 16; ++i) {
        const int x = (i % 8) * 20 + 10, y = (i / 8) * 21 + 10;
        EXPECT_EQ(PixelAt(image, x, y), GetStandardColor(i)) << i;
    }
    // Cell 9 runs from (20, 21) to (40, 41): the outer ring is light at the
    // top left, the inner one highlight, the shadow at the bottom right.
    EXPECT_EQ(PixelAt(image, 25, 21), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(image, 25, 22), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(PixelAt(image, 25, 40), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(image, 39, 30), GetSysColor(COLOR_3DDKSHADOW));
    // Another cell has no edge.
    EXPECT_EQ(PixelAt(image, 45, 21), GetStandardColor(10));
    // The ninth column: the bump at its left, then the system colour of the
    // palette.
    EXPECT_EQ(PixelAt(image, 160, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(image, 176, 3), static_cast<COLORREF>(16));
    // The sunken edge round the client: shadow over light at the top left,
    // highlight and light at the bottom right.
    const QImage whole = uiqt::GetWidget(palette)->grab().toImage();
    EXPECT_EQ(PixelAt(whole, 50, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(PixelAt(whole, 50, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(whole, 0, 20), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(PixelAt(whole, 50, whole.height() - 1), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(PixelAt(whole, whole.width() - 2, 20), GetSysColor(COLOR_3DLIGHT));
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(QBX_SCREENSHOT_DIR "/palette_red_current.png")));
    // Disabled: the face colour and nothing else.
    palette.EnableWindow(FALSE);
    const QImage disabled = Grab(palette);
    EXPECT_EQ(PixelAt(disabled, 10, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelAt(disabled, 170, 30), GetSysColor(COLOR_BTNFACE));
}

TEST_F(PaletteQt, ANarrowColumnShowsTheFirstLetterAndItsTipNamesIt)
{
    CColorPalette wide, narrow;
    MakePalette(wide, 9 * 60);
    MakePalette(narrow, 9 * 12);
    // The labels white on the dark system colour: some pixels of the
    // column are white in both.
    auto whiteIn = [](const QImage& image, int left) {
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left + 2; x < image.width(); ++x)
                white += PixelAt(image, x, y) == RGB(255, 255, 255);
        return white;
    };
    const QImage wideImage = Grab(wide), narrowImage = Grab(narrow);
    EXPECT_EQ(wide.GetDefaultLabel(), "Default");
    EXPECT_EQ(narrow.GetDefaultLabel(), "D");
    EXPECT_GT(whiteIn(wideImage, 8 * 60), whiteIn(narrowImage, 8 * 12));
    EXPECT_GT(whiteIn(narrowImage, 8 * 12), 0);

    MoveTo(narrow, QPoint(9 * 12 - 4, 10));
    EXPECT_EQ(narrow.GetToolTip()->GetText(&narrow), "Default");
    // Resting there, the desktop's tip shows it.
    QWidget* narrowWidget = uiqt::GetWidget(narrow);
    const QPoint resting = QPoint(9 * 12 - 4, 10) + Edge();
    QHelpEvent help(QEvent::ToolTip, resting, narrowWidget->mapToGlobal(resting));
    QApplication::sendEvent(narrowWidget, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Default"));
    QToolTip::hideText();
    MoveTo(wide, QPoint(9 * 60 - 4, 10));
    EXPECT_EQ(wide.GetToolTip()->GetText(&wide), "");
    CColorPalette::m_TollTipTexts[9] = "Red";
    MoveTo(wide, QPoint(70, 30));
    EXPECT_EQ(wide.GetToolTip()->GetText(&wide), "Red");
    // Mouse messages reach the tool tip.
    EXPECT_GT(wide.GetToolTip()->GetRelayCount(), 0);
}

TEST_F(PaletteQt, ADoubleClickChangesTheTableColourForEveryPalette)
{
    ui::CHeadlessColorDialog dialog;
    ui::SetColorDialog(&dialog);
    CColorPalette editable, other;
    editable.m_bEditable = TRUE;
    MakePalette(editable);
    MakePalette(other);
    Click(editable, QPoint(30, 30));
    ASSERT_EQ(editable.GetCurrentColor(), 9);
    ASSERT_EQ(PixelAt(Grab(other), 30, 30), RGB(255, 0, 0));
    dialog.QueueChoice(RGB(20, 200, 60));
    QTest::mouseDClick(uiqt::GetWidget(editable), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30) + Edge());
    ui::SetColorDialog(nullptr);
    ASSERT_EQ(dialog.GetRecords().size(), 1u);
    EXPECT_EQ(dialog.GetRecords()[0].color, RGB(255, 0, 0));
    EXPECT_EQ(GetOurColor(9), RGB(20, 200, 60));
    EXPECT_EQ(PixelAt(Grab(editable), 30, 30), RGB(20, 200, 60));
    EXPECT_EQ(PixelAt(Grab(other), 30, 30), RGB(20, 200, 60));
    EXPECT_EQ(GetNamedColor(NC_SELECTOR_SIZE_BAR), RGB(20, 200, 60));
    // The pick and the change each told the parent.
    EXPECT_EQ(Commands(), (std::vector<UINT>{kPaletteId, kPaletteId}));
}

// Clicks the swatch of the colour in the picker sub-menu of the shown menu.
void ClickSwatchWhenShown(COLORREF color)
{
    QTimer::singleShot(0, [color] {
        ASSERT_TRUE(testsupport::RunQtUntil([] { return QApplication::activePopupWidget() != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            QMenu* colours = action->menu();
            if (!colours)
                continue;
            const QString name = QString::fromStdString(CBCGPColorMenuButton::GetColorName(color));
            for (QToolButton* swatch : colours->findChildren<QToolButton*>()) {
                if (swatch->toolTip() == name) {
                    swatch->click();
                    return;
                }
            }
        }
        menu->close();
    });
}

TEST_F(PaletteQt, APickerOnAMenuCommandGivesTheCommandWithTheColourPicked)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 40046, "&Lower Case");
    menu.AppendMenu(MF_STRING, 40047, "Caption Colo&r");
    EXPECT_EQ(CreateColorMenuButton(nullptr, 40047), 0);
    EXPECT_EQ(CreateColorMenuButton(menu, 40999), 0);
    ASSERT_EQ(CreateColorMenuButton(menu, 40047), 1);
    MenuColorPicker picker;
    ASSERT_TRUE(GetMenuItemColorPicker(menu, 40047, MF_BYCOMMAND, &picker));
    EXPECT_EQ(picker.colors.size(), 16u);
    EXPECT_EQ(picker.colors[9], RGB(255, 0, 0));
    EXPECT_EQ(picker.names[13], "Fuchsia");
    EXPECT_EQ(picker.automaticText, "Automatic");
    EXPECT_EQ(picker.otherText, "More Colors...");
    EXPECT_EQ(picker.columns, 8);
    // A second call finds the picker there and changes nothing.
    EXPECT_EQ(CreateColorMenuButton(menu, 40047), 0);

    ClickSwatchWhenShown(RGB(0, 0, 255));
    const UINT command = ::TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, m_main.GetSafeHwnd(), nullptr);
    EXPECT_EQ(command, 40047u);
    EXPECT_EQ(CBCGPColorMenuButton::GetColorByCmdID(40047), RGB(0, 0, 255));
}

}  // namespace
