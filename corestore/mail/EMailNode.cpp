/*
 * Implements an email item whose body sits in a CMsgData and whose kind (plain, HTML or RTF) must
 * agree with the type of that body. The body is loaded on demand; until then only its plain text
 * is held in a member of its own, so searches and listings can read text without a load. Changing
 * the kind or joining another email converts the body and moves or copies the objects embedded in
 * it, for which the item has to belong to a document. The stream code writes the flags and the
 * plain text apart from the body, and reading has to follow the same order. At the end, a small
 * set of switches for header fields is checked and exchanged with an ini file.
 */
#include "corestore/mail/EMailNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/Raise_p.h"
#include "corestore/mail/MailText_p.h"
#include "foundation/QBXException.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "profilestore/IniFile.h"
#include "textbridge/RtfOfscreenEditor.h"

#include <iterator>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr char kSource[] = "EMailNode";
constexpr kinds::KindRange kEmailChildren[] = {{1, 1}, {4, 12}, {25, 27}, {41, 45}, {49, 53}, {56, 56}};

// An empty path is answered before stat is asked. A directory counts as existing too, since the
// kind of entry is not looked at.
bool PathExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

}  // namespace

// --- Construction -------------------------------------------------------------------------

CEmailNode::CEmailNode(NODETYPE type) : m_eType(type)
{
    Construct();
    // Construct() has already made this item the owner of the body, so the hold has to be in place
    // before the first SetType.
    CHoldReports hold(m_Data);
    m_Data.SetType(BodyTypeOf(type), true);
}

// Unlike the constructor without an identifier, this one does not set a body type from the kind.
CEmailNode::CEmailNode(NODETYPE type, const CQBXID& id) : CMessage(id), m_eType(type)
{
    Construct();
}

// The source is loaded before its body is read, otherwise an unloaded source would give a copy
// without one. The embedded objects are appended as a separate step after CopyData, with this item
// as their new holder.
CEmailNode::CEmailNode(const CEmailNode& other) : CMessage(other), m_eType(other.m_eType)
{
    Construct();
    other.MakeSureLoaded_Const();
    CHoldReports hold(m_Data);
    m_Data.CopyData(other.m_Data);
    m_EmailFlags = other.m_EmailFlags.GetFlags();
    m_Data.AppendAttachments(this, other.m_Data);
}

// Shared by the three constructors and run before anything else touches the body or the flags. The
// flags word starts with the group bits alone, which means that every switch is off.
void CEmailNode::Construct()
{
    m_Data.SetOwner(this);
    m_EmailFlags.SetOwner(this);
    m_EmailFlags = kEmailFlagsGroup;
}

// Any kind other than the HTML and RTF ones gets a plain text body, so the result is defined for
// every value.
CMsgData::Type CEmailNode::BodyTypeOf(NODETYPE type)
{
    switch (type) {
    case NT_EMAIL_10: return CMsgData::MDT_HTML;
    case NT_EMAIL_11: return CMsgData::MDT_RTF;
    default: return CMsgData::MDT_TEXT;
    }
}

bool CEmailNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::InRanges(type, kEmailChildren, static_cast<int>(std::size(kEmailChildren)));
}

// --- Body -----------------------------------------------------------------------------------

CMsgData& CEmailNode::GetData()
{
    MakeSureLoaded();
    return m_Data;
}

const CMsgData& CEmailNode::GetData() const
{
    MakeSureLoaded_Const();
    return m_Data;
}

// Does not load the item. While it is unloaded the text comes from m_csPlainText, afterwards from
// the body; FreeContent and LoadContent hand the text over between the two places.
std::string CEmailNode::GetPlainText() const
{
    return IsFullyLoaded() ? m_Data.GetPlainText() : m_csPlainText;
}

// Writes to the same place GetPlainText reads from, so a text set on an unloaded item is found
// again without a load, and LoadContent passes it on to the body.
void CEmailNode::SetPlainText(const std::string& text)
{
    if (!IsFullyLoaded()) {
        m_csPlainText = text;
        return;
    }
    m_Data.SetPlainText(text);
}

