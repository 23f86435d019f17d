// The corpus of the sealed-scheme fuzz target, replayed through its body.
#include "fuzz/sealed_open_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

// Turns each seed file that the corpus helper lists into one parameterized test, which reads the
// bytes and passes them to the fuzz body.
constexpr const char* kTargets[] = {"sealed_open"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class SealedOpenCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(SealedOpenCorpus, OpensOrRefusesWithoutHarm)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    // Nothing is asserted on the result, so a seed fails only through what happens inside this
    // call.
    ExerciseSealedOpen(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(SealedOpenCorpusFolders, HoldSeeds)
{
    std::string missing;
    // The condition runs before the message is streamed, so missing is already filled.
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SealedOpenCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
