// The paragraph and tab stop dialogs: inches shown, twips given back, the
// checks of OK and of Set, and the 33rd tab stop refused.
#include "itempanes/ParagraphDlg.h"

#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each test runs a dialog modally with no user: a script is queued, DoModal plays it against the
// open dialog, and the message boxes raised on the way are read back from the prompt's records.
class DialogFixture : public ::testing::Test {
protected:
    // The script must be queued before DoModal, which otherwise has nothing to drive it. The value
    // returned here is DoModal's own; the tests expect it to equal what their script returned.
    INT_PTR Run(CDialog& dialog, std::function<int(CDialog&)> script)
    {
        m_Prompt.QueueDialogScript(std::move(script));
        return dialog.DoModal();
    }
    // Sends what a button sends its parent: the control's id in the low word and the click code in
    // the high word. No button handle goes with it, so lParam is 0.
    static void Press(CDialog& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // Builds a new list on every call, in recorded order, and leaves out records of other kinds,
    // such as those of the dialogs themselves.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (const auto& r : m_Prompt.GetRecords())
            if (r.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                out.push_back(r.text);
        return out;
    }
    // GoogleTest makes a new fixture for every test, so scripts and records never carry over from
    // one test or row to the next.
    ui::CScopedHeadlessPrompt m_Prompt;
};

// The two strings are typed as inches; the two numbers are the twips expected back, 1440 to the
// inch.
struct IndentRow {
    const char* name;
    const char* left;
    const char* firstLine;
    LONG startIndent;
    LONG offset;
};

class ParagraphIndents : public DialogFixture, public ::testing::WithParamInterface<IndentRow> {};

TEST_P(ParagraphIndents, InchesBecomeTheRecordsTwips)
{
    const IndentRow& row = GetParam();
    PARAFORMAT2 format;
    format.wAlignment = PFA_LEFT;
    CParagraphDlg dialog(PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT, format);
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& shown) {
                      shown.SetDlgItemText(CParagraphDlg::kLeftId, row.left);
                      shown.SetDlgItemText(CParagraphDlg::kFirstLineId, row.firstLine);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(dialog.GetFormat().dxStartIndent, row.startIndent);
    EXPECT_EQ(dialog.GetFormat().dxOffset, row.offset);
    // The mask comes back as it was passed in, so the caller still knows which fields of the
    // record count.
    EXPECT_EQ(dialog.GetFormat().dwMask, PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT);
    EXPECT_EQ(dialog.GetFormat().wAlignment, PFA_LEFT);
}

// The start indent is left plus first line, and the offset is the first line negated. For
// "hanging", 1440 - 720 gives 720 and the offset is 720. For "clampedAtZero", 0 - 720 would be
// negative, so the start stays at 0 while the offset keeps its full 720.
INSTANTIATE_TEST_SUITE_P(Rows, ParagraphIndents,
                         ::testing::Values(IndentRow{"hanging", "1.00", "-0.50", 720, 720},
                                           IndentRow{"indented", "0.25", "0.50", 1080, -720},
                                           IndentRow{"clampedAtZero", "0", "-0.5", 0, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalRow {
    const char* name;
    const char* left;
    const char* firstLine;
    const char* message;
};

class ParagraphRefusals : public DialogFixture, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(ParagraphRefusals, KeepTheDialogOpenWithTheMessage)
{
    const RefusalRow& row = GetParam();
    PARAFORMAT2 format;
    // A valid alignment, so that the numbers are the only thing OK can object to.
    format.wAlignment = PFA_CENTER;
    CParagraphDlg dialog(PFM_STARTINDENT | PFM_OFFSET | PFM_ALIGNMENT, format);
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& shown) {
                      shown.SetDlgItemText(CParagraphDlg::kLeftId, row.left);
                      shown.SetDlgItemText(CParagraphDlg::kFirstLineId, row.firstLine);
                      // OK is called from inside the script to see the refusal while the dialog is
                      // still open; the script then has to leave by IDCANCEL.
                      shown.OnOK();
                      EXPECT_FALSE(shown.IsEnded());
                      return IDCANCEL;
                  }),
              IDCANCEL);
    // Comparing the whole list also proves that one refused OK shows exactly one message.
    EXPECT_EQ(Messages(), (std::vector<std::string>{row.message}));
}

// The left margin may not be negative but the first line may, hence the two lower bounds. An empty
// field gets its own message instead of being read as 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ParagraphRefusals,
    ::testing::Values(RefusalRow{"leftTooLarge", "10", "0", "Please enter a number between 0.00 and 9.99"},
                      RefusalRow{"firstLineTooSmall", "1", "-10", "Please enter a number between -9.99 and 9.99"},
                      RefusalRow{"leftMissing", "", "0", "Please, specify the Left Margin value"},
                      RefusalRow{"firstLineMissing", "1", "", "Please, specify the First Line Indent value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogFixture, TheParagraphOpensInInchesAndAJustifiedOneNeedsAnAlignment)
{
    PARAFORMAT2 format;
    // The reverse of the indent sum: 720 + 720 = 1440 twips shows as 1.00, the offset of 720 as
    // -0.50, and the right indent of 1800 as 1.25.
    format.dxStartIndent = 720;
    format.dxOffset = 720;
    format.dxRightIndent = 1800;
    format.wAlignment = 4;   // justified: none of the three
    CParagraphDlg dialog(PFM_STARTINDENT | PFM_OFFSET | PFM_RIGHTINDENT | PFM_ALIGNMENT, format);
    Run(dialog, [&](CDialog& shown) {
        EXPECT_EQ(shown.GetDlgItemText(CParagraphDlg::kLeftId), "1.00");
        EXPECT_EQ(shown.GetDlgItemText(CParagraphDlg::kFirstLineId), "-0.50");
        EXPECT_EQ(shown.GetDlgItemText(CParagraphDlg::kRightId), "1.25");
        shown.OnOK();
        EXPECT_FALSE(shown.IsEnded());
        return IDCANCEL;
    });
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please, set left or centered alignment"}));
    EXPECT_EQ(dialog.GetFormat().dxStartIndent, 720) << "the failed OK changed nothing yet";
}

TEST_F(DialogFixture, TabStopsRoundToTwoDecimalsAndAreWrittenTruncated)
{
    PARAFORMAT2 format;
    format.cTabCount = 1;
    // The leader sits in the top four bits and the position in the low ones, here 2880 twips or
    // 2.00 inches.
    format.rgxTabs[0] = static_cast<LONG>((4u << 28) | 2880u);   // leader 4: none
    CTabsDlg dialog(PFM_TABSTOPS, format);
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& shown) {
                      // The cast holds because Run hands the script the same CTabsDlg it was
                      // given.
                      auto& tabs = static_cast<CTabsDlg&>(shown);
                      EXPECT_EQ(tabs.GetTabs().size(), 1u);
                      EXPECT_EQ(tabs.GetTabs()[0].fill, ' ');
                      shown.SetDlgItemText(CTabsDlg::kPositionsId, "1.234");
                      Press(shown, CTabsDlg::kSetId);
                      EXPECT_EQ(shown.GetDlgItemText(CTabsDlg::kPositionsId), "1.23");
                      shown.SetDlgItemText(CTabsDlg::kPositionsId, "1.23");
                      shown.SetDlgItemText(CTabsDlg::kFillId, " . ");
                      Press(shown, CTabsDlg::kSetId);
                      EXPECT_EQ(tabs.GetTabs().size(), 2u) << "the same place changes only its fill";
                      // Below the smallest position of 0.01, so it is refused with a message and
                      // the list keeps its two stops.
                      shown.SetDlgItemText(CTabsDlg::kPositionsId, "0.005");
                      Press(shown, CTabsDlg::kSetId);
                      EXPECT_EQ(tabs.GetTabs().size(), 2u);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter a number between 0.01 and 9.99"}));
    const PARAFORMAT2& out = dialog.GetFormat();
    EXPECT_EQ(out.dwMask, PFM_TABSTOPS);
    ASSERT_EQ(out.cTabCount, 2);
    // 1.23 x 1440 = 1771.2, written as 1771 with leader 1 for the dot. It comes before the 2880
    // stop although it was added later: stops are written in ascending order.
    EXPECT_EQ(out.rgxTabs[0], static_cast<LONG>((1u << 28) | 1771u));
    EXPECT_EQ(out.rgxTabs[1], 2880) << "leader 4 goes back as none";
}

TEST_F(DialogFixture, AThirtyThirdTabStopIsRefused)
{
    PARAFORMAT2 format;
    format.cTabCount = 32;
    // Stops from 0.10 to 3.20 inches, filling the record's array.
    for (int i = 0; i < 32; ++i)
        format.rgxTabs[i] = 144 * (i + 1);
    CTabsDlg dialog(PFM_TABSTOPS, format);
    Run(dialog, [&](CDialog& shown) {
        // In range and not yet taken, so only the count can refuse it.
        shown.SetDlgItemText(CTabsDlg::kPositionsId, "9.50");
        Press(shown, CTabsDlg::kSetId);
        return IDOK;
    });
    // Must stop the test on failure, since the next line indexes the first message.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("at most 32 tab stops"), std::string::npos);
    EXPECT_EQ(dialog.GetFormat().cTabCount, 32);
    EXPECT_EQ(dialog.GetFormat().rgxTabs[31], 144 * 32);
}

TEST(ParagraphNumbers, InchesAndTwips)
{
    EXPECT_EQ(paragraphs::FormatInches(1.234), "1.23");
    EXPECT_EQ(paragraphs::FormatInches(-0.5), "-0.50");
    EXPECT_DOUBLE_EQ(paragraphs::ParseInches("2.5 inches"), 2.5);
    // Text without a number reads as 0, so a missing value can't be told from a typed zero by this
    // result alone.
    EXPECT_DOUBLE_EQ(paragraphs::ParseInches("none"), 0);
    EXPECT_EQ(paragraphs::InchesToTwips(1.23), 1771);
    EXPECT_EQ(paragraphs::InchesToTwips(-0.5), -720);
}

}  // namespace
