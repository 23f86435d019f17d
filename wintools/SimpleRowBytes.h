// CSimpleRowBytes: the program's plain byte buffer, one block of bytes and
// its size, with no terminator and no spare capacity. Blocks come from the
// ordinary (thread-safe) heap; a buffer object itself is used by one thread
// at a time.
#pragma once

#include "platform/wintypes/wintypes.h"

class CSimpleRowBytes {
public:
    // An empty buffer: no block, size 0.
    CSimpleRowBytes() = default;
    CSimpleRowBytes(const CSimpleRowBytes& other);
    CSimpleRowBytes(CSimpleRowBytes&& other) noexcept;
    ~CSimpleRowBytes();

    // Copy; a copy of an empty buffer is empty.
    CSimpleRowBytes& operator=(const CSimpleRowBytes& other);
    CSimpleRowBytes& operator=(CSimpleRowBytes&& other) noexcept;

    // Frees the old block (its contents are lost) and, for a size above 0,
    // allocates a zero-filled block of that size. Returns the block; null
    // for size 0 and when the allocation fails (traced and asserted; the
    // buffer is then empty). A caller that writes every byte before it
    // lets anyone read it (a decompressor) may leave the bytes unset.
    enum class Fill { Zero, Unset };
    BYTE* AllocBuffer(DWORD size, Fill fill = Fill::Zero);
    // With bOnlyGrow set and a size not above the current one, keeps the
    // block as it is. Otherwise resizes the block keeping its first bytes
    // (bytes added at the end are zero, or unset); with no block, as
    // AllocBuffer. Null when the block cannot be resized: the buffer is
    // then empty.
    BYTE* ReAllocBuffer(DWORD size, bool bOnlyGrow, Fill fill = Fill::Zero);
    void FreeBuffer();

    // A deep copy of the other buffer; an empty source empties this one.
    // Raises CQBXException when the copy's block cannot be allocated.
    void Copy(const CSimpleRowBytes& other);

    // Equal when the sizes are equal and so are all bytes; every empty
    // buffer equals every other buffer of size 0.
    bool operator==(const CSimpleRowBytes& other) const;
    bool operator!=(const CSimpleRowBytes& other) const { return !(*this == other); }

    BYTE* GetBuffer() { return m_pBytes; }
    const BYTE* GetBuffer() const { return m_pBytes; }
    DWORD GetBufferSize() const { return m_nSize; }
    // True when the buffer holds a block.
    bool IsValid() const { return m_pBytes != nullptr; }

    // The bytes a 32-bit size followed by the contents take when saved.
    unsigned GetDiskSizeEstimate() const { return m_nSize + 4u; }
    // The contents, plus 4 for the buffer itself when the flag is set.
    unsigned GetMemSizeEstimate(bool bIncludeSelf) const { return m_nSize + (bIncludeSelf ? 4u : 0u); }

private:
    // Traces and asserts a failed allocation of `size` bytes.
    void ReportAllocationFailure(DWORD size);

    BYTE* m_pBytes = nullptr;
    DWORD m_nSize = 0;   // 0 exactly when m_pBytes is null
};
