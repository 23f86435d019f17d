// Zip blocks: how item bodies and the item tree are stored compressed.
//
//   offset  size  field
//   0       4     marker 04 03 08 00 (g_lpzsQuillboxZipHeader)
//   4       rest  one zlib stream (RFC 1950), deflate level 1
//
// Readers stop at the end of the zlib stream and ignore what follows. Older
// data holds bare zlib streams without the marker. Inflating stops, and
// fails, when the output would pass the larger of kMaxUnzippedSize and 1032
// times the input (deflate cannot expand valid data further), so a crafted
// block cannot exhaust memory. Failures never raise: the functions answer
// false with the destination emptied, and callers keep or reject their data.
// Any thread, each call on its own buffers.
#pragma once

#include "corestore/datafile/RowBytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

extern const BYTE g_lpzsQuillboxZipHeader[4];

namespace zipblock {
// The absolute part of the inflating limit.
constexpr std::size_t kMaxUnzippedSize = 64u << 20;
// The largest expansion deflate reaches on valid data.
constexpr std::size_t kMaxRatio = 1032;
}  // namespace zipblock

// At least 9 bytes: the marker, then a zlib header (method 8, window field
// below 8, header a multiple of 31).
bool IsZipped(const unsigned char* pBytes, unsigned long nLength);
// At least 5 bytes beginning with a zlib header.
bool IsZippedWithoutMarker(const unsigned char* pBytes, unsigned long nLength);

// The marker and the deflated bytes. False when the source is empty or is the
// destination, or when the result would not be smaller than the input plus
// 96 bytes.
bool Zip(const CRowBytes& source, CRowBytes& destination);
bool Zip(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination);
// Deflated segments by the bytes they hold. A segmented block is one zlib
// stream whose deflate data is the segments' one after another (each
// deflated on its own, from an empty history, and ended by a sync flush's
// empty stored block), then an empty final block and the adler32 of all:
// any zlib reader reads it whole, and a writer reuses the deflated bytes of
// each segment that holds what one it wrote or read before held.
class CZipSegments {
public:
    struct SKey {
        std::uint64_t nLow = 0;     // XXH3's 128 bits of the bytes
        std::uint64_t nHigh = 0;
        std::size_t nSize = 0;
        bool operator==(const SKey&) const = default;
    };
    // Its deflated bytes lie in a block it shares (a loaded tree's own).
    struct SSegment {
        std::uint32_t nAdler = 1;   // of the bytes it holds
        std::shared_ptr<const std::vector<BYTE>> pBlock;
        std::size_t nOffset = 0;
        std::size_t nLength = 0;
        const BYTE* GetDeflated() const { return pBlock->data() + nOffset; }
        bool operator==(const SSegment&) const = default;
    };
    CZipSegments();
    CZipSegments(CZipSegments&& other) noexcept;
    CZipSegments& operator=(CZipSegments&& other) noexcept;
    ~CZipSegments();
    // The table of a loaded block, found on a thread of its own (inline
    // when none can be had) while the caller goes on: the load inflates
    // the block whole, faster, and does not wait for it. Asking the table
    // anything waits for the thread; empty when UnZipSegments would fail.
    static std::shared_ptr<const CZipSegments> FindLater(std::shared_ptr<const std::vector<BYTE>> pBlock);
    static SKey KeyOf(const BYTE* pBytes, std::size_t nSize);
    // Whether a segment ends after a unit of bytes (a tree's record) of
    // that size, given a random draw of its own (from its identity): as
    // likely as the unit is large against the segments' mean size, so that
    // a changed unit moves no end but perhaps its own.
    static bool EndsAfter(std::uint64_t nDraw, std::size_t nSize);
    static constexpr std::size_t kMeanSize = 128u << 10;
    // Null when no segment of the table holds these bytes.
    const SSegment* Find(const SKey& key) const;
    // A key already present keeps its segment (the same bytes deflate alike).
    void Add(const SKey& key, SSegment segment);
    std::size_t GetCount() const;
    // The segments whose deflated bytes are the other table's own: taken
    // from it, not deflated again.
    std::size_t CountTakenFrom(const CZipSegments& other) const;

private:
    struct SHash {
        std::size_t operator()(const SKey& key) const { return static_cast<std::size_t>(key.nLow); }
    };
    struct SPending;
    // Until the thread that fills the table has been joined.
    void Wait() const;
    std::unordered_map<SKey, SSegment, SHash> m_Segments;
    std::unique_ptr<SPending> m_pPending;
};

