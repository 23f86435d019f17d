/*
 * Keeps one file path and one font, and derives the label, natural size, picture, clipboard data
 * and saved form from them. Changing the path, or committing a load, sets the extent from the
 * label's measured size; a font change leaves that to the next draw, which compares widths.
 * Loading takes two steps: values are read into separate members, then a commit moves them into
 * the live ones. Activation splits the path and passes it to the desktop's opener only when it has
 * the form of an absolute local path.
 */
#include "servers/automation/QBXFileDataObj.h"

#include "servers/automation/Automation.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/ui/shellinfo.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstring>
#include <vector>

const IID IID_IQBXFileDataObj = {0xAC69B20D, 0x42D1, 0x4AAA, {0xB1, 0x4D, 0x16, 0x5F, 0x9C, 0x34, 0x9B, 0x73}};
const CLSID CLSID_QBXFileDataObj = {0xF417E5A6, 0x529F, 0x4AC1, {0x9D, 0xB5, 0x15, 0x69, 0x11, 0xF7, 0x08, 0x27}};

namespace {

constexpr std::size_t kMaxPartCharacters = 255;
// The blank canvas the icon is drawn on before it is copied.
constexpr int kCanvasSide = 31;
constexpr COLORREF kModuleIconFill = RGB(0, 128, 128);

// The first n characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t n)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n)
            return text.substr(0, i);
    }
    return text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The drawing target of the icon: the module's white 31 x 31 bitmap.
HBITMAP MakeCanvas(HDC dc)
{
    HBITMAP canvas = CreateCompatibleBitmap(dc, kCanvasSide, kCanvasSide);
    if (!canvas)
        return nullptr;
    HDC painter = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(painter, canvas);
    HGDIOBJ oldPen = SelectObject(painter, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(painter, GetStockObject(WHITE_BRUSH));
    // The null pen leaves the outline: fill one pixel beyond every side.
    Rectangle(painter, -1, -1, kCanvasSide + 1, kCanvasSide + 1);
    // The stock objects and the bitmap are deselected before the context goes: a bitmap can be
    // selected into only one context at a time, and the caller selects this one into its own.
    SelectObject(painter, oldBrush);
    SelectObject(painter, oldPen);
    SelectObject(painter, old);
    DeleteDC(painter);
    return canvas;
}

}  // namespace

// Takes the parts off from the left, then the extension from the right. "C:\docs\a.tar.gz" gives
// "C:", "\docs\", "a.tar" and ".gz"; ".profile" gives an empty name and the extension ".profile".
CPathParts SplitFilePath(const std::string& path)
{
    CPathParts parts;
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    std::size_t slash = std::string::npos;
    // The test comes before the decrement, so an empty rest skips the loop and the unsigned index
    // never wraps within it.
    for (std::size_t i = rest.size(); i-- > 0;) {
        if (IsSeparator(rest[i])) {
            slash = i;
            break;
        }
    }
    if (slash != std::string::npos) {
        parts.folder = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // The folder is already gone here, so a dot in a folder name is not taken for an extension:
    // "/a.b/c" has none.
    std::size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        parts.extension = rest.substr(dot);
        rest.erase(dot);
    }
    parts.name = rest;
    for (std::string* part : {&parts.drive, &parts.folder, &parts.name, &parts.extension})
        *part = FirstCharacters(*part, kMaxPartCharacters);
    return parts;
}

// Built once, on the first call, as a square of one colour in the system icon size. Later calls
// return the same handle, so no caller may destroy it.
HICON GetModuleFileIcon()
{
    static HICON icon = [] {
        int width = GetSystemMetrics(SM_CXICON);
        int height = GetSystemMetrics(SM_CYICON);
        std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                     kModuleIconFill);
        return CreateIconFromPixels(width, height, pixels.data());
    }();
    return icon;
}

