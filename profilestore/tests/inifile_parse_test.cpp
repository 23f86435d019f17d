// The parse of a loaded file, with its consequences, and the escaped form
// of texts as the bracketed forms read and write it.
#include "profilestore/IniFile.h"
#include "profilestore/IniFile_p.h"
#include "profilestore/tests/inifile_helpers.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

using CSections = CIniFile::CSections;

// One file text and the whole map its parse must leave. Since the test compares all sections and
// not only the named ones, an extra or missing empty section fails a row too.
struct ParseRow {
    std::string name;
    std::string bytes;
    const char* sectionBefore;   // made current before the parse, or null
    CSections expected;
};

class IniFileParse : public ::testing::TestWithParam<ParseRow> {};

TEST_P(IniFileParse, GivesTheEntries)
{
    const ParseRow& row = GetParam();
    CIniFile ini("", false);
    CSections expected = row.expected;
    // SetSection puts the section into the map even when no key follows, so the expected map gets
    // it as well. try_emplace leaves entries alone that the row already lists for it, such as y=1
    // under "pre".
    if (row.sectionBefore) {
        ini.SetSection(row.sectionBefore);
        expected.try_emplace(row.sectionBefore);
    }
    CIniFileAccess::Parse(ini, row.bytes);
    EXPECT_EQ(CIniFileAccess::GetSections(ini), expected);
}

