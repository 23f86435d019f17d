// CFileQuery through the headless file dialog: what the dialog is asked
// (folder, name, filters, title), what the query makes of the answer (the
// path, the extension, the folder of the next query, a name ending in "."
// completed from the filter), multiple selections handed out last first,
// cancelling, and a result too big for the buffer asked again. The dialog's
// additions on a scripted view: the folder line, type-ahead in the file list,
// the OK button taking the selected name, and save names longer than their
// volume allows; the name box's controls dropping the second of two texts.
#include "widgetkit/FileQuery.h"

#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Builds the scripted reply for one dialog showing. The filter index is 1-based and Run() hands it
// back as its result, so the default of 1 makes a plain pick return 1.
ui::FileDialogAnswer Answer(std::vector<std::string> paths, int filterIndex = 1)
{
    ui::FileDialogAnswer answer;
    answer.paths = std::move(paths);
    answer.filterIndex = filterIndex;
    return answer;
}

TEST(FileQuery, AProposedPathOpensInItsFolderAndThePickIsTakenWhole)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"D:\\x\\y.doc"}));
    CFileQuery query("Open a file", 0, OFN_FILEMUSTEXIST);
    // The proposal is split before the dialog sees it: C:\docs becomes the starting folder and
    // "report" the name, with ".txt" cut off.
    query.FileName("C:\\docs\\report.txt");
    EXPECT_EQ(query.Run(), 1);
    EXPECT_EQ(query.FileName(), "D:\\x\\y.doc");
    EXPECT_EQ(query.Ext(), "doc");
    EXPECT_EQ(query.GetInitialDir(), "D:\\x");

    std::vector<ui::FileDialogRequest> asked = dialog.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Open a file");
    EXPECT_EQ(asked[0].initialFolder, "C:\\docs");
    EXPECT_EQ(asked[0].fileName, "report");
    EXPECT_TRUE(asked[0].flags & OFN_FILEMUSTEXIST);

    // The next query starts where this one ended.
    dialog.QueueAnswer(std::nullopt);
    query.FileName("plain");
    EXPECT_EQ(query.Run(), 0);
    // "plain" carries no folder of its own, so the folder of the last accepted pick still applies.
    // Records pile up over the life of the scoped dialog, hence index 1 for the second showing.
    EXPECT_EQ(dialog.GetRecords().at(1).initialFolder, "D:\\x");
    EXPECT_EQ(query.FileName(), "plain");   // the cut proposal
}

// One typed name and what the query should make of it. An empty defaultExt means that no default
// extension is set, and filterIndex is used both as the preset and as the user's choice.
struct DotCase {
    const char* name;
    const char* defaultExt;
    int filterIndex;
    DWORD flags;
    const char* typed;
    const char* expectedPath;
    const char* expectedExt;
};

class FileQueryDot : public ::testing::TestWithParam<DotCase> {};

TEST_P(FileQueryDot, ANameEndingInADotTakesTheSelectedFiltersExtension)
{
    const DotCase& row = GetParam();
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({row.typed}, row.filterIndex));
    // Here 1 asks for a save dialog and 0 for an open one. XFileDialog's first argument, used
    // further down, runs the other way round: 1 is open and 0 is save.
    CFileQuery query("Save as", 1, row.flags);
    // Captions and patterns alternate, separated by bars, and the closing bar adds no third, empty
    // filter. One filter may hold several patterns joined by semicolons.
    query.SetFilter("Text files (*.txt)|*.txt;*.log|All files|*.*|");
    query.Ext(row.defaultExt);
    query.SetFilterIndex(row.filterIndex);
    EXPECT_EQ(query.Run(), row.filterIndex);
    EXPECT_EQ(query.FileName(), row.expectedPath);
    EXPECT_EQ(query.Ext(), row.expectedExt);
    const ui::FileDialogRequest asked = dialog.GetRecords().at(0);
    EXPECT_TRUE(asked.save);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0], (std::pair<std::string, std::string>{"Text files (*.txt)", "*.txt;*.log"}));
    EXPECT_EQ(asked.filters[1], (std::pair<std::string, std::string>{"All files", "*.*"}));
}

