// The Windows data types that the program's code and stored formats use:
// fixed-width integers under their Windows names, GUID, RECT, POINT, SIZE,
// COLORREF, FILETIME and SYSTEMTIME, and the message parameter types (wide
// enough for a pointer). Plain values; any thread.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using INT = std::int32_t;
using BOOL = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using WCHAR = char16_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HANDLE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(std::uintptr_t value) { return static_cast<BYTE>(value & 0xFF); }
constexpr BYTE HIBYTE(std::uintptr_t value) { return static_cast<BYTE>((value >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD low, WORD high) { return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return MAKELONG(low, high); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(MAKELONG(low, high)); }

// A 16-byte identifier. Ordered and compared byte by byte in memory order of
// the Windows layout (Data1..Data3 little-endian), which is how every stored
// format and every sorted list of the program orders them.
struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};

    // The 16 bytes as Windows lays them out in memory (little-endian fields).
    void ToBytes(BYTE out[16]) const
    {
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<BYTE>(Data1 >> (8 * i));
        out[4] = static_cast<BYTE>(Data2);
        out[5] = static_cast<BYTE>(Data2 >> 8);
        out[6] = static_cast<BYTE>(Data3);
        out[7] = static_cast<BYTE>(Data3 >> 8);
        std::memcpy(out + 8, Data4, 8);
    }
    static GUID FromBytes(const BYTE in[16])
    {
        GUID g;
        g.Data1 = static_cast<DWORD>(in[0]) | (static_cast<DWORD>(in[1]) << 8) |
                  (static_cast<DWORD>(in[2]) << 16) | (static_cast<DWORD>(in[3]) << 24);
        g.Data2 = static_cast<WORD>(in[4] | (in[5] << 8));
        g.Data3 = static_cast<WORD>(in[6] | (in[7] << 8));
        std::memcpy(g.Data4, in + 8, 8);
        return g;
    }
    bool IsNull() const
    {
        return Data1 == 0 && Data2 == 0 && Data3 == 0 &&
               std::memcmp(Data4, "\0\0\0\0\0\0\0\0", 8) == 0;
    }
    friend bool operator==(const GUID& a, const GUID& b)
    {
        return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
               std::memcmp(a.Data4, b.Data4, 8) == 0;
    }
    friend std::strong_ordering operator<=>(const GUID& a, const GUID& b)
    {
        BYTE x[16], y[16];
        a.ToBytes(x);
        b.ToBytes(y);
        int c = std::memcmp(x, y, 16);
        return c < 0 ? std::strong_ordering::less
                     : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
inline constexpr GUID GUID_NULL {};

struct POINT {
    LONG x = 0;
    LONG y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// 100-nanosecond intervals since 1 January 1601 UTC, as two 32-bit halves.
struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
    ULONGLONG ToUInt64() const { return (static_cast<ULONGLONG>(dwHighDateTime) << 32) | dwLowDateTime; }
    static FILETIME FromUInt64(ULONGLONG v)
    {
        return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
    }
    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// The operating system's id of the calling thread (gettid).
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
