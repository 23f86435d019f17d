// Copy, cut and paste of whole items in the Selector, headless, through the
// process clipboard: what goes, what comes back where, and the undo steps.
#include "selector/tests/SelectorFixture.h"

#include "corestore/managers/UndoManager.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/GridHeader.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/oledata.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "selector/PasteSpecialDlg.h"
#include "widgetkit/ChoiceDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace selectortest {
namespace {

// The clipboard belongs to the whole process, so it is emptied before and after each test. Texts
// left by an earlier test would otherwise make CanPaste true where a test expects nothing to
// paste.
class SelectorClipboardTest : public SelectorTest {
protected:
    SelectorClipboardTest() { Empty(); }
    ~SelectorClipboardTest() override { Empty(); }
    static void Empty()
    {
        // A clipboard must be open to be emptied and must be closed again for the next user. If it
        // cannot be opened it is left as it is.
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // The ASSERT ends this helper only, not the test that calls it. Declaring this overload hides
    // the fixture's Current() without arguments, which the using line below brings back.
    void Current(CElement* pItem) { ASSERT_GE(m_wnd.MakeCurrent(Row(pItem)), 0); }
    using SelectorTest::Current;
    // Tests take this count before an action and expect exactly one more after it, however many
    // items the action changed.
    std::size_t Steps() { return m_Doc.GetUndoManager().GetUndoList().size(); }
    ui::CScopedHeadlessPrompt m_prompt;
};

TEST_F(SelectorClipboardTest, ACopyPastedUnderAnotherParentIsANewItemAndOneUndoStep)
{
    Current(m_pRoses);
    ASSERT_TRUE(m_wnd.CanCopyCut(false));
    // The constructor has emptied the clipboard, so there is nothing to paste until the copy
    // below.
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                                "    Bread"}));
    Current(m_pBread);
    ASSERT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    const std::size_t nSteps = Steps();
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    // Bread is a note and not an open parent, so the copy becomes its sibling and lands just
    // before it under Kitchen. Roses stays under Garden as well.
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Roses", "    Beds", "    Tools", "      Spade", "  Kitchen",
                                "    Roses", "    Bread"}));
    const CNode* pCopy = m_wnd.GetCurrentNode();
    ASSERT_NE(pCopy, nullptr);
    // A different ID shows that the item was duplicated rather than moved, and it is the copy, not
    // Bread, that is current after the paste.
    EXPECT_NE(pCopy->GetID(), m_pRoses->GetID());
    EXPECT_EQ(pCopy->GetParent(), m_pKitchen);
    ASSERT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    // One undo is enough to leave Kitchen with Bread alone.
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 1);
}

TEST_F(SelectorClipboardTest, ACutTakesTheItemsAwayInOneStepAndThePasteBringsThemUnderTheOpenRow)
{
    Current(m_pRoses);
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pBeds), true));
    ASSERT_TRUE(m_wnd.CanCopyCut(true));
    const std::size_t nSteps = Steps();
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(Steps(), nSteps + 1);
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 1);  // Tools stays
    Current(m_pKitchen);
    // Two items come back and the result is still 1, so it must not be read as the number of items
    // pasted.
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    // Kitchen is an open row, so the items go in as its first children, ahead of Bread, and keep
    // their order: Roses, then Beds.
    EXPECT_EQ(Rows(), (RowList {"root", "  Garden", "    Tools", "      Spade", "  Kitchen", "    Roses", "    Beds",
                                "    Bread"}));
    // The cut items came with their children.
    const auto* pBeds = dynamic_cast<const CElement*>(m_pKitchen->GetNode(1, 0));
    ASSERT_NE(pBeds, nullptr);
    EXPECT_EQ(pBeds->GetCaption(), "Beds");
    // North does not show among the rows above because the pasted Beds is not expanded, so the
    // child is counted in the tree.
    ASSERT_EQ(pBeds->GetChildrenCount(0), 1);
    // Undo of the cut puts the items back.
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    // The undo before this one takes back the paste and this one the cut: Kitchen goes from 3
    // children to 1, then Garden from 1 to 3.
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pGarden->GetChildrenCount(0), 3);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 1);
}

// Notes, for each item made, the data file its save/load manager gives it.
class CMadeItemsFile : public CQBEventReceiver {
public:
    // Constructing the receiver does not register it. The test has to add it to the document and
    // take it off again.
    explicit CMadeItemsFile(CQBX& doc) : m_doc(doc) {}
    void OnEventBegin(const CQBEvent*) override {}
    // The item is in the payload once it is made.
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        // Any other event type, and a payload that is not a CQBEvNode, leaves pMade null and is
        // passed over.
        const auto* pMade = pEvent->GetType() == CQBEvent::ET_NODE_CREATED
                                ? dynamic_cast<const CQBEvNode*>(pEvent->GetObj())
                                : nullptr;
        if (pMade && pMade->GetNode())
            m_files.push_back(m_doc.GetSaveLoadManager().GetSaveLoad(pMade->GetNode(), true).get());
    }
    CQBX& m_doc;
    // These pointers are compared by address and never followed. The shared pointer in the test
    // keeps the expected file alive until the comparison is done.
    std::vector<const CSaveLoad*> m_files;
};

// Items made by a paste belong to the data file of the parent they go to
// while they are made (their attachments and embedded files are placed in
// it), not to none; afterwards loose items have no data file again.
TEST_F(SelectorClipboardTest, PastedItemsAreMadeInTheDataFileOfTheirParent)
{
    auto* pFile = dynamic_cast<CFileNode*>(m_pRoot);
    ASSERT_NE(pFile, nullptr);
    const std::shared_ptr<CSaveLoad> file = m_Doc.GetSaveLoadManager().CreateSaveLoad(pFile);
    ASSERT_NE(file, nullptr);
    // Tools is copied because it has a child: the check below needs one entry for Tools and one
    // for Spade, so that children are covered too.
    Current(m_pTools);
    m_wnd.OnCopyCut(false);
    Current(m_pBread);
    CMadeItemsFile made(m_Doc);
    m_Doc.AddReceiver(&made);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    // The receiver is a local and the document outlives it, so it has to come off before the test
    // ends. Doing it here also keeps the loose item made further down out of the recorded list.
    m_Doc.RemoveReceiver(&made);
    // The topic and its note.
    EXPECT_EQ(made.m_files, (std::vector<const CSaveLoad*>{file.get(), file.get()}));
    // The paste must not leave its custom parent file set. The loose item below, which has no
    // parent to take a file from, is expected to get none.
    EXPECT_EQ(m_Doc.GetSaveLoadManager().GetCustomParentFile(), nullptr);
    CNode* pLoose = m_Doc.CreateNode(NT_TOPIC, false);
    EXPECT_EQ(m_Doc.GetSaveLoadManager().GetSaveLoad(pLoose, true), nullptr);
    // The loose item was never put into the tree, so the test deletes it itself.
    m_Doc.DeleteNodeRaw(pLoose, false, true);
}

