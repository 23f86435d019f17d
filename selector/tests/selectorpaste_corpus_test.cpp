// The corpus of the Selector paste fuzz target, replayed through its body:
// every seed and every finding kept there must paste cleanly.
#include "fuzz/selector_paste_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

constexpr const char* kTargets[] = {"selector_paste"};

class SelectorPasteCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(SelectorPasteCorpus, PastesCleanly)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(ExerciseSelectorPaste(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, SelectorPasteCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets)),
                         testsupport::CorpusFileName());

}  // namespace
