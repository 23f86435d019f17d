// Reminders on items: the setters and their events, setting and taking a
// reminder away, the due check on the manual clock with its message, to-do
// level and move, and the stream "TICKLER" through a data file, decoded by
// Debian's python3-olefile and Python's struct; records of other items and
// damaged streams. Beside them the main calendar's stream
// "CALENDAR_MANAGER", decoded the same way.
#include "corestore/managers/TicklerManager.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/tests/support/OlefileStreams.h"
#include "corestore/tests/support/PythonRun.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/timetest.h"
#include "widgetkit/dMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The main window of the user-interface thread, keeping the texts that
// MessageInfoThreadSafe posts to it.
class CMessageWindow {
public:
    // The window's handler captures this object, so the object has to stay at its address for as
    // long as the window exists.
    CMessageWindow()
    {
        m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == GetMessageInfoMessage())
                m_Texts.push_back(*TakeMessageInfoText(wParam));
            return 0;
        });
        SetMainWindow(m_hWnd);
    }
    // The main window is unset before it is destroyed, so that nothing is sent to a handle that no
    // longer exists.
    ~CMessageWindow()
    {
        SetMainWindow(nullptr);
        DestroyWindow(m_hWnd);
    }
    std::vector<std::string> Take()
    {
        // Posted messages wait in the thread's queue until it is pumped. Without this call a text
        // posted just before would be missing from the answer.
        wintypes::PumpMessages();
        // Hands over the texts and leaves the list empty, so each call answers only what has
        // arrived since the previous one.
        return std::exchange(m_Texts, {});
    }

private:
    HWND m_hWnd = nullptr;
    std::vector<std::string> m_Texts;
};

COleDateTime NullTime()
{
    COleDateTime t;
    t.SetStatus(COleDateTime::null);
    return t;
}

