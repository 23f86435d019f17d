/*
 * Keeps an embedded object as a compound file in memory, copies it, streams it and offers it to
 * the clipboard. COleObjectData owns one reference to its storage, lock bytes and init data
 * object, and owns its picture handle; Free drops them all. COleNode wraps one such object and
 * loads the item before handing it out, since the object is empty until LoadContent has run. For
 * the clipboard, GetAsDataSource sends a request to the host window, and PutOnDataSource answers
 * it by copying the file's bytes and the object's cached pictures.
 */
#include "corestore/kinds/OleNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/Raise_p.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datasource.h"
#include "platform/ui/oleobject.h"
#include "platform/wintypes/messages.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "wintools/OleHelpers.h"
#include "wintools/TextHelpers.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kSource[] = "OleNode";
// Bits of the flags word at the head of the stored object. Save writes the first or 0; Load
// asserts on the second and reads on.
constexpr std::int32_t kFlagStorage = 1;
constexpr std::int32_t kFlagUnknown = 2;

// A new compound file on memory lock bytes; false when none could be made.
bool NewFlatStorage(IStorage** ppStorage, ILockBytes** ppLockBytes)
{
    // An exception becomes a pair of null pointers, so callers have one result to test. On success
    // the caller owns a reference to both and must release them or keep them in members.
    try {
        GetFlatStg(ppStorage, ppLockBytes);
    } catch (...) {
        *ppStorage = nullptr;
        *ppLockBytes = nullptr;
    }
    return *ppStorage != nullptr;
}

}  // namespace

// --- COleObjectData -----------------------------------------------------------------------

COleObjectData::~COleObjectData()
{
    Free();
}

void COleObjectData::SetStorage(IStorage* pStorage)
{
    // AddRef comes before Release so that setting the pointer already held is harmless: a count of
    // 1 goes to 2 and back to 1, where the other order would destroy the storage at 0. The two
    // setters below keep the same order.
    if (pStorage)
        pStorage->AddRef();
    if (m_pStorage)
        m_pStorage->Release();
    m_pStorage = pStorage;
}

void COleObjectData::SetLockBytes(ILockBytes* pLockBytes)
{
    if (pLockBytes)
        pLockBytes->AddRef();
    if (m_pLockBytes)
        m_pLockBytes->Release();
    m_pLockBytes = pLockBytes;
}

void COleObjectData::SetInitDataObject(IDataObject* pData)
{
    if (pData)
        pData->AddRef();
    if (m_pInitDataObject)
        m_pInitDataObject->Release();
    m_pInitDataObject = pData;
}

void COleObjectData::AllocateItemStorage()
{
    // The old pair goes first, so after a raise the object holds no storage at all.
    ReleaseItemStorage();
    IStorage* pStorage = nullptr;
    ILockBytes* pLockBytes = nullptr;
    NewFlatStorage(&pStorage, &pLockBytes);
    // Assigned directly, because NewFlatStorage already handed over the references; SetStorage
    // would add one that nobody releases.
    m_pStorage = pStorage;
    m_pLockBytes = pLockBytes;
    corestore::RaiseUnless(m_pStorage != nullptr, "m_lpStorage != NULL", kSource);
}

void COleObjectData::ReleaseItemStorage()
{
    SetStorage(nullptr);
    SetLockBytes(nullptr);
}

void COleObjectData::FreePicture()
{
    if (!m_hMetaFilePict)
        return;
    if (auto* pPicture = static_cast<METAFILEPICT*>(GlobalLock(m_hMetaFilePict))) {
        // GlobalFree releases just the block with the record. The metafile is a separate handle
        // inside it and has to be deleted while the block is still locked and readable.
        if (pPicture->hMF)
            DeleteMetaFile(pPicture->hMF);
        GlobalUnlock(m_hMetaFilePict);
    }
    GlobalFree(m_hMetaFilePict);
    m_hMetaFilePict = nullptr;
}

void COleObjectData::Free()
{
    ReleaseItemStorage();
    FreePicture();
    SetInitDataObject(nullptr);
    // These values repeat the member initializers in the class; change both together.
    m_eType = OT_UNKNOWN;
    m_dwDrawAspect = 1;
    m_nInitType = 0;
    m_InitCLSID = CLSID {};
    m_csInitPathName.clear();
}

