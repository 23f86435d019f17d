// The item marks: templates, rubber stamps, reply notes and the default
// template of each kind; their events, their streams in the data file, and
// a copy through the clipboard that keeps its mark under its new identifier.
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/ReplyNotes.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/managers/Templates.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tests/support/DataFileItems.h"
#include "foundation/QBXException.h"
#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/RawStreams.h"
#include "platform/ui/oledata.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::ReadRawStream;

// The events of one type the document sent, with their payload identifiers.
class CEventLog : public CQBEventReceiver {
public:
    // Logs the begin of an event only, so a change that is announced with a begin and an end
    // leaves one entry, not two.
    void OnEventBegin(const CQBEvent* pEvent) override
    {
        // The payload type differs between events. The cast yields null for an event whose object
        // carries no identifier, or that has no object, and such an event is left out of the log.
        if (auto* pObj = dynamic_cast<const CQBEvID*>(pEvent->GetObj()))
            m_Begun.push_back(std::to_string(pEvent->GetType()) + ":" + pObj->GetID().GetIDString());
    }
    void OnEventEnd(const CQBEvent*) override {}
    std::vector<std::string> m_Begun;
};

class Marks : public ::testing::Test {
protected:
    // m_Doc refers to the document inside m_File, so m_File has to be declared before it. All
    // members, m_Log included, exist before this body runs, so the receiver is complete when it is
    // registered.
    Marks() : m_Doc(m_File.GetDocument()) { m_Doc.AddReceiver(&m_Log); }
    // Members are destroyed in reverse order, m_Log before m_File. Without this removal the
    // document would still hold a pointer to a destroyed receiver while it is being torn down.
    ~Marks() override { m_Doc.RemoveReceiver(&m_Log); }

    // Builds the same "type:identifier" text that the log stores, so expected and recorded entries
    // compare as plain strings.
    std::string Ev(int type, const CNode* pNode) const { return std::to_string(type) + ":" + pNode->GetID().GetIDString(); }

    ui::CScopedHeadlessPrompt m_Prompt;
    CDataFileDocument m_File;
    CQBX& m_Doc;
    CEventLog m_Log;
};

TEST_F(Marks, ASetTakesAnItemOnceInOrderAndTellsEachChange)
{
    CTopicNode* pA = AddTopic(m_File, nullptr, "A");
    CTopicNode* pB = AddTopic(m_File, nullptr, "B");
    CTemplates& templates = m_Doc.GetTemplates();
    ASSERT_TRUE(templates.AddTemplate(pA->GetID()));
    // A second add of the same identifier answers false and sends nothing, which is why the log
    // compared below has one entry for each item.
    EXPECT_FALSE(templates.AddTemplate(pA->GetID()));
    ASSERT_TRUE(templates.AddTemplate(pB->GetID()));
    EXPECT_EQ(m_Log.m_Begun, (std::vector<std::string> {Ev(22, pA), Ev(22, pB)}));
    ASSERT_EQ(templates.GetSize(), 2u);
    // The set is ordered by identifier, not by the order of adding. Which of the two new items has
    // the smaller identifier is not known beforehand, so it is worked out here.
    const CQBXID first = std::min(pA->GetID(), pB->GetID());
    EXPECT_EQ(templates.GetTemplateID(0), first);
    // With two entries the valid indexes are 0 and 1. An index equal to the size answers a null
    // identifier instead of failing.
    EXPECT_TRUE(templates.GetTemplateID(2).IsNull());
    EXPECT_TRUE(templates.RemoveTemplate(pA->GetID()));
    EXPECT_FALSE(templates.RemoveTemplate(pA->GetID()));
    EXPECT_EQ(m_Log.m_Begun.back(), Ev(23, pA));
    EXPECT_FALSE(templates.IsTemplate(pA->GetID()));

    // Reply notes are a set of their own with their own event number, so pB can be a template and
    // a reply note at the same time.
    CReplyNotes& replies = m_Doc.GetReplyNotes();
    ASSERT_TRUE(replies.AddReplyNote(pB->GetID()));
    EXPECT_EQ(m_Log.m_Begun.back(), Ev(84, pB));
    EXPECT_EQ(replies.GetReplyNoteID(0), pB->GetID());
}

