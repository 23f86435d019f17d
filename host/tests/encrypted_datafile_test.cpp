// Encrypted data files through qbx in fresh processes, read from outside:
// Debian's olefile lists the streams, and a stream is deciphered by the
// openssl command line with keys that an independent script derives from the
// password. The password reaches qbx only through --password-fd.
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tests/support/RawStreams.h"
#include "corestore/tests/support/FakeOptions.h"
#include "host/tests/qbx_run.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The documents the tests make have options, as the programs' have.
testsupport::CFakeOptions g_options;

using qbxtest::Result;
using testsupport::ReadFile;

// The wrong password used further down differs in letter case and in the last digit, so a near
// miss is what gets tested.
constexpr char kPassword[] = "Tulip-Password-77";
// Finding this caption in the output of "qbx tree" is the sign that the items were really read.
constexpr char kCaption[] = "Lighthouse keeper";
// The words of a stream stored as they are (not zipped), so that a plain
// file shows them and an encrypted one must not.
constexpr char kEmbedded[] = "Saffron marmalade";   // 17 bytes: not a whole block

// Binary data and passwords travel to the Python script as arguments, which cannot hold zero
// bytes, hence hex. The loop variable must be unsigned: for byte 0xD0 it gives indexes 13 and 0,
// so "d0", where a signed char would index before the table.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Takes two digits at a time, so "6b" becomes one byte, 0x6b. Writing the condition as i + 1 <
// size keeps an empty string from wrapping around, and an odd last digit is dropped. Text that
// does not start with a hex digit makes stoi throw.
std::string Unhex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Each test gets its own clear data file holding one note and one raw stream, and then works on it
// through qbx processes. The file on disk is all that the steps share, so each one sees what the
// previous one really wrote.
class EncryptedDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = testsupport::MakeTempFolder("enc");
        m_Path = m_Folder + "/notes.wd3";
        // All four folders are made up front: qbx is pointed at them, and the search through them
        // later would throw on a folder that does not exist.
        for (const char* sub : {"/config", "/data", "/cache", "/tmp"})
            std::filesystem::create_directories(m_Folder + sub);
        WritePasswordFile(m_Folder + "/right", kPassword);
        WritePasswordFile(m_Folder + "/wrong", "tulip-password-76");
        {
            // The inner block ends the document's life before the file is opened again below,
            // where exclusive access is asked for.
            ui::CScopedHeadlessPrompt prompt;
            CDataFileDocument doc(&g_options);
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
            pNote->SetCaption(kCaption);
            pNote->SetText("Polish the lens at dawn");
            doc.GetFileItem()->AddNode(pNote);
            ASSERT_EQ(doc.Create(m_Path), S_OK);
        }
        // An embedded file of a length that is no whole block, in a storage.
        CComPtr<IStorage> p = testsupport::OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
        ASSERT_TRUE(p);
        IStorage* pRawSub = nullptr;
        ASSERT_EQ(p->CreateStorage(u"Keepsakes", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pRawSub),
                  S_OK);
        CComPtr<IStorage> pSub;
        // Attach takes over the reference that CreateStorage handed out without adding another, so
        // the later Release really closes the storage. The stream below is treated the same way.
        pSub.Attach(pRawSub);
        IStream* pRawStream = nullptr;
        ASSERT_EQ(pSub->CreateStream(u"recipe.txt", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pRawStream),
                  S_OK);
        CComPtr<IStream> pStream;
        pStream.Attach(pRawStream);
        ULONG n = 0;
        // The size less one leaves out the terminating zero: 18 - 1 = 17 bytes, one more than two
        // cipher blocks of 8.
        ASSERT_EQ(pStream->Write(kEmbedded, sizeof kEmbedded - 1, &n), S_OK);
        // The order runs from the inside out: the stream is released, then its storage committed
        // and released, then the root committed. The root was opened transacted, so nothing
        // reaches the file before that last commit.
        pStream.Release();
        ASSERT_EQ(pSub->Commit(STGC_DEFAULT), S_OK);
        pSub.Release();
        ASSERT_EQ(p->Commit(STGC_DEFAULT), S_OK);
    }

    // The line end marks where the password stops; it is not part of the password.
    static void WritePasswordFile(const std::string& path, const std::string& password)
    {
        testsupport::WriteFile(path, password + "\n");
    }

    // qbx with its own folders and the password file on descriptor 3.
    Result Qbx(std::vector<std::string> args, const std::string& passwordFile = {})
    {
        // Running through env sets the variables for the child alone and leaves the environment of
        // the test process as it was.
        std::vector<std::string> prefix = {"/usr/bin/env",
                                           "XDG_CONFIG_HOME=" + m_Folder + "/config",
                                           "XDG_DATA_HOME=" + m_Folder + "/data",
                                           "XDG_CACHE_HOME=" + m_Folder + "/cache",
                                           "TMPDIR=" + m_Folder + "/tmp"};
        if (!passwordFile.empty()) {
            // The word after the script becomes $0, here the password file, and what follows
            // becomes "$@", the qbx command. The shell opens the file on descriptor 3 and then
            // replaces itself with qbx, which inherits the descriptor. The quotes keep paths with
            // spaces whole.
            for (const char* word : {"/bin/sh", "-c", "exec 3<\"$0\"; exec \"$@\""})
                prefix.push_back(word);
            prefix.push_back(passwordFile);
            // The arguments were passed by value, so adding the option here does not change the
            // caller's list.
            args.push_back("--password-fd");
            args.push_back("3");
        }
        return qbxtest::RunQbx(args, prefix);
    }

    // Every stream of the file by its path ("Keepsakes/recipe.txt"), read by
    // olefile.
    std::map<std::string, std::string> Streams()
    {
        // The script prints one line per stream: the path, a space and the content in hex. Hex
        // keeps line breaks inside a stream from splitting its line. An empty stream leaves
        // nothing after the space and is still entered, with empty content.
        std::string output;
        int code = testsupport::RunProcess(
            {QBX_PYTHON3, "-c",
             "import olefile, sys\n"
             "ole = olefile.OleFileIO(sys.argv[1])\n"
             "for entry in ole.listdir(streams=True, storages=False):\n"
             "    name = '/'.join(entry)\n"
             "    print(name + ' ' + ole.openstream(entry).read().hex())\n",
             m_Path},
            &output);
        // EXPECT is used because ASSERT can only stand in a function that returns void. After a
        // failure the map holds whatever lines could be split.
        EXPECT_EQ(code, 0) << output;
        std::map<std::string, std::string> streams;
        for (const std::string& line : testsupport::SplitLines(output)) {
            std::size_t space = line.find(' ');
            if (space != std::string::npos)
                streams[line.substr(0, space)] = Unhex(line.substr(space + 1));
        }
        return streams;
    }

    // Deciphers whole blocks with the openssl command line, keys from the
    // independent script.
    static std::string Decipher(const std::string& bytes, const std::string& password)
    {
        // Nothing from the program under test takes part here, so an error made alike in its
        // enciphering and deciphering would still show. The input has to be a whole number of
        // 8-byte blocks.
        std::string output;
        int code = testsupport::RunProcess({QBX_PYTHON3, DES_REFERENCE_SCRIPT, "decrypt", Hex(password), Hex(bytes)},
                                           &output);
        EXPECT_EQ(code, 0) << output;
        return Unhex(qbxtest::Trim(output));
    }

    // Whether any file below the folder holds the text.
    static bool AnyFileHolds(const std::string& folder, const std::string& text)
    {
        // Files are compared byte for byte, so only text stored unencoded is found. The search
        // stops at the first hit.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && ReadFile(entry.path().string()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::string m_Folder;
    std::string m_Path;
};

