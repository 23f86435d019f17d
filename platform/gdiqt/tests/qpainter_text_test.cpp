// Text in real fonts, against Qt and fontconfig: each mapped face inks only
// inside the extent gdi reports, the extent is QFontMetrics' advance, the
// face is the one fc-match names, and the marks of the symbol faces are
// drawn as their Unicode glyphs. Beside them the paint hook (a DC on a
// lent painter) and the desktop's metrics read from Qt.
#include "platform/gdi/desktopfont.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/gdi/tests/canvas_testutil.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/rows.h"
#include "tests/support/testprocess.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using gditest::CCanvas;
using gditest::kBlack;
using gditest::kWhite;

// Builds the font record that the tests hand both to gdi and to FontOf. By the GDI convention a
// negative height asks for the size of the letters without internal leading, a positive one for
// the height of the whole cell. The face has to fit lfFaceName with its terminator, as strcpy
// checks no length.
LOGFONTA Face(const char* face, LONG height, LONG weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET)
{
    LOGFONTA font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = charset;
    std::strcpy(font.lfFaceName, face);
    return font;
}

// The family fontconfig's own tool gives for a pattern.
std::string FcMatch(const std::string& pattern)
{
    // The format prints just the first family of the match, without a newline, so the result
    // compares directly with a family name. A failed run is reported with EXPECT, since ASSERT
    // cannot be used in a function that returns a value; the caller then compares whatever was
    // printed.
    std::string output;
    EXPECT_EQ(testsupport::RunProcess({"/usr/bin/fc-match", "-f", "%{family[0]}", pattern}, &output), 0);
    return output;
}

// A canvas with the font selected.
class CFontCanvas : public CCanvas {
public:
    // Text is drawn transparent and black, so only the glyphs themselves change the canvas and
    // InkBounds measures glyphs, not a filled background cell.
    CFontCanvas(int width, int height, const LOGFONTA& record) : CCanvas(width, height)
    {
        m_font = CreateFontIndirectA(&record);
        m_old = SelectObject(dc(), m_font);
        SetBkMode(dc(), TRANSPARENT);
        SetTextColor(dc(), kBlack);
    }
    ~CFontCanvas()
    {
        // The old font goes back in first, because GDI does not delete an object properly while it
        // is selected into a DC. The base class destructor runs after this one, so dc() is still
        // valid here.
        SelectObject(dc(), m_old);
        DeleteObject(m_font);
    }

private:
    HFONT m_font;
    HGDIOBJ m_old;
};

// One face to test. The sign of the height matters: rows with a negative height also get the check
// on internal leading, rows with a positive height skip it.
struct FaceRow {
    const char* name;
    const char* face;
    const char* family;  // what the face maps to
    LONG height;
    LONG weight;
};

// Both tests of this fixture run once for every row of the Faces list below.
class QPainterText : public ::testing::TestWithParam<FaceRow> {};

TEST_P(QPainterText, MapsTheFaceAsFcMatchDoes)
{
    const LOGFONTA record = Face(GetParam().face, GetParam().height, GetParam().weight);
    const QFont font = gdi::FontOf(record);
    ASSERT_FALSE(font.families().isEmpty());
    // The expected family is checked against fc-match as well as against FontOf, so a machine
    // without the expected fonts fails on this line and not only on the mapping.
    EXPECT_EQ(FcMatch(GetParam().face), GetParam().family);
    EXPECT_EQ(font.families().first().toStdString(), GetParam().family);
    // Qt draws with that family, not a fallback of its own.
    EXPECT_EQ(QFontInfo(font).family().toStdString().rfind(GetParam().family, 0), 0u)
        << QFontInfo(font).family().toStdString();
}

