#include "corestore/kinds/ImageNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/Raise_p.h"
#include "platform/mfcfile/afxfile.h"
#include "plaintools/FileSystem.h"
#include "wintools/DIB.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "ImageNode";
constexpr COLORREF kConfidentialColour = 0x440044;
constexpr int kConfidentialSide = 60;

std::string LowerExtension(const std::string& name)
{
    std::string ext = FileSystem::ExtractExtension(name);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return ext;
}

}  // namespace

CImageNode::CImageNode()
{
    Construct();
}

CImageNode::CImageNode(const CQBXID& id) : CElement(id)
{
    Construct();
}

CImageNode::CImageNode(const CImageNode& other) : CElement(other)
{
    Construct();
    other.MakeSureLoaded_Const();
    CHoldReports holdImage(m_dataImage);
    CHoldReports holdExternal(m_ExternalData);
    m_dataImage.Copy(&other.m_dataImage);
    m_ExternalData = other.m_ExternalData;
}

void CImageNode::Construct()
{
    m_dataImage.SetOwner(this);
    m_ExternalData.SetOwner(this);
}

// --- Making the picture -----------------------------------------------------------------

bool CImageNode::CreateFromFile(const char* pPath)
{
    MakeSureLoaded();
    SetDirty(true, true, true);
    return m_dataImage.CreateFromFile(pPath);
}

bool CImageNode::CreateFromStream(const char* pFileName, IStream* pStream)
{
    MakeSureLoaded();
    SetDirty(true, true, true);
    return m_dataImage.CreateFromStream(pFileName, pStream);
}

bool CImageNode::CreateFromHandle(HGLOBAL hBitmap, CCompressedImage::ImageType eType, int nQuality,
                                  bool bRequireHeader)
{
    MakeSureLoaded();
    SetDirty(true, true, true);
    return m_dataImage.CreateFromDIBHandle(hBitmap, eType, nQuality, false, bRequireHeader);
}

bool CImageNode::CreateFromScratch()
{
    MakeSureLoaded();
    SetDirty(true, true, true);
    return m_dataImage.CreateFromScratch(kScratchWidth, kScratchHeight, GetBackgroundColor(),
                                         CCompressedImage::JPEG_IMAGE);
}

bool CImageNode::CopyStreamData(const std::string& name, IStream* pStream)
{
    if (!pStream)
        return false;
    if (GetCaption().empty() && GetQBX())
        SetCaption(FileSystem::ExtractFile(name));
    const std::string ext = LowerExtension(name);
    CCompressedImage image;
    bool ok = false;
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "jpe") {
        ok = image.CreateFromStream(pStream, ext == "png" ? CCompressedImage::PNG_IMAGE : CCompressedImage::JPEG_IMAGE);
    } else {
        CDIBitmap dib;
        bool bDecoded = ext == "bmp" ? dib.CreateFromBMPFile(pStream) != 0 : dib.CreateFromAnyFile(pStream) != 0;
        ok = bDecoded && image.CreateFromDIB(dib, CCompressedImage::JPEG_IMAGE, 100, false);
    }
    if (!ok)
        return false;
    MakeSureLoaded();
    static_cast<CCompressedImage&>(m_dataImage) = image;
    SetDirty(true, true, true);
    return true;
}

// --- Content -------------------------------------------------------------------------------

const CImageData& CImageNode::GetContent() const
{
    MakeSureLoaded_Const();
    return m_dataImage;
}

CImageData& CImageNode::GetImageData()
{
    MakeSureLoaded();
    return m_dataImage;
}

CExternalData* CImageNode::GetExternalData()
{
    if (!m_bExternalLoadedWithNode)
        MakeSureLoaded();
    return &m_ExternalData;
}

const CExternalData* CImageNode::GetExternalData() const
{
    if (!m_bExternalLoadedWithNode)
        MakeSureLoaded_Const();
    return &m_ExternalData;
}

bool CImageNode::CanCopyNodeData(const CNode* pSource)
{
    if (!pSource || !CElement::CanCopyNodeData(*pSource))
        return false;
    return pSource->GetNodeType() == NT_IMAGE;
}

