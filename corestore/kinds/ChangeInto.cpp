// Data-file items, attachments and images made from items of other kinds:
// the common data, then what the target keeps of the source's content.
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ChangeInto_p.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/fsutil.h"
#include "plaintools/FileSystem.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <cctype>

namespace {

using changeinto::Cast;
using changeinto::IsTopicKind;

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7f would be as a signed char.
std::string LowerText(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The caption as the name of a data file beside the source's own data file;
// empty when it is no plain file name (a separator, "." or "..", a control
// character), which would place the file elsewhere.
std::string DataFileNameBeside(const CElement& source)
{
    const std::string name = source.GetCaption();
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return {};
    // A source without a parent file, or whose file path has no folder, yields the bare caption.
    // With the folder "/data" or "/data/", the caption "Plans" gives "/data/Plans": the separator
    // is added only when it is lacking.
    const CFileNode* pFile = source.GetParentFile();
    const std::string folder = pFile ? FileSystem::ExtractPath(pFile->GetFilePath()) : std::string();
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// --- Data-file items -----------------------------------------------------------------

namespace {
constexpr const char* kFileSource = "FileNode";
}

FillingType CFileNode::CanFillFrom(const CNode& source)
{
    const NODETYPE type = source.GetNodeType();
    return IsTopicKind(type) || type == NT_RECYCLE || type == NT_LOCAL_MAIL ? FT_FULL : FT_NONE;
}

// Raises for a kind that CanFillFrom refuses, before anything is copied. Topic kinds are tested
// ahead of the switch because IsTopicKind stands for a group of kinds, not one value.
bool CFileNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kFileSource);
    const NODETYPE type = source.GetNodeType();
    if (IsTopicKind(type))
        return FillFromTopic(Cast<CElement>(source, "NULL != pSrc", kFileSource));
    switch (type) {
    case NT_FILE: return FillFromFile(Cast<CFileNode>(source, "NULL != pSrc", kFileSource), nullptr);
    case NT_RECYCLE: return FillFromRecycleBin(Cast<CElement>(source, "NULL != pSrc", kFileSource));
    case NT_LOCAL_MAIL: return FillFromLocalMail(Cast<CElement>(source, "NULL != pSrc", kFileSource), nullptr);
    default: break;
    }
    corestore::Assert("0", kFileSource, __LINE__);
    return false;
}

// The fill methods reach their copy step through this dispatch on the source's kind. Each copy
// step calls CElement::CopyNodeData by its qualified name; an unqualified call would come back
// here and recurse without end.
bool CFileNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    const NODETYPE type = source.GetNodeType();
    if (IsTopicKind(type))
        return CopyTopicData(Cast<CElement>(source, "NULL != pTopic", kFileSource));
    switch (type) {
    case NT_FILE:
    case NT_ROOT: return CopyFileData(Cast<CFileNode>(source, "NULL != pFile", kFileSource));
    case NT_RECYCLE: return CopyRecycleBinData(Cast<CElement>(source, "NULL != pSrc", kFileSource));
    default: break;
    }
    // Undo and the item's own copies of the common data reach it too.
    return CElement::CopyNodeData(source, pOptions);
}

bool CFileNode::FillFromFile(const CFileNode& file, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CopyNodeData(file, nullptr), "bRes", kFileSource);
    corestore::RaiseUnless(AppendChildren(file, nullptr), "bRes", kFileSource);
    return true;
}

bool CFileNode::CopyFileData(const CFileNode& file)
{
    corestore::RaiseUnless(CElement::CopyNodeData(file, nullptr), "bRes", kFileSource);
    return true;
}

// The common data and the path are set before the children are appended, so a caption that cannot
// name a file raises while no child has been copied yet.
bool CFileNode::FillFromTopic(const CElement& topic)
{
    corestore::RaiseUnless(CanFillFrom(topic) != FT_NONE, "bRes", kFileSource);
    corestore::RaiseUnless(CopyNodeData(topic, nullptr), "bRes", kFileSource);
    corestore::RaiseUnless(AppendChildren(topic, nullptr), "bRes", kFileSource);
    return true;
}

