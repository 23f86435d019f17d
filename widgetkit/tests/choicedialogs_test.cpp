// The list dialog, the small choice dialogs and the authentication dialog
// driven as a user would (a scripted user of the headless prompt): what the
// lines become, what the separator choice answers, how the column-mode
// dialog lays out its choices, and what the fields hold after OK and
// Cancel.
#include "widgetkit/AuthenticationDialog.h"
#include "widgetkit/ChoiceDialogs.h"
#include "widgetkit/dLister.h"
#include "widgetkit/dMessage.h"
#include "widgetkit/EditComboValuesDlg.h"

#include "platform/ui/bcgp.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "plaintools/HelpContext.h"
#include "plaintools/RegistryUtils.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fixture for the dialog tests: it installs a workspace and supplies helpers that play the user. A
// test builds its dialog, hands Run a script that works on the open window, and checks the dialog
// object after the modal call has returned.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key is set before the workspace is installed, so code that asks for the workspace
        // finds it with its key in place.
        m_workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_workspace);
    }
    // The installed pointer refers to a member of the fixture. gtest calls TearDown before it
    // destroys the fixture, so the pointer is gone before the workspace is.
    void TearDown() override { SetWorkspace(nullptr); }

    // Runs the dialog with the script as its user; the modal result.
    static INT_PTR Run(CDialog& dialog, std::function<int(CDialog&)> script)
    {
        // The prompt lives for one modal call only, so a script cannot carry over to the next
        // dialog. The script must be queued before DoModal, which runs it.
        ui::CScopedHeadlessPrompt prompt;
        prompt.QueueDialogScript(std::move(script));
        return dialog.DoModal();
    }
    // Sends the message a control sends its dialog: the id in the low word, the notification code
    // in the high word. SendMessage returns after the handler has run, so a script can check the
    // effect on its next line.
    static void Notify(CDialog& dialog, UINT id, UINT code)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0);
    }
    static void Press(CDialog& dialog, UINT id) { Notify(dialog, id, BN_CLICKED); }

    CBCGPWorkspace m_workspace;
};

// ---- The list dialog --------------------------------------------------------------------

struct ListerCase {
    const char* name;
    // The text as passed to the constructor, with a carriage return ending each entry.
    const char* lines;
    // The expected rows of the list box; their number is also the expected GetLineCount.
    std::vector<std::string> entries;
    int selection;   // after OK with the list as it opened
};

// WithParamInterface adds GetParam without a second ::testing::Test base; TestWithParam would
// bring one beside the one from DialogTest.
class ListerLines : public DialogTest, public ::testing::WithParamInterface<ListerCase> {};

TEST_P(ListerLines, BecomeTheEntriesAndTheFirstIsChosen)
{
    const ListerCase& row = GetParam();
    CdLister dialog("Pick", "Which one?", row.lines);
    std::vector<std::string> shown;
    std::string message;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& open) {
                      // With no list box found, shown stays empty and the comparison below fails
                      // for the rows that expect entries.
                      auto* list = dynamic_cast<CListBox*>(open.GetDlgItem(CdLister::kListId));
                      if (list)
                          shown = list->GetItems();
                      message = open.GetDlgItemText(CdLister::kMessageId);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(shown, row.entries);
    // The count and the selection are read after the modal call has returned, so the dialog must
    // hold them in its own members by then.
    EXPECT_EQ(dialog.GetLineCount(), static_cast<int>(row.entries.size()));
    EXPECT_EQ(dialog.GetSelection(), row.selection);
    EXPECT_EQ(message, "Which one?");
}

// A return ends an entry and does not merely separate two: "one\rtwo\r" has two returns and two
// entries, while "one\r\rtwo" has an empty entry between its returns. A line feed is an ordinary
// character, so after "one\r\n" it begins the next entry. Without entries the selection is -1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ListerLines,
    ::testing::Values(ListerCase{"TwoLines", "one\rtwo", {"one", "two"}, 0},
                      ListerCase{"TrailingReturnAddsNoEntry", "one\rtwo\r", {"one", "two"}, 0},
                      ListerCase{"TwoReturnsGiveAnEmptyEntry", "one\r\rtwo", {"one", "", "two"}, 0},
                      ListerCase{"EmptyTextGivesNoneChosen", "", {}, -1},
                      ListerCase{"LineFeedStartsTheNextEntry", "one\r\ntwo", {"one", "\ntwo"}, 0}),
    RowName<ListerCase>);

