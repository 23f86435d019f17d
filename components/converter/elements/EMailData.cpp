/*
 * Reads and writes the old e-mail, HTML body, news article and newsgroup records, and converts
 * between their fields and current nodes. On the way out, header values are looked up by caption
 * among an e-mail's children and set on the node, while the body goes through either the old-text
 * or the HTML path. On the way in, the fields are built again from the node and inserted in front,
 * one after another. News articles and newsgroups end as topics whose texts are gathered in a
 * note. In each conversion the note or e-mail must have its attachment folder before its body is
 * converted.
 */
#include "components/converter/elements/EMailData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/AttachmentData.h"
#include "components/converter/elements/MailTexts.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/search/SearchKey.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "platform/logbook/logbook.h"
#include "plaintools/FileSystem.h"
#include "platform/wintypes/timestamps.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CHTMLField, CElementData, 0)
QBX_IMPLEMENT_SERIAL(CEMailData, CFormData, 0)
QBX_IMPLEMENT_SERIAL(CNewsArticleData, CEMailData, 0)
QBX_IMPLEMENT_SERIAL(CNewsgroupData, CCollectionData, 0)

namespace {

// Layout of the time text that ConvertInEMailData writes. Half past two in the afternoon prints as
// "at 02:30PM" after the date, and ParseMailTime takes the " at " out again before reading. It has
// no seconds.
constexpr const char* kTimeLayout = "%m/%d/%Y at %I:%M%p";

// Replaces each occurrence in place, from left to right, in a single pass.
void ReplaceAll(std::string& text, const std::string& what, const std::string& by)
{
    // An empty pattern matches at every position, so the loop below would never end.
    if (what.empty())
        return;
    // The search goes on behind the inserted text. This keeps the loop finite when the replacement
    // itself contains the pattern, as an attachment folder with "QB_TMP" in its path would.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

// The addresses of an old header field; the stored text, since comment
// commands carry addresses that the visible text no longer holds.
std::string AddressesOf(const CDocData* pField)
{
    return pField ? ConvertAddressList(pField->GetText()) : std::string();
}

// The visible text of a field with the comments' texts; no end byte.
std::string TextOf(const CDocData* pField)
{
    if (!pField)
        return {};
    // Works on a copy, as ReplaceCommentCommands changes the text it is given. The stored text is
    // needed here because GetPlainText drops part of a comment.
    std::string text = pField->GetText();
    ReplaceCommentCommands(text);
    return text;
}

// A "Sent" or "Time" text as a time; false when it does not read.
bool ParseMailTime(const CDocData* pField, CTime& out)
{
    // A missing field counts as a time that does not read, so callers may pass the result of
    // FindText untested.
    if (!pField)
        return false;
    std::string text = pField->GetPlainText();
    ReplaceAll(text, " at ", " ");
    // GetPlainText gives a line end as CR LF, so both characters are taken off until the text ends
    // in something else.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    COleDateTime value;
    if (!ParseDateText(text, true, value))
        return false;
    out = OleDateTime2Time(value);
    return true;
}

}  // namespace

// ---- The HTML field ----------------------------------------------------------------------

CHTMLField::CHTMLField() : m_pAttachments(std::make_unique<CCollectionData>()) {}

CHTMLField::~CHTMLField() = default;

// The order is the record's: item base, HTML, attachment collection from 74, stored byte from 88.
// Each version test holds for reading and writing alike, so a change on one side has to be made on
// the other.
void CHTMLField::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CHTMLField::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        if (!IsExternal())
            ar << m_strHTML;
    } else if (!(IsExternal() && GetConverterParameters().WriteArchiveVersion >= 80)) {
        ar >> m_strHTML;
    }
    if (v >= 74)
        m_pAttachments->Serialize(ar);
    if (v >= 88) {
        // Only bit 0 reaches the record. A value of 3 is written as 1, and after loading the
        // member is 0 or 1.
        BYTE stored = static_cast<BYTE>(m_dwStored & 1u);
        if (ar.IsStoring()) {
            ar << stored;
        } else {
            ar >> stored;
            m_dwStored = stored & 1u;
        }
    }
    QBX_CONVLOG("Finished CHTMLField::Serialize");
}

