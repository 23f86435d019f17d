/*
 * Shows one e-mail item as header fields above a body and writes changes back into the item. HTML
 * mail gets a browser window that this class owns; plain text, RTF and HTML without a browser get
 * an editor borrowed from the frame's pool. LoadContent fills fields and body and sets
 * m_bBodyLoaded, without which SaveContent stores nothing; m_nUpdateLock marks the stretches in
 * which the window itself loads or writes. A change of body kind saves, gives up the old body,
 * converts the item, then builds and loads the new body, in that order. Commands pass through
 * OnCmdMsg, which picks between the focused header field, this window and the body.
 */
#include "itempanes/EmailWnd.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/texts/MsgData.h"
#include "foundation/QBXException.h"
#include "itempanes/AddressEdit.h"
#include "itempanes/CharFormat.h"
#include "itempanes/EditHyperlinkDlg.h"
#include "itempanes/HTMLMailText.h"
#include "itempanes/HTMLNoteWnd.h"
#include "plaintools/FileSystem.h"
#include "wintools/TextHelpers.h"
#include "itempanes/ItemPaneMessages.h"
#include "itempanes/MailEncodings.h"
#include "itempanes/SelectRecipientsDlg.h"
#include "platform/ui/menu.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/StringResources.h"
#include "platform/logbook/logbook.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/managers/UndoManager.h"
#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <ctime>
#include <locale.h>
#include <mutex>

namespace {

constexpr char kSource[] = "EmailWnd";

// Ends in an exception, so the callers below use the pointer they have just tested without a
// further check.
[[noreturn]] void Raise(const char* text)
{
    CQBXException::RaiseError(text, nullptr, kSource, -1);
}

// The label texts of the header fields.
const SStringResource kLabels[] = {
    {607, "Bcc:"}, {608, "Cc:"}, {611, "From:"}, {612, "Reply-To:"},
    {613, "Sent:"}, {614, "Subject:"}, {615, "Date:"}, {616, "To:"},
};
const CStringTable g_labels(kLabels);

struct FieldIds {
    UINT field, label, text;
};
// Ties each header field's control to the control of its label and to the label's text number in
// kLabels. Text 613, "Sent:", has no row here, because GetLabelID puts it in place of 615 for mail
// that was sent. A new field needs a row, or its label lookup asserts and gives 0.
constexpr FieldIds kFields[] = {
    {CEmailWnd::ID_BCC, 249, 607},     {CEmailWnd::ID_CC, 263, 608},   {CEmailWnd::ID_FROM, 320, 611},
    {CEmailWnd::ID_SUBJECT, 423, 614}, {CEmailWnd::ID_DATE, 440, 615}, {CEmailWnd::ID_TO, 447, 616},
    {CEmailWnd::ID_REPLY_TO, 5178, 612},
};

const FieldIds* FindField(UINT field)
{
    for (const FieldIds& f : kFields)
        if (f.field == field)
            return &f;
    return nullptr;
}

// ID_FROM is left out on purpose: CreateField has to decide by the mail's direction whether the
// sender is an address line or a list of accounts.
bool IsAddressField(UINT field)
{
    return field == CEmailWnd::ID_TO || field == CEmailWnd::ID_CC || field == CEmailWnd::ID_BCC ||
           field == CEmailWnd::ID_REPLY_TO;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts matter for bytes above 127, which would reach tolower as negative
    // numbers where char is signed.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A switch of the header format: the settings' number, or its default.
std::int32_t Switch(const CQBXOptions& options, const std::string& prefix, const char* name, std::int32_t dflt)
{
    std::string text;
    // A missing or empty setting gives the default; other text counts as a number. With a default
    // of 1, "" gives 1, "0" gives 0, "2" gives 1, and a word such as "yes" gives 0, since atoi
    // finds no digits in it.
    if (!options.GetText("Email", (prefix + name).c_str(), text) || text.empty())
        return dflt;
    return std::atoi(text.c_str()) != 0 ? 1 : 0;
}

// The editor's style bit of a character style command.
UINT TerStyleOf(UINT id)
{
    switch (id) {
    case CEmailWnd::ID_CHAR_BOLD: return ter::TS_BOLD;
    case CEmailWnd::ID_CHAR_ITALIC: return ter::TS_ITALIC;
    case CEmailWnd::ID_CHAR_STRIKEOUT: return ter::TS_STRIKE;
    case CEmailWnd::ID_SUBSCRIPT: return ter::TS_SUBSCR;
    case CEmailWnd::ID_SUPERSCRIPT: return ter::TS_SUPSCR;
    // ID_CHAR_UNDERLINE lands here, and so would an id that has no case above. A new style command
    // therefore needs its own case before the constructor maps it to OnCharStyle.
    default: return ter::TS_ULINE;
    }
}

int PixelsY(int twips)
{
    // Multiplies before dividing, since 96 / 1440 alone is 0 in whole numbers. The result is cut,
    // not rounded: 350 twips give 33600 / 1440 = 23 pixels, 800 give 53 and 50 give 3.
    return twips * 96 / 1440;
}

}  // namespace

// Binds commands to handlers and to the updates that enable them. The updates test GetNode()
// before the kind of the mail, because IsPlainText, IsRTF and IsHTML raise when the window has no
// item.
CEmailWnd::CEmailWnd()
{
    for (UINT id : {ID_TEXT_MODE, ID_TEXT_MODE_2}) {
        MapCommand(id, [this] { OnTextMode(); });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(GetNode() && !IsPlainText() && !IsReadOnly()); });
    }
    MapCommand(ID_RTF_MODE, [this] { OnRTFMode(); });
    MapUpdate(ID_RTF_MODE, [this](CCmdUI* ui) { ui->Enable(GetNode() && !IsRTF() && !IsReadOnly()); });
    for (UINT id : {ID_HTML_MODE, ID_HTML_MODE_2}) {
        MapCommand(id, [this] { OnHtmlMode(); });
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(GetNode() && !IsHTML() && !IsReadOnly()); });
    }
    for (UINT id = kEncodingFirst; id <= kEncodingLast; ++id) {
        // The id is captured by value, so each handler keeps its own. Its distance from
        // kEncodingFirst is the row in the encoding table, the same sum CreateEncodingMenu uses
        // for its entries.
        MapCommand(id, [this, id] { OnChangeEncoding(id); });
        MapUpdate(id, [this, id](CCmdUI* ui) { OnUpdateChangeEncoding(id, ui); });
    }
    // The context menu's entry; a recipient label asks the host, which
    // comes back here.
    MapCommand(CChangeRecipientsAction::ID_CHANGE_RECIPIENTS, [this] { SelectRecipients(); });
    MapUpdate(CChangeRecipientsAction::ID_CHANGE_RECIPIENTS,
              [this](CCmdUI* ui) { ui->Enable(GetNode() && CanSelectRecipients() ? TRUE : FALSE); });
    MapCommand(ID_SEND, [this] { RequestSend(); });
    MapCommand(ID_SEND_AND_STAY, [this] { RequestSend(true); });
    for (UINT id : {ID_SEND, ID_SEND_AND_STAY})
        MapUpdate(id, [this](CCmdUI* ui) { ui->Enable(GetNode() ? TRUE : FALSE); });
    // The editor answers for the other kinds first.
    MapCommand(ID_EDIT_LINK, [this] { EditHTMLHyperlink(); });
    MapUpdate(ID_EDIT_LINK, [this](CCmdUI* ui) { ui->Enable(GetNode() && IsHTML() && !IsReadOnly()); });
    for (UINT id : {ID_CHAR_BOLD, ID_CHAR_ITALIC, ID_CHAR_STRIKEOUT, ID_CHAR_UNDERLINE, ID_SUBSCRIPT, ID_SUPERSCRIPT}) {
        MapCommand(id, [this, id] { OnCharStyle(id); });
        MapUpdate(id, [this, id](CCmdUI* ui) { OnUpdateCharStyle(id, ui); });
    }
    MapContentCommands();
    MapFormatCommands();
}