void CEmailNode::SetBodyAsPlainText(std::string text)
{
    GetData().SetTextData(text.c_str(), true, true);
}

bool CEmailNode::IsNeedCheckPlainText() const
{
    return !IsPlainTextChecked() && GetPlainText().empty();
}

// False for a plain text body, true when a text is there already or the check was made before,
// else the result of deriving the text from the rich body. The item is marked as checked even when
// deriving fails, so it is not tried again on each call.
bool CEmailNode::CheckPlainText()
{
    bool bResult = true;
    if (GetData().GetType() == CMsgData::MDT_TEXT)
        bResult = false;
    else if (IsNeedCheckPlainText())
        bResult = m_Data.SetPlainText();
    SetPlainTextChecked(true);
    return bResult;
}

void CEmailNode::FreeContent()
{
    // Asked before the base class runs, because freeing the content there changes the answer.
    const bool bWasLoaded = IsFullyLoaded();
    CMessage::FreeContent();
    if (!bWasLoaded)
        return;
    // The plain text outlives the body so that GetPlainText keeps working on the unloaded item. It
    // has to be taken before Clear(); an empty one leaves m_csPlainText as it is.
    std::string text = m_Data.GetPlainText();
    if (!text.empty())
        m_csPlainText = std::move(text);
    m_Data.Clear();
}

// --- Flags ------------------------------------------------------------------------------------

void CEmailNode::SetConfirmReading(bool on)
{
    if (on)
        m_EmailFlags.SetFlagOn(EF_CONFIRM_READING);
    else
        m_EmailFlags.SetFlagOff(EF_CONFIRM_READING);
}

void CEmailNode::SetShowExternalHTMLImages(bool on)
{
    if (on)
        m_EmailFlags.SetFlagOn(EF_SHOW_EXTERNAL_HTML_IMAGES);
    else
        m_EmailFlags.SetFlagOff(EF_SHOW_EXTERNAL_HTML_IMAGES);
    NotifyPropertyChanged(EP_ITEM_DATA);
}

void CEmailNode::SetStoredEmailFlags(unsigned long word)
{
    CHoldReports hold(m_EmailFlags);
    // The group bits are added whatever the stored word holds, so a word of 0 becomes
    // kEmailFlagsGroup and matches a newly built item in IsSimilarTo's strict comparison.
    m_EmailFlags = word | kEmailFlagsGroup;
}

// --- Kinds ----------------------------------------------------------------------------------------

std::string CEmailNode::AttachmentFolder() const
{
    // Without a document, or when it has no save object for this item, the folder is the empty
    // string and nothing is created on disk.
    CQBX* pQBX = GetQBX();
    std::shared_ptr<CSaveLoad> pSL = pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(this, false) : nullptr;
    const std::string folder = pSL ? pSL->GetNodeAttachmentFolder(this) : std::string();
    // A conversion puts its pictures there: the folder must exist.
    if (!folder.empty())
        FileSystem::MakePath(folder.c_str());
    return folder;
}

// Converts the email in place. The item must belong to a document and the kind must be one of the
// three email kinds, else it raises; asking for the present kind changes nothing.
void CEmailNode::SetNodeType(NODETYPE type)
{
    MakeSureLoaded();
    if (!GetQBX()) {
        corestore::Assert("pQBX", kSource, __LINE__);
        return;
    }
    corestore::RaiseUnless(type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11,
                           "eType == NT_TEXTEMAIL || eType == NT_HTMLEMAIL || eType == NT_RTFEMAIL", kSource);
    if (type == m_eType)
        return;
    const CMsgData::Type body = m_Data.GetType();
    // True where the embedded objects have to leave the body and become attachment children: RTF
    // or plain text going to HTML, and RTF going to plain text. Plain text to RTF, for example,
    // gives false and the objects stay.
    const bool bRelease = ((body == CMsgData::MDT_RTF || body == CMsgData::MDT_TEXT) && type == NT_EMAIL_10) ||
                          (body == CMsgData::MDT_RTF && type == NT_EMAIL);
    // The folder is set only for the time of the conversion and reset to empty at the end.
    m_Data.SetAttchmentDir(AttachmentFolder());
    if (bRelease)
        MoveAttachmentsToSelector(false);
    m_eType = type;
    // The objects that stay keep their place even when the body, empty,
    // is not converted but made anew.
    CTXAttachments kept(m_Data.GetAttachments());
    // The list is emptied without deleting the objects, as kept still points to them and they may
    // be added again below.
    m_Data.GetAttachments().RemoveAll(false);
    m_Data.SetType(BodyTypeOf(type), true);
    // If the conversion has put objects into the list itself, the old ones are not added to it.
    // Otherwise they go back in their former order, and kept lets go of them without deleting,
    // since the body's list holds them again.
    if (m_Data.GetAttachments().IsEmpty()) {
        for (CTXAttachments::Itr it(&kept); it.IsValid(); it.Next())
            m_Data.GetAttachments().Add(it.Current());
        kept.RemoveAll(false);
    }
    m_Data.SetAttchmentDir(std::string());
}

