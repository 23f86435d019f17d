/*
 * Serves class lookup, object creation and GUID text conversion inside one process.
 * RegisterComClass fills a mutex-guarded table, which the ProgID and CLSID lookups and
 * CoCreateInstance scan from the front. The functions that take UTF-16 text convert it to UTF-8
 * and pass it to the narrow ones, so matching and parsing rules live in one place. The
 * initialisation count is per thread, and no lookup or creation here consults it.
 */
#include "platform/com/com.h"

#include "platform/wintypes/hexdigit.h"
#include "platform/wintypes/unicode.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/random.h>
#include <vector>

const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<ComClassInfo> classes;
};

ClassTable& GetClassTable()
{
    // Never deleted, so the table is still there for code that runs during static destruction. The
    // language runs this initialiser once even when threads race to it.
    static ClassTable* table = new ClassTable;
    return *table;
}

bool SameProgId(const std::string& a, const std::string& b)
{
    // Two empty names do not match; otherwise an empty request would find any class registered
    // without a version-independent ProgID.
    if (a.size() != b.size() || a.empty())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds ASCII letters only, whatever the locale; bytes of other UTF-8 characters must be
        // equal.
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

thread_local int t_initCount = 0;

class CTaskMalloc final : public IMalloc {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            *object = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The task allocator lives as long as the process.
    ULONG AddRef() override { return 2; }
    // The counts are constants and nothing is deleted, so surplus Release calls cannot end the
    // shared allocator.
    ULONG Release() override { return 1; }
    void* Alloc(size_t size) override { return CoTaskMemAlloc(size); }
    void* Realloc(void* block, size_t size) override { return CoTaskMemRealloc(block, size); }
    void Free(void* block) override { CoTaskMemFree(block); }
    // The usable size may exceed the size that was requested.
    size_t GetSize(void* block) override { return block ? ::malloc_usable_size(block) : static_cast<size_t>(-1); }
    // -1 is IMalloc's answer for "cannot tell".
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};

// The caller must ensure that pos + digits lies within the text. *value is written only on
// success; "1F" gives 1, then (1 << 4) | 15 = 31.
bool ReadHex(const std::string& text, size_t pos, int digits, std::uint64_t* value)
{
    std::uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int h = HexDigitValue(text[pos + static_cast<size_t>(i)]);
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<std::uint64_t>(h);
    }
    *value = v;
    return true;
}

}  // namespace

void RegisterComClass(const ComClassInfo& info)
{
    ClassTable& table = GetClassTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // Replacing in place keeps one entry per CLSID and its position, which decides who wins when
    // two classes share a ProgID.
    for (auto& entry : table.classes) {
        if (entry.clsid == info.clsid) {
            entry = info;
            return;
        }
    }
    table.classes.push_back(info);
}

bool UnregisterComClass(REFCLSID clsid)
{
    ClassTable& table = GetClassTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return std::erase_if(table.classes, [&](const ComClassInfo& e) { return e.clsid == clsid; }) > 0;
}