// Text up to the first line feed counts only if its first byte opens a header: "lost\ny=1\n" with
// "pre" current drops "lost" and stores y=1 in "pre". A key ends at the first equals sign, so
// "a=b=c" gives a with "b=c", and spaces are kept on both sides. A line is taken at its line feed,
// so a last "b=2" without one is not stored. The row with a zero byte passes the length 9, because
// a string made from the bare literal would end at that zero.
const ParseRow kParseRows[] = {
    {"first_byte_is_a_header", "[Main]\r\nkey=value\r\n", nullptr, {{"Main", {{"key", "value"}}}}},
    {"leading_line_end", "\r\n[Main]\r\nkey=value\r\n", nullptr, {{"Main", {{"key", "value"}}}}},
    {"later_equals_belong_to_the_value", "[s]\na=b=c\n", nullptr, {{"s", {{"a", "b=c"}}}}},
    {"spaces_around_equals_stay", "[s]\nkey = value \n", nullptr, {{"s", {{"key ", " value "}}}}},
    {"bytes_after_the_bracket_become_a_key", "[s] tail\n", nullptr, {{"s", {{" tail", ""}}}}},
    {"last_line_without_line_feed_is_lost", "[s]\na=1\nb=2", nullptr, {{"s", {{"a", "1"}}}}},
    {"first_line_without_header_is_lost", "stray=1\n[s]\na=1\n", nullptr, {{"s", {{"a", "1"}}}}},
    {"lines_before_the_first_header_go_to_the_current_section", "lost\ny=1\n[s]\na=1\n", "pre",
     {{"pre", {{"y", "1"}}}, {"s", {{"a", "1"}}}}},
    {"lines_before_the_first_header_are_dropped_without_a_section", "lost\ny=1\n[s]\na=1\n", nullptr,
     {{"s", {{"a", "1"}}}}},
    {"a_key_read_again_replaces", "[s]\na=1\na=2\n", nullptr, {{"s", {{"a", "2"}}}}},
    {"a_section_read_again_is_merged", "[s]\na=1\n[t]\nb=2\n[s]\nc=3\n", nullptr,
     {{"s", {{"a", "1"}, {"c", "3"}}}, {"t", {{"b", "2"}}}}},
    {"carriage_returns_are_dropped_anywhere", "[s\r]\na\r=1\r2\r\n", nullptr, {{"s", {{"a", "12"}}}}},
    {"a_bracket_inside_a_line_is_text", "[s]\na=[b]\n k[=x\n", nullptr, {{"s", {{"a", "[b]"}, {" k[", "x"}}}}},
    {"a_closing_bracket_in_a_key_is_text", "[s]\na]b=1\n", nullptr, {{"s", {{"a]b", "1"}}}}},
    {"an_unclosed_header_keeps_the_section", "[s]\na=1\n[broken\nb=2\n", nullptr,
     {{"s", {{"a", "1"}, {"b", "2"}}}}},
    {"a_key_without_equals_has_an_empty_value", "[s]\nflag\n", nullptr, {{"s", {{"flag", ""}}}}},
    {"an_empty_key_is_not_stored", "[s]\n=value\n", nullptr, {{"s", {}}}},
    {"an_empty_section_name", "[]\na=1\n", nullptr, {{"", {{"a", "1"}}}}},
    {"equals_in_a_section_name", "[a=b]\nk=v\n", nullptr, {{"a=b", {{"k", "v"}}}}},
    {"zero_and_high_bytes_are_kept", std::string("[s]\nk=\0\xFF\n", 9), nullptr,
     {{"s", {{"k", std::string("\0\xFF", 2)}}}}},
    {"a_header_alone_makes_an_empty_section", "[s]\n", nullptr, {{"s", {}}}},
    {"line_feeds_only", "\n\n\n", nullptr, {}},
    {"nothing", "", nullptr, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileParse, ::testing::ValuesIn(kParseRows), RowName<ParseRow>);

TEST(IniFileParseOrder, SectionsAndKeysAreWrittenInUnsignedByteOrder)
{
    CIniFile ini("", false);
    // The input is out of order on purpose. Capitals come before small letters (B is 0x42, a is
    // 0x61), "a" comes before the longer "ab", and bytes from 0x80 up come last; compared as
    // signed chars, \xC3 would come first.
    CIniFileAccess::Parse(ini, "[b]\nz=1\n\xC3\xA9=2\nA=3\nab=4\na=5\n[a]\n[B]\n[\xC3\xA9]\n");
    EXPECT_EQ(CIniFileAccess::Format(ini),
              "\r\n[B]\r\n\r\n[a]\r\n\r\n[b]\r\nA=3\r\na=5\r\nab=4\r\nz=1\r\n\xC3\xA9=2\r\n\r\n[\xC3\xA9]\r\n");
}

TEST(IniFileParseOrder, TheSectionCurrentAfterTheParseIsTheLastOne)
{
    CIniFile ini("", false);
    // IsKeyExists looks in the current section only. [a] is last in the text but first in the
    // sorted map, so the test tells the last one read from the last one in order.
    CIniFileAccess::Parse(ini, "[b]\nx=1\n[a]\ny=2\n");
    EXPECT_TRUE(ini.IsKeyExists("y"));
    EXPECT_FALSE(ini.IsKeyExists("x"));
}

// A text in both forms: as it stands in the file and as the program sees it. The reading and the
// writing tests share the type but not the rows, since several stored forms can read as one text
// while writing gives just one of them.
struct EscapedRow {
    std::string name;
    std::string stored;
    std::string read;
};

class IniFileEscapedText : public ::testing::TestWithParam<EscapedRow> {};

TEST_P(IniFileEscapedText, ReadsAsTheText)
{
    auto ini = inifiletest::ReadingValue("k", GetParam().stored);
    // Neither this start value nor the default matches a row's expected text, so a read that
    // leaves the value alone or falls back to the default shows up as a failure.
    std::string value = "unchanged";
    ini->Serialize("k", value, std::string("default"));
    EXPECT_EQ(value, GetParam().read);
}

// One bracket is taken from each side, each independently of the other, so "<open" reads as
// "open". A hex escape needs two digits: \x41 becomes A, while \x4 before the bracket stays as
// typed. The lone byte \xE9 is not valid UTF-8 and is converted to \xC3\xA9. The literals are
// split before "e" because C++ would otherwise read it as a further hex digit of \x9F.
const EscapedRow kEscapedRows[] = {
    {"hex_and_unknown_pairs", "<x\\x41\\q>", "xA\\q"},
    {"empty_brackets", "<>", ""},
    {"plain_text", "plain", "plain"},
    {"every_named_escape", "<\\t\\n\\r\\\\\\?>", "\t\n\r\\?"},
    {"hex_in_either_case", "<\\X4a\\x4A\\x7f>", "JJ\x7F"},
    {"hex_without_digits_stays", "<\\xZZ\\x4>", "\\xZZ\\x4"},
    {"backslash_before_the_closing_bracket", "<end\\>", "end\\"},
    {"only_one_bracket_each_side", "<<double>>", "<double>"},
    {"opening_bracket_only", "<open", "open"},
    {"closing_bracket_only", "close>", "close"},
    {"item_commands_are_not_escapes_here", "<\\b\\e>", "\\b\\e"},
    {"older_code_page_bytes", "<Caf\xE9>", "Caf\xC3\xA9"},
    {"utf8_stays", "<Gr\xC3\xBC\xC3\x9F""e>", "Gr\xC3\xBC\xC3\x9F""e"},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileEscapedText, ::testing::ValuesIn(kEscapedRows), RowName<EscapedRow>);

class IniFileWrittenText : public ::testing::TestWithParam<EscapedRow> {};

TEST_P(IniFileWrittenText, IsEscapedAndBracketed)
{
    auto ini = inifiletest::Storing();
    std::string value = GetParam().read;
    ini->Serialize("k", value, std::string());
    // StoredValue gives an empty optional for a missing key, which is unequal to every string, so
    // a value that was not stored fails here.
    EXPECT_EQ(inifiletest::StoredValue(*ini, "k"), GetParam().stored);
    // And it reads back as it was.
    auto back = inifiletest::ReadingValue("k", GetParam().stored);
    // Starts empty, like the default; no row's text is empty, so a failed read cannot pass as
    // equal.
    std::string read;
    back->Serialize("k", read, std::string());
    EXPECT_EQ(read, value);
}

// Tab, line feed and return get their named escapes, other control bytes two capital hex digits. A
// backslash is doubled so that it cannot join the next letter into an escape on reading. Inner
// brackets need no escape, as reading strips just the outer pair.
const EscapedRow kWrittenRows[] = {
    {"control_bytes_in_hex", "<\\x01\\x02\\x1F>", "\x01\x02\x1F"},
    {"tab_line_feed_return", "<tab\\there\\r\\n>", "tab\there\r\n"},
    {"backslash_doubled", "<a\\\\b>", "a\\b"},
    {"brackets_and_utf8_stand", "<Gr\xC3\xBC\xC3\x9F""e <x>>", "Gr\xC3\xBC\xC3\x9F""e <x>"},
    {"question_mark_stands", "<why?>", "why?"},
};

INSTANTIATE_TEST_SUITE_P(Rows, IniFileWrittenText, ::testing::ValuesIn(kWrittenRows), RowName<EscapedRow>);

}  // namespace
