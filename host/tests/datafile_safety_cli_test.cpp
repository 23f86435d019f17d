// What qbx does to data files that are damaged, old, busy, reached through
// links or held by others, each case run in fresh qbx processes: every row
// ends with the data intact and a message that says what is wrong. The
// fixtures are made in this process through the model's front door and by
// writing single streams of the compound file.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/tests/support/RawStreams.h"
#include "host/tests/qbx_run.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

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
// two lines).
void MakeNotes(Fixture& f, int n)
{
    ui::CScopedHeadlessPrompt prompt;
    CDataFileDocument doc;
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
    ASSERT_EQ(doc.Create(f.path), S_OK);
}

// The "EditState" stream of a file left open while it was being edited.
void MarkNotClosedCleanly(Fixture& f)
{
    std::string state = testsupport::ReadRawStream(f.path, "EditState");
    ASSERT_EQ(state.size(), 13u);
    state[4] = 1;
    testsupport::WriteRawStream(f.path, "EditState", state);
}

enum class Exit { Zero, NonZero };

// One qbx command of a row: "FILE" stands for the data file, "ID" for the
// first note's identifier.
struct Step {
    std::vector<std::string> args;
    Exit exit;
    std::string message;   // a part of what it prints
};

// Whether qbx reads the file's items when the row is done.
enum class Readable { Yes, No };

struct SafetyRow {
    const char* name;
    std::function<void(Fixture&)> make;
    std::vector<Step> steps;
    Readable readable = Readable::Yes;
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

// Every read command twice: none of them may write.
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

class DataFileSafety : public ::testing::TestWithParam<SafetyRow> {
protected:
    std::vector<std::string> Expand(const std::vector<std::string>& args, const Fixture& f)
    {
        std::vector<std::string> out;
        for (const std::string& arg : args)
            out.push_back(arg == "FILE" ? f.path : arg == "ID" ? f.ids.at(0) : arg);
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
    const std::set<std::string> files = testsupport::ListFolder(f.folder);
    for (const Step& step : GetParam().steps) {
        std::vector<std::string> args = Expand(step.args, f);
        Result r = RunQbx(args, f.prefix);
        const std::string shown = args.front() + ": " + r.output;
        if (step.exit == Exit::Zero)
            EXPECT_EQ(r.code, 0) << shown;
        else
            EXPECT_NE(r.code, 0) << shown;
        EXPECT_NE(r.output.find(step.message), std::string::npos) << shown;
        EXPECT_EQ(r.output.find("read-only"), std::string::npos) << shown;
        // Nothing was written, and no copy made.
        EXPECT_TRUE(ReadFile(f.path) == f.bytes) << "the file changed: " << shown;
        EXPECT_EQ(testsupport::ListFolder(f.folder), files) << shown;
    }
    f.pHolder.Release();
    if (GetParam().readable == Readable::Yes)
        ExpectNotesIntact(f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFileSafety,
    ::testing::Values(
        // 4: reading a file that was not closed cleanly resets nothing.
        SafetyRow {"ReadingAFileNotClosedCleanlyWritesNothing",
                   [](Fixture& f) {
                       MakeNotes(f, 3);
                       MarkNotClosedCleanly(f);
                   },
                   ReadTwice(Exit::Zero, "Note 1", "was not closed cleanly")},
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
                    {{"check", "FILE"}, Exit::Zero, "no damage found"}}}),
    RowName<SafetyRow>);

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
