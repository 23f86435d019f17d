// Recycle bins: deleting into a new bin, the records of an item's former
// place, putting items back, and the emptying of old items by the options'
// days on the manual clock.
#include "corestore/kinds/RecycleBinNode.h"

#include "corestore/datafile/QBXStreamHelper.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"
#include "platform/wintypes/clock.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr auto kNoUndo = static_cast<Undo::UndoAction>(0);
// The 64-bit factor matters: 300 days are 25,920,000,000 ms, more than 32 bits hold.
constexpr std::uint64_t kDayMs = 24ull * 3600 * 1000;

// A document with fake options and a clock that stands still until a test advances it, so deletion
// times can be compared exactly.
class RecycleBin : public testsupport::ModelTest {
protected:
    RecycleBin() : m_pRoot(m_Doc.GetRootElement()) { m_Doc.SetOptions(&m_Options); }
    // The options are a member of this class and are destroyed before the base class with the
    // document, so the document must let go of them first.
    ~RecycleBin() override { m_Doc.SetOptions(nullptr); }

    // Looks for the bin without making one, so the answer is null while there is none.
    CRecycleBinNode* ActiveBin() { return m_Doc.GetDeletionMgr()->GetActiveRecycleBin(false); }
    // With the third argument false the item goes to a bin if it can.
    // RestoringAnItemWhoseParentIsGone passes true there, to have the topic gone at once.
    bool Recycle(CNode* pNode) { return m_Doc.DeleteNode(pNode->GetID(), false, false, kNoUndo); }
    bool Exists(const CQBXID& id) { return m_Doc.GetNodeByID(id, false, true) != nullptr; }

    wintypes::CScopedManualClock m_Clock;
    testsupport::CFakeOptions m_Options;
    CElement* m_pRoot;
};

TEST_F(RecycleBin, DeletingMakesTheFirstBinAsTheRootsFirstChildWithLinksUpTheTree)
{
    CElement* pTop = Add(m_pRoot, NT_TOPIC, "Garden");
    // Stands before the note, so that the recorded index is 1 and can't be mistaken for a default
    // of 0.
    Add(pTop, NT_NOTE, "first");
    CElement* pNote = Add(pTop, NT_NOTE, "Roses");
    // The item is moved, not copied, so pNote can still be used afterwards.
    ASSERT_TRUE(Recycle(pNote));

    CRecycleBinNode* pBin = ActiveBin();
    ASSERT_NE(pBin, nullptr);
    EXPECT_EQ(m_pRoot->GetNode(0), pBin);
    EXPECT_EQ(pBin->GetCaption(), "Recycle Bin 1");
    EXPECT_EQ(pNote->GetParent(), pBin);
    EXPECT_EQ(pTop->GetChildrenCount(), 1);

    // Link 0: where the note stood in its topic; link 1: the topic's place in
    // the root, which as a root is named by no identifier.
    ASSERT_EQ(pBin->GetRecycleInfoSize(pNote->GetID()), 2);
    CQBXID parent;
    long nIndex = -1;
    std::string caption;
    ASSERT_TRUE(pBin->GetRecycleParams(pNote->GetID(), 0, parent, nIndex, caption));
    EXPECT_EQ(parent, pTop->GetID());
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(caption, "Garden");
    ASSERT_TRUE(pBin->GetRecycleParams(pNote->GetID(), 1, parent, nIndex, caption));
    EXPECT_TRUE(parent.IsNull());
    EXPECT_EQ(nIndex, 1) << "behind the bin made before the record";
    EXPECT_EQ(caption, "");
    // There is one link for each level up to the root, here two, and asking for one more answers
    // false.
    EXPECT_FALSE(pBin->GetRecycleParams(pNote->GetID(), 2, parent, nIndex, caption));

    // The next deletion uses the same bin.
    ASSERT_TRUE(Recycle(pTop));
    EXPECT_EQ(pTop->GetParent(), pBin);
    EXPECT_EQ(m_Doc.GetDeletionMgr()->GetRecycleBins().size(), 1u);
}