TEST_P(QPainterText, InksOnlyInsideTheExtentWhichIsQtsAdvance)
{
    const LOGFONTA record = Face(GetParam().face, GetParam().height, GetParam().weight);
    const std::string text = "Quillbox Hamburg 0123";
    CFontCanvas canvas(400, 80, record);
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &extent));
    const QFontMetrics metrics(gdi::FontOf(record));
    // Layout code relies on this width; it has to be Qt's whole-pixel advance for the same font,
    // as the drawing goes through Qt too.
    EXPECT_EQ(extent.cx, metrics.horizontalAdvance(QString::fromStdString(text)));
    TEXTMETRICA tm;
    GetTextMetricsA(canvas.dc(), &tm);
    EXPECT_EQ(extent.cy, tm.tmHeight);
    // The cell holds the face's ascender and descender in whole pixels.
    const QFontMetricsF exact(gdi::FontOf(record));
    // The ascent has to be the exact value rounded up, with 1/64 pixel of tolerance. For an exact
    // ascent of 11.77, 12 passes, while 11 is too small and 13 is not below 12.77. The descent
    // follows the same rule.
    EXPECT_GE(tm.tmAscent, exact.ascent() - 1.0 / 64);
    EXPECT_LT(tm.tmAscent, exact.ascent() + 1);
    EXPECT_GE(tm.tmDescent, exact.descent() - 1.0 / 64);
    EXPECT_LT(tm.tmDescent, exact.descent() + 1);
    EXPECT_EQ(tm.tmAveCharWidth, metrics.averageCharWidth());
    if (GetParam().height < 0) {
        // The cell height less the internal leading gives back the size that was asked for: a
        // record of -13 must yield 13. A positive height names the cell itself, so this equation
        // does not apply to it.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -GetParam().height);
    }

    // The start at 10,10 leaves a margin on the canvas, so ink that strays left of or above the
    // origin is seen and not cut off by the edge.
    ASSERT_TRUE(TextOutA(canvas.dc(), 10, 10, text.c_str(), static_cast<int>(text.size())));
    const RECT ink = canvas.InkBounds(kWhite);
    // Without any ink the bounds below would say nothing, so an empty drawing ends the test here.
    ASSERT_LT(ink.left, ink.right);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 10 + extent.cx);
    EXPECT_LE(ink.bottom, 10 + extent.cy);
    // And the extent is not wider than the ink needs: the last digit ends
    // near its end.
    EXPECT_GE(ink.right, 10 + extent.cx - metrics.averageCharWidth());
}

// The bold and the Cell rows vary weight and height for the same faces, so a mapping that depended
// on either of them would show up against the regular row.
INSTANTIATE_TEST_SUITE_P(Faces, QPainterText,
                         ::testing::Values(FaceRow{"Arial", "Arial", "Liberation Sans", -13, FW_NORMAL},
                                           FaceRow{"ArialBoldCell", "Arial", "Liberation Sans", 24, FW_BOLD},
                                           FaceRow{"TimesNewRoman", "Times New Roman", "Liberation Serif", -16,
                                                   FW_NORMAL},
                                           FaceRow{"TimesNewRomanBold", "Times New Roman", "Liberation Serif", -30,
                                                   FW_BOLD},
                                           FaceRow{"CourierNew", "Courier New", "Liberation Mono", -13, FW_NORMAL},
                                           FaceRow{"CourierNewCell", "Courier New", "Liberation Mono", 20, FW_NORMAL}),
                         RowName<FaceRow>);

// The face name goes first in the pattern and the generic family second, which is how fontconfig
// is asked for a fallback. With an empty face the generic family alone decides.
TEST(QPainterTextFaces, AnUnknownFaceFallsBackOnTheGenericFamilyOfItsPitchAndFamily)
{
    LOGFONTA serif = Face("No Such Face Here", -14);
    // The upper four bits of lfPitchAndFamily hold the family and the lowest two the pitch, so
    // this record sets a family only and the next one a pitch only.
    serif.lfPitchAndFamily = 0x10;   // FF_ROMAN
    EXPECT_EQ(gdi::FontOf(serif).families().first().toStdString(), FcMatch("No Such Face Here,serif"));
    LOGFONTA fixed = Face("", -14);
    fixed.lfPitchAndFamily = 0x01;   // FIXED_PITCH
    EXPECT_EQ(gdi::FontOf(fixed).families().first().toStdString(), FcMatch("monospace"));
    // The family name alone would not show what Qt really loads; QFontInfo describes the resolved
    // font.
    EXPECT_TRUE(QFontInfo(gdi::FontOf(fixed)).fixedPitch());
}

