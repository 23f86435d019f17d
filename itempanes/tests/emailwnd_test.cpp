// The e-mail window: its header fields by the message's state and the
// header format, the header and the body loaded from the item and stored
// back, the read timer, Ctrl+Enter and the editing rule.
#include "itempanes/EmailWnd.h"

#include "itempanes/AddressEdit.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/texts/MsgData.h"
#include "platform/ter/ter.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/clock.h"
#include "tests/support/testprocess.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/datafile/RowBytes.h"
#include "plaintools/StringResources.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <cstdlib>
#include <ctime>

using namespace itempanes_test;

namespace {

using Ids = std::vector<UINT>;
constexpr UINT kTo = CEmailWnd::ID_TO, kCc = CEmailWnd::ID_CC, kBcc = CEmailWnd::ID_BCC,
               kFrom = CEmailWnd::ID_FROM, kReplyTo = CEmailWnd::ID_REPLY_TO, kSubject = CEmailWnd::ID_SUBJECT,
               kDate = CEmailWnd::ID_DATE;

// 2026-03-14 15:09:26 UTC.
constexpr std::int64_t kSentAt = 1773500966;

class EmailWndTest : public WindowFixture {
protected:
    enum class State { New, Received, Sent };
    CEmailNode* AddEmail(NODETYPE kind, State state)
    {
        auto* email = dynamic_cast<CEmailNode*>(Doc().CreateNode(kind, true));
        email->SetCaption("Greetings");
        email->SetSubject("Greetings");
        email->SetFrom("\"Ann Lee\" <ann@example.org>");
        email->SetTo("\"Bob Day\" <bob@example.org>, carl@example.org");
        email->SetCC("dora@example.org");
        email->SetTime(CTime(kSentAt));
        email->SetIncoming(state == State::Received);
        email->SetWasSent(state == State::Sent);
        if (kind == NT_EMAIL_11) {
            const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world\\par}";
            email->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                        "Hello bold world", false, true);
        } else if (kind == NT_EMAIL_10) {
            email->GetData().SetHTMLData("<html><body><p>Hello <b>bold</b> world</p></body></html>", true);
        } else {
            email->GetData().SetTextData("Hello plain world", false, true);
        }
        m_File.GetFileItem()->AddNode(email);
        EXPECT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        EXPECT_FALSE(email->IsDirty());
        return email;
    }
    Ids Fields() const { return Ids(m_Wnd.GetFieldList().begin(), m_Wnd.GetFieldList().end()); }
    std::string Field(UINT id)
    {
        CWnd* wnd = m_Wnd.GetDlgItem(id);
        if (auto* line = dynamic_cast<CAddressEdit*>(wnd))
            return line->GetAddressText();
        if (auto* edit = dynamic_cast<CRichEditCtrl*>(wnd))
            return edit->GetText();
        return wnd ? wnd->GetWindowText() : "(none)";
    }
    std::string Body() { return Lines(*m_Wnd.GetEditorWnd()); }
    void TypeBody(const char* text)
    {
        HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
        TerSetCursorPos(ter, -1, 0, FALSE);
        TerInsertText(ter, text, TRUE);
    }
    void TearDown() override
    {
        SetKeyDown(VK_CONTROL, false);
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    // What unrtf reads of the item's RTF body (--text or --html).
    std::string Unrtf(CEmailNode* email, const char* mode)
    {
        CRowBytes body;
        email->GetData().GetBuffer(body);
        const std::string path = m_sRoot + "/body.rtf";
        testsupport::WriteFile(path, std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()));
        std::string output;
        EXPECT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", mode, path}, &output), 0) << output;
        return output;
    }
    std::size_t UndoSteps() { return Doc().GetUndoManager().GetUndoList().size(); }
    CEmailWnd m_Wnd;
};

struct FieldListRow {
    const char* name;
    int state;   // 0 new, 1 received, 2 sent
    bool replyTo, time, sent;
    Ids fields;
};

class EmailWndFieldLists : public EmailWndTest, public ::testing::WithParamInterface<FieldListRow> {};

