// The desktop program's commands on the current item: the property commands
// the item windows hand on (and the Edit menu shows, checked by the item's
// state), and attaching files or a picture to an item whose window is not
// being typed in: a note takes them at its caret, another item gets
// attachment or picture items below it.
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/texts/TXAttachment.h"
#include "host/common/KindChange.h"
#include "host/quillbox/ChangeKindDlg.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/ItemPropertiesDlg.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/ReminderDlg.h"
#include "host/tests/qbx_run.h"
#include "host/tests/desktoptest.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "selector/SelectorEdit.h"
#include "selector/SelectorWidget.h"
#include "selector/PasteSpecialDlg.h"
#include "selector/SelectorWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "postoffice/EncryptOptionsDlg.h"
#include "postoffice/Encryptor.h"
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/tests/gnupg_home.h"
#include "tests/support/assertions.h"
#include "tests/support/testfolders.h"

#include "corestore/tree/GridHeader.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QMainWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class QuillboxItemCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_app.InitInstance());
        m_sSource = testsupport::MakeTempFolder("itemcommands");
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    quillbox::CMainFrame* Frame() const { return m_app.GetMainFrame(); }
    CElement* Add(NODETYPE type, const std::string& caption)
    {
        CQBX& document = m_app.GetDataFile()->GetDocument();
        auto* item = dynamic_cast<CElement*>(document.CreateNode(type, true));
        item->SetCaption(caption);
        m_app.GetDataFile()->GetFileItem()->AddNode(item);
        return item;
    }
    // Shows the file and makes the item current.
    void Pick(CElement* item)
    {
        Frame()->ShowDataFile();
        ASSERT_TRUE(Frame()->SelectNode(item->GetID()));
        QCoreApplication::processEvents();
    }
    void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id); }
    const CommandState* State(UINT id)
    {
        Frame()->UpdateCommandStates();
        return Frame()->GetCommandState(id);
    }
    std::string Source(const std::string& name)
    {
        const std::string path = m_sSource + "/" + name;
        testsupport::WriteFile(path, "bytes of " + name);
        return path;
    }
    std::vector<std::string> ChildCaptions(CElement& item)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < item.GetChildrenCount(0); ++i) {
            if (auto* child = dynamic_cast<CElement*>(item.GetNode(i, 0)))
                captions.push_back(child->GetCaption() + (child->GetNodeType() == NT_ATTACHMENT ? "" : "?"));
        }
        return captions;
    }

    uiqt::CQtFace m_face;
    ui::CScopedHeadlessPrompt m_prompt;
    ui::CScopedHeadlessFileDialog m_files;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    std::string m_sSource;
};

struct PropertyRow {
    const char* name;
    UINT id;
    bool (*isOn)(const CElement&);
    bool toggles;   // a second command takes it back
};

bool IsTodoTwo(const CElement& item)
{
    return item.GetTodoLevel() == 2;
}
bool IsCheckMark(const CElement& item)
{
    return item.IsCheckMark();
}
bool IsHotSpot(const CElement& item)
{
    return item.IsHotSpot();
}
bool IsOwnReadOnly(const CElement& item)
{
    return item.GetReadOnly() == &item;
}

class CurrentItemProperty : public QuillboxItemCommands, public ::testing::WithParamInterface<PropertyRow> {};

TEST_P(CurrentItemProperty, ChangesTheCurrentItemAndTheMenuShowsIt)
{
    CElement* note = Add(NT_NOTE, "Merkzettel");
    Pick(note);
    const PropertyRow& row = GetParam();
    ASSERT_FALSE(row.isOn(*note));
    ASSERT_NE(State(row.id), nullptr) << "the Edit menu shows it";
    EXPECT_TRUE(State(row.id)->enabled);
    EXPECT_EQ(State(row.id)->check, 0);
    Command(row.id);
    EXPECT_TRUE(row.isOn(*note));
    EXPECT_EQ(State(row.id)->check, 1);
    Command(row.id);
    EXPECT_EQ(row.isOn(*note), !row.toggles);
}