TEST_F(DialogTest, ListerDoubleClickChoosesAndHelpKeepsItOpen)
{
    CdLister dialog("Pick", "Which one?", "red\rgreen\rblue");
    // Asked for before the dialog runs; without this call the check box stays hidden, as the next
    // test shows.
    dialog.ShowCheck();
    std::string caption;
    bool checkShown = false;
    bool openAfterHelp = false;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& open) {
                      caption = open.GetWindowText();
                      CWnd* check = open.GetDlgItem(CdLister::kCheckId);
                      checkShown = check && check->IsWindowVisible();
                      dynamic_cast<CButton&>(*check).SetCheck(BST_CHECKED);
                      // Help comes before the double click, because IsEnded can show that Help
                      // left the dialog open only while nothing else has ended it.
                      Press(open, ID_HELP);
                      openAfterHelp = !open.IsEnded();
                      // Setting the selection from code sends no notification, so the double click
                      // below is the first the dialog hears of row 2.
                      dynamic_cast<CListBox*>(open.GetDlgItem(CdLister::kListId))->SetCurSel(2);
                      Notify(open, CdLister::kListId, LBN_DBLCLK);
                      // The double click has already ended the dialog. Returning 0 and not IDOK
                      // shows that the IDOK expected from Run came from the double click.
                      return 0;
                  }),
              IDOK);
    EXPECT_EQ(caption, "Pick");
    EXPECT_TRUE(checkShown);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(dialog.GetSelection(), 2);
    // The check box was ticked in the window only, so a double click must read the controls back
    // just as OK does.
    EXPECT_EQ(dialog.m_nCheck, 1);
}

TEST_F(DialogTest, ListerHidesItsCheckBoxUnlessAsked)
{
    CdLister dialog("Pick", "", "a");
    // Starts as the opposite of what is expected, so the test also fails if the script never runs.
    bool checkShown = true;
    Run(dialog, [&](CDialog& open) {
        checkShown = open.GetDlgItem(CdLister::kCheckId)->IsWindowVisible();
        return IDCANCEL;
    });
    EXPECT_FALSE(checkShown);
}

// ---- The separator ----------------------------------------------------------------------

struct DelimiterCase {
    const char* name;
    int entry;            // picked in the list; -1: the last (the user's symbol)
    // Null leaves the edit as the dialog filled it; "" empties it, which is a case of its own.
    const char* typed;    // typed into the edit while the user's symbol is current
    // Whether OK closes the dialog; a refused symbol leaves it open.
    bool ends;
    char separator;
};

class DelimiterChoice : public DialogTest, public ::testing::WithParamInterface<DelimiterCase> {};

// Picks an entry, types a symbol if the row has one, and presses OK through the dialog's own
// handler. Whether that closed the dialog is noted before the script returns, since the return
// value ends a dialog that is still open.
TEST_P(DelimiterChoice, AnswersTheSeparatorOrStaysOpen)
{
    const DelimiterCase& row = GetParam();
    CChooseDelimiterDlg dialog;
    bool endedByOk = false;
    Run(dialog, [&](CDialog& open) {
        auto* combo = dynamic_cast<CComboBox*>(open.GetDlgItem(CChooseDelimiterDlg::kListId));
        auto* edit = open.GetDlgItem(CChooseDelimiterDlg::kUserSymbolId);
        // The user's symbol is the last entry: with the seven default entries, -1 becomes index 6.
        combo->SetCurSel(row.entry < 0 ? combo->GetCount() - 1 : row.entry);
        // SetCurSel does not notify the dialog, so the script does. This must come before the
        // typing, because a change of entry rewrites the edit's text.
        Notify(open, CChooseDelimiterDlg::kListId, CBN_SELCHANGE);
        if (row.typed)
            edit->SetWindowText(row.typed);
        Press(open, IDOK);
        endedByOk = open.IsEnded();
        // Cancels a dialog that refused the symbol. Where OK has already ended it, this value does
        // not matter.
        return IDCANCEL;
    });
    EXPECT_EQ(endedByOk, row.ends);
    // After a refused symbol and Cancel the answer is 0, not the rejected text.
    EXPECT_EQ(dialog.GetDelimiter(), row.ends ? row.separator : 0);
}