TEST_P(EmailWndFieldLists, FollowTheStateAndTheHeaderFormat)
{
    const FieldListRow& row = GetParam();
    m_Options.SetFlag("Email", "ShowReplyToFieldWhileSending", row.replyTo);
    m_Options.SetText("Email", "ET_Received_Email_Time", row.time ? "1" : "0");
    m_Options.SetText("Email", "ET_Sent_Email_Sent", row.sent ? "1" : "0");
    CEmailNode* email = AddEmail(NT_EMAIL, static_cast<State>(row.state));
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Fields(), row.fields);
    for (UINT id : row.fields) {
        EXPECT_NE(m_Wnd.GetDlgItem(id), nullptr) << id;
        EXPECT_NE(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(id)), nullptr) << id;
    }
    // A message being written has clickable recipient labels.
    EXPECT_EQ(dynamic_cast<CMessageLabelButton*>(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(kFrom))), nullptr);
    if (row.state == 0) {
        EXPECT_NE(dynamic_cast<CAddressLabelButton*>(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(kTo))), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EmailWndFieldLists,
    ::testing::Values(FieldListRow{"newMessage", 0, false, false, false, {kTo, kCc, kBcc, kFrom, kSubject}},
                      FieldListRow{"newWithReplyTo", 0, true, false, false, {kTo, kCc, kBcc, kFrom, kReplyTo, kSubject}},
                      FieldListRow{"receivedWithTime", 1, false, true, false, {kFrom, kTo, kCc, kSubject, kDate}},
                      FieldListRow{"receivedWithoutTime", 1, false, false, true, {kFrom, kTo, kCc, kSubject}},
                      FieldListRow{"sentWithSent", 2, true, false, true, {kFrom, kReplyTo, kTo, kCc, kSubject, kBcc, kDate}},
                      FieldListRow{"sentWithoutSent", 2, false, true, false, {kFrom, kTo, kCc, kSubject, kBcc}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmailWndTest, TheDateLabelSaysSentOnlyForSentMail)
{
    m_Options.SetText("Email", "ET_Received_Email_Time", "1");
    CEmailNode* received = AddEmail(NT_EMAIL, State::Received);
    ASSERT_TRUE(Make(m_Wnd, received));
    EXPECT_EQ(m_Wnd.GetLabelID(kDate), 615u);
    EXPECT_EQ(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(kDate))->GetWindowText(), LoadStringA(615));
    received->SetWasSent(true);
    EXPECT_EQ(m_Wnd.GetLabelID(kDate), 613u);
}

TEST_F(EmailWndTest, AReceivedMessageShowsItsHeaderAndBodyReadOnlyWhenTheFileIs)
{
    m_Options.SetText("Email", "ET_Received_Email_Time", "1");
    CEmailNode* email = AddEmail(NT_EMAIL, State::Received);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Field(kFrom), "\"Ann Lee\" <ann@example.org>");
    EXPECT_EQ(Field(kTo), "\"Bob Day\" <bob@example.org>, carl@example.org");
    EXPECT_EQ(Field(kCc), "dora@example.org");
    EXPECT_EQ(Field(kSubject), "Greetings");
    EXPECT_EQ(Field(kDate), CEmailWnd::FormatMessageTime(kSentAt));
    EXPECT_EQ(Body(), "Hello plain world");
    EXPECT_FALSE(m_Wnd.IsReadOnly());

    Doc().SetReadOnlyMode(true);
    m_Wnd.EnableEditing();
    EXPECT_TRUE(m_Wnd.IsReadOnly());
    auto* subject = dynamic_cast<CRichEditCtrl*>(m_Wnd.GetDlgItem(kSubject));
    subject->SetSel(0, 0);
    subject->SendMessage(WM_CHAR, 'x', 0);
    EXPECT_EQ(Field(kSubject), "Greetings");
    Doc().SetReadOnlyMode(false);
}