bool CFileNode::CopyTopicData(const CElement& topic)
{
    corestore::RaiseUnless(CElement::CopyNodeData(topic, nullptr), "bRes", kFileSource);
    // A path the item already has is kept. Otherwise the topic's caption must give one: "Plans"
    // does, while "a/b" yields an empty path and raises.
    if (GetFilePath().empty()) {
        const std::string path = DataFileNameBeside(topic);
        corestore::RaiseUnless(!path.empty(), "bRes", "The caption is no file name for a data file", kFileSource);
        SetFilePath(path);
    }
    return true;
}

// Same steps as for a topic, but a failed step asserts and returns false instead of raising. The
// || chain stops at the first failure, so children are appended only after the data was copied.
bool CFileNode::FillFromRecycleBin(const CElement& bin)
{
    if (CanFillFrom(bin) == FT_NONE || !CopyNodeData(bin, nullptr) || !AppendChildren(bin, nullptr)) {
        corestore::Assert("bRes", kFileSource, __LINE__);
        return false;
    }
    return true;
}

bool CFileNode::CopyRecycleBinData(const CElement& bin)
{
    if (!CElement::CopyNodeData(bin, nullptr)) {
        corestore::Assert("bRes", kFileSource, __LINE__);
        return false;
    }
    if (GetFilePath().empty()) {
        const std::string path = DataFileNameBeside(bin);
        if (path.empty()) {
            corestore::Assert("bRes", kFileSource, __LINE__);
            return false;
        }
        SetFilePath(path);
    }
    return true;
}

// The item takes over the source's own file path rather than one derived from the caption, and no
// children are appended here. The path is left alone when the common data cannot be copied.
bool CFileNode::FillFromLocalMail(const CElement& localMail, const CCopyingNodesOptions*)
{
    if (!CElement::CopyNodeData(localMail, nullptr)) {
        corestore::Assert("bRes", kFileSource, __LINE__);
        return false;
    }
    SetFilePath(localMail.GetFilePath());
    return true;
}

// --- Attachments ---------------------------------------------------------------------

namespace {
constexpr const char* kAttachmentSource = "AttachmentNode";
}

// Judges by the kind alone. A source accepted here can still fail in the copy, for example an
// image without data or a note without text.
FillingType CAttachmentNode::CanFillFrom(const CNode& source)
{
    switch (source.GetNodeType()) {
    case NT_NOTE:
    case NT_IMAGE:
    case NT_ATTACHMENT:
    case NT_FILE_LINK: return FT_FULL;
    default: return FT_NONE;
    }
}

bool CAttachmentNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kAttachmentSource);
    switch (source.GetNodeType()) {
    case NT_ATTACHMENT: return FillFromAttachment(Cast<CAttachmentNode>(source, "NULL != pSrc", kAttachmentSource));
    case NT_FILE_LINK: return FillFromFileLink(Cast<CFileLinkNode>(source, "NULL != pSrc", kAttachmentSource));
    case NT_IMAGE: return FillFromImage(Cast<CImageNode>(source, "NULL != pSrc", kAttachmentSource));
    case NT_NOTE: return FillFromNote(Cast<CNoteNode>(source, "NULL != pSrc", kAttachmentSource), nullptr);
    default: break;
    }
    corestore::Assert("0", kAttachmentSource, __LINE__);
    return false;
}

// Besides FillFrom, direct callers such as undo come through here, so a kind without a case of its
// own is not an error.
bool CAttachmentNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    switch (source.GetNodeType()) {
    case NT_NOTE: return CopyNoteData(Cast<CNoteNode>(source, "NULL != pSrc", kAttachmentSource), nullptr);
    case NT_IMAGE: return CopyImageData(Cast<CImageNode>(source, "NULL != pSrc", kAttachmentSource));
    case NT_ATTACHMENT: return CopyAttachmentData(Cast<CAttachmentNode>(source, "NULL != pSrc", kAttachmentSource));
    case NT_FILE_LINK: return CopyFileLinkData(Cast<CFileLinkNode>(source, "NULL != pSrc", kAttachmentSource));
    default: break;
    }
    // The common data alone, as undo copies it.
    return CElement::CopyNodeData(source, pOptions);
}

