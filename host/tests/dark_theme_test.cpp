// The desktop program under a dark palette, offscreen: a note, the
// Selector and a dialog draw their text readable on their background (a
// contrast of at least 4.5 to 1 between the text's strongest pixel and the
// background), and a note with a background of its own keeps it, its
// automatic text drawn readable on it.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoprun.h"
#include "host/tests/selectorrows.h"
#include "corestore/tree/Element.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "plaintools/ColorUtils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QTimer>
#include <QtTest/QTest>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The weights sum to 1, so
// a grey has the value of its single channel: 0x1e is 30/255 = 0.118, which gives about 0.013.
double Luminance(QRgb pixel)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The order of the arguments does not matter. The result runs from 1 for equal colours to 21 for
// black on white; #eeeeee on #1e1e1e gives 0.905 / 0.063, about 14.4. The 0.05 also keeps the
// divisor above zero.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most frequent colour of an area (its background) and the pixel that
// stands out most from it (the core of its text's strokes).
struct SSample {
    // A sample never filled has two equal colours and so a ratio of 1, which fails the 4.5 checks.
    QRgb background = 0;
    QRgb text = 0;
    double Ratio() const { return Contrast(background, text); }
};

SSample Sample(const QImage& grab, const QRect& area)
{
    // In RGB32 each pixel reads back opaque, so equal colours share one map key and can be
    // compared with a qRgb value.
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    // Clipping keeps pixel() within the image. An area wholly outside it counts nothing, and the
    // ratio stays 1.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    SSample sample;
    int most = 0;
    // The map runs in order of colour value, so on a tie the lower value is kept.
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            sample.background = colour;
        }
    // Starting from the background means an area of one colour ends with a ratio of 1. Smoothed
    // edges of letters lie between the two colours, so the search passes them over for the
    // stroke's core.
    sample.text = sample.background;
    for (const auto& [colour, count] : counts)
        if (Contrast(colour, sample.background) > Contrast(sample.text, sample.background))
            sample.text = colour;
    return sample;
}

QPalette DarkPalette()
{
    // Roles not set below keep the default palette's colours. Window and Base, the darkest areas,
    // have luminances of about 0.024 and 0.013, well under the 0.1 the tests allow for a dark
    // background.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x6d, 0xb0));
    dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    return dark;
}

class DarkTheme : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        // The palette can be read and set only once the application exists, and it is set before
        // the program starts so that its windows are created under it.
        m_saved = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        m_run.Start({"Beet", "Bean"}, "radish and leek soup");
    }
    void TearDown() override
    {
        // The palette belongs to the whole application, so the saved one is put back for whatever
        // test runs next in this process.
        m_run.Stop();
        QApplication::setPalette(m_saved);
    }
    CSelectorWidget& Tree() { return m_run.Tree(); }
    // The note of a row shown, and its view.
    CQBTerView* ShowNote(int row, CNode*& node)
    {
        // Picking the row makes its node current, and the item pane is then asked for that node's
        // window. The node is handed out even when the result is null, which happens if the row
        // has no node, is no note, or has no editor view.
        hosttest::PickRow(Tree(), row);
        node = Tree().GetSelector().GetCurrentNode();
        auto* note = node ? dynamic_cast<CNoteTxWnd*>(m_run.App().GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*node))
                          : nullptr;
        if (!note || !note->GetEditorWnd())
            return nullptr;
        // Lets pending layout and paint events run before the caller grabs the view.
        QCoreApplication::processEvents();
        return dynamic_cast<CQBTerView*>(uiqt::GetWidget(*note->GetEditorWnd()));
    }
    // The band of a view's first line of text.
    static QRect FirstLine(CQBTerView& view)
    {
        // The caret at position 0 gives the line's top and height. The band spans the full
        // viewport width, so background pixels outnumber those of the text.
        const QRect caret = view.PositionRect(0);
        return QRect(0, caret.top(), view.viewport()->width(), caret.height());
    }

    // The run is declared last and so destroyed first, while the prompt and face still exist.
    QPalette m_saved;
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    hosttest::CDesktopRun m_run;
};

