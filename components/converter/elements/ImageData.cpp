#include "components/converter/elements/ImageData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/Containers.h"
#include "components/converter/elements/FormData.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/ImageNode.h"
#include "platform/gdi/imagecodec.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "wintools/DIB.h"

#include <algorithm>
#include <utility>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CImageData, CElementData, 0)

namespace {

// The current picture's encoding for an old one; UNKNOWN_IMAGE for a value
// the current picture does not hold.
::CCompressedImage::ImageType CurrentType(LONG type)
{
    switch (type) {
    case CCompressedImage::JPEG_IMAGE: return ::CCompressedImage::JPEG_IMAGE;
    case CCompressedImage::PNG_IMAGE: return ::CCompressedImage::PNG_IMAGE;
    default: return ::CCompressedImage::UNKNOWN_IMAGE;
    }
}

}  // namespace

// ---- The compressed image ---------------------------------------------------------------

void CCompressedImage::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCompressedImage::Serialize");
    if (ar.IsStoring()) {
        QBX_ASSERT(!IsEmpty());
        ar << static_cast<BYTE>(m_nType);
        ar << static_cast<DWORD>(m_Data.size());
        if (!m_Data.empty())
            ar.Write(m_Data.data(), static_cast<UINT>(m_Data.size()));
    } else {
        Destroy();
        LONG type = JPEG_IMAGE;
        if (CElementData::GetVersion(ar) >= 74) {
            BYTE stored = 0;
            ar >> stored;
            type = stored;
        }
        DWORD count = 0;
        std::vector<BYTE> bytes = ReadBlob(ar, &count);
        m_Data = std::move(bytes);
        m_nType = type;
    }
    QBX_CONVLOG("Finished CCompressedImage::Serialize");
}

bool CCompressedImage::IsEmpty() const
{
    if (m_Data.empty() || m_nType == UNKNOWN_IMAGE)
        return true;
    const CSize size = GetDimensions();
    return size.cx == 0 && size.cy == 0;
}

CSize CCompressedImage::GetDimensions() const
{
    int w = 0, h = 0;
    if (m_Data.empty())
        return CSize(0, 0);
    if (m_nType == JPEG_IMAGE)
        gdi::GetJpegDimensions(m_Data.data(), m_Data.size(), w, h);
    else if (m_nType == PNG_IMAGE)
        gdi::GetPngDimensions(m_Data.data(), m_Data.size(), w, h);
    else
        QBX_ASSERT(false);
    return CSize(w, h);
}

bool CCompressedImage::GetDIB(CDIBitmap& dib) const
{
    const ::CCompressedImage::ImageType type = CurrentType(m_nType);
    if (type == ::CCompressedImage::UNKNOWN_IMAGE) {
        QBX_ASSERT(false);
        dib.Destroy();
        return false;
    }
    return DecodeCompressedPicture(m_Data.data(), m_Data.size(), type, GetSysColor(COLOR_WINDOW), dib);
}

bool CCompressedImage::CreateFromDIB(const CDIBitmap& dib, LONG type, int quality)
{
    QBX_ASSERT(dib.IsValid());
    QBX_ASSERT(type == JPEG_IMAGE);
    std::vector<BYTE> bytes;
    if (!::CCompressedImage::EncodeDIB(dib, ::CCompressedImage::JPEG_IMAGE, quality, false, bytes))
        return false;
    return SetData(std::move(bytes), JPEG_IMAGE);
}

bool CCompressedImage::SetData(std::vector<BYTE> data, LONG type)
{
    if (data.empty()) {
        QBX_ASSERT(!data.empty());
        return false;
    }
    if (type == UNKNOWN_IMAGE) {
        QBX_ASSERT(type != UNKNOWN_IMAGE);
        return false;
    }
    m_Data = std::move(data);
    m_nType = type;
    CDIBitmap check;
    if (!GetDIB(check)) {
        Destroy();
        return false;
    }
    return true;
}

void CCompressedImage::Destroy()
{
    m_Data.clear();
    m_Data.shrink_to_fit();
    m_nType = UNKNOWN_IMAGE;
}

HRESULT CCompressedImage::ConvertOut(::CCompressedImage& target) const
{
    QBX_CONVLOG("Starting CCompressedImage::ConvertOut");
    target.Init();
    HRESULT hr = S_OK;
    if (!m_Data.empty()) {
        const ::CCompressedImage::ImageType type = CurrentType(m_nType);
        // The current picture holds only pictures that decode: bytes of
        // another encoding, or damaged ones, are a fault of the item.
        if (type == ::CCompressedImage::UNKNOWN_IMAGE || !target.SetDataIndirect(m_Data, type)) {
            QBX_CONVLOG("Picture of encoding " << m_nType << " does not decode");
            target.Init();
            hr = E_FAIL;
        }
    }
    QBX_CONVLOG("Finished CCompressedImage::ConvertOut");
    return hr;
}

HRESULT CCompressedImage::ConvertIn(const ::CCompressedImage& source)
{
    QBX_CONVLOG("CCompressedImage::ConvertIn");
    Destroy();
    if (source.GetData().empty()) {
        QBX_CONVLOG("CCompressedImage::ConvertIn Ok");
        return S_OK;
    }
    LONG type = UNKNOWN_IMAGE;
    if (source.GetType() == ::CCompressedImage::JPEG_IMAGE)
        type = JPEG_IMAGE;
    else if (source.GetType() == ::CCompressedImage::PNG_IMAGE)
        type = PNG_IMAGE;
    if (type == UNKNOWN_IMAGE || !SetData(source.GetData(), type)) {
        QBX_CONVLOG("CCompressedImage::ConvertIn Failed");
        return E_FAIL;
    }
    QBX_CONVLOG("CCompressedImage::ConvertIn Ok");
    return S_OK;
}