// Invalid is a status apart from null. A setter sees two invalid times as different, whereas
// SetTicklerTime takes an invalid time as a request to remove the reminder, just like a null one.
COleDateTime InvalidTime()
{
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

// The manual clock starts at 1 January 2026, midnight UTC.
const COleDateTime kStart(2026, 1, 1, 0, 0, 0);

// Adds to the model fixture what reminders depend on: a fixed time zone, a clock that the test
// moves, and a window that collects the alarm texts. The base class is built first, so the
// document exists before the three.
class TicklerTest : public testsupport::ModelTest {
protected:
    // The clock starts at midnight UTC. With the zone set to UTC that moment equals kStart,
    // whatever zone the machine is in.
    TicklerTest() : m_Zone("UTC") {}

    CTicklerManager& Manager() { return m_Doc.GetTicklerManager(); }
    // Without a parent the note goes at the end of the root element's children.
    CElement* Note(const std::string& caption, CNode* pParent = nullptr)
    {
        return Add(pParent ? pParent : m_Doc.GetRootElement(), NT_NOTE, caption);
    }
    // Identifiers in the manager's order.
    static std::vector<CElement*> Sorted(std::vector<CElement*> items)
    {
        std::sort(items.begin(), items.end(), [](CElement* a, CElement* b) { return a->GetID() < b->GetID(); });
        return items;
    }
    void ClearEvents() { m_Checker.ClearJournal(); }

    timetest::CScopedTimeZone m_Zone;
    // Time stands still at kStart until a test advances it, so "due exactly now" can be tested
    // without a race.
    wintypes::CScopedManualClock m_Clock;
    CMessageWindow m_Window;
};

// --- The setters -----------------------------------------------------------------------------

struct SetterCase {
    // One setter call with a fixed value. The test runs the same function twice on one record, so
    // it must be repeatable.
    const char* name;
    std::function<bool(CTicklerData&)> set;
    bool bAgainChanges;   // the same value set a second time
};

// TicklerTest already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class TicklerSetters : public TicklerTest, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(TicklerSetters, AnswerAChangeAndAnnounceItOnce)
{
    CElement* pItem = Note("n");
    // Makes a bare record without going through SetTicklerTime, so no due time is set yet. The
    // creation has events of its own, which the next line clears away.
    CTicklerData* pData = Manager().CreateTickler(pItem->GetID());
    ClearEvents();
    EXPECT_TRUE(GetParam().set(*pData));
    EXPECT_EQ(Events(), (std::vector<std::string> {"B70", "E70"}));
    ClearEvents();
    // The return value and the event must agree: a setter that answers false sends nothing.
    EXPECT_EQ(GetParam().set(*pData), GetParam().bAgainChanges);
    if (GetParam().bAgainChanges)
        EXPECT_EQ(Events(), (std::vector<std::string> {"B70", "E70"}));
    else
        EXPECT_TRUE(Events().empty());
}

// Each value must differ from what a new record holds, or the first call would answer false. The
// two rows that set a null time thus also show that a new record's times do not have the null
// status.
INSTANTIATE_TEST_SUITE_P(
    Cases, TicklerSetters,
    ::testing::Values(
        SetterCase {"DueTime", [](CTicklerData& d) { return d.SetDueTime(COleDateTime(2026, 3, 1, 9, 0, 0)); }, false},
        SetterCase {"DueTimeWithinHalfASecond",
                    [](CTicklerData& d) {
                        // The first run finds another time and sets 9:00:00. The second finds
                        // 9:00:00 and tries 0.4 seconds later, written as a fraction of a day's
                        // 86400 seconds. That is less than half a second away, so it counts as the
                        // same time and changes nothing.
                        if (d.GetDueTime() == COleDateTime(2026, 3, 1, 9, 0, 0))
                            return d.SetDueTime(COleDateTime(2026, 3, 1, 9, 0, 0) + COleDateTimeSpan(0.4 / 86400.0));
                        return d.SetDueTime(COleDateTime(2026, 3, 1, 9, 0, 0));
                    },
                    false},
        SetterCase {"NullDueTime", [](CTicklerData& d) { return d.SetDueTime(NullTime()); }, false},
        SetterCase {"TwoInvalidTimesDiffer", [](CTicklerData& d) { return d.SetDueTime(InvalidTime()); }, true},
        SetterCase {"LastDone", [](CTicklerData& d) { return d.SetLastDoneTime(NullTime()); }, false},
        SetterCase {"Move", [](CTicklerData& d) { return d.SetMoveToTopOfSelector(true); }, false},
        SetterCase {"RecurDays", [](CTicklerData& d) { return d.SetRecurDays(7); }, false}),
    RowName<SetterCase>);

TEST_F(TicklerTest, AssignmentCopiesEveryFieldInsideOneEventWhenAnythingDiffers)
{
    CElement* pA = Note("a");
    CElement* pB = Note("b");
    CTicklerData* pFrom = Manager().CreateTickler(pA->GetID());
    pFrom->SetDueTime(COleDateTime(2026, 2, 1, 8, 0, 0));
    pFrom->SetMoveToTopOfSelector(true);
    pFrom->SetRecurDays(3);
    // Records where pA stands now: the root as parent, no previous item since pA is the first
    // child, and pB as the next.
    pFrom->SetNodeNeighbourLocation(pA);
    CTicklerData* pTo = Manager().CreateTickler(pB->GetID());
    ClearEvents();
    *pTo = *pFrom;
    // Four fields differ, yet the assignment sends a single begin and end around all of them, not
    // one pair for each field.
    EXPECT_EQ(Events(), (std::vector<std::string> {"B70", "E70"}));
    EXPECT_EQ(pTo->GetDueTime(), pFrom->GetDueTime());
    EXPECT_TRUE(pTo->GetMoveToTopOfSelector());
    EXPECT_EQ(pTo->GetRecurDays(), 3);
    EXPECT_EQ(pTo->GetNodeNeighbourLocation(), pFrom->GetNodeNeighbourLocation());
    EXPECT_EQ(pTo->GetNodeNeighbourLocation().m_ParentID, m_Doc.GetRootElement()->GetID());
    // The place is copied as it is, not worked out anew for the receiving item. That is why the
    // record of pB names pB itself as the next neighbour.
    EXPECT_EQ(pTo->GetNodeNeighbourLocation().m_NextID, pB->GetID());
    EXPECT_TRUE(pTo->GetNodeNeighbourLocation().m_PrevID.IsNull());
    // Now both records are equal, so a repeated assignment must stay silent.
    ClearEvents();
    *pTo = *pFrom;
    EXPECT_TRUE(Events().empty());
}

// --- Setting and taking away -----------------------------------------------------------------

TEST_F(TicklerTest, ANullTimeForAnItemWithoutAReminderChangesNothing)
{
    CElement* pItem = Note("n");
    ClearEvents();
    // Having nothing to remove counts as success: the answer is true, and no record is made along
    // the way.
    EXPECT_TRUE(Manager().SetTicklerTime(pItem->GetID(), NullTime()));
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(Manager().HaveTickler(pItem->GetID()));
}

TEST_F(TicklerTest, SettingMakesTheRecordClearsTheToDoLevelAndANullTimeTakesItAway)
{
    CElement* pItem = Note("n");
    // Starts at a level other than 0, so that the clearing checked below is visible.
    pItem->SetTodoLevel(2);
    ClearEvents();
    const COleDateTime due(2026, 1, 2, 10, 30, 0);
    EXPECT_TRUE(Manager().SetTicklerTime(pItem->GetID(), due));
    std::vector<std::string> events = Events();
    // Only the first pair is compared, because clearing the to-do level may send further events
    // after it. The size is asserted first, since the indexing below would otherwise run past the
    // end.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "B67");
    EXPECT_EQ(events[1], "E67");
    const CTicklerData* pData = Manager().GetTickler(pItem->GetID());
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetDueTime(), due);
    // Setting a reminder puts the last-done time to null, which differs from the state of a bare
    // record made by CreateTickler.
    EXPECT_EQ(pData->GetLastDoneTime().GetStatus(), COleDateTime::null);
    EXPECT_FALSE(pData->GetMoveToTopOfSelector());
    // The way back from a record to its identifier goes by the record's address, so it needs the
    // manager's own record and not a copy.
    EXPECT_EQ(Manager().GetIDByData(pData), pItem->GetID());
    EXPECT_EQ(pItem->GetTodoLevel(), 0);

    ClearEvents();
    // An invalid time removes the reminder as a null time does, with one removal event and no
    // change event before it.
    EXPECT_TRUE(Manager().SetTicklerTime(pItem->GetID(), InvalidTime()));
    EXPECT_EQ(Events(), (std::vector<std::string> {"B68", "E68"}));
    EXPECT_FALSE(Manager().HaveTickler(pItem->GetID()));
}

