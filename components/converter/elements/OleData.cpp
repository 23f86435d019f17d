#include "components/converter/elements/OleData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/elements/Containers.h"
#include "corestore/kinds/OleNode.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/oleobject.h"
#include "wintools/DIB.h"
#include "wintools/OleHelpers.h"

#include <cstring>
#include <sstream>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(COleData, CElementData, 0)

COldOleObject::~COldOleObject()
{
    ReleaseStorage();
}

void COldOleObject::ReleaseStorage()
{
    if (m_lpObject) {
        m_lpObject->Release();
        m_lpObject = nullptr;
    }
    if (m_lpStorage) {
        m_lpStorage->Release();
        m_lpStorage = nullptr;
    }
    if (m_lpLockBytes) {
        m_lpLockBytes->Release();
        m_lpLockBytes = nullptr;
    }
}

void COldOleObject::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COldOleObject::Serialize");
    if (ar.IsStoring()) {
        ar << kMarker << static_cast<WORD>(0) << m_dwStored;
        WriteStorage(ar);
    } else {
        DWORD marker = 0;
        WORD reserved = 0;
        ar >> marker;
        if (marker != kMarker)
            throw CArchiveException(CArchiveException::genericException);
        ar >> reserved >> m_dwStored;
        ReadItem(ar);
    }
    QBX_CONVLOG("Finished COldOleObject::Serialize");
}

DWORD COldOleObject::ReadItem(CArchive& ar)
{
    QBX_CONVLOG("St. COldOleObject::ReadItem");
    ReleaseStorage();
    DWORD size = 0;
    try {
        size = LoadStorageFromArchive(ar, &m_lpStorage, &m_lpLockBytes);
    } catch (const CArchiveException& e) {
        // The blob was read whole but holds no compound file: the object
        // stays without storage and its conversion is a fault. A blob cut
        // short still ends the read.
        if (e.m_cause != CArchiveException::genericException)
            throw;
        QBX_CONVLOG("The storage is no compound file");
        ReleaseStorage();
    }
    if (m_lpStorage) {
        // Our own object: it reads the storage and never writes into it
        // unless changed, so the bytes go on as they came.
        IUnknown* lpUnk = nullptr;
        SetLoadResult(OleLoad(m_lpStorage, IID_IUnknown, nullptr, reinterpret_cast<void**>(&lpUnk)));
        if (lpUnk) {
            lpUnk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
            lpUnk->Release();
        }
        if (!m_lpObject)
            AfxThrowOleException(E_OUTOFMEMORY);
    }
    QBX_CONVLOG("Fin. COldOleObject::ReadItem");
    return size;
}

std::string COldOleObject::CopyStorageToStream() const
{
    if (!m_lpStorage)
        return {};
    IStream* lpStream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &lpStream);
    if (FAILED(hr) || !lpStream)
        AfxThrowOleException(FAILED(hr) ? hr : E_OUTOFMEMORY);
    std::string bytes;
    if (const DWORD written = SaveOleStorageToStream(m_lpStorage, lpStream)) {
        HGLOBAL block = nullptr;
        if (SUCCEEDED(GetHGlobalFromStream(lpStream, &block)) && block) {
            if (const auto* p = static_cast<const char*>(GlobalLock(block))) {
                bytes.assign(p, written);
                GlobalUnlock(block);
            }
        }
    }
    lpStream->Release();
    return bytes;
}