namespace {

// The fill members' shared steps: the kind test and the copy.
template <class Target>
bool FillByCopy(Target& target, const CNode& source, const char* pSource, const std::string& failure = {})
{
    // CanFillFrom is looked up in the target's class, so each target applies its own list of
    // kinds. CopyNodeData then dispatches on the source, and a false from it becomes a raise
    // carrying the failure text, if one was given.
    corestore::RaiseUnless(Target::CanFillFrom(source) != FT_NONE, "bRes", pSource);
    corestore::RaiseUnless(target.CopyNodeData(source, nullptr), "bRes", failure.empty() ? nullptr : failure.c_str(),
                           pSource);
    return true;
}

}  // namespace

bool CAttachmentNode::FillFromAttachment(const CAttachmentNode& attachment)
{
    return FillByCopy(*this, attachment, kAttachmentSource);
}

bool CAttachmentNode::FillFromFileLink(const CFileLinkNode& link)
{
    return FillByCopy(*this, link, kAttachmentSource);
}

bool CAttachmentNode::FillFromImage(const CImageNode& image)
{
    return FillByCopy(*this, image, kAttachmentSource);
}

bool CAttachmentNode::FillFromNote(const CNoteNode& note, const CCopyingNodesOptions*)
{
    return FillByCopy(*this, note, kAttachmentSource, "The note holds no text to put in a file");
}

bool CAttachmentNode::CopyAttachmentData(const CAttachmentNode& attachment)
{
    corestore::RaiseUnless(CElement::CopyNodeData(attachment, nullptr), "bRes", kAttachmentSource);
    // The source is loaded before its attachment is dereferenced, and this item before its own
    // file is replaced.
    attachment.MakeSureLoaded_Const();
    MakeSureLoaded();
    m_File.Create(*attachment.GetAttachment());
    return true;
}

bool CAttachmentNode::CopyFileLinkData(const CFileLinkNode& link)
{
    corestore::RaiseUnless(CElement::CopyNodeData(link, nullptr), "bRes", kAttachmentSource);
    // An empty attachment would stand for a file that was never read.
    const std::string message = "The linked file cannot be read: " + link.GetFilePath();
    // Raises here instead of returning false, because FillFromFileLink passes no failure text and
    // the path would be missing from the message.
    corestore::RaiseUnless(Create(link.GetFilePath()), "bRes", message.c_str(), kAttachmentSource);
    return true;
}

bool CAttachmentNode::CopyImageData(const CImageNode& image)
{
    corestore::RaiseUnless(CElement::CopyNodeData(image, nullptr), "bRes", kAttachmentSource);
    const CCompressedImage& picture = image.GetContent();
    // The common data has already been copied at this point, so a false leaves the item partly
    // filled; FillByCopy turns it into a raise.
    if (picture.GetData().empty())
        return false;
    std::string name = image.GetCaption().empty() ? std::string("Image") : image.GetCaption();
    std::string ext;
    if (picture.GetType() == CCompressedImage::JPEG_IMAGE)
        ext = "jpg";
    else if (picture.GetType() == CCompressedImage::PNG_IMAGE)
        ext = "png";
    else
        corestore::Assert("0", kAttachmentSource, __LINE__);
    // The extension must match the picture's real format, whatever the caption says. For a JPEG,
    // "Photo.JPG" stays as it is since case is ignored, and "Photo" becomes "Photo.jpg". For a
    // PNG, "v1.2" has the ending "2" and becomes "v1.2.png".
    const std::size_t dot = name.rfind('.');
    const std::string own = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (LowerText(own) != ext)
        name += "." + ext;
    MakeSureLoaded();
    m_File.Create(name, picture.GetData());
    return true;
}

bool CAttachmentNode::CopyNoteData(const CNoteNode& note, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CElement::CopyNodeData(note, nullptr), "bRes", kAttachmentSource);
    std::string name = note.GetCaption().empty() ? std::string("Attachment") : note.GetCaption();
    const CMsgData& body = note.GetData();
    std::vector<BYTE> bytes;
    // The body's type decides both the extension and the way the bytes are fetched: RTF as a raw
    // buffer, plain text and HTML through a string. The extension is added to the caption without
    // looking at what it ends in.
    switch (body.GetType()) {
    case CMsgData::MDT_RTF: {
        name += ".rtf";
        CRowBytes raw;
        body.GetBuffer(raw);
        bytes.assign(raw.GetBuffer(), raw.GetBuffer() + raw.GetBufferSize());
        break;
    }
    case CMsgData::MDT_TEXT: {
        name += ".txt";
        std::string text;
        body.GetTextData(text);
        bytes.assign(text.begin(), text.end());
        break;
    }
    case CMsgData::MDT_HTML: {
        name += ".htm";
        std::string text;
        body.GetHTMLData(text);
        bytes.assign(text.begin(), text.end());
        break;
    }
    // A body of another type has no file form; the false makes FillFromNote raise its message
    // about missing text.
    default: return false;
    }
    // The bytes end where the text does: no terminating zero.
    while (!bytes.empty() && bytes.back() == 0)
        bytes.pop_back();
    // A body made of zero bytes alone has been trimmed to nothing by now and counts as having no
    // text, just like an empty one. "Hi" followed by two zeros leaves two bytes and goes on.
    if (bytes.empty())
        return false;
    MakeSureLoaded();
    m_File.Create(name, std::move(bytes));
    return true;
}

