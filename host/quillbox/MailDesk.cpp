/*
 * Connects the open document to the mailer: sending, receiving, tray icons, account and encryption
 * settings, and new message items. Attach builds the accounts, the frame and the mailer for one
 * document and takes down those of the previous one, and most other calls refuse or do nothing
 * until it has run. A transfer only gets started by ReceiveAll or SendItems; a timer then polls
 * until the mailer is idle, saves the accounts if mail was filed and reports the end. Reply,
 * Forward and NewMessageWith put an item into the document but do not send it. Requests that
 * arrive as window messages come in through OnMessage.
 */
#include "host/quillbox/MailDesk.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/MsgData.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/StringUtils.h"
#include "widgetkit/dMessage.h"
#include "host/quillbox/MailAccountsDlg.h"
#include "platform/xdg/xdgdirs.h"
#include "postoffice/EncryptOptionsDlg.h"
#include "postoffice/Encryptor.h"
#include "profilestore/IniFile.h"
#include "postoffice/Mailer.h"
#include "postoffice/MailerNotificationWnd.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <set>

namespace quillbox {
namespace {

// The settings section of the encryptor's stored settings.
constexpr const char* kEncryptionSection = "Encryption";

}  // namespace

// ---- The tray icons ---------------------------------------------------------------------------------

CMailTrayIcon::CMailTrayIcon(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}

CMailTrayIcon::~CMailTrayIcon() = default;

void CMailTrayIcon::Show(bool bShow, const std::string& tip)
{
    // The state is recorded before any real icon is tried, so that Click and the tip work the same
    // on a desktop without a tray.
    m_bShown = bShow;
    m_strTip = tip;
    if (!bShow) {
        if (m_pIcon)
            m_pIcon->hide();
        return;
    }
    // QSystemTrayIcon needs a QApplication, not just a QCoreApplication, hence the cast. The icon
    // is made on the first showing that finds a tray; if there was none, the next call tries
    // again.
    if (!m_pIcon && qobject_cast<QApplication*>(QCoreApplication::instance()) &&
        QSystemTrayIcon::isSystemTrayAvailable()) {
        m_pIcon = std::make_unique<QSystemTrayIcon>();
        m_pIcon->setIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
        QObject::connect(m_pIcon.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
            // Only a plain click counts; a double click, middle click or context request is
            // ignored.
            if (why == QSystemTrayIcon::Trigger)
                Click();
        });
    }
    if (m_pIcon) {
        m_pIcon->setToolTip(QString::fromStdString(m_strTip));
        m_pIcon->show();
    }
}

void CMailTrayIcon::Click()
{
    // A hidden icon takes no click, even when Click is called directly.
    if (m_bShown && m_onClick)
        m_onClick();
}

// ---- The mailer's frame -------------------------------------------------------------------------------

// What the mailer reaches of the frame: the record of the message in
// transfer (kept in the data folder's file), the icons and the indicator.
class CMailDesk::CFrame : public qbxhost::CRecordingMailFrame {
public:
    CFrame(CMailDesk& desk, CQBX* pDocument) : CRecordingMailFrame(pDocument), m_desk(desk) {}

    void ShowTrayIcon(int id, bool bShow, const std::string& tip) override { m_desk.GetTrayIcon(id).Show(bShow, tip); }
    // The first argument is ignored: the desk keeps a single status icon and tip, and the listener
    // reads them after the call, so both are set before it runs.
    void SetMailStatusIcon(int, int icon, const std::string& tip) override
    {
        m_desk.m_nStatusIcon = icon;
        m_desk.m_strStatusTip = tip;
        if (m_desk.m_indicatorChange)
            m_desk.m_indicatorChange();
    }

private:
    CMailDesk& m_desk;
};

// ---- The desk -----------------------------------------------------------------------------------------

CMailDesk::CMailDesk()
{
    // The icons belong to the desk, not to a document: Attach hides them but never recreates them,
    // so these callbacks stay valid from one document to the next.
    m_icons[0] = std::make_unique<CMailTrayIcon>([this] { OnTrayClick(kNewMailIcon); });
    m_icons[1] = std::make_unique<CMailTrayIcon>([this] { OnTrayClick(kListIcon); });
}

