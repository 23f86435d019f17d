/*
 * Moves OLE data between objects, storages, streams and plain memory blocks. Most entry points
 * first check their pointers with QBX_OLE_REQUIRE, which raises, so the code after a check can use
 * them directly. Metafile extraction and storage conversion both hand a system call a callback and
 * a small state struct on the stack, through which the result comes back. The descriptor builder
 * asks the object for its details through _QbxQueryInterface and packs them, with two UTF-16
 * texts, into one movable block.
 */
#include "wintools/OleHelpers.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/unicode.h"
#include "wintools/DIB_p.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// Asserted with "_b" and raised with the condition's text.
#define QBX_OLE_REQUIRE(condition, text)                                  \
    do {                                                                 \
        if (!(condition)) {                                              \
            _brassert_("_b", __FILE__, __LINE__);                        \
            CQBXException::RaiseError(nullptr, text, __FILE__, __LINE__); \
        }                                                                \
    } while (false)

constexpr UINT kMaxPath = 260;
// The fixed part in bytes: size 4, class id 16, aspect 4, extent 8, point 8, status 4 and two text
// offsets of 4 each, 52 together. The texts start right behind it.
constexpr std::size_t kDescriptorHeader = 52;
const char kLinkedTypeFormat[] = "Linked %s";

// Passed to the enumeration callback as its LPARAM. It lives on the caller's stack, so it is valid
// only while EnumMetaFile runs.
struct SExtractState {
    CDIBitmap* bitmap;
    bool found;
};

// The bitmap of a record whose packed BITMAPINFO starts at the parameter
// word, when the record holds the whole of it.
bool TakeBitmap(CDIBitmap& bitmap, const METARECORD* record, std::size_t word)
{
    // rdSize counts 16-bit words and includes the record's own 3 header words. With rdSize 40 and
    // word 11, 37 parameter words remain, 26 of them from the bitmap on, so 52 bytes are
    // available. The test for 3 keeps the unsigned subtraction from wrapping.
    const std::size_t params = record->rdSize >= 3 ? record->rdSize - 3 : 0;
    if (word >= params)
        return false;
    const std::size_t available = (params - word) * 2;
    const auto* bytes = reinterpret_cast<const BYTE*>(record->rdParm + word);
    if (available < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER header;
    // Copied out because a record is aligned only to 2 bytes, while the header has 4-byte fields.
    std::memcpy(&header, bytes, sizeof header);
    // A longer header than BITMAPINFOHEADER is accepted as long as it lies inside the record. A
    // negative height passes too, since that marks a top-down bitmap.
    if (header.biSize < sizeof header || header.biSize > available || header.biWidth < 1 || header.biPlanes != 1 ||
        header.biBitCount == 0 || header.biBitCount > 32 || header.biHeight == 0)
        return false;
    // The bitmap reads what its own sizes say: the record must hold that.
    if (!dib::IsAcceptedHeader(header))
        return false;
    std::size_t info = 0, bits = 0;
    dib::SizesOf(header, info, bits);
    // Added in 64 bits so that two large sizes cannot wrap to a small sum and pass the test below.
    const unsigned long long needed = static_cast<unsigned long long>(info) + bits;
    if (needed > available)
        return false;
    // A copy on a 4-byte boundary, as the header is read in place.
    std::vector<DWORD> aligned((static_cast<std::size_t>(needed) + 3) / 4);
    std::memcpy(aligned.data(), bytes, static_cast<std::size_t>(needed));
    return bitmap.Create(reinterpret_cast<const BITMAPINFOHEADER*>(aligned.data()));
}

// Called by EnumMetaFile for each record in turn: TRUE goes on to the next one, FALSE ends the
// enumeration.
BOOL ExtractRecord(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data)
{
    auto* state = reinterpret_cast<SExtractState*>(data);
    std::size_t word = 0;
    switch (record->rdFunction) {
    case META_DIBBITBLT:
        // A record of exactly this size carries no bitmap: for META_DIBBITBLT (0x0940) the high
        // byte gives 9 parameter words, and 3 + 9 = 12. Such a record is passed over and the
        // search goes on.
        if (record->rdSize == 3u + (record->rdFunction >> 8))
            return TRUE;
        word = 8;
        break;
    case META_DIBSTRETCHBLT: word = 10; break;
    case META_STRETCHDIB: word = 11; break;
    default: return TRUE;
    }
    // The first record that should carry a bitmap decides the outcome. If TakeBitmap refuses it,
    // found stays false and later records are not tried.
    state->found = TakeBitmap(*state->bitmap, record, word);
    return FALSE;
}

// A zero-terminated copy of a UTF-16 text.
std::u16string FromTask(LPOLESTR text)
{
    std::u16string out;
    if (text)
        for (const OLECHAR* p = text; *p; ++p)
            out.push_back(*p);
    return out;
}

// Writes the value low byte first whatever the machine's own order: 0x01020304 becomes 04 03 02
// 01.
void PutDword(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(value >> (8 * i));
}

// The OLESTREAM must stay the first member, because the callbacks get a pointer to it and cast
// that back to the whole struct.
struct SStreamTable {
    OLESTREAM stream;
    IStream* target;
    DWORD count;
};

DWORD StreamPut(OLESTREAM* stream, const void* buffer, DWORD count)
{
    auto* table = reinterpret_cast<SStreamTable*>(stream);
    ULONG written = 0;
    // A short write counts as a failure. The answer 0 differs from the count asked for, which
    // tells the conversion to stop.
    if (FAILED(table->target->Write(buffer, count, &written)) || written != count)
        return 0;
    table->count += written;
    return count;
}

DWORD StreamGet(OLESTREAM* stream, void* buffer, DWORD count)
{
    auto* table = reinterpret_cast<SStreamTable*>(stream);
    // For reading, count is the number of bytes still left, so a request beyond it is refused
    // whole instead of being answered in part.
    if (count > table->count)
        return 0;
    ULONG got = 0;
    if (FAILED(table->target->Read(buffer, count, &got)) || got != count)
        return 0;
    table->count -= got;
    return count;
}

}  // namespace

