// What qbx does to data files that are damaged, old, busy, reached through
// links or held by others, each case run in fresh qbx processes: every row
// ends with the data intact and a message that says what is wrong. The
// fixtures are made in this process through the model's front door and by
// writing single streams of the compound file.
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tests/support/RawStreams.h"
#include "host/tests/qbx_run.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The documents the tests make have options, as the programs' have.
testsupport::CFakeOptions g_options;

using qbxtest::Result;
using qbxtest::RunQbx;
using testsupport::ReadFile;

// A data file made for a row, with what a test needs to know of it.
struct Fixture {
    std::string folder;
    std::string path;      // the data file
    std::string bytes;     // its bytes as made
    std::vector<std::string> ids;   // the notes' identifiers, in order
    std::vector<std::string> texts; // and their texts
    std::string deepest;               // the deepest topic of a chain
    std::vector<std::string> prefix;   // put before every qbx of the row
    CComPtr<IStorage> pHolder;         // another writer holding the file
};

// The row's qbx processes read a settings file of their own.
void UseSettings(Fixture& f, const std::string& ini)
{
    const std::string config = f.folder + "/config";
    std::filesystem::create_directories(config + "/Quillbox");
    testsupport::WriteFile(config + "/Quillbox/Quillbox.ini", ini);
    f.prefix = {"/usr/bin/env", "XDG_CONFIG_HOME=" + config};
}

// A data file with a topic and n notes below it (the first note's text has
// two lines), of the version given (-1: the newest); more adds to the
// document before it is written.
void MakeNotes(Fixture& f, int n, int nVersion = -1, const std::function<void(CDataFileDocument&)>& more = {})
{
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc(&g_options);
    auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
    pTopic->SetCaption("Garden");
    doc.GetFileItem()->AddNode(pTopic);
    for (int i = 0; i < n; ++i) {
        auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
        pNote->SetCaption("Note " + std::to_string(i + 1));
        std::string text = "Text of note " + std::to_string(i + 1) + (i == 0 ? "\nits second line" : "");
        pNote->SetText(text);
        pTopic->AddNode(pNote);
        f.ids.push_back(pNote->GetID().GetIDString());
        f.texts.push_back(text);
    }
    if (more)
        more(doc);
    ASSERT_EQ(doc.Create(f.path, nVersion), S_OK);
}

// A data file without items.
void MakeEmpty(Fixture& f)
{
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc(&g_options);
    ASSERT_EQ(doc.Create(f.path), S_OK);
}

// A data file with a chain of topics n levels deep.
void MakeChain(Fixture& f, int nLevels)
{
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc(&g_options);
    CNode* pParent = doc.GetFileItem();
    for (int i = 1; i <= nLevels; ++i) {
        auto* pTopic = dynamic_cast<CTopicNode*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
        pTopic->SetCaption("Level " + std::to_string(i));
        pParent->AddNode(pTopic);
        pParent = pTopic;
    }
    f.deepest = dynamic_cast<CElement*>(pParent)->GetID().GetIDString();
    ASSERT_EQ(doc.Create(f.path), S_OK);
}

// The record of the topic "Garden" in "TREE" names the topic itself as its
// parent.
void MakeGardenItsOwnParent(Fixture& f)
{
    const std::string stream = testsupport::ReadRawStream(f.path, "TREE");
    ASSERT_GE(stream.size(), 4u);
    std::vector<BYTE> bytes(stream.begin() + 4, stream.end());
    PBElements elements = CTreeSerializer::DecodeTree(bytes);
    bool bFound = false;
    for (PBElement& record : *elements.mutable_nodes()) {
        if (record.data().caption().caption() == std::string("Garden", 7)) {
            *record.mutable_data()->mutable_parentguid() = record.data().guid();
            bFound = true;
        }
    }
    ASSERT_TRUE(bFound);
    std::vector<BYTE> tree = CTreeSerializer::EncodeTree(elements);
    std::string written = testsupport::PutInt32(std::string(4, '\0'), 0, static_cast<std::int32_t>(tree.size()));
    written.append(tree.begin(), tree.end());
    testsupport::WriteRawStream(f.path, "TREE", written);
}

// The node stream of an item, by the stream map.
std::string StreamOf(const Fixture& f, const std::string& id)
{
    CQBXID item;
    EXPECT_TRUE(item.SetIDString(id));
    BYTE guid[16];
    item.GetGuid().ToBytes(guid);
    const std::string map = testsupport::ReadRawStream(f.path, "StreamMap");
    const std::int32_t n = testsupport::Int32At(map, 0);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::size_t at = 4 + 20 * static_cast<std::size_t>(i);
        if (map.compare(at, 16, std::string(reinterpret_cast<const char*>(guid), 16)) == 0)
            return std::to_string(testsupport::Int32At(map, at + 16));
    }
    ADD_FAILURE() << "no stream for " << id;
    return {};
}

// One letter of the first note's body changed in its node stream.
void FlipALetterOfTheFirstNote(Fixture& f)
{
    const std::string stream = StreamOf(f, f.ids.at(0));
    std::string bytes = testsupport::ReadRawStream(f.path, stream);
    const std::size_t at = bytes.find("Text of note 1");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 5] = 'O';
    testsupport::WriteRawStream(f.path, stream, bytes);
}

// One byte in the middle of the zipped item tree ("TREE") changed.
void FlipAByteOfTheItemTree(Fixture& f)
{
    std::string tree = testsupport::ReadRawStream(f.path, "TREE");
    ASSERT_GT(tree.size(), 16u);
    tree[tree.size() / 2] = static_cast<char>(tree[tree.size() / 2] ^ 0x55);
    testsupport::WriteRawStream(f.path, "TREE", tree);
}

// The new file a recovery writes.
std::string RecoveredPath(const Fixture& f)
{
    return f.folder + "/recovered.wd3";
}

// The "EditState" stream of a file left open while it was being edited.
void MarkNotClosedCleanly(Fixture& f)
{
    std::string state = testsupport::ReadRawStream(f.path, "EditState");
    ASSERT_EQ(state.size(), 13u);
    state[4] = 1;
    testsupport::WriteRawStream(f.path, "EditState", state);
}