// The faces that stand for the system's dialog font are the desktop's font,
// their size grown as the desktop's is to 8 points, and follow it when it
// changes; any other face stays its own.
struct DialogFaceRow {
    const char* name;
    const char* face;
    // Negative in every row, so the expected pixel size is simply the height with its sign turned.
    LONG height;
    // True when the face takes family and size from the desktop font, false when it keeps what
    // fontconfig gives for its own name.
    bool follows;
};

// Runs once per dialog face, each time through several desktop fonts.
class DialogFaces : public ::testing::TestWithParam<DialogFaceRow> {};

TEST_P(DialogFaces, AreTheDesktopsFontAtItsSize)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    // The application font is shared by the whole process, so it is kept here and put back after
    // the loop; later tests would otherwise measure with the last font set.
    const QFont saved = QGuiApplication::font();
    const LOGFONTA record = Face(GetParam().face, GetParam().height);
    // Asked once before the desktop font changes, as the answer for a face that stays must not
    // depend on it.
    const std::string own = FcMatch(GetParam().face);
    // Sizes above and below 8 points show that the font shrinks as well as grows.
    for (double points : {9.0, 15.0, 6.0}) {
        QFont desktop("DejaVu Serif");
        desktop.setPointSizeF(points);
        QGuiApplication::setFont(desktop);
        const QFont font = gdi::FontOf(record);
        if (GetParam().follows) {
            EXPECT_EQ(font.families().first().toStdString(), "DejaVu Serif") << points;
            // A height of -11 becomes 11 * 9 / 8 = 12.375, so 12 pixels at 9 points; 20.625, so 21
            // at 15 points; and 8.25, so 8 at 6 points.
            EXPECT_EQ(font.pixelSize(), std::lround(-GetParam().height * points / 8)) << points;
        } else {
            EXPECT_EQ(font.families().first().toStdString(), own) << points;
            EXPECT_EQ(font.pixelSize(), -GetParam().height) << points;
        }
        // Measuring agrees with drawing: the extent is the new font's.
        CFontCanvas canvas(400, 60, record);
        // The canvas is made anew in each round, after the font change, so its font is created
        // while the new desktop font is in force. The 16 below is the length of the text.
        SIZE extent{};
        ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Name of the bed:", 16, &extent));
        EXPECT_EQ(extent.cx, QFontMetrics(font).horizontalAdvance("Name of the bed:")) << points;
    }
    QGuiApplication::setFont(saved);
    // With the saved font back, the record must describe it at 96 dots per inch: 9 points give 9 *
    // 96 / 72 = 12, hence a height of -12.
    EXPECT_EQ(gdi::DesktopFontRecord().lfHeight, -std::lround(QFontInfo(saved).pointSizeF() * 96 / 72));
}

// The two Stays rows are the counterpart: they show that the scaling is tied to the dialog faces
// and does not reach every font of a similar size.
INSTANTIATE_TEST_SUITE_P(Faces, DialogFaces,
                         ::testing::Values(DialogFaceRow{"MsShellDlg", "MS Shell Dlg", -11, true},
                                           DialogFaceRow{"MsShellDlg2", "MS Shell Dlg 2", -11, true},
                                           DialogFaceRow{"MsSansSerif", "MS Sans Serif", -13, true},
                                           DialogFaceRow{"ArialStays", "Arial", -11, false},
                                           DialogFaceRow{"TahomaStays", "Tahoma", -11, false}),
                         RowName<DialogFaceRow>);

struct MarkRow {
    const char* name;
    const char* face;
    // The byte in the face's own encoding, not a Unicode value; mark below is the character it has
    // to turn into.
    unsigned char code;
    char32_t mark;
};

// Each row is taken through text conversion, measuring and drawing in turn.
class SymbolMarks : public ::testing::TestWithParam<MarkRow> {};

