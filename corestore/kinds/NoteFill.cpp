// A note made from other items: the source's common data and a readable
// rendering of it and of its descendants in the body. A plain body is put
// together here; an RTF body is built by the host, piece by piece, through
// rich-text requests.
#include "corestore/kinds/NoteNode.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/ChangeInto_p.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/DataBaseText.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteText_p.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/managers/DefaultFilter.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/MailText_p.h"
#include "corestore/Raise_p.h"
#include "corestore/texts/RTFRequest.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/OurColor.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "plaintools/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>

namespace {

// Renders an item, or a list of items, into the body of a CNoteNode, as rich text or plain text
// according to the body's type. FillFrom takes one source: CanFillFrom admits it, CopyNodeData
// renders the source itself, normally at level -1, and AppendChildren walks its descendants from
// level 0. Append picks the rendering for a kind, and the renderings end in a few primitives that
// either append indented text to the body or send a request to the host. Requests for a rich body
// belong between kBegin and kEnd, with kStore bringing the result into the note before the end.
// GetAsDataSource uses the same requests on a temporary note, while the GetAsText_Body methods put
// their strings together directly.
constexpr const char* kSource = "NoteFill";

using changeinto::IsTopicKind;

template <class T>
const T& Cast(const CNode& source, const char* condition)
{
    return changeinto::Cast<T>(source, condition, kSource);
}

bool IsKindOf(NODETYPE type, std::initializer_list<NODETYPE> kinds)
{
    for (NODETYPE k : kinds) {
        if (k == type)
            return true;
    }
    return false;
}

// A request of the note's build: every one carries the note's identifier,
// the one its build was begun with, since each step sends its own.
class CBuild {
public:
    // Holds the note by reference, so the note has to outlive the build object. Several CBuild
    // objects may serve one build: AppendText makes its own while FillFrom's is still in use, and
    // the note's identifier ties their requests together.
    explicit CBuild(CNoteNode& note) : m_Note(note) {}

    // Refills each field of the one request object, so nothing is carried over from the step
    // before: a kStore sent after a kBegin with level 2 goes out with level -1 again. The
    // arguments travel as untyped pointers, so their type has to fit nCode. Callers in this code
    // take a result of 0 as failure.
    LRESULT Send(std::int32_t nCode, const void* pArg1 = nullptr, const void* pArg2 = nullptr, int nLevel = -1)
    {
        m_Request.m_ID = m_Note.GetID();
        m_Request.m_nCode = nCode;
        m_Request.m_pArg1 = pArg1;
        m_Request.m_pArg2 = pArg2;
        m_Request.m_nLevel = nLevel;
        return SendRTFRequest(m_Request);
    }

private:
    CNoteNode& m_Note;
    CRTFRequest m_Request;
};

// A labelled line: "label:" and the value after blanks, or in block form
// the value's lines under the label, each indented by a tab.
void AddLine(std::string& text, const std::string& label, const std::string& value, int nBlanks)
{
    // The line break goes before a new line, not after it, so the text never ends in a break of
    // its own and the first line has none in front. With label "Title", value "Dr" and two blanks
    // the result is "Title:  Dr".
    if (!text.empty())
        text += "\r\n";
    text += label + ":" + std::string(static_cast<std::size_t>(nBlanks), ' ') + value;
}

void AddBlock(std::string& text, const std::string& label, const std::string& value)
{
    if (!text.empty())
        text += "\r\n";
    // The lines are indented in place, so this works on a copy and leaves the caller's value as it
    // was.
    std::string block = value;
    notetext::IndentLines(block, 1);
    text += label + ":\r\n" + block;
}

// Recipients as one line for one, a block for several.
void AddRecipients(std::string& text, const CDeliveryItemList& recipients)
{
    if (recipients.size() == 0)
        return;
    // An empty list has already returned, so no label appears without a recipient. A null entry or
    // one that cannot give its reference string raises instead of being skipped, which keeps the
    // label's singular or plural in step with the lines under it.
    std::string joined;
    for (const auto& pItem : recipients) {
        corestore::RaiseUnless(pItem != nullptr, "NULL != *pos", kSource);
        std::string reference;
        corestore::RaiseUnless(pItem->CreateReferenceString(reference), "bOk", kSource);
        joined += (joined.empty() ? "" : "\r\n") + reference;
    }
    if (recipients.size() == 1)
        AddLine(text, "Recipient", joined, 1);
    else
        AddBlock(text, "Recipients", joined);
}

std::string HourMinute(const COleDateTime& time)
{
    // Five characters and the terminator fit with room to spare; 9:05 becomes "09:05".
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.GetHour(), time.GetMinute());
    return text;
}

// An e-mail's header as labelled lines, one blank after each label.
std::string HeaderLines(const CEmailNode& email)
{
    std::string header;
    // The numbers select the label through EMailFieldName and do not set the order. The lines come
    // out in the order of this table, so the subject, number 0, stands after the reply address,
    // number 5. Empty fields are dropped in the loop below.
    const std::pair<int, std::string> fields[] = {
        {2, email.GetTo()},      {1, email.GetFrom()},    {3, email.GetCC()},
        {4, email.GetBCC()},     {5, email.GetReplyTo()}, {0, email.GetSubject()},
        {8, email.GetReturnReceiptTo()}};
    for (const auto& [field, value] : fields) {
        if (!value.empty())
            AddLine(header, mailitems::EMailFieldName(field), value, 1);
    }
    // A time of 0 counts as not set and gives no line. Otherwise the label depends on the
    // direction, 6 for an incoming message and 7 for any other, while the format stays the same.
    if (email.GetTime().GetTime() != 0) {
        const std::string when = email.GetTime().Format("%m/%d/%Y %H:%M:%S");
        if (!when.empty())
            AddLine(header, mailitems::EMailFieldName(email.IsIncoming() ? 6 : 7), when, 1);
    }
    return header;
}

// The first children collection's items, in order.
CNodeVector ChildrenOf(const CNode& item)
{
    return CNodeVector(item.GetChildren(0));
}

}  // namespace

// --- Assembling the body ----------------------------------------------------------------