// The version field of "MAIN" (its first four bytes) changed, through
// Debian's olefile, so that nothing of ours writes the damage.
void SetVersionField(Fixture& f, std::int32_t nVersion)
{
    std::string output;
    int code = testsupport::RunProcess(
        {QBX_PYTHON3, "-c",
         "import olefile, struct, sys\n"
         "ole = olefile.OleFileIO(sys.argv[1], write_mode=True)\n"
         "main = ole.openstream('MAIN').read()\n"
         "ole.write_stream('MAIN', struct.pack('<i', int(sys.argv[2])) + main[4:])\n"
         "ole.close()\n",
         f.path, std::to_string(nVersion)},
        &output);
    ASSERT_EQ(code, 0) << output;
}

// Two notes, the first with a reminder, and a task in the main calendar:
// the file has the streams "TICKLER1" and "CALENDAR_MANAGER1".
void MakeNotesWithAReminderAndATask(Fixture& f)
{
    MakeNotes(f, 2, -1, [](CDataFileDocument& doc) {
        CQBX& qbx = doc.GetDocument();
        const CElement* pNote = dynamic_cast<const CElement*>(doc.GetFileItem()->GetNode(0, 0)->GetNode(0, 0));
        ASSERT_NE(pNote, nullptr);
        ASSERT_TRUE(qbx.GetTicklerManager().SetTicklerTime(pNote->GetID(), COleDateTime(2030, 5, 1, 8, 0, 0)));
        CCalendarNode* pCalendar = qbx.GetMainCalendar(true);
        ASSERT_NE(pCalendar, nullptr);
        CTask task(COleDateTime(2030, 5, 1, 9, 0, 0), COleDateTime(2030, 5, 1, 10, 0, 0), "Dentist",
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        ASSERT_NE(pCalendar->InsertTask(task), nullptr);
    });
}

// The reminders' stream counts two records but holds one.
void CountTwoReminders(Fixture& f)
{
    std::string stream = testsupport::ReadRawStream(f.path, "TICKLER1");
    ASSERT_GE(stream.size(), 20u);
    ASSERT_EQ(testsupport::Int32At(stream, 16), 1);
    testsupport::WriteRawStream(f.path, "TICKLER1", testsupport::PutInt32(stream, 16, 2));
}

// The calendar manager's stream holds a byte more than its record.
void LengthenTheCalendarManagersStream(Fixture& f)
{
    std::string stream = testsupport::ReadRawStream(f.path, "CALENDAR_MANAGER1");
    ASSERT_EQ(stream.size(), 41u);
    testsupport::WriteRawStream(f.path, "CALENDAR_MANAGER1", stream + '\x5a');
}

// The lines of qbx tree that are calendars.
int CalendarsIn(const Fixture& f)
{
    Result tree = RunQbx({"tree", f.path});
    EXPECT_EQ(tree.code, 0) << tree.output;
    int n = 0;
    for (const std::string& line : testsupport::SplitLines(tree.output)) {
        const std::size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, 10, "Calendar {") == 0)
            ++n;
    }
    return n;
}

// A file of the per-node family whose root item lost its children and
// whose stream map kept only the root's entry.
void LoseThePerNodeTree(Fixture& f)
{
    std::string root;
    for (int n = 1; n < 16 && root.empty(); ++n) {
        const std::string stream = testsupport::ReadRawStream(f.path, std::to_string(n));
        if (stream.size() >= 12 && testsupport::Int32At(stream, 8) == NT_FILE)
            root = std::to_string(n);
    }
    ASSERT_FALSE(root.empty());
    testsupport::WriteRawStream(f.path, root, testsupport::PutInt32(testsupport::ReadRawStream(f.path, root), 0, 0));
    const std::string map = testsupport::ReadRawStream(f.path, "StreamMap");
    std::string kept = testsupport::PutInt32(std::string(4, '\0'), 0, 1);
    for (std::size_t at = 4; at + 20 <= map.size(); at += 20)
        if (std::to_string(testsupport::Int32At(map, at + 16)) == root)
            kept += map.substr(at, 20);
    ASSERT_EQ(kept.size(), 24u);
    testsupport::WriteRawStream(f.path, "StreamMap", kept);
}

enum class Exit { Zero, NonZero };
// What a command may leave behind.
enum class Writes {
    Nothing,   // the file's bytes, and the folder's names, stay as they were
    File,      // the file (and copies beside it)
};

// One qbx command of a row: "FILE" stands for the data file, "ID" for the
// first note's identifier, "DEEPEST" for the deepest topic of a chain, "NEW"
// for the file a recovery writes.
struct Step {
    std::vector<std::string> args;
    Exit exit;
    std::string message;   // a part of what it prints
    Writes writes = Writes::Nothing;
};

struct SafetyRow {
    const char* name;
    std::function<void(Fixture&)> make;
    std::vector<Step> steps;
    // What holds when the steps are done.
    std::function<void(const Fixture&)> after;
};

// Every note shows its caption and its whole text.
void ExpectNotesIntact(const Fixture& f)
{
    for (std::size_t i = 0; i < f.ids.size(); ++i) {
        Result show = RunQbx({"show", f.path, f.ids[i]});
        EXPECT_EQ(show.code, 0) << show.output;
        std::string expected = "Note " + std::to_string(i + 1) + "\n" + f.texts[i] + "\n";
        EXPECT_EQ(show.output, expected);
    }
}

// The copies beside the file ("notes.wd3.copy", "notes.wd3.copy1" ...), by
// name.
std::set<std::string> CopiesOf(const Fixture& f)
{
    std::set<std::string> copies;
    for (const std::string& name : testsupport::ListFolder(f.folder)) {
        if (name.rfind("notes.wd3.copy", 0) == 0)
            copies.insert(name);
    }
    return copies;
}

// The file is as it was made, and so is every copy made of it.
void ExpectFileAndCopiesAsMade(const Fixture& f)
{
    EXPECT_TRUE(ReadFile(f.path) == f.bytes) << "the file changed";
    for (const std::string& copy : CopiesOf(f))
        EXPECT_TRUE(ReadFile(f.folder + "/" + copy) == f.bytes) << copy << " is not the file as it was";
}

// Exactly one copy, holding the file as it was made; the notes read from
// the file as it is now.
void ExpectOneCopyAndTheNotes(const Fixture& f)
{
    EXPECT_EQ(CopiesOf(f), std::set<std::string>{"notes.wd3.copy"});
    for (const std::string& copy : CopiesOf(f))
        EXPECT_TRUE(ReadFile(f.folder + "/" + copy) == f.bytes) << copy << " is not the file as it was";
    ExpectNotesIntact(f);
}

