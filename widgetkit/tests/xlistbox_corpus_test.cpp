// The corpus of the list-line fuzz target, replayed through its body: every
// seed and finding kept there draws and measures without reading past the
// line.
#include "fuzz/xlistbox_line_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kTargets[] = {"xlistbox_line"};

class ListLineCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(ListLineCorpus, DrawsAndMeasuresWithinTheLine)
{
    testsupport::CExpectedAssertions provoked({"!\"unrecognizedDrawLineCmd\"", "number >= 1 && number <= GetNBitmaps()"});   // on purpose
    const std::string bytes =
        testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + GetParam().target + "/" + GetParam().name);
    EXPECT_TRUE(ExerciseListLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ListLineCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets), kTargets,
                                                    &missing))
        << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ListLineCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets)),
                         testsupport::CorpusFileName());

}  // namespace
