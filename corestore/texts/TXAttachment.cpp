/*
 * Keeps the attachments of an item's text: where each file lies, how it is shown, and its stream
 * form. A file inside the item's attachment folder is stored by its bare name and any other by its
 * full path; SetFilePath makes that choice and GetFilePath undoes it with the help of the parent's
 * document. CTXAttachments is an ordered list of plain pointers that searches, sorts and compares
 * them, and deletes them only when RemoveAll is told to.
 */
#include "corestore/texts/TXAttachment.h"

#include "corestore/tree/Node.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"

#include <algorithm>
#include <stdexcept>

#include <sys/stat.h>

namespace {

constexpr char kSource[] = "TXAttachment";
constexpr char kListSource[] = "TXAttachments";
// The first stream versions that carry the view size and the text position. Save and Load must
// test the same numbers, or the fields that follow are read out of place.
constexpr int kVersionViewSize = 1008;
constexpr int kVersionAbsPosition = 1009;

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The lengths are compared first, which is enough because Lower never changes a length.
    return a.size() == b.size() && CTXAttachment::Lower(a) == CTXAttachment::Lower(b);
}

// An absolute path of either family: "/x", "\x", "C:..." or "\\server".
bool IsAbsolute(const std::string& path)
{
    if (path.empty())
        return false;
    if (path[0] == '/' || path[0] == '\\')
        return true;
    return path.size() >= 2 && path[1] == ':';
}

unsigned StringDiskSize(const std::string& text)
{
    return static_cast<unsigned>(text.size()) + 4;
}

}  // namespace

// --- CTXAttachment -----------------------------------------------------------

CTXAttachment::CTXAttachment(CNode* pParent, long nObjectId, const std::string& path)
    : m_pParent(pParent), m_nObjectId(nObjectId)
{
    SetFilePath(path);
}