TEST_F(SelectorClipboardTest, AReadOnlyParentLetsItsItemsBeCopiedButNotCut)
{
    // The flag is set on the parent, not on Spade: taking a child away changes its parent, which
    // is why the cut is refused and the copy is not.
    m_pTools->SetReadOnly(true);
    m_wnd.RebuildAll(false);
    Current(m_pSpade);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(m_pTools->GetChildrenCount(0), 1);
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));  // nothing was put on the clipboard
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(m_pTools->GetChildrenCount(0), 1);
    Current(m_pBread);
    EXPECT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    // Nothing is pasted under the read-only item.
    Current(m_pTools);
    // Closing and opening leaves Tools an open row, the case in which a paste goes to the row's
    // own children. That makes Tools itself the parent whose read-only flag has to stop the paste.
    m_wnd.Collapse(Row(m_pTools), false);
    m_wnd.Expand(Row(m_pTools), true);
    EXPECT_FALSE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 0);
}

TEST_F(SelectorClipboardTest, CutIsRefusedOnTheFirstRowAndWhileTheDocumentIsBusyCopyIsNot)
{
    // The root can be copied like any other item but not cut.
    Current(m_pRoot);
    EXPECT_TRUE(m_wnd.CanCopyCut(false));
    EXPECT_FALSE(m_wnd.CanCopyCut(true));
    Current(m_pRoses);
    // The busy bit is added to the state word and taken out again below with the other bits kept,
    // so that the fixture is not torn down with a busy document.
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() | CQBX::State::kBusy);
    EXPECT_TRUE(m_wnd.CanCopyCut(false));
    EXPECT_FALSE(m_wnd.CanCopyCut(true));
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() & ~CQBX::State::kBusy);
}

TEST_F(SelectorClipboardTest, TabsInAPastedCaptionBecomeBlanksUnlessTheAnswerIsNo)
{
    CElement* pTabbed = Add(m_pRoot, NT_NOTE, "a\tb");
    // The result says whether a tab was found and dealt with, not whether the caption changed: the
    // No answer below leaves the tab in place and still gives true.
    EXPECT_FALSE(m_wnd.CheckTab(m_pRoses, m_pGarden));  // no tab
    // Under the root without a question.
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pRoot));
    EXPECT_EQ(pTabbed->GetCaption(), "a b");
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    pTabbed->SetCaption("c\td");
    m_prompt.QueuePress(IDNO);
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pGarden));
    EXPECT_EQ(pTabbed->GetCaption(), "c\td");
    // One record in all, since the call under the root asked nothing.
    EXPECT_EQ(m_prompt.GetRecords().size(), 1u);
    // Escape is not taken as No: the tab is replaced just as it would be without the question.
    m_prompt.QueueEscape();
    EXPECT_TRUE(m_wnd.CheckTab(pTabbed, m_pGarden));
    EXPECT_EQ(pTabbed->GetCaption(), "c d");
    // A parent whose children use tabs already is a grid: left alone.
    m_pBread->SetCaption("x\ty");
    pTabbed->SetCaption("e\tf");
    // Bread is Kitchen's only child and its caption now has a tab, so Kitchen counts as a grid.
    // There the tab in "e\tf" separates two cells, and replacing it would merge them.
    EXPECT_FALSE(m_wnd.CheckTab(pTabbed, m_pKitchen));
}

// ---- Paste special --------------------------------------------------------------------