void GetFlatStg(IStorage** storage, ILockBytes** lockBytes)
{
    QBX_OLE_REQUIRE(nullptr != storage && nullptr != lockBytes, "NULL != lppstg && NULL != lpplb");
    *storage = nullptr;
    *lockBytes = nullptr;
    // TRUE ties the global memory to the lock bytes object, so its last Release frees the memory
    // as well.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, lockBytes);
    if (FAILED(hr))
        AfxThrowOleException(hr);
    QBX_OLE_REQUIRE(nullptr != *lockBytes, "NULL != *lpplb");
    hr = StgCreateDocfileOnILockBytes(*lockBytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, storage);
    // The lock bytes already exist here, so they are released and the pointer is cleared before
    // the throw. The caller then has nothing to clean up after a failure.
    if (FAILED(hr)) {
        (*lockBytes)->Release();
        *lockBytes = nullptr;
        AfxThrowOleException(hr);
    }
    QBX_OLE_REQUIRE(nullptr != *storage, "NULL != *lppstg");
}

UINT QbxGetFileName(const char* path, char* buffer, UINT size)
{
    QBX_OLE_REQUIRE(path != nullptr, "TRUE == AfxIsValidString(lpszPathName, false)");
    std::string_view text(path);
    // With no separator the whole text is the name. For "C:\dir\a.txt" the name is "a.txt", and a
    // call without a buffer answers 6.
    const std::size_t cut = text.find_last_of("\\/:");
    const std::string_view name = cut == std::string_view::npos ? text : text.substr(cut + 1);
    if (!buffer)
        return static_cast<UINT>(name.size() + 1);
    if (size == 0)
        return 0;
    // Cut to the size on a character boundary.
    std::size_t keep = std::min<std::size_t>(name.size(), size - 1);
    // Steps back while the first byte dropped is a UTF-8 continuation byte. For "aé" (61 C3 A9)
    // and size 3, keep starts at 2, the byte there is A9, and keep falls to 1: the result is "a",
    // not half a character.
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    std::memcpy(buffer, name.data(), keep);
    buffer[keep] = 0;
    return 0;
}