// In the typed rows "\\n" is two characters, a backslash and an n, and becomes one line feed. "ab"
// is also two characters but is refused, so length alone does not decide. The entry numbers follow
// the default list: Comma is 0, Tabulation 1 and Semicolon 5.
INSTANTIATE_TEST_SUITE_P(Rows, DelimiterChoice,
                         ::testing::Values(DelimiterCase{"Comma", 0, nullptr, true, ','},
                                           DelimiterCase{"Tabulation", 1, nullptr, true, '\t'},
                                           DelimiterCase{"Semicolon", 5, nullptr, true, ';'},
                                           DelimiterCase{"TypedLineFeed", -1, "\\n", true, '\n'},
                                           DelimiterCase{"TypedReturn", -1, "\\r", true, '\r'},
                                           DelimiterCase{"TypedHash", -1, "#", true, '#'},
                                           DelimiterCase{"TypedTwoLettersStayOpen", -1, "ab", false, 0},
                                           DelimiterCase{"EmptyStaysOpen", -1, "", false, 0}),
                         RowName<DelimiterCase>);

// Goes from the comma to the user's symbol, back to the comma and to the user's symbol again. The
// edit must show the current entry's separator each time, accept typing only for the user's
// symbol, and bring back the typed "%" on return.
TEST_F(DialogTest, DelimiterEditShowsEachEntryAndKeepsTheUsersSymbol)
{
    CChooseDelimiterDlg dialog;
    std::vector<std::string> names;
    std::string atOpening, afterComma, afterReturn;
    // Both flags start as the opposite of the expected value, so each must really be set by the
    // script.
    bool commaReadOnly = false, userReadOnly = true;
    UINT limit = 0;
    Run(dialog, [&](CDialog& open) {
        auto* combo = dynamic_cast<CComboBox*>(open.GetDlgItem(CChooseDelimiterDlg::kListId));
        auto* edit = dynamic_cast<CEdit*>(open.GetDlgItem(CChooseDelimiterDlg::kUserSymbolId));
        names = combo->GetItems();
        // Read before any selection is made: the dialog opens on the first entry with its
        // separator already shown.
        atOpening = edit->GetWindowText();
        limit = edit->GetLimitText();
        const int user = combo->GetCount() - 1;
        combo->SetCurSel(user);
        Notify(open, CChooseDelimiterDlg::kListId, CBN_SELCHANGE);
        userReadOnly = (edit->GetStyle() & ES_READONLY) != 0;
        // Typed while the user's symbol is current. The dialog must remember it, because the next
        // selection puts a comma into the same edit.
        edit->SetWindowText("%");
        combo->SetCurSel(0);
        Notify(open, CChooseDelimiterDlg::kListId, CBN_SELCHANGE);
        afterComma = edit->GetWindowText();
        commaReadOnly = (edit->GetStyle() & ES_READONLY) != 0;
        combo->SetCurSel(user);
        Notify(open, CChooseDelimiterDlg::kListId, CBN_SELCHANGE);
        afterReturn = edit->GetWindowText();
        return IDOK;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Comma (,)", "Tabulation (\\t)", "Space ( )", "Point (.)",
                                               "Colon (:)", "Semicolon (;)", "User symbol"}));
    EXPECT_EQ(atOpening, ",");
    // Two characters leave room for an escape such as \n.
    EXPECT_EQ(limit, 2u);
    EXPECT_FALSE(userReadOnly);
    EXPECT_EQ(afterComma, ",");
    EXPECT_TRUE(commaReadOnly);
    EXPECT_EQ(afterReturn, "%");
    // Nothing is typed after the return to the user's symbol, so OK answers with the remembered
    // "%".
    EXPECT_EQ(dialog.GetDelimiter(), '%');
}

