// E-mails made from items of other kinds, texts appended to an e-mail's body
// and the e-mail's plain safe form.
#include "corestore/mail/EMailNode.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ChangeInto_p.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/NoteText_p.h"
#include "corestore/Raise_p.h"
#include "corestore/texts/RTFRequest.h"
#include "plaintools/FileSystem.h"
#include "plaintools/ProgramFolders.h"

#include <memory>

namespace {

constexpr const char* kSource = "ChangeIntoEmail";

using changeinto::IsTopicKind;

// The caller picks T from the node type before it calls this; the cast is not a way to test the
// kind.
template <class T>
const T& Cast(const CNode& source)
{
    return changeinto::Cast<T>(source, "NULL != pSrc", kSource);
}

// The three e-mail kinds are handled alike in the dispatch; CopyEmailData is where the difference
// between them is carried over.
bool IsEmailKind(NODETYPE type)
{
    return type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11;
}

bool IsCollectionKind(NODETYPE type)
{
    return IsTopicKind(type) || type == NT_RECYCLE;
}

// A file that, with every link resolved, lies inside the program's mail
// folders: a path read from a data file names nothing else.
bool IsMailFolderFile(const std::string& path)
{
    // An empty path, or no known mail folder, counts as outside.
    const std::string folder = GetMailBackupFolder(GetProgramSettingsDirectory());
    return !path.empty() && !folder.empty() && CFileAttachment::IsFileInsideFolder(path, folder);
}

// Sends one piece of the body to the window that edits the e-mail.
LRESULT SendToEditor(const CEmailNode& email, std::int32_t nCode, const void* pArg, int nLevel)
{
    // The request carries pArg as a bare pointer, so what it points to must stay alive until this
    // returns.
    CRTFRequest request;
    request.m_ID = email.GetID();
    request.m_nCode = nCode;
    request.m_pArg1 = pArg;
    request.m_nLevel = nLevel;
    return SendRTFRequest(request);
}

}  // namespace

// --- Which kinds, and the dispatch -----------------------------------------------------

FillingType CEmailNode::CanFillFrom(const CNode& source)
{
    // Answers for the kind alone, without looking at content. A kind added here also needs a
    // branch in FillFrom and in CopyNodeData.
    const NODETYPE type = source.GetNodeType();
    return IsCollectionKind(type) || IsEmailKind(type) || type == NT_NOTE || type == NT_IMAGE ||
                   type == NT_ATTACHMENT
               ? FT_FULL
               : FT_NONE;
}

// Raises for a kind that CanFillFrom refuses. The options are not used: the fill methods that take
// them get null.
bool CEmailNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    const NODETYPE type = source.GetNodeType();
    if (IsEmailKind(type))
        return FillFromEmail(Cast<CEmailNode>(source), nullptr);
    if (IsCollectionKind(type))
        return FillFromCollection(Cast<CElement>(source));
    switch (type) {
    case NT_NOTE: return FillFromNote(Cast<CNoteNode>(source), nullptr);
    case NT_ATTACHMENT: return FillFromAttachment(Cast<CAttachmentNode>(source));
    case NT_IMAGE: return FillFromImage(Cast<CImageNode>(source));
    default: break;
    }
    // Reached only when CanFillFrom accepts a kind that has no branch above.
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

// The same choice by kind as in FillFrom, but for data only, and without the CanFillFrom check.
// The fill methods come back here through FillByCopy, so the work particular to a kind sits in the
// Copy...Data methods.
bool CEmailNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    const NODETYPE type = source.GetNodeType();
    if (IsEmailKind(type))
        return CopyEmailData(Cast<CEmailNode>(source), pOptions);
    if (IsCollectionKind(type))
        return CopyCollectionData(Cast<CElement>(source));
    switch (type) {
    case NT_NOTE: return CopyNoteData(Cast<CNoteNode>(source), nullptr);
    case NT_ATTACHMENT: return CopyAttachmentData(Cast<CAttachmentNode>(source));
    case NT_IMAGE: return CopyImageData(Cast<CImageNode>(source));
    default: break;
    }
    // Undo and the message's own users copy the common data of other items.
    return CMessage::CopyNodeData(source, pOptions);
}

// An "@" anywhere in the text makes it a recipient; "Trip plan" has none and becomes the subject.
void CEmailNode::SetToOrSubject(const std::string& text)
{
    if (text.find('@') != std::string::npos)
        SetTo(text);
    else
        SetSubject(text);
}

