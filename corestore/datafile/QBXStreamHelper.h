// CQBXStreamHelper: the typed reader and writer over one stream of a data
// file (or of a sub-storage, or of a compound file in memory). Every value is
// written field by field, little-endian, never as a memory image; the helper
// also knows the data file the stream belongs to (its versions and whether it
// is being saved in confidential mode).
//
//   type                                  bytes  encoding
//   bool, char, signed/unsigned char      1      the byte (bool as 0 or 1)
//   16-bit integers                       2
//   32-bit integers, float, CDate         4      CDate as its stored value
//   64-bit integers, double, CTime        8      CTime: seconds since 1970 UTC
//   SIZE, POINT                           8      cx, cy / x, y
//   COleDateTime, COleDateTimeSpan        12     the double, then the status
//   GUID, CQBXID, RECT, SYSTEMTIME        16     RECT: left, top, right, bottom
//   LOGFONTA                              60     five int32, eight bytes, 32
//                                                bytes of face name
//   text                                  4 + 2 (n + 1), or 4 when empty:
//                                                int32 n (UTF-16 units), the
//                                                units and a NUL unit
//   global block, embedded storage        4 + n  uint32 n, then the bytes
//
// Integer widths are those of the C++ types (LONG and DWORD are 32 bits,
// LONGLONG 64). A text reader takes the units up to the first NUL and ignores
// the rest. Every length read is checked against what the stream still holds
// before anything is allocated. Any failure (short read or write, a missing
// stream, a count larger than the stream) raises CQBXException whose text
// names the stream, the offset and the defect; the stream's position is then
// wherever the failed call left it.
//
// A helper and its stream are used by one thread at a time.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class CSaveLoad;
class CQBXID;

class CQBXStreamHelper {
public:
    // The newest stream version there is.
    static constexpr int SV_MaxSupported = 1104;

    // An empty helper: no stream, no data file, version -1.
    CQBXStreamHelper();
    // A helper on the stream (referenced) of that data file (not owned; it
    // must outlive the helper's use of it).
    CQBXStreamHelper(CSaveLoad* pSaveLoad, IStream* pStream);
    // Share the stream and storage; copy the data file and version.
    CQBXStreamHelper(const CQBXStreamHelper& other);
    CQBXStreamHelper& operator=(const CQBXStreamHelper& other);
    // Releases stream and storage.
    ~CQBXStreamHelper();

    // Replace the stream only.
    CQBXStreamHelper& operator=(IStream* pStream);
    void SetStream(IStream* pStream);
    // The storage is held only so that it stays open while the stream is used.
    void SetStorage(IStorage* pStorage);
    CComPtr<IStream> GetStream() const { return m_pStream; }
    bool HasStream() const { return m_pStream != nullptr; }
    void SetSaveLoad(CSaveLoad* pSaveLoad) { m_pSaveLoad = pSaveLoad; }
    CSaveLoad* GetSaveLoad() const { return m_pSaveLoad; }
    void SetStreamVersion(int nVersion) { m_nStreamVersion = nVersion; }
    // Releases stream and storage; version -1; the data file stays.
    void Reset();

    // --- Fixed-width values ---------------------------------------------
    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Write(T value)
    {
        BYTE bytes[sizeof(T)];
        PutScalar(value, bytes);
        WriteFixed(bytes, sizeof(T));
    }
    template <class T>
        requires std::is_arithmetic_v<T> || std::is_enum_v<T>
    void Read(T& value)
    {
        BYTE bytes[sizeof(T)];
        ReadFixed(bytes, sizeof(T));
        value = GetScalar<T>(bytes);
    }

    void Write(const CDate& date) { Write(date.AsDWORD()); }
    void Read(CDate& date);
    void Write(const CTime& time) { Write(time.GetTime()); }
    void Read(CTime& time);
    void Write(const SIZE& size);
    void Read(SIZE& size);
    void Write(const POINT& point);
    void Read(POINT& point);
    void Write(const COleDateTime& time);
    void Read(COleDateTime& time);
    void Write(const COleDateTimeSpan& span);
    void Read(COleDateTimeSpan& span);
    void Write(const GUID& guid);
    void Read(GUID& guid);
    void Write(const CQBXID& id);
    void Read(CQBXID& id);
    void Write(const RECT& rect);
    void Read(RECT& rect);
    void Write(const SYSTEMTIME& time);
    void Read(SYSTEMTIME& time);
    void Write(const LOGFONTA& font);
    void Read(LOGFONTA& font);

    // --- Texts ----------------------------------------------------------------
    // In confidential mode the masked text (GetNonConfidential) is written.
    void Write(const std::string& text);
    // Always the text as it is.
    void WriteDirect(const std::string& text);
    void Read(std::string& text);

    // --- Raw bytes ----------------------------------------------------------
    // The bytes unchanged; no length is written. A null buffer asserts
    // "lpBuf != NULL" and writes nothing.
    void Write(const void* pBuffer, unsigned long nSize);
    // Exactly nSize bytes; a null buffer asserts "pBuffer" and reads nothing.
    void Read(void* pBuffer, unsigned long nSize);
    // A block of nSize bytes, checked against what the stream still holds
    // before it is allocated.
    std::vector<BYTE> ReadBlock(std::uint64_t nSize, const char* pExpression);

