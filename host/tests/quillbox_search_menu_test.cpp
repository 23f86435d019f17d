// Search > Find Items... offscreen on the default data file with notes made
// by qbx: the hits of a query are listed and the search map shows each item
// searched, a hit picked becomes the Selector's current item, a saved
// search is kept in the settings file and comes back after a restart, a
// search shown as a filter narrows the Selector until Show All (also over
// a restart), and a query that does not parse is told with nothing found.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "host/common/HostOptions.h"
#include "host/common/MailHost.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/SearchDlg.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "selector/SelectorWidget.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <memory>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;

// Works the search dialog of a running program from the inside: each test hands FindItems a script
// that receives the open CSearchDlg, types a query and calls its methods, after which the test
// looks at the Selector, the message boxes and the settings file. SetUp lets qbx write three notes
// before the program opens the file, and only the Marigolds note contains "marigold". Start and
// Stop create and end the program on the same files, so a test can call them again to play a
// restart, while the face and the headless prompt live on through it.
class SearchMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_sFile = qbxhost::GetDefaultDataFile();
        ASSERT_EQ(MakeDataFile(m_sFile).rfind("0:", 0), 0u);
        ASSERT_FALSE(AddNoteByQbx(m_sFile, "Roses", "Prune them in March.").empty());
        // The ID is kept to be compared with the hit the dialog reports.
        m_sHit = AddNoteByQbx(m_sFile, "Marigolds", "Sow the marigold seeds in April.");
        ASSERT_FALSE(m_sHit.empty());
        ASSERT_FALSE(AddNoteByQbx(m_sFile, "Tulips", "Plant the bulbs in autumn.").empty());
        Start();
    }
    void TearDown() override { Stop(); }
    void Start()
    {
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->show();
        QCoreApplication::processEvents();
    }
    void Stop()
    {
        // There is no program yet if SetUp failed before Start, and TearDown comes here all the
        // same.
        if (!m_pApp)
            return;
        m_pApp->ExitInstance();
        m_pApp.reset();
        // The ended program's quit message must not stay in the queue, or the program started next
        // would find it and end its loop.
        MSG quit;
        PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
    // Opens the dialog from the menu, or from the tool bar's button; the
    // script works it.
    void FindItems(const std::function<void(quillbox::CSearchDlg&)>& script, bool fromToolBar = false)
    {
        // The script runs inside trigger() below, which returns after the dialog has closed, so
        // capturing these locals by reference is sound. The flag tells a dialog that opened from a
        // command that did nothing.
        bool ran = false;
        prompt.QueueDialogScript([&](CDialog& shown) {
            // The cast to a reference throws if some other dialog comes up. A failed ASSERT in a
            // script leaves just the script: the dialog still closes and the test goes on, marked
            // as failed.
            script(dynamic_cast<quillbox::CSearchDlg&>(shown));
            ran = true;
            return IDCANCEL;
        });
        ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_FIND_ITEMS));
        QAction* action = ActionOf(m_pWindow, quillbox::ID_SEARCH_FIND_ITEMS);
        if (fromToolBar) {
            auto* bar = m_pWindow->findChild<QToolBar*>();
            ASSERT_NE(bar, nullptr);
            // Cleared so that the menu's action cannot pass for a missing button.
            action = nullptr;
            // The button is known by the command ID in its data; an action without data gives 0.
            for (QAction* button : bar->actions())
                if (button->data().toUInt() == quillbox::ID_SEARCH_FIND_ITEMS)
                    action = button;
            ASSERT_NE(action, nullptr) << "Find Items is on the tool bar";
            EXPECT_FALSE(action->icon().isNull());
            EXPECT_TRUE(action->isEnabled());
        }
        action->trigger();
        EXPECT_TRUE(ran);
    }
    std::string CurrentCaption()
    {
        auto* item = dynamic_cast<CElement*>(m_pApp->GetMainFrame()->GetItemTree()->GetSelector().GetCurrentNode());
        // Empty if nothing is current or the current node is not a CElement.
        return item ? item->GetCaption() : std::string();
    }
    std::vector<std::string> Boxes() const { return hosttest::MessageBoxTexts(prompt); }

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    std::string m_sFile, m_sHit;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    // Taken anew by Start from the new program's frame; do not use it between Stop and Start.
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(SearchMenu, TheHitsAreListedOnTheMapAndThePickedOneBecomesCurrent)
{
    FindItems([&](quillbox::CSearchDlg& dialog) {
        dialog.SetDlgItemText(quillbox::CSearchDlg::kQueryId, "marigold");
        ASSERT_TRUE(dialog.Search());
        ASSERT_EQ(dialog.GetHits().size(), 1u);
        EXPECT_EQ(dialog.GetHits()[0].GetIDString(), m_sHit);
        CSearchMap& map = dialog.GetMap();
        // Both message queues are emptied before the map is read, so that work still waiting there
        // is done.
        wintypes::PumpMessages();
        QCoreApplication::processEvents();
        ASSERT_GE(map.GetSearchCount(), 4) << "the file's item and its three notes";
        EXPECT_EQ(map.GetSearched(), map.GetSearchCount());
        // The map must mark as many hits as the list holds, here one.
        int hits = 0;
        for (int i = 0; i < map.GetSearchCount(); ++i)
            hits += map.IsHit(i) ? 1 : 0;
        EXPECT_EQ(hits, 1);
        ASSERT_TRUE(dialog.GoToHit(0));
        EXPECT_EQ(CurrentCaption(), "Marigolds");
    }, true);
    // Checked again with the dialog closed: leaving it by Cancel does not take back the item
    // picked.
    EXPECT_EQ(CurrentCaption(), "Marigolds");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SearchMenu, ASavedSearchIsKeptAfterARestart)
{
    FindItems([&](quillbox::CSearchDlg& dialog) {
        dialog.SetDlgItemText(quillbox::CSearchDlg::kQueryId, "bulbs OR prune");
        // The query is saved without having been run.
        ASSERT_TRUE(dialog.SaveSearch("Garden work"));
        EXPECT_EQ(dialog.GetSavedNames(), std::vector<std::string>{"Garden work"});
    });
    // Read while the program still runs, so the search is written by then and not first at exit.
    EXPECT_NE(testsupport::ReadFile(qbxhost::GetMailSettingsPath()).find("Garden work"), std::string::npos);
    Stop();
    Start();
    FindItems([&](quillbox::CSearchDlg& dialog) {
        ASSERT_EQ(dialog.GetSavedNames(), std::vector<std::string>{"Garden work"});
        ASSERT_TRUE(dialog.UseSavedSearch(0));
        EXPECT_EQ(dialog.GetDlgItemText(quillbox::CSearchDlg::kQueryId), "bulbs OR prune");
        // UseSavedSearch also runs the query, as Search is not called here. "bulbs" finds Tulips
        // and "prune" finds Roses, whose text has "Prune", so there are two hits and case does not
        // matter.
        EXPECT_EQ(dialog.GetHits().size(), 2u);
        ASSERT_TRUE(dialog.DeleteSavedSearch(0));
        EXPECT_TRUE(dialog.GetSavedNames().empty());
    });
    // A second restart shows that the deletion is kept as well.
    Stop();
    Start();
    FindItems([&](quillbox::CSearchDlg& dialog) { EXPECT_TRUE(dialog.GetSavedNames().empty()); });
}