TEST_F(RecycleBin, AnItemInABinOrABinGoesForGood)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    // Taken now, since the nodes can't be asked for them once they are deleted.
    const CQBXID topicID = pTopic->GetID(), noteID = pNote->GetID();
    ASSERT_TRUE(Recycle(pTopic));
    CRecycleBinNode* pBin = ActiveBin();
    ASSERT_NE(pBin, nullptr);
    // The same arguments as in Recycle. What makes the deletion final is the place: the note lies
    // in a topic that is in a bin.
    ASSERT_TRUE(m_Doc.DeleteNode(noteID, false, false, kNoUndo));
    EXPECT_FALSE(Exists(noteID));
    EXPECT_TRUE(Exists(topicID));

    const CQBXID binID = pBin->GetID();
    // The bin itself goes for good and takes the topic in it along.
    ASSERT_TRUE(m_Doc.DeleteNode(binID, false, false, kNoUndo));
    EXPECT_FALSE(Exists(binID));
    EXPECT_FALSE(Exists(topicID));
    EXPECT_EQ(ActiveBin(), nullptr) << "the active bin left the tree";
    EXPECT_EQ(m_pRoot->GetChildrenCount(), 0);

    // The next deletion makes a new bin.
    CElement* pOther = Add(m_pRoot, NT_TOPIC, "o");
    ASSERT_TRUE(Recycle(pOther));
    ASSERT_NE(ActiveBin(), nullptr);
    // The number starts at 1 again, since the earlier bin is gone.
    EXPECT_EQ(ActiveBin()->GetCaption(), "Recycle Bin 1");
}

TEST_F(RecycleBin, RestoringPutsTheItemBackAndDropsItsRecord)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    // The neighbours before and after make the old place, index 1, differ from both the front and
    // the end.
    Add(pTopic, NT_NOTE, "a");
    CElement* pNote = Add(pTopic, NT_NOTE, "b");
    Add(pTopic, NT_NOTE, "c");
    ASSERT_TRUE(Recycle(pNote));
    CRecycleBinNode* pBin = ActiveBin();
    ASSERT_NE(pBin, nullptr);

    EXPECT_EQ(pBin->RestoreNode(pNote->GetID()), pNote);
    EXPECT_EQ(pNote->GetParent(), pTopic);
    EXPECT_EQ(pTopic->GetIndexOf(*pNote), 1);
    EXPECT_EQ(pBin->GetRecycleInfoSize(pNote->GetID()), 0);
    // The entry itself must be gone, not just its links, or the map would grow with each restored
    // item.
    EXPECT_TRUE(pBin->GetRecycleMap().empty());
    EXPECT_EQ(pBin->RestoreNode(pNote->GetID()), nullptr) << "no longer in the bin";
}

TEST_F(RecycleBin, RestoringAnItemWhoseParentIsGoneGoesUnderTheRoot)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    ASSERT_TRUE(Recycle(pNote));
    CRecycleBinNode* pBin = ActiveBin();
    // Removes the topic outright, so the parent named in the note's record can't be found any
    // more.
    ASSERT_TRUE(m_Doc.DeleteNode(pTopic->GetID(), false, true, kNoUndo));

    EXPECT_EQ(pBin->RestoreNode(pNote->GetID()), pNote);
    // Link 0 leads to nothing, so the item falls back to the root, and its record is dropped as
    // after a normal restore.
    EXPECT_EQ(pNote->GetParent(), m_pRoot);
    EXPECT_EQ(pBin->GetRecycleInfoSize(pNote->GetID()), 0);
}

TEST_F(RecycleBin, RestoringAnItemWhoseParentIsInABinGoesUnderTheRoot)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    ASSERT_TRUE(Recycle(pNote));
    // The topic still exists, but it is in the bin now. Putting the note back into it would leave
    // the note deleted, so the root takes it.
    ASSERT_TRUE(Recycle(pTopic));
    EXPECT_EQ(ActiveBin()->RestoreNode(pNote->GetID()), pNote);
    EXPECT_EQ(pNote->GetParent(), m_pRoot);
}

TEST_F(RecycleBin, AReadOnlyRootWithoutABinKeepsTheItemAndAnswersFalse)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    // The first bin has to become a child of the root, which a read-only root doesn't allow. The
    // deletion must then fail as a whole: the item is not deleted for good instead, and no bin is
    // left on the list.
    m_pRoot->SetReadOnly(true);
    EXPECT_FALSE(Recycle(pTopic));
    EXPECT_EQ(pTopic->GetParent(), m_pRoot);
    EXPECT_EQ(m_Doc.GetDeletionMgr()->GetRecycleBins().size(), 0u);
}