// Completion needs a name that ends in a dot, a filter with a real extension, no default extension
// and no OFN_FILEMUSTEXIST; each row after the first breaks one of these. With "*.txt;*.log" the
// first pattern wins, so "notes." becomes "notes.txt". "*.*" has no extension to lend, so the dot
// stays and Ext() is empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileQueryDot,
    ::testing::Values(DotCase{"TextFilter", "", 1, 0, "/home/u/notes.", "/home/u/notes.txt", "txt"},
                      DotCase{"AllFilesGivesNone", "", 2, 0, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"WithADefaultExtension", "rtf", 1, 0, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"FileMustExist", "", 1, OFN_FILEMUSTEXIST, "/home/u/notes.", "/home/u/notes.", ""},
                      DotCase{"AnExtensionOfItsOwn", "", 1, 0, "/home/u/notes.md", "/home/u/notes.md", "md"}),
    RowName<DotCase>);

TEST(FileQuery, MultipleSelectionIsHandedOutFromTheLastToTheFirst)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"C:\\f\\a", "C:\\f\\b", "C:\\f\\c"}));
    CFileQuery query("Attach", 0, OFN_ALLOWMULTISELECT);
    ASSERT_EQ(query.Run(), 1);
    // Asked before the first Next(), with three paths still waiting. The same call gives true once
    // the loop below has emptied the list.
    EXPECT_FALSE(query.CurrentFilenameIsLast());
    std::vector<std::string> files;
    std::string path;
    while (query.Next(path))
        files.push_back(path);
    EXPECT_EQ(files, (std::vector<std::string>{"C:\\f\\c", "C:\\f\\b", "C:\\f\\a"}));
    EXPECT_TRUE(query.CurrentFilenameIsLast());
    EXPECT_EQ(query.GetInitialDir(), "C:\\f");

    // A second Run() on the same query refills the list that the loop drained. A single pick goes
    // through Next() just like a multiple one: handed out once, then false.
    dialog.QueueAnswer(Answer({"/home/u/only.txt"}));
    ASSERT_EQ(query.Run(), 1);
    files.clear();
    while (query.Next(path))
        files.push_back(path);
    EXPECT_EQ(files, std::vector<std::string>{"/home/u/only.txt"});
    EXPECT_FALSE(query.Next(path));
}

TEST(FileQuery, AResultTooBigForTheBufferIsAskedAgainWithoutAName)
{
    ui::CScopedHeadlessFileDialog dialog;
    // The slash plus kBufferSize characters is one more than the buffer's size even before a
    // terminating null, so this path cannot fit.
    dialog.QueueAnswer(Answer({"/" + std::string(CFileQuery::kBufferSize, 'x')}));
    // Both answers are used up by the single Run() below: the first is rejected for its length and
    // the second is taken. Its filter index of 0 turns the result into -1, yet the path is still
    // stored.
    dialog.QueueAnswer(Answer({"/home/u/short.txt"}, 0));
    CFileQuery query("Open", 0, 0);
    query.FileName("proposal.txt");
    EXPECT_EQ(query.Run(), -1);   // filter index 0
    EXPECT_EQ(query.FileName(), "/home/u/short.txt");
    std::vector<ui::FileDialogRequest> asked = dialog.GetRecords();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].fileName, "proposal");
    // The retry drops the proposed name, while the first request still carried "proposal".
    EXPECT_EQ(asked[1].fileName, "");
}

