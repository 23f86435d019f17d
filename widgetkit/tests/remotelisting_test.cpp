// The FTP listing parsers over lines of our own: MLSD facts, Unix and DOS
// LIST lines, links, names with blanks and bytes that are not UTF-8, and
// lines that no parser reads (counted, never shown). Times in UTC.
#include "widgetkit/RemoteListing.h"

#include "fuzz/remotelisting_exercise.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

using remotelisting::CEntry;
using remotelisting::LineKind;

// Feeds single lines and a whole listing to the FTP parsers, then checks how names and sizes are
// shown and which names count as plain. Each line gives a kind, and the entry's fields are
// compared only when that kind is kEntry. LIST lines may lack a year, so the parser is handed a
// fixed present time, kNow, and the results do not depend on the day of the run. This class sets
// the process's time zone to UTC while it lives and then puts the old one back, so times read the
// same on every machine.
class UtcZone {
public:
    UtcZone()
    {
        // The pointer from getenv may stop being valid once setenv runs, so the text is copied
        // into m_Old before the change.
        const char* zone = std::getenv("TZ");
        m_bHad = zone != nullptr;
        if (zone)
            m_Old = zone;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone()
    {
        // A variable that was not set is removed again rather than left empty, as the two can mean
        // different zones. The tzset call has to come after the change, for it is what makes the C
        // library read TZ anew.
        if (m_bHad)
            ::setenv("TZ", m_Old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Tells a TZ that was set to an empty text from one that was not set at all; m_Old is empty in
    // both cases.
    bool m_bHad = false;
    std::string m_Old;
};

// 2026-06-15 12:00:00 UTC.
constexpr std::time_t kNow = 1781524800;

// One line and what it should give. The fields after kind matter only for kEntry; the other rows
// fill them with empty values that are not compared.
struct LineCase {
    const char* name;
    bool bMlsd;
    const char* line;
    LineKind kind;
    const char* entryName;   // for kEntry
    bool bDirectory;
    bool bLink;
    long long size;          // -1: none
    const char* modified;    // "%Y-%m-%d %H:%M:%S", "" for none
};

class ListingLine : public ::testing::TestWithParam<LineCase> {
protected:
    // As a member of the fixture it is built before the test body and destroyed after it, so both
    // the parsing and the checks run in UTC.
    UtcZone m_Zone;
};

TEST_P(ListingLine, ReadsAsItsFormSays)
{
    const LineCase& c = GetParam();
    CEntry entry;
    // An MLSD date carries its year, so that parser needs no present time; a LIST line may show
    // just month, day and time.
    const LineKind kind = c.bMlsd ? remotelisting::ParseMlsdLine(c.line, entry)
                                  : remotelisting::ParseListLine(c.line, kNow, entry);
    // Ends the test on a wrong kind, so the fields of an entry that was not filled are not
    // reported as further failures.
    ASSERT_EQ(kind, c.kind);
    if (kind != LineKind::kEntry)
        return;
    EXPECT_EQ(entry.name, c.entryName);
    EXPECT_EQ(entry.bDirectory, c.bDirectory);
    EXPECT_EQ(entry.bLink, c.bLink);
    // Zero is a real size: the row dosTwentyFourHours expects 0 with bHasSize set, while a DOS
    // folder has -1 and no size.
    EXPECT_EQ(entry.bHasSize, c.size >= 0);
    if (c.size >= 0) {
        EXPECT_EQ(entry.size, static_cast<std::uint64_t>(c.size));
    }
    // An empty text starts with its closing zero, which stands for an entry without a time.
    EXPECT_EQ(entry.bHasTime, *c.modified != 0);
    if (entry.bHasTime) {
        const COleDateTime& t = entry.modified;
        // The form used here takes 19 characters and the closing zero, so 32 bytes are enough.
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.GetYear(), t.GetMonth(), t.GetDay(),
                      t.GetHour(), t.GetMinute(), t.GetSecond());
        EXPECT_EQ(std::string(text), c.modified);
    }
}

// With kNow at noon on 15 June 2026, "Mar  5 14:07" falls in 2026, "Dec 24 09:00" would lie ahead
// and so becomes 2025, and "Jun 15 11:00", an hour earlier, stays in 2026. DOS dates put the month
// first: 01-02-20 is 2 January 2020, and year 98 is 1998. 03:04PM reads as 15:04 and 12:00AM as
// 00:00, but 13:04PM is unreadable. After the MLSD facts one blank is the separator, and any
// further blanks belong to the name. The size of 21 digits cannot fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListingLine,
    ::testing::Values(
        LineCase {"mlsdFile", true, "type=file;size=1200000;modify=20250102030405; report.txt\r", LineKind::kEntry,
                  "report.txt", false, false, 1200000, "2025-01-02 03:04:05"},
        LineCase {"mlsdDirWithFractionAndCase", true, "Type=DIR;Modify=20240229235959.123;perm=el; pub",
                  LineKind::kEntry, "pub", true, false, -1, "2024-02-29 23:59:59"},
        LineCase {"mlsdUnixLink", true, "type=OS.unix=slink:/etc/x;size=6; to-x", LineKind::kEntry, "to-x", false,
                  true, 6, ""},
        LineCase {"mlsdNameWithBlanks", true, "type=file;size=3; two  blanks ", LineKind::kEntry, "two  blanks ",
                  false, false, 3, ""},
        LineCase {"mlsdLatin1Name", true, "type=file;size=1; caf\xe9", LineKind::kEntry, "caf\xe9", false, false, 1,
                  ""},
        LineCase {"mlsdCurrentFolder", true, "type=cdir;modify=20250102030405; /pub", LineKind::kSkipped, "", false,
                  false, -1, ""},
        LineCase {"mlsdParentFolder", true, "type=pdir; ..", LineKind::kSkipped, "", false, false, -1, ""},
        LineCase {"mlsdWithoutType", true, "size=3; a", LineKind::kUnreadable, "", false, false, -1, ""},
        LineCase {"mlsdWithoutFacts", true, "report.txt", LineKind::kUnreadable, "", false, false, -1, ""},
        LineCase {"mlsdBadDate", true, "type=file;modify=20251340000000; a", LineKind::kUnreadable, "", false, false,
                  -1, ""},
        LineCase {"mlsdSizeTooLong", true, "type=file;size=123456789012345678901; a", LineKind::kUnreadable, "",
                  false, false, -1, ""},
        LineCase {"mlsdNameWithSlash", true, "type=file;size=1; ../../etc/passwd", LineKind::kUnreadable, "", false,
                  false, -1, ""},
        LineCase {"unixFileThisYear", false, "-rw-r--r--   1 anna  staff   1200000 Mar  5 14:07 report.txt",
                  LineKind::kEntry, "report.txt", false, false, 1200000, "2026-03-05 14:07:00"},
        LineCase {"unixDateAfterNowIsLastYear", false, "-rw-r--r--   1 anna staff 10 Dec 24 09:00 gifts",
                  LineKind::kEntry, "gifts", false, false, 10, "2025-12-24 09:00:00"},
        LineCase {"unixWithYear", false, "drwxr-xr-x   2 anna staff 4096 Jan  1  2019 old things", LineKind::kEntry,
                  "old things", true, false, 4096, "2019-01-01 00:00:00"},
        LineCase {"unixWithoutGroup", false, "-rw-------   1 anna 77 Jun 15 11:00 a.txt", LineKind::kEntry, "a.txt",
                  false, false, 77, "2026-06-15 11:00:00"},
        LineCase {"unixNumericOwnerAndAcl", false, "-rw-r--r--+  1 1000 1000 5 Feb  3  2024 acl", LineKind::kEntry,
                  "acl", false, false, 5, "2024-02-03 00:00:00"},
        LineCase {"unixLink", false, "lrwxrwxrwx   1 root root 7 Jan  2  2020 latest -> v1.2.3", LineKind::kEntry,
                  "latest", false, true, 7, "2020-01-02 00:00:00"},
        LineCase {"unixNameWithLeadingBlank", false, "-rw-r--r-- 1 a b 1 Jan  2  2020  lead", LineKind::kEntry,
                  " lead", false, false, 1, "2020-01-02 00:00:00"},
        LineCase {"unixUtf8Name", false, "-rw-r--r-- 1 a b 1 Jan  2  2020 \xc3\xa9t\xc3\xa9.png", LineKind::kEntry,
                  "\xc3\xa9t\xc3\xa9.png", false, false, 1, "2020-01-02 00:00:00"},
        LineCase {"unixTotal", false, "total 48", LineKind::kSkipped, "", false, false, -1, ""},
        LineCase {"unixDot", false, "drwxr-xr-x 2 a b 4096 Jan  2  2020 .", LineKind::kSkipped, "", false, false, -1,
                  ""},
        LineCase {"unixDotDot", false, "drwxr-xr-x 2 a b 4096 Jan  2  2020 ..", LineKind::kSkipped, "", false, false,
                  -1, ""},
        LineCase {"unixWithoutName", false, "-rw-r--r-- 1 a b 1 Jan  2  2020", LineKind::kUnreadable, "", false,
                  false, -1, ""},
        LineCase {"unixBadMonth", false, "-rw-r--r-- 1 a b 1 Foo  2  2020 x", LineKind::kUnreadable, "", false, false,
                  -1, ""},
        LineCase {"unixBadMode", false, "-rw-r--r--x? 1 a b 1 Jan  2  2020 x", LineKind::kUnreadable, "", false,
                  false, -1, ""},
        LineCase {"unixFebruary30", false, "-rw-r--r-- 1 a b 1 Feb 30  2020 x", LineKind::kUnreadable, "", false,
                  false, -1, ""},
        LineCase {"dosDirectory", false, "01-02-20  03:04PM       <DIR>          Pictures", LineKind::kEntry,
                  "Pictures", true, false, -1, "2020-01-02 15:04:00"},
        LineCase {"dosFileFourDigitYearAndBlanks", false, "12-31-1999  12:00AM            123456 my file.doc",
                  LineKind::kEntry, "my file.doc", false, false, 123456, "1999-12-31 00:00:00"},
        LineCase {"dosTwentyFourHours", false, "07-04-98  23:15              0 empty", LineKind::kEntry, "empty",
                  false, false, 0, "1998-07-04 23:15:00"},
        LineCase {"dosBadTime", false, "01-02-20  13:04PM  1 x", LineKind::kUnreadable, "", false, false, -1, ""},
        LineCase {"dosWithoutName", false, "01-02-20  03:04PM  <DIR>", LineKind::kUnreadable, "", false, false, -1,
                  ""},
        LineCase {"noForm", false, "Welcome to the server", LineKind::kUnreadable, "", false, false, -1, ""},
        LineCase {"blank", false, "   \r", LineKind::kSkipped, "", false, false, -1, ""}),
    RowName<LineCase>);

TEST(RemoteListing, ALineNoParserReadsIsCountedAndLeftOut)
{
    UtcZone zone;
    // Five lines, three outcomes: "total 8" is skipped without being counted, "one" and "two"
    // become entries, and the garbage and the line that ends before its name make the two
    // unreadable ones.
    const std::string bytes = "total 8\r\n"
                              "-rw-r--r-- 1 a b 3 Jan  2  2020 one\r\n"
                              "garbage here\r\n"
                              "-rw-r--r-- 1 a b 3 Jan  2  2020\r\n"
                              "drwxr-xr-x 2 a b 4096 Jan  2  2020 two\r\n";
    const remotelisting::CListing listing = remotelisting::ParseListing(bytes, false, kNow);
    // Must hold before the entries are indexed below.
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, "one");
    EXPECT_EQ(listing.entries[1].name, "two");
    EXPECT_EQ(listing.nUnreadable, 2);
}