// The block Zip makes, deflated from bytes given piece by piece: what a
// writer encodes is compressed as it goes, never held whole. Once more than
// a buffer of bytes has come, a thread of the writer's own deflates them
// while the caller makes the next ones (the bytes come out as Zip's); the
// writer is used by one thread, and its thread is joined before Finish
// returns or the writer is destroyed.
//
// Made with a table (null or empty for none), the writer makes a segmented
// block instead: EndSegment ends a segment, whose bytes then come from the
// table when it holds them; Finish ends the last. The block is then a
// function of the bytes and of where the segments end, whatever the table
// held.
class CZipWriter {
public:
    CZipWriter();
    explicit CZipWriter(std::shared_ptr<const CZipSegments> pReuse);
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // The bytes are copied: the caller may reuse them on return.
    void Write(const unsigned char* pBytes, std::size_t nLength);
    // In a segmented block: the bytes given since the last end form a
    // segment (none when no byte was given).
    void EndSegment();
    // The bytes given so far.
    std::size_t GetInputSize() const { return m_nInput; }
    // The marked block; false, as for Zip, when nothing was given or the
    // block would not be smaller than the bytes plus 96, and when zlib
    // failed. The writer takes no more bytes then.
    bool Finish(std::vector<BYTE>& block);
    // After a Finish that gave a segmented block: its segments.
    std::shared_ptr<const CZipSegments> TakeSegments() { return std::move(m_pMade); }

private:
    // Deflates the bytes into the block; false when zlib fails.
    bool Deflate(const unsigned char* pBytes, std::size_t nLength, int nFlush);
    // Finish's, the thread joined.
    bool FinishBlock(std::vector<BYTE>& block);
    // A whole segment into the block, from the table or deflated.
    bool AddSegment(const unsigned char* pBytes, std::size_t nLength);
    // The full buffer to the thread (started at the first); deflated here
    // when no thread can be had.
    void HandOver();
    // Waits until the thread has deflated all handed over, and ends it.
    void Join();

    struct CStream;
    struct CPipe;
    std::unique_ptr<CStream> m_pStream;
    std::unique_ptr<CPipe> m_pPipe;
    std::vector<BYTE> m_Block;
    std::vector<BYTE> m_Filling;    // bytes not yet handed over
    std::size_t m_nInput = 0;
    bool m_bFailed = false;
    bool m_bSegmented = false;
    std::shared_ptr<const CZipSegments> m_pReuse;
    std::shared_ptr<CZipSegments> m_pMade;
    std::uint32_t m_nAdler = 1;     // of the segments added
};

// The inflated bytes of a marked block (a block shorter than the marker is
// inflated from its start).
bool UnZip(const CRowBytes& source, CRowBytes& destination);
bool UnZip(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination);
// As UnZip, for a block that may be damaged: what inflated before the
// damage stays in the destination. True only when the block inflated whole.
bool UnZipPrefix(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination);
// As UnZip, each segment of a segmented block inflated on its own (any
// other block is one segment) and, but for the last, put into the table
// with its deflated bytes. False, with the destination emptied and the
// table as it was, when a segment does not inflate alone: the caller then
// inflates the block as a whole. The segments share the block.
bool UnZipSegments(const std::shared_ptr<const std::vector<BYTE>>& pBlock, CRowBytes& destination,
                   CZipSegments& segments);
// The same for a bare zlib stream.
bool UnZipWithoutMarker(const CRowBytes& source, CRowBytes& destination);
