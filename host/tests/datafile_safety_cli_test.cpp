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

#include <functional>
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
};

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

struct SafetyRow {
    const char* name;
    std::function<void(Fixture&)> make;
    std::vector<Step> steps;
};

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
    f.bytes = ReadFile(f.path);
    const std::set<std::string> files = testsupport::ListFolder(f.folder);
    for (const Step& step : GetParam().steps) {
        std::vector<std::string> args = Expand(step.args, f);
        Result r = RunQbx(args);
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
                   ReadTwice(Exit::Zero, "Note 1", "was not closed cleanly")}),
    RowName<SafetyRow>);

}  // namespace