TEST_F(Marks, ASecondDefaultNoteReplacesTheFirstAndAKindWithoutSlotHasNone)
{
    CDefaultTemplates& defaults = m_Doc.GetDefaultTemplates();
    auto* pFirst = dynamic_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, false));
    auto* pSecond = dynamic_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, false));
    m_File.GetFileItem()->AddNode(pFirst);
    m_File.GetFileItem()->AddNode(pSecond);
    auto* pLink = m_Doc.CreateNode(NT_FILE_LINK, false);
    m_File.GetFileItem()->AddNode(pLink);
    // Drops whatever creating and placing the items has logged, so that the comparisons below see
    // only what the default marks send.
    m_Log.m_Begun.clear();

    // A file link has no slot for a default. The call returns quietly: it neither throws nor sends
    // an event.
    defaults.SetDefaultTemplate(pLink, true);
    EXPECT_TRUE(m_Log.m_Begun.empty());
    EXPECT_FALSE(defaults.CanTypeBeDefault(NT_FILE_LINK));

    defaults.SetDefaultTemplate(pFirst, true);
    defaults.SetDefaultTemplate(pSecond, true);
    // Two calls give three events. Setting pSecond announces the new default first and then
    // pFirst, which has just lost its mark.
    EXPECT_EQ(m_Log.m_Begun, (std::vector<std::string> {Ev(21, pFirst), Ev(21, pSecond), Ev(21, pFirst)}));
    EXPECT_EQ(defaults.GetTemplateID(NT_NOTE), pSecond->GetID());
    EXPECT_TRUE(defaults.IsNodeDefaultTemplate(pSecond));
    EXPECT_FALSE(defaults.IsDefaultTemplate(pFirst->GetID()));
    // Only the item that holds the slot can be unmarked. pFirst was displaced above, so the call
    // throws, and pSecond keeps the slot for the next step.
    EXPECT_THROW(defaults.SetDefaultTemplate(pFirst, false), CQBXException);
    defaults.SetDefaultTemplate(pSecond, false);
    EXPECT_FALSE(defaults.HasDefaultTemplate(NT_NOTE));
}

