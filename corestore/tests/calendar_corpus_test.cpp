// The corpus of the calendar fuzz target, replayed through its body: every
// seed and every finding kept there must read cleanly and write back.
#include "fuzz/calendar_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"calendar"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class CalendarCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(CalendarCorpus, ReadsCleanlyAndWritesBack)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseCalendar(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(CalendarCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CalendarCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