// The entries by what the clipboard holds: each of the program's ways once,
// in order; the file list as attachments only without file contents.
TEST_F(SelectorClipboardTest, PasteSpecialOffersAnEntryForEachWayTheClipboardAllows)
{
    // The clipboard manager is needed for its format numbers only. What is on offer comes from
    // each row's held list, so this test puts nothing on the clipboard.
    const CClipboardManager& clipboard = m_Doc.GetClipboardManager();
    using M = CClipboardManager;
    const UINT element = clipboard.GetFormat(M::CF_QBX_ELEMENT), rtf = clipboard.GetFormat(M::CF_QBX_RTF),
               html = clipboard.GetFormat(M::CF_QBX_HTML), contents = clipboard.GetFormat(M::CF_QBX_FILE_CONTENTS),
               multiple = clipboard.GetFormat(M::CF_QBX_MULTIPLE);
    // Inside this test the name Row means this struct and hides the fixture's Row() method.
    struct Row {
        const char* name;
        std::vector<UINT> held;
        std::vector<std::string> entries;   // name: what it becomes
        std::vector<bool> asAttachments;
    };
    // The result text that goes with a bare file list. With CF_HDROP alone the second entry
    // carries this text and asAttachments is true; once file contents are held too, the same entry
    // has another text and the flag is false.
    const std::string drop = "a new Attachment(s) or File Manager(s) in Selector, Files will be pasted as Attachments";
    const std::vector<Row> rows = {
        {"an item and its texts",
         {element, rtf, CF_TEXT, html},
         {"Quillbox Element: a new Element (Equivalent to duplication)",
          "RTF Text: text in Rich Text Format, preserving all formatting",
          "Plain Text: a new Note, no formatting available",
          "HTML Text: text in HTML format, preserving all formatting"},
         {false, false, false, false}},
        {"a file list",
         {CF_HDROP},
         {"File Manager: a new File Link(s) or File Manager(s) in Selector, data will not be pasted", "File(s): " + drop},
         {false, true}},
        {"a file list with contents",
         {CF_HDROP, contents},
         {"File Manager: a new File Link(s) or File Manager(s) in Selector, data will not be pasted",
          "File(s): one or more Attachments in Selector"},
         {false, false}},
        {"a picture", {CF_DIB}, {"Device Independent Bitmap: a new Picture"}, {false}},
        {"several items only", {multiple}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The predicate answers whether a format is held. The last row holds only the format for
        // several items, for which no entry is offered, so both lists must come out empty.
        const auto entries = GetPasteSpecialEntries(clipboard, [&row](UINT format) {
            return std::find(row.held.begin(), row.held.end(), format) != row.held.end();
        });
        std::vector<std::string> names;
        std::vector<bool> attachments;
        for (const SPasteSpecialEntry& entry : entries) {
            names.push_back(entry.name + ": " + entry.result);
            attachments.push_back(entry.asAttachments);
        }
        EXPECT_EQ(names, row.entries);
        // Comparing whole vectors also checks the number and the order of the entries, so an extra
        // entry fails the test as surely as a missing one.
        EXPECT_EQ(attachments, row.asAttachments);
    }
}

// The entry chosen is what is pasted: a copied topic as a duplicate, its
// text as a new note; Cancel pastes nothing.
TEST_F(SelectorClipboardTest, PasteSpecialPastesTheWayChosen)
{
    // Beds stays on the clipboard for all three passes below, and Bread is made current so that
    // the pastes go to Kitchen.
    Current(m_pBeds);
    m_wnd.OnCopyCut(false);
    Current(m_pBread);
    struct Row {
        const char* name;
        const char* entry;   // null: Cancel
        NODETYPE made;
    };
    for (const Row& row : {Row{"cancelled", nullptr, NT_UNKNOWN}, Row{"as the item", "Quillbox Element", NT_TOPIC},
                           Row{"as plain text", "Plain Text", NT_NOTE}}) {
        SCOPED_TRACE(row.name);
        // The passes share one Kitchen, so its children are counted afresh each time: it holds 1
        // before the cancelled pass, still 1 before the duplicate, and 2 before the plain text.
        const int before = m_pKitchen->GetChildrenCount(0);
        // The children already there are remembered so that the new one can be found by its
        // address, wherever among them it was put.
        std::vector<const CNode*> had;
        for (int i = 0; i < before; ++i)
            had.push_back(m_pKitchen->GetNode(i, 0));
        std::vector<std::string> offered;
        // The script runs while OnPasteSpecial shows the dialog, further down. It may capture by
        // reference because row, offered and the rest are still alive at that time.
        m_prompt.QueueDialogScript([&](CDialog& shown) {
            auto& dialog = dynamic_cast<CPasteSpecialDlg&>(shown);
            // The index stays at -1 when the wanted entry is not offered, which the check before
            // the selection reports.
            int index = -1;
            for (std::size_t i = 0; i < dialog.GetEntries().size(); ++i) {
                offered.push_back(dialog.GetEntries()[i].name);
                if (row.entry && dialog.GetEntries()[i].name == row.entry)
                    index = static_cast<int>(i);
            }
            if (!row.entry)
                return IDCANCEL;
            EXPECT_GE(index, 0);
            dynamic_cast<CListBox*>(dialog.GetDlgItem(CPasteSpecialDlg::kListId))->SetCurSel(index);
            return IDOK;
        });
        ASSERT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPasteSpecial));
        m_wnd.OnPasteSpecial();
        // The script fills this list, so an empty list means that the dialog never came up and the
        // checks that follow would prove nothing.
        ASSERT_FALSE(offered.empty()) << "the dialog showed";
        EXPECT_EQ(offered.front(), "Quillbox Element");
        if (!row.entry) {
            EXPECT_EQ(m_pKitchen->GetChildrenCount(0), before);
            continue;
        }
        ASSERT_EQ(m_pKitchen->GetChildrenCount(0), before + 1);
        const CElement* made = nullptr;
        // Kitchen now has one child more than before, hence the bound of <= before. The child not
        // found in had is the pasted one.
        for (int i = 0; i <= before; ++i)
            if (std::find(had.begin(), had.end(), m_pKitchen->GetNode(i, 0)) == had.end())
                made = dynamic_cast<const CElement*>(m_pKitchen->GetNode(i, 0));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetNodeType(), row.made);
        // Only the duplicate has its caption compared; for the plain text the type alone is
        // checked.
        if (row.made == NT_TOPIC) {
            EXPECT_EQ(made->GetCaption(), "Beds") << "a duplicate";
        }
        EXPECT_NE(made->GetID(), m_pBeds->GetID());
        // A paste makes the new item current. Bread is chosen again so that the next pass also
        // goes to Kitchen.
        Current(m_pBread);
    }
}

// ---- Columns and cells of a grid -----------------------------------------------------

// root ... Prices (topic, expanded): its notes' captions are cells split by tabs.
//   apple 3 red / pear 4 green / plum 5 blue;  Empty (topic, expanded, no children)
class SelectorGridClipboardTest : public SelectorClipboardTest {
protected:
    SelectorGridClipboardTest()
    {
        m_pPrices = Add(m_pRoot, NT_TOPIC, "Prices");
        m_pApple = Add(m_pPrices, NT_NOTE, "apple\t3\tred");
        m_pPear = Add(m_pPrices, NT_NOTE, "pear\t4\tgreen");
        m_pPlum = Add(m_pPrices, NT_NOTE, "plum\t5\tblue");
        m_pEmpty = Add(m_pRoot, NT_TOPIC, "Empty");
        m_host.m_expanded.insert(m_pPrices->GetID());
        m_host.m_expanded.insert(m_pEmpty->GetID());
        // The base fixture has already built its rows, so the items and expanded states added here
        // need another build to show.
        m_wnd.RebuildAll(false);
    }
    CClipboardManager& Clipboard() { return m_Doc.GetClipboardManager(); }
    CLIPFORMAT Format(CClipboardManager::FormatIndex index) { return Clipboard().GetFormat(index); }
    // The next column-mode dialog: what it showed, then the choice and OK.
    void Choose(int nMode)
    {
        // The script runs only when the dialog is shown, after Choose has returned, so nMode is
        // captured by value. It has to be queued before the command that opens the dialog.
        m_prompt.QueueDialogScript([this, nMode](CDialog& dialog) {
            m_shownCaption = dialog.GetWindowText();
            m_shownItem = dialog.GetDlgItemText(CColumnModeDlg::kItemId);
            // A button's id is kItemId plus its mode. The other buttons are cleared, so the
            // dialog's own default cannot stay checked beside the wanted one, and a mode without a
            // button in this dialog is passed over.
            for (int m = CColumnModeDlg::Item; m <= CColumnModeDlg::LinkOnly; ++m)
                if (auto* pButton = dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kItemId + m)))
                    pButton->SetCheck(m == nMode ? BST_CHECKED : BST_UNCHECKED);
            return IDOK;
        });
    }
    // The texts of a column or cell copy on the clipboard, read back.
    std::vector<std::string> ClipboardTexts()
    {
        COleDataObject data;
        std::vector<std::string> texts;
        // Reading goes through the clipboard manager's own column and cell reader, so the check
        // covers the way there and back. If the clipboard cannot be attached, the list stays
        // empty.
        if (data.AttachClipboard()) {
            EXPECT_TRUE(Clipboard().PasteAsColumnOrCell(&data, texts));
        }
        return texts;
    }
    // The captions come from the items and not from the window's rows, so a change shows here
    // without a rebuild. The order is that of the rows.
    std::vector<std::string> Captions() const
    {
        return {m_pApple->GetCaption(), m_pPear->GetCaption(), m_pPlum->GetCaption()};
    }
    // Puts a list on the clipboard without going through the window, so that a paste test can
    // start from texts that no grid row holds.
    void PutTexts(const std::vector<std::string>& texts, CClipboardManager::FormatIndex index)
    {
        ASSERT_TRUE(Clipboard().Copy(texts, Format(index)));
    }
    // Message boxes only. The records can also hold the dialogs answered by Choose, which must not
    // count as questions.
    std::vector<std::string> Questions() const
    {
        std::vector<std::string> out;
        for (const auto& record : m_prompt.GetRecords())
            if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                out.push_back(record.text);
        return out;
    }

    CElement *m_pPrices, *m_pApple, *m_pPear, *m_pPlum, *m_pEmpty;
    // Choose's script alone fills these, so both are still empty when no dialog was shown or when
    // another script answered it. The delete tests rely on that for Cancel.
    std::string m_shownCaption, m_shownItem;
};