// --- Images --------------------------------------------------------------------------

namespace {
constexpr const char* kImageSource = "ImageNode";
}

// Unlike the attachment's test, this one looks beyond the kind: an attachment must be viewable as
// an image, and a link must have a path that IsImageFile accepts. A pass does not promise that the
// picture can be read later.
FillingType CImageNode::CanFillFrom(const CNode& source)
{
    switch (source.GetNodeType()) {
    case NT_IMAGE: return FT_FULL;
    case NT_ATTACHMENT: {
        const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(&source);
        return pAttachment && pAttachment->CanViewAsImage() ? FT_FULL : FT_NONE;
    }
    // The static_cast is reached only when the dynamic_cast before it has succeeded, since &&
    // stops at the first false.
    case NT_FILE_LINK: return dynamic_cast<const CFileLinkNode*>(&source) &&
                                   IsImageFile(static_cast<const CFileLinkNode&>(source).GetFilePath()) ? FT_FULL : FT_NONE;
    default: return FT_NONE;
    }
}

bool CImageNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    corestore::RaiseUnless(CanFillFrom(source) != FT_NONE, "bRes", kImageSource);
    switch (source.GetNodeType()) {
    case NT_IMAGE: return FillFromImage(Cast<CImageNode>(source, "NULL != pSrc", kImageSource));
    case NT_ATTACHMENT: return FillFromAttachment(Cast<CAttachmentNode>(source, "NULL != pSrc", kImageSource));
    case NT_FILE_LINK: return FillFromFileLink(Cast<CFileLinkNode>(source, "NULL != pSrc", kImageSource));
    default: break;
    }
    corestore::Assert("0", kImageSource, __LINE__);
    return false;
}

// A picture can come from another image, from an attachment's bytes or from a linked file. The
// last two are put into a memory stream and end in CopyStreamData, whose result decides success.
bool CImageNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    switch (source.GetNodeType()) {
    case NT_IMAGE: return CopyImageData(Cast<CImageNode>(source, "NULL != pSrc", kImageSource));
    case NT_ATTACHMENT: return CopyAttachmentData(Cast<CAttachmentNode>(source, "NULL != pSrc", kImageSource));
    case NT_FILE_LINK: return CopyFileLinkData(Cast<CFileLinkNode>(source, "NULL != pSrc", kImageSource));
    default: break;
    }
    return CElement::CopyNodeData(source, pOptions);
}

bool CImageNode::FillFromImage(const CImageNode& image)
{
    return FillByCopy(*this, image, kImageSource);
}

bool CImageNode::FillFromAttachment(const CAttachmentNode& attachment)
{
    // The failure text is built before the copy runs, but it is used only if CopyNodeData returns
    // false.
    return FillByCopy(*this, attachment, kImageSource,
                      "The file is no picture this program reads: " + attachment.GetFileName());
}

bool CImageNode::FillFromFileLink(const CFileLinkNode& link)
{
    return FillByCopy(*this, link, kImageSource,
                      "The linked file cannot be read, or is no picture this program reads: " + link.GetFilePath());
}

bool CImageNode::CopyImageData(const CImageNode& image)
{
    corestore::RaiseUnless(CElement::CopyNodeData(image, nullptr), "bRes", kImageSource);
    const CImageData& picture = image.GetContent();
    MakeSureLoaded();
    m_dataImage.Copy(&picture);
    // The picture was written straight into m_dataImage, so the change has to be marked here.
    SetDirty(true, true, true);
    return true;
}

