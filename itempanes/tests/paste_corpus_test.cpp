// The paste fuzz target's corpus replayed through its body: every seed and
// every finding kept there must paste cleanly.
#include "fuzz/paste_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"paste"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class PasteCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(PasteCorpus, PastesCleanly)
{
    const CorpusFile& f = GetParam();
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExercisePaste(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(PasteCorpusFolders, HoldSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, PasteCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