TEST_F(DialogTest, DelimiterListOfOneEntryIsAlsoTheUsersSymbol)
{
    CChooseDelimiterDlg dialog;
    // In the list the first character of an entry is its separator, the rest its name, and "|"
    // ends it: "X1|" is one entry named "1" that stands for X.
    dialog.SetDelimiterList("X1|");
    std::vector<std::string> names;
    std::string shown;
    bool readOnly = true;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& open) {
                      names = dynamic_cast<CComboBox*>(open.GetDlgItem(CChooseDelimiterDlg::kListId))->GetItems();
                      CWnd* edit = open.GetDlgItem(CChooseDelimiterDlg::kUserSymbolId);
                      shown = edit->GetWindowText();
                      // The only entry is also the last one, and the last is the user's symbol, so
                      // its edit can be changed although it opens with X.
                      readOnly = (edit->GetStyle() & ES_READONLY) != 0;
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(names, std::vector<std::string>{"1"});
    EXPECT_EQ(shown, "X");
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(dialog.GetDelimiter(), 'X');
}

TEST_F(DialogTest, DelimiterSetsItsHelpTopicAndHelpOpensIt)
{
    // Created before the dialog runs, so it is in place when Help is pressed and records the
    // target.
    ui::CScopedRecordingOpener opener;
    CChooseDelimiterDlg dialog;
    Run(dialog, [&](CDialog& open) {
        Press(open, ID_HELP);
        return IDCANCEL;
    });
    const std::string page = GetHelpSiteAddress() + "/software/Im-Exporting/importing-transferring-data-from-a-file.html";
    // Compares the whole list, so a second opening would fail the test as well as a wrong page.
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{page});
}

// ---- What to delete ---------------------------------------------------------------------

struct ColumnModeCase {
    const char* name;
    // The number of selected items. With more than one, the captions give the count: 5 becomes "5
    // selected &items".
    int selected;
    // Nonzero takes the Cell choice away.
    int noCell;
    // The number of links: 0 hides Link only, 1 keeps its template text, and 2 or more put the
    // number into it.
    int links;
    bool cellShown;
    bool linkShown;
    const char* itemText;
    // Compared only when linkShown is true.
    const char* linkText;
    // 0 is Item, 1 Column, 2 Cell and 3 Link only, in the order of the control ids.
    int mode;           // preselected
    // The band of the template (dialog units, top and bottom) that the
    // dialog becomes lower by; equal for none.
    int freedTop;
    int freedBottom;
};

class ColumnModeLayout : public DialogTest, public ::testing::WithParamInterface<ColumnModeCase> {};

