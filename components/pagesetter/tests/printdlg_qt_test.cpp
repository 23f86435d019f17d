// The print dialog, the layout dialog and the print setup on the Qt face,
// offscreen, worked by QTest as a user works them: copies and captions
// typed and ticked survive the Close button; a label sheet picked in the
// layout's list fills its edits; the setup's printer, sheet and
// orientation come back as chosen.
#include "components/pagesetter/MarginsDlg.h"
#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/document/QBX.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/printdialog.h"
#include "platform/uiqt/qtface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <functional>

namespace {

// Runs probe on the next modal dialog. Call it before the blocking DoModal or QueryPrinter, since
// nothing after such a call runs until the dialog closes; for the same reason the probe has to
// close the dialog itself.
void WhenShown(std::function<void(QDialog*)> probe)
{
    // The zero timer fires once an event loop runs, here the dialog's own. The lambda copies probe
    // because WhenShown has returned by then; locals a probe holds by reference are still alive,
    // as their test is waiting in the modal call.
    QTimer::singleShot(0, [probe] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed ASSERT in a lambda leaves only that lambda; the test body goes on after the
        // modal call.
        ASSERT_NE(dialog, nullptr);
        probe(dialog);
    });
}

// Finds a widget by its raw text, so the mnemonic's ampersand belongs to the argument: "&Close",
// not "Close".
template <class Widget>
Widget* Named(QDialog* dialog, const QString& text)
{
    // A hidden widget with the same text is passed over; the first visible match wins.
    for (Widget* widget : dialog->findChildren<Widget*>())
        if (widget->text() == text && widget->isVisibleTo(dialog))
            return widget;
    // Callers that click the result without a check rely on the caption being there.
    return nullptr;
}

// Pixels of the picture's sheet colour in the dialog.
int SheetPixels(QDialog* dialog)
{
    const QImage image = dialog->grab().toImage();
    int count = 0;
    // The mask drops the alpha byte and the match is exact, so a blended edge pixel of a slightly
    // different grey does not count.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0xBFBFBF;
    return count;
}

class DialogsQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }

    uiqt::CQtFace m_face;
    CQBX m_document;
};

TEST_F(DialogsQt, ThePrintDialogsCopiesAndCaptionsSurviveClose)
{
    CEnvironments environments;
    environments.push_back(pagesettertest::NewPdfEnvironment());
    CPrintEngine engine(m_document, pagesettertest::TextFont(), environments, 0);
    bool seen = false;
    // seen is set before any check, so the test can tell a probe that never ran from one that
    // stopped early.
    WhenShown([&](QDialog* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), "Print");
        QLineEdit* copies = nullptr;
        // The copies edit is known only by its starting value, 1; with several visible matches the
        // last one would be taken.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (edit->text() == "1" && edit->isVisibleTo(dialog))
                copies = edit;
        ASSERT_NE(copies, nullptr);
        // With the old text selected the typed 2 replaces it; otherwise it would join the 1 and
        // make a two-digit number.
        copies->selectAll();
        QTest::keyClicks(copies, "2");
        QCheckBox* captions = Named<QCheckBox>(dialog, "Print C&aptions");
        ASSERT_NE(captions, nullptr);
        QTest::mouseClick(captions, Qt::LeftButton);
        QTest::mouseClick(Named<QPushButton>(dialog, "&Close"), Qt::LeftButton);
    });
    // Close ends the dialog with IDCANCEL, yet the values entered must have reached the
    // environment.
    EXPECT_EQ(engine.GetPrintDlgBox()->DoModal(), IDCANCEL);
    ASSERT_TRUE(seen);
    EXPECT_EQ(environments[0]->m_nCopies, 2);
    EXPECT_EQ(environments[0]->m_bPrintCaptions, 1);
}

TEST_F(DialogsQt, ALabelSheetPickedInTheListFillsTheEdits)
{
    CPrinterEnvironment env;
    env.m_nLayoutType = 1;
    CMarginsDlg layout(&env);
    WhenShown([](QDialog* dialog) {
        QComboBox* stock = nullptr;
        // The combo is recognised by an entry it holds; findText gives -1 where there is none.
        for (QComboBox* combo : dialog->findChildren<QComboBox*>())
            if (combo->findText("5163") >= 0)
                stock = combo;
        ASSERT_NE(stock, nullptr);
        EXPECT_TRUE(stock->isVisibleTo(dialog));
        // The picture shows the sheet.
        EXPECT_GT(SheetPixels(dialog), 2000);
        QDir().mkpath(QBX_SCREENSHOT_DIR);
        dialog->grab().save(QBX_SCREENSHOT_DIR "/layout_dialog_labels.png");
        // As a user's pick in the list: the index, then activated.
        const int at = stock->findText("5163");
        stock->setCurrentIndex(at);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand, after the index is in place for any handler that reads it.
        Q_EMIT stock->activated(at);
        QTest::mouseClick(Named<QPushButton>(dialog, "&OK"), Qt::LeftButton);
    });
    EXPECT_EQ(layout.DoModal(), IDOK);
    // In inches the two labels of a row end at 0.16 + 4.19 + 4.0 = 8.35, and five rows at a pitch
    // of 2.0 take 10.
    EXPECT_FLOAT_EQ(env.m_fLeftMargin, 0.16f);
    EXPECT_FLOAT_EQ(env.m_fVPitch, 2.0f);
    EXPECT_FLOAT_EQ(env.m_fHPitch, 4.19f);
    EXPECT_FLOAT_EQ(env.m_fLabelWidth, 4.0f);
    EXPECT_EQ(env.m_nNumberAcross, 2);
    EXPECT_EQ(env.m_nNumberDown, 5);
}