struct GridCopyCase {
    const char* name;
    const char* current;
    const char* alsoSelected;      // null: the current row alone
    // Counted from 0: in "pear\t4\tgreen" column 1 is "4".
    int column;
    int mode;
    // The one format expected on the clipboard; the test checks that the other list format and the
    // item format are absent.
    CClipboardManager::FormatIndex format;
    std::vector<std::string> texts;
    const char* itemText;          // the dialog's first choice
};

class GridCopy : public SelectorGridClipboardTest, public ::testing::WithParamInterface<GridCopyCase> {
protected:
    // The cases are built before any fixture exists, so they cannot hold item pointers. They name
    // a row by its first cell, which is looked up here.
    CElement* Named(const std::string& first)
    {
        for (CElement* p : {m_pApple, m_pPear, m_pPlum})
            if (p->GetCell(0) == first)
                return p;
        return nullptr;
    }
};

TEST_P(GridCopy, PutsTheChosenTextsOnTheClipboardAsTheirList)
{
    const GridCopyCase& row = GetParam();
    Current(Named(row.current));
    if (row.alsoSelected) {
        // The named row joins the current one in the selection, and rows between them stay out:
        // apple with plum does not take pear.
        ASSERT_TRUE(m_wnd.MultiSelect(Row(Named(row.alsoSelected)), false));
    }
    m_wnd.SetCurrentColumn(row.column);
    // A copy must leave the captions as they are, which the comparison at the end checks.
    const std::vector<std::string> before = Captions();
    Choose(row.mode);
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(m_shownCaption, "Choose Data To Copy");
    EXPECT_EQ(m_shownItem, row.itemText);
    // The list format that must be absent. Column and cell lists are pasted differently, one
    // inserting cells and the other overwriting them, so both on the clipboard at once would be
    // ambiguous.
    const CClipboardManager::FormatIndex other = row.format == CClipboardManager::CF_QBX_SELECTOR_COLUMN
                                                     ? CClipboardManager::CF_QBX_SELECTOR_CELL
                                                     : CClipboardManager::CF_QBX_SELECTOR_COLUMN;
    EXPECT_TRUE(IsClipboardFormatAvailable(Format(row.format)));
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(other)));
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_ELEMENT)));
    EXPECT_EQ(ClipboardTexts(), row.texts);
    EXPECT_EQ(Captions(), before);
    EXPECT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
}

// With pear alone selected, a whole column takes all rows: column 1 gives 3, 4, 5. With apple and
// plum selected it gives 3, 5. The texts follow the order of the rows and not of the selection:
// plum current with apple added gives red, blue. A column the row does not have, such as 3 for
// pear, gives a list with one empty text and not an empty list.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridCopy,
    ::testing::Values(
        GridCopyCase{"AWholeColumnOfOneRowTakesEveryRow", "pear", nullptr, 1, CColumnModeDlg::WholeColumn,
                     CClipboardManager::CF_QBX_SELECTOR_COLUMN, {"3", "4", "5"}, "&Note"},
        GridCopyCase{"TheFirstColumn", "apple", nullptr, 0, CColumnModeDlg::WholeColumn,
                     CClipboardManager::CF_QBX_SELECTOR_COLUMN, {"apple", "pear", "plum"}, "&Note"},
        GridCopyCase{"OneCellIsExactlyOneText", "pear", nullptr, 2, CColumnModeDlg::Cell,
                     CClipboardManager::CF_QBX_SELECTOR_CELL, {"green"}, "&Note"},
        GridCopyCase{"ACellARowDoesNotHaveIsAnEmptyText", "pear", nullptr, 3, CColumnModeDlg::Cell,
                     CClipboardManager::CF_QBX_SELECTOR_CELL, {""}, "&Note"},
        GridCopyCase{"AColumnOfSelectedRowsTakesTheSelectedOnly", "apple", "plum", 1, CColumnModeDlg::WholeColumn,
                     CClipboardManager::CF_QBX_SELECTOR_COLUMN, {"3", "5"}, "2 selected &items"},
        GridCopyCase{"CellsOfSelectedRows", "plum", "apple", 2, CColumnModeDlg::Cell,
                     CClipboardManager::CF_QBX_SELECTOR_CELL, {"red", "blue"}, "2 selected &items"}),
    [](const ::testing::TestParamInfo<GridCopyCase>& info) { return std::string(info.param.name); });

TEST_F(SelectorGridClipboardTest, TheItemChoiceCopiesTheItemAndCancelCopiesNothing)
{
    Current(m_pPear);
    // This script closes the dialog without touching a button, so whatever was checked must not be
    // copied.
    m_prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    m_wnd.OnCopyCut(false);
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_ELEMENT)));
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_SELECTOR_CELL)));
    Choose(CColumnModeDlg::Item);
    m_wnd.OnCopyCut(false);
    EXPECT_TRUE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_ELEMENT)));
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_SELECTOR_COLUMN)));
    // Outside a grid nothing asks what to take.
    m_prompt.Clear();
    // None of the captions under Garden has a tab, so Roses does not stand in a grid.
    Current(m_pRoses);
    m_wnd.OnCopyCut(false);
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

TEST_F(SelectorGridClipboardTest, CuttingACellClearsItInPlaceInOneUndoStep)
{
    Current(m_pPear);
    m_wnd.SetCurrentColumn(1);
    const std::size_t nSteps = Steps();
    Choose(CColumnModeDlg::Cell);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(m_shownCaption, "Choose Data To Cut");
    EXPECT_EQ(ClipboardTexts(), (std::vector<std::string> {"4"}));
    // Only the text goes; both tabs stay, so green keeps its place in column 2. Removing a tab as
    // well would shift it to column 1.
    EXPECT_EQ(m_pPear->GetCaption(), "pear\t\tgreen");
    EXPECT_EQ(m_pPrices->GetChildrenCount(0), 3);
    ASSERT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pPear->GetCaption(), "pear\t4\tgreen");
}

