/*
 * Reads and writes attachment records in an archive whose version decides the layout, and converts
 * file attachments to and from the embedded objects of the current note. A file attachment holds
 * its content in one memory stream, filled from the archive, from given bytes or, on first
 * request, from a linked file. On the way out that content goes to a temporary disk file whose
 * path is handed to the text object. The file is removed with the attachment, so the attachment
 * must outlive the use of the path. Carried items become nodes of the tree instead.
 */
#include "components/converter/elements/Attachments.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/FileData.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileAttachment.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/NodeCollection.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CAttachment, CContainedInStg, 0)
QBX_IMPLEMENT_SERIAL(CFileAttachment, CAttachment, 0)
QBX_IMPLEMENT_SERIAL(CElemAttachment, CAttachment, 0)
QBX_IMPLEMENT_SERIAL(COleAttachment, CAttachment, 0)

namespace {

constexpr DWORD kFlagKind = 0x0F;
constexpr DWORD kFlagViewAsImage = 1u << 4;
constexpr DWORD kFlagSizeFollows = 1u << 5;

// A new stream on global memory that frees it on release.
IStream* NewMemoryStream()
{
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr)) {
        _brtrace_("CreateStream: Cannot create stream. Error 0x%XL\n", static_cast<unsigned>(hr));
        return nullptr;
    }
    return stream;
}

// Replaces the whole content. The size is set first so that shorter data leaves no tail of longer
// data behind. The position ends after the last byte, so a reader must rewind, as GetStream does.
// The count must fit in 32 bits because Write takes a ULONG; a count of 0 succeeds without
// touching data, which may then be null.
bool WriteStream(IStream* stream, const BYTE* data, std::size_t count)
{
    ULARGE_INTEGER size{};
    size.QuadPart = count;
    if (FAILED(stream->SetSize(size)))
        return false;
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG written = 0;
    return count == 0 || (SUCCEEDED(stream->Write(data, static_cast<ULONG>(count), &written)) && written == count);
}

bool ReadFileBytes(const std::string& path, std::vector<BYTE>& bytes)
{
    // The streams of an old file count their bytes in 32 bits.
    std::string read;
    if (fsutil::ReadFile(path, &read, std::numeric_limits<std::uint32_t>::max()) != 0)
        return false;
    bytes.assign(read.begin(), read.end());
    return true;
}

// Creates the file only when no file is there (0600), whole or not at all.
bool WriteNewFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    return fsutil::WriteNewFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) ==
           0;
}

// Gives an empty string when no conversion parameters or root are set or the path has no slash,
// and ResolveLinkedPath then refuses the link.
std::string FolderOfOldFile()
{
    CConverterParameters* params = GetConverterParametersRaw();
    if (!params || !params->OldRoot)
        return {};
    const std::string& path = params->OldRoot->GetPath();
    std::size_t slash = path.find_last_of('/');
    // A slash at position 0 is kept: /a.dat gives /, while /home/docs/a.dat gives /home/docs.
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

}  // namespace

// ---- CAttachment -------------------------------------------------------------------

void CAttachment::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CAttachment::Serialize");
    CContainedInStg::Serialize(ar);
    SerializeRaw(ar);
    QBX_CONVLOG("Finished CAttachment::Serialize");
}

// Kept apart from Serialize so that COleAttachment can call it after its own object record.
void CAttachment::SerializeRaw(CArchive& ar)
{
    QBX_CONVLOG("Starting CAttachment::SerializeRaw");
    if (ar.IsStoring()) {
        ar << m_ViewSize.cx << m_ViewSize.cy << m_nTextPosition << static_cast<DWORD>(m_bViewSizeValid ? 1 : 0);
    } else {
        ar >> m_ViewSize.cx >> m_ViewSize.cy >> m_nTextPosition;
        // Cleared before the version test, since an archive below 54 holds no flag; ConvertOut
        // then passes on no view size.
        m_bViewSizeValid = false;
        if (CElementData::GetVersion(ar) >= 54) {
            DWORD flag = 0;
            ar >> flag;
            m_bViewSizeValid = (flag & 1) != 0;
        }
    }
    QBX_CONVLOG("Finished CAttachment::SerializeRaw");
}

