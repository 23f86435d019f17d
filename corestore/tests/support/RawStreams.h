// Raw access to the streams of a compound file, past CSaveLoad, for tests
// that damage or inspect one stream of a data file; and the little-endian
// 32-bit fields those streams hold. Main thread of the test only.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace testsupport {

inline CComPtr<IStorage> OpenRaw(const std::string& path, DWORD mode)
{
    std::u16string name = Utf8ToUtf16(path);
    IStorage* pRaw = nullptr;
    HRESULT hr = StgOpenStorageEx(name.c_str(), mode, STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                  reinterpret_cast<void**>(&pRaw));
    CComPtr<IStorage> p;
    p.Attach(pRaw);
    EXPECT_EQ(hr, S_OK) << path;
    return p;
}

// The whole stream; "<missing>" when there is none.
inline std::string ReadRawStream(const std::string& path, const std::string& stream)
{
    CComPtr<IStorage> p = OpenRaw(path, STGM_READ | STGM_SHARE_DENY_WRITE);
    if (!p)
        return {};
    IStream* pRaw = nullptr;
    if (FAILED(p->OpenStream(Utf8ToUtf16(stream).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRaw)))
        return "<missing>";
    CComPtr<IStream> s;
    s.Attach(pRaw);
    std::string bytes;
    char buffer[4096];
    ULONG n = 0;
    while (SUCCEEDED(s->Read(buffer, sizeof(buffer), &n)) && n > 0)
        bytes.append(buffer, n);
    return bytes;
}

// Creates or replaces the stream with the bytes and commits the file.
inline void WriteRawStream(const std::string& path, const std::string& stream, const std::string& bytes)
{
    CComPtr<IStorage> p = OpenRaw(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
    ASSERT_TRUE(p);
    IStream* pRaw = nullptr;
    ASSERT_EQ(p->CreateStream(Utf8ToUtf16(stream).c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                              &pRaw),
              S_OK);
    CComPtr<IStream> s;
    s.Attach(pRaw);
    ULONG n = 0;
    ASSERT_EQ(s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n), S_OK);
    s.Release();
    ASSERT_EQ(p->Commit(STGC_DEFAULT), S_OK);
}

inline std::int32_t Int32At(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    return static_cast<std::int32_t>(v);
}

inline std::string PutInt32(std::string bytes, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

}  // namespace testsupport
