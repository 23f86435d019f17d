// Old items record by record: one-item files built by the independent
// builder at the versions where an item's record changes, imported, written
// again at 93 and decoded by the builder's reader: dividers, the special
// topics and the reminder topic, sort keys, the item base's flags, alarms,
// notes' texts with their commands.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/DocData.h"
#include "components/converter/elements/ElemTickler.h"
#include "components/converter/elements/FileData.h"
#include "components/converter/elements/ShortcutData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/OurColor.h"
#include "platform/mfcfile/afxfile.h"
#include "platform/rtfshift/oldnote.h"
#include "platform/rtfshift/rtfshift.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

// `children` goes between the brackets of the root's children list in the recipe, so it is a
// comma-separated run of JSON objects without brackets of its own.
struct LadderRow {
    std::string name;
    int version;
    // The root's children (JSON).
    std::string children;
};

class OldRecordLadder : public ::testing::TestWithParam<LadderRow> {};

TEST_P(OldRecordLadder, ImportsAndWritesBackAlike)
{
    const LadderRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("ladder");
    // The row's children go into the recipe as they stand; only the version around them changes,
    // so rows with the same children differ in nothing but the record layout.
    const std::string recipe = "{\"version\": " + std::to_string(row.version) +
                               ", \"root\": {\"caption\": \"R\", \"children\": [" + row.children + "]}}";
    convtest::BuildOldFile(recipe, folder + "/old.wd2");

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    // The expected tree comes from the recipe and not from the importer. The comparison after the
    // write-back uses the imported tree, so both checks together tie the written file to the
    // recipe.
    EXPECT_EQ(import.Tree(), convtest::TreeOfRecipe(recipe));

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/out.wd2"), import.Tree());
}

std::vector<LadderRow> LadderRows()
{
    // No captions here, since an empty record has no place to keep one. The first divider stands
    // before a topic, so a divider that reads too many or too few bytes would spoil the topic's
    // record as well; the second is the last child of its parent.
    const std::string dividers = R"({"kind": "note", "caption": "vor", "text": "a"}, {"kind": "divider"},
        {"kind": "topic", "caption": "T", "children": [{"kind": "divider"}]})";
    // The same shape with captions, which the item base's record can hold. The non-ASCII letter in
    // the inner caption also takes the text conversion through both directions.
    const std::string captioned = R"({"kind": "note", "caption": "vor", "text": "a"},
        {"kind": "divider", "caption": "Trennlinie"},
        {"kind": "topic", "caption": "T", "children": [{"kind": "divider", "caption": "Ünten"}]})";
    // A divider's record is empty below 85 and holds the item base from 85;
    // below 90 it comes by its class tag, from 90 by its type code.
    return {
        {"DividerV45", 45, dividers},
        {"DividerV84", 84, dividers},
        {"DividerV85", 85, captioned},
        {"DividerV89", 89, captioned},
        {"DividerV90", 90, captioned},
        {"DividerV93", 93, captioned},
    };
}

INSTANTIATE_TEST_SUITE_P(Rows, OldRecordLadder, ::testing::ValuesIn(LadderRows()), RowName<LadderRow>);