INSTANTIATE_TEST_SUITE_P(Rows, CurrentItemProperty,
                         ::testing::Values(PropertyRow{"todoLevel2", quillbox::ID_ITEM_TODO_LEVEL_FIRST + 2, IsTodoTwo, false},
                                           PropertyRow{"checkMark", quillbox::ID_ITEM_CHECK_MARK, IsCheckMark, true},
                                           PropertyRow{"hotSpot", quillbox::ID_ITEM_HOT_SPOT, IsHotSpot, true},
                                           PropertyRow{"readOnly", quillbox::ID_ITEM_READ_ONLY, IsOwnReadOnly, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The note window's own property command reaches the host's through the
// main window: the current note becomes read-only, and its window with it.
TEST_F(QuillboxItemCommands, TheNoteWindowsPropertyCommandReachesTheItem)
{
    auto* note = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Merkzettel"));
    Pick(note);
    auto* wnd = dynamic_cast<CNoteTxWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*note));
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(wnd->IsEditingEnabled());
    Command(CNoteTxWnd::ID_SET_READ_ONLY);
    EXPECT_EQ(note->GetReadOnly(), note);
    EXPECT_FALSE(wnd->IsEditingEnabled());
    EXPECT_FALSE(State(CNoteTxWnd::ID_ATTACH_FILES)->enabled);
}

// The note window hands its properties command on as the item's
// information (a box of the item's information text) and its tickler as
// the reminder dialog; the information gives the editor the focus back.
TEST_F(QuillboxItemCommands, InformationAndTicklerReachTheHostAndInformationGivesTheFocusBack)
{
    CElement* topic = Add(NT_TOPIC, "Ablage");
    auto* note = dynamic_cast<CNoteNode*>(m_app.GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    ASSERT_NE(note, nullptr);
    note->SetCaption("Zettel");
    topic->AddNode(note);
    Pick(note);
    auto* wnd = dynamic_cast<CNoteTxWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*note));
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(wnd->EnterEditMode(0));
    struct Case {
        UINT id;
        bool focusBack;
        bool reminder;   // the reminder dialog; else the information box
    };
    for (const Case& c : {Case{CNoteTxWnd::ID_ITEM_PROPERTIES, true, false}, Case{CNoteTxWnd::ID_SET_TICKLER, false, true}}) {
        m_prompt.Clear();
        bool asked = false;
        if (c.reminder)
            m_prompt.QueueDialogScript([&asked](CDialog& dialog) {
                asked = dynamic_cast<quillbox::CReminderDlg*>(&dialog) != nullptr;
                return IDCANCEL;
            });
        // The command comes from the menu while the focus is elsewhere.
        Frame()->SetFocus();
        ASSERT_FALSE(wnd->IsFocused());
        Command(c.id);
        const std::vector<std::string> boxes = hosttest::MessageBoxTexts(m_prompt);
        if (c.reminder) {
            EXPECT_TRUE(asked);
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind("Caption: Zettel\r\n\r\nType: Note\r\nLocation: Ablage", 0), 0u) << boxes[0];
        }
        EXPECT_EQ(wnd->IsFocused(), c.focusBack) << c.id;
    }
}

// The Edit menu's Reminder... on the current item, the file saved and read by
// qbx due in a fresh process: what the user typed or pressed is what is due.
TEST_F(QuillboxItemCommands, AReminderSetInItsDialogIsWhatQbxListsAsDue)
{
    CElement* topic = Add(NT_TOPIC, "Steuer");
    const std::string id = topic->GetID().GetIDString();
    const std::string due = "reminder " + id + " 2020-01-02 09:30 Steuer\n";
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(window, nullptr);
    struct Row {
        const char* name;
        std::vector<int> answers;   // per dialog in turn: IDOK with the text, kRemoveId, IDCANCEL
        std::vector<std::string> texts;
        std::string listed;         // what qbx due lists afterwards
        const char* told;           // in the message shown, or null for none
    };
    const int kRemove = quillbox::CReminderDlg::kRemoveId;
    const std::vector<Row> rows = {
        {"set", {IDOK}, {"2020-01-02 09:30"}, due, nullptr},
        {"changed", {IDOK, IDOK}, {"2019-05-05 10:00", "2020-01-02 09:30"}, due, nullptr},
        {"removed", {IDOK, kRemove}, {"2020-01-02 09:30", ""}, "", nullptr},
        {"emptied", {IDOK, IDOK}, {"2020-01-02 09:30", ""}, "", nullptr},
        {"cancelled", {IDOK, IDCANCEL}, {"2020-01-02 09:30", "2021-01-01 00:00"}, due, nullptr},
        {"no time", {IDOK, IDOK}, {"2020-01-02 09:30", "tomorrow"}, due, "takes a time as YYYY-MM-DD HH:MM"},
        {"no such day", {IDOK, IDOK}, {"2020-01-02 09:30", "2021-02-30 08:00"}, due, "no such time as 2021-02-30"},
    };
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_app.GetDataFile()->GetDocument().GetTicklerManager().SetTicklerTime(topic->GetID(), none);
        m_prompt.Clear();
        Pick(topic);
        std::vector<std::string> shown;   // what each dialog showed on entry
        for (size_t i = 0; i < row.answers.size(); ++i) {
            m_prompt.QueueDialogScript([&, i](CDialog& dialog) {
                shown.push_back(dialog.GetDlgItemText(quillbox::CReminderDlg::kTimeId));
                dialog.SetDlgItemText(quillbox::CReminderDlg::kTimeId, row.texts[i]);
                return row.answers[i];
            });
            ASSERT_TRUE(hosttest::IsCommandEnabled(window, quillbox::ID_ITEM_REMINDER));
            hosttest::ActionOf(window, quillbox::ID_ITEM_REMINDER)->trigger();
        }
        // Saved before the idle check could handle a reminder due long ago.
        Command(ID_FILE_SAVE);
        ASSERT_EQ(shown.size(), row.answers.size());
        EXPECT_EQ(shown[0], "");
        if (shown.size() > 1) {
            EXPECT_EQ(shown[1], row.texts[0]) << "the reminder set is shown again";
        }
        const qbxtest::Result listed = qbxtest::RunQbx({"due", m_app.GetDataFilePath()});
        EXPECT_EQ(listed.code, 0) << listed.output;
        EXPECT_EQ(listed.output, row.listed);
        const std::vector<std::string> boxes = hosttest::MessageBoxTexts(m_prompt);
        if (row.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(row.told), std::string::npos) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes.front();
        }
    }
}

