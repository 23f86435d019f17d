/*
 * Keeps an outside file's name together with its state flags and moves both through a stream, name
 * first. Both constructors make the record the owner of its flags, so flag notices pass through
 * it.
 */
#include "corestore/texts/ExternalData.h"

#include "corestore/datafile/QBXStreamHelper.h"

CExternalData::CExternalData()
{
    m_Flags.SetOwner(this);
}

CExternalData::CExternalData(const CExternalData& other)
    : CContent(other), CContentOwner(), m_csFileName(other.m_csFileName), m_Flags(other.m_Flags)
{
    m_Flags.SetOwner(this);
}

CExternalData& CExternalData::operator=(const CExternalData& other)
{
    m_csFileName = other.m_csFileName;
    m_Flags = other.m_Flags;
    return *this;
}

void CExternalData::Load(CQBXStreamHelper& sh)
{
    // Both values are read into locals first, so a stream that raises midway leaves the record
    // unchanged.
    std::string name;
    std::int32_t flags = 0;
    sh >> name >> flags;
    m_csFileName = std::move(name);
    // The word as stored; no group bits to check.
    unsigned long word = static_cast<std::uint32_t>(flags);
    // Only a different flag word notifies the owner here; a new name alone does not.
    if (word != m_Flags.GetFlags()) {
        m_Flags = word;
        NotifyOwner(QN_CHANGED, nullptr);
    }
}

void CExternalData::Save(CQBXStreamHelper& sh) const
{
    sh << m_csFileName << static_cast<std::int32_t>(m_Flags.GetFlags());
}

unsigned CExternalData::GetMemSizeEstimate(bool bIncludeItself) const
{
    return static_cast<unsigned>(m_csFileName.size()) + (bIncludeItself ? sizeof(*this) : 0);
}

unsigned CExternalData::GetDiskSizeEstimate() const
{
    return static_cast<unsigned>(m_csFileName.size()) + 4 + 4;
}