TEST_F(EmailWndTest, TheDateReadsAsTheUsersLocaleWritesIt)
{
    struct tm parts {};
    const std::time_t t = static_cast<std::time_t>(kSentAt);
    localtime_r(&t, &parts);
    for (const char* name : {"C.UTF-8", "de_DE.UTF-8"}) {
        locale_t loc = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
        if (!loc) {
            ADD_FAILURE() << "the locale " << name << " is not installed";
            continue;
        }
        char expected[128] = {};
        strftime_l(expected, sizeof expected, "%x %X", &parts, loc);
        freelocale(loc);
        const char* old = std::getenv("LC_ALL");
        const std::string saved = old ? old : "";
        setenv("LC_ALL", name, 1);
        EXPECT_EQ(CEmailWnd::FormatMessageTime(kSentAt), expected) << name;
        if (old)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    EXPECT_EQ(CEmailWnd::FormatMessageTime(0), "");
}

TEST_F(EmailWndTest, AComposedMessageReachesTheItemAndAnUnchangedOneRaisesNoEvent)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    email->SetTo("");
    email->SetSubject("");
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    ASSERT_TRUE(Make(m_Wnd, email));
    // An empty subject takes the focus first.
    ASSERT_TRUE(m_Wnd.SafeSetFocus());
    EXPECT_EQ(CWnd::GetFocus(), m_Wnd.GetDlgItem(kSubject));

    m_Log.m_events.clear();
    m_Wnd.SaveContent();
    EXPECT_EQ(m_Log.Of({19}), std::vector<std::string>{}) << "nothing changed";
    EXPECT_FALSE(email->IsDirty());
    // No account line names the sender: the sender stays as it was.
    EXPECT_EQ(email->GetFrom(), "\"Ann Lee\" <ann@example.org>");

    auto* to = dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kTo));
    to->SetAddressText("\"J\xC3\xBCrgen M\xC3\xBCller\" <j@example.de>, bob@example.org");
    dynamic_cast<CRichEditCtrl*>(m_Wnd.GetDlgItem(kSubject))->SetText("Plans");
    TypeBody("Dear all");
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetTo(), "\"J\xC3\xBCrgen M\xC3\xBCller\" <j@example.de>, bob@example.org");
    EXPECT_EQ(email->GetSubject(), "Plans");
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(email->GetData().GetPlainText(), "Hello plain worldDear all");
    EXPECT_TRUE(email->IsDirty());
}

TEST_F(EmailWndTest, CtrlEnterSavesAndAsksTheHostToSend)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    TypeBody(" more");
    SetKeyDown(VK_CONTROL, true);
    MSG msg{m_Wnd.GetEditorWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(m_Wnd.PreTranslateMessage(&msg));
    SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(email->GetData().GetPlainText(), "Hello plain world more");
    MSG posted{};
    ASSERT_TRUE(PeekMessage(&posted, m_Main.GetSafeHwnd(), WM_QBX_EMAIL_SEND_CTRL_ENTER, WM_QBX_EMAIL_SEND_CTRL_ENTER,
                            PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<CNode*>(posted.wParam), email);
    // Enter without Ctrl is the control's.
    MSG plain{m_Wnd.GetEditorWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_FALSE(m_Wnd.PreTranslateMessage(&plain));
}

TEST_F(EmailWndTest, AMessageShownForASecondIsReadAndNewMailGetsLevelTwo)
{
    wintypes::CScopedManualClock clock;
    CEmailNode* email = AddEmail(NT_EMAIL, State::Received);
    email->SetWasRead(false);
    email->SetNewMail(true);
    {
        CEmailWnd early;
        ASSERT_TRUE(Make(early, email));
        clock.Advance(900);
        wintypes::PumpMessages();
        early.DestroyWindow();
    }
    clock.Advance(200);
    wintypes::PumpMessages();
    EXPECT_FALSE(email->IsWasRead());
    EXPECT_TRUE(email->IsNewMail());

    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_TRUE(m_Wnd.IsReadTimerRunning());
    clock.Advance(1000);
    wintypes::PumpMessages();
    EXPECT_TRUE(email->IsWasRead());
    EXPECT_FALSE(email->IsNewMail());
    EXPECT_EQ(email->GetTodoLevel(), 2);
    EXPECT_FALSE(m_Wnd.IsReadTimerRunning());
}

TEST_F(EmailWndTest, AnRtfBodyIsShownAndAnUnchangedOneIsNotStored)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::Received);
    CRowBytes before;
    email->GetData().GetBuffer(before);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Body(), "Hello bold world|");
    m_Wnd.SaveContent();
    EXPECT_FALSE(email->IsDirty());
    email->SetHasAttachments(true);
    m_Wnd.SaveContent();
    EXPECT_FALSE(email->HasAttachments()) << "the flag follows the attachments on every save";
    CRowBytes after;
    email->GetData().GetBuffer(after);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(after.GetBuffer()), after.GetBufferSize()),
              std::string(reinterpret_cast<const char*>(before.GetBuffer()), before.GetBufferSize()));
}

