// The embedded object fuzz target's corpus replayed through its body: every
// seed and every finding kept there must load cleanly and leave its bytes.
#include "fuzz/oleobject_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"oleobject"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class EmbeddedObjectCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(EmbeddedObjectCorpus, LoadsCleanly)
{
    const CorpusFile& f = GetParam();
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseOleObject(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(EmbeddedObjectCorpusFolders, HoldSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, EmbeddedObjectCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