int COleObjectData::SetMetaFilePict(HGLOBAL hPicture)
{
    // The old picture goes before the new one is looked at, so a return of 0 leaves the object
    // without a picture.
    FreePicture();
    const auto* pSource = hPicture ? static_cast<const METAFILEPICT*>(GlobalLock(hPicture)) : nullptr;
    if (!pSource) {
        corestore::Assert("pSourceMF", kSource, __LINE__);
        return 0;
    }
    METAFILEPICT copy;
    copy.mm = pSource->mm;
    copy.xExt = pSource->xExt;
    copy.yExt = pSource->yExt;
    if (!pSource->hMF) {
        corestore::Assert("pSourceMF->hMF", kSource, __LINE__);
    } else {
        // The call without a buffer yields the byte count, the second one fills the buffer.
        // SetMetaFileBitsEx then builds an independent metafile, so that deleting the source's
        // does not touch this one.
        std::vector<BYTE> bits(GetMetaFileBitsEx(pSource->hMF, 0, nullptr));
        if (!bits.empty())
            GetMetaFileBitsEx(pSource->hMF, static_cast<UINT>(bits.size()), bits.data());
        copy.hMF = bits.empty() ? nullptr : SetMetaFileBitsEx(static_cast<UINT>(bits.size()), bits.data());
        if (!copy.hMF)
            corestore::Assert("mfp.hMF", kSource, __LINE__);
    }
    GlobalUnlock(hPicture);
    m_hMetaFilePict = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* pTarget = m_hMetaFilePict ? static_cast<METAFILEPICT*>(GlobalLock(m_hMetaFilePict)) : nullptr;
    if (!pTarget) {
        corestore::Assert(m_hMetaFilePict ? "pDestinationMF" : "m_hMetaFilePict", kSource, __LINE__);
        // No member owns the copied metafile yet, so FreePicture would not find it and it is
        // deleted here.
        if (copy.hMF)
            DeleteMetaFile(copy.hMF);
        if (m_hMetaFilePict)
            GlobalFree(m_hMetaFilePict);
        m_hMetaFilePict = nullptr;
        return 0;
    }
    *pTarget = copy;
    GlobalUnlock(m_hMetaFilePict);
    return 1;
}

int COleObjectData::CopyStorage(IStorage* pSource)
{
    if (!pSource) {
        corestore::Assert("lpStg", kSource, __LINE__);
        return 0;
    }
    // AllocateItemStorage raises when it gets no storage; here that turns into the plain 0 this
    // method reports failures with.
    try {
        AllocateItemStorage();
    } catch (const CQBXException&) {
        corestore::Assert("m_lpStorage", kSource, __LINE__);
        return 0;
    }
    // No exclusions are passed, so all streams and substorages are copied.
    HRESULT hr = pSource->CopyTo(0, nullptr, nullptr, m_pStorage);
    if (FAILED(hr)) {
        corestore::Assert("SUCCEEDED (hr)", kSource, __LINE__);
        ReleaseItemStorage();
        return 0;
    }
    // The commit brings the copy down to the lock bytes, which are what Save writes.
    hr = m_pStorage->Commit(0);
    if (FAILED(hr)) {
        corestore::Assert("SUCCEEDED(hr)", kSource, __LINE__);
        return 0;
    }
    return 1;
}

bool COleObjectData::CreateStorageFromInitDataObject()
{
    if (!m_pInitDataObject)
        return false;
    IStorage* pStorage = nullptr;
    ILockBytes* pLockBytes = nullptr;
    // The new storage stays in locals until it is filled and committed, so a failure leaves the
    // members as they were.
    if (!NewFlatStorage(&pStorage, &pLockBytes))
        return false;
    FORMATETC etc;
    etc.cfFormat = COleNode::GetEmbeddedObjectFormat();
    etc.tymed = TYMED_ISTORAGE;
    // With GetDataHere the caller supplies the medium, so the storage is put in beforehand and
    // stays ours to release.
    STGMEDIUM medium;
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = pStorage;
    HRESULT hr = m_pInitDataObject->GetDataHere(&etc, &medium);
    if (SUCCEEDED(hr))
        hr = pStorage->Commit(0);
    if (FAILED(hr)) {
        pStorage->Release();
        pLockBytes->Release();
        return false;
    }
    // The old pair is released first, then the local references move into the members without a
    // further AddRef.
    ReleaseItemStorage();
    m_pStorage = pStorage;
    m_pLockBytes = pLockBytes;
    return true;
}