std::string CTXAttachment::Lower(std::string text)
{
    // Only A to Z are changed. Bytes of letters beyond ASCII stay as they are, so such letters
    // still differ by case.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string CTXAttachment::SafeFileName(const std::string& path)
{
    std::string name = FileSystem::ExtractFile(path);
    // Joined to a folder these two would name the folder itself or its parent, not a file in it.
    if (name == "." || name == "..")
        return {};
    return name;
}

std::string CTXAttachment::CopyFileInto(const std::string& folder) const
{
    const std::string from = GetFilePath();
    const std::string name = SafeFileName(from);
    std::string to = folder + "/" + name;
    struct stat st {};
    // lstat does not follow links, so a name held by a dangling symbolic link also counts as
    // taken. The name is changed until nothing has it.
    while (::lstat(to.c_str(), &st) == 0)
        to = FileSystem::IncrementFileName(to);
    if (name.empty() || fsutil::CopyFile(from, to) != 0)
        corestore::Raise("Cannot copy file to the attachment folder", nullptr, "TXAttachment", __LINE__);
    // The attachment still points at the old file; recording the new path is left to the caller.
    return to;
}

std::string CTXAttachment::MakeAttachmentFolderOf(const CNode& item)
{
    CQBX* pQBX = item.GetQBX();
    // An item without a document and one without a CSaveLoad both end as null here and raise on
    // the next line.
    std::shared_ptr<CSaveLoad> pSL = pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(&item, false) : nullptr;
    corestore::RaiseUnless(pSL != nullptr, "pSL!=NULL", "TXAttachment");
    const std::string folder = pSL->GetNodeAttachmentFolder(&item);
    FileSystem::MakePath(folder.c_str());
    return folder;
}

void CTXAttachment::SetFilePath(const std::string& path)
{
    // A path without a file name is only traced; it is stored all the same.
    if (!path.empty() && FileSystem::ExtractFile(path).empty()) {
        _brtrace_("CTXAttachment filepath error #1\n");
        _brstacktrace_();
    }
    // Stored as given first, so the early return below leaves a complete value when there is no
    // parent or document to ask.
    m_csFilePath = path;
    if (!FileSystem::IsFullPath(path) || !m_pParent || !m_pParent->GetQBX())
        return;
    std::shared_ptr<CSaveLoad> pSaveLoad = m_pParent->GetQBX()->GetSaveLoadManager().GetSaveLoad(m_pParent, true);
    // With the item's folder "/d/att", "/d/att/a.pdf" is stored as "a.pdf". The attachment then
    // follows the folder if that changes.
    if (pSaveLoad && pSaveLoad->IsInNodeAttachmentFolder(path, m_pParent))
        m_csFilePath = FileSystem::ExtractFile(path);
}

std::string CTXAttachment::GetFilePath() const
{
    if (FileSystem::IsFullPath(m_csFilePath) || !m_pParent || !m_pParent->GetQBX())
        return m_csFilePath;
    std::string folder;
    m_pParent->GetQBX()->GetSaveLoadManager().GetNodeAttachmentFolder(folder, m_pParent);
    // Without a folder the bare name is returned, so the result is not certain to be a full path.
    if (folder.empty())
        return m_csFilePath;
    return FileSystem::CreateFilePath(folder.c_str(), m_csFilePath.c_str());
}

std::string CTXAttachment::GetFileName() const
{
    if (FileSystem::IsFullPath(m_csFilePath))
        return FileSystem::ExtractFile(m_csFilePath);
    return m_csFilePath;
}

bool CTXAttachment::InAttachmentDir() const
{
    // Judged by the form of the stored path alone; the disk is not asked whether the file exists.
    return !FileSystem::IsFullPath(m_csFilePath);
}

void CTXAttachment::SetOriginalFilePath(const std::string& path)
{
    if (!path.empty() && FileSystem::ExtractFile(path).empty()) {
        _brtrace_("CTXAttachment original filepath error #1\n");
        _brstacktrace_();
    }
    m_csOriginalFilePath = path;
}

std::string CTXAttachment::GetOriginalFilePath() const
{
    // The fallback is the stored value, not GetFilePath (), so it can be a bare name.
    return m_csOriginalFilePath.empty() ? m_csFilePath : m_csOriginalFilePath;
}

bool CTXAttachment::IsSimilarTo(const CTXAttachment& other) const
{
    if (m_eType != other.m_eType || m_nAbsPosition != other.m_nAbsPosition)
        return false;
    // A size of 0 means unknown and matches anything: 0 and 500 pass, 400 and 500 do not.
    if (m_nSizeOnDisk != 0 && other.m_nSizeOnDisk != 0 && m_nSizeOnDisk != other.m_nSizeOnDisk)
        return false;
    return GetFileName() == other.GetFileName();
}

unsigned CTXAttachment::GetMemSizeEstimate(bool bIncludeItself) const
{
    return static_cast<unsigned>(m_csContentID.size() + m_csStreamName.size() + m_csFilePath.size()) +
           (bIncludeItself ? sizeof(*this) : 0);
}

unsigned CTXAttachment::GetDiskSizeEstimate() const
{
    // Texts of 4, 10 and 6 bytes give 12 + 8 + 14 + 10 = 44, to which the size of the file is
    // added.
    return 12 + StringDiskSize(m_csContentID) + StringDiskSize(m_csStreamName) + StringDiskSize(m_csFilePath) +
           m_nSizeOnDisk;
}

void CTXAttachment::Save(CQBXStreamHelper& sh) const
{
    int nVersion = sh.GetSavingStreamVersion();
    // Load reads this zero and drops it, but it has to be written to keep the fields in place. The
    // original path, the type and the size on disk are not part of the stream.
    sh << std::int32_t(0) << m_csFilePath;
    sh.WriteDirect(m_csStreamName);
    sh << static_cast<std::int32_t>(m_nObjectId) << static_cast<std::int32_t>(m_nLine)
       << static_cast<std::int32_t>(m_nColumn) << m_csContentID << m_bViewAsImage;
    if (nVersion >= kVersionViewSize) {
        sh << m_bCustomSize;
        // The two numbers follow only when the flag is set; Load decides by the same flag.
        if (m_bCustomSize)
            sh << static_cast<std::int32_t>(m_ViewSize.cx) << static_cast<std::int32_t>(m_ViewSize.cy);
    }
    if (nVersion >= kVersionAbsPosition)
        sh << static_cast<std::int32_t>(m_nAbsPosition);
}

void CTXAttachment::Load(CQBXStreamHelper& sh)
{
    if (!m_pParent)
        corestore::Assert("pParent", kSource, __LINE__);
    int nVersion = sh.GetStreamVersion();
    // The stream holds 32-bit numbers, so they are read into locals of exactly that width and then
    // assigned to the members.
    std::int32_t nReserved = 0, nObjectId = 0, nLine = 0, nColumn = 0;
    std::string path;
    sh >> nReserved >> path >> m_csStreamName >> nObjectId >> nLine >> nColumn >> m_csContentID >> m_bViewAsImage;
    m_nObjectId = nObjectId;
    m_nLine = nLine;
    m_nColumn = nColumn;
    if (nVersion >= kVersionViewSize) {
        BYTE nCustom = 0;
        sh >> nCustom;
        m_bCustomSize = nCustom != 0;
        if (m_bCustomSize) {
            std::int32_t cx = 0, cy = 0;
            sh >> cx >> cy;
            m_ViewSize = SIZE {cx, cy};
        }
    }
    // From an older stream the position is not read, and the member keeps the value it had.
    if (nVersion >= kVersionAbsPosition) {
        std::int32_t nPosition = -1;
        sh >> nPosition;
        m_nAbsPosition = nPosition;
    }
    // A relative name that climbs or names folders comes from outside.
    if (!IsAbsolute(path) && FileSystem::IsFullPath(path))
        path = SafeFileName(path);
    else if (path == "." || path == "..")
        path.clear();
    // Assigned directly rather than through SetFilePath, so no folder is looked up during loading.
    // Absolute paths arrive here unchanged.
    m_csFilePath = path;
}

// --- CTXAttachments ------------------------------------------------------------

CTXAttachment* CTXAttachments::GetAt(int nIndex) const
{
    // A negative index throws, while one past the end gives null.
    if (nIndex < 0)
        throw std::out_of_range("invalid vector<T> subscript");
    return nIndex < Count() ? m_Items[static_cast<std::size_t>(nIndex)] : nullptr;
}

int CTXAttachments::Find(const CTXAttachment* pObject) const
{
    // Compares addresses, not contents; an equal attachment at another address is not found.
    auto it = std::find(m_Items.begin(), m_Items.end(), pObject);
    return it == m_Items.end() ? -1 : static_cast<int>(it - m_Items.begin());
}

template <class F>
int CTXAttachments::FindNoCase(const std::string& text, F key) const
{
    // key picks the text to compare from an attachment. Null entries are skipped and the first
    // match wins.
    for (int i = 0; i < Count(); ++i) {
        if (m_Items[i] && EqualNoCase(key(*m_Items[i]), text))
            return i;
    }
    return -1;
}

int CTXAttachments::FindPath(const std::string& path) const
{
    return FindNoCase(path, [](const CTXAttachment& a) { return a.GetFilePath(); });
}

int CTXAttachments::FindFilename(const std::string& name) const
{
    // Uses the original path, so a file that got another name when it was copied is still found by
    // the name it came with.
    return FindNoCase(name, [](const CTXAttachment& a) { return FileSystem::ExtractFile(a.GetOriginalFilePath()); });
}

int CTXAttachments::FindOriginalPath(const std::string& path) const
{
    return FindNoCase(path, [](const CTXAttachment& a) { return a.GetOriginalFilePath(); });
}

int CTXAttachments::FindContentID(const std::string& id) const
{
    return FindNoCase(id, [](const CTXAttachment& a) { return a.GetContentID(); });
}

bool CTXAttachments::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= Count())
        return false;
    // The object is not deleted; whoever took it out of the list has to see to that.
    m_Items.erase(m_Items.begin() + nIndex);
    return true;
}