TEST(FileQuery, CopiesShareTheirDialog)
{
    ui::CScopedHeadlessFileDialog dialog;
    dialog.QueueAnswer(Answer({"/a/one.txt"}));
    dialog.QueueAnswer(Answer({"/b/two.txt"}));
    CFileQuery original("Open", 0, 0);
    original.SetFilterIndex(3UL);
    {
        // The copy dies at the end of this block and the original runs afterwards, so the shared
        // dialog has to outlive whichever owner goes first.
        CFileQuery copy = original;
        EXPECT_EQ(copy.GetFilterIndex(), 1);
        // The cast picks the const overload, which reports the 3 set through the original. The
        // non-const overload above gives 1, so the two getters do not read the same value.
        EXPECT_EQ(static_cast<const CFileQuery&>(copy).GetFilterIndex(), 3UL);
        EXPECT_EQ(copy.Run(), 1);
        EXPECT_EQ(copy.FileName(), "/a/one.txt");
    }
    EXPECT_EQ(original.Run(), 1);
    EXPECT_EQ(original.FileName(), "/b/two.txt");
}


// A shown dialog as the scripted user and toolkit leave it. Selecting an item
// puts its name into the box, as the common dialog does.
class CScriptedView : public ui::IFileDialogView {
public:
    bool HasControls() const override { return controls; }
    std::vector<std::string> GetListedNames() const override { return names; }
    std::vector<int> GetSelectedItems() const override { return selected; }
    void SelectItem(int item) override
    {
        // The selection is replaced before the text is set, because setting the text calls back
        // into the dialog, which must already see the new item. Tests that need several selected
        // items assign the field directly.
        selected = {item};
        SetNameText(names.at(static_cast<std::size_t>(item)));
    }
    // Leaves the box's text alone and tells the dialog nothing. An item that is not selected is
    // ignored.
    void DeselectItem(int item) override { std::erase(selected, item); }
    void EnsureVisible(int item) override { shownItem = item; }
    std::string GetNameText() const override { return text; }
    // Reports the change even when the dialog itself made it, so type-ahead is re-entered: typing
    // "rep" selects "report.txt", which sets the text and calls OnNameChange again from inside the
    // first call.
    void SetNameText(const std::string& value) override
    {
        text = value;
        if (hooks)
            hooks->OnNameChange(*this);
    }
    void FocusName() override { nameFocused = true; }
    void SetFolderLine(const std::string& value) override { folderLine = value; }
    void SetOkText(const std::string& value) override { okText = value; }
    // The user types: the box's text changes and the dialog is told.
    void Type(const std::string& value)
    {
        text = value;
        hooks->OnNameChange(*this);
    }

    ui::IFileDialogHooks* hooks = nullptr;
    bool controls = true;
    std::vector<std::string> names;
    std::vector<int> selected;
    // Stays -1 until the dialog scrolls an item into view.
    int shownItem = -1;
    std::string text;
    bool nameFocused = false;
    std::string folderLine;
    std::string okText;
};

// Ties a dialog to its scripted view. The view holds a plain pointer to the dialog's hooks, so the
// dialog is declared first and destroyed last. The title is stored as a pointer, not copied, and
// must outlive this object; the tests pass literals.
struct ShownDialog {
    ShownDialog(int open, const char* title, std::vector<std::string> names)
        : dialog(open, nullptr, nullptr, 0, nullptr, nullptr)
    {
        dialog.m_ofn.lpstrTitle = title;
        view.hooks = dialog.GetHooks();
        view.names = std::move(names);
    }
    XFileDialog dialog;
    CScriptedView view;
};

TEST(XFileDialog, InitialisationFocusesTheNameAndTheOkButtonTakesTheTitlesFirstWord)
{
    ShownDialog shown(0, "Save As", {});
    EXPECT_FALSE(shown.dialog.IsInitialized());
    shown.dialog.OnFolderChange(shown.view, "/early");   // before initialisation: not shown
    EXPECT_EQ(shown.view.folderLine, "");
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    EXPECT_TRUE(shown.dialog.IsInitialized());
    EXPECT_TRUE(shown.view.nameFocused);
    EXPECT_EQ(shown.view.okText, "Save");

    // 301 characters in all. The folder line keeps the first 259, which is the slash and 258
    // letters.
    std::string deep = "/" + std::string(300, 'd');
    shown.dialog.OnFolderChange(shown.view, deep);
    EXPECT_EQ(shown.view.folderLine, deep.substr(0, 259));
    shown.dialog.OnFolderChange(shown.view, "/home/u");
    EXPECT_EQ(shown.view.folderLine, "/home/u");
}