TEST_F(RecycleBin, DeletingManyIsFalseWhenOneItemStays)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    CElement* pBase = Add(m_pRoot, NT_DATABASE, "db");
    CElement* pRecord = Add(pBase, NT_DB_RECORD, "r");   // no bin takes a record
    CNodeVector items;
    items.push_back(pTopic);
    items.push_back(pRecord);
    // False means that not all items went. What could be moved stays moved: the topic is in the
    // bin although the record stayed in its database.
    EXPECT_FALSE(m_Doc.DeleteNodes(&items, false, false, kNoUndo, false));
    EXPECT_EQ(pRecord->GetParent(), pBase);
    ASSERT_NE(ActiveBin(), nullptr);
    EXPECT_EQ(pTopic->GetParent(), ActiveBin());
}

// Ctrl and Up on the row under the bin puts the item after the bin, through
// the bin's row: that is no deletion. It was recorded as one, and the item's
// real deletion later asserted "result.second" and kept the stale record.
TEST_F(RecycleBin, AnItemPutBesideTheBinIsNoDeletionAndItsLaterDeletionIsRecordedOnce)
{
    ASSERT_TRUE(Recycle(Add(m_pRoot, NT_NOTE, "first")));
    CRecycleBinNode* pBin = ActiveBin();
    ASSERT_NE(pBin, nullptr);
    CElement* pMoved = Add(m_pRoot, NT_NOTE, "moved");
    // Position 0 on the bin places the item beside it. The bin is the root's child 0, so the item
    // lands at index 1, and being under the root it must get no record.
    ASSERT_EQ(pBin->AcceptNode(pMoved, static_cast<InsertPos>(0), DROPEFFECT_MOVE, nullptr), pMoved);
    EXPECT_EQ(pMoved->GetParent(), m_pRoot);
    EXPECT_EQ(m_pRoot->GetIndexOf(*pMoved), 1);
    EXPECT_EQ(pBin->GetRecycleInfoSize(pMoved->GetID()), 0);

    ASSERT_TRUE(Recycle(pMoved));
    EXPECT_EQ(pMoved->GetParent(), pBin);
    // One link, because the item stood directly under the root. A record left from the earlier
    // move would show here.
    EXPECT_EQ(pBin->GetRecycleInfoSize(pMoved->GetID()), 1);
}

// A topic holding the active bin (moved or pasted there) was refused by the
// bin, "into itself": Delete did nothing. It goes into a bin outside it, or
// a new one, which stays active since the old bin is now in a bin.
struct HoldingCase {
    const char* name;
    bool otherBin;   // a bin at the root besides the one in the topic
};

// Takes the fixture's helpers and adds the parameter to them.
class DeletingATopicHoldingTheActiveBin : public RecycleBin, public ::testing::WithParamInterface<HoldingCase> {};

TEST_P(DeletingATopicHoldingTheActiveBin, PutsItIntoABinOutsideIt)
{
    // Added before the topic and not made active, so the deletion has to find it by itself.
    CElement* pOther = GetParam().otherBin ? Add(m_pRoot, NT_RECYCLE, "Recycle Bin") : nullptr;
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Garden");
    CElement* pNote = Add(pTopic, NT_NOTE, "Beet");
    auto* pInner = dynamic_cast<CRecycleBinNode*>(Add(pTopic, NT_RECYCLE, "Recycle Bin 1"));
    ASSERT_NE(pInner, nullptr);
    // Set by hand to reach the starting point: the active bin is a descendant of the item about to
    // be deleted.
    m_Doc.GetDeletionMgr()->SetActiveRecycleBin(pInner);

    ASSERT_TRUE(Recycle(pTopic));
    CRecycleBinNode* pBin = ActiveBin();
    ASSERT_NE(pBin, nullptr);
    EXPECT_NE(pBin, pInner);
    EXPECT_EQ(pTopic->GetParent(), pBin);
    EXPECT_EQ(pInner->GetParent(), pTopic);
    EXPECT_EQ(pBin->GetRecycleInfoSize(pTopic->GetID()), 1);
    // An outside bin at the root is used if there is one. Otherwise a new one is made as the
    // root's first child.
    if (pOther)
        EXPECT_EQ(pBin, pOther);
    else
        EXPECT_EQ(m_pRoot->GetNode(0), pBin);
    // The outside bin alone is left at the root, so no second bin was made beside it.
    EXPECT_EQ(m_pRoot->GetChildrenCount(), 1);

    // Later deletions go there too, not into the bin that now lies in a bin.
    CElement* pLater = Add(m_pRoot, NT_NOTE, "Plan");
    ASSERT_TRUE(Recycle(pLater));
    EXPECT_EQ(pLater->GetParent(), pBin);
    EXPECT_EQ(pNote->GetParent(), pTopic);
}

