#include "corestore/events/FixedAlloc.h"

#include "platform/logbook/logbook.h"

#include <new>

CFixedAlloc::~CFixedAlloc()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An element still out (an object that outlives the library's statics)
    // would be written into a freed block when it is given back.
    if (m_nOutstanding != 0)
        return;
    while (m_pBlocks) {
        Block* next = m_pBlocks->pNext;
        ::operator delete(m_pBlocks);
        m_pBlocks = next;
    }
    m_pFreeList = nullptr;
}

void* CFixedAlloc::Alloc()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_pFreeList) {
        // The block header takes one stride, so every element stays aligned.
        auto* raw = static_cast<unsigned char*>(::operator new(m_nStride * (m_nBlockSize + 1)));
        auto* block = reinterpret_cast<Block*>(raw);
        block->pNext = m_pBlocks;
        m_pBlocks = block;
        // Thread the new elements onto the free list so that the first of
        // the block is handed out first.
        for (std::size_t i = m_nBlockSize; i > 0; --i) {
            auto* element = reinterpret_cast<Element*>(raw + m_nStride * i);
            element->pNext = m_pFreeList;
            m_pFreeList = element;
        }
    }
    Element* element = m_pFreeList;
    m_pFreeList = element->pNext;
    ++m_nOutstanding;
    return element;
}

void CFixedAlloc::Free(void* element)
{
    if (!element)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    auto* e = static_cast<Element*>(element);
    e->pNext = m_pFreeList;
    m_pFreeList = e;
    --m_nOutstanding;
}

void* CFixedAlloc::AllocChecked(std::size_t size, const char* source, unsigned line)
{
    if (size != GetAllocSize()) {
        _brassert_("size == s_alloc.GetAllocSize()", source, line);
        return ::operator new(size);
    }
    return Alloc();
}

void CFixedAlloc::FreeChecked(void* element, std::size_t size) noexcept
{
    if (!element)
        return;
    if (size != GetAllocSize())
        ::operator delete(element);
    else
        Free(element);
}

std::size_t CFixedAlloc::GetOutstanding() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_nOutstanding;
}