HRESULT CHTMLField::CreateCurrentElement(CQBX&, CElement*& pNode)
{
    pNode = nullptr;
    return dynamic_cast<CEMailData*>(parent) ? S_OK : E_FAIL;
}

// Accepts a news article as parent too, since it derives from CEMailData. A CFieldData counts
// whatever its caption is, while an HTML or combo field must carry one of the names below, in
// upper or lower case.
bool IsEMailField(const CElementData* pElement)
{
    if (!pElement || !dynamic_cast<const CEMailData*>(pElement->parent))
        return false;
    if (dynamic_cast<const CFieldData*>(pElement))
        return true;
    if (!dynamic_cast<const CHTMLField*>(pElement) && !dynamic_cast<const CComboBoxField*>(pElement))
        return false;
    static const char* const kNames[] = {"to",   "from",     "cc",       "bcc",  "subject",
                                         "message", "reply-to", "reply to", "time", "sent"};
    return std::any_of(std::begin(kNames), std::end(kNames),
                       [&](const char* name) { return EqualsNoCase(pElement->m_strCaption, name); });
}

// ---- The e-mail ----------------------------------------------------------------------------

void CEMailData::Serialize(CArchive& ar)
{
    // The collection's part and the form's part are called one by one instead of
    // CFormData::Serialize, because a false from SerializeFormPart must stop the record here,
    // before the e-mail's own bytes.
    CCollectionData::Serialize(ar);
    if (!SerializeFormPart(ar))
        return;
    // Old e-mails are not printed as boxes, as old forms are.
    if (ar.IsLoading() && GetVersion(ar) < 55)
        m_bPrintAsBoxes = false;
    SerializeEMailPart(ar);
}

// The version tests follow the order of the record, not that of the members. Nothing in the stream
// marks which values are present, so a wrong test shifts everything read after it.
void CEMailData::SerializeEMailPart(CArchive& ar)
{
    // When the conversion is cancelled the part is neither read nor written, and the members keep
    // their values.
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CEMailData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CEMailData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        // A read incoming message gives 2 | 0x40 = 0x42. Bit 0 is written only from 88, so that
        // older versions get it as zero.
        const BYTE flags = static_cast<BYTE>((v >= 88 && m_bSpare0 ? 1 : 0) | (m_bWasRead ? 2 : 0) |
                                             (m_bWasSent ? 4 : 0) | (m_bDeliveryReport ? 8 : 0) |
                                             (m_bSpare4 ? 0x10 : 0) | (m_bSpare5 ? 0x20 : 0) | (m_bIncoming ? 0x40 : 0));
        ar << flags << m_strSpare1;
        if (v >= 81)
            ar << m_Time;
        if (v >= 83)
            ar << m_strDefCodePage;
        if (v >= 87)
            ar << m_strSpare3;
        if (v >= 90)
            ar << m_strSpare2;
    } else {
        BYTE flags = 0;
        ar >> flags;
        // Below 88 the bit is ignored on reading even when it is set, matching the writing side.
        m_bSpare0 = v >= 88 && (flags & 1) != 0;
        m_bWasRead = (flags & 2) != 0;
        m_bWasSent = (flags & 4) != 0;
        m_bDeliveryReport = (flags & 8) != 0;
        m_bSpare4 = (flags & 0x10) != 0;
        m_bSpare5 = (flags & 0x20) != 0;
        m_bIncoming = (flags & 0x40) != 0;
        if (v >= 66)
            ar >> m_strSpare1;
        if (v >= 81)
            ar >> m_Time;
        if (v >= 83)
            ar >> m_strDefCodePage;
        // The text from 87 comes before the one from 90, although m_strSpare2 is declared before
        // m_strSpare3.
        if (v >= 87)
            ar >> m_strSpare3;
        if (v >= 90)
            ar >> m_strSpare2;
    }
    QBX_CONVLOG("Finished CEMailData::Serialize");
}

// Null both when no child has the caption and when the child is not old note text. Callers use
// this to tell a text "Message" from an HTML one.
CDocData* CEMailData::FindText(const char* caption) const
{
    return dynamic_cast<CDocData*>(FindChild(caption));
}

bool CEMailData::HasComboFrom() const
{
    return dynamic_cast<CComboBoxField*>(FindChild("From")) != nullptr;
}

