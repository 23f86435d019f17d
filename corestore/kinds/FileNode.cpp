/*
 * Handles the item that stands for a data file and has two records: one in the parent file, one
 * inside the file itself. Load and Save ask IsOwnRecord which of them is being handled, and swap
 * caption, background and flags so that each record keeps its own values. Two dirty marks go with
 * this: the element's own, and bit 0 of the state word, which says that the record in the parent
 * file is due. CElement's Load and Save do the streaming between the swaps.
 */
#include "corestore/kinds/FileNode.h"

#include "platform/ui/prompt.h"

#include "corestore/kinds/ItemKinds.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"

namespace {

constexpr const char* kSource = "FileNode";

CSaveLoad* RequireSaveLoad(CQBXStreamHelper& sh)
{
    CSaveLoad* p = sh.GetSaveLoad();
    corestore::RaiseUnless(p != nullptr, "p != NULL", kSource);
    return p;
}

// The flags that belong to the mounted item, not to the file.
constexpr unsigned long kItemSideFlags[] = {CFileNode::FF_APPEAR_IN_WRITE_MOVE, CFileNode::FF_AUTO_ARCHIVE,
                                            CFileNode::FF_CLOSE_ON_LOAD, CFileNode::FF_DONT_INCLUDE_TICKLERS};

// The caption, background and flag words of the item as they were before a
// record was read or written.
struct CKeptRecord {
    CCaptionInfo caption;
    int nBackground = 0;
    unsigned long dwElementFlags = 0;
    unsigned long dwFileFlags = 0;
};

}  // namespace


CFileNode::CFileNode()
{
    m_FileFlags.SetOwner(this);
}

CFileNode::CFileNode(const CQBXID& id) : CElement(id)
{
    m_FileFlags.SetOwner(this);
}

// The state word, the password and the internal element flags are not taken over, so a copy starts
// closed and with bit 0 clear. m_bInternalCopies stays false too, so Save uses the copy's own
// values until a Load fills the internal ones.
CFileNode::CFileNode(const CFileNode& other)
    : CElement(other), m_csFilePath(other.m_csFilePath), m_FileFlags(other.m_FileFlags),
      m_StoredRecord(other.m_StoredRecord), m_csFilePathWD2(other.m_csFilePathWD2),
      m_InternalFileID(other.m_InternalFileID), m_nAutoArchiveSize(other.m_nAutoArchiveSize),
      m_nAutoArchiveDeadline(other.m_nAutoArchiveDeadline), m_nAutoArchivePeriod(other.m_nAutoArchivePeriod),
      m_csArchiveLocation(other.m_csArchiveLocation), m_nLastArchiveTime(other.m_nLastArchiveTime),
      m_nReleaseIdleMethod(other.m_nReleaseIdleMethod), m_nReleaseIdleMinutes(other.m_nReleaseIdleMinutes),
      m_LastUpdate(other.m_LastUpdate), m_InternalCaption(other.m_InternalCaption),
      m_nInternalBackground(other.m_nInternalBackground), m_InternalFileFlags(other.m_InternalFileFlags)
{
    m_FileFlags.SetOwner(this);
}

bool CFileNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::FileAccepts(type, IsAndroidFile());
}

void CFileNode::SetPassword(const std::string& password)
{
    // GetPassword returns a reference to this member; passing that back in would wipe the password
    // before it is copied.
    if (&password == &m_csPassword)
        return;
    ui::ClearSecret(m_csPassword);
    m_csPassword = password;
}

void CFileNode::SetFileNotIdle()
{
    m_LastUse = COleDateTime::GetCurrentTime();
    m_LastAccess = CTime::GetCurrentTime();
    CElement::SetFileNotIdle();
}

void CFileNode::SetFilePath(const std::string& path)
{
    if (path == m_csFilePath)
        return;
    CQBX* pQBX = GetQBX();
    // Without a document, or while a file loads, the path is only stored: nothing is marked dirty
    // and nobody is notified.
    if (!pQBX || pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING)) {
        m_csFilePath = path;
        return;
    }
    m_csFilePath = path;
    SetDirty(true, true, true);
    NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(47));
}

