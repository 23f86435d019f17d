/*
 * Manages one heap block and its exact size, which change together so that a null block always has
 * size 0. Allocation, resizing, copying and assignment all come down to AllocBuffer and
 * FreeBuffer, with realloc used only when a block already exists. Copying is deep, while moving
 * hands over the block and leaves the source empty, so no block is freed twice.
 */
#include "wintools/SimpleRowBytes.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

#include <cstdlib>
#include <cstring>
#include <utility>

CSimpleRowBytes::CSimpleRowBytes(const CSimpleRowBytes& other)
{
    Copy(other);
}

CSimpleRowBytes::CSimpleRowBytes(CSimpleRowBytes&& other) noexcept
    : m_pBytes(std::exchange(other.m_pBytes, nullptr)), m_nSize(std::exchange(other.m_nSize, 0))
{
}

CSimpleRowBytes::~CSimpleRowBytes()
{
    FreeBuffer();
}

CSimpleRowBytes& CSimpleRowBytes::operator=(const CSimpleRowBytes& other)
{
    Copy(other);
    return *this;
}

CSimpleRowBytes& CSimpleRowBytes::operator=(CSimpleRowBytes&& other) noexcept
{
    // Without this test a self-move would free the block it is about to take.
    if (this != &other) {
        FreeBuffer();
        m_pBytes = std::exchange(other.m_pBytes, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
    }
    return *this;
}

void CSimpleRowBytes::FreeBuffer()
{
    std::free(m_pBytes);
    m_pBytes = nullptr;
    m_nSize = 0;
}

void CSimpleRowBytes::ReportAllocationFailure(DWORD size)
{
    _brtrace_("\nAllocBuffer error STATUS_NO_MEMORY! m_hHeap=%x, dwSize=%i", 0u, static_cast<int>(size));
    _brassert_("FALSE", __FILE__, __LINE__);
}

BYTE* CSimpleRowBytes::AllocBuffer(DWORD size, Fill fill)
{
    FreeBuffer();
    if (size == 0)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(fill == Fill::Zero ? std::calloc(size, 1) : std::malloc(size));
    if (!bytes) {
        ReportAllocationFailure(size);
        return nullptr;
    }
    m_pBytes = bytes;
    m_nSize = size;
    return m_pBytes;
}

BYTE* CSimpleRowBytes::ReAllocBuffer(DWORD size, bool bOnlyGrow, Fill fill)
{
    if (bOnlyGrow && size <= m_nSize)
        return m_pBytes;
    if (!m_pBytes)
        return AllocBuffer(size, fill);
    if (size == 0) {
        FreeBuffer();
        return nullptr;
    }
    auto* bytes = static_cast<BYTE*>(std::realloc(m_pBytes, size));
    if (!bytes) {
        // A failed realloc leaves the old block allocated, so it is freed here to leave the buffer
        // empty.
        ReportAllocationFailure(size);
        FreeBuffer();
        return nullptr;
    }
    // m_nSize still holds the old size here. Growing from 8 to 12 clears bytes 8 to 11, so the
    // size must be updated only afterwards.
    if (size > m_nSize && fill == Fill::Zero)
        std::memset(bytes + m_nSize, 0, size - m_nSize);
    m_pBytes = bytes;
    m_nSize = size;
    return m_pBytes;
}

void CSimpleRowBytes::Copy(const CSimpleRowBytes& other)
{
    // Allocating first would free the very bytes to be copied.
    if (this == &other)
        return;
    if (!other.IsValid()) {
        FreeBuffer();
        return;
    }
    if (!AllocBuffer(other.m_nSize)) {
        _brassert_("_b", __FILE__, __LINE__);
        CQBXException::RaiseError(nullptr, "m_pBytes != NULL", __FILE__, __LINE__);
    }
    std::memcpy(m_pBytes, other.m_pBytes, other.m_nSize);
}

bool CSimpleRowBytes::operator==(const CSimpleRowBytes& other) const
{
    if (m_nSize != other.m_nSize)
        return false;
    // Size 0 is settled first, so memcmp never gets null blocks.
    return m_nSize == 0 || std::memcmp(m_pBytes, other.m_pBytes, m_nSize) == 0;
}