CEmailWnd::~CEmailWnd() = default;

// ---- kinds and state ----

CEmailNode* CEmailWnd::GetEmailNode() const
{
    CNode* node = GetNode();
    auto* email = dynamic_cast<CEmailNode*>(node);
    // No item gives null, which callers may test for. An item that is not an e-mail raises
    // instead, so a null result can be read as "no item" and never as "wrong item".
    if ((node == nullptr) != (email == nullptr))
        Raise("(NULL == pNode) == (NULL == pResult)");
    return email;
}

// The node type alone decides the kind: NT_EMAIL is plain text, NT_EMAIL_10 is HTML and
// NT_EMAIL_11 is RTF. It says nothing about the window in use, as an HTML mail may be shown in the
// editor; code that needs the browser tests m_pHTML too.
bool CEmailWnd::IsHTML() const
{
    if (!GetNode())
        Raise("GetNode()!=NULL");
    return GetNode()->GetNodeType() == NT_EMAIL_10;
}

bool CEmailWnd::IsPlainText() const
{
    if (!GetNode())
        Raise("GetNode()!=NULL");
    return GetNode()->GetNodeType() == NT_EMAIL;
}

bool CEmailWnd::IsRTF() const
{
    if (!GetNode())
        Raise("GetNode()!=NULL");
    return GetNode()->GetNodeType() == NT_EMAIL_11;
}

// Asks the body and not the header fields, which can stay editable while the body is locked. With
// neither body window there is nothing to ask and the answer is false.
bool CEmailWnd::IsReadOnly() const
{
    if (m_pHTML)
        return m_pHTML->IsReadOnly();
    return m_pEditor && m_pEditor->IsReadOnly();
}

CEMailFormat CEmailWnd::GetEmaiFormat() const
{
    CEmailNode* email = GetEmailNode();
    QBX_ASSERT(email && "pEMail");
    CQBX* qbx = GetQBX();
    if (!qbx)
        Raise("NULL != pQBX");
    CQBXOptions* options = qbx->GetOptions();
    if (!options)
        Raise("NULL != pOptions");
    // Incoming is tested first, so a mail that is both incoming and sent takes the settings for
    // received mail. The prefix and the field's suffix make the key, for instance
    // "ET_Sent_Email_Cc". The time and sent switches default to off, so the date line appears once
    // a setting turns it on.
    const char* prefix = "ET_New_Email";
    if (email && email->IsIncoming())
        prefix = "ET_Received_Email";
    else if (email && email->IsWasSent())
        prefix = "ET_Sent_Email";
    CEMailFormat format;
    const std::string p = prefix;
    format.SetHaveSubject(Switch(*options, p, "_Subject", 1));
    format.SetHaveFrom(Switch(*options, p, "_From", 1));
    format.SetHaveTo(Switch(*options, p, "_To", 1));
    format.SetHaveCc(Switch(*options, p, "_Cc", 1));
    format.SetHaveBcc(Switch(*options, p, "_Bcc", 1));
    format.SetHaveReplyTo(Switch(*options, p, "_ReplyTo", 1));
    format.SetHaveTime(Switch(*options, p, "_Time", 0));
    format.SetHaveSent(Switch(*options, p, "_Sent", 0));
    return format;
}

// ---- the header ----

void CEmailWnd::InitSpaces()
{
    // Twips at the screen's 96 pixels per inch, vertical and horizontal alike.
    SetSpaces(Spaces{PixelsY(350), PixelsY(50), PixelsY(800), PixelsY(50), PixelsY(50), PixelsY(50)});
}

UINT CEmailWnd::GetLabelCtrlID(UINT field)
{
    const FieldIds* f = FindField(field);
    QBX_ASSERT(f && "FALSE");
    return f ? f->label : 0;
}

UINT CEmailWnd::GetLabelID(UINT field)
{
    const FieldIds* f = FindField(field);
    QBX_ASSERT(f && "FALSE");
    if (!f)
        return 0;
    // The one label that depends on the item: mail that was sent shows 613, "Sent:", and other
    // mail shows 615, "Date:".
    if (field == ID_DATE) {
        CEmailNode* email = GetEmailNode();
        if (!email)
            Raise("NULL != pEmail");
        return email->IsWasSent() ? 613 : 615;
    }
    return f->text;
}

// Rebuilds the list of header fields from the state of the item and the format settings.
// LoadFields, SaveFields and EnableEditing walk this list, so a field left out here is neither
// filled, stored nor locked. Old label actions are cleared first, because those of a draft must
// not remain once the mail has been sent.
void CEmailWnd::UpdateFieldList()
{
    FieldList().clear();
    ClearFieldActions();
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("NULL != pEMail");
    CQBX* qbx = GetQBX();
    if (!qbx)
        Raise("NULL != pQBX");
    CQBXOptions* options = qbx->GetOptions();
    if (!options)
        Raise("NULL != pOptions");
    // Reply-To needs two consents, this option and the switch in the format. Either one alone
    // keeps the field off the list.
    const bool replyTo = options->GetFlag("Email", "ShowReplyToFieldWhileSending");
    const CEMailFormat format = GetEmaiFormat();
    std::list<UINT>& list = FieldList();
    const bool received = email->IsIncoming();
    const bool sent = email->IsWasSent();
    // A draft puts the recipients first and gives their labels an action that opens the choice of
    // recipients. Sent and received mail start with the sender and get no such actions.
    if (!received && !sent) {
        for (UINT field : {ID_TO, ID_CC, ID_BCC}) {
            const bool on = field == ID_TO ? format.HaveTo() : field == ID_CC ? format.HaveCc() : format.HaveBcc();
            if (!on)
                continue;
            list.push_back(field);
            AddFieldAction(field, std::make_unique<CChangeRecipientsAction>(qbx, email->GetID(), field));
        }
        if (format.HaveFrom())
            list.push_back(ID_FROM);
        if (format.HaveReplyTo() && replyTo)
            list.push_back(ID_REPLY_TO);
        if (format.HaveSubject())
            list.push_back(ID_SUBJECT);
    } else {
        if (format.HaveFrom())
            list.push_back(ID_FROM);
        if (format.HaveReplyTo() && replyTo)
            list.push_back(ID_REPLY_TO);
        if (format.HaveTo())
            list.push_back(ID_TO);
        if (format.HaveCc())
            list.push_back(ID_CC);
        if (format.HaveSubject())
            list.push_back(ID_SUBJECT);
        // Bcc is kept off received mail whatever the format says; sent mail may show it.
        if (format.HaveBcc() && !received)
            list.push_back(ID_BCC);
        if ((received && format.HaveTime()) || (sent && format.HaveSent()))
            list.push_back(ID_DATE);
    }
    // Runs after both branches so that it holds for drafts as well as for finished mail.
    // CreateField asserts that a bulk e-mail is never asked for a To line, and this removal keeps
    // that true.
    if (email->IsBulkEmail())
        for (UINT field : {ID_TO, ID_CC, ID_BCC})
            RemoveFieldFromList(field);
}

