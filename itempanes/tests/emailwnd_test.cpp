// The e-mail window: its header fields by the message's state and the
// header format, the header and the body loaded from the item and stored
// back, the read timer, Ctrl+Enter and the editing rule.
#include "itempanes/EmailWnd.h"

#include "itempanes/AddressEdit.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/MsgData.h"
#include "platform/ter/ter.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/clock.h"
#include "tests/support/testprocess.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/datafile/RowBytes.h"
#include "plaintools/StringResources.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/search/SearchFind.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/RichEditWndEx.h"
#include "itempanes/SelectRecipientsDlg.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/dataobject.h"
#include "platform/ui/opener.h"
#include "platform/ui/shell.h"
#include "platform/ui/realiser.h"
#include "platform/ui/resources.h"
#include "tests/support/testfolders.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <cstdlib>
#include <ctime>

using namespace itempanes_test;

namespace {

using Ids = std::vector<UINT>;
// Short names for the window's field ids, so that the expected lists below read as rows of fields.
// Those lists are compared element by element, so the order on screen counts as much as which
// fields are there.
constexpr UINT kTo = CEmailWnd::ID_TO, kCc = CEmailWnd::ID_CC, kBcc = CEmailWnd::ID_BCC,
               kFrom = CEmailWnd::ID_FROM, kReplyTo = CEmailWnd::ID_REPLY_TO, kSubject = CEmailWnd::ID_SUBJECT,
               kDate = CEmailWnd::ID_DATE;

// 2026-03-14 15:09:26 UTC.
constexpr std::int64_t kSentAt = 1773500966;

// Base of the window tests. m_Wnd belongs to the fixture, so it is a new object for each test, but
// it has no window until Make is called with an item. Options, the item's flags and its body are
// set before Make where a test wants the window to open with them.
class EmailWndTest : public WindowFixture {
protected:
    // New means that neither the incoming nor the sent flag is set. The order matters:
    // FieldListRow holds the state as a number, which is cast to this type, so 0 must stay New, 1
    // Received and 2 Sent.
    enum class State { New, Received, Sent };
    // Builds an e-mail item with known header texts and a body in the format that goes with its
    // kind, then saves the file. The fixed texts are what later comparisons rest on: in "Hello
    // plain world" the word "plain" takes the positions 6 to 11, in "Hello bold world" the word
    // "bold" those from 6 to 10.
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
        // The kind of the item and the format of its body go together: NT_EMAIL_11 holds RTF,
        // NT_EMAIL_10 holds HTML, and the other kind used here, NT_EMAIL, holds plain text. The
        // window does not load a body that breaks this pairing, which one test below brings about
        // on purpose.
        if (kind == NT_EMAIL_11) {
            const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world\\par}";
            email->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                        "Hello bold world", false, true);
        } else if (kind == NT_EMAIL_10) {
            email->GetData().SetHTMLData("<html><body><p>Hello <b>bold</b> world</p></body></html>", true);
        } else {
            email->GetData().SetTextData("Hello plain world", false, true);
        }
        // The item joins the file before the save, so that it starts out clean. A later IsDirty
        // check then tells what the window or the test did, and not what the setters above did.
        m_File.GetFileItem()->AddNode(email);
        EXPECT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        EXPECT_FALSE(email->IsDirty());
        return email;
    }
    Ids Fields() const { return Ids(m_Wnd.GetFieldList().begin(), m_Wnd.GetFieldList().end()); }
    // Reads a field as the user sees it, whatever control stands behind the id. An address line is
    // asked for its address text and a rich edit for its text; another control gives its window
    // text. With no control both casts yield null and the result is "(none)", so a missing field
    // shows up in the failed comparison instead of crashing the test.
    std::string Field(UINT id)
    {
        CWnd* wnd = m_Wnd.GetDlgItem(id);
        if (auto* line = dynamic_cast<CAddressEdit*>(wnd))
            return line->GetAddressText();
        if (auto* edit = dynamic_cast<CRichEditCtrl*>(wnd))
            return edit->GetText();
        return wnd ? wnd->GetWindowText() : "(none)";
    }
    // The editor's lines as one string. A paragraph's end shows as "|": the RTF body that ends in
    // \par reads "Hello bold world|", while the plain body without a line break reads "Hello plain
    // world".
    std::string Body() { return Lines(*m_Wnd.GetEditorWnd()); }
    // Inserts at the end of the body through the editor's own functions, without key messages. No
    // blank is added: "Dear all" after "Hello plain world" gives "Hello plain worldDear all", so a
    // caller who wants a gap passes it along. The item knows nothing of the text until the window
    // saves.
    void TypeBody(const char* text)
    {
        HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
        TerSetCursorPos(ter, -1, 0, FALSE);
        TerInsertText(ter, text, TRUE);
    }
    void TearDown() override
    {
        // The key is released here too, in case a test ends while it still counts as held. The
        // window is destroyed only if it has a handle, because some tests destroy it themselves or
        // never make it.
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
        // The string is built from the pointer and the size, so a zero byte inside the body would
        // not cut it short. The same path is used on each call; the file holds the body of the
        // latest one.
        testsupport::WriteFile(path, std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()));
        std::string output;
        // A separate program reads the RTF, so the check does not rest on the editor understanding
        // its own output. It needs unrtf at this path; an exit code other than 0 fails the test
        // and shows what the program printed.
        EXPECT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", mode, path}, &output), 0) << output;
        return output;
    }
    // Tests compare this with a count taken just before the action, so steps that the preparation
    // left in the list do not matter.
    std::size_t UndoSteps() { return Doc().GetUndoManager().GetUndoList().size(); }
    CEmailWnd m_Wnd;
};

// One situation for the field list: the message's state, the options in force, and the fields
// expected from top to bottom.
struct FieldListRow {
    const char* name;
    int state;   // 0 new, 1 received, 2 sent
    // Values of three options, in this order: the reply-to field, the time of received mail, the
    // sent time of sent mail. The first is stored as a flag, the other two as the texts "1" and
    // "0".
    bool replyTo, time, sent;
    Ids fields;
};

class EmailWndFieldLists : public EmailWndTest, public ::testing::WithParamInterface<FieldListRow> {};

TEST_P(EmailWndFieldLists, FollowTheStateAndTheHeaderFormat)
{
    // The options are written before the window is made, as the field list is checked right after
    // Make with no refresh in between.
    const FieldListRow& row = GetParam();
    m_Options.SetFlag("Email", "ShowReplyToFieldWhileSending", row.replyTo);
    m_Options.SetText("Email", "ET_Received_Email_Time", row.time ? "1" : "0");
    m_Options.SetText("Email", "ET_Sent_Email_Sent", row.sent ? "1" : "0");
    CEmailNode* email = AddEmail(NT_EMAIL, static_cast<State>(row.state));
    ASSERT_TRUE(Make(m_Wnd, email));
    // First the exact list in its order, then for each id that both the field and its label exist
    // as controls. The list alone would not show that the window created them.
    EXPECT_EQ(Fields(), row.fields);
    for (UINT id : row.fields) {
        EXPECT_NE(m_Wnd.GetDlgItem(id), nullptr) << id;
        EXPECT_NE(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(id)), nullptr) << id;
    }
    // A message being written has clickable recipient labels.
    EXPECT_EQ(dynamic_cast<CMessageLabelButton*>(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(kFrom))), nullptr);
    // The label of To is an address button in a message being written. The sender's label, checked
    // above, is no clickable label in any of the rows.
    if (row.state == 0) {
        EXPECT_NE(dynamic_cast<CAddressLabelButton*>(m_Wnd.GetDlgItem(m_Wnd.GetLabelCtrlID(kTo))), nullptr);
    }
}

// The rows cross the options on purpose. A received message with the sent option on but the time
// option off has no date, and a sent one with the time option on but the sent option off has none
// either: each of the two options counts for its own state alone. The reply-to field stands before
// the subject in a new message, but right after the sender in a sent one.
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
    // GetLabelID looks at the item when it is called: as soon as the sent flag is set below, the
    // same open window answers 613 instead of 615. The text of the label control is compared just
    // once, before that change.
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
    // The expected text comes from the window's own formatter, so this check holds in any locale
    // and time zone. How the formatter writes a date has a test of its own.
    EXPECT_EQ(Field(kDate), CEmailWnd::FormatMessageTime(kSentAt));
    EXPECT_EQ(Body(), "Hello plain world");
    // Being received does not lock a plain text message. Here the lock comes from the document's
    // mode, and the window takes it up when EnableEditing is called.
    EXPECT_FALSE(m_Wnd.IsReadOnly());

    Doc().SetReadOnlyMode(true);
    m_Wnd.EnableEditing();
    EXPECT_TRUE(m_Wnd.IsReadOnly());
    auto* subject = dynamic_cast<CRichEditCtrl*>(m_Wnd.GetDlgItem(kSubject));
    // The character goes straight to the control by a message, so the test shows that the field
    // itself refuses typing and not just that the window reports being read-only.
    subject->SetSel(0, 0);
    subject->SendMessage(WM_CHAR, 'x', 0);
    EXPECT_EQ(Field(kSubject), "Greetings");
    Doc().SetReadOnlyMode(false);
}

