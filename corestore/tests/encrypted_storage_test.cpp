// The encrypted storage below the data file: exact lengths through the
// wrappers, the password test in both letter cases, backups and the
// whole-file processing, on compound files on disk.
#include "corestore/datafile/QBXEncryptedStorage.h"

#include "corestore/tests/support/RawStreams.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kPassword[] = "harbour light";

CComPtr<IStorage> CreateFile(const std::string& path)
{
    std::u16string name = Utf8ToUtf16(path);
    IStorage* pRaw = nullptr;
    EXPECT_EQ(StgCreateStorageEx(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE,
                                 0, nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(&pRaw)),
              S_OK);
    CComPtr<IStorage> p;
    p.Attach(pRaw);
    return p;
}

// A root wrapper over the storage, with the password.
CComPtr<IStorage> Wrap(IStorage* pRaw, const std::string& password = kPassword)
{
    auto* pWrapper = new CQBXEncryptedStorageWrapper(nullptr, pRaw);
    pWrapper->SetPassword(password);
    CComPtr<IStorage> p;
    p.Attach(pWrapper);
    return p;
}

void WriteStream(IStorage* pStorage, const char16_t* pName, const std::string& bytes)
{
    IStream* pRaw = nullptr;
    ASSERT_EQ(pStorage->CreateStream(pName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pRaw), S_OK);
    CComPtr<IStream> p;
    p.Attach(pRaw);
    ULONG n = 0;
    ASSERT_EQ(p->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n), S_OK);
}

std::string ReadStream(IStorage* pStorage, const char16_t* pName)
{
    IStream* pRaw = nullptr;
    if (FAILED(pStorage->OpenStream(pName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRaw)))
        return "<missing>";
    CComPtr<IStream> p;
    p.Attach(pRaw);
    STATSTG stat;
    EXPECT_EQ(p->Stat(&stat, STATFLAG_NONAME), S_OK);
    std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    ULONG n = 0;
    if (!bytes.empty()) {
        EXPECT_EQ(p->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &n), S_OK);
    }
    EXPECT_EQ(n, bytes.size());
    return bytes;
}

std::string Pattern(std::size_t n)
{
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

class EncryptedStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCipherhostClasses();
        m_Folder = testsupport::MakeTempFolder("encstg");
        m_Path = m_Folder + "/work.wd3";
    }
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
};

struct LengthRow {
    const char* name;
    std::size_t size;
};

class EncryptedStreamLength : public EncryptedStorage, public ::testing::WithParamInterface<LengthRow> {};

