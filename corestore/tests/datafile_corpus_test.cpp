// The corpora of the data-file fuzz targets, replayed through their bodies:
// every seed and every finding kept there must read cleanly and write back.
#include "fuzz/datafile_exercise.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct CorpusFile {
    std::string target;
    std::string name;
};

void PrintTo(const CorpusFile& f, std::ostream* os)
{
    *os << f.target << "/" << f.name;
}

std::vector<CorpusFile> Files()
{
    std::vector<CorpusFile> files;
    for (const char* target : {"streamvalues", "streammap", "treereader", "nodestreams", "itemtext"}) {
        std::string folder = std::string(QBX_FUZZ_CORPUS_DIR) + "/" + target;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back({target, entry.path().filename().string()});
    }
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.target + a.name < b.target + b.name; });
    return files;
}

class DataFileCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(DataFileCorpus, ReadsCleanlyAndWritesBack)
{
    const CorpusFile& f = GetParam();
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (f.target == "streamvalues")
        EXPECT_TRUE(ExerciseStreamValues(data, bytes.size()));
    else if (f.target == "streammap")
        EXPECT_TRUE(ExerciseStreamMap(data, bytes.size()));
    else if (f.target == "itemtext")
        EXPECT_TRUE(ExerciseItemText(data, bytes.size()));
    else if (f.target == "treereader")
        EXPECT_TRUE(ExerciseTreeReader(data, bytes.size()));
    else
        EXPECT_TRUE(ExerciseNodeStreams(data, bytes.size()));
}

TEST(DataFileCorpusFolders, HoldSeedsForEveryTarget)
{
    std::vector<CorpusFile> files = Files();
    for (const char* target : {"streamvalues", "streammap", "treereader", "nodestreams", "itemtext"})
        EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const CorpusFile& f) { return f.target == target; }))
            << target;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DataFileCorpus, ::testing::ValuesIn(Files()), [](const auto& info) {
    std::string name = info.param.target + "_" + info.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

}  // namespace
