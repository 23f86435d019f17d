// Global memory blocks, the form in which editors, the clipboard and data
// objects hand over bytes: a handle to a block of a given size that is
// locked to reach its bytes. Blocks are ordinary heap memory; a handle is
// valid until GlobalFree. Any thread may use any block, one at a time.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstddef>

struct HGLOBAL__;
using HGLOBAL = HGLOBAL__*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of the size (0 gives a block of no bytes); with GMEM_ZEROINIT the
// bytes are 0, otherwise undefined. Null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// A new size, keeping the first bytes (new bytes are 0 with GMEM_ZEROINIT);
// the same handle, or null (the old block stays) when it cannot grow.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
// The block's bytes (null for a null handle or a block of no bytes); each
// lock is matched by an unlock.
void* GlobalLock(HGLOBAL block);
// FALSE when the block is no longer locked.
BOOL GlobalUnlock(HGLOBAL block);
// The size the block was given; 0 for a null handle.
std::size_t GlobalSize(HGLOBAL block);
// Frees the block; returns null.
HGLOBAL GlobalFree(HGLOBAL block);