int CNoteNode::BuildLevel(int nLevel) const
{
    // In a delimited note items are set apart by the delimiter and not by indentation, so each
    // level collapses to 0, the -1 of the source itself included. In other notes the level passes
    // through unchanged.
    return IsNoteDelimited() ? 0 : nLevel;
}

// The basic step that most renderings end in. Line ends are made uniform first, for both body
// types. A rich body needs a build already begun for this note, because the text goes to the host
// as a request; a plain body is extended at once and pFont is dropped. Any other body type is
// asserted and gives false.
bool CNoteNode::AppendText(const std::string& text, int nLevel, const CRTFFontCommand* pFont)
{
    const std::string uniform = notetext::ReturnsWithLineFeeds(text);
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF) {
        CBuild build(*this);
        return build.Send(CRTFRequest::kText, uniform.c_str(), pFont, BuildLevel(nLevel)) != 0;
    }
    if (body.GetType() == CMsgData::MDT_TEXT) {
        notetext::AppendIndented(body, uniform, BuildLevel(nLevel));
        return true;
    }
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

// A row is a single line, so text with a line end is refused; AppendCaption tests for that before
// it chooses this method. In a plain body the row is ordinary text with its tabs kept and without
// the font.
bool CNoteNode::AppendTableRow(const std::string& text, int nLevel, const CRTFFontCommand* pFont)
{
    if (text.find_first_of("\r\n") != std::string::npos) {
        corestore::Assert("0 > text.FindOneOf(_T(\"\\r\\n\"))", kSource, __LINE__);
        return false;
    }
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF) {
        CBuild build(*this);
        return build.Send(CRTFRequest::kTableRow, text.c_str(), pFont, BuildLevel(nLevel)) != 0;
    }
    if (body.GetType() == CMsgData::MDT_TEXT)
        return AppendText(text, nLevel, nullptr);
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

// Adds one text outside a running build. For a rich body it wraps the append in a build of its
// own: the present body is loaded before the new text is added, so that what is stored afterwards
// holds both. kStore is left out if the append failed, while kEnd is sent in either case. A plain
// body needs none of this and goes straight to AppendText.
bool CNoteNode::SingleAppendText(const std::string& text, int nLevel, int nLevelCount, const CRTFFontCommand* pFont)
{
    const CMsgData::Type type = GetData().GetType();
    if (type != CMsgData::MDT_RTF && type != CMsgData::MDT_TEXT)
        corestore::Assert("0", kSource, __LINE__);
    if (type != CMsgData::MDT_RTF)
        return AppendText(text, nLevel, pFont);
    CBuild build(*this);
    build.Send(CRTFRequest::kBegin, nullptr, nullptr, nLevelCount);
    build.Send(CRTFRequest::kLoad, &GetData());
    bool bResult = AppendText(text, nLevel, pFont);
    if (bResult && build.Send(CRTFRequest::kStore, &GetData(), this) == 0)
        bResult = false;
    build.Send(CRTFRequest::kEnd);
    return bResult;
}

// Adds another item's content below what is there. A rich body hands the whole CMsgData to the
// host, which can keep its formatting; a plain body takes the plain text less one closing line
// end, so that no blank line follows it. Attachments are not carried over here: AppendNote and
// AppendEMail do that in a step of their own.
bool CNoteNode::AppendMsgData(const CMsgData& data, int nLevel)
{
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF) {
        CBuild build(*this);
        if (build.Send(CRTFRequest::kMsgData, &data, nullptr, BuildLevel(nLevel)) != 0)
            return true;
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    if (body.GetType() == CMsgData::MDT_TEXT) {
        const bool bResult = AppendText(notetext::WithoutOneLineEnd(data.GetPlainText()), nLevel, nullptr);
        if (!bResult)
            corestore::Assert("bRes", kSource, __LINE__);
        return bResult;
    }
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

bool CNoteNode::CopyDocAttachments(const CMsgData& source, bool)
{
    if (source.GetAttachments().IsEmpty())
        return true;
    // The files are copied into this note's own attachment folder, so the copies do not depend on
    // the files of the source.
    const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*this);
    CMsgData& body = GetData();
    body.PrependStringToRTF("\r\n");
    for (CTXAttachments::Itr it(&source.GetAttachments()); it.IsValid(); it.Next()) {
        const CTXAttachment* pSource = it.Current();
        auto pCopy = std::make_unique<CTXFileAttachment>(this, pSource->GetObjectId(), pSource->CopyFileInto(folder));
        long nLine = 0;
        long nColumn = 0;
        pSource->GetTextPosition(nLine, nColumn);
        pCopy->SetTextPosition(nLine, nColumn);
        pCopy->SetAbsTextPosition(pSource->GetAbsTextPosition());
        // Until this point the unique_ptr owns the copy and frees it if a step above throws.
        // release() gives up that ownership, and the body's attachment list holds the pointer from
        // here on.
        body.GetAttachments().Add(pCopy.release());
    }
    return true;
}

// Builds the line that stands for an item: its number or bullet, then the caption, in the item's
// own font style and colour. With number "2.1" the caption "Plan" becomes "2.1 Plan", with a
// bullet "* Plan". An item without a parent gets no number, and without a document there is
// neither number nor font.
bool CNoteNode::AppendCaption(const CElement& element, int nLevel)
{
    std::string caption = element.GetNotEmptyCaption();
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        _brassert_("pQBX", kSource, __LINE__);
    else if (element.GetParent()) {
        std::string number;
        DWORD attributes = 0;
        bool bBullet = false;
        if (pQBX->GetNumberManager().GetNumberText(element, false, number, attributes, bBullet))
            caption = (bBullet ? "* " : number + " ") + caption;
    }
    CRTFFontCommand font;
    if (pQBX && pQBX->GetOptions()) {
        // The note's default font is the base, and the caption's styles are laid over it. Bold
        // only raises the weight, so a default font that is already bold stays so, whereas italic,
        // underline and strikeout are set either way by the caption.
        LOGFONTA logfont {};
        pQBX->GetOptions()->GetDefaultNoteFont(logfont);
        const CCaptionInfo& info = element.GetCaptionInfo();
        if (info.IsBold())
            logfont.lfWeight = 700;
        logfont.lfItalic = info.IsItalic() ? 1 : 0;
        logfont.lfUnderline = info.IsUnderline() ? 1 : 0;
        logfont.lfStrikeOut = info.IsStrikeout() ? 1 : 0;
        font.SetFont(logfont);
        const OURCOLOR color = element.GetCaptionColor();
        // A colour outside the palette's range would be no valid index for GetPaletteColor, so it
        // leaves the colour of the command as it was.
        if (color >= OC_BLACK && color <= OC_LAST_PALETTE)
            font.m_Color = GetPaletteColor(color);
    }
    const CRTFFontCommand* pFont = font.m_pLogfont ? &font : nullptr;
    // Tabs mark grid cells, so a caption with a tab goes in as a table row. One that also holds a
    // line end cannot be a row, which AppendTableRow would refuse, and is added as text.
    if (caption.find('\t') != std::string::npos && caption.find_first_of("\r\n") == std::string::npos)
        return AppendTableRow(caption, nLevel, pFont);
    return AppendText(caption, nLevel, pFont);
}