// Bullets of the Symbol and Wingdings faces, as bullet texts write them: one
// byte of the face's own code.
TEST_P(SymbolMarks, DrawTheirUnicodeGlyph)
{
    const LOGFONTA record = Face(GetParam().face, -28, FW_NORMAL, SYMBOL_CHARSET);
    const QFont font = gdi::FontOf(record);
    const QString mark = QString::fromUcs4(&GetParam().mark, 1);
    // The first form is the raw byte, which for codes from 0x80 up is not valid UTF-8 on its own
    // and still has to be understood for a symbol face.
    EXPECT_EQ(gdi::TextOf(record, std::string(1, static_cast<char>(GetParam().code))), mark);
    // The same code written as a character below U+0100 in UTF-8.
    std::string utf8;
    // Splits the code into the two bytes of UTF-8: 0xB7 gives 0xC0 | 2 = 0xC2 and 0x80 | 0x37 =
    // 0xB7.
    utf8 += static_cast<char>(0xC0 | (GetParam().code >> 6));
    utf8 += static_cast<char>(0x80 | (GetParam().code & 0x3F));
    // Codes below 0x80 are one byte in UTF-8, the form already checked above; two bytes would be
    // an invalid overlong encoding for them.
    if (GetParam().code >= 0x80) {
        EXPECT_EQ(gdi::TextOf(record, utf8), mark);
    }
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(GetParam().mark)) << "a glyph of the face, not a box";

    CFontCanvas canvas(60, 50, record);
    const char code = static_cast<char>(GetParam().code);
    SIZE extent{};
    GetTextExtentPoint32A(canvas.dc(), &code, 1, &extent);
    // The width must be that of the translated mark, not of the character the raw byte would stand
    // for.
    EXPECT_EQ(extent.cx, QFontMetrics(font).horizontalAdvance(mark));
    ASSERT_TRUE(TextOutA(canvas.dc(), 8, 6, &code, 1));
    // Proves that something was drawn; two blank pictures would also pass the pixel comparison
    // below.
    EXPECT_LT(canvas.InkBounds(kWhite).left, canvas.InkBounds(kWhite).right);

    // What Qt draws for the mark itself in that font, at the same place.
    QImage expected(60, 50, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&expected);
        painter.setFont(font);
        painter.setPen(Qt::black);
        TEXTMETRICA tm;
        GetTextMetricsA(canvas.dc(), &tm);
        // TextOutA takes the top of the cell by default, while drawText with a point takes the
        // baseline, so the ascent is added to bring both to the same place.
        painter.drawText(QPoint(8, 6 + tm.tmAscent), mark);
    }
    // Every pixel has to match exactly, smoothed edges included. ASSERT stops at the first
    // difference, so one shifted glyph does not print thousands of failures.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(canvas.At(x, y), RGB(qRed(expected.pixel(x, y)), qGreen(expected.pixel(x, y)),
                                           qBlue(expected.pixel(x, y))))
                << x << "," << y;
}

// The rows mix codes below 0x80, such as 'a' and 0x71, with higher ones, so both the one-byte and
// the two-byte input are covered.
INSTANTIATE_TEST_SUITE_P(Bullets, SymbolMarks,
                         ::testing::Values(MarkRow{"SymbolBullet", "Symbol", 0xB7, U'\u2022'},
                                           MarkRow{"SymbolDiamond", "Symbol", 0xA8, U'\u2666'},
                                           MarkRow{"SymbolAlpha", "Symbol", 'a', U'\u03B1'},
                                           MarkRow{"WingdingsSquare", "Wingdings", 0xA7, U'\u25AA'},
                                           MarkRow{"WingdingsBox", "Wingdings", 0x71, U'\u2751'},
                                           MarkRow{"WingdingsDiamond", "Wingdings", 0x76, U'\u2756'},
                                           MarkRow{"WingdingsArrowhead", "Wingdings", 0xD8, U'\u27A2'},
                                           MarkRow{"WingdingsCheck", "Wingdings", 0xFC, U'\u2714'}),
                         RowName<MarkRow>);

TEST(SymbolMarksOfOtherFaces, KeepTheirCodeWherePlainFacesReadUtf8)
{
    const LOGFONTA other = Face("Webdings", -12, FW_NORMAL, SYMBOL_CHARSET);
    // A symbol face without a translation of its own keeps the code in the private use area at
    // 0xF000 plus the byte, here 0xF000 + 0x41.
    EXPECT_EQ(gdi::TextOf(other, "\x41"), QString(QChar(0xF041)));
    const LOGFONTA plain = Face("Arial", -12);
    // The three bytes are the UTF-8 form of U+2022, which a plain face decodes as usual.
    EXPECT_EQ(gdi::TextOf(plain, "\xE2\x80\xA2"), QString(QChar(0x2022)));
    EXPECT_EQ(gdi::TextOf(plain, "\xB7"), QString(QChar(0xFFFD))) << "a lone byte is no UTF-8";
}

