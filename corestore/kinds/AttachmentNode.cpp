/*
 * Presents one file as an item of the tree: m_File does the work on the file, and CElement adds
 * what belongs to the item. The bytes come on demand, so methods that need them load the item
 * first, while the display name and disk name arrive with the common extra data and can be read
 * without that. Loading mirrors saving step by step, and the two have to stay in the same order.
 */
#include "corestore/kinds/AttachmentNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "wintools/TextHelpers.h"

// m_File is built with this node and filled afterwards, so it is tied to the copy rather than to
// the source.
CAttachmentNode::CAttachmentNode(const CAttachmentNode& other) : CElement(other), m_File(this)
{
    other.MakeSureLoaded_Const();
    m_File.Create(other.m_File);
}

bool CAttachmentNode::Create(const std::string& path)
{
    MakeSureLoaded();
    return m_File.Create(path);
}

CFileAttachment* CAttachmentNode::GetAttachment()
{
    // The pointer leads into this node and must not be kept longer than the node.
    MakeSureLoaded();
    return &m_File;
}

const CFileAttachment* CAttachmentNode::GetAttachment() const
{
    MakeSureLoaded_Const();
    return &m_File;
}

void CAttachmentNode::SetStoredNames(const std::string& displayName, const std::string& diskName,
                                     const std::string& fileName)
{
    m_File.SetStoredNames(displayName, diskName, fileName);
}

const std::vector<BYTE>& CAttachmentNode::GetBytes() const
{
    MakeSureLoaded_Const();
    return m_File.GetBytes();
}

int CAttachmentNode::SaveAs(const std::string& path) const
{
    MakeSureLoaded_Const();
    return m_File.SaveAs(path);
}

bool CAttachmentNode::ExecuteShellOpen()
{
    MakeSureLoaded();
    m_File.ExecuteShellOpen();
    return true;
}

std::string CAttachmentNode::GetNotEmptyCaption() const
{
    if (!GetCaption().empty())
        return GetCaption();
    if (!GetDisplayName().empty())
        return GetDisplayName();
    return CElement::GetNotEmptyCaption();
}

bool CAttachmentNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    // An item of another class gives a null pointer here and so counts as different.
    const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pOther);
    return pAttachment && m_File.IsDataEqual(pAttachment->m_File);
}

bool CAttachmentNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    // The null test stands before the size comparison, which calls through pOther.
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict) || !pOther || GetDiskSizeEstimate() != pOther->GetDiskSizeEstimate())
        return false;
    const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pOther);
    return pAttachment && m_File.IsSimilarTo(pAttachment->m_File);
}

unsigned CAttachmentNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_File.GetMemSizeEstimate(false);
}

unsigned CAttachmentNode::GetDiskSizeEstimateV() const
{
    // Counts the two names that SaveCommonExtraData writes.
    return CElement::GetDiskSizeEstimateV() + GetStringDiskSizeEstimate(GetDisplayName()) +
           GetStringDiskSizeEstimate(GetDiskFileName());
}

unsigned CAttachmentNode::GetContentDiskSize() const
{
    // An item that is not loaded adds nothing for its file; asking for the size does not load it.
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_File.GetDiskSizeEstimate() : 0);
}

void CAttachmentNode::FreeContent()
{
    CElement::FreeContent();
    m_File.Free();
}

void CAttachmentNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << GetDisplayName() << GetDiskFileName();
}

void CAttachmentNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::string name, disk;
    // Display name first, then disk name, as they were written; both are texts, so a swap would go
    // unnoticed.
    sh >> name >> disk;
    m_File.SetLoadedNames(name, disk);
}

void CAttachmentNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    m_File.Save(sh);
}

void CAttachmentNode::LoadContent(CQBXStreamHelper& sh)
{
    // The element's part comes first in the stream; the file would otherwise read the element's
    // bytes as its own.
    CElement::LoadContent(sh);
    m_File.Load(sh);
}
