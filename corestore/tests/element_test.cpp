#include "corestore/kinds/FileNode.h"
#include "corestore/tree/GridHeader.h"
#include "wintools/TextHelpers.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"

#include "corestore/tests/support/LogCapture.h"
#include "platform/wintypes/sysmetrics.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/PropertyProbe.h"
#include "tests/support/testfolders.h"

#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

using testsupport::CPropertyProbe;

class Element : public ModelTest {
protected:
    Element()
    {
        m_pRoot = m_Doc.GetRootElement();
        m_pTopic = Add(m_pRoot, NT_TOPIC, "A");
        m_pNote = Add(m_pTopic, NT_NOTE, "B");
        m_Doc.AddReceiver(&m_Properties);
        ClearEvents();
    }
    ~Element() override { m_Doc.RemoveReceiver(&m_Properties); }

    CElement* m_pRoot;
    CElement* m_pTopic;
    CElement* m_pNote;
    CPropertyProbe m_Properties;
};

TEST_F(Element, ANewItemIsDirtyLoadedWithDefaultColourAndTimes)
{
    CElement* pNew = Make(NT_TOPIC);
    EXPECT_TRUE(pNew->IsDirty());
    EXPECT_TRUE(pNew->IsFullyLoaded());
    EXPECT_EQ(pNew->GetBackgroundIndex(), OC_DEFAULT);
    EXPECT_EQ(pNew->GetTodoLevel(), 0);
    EXPECT_EQ(pNew->GetCreationTime().GetStatus(), COleDateTime::valid);
    EXPECT_GT(pNew->GetCreationTime().m_dt, 0.0);
    EXPECT_EQ(pNew->GetNotEmptyCaption(), "[Topic]");
}

struct ColourCase {
    const char* name;
    COLORREF colour;
    int index;
};

void PrintTo(const ColourCase& c, std::ostream* os)
{
    *os << c.name;
}

const ColourCase kColours[] = {
    {"pureRed", 0x0000FF, 9},
    {"defaultColour", 0xFFFFFFFF, 16},
    {"white", 0xFFFFFF, 15},
    {"nearlyDarkBlue", 0x7F0000, 4},
    {"betweenBlackAndDarkRedTakesTheLower", 0x000040, 0},
    {"lightGrey", 0xC0C0C1, 8},
};

