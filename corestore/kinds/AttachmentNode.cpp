#include "corestore/kinds/AttachmentNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "wintools/TextHelpers.h"

#include <cctype>
#include <limits>

namespace {

constexpr char kSource[] = "AttachmentNode";

// The name shown for a file name written in capitals only: a capital first,
// small letters after (ASCII letters; others are kept).
std::string ShownName(const std::string& name)
{
    bool bSmall = false;
    for (unsigned char c : name)
        bSmall = bSmall || (c >= 'a' && c <= 'z');
    if (bSmall || name.empty())
        return name;
    std::string shown = name;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] >= 'A' && shown[i] <= 'Z')
            shown[i] = static_cast<char>(shown[i] - 'A' + 'a');
    }
    return shown;
}

}  // namespace

CAttachmentNode::CAttachmentNode(const CAttachmentNode& other) : CElement(other)
{
    other.MakeSureLoaded_Const();
    m_csFileName = other.m_csFileName;
    m_csDisplayName = other.m_csDisplayName;
    m_csContentID = other.m_csContentID;
    m_Bytes = other.GetBytes();
}

bool CAttachmentNode::Create(const std::string& path)
{
    MakeSureLoaded();
    std::string bytes;
    if (fsutil::ReadFile(path, &bytes, std::numeric_limits<std::uint32_t>::max()) != 0)
        return false;
    m_Bytes.assign(bytes.begin(), bytes.end());
    m_csDiskFileName.clear();
    SetFileName(path);
    return true;
}

void CAttachmentNode::SetFileName(const std::string& path)
{
    m_csFileName = FileSystem::ExtractFile(path);
    m_csDisplayName = ShownName(m_csFileName);
    SetDirty(true, true, true);
}

void CAttachmentNode::SetDisplayName(const std::string& name)
{
    if (name == m_csDisplayName)
        return;
    m_csDisplayName = name;
    SetDirty(true, true, true);
}

void CAttachmentNode::SetStoredNames(const std::string& displayName, const std::string& diskName,
                                     const std::string& fileName)
{
    m_csDisplayName = displayName;
    m_csDiskFileName = diskName;
    m_csFileName = fileName;
}

const std::vector<BYTE>& CAttachmentNode::GetBytes() const
{
    MakeSureLoaded_Const();
    if (m_Bytes.empty() && !m_csDiskFileName.empty()) {
        std::string bytes;
        if (fsutil::ReadFile(m_csDiskFileName, &bytes, std::numeric_limits<std::uint32_t>::max()) == 0)
            const_cast<CAttachmentNode*>(this)->m_Bytes.assign(bytes.begin(), bytes.end());
    }
    return m_Bytes;
}

bool CAttachmentNode::CanViewAsImage() const
{
    return IsImageFile(m_csFileName);
}

std::string CAttachmentNode::GetNotEmptyCaption() const
{
    if (!GetCaption().empty())
        return GetCaption();
    if (!m_csDisplayName.empty())
        return m_csDisplayName;
    return CElement::GetNotEmptyCaption();
}

bool CAttachmentNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pOther);
    return pAttachment && m_csFileName == pAttachment->m_csFileName &&
           m_csDisplayName == pAttachment->m_csDisplayName && GetBytes() == pAttachment->GetBytes();
}

bool CAttachmentNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict) || !pOther || GetDiskSizeEstimate() != pOther->GetDiskSizeEstimate())
        return false;
    const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(pOther);
    return pAttachment && m_csFileName == pAttachment->m_csFileName && GetBytes().size() == pAttachment->GetBytes().size();
}

unsigned CAttachmentNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_Bytes.size() + m_csFileName.size() +
                                                                   m_csDisplayName.size() + m_csContentID.size());
}

unsigned CAttachmentNode::GetDiskSizeEstimateV() const
{
    return CElement::GetDiskSizeEstimateV() + GetStringDiskSizeEstimate(m_csDisplayName) +
           GetStringDiskSizeEstimate(m_csDiskFileName);
}

unsigned CAttachmentNode::GetContentDiskSize() const
{
    return CElement::GetContentDiskSize() +
           (IsFullyLoaded() ? static_cast<unsigned>(m_Bytes.size()) + GetStringDiskSizeEstimate(m_csContentID) + 4 : 0);
}

void CAttachmentNode::FreeContent()
{
    CElement::FreeContent();
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    m_csContentID.clear();
}

void CAttachmentNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << m_csDisplayName << m_csDiskFileName;
}

void CAttachmentNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    std::string name, disk;
    sh >> name >> disk;
    m_csFileName = FileSystem::ExtractFile(name);
    m_csDisplayName = ShownName(m_csFileName);
    m_csDiskFileName = disk;
}

void CAttachmentNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    sh << m_csContentID;
    if (!m_csDiskFileName.empty())
        return;
    corestore::RaiseUnless(m_Bytes.size() <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()),
                           "st.cbSize.LowPart == cbWritten.LowPart", "The file is too large for the data file",
                           kSource);
    sh << static_cast<std::int32_t>(m_Bytes.size());
    if (!m_Bytes.empty())
        sh.Write(m_Bytes.data(), static_cast<unsigned long>(m_Bytes.size()));
}

void CAttachmentNode::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    sh >> m_csContentID;
    m_Bytes.clear();
    if (!m_csDiskFileName.empty())
        return;
    std::int32_t nCount = 0;
    sh >> nCount;
    corestore::RaiseUnless(nCount >= 0, "cb.LowPart == cbWritten.LowPart", "Negative file size", kSource);
    if (nCount > 0)
        m_Bytes = sh.ReadBlock(static_cast<std::uint64_t>(nCount), "cb.LowPart == cbWritten.LowPart");
}