// Opens the dialog for each row, records its controls while the window exists, and cancels. The
// place of OK tells how much height was freed: its top must lie above its template place by
// exactly the freed band.
TEST_P(ColumnModeLayout, OffersTheChoicesThatApplyAndShrinksByTheFreedHeight)
{
    const ColumnModeCase& row = GetParam();
    CColumnModeDlg dialog("", "", "&One topic", row.selected, row.noCell, row.links);
    CRect okPlace, linkPlace, cellPlace;
    bool cellShown = false, linkShown = false;
    std::string itemText, linkText;
    int mode = -1;
    // The place of OK in the template, in dialog units. The script maps it to pixels while the
    // dialog is open.
    CRect okTemplate(4, 62, 39, 76);
    Run(dialog, [&](CDialog& open) {
        open.MapDialogRect(&okTemplate);
        CWnd* cell = open.GetDlgItem(CColumnModeDlg::kCellId);
        CWnd* link = open.GetDlgItem(CColumnModeDlg::kLinkId);
        // A choice counts as offered only if it is both visible and enabled.
        cellShown = cell->IsWindowVisible() && cell->IsWindowEnabled();
        linkShown = link->IsWindowVisible() && link->IsWindowEnabled();
        itemText = open.GetDlgItemText(CColumnModeDlg::kItemId);
        linkText = link->GetWindowText();
        open.GetDlgItem(IDOK)->GetWindowRect(&okPlace);
        // GetWindowRect gives screen coordinates. Client coordinates do not depend on where the
        // dialog opened and can be compared with the mapped template rectangle.
        open.ScreenToClient(&okPlace);
        link->GetWindowRect(&linkPlace);
        open.ScreenToClient(&linkPlace);
        cell->GetWindowRect(&cellPlace);
        open.ScreenToClient(&cellPlace);
        // Relies on the four ids being consecutive from kItemId to kLinkId. The offset of the
        // checked button is the mode: Link only lies 3 after Item, so it gives 3.
        for (UINT id = CColumnModeDlg::kItemId; id <= CColumnModeDlg::kLinkId; ++id) {
            if (dynamic_cast<CButton*>(open.GetDlgItem(id))->GetCheck() == BST_CHECKED)
                mode = static_cast<int>(id - CColumnModeDlg::kItemId);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(cellShown, row.cellShown);
    EXPECT_EQ(linkShown, row.linkShown);
    EXPECT_EQ(itemText, row.itemText);
    if (row.linkShown) {
        EXPECT_EQ(linkText, row.linkText);
    }
    EXPECT_EQ(mode, row.mode);
    // Only the height matters, so left and right stay 0. The band is mapped as a rectangle to get
    // pixels the way the template does: 47 to 58 is 11 units, and equal values give 0.
    CRect freed(0, row.freedTop, 0, row.freedBottom);
    dialog.MapDialogRect(&freed);
    EXPECT_EQ(okPlace.top, okTemplate.top - freed.Height());
    // The hidden Cell button keeps its rectangle, so the moved Link only can be compared with it.
    if (row.noCell && row.linkShown) {
        EXPECT_EQ(linkPlace.top, cellPlace.top);
    }
}

// In these rows Link only is preselected whenever there are links, otherwise Item. The freed
// height adds up: 9 units for Cell's row (38 to 47) and 11 from Link only to the group box's
// bottom (47 to 58) make the 20 of NoCellNoLinks.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColumnModeLayout,
    ::testing::Values(
        // Link only's top (47) to the group box's bottom (58).
        ColumnModeCase{"NoLinks", 1, 0, 0, true, false, "&One topic", "", 0, 47, 58},
        ColumnModeCase{"ThreeLinksArePreselected", 1, 0, 3, true, true, "&One topic", "3 links", 3, 0, 0},
        ColumnModeCase{"OneLinkKeepsItsText", 1, 0, 1, true, true, "&One topic", "&Link only", 3, 0, 0},
        // Without cells Link only takes Cell's place: one row (38 to 47).
        ColumnModeCase{"NoCellMovesLinkUp", 1, 1, 2, false, true, "&One topic", "2 links", 3, 38, 47},
        // Neither: from Cell's top (38) to the group box's bottom.
        ColumnModeCase{"NoCellNoLinks", 1, 1, 0, false, false, "&One topic", "", 0, 38, 58},
        ColumnModeCase{"FiveSelected", 5, 0, 0, true, false, "5 selected &items", "", 0, 47, 58}),
    RowName<ColumnModeCase>);

TEST_F(DialogTest, ColumnModeIsLowerByTheFreedHeightAndAnswersTheChoice)
{
    CRect full, lower;
    {
        // With cells and links nothing is freed, so this dialog gives the full height to measure
        // the second one against.
        CColumnModeDlg dialog("", "", "x", 1, 0, 2);
        Run(dialog, [&](CDialog& open) {
            open.GetWindowRect(&full);
            return IDCANCEL;
        });
    }
    CColumnModeDlg dialog("Choose data to copy", " Copy ", "x", 5, 0, 0);
    std::string caption, group, cell;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& open) {
                      open.GetWindowRect(&lower);
                      caption = open.GetWindowText();
                      group = open.GetDlgItemText(CColumnModeDlg::kGroupId);
                      cell = open.GetDlgItemText(CColumnModeDlg::kCellId);
                      // SetCheck on one radio button does not clear the others as a click would,
                      // so Item is unchecked by hand. Otherwise two choices would be checked when
                      // OK reads them.
                      dynamic_cast<CButton*>(open.GetDlgItem(CColumnModeDlg::kItemId))->SetCheck(BST_UNCHECKED);
                      dynamic_cast<CButton*>(open.GetDlgItem(CColumnModeDlg::kCellId))->SetCheck(BST_CHECKED);
                      return IDOK;
                  }),
              IDOK);
    CRect freed(0, 47, 0, 58);
    dialog.MapDialogRect(&freed);
    // Without links the window itself loses the 11 units from 47 to 58, so the buttons do not
    // merely move up.
    EXPECT_EQ(lower.Height(), full.Height() - freed.Height());
    EXPECT_EQ(caption, "Choose data to copy");
    EXPECT_EQ(group, " Copy ");
    EXPECT_EQ(cell, "5 selected C&ells");
    EXPECT_EQ(dialog.GetMode(), CColumnModeDlg::Cell);
}

