/*
 * Gives a test its own GnuPG home in a temporary folder and runs the gpg command line on it to
 * make keys and to write or read messages. The constructor points GNUPGHOME at the folder, so
 * GnuPG users in the same process see the same key rings, and the destructor puts the old value
 * back. The key and message methods go through Gpg and pass their data in numbered files. They
 * throw when gpg fails, except GpgDecrypt, which reports the exit code.
 */
#include "servers/cipherhost/tests/gnupg_home.h"

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace gnupgtest {

namespace {

constexpr char kGpg[] = "/usr/bin/gpg";
constexpr char kGpgconf[] = "/usr/bin/gpgconf";

}  // namespace

CGnuPGHome::CGnuPGHome()
{
    m_sPath = testsupport::MakeTempFolder("gnupg");
    ::chmod(m_sPath.c_str(), 0700);
    // Must be written before the first gpg call, since the agent reads it when it starts. Loopback
    // lets passphrases come from the command line, the zero cache times make each operation need
    // its passphrase again, and the low s2k-count keeps key protection quick.
    testsupport::WriteFile(m_sPath + "/gpg-agent.conf",
                           "allow-loopback-pinentry\n"
                           "default-cache-ttl 0\n"
                           "max-cache-ttl 0\n"
                           "s2k-count 65536\n");
    // Copied before setenv, which may invalidate the pointer. The flag tells an unset variable
    // from an empty one, so the destructor can restore either.
    if (const char* previous = std::getenv("GNUPGHOME")) {
        m_bHadPreviousHome = true;
        m_sPreviousHome = previous;
    }
    ::setenv("GNUPGHOME", m_sPath.c_str(), 1);
}

CGnuPGHome::~CGnuPGHome()
{
    // The agent outlives the gpg call that started it and would go on serving this home.
    testsupport::RunProcess({kGpgconf, "--homedir", m_sPath, "--kill", "all"});
    if (m_bHadPreviousHome)
        ::setenv("GNUPGHOME", m_sPreviousHome.c_str(), 1);
    else
        ::unsetenv("GNUPGHOME");
}

// Runs gpg without a terminal or questions, so a missing passphrase is a failure and not a prompt.
// The caller's options must precede its command, as gpg expects.
int CGnuPGHome::Gpg(const std::vector<std::string>& args, std::string* output) const
{
    std::vector<std::string> argv = {kGpg, "--homedir", m_sPath, "--batch", "--quiet", "--no-tty"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProcess(argv, output);
}

std::string CGnuPGHome::NewFile(const std::string& bytes) const
{
    // The counter gives each input a new name, and the outputs derived from it (file3 gives
    // file3.gpg) are new too; in batch mode gpg refuses to overwrite a file.
    std::string path = m_sPath + "/file" + std::to_string(++m_nFiles);
    testsupport::WriteFile(path, bytes);
    return path;
}

std::string CGnuPGHome::MakeKey(const std::string& userId, const std::string& passphrase, const std::string& usage,
                                const std::string& expires, const std::vector<std::string>& extra)
{
    std::vector<std::string> args = extra;
    // Ed25519 cannot encrypt, so it is named only for the "sign" usage.
    args.insert(args.end(), {"--pinentry-mode", "loopback", "--passphrase", passphrase, "--quick-gen-key", userId,
                             usage == "sign" ? "ed25519" : "future-default", usage, expires});
    if (Gpg(args) != 0) {
        // On a busy machine the agent has once failed a new key's
        // self-signature ("Corrupted protection"): a fresh agent makes it.
        testsupport::RunProcess({kGpgconf, "--homedir", m_sPath, "--kill", "gpg-agent"});
        if (Gpg(args) != 0)
            throw std::runtime_error("gpg could not make the key " + userId);
    }
    std::string listing;
    // The "=" asks for an exact user-ID match, so a key whose ID merely contains this one is not
    // taken.
    Gpg({"--with-colons", "--list-keys", "=" + userId}, &listing);
    // The primary key's fingerprint is listed before those of its subkeys, so the first fpr record
    // is the wanted one.
    size_t fpr = listing.find("\nfpr:");
    if (fpr == std::string::npos)
        throw std::runtime_error("gpg lists no key " + userId);
    // fpr:::::::::FINGERPRINT:
    size_t start = listing.find_first_not_of(':', fpr + 5);
    return listing.substr(start, listing.find(':', start) - start);
}

std::string CGnuPGHome::ExportPublicKey(const std::string& userId) const
{
    std::string armoured;
    // Empty output counts as a failure too, so an ID that matches nothing never yields an empty
    // key.
    if (Gpg({"--armor", "--export", "=" + userId}, &armoured) != 0 || armoured.empty())
        throw std::runtime_error("gpg could not export " + userId);
    return armoured;
}

void CGnuPGHome::ImportKey(const std::string& armoured) const
{
    if (Gpg({"--import", NewFile(armoured)}) != 0)
        throw std::runtime_error("gpg could not import a key");
}

std::string CGnuPGHome::GpgEncrypt(const std::string& plain, const std::vector<std::string>& recipients,
                                   bool armour, const std::string& signer, const std::string& passphrase) const
{
    std::string in = NewFile(plain);
    std::string out = in + ".gpg";
    // Imported keys have no trust set, and without this model gpg in batch mode would refuse to
    // encrypt to them.
    std::vector<std::string> args = {"--trust-model", "always", "--output", out};
    if (armour)
        args.push_back("--armor");
    for (const std::string& recipient : recipients)
        args.insert(args.end(), {"--recipient", recipient});
    // An empty signer means no signature, and the passphrase is then unused. Otherwise --sign
    // joins --encrypt below into one signed and encrypted message.
    if (!signer.empty())
        args.insert(args.end(), {"--pinentry-mode", "loopback", "--passphrase", passphrase, "--local-user", signer,
                                 "--sign"});
    args.insert(args.end(), {"--encrypt", in});
    if (Gpg(args) != 0)
        throw std::runtime_error("gpg could not encrypt");
    return testsupport::ReadFile(out);
}

std::string CGnuPGHome::GpgSign(const std::string& text, const std::string& signer, const std::string& mode,
                                const std::string& passphrase, const std::vector<std::string>& extra) const
{
    std::string in = NewFile(text);
    std::string out = in + ".asc";
    std::vector<std::string> args = extra;
    // The mode is a gpg command without its dashes: "clearsign" becomes --clearsign. It comes
    // after the options, followed by the input file.
    args.insert(args.end(), {"--pinentry-mode", "loopback", "--passphrase", passphrase, "--local-user", signer,
                             "--armor", "--output", out, "--" + mode, in});
    if (Gpg(args) != 0)
        throw std::runtime_error("gpg could not sign");
    return testsupport::ReadFile(out);
}

CGnuPGHome::Decrypted CGnuPGHome::GpgDecrypt(const std::string& bytes, const std::string& passphrase) const
{
    std::string in = NewFile(bytes);
    std::string out = in + ".out";
    std::string status = in + ".status";
    Decrypted result;
    // Does not throw, so that tests can examine failures. The status lines go to their own file,
    // apart from the plaintext.
    result.exitCode = Gpg({"--pinentry-mode", "loopback", "--passphrase", passphrase, "--status-file", status,
                           "--output", out, "--decrypt", in});
    // With a wrong passphrase there may be no output and plain stays empty; with a bad signature
    // gpg can write the text and still exit with an error, so exitCode must be read as well.
    if (testsupport::FileExists(out))
        result.plain = testsupport::ReadFile(out);
    if (testsupport::FileExists(status))
        result.status = testsupport::ReadFile(status);
    return result;
}

}  // namespace gnupgtest
