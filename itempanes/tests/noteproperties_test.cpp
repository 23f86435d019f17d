// The note window's attach and insert-picture commands through the file
// query, and the property commands it hands to the host as the host's own.
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/filedialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// Each test drives one note window over the item m_pFirst. Commands go in through OnCmdMsg, queued
// answers stand in for the file query, and m_Main records the commands and saves that reach the
// main window.
class NoteProperties : public WindowFixture {
protected:
    void SetUp() override { ASSERT_TRUE(Make(m_wnd, m_pFirst)); }
    // The result says only that the window took the command, not that anything changed: a
    // cancelled file query and a table refused inside a table both give TRUE.
    BOOL Command(UINT id) { return m_wnd.OnCmdMsg(id, 0, nullptr, nullptr); }
    // The command's state as a menu would show it.
    CommandState State(UINT id)
    {
        CCmdUI ui;
        ui.Reset(id);
        ui.DoUpdate(&m_wnd, FALSE);
        return ui.GetState();
    }
    // The content names its file, and a second call with the same name overwrites the first.
    std::string Source(const std::string& name)
    {
        std::filesystem::create_directories(m_sRoot + "/source");
        const std::string path = m_sRoot + "/source/" + name;
        testsupport::WriteFile(path, "bytes of " + name);
        return path;
    }
    // Typing in the note: its editor has the focus.
    void Focus()
    {
        // The attach and picture commands open the file query only while the editor has the focus;
        // without it they go to the host. A failed ASSERT here leaves just this helper, and the
        // test body still goes on.
        ASSERT_TRUE(m_wnd.EnterEditMode(0));
        m_wnd.GetEditorWnd()->SetFocus();
        ASSERT_TRUE(m_wnd.IsFocused());
    }
    std::vector<std::string> AttachedNames() const
    {
        // Sorting by text position makes the result the order in which a reader meets the files,
        // whatever order the attachment list keeps. Files at the same position would fall back to
        // name order.
        std::vector<std::pair<long, std::string>> placed;
        CTXAttachments& list = m_pFirst->GetAttachments();
        for (int i = 0; i < list.Count(); ++i)
            placed.emplace_back(list[i]->GetAbsTextPosition(), list[i]->GetFileName());
        std::sort(placed.begin(), placed.end());
        std::vector<std::string> names;
        for (const auto& entry : placed)
            names.push_back(entry.second);
        return names;
    }

    // Declared before the window, so it is constructed first and destroyed last: a query from the
    // window finds the headless dialog throughout the window's life.
    ui::CScopedHeadlessFileDialog m_Files;
    CNoteTxWnd m_wnd;
};

// One command of the note window and the single host command expected in its place.
struct RelayRow {
    const char* name;
    UINT id;
    UINT hostCommand;
};

class PropertyRelay : public NoteProperties, public ::testing::WithParamInterface<RelayRow> {};

// The main window must get exactly one command, and the static lookup must name the same one:
// 42783 has to arrive as 40405, with nothing before or after it.
TEST_P(PropertyRelay, SendsTheHostsCommandToTheMainWindow)
{
    EXPECT_TRUE(Command(GetParam().id));
    EXPECT_EQ(m_Main.m_commands, std::vector<UINT>{GetParam().hostCommand});
    EXPECT_EQ(CNoteTxWnd::GetPropertyHostCommand(GetParam().id), GetParam().hostCommand);
}