// Makes the control for one field and hands it to the window's children. Until AdoptChild takes
// it, the local pointer owns it, so an early return or an exception destroys a half-made control.
// Null means that the control could not be created or that the field is unknown.
CWnd* CEmailWnd::CreateField(UINT field, DWORD style, DWORD eventMask, HFONT font)
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("NULL != pNode");
    CQBX* qbx = GetQBX();
    if (!qbx)
        Raise("NULL != pQBX");
    const RECT rect{0, 0, 200, GetSpaces().nLabelHeight};
    std::unique_ptr<CWnd> made;
    // Mail that did not come in, whether draft or sent, picks its sender from the user's own
    // accounts. Received mail shows the sender as an address line in the next branch.
    if (field == ID_FROM && !email->IsIncoming()) {
        auto box = std::make_unique<CComboBox>();
        if (!box->CreateEx(0, 0x50010003, "", RECT{0, 0, 200, 200}, this, field))
            return nullptr;
        CQBXMailAccountCollection* accounts = qbx->GetMailAccounts();
        if (!accounts)
            Raise("NULL != pAccounts");
        for (int i = 0; i < accounts->GetCount(); ++i)
            box->AddString(accounts->GetAccount(i).GetOwnerName().c_str());
        // With no accounts, or a default index outside the list, nothing is selected. SaveFields
        // then finds no chosen line and leaves the item's sender alone.
        const int dflt = accounts->GetDefaultAccountIndex();
        if (dflt >= 0 && dflt < box->GetCount())
            box->SetCurSel(dflt);
        made = std::move(box);
    } else if (field == ID_FROM || IsAddressField(field)) {
        QBX_ASSERT(!(field == ID_TO && email->IsBulkEmail()) && "FALSE");
        // To, Cc and Bcc may hold many names, so they are multi-line and ask for a new height as
        // their text grows. Sender and Reply-To stay on one line and send no such requests. The
        // event mask and the bound notifications belong together, as one is of no use without the
        // other.
        const bool multiLine = field == ID_TO || field == ID_CC || field == ID_BCC;
        auto line = std::make_unique<CAddressEdit>(qbx, nullptr);
        if (!line->Create(style | (multiLine ? ES_MULTILINE : 0), rect, this, field))
            return nullptr;
        line->EnableMenu(multiLine);
        line->SetEventMask(eventMask | (multiLine ? ENM_REQUESTRESIZE : 0));
        if (multiLine)
            BindFieldNotifications(field);
        made = std::move(line);
    } else if (field == ID_SUBJECT || field == ID_DATE) {
        auto edit = std::make_unique<CRichEditWndEx>();
        if (!edit->Create(style | (field == ID_DATE ? ES_MULTILINE : 0), rect, this, field))
            return nullptr;
        if (field == ID_SUBJECT)
            edit->SetNoUrlDetect(false);
        edit->SetEventMask(eventMask | (field == ID_DATE ? ENM_REQUESTRESIZE : 0));
        if (field == ID_DATE)
            BindFieldNotifications(field);
        made = std::move(edit);
    } else {
        QBX_ASSERT(!"FALSE");
        return nullptr;
    }
    if (font)
        made->SetFont(font, TRUE);
    return AdoptChild(std::move(made));
}

// Takes the label away with its field. A field without a row in kFields has no known label, so
// then just the control goes.
void CEmailWnd::DestroyField(UINT field)
{
    DestroyChild(field);
    if (const FieldIds* f = FindField(field))
        DestroyChild(f->label);
}

std::string CEmailWnd::FormatMessageTime(std::int64_t unixTime)
{
    // Zero stands for "no time" and gives an empty line, not a date in 1970. A time that cannot be
    // converted gives text 55296, or the English words when that text is not found.
    if (unixTime == 0)
        return {};
    struct tm parts {};
    if (!CTime(unixTime).GetLocalTm(&parts)) {
        std::string invalid;
        return LoadString(55296, invalid) ? invalid : "Invalid DateTime";
    }
    char buffer[128] = {};
    // The user's own locale, whatever the program's C locale is.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (!user)
        user = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    // The format asks for the locale's own date and time. If the result does not fit the 128
    // bytes, strftime returns 0 and the function gives an empty string, so the buffer's undefined
    // content is never used.
    const std::size_t n = user ? strftime_l(buffer, sizeof buffer, "%x %X", &parts, user)
                               : std::strftime(buffer, sizeof buffer, "%x %X", &parts);
    if (user)
        freelocale(user);
    return std::string(buffer, n);
}

// Looks for the whole sender text at the start of a line first, then compares bare mail addresses
// without regard to case, so an account is still found after its display name changed. Without a
// match the box keeps the selection it had, which may be the default account set by CreateField.
void CEmailWnd::SelectSender(CComboBox& box, const std::string& from)
{
    if (from.empty())
        return;
    if (box.SelectString(-1, from.c_str()) >= 0)
        return;
    const std::string address = GetMailAddress(from);
    for (int i = 0; i < box.GetCount(); ++i) {
        std::string line;
        box.GetLBText(i, line);
        if (EqualNoCase(GetMailAddress(line), address)) {
            box.SetCurSel(i);
            return;
        }
    }
}

void CEmailWnd::LoadFields()
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("pNode!=NULL");
    for (UINT field : GetFieldList()) {
        CWnd* wnd = GetDlgItem(field);
        if (!wnd)
            continue;
        std::string value;
        switch (field) {
        case ID_SUBJECT: value = email->GetSubject(); break;
        case ID_DATE: value = FormatMessageTime(email->GetTime().GetTime()); break;
        case ID_TO: value = email->GetTo(); break;
        case ID_CC: value = email->GetCC(); break;
        case ID_BCC: value = email->GetBCC(); break;
        case ID_FROM: value = email->GetFrom(); break;
        case ID_REPLY_TO: value = email->GetReplyTo(); break;
        default: continue;
        }
        // CAddressEdit is asked for before the general rich edit, so address lines go through
        // SetAddressText and not SetText. Emptying the undo buffer keeps Undo in the line from
        // taking back the loaded text.
        if (auto* line = dynamic_cast<CAddressEdit*>(wnd)) {
            line->SetAddressText(value);
            line->EmptyUndoBuffer();
        } else if (auto* box = dynamic_cast<CComboBox*>(wnd)) {
            SelectSender(*box, value);
        } else if (auto* edit = dynamic_cast<CRichEditCtrl*>(wnd)) {
            edit->SetText(value);
        } else {
            wnd->SetWindowText(value);
        }
    }
}

// Writes the controls' text into the item, whether or not it was changed. A field that is not
// listed or has no control leaves its value in the item as it is, and the date is skipped because
// it is a formatted display and no input.
void CEmailWnd::SaveFields()
{
    CEmailNode* email = GetEmailNode();
    QBX_ASSERT(email && "NULL != pNode");
    if (!email)
        return;
    for (UINT field : GetFieldList()) {
        CWnd* wnd = GetDlgItem(field);
        if (!wnd || field == ID_DATE)
            continue;
        std::string text;
        if (auto* line = dynamic_cast<CAddressEdit*>(wnd)) {
            text = line->GetAddressText();
        } else if (auto* box = dynamic_cast<CComboBox*>(wnd)) {
            // No account line chosen: the sender the item has stays.
            if (box->GetCurSel() < 0)
                continue;
            box->GetLBText(box->GetCurSel(), text);
        } else if (auto* edit = dynamic_cast<CRichEditCtrl*>(wnd)) {
            text = edit->GetText();
        } else {
            text = wnd->GetWindowText();
        }
        switch (field) {
        case ID_TO: email->SetTo(text); break;
        case ID_CC: email->SetCC(text); break;
        case ID_BCC: email->SetBCC(text); break;
        case ID_FROM: email->SetFrom(text); break;
        case ID_REPLY_TO: email->SetReplyTo(text); break;
        case ID_SUBJECT: email->SetSubject(text); break;
        default: break;
        }
    }
}

// ---- the body ----

