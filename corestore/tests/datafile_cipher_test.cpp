// The current scheme of encrypted data files against the legacy one: a file
// encrypted now opens with its password only (every letter, its case and
// every byte count), any byte changed anywhere is told as damage, a marker
// of a newer scheme is told as such; files of the legacy scheme still open,
// and the legacy scheme refuses a password its code page cannot hold.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/QBXStorage.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/RawStreams.h"
#include "plaintools/ProgramFolders.h"
#include "platform/ui/prompt.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testsupport::ReadFile;

// Encrypts a small clear data file in place, then alters its raw streams, tries other passwords or
// saves it again, and looks at what a reopening gives. SetUp writes the file afresh for each test,
// and OpenWith reduces an attempt to one string, the outline or the failure's text, with the kind
// of failure handed back separately. Tests that alter bytes keep the file's earlier content,
// either to restore it or to prove that a refusal changed nothing. Raw storage handles are
// released before the file is read or opened again.
constexpr char kPassword[] = "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C \xE5\xAF\x86";
// The first word is what the tests search for in the raw bytes, to tell clear text from
// enciphered.
constexpr char kWords[] = "Harbour light at dawn";
// The outline of the file SetUp writes: its two captions joined by a comma. Tests that save
// another topic append ",More".
const std::string kOutline = std::string(kWords) + ",Second";

// The names of the root's streams and storages.
std::vector<std::string> RootNames(const std::string& path)
{
    // Streams and storages come back mixed, so a caller that wants streams only has to sort them
    // out itself.
    std::vector<std::string> names;
    CComPtr<IStorage> p = testsupport::OpenRaw(path, STGM_READ | STGM_SHARE_DENY_WRITE);
    for (CStorageElementItr it(p); it.IsValid(); it.Next())
        names.push_back(it.GetName());
    return names;
}

class DataFileCipher : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCipherhostClasses();
        CDataFileDocument doc;
        testsupport::AddTopic(doc, nullptr, kWords);
        testsupport::AddTopic(doc, nullptr, "Second");
        // The document is local, so it is gone before the test body works on the file. A fatal
        // failure here makes GoogleTest skip that body.
        ASSERT_EQ(doc.Create(m_Path), S_OK);
    }
    bool Encrypt(const std::string& password, EEncryptionScheme eScheme = EEncryptionScheme::Sealed,
                 std::string* pWhy = nullptr)
    {
        // The first flag chooses the direction: true enciphers, as here, and the tests pass false
        // to decipher.
        return CQBXEncryptedStorage().ProcessFile(m_Path, password, true, true, pWhy, eScheme);
    }
    // Opens the file with the password; its outline, or the failure.
    std::string OpenWith(const std::string& password, CSaveLoad::Failure* pFailure = nullptr)
    {
        // The password is set before Open because the refused questions leave no later chance to
        // supply it.
        CDataFileDocument doc(nullptr, CDataFileDocument::Access::Inspect, CDataFileDocument::Reports::ToCaller);
        doc.GetFileItem()->SetPassword(password);
        // Refused questions: the password is the one given, and the failure
        // is kept, not asked about.
        const bool bOpen = doc.Open(m_Path, CDataFileDocument::Questions::Refuse);
        // Written after success as well, so a value left from an earlier call never survives into
        // the caller's next check.
        if (pFailure)
            *pFailure = doc.GetFailure();
        // The angle bracket keeps a failure's text from ever equalling the expected outline.
        if (!bOpen)
            return "<" + doc.GetFailureText() + ">";
        return testsupport::Outline(doc);
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path = testsupport::MakeTempFolder("cipher") + "/work.wd3";
};

TEST_F(DataFileCipher, TheCurrentSchemeRoundTripsAndHidesTheWords)
{
    ASSERT_TRUE(Encrypt(kPassword));
    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_WRITE);
    EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(pRaw), EMarker::Sealed);
    // Lets go of the storage before the file is read and opened again below.
    pRaw.Release();
    EXPECT_EQ(ReadFile(m_Path).find("Harbour"), std::string::npos);
    EXPECT_EQ(OpenWith(kPassword), kOutline);

    std::string why;
    // The way back: deciphering with the right password must leave a file that opens without it.
    ASSERT_TRUE(CQBXEncryptedStorage().ProcessFile(m_Path, kPassword, false, true, &why)) << why;
    EXPECT_EQ(OpenWith(""), kOutline);
}

