// The e-mail window's formatting commands on an RTF body, read back by
// unrtf from the stored body, and the commands the note window shares
// giving the same text as there; a plain-text body is asked first.
#include "itempanes/EmailWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/ParagraphDlg.h"
#include "itempanes/CharFormat.h"
#include "itempanes/RichEditWndEx.h"
#include "itempanes/QBTer.h"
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

#include <cstring>
#include <string>

using namespace itempanes_test;

namespace {

// Seventeen characters, of which "Hello" is columns 0 to 5. The selections and the select-all
// check below rely on these numbers, so a change of the text has to be carried through to them.
constexpr const char* kText = "Hello plain world";

// What a command did to the first character and its paragraph, colours
// as RGB so that two documents' tables compare.
std::string Describe(HWND ter)
{
    const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
    const ter::CCharFormat& c = doc.GetFormat(doc.GetFormatAt(0));
    const ter::CParaFormat& p = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    auto rgb = [&](int index) {
        // Index 0 stands for the automatic colour, so only positive indexes are looked up in the
        // table.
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

// Serves both the table-driven test and the plain TEST_F tests. GetParam has a value only in the
// TEST_P cases, so the fixture's own helpers must not call it.
class EmailFormat : public WindowFixture, public ::testing::WithParamInterface<FormatRow> {
protected:
    void TearDown() override
    {
        // Either window may never have been created, since several tests open only the e-mail, so
        // the handle is checked first.
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
        if (m_Note.GetSafeHwnd())
            m_Note.DestroyWindow();
    }
    // Adds the item to the file without opening a window, so that a test can choose whether the
    // body is still plain text when its window is made.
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
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void and
        // this one returns the item.
        EXPECT_TRUE(Make(m_Wnd, email));
        // Switches the body from plain text to RTF without a question, which is why the tests that
        // start here can require an empty list of prompts.
        m_Wnd.OnRTFMode();
        EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
        // The selection comes last and on the window asked for at this point, so it applies to the
        // editor as it stands after the switch.
        Select(m_Wnd.GetEditorWnd()->GetTerWindow());
        return email;
    }
    static void Select(HWND ter) { TerSelectBlock(ter, 0, 0, 0, 5, FALSE); }
    // Sends the command along the route a menu or toolbar takes. The result says whether a handler
    // took it, not whether it changed anything.
    BOOL Run(CCmdTarget& wnd, UINT id) { return wnd.OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    std::string StoredRtf(CEmailNode* email)
    {
        // The edits live in the editor until they are saved, so without this call the item would
        // give back the body from before the command.
        m_Wnd.SaveContent();
        CRowBytes body;
        email->GetData().GetBuffer(body);
        // The length comes from the buffer's size, so the string does not depend on a terminating
        // zero.
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }
    // Each call overwrites the same body.rtf under the test's own folder, so only the latest body
    // can be found there. The test needs unrtf installed at the path below, and an exit code other
    // than 0 fails it with the program's output.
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
    // The colour commands carry no colour of their own, only an id, so the colours are stored
    // under those ids before the command runs. The other rows are not affected.
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_COLOR, RGB(255, 0, 0));
    CBCGPColorMenuButton::SetColorByCmdID(CEmailWnd::ID_TEXT_BK_COLOR, RGB(255, 255, 0));
    CEmailNode* email = OpenRtf();
    CCmdUI state;
    // The command must be offered as enabled before it is run, so a command that works but is
    // greyed out fails too.
    state.Reset(row.id);
    state.DoUpdate(&m_Wnd, FALSE);
    EXPECT_TRUE(state.GetState().enabled);
    EXPECT_TRUE(Run(m_Wnd, row.id));
    // Taken from the live editor, to be compared with the note window's at the end. The stored RTF
    // is checked separately, so a format that is shown but not saved is also noticed.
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

    // Subscript and superscript stop here; the remaining rows go on to the note window.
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
    // Equal descriptions mean the same style, size, colours, alignment, indent and list state,
    // even where the two documents number their colours differently.
    EXPECT_EQ(described, Describe(noteTer));
}

// The paragraph commands look only for an opening tag, because they act on the whole paragraph and
// the text goes on after "Hello". FontSizeUp checks only that a size is written; which size it is
// gets settled by the comparison with the note. An indent of 720 twips is half an inch, at 1440 to
// the inch.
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

// The paragraph dialog shows the caret's paragraph and gives what OK took
// to the selection's paragraphs, in the e-mail window as in the note's.
TEST_F(EmailFormat, TheParagraphDialogShowsTheCaretsParagraphAndSetsIndentsAndAlignment)
{
    // Gives the paragraph indents that are not zero, so the dialog cannot pass by showing
    // defaults: 720 twips must appear as 0.50 and 360 as 0.25.
    auto hangTheFirstParagraph = [](HWND ter) {
        ter::CEditor* engine = TerGetEditor(ter);
        engine->ChangeParagraphs(0, 0, [](ter::CParaFormat& p) {
            p.nLeft = 720;
            p.nFirst = 360;
        });
    };
    std::vector<std::string> shown;
    // Runs while the dialog is open: it first records what the fields show and only then types new
    // values. The same script serves both windows, so the vector gets one entry from each.
    auto script = [&shown](CDialog& dialog) {
        shown.push_back(dialog.GetDlgItemText(CParagraphDlg::kLeftId) + " " +
                        dialog.GetDlgItemText(CParagraphDlg::kFirstLineId) + " " +
                        dialog.GetDlgItemText(CParagraphDlg::kRightId) + " " +
                        std::to_string(dynamic_cast<CButton*>(dialog.GetDlgItem(CParagraphDlg::kAlignLeftId))->GetCheck()));
        dialog.SetDlgItemText(CParagraphDlg::kLeftId, "1.00");
        dialog.SetDlgItemText(CParagraphDlg::kFirstLineId, "-0.50");
        dialog.SetDlgItemText(CParagraphDlg::kRightId, "0.25");
        // Setting a check from code does not clear the other buttons of a group, so the left
        // button is unchecked by hand before the next one is checked.
        dynamic_cast<CButton*>(dialog.GetDlgItem(CParagraphDlg::kAlignLeftId))->SetCheck(BST_UNCHECKED);
        dynamic_cast<CButton*>(dialog.GetDlgItem(CParagraphDlg::kAlignLeftId + 1))->SetCheck(BST_CHECKED);
        return IDOK;
    };
    CEmailNode* email = OpenRtf();
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    hangTheFirstParagraph(ter);
    m_Prompt.QueueDialogScript(script);
    EXPECT_TRUE(Run(m_Wnd, CEmailWnd::ID_FORMAT_PARAGRAPH));
    ASSERT_EQ(shown, std::vector<std::string>{"0.50 0.25 0.00 1"}) << "left, first line, right, left-aligned";
    const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
    // A copy, not a reference, so it still holds the e-mail's result when the note's paragraph is
    // compared with it at the end.
    const ter::CParaFormat mail = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    // Inches times 1440: 1.00 gives 1440, -0.50 gives -720, and 0.25 gives 360.
    EXPECT_EQ(mail.nLeft, 1440);
    EXPECT_EQ(mail.nFirst, -720);
    EXPECT_EQ(mail.nRight, 360);
    const std::string rtf = StoredRtf(email);
    for (const char* word : {"\\li1440", "\\fi-720", "\\ri360", "\\qc"})
        EXPECT_NE(rtf.find(word), std::string::npos) << word << " in " << rtf;
    EXPECT_NE(Unrtf(rtf).find("<center>Hello"), std::string::npos);

    // Cancel changes nothing.
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        dialog.SetDlgItemText(CParagraphDlg::kLeftId, "3.00");
        return IDCANCEL;
    });
    Run(m_Wnd, CEmailWnd::ID_FORMAT_PARAGRAPH);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 1440);

    // The note window's dialog shows and sets the same.
    m_pFirst->SetText(kText);
    ASSERT_TRUE(Make(m_Note, m_pFirst));
    HWND noteTer = m_Note.GetEditorWnd()->GetTerWindow();
    hangTheFirstParagraph(noteTer);
    Select(noteTer);
    m_Prompt.QueueDialogScript(script);
    EXPECT_TRUE(Run(m_Note, CNoteTxWnd::ID_FORMAT_PARAGRAPH));
    // The last entry is the note's; the first is still the e-mail's from above.
    EXPECT_EQ(shown.back(), "0.50 0.25 0.00 1");
    const ter::CDocument& noteDoc = TerGetEditor(noteTer)->GetDocument();
    EXPECT_EQ(noteDoc.GetParaFormat(noteDoc.m_vParas[0].nParaFormat), mail);
}