bool CFileNode::SetFileReadOnly(bool b)
{
    if (IsFileReadOnly() == b)
        return false;
    SetState(0x2, b);
    NotifyPropertyChanged(static_cast<ELEM_PROPERTY>(56));
    return true;
}

bool CFileNode::SetFileOpenReadOnly(bool b)
{
    // The result of this call is ignored, since bit 3 must be set even when the item was already
    // read-only. An open item with state 0x4 goes to 0xE; false clears both bits again.
    SetFileReadOnly(b);
    SetState(0x8, b);
    return true;
}

void CFileNode::SetShared(bool b)
{
    SetFileFlagAndCopy(FF_SHARED, b);
}

bool CFileNode::IsOwnRecord(const CSaveLoad* pSaveLoad) const
{
    return pSaveLoad && pSaveLoad->GetNode() == this && pSaveLoad->IsFile() && !pSaveLoad->IsMerge();
}

void CFileNode::SetDirty(bool bDirty, bool bUpdateTimes, bool bRecordChanged)
{
    CElement::SetDirty(bDirty, bUpdateTimes, bRecordChanged);
    // Clearing the element's mark leaves bit 0 alone, as the record in the parent file may still
    // be due.
    if (bDirty && bRecordChanged)
        SetFileDirty(true);
}

bool CFileNode::ShouldSaveChildren(const CSaveLoad* pSaveLoad) const
{
    return pSaveLoad && pSaveLoad->GetNode() == this;
}

void CFileNode::Load(CQBXStreamHelper& sh, bool bDelayContent)
{
    const bool bOwn = IsOwnRecord(RequireSaveLoad(sh));
    // Taken before the stream overwrites them; needed to give the mounted item its values back.
    const CKeptRecord kept {GetCaptionInfo(), GetBackgroundIndex(), GetElementFlagsDWORD(), m_FileFlags.GetFlags()};

    CElement::Load(sh, bOwn ? false : bDelayContent);

    // These copies must be taken before the kept values return, while the item still holds what
    // the stream said.
    m_InternalCaption = GetCaptionInfo();
    m_nInternalBackground = GetBackgroundIndex();
    m_InternalElementFlags = GetElementFlagsDWORD();
    m_InternalFileFlags = m_FileFlags.GetFlags();
    m_bInternalCopies = true;

    const bool bDocumentRoot = GetNodeType() == NT_ROOT || (GetQBX() && GetQBX()->GetRootElement() == this);
    // A document's root is not mounted in another file, so it keeps what was read.
    if (bOwn && !bDocumentRoot) {
        CHoldReports hold(m_FileFlags);
        SetStoredCommonData(kept.caption, kept.nBackground, kept.dwElementFlags);
        CFileNodeFlags keptFlags;
        keptFlags = kept.dwFileFlags;
        // Only these four flags return to their earlier state; the rest follow the file. If
        // auto-archive was on before and the file has it off but is encrypted, the item ends with
        // both on.
        for (unsigned long flag : kItemSideFlags) {
            if (keptFlags.IsFlagOn(flag) != m_FileFlags.IsFlagOn(flag))
                SetFileFlag(flag, keptFlags.IsFlagOn(flag));
        }
    }
    if (bOwn)
        SetFileDirty(false);
}