bool COleObjectData::CreatePackageFromFile(const std::string& path)
{
    IStorage* pStorage = nullptr;
    ILockBytes* pLockBytes = nullptr;
    if (!NewFlatStorage(&pStorage, &pLockBytes))
        return false;
    IOleObject* pObject = nullptr;
    if (FAILED(OleCreateFromFile(CLSID {}, path, IID_IOleObject, OLERENDER_DRAW, nullptr, nullptr, pStorage,
                                 reinterpret_cast<void**>(&pObject)))) {
        pStorage->Release();
        pLockBytes->Release();
        return false;
    }
    // What is kept is the storage; the object interface was needed just to have it filled.
    pObject->Release();
    // Free waits until the creation has succeeded, and comes before the assignments because it
    // resets the very fields set below.
    Free();
    m_pStorage = pStorage;
    m_pLockBytes = pLockBytes;
    m_nInitType = createFromFile;
    m_csInitPathName = path;
    m_eType = OT_EMBEDDED;
    return true;
}

COleObjectData& COleObjectData::operator=(const COleObjectData& other)
{
    // Without this test, Free would destroy the source of the copy.
    if (this == &other)
        return *this;
    Free();
    m_eType = other.m_eType;
    m_dwDrawAspect = other.m_dwDrawAspect;
    if (other.m_hMetaFilePict)
        SetMetaFilePict(other.m_hMetaFilePict);
    // With a storage the init description is not needed any more: a source with both a storage and
    // a path gives a copy whose path is empty and whose init type is 0.
    if (other.m_pStorage) {
        CopyStorage(other.m_pStorage);
        return *this;
    }
    m_nInitType = other.m_nInitType;
    m_csInitPathName = other.m_csInitPathName;
    m_InitCLSID = other.m_InitCLSID;
    // The data object is shared by reference, not copied.
    SetInitDataObject(other.m_pInitDataObject);
    return *this;
}

unsigned COleObjectData::GetMemSizeEstimate(bool bIncludeItself) const
{
    // Example: a path of 10 characters and lock bytes of 1536 give 10 + 8 + 1536 = 1554 when the
    // object itself is not included.
    unsigned n = static_cast<unsigned>(m_csInitPathName.size()) + (bIncludeItself ? sizeof(COleObjectData) : 0);
    if (m_pStorage) {
        if (!m_pLockBytes) {
            n += 4;
        } else {
            n += 8;
            // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed.
            STATSTG stat {};
            if (SUCCEEDED(m_pLockBytes->Stat(&stat, STATFLAG_NONAME)))
                n += stat.cbSize.LowPart;
        }
    }
    return n;
}

unsigned COleObjectData::GetDiskSizeEstimate() const
{
    // The fixed fields of the stream add up to 30: flags 4, block size 4, aspect and init type 2,
    // class 16, object type 4.
    unsigned n = static_cast<unsigned>(GetStringDiskSizeEstimate(m_csInitPathName)) + 30;
    if (m_pStorage && m_pLockBytes) {
        if (StgIsStorageILockBytes(m_pLockBytes) != S_OK)
            corestore::Assert("S_OK == ::StgIsStorageILockBytes (m_lpLockBytes)", kSource, __LINE__);
        STATSTG stat {};
        if (SUCCEEDED(m_pLockBytes->Stat(&stat, STATFLAG_NONAME))) {
            if (stat.cbSize.HighPart != 0)
                corestore::Assert("0 == statstg.cbSize.HighPart", kSource, __LINE__);
            n += stat.cbSize.LowPart;
        }
    }
    return n;
}

CComPtr<ILockBytes> COleObjectData::GetWholeLockBytes() const
{
    if (!m_pStorage)
        return nullptr;
    // The returned pointer holds a reference of its own, so it stays valid if this object is freed
    // meanwhile.
    if (m_pLockBytes)
        return CComPtr<ILockBytes>(m_pLockBytes);
    // A storage on something else than memory lock bytes is copied onto
    // them, so that the object is not lost.
    CComPtr<IStorage> pCopy;
    CComPtr<ILockBytes> pCopyBytes;
    if (!NewFlatStorage(&pCopy, &pCopyBytes))
        return nullptr;
    // The temporary storage is released on return; the commit has by then put the complete file on
    // the lock bytes that are handed back.
    if (FAILED(m_pStorage->CopyTo(0, nullptr, nullptr, pCopy)) || FAILED(pCopy->Commit(0)))
        return nullptr;
    return pCopyBytes;
}