TEST_F(EmailWndTest, TheDateReadsAsTheUsersLocaleWritesIt)
{
    struct tm parts {};
    const std::time_t t = static_cast<std::time_t>(kSentAt);
    // The expected text is built from local time, so the test holds in whatever time zone it runs.
    // In UTC the constant stands for 15:09:26 on 14 March 2026.
    localtime_r(&t, &parts);
    // Two locales that write dates differently: the first puts the month before the day, the
    // second the day before the month. A formatter with one fixed pattern would fail for at least
    // one of them.
    for (const char* name : {"C.UTF-8", "de_DE.UTF-8"}) {
        locale_t loc = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
        // A locale that is not installed counts as a failure, not as a silent pass; the loop still
        // goes on to the next name.
        if (!loc) {
            ADD_FAILURE() << "the locale " << name << " is not installed";
            continue;
        }
        char expected[128] = {};
        strftime_l(expected, sizeof expected, "%x %X", &parts, loc);
        freelocale(loc);
        const char* old = std::getenv("LC_ALL");
        // The old value is copied before setenv, because the pointer from getenv may no longer
        // hold once the variable changes.
        const std::string saved = old ? old : "";
        // LC_ALL overrides the other locale variables. The variable changes between the two rounds
        // and the result must follow, so the formatter may not keep the locale of its first call.
        setenv("LC_ALL", name, 1);
        EXPECT_EQ(CEmailWnd::FormatMessageTime(kSentAt), expected) << name;
        // A variable that was not set is removed again instead of being set to an empty text, so
        // later tests meet the environment as it was.
        if (old)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    // Zero stands for no time: it gives an empty text, not the date on which the count of seconds
    // starts.
    EXPECT_EQ(CEmailWnd::FormatMessageTime(0), "");
}

TEST_F(EmailWndTest, AComposedMessageReachesTheItemAndAnUnchangedOneRaisesNoEvent)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    // Clearing the two fields alters the item, so it is saved a second time. Without that save the
    // check that an unchanged window leaves the item clean would fail for a reason that has
    // nothing to do with the window.
    email->SetTo("");
    email->SetSubject("");
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    ASSERT_TRUE(Make(m_Wnd, email));
    // An empty subject takes the focus first.
    ASSERT_TRUE(m_Wnd.SafeSetFocus());
    EXPECT_EQ(CWnd::GetFocus(), m_Wnd.GetDlgItem(kSubject));

    // The log is emptied first, so events raised while the item and the window were set up do not
    // count as events of this save.
    m_Log.m_events.clear();
    m_Wnd.SaveContent();
    EXPECT_EQ(m_Log.Of({19}), std::vector<std::string>{}) << "nothing changed";
    EXPECT_FALSE(email->IsDirty());
    // No account line names the sender: the sender stays as it was.
    EXPECT_EQ(email->GetFrom(), "\"Ann Lee\" <ann@example.org>");

    auto* to = dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kTo));
    // The bytes C3 BC are one letter in UTF-8. A hex escape takes in as many hex digits as follow
    // it; here "r" and "l" end it. A name that goes on with a letter from a to f would need its
    // literal split at that place.
    to->SetAddressText("\"J\xC3\xBCrgen M\xC3\xBCller\" <j@example.de>, bob@example.org");
    dynamic_cast<CRichEditCtrl*>(m_Wnd.GetDlgItem(kSubject))->SetText("Plans");
    TypeBody("Dear all");
    // Up to this call the new texts stand only in the controls. One save takes over the header
    // fields and the body together, and the body stays plain text because no formatting was used.
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetTo(), "\"J\xC3\xBCrgen M\xC3\xBCller\" <j@example.de>, bob@example.org");
    EXPECT_EQ(email->GetSubject(), "Plans");
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(email->GetData().GetPlainText(), "Hello plain worldDear all");
    EXPECT_TRUE(email->IsDirty());
}

TEST_F(EmailWndTest, TheSubjectOfANewMessageSitsRightBelowTheSenderBox)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    // The window gets a size of its own, 500 wide and 400 high, so that the layout does not depend
    // on the fixture's default.
    ASSERT_TRUE(Make(m_Wnd, email, RECT{10, 10, 510, 410}));
    m_Wnd.RepositionControls();
    // The sender box is made with the height of its open list; closed it
    // takes one line like the other fields.
    auto rect = [this](UINT id) {
        // GetWindowRect answers in screen coordinates. They are turned into the window's own,
        // because the edges are compared below with the work area, which is given in those.
        RECT r{};
        m_Wnd.GetDlgItem(id)->GetWindowRect(&r);
        m_Wnd.ScreenToClient(&r);
        return r;
    };
    const int gap = m_Wnd.GetSpaces().nVerticalGap;
    const Ids order = Fields();
    // This is an ASSERT because the loop below goes by index and rests on this order. Each field
    // must start one gap below the end of the one before it, so a sender box that still had its
    // open height would push the subject down and fail there.
    ASSERT_EQ(order, (Ids{kTo, kCc, kBcc, kFrom, kSubject}));
    EXPECT_EQ(rect(kFrom).bottom - rect(kFrom).top, m_Wnd.GetSpaces().nLabelHeight);
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_EQ(rect(order[i]).top, rect(order[i - 1]).bottom + gap) << order[i];
    RECT work{};
    m_Wnd.GetWorkArea(&work);
    // The body's area starts one gap below the last header field; space left over by the sender
    // box would show here as well.
    EXPECT_EQ(work.top, rect(kSubject).bottom + gap);
}

// "Select recipients..." edits To, Cc and Bcc as they stand on screen.
TEST_F(EmailWndTest, SelectRecipientsPutsTheChosenAddressesIntoTheirLines)
{
    // Adds an address book entry. The four calls below cover the cases that decide whether it is
    // offered: two complete ones, one that is not marked for the address book, and one that is
    // marked but has no address.
    auto addDelivery = [this](const char* name, const char* address, bool inBook) {
        auto* delivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, false));
        m_File.GetFileItem()->AddNode(delivery);
        delivery->SetName(name);
        delivery->SetDefaultAddress(address);
        delivery->SetIncludeToAB(inBook);
    };
    addDelivery("Zoe Park", "zoe@example.org", true);
    addDelivery("Ann Lee", "ann@example.org", true);
    addDelivery("Hidden One", "hidden@example.org", false);
    addDelivery("No Address", "", true);
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    ASSERT_TRUE(m_Wnd.CanSelectRecipients());
    // Typed but not saved yet: the dialog starts from the screen.
    dynamic_cast<CAddressEdit*>(m_Wnd.GetDlgItem(kBcc))->SetAddressText("typed@example.net");

    using Dlg = CSelectRecipientsDlg;
    // The script is queued before SelectRecipients is called and then plays the user once the
    // dialog is open. What it returns is the dialog's result, so IDOK accepts the changes and
    // IDCANCEL drops them.
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        auto& select = dynamic_cast<Dlg&>(dialog);
        auto rows = [&select](UINT id) { return dynamic_cast<CListBox*>(select.GetDlgItem(id))->GetItems(); };
        // Ann comes before Zoe although Zoe was added first. The selections further down rely on
        // this order: row 0 is Ann and row 1 is Zoe.
        EXPECT_EQ(rows(Dlg::ID_BOOK), (std::vector<std::string>{"Ann Lee <ann@example.org>", "Zoe Park <zoe@example.org>"}))
            << "the address book's entries with an address, by name";
        // The lists show a name without the quotes it has in the address line: "Bob Day" stands
        // there unquoted. The quotes come back when the lines are written, as the results after
        // the dialog show.
        EXPECT_EQ(rows(Dlg::ID_LIST_FIRST + Dlg::kTo),
                  (std::vector<std::string>{"Bob Day <bob@example.org>", "carl@example.org"}));
        EXPECT_EQ(rows(Dlg::ID_LIST_FIRST + Dlg::kBcc), std::vector<std::string>{"typed@example.net"});
        auto* book = dynamic_cast<CListBox*>(select.GetDlgItem(Dlg::ID_BOOK));
        // Zoe to To, twice: once.
        book->SetCurSel(1);
        select.OnAdd(Dlg::kTo);
        select.OnAdd(Dlg::kTo);
        // Ann to Cc, also when the address differs in letter case only.
        book->SetCurSel(0);
        select.OnAdd(Dlg::kCc);
        // The typed address differs from Ann's entry in its capitals alone. Ann still ends up in
        // Cc once, so the comparison of addresses ignores letter case.
        select.SetDlgItemText(Dlg::ID_ADDRESS, "ANN@example.org");
        select.OnAdd(Dlg::kCc);
        // A typed address goes before the book's choice; a typed text that
        // is no address goes nowhere and stays to be mended.
        select.SetDlgItemText(Dlg::ID_ADDRESS, "\"Eve, Smith\" <eve@example.net>");
        select.OnAdd(Dlg::kBcc);
        select.SetDlgItemText(Dlg::ID_ADDRESS, "not an address");
        select.OnAdd(Dlg::kTo);
        // The refused text is still in the field, and the message box it caused is checked after
        // the dialog. The field is then emptied so that the steps that follow start without it.
        EXPECT_EQ(select.GetDlgItemText(Dlg::ID_ADDRESS), "not an address");
        select.SetDlgItemText(Dlg::ID_ADDRESS, "");
        // Bob out of To.
        dynamic_cast<CListBox*>(select.GetDlgItem(Dlg::ID_LIST_FIRST + Dlg::kTo))->SetCurSel(0);
        // OnRemove takes no argument: it works on the row selected in the line before, which is
        // Bob, the first entry of To.
        select.OnRemove();
        return IDOK;
    });
    m_Wnd.SelectRecipients();
    // The prompt's records can hold more than message boxes, so they are sorted out by kind.
    // Exactly one warning is expected: adding the same address a second time passes without a
    // word.
    std::vector<std::string> warnings;
    for (const auto& r : m_Prompt.GetRecords())
        if (r.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            warnings.push_back(r.text);
    EXPECT_EQ(warnings, std::vector<std::string>{"\"not an address\" is not an e-mail address."});
    // Entries that were there keep their place and new ones follow: Bob is gone, carl stays, Zoe
    // comes after him. The unsaved Bcc text is kept in the same way.
    EXPECT_EQ(Field(kTo), "carl@example.org, \"Zoe Park\" <zoe@example.org>");
    EXPECT_EQ(Field(kCc), "dora@example.org, \"Ann Lee\" <ann@example.org>");
    EXPECT_EQ(Field(kBcc), "typed@example.net, \"Eve, Smith\" <eve@example.net>");
    // The dialog changes the lines on screen; the item has the new recipients once the window
    // saves.
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetTo(), "carl@example.org, \"Zoe Park\" <zoe@example.org>");
    EXPECT_EQ(email->GetBCC(), "typed@example.net, \"Eve, Smith\" <eve@example.net>");

    // Cancel leaves the lines alone.
    m_Prompt.QueueDialogScript([](CDialog& dialog) {
        auto& select = dynamic_cast<Dlg&>(dialog);
        dynamic_cast<CListBox*>(select.GetDlgItem(Dlg::ID_LIST_FIRST + Dlg::kCc))->SetCurSel(0);
        select.OnRemove();
        return IDCANCEL;
    });
    m_Wnd.SelectRecipients();
    EXPECT_EQ(Field(kCc), "dora@example.org, \"Ann Lee\" <ann@example.org>");
    // The context menu's entry reaches the window itself.
    bool fromMenu = false;
    m_Prompt.QueueDialogScript([&fromMenu](CDialog& dialog) {
        // The pointer form of the cast gives null for a dialog of another type, so the flag turns
        // true only if the command opened the recipients dialog. The command is sent as a message
        // to cover the window's own handling and not just the method.
        fromMenu = dynamic_cast<Dlg*>(&dialog) != nullptr;
        return IDCANCEL;
    });
    m_Wnd.SendMessage(WM_COMMAND, CChangeRecipientsAction::ID_CHANGE_RECIPIENTS, 0);
    EXPECT_TRUE(fromMenu);

    // A message that takes no typing offers no recipients to change.
    Doc().SetReadOnlyMode(true);
    m_Wnd.EnableEditing();
    EXPECT_FALSE(m_Wnd.CanSelectRecipients());
    Doc().SetReadOnlyMode(false);
}