// --- Settings ----------------------------------------------------------------------------

bool CNoteNode::IsSummaryCaptionsOnly() const
{
    // Without a document or its options the answer is false, so items are then rendered in full.
    CQBX* pQBX = GetQBX();
    return pQBX && pQBX->GetOptions() && pQBX->GetOptions()->GetFlag("Summary", "SummaryCaptionsOnly");
}

// A note that is not delimited counts as success with nothing added, so callers can call this
// without asking first. If the option cannot be read the delimiter stays empty, and the empty text
// is still appended.
bool CNoteNode::AppendDelimiter(int nLevel)
{
    if (!IsNoteDelimited())
        return true;
    std::string delimiter;
    CQBX* pQBX = GetQBX();
    if (pQBX && pQBX->GetOptions())
        pQBX->GetOptions()->GetText("EditorGroup", "NoteDelimiter", delimiter);
    return AppendText(delimiter, nLevel, nullptr);
}

// --- What can be changed into a note ---------------------------------------------------

FillingType CNoteNode::CanFillFrom(const CNode& source)
{
    // The tests run from certain to uncertain: kinds rendered in full, files, which must be open,
    // OLE objects in part, then the kinds refused outright. What is left, NT_REPORT among it, is
    // taken in part if both its data and its children can be copied. FillFrom raises on FT_NONE,
    // so callers should ask here first.
    const NODETYPE type = source.GetNodeType();
    if (IsKindOf(type, {NT_TOPIC, NT_NOTE, NT_DIVIDER, NT_DELIVERY, NT_GROUP_DELIVERY, NT_EMAIL_FILTER, NT_EMAIL,
                        NT_EMAIL_10, NT_EMAIL_11, NT_CALENDAR, NT_CALENDAR_TOPIC, NT_CALENDAR_TASK, NT_DATABASE,
                        NT_FORM, NT_RECYCLE, NT_WEB_PAGE, NT_IMAGE, NT_ATTACHMENT, NT_FOLDER_LINK, NT_FILE_MANAGER,
                        NT_FILE_LINK, NT_TRANSPORTER, NT_INBOX, NT_SENT_ITEMS}))
        return FT_FULL;
    if (type == NT_FILE || type == NT_ROOT) {
        const auto* pFile = dynamic_cast<const CFileNode*>(&source);
        if (!pFile) {
            corestore::Assert("NULL != pFile", kSource, __LINE__);
            return FT_NONE;
        }
        return pFile->IsOpen() ? FT_FULL : FT_NONE;
    }
    if (type == NT_OLE)
        return FT_PARTIAL;
    if (IsKindOf(type, {NT_HTML_NOTE, NT_SHORTCUT, NT_GRID_HEADER, NT_LOCAL_MAIL, NT_DB_RECORD}) ||
        (type >= NT_DBFIELD_FIRST && type <= NT_DBFIELD_24))
        return FT_NONE;
    return CanCopyNodeData(&source) && CanAppendChildren(&source) ? FT_PARTIAL : FT_NONE;
}

namespace {

// The kinds whose children carry over into the note when it is made of them.
bool TakesChildren(NODETYPE type)
{
    // This decides for the source itself, not for items further down. A note or divider used as
    // the source adds no children to the body, while AppendNodes does go into the children of a
    // note it meets on its walk.
    return IsTopicKind(type) || IsKindOf(type, {NT_FILE, NT_ROOT, NT_DELIVERY, NT_GROUP_DELIVERY, NT_EMAIL_FILTER,
                                                NT_EMAIL, NT_EMAIL_10, NT_EMAIL_11, NT_CALENDAR, NT_CALENDAR_TOPIC,
                                                NT_RECYCLE, NT_REPORT});
}

}  // namespace

