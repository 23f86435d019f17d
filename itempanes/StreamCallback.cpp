/*
 * Keeps one growable byte block with a single position that both directions share. ReadFromBuffer
 * appends at the position and moves it on, so GetData can return everything before it. SetData
 * swaps in a fresh block and rewinds, after which WriteToBuffer hands it out piece by piece.
 */
#include "itempanes/StreamCallback.h"

#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

class CProcessHeap : public CStreamHeap {
public:
    // The size is at least 1 because calloc may answer a request for 0 bytes with null, which
    // callers would take for a refusal.
    void* Alloc(std::size_t bytes) override { return std::calloc(1, std::max<std::size_t>(bytes, 1)); }
    void* ReAlloc(void* block, std::size_t bytes) override { return std::realloc(block, std::max<std::size_t>(bytes, 1)); }
    void Free(void* block) override { std::free(block); }
};

}  // namespace

CStreamHeap& CStreamHeap::Process()
{
    static CProcessHeap heap;
    return heap;
}

CStreamCallback::CStreamCallback(CStreamHeap* heap) : m_pHeap(heap) {}

CStreamCallback::~CStreamCallback()
{
    if (m_pHeap && m_pBuffer) {
        _brtrace_("CStreamCallback:: Free heap memory %p\n", static_cast<void*>(m_pBuffer));
        m_pHeap->Free(m_pBuffer);
    }
}

std::uint32_t CStreamCallback::ReadFromBuffer(const void* source, std::uint32_t count)
{
    if (!m_pHeap)
        return 0;
    if (!m_pBuffer) {
        std::size_t size = std::max<std::size_t>(kInitialSize, count);
        m_pBuffer = static_cast<char*>(m_pHeap->Alloc(size));
        m_nBlockSize = m_pBuffer ? size : 0;
        _brtrace_("CStreamCallback::ReadFromBuffer Alloc heap memory %p\n", static_cast<void*>(m_pBuffer));
    }
    if (!m_pBuffer)
        return 0;
    std::size_t needed = static_cast<std::size_t>(m_nPosition) + count;
    if (needed > UINT32_MAX)
        return 0;
    if (m_nBlockSize < needed) {
        // The larger step wins: a full block of 524288 bytes asked for 1000 more becomes 1048576,
        // not 525288.
        std::size_t size = std::max(m_nBlockSize + count, m_nBlockSize + kGrowth);
        char* grown = static_cast<char*>(m_pHeap->ReAlloc(m_pBuffer, size));
        _brtrace_("CStreamCallback::ReadFromBuffer ReallocAlloc heap memory Old:%p , New:%p\n",
                  static_cast<void*>(m_pBuffer), static_cast<void*>(grown));
        // A block that cannot grow stays as it was, with what it holds.
        if (!grown)
            return 0;
        // realloc leaves the added tail undefined; clearing it keeps the whole block zero-filled,
        // as Alloc delivers it.
        std::memset(grown + m_nBlockSize, 0, size - m_nBlockSize);
        m_pBuffer = grown;
        m_nBlockSize = size;
    }
    std::memcpy(m_pBuffer + m_nPosition, source, count);
    m_nPosition += count;
    return count;
}

std::uint32_t CStreamCallback::WriteToBuffer(void* destination, std::uint32_t count)
{
    if (!m_pBuffer || m_nDataSize == 0 || m_nPosition >= m_nDataSize)
        return 0;
    std::uint32_t n = std::min(m_nDataSize - m_nPosition, count);
    std::memcpy(destination, m_pBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

bool CStreamCallback::SetData(std::string_view bytes)
{
    if (!m_pHeap || bytes.size() > UINT32_MAX)
        return false;
    // The new block is obtained before the old one is freed, so a refusal leaves buffer and
    // position untouched.
    char* block = static_cast<char*>(m_pHeap->Alloc(bytes.size()));
    if (!block)
        return false;
    std::memcpy(block, bytes.data(), bytes.size());
    if (m_pBuffer)
        m_pHeap->Free(m_pBuffer);
    m_pBuffer = block;
    m_nBlockSize = bytes.size();
    m_nDataSize = static_cast<std::uint32_t>(bytes.size());
    m_nPosition = 0;
    return true;
}

std::string_view CStreamCallback::GetData() const
{
    // The view points into the block itself, so an append that grows it, SetData or destruction
    // ends its validity.
    return m_pBuffer ? std::string_view(m_pBuffer, m_nPosition) : std::string_view();
}