// The editor's focus notices: getting the focus enters edit mode and, for
// a message that keeps its edit state, puts the caret back where it stood
// when the focus went; losing it remembers the caret without saving.
TEST_F(EmailWndTest, AMessageThatKeepsItsEditStateGetsItsCaretBackWithTheFocus)
{
    // Both cases use the same m_Wnd, so the window leaves edit mode and is destroyed at the end of
    // each round before Make runs again.
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "keeps its edit state" : "does not");
        CEmailNode* email = AddEmail(NT_EMAIL, State::New);
        // The flag is set before the save so that the item is clean when the window opens; the
        // IsDirty check further down then shows the effect of losing the focus.
        email->SetRetainEditState(keeps);
        ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        ASSERT_TRUE(Make(m_Wnd, email));
        HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
        EXPECT_FALSE(m_Wnd.IsEditing());
        m_Wnd.SendMessage(CQBTer::WM_TER_PROCESS, CQBTer::kProcessGotFocus, 0);
        EXPECT_TRUE(m_Wnd.IsEditing());
        TerSetCaretPos(ter, 6);
        // The stored position is read before the focus goes. For a message that does not keep its
        // edit state, this value must still be there afterwards.
        const long before = email->GetData().GetCaretPos();
        m_Wnd.SendMessage(CQBTer::WM_TER_PROCESS, CQBTer::kProcessLostFocus, 0);
        EXPECT_EQ(email->GetData().GetCaretPos(), keeps ? 6 : before);
        // Storing the caret position marks the item as changed when the state is kept. The body is
        // not written along with it, as the next check shows.
        EXPECT_EQ(email->IsDirty(), keeps);
        EXPECT_EQ(email->GetData().GetPlainText(), "Hello plain world") << "nothing saved";
        // The caret is moved away first. If it stayed at 6, finding it there after the focus
        // returns would not show that the position came from the item.
        TerSetCaretPos(ter, 0);
        m_Wnd.SendMessage(CQBTer::WM_TER_PROCESS, CQBTer::kProcessGotFocus, 0);
        EXPECT_EQ(TerGetCaretPos(ter), keeps ? 6 : 0);
        m_Wnd.ExitEditMode();
        m_Wnd.DestroyWindow();
    }
}

TEST_F(EmailWndTest, CtrlEnterSavesAndAsksTheHostToSend)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    TypeBody(" more");
    SetKeyDown(VK_CONTROL, true);
    // The key message is given to PreTranslateMessage directly, with the editor as its target.
    // TRUE means that the window has used it up, so the editor gets no line break from Ctrl+Enter.
    MSG msg{m_Wnd.GetEditorWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(m_Wnd.PreTranslateMessage(&msg));
    SetKeyDown(VK_CONTROL, false);
    // The typed text is already in the item when the request to send is picked up below. A host
    // that sends the item must not find the text as it was before the typing.
    EXPECT_EQ(email->GetData().GetPlainText(), "Hello plain world more");
    MSG posted{};
    // The request is posted, not sent, so it waits in the host window's queue. The filter lets
    // just this one message through, and its wParam carries the item to send.
    ASSERT_TRUE(PeekMessage(&posted, m_Main.GetSafeHwnd(), WM_QBX_EMAIL_SEND_CTRL_ENTER, WM_QBX_EMAIL_SEND_CTRL_ENTER,
                            PM_REMOVE));
    EXPECT_EQ(reinterpret_cast<CNode*>(posted.wParam), email);
    // Enter without Ctrl is the control's.
    MSG plain{m_Wnd.GetEditorWnd()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_FALSE(m_Wnd.PreTranslateMessage(&plain));
}

TEST_F(EmailWndTest, AMessageShownForASecondIsReadAndNewMailGetsLevelTwo)
{
    // The test moves this clock by hand, so it runs without waiting. After each step the messages
    // must be pumped, or a timer that is due would not reach the window.
    wintypes::CScopedManualClock clock;
    CEmailNode* email = AddEmail(NT_EMAIL, State::Received);
    email->SetWasRead(false);
    email->SetNewMail(true);
    {
        CEmailWnd early;
        ASSERT_TRUE(Make(early, email));
        // The first window goes after 900 ms, short of the full second. The 200 ms added after it
        // is gone bring the total to 1100, so a timer that outlived its window would mark the
        // message as read here.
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
    // The second window counts from its own start: the time spent in the first is not added. After
    // a full second the message is read, no longer new, and has level 2, and the timer has
    // stopped.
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
    // The bytes are kept to compare them at the end. An editor that writes RTF anew may word it
    // differently although the text is the same, so comparing the text would not be enough.
    CRowBytes before;
    email->GetData().GetBuffer(before);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Body(), "Hello bold world|");
    m_Wnd.SaveContent();
    EXPECT_FALSE(email->IsDirty());
    // The flag is set although the message has no attachment. The next save corrects it even with
    // an unchanged body, so the flag is brought up to date apart from the storing of the body.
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
    // The editor's text begins with the notice, so just as many characters as the notice has are
    // compared. The message's own text is looked for separately, without its tags.
    EXPECT_EQ(Body().substr(0, std::string(CEmailWnd::kHtmlNotice).size()), CEmailWnd::kHtmlNotice);
    EXPECT_NE(Body().find("Hello bold world"), std::string::npos);
    // Neither the document nor the item was set to read-only, so the lock comes from the HTML
    // body. Saving then leaves the format and the clean state alone, and the notice does not end
    // up in the message.
    EXPECT_TRUE(m_Wnd.IsReadOnly());
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_HTML);
    EXPECT_FALSE(email->IsDirty());
}

