// The Selector's look: drawing commands and their queries, the colours and
// metrics, the rows' layout from their items, painting through the row
// buffer into memory DCs, and the icons' tips.
#include "SelectorFixture.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/Message.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/texts/ExternalData.h"
#include "corestore/tests/support/FakeOptions.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/sysmetrics.h"
#include "selector/DrawCmd.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorIconStrip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

using namespace selectortest;

namespace {

// A memory DC over a bitmap of its own, filled with one colour.
class CMemoryTarget {
public:
    // The fill colour stands for what was there before painting, so a test can tell copied pixels
    // from untouched ones.
    CMemoryTarget(int width, int height, COLORREF fill)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        // The DC's first bitmap is kept, because it must be selected again before the new one can
        // be deleted.
        m_old = SelectObject(m_dc, m_bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        HGDIOBJ oldBrush = SelectObject(m_dc, brush);
        PatBlt(m_dc, 0, 0, width, height, PATCOPY);
        // The brush is taken out of the DC before it is deleted, since GDI objects must not be
        // deleted while selected.
        SelectObject(m_dc, oldBrush);
        DeleteObject(brush);
    }
    ~CMemoryTarget()
    {
        // The order matters: the own bitmap leaves the DC first, then it is deleted, and the DC
        // goes last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// The tests pass negative heights, which ask for the height of the characters; a positive one
// would ask for the height of the whole cell. Fields not named here stay zero.
LOGFONTA Font(int height)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

// The icon numbers in the order in which they are drawn, so comparing the vector checks the order
// as well as the icons.
std::vector<long> Icons(const CSelectorItem& row)
{
    std::vector<long> icons;
    for (const CDrawCmd& cmd : row.GetDrawCmdArray())
        if (cmd.cmdCode == CDrawCmd::DCC_BITMAP)
            icons.push_back(cmd.GetValue());
    return icons;
}

// The list number of a built row: "text@attributes", or "" without one.
std::string NumberCell(const CSelectorItem& row)
{
    // Labels between the begin and end commands are joined, and the attributes set last inside the
    // cell are appended: a label "1." with attributes 0 gives "1.@0". A cell with an empty number
    // would give "@0", which stays distinct from the empty string of a row without a cell.
    std::string out;
    bool bIn = false;
    long attributes = 0;
    for (const CDrawCmd& cmd : row.GetDrawCmdArray()) {
        if (cmd.cmdCode == CDrawCmd::DCC_NUMBER_BEGIN)
            bIn = true;
        else if (cmd.cmdCode == CDrawCmd::DCC_NUMBER_END)
            return out + "@" + std::to_string(attributes);
        else if (bIn && cmd.cmdCode == CDrawCmd::DCC_ATTRIBUTES)
            attributes = cmd.GetValue();
        else if (bIn && cmd.cmdCode == CDrawCmd::DCC_LABEL)
            out += cmd.GetText();
    }
    return "";
}

// Gives the document options and the window a font and a size, so that rows can be laid out,
// measured and painted without a window on the screen.
class SelectorLookTest : public SelectorTest {
protected:
    SelectorLookTest()
    {
        gdi::EnsureGuiApplication();
        m_Doc.SetOptions(&m_options);
        m_wnd.SetFont(Font(-12), false);
        // The width of 400 is what the tip test at the end measures a long caption against.
        m_wnd.OnSize(400, 300);
    }
    // m_options belongs to this class and is destroyed before the base class's document, so the
    // document has to let go of it here.
    ~SelectorLookTest() override { m_Doc.SetOptions(nullptr); }

    // Brings the row up to date and returns the window's own item, not a copy. Commands a test
    // changes through the reference are the ones DrawItem paints.
    CSelectorItem& RowOf(const CNode* pNode)
    {
        const int i = Row(pNode);
        m_wnd.UpdateRow(i);
        return *m_wnd.GetItem(i);
    }
    // Replaces a laid-out row's commands with the test's own.
    CSelectorItem& BareRow(const CNode* pNode)
    {
        // The row is laid out first and emptied afterwards, so DrawItem finds just the commands
        // the test adds.
        CSelectorItem& row = RowOf(pNode);
        row.GetDrawCmdArray().RemoveAll();
        return row;
    }

    testsupport::CFakeOptions m_options;
};

}  // namespace

// ---- drawing commands ------------------------------------------------------------

TEST(DrawCmdTest, TextCommandsOnlyOfTheTextKinds)
{
    CDrawCmdArray cmds;
    EXPECT_EQ(cmds.AddText(CDrawCmd::DCC_STRING, "a"), 0);
    EXPECT_EQ(cmds.AddText(CDrawCmd::DCC_HOTSPOT, "b"), 1);
    // A refused kind must leave the array as it was: the size is still 2 afterwards, and the next
    // command gets index 2.
    EXPECT_THROW(cmds.AddText(CDrawCmd::DCC_SPACE, "c"), CQBXException);
    EXPECT_EQ(cmds.GetSize(), 2);
    // An index equal to the size is already out of range and throws.
    EXPECT_THROW(cmds[2], std::invalid_argument);
    EXPECT_EQ(cmds.Add(CDrawCmd::DCC_LINE, -10, 1), 2);
    // The negative length is stored as given. It is resolved against the row's width during
    // painting, as ANegativeLineEndsBeforeTheRowEnd shows.
    EXPECT_EQ(cmds[2].GetPair().length, -10);
    EXPECT_EQ(cmds[2].GetPair().second, 1);
    // Positions do not exist before a row is painted; this value marks that state.
    EXPECT_EQ(cmds[0].startX, CDrawCmd::kUnpainted);
}

TEST_F(SelectorLookTest, QueriesOfARowWithoutCommands)
{
    CSelectorItem& row = BareRow(m_pRoses);
    EXPECT_EQ(row.GetCaptionStartPos(), 0);
    EXPECT_EQ(row.GetSelectorTextEndPos(true), 0);
    // Started at -1 to show that the call writes both values even when there is no such column.
    int left = -1, right = -1;
    row.GetColumnBoundaries(0, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST_F(SelectorLookTest, ColumnTextAndTextEndOfAPaintedRow)
{
    CSelectorItem& row = RowOf(m_pRoses);
    std::string text;
    EXPECT_TRUE(row.GetColumnText(0, text));
    EXPECT_EQ(text, "Roses");
    // The caption has no tab, so column 0 is the only one.
    EXPECT_FALSE(row.GetColumnText(1, text));
    // A hot-spot label after the caption area.
    row.GetDrawCmdArray().Add(CDrawCmd::DCC_SPACE, 25);
    row.GetDrawCmdArray().AddText(CDrawCmd::DCC_HOTSPOT, "Label");
    CMemoryTarget target(400, 20, RGB(255, 255, 255));
    // Painting is what records where each command starts and ends, so the positions below can be
    // asked for only after it.
    m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 400, 17}, false);
    // With false the end of the caption area is returned, with true the end of everything in the
    // row. The label starts 25 pixels behind the area, so the second value must exceed the first
    // by more than 25.
    const int area = row.GetSelectorTextEndPos(false);
    const int whole = row.GetSelectorTextEndPos(true);
    EXPECT_GT(area, row.GetCaptionStartPos());
    EXPECT_GT(whole, area + 25);
    // The hot-spot label is not part of the tip's text.
    EXPECT_EQ(row.GetSelectorTooltipText(), "Roses");
}

// ---- colours and metrics ----------------------------------------------------------

TEST(SelectorColorsTest, NearestStandardColour)
{
    // Colours between the standard ones get an index too: RGB(0, 0, 130) gives 4 and RGB(255, 255,
    // 250) gives 15.
    const struct {
        COLORREF color;
        int index;
    } cases[] = {
        {RGB(128, 128, 128), 7}, {RGB(200, 200, 200), 8}, {RGB(0, 0, 0), 0},
        {RGB(250, 5, 5), 9},     {RGB(0, 0, 130), 4},     {RGB(255, 255, 250), 15},
    };
    // A COLORREF holds blue in its high byte and red in its low one, so RGB(250, 5, 5) is printed
    // as 505fa.
    for (const auto& c : cases)
        EXPECT_EQ(selectorcolors::NearestStandardColor(c.color), c.index) << std::hex << c.color;
}

TEST(SelectorColorsTest, SystemEntriesFollowTheDesktop)
{
    EXPECT_EQ(selectorcolors::GetSchemeColor(selectorcolors::kSizeBar), RGB(255, 0, 0));
    EXPECT_EQ(selectorcolors::GetSchemeColor(25), RGB(128, 0, 0));  // "Calendar Holiday", maroon
    // System colours are not the test's own, so the old value is kept and put back. The checks in
    // between are EXPECTs, which do not leave the function before that happens.
    const COLORREF before = GetSysColor(COLOR_HIGHLIGHT);
    const int index = COLOR_HIGHLIGHT;
    const COLORREF mine = RGB(10, 20, 30);
    SetSysColors(1, &index, &mine);
    // The changed value comes back at once, so the entry is looked up when asked for and not
    // stored earlier.
    EXPECT_EQ(selectorcolors::GetSchemeColor(selectorcolors::kHighlight), mine);
    SetSysColors(1, &index, &before);
    // An index without an entry gives 0, which is black, and no error.
    EXPECT_EQ(selectorcolors::GetSchemeColor(99), 0u);
    EXPECT_STREQ(selectorcolors::GetSchemeEntry(23)->name, "Calendar Hot Button");
    EXPECT_EQ(selectorcolors::GetSchemeEntry(23)->nFlag, 0);
}

TEST_F(SelectorLookTest, RowHeightFromTheFontAndTheIconCell)
{
    // This font is lower than an icon, so the icons decide: 16 pixels and a gap of 1.
    m_wnd.SetFont(Font(-8), false);
    EXPECT_EQ(m_wnd.GetItemHeight(), 17);  // the icon cell and the gap
    m_wnd.SetFont(Font(-24), false);
    // With a tall font the text decides: character height, external leading and 1 pixel more.
    EXPECT_EQ(m_wnd.GetItemHeight(), m_wnd.GetCharHeight() + m_wnd.GetExternalLeading() + 1);
    EXPECT_GT(m_wnd.GetItemHeight(), 24);
}

TEST_F(SelectorLookTest, ANewFontMarksEveryRowAndRemeasuresColumns)
{
    // A tab in the caption starts a new column, so both captions have two.
    m_pRoses->SetCaption("Roses\tred");
    m_pBeds->SetCaption("Beds\tsouth side");
    CSelectorItem& garden = RowOf(m_pGarden);
    // Column widths are kept in the parent's row, since its children share them.
    const int small = garden.GetColumnWidth(1);
    ASSERT_EQ(garden.GetNumberOfColumns(), 2);
    m_wnd.SetFont(Font(-24), false);
    for (int i = 0; i < m_wnd.GetCount(); ++i)
        EXPECT_TRUE(m_wnd.GetItem(i)->IsModified()) << i;
    // Updating one child is enough to have the widths measured again in Garden's row, which the
    // reference still points to.
    m_wnd.UpdateRow(Row(m_pRoses));
    EXPECT_GT(garden.GetColumnWidth(1), small);
}

// ---- layout ----------------------------------------------------------------------

TEST_F(SelectorLookTest, IndentIconsAndCaptionOfARow)
{
    CSelectorItem& row = RowOf(m_pTools);
    const CDrawCmdArray& cmds = row.GetDrawCmdArray();
    ASSERT_GE(cmds.GetSize(), 4);
    EXPECT_EQ(cmds[0].cmdCode, CDrawCmd::DCC_SPACE);
    // Tools lies two levels below root, and each level adds one indent.
    EXPECT_EQ(cmds[0].GetValue(), 2 * m_wnd.GetIndent());
    EXPECT_EQ(Icons(row), (std::vector<long>{9}));  // an open topic with children
    std::string text;
    row.GetColumnText(0, text);
    EXPECT_EQ(text, "Tools");
    // Three forms of one place in the row: 9 for an open topic, 2 for a closed one with children,
    // 4 for a note.
    EXPECT_EQ(Icons(RowOf(m_pBeds)), (std::vector<long>{2}));
    EXPECT_EQ(Icons(RowOf(m_pRoses)), (std::vector<long>{4}));
    // The caption lies behind the indent, the icon and the gap.
    EXPECT_EQ(row.GetLayoutCaptionX(), 1 + 2 * m_wnd.GetIndent() + 17 + 7);
}

TEST_F(SelectorLookTest, StateIconsByTodoLevel)
{
    const struct {
        int level;
        long icon;
    } cases[] = {{1, 124}, {2, 59}, {3, 123}};
    for (const auto& c : cases) {
        m_pRoses->SetTodoLevel(static_cast<TodoLevel>(c.level));
        // The row is marked before RowOf updates it, so that its commands are built again with the
        // new level.
        m_wnd.GetItem(Row(m_pRoses))->SetModified();
        // The state icon stands behind the kind icon and does not replace it.
        EXPECT_EQ(Icons(RowOf(m_pRoses)), (std::vector<long>{4, c.icon})) << c.level;
    }
}

TEST_F(SelectorLookTest, EMailIconsByTheirState)
{
    CElement* pMail = Add(m_pKitchen, NT_EMAIL, "Hello");
    auto* pMessage = dynamic_cast<CMessage*>(pMail);
    ASSERT_NE(pMessage, nullptr);
    m_wnd.RebuildAll(false);
    // An e-mail can hold attachments: its expander (empty, closed) first.
    auto icons = [&] {
        m_wnd.GetItem(Row(pMail))->SetModified();
        return Icons(RowOf(pMail));
    };
    EXPECT_EQ(icons(), (std::vector<long>{10, 34}));
    // The flags are set one after another and the test clears none of them. The newest changes the
    // icon in the second place; no further icon is added.
    pMessage->SetIncoming(true);
    EXPECT_EQ(icons(), (std::vector<long>{10, 113}));
    pMessage->SetSending(true);
    EXPECT_EQ(icons(), (std::vector<long>{10, 44}));
    pMessage->SetSendingFailed(true);
    EXPECT_EQ(icons(), (std::vector<long>{10, 112}));
}

TEST_F(SelectorLookTest, KindAndStateIconsOfItemsInTheirStates)
{
    CElement* pMail = Add(m_pKitchen, NT_EMAIL, "Hello");
    CElement* pNote = Add(m_pKitchen, NT_NOTE, "Reply");
    CElement* pTask = Add(m_pKitchen, NT_CALENDAR_TASK, "Call");
    CElement* pOle = Add(m_pKitchen, NT_OLE, "Sheet");
    CElement* pBase = Add(m_pKitchen, NT_DATABASE, "Stock");
    auto* pMessage = dynamic_cast<CMessage*>(pMail);
    ASSERT_TRUE(pMessage && pTask && pOle && pBase);
    m_wnd.RebuildAll(false);
    auto icons = [&](const CElement* p) {
        m_wnd.GetItem(Row(p))->SetModified();
        return Icons(RowOf(p));
    };
    // The cases run in this order on the same items, so a change stays for the cases after it. The
    // delivery report's icon 63 is still there when encryption adds 107, and the decrypted case
    // has to switch encryption off first.
    const struct {
        const char* name;
        std::function<void()> change;
        const CElement* item;
        std::vector<long> icons;
    } cases[] = {
        {"form reply", [&] { dynamic_cast<CNoteNode*>(pNote)->SetFormReply(true); }, pNote, {4, 61}},
        {"delivery report", [&] { pMessage->SetDeliveryReport(true); }, pMail, {10, 34, 63}},
        {"sent encrypted", [&] { pMessage->SetAutoEncrypted(true); }, pMail, {10, 34, 63, 107}},
        {"decrypted", [&] { pMessage->SetAutoEncrypted(false), pMessage->SetAutoDecrypted(true); }, pMail,
         {10, 34, 63, 64}},
        {"task", [] {}, pTask, {100}},
        {"task with alarm",
         [&] { dynamic_cast<CCalendarTaskNode*>(pTask)->GetTask().SetAlarmDate(CDate(2026, 3, 5), CDate()); }, pTask,
         {101}},
        {"OLE object", [] {}, pOle, {27}},
        {"OLE link",
         [&] { dynamic_cast<COleNode*>(pOle)->GetOleObjectData().SetType(OT_LINK); }, pOle, {30}},
        {"grid database", [&] { dynamic_cast<CFormBase*>(pBase)->SetGridMode(true); }, pBase, {10, 29}},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(icons(c.item), c.icons) << c.name;
    }
    // An open database shows whether it lists records or fields.
    m_wnd.Expand(Row(pBase), false);
    // The first icon changes from 10 to 11 when the row opens. The last one follows GetRecordMode:
    // 98 when it is true, 97 when it is false.
    EXPECT_EQ(icons(pBase), (std::vector<long>{11, 29, dynamic_cast<CFormBase*>(pBase)->GetRecordMode() ? 98L : 97L}));
}

TEST_F(SelectorLookTest, ADataFileAboveTheSizeWarningAndAnAndroidFile)
{
    auto* pFile = dynamic_cast<CFileNode*>(m_pRoot);
    ASSERT_NE(pFile, nullptr);
    // The warning depends on the size of the file on disk, so a real file of 3000 bytes is
    // written.
    const std::string path = testing::TempDir() + "selector_size_warning.qbx";
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before the size is asked for.
    std::ofstream(path, std::ios::binary) << std::string(3000, 'x');
    pFile->SetFilePath(path);
    auto icons = [&] {
        m_wnd.GetItem(Row(m_pRoot))->SetModified();
        std::vector<long> all = Icons(RowOf(m_pRoot));
        return std::vector<long>(all.begin() + 2, all.end());  // behind the expander and the kind icon
    };
    // The limit is the length times this measure: 3 * 1024 is 3072, not exceeded by 3000 bytes,
    // while 2 * 1024 is 2048 and brings icon 116.
    m_options.SetNumber("SavingGroup", "SavingMaxFileLengthMeasure", 1024);
    m_options.SetNumber("SavingGroup", "SavingMaxFileLength", 3);
    EXPECT_EQ(icons(), (std::vector<long>{}));  // 3000 bytes are not above 3 KB
    m_options.SetNumber("SavingGroup", "SavingMaxFileLength", 2);
    EXPECT_EQ(icons(), (std::vector<long>{116}));
    pFile->SetAndroidFile(true);
    EXPECT_EQ(icons(), (std::vector<long>{116, 143}));
    // rfind from position 0 can match only at the start, so this asks whether the tip begins with
    // the sentence.
    EXPECT_EQ(m_wnd.GetSelectorIconTip(116, m_pRoot).rfind("The size of this file is large.", 0), 0u);
    std::remove(path.c_str());
}

TEST_F(SelectorLookTest, AutoSortedTopicsByTheContext)
{
    // Without contexts nothing sorts.
    EXPECT_EQ(Icons(RowOf(m_pKitchen)), (std::vector<long>{9}));
    // With no sorting data for the topic the tip falls back to a general sentence.
    EXPECT_EQ(m_wnd.GetSelectorIconTip(72, m_pKitchen), "Topic that automatically sorts its contents.");
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    ASSERT_NE(pContext, nullptr);
    pContext->GetAutosortMgr().SetQBX(&m_Doc);
    const struct {
        CAutoSortData data;
        // The tip names the sort key for captions and dates; for captions sorted as numbers it
        // gives only the direction.
        const char* tip;
    } cases[] = {
        {{CAutoSortData::SB_CAPTION, false, false}, "The items in Topic are autosorted by caption in ascending order."},
        {{CAutoSortData::SB_MODIFICATION_TIME, true, true},
         "The items in Topic are autosorted by date in descending order, first item excluded."},
        {{CAutoSortData::SB_CAPTION_AS_NUMBER, false, false}, "The items in Topic are autosorted in ascending order."},
    };
    for (const auto& c : cases) {
        pContext->GetAutosortMgr().SetAutoSortData(m_pKitchen->GetID(), c.data);
        // The tip is made from the sorting data when asked, so no row has to be updated in
        // between. The icon below does need a new layout, hence SetModified.
        EXPECT_EQ(m_wnd.GetSelectorIconTip(72, m_pKitchen), c.tip);
    }
    m_wnd.GetItem(Row(m_pKitchen))->SetModified();
    EXPECT_EQ(Icons(RowOf(m_pKitchen)), (std::vector<long>{9, 72}));
}

TEST_F(SelectorLookTest, SecondaryTextsOfTheKinds)
{
    CElement* pPage = Add(m_pKitchen, NT_WEB_PAGE, "Recipes");
    CElement* pAttachment = Add(m_pKitchen, NT_ATTACHMENT, "Scan");
    CElement* pNote = Add(m_pKitchen, NT_NOTE, "Outside");
    ASSERT_TRUE(pPage && pAttachment && pNote);
    dynamic_cast<CWebPageNode*>(pPage)->SetLocationURL("https://example.org/bread");
    dynamic_cast<CAttachmentNode*>(pAttachment)->SetDisplayName("scan-01.pdf");
    CExternalData* pData = pNote->GetExternalData();
    ASSERT_NE(pData, nullptr);
    pData->SetExtFileName("outside.txt");
    pData->SetExfExternal(true);
    m_wnd.RebuildAll(false);
    // Collects the texts drawn behind the caption. The caption itself is another kind of command,
    // which is why Roses gives an empty list.
    auto labels = [&](const CElement* p) {
        std::vector<std::string> out;
        for (const CDrawCmd& cmd : RowOf(p).GetDrawCmdArray())
            if (cmd.cmdCode == CDrawCmd::DCC_LABEL)
                out.push_back(cmd.GetText());
        return out;
    };
    EXPECT_EQ(labels(pPage), (std::vector<std::string>{" - https://example.org/bread"}));
    EXPECT_EQ(labels(pAttachment), (std::vector<std::string>{" - scan-01.pdf"}));
    EXPECT_EQ(labels(pNote), (std::vector<std::string>{" - outside.txt"}));
    EXPECT_EQ(labels(m_pRoses), (std::vector<std::string>{}));
}

// The data file's row, which shows its file name: in the row's colour
// while the file is open, in the closed file's colour when it is closed.
TEST_F(SelectorLookTest, AnOpenFilesNameIsDrawnAsCaptionsAreAndAClosedOnesInItsOwnColour)
{
    auto* file = dynamic_cast<CFileNode*>(m_pRoot);
    ASSERT_NE(file, nullptr);
    file->SetFilePath("/home/u/notes.wd3");
    const long grey = static_cast<long>(selectorcolors::GetSchemeColor(selectorcolors::kClosedFile));
    // The colour the name's label is drawn in: a colour command's, or -1
    // for the row's own.
    auto colourOfName = [&]() {
        // Follows the commands as painting would: a colour holds until the next colour command or
        // the return to the default. What counts is the colour in force when the label with the
        // name is reached.
        long colour = -1;
        for (const CDrawCmd& cmd : RowOf(m_pRoot).GetDrawCmdArray()) {
            if (cmd.cmdCode == CDrawCmd::DCC_COLOR)
                colour = cmd.GetValue();
            else if (cmd.cmdCode == CDrawCmd::DCC_DEFAULT_COLOR)
                colour = -1;
            else if (cmd.cmdCode == CDrawCmd::DCC_LABEL && cmd.GetText().find("notes") != std::string::npos)
                return colour;
        }
        ADD_FAILURE() << "no label with the file's name";
        // A value that is neither a colour nor the -1 of the row's own colour. The failure has
        // been reported by then, whatever the caller compares it with.
        return -2L;
    };
    file->SetOpen(true);
    m_wnd.RebuildAll(false);
    EXPECT_NE(colourOfName(), grey);
    file->SetOpen(false);
    m_wnd.RebuildAll(false);
    EXPECT_EQ(colourOfName(), grey);
}

TEST_F(SelectorLookTest, ACollapsedRowHasNoColumnInformation)
{
    // Columns, icon places and number width are worked out for the shown children. Closed Beds
    // shows none, and -1 for the icons tells this from children without icons.
    CSelectorItem& beds = RowOf(m_pBeds);
    EXPECT_EQ(beds.GetNumberOfColumns(), 0);
    EXPECT_EQ(beds.GetMaxChildrenIcons(), -1);
    EXPECT_EQ(beds.GetNumberWidth(), 0);
    EXPECT_GE(RowOf(m_pGarden).GetMaxChildrenIcons(), 1);
}

TEST_F(SelectorLookTest, GridSiblingsLineUpTheirCaptionsAndCells)
{
    m_pRoses->SetCaption("Roses\tred\tsummer");
    m_pBeds->SetCaption("Beds\tall colours\tspring");
    m_pTools->SetCaption("Tools\t-\t-");
    // Without alignment the second icon would push the caption of Roses further right than those
    // of Beds and Tools.
    m_pRoses->SetTodoLevel(1);  // one icon more than its siblings
    // Every sibling's position depends on the widest of them, so changing one row means laying out
    // the others as well.
    m_wnd.UpdateAll();
    CSelectorItem& roses = RowOf(m_pRoses);
    CSelectorItem& beds = RowOf(m_pBeds);
    CSelectorItem& tools = RowOf(m_pTools);
    EXPECT_EQ(RowOf(m_pGarden).GetNumberOfColumns(), 3);
    EXPECT_EQ(roses.GetLayoutCaptionX(), beds.GetLayoutCaptionX());
    EXPECT_EQ(beds.GetLayoutCaptionX(), tools.GetLayoutCaptionX());
    // The column boundaries come from painting, so the three rows are drawn before they are
    // compared.
    CMemoryTarget target(600, 20, RGB(255, 255, 255));
    for (const CNode* p : {m_pRoses, m_pBeds, m_pTools})
        m_wnd.DrawItem(target.dc(), Row(p), RECT{0, 0, 600, 17}, false);
    for (int column = 0; column < 3; ++column) {
        int l1, r1, l2, r2;
        roses.GetColumnBoundaries(column, l1, r1);
        beds.GetColumnBoundaries(column, l2, r2);
        EXPECT_EQ(l1, l2) << column;
        EXPECT_EQ(r1, r2) << column;
        EXPECT_GT(r1, l1);
    }
    std::string text;
    EXPECT_TRUE(beds.GetColumnText(1, text));
    EXPECT_EQ(text, "all colours");
    // The tabs between the columns become blanks in the tip.
    EXPECT_EQ(beds.GetSelectorTooltipText(), "Beds all colours spring");
}

// Garden numbers Roses, Beds and Tools; Tools numbers Spade.
struct NumberRow {
    const char* name;
    int gardenStyle;
    // Characters around the number, 0 for none: '(' and ')' turn a into (a).
    char prefix, suffix;
    int toolsStyle;  // 0: Tools numbers nothing
    // True puts the parent's number in front of the own one, as in 3.a for Spade.
    bool bToolsMulti;
    // The expected texts have the form of NumberCell, "text@attributes", and are empty where no
    // number is shown.
    const char* roses;
    const char* tools;
    const char* spade;
};
// googletest finds this by the type of its argument and prints the case's name in messages;
// otherwise it would print the bytes of the struct.
void PrintTo(const NumberRow& row, std::ostream* os)
{
    *os << row.name;
}

class SelectorNumbers : public SelectorLookTest, public ::testing::WithParamInterface<NumberRow> {};

// Sets a numbering on Garden, and on Tools where the case asks for one, then checks the numbers
// shown. The width of the number cell is compared with a measurement made here.
TEST_P(SelectorNumbers, RowsShowTheirNumbersAndSiblingsLineUpBehindTheWidest)
{
    const NumberRow& row = GetParam();
    CNumberManager& numbers = m_Doc.GetNumberManager();
    // The numbering is set on the parent and shows on its children, so Roses, Beds and Tools are
    // numbered and Garden is not.
    ASSERT_TRUE(numbers.SetNumber(m_pGarden->GetID(), static_cast<NumberType>(row.gardenStyle), false, row.prefix,
                                  row.suffix));
    if (row.toolsStyle) {
        ASSERT_TRUE(
            numbers.SetNumber(m_pTools->GetID(), static_cast<NumberType>(row.toolsStyle), row.bToolsMulti, 0, 0));
    }
    m_pRoses->SetTodoLevel(1);  // one icon more than its siblings
    m_wnd.UpdateAll();
    EXPECT_EQ(NumberCell(RowOf(m_pRoses)), row.roses);
    EXPECT_EQ(NumberCell(RowOf(m_pTools)), row.tools);
    EXPECT_EQ(NumberCell(RowOf(m_pSpade)), row.spade);
    EXPECT_EQ(NumberCell(RowOf(m_pGarden)), "") << "the root numbers nothing";
    EXPECT_EQ(NumberCell(RowOf(m_pBread)), "");

    // The widest of the three numbers, measured in its font.
    CSelectorItem& garden = RowOf(m_pGarden);
    EXPECT_TRUE(garden.IsNumbered());
    int widest = 0;
    for (const CNode* p : {m_pRoses, m_pBeds, m_pTools}) {
        unsigned attributes = 0;
        std::string text;
        ASSERT_TRUE(CSelectorItem::GetNumber(*dynamic_cast<const CElement*>(p), attributes, text, m_wnd));
        // Bullets are drawn in a font chosen by their attributes, so each text must be measured in
        // that font or the widths would not match.
        HGDIOBJ old = SelectObject(m_wnd.GetMeasureDC(), attributes ? m_wnd.GetAttributeFont(attributes) : m_wnd.GetCharFont());
        SIZE size {};
        GetTextExtentPoint32A(m_wnd.GetMeasureDC(), text.c_str(), static_cast<int>(text.size()), &size);
        // The measuring DC belongs to the window, so its former font is selected again after each
        // text.
        SelectObject(m_wnd.GetMeasureDC(), old);
        widest = std::max<int>(widest, size.cx);
    }
    EXPECT_EQ(garden.GetNumberWidth(), widest);
    EXPECT_GT(widest, 0);
    // Behind the numbers the captions start at one place.
    const int x = RowOf(m_pRoses).GetLayoutCaptionX();
    EXPECT_EQ(RowOf(m_pBeds).GetLayoutCaptionX(), x);
    EXPECT_EQ(RowOf(m_pTools).GetLayoutCaptionX(), x);
    // The number cell is as wide as the widest and 3 more.
    for (const CDrawCmd& cmd : RowOf(m_pBeds).GetDrawCmdArray()) {
        if (cmd.cmdCode == CDrawCmd::DCC_NUMBER_BEGIN) {
            // The cell has the same width in each sibling, however short its own number is: Beds
            // gets the room of the widest one.
            EXPECT_EQ(cmd.GetValue(), widest + 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SelectorNumbers,
    ::testing::Values(NumberRow {"Arabic", 1, 0, '.', 0, false, "1.@0", "3.@0", ""},
                      NumberRow {"CapitalLetters", 2, 0, ')', 0, false, "A)@0", "C)@0", ""},
                      NumberRow {"SmallLettersInParentheses", 3, '(', ')', 0, false, "(a)@0", "(c)@0", ""},
                      NumberRow {"CapitalRoman", 4, 0, 0, 0, false, "I@0", "III@0", ""},
                      NumberRow {"SmallRomanOverArabic", 5, 0, '.', 1, false, "i.@0", "iii.@0", "1@0"},
                      NumberRow {"MultiLevel", 1, 0, '.', 3, true, "1.@0", "3.@0", "3.a@0"},
                      NumberRow {"SymbolBullets", 17, 0, 0, 0, false, "\xB7@64", "\xB7@64", ""},
                      NumberRow {"WingDingsBullets", 20, 0, 0, 0, false, "q@128", "q@128", ""},
                      // Below bullets a multi-level number has nothing in front.
                      NumberRow {"MultiLevelBelowBullets", 19, 0, 0, 1, true, "\xA8@64", "\xA8@64", "1@0"},
                      NumberRow {"BulletsBelowNumbers", 1, 0, '.', 23, true, "1.@0", "3.@0", "\xFC@128"}),
    [](const ::testing::TestParamInfo<NumberRow>& info) { return std::string(info.param.name); });

// A numbered divider: a short line, its number and caption at the left,
// the line on to the row's end; without numbering the caption is centred.
TEST_F(SelectorLookTest, ANumberedDividerShowsItsNumberAndCaptionAtTheLeft)
{
    CElement* pDivider = Add(m_pGarden, NT_DIVIDER, "Part two");
    ASSERT_TRUE(m_Doc.GetNumberManager().SetNumber(m_pGarden->GetID(), ntArabic, false, 0, '.'));
    m_wnd.UpdateAll();
    CSelectorItem& row = RowOf(pDivider);
    // The divider is added behind Roses, Beds and Tools and takes part in the count as fourth.
    EXPECT_EQ(NumberCell(row), "4.@0");
    std::vector<int> codes;
    for (const CDrawCmd& cmd : row.GetDrawCmdArray())
        codes.push_back(cmd.cmdCode);
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(codes[0], CDrawCmd::DCC_SPACE);
    EXPECT_EQ(codes[1], CDrawCmd::DCC_LINE);
    // The short line covers the room where the siblings have their icons, so its length grows with
    // the largest number of icons among Garden's children.
    EXPECT_EQ(row.GetDrawCmdArray()[1].GetPair().length,
              2 * m_wnd.GetIndent() - 20 + 10 + RowOf(m_pGarden).GetMaxChildrenIcons() * (m_wnd.GetCellWidth() + 1));
    EXPECT_EQ(codes[2], CDrawCmd::DCC_SPACE);
    EXPECT_EQ(codes[3], CDrawCmd::DCC_NUMBER_BEGIN);
    // The last command is the line that carries on behind the caption.
    EXPECT_EQ(codes.back(), CDrawCmd::DCC_LINE);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CDrawCmd::DCC_CENTER), 0);

    ASSERT_TRUE(m_Doc.GetNumberManager().SetNumber(m_pGarden->GetID(), ntNone, false, 0, 0));
    m_wnd.UpdateAll();
    CSelectorItem& plain = RowOf(pDivider);
    EXPECT_EQ(NumberCell(plain), "");
    // One centre command takes the place of the left-hand layout as soon as the numbering is gone.
    int centres = 0;
    for (const CDrawCmd& cmd : plain.GetDrawCmdArray())
        centres += cmd.cmdCode == CDrawCmd::DCC_CENTER;
    EXPECT_EQ(centres, 1);
}

TEST_F(SelectorLookTest, ANumberingChangeRedrawsTheParentAndEveryRowBelowIt)
{
    const int garden = Row(m_pGarden);
    m_wnd.UpdateAll();
    // Cleared after the full update, so that just the redraws caused by the numbering are
    // compared.
    m_view.m_redraws.clear();
    CNumberManager& numbers = m_Doc.GetNumberManager();
    ASSERT_TRUE(numbers.SetNumber(m_pGarden->GetID(), ntArabic, false, 0, '.'));
    // Garden and its shown rows: Roses, Beds, Tools, Spade.
    const std::vector<std::pair<int, int>> once = {{garden, garden + 4}};
    EXPECT_EQ(m_view.m_redraws, once);
    EXPECT_EQ(NumberCell(RowOf(m_pBeds)), "2.@0");
    m_view.m_redraws.clear();
    ASSERT_TRUE(numbers.SetNumber(m_pGarden->GetID(), ntUpperRoman, false, 0, '.'));
    EXPECT_EQ(m_view.m_redraws, once);
    EXPECT_EQ(NumberCell(RowOf(m_pBeds)), "II.@0");
    m_view.m_redraws.clear();
    ASSERT_TRUE(numbers.SetNumber(m_pGarden->GetID(), ntNone, false, 0, 0));
    EXPECT_EQ(m_view.m_redraws, once);
    EXPECT_EQ(NumberCell(RowOf(m_pBeds)), "");
    EXPECT_FALSE(RowOf(m_pGarden).IsNumbered());
}

TEST_F(SelectorLookTest, HotSpotLabelsAreCutAfterTwentyCharacters)
{
    // Exactly at the limit of 20, so it stays whole. The other caption has 21 characters and keeps
    // 17 of them; with the three dots the label is again 20 long.
    m_pBread->SetCaption("exactly twenty chars");
    m_pBread->SetHotSpot(true);
    CElement* pLong = Add(m_pKitchen, NT_NOTE, "twenty-one characters");
    pLong->SetHotSpot(true);
    m_wnd.RebuildAll(false);
    // The labels are drawn in the parent's row, not in the rows of the marked items.
    CSelectorItem& kitchen = RowOf(m_pKitchen);
    std::vector<std::string> labels;
    for (const CDrawCmd& cmd : kitchen.GetDrawCmdArray())
        if (cmd.cmdCode == CDrawCmd::DCC_HOTSPOT)
            labels.push_back(cmd.GetText());
    EXPECT_EQ(labels, (std::vector<std::string>{"exactly twenty chars", "twenty-one charac..."}));
    ASSERT_EQ(kitchen.GetNHotSpots(), 2);
    const CQBXID own = kitchen.GetNodeID(), other = pLong->GetID();
    CQBXID replacement;
    replacement.Create();
    // Replaces an id among the hot spots. The row's own id differs from the one looked for and
    // must stay.
    kitchen.ReplaceID(other, replacement);
    EXPECT_EQ(kitchen.GetHotspotID(1), replacement);
    EXPECT_EQ(kitchen.GetNodeID(), own);
}

// ---- painting ---------------------------------------------------------------------

TEST_F(SelectorLookTest, OnlyThePaintedWidthIsCopied)
{
    CSelectorItem& row = BareRow(m_pRoses);
    // A row starts at x 1, so a space of 299 ends at 300, which is also the width DrawItem
    // returns.
    row.GetDrawCmdArray().Add(CDrawCmd::DCC_SPACE, 299);
    const COLORREF marker = RGB(1, 2, 3);
    CMemoryTarget target(500, 17, marker);
    EXPECT_EQ(m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 500, 17}, false), 300);
    // The end is exclusive: 299 is the last copied pixel, and 300 still has the marker colour.
    EXPECT_EQ(target.At(299, 5), m_wnd.GetBackgroundColor());
    EXPECT_EQ(target.At(300, 5), marker);
    EXPECT_EQ(row.GetDrawWidth(), 300);
}

TEST_F(SelectorLookTest, IconNumbersOutsideTheStripPaintNothing)
{
    // Icons are numbered from 1 to 144. The numbers just outside, 0 and 145, neither paint nor
    // move the position on, so the row ends at its start, 1; a valid icon takes 17.
    const struct {
        long icon;
        int advance;
    } cases[] = {{0, 0}, {145, 0}, {144, 17}, {1, 17}};
    for (const auto& c : cases) {
        CSelectorItem& row = BareRow(m_pRoses);
        row.GetDrawCmdArray().Add(CDrawCmd::DCC_BITMAP, c.icon);
        CMemoryTarget target(100, 17, RGB(1, 2, 3));
        EXPECT_EQ(m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 100, 17}, false), 1 + c.advance) << c.icon;
    }
    // The last cell's own pixels arrive: the rubber stamp is no blank.
    CSelectorItem& row = BareRow(m_pRoses);
    row.GetDrawCmdArray().Add(CDrawCmd::DCC_BITMAP, 144);
    CMemoryTarget target(100, 17, RGB(1, 2, 3));
    m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 100, 17}, false);
    const std::vector<COLORREF> strip = selectoricons::MakeIconStrip();
    // An icon of 16 in a row of 17: the division rounds down and the icon starts at the top.
    const int top = (17 - 16) / 2;
    int same = 0, opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The strip is one row of 144 icons, so a pixel line has 144 * 16 = 2304 entries. Icon
            // 144 is the last cell, with index 143, and begins at entry 2288 of each line.
            const COLORREF s = strip[static_cast<std::size_t>(y * 144 * 16 + 143 * 16 + x)];
            // Transparent pixels show the row's background and cannot be compared with the strip.
            if (s == selectoricons::kTransparent)
                continue;
            ++opaque;
            same += target.At(1 + x, top + y) == s;
        }
    // Guards the comparison below, which would also hold for a cell without a single opaque pixel.
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(same, opaque);
}