// A file of only what the writer writes: loaded as an old file and saved
// again it is the same byte for byte, but for the save counter (the four
// bytes after the header's flags byte).
TEST(OldWriterFile, LoadsAndSavesByteForByteButTheSaveCounter)
{
    const std::string folder = testsupport::MakeTempFolder("writerfile");
    const std::string recipe = RootRecipe(93, R"(
            {"kind": "note", "caption": "Notiz", "text": "zwei\nZeilen", "alarm": {"due": 1300000000},
             "attachments": [{"kind": "file", "id": 1, "name": "a.bin", "data": "bytes"}]},
            {"kind": "topic", "caption": "Thema", "children": [{"kind": "divider", "caption": "Linie"},
               {"kind": "note", "caption": "innen", "text": "x"}]},
            {"kind": "recyclebin", "caption": "Bin", "active": true,
             "children": [{"kind": "note", "caption": "weg", "text": "w"}]},
            {"kind": "shortcut", "caption": "s", "path": "x.exe"})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    // The builder's own file is not the one compared. The import is written out first, so the file
    // loaded below holds only what the writer produces, and any difference after the second save
    // comes from loading or saving.
    ASSERT_EQ(import.WriteOld(folder + "/written.wd2"), S_OK);

    // Must stand before the old root is loaded, as creating the converter publishes the parameters
    // that the old classes work with. Being declared first, it is also destroyed after `root`.
    CLegacyImport converter;
    old_qb::CFileData root;
    ASSERT_EQ(convtest::LoadOldFile(root, folder + "/written.wd2"), 0);
    // The save goes to a second path, so the file it was loaded from stays on disk for the
    // comparison.
    root.SetPath(folder + "/again.wd2");
    ASSERT_EQ(root.SaveWD2(), 0);
    // The parameters hold a bare pointer to an old root, while `root` is a local. The pointer is
    // cleared so that none is left behind to an object that ends with this test.
    old_qb::GetConverterParameters().OldRoot = nullptr;

    std::string written = testsupport::ReadFile(folder + "/written.wd2");
    std::string again = testsupport::ReadFile(folder + "/again.wd2");
    ASSERT_EQ(written.size(), again.size());
    // The counter takes bytes 15 to 18, so the substr and replace calls below need at least 19
    // bytes; substr throws when its start lies past the end.
    ASSERT_GT(written.size(), 19u);
    // The counter has to differ, which shows that the second save really took place and that
    // leaving these bytes out of the comparison is needed.
    EXPECT_NE(written.substr(15, 4), again.substr(15, 4));
    // Four zero bytes replace four bytes, so the lengths and the offsets of everything behind the
    // counter stay as they are.
    written.replace(15, 4, 4, '\0');
    again.replace(15, 4, 4, '\0');
    EXPECT_EQ(convtest::Hex(written), convtest::Hex(again));
}

// Gives the root's child at `index`, or null when there is no such node or it is not a CElement,
// since dynamic_cast passes null through. Tests check the result before they use it. The pointer
// leads into the import's tree, so `import` has to outlive it.
const CElement* ChildAt(CImport& import, int index)
{
    return dynamic_cast<const CElement*>(import.File().GetFileItem()->GetNode(index, 0));
}

// `flags` and `third` are what the old topic's record holds; `kind` and `reminders` are what the
// import has to make of it. Being the reminder topic is separate from the node type: such a topic
// is still an NT_TOPIC.
struct SpecialRow {
    std::string name;
    int version;
    int flags;
    int third;
    NODETYPE kind;
    bool reminders;
};

class OldSpecialTopic : public ::testing::TestWithParam<SpecialRow> {};

TEST_P(OldSpecialTopic, BecomesItsKindAndOnlyTheTicklerItemsTheReminderTopic)
{
    const SpecialRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("special");
    // JSON knows no hexadecimal numbers, so the words go in as decimals: 0x28 is written as 40.
    const std::string topic = R"({"kind": "topic", "caption": "S", "flags": )" + std::to_string(row.flags) +
                              R"(, "third": )" + std::to_string(row.third) +
                              R"(, "children": [{"kind": "note", "caption": "n", "text": "t"}]})";
    CImport import;
    ASSERT_EQ(import.RunRecipe(RootRecipe(row.version, topic), folder), S_OK) << import.ErrorMessage();
    const CElement* pTopic = ChildAt(import, 0);
    ASSERT_NE(pTopic, nullptr);
    EXPECT_EQ(pTopic->GetNodeType(), row.kind);
    EXPECT_EQ(pTopic->GetCaption(), "S");
    // The note inside shows that turning a topic into a special kind keeps its children.
    EXPECT_EQ(pTopic->GetChildrenCount(0), 1);
    const CElement* pReminders = std::as_const(import.File().GetDocument()).GetTicklersNode();
    if (row.reminders) {
        ASSERT_NE(pReminders, nullptr);
        EXPECT_EQ(pReminders->GetID(), pTopic->GetID());
    } else {
        // Rows without the reminder role accept a document with no reminder topic as well as one
        // whose reminder topic is another node. The null test comes first, so GetID is not called
        // on null.
        EXPECT_TRUE(pReminders == nullptr || pReminders->GetID() != pTopic->GetID());
    }
}