// Web pictures of a received HTML message stay blocked unless the item,
// the option or the sender's delivery item lets them show; mail being
// written always shows them.
TEST_F(EmailWndTest, WebPicturesOfReceivedMailShowOnlyWhereTheUserLetsThem)
{
    Doc().GetContextManager().GetDefaultContext();   // deliveries' captions ask it
    const struct {
        const char* name;
        State state;
        const char* from;
        bool itemAllows, optionAllows;
        const char* deliveryAddress;   // a delivery item of this address, or none
        bool deliveryAllows;
        bool blocked;
    } rows[] = {
        {"being written", State::New, "ann@example.org", false, false, nullptr, false, false},
        {"received", State::Received, "ann@example.org", false, false, nullptr, false, true},
        {"the item allows", State::Received, "ann@example.org", true, false, nullptr, false, false},
        {"the option allows", State::Received, "ann@example.org", false, true, nullptr, false, false},
        {"the sender's delivery allows", State::Received, "\"Bea\" <bea@example.org>", false, false,
         "Bea@Example.org", true, false},
        {"the sender's delivery does not", State::Received, "cy@example.org", false, false, "cy@example.org",
         false, true},
        {"another sender's delivery allows", State::Received, "dan@example.org", false, false, "eve@example.org",
         true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_Options.SetFlag("Email", "ShowExternalImages", row.optionAllows);
        // Delivery items stay in the document for the rows that follow, so each row that has one
        // uses an address no other row sends from. Reusing such an address would let one row
        // decide the result of another.
        if (row.deliveryAddress) {
            auto* delivery = dynamic_cast<CDeliveryNode*>(Doc().CreateNode(NT_DELIVERY, true));
            delivery->SetCaption(row.deliveryAddress);
            delivery->SetDefaultAddress(row.deliveryAddress);
            delivery->SetShowExternalImages(row.deliveryAllows);
            m_File.GetFileItem()->AddNode(delivery);
        }
        CEmailNode* email = AddEmail(NT_EMAIL_10, row.state);
        email->SetFrom(row.from);
        email->SetShowExternalHTMLImages(row.itemAllows);
        // A window of its own for each row, made after the option, the delivery and the item are
        // set, so the answer belongs to this row.
        CEmailWnd wnd;
        ASSERT_TRUE(Make(wnd, email));
        EXPECT_EQ(wnd.IsBlockingExternalImages(), row.blocked);
        wnd.DestroyWindow();
    }
}

// A body whose kind the item's kind does not match is not loaded: the
// window opens and stores no body.
TEST_F(EmailWndTest, ABodyOfTheWrongKindIsNeitherShownNorOverwritten)
{
    CEmailNode* email = AddEmail(NT_EMAIL_10, State::New);
    // Plain text goes into an item whose kind stands for HTML. The window still opens, with an
    // empty editor.
    email->GetData().SetTextData("plain, not HTML", false, true);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Body(), "");
    // Text typed into the empty editor makes this more than an unchanged save: even then the
    // stored body must stay as it was, since the user was not shown it.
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
    // The count is taken after the typing, so the one step found below belongs to the switch.
    const std::size_t before = UndoSteps();
    m_Wnd.OnRTFMode();
    // The same item object changes its kind and its stored format together and keeps its id, so
    // what refers to it by id still finds it. The text typed before the switch is part of the new
    // body, although it had not been saved.
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
    EXPECT_EQ(email->GetID(), id);
    EXPECT_EQ(email->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(Unrtf(email, "--text").find("Hello plain world and more"), std::string::npos) << Unrtf(email, "--text");
    EXPECT_EQ(Body(), "Hello plain world and more");
    EXPECT_EQ(UndoSteps(), before + 1);
    // The switch also asks the host to refresh its commands. Other commands may have arrived as
    // well, so the id is looked up in the list and not compared with all of it.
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
    // Looking up the id gives the very same object: the item was neither replaced nor copied by
    // switching there and back. The count of undo steps has gone up by one for each switch.
    EXPECT_EQ(Doc().GetNodeByID(id, true, true), email);
    EXPECT_EQ(UndoSteps(), before + 2);
    EXPECT_NE(Unrtf(email, "--text").find("Hello bold world"), std::string::npos);
}

TEST_F(EmailWndTest, BoldOnPlainTextAsksAndOnlyYesMakesItBoldRtf)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    // Selects the first five characters, "Hello", and sends the bold command. The editor's handle
    // and the selection are taken anew at each call, so the second try does not depend on what the
    // refused first one left behind.
    auto bold = [&] {
        TerSelectBlock(m_Wnd.GetEditorWnd()->GetTerWindow(), 0, 0, 0, 5, FALSE);
        m_Wnd.OnCmdMsg(CEmailWnd::ID_CHAR_BOLD, CN_COMMAND, nullptr, nullptr);
    };
    (void)ter;
    // The answer is queued before the command because the question comes up while the command
    // runs. No leaves both the kind and the format alone; Yes switches the message and then makes
    // the selection bold, not the whole text.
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
    // The fields are separated by commas and the parts of a colour by dots: bold, underlined, size
    // 12, red 255, blue 16 on black gives "1,0,1,12,255.0.16,0.0.0,Times New Roman". kNoColor
    // leaves its field empty, unlike black, which is 0.0.0. An empty face name leaves the last
    // comma at the end.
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


// ---- find, highlights, attachments and content commands ----

class EmailContent : public EmailWndTest {
protected:
    // Makes a text filter and switches it on for the default context. Both steps belong together:
    // the context is told which filter to use and that it is filtering. The tests call this before
    // Make, so the highlights are there when the window opens.
    void Filter(const std::vector<std::string>& keys)
    {
        CQBFilter* filter = Doc().GetFilterManager().CreateFilter();
        filter->SetSearchTextKey(keys);
        CQBXContext* context = Doc().GetContextManager().GetDefaultContext();
        context->SetFilterID(filter->GetID());
        context->SetFiltering(true);
    }
    // Writes the highlighted ranges as "from-to " with a blank after each one, and an empty text
    // when there are none. The end is the position after the last character: "plain" at the start
    // gives "0-5 ".
    std::string Blocks()
    {
        HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
        std::string out;
        for (int i = 0; i < TerGetHighlightBlockCount(ter); ++i) {
            long from = 0, to = 0;
            TerGetHighlightBlock(ter, i, &from, &to);
            out += std::to_string(from) + "-" + std::to_string(to) + " ";
        }
        return out;
    }
    // Writes a file into a folder apart from the attachments, so a copy can be told from its
    // original. An empty second argument stands for the default content, so this helper cannot
    // make an empty file: "notes.txt" without content holds "bytes of notes.txt".
    std::string Source(const std::string& name, const std::string& bytes = "")
    {
        std::filesystem::create_directories(m_sRoot + "/source");
        const std::string path = m_sRoot + "/source/" + name;
        testsupport::WriteFile(path, bytes.empty() ? "bytes of " + name : bytes);
        return path;
    }
    // Makes a real image of 40 by 30 pixels and writes its bytes to a file, so that code which
    // decodes the picture has something to read.
    std::string Png()
    {
        CCompressedImage image;
        EXPECT_TRUE(image.CreateFromScratch(40, 30, RGB(0, 90, 200), CCompressedImage::PNG_IMAGE));
        const std::vector<BYTE> png = image.GetData();
        return Source("photo.png", std::string(png.begin(), png.end()));
    }
    std::string Folder()
    {
        std::string folder;
        EXPECT_TRUE(m_Wnd.GetAttachmentFolder(folder));
        return folder;
    }
    // Sends a command through the window's command routing instead of calling its handler, so a
    // test also covers the link from the id to the handler. The result tells whether the command
    // was taken, not whether it changed anything.
    BOOL Command(UINT id) { return m_Wnd.OnCmdMsg(id, 0, nullptr, nullptr); }
    // Asks the window how it would show a command. The base fixture has a type of the same name;
    // before "::" the language looks only for types and namespaces, so State::New in the tests
    // still means the message's state. Without "::" the name means this method here.
    CommandState State(UINT id)
    {
        CCmdUI ui;
        ui.Reset(id);
        ui.DoUpdate(&m_Wnd, FALSE);
        return ui.GetState();
    }
    // A file object at the body's start, the caret on it.
    HWND AttachAtStart(const std::string& name, const std::string& bytes)
    {
        HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
        TerSetCursorPos(ter, 0, 0, FALSE);
        m_Wnd.InsertAttachment(Source(name, bytes), CTXAttachment::ATT_FILE);
        // The caret is put back to the start after the insertion, because the commands for an
        // attachment work on the object at the caret. With the caret elsewhere they find none.
        TerSetCursorPos(ter, 0, 0, FALSE);
        return ter;
    }
    // Some commands act on the body only while it has the focus and go to the host otherwise. A
    // failed ASSERT leaves just this helper, not the test that called it, so the test goes on with
    // the failure noted.
    void FocusBody()
    {
        ASSERT_TRUE(m_Wnd.EnterEditMode(0));
        m_Wnd.GetEditorWnd()->SetFocus();
        ASSERT_TRUE(m_Wnd.IsEditorFocused());
    }
    // Stands in for the file dialogs. An answer has to be queued before the command that opens the
    // dialog; a dialog without an answer counts as cancelled, which the test of saving an
    // attachment makes use of.
    ui::CScopedHeadlessFileDialog m_Files;
};

TEST_F(EmailContent, FilterKeysShowAtEveryHitAlsoAfterAResizeAndAreNeverStored)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::Received);
    email->GetData().SetTextData("plain one, plain two\r\nand PLAIN three", false, true);
    // The empty key next to "plain" must not match anywhere.
    Filter({"plain", ""});
    ASSERT_TRUE(Make(m_Wnd, email));
    // The third hit is found although it is in capitals. Its place shows how positions are
    // counted: the first line has 20 characters, the line break counts as one although it is
    // stored as two, and "and " takes four, which makes 25.
    EXPECT_EQ(Blocks(), "0-5 11-16 25-30 ");
    EXPECT_EQ(TerGetCaretPos(m_Wnd.GetEditorWnd()->GetTerWindow()), 0) << "scrolled to the earliest hit";
    // A click in the text takes them away; a resize puts them back.
    m_Wnd.GetEditorWnd()->ClearFilterHighlights(true);
    ASSERT_EQ(Blocks(), "");
    // The window becomes narrower, so the lines may break elsewhere. The ranges are positions in
    // the text and not on the screen, so the same ones are expected again.
    m_Wnd.MoveWindow(RECT{10, 10, 110, 310}, TRUE);
    m_Wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 300));
    EXPECT_EQ(Blocks(), "0-5 11-16 25-30 ");
    ASSERT_TRUE(m_Wnd.EnterEditMode(1));
    EXPECT_EQ(Blocks(), "") << "gone while editing";
    ASSERT_TRUE(m_Wnd.ExitEditMode());
    EXPECT_EQ(Blocks(), "0-5 11-16 25-30 ");
    // The body is marked as changed so that the save really writes it. Otherwise the unchanged
    // body would be left alone and the check would not show that highlights stay out of it.
    m_Wnd.GetEditorWnd()->SetModify(TRUE);
    m_Wnd.SaveContent();
    EXPECT_EQ(email->GetData().GetPlainText(), "plain one, plain two\r\nand PLAIN three");
}

