// qbx convert in fresh processes: a note's outline becomes a topic tree, a
// topic a data file of its own beside the file; refusals leave the file's
// bytes as they were. The files are read back in this process and by qbx.
#include "host/tests/qbx_run.h"
#include "host/tests/textbytes.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/Element.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using qbxtest::RunQbx;
using qbxtest::Trim;

class ConvertCli : public ::testing::Test {
protected:
    ConvertCli() : m_Folder(testsupport::MakeTempFolder("convert")), m_Path(m_Folder + "/data.wd3") {}

    void SetUp() override
    {
        ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
        qbxtest::Result note = RunQbx({"add", m_Path, "--kind", "note", "--caption", "Plan", "--text", "first\n\tsecond\nthird"});
        ASSERT_EQ(note.code, 0) << note.output;
        m_Note = Trim(note.output);
    }
    // "caption(child,...)" of the item's children, read from the file anew.
    std::string Outline(const std::string& item)
    {
        CDataFileDocument doc;
        EXPECT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CQBXID id;
        id.SetIDString(item);
        CElement* pItem = doc.Find(id);
        return pItem ? pItem->GetCaption() + "(" + Below(pItem) + ")" : "<none>";
    }
    static std::string Below(const CNode* p)
    {
        std::string out;
        for (int i = 0; i < p->GetChildrenCount(0); ++i) {
            auto* pChild = static_cast<const CElement*>(p->GetNode(i));
            out += (i ? "," : "") + pChild->GetCaption();
            if (pChild->GetChildrenCount(0) > 0)
                out += "(" + Below(pChild) + ")";
        }
        return out;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder, m_Path, m_Note;
};

TEST_F(ConvertCli, ANoteOutlineBecomesATopicTreeAndThatTopicADataFile)
{
    qbxtest::Result topic = RunQbx({"convert", m_Path, m_Note, "--kind", "topic"});
    ASSERT_EQ(topic.code, 0) << topic.output;
    const std::string id = Trim(topic.output);
    EXPECT_EQ(Outline(id), "Plan(first(second),third)");
    EXPECT_EQ(Outline(m_Note), "Plan()");
    qbxtest::Result shown = RunQbx({"show", m_Path, id});
    EXPECT_EQ(Trim(shown.output), "Plan");
    // The new item follows its source.
    qbxtest::Result tree = RunQbx({"tree", m_Path});
    EXPECT_LT(tree.output.find(m_Note), tree.output.find(id)) << tree.output;

    qbxtest::Result file = RunQbx({"convert", m_Path, id, "--kind", "datafile"});
    ASSERT_EQ(file.code, 0) << file.output;
    qbxtest::Result inner = RunQbx({"tree", m_Folder + "/Plan"});
    ASSERT_EQ(inner.code, 0) << inner.output;
    EXPECT_NE(inner.output.find("Topic"), std::string::npos);
    EXPECT_NE(inner.output.find(" second"), std::string::npos) << inner.output;
    EXPECT_EQ(RunQbx({"check", m_Folder + "/Plan"}).code, 0);
    EXPECT_EQ(RunQbx({"check", m_Path}).code, 0);
}

TEST_F(ConvertCli, ATopicTreeBecomesANoteAndThatNoteATopicTreeAgain)
{
    qbxtest::Result topic = RunQbx({"convert", m_Path, m_Note, "--kind", "topic"});
    ASSERT_EQ(topic.code, 0) << topic.output;
    qbxtest::Result note = RunQbx({"convert", m_Path, Trim(topic.output), "--kind", "note"});
    ASSERT_EQ(note.code, 0) << note.output;
    const std::string id = Trim(note.output);
    // qbx's rich-text service builds the note; its text shows the outline by tabs.
    qbxtest::Result shown = RunQbx({"show", m_Path, id});
    ASSERT_EQ(shown.code, 0) << shown.output;
    EXPECT_NE(shown.output.find("first\n\tsecond\nthird"), std::string::npos) << shown.output;
    qbxtest::Result back = RunQbx({"convert", m_Path, id, "--kind", "topic"});
    ASSERT_EQ(back.code, 0) << back.output;
    EXPECT_EQ(Outline(Trim(back.output)), "Plan(first(second),third)");
    EXPECT_EQ(RunQbx({"check", m_Path}).code, 0);
}

TEST_F(ConvertCli, QbxBuildsTheRichTextOfANoteItMakes)
{
    qbxtest::Result topic = RunQbx({"add", m_Path, "--kind", "topic", "--caption", "Costs"});
    ASSERT_EQ(topic.code, 0) << topic.output;
    const std::string costs = Trim(topic.output);
    ASSERT_EQ(RunQbx({"add", m_Path, "--kind", "topic", "--caption", "tent\t120", "--parent", costs}).code, 0);
    ASSERT_EQ(RunQbx({"add", m_Path, "--kind", "topic", "--caption", "stove", "--parent", costs}).code, 0);
    qbxtest::Result note = RunQbx({"convert", m_Path, costs, "--kind", "note"});
    ASSERT_EQ(note.code, 0) << note.output;
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    CQBXID id;
    ASSERT_TRUE(id.SetIDString(Trim(note.output)));
    auto* pNote = dynamic_cast<CNoteNode*>(doc.Find(id));
    ASSERT_NE(pNote, nullptr);
    ASSERT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    const std::string rtf = qbxtest::TextBytes(pNote->GetData());
    // A caption with a tab is a table row of two cells: text alone would not be.
    EXPECT_NE(rtf.find("\\trowd"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{tent}\\cell"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{120}\\cell"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("stove"), std::string::npos) << rtf;
}

// The identifiers of the item with the caption and of its first three
// items above, read from the file anew: the item first.
std::vector<std::string> ChainAbove(const std::string& path, const std::string& caption)
{
    CDataFileDocument doc;
    EXPECT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk));
    std::vector<std::string> ids;
    CElement::TraverseElements(doc.GetFileItem(), [&](CElement* pItem) {
        if (pItem->GetCaption() != caption)
            return true;
        for (const CNode* p = pItem; p && ids.size() < 4; p = p->GetParent())
            ids.push_back(p->GetID().GetIDString());
        return false;
    });
    return ids;
}

