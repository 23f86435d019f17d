/*
 * Reads clipboard-format data from one attachment at a time: a data source, the opened clipboard,
 * or another object's IDataObject. The reading methods look for the interface first, then the
 * source, then the clipboard, and give nothing without an attachment. GetIDataObject hands out the
 * interface itself, or fills a CHeldDataObject with copies, so that its result can live on after
 * Release. Two helpers settle who owns a block: CopyGlobalBlock makes a new one for its caller,
 * and OpenStorageOnBlock takes over the one it is given, whatever the outcome.
 */
#include "platform/ui/oledata.h"

#include "platform/wintypes/refcounted.h"

#include <cstring>
#include <new>

// The source is locked only while it is copied and stays its owner's; the caller owns the result.
// With a size of 0 nothing is locked or copied.
HGLOBAL CopyGlobalBlock(HGLOBAL memory, UINT flags)
{
    if (!memory)
        return nullptr;
    const size_t size = GlobalSize(memory);
    HGLOBAL copy = GlobalAlloc(flags, size);
    if (!copy)
        return nullptr;
    if (size) {
        void* from = GlobalLock(memory);
        void* to = GlobalLock(copy);
        if (!from || !to) {
            // One of the two locks may have worked alone: it is undone before the copy is freed,
            // so the source keeps its lock count.
            if (from)
                GlobalUnlock(memory);
            if (to)
                GlobalUnlock(copy);
            GlobalFree(copy);
            return nullptr;
        }
        std::memcpy(to, from, size);
        GlobalUnlock(memory);
        GlobalUnlock(copy);
    }
    return copy;
}

// Until the lock bytes exist a failure frees the block here; afterwards it is theirs, since TRUE
// has them free it with their last reference.
HRESULT OpenStorageOnBlock(HGLOBAL block, IStorage** ppStorage)
{
    if (!ppStorage) {
        GlobalFree(block);
        return E_POINTER;
    }
    *ppStorage = nullptr;
    if (!block)
        return E_INVALIDARG;
    ILockBytes* pBytes = nullptr;
    HRESULT hr = CreateILockBytesOnHGlobal(block, TRUE, &pBytes);
    if (FAILED(hr)) {
        GlobalFree(block);
        return hr;
    }
    hr = StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, ppStorage);
    // The opened storage holds its own reference to the lock bytes. When opening failed this is
    // the last one and the block goes with it, so freeing the block here too would free it twice.
    pBytes->Release();
    return hr;
}