int CEmailWnd::OnCreate(LPCREATESTRUCT create)
{
    // A result of -1 makes the creation of the window fail. The body window comes before
    // LoadContent, which needs something to fill. The frame's loading text names the item while
    // that runs, so each way out of this method has to clear it again.
    if (CMessageWnd::OnCreate(create) == -1)
        return -1;
    CQBXFrame* frame = GetQBXFrame();
    try {
        CreateBodyWnd();
        if (frame && GetNode())
            frame->SetLoadingItemText(GetNode()->GetID().GetIDString().c_str());
        LoadContent();
        if (m_pEditor)
            m_pEditor->ShowMisspelledMarks(false);
        EnableEditing();
    } catch (const CQBXException& e) {
        if (frame)
            frame->SetLoadingItemText(nullptr);
        // The caught exception is const, and adding a description changes it, so a copy is
        // reported. Other standard exceptions are just written to the log.
        CQBXException error(e);
        _brtrace_("CEmailWnd::OnCreate Failed:");
        _brtrace_("%s\n", error.GetErrorMessage().c_str());
        error.PrependDescription("Failed to create email view");
        error.ReportError(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
        return -1;
    } catch (const std::exception& e) {
        if (frame)
            frame->SetLoadingItemText(nullptr);
        _brtrace_("CEmailWnd::OnCreate Failed: %s\n", e.what());
        return -1;
    }
    if (frame)
        frame->SetLoadingItemText(nullptr);
    // Posted, not called, so the layout runs from the message queue after creation has returned.
    PostMessage(WM_QB_POST_RESIZE);
    return 0;
}

// Borrows an editor from the frame's pool and fits it to this window. The pool owns it: m_pEditor
// is a plain pointer that DestroyBodyWnd gives back. The editor also keeps pointers to this window
// and to m_Callbacks, which have to be taken out before it is returned.
bool CEmailWnd::CreateRTFEmailWnd()
{
    CQBX* qbx = GetQBX();
    QBX_ASSERT(qbx && "pQBX");
    CQBXFrame* frame = GetQBXFrame();
    QBX_ASSERT(frame && "pFrame");
    CTextEditorWindowsManager* pool = frame ? frame->GetEditorWindowsManager() : nullptr;
    m_pEditor = pool ? pool->AssignEditorWindow(*this) : nullptr;
    QBX_ASSERT(m_pEditor && "m_pEditor");
    if (!m_pEditor)
        return false;
    m_pEditor->SetQBX(qbx);
    m_pEditor->SetAttachmentContainer(this);
    m_Callbacks.m_pQBX = qbx;
    m_pEditor->SetCallbacks(&m_Callbacks);
    // The browser window is created with the same ID_BODY, so the body has one control id
    // whichever window shows it.
    m_pEditor->SetDlgCtrlID(ID_BODY);
    m_pEditor->SetParent(this);
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->ShowRuller(false);
    // A pooled editor comes with the background its last owner gave it.
    ApplyBackground();
    if (CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr)
        m_pEditor->ShowMisspelledMarks(options->GetFlag("Spelling", "HighlightMisspelledWords"));
    return true;
}

// If the browser cannot be made, an HTML mail falls through to the editor. LoadContent then shows
// its plain text, and EnableEditing keeps the body locked.
void CEmailWnd::CreateBodyWnd()
{
    if (GetNode() && IsHTML() && CreateHTMLEmailWnd())
        return;
    CreateRTFEmailWnd();
}

// Hands the caller a control site bound to the browser host. It depends on m_pHTML being set
// already, which is why CreateHTMLEmailWnd stores the host before creating its window. For other
// bodies the caller's pointer is left as it was, and the result is TRUE all the same.
BOOL CEmailWnd::CreateControlSite(std::unique_ptr<CQBXControlSite>* ppSite)
{
    QBX_ASSERT(ppSite != NULL);
    if (!ppSite)
        return TRUE;
    if (GetNode() && IsHTML() && m_pHTML)
        *ppSite = std::make_unique<CQBXControlSite>(m_pHTML.get());
    else
        QBX_ASSERT(!"IsHTML()");
    return TRUE;
}

std::string CEmailWnd::FormatComposeSettings(bool bold, bool italic, bool underline, int size, COLORREF text,
                                             COLORREF background, const std::string& face)
{
    const auto colour = [](COLORREF c) {
        return c == kNoColor ? std::string()
                             : std::to_string(GetRValue(c)) + "." + std::to_string(GetGValue(c)) + "." +
                                   std::to_string(GetBValue(c));
    };
    // The fields stand by position, so a missing colour leaves its place empty but keeps the
    // comma. No styles, size 9, no colours and the face Arial give "0,0,0,9,,,Arial"; a pure red
    // text colour would put 255.0.0 in the fifth place.
    return std::string(bold ? "1" : "0") + "," + (italic ? "1" : "0") + "," + (underline ? "1" : "0") + "," +
           std::to_string(size) + "," + colour(text) + "," + colour(background) + "," + face;
}

bool CEmailWnd::CreateHTMLEmailWnd()
{
    m_csHtmlFallback.clear();
    auto host = std::make_unique<CIECtrlEx>();
    std::string folder;
    GetAttachmentFolder(folder);
    // Folder and image blocking are set before the policy is built, because MakePolicy takes both
    // and the window is created with the result.
    host->SetAttachmentFolder(folder);
    host->m_bBlockExternalImages = IsBlockingExternalImages();
    host->m_pCallback = this;
    // The site is asked for while the window is made: the host must be ours.
    m_pHTML = std::move(host);
    const browser::SContentPolicy policy =
        CIECtrlEx::MakePolicy(folder, m_pHTML->m_bBlockExternalImages, std::set<std::string>());
    // The reason for a failure must be copied before the host is reset, since it lives in the
    // host. LoadContent shows it above the text, and the false result sends CreateBodyWnd on to
    // the editor.
    if (!m_pHTML->Create("CHTMLEmailWnd", WS_CHILD | WS_VISIBLE, RECT {}, this, ID_BODY, policy)) {
        m_csHtmlFallback = m_pHTML->GetFailure().empty() ? std::string("The web browser component is missing.")
                                                          : m_pHTML->GetFailure();
        m_pHTML.reset();
        return false;
    }
    // New text takes the options' note font, in points.
    if (CQBX* qbx = GetQBX(); qbx && qbx->GetOptions()) {
        LOGFONTA font {};
        qbx->GetOptions()->GetDefaultNoteFont(font);
        // A font height may be negative, so its absolute value is used. At 96 pixels per inch a
        // height of -12 gives 12 * 72 / 96 = 9 points.
        const int points = (font.lfHeight < 0 ? -font.lfHeight : font.lfHeight) * 72 / 96;
        m_pHTML->m_csComposeSettings =
            FormatComposeSettings(false, false, false, points, kNoColor, kNoColor, font.lfFaceName);
    }
    return true;
}

// Ends either kind of body. The browser host belongs to this window and is destroyed; the editor
// goes back to the pool for another window. Its links to this window are cut first, so it cannot
// call back into an owner that has let it go. Unsaved text is lost here, so callers that want it
// call SaveContent before.
void CEmailWnd::DestroyBodyWnd()
{
    if (m_pHTML) {
        if (m_pHTML->GetSafeHwnd())
            m_pHTML->DestroyWindow();
        m_pHTML.reset();
    }
    if (!m_pEditor)
        return;
    m_pEditor->SetAttachmentContainer(nullptr);
    m_pEditor->SetCallbacks(nullptr);
    CQBXFrame* frame = GetQBXFrame();
    QBX_ASSERT(frame && "pFrame");
    CTextEditorWindowsManager* pool = frame ? frame->GetEditorWindowsManager() : nullptr;
    if (pool) {
        pool->FreeEditorWindow(*this);
        m_pEditor = nullptr;
    }
}

void CEmailWnd::OnDestroy()
{
    // The timer is stopped first, so it cannot fire for a window that is going away. An
    // application exception from giving up the body is reported here, so that the base class still
    // gets its OnDestroy.
    if (m_nReadTimer) {
        KillTimer(m_nReadTimer);
        m_nReadTimer = 0;
    }
    try {
        DestroyBodyWnd();
    } catch (const CQBXException& e) {
        e.ReportError(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr);
    }
    CMessageWnd::OnDestroy();
}

CWnd* CEmailWnd::GetWorkWindow()
{
    if (m_pHTML)
        return m_pHTML.get();
    return m_pEditor;
}

void CEmailWnd::RepositionControls()
{
    // The base lays out its part first, and the area for the body is read after that, since
    // growing header lines can change what is left.
    CMessageWnd::RepositionControls();
    RECT area;
    GetWorkArea(&area);
    if (m_pHTML && m_pHTML->GetSafeHwnd())
        m_pHTML->MoveWindow(area, TRUE);
    if (m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->MoveWindow(area, TRUE);
}

void CEmailWnd::LoadContent()
{
    if (IsUpdateLocked())
        return;
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("pNode!=NULL");
    CMsgData& data = email->GetData();
    // The node type and the type of the stored data must agree on HTML. In the middle of a
    // conversion one may have changed before the other, and loading then would put the data into
    // the wrong kind of body.
    if (IsHTML() != (data.GetType() == CMsgData::MDT_HTML))
        return;
    CLock lock(m_nUpdateLock);
    // From here until the body is filled SaveContent does nothing. If loading throws halfway,
    // half-filled fields cannot overwrite the item.
    m_bBodyLoaded = false;
    // Opens fields and body for the filling; the call without arguments further down puts the real
    // locks back.
    EnableEditing(true, true);
    LoadFields();
    CTXAttachments& attachments = email->GetAttachments();
    if (m_pHTML && IsHTML()) {
        // The host gets pointers to the item's own data and attachments, not copies. m_bLoaded
        // goes back to false because SaveContent and the command routing must not touch the
        // document until it holds this body. UpdateCharset prepares the pending HTML, so it has to
        // run before LoadPendingHTML.
        m_pHTML->m_pData = &data;
        m_pHTML->m_pAttachments = &attachments;
        m_pHTML->m_bBlockExternalImages = IsBlockingExternalImages();
        m_pHTML->ApplyPolicy();
        m_pHTML->m_bLoaded = false;
        UpdateCharset();
        // A document that is ready takes the body at once; else its first
        // completion does.
        if (m_pHTML->IsNavigated())
            m_pHTML->LoadPendingHTML();
        m_bBodyLoaded = true;
    } else if (m_pEditor) {
        _brtrace_("CEmailWnd::LoadContent\n");
        // The text for the reader is built in a temporary object, so the item's HTML stays
        // untouched. SaveContent skips an HTML item shown in the editor, so this substitute is not
        // stored over it either.
        if (IsHTML()) {
            // Without the browser the reader sees the HTML's text.
            CMsgData shown(CMsgData::MDT_TEXT);
            const std::string text =
                std::string(kHtmlNotice) + "\r\n" + m_csHtmlFallback + "\r\n\r\n" + data.GetPlainText();
            shown.SetTextData(text.c_str(), false, false);
            m_pEditor->LoadContent(shown, nullptr, nullptr, 0, nullptr);
        } else {
            m_pEditor->LoadContent(data, email, &attachments, 1, nullptr);
        }
        // Filling the editor is not an edit. With the flag left on, the next SaveContent would
        // store the body and mark the item dirty without any input from the user.
        m_pEditor->SetModify(FALSE);
        m_bBodyLoaded = true;
    }
    SetWindowText(email->GetCaption());
    EnableEditing();
    if (IsInFilter())
        HighlightSearchKeys(true);
    // Each load starts the delay anew. The message counts as read once the timer fires, not when
    // it is merely opened.
    if (m_nReadTimer)
        KillTimer(m_nReadTimer);
    m_nReadTimer = SetTimer(kReadTimer, kReadDelayMs);
}

void CEmailWnd::ReportSaveFailure(const CQBXException& error) const
{
    CQBXException report(error);
    report.PrependDescription("The e-mail could not be saved.");
    const std::string text = report.GetErrorMessage();
    MessageBox(GetSafeHwnd(), text.c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
}

void CEmailWnd::SaveContent()
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        return;
    // Held until the method returns, so fields, body and attachment flag change as one for others
    // who take the mutex. It is recursive, so a caller that already holds it on this thread does
    // not block itself.
    std::lock_guard<std::recursive_mutex> guard(email->GetMutex());
    if (IsSaveLocked() || !m_bBodyLoaded)
        return;
    CLock lock(m_nUpdateLock);
    try {
        SaveFields();
        CMsgData& data = email->GetData();
        CTXAttachments& attachments = email->GetAttachments();
        bool stored = false;
        if (m_pHTML && IsHTML()) {
            browser::IBrowserDocument* document = m_pHTML->GetDHtmlDocument();
            // Until the body is loaded the document does not hold it, and saving would replace the
            // item's text with whatever is there. After that the host's own flag or the document's
            // dirty state is enough to store it.
            if (m_pHTML->m_bLoaded && (m_pHTML->IsModified() || (document && document->IsDirty()))) {
                if (!m_pHTML->SaveContent(&data, &attachments, email, true))
                    Raise("The body cannot be read from the web browser component.");
                stored = true;
            }
        } else if (m_pEditor && !IsHTML() && m_pEditor->GetModify()) {
            m_pEditor->SaveContent(&data, email, &attachments, email->IsEncrypted() ? 0 : 1);
            m_pEditor->SetModify(FALSE);
            stored = true;
        }
        // Fields are written on each save, but the item is marked dirty here just when the body
        // was stored. The attachment flag is set after the body, because storing it also works on
        // the attachments.
        if (stored) {
            email->SetDirty(true, true, true);
            SetTraceContentDirty(true);
        }
        email->SetHasAttachments(attachments.Count() > 0);
    } catch (const CQBXException& e) {
        // The user is told and the exception ends here, so this method returns normally to its
        // callers.
        ReportSaveFailure(e);
    }
}

void CEmailWnd::EnableEditing()
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("NULL != pNode");
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    bool editable = true;
    // "EditSentReceived" is read for sent and received mail; either value
    // leaves editing to the other conditions.
    if ((email->IsIncoming() || email->IsWasSent()) && options)
        (void)options->GetFlag("Email", "EditSentReceived");
    // These conditions lock body and header together. The ones that follow lock the body alone:
    // with LockEncryptedText on, an encrypted mail keeps its subject and recipients editable while
    // its text is fixed.
    if ((qbx && qbx->IsReadOnlyMode()) || email->GetReadOnly() || email->IsCrashOnShowView())
        editable = false;
    bool body = editable;
    if (email->IsEncrypted() && options && options->GetFlag("EditorGroup", "LockEncryptedText"))
        body = false;
    // Without the browser an HTML body is shown as text only.
    if (IsHTML() && !m_pHTML)
        body = false;
    EnableEditing(body, editable);
}

void CEmailWnd::EnableEditing(bool body, bool fields)
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("NULL != pEmailNode");
    for (UINT field : GetFieldList()) {
        CWnd* wnd = GetDlgItem(field);
        if (!wnd)
            continue;
        // A list of senders is disabled as a whole, while text fields become read-only, so their
        // text can still be selected and copied.
        if (auto* box = dynamic_cast<CComboBox*>(wnd))
            box->EnableWindow(fields);
        else if (auto* edit = dynamic_cast<CRichEditCtrl*>(wnd))
            edit->SetReadOnly(!fields);
    }
    if (m_pHTML)
        m_pHTML->SetReadOnly(!body);
    if (m_pEditor)
        m_pEditor->SetReadOnly(body ? FALSE : TRUE);
}