void COleObjectData::Save(CQBXStreamHelper& sh) const
{
    CComPtr<ILockBytes> pLockBytes = GetWholeLockBytes();
    if (m_pStorage && !pLockBytes)
        corestore::Assert("m_lpLockBytes", kSource, __LINE__);
    // The flag follows the lock bytes, not the storage: when the copy failed, 0 is written and no
    // block, so Load still finds the fields that follow.
    sh << (pLockBytes ? kFlagStorage : std::int32_t {0});
    if (pLockBytes)
        sh.WriteLockBytes(pLockBytes);
    // Order and widths must match Load. Aspect and init type take one byte, so they have to lie
    // within 0 to 255.
    sh << static_cast<BYTE>(m_dwDrawAspect) << static_cast<BYTE>(m_nInitType) << m_csInitPathName
       << static_cast<const GUID&>(m_InitCLSID) << static_cast<std::int32_t>(m_eType);
}

void COleObjectData::Load(CQBXStreamHelper& sh)
{
    // The picture and the data object are not in the stream; without Free, those of an earlier
    // load would stay.
    Free();
    std::int32_t flags = 0;
    sh >> flags;
    if (flags & kFlagUnknown)
        corestore::Assert("FALSE", kSource, __LINE__);
    if (flags & kFlagStorage) {
        CComPtr<IStorage> pStorage;
        ILockBytes* pLockBytes = nullptr;
        sh.ReadFlatStg(pStorage, &pLockBytes);
        // SetStorage adds a reference because the local smart pointer gives up its own at the end
        // of the block. The lock bytes come in a raw pointer and are taken over as they are.
        SetStorage(pStorage);
        m_pLockBytes = pLockBytes;
        if (!m_pStorage)
            corestore::Assert("NULL != m_lpStorage", kSource, __LINE__);
        if (!m_pLockBytes)
            corestore::Assert("NULL != m_lpLockBytes", kSource, __LINE__);
    }
    // Read into locals of the stream's widths, then widened into the members.
    BYTE aspect = 0, initType = 0;
    std::string path;
    GUID clsid {};
    std::int32_t type = 0;
    sh >> aspect >> initType >> path >> clsid >> type;
    m_dwDrawAspect = aspect;
    m_nInitType = initType;
    m_csInitPathName = std::move(path);
    m_InitCLSID = clsid;
    m_eType = static_cast<OLE_OBJTYPE>(type);
}

// --- COleNode -------------------------------------------------------------------------------

COleNode::COleNode(const COleNode& other) : CElement(other)
{
    // An item not yet loaded has an empty object, and copying that would lose the content. The
    // object is assigned in the body because its copy constructor is deleted.
    other.MakeSureLoaded_Const();
    m_Object = other.m_Object;
}

void COleNode::Copy(const COleNode& other)
{
    other.MakeSureLoaded_Const();
    m_Object = other.m_Object;
}

COleObjectData& COleNode::GetOleObjectData()
{
    // The reference points into this node, and FreeContent empties the object behind it. Keep a
    // storage pointer beyond that only with a reference of its own.
    MakeSureLoaded();
    return m_Object;
}

const COleObjectData& COleNode::GetOleObjectData() const
{
    MakeSureLoaded_Const();
    return m_Object;
}

bool COleNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    // The objects get loaded only if the elements match and the other node is an OLE item too.
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pOle = dynamic_cast<const COleNode*>(pOther);
    return pOle && GetOleObjectData().IsSimilarTo(pOle->GetOleObjectData());
}

CLIPFORMAT COleNode::GetEmbeddedObjectFormat()
{
    // Registered once per process. Windows returns the same number for the same name, so other
    // programs recognise the format.
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));
    return format;
}

bool COleNode::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    if (!pSource) {
        corestore::Assert("pSource != NULL", kSource, __LINE__);
        return false;
    }
    if (!GetOleObjectData().GetStorage())
        return false;
    if (format != 0 && format != GetEmbeddedObjectFormat())
        return false;
    HWND host = GetThreadMainWindow();
    if (!host)
        return false;
    // The request lives on the stack. That works because SendMessage returns after the host has
    // handled it; a posted message would find the record gone.
    CGetAsDataSourceRequest request {pSource, this, static_cast<std::uint16_t>(format)};
    return SendMessage(host, WM_QBX_GET_AS_DATA_SOURCE, reinterpret_cast<WPARAM>(&request), 0) != 0;
}

