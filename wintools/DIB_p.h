// Internal to CDIBitmap (DIB.cpp and DIBEdit.cpp; OleHelpers.cpp sizes a
// metafile's bitmap by it): the heap blocks and their
// failure hook for tests, the checks of a header, and the copying of pixel
// bits at any bit offset.
#pragma once

#include "wintools/DIB.h"

#include <cstddef>

namespace dib {

// The most bytes an info block or the rows may take.
constexpr std::size_t kMaxBlock = 0x7FFFFFFF;

// Blocks of the C run-time heap; null when memory fails.
void* Alloc(std::size_t bytes);
void* Realloc(void* block, std::size_t bytes);
void Free(void* block);

// Tests only: the next `count` allocations succeed and every one after them
// fails, until the hook is set again; a negative count lets all succeed.
void FailAllocationsAfter(long count);

// Size >= 40, width >= 1, bit count > 0, BI_RGB or BI_BITFIELDS, height >=
// 1, one plane, and the info block and rows each within kMaxBlock.
bool IsAcceptedHeader(const BITMAPINFOHEADER& header);
// The info length and rows size of an accepted header.
void SizesOf(const BITMAPINFOHEADER& header, std::size_t& infoLength, std::size_t& bitsSize);
// The rows' size, or false beyond kMaxBlock.
bool RowsSize(long long width, long long height, long long bitCount, std::size_t& bitsSize);

// Copies bits bits from bit srcBit of src to bit dstBit of dst; bits count
// from the most significant bit of each byte, as pixels below 8 bits lie.
void CopyBits(BYTE* dst, std::size_t dstBit, const BYTE* src, std::size_t srcBit, std::size_t bits);

}  // namespace dib