// Runs the whole conversion of one source: begin the build, render the source, then its children,
// store and end. A source that CanFillFrom refuses raises before the body is touched. The children
// follow only if the source itself went in, and the result is false as soon as one of these steps
// fails.
bool CNoteNode::FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    const NODETYPE type = source.GetNodeType();
    CMsgData& body = GetData();
    bool bRtf = body.GetType() == CMsgData::MDT_RTF;
    CBuild build(*this);
    bool bHostless = false;
    if (bRtf) {
        // The source stands at level -1 and its children start at 0, so the build is begun with
        // one level less than the tree's depth: a depth of 3 gives 2, and a depth of 0 stays 0.
        const long nDepth = source.GetTreeDepth();
        // Without a host that builds rich text (qbx, or a window that does
        // not begin the build) a fresh body is put together as plain text
        // and then made RTF.
        if (build.Send(CRTFRequest::kBegin, nullptr, nullptr, static_cast<int>(nDepth > 0 ? nDepth - 1 : nDepth)) ==
                0 &&
            body.IsEmpty()) {
            build.Send(CRTFRequest::kEnd);
            // From here the run behaves as for a plain body: with bRtf false neither kStore nor
            // the second kEnd is sent, and bHostless remembers that the type has to go back to RTF
            // at the end. A body that already holds something is not switched.
            body.SetType(CMsgData::MDT_TEXT, false);
            bRtf = false;
            bHostless = true;
        }
    } else if (body.GetType() != CMsgData::MDT_TEXT) {
        corestore::Assert("0", kSource, __LINE__);
    }
    // A report replaces what the note held. The type is set again after clearing, to the one this
    // run works with, which is plain text if the build could not be begun.
    if (type == NT_REPORT) {
        body.Clear();
        body.SetType(bRtf ? CMsgData::MDT_RTF : CMsgData::MDT_TEXT, false);
    }
    // CopyNodeData gets the options just for e-mails and reports, whose renderings look at
    // m_bCaptionsOnly. The children get them just for files and roots, and there they serve to
    // step the progress, since Append does not pass them on to the renderings.
    const bool bTakesOptions = type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11 || type == NT_REPORT;
    bool bResult = CopyNodeData(source, bTakesOptions ? pOptions : nullptr);
    if (!bResult)
        corestore::Assert("bRes", kSource, __LINE__);
    if (bResult && TakesChildren(type)) {
        bResult = AppendChildren(source, 0, type == NT_FILE || type == NT_ROOT ? pOptions : nullptr);
        if (!bResult)
            corestore::Assert("bRes", kSource, __LINE__);
    }
    if (bRtf) {
        // The type is tested again because copying from a note replaces the body's data, and its
        // type may differ from the one found at the start. After a failed step nothing is stored,
        // but the build is still ended.
        if (GetData().GetType() == CMsgData::MDT_RTF && bResult &&
            build.Send(CRTFRequest::kStore, &GetData(), this) == 0)
            bResult = false;
        build.Send(CRTFRequest::kEnd);
    }
    // Completes the run without a host: the plain text put together above becomes the rich body
    // the note had at the start. The flag is false for an empty body, which has no text to carry
    // over.
    if (bHostless && GetData().GetType() == CMsgData::MDT_TEXT)
        GetData().SetType(CMsgData::MDT_RTF, !GetData().IsEmpty());
    return bResult;
}

// Brings over the source itself without its children. A note is copied, flags and data, and not
// rendered; the other kinds get the common data from CElement and then their own rendering.
// Failing to copy the common data raises, while a rendering that fails is reported through the
// result.
bool CNoteNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    const NODETYPE type = source.GetNodeType();
    if (type == NT_NOTE) {
        const CNoteNode& note = Cast<CNoteNode>(source, "NULL != pSrc");
        corestore::RaiseUnless(CElement::CopyNodeData(source, nullptr), "bRes", kSource);
        // The source's flags and data are read next, so it has to be loaded before that.
        note.MakeSureLoaded_Const();
        SetNoteFlagsWord(note.GetNoteFlags());
        GetData().CopyData(note.GetData());
        return true;
    }
    corestore::RaiseUnless(CElement::CopyNodeData(source, nullptr), "bRes", kSource);
    switch (type) {
    // Topic kinds put no text of their own into the body here; what they contribute comes from
    // their children, which FillFrom appends next.
    case NT_TOPIC:
    case NT_TRANSPORTER:
    case NT_INBOX:
    case NT_SENT_ITEMS:
        return true;
    case NT_REPORT: return AppendReport(Cast<CReportNode>(source, "pNode"), 0, pOptions);
    // An OLE object leaves just its caption, and a caption that cannot be added does not make the
    // copy fail. Append shows the same leniency by not raising for this kind.
    case NT_OLE:
        AppendCaption(Cast<CElement>(source, "NULL != pSrc"), -1);
        return true;
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return AppendEMail(Cast<CEmailNode>(source, "NULL != pSrc"), -1, pOptions);
    default: break;
    }
    // Keeps kinds without a rendering away from Append. A new kind has to be entered in several
    // places to work as a source: in CanFillFrom, in this list and in Append's switch, and in
    // TakesChildren if its children are to follow.
    if (!IsKindOf(type, {NT_FILE, NT_ROOT, NT_DIVIDER, NT_DELIVERY, NT_GROUP_DELIVERY, NT_EMAIL_FILTER, NT_CALENDAR,
                         NT_CALENDAR_TOPIC, NT_CALENDAR_TASK, NT_DATABASE, NT_FORM, NT_RECYCLE, NT_WEB_PAGE, NT_IMAGE,
                         NT_ATTACHMENT, NT_FOLDER_LINK, NT_FILE_MANAGER, NT_FILE_LINK})) {
        corestore::Assert("0", kSource, __LINE__);
        return false;
    }
    // Level -1 stands for the source itself. The renderings use it to leave out a caption where
    // other content fills the body, and their nLevel + 1 then puts that content at level 0.
    return Append(source, -1, nullptr);
}

// --- Appending items ---------------------------------------------------------------------