struct ModeCase {
    const char* name;
    int noCell;
    int mode;
    // What GetMode must return for the stored mode.
    int answer;
};

class ColumnModeAnswer : public DialogTest, public ::testing::WithParamInterface<ModeCase> {};

// The dialog is never opened: GetMode works out its answer from m_nMode and the constructor's
// arguments alone.
TEST_P(ColumnModeAnswer, WithoutCellsCellAndLinkOnlyMeanLinkOnly)
{
    CColumnModeDlg dialog("", "", "x", 1, GetParam().noCell, 1);
    dialog.m_nMode = GetParam().mode;
    EXPECT_EQ(dialog.GetMode(), GetParam().answer);
}

// Without cells 2 becomes 3, while 0, 1 and 3 stay as they are; with cells 2 stays 2.
INSTANTIATE_TEST_SUITE_P(Rows, ColumnModeAnswer,
                         ::testing::Values(ModeCase{"Item", 1, 0, 0}, ModeCase{"Column", 1, 1, 1},
                                           ModeCase{"CellWithoutCells", 1, 2, 3}, ModeCase{"LinkWithoutCells", 1, 3, 3},
                                           ModeCase{"CellWithCells", 0, 2, 2}),
                         RowName<ModeCase>);

// ---- Numbering --------------------------------------------------------------------------

TEST_F(DialogTest, NumberingShowsAndReadsItsFlagAndSetsItsTopic)
{
    // Drops a topic set earlier in the process, so the page opened below can only come from this
    // dialog.
    SetHelpContext(nullptr);
    CSelectorNumberingDlg dialog;
    dialog.m_nIncludeParent = 1;
    int shown = -1;
    EXPECT_EQ(Run(dialog,
                  [&](CDialog& open) {
                      auto* box = dynamic_cast<CButton*>(open.GetDlgItem(CSelectorNumberingDlg::kIncludeParentId));
                      shown = box->GetCheck();
                      box->SetCheck(BST_UNCHECKED);
                      return IDOK;
                  }),
              IDOK);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialog.m_nIncludeParent, 0);
    // Created after the dialog has closed: the topic the dialog set is still current, and ShowHelp
    // finds it without the dialog.
    ui::CScopedRecordingOpener opener;
    ShowHelp();
    EXPECT_EQ(opener.GetTargets(),
              std::vector<std::string>{GetHelpSiteAddress() + "/software/Outlining/bullets-and-numbering-in-the-selector.html"});
}

// ---- Authentication ---------------------------------------------------------------------

struct RememberCase {
    const char* name;
    // -1 hides the box; 0 and 1 show it unchecked or checked.
    int remember;
    bool shown;
    // Not compared when the box is hidden.
    int checked;
};

class AuthenticationRemember : public DialogTest, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(AuthenticationRemember, ShowsTheBoxAsTheFieldSays)
{
    const RememberCase& row = GetParam();
    CAuthenticationDialog dialog;
    dialog.m_nRemember = row.remember;
    bool shown = !row.shown;
    // A value no check box state has, so a script that did not run cannot pass for an unchecked
    // box.
    int checked = -5;
    Run(dialog, [&](CDialog& open) {
        auto* box = dynamic_cast<CButton*>(open.GetDlgItem(CAuthenticationDialog::kRememberId));
        shown = box->IsWindowVisible();
        checked = box->GetCheck();
        return IDOK;
    });
    EXPECT_EQ(shown, row.shown);
    if (row.shown) {
        EXPECT_EQ(checked, row.checked);
    }
    // OK must give back the value that went in. For the hidden box that is -1: its unchecked state
    // must not be written over the field as 0.
    EXPECT_EQ(dialog.m_nRemember, row.remember);
}

INSTANTIATE_TEST_SUITE_P(Rows, AuthenticationRemember,
                         ::testing::Values(RememberCase{"Hidden", -1, false, 0},
                                           RememberCase{"Unchecked", 0, true, 0},
                                           RememberCase{"Checked", 1, true, 1}),
                         RowName<RememberCase>);

