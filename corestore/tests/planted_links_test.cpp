// Names the program chooses for itself beside a data file (its ".bak", the
// ".copy" of a damaged file, the series backups, a confidential copy, the
// backup before encryption, the save's temporary file) in a folder another
// user can write: that user (`nobody`, when the test runs as root) plants a
// symbolic link at the name pointing at a file of the victim's. Each step
// either refuses or writes in the link's place; the victim's file keeps its
// bytes.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/ui/prompt.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;

constexpr const char* kVictimBytes = "the victim's own bytes";

// A folder that every user may write, removed with the object.
class CSharedFolder {
public:
    CSharedFolder()
    {
        // The system's own, not the test's private one: the other user reaches it.
        std::string pattern = "/tmp/qbx-planted-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_sPath = pattern;
        ::chmod(m_sPath.c_str(), 0777);
    }
    ~CSharedFolder()
    {
        std::error_code ec;
        fs::remove_all(m_sPath, ec);
    }
    // A folder below it that every user may write too.
    std::string Sub(const std::string& name) const
    {
        const std::string folder = m_sPath + "/" + name;
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0777);
        return folder;
    }
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};

struct PlantCase {
    const char* name;
    // The name planted, from the data file's folder and path.
    std::function<std::string(const std::string& folder, const std::string& path)> planted;
    // The step that chooses the name.
    std::function<void(CDataFileDocument& doc, testsupport::CFakeOptions& options, const std::string& folder)> step;
};

class SecurityPlantedLinks : public ::testing::TestWithParam<PlantCase> {
protected:
    // Plants the link as `nobody` when this process may switch to it.
    void Plant(const std::string& at)
    {
        fs::create_directories(fs::path(at).parent_path());
        ::chmod(fs::path(at).parent_path().c_str(), 0777);
        if (::geteuid() == 0) {
            const int rc = testsupport::RunProcess({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                                    "--clear-groups", "--", "/bin/ln", "-s", m_sVictim, at});
            ASSERT_EQ(rc, 0) << "planting as nobody";
            struct stat st {};
            ASSERT_EQ(::lstat(at.c_str(), &st), 0);
            ASSERT_NE(st.st_uid, 0u);
        } else {
            ASSERT_EQ(::symlink(m_sVictim.c_str(), at.c_str()), 0);
        }
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    CSharedFolder m_Shared;
    std::string m_sVictim = testsupport::MakeTempFolder("victim") + "/precious.txt";
};

TEST_P(SecurityPlantedLinks, TheVictimsFileKeepsItsBytes)
{
    testsupport::WriteFile(m_sVictim, kVictimBytes);
    const std::string folder = m_Shared.Sub("data");
    const std::string path = folder + "/notes.wd3";
    testsupport::CFakeOptions options;
    options.SetText("SavingGroup", "SeriesBackupPath", m_Shared.Path() + "/series");
    options.SetNumber("SavingGroup", "NumberOfBaks", 3);
    CDataFileDocument doc(&options);
    testsupport::AddTopic(doc, nullptr, "First");
    ASSERT_EQ(doc.Create(path), S_OK);
    const std::string planted = GetParam().planted(folder, path);
    Plant(planted);

    GetParam().step(doc, options, folder);

    EXPECT_EQ(ReadFile(m_sVictim), kVictimBytes);
    struct stat st {};
    ASSERT_EQ(::lstat(m_sVictim.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Whatever stands at the planted name now is the link still or a file
    // of this program's; never the victim's file renamed there.
    if (::lstat(planted.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        EXPECT_NE(ReadFile(planted), kVictimBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SecurityPlantedLinks,
    ::testing::Values(
        PlantCase {"Bak", [](const std::string&, const std::string& path) { return path + ".bak"; },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string&) {
                       doc.GetSaveLoad().SetNeedBackup(true);
                       doc.GetSaveLoad().CreareBackup();
                   }},
        PlantCase {"CopyOfADamagedFile", [](const std::string&, const std::string& path) { return path + ".copy"; },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string&) {
                       CSaveLoad::CopyAside(doc.GetFileItem()->GetFilePath());
                   }},
        PlantCase {"SaveTemporary", [](const std::string&, const std::string& path) { return path + ".temp"; },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string&) {
                       testsupport::AddTopic(doc, nullptr, "Second");
                       EXPECT_EQ(doc.Save(), S_OK);
                   }},
        PlantCase {"SeriesBackup",
                   [](const std::string& folder, const std::string& path) {
                       return CSecBackupManager::GetBackupName(fs::path(folder).parent_path().string() + "/series", path,
                                                               0);
                   },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string&) {
                       CSecBackupManager manager(&doc.GetDocument());
                       ASSERT_TRUE(manager.BackupOffline()) << manager.GetLastError();
                       CBackupResult result = CBackupThread::Instance().Wait();
                       EXPECT_TRUE(result.m_bOk) << (result.m_Failures.empty() ? "" : result.m_Failures.front());
                   }},
        PlantCase {"ConfidentialCopy",
                   [](const std::string& folder, const std::string&) { return folder + "/tech/Tech 0.wd3"; },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string& folder) {
                       doc.GetDocument().GetSaveLoadManager().SaveConfidentialAll(folder + "/tech", 0);
                   }},
        PlantCase {"BackupBeforeEncryption",
                   [](const std::string&, const std::string& path) { return path + ".0.bak"; },
                   [](CDataFileDocument& doc, testsupport::CFakeOptions&, const std::string&) {
                       std::string backup;
                       CQBXEncryptedStorage::CreateBackup(doc.GetFileItem()->GetFilePath(), backup);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
