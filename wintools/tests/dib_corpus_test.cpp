// The fuzz corpora of bitmaps and pictures replayed: every file goes through
// what the fuzz targets do (which aborts when an invariant breaks), files
// named good-* are read and bad-* refused.
#include "fuzz/picture_exercise.h"

#include "tests/support/testfolders.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

namespace {

void Replay(const std::string& folder, bool (*exercise)(const std::uint8_t*, std::size_t))
{
    int files = 0;
    for (const std::string& name : testsupport::ListFolder(folder)) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        const bool read = exercise(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        if (name.rfind("good-", 0) == 0) {
            EXPECT_TRUE(read) << name;
        } else if (name.rfind("bad-", 0) == 0) {
            EXPECT_FALSE(read) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 5);
}

}  // namespace

TEST(DibCorpus, BmpFiles)
{
    // Masks the editing cannot take are asserted, as they should be.
    testsupport::CExpectedAssertions masks({"FALSE"});
    Replay(QBX_FUZZ_CORPUS "/dib_bmp", picturefuzz::ExerciseBmp);
}

TEST(DibCorpus, Pictures) { Replay(QBX_FUZZ_CORPUS "/picture", picturefuzz::ExercisePicture); }