// The file is as it was made, and the recovered file holds every note's
// text, under the note's identifier: captioned as it was where the records
// the item tree yields before the damage hold it, else with its first line.
void ExpectTheNotesRecovered(const Fixture& f)
{
    EXPECT_TRUE(ReadFile(f.path) == f.bytes) << "the damaged file changed";
    EXPECT_EQ(CopiesOf(f), std::set<std::string>());
    for (std::size_t i = 0; i < f.ids.size(); ++i) {
        Result show = RunQbx({"show", RecoveredPath(f), f.ids[i]});
        EXPECT_EQ(show.code, 0) << show.output;
        const std::string caption = show.output.substr(0, show.output.find('\n'));
        EXPECT_TRUE(caption == "Note " + std::to_string(i + 1) || caption == f.texts[i].substr(0, f.texts[i].find('\n')))
            << caption;
        EXPECT_EQ(show.output, caption + "\n" + f.texts[i] + "\n");
    }
}

// Every read command twice.
std::vector<Step> ReadTwice(Exit exit, const std::string& treeMessage, const std::string& checkMessage)
{
    std::vector<Step> steps;
    for (int round = 0; round < 2; ++round) {
        steps.push_back({{"tree", "FILE"}, exit, treeMessage});
        steps.push_back({{"show", "FILE", "ID"}, exit, treeMessage});
        steps.push_back({{"check", "FILE"}, exit, checkMessage});
    }
    return steps;
}

// The read commands twice, then adds without and with --convert: all of
// them refused with the same message.
std::vector<Step> AllRefused(const std::string& message)
{
    std::vector<Step> steps = ReadTwice(Exit::NonZero, message, message);
    steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "x"}, Exit::NonZero, message});
    steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"}, Exit::NonZero, message});
    return steps;
}

class DataFileSafety : public ::testing::TestWithParam<SafetyRow> {
protected:
    std::vector<std::string> Expand(const std::vector<std::string>& args, const Fixture& f)
    {
        std::vector<std::string> out;
        for (const std::string& arg : args)
            out.push_back(arg == "FILE"      ? f.path
                          : arg == "ID"      ? f.ids.at(0)
                          : arg == "DEEPEST" ? f.deepest
                          : arg == "NEW"     ? RecoveredPath(f)
                          : arg == "JUNK"    ? f.folder + "/junk.wd3"
                          : arg == "COPIES"  ? f.folder + "/copies"
                          : arg == "FOLDER"  ? f.folder
                          : arg == "COPY"    ? f.folder + "/copies/Tech 0.wd3"
                          : arg == "COPY1"   ? f.folder + "/copies/Tech 1.wd3"
                                             : arg);
        return out;
    }
};