// Until a container sets or loads a path, the label reads "Unknown". That text has no folder, so
// OpenFile refuses it.
CQBXFileDataObj::CQBXFileDataObj(IUnknown* outer)
    : CControlBase(outer, CLSID_QBXFileDataObj, IID_IQBXFileDataObj,
                   SIZEL{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)}),
      m_bstrFilePath(SysAllocString(u"Unknown"))
{
    const struct {
        CLIPFORMAT format;
        DWORD tymed;
    } offered[] = {
        {CF_METAFILEPICT, TYMED_MFPICT},
        {GetQuillboxFilePathFormat(), TYMED_HGLOBAL},
        {GetEmbeddedObjectFormat(), TYMED_ISTORAGE},
        {CF_HDROP, TYMED_HGLOBAL},
    };
    // Fills m_formats, which has exactly four places; a fifth entry in the table needs a larger
    // array. QueryGetData and EnumFormatEtc both work from this list.
    for (const auto& entry : offered) {
        FORMATETC& format = m_formats[m_nFormats++];
        format.cfFormat = entry.format;
        format.ptd = nullptr;
        format.dwAspect = DVASPECT_CONTENT;
        format.lindex = -1;
        format.tymed = entry.tymed;
    }
}

// The loaded path is still set here when a load was read but never committed. SysFreeString
// accepts null.
CQBXFileDataObj::~CQBXFileDataObj()
{
    SysFreeString(m_bstrFilePath);
    SysFreeString(m_bstrLoadedPath);
}

// The cast moves the pointer to the IQBXFileDataObj base before it becomes a void pointer; no
// reference is taken here.
void* CQBXFileDataObj::FindOwnInterface(REFIID riid)
{
    return riid == IID_IQBXFileDataObj ? static_cast<IQBXFileDataObj*>(this) : nullptr;
}

// ---- Properties ----------------------------------------------------------------

HRESULT CQBXFileDataObj::get_FilePath(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_bstrFilePath ? SysAllocStringLen(m_bstrFilePath, SysStringLen(m_bstrFilePath)) : nullptr;
    return S_OK;
}

HRESULT CQBXFileDataObj::put_FilePath(BSTR newVal)
{
    // Copied before the old path is freed, so a failed allocation leaves the property unchanged
    // and newVal may be the stored string itself.
    BSTR copy = newVal ? SysAllocStringLen(newVal, SysStringLen(newVal)) : nullptr;
    if (newVal && !copy)
        return E_OUTOFMEMORY;
    SysFreeString(m_bstrFilePath);
    m_bstrFilePath = copy;
    SetExtentHiMetric(PixelToHiMetric(GetNaturalSize()));
    return S_OK;
}

// Sets no extent itself; OnDraw notices when the label's width no longer matches and corrects it
// then.
void CQBXFileDataObj::OnFontChanged()
{
    SetDirty(true);
    FireViewChange();
    if (GetDataAdviseHolder())
        SendOnDataChange();
}

HRESULT CQBXFileDataObj::putref_Font(IFontDisp* pFont)
{
    m_spFont = pFont;
    OnFontChanged();
    return S_OK;
}

HRESULT CQBXFileDataObj::put_Font(IFontDisp* pFont)
{
    // The member is emptied first because QueryInterface below writes straight into it. A null
    // font, or one that cannot be cloned, therefore leaves the property empty, and the change is
    // still announced.
    m_spFont.Release();
    CComPtr<IFont> font;
    if (pFont && SUCCEEDED(pFont->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font)))) {
        CComPtr<IFont> clone;
        if (SUCCEEDED(font->Clone(&clone)))
            clone->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&m_spFont));
    }
    OnFontChanged();
    return S_OK;
}

HRESULT CQBXFileDataObj::get_Font(IFontDisp** ppFont)
{
    if (!ppFont)
        return E_POINTER;
    *ppFont = m_spFont.get();
    if (*ppFont)
        (*ppFont)->AddRef();
    return S_OK;
}

