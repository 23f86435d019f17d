// The desktop's font, offscreen: a dialog of a template and the Selector's
// rows are drawn in the desktop's face and grow with its size, nothing of
// their text cut off; the Selector keeps a font the settings name; at any
// scale its face and size are the menus', and its text and icons have the
// screen's detail.
#include "host/tests/desktoprun.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/uiqt/qtface.h"
#include "selector/SelectorIconStrip.h"
#include "selector/SelectorItem.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kFace = "DejaVu Serif";

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The aligned blocks of block x block pixels of a picture that are not of
// one colour: none when it was drawn at a block's size and blown up.
int MixedBlocks(const QImage& picture, int block)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int mixed = 0;
    for (int y = 0; y + block <= image.height(); y += block)
        for (int x = 0; x + block <= image.width(); x += block) {
            bool same = true;
            for (int j = 0; j < block; ++j)
                for (int i = 0; i < block; ++i)
                    same = same && image.pixel(x + i, y + j) == image.pixel(x, y);
            mixed += same ? 0 : 1;
        }
    return mixed;
}

// The rows and columns of a picture that hold ink (pixels far from its
// most common colour).
QRect InkBounds(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QRect ink;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(background)) + std::abs(qGreen(c) - qGreen(background)) +
                    std::abs(qBlue(c) - qBlue(background)) > 200)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

// The dialog font's 8 points at 96 pixels an inch (11 pixels), grown as the
// desktop's size is to 8 points.
int DialogPixels(double points) { return static_cast<int>(std::lround(11 * points / 8)); }