TEST_F(SelectorLookTest, ANegativeLineEndsBeforeTheRowEnd)
{
    CSelectorItem& row = BareRow(m_pRoses);
    row.GetDrawCmdArray().AddColor(RGB(0, 0, 255));
    row.GetDrawCmdArray().Add(CDrawCmd::DCC_LINE, -10, 1);
    CMemoryTarget target(400, 17, RGB(255, 255, 255));
    // A negative length counts back from the row's right end: 400 - 10 gives 390, and the pixel at
    // 389 is the last one drawn.
    EXPECT_EQ(m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 400, 17}, false), 390);
    EXPECT_EQ(target.At(389, 8), RGB(0, 0, 255));
    EXPECT_EQ(row.GetDrawCmdArray()[1].endX, 390);
    // Already past the end: nothing is drawn.
    CSelectorItem& past = BareRow(m_pRoses);
    past.GetDrawCmdArray().Add(CDrawCmd::DCC_SPACE, 395);
    past.GetDrawCmdArray().Add(CDrawCmd::DCC_LINE, -10, 1);
    // The space ends at 1 + 395 = 396, behind the line's end at 390. The position stays at 396 and
    // does not jump back.
    EXPECT_EQ(m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 400, 17}, false), 396);
}

TEST_F(SelectorLookTest, HotSpotTextStandsOutOfItsBox)
{
    const struct {
        COLORREF box;
        COLORREF text;
    } cases[] = {{RGB(255, 255, 255), RGB(0, 0, 0)}, {RGB(0, 0, 128), RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        CSelectorItem& row = BareRow(m_pRoses);
        // The colour set before a hot spot fills its box. The text colour is chosen to contrast
        // with it: black on white, white on dark blue.
        row.GetDrawCmdArray().AddColor(c.box);
        row.GetDrawCmdArray().AddText(CDrawCmd::DCC_HOTSPOT, "HHHH");
        CMemoryTarget target(200, 17, RGB(1, 2, 3));
        m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 200, 17}, false);
        const int end = row.GetDrawCmdArray()[1].endX;
        // Text is smoothed: its pixels near the text colour count.
        auto near = [](COLORREF a, COLORREF b) {
            // Adds up the differences of the three channels. Dark blue and white differ by 255 +
            // 255 + 127 = 637, far above 90, so pixels of the box are not taken for text.
            return std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
                       std::abs(int(GetBValue(a)) - int(GetBValue(b))) <
                   90;
        };
        int textPixels = 0, boxPixels = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 1; x < end; ++x) {
                textPixels += near(target.At(x, y), c.text);
                boxPixels += target.At(x, y) == c.box;
            }
        EXPECT_GT(textPixels, 10) << std::hex << c.box;
        EXPECT_GT(boxPixels, 40) << std::hex << c.box;
    }
}