TEST_F(EmailContent, AnRtfBodyShowsItsKeysAndStoresNoneOfThem)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::Received);
    Filter({"bold"});
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_EQ(Blocks(), "6-10 ");
    m_Wnd.GetEditorWnd()->SetModify(TRUE);
    m_Wnd.SaveContent();
    const std::string html = Unrtf(email, "--html");
    EXPECT_NE(html.find("<b>bold</b>"), std::string::npos) << html;
    // The bold of the message itself must survive while the highlight's colour must not. The
    // converted text is searched for a background, and the RTF below for the highlight command, so
    // a colour that the converter left out would still be noticed.
    EXPECT_EQ(html.find("background"), std::string::npos) << html;
    CRowBytes body;
    email->GetData().GetBuffer(body);
    const std::string rtf(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    EXPECT_EQ(rtf.find("\\highlight"), std::string::npos) << rtf;
}

TEST_F(EmailContent, FindStartsEditModeOnAHit)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    CSearchSubKey term;
    term.CreateTextSubKey("world", false, false, true, false);
    CSearchFind request(term);
    request.m_nMode = CSearchFind::ModeFind;
    // The window is not in edit mode before the search. A hit brings it there and leaves the found
    // word selected, so the user can go on typing or searching from it.
    EXPECT_TRUE(m_Wnd.Find(request));
    EXPECT_TRUE(m_Wnd.IsEditing());
    EXPECT_EQ(m_Wnd.GetSelectedText(), "world");
}

TEST_F(EmailContent, TheSameFileTwiceGivesTwoNumberedFilesAndTwoAttachments)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    const std::string file = Source("notes.txt");
    m_Wnd.InsertAttachment(file, CTXAttachment::ATT_FILE);
    m_Wnd.InsertAttachment(file, CTXAttachment::ATT_FILE);
    std::vector<std::string> names;
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared by position.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "notes.txt");
    // How the second name is numbered is left open, but it must differ from the first and sort
    // after it. The content check shows that the second file is a full copy.
    EXPECT_NE(names[1], "notes.txt");
    EXPECT_EQ(testsupport::ReadFile(Folder() + "/" + names[1]), "bytes of notes.txt");
    // The item's list and the objects in the editor are counted separately; the two must agree
    // after each insertion.
    ASSERT_EQ(email->GetAttachments().Count(), 2);
    EXPECT_EQ(email->GetAttachments()[0]->GetSizeOnDisk(), std::string("bytes of notes.txt").size());
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetAttachmentsCount(), 2);
}

TEST_F(EmailContent, AMissingFileRaisesAndAddsNothing)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    try {
        m_Wnd.CreateAttachment(m_sRoot + "/nowhere.txt", CTXAttachment::ATT_FILE);
        // Reached only if the call did not throw. Without this line the test would pass even if
        // the missing file were accepted.
        ADD_FAILURE() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "File does not exist");
    }
    EXPECT_EQ(email->GetAttachments().Count(), 0);
}

TEST_F(EmailContent, APictureKeepsAPlainTextEmailPlainOnlyOnItsFirstLine)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    email->GetData().SetTextData("first\r\nsecond", false, true);
    ASSERT_TRUE(Make(m_Wnd, email));
    const std::string png = Png();
    // Row 0 is the first line and row 1 the second. The same picture goes in twice; the message
    // stays plain text the first time and becomes RTF the second, so the line of the caret makes
    // the difference.
    TerSetCursorPos(m_Wnd.GetEditorWnd()->GetTerWindow(), 0, 0, FALSE);
    m_Wnd.InsertAttachment(png, CTXAttachment::ATT_PICTURE);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
    TerSetCursorPos(m_Wnd.GetEditorWnd()->GetTerWindow(), 1, 0, FALSE);
    m_Wnd.InsertAttachment(png, CTXAttachment::ATT_PICTURE);
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL_11);
}

TEST_F(EmailContent, AttachingPutsThePickedFilesInAndWithoutTheFocusTheHostDoes)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    // The body does not have the focus yet. The commands still count as taken, but they are passed
    // to the host under the host's own ids and no file dialog opens.
    EXPECT_TRUE(Command(CEmailWnd::ID_ATTACH_FILES));
    EXPECT_TRUE(Command(CEmailWnd::ID_INSERT_PICTURE));
    EXPECT_EQ(m_Main.m_commands,
              (std::vector<UINT>{CEmailWnd::ID_HOST_ATTACH_FILES, CEmailWnd::ID_HOST_INSERT_PICTURE}));
    EXPECT_TRUE(m_Files.GetRecords().empty());

    FocusBody();
    // With the focus in the body the window asks for the files itself. The host's list still has
    // the two commands from before, so nothing was passed on this time.
    m_Files.QueueAnswer(ui::FileDialogAnswer{{Source("a.txt"), Source("b.txt")}});
    EXPECT_TRUE(Command(CEmailWnd::ID_ATTACH_FILES));
    EXPECT_EQ(email->GetAttachments().Count(), 2);
    EXPECT_TRUE(email->IsDirty()) << "the body was saved";
    EXPECT_EQ(m_Main.m_commands.size(), 2u);
}

TEST_F(EmailContent, TheHeaderFieldsAttachFilesToTheMessage)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    m_Files.QueueAnswer(ui::FileDialogAnswer{{Source("from-subject.txt")}});
    CWnd* subject = m_Wnd.GetDlgItem(kSubject);
    ASSERT_NE(subject, nullptr);
    // The command goes to the subject field and not to the window. The file must still become an
    // attachment of the message, as a header line cannot hold one.
    EXPECT_TRUE(subject->OnCmdMsg(CRichEditWndEx::ID_INSERT_FILE, 0, nullptr, nullptr));
    ASSERT_EQ(email->GetAttachments().Count(), 1);
    EXPECT_EQ(email->GetAttachments()[0]->GetFileName(), "from-subject.txt");
}

TEST_F(EmailContent, AHeaderFieldsStampIsTheWindowsAnswerAndAnEmptyOneChangesNothing)
{
    // A text is set for 40114 and none for 40113, which gives one stamp with a text and one
    // without.
    m_Options.SetCommandText(40114, "15:09");
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    std::string text = "old";
    // The message carries a pointer to the caller's string, which is filled before SendMessage
    // returns. The result is 1 when there is a text. For the stamp without one it is 0, and the
    // string is emptied rather than left at its old value.
    EXPECT_EQ(m_Wnd.SendMessage(WM_QBX_GET_STAMP, 40114, reinterpret_cast<LPARAM>(&text)), 1);
    EXPECT_EQ(text, "15:09");
    EXPECT_EQ(m_Wnd.SendMessage(WM_QBX_GET_STAMP, 40113, reinterpret_cast<LPARAM>(&text)), 0);
    EXPECT_EQ(text, "");

    auto* subject = dynamic_cast<CRichEditWndEx*>(m_Wnd.GetDlgItem(kSubject));
    ASSERT_NE(subject, nullptr);
    subject->SetSel(0, -1);
    EXPECT_TRUE(subject->OnCmdMsg(40114, 0, nullptr, nullptr));
    EXPECT_EQ(subject->GetText(), "15:09");
    subject->SetSel(0, -1);
    // The whole subject is selected, so inserting an empty stamp would delete it. The command
    // counts as taken, yet the text stays.
    EXPECT_TRUE(subject->OnCmdMsg(40113, 0, nullptr, nullptr));
    EXPECT_EQ(subject->GetText(), "15:09");
}

