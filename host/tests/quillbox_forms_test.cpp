// The desktop program's commands on forms and databases: a new record, a
// new field of each kind (one undo step each, the new item current), the
// item windows' request to delete records or fields (asked first, one
// undo step) and a field's properties (its label and combo values).
#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/kinds/DBValue.h"
#include "host/quillbox/FormItemCommands.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPropertiesDlg.h"
#include "host/tests/qbx_run.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/ui/controls.h"
#include "platform/uiqt/qtface.h"
#include "tests/support/testfolders.h"
#include "widgetkit/EditComboValuesDlg.h"
#include "selector/SelectorWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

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

// A field's properties, from the Edit menu on the current field and as a
// grid asks for its column's: the label's place and the combo values (the
// values editor inside), each record keeping the entry it chose when it is
// renamed or moved; read back by qbx in a fresh process. Cancel changes
// nothing; a read-only field offers nothing of its own to change.
TEST_F(QuillboxForms, FieldPropertiesChangeTheLabelAndTheValuesTheRecordsKeep)
{
    using F = quillbox::CFieldPropertiesDlg;
    using V = CEditComboValuesDlg;
    CDBField* colour = m_pDatabase->AddField(static_cast<NODETYPE>(19));
    ASSERT_NE(colour, nullptr);
    colour->SetCaption("Colour");
    CDBValue defaults = colour->GetDefaultDBValue();
    defaults.SetComboList(std::vector<std::string>{"red", "green", "blue"}, false);
    colour->SetDefaultDBValue(defaults);
    while (m_pDatabase->GetCountRecord() < 3)
        m_pDatabase->AddRecord();
    const int chosen[] = {1, 2, -1};   // green, blue, nothing
    for (int r = 0; r < 3; ++r) {
        CDBValue value = colour->GetDBValue(r);
        value.SetComboList(std::vector<std::string>{"red", "green", "blue"}, false);
        if (chosen[r] >= 0)
            value.SetComboValue(chosen[r], false);
        colour->SetDBValue(r, value);
    }
    // The database's form is open: a value set in a record is not
    // overwritten by what the form's combo box held before.
    EXPECT_EQ(colour->GetDefaultDBValue().GetComboListSize(), 3);
    m_pDatabase->Data2View();   // the form shows them
    auto texts = [&] {
        std::vector<std::string> shown;
        for (int r = 0; r < 3; ++r)
            shown.push_back(colour->GetDBValue(r).GetCommonValue(false));
        return shown;
    };
    auto list = [&] {
        std::vector<std::string> values;
        colour->GetDefaultDBValue().GetComboList(values);
        return values;
    };
    auto pick = [](CDialog& dialog, int row) {
        dynamic_cast<CListBox*>(dialog.GetDlgItem(V::kListId))->SetCurSel(row);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(V::kListId, LBN_SELCHANGE), 0);
    };
    auto press = [](CDialog& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };

    // From the Edit menu: the label to the left, green renamed lime, blue
    // moved up, black added, the field renamed in the values editor.
    ASSERT_TRUE(Frame()->SelectNode(colour->GetID()));
    QCoreApplication::processEvents();
    std::string shownBefore, shownAfter, captionAfter;
    bool editable = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        editable = dialog.GetDlgItem(F::kEditValuesId)->IsWindowEnabled() != FALSE;
        shownBefore = dialog.GetDlgItemText(F::kValuesShownId);
        dynamic_cast<CComboBox*>(dialog.GetDlgItem(F::kLabelPosId))->SetCurSel(2);
        press(dialog, F::kEditValuesId);
        shownAfter = dialog.GetDlgItemText(F::kValuesShownId);
        captionAfter = dialog.GetDlgItemText(F::kCaptionId);
        return IDOK;
    });
    m_prompt.QueueDialogScript([&](CDialog& values) {
        EXPECT_EQ(values.GetDlgItemText(V::kCaptionId), "Colour");
        pick(values, 1);
        values.SetDlgItemText(V::kEntryId, "lime");
        press(values, V::kChangeId);
        pick(values, 2);
        press(values, V::kUpId);
        values.SetDlgItemText(V::kEntryId, "black");
        press(values, V::kAddId);
        values.SetDlgItemText(V::kCaptionId, "Farbe");
        return IDOK;
    });
    Command(quillbox::ID_ITEM_PROPERTIES);
    EXPECT_TRUE(editable);
    EXPECT_EQ(shownBefore, "red, green, blue");
    EXPECT_EQ(shownAfter, "red, blue, lime, black");
    EXPECT_EQ(captionAfter, "Farbe");
    EXPECT_EQ(colour->GetCaption(), "Farbe");
    EXPECT_EQ(colour->GetLabelPos(), flpLeft);
    EXPECT_EQ(list(), (std::vector<std::string>{"red", "blue", "lime", "black"}));
    EXPECT_EQ(texts(), (std::vector<std::string>{"lime", "blue", ""}));

    // As a grid asks for its column's field; Cancel changes nothing.
    int asked = 0;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        ++asked;
        dynamic_cast<CComboBox*>(dialog.GetDlgItem(F::kLabelPosId))->SetCurSel(0);
        return IDCANCEL;
    });
    Frame()->SendMessage(WM_QBX_SHOW_DB_COLUMN_PROPERTIES, reinterpret_cast<WPARAM>(colour), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(colour->GetLabelPos(), flpLeft);
    EXPECT_EQ(list(), (std::vector<std::string>{"red", "blue", "lime", "black"}));

    // Saved, a fresh qbx reads the records' entries under the new name.
    Command(ID_FILE_SAVE);
    const std::string out = testsupport::MakeTempFolder("fieldprops") + "/plants.csv";
    const qbxtest::Result exported =
        qbxtest::RunQbx({"export", m_app.GetDataFilePath(), m_pDatabase->GetID().GetIDString(), "--text", out});
    ASSERT_EQ(exported.code, 0) << exported.output;
    const std::string csv = testsupport::ReadFile(out);
    EXPECT_NE(csv.find("Farbe"), std::string::npos) << csv;
    EXPECT_NE(csv.find("lime"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("green"), std::string::npos) << csv;

    // Read-only: neither the label nor the values can change.
    ASSERT_TRUE(colour->SetReadOnly(true));
    bool labelOpen = true, valuesOpen = true;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        labelOpen = dialog.GetDlgItem(F::kLabelPosId)->IsWindowEnabled() != FALSE;
        valuesOpen = dialog.GetDlgItem(F::kEditValuesId)->IsWindowEnabled() != FALSE;
        return IDOK;
    });
    quillbox::CItemCommands::ShowProperties(*colour);
    EXPECT_FALSE(labelOpen);
    EXPECT_FALSE(valuesOpen);
}

}  // namespace
