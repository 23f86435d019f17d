// A writer process killed with SIGKILL at random moments of a long series of
// commits and consolidations: after every kill the file opens and holds the
// last state the writer saw committed, or the one it was committing.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace storagetest;

namespace {

int GenerationIn(const State& state)
{
    auto it = state.find("MAIN");
    if (it == state.end() || it->second.rfind("generation ", 0) != 0)
        return -1;
    return std::stoi(it->second.substr(11));
}

// Runs in the child: commits generation after generation and reports each.
[[noreturn]] void WriteForever(const std::string& path, int from, int report)
{
    StoragePtr root;
    if (OpenFile(path, kRW | STGM_TRANSACTED, &root) != S_OK)
        ::_exit(2);
    for (int g = from + 1;; ++g) {
        if (ApplyState(root.get(), GenerationState(g)) != S_OK)
            ::_exit(3);
        if (root->Commit(g % 3 == 0 ? STGC_CONSOLIDATE : STGC_DEFAULT) != S_OK)
            ::_exit(4);
        if (::write(report, &g, sizeof g) != sizeof g)
            ::_exit(5);
    }
}

TEST(KilledWriter, TwoHundredKillsLeaveTheOldOrTheNewState)
{
    const std::string path = testsupport::MakeTempFolder() + "/killed.wd3";
    {
        StoragePtr root;
        ASSERT_EQ(CreateFile4k(path, kCreate | STGM_TRANSACTED, &root), S_OK);
        ASSERT_EQ(ApplyState(root.get(), GenerationState(0)), S_OK);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    std::mt19937 random(20240611);
    int generation = 0;
    int advanced = 0;
    for (int run = 0; run < 200; ++run) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            WriteForever(path, generation, report[1]);
        }
        ::close(report[1]);
        // Anywhere from the open to several commits in: wait for 0 to 2
        // commits to be acknowledged, then a little more, so the kills do
        // not depend on how fast a loaded machine runs the writer.
        int acknowledged = generation, g = 0;
        int waitFor = static_cast<int>(random() % 3);
        for (int acks = 0; acks < waitFor; ++acks) {
            if (::read(report[0], &g, sizeof g) != static_cast<ssize_t>(sizeof g))
                break;
            acknowledged = g;
        }
        struct timespec pause {0, static_cast<long>(random() % 3000) * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": the writer stopped by itself, status " << status;
        while (::read(report[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g))
            acknowledged = g;
        ::close(report[0]);

        StoragePtr root;
        ASSERT_EQ(OpenFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK) << "run " << run;
        State seen = Contents(root.get());
        int found = GenerationIn(seen);
        ASSERT_TRUE(found == acknowledged || found == acknowledged + 1)
            << "run " << run << ": acknowledged " << acknowledged << ", file holds " << found;
        ASSERT_TRUE(seen == GenerationState(found)) << "run " << run << ": generation " << found << " is not whole";
        advanced += found != generation;
        generation = found;
    }
    // The kills fell at many places, not only before the first commit.
    EXPECT_GT(advanced, 50);
    EXPECT_GT(generation, 100);
}

}  // namespace