TEST_F(EmailContent, AStampReplacesTheSelectionAndARubberStampGivesItsPlainText)
{
    m_Options.SetCommandText(40113, "2026-03-14");
    CNoteNode* stampNote = AddNote("Stamp");
    const std::string rtf = "{\\rtf1 Kind {\\b regards}}";
    stampNote->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                    true, true);
    ASSERT_TRUE(Doc().GetRubberStamps().AddRubberStamp(stampNote->GetID()));
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    // Columns 6 to 11 of "Hello plain world" are the word "plain", which the date then replaces.
    TerSelectBlock(ter, 0, 6, 0, 11, FALSE);
    EXPECT_TRUE(Command(40113));
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText(), "Hello 2026-03-14 world");
    // The caret goes to the start without a selection, so the rubber stamp is put in front of the
    // text and replaces nothing. The note's bold word arrives as plain characters, and the message
    // does not turn into RTF.
    TerSetCaretPos(ter, 0);
    EXPECT_TRUE(Command(CNoteTxWnd::ID_RUBBER_STAMP_FIRST));
    EXPECT_EQ(m_Wnd.GetEditorWnd()->GetPlainText(), "Kind regardsHello 2026-03-14 world");
    EXPECT_EQ(email->GetNodeType(), NT_EMAIL);
}

TEST_F(EmailContent, EncryptIsOfferedForAnEmptyBodyAndNothingWhenReadOnly)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    // The literal is exactly 8 bytes long without its closing zero. The number must be changed
    // along with the text, as the length is not worked out here.
    email->GetData().SetRTFData(reinterpret_cast<const BYTE*>("{\\rtf1 }"), 8, "", false, true);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_TRUE(State(CNoteTxWnd::ID_ENCRYPT).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_DECRYPT).enabled);
    // The item is locked while its window is open, and the next query already shows it: the
    // command's state is worked out from the item at that moment.
    email->SetReadOnly(true);
    EXPECT_FALSE(State(CNoteTxWnd::ID_ENCRYPT).enabled);
    // The command is sent although it is shown as not available. The window encrypts nothing
    // itself; it hands the request to the host under the host's number.
    EXPECT_TRUE(Command(CNoteTxWnd::ID_ENCRYPT));
    EXPECT_EQ(m_Main.m_commands, std::vector<UINT>{40137}) << "relayed as the host's own";
}

TEST_F(EmailContent, APictureCannotBeInsertedIntoPlainTextNorAnythingIntoAReadOnlyMessage)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_FALSE(State(CEmailWnd::ID_INSERT_PICTURE).enabled);
    EXPECT_TRUE(State(CEmailWnd::ID_ATTACH_FILES).enabled);
    // The lock is put on the window here, while the item and the document stay writable. The
    // commands that insert something go by the window's state.
    m_Wnd.EnableEditing(false, false);
    EXPECT_FALSE(State(CEmailWnd::ID_ATTACH_FILES).enabled);
    EXPECT_FALSE(State(40114).enabled);
}


