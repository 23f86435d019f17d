#include "corestore/tree/GeneralViewData.h"
#include "foundation/QBXException.h"
#include "corestore/tree/NodePath.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/wintypes/sysmetrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testsupport::ModelTest;

// The record a value writes through a stream helper.
template <class TSave>
std::vector<BYTE> Record(TSave save)
{
    // Each call has its own empty stream, so the bytes are those of this one save.
    CQBXStreamHelper sh(nullptr, testsupport::NewMemoryStream());
    save(sh);
    return testsupport::BytesOf(sh.GetStream());
}

TEST(GeneralViewData, DefaultsAreMaximizedWithTheRuler)
{
    CGeneralViewData view;
    // 66 is 64 + 2, two flags on and all others off.
    EXPECT_EQ(view.GetFlags(), 66u);
    EXPECT_TRUE(view.IsMaximized());
    EXPECT_TRUE(view.IsRulerVisible());
    EXPECT_TRUE(view.IsDefault());
}

TEST(GeneralViewData, ARectangleAloneIsWrittenInTwentyTwoBytes)
{
    SetDialogBaseUnits(4, 8);   // one pixel is one dialog unit
    CGeneralViewData view;
    view.SetWindowRect(RECT {10, 20, 110, 220});
    std::vector<BYTE> record = Record([&](CQBXStreamHelper& sh) { view.Save(sh, 1104); });
    // Two bytes, then the flags in four, then four numbers of four bytes: 2 + 4 + 16 = 22. All are
    // little-endian, so the flags start at byte 2, left at 6 and top at 10.
    ASSERT_EQ(record.size(), 22u);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[1], 0);
    EXPECT_EQ(record[2], 66);
    EXPECT_EQ(record[6], 10);
    EXPECT_EQ(record[10], 20);

    CGeneralViewData read;
    CQBXStreamHelper sh(nullptr, testsupport::MemoryStreamOf(record));
    read.Load(sh, 1104);
    // Loading must use up the record exactly, or whatever follows it in a stream would be read
    // from the wrong place.
    EXPECT_EQ(sh.GetPos(), 22u);
    RECT rect;
    read.GetWindowRect(rect);
    EXPECT_EQ(rect, (RECT {10, 20, 110, 220}));
    // The units outlast this test, so they are put back for the next one.
    SetDialogBaseUnits(8, 16);
}

TEST(GeneralViewData, AShortRecordChangesNothing)
{
    CGeneralViewData view;
    // Something other than the defaults is stored, so a partial load would show in IsDefault().
    view.SetViewOrg(POINT {40, 80});
    std::vector<BYTE> record = Record([&](CQBXStreamHelper& sh) { view.Save(sh, 1104); });
    // Only the last byte is missing. The fields before it can all be read, and still none may
    // reach the object.
    record.pop_back();
    CGeneralViewData read;
    CQBXStreamHelper sh(nullptr, testsupport::MemoryStreamOf(record));
    EXPECT_THROW(read.Load(sh, 1104), CQBXException);
    EXPECT_TRUE(read.IsDefault());
}

TEST(GeneralViewData, MaximizedWindowsCompareWithoutTheirRectangles)
{
    SetDialogBaseUnits(4, 8);
    CGeneralViewData a, b;
    a.SetWindowRect(RECT {0, 0, 10, 10});
    b.SetWindowRect(RECT {5, 5, 50, 50});
    // Both are maximized by default, and then their different rectangles do not count.
    EXPECT_TRUE(a == b);
    a.SetMaximized(false);
    b.SetMaximized(false);
    EXPECT_FALSE(a == b);
    SetDialogBaseUnits(8, 16);
}

TEST(GeneralViewData, PinUpRectangleIsWidenedByItsFrame)
{
    SetDialogBaseUnits(4, 8);
    CGeneralViewData view;
    view.SetPinupWindowRect(RECT {100, 100, 200, 200});
    RECT rect;
    view.GetPinupWindowRect(rect);
    // The frame adds 4 on the left, right and bottom and 25 on top: 100 - 4 = 96, 100 - 25 = 75,
    // 200 + 4 = 204.
    EXPECT_EQ(rect, (RECT {96, 75, 204, 204}));
    view.GetPinupBarRect(rect);
    EXPECT_EQ(rect, (RECT {100, 100, 200, 200})) << "the window's own rectangle again";
    CGeneralViewData unset;
    unset.GetPinupBarRect(rect);
    // The frame must not be taken off a rectangle that was never stored, which would give numbers
    // other than zero.
    EXPECT_EQ(rect, (RECT {0, 0, 0, 0})) << "nothing stored stays nothing";
    SetDialogBaseUnits(8, 16);
}

class ViewDataOfAnItem : public ModelTest {};

TEST_F(ViewDataOfAnItem, NotesTakeTheRulerFromTheOptions)
{
    testsupport::CFakeOptions options;
    options.SetFlag("EditorGroup", "ShowRuler", false);
    m_Doc.SetOptions(&options);
    // A new note is made after each change of the option, so it shows the value set just before.
    EXPECT_FALSE(Make(NT_NOTE)->GetViewData().IsRulerVisible());
    options.SetFlag("EditorGroup", "ShowRuler", true);
    EXPECT_TRUE(Make(NT_NOTE)->GetViewData().IsRulerVisible());
    EXPECT_TRUE(Make(NT_TOPIC)->GetViewData().IsRulerVisible()) << "other kinds keep the default";
    // The document outlives the local options, so the pointer is taken back before they go; it
    // also sets up the next check.
    m_Doc.SetOptions(nullptr);
    testsupport::CLogCapture log;
    Make(NT_NOTE);
    // Without options a note can still be made; the lack is only logged as an assertion.
    EXPECT_TRUE(log.HasAssertion("pOptions"));
}

