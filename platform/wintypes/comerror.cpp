/*
 * Implements the task allocator, BSTR texts, the error object and the per-thread slot that hands
 * such an object from the failing code to its caller. CreateErrorInfoObject makes an object,
 * SetErrorInfo parks it in the slot with a reference of its own, and GetErrorInfo moves that
 * reference out to the caller. A _com_error can then take it over and read its texts as UTF-8.
 * Each holder owns one reference and releases it when it is replaced or destroyed.
 */
#include "platform/wintypes/comerror.h"

#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"

#include <cstdlib>
#include <cstring>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

void* CoTaskMemAlloc(size_t size)
{
    // A size of 0 is raised to 1, so a null result means only that memory ran out.
    return std::malloc(size ? size : 1);
}

void* CoTaskMemRealloc(void* block, size_t size)
{
    // The size is raised here as well, because realloc with size 0 may free the block instead of
    // returning one.
    return std::realloc(block, size ? size : 1);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

// The caller gets a pointer to the units, not to the block. A length of 3 allocates 4 + 4 * 2 = 12
// bytes, stores the count 6 and returns the address 4 bytes into the block. With null text the
// units are zeroed for the caller to fill.
BSTR SysAllocStringLen(const char16_t* text, UINT length)
{
    // Layout: a 32-bit byte count, the units, a zero unit.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(char16_t)));
    if (!block)
        return nullptr;
    std::uint32_t bytes = length * sizeof(char16_t);
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
    if (text)
        std::memcpy(units, text, bytes);
    else
        std::memset(units, 0, bytes);
    units[length] = 0;
    return units;
}

BSTR SysAllocString(const char16_t* text)
{
    if (!text)
        return nullptr;
    UINT length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text)
{
    // Steps back over the byte count to the address malloc returned, so the pointer must be one
    // that SysAllocStringLen made.
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

UINT SysStringByteLen(BSTR text)
{
    if (!text)
        return 0;
    std::uint32_t bytes = 0;
    // The count excludes the closing zero unit. It is read from the prefix and not by scanning, so
    // zero units inside the text do not cut it short.
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof bytes, sizeof bytes);
    return bytes;
}

UINT SysStringLen(BSTR text)
{
    return SysStringByteLen(text) / sizeof(char16_t);
}

BSTR SysAllocStringUtf8(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string BstrToUtf8(BSTR text)
{
    if (!text)
        return {};
    return Utf16ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

namespace {

class CErrorInfoObject final : public CRefCounted<IErrorInfo> {
public:
    CErrorInfoObject(std::string description, std::string source, const GUID& guid)
        : m_description(std::move(description)), m_source(std::move(source)), m_guid(guid)
    {
    }
    HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IErrorInfo}); }
    HRESULT GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_POINTER;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return Give(m_source, source); }
    HRESULT GetDescription(BSTR* description) override { return Give(m_description, description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return Give({}, helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override
    {
        if (!helpContext)
            return E_POINTER;
        *helpContext = 0;
        return S_OK;
    }

private:
    ~CErrorInfoObject() override = default;
    // An empty text is answered with a null BSTR and S_OK; otherwise the caller owns the new
    // string and must free it.
    static HRESULT Give(const std::string& text, BSTR* out)
    {
        if (!out)
            return E_POINTER;
        *out = text.empty() ? nullptr : SysAllocStringUtf8(text);
        return S_OK;
    }

    std::string m_description;
    std::string m_source;
    GUID m_guid;
};

// The slot holds one reference; released when replaced or when the thread ends.
struct ErrorSlot {
    IErrorInfo* info = nullptr;
    ~ErrorSlot()
    {
        if (info)
            info->Release();
    }
};
// One slot for each thread: an error set on one thread is not seen by GetErrorInfo on another.
thread_local ErrorSlot t_errorSlot;

std::string DescriptionOf(IErrorInfo* info, bool source)
{
    if (!info)
        return {};
    BSTR text = nullptr;
    HRESULT hr = source ? info->GetSource(&text) : info->GetDescription(&text);
    // A failed call yields an empty string. The BSTR is freed on both paths, which is harmless
    // when it is still null.
    std::string result = SUCCEEDED(hr) ? BstrToUtf8(text) : std::string();
    SysFreeString(text);
    return result;
}

}  // namespace

IErrorInfo* CreateErrorInfoObject(const std::string& description, const std::string& source, const GUID& guid)
{
    return new CErrorInfoObject(description, source, guid);
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* info)
{
    // The new reference is taken before the old one is released; in the other order, setting the
    // object already in the slot could destroy it first.
    if (info)
        info->AddRef();
    if (t_errorSlot.info)
        t_errorSlot.info->Release();
    t_errorSlot.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = t_errorSlot.info;
    // The slot's reference passes to the caller, so no count changes and a second call returns
    // S_FALSE.
    t_errorSlot.info = nullptr;
    return *info ? S_OK : S_FALSE;
}

_com_error::_com_error(HRESULT code, IErrorInfo* info, bool addRef) : m_hr(code), m_pInfo(info)
{
    // Without addRef the caller's reference is taken over, and the destructor releases it; the
    // caller must not release it again.
    if (m_pInfo && addRef)
        m_pInfo->AddRef();
}

_com_error::_com_error(const _com_error& other) : m_hr(other.m_hr), m_pInfo(other.m_pInfo)
{
    if (m_pInfo)
        m_pInfo->AddRef();
}

_com_error& _com_error::operator=(const _com_error& other)
{
    if (this != &other) {
        // Adding before releasing keeps the object alive when both errors hold the same one and
        // this holds one of its last references.
        if (other.m_pInfo)
            other.m_pInfo->AddRef();
        if (m_pInfo)
            m_pInfo->Release();
        m_hr = other.m_hr;
        m_pInfo = other.m_pInfo;
    }
    return *this;
}

_com_error::~_com_error()
{
    if (m_pInfo)
        m_pInfo->Release();
}

std::string _com_error::Description() const
{
    return DescriptionOf(m_pInfo, false);
}

std::string _com_error::Source() const
{
    return DescriptionOf(m_pInfo, true);
}

std::string _com_error::ErrorMessage() const
{
    return GetSystemMessageText(m_hr);
}

IErrorInfo* _com_error::ErrorInfo() const
{
    if (m_pInfo)
        m_pInfo->AddRef();
    return m_pInfo;
}
