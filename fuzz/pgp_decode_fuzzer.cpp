// PGP data from outside (received mail, attachment files): the split of a
// text into its armoured blocks, and decoding through GnuPG of whatever
// arrives, as text and as data. Inputs whose first byte is 0 instead take the
// rest through encryption and back, which must give the same bytes. Runs in a
// GnuPG home of its own with one unprotected key, never the user's.
#include "servers/cipherhost/Cipherhost.h"
#include "servers/cipherhost/IBRPGPCryptoProvider.h"
#include "servers/cipherhost/PGPArmor.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

constexpr char kUserId[] = "Fuzz Recipient <fuzz@example.org>";
constexpr char kAddress[] = "fuzz@example.org";
constexpr size_t kMaxInput = 64 * 1024;   // gpg runs per input: keep each one short

std::string g_home;
IBRPGPCryptoProvider* g_provider = nullptr;

// Runs a program to its end and returns its exit code, or -1 when it could not be started or did
// not exit normally. argv is taken by value because posix_spawn wants writable char pointers,
// which stay valid as long as argv is not changed.
int Run(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The order matters: the provider goes first, then the GnuPG daemons working in the home are
// stopped, and only then is the folder removed from under them.
void TearDown()
{
    if (g_provider)
        g_provider->Release();
    Run({"/usr/bin/gpgconf", "--homedir", g_home, "--kill", "all"});
    std::error_code error;
    std::filesystem::remove_all(g_home, error);
}

// Builds the private GnuPG home, its key and the provider, and aborts if a step fails, since no
// input could be judged without them. The home must be in GNUPGHOME before the provider is
// created.
bool SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qbx-pgp-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_home = pattern;
    ::chmod(g_home.c_str(), 0700);
    // Lets the agent take the passphrase from the command line, which the loopback mode of the key
    // generation below relies on.
    std::ofstream(g_home + "/gpg-agent.conf") << "allow-loopback-pinentry\n";
    ::setenv("GNUPGHOME", g_home.c_str(), 1);
    // Registered only once g_home is set, because TearDown deletes the folder of that name.
    std::atexit(TearDown);
    if (Run({"/usr/bin/gpg", "--homedir", g_home, "--batch", "--quiet", "--pinentry-mode", "loopback",
             "--passphrase", "", "--quick-gen-key", kUserId, "future-default", "default", "never"}) != 0)
        std::abort();
    RegisterCipherhostClasses();
    CLSID clsid;
    if (CLSIDFromProgID(kPGPCryptoProviderProgId, &clsid) != S_OK ||
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBRPGPCryptoProvider,
                         reinterpret_cast<void**>(&g_provider)) != S_OK ||
        g_provider->IsPGPAvailable() != S_OK)
        std::abort();
    return true;
}

// The sections follow each other without gaps, none empty, and every block
// starts with an armour header.
void CheckSplit(std::string_view text)
{
    size_t next = 0;
    for (const PGPArmorSection& section : SplitPGPArmor(text)) {
        // Comparing the length with what is left of the text, not adding it to the offset first,
        // keeps the sum below from overflowing. For a text of 10 bytes with next at 6, a length of
        // 5 aborts.
        if (section.offset != next || section.length == 0 || section.length > text.size() - next)
            std::abort();
        if (section.kind != PGPArmorSection::Kind::Plain &&
            text.substr(section.offset).rfind("-----BEGIN PGP ", 0) != 0)
            std::abort();
        next += section.length;
    }
    // A split that stops early is caught here; an empty text must give no sections at all.
    if (next != text.size())
        std::abort();
}

// Puts the input through both decoders, whose contracts differ: the text one must return S_OK for
// whatever arrives, the data one may refuse with E_FAIL.
void Decode(std::string_view input)
{
    BSTR text = SysAllocStringUtf8(std::string(input));
    BSTR output = nullptr;
    BSTR passphraseOut = nullptr;
    HRESULT hr = g_provider->DecryptString(text, nullptr, &output, &passphraseOut);
    // A passphrase may be handed out only along with decoded text.
    if (hr != S_OK || (!output && passphraseOut))
        std::abort();
    SysFreeString(output);
    SysFreeString(passphraseOut);
    SysFreeString(text);

    unsigned char* plain = nullptr;
    // Starts at -1 so that a success that never sets the size fails the check.
    long size = -1;
    passphraseOut = nullptr;
    hr = g_provider->DecryptData(reinterpret_cast<const unsigned char*>(input.data()),
                                 static_cast<long>(input.size()), nullptr, &plain, &size, &passphraseOut);
    // Success needs a buffer and a size of at least 0; a refusal must be E_FAIL with neither
    // buffer nor passphrase left behind.
    if (hr == S_OK ? (!plain || size < 0) : (hr != E_FAIL || plain || passphraseOut))
        std::abort();
    CoTaskMemFree(plain);
    SysFreeString(passphraseOut);
}

void RoundTrip(std::string_view bytes)
{
    BSTR keys = SysAllocStringUtf8(kAddress);
    // The low bit of the first payload byte picks the form: 0x41 gives armoured output, 0x42
    // binary, and an empty payload binary.
    const VARIANT_BOOL armour = !bytes.empty() && (bytes[0] & 1) ? VARIANT_TRUE : VARIANT_FALSE;
    unsigned char* encrypted = nullptr;
    long encryptedSize = 0;
    if (g_provider->EncryptData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()),
                                keys, VARIANT_FALSE, nullptr, nullptr, armour, &encrypted, &encryptedSize) != S_OK ||
        !encrypted)
        std::abort();
    SysFreeString(keys);
    unsigned char* plain = nullptr;
    long size = -1;
    // An empty payload must come back as a buffer too, with size 0.
    if (g_provider->DecryptData(encrypted, encryptedSize, nullptr, &plain, &size, nullptr) != S_OK || !plain ||
        static_cast<size_t>(size) != bytes.size() || std::memcmp(plain, bytes.data(), bytes.size()) != 0)
        std::abort();
    CoTaskMemFree(plain);
    CoTaskMemFree(encrypted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static makes the setup run once, on the first input.
    static const bool ready = SetUp();
    (void)ready;
    // Returning -1 tells libFuzzer to leave the input out of its corpus.
    if (size > kMaxInput)
        return -1;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckSplit(input);
    // The marker byte is not part of the payload, so a single 0 byte tests the round trip of an
    // empty message.
    if (!input.empty() && input[0] == '\0')
        RoundTrip(input.substr(1));
    else
        Decode(input);
    return 0;
}