// An email counts as bulk when one of its children in group 0 has exactly the caption "To"; the
// comparison is case-sensitive. A child that is no CElement is reported and passed over.
bool CEmailNode::IsBulkEmail() const
{
    for (int i = 0; i < GetChildrenCount(0); ++i) {
        const auto* pChild = dynamic_cast<const CElement*>(GetNode(i, 0));
        if (!pChild) {
            corestore::Assert("FALSE", kSource, __LINE__);
            continue;
        }
        if (pChild->GetCaption() == "To")
            return true;
    }
    return false;
}

// Takes the embedded objects out of the body and puts children in group 0 in their place:
// attachment items made from the files, or, with bAsTopics, topics that carry only the file name.
// An email without such objects returns before the document is needed.
void CEmailNode::MoveAttachmentsToSelector(bool bAsTopics)
{
    MakeSureLoaded();
    CTXAttachments& objects = m_Data.GetAttachments();
    if (objects.IsEmpty())
        return;
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX", kSource);
    CRtfOfscreenEditor* pEditor = nullptr;
    if (m_Data.GetType() == CMsgData::MDT_RTF) {
        // In an RTF body each object also has a place in the text, which must go with it. The text
        // is loaded into the thread's editor once, edited there for all objects and read back
        // after the loop.
        pEditor = CRtfOfscreenEditor::GetThreadInstance();
        if (pEditor) {
            pEditor->New();
            m_Data.SetRTFToEditor(pEditor);
        } else {
            corestore::Assert("pEditor", kSource, __LINE__);
        }
    }
    // Runs from the end because Remove(i) shifts the entries behind i: with three objects the
    // indexes 2, 1 and 0 each still name the entry meant.
    for (int i = objects.Count() - 1; i >= 0; --i) {
        CTXAttachment* pObject = objects.GetAt(i);
        if (!pObject)
            continue;
        const std::string path = pObject->GetFilePath();
        const std::string name = FileSystem::ExtractFile(path);
        if (!bAsTopics) {
            auto* pAttachment = dynamic_cast<CAttachmentNode*>(pQBX->CreateNode(NT_ATTACHMENT, false));
            if (pAttachment) {
                pAttachment->Create(path);
                pAttachment->MakeSureLoaded();
                pAttachment->SetDisplayName(name);
                GetChildren(0).Add(pAttachment);
            }
        } else if (auto* pTopic = dynamic_cast<CElement*>(pQBX->CreateNode(NT_TOPIC, false))) {
            pTopic->SetCaption(name);
            GetChildren(0).Add(pTopic);
        }
        if (pEditor) {
            long nLine = 0, nColumn = 0;
            // The position is asked of the object itself, so this has to come before it is removed
            // and deleted.
            pObject->GetTextPosition(nLine, nColumn);
            pEditor->DeleteAttachment(nLine, nColumn);
        }
        objects.Remove(i);
        delete pObject;
    }
    if (pEditor) {
        m_Data.GetRTFFromEditor(pEditor);
        // The editor is shared by the whole thread, so it is left empty for its next user.
        pEditor->New();
    }
}