// Rename from the Edit menu, or handed on by the note window, opens the
// Selector's caption editor on the current item; what is typed is saved.
TEST_F(QuillboxItemCommands, RenameEditsTheCurrentCaptionInTheSelector)
{
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(window, nullptr);
    struct Row {
        const char* name;
        UINT command;   // 0: the Edit menu's entry
        const char* caption;
    };
    for (const Row& row : {Row{"menu", 0, "Umbenannt"}, Row{"note window", 42790, "Neu benannt"}}) {
        SCOPED_TRACE(row.name);
        CElement* note = Add(NT_NOTE, "Alt");
        Pick(note);
        if (row.command) {
            Command(row.command);
        } else {
            ASSERT_TRUE(hosttest::IsCommandEnabled(window, quillbox::ID_ITEM_RENAME));
            hosttest::ActionOf(window, quillbox::ID_ITEM_RENAME)->trigger();
        }
        CSelectorWnd& selector = Frame()->GetItemTree()->GetSelector();
        ASSERT_TRUE(selector.InEditMode());
        EXPECT_EQ(selector.GetEditedID(), note->GetID());
        selector.GetSelectorEditCtrl()->SetText(row.caption);
        selector.ExitEditMode(false);
        Command(ID_FILE_SAVE);
        const qbxtest::Result tree = qbxtest::RunQbx({"tree", m_app.GetDataFilePath()});
        EXPECT_EQ(tree.code, 0) << tree.output;
        EXPECT_NE(tree.output.find(note->GetID().GetIDString() + " " + row.caption + "\n"), std::string::npos)
            << tree.output;
        EXPECT_EQ(tree.output.find("Alt"), std::string::npos) << tree.output;
    }
}

// Properties... from the Edit menu, or handed on by the note window: the
// item's data shown, what OK takes changed (the caption read back by qbx in
// a fresh process), Cancel changing nothing; under a read-only parent
// nothing can change.
TEST_F(QuillboxItemCommands, PropertiesShowTheItemAndOKChangesWhatWasChanged)
{
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(window, nullptr);
    using D = quillbox::CItemPropertiesDlg;
    CElement* topic = Add(NT_TOPIC, "Ablage");
    auto* note = dynamic_cast<CElement*>(m_app.GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    note->SetCaption("Zettel");
    topic->AddNode(note);
    struct Row {
        const char* name;
        UINT command;   // 0: the Edit menu's entry
        int answer;
        const char* caption;
        std::vector<UINT> ticks;
    };
    const std::vector<Row> rows = {
        {"menu", 0, IDOK, "Zettel neu", {D::kCheckMarkId, D::kHotSpotId, D::kReadOnlyId}},
        {"cancelled", 0, IDCANCEL, "Nicht so", {D::kLockedId}},
        {"note window", 42795, IDOK, "Zettel drei", {D::kReadOnlyId}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Pick(note);
        const quillbox::SItemProperties before = quillbox::SItemProperties::Of(*note);
        std::string facts;
        std::vector<bool> enabled;
        m_prompt.QueueDialogScript([&](CDialog& dialog) {
            facts = dialog.GetDlgItemText(D::kFactsId);
            EXPECT_EQ(dialog.GetDlgItemText(D::kCaptionId), before.caption);
            for (UINT id : {D::kCaptionId, D::kTodoId, D::kCheckMarkId, D::kHotSpotId, D::kLockedId})
                enabled.push_back(dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE);
            // As a user: only what is enabled.
            auto open = [&dialog](UINT id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; };
            if (open(D::kCaptionId))
                dialog.SetDlgItemText(D::kCaptionId, row.caption);
            if (open(D::kTodoId))
                dynamic_cast<CComboBox*>(dialog.GetDlgItem(D::kTodoId))->SetCurSel(2);
            for (UINT id : row.ticks) {
                auto* box = dynamic_cast<CButton*>(dialog.GetDlgItem(id));
                if (open(id))
                    box->SetCheck(box->GetCheck() == 1 ? 0 : 1);
            }
            return row.answer;
        });
        if (row.command) {
            Command(row.command);
        } else {
            ASSERT_TRUE(hosttest::IsCommandEnabled(window, quillbox::ID_ITEM_PROPERTIES));
            hosttest::ActionOf(window, quillbox::ID_ITEM_PROPERTIES)->trigger();
        }
        EXPECT_EQ(facts.rfind("Kind: Note\nIn: Ablage\nCreated: ", 0), 0u) << facts;
        const bool readOnly = before.readOnly;
        EXPECT_EQ(enabled, std::vector<bool>(5, !readOnly)) << "a read-only item changes only that flag";
        quillbox::SItemProperties expected = before;
        if (row.answer == IDOK && !readOnly) {
            expected.caption = row.caption;
            expected.todoLevel = 2;
            expected.checkMark = expected.hotSpot = true;
        }
        if (row.answer == IDOK)
            expected.readOnly = !readOnly;
        EXPECT_EQ(quillbox::SItemProperties::Of(*note), expected);
    }
    Command(ID_FILE_SAVE);
    const qbxtest::Result tree = qbxtest::RunQbx({"tree", m_app.GetDataFilePath()});
    EXPECT_NE(tree.output.find(note->GetID().GetIDString() + " Zettel neu\n"), std::string::npos) << tree.output;
    // An item read-only by its parent: the dialog offers nothing to change.
    ASSERT_TRUE(topic->SetReadOnly(true));
    Pick(note);
    std::vector<bool> enabled;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        for (UINT id : {D::kCaptionId, D::kCheckMarkId, D::kReadOnlyId})
            enabled.push_back(dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE);
        return IDOK;
    });
    Command(quillbox::ID_ITEM_PROPERTIES);
    EXPECT_EQ(enabled, std::vector<bool>(3, false));
}

