// A saved data file is not modified: after the ways of using the Selector,
// the item pane and the model that end in a save, the desktop program says
// the file has no changes and Quit asks nothing; each real change after the
// save makes it modified again.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/Undo.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "itempanes/NoteTxWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/assertions.h"
#include "tests/support/qtwait.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// The default data file with a topic holding a note with text, and a second
// topic, written before the program starts: the note's body is loaded only
// when something needs it.
class QuillboxSaved : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_sFile = qbxhost::GetDefaultDataFile();
        std::filesystem::create_directories(std::filesystem::path(m_sFile).parent_path());
        std::filesystem::remove(m_sFile);
        {
            ui::CScopedHeadlessPrompt prompt;
            CDataFileDocument doc;
            CQBX& document = doc.GetDocument();
            auto* beds = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
            beds->SetCaption("Beds");
            doc.GetFileItem()->AddNode(beds);
            auto* note = dynamic_cast<CNoteNode*>(document.CreateNode(NT_NOTE, true));
            note->SetCaption("Seeds");
            note->SetText("carrots\nleeks");
            beds->AddNode(note);
            auto* shed = dynamic_cast<CElement*>(document.CreateNode(NT_TOPIC, true));
            shed->SetCaption("Shed");
            doc.GetFileItem()->AddNode(shed);
            ASSERT_EQ(doc.Create(m_sFile), S_OK);
        }
        ASSERT_TRUE(m_app.InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_app.GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(hosttest::SelectorRows(Tree()), (Rows{"Quillbox.wd3", "  Beds", "  Shed"}));
        ASSERT_FALSE(m_app.IsDataFileModified());
    }
    void TearDown() override
    {
        m_app.ExitInstance();
        // The frame's end asked the loop to end; the next test's loop must
        // not take that.
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    CSelectorWidget& Tree() { return *m_app.GetMainFrame()->GetItemTree(); }
    CSelectorWnd& Selector() { return Tree().GetSelector(); }
    CQBX& Document() { return m_app.GetDataFile()->GetDocument(); }
    CElement* Topic(const char* caption)
    {
        CNode* file = m_app.GetDataFile()->GetFileItem();
        for (int i = 0; i < file->GetChildrenCount(0); ++i) {
            auto* item = dynamic_cast<CElement*>(file->GetNode(i, 0));
            if (item && item->GetCaption() == caption)
                return item;
        }
        return nullptr;
    }
    CNoteNode* Note() { return dynamic_cast<CNoteNode*>(Topic("Beds")->GetNode(0, 0)); }
    CNoteTxWnd* NoteWindow()
    {
        return dynamic_cast<CNoteTxWnd*>(m_app.GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*Note()));
    }
    void ExpandBeds() { ASSERT_TRUE(Selector().Expand(Topic("Beds")->GetID(), false)); }
    CElement* AddTopic(const std::string& caption)
    {
        auto* topic = dynamic_cast<CElement*>(Document().CreateNode(NT_TOPIC, true));
        topic->SetCaption(caption);
        m_app.GetDataFile()->GetFileItem()->AddNode(topic);
        return topic;
    }
    void Save()
    {
        std::string error;
        ASSERT_TRUE(m_app.SaveDataFile(error)) << error;
    }
    // Delete on the row, as the keyboard gives it.
    void DeleteRow(const std::string& caption)
    {
        const std::vector<std::string> rows = hosttest::SelectorRows(Tree());
        const auto found = std::find(rows.begin(), rows.end(), caption);
        ASSERT_NE(found, rows.end()) << caption;
        Selector().MakeCurrent(static_cast<int>(found - rows.begin()));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(&Tree(), &press);
    }

    uiqt::CQtFace m_face;
    quillbox::CQuillboxApp m_app{quillbox::StartOptions{false}};
    QMainWindow* m_pWindow = nullptr;
    std::string m_sFile;
};

struct SavedRoad {
    const char* name;
    std::function<void(QuillboxSaved&)> steps;
    Rows rows;   // the Selector's rows after the steps
};

class QuillboxSavedRoad : public QuillboxSaved, public ::testing::WithParamInterface<SavedRoad> {};

