#include "corestore/FileNode.h"

#include "corestore/ItemKinds.h"

CFileNode::CFileNode()
{
    m_FileFlags.SetOwner(this);
}

CFileNode::CFileNode(const CFileNode& other)
    : CElement(other), m_csFilePath(other.m_csFilePath), m_FileFlags(other.m_FileFlags),
      m_StoredRecord(other.m_StoredRecord)
{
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