bool CAttachment::CopyFrom(const CAttachment* pAttach)
{
    QBX_ASSERT(nullptr != pAttach);
    if (!pAttach)
        return false;
    m_ViewSize = pAttach->m_ViewSize;
    m_nTextPosition = pAttach->m_nTextPosition;
    m_bViewSizeValid = pAttach->m_bViewSizeValid;
    return true;
}

// ---- CTempFileAttachment -------------------------------------------------------------

CTempFileAttachment::CTempFileAttachment(const std::string& path, CFileAttachment* pAttach) : m_pAttach(pAttach)
{
    QBX_ASSERT(nullptr != pAttach);
    // From here on this object owns the disk file at path and removes it in its destructor, so the
    // file must belong to the attachment alone.
    SetPath(path.c_str());
}

CTempFileAttachment::~CTempFileAttachment()
{
    if (!GetPath().empty())
        fsutil::GetFileSystem().Remove(GetPath());
}

// ---- CFileAttachment -----------------------------------------------------------------

CFileAttachment::CFileAttachment() : m_pCollection(std::make_unique<CCollectionData>()) {}

CFileAttachment::CFileAttachment(CContainer* pContainer)
    : CAttachment(pContainer), m_pCollection(std::make_unique<CCollectionData>())
{
}

CFileAttachment::~CFileAttachment()
{
    ReleaseStream();
}

void CFileAttachment::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CFileAttachment::Serialize");
    const int v = CElementData::GetVersion(ar);
    if (ar.IsStoring()) {
        // The linked path comes before the attachment's record because StoreStorage and
        // LoadStorage test it to decide whether a content blob belongs in that record.
        ar << m_strLinkedPath;
        CAttachment::Serialize(ar);
        ar << m_strDisplayName << m_strFileName;
        DWORD flags = static_cast<DWORD>(m_nKind) & kFlagKind;
        if (m_bViewAsImage)
            flags |= kFlagViewAsImage;
        ar << flags << static_cast<DWORD>(0);
        m_pCollection->Serialize(ar);
        ar << m_strContentID;
    } else {
        m_strLinkedPath.clear();
        if (v >= 80)
            ar >> m_strLinkedPath;
        CAttachment::Serialize(ar);
        ar >> m_strDisplayName >> m_strFileName;
        DWORD flags = 0;
        ar >> flags;
        if (v < 66) {
            m_nKind = static_cast<int>(flags);
            flags = 0;
        } else {
            m_nKind = static_cast<int>(flags & kFlagKind);
            m_bViewAsImage = (flags & kFlagViewAsImage) != 0;
        }
        DWORD skipped = 0;
        ar >> skipped;
        // Read byte by byte, so no buffer is sized from a count found in the file.
        for (DWORD i = 0; i < skipped; ++i) {
            BYTE b = 0;
            ar >> b;
        }
        if (v >= 74)
            m_pCollection->Serialize(ar);
        m_strContentID.clear();
        if (v >= 82)
            ar >> m_strContentID;
        if (v >= 88 && (flags & kFlagSizeFollows)) {
            // Read for the record's sake; not used.
            POINT size{};
            SerializeCompactPoint(ar, size);
        }
    }
    QBX_CONVLOG("Finished CFileAttachment::Serialize");
}

// A linked attachment is stored as its path alone, even when GetStream has already loaded the
// file's bytes.
DWORD CFileAttachment::StoreStorage(CArchive& ar)
{
    if (!m_strLinkedPath.empty())
        return 0;
    SaveStreamToArchive(ar, m_lpStm);
    return 0;
}

// Uses the same test as StoreStorage, so m_strLinkedPath must have been read by now. The held
// stream is released first because the load overwrites the pointer.
DWORD CFileAttachment::LoadStorage(CArchive& ar)
{
    if (!m_strLinkedPath.empty())
        return 0;
    ReleaseStream();
    DWORD count = LoadStreamFromArchive(ar, &m_lpStm);
    SetObjectSize(count);
    return count;
}