TEST_P(DataFileSafety, EndsWithTheDataIntactAndAClearMessage)
{
    Fixture f;
    f.folder = testsupport::MakeTempFolder("safety");
    f.path = f.folder + "/notes.wd3";
    GetParam().make(f);
    ASSERT_FALSE(HasFatalFailure());
    f.bytes = ReadFile(f.path);
    std::string bytes = f.bytes;
    std::set<std::string> files = testsupport::ListFolder(f.folder);
    for (const Step& step : GetParam().steps) {
        std::vector<std::string> args = Expand(step.args, f);
        Result r = RunQbx(args, f.prefix);
        std::string shown;
        for (const std::string& arg : step.args)
            shown += arg + " ";
        shown += ": " + r.output;
        if (step.exit == Exit::Zero)
            EXPECT_EQ(r.code, 0) << shown;
        else
            EXPECT_NE(r.code, 0) << shown;
        std::string message = step.message;
        if (std::size_t at = message.find("ID"); at != std::string::npos && !f.ids.empty())
            message.replace(at, 2, f.ids.front());
        EXPECT_NE(r.output.find(message), std::string::npos) << shown;
        EXPECT_EQ(r.output.find("read-only"), std::string::npos) << shown;
        if (step.writes == Writes::Nothing) {
            EXPECT_TRUE(ReadFile(f.path) == bytes) << "the file changed: " << shown;
            EXPECT_EQ(testsupport::ListFolder(f.folder), files) << shown;
        }
        bytes = ReadFile(f.path);
        files = testsupport::ListFolder(f.folder);
    }
    f.pHolder.Release();
    GetParam().after(f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileSafety,
    ::testing::Values(
        // 1: one changed byte makes the version field an older one: the
        // file is damaged, nothing converts it, nothing copies it.
        SafetyRow {"AVersionFieldOfTheNodeStreamLayoutBesideAnItemTree",
                   [](Fixture& f) {
                       MakeNotes(f, 10);
                       SetVersionField(f, 1062);
                   },
                   AllRefused("is damaged: its header gives version 10.62, of the node-stream layout, but it holds "
                              "an item tree"),
                   ExpectFileAndCopiesAsMade},
        // 1: a file without items is copied aside once, before its first
        // change, and never over an earlier copy.
        SafetyRow {"AFileWithoutItemsIsCopiedOnceAndNeverOverAnEarlierCopy",
                   [](Fixture& f) {
                       MakeEmpty(f);
                       testsupport::WriteFile(f.path + ".copy", "an earlier copy");
                   },
                   [] {
                       std::vector<Step> steps;
                       for (int round = 0; round < 2; ++round) {
                           steps.push_back({{"tree", "FILE"}, Exit::Zero, "File {"});
                           steps.push_back({{"check", "FILE"}, Exit::Zero, "1 items, no damage found"});
                       }
                       steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "first"},
                                        Exit::Zero,
                                        "{",
                                        Writes::File});
                       steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "second"},
                                        Exit::Zero,
                                        "{",
                                        Writes::File});
                       for (int round = 0; round < 2; ++round)
                           steps.push_back({{"tree", "FILE"}, Exit::Zero, "second"});
                       return steps;
                   }(),
                   [](const Fixture& f) {
                       EXPECT_EQ(CopiesOf(f), (std::set<std::string>{"notes.wd3.copy", "notes.wd3.copy1"}));
                       EXPECT_EQ(ReadFile(f.path + ".copy"), "an earlier copy");
                       EXPECT_TRUE(ReadFile(f.path + ".copy1") == f.bytes);
                   }},
        // 1: an older file is converted only by a command that writes, when
        // asked to, after a copy was kept; the copy is not copied over.
        SafetyRow {"AnOlderFileIsConvertedOnlyWhenAskedAndItsCopyStays", [](Fixture& f) { MakeNotes(f, 3, 1102); },
                   [] {
                       std::vector<Step> steps = ReadTwice(Exit::Zero, "Note 1", "version 1102, 5 items");
                       steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "x"},
                                        Exit::NonZero,
                                        "is of version 11.02 and has to be converted to version 11.04"});
                       steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"},
                                        Exit::Zero,
                                        "{",
                                        Writes::File});
                       steps.push_back({{"check", "FILE"}, Exit::Zero, "version 1104, 6 items"});
                       steps.push_back({{"add", "FILE", "--kind", "topic", "--caption", "y", "--convert"},
                                        Exit::Zero,
                                        "{",
                                        Writes::File});
                       return steps;
                   }(),
                   ExpectOneCopyAndTheNotes},
        // 2: a per-node file whose tree was lost loads from its node
        // streams, the loose items under "Recovered Data"; check says so
        // until a repair asked for rewrites it.
        SafetyRow {"APerNodeFileThatLostItsTreeIsRebuiltFromItsNodeStreams",
                   [](Fixture& f) {
                       MakeNotes(f, 3, 1102);
                       LoseThePerNodeTree(f);
                   },
                   {{{"check", "FILE"}, Exit::NonZero, "its root item had lost its children"},
                    {{"check", "FILE"}, Exit::NonZero, "4 of its node streams were missing from its stream map"},
                    {{"check", "FILE"}, Exit::NonZero, "1 items that no item held were put under \"Recovered Data\""},
                    {{"tree", "FILE"}, Exit::Zero, "Recovered Data"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x"}, Exit::NonZero, "--convert"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"}, Exit::Zero, "{", Writes::File},
                    {{"check", "FILE"}, Exit::Zero, "version 1104, 7 items, no damage found"}},
                   ExpectOneCopyAndTheNotes},
        // A backup goes into the series folder of the settings, rotated,
        // and never writes the file.
        SafetyRow {"ABackupGoesIntoTheSeriesAndNeverWritesTheFile",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       UseSettings(f, "\r\n[SavingGroup]\r\nSeriesBackupPath=" + f.folder +
                                          "/config/series\r\nNumberOfBaks=2\r\n");
                   },
                   {{{"backup", "FILE"}, Exit::Zero, "/config/series/notes/notes.wd3.0.bak"},
                    {{"backup", "FILE"}, Exit::Zero, "notes.wd3.0.bak"},
                    {{"backup", "FILE"}, Exit::Zero, "notes.wd3.0.bak"},
                    {{"check", "FILE"}, Exit::Zero, "no damage found"}},
                   [](const Fixture& f) {
                       const std::string series = f.folder + "/config/series/notes";
                       EXPECT_EQ(testsupport::ListFolder(series),
                                 (std::set<std::string>{"notes.wd3.0.bak", "notes.wd3.1.bak"}));
                       for (const std::string& name : testsupport::ListFolder(series))
                           EXPECT_TRUE(ReadFile(series + "/" + name) == f.bytes) << name;
                       ExpectFileAndCopiesAsMade(f);
                   }},
        // A reminders' stream that does not read is named by check and by
        // due, which lists the rest; remind does not write over it unless
        // asked to with --convert, which keeps a copy of the file first.
        SafetyRow {"ARemindersStreamThatDoesNotReadIsNamedAndReplacedOnlyWhenAsked",
                   [](Fixture& f) {
                       MakeNotesWithAReminderAndATask(f);
                       CountTwoReminders(f);
                   },
                   {{{"check", "FILE"}, Exit::NonZero, "its stream \"TICKLER1\" cannot be read"},
                    {{"due", "FILE"}, Exit::Zero, "is damaged: its stream \"TICKLER1\" cannot be read"},
                    {{"remind", "FILE", "ID", "2031-01-01 10:00"}, Exit::NonZero, "its reminders are left as they are"},
                    {{"remind", "FILE", "ID", "none"}, Exit::NonZero, "its reminders are left as they are"},
                    {{"remind", "FILE", "ID", "2031-01-01 10:00", "--convert"},
                     Exit::Zero,
                     "a copy of the file is kept in",
                     Writes::File},
                    {{"check", "FILE"}, Exit::Zero, "no damage found"}},
                   [](const Fixture& f) {
                       const std::string stream = testsupport::ReadRawStream(f.path, "TICKLER1");
                       EXPECT_EQ(stream.size(), 20u + 77u);
                       EXPECT_EQ(testsupport::Int32At(stream, 16), 1);
                       ExpectOneCopyAndTheNotes(f);
                   }},
        // A calendar manager's stream that does not read is named by check;
        // no task is added while the main calendar is not known, and a save
        // of other changes writes the stream back as it came.
        SafetyRow {"ACalendarManagersStreamThatDoesNotReadIsNamedAndKept",
                   [](Fixture& f) {
                       MakeNotesWithAReminderAndATask(f);
                       LengthenTheCalendarManagersStream(f);
                   },
                   {{{"check", "FILE"}, Exit::NonZero, "its stream \"CALENDAR_MANAGER1\" cannot be read"},
                    {{"due", "FILE"}, Exit::Zero, "is damaged: its stream \"CALENDAR_MANAGER1\" cannot be read"},
                    {{"add", "FILE", "--kind", "task", "--begin", "2030-06-01 09:00", "--end", "2030-06-01 10:00",
                      "--text", "Haircut"},
                     Exit::NonZero,
                     "the task is not added, since its main calendar is not known"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x"}, Exit::Zero, "{", Writes::File},
                    {{"check", "FILE"}, Exit::NonZero, "its stream \"CALENDAR_MANAGER1\" cannot be read"}},
                   [](const Fixture& f) {
                       EXPECT_EQ(CalendarsIn(f), 1);
                       const std::string stream = testsupport::ReadRawStream(f.path, "CALENDAR_MANAGER1");
                       EXPECT_EQ(stream.size(), 42u);
                       EXPECT_EQ(stream.back(), '\x5a');
                       ExpectNotesIntact(f);
                   }},
        SafetyRow {"ABackupWithoutASeriesFolderIsRefused",
                   [](Fixture& f) {
                       MakeNotes(f, 1);
                       UseSettings(f, "\r\n[SavingGroup]\r\nNumberOfBaks=2\r\n");
                   },
                   {{{"backup", "FILE"}, Exit::NonZero, "No backup is set up"}}, ExpectFileAndCopiesAsMade},
        // A revert puts another data file in the place of the file, with
        // --keep the two change places; a file that is not a data file
        // takes nothing's place.
        SafetyRow {"ARevertExchangesOrReplacesTheFileAndRefusesWhatIsNoDataFile",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       ui::CScopedHeadlessPrompt prompt;
                       CDataFileDocument other(&g_options);
                       auto* pTopic = dynamic_cast<CTopicNode*>(other.GetDocument().CreateNode(NT_TOPIC, true));
                       pTopic->SetCaption("Other");
                       other.GetFileItem()->AddNode(pTopic);
                       ASSERT_EQ(other.Create(RecoveredPath(f)), S_OK);
                       testsupport::WriteFile(f.folder + "/junk.wd3", "not a data file");
                   },
                   {{{"revert", "FILE", "--from", "JUNK"}, Exit::NonZero, "junk.wd3 is not a data file"},
                    {{"revert", "FILE", "--from", "NEW", "--keep"}, Exit::Zero, "the former file is there now",
                     Writes::File},
                    {{"tree", "FILE"}, Exit::Zero, "Other"},
                    {{"tree", "NEW"}, Exit::Zero, "Note 3"},
                    {{"revert", "FILE", "--from", "NEW"}, Exit::Zero, "reverted from", Writes::File},
                    {{"tree", "FILE"}, Exit::Zero, "Note 3"}},
                   [](const Fixture& f) {
                       EXPECT_FALSE(testsupport::FileExists(RecoveredPath(f)));
                       EXPECT_EQ(ReadFile(f.folder + "/junk.wd3"), "not a data file");
                       for (const std::string& name : testsupport::ListFolder(f.folder))
                           EXPECT_EQ(name.find(".plf"), std::string::npos) << name;
                       ExpectNotesIntact(f);
                   }},
        // A confidential copy masks every text; the file stays whole.
        SafetyRow {"AConfidentialCopyMasksEveryTextAndKeepsTheFile",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       std::filesystem::create_directories(f.folder + "/copies");
                   },
                   {{{"confidential-copy", "FILE", "COPIES"}, Exit::Zero, "/copies/Tech 0.wd3", Writes::File},
                    {{"tree", "COPY"}, Exit::Zero, "xxxxxx"},
                    {{"check", "COPY"}, Exit::Zero, "no damage found"},
                    {{"check", "FILE"}, Exit::Zero, "5 items, no damage found"}},
                   [](const Fixture& f) {
                       const std::string copy = ReadFile(f.folder + "/copies/Tech 0.wd3");
                       for (const char* word : {"Garden", "Note", "Text of note", "second line"})
                           EXPECT_EQ(copy.find(word), std::string::npos) << word;
                       ExpectNotesIntact(f);
                   }},
        // With --nested the data file nested in it gets a masked copy too,
        // and a folder holding a file of the tree takes none.
        SafetyRow {"ConfidentialCopiesOfAFileAndTheOneNestedInIt",
                   [](Fixture& f) {
                       {
                           ui::CScopedHeadlessPrompt prompt;
                           CDataFileDocument nested(&g_options);
                           auto* pNote = dynamic_cast<CNoteNode*>(nested.GetDocument().CreateNode(NT_NOTE, true));
                           pNote->SetCaption("Cellar");
                           pNote->SetText("Wine racks along the north wall");
                           nested.GetFileItem()->AddNode(pNote);
                           ASSERT_EQ(nested.Create(f.folder + "/Tech 2.wd3"), S_OK);
                       }
                       MakeNotes(f, 2, -1, [&f](CDataFileDocument& doc) {
                           auto* pNested = dynamic_cast<CFileNode*>(doc.GetDocument().CreateNode(NT_FILE, false));
                           pNested->SetCaption("Storeroom");
                           pNested->SetFilePath(f.folder + "/Tech 2.wd3");
                           doc.GetFileItem()->AddNode(pNested);
                       });
                       std::filesystem::create_directories(f.folder + "/copies");
                   },
                   {{{"confidential-copy", "FILE", "FOLDER", "--nested"},
                     Exit::NonZero,
                     "choose another folder"},
                    {{"confidential-copy", "FILE", "COPIES", "--nested"}, Exit::Zero, "/copies/Tech 1.wd3",
                     Writes::File},
                    {{"tree", "COPY1"}, Exit::Zero, "xxxxxx"},
                    {{"check", "COPY1"}, Exit::Zero, "no damage found"},
                    {{"check", "COPY"}, Exit::Zero, "no damage found"}},
                   [](const Fixture& f) {
                       const std::string copy = ReadFile(f.folder + "/copies/Tech 1.wd3");
                       EXPECT_FALSE(copy.empty());
                       for (const char* word : {"Cellar", "Wine", "north wall"})
                           EXPECT_EQ(copy.find(word), std::string::npos) << word;
                       const std::string main = ReadFile(f.folder + "/copies/Tech 0.wd3");
                       for (const char* word : {"Garden", "Storeroom", "Text of note"})
                           EXPECT_EQ(main.find(word), std::string::npos) << word;
                       EXPECT_NE(ReadFile(f.folder + "/Tech 2.wd3").find("Wine racks"), std::string::npos);
                       ExpectNotesIntact(f);
                   }},
        // 4: reading a file that was not closed cleanly resets nothing.
        SafetyRow {"ReadingAFileNotClosedCleanlyWritesNothing",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       MarkNotClosedCleanly(f);
                   },
                   ReadTwice(Exit::Zero, "Note 1", "was not closed cleanly"), ExpectNotesIntact},
        // 5: a file another writer holds is waited for, then called busy,
        // never read-only; readers go on beside the writer.
        SafetyRow {"AFileAnotherWriterHoldsIsWaitedForThenCalledBusy",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       UseSettings(f, "\r\n[SavingGroup]\r\nBusyFileWaitMilliseconds=300\r\n");
                       f.pHolder = testsupport::OpenRaw(f.path, STGM_READWRITE | STGM_SHARE_DENY_WRITE |
                                                                    STGM_TRANSACTED);
                   },
                   {{{"add", "FILE", "--kind", "topic", "--caption", "x"},
                     Exit::NonZero,
                     "is in use by another process"},
                    {{"tree", "FILE"}, Exit::Zero, "Note 3"},
                    {{"check", "FILE"}, Exit::Zero, "no damage found"}},
                   ExpectNotesIntact},
        // 6: an item is not added beyond the depth a data file keeps.
        SafetyRow {"AnItemBeyondTheDepthLimitIsNotAdded", [](Fixture& f) { MakeChain(f, 1000); },
                   {{{"add", "FILE", "--kind", "topic", "--caption", "too deep", "--parent", "DEEPEST"},
                     Exit::NonZero,
                     "lies 1000 levels deep: an item below it would lie deeper than the 1000 levels a data file "
                     "keeps"},
                    {{"check", "FILE"}, Exit::Zero, "1001 items, no damage found"}},
                   ExpectFileAndCopiesAsMade},
        // 6: a file whose items lie deeper than that is damaged.
        SafetyRow {"ItemsBeyondTheDepthLimitAreDamage", [](Fixture& f) { MakeChain(f, 1001); },
                   {{{"check", "FILE"}, Exit::NonZero, "would lie deeper than the 1000 levels a data file keeps"},
                    {{"tree", "FILE"}, Exit::Zero, "Level 1001"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x"}, Exit::NonZero, "--convert"},
                    {{"check", "FILE"}, Exit::NonZero, "is damaged"}},
                   ExpectFileAndCopiesAsMade},
        // 6: an item rescued from a loop is damage; a repair asked for keeps
        // a copy first and leaves the file whole.
        SafetyRow {"AnItemRescuedFromALoopIsDamageUntilRepaired",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       MakeGardenItsOwnParent(f);
                   },
                   {{{"check", "FILE"}, Exit::NonZero, "as its parent, a loop"},
                    {{"check", "FILE"}, Exit::NonZero, "as its parent, a loop"},
                    {{"tree", "FILE"}, Exit::Zero, "Note 3"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x"}, Exit::NonZero, "--convert"},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"}, Exit::Zero, "{", Writes::File},
                    {{"check", "FILE"}, Exit::Zero, "6 items, no damage found"}},
                   ExpectOneCopyAndTheNotes},
        // 7: check reads each note's whole body and names the one that fails.
        SafetyRow {"AFlippedLetterInANoteBodyIsNamedByCheck",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       FlipALetterOfTheFirstNote(f);
                   },
                   {{{"check", "FILE"},
                     Exit::NonZero,
                     "the Note ID \"Note 1\": its body does not render to the text the item tree keeps for it"},
                    {{"tree", "FILE"}, Exit::Zero, "Note 3"}},
                   ExpectFileAndCopiesAsMade},
        // 7: an item tree that cannot be read is named by check, and the
        // items come back into a new file, from the records the tree gives
        // before the damage and the notes' node streams.
        SafetyRow {"AnItemTreeThatCannotBeReadIsRecoveredFromTheNodeStreams",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       FlipAByteOfTheItemTree(f);
                   },
                   {{{"check", "FILE"},
                     Exit::NonZero,
                     "of its items can be recovered: qbx recover"},
                    {{"tree", "FILE"},
                     Exit::NonZero,
                     "is damaged: its item tree (\"TREE\") cannot be read (Cannot unzip tree buffer): qbx check "},
                    {{"add", "FILE", "--kind", "topic", "--caption", "x", "--convert"},
                     Exit::NonZero,
                     "is damaged: its item tree (\"TREE\") cannot be read (Cannot unzip tree buffer): qbx check "},
                    {{"recover", "FILE", "NEW"}, Exit::Zero, "items of", Writes::File},
                    {{"recover", "FILE", "NEW"}, Exit::NonZero, "A file exists already"},
                    {{"check", "NEW"}, Exit::Zero, "no damage found"}},
                   ExpectTheNotesRecovered},
        // 7: a file whose item tree reads is not recovered.
        SafetyRow {"AFileWhoseItemTreeReadsIsNotRecovered", [](Fixture& f) { MakeNotes(f, 3); },
                   {{{"recover", "FILE", "NEW"}, Exit::NonZero, "there is nothing to recover"}},
                   ExpectFileAndCopiesAsMade},
        // 10: a version field that holds no version, and one of a newer
        // release, are named as such, with the versions read right.
        SafetyRow {"AVersionFieldThatHoldsNoVersion",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       SetVersionField(f, -167761);
                   },
                   AllRefused("has an unknown version: its version field reads -167761"), ExpectFileAndCopiesAsMade},
        SafetyRow {"AFileOfANewerRelease",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       SetVersionField(f, 1105);
                   },
                   AllRefused("was written by a newer release of Quillbox (Quillbox version 11.00.36, file version "
                              "11.05); this program reads file versions up to 11.04"),
                   ExpectFileAndCopiesAsMade}),
    RowName<SafetyRow>);

