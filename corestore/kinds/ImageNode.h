// CImageNode: the image item, kind NT_IMAGE ("Image"): a leaf whose content
// is one picture (CImageData) and which refers to an outside file
// (CExternalData). It offers its picture to the clipboard and to drag and
// drop as a device-independent bitmap (CF_DIB). The thread that owns the
// model uses it.
//
// Node stream (helper version v): common extra data = the external data
// record when v >= 1; content = the element's, then the picture (in
// confidential saving a blank 60 x 60 JPEG of colour 0x440044 instead),
// then, when v is 0, the external data. From data-file version 1103 the
// extra data is the item tree's PBImageData block instead.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/kinds/ImageData.h"
#include "corestore/texts/ExternalData.h"

#include <string>

using HGLOBAL = HANDLE;

class CImageNode : public CElement {
public:
    // The size and colour of a picture made from scratch.
    static constexpr int kScratchWidth = 800;
    static constexpr int kScratchHeight = 600;

    CImageNode();
    explicit CImageNode(const CQBXID& id);
    // Loads the source first; duplicates the picture and the external data.
    CImageNode(const CImageNode& other);
    ~CImageNode() override = default;

    CNode* Duplicate() const override { return new CImageNode(*this); }
    NODETYPE GetNodeType() const override { return NT_IMAGE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "Image"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    bool CanMoveChildren() const override { return false; }
    int GetSearchElementType() const override { return 11; }

    // Each loads the item and marks it dirty first; false when no picture
    // could be made (it is then empty or as it was).
    bool CreateFromFile(const char* pPath);
    bool CreateFromStream(const char* pFileName, IStream* pStream);
    bool CreateFromHandle(HGLOBAL hBitmap, CCompressedImage::ImageType eType, int nQuality, bool bRequireHeader);
    // An 800 x 600 JPEG in the item's background colour.
    bool CreateFromScratch();
    // The picture of a file's bytes: the caption becomes the name's file
    // part when the item has none; "png" and "jpg"/"jpeg"/"jpe" keep the
    // bytes, anything else is decoded (BMP, or through the picture loader)
    // and stored as JPEG at quality 100. False for a null stream or bytes
    // that make no picture.
    bool CopyStreamData(const std::string& name, IStream* pStream);

    // Loads the item.
    const CImageData& GetContent() const;
    CImageData& GetImageData();

    // The picture as a packed bitmap in a new movable block; false for an
    // empty picture.
    bool CopyDIB(HGLOBAL& hGlobal) const;

    void GetAvailableFORMATETCs(CFORMATETCVector& formats) const override;
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override;
    bool RenderData(const FORMATETC& format, STGMEDIUM& medium) override;

    bool IsExternalData() const override { return GetExternalData()->IsExfExternal(); }
    CExternalData* GetExternalData() override;
    const CExternalData* GetExternalData() const override;
    // Whether the external data came with the item's common data (false
    // for a stream without a version: it then comes with the content).
    bool IsExternalDataLoadedWithNode() const { return m_bExternalLoadedWithNode; }

    // --- Changing another item into an image ---------------------------------------
    // Images, attachments whose file shows as a picture, file links to a
    // picture file.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    virtual bool FillFromImage(const CImageNode& image);
    virtual bool CopyImageData(const CImageNode& image);
    virtual bool FillFromAttachment(const class CAttachmentNode& attachment);
    virtual bool CopyAttachmentData(const class CAttachmentNode& attachment);
    virtual bool FillFromFileLink(const class CFileLinkNode& link);
    virtual bool CopyFileLinkData(const class CFileLinkNode& link);

    // Whether the item's picture can be taken over: an image item.
    static bool CanCopyNodeData(const CNode* pSource);

    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CImageNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    // The compressed bytes go; the external data stays.
    void FreeContent() override;

    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;

private:
    void Construct();
    // The packed bitmap of the picture; false when it does not decode.
    bool PackedDIB(std::string& bytes) const;

    CImageData m_dataImage;
    CExternalData m_ExternalData;
    bool m_bExternalLoadedWithNode = true;
};
