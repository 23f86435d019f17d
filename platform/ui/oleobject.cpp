/*
 * Loads, draws, opens and creates OLE objects kept in a structured storage. The functions that
 * create from a file, a link or data fill the caller's storage and then, like OleLoad, go through
 * NewObjectOn, whose Load parses the streams into memory. Drawing, data requests and verbs work
 * from those parsed members; the storage is needed again only for saving. Each Parse function here
 * reads the layout its Make counterpart writes, so the two must change together. A damaged stream
 * does not fail Load: it is noted and told to the user later.
 */
#include "platform/ui/oleobject.h"

#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/oledata.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <unistd.h>

const CLSID CLSID_Package = {0x0003000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_StaticMetafile = {0x00000315, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_StaticDib = {0x00000316, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IEmbeddedObjectFacts = {0x5a1c0e74, 0x0b1d, 0x4e3a, {0x9c, 0x21, 0x74, 0x0e, 0x1c, 0x5a, 0x4f, 0x01}};

namespace {

const CLSID kFileMoniker = {0x00000303, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIID_IPersistStorage = IID_IPersistStorage;

// The control character in front is part of each stream's name; without it OpenStream would look
// for a different stream.
const char16_t kCompObjName[] = u"\u0001CompObj";
const char16_t kNativeName[] = u"\u0001Ole10Native";
const char16_t kOleName[] = u"\u0001Ole";
const char16_t kPresentationName[] = u"\u0002OlePres000";

// ---- Little-endian bytes -----------------------------------------------------

class CReader {
public:
    // Keeps a reference, not a copy: the bytes must outlive the reader and keep their size. m_nAt
    // never passes the end, so size() - m_nAt cannot wrap, and each check compares what is left
    // rather than m_nAt + n, which could overflow.
    explicit CReader(const std::vector<BYTE>& bytes) : m_Bytes(bytes) {}
    // Lowest byte first: 01 02 00 00 gives 0x201. With fewer than four bytes left it fails and the
    // position stays.
    bool Dword(DWORD& value)
    {
        if (m_Bytes.size() - m_nAt < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<DWORD>(m_Bytes[m_nAt + i]) << (8 * i);
        m_nAt += 4;
        return true;
    }
    bool Word(WORD& value)
    {
        if (m_Bytes.size() - m_nAt < 2)
            return false;
        value = static_cast<WORD>(m_Bytes[m_nAt] | m_Bytes[m_nAt + 1] << 8);
        m_nAt += 2;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (m_Bytes.size() - m_nAt < n)
            return false;
        m_nAt += n;
        return true;
    }
    bool Bytes(std::size_t n, std::vector<BYTE>& out)
    {
        if (m_Bytes.size() - m_nAt < n)
            return false;
        out.assign(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt),
                   m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_nAt + n));
        m_nAt += n;
        return true;
    }
    // A text ending in a zero.
    bool ZeroEnded(std::string& out)
    {
        // The search stops at the end of the bytes, so a text without its zero fails instead of
        // running on. "ab\0c" gives "ab" and leaves the reader at "c".
        const auto* begin = m_Bytes.data() + m_nAt;
        const void* zero = std::memchr(begin, 0, m_Bytes.size() - m_nAt);
        if (!zero)
            return false;
        const std::size_t n = static_cast<std::size_t>(static_cast<const BYTE*>(zero) - begin);
        out.assign(reinterpret_cast<const char*>(begin), n);
        m_nAt += n + 1;
        return true;
    }
    // A 32-bit length (its zero counted), then the text.
    bool Prefixed(std::string& out)
    {
        // 08 00 00 00 and then "Package\0" gives "Package": the counted zero is dropped. The
        // resize also cuts at an earlier zero, while m_nAt still moves past all n bytes. A length
        // of 0 gives "".
        DWORD n = 0;
        if (!Dword(n) || m_Bytes.size() - m_nAt < n)
            return false;
        const auto* begin = reinterpret_cast<const char*>(m_Bytes.data() + m_nAt);
        out.assign(begin, n > 0 && begin[n - 1] == '\0' ? n - 1 : n);
        out.resize(std::strlen(out.c_str()));
        m_nAt += n;
        return true;
    }
    std::size_t Left() const { return m_Bytes.size() - m_nAt; }

private:
    const std::vector<BYTE>& m_Bytes;
    std::size_t m_nAt = 0;
};

// Builds a byte vector in the layouts CReader reads. Get gives the vector itself, not a copy; the
// Make functions move it out, after which the writer is spent.
class CWriter {
public:
    void Dword(DWORD value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
    void Word(WORD value)
    {
        m_Bytes.push_back(static_cast<BYTE>(value));
        m_Bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    void Bytes(const void* data, std::size_t n)
    {
        const auto* p = static_cast<const BYTE*>(data);
        m_Bytes.insert(m_Bytes.end(), p, p + n);
    }
    void ZeroEnded(const std::string& text) { Bytes(text.c_str(), text.size() + 1); }
    void Prefixed(const std::string& text)
    {
        Dword(static_cast<DWORD>(text.size() + 1));
        ZeroEnded(text);
    }
    void Guid(const GUID& g)
    {
        Dword(g.Data1);
        Word(g.Data2);
        Word(g.Data3);
        Bytes(g.Data4, 8);
    }
    std::vector<BYTE>& Get() { return m_Bytes; }

private:
    std::vector<BYTE> m_Bytes;
};

// ---- Streams of a storage ------------------------------------------------------

// S_FALSE when there is no such stream; STG_E_MEDIUMFULL when it is longer
// than a stream is read; the storage's errors as they come.
HRESULT ReadWholeStream(IStorage* storage, const char16_t* name, std::vector<BYTE>& bytes)
{
    // S_FALSE is a success code and leaves bytes as they were, so callers must test for S_OK
    // before using them. Every failure of OpenStream is told as S_FALSE; the errors returned come
    // from Stat, the size limit or Read.
    IStream* stream = nullptr;
    if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) || !stream)
        return S_FALSE;
    STATSTG stat {};
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    // Checked before the resize, so that a size claimed by a damaged storage cannot ask for that
    // much memory.
    if (SUCCEEDED(hr) && stat.cbSize.QuadPart > oleobject::kMaxStreamBytes)
        hr = STG_E_MEDIUMFULL;
    if (SUCCEEDED(hr)) {
        bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
        ULONG got = 0;
        hr = bytes.empty() ? S_OK : stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
        if (SUCCEEDED(hr) && got != bytes.size())
            hr = STG_E_READFAULT;
    }
    stream->Release();
    return hr;
}

HRESULT WriteWholeStream(IStorage* storage, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStream* stream = nullptr;
    // STGM_CREATE replaces a stream of that name, so nothing of a longer old one stays behind the
    // new bytes.
    HRESULT hr = storage->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = bytes.empty() ? S_OK : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (SUCCEEDED(hr) && written != bytes.size())
        hr = STG_E_WRITEFAULT;
    stream->Release();
    return hr;
}

// Writes n as three decimal digits over the 000 of the base name: 12 gives OlePres012. Only 0 to
// 999 have a name of their own, which is the range Load goes through.
std::u16string PresentationName(int n)
{
    std::u16string name = kPresentationName;
    name[name.size() - 3] = static_cast<char16_t>(u'0' + n / 100 % 10);
    name[name.size() - 2] = static_cast<char16_t>(u'0' + n / 10 % 10);
    name[name.size() - 1] = static_cast<char16_t>(u'0' + n % 10);
    return name;
}

// Both separators count: "C:\docs\a.txt" and "/docs/a.txt" both give "a.txt". A path ending in a
// separator gives "".
std::string LastPart(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first bytes of a file on disk, to tell whether opening it would run it.
bool FirstBytes(const std::string& path, std::vector<BYTE>& head)
{
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0 || !file)
        return false;
    head.resize(512);
    std::size_t read = 0;
    if (file->ReadAt(0, head.data(), head.size(), &read) != 0)
        return false;
    head.resize(read);
    return true;
}

// ---- The object ----------------------------------------------------------------

class CEmbeddedObject final : public IOleObject,
                              public IPersistStorage,
                              public IViewObject,
                              public IViewObject2,
                              public IDataObject,
                              public IOleLink,
                              public IEmbeddedObjectFacts {
public:
    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // IUnknown is always answered with the IOleObject base: COM tells whether two pointers are
        // one object by comparing their IUnknown, and the bases have different addresses. IOleLink
        // is given only when Load found a link path, so a container can tell a link by asking for
        // it.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *object = static_cast<IOleObject*>(this);
        else if (iid == kIID_IPersistStorage || iid == IID_IPersist)
            *object = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IViewObject)
            *object = static_cast<IViewObject*>(this);
        else if (iid == IID_IViewObject2)
            *object = static_cast<IViewObject2*>(this);
        else if (iid == IID_IDataObject)
            *object = static_cast<IDataObject*>(this);
        else if (iid == IID_IOleLink && !m_csLinkPath.empty())
            *object = static_cast<IOleLink*>(this);
        else if (iid == IID_IEmbeddedObjectFacts)
            *object = static_cast<IEmbeddedObjectFacts*>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        const ULONG left = --m_nRefs;
        if (left == 0)
            delete this;
        return left;
    }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        // The new site gets its reference before the old one loses its: setting the same site
        // again must not drop it to zero in between. The destructor passes null to let the site
        // go.
        if (site)
            site->AddRef();
        if (m_pSite)
            m_pSite->Release();
        m_pSite = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override
    {
        if (!site)
            return E_POINTER;
        *site = m_pSite;
        if (m_pSite)
            m_pSite->AddRef();
        return S_OK;
    }
    // Saves nothing, whatever the option asks. The sink hears OnClose; sink, site and storage are
    // all kept.
    HRESULT Close(DWORD) override
    {
        if (m_pSink)
            m_pSink->OnClose();
        return S_OK;
    }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*) override;
    // The extent is only a fallback: NaturalExtent takes a picture's own size first. It is not
    // written to the storage, so a reloaded object does not have it.
    HRESULT SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_INVALIDARG;
        if (aspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        m_Extent = *size;
        return S_OK;
    }
    HRESULT GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size)
            return E_INVALIDARG;
        SIZE natural {};
        const HRESULT hr = NaturalExtent(aspect, natural);
        if (FAILED(hr))
            return hr;
        size->cx = natural.cx;
        size->cy = natural.cy;
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_FAIL;
    }
    HRESULT GetUserType(DWORD, LPOLESTR* userType) override
    {
        return userType ? CopyToTask(m_CompObj.userType.empty() ? GetDisplayName() : m_CompObj.userType, userType)
                        : E_POINTER;
    }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = m_Class;
        return S_OK;
    }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status)
            return E_POINTER;
        *status = IsStatic() ? OLEMISC_STATIC : 0;
        return S_OK;
    }
    // Holds one sink at a time under the fixed connection number 1; a second is refused until
    // Unadvise lets the first go.
    HRESULT Advise(IAdviseSink* sink, DWORD* connection) override
    {
        if (!sink || !connection)
            return E_INVALIDARG;
        if (m_pSink)
            return OLE_E_ADVISENOTSUPPORTED;
        sink->AddRef();
        m_pSink = sink;
        *connection = 1;
        return S_OK;
    }
    HRESULT Unadvise(DWORD connection) override
    {
        if (connection != 1 || !m_pSink)
            return OLE_E_NOCONNECTION;
        m_pSink->Release();
        m_pSink = nullptr;
        return S_OK;
    }

    // IPersistStorage
    HRESULT GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
    HRESULT IsDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    HRESULT InitNew(IStorage* storage) override
    {
        if (!storage || m_pStorage)
            return E_UNEXPECTED;
        TakeStorage(storage);
        m_bDirty = true;
        return S_OK;
    }
    HRESULT Load(IStorage* storage) override;
    HRESULT Save(IStorage* target, BOOL sameAsLoad) override
    {
        if (!target)
            return E_INVALIDARG;
        // What the object is lives in its own storage: the same one needs
        // nothing, another gets a copy of it whole.
        if (sameAsLoad || target == m_pStorage)
            return S_OK;
        if (!m_pStorage)
            return E_UNEXPECTED;
        return m_pStorage->CopyTo(0, nullptr, nullptr, target);
    }
    // After a save to another storage the object moves to that one; null or the same storage keeps
    // the present one. This is also how the object gets a storage back after HandsOffStorage,
    // until which a save to another storage gives E_UNEXPECTED.
    HRESULT SaveCompleted(IStorage* storage) override
    {
        if (storage && storage != m_pStorage) {
            ReleaseStorage();
            TakeStorage(storage);
        }
        m_bDirty = false;
        if (m_pSink)
            m_pSink->OnSave();
        return S_OK;
    }
    // Drawing, verbs and GetData go on working without the storage, as Load has parsed all they
    // need into members.
    HRESULT HandsOffStorage() override
    {
        ReleaseStorage();
        return S_OK;
    }

    // IViewObject
    HRESULT Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds, const RECTL*,
                 BOOL (*)(std::uintptr_t), std::uintptr_t) override;
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) override
    {
        if (sink)
            sink->AddRef();
        if (m_pViewSink)
            m_pViewSink->Release();
        m_pViewSink = sink;
        m_dwViewAspects = sink ? aspects : 0;
        m_dwViewAdvf = sink ? advf : 0;
        return S_OK;
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) override
    {
        if (aspects)
            *aspects = m_dwViewAspects;
        if (advf)
            *advf = m_dwViewAdvf;
        if (sink) {
            *sink = m_pViewSink;
            if (m_pViewSink)
                m_pViewSink->AddRef();
        }
        return S_OK;
    }

    // IViewObject2
    HRESULT GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZE* size) override
    {
        return size ? NaturalExtent(aspect, *size) : E_INVALIDARG;
    }

    // IDataObject: the cached pictures.
    HRESULT GetData(FORMATETC* etc, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(FORMATETC* etc) override
    {
        return etc && FindPicture(etc->cfFormat, etc->dwAspect) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (!out)
            return E_POINTER;
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const oleobject::Presentation& picture : m_Pictures) {
            FORMATETC etc;
            etc.cfFormat = static_cast<CLIPFORMAT>(picture.format);
            etc.dwAspect = picture.aspect;
            etc.tymed = picture.format == CF_METAFILEPICT ? TYMED_MFPICT : TYMED_HGLOBAL;
            formats.push_back(etc);
        }
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), out);
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // IOleLink
    HRESULT GetSourceDisplayName(LPOLESTR* name) override
    {
        return name ? CopyToTask(m_csLinkPath, name) : E_POINTER;
    }

    // IEmbeddedObjectFacts
    std::string GetDisplayName() override
    {
        // The first one known is used, from the most particular to the most general: the package's
        // label, the link's file name, the type's name for users, the program id, and last the
        // class id as text.
        if (m_bPackage && !m_Package.label.empty())
            return m_Package.label;
        if (!m_csLinkPath.empty())
            return LastPart(m_csLinkPath);
        if (!m_CompObj.userType.empty())
            return m_CompObj.userType;
        if (!m_CompObj.progId.empty())
            return m_CompObj.progId;
        return GuidToString(m_Class);
    }
    std::string GetReadError() override { return m_csReadError; }
    std::string GetLinkPath() override { return m_csLinkPath; }
    bool GetPackagedFile(std::string& name, std::vector<BYTE>& bytes) override
    {
        if (!m_bPackage)
            return false;
        name = m_Package.label.empty() ? LastPart(m_Package.sourcePath) : m_Package.label;
        bytes = m_Package.bytes;
        return true;
    }