TEST_F(SelectorLookTest, ASelectedRowHighlightsItsCaptionOnly)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    CSelectorItem& row = RowOf(m_pRoses);
    CMemoryTarget target(400, 17, RGB(255, 255, 255));
    m_wnd.DrawItem(target.dc(), Row(m_pRoses), RECT{0, 0, 400, 17}, true);
    const int start = row.GetCaptionStartPos();
    int end = 0;
    for (const CDrawCmd& cmd : row.GetDrawCmdArray())
        if (cmd.cmdCode == CDrawCmd::DCC_CAPTION_END)
            end = cmd.startX;
    // Makes sure that the samples near both ends are different pixels of a caption with some
    // width.
    ASSERT_GT(end, start + 10);
    ASSERT_TRUE(m_wnd.IsSelected(Row(m_pRoses)));
    // The line one pixel below the top of the centred text, where both the frame's sides and the
    // highlight can be sampled.
    const int mid = (17 - m_wnd.GetCharHeight()) / 2 + 1;
    // Inside the focus frame, which is drawn in the highlight text colour.
    EXPECT_EQ(target.At(start + 1, mid), m_wnd.GetHighlightColor());
    EXPECT_EQ(target.At(end - 2, mid), m_wnd.GetHighlightColor());
    EXPECT_EQ(target.At(start, mid), m_wnd.GetHighlightTextColor());
    // The caption's end is exclusive, so the frame's right side lies at end - 1 and the highlight
    // begins at end - 2.
    EXPECT_EQ(target.At(end - 1, mid), m_wnd.GetHighlightTextColor());
    // The highlight must not spill over into the icons on the left or the empty part of the row on
    // the right.
    EXPECT_NE(target.At(end + 4, mid), m_wnd.GetHighlightColor());
    EXPECT_NE(target.At(start - 3, mid), m_wnd.GetHighlightColor());
    // Another row, not selected, has no highlight.
    CMemoryTarget other(400, 17, RGB(255, 255, 255));
    m_wnd.DrawItem(other.dc(), Row(m_pBread), RECT{0, 0, 400, 17}, false);
    for (int x = 0; x < 400; ++x)
        ASSERT_NE(other.At(x, mid), m_wnd.GetHighlightColor()) << x;
}