// One writable recipient line is enough. A bulk e-mail lists no such lines, so the command stays
// off for it.
bool CEmailWnd::CanSelectRecipients()
{
    for (UINT field : {ID_TO, ID_CC, ID_BCC})
        if (auto* line = dynamic_cast<CAddressEdit*>(GetDlgItem(field)); line && !line->IsReadOnly())
            return true;
    return false;
}

void CEmailWnd::SelectRecipients()
{
    CQBX* qbx = GetQBX();
    if (!qbx || !CanSelectRecipients())
        return;
    // The order has to match the dialog's Line values, because the loop index serves both as the
    // place in this array and as the line of the dialog.
    constexpr UINT kFields[] = {ID_TO, ID_CC, ID_BCC};
    CSelectRecipientsDlg dialog(*qbx, this);
    for (int line = 0; line < CSelectRecipientsDlg::kLines; ++line) {
        auto* edit = dynamic_cast<CAddressEdit*>(GetDlgItem(kFields[line]));
        const bool open = edit && !edit->IsReadOnly();
        // A line that is missing or read-only goes in empty and closed, and the second loop leaves
        // it alone. Cancelling changes nothing. What is chosen goes into the controls and reaches
        // the item with the next SaveFields.
        dialog.SetLine(static_cast<CSelectRecipientsDlg::Line>(line), open ? edit->GetAddressText() : "", open);
    }
    if (dialog.DoModal() != IDOK)
        return;
    for (int line = 0; line < CSelectRecipientsDlg::kLines; ++line) {
        auto* edit = dynamic_cast<CAddressEdit*>(GetDlgItem(kFields[line]));
        if (edit && !edit->IsReadOnly())
            edit->SetAddressText(dialog.GetLine(static_cast<CSelectRecipientsDlg::Line>(line)));
    }
    // The lines may have grown or shrunk.
    PostMessage(WM_QB_POST_RESIZE);
}