CMailDesk::~CMailDesk()
{
    Detach();
}

// Attaching the document already attached changes nothing; null only takes the old one down. The
// order matters: the timer stops first so that no tick meets a half-dismantled desk, and the
// mailer goes before the frame and the accounts, to which it was given pointers.
void CMailDesk::Attach(CQBX* pDocument)
{
    if (pDocument == m_pDocument)
        return;
    if (m_pWatch)
        m_pWatch->stop();
    m_nFiled = 0;
    if (m_pMailer) {
        // The threads confirm before the mailer goes.
        m_pMailer->AbortMailTransfer(true);
        m_pMailer->OnAppExit();
        m_pMailer.reset();
    }
    // The old document holds a plain pointer to the accounts and must let go of it before they are
    // destroyed. It must therefore still exist when another one is attached.
    if (m_pDocument)
        m_pDocument->SetMailAccounts(nullptr);
    m_pFrame.reset();
    m_pAccounts.reset();
    for (auto& icon : m_icons)
        icon->Show(false, icon->GetTip());
    m_nStatusIcon = 0;
    m_strStatusTip.clear();
    m_pDocument = pDocument;
    if (!pDocument)
        return;
    m_pAccounts = std::make_unique<CQBXMailAccountCollection>();
    qbxhost::LoadMailAccounts(*m_pAccounts);
    // The document only borrows the accounts; m_pAccounts owns them.
    pDocument->SetMailAccounts(m_pAccounts.get());
    m_pFrame = std::make_unique<CFrame>(*this, pDocument);
    m_pMailer = std::make_unique<CMailer>(pDocument);
    m_pMailer->SetDataDirectory(GetProgramSettingsDirectory());
    m_pMailer->SetQBXFrame(m_pFrame.get());
    // Counts the messages filed since the last transfer ended; OnWatchTick only asks whether there
    // were any.
    m_pMailer->SetFiledListener([this](const std::string&) { ++m_nFiled; });
    CIniFile ini(qbxhost::GetMailSettingsPath(), false);
    // Without a stored section the encryptor keeps the settings it has. The file is opened with
    // false here and with true in EditEncryptionOptions, where the same ReadWriteIni call stores
    // them.
    if (ini.Load(qbxhost::GetMailSettingsPath()) && ini.HasSection(kEncryptionSection)) {
        ini.SetSection(kEncryptionSection);
        CEncryptor::ReadWriteIni(ini);
    }
}

bool CMailDesk::IsTransferring() const
{
    // Queued tasks count as well, so that the gap between queueing a message and its transfer is
    // not taken for the end.
    return m_pMailer && (m_pMailer->IsTransferringMessages() || !m_pMailer->GetTasks().empty());
}

// True means that receiving has started, not that it is over; the end is reported through
// m_transferEnd.
bool CMailDesk::ReceiveAll()
{
    if (!m_pMailer || !m_pAccounts) {
        MessageStop("Open a data file first: received mail goes into it.");
        return false;
    }
    if (IsTransferring()) {
        MessageStop("Mail is being sent or received already; wait until it is over.");
        return false;
    }
    const qbxhost::SReceiveAll what = qbxhost::WhatReceiveAllTakes(*m_pAccounts);
    if (!what.bAny) {
        MessageStop("There is no mail account to receive from. Make one under Mail > Accounts..., and let it take "
                    "part in receiving from all accounts.");
        return false;
    }
    // The accounts go to the mailer as a plain pointer, which is why EditAccounts refuses to open
    // during a transfer.
    m_pMailer->ReceiveAll(m_pAccounts.get(), what.bLocalMail ? 1 : 0);
    WatchTransfer();
    return true;
}

// Returns how many items the mailer accepted. The items are all handed over before the watch
// starts, so one batch has one end. An empty list, or a desk without a mailer, gives 0 without a
// message.
int CMailDesk::SendItems(const std::vector<CNode*>& items, bool stay)
{
    int queued = 0;
    for (CNode* pNode : items)
        if (pNode && SendItem(pNode, stay))
            ++queued;
    if (queued > 0)
        WatchTransfer();
    else if (!items.empty() && m_pMailer)
        MessageStop("Nothing was sent: choose e-mail items, or items of a delivery, first.");
    return queued;
}

