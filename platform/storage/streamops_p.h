// Internal to platform/storage: the parts of IStream that every stream of
// this folder does the same way.
#pragma once

#include "platform/storage/storage.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace storage {

// The position Seek moves to: STREAM_SEEK_SET takes the move as unsigned;
// a position before the start or an unknown origin gives
// STG_E_INVALIDFUNCTION.
inline HRESULT SeekTarget(std::uint64_t position, std::uint64_t size, LARGE_INTEGER move, DWORD origin,
                          std::uint64_t* target)
{
    std::uint64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        *target = static_cast<std::uint64_t>(move.QuadPart);
        return S_OK;
    case STREAM_SEEK_CUR: base = position; break;
    case STREAM_SEEK_END: base = size; break;
    default: return STG_E_INVALIDFUNCTION;
    }
    if (move.QuadPart < 0 && static_cast<std::uint64_t>(-(move.QuadPart + 1)) + 1 > base)
        return STG_E_INVALIDFUNCTION;
    *target = base + static_cast<std::uint64_t>(move.QuadPart);
    return S_OK;
}

// IStream::Seek over the caller's position: moves it to the target (left
// as it was on failure) and reports it in *newPosition (may be null).
inline HRESULT SeekPosition(std::uint64_t& position, std::uint64_t size, LARGE_INTEGER move, DWORD origin,
                            ULARGE_INTEGER* newPosition)
{
    HRESULT hr = SeekTarget(position, size, move, origin, &position);
    if (SUCCEEDED(hr) && newPosition)
        newPosition->QuadPart = position;
    return hr;
}

// IStream::CopyTo over a reader: read(buffer, want, &got) gives the next
// bytes of the source (advancing it). A short write of the target ends the
// copy with STG_E_MEDIUMFULL.
template <class Read>
HRESULT CopyToStream(Read read, IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* pcbRead,
                     ULARGE_INTEGER* pcbWritten)
{
    if (pcbRead)
        pcbRead->QuadPart = 0;
    if (pcbWritten)
        pcbWritten->QuadPart = 0;
    if (!target)
        return STG_E_INVALIDPOINTER;
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> chunk;
    try {
        chunk.resize(kChunk);
    } catch (const std::bad_alloc&) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    std::uint64_t done = 0, written = 0;
    HRESULT hr = S_OK;
    while (done < count.QuadPart) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count.QuadPart - done, kChunk));
        std::size_t got = 0;
        hr = read(chunk.data(), want, &got);
        if (FAILED(hr) || got == 0)
            break;
        done += got;
        ULONG put = 0;
        hr = target->Write(chunk.data(), static_cast<ULONG>(got), &put);
        written += put;
        if (FAILED(hr))
            break;
        if (put < got) {
            hr = STG_E_MEDIUMFULL;
            break;
        }
    }
    if (pcbRead)
        pcbRead->QuadPart = done;
    if (pcbWritten)
        pcbWritten->QuadPart = written;
    return hr;
}

}  // namespace storage
