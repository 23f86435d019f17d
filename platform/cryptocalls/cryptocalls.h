// libcrypto, opened the first time something enciphers, deciphers or seals:
// a program that only reads and writes plain data files (qbx listing a
// tree) does not load it. The calls keep their OpenSSL names (its headers
// give the types). Without the library (or one of its calls) Loaded() is
// null and WhyNotLoaded says why. Any thread.
#pragma once

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <cstddef>

namespace cryptocalls {

struct CTable {
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_set_padding) EVP_CIPHER_CTX_set_padding;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
    decltype(&::EVP_CipherInit_ex) EVP_CipherInit_ex;
    decltype(&::EVP_CipherUpdate) EVP_CipherUpdate;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;
    decltype(&::EVP_des_ede3_ecb) EVP_des_ede3_ecb;
    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm;
    decltype(&::EVP_PBE_scrypt) EVP_PBE_scrypt;
    decltype(&::RAND_bytes) RAND_bytes;
};

// The library's calls, loaded by the first call of any thread; null when
// it or one of its calls is missing.
const CTable* Loaded();
// Why it could not be loaded; empty while it could (or was not tried).
const char* WhyNotLoaded();

// Overwrites the bytes in a way the compiler keeps, without the library.
void Cleanse(void* bytes, std::size_t size);
// Whether the bytes are equal, in a time that does not depend on where they
// differ.
bool EqualInConstantTime(const void* a, const void* b, std::size_t size);

}  // namespace cryptocalls