// --- Falling due -------------------------------------------------------------------------------

TEST_F(TicklerTest, TwoDueRemindersFallDueInIdentifierOrderAndOneAtNowWaits)
{
    // The items are sorted by identifier and then captioned by position, so the expected texts are
    // the same in every run although the identifiers are not.
    std::vector<CElement*> items = Sorted({Note("first"), Note("second"), Note("third")});
    items[0]->SetCaption("first");
    items[1]->SetCaption("second");
    items[2]->SetCaption("third");
    Manager().SetTicklerTime(items[0]->GetID(), kStart - COleDateTimeSpan(0, 0, 1, 0));
    // The second item was due two hours ago and the first only one minute ago. The first is still
    // expected to come first, which shows that the order is by identifier and not by due time.
    Manager().SetTicklerTime(items[1]->GetID(), kStart - COleDateTimeSpan(0, 2, 0, 0));
    // Due at exactly the clock's current time. A reminder falls due only when its time is strictly
    // earlier than now, so this one waits.
    Manager().SetTicklerTime(items[2]->GetID(), kStart);
    EXPECT_EQ(Manager().GetDueTicklers(), (std::vector<CQBXID> {items[0]->GetID(), items[1]->GetID()}));
    EXPECT_TRUE(Manager().HaveTickler(items[0]->GetID())) << "listing changes nothing";

    ClearEvents();
    // For each due reminder the check posts the alarm text, sends event 69, removes the record and
    // puts the item's to-do level at 2. The lines below look at each of these.
    Manager().CheckTicklers();
    EXPECT_EQ(m_Window.Take(), (std::vector<std::string> {"Tickler alarm:\"first\"", "Tickler alarm:\"second\""}));
    std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "B69"), 2);
    // Each due reminder has its own event: the second begins after the first ends.
    auto firstEnd = std::find(events.begin(), events.end(), "E69");
    ASSERT_NE(firstEnd, events.end());
    EXPECT_NE(std::find(firstEnd, events.end(), "B69"), events.end());
    EXPECT_FALSE(Manager().HaveTickler(items[0]->GetID()));
    EXPECT_FALSE(Manager().HaveTickler(items[1]->GetID()));
    EXPECT_TRUE(Manager().HaveTickler(items[2]->GetID())) << "due exactly now is not yet due";
    EXPECT_EQ(items[0]->GetTodoLevel(), 2);
    EXPECT_EQ(items[1]->GetTodoLevel(), 2);
    EXPECT_EQ(items[2]->GetTodoLevel(), 0);

    // Any step forward is enough: now is past kStart, so the third reminder's time is strictly
    // earlier.
    m_Clock.Advance(1000);
    Manager().CheckTicklers();
    EXPECT_EQ(m_Window.Take(), (std::vector<std::string> {"Tickler alarm:\"third\""}));
    // The third record was removed when it fell due, so a further check finds nothing to report.
    Manager().CheckTicklers();
    EXPECT_TRUE(m_Window.Take().empty()) << "a reminder falls due once";
}