// A relative link is joined to the old file's folder: with /home/docs, pics/a.png becomes
// /home/docs/pics/a.png. An absolute link is taken as it is. Both go through the folder test after
// this step, and resolved is written on success only.
bool CFileAttachment::ResolveLinkedPath(const std::string& linked, std::string& resolved)
{
    const std::string folder = FolderOfOldFile();
    if (linked.empty() || folder.empty())
        return false;
    std::string path = linked;
    if (path[0] != '/')
        path = folder + "/" + path;
    if (!::CFileAttachment::IsFileInsideFolder(path, folder))
        return false;
    resolved = path;
    return true;
}

// The first successful load of a linked file is kept and later calls reuse the stream. A link that
// is refused or cannot be read leaves m_lpStm null, so the next call tries again, unless bCreate
// puts an empty stream in its place.
IStream* CFileAttachment::GetStream(bool bCreate)
{
    if (!m_lpStm && !m_strLinkedPath.empty()) {
        std::string path;
        std::vector<BYTE> bytes;
        if (!ResolveLinkedPath(m_strLinkedPath, path)) {
            QBX_CONVLOG("Linked file outside the old file's folder, not read: " << m_strLinkedPath);
        } else if (ReadFileBytes(path, bytes)) {
            m_lpStm = NewMemoryStream();
            if (m_lpStm && !WriteStream(m_lpStm, bytes.data(), bytes.size()))
                ReleaseStream();
            else if (m_lpStm)
                SetObjectSize(static_cast<DWORD>(bytes.size()));
        }
    }
    if (!m_lpStm && bCreate) {
        m_lpStm = NewMemoryStream();
        QBX_ASSERT(m_lpStm);
    }
    if (m_lpStm) {
        // Writing and reading leave the position after the last byte, so each request starts again
        // at the beginning.
        LARGE_INTEGER zero{};
        m_lpStm->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    return m_lpStm;
}

// Takes over the caller's reference without an AddRef, so the caller must not release it. The
// object size is left unchanged.
void CFileAttachment::SetStream(IStream* pStream)
{
    QBX_ASSERT(m_lpStm == nullptr);
    ReleaseStream();
    m_lpStm = pStream;
}

void CFileAttachment::ReleaseStream()
{
    if (m_lpStm) {
        m_lpStm->Release();
        m_lpStm = nullptr;
    }
}

// Loads a linked file if need be, through GetStream. The size comes from Stat, and a read that
// fails or falls short gives an empty vector rather than a part of the content.
std::vector<BYTE> CFileAttachment::GetBytes()
{
    std::vector<BYTE> bytes;
    IStream* stream = GetStream(false);
    if (!stream)
        return bytes;
    STATSTG stat;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return bytes;
    bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (!bytes.empty() && (FAILED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) ||
                           read != bytes.size()))
        bytes.clear();
    return bytes;
}

void CFileAttachment::SetFileName(const std::string& path)
{
    // m_strFileName keeps the spelling of the path; only the display name is changed. REPORT.TXT
    // is shown as Report.txt, while README.md has small letters and stays.
    m_strFileName = FileSystem::ExtractFile(path);
    m_strDisplayName = m_strFileName;
    bool hasSmall = false;
    for (char c : m_strDisplayName)
        hasSmall = hasSmall || std::islower(static_cast<unsigned char>(c));
    if (!m_strDisplayName.empty() && !hasSmall) {
        for (char& c : m_strDisplayName)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_strDisplayName[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_strDisplayName[0])));
    }
    // The temporary file was named after the old name; without it the next SaveToTempFile writes a
    // new one.
    m_pTempFile.reset();
}

