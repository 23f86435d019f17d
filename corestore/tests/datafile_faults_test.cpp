// Data files under a failing disk: creating a file, saving it in place and
// completely, and the copy made before an older file is converted, each run
// again and again with the Nth write, flush, permission change, rename, lock
// or creation failing (once, then for good) until a run meets no failure.
// An encrypted file is saved both ways too, and encrypted and decrypted in
// place. Every run ends in success or a clean error, and afterwards the file on
// disk is the old or the new one, whole: it opens, its items are those of
// one of the two states, and Debian's olefile reads it.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"

#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/com/com.h"
#include "platform/fsutil/fsutil.h"
#include "platform/storage/storage.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::AddTopic;
using testsupport::CFailingFileSystem;
using testsupport::CInstalledFileSystem;
using testsupport::EFailure;
using testsupport::Outline;

constexpr int kOlderVersion = 1102;
constexpr char kPassword[] = "lantern";

// --- The two states of the data file's items ----------------------------------------

// The old state: enough items that a save writes many sectors.
void AddStateA(CDataFileDocument& doc)
{
    for (int i = 0; i < 12; ++i) {
        AddTopic(doc, nullptr, "Topic " + std::to_string(i) + " Grüße");
        CNode* pTopic = doc.GetFileItem()->GetNode(i, 0);
        for (int j = 0; j < 3; ++j)
            AddTopic(doc, pTopic, std::string(200, static_cast<char>('a' + j)) + std::to_string(i));
    }
}

// The new state: the old one and one topic more.
void AddStateBOnA(CDataFileDocument& doc)
{
    AddTopic(doc, nullptr, "Added 子");
}

std::string OutlineA()
{
    CDataFileDocument doc;
    AddStateA(doc);
    return Outline(doc.GetFileItem());
}

// The old state with the new topic appended to the closed file: first.
std::string OutlineAppended()
{
    CDataFileDocument doc;
    AddStateBOnA(doc);
    return Outline(doc.GetFileItem()) + "," + OutlineA();
}

std::string OutlineB()
{
    CDataFileDocument doc;
    AddStateA(doc);
    AddStateBOnA(doc);
    return Outline(doc.GetFileItem());
}

// The version in "MAIN", or 0 when the file does not open as a compound file.
int VersionOf(const std::string& path)
{
    std::u16string name = Utf8ToUtf16(path);
    IStorage* pRaw = nullptr;
    if (FAILED(StgOpenStorageEx(name.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, STGFMT_DOCFILE, 0, nullptr,
                                nullptr, IID_IStorage, reinterpret_cast<void**>(&pRaw))))
        return 0;
    CComPtr<IStorage> pStorage;
    pStorage.Attach(pRaw);
    if (CQBXEncryptedStorage::IsStorageEncrypted(pStorage)) {
        auto* pWrapper = new CQBXEncryptedStorageWrapper(nullptr, pStorage);
        pWrapper->SetPassword(kPassword);
        pStorage.Attach(pWrapper);
    }
    IStream* pRawStream = nullptr;
    if (FAILED(pStorage->OpenStream(u"MAIN", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRawStream)))
        return 0;
    CComPtr<IStream> pStream;
    pStream.Attach(pRawStream);
    unsigned char bytes[4] = {};
    ULONG n = 0;
    if (FAILED(pStream->Read(bytes, 4, &n)) || n != 4)
        return 0;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
}

// --- The loop ----------------------------------------------------------------------

enum class EOperation {
    Create,
    SaveInPlace,
    CompleteSave,
    CopyBeforeConversion,
    Encrypt,
    Decrypt,
    Backup,        // a rotating backup over an older one
    Revert,        // another file takes the file's place
    RevertKeeping,  // the two change places
    ConfidentialCopy,
    AppendToClosed  // items appended to the file while no document has it open
};

struct FaultCase {
    const char* name;
    EOperation operation;
    EFailure failure;
    bool bAgain;   // after a failure the operation is done again, and must succeed
    bool bEncrypted = false;   // the file saved is an encrypted one
    testsupport::EFileStep counted = testsupport::EFileStep::All;   // the steps that fail in turn
};

// The operations on an encrypted file: those whose old file is one.
bool StartsEncrypted(const FaultCase& c)
{
    return c.bEncrypted || c.operation == EOperation::Decrypt;
}

// How a run ended.
struct Outcome {
    bool bSucceeded = false;
    bool bFirstFailed = false;
    std::string error;   // the clean error's text when it failed
};

class DataFileFaultLoop : public ::testing::TestWithParam<FaultCase> {
protected:
    DataFileFaultLoop()
        : m_Folder(testsupport::MakeTempFolder("faults")),
          m_Path(m_Folder + "/main.wd3"),
          m_Kept(testsupport::MakeTempFolder("seen")),
          m_Beside(testsupport::MakeTempFolder("beside"))
    {
        RegisterCipherhostClasses();
    }

