// The corpus of the control-properties fuzz target, replayed through its
// body: every seed and every finding kept there must load cleanly or fail
// cleanly, and what loads must save and read back the same.
#include "fuzz/controlprops_exercise.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kCorpus = std::string(QBX_FUZZ_CORPUS_DIR) + "/controlprops";

std::vector<std::string> Files()
{
    std::vector<std::string> files;
    if (std::filesystem::is_directory(kCorpus))
        for (const auto& entry : std::filesystem::directory_iterator(kCorpus))
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class ControlPropertiesCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ControlPropertiesCorpus, LoadsOrFailsCleanlyAndSavesBackTheSame)
{
    std::string bytes = testsupport::ReadFile(kCorpus + "/" + GetParam());
    EXPECT_TRUE(ExerciseControlProperties(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(ControlPropertiesCorpusFolder, HoldsSeeds)
{
    EXPECT_FALSE(Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Seeds, ControlPropertiesCorpus, ::testing::ValuesIn(Files()), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

}  // namespace
