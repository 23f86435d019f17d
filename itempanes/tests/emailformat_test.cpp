// The e-mail window's formatting commands on an RTF body, read back by
// unrtf from the stored body, and the commands the note window shares
// giving the same text as there; a plain-text body is asked first.
#include "itempanes/EmailWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/MsgData.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/cmdtarget.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "widgetkit/ColorMenuButton.h"

#include <gtest/gtest.h>

#include <string>

using namespace itempanes_test;

namespace {

constexpr const char* kText = "Hello plain world";

// What a command did to the first character and its paragraph, colours
// as RGB so that two documents' tables compare.
std::string Describe(HWND ter)
{
    const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
    const ter::CCharFormat& c = doc.GetFormat(doc.GetFormatAt(0));
    const ter::CParaFormat& p = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    auto rgb = [&](int index) {
        return index > 0 ? std::to_string(doc.m_vColors[static_cast<std::size_t>(index)].rgb) : std::string("auto");
    };
    return "style " + std::to_string(c.nStyle) + " size " + std::to_string(c.nHalfPoints) + " colour " +
           rgb(c.nColor) + " back " + rgb(c.nBackColor) + " align " + std::to_string(static_cast<int>(p.eAlign)) +
           " left " + std::to_string(p.nLeft) + " list " + std::to_string(p.nList > 0);
}

struct FormatRow {
    const char* name;
    UINT id;
    const char* unrtf;   // in unrtf --html of the stored body; "" when unrtf does not show it
    const char* rtf;     // in the stored RTF; "" when not checked
    bool sharedWithNote;
};

class EmailFormat : public WindowFixture, public ::testing::WithParamInterface<FormatRow> {
protected:
    void TearDown() override
    {
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
        if (m_Note.GetSafeHwnd())
            m_Note.DestroyWindow();
    }
    CEmailNode* AddEmail(NODETYPE kind)
    {
        auto* email = dynamic_cast<CEmailNode*>(Doc().CreateNode(kind, true));
        email->SetSubject("Formats");
        email->GetData().SetTextData(kText, false, true);
        m_File.GetFileItem()->AddNode(email);
        return email;
    }
    // The e-mail as RTF with kText in its editor, "Hello" selected.
    CEmailNode* OpenRtf()
    {
        CEmailNode* email = AddEmail(NT_EMAIL);
        EXPECT_TRUE(Make(m_Wnd, email));
        m_Wnd.OnRTFMode();
        EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
        Select(m_Wnd.GetEditorWnd()->GetTerWindow());
        return email;
    }
    static void Select(HWND ter) { TerSelectBlock(ter, 0, 0, 0, 5, FALSE); }
    BOOL Run(CCmdTarget& wnd, UINT id) { return wnd.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    std::string StoredRtf(CEmailNode* email)
    {
        m_Wnd.SaveContent();
        CRowBytes body;
        email->GetData().GetBuffer(body);
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }
    std::string Unrtf(const std::string& rtf)
    {
        const std::string path = m_sRoot + "/body.rtf";
        testsupport::WriteFile(path, rtf);
        std::string output;
        EXPECT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--html", path}, &output), 0) << output;
        return output;
    }
    CEmailWnd m_Wnd;
    CNoteTxWnd m_Note;
};

TEST_P(EmailFormat, ActsOnTheSelectionAsTheNoteWindowDoes)
{
    const FormatRow& row = GetParam();
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_COLOR, RGB(255, 0, 0));
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_BK_COLOR, RGB(255, 255, 0));
    CEmailNode* email = OpenRtf();
    CCmdUI state;
    state.Reset(row.id);
    state.DoUpdate(&m_Wnd, FALSE);
    EXPECT_TRUE(state.GetState().enabled);
    EXPECT_TRUE(Run(m_Wnd, row.id));
    const std::string described = Describe(m_Wnd.GetEditorWnd()->GetTerWindow());
    const std::string rtf = StoredRtf(email);
    if (*row.rtf) {
        EXPECT_NE(rtf.find(row.rtf), std::string::npos) << rtf;
    }
    if (*row.unrtf) {
        const std::string html = Unrtf(rtf);
        EXPECT_NE(html.find(row.unrtf), std::string::npos) << html;
    }
    EXPECT_TRUE(Prompts().empty()) << "an RTF body is not asked";

