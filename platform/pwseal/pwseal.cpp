/*
 * Derives a key from a password and uses it to seal and open byte strings. DeriveKey fills a Key,
 * which Seal and Open then take; salt and cost are not part of a sealed content, so the caller
 * must keep them to derive the same key again. Calls that need OpenSSL fetch its function table
 * themselves and fail without it. A failed Seal or Open leaves its output vector empty.
 */
#include "platform/pwseal/pwseal.h"

#include "platform/cryptocalls/cryptocalls.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace pwseal {
namespace {

constexpr std::uint64_t kMaxKdfMemory = std::uint64_t {256} << 20;

// Made only once the library is loaded.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* p) const { cryptocalls::Loaded()->EVP_CIPHER_CTX_free(p); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// A null table or a failed allocation gives an empty context, for which unique_ptr never runs the
// deleter.
CipherContext NewContext(const cryptocalls::CTable* c)
{
    return CipherContext(c ? c->EVP_CIPHER_CTX_new() : nullptr);
}

bool FitsInt(std::size_t n)
{
    return n <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

}  // namespace

bool KdfCost::IsAcceptable() const
{
    // Checked first to keep the product below from overflowing: at the extremes it is 128 * 32 *
    // 2^20 * 4 = 2^34.
    if (nLogN < 10 || nLogN > 20 || nR < 1 || nR > 32 || nP < 1 || nP > 4)
        return false;
    // The defaults give 128 * 8 * 2^15 = 32 MiB; nLogN 18 with r 8 and p 1 is exactly 256 MiB and
    // passes, 19 does not.
    return (std::uint64_t {128} * nR << nLogN) * nP <= kMaxKdfMemory;
}

Key::~Key()
{
    cryptocalls::Cleanse(m_Bytes.data(), m_Bytes.size());
}

bool Key::operator==(const Key& other) const
{
    return cryptocalls::EqualInConstantTime(m_Bytes.data(), other.m_Bytes.data(), m_Bytes.size());
}

void Clear(void* pBytes, std::size_t nSize)
{
    cryptocalls::Cleanse(pBytes, nSize);
}

bool RandomBytes(unsigned char* pBytes, std::size_t nSize)
{
    const cryptocalls::CTable* c = cryptocalls::Loaded();
    return c && FitsInt(nSize) && c->RAND_bytes(pBytes, static_cast<int>(nSize)) == 1;
}

bool DeriveKey(std::string_view password, const unsigned char* pSalt, std::size_t nSalt, const KdfCost& cost,
               Key& key)
{
    const cryptocalls::CTable* c = cryptocalls::Loaded();
    if (!c || !cost.IsAcceptable())
        return false;
    const std::uint64_t n = std::uint64_t {1} << cost.nLogN;
    // Room for scrypt's own blocks beside the bound it checks.
    const std::uint64_t memory = kMaxKdfMemory + (std::uint64_t {1} << 20);
    return c->EVP_PBE_scrypt(password.data(), password.size(), pSalt, nSalt, n, cost.nR, cost.nP, memory, key.Data(),
                          kKeySize) == 1;
}

bool Seal(const Key& key, const unsigned char* pPlain, std::size_t nPlain, std::string_view associated,
          std::vector<unsigned char>& sealed)
{
    sealed.clear();
    if (!FitsInt(nPlain) || !FitsInt(associated.size()) || nPlain > static_cast<std::size_t>(INT32_MAX) - kOverhead)
        return false;
    // Sized once, since the pointers below go into it. Five plain bytes make 33: nonce at 0,
    // ciphertext at 12, tag at 17.
    sealed.resize(kOverhead + nPlain);
    unsigned char* pNonce = sealed.data();
    unsigned char* pOut = pNonce + kNonceSize;
    unsigned char* pTag = pOut + nPlain;
    const cryptocalls::CTable* c = cryptocalls::Loaded();
    CipherContext ctx = NewContext(c);
    int n = 0;
    // The nonce must be new for each call: GCM loses its protection when one repeats under the
    // same key. The update without an output buffer only feeds the associated data into the tag.
    bool bOk = ctx && RandomBytes(pNonce, kNonceSize) &&
               c->EVP_EncryptInit_ex(ctx.get(), c->EVP_aes_256_gcm(), nullptr, key.Data(), pNonce) == 1 &&
               c->EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(associated.data()),
                                 static_cast<int>(associated.size())) == 1;
    if (bOk && nPlain)
        bOk = c->EVP_EncryptUpdate(ctx.get(), pOut, &n, pPlain, static_cast<int>(nPlain)) == 1;
    // The tag can be read only after the final step.
    bOk = bOk && c->EVP_EncryptFinal_ex(ctx.get(), pOut + nPlain, &n) == 1 &&
          c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), pTag) == 1;
    if (!bOk)
        sealed.clear();
    return bOk;
}

bool Open(const Key& key, const unsigned char* pSealed, std::size_t nSealed, std::string_view associated,
          std::vector<unsigned char>& plain)
{
    plain.clear();
    // The minimum keeps the subtraction from wrapping; exactly 28 bytes are a sealed empty
    // content.
    if (nSealed < kOverhead || !FitsInt(nSealed) || !FitsInt(associated.size()))
        return false;
    const std::size_t nPlain = nSealed - kOverhead;
    const unsigned char* pNonce = pSealed;
    const unsigned char* pIn = pSealed + kNonceSize;
    unsigned char tag[kTagSize];
    std::copy(pIn + nPlain, pIn + nPlain + kTagSize, tag);
    plain.resize(nPlain);
    const cryptocalls::CTable* c = cryptocalls::Loaded();
    CipherContext ctx = NewContext(c);
    int n = 0;
    bool bOk = ctx && c->EVP_DecryptInit_ex(ctx.get(), c->EVP_aes_256_gcm(), nullptr, key.Data(), pNonce) == 1 &&
               c->EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(associated.data()),
                                 static_cast<int>(associated.size())) == 1;
    if (bOk && nPlain)
        bOk = c->EVP_DecryptUpdate(ctx.get(), plain.data(), &n, pIn, static_cast<int>(nPlain)) == 1;
    // The final call compares the tag, so it must be set before; until then the decrypted bytes
    // are unproven.
    bOk = bOk && c->EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
          c->EVP_DecryptFinal_ex(ctx.get(), plain.data() + nPlain, &n) == 1;
    if (!bOk) {
        // Wiped before clear(), which leaves the bytes in the vector's storage.
        Clear(plain.data(), plain.size());
        plain.clear();
    }
    return bOk;
}

}  // namespace pwseal
