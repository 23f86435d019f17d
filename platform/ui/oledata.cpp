#include "platform/ui/oledata.h"

#include <cstring>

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
    m_bClipboard = true;
    return TRUE;
}

void COleDataObject::Release()
{
    if (m_bClipboard)
        CloseClipboard();
    m_bClipboard = false;
    m_pSource = nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC) const
{
    if (m_pSource)
        return m_pSource->HasFormat(format) ? TRUE : FALSE;
    if (m_bClipboard)
        return IsClipboardFormatAvailable(format);
    return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc) const
{
    const LONG index = formatEtc && formatEtc->lindex >= 0 ? formatEtc->lindex : -1;
    if (m_pSource) {
        FORMATETC etc;
        etc.cfFormat = format;
        etc.lindex = index;
        etc.tymed = TYMED_HGLOBAL;
        STGMEDIUM medium;
        if (!m_pSource->GetData(&etc, &medium))
            return nullptr;
        return medium.hGlobal;
    }
    if (m_bClipboard)
        return CopyGlobalBlock(GetClipboardDataAt(format, index));
    return nullptr;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, STGMEDIUM* pMedium, LPFORMATETC formatEtc) const
{
    if (!pMedium)
        return FALSE;
    *pMedium = STGMEDIUM {};
    FORMATETC etc;
    if (formatEtc)
        etc = *formatEtc;
    etc.cfFormat = format;
    if (etc.tymed == TYMED_NULL)
        etc.tymed = TYMED_HGLOBAL;
    if (m_pSource)
        return m_pSource->GetData(&etc, pMedium);
    if (!m_bClipboard)
        return FALSE;
    HGLOBAL block = CopyGlobalBlock(GetClipboardDataAt(format, etc.lindex));
    if (!block)
        return FALSE;
    if (etc.tymed & TYMED_HGLOBAL) {
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = block;
        return TRUE;
    }
    if (etc.tymed & TYMED_ISTORAGE) {
        ILockBytes* pBytes = nullptr;
        if (FAILED(CreateILockBytesOnHGlobal(block, TRUE, &pBytes))) {
            GlobalFree(block);
            return FALSE;
        }
        IStorage* pStorage = nullptr;
        HRESULT hr = StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                                &pStorage);
        pBytes->Release();
        if (FAILED(hr))
            return FALSE;
        pMedium->tymed = TYMED_ISTORAGE;
        pMedium->pstg = pStorage;
        return TRUE;
    }
    GlobalFree(block);
    return FALSE;
}

void COleDataObject::BeginEnumFormats()
{
    m_Enum.clear();
    m_nNext = 0;
    if (m_pSource) {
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