class BackgroundColour : public ModelTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(BackgroundColour, StoresTheNearestPaletteIndex)
{
    CElement* pItem = Add(m_Doc.GetRootElement(), NT_TOPIC, "x");
    pItem->SetDirty(false, false, false);
    bool changed = pItem->SetBackgroundColor(GetParam().colour);
    EXPECT_EQ(pItem->GetBackgroundIndex(), GetParam().index);
    EXPECT_EQ(changed, GetParam().index != 16);
    EXPECT_EQ(pItem->IsDirty(), changed);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundColour, ::testing::ValuesIn(kColours),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Element, DefaultBackgroundFollowsWhetherTheItemIsExpandable)
{
    EXPECT_EQ(m_pTopic->GetBackgroundColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(m_pNote->GetBackgroundColor(), GetSysColor(COLOR_WINDOW));
    m_pNote->SetBackgroundIndex(static_cast<OURCOLOR>(12));
    EXPECT_EQ(m_pNote->GetBackgroundColor(), 0xFF0000u);
}

TEST_F(Element, ThreeFlagsChangedTogetherMakeOneEventInTheFixedOrder)
{
    CElementFlags wanted;
    // A note retains its edit state from the start: that flag stays as it is.
    wanted = static_cast<unsigned long>((CElement::EF_HAS_ATTACHMENTS | CElement::EF_READ_ONLY |
                                         CElement::EF_HOT_SPOT | CElement::EF_RETAIN_EDIT_STATE) & 0xFFFFFF);
    EXPECT_TRUE(m_pNote->SetElementFlags(wanted));
    ASSERT_EQ(m_Properties.events.size(), 1u);
    EXPECT_EQ(m_Properties.events[0].properties, (std::vector<int>{EP_HOT_SPOT, EP_READ_ONLY, EP_HAS_ATTACHMENTS}));
    EXPECT_TRUE(m_pNote->IsHotSpot());
    EXPECT_TRUE(m_pNote->IsReadOnly());
    EXPECT_FALSE(m_pNote->SetElementFlags(wanted));
    EXPECT_EQ(m_Properties.events.size(), 1u);
}

TEST_F(Element, AddingFlagsReportsEveryDifferingFlagAndKeepsOwnOnes)
{
    m_pNote->SetHotSpot(true);
    m_Properties.events.clear();
    CElementFlags given;
    given = static_cast<unsigned long>((CElement::EF_CHECK_MARK | CElement::EF_RETAIN_EDIT_STATE) & 0xFFFFFF);
    EXPECT_TRUE(m_pNote->AddElementFlags(given));
    ASSERT_EQ(m_Properties.events.size(), 1u);
    EXPECT_EQ(m_Properties.events[0].properties, (std::vector<int>{EP_HOT_SPOT, EP_CHECK_MARK}));
    EXPECT_TRUE(m_pNote->IsHotSpot());
    EXPECT_TRUE(m_pNote->IsCheckMark());
}

TEST_F(Element, ANotifyingSetterRaisesOnlyForAChange)
{
    EXPECT_TRUE(m_pNote->SetHotSpot(true));
    EXPECT_FALSE(m_pNote->SetHotSpot(true));
    ASSERT_EQ(m_Properties.events.size(), 1u);
    EXPECT_EQ(m_Properties.events[0].pNode, m_pNote);
    EXPECT_EQ(m_Properties.events[0].properties, (std::vector<int>{EP_HOT_SPOT}));
}

TEST_F(Element, ClearingTheCheckMarkClearsCheckedInOneEvent)
{
    m_pNote->SetCheckMark(true);
    m_pNote->SetChecked(true);
    m_Properties.events.clear();
    EXPECT_TRUE(m_pNote->SetCheckMark(false));
    EXPECT_FALSE(m_pNote->IsChecked());
    ASSERT_EQ(m_Properties.events.size(), 1u);
    EXPECT_EQ(m_Properties.events[0].properties, (std::vector<int>{EP_CHECK_MARK}));
}

TEST_F(Element, LockingCountsOnEveryAncestor)
{
    m_pNote->SetLockedForDelete(true);
    EXPECT_TRUE(m_pTopic->HasLockFromDel());
    EXPECT_TRUE(m_pRoot->HasLockFromDel());
    EXPECT_TRUE(m_pTopic->LockedFromDelete());
    int forAncestors = 0;
    for (const auto& seen : m_Properties.events)
        forAncestors += (seen.pNode == m_pTopic || seen.pNode == m_pRoot) && seen.properties == std::vector<int>{EP_LOCKED_FOR_DELETE};
    EXPECT_EQ(forAncestors, 2);
    m_pNote->SetLockedForDelete(false);
    EXPECT_FALSE(m_pTopic->HasLockFromDel());
    EXPECT_FALSE(m_pRoot->HasLockFromDel());
}

TEST_F(Element, RemovingALockedChildLowersTheCount)
{
    m_pNote->SetLockedForDelete(true);
    m_pTopic->RemoveChild(m_pNote);
    EXPECT_FALSE(m_pTopic->HasLockFromDel());
    EXPECT_FALSE(m_pRoot->HasLockFromDel());
    m_pRoot->AddNode(m_pNote);
    EXPECT_TRUE(m_pRoot->HasLockFromDel());
}

TEST_F(Element, ToDoSummaryFollowsTheHighestChild)
{
    CElement* pOther = Add(m_pTopic, NT_NOTE, "C");
    m_pNote->SetTodoLevel(3);
    pOther->SetTodoLevel(1);
    EXPECT_EQ(m_pTopic->HasTodoLevel(), 3);
    EXPECT_EQ(m_pRoot->HasTodoLevel(), 3);
    m_pTopic->RemoveChild(m_pNote);
    EXPECT_EQ(m_pTopic->HasTodoLevel(), 1);
    EXPECT_EQ(m_pRoot->HasTodoLevel(), 1);
    EXPECT_FALSE(m_pNote->SetTodoLevel(7) && m_pNote->GetTodoLevel() != 3);
    EXPECT_EQ(m_pNote->GetTodoLevel(), 3) << "levels are clamped to 0..3";
}

TEST_F(Element, UnreadItemsAreCountedAbove)
{
    m_pNote->SetBoolProperty(EP_READ, true);
    EXPECT_FALSE(m_pNote->IsWasRead());
    EXPECT_EQ(m_pTopic->GetUnreadMailCount(), 1);
    m_pNote->SetWasRead(true);
    EXPECT_EQ(m_pTopic->GetUnreadMailCount(), 0);
}

TEST_F(Element, DirtyMarkingSetsTheFileMarkOnlyWhenTheItemBecomesDirty)
{
    auto* pFile = static_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "file"));
    CElement* pItem = Add(pFile, NT_NOTE, "x");
    pItem->SetDirty(false, false, false);
    pFile->SetChanged(false);
    pItem->SetDirty(true, false, true);
    EXPECT_TRUE(pItem->IsDirty());
    EXPECT_FALSE(pFile->IsChanged()) << "without new times the mark stays";
    pItem->SetDirty(false, false, false);
    pItem->SetDirty(true, true, true);
    EXPECT_TRUE(pFile->IsChanged());
    pFile->SetChanged(false);
    pItem->SetDirty(true, true, true);
    EXPECT_FALSE(pFile->IsChanged()) << "an item already dirty leaves the mark";
}