TEST_F(EmailFormat, APlainTextBodyIsAskedBeforeTheParagraphDialogAndNoShowsNone)
{
    CEmailNode* email = AddEmail(NT_EMAIL);
    ASSERT_TRUE(Make(m_Wnd, email));
    m_Prompt.QueueAnswer(IDNO);
    Run(m_Wnd, CEmailWnd::ID_FORMAT_PARAGRAPH);
    // The kinds are compared as a whole list, so a dialog opened after the No would show up as a
    // second record and fail the test.
    std::vector<ui::CHeadlessPrompt::Kind> kinds;
    for (const auto& r : m_Prompt.GetRecords())
        kinds.push_back(r.kind);
    EXPECT_EQ(kinds, std::vector<ui::CHeadlessPrompt::Kind>{ui::CHeadlessPrompt::Kind::MessageBox}) << "no dialog";
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
}

// The font boxes and the commands go where the user typed last: a header
// field that had the focus, and the body once the focus went there.
TEST_F(EmailFormat, TheFontBoxesAndCommandsReachTheFieldOrTheBodyThatHadTheFocus)
{
    OpenRtf();
    auto* subject = dynamic_cast<CRichEditWndEx*>(m_Wnd.GetDlgItem(CEmailWnd::ID_SUBJECT));
    ASSERT_NE(subject, nullptr);
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    const std::string bodyBefore = Describe(ter);
    subject->SetFocus();
    // From 0 to -1 selects the whole subject, so the font applies to all of its text.
    subject->SetSel(0, -1);

    NMCHARFORMAT face;
    // The mask names the only members that count, face and size. The height is in twips, so 280 is
    // 14 points.
    face.cf.dwMask = CFM_FACE | CFM_SIZE;
    face.cf.yHeight = 280;
    std::strcpy(face.cf.szFaceName, "Courier New");
    EXPECT_TRUE(m_Wnd.DirectCommandRequest(ElementWndCommand::SetCharFormat, &face.hdr));
    NMCHARFORMAT read;
    EXPECT_TRUE(m_Wnd.DirectCommandRequest(ElementWndCommand::GetCharFormat, &read.hdr));
    EXPECT_STREQ(read.cf.szFaceName, "Courier New") << "the subject's own font";
    EXPECT_EQ(read.cf.yHeight, 280);
    EXPECT_EQ(Describe(ter), bodyBefore) << "the body keeps its font";
    // Bold in the subject, not in the body.
    Run(m_Wnd, CEmailWnd::ID_CHAR_BOLD);
    CHARFORMAT2 subjectFormat;
    subject->GetSelectionCharFormat(subjectFormat);
    EXPECT_TRUE(subjectFormat.dwEffects & CFE_BOLD);
    EXPECT_EQ(Describe(ter), bodyBefore);

    // The body takes the focus (its editor tells the window): now the body.
    m_Wnd.GetEditorWnd()->SetFocus();
    // Sent by hand because this notification is how the window learns that the body now has the
    // focus, and it decides where the next commands go.
    m_Wnd.SendMessage(CQBTer::WM_TER_PROCESS, CQBTer::kProcessGotFocus, 0);
    Select(ter);
    EXPECT_TRUE(m_Wnd.DirectCommandRequest(ElementWndCommand::SetCharFormat, &face.hdr));
    Run(m_Wnd, CEmailWnd::ID_CHAR_BOLD);
    const ter::CDocument& doc = TerGetEditor(ter)->GetDocument();
    const ter::CCharFormat& first = doc.GetFormat(doc.GetFormatAt(0));
    // The same 280 twips, now in half-points: 280 / 20 = 14 points, or 28 halves.
    EXPECT_EQ(first.nHalfPoints, 28);
    EXPECT_NE(first.nStyle & ter::TS_BOLD, 0u);
    const ter::CFontDef* font = doc.FindFont(first.nFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->sName, "Courier New");

    // A read-only field takes no font.
    subject->SetFocus();
    m_Wnd.EnableEditing(true, false);
    subject->SetSel(0, -1);
    std::strcpy(face.cf.szFaceName, "Liberation Serif");
    m_Wnd.DirectCommandRequest(ElementWndCommand::SetCharFormat, &face.hdr);
    m_Wnd.DirectCommandRequest(ElementWndCommand::GetCharFormat, &read.hdr);
    EXPECT_STREQ(read.cf.szFaceName, "Courier New");
}

