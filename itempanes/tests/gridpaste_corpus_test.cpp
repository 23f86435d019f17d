// The grid paste fuzz target's corpus replayed through its body: every seed and
// every finding kept there must paste into the grid cleanly.
#include "fuzz/gridpaste_exercise.h"

#include "tests/support/assertions.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"gridpaste"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class GridPasteCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(GridPasteCorpus, PastesCleanly)
{
    const CorpusFile& f = GetParam();
    // A damaged block is told by the reader's assertions; what it made
    // must still go without one.
    testsupport::CExpectedAssertions damaged(
        {"NULL != pStream", "nVersion>0 && nVersion<=SV_MaxSupported", "nContentOffset <= size"},
        testsupport::CExpectedAssertions::Match::Whole);
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseGridPaste(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(GridPasteCorpusFolders, HoldSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, GridPasteCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