bool CImageNode::CopyAttachmentData(const CAttachmentNode& attachment)
{
    corestore::RaiseUnless(CElement::CopyNodeData(attachment, nullptr), "bRes", kImageSource);
    // An attachment without bytes is turned away before a stream is made. The file name goes along
    // with the stream to CopyStreamData.
    const std::vector<BYTE>& bytes = attachment.GetBytes();
    if (bytes.empty())
        return false;
    CComPtr<IStream> pStream = CreateMemoryStream(bytes.data(), bytes.size());
    return CopyStreamData(attachment.GetFileName(), pStream);
}

bool CImageNode::CopyFileLinkData(const CFileLinkNode& link)
{
    corestore::RaiseUnless(CElement::CopyNodeData(link, nullptr), "bRes", kImageSource);
    std::string bytes;
    // A result other than 0 means the file was not read. The read is given the same size limit
    // that attachments have, and the false ends in FillFromFileLink's message, which names the
    // path.
    if (fsutil::ReadFile(link.GetFilePath(), &bytes, CFileAttachment::kMaxFileSize) != 0)
        return false;
    CComPtr<IStream> pStream = CreateMemoryStream(bytes.data(), bytes.size());
    return CopyStreamData(link.GetFilePath(), pStream);
}

// --- Forms and records ---------------------------------------------------------------

namespace {
constexpr const char* kFormSource = "FormBase";
}

FillingType CFormBase::CanFillFrom(const CNode& source)
{
    switch (source.GetNodeType()) {
    case NT_DB_RECORD:
    case NT_DATABASE:
    case NT_FORM: return FT_FULL;
    default: return FT_NONE;
    }
}

// A record contributes its own row only, while a form or database goes through the rows chosen in
// CopyFormBaseRows. Refusals assert and return false; they do not raise.
bool CFormBase::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    if (CanFillFrom(source) == FT_NONE) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    if (const auto* pRecord = dynamic_cast<const CDBRecordNode*>(&source))
        return FillFromRecord(*pRecord);
    if (const auto* pForm = dynamic_cast<const CFormBase*>(&source))
        return FillFromFormBase(*pForm);
    corestore::Assert("0", kFormSource, __LINE__);
    return false;
}

// The source's common data is copied first. When this item is a form, CopyFormBaseRows then copies
// the common data of the chosen record over it.
bool CFormBase::FillFromFormBase(const CFormBase& source)
{
    if (!CElement::CopyNodeData(source, nullptr) || !CopyFormBaseData(source)) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    return true;
}

bool CFormBase::FillFromRecord(const CDBRecordNode& record)
{
    if (!CElement::CopyNodeData(record, nullptr) || !CopyRecordData(record)) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    return true;
}

// A record holds no values itself; they lie in the fields of its form, at the record's index. So
// the record must belong to a form and be found in it, or there is nothing to copy.
bool CFormBase::CopyRecordData(const CDBRecordNode& record)
{
    const CFormBase* pForm = record.GetForm();
    if (!pForm) {
        corestore::Assert("&Form != NULL", kFormSource, __LINE__);
        return false;
    }
    // The record's row alone, named rather than every other record
    // marked: a form made for each record of a large database stays cheap.
    const int row = pForm->GetRecordIndex(&record);
    if (row < 0) {
        corestore::Assert("nRecord >= 0", kFormSource, __LINE__);
        return false;
    }
    return CopyFormBaseRows(*pForm, row);
}

// The -1 stands for no single row, which leaves the choice of rows to CopyFormBaseRows.
bool CFormBase::CopyFormBaseData(const CFormBase& source) { return CopyFormBaseRows(source, -1); }