TEST_F(TicklerTest, AReminderOfAnItemNoLongerInTheTreeGoesSilently)
{
    CElement* pItem = Note("gone");
    const CQBXID id = pItem->GetID();
    Manager().SetTicklerTime(id, kStart - COleDateTimeSpan(1, 0, 0, 0));
    m_Doc.GetRootElement()->RemoveChild(pItem);
    // The document drops the property of a removed item; one kept by hand
    // for an identifier the tree does not know goes at its due time.
    CQBXID stranger;
    // A fresh identifier that belongs to no item. CreateTickler does not ask whether an item
    // exists, so the record can be made.
    stranger.Create();
    Manager().CreateTickler(stranger)->SetDueTime(kStart - COleDateTimeSpan(1, 0, 0, 0));
    ClearEvents();
    Manager().CheckTicklers();
    EXPECT_TRUE(m_Window.Take().empty());
    // The record is removed although no alarm was given. If it stayed, each later check would find
    // it due again.
    EXPECT_FALSE(Manager().HaveTickler(stranger));
    std::vector<std::string> events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "B69"), 0);
}

// Where a due reminder with its move switch puts the item.
enum class Place { BetweenNeighbours, FirstUnderParent, FirstUnderRoot, Stays };

// One way the tree may have changed between recording a place and falling due, with the position
// the item should then get.
struct MoveCase {
    const char* name;
    // Changes the tree after the place is recorded.
    std::function<void(TicklerTest&, CElement* pTopic, CElement* pBefore, CElement* pAfter)> change;
    Place place;
};

// The functions in the cases are not members of the fixture and cannot reach its protected parts,
// so this class offers the document and the note maker publicly.
class TicklerMoves : public TicklerTest, public ::testing::WithParamInterface<MoveCase> {
public:
    CQBX& Doc() { return m_Doc; }
    CElement* AddNote(CNode* pParent, const char* caption) { return Note(caption, pParent); }
};