// In shown, a doubled backslash stands for one real backslash, so the expected text spells the
// escape out as characters.
struct ShownCase {
    const char* name;
    const char* raw;
    const char* shown;
};

class ShownName : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownName, KeepsUtf8AndEscapesTheRest)
{
    EXPECT_EQ(remotelisting::ShownName(GetParam().raw), GetParam().shown);
}

// Each byte that cannot be shown gets its own escape with two capital hex digits. C0 AF is a
// two-byte spelling of the slash 2F, which UTF-8 forbids; ED A0 80 would be the surrogate D800; E2
// 82 lacks its third byte. The tab and 1B are valid UTF-8 but are escaped as control characters.
INSTANTIATE_TEST_SUITE_P(
    Names, ShownName,
    ::testing::Values(ShownCase {"ascii", "report 1.txt", "report 1.txt"},
                      ShownCase {"utf8", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
                      ShownCase {"latin1", "caf\xe9", "caf\\xE9"},
                      ShownCase {"overlong", "\xc0\xaf", "\\xC0\\xAF"},
                      ShownCase {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
                      ShownCase {"cutShort", "a\xe2\x82", "a\\xE2\\x82"},
                      ShownCase {"control", "a\tb\x1b", "a\\x09b\\x1B"}),
    RowName<ShownCase>);

TEST(RemoteListing, SizesHaveABlankAfterEveryThreeDigitsFromTheRight)
{
    EXPECT_EQ(remotelisting::FormatSize(0), "0");
    EXPECT_EQ(remotelisting::FormatSize(999), "999");
    EXPECT_EQ(remotelisting::FormatSize(1000), "1 000");
    EXPECT_EQ(remotelisting::FormatSize(1200000), "1 200 000");
    // The largest 64-bit value: 20 digits, so a first group of two and six groups of three.
    EXPECT_EQ(remotelisting::FormatSize(18446744073709551615ULL), "18 446 744 073 709 551 615");
}

TEST(RemoteListing, OnlyANameOfOneEntryIsPlain)
{
    // Dots are refused only when they are the whole name, so a leading or trailing pair beside a
    // letter is fine.
    for (const char* name : {"a", "a b", "..a", "a..", ".profile"})
        EXPECT_TRUE(remotelisting::IsPlainName(name)) << name;
    // The last name is built with its length, 3, to keep the zero byte inside it; as a plain C
    // string it would end after "a" and pass as plain. A backslash is refused like a slash,
    // whatever the server's system.
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("..\\x"), std::string("a\0b", 3)})
        EXPECT_FALSE(remotelisting::IsPlainName(name)) << name;
}

TEST(RemoteListingSeeds, EverySeedOfTheFuzzTargetReadsCleanly)
{
    UtcZone zone;
    int nSeeds = 0;
    // The folder is read at run time, so a seed added there is tested without a change here.
    for (const auto& entry : std::filesystem::directory_iterator(QBX_FUZZ_CORPUS_DIR "/remotelisting")) {
        const std::string bytes = testsupport::ReadFile(entry.path().string());
        // The path is printed on failure, since the order in which the folder gives its files is
        // not fixed.
        EXPECT_TRUE(ExerciseRemoteListing(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
            << entry.path();
        ++nSeeds;
    }
    // With an empty folder the loop would check nothing and the test would still pass; this lower
    // bound prevents that.
    EXPECT_GE(nSeeds, 4);
}

}  // namespace