void CMailDesk::WatchTransfer()
{
    // One timer serves all transfers. Starting it while it runs merely begins its 50 ms interval
    // anew.
    if (!m_pWatch) {
        m_pWatch = std::make_unique<QTimer>();
        m_pWatch->setInterval(50);
        QObject::connect(m_pWatch.get(), &QTimer::timeout, [this] { OnWatchTick(); });
    }
    m_pWatch->start();
}

void CMailDesk::OnWatchTick()
{
    if (IsTransferring())
        return;
    // The timer is stopped and the count cleared before anything is shown or called. The listener
    // may start another transfer, and stopping the timer after that would leave the new one
    // unwatched.
    m_pWatch->stop();
    const bool bFiled = m_nFiled > 0;
    m_nFiled = 0;
    // The counters go ahead of the items they numbered: a gap, never an
    // index given twice.
    if (bFiled && m_pAccounts && !qbxhost::SaveMailAccounts(*m_pAccounts))
        MessageStop("The settings file " + qbxhost::GetMailSettingsPath() +
                    " cannot be written: the accounts' message counters are not kept.");
    // The listener is told even when saving failed, since the filed mail is in the document all
    // the same.
    if (m_transferEnd)
        m_transferEnd(bFiled);
}

void CMailDesk::EditAccounts(CWnd* pParent)
{
    if (!m_pAccounts) {
        MessageStop("Open a data file first.");
        return;
    }
    if (IsTransferring()) {
        MessageStop("The mail accounts cannot change while mail is being sent or received.");
        return;
    }
    // The save function captures this desk, which is sound because the dialog is modal and ends
    // within this call.
    CMailAccountsDlg dialog(*m_pAccounts, [this] { return qbxhost::SaveMailAccounts(*m_pAccounts); }, pParent);
    dialog.DoModal();
}

bool CMailDesk::EditEncryptionOptions(CWnd* pParent)
{
    CEncryptor encryptor;
    encryptor.SetQBX(m_pDocument);
    CEncryptOptionsDlg dialog(pParent);
    // True fills the dialog from the encryptor; false, after OK, takes the dialog's values back.
    encryptor.InitDialogData(dialog, true);
    if (dialog.DoModal() != IDOK)
        return false;
    encryptor.InitDialogData(dialog, false);
    const std::string path = qbxhost::GetMailSettingsPath();
    CIniFile ini(path, true);
    // The file is read before it is written so that its other sections, the mail accounts among
    // them, survive the save. The result is not tested, because a file that does not exist yet is
    // no error here.
    ini.Load(path);
    ini.SetSection(kEncryptionSection);
    CEncryptor::ReadWriteIni(ini);
    // The folder may not exist before the first save. On failure false is returned, though the
    // encryptor already works with the new options.
    if (!xdg::MakeFolders(xdg::GetSettingsFolder()) || !ini.Save()) {
        MessageStop("The settings file " + path + " cannot be written: the encryption options hold until Quillbox ends.");
        return false;
    }
    return true;
}

// Goes straight to OnTrayClick rather than through the icon's Click, so it also works where the
// tray icon is not shown.
void CMailDesk::ClickIndicator()
{
    if (m_nStatusIcon == 9)
        OnTrayClick(kNewMailIcon);
}

void CMailDesk::OnTrayClick(int id)
{
    // As the shell calls back: the notification window takes the click.
    CMailerNotificationWnd* pWnd = m_pMailer ? m_pMailer->GetNotificationWnd() : nullptr;
    // The message has the form of a shell tray callback: the icon's id in wParam and the mouse
    // message in lParam. With no notification window the click is dropped.
    if (pWnd)
        SendMessage(pWnd->GetHandle(), WM_APP + CMailer::kTrayCallback, static_cast<WPARAM>(id), WM_LBUTTONUP);
}