TEST_F(SelectorGridClipboardTest, CuttingTheCellsOfSeveralRowsClearsThoseAloneInOneUndoStep)
{
    // The recorder stands in for the host, to show whether the window handled the cut itself or
    // passed on a command.
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    Current(m_pApple);
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pPlum), false));
    ASSERT_EQ(m_wnd.GetSelectedCount(), 2);
    m_wnd.SetCurrentColumn(1);
    const std::size_t nSteps = Steps();
    Choose(CColumnModeDlg::Cell);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(ClipboardTexts(), (std::vector<std::string> {"3", "5"}));
    EXPECT_EQ(m_pApple->GetCaption(), "apple\t\tred");
    // Pear lies between the two selected rows and must keep its cell.
    EXPECT_EQ(m_pPear->GetCaption(), "pear\t4\tgreen");
    EXPECT_EQ(m_pPlum->GetCaption(), "plum\t\tblue");
    // The host is not asked to take the whole column.
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(m_pApple->GetCaption(), "apple\t3\tred");
    EXPECT_EQ(m_pPlum->GetCaption(), "plum\t5\tblue");
    // The window outlives this local recorder, so the recorder is taken off before it goes away.
    m_wnd.RemoveEventRecipient(&recorder);
}

TEST_F(SelectorGridClipboardTest, CuttingAColumnHandsTheColumnCommandToTheRecipientsOnlyAfterTheCopy)
{
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    Current(m_pApple);
    m_wnd.SetCurrentColumn(2);
    Choose(CColumnModeDlg::WholeColumn);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(ClipboardTexts(), (std::vector<std::string> {"red", "green", "blue"}));
    // The window copies the texts and passes on one command with the current item's ID. It does
    // not take out the rows: the grid still has all three.
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], std::make_pair(SEL_GRID_COLUMN, m_pApple->GetID()));
    EXPECT_EQ(m_pPrices->GetChildrenCount(0), 3);
    // A read-only row keeps the column from being cut: nothing is copied.
    Empty();
    m_pPlum->SetReadOnly(true);
    m_wnd.RebuildAll(false);
    Current(m_pApple);
    m_wnd.SetCurrentColumn(2);
    Choose(CColumnModeDlg::WholeColumn);
    m_wnd.OnCopyCut(true);
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_SELECTOR_COLUMN)));
    // Still the one call from the first cut: with a read-only row in the grid no command goes out
    // either.
    EXPECT_EQ(recorder.calls.size(), 1u);
    // Several rows with a read-only one among them: the stop message.
    m_prompt.Clear();
    ASSERT_TRUE(m_wnd.MultiSelect(Row(m_pPlum), false));
    Choose(CColumnModeDlg::Cell);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(Questions(), (std::vector<std::string> {"The requested Cut operation needs to modify all selected "
                                                       "items.It is impossible since some of these items are "
                                                       "Read-Only"}));
    EXPECT_FALSE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_SELECTOR_CELL)));
    // Apple can be written, but its cell stays too: the cut is all or nothing, not limited to the
    // rows that allow it.
    EXPECT_EQ(m_pApple->GetCaption(), "apple\t3\tred");
    m_wnd.RemoveEventRecipient(&recorder);
}

struct GridPasteCase {
    const char* name;
    bool intoTheGridRow;            // the grid's own open row is current, else pear
    // The current column before the paste, counted from 0. A column goes in after it, or before
    // all cells when the grid's own row is current; cells overwrite it.
    int column;
    CClipboardManager::FormatIndex format;
    std::vector<std::string> texts;
    int answer;                     // to a question, 0: none expected
    const char* question;
    // 1 when the paste was done and 0 when it was refused, whatever the number of rows changed.
    int result;
    std::vector<std::string> captions;
    // A column pasted from a row of the grid makes the new column current, one further right. A
    // cell paste and a refused one leave the current column alone.
    int columnAfter;
};

class GridPaste : public SelectorGridClipboardTest, public ::testing::WithParamInterface<GridPasteCase> {};

TEST_P(GridPaste, FillsTheGridsCellsInOneUndoStep)
{
    const GridPasteCase& row = GetParam();
    PutTexts(row.texts, row.format);
    // With Prices current the paste is aimed at the open grid as a whole; with pear it is aimed at
    // a row in the middle, which shows whether filling starts there or at the top.
    Current(row.intoTheGridRow ? m_pPrices : m_pPear);
    m_wnd.SetCurrentColumn(row.column);
    const std::vector<std::string> before = Captions();
    const std::size_t nSteps = Steps();
    if (row.answer)
        m_prompt.QueueAnswer(row.answer);
    // True also for the cases that are refused afterwards: the sizes are compared only when the
    // paste itself runs.
    ASSERT_TRUE(m_wnd.CanPaste(CSelectorWnd::kCmdPaste));
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), row.result);
    // A case without a question must show no message box at all, so the list is compared as a
    // whole.
    EXPECT_EQ(Questions(), row.question ? std::vector<std::string> {row.question} : std::vector<std::string> {});
    EXPECT_EQ(Captions(), row.captions);
    EXPECT_EQ(m_wnd.GetCurrentColumn(), row.columnAfter);
    EXPECT_EQ(m_pPrices->GetChildrenCount(0), 3);
    // Unchanged captions mean that the user refused. No step may be recorded then, and the test
    // stops here because an undo would take back something older.
    if (row.captions == before) {
        EXPECT_EQ(Steps(), nSteps);
        return;
    }
    ASSERT_EQ(Steps(), nSteps + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    // A single undo restores all three rows, not just the current one.
    EXPECT_EQ(Captions(), before);
}

constexpr const char* kSmaller =
    "The Column being pasted is smaller in height than the existing one and will be expanded.\nDo you still wish "
    "to paste?";
constexpr const char* kLarger =
    "The Column being pasted is larger in height than the existing one and will be truncated.\nDo you still wish "
    "to paste?";
using CM = CClipboardManager;