void CEmailNode::CopyCommonDataKeepingCaption(const CElement& source, const CCopyingNodesOptions* pOptions)
{
    // Held as a copy, because the base copy may overwrite the caption. For an e-mail captioned
    // "Draft" filled from "Trip plan", the caption ends as "Draft" and "Trip plan" goes to the
    // subject.
    const std::string caption = GetCaption();
    corestore::RaiseUnless(CMessage::CopyNodeData(source, pOptions), "bRes", kSource);
    SetCaption(caption);
    SetToOrSubject(source.GetCaption());
}

// --- From an e-mail -------------------------------------------------------------------------

bool CEmailNode::FillByCopy(const CNode& source)
{
    // Gives true or raises: a false from CopyNodeData is turned into a raise, so callers need no
    // failure path of their own.
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kSource);
    corestore::RaiseUnless(CopyNodeData(source, nullptr), "bRes", kSource);
    return true;
}

bool CEmailNode::FillFromEmail(const CEmailNode& email, const CCopyingNodesOptions*)
{
    FillByCopy(email);
    // CopyEmailData leaves children out, so they are appended here. For a collection
    // CopyCollectionData already does it, and FillFromCollection must not do it again.
    corestore::RaiseUnless(AppendChildren(email, nullptr), "bRes", kSource);
    return true;
}

bool CEmailNode::CopyEmailData(const CEmailNode& email, const CCopyingNodesOptions* pOptions)
{
    if (GetNodeType() != email.GetNodeType()) {
        // The event object lives to the end of this block: it is constructed before the kind
        // changes and destroyed after.
        CQBEvent event(GetQBX(), CQBEvent::ET_EMAIL_BODY_KIND_CHANGED, std::make_unique<CQBEvIDs>(GetID()), false,
                       true);
        SetNodeType(email.GetNodeType());
    }
    corestore::RaiseUnless(CMessage::CopyNodeData(email, pOptions), "bRes", kSource);
    // The flags are taken over in a step of their own after the message data.
    SetStoredEmailFlags(email.m_EmailFlags.GetFlags());
    return true;
}

// --- From a note ------------------------------------------------------------------------------

bool CEmailNode::FillFromNote(const CNoteNode& note, const CCopyingNodesOptions*)
{
    // Unlike FillByCopy, this asserts and returns false for a refused kind and does not raise.
    if (CanFillFrom(note) == FT_NONE) {
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    const bool bResult = CopyNodeData(note, nullptr);
    if (!bResult)
        corestore::Assert("bRes", kSource, __LINE__);
    // Done when filling only; CopyNoteData does not call it.
    CopyTXAttachments(note.GetData(), true);
    return bResult;
}

bool CEmailNode::CopyNoteData(const CNoteNode& note, const CCopyingNodesOptions* pOptions)
{
    // The e-mail keeps its own body type whatever the note's is. If the common copy turns a plain
    // text body into RTF, SetType turns it back to text.
    const CMsgData::Type kept = GetData().GetType();
    CopyCommonDataKeepingCaption(note, pOptions);
    if (GetData().GetType() != kept)
        GetData().SetType(kept, true);
    return true;
}

// --- From a topic or a container ------------------------------------------------------------

bool CEmailNode::FillFromCollection(const CElement& collection)
{
    return FillByCopy(collection);
}

bool CEmailNode::CopyCollectionData(const CElement& collection)
{
    CopyCommonDataKeepingCaption(collection, nullptr);
    // Children belong to the data here, so a plain CopyNodeData from a topic brings them along
    // too.
    return AppendChildren(collection, nullptr);
}

// --- From an attachment or an image -----------------------------------------------------

namespace {

// The note an attachment or picture passes through on its way into an RTF
// body; it lies in no collection and goes again after use.
struct CTemporaryNote {
    // The cast gives null when no note could be made from the source. Users must check m_pNote
    // before reading it.
    CTemporaryNote(CQBX& qbx, const CNode& source)
        : m_QBX(qbx), m_pNote(dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, &source, nullptr)))
    {
    }
    // Runs on each way out of the user's scope, a raise included, so the note is not left behind
    // in m_QBX.
    ~CTemporaryNote()
    {
        if (m_pNote)
            m_QBX.DiscardNewNode(m_pNote);
    }
    // A copy would discard the same note a second time.
    CTemporaryNote(const CTemporaryNote&) = delete;
    CTemporaryNote& operator=(const CTemporaryNote&) = delete;

    CQBX& m_QBX;
    CNoteNode* m_pNote;
};

}  // namespace

bool CEmailNode::FillFromAttachment(const CAttachmentNode& attachment)
{
    return FillByCopy(attachment);
}