bool COleNode::PutOnDataSource(const CGetAsDataSourceRequest& request)
{
    if (!request.pSource || !request.pNode)
        return false;
    CComPtr<ILockBytes> pLockBytes = request.pNode->GetOleObjectData().GetWholeLockBytes();
    HGLOBAL hStorage = nullptr;
    STATSTG stat {};
    // The handle still belongs to the lock bytes, so it must not be freed here or given to the
    // data source; its bytes are copied instead.
    if (!pLockBytes || FAILED(GetHGlobalFromILockBytes(pLockBytes, &hStorage)) || !hStorage ||
        FAILED(pLockBytes->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.HighPart != 0)
        return false;
    // The length comes from Stat, since a global block may be larger than the file it holds.
    const std::size_t nSize = stat.cbSize.LowPart;
    HGLOBAL hCopy = GlobalAlloc(GMEM_MOVEABLE, nSize);
    void* pTarget = hCopy ? GlobalLock(hCopy) : nullptr;
    const void* pBytes = GlobalLock(hStorage);
    if (!pTarget || !pBytes) {
        if (pBytes)
            GlobalUnlock(hStorage);
        if (hCopy)
            GlobalFree(hCopy);
        return false;
    }
    std::memcpy(pTarget, pBytes, nSize);
    GlobalUnlock(hStorage);
    GlobalUnlock(hCopy);
    const CLIPFORMAT format = GetEmbeddedObjectFormat();
    FORMATETC etc;
    etc.cfFormat = format;
    etc.tymed = TYMED_HGLOBAL;
    // From here on the copy belongs to the data source, so nothing below frees it.
    request.pSource->CacheGlobalData(format, hCopy, &etc);
    // The pictures are an extra: if the object cannot be loaded, the embedding is already on the
    // data source and the result stays true.
    IUnknown* pObject = nullptr;
    if (SUCCEEDED(OleLoad(request.pNode->GetOleObjectData().GetStorage(), IID_IUnknown, nullptr,
                          reinterpret_cast<void**>(&pObject)))) {
        PutCachedPictures(pObject, request.pSource);
        pObject->Release();
    }
    return true;
}

void COleNode::PutCachedPictures(IUnknown* pObject, COleDataSource* pSource)
{
    IDataObject* pData = nullptr;
    if (!pObject || !pSource || FAILED(pObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&pData))))
        return;
    IEnumFORMATETC* pFormats = nullptr;
    if (SUCCEEDED(pData->EnumFormatEtc(DATADIR_GET, &pFormats)) && pFormats) {
        FORMATETC each;
        while (pFormats->Next(1, &each, nullptr) == S_OK) {
            STGMEDIUM medium;
            // One format that cannot be rendered does not stop the others.
            if (FAILED(pData->GetData(&each, &medium)))
                continue;
            // A set pUnkForRelease means another object controls the lifetime of the data, so it
            // is released rather than handed on.
            if (medium.pUnkForRelease) {
                ReleaseStgMedium(&medium);
                continue;
            }
            // The data source takes over the medium; releasing it here as well would free it
            // twice.
            pSource->CacheData(each.cfFormat, &medium, &each);
        }
        pFormats->Release();
    }
    pData->Release();
}

unsigned COleNode::GetMemSizeEstimateV() const
{
    // False, because sizeof(COleNode) in GetMemSizeEstimateItself already covers the member.
    // Reading m_Object directly keeps an estimate from loading the item.
    return CElement::GetMemSizeEstimateV() + m_Object.GetMemSizeEstimate(false);
}

unsigned COleNode::GetContentDiskSize() const
{
    // An unloaded item counts 0 here, not the 30 bytes an empty object would report.
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_Object.GetDiskSizeEstimate() : 0);
}

void COleNode::FreeContent()
{
    CElement::FreeContent();
    m_Object.Free();
}

void COleNode::LoadContent(CQBXStreamHelper& sh)
{
    // The element's part comes first in the stream; SaveContent must keep the same order.
    CElement::LoadContent(sh);
    m_Object.Load(sh);
}

void COleNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    m_Object.Save(sh);
}