// The kind depends on the body field alone: an e-mail with no "Message" at all gets the same kind
// as one with an HTML body.
HRESULT CEMailData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, FindText("Message") ? NT_EMAIL_11 : NT_EMAIL_10, pNode);
}

HRESULT CEMailData::ConvertChildrenOut(CQBX& doc, CElement* pNode)
{
    return CCollectionData::ConvertChildrenOut(doc, pNode);
}

HRESULT CEMailData::ConvertChildrenIn(CQBX& doc, CNode* pNode)
{
    return CCollectionData::ConvertChildrenIn(doc, pNode);
}

HRESULT CEMailData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pEmail = dynamic_cast<CEmailNode*>(pNode);
    if (!pEmail) {
        QBX_CONVLOG("dynamic_cast failed in CEMailData::ConvertOut");
        return E_FAIL;
    }
    return ConvertOutEMailData(doc, *pEmail);
}

// Sets the node's values in layers: the collection's conversion first, then the record's flags and
// time, then the texts of the fields. A failed body does not stop the remaining headers from being
// set, but its result is what the caller gets.
HRESULT CEMailData::ConvertOutEMailData(CQBX& doc, CEmailNode& node)
{
    QBX_CONVLOG("Starting CEMailData::ConvertOutEMailData");
    HRESULT hr = CCollectionData::ConvertOut(doc, &node);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CCollectionData::ConvertOut in CEMailData::ConvertOutEMailData");
        return hr;
    }
    // A message being written offers its sender as a list.
    if (!HasComboFrom())
        m_bIncoming = true;
    node.SetWasRead(m_bWasRead);
    // Has to follow the sender test above, which may just have turned the flag on. The test never
    // clears it: a flag set in the record stays set even beside a sender list.
    node.SetIncoming(m_bIncoming);
    node.SetDeliveryReport(m_bDeliveryReport);
    node.SetDefCodePage(m_strDefCodePage);
    node.SetWasSent(m_bWasSent);
    node.SetCaption("");
    // Set from the record first, as a fallback for a message whose time fields are missing or do
    // not read.
    node.SetTime(CTime(m_Time));
    if (CDocData* p = FindText("To"))
        node.SetTo(AddressesOf(p));
    if (CDocData* p = FindText("Cc"))
        node.SetCC(AddressesOf(p));
    if (CDocData* p = FindText("Bcc"))
        node.SetBCC(AddressesOf(p));
    if (CDocData* p = FindText("Subject"))
        node.SetSubject(TextOf(p));
    if (CDocData* pMessage = FindText("Message")) {
        QBX_CONVLOG("Converting body...");
        CMsgData& data = node.GetData();
        hr = pMessage->ConvertTextOut(doc, node, data, CString());
        // Comes after ConvertTextOut so that this text, which includes the comments' texts, is the
        // one that stays as the plain text.
        data.SetPlainText(TextOf(pMessage));
        data.SetImportedFromOldVer(true);
        QBX_CONVLOG((SUCCEEDED(hr) ? "OK" : "Failed"));
    } else if (auto* pHtml = dynamic_cast<CHTMLField*>(FindChild("Message"))) {
        QBX_CONVLOG("Converting HTML");
        hr = ConvertOutHTML(doc, *pHtml, node);
        QBX_CONVLOG((SUCCEEDED(hr) ? "OK" : "Failed"));
    }
    if (CDocData* p = FindText("From"))
        node.SetFrom(AddressesOf(p));
    if (CDocData* p = FindText("Reply-To"))
        node.SetReplyTo(AddressesOf(p));
    // A time text that reads wins over the record's: "Time" over "Sent".
    CTime time;
    if (ParseMailTime(FindText("Sent"), time))
        node.SetTime(time);
    if (ParseMailTime(FindText("Time"), time))
        node.SetTime(time);
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CEMailData::ConvertOutEMailData" : "Failed CEMailData::ConvertOutEMailData"));
    return hr;
}