bool CNoteNode::Append(const CNode& item, int nLevel, const CCopyingNodesOptions* pOptions)
{
    // Chooses the rendering by kind for a single item; descendants are the business of
    // AppendNodes. Topic kinds are tested first, as several types share one rendering. Cast
    // verifies that the object has the class its type promises before it is used.
    const NODETYPE type = item.GetNodeType();
    bool bResult = false;
    if (IsTopicKind(type)) {
        bResult = AppendTopic(Cast<CElement>(item, "NULL != pTopic"), nLevel);
    } else {
        switch (type) {
        case NT_FILE:
        case NT_ROOT:
        case NT_CALENDAR:
        case NT_CALENDAR_TOPIC:
        case NT_RECYCLE: bResult = AppendFile(Cast<CElement>(item, "NULL != pFile"), nLevel); break;
        case NT_NOTE: bResult = AppendNote(Cast<CNoteNode>(item, "NULL != pNote"), nLevel); break;
        case NT_DIVIDER: bResult = AppendDivider(Cast<CElement>(item, "NULL != pDivider"), nLevel); break;
        case NT_DELIVERY: bResult = AppendDelivery(Cast<CDeliveryNode>(item, "NULL != pDelivery"), nLevel); break;
        case NT_GROUP_DELIVERY:
            bResult = AppendGroupDelivery(Cast<CGroupDeliveryNode>(item, "NULL != pDelivery"), nLevel);
            break;
        case NT_EMAIL_FILTER:
            bResult = AppendEmailFilter(Cast<CEmailFilterNode>(item, "NULL != pFilter"), nLevel);
            break;
        case NT_EMAIL:
        case NT_EMAIL_10:
        case NT_EMAIL_11:
            if (const auto* pEMail = dynamic_cast<const CEmailNode*>(&item))
                bResult = AppendEMail(*pEMail, nLevel, nullptr);
            else
                corestore::Assert("pEMail", kSource, __LINE__);
            break;
        case NT_CALENDAR_TASK:
            bResult = AppendCalendarTask(Cast<CCalendarTaskNode>(item, "NULL != pSrc"), nLevel);
            break;
        case NT_DATABASE: bResult = AppendDB(Cast<CFormBase>(item, "NULL != pdb"), nLevel); break;
        case NT_FORM: bResult = AppendForm(Cast<CFormBase>(item, "NULL != pForm"), nLevel); break;
        case NT_HTML_NOTE:
            Cast<CElement>(item, "NULL != pHTMLNote");
            corestore::Assert("FALSE", kSource, __LINE__);
            break;
        case NT_WEB_PAGE: bResult = AppendWebPage(Cast<CWebPageNode>(item, "NULL != pSrc"), nLevel); break;
        case NT_IMAGE: bResult = AppendImage(Cast<CImageNode>(item, "NULL != pImage"), nLevel); break;
        case NT_ATTACHMENT: bResult = AppendAttachment(Cast<CAttachmentNode>(item, "NULL != pSrc"), nLevel); break;
        case NT_FOLDER_LINK:
        case NT_FILE_MANAGER:
        case NT_FILE_LINK:
        case NT_OLE:
            bResult = AppendCaption(Cast<CElement>(item, "NULL != pSrc"), nLevel);
            corestore::RaiseUnless(bResult || type == NT_OLE, "bRes", kSource);
            break;
        case NT_REPORT: bResult = AppendReport(Cast<CReportNode>(item, "NULL != pSrc"), nLevel); break;
        default: corestore::Assert("0", kSource, __LINE__); break;
        }
    }
    // The progress moves by one step for each item that gets here, whether or not its rendering
    // succeeded.
    if (pOptions && pOptions->m_pProgress)
        pOptions->m_pProgress->Step();
    return bResult;
}

// Walks the items depth first, each one before its children, with the children one level deeper. A
// topic at level 0 thus has its notes' captions at level 1 and their texts at level 2. An empty
// list succeeds; the first item that fails ends the whole walk, and what was appended before it
// stays.
bool CNoteNode::AppendNodes(const CNodeVector& items, int nLevel, const CCopyingNodesOptions* pOptions)
{
    // Items the default context's search folder does not hold are left
    // out with their descendants.
    const CQBFilter* pFilter = contexts::GetDefaultFolderFilter(GetQBX());
    for (const CNode* pItem : items) {
        corestore::RaiseUnless(pItem != nullptr, "NULL != pNode", kSource);
        // An item that CanAppend refuses is passed over in the same way as a filtered one: its
        // children are not visited, and the result stays true.
        if ((pFilter && !pFilter->IsInFilter(pItem->GetID())) || !CanAppend(pItem))
            continue;
        if (!Append(*pItem, nLevel, pOptions)) {
            corestore::Assert("bOk", kSource, __LINE__);
            return false;
        }
        const NODETYPE type = pItem->GetNodeType();
        // Databases and forms have already rendered their contents as a table, so walking their
        // children would bring the fields in twice. Folder links and file managers are represented
        // by their caption alone.
        if (IsKindOf(type, {NT_FOLDER_LINK, NT_FILE_MANAGER, NT_DATABASE, NT_FORM}))
            continue;
        if (!AppendNodes(ChildrenOf(*pItem), nLevel + 1, pOptions)) {
            corestore::Assert("bOk", kSource, __LINE__);
            return false;
        }
    }
    return true;
}

bool CNoteNode::AppendChildren(const CNode& item, int nLevel, const CCopyingNodesOptions* pOptions)
{
    const bool bResult = AppendNodes(ChildrenOf(item), nLevel, pOptions);
    if (!bResult)
        corestore::Assert("bOk", kSource, __LINE__);
    return bResult;
}

// Fills a rich body from several items side by side, starting at level 0 with no source above
// them. There is no fallback to plain text as in FillFrom: if the build cannot be begun, the
// method returns false with nothing appended.
bool CNoteNode::FillByNodes(const CNodeVector& items)
{
    long nDepth = -1;
    for (const CNode* pItem : items) {
        if (pItem)
            nDepth = std::max(nDepth, pItem->GetTreeDepth());
    }
    // The deepest item sets the number of levels: depths of 0, 2 and 1 give 2, and the build is
    // begun with 1. An empty list leaves -1.
    if (nDepth >= 1)
        --nDepth;
    CBuild build(*this);
    if (build.Send(CRTFRequest::kBegin, nullptr, nullptr, static_cast<int>(nDepth)) == 0)
        return false;
    bool bResult = AppendNodes(items, 0, nullptr);
    if (bResult) {
        if (build.Send(CRTFRequest::kStore, &GetData(), this) == 0)
            bResult = false;
    } else {
        corestore::Assert("bOk", kSource, __LINE__);
    }
    build.Send(CRTFRequest::kEnd);
    return bResult;
}

// --- The kinds' renderings -------------------------------------------------------------

bool CNoteNode::AppendTopic(const CElement& topic, int nLevel)
{
    // The delimiter comes before the caption, and a summary of captions does without it. For the
    // source itself the caption is left out if there are children to fill the body, and a
    // childless topic still leaves its caption there.
    const bool bSummary = IsSummaryCaptionsOnly();
    if (!bSummary && !AppendDelimiter(nLevel))
        return false;
    if (nLevel == -1 && topic.GetChildrenCount(0) > 0)
        return true;
    return AppendCaption(topic, nLevel);
}

// Serves files, calendars, calendar topics and the recycle bin. It follows the same caption rule
// as AppendTopic but never writes a delimiter.
bool CNoteNode::AppendFile(const CElement& item, int nLevel)
{
    if (nLevel == -1 && item.GetChildrenCount(0) > 0)
        return true;
    return AppendCaption(item, nLevel);
}

