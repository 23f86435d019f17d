// The image paste fuzz target's corpus replayed through its body: every
// seed and every finding kept there must paste cleanly.
#include "fuzz/imagepaste_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"imagepaste"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class ImagePasteCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(ImagePasteCorpus, PastesCleanly)
{
    const CorpusFile& f = GetParam();
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseImagePaste(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ImagePasteCorpusFolders, HoldSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ImagePasteCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