// Every byte of every stream of the encrypted file, one at a time in a few
// places: the open fails, and says damage (or, in the marker, that the
// password does not open it).
TEST_F(DataFileCipher, AFlippedByteAnywhereIsTold)
{
    ASSERT_TRUE(Encrypt(kPassword));
    // Taken after encrypting, so each round can start again from the same intact enciphered file.
    const std::string original = ReadFile(m_Path);
    int nTried = 0;
    for (const std::string& name : RootNames(m_Path)) {
        const std::string bytes = testsupport::ReadRawStream(m_Path, name);
        // A storage reads as "<missing>". An empty stream has no byte to flip, and size() - 1
        // would wrap round to a huge index.
        if (bytes == "<missing>" || bytes.empty())
            continue;   // a storage
        // First, middle and last byte: 0, 28 and 55 for the 56 bytes of the marker. A stream of
        // one byte is simply tried three times.
        for (std::size_t at : {std::size_t {0}, bytes.size() / 2, bytes.size() - 1}) {
            std::string changed = bytes;
            // Flipping the lowest bit always yields a different byte, whatever was there; 0x41
            // becomes 0x40.
            changed[at] = static_cast<char>(changed[at] ^ 0x01);
            testsupport::WriteRawStream(m_Path, name, changed);
            CSaveLoad::Failure eFailure = CSaveLoad::Failure::None;
            const std::string result = OpenWith(kPassword, &eFailure);
            EXPECT_NE(result, kOutline) << name << " at " << at;
            // This is the marker's stream. The three places tried miss its byte 4, the one a later
            // test changes to get the answer of a newer scheme, so that answer is not accepted
            // here.
            if (name == "3899E6F2D6A74A10AD05A19DE6E9ED")
                EXPECT_TRUE(eFailure == CSaveLoad::Failure::Encrypted || eFailure == CSaveLoad::Failure::Damaged)
                    << name << " at " << at << ": " << result;
            else
                EXPECT_EQ(eFailure, CSaveLoad::Failure::Damaged) << name << " at " << at << ": " << result;
            // Restores the whole file, so that each failure comes from one flipped byte and not
            // from those before it.
            testsupport::WriteFile(m_Path, original);
            ++nTried;
        }
    }
    // Three streams at three places each are the least expected. The count fails the test if the
    // loop skipped everything.
    EXPECT_GE(nTried, 9);
    // Shows that the restored file still opens, so the failures above came from the flipped bytes.
    EXPECT_EQ(OpenWith(kPassword), kOutline);
}

TEST_F(DataFileCipher, AStreamDroppedOrAddedIsTold)
{
    ASSERT_TRUE(Encrypt(kPassword));
    const std::string original = ReadFile(m_Path);
    // The added stream leaves the existing ones as they were, so the damage reported must come
    // from noticing a stream that does not belong.
    testsupport::WriteRawStream(m_Path, "Stranger", "put in by someone");
    CSaveLoad::Failure eFailure = CSaveLoad::Failure::None;
    OpenWith(kPassword, &eFailure);
    EXPECT_EQ(eFailure, CSaveLoad::Failure::Damaged);

    testsupport::WriteFile(m_Path, original);
    {
        // In transacted mode the removal reaches the file only with Commit, and the block closes
        // the exclusive handle before the file is opened again.
        CComPtr<IStorage> p = testsupport::OpenRaw(m_Path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED);
        ASSERT_EQ(p->DestroyElement(u"MAIN"), S_OK);
        ASSERT_EQ(p->Commit(STGC_DEFAULT), S_OK);
    }
    // OpenWith overwrites eFailure, so the Damaged from the first half cannot satisfy this check.
    OpenWith(kPassword, &eFailure);
    EXPECT_EQ(eFailure, CSaveLoad::Failure::Damaged);
}

// A file is encrypted with `right` and then attempted with `tried`; the two must differ, or the
// test would expect a valid password to fail.
struct WrongPassword {
    const char* name;
    std::string right;
    std::string tried;
};

// WithParamInterface adds the rows to the existing fixture. TestWithParam would bring in a second
// ::testing::Test base.
class DataFileCipherWrongPassword : public DataFileCipher, public ::testing::WithParamInterface<WrongPassword> {};

// A wrong password opens nothing, and deciphering with it changes nothing.
TEST_P(DataFileCipherWrongPassword, IsRefusedAndChangesNothing)
{
    ASSERT_TRUE(Encrypt(GetParam().right));
    // Compared after both the failed open and the failed deciphering, so neither may write to the
    // file.
    const std::string before = ReadFile(m_Path);
    CSaveLoad::Failure eFailure = CSaveLoad::Failure::None;
    EXPECT_NE(OpenWith(GetParam().tried, &eFailure), kOutline);
    EXPECT_EQ(eFailure, CSaveLoad::Failure::Encrypted);
    EXPECT_FALSE(CQBXEncryptedStorage().ProcessFile(m_Path, GetParam().tried, false, true));
    EXPECT_EQ(ReadFile(m_Path), before);
    // Rules out that the refusals came from a file that no password opens.
    EXPECT_EQ(OpenWith(GetParam().right), kOutline);
}