// Edit > Change Kind... offers, by the selection, the kinds qbx convert
// makes from every selected item (in a fresh process, on a copy of the
// saved file for each kind), but for a kind one of them has already; the
// kind chosen is made after each item, which stays, and the first new item
// becomes current; under a read-only parent nothing is offered; what the
// model refuses when making is told.
TEST_F(QuillboxItemCommands, ChangeKindOffersWhatQbxConvertMakesAndMakesItAfterTheItem)
{
    // A field's properties dialog made first in the run keeps its own
    // face: the kinds dialog still shows its list of kinds.
    auto* field = dynamic_cast<CDBField*>(m_app.GetDataFile()->GetDocument().CreateNode(static_cast<NODETYPE>(15), true));
    ASSERT_NE(field, nullptr);
    { quillbox::CFieldPropertiesDlg made(*field); }
    CElement* topic = Add(NT_TOPIC, "Ablage");
    auto* note = dynamic_cast<CNoteNode*>(m_app.GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    note->SetCaption("Zettel");
    note->SetText("Erste Zeile");
    topic->AddNode(note);
    auto* other = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Brief"));
    other->SetText("Liebe Leute");
    CElement* closed = Add(NT_TOPIC, "Archiv");
    auto* kept = dynamic_cast<CElement*>(m_app.GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    kept->SetCaption("Alt");
    closed->AddNode(kept);
    ASSERT_TRUE(closed->SetReadOnly(true));
    Command(ID_FILE_SAVE);
    const std::string saved = m_app.GetDataFilePath();
    const std::string copies = testsupport::MakeTempFolder("changekind");
    auto byQbx = [&](const std::vector<CElement*>& items) {
        std::vector<std::string> kinds;
        for (const qbxhost::SKindName& kind : qbxhost::GetKindChangeTargets()) {
            bool all = true;
            for (CElement* item : items) {
                const std::string copy = copies + "/" + kind.name + ".wd3";
                std::filesystem::remove_all(copies);
                std::filesystem::create_directories(copies);
                std::filesystem::copy_file(saved, copy);
                const qbxtest::Result made =
                    qbxtest::RunQbx({"convert", copy, item->GetID().GetIDString(), "--kind", kind.name});
                // Refused when made (a note without text as an attachment)
                // is the model's word, which the desktop tells when chosen.
                const bool offered = made.code == 0 || made.output.find(" cannot be made into ") != std::string::npos;
                all = all && offered && item->GetNodeType() != kind.type;
            }
            if (all)
                kinds.push_back(quillbox::KindLabel(kind));
        }
        return kinds;
    };
    struct Row {
        const char* name;
        std::vector<CElement*> selected;
    };
    const std::vector<Row> rows = {{"a note", {note}}, {"a topic and a note", {topic, other}}, {"read-only", {kept}}};
    CSelectorWnd& selector = Frame()->GetItemTree()->GetSelector();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Frame()->ShowDataFile();
        selector.Expand(topic->GetID(), false);
        selector.Expand(closed->GetID(), false);
        ASSERT_GE(selector.MakeCurrent(row.selected.front()->GetID(), true), 0);
        for (std::size_t i = 1; i < row.selected.size(); ++i)
            ASSERT_TRUE(selector.MultiSelect(selector.GetItemIndexByNodeID(row.selected[i]->GetID()), false));
        ASSERT_EQ(selector.GetSelectedCount(), static_cast<int>(row.selected.size()));
        const std::vector<std::string> expected = byQbx(row.selected);
        std::vector<std::string> offered;
        m_prompt.Clear();
        if (!expected.empty())
            m_prompt.QueueDialogScript([&](CDialog& dialog) {
                for (const qbxhost::SKindName& kind : dynamic_cast<quillbox::CChangeKindDlg&>(dialog).GetKinds())
                    offered.push_back(quillbox::KindLabel(kind));
                return IDCANCEL;
            });
        Command(quillbox::ID_ITEM_CHANGE_KIND);
        EXPECT_EQ(offered, expected);
        const std::vector<std::string> boxes = hosttest::MessageBoxTexts(m_prompt);
        EXPECT_EQ(boxes.empty(), !expected.empty());
        if (expected.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "No item of another kind can be made from the Note \"Alt\".");
        }
    }
    // A note made into a topic: after it, current, the note as it was.
    ASSERT_GE(selector.MakeCurrent(note->GetID(), true), 0);
    // The dialog's answer: the kind chosen, OK.
    auto choose = [this](NODETYPE type) {
        m_prompt.QueueDialogScript([type](CDialog& dialog) {
            const auto& kinds = dynamic_cast<quillbox::CChangeKindDlg&>(dialog).GetKinds();
            const auto kind = std::find_if(kinds.begin(), kinds.end(),
                                           [type](const qbxhost::SKindName& each) { return each.type == type; });
            EXPECT_NE(kind, kinds.end());
            EXPECT_EQ(dialog.GetWindowText(), "Change Kind");
            auto* list = dynamic_cast<CComboBox*>(dialog.GetDlgItem(quillbox::CChangeKindDlg::kKindsId));
            EXPECT_EQ(list->GetCount(), static_cast<int>(kinds.size()));
            list->SetCurSel(static_cast<int>(kind - kinds.begin()));
            return IDOK;
        });
    };
    choose(NT_TOPIC);
    Command(quillbox::ID_ITEM_CHANGE_KIND);
    ASSERT_EQ(topic->GetChildrenCount(0), 2);
    auto* made = dynamic_cast<CElement*>(topic->GetNode(1, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNodeType(), NT_TOPIC);
    EXPECT_EQ(made->GetCaption(), "Zettel");
    EXPECT_EQ(topic->GetNode(0, 0), note);
    EXPECT_EQ(selector.GetCurrentNode(), made);
    Command(ID_FILE_SAVE);
    const qbxtest::Result tree = qbxtest::RunQbx({"tree", saved});
    EXPECT_NE(tree.output.find(made->GetID().GetIDString() + " Zettel\n"), std::string::npos) << tree.output;
    std::filesystem::remove_all(copies);
    // What the model refuses when making is told, and nothing is made.
    CElement* empty = Add(NT_NOTE, "Leer");
    Frame()->ShowDataFile();
    ASSERT_GE(selector.MakeCurrent(empty->GetID(), true), 0);
    const int children = m_app.GetDataFile()->GetFileItem()->GetChildrenCount(0);
    m_prompt.Clear();
    choose(NT_ATTACHMENT);
    {
        // The model asserts on its refusal, then says why.
        testsupport::CExpectedAssertions expected({"bRes"});
        Command(quillbox::ID_ITEM_CHANGE_KIND);
        EXPECT_EQ(expected.Seen().size(), 1u);
    }
    EXPECT_EQ(hosttest::MessageBoxTexts(m_prompt),
              std::vector<std::string>{"The Note \"Leer\" cannot be made into an attachment: "
                                       "The note holds no text to put in a file."});
    EXPECT_EQ(m_app.GetDataFile()->GetFileItem()->GetChildrenCount(0), children);
    EXPECT_EQ(selector.GetCurrentNode(), empty);
}

// Edit > Paste Special... reaches the Selector's dialog: what the copied
// item offers, the way chosen pasted into the file.
TEST_F(QuillboxItemCommands, PasteSpecialFromTheEditMenuPastesTheWayChosen)
{
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*Frame()));
    ASSERT_NE(window, nullptr);
    CElement* topic = Add(NT_TOPIC, "Vorlage");
    Pick(topic);
    CSelectorWnd& selector = Frame()->GetItemTree()->GetSelector();
    m_prompt.QueuePress(IDOK);   // the first copy is confirmed
    selector.OnCopyCut(false);
    const int before = m_app.GetDataFile()->GetFileItem()->GetChildrenCount(0);
    std::vector<std::string> offered;
    m_prompt.QueueDialogScript([&offered](CDialog& shown) {
        auto& dialog = dynamic_cast<CPasteSpecialDlg&>(shown);
        for (const SPasteSpecialEntry& entry : dialog.GetEntries())
            offered.push_back(entry.name);
        return IDOK;   // the first: the item itself
    });
    ASSERT_TRUE(hosttest::IsCommandEnabled(window, CSelectorWnd::kCmdPasteSpecial));
    hosttest::ActionOf(window, CSelectorWnd::kCmdPasteSpecial)->trigger();
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "Quillbox Element");
    ASSERT_EQ(m_app.GetDataFile()->GetFileItem()->GetChildrenCount(0), before + 1);
}

