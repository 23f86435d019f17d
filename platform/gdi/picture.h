// The system's picture loader: OleLoadPicture reads a BMP, JPEG or GIF file
// or an icon from a stream into an IPicture, which knows its size in
// HIMETRIC units (from the screen's resolution) and renders into a DC of
// platform/gdi. Metafiles (WMF, EMF) are not read. The data is checked
// against its own length and limits (2^26 pixels, 256 MB of input) before
// anything is allocated; damaged or unknown data gives CTL_E_INVALIDPICTURE.
// A picture is used by one thread at a time.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/storage/storage.h"

using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;

constexpr SHORT PICTYPE_UNINITIALIZED = -1;
constexpr SHORT PICTYPE_NONE = 0;
constexpr SHORT PICTYPE_BITMAP = 1;
constexpr SHORT PICTYPE_METAFILE = 2;
constexpr SHORT PICTYPE_ICON = 3;
constexpr SHORT PICTYPE_ENHMETAFILE = 4;

constexpr HRESULT CTL_E_INVALIDPICTURE = static_cast<HRESULT>(0x800A01E1);

// The part of the picture interface that the program uses.
struct IPicture : IUnknown {
    // PICTYPE_BITMAP for BMP, JPEG and GIF pictures, PICTYPE_ICON for icons.
    virtual HRESULT get_Type(SHORT* type) = 0;
    // The size: MulDiv(pixels, 2540, the screen's dots per inch) when the
    // picture was loaded.
    virtual HRESULT get_Width(OLE_XSIZE_HIMETRIC* width) = 0;
    virtual HRESULT get_Height(OLE_YSIZE_HIMETRIC* height) = 0;
    // Draws the source rectangle of the picture, given in HIMETRIC with y
    // growing upwards (so (0, height, width, -height) is the picture
    // upright), stretched into the destination rectangle (x, y, cx, cy) of
    // the DC. Transparent pixels (of GIF pictures and icons) leave the DC as
    // it is. bounds is for metafiles and not used. E_INVALIDARG for a DC that
    // is not one or a destination size below 1.
    virtual HRESULT Render(HDC dc, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                           OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, const RECT* bounds) = 0;

protected:
    ~IPicture() = default;
};

extern const IID IID_IPicture;

// Reads size bytes (0: up to the end) from the stream's position and makes
// a picture of them, answering the interface asked for (IID_IPicture or
// IID_IUnknown). runMode is not used. E_POINTER for a null stream or out
// pointer, CTL_E_INVALIDPICTURE for data that is not a picture read here,
// E_OUTOFMEMORY, E_NOINTERFACE, or the stream's error.
HRESULT OleLoadPicture(IStream* stream, LONG size, BOOL runMode, REFIID riid, void** object);
