// The smallest part of COM that error reporting needs: IUnknown, BSTR, the
// per-thread error-information slot and the `_com_error` value that carries
// an HRESULT with its error information. platform/com builds component
// creation on these. Any thread; the slot is per thread.
#pragma once

#include "platform/wintypes/hresult.h"

#include <string>

// Interfaces are released, never deleted: the destructor is not public.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

extern const IID IID_IUnknown;
extern const IID IID_IErrorInfo;

// The task allocator: memory that crosses component interfaces (STATSTG
// names, byte results) is allocated here and freed by the receiver.
void* CoTaskMemAlloc(size_t size);
void* CoTaskMemRealloc(void* block, size_t size);
void CoTaskMemFree(void* block);

// A length-prefixed, zero-terminated UTF-16 text; null is the empty text.
using BSTR = char16_t*;
BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
// Conversions between a BSTR and the program's UTF-8 text.
BSTR SysAllocStringUtf8(const std::string& text);
std::string BstrToUtf8(BSTR text);

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

// Stores the thread's pending error object (adds a reference; null clears).
HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* info);
// Takes the pending error object out of the slot, which is left empty: the
// caller owns the reference. S_FALSE and null when there is none.
HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** info);

// A new error object with the given texts (UTF-8); one reference, owned by
// the caller.
IErrorInfo* CreateErrorInfoObject(const std::string& description, const std::string& source = {},
                                  const GUID& guid = GUID_NULL);

// An HRESULT with its error object, as COM wrappers throw and pass it.
class _com_error {
public:
    // Takes the caller's reference to info unless addRef is true.
    explicit _com_error(HRESULT code, IErrorInfo* info = nullptr, bool addRef = false);
    _com_error(const _com_error& other);
    _com_error& operator=(const _com_error& other);
    ~_com_error();

    HRESULT Error() const { return m_hr; }
    // The error object's description as UTF-8; empty when there is none.
    std::string Description() const;
    std::string Source() const;
    // The system's text for the code.
    std::string ErrorMessage() const;
    // The error object with a new reference for the caller, or null.
    IErrorInfo* ErrorInfo() const;

private:
    HRESULT m_hr;
    IErrorInfo* m_pInfo;
};
