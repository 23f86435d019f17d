// The Remove Formatting and Symbol dialogs, worked by a scripted user.
#include "itempanes/FormatDialogs.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Scripts drive two modal dialogs here, and the tests check what the dialogs hand back. Run queues
// a script with the headless prompt and then calls DoModal; the script gets the shown dialog,
// works its controls and returns the id that DoModal gives back. Checks on the controls therefore
// sit inside the scripts, and checks on the result come after Run. A table covers the mask of the
// attribute dialog. The symbol dialog keeps its remembered row in static state that outlives a
// dialog, so the tests that rely on it set it first.
class FormatDialogs : public ::testing::Test {
protected:
    INT_PTR Run(CDialog& dialog, std::function<int(CDialog&)> script)
    {
        m_Prompt.QueueDialogScript(std::move(script));
        return dialog.DoModal();
    }
    // Precondition: the id belongs to a button of the dialog. The result of dynamic_cast is
    // dereferenced directly, so a missing id or another kind of control has no defined outcome.
    static CButton& Box(CDialog& dialog, UINT id) { return *dynamic_cast<CButton*>(dialog.GetDlgItem(id)); }
    ui::CScopedHeadlessPrompt m_Prompt;
};

struct MaskRow {
    const char* name;
    // Bit i belongs to the box kBoxIds[i]; 0x41 starts with boxes 0 and 6 checked.
    UINT mask;
    std::vector<UINT> toggled;   // boxes the user clicks
    // The mask expected after OK: the starting bits, flipped for each clicked box, without the
    // bits that have no box.
    UINT result;
};

// googletest finds this overload by argument-dependent lookup, so a failing row is printed by its
// name and not as raw bytes.
void PrintTo(const MaskRow& row, std::ostream* out)
{
    *out << row.name;
}

class RemoveFormattingMasks : public FormatDialogs, public ::testing::WithParamInterface<MaskRow> {};

TEST_P(RemoveFormattingMasks, TheCheckedBoxesMakeTheMask)
{
    const MaskRow& row = GetParam();
    CDefaultAttributesDlg dialog(row.mask);
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& shown) {
                      // Compared before the first click, so that a wrongly filled dialog is not
                      // mistaken for a wrong result.
                      for (int i = 0; i < CDefaultAttributesDlg::kAttributes; ++i)
                          EXPECT_EQ(Box(shown, CDefaultAttributesDlg::kBoxIds[i]).GetCheck(), (row.mask >> i) & 1)
                              << i;
                      // Each listed box is flipped from its present state, so the same kind of
                      // list clears boxes in allOffButSize and sets them in strikeSubSuper.
                      for (UINT id : row.toggled) {
                          CButton& box = Box(shown, id);
                          box.SetCheck(box.GetCheck() ? 0 : 1);
                      }
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(dialog.GetMask(), row.result);
}