// Adds to what is here already: a duplicate of each child of the source in group 0 with its
// subtree, then the objects embedded in the source's body. A child that cannot be duplicated is
// reported and skipped.
void CEmailNode::CopyAttachments(const CEmailNode& source)
{
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX", kSource);
    for (int i = 0; i < source.GetChildrenCount(0); ++i) {
        const CNode* pChild = source.GetNode(i, 0);
        CNode* pCopy = pChild ? pQBX->CreateTreeDuplicate(*pChild, nullptr, nullptr) : nullptr;
        if (!pCopy) {
            corestore::Assert("FALSE", kSource, __LINE__);
            continue;
        }
        GetChildren(0).Add(pCopy);
    }
    CopyTXAttachments(source.GetData(), true);
}

// With bAppend the source's objects become part of this body. Without it only their files are
// copied into this item's attachment folder and the body's list stays as it was. Files copied
// before a failure remain there.
bool CEmailNode::CopyTXAttachments(const CMsgData& source, bool bAppend)
{
    _brtrace_("\nCTXA%s", bAppend ? "1\n" : "0\n");
    try {
        if (bAppend) {
            MakeSureLoaded();
            if (!source.GetAttachments().IsEmpty())
                m_Data.AppendAttachments(this, source);
            return true;
        }
        if (source.GetAttachments().IsEmpty())
            return true;
        const std::string folder = CTXAttachment::MakeAttachmentFolderOf(*this);
        for (CTXAttachments::Itr it(&source.GetAttachments()); it.IsValid(); it.Next())
            it.Current()->CopyFileInto(folder);
        return true;
    } catch (const CQBXException&) {
        // Reported where it was raised; the caller learns that not every
        // file reached the folder.
        return false;
    }
}

// Appends the other email behind a "--" separator, then its children and embedded objects, and
// lets the base class join the rest last. The other email is loaded first, as its body is read
// directly. A message that is no email is reported and left to the base class alone.
void CEmailNode::Join(CMessage& other)
{
    MakeSureLoaded();
    auto* pOther = dynamic_cast<CEmailNode*>(&other);
    if (!pOther) {
        corestore::Assert("FALSE", kSource, __LINE__);
        CMessage::Join(other);
        return;
    }
    pOther->MakeSureLoaded();
    m_Data.Join(pOther->m_Data, "--");
    // A plain body that took a rich one is rich now: the kind follows.
    if (m_Data.GetType() == CMsgData::MDT_RTF && m_eType != NT_EMAIL_11) {
        if (!GetQBX()) {
            corestore::Assert("pQBX", kSource, __LINE__);
        } else {
            m_Data.SetAttchmentDir(AttachmentFolder());
            // Set directly and not through SetNodeType, because the body is RTF already and only
            // the kind has to catch up with it.
            m_eType = NT_EMAIL_11;
            m_Data.SetType(CMsgData::MDT_RTF, true);
            m_Data.SetAttchmentDir(std::string());
        }
    }
    CopyAttachments(*pOther);
    CMessage::Join(other);
}

// --- Item behaviour -------------------------------------------------------------------------------------

bool CEmailNode::GetBoolProperty(ELEM_PROPERTY property) const
{
    if (property == EP_INCOMING)
        return IsIncoming();
    if (property == EP_DELIVERY_REPORT)
        return IsDeliveryReport();
    return CMessage::GetBoolProperty(property);
}

void CEmailNode::SetBoolProperty(ELEM_PROPERTY property, bool value)
{
    // Only the delivery report is handled here; EP_INCOMING, which GetBoolProperty answers, goes
    // to the base class when set.
    if (property == EP_DELIVERY_REPORT) {
        SetDeliveryReport(value);
        return;
    }
    CMessage::SetBoolProperty(property, value);
}

void CEmailNode::CollectEMails(CStringSet& out) const
{
    CMessage::CollectEMails(out);
    ::CollectEMails(GetPlainText(), out);
}

