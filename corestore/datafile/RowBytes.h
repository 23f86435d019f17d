// CRowBytes: the program's byte buffer (CSimpleRowBytes) with its stream
// form: a signed 32-bit count n, then the n bytes; nothing more for n = 0.
// Used for item bodies, zip blocks and other stored byte blocks. One thread
// at a time, like the buffer.
#pragma once

#include "wintools/SimpleRowBytes.h"

#include <vector>

class CQBXStreamHelper;

class CRowBytes : public CSimpleRowBytes {
public:
    CRowBytes() = default;
    CRowBytes(const CRowBytes& other) = default;
    CRowBytes(CRowBytes&& other) noexcept = default;
    CRowBytes& operator=(const CRowBytes& other) = default;
    CRowBytes& operator=(CRowBytes&& other) noexcept = default;

    // Reads the count; above 0 the buffer becomes that many bytes read from
    // the stream (checked against what the stream holds first); 0 or less
    // leaves the buffer as it is. Raises CQBXException ("pBuffer != NULL"
    // when the memory cannot be had, the stream helper's errors otherwise).
    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh) const;

    // The bytes as a vector, and a buffer from one.
    std::vector<BYTE> ToVector() const;
    void Assign(const BYTE* pBytes, std::size_t nSize);
};