TEST(XFileDialog, ADialogWithoutItsControlsSaysSoAndCancels)
{
    ui::CScopedHeadlessPrompt prompt;
    ShownDialog shown(1, "Open", {"a.txt"});
    shown.view.controls = false;
    EXPECT_FALSE(shown.dialog.OnInitDone(shown.view));
    EXPECT_FALSE(shown.dialog.IsInitialized());
    std::vector<ui::CHeadlessPrompt::Record> shownBoxes = prompt.GetRecords();
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, "Unable to initialize the dialog box.");
    // The type packs buttons and icon into one value, so the mask compares the icon bits alone.
    EXPECT_EQ(shownBoxes[0].type & MB_ICONMASK, MB_ICONERROR);
    // In a started open dialog "a" would select "a.txt", the one match, so an empty selection
    // proves that the hook did nothing.
    shown.view.Type("a");   // nothing works on a dialog that did not start
    EXPECT_TRUE(shown.view.selected.empty());
}

struct TypeAheadCase {
    const char* name;
    int open;
    std::vector<std::string> names;
    std::vector<std::string> typed;   // in turn
    std::vector<int> selected;        // after the last
    const char* text;                 // the box's text after the last
};

class TypeAhead : public ::testing::TestWithParam<TypeAheadCase> {};

TEST_P(TypeAhead, SelectsTheOneFileThatBeginsWithTheText)
{
    const TypeAheadCase& row = GetParam();
    ShownDialog shown(row.open, "Open", row.names);
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    // Each text replaces the whole box, but the selection carries over from the step before. After
    // "rep" the box already reads "report.txt" with its item selected, and "z" has to undo that
    // pick first.
    for (const std::string& typed : row.typed)
        shown.view.Type(typed);
    EXPECT_EQ(shown.view.selected, row.selected);
    EXPECT_EQ(shown.view.text, row.text);
    // With nothing selected there is no front element to read, and no item that had to be scrolled
    // to.
    if (!row.selected.empty()) {
        EXPECT_EQ(shown.view.shownItem, row.selected.front());
    }
}

// "readme." matches no listed name, so it is tried again as "readme"; selecting that item then
// writes the name back without the dot. In the row ending in "repx" the earlier pick is removed
// but the typed text stays, since deselecting does not touch the box.
INSTANTIATE_TEST_SUITE_P(
    Rows, TypeAhead,
    ::testing::Values(
        TypeAheadCase{"OneMatch", 1, {"notes.doc", "report.txt"}, {"rep"}, {1}, "report.txt"},
        TypeAheadCase{"TwoMatchesSelectNothing", 1, {"repair.doc", "report.txt"}, {"rep"}, {}, "rep"},
        TypeAheadCase{"IgnoringCase", 1, {"Report.TXT"}, {"rEp"}, {0}, "Report.TXT"},
        TypeAheadCase{"NoMatch", 1, {"report.txt"}, {"x"}, {}, "x"},
        TypeAheadCase{"ATrailingDotIsTriedWithout", 1, {"readme"}, {"readme."}, {0}, "readme"},
        TypeAheadCase{"ASaveDialogSelectsNothing", 0, {"report.txt"}, {"rep"}, {}, "rep"},
        TypeAheadCase{"TypingOnDropsTheEarlierPick", 1, {"report.txt", "zeta"}, {"rep", "z"}, {1}, "zeta"},
        TypeAheadCase{"TypingPastTheMatchClearsIt", 1, {"report.txt"}, {"rep", "repx"}, {}, "repx"},
        TypeAheadCase{"AnEmptyBoxClearsTheSelection", 1, {"report.txt"}, {"rep", ""}, {}, ""}),
    RowName<TypeAheadCase>);

