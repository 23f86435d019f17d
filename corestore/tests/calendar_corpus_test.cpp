// The corpus of the calendar fuzz target, replayed through its body: every
// seed and every finding kept there must read cleanly and write back.
#include "fuzz/calendar_exercise.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Files()
{
    std::vector<std::string> files;
    const std::string folder = std::string(QBX_FUZZ_CORPUS_DIR) + "/calendar";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

class CalendarCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(CalendarCorpus, ReadsCleanlyAndWritesBack)
{
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/calendar/" + GetParam());
    EXPECT_TRUE(ExerciseCalendar(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string Name(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CalendarCorpus, ::testing::ValuesIn(Files()), Name);

}  // namespace
