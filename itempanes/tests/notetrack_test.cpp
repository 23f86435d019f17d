// The note window's track-changes commands: tracking kept in the note's
// own text, the states from the editor, and the user told when there is
// no change to act on.
#include "itempanes/tests/note_fixture.h"

#include "corestore/texts/MsgData.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

class NoteTrackChanges : public NoteFixture {
protected:
    ter::CEditor& Editor() { return *TerGetEditor(m_hTer); }
};

TEST_F(NoteTrackChanges, TrackingIsTheNotesOwnAndNotThePooledEditors)
{
    Open("first text");
    EXPECT_EQ(State(CNoteTxWnd::ID_TC_ENABLE).m_nCheck, 0);
    EXPECT_FALSE(State(CNoteTxWnd::ID_TC_ACCEPT_ALL).m_bEnabled) << "no change yet";
    Run(CNoteTxWnd::ID_TC_ENABLE);
    EXPECT_EQ(State(CNoteTxWnd::ID_TC_ENABLE).m_nCheck, 1);
    Editor().SetCaret(5);
    ASSERT_TRUE(Editor().TypeText(" new"));
    EXPECT_TRUE(State(CNoteTxWnd::ID_TC_ACCEPT_ALL).m_bEnabled);
    m_Wnd.SaveContent();
    const std::string stored = StoredText(m_pFirst);
    EXPECT_NE(stored.find("\\revisions"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\\revised"), std::string::npos) << stored;
    m_Wnd.DestroyWindow();

    // The pooled editor shows another note: its own setting, off.
    CNoteTxWnd other;
    ASSERT_TRUE(Make(other, m_pSecond));
    HWND ter = other.GetEditorWnd()->GetTerWindow();
    EXPECT_FALSE(TerGetEditor(ter)->IsTrackingChanges());
    other.DestroyWindow();

    // The first note again: on, with its change.
    CNoteTxWnd again;
    ASSERT_TRUE(Make(again, m_pFirst));
    ter::CEditor& editor = *TerGetEditor(again.GetEditorWnd()->GetTerWindow());
    EXPECT_TRUE(editor.IsTrackingChanges());
    ASSERT_EQ(editor.GetDocument().GetRevisions().size(), 1u);
    again.DestroyWindow();
}

TEST_F(NoteTrackChanges, TheUserIsToldWhenThereIsNoChangeToActOn)
{
    Open("a b c");
    Run(CNoteTxWnd::ID_TC_ENABLE);
    Editor().SetCaret(1);
    ASSERT_TRUE(Editor().TypeText("x"));
    // Past the only change: nothing to accept, nothing further.
    Editor().SetCaret(5);
    Run(CNoteTxWnd::ID_TC_ACCEPT);
    Run(CNoteTxWnd::ID_TC_FIND_NEXT);
    EXPECT_EQ(Editor().GetDocument().GetRevisions().size(), 1u);
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[0], "There is no tracked change here or after the caret.");
    EXPECT_EQ(Prompts()[1], "There are no more tracked changes in this direction.");
    // Back to it and rejected: the text is as it was, and nothing is said.
    Run(CNoteTxWnd::ID_TC_FIND_PREV);
    Run(CNoteTxWnd::ID_TC_REJECT);
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText(), "a b c");
    EXPECT_EQ(Prompts().size(), 2u);
    EXPECT_FALSE(State(CNoteTxWnd::ID_TC_REJECT_ALL).m_bEnabled);
}

}  // namespace