TEST(XFileDialog, AnEqualsSignClearsTheSelectionOnlyWhenAsked)
{
    ShownDialog shown(1, "Open", {"a=b", "a=c.txt"});
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    shown.view.selected = {0};
    shown.view.Type("a=");
    EXPECT_TRUE(shown.view.selected.empty());   // two matches

    shown.view.selected = {1};
    shown.dialog.SetEqualsClearsSelection(false);
    shown.view.Type("q=");
    EXPECT_TRUE(shown.view.selected.empty());   // no match
    // This name separates the two settings. With the switch off, "q=" is ordinary text and selects
    // its one match; with it on, the same text clears the selection although the match is still
    // there.
    shown.view.names = {"q=1"};
    shown.view.selected = {};
    shown.view.Type("q=");
    EXPECT_EQ(shown.view.selected, std::vector<int>{0});
    shown.dialog.SetEqualsClearsSelection(true);
    shown.view.selected = {0};
    shown.view.Type("q=");
    EXPECT_TRUE(shown.view.selected.empty());
}

TEST(XFileDialog, OkPutsTheOneSelectedNameIntoTheBox)
{
    ShownDialog shown(1, "Open", {"a.txt", "b.txt"});
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    // Set directly rather than through Type(), which would run type-ahead and select "b.txt". Box
    // and list now disagree on purpose, and the selected name wins.
    shown.view.text = "b";
    shown.view.selected = {0};
    shown.dialog.OnOkPressed(shown.view);
    EXPECT_EQ(shown.view.text, "a.txt");
    shown.view.text = "typed";
    shown.view.selected = {0, 1};   // several: the box stays as typed
    shown.dialog.OnOkPressed(shown.view);
    EXPECT_EQ(shown.view.text, "typed");
}

struct NameLimitCase {
    const char* name;
    int open;
    std::size_t length;      // of the name, in bytes
    const char* under;       // folders below the test folder, may not exist
    bool accepted;
};

class NameLimit : public ::testing::TestWithParam<NameLimitCase> {};

TEST_P(NameLimit, ASaveNameLongerThanTheVolumeAllowsIsRefused)
{
    const NameLimitCase& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("names");
    std::optional<long> longest = XFileDialog::LongestNameOn(folder + "/x");
    ASSERT_TRUE(longest.has_value());
    ShownDialog shown(row.open, "Save As", {});
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    // Row lengths are written as if the limit were 255 and shifted to the real one: with a limit
    // of 143, a row of 256 gives 143 + 256 - 255 = 144, one too many. Adding before subtracting
    // keeps the unsigned sum from wrapping.
    std::string path = folder + row.under + "/" + std::string(static_cast<std::size_t>(*longest) + row.length - 255, 'n');
    EXPECT_EQ(shown.dialog.OnFileOk(shown.view, path), row.accepted);
}

// The row with "/new/deeper" is refused although those folders are not there, so a limit must be
// found for a path whose parent does not exist. The open row uses the same overlong name and
// passes.
INSTANTIATE_TEST_SUITE_P(Rows, NameLimit,
                         ::testing::Values(NameLimitCase{"AtTheLimit", 0, 255, "", true},
                                           NameLimitCase{"OneOver", 0, 256, "", false},
                                           NameLimitCase{"InAFolderNotMadeYet", 0, 256, "/new/deeper", false},
                                           NameLimitCase{"AnOpenDialogLeavesItToTheDialog", 1, 256, "", true}),
                         RowName<NameLimitCase>);