bool CFormBase::CopyFormBaseRows(const CFormBase& source, int onlyRow)
{
    // The source must be loaded before its records and fields are counted below. Both onlyRow and
    // the collected rows are indexes into the source, not into this item.
    source.MakeSureLoaded_Const();
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX != NULL", kFormSource);
    // The rows the copy takes: a database target every record not passed
    // over; a form one, the source's current record among them (the first
    // when none is current), so that each field keeps one value.
    // A form's one row is its fields' value 0, with or without a record item.
    std::vector<int> rows;
    if (source.IsForm())
        rows.push_back(0);
    // A row named by the caller is taken without the GetBlockFromCopy1Time test that the loop
    // below applies to the others.
    if (onlyRow >= 0 && source.IsDatabase())
        rows.push_back(onlyRow);
    for (int r = 0; onlyRow < 0 && r < source.GetCountRecord() && source.IsDatabase(); ++r) {
        const CDBRecordNode* pRecord = source.GetRecord(r);
        if (pRecord && !pRecord->GetBlockFromCopy1Time())
            rows.push_back(r);
    }
    // A form can hold one row only. With rows 0, 2 and 3 collected, a current record of 2 leaves
    // row 2; a current record of 1, which was passed over, leaves row 0.
    if (IsForm() && rows.size() > 1) {
        const int current = source.GetCurRecordI();
        const int row = std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.front();
        rows.assign(1, row);
    }
    // A database takes the source's common data, a form that of the one record it shows. The copy
    // is made here as well because CDataBaseNode::FillFrom calls CopyFormBaseData without copying
    // common data first.
    if (IsDatabase()) {
        CElement::CopyNodeData(source, nullptr);
    } else if (const CDBRecordNode* pRecord = rows.empty() ? nullptr : source.GetRecord(rows.front());
               !pRecord || !CElement::CopyNodeData(*pRecord, nullptr)) {
        corestore::Assert("bRes", kFormSource, __LINE__);
    }
    // The state is 0 while the fields are rebuilt, 1 once they are in place, and 2 when the
    // records exist and the fields have been sized to them. The current indexes start at -1 and
    // are set again only if their source counterpart is taken over.
    m_nSyncState = 0;
    m_nCurRecord = -1;
    m_nCurField = -1;
    m_nSelField = -1;
    m_bRecordMode = IsDatabase() ? source.m_bRecordMode : false;
    m_FormFlags = source.m_FormFlags;
    if (m_Fields.GetCount() != 0)
        corestore::Assert("m_Fields.GetCount () == 0", kFormSource, __LINE__);
    // The records the new item was made with go first, while no field has
    // values for them.
    while (GetCountRecord() > 0)
        RemoveRecord(0);
    for (int f = 0; f < source.GetCountField(); ++f) {
        const CDBField* pSourceField = source.GetField(f);
        // The rows' values alone: a form of one record of a large
        // database copies one value, not the whole column.
        CDBField* pNewField = DuplicateFieldOnce(pSourceField, false);
        if (!pNewField)
            continue;
        // Values are read at the source's row numbers and stored by position: rows 1 and 4 of the
        // source become values 0 and 1 here.
        std::vector<CDBValue> values;
        for (int row : rows)
            values.push_back(pSourceField->GetDBValue(row));
        // The duplicate is given one slot for each taken row before SetDBValue writes to it, and
        // it joins the item only when its values are complete.
        pNewField->RemoveValue(0, -1);
        pNewField->InsertValueRaw(0, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            pNewField->SetDBValue(static_cast<int>(i), values[i]);
        AddField(pNewField);
        if (f == source.GetCurFieldI()) {
            // The index is taken from this item's own count, not from f, because a field that
            // could not be duplicated is skipped. If source field 0 is skipped and field 2 is
            // current, the copy's current field is 1.
            m_nCurField = GetCountField() - 1;
            m_nSelField = m_nCurField;
        }
    }
    m_nSyncState = 1;
    // The records: a form has its one; a database one per row taken.
    const std::size_t nRecords = IsForm() ? 1 : rows.size();
    for (std::size_t i = 0; i < nRecords; ++i) {
        auto* pRecord = dynamic_cast<CDBRecordNode*>(pQBX->CreateNode(NT_DB_RECORD, true));
        if (!pRecord) {
            corestore::Assert("pNewRecord", kFormSource, __LINE__);
            continue;
        }
        // The qualified call uses CElement's own GetChildren, so an override in a derived class is
        // not consulted.
        CElement::GetChildren(0).Add(pRecord);
        // The current record is translated to its new position: with rows 1 and 4 taken and 4
        // current, it becomes 1. If the current record was not taken, m_nCurRecord stays -1, as it
        // does for a form.
        if (IsDatabase() && i < rows.size() && rows[i] == source.GetCurRecordI())
            m_nCurRecord = static_cast<int>(i);
    }
    // The number of values can differ from the number of records: a form made from a database with
    // no row to take has one record but fields without values. The sizes are therefore adjusted
    // after the records have been added.
    for (int f = 0; f < GetCountField(); ++f)
        GetField(f)->AdjustSize(GetCountRecord());
    m_nSyncState = 2;
    return true;
}

// Builds one line of cells separated by tabs. A negative nRecord asks for the field captions
// instead of values, and a null field still yields an empty cell so that the columns keep their
// places.
std::string CFormBase::GetAsText_Body_ByRecord(int level, int nRecord) const
{
    std::string line;
    for (int f = 0; f < GetCountField(); ++f) {
        const CDBField* pField = GetField(f);
        std::string cell;
        if (pField && nRecord < 0)
            cell = pField->GetCaption();
        else if (pField)
            pField->GetDBValue(nRecord).GetValue(cell);
        // A tab inside a value would look like the start of the next cell, so it becomes a space,
        // as does a carriage return.
        std::replace_if(cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\r'; }, ' ');
        line += (f > 0 ? "\t" : "") + cell;
    }
    return GetAsText_Text(line + "\r\n", level);
}

// A database writes only its captions as a heading line here; the values of its records come from
// CDBRecordNode::GetAsText_Body.
std::string CFormBase::GetAsText_Body(int level) const
{
    std::string text = CElement::GetAsText_Body(level) + GetAsText_Body_ByRecord(level, -1);
    // A form's one row of values (the captions would only be repeated).
    if (IsForm())
        text += GetAsText_Body_ByRecord(level, GetCurRow());
    return text;
}

std::string CDBRecordNode::GetAsText_Body(int level) const
{
    const CFormBase* pForm = GetForm();
    if (!pForm)
        return CElement::GetAsText_Body(level);
    // The row is written one level up, which puts a record directly under its database at the
    // level of the caption line. A record at level 3 writes at 2, and level 0 stays 0.
    return pForm->GetAsText_Body_ByRecord(std::max(level - 1, 0), pForm->GetRecordIndex(this));
}

FillingType CDataBaseNode::CanFillFrom(const CNode& source)
{
    switch (source.GetNodeType()) {
    case NT_NOTE:
    case NT_DATABASE:
    case NT_FORM: return FT_FULL;
    default: return FT_NONE;
    }
}

// A note is handed to CopyNoteData to be turned into records. A form or database goes straight to
// CopyFormBaseData, which also copies the common data for a database target.
bool CDataBaseNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    if (CanFillFrom(source) == FT_NONE) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    if (source.GetNodeType() == NT_NOTE) {
        corestore::RaiseUnless(dynamic_cast<const CElement*>(&source) != nullptr, "NULL != pSrc", kFormSource);
        return CopyNoteData(source, false);
    }
    const auto* pFormBase = dynamic_cast<const CFormBase*>(&source);
    if (!pFormBase) {
        corestore::Assert("pFormBase", kFormSource, __LINE__);
        return false;
    }
    return CopyFormBaseData(*pFormBase);
}

FillingType CDBRecordNode::CanFillFrom(const CNode& source)
{
    return source.GetNodeType() == NT_FORM ? FT_FULL : FT_NONE;
}

// Both the kind and the class are tested, since the form is dereferenced right after; either
// mismatch asserts and returns false.
bool CDBRecordNode::FillFrom(const CNode& source, const CCopyingNodesOptions*)
{
    const auto* pForm = dynamic_cast<const CFormBase*>(&source);
    if (CanFillFrom(source) == FT_NONE || !pForm) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    return FillFromForm(*pForm);
}

bool CDBRecordNode::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    // A database is a CFormBase too, so the class alone does not decide; without the IsForm test
    // it would lose its caption in CopyFormData.
    if (const auto* pForm = dynamic_cast<const CFormBase*>(&source); pForm && pForm->IsForm())
        return CopyFormData(*pForm);
    return CElement::CopyNodeData(source, pOptions);
}

bool CDBRecordNode::FillFromForm(const CFormBase& form)
{
    if (!CopyNodeData(form, nullptr)) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    return true;
}

// Copies the form's common data only. The field values are not touched here, as they belong to the
// form that will hold this record.
bool CDBRecordNode::CopyFormData(const CFormBase& form)
{
    if (!CElement::CopyNodeData(form, nullptr)) {
        corestore::Assert("bRes", kFormSource, __LINE__);
        return false;
    }
    // The stored caption; a record's own SetCaption edits its form's values.
    CElement::SetCaption(std::string());
    return true;
}