namespace {

constexpr DWORD kAnyMedium = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI |
                             TYMED_MFPICT | TYMED_ENHMF;

// A data object over a data source of its own, which holds copies of what
// was offered: it outlives whatever it was copied from.
class CHeldDataObject final : public CRefCounted<IDataObject> {
public:
    COleDataSource& Source() { return m_source; }

    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IDataObject}); }

    // Tries the record as it stands first. Only if that fails, and a storage is among the media
    // asked, is the format fetched as a block and opened. A format that is held but not in a
    // medium asked gives DV_E_TYMED, an unknown one DV_E_FORMATETC.
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override
    {
        if (!pformatetcIn || !pmedium)
            return E_INVALIDARG;
        *pmedium = STGMEDIUM {};
        if (!m_source.HasFormat(pformatetcIn->cfFormat))
            return DV_E_FORMATETC;
        FORMATETC etc = *pformatetcIn;
        if (m_source.GetData(&etc, pmedium))
            return S_OK;
        if (!(etc.tymed & TYMED_ISTORAGE))
            return DV_E_TYMED;
        // A block of a compound file's bytes, as the clipboard holds a storage.
        etc.tymed = TYMED_HGLOBAL;
        STGMEDIUM block;
        if (!m_source.GetData(&etc, &block))
            return DV_E_TYMED;
        IStorage* pStorage = nullptr;
        const HRESULT hr = OpenStorageOnBlock(block.hGlobal, &pStorage);
        if (FAILED(hr))
            return hr;
        pmedium->tymed = TYMED_ISTORAGE;
        pmedium->pstg = pStorage;
        return S_OK;
    }
    // Fills a medium the caller made: its tymed replaces the record's, GetData makes a temporary,
    // and the content is copied over before the temporary is released.
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override
    {
        if (!pformatetc || !pmedium)
            return E_INVALIDARG;
        FORMATETC etc = *pformatetc;
        etc.tymed = pmedium->tymed;
        STGMEDIUM got;
        if (pmedium->tymed == TYMED_ISTORAGE && pmedium->pstg) {
            HRESULT hr = GetData(&etc, &got);
            if (FAILED(hr))
                return hr;
            hr = got.pstg->CopyTo(0, nullptr, nullptr, pmedium->pstg);
            ReleaseStgMedium(&got);
            return hr;
        }
        if (pmedium->tymed == TYMED_HGLOBAL && pmedium->hGlobal) {
            HRESULT hr = GetData(&etc, &got);
            if (FAILED(hr))
                return hr;
            const std::size_t nSize = GlobalSize(got.hGlobal);
            hr = STG_E_MEDIUMFULL;
            // 100 bytes of data need a block of at least 100; a smaller one is left untouched and
            // STG_E_MEDIUMFULL returned. A failed lock ends with the same code.
            if (GlobalSize(pmedium->hGlobal) >= nSize) {
                void* to = GlobalLock(pmedium->hGlobal);
                const void* from = GlobalLock(got.hGlobal);
                if (to && from) {
                    std::memcpy(to, from, nSize);
                    hr = S_OK;
                }
                if (to)
                    GlobalUnlock(pmedium->hGlobal);
                if (from)
                    GlobalUnlock(got.hGlobal);
            }
            ReleaseStgMedium(&got);
            return hr;
        }
        return DV_E_TYMED;
    }
    HRESULT QueryGetData(FORMATETC* pformatetc) override
    {
        if (!pformatetc)
            return E_INVALIDARG;
        // The first record of the format, and of the index when one from 0 is asked, decides. A
        // format held as a block also answers for a storage, because GetData can open it as one.
        for (const FORMATETC& etc : m_source.GetFormatEtcs()) {
            if (etc.cfFormat != pformatetc->cfFormat || (pformatetc->lindex >= 0 && etc.lindex != pformatetc->lindex))
                continue;
            const DWORD media = etc.tymed | (etc.tymed & TYMED_HGLOBAL ? TYMED_ISTORAGE : 0);
            return media & pformatetc->tymed ? S_OK : DV_E_TYMED;
        }
        return DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut) override
    {
        if (pformatetcOut)
            pformatetcOut->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override
    {
        if (!ppenumFormatEtc)
            return E_INVALIDARG;
        *ppenumFormatEtc = nullptr;
        if (dwDirection != DATADIR_GET)
            return E_NOTIMPL;
        const std::vector<FORMATETC> formats = m_source.GetFormatEtcs();
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), ppenumFormatEtc);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* pdwConnection) override
    {
        if (pdwConnection)
            *pdwConnection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override
    {
        if (ppenumAdvise)
            *ppenumAdvise = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    ~CHeldDataObject() override = default;

    COleDataSource m_source;
};

// The record asked for the format: the caller's, else the defaults, with
// the media given when it names none.
FORMATETC RecordOf(CLIPFORMAT format, const FORMATETC* pRecord, DWORD media)
{
    FORMATETC etc;
    if (pRecord)
        etc = *pRecord;
    etc.cfFormat = format;
    if (etc.tymed == TYMED_NULL)
        etc.tymed = media;
    return etc;
}

// Copies every format the source offers (delayed ones as rendered now).
void CopySource(const COleDataSource& from, COleDataSource& to)
{
    for (FORMATETC etc : from.GetFormatEtcs()) {
        STGMEDIUM medium;
        if (from.GetData(&etc, &medium))
            to.CacheData(etc.cfFormat, &medium, &etc);
    }
}

// Copies the clipboard's blocks, the indexed ones of a format from 0 on.
void CopyClipboard(COleDataSource& to)
{
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        const auto cf = static_cast<CLIPFORMAT>(format);
        if (HGLOBAL block = CopyGlobalBlock(GetClipboardDataAt(format, -1)))
            to.CacheGlobalData(cf, block);
        // The first index without a handle ends the loop; a block that is there but cannot be
        // copied is passed over.
        for (LONG index = 0;; ++index) {
            HANDLE at = GetClipboardDataAt(format, index);
            if (!at)
                break;
            FORMATETC etc;
            etc.cfFormat = cf;
            etc.lindex = index;
            if (HGLOBAL block = CopyGlobalBlock(at))
                to.CacheGlobalData(cf, block, &etc);
        }
    }
}

}  // namespace

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(const COleDataSource* source)
{
    Release();
    m_pSource = source;
}

BOOL COleDataObject::AttachClipboard()
{
    Release();
    if (!OpenClipboard(nullptr))
        return FALSE;
    // Set only once the clipboard is open, since Release closes it on the strength of this flag
    // alone.
    m_bClipboard = true;
    return TRUE;
}

void COleDataObject::Attach(IDataObject* pDataObject, BOOL bAutoRelease)
{
    Release();
    m_pDataObject = pDataObject;
    m_bAutoRelease = pDataObject && bAutoRelease;
}

// Every pointer and flag is cleared after use, so a second call, such as the destructor's after an
// explicit one, does nothing. The held copy loses only this object's reference; one taken with
// bAddRef keeps it alive.
void COleDataObject::Release()
{
    if (m_bClipboard)
        CloseClipboard();
    m_bClipboard = false;
    m_pSource = nullptr;
    if (m_pHeld)
        m_pHeld->Release();
    m_pHeld = nullptr;
    if (m_pDataObject && m_bAutoRelease)
        m_pDataObject->Release();
    m_pDataObject = nullptr;
    m_bAutoRelease = false;
}

