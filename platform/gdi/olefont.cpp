/*
 * Builds a font object from a FONTDESC and keeps its description in one value structure, from
 * which the getters, the copy, the comparison and the saved form are made. OleCreateFontIndirect
 * fills that structure and hands the new object out through QueryInterface. The GDI font is made
 * when get_hFont first needs it and then cached, so Load, which replaces the description, also
 * throws the cached font away. Load and Save have to agree on the byte layout, since one reads
 * what the other writes. No lock guards the description or the cached handle.
 */
#include "platform/gdi/olefont.h"

#include "platform/wintypes/codepage.h"
#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"

#include <cstring>
#include <new>
#include <string>

const IID IID_IFont = {0xBEF6E002, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const IID IID_IFontDisp = {0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const CLSID CLSID_StdFont = {0x0BE35203, 0x8F91, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

namespace {

constexpr BYTE kVersion = 1;
constexpr BYTE kItalic = 0x02;
constexpr BYTE kUnderline = 0x04;
constexpr BYTE kStrikethrough = 0x08;
// Everything up to and including the name's length byte: 1 + 2 + 1 + 2 + 4 + 1 bytes.
constexpr std::size_t kFixedSize = 11;

struct CDescription {
    std::string name;  // UTF-8
    LONGLONG size = 0;
    SHORT weight = 400;
    SHORT charset = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;

    // IsEqual relies on this: a field added to the structure is compared with no further code, but
    // Load and Save have to be extended by hand.
    bool operator==(const CDescription&) const = default;
};

class CStdFont final : public CRefCounted<IFont, IFontDisp, IPersistStream> {
public:
    explicit CStdFont(CDescription description) : m_description(std::move(description)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is answered with the IFont pointer, the same one each time, because COM
        // compares IUnknown pointers to tell whether two interfaces belong to one object.
        if (riid == IID_IUnknown || riid == IID_IFont)
            *object = static_cast<IFont*>(this);
        else if (riid == IID_IFontDisp)
            *object = static_cast<IFontDisp*>(this);
        else if (riid == IID_IPersistStream || riid == IID_IPersist)
            *object = static_cast<IPersistStream*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT get_Name(BSTR* pName) override
    {
        if (!pName)
            return E_POINTER;
        *pName = SysAllocStringUtf8(m_description.name);
        return *pName ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_Size(CY* pSize) override
    {
        if (!pSize)
            return E_POINTER;
        pSize->int64 = m_description.size;
        return S_OK;
    }
    HRESULT get_Weight(SHORT* pWeight) override
    {
        if (!pWeight)
            return E_POINTER;
        *pWeight = m_description.weight;
        return S_OK;
    }
    HRESULT get_Italic(BOOL* pItalic) override
    {
        if (!pItalic)
            return E_POINTER;
        *pItalic = m_description.italic ? TRUE : FALSE;
        return S_OK;
    }
    HRESULT get_Charset(SHORT* pCharset) override
    {
        if (!pCharset)
            return E_POINTER;
        *pCharset = m_description.charset;
        return S_OK;
    }
    HRESULT get_hFont(HFONT* phFont) override
    {
        if (!phFont)
            return E_POINTER;
        // A failed creation leaves the handle null, so the next call tries again.
        if (!m_hFont) {
            LOGFONTA logfont{};
            HDC screen = GetDC(nullptr);
            int dpi = GetDeviceCaps(screen, LOGPIXELSY);
            ReleaseDC(nullptr, screen);
            // The size is in 1/10000 point and an inch has 72 points, hence 720000; adding half of
            // that rounds to the nearest pixel. 12 points at 96 dpi: (120000 * 96 + 360000) /
            // 720000 = 16.
            LONGLONG pixels = (m_description.size * (dpi > 0 ? dpi : 96) + 360000) / 720000;
            // A negative height asks GDI for the character height, a positive one for the whole
            // cell.
            logfont.lfHeight = -static_cast<LONG>(pixels > 4096 ? 4096 : pixels);
            logfont.lfWeight = m_description.weight;
            logfont.lfItalic = m_description.italic;
            logfont.lfUnderline = m_description.underline;
            logfont.lfStrikeOut = m_description.strikethrough;
            logfont.lfCharSet = static_cast<BYTE>(m_description.charset);
            // copy writes no terminator, so the last place of the array is left for it and a
            // longer name is cut.
            m_description.name.copy(logfont.lfFaceName, LF_FACESIZE - 1);
            m_hFont = CreateFontIndirectA(&logfont);
        }
        *phFont = m_hFont;
        return m_hFont ? S_OK : E_OUTOFMEMORY;
    }
    // The clone gets the description but not the GDI font, which it makes for itself when asked;
    // two objects holding one handle would both delete it.
    HRESULT Clone(IFont** ppFont) override
    {
        if (!ppFont)
            return E_POINTER;
        *ppFont = new (std::nothrow) CStdFont(m_description);
        return *ppFont ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT IsEqual(IFont* pFontOther) override
    {
        if (!pFontOther)
            return E_POINTER;
        // An IFont of another class gives a null pointer here and so S_FALSE, whatever it
        // describes.
        auto* other = dynamic_cast<CStdFont*>(pFontOther);
        return other && other->m_description == m_description ? S_OK : S_FALSE;
    }

    HRESULT GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        *pClassID = CLSID_StdFont;
        return S_OK;
    }
    // There are no setters: after construction the description changes in Load alone, so no edits
    // wait to be saved.
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* pStm) override
    {
        if (!pStm)
            return E_POINTER;
        BYTE fixed[kFixedSize];
        ULONG read = 0;
        // Read can succeed with fewer bytes than asked for at the end of a stream, so the count is
        // checked as well as the result.
        if (FAILED(pStm->Read(fixed, sizeof fixed, &read)) || read != sizeof fixed || fixed[0] != kVersion)
            return E_FAIL;
        // Filled aside and moved in at the end, so a stream that fails halfway leaves the font as
        // it was.
        CDescription loaded;
        loaded.charset = static_cast<SHORT>(fixed[1] | (fixed[2] << 8));
        loaded.italic = fixed[3] & kItalic;
        loaded.underline = fixed[3] & kUnderline;
        loaded.strikethrough = fixed[3] & kStrikethrough;
        loaded.weight = static_cast<SHORT>(fixed[4] | (fixed[5] << 8));
        loaded.size = static_cast<LONGLONG>(static_cast<DWORD>(fixed[6]) | (static_cast<DWORD>(fixed[7]) << 8) |
                                            (static_cast<DWORD>(fixed[8]) << 16) |
                                            (static_cast<DWORD>(fixed[9]) << 24));
        // The length comes from one byte, so it cannot exceed this buffer.
        char name[255];
        ULONG length = fixed[10];
        if (length && (FAILED(pStm->Read(name, length, &read)) || read != length))
            return E_FAIL;
        loaded.name = StoredBytesToUtf8(std::string_view(name, length));
        m_description = std::move(loaded);
        // The cached font shows the old description; without this get_hFont would go on returning
        // it.
        if (m_hFont) {
            DeleteObject(m_hFont);
            m_hFont = nullptr;
        }
        return S_OK;
    }
    HRESULT Save(IStream* pStm, BOOL) override
    {
        if (!pStm)
            return E_POINTER;
        // The length byte holds at most 255. With 254 ASCII letters and then a two-byte character,
        // the cut falls between its bytes: the first byte left out is a continuation byte, so one
        // more is dropped and 254 remain.
        std::string name = m_description.name.substr(0, 255);
        // A name cut inside a character would not read back as UTF-8.
        while (!name.empty() && name.size() < m_description.name.size() &&
               (static_cast<unsigned char>(m_description.name[name.size()]) & 0xC0) == 0x80)
            name.pop_back();
        BYTE fixed[kFixedSize];
        auto size = static_cast<DWORD>(m_description.size);
        auto charset = static_cast<WORD>(m_description.charset);
        auto weight = static_cast<WORD>(m_description.weight);
        fixed[0] = kVersion;
        fixed[1] = static_cast<BYTE>(charset);
        fixed[2] = static_cast<BYTE>(charset >> 8);
        fixed[3] = static_cast<BYTE>((m_description.italic ? kItalic : 0) | (m_description.underline ? kUnderline : 0) |
                                     (m_description.strikethrough ? kStrikethrough : 0));
        fixed[4] = static_cast<BYTE>(weight);
        fixed[5] = static_cast<BYTE>(weight >> 8);
        for (int i = 0; i < 4; ++i)
            fixed[6 + i] = static_cast<BYTE>(size >> (8 * i));
        fixed[10] = static_cast<BYTE>(name.size());
        ULONG written = 0;
        HRESULT hr = pStm->Write(fixed, sizeof fixed, &written);
        if (SUCCEEDED(hr) && written != sizeof fixed)
            hr = STG_E_MEDIUMFULL;
        if (SUCCEEDED(hr) && !name.empty()) {
            hr = pStm->Write(name.data(), static_cast<ULONG>(name.size()), &written);
            if (SUCCEEDED(hr) && written != name.size())
                hr = STG_E_MEDIUMFULL;
        }
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) override
    {
        if (!pcbSize)
            return E_POINTER;
        // The bound for the longest name, 11 + 255 = 266 bytes, whatever the present name's
        // length.
        pcbSize->QuadPart = kFixedSize + 255;
        return S_OK;
    }

private:
    ~CStdFont() override
    {
        if (m_hFont)
            DeleteObject(m_hFont);
    }

    CDescription m_description;
    HFONT m_hFont = nullptr;
};

}  // namespace

HRESULT OleCreateFontIndirect(const FONTDESC* lpFontDesc, REFIID riid, void** lplpvObj)
{
    if (!lplpvObj)
        return E_POINTER;
    *lplpvObj = nullptr;
    if (!lpFontDesc)
        return E_INVALIDARG;
    CDescription description;
    if (lpFontDesc->lpstrName)
        description.name = Utf16ToUtf8(lpFontDesc->lpstrName);
    description.size = lpFontDesc->cySize.int64;
    description.weight = lpFontDesc->sWeight;
    description.charset = lpFontDesc->sCharset;
    description.italic = lpFontDesc->fItalic;
    description.underline = lpFontDesc->fUnderline;
    description.strikethrough = lpFontDesc->fStrikethrough;
    auto* font = new (std::nothrow) CStdFont(std::move(description));
    if (!font)
        return E_OUTOFMEMORY;
    // On success QueryInterface adds the caller's reference and Release drops the one from
    // creation; on failure Release drops the last one and the font goes.
    HRESULT hr = static_cast<IFont*>(font)->QueryInterface(riid, lplpvObj);
    static_cast<IFont*>(font)->Release();
    return hr;
}