// The path gives the names in both cases, but is opened only when pData is null, and count is then
// ignored. The names are set first, so they have changed even if the load then fails.
bool CFileAttachment::LoadFromFile(const std::string& path, const BYTE* pData, std::size_t count)
{
    QBX_ASSERT(nullptr == m_lpStm);
    SetFileName(path);
    std::vector<BYTE> bytes;
    if (!pData) {
        if (!ReadFileBytes(path, bytes)) {
            _brtrace_("err opening attach: %#x\n", static_cast<unsigned>(errno));
            return false;
        }
        pData = bytes.data();
        count = bytes.size();
    }
    if (!m_lpStm)
        m_lpStm = NewMemoryStream();
    if (!m_lpStm) {
        QBX_ASSERT(FALSE);
        return false;
    }
    // The object size is a DWORD, so content above 4294967295 bytes is refused. A failed write
    // drops the stream so that no partial content remains.
    if (count > 0xFFFFFFFFu || !WriteStream(m_lpStm, pData, count)) {
        _brtrace_("err copying to mem stream for attach: %#x\n", static_cast<unsigned>(errno));
        ReleaseStream();
        return false;
    }
    SetObjectSize(static_cast<DWORD>(count));
    m_nKind = 1;
    return true;
}

std::string CFileAttachment::MakeValidFileName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        unsigned char u = static_cast<unsigned char>(c);
        // strchr also finds the terminating zero, so a zero byte in the name is dropped too. Bytes
        // from 128 up are kept. The name a:b/c?.txt becomes abc.txt.
        if ((u >= 1 && u <= 31) || std::strchr("\\/:*?\"<>|", c) != nullptr)
            continue;
        out += c;
    }
    return out;
}

bool CFileAttachment::SaveToTempFile()
{
    if (m_pTempFile && FileExists(m_pTempFile->GetPath().c_str()))
        return true;
    m_pTempFile.reset();
    std::string name = FileSystem::ExtractFile(MakeValidFileName(m_strFileName));
    if (name.empty() || name == "." || name == "..")
        name = "attachment.dat";
    // A file of that name in the folder is left alone: a new name is taken.
    std::string path = name;
    MakeTempFilePath(path);
    // A linked file that may not or cannot be read gives no content.
    IStream* stream = GetStream(m_strLinkedPath.empty());
    if (!stream)
        return false;
    if (!WriteNewFile(path, GetBytes()))
        return false;
    // Made only after the write succeeded: its destructor removes the file at path, which must be
    // one this attachment created.
    m_pTempFile = std::make_unique<CTempFileAttachment>(path, this);
    return true;
}

// The path stays good while m_pTempFile lives, at the longest until SetFileName gives a new name
// or the attachment is destroyed.
bool CFileAttachment::GetFilePath(std::string& path)
{
    if (!SaveToTempFile() || !m_pTempFile)
        return false;
    path = m_pTempFile->GetPath();
    return true;
}

HRESULT CFileAttachment::SaveToFile(const std::string& path)
{
    if (!GetStream(true))
        return E_FAIL;
    fsutil::GetFileSystem().Remove(path);
    return WriteNewFile(path, GetBytes()) ? S_OK : E_FAIL;
}

bool CFileAttachment::CopyFrom(const CAttachment* pAttach)
{
    QBX_ASSERT(nullptr != pAttach);
    // The const is cast away because GetStream may load the source's linked file and moves its
    // stream position. For a null pointer or another kind of attachment the cast gives null, and
    // the copy fails.
    auto* pOther = const_cast<CFileAttachment*>(dynamic_cast<const CFileAttachment*>(pAttach));
    if (!pOther || !CAttachment::CopyFrom(pAttach))
        return false;
    QBX_ASSERT(nullptr == m_lpStm);
    if (!pOther->GetStream(true))
        return false;
    m_nKind = pOther->m_nKind;
    m_bViewAsImage = pOther->m_bViewAsImage;
    m_strDisplayName = pOther->m_strDisplayName;
    m_strFileName = pOther->m_strFileName;
    m_strContentID = pOther->m_strContentID;
    m_strLinkedPath = pOther->m_strLinkedPath;
    const std::vector<BYTE> bytes = pOther->GetBytes();
    ReleaseStream();
    m_lpStm = NewMemoryStream();
    if (!m_lpStm || !WriteStream(m_lpStm, bytes.data(), bytes.size())) {
        ReleaseStream();
        return false;
    }
    SetObjectSize(static_cast<DWORD>(bytes.size()));
    return true;
}

