// The Edit menu's Find and Replace and Spelling in the desktop program,
// offscreen on the default data file with two notes made by qbx: the
// dialog works on the note the Selector made current, its replacements
// reach the data file for qbx in a fresh process, and the spell check puts
// the correction dialog's word in place of a misspelled one.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/search/SearchFind.h"
#include "host/common/HostOptions.h"
#include "host/quillbox/EditFindCommands.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/quillbox/ReplaceInItems.h"
#include "host/tests/desktoptest.h"
#include "host/tests/hostprocess.h"
#include "host/tests/selectorrows.h"
#include "itempanes/FindReplaceDlg.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "platform/gdi/gdi.h"
#include "platform/spell32/spell32.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "widgetkit/SpellCorrectionDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::ActionOf;

class QuillboxFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gdi::EnsureGuiApplication());
        m_sFile = qbxhost::GetDefaultDataFile();
        ASSERT_EQ(MakeDataFile(m_sFile).rfind("0:", 0), 0u);
        m_ids = {AddNoteByQbx(m_sFile, "First", "alpha beta gamma beta"),
                 AddNoteByQbx(m_sFile, "Second", "one beta two; a speling mistake")};
        ASSERT_FALSE(m_ids[0].empty() || m_ids[1].empty());
        m_pApp = std::make_unique<quillbox::CQuillboxApp>(quillbox::StartOptions{false});
        ASSERT_TRUE(m_pApp->InitInstance());
        m_pWindow = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pApp->GetMainFrame()));
        ASSERT_NE(m_pWindow, nullptr);
        m_pWindow->resize(1000, 640);
        m_pWindow->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (!m_pWindow)
            return;
        QTimer::singleShot(0, m_pWindow, [this] { ActionOf(m_pWindow, ID_APP_EXIT)->trigger(); });
        EXPECT_EQ(QApplication::exec(), 0);
        m_pApp->ExitInstance();
    }

    CSelectorWidget& Tree() { return *m_pApp->GetMainFrame()->GetItemTree(); }
    void Pick(int row) { hosttest::PickRow(Tree(), row); }
    CNoteTxWnd* Note()
    {
        CNode* node = Tree().GetSelector().GetCurrentNode();
        return node ? dynamic_cast<CNoteTxWnd*>(m_pApp->GetMainFrame()->GetItemPane()->GetFrame().GetElementWnd(*node))
                    : nullptr;
    }
    std::string Text(CNoteTxWnd& note)
    {
        return TerGetEditor(note.GetEditorWnd()->GetTerWindow())->GetDocument().GetPlainText();
    }
    // As opening the Edit menu does: its rows' states are brought up to date.
    void OpenEditMenu()
    {
        for (QMenu* menu : m_pWindow->findChildren<QMenu*>())
            if (menu->title().remove('&') == "Edit")
                Q_EMIT menu->aboutToShow();
    }
    bool Enabled(UINT id)
    {
        QAction* action = ActionOf(m_pWindow, id);
        if (!action)
            return false;
        OpenEditMenu();
        return action->isEnabled();
    }
    void Trigger(UINT id)
    {
        QAction* action = ActionOf(m_pWindow, id);
        ASSERT_NE(action, nullptr);
        OpenEditMenu();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QCoreApplication::processEvents();
    }
    // Runs Find and Replace from the menu: the script fills and presses.
    void FindAndReplace(const std::string& find, const std::string& replace,
                        const std::function<void(CFindReplaceDlg&)>& script)
    {
        prompt.QueueDialogScript([&](CDialog& shown) {
            auto& dialog = dynamic_cast<CFindReplaceDlg&>(shown);
            dialog.SetDlgItemText(CFindReplaceDlg::kFindWhatId, find.c_str());
            dialog.SetDlgItemText(CFindReplaceDlg::kReplaceWithId, replace.c_str());
            script(dialog);
            return IDCANCEL;
        });
        Trigger(quillbox::ID_EDIT_FIND_REPLACE);
    }

    uiqt::CQtFace face;
    ui::CScopedHeadlessPrompt prompt;
    std::string m_sFile;
    std::vector<std::string> m_ids;
    std::unique_ptr<quillbox::CQuillboxApp> m_pApp;
    QMainWindow* m_pWindow = nullptr;
};