TEST_P(TicklerMoves, PutTheItemAtItsRecordedPlaceOrTheFirstOne)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "topic");
    // Gives the root another child besides the topics, so that arriving at index 0 under the root
    // is a real placement in front of others.
    Note("root child");
    // Stands before the recorded neighbours, so "first under the parent" and "between the
    // neighbours" are different positions: the topic's children are first, before, item, after at
    // 0 to 3.
    CElement* pFirst = Note("first", pTopic);
    CElement* pBefore = Note("before", pTopic);
    CElement* pItem = Note("item", pTopic);
    CElement* pAfter = Note("after", pTopic);
    (void)pFirst;
    Manager().SetTicklerTime(pItem->GetID(), kStart - COleDateTimeSpan(0, 0, 5, 0));
    CTicklerData* pData = Manager().GetTickler(pItem->GetID());
    // Must run while the item is still in the topic. It records the topic as parent, with "before"
    // and "after" as neighbours; after the move below it would record the wrong place.
    pData->SetNodeNeighbourLocation(pItem);
    pData->SetMoveToTopOfSelector(true);
    // The item is elsewhere when it falls due.
    CElement* pElsewhere = Add(m_Doc.GetRootElement(), NT_TOPIC, "elsewhere");
    pTopic->RemoveChild(pItem);
    pElsewhere->AddNode(pItem);
    // Changes the tree only after the item has left, so the recorded neighbours are judged by how
    // they stand at the due time.
    GetParam().change(*this, pTopic, pBefore, pAfter);

    Manager().CheckTicklers();
    EXPECT_EQ(m_Window.Take(), (std::vector<std::string> {"Tickler alarm:\"item\""}));
    // The alarm and the to-do level do not depend on the move; they are expected even where the
    // item cannot be put back.
    EXPECT_EQ(pItem->GetTodoLevel(), 2);
    switch (GetParam().place) {
    case Place::BetweenNeighbours:
        EXPECT_EQ(pItem->GetParent(), pTopic);
        // The item is back at index 2, directly after "before" at 1 and directly ahead of "after"
        // at 3.
        EXPECT_EQ(pTopic->GetIndexOf(*pItem, 0), pTopic->GetIndexOf(*pBefore, 0) + 1);
        EXPECT_EQ(pTopic->GetIndexOf(*pAfter, 0), pTopic->GetIndexOf(*pItem, 0) + 1);
        break;
    case Place::FirstUnderParent:
        EXPECT_EQ(pItem->GetParent(), pTopic);
        // The parent is still there but the recorded gap is not, so the item goes ahead of
        // "first".
        EXPECT_EQ(pTopic->GetIndexOf(*pItem, 0), 0);
        break;
    case Place::FirstUnderRoot:
        // With the recorded parent out of the tree, the root takes its place and the item becomes
        // the root's first child.
        EXPECT_EQ(pItem->GetParent(), m_Doc.GetRootElement());
        EXPECT_EQ(m_Doc.GetRootElement()->GetIndexOf(*pItem, 0), 0);
        break;
    case Place::Stays:
        // The topic is read-only and takes no child, so the item is left where it was and not sent
        // to the root instead.
        EXPECT_EQ(pItem->GetParent(), pElsewhere);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TicklerMoves,
    ::testing::Values(
        MoveCase {"NeighboursStillAdjacent", [](TicklerTest&, CElement*, CElement*, CElement*) {},
                  Place::BetweenNeighbours},
        MoveCase {"NeighboursApart",
                  [](TicklerTest& t, CElement*, CElement* pBefore, CElement*) {
                      // The cast holds because these functions are run only by tests of
                      // TicklerMoves.
                      auto& self = static_cast<TicklerMoves&>(t);
                      // The note is added at the end, so the children are now first, before,
                      // after, wedge, and the wedge is fetched below as the last child.
                      self.AddNote(pBefore->GetParent(), "wedge");
                      // The wedge goes between before and after: move after to the end.
                      CNode* pParent = pBefore->GetParent();
                      CNode* pWedge = pParent->GetNode(pParent->GetChildrenCount(0) - 1, 0);
                      // The wedge is taken out before it is inserted again, so it is never linked
                      // in twice. "before" is at index 1, so the wedge goes to 2 and pushes
                      // "after" to 3.
                      pParent->RemoveChild(pWedge);
                      pParent->InsertNode(static_cast<int>(pParent->GetIndexOf(*pBefore, 0)) + 1, pWedge, 0);
                  },
                  Place::FirstUnderParent},
        MoveCase {"ParentGone",
                  [](TicklerTest& t, CElement* pTopic, CElement*, CElement*) {
                      // Takes the whole topic out of the tree, so the recorded parent can no
                      // longer be found there, nor can its children.
                      static_cast<TicklerMoves&>(t).Doc().GetRootElement()->RemoveChild(pTopic);
                  },
                  Place::FirstUnderRoot},
        MoveCase {"ReadOnlyParent",
                  [](TicklerTest&, CElement* pTopic, CElement*, CElement*) { pTopic->SetReadOnly(true); },
                  Place::Stays}),
    RowName<MoveCase>);

// --- Through a data file ---------------------------------------------------------------------

std::string RunPython(const std::string& program, const std::vector<std::string>& args)
{
    // A program that ends with an error fails the test, so the assertion at the end of a decoding
    // script counts as a check too.
    return testsupport::RunPythonProgram(QBX_PYTHON3, program, args);
}

// The "TICKLER" stream of the file's first root decoded field by field:
// "topic {GUID}" when there is one, then "{GUID} due status move parent
// next prev" per record; "none" without the stream.
const char kDecode[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
names = ['/'.join(e) for e in ole.listdir()]
name = [n for n in names if n.split('/')[-1].startswith('TICKLER')]
if not name:
    print('none'); sys.exit(0)
data = ole.openstream(name[0]).read()
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
pos = 0
if data[:8] == b'TICKLER\x00':
    pos = 12
flags, = struct.unpack_from('<i', data, pos); pos += 4
if flags & 1:
    print('topic', g(data[pos:pos + 16])); pos += 16
count, = struct.unpack_from('<I', data, pos); pos += 4
for i in range(count):
    item = g(data[pos:pos + 16]); pos += 16
    due, status = struct.unpack_from('<di', data, pos); pos += 12
    move = data[pos]; pos += 1
    rest = [g(data[pos + 16 * k:pos + 16 * k + 16]) for k in range(3)]; pos += 48
    print(item, '%.6f' % due, status, move, *rest)
assert pos == len(data), (pos, len(data))
)";

// Formats the day number exactly as the Python script does, with six decimals, so the two can be
// compared as text. For example 4 May 2026, 9:15 becomes 46146.385417.
std::string DueText(const COleDateTime& t)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6f", t.m_dt);
    return buffer;
}

using testsupport::FileVersion;

// Each test here runs once for each file family. The fixture keeps only the path and the
// identifiers, since the document that wrote the file is gone by the time a test reads it.
class TicklerFile : public ::testing::TestWithParam<FileVersion> {
protected:
    TicklerFile() : m_Path(testsupport::MakeTempFolder("tickler") + "/t.wd3") {}

    // A file with two reminded notes (one with its move switch and place,
    // one with the in-memory fields set), a note without, and the reminder
    // topic.
    void Write()
    {
        // The document is local, so the file is closed when this function returns and the tests
        // can open it again or patch it.
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        CTicklerManager& manager = qbx.GetTicklerManager();
        auto note = [&](const char* caption) {
            auto* pNote = dynamic_cast<CElement*>(qbx.CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            doc.GetFileItem()->AddNode(pNote);
            return pNote;
        };
        CElement* pA = note("a");
        CElement* pB = note("b");
        m_Plain = note("c")->GetID();
        // Makes the reminder topic if there is none. It ends up directly ahead of note "a", so it
        // is the previous neighbour in the place recorded below.
        m_Topic = qbx.GetTicklersNode(true)->GetID();
        m_A = pA->GetID();
        m_B = pB->GetID();
        manager.SetTicklerTime(m_A, m_DueA);
        manager.GetTickler(m_A)->SetMoveToTopOfSelector(true);
        // Comes after the topic and all notes are in place, because the neighbours are taken from
        // the tree as it is at this moment: the topic before and "b" after.
        manager.GetTickler(m_A)->SetNodeNeighbourLocation(pA);
        manager.SetTicklerTime(m_B, m_DueB);
        // The recurrence and the done time have no field in the stream. They are set here so that
        // the reading test can show that they do not come back.
        manager.GetTickler(m_B)->SetRecurDays(4);
        manager.GetTickler(m_B)->SetLastDoneTime(COleDateTime(2025, 1, 1, 0, 0, 0));
        m_Neighbour = pB->GetID();
        // A fatal assertion in a helper only leaves the helper. The tests therefore wrap Write in
        // ASSERT_NO_FATAL_FAILURE, so that they do not go on without a file.
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path;
    CQBXID m_A, m_B, m_Plain, m_Topic, m_Neighbour;
    COleDateTime m_DueA {2026, 5, 4, 9, 15, 0};
    COleDateTime m_DueB {2027, 12, 31, 23, 59, 0};
};

TEST_P(TicklerFile, OlefileDecodesTheRecordsAndTheyComeBackWithoutTheMemoryFields)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    const CTicklerManager& manager = doc.GetDocument().GetTicklerManager();
    // Fatal checks, because the records are dereferenced below.
    ASSERT_NE(manager.GetTickler(m_A), nullptr);
    ASSERT_NE(manager.GetTickler(m_B), nullptr);
    EXPECT_FALSE(manager.HaveTickler(m_Plain));
    EXPECT_TRUE(IsSameTime(manager.GetTickler(m_A)->GetDueTime(), m_DueA));
    EXPECT_TRUE(manager.GetTickler(m_A)->GetMoveToTopOfSelector());
    // The recorded parent is the data file's item, under the identifier it has in the file.
    const CNodeNeighbourLocation& place = manager.GetTickler(m_A)->GetNodeNeighbourLocation();
    EXPECT_EQ(place.m_ParentID, doc.GetFileItem()->GetID());
    EXPECT_EQ(place.m_NextID, m_Neighbour);
    EXPECT_EQ(place.m_PrevID, m_Topic);
    EXPECT_EQ(manager.GetTickler(m_B)->GetRecurDays(), 0) << "the recurrence lives in memory only";
    EXPECT_TRUE(IsSameTime(manager.GetTickler(m_B)->GetLastDoneTime(), COleDateTime())) << "as does the done time";
    ASSERT_NE(doc.GetDocument().GetTicklersNode(), nullptr);
    EXPECT_EQ(doc.GetDocument().GetTicklersNode()->GetID(), m_Topic);
    // Loading fills in records but is not a change by the user, so the file is not marked for
    // writing.
    EXPECT_FALSE(manager.IsFileDirty(doc.GetFileItem()->GetID()));

    // In the file the parent stands under the file item's stored identifier.
    CQBXID storedFile = doc.GetFileItem()->GetID();
    // Turns the identifier used in memory into the stored one, in place. The raw stream holds the
    // stored form, so comparing it with the one in memory would not match.
    doc.GetSaveLoad().RemapID(storedFile, false, true);
    // Note "b" never had a place recorded, so its three place identifiers are expected as null
    // ones.
    const std::string nullId = CQBXID().GetIDString();
    std::vector<std::pair<CQBXID, std::string>> records = {
        {m_A, m_A.GetIDString() + " " + DueText(m_DueA) +  " 0 1 " + storedFile.GetIDString() + " " +
                  m_Neighbour.GetIDString() + " " + m_Topic.GetIDString()},
        {m_B, m_B.GetIDString() + " " + DueText(m_DueB) + " 0 0 " + nullId + " " + nullId + " " + nullId}};
    // The stream holds the records in identifier order. The pairs compare by identifier first, so
    // this sort gives the same order.
    std::sort(records.begin(), records.end());
    std::string expected = "topic " + m_Topic.GetIDString() + "\n";
    for (const auto& record : records)
        expected += record.second + "\n";
    EXPECT_EQ(RunPython(kDecode, {m_Path}), expected);
}

TEST_P(TicklerFile, AFileWithoutRemindersOrTopicLosesItsStream)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CQBX& qbx = doc.GetDocument();
        qbx.GetTicklerManager().SetTicklerTime(m_A, NullTime());
        qbx.GetTicklerManager().SetTicklerTime(m_B, NullTime());
        // The stream also names the reminder topic, so removing both reminders is not enough; the
        // topic has to go as well before the stream can be dropped.
        qbx.DeleteNode(m_Topic, false, true, static_cast<Undo::UndoAction>(0));
        EXPECT_EQ(qbx.GetTicklersNode(), nullptr);
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
    EXPECT_EQ(RunPython(kDecode, {m_Path}), "none\n");
}

