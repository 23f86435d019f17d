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
#include <memory>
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
// The block Zip makes, deflated from bytes given piece by piece: what a
// writer encodes is compressed as it goes, never held whole. Once more than
// a buffer of bytes has come, a thread of the writer's own deflates them
// while the caller makes the next ones (the bytes come out as Zip's); the
// writer is used by one thread, and its thread is joined before Finish
// returns or the writer is destroyed.
class CZipWriter {
public:
    CZipWriter();
    ~CZipWriter();
    CZipWriter(const CZipWriter&) = delete;
    CZipWriter& operator=(const CZipWriter&) = delete;

    // The bytes are copied: the caller may reuse them on return.
    void Write(const unsigned char* pBytes, std::size_t nLength);
    // The bytes given so far.
    std::size_t GetInputSize() const { return m_nInput; }
    // The marked block; false, as for Zip, when nothing was given or the
    // block would not be smaller than the bytes plus 96, and when zlib
    // failed. The writer takes no more bytes then.
    bool Finish(std::vector<BYTE>& block);

private:
    // Deflates the bytes into the block; false when zlib fails.
    bool Deflate(const unsigned char* pBytes, std::size_t nLength, int nFlush);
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
};

// The inflated bytes of a marked block (a block shorter than the marker is
// inflated from its start).
bool UnZip(const CRowBytes& source, CRowBytes& destination);
bool UnZip(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination);
// As UnZip, for a block that may be damaged: what inflated before the
// damage stays in the destination. True only when the block inflated whole.
bool UnZipPrefix(const unsigned char* pBytes, unsigned long nLength, CRowBytes& destination);
// The same for a bare zlib stream.
bool UnZipWithoutMarker(const CRowBytes& source, CRowBytes& destination);