    if (!row.sharedWithNote)
        return;
    m_pFirst->SetText(kText);
    ASSERT_TRUE(Make(m_Note, m_pFirst));
    HWND noteTer = m_Note.GetEditorWnd()->GetTerWindow();
    // The note's character styles act on its text while the text has the
    // focus (on its caption otherwise).
    m_Note.GetEditorWnd()->SetFocus();
    Select(noteTer);
    Run(m_Note, row.id);
    EXPECT_EQ(described, Describe(noteTer));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, EmailFormat,
    ::testing::Values(FormatRow{"Bold", CEmailWnd::ID_CHAR_BOLD, "<b>Hello</b>", "", true},
                      FormatRow{"Italic", CEmailWnd::ID_CHAR_ITALIC, "<i>Hello</i>", "", true},
                      FormatRow{"Underline", CEmailWnd::ID_CHAR_UNDERLINE, "<u>Hello</u>", "", true},
                      FormatRow{"Strikeout", CEmailWnd::ID_CHAR_STRIKEOUT, "<s>Hello</s>", "", true},
                      FormatRow{"Subscript", CEmailWnd::ID_SUBSCRIPT, "<sub>Hello</sub>", "", false},
                      FormatRow{"Superscript", CEmailWnd::ID_SUPERSCRIPT, "<sup>Hello</sup>", "", false},
                      FormatRow{"Centre", CEmailWnd::ID_PARA_CENTER, "<center>Hello", "", true},
                      FormatRow{"Right", CEmailWnd::ID_PARA_RIGHT, "<div align=\"right\">", "", true},
                      FormatRow{"IndentRight", CEmailWnd::ID_INDENT_RIGHT, "", "\\li720", true},
                      FormatRow{"FontSizeUp", CEmailWnd::ID_FONT_SIZE_UP, "font-size:", "", true},
                      FormatRow{"TextColour", CEmailWnd::ID_TEXT_COLOR, "<font color=\"#ff0000\">Hello", "", true},
                      FormatRow{"TextBackground", CEmailWnd::ID_TEXT_BK_COLOR, "background:#ffff00", "", true},
                      FormatRow{"Bullet", CEmailWnd::ID_BULLET, "", "\\ls", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmailFormat, APlainTextBodyIsAskedAndNoKeepsItsKindAndText)
{
    CEmailNode* email = AddEmail(NT_EMAIL);
    ASSERT_TRUE(Make(m_Wnd, email));
    Select(m_Wnd.GetEditorWnd()->GetTerWindow());
    for (UINT id : {CEmailWnd::ID_PARA_CENTER, CEmailWnd::ID_INDENT_RIGHT, CEmailWnd::ID_TEXT_COLOR,
                    CEmailWnd::ID_SUPERSCRIPT, CEmailWnd::ID_BK_COLOR}) {
        m_Prompt.QueueAnswer(IDNO);
        Run(m_Wnd, id);
    }
    EXPECT_EQ(Prompts().size(), 5u);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(Describe(m_Wnd.GetEditorWnd()->GetTerWindow()),
              "style 0 size 24 colour auto back auto align 0 left 0 list 0");
    // Yes: the body becomes RTF and the command acts on the same text.
    m_Prompt.QueueAnswer(IDYES);
    Run(m_Wnd, CEmailWnd::ID_PARA_CENTER);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    m_Wnd.SaveContent();
    CRowBytes body;
    email->GetData().GetBuffer(body);
    EXPECT_NE(Unrtf(std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()))
                  .find("<center>Hello plain world"),
              std::string::npos);
}

TEST_F(EmailFormat, FontSizeAndTheEditorsOwnCommandsNeedNoQuestionAndAReadOnlyBodyTakesNone)
{
    CEmailNode* email = AddEmail(NT_EMAIL);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    Select(ter);
    Run(m_Wnd, CEmailWnd::ID_FONT_SIZE_UP);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    Run(m_Wnd, CEmailWnd::ID_DELETE);
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind(" plain world", 0), 0u);
    Run(m_Wnd, CEmailWnd::ID_UNDO);
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
    Run(m_Wnd, CEmailWnd::ID_SELECT_ALL);
    long start = 0, end = 0;
    m_Wnd.GetEditorWnd()->GetSel(start, end);
    EXPECT_EQ(end - start, 17);

    m_Wnd.EnableEditing(false, false);
    for (UINT id : {CEmailWnd::ID_CHAR_BOLD, CEmailWnd::ID_PARA_RIGHT, CEmailWnd::ID_BULLET, CEmailWnd::ID_UNDO,
                    CEmailWnd::ID_FONT_SIZE_DOWN}) {
        CCmdUI state;
        state.Reset(id);
        state.DoUpdate(&m_Wnd, FALSE);
        EXPECT_FALSE(state.GetState().enabled) << id;
        Run(m_Wnd, id);
    }
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
}

}  // namespace

namespace {

TEST_F(EmailFormat, UpperCaseShowsCapitalsWithTheLettersKeptAndOnlyLowerCaseTakesThemBack)
{
    CEmailNode* email = OpenRtf();
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    EXPECT_TRUE(Run(m_Wnd, CQBTer::ID_UPPER_CASE));
    std::string rtf = StoredRtf(email);
    EXPECT_NE(Unrtf(rtf).find("<span style=\"text-transform: uppercase\">Hello</span>"), std::string::npos) << rtf;
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
    // Sentence case and the others have nothing to do on this body.
    Select(ter);
    for (UINT id : {CQBTer::ID_SENTENCE_CASE, CQBTer::ID_FONT_CAPITALIZE, CQBTer::ID_CHANGE_CASE})
        EXPECT_TRUE(Run(m_Wnd, id));
    EXPECT_EQ(StoredRtf(email), rtf);
    Select(ter);
    Run(m_Wnd, CQBTer::ID_LOWER_CASE);
    EXPECT_EQ(Unrtf(StoredRtf(email)).find("uppercase"), std::string::npos);
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(EmailFormat, TrackedTypingIsMarkedAndRejectingAllTakesItOut)
{
    CEmailNode* email = OpenRtf();
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    Run(m_Wnd, CQBTer::ID_TC_ENABLE);
    CCmdUI state;
    state.Reset(CQBTer::ID_TC_ENABLE);
    state.DoUpdate(&m_Wnd, FALSE);
    EXPECT_EQ(state.GetState().check, 1);
    TerSetCursorPos(ter, 0, 5, FALSE);
    TerInsertText(ter, " there", TRUE);
    EXPECT_NE(StoredRtf(email).find("\\revised"), std::string::npos);
    Run(m_Wnd, CQBTer::ID_TC_REJECT_ALL);
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
}

}  // namespace
