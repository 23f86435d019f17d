// Streams in memory for the fuzz bodies: one holding a copy of some bytes,
// at its start, and the whole content of one as bytes.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <cstddef>
#include <vector>

// Null when memory runs out.
inline CComPtr<IStream> StreamOf(const BYTE* data, std::size_t size)
{
    CComPtr<IStream> pStream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)))
        return nullptr;
    ULONG written = 0;
    if (size > 0 && FAILED(pStream->Write(data, static_cast<ULONG>(size), &written)))
        return nullptr;
    LARGE_INTEGER start {};
    pStream->Seek(start, STREAM_SEEK_SET, nullptr);
    return pStream;
}

inline std::vector<BYTE> BytesOf(IStream* pStream)
{
    STATSTG stat {};
    pStream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER start {};
    pStream->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty())
        pStream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}
