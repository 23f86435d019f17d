#include "platform/tripledes/tripledes.h"

#include "platform/cryptocalls/cryptocalls.h"

#include <algorithm>
#include <new>

struct DES::Schedules {
    EVP_CIPHER_CTX* context = nullptr;
};

DES::DES(const DESKey& key1, const DESKey& key2, const DESKey& key3, int direction)
    : m_nDirection(direction), m_pSchedules(std::make_unique<Schedules>())
{
    unsigned char keys[24];
    std::copy(key1.begin(), key1.end(), keys);
    std::copy(key2.begin(), key2.end(), keys + 8);
    std::copy(key3.begin(), key3.end(), keys + 16);
    // OpenSSL's triple-DES schedule neither checks parity nor refuses weak keys.
    const cryptocalls::CTable* c = cryptocalls::Loaded();
    m_pSchedules->context = c ? c->EVP_CIPHER_CTX_new() : nullptr;
    if (!m_pSchedules->context ||
        c->EVP_CipherInit_ex(m_pSchedules->context, c->EVP_des_ede3_ecb(), nullptr, keys, nullptr, direction) != 1 ||
        c->EVP_CIPHER_CTX_set_padding(m_pSchedules->context, 0) != 1) {
        ClearSecretBytes(keys, sizeof keys);
        if (m_pSchedules->context)
            c->EVP_CIPHER_CTX_free(m_pSchedules->context);
        throw std::bad_alloc();
    }
    ClearSecretBytes(keys, sizeof keys);
}

DES::~DES()
{
    // Freeing the context clears its key schedules; a context was made, so
    // the library is there.
    cryptocalls::Loaded()->EVP_CIPHER_CTX_free(m_pSchedules->context);
}

void DES::ProcessBlock(const unsigned char* input, unsigned char* output)
{
    unsigned char block[8];
    std::copy(input, input + 8, block);
    int written = 0;
    cryptocalls::Loaded()->EVP_CipherUpdate(m_pSchedules->context, output, &written, block, 8);
    ClearSecretBytes(block, sizeof block);
}

void DES::ProcessBlock(unsigned char* block)
{
    ProcessBlock(block, block);
}

namespace {

DESKey KeyFromGroup(const std::string& bytes, size_t start)
{
    DESKey key{};
    int lastByte = 0;
    for (int i = 0; i < 7; ++i) {
        size_t pos = start + static_cast<size_t>(i);
        int s = pos < bytes.size() ? static_cast<signed char>(bytes[pos]) : 0;
        int r = s % 2;   // the sign of s: -1 for an odd byte of 0x80 or more
        key[static_cast<size_t>(i)] = static_cast<unsigned char>((s - r) & 0xFF);
        lastByte += r * (128 >> i);
    }
    key[7] = static_cast<unsigned char>(lastByte & 0xFF);
    return key;
}

}  // namespace

void DESPasswordKeys::Clear()
{
    ClearSecretBytes(this, sizeof *this);
}

DESPasswordKeys DeriveDESKeys(const std::string& passwordBytes)
{
    DESPasswordKeys keys;
    size_t n = passwordBytes.size();
    keys.k1 = KeyFromGroup(passwordBytes, 0);
    keys.k2 = n >= 8 ? KeyFromGroup(passwordBytes, 7) : keys.k1;
    keys.k3 = n >= 15 ? KeyFromGroup(passwordBytes, 14) : keys.k1;
    return keys;
}

void ClearSecretBytes(void* bytes, std::size_t size)
{
    cryptocalls::Cleanse(bytes, size);
}