// A column starts at the first row even with pear current: after column 0, "apple\t3\tred" becomes
// "apple\ta\t3\tred". Cells start at the current row, so from pear on there are two rows. One text
// for them fills pear and asks nothing; three ask first, then fill pear and plum, and z is
// dropped. A column of one text for three rows asks as well, and on OK the other two rows get an
// empty cell.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridPaste,
    ::testing::Values(
        GridPasteCase{"AColumnGoesAfterTheCurrentOne", false, 0, CM::CF_QBX_SELECTOR_COLUMN, {"a", "b", "c"}, 0,
                      nullptr, 1, {"apple\ta\t3\tred", "pear\tb\t4\tgreen", "plum\tc\t5\tblue"}, 1},
        GridPasteCase{"AShorterColumnAsksAndGetsEmptyCells", false, 1, CM::CF_QBX_SELECTOR_COLUMN, {"a"}, IDOK,
                      kSmaller, 1, {"apple\t3\ta\tred", "pear\t4\t\tgreen", "plum\t5\t\tblue"}, 2},
        GridPasteCase{"AShorterColumnRefused", false, 1, CM::CF_QBX_SELECTOR_COLUMN, {"a"}, IDCANCEL, kSmaller, 0,
                      {"apple\t3\tred", "pear\t4\tgreen", "plum\t5\tblue"}, 1},
        GridPasteCase{"ALongerColumnAsksAndIsCut", false, 2, CM::CF_QBX_SELECTOR_COLUMN, {"a", "b", "c", "d"}, IDOK,
                      kLarger, 1, {"apple\t3\tred\ta", "pear\t4\tgreen\tb", "plum\t5\tblue\tc"}, 3},
        GridPasteCase{"CellsFillFromTheCurrentRowOnWithoutAsking", false, 2, CM::CF_QBX_SELECTOR_CELL, {"x"}, 0,
                      nullptr, 1, {"apple\t3\tred", "pear\t4\tx", "plum\t5\tblue"}, 2},
        GridPasteCase{"CellsPastTheLastRowAsk", false, 0, CM::CF_QBX_SELECTOR_CELL, {"x", "y", "z"}, IDOK, kLarger, 1,
                      {"apple\t3\tred", "x\t4\tgreen", "y\t5\tblue"}, 0},
        GridPasteCase{"ATabFromAnotherProgramStaysInItsCell", false, 1, CM::CF_QBX_SELECTOR_CELL, {"x\ty"}, 0,
                      nullptr, 1, {"apple\t3\tred", "pear\tx y\tgreen", "plum\t5\tblue"}, 1},
        GridPasteCase{"IntoTheOpenGridRowAColumnGoesFirst", true, 0, CM::CF_QBX_SELECTOR_COLUMN, {"1", "2", "3"}, 0,
                      nullptr, 1, {"1\tapple\t3\tred", "2\tpear\t4\tgreen", "3\tplum\t5\tblue"}, 0}),
    [](const ::testing::TestParamInfo<GridPasteCase>& info) { return std::string(info.param.name); });

TEST_F(SelectorGridClipboardTest, ACopiedColumnPastedIntoAnotherGridReadsBackAsItsTexts)
{
    CElement* pOther = Add(m_pRoot, NT_TOPIC, "Other");
    CElement* pOne = Add(pOther, NT_NOTE, "one\ti");
    CElement* pTwo = Add(pOther, NT_NOTE, "two\tii");
    CElement* pThree = Add(pOther, NT_NOTE, "three\tiii");
    m_host.m_expanded.insert(pOther->GetID());
    m_wnd.RebuildAll(false);
    // The column is copied from the last row and pasted at the middle row of the other grid, so
    // neither current row is the first one.
    Current(m_pPlum);
    m_wnd.SetCurrentColumn(2);
    Choose(CColumnModeDlg::WholeColumn);
    m_wnd.OnCopyCut(false);
    Current(pTwo);
    m_wnd.SetCurrentColumn(1);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    // Red comes from the first row of Prices and lands in the first row here, although the second
    // is current.
    EXPECT_EQ(pOne->GetCaption(), "one\ti\tred");
    EXPECT_EQ(pTwo->GetCaption(), "two\tii\tgreen");
    EXPECT_EQ(pThree->GetCaption(), "three\tiii\tblue");
    // The column went in after column 1, so the current column moves on to it.
    EXPECT_EQ(m_wnd.GetCurrentColumn(), 2);
}

TEST_F(SelectorGridClipboardTest, APasteIntoAGridWithAReadOnlyRowOrNoRowsIsRefused)
{
    PutTexts({"a", "b", "c"}, CClipboardManager::CF_QBX_SELECTOR_COLUMN);
    // The three texts fit the three rows, so size cannot be the reason for the refusal. Apple is
    // current and can be written; the read-only plum further down is enough to stop the whole
    // paste.
    m_pPlum->SetReadOnly(true);
    m_wnd.RebuildAll(false);
    Current(m_pApple);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 0);
    EXPECT_EQ(Captions(), (std::vector<std::string> {"apple\t3\tred", "pear\t4\tgreen", "plum\t5\tblue"}));
    // An open topic without children has no row to take a text, and the paste must not make any.
    Current(m_pEmpty);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 0);
    // Both refusals are message boxes and come in the order of the two pastes.
    EXPECT_EQ(Questions(), (std::vector<std::string> {
                               "The Selector Grid where you are going to paste contains Read-Only item(s).\nOperation "
                               "canceld",
                               "There is no place to paste into.\nOperation cancelled."}));
    EXPECT_EQ(m_pEmpty->GetChildrenCount(0), 0);
}

struct GridDeleteCase {
    const char* name;
    const char* alsoSelected;      // null: pear alone
    int column;
    bool readOnlyPlum;
    int answer;                    // the choice, -1: Cancel, -2: no dialog expected
    const char* itemText;
    // What the recipient must have received; the empty list means that the window sent nothing.
    std::vector<SEL_COMMAND> commands;
};

class GridDelete : public SelectorGridClipboardTest, public ::testing::WithParamInterface<GridDeleteCase> {};

TEST_P(GridDelete, AsksWhatToDeleteInAGridAndHandsTheChoiceToTheRecipients)
{
    const GridDeleteCase& c = GetParam();
    if (c.readOnlyPlum) {
        // Plum is neither current nor selected in the case that uses this, which shows that one
        // read-only row anywhere in the grid matters.
        m_pPlum->SetReadOnly(true);
        m_wnd.RebuildAll(false);
    }
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    Current(m_pPear);
    if (c.alsoSelected) {
        ASSERT_TRUE(m_wnd.MultiSelect(Row(std::string(c.alsoSelected) == "apple" ? m_pApple : m_pPlum), false));
    }
    m_wnd.SetCurrentColumn(c.column);
    // Cancel gets a script of its own that leaves m_shownCaption empty, which the check further
    // down expects. For -2 no script is queued.
    if (c.answer == -1)
        m_prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    else if (c.answer >= 0)
        Choose(c.answer);
    m_wnd.OnDelete();
    std::vector<SEL_COMMAND> commands;
    for (const auto& call : recorder.calls) {
        commands.push_back(call.first);
        // The command carries the ID of the current item, also when several rows are selected.
        EXPECT_EQ(call.second, m_wnd.GetCurrentNode()->GetID());
    }
    EXPECT_EQ(commands, c.commands);
    if (c.answer == -2) {
        // Without a dialog the record list must stay empty, which shows that the item command was
        // sent straight away.
        EXPECT_TRUE(m_prompt.GetRecords().empty());
    } else {
        EXPECT_EQ(m_shownCaption, c.answer == -1 ? "" : "Choose Data To Delete");
        if (c.answer != -1) {
            EXPECT_EQ(m_shownItem, c.itemText);
        }
    }
    // The window only passes the choice on; with just a recorder listening, the grid must be
    // unchanged.
    EXPECT_EQ(Captions(), (std::vector<std::string> {"apple\t3\tred", "pear\t4\tgreen", "plum\t5\tblue"}))
        << "the recipients delete";
    m_wnd.RemoveEventRecipient(&recorder);
}