// Worked rows: 0x41 is bits 0 and 6, and flipping 11005 clears bit 0, which leaves 0x40.
// allOffButSize starts with bits 0 to 10 set and flips ten boxes, so bit 6 alone stays. 0xF000 has
// bits 12 to 15, which lie above the boxes, and gives 0. The row names become test names, so they
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Rows, RemoveFormattingMasks,
    ::testing::Values(MaskRow{"boldOff", 0x41, {11005}, 0x40}, MaskRow{"unchanged", 0x41, {}, 0x41},
                      MaskRow{"underlineItalicsOn", 0, {11008, 11006}, 0x6},
                      MaskRow{"strikeSubSuper", 0, {11007, 11010, 11009}, 0x38},
                      MaskRow{"fontColorsIndent", 0, {11004, 11001, 11002, 11012}, 0x780},
                      MaskRow{"allOffButSize", 0x7FF, {11005, 11008, 11006, 11007, 11010, 11009, 11004, 11001, 11002,
                                                       11012},
                              0x40},
                      MaskRow{"bitsAboveAreDropped", 0xF000, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormatDialogs, ClearAllChecksTheElevenBoxes)
{
    CDefaultAttributesDlg dialog(0x2);
    Run(dialog, [](CDialog& shown) {
        // This is the message a click would send to the dialog: the button's id in the low word,
        // BN_CLICKED in the high word.
        shown.SendMessage(WM_COMMAND, MAKEWPARAM(CDefaultAttributesDlg::kClearAllId, BN_CLICKED), 0);
        return IDOK;
    });
    EXPECT_EQ(dialog.GetMask(), CDefaultAttributesDlg::kAllAttributes);
}

TEST_F(FormatDialogs, CancelKeepsTheMask)
{
    CDefaultAttributesDlg dialog(0x41);
    EXPECT_EQ(Run(dialog,
                  [](CDialog& shown) {
                      // Clears bit 0; had Cancel stored the boxes, the mask would be 0x40
                      // afterwards.
                      Box(shown, 11005).SetCheck(0);
                      return IDCANCEL;
                  }),
              IDCANCEL);
    EXPECT_EQ(dialog.GetMask(), 0x41u);
}

TEST_F(FormatDialogs, TheTargetBoxesFollowTheFlags)
{
    // As the windows open it: text on, caption off.
    CDefaultAttributesDlg textOnly(0);
    Run(textOnly, [](CDialog& shown) {
        CButton& text = Box(shown, CDefaultAttributesDlg::kTextId);
        CButton& caption = Box(shown, CDefaultAttributesDlg::kCaptionId);
        EXPECT_EQ(text.GetCheck(), 1);
        // While the text is the sole target, its box is checked but disabled, so the user cannot
        // end up with no target.
        EXPECT_FALSE(text.IsWindowEnabled());
        EXPECT_TRUE(text.IsWindowVisible());
        EXPECT_FALSE(caption.IsWindowVisible());
        return IDOK;
    });
    EXPECT_TRUE(textOnly.m_bApplyToText);
    EXPECT_FALSE(textOnly.m_bApplyToCaption);

    CDefaultAttributesDlg both(0);
    // Set before Run, because the dialog decides from this flag which target boxes to show and
    // enable.
    both.m_bApplyToCaption = true;
    Run(both, [](CDialog& shown) {
        CButton& text = Box(shown, CDefaultAttributesDlg::kTextId);
        CButton& caption = Box(shown, CDefaultAttributesDlg::kCaptionId);
        EXPECT_TRUE(text.IsWindowEnabled());
        EXPECT_TRUE(caption.IsWindowEnabled());
        // Unchecking one box of the two shows that each flag is read back from its own box.
        text.SetCheck(0);
        return IDOK;
    });
    EXPECT_FALSE(both.m_bApplyToText);
    EXPECT_TRUE(both.m_bApplyToCaption);
}

TEST_F(FormatDialogs, SymbolsComeAsUnicodeInListOrderAndTheFirstIsRemembered)
{
    CInsertSymbolDlg::SetRememberedIndex(0);
    CInsertSymbolDlg dialog;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog&) {
                      EXPECT_TRUE(dialog.IsRowSelected(0)) << "the remembered row is selected";
                      dialog.SelectRow(19, true);   // Dash
                      return IDOK;
                  }),
              IDOK);
    // Row 0 was still selected beside row 19, so two symbols come back: the three UTF-8 bytes of
    // the euro sign, then a hyphen.
    EXPECT_EQ(dialog.GetSymbols(), "\xE2\x82\xAC-");
    EXPECT_EQ(CInsertSymbolDlg::GetRememberedIndex(), 0);

    // Degrees, the optional hyphen (the soft hyphen) and the short space;
    // the first of them is remembered.
    CInsertSymbolDlg second;
    EXPECT_EQ(Run(second,
                  [&](CDialog&) {
                      // The remembered row 0 is preselected again and has to be cleared, or the
                      // euro sign would lead the result.
                      second.SelectRow(0, false);
                      // Selected out of order on purpose: the result follows the list, 14, 20, 30,
                      // and row 14 is the one remembered.
                      for (int row : {30, 14, 20})
                          second.SelectRow(row, true);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(second.GetSymbols(), "\xC2\xB0\xC2\xAD\xC2\xA0");
    EXPECT_EQ(CInsertSymbolDlg::GetRememberedIndex(), 14);
}

TEST_F(FormatDialogs, InsertWithNothingSelectedKeepsTheDialogOpen)
{
    CInsertSymbolDlg::SetRememberedIndex(40);   // clamped to the last row
    CInsertSymbolDlg dialog;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& shown) {
                      EXPECT_TRUE(dialog.IsRowSelected(30));
                      dialog.SelectRow(30, false);
                      // With no row selected OK leaves the dialog open, so the script has to end
                      // it with IDCANCEL.
                      shown.OnOK();
                      EXPECT_FALSE(shown.IsEnded());
                      return IDCANCEL;
                  }),
              IDCANCEL);
    EXPECT_EQ(dialog.GetSymbols(), "");
    // The 31 rows are numbered 0 to 30, so 40 was cut to 30, and cancelling leaves that value.
    EXPECT_EQ(CInsertSymbolDlg::GetRememberedIndex(), 30);
}

TEST(SymbolList, HoldsTheThirtyOneCharactersOnce)
{
    // Equal characters collapse in a set, so a duplicate standing in another character's place
    // would lower the count.
    std::set<char32_t> seen;
    for (const auto& symbol : CInsertSymbolDlg::kSymbols)
        seen.insert(symbol.character);
    EXPECT_EQ(seen.size(), 31u);
    // Pins two of the rows that the selection test above addresses by number.
    EXPECT_EQ(CInsertSymbolDlg::kSymbols[14].character, U'\u00B0');
    EXPECT_EQ(CInsertSymbolDlg::kSymbols[20].character, U'\u00AD');
}

}  // namespace