// Returns true for a message that belongs to the desk, even if its request failed or was null;
// result carries the answer back to the sender.
bool CMailDesk::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    if (message == WM_QBX_ENCRYPT_REQUEST) {
        if (auto* pRequest = reinterpret_cast<CEncryptRequest*>(wParam)) {
            CEncryptor encryptor;
            encryptor.SetQBX(m_pDocument);
            result = encryptor.AnswerRequest(*pRequest);
        }
        return true;
    }
    if (message == WM_QBX_EMAIL_SEND_CTRL_ENTER) {
        // The pointer in wParam may be stale, so it goes to SendItem unread. A nonzero lParam
        // means that the item is to stay.
        result = SendItem(reinterpret_cast<CNode*>(wParam), lParam != 0) ? 1 : 0;
        return true;
    }
    // The id comes from a function call and so could not be a case label.
    if (message == CCalendarManager::SendSimpleMailMessage()) {
        if (const auto* pRequest = reinterpret_cast<const CSimpleMailRequest*>(wParam))
            SendSimpleMail(*pRequest);
        return true;
    }
    return false;
}

namespace {

// Whether the node is one of the tree's, found without reading it: a
// posted node may have been deleted before its message arrives.
bool InTree(const CNode* tree, const CNode* node)
{
    // Lets callers pass the root without testing it: no tree contains no node.
    if (!tree)
        return false;
    if (tree == node)
        return true;
    const CNodeCollection& children = tree->GetChildren(0);
    // Depth first, comparing addresses only; a node that is not there costs a walk through the
    // whole tree.
    for (long i = 0; i < children.GetCount(); ++i)
        if (InTree(children.GetNode(i), node))
            return true;
    return false;
}

}  // namespace

bool CMailDesk::SendItem(CNode* pNode, bool stay)
{
    // InTree has to come before the first use of pNode, as the lines below read it.
    if (!m_pMailer || !m_pDocument || !pNode || !InTree(m_pDocument->GetRootElement(), pNode))
        return false;
    // As qbx mail send does: an item in a delivery goes to its address,
    // any other e-mail item from the account of its sender.
    CNode* pParent = pNode->GetParent();
    if (pParent && pParent->GetNodeType() == NT_DELIVERY) {
        m_pMailer->SendNode(pNode->GetID());
        return true;
    }
    // Outside a delivery only an e-mail item can be sent; any other node gives false, and
    // SendItems does not count it.
    auto* pMail = dynamic_cast<CEmailNode*>(pNode);
    return pMail && m_pMailer->SendMailMessage(*pMail, nullptr, !stay);
}

// A negative position appends the item to the parent's children; any other inserts it there. Null
// means that no e-mail item could be created, and the parent is then unchanged.
CEmailNode* NewMessageItem(CQBX& document, CElement& parent, int position, const SNewMessage& message)
{
    auto* pMail = dynamic_cast<CEmailNode*>(document.CreateNode(NT_EMAIL, true));
    if (!pMail)
        return nullptr;
    pMail->SetCaption(message.subject);
    pMail->SetSubject(message.subject);
    pMail->SetTo(message.to);
    pMail->SetCC(message.cc);
    pMail->SetBCC(message.bcc);
    pMail->GetData().SetTextData(message.body.c_str(), false, true);
    if (position < 0)
        parent.AddNode(pMail);
    else
        parent.InsertNode(position, pMail, 0);
    return pMail;
}

namespace {

// The addresses of the list, in its order, each with its name, leaving out
// those already taken; what is kept is taken.
std::string OtherRecipients(const std::string& list, std::set<std::string>& taken)
{
    std::string out;
    const char* cursor = list.c_str();
    while (cursor && *cursor) {
        std::string name;
        const char* next = nullptr;
        const std::string address = GetAddress(cursor, name, &next, true);
        std::string reference;
        // Addresses are compared in upper case, so two spellings that differ only in case are one
        // recipient and the first is kept. The insertion comes before the reference is built, so
        // an address counts as taken even if no reference can be made of it.
        if (!address.empty() && taken.insert(MakeUpperText(address)).second &&
            CreateEMailReference(address.c_str(), name.c_str(), reference))
            out += (out.empty() ? "" : ", ") + reference;
        // GetAddress sets where the next entry begins; null or the end of the text stops the loop.
        cursor = next;
    }
    return out;
}

// Each line of the text (ended by CR LF, CR or LF) marked as quoted.
std::string Quoted(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    // For "a", CR LF, "b": the first line ends at 1 and the next starts at 3; the second ends with
    // the text at 4, and start becomes 5, which ends the loop. Both come out with "> " in front
    // and CR LF behind. An empty line still gets its mark, while an empty text stays empty.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        out += "> " + text.substr(start, end - start) + "\r\n";
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return out;
}

}  // namespace