TEST_F(DialogTest, AuthenticationOkReadsTheFieldsAndCancelKeepsTheCallers)
{
    // Both buttons get the same edits, so any difference in the fields afterwards comes from the
    // button alone.
    for (int button : {IDOK, IDCANCEL}) {
        CAuthenticationDialog dialog;
        dialog.m_strLogin = "anna";
        dialog.m_strPassword = "old secret";
        std::string caption, text, loginShown;
        DWORD passwordStyle = 0;
        EXPECT_EQ(Run(dialog,
                      [&](CDialog& open) {
                          caption = open.GetWindowText();
                          text = open.GetDlgItemText(CAuthenticationDialog::kTextId);
                          loginShown = open.GetDlgItemText(CAuthenticationDialog::kLoginId);
                          // The style is read from the open control, which shows that the password
                          // field masks its text.
                          passwordStyle = open.GetDlgItem(CAuthenticationDialog::kPasswordId)->GetStyle();
                          open.SetDlgItemText(CAuthenticationDialog::kLoginId, "bert");
                          open.SetDlgItemText(CAuthenticationDialog::kPasswordId, "n3w s3cret");
                          dynamic_cast<CButton*>(open.GetDlgItem(CAuthenticationDialog::kRememberId))
                              ->SetCheck(BST_CHECKED);
                          return button;
                      }),
                  button);
        EXPECT_EQ(caption, "Authentication");
        EXPECT_EQ(text, "Enter user name and password to connect to Remote Site.");
        EXPECT_EQ(loginShown, "anna");
        EXPECT_NE(passwordStyle & ES_PASSWORD, 0u);
        const bool ok = button == IDOK;
        EXPECT_EQ(dialog.m_strLogin, ok ? "bert" : "anna");
        EXPECT_EQ(dialog.m_strPassword, ok ? "n3w s3cret" : "old secret");
        // The field is not set above, so the 0 after Cancel is also the value the dialog starts
        // with.
        EXPECT_EQ(dialog.m_nRemember, ok ? 1 : 0);
    }
}

// ---- The combo values editor ------------------------------------------------------------

// The buttons as a user presses them, on the list "red|green|blue": what
// the list, the default and each entry's former place become after OK;
// Cancel leaves the caller's list as it was.
struct ComboValuesCase {
    const char* name;
    // Runs inside the open dialog, between reading its first state and the answer.
    std::function<void(CDialog&)> steps;
    bool sorted;
    std::vector<std::string> list;
    // For each entry of the final list, its index in the caller's list; -1 for an entry added in
    // the dialog.
    std::vector<int> origins;
    // An index into the final list, after moves and sorting; -1 for no default.
    int defaultIndex;
};

class ComboValues : public DialogTest, public ::testing::WithParamInterface<ComboValuesCase> {};

// Selects a row as a click would: SetCurSel alone sends no LBN_SELCHANGE, and the dialog fills its
// entry field on that message. ASSERT_NE needs a function that returns void, and on failure it
// leaves only Pick, not the calling test.
void Pick(CDialog& dialog, int row)
{
    auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(CEditComboValuesDlg::kListId));
    ASSERT_NE(list, nullptr);
    list->SetCurSel(row);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CEditComboValuesDlg::kListId, LBN_SELCHANGE), 0);
}

// Only fills the entry field; the list changes with the Add or Change button pressed next.
void Type(CDialog& dialog, const char* text)
{
    dialog.SetDlgItemText(CEditComboValuesDlg::kEntryId, text);
}

// The steps are lambdas outside the fixture, where the protected DialogTest::Press cannot be
// called.
void Click(CDialog& dialog, UINT id)
{
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
}

using C = CEditComboValuesDlg;