TEST_P(EncryptedStreamLength, IsStoredInWholeBlocksAndReadBackExactly)
{
    const std::string content = Pattern(GetParam().size);
    {
        CComPtr<IStorage> pRaw = CreateFile(m_Path);
        CComPtr<IStorage> pFile = Wrap(pRaw);
        ASSERT_TRUE(CQBXEncryptedStorage().CreateMarker(pFile, kPassword));
        WriteStream(pFile, u"root", content);
        IStorage* pRawSub = nullptr;
        ASSERT_EQ(pFile->CreateStorage(u"Attachments", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                       &pRawSub),
                  S_OK);
        CComPtr<IStorage> pSub;
        pSub.Attach(pRawSub);
        WriteStream(pSub, u"inner", content + "!");
        pSub.Release();
        ASSERT_EQ(pFile->Commit(STGC_DEFAULT), S_OK);
    }
    const std::size_t padded = (content.size() + 7) / 8 * 8;
    const std::string stored = testsupport::ReadRawStream(m_Path, "root");
    ASSERT_EQ(stored.size(), padded);
    if (!content.empty()) {
        EXPECT_NE(stored, content + std::string(padded - content.size(), '\0'));
    }

    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    CComPtr<IStorage> pFile = Wrap(pRaw);
    EXPECT_EQ(ReadStream(pFile, u"root"), content);
    IStorage* pRawSub = nullptr;
    ASSERT_EQ(pFile->OpenStorage(u"Attachments", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &pRawSub),
              S_OK);
    CComPtr<IStorage> pSub;
    pSub.Attach(pRawSub);
    EXPECT_EQ(ReadStream(pSub, u"inner"), content + "!");
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncryptedStreamLength,
                         ::testing::Values(LengthRow {"Empty", 0}, LengthRow {"OneByte", 1},
                                           LengthRow {"SevenBytes", 7}, LengthRow {"OneBlock", 8},
                                           LengthRow {"ThirteenBytes", 13}, LengthRow {"TwoBlocks", 16},
                                           LengthRow {"BeyondACopyChunk", 10241}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncryptedStorage, AReaderWithoutTheTableOfLengthsSeesTheZeroBytesTheCipherAdded)
{
    {
        CComPtr<IStorage> pRaw = CreateFile(m_Path);
        CComPtr<IStorage> pFile = Wrap(pRaw);
        WriteStream(pFile, u"thirteen", Pattern(13));
        ASSERT_EQ(pFile->Commit(STGC_DEFAULT), S_OK);
    }
    // The table goes: the stream reads as the cipher left it.
    {
        CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
        ASSERT_EQ(pRaw->DestroyElement(CQBXEncryptedStorage::kLengthsStream), S_OK);
        ASSERT_EQ(pRaw->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    CComPtr<IStorage> pFile = Wrap(pRaw);
    EXPECT_EQ(ReadStream(pFile, u"thirteen"), Pattern(13) + std::string(3, '\0'));
}

TEST_F(EncryptedStorage, RenamedAndDestroyedStreamsKeepTheTableOfLengthsRight)
{
    {
        CComPtr<IStorage> pRaw = CreateFile(m_Path);
        CComPtr<IStorage> pFile = Wrap(pRaw);
        WriteStream(pFile, u"a", Pattern(5));
        WriteStream(pFile, u"b", Pattern(11));
        ASSERT_EQ(pFile->Commit(STGC_DEFAULT), S_OK);
        ASSERT_EQ(pFile->RenameElement(u"a", u"c"), S_OK);
        ASSERT_EQ(pFile->DestroyElement(u"b"), S_OK);
        // A new stream of the destroyed one's name is as long as written.
        WriteStream(pFile, u"b", Pattern(16));
        ASSERT_EQ(pFile->Commit(STGC_DEFAULT), S_OK);
    }
    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    CComPtr<IStorage> pFile = Wrap(pRaw);
    EXPECT_EQ(ReadStream(pFile, u"c"), Pattern(5));
    EXPECT_EQ(ReadStream(pFile, u"a"), "<missing>");
    EXPECT_EQ(ReadStream(pFile, u"b"), Pattern(16));
}

TEST_F(EncryptedStorage, AStreamReleasedWithoutCommitIsStillEnciphered)
{
    CComPtr<IStorage> pRaw = CreateFile(m_Path);
    CComPtr<IStorage> pFile = Wrap(pRaw);
    WriteStream(pFile, u"plain", "never committed");   // released at once
    ASSERT_EQ(pRaw->Commit(STGC_DEFAULT), S_OK);
    pFile.Release();
    pRaw.Release();
    const std::string stored = testsupport::ReadRawStream(m_Path, "plain");
    EXPECT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored.find("never"), std::string::npos);
    CComPtr<IStorage> pAgain = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_EXCLUSIVE);
    EXPECT_EQ(ReadStream(Wrap(pAgain), u"plain").substr(0, 15), "never committed");
}

TEST_F(EncryptedStorage, APasswordMatchesInItsOwnCaseOrOnlyWithTheUpperCaseAnswer)
{
    {
        CComPtr<IStorage> pRaw = CreateFile(m_Path);
        ASSERT_TRUE(CQBXEncryptedStorage().CreateMarker(pRaw, "HARBOUR"));
        ASSERT_EQ(pRaw->Commit(STGC_DEFAULT), S_OK);
    }
    CQBXEncryptedStorage cipher;
    bool bUpper = true;
    EXPECT_TRUE(cipher.IsPasswordValid(m_Path, "HARBOUR", &bUpper));
    EXPECT_FALSE(bUpper);
    EXPECT_TRUE(cipher.IsPasswordValid(m_Path, "harbour", &bUpper));
    EXPECT_TRUE(bUpper);
    EXPECT_FALSE(cipher.IsPasswordValid(m_Path, "harbour", nullptr));
    EXPECT_FALSE(cipher.IsPasswordValid(m_Path, "harbor", &bUpper));
    EXPECT_FALSE(bUpper);
    EXPECT_FALSE(cipher.IsPasswordValid(m_Path, "", &bUpper));
    EXPECT_TRUE(CQBXEncryptedStorage::IsFileEncrypted(m_Path));
}

TEST_F(EncryptedStorage, ABackupTakesTheFirstFreeNumberAndNeverReplacesOne)
{
    testsupport::WriteFile(m_Path, "the data file");
    testsupport::WriteFile(m_Path + ".0.bak", "an older backup");
    std::string backup;
    ASSERT_TRUE(CQBXEncryptedStorage::CreateBackup(m_Path, backup));
    EXPECT_EQ(backup, m_Path + ".1.bak");
    EXPECT_EQ(testsupport::ReadFile(backup), "the data file");
    EXPECT_EQ(testsupport::ReadFile(m_Path + ".0.bak"), "an older backup");
    EXPECT_FALSE(CQBXEncryptedStorage::CreateBackup(m_Folder + "/missing.wd3", backup));
}

TEST_F(EncryptedStorage, DecipheringWithAWrongPasswordWritesNothing)
{
    {
        CComPtr<IStorage> pRaw = CreateFile(m_Path);
        WriteStream(pRaw, u"MAIN", Pattern(21));
        ASSERT_EQ(pRaw->Commit(STGC_DEFAULT), S_OK);
    }
    CQBXEncryptedStorage cipher;
    ASSERT_TRUE(cipher.ProcessFile(m_Path, kPassword, true, true));
    const std::string before = testsupport::ReadFile(m_Path);
    const auto names = testsupport::ListFolder(m_Folder);
    std::string why;
    EXPECT_FALSE(cipher.ProcessFile(m_Path, "another", false, true, &why));
    EXPECT_EQ(why, "Password is not valid.");
    EXPECT_FALSE(cipher.ProcessFile(m_Path, kPassword, true, true, &why));   // encrypted already
    EXPECT_EQ(testsupport::ReadFile(m_Path), before);
    EXPECT_EQ(testsupport::ListFolder(m_Folder), names);
    ASSERT_TRUE(cipher.ProcessFile(m_Path, kPassword, false, true));
    EXPECT_EQ(testsupport::ReadRawStream(m_Path, "MAIN"), Pattern(21));
    EXPECT_FALSE(CQBXEncryptedStorage::IsFileEncrypted(m_Path));
}

}  // namespace