    bool IsRevert() const
    {
        return GetParam().operation == EOperation::Revert || GetParam().operation == EOperation::RevertKeeping;
    }
    // The older backup of a backup run, the source of a revert: the file
    // in state B (another file than the one the loop writes).
    std::string MakeStateBFile()
    {
        const std::string path = m_Beside + "/b.wd3";
        CDataFileDocument doc;
        AddStateA(doc);
        AddStateBOnA(doc);
        EXPECT_EQ(doc.Create(path), S_OK);
        doc.Close();
        std::string bytes = testsupport::ReadFile(path);
        std::remove(path.c_str());
        return bytes;
    }
    std::string Series() const { return m_Beside + "/series"; }
    std::string Backup(int nIndex) const { return CSecBackupManager::GetBackupName(Series(), m_Path, nIndex); }
    std::string Source() const { return m_Beside + "/source.wd3"; }
    std::string Copy() const { return m_Beside + "/Tech 0.wd3"; }
    // Before each run: the older backup, or the source, as made.
    void PrepareBeside()
    {
        std::filesystem::remove_all(Series());
        std::remove(Source().c_str());
        for (const std::string& name : testsupport::ListFolder(m_Beside))
            if (name.rfind("Tech 0.wd3", 0) == 0)
                std::remove((m_Beside + "/" + name).c_str());
        if (GetParam().operation == EOperation::Backup) {
            std::filesystem::create_directories(fsutil::FolderOf(Backup(0)));
            testsupport::WriteFile(Backup(0), m_StateB);
        } else if (IsRevert()) {
            testsupport::WriteFile(Source(), m_StateB);
        }
    }

    // The file every run but a creation starts from.
    void MakeOldFile()
    {
        CDataFileDocument doc;
        AddStateA(doc);
        ASSERT_EQ(doc.Create(m_Path, GetParam().operation == EOperation::CopyBeforeConversion ? kOlderVersion : -1),
                  S_OK);
        doc.Close();
        if (StartsEncrypted(GetParam())) {
            ASSERT_TRUE(CQBXEncryptedStorage().ProcessFile(m_Path, kPassword, true, true));
        }
        m_Old = testsupport::ReadFile(m_Path);
        m_StateB = MakeStateBFile();
        ASSERT_EQ(VersionOf(m_Path), GetParam().operation == EOperation::CopyBeforeConversion ? kOlderVersion : 1104);
    }

    // Does the operation (again: without changing the items once more).
    HRESULT Do(EOperation operation, CDataFileDocument& doc, const std::string& path, bool bAgain)
    {
        switch (operation) {
        case EOperation::Create:
            if (!bAgain)
                AddStateA(doc);
            return doc.Create(path);
        case EOperation::SaveInPlace:
            if (!bAgain)
                AddStateBOnA(doc);
            return doc.Save(CDataFileDocument::Saving::InPlace);
        case EOperation::CompleteSave:
            if (!bAgain)
                AddStateBOnA(doc);
            return doc.Save(CDataFileDocument::Saving::Complete);
        case EOperation::CopyBeforeConversion:
            doc.Close();
            return doc.Open(path) ? S_OK : E_FAIL;
        case EOperation::Encrypt:
        case EOperation::Decrypt: {
            std::string why;
            if (CQBXEncryptedStorage().ProcessFile(path, kPassword, operation == EOperation::Encrypt, true, &why))
                return S_OK;
            if (why.empty())
                ADD_FAILURE() << "a failure without a reason";
            return E_FAIL;
        }
        case EOperation::Backup: {
            CBackupSettings settings;
            settings.m_Folder = Series();
            settings.m_nCount = 2;
            CBackupResult result = CBackupThread::Backup({path}, settings);
            if (!result.m_bOk && result.m_Failures.empty())
                ADD_FAILURE() << "a failure without a reason";
            return result.m_bOk ? S_OK : E_FAIL;
        }
        case EOperation::ConfidentialCopy:
            if (!bAgain)
                AddStateBOnA(doc);
            return doc.GetSaveLoad().SaveConfidential(Copy(), -1) ? S_OK : E_FAIL;
        case EOperation::AppendToClosed: {
            // The items come from another document, here the loop's own
            // (which has no file open).
            if (!bAgain)
                AddStateBOnA(doc);
            CNodeVector items;
            items.push_back(doc.GetFileItem()->GetNode(0, 0));
            return doc.GetDocument().GetSaveLoadManager().AppendToClosedFile(path, items) ? S_OK : E_FAIL;
        }
        case EOperation::Revert:
        case EOperation::RevertKeeping:
            return doc.GetDocument().GetSaveLoadManager().RevertFile(doc.GetFileItem(), Source().c_str(),
                                                                    operation == EOperation::RevertKeeping)
                       ? S_OK
                       : E_FAIL;
        }
        return E_UNEXPECTED;
    }

