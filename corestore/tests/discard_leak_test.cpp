// Items made outside the tree and discarded take everything their making
// made with them. Built with AddressSanitizer: its leak check at the end of
// the program fails the run when a field or record is left behind.
#include "corestore/document/QBX.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ModelTest;

// The form of each record of a database, made and discarded as printing
// does: the fields and the record of every form leave with it, and the
// document's index is as it was.
TEST_F(ModelTest, DiscardedFormsOfRecordsLeaveNoFieldOrRecordBehind)
{
    auto* pDatabase = static_cast<CDataBaseNode*>(Add(m_Doc.GetRootElement(), NT_DATABASE, "Stock"));
    for (const char* caption : {"Name", "Count"})
        pDatabase->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
    while (pDatabase->GetCountRecord() < 40)
        pDatabase->AddRecord();
    CDBField* pName = pDatabase->GetField(0);
    for (int r = 0; r < pDatabase->GetCountRecord(); ++r) {
        CDBValue value = pName->GetDBValue(r);
        value.SetValue("Plant " + std::to_string(r), false);
        pName->SetDBValue(r, value);
    }
    const std::size_t indexed = m_Doc.GetNodeMapCount();
    for (int r = 0; r < pDatabase->GetCountRecord(); ++r) {
        auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateUnplacedNode(NT_FORM, pDatabase->GetRecord(r), nullptr));
        ASSERT_NE(pForm, nullptr);
        ASSERT_EQ(pForm->GetCountField(), 2);
        std::string shown;
        pForm->GetField(0)->GetDBValue(0).GetValue(shown);
        EXPECT_EQ(shown, "Plant " + std::to_string(r));
        m_Doc.DiscardNewNode(pForm);
        EXPECT_EQ(m_Doc.GetNodeMapCount(), indexed);
    }
    EXPECT_EQ(pDatabase->GetCountRecord(), 40) << "the database keeps its own";
    EXPECT_EQ(pDatabase->GetCountField(), 2);
}

// A topic's conversion into a note, with a topic below it, discarded whole.
TEST_F(ModelTest, ADiscardedConversionOfATopicLeavesNothingBehind)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "Shelf");
    Add(Add(pTopic, NT_TOPIC, "Inner"), NT_NOTE, "Leaf");
    const std::size_t indexed = m_Doc.GetNodeMapCount();
    CNode* pNote = m_Doc.CreateUnplacedNode(NT_NOTE, pTopic, nullptr);
    ASSERT_NE(pNote, nullptr);
    m_Doc.DiscardNewNode(pNote);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), indexed);
    EXPECT_EQ(pTopic->GetChildrenCount(), 1);
}

// Items made in the document but never placed in the tree (the database a
// grid copies a block into, a pasted item taken apart again), deleted with
// what they hold: their children leave the index and memory with them.
TEST_F(ModelTest, ALooseItemDeletedWholeLeavesNothingBehind)
{
    auto* pDatabase = static_cast<CDataBaseNode*>(Add(m_Doc.GetRootElement(), NT_DATABASE, "Stock"));
    for (const char* caption : {"Name", "Count", "Shelf"})
        pDatabase->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
    while (pDatabase->GetCountRecord() < 5)
        pDatabase->AddRecord();
    const std::size_t indexed = m_Doc.GetNodeMapCount();

    CDataBaseNode* pBlock = pDatabase->CopyRangeToNewDB(0, 1, 1, 3);
    ASSERT_NE(pBlock, nullptr);
    ASSERT_EQ(pBlock->GetParent(), nullptr);
    ASSERT_EQ(pBlock->GetCountField(), 2);
    ASSERT_EQ(pBlock->GetCountRecord(), 3);
    EXPECT_GT(m_Doc.GetNodeMapCount(), indexed + 5);
    m_Doc.DeleteNodeRaw(pBlock, false, true);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), indexed) << "the copied block's fields or records stayed";

    CElement* pTopic = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, true));
    ASSERT_NE(pTopic, nullptr);
    Add(Add(pTopic, NT_TOPIC, "Inner"), NT_NOTE, "Leaf");
    Add(pTopic, NT_NOTE, "Beside");
    m_Doc.DeleteNodeRaw(pTopic, false, true);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), indexed) << "the loose topic's items stayed";

    EXPECT_EQ(pDatabase->GetCountRecord(), 5) << "the database keeps its own";
    EXPECT_EQ(pDatabase->GetCountField(), 3);
}

}  // namespace