// Adds the delimiter, the caption, the text one level below the caption, and last the attachments.
// In a summary it stops after the caption, before the note is even loaded.
bool CNoteNode::AppendNote(const CNoteNode& note, int nLevel)
{
    const bool bSummary = IsSummaryCaptionsOnly();
    if (!bSummary && !AppendDelimiter(nLevel))
        return false;
    if (!AppendCaption(note, nLevel))
        return false;
    if (bSummary)
        return true;
    note.MakeSureLoaded_Const();
    if (!AppendMsgData(note.GetData(), nLevel + 1))
        return false;
    GetData().AppendAttachments(this, note.GetData());
    return true;
}

// The caption is set into the middle of ten dashes, so "A" gives "----- A -----", and without a
// caption the ten dashes stand alone. The item's own level is ignored: a divider is always added
// at level -1.
bool CNoteNode::AppendDivider(const CElement& divider, int)
{
    std::string line(10, '-');
    if (!divider.GetCaption().empty())
        line.insert(5, " " + divider.GetCaption() + " ");
    return AppendText(line, -1, nullptr);
}

// Shared ending of deliveries, group deliveries and filters, which prepare their fields as
// labelled text. In a summary or a delimited note the fields are dropped, hence the parameter by
// value. At level -1 the caption appears only if there are neither children nor fields, so that
// the note does not end up empty; elsewhere it comes first, with the fields one level below.
bool CNoteNode::AppendFieldList(const CElement& item, int nLevel, std::string text)
{
    if (IsSummaryCaptionsOnly() || IsNoteDelimited())
        text.clear();
    if (nLevel == -1) {
        if (item.GetChildrenCount(0) == 0 && text.empty() && !AppendCaption(item, nLevel))
            return false;
    } else {
        corestore::RaiseUnless(AppendCaption(item, nLevel), "bRes", kSource);
    }
    return text.empty() || AppendText(text, nLevel + 1, nullptr);
}

bool CNoteNode::AppendDelivery(const CDeliveryNode& delivery, int nLevel)
{
    delivery.MakeSureLoaded_Const();
    std::string text;
    // Both helpers skip an empty value, so no label is left standing alone. The choice between
    // them is fixed by field: names go on one line, while notes and inserted texts may run over
    // several and get a block.
    auto line = [&text](const char* label, const std::string& value, int nBlanks) {
        if (!value.empty())
            AddLine(text, label, value, nBlanks);
    };
    auto block = [&text](const char* label, const std::string& value) {
        if (!value.empty())
            AddBlock(text, label, value);
    };
    line("Title", delivery.GetTitle(), 2);
    line("First Name", delivery.GetFirstName(), 2);
    line("Last Name", delivery.GetLastName(), 2);
    const auto addresses = delivery.GetAddresses().GetStrings();
    if (!addresses.empty()) {
        const std::string* pDefault = delivery.GetDefaultAddress();
        std::string joined;
        for (const std::string& address : addresses) {
            joined += (joined.empty() ? "" : "\r\n") + address;
            // The default is marked just where there is a choice. Of two addresses the matching
            // one ends in " (default)"; a single address gets the line form without the mark.
            if (addresses.size() >= 2 && pDefault && address == *pDefault)
                joined += " (default)";
        }
        if (addresses.size() == 1)
            AddLine(text, "E-Mail Address", joined, 1);
        else
            AddBlock(text, "E-Mail Addresses", joined);
    }
    block("Notes", delivery.GetNotes());
    block("Text to insert before", delivery.GetGreetingText());
    block("Text to insert after", delivery.GetEndingText());
    if (!text.empty())
        text += "\r\n";
    return AppendFieldList(delivery, nLevel, text);
}

bool CNoteNode::AppendGroupDelivery(const CGroupDeliveryNode& group, int nLevel)
{
    group.MakeSureLoaded_Const();
    std::string text;
    if (!group.GetName().empty())
        AddLine(text, "Name", group.GetName(), 1);
    AddRecipients(text, group.GetRecipients());
    if (!group.GetNotes().empty())
        AddBlock(text, "Notes", group.GetNotes());
    if (!text.empty())
        text += "\r\n";
    return AppendFieldList(group, nLevel, text);
}

// The reply text and the forward recipients are shown only while their action is switched on, so
// values kept for an action that is off do not appear in the note.
bool CNoteNode::AppendEmailFilter(const CEmailFilterNode& filter, int nLevel)
{
    filter.MakeSureLoaded_Const();
    std::string text;
    if (!filter.GetText().empty())
        AddLine(text, "Text", filter.GetText(), 1);
    if (filter.GetReplyAction() && !filter.GetReplyText().empty())
        AddLine(text, "Reply Text", filter.GetReplyText(), 1);
    if (filter.GetForwardAction())
        AddRecipients(text, filter.GetForwardRecipients());
    if (!text.empty())
        text += "\r\n";
    return AppendFieldList(filter, nLevel, text);
}

// As the source, at level -1, a message has no caption line unless captions only are asked for.
// Its header goes one level below the caption and its text two, so levels 0 and 1 for the source.
// The captions-only case returns before the message is loaded.
bool CNoteNode::AppendEMail(const CEmailNode& email, int nLevel, const CCopyingNodesOptions* pOptions)
{
    const bool bCaptionsOnly = pOptions && pOptions->m_bCaptionsOnly;
    if (nLevel >= 0 || bCaptionsOnly) {
        const bool bResult = AppendCaption(email, nLevel);
        corestore::RaiseUnless(bResult, "bRes", kSource);
        if (bCaptionsOnly)
            return bResult;
    }
    if (!AppendDelimiter(nLevel))
        return false;
    email.MakeSureLoaded_Const();
    std::string header = HeaderLines(email);
    if (!header.empty())
        header += "\r\n";
    // The label for field 9 closes the header and introduces the text that follows. It is added
    // even if no other header field is set, so the header is never empty.
    header += mailitems::EMailFieldName(9) + ":";
    corestore::RaiseUnless(AppendText(header, nLevel + 1, nullptr), "bRes", kSource);
    GetData().AppendAttachments(this, email.GetData());
    const bool bResult = AppendMsgData(email.GetData(), nLevel + 2);
    if (!bResult)
        corestore::Assert("bRes", kSource, __LINE__);
    return bResult;
}