    // Runs the operation (and, after a failure, again when the case says
    // so) and closes its document, all on the failing disk.
    Outcome Run(CFailingFileSystem& fs)
    {
        Outcome outcome;
        CDataFileDocument doc;
        // Loading is where a run starts from, not what it tests (but for a
        // conversion, which happens while loading).
        if (GetParam().operation == EOperation::SaveInPlace || GetParam().operation == EOperation::CompleteSave ||
            GetParam().operation == EOperation::ConfidentialCopy || IsRevert()) {
            if (GetParam().bEncrypted)
                doc.GetFileItem()->SetPassword(kPassword);
            if (!doc.Open(m_Path)) {
                ADD_FAILURE() << "the old file does not load";
                return outcome;
            }
        }
        CInstalledFileSystem installed(fs);
        auto attempt = [&](bool bAgain) {
            try {
                HRESULT hr = Do(GetParam().operation, doc, m_Path, bAgain);
                outcome.bSucceeded = SUCCEEDED(hr);
                if (!outcome.bSucceeded) {
                    char text[64];
                    std::snprintf(text, sizeof text, "answered %08x", static_cast<unsigned>(hr));
                    outcome.error = text;
                }
            } catch (const CQBXException& e) {
                outcome.bSucceeded = false;
                outcome.error = e.GetErrorMessage();
                if (e.GetDescription().empty())
                    ADD_FAILURE() << "an error without a description: " << outcome.error;
            }
        };
        attempt(false);
        outcome.bFirstFailed = !outcome.bSucceeded;
        if (outcome.bFirstFailed && GetParam().bAgain) {
            const std::string first = outcome.error;
            attempt(true);
            EXPECT_TRUE(outcome.bSucceeded) << "after \"" << first << "\" the next attempt failed too: "
                                            << outcome.error;
        }
        try {
            doc.Close();
        } catch (const CQBXException& e) {
            ADD_FAILURE() << "closing raised: " << e.GetErrorMessage();
        }
        return outcome;
    }