// A caption with a tab pasted as plain text: under the file's own item the
// tab becomes a blank unasked; under another topic the question decides;
// under a grid, or a topic whose items use tabs already, it stays.
TEST_F(QuillboxItemCommands, ATabInAPastedCaptionIsAskedAboutWhereItWouldMakeColumns)
{
    CElement* folder = Add(NT_TOPIC, "Mappe");
    CElement* grid = Add(NT_TOPIC, "Tabelle");
    ASSERT_TRUE(quillbox::CItemCommands::ToggleGridHeader(grid));
    CElement* columns = Add(NT_TOPIC, "Spalten");
    auto* used = dynamic_cast<CElement*>(m_app.GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
    used->SetCaption("x\ty");
    columns->AddNode(used);
    CElement* root = m_app.GetDataFile()->GetFileItem();
    struct Row {
        const char* name;
        CElement* parent;
        int answer;   // 0: no question
        const char* caption;
    };
    const std::vector<Row> rows = {{"the file's item", root, 0, "Rosen Tulpen"},
                                   {"a topic, Yes", folder, IDYES, "Rosen Tulpen"},
                                   {"a topic, No", folder, IDNO, "Rosen\tTulpen"},
                                   {"a grid", grid, 0, "Rosen\tTulpen"},
                                   {"a topic using tabs", columns, 0, "Rosen\tTulpen"}};
    CSelectorWnd& selector = Frame()->GetItemTree()->GetSelector();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        const std::string text = "Rosen\tTulpen";
        SetClipboardData(CF_TEXT, GlobalBlockOf(text.c_str(), text.size() + 1));
        CloseClipboard();
        Pick(row.parent);
        selector.Expand(row.parent->GetID(), true);
        std::vector<const CNode*> had;
        for (int i = 0; i < row.parent->GetChildrenCount(0); ++i)
            had.push_back(row.parent->GetNode(i, 0));
        m_prompt.Clear();
        if (row.answer)
            m_prompt.QueuePress(static_cast<UINT>(row.answer));
        ASSERT_TRUE(selector.CanPaste(CSelectorWnd::kCmdPastePlainText));
        EXPECT_EQ(selector.Paste(CSelectorWnd::kCmdPastePlainText), 1);
        ASSERT_EQ(row.parent->GetChildrenCount(0), static_cast<int>(had.size()) + 1);
        const CElement* pasted = nullptr;
        for (int i = 0; i < row.parent->GetChildrenCount(0); ++i)
            if (std::find(had.begin(), had.end(), row.parent->GetNode(i, 0)) == had.end())
                pasted = dynamic_cast<const CElement*>(row.parent->GetNode(i, 0));
        ASSERT_NE(pasted, nullptr);
        EXPECT_EQ(pasted->GetCaption(), row.caption);
        const std::vector<ui::CHeadlessPrompt::Record> asked = m_prompt.GetRecords();
        ASSERT_EQ(asked.size(), row.answer ? 1u : 0u);
        if (row.answer) {
            EXPECT_NE(asked[0].text.find("contains Tab characters"), std::string::npos) << asked[0].text;
        }
    }
}