// The legacy scheme, on request: what older versions read.
TEST_F(EncryptedDataFile, EveryStreamIsEncipheredAsOpensslDeciphersItAndComesBackExactly)
{
    const std::map<std::string, std::string> plain = Streams();
    ASSERT_EQ(plain.at("Keepsakes/recipe.txt"), kEmbedded);
    // Shows that the words can be seen in the clear file; without this, their absence after
    // encrypting would prove nothing.
    ASSERT_NE(ReadFile(m_Path).find(kEmbedded), std::string::npos);

    Result r = Qbx({"encrypt", "--legacy", m_Path}, m_Folder + "/right");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("a changed or damaged byte is not noticed"), std::string::npos) << r.output;

    const std::map<std::string, std::string> enciphered = Streams();
    // Encrypting adds this stream. Its size tells the schemes apart in these tests: 8 bytes for
    // the legacy one, 56 for the current one.
    ASSERT_EQ(enciphered.count("3899E6F2D6A74A10AD05A19DE6E9ED"), 1u);
    EXPECT_EQ(enciphered.at("3899E6F2D6A74A10AD05A19DE6E9ED").size(), 8u);
    for (const auto& [name, bytes] : enciphered)
        EXPECT_EQ(bytes.size() % 8, 0u) << name << " holds " << bytes.size() << " bytes";
    for (const auto& [name, bytes] : plain) {
        ASSERT_EQ(enciphered.count(name), 1u) << name;
        std::string padded = bytes;
        // Rounds up to whole blocks: 17 bytes give (17 + 7) / 8 * 8 = 24, while 16 stay 16 and 0
        // stay 0. The filling is zero bytes, and the deciphered stream must show exactly those.
        padded.resize((bytes.size() + 7) / 8 * 8, '\0');
        EXPECT_EQ(enciphered.at(name).size(), padded.size()) << name;
        EXPECT_EQ(Decipher(enciphered.at(name), kPassword), padded) << name;
    }
    const std::string file = ReadFile(m_Path);
    EXPECT_EQ(file.find(kEmbedded), std::string::npos);
    EXPECT_EQ(file.find(kPassword), std::string::npos);

    // Read with the password, the items are there.
    r = Qbx({"tree", m_Path}, m_Folder + "/right");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(kCaption), std::string::npos) << r.output;

    r = Qbx({"decrypt", m_Path}, m_Folder + "/right");
    ASSERT_EQ(r.code, 0) << r.output;
    // Comparing the whole maps also checks that the added stream is gone and that each stream has
    // its old length back, the 17-byte one without its 7 filling bytes.
    EXPECT_EQ(Streams(), plain);
}