bool CNoteNode::AppendCalendarTask(const CCalendarTaskNode& item, int nLevel)
{
    if (nLevel == -1 && item.GetChildrenCount(0) > 0)
        return true;
    if (!AppendCaption(item, nLevel))
        return false;
    const CTask& task = item.GetTask();
    // A timed task gives for example "09:00 - 10:30, done, recur", one for the whole day starts
    // with "all day" instead. The task's note follows on a line of its own within the same text,
    // so both share the level below the caption.
    std::string text = task.IsAllDay() ? "all day" : HourMinute(task.GetStart()) + " - " + HourMinute(task.GetFinish());
    if (task.GetIsDone(CDate()))
        text += ", done";
    if (task.IsRecurrence())
        text += ", recur";
    if (!task.GetNote().empty())
        text += "\r\n" + task.GetNote();
    return AppendText(text, nLevel + 1, nullptr);
}

// Common to pictures and attachments, which only a rich body can hold. In a plain body or a
// summary the caption is the whole rendering and the call succeeds without the object. pObject is
// untyped and has to be what nCode expects: the image's content for kPicture, the node itself for
// kAttachment.
bool CNoteNode::AppendCaptionedObject(const CElement& item, int nLevel, std::int32_t nCode, const void* pObject)
{
    if (nLevel >= 0)
        corestore::RaiseUnless(AppendCaption(item, nLevel), "bRes", kSource);
    if (GetData().GetType() != CMsgData::MDT_RTF || IsSummaryCaptionsOnly())
        return true;
    CBuild build(*this);
    return build.Send(nCode, pObject, nullptr, BuildLevel(nLevel + 1)) != 0;
}

bool CNoteNode::AppendImage(const CImageNode& image, int nLevel)
{
    return AppendCaptionedObject(image, nLevel, CRTFRequest::kPicture, &image.GetContent());
}

bool CNoteNode::AppendAttachment(const CAttachmentNode& attachment, int nLevel)
{
    return AppendCaptionedObject(attachment, nLevel, CRTFRequest::kAttachment, &attachment);
}

bool CNoteNode::AppendTable(const CFormBase& form, int nLevel, bool bHasParts)
{
    const bool bSummary = IsSummaryCaptionsOnly();
    // The caption is left out in one case: the source itself, with parts to show and no summary. A
    // summary consists of the caption, so there it is needed at level -1 too.
    if (!(nLevel == -1 && bHasParts && !bSummary))
        corestore::RaiseUnless(AppendCaption(form, nLevel), "bRes", kSource);
    if (bSummary)
        return true;
    const CMsgData::Type type = GetData().GetType();
    if (type == CMsgData::MDT_RTF) {
        CBuild build(*this);
        // For a rich body the host receives the form itself and lays out the table, so the text
        // export further down is for plain bodies alone.
        return build.Send(form.IsDatabase() ? CRTFRequest::kDatabase : CRTFRequest::kForm, &form, nullptr,
                          BuildLevel(nLevel + 1)) != 0;
    }
    if (type != CMsgData::MDT_TEXT) {
        corestore::Assert("0", kSource, __LINE__);
        return false;
    }
    if (!AppendDelimiter(nLevel))
        return false;
    std::string text;
    if (form.IsDatabase()) {
        // A database is exported as comma-separated text, while a form gives one labelled entry
        // for each field.
        forms::ExportToText(form, text, ',');
    } else {
        for (int i = 0; i < form.GetCountField(); ++i) {
            const CDBField* pField = form.GetField(i);
            if (!pField)
                continue;
            std::string value;
            pField->GetDBValue(0).GetValue(value);
            // One closing line end is cut off first, because it would make a one-line value look
            // like several lines. "Red" with a line end under the label "Colour" gives "Colour:
            // Red"; a value with a break left inside becomes an indented block.
            if (value.size() >= 2 && value.compare(value.size() - 2, 2, "\r\n") == 0)
                value.resize(value.size() - 2);
            if (value.find("\r\n") == std::string::npos)
                AddLine(text, pField->GetNotEmptyCaption(), value, 1);
            else
                AddBlock(text, pField->GetNotEmptyCaption(), value);
        }
    }
    return AppendText(text, nLevel + 1, nullptr);
}

bool CNoteNode::AppendDB(const CFormBase& database, int nLevel)
{
    return AppendTable(database, nLevel, database.GetChildrenCount(0) > 0);
}

bool CNoteNode::AppendForm(const CFormBase& form, int nLevel)
{
    // For a form the parts are its fields, whereas AppendDB counts the children. Either way the
    // caption of the source gives way as soon as there is content to show.
    return AppendTable(form, nLevel, form.GetCountField() > 0);
}

bool CNoteNode::AppendWebPage(const CWebPageNode& page, int nLevel)
{
    // GetURL would store the caption as the location: the source is only read.
    const std::string url = !page.GetLastURL().empty()       ? page.GetLastURL()
                            : !page.GetLocationURL().empty() ? page.GetLocationURL()
                                                             : page.GetCaption();
    // The link shows the caption, or the address if there is none. A rich body gets a hyperlink. A
    // plain one gets the caption with the address in angle brackets after it, but if both are the
    // same the caption alone is enough.
    const std::string link = !page.GetCaption().empty() ? page.GetCaption() : url;
    const bool bRtf = GetData().GetType() == CMsgData::MDT_RTF;
    if (nLevel >= 0) {
        bool bResult = false;
        if (bRtf && !link.empty()) {
            CBuild build(*this);
            bResult = build.Send(CRTFRequest::kHyperlink, link.c_str(), url.c_str(), BuildLevel(nLevel)) != 0;
        } else if (!bRtf && !link.empty() && link != url) {
            bResult = AppendText(link + " <" + url + ">", nLevel, nullptr);
        } else {
            bResult = AppendCaption(page, nLevel);
        }
        corestore::RaiseUnless(bResult, "bRes", kSource);
    }
    // From here on it is about the stored page, which is optional: if there is none, or its file
    // is missing, unreadable or empty, the link above is the whole rendering and the call still
    // succeeds. For the source itself, at level -1, no link has been written.
    if (url.empty() || !page.IsOfflineContentAvailable(url))
        return true;
    const std::string path = const_cast<CWebPageNode&>(page).ExtractOfflineData(url);
    std::string html;
    if (path.empty() || fsutil::ReadFile(path, &html, std::numeric_limits<std::uint32_t>::max()) != 0 || html.empty())
        return true;
    // The page is loaded into a temporary CMsgData, so that AppendMsgData can treat it like the
    // content of a note, rich or plain as the body requires.
    CMsgData copy;
    copy.SetHTMLData(html.c_str(), GetData().GetType() == CMsgData::MDT_TEXT);
    return AppendMsgData(copy, nLevel + 1);
}