CEmailNode* CMailDesk::Reply(CNode* pNode, bool bAll)
{
    // The cast reads the node, so unlike SendItem this needs a live pointer. InTree then makes
    // sure that the item belongs to the attached document.
    auto* pSource = dynamic_cast<CEmailNode*>(pNode);
    CElement* pParent = pSource ? dynamic_cast<CElement*>(pSource->GetParent()) : nullptr;
    if (!m_pDocument || !pParent || !InTree(m_pDocument->GetRootElement(), pSource))
        return nullptr;
    SNewMessage reply;
    reply.subject = pSource->GetReplySubject();
    reply.body = Quoted(pSource->GetPlainText());
    std::set<std::string> taken;
    // The user's own addresses get no copy of the reply.
    if (bAll && m_pAccounts)
        for (int i = 0; i < m_pAccounts->GetCount(); ++i)
            taken.insert(MakeUpperText(GetMailAddress(m_pAccounts->GetAccount(i).GetAddress())));
    const std::string replyTo = pSource->GetReplyTo();
    // The set is shared by all three lists, so their order decides where an address ends up:
    // whoever the reply goes to is not repeated in the copies, and someone in both To and CC is
    // named once.
    reply.to = OtherRecipients(replyTo.empty() ? pSource->GetFrom() : replyTo, taken);
    if (bAll) {
        const std::string others = OtherRecipients(pSource->GetTo(), taken);
        const std::string copies = OtherRecipients(pSource->GetCC(), taken);
        // The comma is added only when both lists have something in them.
        reply.cc = others.empty() || copies.empty() ? others + copies : others + ", " + copies;
    }
    // The reply becomes the next sibling of the message it answers.
    return NewMessageItem(*m_pDocument, *pParent, pParent->GetIndexOf(*pSource) + 1, reply);
}

CEmailNode* CMailDesk::Forward(CNode* pNode)
{
    auto* pSource = dynamic_cast<CEmailNode*>(pNode);
    CElement* pParent = pSource ? dynamic_cast<CElement*>(pSource->GetParent()) : nullptr;
    if (!m_pDocument || !pParent || !InTree(m_pDocument->GetRootElement(), pSource))
        return nullptr;
    SNewMessage forward;
    forward.subject = "Fwd: " + pSource->GetSubject();
    forward.body = pSource->GetPlainText();
    CEmailNode* pMail = NewMessageItem(*m_pDocument, *pParent, pParent->GetIndexOf(*pSource) + 1, forward);
    // The mark is set as soon as the new item exists, whether or not it is ever sent; a failed
    // creation leaves the source unmarked.
    if (pMail)
        pSource->SetForwarded(true);
    return pMail;
}

