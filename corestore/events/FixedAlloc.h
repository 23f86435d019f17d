// CFixedAlloc: a pool of equal-sized elements taken from blocks of a fixed
// number of elements, for the small objects that are made and freed by the
// thousand (model events and their payloads). Freed elements are kept for
// reuse; the blocks go back to the heap when the pool is destroyed with
// nothing outstanding. Any thread: one lock guards a pool.
//
// A class takes its elements from a pool of its own with
// QBX_DECLARE_FIXED_ALLOC in its body and QBX_IMPLEMENT_FIXED_ALLOC in its
// source. A derived class that declares no pool of its own still works: the
// size check asserts "size == s_alloc.GetAllocSize()" and the object comes
// from the general heap.
#pragma once

#include <cstddef>
#include <mutex>

class CFixedAlloc {
public:
    // Elements of allocSize bytes, blockSize of them to a block. Constant
    // initialisation, so a pool is ready before any constructor runs.
    constexpr CFixedAlloc(std::size_t allocSize, std::size_t blockSize)
        : m_nAllocSize(allocSize),
          m_nStride(RoundUp(allocSize)),
          m_nBlockSize(blockSize ? blockSize : 1)
    {
    }
    ~CFixedAlloc();
    CFixedAlloc(const CFixedAlloc&) = delete;
    CFixedAlloc& operator=(const CFixedAlloc&) = delete;

    std::size_t GetAllocSize() const { return m_nAllocSize; }

    // An element of GetAllocSize bytes; std::bad_alloc when no block can be had.
    void* Alloc();
    // Gives back an element that Alloc handed out; null is ignored.
    void Free(void* element);

    // The pooled operator new and delete of a class: a size other than the
    // pool's asserts (with the class's name as the source) and uses the heap.
    void* AllocChecked(std::size_t size, const char* source, unsigned line);
    void FreeChecked(void* element, std::size_t size) noexcept;

    // Elements handed out and not yet given back.
    std::size_t GetOutstanding() const;

private:
    struct Element {
        Element* pNext;
    };
    struct Block {
        Block* pNext;
    };

    static constexpr std::size_t RoundUp(std::size_t size)
    {
        constexpr std::size_t align = alignof(std::max_align_t);
        if (size < sizeof(Element))
            size = sizeof(Element);
        return (size + align - 1) / align * align;
    }

    const std::size_t m_nAllocSize;
    const std::size_t m_nStride;
    const std::size_t m_nBlockSize;
    mutable std::mutex m_lock;
    Element* m_pFreeList = nullptr;    // guarded by m_lock
    Block* m_pBlocks = nullptr;        // guarded by m_lock
    std::size_t m_nOutstanding = 0;    // guarded by m_lock
};

// Elements per block of the model's pools.
inline constexpr std::size_t kQBXPoolBlockSize = 64;

#define QBX_DECLARE_FIXED_ALLOC(class_name)                                  \
public:                                                                      \
    static void* operator new(std::size_t size);                             \
    static void operator delete(void* element, std::size_t size) noexcept;   \
    static CFixedAlloc s_alloc

#define QBX_IMPLEMENT_FIXED_ALLOC(class_name, block_size)                    \
    CFixedAlloc class_name::s_alloc(sizeof(class_name), (block_size));       \
    void* class_name::operator new(std::size_t size)                         \
    {                                                                        \
        return s_alloc.AllocChecked(size, #class_name, __LINE__);            \
    }                                                                        \
    void class_name::operator delete(void* element, std::size_t size) noexcept \
    {                                                                        \
        s_alloc.FreeChecked(element, size);                                  \
    }
