// The print and layout dialogs, worked by a scripted user on the headless
// face: the range the dialog opens with, what a Cancel keeps, another
// environment chosen, a rich-text environment's controls; the layout's
// label stock, its tolerance in inches and centimetres, what OK stores,
// and the one stop box of a run of invalid values.
#include "components/pagesetter/MarginsDlg.h"
#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrintPreview.h"
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// A missing control, or one that is not a button, counts as unchecked, so a false answer does not
// show that the control exists.
bool Checked(CDialog& dialog, UINT id)
{
    auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
    return button && button->GetCheck() == BST_CHECKED;
}

// This sets the state of the button and calls no handler; a test that needs the dialog to react
// calls the handler itself, as with OnClickedPrintReport.
void Check(CDialog& dialog, UINT id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        button->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// The control's own WS_VISIBLE bit is read because IsWindowVisible would also depend on whether
// the parent window is shown.
bool Visible(CDialog& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control && (control->GetStyle() & WS_VISIBLE);
}

// Two PDF environments are ready for each test: a letter sheet called "Plain" at index 0, where
// the engines start, and an A4 sheet called "Wide" at index 1.
class PrintDialog : public testsupport::ModelTest {
protected:
    PrintDialog()
    {
        m_Environments.push_back(pagesettertest::NewPdfEnvironment());
        m_Environments.push_back(pagesettertest::NewPdfEnvironment(DMPAPER_A4));
        m_Environments[0]->SetEnvironmentName("Plain");
        m_Environments[1]->SetEnvironmentName("Wide");
    }

    // Shows the engine's dialog to the script; the dialog's result.
    int Show(CPrintEngine& engine, std::function<int(CPrintDlg&)> script)
    {
        // The script is queued before DoModal, which runs it in place of a user and returns its
        // answer. It runs inside this call, so a script may capture the test's locals by
        // reference. The cast to a reference throws if some other dialog takes the script.
        m_Prompt.QueueDialogScript([script](CDialog& dialog) { return script(dynamic_cast<CPrintDlg&>(dialog)); });
        return static_cast<int>(engine.GetPrintDlgBox()->DoModal());
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CEnvironments m_Environments;
};

// One opening state of the range buttons. The stored range is 1 for the selection and 2 for the
// selected items.
struct RangeRow {
    const char* name;
    bool allowSelection;
    int storedRange;
    bool selectionTicked;
    bool selectionEnabled;
};

class PrintDialogRange : public PrintDialog, public ::testing::WithParamInterface<RangeRow> {};

// Being allowed to print the selection decides the opening range, and the stored range does not: a
// stored 2 still opens on the selection when that is allowed, and a stored 1 opens on the items
// when it is not.
TEST_P(PrintDialogRange, OpensWithTheSelectionWhenTheEngineAllowsIt)
{
    const RangeRow& row = GetParam();
    m_Environments[0]->m_nPrintRange = row.storedRange;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    // The permission has to be given before Show, since the dialog picks its range and enables the
    // button as it opens.
    engine.AllowPrintSelection(row.allowSelection);
    Show(engine, [&](CPrintDlg& dialog) {
        EXPECT_EQ(Checked(dialog, CPrintDlg::kSelectionId), row.selectionTicked);
        EXPECT_EQ(Checked(dialog, CPrintDlg::kSelectedItemsId), !row.selectionTicked);
        EXPECT_EQ(dialog.GetDlgItem(CPrintDlg::kSelectionId)->IsWindowEnabled() != FALSE, row.selectionEnabled);
        return IDCANCEL;
    });
    // The script touched no button and ended on Cancel, yet the engine takes on the range the
    // dialog opened with.
    EXPECT_EQ(engine.GetPrintRange(), row.selectionTicked ? prSelection : prSelectedItems);
}

// Both permissions are paired with both stored ranges, so a dialog that simply followed the stored
// value would fail two of the four rows.
INSTANTIATE_TEST_SUITE_P(Pagesetter, PrintDialogRange,
                         ::testing::Values(RangeRow {"AllowedStoredItems", true, 2, true, true},
                                           RangeRow {"AllowedStoredSelection", true, 1, true, true},
                                           RangeRow {"NotAllowedStoredSelection", false, 1, false, false},
                                           RangeRow {"NotAllowedStoredItems", false, 2, false, false}),
                         RowName<RangeRow>);

// Cancel calls off the printing but not the choices: what was typed and ticked is written to the
// environment just as OK would do.
TEST_F(PrintDialog, ACancelKeepsTheRangeTheCopiesAndTheOptions)
{
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.AllowPrintSelection(true);
    const int result = Show(engine, [](CPrintDlg& dialog) {
        dialog.SetDlgItemText(CPrintDlg::kCopiesId, "3");
        Check(dialog, CPrintDlg::kCaptionsId, true);
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    const CPrinterEnvironment& env = *m_Environments[0];
    EXPECT_EQ(env.m_nCopies, 3);
    EXPECT_EQ(env.m_bPrintCaptions, 1);
    // The script never sets a range. The 1 comes from the dialog opening on the selection, which
    // the engine allows here.
    EXPECT_EQ(env.m_nPrintRange, 1);
}

TEST_F(PrintDialog, AnotherEnvironmentStoresTheOldOnesChoicesFirst)
{
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    Show(engine, [](CPrintDlg& dialog) {
        dialog.SetDlgItemText(CPrintDlg::kCopiesId, "4");
        Check(dialog, CPrintDlg::kCaptionsId, true);
        auto* list = dynamic_cast<CComboBox*>(dialog.GetDlgItem(CPrintDlg::kEnvironmentListId));
        EXPECT_EQ(list->GetItems(), (std::vector<std::string> {"Plain", "Wide"}));
        // SetCurSel moves the choice without telling the dialog, so the handler is called by hand.
        // It must store the old environment's choices before it loads the new one's, or the 4
        // copies and the captions would be lost.
        list->SetCurSel(1);
        dialog.OnSelectEnvironment();
        // The two settings behave differently on a switch: captions are loaded from the new
        // environment, where they are off, while the copy count stays as typed.
        EXPECT_FALSE(Checked(dialog, CPrintDlg::kCaptionsId));
        EXPECT_EQ(dialog.GetDlgItemText(CPrintDlg::kCopiesId), "4");
        return IDOK;
    });
    EXPECT_EQ(m_Environments[0]->m_nCopies, 4);
    EXPECT_EQ(m_Environments[0]->m_bPrintCaptions, 1);
    EXPECT_EQ(engine.GetCurrentEnvironmentNumber(), 1u);
    // The 4 reaches the second environment as well, carried over in the dialog, whereas its
    // captions stay off. Each environment thus keeps its own options but the copies follow the
    // user.
    EXPECT_EQ(m_Environments[1]->m_nCopies, 4);
    EXPECT_EQ(m_Environments[1]->m_bPrintCaptions, 0);
}

TEST_F(PrintDialog, ARichTextEnvironmentHidesCaptionsPageNumbersAndHeader)
{
    // The flag is set before the engine and its dialog exist, so the controls are already hidden
    // when the script first looks.
    m_Environments[0]->SetTerPrint(true);
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    Show(engine, [](CPrintDlg& dialog) {
        EXPECT_FALSE(Visible(dialog, CPrintDlg::kCaptionsId));
        EXPECT_FALSE(Visible(dialog, CPrintDlg::kPageNumbersId));
        EXPECT_FALSE(Visible(dialog, CPrintDlg::kPageHeaderId));
        EXPECT_FALSE(Visible(dialog, CPrintDlg::kPrintReportId));
        return IDCANCEL;
    });
    // The same environment with the flag off again, under a fresh engine and dialog, shows the
    // controls. That ties the hiding to the flag and not to the environment or the document.
    m_Environments[0]->SetTerPrint(false);
    CPrintEngine other(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    Show(other, [](CPrintDlg& dialog) {
        EXPECT_TRUE(Visible(dialog, CPrintDlg::kCaptionsId));
        EXPECT_TRUE(Visible(dialog, CPrintDlg::kPageHeaderId));
        return IDCANCEL;
    });
}

// Choosing a report and previewing it are separate permissions. Both reports are listed, but the
// preview button follows the destination of the one selected at the moment.
TEST_F(PrintDialog, AReportThatGoesElsewhereCanBeChosenButNotPreviewed)
{
    auto* elsewhere = dynamic_cast<CReportNode*>(Add(m_Doc.GetRootElement(), NT_REPORT, "Mailed"));
    auto* printed = dynamic_cast<CReportNode*>(Add(m_Doc.GetRootElement(), NT_REPORT, "Printed"));
    ASSERT_TRUE(elsewhere && printed);
    elsewhere->SetDestination(static_cast<EReportDestination>(2));
    printed->SetDestination(static_cast<EReportDestination>(1));
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    Show(engine, [&](CPrintDlg& dialog) {
        EXPECT_TRUE(Visible(dialog, CPrintDlg::kPrintReportId));
        Check(dialog, CPrintDlg::kPrintReportId, true);
        // Ticking the box from code does not notify the dialog, so the click handler is called to
        // reveal the report list and disable the layout button.
        dialog.OnClickedPrintReport();
        EXPECT_TRUE(Visible(dialog, CPrintDlg::kReportListId));
        EXPECT_FALSE(dialog.GetDlgItem(CPrintDlg::kLayoutId)->IsWindowEnabled());
        auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(CPrintDlg::kReportListId));
        EXPECT_EQ(list->GetItems(), (std::vector<std::string> {"Mailed", "Printed"}));
        // The first is chosen when the box is ticked.
        EXPECT_EQ(list->GetCurSel(), 0);
        // The first entry is "Mailed", whose destination is not the printer, so there is nothing
        // to preview until "Printed" is selected below.
        EXPECT_FALSE(dialog.GetDlgItem(CPrintDlg::kPreviewId)->IsWindowEnabled());
        list->SetCurSel(1);
        dialog.OnSelectReport();
        EXPECT_TRUE(dialog.GetDlgItem(CPrintDlg::kPreviewId)->IsWindowEnabled());
        return IDCANCEL;
    });
}

// Preview while a preview is open brings that one back (restored and
// shown) instead of ending the dialog for a second one.
TEST_F(PrintDialog, PreviewWhileAPreviewIsOpenBringsItBack)
{
    CElement* pNote = Add(m_Doc.GetRootElement(), NT_NOTE, "Beds");
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetNodes({pNote->GetID()});
    pagesettertest::CTestProvider provider;
    provider.Add(*pNote, 3);
    engine.SetPrintViewProvider(&provider);
    // The preview is created on the heap and opened through the engine, which then answers with it
    // from GetPreviewWnd. It is ended with DestroyWindow below, not with delete.
    auto* open = new CPreviewWnd(nullptr);
    ASSERT_TRUE(open->Create(&engine, "Job"));
    // Hiding the window first gives the later visibility check its meaning: without this, it would
    // pass even if OnPreview did nothing.
    open->ShowWindow(SW_HIDE);
    ASSERT_EQ(engine.GetPreviewWnd(), open);
    const int result = Show(engine, [&](CPrintDlg& dialog) {
        dialog.OnPreview();
        EXPECT_EQ(engine.GetPreviewWnd(), open) << "no second preview";
        EXPECT_TRUE(open->IsWindowVisible()) << "shown again";
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL) << "the dialog did not end for a preview";
    // The preview was created with a pointer to the engine, a local of this test, so it is
    // destroyed while the engine still exists. The engine must then forget the window.
    open->DestroyWindow();
    EXPECT_EQ(engine.GetPreviewWnd(), nullptr);
}

// ---- the layout dialog ------------------------------------------------------------------

class LayoutDialog : public ::testing::Test {
protected:
    // The environment variable belongs to the whole process, so it is removed after each test;
    // otherwise a metric test would switch the later ones to centimetres.
    void TearDown() override { ::unsetenv("LC_ALL"); }

    // A German locale brings centimetres and the decimal comma. Call this before constructing the
    // dialog, whose IsMetric is already settled when the tests check it straight afterwards.
    void Metric() { ::setenv("LC_ALL", "de_DE.UTF-8", 1); }

    int Show(CMarginsDlg& dialog, std::function<int(CMarginsDlg&)> script)
    {
        m_Prompt.QueueDialogScript([script](CDialog& shown) { return script(dynamic_cast<CMarginsDlg&>(shown)); });
        return static_cast<int>(dialog.DoModal());
    }

    // Counts the message boxes recorded since the test began, as the prompt lives as long as the
    // fixture. Other kinds of record, such as dialogs, add nothing.
    int StopBoxes() const
    {
        int boxes = 0;
        for (const auto& record : m_Prompt.GetRecords())
            boxes += record.kind == ui::CHeadlessPrompt::Kind::MessageBox;
        return boxes;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CPrinterEnvironment m_Env;
};

// Picking a stock by name must fill every measure of the grid. The sheet passes thanks to the
// tolerance: 2 × 2.75 + 2.63 plus two margins of 0.19 is 8.51 inches, a hair over the 8.5 of a
// letter page. Down the page, 9 × 1 + 1 plus two margins of 0.5 is exactly 11.
TEST_F(LayoutDialog, ALabelSheetChosenFillsTheGeometry)
{
    m_Env.m_nLayoutType = 1;
    CMarginsDlg dialog(&m_Env);
    Show(dialog, [](CMarginsDlg& shown) {
        auto* stock = dynamic_cast<CComboBox*>(shown.GetDlgItem(CMarginsDlg::kStockId));
        const auto& names = stock->GetItems();
        // The entry is found by its name, so the test does not depend on the order of the list.
        const auto at = std::find(names.begin(), names.end(), "5160");
        EXPECT_NE(at, names.end());
        stock->SetCurSel(static_cast<int>(at - names.begin()));
        // The selection set from code does not fill the fields; this handler does, and the checks
        // after it read the result.
        shown.OnSelectStock();
        EXPECT_TRUE(shown.AreValuesValid());
        EXPECT_EQ(shown.GetDlgItemText(CMarginsDlg::kLeftId), "0.19");
        return IDOK;
    });
    EXPECT_EQ(StopBoxes(), 0);
    EXPECT_FLOAT_EQ(m_Env.m_fTopMargin, 0.5f);
    EXPECT_FLOAT_EQ(m_Env.m_fBottomMargin, 0.5f);
    EXPECT_FLOAT_EQ(m_Env.m_fLeftMargin, 0.19f);
    EXPECT_FLOAT_EQ(m_Env.m_fRightMargin, 0.19f);
    EXPECT_FLOAT_EQ(m_Env.m_fVPitch, 1.0f);
    EXPECT_FLOAT_EQ(m_Env.m_fHPitch, 2.75f);
    EXPECT_FLOAT_EQ(m_Env.m_fLabelHeight, 1.0f);
    EXPECT_FLOAT_EQ(m_Env.m_fLabelWidth, 2.63f);
    EXPECT_EQ(m_Env.m_nNumberAcross, 3);
    EXPECT_EQ(m_Env.m_nNumberDown, 10);
}

// One overrun of the grid and whether it passes. The overrun is in inches or centimetres,
// whichever the dialog shows.
struct ToleranceRow {
    const char* name;
    bool metric;
    // How far the grid runs past the usable width, in the dialog's unit.
    double over;
    bool valid;
};

class LayoutTolerance : public LayoutDialog, public ::testing::WithParamInterface<ToleranceRow> {};

// The limit of 0.7 is counted in the unit on display and is not converted. Were it 0.7 inch
// throughout, a metric dialog would allow 1.78 cm and the row with 0.8 cm over would wrongly pass.
TEST_P(LayoutTolerance, AGridMayRunPastThePageBySevenTenths)
{
    const ToleranceRow& row = GetParam();
    if (row.metric)
        Metric();
    // Labels 2 across, on a letter sheet with no side margins.
    m_Env.m_nLayoutType = 1;
    // With no side margins the usable width is the whole page, so the overrun of the grid is
    // exactly the row's value.
    m_Env.m_fLeftMargin = m_Env.m_fRightMargin = 0;
    CMarginsDlg dialog(&m_Env);
    ASSERT_EQ(dialog.IsMetric(), row.metric);
    Show(dialog, [&](CMarginsDlg& shown) {
        // The letter page is 8.5 inches, or about 21.59 cm. For half an inch over, width and pitch
        // are both (8.5 + 0.5) / 2 = 4.5, and two labels take 9 inches.
        const double page = row.metric ? 8.5 / 0.3937 : 8.5;
        // across × pitch − (pitch − width) = width + pitch.
        const double width = (page + row.over) / 2;
        const std::string text = std::to_string(width);
        shown.SetDlgItemText(CMarginsDlg::kAcrossId, "2");
        shown.SetDlgItemText(CMarginsDlg::kWidthId, text);
        shown.SetDlgItemText(CMarginsDlg::kHPitchId, text);
        // The handler is called once, after the three fields are set, so the finished grid is
        // judged and not a mix of old and new values.
        shown.OnEditChange(CMarginsDlg::kWidthId);
        EXPECT_EQ(shown.AreValuesValid(), row.valid);
        // The picture carries a text just when the values are invalid, so it is empty exactly when
        // the row is valid.
        EXPECT_EQ(shown.GetPictureText().empty(), row.valid);
        return IDCANCEL;
    });
    EXPECT_EQ(StopBoxes(), row.valid ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Pagesetter, LayoutTolerance,
                         ::testing::Values(ToleranceRow {"HalfAnInch", false, 0.5, true},
                                           ToleranceRow {"EightTenthsOfAnInch", false, 0.8, false},
                                           ToleranceRow {"HalfACentimetre", true, 0.5, true},
                                           ToleranceRow {"EightTenthsOfACentimetre", true, 0.8, false},
                                           ToleranceRow {"AnInchInCentimetres", true, 2.54, false}),
                         RowName<ToleranceRow>);

// OnEditChange is not called here, so what is tested is the correction made when OK stores the
// values: a count of 0 becomes 1 and a negative spacing becomes 0.
TEST_F(LayoutDialog, OkStoresOneAcrossAtLeastAndNoNegativeLength)
{
    CMarginsDlg dialog(&m_Env);
    Show(dialog, [](CMarginsDlg& shown) {
        shown.SetDlgItemText(CMarginsDlg::kAcrossId, "0");
        shown.SetDlgItemText(CMarginsDlg::kSpacingId, "-0.5");
        return IDOK;
    });
    EXPECT_EQ(m_Env.m_nNumberAcross, 1);
    EXPECT_FLOAT_EQ(m_Env.m_fItemSpacing, 0.0f);
}

TEST_F(LayoutDialog, CentimetresAreStoredAsInches)
{
    Metric();
    CMarginsDlg dialog(&m_Env);
    ASSERT_TRUE(dialog.IsMetric());
    Show(dialog, [](CMarginsDlg& shown) {
        // The default top margin, 0.6 inch, shown in centimetres.
        EXPECT_EQ(shown.GetDlgItemText(CMarginsDlg::kTopId), "1.52");
        // The comma is the decimal sign of this locale, and 1.27 cm is exactly half an inch.
        shown.SetDlgItemText(CMarginsDlg::kLeftId, "1,27");
        return IDOK;
    });
    EXPECT_FLOAT_EQ(m_Env.m_fLeftMargin, 0.5f);
    // The untouched top margin must come back as 0.6. Converting the rounded text would not do:
    // 1.52 / 2.54 is about 0.598, which this comparison rejects.
    EXPECT_FLOAT_EQ(m_Env.m_fTopMargin, 0.6f);
}

TEST_F(LayoutDialog, TheSpinsStepTheCountsFromOneToAHundredAndTheGridIsCheckedAgain)
{
    m_Env.m_nLayoutType = 1;
    CMarginsDlg dialog(&m_Env);
    Show(dialog, [](CMarginsDlg& shown) {
        auto* stock = dynamic_cast<CComboBox*>(shown.GetDlgItem(CMarginsDlg::kStockId));
        const auto& names = stock->GetItems();
        stock->SetCurSel(static_cast<int>(std::find(names.begin(), names.end(), "5160") - names.begin()));
        shown.OnSelectStock();
        auto* across = dynamic_cast<CSpinButtonCtrl*>(shown.GetDlgItem(CMarginsDlg::kAcrossSpinId));
        auto* down = dynamic_cast<CSpinButtonCtrl*>(shown.GetDlgItem(CMarginsDlg::kDownSpinId));
        EXPECT_TRUE(across && down);
        // A fatal ASSERT needs a function returning void and this script returns an int, so the
        // missing control is reported by EXPECT and the script leaves before using a null pointer.
        if (!across || !down)
            return IDCANCEL;
        int lower = 0, upper = 0;
        down->GetRange32(lower, upper);
        EXPECT_EQ(lower, 1);
        EXPECT_EQ(upper, 100);
        // The sheet's three labels across fill the page; a fourth does not fit.
        EXPECT_TRUE(shown.AreValuesValid());
        // Step alone must update the field and check the grid again, with no handler called from
        // here. Four across need 3 × 2.75 + 2.63, or 10.88 inches, well past the page and its
        // tolerance.
        across->Step(1);
        EXPECT_EQ(shown.GetDlgItemText(CMarginsDlg::kAcrossId), "4");
        EXPECT_FALSE(shown.AreValuesValid());
        across->Step(-1);
        EXPECT_TRUE(shown.AreValuesValid());
        // Typed, then stepped: the step starts from the typed number and
        // stops at a hundred, which is more than the page holds.
        shown.SetDlgItemText(CMarginsDlg::kDownId, "99");
        down->Step(1);
        // The first step goes from 99 to 100, and this second one has to stay there, at the upper
        // end of the range.
        down->Step(1);
        EXPECT_EQ(shown.GetDlgItemText(CMarginsDlg::kDownId), "100");
        EXPECT_FALSE(shown.AreValuesValid());
        return IDOK;
    });
    // A stop box each time the values turned invalid: a fourth label
    // across, a hundred down.
    EXPECT_EQ(StopBoxes(), 2);
    EXPECT_EQ(m_Env.m_nNumberAcross, 3);
    // OK stores the count although the grid does not fit: being invalid raises a box but does not
    // stop the values from being kept.
    EXPECT_EQ(m_Env.m_nNumberDown, 100);
}

// The box marks the change from valid to invalid and not each bad value. The left margin of -1
// raises the first, the right margin of 9 adds none, and after a valid state the top margin of 20
// raises the second.
TEST_F(LayoutDialog, ASecondInvalidValueShowsNoSecondStopBox)
{
    CMarginsDlg dialog(&m_Env);
    Show(dialog, [](CMarginsDlg& shown) {
        shown.SetDlgItemText(CMarginsDlg::kLeftId, "-1");
        shown.OnEditChange(CMarginsDlg::kLeftId);
        shown.SetDlgItemText(CMarginsDlg::kRightId, "9");
        shown.OnEditChange(CMarginsDlg::kRightId);
        EXPECT_FALSE(shown.AreValuesValid());
        // Valid again, then invalid: told again.
        shown.SetDlgItemText(CMarginsDlg::kLeftId, "0.5");
        shown.SetDlgItemText(CMarginsDlg::kRightId, "0.5");
        // One call for the right margin is enough to clear both errors, because the check covers
        // the whole layout and not just the field that changed.
        shown.OnEditChange(CMarginsDlg::kRightId);
        EXPECT_TRUE(shown.AreValuesValid());
        shown.SetDlgItemText(CMarginsDlg::kTopId, "20");
        shown.OnEditChange(CMarginsDlg::kTopId);
        return IDCANCEL;
    });
    EXPECT_EQ(StopBoxes(), 2);
    // Cancelled: the environment is as it was.
    EXPECT_FLOAT_EQ(m_Env.m_fLeftMargin, 0.5f);
    // Unlike the print dialog, this one drops its edits on Cancel, so the margins still hold their
    // defaults of 0.5 and 0.6 inch.
    EXPECT_FLOAT_EQ(m_Env.m_fTopMargin, 0.6f);
}

}  // namespace
