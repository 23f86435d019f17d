// The spelling fuzz corpus replayed: every file goes through what the fuzz
// target does (which aborts when an invariant breaks) and is taken as a
// dictionary.
#include "fuzz/spell_exercise.h"

#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

TEST(SpellCorpus, EveryFileIsADictionaryAndALine)
{
    const std::string folder = QBX_FUZZ_CORPUS "/spell";
    int files = 0;
    for (const std::string& name : testsupport::ListFolder(folder)) {
        const std::string bytes = testsupport::ReadFile(folder + "/" + name);
        int words = 0;
        EXPECT_TRUE(spellfuzz::ExerciseSpelling(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                                &words))
            << name;
        EXPECT_GT(words, 0) << name;
        ++files;
    }
    EXPECT_GE(files, 3);
}