std::unique_ptr<CDIBitmap> COldOleObject::GetObjectPicture(CLIPFORMAT& format) const
{
    format = 0;
    if (!m_lpObject) {
        QBX_ASSERT(m_lpObject);
        return nullptr;
    }
    IDataObject* lpDataObject = nullptr;
    m_lpObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&lpDataObject));
    if (!lpDataObject) {
        QBX_ASSERT(lpDataObject);
        return nullptr;
    }
    std::unique_ptr<CDIBitmap> pResult;
    FORMATETC etc{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    if (lpDataObject->QueryGetData(&etc) == S_OK) {
        format = CF_METAFILEPICT;
        const bool bGetDataOk = SUCCEEDED(lpDataObject->GetData(&etc, &medium));
        QBX_ASSERT(bGetDataOk);
        if (bGetDataOk) {
            const auto* picture = static_cast<const METAFILEPICT*>(GlobalLock(medium.hGlobal));
            pResult = std::make_unique<CDIBitmap>();
            const bool bOk = picture && OleUIMetafilePictExtract(*pResult, picture);
            QBX_ASSERT(bOk);
            if (!bOk)
                pResult.reset();
            if (picture)
                GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
    } else if (etc = FORMATETC{CF_DIB, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
               lpDataObject->QueryGetData(&etc) == S_OK) {
        format = CF_DIB;
        if (SUCCEEDED(lpDataObject->GetData(&etc, &medium))) {
            const auto* lpVoid = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
            QBX_ASSERT(lpVoid);
            if (lpVoid) {
                std::size_t size = GlobalSize(medium.hGlobal);
                constexpr std::size_t kFileHeader = 14;
                if (size >= 2 && lpVoid[0] == 'B' && lpVoid[1] == 'M') {
                    lpVoid += size >= kFileHeader ? kFileHeader : size;
                    size -= size >= kFileHeader ? kFileHeader : size;
                }
                // The header's rows must lie within the block before a copy
                // is made of them.
                const std::vector<BYTE> packed(lpVoid, lpVoid + size);
                std::size_t bitsOffset = 0;
                pResult = std::make_unique<CDIBitmap>();
                const bool bCreateOk = oleobject::CheckPackedDib(packed, bitsOffset) &&
                                       pResult->Create(reinterpret_cast<const BITMAPINFOHEADER*>(packed.data()));
                QBX_ASSERT(bCreateOk);
                if (!bCreateOk)
                    pResult.reset();
                GlobalUnlock(medium.hGlobal);
            }
            ReleaseStgMedium(&medium);
        }
    } else {
        QBX_ASSERT(FALSE);
        std::ostringstream formats;
        formats << "OleObject data formats:";
        IEnumFORMATETC* lpEnum = nullptr;
        if (SUCCEEDED(lpDataObject->EnumFormatEtc(DATADIR_GET, &lpEnum)) && lpEnum) {
            FORMATETC offered{};
            while (lpEnum->Next(1, &offered, nullptr) == S_OK)
                formats << ' ' << offered.cfFormat;
            lpEnum->Release();
        }
        QBX_CONVLOG(formats.str());
    }
    if (pResult)
        QBX_ASSERT(pResult->IsValid());
    lpDataObject->Release();
    _brtrace_("GOP End\n");
    return pResult;
}

void COldOleObject::WriteStorage(CArchive& ar)
{
    // The compound file as it was read or copied in, byte for byte: a copy
    // would stamp its sub-storages with the time of copying.
    if (m_lpLockBytes) {
        SaveLockBytesToArchive(ar, m_lpLockBytes);
        return;
    }
    IStorage* lpStg = nullptr;
    ILockBytes* lpLockBytes = nullptr;
    GetFlatStg(&lpStg, &lpLockBytes);
    QBX_ASSERT(lpStg != nullptr && lpLockBytes != nullptr);
    lpStg->Commit(0);
    try {
        SaveLockBytesToArchive(ar, lpLockBytes);
    } catch (...) {
        lpStg->Release();
        lpLockBytes->Release();
        throw;
    }
    lpStg->Release();
    lpLockBytes->Release();
}

HRESULT COldOleObject::ConvertItemOut(COleObjectData& target)
{
    QBX_CONVLOG("Starting COldOleObject::ConvertItemOut");
    HRESULT hr = S_OK;
    if (!m_lpStorage || target.CopyStorage(m_lpStorage) != 1) {
        QBX_CONVLOG("The object's storage could not be copied");
        hr = E_FAIL;
    }
    QBX_CONVLOG("Finished COldOleObject::ConvertItemOut");
    return hr;
}

HRESULT COldOleObject::ConvertItemIn(const COleObjectData& source)
{
    ReleaseStorage();
    IStorage* lpStg = source.GetStorage();
    if (!lpStg) {
        QBX_ASSERT(lpStg);
        return E_FAIL;
    }
    GetFlatStg(&m_lpStorage, &m_lpLockBytes);
    HRESULT hr = lpStg->CopyTo(0, nullptr, nullptr, m_lpStorage);
    if (SUCCEEDED(hr))
        hr = m_lpStorage->Commit(0);
    if (FAILED(hr)) {
        QBX_CONVLOG("The object's storage could not be copied");
        ReleaseStorage();
        return E_FAIL;
    }
    return S_OK;
}

void COleData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting COleData::Serialize");
    COldOleObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_bItemFlag ? 1 : 0);
    } else {
        DWORD flag = 0;
        ar >> flag;
        m_bItemFlag = (flag & 1) != 0;
    }
    QBX_CONVLOG("Finished COleData::Serialize");
}

HRESULT COleData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_OLE, pNode);
}

HRESULT COleData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pOle = dynamic_cast<COleNode*>(pNode);
    if (!pOle) {
        QBX_ASSERT(pOle);
        QBX_CONVLOG("dynamic_cast failed in COleData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting COleData::ConvertOutOleElement");
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in COleData::ConvertOutOleElement");
        return hr;
    }
    hr = ConvertItemOut(pOle->GetOleObjectData());
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished COleData::ConvertOutOleElement" : "Failed COleData::ConvertOutOleElement"));
    return hr;
}

HRESULT COleData::ConvertIn(CQBX& doc, CNode* pNode)
{
    auto* pOle = dynamic_cast<COleNode*>(pNode);
    if (!pOle) {
        QBX_ASSERT(pOle);
        return E_FAIL;
    }
    QBX_CONVLOG("COleData::ConvertInOleElement");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (SUCCEEDED(hr))
        hr = ConvertItemIn(pOle->GetOleObjectData());
    if (SUCCEEDED(hr))
        QBX_CONVLOG("COleData::ConvertInOleElement Ok");
    else
        QBX_CONVLOG("COleData::ConvertInOleElement Failed: " << static_cast<LONG>(hr));
    return hr;
}

}  // namespace old_qb
