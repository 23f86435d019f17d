/*
 * Moves typed values, texts, memory blocks and whole files between the program and one IStream.
 * Fixed-width values are packed into a small buffer and pass through WriteFixed or ReadFixed,
 * which turn a failed or short transfer into an exception. Texts and global blocks put a 32-bit
 * count in front, and their bodies are read back by ReadBlock, which compares the count with what
 * is left. The stream's own position is the shared state: a transfer starts where the last one
 * ended, so values must be read in the order they were written. Versions and the confidential mode
 * come from the attached CSaveLoad.
 */
#include "corestore/datafile/QBXStreamHelper.h"

#include "corestore/tree/QBXID.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "platform/fsutil/fsutil.h"
#include "platform/fsutil/filesystem.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr const char* kSource = "QBXStreamHelper";
// Reads of announced lengths grow their buffer at most this much at a time,
// so that a stream that cannot tell its size still allocates only what it
// really delivers.
constexpr std::uint64_t kReadChunk = 1u << 20;
// Upper bound for the buffer of CopyFromFile; a smaller file gets a buffer of its own size.
constexpr std::size_t kFileReadBuffer = 10485760;
constexpr std::size_t kFileWriteBuffer = 102400;

LARGE_INTEGER Offset(LONGLONG n)
{
    LARGE_INTEGER li;
    li.QuadPart = n;
    return li;
}

// For failures that have a code. Callers put no return after it, so RaiseError has to throw.
[[noreturn]] void RaiseText(HRESULT hr, const std::string& text)
{
    _brassert_("SUCCEEDED(_hr)", kSource, __LINE__);
    CQBXException::RaiseError(hr, text.c_str(), kSource, -1);
}

// ASCII blank, tab to carriage return, and the ideographic space U+3000. Other Unicode spaces,
// such as U+00A0, do not count and are therefore masked as x.
bool IsSpaceChar(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x3000;
}

}  // namespace

CQBXStreamHelper::CQBXStreamHelper() = default;

// The version stays -1, so GetStreamVersion asks pSaveLoad until SetStreamVersion supplies a
// number of 0 or more.
CQBXStreamHelper::CQBXStreamHelper(CSaveLoad* pSaveLoad, IStream* pStream) : m_pStream(pStream), m_pSaveLoad(pSaveLoad)
{
}

CQBXStreamHelper::CQBXStreamHelper(const CQBXStreamHelper& other) = default;
CQBXStreamHelper& CQBXStreamHelper::operator=(const CQBXStreamHelper& other) = default;
CQBXStreamHelper::~CQBXStreamHelper() = default;

CQBXStreamHelper& CQBXStreamHelper::operator=(IStream* pStream)
{
    SetStream(pStream);
    return *this;
}

// Storage, data file and version are kept, so a version set for the previous stream also applies
// to the new one unless Reset is called in between.
void CQBXStreamHelper::SetStream(IStream* pStream)
{
    m_pStream = CComPtr<IStream>(pStream);
}

void CQBXStreamHelper::SetStorage(IStorage* pStorage)
{
    m_pStorage = CComPtr<IStorage>(pStorage);
}

void CQBXStreamHelper::Reset()
{
    // The stream goes before the storage that is held to keep it open.
    m_pStream.Release();
    m_pStorage.Release();
    m_nStreamVersion = -1;
}

// --- Failures ---------------------------------------------------------------

std::string CQBXStreamHelper::DescribeStream() const
{
    // Runs while another failure is being reported, so it must not raise one itself: a Stat or
    // Seek that fails just leaves its part out of the text.
    std::string name = "stream";
    if (!m_pStream)
        return "no stream";
    STATSTG stat;
    if (SUCCEEDED(m_pStream->Stat(&stat, STATFLAG_DEFAULT)) && stat.pwcsName) {
        name = "stream \"" + Utf16ToUtf8(stat.pwcsName) + "\"";
        // With STATFLAG_DEFAULT, Stat allocates the name with the task allocator and the caller
        // has to free it.
        CoTaskMemFree(stat.pwcsName);
    }
    // Moving by 0 from the current position changes nothing and returns the offset.
    ULARGE_INTEGER pos {};
    if (SUCCEEDED(m_pStream->Seek(Offset(0), STREAM_SEEK_CUR, &pos)))
        name += " at offset " + std::to_string(pos.QuadPart);
    return name;
}

// The offset in the details is the one after the failed call: a read at 10 that got 2 of its 4
// bytes reports 12 if the stream advanced by what it delivered. The line passed on is the one in
// this function, so it is the expression that tells the callers apart.
void CQBXStreamHelper::Fail(const char* pExpression, const std::string& defect) const
{
    std::string details = DescribeStream() + ": " + defect;
    corestore::Raise(pExpression, details.c_str(), kSource, __LINE__);
}

