// MFC's drawing objects over the DCs and objects of gdi.h: CDC with its
// output DC and attribute DC (the DC that answers device capabilities and
// measures text; they differ in a print preview), CPreviewDC, and the
// object wrappers CBitmap and CFont that own their handle. One thread at a
// time per object.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/wintypes/geometry.h"

#include <vector>

class CGdiObject {
public:
    CGdiObject() = default;
    // Deletes the object it holds.
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL DeleteObject();
    // Takes an object; FALSE when one is held already.
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    HGDIOBJ m_hObject = nullptr;
};

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* bitmap) const { return GetObjectA(m_hObject, sizeof(BITMAP), bitmap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    int GetLogFont(LOGFONTA* font) const { return GetObjectA(m_hObject, sizeof(LOGFONTA), font); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

// A logical palette: a list of colours, each with its flags. Only the list
// is kept (nothing here draws through a palette).
struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};

class CPalette {
public:
    // Takes palNumEntries entries from the record (which holds that many);
    // FALSE when made already or the record is null.
    BOOL CreatePalette(const LOGPALETTE* palette);
    bool IsCreated() const { return m_bCreated; }
    WORD GetVersion() const { return m_nVersion; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Copies up to count entries from start; answers how many.
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;

private:
    bool m_bCreated = false;
    WORD m_nVersion = 0;
    std::vector<PALETTEENTRY> m_entries;
};

class CDC {
public:
    CDC() = default;
    // Deletes a DC made by CreateCompatibleDC; an attached one is left.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC compatible with the other DC (the screen for null), as
    // both output and attribute DC.
    BOOL CreateCompatibleDC(CDC* other);
    BOOL DeleteDC();
    // Borrows a DC as both output and attribute DC.
    void Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

private:
    bool m_bOwned = false;
};

// The DC of a print preview: output to the screen, attributes of the
// printer. A printer point becomes a screen point by the ratio of the two
// resolutions along each axis, scaled by the zoom (num / den).
class CPreviewDC : public CDC {
public:
    void SetScaleRatio(int num, int den);
    void PrinterDPtoScreenDP(POINT* point) const;

private:
    int m_nScaleNum = 1;
    int m_nScaleDen = 1;
};
