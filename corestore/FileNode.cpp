/*
 * Sets up and copies data-file items, answers which kinds of item they accept as children, and
 * notes the time of their last use. The flags object refers back to its item, so both constructors
 * tell it who the owner is.
 */
#include "corestore/FileNode.h"

#include "corestore/ItemKinds.h"

CFileNode::CFileNode()
{
    m_FileFlags.SetOwner(this);
}

// Members are copied by name: one added to the class and left out here starts at its default in
// the copy.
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
    // The flags came from the other item, so they are bound to this one, whatever the copying
    // brought along.
    m_FileFlags.SetOwner(this);
}

bool CFileNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::FileAccepts(type, IsAndroidFile());
}

void CFileNode::SetFileNotIdle()
{
    m_LastUse = COleDateTime::GetCurrentTime();
    CElement::SetFileNotIdle();
}
