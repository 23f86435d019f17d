// Internal to corestore: little-endian writing and bounded reading of the
// small records the model classes store (view data, caption information,
// node paths). The reader never reads past its end: a short record makes
// it fail, and a failed reader stays failed. Values only; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace corestore {

// Appends to the caller's vector and does not clear it, so several records can follow one another.
// Only a reference is held: the vector must outlive the writer.
class CByteWriter {
public:
    explicit CByteWriter(std::vector<BYTE>& out) : m_Out(out) {}
    void U8(std::uint8_t v) { m_Out.push_back(v); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void I32(std::int32_t v) { Put(static_cast<std::uint32_t>(v), 4); }
    // Takes 16 bytes: the three leading fields with their low byte first, then Data4 in array
    // order. CByteReader::Guid must keep the same order.
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        for (BYTE b : g.Data4)
            U8(b);
    }
    void Rect(const RECT& r)
    {
        I32(r.left);
        I32(r.top);
        I32(r.right);
        I32(r.bottom);
    }

private:
    // Low byte first, whatever the machine's own order: 0x1234 with n = 2 appends 34, then 12.
    void Put(std::uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_Out.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    std::vector<BYTE>& m_Out;
};

class CByteReader {
public:
    CByteReader(const std::vector<BYTE>& in, std::size_t offset) : m_In(in), m_nPos(offset)
    {
        // An offset equal to the size is accepted; the first read then fails.
        if (offset > in.size())
            m_bFailed = true;
    }
    bool Failed() const { return m_bFailed; }
    std::size_t GetPos() const { return m_nPos; }
    // The failure test comes first because a starting offset past the end would make the unsigned
    // subtraction wrap to a huge count.
    std::size_t Remaining() const { return m_bFailed ? 0 : m_In.size() - m_nPos; }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Get(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Get(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Get(4)); }
    std::int32_t I32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Get(4))); }
    GUID Guid()
    {
        GUID g {};
        g.Data1 = U32();
        g.Data2 = U16();
        g.Data3 = U16();
        for (BYTE& b : g.Data4)
            b = U8();
        return g;
    }
    RECT Rect()
    {
        RECT r;
        r.left = I32();
        r.top = I32();
        r.right = I32();
        r.bottom = I32();
        return r;
    }

private:
    // The bound is tested by subtraction, which cannot wrap: a reader that has not failed has
    // m_nPos within the vector. A failed read gives 0 and leaves the position alone, so a caller
    // may read several fields and ask Failed() once at the end.
    std::uint64_t Get(std::size_t n)
    {
        if (m_bFailed || m_In.size() - m_nPos < n) {
            m_bFailed = true;
            return 0;
        }
        std::uint64_t v = 0;
        // The byte is widened before the shift, so that it reaches its place without passing
        // through a signed int. Bytes 34 12 give 0x34 | 0x1200 = 0x1234.
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(m_In[m_nPos + i]) << (8 * i);
        m_nPos += n;
        return v;
    }
    const std::vector<BYTE>& m_In;
    std::size_t m_nPos;
    bool m_bFailed = false;
};

}  // namespace corestore