// The four to-do levels map in step, 42783 to 42786 onto 40405 to 40408. The other pairs share no
// offset, so each is spelled out.
INSTANTIATE_TEST_SUITE_P(Rows, PropertyRelay,
                         ::testing::Values(RelayRow{"todoNone", 42783, 40405}, RelayRow{"todo1", 42784, 40406},
                                           RelayRow{"todo2", 42785, 40407}, RelayRow{"todo3", 42786, 40408},
                                           RelayRow{"checkMark", 42787, 40054}, RelayRow{"hotSpot", 42788, 40212},
                                           RelayRow{"pinUp", 42789, 42959}, RelayRow{"hosts42790", 42790, 40097},
                                           RelayRow{"properties", 42791, 40450}, RelayRow{"readOnly", 42793, 42960},
                                           RelayRow{"tickler", 42794, 40002}, RelayRow{"hosts42795", 42795, 40360},
                                           RelayRow{"encrypt", 42953, 40137}, RelayRow{"decrypt", 42954, 40084}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteProperties, OtherIdsAreNoPropertyCommands)
{
    // 42792 is a gap between two mapped ids, and 40405 is itself a result of the mapping, which
    // must not be mapped again. Zero means no host command.
    EXPECT_EQ(CNoteTxWnd::GetPropertyHostCommand(42792), 0u);
    EXPECT_EQ(CNoteTxWnd::GetPropertyHostCommand(40405), 0u);
    EXPECT_FALSE(Command(42792));
    EXPECT_TRUE(m_Main.m_commands.empty());
}

TEST_F(NoteProperties, TheStatesFollowTheItem)
{
    // The menu id is 42783 plus the level, so level 2 checks 42785, while 42784 stays unchecked
    // but can still be picked.
    m_pFirst->SetTodoLevel(2);
    EXPECT_EQ(State(42785).check, 1);
    EXPECT_EQ(State(42784).check, 0);
    EXPECT_TRUE(State(42784).enabled);
    EXPECT_EQ(State(CNoteTxWnd::ID_SET_CHECK_MARK).check, 0);
    m_pFirst->SetCheckMark(true);
    EXPECT_EQ(State(CNoteTxWnd::ID_SET_CHECK_MARK).check, 1);
    // Under the file item, an element: it may be a hot spot.
    EXPECT_TRUE(State(CNoteTxWnd::ID_SET_HOT_SPOT).enabled);
    EXPECT_EQ(State(CNoteTxWnd::ID_SET_PIN_UP).check, 0);
    EXPECT_TRUE(State(CNoteTxWnd::ID_SET_PIN_UP).enabled);
    // Empty text: nothing to encrypt or decrypt.
    EXPECT_FALSE(State(CNoteTxWnd::ID_ENCRYPT).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_DECRYPT).enabled);
    Load(*m_wnd.GetEditorWnd(), "plain words");
    EXPECT_TRUE(State(CNoteTxWnd::ID_ENCRYPT).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_DECRYPT).enabled);
    // With text present just one of the two commands is enabled, and the armour lines of a PGP
    // message turn the choice from encrypting to decrypting.
    Load(*m_wnd.GetEditorWnd(), "-----BEGIN PGP MESSAGE-----\r\n\r\nhQEMA\r\n-----END PGP MESSAGE-----");
    EXPECT_FALSE(State(CNoteTxWnd::ID_ENCRYPT).enabled);
    EXPECT_TRUE(State(CNoteTxWnd::ID_DECRYPT).enabled);
    // Read-only by its own flag: checked; nothing to attach, pin or crypt.
    m_pFirst->SetReadOnly(true);
    m_wnd.OnReadOnlyChanged();
    EXPECT_EQ(State(CNoteTxWnd::ID_SET_READ_ONLY).check, 1);
    EXPECT_FALSE(State(CNoteTxWnd::ID_ATTACH_FILES).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_SET_PIN_UP).enabled);
    // The text is still the PGP message that enabled decrypting above, so only the read-only flag
    // can have disabled it here.
    EXPECT_FALSE(State(CNoteTxWnd::ID_DECRYPT).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_SET_TICKLER).enabled);
}