// "/home/u/report.txt" gives "report.txt"; a path that ends in a separator gives an empty label.
std::string CQBXFileDataObj::GetLabel() const
{
    CPathParts parts = SplitFilePath(BstrToUtf8(m_bstrFilePath));
    return parts.name + parts.extension;
}

// Measures on a temporary memory context, so it needs no window and can be called at any time. A
// label of 60 x 13 pixels gives 66 x 50.
SIZE CQBXFileDataObj::GetNaturalSize() const
{
    std::string label = GetLabel();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = nullptr;
    CComPtr<IFont> font;
    HFONT handle = nullptr;
    if (m_spFont && SUCCEEDED(m_spFont->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font))) &&
        SUCCEEDED(font->get_hFont(&handle)))
        old = SelectObject(dc, handle);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &size);
    // The font object owns the handle, so it is only deselected here, not deleted.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    return SIZE{size.cx + kLabelExtraWidth, size.cy + kLabelExtraHeight};
}

// ---- Persistence ----------------------------------------------------------------

HRESULT CQBXFileDataObj::SaveOwnProperties(CPropertyWriter& writer)
{
    writer.WriteFont(m_spFont.get());
    return writer.WriteText(m_bstrFilePath);
}

bool CQBXFileDataObj::LoadOwnProperties(CPropertyReader& reader)
{
    // Both values go into locals first. If the path fails after the font was read, the smart
    // pointer releases the font and neither the live nor the loaded members change.
    CComPtr<IFontDisp> font;
    BSTR path = nullptr;
    if (!reader.ReadFont("Font", &font) || !reader.ReadText("FilePath", &path))
        return false;
    SysFreeString(m_bstrLoadedPath);
    m_bstrLoadedPath = path;
    m_spLoadedFont = font;
    return true;
}

// Call only after LoadOwnProperties succeeded, since it replaces the live values with whatever the
// loaded members hold.
void CQBXFileDataObj::CommitOwnProperties()
{
    m_spFont = std::move(m_spLoadedFont);
    SysFreeString(m_bstrFilePath);
    m_bstrFilePath = m_bstrLoadedPath;
    // Ownership has moved to m_bstrFilePath; without this line the destructor would free the same
    // string twice.
    m_bstrLoadedPath = nullptr;
    // Must come last, as the natural size is measured from the new path and the new font.
    SetExtentHiMetric(PixelToHiMetric(GetNaturalSize()));
}

// ---- Drawing and verbs ----------------------------------------------------------