HRESULT CFileAttachment::ConvertOut(CTXAttachment& object)
{
    QBX_CONVLOG("Starting CFileAttachment::ConvertOut");
    std::string path;
    if (!GetFilePath(path)) {
        QBX_CONVLOG("Failed CFileAttachment::ConvertOut");
        return E_FAIL;
    }
    object.SetFilePath(path);
    object.SetOriginalFilePath(m_strDisplayName);
    object.SetContentID(m_strContentID);
    // ConvertAttachmentsOut replaces this with the real number once the conversion has succeeded.
    object.SetObjectId(-1);
    object.SetTextPosition(m_nTextPosition, -1);
    object.SetViewAsImage(m_bViewAsImage);
    if (IsShowAsPicture() && m_bViewSizeValid)
        object.SetViewSize(m_ViewSize);
    QBX_CONVLOG("Finished CFileAttachment::ConvertOut");
    return S_OK;
}

bool CFileAttachment::ConvertIn(const CTXAttachment& object)
{
    QBX_CONVLOG("CFileAttachment::ConvertIn");
    m_nKind = 1;
    m_nTextPosition = object.GetAbsTextPosition();
    // Must run before the lines below: it sets both names from the disk path, and the original
    // name then replaces the display name alone. With x1.dat on disk and Plan.pdf as the original,
    // the file name is x1.dat and the display name Plan.pdf.
    bool bOk = LoadFromFile(object.GetFilePath(), nullptr, 0);
    if (bOk) {
        // The name it was attached under, when the text knows it.
        const std::string original = object.GetOriginalFilePath();
        if (!original.empty())
            m_strDisplayName = FileSystem::ExtractFile(original);
        m_strContentID = object.GetContentID();
        m_bViewAsImage = object.GetViewAsImage();
    }
    QBX_CONVLOG("CFileAttachment::ConvertIn End");
    return bOk;
}

// ---- CElemAttachment -----------------------------------------------------------------

CElemAttachment::CElemAttachment() = default;
CElemAttachment::~CElemAttachment() = default;

DWORD CElemAttachment::StoreStorage(CArchive& ar)
{
    QBX_ASSERT(nullptr != m_pElem);
    ar.WriteObject(m_pElem.get());
    return 0;
}

DWORD CElemAttachment::LoadStorage(CArchive& ar)
{
    QBX_ASSERT(nullptr == m_pElem);
    std::unique_ptr<CObject> object = ar.ReadOwnedObject(RUNTIME_CLASS(CElementData));
    m_pElem.reset(static_cast<CElementData*>(object.release()));
    QBX_ASSERT(nullptr != m_pElem);
    return 0;
}

// ---- COleAttachment ------------------------------------------------------------------

void COleAttachment::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COleAttachment::Serialize");
    // CAttachment::Serialize is not called here, because the OLE object's own record takes the
    // place of the stored content, ahead of the view fields.
    CContained::Serialize(ar);
    COldOleObject::Serialize(ar);
    SerializeRaw(ar);
    QBX_CONVLOG("Finished COleAttachment::Serialize");
}

// ---- Lists and the note's conversion ------------------------------------------------------

std::size_t CAttachmentList::ConvertIn(const std::vector<const CTXAttachment*>& objects)
{
    QBX_CONVLOG("CAttachmentList::ConvertIn");
    std::size_t left = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Indexes 0 to 98 are converted. With 120 objects the loop stops at index 99 and reports
        // 120 - 99 = 21.
        if (i >= kMaxNoteAttachments) {
            // No attachment command could name it.
            left = objects.size() - kMaxNoteAttachments;
            QBX_CONVLOG("Embedded objects past " << kMaxNoteAttachments << " not exported: " << left);
            break;
        }
        if (!objects[i]) {
            QBX_ASSERT(objects[i]);
            continue;
        }
        auto attachment = std::make_unique<CFileAttachment>();
        if (attachment->ConvertIn(*objects[i])) {
            // Numbered by position, not by success: if the second of three objects cannot be read,
            // the IDs are 1 and 3. The returned number does not count such gaps.
            attachment->m_dwID = static_cast<DWORD>(i + 1);
            Add(attachment.release());
        }
    }
    QBX_CONVLOG("CAttachmentList::ConvertIn Ok");
    return left;
}