void CEmailWnd::OnReadOnlyChanged()
{
    EnableEditing();
}

void CEmailWnd::OnTimer(UINT_PTR id)
{
    if (id != kReadTimer) {
        CMessageWnd::OnTimer(id);
        return;
    }
    if (auto* message = dynamic_cast<CMessage*>(GetNode())) {
        const bool wasNew = message->IsNewMail();
        message->SetWasRead(true);
        if (wasNew) {
            message->SetNewMail(false);
            message->SetTodoLevel(2);
        }
    } else {
        QBX_ASSERT(!"FALSE");
    }
    KillTimer(kReadTimer);
    m_nReadTimer = 0;
}

// ---- edit mode, focus, commands ----

bool CEmailWnd::EnterEditMode(DWORD flags)
{
    // Search highlights go before the base enters edit mode, and only on the first entry with bit
    // 1 set; a repeated call while editing leaves them. In the editor the spelling marks, hidden
    // by OnCreate and ExitEditMode, come back if the option is on.
    if (m_pHTML && (flags & 1) && !IsEditing())
        ClearHighlightBlocks();
    if (m_pEditor) {
        CQBX* qbx = GetQBX();
        CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
        QBX_ASSERT(options && "pOptions");
        m_pEditor->ShowMisspelledMarks(options && options->GetFlag("Spelling", "HighlightMisspelledWords"));
        if ((flags & 1) && !IsEditing())
            ClearHighlightBlocks();
    }
    return CMessageWnd::EnterEditMode(flags);
}

bool CEmailWnd::ExitEditMode()
{
    if (CQBXFrame* frame = GetQBXFrame())
        frame->SetLoadingItemText(nullptr);
    if (m_pEditor) {
        CElement* element = GetElement();
        // Trailing white space is removed only when something was changed, so merely looking at a
        // mail does not alter its text. It happens before the base ends edit mode, while the
        // change still belongs to that edit.
        if (m_pEditor->GetModify() || (element && element->IsDirty()))
            m_pEditor->RemoveTrailingWhiteSpace();
        m_pEditor->ShowMisspelledMarks(false);
    }
    const bool exited = CMessageWnd::ExitEditMode();
    // Out of edit mode the search's hits show again.
    if (IsInFilter())
        HighlightSearchKeys(false);
    return exited;
}

void CEmailWnd::RememberFocusChild()
{
    CWnd* focus = CWnd::GetFocus();
    // Focus outside this window leaves the remembered field as it was. A command from a toolbar or
    // menu that took the focus thus still reaches the field the user was typing in.
    if (!focus || !IsChild(focus))
        return;
    // The body's editor is offered the commands after this window's own
    // handlers (which ask before formatting plain text), not first.
    if (m_pEditor && (focus == m_pEditor || m_pEditor->IsChild(focus)))
        m_pFocusChild = nullptr;
    else
        m_pFocusChild = focus;
}

CWnd* CEmailWnd::GetActiveWnd() const
{
    return m_pFocusChild && IsChild(m_pFocusChild) ? m_pFocusChild : nullptr;
}

// The order is: the header field used last, then an empty subject, then the body. A new draft
// therefore starts in its subject line, and a mail with a subject starts in its text. False means
// that there is no item.
bool CEmailWnd::SafeSetFocus()
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        return false;
    if (CWnd* child = GetActiveWnd()) {
        child->SetFocus();
        return true;
    }
    if (email->GetSubject().empty())
        if (CWnd* subject = GetDlgItem(ID_SUBJECT)) {
            subject->SetFocus();
            return true;
        }
    if (m_pHTML)
        m_pHTML->SetFocus();
    else if (m_pEditor)
        m_pEditor->SetFocus();
    return true;
}

std::string CEmailWnd::GetPositionDescription() const
{
    if (m_pHTML)
        return std::string();
    QBX_ASSERT(m_pEditor && "m_pEditor");
    return m_pEditor ? m_pEditor->GetPositionDescription() : std::string();
}

int CEmailWnd::GetActivePage() const
{
    return m_pEditor ? m_pEditor->GetActivePage() : 1;
}

std::string CEmailWnd::GetSelectedText() const
{
    if (m_pHTML)
        return m_pHTML->GetDHtmlDocument() ? m_pHTML->GetDHtmlDocument()->GetSelectionText() : std::string();
    return m_pEditor ? m_pEditor->GetSelectedText() : std::string();
}

// For the browser body the result is 0 and the output values are not written, so callers must look
// at the result before they use them.
int CEmailWnd::GetSelection(long* start, long* end) const
{
    if (m_pHTML)
        return 0;
    QBX_ASSERT(m_pEditor && "m_pEditor");
    return m_pEditor ? m_pEditor->GetSelection(start, end) : 0;
}

int CEmailWnd::GetSelection(long* line1, int* column1, long* line2, int* column2) const
{
    if (m_pHTML)
        return 0;
    QBX_ASSERT(m_pEditor && "m_pEditor");
    return m_pEditor ? m_pEditor->GetSelection(line1, column1, line2, column2) : 0;
}

std::string CEmailWnd::GetAttachmentFolderPath()
{
    std::string folder;
    if (!GetAttachmentFolder(folder))
        QBX_ASSERT(!"pNode");
    return folder;
}

BOOL CEmailWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The focused header field is asked first, so Copy in the subject works on the subject and not
    // on the body. What it does not take goes to this window and then to the body.
    RememberFocusChild();
    if (CWnd* child = GetActiveWnd())
        if (child->OnCmdMsg(id, code, extra, info))
            return TRUE;
    auto routeToBrowser = [&]() -> BOOL {
        if (!m_pHTML->m_bLoaded || code < CN_UPDATE_COMMAND_UI)
            return FALSE;
        return m_pHTML->RouteEditingCommand(CIECtrlEx::DHtmlEditingCmdMap(), id, code, extra, info);
    };
    // The formatting commands that the browser runs itself are the HTML
    // body's; this window's own handlers serve the editor.
    const bool browserBody = m_pHTML && m_pHTML->GetSafeHwnd();
    // The browser's answer is final here, even when it is FALSE. Falling through would reach
    // OnCharStyle and its like, which work on m_pEditor, and that is null while the browser shows
    // the body.
    if (browserBody && IsBrowserFormatCommand(id))
        return routeToBrowser();
    if (CMessageWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (browserBody)
        return routeToBrowser();
    if (GetNode() && m_pEditor && m_pEditor->GetSafeHwnd())
        return m_pEditor->OnCmdMsg(id, code, extra, info);
    return FALSE;
}

