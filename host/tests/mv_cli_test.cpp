// qbx mv in fresh processes: an item moved to a place among its parent's
// children, under another parent, into a data file nested in the file and
// out of it again; the refusals. The files are read back in this process.
#include "host/tests/qbx_run.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qbxtest::RunQbx;
using qbxtest::Trim;

class MvCli : public ::testing::Test {
protected:
    MvCli() : m_Folder(testsupport::MakeTempFolder("mv")), m_Path(m_Folder + "/data.wd3"), m_Nested(m_Folder + "/inner.wd3")
    {
    }

    // A topic holding notes a, b, c and an empty data file nested beside it.
    void Write()
    {
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        auto add = [&qbx](CNode* pParent, NODETYPE type, const char* caption) {
            auto* pItem = dynamic_cast<CElement*>(qbx.CreateNode(type, false));
            pItem->SetCaption(caption);
            pParent->AddNode(pItem);
            return pItem;
        };
        CElement* pTopic = add(doc.GetFileItem(), NT_TOPIC, "topic");
        m_Topic = pTopic->GetID().GetIDString();
        for (const char* caption : {"a", "b", "c"})
            m_Notes.push_back(add(pTopic, NT_NOTE, caption)->GetID().GetIDString());
        auto* pNested = dynamic_cast<CFileNode*>(qbx.CreateNode(NT_FILE, false));
        pNested->SetCaption("inner");
        doc.GetFileItem()->AddNode(pNested);
        m_NestedItem = pNested->GetID().GetIDString();
        pNested->SetFilePath(m_Nested);
        ASSERT_EQ(qbx.GetSaveLoadManager().CreateSaveLoad(pNested)->Save(true, false, -1, m_Nested.c_str(), false), S_OK);
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    // Captions of the item's children, read from the files anew.
    std::string Children(const std::string& item)
    {
        CDataFileDocument doc;
        EXPECT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CQBXID id;
        id.SetIDString(item);
        // A nested file's item belongs to its own file, not to the one
        // Find searches.
        auto* pItem = dynamic_cast<CElement*>(doc.GetDocument().GetNodeByID(id, true, true));
        if (!pItem)
            pItem = doc.Find(id);
        auto* pFile = dynamic_cast<CFileNode*>(pItem);
        if (pFile && pFile != doc.GetFileItem()) {
            EXPECT_TRUE(doc.GetDocument().GetSaveLoadManager().LoadFile(pFile, m_Nested.c_str(), false, false, nullptr, false));
        }
        if (!pItem)
            return "<none>";
        std::string out;
        for (int i = 0; i < pItem->GetChildrenCount(0); ++i)
            out += (i ? "," : "") + static_cast<CElement*>(pItem->GetNode(i))->GetCaption();
        return out;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder, m_Path, m_Nested;
    std::string m_Topic, m_NestedItem;
    std::vector<std::string> m_Notes;
};

TEST_F(MvCli, PlacesAmongTheChildrenCountAfterTheItemLeftItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    qbxtest::Result r = RunQbx({"mv", m_Path, m_Notes[0], m_Topic, "--at", "2"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Trim(r.output), m_Topic + " 2");
    EXPECT_EQ(Children(m_Topic), "b,c,a");
    r = RunQbx({"mv", m_Path, m_Notes[2], m_Topic, "--at", "0"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Children(m_Topic), "c,b,a");
    // Without --at, and with one past the end, the item goes last.
    ASSERT_EQ(RunQbx({"mv", m_Path, m_Notes[2], m_Topic}).code, 0);
    EXPECT_EQ(Children(m_Topic), "b,a,c");
    ASSERT_EQ(RunQbx({"mv", m_Path, m_Notes[1], m_Topic, "--at", "9"}).code, 0);
    EXPECT_EQ(Children(m_Topic), "a,c,b");
}

TEST_F(MvCli, IntoANestedDataFileAndBack)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    qbxtest::Result r = RunQbx({"mv", m_Path, m_Notes[1], m_NestedItem});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Children(m_Topic), "a,c");
    EXPECT_EQ(Children(m_NestedItem), "b");
    // Named in the nested file, it comes back into the main one.
    r = RunQbx({"mv", m_Path, m_Notes[1], m_Topic, "--at", "0"});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Children(m_Topic), "b,a,c");
    EXPECT_EQ(Children(m_NestedItem), "");
}

struct Refusal {
    const char* name;
    // Indices into the items: 0 the topic, 1-3 the notes, 4 the file's own.
    int item, parent;
    const char* text;
};

class MvCliRefusal : public MvCli, public ::testing::WithParamInterface<Refusal> {};

TEST_P(MvCliRefusal, LeavesTheFileAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    CQBXID fileID;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        fileID = doc.GetFileItem()->GetInternalFileID();
    }
    const std::vector<std::string> items = {m_Topic, m_Notes[0], m_Notes[1], m_Notes[2], fileID.GetIDString()};
    const std::string before = testsupport::ReadFile(m_Path);
    qbxtest::Result r = RunQbx({"mv", m_Path, items[GetParam().item], items[GetParam().parent]});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find(GetParam().text), std::string::npos) << r.output;
    EXPECT_EQ(testsupport::ReadFile(m_Path), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, MvCliRefusal,
                         ::testing::Values(Refusal {"IntoItself", 0, 0, "cannot go into itself"},
                                           Refusal {"IntoItsOwnChild", 0, 1, "cannot go into itself"},
                                           Refusal {"TheFilesOwnItem", 4, 0, "cannot be moved"}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