TEST_F(QuillboxFind, FindAndReplaceWorksOnTheCurrentNoteAndItsChangesAreSaved)
{
    Pick(1);
    CNoteTxWnd* first = Note();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetEditorWnd(), nullptr);
    FindAndReplace("beta", "BETA", [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(first->GetEditorWnd()->GetSelectedText(), "beta");
        EXPECT_TRUE(dialog.OnReplaceAll());
        EXPECT_EQ(dialog.GetStatus(), "2 replacements made.");
        EXPECT_FALSE(dialog.OnFindNext());
        EXPECT_EQ(dialog.GetStatus(), "Cannot find \"beta\".");
    });
    EXPECT_EQ(Text(*first), "alpha BETA gamma BETA");
    // One step of undo takes both back; the next Replace All puts them again.
    ASSERT_TRUE(TerGetEditor(first->GetEditorWnd()->GetTerWindow())->Undo());
    EXPECT_EQ(Text(*first), "alpha beta gamma beta");
    FindAndReplace("beta", "BETA", [&](CFindReplaceDlg& dialog) { EXPECT_TRUE(dialog.OnReplaceAll()); });
    EXPECT_EQ(Text(*first), "alpha BETA gamma BETA");

    // The other note: the dialog now searches it, and only it.
    Pick(2);
    CNoteTxWnd* second = Note();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->GetNode(), Tree().GetSelector().GetCurrentNode());
    FindAndReplace("beta", "", [&](CFindReplaceDlg& dialog) {
        EXPECT_TRUE(dialog.OnFindNext());
        EXPECT_EQ(second->GetEditorWnd()->GetSelectedText(), "beta");
        EXPECT_FALSE(dialog.OnFindNext());
    });
    EXPECT_EQ(Text(*second), "one beta two; a speling mistake");

    // The replacements are in the file once the program quit.
    TearDown();
    m_pWindow = nullptr;
    const std::string shown = RunProgram({QBX_PROGRAM, "show", m_sFile, m_ids[0]});
    EXPECT_EQ(shown, "0:First\nalpha BETA gamma BETA\n");
}

TEST_F(QuillboxFind, SpellingPutsTheCorrectionInPlaceOfTheMisspelledWord)
{
    if (SpellGetMainDictionary().empty())
        GTEST_SKIP() << "hunspell-en-us is not installed";
    Pick(2);
    CNoteTxWnd* note = Note();
    ASSERT_NE(note, nullptr);
    std::vector<std::string> asked;
    prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& correction = dynamic_cast<CSpellCorrectionDlg&>(dialog);
        asked.push_back(correction.GetWord());
        dialog.SetDlgItemText(CSpellCorrectionDlg::kChangeToId, "spelling");
        return IDOK;
    });
    Trigger(quillbox::ID_EDIT_SPELLING);
    EXPECT_EQ(asked, (std::vector<std::string>{"speling"}));
    EXPECT_EQ(Text(*note), "one beta two; a spelling mistake");
}

TEST_F(QuillboxFind, CommandsOffWithoutANote)
{
    Pick(0);   // the file's root: no note window is active
    QCoreApplication::processEvents();
    EXPECT_FALSE(Enabled(quillbox::ID_EDIT_FIND_REPLACE));
    EXPECT_FALSE(Enabled(quillbox::ID_EDIT_SPELLING));
    Pick(1);
    EXPECT_TRUE(Enabled(quillbox::ID_EDIT_FIND_REPLACE));
    EXPECT_TRUE(Enabled(quillbox::ID_EDIT_SPELLING));
}

// The walk of Find through the items asks the program to show each hit:
// a hit in a note's text makes it current and selects the term in its
// window, a hit in a caption makes the item current, and a replace in a
// caption that asks replaces only on Yes.
TEST_F(QuillboxFind, TheWalkThroughTheItemsShowsItsHitsInTheProgram)
{
    CElement* root = m_pApp->GetDataFile()->GetFileItem();
    auto term = [](const char* text) {
        CSearchSubKey key;
        key.CreateTextSubKey(text, false, false, true, true);
        return key;
    };
    auto current = [this]() -> std::string {
        auto* item = dynamic_cast<CElement*>(Tree().GetSelector().GetCurrentNode());
        return item ? item->GetCaption() : "<none>";
    };

    CSearchFind inText(term("gamma"));
    ASSERT_TRUE(root->Find(nullptr, inText));
    EXPECT_TRUE(inText.m_bFound);
    EXPECT_EQ(current(), "First");
    ASSERT_NE(Note(), nullptr);
    EXPECT_EQ(Note()->GetEditorWnd()->GetSelectedText(), "gamma");

    CSearchFind inCaption(term("Second"));
    ASSERT_TRUE(root->Find(nullptr, inCaption));
    EXPECT_EQ(current(), "Second");

    CSearchFind nowhere(term("delta"));
    EXPECT_FALSE(root->Find(nullptr, nowhere));

    auto* second = dynamic_cast<CElement*>(Tree().GetSelector().GetCurrentNode());
    ASSERT_NE(second, nullptr);
    // "Sec" by "2nd " with the question answered by the button: the count.
    auto replaceAnswering = [&](UINT button) {
        CSearchFind replace(term("Sec"));
        replace.m_nReplaceMode = 3;
        replace.m_sReplacement = "2nd ";
        prompt.QueuePress(button);
        EXPECT_FALSE(second->ReplaceInCaption(replace));
        return replace.m_nReplaceCount;
    };
    EXPECT_EQ(replaceAnswering(IDCANCEL), 0);
    EXPECT_EQ(second->GetCaption(), "Second");
    EXPECT_EQ(replaceAnswering(IDYES), 1);
    EXPECT_EQ(second->GetCaption(), "2nd ond");
}