// The grid check of the delivery and filter windows reaches the host, which
// adds the grid header item (with the e-mail columns) or takes it away; the
// recipients query's "New Delivery" makes a delivery current.
TEST_F(QuillboxItemCommands, TheGridCommandTogglesTheHeaderAndANewDeliveryBecomesCurrent)
{
    CElement* delivery = Add(NT_DELIVERY, "Ann Smith");
    Pick(delivery);
    Command(quillbox::ID_ITEM_TOGGLE_GRID_HEADER);
    ASSERT_NE(delivery->GetGridHeaderNode(), nullptr);
    EXPECT_GT(delivery->GetGridHeader().GetTotalSize(), 0);
    Command(quillbox::ID_ITEM_TOGGLE_GRID_HEADER);
    EXPECT_EQ(delivery->GetGridHeaderNode(), nullptr);

    CElement* root = m_app.GetDataFile()->GetFileItem();
    const int before = root->GetChildrenCount(0);
    ASSERT_TRUE(Frame()->CreateItemOfKind(NT_DELIVERY));
    ASSERT_EQ(root->GetChildrenCount(0), before + 1);
    CNode* made = root->GetNode(before, 0);
    ASSERT_EQ(made->GetNodeType(), NT_DELIVERY);
    CQBXID current;
    ASSERT_TRUE(Frame()->GetItemTree()->GetSelector().GetCurrentNodeID(current));
    EXPECT_EQ(current, made->GetID());
    EXPECT_FALSE(Frame()->CreateItemOfKind(NT_NOTE)) << "only deliveries and group deliveries";
}