std::string CEmailNode::GetItemInfo() const
{
    std::string info = CMessage::GetItemInfo();
    const std::string& path = GetEMLFilePath();
    // The path is shown only while the file is still on disk; the stored path may outlast it.
    if (!path.empty() && PathExists(path))
        info += "\r\neml source file:" + path + "\r\n";
    if (!GetHeaders().empty())
        info += "\r\n\r\nRFC Header Fields:\r\n\r\n" + GetHeaders();
    return info;
}

bool CEmailNode::GetTextContents(std::string& out)
{
    out = "\t\tSubject: " + GetSubject() + "\n\t\tTo: " + GetTo() + "\n\n" + GetPlainText();
    return true;
}

// The cheap comparisons come first, so both bodies are loaded only when everything else agrees.
// The flags count only in a strict comparison, and the deep argument is ignored: the base class is
// always asked with true.
bool CEmailNode::IsSimilarTo(const CNode* pOther, bool, bool bStrict) const
{
    corestore::RaiseUnless(pOther != nullptr, "NULL != pNode", kSource);
    if (pOther == this)
        return true;
    if (!CMessage::IsSimilarTo(pOther, true, bStrict))
        return false;
    const auto* pEmail = dynamic_cast<const CEmailNode*>(pOther);
    if (!pEmail)
        return false;
    if (bStrict && GetEmailFlagsDWORD() != pEmail->GetEmailFlagsDWORD())
        return false;
    return GetData().IsSimilarTo(pEmail->GetData());
}

// Fills in a template: replaces the configured markers in the body with current texts, then turns
// the caret marker into the stored caret position. Encrypted items, HTML bodies and items without
// options are left alone.
void CEmailNode::ProcessTemplateStamps()
{
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (IsEncrypted() || !pOptions)
        return;
    CMsgData& data = GetData();
    if (data.GetType() == CMsgData::MDT_HTML)
        return;
    struct Stamp {
        const char* key;
        UINT command;
    };
    const Stamp stamps[] = {{"TimeMarker", 40114}, {"DateMarker", 40113}, {"CountMarker", 40112}, {"AddressMarker", 42928}};
    for (const Stamp& stamp : stamps) {
        std::string marker;
        if (!pOptions->GetText("StampingGroup", stamp.key, marker) || marker.empty())
            continue;
        // The replacement text is fetched before the search, hence also when the marker does not
        // occur in the body.
        int nReplaced = data.ReplaceString(marker.c_str(), pOptions->GetCommandText(stamp.command).c_str());
        // Asked once per run however many markers were replaced, and not at all when none was. The
        // returned text is not used.
        if (stamp.command == 40112 && nReplaced > 0)
            pOptions->GetCommandText(42971);
    }
    // The caret marker comes after the other stamps because their replacements change the length
    // of the text: a marker of 3 characters replaced by 8 in front of the caret moves it by 5.
    std::string caret;
    if (!pOptions->GetText("StampingGroup", "CaretMarker", caret) || caret.empty())
        return;
    if (data.GetType() == CMsgData::MDT_TEXT) {
        std::string text = data.GetPlainText();
        std::size_t pos = text.find(caret);
        if (pos == std::string::npos)
            return;
        data.SetCaretPos(static_cast<long>(pos));
        text.erase(pos, 1);
        data.SetTextData(text.c_str(), true, true);
    } else {
        CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
        if (!pEditor)
            return;
        data.SetRTFToEditor(pEditor);
        long nPos = pEditor->Search(caret.c_str(), 0, false, nullptr, nullptr);
        if (nPos < 0) {
            // Each way out after the text was put into the shared editor empties it again.
            pEditor->New();
            return;
        }
        data.SetCaretPos(nPos);
        if (pEditor->DeleteBlock(nPos, nPos + 1))
            data.GetRTFFromEditor(pEditor);
        pEditor->New();
    }
    // Reached only when a caret marker was found, as the earlier returns cover the other cases.
    if (!IsRetainEditState())
        SetRetainEditState(true);
}

unsigned CEmailNode::GetMemSizeEstimateV() const
{
    return CMessage::GetMemSizeEstimateV() + m_Data.GetMemSizeEstimate(false);
}