bool CNoteNode::AppendReport(const CReportNode& report, int nLevel, const CCopyingNodesOptions* pOptions)
{
    if (pOptions && pOptions->m_bCaptionsOnly)
        return AppendCaption(report, nLevel);
    report.MakeSureLoaded_Const();
    // Indexed by the report's destination. Entry 0 has no text and gives no line, and neither does
    // a value outside 0 to 4. The names already end in a return, which the plain branch takes into
    // account when it closes its lines.
    static const char* const kDestinations[] = {nullptr, "Printer\r", "Selector\r", "Clipboard\r", "E-Mail\r"};
    const int nDestination = static_cast<int>(report.GetDestination());
    if (nDestination < 0 || nDestination > 4)
        corestore::Assert("FALSE", kSource, __LINE__);
    const char* pDestination = nDestination > 0 && nDestination <= 4 ? kDestinations[nDestination] : nullptr;
    std::vector<std::pair<std::string, std::string>> entries;
    if (!report.GetMarker().empty())
        entries.emplace_back("Marker: ", report.GetMarker());
    if (pDestination)
        entries.emplace_back("Destination: ", pDestination);
    // The address fields and the subject matter just for a report that goes out by e-mail,
    // destination 4.
    if (nDestination == 4) {
        entries.emplace_back("To: ", report.GetTo());
        entries.emplace_back("CC: ", report.GetCC());
        entries.emplace_back("BCC: ", report.GetBCC());
        entries.emplace_back("Subject: ", report.GetSubject());
    }
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF) {
        CRTFFontCommand label;
        label.SetCharStyle(2, true);
        // In a rich body the name and the value are separate texts, the value one level deeper,
        // and entries with an empty value are left out. The plain branch below writes them too, so
        // an empty CC leaves its bare label.
        for (const auto& [name, value] : entries) {
            if (value.empty())
                continue;
            if (!AppendText(name, nLevel, &label) || !AppendText(value, nLevel + 1, nullptr))
                corestore::Assert("bOk", kSource, __LINE__);
        }
        if (!AppendText("Report Text: ", nLevel, &label) || !AppendMsgData(report.GetData(), nLevel))
            corestore::Assert("bOk", kSource, __LINE__);
        return true;
    }
    for (const auto& [name, value] : entries) {
        // Each entry has to end in exactly one return. "Printer" brings its own from the table,
        // while a marker or an address gets one here.
        const bool bOwnEnd = !value.empty() && value.back() == '\r';
        body.AppendString((name + value + (bOwnEnd ? "" : "\r")).c_str());
    }
    std::string text;
    report.GetData().GetTextData(text);
    // Line feeds are taken out so that lines end in a bare return, like those of the entries
    // above.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    body.AppendString((text + "\r").c_str());
    return true;
}

// --- Renderings through notes -----------------------------------------------------------

bool CNoteNode::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    // Offers the note with its caption above the text, without changing the note itself: caption
    // and body are put together in a temporary note, and that one supplies the data.
    if (!pSource)
        corestore::Assert("pSource != NULL", kSource, __LINE__);
    const std::string caption = GetCaption();
    CQBX* pQBX = GetQBX();
    auto* pTemporary = pQBX ? dynamic_cast<CNoteNode*>(pQBX->CreateNode(NT_NOTE, false)) : nullptr;
    if (!pTemporary)
        return false;
    // Deletes the temporary note on each way out from here, early returns included. On the last
    // return the data is handed to pSource before the destructor runs, so the note still exists at
    // that moment.
    struct CGone {
        CQBX* pQBX;
        CNoteNode* pNote;
        ~CGone() { pQBX->DeleteNode(pNote->GetID(), true, true, static_cast<Undo::UndoAction>(0)); }
    } gone {pQBX, pTemporary};
    CBuild build(*pTemporary);
    const LRESULT lRes = build.Send(CRTFRequest::kBegin, nullptr, nullptr, 1);
    if (lRes == 0) {
        // No rich-text service: the note offers its own text, formatting kept.
        return GetAsDataSourceRaw(pSource, format);
    }
    if (lRes != 1) {
        corestore::Assert("1 == lRes", kSource, __LINE__);
        return false;
    }
    // The caption goes in at level 0 and the note's data at level 1 beneath it. The result has to
    // be stored in the temporary note before the build ends, as that note's body is what the final
    // call offers.
    pTemporary->AppendText(caption, 0, nullptr);
    build.Send(CRTFRequest::kMsgData, &GetData(), nullptr, 1);
    build.Send(CRTFRequest::kStore, &pTemporary->GetData(), pTemporary);
    build.Send(CRTFRequest::kEnd);
    return pTemporary->GetAsDataSourceRaw(pSource, format);
}

std::string CNoteNode::GetAsText_Body(int level) const
{
    // Loads the note first, since its text is read below. The base class's part comes first, then
    // the plain text with a line end; a note without text adds nothing, not even an empty line.
    MakeSureLoaded_Const();
    std::string text = CElement::GetAsText_Body(level);
    const std::string plain = GetPlainText();
    if (!plain.empty())
        text += GetAsText_Text(plain + "\r\n", level);
    return text;
}

// Gives a message as text: the base class's part, the header lines, the label for the text, and
// the text itself. Header and text are joined before GetAsText_Text, so both are treated alike for
// the level. The label stays even if the message has no text.
std::string CEmailNode::GetAsText_Body(int level) const
{
    MakeSureLoaded_Const();
    std::string text = HeaderLines(*this);
    if (!text.empty())
        text += "\r\n";
    text += mailitems::EMailFieldName(9) + ":\r\n";
    const std::string plain = GetPlainText();
    if (!plain.empty())
        text += plain + "\r\n";
    return CElement::GetAsText_Body(level) + GetAsText_Text(text, level);
}