// The near misses differ late: the Cyrillic pair in its last byte, the CJK pair after four equal
// bytes. The last row shares 21 bytes and differs in the remaining 19, so a scheme that looked at
// no more than the first 21 would accept the wrong password.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataFileCipherWrongPassword,
    ::testing::Values(
        WrongPassword {"OneLetter", "harbour light", "harbour lighs"},
        WrongPassword {"LetterCase", "harbour light", "HARBOUR LIGHT"},
        WrongPassword {"Cyrillic", "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",
                       "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8F"},
        WrongPassword {"CJK", "\xE5\xAF\x86\xE7\xA0\x81", "\xE5\xAF\x86\xE7\xA2\xBC"},
        WrongPassword {"FortyBytesDifferingAfterTheTwentyFirst", std::string(21, 'k') + std::string(19, 'a'),
                       std::string(21, 'k') + std::string(19, 'b')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileCipher, ALegacyFileStillOpensAndItsSchemeStaysThroughASave)
{
    ASSERT_TRUE(Encrypt("harbour light", EEncryptionScheme::Legacy));
    {
        CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_WRITE);
        EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(pRaw), EMarker::Legacy);
    }
    EXPECT_EQ(OpenWith("harbour light"), kOutline);
    {
        CDataFileDocument doc;
        doc.GetFileItem()->SetPassword("harbour light");
        ASSERT_TRUE(doc.Open(m_Path));
        testsupport::AddTopic(doc, nullptr, "More");
        // Save is given no scheme, so the marker read below shows which one the document kept from
        // opening.
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_WRITE);
    EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(pRaw), EMarker::Legacy);
    pRaw.Release();
    EXPECT_EQ(OpenWith("harbour light"), kOutline + ",More");
}

TEST_F(DataFileCipher, TheLegacySchemeRefusesAPasswordItsCodePageLacks)
{
    // The refusal has to come before anything is written, and comparing the bytes afterwards
    // proves it.
    const std::string before = ReadFile(m_Path);
    std::string why;
    EXPECT_FALSE(Encrypt("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", EEncryptionScheme::Legacy, &why));
    EXPECT_NE(why.find("legacy"), std::string::npos) << why;
    EXPECT_EQ(ReadFile(m_Path), before);
    // A file an older version locked with the folded form opens with that
    // form only, never with the letters that were folded.
    ASSERT_TRUE(Encrypt("??????", EEncryptionScheme::Legacy));
    // One question mark for each of the six two-byte letters of the password refused above.
    EXPECT_EQ(OpenWith("??????"), kOutline);
    CSaveLoad::Failure eFailure = CSaveLoad::Failure::None;
    // The letters must not be folded on opening either, else they would turn into the six question
    // marks and unlock the file.
    EXPECT_NE(OpenWith("\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", &eFailure), kOutline);
    EXPECT_EQ(eFailure, CSaveLoad::Failure::Encrypted);
}

TEST_F(DataFileCipher, AMarkerOfANewerSchemeIsToldAsSuchNeverAsDamage)
{
    ASSERT_TRUE(Encrypt(kPassword));
    std::string marker = testsupport::ReadRawStream(m_Path, "3899E6F2D6A74A10AD05A19DE6E9ED");
    // Makes sure that the stream was found and that index 4 lies inside it.
    ASSERT_EQ(marker.size(), 56u);
    marker[4] = 3;
    testsupport::WriteRawStream(m_Path, "3899E6F2D6A74A10AD05A19DE6E9ED", marker);
    CSaveLoad::Failure eFailure = CSaveLoad::Failure::None;
    const std::string result = OpenWith(kPassword, &eFailure);
    EXPECT_EQ(eFailure, CSaveLoad::Failure::Newer);
    EXPECT_NE(result.find("encrypted by a newer scheme"), std::string::npos) << result;
    std::string why;
    // The password is right, so only the marker can cause the refusal. Deciphering must give the
    // same reason as opening.
    EXPECT_FALSE(CQBXEncryptedStorage().ProcessFile(m_Path, kPassword, false, true, &why));
    EXPECT_NE(why.find("encrypted by a newer scheme"), std::string::npos) << why;
}

TEST_F(DataFileCipher, ASavedFileKeepsTheCurrentSchemeAndItsPassword)
{
    ASSERT_TRUE(Encrypt(kPassword));
    {
        CDataFileDocument doc;
        doc.GetFileItem()->SetPassword(kPassword);
        ASSERT_TRUE(doc.Open(m_Path));
        testsupport::AddTopic(doc, nullptr, "More");
        ASSERT_EQ(doc.Save(), S_OK);
    }
    CComPtr<IStorage> pRaw = testsupport::OpenRaw(m_Path, STGM_READ | STGM_SHARE_DENY_WRITE);
    EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(pRaw), EMarker::Sealed);
    pRaw.Release();
    // The save rewrote the content with another topic, and the words must not have reached the
    // file in clear on the way.
    EXPECT_EQ(ReadFile(m_Path).find("Harbour"), std::string::npos);
    EXPECT_EQ(OpenWith(kPassword), kOutline + ",More");
}