TEST_F(QuillboxItemCommands, FilesAttachedToAnItemThatIsNoNoteBecomeItemsBelowItInOrder)
{
    CElement* topic = Add(NT_TOPIC, "Reise");
    Pick(topic);
    // The Edit menu's entry, which no note window takes here.
    ASSERT_NE(State(CNoteTxWnd::ID_ATTACH_FILES), nullptr);
    EXPECT_TRUE(State(CNoteTxWnd::ID_ATTACH_FILES)->enabled);
    m_files.QueueAnswer(ui::FileDialogAnswer{{Source("plan.txt"), Source("karte.pdf")}});
    Command(CNoteTxWnd::ID_ATTACH_FILES);
    EXPECT_EQ(ChildCaptions(*topic), (std::vector<std::string>{"plan.txt", "karte.pdf"}));
    auto* first = dynamic_cast<CAttachmentNode*>(topic->GetNode(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFileName(), "plan.txt");
    // A file that is no picture is refused as one, and said so.
    m_files.QueueAnswer(ui::FileDialogAnswer{{Source("notes.txt")}});
    Command(quillbox::ID_ITEM_INSERT_PICTURE);
    EXPECT_EQ(topic->GetChildrenCount(0), 2);
    ASSERT_FALSE(m_prompt.GetRecords().empty());
    EXPECT_NE(m_prompt.GetRecords().back().text.find("no picture"), std::string::npos);
    // What an HTML e-mail being written hands over attaches the same way.
    m_files.QueueAnswer(ui::FileDialogAnswer{{Source("brief.txt")}});
    Command(CEmailWnd::ID_HOST_ATTACH_TO_HTML);
    EXPECT_EQ(ChildCaptions(*topic), (std::vector<std::string>{"plan.txt", "karte.pdf", "brief.txt"}));
}

TEST_F(QuillboxItemCommands, FilesAttachedToANoteNotTypedInGoInAtItsCaret)
{
    auto* note = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Merkzettel"));
    Pick(note);
    auto* wnd = dynamic_cast<CNoteTxWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*note));
    ASSERT_NE(wnd, nullptr);
    ASSERT_FALSE(wnd->IsFocused());
    m_files.QueueAnswer(ui::FileDialogAnswer{{Source("a.txt"), Source("b.txt")}});
    // What the window does when it is not focused: the host's command.
    Frame()->SetFocus();
    wnd->OnCmdMsg(CNoteTxWnd::ID_ATTACH_FILES, 0, nullptr, nullptr);
    EXPECT_EQ(note->GetAttachments().Count(), 2);
    EXPECT_EQ(note->GetChildrenCount(0), 0);
    EXPECT_FALSE(note->IsDirty()) << "saved in place";
}

TEST_F(QuillboxItemCommands, AReadOnlyItemTakesNoFiles)
{
    CElement* topic = Add(NT_TOPIC, "Archiv");
    topic->SetReadOnly(true);
    Pick(topic);
    ASSERT_NE(State(CNoteTxWnd::ID_ATTACH_FILES), nullptr);
    EXPECT_FALSE(State(CNoteTxWnd::ID_ATTACH_FILES)->enabled);
    m_files.QueueAnswer(ui::FileDialogAnswer{{Source("a.txt")}});
    Command(CNoteTxWnd::ID_ATTACH_FILES);
    EXPECT_EQ(topic->GetChildrenCount(0), 0);
    EXPECT_TRUE(m_files.GetRecords().empty());
}


// ---- Encrypting the current item through the options dialog ------------------------------

// What the options dialog shows, read off its Qt widgets when it opens.
struct CryptDialogView {
    std::string title;
    bool usePGPEnabled = false;
    std::vector<bool> editsEnabled;   // password, confirmation
    std::vector<bool> editsVisible;
    bool pgpEncryptEnabled = false;
    bool pgpSignEnabled = false;
};

QWidget* WidgetOf(CDialog& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control ? uiqt::GetWidget(*control) : nullptr;
}

CryptDialogView Look(CDialog& dialog)
{
    CryptDialogView view;
    QWidget* window = uiqt::GetWidget(dialog);
    view.title = window->windowTitle().toStdString();
    view.usePGPEnabled = WidgetOf(dialog, CEncryptOptionsDlg::kUsePGPId)->isEnabled();
    for (UINT id : {CEncryptOptionsDlg::kPasswordId, CEncryptOptionsDlg::kConfirmationId}) {
        QWidget* edit = WidgetOf(dialog, id);
        view.editsEnabled.push_back(edit->isEnabled());
        view.editsVisible.push_back(edit->isVisibleTo(window));
    }
    view.pgpEncryptEnabled = WidgetOf(dialog, CEncryptOptionsDlg::kPGPEncryptId)->isEnabled();
    view.pgpSignEnabled = WidgetOf(dialog, CEncryptOptionsDlg::kPGPSignId)->isEnabled();
    return view;
}

class QuillboxCrypt : public QuillboxItemCommands {
protected:
    // The next dialog takes the step (its answer); what it showed on
    // opening is kept.
    void WhenDialogOpens(std::function<int(CDialog&)> step)
    {
        m_prompt.QueueDialogScript([this, step](CDialog& dialog) {
            m_bDialogSeen = true;
            m_view = Look(dialog);
            return step(dialog);
        });
    }
    static int Type(CDialog& dialog, const std::string& password)
    {
        for (UINT id : {CEncryptOptionsDlg::kPasswordId, CEncryptOptionsDlg::kConfirmationId})
            dialog.SetDlgItemText(id, password.c_str());
        return IDOK;
    }
    std::string Body(CNoteNode& note) { return note.GetData().GetPlainText(); }

    bool m_bDialogSeen = false;
    CryptDialogView m_view;
};

