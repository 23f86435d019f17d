// CQBXFileDataObj: a small control and embedded object that stands for one
// file. It draws the file's icon above its name, opens the file through the
// desktop's opener when activated, saves its file path (and font) with its
// container, and offers itself as the file's path, as a file drop, as a
// picture and as an embedded object. The path is text from the container:
// it is opened only when it names an absolute local path, and nothing is
// ever written or deleted under it. Apartment-threaded: used by the creating
// thread.
#pragma once

#include "servers/automation/ControlBase.h"

#include "platform/gdi/olefont.h"

#include <string>

// {AC69B20D-42D1-4AAA-B14D-165F9C349B73}
extern const IID IID_IQBXFileDataObj;
// {F417E5A6-529F-4AC1-9DB5-156911F70827}
extern const CLSID CLSID_QBXFileDataObj;
inline constexpr const char* kQBXFileDataObjProgId = "Automation.QBXFileDataObj";

// Every member answers S_OK.
struct IQBXFileDataObj : IUnknown {
    // A copy of the file path (null when it has none); the caller frees it.
    virtual HRESULT get_FilePath(BSTR* pVal) = 0;
    // Keeps a copy and sets the extent to the new natural size; neither
    // redraws nor marks the object dirty.
    virtual HRESULT put_FilePath(BSTR newVal) = 0;
    // Keep the font itself (putref) or a clone of it (put); both mark the
    // object dirty, ask the container to redraw and tell the data advice.
    virtual HRESULT putref_Font(IFontDisp* pFont) = 0;
    virtual HRESULT put_Font(IFontDisp* pFont) = 0;
    // The kept font with a reference, or null.
    virtual HRESULT get_Font(IFontDisp** ppFont) = 0;

protected:
    ~IQBXFileDataObj() = default;
};

// A path split as the previous platform splits it: drive ("C:"), folder (up
// to its last '\' or '/'), name and extension (from the last '.'), each at
// most 255 characters.
struct CPathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
CPathParts SplitFilePath(const std::string& path);

// The label and the natural-size margins.
inline constexpr int kLabelExtraWidth = 6;
inline constexpr int kLabelExtraHeight = 37;
// The file-drop block holds a path of up to this many bytes; a longer one
// gets a block just large enough.
inline constexpr std::size_t kDropBlockSize = 281;

// The module's own file icon (the one drawn when the shell knows the file
// not); it stays the module's.
HICON GetModuleFileIcon();

class CQBXFileDataObj final : public CControlBase, public IQBXFileDataObj {
public:
    explicit CQBXFileDataObj(IUnknown* outer);

    HRESULT QueryInterface(REFIID riid, void** object) override { return OuterQueryInterface(riid, object); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // IQBXFileDataObj.
    HRESULT get_FilePath(BSTR* pVal) override;
    HRESULT put_FilePath(BSTR newVal) override;
    HRESULT putref_Font(IFontDisp* pFont) override;
    HRESULT put_Font(IFontDisp* pFont) override;
    HRESULT get_Font(IFontDisp** ppFont) override;

    // Verb 0 opens the file (S_OK), a positive verb opens it and answers
    // OLEOBJ_S_INVALIDVERB; E_UNEXPECTED unless pActiveSite is the client
    // site; the rest as every control.
    HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                   const RECT* lprcPosRect) override;

    // IDataObject. GetData: "Quillbox File Path" (the path as UTF-16 with its
    // zero) and CF_HDROP (a DROPFILES block, the path as UTF-8) in global
    // memory, else the picture of the natural size for any request that
    // takes a metafile picture, else DV_E_FORMATETC; STG_E_MEDIUMFULL when
    // memory fails. GetDataHere: "Embedded Object" in a storage only, which
    // receives the class and the stream "Contents" (E_NOTIMPL otherwise).
    HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT QueryGetData(FORMATETC* pformatetc) override;
    HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;

    // The file name and extension of the path.
    std::string GetLabel() const;
    // The label's extent in the Font property's font (the system font when
    // none is set), plus the margins, in pixels.
    SIZE GetNaturalSize() const;

private:
    ~CQBXFileDataObj() override;

    void* FindOwnInterface(REFIID riid) override;
    void OnDraw(HDC dc, const RECT& bounds) override;
    HRESULT SaveOwnProperties(CPropertyWriter& writer) override;
    bool LoadOwnProperties(CPropertyReader& reader) override;
    void CommitOwnProperties() override;

    void OpenFile() const;
    void OnFontChanged();

    BSTR m_bstrFilePath = nullptr;
    CComPtr<IFontDisp> m_spFont;
    FORMATETC m_formats[4];
    int m_nFormats = 0;

    // What a load read, until it is committed.
    BSTR m_bstrLoadedPath = nullptr;
    CComPtr<IFontDisp> m_spLoadedFont;
};

HRESULT CreateQBXFileDataObj(IUnknown* outer, REFIID riid, void** object);