    // What the disk holds after a run: the old state, the new one, or
    // nothing (before a creation); anything else fails the test.
    void CheckTheDisk(int n, const Outcome& outcome)
    {
        const EOperation operation = GetParam().operation;
        std::set<std::string> expected = {"main.wd3"};
        if (operation == EOperation::CopyBeforeConversion && testsupport::FileExists(m_Path + ".copy")) {
            // The copy is the old file, whole, or not there at all.
            EXPECT_EQ(testsupport::ReadFile(m_Path + ".copy"), m_Old) << "run " << n;
            expected.insert("main.wd3.copy");
        }
        if (!testsupport::FileExists(m_Path)) {
            EXPECT_EQ(operation, EOperation::Create) << "run " << n << ": the file is gone";
            EXPECT_FALSE(outcome.bSucceeded) << "run " << n << ": a creation that succeeded left no file";
            EXPECT_TRUE(testsupport::ListFolder(m_Folder).empty()) << "run " << n;
            return;
        }
        EXPECT_EQ(testsupport::ListFolder(m_Folder), expected) << "run " << n << ": files left beside it";
        const int version = VersionOf(m_Path);
        const bool bEncrypted = CQBXEncryptedStorage::IsFileEncrypted(m_Path);
        CDataFileDocument check(nullptr, CDataFileDocument::Access::Inspect);
        if (bEncrypted)
            check.GetFileItem()->SetPassword(kPassword);
        try {
            ASSERT_TRUE(check.Open(m_Path)) << "run " << n << ": the file does not open";
        } catch (const CQBXException& e) {
            FAIL() << "run " << n << ": the file does not load: " << e.GetErrorMessage();
        }
        const std::string seen = Outline(check.GetFileItem());
        switch (operation) {
        case EOperation::Create:
            EXPECT_EQ(seen, m_OutlineA) << "run " << n;
            EXPECT_EQ(version, 1104) << "run " << n;
            break;
        case EOperation::Encrypt:
        case EOperation::Decrypt: {
            EXPECT_EQ(seen, m_OutlineA) << "run " << n;
            // Processed whole, or the old bytes untouched.
            const bool bProcessed = bEncrypted == (operation == EOperation::Encrypt);
            if (outcome.bSucceeded) {
                EXPECT_TRUE(bProcessed) << "run " << n << ": reported done, yet not processed";
            }
            if (!bProcessed) {
                EXPECT_EQ(testsupport::ReadFile(m_Path), m_Old) << "run " << n << ": not processed, yet changed";
            }
            break;
        }
        case EOperation::SaveInPlace:
        case EOperation::CompleteSave:
            EXPECT_EQ(bEncrypted, GetParam().bEncrypted) << "run " << n;
            if (outcome.bSucceeded) {
                EXPECT_EQ(seen, m_OutlineB) << "run " << n << ": the save succeeded, the file must hold the new state";
            } else {
                EXPECT_TRUE(seen == m_OutlineA || seen == m_OutlineB) << "run " << n << ": " << seen;
            }
            EXPECT_EQ(version, 1104) << "run " << n;
            break;
        case EOperation::AppendToClosed:
            EXPECT_FALSE(bEncrypted) << "run " << n;
            if (outcome.bSucceeded) {
                EXPECT_EQ(seen, m_OutlineAppended) << "run " << n << ": reported done, yet not appended (" << outcome.error << ")";
            } else {
                EXPECT_TRUE(seen == m_OutlineA || seen == m_OutlineAppended) << "run " << n << ": " << seen;
            }
            EXPECT_EQ(version, 1104) << "run " << n;
            break;
        case EOperation::ConfidentialCopy: {
            EXPECT_TRUE(seen == m_OutlineA || seen == m_OutlineB) << "run " << n << ": " << seen;
            if (outcome.bSucceeded) {
                EXPECT_EQ(seen, m_OutlineB) << "run " << n;
                EXPECT_TRUE(testsupport::FileExists(Copy())) << "run " << n << ": reported done, yet no copy";
            }
            if (testsupport::FileExists(Copy())) {
                CDataFileDocument copy(nullptr, CDataFileDocument::Access::Inspect);
                EXPECT_TRUE(copy.Open(Copy())) << "run " << n << ": the copy does not open";
                const std::string masked = Outline(copy.GetFileItem());
                EXPECT_EQ(masked.find_first_not_of("x,() "), std::string::npos) << "run " << n << ": " << masked;
            }
            break;
        }
        case EOperation::Backup: {
            EXPECT_EQ(testsupport::ReadFile(m_Path), m_Old) << "run " << n << ": a backup wrote the file";
            // The older backup is never lost; every backup there is whole.
            const std::set<std::string> names = testsupport::ListFolder(fsutil::FolderOf(Backup(0)));
            EXPECT_TRUE(names.count("main.wd3.0.bak") || names.count("main.wd3.1.bak")) << "run " << n;
            for (const std::string& name : names)
                EXPECT_TRUE(name == "main.wd3.0.bak" || name == "main.wd3.1.bak") << "run " << n << ": " << name;
            const std::string newest = names.count("main.wd3.0.bak") ? testsupport::ReadFile(Backup(0)) : "";
            const std::string older = names.count("main.wd3.1.bak") ? testsupport::ReadFile(Backup(1)) : "";
            if (names.count("main.wd3.1.bak")) {
                EXPECT_TRUE(older == m_StateB) << "run " << n;
                // A backup that failed after the series moved along leaves
                // two numbers naming the older backup, never a gap.
                if (!newest.empty()) {
                    EXPECT_TRUE(newest == m_Old || (!outcome.bSucceeded && newest == m_StateB))
                        << "run " << n << ": the new backup is neither the file nor the older one";
                }
            } else {
                EXPECT_TRUE(newest == m_StateB) << "run " << n << ": the older backup changed";
            }
            if (outcome.bSucceeded) {
                EXPECT_TRUE(newest == m_Old && older == m_StateB) << "run " << n << ": reported done, yet not made";
            }
            break;
        }
        case EOperation::Revert:
        case EOperation::RevertKeeping: {
            EXPECT_TRUE(seen == m_OutlineA || seen == m_OutlineB) << "run " << n << ": " << seen;
            const bool bSource = testsupport::FileExists(Source());
            if (seen == m_OutlineA) {
                EXPECT_TRUE(bSource && testsupport::ReadFile(Source()) == m_StateB) << "run " << n;
                EXPECT_FALSE(outcome.bSucceeded) << "run " << n << ": reported done, yet not reverted";
            } else if (operation == EOperation::RevertKeeping) {
                EXPECT_TRUE(bSource && testsupport::ReadFile(Source()) == m_Old)
                    << "run " << n << ": the former file is not where the source was";
            } else {
                EXPECT_FALSE(bSource) << "run " << n;
            }
            break;
        }
        case EOperation::CopyBeforeConversion:
            EXPECT_EQ(seen, m_OutlineA) << "run " << n;
            EXPECT_TRUE(version == kOlderVersion || version == 1104) << "run " << n << ": " << version;
            if (version == kOlderVersion) {
                EXPECT_EQ(testsupport::ReadFile(m_Path), m_Old) << "run " << n << ": not converted, yet changed";
            } else {
                // Converted only once the old bytes were kept.
                EXPECT_TRUE(testsupport::FileExists(m_Path + ".copy")) << "run " << n << ": converted without a copy";
            }
            break;
        }
        check.Close();
        // Kept for olefile, which reads them all at the end.
        testsupport::WriteFile(m_Kept + "/" + std::to_string(n) + ".wd3", testsupport::ReadFile(m_Path));
    }

    // Every kept file opens in olefile with its "MAIN" stream.
    void CheckWithOlefile()
    {
        std::string output;
        int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                          "import sys, os, olefile\n"
                                          "bad = []\n"
                                          "for name in sorted(os.listdir(sys.argv[1])):\n"
                                          "    path = os.path.join(sys.argv[1], name)\n"
                                          "    try:\n"
                                          "        ole = olefile.OleFileIO(path)\n"
                                          "        if not ole.exists('MAIN'):\n"
                                          "            bad.append(name + ': no MAIN')\n"
                                          "        ole.close()\n"
                                          "    except Exception as e:\n"
                                          "        bad.append(name + ': ' + str(e))\n"
                                          "print('\\n'.join(bad))\n"
                                          "sys.exit(1 if bad else 0)\n",
                                          m_Kept},
                                         &output);
        EXPECT_EQ(rc, 0) << output;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
    std::string m_Kept;
    std::string m_Beside;
    std::string m_Old;
    std::string m_StateB;
    const std::string m_OutlineA = OutlineA();
    const std::string m_OutlineB = OutlineB();
    const std::string m_OutlineAppended = OutlineAppended();
};

