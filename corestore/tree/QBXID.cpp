/*
 * Converts identifiers to and from text, draws new ones and hashes them for tables. All parsing
 * ends in SetIDString, whether the text comes from the constructor or from an INI value, and
 * storing goes through GetIDString, so both directions share one form. The hash key belongs to the
 * running process, so hash values must not be stored or compared between runs.
 */
#include "corestore/tree/QBXID.h"

#include "corestore/tree/ModelCounters_p.h"

#include "platform/com/com.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/unicode.h"
#include "profilestore/IniFile.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace {
constexpr char kSource[] = "QBXID";
}  // namespace

const CQBXID CQBXID::s_NullID;

CQBXID::CQBXID(const std::string& text)
{
    bool bOk = SetIDString(text);
    if (!bOk)
        _brassert_("bOk", kSource, __LINE__);
}

namespace {

std::uint64_t Mix(std::uint64_t x)
{
    // Each step is reversible (a xor with a shifted copy, a product with an odd number), so two
    // different inputs never give the same 64-bit result.
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::size_t CQBXIDHash::operator()(const CQBXID& id) const noexcept
{
    // Drawn once, on the first call; the language guards this initialization between threads. A
    // key that changed later would make tables miss their own entries.
    static const std::uint64_t s_Key = [] {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    }();
    static_assert(sizeof(GUID) == 16, "an identifier is 16 bytes");
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
    std::memcpy(&lo, &id.GetGuid(), 8);
    std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&id.GetGuid()) + 8, 8);
    // The halves are mixed one after the other, so swapping them normally gives another hash.
    return static_cast<std::size_t>(Mix(lo ^ Mix(hi ^ s_Key)));
}

void CQBXID::Create()
{
    corestore::Count(corestore::GetModelCounters().m_nIdentifiersDrawn);
    ::CoCreateGuid(&m_guid);
}

std::string CQBXID::GetIDString() const
{
    // Straight from the GUID: the COM form would make a UTF-16 copy on the
    // task heap first, and a recovery may name tens of thousands of items.
    return GuidToString(m_guid);
}

bool CQBXID::SetIDString(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    GUID parsed;
    HRESULT hr = ::CLSIDFromString(wide.c_str(), &parsed);
    m_guid = parsed;
    return SUCCEEDED(hr);
}

void CQBXID::ReadWriteINI(CIniFile& ini, const char* key)
{
    std::string text;
    if (ini.IsStoring()) {
        text = GetIDString();
        ini.Serialize(key, text, std::string());
        return;
    }
    ini.Serialize(key, text, std::string());
    if (text.empty())
        SetNull();
    else
        SetIDString(text);
}
