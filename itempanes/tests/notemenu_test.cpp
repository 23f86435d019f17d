// The note window's context menu without a screen: which of the host's
// editor menu it keeps by what stands at the caret and by the note's state,
// the editor's own commands put in front, and where the commands picked in
// it go.
#include "itempanes/tests/note_fixture.h"

#include "plaintools/StringResources.h"
#include "platform/ter/tests/testimages.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using namespace itempanes_test;

namespace {

// The to-do levels' names, as the host has them (wintools' strings from
// IDS_TODO_LEVEL_FIRST).
const SStringResource kLevelNames[] = {{659, "None"}, {660, "Low"}, {661, "Normal"}, {662, "High"}};
const CStringTable g_levelNames(kLevelNames);

// Enough of the host's editor menu to see each rule work; its items the
// host's own (host/quillbox).
HMODULE RegisterEditorMenu()
{
    static const HMODULE registered = [] {
        HMODULE module = RegisterModule("notemenu-test.dll");
        RegisterMenuTemplate(module, MAKEINTRESOURCE(CNoteTxWnd::IDR_EDITOR_MENU),
                             {{"Editor",
                               0,
                               MF_POPUP,
                               {{"Cut", 57635},
                                {"Copy", 57634},
                                {"Paste", 57637},
                                {"", 0, MF_SEPARATOR},
                                {"Make Hyperlink...", 40478},
                                {"Edit Hyperlink...", 40479},
                                {"Open Hyperlink", 40489},
                                {"Add to Address Book", 40488},
                                {"", 0, MF_SEPARATOR},
                                {"Open Attachment", 40481},
                                {"Save Attachment As...", 40482},
                                {"View as Image", 40460},
                                {"View as Thumbnail", 40461},
                                {"", 0, MF_SEPARATOR},
                                {"Text Colour", 42779},
                                {"", 0, MF_SEPARATOR},
                                {"To-Do Level", 0, MF_POPUP, {{"Levels", 40411}}},
                                {"Check Mark", 40054},
                                {"Hot Spot", 40212},
                                {"Tickler...", 40002},
                                {"Read Only", 42960},
                                {"Pen", 0, MF_POPUP, {{"Ink", 40484}}},
                                {"Pen Options", 40487},
                                {"Bookmark", 40013}}}});
        return module;
    }();
    return registered;
}

// Every command of a menu and of its submenus.
void Commands(HMENU menu, std::set<UINT>& ids)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            Commands(sub, ids);
        else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1))
            ids.insert(id);
    }
}

// The items of a menu's top level: "id", "-" for a separator, "[" for a
// submenu.
std::string Top(HMENU menu)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (!out.empty())
            out += ' ';
        if (GetSubMenu(menu, i))
            out += '[';
        else if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
            out += '-';
        else
            out += std::to_string(GetMenuItemID(menu, i));
    }
    return out;
}

struct MenuCase {
    const char* name;
    const char* text;
    long from, to;       // the selection; the caret alone when equal
    bool readOnly;
    std::set<UINT> ids;  // all the commands the menu holds
    const char* linkText;   // the text 40478 shows
};

class NoteContextMenu : public NoteFixture, public ::testing::WithParamInterface<MenuCase> {
protected:
    // The menu is searched in the test's module first, before another
    // test's menu of the same number.
    void SetUp() override
    {
        m_hPreviousResources = AfxGetResourceHandle();
        AfxSetResourceHandle(RegisterEditorMenu());
    }
    void TearDown() override { AfxSetResourceHandle(m_hPreviousResources); }
    HINSTANCE m_hPreviousResources = nullptr;
};

// The to-do levels that take the placeholder's place.
const std::set<UINT> kLevels{42783, 42784, 42785, 42786};

std::set<UINT> With(std::set<UINT> ids, const std::set<UINT>& more)
{
    ids.insert(more.begin(), more.end());
    return ids;
}

TEST_P(NoteContextMenu, KeepsWhatTheCaretAndTheNoteAllow)
{
    const MenuCase& row = GetParam();
    m_pFirst->SetReadOnly(row.readOnly);
    Open(row.text);
    TerGetEditor(m_hTer)->Select(static_cast<std::size_t>(row.from), static_cast<std::size_t>(row.to));
    CMenu menu;
    ASSERT_TRUE(m_Wnd.CreatePopupMenu(menu));
    std::set<UINT> ids;
    Commands(menu.m_hMenu, ids);
    EXPECT_EQ(ids, row.ids);
    if (ids.count(40478)) {
        EXPECT_EQ(GetMenuText(menu.m_hMenu, 40478, MF_BYCOMMAND), row.linkText);
    }
    // No separator opens or closes the menu, none follows another.
    const std::string top = Top(menu.m_hMenu);
    EXPECT_NE(top.front(), '-') << top;
    EXPECT_NE(top.back(), '-') << top;
    EXPECT_EQ(top.find("- -"), std::string::npos) << top;
}