// The current scheme: the password asked twice (here on the standard
// input), every stream and the clear ".bak" beside the file sealed.
TEST_F(EncryptedDataFile, TheCurrentSchemeAsksTwiceAndSealsTheFileAndItsBackup)
{
    // The backup is a plain copy of the clear file, so it starts out holding the same readable
    // words.
    testsupport::WriteFile(m_Path + ".bak", ReadFile(m_Path));
    const std::string before = ReadFile(m_Path);
    // The lines become the child's standard input. As in Qbx, $0 names the file, but here the
    // shell redirects it to descriptor 0, where the password prompts read.
    auto typed = [&](const std::string& lines, std::vector<std::string> args) {
        testsupport::WriteFile(m_Folder + "/typed", lines);
        std::vector<std::string> prefix = {"/usr/bin/env", "XDG_CONFIG_HOME=" + m_Folder + "/config",
                                           "XDG_DATA_HOME=" + m_Folder + "/data", "TMPDIR=" + m_Folder + "/tmp",
                                           "/bin/sh", "-c", "exec \"$@\" <\"$0\"", m_Folder + "/typed"};
        return qbxtest::RunQbx(args, prefix);
    };
    // The second line differs from the first in its last digit. The refusal must come before
    // anything is written, so the file is compared byte for byte.
    Result r = typed(std::string(kPassword) + "\nTulip-Password-78\n", {"encrypt", m_Path});
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("The two passwords differ"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(m_Path), before);

    // The password is made of letters outside ASCII in UTF-8. Read through descriptor 0 it is
    // given once, so the refusal comes from the choice of scheme and not from a differing repeat.
    r = typed("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\n", {"encrypt", "--legacy", m_Path, "--password-fd", "0"});
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("legacy scheme cannot keep"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(m_Path), before);

    r = typed(std::string(kPassword) + "\n" + kPassword + "\n", {"encrypt", m_Path});
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(m_Path + ".bak encrypted"), std::string::npos) << r.output;
    const std::map<std::string, std::string> sealed = Streams();
    EXPECT_EQ(sealed.at("3899E6F2D6A74A10AD05A19DE6E9ED").size(), 56u);
    for (const std::string& file : {m_Path, m_Path + ".bak"}) {
        EXPECT_EQ(ReadFile(file).find(kEmbedded), std::string::npos) << file;
        EXPECT_EQ(ReadFile(file).find("Lighthouse"), std::string::npos) << file;
    }
    r = Qbx({"tree", m_Path}, m_Folder + "/right");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(kCaption), std::string::npos) << r.output;
    // The backup must open with the same password, so sealing it does not cost the user the copy.
    r = Qbx({"tree", m_Path + ".bak"}, m_Folder + "/right");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(kCaption), std::string::npos) << r.output;
}

