// Streams and compound files in memory for the data-file tests, and the
// bytes they hold. Main thread of the test.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

// An empty stream on movable memory.
inline CComPtr<IStream> NewMemoryStream()
{
    CComPtr<IStream> pStream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &pStream), S_OK);
    return pStream;
}

// A stream holding the bytes, positioned at the start.
inline CComPtr<IStream> MemoryStreamOf(const std::vector<BYTE>& bytes)
{
    CComPtr<IStream> pStream = NewMemoryStream();
    ULONG written = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    }
    LARGE_INTEGER zero {};
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return pStream;
}

// Everything the stream holds; its position is left at the end.
inline std::vector<BYTE> BytesOf(IStream* pStream)
{
    STATSTG stat;
    EXPECT_EQ(pStream->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::vector<BYTE> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero {};
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(pStream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
    }
    return bytes;
}

// A new, empty compound file on memory, read-write.
inline CComPtr<IStorage> NewMemoryStorage()
{
    CComPtr<ILockBytes> pBytes;
    EXPECT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &pBytes), S_OK);
    CComPtr<IStorage> pStorage;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(pBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           &pStorage),
              S_OK);
    return pStorage;
}

// The bytes of a stream of the storage; empty when it does not open.
inline std::vector<BYTE> StreamBytes(IStorage* pStorage, const char16_t* pName)
{
    CComPtr<IStream> pStream;
    if (FAILED(pStorage->OpenStream(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream)))
        return {};
    return BytesOf(pStream);
}

inline bool HasElement(IStorage* pStorage, const char16_t* pName)
{
    CComPtr<IStream> pStream;
    HRESULT hr = pStorage->OpenStream(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pStream);
    if (SUCCEEDED(hr))
        return true;
    CComPtr<IStorage> pChild;
    return SUCCEEDED(pStorage->OpenStorage(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pChild));
}

// Writes the bytes as a stream of the storage, replacing one of that name.
inline void PutStream(IStorage* pStorage, const char16_t* pName, const std::vector<BYTE>& bytes)
{
    CComPtr<IStream> pStream;
    ASSERT_EQ(pStorage->CreateStream(pName, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream), S_OK);
    ULONG written = 0;
    if (!bytes.empty()) {
        ASSERT_EQ(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
    }
}

// "01 ab ..." for failure messages.
inline std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (BYTE b : bytes) {
        if (!out.empty())
            out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

}  // namespace testsupport