TEST_P(TicklerFile, RecordsOfItemsNotInTheFileAreSkipped)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    // The first record names an item no file holds.
    CQBXID stranger;
    stranger.Create();
    std::string hex;
    // Takes the identifier's bytes as they lie in memory, which is the layout the stream uses and
    // the script reads with bytes_le.
    const auto* pBytes = reinterpret_cast<const unsigned char*>(&stranger.GetGuid());
    for (int i = 0; i < 16; ++i) {
        char two[3];
        // Pads each byte to two digits, so 5 becomes "05". The patch would otherwise shift or fail
        // to parse.
        std::snprintf(two, sizeof two, "%02x", pBytes[i]);
        hex += two;
    }
    const bool bHeader = GetParam().version < 0 || GetParam().version > 1;
    // Skips the header of 12 bytes (seven letters, a zero and a 4-byte version), the flags (4),
    // the topic's identifier (16) and the count (4). With a header that is offset 36, where the
    // first record's identifier begins.
    const int offset = (bHeader ? 12 : 0) + 4 + 16 + 4;
    testsupport::OlefilePatchStream(QBX_PYTHON3, m_Path, "TICKLER", offset, hex);
    // Records are stored in identifier order, so the overwritten one belonged to the smaller
    // identifier. That reminder is lost with it, and the other one must still be read.
    const CQBXID first = std::min(m_A, m_B);
    const CQBXID second = std::max(m_A, m_B);

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    const CTicklerManager& manager = doc.GetDocument().GetTicklerManager();
    EXPECT_FALSE(manager.HaveTickler(stranger));
    EXPECT_FALSE(manager.HaveTickler(first));
    EXPECT_TRUE(manager.HaveTickler(second));
    // The unknown record is skipped over its full length, so the one behind it is read from the
    // right position, and nothing else is added.
    EXPECT_EQ(manager.GetTicklers().size(), 1u);
}