LRESULT CEmailWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The test for 0 keeps an empty message from being taken for WM_QBX_GET_STAMP should that
    // number itself be 0.
    if (message != 0 && message == WM_QBX_GET_STAMP)
        return OnGetStamp(wParam, lParam);
    if (message == CQBTer::WM_TER_PROCESS)
        return OnTerProcesses(wParam, lParam);
    if (message == CQBTer::kBeforeDrop && lParam && m_pEditor && !IsHTML())
        return OnBeforeDrop(reinterpret_cast<const char*>(lParam));
    // Pasted objects of the message's own folder go by their bare names
    // again, as the note window keeps them.
    if (message == TER_ACTION) {
        if (wParam == TER_ACTION_RTF_PASTED && GetNode() && !IsHTML()) {
            QBX_ASSERT(m_pEditor);
            if (m_pEditor)
                m_pEditor->ResetRTFAttachmentPathes(GetElement(), true);
        }
        return 0;
    }
    if (message == WM_NOTIFY && lParam && m_pHTML) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // The host's font box speaks to the HTML body.
        if (header->idFrom == CIECtrl::kFontBoxId &&
            (header->code == charformat::kGetCharFormat || header->code == charformat::kSetCharFormat))
            return m_pHTML->SendMessage(WM_NOTIFY, wParam, lParam);
        if (header->idFrom == ID_BODY && header->code == kKeyNotification) {
            const auto* key = reinterpret_cast<const SKeyNotify*>(header);
            // A result of 1 tells the sender that Tab was used to move the focus; 0 leaves the key
            // to the browser. GetKeyState is negative while a key is held down, which gives the
            // Shift and Ctrl states passed on.
            return key->key == VK_TAB &&
                           MoveFocusByTab(m_pHTML.get(), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0)
                       ? 1
                       : 0;
        }
    }
    return CMessageWnd::WindowProc(message, wParam, lParam);
}

BOOL CEmailWnd::PreTranslateMessage(MSG* message)
{
    // Caught before the message reaches the focused control, so Ctrl+Enter sends the mail and adds
    // no line break to the text.
    if (message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN && GetKeyState(VK_CONTROL) < 0) {
        RequestSend();
        return TRUE;
    }
    return CMessageWnd::PreTranslateMessage(message);
}

void CEmailWnd::RequestSend(bool stay)
{
    // Saving comes first, so what is sent is what the window shows. The request is posted, so the
    // main window acts on it after this key or command has been handled.
    SaveContentAndNode(false);
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_QBX_EMAIL_SEND_CTRL_ENTER, reinterpret_cast<WPARAM>(GetNode()), stay ? 1 : 0);
}

// ---- body modes ----

void CEmailWnd::SetNodeType(NODETYPE kind)
{
    auto* email = dynamic_cast<CEmailNode*>(GetNode());
    if (!email)
        Raise("pEmailNode != NULL");
    if (email->GetNodeType() == kind)
        return;
    CQBX* qbx = GetQBX();
    CUndoManager* undo = qbx ? &qbx->GetUndoManager() : nullptr;
    // Closes the undo step on each way out, also when the change of type throws. Locals are
    // destroyed in reverse order, so the update lock is released first, then the event ends, and
    // the undo step closes last and encloses both.
    struct SBracket {
        CUndoManager* manager;
        ~SBracket()
        {
            if (manager)
                manager->End(false);
        }
    } bracket{undo};
    if (undo)
        undo->Start(Undo::UA_EDIT, true, true);
    const CQBXID id = email->GetID();
    CQBEvent event(qbx, CQBEvent::ET_UNDOABLE_OPERATION, std::make_unique<CQBEvUndo>(Undo::UA_EDIT, &id, nullptr),
                   false, true);
    CLock lock(m_nUpdateLock);
    email->SetNodeType(kind);
}

void CEmailWnd::RebuildBody()
{
    DestroyBodyWnd();
    CreateBodyWnd();
    RepositionControls();
    LoadContent();
}

void CEmailWnd::TellModeSwitched() const
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, ID_REFRESH_COMMANDS, 0);
}

// The steps depend on each other. Saving needs the old body, the conversion must be done before
// CreateBodyWnd asks IsHTML which window to make, and loading needs that window placed. The event
// spans it all and ends with the inner block, so listeners have heard of the new kind before the
// main window refreshes its commands.
void CEmailWnd::SwitchBody(NODETYPE kind)
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        return;
    SaveContent();
    {
        CQBEvent event(GetQBX(), CQBEvent::ET_EMAIL_BODY_KIND_CHANGED, std::make_unique<CQBEvID>(email->GetID()),
                       false, true);
        DestroyBodyWnd();
        // The conversion takes the rendering the body keeps; one that keeps
        // none (or an old one) would lose the text.
        if (kind == NT_EMAIL)
            email->GetData().SetPlainText();
        SetNodeType(kind);
        CreateBodyWnd();
        RepositionControls();
        LoadContent();
    }
    TellModeSwitched();
}

void CEmailWnd::OnTextMode()
{
    if (GetNode() && !IsPlainText())
        SwitchBody(NT_EMAIL);
}

void CEmailWnd::OnHtmlMode()
{
    if (GetNode() && !IsHTML())
        SwitchBody(NT_EMAIL_10);
}

void CEmailWnd::OnRTFMode()
{
    if (!GetNode())
        return;
    if (IsHTML())
        SwitchFromHTMLToRtfMode();
    else if (IsPlainText())
        SwitchFromPlainTextToRtfMode();
}

void CEmailWnd::SwitchFromHTMLToRtfMode()
{
    QBX_ASSERT(GetNode() && "pNode");
    if (GetNode() && IsHTML())
        SwitchBody(NT_EMAIL_11);
}

void CEmailWnd::SwitchFromPlainTextToRtfMode()
{
    CEmailNode* email = GetEmailNode();
    QBX_ASSERT(email && "pEmailNode");
    if (!email || !IsPlainText())
        return;
    {
        CQBEvent event(GetQBX(), CQBEvent::ET_EMAIL_BODY_KIND_CHANGED, std::make_unique<CQBEvID>(email->GetID()),
                       false, true);
        // The editor's text, saved or not, becomes the RTF body as it stands.
        email->GetData().SetType(CMsgData::MDT_RTF, false);
        SetNodeType(NT_EMAIL_11);
        QBX_ASSERT(m_pEditor && "m_pEditor");
        // The selection is kept as lines and columns, because RebuildBody gives the editor back
        // and loads the text into one that may be another window.
        long line1 = 0, line2 = 0;
        int column1 = 0, column2 = 0;
        const bool selected = m_pEditor && m_pEditor->GetSelection(&line1, &column1, &line2, &column2);
        // Marked as changed by hand, or SaveContent would skip an untouched body and the item
        // would be RTF by type without its text stored as RTF.
        if (m_pEditor)
            m_pEditor->SetModify(TRUE);
        SaveContent();
        RebuildBody();
        // The command that asked for the switch works on the same text.
        if (selected && m_pEditor)
            TerSelectBlock(m_pEditor->GetTerWindow(), line1, column1, line2, column2, FALSE);
    }
    TellModeSwitched();
}