// Saves the attachments into the node's folder, registers them with the body and then points the
// HTML at that folder. Without a folder nothing is converted and the result is E_FAIL.
HRESULT CEMailData::ConvertOutHTML(CQBX& doc, CHTMLField& field, CEmailNode& node)
{
    QBX_CONVLOG("Starting CEMailData::ConvertOutHTML");
    CMsgData& data = node.GetData();
    std::string folder;
    if (!doc.GetSaveLoadManager().GetNodeAttachmentFolder(folder, &node) || folder.empty()) {
        QBX_CONVLOG("No pSL");
        return E_FAIL;
    }
    FileSystem::MakePath(folder.c_str());
    QBX_CONVLOG("Starting CEMailData::ConvertOutAttachments");
    const int n = field.m_pAttachments->GetChildCount();
    QBX_CONVLOG("Attachments number is" << n);
    HRESULT hr = S_OK;
    // Runs from the last item to the first, so the attachment IDs are handed out in that order: of
    // three items, number 2 gets its ID first and number 0 last.
    for (int i = n - 1; i >= 0; --i) {
        QBX_CONVLOG("Converting attachment #" << i);
        auto* pItem = dynamic_cast<CAttachmentData*>(field.m_pAttachments->GetChild(i));
        if (!pItem) {
            QBX_CONVLOG("No pAttach");
            continue;
        }
        CFileAttachment* pFile = pItem->GetAttachment();
        if (!pFile) {
            QBX_CONVLOG("Not CSelectorFileAttachment");
            break;
        }
        // A stored name never leaves the folder.
        const std::string name = CFileAttachment::MakeValidFileName(pFile->m_strFileName);
        // The name has to be usable as a file in the folder: an empty one, "." and ".." are
        // refused. Such an item, or one that cannot be saved, marks the result as failed, and the
        // loop goes on with the others.
        if (name.empty() || name == "." || name == ".." || FAILED(pFile->SaveToFile(folder + "/" + name))) {
            QBX_CONVLOG("Failed");
            hr = E_FAIL;
            continue;
        }
        data.GetAttachments().Add(new CTXFileAttachment(&node, data.GetNextAttID(), folder + "/" + name));
        // A second copy goes into a QB_TMP subfolder, while the attachment registered above keeps
        // the path directly in the folder. If this copy fails, the result fails too.
        const std::string copies = folder + "/QB_TMP";
        FileSystem::MakePath(copies.c_str());
        if (FAILED(pFile->SaveToFile(copies + "/" + name)))
            hr = E_FAIL;
    }
    QBX_CONVLOG("Finished CEMailData::ConvertOutAttachments");
    // The HTML is set only when no save has failed. Attachments registered before the failure stay
    // in the body data.
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CEMailData::ConvertOutHTML");
        return hr;
    }
    std::string html = field.m_strHTML;
    QBX_CONVLOG("Processing HTML..");
    // The stored HTML names its files through a placeholder: with the folder "D/5", "QB_TMP/a.gif"
    // becomes "D/5/a.gif", the path the attachment was registered with. ConvertInEMailData does
    // the reverse.
    ReplaceAll(html, "QB_TMP", folder);
    data.SetHTMLData(html.c_str(), true);
    QBX_CONVLOG("Finished CEMailData::ConvertOutHTML");
    return S_OK;
}

// Each call inserts at position 0, so fields end up in the reverse order of the calls: after "To"
// and then "Cc", "Cc" stands first.
void CEMailData::AddStringField(const CString& caption, const CString& text)
{
    auto* pField = new CStringField;
    pField->SetText(text);
    pField->m_strCaption = caption;
    pField->m_wFlagsA &= static_cast<WORD>(~FA_MAXIMIZED);
    // The label position is a group of bits, so the old value is cleared before 2 is put in at bit
    // 5 (0x40). Without the clearing, the two values would mix.
    pField->m_dwFlagsB = (pField->m_dwFlagsB & ~FB_LABEL_POSITION) | (2u << 5);
    pField->m_rcWindow = RECT{0, 0, 20, 2};
    // The cell takes the stored form, with CR line ends and the end byte, and so SetText has to
    // come first.
    pField->m_Cell.SetCommonValue(pField->GetText(), false);
    InsertChild(pField, 0);
}

HRESULT CEMailData::ConvertIn(CQBX& doc, CNode* pNode)
{
    auto* pEmail = dynamic_cast<CEmailNode*>(pNode);
    if (!pEmail) {
        QBX_ASSERT(pEmail && "pEmailNode");
        return E_FAIL;
    }
    return ConvertInEMailData(doc, *pEmail);
}