TEST(EmailAddressBook, TheEntryIsTheAddressBehindItsShownText)
{
    // The mailto prefix is taken off in either letter case. "Lund, Bea" is put in quotes, so its
    // comma cannot be read as the end of a recipient. A shown text that equals the address apart
    // from letter case adds no name, and an address of another kind or an empty one gives an empty
    // entry.
    const struct {
        const char *address, *shown, *entry;
    } rows[] = {
        {"mailto:bea@example.org", "Lund, Bea", "\"Lund, Bea\" <bea@example.org>"},
        {"mailto:bea@example.org", "Bea Lund", "\"Bea Lund\" <bea@example.org>"},
        {"MAILTO:bea@example.org", "BEA@example.org", "bea@example.org"},
        {"bea@example.org", "Bea", "Bea <bea@example.org>"},
        {"mailto:bea@example.org", "", "bea@example.org"},
        {"http://example.org/", "site", ""},
        {"", "Bea", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CEmailWnd::MakeAddressBookEntry(row.address, row.shown), row.entry) << row.address;
}

TEST_F(EmailContent, LinksAreOfferedOnlyOutsidePlainText)
{
    CEmailNode* email = AddEmail(NT_EMAIL, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    EXPECT_FALSE(State(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK).enabled);
    EXPECT_FALSE(State(CNoteTxWnd::ID_EDIT_LINK).enabled);
    // The open window is switched to RTF, and the same command becomes available without making
    // the window again.
    m_Wnd.OnRTFMode();
    EXPECT_TRUE(State(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK).enabled);
}

// ---- paste, select all, links and objects ----

// What another program puts on the clipboard: RTF and its text, or text.
void PutClipboard(const std::string& rtf, const std::u16string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard must be emptied before new data goes in, or formats of the previous content
    // could remain beside it. Both formats are put in during one opening. Their sizes include the
    // closing zero, and each block belongs to the clipboard once it is handed over.
    EmptyClipboard();
    if (!rtf.empty())
        SetClipboardData(RegisterClipboardFormatA("Rich Text Format"), GlobalBlockOf(rtf.c_str(), rtf.size() + 1));
    SetClipboardData(CF_UNICODETEXT, GlobalBlockOf(text.c_str(), (text.size() + 1) * sizeof(char16_t)));
    CloseClipboard();
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return "(not open)";
    // Asks for the narrow text although the helper above stores UTF-16; the clipboard converts
    // between its text formats. The text is copied before the block is unlocked, and the block is
    // not freed, since it belongs to the clipboard.
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

struct PasteRow {
    const char* name;
    NODETYPE kind;
    UINT id;
    bool rich;       // RTF on the clipboard besides the text
    bool readOnly;
    // False for the read-only rows, where the body must stay as it was. The test then returns
    // before it looks at the bold, so that value has no effect in those rows.
    bool pasted;
    bool bold;       // the pasted word kept its bold
};

class EmailPaste : public EmailContent, public ::testing::WithParamInterface<PasteRow> {};

TEST_P(EmailPaste, TakesTheClipboardAsTheBodysKindAllows)
{
    const PasteRow& row = GetParam();
    CEmailNode* email = AddEmail(row.kind, State::New);
    email->SetReadOnly(row.readOnly);
    ASSERT_TRUE(Make(m_Wnd, email));
    const std::string before = Body();
    PutClipboard(row.rich ? "{\\rtf1\\ansi {\\b Pasted}}" : "", u"Pasted");
    TerSetCursorPos(m_Wnd.GetEditorWnd()->GetTerWindow(), 0, 0, FALSE);
    // The command counts as taken even when the message is read-only. Whether something was pasted
    // is seen from the body and not from this result.
    EXPECT_TRUE(Command(row.id));
    if (!row.pasted) {
        EXPECT_EQ(Body(), before);
        EXPECT_FALSE(State(CEmailWnd::ID_EDIT_PASTE).enabled);
        return;
    }
    EXPECT_EQ(Body(), "Pasted" + before);
    if (row.kind != NT_EMAIL_11)
        return;
    m_Wnd.GetEditorWnd()->SetModify(TRUE);
    m_Wnd.SaveContent();
    const std::string html = Unrtf(email, "--html");
    // Both sides are yes or no: the word must be bold exactly where the row says so. With the same
    // RTF on the clipboard, the ordinary paste keeps the bold and the text-only paste drops it.
    EXPECT_EQ(html.find("<b>Pasted") != std::string::npos, row.bold) << html;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EmailPaste,
    ::testing::Values(PasteRow{"RichIntoRtf", NT_EMAIL_11, CEmailWnd::ID_EDIT_PASTE, true, false, true, true},
                      PasteRow{"SecondIdIntoRtf", NT_EMAIL_11, CEmailWnd::ID_EDIT_PASTE_2, true, false, true, true},
                      PasteRow{"TextAloneIntoRtf", NT_EMAIL_11, CEmailWnd::ID_PASTE_TEXT, true, false, true, false},
                      PasteRow{"TextIntoPlain", NT_EMAIL, CEmailWnd::ID_EDIT_PASTE, false, false, true, false},
                      PasteRow{"RichIntoPlain", NT_EMAIL, CEmailWnd::ID_EDIT_PASTE, true, false, true, false},
                      PasteRow{"TextAloneIntoPlain", NT_EMAIL, CEmailWnd::ID_PASTE_TEXT, true, false, true, false},
                      PasteRow{"NothingIntoReadOnly", NT_EMAIL_11, CEmailWnd::ID_EDIT_PASTE, true, true, false, false},
                      PasteRow{"NoTextIntoReadOnly", NT_EMAIL, CEmailWnd::ID_PASTE_TEXT, false, true, false, false}),
    [](const ::testing::TestParamInfo<PasteRow>& info) { return std::string(info.param.name); });

TEST_F(EmailContent, PastedFilesBecomeTheMessagesAttachments)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    const std::string listed = Source("listed.txt", "L");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, CreateDropFilesBlock({listed}));
    CloseClipboard();
    EXPECT_TRUE(Command(CEmailWnd::ID_EDIT_PASTE));
    ASSERT_EQ(email->GetAttachments().Count(), 1);
    EXPECT_EQ(testsupport::ReadFile(Folder() + "/listed.txt"), "L");
    EXPECT_EQ(testsupport::ReadFile(listed), "L") << "copied, never moved";
    EXPECT_TRUE(email->IsDirty()) << "the body was saved";
    MSG check{};
    // The check of the image positions is posted, so it is still waiting after the command has
    // returned. The test takes it out of the queue here and looks at its id.
    EXPECT_TRUE(PeekMessage(&check, m_Wnd.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(check.wParam, CEmailWnd::ID_CHECK_IMAGE_POSITIONS);

    // Files a file manager offers without a disk behind them.
    ASSERT_TRUE(SetClipboardFiles({{"listed.txt", "22"}}));
    EXPECT_TRUE(Command(CEmailWnd::ID_EDIT_PASTE_2));
    EXPECT_EQ(email->GetAttachments().Count(), 2);
    EXPECT_EQ(testsupport::ListFolder(Folder()), (std::set<std::string>{"listed.txt", "listed (2).txt"}));
    EXPECT_EQ(testsupport::ReadFile(Folder() + "/listed (2).txt"), "22");
    // The offered files are removed from the clipboard again, so they are not there for code that
    // runs later.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
}

TEST_F(EmailContent, FilesDroppedOnTheBodyBecomeAttachmentsAndAReadOnlyMessageTakesNone)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    // The editor's view asks the editor's own window, which asks the
    // e-mail window.
    HWND parent = TerGetParentWindow(ter);
    ASSERT_EQ(parent, m_Wnd.GetEditorWnd()->GetSafeHwnd());
    const std::string list = Source("a.txt", "A") + "\n" + Source("b.txt", "B");
    // The drop arrives as a list of paths with a line break between them. The result 1 tells the
    // editor that the drop has been dealt with, so it does not insert the files a second time in
    // its own way.
    EXPECT_EQ(::SendMessage(parent, CQBTer::kBeforeDrop, reinterpret_cast<WPARAM>(ter),
                            reinterpret_cast<LPARAM>(list.c_str())),
              1);
    EXPECT_EQ(email->GetAttachments().Count(), 2);
    EXPECT_EQ(testsupport::ListFolder(Folder()), (std::set<std::string>{"a.txt", "b.txt"}));
    EXPECT_TRUE(email->IsDirty()) << "the body was saved";
    MSG check{};
    ASSERT_TRUE(PeekMessage(&check, m_Wnd.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(check.wParam, CEmailWnd::ID_CHECK_IMAGE_POSITIONS);

    CEmailNode* locked = AddEmail(NT_EMAIL_11, State::New);
    // The second message is locked before its window is made. Its drop goes straight to the e-mail
    // window, as the route through the editor has been covered above.
    locked->SetReadOnly(true);
    CEmailWnd other;
    ASSERT_TRUE(Make(other, locked));
    EXPECT_EQ(other.SendMessage(CQBTer::kBeforeDrop, 0, reinterpret_cast<LPARAM>(list.c_str())), 1)
        << "taken, so the editor puts nothing in either";
    EXPECT_EQ(locked->GetAttachments().Count(), 0);
    other.DestroyWindow();
}

TEST_F(EmailContent, SelectAllTakesTheWholeBody)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    m_Wnd.OnSelectAll();
    EXPECT_EQ(m_Wnd.GetSelectedText(), "Hello bold world\r\n") << "the last paragraph's end too";
}

TEST_F(EmailContent, CopyHyperlinkCopiesTheAddressNotTheShownText)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = m_Wnd.GetEditorWnd()->GetTerWindow();
    TerSetCursorPos(ter, 0, 0, FALSE);
    ASSERT_TRUE(TerInsertHyperlink(ter, "the site", "https://example.org/page", TRUE));
    TerSetCursorPos(ter, 0, 3, FALSE);
    // A known text goes onto the clipboard first, so the check after the command shows that the
    // command replaced it.
    PutClipboard("", u"before");
    EXPECT_TRUE(Command(CEmailWnd::ID_COPY_HYPERLINK));
    EXPECT_EQ(ClipboardText(), "https://example.org/page");

    // An address written in plain text is selected and copied.
    CEmailNode* plain = AddEmail(NT_EMAIL, State::New);
    plain->GetData().SetTextData("see www.example.org/x today", false, true);
    CEmailWnd other;
    ASSERT_TRUE(Make(other, plain));
    // Column 8 lies inside the address, which runs from 4 to 21 in this text. The whole address is
    // copied and selected, although the caret stands in the middle of it.
    TerSetCursorPos(other.GetEditorWnd()->GetTerWindow(), 0, 8, FALSE);
    EXPECT_TRUE(other.OnCmdMsg(CEmailWnd::ID_COPY_HYPERLINK, 0, nullptr, nullptr));
    EXPECT_EQ(ClipboardText(), "www.example.org/x");
    EXPECT_EQ(other.GetSelectedText(), "www.example.org/x");

    // No link at the caret leaves the clipboard alone.
    TerSetCursorPos(other.GetEditorWnd()->GetTerWindow(), 0, 1, FALSE);
    EXPECT_TRUE(other.OnCmdMsg(CEmailWnd::ID_COPY_HYPERLINK, 0, nullptr, nullptr));
    EXPECT_EQ(ClipboardText(), "www.example.org/x");
    other.DestroyWindow();
}

TEST_F(EmailContent, TheObjectAtTheCaretOpensThroughTheOpenerAndSavesWhereTheUserSays)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    HWND ter = AttachAtStart("report.txt", "the report");
    // The attachment changed the message, so it is stored and the file saved. From this clean
    // state the test can show that opening the attachment alters nothing.
    m_Wnd.SaveContent();
    ASSERT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
    ASSERT_FALSE(email->IsDirty());

    // Takes the place of the system's opener as long as it exists and keeps the targets, so no
    // program starts during the test.
    ui::CScopedRecordingOpener opener;
    EXPECT_TRUE(Command(CEmailWnd::ID_OPEN_ATTACHMENT));
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{Folder() + "/report.txt"});
    EXPECT_FALSE(email->IsDirty()) << "opening changes nothing";

    const std::string target = m_sRoot + "/saved/copy.txt";
    std::filesystem::create_directories(m_sRoot + "/saved");
    m_Files.QueueAnswer(ui::FileDialogAnswer{{target}});
    EXPECT_TRUE(Command(CEmailWnd::ID_SAVE_ATTACHMENT_AS));
    EXPECT_EQ(testsupport::ReadFile(target), "the report");
    ASSERT_EQ(m_Files.GetRecords().size(), 1u);
    const ui::FileDialogRequest asked = m_Files.GetRecords()[0];
    EXPECT_TRUE(asked.save);
    // The dialog is offered the attachment's own name and the extension taken from it, and it is
    // told to ask before replacing a file.
    EXPECT_EQ(asked.fileName, "report.txt");
    EXPECT_EQ(asked.defaultExtension, "txt");
    EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);
    // Over a file that is there it is replaced; cancelled, nothing is
    // written.
    testsupport::WriteFile(target, "old");
    m_Files.QueueAnswer(ui::FileDialogAnswer{{target}});
    EXPECT_TRUE(Command(CEmailWnd::ID_SAVE_ATTACHMENT_AS));
    EXPECT_EQ(testsupport::ReadFile(target), "the report");
    testsupport::WriteFile(target, "old");
    // No answer is queued this time, so the dialog is cancelled and the old content stays. The
    // command is reported as taken all the same.
    EXPECT_TRUE(Command(CEmailWnd::ID_SAVE_ATTACHMENT_AS));
    EXPECT_EQ(testsupport::ReadFile(target), "old");

    // Beside the object nothing opens.
    TerSetCursorPos(ter, 0, 5, FALSE);
    EXPECT_TRUE(Command(CEmailWnd::ID_OPEN_ATTACHMENT));
    EXPECT_EQ(opener.GetTargets().size(), 1u);
}

TEST_F(EmailContent, AScriptAtTheCaretIsNeverOpened)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    AttachAtStart("run.sh", "#!/bin/sh\necho hi\n");
    ui::CScopedRecordingOpener opener;
    EXPECT_TRUE(Command(CEmailWnd::ID_OPEN_ATTACHMENT));
    // Nothing reaches the opener. The user gets one message that says why, instead of a command
    // that seems to do nothing.
    EXPECT_TRUE(opener.GetTargets().empty());
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("is a program or a script"), std::string::npos) << Prompts()[0];
}

// ---- the context menu ----

// Every command of a menu and its submenus; a submenu as its text.
void CollectMenu(HMENU menu, std::set<UINT>& ids, std::set<std::string>& popups)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // An entry with a submenu has no command id of its own, so it is handled first: its text
        // is noted and its entries are collected in turn. Of the others, separators report 0 and
        // are passed over. The sets do not show a command that is there twice.
        if (HMENU sub = GetSubMenu(menu, i)) {
            char text[64] = {};
            GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            popups.insert(text);
            CollectMenu(sub, ids, popups);
        } else if (UINT id = GetMenuItemID(menu, i); id != 0 && id != static_cast<UINT>(-1)) {
            ids.insert(id);
        }
    }
}

// An editor menu holding every command the e-mail window may take out.
void FillEditorMenu(CMenu& menu)
{
    menu.CreatePopupMenu();
    // The menu must hold the commands that the rows expect to be taken out. One that was not here
    // to begin with would be missing in any case, and its row would prove nothing.
    for (UINT id : {57635u, 57634u, 57637u, 40478u, 40479u, 40489u, 43083u, 40488u, 40481u, 40482u, 40460u, 40461u,
                    40054u, 40002u, 40212u, 42960u, 40097u, 40009u, 40490u, 40403u, 40137u, 40084u, 42779u, 42780u,
                    40594u, 40356u, 40411u, 40103u, 40115u})
        menu.AppendMenu(MF_STRING, id, "command");
    CMenu table;
    table.CreatePopupMenu();
    table.AppendMenu(MF_STRING, 40484, "Table");
    // Detach hands the submenu over to the outer menu. Without it the local object would destroy
    // the submenu when the function ends, and the outer menu would keep a dead handle.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(table.Detach()), "Tables");
}

