// The fuzz corpora of the markup parser and of HTML to text, replayed
// through the fuzz targets' bodies.
#include "fuzz/html2text_body.h"
#include "fuzz/xmlparser_body.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Returns bare file names, which serve both as parameters and as test names. The folder is listed
// in no fixed order, so nothing may depend on a file's position.
std::vector<std::string> CorpusFiles(const char* folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string ReadInput(const char* folder, const std::string& name)
{
    return testsupport::ReadFile(std::string(folder) + "/" + name);
}

// GoogleTest accepts only letters, digits and underscores here, so a corpus file needs a name
// without a dot or hyphen.
std::string Name(const ::testing::TestParamInfo<std::string>& info)
{
    return info.param;
}

}  // namespace

class XMLParserCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(XMLParserCorpus, KeepsItsInvariants)
{
    const std::string bytes = ReadInput(XMLPARSER_CORPUS, GetParam());
    // A file that reads as empty fails the test instead of passing without having tried anything.
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(xmlparserfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, XMLParserCorpus, ::testing::ValuesIn(CorpusFiles(XMLPARSER_CORPUS)), Name);

class HTML2TextCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(HTML2TextCorpus, KeepsItsInvariants)
{
    const std::string bytes = ReadInput(HTML2TEXT_CORPUS, GetParam());
    ASSERT_FALSE(bytes.empty());
    // The fuzz body returns whether its checks held, so an input added to the folder becomes a
    // regression test without new code.
    EXPECT_TRUE(html2textfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Corpus, HTML2TextCorpus, ::testing::ValuesIn(CorpusFiles(HTML2TEXT_CORPUS)), Name);