private:
    ~CEmbeddedObject()
    {
        SetClientSite(nullptr);
        SetAdvise(0, 0, nullptr);
        if (m_pSink)
            m_pSink->Release();
        ReleaseStorage();
    }

    // The text goes out as UTF-16 with its zero in a CoTaskMemAlloc block, which the caller frees
    // with CoTaskMemFree. On failure *out is left alone.
    static HRESULT CopyToTask(const std::string& text, LPOLESTR* out)
    {
        const std::u16string wide = Utf8ToUtf16(text);
        auto* block = static_cast<OLECHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!block)
            return E_OUTOFMEMORY;
        std::memcpy(block, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
        *out = block;
        return S_OK;
    }

    // Overwrites m_pStorage without releasing it, so it must be null: Load and InitNew refuse
    // otherwise, and SaveCompleted calls ReleaseStorage first.
    void TakeStorage(IStorage* storage)
    {
        storage->AddRef();
        m_pStorage = storage;
    }
    void ReleaseStorage()
    {
        if (m_pStorage)
            m_pStorage->Release();
        m_pStorage = nullptr;
    }
    bool IsStatic() const { return m_Class == CLSID_StaticDib || m_Class == CLSID_StaticMetafile; }
    // Keeps only the first damage for the user, who sees it under the name when no picture can be
    // drawn; each one goes to the log.
    void NoteReadError(const std::string& what)
    {
        if (m_csReadError.empty())
            m_csReadError = what;
        _brtrace_("The object's storage: %s\n", what.c_str());
    }
    // For streams without which the object cannot be opened: DoVerb shows this text instead of
    // saying that no program opens the kind. Damage to the type or to a picture goes to
    // NoteReadError alone.
    void NoteContentError(const std::string& what)
    {
        if (m_csContentError.empty())
            m_csContentError = what;
        NoteReadError(what);
    }

    // A picture that can be drawn, for the aspect (content before icon when
    // the aspect is content).
    const oleobject::Presentation* FindPicture(CLIPFORMAT format, DWORD aspect) const
    {
        // The first match in stream order wins, and format 0 takes any format. The pointer is into
        // m_Pictures, which only Load changes.
        for (const oleobject::Presentation& picture : m_Pictures) {
            if (picture.aspect == aspect && (format == 0 || picture.format == format))
                return &picture;
        }
        return nullptr;
    }
    HRESULT NaturalExtent(DWORD aspect, SIZE& size) const
    {
        // The size is HIMETRIC, like the sizes stored with the pictures. A picture without a
        // positive size falls through to the extent set by SetExtent, which serves the content
        // aspect only; with neither the answer is OLE_E_BLANK.
        if (const oleobject::Presentation* picture = FindPicture(0, aspect);
            picture && picture->width > 0 && picture->height > 0) {
            size = SIZE {picture->width, picture->height};
            return S_OK;
        }
        if (m_Extent.cx > 0 && m_Extent.cy > 0 && aspect == DVASPECT_CONTENT) {
            size = SIZE {m_Extent.cx, m_Extent.cy};
            return S_OK;
        }
        return OLE_E_BLANK;
    }

    bool DrawPicture(HDC dc, const RECT& bounds, const oleobject::Presentation& picture);
    void DrawIconAndName(HDC dc, const RECT& bounds);
    HRESULT OpenPackagedFile();
    HRESULT OpenLinkedFile();

    // Begins at 1, the creator's reference, which NewObjectOn releases at its end.
    std::atomic<ULONG> m_nRefs {1};
    IOleClientSite* m_pSite = nullptr;
    IAdviseSink* m_pSink = nullptr;
    IAdviseSink* m_pViewSink = nullptr;
    DWORD m_dwViewAspects = 0;
    DWORD m_dwViewAdvf = 0;
    IStorage* m_pStorage = nullptr;
    bool m_bDirty = false;
    CLSID m_Class {};
    oleobject::CompObj m_CompObj;
    bool m_bPackage = false;
    oleobject::PackagedFile m_Package;
    std::string m_csLinkPath;
    std::vector<oleobject::Presentation> m_Pictures;
    SIZEL m_Extent {};
    std::string m_csReadError;
    // The first damage of what opens the object (its file or its link).
    std::string m_csContentError;
    std::string m_csPrivateCopy;
};

