// Every entry of the frame's menus and of the Selector's right-click menu
// has its text: a string that is missing from the resources is a failure
// here, never a blank entry on screen.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tree/Element.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "plaintools/ProgramFolders.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "selector/SelectorWidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <memory>
#include <string>
#include <vector>

namespace {

// The entries without text under a menu, as "Menu > Sub > #id"; a row that
// is a widget of its own (the colour grid) shows no text.
void Blanks(const QMenu& menu, const std::string& path, std::vector<std::string>& out)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        const std::string text = action->text().toStdString();
        const std::string here = path + " > " + (text.empty() ? "#" + std::to_string(action->data().toUInt()) : text);
        if (text.empty())
            out.push_back(here);
        if (action->menu()) {
            // A submenu fills its rows when it is about to show.
            emit action->menu()->aboutToShow();
            Blanks(*action->menu(), here, out);
        }
    }
}

// The texts of the commands from first to first + count - 1, found anywhere
// under the menu.
void TextsOf(const QMenu& menu, UINT first, std::vector<std::string>& texts)
{
    for (QAction* action : menu.actions()) {
        const UINT id = action->data().toUInt();
        if (id >= first && id < first + texts.size())
            texts[id - first] = action->text().toStdString();
        if (action->menu())
            TextsOf(*action->menu(), first, texts);
    }
}
std::vector<std::string> TextsOf(const QMenu& menu, UINT first, UINT count)
{
    std::vector<std::string> texts(count);
    TextsOf(menu, first, texts);
    return texts;
}

TEST(MenuTexts, EveryEntryOfTheFramesMenusHasItsText)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    ASSERT_EQ(MakeDataFile(qbxhost::GetDefaultDataFile()).rfind("0:", 0), 0u);
    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    auto app = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
    ASSERT_TRUE(app->InitInstance());
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*app->GetMainFrame()));
    ASSERT_NE(window, nullptr);
    window->show();
    QCoreApplication::processEvents();
    std::vector<std::string> blanks;
    std::vector<std::string> editLevels;
    int entries = 0;
    for (QAction* top : window->menuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        EXPECT_FALSE(top->text().isEmpty());
        // Opening a menu brings its rows up to date, as the user sees them.
        emit top->menu()->aboutToShow();
        entries += static_cast<int>(top->menu()->actions().size());
        Blanks(*top->menu(), top->text().toStdString(), blanks);
        if (top->text().remove('&') == "Edit")
            editLevels = TextsOf(*top->menu(), 40405, 4);
    }
    EXPECT_EQ(editLevels, (std::vector<std::string>{"&None", "&1", "&2", "&3"}));
    EXPECT_GT(entries, 50) << "the frame's menus";
    EXPECT_EQ(blanks, std::vector<std::string>{});

    // A right click on a note: the popup, its to-do levels among them.
    CQBX& document = app->GetDataFile()->GetDocument();
    auto* note = dynamic_cast<CElement*>(document.CreateNode(NT_NOTE, true));
    ASSERT_NE(note, nullptr);
    note->SetCaption("Seeds");
    app->GetDataFile()->GetFileItem()->AddNode(note);
    window->resize(800, 500);
    QCoreApplication::processEvents();
    CSelectorWidget* tree = app->GetMainFrame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    blanks.clear();
    int popupEntries = 0;
    std::vector<std::string> popupLevels;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        popupEntries = static_cast<int>(menu->actions().size());
        Blanks(*menu, "Selector", blanks);
        popupLevels = TextsOf(*menu, 40405, 4);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    const QPoint at(tree->GetCaptionLeft(1) + 5, tree->GetRowRect(1).center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
    QTest::qWait(50);
    EXPECT_GT(popupEntries, 10) << "the Selector's popup was shown";
    EXPECT_EQ(blanks, std::vector<std::string>{});
    EXPECT_EQ(popupLevels, editLevels) << "the to-do levels read as in the Edit menu";
    app->ExitInstance();
    app.reset();
    MSG quit;
    PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace
