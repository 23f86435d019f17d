/*
 * Keeps GDI handles in objects and passes drawing calls on to them. A CDC holds an output and an
 * attribute handle; setters for shared state go through Both, while drawing uses the output and
 * measuring the attribute handle. Whether the destructor frees a DC depends on m_bOwned, which the
 * Create calls set and Attach and Detach clear. CPreviewDC changes the mapping on the attribute DC
 * alone and then has MirrorMapping work out the output's from it, so each change of handle,
 * origin, zoom or offset ends there. CPalette stands apart and just stores its entries.
 */
#include "platform/gdi/afxgdi.h"

#include <cstring>

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL deleted = ::DeleteObject(m_hObject);
    // Cleared whether or not the deletion succeeded, so the destructor does not try the same
    // handle again.
    m_hObject = nullptr;
    return deleted;
}

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // Refusing a second object keeps the first from being overwritten and lost. A null handle is
    // refused too, so a failed load or create passed straight in comes out as FALSE.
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
    // Both handles are the same, which is how the setters know to apply a change once and not
    // twice.
    m_hDC = m_hAttribDC = dc;
    m_bOwned = true;
    return TRUE;
}

BOOL CDC::CreateDC(const char* driver, const char* device, const char* port, const DEVMODEA* devmode)
{
    if (m_hDC)
        return FALSE;
    HDC dc = ::CreateDCA(driver, device, port, devmode);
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

// Gives up ownership with the handle, so the destructor leaves the DC to the caller. The attribute
// handle is dropped without being returned.
HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    m_bOwned = false;
    return dc;
}

void CDC::SetAttribDC(HDC dc) { m_hAttribDC = dc; }
void CDC::SetOutputDC(HDC dc) { m_hDC = dc; }
void CDC::ReleaseAttribDC() { m_hAttribDC = nullptr; }
void CDC::ReleaseOutputDC() { m_hDC = nullptr; }

HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    HGDIOBJ previous = nullptr;
    // The output comes first and the attribute DC second, so that the attribute DC's earlier
    // object is the one returned. When both are the same DC this step is skipped; a second
    // selection would return the new object as the previous one.
    if (m_hDC && m_hDC != m_hAttribDC)
        previous = ::SelectObject(m_hDC, object);
    if (m_hAttribDC)
        previous = ::SelectObject(m_hAttribDC, object);
    return previous;
}

namespace {

// Sets a value in both DCs and answers the attribute DC's old one (the
// output's when there is no attribute DC).
template <class T, class Set>
T Both(HDC output, HDC attrib, T none, Set set)
{
    T previous = none;
    if (output && output != attrib)
        previous = set(output);
    if (attrib)
        previous = set(attrib);
    return previous;
}

}  // namespace

int CDC::SetBkMode(int mode)
{
    return Both(m_hDC, m_hAttribDC, 0, [mode](HDC dc) { return ::SetBkMode(dc, mode); });
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return Both(m_hDC, m_hAttribDC, CLR_INVALID, [color](HDC dc) { return ::SetTextColor(dc, color); });
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return Both(m_hDC, m_hAttribDC, CLR_INVALID, [color](HDC dc) { return ::SetBkColor(dc, color); });
}

UINT CDC::SetTextAlign(UINT align)
{
    return Both(m_hDC, m_hAttribDC, GDI_ERROR, [align](HDC dc) { return ::SetTextAlign(dc, align); });
}

int CDC::SetMapMode(int mode)
{
    return Both(m_hDC, m_hAttribDC, 0, [mode](HDC dc) { return ::SetMapMode(dc, mode); });
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT previous{0, 0};
    // The result of Both is not needed: each call writes its old origin to previous, and as the
    // attribute DC is called last, its origin is the one that remains.
    Both(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return ::SetWindowOrgEx(dc, x, y, &previous); });
    return CPoint(previous.x, previous.y);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT previous{0, 0};
    Both(m_hDC, m_hAttribDC, FALSE, [&](HDC dc) { return ::SetViewportOrgEx(dc, x, y, &previous); });
    return CPoint(previous.x, previous.y);
}

// The attribute DC is asked first because in a preview the output's origins are scaled and shifted
// and would not match what the caller set.
CPoint CDC::GetWindowOrg() const
{
    POINT origin{0, 0};
    ::GetWindowOrgEx(m_hAttribDC ? m_hAttribDC : m_hDC, &origin);
    return CPoint(origin.x, origin.y);
}

CPoint CDC::GetViewportOrg() const
{
    POINT origin{0, 0};
    ::GetViewportOrgEx(m_hAttribDC ? m_hAttribDC : m_hDC, &origin);
    return CPoint(origin.x, origin.y);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

BOOL CDC::TextOut(int x, int y, const char* text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    HBRUSH brush = ::CreateSolidBrush(color);
    if (!brush)
        return;
    // The old brush is kept to be selected back before the deletion, since GDI does not delete a
    // brush that is still selected into a DC.
    HGDIOBJ previous = ::SelectObject(m_hDC, brush);
    ::PatBlt(m_hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    ::SelectObject(m_hDC, previous);
    ::DeleteObject(brush);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, xSrc, ySrc, rop);
}

CSize CDC::GetTextExtent(const char* text, int length) const
{
    SIZE size{0, 0};
    if (text)
        ::GetTextExtentPoint32A(m_hAttribDC, text, length < 0 ? static_cast<int>(std::strlen(text)) : length, &size);
    return CSize(size.cx, size.cy);
}

CSize CDC::TabbedTextOut(int x, int y, const char* text, int length, int tabCount, const int* tabStops, int)
{
    if (!text)
        return CSize(0, 0);
    const int count = length < 0 ? static_cast<int>(std::strlen(text)) : length;
    // Each run between tabs starts where the text before it, tabs moved to
    // their stops, ends.
    int start = 0;
    // For "ab\tc" the first run is "ab", drawn at x. The second run starts at index 3, and its
    // place is x plus the width of "ab\t". Tabs themselves draw nothing, and two in a row give an
    // empty run that is skipped.
    while (start < count) {
        int end = start;
        while (end < count && text[end] != '\t')
            ++end;
        if (end > start) {
            const DWORD before = start ? ::GetTabbedTextExtentA(m_hAttribDC, text, start, tabCount, tabStops) : 0;
            ::TextOutA(m_hDC, x + LOWORD(before), y, text + start, end - start);
        }
        start = end + 1;
    }
    // Measured over the whole text, so tabs at the end count in the width although nothing is
    // drawn for them. The low word is the width and the high word the height.
    const DWORD extent = ::GetTabbedTextExtentA(m_hAttribDC, text, count, tabCount, tabStops);
    return CSize(LOWORD(extent), HIWORD(extent));
}

BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hAttribDC, metrics); }

int CDC::StartDoc(const DOCINFOA* info) { return ::StartDocA(m_hDC, info); }
int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }

int CDC::Escape(int escape, int inputSize, const void* input, void* output)
{
    return ::Escape(m_hDC, escape, inputSize, input, output);
}

// The two DCs may be set in either order: MirrorMapping does nothing while one is missing, and the
// second call brings the mapping into force.
void CPreviewDC::SetAttribDC(HDC dc)
{
    CDC::SetAttribDC(dc);
    MirrorMapping();
}

void CPreviewDC::SetOutputDC(HDC dc)
{
    CDC::SetOutputDC(dc);
    MirrorMapping();
}

// The reset has to come before the base call, which clears m_hDC. The attribute DC keeps its own
// mapping for the next output.
void CPreviewDC::ReleaseOutputDC()
{
    // The output is lent: it gets its own mapping back.
    if (m_hDC) {
        ::SetMapMode(m_hDC, MM_TEXT);
        ::SetWindowOrgEx(m_hDC, 0, 0, nullptr);
        ::SetViewportOrgEx(m_hDC, 0, 0, nullptr);
        ::SelectClipRgn(m_hDC, nullptr);
    }
    CDC::ReleaseOutputDC();
}

// The mode goes to the attribute DC alone. Putting it on the output as well, as the base does,
// would overwrite the scaling mode kept there.
int CPreviewDC::SetMapMode(int mode)
{
    const int previous = m_hAttribDC ? ::SetMapMode(m_hAttribDC, mode) : 0;
    MirrorMapping();
    return previous;
}

CPoint CPreviewDC::SetWindowOrg(int x, int y)
{
    POINT previous{0, 0};
    if (m_hAttribDC)
        ::SetWindowOrgEx(m_hAttribDC, x, y, &previous);
    MirrorMapping();
    return CPoint(previous.x, previous.y);
}

CPoint CPreviewDC::SetViewportOrg(int x, int y)
{
    POINT previous{0, 0};
    if (m_hAttribDC)
        ::SetViewportOrgEx(m_hAttribDC, x, y, &previous);
    MirrorMapping();
    return CPoint(previous.x, previous.y);
}

int CPreviewDC::Escape(int escape, int inputSize, const void* input, void* output)
{
    return ::Escape(m_hAttribDC, escape, inputSize, input, output);
}

void CPreviewDC::SetScaleRatio(int num, int den)
{
    m_nScaleNum = num;
    m_nScaleDen = den;
    MirrorMapping();
}

void CPreviewDC::SetTopLeftOffset(CSize offset)
{
    m_sizeTopLeft = offset;
    MirrorMapping();
}

void CPreviewDC::ClipToPage()
{
    if (!m_hDC || !m_hAttribDC)
        return;
    // The full sheet with its margins. A device that reports no physical size gives 0, and its
    // printable area is used in its place.
    POINT sheet{::GetDeviceCaps(m_hAttribDC, PHYSICALWIDTH), ::GetDeviceCaps(m_hAttribDC, PHYSICALHEIGHT)};
    if (sheet.x <= 0 || sheet.y <= 0)
        sheet = POINT{::GetDeviceCaps(m_hAttribDC, HORZRES), ::GetDeviceCaps(m_hAttribDC, VERTRES)};
    PrinterDPtoScreenDP(&sheet);
    // Clip regions are in device units, so the sheet is converted to screen pixels first.
    // SelectClipRgn works with a copy, which is why the region can be deleted right after.
    HRGN page = ::CreateRectRgn(0, 0, sheet.x, sheet.y);
    ::SelectClipRgn(m_hDC, page);
    ::DeleteObject(page);
}

// With a printer of 600 dpi, a screen of 96 and a zoom of 1/2, the window extent is 1200 and the
// viewport extent 96: 1200 printer pixels, two inches, become 96 screen pixels, one inch at half
// size. The mode is set before the extents because MM_ANISOTROPIC is what lets them be chosen
// freely for each axis.
void CPreviewDC::MirrorMapping()
{
    if (!m_hDC || !m_hAttribDC || m_hDC == m_hAttribDC || m_nScaleNum <= 0 || m_nScaleDen <= 0)
        return;
    const int printerX = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), printerY = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
    const int screenX = ::GetDeviceCaps(m_hDC, LOGPIXELSX), screenY = ::GetDeviceCaps(m_hDC, LOGPIXELSY);
    if (printerX < 1 || printerY < 1 || screenX < 1 || screenY < 1)
        return;
    ::SetMapMode(m_hDC, MM_ANISOTROPIC);
    // The exact ratio: screen x zoom over printer, each axis.
    ::SetWindowExtEx(m_hDC, printerX * m_nScaleDen, printerY * m_nScaleDen, nullptr);
    ::SetViewportExtEx(m_hDC, screenX * m_nScaleNum, screenY * m_nScaleNum, nullptr);
    POINT windowOrg{0, 0}, viewportOrg{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &windowOrg);
    ::GetViewportOrgEx(m_hAttribDC, &viewportOrg);
    ::SetWindowOrgEx(m_hDC, windowOrg.x, windowOrg.y, nullptr);
    // The window origin is in logical units and was copied as it is, but the viewport origin is in
    // printer pixels and must be scaled before the offset, already in screen pixels, is added.
    PrinterDPtoScreenDP(&viewportOrg);
    ::SetViewportOrgEx(m_hDC, viewportOrg.x + m_sizeTopLeft.cx, viewportOrg.y + m_sizeTopLeft.cy, nullptr);
}
void CPreviewDC::PrinterDPtoScreenDP(POINT* point) const
{
    if (!point)
        return;
    const int printerX = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), printerY = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
    const int screenX = ::GetDeviceCaps(m_hDC, LOGPIXELSX), screenY = ::GetDeviceCaps(m_hDC, LOGPIXELSY);
    if (printerX < 1 || printerY < 1 || m_nScaleDen == 0)
        return;
    // Two steps, first resolution and then zoom: 600 printer pixels at 600 dpi give 96 on a 96 dpi
    // screen, and 48 at a zoom of 1/2. MulDiv holds the product in 64 bits and rounds to the
    // nearest at each step.
    point->x = MulDiv(MulDiv(point->x, screenX, printerX), m_nScaleNum, m_nScaleDen);
    point->y = MulDiv(MulDiv(point->y, screenY, printerY), m_nScaleNum, m_nScaleDen);
}

BOOL CPalette::CreatePalette(const LOGPALETTE* palette)
{
    if (m_bCreated || !palette)
        return FALSE;
    // A flag of its own, since a palette with no entries is created as well and an empty list
    // could not tell the two states apart.
    m_bCreated = true;
    m_nVersion = palette->palVersion;
    m_entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    UINT copied = 0;
    // Stops at the end of the list or at count, whichever comes first: with 4 entries, start 2 and
    // count 5 copy 2. A start past the end or a null buffer copies nothing and gives 0.
    for (UINT i = start; i < m_entries.size() && copied < count && entries; ++i)
        entries[copied++] = m_entries[i];
    return copied;
}
