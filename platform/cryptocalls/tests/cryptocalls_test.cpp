// libcrypto comes into the process with the first call that enciphers or
// seals, not with clearing or comparing keys, and its calls reach the
// library whole: a sealed content opens under its key only, triple DES
// gives back what it enciphered.
#include "platform/cryptocalls/cryptocalls.h"
#include "platform/pwseal/pwseal.h"
#include "platform/tripledes/tripledes.h"

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testsupport::IsLoaded;

// Runs in a process of its own: another test may have loaded the library.
TEST(CryptoInAFreshProcess, ComesWithTheFirstCipher)
{
    // Only the child started by LoadsWithTheFirstCipher has this variable set; a normal run of the
    // test program skips here.
    if (!std::getenv("QBX_CRYPTO_CHILD"))
        GTEST_SKIP() << "runs as the child of Crypto.LoadsWithTheFirstCipher";
    ASSERT_FALSE(IsLoaded("libcrypto.so"));
    {
        pwseal::Key a;
        pwseal::Key b;
        EXPECT_TRUE(a == b);
        // A difference in a single byte must make the keys unequal.
        b.Data()[31] = 1;
        EXPECT_FALSE(a == b);
        unsigned char secret[5] = {1, 2, 3, 4, 5};
        pwseal::Clear(secret, sizeof secret);
        ClearSecretBytes(secret, sizeof secret);
        EXPECT_EQ(std::vector<unsigned char>(secret, secret + 5), std::vector<unsigned char>(5, 0));
        DESPasswordKeys keys = DeriveDESKeys("password");
        keys.Clear();
    }
    // Comparing keys, clearing bytes and deriving DES keys from a password must all have managed
    // without the library.
    ASSERT_FALSE(IsLoaded("libcrypto.so"));

    unsigned char salt[pwseal::kSaltSize];
    // The first call here that needs libcrypto; the load must show in the process and leave no
    // error text.
    ASSERT_TRUE(pwseal::RandomBytes(salt, sizeof salt)) << cryptocalls::WhyNotLoaded();
    EXPECT_TRUE(IsLoaded("libcrypto.so"));
    EXPECT_STREQ(cryptocalls::WhyNotLoaded(), "");

    pwseal::KdfCost cost;
    cost.nLogN = 10;
    pwseal::Key key, other;
    ASSERT_TRUE(pwseal::DeriveKey("Rosen", salt, sizeof salt, cost, key));
    // The same salt and cost with only the first letter's case changed must give another key.
    ASSERT_TRUE(pwseal::DeriveKey("rosen", salt, sizeof salt, cost, other));
    EXPECT_FALSE(key == other);
    const std::string text = "Prune in March";
    std::vector<unsigned char> sealed, plain;
    ASSERT_TRUE(pwseal::Seal(key, reinterpret_cast<const unsigned char*>(text.data()), text.size(), "here", sealed));
    // Sealing adds a fixed number of bytes: the 14 characters of this text become 14 + kOverhead.
    EXPECT_EQ(sealed.size(), text.size() + pwseal::kOverhead);
    ASSERT_TRUE(pwseal::Open(key, sealed.data(), sealed.size(), "here", plain));
    EXPECT_EQ(std::string(plain.begin(), plain.end()), text);
    // Opening needs the same key, the same context text and unchanged bytes; this check and the
    // two after it break one of them each.
    EXPECT_FALSE(pwseal::Open(other, sealed.data(), sealed.size(), "here", plain));
    EXPECT_FALSE(pwseal::Open(key, sealed.data(), sealed.size(), "there", plain));
    // Flips one bit just past the first kNonceSize bytes. It comes last because sealed cannot be
    // opened any more after it.
    sealed[pwseal::kNonceSize] ^= 1;
    EXPECT_FALSE(pwseal::Open(key, sealed.data(), sealed.size(), "here", plain));

    const DESPasswordKeys keys = DeriveDESKeys("a password of 21 bytes");
    DESEncryption encipher(keys.k1, keys.k2, keys.k3);
    DESDecryption decipher(keys.k1, keys.k2, keys.k3);
    unsigned char block[8] = {'Q', 'u', 'i', 'l', 'l', 'b', 'o', 'x'};
    unsigned char enciphered[8];
    encipher.ProcessBlock(block, enciphered);
    EXPECT_NE(std::memcmp(block, enciphered, 8), 0);
    // The one-argument form works in place, so enciphered holds the plain block again afterwards.
    decipher.ProcessBlock(enciphered);
    EXPECT_EQ(std::memcmp(block, enciphered, 8), 0);
}

TEST(Crypto, LoadsWithTheFirstCipher)
{
    std::string output;
    // env sets the variable for the child alone, and the filter limits the child to the
    // fresh-process test.
    const int rc = testsupport::RunProcess({"/usr/bin/env", "QBX_CRYPTO_CHILD=1", testsupport::SelfPath(),
                                            "--gtest_filter=CryptoInAFreshProcess.*"},
                                           &output);
    EXPECT_EQ(rc, 0) << output;
    // Exit code 0 is not enough, because a skipped test or a filter that matches nothing also
    // exits with 0; this line shows that the one test really ran and passed.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
