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
        return m_pSource->GetCachedData(format) ? TRUE : FALSE;
    if (m_bClipboard)
        return IsClipboardFormatAvailable(format);
    return FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC) const
{
    if (m_pSource)
        return CopyGlobalBlock(m_pSource->GetCachedData(format));
    if (m_bClipboard)
        return CopyGlobalBlock(GetClipboardData(format));
    return nullptr;
}
