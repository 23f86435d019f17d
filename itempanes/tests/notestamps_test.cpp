// The note window's rubber stamps and host stamps, inserted at the caret
// and in place of a selection, the stored text read back by unrtf.
#include "itempanes/tests/note_fixture.h"

#include "corestore/managers/RubberStamps.h"
#include "corestore/tree/QBXID.h"
#include "corestore/texts/MsgData.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

class NoteStamps : public NoteFixture {
protected:
    // A note of the document made a rubber stamp.
    CQBXID AddStamp(const std::string& rtf)
    {
        CNoteNode* stamp = AddNote("Stamp");
        stamp->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                    true, true);
        EXPECT_TRUE(Doc().GetRubberStamps().AddRubberStamp(stamp->GetID()));
        return stamp->GetID();
    }
    // The command of a stamp: the first id and the stamp's index.
    UINT CommandOf(const CQBXID& id)
    {
        for (unsigned i = 0; i <= CNoteTxWnd::ID_RUBBER_STAMP_LAST - CNoteTxWnd::ID_RUBBER_STAMP_FIRST; ++i)
            if (Doc().GetRubberStamps().GetRubberStampID(i) == id)
                return CNoteTxWnd::ID_RUBBER_STAMP_FIRST + i;
        ADD_FAILURE() << "not a stamp";
        return 0;
    }
    std::string Text() { return m_Wnd.GetEditorWnd()->GetPlainText(); }
    // The stored note as unrtf reads it (HTML, so that no letter is lost).
    std::string Unrtf()
    {
        m_Wnd.GetEditorWnd()->SetModify(TRUE);
        m_Wnd.SaveContent();
        CRowBytes body;
        m_pFirst->GetData().GetBuffer(body);
        testsupport::WriteFile(m_sRoot + "/stamped.rtf",
                               std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()));
        std::string html;
        EXPECT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--html", m_sRoot + "/stamped.rtf"}, &html), 0);
        return html;
    }
};

TEST_F(NoteStamps, ARubberStampsTextGoesInAtTheCaretWithItsLooks)
{
    const CQBXID first = AddStamp("{\\rtf1 Kind {\\b regards}}");
    const CQBXID second = AddStamp("{\\rtf1 \\u223?tamp}");
    Open("Dear Sir, yours");
    TerSetCaretPos(m_hTer, 10);
    Run(CommandOf(first));
    EXPECT_EQ(Text(), "Dear Sir, Kind regardsyours");
    EXPECT_TRUE(FormatAt(16).nStyle & ter::TS_BOLD) << "the stamp's looks come with it";
    TerSetCaretPos(m_hTer, 27);
    Run(CommandOf(second));
    EXPECT_EQ(Text(), "Dear Sir, Kind regardsyours\xC3\x9Ftamp");
    const std::string html = Unrtf();
    EXPECT_NE(html.find("Dear Sir, Kind <b>regards</b>yours&szlig;tamp"), std::string::npos) << html;
    EXPECT_TRUE(State(CNoteTxWnd::ID_RUBBER_STAMP_LAST).m_bEnabled);
}

TEST_F(NoteStamps, AStampThatIsGoneOrNoNoteOrUnsetPutsNothingIn)
{
    CQBXID gone;
    gone.Create();
    ASSERT_TRUE(Doc().GetRubberStamps().AddRubberStamp(gone));
    CNode* notNote = Doc().CreateNode(NT_TOPIC, true);
    m_File.GetFileItem()->AddNode(notNote);
    ASSERT_TRUE(Doc().GetRubberStamps().AddRubberStamp(notNote->GetID()));
    Open("text");
    TerSetCaretPos(m_hTer, 2);
    for (UINT id : {CNoteTxWnd::ID_RUBBER_STAMP_FIRST, CNoteTxWnd::ID_RUBBER_STAMP_FIRST + 1,
                    CNoteTxWnd::ID_RUBBER_STAMP_FIRST + 2, CNoteTxWnd::ID_RUBBER_STAMP_LAST})
        EXPECT_TRUE(m_Wnd.OnCmdMsg(id, 0, nullptr, nullptr)) << id;
    EXPECT_EQ(Text(), "text");
    // The id after the range is none of the window's.
    EXPECT_FALSE(m_Wnd.OnCmdMsg(CNoteTxWnd::ID_RUBBER_STAMP_LAST + 1, 0, nullptr, nullptr));
}

TEST_F(NoteStamps, AHostStampAtTheCaretAndForASelectionReadsBackInUnrtf)
{
    m_Options.SetCommandText(40114, "12:30");
    Open("at now sharp");
    TerSetCaretPos(m_hTer, 2);
    Run(40114);
    TerSelectBlock(m_hTer, 0, 8, 0, 11, FALSE);
    Run(40114);
    EXPECT_EQ(Text(), "at12:30 12:30 sharp");
    EXPECT_NE(Unrtf().find("at12:30 12:30 sharp"), std::string::npos);
}

}  // namespace
