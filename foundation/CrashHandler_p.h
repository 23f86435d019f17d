// Implementation only: the pieces of the crash handler that its tests reach
// directly. Everything here is async-signal-safe: no allocation, no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crashfile {

// Text built in a caller's fixed buffer; what does not fit is dropped and
// the text stays zero-terminated.
class CFixedText {
public:
    CFixedText(char* buffer, std::size_t capacity) : m_pBuffer(buffer), m_nCapacity(capacity) { Terminate(); }

    void Append(const char* text);
    void Append(const char* text, std::size_t length);
    void AppendChar(char c) { Append(&c, 1); }
    void AppendDecimal(std::uint64_t value);
    // At least digits hexadecimal digits, upper case, no prefix.
    void AppendHex(std::uint64_t value, int digits);
    // digits decimal digits with leading zeros.
    void AppendPadded(std::uint64_t value, int digits);

    const char* Get() const { return m_pBuffer; }
    std::size_t GetLength() const { return m_nLength; }
    std::string_view View() const { return {m_pBuffer, m_nLength}; }

private:
    void Terminate() { if (m_nCapacity) m_pBuffer[m_nLength] = '\0'; }

    char* m_pBuffer;
    std::size_t m_nCapacity;
    std::size_t m_nLength = 0;
};

// "Quillbox_Crash_%Y-%m-%d_%H-%M-%S.dmp" for a wall-clock time in 100-ns
// ticks since 1601 (rounded to the nearest second) and the local zone's
// offset from UTC at that time.
void AppendCrashFileName(CFixedText& out, std::uint64_t utcTicks, long utcOffsetSeconds);

// A version text with its spaces removed and every ',' turned into '.'.
std::string NormalizeProductVersion(const std::string& text);

}  // namespace crashfile
