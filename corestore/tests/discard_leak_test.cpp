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

}  // namespace
