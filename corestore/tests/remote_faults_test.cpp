// Remote copies on a failing disk: a download from a server on loopback
// run again and again with the Nth write, flush, lock, rename or creation
// failing (once, then for good) until a run meets no failure. A download
// that fails says so and leaves the local name as it was (nothing, the old
// file, or the part that was there to continue) or, when only the flush of
// the folder after the rename failed, the new copy whole; one that succeeds
// leaves the server's bytes. Nothing else is left in the folder. A link planted at the
// name of a copy to continue is never written through.
#include "corestore/remote/RemoteFile.h"

#include "corestore/tests/httpserver.h"
#include "platform/ui/prompt.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using testsupport::CFailingFileSystem;
using testsupport::CInstalledFileSystem;
using testsupport::EFailure;

enum class ELocal {
    NewName,      // a name where nothing is
    OldFile,      // a name where an older copy is
    Private,      // no name: a private file of the temporary folder
    Continued,    // the first part is there and is continued
    PlantedLink,  // a link to another file at the name to continue
};

struct RemoteFaultRow {
    const char* name;
    ELocal local;
};

class RemoteCopyFaultLoop : public ::testing::TestWithParam<std::tuple<RemoteFaultRow, EFailure>> {};

TEST_P(RemoteCopyFaultLoop, AFailedDownloadIsToldAndLeavesTheNameAsItWas)
{
    const RemoteFaultRow row = std::get<0>(GetParam());
    ui::CScopedHeadlessPrompt prompt;
    const std::string served = testsupport::MakeTempFolder("remote-served");
    std::string bytes(5000, '\0');
    std::mt19937 generator(58);
    for (char& c : bytes)
        c = static_cast<char>(generator());
    testsupport::WriteFile(served + "/data.bin", bytes);
    testsupport::CHttpServer server(served);
    const std::string folder = testsupport::MakeTempFolder("remote-local");
    const std::string named = folder + "/copy.bin";
    const std::string outside = folder + "/outside.txt";
    const std::string part = bytes.substr(0, 1200);

    int failedRuns = 0;
    const int runs = testsupport::RunFailingEachStep(std::get<1>(GetParam()), [&](CFailingFileSystem& fs, int n) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string before;   // what the name holds before the run
        switch (row.local) {
        case ELocal::NewName:
        case ELocal::Private: break;
        case ELocal::OldFile: before = "the older copy"; break;
        case ELocal::Continued: before = part; break;
        case ELocal::PlantedLink:
            testsupport::WriteFile(outside, "not the download's");
            ASSERT_EQ(::symlink(outside.c_str(), named.c_str()), 0);
            break;
        }
        if (!before.empty())
            testsupport::WriteFile(named, before);
        std::string local = row.local == ELocal::Private ? std::string() : named;
        const bool bResume = row.local == ELocal::Continued || row.local == ELocal::PlantedLink;
        bool bDone = false;
        {
            CInstalledFileSystem installed(fs);
            std::unique_ptr<CRemoteFileRequest> pRequest = CRemoteFileRequest::CreateRequest(
                server.Url("http", "/data.bin"), "", "", local, 0, true, bResume, false);
            bDone = pRequest && pRequest->Download(false);
        }
        if (row.local == ELocal::PlantedLink) {
            failedRuns += bDone ? 0 : 1;
            EXPECT_FALSE(bDone) << "run " << n;
            EXPECT_EQ(testsupport::ReadFile(outside), "not the download's") << "run " << n;
            EXPECT_TRUE(std::filesystem::is_symlink(named)) << "run " << n;
            return;
        }
        if (fs.GetFailures() == 0) {
            EXPECT_TRUE(bDone) << "run " << n << " met no failure";
        }
        const std::string path = row.local == ELocal::Private ? local : named;
        if (bDone) {
            EXPECT_TRUE(testsupport::ReadFile(path) == bytes) << "run " << n << ": not the server's bytes";
            if (row.local == ELocal::Private) {
                std::filesystem::remove(path);
            } else {
                EXPECT_EQ(testsupport::ListFolder(folder), std::set<std::string>{"copy.bin"}) << "run " << n;
            }
            return;
        }
        ++failedRuns;
        const bool bThere = !path.empty() && testsupport::FileExists(path);
        const std::string now = bThere ? testsupport::ReadFile(path) : std::string();
        if (row.local == ELocal::Continued) {
            // What is there is still the beginning of the file, to continue later.
            EXPECT_GE(now.size(), part.size()) << "run " << n;
            EXPECT_TRUE(now == bytes.substr(0, now.size())) << "run " << n << ": not the beginning of the file";
        } else {
            // As it was; or, when only the flush of the folder failed after
            // the new file took the name, the new file whole.
            const bool bAsItWas = before.empty() ? !bThere : now == before;
            EXPECT_TRUE(bAsItWas || now == bytes) << "run " << n << ": " << now.size() << " bytes at " << path;
        }
        const std::set<std::string> left = testsupport::ListFolder(folder);
        EXPECT_EQ(left, bThere || !before.empty() ? std::set<std::string>{"copy.bin"} : std::set<std::string>{})
            << "run " << n << ": a partial file was left";
    });
    EXPECT_GE(runs, 2);
    EXPECT_GT(failedRuns, 0);
}

const RemoteFaultRow kRemoteFaultRows[] = {
    {"NewName", ELocal::NewName},   {"OldFile", ELocal::OldFile},         {"Private", ELocal::Private},
    {"Continued", ELocal::Continued}, {"PlantedLink", ELocal::PlantedLink},
};

INSTANTIATE_TEST_SUITE_P(Failures, RemoteCopyFaultLoop,
                         ::testing::Combine(::testing::ValuesIn(kRemoteFaultRows), testsupport::BothFailures()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == EFailure::Once ? "Once" : "ForGood");
                         });

}  // namespace