// What a path that holds no readable data file is called, by every
// command that opens one; nothing is made at the path.
struct OpenErrorRow {
    const char* name;
    // Makes what stands at the path, in a folder the row's qbx user may
    // enter; the path is given.
    std::function<void(const std::string& path)> make;
    std::string message;   // "PATH" stands for the path, "FOLDER" for its folder
};

class OpenErrors : public ::testing::TestWithParam<OpenErrorRow> {};

constexpr uid_t kNobody = 65534;

// A folder of its own under /tmp that another user may enter.
std::string MakeSharedFolder(const char* stem)
{
    std::string base = std::string("/tmp/") + stem + "-XXXXXX";
    EXPECT_NE(::mkdtemp(base.data()), nullptr);
    EXPECT_EQ(::chmod(base.c_str(), 0755), 0);
    return base;
}

// What runs qbx as the user uid (the test's own, or nobody when the test
// is root) with a home of its own in base and nothing else of the caller's
// environment.
std::vector<std::string> QbxAs(uid_t uid, const std::string& base)
{
    const std::string home = base + "/home";
    std::filesystem::create_directories(home);
    std::vector<std::string> prefix;
    if (uid != ::geteuid()) {
        EXPECT_EQ(::chown(home.c_str(), uid, uid), 0);
        prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid), "--regid=" + std::to_string(uid),
                  "--clear-groups"};
    }
    for (const char* word : {"/usr/bin/env", "-i", "PATH=/usr/bin:/bin"})
        prefix.push_back(word);
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        prefix.push_back(std::string(var) + "=" + home);
    return prefix;
}