INSTANTIATE_TEST_SUITE_P(Bins, DeletingATopicHoldingTheActiveBin,
                         ::testing::Values(HoldingCase{"NoOtherBin", false}, HoldingCase{"AnotherBinAtTheRoot", true}),
                         RowName<HoldingCase>);

// --- Where an accepted item goes -------------------------------------------------------

struct PlaceCase {
    const char* name;
    // A name instead of a pointer, since the nodes don't exist until the test builds its tree.
    const char* target;   // "topic" or "child" (the topic's first child)
    InsertPos pos;
    const char* parent;   // "root", "topic" or "spot" (the topic's hot-spot child)
    int index;
};

class AcceptPlace : public RecycleBin, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(AcceptPlace, FollowsThePosition)
{
    const PlaceCase& row = GetParam();
    // The root then holds before, topic, after and moved at 0 to 3, and the topic holds child at 0
    // and spot at 1. The moved note starts behind all the others, so taking it out shifts no
    // expected index.
    Add(m_pRoot, NT_TOPIC, "before");
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "topic");
    Add(m_pRoot, NT_TOPIC, "after");
    CElement* pChild = Add(pTopic, NT_TOPIC, "child");
    CElement* pSpot = Add(pTopic, NT_TOPIC, "spot");
    pSpot->SetHotSpot(true);
    // Gives the hot-spot child something inside, so that index 0 there means in front of it and
    // not just into an empty topic.
    Add(pSpot, NT_NOTE, "in the spot");
    CElement* pMoved = Add(m_pRoot, NT_NOTE, "moved");
    CElement* pTarget = std::string(row.target) == "topic" ? pTopic : pChild;
    testsupport::CLogCapture log;
    ASSERT_EQ(pTarget->AcceptNode(pMoved, row.pos, DROPEFFECT_MOVE, nullptr), pMoved);
    const std::string parent = row.parent;
    CElement* pExpected = parent == "root" ? m_pRoot : parent == "topic" ? pTopic : pSpot;
    EXPECT_EQ(pMoved->GetParent(), pExpected);
    EXPECT_EQ(pExpected->GetIndexOf(*pMoved), row.index);
}