// Rebuilds the fields even when the collection's conversion fails. In that case the flags and the
// time keep their earlier values, and the failure is still returned at the end.
HRESULT CEMailData::ConvertInEMailData(CQBX& doc, CEmailNode& node)
{
    QBX_CONVLOG("CEMailData::ConvertInEMailData");
    HRESULT hr = CCollectionData::ConvertIn(doc, &node);
    if (SUCCEEDED(hr)) {
        m_bWasRead = node.IsWasRead();
        m_bIncoming = node.IsIncoming();
        m_bDeliveryReport = node.IsDeliveryReport();
        m_strDefCodePage = node.GetDefCodePage();
        m_bWasSent = node.IsWasSent();
        m_Time = node.GetTime().GetTime();
    }
    AddStringField("To", node.GetTo());
    AddStringField("Cc", node.GetCC());
    AddStringField("Bcc", node.GetBCC());
    // Depends on the flag taken from the node above. It decides both the type of the sender field
    // and, further down, whether the time field is called "Sent" or "Time".
    if (m_bIncoming) {
        AddStringField("From", node.GetFrom());
    } else {
        // An outgoing message gets its sender as a list of one entry, with entry 0 chosen. The
        // field type carries meaning: on export, HasComboFrom takes a message without such a list
        // as incoming.
        auto* pFrom = new CComboBoxField;
        pFrom->m_strCaption = "From";
        pFrom->m_wFlagsA &= static_cast<WORD>(~FA_MAXIMIZED);
        pFrom->m_dwFlagsB = (pFrom->m_dwFlagsB & ~FB_LABEL_POSITION) | (2u << 5);
        pFrom->m_rcWindow = RECT{0, 0, 20, 2};
        pFrom->m_Cell.SetComboList({node.GetFrom()}, false);
        pFrom->m_Cell.SetComboValue(0, false);
        InsertChild(pFrom, 0);
    }
    if (!node.GetReplyTo().empty())
        AddStringField("Reply-To", node.GetReplyTo());
    AddStringField("Subject", node.GetSubject());
    AddStringField(m_bIncoming ? "Sent" : "Time", node.GetTime().Format(kTimeLayout));
    const CMsgData& data = node.GetData();
    HRESULT body = S_OK;
    switch (data.GetType()) {
    case CMsgData::MDT_TEXT:
    case CMsgData::MDT_RTF: {
        QBX_CONVLOG((data.GetType() == CMsgData::MDT_TEXT ? "CEMailData::ConvertInTextBody" : "CEMailData::ConvertInRTFBody"));
        bool bRtf = false;
        const CString old = CDocData::BodyToOldText(data, node.GetPlainText(), bRtf);
        auto* pMessage = new CStringField;
        // Text read back from RTF already holds old commands and is stored as it stands. Plain
        // text goes through SetText, which turns CR LF into CR.
        if (bRtf)
            pMessage->SetStoredText(old);
        else
            pMessage->SetText(old);
        pMessage->m_strCaption = "Message";
        pMessage->m_dwFlagsB &= ~FB_LABEL_POSITION;
        pMessage->m_CaretPos = data.GetCaretPos();
        pMessage->m_Cell.SetCommonValue(pMessage->GetText(), false);
        InsertChild(pMessage, 0);
        break;
    }
    case CMsgData::MDT_HTML: {
        QBX_CONVLOG("CEMailData::ConvertInHTMLBody");
        std::string html;
        data.GetHTMLData(html);
        std::string folder;
        // Puts the placeholder back in place of the node's own folder, so that the stored HTML
        // does not depend on where the files lie. An unknown or empty folder leaves the HTML as it
        // is.
        if (doc.GetSaveLoadManager().GetNodeAttachmentFolder(folder, &node) && !folder.empty())
            ReplaceAll(html, folder, "QB_TMP");
        auto* pMessage = new CHTMLField;
        pMessage->m_strCaption = "Message";
        pMessage->m_strHTML = html;
        pMessage->m_dwFlagsB &= ~FB_LABEL_POSITION;
        pMessage->m_rcWindow = RECT{0, 0, 20, 2};
        InsertChild(pMessage, 0);
        break;
    }
    default:
        QBX_ASSERT(FALSE);
        body = E_FAIL;
        break;
    }
    // A body failure replaces the earlier result, while a good body does not hide a failure of the
    // collection's conversion.
    if (FAILED(body))
        hr = body;
    QBX_CONVLOG((SUCCEEDED(hr) ? "CEMailData::ConvertInEMailData Ok" : "CEMailData::ConvertInEMailData Failed: ")
                << (SUCCEEDED(hr) ? "" : std::to_string(hr)));
    return hr;
}