// Runs each row's steps twice, once ended with OK and once with Cancel, on a fresh list and
// dialog. OK must deliver the list, origins, default and caption; Cancel must leave the caller's
// list alone.
TEST_P(ComboValues, ButtonsChangeTheListOnlyOnOK)
{
    const ComboValuesCase& row = GetParam();
    for (const int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        // Declared before the dialog and so outlives it; the dialog writes the new list back here
        // on OK.
        std::vector<std::string> values{"red", "green", "blue"};
        CEditComboValuesDlg dialog("Colour", values, -1, row.sorted);
        std::string shownCaption;
        int shownRows = -1;
        EXPECT_EQ(Run(dialog,
                      [&](CDialog& open) {
                          // The caption and the row count are read before the steps change
                          // anything.
                          shownCaption = open.GetDlgItemText(C::kCaptionId);
                          shownRows = dynamic_cast<CListBox*>(open.GetDlgItem(C::kListId))->GetCount();
                          row.steps(open);
                          open.SetDlgItemText(C::kCaptionId, "Farbe");
                          return answer;
                      }),
                  answer);
        EXPECT_EQ(shownCaption, "Colour");
        EXPECT_EQ(shownRows, 3);
        if (answer == IDCANCEL) {
            EXPECT_EQ(values, (std::vector<std::string>{"red", "green", "blue"}));
            // After Cancel only the caller's list is checked, not the dialog's other answers.
            continue;
        }
        EXPECT_EQ(values, row.list);
        EXPECT_EQ(dialog.GetOrigins(), row.origins);
        EXPECT_EQ(dialog.GetDefaultIndex(), row.defaultIndex);
        EXPECT_EQ(dialog.GetCaption(), "Farbe");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ComboValues,
    ::testing::Values(
        ComboValuesCase{"Nothing", [](CDialog&) {}, false, {"red", "green", "blue"}, {0, 1, 2}, -1},
        ComboValuesCase{"AddAndDefault",
                        [](CDialog& d) {
                            Type(d, "black");
                            Click(d, C::kAddId);
                            // No row is picked in between, so Add must leave the new entry
                            // selected for it to become the default at index 3.
                            Click(d, C::kDefaultId);
                        },
                        false, {"red", "green", "blue", "black"}, {0, 1, 2, -1}, 3},
        ComboValuesCase{"EmptyTextAddsNothing",
                        [](CDialog& d) {
                            Type(d, "");
                            Click(d, C::kAddId);
                        },
                        false, {"red", "green", "blue"}, {0, 1, 2}, -1},
        ComboValuesCase{"RenameKeepsItsPlace",
                        [](CDialog& d) {
                            Pick(d, 1);
                            // Picking a row must bring its text into the entry field, ready to be
                            // changed.
                            EXPECT_EQ(d.GetDlgItemText(C::kEntryId), "green");
                            Type(d, "lime");
                            Click(d, C::kChangeId);
                        },
                        false, {"red", "lime", "blue"}, {0, 1, 2}, -1},
        ComboValuesCase{"RemoveTheDefault",
                        [](CDialog& d) {
                            Pick(d, 0);
                            Click(d, C::kDefaultId);
                            // Removing the default entry leaves no default, and the two entries
                            // left keep their origins 1 and 2.
                            Click(d, C::kRemoveId);
                        },
                        false, {"green", "blue"}, {1, 2}, -1},
        ComboValuesCase{"DefaultFollowsAMove",
                        [](CDialog& d) {
                            Pick(d, 2);
                            Click(d, C::kDefaultId);
                            // Each press moves the selected entry one row and keeps it selected:
                            // blue goes from row 2 to 1 to 0. Its origin 2 and the default mark
                            // travel with it, giving the origins 2, 0, 1 and the default 0.
                            Click(d, C::kUpId);
                            Click(d, C::kUpId);
                            Click(d, C::kUpId);   // at the top: stays
                        },
                        false, {"blue", "red", "green"}, {2, 0, 1}, 0},
        ComboValuesCase{"DownFromTheLastStays",
                        [](CDialog& d) {
                            Pick(d, 2);
                            Click(d, C::kDownId);
                        },
                        false, {"red", "green", "blue"}, {0, 1, 2}, -1},
        ComboValuesCase{"DefaultAgainTakesItAway",
                        [](CDialog& d) {
                            Pick(d, 1);
                            Click(d, C::kDefaultId);
                            // The second press on the same entry clears the default, so the result
                            // is -1.
                            Click(d, C::kDefaultId);
                        },
                        false, {"red", "green", "blue"}, {0, 1, 2}, -1},
        ComboValuesCase{"SortedOnOKWithTheDefault",
                        [](CDialog& d) {
                            // Red is the default at row 0. Sorting on OK puts it last, so the
                            // default becomes 2 and the origins run 2, 1, 0.
                            Pick(d, 0);
                            Click(d, C::kDefaultId);
                        },
                        true, {"blue", "green", "red"}, {2, 1, 0}, 2}),
    [](const ::testing::TestParamInfo<ComboValuesCase>& info) { return std::string(info.param.name); });

}  // namespace