// Each row starts from 0x20 and adds bits: 0x08 makes the InBox, 0x10 the sent items, 0x8000 the
// reminder topic, while 0x01 leaves a plain topic. At 69 the value 0x8020 is cut to its low byte
// 0x20, so the reminder bit is gone, whereas 0x28 fits into the byte and still gives an InBox.
INSTANTIATE_TEST_SUITE_P(Rows, OldSpecialTopic,
                         ::testing::Values(SpecialRow{"Plain", 93, 0x20, 0, NT_TOPIC, false},
                                           SpecialRow{"InBox", 93, 0x28, 0, NT_INBOX, false},
                                           SpecialRow{"OutBox", 93, 0x21, 0, NT_TOPIC, false},
                                           SpecialRow{"SentItems", 93, 0x30, 0, NT_SENT_ITEMS, false},
                                           SpecialRow{"TicklerItems", 93, 0x8020, 0, NT_TOPIC, true},
                                           SpecialRow{"TicklerItemsV79", 79, 0x8020, 0, NT_TOPIC, true},
                                           SpecialRow{"TransportedData", 93, 0x20, 0x10, NT_TRANSPORTER, false},
                                           // Below 70 only the low byte of the flags is stored.
                                           SpecialRow{"InBoxV69", 69, 0x28, 0, NT_INBOX, false},
                                           SpecialRow{"TicklerBitLostV69", 69, 0x8020, 0, NT_TOPIC, false},
                                           // Both InBox and Sent Items: the InBox is tried first.
                                           SpecialRow{"InBoxBeforeSentItems", 93, 0x38, 0, NT_INBOX, false}),
                         RowName<SpecialRow>);

// The first record read takes the slot: that is the first child shown.
TEST(OldSpecialTopics, OfTwoInBoxCandidatesTheFirstInTheFileIsTheInBox)
{
    const std::string folder = testsupport::MakeTempFolder("inboxes");
    // 40 is 0x28, the InBox flags of the table above. Both topics carry the same value, so only
    // their order can decide. The second one stays a plain topic and keeps its caption.
    const std::string recipe = RootRecipe(93, R"({"kind": "topic", "caption": "eins", "flags": 40},
                                                 {"kind": "topic", "caption": "zwei", "flags": 40})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    ASSERT_NE(ChildAt(import, 1), nullptr);
    EXPECT_EQ(ChildAt(import, 0)->GetCaption(), "eins");
    EXPECT_EQ(ChildAt(import, 0)->GetNodeType(), NT_INBOX);
    EXPECT_EQ(ChildAt(import, 1)->GetCaption(), "zwei");
    EXPECT_EQ(ChildAt(import, 1)->GetNodeType(), NT_TOPIC);
}

// `key` is the sort order's number in the old record, 0 to 7; `valid` tells whether the import may
// succeed with it.
struct SortKeyRow {
    std::string name;
    int key;
    bool autoSort;
    bool valid;
};

class OldAutoSortKey : public ::testing::TestWithParam<SortKeyRow> {};

TEST_P(OldAutoSortKey, AKeyWithoutACurrentOrderFailsTheImport)
{
    const SortKeyRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("sortkey");
    // 0x80 is the auto-sort bit. It is set apart from the key, so a record can hold a key that is
    // not in use.
    const int flags = 0x20 | (row.autoSort ? 0x80 : 0);
    // The key lies in bits 5 to 7 of the second word: key 6 is written as 6 << 5 = 192, and the
    // largest, 7, as 224.
    const std::string inner = R"({"kind": "topic", "caption": "innen", "flags": )" + std::to_string(flags) +
                              R"(, "second": )" + std::to_string(row.key << 5) + "}";
    // The topic under test sits inside another one, so a message that named the parent or the root
    // would not pass the check for "innen".
    convtest::BuildOldFile(RootRecipe(93, R"({"kind": "topic", "caption": "T", "children": [)" + inner + "]}"),
                           folder + "/old.wd2");
    CImport import;
    const HRESULT hr = import.Run(folder + "/old.wd2", folder + "/new.wd3");
    if (row.valid) {
        EXPECT_EQ(hr, S_OK) << import.ErrorMessage();
    } else {
        EXPECT_TRUE(FAILED(hr));
        // The phase stops at the collection, which the message names.
        EXPECT_NE(import.ErrorMessage().find("\"innen\""), std::string::npos) << import.ErrorMessage();
    }
}

