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

// Output goes to the output DC (m_hDC), measuring and device capabilities
// come from the attribute DC (m_hAttribDC), and what both must agree on
// (objects, colours, modes, origins) goes to both, as MFC does. For a
// plain DC the two are one.
class CDC {
public:
    CDC() = default;
    // Deletes a DC it made (CreateCompatibleDC, CreateDC); an attached one
    // is left.
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory DC compatible with the other DC (the screen for null), as
    // both output and attribute DC.
    BOOL CreateCompatibleDC(CDC* other);
    // A printer DC of the device (gdi.h, CreateDCA), as both DCs.
    BOOL CreateDC(const char* driver, const char* device, const char* port, const DEVMODEA* devmode);
    BOOL DeleteDC();
    // Borrows a DC as both output and attribute DC.
    void Attach(HDC dc);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }

    // Sets or drops one of the two DCs alone (borrowed, not freed).
    virtual void SetAttribDC(HDC dc);
    virtual void SetOutputDC(HDC dc);
    virtual void ReleaseAttribDC();
    virtual void ReleaseOutputDC();

    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC, index); }
    BOOL IsPrinting() const { return m_bPrinting; }

    // Into both DCs; the object selected before (the attribute DC's).
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectObject(CGdiObject* object) { return SelectObject(object ? object->GetSafeHandle() : nullptr); }
    int SetBkMode(int mode);
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    UINT SetTextAlign(UINT align);
    virtual int SetMapMode(int mode);
    // The origins before.
    virtual CPoint SetWindowOrg(int x, int y);
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint GetWindowOrg() const;
    CPoint GetViewportOrg() const;
    // Narrows the output's clip (logical coordinates).
    int IntersectClipRect(int left, int top, int right, int bottom);

    BOOL TextOut(int x, int y, const char* text, int length = -1);
    // The text with its tabs moved to the stops (as GetTabbedTextExtentA
    // counts them); measured on the attribute DC, drawn on the output. The
    // stops count from x: callers here pass x as the origin. Its extent.
    CSize TabbedTextOut(int x, int y, const char* text, int length, int tabCount, const int* tabStops, int tabOrigin);
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    void FillSolidRect(const RECT& rect, COLORREF color);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);

    // Measured on the attribute DC.
    CSize GetTextExtent(const char* text, int length = -1) const;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

    // The job calls (gdi.h) on the output DC; the escapes ask the device.
    int StartDoc(const DOCINFOA* info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    virtual int Escape(int escape, int inputSize, const void* input, void* output);

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;
    // A print or preview job draws on the DC.
    BOOL m_bPrinting = FALSE;

private:
    bool m_bOwned = false;
};

// The DC of a print preview: output to the screen (a window's bitmap),
// attributes of the printer. What is drawn in the printer's pixels lands on
// the output scaled by the ratio of the two resolutions along each axis and
// by the zoom (num / den), the printer's point (0, 0) at the top-left
// offset; the output keeps MM_ANISOTROPIC for that, whatever mode the
// printer is set to. The escapes go to the printer.
class CPreviewDC : public CDC {
public:
    void SetAttribDC(HDC dc) override;
    void SetOutputDC(HDC dc) override;
    void ReleaseOutputDC() override;
    int SetMapMode(int mode) override;
    CPoint SetWindowOrg(int x, int y) override;
    CPoint SetViewportOrg(int x, int y) override;
    int Escape(int escape, int inputSize, const void* input, void* output) override;

    void SetScaleRatio(int num, int den);
    // Where the printer's point (0, 0) lies on the output, screen pixels.
    void SetTopLeftOffset(CSize offset);
    // Clips the output to the sheet: from its corner (the output's device
    // point (0, 0)) to the sheet's size on the screen.
    void ClipToPage();
    void PrinterDPtoScreenDP(POINT* point) const;

private:
    // Gives the output the mapping that scales the printer's pixels.
    void MirrorMapping();

    int m_nScaleNum = 1;
    int m_nScaleDen = 1;
    CSize m_sizeTopLeft{0, 0};
};