void CFileNode::Save(CQBXStreamHelper& sh, bool bForce)
{
    const bool bOwn = IsOwnRecord(RequireSaveLoad(sh));
    const CKeptRecord kept {GetCaptionInfo(), GetBackgroundIndex(), GetElementFlagsDWORD(), m_FileFlags.GetFlags()};
    const bool bWasDirtyInParent = IsFileDirty();
    const bool bWasDirty = IsDirty();
    SetFileDirty(false);

    const bool bDocumentRoot = GetNodeType() == NT_ROOT || (GetQBX() && GetQBX()->GetRootElement() == this);
    if (bOwn && !bDocumentRoot && m_bInternalCopies) {
        CHoldReports hold(m_FileFlags);
        SetStoredCommonData(m_InternalCaption, m_nInternalBackground, m_InternalElementFlags.GetFlags());
        m_FileFlags = m_InternalFileFlags.GetFlags();
    }
    // The element is given the mark that belongs to the record being written. CElement's method is
    // called directly because the override would set bit 0 again.
    CElement::SetDirty(bOwn ? bWasDirty : bWasDirtyInParent, false, true);
    auto putBack = [&]() {
        CHoldReports hold(m_FileFlags);
        SetStoredCommonData(kept.caption, kept.nBackground, kept.dwElementFlags);
        m_FileFlags = kept.dwFileFlags;
    };
    try {
        CElement::Save(sh, bForce);
    } catch (...) {
        // After a failure the values and both dirty marks are as before the call, so the item
        // still counts as unsaved.
        putBack();
        CElement::SetDirty(bWasDirty, false, true);
        SetFileDirty(bWasDirtyInParent);
        throw;
    }
    putBack();
    // Writing the own file settles the element's mark but not the parent's record, so bit 0 comes
    // back. Writing the parent's record does the reverse: bit 0 is not restored, the element's
    // mark is.
    if (bOwn) {
        CElement::SetDirty(false, false, true);
        SetFileDirty(bWasDirtyInParent);
    } else {
        CElement::SetDirty(bWasDirty, false, true);
    }
}

void CFileNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    // The order and version limits must match LoadCommonExtraData. A stream of version 1010 gets
    // the WD2 path but neither the relative path nor the last update. The casts fix the stored
    // width of int and long.
    const int v = sh.GetStreamVersion();
    sh.WriteDirect(m_csFilePath);
    if (v >= 1007)
        sh.WriteDirect(m_csFilePathWD2);
    if (v >= 1012)
        sh.WriteDirect(m_csRelativePath);
    sh << static_cast<std::uint32_t>(m_FileFlags.GetFlags()) << static_cast<std::int32_t>(m_nAutoArchiveSize)
       << static_cast<std::int32_t>(m_nAutoArchiveDeadline) << static_cast<std::int32_t>(m_nAutoArchivePeriod);
    sh.WriteDirect(m_csArchiveLocation);
    sh << static_cast<std::int32_t>(m_nLastArchiveTime);
    // Holds a place in the sequence; loading reads a text here and drops it.
    sh.WriteDirect(std::string());
    sh << m_nReleaseIdleMethod << static_cast<std::int32_t>(m_nReleaseIdleMinutes);
    if (v >= 1024)
        sh << m_LastUpdate;
}

void CFileNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    CSaveLoad* p = RequireSaveLoad(sh);
    const int v = sh.GetStreamVersion();
    // Path and relative path are read into locals, since they must be taken off the stream even
    // when they are not used.
    std::string path, relative, reserved;
    sh >> path;
    if (v >= 1007)
        sh >> m_csFilePathWD2;
    if (v >= 1012)
        sh >> relative;
    std::uint32_t dwFlags = 0;
    std::int32_t nSize = 0, nDeadline = 0, nPeriod = 0, nLastArchive = 0, nMinutes = 0;
    sh >> dwFlags >> nSize >> nDeadline >> nPeriod;
    sh >> m_csArchiveLocation;
    sh >> nLastArchive >> reserved >> m_nReleaseIdleMethod >> nMinutes;
    if (v >= 1024)
        sh >> m_LastUpdate;
    m_FileFlags = dwFlags;
    m_nAutoArchiveSize = nSize;
    m_nAutoArchiveDeadline = nDeadline;
    m_nAutoArchivePeriod = nPeriod;
    m_nLastArchiveTime = nLastArchive;
    m_nReleaseIdleMinutes = nMinutes;
    // A record from the item's own file does not replace the paths under which the item is
    // mounted; only a record from elsewhere sets them.
    if (p->GetNode() != this) {
        if (IsOpen())
            corestore::Assert("!IsOpen()", kSource, __LINE__);
        SetFilePath(path);
        m_csRelativePath = relative;
    }
}