// Parses the streams once, in the order type, native data, link, pictures. Damage is noted and
// passed over, so the answer is still S_OK and the container gets an object that can show what is
// wrong. It fails only on a null storage or when the object has one already.
HRESULT CEmbeddedObject::Load(IStorage* storage)
{
    if (!storage)
        return E_INVALIDARG;
    if (m_pStorage)
        return E_UNEXPECTED;
    TakeStorage(storage);
    ReadClassStg(storage, &m_Class);
    std::vector<BYTE> bytes;
    HRESULT hr = ReadWholeStream(storage, kCompObjName, bytes);
    if (hr == S_OK && !oleobject::ParseCompObj(bytes, m_CompObj))
        NoteReadError("the object's type (\"\\1CompObj\") is damaged");
    else if (FAILED(hr))
        NoteReadError("the object's type (\"\\1CompObj\") cannot be read");
    // Comes after the type, because the test for a package below needs m_Class and the program id.
    // The stream is a length and that many bytes; anything after them is ignored.
    hr = ReadWholeStream(storage, kNativeName, bytes);
    if (hr == S_OK) {
        DWORD size = 0;
        CReader reader(bytes);
        std::vector<BYTE> native;
        if (!reader.Dword(size) || !reader.Bytes(size, native)) {
            NoteContentError("the object's native data (\"\\1Ole10Native\") are damaged");
        } else if (m_Class == CLSID_Package || m_CompObj.progId == "Package") {
            m_bPackage = oleobject::ParsePackage(native, m_Package);
            if (!m_bPackage)
                NoteContentError("the packaged file is damaged");
        }
    } else if (FAILED(hr)) {
        NoteContentError("the object's native data (\"\\1Ole10Native\") cannot be read");
    }
    // A missing stream (S_FALSE) is no damage, and ParseLinkPath gives "" for one that holds no
    // file link; in both cases the object is simply no link.
    hr = ReadWholeStream(storage, kOleName, bytes);
    if (hr == S_OK)
        m_csLinkPath = oleobject::ParseLinkPath(bytes);
    else if (FAILED(hr))
        NoteContentError("the object's link (\"\\1Ole\") cannot be read");
    // The first missing name ends the list, so pictures must be numbered from 000 without a gap. A
    // damaged one is passed over and the search goes on.
    for (int n = 0; n < 1000; ++n) {
        const std::u16string name = PresentationName(n);
        hr = ReadWholeStream(storage, name.c_str(), bytes);
        if (hr == S_FALSE)
            break;
        oleobject::Presentation picture;
        if (FAILED(hr))
            NoteReadError("a picture of the object cannot be read");
        else if (!oleobject::ParsePresentation(bytes, picture))
            NoteReadError("a picture of the object is damaged");
        else
            m_Pictures.push_back(std::move(picture));
    }
    m_bDirty = false;
    return S_OK;
}