// Like Fail, but keeps the HRESULT of the stream call, so that a handler can tell one cause from
// another.
void CQBXStreamHelper::FailHr(HRESULT hr, const std::string& what) const
{
    RaiseText(hr, DescribeStream() + ": " + what);
}

void CQBXStreamHelper::RequireStream(const char* pExpression) const
{
    corestore::RaiseUnless(m_pStream != nullptr, pExpression, "The value has no stream to go to", kSource);
}

// --- Fixed-width values -----------------------------------------------------

void CQBXStreamHelper::WriteFixed(const BYTE* pBytes, ULONG nSize)
{
    RequireStream("pStream!=NULL");
    ULONG nWritten = 0;
    HRESULT hr = m_pStream->Write(pBytes, nSize, &nWritten);
    if (FAILED(hr))
        FailHr(hr, "cannot write a value of " + std::to_string(nSize) + " bytes");
    // A stream may report success and still take fewer bytes, so the count is tested as well as
    // the HRESULT.
    if (nWritten != nSize)
        Fail("nWritten==sizeof(_x)", "a value of " + std::to_string(nSize) + " bytes was written short");
}

void CQBXStreamHelper::ReadFixed(BYTE* pBytes, ULONG nSize)
{
    RequireStream("pStream!=NULL");
    ULONG nRead = 0;
    HRESULT hr = m_pStream->Read(pBytes, nSize, &nRead);
    if (FAILED(hr))
        FailHr(hr, "cannot read a value of " + std::to_string(nSize) + " bytes");
    // Reaching the end of a stream is no failed HRESULT (it may be S_OK or S_FALSE with fewer
    // bytes), so the count alone reveals a value that is cut off.
    if (nRead != nSize) {
        _brtrace_("read %ld actual %ld\n", static_cast<long>(nSize), static_cast<long>(nRead));
        Fail("nRead==sizeof(_x)", "a value of " + std::to_string(nSize) + " bytes ends after " +
                                      std::to_string(nRead) + " bytes");
    }
}

// The date is assigned after the read has succeeded, so a failure leaves the caller's value as it
// was. The fixed-width readers below work the same way.
void CQBXStreamHelper::Read(CDate& date)
{
    DWORD value = 0;
    Read(value);
    date.FromDWORD(value);
}

void CQBXStreamHelper::Read(CTime& time)
{
    LONGLONG value = 0;
    Read(value);
    time = CTime(value);
}