// Search > Replace in Items...: every hit in the captions and note texts
// of the file and nothing else (letter case counts, a read-only item stays
// as it is), an open note's window shows its new text, the file holds it
// for a fresh qbx, and one undo takes the whole replace back.
TEST_F(QuillboxFind, ReplaceInItemsChangesExactlyTheHitsAsOneUndoStep)
{
    CElement* root = m_pApp->GetDataFile()->GetFileItem();
    auto add = [&](const char* caption, const char* text) {
        auto* note = dynamic_cast<CNoteNode*>(m_pApp->GetDataFile()->GetDocument().CreateNode(NT_NOTE, true));
        note->SetCaption(caption);
        note->SetText(text);
        root->AddNode(note);
        return note;
    };
    const std::string plan = add("beta plan", "nothing to see")->GetID().GetIDString();
    const std::string upper = add("Beta Upper", "Beta only, BETA too")->GetID().GetIDString();
    CElement* locked = add("Locked", "beta kept");
    ASSERT_TRUE(locked->SetReadOnly(true));
    std::string error;
    ASSERT_TRUE(m_pApp->SaveDataFile(error)) << error;
    Pick(1);
    ASSERT_NE(Note(), nullptr);

    auto show = [this](const std::string& id) { return RunProgram({QBX_PROGRAM, "show", m_sFile, id}); };
    auto replace = [&](const char* find, const char* by) {
        prompt.QueueDialogScript([&](CDialog& dialog) {
            dialog.SetDlgItemText(quillbox::CReplaceInItemsDlg::kFindId, find);
            dialog.SetDlgItemText(quillbox::CReplaceInItemsDlg::kReplaceId, by);
            if (QWidget* face = uiqt::GetWidget(dialog)) {
                face->show();
                QCoreApplication::processEvents();
                hosttest::SaveScreenshot(*face, QBX_SCREENSHOT_DIR, "replace_in_items.png");
            }
            return IDOK;
        });
        ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_SEARCH_REPLACE_ITEMS));
        ActionOf(m_pWindow, quillbox::ID_SEARCH_REPLACE_ITEMS)->trigger();
        QCoreApplication::processEvents();
    };
    replace("beta", "delta");
    std::vector<std::string> boxes = hosttest::MessageBoxTexts(prompt);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "4 replacements made in 3 items. 1 read-only item holds it and was left as it is.");
    ASSERT_NE(Note(), nullptr);
    EXPECT_EQ(Text(*Note()), "alpha delta gamma delta") << "the open window shows the new text";

    const struct {
        const std::string& id;
        const char* shown;
    } after[] = {{m_ids[0], "0:First\nalpha delta gamma delta\n"},
                 {m_ids[1], "0:Second\none delta two; a speling mistake\n"},
                 {plan, "0:delta plan\nnothing to see\n"},
                 {upper, "0:Beta Upper\nBeta only, BETA too\n"},
                 {locked->GetID().GetIDString(), "0:Locked\nbeta kept\n"}};
    for (const auto& row : after)
        EXPECT_EQ(show(row.id), row.shown);

    // One undo step takes every replacement back, and the file has it.
    ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_EDIT_UNDO));
    ActionOf(m_pWindow, quillbox::ID_EDIT_UNDO)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(show(m_ids[0]), "0:First\nalpha beta gamma beta\n");
    EXPECT_EQ(show(m_ids[1]), "0:Second\none beta two; a speling mistake\n");
    EXPECT_EQ(show(plan), "0:beta plan\nnothing to see\n");
    ASSERT_NE(Note(), nullptr);
    EXPECT_EQ(Text(*Note()), "alpha beta gamma beta");

    // A text found nowhere changes nothing and adds no undo step.
    const std::string undoText = ActionOf(m_pWindow, quillbox::ID_EDIT_UNDO)->text().toStdString();
    replace("epsilon", "zeta");
    boxes = hosttest::MessageBoxTexts(prompt);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Cannot find \"epsilon\" in the items.");
    hosttest::IsCommandEnabled(m_pWindow, quillbox::ID_EDIT_UNDO);
    EXPECT_EQ(ActionOf(m_pWindow, quillbox::ID_EDIT_UNDO)->text().toStdString(), undoText);
}

}  // namespace
