#include "platform/gdi/afxgdi.h"

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL deleted = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return deleted;
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(LoadBitmapA(nullptr, MAKEINTRESOURCEA(id))); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) { return Attach(CreateFontIndirectA(font)); }

CDC::~CDC()
{
    if (m_bOwned)
        DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* other)
{
    if (m_hDC)
        return FALSE;
    HDC dc = ::CreateCompatibleDC(other ? other->m_hDC : nullptr);
    if (!dc)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    m_bOwned = true;
    return TRUE;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC || !m_bOwned)
        return FALSE;
    BOOL deleted = ::DeleteDC(m_hDC);
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return deleted;
}

void CDC::Attach(HDC dc)
{
    m_hDC = m_hAttribDC = dc;
    m_bOwned = false;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return dc;
}

void CPreviewDC::SetScaleRatio(int num, int den)
{
    m_nScaleNum = num;
    m_nScaleDen = den;
}

void CPreviewDC::PrinterDPtoScreenDP(POINT* point) const
{
    if (!point)
        return;
    const int printerX = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), printerY = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
    const int screenX = ::GetDeviceCaps(m_hDC, LOGPIXELSX), screenY = ::GetDeviceCaps(m_hDC, LOGPIXELSY);
    if (printerX < 1 || printerY < 1 || m_nScaleDen == 0)
        return;
    point->x = MulDiv(MulDiv(point->x, screenX, printerX), m_nScaleNum, m_nScaleDen);
    point->y = MulDiv(MulDiv(point->y, screenY, printerY), m_nScaleNum, m_nScaleDen);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette)
{
    if (m_bCreated || !palette)
        return FALSE;
    m_bCreated = true;
    m_nVersion = palette->palVersion;
    m_entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    UINT copied = 0;
    for (UINT i = start; i < m_entries.size() && copied < count && entries; ++i)
        entries[copied++] = m_entries[i];
    return copied;
}