UINT QbxGetFileTitle(const char* path, char* buffer, UINT size)
{
    QBX_OLE_REQUIRE(path != nullptr, "TRUE == AfxIsValidString(lpszPathName, false)");
    char local[kMaxPath] = {};
    char* target = buffer ? buffer : local;
    // GetFileTitleA takes its size as a WORD, so a larger buffer is announced as 65535 instead of
    // being truncated to its low 16 bits.
    const WORD room = static_cast<WORD>(buffer ? std::min<UINT>(size, 0xFFFF) : kMaxPath);
    if (GetFileTitleA(path, target, room) != 0)
        return QbxGetFileName(path, buffer, size);
    return buffer ? 0 : static_cast<UINT>(std::strlen(local) + 1);
}

bool OleUIMetafilePictExtract(CDIBitmap& bitmap, const METAFILEPICT* picture)
{
    // Emptied first, so every failure below leaves no earlier picture in the bitmap.
    bitmap.Destroy();
    if (!picture) {
        _brassert_("lpmfp", __FILE__, __LINE__);
        return false;
    }
    SExtractState state{&bitmap, false};
    HDC screen = GetDC(nullptr);
    // The return value is not used: it is 0 also when the callback stops at a bitmap, so only the
    // state tells success.
    EnumMetaFile(screen, picture->hMF, ExtractRecord, reinterpret_cast<LPARAM>(&state));
    ReleaseDC(nullptr, screen);
    return state.found && bitmap.IsValid();
}

DWORD SaveOleStorageToStream(IStorage* storage, IStream* stream)
{
    if (!storage)
        _brassert_("pSorage", __FILE__, __LINE__);
    if (!stream)
        _brassert_("pStream", __FILE__, __LINE__);
    if (!storage || !stream)
        return 0;
    static OLESTREAMVTBL table = {StreamGet, StreamPut};
    // count starts at 0 and StreamPut adds to it, so after the conversion it is the total written.
    SStreamTable wrapper{{&table}, stream, 0};
    if (FAILED(OleConvertIStorageToOLESTREAM(storage, &wrapper.stream)))
        return 0;
    return wrapper.count;
}

FORMATETC* _QbxFillFormatEtc(FORMATETC* formatEtc, CLIPFORMAT format, FORMATETC* fill)
{
    // Checked even when formatEtc is given and fill would stay untouched.
    QBX_OLE_REQUIRE(fill != nullptr, "lpFormatEtcFill != NULL");
    if (formatEtc == nullptr && format != 0) {
        fill->cfFormat = format;
        fill->ptd = nullptr;
        fill->dwAspect = DVASPECT_CONTENT;
        fill->lindex = -1;
        // All bits set, which accepts every storage medium.
        fill->tymed = static_cast<DWORD>(-1);
        return fill;
    }
    return formatEtc;
}