// Builds the headers as old-format text with CR line ends and lets ConvertTextOut turn them into
// the note together with the body. A missing field gives no line, an empty one gives its label
// alone.
HRESULT CEMailData::ConvertOutToNote(CQBX& doc, CNoteNode& note)
{
    QBX_CONVLOG("Starting CEMailData::ConvertOutToNote");
    // The same rule as in ConvertOutEMailData, but kept in a local value: the member is not
    // changed here.
    const bool incoming = m_bIncoming || !HasComboFrom();
    std::string head;
    auto line = [&head](const std::string& text) { head += text + "\r"; };
    if (incoming)
        line("[Incoming]");
    if (m_bDeliveryReport)
        line("[Delivery Report]");
    if (m_bWasSent)
        line("[Was Sent]");
    // Zero is the member's initial value and means that the record gave no time, so no line is
    // written.
    if (incoming && m_Time != 0)
        line("Time of receiving: " + CTime(m_Time).Format("%B %d, %Y  %H:%M:%S"));
    // The headers as the e-mail names them ("Cc", "Bcc").
    static const std::pair<const char*, const char*> kAddressFields[] = {
        {"To", "To: "}, {"Cc", "CC: "}, {"Bcc", "BCC: "}, {"From", "From: "}, {"Reply-To", "Reply to: "}};
    for (const auto& [caption, label] : kAddressFields) {
        if (CDocData* p = FindText(caption))
            line(label + AddressesOf(p));
    }
    if (CDocData* p = FindText("Subject"))
        line("Subject: " + TextOf(p));
    for (const char* caption : {"Sent", "Time"}) {
        CTime time;
        CDocData* p = FindText(caption);
        // Passing this test also proves that the field exists, so p can be used below. The line
        // shows the field's own text without " at ", not the parsed time, and both fields may give
        // a line.
        if (ParseMailTime(p, time)) {
            std::string text = p->GetPlainText();
            ReplaceAll(text, " at ", " ");
            line("Sent time: " + text);
        }
    }
    // Bytes of the old format's commands do not come from the headers.
    for (char& c : head) {
        // Left in, a 0x17 would end the text there and cut off the body that follows, and a 0x01
        // would start a command.
        if (c == '\x01' || c == '\x02' || c == '\x17')
            c = ' ';
    }
    CDocData* pMessage = FindText("Message");
    CMsgData& data = note.GetData();
    HRESULT hr = E_FAIL;
    if (pMessage) {
        QBX_CONVLOG("Body convertation");
        // The headers already end in CR, so the CR in front of "Body: " makes an empty line
        // between them and the body.
        hr = pMessage->ConvertTextOut(doc, note, data, head + "\rBody: ");
        data.SetImportedFromOldVer(true);
        QBX_CONVLOG((SUCCEEDED(hr) ? "Body OK" : "Body Failed"));
    } else {
        // Without a body the headers are the note.
        CDocData headers;
        // The headers are already in the old format, so only the end byte has to be added.
        headers.SetStoredText(head);
        hr = headers.ConvertTextOut(doc, note, data, CString());
    }
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CEMailData::ConvertOutToNote" : "Failed CEMailData::ConvertOutToNote"));
    return hr;
}

// ---- The news article ---------------------------------------------------------------------

void CNewsArticleData::Serialize(CArchive& ar)
{
    CEMailData::Serialize(ar);
    QBX_CONVLOG("Starting CNewsArticleData::Serialize");
    if (ar.IsStoring()) {
        // These fields follow the e-mail's part without version tests, and the reading below takes
        // them in the same order.
        ar << m_nArticleValue << static_cast<BYTE>(m_bArticleFlag ? 1 : 0) << m_strArticleText1 << m_strArticleText2
           << m_strArticleText3;
    } else {
        BYTE flag = 0;
        ar >> m_nArticleValue >> flag >> m_strArticleText1 >> m_strArticleText2 >> m_strArticleText3;
        m_bArticleFlag = (flag & 1) != 0;
    }
    QBX_CONVLOG("Finished CNewsArticleData::Serialize");
}

HRESULT CNewsArticleData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