TEST_F(EmailFormat, APlainTextBodyIsAskedAndNoKeepsItsKindAndText)
{
    CEmailNode* email = AddEmail(NT_EMAIL);
    ASSERT_TRUE(Make(m_Wnd, email));
    Select(m_Wnd.GetEditorWnd()->GetTerWindow());
    for (UINT id : {CEmailWnd::ID_PARA_CENTER, CEmailWnd::ID_INDENT_RIGHT, CEmailWnd::ID_TEXT_COLOR,
                    CEmailWnd::ID_SUPERSCRIPT, CEmailWnd::ID_BK_COLOR}) {
        // The answer has to be queued before the command runs, because the question is asked and
        // answered inside it. One answer goes with each command, so five prompts mean that each
        // asked exactly once.
        m_Prompt.QueueAnswer(IDNO);
        Run(m_Wnd, id);
    }
    EXPECT_EQ(Prompts().size(), 5u);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    // The size of 24 half-points is 12 points. Together with the unchanged kind this shows that a
    // refused command leaves neither a format nor a half-made conversion behind.
    EXPECT_EQ(Describe(m_Wnd.GetEditorWnd()->GetTerWindow()),
              "style 0 size 24 colour auto back auto align 0 left 0 list 0");
    // Yes: the body becomes RTF and the command acts on the same text.
    m_Prompt.QueueAnswer(IDYES);
    Run(m_Wnd, CEmailWnd::ID_PARA_CENTER);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    m_Wnd.SaveContent();
    CRowBytes body;
    email->GetData().GetBuffer(body);
    // Alignment belongs to the paragraph, so the whole line is centred and not just the selected
    // "Hello".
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
    // Changing the size works on a plain-text body without a question and without turning it into
    // RTF, unlike the commands in the test above.
    Run(m_Wnd, CEmailWnd::ID_FONT_SIZE_UP);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    Run(m_Wnd, CEmailWnd::ID_DELETE);
    // Looking backwards from position 0 can match only at the start, so this is a test for a
    // prefix. It leaves open what the editor puts after the text, such as a paragraph end.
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
        // Run even though it is shown as disabled, because a shortcut or another caller may not
        // look at the state first. The handler itself has to leave the body alone and ask nothing.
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
    // The capitals are a format on the characters, not a change of the letters: the stored body
    // shows them as uppercase while the plain text still reads "Hello plain world".
    EXPECT_TRUE(Run(m_Wnd, CQBTer::ID_UPPER_CASE));
    std::string rtf = StoredRtf(email);
    EXPECT_NE(Unrtf(rtf).find("<span style=\"text-transform: uppercase\">Hello</span>"), std::string::npos) << rtf;
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
    // Sentence case and the others have nothing to do on this body.
    Select(ter);
    // The commands still report that they were handled. That they did nothing is seen from the
    // stored RTF, which must match the earlier text byte for byte.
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
    // The command is a switch, and the check mark confirms that tracking is on before anything is
    // typed. Otherwise the text would go in as an ordinary edit.
    EXPECT_EQ(state.GetState().check, 1);
    // Column 5 is just after "Hello", so the body reads "Hello there plain world" until the change
    // is rejected.
    TerSetCursorPos(ter, 0, 5, FALSE);
    TerInsertText(ter, " there", TRUE);
    // RTF marks inserted text that is still under revision with this word, so the tracking has to
    // survive the save and not only show in the editor.
    EXPECT_NE(StoredRtf(email).find("\\revised"), std::string::npos);
    Run(m_Wnd, CQBTer::ID_TC_REJECT_ALL);
    // The prefix covers the place of the insertion, so a leftover " there" would break the match.
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText().rfind("Hello plain world", 0), 0u);
}

}  // namespace