bool CImageNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pImage = dynamic_cast<const CImageNode*>(pOther);
    return pImage && GetContent() == pImage->GetContent();
}

unsigned CImageNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_dataImage.GetMemSizeEstimate(false) +
           m_ExternalData.GetMemSizeEstimate(false);
}

unsigned CImageNode::GetDiskSizeEstimateV() const
{
    return CElement::GetDiskSizeEstimateV() + m_ExternalData.GetDiskSizeEstimate();
}

unsigned CImageNode::GetContentDiskSize() const
{
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_dataImage.GetDiskSizeEstimate() : 0);
}

void CImageNode::FreeContent()
{
    CElement::FreeContent();
    m_dataImage.Clear();
}

// --- Node stream --------------------------------------------------------------------------

void CImageNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() >= 1)
        m_ExternalData.Save(sh);
}

void CImageNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() >= 1) {
        CHoldReports hold(m_ExternalData);
        m_ExternalData.Load(sh);
        m_bExternalLoadedWithNode = true;
    } else {
        m_bExternalLoadedWithNode = false;
    }
}

void CImageNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    if (sh.GetConfidentialMode()) {
        CImageData placeholder;
        placeholder.CreateFromScratch(kConfidentialSide, kConfidentialSide, kConfidentialColour,
                                      CCompressedImage::JPEG_IMAGE);
        placeholder.Save(sh);
    } else {
        m_dataImage.Save(sh);
    }
    if (sh.GetStreamVersion() == 0)
        m_ExternalData.Save(sh);
}

void CImageNode::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    {
        CHoldReports hold(m_dataImage);
        m_dataImage.Load(sh);
    }
    if (sh.GetStreamVersion() == 0) {
        CHoldReports hold(m_ExternalData);
        m_ExternalData.Load(sh);
        m_bExternalLoadedWithNode = true;
    }
}

// --- Data transfer -------------------------------------------------------------------------

bool CImageNode::PackedDIB(std::string& bytes) const
{
    CDIBitmap dib;
    if (!GetContent().GetDIB(dib))
        return false;
    CMemFile file;
    if (!dib.Save(file, false))
        return false;
    bytes.resize(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    return file.Read(bytes.data(), static_cast<UINT>(bytes.size())) == bytes.size();
}

bool CImageNode::CopyDIB(HGLOBAL& hGlobal) const
{
    if (GetContent().IsEmpty())
        return false;
    std::string bytes;
    if (!PackedDIB(bytes))
        return false;
    hGlobal = kinds::NewGlobalBlock(bytes.data(), bytes.size());
    return hGlobal != nullptr;
}

void CImageNode::GetAvailableFORMATETCs(CFORMATETCVector& formats) const
{
    if (GetContent().IsEmpty())
        return;
    formats.push_back(kinds::GlobalFormatEtc(CF_DIB));
}

bool CImageNode::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    if (!pSource) {
        corestore::Assert("pSource != NULL", kSource, __LINE__);
        return false;
    }
    if (GetContent().IsEmpty())
        return false;
    bool bResult = false;
    if (format == CF_DIB || format == 0) {
        HGLOBAL hGlobal = nullptr;
        if (CopyDIB(hGlobal)) {
            FORMATETC etc = kinds::GlobalFormatEtc(CF_DIB);
            pSource->CacheGlobalData(CF_DIB, hGlobal, &etc);
            bResult = true;
        }
    }
    return bResult;
}

bool CImageNode::RenderData(const FORMATETC& format, STGMEDIUM& medium)
{
    if (format.cfFormat != CF_DIB)
        return false;
    if (GetContent().IsEmpty()) {
        corestore::Assert("!m_dataImage.IsEmpty()", kSource, __LINE__);
        return false;
    }
    if (!kinds::CanRenderInto(format, medium, kSource))
        return false;
    HGLOBAL hGlobal = nullptr;
    if (!CopyDIB(hGlobal)) {
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    medium.hGlobal = hGlobal;
    medium.tymed = TYMED_HGLOBAL;
    return true;
}
