// The corpus of the MIME fuzz target, replayed through its body: every seed
// and every finding kept there must be taken cleanly and come back the same.
#include "fuzz/mimeformats_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"mimeformats"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class MimeFormatsCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(MimeFormatsCorpus, IsTakenCleanlyAndComesBackTheSame)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseMimeFormats(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(MimeFormatsCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MimeFormatsCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