std::vector<SortKeyRow> SortKeyRows()
{
    std::vector<SortKeyRow> rows;
    // Runs through all eight values that three bits can hold. 4, 6 and 7 are those with no current
    // order, and with auto-sort on they make the import fail.
    for (int key = 0; key < 8; ++key) {
        const bool valid = key != 4 && key != 6 && key != 7;
        rows.push_back({"Key" + std::to_string(key), key, true, valid});
    }
    // Without auto-sort the key is not looked at.
    rows.push_back({"Key6NotSorted", 6, false, true});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, OldAutoSortKey, ::testing::ValuesIn(SortKeyRows()), RowName<SortKeyRow>);

// `flagsB` has to bring both colour fields, bits 0 to 4 and 8 to 12, because the test clears their
// defaults; a row that left one out would ask for index 0. `shows` is a plain function pointer, so
// the lambdas in the table cannot capture anything.
struct FlagRow {
    std::string name;
    DWORD flagsB;
    // What the current item shows of them.
    bool (*shows)(const CElement&);
};

class OldItemFlags : public ::testing::TestWithParam<FlagRow> {};

// Flag word B's bits that the item base carries both ways, with the
// defaults of a new old item around them.
TEST_P(OldItemFlags, ReachTheCurrentItemAndComeBackInTheRecord)
{
    const FlagRow& row = GetParam();
    constexpr DWORD kDefaults = (1u << 4) | (1u << 5) | (1u << 12) | (1u << 13) | (1u << 24);
    const std::string folder = testsupport::MakeTempFolder("flags");
    // Clears the two five-bit colour fields before the row's bits go in, as OR alone could not
    // lower the default 0x10 to, say, 5. Bits 5, 13 and 24 stay, which is 0x01002020. The HotSpot
    // row adds 0x9010 and gives 0x0100B030.
    const DWORD flags = (kDefaults & ~0x1Fu & ~0x1F00u) | row.flagsB;
    const std::string recipe = RootRecipe(93, R"({"kind": "note", "caption": "n", "text": "t", "flags_b": )" +
                                                  std::to_string(flags) + "}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    const CElement* pNote = ChildAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    EXPECT_TRUE(row.shows(*pNote));

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // The builder prints the flag word in hexadecimal, hence base 16. stoul stops at the line end
    // and throws if the output does not start with a number.
    const DWORD written = static_cast<DWORD>(std::stoul(convtest::RunBuilder({"flags", folder + "/out.wd2"}), nullptr, 16));
    // Bits 0-4, 13, 15-19, 22, 26-28 and 30 go out as they came in.
    constexpr DWORD kCarried = 0x1Fu | (1u << 13) | (0x1Fu << 15) | (1u << 22) | (7u << 26) | (1u << 30);
    // Only the masked bits are compared. The caption colour in bits 8 to 12 and the lock in bit 31
    // are outside the mask, so for those rows it is the check on the current item that counts.
    EXPECT_EQ(written & kCarried, flags & kCarried) << std::hex << written << " " << flags;
}

// The value 0x10 in either colour field means the default colour, as the first row shows, so the
// other rows repeat it wherever they do not test a colour. Bit 26 alone is an empty check mark and
// bit 27 beside it the tick; bit 28 alone gives to-do level 2.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldItemFlags,
    ::testing::Values(
        FlagRow{"Nothing", 0x10 | (0x10u << 8), [](const CElement& e) {
                    return !e.IsHotSpot() && !e.IsCheckMark() && !e.IsReadOnly() && !e.IsSearchBarrier() &&
                           e.GetTodoLevel() == 0 && e.GetBackgroundIndex() == OC_DEFAULT &&
                           e.GetCaptionInfo().GetCaptionColor() == OC_DEFAULT;
                }},
        FlagRow{"HotSpot", 0x10 | (0x10u << 8) | (1u << 15), [](const CElement& e) { return e.IsHotSpot(); }},
        FlagRow{"SearchBarrier", 0x10 | (0x10u << 8) | (1u << 22),
                [](const CElement& e) { return e.IsSearchBarrier(); }},
        FlagRow{"CheckMark", 0x10 | (0x10u << 8) | (1u << 26),
                [](const CElement& e) { return e.IsCheckMark() && !e.IsChecked(); }},
        FlagRow{"Checked", 0x10 | (0x10u << 8) | (3u << 26),
                [](const CElement& e) { return e.IsCheckMark() && e.IsChecked(); }},
        FlagRow{"ToDo", 0x10 | (0x10u << 8) | (1u << 28), [](const CElement& e) { return e.GetTodoLevel() == 2; }},
        FlagRow{"ReadOnly", 0x10 | (0x10u << 8) | (1u << 30), [](const CElement& e) { return e.IsReadOnly(); }},
        FlagRow{"BoldItalic", 0x10 | (0x10u << 8) | (1u << 16) | (1u << 17),
                [](const CElement& e) { return e.GetCaptionInfo().IsBold() && e.GetCaptionInfo().IsItalic(); }},
        FlagRow{"Background5", 5 | (0x10u << 8), [](const CElement& e) { return e.GetBackgroundIndex() == 5; }},
        FlagRow{"CaptionColour3", 0x10 | (3u << 8),
                [](const CElement& e) { return e.GetCaptionInfo().GetCaptionColor() == 3; }},
        FlagRow{"Locked", 0x10 | (0x10u << 8) | (1u << 31), [](const CElement& e) { return e.IsLockedForDelete(); }}),
    RowName<FlagRow>);

