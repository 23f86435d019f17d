// CDBImageField: an image field (NT_DBFIELD_IMAGE) that keeps a picture of
// its own, its default picture, written after the field's content. The
// factory makes plain CDBField objects of the kind; this class is for the callers that
// want the default picture, and it gives new image fields their window size.
// A duplicate keeps the picture. The model's thread uses it.
#pragma once

#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/DBField.h"

// The kind of an image field; named here rather than in NODETYPE, whose
// header the whole tree includes.
inline constexpr NODETYPE NT_DBFIELD_IMAGE = static_cast<NODETYPE>(18);

class CDBImageField : public CDBField {
public:
    // A 300 by 300 JPEG of the element's background colour.
    CDBImageField();
    // An empty picture.
    explicit CDBImageField(const CQBXID& id);
    CDBImageField(const CDBImageField& other);

    CNode* Duplicate() const override;
    NODETYPE GetNodeType() const override { return NT_DBFIELD_IMAGE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CDBImageField); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;

    CCompressedImage* GetDefaultPicture() { return &m_Picture; }
    const CCompressedImage* GetDefaultPicture() const { return &m_Picture; }
    static CSize GetDefaultWindowSize() { return CSize(300, 300); }

private:
    CCompressedImage m_Picture;
};
