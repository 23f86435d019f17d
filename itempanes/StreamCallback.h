// CStreamCallback: the memory buffer through which the rich-edit window
// streams text into and out of its control. Streaming out appends to a
// block that starts at 512 KiB and grows by at least as much each time;
// streaming in hands the owner's bytes out in the pieces the control asks
// for. The block comes from a heap given at construction. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Where the buffer's block comes from; a heap may refuse.
class CStreamHeap {
public:
    virtual ~CStreamHeap() = default;
    // A zero-filled block; null when refused.
    virtual void* Alloc(std::size_t bytes) = 0;
    // The block at a new size (its bytes kept), or null when refused, and
    // then the old block stands as it was.
    virtual void* ReAlloc(void* block, std::size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    // The process's heap.
    static CStreamHeap& Process();
};

class CStreamCallback {
public:
    static constexpr std::uint32_t kInitialSize = 0x80000;
    static constexpr std::uint32_t kGrowth = 0x80000;

    // Without a heap nothing is buffered.
    explicit CStreamCallback(CStreamHeap* heap);
    ~CStreamCallback();
    CStreamCallback(const CStreamCallback&) = delete;
    CStreamCallback& operator=(const CStreamCallback&) = delete;

    // Streaming out: appends count bytes; the number taken (0 when the
    // block cannot hold them, which ends the stream; what was buffered
    // before stays).
    std::uint32_t ReadFromBuffer(const void* source, std::uint32_t count);
    // Streaming in: hands out up to count of the bytes not yet given; 0 at
    // the end.
    std::uint32_t WriteToBuffer(void* destination, std::uint32_t count);

    // The bytes to stream in, copied into a new block; false when the heap
    // refuses it.
    bool SetData(std::string_view bytes);
    // What was streamed out.
    std::string_view GetData() const;
    std::uint32_t GetPosition() const { return m_nPosition; }
    std::size_t GetBlockSize() const { return m_nBlockSize; }

private:
    CStreamHeap* m_pHeap;
    std::uint32_t m_nPosition = 0;
    std::uint32_t m_nDataSize = 0;
    char* m_pBuffer = nullptr;
    std::size_t m_nBlockSize = 0;
};
