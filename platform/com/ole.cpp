/*
 * Converts a structured storage into an OLE 1 embedded-object stream, and supplies bind contexts
 * and the OLE exception thrower. The conversion first finds a class name, then collects the native
 * data in memory, and only then writes, so a storage error leaves the output stream unwritten.
 * Small helpers read whole streams, copy a storage into a memory-backed compound file and emit
 * little-endian fields. The CompObj parser walks its bytes with a shared offset that moves past
 * each field once it has been checked.
 */
#include "platform/com/ole.h"

#include "platform/wintypes/refcounted.h"
#include "platform/wintypes/unicode.h"

#include <cstring>
#include <string>
#include <vector>

const IID IID_IOleObject = {0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IOleLink = {0x0000011D, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IViewObject2 = {0x00000127, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IMoniker = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IBindCtx = {0x0000000E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

class CBindCtx final : public CRefCounted<IBindCtx> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_IBindCtx}); }
};

class COleStreamWriter {
public:
    explicit COleStreamWriter(LPOLESTREAM stream) : m_pStream(stream) {}
    bool Put(const void* bytes, DWORD count)
    {
        // An empty block succeeds without calling Put, because an answer of 0 from Put means
        // failure.
        return count == 0 || m_pStream->lpstbl->Put(m_pStream, bytes, count) == count;
    }
    bool PutDword(DWORD value)
    {
        BYTE bytes[4];
        // Shifting fixes the byte order on any host: 0x00000501 goes out as 01 05 00 00.
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<BYTE>(value >> (8 * i));
        return Put(bytes, 4);
    }

private:
    LPOLESTREAM m_pStream;
};

// The bytes of a stream from its start.
HRESULT ReadStream(IStream* stream, std::vector<BYTE>& bytes)
{
    STATSTG stat;
    HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    // Bounds the allocation below and keeps the size within the ULONG that Read takes.
    if (stat.cbSize.QuadPart > 0x7FFFFFFF)
        return STG_E_MEDIUMFULL;
    bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    // The stream may have been left at another position.
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    ULONG got = 0;
    // An empty vector may have no data pointer, so Read is skipped and got stays 0.
    hr = bytes.empty() ? S_OK : stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &got);
    if (FAILED(hr))
        return hr;
    bytes.resize(got);
    return S_OK;
}