CEmailNode* CMailDesk::NewMessageWith(const std::vector<CNode*>& items)
{
    CElement* pRoot = m_pDocument ? m_pDocument->GetRootElement() : nullptr;
    std::vector<CElement*> chosen;
    // The cast reads each node, so the pointers must be live; nulls, nodes that are no elements
    // and those outside the document are passed over.
    for (CNode* node : items)
        if (auto* pItem = dynamic_cast<CElement*>(node); pItem && InTree(pRoot, pItem))
            chosen.push_back(pItem);
    // A subtree travels whole: what lies under another chosen item is in it.
    std::erase_if(chosen, [&chosen](const CElement* pItem) {
        // With a folder and a note inside it both chosen, the note's parent is the folder, so the
        // note is dropped and only the folder is copied.
        return std::any_of(chosen.begin(), chosen.end(), [pItem](const CElement* pOther) {
            return pOther != pItem && pItem->GetParent() && pItem->GetParent()->IsSelfOrDescendantOf(pOther);
        });
    });
    if (chosen.empty())
        return nullptr;
    std::string subject;
    for (const CElement* pItem : chosen)
        subject += (subject.empty() ? "" : ", ") + pItem->GetDisplayCaption(true);
    // A single note becomes the message's own text instead of a copy beneath it. That holds only
    // for plain text and RTF; a note of another kind is copied whole like any other item.
    auto* pNote = chosen.size() == 1 && chosen.front()->GetNodeType() == NT_NOTE
                      ? dynamic_cast<CNoteNode*>(chosen.front())
                      : nullptr;
    const int textKind = pNote ? pNote->GetData().GetType() : CMsgData::MDT_NONE;
    if (textKind != CMsgData::MDT_TEXT && textKind != CMsgData::MDT_RTF)
        pNote = nullptr;
    const CQBXOptions* pOptions = m_pDocument->GetOptions();
    // A rich message takes an RTF note and a nonzero option together; without options the message
    // is plain.
    const bool bRich = pNote && textKind == CMsgData::MDT_RTF && pOptions &&
                       pOptions->GetNumber("Email", "DefaultEMailFormat") != 0;
    auto* pMail = dynamic_cast<CEmailNode*>(m_pDocument->CreateNode(bRich ? NT_EMAIL_11 : NT_EMAIL, true));
    if (!pMail)
        return nullptr;
    pMail->SetCaption(subject);
    pMail->SetSubject(subject);
    if (pNote) {
        // The note's content has to be loaded before its text and attachments can be copied.
        pNote->MakeSureLoadedDeep(false, -1);
        pMail->GetData().CopyData(pNote->GetData());
        pMail->GetData().AppendAttachments(pMail, pNote->GetData());
        // An RTF note in a plain message is converted after copying, so the text is kept without
        // its formatting.
        if (!bRich && pMail->GetData().GetType() != CMsgData::MDT_TEXT)
            pMail->GetData().SetType(CMsgData::MDT_TEXT, true);
    } else {
        pMail->GetData().SetTextData("", false, true);
        for (CElement* pItem : chosen) {
            pItem->MakeSureLoadedDeep(false, -1);
            // An item that cannot be duplicated is left out, and the message is still made with
            // the rest.
            if (CNode* pCopy = m_pDocument->CreateTreeDuplicate(*pItem, nullptr, nullptr))
                pMail->AddNode(pCopy);
        }
    }
    // The message goes in right behind the first chosen item. If that is the root, which has no
    // sibling place, it goes beneath it; the copies are made by then, so the message is not copied
    // into itself.
    auto* pParent = dynamic_cast<CElement*>(chosen.front()->GetParent());
    if (pParent)
        pParent->InsertNode(pParent->GetIndexOf(*chosen.front()) + 1, pMail, 0);
    else
        chosen.front()->AddNode(pMail);
    return pMail;
}

bool CMailDesk::SendSimpleMail(const CSimpleMailRequest& request)
{
    const CQBXMailAccount* pAccount = m_pAccounts ? m_pAccounts->GetDefaultAccount() : nullptr;
    const std::string what = "The mail \"" + request.m_strSubject + "\" to " + request.m_strTo;
    // A default account without an outgoing server counts as none at all.
    if (!m_pMailer || !pAccount || pAccount->GetOutgoingServer().empty()) {
        MessageInfoThreadSafe(what + " was not sent: no mail account with an outgoing server is set up.");
        return false;
    }
    // True means that the mailer took the message, not that it arrived. OnMessage drops this
    // result, so the notices here are what tells the user of a failure.
    if (!m_pMailer->SendMailMessage(pAccount, request.m_strTo, request.m_strSubject, request.m_strBody)) {
        MessageInfoThreadSafe(what + " was not sent.");
        return false;
    }
    return true;
}

}  // namespace quillbox
