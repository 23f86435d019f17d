// OLE objects as the program's helpers reach them: the parts of the object,
// link, view and moniker interfaces that they call, bind contexts, MFC's OLE
// exception, and the conversion of a storage into the OLE 1 stream form.
// Objects follow their own threading rules; the functions may be called
// from any thread.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/messages.h"

#include <string>
#include <vector>

constexpr DWORD USERCLASSTYPE_FULL = 1;
constexpr DWORD USERCLASSTYPE_SHORT = 2;
constexpr DWORD USERCLASSTYPE_APPNAME = 3;

constexpr DWORD OLEGETMONIKER_ONLYIFTHERE = 1;
constexpr DWORD OLEGETMONIKER_FORCEASSIGN = 2;
constexpr DWORD OLEGETMONIKER_UNASSIGN = 3;
constexpr DWORD OLEGETMONIKER_TEMPFORUSER = 4;

constexpr DWORD OLEWHICHMK_CONTAINER = 1;
constexpr DWORD OLEWHICHMK_OBJREL = 2;
constexpr DWORD OLEWHICHMK_OBJFULL = 3;

struct DVTARGETDEVICE;

// A bind context: only its identity is used here.
struct IBindCtx : IUnknown {
protected:
    ~IBindCtx() = default;
};

struct IMoniker : IUnknown {
    // The display name in a block of the task allocator (the caller frees
    // it).
    virtual HRESULT GetDisplayName(IBindCtx* bindContext, IMoniker* left, LPOLESTR* displayName) = 0;

protected:
    ~IMoniker() = default;
};

struct IOleClientSite;
struct IAdviseSink;
struct SIZEL;

// The one object interface: the automation controls answer all of it, the
// helpers call the naming and status part.
struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* pClientSite) = 0;
    // A reference to the site, or null.
    virtual HRESULT GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT Close(DWORD dwSaveOption) = 0;
    // lpmsg, hwndParent and lprcPosRect may be null.
    virtual HRESULT DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                           const RECT* lprcPosRect) = 0;
    virtual HRESULT SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** moniker) = 0;
    // The name in a block of the task allocator (the caller frees it).
    virtual HRESULT GetUserType(DWORD formOfType, LPOLESTR* userType) = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    // What a container tells an embedded object; an object that hears no
    // container keeps the answers given here.
    virtual HRESULT Advise(IAdviseSink*, DWORD* connection)
    {
        if (connection)
            *connection = 0;
        return E_NOTIMPL;
    }
    virtual HRESULT Unadvise(DWORD) { return E_NOTIMPL; }
    virtual HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }
    // S_OK while the object's program runs it.
    virtual HRESULT IsRunning() { return S_OK; }

protected:
    ~IOleObject() = default;
};

struct IOleLink : IUnknown {
    virtual HRESULT GetSourceDisplayName(LPOLESTR* displayName) = 0;

protected:
    ~IOleLink() = default;
};

struct IViewObject2 : IUnknown {
    // In HIMETRIC.
    virtual HRESULT GetExtent(DWORD drawAspect, LONG index, DVTARGETDEVICE* targetDevice, SIZE* size) = 0;

protected:
    ~IViewObject2() = default;
};

extern const IID IID_IOleObject;
extern const IID IID_IOleLink;
extern const IID IID_IViewObject2;
extern const IID IID_IMoniker;
extern const IID IID_IBindCtx;

// A new bind context with one reference.
HRESULT CreateBindCtx(DWORD reserved, IBindCtx** bindContext);

// MFC's exception for a failed OLE call, thrown by value.
class COleException {
public:
    explicit COleException(HRESULT sc = S_OK) : m_sc(sc) {}
    HRESULT m_sc;
};
[[noreturn]] void AfxThrowOleException(HRESULT sc);

// ---- The OLE 1 stream form -------------------------------------------------------
// An OLESTREAM is a table of a get and a put operation, each answering the
// number of bytes moved (0 on failure). The form written (the published
// embedded-object layout of OLE 1, little-endian): version 0x00000501,
// format 2 (embedded), the class name (ProgID) as a 32-bit length with its
// zero and the bytes, empty topic and item names (length 0 each), the
// native data's 32-bit size and the native data, then 0x00000501 and format
// 0 (no presentation). The native data is the contents of the storage's
// "\1Ole10Native" stream behind its 32-bit size when it has one (an object
// that came from OLE 1), else the whole storage as a compound file.

struct OLESTREAM;
struct OLESTREAMVTBL {
    DWORD (*Get)(OLESTREAM* stream, void* buffer, DWORD count);
    DWORD (*Put)(OLESTREAM* stream, const void* buffer, DWORD count);
};
struct OLESTREAM {
    OLESTREAMVTBL* lpstbl;
};
using LPOLESTREAM = OLESTREAM*;

constexpr HRESULT CONVERT10_E_OLESTREAM_PUT = _HR(0x80040001);
constexpr HRESULT CONVERT10_E_STG_NO_STD_STREAM = _HR(0x80040005);

// The class name is the ProgID of the storage's class in the class table,
// else the one its "\1CompObj" names (no program here registers the classes
// of the objects it keeps). E_INVALIDARG for null arguments;
// REGDB_E_CLASSNOTREG when neither gives one; CONVERT10_E_OLESTREAM_PUT
// when a put moves fewer bytes than asked; the storage's errors as they
// come.
HRESULT OleConvertIStorageToOLESTREAM(IStorage* storage, LPOLESTREAM stream);

namespace oleobject {

struct CompObj {
    std::string userType;
    std::string progId;
};
// "\1CompObj": the header (28 bytes), the user type, the clipboard format,
// the ProgID (each 32-bit length-prefixed, with its zero). False when damaged.
bool ParseCompObj(const std::vector<BYTE>& bytes, CompObj& out);

}  // namespace oleobject