// The number is painted in its cell before the caption: text pixels in
// the cell of a numbered row, none there without the numbering.
TEST_F(SelectorLookTest, TheNumberIsPaintedInItsCellBeforeTheCaption)
{
    // Lays out and paints Beds, then counts the pixels in the number cell that differ from the
    // background. The two bounds are written only if the row has such a cell; otherwise the
    // caller's values remain.
    auto cellInk = [this](int& cellLeft, int& cellRight) {
        m_wnd.UpdateAll();
        CSelectorItem& row = RowOf(m_pBeds);
        CMemoryTarget target(400, 17, m_wnd.GetBackgroundColor());
        m_wnd.DrawItem(target.dc(), Row(m_pBeds), RECT {0, 0, 400, 17}, false);
        for (const CDrawCmd& cmd : row.GetDrawCmdArray()) {
            if (cmd.cmdCode == CDrawCmd::DCC_NUMBER_BEGIN) {
                cellLeft = cmd.startX;
                cellRight = cmd.startX + static_cast<int>(cmd.GetValue());
            }
        }
        int ink = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = cellLeft; x < cellRight; ++x)
                ink += target.At(x, y) != m_wnd.GetBackgroundColor();
        return ink;
    };
    ASSERT_TRUE(m_Doc.GetNumberManager().SetNumber(m_pGarden->GetID(), ntUpperRoman, false, 0, '.'));
    int left = -1, right = -1;
    EXPECT_GT(cellInk(left, right), 0);
    ASSERT_GT(right, left);
    EXPECT_LE(right, RowOf(m_pBeds).GetCaptionStartPos());
    ASSERT_TRUE(m_Doc.GetNumberManager().SetNumber(m_pGarden->GetID(), ntNone, false, 0, 0));
    // Starts as an empty range. Just a number cell would widen it, so a count of 0 means that none
    // was found.
    int noLeft = left, noRight = left;
    EXPECT_EQ(cellInk(noLeft, noRight), 0) << "no number cell";
    EXPECT_LT(RowOf(m_pBeds).GetCaptionStartPos(), right) << "the caption moves left again";
}