bool CEmailNode::CopyAttachmentData(const CAttachmentNode& attachment)
{
    // Runs before the embedding, so the recipient or subject is set from the attachment's caption
    // first.
    CopyCommonDataKeepingCaption(attachment, nullptr);
    return EmbedOrAddCopy(attachment, false);
}

bool CEmailNode::FillFromImage(const CImageNode& image)
{
    return FillByCopy(image);
}

bool CEmailNode::CopyImageData(const CImageNode& image)
{
    CopyCommonDataKeepingCaption(image, nullptr);
    return EmbedOrAddCopy(image, true);
}

// In an RTF body the source becomes part of the text by way of a temporary note; with another body
// type a duplicate is added as a child of the e-mail. Both ways create nodes, so the e-mail must
// belong to a CQBX.
bool CEmailNode::EmbedOrAddCopy(const CElement& source, bool bPicture)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX", kSource);
    if (GetData().GetType() != CMsgData::MDT_RTF) {
        CNode* pCopy = pQBX->CreateDuplicate(&source, nullptr);
        corestore::RaiseUnless(pCopy != nullptr, bPicture ? "pImage != NULL" : "pAttachment != NULL", kSource);
        return AddNode(pCopy) != nullptr;
    }
    CTemporaryNote note(*pQBX, source);
    // A missing note ends differently by source: a picture asserts and returns false, an
    // attachment raises on the check that follows.
    if (!note.m_pNote && bPicture) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return false;
    }
    corestore::RaiseUnless(note.m_pNote != nullptr, "pNode != NULL", kSource);
    // A note leads to CopyNoteData, which does not come back here, so the recursion is one level
    // deep. It keeps the RTF type and applies the note's caption through SetToOrSubject as well.
    if (!CopyNodeData(*note.m_pNote, nullptr))
        return false;
    // A picture's objects are placed in the text once more.
    if (bPicture)
        GetData().AppendAttachments(this, note.m_pNote->GetData());
    return true;
}

// --- Appending -------------------------------------------------------------------------------

bool CEmailNode::AppendMsgData(const CMsgData& data, int nLevel)
{
    // An RTF body is changed by the editing window, not here; a zero result from it counts as
    // failure. For a text body one line end is dropped and AppendText does the rest.
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF)
        return SendToEditor(*this, CRTFRequest::kMsgData, &data, nLevel) != 0;
    if (body.GetType() == CMsgData::MDT_TEXT)
        return AppendText(notetext::WithoutOneLineEnd(data.GetPlainText()), nLevel);
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

bool CEmailNode::AppendText(const std::string& text, int nLevel)
{
    // A named local, because the RTF branch passes its c_str() on by pointer. That branch
    // therefore ends at the first zero byte in the text.
    const std::string uniform = notetext::ReturnsWithLineFeeds(text);
    CMsgData& body = GetData();
    if (body.GetType() == CMsgData::MDT_RTF)
        return SendToEditor(*this, CRTFRequest::kText, uniform.c_str(), nLevel) != 0;
    if (body.GetType() == CMsgData::MDT_TEXT) {
        notetext::AppendIndented(body, uniform, nLevel);
        return true;
    }
    corestore::Assert("0", kSource, __LINE__);
    return false;
}

// --- The safe form --------------------------------------------------------------------------------

bool CEmailNode::ConvertToSafeRepresentation()
{
    // Loaded before clearing; otherwise a later load could bring the old body back.
    MakeSureLoaded();
    CMsgData& body = GetData();
    body.Clear();
    body.SetType(CMsgData::MDT_TEXT, false);
    // Without a CQBX the kind is written straight into the member, bypassing SetNodeType.
    if (GetQBX())
        SetNodeType(NT_EMAIL);
    else
        m_eType = NT_EMAIL;
    const std::string& path = GetEMLFilePath();
    // The attachment is an extra: with no usable mail file the e-mail is already in its plain
    // form, so this and the later exits return true.
    if (!IsMailFolderFile(path) || !GetQBX())
        return true;
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(GetQBX()->CreateNode(NT_ATTACHMENT, true));
    if (!pAttachment)
        return true;
    if (!pAttachment->Create(path)) {
        // The new node has not been added to the e-mail yet, so it has to be discarded here.
        GetQBX()->DiscardNewNode(pAttachment);
        return true;
    }
    // Only the last part of the path is shown as the name, so the folder does not appear in it.
    pAttachment->SetFileName(FileSystem::ExtractFile(path));
    AddNode(pAttachment);
    return true;
}
