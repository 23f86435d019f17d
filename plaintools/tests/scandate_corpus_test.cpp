// The date scanner's fuzz corpus, replayed through the fuzz target's body.
#include "fuzz/scandate_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs while the tests are being registered, so every file becomes a test of its own. Only the
// bare name is kept, because it serves both as the parameter and as the test's name.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SCANDATE_CORPUS))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

class DateScannerCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(DateScannerCorpus, KeepsItsInvariants)
{
    std::ifstream in(std::string(SCANDATE_CORPUS) + "/" + GetParam(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that can't be opened also reads as empty, so this catches both cases.
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(scandatefuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// GoogleTest accepts only letters, digits and underscores in these names, so corpus files need
// names without an extension.
INSTANTIATE_TEST_SUITE_P(Corpus, DateScannerCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
