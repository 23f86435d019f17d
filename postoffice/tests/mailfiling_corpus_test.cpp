// The corpus of the mail filing fuzz target, replayed through its body.
#include "fuzz/mailfiling_exercise.h"

#include "platform/ui/prompt.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

// Turns the stored inputs of one fuzz target into parameterized tests that pass each file's bytes
// to the fuzz body and expect true.
constexpr const char* kTargets[] = {"mailfiling"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class MailFilingCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(MailFilingCorpus, IsFiledInsideTheTreeAndTheFolder)
{
    ui::CScopedHeadlessPrompt prompt;
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseMailFiling(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Without files the parameterized suite would simply have no cases to run, so this separate test
// makes an empty corpus show as a failure, with the missing text in its message.
TEST(MailFilingCorpusFolders, HoldSeedsForEveryTarget)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MailFilingCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