TEST_F(DarkTheme, NoteAndSelectorReadOnTheirBackgrounds)
{
    CNode* beet = nullptr;
    CQBTerView* view = ShowNote(1, beet);
    ASSERT_NE(view, nullptr);
    const SSample note = Sample(view->viewport()->grab().toImage(), FirstLine(*view));
    // The ratio alone would also pass for dark text on a white page, so the darkness of the page
    // is checked separately.
    EXPECT_LT(Luminance(note.background), 0.1) << "a dark page, as the desktop's";
    EXPECT_GE(note.Ratio(), 4.5) << "the note's text";

    const QImage tree = Tree().viewport()->grab().toImage();
    // The top 60 pixels are enough to take in rows with text; Sample clips the band if the tree is
    // shorter.
    const SSample rows = Sample(tree, QRect(0, 0, tree.width(), 60));
    EXPECT_LT(Luminance(rows.background), 0.1);
    EXPECT_GE(rows.Ratio(), 4.5) << "the Selector's rows";

}

// A dialog of a template (no program around it: its modal loop is Qt's).
class DarkThemeDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_saved = QApplication::palette();
        QApplication::setPalette(DarkPalette());
    }
    void TearDown() override { QApplication::setPalette(m_saved); }
    QPalette m_saved;
    uiqt::CQtFace face;
};

TEST_F(DarkThemeDialog, ItsLabelReadsOnItsFace)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 180;
    dialog.cy = 40;
    dialog.caption = "Dark";
    dialog.items = {{"Static", "Name of the bed:", 10, WS_VISIBLE | SS_LEFT, 7, 9, 100, 10},
                    {"Button", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 120, 20, 50, 14}};
    // The template is registered under the same number that the dialog is constructed with, before
    // DoModal needs it.
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(43191), dialog);
    CDialog box(43191);
    SSample label;
    // DoModal blocks until the dialog ends, so the grab is queued beforehand and runs inside the
    // modal loop, when the label exists. EndDialog then lets DoModal return, and the sample
    // outlives the dialog's windows.
    QTimer::singleShot(0, [&] {
        QWidget* shown = uiqt::GetWidget(*box.GetDlgItem(10));
        ASSERT_NE(shown, nullptr);
        const QImage grabbed = shown->grab().toImage();
        label = Sample(grabbed, grabbed.rect());
        box.EndDialog(IDOK);
    });
    box.DoModal();
    EXPECT_LT(Luminance(label.background), 0.1);
    EXPECT_GE(label.Ratio(), 4.5) << "the dialog's label";
}

TEST_F(DarkTheme, ANotesOwnBackgroundStaysAndItsTextReadsOnIt)
{
    CNode* bean = nullptr;
    // This first showing serves to get the note's node, whose background is then changed.
    ASSERT_NE(ShowNote(2, bean), nullptr);
    auto* element = dynamic_cast<CElement*>(bean);
    ASSERT_NE(element, nullptr);
    // Yellow, of the standard table: the desktop's light text would vanish.
    const int yellow = FindNearestStandardColor(RGB(255, 255, 0));
    // The background is stored as an index into the standard table, so the colour expected below
    // is read back from that table and not assumed to be pure yellow.
    element->SetBackgroundIndex(static_cast<OURCOLOR>(yellow));
    CNode* beet = nullptr;
    // Another note is shown in between, so the view measured is one shown after the colour was
    // set.
    ASSERT_NE(ShowNote(1, beet), nullptr);
    CQBTerView* view = ShowNote(2, bean);
    ASSERT_NE(view, nullptr);
    const SSample note = Sample(view->viewport()->grab().toImage(), FirstLine(*view));
    const COLORREF own = GetStandardColor(yellow);
    // COLORREF and QRgb order their channels differently, so the colour is repacked before the
    // exact comparison.
    EXPECT_EQ(note.background, qRgb(GetRValue(own), GetGValue(own), GetBValue(own))) << "the note's own colour";
    // On pure yellow, luminance about 0.93, the palette's #eeeeee text at about 0.86 would reach
    // only 1.08 to 1, so passing needs a darker text colour.
    EXPECT_GE(note.Ratio(), 4.5) << "its automatic text, readable on it";
}

}  // namespace