// Calls the collection's conversion directly: the node is a topic, and CEMailData::ConvertOut
// fails for anything but an e-mail node. The children are converted first, so the note comes after
// them.
HRESULT CNewsArticleData::ConvertOut(CQBX& doc, CElement* pNode)
{
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in CNewsArticleData::ConvertOut");
        return hr;
    }
    auto* pNote = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, false));
    if (!pNote) {
        QBX_ASSERT(pNote && "pNote");
        QBX_CONVLOG("Unable to create Note in CNewsArticleData::ConvertOut");
        return E_FAIL;
    }
    // In the tree first: its embedded files go to its attachment folder.
    pNode->GetChildren(0).Add(pNote);
    hr = ConvertOutToNote(doc, *pNote);
    if (FAILED(hr)) {
        QBX_CONVLOG("Unable to import to Note in CNewsArticleData::ConvertOut");
        // The note was added before its conversion, so a failure has to take it out again, or an
        // unfinished note would stay in the topic.
        pNode->GetChildren(0).RemoveItem(pNote);
    }
    return hr;
}

HRESULT CNewsArticleData::ConvertOutToNote(CQBX& doc, CNoteNode& note)
{
    QBX_CONVLOG("Starting CNewsArticleData::ConvertOutToNote");
    // Only a converted note gets its caption, for example NewsArticle "Offer" - unconverted data.
    const HRESULT hr = CEMailData::ConvertOutToNote(doc, note);
    if (FAILED(hr))
        QBX_CONVLOG("Failed parent import in CNewsArticleData::ConvertOutToNote");
    else
        note.SetCaption("NewsArticle \"" + m_strCaption + "\" - unconverted data");
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CNewsArticleData::ConvertOutToNote" : "Failed CNewsArticleData::ConvertOutToNote"));
    return hr;
}

// ---- The newsgroup --------------------------------------------------------------------------

void CNewsgroupData::ResetCollection()
{
    // Only these two values go back to their defaults; the account and group texts are not
    // touched.
    m_nGroupValue = -1;
    m_bGroupFlag = false;
}

void CNewsgroupData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CNewsgroupData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CNewsgroupData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        ar << m_strAccountName << m_strNewsgroupName << m_strDescription << m_nGroupValue;
        if (v >= 80)
            ar << static_cast<BYTE>(m_bGroupFlag ? 1 : 0);
    } else {
        ar >> m_strAccountName >> m_strNewsgroupName >> m_strDescription >> m_nGroupValue;
        // Below 80 the record has no such byte, and the flag keeps the value it had.
        if (v >= 80) {
            BYTE flag = 0;
            ar >> flag;
            m_bGroupFlag = (flag & 1) != 0;
        }
    }
    // The sound closes the record, so it must be read or written after all the group's own values.
    CSoundConfirmation::Serialize(ar);
    QBX_CONVLOG("Finished CNewsgroupData::Serialize");
}

HRESULT CNewsgroupData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

// The note is an extra: when it cannot be created or converted this is logged, and the children
// are converted all the same. The result returned is that of the collection alone.
HRESULT CNewsgroupData::ConvertOut(CQBX& doc, CElement* pNode)
{
    if (auto* pNote = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, false))) {
        pNote->SetCaption("Newsgroup \"" + m_strCaption + "\" - unconverted data");
        CDocData texts;
        texts.SetText("Account name:" + m_strAccountName + "\r\nNewsgroup name:" + m_strNewsgroupName +
                      "\r\nNewsgroup description:" + m_strDescription);
        // Added before the conversion, as in the news article, and taken out again if the
        // conversion fails. Because the children are converted afterwards, the note stands in
        // front of them.
        pNode->GetChildren(0).Add(pNote);
        if (FAILED(texts.ConvertTextOut(doc, *pNote, pNote->GetData(), CString()))) {
            QBX_CONVLOG("Unable to import to Note in CNewsgroupData::ConvertOut");
            pNode->GetChildren(0).RemoveItem(pNote);
        }
    } else {
        QBX_ASSERT(pNote && "pNote");
        QBX_CONVLOG("Unable to create Note in CNewsgroupData::ConvertOut");
    }
    const HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr))
        QBX_CONVLOG("Failed parent import in CNewsgroupData::ConvertOut");
    return hr;
}

}  // namespace old_qb