// Everything below folder becomes uid's, links themselves included.
void GiveAll(const std::string& folder, uid_t uid)
{
    ASSERT_EQ(::chown(folder.c_str(), uid, uid), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0);
}

TEST_P(OpenErrors, NameWhatIsWrong)
{
    // As root, qbx runs as nobody, since permissions do not stop root.
    const std::string base = MakeSharedFolder("qbx-open");
    const uid_t user = ::geteuid() == 0 ? kNobody : ::geteuid();
    const std::vector<std::string> prefix = QbxAs(user, base);
    const std::string path = base + "/data/notes.wd3";
    std::filesystem::create_directories(base + "/data");
    ASSERT_EQ(::chmod((base + "/data").c_str(), 0755), 0);
    GetParam().make(path);
    // What is made belongs to the user qbx runs as.
    if (user != ::geteuid() && std::filesystem::exists(base + "/data"))
        GiveAll(base + "/data", user);
    std::string message = GetParam().message;
    for (auto [word, value] : {std::pair<std::string, std::string> {"FOLDER", fsutil::FolderOf(path)},
                               std::pair<std::string, std::string> {"PATH", path}}) {
        if (std::size_t at = message.find(word); at != std::string::npos)
            message.replace(at, word.size(), value);
    }
    const std::set<std::string> files = testsupport::ListFolder(base + "/data");
    for (std::vector<std::string> args : {std::vector<std::string> {"tree", path}, {"show", path, "{00000000-0000-0000-0000-000000000001}"},
                                          {"check", path}, {"add", path, "--kind", "topic", "--caption", "x"},
                                          {"add", path, "--kind", "topic", "--caption", "x", "--convert"}}) {
        Result r = RunQbx(args, prefix);
        EXPECT_NE(r.code, 0) << args.front() << ": " << r.output;
        EXPECT_EQ(qbxtest::Trim(r.output).rfind("qbx: " + message, 0), 0u) << args.front() << ": " << r.output;
        EXPECT_EQ(testsupport::SplitLines(r.output).size(), 1u) << args.front() << ": " << r.output;
    }
    EXPECT_EQ(testsupport::ListFolder(base + "/data"), files);
    std::filesystem::remove_all(base);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenErrors,
    ::testing::Values(
        OpenErrorRow {"NoSuchFolder",
                      [](const std::string& path) { std::filesystem::remove_all(fsutil::FolderOf(path)); },
                      "No such folder: FOLDER"},
        OpenErrorRow {"NoFile", [](const std::string&) {}, "No data file at PATH"},
        OpenErrorRow {"AFolder", [](const std::string& path) { std::filesystem::create_directory(path); },
                      "PATH is a folder, not a data file"},
        OpenErrorRow {"NotADataFile", [](const std::string& path) { testsupport::WriteFile(path, "plain words\n"); },
                      "PATH is not a data file"},
        OpenErrorRow {"NoPermission",
                      [](const std::string& path) {
                          Fixture f;
                          f.path = path;
                          MakeNotes(f, 1);
                          ASSERT_EQ(::chmod(path.c_str(), 0), 0);
                      },
                      "Permission denied: the data file PATH cannot be "}),
    RowName<OpenErrorRow>);