// A topic tree as deep as a data file keeps items, made from a note's
// outline: its deepest item is captioned "deepest".
void AddDeepChain(const std::string& path)
{
    const int nMax = CDataFileDocument::kMaxDepth;
    qbxtest::Result chain = RunQbx({"add", path, "--kind", "note", "--caption", "Chain", "--text",
                                    "top\n" + std::string(static_cast<std::size_t>(nMax), '\t') + "deepest"});
    ASSERT_EQ(chain.code, 0) << chain.output;
    ASSERT_EQ(RunQbx({"convert", path, Trim(chain.output), "--kind", "topic"}).code, 0);
}

// Nothing is put deeper than a data file keeps its items: convert, cp and
// mv of two levels under an item 998 levels deep refuse and leave the
// file's bytes as they were; one level higher each is taken, and the file
// checks clean.
TEST_F(ConvertCli, NoCommandPutsItemsDeeperThanADataFileKeeps)
{
    ASSERT_NO_FATAL_FAILURE(AddDeepChain(m_Path));
    qbxtest::Result plan = RunQbx({"convert", m_Path, m_Note, "--kind", "topic"});
    ASSERT_EQ(plan.code, 0) << plan.output;
    const std::string topic = Trim(plan.output);
    ASSERT_EQ(Outline(topic), "Plan(first(second),third)");
    // "deepest" lies at the deepest level; above it 999, 998 and 997.
    const std::vector<std::string> above = ChainAbove(m_Path, "deepest");
    ASSERT_EQ(above.size(), 4u);
    const std::string& at998 = above[2];
    const std::string& at997 = above[3];

    const std::vector<std::vector<std::string>> refused = {
        {"convert", m_Path, m_Note, "--kind", "topic", "--parent", at998},
        {"cp", m_Path, topic, at998},
        {"mv", m_Path, topic, at998}};
    const std::string ready = testsupport::ReadFile(m_Path);
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args[0]);
        qbxtest::Result r = RunQbx(args);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(r.output.find("with the 2 levels below it, the item would lie deeper than the 1000 levels a "
                                "data file keeps"),
                  std::string::npos)
            << r.output;
        EXPECT_TRUE(testsupport::ReadFile(m_Path) == ready) << "the file was changed";
    }
    for (std::vector<std::string> args : refused) {
        SCOPED_TRACE(args[0]);
        args.back() = at997;
        qbxtest::Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
    }
    qbxtest::Result check = RunQbx({"check", m_Path});
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_NE(check.output.find("no damage found"), std::string::npos) << check.output;
}

