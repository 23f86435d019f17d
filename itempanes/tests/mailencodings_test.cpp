#include "itempanes/MailEncodings.h"

#include "fuzz/mailencoding_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Lookup {
    const char* name;
    int codePage;
};

// Names chosen to cross the table's edges: its first and last names, the
// ones whose order depends on '_' and digits, near misses and the pairs
// that look alike but differ.
constexpr Lookup kLookups[] = {
    {"utf-8", 65001},
    {"utf8", -1},
    {"iso-8859-8", 1255},
    {"ISO_8859-8", 28598},
    {"iso-8859-9", 1254},
    {"iso-8859-1", 1252},
    {"csISO", 28591},
    {"437", 437},
    {"_iso-2022-jp", 50221},
    {"_iso-2022-jp$SIO", 50222},
    {"iso-2022-jp", 50220},
    {"x-unicode-2-0-utf-8", 65001},
    {"x-x-big5", 950},
    {"ks_c_5601_1987", 949},
    {"ks_c_5601-1987", 949},
    {"Extended_UNIX_Code_Packed_Format_for_Japanese", 51932},
    {"unicodeFFFE", 1201},
    {"iso-8859-15", 28605},
    {"iso-8859-1 ", -1},
    {"iso-8859", -1},
    {"", -1},
    {"zzz", -1},
    {"0", -1},
};

std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Alternating(std::string s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        char& c = s[i];
        if (i % 2 == 0 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (i % 2 == 1 && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

class MailEncodingLookup : public ::testing::TestWithParam<Lookup> {};

TEST_P(MailEncodingLookup, FindsTheNameInAnyCaseButNeverWithBlanksAround)
{
    const Lookup& l = GetParam();
    EXPECT_EQ(FindCodePageByCharset(l.name), l.codePage);
    EXPECT_EQ(FindCodePageByCharset(Upper(l.name)), l.codePage);
    EXPECT_EQ(FindCodePageByCharset(Alternating(l.name)), l.codePage);
    EXPECT_EQ(FindCodePageByCharset(std::string(" ") + l.name + " "), -1);
    EXPECT_EQ(FindCodePageByCharset(std::string("\t") + l.name), -1);
    EXPECT_EQ(FindCodePageByCharset(std::string("\"") + l.name + "\""), -1);
}

INSTANTIATE_TEST_SUITE_P(Names, MailEncodingLookup, ::testing::ValuesIn(kLookups));

// The menu entries a document in the charset ticks: every row whose code page
// is the charset's.
std::vector<std::string> Ticked(const char* charset)
{
    std::vector<std::string> ticked;
    const int cp = FindCodePageByCharset(charset);
    for (int row = 0; row < GetEncodingCount(); ++row)
        if (cp != -1 && GetEncodingCodePage(row) == cp)
            ticked.push_back(GetEncodingDisplayName(row));
    return ticked;
}

TEST(MailEncodingMenu, TicksTheRowOfTheWindowsCodePageTheCharsetMapsTo)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Ticked("iso-8859-8"), V{"Hebrew (Windows)"});
    EXPECT_EQ(Ticked("ISO_8859-8"), V{"Hebrew (ISO)"});
    EXPECT_EQ(Ticked("iso-8859-9"), V{"Turkish (Windows)"});
    EXPECT_EQ(Ticked("ISO-8859-1"), V{"Western European (ISO)"});
    EXPECT_EQ(Ticked("UTF-8"), V{"Unicode (UTF-8)"});
    EXPECT_EQ(Ticked("csISO"), V{});
    EXPECT_EQ(Ticked("no-such-charset"), V{});
}

TEST(MailEncodingMenu, SeparatorsHaveNoCodePageAndNoTexts)
{
    const std::vector<int> separators = {4, 7, 11, 14, 16, 22, 24, 27, 31, 37, 40, 42, 45, 47, 49};
    ASSERT_EQ(GetEncodingCount(), 52);
    for (int row = 0; row < GetEncodingCount(); ++row) {
        const bool separator = std::find(separators.begin(), separators.end(), row) != separators.end();
        SCOPED_TRACE(row);
        EXPECT_EQ(GetEncodingCodePage(row) == -1, separator);
        EXPECT_EQ(GetEncodingDisplayName(row).empty(), separator);
        EXPECT_EQ(GetEncodingCharset(row).empty(), separator);
    }
}

TEST(MailEncodingMenu, EveryRowsCharsetIsAKnownName)
{
    for (int row = 0; row < GetEncodingCount(); ++row) {
        if (GetEncodingCodePage(row) != -1) {
            EXPECT_NE(FindCodePageByCharset(GetEncodingCharset(row)), -1) << GetEncodingCharset(row);
        }
    }
}

// A row index outside the table read past its end.
TEST(MailEncodingMenu, RowOutsideTheTableIsASeparator)
{
    for (int row : {-1, 52, 1000}) {
        EXPECT_EQ(GetEncodingCodePage(row), -1);
        EXPECT_EQ(GetEncodingDisplayName(row), "");
        EXPECT_EQ(GetEncodingCharset(row), "");
    }
}

constexpr const char* kCorpusTargets[] = {"mailencoding"};

class MailEncodingCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(MailEncodingCorpus, LooksUpCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseMailEncoding(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, MailEncodingCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets)),
                         testsupport::CorpusFileName());

}  // namespace
