// The corpora of the search query, the filter and folder streams and the
// search settings fuzz targets, replayed through their bodies.
#include "fuzz/folderstreams_exercise.h"
#include "fuzz/search_exercise.h"
#include "fuzz/searchsettings_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

// Lists the seed files of three targets, makes one parameterized test of each and picks the body
// to run from the target name the file carries. Unlike a bare replay, each body must also return
// true.
constexpr const char* kTargets[] = {"search_query", "folderstreams", "searchsettings"};

std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class SearchQueryCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(SearchQueryCorpus, IsReadAsTheProgramReadsIt)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The last branch takes whatever the first two do not name. A target added to kTargets without
    // a branch of its own would be run as a search query, and its seeds would test the wrong body.
    if (f.target == "folderstreams")
        EXPECT_TRUE(ExerciseFolderStreams(data, bytes.size()));
    else if (f.target == "searchsettings")
        EXPECT_TRUE(ExerciseSearchSettings(data, bytes.size()));
    else
        EXPECT_TRUE(ExerciseSearchQuery(data, bytes.size()));
}

TEST(SearchQueryCorpusFolders, HoldSeedsForEveryTarget)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SearchQueryCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