TEST_F(SelectorLookTest, IconsAreInvertedOnADarkBackground)
{
    const int index = COLOR_WINDOW;
    const COLORREF before = GetSysColor(COLOR_WINDOW);
    const COLORREF dark = RGB(20, 20, 30);
    // The window is created and loads its icons while the background is dark. They stay inverted
    // after the colour is put back, so the choice is not made again at each painting.
    SetSysColors(1, &index, &dark);
    // Declared before the windows that use it, so it is destroyed after them.
    CRecordingRowView view;
    CSelectorWnd wnd(view);
    ASSERT_TRUE(wnd.LoadBitmaps(CSelectorWnd::kIconStripResource));
    SetSysColors(1, &index, &before);
    EXPECT_TRUE(wnd.IconsInverted());
    EXPECT_EQ(wnd.GetIconCount(), 144);
    const std::vector<COLORREF> strip = selectoricons::MakeIconStrip();
    int checked = 0;
    for (int x = 0; x < 144 * 16; x += 7) {
        const COLORREF s = strip[static_cast<std::size_t>(8 * 144 * 16 + x)];
        if (s == selectoricons::kTransparent) {
            // The mask is white where an icon is transparent and black where it has pixels of its
            // own.
            EXPECT_EQ(GetPixel(wnd.GetMaskDC(), x, 8), RGB(255, 255, 255)) << x;
            continue;
        }
        // The exclusive or turns each channel into 255 minus its value: RGB(10, 20, 30) becomes
        // RGB(245, 235, 225).
        EXPECT_EQ(GetPixel(wnd.GetIconDC(), x, 8), s ^ 0xFFFFFF) << x;
        EXPECT_EQ(GetPixel(wnd.GetMaskDC(), x, 8), 0u) << x;
        ++checked;
    }
    // Guards against a line of nothing but transparent pixels, on which no colour would have been
    // compared.
    EXPECT_GT(checked, 50);
    // Loaded after the light colour is back, to show that the inversion comes from the background
    // and not from the strip.
    CSelectorWnd light(view);
    ASSERT_TRUE(light.LoadBitmaps(CSelectorWnd::kIconStripResource));
    EXPECT_FALSE(light.IconsInverted());
}