TEST(XFileDialog, ANameOnAVolumeThatCannotTellIsNotRefused)
{
    ShownDialog shown(0, "Save As", {});
    ASSERT_TRUE(shown.dialog.OnInitDone(shown.view));
    EXPECT_FALSE(XFileDialog::LongestNameOn("relative/name").has_value());
    EXPECT_TRUE(shown.dialog.OnFileOk(shown.view, "C:\\docs\\" + std::string(400, 'n')));
    // A selected file (it exists, so its name fits) is not asked about.
    const std::string folder = testsupport::MakeTempFolder("names");
    // The view lists no names at all, so the selected index by itself is what lets the 400-letter
    // name through on a volume that does report a limit.
    shown.view.selected = {0};
    EXPECT_TRUE(shown.dialog.OnFileOk(shown.view, folder + "/" + std::string(400, 'n')));
}

// ---- The name box's controls -------------------------------------------------------------

struct NameBoxRow {
    const char* name;
    std::vector<const char*> sent;      // the texts set in a row
    std::vector<LRESULT> answers;
    std::vector<std::string> shown;      // the box's text after each
};

class NameBoxText : public ::testing::TestWithParam<NameBoxRow> {};

// Runs one row against a newly created control, so that no count of earlier texts carries over
// between rows or between the two control classes.
template <class Box>
void ExpectNameBoxRow(const NameBoxRow& row)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "Open", CRect(0, 0, 300, 200), nullptr, 0));
    Box box;
    // The creation text "start" does not count as the first of two: the first text sent afterwards
    // is still taken.
    ASSERT_TRUE(box.CreateEx(0, WS_CHILD | WS_VISIBLE, "start", CRect(10, 10, 200, 30), &parent, 1148));
    for (std::size_t i = 0; i < row.sent.size(); ++i) {
        // TRUE and 1 are the same value, so a dropped text is answered just like a taken one. Only
        // the box's text, checked next, tells them apart.
        EXPECT_EQ(box.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(row.sent[i])), row.answers[i]) << i;
        EXPECT_EQ(box.GetWindowText(), row.shown[i]) << i;
    }
    parent.DestroyWindow();
}

TEST_P(NameBoxText, OfTwoTextsInARowTheSecondIsDropped)
{
    ExpectNameBoxRow<CFileComboBox>(GetParam());
    ExpectNameBoxRow<CFileEdit>(GetParam());
}

// Dropping a text starts the count afresh: of a, b, c, d the box takes a and c. An empty text
// counts as a first one too, so the "x" after it is dropped and the box stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, NameBoxText,
    ::testing::Values(NameBoxRow{"firstTaken", {"report.txt"}, {TRUE}, {"report.txt"}},
                      NameBoxRow{"secondDropped", {"rep", "report.txt"}, {TRUE, 1}, {"rep", "rep"}},
                      NameBoxRow{"thirdTakenAgain", {"a", "b", "c", "d"}, {TRUE, 1, TRUE, 1}, {"a", "a", "c", "c"}},
                      NameBoxRow{"emptyCounts", {"", "x"}, {TRUE, 1}, {"", ""}}),
    RowName<NameBoxRow>);

TEST(NameBox, TheControlsOwnTextSetsAreNotCountedAndAPlainWindowTakesEveryText)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WS_POPUP, "Open", CRect(0, 0, 300, 200), nullptr, 0));
    CFileEdit box;
    ASSERT_TRUE(box.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(10, 10, 200, 30), &parent, 1148));
    // Were this call counted, "first" would be the second text in a row and the box would still
    // read "typed".
    box.SetWindowText("typed");
    EXPECT_EQ(box.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("first")), TRUE);
    EXPECT_EQ(box.GetWindowText(), "first");
    // A plain window takes every text it is sent.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, WS_CHILD, "", CRect(0, 0, 10, 10), &parent, 2));
    plain.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("one"));
    plain.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("two"));
    EXPECT_EQ(plain.GetWindowText(), "two");
    parent.DestroyWindow();
}

}  // namespace