TEST_P(TicklerFile, ADamagedStreamIsReportedAndGoesBackUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    // The count lies just ahead of the first record, at offset 32 with a header. The patch bytes
    // ff ff ff 7f are little-endian for 2147483647 records, where the stream has room for two.
    const bool bHeader = GetParam().version < 0 || GetParam().version > 1;
    // A count far beyond the stream.
    testsupport::OlefilePatchStream(QBX_PYTHON3, m_Path, "TICKLER", (bHeader ? 12 : 0) + 4 + 16, "ffffff7f");
    // Keeps the damaged bytes, read back from the file, to compare with what is there after the
    // save.
    const std::string damaged = testsupport::OlefileStreamHex(QBX_PYTHON3, m_Path, "TICKLER");
    {
        // The capture starts before the file is opened, because the report is written while
        // loading.
        testsupport::CLogCapture log;
        CDataFileDocument doc;
        // Opening still succeeds: a reminder stream that cannot be read costs the reminders, not
        // the document.
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        const std::vector<std::string> traces = log.Traces();
        // Both texts must stand in the same line, so the reason is tied to this manager and not to
        // some other report.
        const bool bReported = std::any_of(traces.begin(), traces.end(), [](const std::string& line) {
            return line.find("Failed to load Tickler Manager") != std::string::npos &&
                   line.find("count does not match their stream") != std::string::npos;
        });
        EXPECT_TRUE(bReported) << "the loading reports the error";
        // No record is kept from a stream that failed, not even the two that are intact behind the
        // bad count.
        EXPECT_TRUE(doc.GetDocument().GetTicklerManager().GetTicklers().empty());
        // Another change to the file, so that it is written again.
        auto* pNote = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        doc.GetFileItem()->AddNode(pNote);
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
    // The manager is empty at this point, and an empty one would normally lose its stream. The
    // unread bytes are expected back exactly as they were.
    EXPECT_EQ(testsupport::OlefileStreamHex(QBX_PYTHON3, m_Path, "TICKLER"), damaged) << "what did not read is not lost";
}

// The main calendar's stream: header, flags 1 and the identifier as Python
// reads them; it comes back, and a file that no longer has it loses the
// stream.
const char kDecodeMain[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
name = [e for e in ole.listdir() if e[-1].startswith('CALENDAR_MANAGER')]
if not name:
    print('none'); sys.exit(0)
data = ole.openstream(name[0]).read()
pos = 0
if data[:17] == b'CALENDAR_MANAGER\x00':
    pos = 21
flags, = struct.unpack_from('<i', data, pos)
print(flags, '{' + str(uuid.UUID(bytes_le=data[pos + 4:pos + 20])).upper() + '}', len(data) - pos - 20)
)";

TEST_P(TicklerFile, TheMainCalendarIsStoredByItsFileAndComesBack)
{
    CQBXID main;
    {
        CDataFileDocument doc;
        auto* pFirst = dynamic_cast<CCalendarNode*>(doc.GetDocument().CreateNode(NT_CALENDAR, true));
        // Two calendars, with the second as the main one, show that the stored identifier decides
        // and not simply the first calendar found.
        auto* pSecond = dynamic_cast<CCalendarNode*>(doc.GetDocument().CreateNode(NT_CALENDAR, true));
        doc.GetFileItem()->AddNode(pFirst);
        doc.GetFileItem()->AddNode(pSecond);
        pSecond->SetMainCalendar(true);
        main = pSecond->GetID();
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
    }
    // The line reads: flags 1, the identifier, and 0 bytes left over, so nothing follows the
    // identifier in the stream.
    EXPECT_EQ(RunPython(kDecodeMain, {m_Path}), "1 " + main.GetIDString() + " 0\n");
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        ASSERT_NE(doc.GetDocument().GetMainCalendar(), nullptr);
        EXPECT_EQ(doc.GetDocument().GetMainCalendar()->GetID(), main);
        // Reading the main calendar leaves the file unmarked. Taking the mark away below marks it,
        // and it is this file's item by which the manager keeps that state.
        EXPECT_FALSE(doc.GetDocument().GetCalendarManager().IsFileDirty(doc.GetFileItem()->GetID()));
        doc.GetDocument().GetMainCalendar()->SetMainCalendar(false);
        EXPECT_TRUE(doc.GetDocument().GetCalendarManager().IsFileDirty(doc.GetFileItem()->GetID()));
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
    // With no main calendar left, the stream itself is gone; it is not written with empty flags.
    EXPECT_EQ(RunPython(kDecodeMain, {m_Path}), "none\n");
}

// Runs the five tests above for both families, ten runs in all.
INSTANTIATE_TEST_SUITE_P(Versions, TicklerFile, testsupport::BothFileFamilies(), RowName<FileVersion>);

}  // namespace
