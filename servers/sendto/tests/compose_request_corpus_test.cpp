// The corpus of the compose-request fuzz target, replayed through its body:
// every seed and every finding kept there must come back the same.
#include "fuzz/compose_request_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"compose_request"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class ComposeRequestCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(ComposeRequestCorpus, ComesBackTheSame)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseComposeRequest(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ComposeRequestCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ComposeRequestCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
