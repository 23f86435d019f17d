/*
 * Checks how charset names are turned into code pages, how the encoding menu's rows line up with
 * them, and how text read in the wrong charset is read again in the right one. The name lookup is
 * the base: the menu tests take a charset through it and compare the resulting code page with the
 * rows. In both the lookup and the menu, -1 stands for no code page, which is the case for unknown
 * names, separators and rows outside the table. The last suite feeds stored input files to the
 * exercise function declared in the fuzz folder.
 */
#include "itempanes/MailEncodings.h"

#include "fuzz/mailencoding_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One name and the code page expected for it, or -1 where the name must not be found.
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

// Changes ASCII letters alone, by arithmetic, so the result does not depend on the locale; digits,
// '_' and '-' stay as they are.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Puts even positions in upper case and odd ones in lower case, so "utf-8" becomes "UtF-8". Mixed
// case catches a lookup that merely tries the name as given and in one single case.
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
    // Surrounding characters are not trimmed, so a caller must strip blanks and quotes before
    // asking. This holds for the empty name as well, where the text asked for is two blanks.
    EXPECT_EQ(FindCodePageByCharset(std::string(" ") + l.name + " "), -1);
    EXPECT_EQ(FindCodePageByCharset(std::string("\t") + l.name), -1);
    EXPECT_EQ(FindCodePageByCharset(std::string("\"") + l.name + "\""), -1);
}

INSTANTIATE_TEST_SUITE_P(Names, MailEncodingLookup, ::testing::ValuesIn(kLookups));

// The menu entries a document in the charset ticks: every row whose code page
// is the charset's.
std::vector<std::string> Ticked(const char* charset)
{
    // Separator rows also report -1. Without the cp != -1 test, an unknown charset would match all
    // the separators and seem to tick them.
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
    // The two Hebrew names differ by a single character but lead to different rows: iso-8859-8
    // gives 1255 and ISO_8859-8 gives 28598.
    EXPECT_EQ(Ticked("iso-8859-8"), V{"Hebrew (Windows)"});
    EXPECT_EQ(Ticked("ISO_8859-8"), V{"Hebrew (ISO)"});
    EXPECT_EQ(Ticked("iso-8859-9"), V{"Turkish (Windows)"});
    EXPECT_EQ(Ticked("ISO-8859-1"), V{"Western European (ISO)"});
    EXPECT_EQ(Ticked("UTF-8"), V{"Unicode (UTF-8)"});
    // Two different reasons for an empty result: csISO is a known name, but no row has its code
    // page 28591, while the last name is not known at all.
    EXPECT_EQ(Ticked("csISO"), V{});
    EXPECT_EQ(Ticked("no-such-charset"), V{});
}

TEST(MailEncodingMenu, SeparatorsHaveNoCodePageAndNoTexts)
{
    // Fifteen of the 52 rows are separators, which leaves 37 encodings. Comparing each property
    // with the flag checks both directions: a separator must have nothing, and an encoding must
    // have a code page, a name and a charset. Adding or moving a menu row means updating this list
    // and the count.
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
            // Asks just that the lookup knows the name, not that it returns the row's own code
            // page.
            EXPECT_NE(FindCodePageByCharset(GetEncodingCharset(row)), -1) << GetEncodingCharset(row);
        }
    }
}

// A row index outside the table read past its end.
struct ReDecodeRow {
    // The text is UTF-8 before and after, whatever charsets the row names.
    const char* text;
    // The text is turned back into bytes with this charset, and those bytes are then read with
    // `to`. In the first row, C3 83 C2 A9 is two characters; in iso-8859-1 they are the bytes C3
    // A9, which as UTF-8 are the single character é.
    const char* from;
    const char* to;
    // The expected return value. In the rows with false, result repeats text, because a refused
    // call must leave the string untouched.
    bool done;
    const char* result;   // the text afterwards
};

// A message read in the wrong charset, read again in the right one; the
// way back; and what cannot be read again without a loss.
const ReDecodeRow kReDecodes[] = {
    {"<p>caf\xc3\x83\xc2\xa9</p>", "iso-8859-1", "utf-8", true, "<p>caf\xc3\xa9</p>"},
    {"<p>caf\xc3\xa9</p>", "utf-8", "iso-8859-1", true, "<p>caf\xc3\x83\xc2\xa9</p>"},
    // Cyrillic read as Windows-1251 but sent as KOI8-R.
    {"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "windows-1251", "koi8-r", true,
     "\xd0\x9e\xd0\x9f\xd0\xa5\xd0\x91\xd0\x95\xd0\xa0"},
    {"<b>\xe6\x97\xa5\xe6\x9c\xac</b>", "utf-8", "shift_jis", true, "<b>\xe8\xad\x8c\xef\xbd\xa5\xe8\xad\x9b\xef\xbd\xac</b>"},
    // Eight-bit bytes are none of a seven-bit charset.
    {"<b>\xe6\x97\xa5\xe6\x9c\xac</b>", "utf-8", "iso-2022-jp", false, "<b>\xe6\x97\xa5\xe6\x9c\xac</b>"},
    // Latin-1 bytes are no UTF-8.
    {"<p>caf\xc3\xa9</p>", "iso-8859-1", "utf-8", false, "<p>caf\xc3\xa9</p>"},
    // A character the first charset lacks.
    {"<p>\xe2\x82\xac 5</p>", "iso-8859-1", "utf-8", false, "<p>\xe2\x82\xac 5</p>"},
    {"<p>plain</p>", "utf-8", "utf-16", false, "<p>plain</p>"},
    {"<p>plain</p>", "utf-8", "no-such-charset", false, "<p>plain</p>"},
    {"<p>plain</p>", "us-ascii", "utf-8", true, "<p>plain</p>"},
    {"", "utf-8", "iso-8859-2", true, ""},
};

class MailEncodingReDecode : public ::testing::TestWithParam<ReDecodeRow> {};

TEST_P(MailEncodingReDecode, ReadsTheBytesAgainOnlyWhenNothingIsLost)
{
    const ReDecodeRow& row = GetParam();
    std::string text = row.text;
    // The call works in place, so the string is compared after it in both cases, done or refused.
    EXPECT_EQ(ReDecodeText(text, row.from, row.to), row.done);
    EXPECT_EQ(text, row.result);
    if (!row.done)
        return;
    // Back in the first charset gives the text as it was.
    EXPECT_TRUE(ReDecodeText(text, row.to, row.from));
    EXPECT_EQ(text, row.text);
}

INSTANTIATE_TEST_SUITE_P(Rows, MailEncodingReDecode, ::testing::ValuesIn(kReDecodes));

TEST(MailEncodingMenu, RowOutsideTheTableIsASeparator)
{
    // One before the first row, one past the last (rows run from 0 to 51) and one far outside.
    // They get the same answers as a separator, so a caller needs no range check of its own.
    for (int row : {-1, 52, 1000}) {
        EXPECT_EQ(GetEncodingCodePage(row), -1);
        EXPECT_EQ(GetEncodingDisplayName(row), "");
        EXPECT_EQ(GetEncodingCharset(row), "");
    }
}

// Each name here is also a folder below the corpus directory, since the test builds its path as
// directory, target and file name.
constexpr const char* kCorpusTargets[] = {"mailencoding"};

class MailEncodingCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(MailEncodingCorpus, LooksUpCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseMailEncoding(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The files are listed when the tests are registered, so a new file in the folder becomes a test
// of its own without a change here.
INSTANTIATE_TEST_SUITE_P(Seeds, MailEncodingCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets)),
                         testsupport::CorpusFileName());

}  // namespace