    // --- Blocks ---------------------------------------------------------------
    // uint32 size, then the block's bytes when the size is not 0.
    void WriteHGlobal(HGLOBAL hBlock, DWORD nSize);
    // Reads the size (into *pSize when given); null for 0, else a new
    // movable block filled with the bytes, which the caller frees.
    HGLOBAL ReadHGlobal(DWORD* pSize);
    // Writes the compound file held by the lock bytes as a block; returns
    // its size.
    DWORD WriteLockBytes(ILockBytes* pLockBytes);
    // Reads such a block into new memory and opens the compound file on it
    // (read-write, exclusive). The memory is freed when the lock bytes are
    // released; *ppLockBytes (when asked for) gets a reference of its own,
    // else the storage holds the only one. Returns the block's size; 0
    // leaves the storage empty.
    DWORD ReadFlatStg(CComPtr<IStorage>& pStorage, ILockBytes** ppLockBytes);

    // --- Position -------------------------------------------------------------
    DWORD GetPos() const;
    void Seek(unsigned long nPos);
    void SeekToEnd();
    // The length in bytes; the position stays where it was.
    DWORD GetSize() const;
    // Bytes from the position to the end.
    std::uint64_t GetRemaining() const;
    void Commit();

    // --- Copies ---------------------------------------------------------------
    // Through the stream's CopyTo from the current positions; E_FAIL when the
    // stream (or the source) is missing.
    virtual HRESULT CopyStreamTo(IStream* pDestination, ULARGE_INTEGER nBytes, ULARGE_INTEGER* pRead,
                                 ULARGE_INTEGER* pWritten);
    virtual HRESULT CopyStreamFrom(IStream* pSource, ULARGE_INTEGER nBytes, ULARGE_INTEGER* pRead,
                                   ULARGE_INTEGER* pWritten);
    // The rest of this stream into the other helper's stream.
    HRESULT CopyStreamTo(CQBXStreamHelper& destination);
    // Appends a whole disk file. Raises "Cannot open file %s", "File %s is
    // empty. Won'nt be saved", "Cannot read from file %s".
    void CopyFromFile(const std::string& path);
    // Writes the stream from the position to a new disk file (replacing one).
    // Raises "Stream is empty. Won'nt read", "Cannot create file %s",
    // "dwWritten==dwWrite".
    void CopyToFile(const std::string& path);

    // --- Versions and confidential mode --------------------------------------
    // The helper's own version when set, else the data file's stream
    // version; asserts "nVersion>0 && nVersion<=SV_MaxSupported" outside
    // 1..1104 and answers it anyway.
    int GetStreamVersion() const;
    // The data file's saving version, checked the same way.
    int GetSavingStreamVersion() const;
    // The data file's confidential flag; 0 without a data file.
    int GetConfidentialMode() const;
    // Every character that is neither white space nor a full stop becomes x.
    static std::string GetNonConfidential(const std::string& text);

private:
    // The unsigned integer of the same width as an integer, bool or enum.
    template <class T, bool = std::is_enum_v<T>>
    struct Unsigned {
        using type = std::make_unsigned_t<std::conditional_t<std::is_same_v<T, bool>, unsigned char, T>>;
    };
    template <class T>
    struct Unsigned<T, true> {
        using type = std::make_unsigned_t<std::underlying_type_t<T>>;
    };

    template <class T>
    static void PutScalar(T value, BYTE* out)
    {
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
            PutBits(__builtin_bit_cast(Bits, value), out, sizeof(T));
        } else {
            PutBits(static_cast<std::uint64_t>(static_cast<typename Unsigned<T>::type>(value)), out, sizeof(T));
        }
    }
    template <class T>
    static T GetScalar(const BYTE* in)
    {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(in[i]) << (8 * i);
        if constexpr (std::is_floating_point_v<T>) {
            using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
            return __builtin_bit_cast(T, static_cast<Bits>(bits));
        } else if constexpr (std::is_same_v<T, bool>) {
            return bits != 0;
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(static_cast<std::underlying_type_t<T>>(bits));
        } else {
            return static_cast<T>(bits);
        }
    }
    static void PutBits(std::uint64_t bits, BYTE* out, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<BYTE>(bits >> (8 * i));
    }
    void WriteFixed(const BYTE* pBytes, ULONG nSize);
    void ReadFixed(BYTE* pBytes, ULONG nSize);
    void RequireStream(const char* pExpression) const;
    // Raises with the expression as description and the stream's name,
    // position and the defect as details.
    [[noreturn]] void Fail(const char* pExpression, const std::string& defect) const;
    [[noreturn]] void FailHr(HRESULT hr, const std::string& what) const;
    std::string DescribeStream() const;
    int CheckedVersion(int nVersion) const;

    CComPtr<IStream> m_pStream;
    CComPtr<IStorage> m_pStorage;
    CSaveLoad* m_pSaveLoad = nullptr;
    int m_nStreamVersion = -1;
};

// A stream in memory holding a copy of the bytes, at position 0; null when
// memory runs out.
CComPtr<IStream> CreateMemoryStream(const void* pBytes, std::size_t nSize);

// helper << value and helper >> value for every type that Write and Read
// take; they chain. The model's records add their own.
template <class T>
    requires requires(CQBXStreamHelper& h, const T& v) { h.Write(v); }
CQBXStreamHelper& operator<<(CQBXStreamHelper& sh, const T& value)
{
    sh.Write(value);
    return sh;
}
template <class T>
    requires requires(CQBXStreamHelper& h, T& v) { h.Read(v); }
CQBXStreamHelper& operator>>(CQBXStreamHelper& sh, T& value)
{
    sh.Read(value);
    return sh;
}