// The view data an item is made without reads as the defaults; once set it
// is the item's own: a duplicate takes a copy that it alone changes.
TEST_F(ViewDataOfAnItem, TheDefaultsUntilSetThenTheItemsOwnAndCopiedWithIt)
{
    CElement* pItem = Make(NT_TOPIC);
    // Reads go through the const reference, so that they use the const access and do not count as
    // the item asking for data to change.
    const CElement& item = *pItem;
    EXPECT_TRUE(item.GetViewData().IsDefault());
    EXPECT_FALSE(item.IsPinupMode());
    pItem->GetViewData().SetPinupMode(true, 7);
    EXPECT_TRUE(item.IsPinupMode());
    EXPECT_EQ(item.GetViewData().GetPinupBarId(), 7u);
    EXPECT_EQ(pItem->GetViewData().GetOwner(), pItem);
    // The duplicate is in no tree, so the test owns it and frees it.
    std::unique_ptr<CNode> pCopy(pItem->Duplicate());
    auto* pElement = dynamic_cast<CElement*>(pCopy.get());
    ASSERT_NE(pElement, nullptr);
    EXPECT_TRUE(pElement->IsPinupMode());
    // The copied data must name the copy as its owner, not the item it was copied from.
    EXPECT_EQ(pElement->GetViewData().GetOwner(), pElement);
    pElement->GetViewData().SetPinupMode(false, 0);
    EXPECT_TRUE(item.IsPinupMode()) << "the original keeps its own";
    EXPECT_TRUE(dynamic_cast<const CElement*>(Make(NT_TOPIC))->GetViewData().IsDefault())
        << "another item is not touched";
}

TEST(FakeOptions, AnswersWhatItHoldsAndNothingElse)
{
    testsupport::CFakeOptions options;
    options.SetNumber("SavingGroup", "NumberOfBaks", 3);
    options.SetText("SavingGroup", "SeriesBackupPath", "/backups");
    options.SetCommandText(40112, "Date");
    // Questions are asked through the base class, as the code that uses options would ask them.
    CQBXOptions& seen = options;
    EXPECT_EQ(seen.GetNumber("SavingGroup", "NumberOfBaks"), 3);
    // A number that is not held reads as 0, while a missing text is told by the return value.
    EXPECT_EQ(seen.GetNumber("SavingGroup", "Other"), 0);
    std::string text;
    EXPECT_TRUE(seen.GetText("SavingGroup", "SeriesBackupPath", text));
    EXPECT_EQ(text, "/backups");
    EXPECT_FALSE(seen.GetText("SavingGroup", "Missing", text));
    EXPECT_EQ(seen.GetCommandText(40112), "Date");
    LOGFONTA font {};
    font.lfHeight = -13;
    options.SetNoteFont(font);
    LOGFONTA out {};
    seen.GetDefaultNoteFont(out);
    EXPECT_EQ(out.lfHeight, -13);
}

TEST(NodePath, AStoredChainLoadsAsAPathToItsLast)
{
    CQBXID a, b, c;
    a.Create();
    b.Create();
    c.Create();
    std::vector<BYTE> record;
    CNodePath three;
    // Older files: count 3 and the chain from the root down.
    for (int i = 0; i < 4; ++i)
        record.push_back(i == 0 ? 3 : 0);
    // The record is 4 + 3 * 16 = 52 bytes, with c as the last in the chain and so the target.
    for (const CQBXID& id : {a, b, c}) {
        BYTE bytes[16];
        id.GetGuid().ToBytes(bytes);
        record.insert(record.end(), bytes, bytes + 16);
    }
    CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf(record));
    in >> three;
    EXPECT_EQ(three.GetTargetNodeID(), c);
    std::vector<BYTE> saved = Record([&](CQBXStreamHelper& sh) { sh << three; });
    // Saved again it is a count and a single ID, 4 + 16 bytes: the chain above the target is not
    // written back.
    EXPECT_EQ(saved.size(), 20u);
    CNodePath back;
    CQBXStreamHelper again(nullptr, testsupport::MemoryStreamOf(saved));
    again >> back;
    // Equal, although one was loaded from three IDs and the other from one.
    EXPECT_EQ(back, three);
}

TEST(NodePath, ACountBeyondTheRecordIsRefused)
{
    // The count reads as 2147483647 and no ID follows it. It must be refused with the path left
    // empty.
    std::vector<BYTE> record = {0xFF, 0xFF, 0xFF, 0x7F};
    CNodePath path;
    CQBXStreamHelper sh(nullptr, testsupport::MemoryStreamOf(record));
    EXPECT_THROW(path.Load(sh), CQBXException);
    EXPECT_FALSE(path.IsValid());
}

TEST_F(ViewDataOfAnItem, PathsThatLostTheirItemAreTruncated)
{
    CElement* pItem = Add(m_Doc.GetRootElement(), NT_TOPIC, "t");
    CNodePath path(pItem);
    // The result tells whether something was cut; with the item still in the document nothing is.
    EXPECT_FALSE(path.TruncateToValid(&m_Doc));
    m_Doc.DeleteNode(pItem->GetID(), false, true, static_cast<Undo::UndoAction>(0));
    EXPECT_TRUE(path.TruncateToValid(&m_Doc));
    EXPECT_FALSE(path.IsValid());
    // An empty path has no target to replace, so this is refused and the path still prints as
    // nothing.
    EXPECT_FALSE(path.ReplaceTargetNodeID(CQBXID()));
    EXPECT_EQ(path.ToString(), "");
}

}  // namespace