// ---- The image item ---------------------------------------------------------------------

void CImageData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CImageData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        if (!IsExternalForWrite()) {
            const bool empty = m_Picture.IsEmpty();
            ar << static_cast<DWORD>(empty ? 1 : 0);
            if (!empty)
                m_Picture.Serialize(ar);
        }
        ar << m_nZoom;
    } else {
        if (IsExternal()) {
            MakePlaceholder();
        } else {
            DWORD empty = 0;
            ar >> empty;
            if (empty)
                m_Picture.Destroy();
            else
                m_Picture.Serialize(ar);
        }
        m_nZoom = kNoZoom;
        if (v >= 84) {
            SHORT zoom = kNoZoom;
            ar >> zoom;
            m_nZoom = zoom == kNoZoom ? zoom : std::clamp(zoom, kMinZoom, kMaxZoom);
        }
    }
    QBX_CONVLOG("Finished CImageData::Serialize");
}

void CImageData::MakePlaceholder()
{
    m_Picture.Destroy();
    CDIBitmap dib;
    if (dib.Create(1, 1, 24))
        m_Picture.CreateFromDIB(dib, CCompressedImage::JPEG_IMAGE, 100);
}

HRESULT CImageData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    pNode = nullptr;
    QBX_ASSERT(parent != nullptr);
    if (!parent)
        return S_OK;
    const int parentType = parent->GetTypeCode();
    if (parentType == ET_FORM || parentType == ET_DATABASE)
        return S_OK;
    return CreateCurrentNode(doc, NT_IMAGE, pNode);
}


CCellProperty CImageData::MakeImageCell() const
{
    CCellProperty cell;
    cell.m_dwSwitch = CCellProperty::PS_VALUE_TYPE | CCellProperty::PS_VALUE;
    cell.m_ValueType.m_wSwitch = CCellProperty::VT_TYPE;
    cell.m_ValueType.m_dwPacked = CCellProperty::cpvtImage;
    cell.m_Image = m_Picture;
    if (m_nZoom != kNoZoom) {
        cell.m_dwSwitch |= CCellProperty::PS_IMAGE_ZOOM;
        cell.m_nImageZoom = m_nZoom;
    }
    return cell;
}

HRESULT CImageData::ConvertOut(CQBX& doc, CElement* pNode)
{
    if (pNode && pNode->GetNodeType() == NT_DBFIELD_IMAGE) {
        // An image field of a form or database: the picture is its value.
        auto* pField = dynamic_cast<CDBField*>(pNode);
        if (!pField) {
            QBX_CONVLOG("dynamic_cast failed in CImageData::ConvertOut for NT_DB_IMAGEFIELD");
            QBX_ASSERT(pField);
            return E_FAIL;
        }
        HRESULT hr = CElementData::ConvertOut(doc, pNode);
        if (FAILED(hr)) {
            QBX_ASSERT(SUCCEEDED(hr));
            return hr;
        }
        return old_qb::ConvertCellOut(doc, MakeImageCell(), *pField);
    }
    auto* pImage = dynamic_cast<CImageNode*>(pNode);
    if (!pImage) {
        QBX_CONVLOG("Unknown node type in CImageData::ConvertOut: "
                    << (pNode ? static_cast<int>(pNode->GetNodeType()) : -1));
        QBX_ASSERT(false);
        return E_FAIL;
    }
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_ASSERT(SUCCEEDED(hr));
        return hr;
    }
    pImage->MakeSureLoaded();
    return m_Picture.ConvertOut(pImage->GetImageData());
}

HRESULT CImageData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CImageData::ConvertIn");
    HRESULT hr = E_FAIL;
    auto* pImage = dynamic_cast<CImageNode*>(pNode);
    auto* pField = dynamic_cast<CDBField*>(pNode);
    QBX_ASSERT(pImage != nullptr || pField != nullptr);
    if (pField && pField->GetNodeType() == NT_DBFIELD_IMAGE) {
        hr = CElementData::ConvertIn(doc, pNode);
        QBX_ASSERT(SUCCEEDED(hr));
        CCellProperty cell;
        if (SUCCEEDED(hr))
            hr = cell.ConvertIn(pField->GetDBValue(0));
        if (SUCCEEDED(hr)) {
            m_Picture = cell.m_Image;
            m_nZoom = (cell.m_dwSwitch & CCellProperty::PS_IMAGE_ZOOM) ? static_cast<SHORT>(cell.m_nImageZoom) : kNoZoom;
        }
    } else if (pImage) {
        hr = CElementData::ConvertIn(doc, pNode);
        QBX_ASSERT(SUCCEEDED(hr));
        if (SUCCEEDED(hr))
            hr = m_Picture.ConvertIn(pImage->GetContent());
    }
    if (SUCCEEDED(hr))
        QBX_CONVLOG("CImageData::ConvertIn Ok");
    else
        QBX_CONVLOG("CImageData::ConvertIn Failed: " << static_cast<LONG>(hr));
    return hr;
}

}  // namespace old_qb
