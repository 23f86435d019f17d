// The corpora of the mail fuzz targets, replayed through their bodies: every
// seed and every finding kept there must be read as the program reads it.
#include "fuzz/mail_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"mail_filter_rule", "mail_addresses"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class MailCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(MailCorpus, IsReadAsTheProgramReadsIt)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (f.target == "mail_filter_rule")
        EXPECT_TRUE(ExerciseFilterRule(data, bytes.size()));
    else
        EXPECT_TRUE(ExerciseMailAddresses(data, bytes.size()));
}

TEST(MailCorpusFolders, HoldSeedsForEveryTarget)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MailCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
