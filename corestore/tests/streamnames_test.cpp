/*
 * Checks how a data file maps identifiers to the numbers that name their streams, and how that map
 * survives saving and loading. The fixture keeps one data file on a storage in memory; tests hand
 * out, free or assign numbers through its map, save, then read the raw bytes or load a second data
 * file from the same storage and compare. StreamMap holds the whole map, StreamMap_Changes the
 * records made since the last whole save, replayed on top of it. The damage tests go the other way
 * and put handmade bytes into the storage before loading.
 */
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/QBXStreamNameDispatcher.h"
#include "corestore/datafile/SaveLoad.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Record = CQBXStreamNameDispatcher::ChangeRecord;

CQBXID NewID()
{
    CQBXID id;
    id.Create();
    return id;
}

// A data file on a compound file in memory, with its map.
class StreamNames : public ::testing::Test {
protected:
    StreamNames() : m_File(nullptr, nullptr, false, true) { m_File.SetStorage(testsupport::NewMemoryStorage()); }

    CQBXStreamNameDispatcher& Map() { return m_File.GetStreamNameDispatcher(); }
    // Passing false lets the call hand out a number when the identifier has none, so tests also
    // use this to add entries; asking again returns the same name.
    std::string NameOf(const CQBXID& id)
    {
        std::string name;
        EXPECT_TRUE(Map().GetStreamName(name, id, false));
        return name;
    }
    // A second data file on the same storage, its map loaded.
    std::unique_ptr<CSaveLoad> Reopened()
    {
        // Both data files hold the same storage, so the second sees what SaveNames wrote while the
        // first is still open, but no names handed out since.
        auto pFile = std::make_unique<CSaveLoad>(nullptr, nullptr, false, true);
        pFile->SetStorage(m_File.GetStorage());
        pFile->GetStreamNameDispatcher().LoadNames();
        return pFile;
    }
    bool Has(const char16_t* pName) { return testsupport::HasElement(m_File.GetStorage(), pName); }

    CSaveLoad m_File;
};

TEST_F(StreamNames, NumbersStartAtOneAndNameTheStreams)
{
    CQBXID a = NewID(), b = NewID();
    EXPECT_EQ(NameOf(a), "1");
    EXPECT_EQ(NameOf(b), "2");
    EXPECT_EQ(NameOf(a), "1") << "a number is handed out once";
    EXPECT_TRUE(Map().IsDirty());
    EXPECT_EQ(CQBXStreamNameDispatcher::FormatAuxiliaryName("12", 3), "12N3");
}

TEST_F(StreamNames, ExistingOnlyHandsOutNothing)
{
    CQBXID a = NewID();
    // Filled beforehand to show that a failed lookup leaves the caller's string alone.
    std::string name = "kept";
    EXPECT_FALSE(Map().GetStreamName(name, a, true));
    EXPECT_EQ(name, "kept");
    EXPECT_FALSE(Map().GetExistingStreamName(name, a));
    EXPECT_EQ(Map().GetCount(), 0u);
}

TEST_F(StreamNames, FreedNumbersAreNotHandedOutAgain)
{
    CQBXID a = NewID(), b = NewID(), c = NewID();
    NameOf(a);
    NameOf(b);
    Map().ClearStreamName(b);
    // One entry is left at this point, yet c gets 3: numbering goes on from the highest number
    // ever used, not from the count.
    EXPECT_EQ(NameOf(c), "3");
    EXPECT_EQ(Map().GetNodeId("3"), c);
    EXPECT_TRUE(Map().GetNodeId(2).IsNull());
    EXPECT_EQ(Map().GetChanges(), (std::vector<Record> {{a, 1, false}, {b, 2, false}, {b, 2, true}, {c, 3, false}}));
}

TEST_F(StreamNames, AssigningATakenNumberChangesNothing)
{
    CQBXID a = NewID(), b = NewID();
    NameOf(a);
    EXPECT_FALSE(Map().AssingName(b, "1"));
    // Refused although 7 is free, because a already has a number; the next call shows that 7 was
    // not taken by the attempt.
    EXPECT_FALSE(Map().AssingName(a, "7"));
    // Only the number before the N counts, so b gets 7. The highest number jumps from 1 to 7, and
    // 2 to 6 are passed over.
    EXPECT_TRUE(Map().AssingName(b, "7N2"));
    EXPECT_EQ(NameOf(b), "7");
    EXPECT_EQ(Map().GetHighestNumber(), 7u);
    EXPECT_EQ(NameOf(NewID()), "8");
}