void CQBXStreamHelper::Write(const SIZE& size)
{
    BYTE b[8];
    PutScalar(size.cx, b);
    PutScalar(size.cy, b + 4);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(SIZE& size)
{
    BYTE b[8];
    ReadFixed(b, sizeof(b));
    size.cx = GetScalar<LONG>(b);
    size.cy = GetScalar<LONG>(b + 4);
}

// Borrows the form of SIZE, x in the place of cx and y in that of cy. The point (3, -1) is stored
// as 03 00 00 00 FF FF FF FF.
void CQBXStreamHelper::Write(const POINT& point)
{
    Write(SIZE {point.x, point.y});
}

void CQBXStreamHelper::Read(POINT& point)
{
    SIZE s;
    Read(s);
    point = POINT {s.cx, s.cy};
}

// The double takes bytes 0 to 7 and the status bytes 8 to 11. Packing by hand keeps out the
// padding that a memory image could carry. The double is written whatever the status says.
void CQBXStreamHelper::Write(const COleDateTime& time)
{
    BYTE b[12];
    PutScalar(time.m_dt, b);
    PutScalar(static_cast<std::int32_t>(time.GetStatus()), b + 8);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(COleDateTime& time)
{
    BYTE b[12];
    ReadFixed(b, sizeof(b));
    time.m_dt = GetScalar<double>(b);
    time.SetStatus(static_cast<COleDateTime::DateTimeStatus>(GetScalar<std::int32_t>(b + 8)));
}

void CQBXStreamHelper::Write(const COleDateTimeSpan& span)
{
    BYTE b[12];
    PutScalar(span.m_span, b);
    PutScalar(static_cast<std::int32_t>(span.GetStatus()), b + 8);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(COleDateTimeSpan& span)
{
    BYTE b[12];
    ReadFixed(b, sizeof(b));
    span.m_span = GetScalar<double>(b);
    span.SetStatus(static_cast<COleDateTimeSpan::DateTimeSpanStatus>(GetScalar<std::int32_t>(b + 8)));
}

// ToBytes fixes the stored byte order, and reading depends on FromBytes being its exact inverse.
void CQBXStreamHelper::Write(const GUID& guid)
{
    BYTE b[16];
    guid.ToBytes(b);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(GUID& guid)
{
    BYTE b[16];
    ReadFixed(b, sizeof(b));
    guid = GUID::FromBytes(b);
}

// Stored exactly as its GUID, so either type can read what the other wrote.
void CQBXStreamHelper::Write(const CQBXID& id)
{
    Write(id.GetGuid());
}

void CQBXStreamHelper::Read(CQBXID& id)
{
    GUID guid;
    Read(guid);
    id = CQBXID(guid);
}

void CQBXStreamHelper::Write(const RECT& rect)
{
    BYTE b[16];
    PutScalar(rect.left, b);
    PutScalar(rect.top, b + 4);
    PutScalar(rect.right, b + 8);
    PutScalar(rect.bottom, b + 12);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(RECT& rect)
{
    BYTE b[16];
    ReadFixed(b, sizeof(b));
    rect.left = GetScalar<LONG>(b);
    rect.top = GetScalar<LONG>(b + 4);
    rect.right = GetScalar<LONG>(b + 8);
    rect.bottom = GetScalar<LONG>(b + 12);
}

void CQBXStreamHelper::Write(const SYSTEMTIME& time)
{
    // The order of this array is the stored order, with the day of the week between month and day.
    // Field i lies at byte 2 * i, the hour (i = 4) at bytes 8 and 9. The array in Read must list
    // the fields in the same order.
    const WORD fields[8] = {time.wYear, time.wMonth, time.wDayOfWeek, time.wDay,
                            time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
    BYTE b[16];
    for (int i = 0; i < 8; ++i)
        PutScalar(fields[i], b + 2 * i);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(SYSTEMTIME& time)
{
    BYTE b[16];
    ReadFixed(b, sizeof(b));
    WORD* fields[8] = {&time.wYear, &time.wMonth, &time.wDayOfWeek, &time.wDay,
                       &time.wHour, &time.wMinute, &time.wSecond, &time.wMilliseconds};
    for (int i = 0; i < 8; ++i)
        *fields[i] = GetScalar<WORD>(b + 2 * i);
}

// Five LONGs fill bytes 0 to 19, the eight single bytes 20 to 27 and the face name 28 to 59. The
// name goes out at its full 32 bytes, including whatever follows its NUL.
void CQBXStreamHelper::Write(const LOGFONTA& font)
{
    BYTE b[60];
    const LONG numbers[5] = {font.lfHeight, font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight};
    for (int i = 0; i < 5; ++i)
        PutScalar(numbers[i], b + 4 * i);
    const BYTE bytes[8] = {font.lfItalic,       font.lfUnderline,     font.lfStrikeOut, font.lfCharSet,
                           font.lfOutPrecision, font.lfClipPrecision, font.lfQuality,   font.lfPitchAndFamily};
    std::memcpy(b + 20, bytes, 8);
    std::memcpy(b + 28, font.lfFaceName, LF_FACESIZE);
    WriteFixed(b, sizeof(b));
}

void CQBXStreamHelper::Read(LOGFONTA& font)
{
    BYTE b[60];
    ReadFixed(b, sizeof(b));
    LONG* numbers[5] = {&font.lfHeight, &font.lfWidth, &font.lfEscapement, &font.lfOrientation, &font.lfWeight};
    for (int i = 0; i < 5; ++i)
        *numbers[i] = GetScalar<LONG>(b + 4 * i);
    BYTE* bytes[8] = {&font.lfItalic,       &font.lfUnderline,     &font.lfStrikeOut, &font.lfCharSet,
                      &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality,   &font.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = b[20 + i];
    std::memcpy(font.lfFaceName, b + 28, LF_FACESIZE);
    // A face name that fills all 32 bytes still ends in the buffer.
    font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

// --- Texts ------------------------------------------------------------------

void CQBXStreamHelper::Write(const std::string& text)
{
    // Without a data file the mode is 0, and the text is stored unmasked.
    if (GetConfidentialMode())
        WriteDirect(GetNonConfidential(text));
    else
        WriteDirect(text);
}

// The text "ab" becomes the count 2 and then the six bytes 61 00 62 00 00 00. The count leaves out
// the closing NUL unit, although that unit is stored.
void CQBXStreamHelper::WriteDirect(const std::string& text)
{
    RequireStream("m_pStream!=NULL");
    std::u16string units = Utf8ToUtf16(text);
    // Keeps the byte count within a signed 32-bit number: the longest text accepted has 1073741822
    // units and takes 2147483646 bytes with its NUL.
    if (units.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
        Fail("nChars < INT_MAX", "a text of " + std::to_string(units.size()) + " units is too long to store");
    auto nChars = static_cast<std::int32_t>(units.size());
    BYTE count[4];
    PutScalar(nChars, count);
    ULONG nWritten = 0;
    HRESULT hr = m_pStream->Write(count, 4, &nWritten);
    if (FAILED(hr))
        FailHr(hr, "cannot write a text's count");
    if (nWritten != 4)
        Fail("nWritten==sizeof(nChars)", "the count of a text was written short");
    // An empty text is its count alone, without a NUL unit. Read stops at the same point, and the
    // two must agree or the next value would be read from the wrong offset.
    if (nChars == 0)
        return;
    // The vector starts as zeros and has room for one unit more than the text, which supplies the
    // closing NUL.
    std::vector<BYTE> bytes((units.size() + 1) * 2, 0);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Low byte first by arithmetic, so the result does not depend on the byte order of the
        // machine.
        bytes[2 * i] = static_cast<BYTE>(units[i]);
        bytes[2 * i + 1] = static_cast<BYTE>(units[i] >> 8);
    }
    auto nWrite = static_cast<ULONG>(bytes.size());
    hr = m_pStream->Write(bytes.data(), nWrite, &nWritten);
    if (FAILED(hr)) {
        _brtrace_("string %s,\n nChars %ld, nLen %ld, should write %ld\n", text.c_str(), static_cast<long>(nChars),
                  static_cast<long>(nChars + 1), static_cast<long>(nWrite));
        FailHr(hr, "cannot write a text of " + std::to_string(nChars) + " units");
    }
    if (nWritten != nWrite)
        Fail("nWritten==nChars*sizeof(wchar_t)", "a text of " + std::to_string(nChars) + " units was written short");
}

void CQBXStreamHelper::Read(std::string& text)
{
    RequireStream("m_pStream!=NULL");
    BYTE count[4];
    ULONG nRead = 0;
    HRESULT hr = m_pStream->Read(count, 4, &nRead);
    if (FAILED(hr))
        FailHr(hr, "cannot read a text's count");
    if (nRead != 4)
        Fail("nRead==sizeof(nChars)", "the count of a text ends after " + std::to_string(nRead) + " bytes");
    auto nChars = GetScalar<std::int32_t>(count);
    // Cleared once the count is known: a failure in the count leaves the old text, a failure in
    // the units leaves an empty one. A count of 0 or less means an empty text with nothing after
    // it.
    text.clear();
    if (nChars <= 0)
        return;
    // Widened before the addition, since the largest count, 2147483647, gives 4294967296 bytes,
    // one more than 32 bits can hold.
    std::uint64_t nBytes = (static_cast<std::uint64_t>(nChars) + 1) * 2;
    // The whole announced block is consumed here, even if a NUL ends the text early, so the next
    // value starts at the right offset.
    std::vector<BYTE> bytes = ReadBlock(nBytes, "nRead==nChars*sizeof(wchar_t)");
    std::u16string units;
    units.reserve(static_cast<std::size_t>(nChars));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        units.push_back(unit);
    }
    text = Utf16ToUtf8(units);
}

// Works on whole characters, not bytes: "Smith, J. 12" becomes "xxxxxx x. xx", and a letter of two
// UTF-8 bytes becomes a single x, so the result can be shorter in bytes.
std::string CQBXStreamHelper::GetNonConfidential(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = pos;
        // DecodeUtf8 moves pos past the character, and the loop ends only because it does. The
        // bytes from start to pos are the character as stored, which lets U+3000 be copied with
        // all three.
        char32_t c = DecodeUtf8(text, pos);
        if (c == '.' || IsSpaceChar(c))
            out.append(text, start, pos - start);
        else
            out.push_back('x');
    }
    return out;
}

// --- Raw bytes --------------------------------------------------------------

void CQBXStreamHelper::Write(const void* pBuffer, unsigned long nSize)
{
    // Tested first, so a missing stream raises even for a null buffer or a size of 0.
    RequireStream("m_pStream!=NULL");
    if (!pBuffer) {
        _brassert_("lpBuf != NULL", kSource, __LINE__);
        return;
    }
    if (nSize == 0)
        return;
    ULONG nWritten = 0;
    HRESULT hr = m_pStream->Write(pBuffer, static_cast<ULONG>(nSize), &nWritten);
    if (FAILED(hr)) {
        _brtrace_("size = %ld, written = %ld\n", static_cast<long>(nSize), static_cast<long>(nWritten));
        FailHr(hr, "cannot write " + std::to_string(nSize) + " bytes");
    }
    if (nWritten != nSize)
        Fail("nWritten==dwSize", std::to_string(nSize) + " bytes were written short");
}

void CQBXStreamHelper::Read(void* pBuffer, unsigned long nSize)
{
    RequireStream("m_pStream!=NULL");
    if (!pBuffer) {
        _brassert_("pBuffer", kSource, __LINE__);
        return;
    }
    if (nSize == 0)
        return;
    ULONG nRead = 0;
    HRESULT hr = m_pStream->Read(pBuffer, static_cast<ULONG>(nSize), &nRead);
    if (FAILED(hr))
        FailHr(hr, "cannot read " + std::to_string(nSize) + " bytes");
    // The buffer already holds the bytes that did arrive when this raises; callers must not take
    // it as unchanged.
    if (nRead != nSize) {
        _brtrace_("\nSize: %d, read: %d\n", static_cast<int>(nSize), static_cast<int>(nRead));
        Fail("nRead==dwSize", std::to_string(nSize) + " bytes end after " + std::to_string(nRead));
    }
}

std::vector<BYTE> CQBXStreamHelper::ReadBlock(std::uint64_t nSize, const char* pExpression)
{
    RequireStream("m_pStream!=NULL");
    // The largest 64-bit number when the stream cannot tell its size or position. The comparison
    // then lets any size pass, and the count of each read below has to reveal a block that is cut
    // off.
    std::uint64_t nRemaining = GetRemaining();
    if (nSize > nRemaining)
        Fail(pExpression, std::to_string(nSize) + " bytes announced, " + std::to_string(nRemaining) + " left");
    std::vector<BYTE> bytes;
    // What the stream holds bounds the size: room for all of it at once.
    bytes.reserve(static_cast<std::size_t>(nSize));
    // A block of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5 MiB. A size of 0 skips the loop and gives
    // an empty vector.
    while (bytes.size() < nSize) {
        std::uint64_t nWant = std::min<std::uint64_t>(nSize - bytes.size(), kReadChunk);
        std::size_t nHave = bytes.size();
        bytes.resize(nHave + static_cast<std::size_t>(nWant));
        ULONG nRead = 0;
        HRESULT hr = m_pStream->Read(bytes.data() + nHave, static_cast<ULONG>(nWant), &nRead);
        if (FAILED(hr))
            FailHr(hr, "cannot read a block of " + std::to_string(nSize) + " bytes");
        if (nRead != nWant)
            Fail(pExpression, "a block of " + std::to_string(nSize) + " bytes ends after " +
                                  std::to_string(nHave + nRead));
    }
    return bytes;
}

// --- Blocks -------------------------------------------------------------------

void CQBXStreamHelper::WriteHGlobal(HGLOBAL hBlock, DWORD nSize)
{
    const void* pBytes = nullptr;
    if (nSize != 0) {
        if (!hBlock) {
            _brassert_("NULL != handle", kSource, __LINE__);
            nSize = 0;
        } else {
            // Limits the count to what the block really holds: asked for 100 bytes of a 64-byte
            // block, it writes the count 64 and 64 bytes. This has to happen before the count is
            // written, or a reader would expect bytes that do not follow.
            nSize = static_cast<DWORD>(std::min<std::size_t>(nSize, GlobalSize(hBlock)));
            pBytes = GlobalLock(hBlock);
            if (!pBytes) {
                _brassert_("NULL != lpBuf", kSource, __LINE__);
                // A block that cannot be locked is stored as a count of 0, which still reads back
                // as a valid, empty block.
                nSize = 0;
            }
        }
    }
    // Both writes can raise, and the block must be unlocked on that way out too.
    try {
        // nSize has to stay a DWORD: the template writes as many bytes as the type has, so another
        // type would change the stored form.
        Write(nSize);
        if (nSize != 0)
            Write(pBytes, nSize);
    } catch (...) {
        if (pBytes)
            GlobalUnlock(hBlock);
        throw;
    }
    if (pBytes)
        GlobalUnlock(hBlock);
}

HGLOBAL CQBXStreamHelper::ReadHGlobal(DWORD* pSize)
{
    DWORD nSize = 0;
    Read(nSize);
    // Set before the body is read, so the caller has the announced size even if the body then
    // raises.
    if (pSize)
        *pSize = nSize;
    if (nSize == 0)
        return nullptr;
    // Read into a vector first: if the stream fails, no global block exists yet that would have to
    // be freed.
    std::vector<BYTE> bytes = ReadBlock(nSize, "nRead==dwSize");
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    void* pBytes = hBlock ? GlobalLock(hBlock) : nullptr;
    if (!pBytes) {
        if (hBlock)
            GlobalFree(hBlock);
        FailHr(E_OUTOFMEMORY, "no memory for a block of " + std::to_string(nSize) + " bytes");
    }
    std::memcpy(pBytes, bytes.data(), nSize);
    GlobalUnlock(hBlock);
    return hBlock;
}

DWORD CQBXStreamHelper::WriteLockBytes(ILockBytes* pLockBytes)
{
    // A count of 0 is still written to keep the sequence of values intact; ReadFlatStg answers it
    // with an empty storage.
    if (!pLockBytes) {
        _brassert_("NULL != lpLockBytes", kSource, __LINE__);
        Write(DWORD {0});
        return 0;
    }
    if (StgIsStorageILockBytes(pLockBytes) != S_OK)
        _brassert_("S_OK == ::StgIsStorageILockBytes (lpLockBytes)", kSource, __LINE__);
    // The handle still belongs to the lock bytes and must not be freed here. Lock bytes that are
    // not built on global memory have no such handle and fail at this call.
    HGLOBAL hBlock = nullptr;
    HRESULT hr = GetHGlobalFromILockBytes(pLockBytes, &hBlock);
    if (FAILED(hr) || !hBlock) {
        _brassert_("NULL != hStg", kSource, __LINE__);
        FailHr(FAILED(hr) ? hr : E_POINTER, "the embedded storage has no memory block");
    }
    // The size comes from Stat because the global block can be larger than the compound file in
    // it.
    STATSTG stat;
    hr = pLockBytes->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        FailHr(hr, "cannot read the size of an embedded storage");
    // The count in front of the block has 32 bits, so a larger size could not be expressed.
    if (stat.cbSize.HighPart != 0) {
        _brassert_("0 == statstg.cbSize.HighPart", kSource, __LINE__);
        FailHr(STG_E_MEDIUMFULL, "an embedded storage of 4 GB or more cannot be stored");
    }
    DWORD nSize = stat.cbSize.LowPart;
    WriteHGlobal(hBlock, nSize);
    return nSize;
}

DWORD CQBXStreamHelper::ReadFlatStg(CComPtr<IStorage>& pStorage, ILockBytes** ppLockBytes)
{
    // Both results are emptied first, so a failure further down leaves the caller with null in
    // each.
    pStorage.Release();
    if (ppLockBytes)
        *ppLockBytes = nullptr;
    DWORD nSize = 0;
    HGLOBAL hBlock = ReadHGlobal(&nSize);
    if (!hBlock)
        return 0;
    CComPtr<ILockBytes> pBytes;
    // TRUE hands the block over: the last release of the lock bytes frees it. Until this call has
    // succeeded it belongs to this function, hence the GlobalFree in the failure branch and none
    // after it.
    HRESULT hr = CreateILockBytesOnHGlobal(hBlock, TRUE, &pBytes);
    if (FAILED(hr) || !pBytes) {
        GlobalFree(hBlock);
        _brassert_("*lpplb != NULL", kSource, __LINE__);
        FailHr(FAILED(hr) ? hr : E_OUTOFMEMORY, "cannot put lock bytes on an embedded storage");
    }
    if (StgIsStorageILockBytes(pBytes) != S_OK)
        _brassert_("::StgIsStorageILockBytes (*lpplb) == S_OK", kSource, __LINE__);
    hr = StgOpenStorageOnILockBytes(pBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pStorage);
    if (FAILED(hr))
        FailHr(hr, "the embedded storage of " + std::to_string(nSize) + " bytes does not open");
    // Detach passes the local reference on to the caller without counting. If nobody asks for it,
    // pBytes drops it on return and the reference held by the open storage keeps the memory alive.
    if (ppLockBytes)
        *ppLockBytes = pBytes.Detach();
    return nSize;
}

// --- Position ---------------------------------------------------------------

DWORD CQBXStreamHelper::GetPos() const
{
    RequireStream("m_pStream!=NULL");
    ULARGE_INTEGER pos {};
    HRESULT hr = m_pStream->Seek(Offset(0), STREAM_SEEK_CUR, &pos);
    if (FAILED(hr))
        FailHr(hr, "cannot tell the position");
    // The low 32 bits of the position, exact below 4 GiB.
    return pos.LowPart;
}

void CQBXStreamHelper::Seek(unsigned long nPos)
{
    RequireStream("m_pStream!=NULL");
    HRESULT hr = m_pStream->Seek(Offset(static_cast<LONGLONG>(nPos)), STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        FailHr(hr, "cannot move to offset " + std::to_string(nPos));
}

void CQBXStreamHelper::SeekToEnd()
{
    RequireStream("m_pStream!=NULL");
    HRESULT hr = m_pStream->Seek(Offset(0), STREAM_SEEK_END, nullptr);
    if (FAILED(hr))
        FailHr(hr, "cannot move to the end");
}

// Found by moving to the end and back. The way back uses the full 64-bit position. A step runs
// only if the one before succeeded, so when the last one fails the stream is left at its end.
DWORD CQBXStreamHelper::GetSize() const
{
    RequireStream("m_pStream!=NULL");
    ULARGE_INTEGER pos {};
    ULARGE_INTEGER end {};
    HRESULT hr = m_pStream->Seek(Offset(0), STREAM_SEEK_CUR, &pos);
    if (SUCCEEDED(hr))
        hr = m_pStream->Seek(Offset(0), STREAM_SEEK_END, &end);
    if (SUCCEEDED(hr))
        hr = m_pStream->Seek(Offset(static_cast<LONGLONG>(pos.QuadPart)), STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        FailHr(hr, "cannot tell the size");
    return end.LowPart;
}

std::uint64_t CQBXStreamHelper::GetRemaining() const
{
    RequireStream("m_pStream!=NULL");
    STATSTG stat;
    ULARGE_INTEGER pos {};
    if (FAILED(m_pStream->Stat(&stat, STATFLAG_NONAME)) || FAILED(m_pStream->Seek(Offset(0), STREAM_SEEK_CUR, &pos)))
        return std::numeric_limits<std::uint64_t>::max();
    // A stream may be positioned past its end, where the subtraction would wrap round to a huge
    // number. Size 100 at position 40 gives 60, at position 120 it gives 0.
    return stat.cbSize.QuadPart > pos.QuadPart ? stat.cbSize.QuadPart - pos.QuadPart : 0;
}

// A missing stream is no error here, unlike in the transfers.
void CQBXStreamHelper::Commit()
{
    if (!m_pStream)
        return;
    HRESULT hr = m_pStream->Commit(STGC_DEFAULT);
    if (FAILED(hr))
        FailHr(hr, "cannot commit");
}

// --- Copies -------------------------------------------------------------------

HRESULT CQBXStreamHelper::CopyStreamTo(IStream* pDestination, ULARGE_INTEGER nBytes, ULARGE_INTEGER* pRead,
                                       ULARGE_INTEGER* pWritten)
{
    // The copies between streams answer with an HRESULT instead of raising, so the caller has to
    // test it.
    if (!m_pStream)
        return E_FAIL;
    return m_pStream->CopyTo(pDestination, nBytes, pRead, pWritten);
}

HRESULT CQBXStreamHelper::CopyStreamFrom(IStream* pSource, ULARGE_INTEGER nBytes, ULARGE_INTEGER* pRead,
                                         ULARGE_INTEGER* pWritten)
{
    if (!pSource)
        return E_FAIL;
    return pSource->CopyTo(m_pStream, nBytes, pRead, pWritten);
}

HRESULT CQBXStreamHelper::CopyStreamTo(CQBXStreamHelper& destination)
{
    if (!destination.m_pStream)
        _brassert_("NULL != Destination.m_pStream", kSource, __LINE__);
    if (!m_pStream)
        return E_FAIL;
    ULARGE_INTEGER nBytes {};
    // This is the whole length, not the rest. CopyTo stops at the end of the source, so from
    // position 30 of a 100-byte stream it is asked for 100 bytes and copies 70.
    nBytes.QuadPart = GetSize();
    if (nBytes.QuadPart == 0)
        _brassert_("0 < GetSize()", kSource, __LINE__);
    // Goes through the virtual overload, so a derived class that overrides it takes part in this
    // copy too.
    return CopyStreamTo(destination.m_pStream, nBytes, nullptr, nullptr);
}

void CQBXStreamHelper::CopyFromFile(const std::string& path)
{
    RequireStream("m_pStream!=NULL");
    std::unique_ptr<fsutil::IFile> file;
    int error = fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file);
    if (error != 0)
        RaiseText(HRESULT_FROM_ERRNO(error), "Cannot open file " + path);
    std::uint64_t size = 0;
    error = file->GetSize(&size);
    if (error != 0)
        RaiseText(HRESULT_FROM_ERRNO(error), "Cannot read from file " + path);
    // Raised before the first write, so an empty file leaves the stream untouched.
    if (size == 0)
        corestore::Raise("0 < dwSize", ("File " + path + " is empty. Won'nt be saved").c_str(), kSource, __LINE__);
    std::vector<BYTE> buffer;
    try {
        buffer.resize(std::min<std::size_t>(static_cast<std::size_t>(size), kFileReadBuffer));
    } catch (const std::bad_alloc&) {
        corestore::Raise("pBuffer", ("Cannot allocate memory buffer for reading file " + path).c_str(), kSource,
                         __LINE__);
    }
    // A read that fails part way fails the copy: the stream would hold the
    // file cut short.
    std::uint64_t offset = 0;
    // Ends at a read of 0 bytes, not at the size found above, so a file whose length changes
    // meanwhile is copied as far as it can be read. A read may deliver less than the buffer;
    // offset advances by what came.
    for (;;) {
        std::size_t n = 0;
        error = file->ReadAt(offset, buffer.data(), buffer.size(), &n);
        if (error != 0)
            RaiseText(HRESULT_FROM_ERRNO(error), "Cannot read from file " + path);
        if (n == 0)
            break;
        Write(buffer.data(), static_cast<unsigned long>(n));
        offset += n;
    }
    // The file announced a size but delivered nothing.
    if (offset == 0)
        RaiseText(E_FAIL, "Cannot read from file " + path);
}

void CQBXStreamHelper::CopyToFile(const std::string& path)
{
    RequireStream("m_pStream!=NULL");
    DWORD nSize = GetSize();
    // Tests the whole length, not what lies after the position.
    corestore::RaiseUnless(nSize != 0, "0 < dwSize", "Stream is empty. Won'nt read", kSource);
    DWORD nPos = GetPos();
    // Written beside the target and renamed over it: a failure never leaves
    // a file there that is cut short.
    fsutil::CSaveFile file(path);
    if (!file.Open())
        RaiseText(HRESULT_FROM_ERRNO(file.GetError()), "Cannot create file " + path);
    std::vector<BYTE> buffer(std::min<std::size_t>(nSize, kFileWriteBuffer));
    // With the position at or past the end nothing is left, and an empty file replaces the target.
    // From position 0, a stream of 250000 bytes goes out as 102400, 102400 and 45200.
    DWORD nLeft = nPos < nSize ? nSize - nPos : 0;
    while (nLeft > 0) {
        auto nWrite = static_cast<DWORD>(std::min<std::size_t>(nLeft, buffer.size()));
        // Raises when the stream ends early, which leaves the function before Commit.
        Read(buffer.data(), nWrite);
        if (!file.Write(std::string_view(reinterpret_cast<const char*>(buffer.data()), nWrite)))
            corestore::Raise("dwWritten==dwWrite", ("Cannot write file " + path).c_str(), kSource, __LINE__);
        nLeft -= nWrite;
    }
    if (!file.Commit())
        RaiseText(HRESULT_FROM_ERRNO(file.GetError()), "Cannot write file " + path);
}

// --- Versions -----------------------------------------------------------------

int CQBXStreamHelper::CheckedVersion(int nVersion) const
{
    // Reports but does not stop: without a data file the callers get -1, which compares as older
    // than any real version.
    if (!(nVersion > 0 && nVersion <= SV_MaxSupported))
        _brassert_("nVersion>0 && nVersion<=SV_MaxSupported", kSource, __LINE__);
    return nVersion;
}

int CQBXStreamHelper::GetStreamVersion() const
{
    int nVersion = m_nStreamVersion;
    // Any negative number counts as not set. A 0 counts as set and goes to the check as it is.
    if (nVersion < 0)
        nVersion = m_pSaveLoad ? m_pSaveLoad->GetStreamVersion() : -1;
    return CheckedVersion(nVersion);
}

// Ignores a version given by SetStreamVersion, which affects GetStreamVersion alone.
int CQBXStreamHelper::GetSavingStreamVersion() const
{
    return CheckedVersion(m_pSaveLoad ? m_pSaveLoad->GetSavingVersion() : -1);
}

int CQBXStreamHelper::GetConfidentialMode() const
{
    return m_pSaveLoad ? m_pSaveLoad->GetConfidentialMode() : 0;
}

CComPtr<IStream> CreateMemoryStream(const void* pBytes, std::size_t nSize)
{
    CComPtr<IStream> pStream;
    // With a null handle the system allocates the memory itself, and TRUE frees it with the last
    // release of the stream.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)))
        return {};
    ULONG written = 0;
    // With a size of 0, pBytes is not touched and the stream stays empty. The count is compared
    // with the full size, so a size too large for a ULONG gives null: for 4 GiB + 5 the call
    // writes 5 bytes, which do not match.
    if (nSize > 0 && (FAILED(pStream->Write(pBytes, static_cast<ULONG>(nSize), &written)) || written != nSize))
        return {};
    LARGE_INTEGER zero {};
    // The write left the position at the end, where a reader would find nothing.
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return pStream;
}