// The copies kept of a file would give its words away: the ".bak" and a
// series backup are encrypted too; a copy that is no data file is removed
// when the user says so, else kept and named as clear.
TEST_F(DataFileCipher, EncryptingHandlesTheBackupsAndCopies)
{
    testsupport::CFakeOptions options;
    const std::string series = testsupport::MakeTempFolder("series");
    options.SetText("SavingGroup", "SeriesBackupPath", series);
    options.SetNumber("SavingGroup", "NumberOfBaks", 2);
    // The name comes from the backup manager itself, so the copy lies where the options set above
    // lead.
    const std::string seriesCopy = CSecBackupManager::GetBackupName(series, m_Path, 1);
    std::filesystem::create_directories(std::filesystem::path(seriesCopy).parent_path());
    // Copied before the file is encrypted, so both start as clear data files holding the words.
    for (const std::string& copy : {m_Path + ".bak", seriesCopy})
        testsupport::WriteFile(copy, ReadFile(m_Path));
    testsupport::WriteFile(m_Path + ".copy", std::string("no compound file, but ") + kWords);
    testsupport::WriteFile(m_Path + ".copy1", std::string("no compound file either, but ") + kWords);
    ASSERT_TRUE(Encrypt(kPassword));
    // The answers are used in order: yes removes ".copy", no keeps ".copy1".
    m_Prompt.QueueAnswer(IDYES);
    m_Prompt.QueueAnswer(IDNO);
    const CEncryptedCopies copies =
        CQBXEncryptedStorage::ProtectCopies(m_Path, kPassword, EEncryptionScheme::Sealed, &options);
    // The vectors are compared whole, so the order counts too, the ".bak" before the series
    // backup.
    EXPECT_EQ(copies.encrypted, (std::vector<std::string> {m_Path + ".bak", seriesCopy}));
    EXPECT_EQ(copies.removed, std::vector<std::string> {m_Path + ".copy"});
    // front() on an empty vector is undefined, hence the fatal check. Only the first entry is
    // compared, which leaves room for further lines after it.
    ASSERT_FALSE(copies.clear.empty());
    EXPECT_EQ(copies.clear.front(), m_Path + ".copy1");
    for (const std::string& copy : {m_Path + ".bak", seriesCopy}) {
        EXPECT_EQ(ReadFile(copy).find("Harbour"), std::string::npos) << copy;
        CComPtr<IStorage> pRaw = testsupport::OpenRaw(copy, STGM_READ | STGM_SHARE_DENY_WRITE);
        EXPECT_EQ(CQBXEncryptedStorage::ReadMarker(pRaw), EMarker::Sealed) << copy;
    }
    EXPECT_FALSE(testsupport::FileExists(m_Path + ".copy"));
}

// Received mail stays in clear in the e-mail backup: encrypting says so
// once the backup holds a message, and touches none of it.
TEST_F(DataFileCipher, EncryptingNamesTheMailBackupWhenItHoldsMail)
{
    testsupport::CFakeOptions options;
    const std::string mail = GetMailBackupFolder(GetProgramSettingsDirectory());
    ASSERT_FALSE(mail.empty());
    // The folder's path already ends in a separator, as the plain joining here and below requires.
    // A subfolder without a message must not count as mail.
    std::filesystem::create_directories(mail + "Work");
    ASSERT_TRUE(Encrypt(kPassword));
    // Counts the lines that begin with the folder's path and the note on received mail; rfind from
    // position 0 is a test for a prefix.
    const auto named = [&](const CEncryptedCopies& copies) {
        return std::count_if(copies.clear.begin(), copies.clear.end(),
                             [&](const std::string& line) { return line.rfind(mail + " (received mail", 0) == 0; });
    };
    EXPECT_EQ(named(CQBXEncryptedStorage::ProtectCopies(m_Path, kPassword, EEncryptionScheme::Sealed, &options)), 0);
    testsupport::WriteFile(mail + "Work/1.eml", std::string("Subject: Harbour\r\n\r\n") + kWords);
    EXPECT_EQ(named(CQBXEncryptedStorage::ProtectCopies(m_Path, kPassword, EEncryptionScheme::Sealed, &options)), 1);
    EXPECT_NE(ReadFile(mail + "Work/1.eml").find(kWords), std::string::npos);
    // This folder lies under the program's settings, not in a test's temporary folder, so a
    // message left there would spoil the count of zero in a later run.
    std::filesystem::remove_all(mail);
}

}  // namespace