// ---- icons and tips ------------------------------------------------------------------

TEST_F(SelectorLookTest, IconTips)
{
    const struct {
        int icon;
        const CElement* elem;
        // The tip has to begin with this text; an empty string means that there must be no tip at
        // all. Icon 35 shows that the answer depends on the item as well: the note gets a tip, the
        // topic none.
        const char* begins;
    } cases[] = {
        {4, m_pRoses, "Note: a simple free-form text document."},
        {2, m_pBeds, "Topic: the building block of an outline - a collection of objects. Click on icon to expand"},
        {35, m_pRoses, "Attachment: a File attached to a Note"},
        {35, m_pGarden, ""},
        {143, m_pRoses, ""},
        {144, m_pRoses, ""},
        {32, m_pRoses, ""},
        {1, m_pRoses, ""},
        {124, m_pRoses, "To Do: a task"},
        {31, m_pRoses, "Encrypted: data inside is password protected."},
    };
    for (const auto& c : cases) {
        const std::string tip = m_wnd.GetSelectorIconTip(c.icon, c.elem);
        if (*c.begins == 0)
            EXPECT_EQ(tip, "") << c.icon;
        else
            EXPECT_EQ(tip.rfind(c.begins, 0), 0u) << c.icon << ": " << tip;
    }
    // This sentence stands somewhere inside the tip, so it is searched for and not compared with
    // the beginning.
    EXPECT_NE(m_wnd.GetSelectorIconTip(8, m_pRoses).find("Press the + or - keys to browse through Records."),
              std::string::npos);
}