namespace {

// A new "Attachments" topic under the note, or under its parent when the
// note holds no children; null without either.
CElement* GetAttachmentsTopic(CQBX& doc, CElement& note)
{
    CNode* pReceiver = note.IsExpandable() ? static_cast<CNode*>(&note) : note.GetParent();
    if (!pReceiver)
        return nullptr;
    QBX_ASSERT(pReceiver->IsExpandable());
    auto* pTopic = dynamic_cast<CElement*>(doc.CreateNode(NT_TOPIC, false));
    if (!pTopic)
        return nullptr;
    pTopic->SetCaption("Attachments");
    pReceiver->GetChildren(pReceiver->ChildrenCollectionIdxByDefault()).Add(pTopic);
    return pTopic;
}

// An attachment without an item, or a note with nowhere to put the topic, counts as success. The
// topic is in the tree before the item is made and stays there when the item fails.
HRESULT ConvertElemAttachment(CQBX& doc, CElement& note, CElemAttachment& attachment)
{
    CElementData* pOld = attachment.m_pElem.get();
    if (!pOld)
        return S_OK;
    CElement* pParent = GetAttachmentsTopic(doc, note);
    if (!pParent) {
        QBX_ASSERT(pParent);
        return S_OK;
    }
    CElement* pItem = nullptr;
    HRESULT hr = pOld->CreateCurrentElement(doc, pItem);
    if (FAILED(hr))
        return hr;
    if (!pItem) {
        QBX_ASSERT(pItem);
        return S_OK;
    }
    CNodeCollection& children = pParent->GetChildren(pParent->ChildrenCollectionIdxByDefault());
    children.Add(pItem);
    hr = pOld->ConvertOut(doc, pItem);
    if (FAILED(hr)) {
        children.RemoveItem(pItem);
        GetConverterParameters().ConvertMgr.AddFault(pOld, 2);
    }
    return hr;
}

}  // namespace

// A failing attachment is logged and skipped, so the result is S_OK whatever happens to the single
// ones.
HRESULT ConvertAttachmentsOut(CQBX& doc, CElement& note, CMsgData& data, const std::vector<CAttachment*>& attachments)
{
    QBX_CONVLOG("Started CAttachments::ConvertOut");
    QBX_CONVLOG("Number of attachments is " << attachments.size());
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        QBX_CONVLOG("Converting attachment #" << i);
        CAttachment* pAttachment = attachments[i];
        if (!pAttachment) {
            QBX_ASSERT(pAttachment);
            continue;
        }
        QBX_CONVLOG("Atype:" << pAttachment->GetTypeNumber());
        if (CFileAttachment* pFile = pAttachment->GetFileAttachment()) {
            QBX_CONVLOG("File attachment...");
            auto object = std::make_unique<CTXFileAttachment>(&note);
            if (FAILED(pFile->ConvertOut(*object))) {
                QBX_CONVLOG("File attachment import failed!");
                continue;
            }
            QBX_CONVLOG("File attachment import OK");
            object->SetObjectId(data.GetNextAttID());
            data.GetAttachments().Add(object.release());
        } else if (auto* pElem = dynamic_cast<CElemAttachment*>(pAttachment)) {
            QBX_CONVLOG("Element attachment...");
            if (SUCCEEDED(ConvertElemAttachment(doc, note, *pElem)))
                QBX_CONVLOG("Element attachment import OK");
            else
                QBX_CONVLOG("Element attachment import Failed!");
        } else if (dynamic_cast<COleAttachment*>(pAttachment)) {
            QBX_CONVLOG("OLE attachment - import not implemented");
        } else {
            QBX_CONVLOG("Unknown attachment type!");
            QBX_ASSERT(FALSE);
        }
    }
    QBX_CONVLOG("Finished CAttachments::ConvertOut");
    return S_OK;
}

}  // namespace old_qb
