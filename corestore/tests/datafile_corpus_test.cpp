// The corpora of the data-file and picture fuzz targets, replayed through their
// bodies: every seed and every finding kept there must read cleanly and write back.
#include "fuzz/clipboard_exercise.h"
#include "fuzz/compressedimage_exercise.h"
#include "fuzz/datafile_exercise.h"
#include "fuzz/dbimport_exercise.h"
#include "fuzz/dbrecords_exercise.h"
#include "fuzz/filerecords_exercise.h"
#include "fuzz/managerstreams_exercise.h"
#include "fuzz/recoverbackup_exercise.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::CorpusFile;

// Each file in the corpus folders becomes one parameterized test case, and its target name then
// chooses the body its bytes go through. A new target needs its name here and a branch in the test
// below, since a name without a branch falls to the last else. A second test guards the folders
// themselves, as a target without files would otherwise just yield no cases.
constexpr const char* kTargets[] = {"streamvalues", "streammap", "treereader", "nodestreams", "recovery", "itemtext",
                                    "compressedimage", "dbrecords", "filerecords", "dbimport", "managerstreams", "clipboard",
                                    "recoverbackup"};

// Runs once while gtest builds the cases, before the first test body, and again inside the folder
// test.
std::vector<CorpusFile> Files()
{
    return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets);
}

class DataFileCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(DataFileCorpus, ReadsCleanlyAndWritesBack)
{
    const CorpusFile& f = GetParam();
    // The string must outlive the calls below, which get a pointer into its buffer; an empty file
    // gives size 0 with a non-null pointer.
    std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Names are compared whole, so "recovery" does not catch "recoverbackup"; only "nodestreams"
    // is meant for the final else.
    if (f.target == "streamvalues")
        EXPECT_TRUE(ExerciseStreamValues(data, bytes.size()));
    else if (f.target == "streammap")
        EXPECT_TRUE(ExerciseStreamMap(data, bytes.size()));
    else if (f.target == "itemtext")
        EXPECT_TRUE(ExerciseItemText(data, bytes.size()));
    else if (f.target == "compressedimage")
        EXPECT_TRUE(ExerciseCompressedImage(data, bytes.size()));
    else if (f.target == "dbrecords")
        EXPECT_TRUE(ExerciseDBRecords(data, bytes.size()));
    else if (f.target == "dbimport")
        EXPECT_TRUE(ExerciseDBImport(data, bytes.size()));
    else if (f.target == "clipboard")
        EXPECT_TRUE(ExerciseClipboardReaders(data, bytes.size()));
    else if (f.target == "filerecords")
        EXPECT_TRUE(ExerciseFileRecords(data, bytes.size()));
    else if (f.target == "managerstreams")
        EXPECT_TRUE(ExerciseManagerStreams(data, bytes.size()));
    else if (f.target == "recovery")
        EXPECT_TRUE(ExerciseRecovery(data, bytes.size()));
    else if (f.target == "recoverbackup")
        EXPECT_TRUE(ExerciseRecoveryWithBackup(data, bytes.size()));
    else if (f.target == "treereader")
        EXPECT_TRUE(ExerciseTreeReader(data, bytes.size()));
    else
        EXPECT_TRUE(ExerciseNodeStreams(data, bytes.size()));
}

TEST(DataFileCorpusFolders, HoldSeedsForEveryTarget)
{
    std::string missing;
    // The message is streamed after the condition has run, so it can show what the call put in
    // missing.
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

// gtest needs unique case names of letters, digits and underscores, hence the name generator.
INSTANTIATE_TEST_SUITE_P(Seeds, DataFileCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