// Each of the three choices maps to its own command. With a read-only row in the grid, the choices
// that would change captions fall away, so there is nothing to ask and the item command goes out
// directly.
INSTANTIATE_TEST_SUITE_P(
    Rows, GridDelete,
    ::testing::Values(
        GridDeleteCase{"TheItem", nullptr, 1, false, CColumnModeDlg::Item, "&Note", {SEL_DELETE_ITEM}},
        GridDeleteCase{"TheWholeColumn", nullptr, 1, false, CColumnModeDlg::WholeColumn, "&Note", {SEL_GRID_COLUMN}},
        GridDeleteCase{"TheCell", nullptr, 2, false, CColumnModeDlg::Cell, "&Note", {SEL_DELETE_CELL}},
        GridDeleteCase{"CancelDeletesNothing", nullptr, 1, false, -1, "", {}},
        GridDeleteCase{"SeveralRows", "plum", 0, false, CColumnModeDlg::WholeColumn, "2 selected &items",
                       {SEL_GRID_COLUMN}},
        GridDeleteCase{"AReadOnlyRowLeavesOnlyTheItems", nullptr, 1, true, -2, "", {SEL_DELETE_ITEM}}),
    [](const ::testing::TestParamInfo<GridDeleteCase>& info) { return std::string(info.param.name); });

TEST_F(SelectorGridClipboardTest, OutsideAGridDeleteAsksNothing)
{
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    Current(m_pRoses);
    // Roses is not in a grid, so there is no column or cell to choose and the command for the item
    // follows at once.
    m_wnd.OnDelete();
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0], std::make_pair(SEL_DELETE_ITEM, m_pRoses->GetID()));
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    m_wnd.RemoveEventRecipient(&recorder);
}

// The grid gets a header row with one header column: its rows' cells start
// one column further right on screen than in their captions.
TEST_F(SelectorGridClipboardTest, WithAHeaderColumnCellsAreCountedFromTheScreensColumns)
{
    CGridHeader header;
    header.AddColumn("Kind", true);
    ASSERT_TRUE(m_pPrices->SetGridHeader(header));
    auto* pHeaderRow = static_cast<CGridHeaderNode*>(m_Doc.CreateNode(NT_GRID_HEADER, false));
    ASSERT_NE(pHeaderRow, nullptr);
    // The header row goes in as the first child, so the grid now has four children, of which three
    // take texts.
    m_pPrices->InsertNode(0, pHeaderRow, 0);
    pHeaderRow->UpdateCaption();
    m_wnd.RebuildAll(false);
    // GetCell counts the screen's columns too: "4" is cell 1 of the caption "pear\t4\tgreen" but
    // column 2 on screen.
    ASSERT_EQ(m_pPear->GetCell(2), "4");

    // A column copy takes the data rows only.
    Current(m_pPear);
    // Screen column 2 is caption cell 1, so the copy must give the numbers and not the colours.
    m_wnd.SetCurrentColumn(2);
    Choose(CColumnModeDlg::WholeColumn);
    m_wnd.OnCopyCut(false);
    EXPECT_EQ(ClipboardTexts(), (std::vector<std::string> {"3", "4", "5"}));
    // A cut cell is cleared in the caption's own column.
    m_wnd.SetCurrentColumn(3);
    Choose(CColumnModeDlg::Cell);
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(ClipboardTexts(), (std::vector<std::string> {"green"}));
    // Screen column 3 is caption cell 2. The text goes and the tab before it stays, so the row
    // keeps three cells.
    EXPECT_EQ(m_pPear->GetCaption(), "pear\t4\t");
    // A column pasted after the screen's column 1 goes after the caption's first cell.
    PutTexts({"a", "b", "c"}, CClipboardManager::CF_QBX_SELECTOR_COLUMN);
    // Screen column 1 is caption cell 0, so the texts go in as caption cell 1.
    m_wnd.SetCurrentColumn(1);
    EXPECT_EQ(m_wnd.Paste(CSelectorWnd::kCmdPaste), 1);
    // Pear still lacks its colour from the cut above. The first text is in apple, so the header
    // row has not used one up; otherwise each text would sit one row too high.
    EXPECT_EQ(Captions(), (std::vector<std::string> {"apple\ta\t3\tred", "pear\tb\t4\t", "plum\tc\t5\tblue"}));
    EXPECT_EQ(pHeaderRow->GetCaption().find('a'), std::string::npos) << "the header row takes no text";
    EXPECT_EQ(m_wnd.GetCurrentColumn(), 2);
    // In the header column a cut asks nothing and takes the item.
    m_prompt.Clear();
    // Screen column 0 is the header column, which has no cell in a row's caption to cut.
    m_wnd.SetCurrentColumn(0);
    m_wnd.OnCopyCut(true);
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    // The header row and three notes were four children, and the cut takes one of them away.
    EXPECT_EQ(m_pPrices->GetChildrenCount(0), 3);
    EXPECT_TRUE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_ELEMENT)));
}