TEST_F(EncryptedDataFile, AWrongPasswordFailsAndLeavesTheFileAsItWas)
{
    ASSERT_EQ(Qbx({"encrypt", m_Path}, m_Folder + "/right").code, 0);
    const std::string before = ReadFile(m_Path);
    // Listed after encrypting, so a temporary or backup file left behind by a failed command shows
    // up as a new name.
    const std::set<std::string> names = testsupport::ListFolder(m_Folder);
    // One command that lists, one that would rewrite the file and one that checks it: each must
    // stop at the password with exit code 1.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"tree", m_Path},
                                                 std::vector<std::string>{"decrypt", m_Path},
                                                 std::vector<std::string>{"check", m_Path}}) {
        Result r = Qbx(args, m_Folder + "/wrong");
        EXPECT_EQ(r.code, 1) << args[0] << ": " << r.output;
        EXPECT_NE(r.output.find("Password is not valid."), std::string::npos) << args[0] << ": " << r.output;
        EXPECT_EQ(ReadFile(m_Path), before) << args[0];
        EXPECT_EQ(testsupport::ListFolder(m_Folder), names) << args[0];
    }
    // Encrypting twice is refused.
    Result r = Qbx({"encrypt", m_Path}, m_Folder + "/right");
    // The password is the right one this time, so it is the state of the file that causes the
    // refusal.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(ReadFile(m_Path), before);
}

TEST_F(EncryptedDataFile, ASaveKeepsTheFileEncipheredAndNoFolderHoldsThePasswordOrTheWords)
{
    ASSERT_EQ(Qbx({"encrypt", m_Path}, m_Folder + "/right").code, 0);
    // Adding a note makes qbx open the encrypted file and write it again, the moment at which
    // clear text could slip into a temporary file or the settings.
    Result r = Qbx({"add", m_Path, "--kind", "note", "--caption", "Quince", "--text", "Quince jelly wobbles"},
                   m_Folder + "/right");
    ASSERT_EQ(r.code, 0) << r.output;
    r = Qbx({"tree", m_Path}, m_Folder + "/right");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Quince"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(kCaption), std::string::npos) << r.output;
    EXPECT_EQ(Streams().at("3899E6F2D6A74A10AD05A19DE6E9ED").size(), 56u);   // still the current scheme
    // Only the program's own folders are searched. The folder above them holds the password files
    // written by the setup, where the password would of course be found.
    for (const char* folder : {"/config", "/data", "/cache", "/tmp"}) {
        EXPECT_FALSE(AnyFileHolds(m_Folder + folder, kPassword)) << folder;
        EXPECT_FALSE(AnyFileHolds(m_Folder + folder, "Quince")) << folder;
        EXPECT_FALSE(AnyFileHolds(m_Folder + folder, kEmbedded)) << folder;
    }
    const std::string file = ReadFile(m_Path);
    EXPECT_EQ(file.find(kPassword), std::string::npos);
    EXPECT_EQ(file.find("Quince"), std::string::npos);
    EXPECT_EQ(file.find(kEmbedded), std::string::npos);
}

}  // namespace
