// Streams for the encrypted-file fuzz bodies: one made with given bytes, and
// one read whole through the wrappers (optionally written back in part).
// A stream read back longer than 1 MiB, or cut short, is a finding.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <cstdint>
#include <vector>

inline void PutFuzzStream(IStorage* pStorage, const char16_t* pName, const std::uint8_t* data, std::size_t size)
{
    CComPtr<IStream> p;
    if (FAILED(pStorage->CreateStream(pName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &p)))
        return;
    ULONG n = 0;
    if (size)
        p->Write(data, static_cast<ULONG>(size), &n);
}

inline void ReadFuzzStream(IStorage* pStorage, const char16_t* pName, bool bRewrite)
{
    CComPtr<IStream> p;
    if (FAILED(pStorage->OpenStream(pName, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &p)))
        return;
    STATSTG stat;
    if (FAILED(p->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > (1u << 20))
        __builtin_trap();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    ULONG n = 0;
    if (!bytes.empty() && (FAILED(p->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &n)) || n != bytes.size()))
        __builtin_trap();
    if (bRewrite && !bytes.empty()) {
        LARGE_INTEGER zero {};
        p->Seek(zero, STREAM_SEEK_SET, nullptr);
        p->Write(bytes.data(), static_cast<ULONG>(bytes.size() / 2 + 1), &n);
    }
}