// ---- Drawing -------------------------------------------------------------------

bool CEmbeddedObject::DrawPicture(HDC dc, const RECT& bounds, const oleobject::Presentation& picture)
{
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Bounds without an area count as drawn, so that Draw does not go on to the icon and name.
    if (width <= 0 || height <= 0)
        return true;
    if (picture.format == CF_DIB) {
        std::size_t offset = 0;
        // Checked at every drawing: the check also finds where the bits begin, and StretchDIBits
        // reads as many rows as the header claims.
        if (!oleobject::CheckPackedDib(picture.data, offset))
            return false;
        const auto* info = reinterpret_cast<const BITMAPINFO*>(picture.data.data());
        // A negative height means rows from the top down, while the source size must be positive.
        // CheckPackedDib has refused the one value that cannot be negated.
        const LONG rows = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
        return StretchDIBits(dc, bounds.left, bounds.top, width, height, 0, 0, info->bmiHeader.biWidth,
                             static_cast<int>(rows), picture.data.data() + offset, info, DIB_RGB_COLORS,
                             SRCCOPY) != 0;
    }
    if (picture.format == CF_METAFILEPICT) {
        HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(picture.data.size()), picture.data.data());
        if (!metafile)
            return false;
        // The picture's size, 2540 by 1270 for instance, becomes the window and the bounds in
        // pixels the viewport, so playing stretches the one to the other. The mode is set first,
        // because GDI ignores extents in fixed modes such as MM_TEXT.
        const int mode = SetMapMode(dc, MM_ANISOTROPIC);
        SIZE windowExt {}, viewportExt {};
        POINT viewportOrg {};
        SetWindowExtEx(dc, picture.width > 0 ? picture.width : width, picture.height > 0 ? picture.height : height,
                       &windowExt);
        SetViewportOrgEx(dc, bounds.left, bounds.top, &viewportOrg);
        SetViewportExtEx(dc, width, height, &viewportExt);
        const BOOL played = PlayMetaFile(dc, metafile);
        // The extents are put back before the mode, since after it they could be ignored.
        SetViewportExtEx(dc, viewportExt.cx, viewportExt.cy, nullptr);
        SetViewportOrgEx(dc, viewportOrg.x, viewportOrg.y, nullptr);
        SetWindowExtEx(dc, windowExt.cx, windowExt.cy, nullptr);
        SetMapMode(dc, mode);
        DeleteMetaFile(metafile);
        return played != FALSE;
    }
    return false;
}

// The shell's icon of the packaged or linked file's type, else a sheet of
// our own, with the name under it, at the top left of the bounds.
void CEmbeddedObject::DrawIconAndName(HDC dc, const RECT& bounds)
{
    constexpr int kIcon = 32, kGap = 4;
    const int x = bounds.left + kGap, y = bounds.top + kGap;
    std::string typeOf = m_bPackage ? m_Package.label : LastPart(m_csLinkPath);
    HICON icon = typeOf.empty() ? nullptr : ui::GetShell().GetFileIcon(typeOf, true, !m_csLinkPath.empty(), GetSystemMetrics(SM_CXICON));
    if (icon) {
        DrawIcon(dc, x, y, icon);
        DestroyIcon(icon);
    } else {
        // A sheet with a folded corner.
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
        HBRUSH paper = CreateSolidBrush(RGB(250, 250, 240));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, paper);
        Rectangle(dc, x + 4, y, x + kIcon - 4, y + kIcon);
        MoveToEx(dc, x + kIcon - 12, y, nullptr);
        LineTo(dc, x + kIcon - 12, y + 8);
        LineTo(dc, x + kIcon - 4, y + 8);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(paper);
        DeleteObject(pen);
    }
    std::string label = GetDisplayName();
    if (!m_csReadError.empty())
        label += "\n(" + m_csReadError + ")";
    RECT text {bounds.left + kGap, y + kIcon + kGap, bounds.right - kGap, bounds.bottom - kGap};
    if (text.right > text.left && text.bottom > text.top) {
        const int mode = SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &text, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        SetBkMode(dc, mode);
    }
}

HRESULT CEmbeddedObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds,
                              const RECTL*, BOOL (*)(std::uintptr_t), std::uintptr_t)
{
    if (!dc || !bounds)
        return E_INVALIDARG;
    const RECT rect {bounds->left, bounds->top, bounds->right, bounds->bottom};
    // Tries a picture of the aspect, then for an icon the content picture, and last the icon with
    // the name, which needs no picture. So once the DC and bounds are given the answer is always
    // S_OK.
    if (const oleobject::Presentation* picture = FindPicture(0, aspect);
        picture && DrawPicture(dc, rect, *picture))
        return S_OK;
    if (aspect == DVASPECT_ICON) {
        if (const oleobject::Presentation* content = FindPicture(0, DVASPECT_CONTENT);
            content && DrawPicture(dc, rect, *content))
            return S_OK;
    }
    DrawIconAndName(dc, rect);
    return S_OK;
}

HRESULT CEmbeddedObject::GetData(FORMATETC* etc, STGMEDIUM* medium)
{
    if (!etc || !medium)
        return E_INVALIDARG;
    const oleobject::Presentation* picture = FindPicture(etc->cfFormat, etc->dwAspect);
    if (!picture || (picture->format != CF_DIB && picture->format != CF_METAFILEPICT))
        return DV_E_FORMATETC;
    *medium = STGMEDIUM {};
    if (picture->format == CF_DIB) {
        std::size_t offset = 0;
        if (!oleobject::CheckPackedDib(picture->data, offset))
            return DV_E_FORMATETC;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, picture->data.size());
        void* bytes = block ? GlobalLock(block) : nullptr;
        if (!bytes) {
            if (block)
                GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        std::memcpy(bytes, picture->data.data(), picture->data.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        return S_OK;
    }
    // A metafile goes out as a block with a METAFILEPICT that names it; ReleaseStgMedium frees
    // both for TYMED_MFPICT. Each step runs only if the one before it worked, so the single test
    // of record covers all three.
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(picture->data.size()), picture->data.data());
    HGLOBAL block = metafile ? GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr;
    auto* record = block ? static_cast<METAFILEPICT*>(GlobalLock(block)) : nullptr;
    if (!record) {
        if (block)
            GlobalFree(block);
        if (metafile)
            DeleteMetaFile(metafile);
        return metafile ? E_OUTOFMEMORY : DV_E_FORMATETC;
    }
    record->mm = MM_ANISOTROPIC;
    record->xExt = picture->width;
    record->yExt = picture->height;
    record->hMF = metafile;
    GlobalUnlock(block);
    medium->tymed = TYMED_MFPICT;
    medium->hGlobal = block;
    return S_OK;
}

// ---- Verbs ---------------------------------------------------------------------

// The desktop may have no program for the file: the user hears it.
HRESULT HandToOpener(const std::string& path, const std::string& name)
{
    if (ui::GetOpener().Open(path))
        return S_OK;
    ui::GetPrompt().MessageBox(nullptr, "\"" + name + "\" could not be opened.", "Open Object", MB_OK | MB_ICONSTOP);
    return E_FAIL;
}

