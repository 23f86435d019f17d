// The page header dialog on the Qt face, offscreen, worked by QTest as a
// user works it: the position, the alignment and the format go into the
// header settings on OK and nowhere on Cancel, and a font chosen and then
// cancelled leaves the old font and size.
#include "components/pagesetter/PageHeaderDlg.h"
#include "components/pagesetter/PrntEngn.h"

#include "corestore/document/QBX.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/fontdialog.h"
#include "platform/uiqt/qtface.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Queues the probe for the next turn of the event loop. It has to be called before the dialog is
// opened, because opening a modal dialog blocks the caller and it is the dialog's own loop that
// runs the timer. The probe is captured by value since this function has returned by then.
void WhenShown(std::function<void(QDialog*)> probe)
{
    QTimer::singleShot(0, [probe] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        probe(dialog);
    });
}

template <class Widget>
Widget* Named(QDialog* dialog, const QString& text)
{
    // The text must match exactly, including the ampersand that marks a shortcut, as in "&OK".
    // Hidden widgets are passed over, and null means that none matched.
    for (Widget* widget : dialog->findChildren<Widget*>())
        if (widget->text() == text && widget->isVisibleTo(dialog))
            return widget;
    return nullptr;
}

// One session with the dialog: what the user does, then what the settings must be. A null string
// means that the control is not touched.
struct DialogRow {
    const char* name;
    const char* position;    // the radio button clicked, or null
    const char* alignment;
    const char* format;      // typed over the format, or null
    bool chooseFont;         // Serif 14 through the font dialog
    bool ok;
    // The settings afterwards.
    bool onTop;
    PageHeaderAlign align;
    const char* expectedFormat;
    const char* face;
    int size;
};

class PageHeaderDialog : public ::testing::TestWithParam<DialogRow> {
protected:
    // Qt needs its application object before any widget is made, so this runs once ahead of all
    // the rows.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        // The settings are static, so each row starts from a reset and then from these values.
        // They are what the dialog must show on opening and what Cancel must leave in place.
        CPrintEngine::Reset();
        CPrintEngine::m_pageHeaderOnTop = true;
        CPrintEngine::m_pageHeaderAlign = phaLeft;
        CPrintEngine::m_pageHeaderFmt = "old %p";
        CPrintEngine::m_nonScaledFontSize = -13;
        m_environments.push_back(new CPrinterEnvironment);
    }
    void TearDown() override { CPrintEngine::Reset(); }

    uiqt::CQtFace m_face;
    CQBX m_document;
    CEnvironments m_environments;
};

TEST_P(PageHeaderDialog, TakesWhatTheUserSetOnOkOnly)
{
    const DialogRow& row = GetParam();
    // The font dialog answers by script, after the face installed its own.
    ui::CHeadlessFontDialog fonts;
    ui::SetFontDialog(&fonts);
    LOGFONTA serif;
    SetLogFontFaceName(serif, "Liberation Serif");
    // A negative height gives the character size in pixels: 14 points at 96 dots per inch are 14 *
    // 96 / 72 = 18.7, so -19. The -13 of the fixture is 10 points in the same way.
    serif.lfHeight = -19;
    fonts.QueueChoice(serif, 0);
    CPrintEngine engine(m_document, LOGFONTA{}, m_environments, 0);
    // Raised by the probe, so that a dialog that never appeared cannot pass for one that changed
    // nothing.
    bool seen = false;
    WhenShown([&](QDialog* dialog) {
        seen = true;
        // What the dialog opens with: the settings.
        QRadioButton* top = Named<QRadioButton>(dialog, "Top");
        QRadioButton* left = Named<QRadioButton>(dialog, "Left");
        QLineEdit* format = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(top && left && format);
        EXPECT_TRUE(top->isChecked());
        EXPECT_TRUE(left->isChecked());
        EXPECT_EQ(format->text(), "old %p");
        if (row.position)
            QTest::mouseClick(Named<QRadioButton>(dialog, row.position), Qt::LeftButton);
        if (row.alignment)
            QTest::mouseClick(Named<QRadioButton>(dialog, row.alignment), Qt::LeftButton);
        // Emptying and typing are separate steps, so a row with "" clears the field and types
        // nothing, while a null row leaves the old format.
        if (row.format) {
            format->selectAll();
            QTest::keyClick(format, Qt::Key_Delete);
            QTest::keyClicks(format, QString::fromUtf8(row.format));
        }
        // The scripted font dialog answers at once from its queue, so the click on OK or Cancel
        // can follow directly.
        if (row.chooseFont)
            QTest::mouseClick(Named<QPushButton>(dialog, "&Font"), Qt::LeftButton);
        QTest::mouseClick(Named<QPushButton>(dialog, row.ok ? "&OK" : "&Cancel"), Qt::LeftButton);
    });
    // Returns only when the dialog has been closed, which the probe queued above does from within
    // it.
    const INT_PTR result = CPageHeaderDlg::EditPageHeader(&engine, nullptr);
    // The scripted dialog is a local object, so it is unhooked before the first ASSERT that could
    // leave the test.
    ui::SetFontDialog(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_EQ(result, row.ok ? IDOK : IDCANCEL);
    EXPECT_EQ(CPrintEngine::m_pageHeaderOnTop, row.onTop);
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, row.align);
    EXPECT_EQ(CPrintEngine::m_pageHeaderFmt, row.expectedFormat);
    EXPECT_STREQ(CPrintEngine::m_PageHeaderLogFont.lfFaceName, row.face);
    EXPECT_EQ(CPrintEngine::m_nonScaledFontSize, row.size);
    if (row.chooseFont) {
        ASSERT_EQ(fonts.GetRecords().size(), 1u);
        // The size comes from m_nonScaledFontSize, which the fixture sets to -13.
        EXPECT_EQ(fonts.GetRecords()[0].font.lfHeight, -13) << "the dialog opens at the header's size";
        EXPECT_NE(fonts.GetRecords()[0].flags & CF_PRINTERFONTS, 0u);
    }
}

// After the two flags for the font and for OK come the expected settings. The dialog stores an
// empty format as it is. A font choice reaches the settings only through OK: the last two rows
// make the same choice, but after Cancel the face stays Arial and the size -13.
INSTANTIATE_TEST_SUITE_P(
    Pagesetter, PageHeaderDialog,
    ::testing::Values(
        DialogRow {"BottomRightAndAFormat", "Bottom", "Right", "Seite %P - %D", false, true, false, phaRight,
                   "Seite %P - %D", "Arial", -13},
        DialogRow {"CentredKeepsThePlace", nullptr, "Center", nullptr, false, true, true, phaCenter, "old %p", "Arial",
                   -13},
        DialogRow {"AnEmptyFormatIsTaken", nullptr, nullptr, "", false, true, true, phaLeft, "", "Arial", -13},
        DialogRow {"CancelledKeepsEverything", "Bottom", "Right", "new", false, false, true, phaLeft, "old %p",
                   "Arial", -13},
        DialogRow {"AFontChosenIsTakenWithItsSize", nullptr, nullptr, nullptr, true, true, true, phaLeft, "old %p",
                   "Liberation Serif", -19},
        DialogRow {"AFontChosenThenCancelledKeepsTheOldFontAndSize", nullptr, nullptr, nullptr, true, false, true,
                   phaLeft, "old %p", "Arial", -13}),
    RowName<DialogRow>);

}  // namespace