TEST_F(Element, TheTextOfAnItemInAnEncryptedDataFileIsNeverTraced)
{
    auto* pFile = static_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "file"));
    CElement* pItem = Add(pFile, NT_TOPIC, "secret");
    const std::string path = testsupport::MakeTempFolder("trace") + "/contents.txt";
    pFile->SetEncrypted(true);
    pItem->TraceContents(path);
    EXPECT_FALSE(testsupport::FileExists(path));
    pFile->SetEncrypted(false);
    pItem->TraceContents(path);
    EXPECT_EQ(testsupport::ReadFile(path), "\tTopic: secret\n\n\n\n");
}

TEST_F(Element, AMoveOutOfAReadOnlyDataFileIsRefusedAndNotTurnedIntoACopy)
{
    CElement* pFile = Add(m_pRoot, NT_FILE, "read-only file");
    CElement* pItem = Add(pFile, NT_TOPIC, "kept");
    pFile->SetReadOnly(true);
    EXPECT_EQ(m_pTopic->AcceptNodeFrom(0, pItem, DROPEFFECT_MOVE, nullptr), nullptr);
    EXPECT_EQ(pItem->GetParent(), pFile);
    EXPECT_EQ(m_pTopic->GetChildrenCount(0), 1);
}

TEST_F(Element, QuietViewChangesLeaveTheItemClean)
{
    m_pNote->SetDirty(false, false, false);
    m_pNote->GetViewData().SetActive(true);
    EXPECT_FALSE(m_pNote->IsDirty());
    m_pNote->GetViewData().SetMaximized(false);
    EXPECT_TRUE(m_pNote->IsDirty());
}

TEST_F(Element, CaptionChangesBecomePropertyEvents)
{
    m_pNote->SetCaption("new");
    ASSERT_FALSE(m_Properties.events.empty());
    EXPECT_EQ(m_Properties.events.back().properties, (std::vector<int>{EP_CAPTION}));
    m_Properties.events.clear();
    CCaptionInfo info = m_pNote->GetCaptionInfo();
    info.SetBold(true);
    info.SetCaptionColor(static_cast<OURCOLOR>(2));
    m_pNote->SetCaptionInfoWithNotify(info);
    // The outer event, which lists what differs, ends after the item's own.
    ASSERT_FALSE(m_Properties.events.empty());
    EXPECT_EQ(m_Properties.events.back().properties, (std::vector<int>{EP_CAPTION_COLOR, EP_CAPTION_BOLD}));
    EXPECT_TRUE(m_pNote->GetCaptionInfo().IsBold());
}

