// Password-sealed bytes: a key made from a password by scrypt (memory-hard)
// over a random salt, and contents sealed by AES-256-GCM under a random
// nonce, so that a changed byte, a wrong key or a content moved to another
// place (its associated data) is told on opening. OpenSSL's libcrypto,
// loaded with the first call that needs it (clearing and comparing keys do
// not); without it every call fails.
// Keys are cleared by their owner (Key's destructor). Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pwseal {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// What sealing adds to a content: the nonce before it, the tag after it.
constexpr std::size_t kOverhead = kNonceSize + kTagSize;

// scrypt's cost: N = 2^nLogN, r, p. The defaults take about 32 MiB and a
// tenth of a second.
struct KdfCost {
    std::uint8_t nLogN = 15;
    std::uint8_t nR = 8;
    std::uint8_t nP = 1;
    // The bounds a stored cost must keep (at most 256 MiB, a few seconds):
    // a file cannot make a reader allocate or work without end.
    bool IsAcceptable() const;
};

class Key {
public:
    Key() = default;
    ~Key();
    Key(const Key& other) = default;
    Key& operator=(const Key& other) = default;
    const unsigned char* Data() const { return m_Bytes.data(); }
    unsigned char* Data() { return m_Bytes.data(); }
    bool operator==(const Key& other) const;

private:
    std::array<unsigned char, kKeySize> m_Bytes {};
};

// Fills the buffer from the system's random source; false when it fails.
bool RandomBytes(unsigned char* pBytes, std::size_t nSize);

// The key of the password's bytes (UTF-8, as typed) and the salt; false for
// a cost out of bounds or when memory fails.
bool DeriveKey(std::string_view password, const unsigned char* pSalt, std::size_t nSalt, const KdfCost& cost,
               Key& key);

// nonce | ciphertext | tag of the plain bytes; false when the cipher or the
// random source fails.
bool Seal(const Key& key, const unsigned char* pPlain, std::size_t nPlain, std::string_view associated,
          std::vector<unsigned char>& sealed);
// The plain bytes of a sealed content; false (plain left empty) when it is
// too short, was changed, or was sealed under another key or other
// associated data.
bool Open(const Key& key, const unsigned char* pSealed, std::size_t nSealed, std::string_view associated,
          std::vector<unsigned char>& plain);

// Overwrites the bytes (the compiler may not drop the writes).
void Clear(void* pBytes, std::size_t nSize);

}  // namespace pwseal