struct MenuRow {
    const char* name;
    CEmailWnd::SMenuState state;
    std::vector<UINT> present, absent;
    bool encodings;
};

// Sets the one flag that belongs to the named kind. The rest of the state keeps its default values
// until a row changes it.
CEmailWnd::SMenuState MenuState(const char* kind)
{
    CEmailWnd::SMenuState s;
    s.plain = std::string(kind) == "plain";
    s.rtf = std::string(kind) == "rtf";
    s.html = std::string(kind) == "html";
    return s;
}

std::vector<MenuRow> MenuRows()
{
    std::vector<MenuRow> rows;
    // Adds a row: the state starts from the kind, the given change is applied to it, and the
    // result is stored with the ids expected in the menu and those expected to be missing. A row
    // therefore spells out just what differs from the plain default state.
    auto add = [&](const char* name, const char* kind, auto change, std::vector<UINT> present,
                   std::vector<UINT> absent, bool encodings = false) {
        CEmailWnd::SMenuState s = MenuState(kind);
        change(s);
        rows.push_back({name, s, std::move(present), std::move(absent), encodings});
    };
    // Always: never-offered commands out, the e-mail commands in.
    const std::vector<UINT> gone{40356, 40411, 40484, 40594, 40103, 40115};
    add("plainNothingAtTheCaret", "plain", [](auto&) {},
        {57635, 57637, 40004, 40128, 40129, 40123, 40132, 40133, 40214, 42782, 41731},
        {40404, 43207, 43206, 40478, 40479, 40489, 43083, 40488, 40481, 40482, 40460, 40461});
    add("rtfSelectionOutsideALink", "rtf", [](auto& s) { s.hasSelection = true; }, {40478, 40404, 40214},
        {40479, 40489, 43083, 40488, 42782});
    add("rtfOnAMailLink", "rtf", [](auto& s) { s.onLink = s.isEmailLink = true; }, {40479, 40489, 43083, 40488},
        {40478});
    add("rtfOnAWebLink", "rtf", [](auto& s) { s.onLink = true; }, {40479, 40489, 43083}, {40478, 40488});
    add("pictureAsIconWithItsFile", "rtf",
        [](auto& s) { s.picture = s.pictureIsIcon = s.embeddedFile = true; }, {40460, 40481, 40482}, {40461});
    add("pictureAsImage", "rtf", [](auto& s) { s.picture = true; }, {40460, 40461, 40482}, {40481});
    add("embeddedFileNoPicture", "rtf", [](auto& s) { s.embeddedFile = true; }, {40481, 40482}, {40460, 40461});
    add("readOnlyReceivedHtmlWithItsEml", "html",
        [](auto& s) { s.readOnly = s.protectedItem = true; s.emlFile = true; },
        {57634, 43207, 43206, 40404, 42782}, {57635, 57637, 40137, 40084, 42779, 42780, 40009, 40054, 40214}, true);
    add("inTheRecycleBin", "plain", [](auto& s) { s.inRecycleBin = s.protectedItem = true; }, {57635},
        {42960, 40054, 40002, 40212});
    add("noHotSpot", "plain", [](auto& s) { s.canBeHotSpot = false; }, {40054, 40002}, {40212});
    // The commands that are not offered in any situation are added to the missing ones of each row
    // here, so that a new row gets the check without listing them.
    for (MenuRow& row : rows)
        row.absent.insert(row.absent.end(), gone.begin(), gone.end());
    return rows;
}

class EmailMenu : public ::testing::TestWithParam<MenuRow> {};

TEST_P(EmailMenu, TakesOutWhatDoesNotApplyAndAppendsTheMailCommands)
{
    CMenu menu;
    FillEditorMenu(menu);
    // Works from a menu and a state alone, so the rules can be tested without a window or an item.
    // How the window works out the state is covered further down.
    CEmailWnd::FillPopupMenu(menu, GetParam().state);
    std::set<UINT> ids;
    std::set<std::string> popups;
    CollectMenu(menu, ids, popups);
    for (UINT id : GetParam().present)
        EXPECT_TRUE(ids.count(id)) << id << " missing";
    for (UINT id : GetParam().absent)
        EXPECT_FALSE(ids.count(id)) << id << " offered";
    // The submenu with the encodings and its first command must be there together or not at all.
    // Among the rows only the HTML message has them.
    EXPECT_EQ(popups.count("Encoding"), GetParam().encodings ? 1u : 0u);
    EXPECT_EQ(ids.count(CEmailWnd::kEncodingFirst), GetParam().encodings ? 1u : 0u);
    menu.DestroyMenu();
}

INSTANTIATE_TEST_SUITE_P(Situations, EmailMenu, ::testing::ValuesIn(MenuRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole road: the host's editor menu and what the window reads at the
// caret and of the item.
TEST_F(EmailContent, TheMenuStartsFromTheEditorMenuAndReadsTheCaretAndTheItem)
{
    HMODULE module = RegisterModule("emailmenu-test.dll");
    RegisterMenuTemplate(module, MAKEINTRESOURCE(CEmailWnd::IDR_EDITOR_MENU),
                         {{"Editor", 0, MF_POPUP,
                           {{"Cut", 57635}, {"Paste", 57637}, {"Make link", 40478}, {"Edit link", 40479},
                            {"Add", 40488}, {"Open", 40481}}}});
    // Searched first, before another test's menu of the same number.
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    struct Restore {
        HINSTANCE module;
        ~Restore() { AfxSetResourceHandle(module); }
    } restore{previous};
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::Received);
    email->SetEMLFilePath(m_sRoot + "/message.eml");
    ASSERT_TRUE(Make(m_Wnd, email));
    // Selects "Hello" outside any link. Of the template's entries, the one that makes a link
    // therefore stays, while those for editing a link, adding an address and opening an object go.
    TerSelectBlock(m_Wnd.GetEditorWnd()->GetTerWindow(), 0, 0, 0, 5, FALSE);
    CMenu menu;
    ASSERT_TRUE(m_Wnd.CreatePopupMenu(menu));
    std::set<UINT> ids;
    std::set<std::string> popups;
    CollectMenu(menu, ids, popups);
    // The whole set is compared, so a command too many fails as well as one that is missing. It is
    // made up of the entries left from the template and the mail commands added by the window.
    EXPECT_EQ(ids, (std::set<UINT>{57635, 57637, 40478, 40004, 40128, 40129, 40123, 40132, 40133, 40404, 40214,
                                   41731, 43207}));
    menu.DestroyMenu();

    email->SetReadOnly(true);
    // A fresh menu object, because the first one has been destroyed. The set is emptied too, as
    // CollectMenu adds to what is already there and would otherwise leave the first menu's
    // commands in it.
    CMenu readOnly;
    ASSERT_TRUE(m_Wnd.CreatePopupMenu(readOnly));
    ids.clear();
    CollectMenu(readOnly, ids, popups);
    EXPECT_FALSE(ids.count(57635));
    EXPECT_FALSE(ids.count(57637));
    EXPECT_FALSE(ids.count(40478));
    readOnly.DestroyMenu();
}

// Shows nothing: keeps the commands of the menu that is tracked.
class CMenuRecorder : public ui::IWindowRealiser {
public:
    std::unique_ptr<ui::IWindowPeer> Realise(CWnd&) override { return nullptr; }
    RECT GetWorkArea(HWND) override { return RECT{0, 0, 1000, 800}; }
    // Notes the entries of the outermost menu and returns 0, as if the user had chosen nothing, so
    // no command follows. The menu is read during the call, while it is sure to exist.
    UINT TrackPopupMenu(HMENU menu, int, int, HWND) override
    {
        ++m_nShown;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            m_commands.insert(GetMenuItemID(menu, i));
        return 0;
    }
    int m_nShown = 0;
    std::set<UINT> m_commands;
};

// A right click in the body (the editor's context-menu request) shows the
// e-mail menu with the editor's own items in front.
TEST_F(EmailContent, ARightClickInTheBodyShowsTheMailMenuWithTheEditorsItems)
{
    CEmailNode* email = AddEmail(NT_EMAIL_11, State::New);
    ASSERT_TRUE(Make(m_Wnd, email));
    CMenuRecorder recorder;
    ui::IWindowRealiser* previous = ui::GetWindowRealiser();
    // The recorder is put in after the window has been made, so it serves just for showing the
    // menu. The previous realiser comes back right after the request, because the recorder is a
    // local object and must not be used once the test ends.
    ui::SetWindowRealiser(&recorder);
    m_Wnd.SendMessage(CQBTer::WM_TER_PROCESS, CQBTer::kProcessContextMenu, MAKELPARAM(1, 1));
    ui::SetWindowRealiser(previous);
    EXPECT_EQ(recorder.m_nShown, 1);
    // The mail commands and the editor's undo entry must be in the same menu. The list names
    // examples and not the full content, so other entries do not disturb the check.
    for (UINT id : {40004u, 40128u, 40132u, 40404u, 41731u, static_cast<UINT>(ID_TER_POPUP_UNDO)})
        EXPECT_TRUE(recorder.m_commands.count(id)) << id;
}

}  // namespace