TEST_P(QuillboxSavedRoad, TheSaveLeavesNoChangeAndQuitAsksNothing)
{
    const SavedRoad& road = GetParam();
    road.steps(*this);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(hosttest::SelectorRows(Tree()), road.rows);
    Save();
    EXPECT_FALSE(m_app.IsDataFileModified());
    // A change after the save is one again.
    Topic("Shed")->SetCaption("Shed ✓");
    EXPECT_TRUE(m_app.IsDataFileModified());
    Save();
    EXPECT_FALSE(m_app.IsDataFileModified());

    ui::CScopedHeadlessPrompt prompt;
    QAction* quit = hosttest::ActionOf(m_pWindow, ID_APP_EXIT);
    ASSERT_NE(quit, nullptr);
    quit->trigger();
    EXPECT_TRUE(prompt.GetRecords().empty()) << prompt.GetRecords()[0].text;
    EXPECT_EQ(m_app.GetMainFrame()->GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_app.GetDataFile(), nullptr);

    const std::string checked = RunProgram({QBX_PROGRAM, "check", m_sFile});
    EXPECT_EQ(checked.rfind("0:", 0), 0u) << checked;
    EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
    const std::string tree = RunProgram({QBX_PROGRAM, "tree", m_sFile});
    EXPECT_NE(tree.find("Shed ✓"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Seeds"), std::string::npos) << tree;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, QuillboxSavedRoad,
    ::testing::Values(
        SavedRoad{"ExpandATopic", [](QuillboxSaved& t) { t.ExpandBeds(); },
                  Rows{"Quillbox.wd3", "  Beds", "    Seeds", "  Shed"}},
        SavedRoad{"ExpandAndCollapse",
                  [](QuillboxSaved& t) {
                      auto& road = t;
                      road.ExpandBeds();
                      EXPECT_GT(road.Selector().Collapse(1, false), 0);
                  },
                  Rows{"Quillbox.wd3", "  Beds", "  Shed"}},
        SavedRoad{"OpenTheNotesWindow",
                  [](QuillboxSaved& t) {
                      auto& road = t;
                      road.ExpandBeds();
                      CNoteNode* note = road.Note();
                      hosttest::PickRow(road.Tree(), 2);
                      ASSERT_EQ(road.Selector().GetCurrentNode(), note);
                      ASSERT_NE(road.NoteWindow(), nullptr);
                      EXPECT_TRUE(note->IsFullyLoaded());
                  },
                  Rows{"Quillbox.wd3", "  Beds", "    Seeds", "  Shed"}},
        SavedRoad{"AddAnItem", [](QuillboxSaved& t) { t.AddTopic("Pond"); },
                  Rows{"Quillbox.wd3", "  Beds", "  Shed", "  Pond"}}),
    RowName<SavedRoad>);

struct LaterChange {
    const char* name;
    std::function<void(QuillboxSaved&)> change;
};

class QuillboxLaterChange : public QuillboxSaved, public ::testing::WithParamInterface<LaterChange> {};

// The file saved with its topic open and its note's body loaded: a real
// change then is reported, and Quit asks about it. (A note's window and the
// Selector's own deletions write what they change themselves.)
TEST_P(QuillboxLaterChange, IsReportedAndQuitAsks)
{
    ExpandBeds();
    hosttest::PickRow(Tree(), 2);
    ASSERT_NE(NoteWindow(), nullptr);
    hosttest::PickRow(Tree(), 3);
    ASSERT_EQ(Selector().GetCurrentNode(), Topic("Shed"));
    Save();
    ASSERT_FALSE(m_app.IsDataFileModified());
    GetParam().change(*this);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(m_app.IsDataFileModified());
    // Cancel keeps the program and the file.
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueuePress(IDCANCEL);
    hosttest::ActionOf(m_pWindow, ID_APP_EXIT)->trigger();
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_NE(m_app.GetMainFrame()->GetSafeHwnd(), nullptr);
    EXPECT_NE(m_app.GetDataFile(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, QuillboxLaterChange,
    ::testing::Values(LaterChange{"CaptionEdited", [](QuillboxSaved& t) { t.Topic("Shed")->SetCaption("Tools"); }},
                      LaterChange{"ItemAdded", [](QuillboxSaved& t) { t.AddTopic("Pond"); }},
                      LaterChange{"NoteTextChanged",
                                  [](QuillboxSaved& t) { t.Note()->SetText("carrots\nleeks\nbeans"); }},
                      LaterChange{"ItemDeleted",
                                  [](QuillboxSaved& t) {
                                      ASSERT_TRUE(t.Document().DeleteNode(t.Topic("Shed")->GetID(), false, true,
                                                                          Undo::UA_DELETE));
                                  }},
                      LaterChange{"UndoAfterASave",
                                  [](QuillboxSaved& t) {
                                      t.DeleteRow("  Shed");
                                      t.Save();
                                      EXPECT_FALSE(t.m_app.IsDataFileModified());
                                      ASSERT_TRUE(t.Document().GetUndoManager().Undo(false));
                                  }}),
    RowName<LaterChange>);

}  // namespace

namespace {

// The data file taken away under the running program (its disk gone, moved
// by another program): the save that follows the user's next change cannot
// reach it, and the user hears of that in a warning's pop-up, once however
// often the save fails, rather than not at all.
TEST_F(QuillboxSaved, AnAutomaticSaveThatCannotReachItsFileIsAWarning)
{
    const std::string moved = m_sFile + ".moved";
    std::filesystem::rename(m_sFile, moved);
    // Reopening the file's storage for the save fails, and says so.
    testsupport::CExpectedAssertions reopening({"SUCCEEDED(hr)"});
    ui::CScopedHeadlessPrompt prompt;
    DeleteRow("  Shed");
    Topic("Beds")->SetCaption("Beds 2");
    DeleteRow("  Beds 2");
    QWidget* popup = nullptr;
    testsupport::RunQtUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == "Quillbox")
                popup = widget;
        return popup != nullptr;
    });
    ASSERT_NE(popup, nullptr) << "no warning";
    // A click shows every warning collected: the one.
    std::vector<std::string> listed;
    prompt.QueueDialogScript([&](CDialog& dialog) {
        if (auto* list = dynamic_cast<CListBox*>(dialog.GetDlgItem(1708)))
            for (int row = 0; row < list->GetCount(); ++row) {
                std::string text;
                list->GetText(row, text);
                listed.push_back(text);
            }
        return IDOK;
    });
    const auto window = reinterpret_cast<HWND>(popup->property("qbxWindow").value<quintptr>());
    ASSERT_NE(window, nullptr);
    SendMessage(window, WM_LBUTTONDOWN, 0, 0);
    testsupport::RunQtUntil([&] { return !listed.empty(); });
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].rfind("Can't save " + m_sFile + "\r\n", 0), 0u) << listed[0];
    EXPECT_NE(listed[0].find("is not accessible"), std::string::npos) << listed[0];
    // Nothing stopped the user on the way.
    for (const ui::CHeadlessPrompt::Record& record : prompt.GetRecords())
        if (record.kind != ui::CHeadlessPrompt::Kind::Dialog)
            ADD_FAILURE() << "a message box: " << record.text;
    std::filesystem::rename(moved, m_sFile);
}

}  // namespace