class CDesktopFont {
public:
    explicit CDesktopFont(double points) : m_saved(QApplication::font())
    {
        QFont font(kFace);
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~CDesktopFont() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

struct SLabel {
    QFont font;
    QSize size;
    QRect ink;
    QSize dialog;
};

class FontsFollowDialog : public ::testing::Test {
protected:
    static constexpr UINT kTemplate = 43192;
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // A dialog of a label and a button in the face named.
    static void RegisterBeds(const char* face)
    {
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.fontFace = face;
        dialog.fontPoints = 8;
        dialog.cx = 180;
        dialog.cy = 40;
        dialog.caption = "Beds";
        dialog.items = {{"Static", "Name of the bed:", 10, WS_VISIBLE | SS_LEFT, 7, 9, 60, 10},
                        {"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 20, 50, 14}};
        RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTemplate), dialog);
    }
    // The label of the open dialog as it is shown now.
    static SLabel Label(CDialog& box)
    {
        SLabel label;
        if (QWidget* shown = uiqt::GetWidget(*box.GetDlgItem(10))) {
            label.font = shown->font();
            label.size = shown->size();
            label.ink = InkBounds(shown->grab().toImage());
            label.dialog = shown->window()->size();
        }
        return label;
    }
    // The label of a template dialog in the template's own face, as shown.
    static SLabel ShowLabel(const char* face)
    {
        RegisterBeds(face);
        CDialog box(kTemplate);
        SLabel label;
        QTimer::singleShot(0, [&] {
            label = Label(box);
            box.EndDialog(IDOK);
        });
        box.DoModal();
        return label;
    }
    // Nothing of the label cut off: its ink ends inside it, short of its
    // right edge, and its text's advance fits.
    static void ExpectWhole(const SLabel& label)
    {
        ASSERT_FALSE(label.ink.isEmpty()) << "the label's text is drawn";
        EXPECT_LT(label.ink.right(), label.size.width() - 1);
        EXPECT_LT(label.ink.bottom(), label.size.height());
        EXPECT_LE(QFontMetrics(label.font).horizontalAdvance("Name of the bed:"), label.size.width());
    }
    uiqt::CQtFace face;
};

TEST_F(FontsFollowDialog, ItsControlsTakeTheDesktopsFaceAndGrowWithItsSize)
{
    for (const char* templateFace : {"MS Shell Dlg", "MS Sans Serif"}) {
        SCOPED_TRACE(templateFace);
        SLabel small, large;
        {
            CDesktopFont desktop(9);
            small = ShowLabel(templateFace);
        }
        {
            CDesktopFont desktop(15);
            large = ShowLabel(templateFace);
        }
        for (const SLabel* label : {&small, &large}) {
            EXPECT_EQ(QFontInfo(label->font).family().toStdString(), kFace);
            ExpectWhole(*label);
        }
        EXPECT_EQ(QFontInfo(small.font).pixelSize(), DialogPixels(9));
        EXPECT_EQ(QFontInfo(large.font).pixelSize(), DialogPixels(15));
        // The layout grows with the font: the dialog units are the font's.
        const double ratio = double(large.size.width()) / small.size.width();
        EXPECT_GT(ratio, 1.4);
        EXPECT_LT(ratio, 2.0);
        EXPECT_GT(large.dialog.width(), small.dialog.width() * 1.4);
        EXPECT_GT(large.size.height(), small.size.height());
    }
}

// A dialog open while the desktop's font grows follows it: the font, the
// places of its controls and its own size, nothing cut off; and back.
TEST_F(FontsFollowDialog, AnOpenDialogFollowsTheDesktopsFontAndBack)
{
    CDesktopFont desktop(9);
    RegisterBeds("MS Shell Dlg");
    CDialog box(kTemplate);
    SLabel small, large, back;
    QSize smallButton, largeButton;
    QTimer::singleShot(0, [&] {
        small = Label(box);
        smallButton = uiqt::GetWidget(*box.GetDlgItem(IDOK))->size();
        {
            CDesktopFont larger(15);
            QCoreApplication::processEvents();
            large = Label(box);
            largeButton = uiqt::GetWidget(*box.GetDlgItem(IDOK))->size();
        }
        QCoreApplication::processEvents();
        back = Label(box);
        box.EndDialog(IDOK);
    });
    box.DoModal();
    ASSERT_FALSE(small.size.isEmpty());
    EXPECT_EQ(QFontInfo(small.font).pixelSize(), DialogPixels(9));
    EXPECT_EQ(QFontInfo(large.font).pixelSize(), DialogPixels(15));
    EXPECT_EQ(QFontInfo(large.font).family().toStdString(), kFace);
    for (const SLabel* label : {&small, &large, &back})
        ExpectWhole(*label);
    const double ratio = double(large.size.width()) / small.size.width();
    EXPECT_GT(ratio, 1.4);
    EXPECT_LT(ratio, 2.0);
    EXPECT_GT(large.size.height(), small.size.height());
    EXPECT_GT(largeButton.width(), smallButton.width() * 1.4);
    EXPECT_GT(large.dialog.width(), small.dialog.width() * 1.4);
    EXPECT_GT(large.dialog.height(), small.dialog.height() * 1.2);
    // The button's text fits it at the larger size.
    EXPECT_LT(QFontMetrics(large.font).horizontalAdvance("OK"), largeButton.width());
    // Back where it was.
    EXPECT_EQ(QFontInfo(back.font).pixelSize(), DialogPixels(9));
    EXPECT_EQ(back.size, small.size);
    EXPECT_EQ(back.dialog, small.dialog);
    EXPECT_EQ(back.ink, small.ink);
}

// A face the template names for itself stays its own.
TEST_F(FontsFollowDialog, AFaceOfItsOwnStays)
{
    CDesktopFont desktop(15);
    const SLabel label = ShowLabel("Courier New");
    EXPECT_EQ(QFontInfo(label.font).family().toStdString(), "Liberation Mono");
    EXPECT_EQ(QFontInfo(label.font).pixelSize(), 11);
}

class FontsFollow : public ::testing::Test {
protected:
    void TearDown() override { m_run.Stop(); }
    CSelectorWidget& Tree() { return m_run.Tree(); }
    // The Selector's font as it draws it.
    QFont SelectorFont() { return gdi::FontOf(Tree().GetSelector().GetCharLogFont()); }
    // The ink of a row's caption (right of its icon), in the row's own
    // coordinates.
    QRect CaptionInk(int row)
    {
        QRect rect = Tree().GetRowRect(row);
        rect.setLeft(Tree().GetCaptionLeft(row));
        const QImage picture = Tree().viewport()->grab(rect).toImage();
        return InkBounds(picture);
    }

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    hosttest::CDesktopRun m_run;
};

TEST_F(FontsFollow, TheSelectorsRowsTakeTheDesktopsFontAndGrowWithIt)
{
    CDesktopFont desktop(9);
    m_run.Start({"Beet", "Bean"}, "radish");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(QFontInfo(SelectorFont()).family().toStdString(), kFace);
    EXPECT_EQ(QFontInfo(SelectorFont()).pixelSize(), 12) << "9 points at 96 pixels an inch";
    const int smallRow = Tree().GetRowHeight();
    const QRect smallInk = CaptionInk(1);
    {
        // Changed while the program runs: the rows follow.
        CDesktopFont larger(15);
        QCoreApplication::processEvents();
        EXPECT_EQ(QFontInfo(SelectorFont()).family().toStdString(), kFace);
        EXPECT_EQ(QFontInfo(SelectorFont()).pixelSize(), 20);
        const int largeRow = Tree().GetRowHeight();
        EXPECT_GE(largeRow, smallRow + 7);
        EXPECT_GE(largeRow, QFontMetrics(SelectorFont()).height()) << "the row holds the font's cell";
        const QRect largeInk = CaptionInk(1);
        ASSERT_FALSE(largeInk.isEmpty());
        // Not cut: the caption's ink stands clear of the row's top and
        // bottom, and it is taller than at the small size.
        EXPECT_GT(largeInk.top(), 0);
        EXPECT_LT(largeInk.bottom(), largeRow - 1);
        EXPECT_GT(largeInk.height(), smallInk.height() + 3);
        EXPECT_EQ(Tree().GetRowText(1), "Beet");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree().GetRowHeight(), smallRow) << "and back";
}

// At any scale (the named test runs it at twice) the Selector's face and
// size are the menus'.
TEST_F(FontsFollow, TheSelectorsFaceIsTheMenus)
{
    m_run.Start({"Beet"}, "radish");
    ASSERT_FALSE(HasFatalFailure());
    if (const char* scale = std::getenv("QT_SCALE_FACTOR"); scale && std::strcmp(scale, "2") == 0) {
        EXPECT_EQ(m_run.Window()->devicePixelRatio(), 2.0);
    }
    const QFontInfo menus(m_run.Window()->menuBar()->font());
    const QFontInfo rows(SelectorFont());
    EXPECT_EQ(rows.family(), menus.family());
    EXPECT_EQ(rows.pixelSize(), menus.pixelSize());
    // The caption is drawn at the screen's own resolution: text drawn at
    // the logical pixels' and blown up leaves every aligned block of
    // device pixels of one colour.
    const double scale = Tree().viewport()->devicePixelRatioF();
    QRect caption = Tree().GetRowRect(1);
    caption.setLeft(Tree().GetCaptionLeft(1));
    const QImage grabbed = Tree().viewport()->grab(caption).toImage();
    ASSERT_EQ(grabbed.width(), std::lround(caption.width() * scale));
    const int block = static_cast<int>(std::lround(scale));
    if (block > 1) {
        EXPECT_GT(MixedBlocks(grabbed, block), 10) << "the caption's strokes have the device's detail";
    }
}

// The icons of a row as shown, against the strip's cells: at a scale of 1
// the very pixels of the strip over the row's background; at twice (the
// named test runs it so) the same picture, each pixel of the strip inside
// a patch of its colour a block of that colour, and the outlines and
// strokes finer than the blocks.
TEST_F(FontsFollow, TheSelectorsIconsHaveTheScreensDetail)
{
    m_run.Start({"Beet"}, "radish");
    ASSERT_FALSE(HasFatalFailure());
    QCoreApplication::processEvents();
    CSelectorWnd& wnd = Tree().GetSelector();
    const double scale = Tree().viewport()->devicePixelRatioF();
    const int block = static_cast<int>(std::lround(scale));
    const std::vector<COLORREF> strip = selectoricons::MakeIconStrip();
    const int stride = selectoricons::kCells * selectoricons::kCellSize;
    const COLORREF background = wnd.GetBackgroundColor();
    auto stripColour = [&](int icon, int x, int y) {
        if (x < 0 || y < 0 || x >= selectoricons::kCellSize || y >= selectoricons::kCellSize)
            return background;
        const COLORREF c = strip[static_cast<std::size_t>(y * stride + (icon - 1) * selectoricons::kCellSize + x)];
        if (c == selectoricons::kTransparent)
            return background;
        return wnd.IconsInverted() ? (c ^ 0xFFFFFF) : c;
    };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const QRect place = Tree().GetRowRect(row);
        const CSelectorItem* pRow = wnd.GetItem(row);
        ASSERT_NE(pRow, nullptr);
        int icons = 0;
        for (const CDrawCmd& cmd : pRow->GetDrawCmdArray()) {
            const int icon = static_cast<int>(cmd.GetValue());
            if (cmd.cmdCode != CDrawCmd::DCC_BITMAP || cmd.startX == CDrawCmd::kUnpainted || icon < 2)
                continue;
            SCOPED_TRACE(icon);
            ++icons;
            const QRect cell(cmd.startX - wnd.GetHScrollPos(), place.top() + (place.height() - wnd.GetCellHeight()) / 2,
                             selectoricons::kCellSize, selectoricons::kCellSize);
            const QImage shown = Tree().viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(shown.width(), selectoricons::kCellSize * block);
            int unlike = 0;
            for (int y = 0; y < selectoricons::kCellSize; ++y)
                for (int x = 0; x < selectoricons::kCellSize; ++x) {
                    const COLORREF c = stripColour(icon, x, y);
                    bool patch = true;
                    for (int j = -1; j <= 1; ++j)
                        for (int i = -1; i <= 1; ++i)
                            patch = patch && stripColour(icon, x + i, y + j) == c;
                    if (block > 1 && !patch)
                        continue;
                    for (int j = 0; j < block; ++j)
                        for (int i = 0; i < block; ++i)
                            unlike += shown.pixel(x * block + i, y * block + j) != ToRgb(c);
                }
            EXPECT_EQ(unlike, 0) << "the strip's picture";
            int drawn = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    drawn += shown.pixel(x, y) != ToRgb(background);
            EXPECT_GT(drawn, 0) << "the icon is drawn";
            if (block > 1) {
                EXPECT_GT(MixedBlocks(shown, block), 10) << "the icon has the device's detail";
            }
        }
        EXPECT_GT(icons, 0);
    }
}

}  // namespace