// The native data of an object that came from OLE 1: the "\1Ole10Native"
// stream behind its size. S_FALSE when the storage has no such stream.
HRESULT Ole10Native(IStorage* storage, std::vector<BYTE>& native)
{
    IStream* stream = nullptr;
    const std::u16string name = u"\u0001Ole10Native";
    // Any failure to open counts as "no such stream". S_FALSE is a success code, so the caller
    // must compare for it; FAILED would not notice it.
    if (FAILED(storage->OpenStream(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                                   STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
        return S_FALSE;
    std::vector<BYTE> bytes;
    HRESULT hr = ReadStream(stream, bytes);
    stream->Release();
    if (FAILED(hr))
        return hr;
    // This check must come before the next one, where size() - 4 would wrap for a shorter stream.
    // With 10 bytes a stored size of 6 passes and 7 is refused; bytes beyond the stored size are
    // dropped.
    if (bytes.size() < 4)
        return CONVERT10_E_STG_NO_STD_STREAM;
    const DWORD size = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
                       static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
    if (size > bytes.size() - 4)
        return CONVERT10_E_STG_NO_STD_STREAM;
    native.assign(bytes.begin() + 4, bytes.begin() + 4 + size);
    return S_OK;
}

// The ProgID that the storage's "\1CompObj" names; empty without one.
std::string CompObjProgId(IStorage* storage)
{
    IStream* stream = nullptr;
    const std::u16string name = u"\u0001CompObj";
    if (FAILED(storage->OpenStream(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                                   STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
        return {};
    std::vector<BYTE> bytes;
    const HRESULT hr = ReadStream(stream, bytes);
    stream->Release();
    oleobject::CompObj compObj;
    // Empty when the stream is damaged, and also when it parses but carries no ProgID.
    return SUCCEEDED(hr) && oleobject::ParseCompObj(bytes, compObj) ? compObj.progId : std::string();
}

// The whole storage as the bytes of a compound file.
HRESULT WholeStorage(IStorage* storage, std::vector<BYTE>& native)
{
    ILockBytes* lockBytes = nullptr;
    // TRUE ties the memory to the lock bytes, so their final Release frees it.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
    if (FAILED(hr))
        return hr;
    IStorage* copy = nullptr;
    hr = StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &copy);
    if (SUCCEEDED(hr)) {
        hr = storage->CopyTo(0, nullptr, nullptr, copy);
        // The copy is committed and released before the lock bytes are measured, so that the size
        // and contents are those of the finished file.
        if (SUCCEEDED(hr))
            hr = copy->Commit(0);
        copy->Release();
    }
    if (SUCCEEDED(hr)) {
        STATSTG stat;
        hr = lockBytes->Stat(&stat, STATFLAG_NONAME);
        if (SUCCEEDED(hr)) {
            native.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
            ULONG got = 0;
            ULARGE_INTEGER at{};
            hr = native.empty() ? S_OK : lockBytes->ReadAt(at, native.data(), static_cast<ULONG>(native.size()), &got);
            native.resize(got);
        }
    }
    lockBytes->Release();
    return hr;
}

}  // namespace

HRESULT CreateBindCtx(DWORD, IBindCtx** bindContext)
{
    if (!bindContext)
        return E_INVALIDARG;
    *bindContext = new (std::nothrow) CBindCtx;
    return *bindContext ? S_OK : E_OUTOFMEMORY;
}

void AfxThrowOleException(HRESULT sc) { throw COleException(sc); }

HRESULT OleConvertIStorageToOLESTREAM(IStorage* storage, LPOLESTREAM stream)
{
    // Get is not checked because the conversion only writes.
    if (!storage || !stream || !stream->lpstbl || !stream->lpstbl->Put)
        return E_INVALIDARG;
    STATSTG stat;
    HRESULT hr = storage->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    std::string className;
    hr = ProgIDFromCLSID(stat.clsid, className);
    if (FAILED(hr)) {
        // hr keeps the table's error, which is returned if CompObj gives no name either.
        className = CompObjProgId(storage);
        if (className.empty())
            return hr;
        hr = S_OK;
    }
    std::vector<BYTE> native;
    hr = Ole10Native(storage, native);
    // Only a missing native stream leads to the whole storage; a damaged one is an error and ends
    // the conversion.
    if (hr == S_FALSE)
        hr = WholeStorage(storage, native);
    if (FAILED(hr))
        return hr;

    constexpr DWORD kVersion = 0x00000501;
    constexpr DWORD kEmbedded = 2;
    COleStreamWriter out(stream);
    // The && chain stops at the first failed put, leaving the fields already written in the
    // stream. The name's length counts its zero: "A.B" is written as length 4, then 41 2E 42 00.
    const bool written = out.PutDword(kVersion) && out.PutDword(kEmbedded) &&
                         out.PutDword(static_cast<DWORD>(className.size() + 1)) &&
                         out.Put(className.c_str(), static_cast<DWORD>(className.size() + 1)) && out.PutDword(0) &&
                         out.PutDword(0) && out.PutDword(static_cast<DWORD>(native.size())) &&
                         out.Put(native.data(), static_cast<DWORD>(native.size())) && out.PutDword(kVersion) &&
                         out.PutDword(0);
    return written ? S_OK : CONVERT10_E_OLESTREAM_PUT;
}

namespace oleobject {

namespace {

bool Dword(const std::vector<BYTE>& bytes, std::size_t& at, DWORD& value)
{
    // Needs at <= bytes.size(), or the subtraction wraps; the callers keep to this by checking
    // before each advance.
    if (bytes.size() - at < 4)
        return false;
    value = static_cast<DWORD>(bytes[at]) | static_cast<DWORD>(bytes[at + 1]) << 8 |
            static_cast<DWORD>(bytes[at + 2]) << 16 | static_cast<DWORD>(bytes[at + 3]) << 24;
    at += 4;
    return true;
}

// A 32-bit length (its zero counted), then the text.
bool Prefixed(const std::vector<BYTE>& bytes, std::size_t& at, std::string& out)
{
    DWORD n = 0;
    // Comparing n with the bytes left avoids the overflow that at + n could suffer.
    if (!Dword(bytes, at, n) || bytes.size() - at < n)
        return false;
    const auto* begin = reinterpret_cast<const char*>(bytes.data() + at);
    // The n > 0 test guards begin[n - 1]. The resize then cuts at the first inner zero: length 4
    // with "A\0B\0" gives "A", while the offset still moves by all 4.
    out.assign(begin, n > 0 && begin[n - 1] == '\0' ? n - 1 : n);
    out.resize(std::strlen(out.c_str()));
    at += n;
    return true;
}

}  // namespace

bool ParseCompObj(const std::vector<BYTE>& bytes, CompObj& out)
{
    constexpr std::size_t kHeader = 28;
    std::size_t at = kHeader;
    DWORD marker = 0;
    // The size test comes first because Prefixed relies on the offset lying within the bytes.
    if (bytes.size() < kHeader || !Prefixed(bytes, at, out.userType) || !Dword(bytes, at, marker))
        return false;
    // The two special markers are followed by a 4-byte clipboard format number; any other value is
    // the length of a format name, and 0 means there is none.
    const std::size_t skip = marker == 0xFFFFFFFF || marker == 0xFFFFFFFE ? 4 : marker;
    if (bytes.size() - at < skip)
        return false;
    // With fewer than four bytes left the parse still succeeds, and out.progId stays as the caller
    // passed it.
    at += skip;
    // Older writers end before the ProgID.
    return bytes.size() - at < 4 || Prefixed(bytes, at, out.progId);
}

}  // namespace oleobject
