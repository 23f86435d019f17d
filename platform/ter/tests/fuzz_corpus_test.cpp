// The fuzz corpora of the RTF and HTML readers and of the layout, replayed
// through the fuzz targets' bodies; files named for a fault were found by
// fuzzing.
#include "fuzz/html_reader_body.h"
#include "fuzz/rtf_reader_body.h"
#include "fuzz/ter_layout_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::string> CorpusFiles(const char* folder)
{
    std::vector<std::string> names;
    // Lists one level only and in no fixed order, so the order of the tests may differ between
    // machines. A folder that does not exist makes the iterator throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string Read(const std::string& path)
{
    // Binary mode keeps Windows from translating line ends, so the bytes replayed are exactly
    // those in the file. A file that cannot be opened reads as an empty string, which the tests
    // refuse.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name;
    // GoogleTest allows only letters, digits and underscores in these names, so "a-b.rtf" becomes
    // "a_b_rtf". Names must also be unique: two files differing only in such characters would
    // clash. The cast is needed because isalnum is undefined for negative values.
    for (char c : info.param)
        name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return name;
}

}  // namespace

class RtfReaderCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(RtfReaderCorpus, KeepsItsInvariants)
{
    // The parameter is a bare file name, so the folder here must be the one listed in the
    // instantiation below.
    std::string bytes = Read(std::string(RTF_CORPUS) + "/" + GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(rtffuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RtfReaderCorpus, ::testing::ValuesIn(CorpusFiles(RTF_CORPUS)), TestName);

class HtmlReaderCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(HtmlReaderCorpus, KeepsItsInvariants)
{
    std::string bytes = Read(std::string(HTML_CORPUS) + "/" + GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(htmlfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, HtmlReaderCorpus, ::testing::ValuesIn(CorpusFiles(HTML_CORPUS)), TestName);

class TerLayoutCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(TerLayoutCorpus, KeepsItsInvariants)
{
    std::string bytes = Read(std::string(LAYOUT_CORPUS) + "/" + GetParam());
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(terlayoutfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, TerLayoutCorpus, ::testing::ValuesIn(CorpusFiles(LAYOUT_CORPUS)), TestName);