HRESULT CEmbeddedObject::OpenPackagedFile()
{
    // Label and path come from the storage and may name folders, so only the last part is used.
    const std::string name = ui::SafeFileName(
        LastPart(m_Package.label.empty() ? m_Package.sourcePath : m_Package.label));
    // Tested before the copy is written, so that the bytes of a file judged a program or script
    // are not put on disk.
    if (ui::IsRunnableFile(name, m_Package.bytes)) {
        ui::GetPrompt().MessageBox(nullptr,
                                   "\"" + name + "\" is a program or a script: it is not opened from an object.",
                                   "Open Object", MB_OK | MB_ICONSTOP);
        return E_ACCESSDENIED;
    }
    // A second opening uses the file written before, with whatever was changed in it; it is
    // written anew only if it is gone. Changes do not come back into the object.
    if (m_csPrivateCopy.empty() || ::access(m_csPrivateCopy.c_str(), F_OK) != 0)
        m_csPrivateCopy = ui::WritePrivateCopy(name, m_Package.bytes);
    if (m_csPrivateCopy.empty()) {
        ui::GetPrompt().MessageBox(nullptr, "A copy of \"" + name + "\" could not be written to open it.",
                                   "Open Object", MB_OK | MB_ICONSTOP);
        return STG_E_WRITEFAULT;
    }
    return HandToOpener(m_csPrivateCopy, name);
}

HRESULT CEmbeddedObject::OpenLinkedFile()
{
    // The start of the file serves twice: reading it shows that the file can be reached, and
    // IsRunnableFile gets the bytes along with the name.
    std::vector<BYTE> head;
    if (!FirstBytes(m_csLinkPath, head)) {
        ui::GetPrompt().MessageBox(nullptr, "The linked file \"" + m_csLinkPath + "\" cannot be read.",
                                   "Open Object", MB_OK | MB_ICONSTOP);
        return OLE_E_CANT_BINDTOSOURCE;
    }
    if (ui::IsRunnableFile(m_csLinkPath, head)) {
        ui::GetPrompt().MessageBox(nullptr,
                                   "\"" + m_csLinkPath + "\" is a program or a script: it is not opened from an "
                                   "object.",
                                   "Open Object", MB_OK | MB_ICONSTOP);
        return E_ACCESSDENIED;
    }
    return HandToOpener(m_csLinkPath, m_csLinkPath);
}

HRESULT CEmbeddedObject::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, const RECT*)
{
    // The link is asked before the package, so a storage that has both opens the linked file. The
    // other arguments are ignored, as nothing is ever activated in the container's window.
    switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
        if (!m_csLinkPath.empty())
            return OpenLinkedFile();
        if (m_bPackage)
            return OpenPackagedFile();
        // A package or link whose stream is damaged is no object of
        // another program's.
        if (!m_csContentError.empty()) {
            ui::GetPrompt().MessageBox(nullptr,
                                       "\"" + GetDisplayName() + "\" cannot be opened: " + m_csContentError + ".",
                                       "Open Object", MB_OK | MB_ICONSTOP);
            return OLE_E_BLANK;
        }
        // No program here shows another program's object: the user hears
        // why nothing opens.
        ui::GetPrompt().MessageBox(nullptr,
                                   "\"" + GetDisplayName() +
                                       "\" cannot be opened: no program here opens objects of its kind; only "
                                       "embedded files and linked files open.",
                                   "Open Object", MB_OK | MB_ICONINFORMATION);
        // A success code, like OLEOBJ_S_INVALIDVERB below: a caller that tests only with FAILED
        // takes the verb for done and must compare for the value.
        return OLEOBJ_S_CANNOT_DOVERB_NOW;
    case OLEIVERB_HIDE:
    case OLEIVERB_DISCARDUNDOSTATE: return S_OK;
    case OLEIVERB_UIACTIVATE:
    case OLEIVERB_INPLACEACTIVATE: return OLEOBJ_S_CANNOT_DOVERB_NOW;
    default: return OLEOBJ_S_INVALIDVERB;
    }
}

// ---- Creation --------------------------------------------------------------------

HRESULT NewObjectOn(IStorage* storage, REFIID riid, IOleClientSite* site, void** out)
{
    // The object starts with this function's reference, dropped at the end. On success the
    // reference from riid keeps it alive for the caller; if Load or the last QueryInterface fails,
    // that Release destroys it and lets go of storage and site.
    auto* object = new (std::nothrow) CEmbeddedObject;
    if (!object)
        return E_OUTOFMEMORY;
    IPersistStorage* persist = nullptr;
    object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    HRESULT hr = persist->Load(storage);
    persist->Release();
    if (SUCCEEDED(hr) && site) {
        IOleObject* ole = nullptr;
        object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
        ole->SetClientSite(site);
        ole->Release();
    }
    // Asked only after Load, since the answer can depend on it: IID_IOleLink on an object without
    // a link path gives E_NOINTERFACE.
    if (SUCCEEDED(hr))
        hr = object->QueryInterface(riid, out);
    static_cast<IOleObject*>(object)->Release();
    return hr;
}

// Sets *out to null before any other work, so that a later failure leaves the caller with null. hr
// is written only when the answer is false.
bool CheckOut(IStorage* storage, void** out, HRESULT& hr)
{
    if (!out) {
        hr = E_POINTER;
        return false;
    }
    *out = nullptr;
    if (!storage) {
        hr = E_INVALIDARG;
        return false;
    }
    return true;
}

// The same, and data to make the object from.
bool CheckOut(IStorage* storage, void** out, HRESULT& hr, const IDataObject* data)
{
    if (!CheckOut(storage, out, hr))
        return false;
    if (!data)
        hr = E_INVALIDARG;
    return data != nullptr;
}

// The native stream is the package with its length in front, as Load expects it. Class, type and
// bytes are written in turn and committed at the end; the first failure ends the chain, and
// OleCreateFromFile then makes no object.
HRESULT WritePackage(IStorage* storage, const std::string& path, const std::vector<BYTE>& bytes)
{
    oleobject::PackagedFile file;
    file.label = LastPart(path);
    file.sourcePath = path;
    file.bytes = bytes;
    const std::vector<BYTE> native = oleobject::MakePackage(file);
    CWriter stream;
    stream.Dword(static_cast<DWORD>(native.size()));
    stream.Bytes(native.data(), native.size());
    HRESULT hr = storage->SetClass(CLSID_Package);
    if (SUCCEEDED(hr))
        hr = WriteWholeStream(storage, kCompObjName, oleobject::MakeCompObj(CLSID_Package, "Package", "Package"));
    if (SUCCEEDED(hr))
        hr = WriteWholeStream(storage, kNativeName, stream.Get());
    if (SUCCEEDED(hr))
        hr = storage->Commit(STGC_DEFAULT);
    return hr;
}

// Has the class and type of a package but writes no native stream: what makes it a link is the
// path in the \1Ole stream. Only the path is kept, nothing of the file's content.
HRESULT WriteLink(IStorage* storage, const std::string& path)
{
    HRESULT hr = storage->SetClass(CLSID_Package);
    if (SUCCEEDED(hr))
        hr = WriteWholeStream(storage, kCompObjName, oleobject::MakeCompObj(CLSID_Package, "Package", "Package"));
    if (SUCCEEDED(hr))
        hr = WriteWholeStream(storage, kOleName, oleobject::MakeLinkStream(path));
    if (SUCCEEDED(hr))
        hr = storage->Commit(STGC_DEFAULT);
    return hr;
}