TEST_F(QuillboxCrypt, TheEditMenuEncryptsTheCurrentNoteThroughTheDialogAndDecryptsItBack)
{
    auto* note = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Geheim"));
    note->GetData().SetTextData("The safe's code is 4711.", true, true);
    CElement* other = Add(NT_NOTE, "Offen");
    Pick(note);
    ASSERT_NE(State(CNoteTxWnd::ID_ENCRYPT), nullptr) << "the Edit menu shows it";
    EXPECT_TRUE(State(CNoteTxWnd::ID_ENCRYPT)->enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_DECRYPT)->enabled);

    WhenDialogOpens([](CDialog& dialog) { return Type(dialog, "sesame"); });
    Command(CNoteTxWnd::ID_ENCRYPT);
    ASSERT_TRUE(m_bDialogSeen);
    // The own method only: no PGP provider answers here.
    EXPECT_EQ(m_view.title, "Encrypt");
    EXPECT_FALSE(m_view.usePGPEnabled);
    EXPECT_EQ(m_view.editsEnabled, (std::vector<bool>{true, true}));
    EXPECT_FALSE(m_view.pgpEncryptEnabled);
    EXPECT_FALSE(m_view.pgpSignEnabled);
    EXPECT_TRUE(CEncryptor::IsTextEncrypted(Body(*note)));
    EXPECT_EQ(Body(*note).find("4711"), std::string::npos);
    EXPECT_TRUE(note->IsEncrypted());
    // Its window shows the armour and keeps it: going elsewhere saves
    // nothing of the clear text back.
    Pick(dynamic_cast<CElement*>(other));
    Pick(note);
    EXPECT_TRUE(CEncryptor::IsTextEncrypted(Body(*note)));
    EXPECT_FALSE(State(CNoteTxWnd::ID_ENCRYPT)->enabled);
    EXPECT_TRUE(State(CNoteTxWnd::ID_DECRYPT)->enabled);

    WhenDialogOpens([](CDialog& dialog) { return Type(dialog, "sesame"); });
    Command(CNoteTxWnd::ID_DECRYPT);
    ASSERT_TRUE(m_bDialogSeen);
    // The decryption form: no confirmation.
    EXPECT_EQ(m_view.title, "Decrypt");
    EXPECT_EQ(m_view.editsVisible, (std::vector<bool>{true, false}));
    EXPECT_NE(Body(*note).find("The safe's code is 4711."), std::string::npos);
    EXPECT_FALSE(note->IsEncrypted());
}

TEST_F(QuillboxCrypt, CancelLeavesTheNoteAndAReadOnlyNoteIsNotOffered)
{
    auto* note = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Geheim"));
    note->GetData().SetTextData("clear words", true, true);
    Pick(note);
    WhenDialogOpens([](CDialog&) { return IDCANCEL; });
    Command(CNoteTxWnd::ID_ENCRYPT);
    ASSERT_TRUE(m_bDialogSeen);
    EXPECT_EQ(Body(*note), "clear words");
    EXPECT_FALSE(note->IsEncrypted());

    note->SetReadOnly(true);
    EXPECT_FALSE(State(CNoteTxWnd::ID_ENCRYPT)->enabled);
    m_bDialogSeen = false;
    WhenDialogOpens([](CDialog&) { return IDCANCEL; });
    Command(CNoteTxWnd::ID_ENCRYPT);
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_bDialogSeen);
    EXPECT_EQ(Body(*note), "clear words");
}

TEST_F(QuillboxCrypt, WithAPGPProviderTheDialogEnablesByTheMethodChosen)
{
    gnupgtest::CGnuPGHome home;
    RegisterCipherhostClasses();
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid), S_OK);
    IBRPGPCryptoProvider* provider = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                               reinterpret_cast<void**>(&provider)),
              S_OK);
    ASSERT_EQ(provider->IsPGPAvailable(), S_OK);
    CQBX& document = m_app.GetDataFile()->GetDocument();
    document.SetPGPProvider(provider);
    auto* note = dynamic_cast<CNoteNode*>(Add(NT_NOTE, "Geheim"));
    note->GetData().SetTextData("clear words", true, true);
    Pick(note);
    CryptDialogView afterPGP;
    WhenDialogOpens([&afterPGP](CDialog& dialog) {
        qobject_cast<QAbstractButton*>(WidgetOf(dialog, CEncryptOptionsDlg::kUsePGPId))->click();
        afterPGP = Look(dialog);
        return IDCANCEL;
    });
    Command(CNoteTxWnd::ID_ENCRYPT);
    document.SetPGPProvider(nullptr);
    provider->Release();
    ASSERT_TRUE(m_bDialogSeen);
    // Opened on the own method, PGP offered.
    EXPECT_TRUE(m_view.usePGPEnabled);
    EXPECT_EQ(m_view.editsEnabled, (std::vector<bool>{true, true}));
    EXPECT_FALSE(m_view.pgpEncryptEnabled);
    // PGP chosen: the password's controls off, PGP's on.
    EXPECT_EQ(afterPGP.editsEnabled, (std::vector<bool>{false, false}));
    EXPECT_TRUE(afterPGP.pgpEncryptEnabled);
    EXPECT_TRUE(afterPGP.pgpSignEnabled);
    EXPECT_EQ(Body(*note), "clear words");
}

}  // namespace
