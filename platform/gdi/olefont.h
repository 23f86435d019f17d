// The standard font object of OLE: a font described by face name, size in
// points, weight, style and character set, handing out a GDI font of that
// description and saving itself into a stream. Controls keep it as their
// Font property. Used by its creating thread.
//
// Stream form (IPersistStream), little-endian:
//   offset size meaning
//   0      1    version, 1
//   1      2    character set
//   3      1    flags: 0x02 italic, 0x04 underline, 0x08 strikethrough
//   4      2    weight (400 normal, 700 bold)
//   6      4    size in 1/10000 point
//   10     1    length n of the face name in bytes
//   11     n    face name (written as UTF-8; read as stored bytes)
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/storage/persist.h"

struct CY {
    LONGLONG int64 = 0;
};

struct FONTDESC {
    UINT cbSizeofstruct = sizeof(FONTDESC);
    const OLECHAR* lpstrName = nullptr;
    CY cySize;  // 1/10000 point
    SHORT sWeight = 400;
    SHORT sCharset = 0;
    BOOL fItalic = FALSE;
    BOOL fUnderline = FALSE;
    BOOL fStrikethrough = FALSE;
};

extern const IID IID_IFont;
extern const IID IID_IFontDisp;
extern const CLSID CLSID_StdFont;

struct IFont : IUnknown {
    virtual HRESULT get_Name(BSTR* pName) = 0;
    virtual HRESULT get_Size(CY* pSize) = 0;
    virtual HRESULT get_Weight(SHORT* pWeight) = 0;
    virtual HRESULT get_Italic(BOOL* pItalic) = 0;
    virtual HRESULT get_Charset(SHORT* pCharset) = 0;
    // The font's GDI font, which stays the object's (valid while it lives).
    virtual HRESULT get_hFont(HFONT* phFont) = 0;
    // A new, independent font of the same description.
    virtual HRESULT Clone(IFont** ppFont) = 0;
    // S_OK for the same description, else S_FALSE.
    virtual HRESULT IsEqual(IFont* pFontOther) = 0;

protected:
    ~IFont() = default;
};

// The font as a property value; the same object, QueryInterface gives IFont.
struct IFontDisp : IUnknown {
protected:
    ~IFontDisp() = default;
};

// A new font object of the description, answering riid (IFont, IFontDisp,
// IPersistStream).
HRESULT OleCreateFontIndirect(const FONTDESC* lpFontDesc, REFIID riid, void** lplpvObj);