// The one file of a file drop; "" without exactly one.
std::string DroppedFile(IDataObject* data)
{
    FORMATETC etc;
    etc.cfFormat = CF_HDROP;
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (FAILED(data->GetData(&etc, &medium)) || !medium.hGlobal)
        return {};
    std::string path;
    const std::size_t size = GlobalSize(medium.hGlobal);
    const auto* block = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
    // The header must be there whole, and its offset to the names is cut to the block's size, so
    // the list can be empty but never begins past the end.
    if (block && size >= kDropFilesHeaderSize) {
        DROPFILES header;
        std::memcpy(&header, block, kDropFilesHeaderSize);
        std::vector<BYTE> list(block + std::min<std::size_t>(header.pFiles, size), block + size);
        CReader reader(list);
        std::string first, second;
        // The list is texts ending in zeros, with an empty one after the last: "/a/b.txt\0\0"
        // gives the path, "/a\0/b\0\0" gives "". A list of wide names gives "" too.
        if (!header.fWide && reader.ZeroEnded(first) && !first.empty() && reader.ZeroEnded(second) && second.empty())
            path = first;
    }
    if (block)
        GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return path;
}

}  // namespace

// ---- The stream readers --------------------------------------------------------

namespace oleobject {

// Both texts are written with their length and zero. The class stands here and in the storage
// itself; Load takes its class from the storage.
std::vector<BYTE> MakeCompObj(const CLSID& clsid, const std::string& userType, const std::string& progId)
{
    CWriter out;
    out.Dword(0xFFFE0001);
    out.Dword(0x00000A03);
    out.Dword(0xFFFFFFFF);
    out.Guid(clsid);
    out.Prefixed(userType);
    out.Dword(0);  // no clipboard format
    out.Prefixed(progId);
    out.Dword(0x71B239F4);  // the Unicode marker, with no Unicode texts
    out.Dword(0);
    out.Dword(0);
    out.Dword(0);
    return std::move(out.Get());
}

bool ParsePresentation(const std::vector<BYTE>& bytes, Presentation& out)
{
    CReader reader(bytes);
    DWORD marker = 0, device = 0, index = 0, advf = 0, reserved = 0, width = 0, height = 0, size = 0;
    if (!reader.Dword(marker))
        return false;
    // After either of these two markers comes a format number. Any other marker is the length of a
    // format's name, which is skipped and leaves out.format as it was; a length of 0 is refused.
    if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) {
        if (!reader.Dword(out.format))
            return false;
    } else if (marker == 0 || !reader.Skip(marker)) {
        return false;
    }
    // The device part counts its own four bytes, so 4 means none and less than 4 is damage. Index,
    // advise flags and the reserved number are read only to get past them. The data must be there
    // in full length.
    if (!reader.Dword(device) || device < 4 || !reader.Skip(device - 4) || !reader.Dword(out.aspect) ||
        !reader.Dword(index) || !reader.Dword(advf) || !reader.Dword(reserved) || !reader.Dword(width) ||
        !reader.Dword(height) || !reader.Dword(size) || !reader.Bytes(size, out.data))
        return false;
    out.width = static_cast<LONG>(width);
    out.height = static_cast<LONG>(height);
    return true;
}

// Ten numbers, 40 bytes in all, then the picture's data, in the order ParsePresentation reads
// them. Width and height keep their sign through the casts both ways.
std::vector<BYTE> MakePresentation(const Presentation& presentation)
{
    CWriter out;
    out.Dword(0xFFFFFFFF);
    out.Dword(presentation.format);
    out.Dword(4);  // no target device
    out.Dword(presentation.aspect);
    out.Dword(0xFFFFFFFF);
    out.Dword(ADVF_PRIMEFIRST);
    out.Dword(0);
    out.Dword(static_cast<DWORD>(presentation.width));
    out.Dword(static_cast<DWORD>(presentation.height));
    out.Dword(static_cast<DWORD>(presentation.data.size()));
    out.Bytes(presentation.data.data(), presentation.data.size());
    return std::move(out.Get());
}

bool ParsePackage(const std::vector<BYTE>& native, PackagedFile& out)
{
    // Accepts only a leading 2 and a type of 3; the second copy of the path is skipped by its
    // length, and bytes after the file are ignored. A failure may leave out half filled, so
    // m_bPackage must be tested before m_Package is used.
    CReader reader(native);
    WORD signature = 0, unknown = 0, type = 0;
    DWORD pathLength = 0, size = 0;
    std::string temporary;
    if (!reader.Word(signature) || signature != 2 || !reader.ZeroEnded(out.label) ||
        !reader.ZeroEnded(out.sourcePath) || !reader.Word(unknown) || !reader.Word(type) || type != 3 ||
        !reader.Dword(pathLength) || !reader.Skip(pathLength) || !reader.Dword(size) || !reader.Bytes(size, out.bytes))
        return false;
    return true;
}

// The source path goes in twice, once ended by a zero and once with its length. Label "a.txt",
// path "/d/a.txt" and 10 bytes of content make 2 + 6 + 9 + 4 + 13 + 4 + 10 = 48 bytes.
std::vector<BYTE> MakePackage(const PackagedFile& file)
{
    CWriter out;
    out.Word(2);
    out.ZeroEnded(file.label);
    out.ZeroEnded(file.sourcePath);
    out.Word(0);
    out.Word(3);
    out.Prefixed(file.sourcePath);
    out.Dword(static_cast<DWORD>(file.bytes.size()));
    out.Bytes(file.bytes.data(), file.bytes.size());
    return std::move(out.Get());
}

// Gives "", which Load takes as no link, for anything but an absolute file moniker. The two
// monikers in front are skipped by their lengths; the third must begin with the file moniker's
// class, then a word, then the path with its length.
std::string ParseLinkPath(const std::vector<BYTE>& bytes)
{
    CReader reader(bytes);
    DWORD version = 0, flags = 0, update = 0, reserved = 0, monikerSize = 0, relativeSize = 0, absoluteSize = 0;
    if (!reader.Dword(version) || !reader.Dword(flags) || !(flags & 1) || !reader.Dword(update) ||
        !reader.Dword(reserved) || !reader.Dword(monikerSize) || !reader.Skip(monikerSize) ||
        !reader.Dword(relativeSize) || !reader.Skip(relativeSize) || !reader.Dword(absoluteSize))
        return {};
    std::vector<BYTE> moniker;
    if (!reader.Bytes(absoluteSize, moniker))
        return {};
    CReader inner(moniker);
    std::vector<BYTE> clsid;
    WORD anti = 0;
    std::string path;
    if (!inner.Bytes(16, clsid) || !inner.Word(anti) || !inner.Prefixed(path))
        return {};
    CWriter expected;
    expected.Guid(kFileMoniker);
    if (clsid != expected.Get())
        return {};
    return path;
}

// Gives the first two monikers a length of 0 and writes only the absolute one, which is the one
// ParseLinkPath reads. For the path "/d/a.txt" the moniker has 16 + 2 + 13 + 4 + 20 + 4 = 59
// bytes, after 28 bytes of header.
std::vector<BYTE> MakeLinkStream(const std::string& path)
{
    CWriter moniker;
    moniker.Guid(kFileMoniker);
    moniker.Word(0);
    moniker.Prefixed(path);
    moniker.Word(0xFFFF);
    moniker.Word(0xDEAD);
    for (int i = 0; i < 5; ++i)
        moniker.Dword(0);
    moniker.Dword(0);
    CWriter out;
    out.Dword(0x02000001);
    out.Dword(1);
    out.Dword(1);
    out.Dword(0);
    out.Dword(0);
    out.Dword(0);
    out.Dword(static_cast<DWORD>(moniker.Get().size()));
    out.Bytes(moniker.Get().data(), moniker.Get().size());
    return std::move(out.Get());
}