TEST_F(SelectorLookTest, ReadOnlyTipInsideTheRecycleBin)
{
    m_pRoses->SetReadOnly(true);
    EXPECT_EQ(m_wnd.GetReadOnlyTip(m_pRoses), "Read-Only: check Edit | Selector | Properties | Read-Only");
    // An item that is not read-only gives an empty tip.
    EXPECT_EQ(m_wnd.GetReadOnlyTip(m_pBread), "");
}

TEST_F(SelectorLookTest, ElementIcons)
{
    EXPECT_EQ(m_wnd.GetElementIcon(m_pGarden), 9);
    EXPECT_EQ(m_wnd.GetElementIcon(m_pBeds), 2);
    EXPECT_EQ(m_wnd.GetElementIcon(m_pRoses), 4);
    CElement* pEmpty = Add(m_pRoot, NT_TOPIC, "Empty");
    // A topic without children has an icon of its own, 10, while 9 and 2 stand for open and closed
    // topics that have some.
    EXPECT_EQ(m_wnd.GetElementIcon(pEmpty), 10);
    CElement* pDivider = Add(m_pRoot, NT_DIVIDER, "");
    EXPECT_EQ(m_wnd.GetElementIcon(pDivider), 87);
}

TEST_F(SelectorLookTest, TipsOverIconsAndOfRowsWiderThanTheWindow)
{
    CMemoryTarget target(400, 17, RGB(255, 255, 255));
    // The tip is found from the positions recorded by painting, so the row is drawn before its
    // icon is pointed at.
    m_wnd.DrawItem(target.dc(), Row(m_pBeds), RECT{0, 0, 400, 17}, false);
    const CSelectorItem& beds = *m_wnd.GetItem(Row(m_pBeds));
    const int iconX = beds.GetDrawCmdArray()[1].startX + 3;  // behind the indent
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pBeds), iconX), "");      // tips are off
    m_options.SetFlag("SelectorGroup", "SelectorShowIconTips", true);
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pBeds), iconX).rfind("Topic: the building block", 0), 0u);
    // Over a caption that fits into the window there is no tip, even with the option on.
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pBeds), beds.GetCaptionStartPos() + 5), "");
    // A caption that ends beyond the window shows whole.
    m_pBeds->SetCaption(std::string(80, 'w'));
    m_wnd.UpdateItem(Row(m_pBeds), false);
    // The caption's new end is known only after another painting. It lies beyond the window's
    // width of 400, so pointing at x 300 gives the whole text.
    m_wnd.DrawItem(target.dc(), Row(m_pBeds), RECT{0, 0, 400, 17}, false);
    EXPECT_EQ(m_wnd.GetTipAt(Row(m_pBeds), 300), std::string(80, 'w'));
}
