// The starting inputs of the converter's fuzz targets (written by the
// builder, fixtures/make_corpora.py), replayed through the targets' bodies.
#include "fuzz/legacyimport_exercise.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name serves twice, as the subfolder of QBX_FUZZ_CORPUS to read and as the test's name
// suffix, so it must match the folder and hold characters a test name allows. The body returns
// true when an input ended as it should.
struct CorpusRow {
    const char* name;
    bool (*body)(const std::uint8_t*, std::size_t);
};

class ConverterCorpus : public ::testing::TestWithParam<CorpusRow> {};

TEST_P(ConverterCorpus, EveryInputEndsCleanly)
{
    const std::string folder = std::string(QBX_FUZZ_CORPUS) + "/" + GetParam().name;
    const auto names = testsupport::ListFolder(folder);
    // Without this stop a missing or empty folder would pass with nothing replayed.
    ASSERT_FALSE(names.empty()) << folder;
    // An input runs whole, then as at most 16 prefixes: 100 bytes give a step of 1 + 6 = 7 and
    // cuts at 0, 7, up to 98. The added 1 keeps the step from being zero for inputs below 16
    // bytes.
    for (const std::string& name : names) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        EXPECT_TRUE(GetParam().body(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) << name;
        // Cut short anywhere, it still ends cleanly.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 16)
            EXPECT_TRUE(GetParam().body(reinterpret_cast<const std::uint8_t*>(bytes.data()), cut)) << name << " cut " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ConverterCorpus,
                         ::testing::Values(CorpusRow{"oldfile", ExerciseOldFile},
                                           CorpusRow{"oldstream", ExerciseOldStream},
                                           CorpusRow{"oldarchive", ExerciseOldArchive},
                                           CorpusRow{"oldrecord", ExerciseOldRecord},
                                           CorpusRow{"wdfile", ExerciseWdFile},
                                           CorpusRow{"oldsettings", ExerciseOldSettings}),
                         [](const ::testing::TestParamInfo<CorpusRow>& info) { return std::string(info.param.name); });

}  // namespace