void CQBXFileDataObj::OnDraw(HDC dc, const RECT& bounds)
{
    SIZE natural = GetNaturalSize();
    SIZEL naturalHiMetric = PixelToHiMetric(natural);
    // Only widths are compared. The extent is set before the site is told, so a redraw that
    // follows finds equal widths and does not ask again.
    if (naturalHiMetric.cx != GetExtentHiMetric().cx && GetSite()) {
        SetExtentHiMetric(naturalHiMetric);
        CComPtr<IOleInPlaceSite> inPlace;
        GetSite()->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace));
        if (inPlace) {
            // Keeps the top left corner and takes the natural size: left 10 and a natural width of
            // 66 give right 76.
            RECT position{bounds.left, bounds.top, bounds.left + natural.cx, bounds.top + natural.cy};
            inPlace->OnPosRectChange(&position);
        }
    }

    std::string path = BstrToUtf8(m_bstrFilePath);
    HICON shellIcon = nullptr;
    HICON icon = nullptr;
    // Two variables keep ownership apart: shellIcon belongs to this call and is destroyed at the
    // end, while the module's shared icon must survive. An empty path draws no icon.
    if (!path.empty()) {
        SHFILEINFOA info;
        if (SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_ICON))
            shellIcon = info.hIcon;
        icon = shellIcon ? shellIcon : GetModuleFileIcon();
    }
    if (icon) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP canvas = MakeCanvas(memory);
        HGDIOBJ old = canvas ? SelectObject(memory, canvas) : nullptr;
        DrawIcon(memory, 0, 0, icon);
        int width = GetSystemMetrics(SM_CXICON);
        int height = GetSystemMetrics(SM_CYICON);
        // Centres the icon across the bounds, two pixels below the top: for left 0, right 100 and
        // a 32 pixel icon, x is 50 - 16 = 34.
        BitBlt(dc, bounds.left + (bounds.right - bounds.left) / 2 - width / 2, bounds.top + 2, width, height, memory,
               0, 0, SRCCOPY);
        // The canvas must be out of the context before DeleteObject, which fails on a selected
        // bitmap.
        if (old)
            SelectObject(memory, old);
        DeleteDC(memory);
        if (canvas)
            DeleteObject(canvas);
    }

    std::string label = GetLabel();
    if (!label.empty()) {
        // With this alignment the point passed to TextOutA is the middle of the text's bottom
        // edge, so the label sits centred on the lower border. The old alignment is put back
        // because the context is the caller's.
        UINT align = SetTextAlign(dc, TA_BOTTOM | TA_CENTER);
        TextOutA(dc, bounds.left + (bounds.right - bounds.left) / 2, bounds.bottom, label.c_str(),
                 static_cast<int>(label.size()));
        SetTextAlign(dc, align);
    }

    // Drawn last so that the frame lies over icon and label; the null brush keeps the rectangle
    // from filling over them.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);

    if (shellIcon)
        DestroyIcon(shellIcon);
}

void CQBXFileDataObj::OpenFile() const
{
    // The desktop opens a local file; the working folder the shell verb was
    // given becomes the file's folder, so only an absolute folder names it.
    CPathParts parts = SplitFilePath(BstrToUtf8(m_bstrFilePath));
    std::string folder = parts.folder;
    // Backslashes become slashes first, so the tests below need to know one separator only.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // Two leading slashes mark a network path: "\\srv\share\a.txt" has the folder "//srv/share/"
    // and is refused, while "/home/u/a.txt" passes.
    bool network = folder.size() >= 2 && folder[1] == '/';
    if (!parts.drive.empty() || folder.empty() || folder[0] != '/' || network ||
        (parts.name.empty() && parts.extension.empty())) {
        _brtrace_("The file \"%s\" is not a local path and is not opened",
                  BstrToUtf8(m_bstrFilePath).c_str());
        return;
    }
    ui::GetOpener().Open(folder + parts.name + parts.extension);
}

HRESULT CQBXFileDataObj::DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                                const RECT* lprcPosRect)
{
    // Checked before the verb, so a call with a foreign site opens nothing.
    if (pActiveSite != GetSite())
        return E_UNEXPECTED;
    if (iVerb == OLEIVERB_PRIMARY) {
        OpenFile();
        return S_OK;
    }
    if (iVerb > 0) {
        OpenFile();
        return OLEOBJ_S_INVALIDVERB;
    }
    return CControlBase::DoVerb(iVerb, lpmsg, pActiveSite, lindex, hwndParent, lprcPosRect);
}

// ---- Data -------------------------------------------------------------------------