INSTANTIATE_TEST_SUITE_P(
    Situations, NoteContextMenu,
    ::testing::Values(
        MenuCase{"caretInText", "one two", 2, 2, false,
                 With({57635, 57634, 57637, 40478, 42779, 40054, 40212, 40002, 42960}, kLevels), "Insert hyperlink..."},
        MenuCase{"selectionInALine", "one two", 0, 3, false,
                 With({57635, 57634, 57637, 40478, 42779, 40054, 40212, 40002, 42960}, kLevels), "Make Hyperlink..."},
        MenuCase{"selectionOverLines", "one\ntwo", 0, 6, false,
                 With({57635, 57634, 57637, 40478, 42779, 40054, 40212, 40002, 42960}, kLevels), "Insert hyperlink..."},
        MenuCase{"onAWebAddress", "see https://example.org/x now", 8, 8, false,
                 With({57635, 57634, 57637, 40478, 40479, 40489, 42779, 40054, 40212, 40002, 42960}, kLevels),
                 "Insert hyperlink..."},
        MenuCase{"onAMailAddress", "write to bob@example.org soon", 12, 12, false,
                 With({57635, 57634, 57637, 40478, 40479, 40489, 40488, 42779, 40054, 40212, 40002, 42960}, kLevels),
                 "Insert hyperlink..."},
        // Read-only: no cutting, pasting, links to make or edit, formatting or
        // to-do; copying, opening a link and the read-only switch stay.
        MenuCase{"readOnlyOnAMailAddress", "write to bob@example.org soon", 12, 12, true,
                 {57634, 40489, 40488, 42960}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteContextMenu, APictureWithAFileOffersItsCommands)
{
    Open("");
    const std::string png = m_sRoot + "/dot.png";
    testsupport::WriteFile(png, testimages::MakePng(4, 4, 255, 0, 0));
    ASSERT_NO_THROW(m_Wnd.InsertAttachment(png, 2));
    TerSetCaretPos(m_hTer, 0);
    CMenu menu;
    ASSERT_TRUE(m_Wnd.CreatePopupMenu(menu));
    std::set<UINT> ids;
    Commands(menu.m_hMenu, ids);
    for (UINT id : {40481u, 40482u, 40460u, 40461u})
        EXPECT_TRUE(ids.count(id)) << id;

    // Save Attachment As copies its file where the user says, over a file
    // there; a cancel copies nothing.
    ui::CScopedHeadlessFileDialog dialog;
    const std::string saved = m_sRoot + "/saved.png";
    testsupport::WriteFile(saved, "old");
    dialog.QueueAnswer(ui::FileDialogAnswer{{saved}});
    m_Wnd.SendMessage(WM_COMMAND, CNoteTxWnd::ID_SAVE_ATTACHMENT_AS, 0);
    EXPECT_EQ(testsupport::ReadFile(saved), testimages::MakePng(4, 4, 255, 0, 0));
    ASSERT_EQ(dialog.GetRecords().size(), 1u);
    EXPECT_EQ(dialog.GetRecords()[0].fileName, "dot.png");
    const std::string other = m_sRoot + "/other.png";
    dialog.QueueAnswer(std::nullopt);
    m_Wnd.SendMessage(WM_COMMAND, CNoteTxWnd::ID_SAVE_ATTACHMENT_AS, 0);
    EXPECT_FALSE(std::filesystem::exists(other));

    // Shown as the file's icon, it cannot be a thumbnail.
    m_Wnd.OnViewAsImage();
    TerSetCaretPos(m_hTer, 0);
    CMenu icon;
    ASSERT_TRUE(m_Wnd.CreatePopupMenu(icon));
    ids.clear();
    Commands(icon.m_hMenu, ids);
    EXPECT_TRUE(ids.count(40460));
    EXPECT_FALSE(ids.count(40461));
}

TEST_F(NoteContextMenu, TheEditorsOwnCommandsComeFirst)
{
    Open("one two");
    CMenu menu;
    ASSERT_TRUE(m_Wnd.BuildContextMenu(menu, MAKELPARAM(3, 3)));
    const std::string top = Top(menu.m_hMenu);
    EXPECT_EQ(top.rfind("1500 1501 - 1504 - 57635 57634 57637 ", 0), 0u) << top;
    EXPECT_EQ(GetMenuText(menu.m_hMenu, 1504, MF_BYCOMMAND), "Select Para&graph");
    EXPECT_TRUE(GetMenuState(menu.m_hMenu, 1500, MF_BYCOMMAND) & MF_GRAYED) << "nothing to undo yet";
}

TEST_F(NoteContextMenu, APickedCommandGoesToTheEditorTheWindowOrTheMainWindow)
{
    Open("one two\nthree");
    TerSetCaretPos(m_hTer, 1);
    // The editor's own: the caret's paragraph selected.
    m_Wnd.SendMessage(WM_COMMAND, 1504, 0);
    EXPECT_EQ(m_Wnd.GetSelectedText(), "one two");
    // What neither the window nor its editor takes (the item's check mark)
    // goes the main window's road; the editor's own does not.
    m_Main.m_commands.clear();
    m_Wnd.SendMessage(WM_COMMAND, 40054, 0);
    m_Wnd.SendMessage(WM_COMMAND, 1504, 0);
    EXPECT_EQ(m_Main.m_commands, (std::vector<UINT>{40054}));
}

}  // namespace