// Makes sure that header, colour table and all rows lie within dib before GDI reads them;
// bitsOffset is set only on true. Callers rely on it when they read the header and negate its
// height without tests of their own.
bool CheckPackedDib(const std::vector<BYTE>& dib, std::size_t& bitsOffset)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > dib.size() || header.biWidth <= 0 ||
        header.biHeight == 0 || header.biHeight == LONG(0x80000000) || header.biPlanes != 1)
        return false;
    const std::uint64_t width = static_cast<std::uint64_t>(header.biWidth);
    const std::uint64_t height = static_cast<std::uint64_t>(header.biHeight < 0 ? -std::int64_t(header.biHeight)
                                                                                 : header.biHeight);
    // Both factors are below 2^31, so the 64-bit product cannot overflow.
    if (width * height > kMaxPicturePixels)
        return false;
    std::uint64_t colours = 0;
    switch (header.biBitCount) {
    case 1:
    case 4:
    case 8:
        // A count of 0 stands for the full table, 256 colours at 8 bits. More than the depth can
        // address is refused.
        colours = header.biClrUsed ? header.biClrUsed : (1u << header.biBitCount);
        if (colours > (1u << header.biBitCount))
            return false;
        break;
    case 16:
    case 24:
    case 32: colours = header.biClrUsed; break;
    default: return false;
    }
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)
        return false;
    // The three colour masks follow a plain 40-byte header like extra table entries; longer
    // headers hold them within biSize.
    if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER))
        colours += 3;
    // Rows are padded to 4 bytes: 10 pixels of 8 bits take 12. A 10 by 10 picture with 256 colours
    // has its bits at 40 + 1024 = 1064 and needs 1184 bytes. The offset is tested first so that
    // the subtraction cannot wrap.
    const std::uint64_t stride = (width * header.biBitCount + 31) / 32 * 4;
    const std::uint64_t offset = header.biSize + colours * 4;
    if (offset > dib.size() || stride * height > dib.size() - offset)
        return false;
    bitsOffset = static_cast<std::size_t>(offset);
    return true;
}

}  // namespace oleobject

// ---- The container functions ---------------------------------------------------

HRESULT OleLoad(IStorage* pStg, REFIID riid, IOleClientSite* pClientSite, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr))
        return hr;
    return NewObjectOn(pStg, riid, pClientSite, ppvObj);
}

// Does not call SaveCompleted: until the caller does, an object of this file keeps its old storage
// and its dirty mark.
HRESULT OleSave(IPersistStorage* pPS, IStorage* pStg, BOOL fSameAsLoad)
{
    if (!pPS || !pStg)
        return E_INVALIDARG;
    CLSID clsid {}, stored {};
    HRESULT hr = pPS->GetClassID(&clsid);
    if (FAILED(hr))
        return hr;
    // The class goes in only when it differs, so that an unchanged object
    // leaves its storage as it was.
    if (FAILED(ReadClassStg(pStg, &stored)) || stored != clsid) {
        hr = WriteClassStg(pStg, clsid);
        if (FAILED(hr))
            return hr;
    }
    return pPS->Save(pStg, fSameAsLoad);
}

HRESULT OleDraw(IUnknown* pUnk, DWORD dwAspect, HDC hdcDraw, const RECT* lprcBounds)
{
    if (!pUnk || !hdcDraw || !lprcBounds)
        return E_INVALIDARG;
    IViewObject* view = nullptr;
    HRESULT hr = pUnk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    if (FAILED(hr) || !view)
        return OLE_E_BLANK;
    const RECTL bounds {lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    hr = view->Draw(dwAspect, -1, nullptr, nullptr, nullptr, hdcDraw, &bounds, nullptr, nullptr, 0);
    view->Release();
    return hr;
}

HRESULT OleSetContainedObject(IUnknown* pUnknown, BOOL) { return pUnknown ? S_OK : E_INVALIDARG; }

// No class can be started by its id here: the call fails whatever the id, and *ppvObj gets null.
// Objects come from storages, files or data.
HRESULT OleCreate(REFCLSID, REFIID, DWORD, FORMATETC*, IOleClientSite*, IStorage*, void** ppvObj)
{
    if (ppvObj)
        *ppvObj = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRESULT OleCreateFromFile(REFCLSID, const std::string& fileName, REFIID riid, DWORD, FORMATETC*,
                          IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr))
        return hr;
    std::string bytes;
    // The limit leaves 4096 bytes for the names and lengths MakePackage adds, since
    // ReadWholeStream refuses a stream over kMaxStreamBytes. A larger file gives STG_E_MEDIUMFULL,
    // any other reading error STG_E_FILENOTFOUND.
    const int error = fsutil::ReadFile(fileName, &bytes, oleobject::kMaxStreamBytes - 4096);
    if (error == EFBIG)
        return STG_E_MEDIUMFULL;
    if (error != 0)
        return STG_E_FILENOTFOUND;
    hr = WritePackage(pStg, fileName, std::vector<BYTE>(bytes.begin(), bytes.end()));
    return SUCCEEDED(hr) ? NewObjectOn(pStg, riid, pClientSite, ppvObj) : hr;
}

// Does not look at the file: a name that leads nowhere still makes a link, and opening it later
// gives OLE_E_CANT_BINDTOSOURCE.
HRESULT OleCreateLinkToFile(const std::string& fileName, REFIID riid, DWORD, FORMATETC*, IOleClientSite* pClientSite,
                            IStorage* pStg, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr))
        return hr;
    if (fileName.empty())
        return E_INVALIDARG;
    hr = WriteLink(pStg, fileName);
    return SUCCEEDED(hr) ? NewObjectOn(pStg, riid, pClientSite, ppvObj) : hr;
}

// An embedded object's storage comes first, copied whole into pStg; only if the data gives none is
// a drop of exactly one file packaged. Once the format is given, a failure to copy it is returned
// and the drop is not tried.
HRESULT OleCreateFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                          IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr, pSrcDataObj))
        return hr;
    FORMATETC etc;
    etc.cfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Embedded Object"));
    etc.tymed = TYMED_ISTORAGE | TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (SUCCEEDED(pSrcDataObj->GetData(&etc, &medium))) {
        IStorage* source = nullptr;
        if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
            source = medium.pstg;
            // ReleaseStgMedium below drops the medium's reference, so source needs one of its own
            // to outlive it.
            source->AddRef();
            hr = S_OK;
        } else if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
            // OpenStorageOnBlock takes over the block it gets, while the medium's own is released
            // below: hence the copy. If copying fails, the null block gives E_INVALIDARG.
            hr = OpenStorageOnBlock(CopyGlobalBlock(medium.hGlobal), &source);
        } else {
            hr = DV_E_TYMED;
        }
        ReleaseStgMedium(&medium);
        if (SUCCEEDED(hr)) {
            hr = source->CopyTo(0, nullptr, nullptr, pStg);
            source->Release();
        }
        if (SUCCEEDED(hr))
            hr = pStg->Commit(STGC_DEFAULT);
        return SUCCEEDED(hr) ? NewObjectOn(pStg, riid, pClientSite, ppvObj) : hr;
    }
    const std::string file = DroppedFile(pSrcDataObj);
    if (file.empty())
        return DV_E_FORMATETC;
    return OleCreateFromFile(CLSID {}, file, riid, renderopt, pFormatEtc, pClientSite, pStg, ppvObj);
}

