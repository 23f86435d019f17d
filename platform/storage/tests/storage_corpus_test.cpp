// The fuzz target's body over every input of its corpus, in the ordinary
// test run: a fault the fuzzer found stays found. Inputs added for a finding
// are named for the fault.
#include "fuzz/compoundfile_walk.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(QBX_FUZZ_CORPUS))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, OpensWalksAndSurvivesAChange)
{
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS) + "/" + GetParam());
    EXPECT_TRUE(WalkCompoundFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Storage, FuzzCorpus, ::testing::ValuesIn(CorpusFiles()), [](const auto& info) {
    std::string name = info.param;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

}  // namespace
