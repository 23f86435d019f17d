// The settings file's fuzz corpus, replayed through the fuzz target's body.
#include "fuzz/inifile_body.h"

#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives bare file names, in whatever order the file system lists them; the test joins each one to
// the folder again.
std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(INIFILE_CORPUS))
        names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

class IniFileCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(IniFileCorpus, KeepsItsInvariants)
{
    RegisterCipherhostClasses();
    std::string bytes = testsupport::ReadFile(std::string(INIFILE_CORPUS) + "/" + GetParam());
    // An empty corpus file fails here instead of passing as an input of no bytes.
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(inifilefuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The file name becomes the test name unchanged, and GoogleTest takes only letters, digits and
// underscores there, so a corpus file can have no extension.
INSTANTIATE_TEST_SUITE_P(Corpus, IniFileCorpus, ::testing::ValuesIn(CorpusFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