HGLOBAL _QbxOleGetObjectDescriptorData(IOleObject* object, const char* sourceOfCopy, DWORD drawAspect, POINT point,
                                       const SIZE* extent)
{
    QBX_OLE_REQUIRE(nullptr != object, "NULL != lpUnknown");
    // Both interfaces are optional and come with a reference, released below once the last query
    // is made. A non-null link is also what marks the object as a link.
    auto* link = static_cast<IOleLink*>(_QbxQueryInterface(object, IID_IOleLink));
    auto* view = static_cast<IViewObject2*>(_QbxQueryInterface(object, IID_IViewObject2));

    CLSID clsid{};
    if (FAILED(object->GetUserClassID(&clsid)))
        clsid = CLSID{};
    LPOLESTR userType = nullptr;
    if (FAILED(object->GetUserType(USERCLASSTYPE_FULL, &userType)))
        userType = nullptr;
    std::u16string typeName = FromTask(userType);
    std::u16string source = sourceOfCopy ? Utf8ToUtf16(sourceOfCopy) : std::u16string();

    // A linked object's type name gets the prefix, so "Worksheet" becomes "Linked Worksheet", and
    // the link's own source name replaces the one passed in.
    if (link && userType) {
        const std::string old = Utf16ToUtf8(typeName);
        std::string linked(kLinkedTypeFormat);
        linked.replace(linked.find("%s"), 2, old);
        typeName = Utf8ToUtf16(linked);
        LPOLESTR display = nullptr;
        if (SUCCEEDED(link->GetSourceDisplayName(&display)) && display)
            source = FromTask(display);
        CoTaskMemFree(display);
    } else if (!link && source.empty()) {
        IMoniker* moniker = nullptr;
        if (SUCCEEDED(object->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_OBJFULL, &moniker)) && moniker) {
            IBindCtx* context = nullptr;
            if (SUCCEEDED(CreateBindCtx(0, &context)) && context) {
                LPOLESTR display = nullptr;
                if (SUCCEEDED(moniker->GetDisplayName(context, nullptr, &display)) && display)
                    source = FromTask(display);
                CoTaskMemFree(display);
                context->Release();
            }
            moniker->Release();
        }
    }
    CoTaskMemFree(userType);

    SIZE size{0, 0};
    // The caller's extent wins. Otherwise the view is asked, and without an answer the size is 0
    // by 0.
    if (extent)
        size = *extent;
    else if (!view || FAILED(view->GetExtent(drawAspect, -1, nullptr, &size)))
        size = SIZE{0, 0};
    DWORD status = 0;
    if (FAILED(object->GetMiscStatus(drawAspect, &status)))
        status = 0;
    if (link)
        link->Release();
    if (view)
        view->Release();

    const bool hasType = userType != nullptr || !typeName.empty();
    // The type name stands in for a source that could not be found.
    if (source.empty())
        source = typeName;
    // Each text takes 2 bytes per unit plus a 2-byte terminator. With "Ab" for both, each takes 6
    // bytes: the type sits at 52, the source at 58, and the total is 64.
    const std::size_t typeBytes = hasType ? (typeName.size() + 1) * 2 : 0;
    const std::size_t sourceBytes = !source.empty() || hasType ? (source.size() + 1) * 2 : 0;
    const std::size_t total = kDescriptorHeader + typeBytes + sourceBytes;
    // GMEM_ZEROINIT matters: putText writes no terminators and relies on the zeros already there.
    HGLOBAL block = GlobalAlloc(GMEM_SHARE | GMEM_MOVEABLE | GMEM_ZEROINIT, total);
    if (!block)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    PutDword(bytes, static_cast<DWORD>(total));
    PutDword(bytes + 4, clsid.Data1);
    bytes[8] = static_cast<BYTE>(clsid.Data2);
    bytes[9] = static_cast<BYTE>(clsid.Data2 >> 8);
    bytes[10] = static_cast<BYTE>(clsid.Data3);
    bytes[11] = static_cast<BYTE>(clsid.Data3 >> 8);
    std::memcpy(bytes + 12, clsid.Data4, 8);
    PutDword(bytes + 20, drawAspect);
    PutDword(bytes + 24, static_cast<DWORD>(size.cx));
    PutDword(bytes + 28, static_cast<DWORD>(size.cy));
    PutDword(bytes + 32, static_cast<DWORD>(point.x));
    PutDword(bytes + 36, static_cast<DWORD>(point.y));
    PutDword(bytes + 40, status);
    // Offsets count from the start of the block, and 0 means the text is absent.
    PutDword(bytes + 44, typeBytes ? static_cast<DWORD>(kDescriptorHeader) : 0);
    PutDword(bytes + 48, sourceBytes ? static_cast<DWORD>(kDescriptorHeader + typeBytes) : 0);
    auto putText = [&](std::size_t at, const std::u16string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            bytes[at + 2 * i] = static_cast<BYTE>(text[i]);
            bytes[at + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
        }
    };
    if (typeBytes)
        putText(kDescriptorHeader, typeName);
    if (sourceBytes)
        putText(kDescriptorHeader + typeBytes, source);
    GlobalUnlock(block);
    return block;
}

void* _QbxQueryInterface(IUnknown* object, REFIID iid)
{
    QBX_OLE_REQUIRE(nullptr != object, "NULL != lpUnknown");
    void* found = nullptr;
    if (FAILED(object->QueryInterface(iid, &found)))
        return nullptr;
    return found;
}