TEST_F(EmailWndTest, AnHtmlMessageShowsItsTextReadOnlyAndNothingIsStored)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, State::Received);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Body().substr(0, std::string(CEmailWnd::kHtmlNotice).size()), CEmailWnd::kHtmlNotice);
    EXPECT_NE(Body().find("Hello bold world"), std::string::npos);
    EXPECT_TRUE(m_Wnd.IsReadOnly());
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_FALSE(email->IsDirty());
}

// A body whose kind the item's kind does not match is not loaded: the
// window opens and stores no body.
TEST_F(EmailWndTest, ABodyOfTheWrongKindIsNeitherShownNorOverwritten)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, State::New);
    email->GetData().SetTextData("plain, not HTML", false, true);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Body(), "");
    TypeBody("typed");
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetData().GetPlainText(), "plain, not HTML");
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_TEXT);
}

// ---- body modes ----

TEST_F(EmailWndTest, PlainTextBecomesRtfWithTheTextNotYetSaved)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    const CQBXID id = email->GetID();
    ASSERT_TRUE(Make(m_Wnd, email));
    TypeBody(" and more");
    const std::size_t before = UndoSteps();
    m_Wnd.OnRTFMode();
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(email->GetID(), id);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(Unrtf(email, "--text").find("Hello plain world and more"), std::string::npos) << Unrtf(email, "--text");
    EXPECT_EQ(Body(), "Hello plain world and more");
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_TRUE(std::find(m_Main.m_commands.begin(), m_Main.m_commands.end(), CEmailWnd::ID_REFRESH_COMMANDS) !=
                m_Main.m_commands.end());
}

TEST_F(EmailWndTest, RtfToPlainTextAndBackKeepsTheItemEachSwitchOneUndoStep)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    const CQBXID id = email->GetID();
    ASSERT_TRUE(Make(m_Wnd, email));
    const std::size_t before = UndoSteps();
    m_Wnd.OnTextMode();
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_TEXT);
    // The body kept no rendering of its own: the switch renders it.
    EXPECT_EQ(Body(), "Hello bold world|");
    EXPECT_EQ(UndoSteps(), before + 1);
    m_Wnd.OnRTFMode();
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(email->GetID(), id);
    EXPECT_EQ(Doc().GetNodeByID(id, true, true), email);
    EXPECT_EQ(UndoSteps(), before + 2);
    EXPECT_NE(Unrtf(email, "--text").find("Hello bold world"), std::string::npos);
}

TEST_F(EmailWndTest, BoldOnPlainTextAsksAndOnlyYesMakesItBoldRtf)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    auto bold = [&] {
        TerSelectBlock(m_Wnd.GetEditorWnd()->GetTerWindow(), 0, 0, 0, 5, FALSE);
        m_Wnd.OnCmdMsg(CEmailWnd::ID_CHAR_BOLD, CN_COMMAND, nullptr, nullptr);
    };
    (void)ter;
    m_Prompt.QueueAnswer(IDNO);
    bold();
    EXPECT_EQ(Prompts(), std::vector<std::string>{CEmailWnd::kAskRtf});
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_TEXT);

    m_Prompt.QueueAnswer(IDYES);
    bold();
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    m_Wnd.SaveContent();
    const std::string html = Unrtf(email, "--html");
    EXPECT_NE(html.find("<b>Hello</b>"), std::string::npos) << html;
}

TEST(EmailWndCompose, SettingsAreWrittenInTheirTextForm)
{
    const struct {
        bool bold, italic, underline;
        int size;
        COLORREF text, background;
        const char* face;
        const char* expected;
    } rows[] = {
        {false, false, false, 10, CEmailWnd::kNoColor, CEmailWnd::kNoColor, "Arial", "0,0,0,10,,,Arial"},
        {true, false, true, 12, RGB(255, 0, 16), RGB(0, 0, 0), "Times New Roman", "1,0,1,12,255.0.16,0.0.0,Times New Roman"},
        {false, true, false, 0, RGB(1, 2, 3), CEmailWnd::kNoColor, "", "0,1,0,0,1.2.3,,"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CEmailWnd::FormatComposeSettings(row.bold, row.italic, row.underline, row.size, row.text,
                                                   row.background, row.face),
                  row.expected);
}

}  // namespace