// A writable file in a folder that is not: readers go on, a writer is told
// that it is the folder, and nothing changes.
TEST(OpenErrorsOfAFolder, AWriterIsToldTheFolderIsReadOnly)
{
    const std::string base = MakeSharedFolder("qbx-rofolder");
    const uid_t user = ::geteuid() == 0 ? kNobody : ::geteuid();
    const std::vector<std::string> prefix = QbxAs(user, base);
    const std::string folder = base + "/data";
    const std::string path = folder + "/notes.wd3";
    std::filesystem::create_directories(folder);
    {
        Fixture f;
        f.path = path;
        MakeNotes(f, 1);
    }
    if (user != ::geteuid())
        GiveAll(folder, user);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string before = testsupport::ReadFile(path);
    Result read = RunQbx({"tree", path}, prefix);
    EXPECT_EQ(read.code, 0) << read.output;
    Result written = RunQbx({"add", path, "--kind", "topic", "--caption", "x"}, prefix);
    EXPECT_NE(written.code, 0) << written.output;
    EXPECT_EQ(qbxtest::Trim(written.output), "qbx: Permission denied: the data file " + path +
                                                 " cannot be written: its folder " + folder + " is read-only");
    EXPECT_TRUE(testsupport::ReadFile(path) == before);
    ::chmod(folder.c_str(), 0755);
    std::filesystem::remove_all(base);
}

// What the disk says of one name: of the name itself, and of the file it
// leads to.
struct EntryState {
    bool operator==(const EntryState&) const = default;
    std::string link;   // a symbolic link's target, else empty
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    nlink_t links = 0;
};

std::ostream& operator<<(std::ostream& out, const EntryState& e)
{
    return out << "link '" << e.link << "' mode " << std::oct << e.mode << std::dec << " owner " << e.owner
               << " group " << e.group << " links " << e.links;
}

std::map<std::string, EntryState> StatFolder(const std::string& folder)
{
    std::map<std::string, EntryState> states;
    for (const std::string& name : testsupport::ListFolder(folder)) {
        const std::string path = folder + "/" + name;
        EntryState state;
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        if (S_ISLNK(st.st_mode))
            state.link = std::filesystem::read_symlink(path).string();
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        state.mode = st.st_mode;
        state.owner = st.st_uid;
        state.group = st.st_gid;
        state.links = st.st_nlink;
        states[name] = state;
    }
    return states;
}

// How a row arranges the data file "notes.wd3" of the folder, which is the
// user's (uid) when called; it gives the name qbx is handed.
struct KeptRow {
    const char* name;
    std::function<std::string(const std::string& folder, uid_t user)> arrange;
};

class KeptOnSave : public ::testing::TestWithParam<KeptRow> {};

