// The desktop program's commands on forms and databases: a new record, a
// new field of each kind (one undo step each, the new item current) and
// the item windows' request to delete records or fields (asked first, one
// undo step).
#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/UndoManager.h"
#include "host/quillbox/FormItemCommands.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "selector/SelectorWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>

namespace {

class QuillboxForms : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance());
        CQBX& document = Document();
        m_pDatabase = dynamic_cast<CFormBase*>(document.CreateNode(NT_DATABASE, true));
        m_pDatabase->SetCaption("Plants");
        m_app.GetDataFile()->GetFileItem()->AddNode(m_pDatabase);
        auto* name = dynamic_cast<CDBField*>(document.CreateNode(static_cast<NODETYPE>(15), true));
        name->SetCaption("Name");
        ASSERT_TRUE(m_pDatabase->AddField(name));
        ASSERT_GE(m_pDatabase->GetCountRecord(), 1);
        Frame()->ShowDataFile();
        ASSERT_TRUE(Frame()->SelectNode(m_pDatabase->GetID()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    CQBX& Document() { return m_app.GetDataFile()->GetDocument(); }
    CNode* Current() { return Frame()->GetItemTree()->GetSelector().GetCurrentNode(); }
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id); }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    CFormBase* m_pDatabase = nullptr;
};

TEST_F(QuillboxForms, NewRecordIsAddedAtTheEndMadeCurrentAndUndoneInOneStep)
{
    const int before = m_pDatabase->GetCountRecord();
    Command(quillbox::ID_NEW_RECORD);
    ASSERT_EQ(m_pDatabase->GetCountRecord(), before + 1);
    CNode* made = m_pDatabase->GetRecord(before);
    EXPECT_EQ(m_pDatabase->GetCurRecordI(), before);
    EXPECT_TRUE(Current() == made || Current() == m_pDatabase) << "the Selector shows it when it shows records";
    EXPECT_EQ(m_pDatabase->GetField(0)->GetCountRecord(), before + 1) << "the field got a value for it";
    ASSERT_TRUE(Document().GetUndoManager().Undo(false));
    EXPECT_EQ(m_pDatabase->GetCountRecord(), before);
}

struct NewFieldRow {
    const char* name;
    UINT command;
    int kind;
};

class QuillboxNewField : public QuillboxForms, public ::testing::WithParamInterface<NewFieldRow> {};

TEST_P(QuillboxNewField, IsOfItsKindAtTheEndNamedFreelyAndUndoneInOneStep)
{
    const NewFieldRow& row = GetParam();
    // A field of the name the new one would take makes it take the next.
    auto* taken = dynamic_cast<CDBField*>(Document().CreateNode(static_cast<NODETYPE>(15), true));
    taken->SetCaption("Field 3");
    ASSERT_TRUE(m_pDatabase->AddField(taken));
    Command(row.command);
    ASSERT_EQ(m_pDatabase->GetCountField(), 3);
    CDBField* made = m_pDatabase->GetField(2);
    EXPECT_EQ(static_cast<int>(made->GetNodeType()), row.kind);
    EXPECT_EQ(made->GetCaption(), "Field 4");
    EXPECT_EQ(made->GetCountRecord(), m_pDatabase->GetCountRecord()) << "a value for every record";
    EXPECT_EQ(Current(), made);
    ASSERT_TRUE(Document().GetUndoManager().Undo(false));
    EXPECT_EQ(m_pDatabase->GetCountField(), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, QuillboxNewField,
                         ::testing::Values(NewFieldRow{"Text", 40138, 15}, NewFieldRow{"Number", 40139, 16},
                                           NewFieldRow{"Currency", 40140, 17}, NewFieldRow{"Image", 40141, 18},
                                           NewFieldRow{"Combo", 40142, 19}, NewFieldRow{"Check", 40143, 20},
                                           NewFieldRow{"Date", 40144, 21}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuillboxForms, NothingIsAddedToAReadOnlyDatabase)
{
    m_pDatabase->SetReadOnly(true);
    const int records = m_pDatabase->GetCountRecord();
    Command(quillbox::ID_NEW_RECORD);
    Command(quillbox::ID_NEW_FIELD_FIRST);
    EXPECT_EQ(m_pDatabase->GetCountRecord(), records);
    EXPECT_EQ(m_pDatabase->GetCountField(), 1);
}

struct DeleteRow {
    const char* name;
    UINT answer;   // the button pressed
    bool deleted;
};

class QuillboxDeleteNodes : public QuillboxForms, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(QuillboxDeleteNodes, AreAskedAboutAndGoInOneUndoStep)
{
    const DeleteRow& row = GetParam();
    Command(quillbox::ID_NEW_RECORD);
    Command(quillbox::ID_NEW_RECORD);
    const int records = m_pDatabase->GetCountRecord();
    ASSERT_GE(records, 3);
    CNodeVector nodes;
    nodes.push_back(m_pDatabase->GetRecord(0));
    nodes.push_back(m_pDatabase->GetRecord(1));
    m_prompt.QueuePress(row.answer);
    const LRESULT result = Frame()->SendMessage(WM_QBX_DELETE_NODES, reinterpret_cast<WPARAM>(&nodes), 2);
    EXPECT_EQ(result != 0, row.deleted);
    ASSERT_FALSE(m_prompt.GetRecords().empty()) << "the user was asked";
    EXPECT_NE(m_prompt.GetRecords().back().text.find("Delete these 2 items?"), std::string::npos);
    EXPECT_EQ(m_pDatabase->GetCountRecord(), row.deleted ? records - 2 : records);
    if (row.deleted) {
        ASSERT_TRUE(Document().GetUndoManager().Undo(false));
        EXPECT_EQ(m_pDatabase->GetCountRecord(), records) << "both come back in one step";
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuillboxDeleteNodes,
                         ::testing::Values(DeleteRow{"Yes", IDYES, true}, DeleteRow{"No", IDCANCEL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