TEST_F(Element, TextExportIndentsChildren)
{
    EXPECT_EQ(m_pTopic->GetAsText(0), "A\r\n\tB\r\n");
}

TEST_F(Element, TextIndentingEndsLinesAtCarriageReturns)
{
    struct CText : public CElement {
        static std::string Indent(const std::string& text, int level) { return GetAsText_Text(text, level); }
    };
    EXPECT_EQ(CText::Indent("a\rb\r\nc\nd", 1), "\ta\r\n\tb\r\n\tc\nd");
    EXPECT_EQ(CText::Indent("", 3), "");
}

TEST_F(Element, ReadOnlyRulesOfTheProperties)
{
    m_pTopic->SetReadOnly(true);
    EXPECT_TRUE(m_pTopic->CanChangeProperty(EP_READ_ONLY)) << "its own flag can be switched off again";
    EXPECT_FALSE(m_pNote->CanChangeProperty(EP_READ_ONLY));
    EXPECT_FALSE(m_pNote->CanChangeProperty(EP_HOT_SPOT));
    EXPECT_STREQ(m_pTopic->CanAccept(NT_NOTE), "Read-Only");
    EXPECT_EQ(m_pNote->GetReadOnly(), m_pTopic);
    m_pNote->SetBoolProperty(EP_HOT_SPOT, true);
    EXPECT_FALSE(m_pNote->IsHotSpot()) << "a refused property is ignored";
    m_Doc.SetReadOnlyMode(true);
    EXPECT_FALSE(m_pTopic->CanChangeProperty(EP_READ_ONLY));
    m_Doc.SetReadOnlyMode(false);
}

TEST_F(Element, ItemsBelowARecycleBinAreReadOnly)
{
    CElement* pBin = Add(m_pRoot, NT_RECYCLE, "Recycle Bin");
    CElement* pTrashed = Add(pBin, NT_TOPIC, "old");
    EXPECT_STREQ(pTrashed->CanAccept(NT_NOTE), "Read-Only");
    EXPECT_TRUE(pTrashed->IsInRecycleBin());
    EXPECT_FALSE(pTrashed->CanBeSentToRecycleBin());
}

TEST_F(Element, ToDoLevelsInARecycleBinCountNowhere)
{
    CElement* pBin = Add(m_pRoot, NT_RECYCLE, "Recycle Bin");
    CElement* pTrashed = Make(NT_TOPIC, "old");
    pTrashed->SetTodoLevel(2);
    pBin->AddNode(pTrashed);
    EXPECT_EQ(pBin->HasTodoLevel(), 0);
    EXPECT_EQ(m_pRoot->HasTodoLevel(), 0);
    CElement* pBelow = Add(pTrashed, NT_NOTE, "below");
    pBelow->SetTodoLevel(3);
    EXPECT_EQ(pTrashed->HasTodoLevel(), 0);
    EXPECT_EQ(m_pRoot->HasTodoLevel(), 0);
    m_pNote->SetTodoLevel(1);
    EXPECT_EQ(m_pRoot->HasTodoLevel(), 1) << "an item outside the bin still counts";
}

struct WebCase {
    const char* name;
    const char* caption;
    const char* address;
};

void PrintTo(const WebCase& c, std::ostream* os)
{
    *os << c.name;
}

const WebCase kWebCases[] = {
    {"bareName", "example", "www.example.com"},
    {"dotCom", "example.com", "www.example.com"},
    {"alreadyWww", "www.example.com", "www.example.com"},
    {"withScheme", "http://host", "http://host"},
    {"otherDomain", "example.org", "example.org"},
    {"empty", "", ""},
};

class WebAddress : public ModelTest, public ::testing::WithParamInterface<WebCase> {};