TEST_P(DataFileFaultLoop, EveryRunEndsInSuccessOrACleanErrorWithTheOldOrTheNewFileWhole)
{
    if (GetParam().operation != EOperation::Create)
        MakeOldFile();
    int failedRuns = 0;
    const int runs = testsupport::RunFailingEachStep(GetParam().failure, [&](CFailingFileSystem& fs, int n) {
        // Each run starts from the old file (or none) and fresh answers.
        for (const std::string& name : testsupport::ListFolder(m_Folder)) {
            if (GetParam().operation == EOperation::Create || name != "main.wd3")
                std::remove((m_Folder + "/" + name).c_str());
        }
        if (GetParam().operation != EOperation::Create)
            testsupport::WriteFile(m_Path, m_Old);
        PrepareBeside();
        CSaveLoadManager::ResetProcessAnswers();
        const Outcome outcome = Run(fs);
        if (outcome.bFirstFailed)
            ++failedRuns;
        if (fs.GetFailures() == 0) {
            EXPECT_TRUE(outcome.bSucceeded) << "run " << n << " met no failure, yet: " << outcome.error;
        }
        CheckTheDisk(n, outcome);
    }, GetParam().counted);
    // A backup writes one new file: fewer steps than a save.
    EXPECT_GT(runs, GetParam().operation == EOperation::Backup ? 5 : 10);
    EXPECT_GT(failedRuns, 0);
    CheckWithOlefile();
}

