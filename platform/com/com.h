// In-process components: a process-wide table of classes that each server
// library fills through one registration call (the host and tests make it;
// nothing relies on static initialisers), creation by CLSID and ProgID,
// GUID texts, the task allocator's IMalloc, and a reference-counting
// pointer. There is no IDispatch, type library or registration script:
// callers use the interfaces directly, in process. Any thread; the table
// is guarded, the objects follow their own threading rules.
#pragma once

#include "platform/wintypes/comerror.h"

#include <functional>
#include <memory>
#include <new>
#include <string>

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD CLSCTX_SERVER = 0x15;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;

// The automation boolean: true is -1 (all bits set), false 0.
using VARIANT_BOOL = short;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Makes one instance of a class: (outer unknown or null, wanted interface,
// result). Answers what QueryInterface would.
using ComClassFactory = std::function<HRESULT(IUnknown* outer, REFIID iid, void** object)>;

struct ComClassInfo {
    CLSID clsid;
    std::string progId;                    // versioned, e.g. "Brelmont.DESCryptoProvider.1"
    std::string versionIndependentProgId;  // e.g. "Brelmont.DESCryptoProvider"; may be empty
    ComClassFactory factory;
};

// Adds (or replaces) a class in the process-wide table.
void RegisterComClass(const ComClassInfo& info);
// Adds a class whose objects are made with new, start with one reference
// (the creator's) and answer QueryInterface; no aggregation. The versioned
// ProgID is the version-independent one followed by ".1".
template <class Object>
void RegisterComClassOf(const CLSID& clsid, const std::string& versionIndependentProgId)
{
    ComClassInfo info;
    info.clsid = clsid;
    info.progId = versionIndependentProgId + ".1";
    info.versionIndependentProgId = versionIndependentProgId;
    info.factory = [](IUnknown* outer, REFIID iid, void** object) -> HRESULT {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* made = new (std::nothrow) Object;
        if (!made)
            return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        return hr;
    };
    RegisterComClass(info);
}
// Removes a class; true when it was there.
bool UnregisterComClass(REFCLSID clsid);

// Components need no apartment set-up here; these answer S_OK (S_FALSE when
// the thread already called them, as COM does) so callers keep their shape.
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// CO_E_CLASSSTRING for an unknown ProgID (versioned or not).
HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid);
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);
// The versioned ProgID of a class in the table; REGDB_E_CLASSNOTREG for a
// class not there.
HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string& progId);
// REGDB_E_CLASSNOTREG for a class not in the table; the context is not
// checked beyond that every class here is in process.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
// Runs an object (for the objects here: nothing to do). S_OK for any object.
HRESULT OleRun(IUnknown* object);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals.
std::string GuidToString(const GUID& guid);
// Reads the braced form (the braces are required); false for anything else.
bool GuidFromString(const std::string& text, GUID* guid);
// The platform's forms: StringFromGUID2 writes 39 units with the terminator
// and answers their count (0 when the buffer is too small); CLSIDFromString
// answers CO_E_CLASSSTRING for a malformed text.
int StringFromGUID2(REFGUID guid, char16_t* buffer, int size);
HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid);
// The braced text in a block of the task allocator, which the caller frees
// with CoTaskMemFree; E_OUTOFMEMORY when none can be had.
HRESULT StringFromCLSID(REFCLSID clsid, char16_t** text);
// A new identifier of 16 random bytes marked as a version-4 UUID; the
// system's error (and the output untouched) when it has no random source.
HRESULT CoCreateGuid(GUID* guid);
HRESULT IIDFromString(const char16_t* text, IID* iid);

extern const IID IID_IMalloc;
extern const IID IID_IClassFactory;
extern const IID IID_ISupportErrorInfo;

struct ISupportErrorInfo : IUnknown {
    // S_OK when the interface's methods set error information, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IMalloc : IUnknown {
    virtual void* Alloc(size_t size) = 0;
    virtual void* Realloc(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;
    virtual size_t GetSize(void* block) = 0;
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;

protected:
    ~IMalloc() = default;
};

// The task allocator (the same memory as CoTaskMemAlloc); one reference.
HRESULT CoGetMalloc(DWORD context, IMalloc** malloc);

// Holds one reference to an interface.
template <typename T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.m_p) {}
    CComPtr(CComPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~CComPtr() { Release(); }
    CComPtr& operator=(const CComPtr& other)
    {
        if (other.m_p)
            other.m_p->AddRef();
        Release();
        m_p = other.m_p;
        return *this;
    }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        // operator& is the out-parameter form: the object's own address is
        // taken with addressof.
        if (this != std::addressof(other)) {
            Release();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }
    void Release()
    {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }
    // Takes a reference the caller already owns.
    void Attach(T* p)
    {
        Release();
        m_p = p;
    }
    T* Detach()
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    // For out parameters: releases what is held first.
    T** operator&()
    {
        Release();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    operator T*() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