TEST_F(StreamNames, ReplaceIDKeepsTheNumberAndDropsTheHistory)
{
    CQBXID a = NewID(), b = NewID();
    NameOf(a);
    EXPECT_TRUE(Map().GetNodeId(1) == a);
    Map().ReplaceID(a, b);
    EXPECT_EQ(NameOf(b), "1");
    EXPECT_EQ(Map().GetNodeId("1"), b) << "the inverse map follows";
    std::string name;
    // The old identifier must be forgotten, or two identifiers would name stream 1.
    EXPECT_FALSE(Map().GetExistingStreamName(name, a));
    EXPECT_FALSE(Map().IsSavedWithHistory());
}

TEST_F(StreamNames, ReorderingNumbersInIdentifierOrderForcesACompleteSave)
{
    // Sorted by identifier, so numbers 1 to 5 go out in that order. Removing the first entry
    // leaves 2 to 5, which gives the reordering something to do: they become 1 to 4.
    std::map<CQBXID, int> ids;
    for (int i = 0; i < 5; ++i)
        ids[NewID()] = 0;
    for (const auto& [id, ignored] : ids)
        NameOf(id);
    Map().ClearStreamName(ids.begin()->first);
    Map().ReorderNames();
    std::uint32_t expected = 1;
    for (const auto& [id, number] : Map().GetEntries())
        EXPECT_EQ(number, expected++);
    EXPECT_TRUE(m_File.IsForceCompleteSave());
    EXPECT_EQ(Map().GetHighestNumber(), 5u) << "the highest number stays";
}

TEST_F(StreamNames, WholeMapLayoutAndReload)
{
    CQBXID a = NewID(), b = NewID();
    NameOf(a);
    NameOf(b);
    Map().SaveNames(true);
    std::vector<BYTE> bytes = testsupport::StreamBytes(m_File.GetStorage(), u"StreamMap");
    // A count of 4 bytes, then 20 per entry: 16 for the identifier and 4 for the number, 44 bytes
    // for two entries.
    ASSERT_EQ(bytes.size(), 4u + 2 * 20);
    EXPECT_EQ(testsupport::Hex({bytes.begin(), bytes.begin() + 4}), "02 00 00 00");
    // Created identifiers come in no particular order, so the one named first need not be the
    // first one written.
    CQBXID first = a < b ? a : b;
    BYTE raw[16];
    first.GetGuid().ToBytes(raw);
    EXPECT_TRUE(std::equal(raw, raw + 16, bytes.begin() + 4)) << "entries in identifier order";
    EXPECT_FALSE(Has(u"StreamMap_Changes"));
    EXPECT_FALSE(Map().IsDirty());

    auto pBack = Reopened();
    EXPECT_EQ(pBack->GetStreamNameDispatcher().GetEntries(), Map().GetEntries());
    EXPECT_EQ(pBack->GetStreamNameDispatcher().GetHighestNumber(), 2u);
    EXPECT_FALSE(pBack->IsCorrupted());
}

// The saving policy: the changes alone while they are few.
struct PolicyCase {
    const char* name;
    int entries;
    // Identifiers removed and then named again, so the records number twice this. The limit
    // depends on the map's size too: 2 records against 5 entries already mean a whole save, while
    // 100 against 1000 do not.
    int changes;
    // The cases put the border between 1010, which gets the whole map even for two records, and
    // 1011, which gets the changes.
    int savingVersion;
    bool whole;
};