TEST_F(NoteProperties, AttachingPutsThePickedFilesInInTheirOrderAndSavesOnce)
{
    Focus();
    const std::vector<std::string> files{Source("a.txt"), Source("b.txt"), Source("c.txt")};
    // The answer must be queued before the command, which asks for it while it runs.
    m_Files.QueueAnswer(ui::FileDialogAnswer{files});
    EXPECT_TRUE(Command(CNoteTxWnd::ID_ATTACH_FILES));
    EXPECT_EQ(AttachedNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // Three files, yet one save: it belongs to the whole command and not to each file.
    EXPECT_EQ(m_Main.m_nSaves, 1);
    EXPECT_TRUE(m_Main.m_commands.empty());
    const std::vector<ui::FileDialogRequest> asked = m_Files.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_NE(asked[0].flags & OFN_ALLOWMULTISELECT, 0u);
    EXPECT_NE(asked[0].flags & OFN_FILEMUSTEXIST, 0u);
    ASSERT_EQ(asked[0].filters.size(), 2u);
    EXPECT_EQ(asked[0].filters[0].second, "*.*");
    EXPECT_EQ(asked[0].filters[1].second, "*.wd3");
    EXPECT_TRUE(m_wnd.IsFocused());
}

TEST_F(NoteProperties, APictureIsOneFileWithoutAFilterAndGoesInAsAPicture)
{
    Focus();
    CCompressedImage image;
    ASSERT_TRUE(image.CreateFromScratch(40, 30, RGB(0, 90, 200), CCompressedImage::PNG_IMAGE));
    const std::vector<BYTE> png = image.GetData();
    const std::string photo = Source("photo.png");
    // Replaces the placeholder text Source wrote with real PNG bytes, so that the file can go in
    // as a picture.
    testsupport::WriteFile(photo, std::string(png.begin(), png.end()));
    m_Files.QueueAnswer(ui::FileDialogAnswer{{photo}});
    EXPECT_TRUE(Command(CNoteTxWnd::ID_INSERT_PICTURE));
    const std::vector<ui::FileDialogRequest> asked = m_Files.GetRecords();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].flags & OFN_ALLOWMULTISELECT, 0u);
    EXPECT_TRUE(asked[0].filters.empty());
    EXPECT_TRUE(asked[0].defaultExtension.empty());
    CTXAttachments& list = m_pFirst->GetAttachments();
    ASSERT_EQ(list.Count(), 1);
    // Shown as the picture, not as a file's icon.
    m_wnd.GetEditorWnd()->SetCurPos(0);
    // Icon starts as true, so the check below passes only if IsPicture really clears it.
    bool icon = true, thumbnail = false;
    EXPECT_TRUE(m_wnd.GetEditorWnd()->IsPicture(-1, icon, thumbnail));
    EXPECT_FALSE(icon);
    EXPECT_EQ(m_Main.m_nSaves, 1);
}

TEST_F(NoteProperties, ACancelledQueryPutsNothingInAndSavesNothing)
{
    Focus();
    // An empty optional is the user's cancel.
    m_Files.QueueAnswer(std::nullopt);
    EXPECT_TRUE(Command(CNoteTxWnd::ID_ATTACH_FILES));
    EXPECT_EQ(m_pFirst->GetAttachments().Count(), 0);
    EXPECT_EQ(m_Main.m_nSaves, 0);
}

// Not typing in the note: the host is asked to attach to the current item.
TEST_F(NoteProperties, WithoutTheFocusTheHostAttaches)
{
    // The precondition of this test: the window as SetUp leaves it has no focus. Both commands
    // still count as handled, and no file query opens.
    ASSERT_FALSE(m_wnd.IsFocused());
    EXPECT_TRUE(Command(CNoteTxWnd::ID_ATTACH_FILES));
    EXPECT_TRUE(Command(CNoteTxWnd::ID_INSERT_PICTURE));
    EXPECT_EQ(m_Main.m_commands, (std::vector<UINT>{CNoteTxWnd::ID_HOST_ATTACH_FILES, CNoteTxWnd::ID_HOST_INSERT_PICTURE}));
    EXPECT_TRUE(m_Files.GetRecords().empty());
}

}  // namespace