HRESULT CQBXFileDataObj::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium)
        return E_POINTER;
    *pmedium = STGMEDIUM{};
    const UINT flags = GMEM_SHARE | GMEM_ZEROINIT | GMEM_MOVEABLE;
    if (pformatetcIn->cfFormat == GetQuillboxFilePathFormat() && (pformatetcIn->tymed & TYMED_HGLOBAL)) {
        UINT units = SysStringLen(m_bstrFilePath);
        // One unit more than the text; GMEM_ZEROINIT supplies the closing zero. The path "ab"
        // takes 6 bytes: 61 00 62 00 00 00.
        HGLOBAL memory = GlobalAlloc(flags, (static_cast<std::size_t>(units) + 1) * sizeof(char16_t));
        auto* text = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
        if (!text) {
            GlobalFree(memory);
            return STG_E_MEDIUMFULL;
        }
        // Written byte by byte, low byte first, so the layout does not depend on the machine's
        // byte order.
        for (UINT i = 0; i < units; ++i) {
            text[2 * i] = static_cast<BYTE>(m_bstrFilePath[i]);
            text[2 * i + 1] = static_cast<BYTE>(m_bstrFilePath[i] >> 8);
        }
        GlobalUnlock(memory);
        pmedium->tymed = TYMED_HGLOBAL;
        pmedium->hGlobal = memory;
        return S_OK;
    }
    if (pformatetcIn->cfFormat == CF_HDROP && (pformatetcIn->tymed & TYMED_HGLOBAL)) {
        std::string path = BstrToUtf8(m_bstrFilePath);
        // The path, its zero and the zero that ends the list always fit.
        std::size_t size = std::max(kDropBlockSize, kDropFilesHeaderSize + path.size() + 2);
        HGLOBAL memory = GlobalAlloc(flags, size);
        auto* block = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
        if (!block) {
            GlobalFree(memory);
            return STG_E_MEDIUMFULL;
        }
        // pFiles, then pt, fNC and fWide, all zero.
        block[0] = static_cast<BYTE>(kDropFilesHeaderSize);
        std::memcpy(block + kDropFilesHeaderSize, path.data(), path.size());
        GlobalUnlock(memory);
        pmedium->tymed = TYMED_HGLOBAL;
        pmedium->hGlobal = memory;
        return S_OK;
    }
    // Tests the medium only, not the format, so it must stay behind the two specific branches: a
    // path request that also accepts a metafile would otherwise get a picture.
    if (pformatetcIn->tymed & TYMED_MFPICT) {
        SIZE natural = GetNaturalSize();
        return RenderPicture(natural, PixelToHiMetric(natural), pmedium);
    }
    return DV_E_FORMATETC;
}

HRESULT CQBXFileDataObj::GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium)
{
    if (!pformatetc || !pmedium)
        return E_POINTER;
    // The medium is input here: the caller supplies the storage and keeps it, so both the request
    // and the medium must say TYMED_ISTORAGE.
    if (pformatetc->cfFormat != GetEmbeddedObjectFormat() || !(pformatetc->tymed & TYMED_ISTORAGE) ||
        pmedium->tymed != TYMED_ISTORAGE || !pmedium->pstg)
        return E_NOTIMPL;
    HRESULT hr = WriteClassStg(pmedium->pstg, CLSID_QBXFileDataObj);
    if (FAILED(hr))
        return hr;
    // FALSE says that this storage is not the one the object was loaded from.
    return CControlBase::Save(pmedium->pstg, FALSE);
}

HRESULT CQBXFileDataObj::QueryGetData(FORMATETC* pformatetc)
{
    if (!pformatetc)
        return E_POINTER;
    for (int i = 0; i < m_nFormats; ++i) {
        const FORMATETC& offered = m_formats[i];
        // Media are bit sets, so one shared bit is enough: a request for TYMED_HGLOBAL |
        // TYMED_ISTREAM matches the file drop. ptd and lindex are not compared.
        if (offered.cfFormat == pformatetc->cfFormat && offered.dwAspect == pformatetc->dwAspect &&
            (offered.tymed & pformatetc->tymed))
            return S_OK;
    }
    return DV_E_FORMATETC;
}

// The direction is not looked at; the list is the one the constructor filled.
HRESULT CQBXFileDataObj::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc)
{
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(m_nFormats), m_formats, ppenumFormatEtc);
}

HRESULT CreateQBXFileDataObj(IUnknown* outer, REFIID riid, void** object)
{
    return CreateAggregatable<CQBXFileDataObj>(outer, riid, object);
}
