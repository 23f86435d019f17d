/*
 * Fills a table of OpenSSL functions from libcrypto at run time and adds two byte helpers that
 * work without it. Loaded and WhyNotLoaded both go through Library, so they report on one shared
 * load.
 */
#include "platform/cryptocalls/cryptocalls.h"

#include "platform/soload/soload.h"

#include <string.h>

#include <string>

namespace cryptocalls {

namespace {

// The name of OpenSSL 3's ABI, which Debian's libssl3 ships.
constexpr const char* kLibrary = "libcrypto.so.3";

void TakeAll(soload::CCalls& calls, CTable& table)
{
// Uses one name both as the symbol to look up and as the field to fill, so the two cannot drift
// apart.
#define QBX_TAKE(name) calls.Take(#name, table.name)
    QBX_TAKE(EVP_CIPHER_CTX_new);
    QBX_TAKE(EVP_CIPHER_CTX_free);
    QBX_TAKE(EVP_CIPHER_CTX_set_padding);
    QBX_TAKE(EVP_CIPHER_CTX_ctrl);
    QBX_TAKE(EVP_CipherInit_ex);
    QBX_TAKE(EVP_CipherUpdate);
    QBX_TAKE(EVP_EncryptInit_ex);
    QBX_TAKE(EVP_EncryptUpdate);
    QBX_TAKE(EVP_EncryptFinal_ex);
    QBX_TAKE(EVP_DecryptInit_ex);
    QBX_TAKE(EVP_DecryptUpdate);
    QBX_TAKE(EVP_DecryptFinal_ex);
    QBX_TAKE(EVP_des_ede3_ecb);
    QBX_TAKE(EVP_aes_256_gcm);
    QBX_TAKE(EVP_PBE_scrypt);
    QBX_TAKE(RAND_bytes);
#undef QBX_TAKE
}

soload::CLoaded<CTable>& Library()
{
    // A local static is built once, on first use, even when several threads arrive together.
    static soload::CLoaded<CTable> loaded(kLibrary, TakeAll);
    return loaded;
}

}  // namespace

const CTable* Loaded()
{
    return Library().Get();
}

const char* WhyNotLoaded()
{
    return Library().Why().c_str();
}

void Cleanse(void* bytes, std::size_t size)
{
    if (bytes && size)
        ::explicit_bzero(bytes, size);
}

bool EqualInConstantTime(const void* a, const void* b, std::size_t size)
{
    // Differences gather in one byte instead of ending the loop, and volatile keeps the reads, so
    // the loop runs size times whatever the content. A size of 0 gives true.
    const volatile unsigned char* p = static_cast<const unsigned char*>(a);
    const volatile unsigned char* q = static_cast<const unsigned char*>(b);
    unsigned char differ = 0;
    for (std::size_t i = 0; i < size; ++i)
        differ |= static_cast<unsigned char>(p[i] ^ q[i]);
    return differ == 0;
}

}  // namespace cryptocalls
