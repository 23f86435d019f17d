// The saved form of a control's properties, as a container keeps it in a
// stream (or in the stream "Contents" of its storage). Little-endian:
//
//   size  meaning
//   4     version of the writer, 0x0700 (read whatever it is)
//   4     "_cx": extent width, HIMETRIC, unsigned
//   4     "_cy": extent height, HIMETRIC, unsigned
//   ...   the class's own entries, in its order, each a tagged value:
//
//   tagged value: 2 bytes of type, then by type
//     8 (text)    4 bytes n: 0 for none, else the bytes that follow
//                 (UTF-16, even, ending in a zero unit, at most 65536)
//     9 (object)  16 bytes of class identifier; none when all zero, else
//                 the object's own saved form (the standard font's, for
//                 the only class read here)
//
// A stream that ends early or holds a value out of these bounds gives an
// error with a description naming the entry and the offset (also set as
// the thread's error object). Used by the object's thread.
#pragma once

#include "platform/com/com.h"
#include "platform/com/variant.h"
#include "platform/gdi/olefont.h"
#include "platform/storage/persist.h"

#include <string>

constexpr DWORD kPropertyStreamVersion = 0x0700;

class CPropertyWriter {
public:
    // Borrows the stream for the writer's life.
    explicit CPropertyWriter(IStream* stream) : m_pStream(stream) {}

    HRESULT WriteUlong(ULONG value);
    // A null text is written as none.
    HRESULT WriteText(BSTR text);
    // The font's class and saved form; none for null.
    HRESULT WriteFont(IFontDisp* font);
    HRESULT Result() const { return m_hr; }

private:
    HRESULT WriteBytes(const void* data, ULONG size);

    IStream* m_pStream;
    HRESULT m_hr = S_OK;
};

class CPropertyReader {
public:
    // Borrows the stream for the reader's life; starts at its position.
    explicit CPropertyReader(IStream* stream);

    // Each returns false once anything failed; Result then tells why.
    bool ReadUlong(const char* entry, ULONG* value);
    // *text is null for none; the caller frees it.
    bool ReadText(const char* entry, BSTR* text);
    // *font is null for none; the caller releases it.
    bool ReadFont(const char* entry, IFontDisp** font);
    HRESULT Result() const { return m_hr; }

private:
    bool ReadBytes(const char* entry, void* data, ULONG size);
    bool ReadType(const char* entry, WORD expected);
    bool Fail(HRESULT hr, const std::string& description);

    IStream* m_pStream;
    ULONGLONG m_nOffset = 0;
    ULONGLONG m_nRemaining = 0;
    HRESULT m_hr = S_OK;
};
