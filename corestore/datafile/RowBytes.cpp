/*
 * Moves byte blocks between the buffer and a stream, a vector or raw memory, raising an exception
 * when a size is out of range or memory is short.
 */
#include "corestore/datafile/RowBytes.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"

#include <cstring>
#include <limits>

void CRowBytes::Load(CQBXStreamHelper& sh)
{
    std::int32_t nSize = 0;
    sh >> nSize;
    if (nSize <= 0)
        return;
    // Reading comes before allocating, so the buffer keeps its old content if the read raises.
    std::vector<BYTE> bytes = sh.ReadBlock(static_cast<std::uint64_t>(nSize), "nRead==dwSize");
    const bool bAllocated = AllocBuffer(static_cast<DWORD>(nSize));
    corestore::RaiseUnless(bAllocated, "pBuffer != NULL", "No memory for a stored byte block", "RowBytes");
    std::memcpy(GetBuffer(), bytes.data(), bytes.size());
}

void CRowBytes::Save(CQBXStreamHelper& sh) const
{
    // The stored count is signed. A size of 3000000000 would be read back as -1294967296, and Load
    // would take it for an empty block.
    corestore::RaiseUnless(GetBufferSize() <= static_cast<DWORD>(std::numeric_limits<std::int32_t>::max()),
                           "dwSize <= INT_MAX", "A byte block of 2 GB or more cannot be stored", "RowBytes");
    sh << static_cast<std::int32_t>(GetBufferSize());
    if (GetBufferSize() > 0)
        sh.Write(GetBuffer(), GetBufferSize());
}

std::vector<BYTE> CRowBytes::ToVector() const
{
    return std::vector<BYTE>(GetBuffer(), GetBuffer() + GetBufferSize());
}

void CRowBytes::Assign(const BYTE* pBytes, std::size_t nSize)
{
    corestore::RaiseUnless(nSize <= std::numeric_limits<DWORD>::max(),
                           "dwSize <= DWORD_MAX", "A byte block of 4 GB or more cannot be held", "RowBytes");
    // For size 0 the source pointer is not read, and the old content is released.
    if (nSize == 0) {
        FreeBuffer();
        return;
    }
    const bool bAllocated = AllocBuffer(static_cast<DWORD>(nSize));
    corestore::RaiseUnless(bAllocated, "pBuffer != NULL", "No memory for a byte block", "RowBytes");
    std::memcpy(GetBuffer(), pBytes, nSize);
}
