/*
 * Adds a picture to what the base field does: the two constructors that build a new field set its
 * kind through SetNodeType, and sizes and streams take the CDBField part first, then the picture.
 */
#include "corestore/kinds/DBImageField.h"

#include "corestore/datafile/QBXStreamHelper.h"

CDBImageField::CDBImageField()
{
    SetNodeType(NT_DBFIELD_IMAGE);
    m_Picture.CreateFromScratch(GetDefaultWindowSize().cx, GetDefaultWindowSize().cy, GetBackgroundColor(),
                                CCompressedImage::JPEG_IMAGE);
}

CDBImageField::CDBImageField(const CQBXID& id) : CDBField(id)
{
    SetNodeType(NT_DBFIELD_IMAGE);
}

CDBImageField::CDBImageField(const CDBImageField& other) : CDBField(other), m_Picture(other.m_Picture) {}

CNode* CDBImageField::Duplicate() const
{
    // The copy constructor reads members straight from memory, so content not yet loaded must come
    // in first; the const_cast lets a const method do that.
    const_cast<CDBImageField*>(this)->MakeSureLoaded();
    return new CDBImageField(*this);
}

unsigned CDBImageField::GetMemSizeEstimateV() const
{
    return CDBField::GetMemSizeEstimateV() + m_Picture.GetMemSizeEstimate(false);
}

unsigned CDBImageField::GetContentDiskSize() const
{
    return CDBField::GetContentDiskSize() + (IsFullyLoaded() ? m_Picture.GetDiskSizeEstimate() : 0);
}

void CDBImageField::SaveContent(CQBXStreamHelper& sh)
{
    CDBField::SaveContent(sh);
    m_Picture.Save(sh);
}

void CDBImageField::LoadContent(CQBXStreamHelper& sh)
{
    CDBField::LoadContent(sh);
    m_Picture.Load(sh);
}
