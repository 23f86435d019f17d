// OLE data transfer as its objects see it: the format records and media in
// which data is offered, the data object interface, a standard enumerator
// over a table of formats, and the data advise holder that tells sinks of a
// change. Clipboard formats are those of platform/ui/clipboard.h. The objects
// follow their own threading rules (the ones here: the creating thread).
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/storage/storage.h"
#include "platform/ui/clipboard.h"

using CLIPFORMAT = WORD;

constexpr UINT CF_HDROP = 15;

// A target device; only its absence (null) is used here.
struct DVTARGETDEVICE {
    DWORD tdSize = 0;
};

constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;
constexpr DWORD DVASPECT_DOCPRINT = 8;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;
constexpr DWORD TYMED_MFPICT = 32;
constexpr DWORD TYMED_ENHMF = 64;

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    DVTARGETDEVICE* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    // The media asked for or offered (TYMED_ flags).
    DWORD tymed = TYMED_NULL;
};

// A medium and what is in it. With pUnkForRelease null the receiver owns the
// contents and frees them with ReleaseStgMedium.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    // TYMED_HGLOBAL: a block; TYMED_MFPICT: a block holding a METAFILEPICT.
    HGLOBAL hGlobal = nullptr;
    IStream* pstm = nullptr;
    IStorage* pstg = nullptr;
    IUnknown* pUnkForRelease = nullptr;
};

// Frees what the medium holds (a metafile picture's metafile too) and
// empties it; with pUnkForRelease set, releases that instead.
void ReleaseStgMedium(STGMEDIUM* medium);

// The file list of a file drop: this header (20 bytes), then the names, each
// ending in a zero, and a zero that ends the list.
struct DROPFILES {
    DWORD pFiles = 0;  // offset of the list from the start of the block
    POINT pt{};
    BOOL fNC = FALSE;
    BOOL fWide = FALSE;
};
constexpr std::size_t kDropFilesHeaderSize = 20;

extern const IID IID_IEnumFORMATETC;
extern const IID IID_IDataObject;
extern const IID IID_IAdviseSink;
extern const IID IID_IEnumSTATDATA;
extern const IID IID_IDataAdviseHolder;

struct IEnumFORMATETC : IUnknown {
    // Up to celt records; S_FALSE when fewer were left. pceltFetched may be
    // null when celt is 1.
    virtual HRESULT Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumFORMATETC** ppenum) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IAdviseSink : IUnknown {
    virtual void OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) = 0;
    virtual void OnViewChange(DWORD dwAspect, LONG lindex) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;

protected:
    ~IAdviseSink() = default;
};

constexpr DWORD ADVF_NODATA = 1;
constexpr DWORD ADVF_PRIMEFIRST = 2;
constexpr DWORD ADVF_ONLYONCE = 4;
constexpr DWORD ADVF_DATAONSTOP = 64;

struct STATDATA {
    FORMATETC formatetc;
    DWORD advf = 0;
    IAdviseSink* pAdvSink = nullptr;  // a reference the receiver releases
    DWORD dwConnection = 0;
};

struct IEnumSTATDATA : IUnknown {
    virtual HRESULT Next(ULONG celt, STATDATA* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumSTATDATA** ppenum) = 0;

protected:
    ~IEnumSTATDATA() = default;
};

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    virtual HRESULT SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;

protected:
    ~IDataObject() = default;
};

// Keeps the sinks advised on a data object and tells them of changes.
struct IDataAdviseHolder : IUnknown {
    // Connections are numbered from 1.
    virtual HRESULT Advise(IDataObject* pDataObject, FORMATETC* pFetc, DWORD advf, IAdviseSink* pAdvise,
                           DWORD* pdwConnection) = 0;
    // OLE_E_NOCONNECTION for a connection it does not have.
    virtual HRESULT Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
    // Gives each sink the data in its format (none with ADVF_NODATA, taken
    // from the data object), and drops the ADVF_ONLYONCE ones.
    virtual HRESULT SendOnDataChange(IDataObject* pDataObject, DWORD dwReserved, DWORD advf) = 0;

protected:
    ~IDataAdviseHolder() = default;
};

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** ppDAHolder);

// An enumerator over copies of the records (target devices are not copied:
// they stay null).
HRESULT SHCreateStdEnumFmtEtc(UINT cfmt, const FORMATETC* afmt, IEnumFORMATETC** ppenumFormatEtc);