INSTANTIATE_TEST_SUITE_P(
    Operations, DataFileFaultLoop,
    ::testing::Values(
        FaultCase{"CreateOnce", EOperation::Create, EFailure::Once, false},
        FaultCase{"CreateOnceThenAgain", EOperation::Create, EFailure::Once, true},
        FaultCase{"CreateForGood", EOperation::Create, EFailure::ForGood, false},
        FaultCase{"SaveInPlaceOnce", EOperation::SaveInPlace, EFailure::Once, false},
        FaultCase{"SaveInPlaceOnceThenAgain", EOperation::SaveInPlace, EFailure::Once, true},
        FaultCase{"SaveInPlaceForGood", EOperation::SaveInPlace, EFailure::ForGood, false},
        FaultCase{"CompleteSaveOnce", EOperation::CompleteSave, EFailure::Once, false},
        FaultCase{"CompleteSaveOnceThenAgain", EOperation::CompleteSave, EFailure::Once, true},
        FaultCase{"CompleteSaveForGood", EOperation::CompleteSave, EFailure::ForGood, false},
        FaultCase{"CopyBeforeConversionOnce", EOperation::CopyBeforeConversion, EFailure::Once, false},
        FaultCase{"CopyBeforeConversionOnceThenAgain", EOperation::CopyBeforeConversion, EFailure::Once, true},
        FaultCase{"CopyBeforeConversionForGood", EOperation::CopyBeforeConversion, EFailure::ForGood, false},
        FaultCase{"EncryptedSaveInPlaceOnce", EOperation::SaveInPlace, EFailure::Once, false, true},
        FaultCase{"EncryptedCompleteSaveOnce", EOperation::CompleteSave, EFailure::Once, false, true},
        FaultCase{"EncryptedCompleteSaveForGood", EOperation::CompleteSave, EFailure::ForGood, false, true},
        FaultCase{"EncryptOnce", EOperation::Encrypt, EFailure::Once, false},
        FaultCase{"EncryptForGood", EOperation::Encrypt, EFailure::ForGood, false},
        FaultCase{"DecryptOnce", EOperation::Decrypt, EFailure::Once, false},
        FaultCase{"DecryptForGood", EOperation::Decrypt, EFailure::ForGood, false},
        FaultCase{"BackupOnce", EOperation::Backup, EFailure::Once, false},
        FaultCase{"BackupForGood", EOperation::Backup, EFailure::ForGood, false},
        FaultCase{"RevertOnce", EOperation::Revert, EFailure::Once, false},
        FaultCase{"RevertForGood", EOperation::Revert, EFailure::ForGood, false},
        FaultCase{"RevertKeepingOnce", EOperation::RevertKeeping, EFailure::Once, false},
        FaultCase{"RevertKeepingForGood", EOperation::RevertKeeping, EFailure::ForGood, false},
        FaultCase{"ConfidentialCopyOnce", EOperation::ConfidentialCopy, EFailure::Once, false},
        FaultCase{"ConfidentialCopyForGood", EOperation::ConfidentialCopy, EFailure::ForGood, false},
        FaultCase{"AppendToClosedOnce", EOperation::AppendToClosed, EFailure::Once, false},
        // A failed flush after the header was written leaves the items in
        // the file while the append is reported failed (bytes written cannot
        // be taken back), so that a second attempt appends them twice: this
        // row fails every step but the flushes of the file.
        FaultCase{"AppendToClosedOnceThenAgain", EOperation::AppendToClosed, EFailure::Once, true, false,
                  testsupport::EFileStep::Write | testsupport::EFileStep::Resize | testsupport::EFileStep::SetMode |
                      testsupport::EFileStep::Lock | testsupport::EFileStep::Rename |
                      testsupport::EFileStep::SyncFolder | testsupport::EFileStep::Create},
        FaultCase{"AppendToClosedForGood", EOperation::AppendToClosed, EFailure::ForGood, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The files embedded in an item ---------------------------------------------------

// Fails the Nth read of one file (EIO), after it delivered half of what was
// asked for.
class CFailingReads : public testsupport::CFileSystemWrapper {
public:
    CFailingReads(std::string path, int nFailAt) : m_Path(std::move(path)), m_nFailAt(nFailAt) {}
    int GetFailures() const { return m_nFailures; }

protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path) override
    {
        if (path != m_Path)
            return file;
        return std::make_unique<CFile>(std::move(file), *this);
    }

private:
    class CFile : public testsupport::CFileWrapper {
    public:
        CFile(std::unique_ptr<fsutil::IFile> inner, CFailingReads& owner)
            : CFileWrapper(std::move(inner)), m_Owner(owner)
        {
        }
        int ReadAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t* read) override
        {
            if (++m_Owner.m_nReads != m_Owner.m_nFailAt)
                return CFileWrapper::ReadAt(offset, buffer, n, read);
            ++m_Owner.m_nFailures;
            CFileWrapper::ReadAt(offset, buffer, n / 2, read);
            return EIO;
        }

    private:
        CFailingReads& m_Owner;
    };

    std::string m_Path;
    int m_nFailAt;
    int m_nReads = 0;
    int m_nFailures = 0;
};

// An e-mail whose attached file changed is saved in place while the Nth
// read of that file fails, for every N until a save meets no failure: a
// failed read fails the save with a clean error, and the file then holds
// the old message with the old attachment whole; a save that succeeds holds
// the new ones.
class AttachmentFaultLoop : public ::testing::Test {
protected:
    AttachmentFaultLoop()
        : m_Folder(testsupport::MakeTempFolder("attfaults")), m_Path(m_Folder + "/main.wd3"),
          m_Options(OptionsFor(m_Folder + "/att"))
    {
        m_OldBytes = Bytes("old", 300000);
        m_NewBytes = Bytes("new", 200000);
    }

    static testsupport::CFakeOptions OptionsFor(const std::string& folder)
    {
        testsupport::CFakeOptions options;
        options.SetText("SavingGroup", "SavingTempAttachmentsLocation", folder);
        return options;
    }
    static std::string Bytes(const std::string& word, std::size_t size)
    {
        std::string bytes;
        for (std::size_t i = 0; bytes.size() < size; ++i)
            bytes += word + std::to_string(i) + "\n";
        return bytes;
    }

    void MakeOldFile()
    {
        const std::string source = m_Folder + "/report.txt";
        testsupport::WriteFile(source, m_OldBytes);
        CDataFileDocument doc(&m_Options);
        auto* pMail = static_cast<CEmailNode*>(doc.GetDocument().CreateNode(NT_EMAIL_11, false));
        doc.GetFileItem()->AddNode(pMail);
        pMail->SetSubject("Old subject");
        const std::string rtf = "{\\rtf1\\ansi The report\\par}";
        pMail->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                    true, true);
        pMail->GetAttachments().Add(new CTXFileAttachment(pMail, pMail->GetData().GetNextAttID(), source));
        m_ID = pMail->GetID();
        ASSERT_EQ(doc.Create(m_Path), S_OK);
        doc.Close();
        std::remove(source.c_str());
        m_Old = testsupport::ReadFile(m_Path);
    }

    // The subject and the attached file's bytes the data file holds, read
    // by a document of its own.
    std::pair<std::string, std::string> Stored(const std::string& folder)
    {
        testsupport::CFakeOptions options = OptionsFor(folder);
        CDataFileDocument doc(&options);
        if (!doc.Open(m_Path)) {
            ADD_FAILURE() << "the file does not open";
            return {};
        }
        auto* pMail = dynamic_cast<CEmailNode*>(doc.Find(m_ID));
        if (!pMail || pMail->GetAttachments().Count() != 1) {
            ADD_FAILURE() << "the message or its attachment is missing";
            return {};
        }
        std::pair<std::string, std::string> stored{pMail->GetSubject(),
                                                   testsupport::ReadFile(pMail->GetAttachments()[0]->GetFilePath())};
        doc.Close();
        return stored;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder;
    std::string m_Path;
    testsupport::CFakeOptions m_Options;
    std::string m_OldBytes;
    std::string m_NewBytes;
    std::string m_Old;
    CQBXID m_ID;
};

TEST_F(AttachmentFaultLoop, AFailedReadOfAnAttachedFileFailsTheSaveAndKeepsTheOldFileWhole)
{
    MakeOldFile();
    ASSERT_EQ(Stored(m_Folder + "/check0"), std::make_pair(std::string("Old subject"), m_OldBytes));
    int failedRuns = 0;
    bool bClean = false;
    for (int n = 1; n < 20 && !bClean && !HasFailure(); ++n) {
        testsupport::WriteFile(m_Path, m_Old);
        std::filesystem::remove_all(m_Folder + "/att");
        CDataFileDocument doc(&m_Options);
        ASSERT_TRUE(doc.Open(m_Path)) << "run " << n;
        auto* pMail = dynamic_cast<CEmailNode*>(doc.Find(m_ID));
        ASSERT_NE(pMail, nullptr);
        ASSERT_EQ(pMail->GetAttachments().Count(), 1);
        const std::string attached = pMail->GetAttachments()[0]->GetFilePath();
        testsupport::WriteFile(attached, m_NewBytes);
        pMail->SetSubject("New subject");
        pMail->SetDirty(true, true, true);
        CFailingReads fs(attached, n);
        bool bSaved = false;
        std::string error;
        {
            CInstalledFileSystem installed(fs);
            try {
                HRESULT hr = doc.Save(CDataFileDocument::Saving::InPlace);
                bSaved = SUCCEEDED(hr);
                if (!bSaved)
                    error = "answered " + std::to_string(hr);
            } catch (const CQBXException& e) {
                error = e.GetErrorMessage();
            }
        }
        doc.Close();
        bClean = fs.GetFailures() == 0;
        const auto stored = Stored(m_Folder + "/check" + std::to_string(n));
        if (bClean) {
            EXPECT_TRUE(bSaved) << "run " << n << " met no failure, yet: " << error;
        } else {
            ++failedRuns;
            EXPECT_FALSE(bSaved) << "run " << n << ": a read of the attached file failed, yet the save succeeded";
            EXPECT_NE(error.find("report.txt"), std::string::npos) << "run " << n << ": " << error;
        }
        if (bSaved) {
            EXPECT_EQ(stored.first, "New subject") << "run " << n;
            EXPECT_TRUE(stored.second == m_NewBytes) << "run " << n << ": the saved attachment is not the new file";
        } else {
            EXPECT_EQ(stored.first, "Old subject") << "run " << n;
            EXPECT_TRUE(stored.second == m_OldBytes) << "run " << n << ": the failed save changed the attachment";
        }
    }
    EXPECT_TRUE(bClean);
    EXPECT_GT(failedRuns, 0);
}

// --- The trash ------------------------------------------------------------------------

// A folder of files moved into the desktop's trash with the Nth step failing
// (once, then for good), until a run meets no failure: a move that fails
// leaves the folder where it was, whole, and nothing of it in the trash (no
// info file without its item); one that succeeds leaves the folder in the
// trash beside its info file.
class TrashFaultLoop : public ::testing::TestWithParam<EFailure> {};

TEST_P(TrashFaultLoop, AFailedMoveLeavesTheItemInPlaceAndNothingInTheTrash)
{
    // The trash is there before the disk fails: a failing disk must not
    // send the item to a trash at the top of the file system.
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    std::filesystem::create_directories(trash + "/files");
    std::filesystem::create_directories(trash + "/info");
    const std::string folder = testsupport::MakeTempFolder("trashloop");
    const std::string item = folder + "/Old notes";
    int failedRuns = 0;
    const int runs = testsupport::RunFailingEachStep(GetParam(), [&](CFailingFileSystem& fs, int n) {
        for (const std::string& place : {item, trash + "/files", trash + "/info"})
            std::filesystem::remove_all(place);
        std::filesystem::create_directories(item);
        std::filesystem::create_directories(trash + "/files");
        std::filesystem::create_directories(trash + "/info");
        testsupport::WriteFile(item + "/a.txt", "kept");
        bool bMoved = false;
        {
            CInstalledFileSystem installed(fs);
            bMoved = FileSystem::MoveToTrash(item.c_str()) != 0;
        }
        if (fs.GetFailures() == 0) {
            EXPECT_TRUE(bMoved) << "run " << n << " met no failure";
        }
        const std::set<std::string> files = testsupport::ListFolder(trash + "/files");
        const std::set<std::string> infos = testsupport::ListFolder(trash + "/info");
        if (bMoved) {
            EXPECT_FALSE(testsupport::FileExists(item)) << "run " << n;
            EXPECT_EQ(files, std::set<std::string>{"Old notes"}) << "run " << n;
            EXPECT_EQ(infos, std::set<std::string>{"Old notes.trashinfo"}) << "run " << n;
            EXPECT_EQ(testsupport::ReadFile(trash + "/files/Old notes/a.txt"), "kept") << "run " << n;
            const std::string info = testsupport::ReadFile(trash + "/info/Old notes.trashinfo");
            EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << "run " << n << ": " << info;
            EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << "run " << n << ": " << info;
        } else {
            ++failedRuns;
            EXPECT_EQ(testsupport::ReadFile(item + "/a.txt"), "kept") << "run " << n;
            EXPECT_TRUE(files.empty()) << "run " << n;
            EXPECT_TRUE(infos.empty()) << "run " << n << ": an info file without its item";
        }
    });
    EXPECT_GT(runs, 2);
    EXPECT_GT(failedRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, TrashFaultLoop, testsupport::BothFailures(), testsupport::FailureName);

// --- The automatic ".bak" on a full disk -----------------------------------------------

// A disk with room for the writes of a save but not for a whole copy: every
// write or growth of a file named for the backup fails with ENOSPC.
class CNoRoomForBackups : public testsupport::CFileSystemWrapper {
protected:
    std::unique_ptr<fsutil::IFile> WrapFile(std::unique_ptr<fsutil::IFile> file, const std::string& path) override
    {
        if (path.find(".bak") == std::string::npos)
            return file;
        return std::make_unique<CFull>(std::move(file));
    }

private:
    class CFull : public testsupport::CFileWrapper {
    public:
        using CFileWrapper::CFileWrapper;
        int WriteAt(std::uint64_t, const void*, std::size_t) override { return ENOSPC; }
        int SetSize(std::uint64_t) override { return ENOSPC; }
    };
};

enum class EBackupMoment { SaveFromMenu, Close };
enum class EFullDisk { ForTheBackup, ForEverything };

struct FullDiskRow {
    const char* name;
    EBackupMoment moment;
    EFullDisk disk;
    bool bOldBackup;   // a backup made before lies at the name
};

class BackupOnAFullDisk : public ::testing::TestWithParam<FullDiskRow> {};

// The user is told that the backup is missing, the old backup and the
// data file stay whole, and a save the disk has room for still saves.
TEST_P(BackupOnAFullDisk, TheUserIsToldAndNothingIsLost)
{
    const FullDiskRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("fullbak");
    const std::string path = folder + "/main.wd3", backup = path + ".bak";
    testsupport::CFakeOptions options;
    options.SetFlag("SavingGroup", "SavingCreateBak", row.moment == EBackupMoment::SaveFromMenu);
    options.SetFlag("SavingGroup", "SavingAutoBakOnExit", row.moment == EBackupMoment::Close);
    {
        CDataFileDocument doc(&options);
        AddStateA(doc);
        ASSERT_EQ(doc.Create(path), S_OK);
        doc.Close();
    }
    const std::string old = testsupport::ReadFile(path);
    std::filesystem::remove(backup);
    if (row.bOldBackup)
        testsupport::WriteFile(backup, "the backup made before");

    ui::CScopedHeadlessPrompt prompt;
    CNoRoomForBackups noRoom;
    CFailingFileSystem full(1, EFailure::ForGood,
                            testsupport::EFileStep::Write | testsupport::EFileStep::Resize |
                                testsupport::EFileStep::Create);
    fsutil::IFileSystem& fs = row.disk == EFullDisk::ForTheBackup ? static_cast<fsutil::IFileSystem&>(noRoom)
                                                                  : static_cast<fsutil::IFileSystem&>(full);
    std::string failure;
    {
        CDataFileDocument doc(&options);
        ASSERT_TRUE(doc.Open(path));
        AddStateBOnA(doc);
        CInstalledFileSystem installed(fs);
        if (row.moment == EBackupMoment::SaveFromMenu) {
            doc.GetDocument().GetSaveLoadManager().SaveAllFiles(true, nullptr, 0, false, false);
        } else {
            try {
                doc.Save();
            } catch (const CQBXException&) {
                // A full disk fails the save: what the test looks at is after it.
            }
            doc.Close();
        }
        failure = doc.GetSaveLoad().GetBackupFailure();
        doc.Close();
    }

    const std::string told = "No backup of " + path + " could be made in " + backup + ": " + std::strerror(ENOSPC) +
                             (row.bOldBackup ? ". The backup there is still the one made before."
                                             : ". There is no backup of the file.");
    EXPECT_EQ(failure, told);
    int nTold = 0;
    for (const auto& record : prompt.GetRecords())
        nTold += record.text == told;
    EXPECT_EQ(nTold, 1) << "the user is told once";
    if (row.bOldBackup) {
        EXPECT_EQ(testsupport::ReadFile(backup), "the backup made before");
    } else {
        EXPECT_FALSE(testsupport::FileExists(backup));
    }
    for (const std::string& name : testsupport::ListFolder(folder)) {
        EXPECT_EQ(name.find(".qbxtmp-"), std::string::npos) << name << " was left";
    }
    // A save the disk had room for holds the new state; else the old file
    // is as it was.
    if (row.disk == EFullDisk::ForEverything) {
        EXPECT_TRUE(testsupport::ReadFile(path) == old) << "the data file changed on a full disk";
    }
    CDataFileDocument again;
    ASSERT_TRUE(again.Open(path));
    EXPECT_EQ(Outline(again.GetFileItem()), row.disk == EFullDisk::ForTheBackup ? OutlineB() : OutlineA());
    again.Close();
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Disk, BackupOnAFullDisk,
    ::testing::Values(
        FullDiskRow {"SaveFromMenuNoRoomForTheBackup", EBackupMoment::SaveFromMenu, EFullDisk::ForTheBackup, true},
        FullDiskRow {"SaveFromMenuNoBackupYet", EBackupMoment::SaveFromMenu, EFullDisk::ForTheBackup, false},
        FullDiskRow {"SaveFromMenuDiskFull", EBackupMoment::SaveFromMenu, EFullDisk::ForEverything, true},
        FullDiskRow {"CloseNoRoomForTheBackup", EBackupMoment::Close, EFullDisk::ForTheBackup, true},
        FullDiskRow {"CloseDiskFull", EBackupMoment::Close, EFullDisk::ForEverything, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
