// Triple DES on 8-byte blocks (OpenSSL's libcrypto, loaded with the first
// cipher), and the three keys the
// program has always made from a password: the DES component of cipherhost
// and the reader of older data files share both, so that a password opens
// what either of them enciphered. Keys and key schedules are cleared as
// soon as they are no longer needed. A cipher object is used by one thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

using DESKey = std::array<unsigned char, 8>;

class BlockTransformation {
public:
    virtual ~BlockTransformation() = default;
    // Input and output may be the same buffer.
    virtual void ProcessBlock(const unsigned char* input, unsigned char* output) = 0;
    virtual void ProcessBlock(unsigned char* block) = 0;
    virtual std::uint32_t BlockSize() const = 0;
};

// Triple DES (encrypt-decrypt-encrypt) on 8-byte blocks: enciphering is
// E(K3, D(K2, E(K1, b))), deciphering D(K1, E(K2, D(K3, b))). Raises
// std::bad_alloc when the cipher cannot be set up (also without libcrypto:
// cryptocalls::WhyNotLoaded says why).
class DES : public BlockTransformation {
public:
    DES(const DESKey& key1, const DESKey& key2, const DESKey& key3, int direction);
    ~DES() override;
    DES(const DES&) = delete;
    DES& operator=(const DES&) = delete;

    void ProcessBlock(const unsigned char* input, unsigned char* output) override;
    void ProcessBlock(unsigned char* block) override;
    std::uint32_t BlockSize() const override { return 8; }

    int GetDirection() const { return m_nDirection; }

private:
    int m_nDirection;       // 1 encipher, 0 decipher
    struct Schedules;       // the cipher context holding the three key schedules
    std::unique_ptr<Schedules> m_pSchedules;
};

class DESEncryption : public DES {
public:
    DESEncryption(const DESKey& k1, const DESKey& k2, const DESKey& k3) : DES(k1, k2, k3, 1) {}
};

class DESDecryption : public DES {
public:
    DESDecryption(const DESKey& k1, const DESKey& k2, const DESKey& k3) : DES(k1, k2, k3, 0) {}
};

// The three keys made from a password's bytes in the legacy code page. Key 1
// comes from bytes 0 to 6, key 2 from 7 to 13, key 3 from 14 to 20 (a short
// group is filled with zero bytes): each byte, taken as signed, loses its
// remainder modulo 2 (which keeps its sign), and the eighth key byte
// collects the seven remainders, the first one weighing 128. Below 8 bytes
// keys 2 and 3 are key 1; below 15 key 3 is key 1. Bytes after the 21st
// play no part.
struct DESPasswordKeys {
    DESKey k1{}, k2{}, k3{};
    // Overwrites the three keys.
    void Clear();
};
DESPasswordKeys DeriveDESKeys(const std::string& passwordBytes);

// Overwrites the bytes (the compiler may not drop the writes).
void ClearSecretBytes(void* bytes, std::size_t size);