bool CTXAttachments::Remove(const CTXAttachment* pObject)
{
    // If the same pointer is in the list more than once, only the first goes.
    int nIndex = Find(pObject);
    return nIndex >= 0 && Remove(nIndex);
}

void CTXAttachments::RemoveAll(bool bDelete)
{
    if (bDelete) {
        // The list must hold each object once, or it would be deleted twice. After Append two
        // lists share the objects, so only one of them may delete.
        for (CTXAttachment* pObject : m_Items)
            delete pObject;
    }
    m_Items.clear();
}

void CTXAttachments::SortByPos()
{
    // The highest position comes first and equal positions keep their order: 5, 20, 5 becomes 20,
    // 5, 5. No entry may be null here, unlike in the searches.
    std::stable_sort(m_Items.begin(), m_Items.end(), [](const CTXAttachment* a, const CTXAttachment* b) {
        return a->GetAbsTextPosition() > b->GetAbsTextPosition();
    });
}

void CTXAttachments::Append(const CTXAttachments* pOther)
{
    // Appending a list to itself does nothing, as a vector must not insert a range of its own
    // elements.
    if (pOther && pOther != this)
        m_Items.insert(m_Items.end(), pOther->m_Items.begin(), pOther->m_Items.end());
}

bool CTXAttachments::operator==(const CTXAttachments& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        // Entries are compared pairwise, so the order counts. A null on either side makes the
        // lists unequal, even when both are null.
        if (!m_Items[i] || !other.m_Items[i] || *m_Items[i] != *other.m_Items[i])
            return false;
    }
    return true;
}

bool CTXAttachments::IsSimilarTo(const CTXAttachments& other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        if (!m_Items[i] || !other.m_Items[i] || !m_Items[i]->IsSimilarTo(*other.m_Items[i]))
            return false;
    }
    return true;
}

unsigned CTXAttachments::GetMemSizeEstimate(bool bIncludeItself) const
{
    unsigned n = bIncludeItself ? sizeof(*this) : 0;
    for (const CTXAttachment* pObject : m_Items) {
        // A null entry asserts and is left out of the sum.
        if (!pObject) {
            corestore::Assert("FALSE", kListSource, __LINE__);
            continue;
        }
        n += pObject->GetMemSizeEstimate(true);
    }
    return n;
}

unsigned CTXAttachments::GetDiskSizeEstimate() const
{
    unsigned n = 0;
    for (const CTXAttachment* pObject : m_Items) {
        if (!pObject) {
            corestore::Assert("FALSE", kListSource, __LINE__);
            continue;
        }
        n += pObject->GetDiskSizeEstimate();
    }
    return n;
}