TEST_F(SearchMenu, AFilterShownNarrowsTheTreeUntilShowAllAlsoAfterARestart)
{
    // Goes through m_pApp at each call, so it still works after quitAndStart has replaced the
    // program.
    auto rows = [&] { return hosttest::SelectorRows(*m_pApp->GetMainFrame()->GetItemTree()); };
    auto shows = [&](const std::string& caption) {
        // Rows are indented by their depth, so "  Roses" is compared as "Roses". A row of spaces
        // alone is passed over, as substr would throw on npos.
        for (const std::string& row : rows())
            if (row.find_first_not_of(' ') != std::string::npos && row.substr(row.find_first_not_of(' ')) == caption)
                return true;
        return false;
    };
    ASSERT_TRUE(shows("Roses") && shows("Marigolds") && shows("Tulips"));
    EXPECT_FALSE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_SHOW_ALL)) << "nothing to show all of";
    // The unfiltered rows, which must come back exactly, order and indentation included, after
    // Show All.
    const std::vector<std::string> whole = rows();
    // As a user quits: the open data file keeps what the Selector shows.
    auto quitAndStart = [&] {
        // The exit command is put off until exec runs its loop, which that command then ends with
        // code 0. Stop alone would skip the quitting a user does from the menu.
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        Stop();
        Start();
    };

    FindItems([&](quillbox::CSearchDlg& dialog) {
        EXPECT_FALSE(dialog.GetDlgItem(quillbox::CSearchDlg::kFilterId)->IsWindowEnabled()) << "before a search";
        dialog.SetDlgItemText(quillbox::CSearchDlg::kQueryId, "zinnia");
        // A query that parses returns true even with no hits; the last test shows false for one
        // that does not parse.
        ASSERT_TRUE(dialog.Search());
        EXPECT_FALSE(dialog.GetDlgItem(quillbox::CSearchDlg::kFilterId)->IsWindowEnabled()) << "nothing found";
        // Refused by the method itself too, not just by the disabled button.
        EXPECT_FALSE(dialog.ShowAsFilter());
        dialog.SetDlgItemText(quillbox::CSearchDlg::kQueryId, "marigold");
        ASSERT_TRUE(dialog.Search());
        EXPECT_TRUE(dialog.GetDlgItem(quillbox::CSearchDlg::kFilterId)->IsWindowEnabled());
        EXPECT_TRUE(dialog.ShowAsFilter());
    });
    QCoreApplication::processEvents();
    // The hit with the items above it, the other notes gone.
    EXPECT_EQ(rows().size(), whole.size() - 2);
    EXPECT_TRUE(shows("Marigolds"));
    EXPECT_FALSE(shows("Roses") || shows("Tulips"));
    EXPECT_EQ(CurrentCaption(), "Marigolds");
    // The command is enabled while a filter is on, also after a restart, and disabled otherwise.
    ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_SHOW_ALL));

    quitAndStart();
    EXPECT_TRUE(shows("Marigolds")) << "the filter stays on over a restart";
    EXPECT_FALSE(shows("Roses") || shows("Tulips"));
    EXPECT_EQ(CurrentCaption(), "Marigolds");
    ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_SHOW_ALL));
    ActionOf(m_pWindow, quillbox::ID_SEARCH_SHOW_ALL)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), whole);
    EXPECT_EQ(CurrentCaption(), "Marigolds") << "the current item is kept";
    EXPECT_FALSE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_SHOW_ALL));

    quitAndStart();
    EXPECT_EQ(rows(), whole) << "switched off stays off";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SearchMenu, AQueryThatDoesNotParseIsToldAndFindsNothing)
{
    FindItems([&](quillbox::CSearchDlg& dialog) {
        // AND lacks its right-hand side.
        dialog.SetDlgItemText(quillbox::CSearchDlg::kQueryId, "roses AND");
        EXPECT_FALSE(dialog.Search());
        EXPECT_TRUE(dialog.GetHits().empty());
    });
    // A fatal check, because the next line reads the first box. The test compares only the
    // beginning of the text, leaving the parser's own words free to change.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("The query does not parse: ", 0), 0u) << Boxes()[0];
}

}  // namespace
