/*
 * Keeps each global memory block as a small heap record that owns a separate byte buffer, so the
 * handle stays the same when a resize moves the bytes. GlobalLock counts a holder and returns the
 * buffer. The count holds back neither GlobalReAlloc nor GlobalFree, so a locked pointer must not
 * be used after either.
 */
#include "platform/wintypes/globalmem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

struct HGLOBAL__ {
    std::size_t nSize = 0;
    std::atomic<int> nLocks{0};
    unsigned char* pBytes = nullptr;
};

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    HGLOBAL block = new (std::nothrow) HGLOBAL__;
    if (!block)
        return nullptr;
    if (bytes > 0) {
        block->pBytes = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes));
        if (!block->pBytes) {
            delete block;
            return nullptr;
        }
    }
    block->nSize = bytes;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags)
{
    if (!block)
        return nullptr;
    // Handled apart because realloc with size 0 may return null, which would read as a failure
    // below.
    if (bytes == 0) {
        std::free(block->pBytes);
        block->pBytes = nullptr;
        block->nSize = 0;
        return block;
    }
    auto* grown = static_cast<unsigned char*>(std::realloc(block->pBytes, bytes));
    if (!grown)
        return nullptr;
    // nSize is still the old size here: growing 10 to 16 clears bytes 10 to 15.
    if ((flags & GMEM_ZEROINIT) && bytes > block->nSize)
        std::memset(grown + block->nSize, 0, bytes - block->nSize);
    block->pBytes = grown;
    block->nSize = bytes;
    return block;
}

void* GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    ++block->nLocks;
    return block->pBytes;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!block)
        return FALSE;
    // A failed exchange reloads locks, so it ends as the count before the decrement: 2 gives TRUE,
    // 1 FALSE, and 0 skips the loop and stays 0.
    int locks = block->nLocks.load();
    while (locks > 0 && !block->nLocks.compare_exchange_weak(locks, locks - 1)) {
    }
    return locks - 1 > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL block)
{
    return block ? block->nSize : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block) {
        std::free(block->pBytes);
        delete block;
    }
    return nullptr;
}