// A complete save through qbx, run as the test's user and, as root, as an
// ordinary one: every name in the folder says the same of itself before
// and after, and every data-file name shows the new item.
TEST_P(KeptOnSave, ModesOwnersAndLinksStayAsTheyWere)
{
    std::vector<uid_t> users {::geteuid()};
    if (::geteuid() == 0)
        users.push_back(kNobody);
    for (uid_t user : users) {
        SCOPED_TRACE("qbx as uid " + std::to_string(user));
        const std::string base = MakeSharedFolder("qbx-kept");
        const std::string data = base + "/data";
        std::filesystem::create_directories(data);
        Fixture f;
        f.path = data + "/notes.wd3";
        MakeNotes(f, 2);
        GiveAll(data, user);
        const std::string given = GetParam().arrange(data, user);
        const std::map<std::string, EntryState> before = StatFolder(data);
        Result added = RunQbx({"add", given, "--kind", "topic", "--caption", "Kept"}, QbxAs(user, base));
        EXPECT_EQ(added.code, 0) << added.output;
        EXPECT_EQ(StatFolder(data), before);
        for (const auto& [name, state] : before) {
            Result tree = RunQbx({"tree", data + "/" + name}, QbxAs(user, base));
            EXPECT_EQ(tree.code, 0) << name << ": " << tree.output;
            EXPECT_NE(tree.output.find(" Kept\n"), std::string::npos) << name << ": " << tree.output;
            EXPECT_NE(tree.output.find("Note 2"), std::string::npos) << name << ": " << tree.output;
        }
        std::filesystem::remove_all(base);
    }
}

// A user other than the one given, where this test may make files its own.
uid_t OtherThan(uid_t user)
{
    return user == 0 ? kNobody : 0;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, KeptOnSave,
    ::testing::Values(
        KeptRow {"PrivateMode",
                 [](const std::string& folder, uid_t) {
                     EXPECT_EQ(::chmod((folder + "/notes.wd3").c_str(), 0600), 0);
                     return folder + "/notes.wd3";
                 }},
        KeptRow {"GroupMayRead",
                 [](const std::string& folder, uid_t) {
                     EXPECT_EQ(::chmod((folder + "/notes.wd3").c_str(), 0640), 0);
                     return folder + "/notes.wd3";
                 }},
        KeptRow {"SymbolicLink",
                 [](const std::string& folder, uid_t user) {
                     std::filesystem::create_symlink("notes.wd3", folder + "/link.wd3");
                     EXPECT_EQ(::lchown((folder + "/link.wd3").c_str(), user, user), 0);
                     return folder + "/link.wd3";
                 }},
        KeptRow {"HardLink",
                 [](const std::string& folder, uid_t) {
                     std::filesystem::create_hard_link(folder + "/notes.wd3", folder + "/other.wd3");
                     return folder + "/other.wd3";
                 }},
        // Writable by all but owned by someone else: the save may not give
        // its file away, so it writes in place.
        KeptRow {"AnotherUsersFile",
                 [](const std::string& folder, uid_t user) {
                     const std::string path = folder + "/notes.wd3";
                     if (::geteuid() == 0) {
                         EXPECT_EQ(::chown(path.c_str(), OtherThan(user), OtherThan(user)), 0);
                     }
                     EXPECT_EQ(::chmod(path.c_str(), 0666), 0);
                     return path;
                 }}),
    RowName<KeptRow>);

// Two writers adding 200 topics each and a reader checking, all at once on
// one file, each command a process of its own: every add lands or says the
// file is in use, none says read-only, and everything that landed is there.
TEST(DataFileSharing, TwoWritersAndAReaderLoseNothing)
{
    constexpr int kAdds = 200;
    const std::string path = testsupport::MakeTempFolder("sharing") + "/shared.wd3";
    ASSERT_EQ(RunQbx({"new", path}).code, 0);
    // Each line: the exit code, a bar, the caption, a bar, what it printed.
    const std::string adder = "for i in $(seq 1 " + std::to_string(kAdds) +
                              "); do out=$(\"$0\" add \"$1\" --kind topic --caption \"$2$i\" 2>&1); "
                              "echo \"$?|$2$i|$out\" | tr -d '\\n'; echo; done";
    const std::string checker = "for i in $(seq 1 " + std::to_string(kAdds) +
                                "); do out=$(\"$0\" check \"$1\" 2>&1); echo \"$?|check|$out\" | tr -d '\\n'; "
                                "echo; done";
    testsupport::CChildProcess first({"/bin/sh", "-c", adder, QBX_PROGRAM, path, "A"});
    testsupport::CChildProcess second({"/bin/sh", "-c", adder, QBX_PROGRAM, path, "B"});
    testsupport::CChildProcess reader({"/bin/sh", "-c", checker, QBX_PROGRAM, path});
    std::vector<std::string> lines;
    for (testsupport::CChildProcess* child : {&first, &second, &reader}) {
        for (const std::string& line : testsupport::SplitLines(child->ReadAll()))
            lines.push_back(line);
        EXPECT_EQ(child->Wait(), 0);
    }
    ASSERT_EQ(lines.size(), 3u * kAdds);
    std::multiset<std::string> landed;
    int nBusy = 0;
    for (const std::string& line : lines) {
        const std::size_t bar = line.find('|');
        const std::size_t bar2 = line.find('|', bar + 1);
        ASSERT_NE(bar2, std::string::npos) << line;
        const std::string code = line.substr(0, bar);
        const std::string what = line.substr(bar + 1, bar2 - bar - 1);
        const std::string output = line.substr(bar2 + 1);
        EXPECT_EQ(output.find("read-only"), std::string::npos) << line;
        if (what == "check") {
            EXPECT_EQ(code, "0") << line;
            EXPECT_NE(output.find("no damage found"), std::string::npos) << line;
        } else if (code == "0") {
            landed.insert(what);
        } else {
            EXPECT_NE(output.find("is in use by another process"), std::string::npos) << line;
            ++nBusy;
        }
    }
    Result tree = RunQbx({"tree", path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    std::multiset<std::string> listed;
    std::vector<std::string> treeLines = testsupport::SplitLines(tree.output);
    for (std::size_t i = 1; i < treeLines.size(); ++i)
        listed.insert(treeLines[i].substr(treeLines[i].rfind(' ') + 1));
    EXPECT_EQ(listed, landed);
    RecordProperty("landed", static_cast<int>(landed.size()));
    RecordProperty("busy", nBusy);
}

}  // namespace