// The zone of the alarms' local times, for the test's length.
class CFixedZone {
public:
    // Keeps a copy of the old TZ before setting the new one, since setenv may invalidate the
    // pointer from getenv. tzset makes the C library take up the change. TZ belongs to the whole
    // process, so objects of this class must end in the reverse order of their creation.
    explicit CFixedZone(const char* zone)
    {
        if (const char* kept = std::getenv("TZ"))
            m_strKept = kept, m_bHadZone = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Runs on a failed ASSERT too, as that returns from the test body. A TZ that was not set is
    // removed again and not set to an empty string, which would be a setting of its own.
    ~CFixedZone()
    {
        if (m_bHadZone)
            ::setenv("TZ", m_strKept.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would put the old zone back a second time, possibly in the middle of another test.
    CFixedZone(const CFixedZone&) = delete;
    CFixedZone& operator=(const CFixedZone&) = delete;

private:
    std::string m_strKept;
    bool m_bHadZone = false;
};

// A POSIX rule, so no zone database is needed. The sign counts westwards: -1 is one hour ahead of
// UTC. Summer time runs from the last Sunday in March to the last Sunday in October.
constexpr char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// Gives the time as text, so a failed comparison shows both times in readable form. A time that is
// not valid yields a word that matches none of the expected stamps.
std::string Stamp(const COleDateTime& time)
{
    if (time.GetStatus() != COleDateTime::valid)
        return "invalid";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.GetYear(), time.GetMonth(), time.GetDay(),
                  time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

struct AlarmRow {
    std::string name;
    int version;
    std::string alarm;   // JSON
    std::string due;     // local time
};

class OldAlarm : public ::testing::TestWithParam<AlarmRow> {};

TEST_P(OldAlarm, BecomesTheItemsReminderInLocalTime)
{
    const AlarmRow& row = GetParam();
    // Has to be in force before the import runs, because the old times are turned into local ones
    // there; it also covers the write and read of the dates.
    CFixedZone zone(kZone);
    const std::string folder = testsupport::MakeTempFolder("alarm");
    const std::string recipe = RootRecipe(row.version, R"({"kind": "note", "caption": "n", "text": "t", "alarm": )" +
                                                           row.alarm + "}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    const CElement* pNote = ChildAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    // The reminder is not part of the note: the document's manager holds it and finds it by the
    // note's ID.
    const CTicklerData* pTickler = std::as_const(import.File().GetDocument()).GetTicklerManager().GetTickler(pNote->GetID());
    ASSERT_NE(pTickler, nullptr);
    EXPECT_EQ(Stamp(pTickler->GetDueTime()), row.due);
    EXPECT_FALSE(pTickler->GetMoveToTopOfSelector());
    // Every row's alarm has 7 days and a move value of 0, so these checks need no columns of their
    // own. The date rows give no last time and still must show the start of 1970, which is 01:00
    // in this zone.
    EXPECT_EQ(pTickler->GetRecurDays(), 7);
    // Never done is the start of 1970, not no time.
    EXPECT_EQ(Stamp(pTickler->GetLastDoneTime()), "1970-01-01 01:00:00");
}

// 946684800 is midnight UTC at the start of 2000, one o'clock in the test's zone.
const char kTime[] = R"({"due": 946684800, "move": 0, "recur": 7, "last": 0})";

// The July row checks the summer offset: local midnight is 22:00 UTC of the day before. With the
// winter offset it would be taken as 23:00 UTC and shown as 01:00.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldAlarm,
    ::testing::Values(
        // Below 77 the alarm holds a date, which falls due at local midnight.
        AlarmRow{"V71Date", 71, R"({"date": [1999, 12, 31], "move": 0, "recur": 7})", "1999-12-31 00:00:00"},
        AlarmRow{"V76SummerDate", 76, R"({"date": [2005, 7, 1], "move": 0, "recur": 7})", "2005-07-01 00:00:00"},
        AlarmRow{"V77", 77, kTime, "2000-01-01 01:00:00"}, AlarmRow{"V89", 89, kTime, "2000-01-01 01:00:00"},
        AlarmRow{"V90", 90, kTime, "2000-01-01 01:00:00"}, AlarmRow{"V93", 93, kTime, "2000-01-01 01:00:00"}),
    RowName<AlarmRow>);

struct BadDateRow {
    std::string name;
    std::string alarm;
};

class OldAlarmBadDate : public ::testing::TestWithParam<BadDateRow> {};

TEST_P(OldAlarmBadDate, MakesTheFileUnreadable)
{
    CFixedZone zone(kZone);
    const std::string folder = testsupport::MakeTempFolder("baddate");
    // Version 76 is the last one whose alarm holds a date; from 77 on there would be no month or
    // day to get wrong.
    convtest::BuildOldFile(RootRecipe(76, R"({"kind": "note", "caption": "n", "text": "t", "alarm": )" +
                                              GetParam().alarm + "}"),
                           folder + "/old.wd2");
    CImport import;
    EXPECT_TRUE(FAILED(import.Run(folder + "/old.wd2", folder + "/new.wd3")));
    // A failed import leaves nothing half read: the note with the bad alarm must not show up under
    // the root.
    EXPECT_EQ(import.File().GetFileItem()->GetChildrenCount(0), 0);
}

// Month and day are tried just outside their ranges, and the year with a date that exists in the
// calendar but lies before 1900. The last row stores a raw 0 in place of a date.
INSTANTIATE_TEST_SUITE_P(Rows, OldAlarmBadDate,
                         ::testing::Values(BadDateRow{"Month13", R"({"date": [1999, 13, 1]})"},
                                           BadDateRow{"Day0", R"({"date": [1999, 12, 0]})"},
                                           BadDateRow{"Day32", R"({"date": [1999, 12, 32]})"},
                                           BadDateRow{"Year1899", R"({"date": [1899, 12, 31]})"},
                                           BadDateRow{"NoDate", R"({"date_raw": 0})"}),
                         RowName<BadDateRow>);

// An item's alarm is written with the item's record and reads back alike.
TEST(OldAlarmRecord, WrittenWithTheItemItReadsBackInTheBuildersReader)
{
    CFixedZone zone(kZone);
    const std::string folder = testsupport::MakeTempFolder("alarmrecord");
    CLegacyImport converter;
    old_qb::CDocData note;
    note.SetCaption("Wecker");
    // The old item owns its alarm, so nothing has to be released here.
    note.m_pTickler = std::make_unique<old_qb::CElemTickler>();
    note.m_pTickler->m_tDue = 4102444800LL;   // 2100: past 32 bits
    note.m_pTickler->m_bMoveToTop = false;
    // A negative count shows that the sign survives the record.
    note.m_pTickler->m_nRecurDays = -3;
    // Above 2147483647, so reading it as a signed 32-bit number would give a time before 1970.
    note.m_pTickler->m_tLastDone = 3000000000u;
    ASSERT_EQ(converter.SaveElement(&note, folder + "/one.wd2"), S_OK);
    // One line for each alarm: caption, due time, move flag, days and last time, the times in
    // seconds since 1970.
    EXPECT_EQ(convtest::RunBuilder({"alarms", folder + "/one.wd2"}), "Wecker 4102444800 0 -3 3000000000\n");

    // Import again: the same reminder.
    CImport import;
    // The single saved item comes back as the root's first child. Both times are in winter, so
    // each is shown one hour after UTC: 3000000000 is 05:20 UTC and reads 06:20.
    ASSERT_EQ(import.Run(folder + "/one.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    const CElement* pNote = ChildAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    const CTicklerData* pTickler = std::as_const(import.File().GetDocument()).GetTicklerManager().GetTickler(pNote->GetID());
    ASSERT_NE(pTickler, nullptr);
    EXPECT_EQ(Stamp(pTickler->GetDueTime()), "2100-01-01 01:00:00");
    EXPECT_EQ(Stamp(pTickler->GetLastDoneTime()), "2065-01-24 06:20:00");
}

struct NoteTextRow {
    std::string name;
    std::string text;    // the old note's text, CR line ends, no end byte
    std::string plain;   // what the current note shows, LF line ends
};

// A text as a JSON string's content, with the builder's LF for CR.
std::string JsonText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // The old text ends its lines with CR, while the builder takes LF and does the change
        // itself. The same function serves for the recipe and for searching the builder's dump, so
        // both sides agree on the spelling.
        if (c == '\r') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

// Lets the library build the command, so the rows hold a real font command without spelling out
// its bytes.
std::string FontCmd(char color, bool bold)
{
    rtf_shift::CFontCmd f;
    f.SetColor(color, 0);
    f.SetBold(bold);
    return f.GetCmd();
}

class OldNoteText : public ::testing::TestWithParam<NoteTextRow> {};

TEST_P(OldNoteText, BecomesRtfThatShowsItsTextAndGoesOutAsItCame)
{
    const NoteTextRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("notetext");
    const std::string recipe = RootRecipe(93, R"({"kind": "note", "caption": "n", "text": ")" + JsonText(row.text) + "\"}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    auto* pNote = dynamic_cast<CNoteNode*>(const_cast<CElement*>(ChildAt(import, 0)));
    ASSERT_NE(pNote, nullptr);
    // Checked first, as everything below treats the note's buffer as RTF.
    ASSERT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(CNoteNode::UniformLineEnds(pNote->GetPlainText(), "\n"), row.plain);
    CRowBytes bytes;
    pNote->GetData().GetBuffer(bytes);
    // Built with an explicit length, so the buffer needs no end byte.
    const std::string rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    EXPECT_EQ(CNoteNode::UniformLineEnds(rtf_shift::RtfToPlainText(rtf), "\n"), row.plain);
    // unrtf reads the same text.
    EXPECT_EQ(convtest::UnrtfText(rtf, folder), row.plain);
    // LibreOffice opens it and finds the same text (its profile lives under
    // the private HOME of the test main).
    ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c",
                                       "cd \"$0\" && timeout 300 soffice --headless --convert-to "
                                       "'txt:Text (encoded):UTF8' --outdir lo body.rtf >/dev/null 2>&1",
                                       folder}),
              0);
    // The conversion read body.rtf from the folder, which nothing in this test writes itself: it
    // comes from the unrtf check, so that one has to run first. The folder is passed to the shell
    // as $0 and needs no quoting within the command.
    std::string lo = testsupport::ReadFile(folder + "/lo/body.txt");
    // A UTF-8 text may start with a byte order mark, which is not part of the note.
    if (lo.rfind("\xEF\xBB\xBF", 0) == 0)
        lo.erase(0, 3);
    lo = CNoteNode::UniformLineEnds(lo, "\n");
    // The export may end the last paragraph with a line end. Dropping all of them at the end is
    // possible because no row's text ends with one.
    while (!lo.empty() && lo.back() == '\n')
        lo.pop_back();
    EXPECT_EQ(lo, row.plain);

    // Written again, the old text holds its commands as they came.
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // The closing quote is part of the search, so the whole text has to match and not just its
    // beginning.
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(dump.find("\"text\": \"" + JsonText(row.text) + "\""), std::string::npos) << dump;
}

// The literals are split after \x01 because a hexadecimal escape takes in every hex digit that
// follows, and the C of the command is one. In a CL comment the part before \x03 is hidden and the
// part up to \x02 shown; a CN comment shows its own text.
INSTANTIATE_TEST_SUITE_P(
    Rows, OldNoteText,
    ::testing::Values(
        NoteTextRow{"LineEnds", "one\rtwo\r\rfour", "one\ntwo\n\nfour"},
        NoteTextRow{"FontAndColour", "plain " + FontCmd('M', true) + "red" + FontCmd('0', false) + " back",
                    "plain red back"},
        NoteTextRow{"CommentWithShownText", "see \x01" "CLx" "hidden\x03" "shown\x02 end", "see shown end"},
        NoteTextRow{"CommentOfTypeN", "see \x01" "CNx" "itself\x02 end", "see itself end"}),
    RowName<NoteTextRow>);

struct SmallKindRow {
    std::string name;
    int version;
};

class OldShortcutAndSortingBin : public ::testing::TestWithParam<SmallKindRow> {};

// A note after each proves the records were read to their ends.
TEST_P(OldShortcutAndSortingBin, BecomeTopicsAndTheShortcutIsUnsupported)
{
    const SmallKindRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("smallkinds");
    const std::string recipe = RootRecipe(row.version, R"({"kind": "shortcut", "caption": "Editor", "path": "C:\\bin\\ed.exe",
            "value": 5}, {"kind": "note", "caption": "after", "text": "t"},
            {"kind": "sortingbin", "caption": "Bin", "children": [{"kind": "note", "caption": "in", "text": "x"}]},
            {"kind": "note", "caption": "last", "text": "z"})");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    // The shortcut loses its caption to a fixed one, while the sorting bin keeps its caption and
    // its note as a plain topic. Lines with a bar are note texts, and the indent shows the depth.
    const std::string tree = "topic Unsupported shortcut\nnote after\n| t\ntopic Bin\n  note in\n  | x\nnote last\n| z\n";
    EXPECT_EQ(import.Tree(), tree);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    // The same tree again, so the replaced shortcut goes out as the topic it has become.
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/out.wd2"), tree);
}

// The shortcut's two words come from 75; below 90 both kinds come by their
// class tags.
INSTANTIATE_TEST_SUITE_P(Rows, OldShortcutAndSortingBin,
                         ::testing::Values(SmallKindRow{"V74", 74}, SmallKindRow{"V75", 75}, SmallKindRow{"V89", 89},
                                           SmallKindRow{"V90", 90}, SmallKindRow{"V93", 93}),
                         RowName<SmallKindRow>);

TEST(OldSoundConfirmation, IsInTheRecordOnlyFrom88)
{
    CLegacyImport converter;   // publishes the parameters
    for (int version : {87, 88}) {
        SCOPED_TRACE(version);
        // Both versions are set alike, so that storing and loading go by the same layout.
        old_qb::GetConverterParameters().WriteArchiveVersion = version;
        old_qb::GetConverterParameters().CurrentArchiveVersion = version;
        CMemFile file;
        {
            // The archive buffers its data, so it is closed before the file's length is asked for.
            CArchive ar(&file, CArchive::store);
            old_qb::CSoundConfirmation sound;
            sound.m_strSoundFile = "ding.wav";
            sound.Serialize(ar);
            ar.Close();
        }
        // Nine bytes are one length byte and the eight characters of "ding.wav". Below 88 nothing
        // at all is written.
        EXPECT_EQ(file.GetLength(), version < 88 ? 0u : 9u);
        // Storing leaves the position at the end of the file, where a load would find no data.
        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        old_qb::CSoundConfirmation read;
        // A value set beforehand tells a field that was left alone from one that was read as
        // empty: at 87 it must still be there afterwards.
        read.m_strSoundFile = "kept";
        read.Serialize(in);
        EXPECT_EQ(read.m_strSoundFile, version < 88 ? "kept" : "ding.wav");
    }
}

}  // namespace