TEST_P(WebAddress, IsMadeFromTheCaption)
{
    CElement* pItem = Make(NT_TOPIC, GetParam().caption);
    EXPECT_EQ(pItem->GetWebAddressToGo(), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebAddress, ::testing::ValuesIn(kWebCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Element, GridHeaderItemLinesUpTheCells)
{
    CGridHeader header;
    header.AddColumn("one", true);
    header.AddColumn("two", true);
    header.AddColumn("three", true);
    EXPECT_TRUE(m_pTopic->SetGridHeader(header));
    EXPECT_FALSE(m_pTopic->SetGridHeader(header));
    auto* pHeaderItem = static_cast<CGridHeaderNode*>(Make(NT_GRID_HEADER));
    m_pTopic->InsertNode(0, pHeaderItem, 0);
    pHeaderItem->UpdateCaption();
    EXPECT_EQ(pHeaderItem->GetCaption(), "one\ttwo\tthree");
    m_pNote->SetCaption("x");
    EXPECT_EQ(m_pNote->GetDisplayCaption(false), "\t\t\tx");
    Add(m_pTopic, NT_NOTE, "p\tq");
    EXPECT_EQ(pHeaderItem->GetDisplayCaption(false), "one\ttwo\tthree\t< >\t< >");
    EXPECT_TRUE(m_pTopic->IsSelectorGrid());
}

TEST_F(Element, ChangingAColumnMakesTheItemDirtyAndRaisesTheGridProperty)
{
    CGridHeader header;
    header.AddColumn("one", true);
    m_pTopic->SetGridHeader(header);
    m_pTopic->SetDirty(false, false, false);
    m_Properties.events.clear();
    m_pTopic->GetGridHeader().SetColumnMaxWidth(50);
    EXPECT_TRUE(m_pTopic->IsDirty());
    ASSERT_FALSE(m_Properties.events.empty());
    EXPECT_EQ(m_Properties.events.back().properties, (std::vector<int>{EP_GRID_HEADER_CAPTION}));
}

TEST_F(Element, SwappingColumnsExchangesThemOnceAndAMissingNameChangesNothing)
{
    CGridHeader header;
    header.AddColumn("one", true);
    header.AddColumn("two", false);
    header.AddColumn("three", true);
    m_pTopic->SetGridHeader(header);
    CGridHeader& own = m_pTopic->GetGridHeader();
    m_Properties.events.clear();
    EXPECT_FALSE(own.SwapColumns("one", "Two")) << "names compare with their case";
    EXPECT_TRUE(m_Properties.events.empty());
    EXPECT_TRUE(own.SwapColumns("one", "two"));
    EXPECT_EQ(m_Properties.events.size(), 1u) << "one report for the whole exchange";
    std::vector<std::pair<std::string, bool>> columns;
    for (const CGridColumn& column : own.GetColumns())
        columns.emplace_back(column.GetName(), column.IsVisible());
    EXPECT_EQ(columns, (std::vector<std::pair<std::string, bool>> {{"two", false}, {"one", true}, {"three", true}}));
    EXPECT_EQ(own.GetTotalSize(), 3);
    EXPECT_EQ(own.GetVisibleSize(), 2);
}

TEST_F(Element, TheDefaultEMailHeaderReplacesTheColumns)
{
    CGridHeader header;
    header.AddColumn("mine", true);
    header.CreateDefaultEMailGridHeader(false);
    ASSERT_EQ(header.GetTotalSize(), EMF_Last);
    EXPECT_EQ(header.GetColumns().front().GetName(), GetEMailFieldName(0));
    EXPECT_EQ(header.GetColumns().back().GetName(), GetEMailFieldName(EMF_Last - 1));
}

TEST_F(Element, AHeaderItemFindsItsParentsHeaderAndItsOwner)
{
    auto* pHeaderItem = static_cast<CGridHeaderNode*>(Make(NT_GRID_HEADER));
    EXPECT_EQ(pHeaderItem->GetOwnerGridHeader(), nullptr);
    EXPECT_EQ(pHeaderItem->GetHeaderOwner(), nullptr);
    m_pTopic->InsertNode(0, pHeaderItem, 0);
    EXPECT_EQ(pHeaderItem->GetOwnerGridHeader(), &m_pTopic->GetGridHeader());
    pHeaderItem->SetGridOwnerId(m_pNote->GetID());
    EXPECT_EQ(pHeaderItem->GetHeaderOwner(), m_pNote);
}

TEST_F(Element, AnItemWithoutHeaderGetsAnEmptyOne)
{
    CGridHeader& header = m_pNote->GetGridHeader();
    EXPECT_EQ(header.GetColumnMaxWidth(), 100);
    EXPECT_TRUE(header.empty());
}

TEST_F(Element, ItemInformationListsItsLines)
{
    std::string info = m_pTopic->GetItemInfo();
    EXPECT_EQ(info.rfind("Caption: A\r\n\r\nType: Topic\r\nLocation: \r\n", 0), 0u) << info;
    EXPECT_NE(info.find("\r\nContains: 1 item\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Created: "), std::string::npos);
    std::string rootInfo = m_pRoot->GetItemInfo();
    EXPECT_NE(rootInfo.find("Location: Overview\r\n"), std::string::npos);
    EXPECT_NE(rootInfo.find("Contains: 2 items\r\n"), std::string::npos) << rootInfo;
}

TEST_F(Element, ACreationTimeOfZeroIsNotShown)
{
    m_pNote->SetCreationTime(COleDateTime(0.0));
    std::string info = m_pNote->GetItemInfo();
    EXPECT_EQ(info.find("Created: "), std::string::npos);
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    m_pNote->SetCreationTime(invalid);
    EXPECT_NE(m_pNote->GetItemInfo().find("Created: "), std::string::npos);
}

TEST_F(Element, ACopyHasFreshTimesAndCountersButTheSameFlags)
{
    m_pTopic->SetHotSpot(true);
    m_pNote->SetLockedForDelete(true);
    m_pTopic->SetCreationTime(COleDateTime(1000.0));
    CNode* pCopy = m_pTopic->Duplicate();
    auto* pElement = dynamic_cast<CElement*>(pCopy);
    ASSERT_NE(pElement, nullptr);
    EXPECT_TRUE(pElement->IsHotSpot());
    EXPECT_FALSE(pElement->HasLockFromDel());
    EXPECT_NE(pElement->GetCreationTime().m_dt, 1000.0);
    EXPECT_EQ(pElement->GetChildrenCount(), 0);
    delete pCopy;
}

// A file item of a file manager renamed on disk: done, refused by the disk,
// or refused because another file has the name.
class FileItemRename : public ModelTest {
protected:
    FileItemRename() : m_Folder(testsupport::MakeTempFolder("files"))
    {
        CElement* pManager = Add(m_Doc.GetRootElement(), NT_FILE_MANAGER, "files");
        m_pItem = Add(pManager, NT_TOPIC, "a.txt");
        m_Path = m_Folder + "/a.txt";
        testsupport::WriteFile(m_Path, "a");
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
    CElement* m_pItem = nullptr;
};

TEST_F(FileItemRename, MovesTheFileAndTheItemsPath)
{
    ASSERT_TRUE(m_pItem->IsInsideFileManager());
    std::string path = m_Path;
    ASSERT_TRUE(m_pItem->Rename("b.txt", path));
    EXPECT_EQ(path, m_Folder + "/b.txt");
    EXPECT_EQ(testsupport::ListFolder(m_Folder), std::set<std::string>{"b.txt"});
}

TEST_F(FileItemRename, AnotherFileOfTheNameIsNeverReplaced)
{
    testsupport::WriteFile(m_Folder + "/b.txt", "b");
    std::string path = m_Path;
    EXPECT_FALSE(m_pItem->Rename("b.txt", path));
    EXPECT_EQ(path, m_Path);
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/a.txt"), "a");
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/b.txt"), "b");
}

TEST_F(FileItemRename, ARenameTheDiskRefusesKeepsThePath)
{
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::Once, testsupport::EFileStep::Rename);
    std::string path = m_Path;
    {
        testsupport::CInstalledFileSystem installed(fs);
        EXPECT_FALSE(m_pItem->Rename("b.txt", path));
    }
    EXPECT_EQ(fs.GetFailures(), 1);
    EXPECT_EQ(path, m_Path);
    EXPECT_EQ(testsupport::ListFolder(m_Folder), std::set<std::string>{"a.txt"});
}

}  // namespace