// A database keeps its records in its first collection, as items of the
// tree, and its fields, like a form's, in the other, in its own stream: a
// record counts as a level, a field does not. Neither a move nor a new
// record puts a record below the deepest level.
TEST_F(ConvertCli, ARecordCountsAsALevelAndAFieldDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(AddDeepChain(m_Path));
    const std::vector<std::string> above = ChainAbove(m_Path, "deepest");
    ASSERT_EQ(above.size(), 4u);
    const std::string& at999 = above[1];
    const std::string& at998 = above[2];
    auto add = [&](const std::vector<std::string>& args) {
        qbxtest::Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
        return Trim(r.output);
    };
    const std::string form = add({"add", m_Path, "--kind", "form", "--caption", "Card"});
    add({"field", m_Path, form, "--kind", "text", "--caption", "Name"});
    const std::string filled = add({"add", m_Path, "--kind", "database", "--caption", "Filled"});
    add({"field", m_Path, filled, "--kind", "text", "--caption", "Title"});
    add({"record", m_Path, filled, "Title=Dune"});
    const std::string empty = add({"add", m_Path, "--kind", "database", "--caption", "Empty"});
    add({"field", m_Path, empty, "--kind", "text", "--caption", "Title"});

    // At the deepest level a form or a database with its fields has room,
    // a database with a record has none.
    EXPECT_EQ(RunQbx({"mv", m_Path, form, at999}).code, 0);
    EXPECT_EQ(RunQbx({"mv", m_Path, empty, at999}).code, 0);
    std::string ready = testsupport::ReadFile(m_Path);
    qbxtest::Result moved = RunQbx({"mv", m_Path, filled, at999});
    EXPECT_EQ(moved.code, 1) << moved.output;
    EXPECT_NE(moved.output.find("with the 1 levels below it, the item would lie deeper than the 1000 levels"),
              std::string::npos)
        << moved.output;
    EXPECT_TRUE(testsupport::ReadFile(m_Path) == ready) << "the file was changed";
    qbxtest::Result record = RunQbx({"record", m_Path, empty, "Title=Emma"});
    EXPECT_EQ(record.code, 1) << record.output;
    EXPECT_NE(record.output.find("an item below it would lie deeper than the 1000 levels a data file keeps"),
              std::string::npos)
        << record.output;
    EXPECT_TRUE(testsupport::ReadFile(m_Path) == ready) << "the file was changed";
    EXPECT_EQ(RunQbx({"mv", m_Path, filled, at998}).code, 0);

    qbxtest::Result check = RunQbx({"check", m_Path});
    EXPECT_EQ(check.code, 0) << check.output;
    EXPECT_NE(check.output.find("no damage found"), std::string::npos) << check.output;
    // Each keeps its field, and the database its record, in their places.
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    const std::vector<std::pair<std::string, int>> kept = {{form, 0}, {empty, 0}, {filled, 1}};
    for (const auto& [item, nRecords] : kept) {
        CQBXID id;
        ASSERT_TRUE(id.SetIDString(item));
        CElement* pItem = doc.Find(id);
        ASSERT_NE(pItem, nullptr) << item;
        EXPECT_EQ(pItem->GetChildrenCount(0), nRecords) << item;
        EXPECT_EQ(pItem->GetChildrenCount(1), 1) << item;
    }
}

TEST_F(ConvertCli, APartialChangeSaysSo)
{
    qbxtest::Result db = RunQbx({"add", m_Path, "--kind", "database", "--caption", "Books"});
    ASSERT_EQ(db.code, 0) << db.output;
    qbxtest::Result topic = RunQbx({"convert", m_Path, Trim(db.output), "--kind", "topic"});
    ASSERT_EQ(topic.code, 0) << topic.output;
    EXPECT_NE(topic.output.find("The change is partial"), std::string::npos) << topic.output;
}

struct RefusalRow {
    const char* name;
    const char* kind;
    const char* message;
};

void PrintTo(const RefusalRow& row, std::ostream* os)
{
    *os << row.name;
}

class ConvertCliRefusal : public ConvertCli, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(ConvertCliRefusal, LeavesTheFileAsItWas)
{
    const RefusalRow& row = GetParam();
    // A file in the way of the data file the topic would become.
    testsupport::WriteFile(m_Folder + "/Plan", "kept");
    std::string item = m_Note;
    if (std::string(row.kind) == "attachment") {
        // A link whose file went after it was made.
        const std::string gone = m_Folder + "/gone.txt";
        testsupport::WriteFile(gone, "soon gone");
        qbxtest::Result link = RunQbx({"add", m_Path, "--kind", "filelink", "--file", gone});
        ASSERT_EQ(link.code, 0) << link.output;
        std::filesystem::remove(gone);
        item = Trim(link.output);
    } else if (std::string(row.kind) == "datafile") {
        qbxtest::Result topic = RunQbx({"add", m_Path, "--kind", "topic", "--caption", "Plan"});
        ASSERT_EQ(topic.code, 0);
        item = Trim(topic.output);
    }
    const std::string ready = testsupport::ReadFile(m_Path);
    qbxtest::Result r = RunQbx({"convert", m_Path, item, "--kind", row.kind});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(row.message), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::ReadFile(m_Path), ready);
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/Plan"), "kept");
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertCliRefusal,
                         ::testing::Values(RefusalRow {"NoFill", "delivery", "A delivery cannot be made from the Note"},
                                           RefusalRow {"FileInTheWay", "datafile", "exists already"},
                                           RefusalRow {"UnreadableLink", "attachment", "cannot be made into an attachment: The linked file cannot be read: "},
                                           RefusalRow {"UnknownKind", "shortcut", "--kind"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