// ---- The paint hook -----------------------------------------------------------

// Draws the same things through any DC.
void DrawScene(HDC dc)
{
    // The scene mixes filled shape, text, line and inversion so that one comparison covers them
    // all. The line and the inverted square both cross x = 80, the edge of the update in the test
    // below, so they also exercise the clipping.
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Rectangle(dc, 5, 5, 60, 40);
    SetTextColor(dc, RGB(0, 0, 160));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 8, 45, "Paint", 5);
    MoveToEx(dc, 0, 70, nullptr);
    LineTo(dc, 90, 75);
    // Inverts what is already there in x 70 to 89 and y 10 to 29, so the result depends on the
    // background as well as on the call.
    PatBlt(dc, 70, 10, 20, 20, DSTINVERT);
    // The brush is taken out of the DC before it is deleted, for a selected brush must not be.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

TEST(PainterDC, DrawsWhatAMemoryDCDrawsInsideTheUpdateAndLeavesThePainter)
{
    // The memory DC gives the reference picture; its size equals that of the image, so pixels
    // compare one to one.
    CCanvas memory(100, 90);
    DrawScene(memory.dc());

    QImage image(100, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Pen, brush and font get unusual values, so that any change the DC leaves behind in the
    // painter can be told from a default.
    painter.setPen(QColor(1, 2, 3));
    painter.setBrush(QColor(4, 5, 6));
    painter.setFont(QFont("DejaVu Serif", 7));
    // Narrower than the image by 20 pixels. The device still reports its full width of 100, while
    // the clip box ends at 80.
    const RECT update{0, 0, 80, 90};
    HDC dc = gdi::CreatePainterDC(&painter, update);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 100);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 90);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
    RECT clip{};
    EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 80);
    EXPECT_EQ(clip.bottom, 90);
    DrawScene(dc);
    EXPECT_EQ(GetPixel(dc, 10, 10), CLR_INVALID) << "a painter's device is not read back";
    // The painter's state is checked after the DC is gone, as lending ends with DeleteDC. The
    // inversion in the scene is why the composition mode is among the checks.
    ASSERT_TRUE(DeleteDC(dc));
    // The painter is as it was lent.
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(painter.brush().color(), QColor(4, 5, 6));
    EXPECT_EQ(painter.font().family(), "DejaVu Serif");
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_FALSE(painter.hasClipping());
    // Painting has to be finished before the pixels of the image are read.
    painter.end();

    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb p = image.pixel(x, y);
            const COLORREF painted = RGB(qRed(p), qGreen(p), qBlue(p));
            // Outside the update nothing is painted.
            ASSERT_EQ(painted, x < 80 ? memory.At(x, y) : kWhite) << x << "," << y;
        }
    EXPECT_EQ(gdi::CreatePainterDC(nullptr, update), nullptr);
    // A painter that was never begun has no device to draw on, so it is refused just like a null
    // pointer.
    QPainter idle;
    EXPECT_EQ(gdi::CreatePainterDC(&idle, update), nullptr);
}

// ---- The desktop's metrics ------------------------------------------------------

TEST(DesktopMetrics, ComeFromTheScreenAndThePalette)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    // The cast fails for a plain QCoreApplication, which has neither screen nor palette to read
    // from.
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen->geometry().width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen->geometry().height());
    // A null window stands for the whole screen; the DC has to be given back with ReleaseDC, not
    // deleted.
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), screen->geometry().width());
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), qRound(screen->logicalDotsPerInchX()));
    ReleaseDC(nullptr, dc);
    const QPalette palette = QGuiApplication::palette();
    const auto colour = [](const QColor& c) { return RGB(c.red(), c.green(), c.blue()); };
    // The window colour is the palette's Base, the ground of text fields, and not its Window role.
    // Grey text is the Text role of the Disabled group, while the others come from the Active
    // group.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), colour(palette.color(QPalette::Active, QPalette::Base)));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), colour(palette.color(QPalette::Active, QPalette::Text)));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), colour(palette.color(QPalette::Active, QPalette::Button)));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), colour(palette.color(QPalette::Active, QPalette::Highlight)));
    EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), colour(palette.color(QPalette::Disabled, QPalette::Text)));
}

}  // namespace