TEST_F(DialogsQt, TheCountsSpinArrowsStepTheirEditsAndOkKeepsWhatTheyShow)
{
    CPrinterEnvironment env;
    env.m_nLayoutType = 1;
    env.m_nNumberAcross = 1;
    env.m_nNumberDown = 4;
    CMarginsDlg layout(&env);
    WhenShown([](QDialog* dialog) {
        // Two spins, the counts' in the dialog's order: across, then down.
        QList<QToolButton*> ups, downs;
        for (QToolButton* arrow : dialog->findChildren<QToolButton*>()) {
            // Arrows of hidden spins are left out, so that the indexes below count only the two
            // visible pairs.
            if (!arrow->isVisibleTo(dialog))
                continue;
            if (arrow->objectName() == "up")
                ups.append(arrow);
            if (arrow->objectName() == "down")
                downs.append(arrow);
        }
        ASSERT_EQ(ups.size(), 2);
        ASSERT_EQ(downs.size(), 2);
        // Index 0 is the across count and 1 the down count: one step up takes 1 to 2, two steps
        // down take 4 to 2.
        QTest::mouseClick(ups[0], Qt::LeftButton);
        QTest::mouseClick(downs[1], Qt::LeftButton);
        QTest::mouseClick(downs[1], Qt::LeftButton);
        QTest::mouseClick(Named<QPushButton>(dialog, "&OK"), Qt::LeftButton);
    });
    EXPECT_EQ(layout.DoModal(), IDOK);
    EXPECT_EQ(env.m_nNumberAcross, 2);
    EXPECT_EQ(env.m_nNumberDown, 2);
}

TEST_F(DialogsQt, ValuesThatCannotBePrintedAreSaidInThePictureInsteadOfTheSheet)
{
    CPrinterEnvironment env;
    env.m_fLeftMargin = 9;
    CMarginsDlg layout(&env);
    WhenShown([](QDialog* dialog) {
        // What stays is the anti-aliasing of the other controls.
        EXPECT_LT(SheetPixels(dialog), 500);
        QTest::mouseClick(Named<QPushButton>(dialog, "&Cancel"), Qt::LeftButton);
    });
    EXPECT_EQ(layout.DoModal(), IDCANCEL);
    // The layout object outlives its window, so its verdict and picture text can still be read
    // after Cancel.
    EXPECT_FALSE(layout.AreValuesValid());
    EXPECT_NE(layout.GetPictureText().find("The values specified are incorrect!"), std::string::npos);
}

TEST_F(DialogsQt, ThePrintSetupGivesThePrinterSheetAndOrientationChosen)
{
    ui::PrintSetupRequest request;
    request.printers = {{"Office", "HP LaserJet", true}, {"Labels", "Zebra", false}};
    // An index into printers, as is the answer's printer: the probe picks row 1, "Labels", and 1
    // comes back.
    request.current = 0;
    request.paperSize = DMPAPER_LETTER;
    WhenShown([](QDialog* dialog) {
        auto* printer = dialog->findChild<QComboBox*>("qbxPrinter");
        auto* paper = dialog->findChild<QComboBox*>("qbxPaper");
        ASSERT_TRUE(printer && paper);
        EXPECT_EQ(printer->itemText(0), "Office (HP LaserJet), default");
        EXPECT_EQ(paper->currentText(), "Letter");
        // Each choice differs from what the request began with, so an answer that merely echoed
        // the request would fail.
        printer->setCurrentIndex(1);
        paper->setCurrentIndex(paper->findText("A4"));
        QTest::mouseClick(dialog->findChild<QRadioButton*>("qbxLandscape"), Qt::LeftButton);
        // The standard button is asked for by role, so the test does not depend on its caption.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    const std::optional<ui::PrintSetupAnswer> answer = ui::GetPrintSetupDialog().QueryPrinter(request);
    // The answer is optional; it has to be present before the fields below are read.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->printer, 1);
    EXPECT_EQ(answer->paperSize, DMPAPER_A4);
    EXPECT_EQ(answer->orientation, DMORIENT_LANDSCAPE);
}

}  // namespace