// False means that the user declined and the mail stays plain text. On Yes the switch has run
// before this returns, so a caller can go on with formatting, but it must read m_pEditor anew.
bool CEmailWnd::SwitchToRtf()
{
    if (ui::GetPrompt().MessageBox(GetSafeHwnd(), kAskRtf, "Quillbox", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    OnRTFMode();
    return true;
}

void CEmailWnd::OnCharStyle(UINT id)
{
    if (!GuardFormat())
        return;
    // The editor is read after GuardFormat, since a switch to RTF on the way rebuilds the body and
    // may bring another editor window.
    ToggleSelectionCharStyle(m_pEditor->GetTerWindow(), TerStyleOf(id));
}

void CEmailWnd::OnUpdateCharStyle(UINT id, CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    cmdUI->Enable(GetNode() && m_pEditor && !IsReadOnly());
    cmdUI->SetCheck(m_pEditor && (GetSelectionCharStyle(m_pEditor->GetTerWindow()) & TerStyleOf(id)) ? 1 : 0);
}

// ---- the HTML body ----

bool CEmailWnd::IsBlockingExternalImages() const
{
    // Blocking concerns incoming mail only. Any one permission lifts it: the mark on this message,
    // the general option, or the setting for its sender, asked in that order.
    CEmailNode* email = GetEmailNode();
    if (!email || !email->IsIncoming() || email->IsShowExternalHTMLImages())
        return false;
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (options && options->GetFlag("Email", "ShowExternalImages"))
        return false;
    return !email->IsSenderShowingExternalImages();
}

bool CEmailWnd::CanShowExternalImages() const
{
    return m_pHTML && GetNode() && IsHTML() && IsBlockingExternalImages();
}

void CEmailWnd::ShowExternalImages()
{
    CEmailNode* email = GetEmailNode();
    if (!email || !CanShowExternalImages())
        return;
    // What the user changed is kept before the body is shown again.
    SaveContent();
    // The mark must be set before LoadContent, which asks IsBlockingExternalImages again and
    // applies the policy that follows from it. This one mail is changed; other mail from the
    // sender stays blocked.
    email->SetShowExternalHTMLImages(true);
    LoadContent();
}

// Prepares the HTML that the browser will load: the item's current code page, or its default one
// when none is set, is declared in the text. It works on a copy, so neither the declaration nor
// the file links made by SetHTMLData get into the item here.
void CEmailWnd::UpdateCharset()
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("pNode!=NULL");
    std::string charset = email->GetCurCodePage();
    if (charset.empty())
        charset = email->GetDefCodePage();
    std::string html;
    email->GetData().GetHTMLData(html);
    // Text is shown as text: markup in it is not taken for markup.
    if (html.empty())
        html = htmlmail::PlainTextAsHTML(email->GetData().GetPlainText());
    htmlmail::DeclareCharset(html, charset);
    SetHTMLData(std::move(html));
}

void CEmailWnd::SetHTMLData(std::string html)
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("pNode!=NULL");
    CQBX* qbx = GetQBX();
    if (!qbx)
        Raise("pQBX!=NULL");
    std::string folder;
    if (GetAttachmentFolder(folder) && !folder.empty()) {
        FileSystem::MakePath(folder.c_str());
        const CTXAttachments& attachments = email->GetAttachments();
        for (int i = 0; i < attachments.Count(); ++i) {
            const std::string path = attachments.GetAt(i)->GetFilePath();
            // Only files with a full path inside the item's own folder are linked. For an
            // attachment logo.png in that folder, the bare name in the HTML is pointed at the
            // file's URL, so the browser finds the picture; other attachments keep their reference
            // as written.
            if (!FileSystem::IsFullPath(path) || !FileSystem::IsPathInFolder(path, folder))
                continue;
            htmlmail::PointNameAt(html, FileSystem::ExtractFile(path), Path2Url(path));
        }
    }
    if (m_pHTML)
        m_pHTML->m_strPendingHTML = std::move(html);
}

bool CEmailWnd::GetHTMLHyperlink(std::string& address, std::string& text) const
{
    QBX_ASSERT(GetNode() && "pNode");
    browser::IBrowserDocument* document = m_pHTML ? m_pHTML->GetDHtmlDocument() : nullptr;
    browser::IBrowserDocument::SLink link;
    if (!GetNode() || !IsHTML() || !document || !document->GetSelectionLink(link))
        return false;
    address = link.href;
    // A link that holds elements, such as a picture, reports no text, so the dialog opens with an
    // empty label. When the result is false, neither output is written.
    text = link.hasElements ? std::string() : link.text;
    return true;
}

bool CEmailWnd::EditHTMLHyperlink()
{
    std::string address, text;
    if (IsReadOnly() || !GetHTMLHyperlink(address, text))
        return false;
    CEditHyperlinkDlg dialog(this);
    dialog.m_strAddress = address;
    dialog.m_strLabel = text;
    if (dialog.DoModal() != IDOK)
        return false;
    if (m_pHTML->GetDHtmlDocument()->SetSelectionLink(dialog.m_strAddress, dialog.m_strLabel) != S_OK)
        return false;
    // SaveContent stores the browser body when it is marked as modified, so the new link has to be
    // announced here. Cancelling, or a document that refuses the link, returns before this mark.
    m_pHTML->SetModified(true);
    return true;
}

HMENU CEmailWnd::CreateEncodingMenu()
{
    HMENU menu = ::CreatePopupMenu();
    // Separators use up a row number too, so ids and table rows stay in step: if row 2 is a
    // separator, row 3 still gets kEncodingFirst + 3. The caller owns the menu, which is null if
    // it could not be created.
    for (int row = 0; menu && row < GetEncodingCount(); ++row) {
        if (GetEncodingCodePage(row) == -1)
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        else
            AppendMenuA(menu, MF_STRING, kEncodingFirst + row, GetEncodingDisplayName(row).c_str());
    }
    return menu;
}

void CEmailWnd::OnChangeEncoding(UINT id)
{
    CEmailNode* email = GetEmailNode();
    const std::string charset = GetEncodingCharset(static_cast<int>(id - kEncodingFirst));
    if (!email || !IsHTML() || charset.empty())
        return;
    // Pending edits are stored first, so the text that is read again below includes them.
    SaveContent();
    // The stored text came from the bytes in the charset it was read in;
    // those bytes are read again in the chosen one.
    std::string current = email->GetCurCodePage();
    if (current.empty())
        current = email->GetDefCodePage();
    CMsgData& data = email->GetData();
    std::string html;
    data.GetHTMLData(html);
    // A body without HTML is shown from its plain text.
    std::string text = html.empty() ? data.GetStoredPlainText() : html;
    // Two names for one code page need no new reading, just the new name. Otherwise the bytes are
    // decoded again: C3 A9 read as windows-1252 shows two characters, and read as UTF-8 it is the
    // single letter é. If the text would not survive this, the method returns before anything in
    // the item is changed.
    if (!current.empty() && FindCodePageByCharset(current) != FindCodePageByCharset(charset)) {
        if (!ReDecodeText(text, current, charset)) {
            const std::string message = "The message cannot be shown as " + GetEncodingDisplayName(
                                            static_cast<int>(id - kEncodingFirst)) +
                                        ": its text would not come back unchanged. It is shown as it was.";
            MessageBox(GetSafeHwnd(), message.c_str(), "Quillbox", MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (html.empty())
            data.SetPlainText(text);
        else
            data.SetHTMLData(text.c_str(), true);
    }
    // The new charset must be in the item before the rebuild, because LoadContent declares it to
    // the browser through UpdateCharset.
    email->SetCurCodePage(charset);
    RebuildBody();
}

void CEmailWnd::OnUpdateChangeEncoding(UINT id, CCmdUI* cmdUI)
{
    if (!cmdUI || !GetNode() || !IsHTML() || !m_pHTML)
        return;
    const int codePage = FindCodePageByCharset(m_pHTML->GetCharset());
    const int row = static_cast<int>(id - kEncodingFirst);
    // Compared by code page and not by name, so different names for one encoding tick the same
    // row. An unknown charset gives -1, which separator rows carry as well, so it is ruled out
    // first.
    if (codePage != -1 && GetEncodingCodePage(row) == codePage)
        cmdUI->SetCheck(1);
}