HRESULT CoInitialize(void* reserved)
{
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD)
{
    // The count before the increment decides: 0 gives S_OK, 1 or more gives S_FALSE. Both calls
    // raise it, so both need a CoUninitialize.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // Surplus calls are ignored; a count of -1 would make the next first initialisation answer
    // S_FALSE.
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    *clsid = GUID_NULL;
    if (!progId)
        return E_INVALIDARG;
    ClassTable& table = GetClassTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.classes) {
        if (SameProgId(entry.progId, progId) || SameProgId(entry.versionIndependentProgId, progId)) {
            *clsid = entry.clsid;
            return S_OK;
        }
    }
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, std::string& progId)
{
    progId.clear();
    ClassTable& table = GetClassTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.classes) {
        // A class registered without a versioned ProgID is reported as not registered.
        if (entry.clsid == clsid && !entry.progId.empty()) {
            progId = entry.progId;
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid)
{
    if (!progId) {
        // A null text cannot be converted, so the output is cleared here just as the narrow
        // overload does.
        if (clsid)
            *clsid = GUID_NULL;
        return E_INVALIDARG;
    }
    return CLSIDFromProgID(Utf16ToUtf8(progId).c_str(), clsid);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // The factory is copied under the lock and called after it is dropped. A factory that used the
    // table itself would otherwise deadlock on the non-recursive mutex, and the copy outlives a
    // concurrent UnregisterComClass.
    ComClassFactory factory;
    {
        ClassTable& table = GetClassTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        for (const auto& entry : table.classes) {
            if (entry.clsid == clsid)
                factory = entry.factory;
        }
    }
    // Also true for a class registered with an empty factory, whose call would throw.
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    return factory(outer, iid, object);
}

HRESULT OleRun(IUnknown* object)
{
    return object ? S_OK : E_INVALIDARG;
}

std::string GuidToString(const GUID& g)
{
    // The text is 38 characters plus the terminator, so 39 of the 40 bytes are used.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}

bool GuidFromString(const std::string& text, GUID* guid)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    std::uint64_t v = 0;
    // Filled locally so that a bad digit late in the text leaves the caller's GUID untouched.
    GUID g;
    if (!ReadHex(text, 1, 8, &v))
        return false;
    g.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(text, 10, 4, &v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(text, 15, 4, &v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Start of each byte's two digits; the step from 22 to 25 passes the hyphen at 24.
    const size_t positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, positions[i], 2, &v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    // A null guid only checks the text.
    if (guid)
        *guid = g;
    return true;
}

int StringFromGUID2(REFGUID guid, char16_t* buffer, int size)
{
    // The size counts UTF-16 units, not bytes: 38 characters and the terminator.
    if (!buffer || size < 39)
        return 0;
    std::string text = GuidToString(guid);
    for (int i = 0; i < 38; ++i)
        buffer[i] = static_cast<char16_t>(text[static_cast<size_t>(i)]);
    buffer[38] = 0;
    return 39;
}

HRESULT CLSIDFromString(const char16_t* text, CLSID* clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    if (!text || !GuidFromString(Utf16ToUtf8(text), clsid)) {
        *clsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT StringFromCLSID(REFCLSID clsid, char16_t** text)
{
    if (!text)
        return E_INVALIDARG;
    *text = static_cast<char16_t*>(CoTaskMemAlloc(39 * sizeof(char16_t)));
    if (!*text)
        return E_OUTOFMEMORY;
    StringFromGUID2(clsid, *text, 39);
    return S_OK;
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid)
        return E_INVALIDARG;
    BYTE bytes[16];
    size_t done = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // continues from what has arrived.
    while (done < sizeof bytes) {
        ssize_t got = ::getrandom(bytes + done, sizeof bytes - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return HRESULT_FROM_ERRNO(errno);
        }
        done += static_cast<size_t>(got);
    }
    GUID made = GUID::FromBytes(bytes);
    // The top four bits become version 4: 0xABCD turns into 0x4BCD.
    made.Data3 = static_cast<WORD>((made.Data3 & 0x0FFF) | 0x4000);
    // The top two bits become binary 10, the UUID variant: 0xFF turns into 0xBF.
    made.Data4[0] = static_cast<BYTE>((made.Data4[0] & 0x3F) | 0x80);
    *guid = made;
    return S_OK;
}

HRESULT IIDFromString(const char16_t* text, IID* iid)
{
    HRESULT hr = CLSIDFromString(text, iid);
    // Only the error code differs from CLSIDFromString; a malformed text has already set *iid to
    // GUID_NULL.
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

HRESULT CoGetMalloc(DWORD, IMalloc** malloc)
{
    if (!malloc)
        return E_POINTER;
    static CTaskMalloc* allocator = new CTaskMalloc;
    *malloc = allocator;
    return S_OK;
}