// The number in the low bits is counted from 1. IP_HOT_SPOT | 1 is the first hot-spot child,
// IP_AFTER | 1 goes behind the target itself, and IP_AFTER | 2 behind its parent: from child that
// is behind topic, at index 2 of the root. IP_AT_END gives 2, behind child and spot.
INSTANTIATE_TEST_SUITE_P(
    Rows, AcceptPlace,
    ::testing::Values(PlaceCase {"HotSpotBitAloneIsTheFirstChild", "topic", IP_HOT_SPOT, "topic", 0},
                      PlaceCase {"NthHotSpotChild", "topic", IP_HOT_SPOT | 1, "spot", 0},
                      PlaceCase {"AtTheEnd", "topic", IP_AT_END, "topic", 2},
                      PlaceCase {"AfterTheItem", "topic", IP_AFTER | 1, "root", 2},
                      PlaceCase {"AfterTheParentOneLevelUp", "child", IP_AFTER | 2, "root", 2},
                      PlaceCase {"LevelsUpThenAfter", "child", IP_LEVELS_UP | 2, "root", 2},
                      PlaceCase {"PlainPositionGoesAfterWhileNothingIsExpanded", "topic", 0, "root", 2}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// --- Emptying ---------------------------------------------------------------------------

struct AgeCase {
    const char* name;
    bool bOn;
    long nDays;
    std::uint64_t ageMs;
    bool bDeleted;
};

class RecycleBinAge : public RecycleBin, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(RecycleBinAge, DeletesOnlyWhatIsOlderThanTheDays)
{
    const AgeCase& row = GetParam();
    m_Options.SetFlag("AppGroup", "AutoDeleteRecycled", row.bOn);
    m_Options.SetNumber("AppGroup", "AutoDeleteRecycledDays", row.nDays);
    CElement* pNote = Add(m_pRoot, NT_NOTE, "n");
    const CQBXID noteID = pNote->GetID();
    ASSERT_TRUE(Recycle(pNote));
    CRecycleBinNode* pBin = ActiveBin();
    // Moves the clock after the deletion, so ageMs is exactly the item's age.
    m_Clock.Advance(row.ageMs);
    testsupport::CLogCapture log;
    // Asked before the pass, which may delete the note this call needs.
    EXPECT_EQ(pBin->ShouldBeRemoved(*pNote), row.bDeleted);
    // True also when nothing was old enough or the option is off; the result is no sign that
    // something was deleted.
    EXPECT_TRUE(pBin->DeleteOldRecycled());
    EXPECT_EQ(!Exists(noteID), row.bDeleted);
    // Zero days is reported by an assertion and deletes nothing, but the number is not looked at
    // while the option is off.
    EXPECT_EQ(log.HasAssertion("0 < nDays"), row.bOn && row.nDays <= 0);
}

// The limit itself doesn't count as older: 30 days to the millisecond stay, and one second more
// goes.
INSTANTIATE_TEST_SUITE_P(
    Rows, RecycleBinAge,
    ::testing::Values(AgeCase {"ThirtyDaysAndOneSecond", true, 30, 30 * kDayMs + 1000, true},
                      AgeCase {"ExactlyThirtyDays", true, 30, 30 * kDayMs, false},
                      AgeCase {"OneSecondShort", true, 30, 30 * kDayMs - 1000, false},
                      AgeCase {"SwitchedOff", false, 30, 300 * kDayMs, false},
                      AgeCase {"NoDays", true, 0, 300 * kDayMs, false}),
    [](const ::testing::TestParamInfo<AgeCase>& info) { return std::string(info.param.name); });

TEST_F(RecycleBin, AnItemWithoutARecordCountsFromTheFirstPass)
{
    m_Options.SetFlag("AppGroup", "AutoDeleteRecycled", true);
    m_Options.SetNumber("AppGroup", "AutoDeleteRecycledDays", 30);
    ASSERT_TRUE(Recycle(Add(m_pRoot, NT_TOPIC, "made the bin")));
    CRecycleBinNode* pBin = ActiveBin();
    // Added to the bin directly and not by a deletion, so there is no record of when it came.
    CElement* pLoose = Add(pBin, NT_NOTE, "no record");
    m_Clock.Advance(40 * kDayMs);
    // The item has been there for 40 days, but its age is unknown. The pass keeps it and records
    // the present time, from which the 30 days then run.
    EXPECT_TRUE(pBin->DeleteOldRecycled());
    EXPECT_EQ(pLoose->GetParent(), pBin);
    COleDateTime when;
    ASSERT_TRUE(pBin->GetDeletionTime(pLoose->GetID(), when));
    // Can be compared for equality because the clock hasn't moved since the pass.
    EXPECT_EQ(when, COleDateTime::GetCurrentTime());
    m_Clock.Advance(30 * kDayMs + 1000);
    const CQBXID looseID = pLoose->GetID();
    EXPECT_TRUE(pBin->DeleteOldRecycled());
    EXPECT_FALSE(Exists(looseID));
}

TEST_F(RecycleBin, AnOldChildOfAYoungItemGoesAndItsParentStays)
{
    m_Options.SetFlag("AppGroup", "AutoDeleteRecycled", true);
    m_Options.SetNumber("AppGroup", "AutoDeleteRecycledDays", 30);
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    CElement* pChild = Add(pTopic, NT_NOTE, "old child");
    ASSERT_TRUE(Recycle(pTopic));
    CRecycleBinNode* pBin = ActiveBin();
    // Gives the child a record of its own, with today's time, besides that of the topic it lies
    // in.
    ASSERT_TRUE(pBin->AddNodeRecycleInfo(*pChild));
    m_Clock.Advance(31 * kDayMs);
    // The topic counts as deleted now.
    pBin->ClearRecycleInfo(pTopic->GetID());
    ASSERT_TRUE(pBin->AddNodeRecycleInfo(*pTopic));
    EXPECT_FALSE(pBin->AddNodeRecycleInfo(*pTopic)) << "a record stays as it was";
    const CQBXID childID = pChild->GetID();
    EXPECT_TRUE(pBin->DeleteOldRecycled());
    // The pass also looks below the bin's direct children: the child is 31 days old by its own
    // record, while the topic's record is new.
    EXPECT_FALSE(Exists(childID));
    EXPECT_EQ(pTopic->GetParent(), pBin);
}

TEST_F(RecycleBin, SwitchedOffThePassMakesNoRecords)
{
    ASSERT_TRUE(Recycle(Add(m_pRoot, NT_TOPIC, "made the bin")));
    CRecycleBinNode* pBin = ActiveBin();
    CElement* pLoose = Add(pBin, NT_NOTE, "no record");
    // The options are left as the fake has them, without the switch for emptying. The pass must
    // then return before it gives the item a deletion time, or the days would start to run while
    // the option is off.
    EXPECT_TRUE(pBin->DeleteOldRecycled());
    EXPECT_EQ(pBin->GetRecycleInfoSize(pLoose->GetID()), 0);
    COleDateTime when;
    EXPECT_FALSE(pBin->GetDeletionTime(pLoose->GetID(), when));
}

TEST_F(RecycleBin, TheRecordsTravelInTheExtraDataFrom1021)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "Küche");
    CElement* pNote = Add(pTopic, NT_NOTE, "n");
    ASSERT_TRUE(Recycle(pNote));
    CRecycleBinNode* pBin = ActiveBin();
    // A third link besides the two from the deletion, for the topic and the root.
    pBin->PushBackRecycleInfo(pNote->GetID(), pTopic->GetID(), 7, "zweiter Weg");
    // The last version without the records and the first one with them.
    for (int version : {1020, 1021}) {
        SCOPED_TRACE(version);
        CQBXStreamHelper out(nullptr, testsupport::NewMemoryStream());
        // Set before saving, because the version decides whether the records are written; the
        // reading side has to be given the same one.
        out.SetStreamVersion(version);
        pBin->SaveCommonExtraData(out);
        std::vector<BYTE> bytes = testsupport::BytesOf(out.GetStream());
        CRecycleBinNode* pBack = static_cast<CRecycleBinNode*>(Add(m_pRoot, NT_RECYCLE, "back"));
        CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf(bytes));
        in.SetStreamVersion(version);
        pBack->LoadCommonExtraData(in);
        // The loader must take exactly what was written, or whatever follows in a stream would be
        // read from the wrong place. For 1020 that is nothing at all.
        EXPECT_EQ(in.GetRemaining(), 0u);
        if (version == 1020) {
            EXPECT_TRUE(bytes.empty());
            EXPECT_TRUE(pBack->GetRecycleMap().empty());
            continue;
        }
        ASSERT_EQ(pBack->GetRecycleInfoSize(pNote->GetID()), 3);
        CRecycleBinNode::CRecycleInfo info, back;
        ASSERT_TRUE(pBin->FindRecycleInfo(pNote->GetID(), info));
        ASSERT_TRUE(pBack->FindRecycleInfo(pNote->GetID(), back));
        EXPECT_EQ(back.GetDeletedTime(), info.GetDeletedTime());
        // The links must keep their order, since link 0 is the item's direct parent. In the size
        // below, Küche takes 6 units with its NUL and zweiter Weg 12, while the root's empty
        // caption takes its 4-byte length alone. In all that is 144 bytes.
        for (int k = 0; k < 3; ++k) {
            CRecycleBinNode::CRecycleLink a, b;
            ASSERT_TRUE(pBin->GetRecycleLink(pNote->GetID(), a, k));
            ASSERT_TRUE(pBack->GetRecycleLink(pNote->GetID(), b, k));
            EXPECT_EQ(b.GetParentID(), a.GetParentID());
            EXPECT_EQ(b.GetIndexInParent(), a.GetIndexInParent());
            EXPECT_EQ(b.GetCaption(), a.GetCaption());
        }
        // Count, identifier, link count, three links (parent, index, caption
        // as UTF-16 with its NUL), time.
        EXPECT_EQ(bytes.size(), 4u + 16 + 4 + (16 + 4 + 4 + 2 * 6) + (16 + 4 + 4) + (16 + 4 + 4 + 2 * 12) + 12);
    }
}

TEST_F(RecycleBin, ABinTakesNoNodeData)
{
    // Called on the class, without a bin. The refusal is an exception and not a false result.
    EXPECT_THROW(CRecycleBinNode::CanCopyNodeData(), CQBXException);
}

}  // namespace