// The copy is made once and kept in m_pHeld, so later calls give the same object even if the
// source has changed meanwhile. Without bAddRef the pointer is good only until Release.
IDataObject* COleDataObject::GetIDataObject(BOOL bAddRef)
{
    IDataObject* pResult = m_pDataObject;
    if (!pResult && !m_pHeld && (m_pSource || m_bClipboard)) {
        auto* pHeld = new (std::nothrow) CHeldDataObject;
        if (pHeld) {
            if (m_pSource)
                CopySource(*m_pSource, pHeld->Source());
            else
                CopyClipboard(pHeld->Source());
            m_pHeld = pHeld;
        }
    }
    if (!pResult)
        pResult = m_pHeld;
    if (pResult && bAddRef)
        pResult->AddRef();
    return pResult;
}

// Only an attached interface gets the whole record to judge; the source and the clipboard are
// asked for the format alone, so index and medium do not count there.
BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc) const
{
    if (m_pDataObject) {
        FORMATETC etc = RecordOf(format, formatEtc, kAnyMedium);
        return m_pDataObject->QueryGetData(&etc) == S_OK ? TRUE : FALSE;
    }
    if (m_pSource)
        return m_pSource->HasFormat(format) ? TRUE : FALSE;
    if (m_bClipboard)
        return IsClipboardFormatAvailable(format);
    return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc) const
{
    FORMATETC etc;
    etc.cfFormat = format;
    etc.lindex = formatEtc && formatEtc->lindex >= 0 ? formatEtc->lindex : -1;
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (m_pDataObject) {
        if (FAILED(m_pDataObject->GetData(&etc, &medium)))
            return nullptr;
        if (medium.tymed != TYMED_HGLOBAL) {
            ReleaseStgMedium(&medium);
            return nullptr;
        }
        // Without pUnkForRelease the receiver owns the medium, so its block can be handed on as it
        // is.
        if (!medium.pUnkForRelease)
            return medium.hGlobal;
        // The block stays its owner's: the caller gets a copy to free.
        HGLOBAL copy = CopyGlobalBlock(medium.hGlobal);
        ReleaseStgMedium(&medium);
        return copy;
    }
    if (m_pSource)
        return m_pSource->GetData(&etc, &medium) ? medium.hGlobal : nullptr;
    if (m_bClipboard)
        return CopyGlobalBlock(GetClipboardDataAt(format, etc.lindex));
    return nullptr;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, STGMEDIUM* pMedium, LPFORMATETC formatEtc) const
{
    if (!pMedium)
        return FALSE;
    *pMedium = STGMEDIUM {};
    FORMATETC etc = RecordOf(format, formatEtc, TYMED_HGLOBAL);
    if (m_pDataObject) {
        if (SUCCEEDED(m_pDataObject->GetData(&etc, pMedium)))
            return TRUE;
        *pMedium = STGMEDIUM {};
        return FALSE;
    }
    if (m_pSource)
        return m_pSource->GetData(&etc, pMedium);
    if (!m_bClipboard)
        return FALSE;
    HGLOBAL block = CopyGlobalBlock(GetClipboardDataAt(format, etc.lindex));
    if (!block)
        return FALSE;
    // Global memory wins when the record allows both media. OpenStorageOnBlock has taken or freed
    // the block by the time it returns, so only the last path still has to free it.
    if (etc.tymed & TYMED_HGLOBAL) {
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = block;
        return TRUE;
    }
    if (etc.tymed & TYMED_ISTORAGE) {
        IStorage* pStorage = nullptr;
        if (FAILED(OpenStorageOnBlock(block, &pStorage)))
            return FALSE;
        pMedium->tymed = TYMED_ISTORAGE;
        pMedium->pstg = pStorage;
        return TRUE;
    }
    GlobalFree(block);
    return FALSE;
}

// Takes a snapshot of the records, which GetNextFormat then walks by m_nNext; calling this again
// starts over. The clipboard's formats are listed as global memory.
void COleDataObject::BeginEnumFormats()
{
    m_Enum.clear();
    m_nNext = 0;
    if (m_pDataObject) {
        IEnumFORMATETC* pEnum = nullptr;
        if (SUCCEEDED(m_pDataObject->EnumFormatEtc(DATADIR_GET, &pEnum)) && pEnum) {
            FORMATETC etc;
            while (pEnum->Next(1, &etc, nullptr) == S_OK)
                m_Enum.push_back(etc);
            pEnum->Release();
        }
    } else if (m_pSource) {
        m_Enum = m_pSource->GetFormatEtcs();
    } else if (m_bClipboard) {
        for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
            FORMATETC etc;
            etc.cfFormat = static_cast<CLIPFORMAT>(format);
            etc.tymed = TYMED_HGLOBAL;
            m_Enum.push_back(etc);
        }
    }
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC formatEtc)
{
    if (!formatEtc || m_nNext >= m_Enum.size())
        return FALSE;
    *formatEtc = m_Enum[m_nNext++];
    return TRUE;
}