unsigned CEmailNode::GetDiskSizeEstimateV() const
{
    // The 4 bytes are the flags word that SaveCommonExtraData writes as a 32-bit number.
    return CMessage::GetDiskSizeEstimateV() + (mailitems::StoredSize(GetPlainText())) + 4;
}

unsigned CEmailNode::GetContentDiskSize() const
{
    // An unloaded body counts as 0 here, since its size is not known without loading it.
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_Data.GetDiskSizeEstimate() : 0);
}

// --- Node stream -------------------------------------------------------------------------------------------

void CEmailNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    if (!IsFullyLoaded())
        corestore::Assert("IsFullyLoaded ()", kSource, __LINE__);
    CMessage::SaveCommonExtraData(sh);
    sh << static_cast<std::uint32_t>(GetEmailFlagsDWORD());
    // Older streams get an empty text in this place, so the fields keep their number and order and
    // the reader can always take both. Their plain text is left to SaveContent.
    sh << (sh.GetStreamVersion() >= SV_PLAIN_TEXT_IN_EXTRA ? GetPlainText() : std::string());
}

void CEmailNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    CMessage::LoadCommonExtraData(sh);
    std::uint32_t nFlags = 0;
    std::string text;
    sh >> nFlags >> text;
    SetStoredEmailFlags(nFlags);
    // In an older stream the text just read is no plain text of the email, so the member is left
    // untouched.
    if (sh.GetStreamVersion() >= SV_PLAIN_TEXT_IN_EXTRA)
        m_csPlainText = std::move(text);
}

void CEmailNode::SaveContent(CQBXStreamHelper& sh)
{
    CMessage::SaveContent(sh);
    ResetSizes(true, false);
    // The last argument is true for streams older than SV_PLAIN_TEXT_IN_EXTRA, whose extra data
    // holds no plain text. LoadContent has to pass the same condition, or the two would disagree
    // about the layout.
    m_Data.Save(this, sh, sh.GetStreamVersion() < SV_PLAIN_TEXT_IN_EXTRA);
}

void CEmailNode::LoadContent(CQBXStreamHelper& sh)
{
    CMessage::LoadContent(sh);
    CHoldReports hold(m_Data);
    // The plain text read earlier with the extra data is handed to the body here. It is cleared
    // only afterwards, because the pointer passed refers to it; from then on the body holds the
    // text.
    m_Data.Load(this, sh, m_csPlainText.c_str(), sh.GetStreamVersion() < SV_PLAIN_TEXT_IN_EXTRA);
    m_csPlainText.clear();
}

// --- CEMailFormat ----------------------------------------------------------------------------------------------

void CEMailFormat::SetDefs()
{
    m_nHaveSubject = m_nHaveFrom = m_nHaveTo = m_nHaveCc = m_nHaveBcc = m_nHaveReplyTo = m_nHaveTime = m_nHaveSent = 1;
}

// True as soon as one of the eight fields is switched on; a format with none would show nothing.
bool CEMailFormat::IsValid() const
{
    return m_nHaveSubject || m_nHaveFrom || m_nHaveTo || m_nHaveCc || m_nHaveBcc || m_nHaveReplyTo || m_nHaveTime ||
           m_nHaveSent;
}

// Each key is the prefix with the field's name behind it, so "Print" gives "Print_Subject". Time
// and sent are passed with 0 here, although SetDefs switches them on.
void CEMailFormat::Serialize(CIniFile& ini, const std::string& prefix)
{
    ini.Serialize((prefix + "_Subject").c_str(), m_nHaveSubject, 1);
    ini.Serialize((prefix + "_From").c_str(), m_nHaveFrom, 1);
    ini.Serialize((prefix + "_To").c_str(), m_nHaveTo, 1);
    ini.Serialize((prefix + "_Cc").c_str(), m_nHaveCc, 1);
    ini.Serialize((prefix + "_Bcc").c_str(), m_nHaveBcc, 1);
    ini.Serialize((prefix + "_ReplyTo").c_str(), m_nHaveReplyTo, 1);
    ini.Serialize((prefix + "_Time").c_str(), m_nHaveTime, 0);
    ini.Serialize((prefix + "_Sent").c_str(), m_nHaveSent, 0);
}