TEST(MarkStreams, ReturnInAFreshDocumentInTheirStreamsAndReplyNotesDoNot)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string path = testsupport::MakeTempFolder("marks") + "/marks.wd3";
    // The identifiers live outside the block because the items themselves go with their document
    // at its end.
    CQBXID templateID, stampID, noteID;
    {
        // The inner block closes the document before the file is read raw below; that read opens
        // the storage with a mode that denies other writers.
        CDataFileDocument file;
        CQBX& qbx = file.GetDocument();
        CTopicNode* pTemplate = AddTopic(file, nullptr, "Template");
        CTopicNode* pStamp = AddTopic(file, nullptr, "Stamp");
        auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
        file.GetFileItem()->AddNode(pNote);
        // The file is created before anything is marked, so the streams checked below come from
        // the later Save.
        ASSERT_EQ(file.Create(path, -1), S_OK);
        qbx.GetTemplates().AddTemplate(pTemplate->GetID());
        qbx.GetRubberStamps().AddRubberStamp(pStamp->GetID());
        qbx.GetDefaultTemplates().SetDefaultTemplate(pNote, true);
        // The topic is marked after the note, yet its record is expected first in the stream:
        // records follow the slot number, not the order of marking.
        qbx.GetDefaultTemplates().SetDefaultTemplate(pTemplate, true);
        qbx.GetReplyNotes().AddReplyNote(pNote->GetID());
        ASSERT_EQ(file.Save(), S_OK);
        templateID = pTemplate->GetID();
        stampID = pStamp->GetID();
        noteID = pNote->GetID();
    }
    // "TEMPLATES1": the header ("TEMPLATES", a zero, the version), the
    // count and the identifier.
    const std::string templates = ReadRawStream(path, "TEMPLATES1");
    // Nine letters and a zero make 10 bytes, then 4 for the version, 4 for the count and 16 for
    // one identifier, 34 in all. The count is therefore at offset 14 and the identifier at 18.
    ASSERT_EQ(templates.size(), 10u + 4 + 4 + 16);
    EXPECT_EQ(templates.substr(0, 10), std::string("TEMPLATES") + '\0');
    EXPECT_EQ(testsupport::Int32At(templates, 14), 1);
    const GUID guid = templateID.GetGuid();
    EXPECT_EQ(templates.substr(18), std::string(reinterpret_cast<const char*>(&guid), 16));
    // "DEFAULTTEMPLATES1": the topic (slot 0), then the note (slot 1).
    const std::string defaults = ReadRawStream(path, "DEFAULTTEMPLATES1");
    // Sixteen letters and a zero make 17 bytes, and the version takes 4, so the count is at offset
    // 21 and the records start at 25. Each record is 20 bytes: a 16-byte identifier followed by a
    // 4-byte slot number.
    ASSERT_EQ(defaults.size(), 17u + 4 + 4 + 2 * 20);
    EXPECT_EQ(testsupport::Int32At(defaults, 21), 2);
    EXPECT_EQ(testsupport::Int32At(defaults, 25 + 16), 0);
    // The second record starts at 25 + 20 = 45, and its slot number follows the identifier at 45 +
    // 16 = 61, which is 25 + 36.
    EXPECT_EQ(testsupport::Int32At(defaults, 25 + 36), 1);
    EXPECT_EQ(ReadRawStream(path, "REPLYNOTES1"), "<missing>");

    {
        CDataFileDocument again;
        ASSERT_TRUE(again.Open(path));
        CQBX& doc = again.GetDocument();
        EXPECT_TRUE(doc.GetTemplates().IsTemplate(templateID));
        EXPECT_TRUE(doc.GetRubberStamps().IsRubberStamp(stampID));
        EXPECT_FALSE(doc.GetTemplates().IsTemplate(stampID));
        EXPECT_EQ(doc.GetDefaultTemplates().GetTemplateID(NT_NOTE), noteID);
        EXPECT_EQ(doc.GetDefaultTemplates().GetTemplateID(NT_TOPIC), templateID);
        EXPECT_EQ(doc.GetReplyNotes().GetSize(), 0u);

        // A default that goes is no longer written.
        doc.GetDefaultTemplates().SetDefaultTemplate(again.Find(noteID), false);
        // This was the only template, so its whole stream is expected to vanish, while the stream
        // of the defaults stays with a count of 1 for the topic.
        doc.GetTemplates().RemoveTemplate(templateID);
        ASSERT_EQ(again.Save(), S_OK);
    }
    EXPECT_EQ(testsupport::Int32At(ReadRawStream(path, "DEFAULTTEMPLATES1"), 21), 1);
    EXPECT_EQ(ReadRawStream(path, "TEMPLATES1"), "<missing>");
}

TEST_F(Marks, ACopyThroughTheClipboardIsATemplateUnderItsNewIdentifier)
{
    CTopicNode* pTemplate = AddTopic(m_File, nullptr, "Template");
    m_Doc.GetTemplates().AddTemplate(pTemplate->GetID());
    CClipboardManager& clip = m_Doc.GetClipboardManager();
    ASSERT_TRUE(clip.Copy(pTemplate, false));
    COleDataObject data;
    ASSERT_TRUE(data.AttachClipboard());
    CNodeVector pasted;
    // The pasted item comes back in the vector and is not yet under a parent; the test places it
    // itself at the end. The mark is already there before that.
    ASSERT_EQ(clip.PasteAsNodes(&data, m_File.GetFileItem(), pasted, false, 0), 1);
    data.Release();
    // The identifiers must differ, or the two checks after this would ask about the same item
    // twice.
    ASSERT_NE(pasted.front()->GetID(), pTemplate->GetID());
    EXPECT_TRUE(m_Doc.GetTemplates().IsTemplate(pasted.front()->GetID()));
    EXPECT_TRUE(m_Doc.GetTemplates().IsTemplate(pTemplate->GetID()));
    m_File.GetFileItem()->AddNode(pasted.front());
}

}  // namespace