TEST_F(SelectorGridClipboardTest, KeysWalkTheGridsColumnsBeforeTheRows)
{
    Current(m_pPear);
    // The steps run as one walk: each starts from the row and column where the one before it
    // ended, so none can be moved or left out alone.
    const struct {
        unsigned key;
        bool shift;
        const char* current;
        int column;
    } steps[] = {
        {VK_RIGHT, false, "pear\t4\tgreen", 1},
        {VK_RIGHT, false, "pear\t4\tgreen", 2},
        {VK_RIGHT, false, "plum\t5\tblue", 0},    // past the last column: the next row
        {VK_TAB, false, "plum\t5\tblue", 1},
        {VK_TAB, false, "plum\t5\tblue", 2},
        {VK_TAB, false, "plum\t5\tblue", 2},      // the last column stays
        {VK_TAB, true, "plum\t5\tblue", 1},
        {VK_HOME, false, "plum\t5\tblue", 0},     // first the column
        {VK_HOME, false, "apple\t3\tred", 0},     // then the first sibling
        {VK_END, false, "apple\t3\tred", 2},      // first the last column
        {VK_END, false, "plum\t5\tblue", 2},      // then the last sibling
        {VK_LEFT, false, "plum\t5\tblue", 1},
        {VK_TAB, true, "plum\t5\tblue", 0},
        {VK_TAB, true, "plum\t5\tblue", 0},       // column 0: a beep
    };
    for (const auto& step : steps) {
        // The key counts as handled also where nothing moves, as with Tab in the last column.
        EXPECT_TRUE(m_wnd.OnKeyDown(step.key, step.shift, false, false));
        EXPECT_EQ(Current(), step.current) << step.key;
        EXPECT_EQ(m_wnd.GetCurrentColumn(), step.column) << step.key;
    }
    // Tab at either end of a grid row shows no message, unlike Tab in a list that is not yet a
    // grid.
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

TEST_F(SelectorGridClipboardTest, TabInAOneColumnListAsksToMakeAGrid)
{
    CCommandRecorder recorder;
    m_wnd.AddEventRecipient(&recorder);
    Current(m_pRoses);
    // No leaves the list as it is and sends no command, yet the key still counts as handled.
    m_prompt.QueuePress(IDNO);
    EXPECT_TRUE(m_wnd.OnKeyDown(VK_TAB, false, false, false));
    EXPECT_TRUE(recorder.calls.empty());
    m_prompt.QueuePress(IDYES);
    EXPECT_TRUE(m_wnd.OnKeyDown(VK_TAB, false, false, false));
    ASSERT_EQ(recorder.calls.size(), 1u);
    // The window does not make the grid itself; after Yes it asks the recipients to, naming the
    // current item.
    EXPECT_EQ(recorder.calls[0], std::make_pair(SEL_CREATE_GRID, m_pRoses->GetID()));
    const auto records = m_prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    // rfind with position 0 can match at the start only, so this compares the opening sentence and
    // leaves the rest of the message open.
    EXPECT_EQ(records[0].text.rfind("You are adding a Tab character to the caption.", 0), 0u);
    EXPECT_EQ(m_wnd.GetCurrentColumn(), 0);
    // A top-level row has no grid to walk.
    Current(m_pGarden);
    EXPECT_TRUE(m_wnd.OnKeyDown(VK_TAB, false, false, false));
    // Still the two questions from before: Tab on Garden is handled without asking.
    EXPECT_EQ(m_prompt.GetRecords().size(), 2u);
    m_wnd.RemoveEventRecipient(&recorder);
}

TEST_F(SelectorGridClipboardTest, NothingAsksBeforeTheFirstCopyOrAnyLaterOne)
{
    // The document's clipboard manager starts confirmed and nothing clears it.
    EXPECT_TRUE(Clipboard().WasPasted());
    Current(m_pRoses);
    m_wnd.OnCopyCut(false);
    Current(m_pBread);
    // Bread replaces Roses on the clipboard although Roses was never pasted. That must raise no
    // question either, and WasPasted stays true.
    m_wnd.OnCopyCut(false);
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    EXPECT_TRUE(Clipboard().WasPasted());
    EXPECT_TRUE(IsClipboardFormatAvailable(Format(CClipboardManager::CF_QBX_ELEMENT)));
}

// A second data file with its own Selector.
class SelectorTwoDocumentsTest : public SelectorClipboardTest {
protected:
    SelectorTwoDocumentsTest() : m_otherHost(m_other), m_otherWnd(m_otherView)
    {
        // This second document is set up by hand. Its root is marked as expanded so that it is an
        // open row, which takes a paste as its children and shows them.
        m_other.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_otherHost.m_expanded.insert(m_other.GetRootElement()->GetID());
        m_otherView.SetCountPerPage(50);
        m_otherWnd.SetDocument(&m_otherHost);
        m_otherWnd.RebuildAll(true);
    }
    // The window is detached first, while the host document still exists; the members are
    // destroyed only after this body has run.
    ~SelectorTwoDocumentsTest() override { m_otherWnd.SetDocument(nullptr); }
    std::vector<std::string> OtherRows() const { return RowTexts(m_otherWnd); }

    // The order matters: the host refers to the document and the window is built on the view, and
    // members are destroyed in reverse order, so the window goes first and the document last.
    CQBX m_other;
    CRecordingRowView m_otherView;
    CFakeHostDocument m_otherHost;
    CSelectorWnd m_otherWnd;
};

TEST_F(SelectorTwoDocumentsTest, ItemsCopiedOrCutInOneDocumentArePastedWithTheirChildrenIntoTheOther)
{
    // Beds with its child North, copied: the first file keeps it.
    Current(m_pBeds);
    m_wnd.OnCopyCut(false);
    // Row 0 is the other document's root.
    ASSERT_GE(m_otherWnd.MakeCurrent(0), 0);
    ASSERT_TRUE(m_otherWnd.CanPaste(CSelectorWnd::kCmdPaste));
    EXPECT_EQ(m_otherWnd.Paste(CSelectorWnd::kCmdPaste), 1);
    CElement* pOtherRoot = m_other.GetRootElement();
    ASSERT_EQ(pOtherRoot->GetChildrenCount(0), 1);
    const auto* pCopy = dynamic_cast<const CElement*>(pOtherRoot->GetNode(0, 0));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetCaption(), "Beds");
    ASSERT_EQ(pCopy->GetChildrenCount(0), 1);
    EXPECT_EQ(dynamic_cast<const CElement*>(pCopy->GetNode(0, 0))->GetCaption(), "North");
    // The copy must not have moved the original, which is still under Garden.
    EXPECT_EQ(m_pBeds->GetParent(), m_pGarden);
    EXPECT_EQ(OtherRows(), (RowList{"root", "  Beds"}));

    // Bread cut: it leaves the first file in one step and arrives in the other.
    Current(m_pBread);
    const std::size_t nSteps = Steps();
    m_wnd.OnCopyCut(true);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 0);
    EXPECT_EQ(Steps(), nSteps + 1);
    // The first paste made Beds current, so the root is chosen again to have Bread go in beside
    // Beds and not under it.
    ASSERT_GE(m_otherWnd.MakeCurrent(0), 0);
    EXPECT_EQ(m_otherWnd.Paste(CSelectorWnd::kCmdPaste), 1);
    EXPECT_EQ(pOtherRoot->GetChildrenCount(0), 2);
    // Bread comes before Beds because a paste under an open row goes in as its first child.
    EXPECT_EQ(OtherRows(), (RowList{"root", "  Bread", "  Beds"}));
    // Undone in the other file, the paste goes; the first file's cut stays.
    ASSERT_TRUE(m_other.GetUndoManager().Undo(true));
    // Each document has an undo list of its own: the undo here takes away Bread but not Beds, and
    // does not bring Bread back to Kitchen.
    EXPECT_EQ(pOtherRoot->GetChildrenCount(0), 1);
    EXPECT_EQ(m_pKitchen->GetChildrenCount(0), 0);
}

}  // namespace
}  // namespace selectortest