// googletest finds this through the argument's namespace and shows the case name in its messages
// instead of raw bytes.
void PrintTo(const PolicyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamNamesPolicy : public StreamNames, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(StreamNamesPolicy, WritesTheChangesOrTheWholeMap)
{
    const PolicyCase& c = GetParam();
    std::vector<CQBXID> ids;
    for (int i = 0; i < c.entries; ++i) {
        ids.push_back(NewID());
        NameOf(ids.back());
    }
    // Empties the list of changes, so that only those made below count towards the limit.
    Map().SaveNames(true);
    for (int i = 0; i < c.changes; ++i)
        Map().ClearStreamName(ids[static_cast<std::size_t>(i)]);
    for (int i = 0; i < c.changes; ++i)
        NameOf(ids[static_cast<std::size_t>(i)]);   // back with new numbers: two changes each
    m_File.SetSavingVersion(c.savingVersion);
    // Taken before the save, because a whole save clears the list.
    std::size_t nChanges = Map().GetChanges().size();
    Map().SaveNames(false);
    EXPECT_EQ(Has(u"StreamMap_Changes"), !c.whole);
    if (c.whole) {
        EXPECT_TRUE(Map().GetChanges().empty());
    } else {
        std::vector<BYTE> bytes = testsupport::StreamBytes(m_File.GetStorage(), u"StreamMap_Changes");
        // Each record is a flag byte, 16 bytes of identifier and 4 of number; 100 records make
        // 2104 bytes.
        EXPECT_EQ(bytes.size(), 4 + 21 * nChanges);
        EXPECT_EQ(Map().GetChanges().size(), nChanges) << "the list stays for the next save";
    }
    auto pBack = Reopened();
    EXPECT_EQ(pBack->GetStreamNameDispatcher().GetEntries(), Map().GetEntries());
    EXPECT_EQ(pBack->GetStreamNameDispatcher().GetChanges(), Map().GetChanges());
}

// changes below: each is a removal and a new number, 2 records
const PolicyCase kPolicies[] = {
    {"hundredOfAThousandAreChanges", 1000, 50, 1104, false},
    {"hundredAndOneOfAThousandAreWhole", 1000, 51, 1104, true},
    {"twoOfFiveAreWhole", 5, 1, 1104, true},
    {"olderFilesAlwaysWhole", 1000, 1, 1010, true},
    {"fromVersion1011Changes", 1000, 1, 1011, false},
};

// The case name becomes part of the test name, so a new case needs a unique one without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Saves, StreamNamesPolicy, ::testing::ValuesIn(kPolicies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamNames, ExactlyHundredChangesAreWrittenAsChangesAndHundredOneWhole)
{
    std::vector<CQBXID> ids;
    for (int i = 0; i < 1000; ++i) {
        ids.push_back(NewID());
        NameOf(ids.back());
    }
    Map().SaveNames(true);
    for (int i = 0; i < 100; ++i)
        NameOf(NewID());
    Map().SaveNames(false);
    EXPECT_TRUE(Has(u"StreamMap_Changes"));
    // The list survived the previous save, so this name is record 101 and tips the choice,
    // although the map has grown to 1101 entries.
    NameOf(NewID());
    Map().SaveNames(false);
    EXPECT_FALSE(Has(u"StreamMap_Changes"));
    EXPECT_EQ(Reopened()->GetStreamNameDispatcher().GetCount(), 1101u);
}

TEST_F(StreamNames, AMapWithFewerThanTwentySpareBytesLoads)
{
    std::vector<BYTE> bytes = {1, 0, 0, 0};
    BYTE raw[16];
    NewID().GetGuid().ToBytes(raw);
    bytes.insert(bytes.end(), raw, raw + 16);
    bytes.insert(bytes.end(), {5, 0, 0, 0});
    // After the count come 27 bytes: one full entry and 7 left over, too few for another, so the
    // count of 1 still agrees.
    bytes.insert(bytes.end(), 7, 0xEE);
    testsupport::PutStream(m_File.GetStorage(), u"StreamMap", bytes);
    Map().LoadNames();
    EXPECT_FALSE(m_File.IsCorrupted());
    EXPECT_EQ(Map().GetCount(), 1u);
    EXPECT_EQ(Map().GetHighestNumber(), 5u);
}

TEST_F(StreamNames, ACountOfOneTooManyIsDamageAndKeepsWhatWasRead)
{
    // Claims two entries, while the 27 bytes that follow have room for one.
    std::vector<BYTE> bytes = {2, 0, 0, 0};
    CQBXID a = NewID();
    BYTE raw[16];
    a.GetGuid().ToBytes(raw);
    bytes.insert(bytes.end(), raw, raw + 16);
    bytes.insert(bytes.end(), {9, 0, 0, 0});
    bytes.insert(bytes.end(), 7, 0);
    testsupport::PutStream(m_File.GetStorage(), u"StreamMap", bytes);
    testsupport::CLogCapture log;
    Map().LoadNames();
    EXPECT_TRUE(m_File.IsCorrupted());
    EXPECT_TRUE(log.HasAssertion("nStreams == nCalculatedStreams"));
    std::string name;
    EXPECT_TRUE(Map().GetExistingStreamName(name, a));
    EXPECT_EQ(name, "9");
    EXPECT_TRUE(Map().IsDirty()) << "the next save writes the whole map";
    // Even with false passed, which elsewhere permits saving the changes alone.
    Map().SaveNames(false);
    EXPECT_FALSE(Has(u"StreamMap_Changes"));
}

TEST_F(StreamNames, ACutChangesStreamKeepsTheRecordsBeforeTheCut)
{
    CQBXID a = NewID(), b = NewID();
    std::vector<BYTE> bytes = {3, 0, 0, 0};
    for (const CQBXID& id : {a, b}) {
        // A zero flag marks a number handed out, not a removal.
        bytes.push_back(0);
        BYTE raw[16];
        id.GetGuid().ToBytes(raw);
        bytes.insert(bytes.end(), raw, raw + 16);
        bytes.insert(bytes.end(), {static_cast<BYTE>(id == a ? 4 : 6), 0, 0, 0});
    }
    bytes.insert(bytes.end(), {1, 2, 3});   // the third record ends early
    testsupport::PutStream(m_File.GetStorage(), u"StreamMap_Changes", bytes);
    // The storage has no StreamMap here, so both entries come from the replayed records alone.
    Map().LoadNames();
    EXPECT_TRUE(m_File.IsCorrupted());
    EXPECT_EQ(Map().GetCount(), 2u);
    EXPECT_EQ(Map().GetHighestNumber(), 6u);
    EXPECT_EQ(Map().GetNodeId(4), a);
}

TEST_F(StreamNames, ChangesReplayedOverTheMapGiveTheMapOfTheLastSave)
{
    std::vector<CQBXID> ids;
    for (int i = 0; i < 40; ++i) {
        ids.push_back(NewID());
        NameOf(ids.back());
    }
    Map().SaveNames(true);
    // Frees number 4; then 41 is handed out and 8 freed. Three records against about 40 entries
    // stay few enough for the changes stream.
    Map().ClearStreamName(ids[3]);
    NameOf(NewID());
    Map().ClearStreamName(ids[7]);
    Map().SaveNames(false);
    ASSERT_TRUE(Has(u"StreamMap_Changes"));
    auto pBack = Reopened();
    CQBXStreamNameDispatcher& back = pBack->GetStreamNameDispatcher();
    EXPECT_EQ(back.GetEntries(), Map().GetEntries());
    EXPECT_EQ(back.GetChanges(), Map().GetChanges()) << "each removal is recorded once";
    // Higher than the 39 entries left, since freed numbers still count.
    EXPECT_EQ(back.GetHighestNumber(), 41u);
    EXPECT_FALSE(back.IsDirty());
    // The reloaded map goes on from there: its next save still holds every
    // change since the whole map.
    NameOf(NewID());
    back.ReserveName(NewID());
    back.SaveNames(false);
    // This load replays four records over the 40 saved entries: the three reloaded ones and the
    // new one. Had the reload dropped its list, the earlier three would be lost here.
    EXPECT_EQ(Reopened()->GetStreamNameDispatcher().GetEntries(), back.GetEntries());
}

TEST(StreamNamesAlone, LoadAndSaveNeedTheDataFile)
{
    // Built without a data file: numbers can be handed out, as the next test does, but there is no
    // storage to read or write.
    CQBXStreamNameDispatcher map;
    testsupport::CLogCapture log;
    EXPECT_THROW(map.LoadNames(), CQBXException);
    EXPECT_THROW(map.SaveNames(true), CQBXException);
    EXPECT_TRUE(log.HasAssertion("m_pSaveLoad != NULL"));
}

TEST(StreamNamesAlone, TheTraceListsEveryEntry)
{
    CQBXStreamNameDispatcher map;
    CQBXID a = NewID();
    map.ReserveName(a);
    testsupport::CLogCapture log;
    map.TraceNames();
    std::vector<std::string> lines = log.Traces();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "-----Name dispatcher trace begin-----\n");
    EXPECT_EQ(lines[1], "Node \"" + a.GetIDString() + "\", Stream: 1\n");
    EXPECT_EQ(lines[2], "-----Name dispatcher trace end-----\n");
}

}  // namespace