namespace {

TEST_F(NoteProperties, TablesGoInOnlyOutsideATableAndTheirRowIsSelected)
{
    Focus();
    HWND ter = m_wnd.GetEditorWnd()->GetTerWindow();
    ASSERT_TRUE(TerSetCaretPos(ter, 0));
    EXPECT_TRUE(State(CNoteTxWnd::ID_INSERT_TABLE_SIZE).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_TABLE_SELECT_ROW).enabled);
    const std::size_t before = TerGetEditor(ter)->GetDocument().m_vParas.size();
    EXPECT_TRUE(Command(CNoteTxWnd::ID_INSERT_TABLE));
    // Three rows of three cells and a row end each.
    EXPECT_EQ(TerGetEditor(ter)->GetDocument().m_vParas.size(), before + 12);
    // The caret is now in the first cell, which is what flips the two states below.
    EXPECT_EQ(TerGetTableCell(ter), 0);
    EXPECT_FALSE(State(CNoteTxWnd::ID_INSERT_TABLE_SIZE).enabled);
    EXPECT_TRUE(State(CNoteTxWnd::ID_TABLE_SELECT_ROW).enabled);
    // In a table neither the command nor the host's picker adds one.
    EXPECT_TRUE(Command(CNoteTxWnd::ID_INSERT_TABLE));
    m_wnd.SendMessage(WM_QBX_INSERT_TABLE, 0, MAKELPARAM(2, 4));
    EXPECT_EQ(TerGetEditor(ter)->GetDocument().m_vParas.size(), before + 12);
    EXPECT_TRUE(Command(CNoteTxWnd::ID_TABLE_SELECT_ROW));
    long from = 0, to = 0;
    m_wnd.GetEditorWnd()->GetSel(from, to);
    // The three cells are empty, so the row spans four positions: one for each cell and one for
    // the row end.
    EXPECT_EQ(to - from, 4);
    // Outside it the picker's sizes are rows, then cells.
    TerSetCursorPos(ter, -1, 0, FALSE);
    ASSERT_TRUE(TerInsertText(ter, "x", FALSE));
    m_wnd.SendMessage(WM_QBX_INSERT_TABLE, 0, MAKELPARAM(2, 4));
    // Two rows of four cells and a row end give 2 * 5 = 10 paragraphs; with the sizes swapped it
    // would be 4 * 3 = 12. The 1 is a further paragraph that comes with the typed x.
    EXPECT_EQ(TerGetEditor(ter)->GetDocument().m_vParas.size(), before + 12 + 1 + 10);
}

TEST_F(NoteProperties, AlignmentCommandsAlignTheSelectionsParagraphsAndShowWhichHolds)
{
    Focus();
    HWND ter = m_wnd.GetEditorWnd()->GetTerWindow();
    TerSetCursorPos(ter, -1, 0, FALSE);
    // The carriage return starts a second paragraph and leaves the caret in it, so centring below
    // changes that one and the first stays left.
    ASSERT_TRUE(TerInsertText(ter, "\rsecond", FALSE));
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_LEFT).check, 1);
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_CENTER).check, 0);
    ASSERT_TRUE(Command(CNoteTxWnd::ID_PARA_CENTER));
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_CENTER).check, 1);
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_LEFT).check, 0);
    // A selection over a centred and a left paragraph shows neither.
    m_wnd.GetEditorWnd()->SetSel(0, -1);
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_CENTER).check, 0);
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_LEFT).check, 0);
    // The check mark shows only when the whole selection agrees, so seeing it afterwards proves
    // that both paragraphs were aligned.
    ASSERT_TRUE(Command(CNoteTxWnd::ID_PARA_RIGHT));
    EXPECT_EQ(State(CNoteTxWnd::ID_PARA_RIGHT).check, 1);
    m_wnd.GetEditorWnd()->SetReadOnly(TRUE);
    EXPECT_FALSE(State(CNoteTxWnd::ID_PARA_RIGHT).enabled);
}

}  // namespace