// Makes an object that is only a picture: it writes the static class and one presentation stream,
// with no type, native data or link. GetMiscStatus then reports OLEMISC_STATIC.
HRESULT OleCreateStaticFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD, FORMATETC*, IOleClientSite* pClientSite,
                                IStorage* pStg, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr, pSrcDataObj))
        return hr;
    FORMATETC etc;
    etc.cfFormat = CF_DIB;
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (FAILED(pSrcDataObj->GetData(&etc, &medium)) || !medium.hGlobal)
        return DV_E_FORMATETC;
    oleobject::Presentation picture;
    picture.format = CF_DIB;
    const std::size_t size = GlobalSize(medium.hGlobal);
    if (const auto* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal))) {
        picture.data.assign(bytes, bytes + size);
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    std::size_t offset = 0;
    if (!oleobject::CheckPackedDib(picture.data, offset))
        return DV_E_FORMATETC;
    BITMAPINFOHEADER header;
    std::memcpy(&header, picture.data.data(), sizeof header);
    // At 96 dpi a bitmap of 96 by 48 pixels is stored as 2540 by 1270. The rows' direction stays
    // in the header; the size is positive either way.
    const SIZE pixels {header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight};
    const SIZEL himetric = PixelToHiMetric(pixels);
    picture.width = himetric.cx;
    picture.height = himetric.cy;
    hr = pStg->SetClass(CLSID_StaticDib);
    if (SUCCEEDED(hr))
        hr = WriteWholeStream(pStg, kPresentationName, oleobject::MakePresentation(picture));
    if (SUCCEEDED(hr))
        hr = pStg->Commit(STGC_DEFAULT);
    return SUCCEEDED(hr) ? NewObjectOn(pStg, riid, pClientSite, ppvObj) : hr;
}

namespace {

// The OLE 1 form, read through the stream's get operation.
class COleStreamReader {
public:
    explicit COleStreamReader(LPOLESTREAM stream) : m_pStream(stream) {}
    // Fewer bytes than asked count as failure, which is how the end of the stream shows. A count
    // of 0 succeeds without asking the stream.
    bool Get(void* buffer, DWORD count)
    {
        return count == 0 || m_pStream->lpstbl->Get(m_pStream, buffer, count) == count;
    }
    bool Dword(DWORD& value)
    {
        BYTE b[4];
        if (!Get(b, 4))
            return false;
        value = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
                static_cast<DWORD>(b[3]) << 24;
        return true;
    }
    // A length that can be past any stream is refused before it is read.
    bool Bytes(DWORD count, std::vector<BYTE>& out)
    {
        if (count > oleobject::kMaxStreamBytes)
            return false;
        out.resize(count);
        return Get(out.data(), count);
    }
    bool Prefixed(std::string& out)
    {
        DWORD n = 0;
        std::vector<BYTE> bytes;
        if (!Dword(n) || !Bytes(n, bytes))
            return false;
        out.assign(bytes.begin(), bytes.end());
        out.resize(std::strlen(out.c_str()));
        return true;
    }

private:
    LPOLESTREAM m_pStream;
};

bool IsCompoundFile(const std::vector<BYTE>& bytes)
{
    static const BYTE kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes.size() >= sizeof(kSignature) && std::memcmp(bytes.data(), kSignature, sizeof(kSignature)) == 0;
}

}  // namespace

namespace oleobject {

// The table is static because lpstbl must stay good as long as a stream lives; all instances share
// it. Its second operation is null, so these streams can only be read.
COleStreamOnBytes::COleStreamOnBytes(const std::string& bytes) : OLESTREAM {}, m_Bytes(bytes)
{
    static OLESTREAMVTBL table = {&COleStreamOnBytes::Get, nullptr};
    lpstbl = &table;
}

// Gives what is left when more is asked: of 10 bytes, two requests for 8 return 8 and 2, and
// COleStreamReader takes the second as a failure. The cast holds only for a stream made by
// COleStreamOnBytes.
DWORD COleStreamOnBytes::Get(OLESTREAM* stream, void* buffer, DWORD count)
{
    auto* self = static_cast<COleStreamOnBytes*>(stream);
    const std::size_t n = std::min<std::size_t>(count, self->m_Bytes.size() - self->m_nAt);
    std::memcpy(buffer, self->m_Bytes.data() + self->m_nAt, n);
    self->m_nAt += n;
    return static_cast<DWORD>(n);
}

}  // namespace oleobject

// Turns an embedded object in its OLE 1 form into the streams Load reads. The fields must be read
// in this order, as the stream only goes forward; whatever follows the native data stays unread.
// Topic and item are dropped, and no object is made: the caller loads the storage afterwards.
HRESULT OleConvertOLESTREAMToIStorage(LPOLESTREAM stream, IStorage* storage, const DVTARGETDEVICE*)
{
    if (!stream || !stream->lpstbl || !stream->lpstbl->Get || !storage)
        return E_INVALIDARG;
    constexpr DWORD kEmbedded = 2;
    COleStreamReader in(stream);
    DWORD version = 0, format = 0, size = 0;
    std::string className, topic, item;
    if (!in.Dword(version) || !in.Dword(format))
        return CONVERT10_E_OLESTREAM_GET;
    if (format != kEmbedded)
        return CONVERT10_E_OLESTREAM_FMT;
    if (!in.Prefixed(className) || !in.Prefixed(topic) || !in.Prefixed(item) || !in.Dword(size))
        return CONVERT10_E_OLESTREAM_GET;
    std::vector<BYTE> native;
    // Tested here as well as in Bytes, to tell a length out of range (FMT) from a stream that ends
    // early (GET).
    if (size > oleobject::kMaxStreamBytes)
        return CONVERT10_E_OLESTREAM_FMT;
    if (!in.Bytes(size, native))
        return CONVERT10_E_OLESTREAM_GET;
    HRESULT hr = S_OK;
    // Native data that is a compound file is copied whole as the object's storage, class included;
    // the class name read above is then not used.
    if (IsCompoundFile(native)) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, native.size());
        if (!block)
            return E_OUTOFMEMORY;
        std::memcpy(GlobalLock(block), native.data(), native.size());
        GlobalUnlock(block);
        IStorage* source = nullptr;
        hr = OpenStorageOnBlock(block, &source);
        if (SUCCEEDED(hr)) {
            hr = source->CopyTo(0, nullptr, nullptr, storage);
            source->Release();
        }
    } else {
        CLSID clsid {};
        // An unknown program id leaves a zero class. className still goes into the type stream as
        // both type name and program id.
        if (className == "Package")
            clsid = CLSID_Package;
        else if (FAILED(CLSIDFromProgID(className.c_str(), &clsid)))
            clsid = CLSID {};
        CWriter nativeStream;
        nativeStream.Dword(static_cast<DWORD>(native.size()));
        nativeStream.Bytes(native.data(), native.size());
        hr = storage->SetClass(clsid);
        if (SUCCEEDED(hr))
            hr = WriteWholeStream(storage, kCompObjName, oleobject::MakeCompObj(clsid, className, className));
        if (SUCCEEDED(hr))
            hr = WriteWholeStream(storage, kNativeName, nativeStream.Get());
    }
    if (SUCCEEDED(hr))
        hr = storage->Commit(STGC_DEFAULT);
    return hr;
}

// Links only to a dropped file; without exactly one it gives DV_E_FORMATETC and pStg is untouched.
HRESULT OleCreateLinkFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD renderopt, FORMATETC* pFormatEtc,
                              IOleClientSite* pClientSite, IStorage* pStg, void** ppvObj)
{
    HRESULT hr = S_OK;
    if (!CheckOut(pStg, ppvObj, hr, pSrcDataObj))
        return hr;
    const std::string file = DroppedFile(pSrcDataObj);
    if (file.empty())
        return DV_E_FORMATETC;
    return OleCreateLinkToFile(file, riid, renderopt, pFormatEtc, pClientSite, pStg, ppvObj);
}
