// Fitting text against a brute-force search over every width, wrapping,
// "file:" addresses, whole files, the small text and list operations, the
// e-mail column names, image extensions, temporary names and folder copies.
#include "wintools/TextHelpers.h"

#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"
#include "plaintools/StringResources.h"
#include "wintools/tests/dibtest.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Narrow 'i', wide 'W', the rest 8 pixels; "AV" kerned by -3.
class CVariedMeasurer : public gdi::CFixedTextMeasurer {
public:
    int CharWidth(const LOGFONTA&, char32_t c) override { return c == U'i' ? 2 : c == U'W' ? 14 : 8; }
    // The order of the pair counts: "AV" takes 8 + 8 - 3 = 13 pixels but "VA" takes 16, so the
    // width of a prefix is not the plain sum of its characters.
    int PairAdjustment(const LOGFONTA&, char32_t a, char32_t b) override { return a == U'A' && b == U'V' ? -3 : 0; }
};

// The fitting and wrapping rules are checked at widths of our own: 7
// pixels a character in the system font.
class Fitting : public ::testing::Test {
protected:
    // Installs a measurer owned by the fixture; TearDown takes the pointer out again before that
    // member is destroyed.
    void SetUp() override
    {
        gdi::SetTextMeasurer(&fixed);
        dc.CreateCompatibleDC(nullptr);
    }
    void TearDown() override { gdi::SetTextMeasurer(nullptr); }
    // The -1 stands for the whole string. The result is the number of bytes that fit, and extent
    // receives their width.
    int Fit(int width, const std::string& text, TSpacesConsideration mode, int* extent = nullptr)
    {
        return MapWidthToCharPos(&dc, width, text.c_str(), -1, nullptr, extent, mode, 0);
    }
    gdi::CFixedTextMeasurer fixed;
    CDC dc;
};

TEST_F(Fitting, EveryWidthGivesTheLongestPrefixThatFits)
{
    CVariedMeasurer measurer;
    gdi::SetTextMeasurer(&measurer);
    const std::string text = "WiAVe iiW AVAV wide Winter";
    for (int width = 0; width <= 260; ++width) {
        std::size_t best = 0;
        // Measures every prefix without stopping at the first that is too wide, so the reference
        // shares nothing with the search under test. At width 28, "WiA" (24) fits and "WiAV" (29)
        // does not, so best is 3.
        for (std::size_t k = 1; k <= text.size(); ++k) {
            SIZE size;
            GetTextExtentPoint32A(dc.m_hDC, text.c_str(), static_cast<int>(k), &size);
            if (size.cx <= width)
                best = k;
        }
        // Starts at a value no text can have, so that an extent left unwritten shows even at width
        // 0, where 0 is expected.
        int extent = -1;
        ASSERT_EQ(Fit(width, text, AnyCharacter, &extent), static_cast<int>(best)) << "width " << width;
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc.m_hDC, text.c_str(), static_cast<int>(best), &size);
        EXPECT_EQ(extent, size.cx) << "width " << width;
    }
}

TEST_F(Fitting, TheEdgesAndTheSpacesModes)
{
    // 7 pixels a character: the system font's width.
    EXPECT_EQ(Fit(6, "abc", AnyCharacter), 0);
    EXPECT_EQ(Fit(1000, "abc def", AnyCharacter), 7);
    EXPECT_EQ(Fit(100, "", AnyCharacter), 0);
    EXPECT_EQ(MapWidthToCharPos(&dc, 100, "abc", 0, nullptr, nullptr, AnyCharacter, 0), 0);
    // 63 pixels hold nine characters, "aaa bbb c". Both space modes go back to the end of "bbb" at
    // 7, leaving the space after it uncounted.
    EXPECT_EQ(Fit(63, "aaa bbb ccc", AnyCharacter), 9);
    EXPECT_EQ(Fit(63, "aaa bbb ccc", BetterOnSpaces), 7);
    EXPECT_EQ(Fit(63, "aaa bbb ccc", OnlyOnSpaces), 7);
    EXPECT_EQ(Fit(35, "abcdefgh", BetterOnSpaces), 5) << "no word end: any character";
    EXPECT_EQ(Fit(35, "abcdefgh", OnlyOnSpaces), 0);
    // The one character that fits is followed by a space, so it is a whole word; in "ab" the same
    // cut falls inside a word.
    EXPECT_EQ(Fit(7, "a b", OnlyOnSpaces), 1);
    EXPECT_EQ(Fit(7, "ab", OnlyOnSpaces), 0);
    EXPECT_EQ(Fit(7, "ab", BetterOnSpaces), 1);
    // Characters, not bytes: "é" is two bytes.
    EXPECT_EQ(Fit(14, "\xC3\xA9\xC3\xA9\xC3\xA9", AnyCharacter), 4);
    // A tab reaches the next stop of 8 average widths.
    const std::vector<int> stops = {100};
    // The given stop takes the place of the default one: "a" ends at 7, the tab runs on to 100 and
    // "b" ends at 107. At 106 just "a\t" fits; with the default stop at 56 all four bytes would.
    EXPECT_EQ(MapWidthToCharPos(&dc, 106, "a\tbc", -1, &stops, nullptr, AnyCharacter, 0), 2);
    EXPECT_EQ(MapWidthToCharPos(&dc, 107, "a\tbc", -1, &stops, nullptr, AnyCharacter, 0), 3);
}

struct WrapCase {
    const char* name;
    const char* text;
    int width;
    const char* wrapped;
    int lines;
};

class WordWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WordWrapTest, Lines)
{
    gdi::CFixedTextMeasurer fixed;   // 7 pixels a character
    gdi::SetTextMeasurer(&fixed);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    std::string text = GetParam().text;
    EXPECT_EQ(WordWrapString(text, GetParam().width, &dc, nullptr), GetParam().lines);
    EXPECT_EQ(text, GetParam().wrapped);
    // The measurer is a local, so the pointer to it is taken out before the scope ends. A failed
    // EXPECT_EQ does not return, so this line is still reached.
    gdi::SetTextMeasurer(nullptr);
}

// At 7 pixels a character, width 40 holds five and 48 holds six. "hello " is 42 pixels wide yet
// stays on one line at 40, because the space at a break may hang over the edge. A final break
// opens an empty line, which makes the fourth in "hello world\r\nfoo\r\n". Width 3 is less than
// one character, but a line still takes one, or the wrapping would get nowhere.
INSTANTIATE_TEST_SUITE_P(
    Wrapping, WordWrapTest,
    ::testing::Values(WrapCase{"Fits", "abc", 40, "abc", 1},
                      WrapCase{"AtSpaces", "hello world foo", 40, "hello \rworld \rfoo", 3},
                      WrapCase{"LineFeedsGo", "hello world\r\nfoo\r\n", 48, "hello \rworld\rfoo\r", 4},
                      WrapCase{"SameWithoutLineFeeds", "hello world\rfoo\r", 48, "hello \rworld\rfoo\r", 4},
                      WrapCase{"InsideALongWord", "abcdefghij", 40, "abcde\rfghij", 2},
                      WrapCase{"EmptyParagraph", "a\r\rb", 40, "a\r\rb", 3},
                      WrapCase{"AtLeastOneCharacter", "abc", 3, "a\rb\rc", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Text and result are std::string because a decoded value can hold a zero byte, which would end a
// C string early.
struct DecodeCase {
    const char* name;
    std::string text;
    std::string decoded;
};

class UrlDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(UrlDecodeTest, Decoded) { EXPECT_EQ(UrlDecode(GetParam().text), GetParam().decoded); }

// Broken escapes are not errors. A final "%" is dropped, "%4" at the end loses the sign and keeps
// the digit, and "%zz" is used up whole and gives a zero byte before the "q". A plus sign does not
// become a space.
INSTANTIATE_TEST_SUITE_P(Decoding, UrlDecodeTest,
                         ::testing::Values(DecodeCase{"Letter", "%41", "A"}, DecodeCase{"Cases", "%4a%4A", "JJ"},
                                           DecodeCase{"PercentAtTheEnd", "abc%", "abc"},
                                           DecodeCase{"OneAfterThePercent", "ab%4", "ab4"},
                                           DecodeCase{"NotHex", "%zzq", std::string("\0q", 2)},
                                           DecodeCase{"Plain", "a+b", "a+b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Addresses, PathsToAddressesAndBack)
{
    EXPECT_EQ(Path2Url("C:\\dir\\a b%.txt"), "file:///C:/dir/a%20b%.txt");
    EXPECT_EQ(Path2Url("/home/u/x&y.txt"), "file:///home/u/x%26y.txt");
    EXPECT_EQ(Path2Url("/home/u/\xC3\xA9.txt"), "file:///home/u/%C3%A9.txt");
    // The drive letter decides the slashes on the way back: "C:/" gives backslashes, while a path
    // from the root keeps its slashes.
    EXPECT_EQ(Url2Path("file:///C:/dir/a%20b.txt"), "C:\\dir\\a b.txt");
    EXPECT_EQ(Url2Path("file:///home/u/%C3%A9.txt"), "/home/u/\xC3\xA9.txt");
    EXPECT_EQ(Url2Path("http://example.com/x"), "");
    EXPECT_EQ(UlrCanonize("file:///a/b/../c%20d"), "file:///a/c d");
}

TEST(WholeFiles, BytesUtf16AndTheFailures)
{
    const std::string folder = testsupport::MakeTempFolder("whole");
    std::string text = "left over";
    testsupport::WriteFile(folder + "/empty", "");
    EXPECT_EQ(LoadFileToString(text, (folder + "/empty").c_str(), false), 0u);
    EXPECT_EQ(text, "");
    // A missing file returns 0 just as an empty one does, so the count alone can't tell the two
    // apart.
    EXPECT_EQ(LoadFileToString(text, (folder + "/none").c_str(), true), 0u);
    const std::string bytes("a\0b", 3);
    testsupport::WriteFile(folder + "/bytes", bytes);
    EXPECT_EQ(LoadFileToString(text, (folder + "/bytes").c_str(), true), 3u);
    EXPECT_EQ(text, bytes);
    const std::string utf16("\xFF\xFEh\0\xE9\0", 6);
    testsupport::WriteFile(folder + "/utf16", utf16);
    // The return value counts the bytes of the file, 6 with the FF FE mark, not the three bytes of
    // UTF-8 left in the string. With false the bytes come back unconverted, mark included.
    EXPECT_EQ(LoadFileToString(text, (folder + "/utf16").c_str(), true), 6u);
    EXPECT_EQ(text, "h\xC3\xA9");
    EXPECT_EQ(LoadFileToString(text, (folder + "/utf16").c_str(), false), 6u);
    EXPECT_EQ(text, utf16);

    CFile file;
    ASSERT_TRUE(file.Open((folder + "/out").c_str(), CFile::modeCreate | CFile::modeWrite));
    WriteStringToAnsiFile(file, "r\xC3\xA9sum\xC3\xA9");
    file.Close();
    EXPECT_EQ(testsupport::ReadFile(folder + "/out"), "r\xC3\xA9sum\xC3\xA9");
}

TEST(TextOps, TabsDuplicatesSortingAndSizes)
{
    // Mixes two kinds of line end: "\r\n" counts as one break, with the tabs placed after the
    // "\n", and a lone "\r" is a break too.
    std::string text = "a\r\nb\rc";
    AddTabsAtTheBeginningOfLines(text, 2);
    EXPECT_EQ(text, "\t\ta\r\n\t\tb\r\t\tc");
    AddTabsAtTheBeginningOfLines(text, 0);
    EXPECT_EQ(text, "\t\ta\r\n\t\tb\r\t\tc");
    EXPECT_EQ(ReplaceTabsWithSpaces("\ta\tb"), " a b");

    CStringList list;
    for (const char* s : {"a", "B", "A", "b", "c"})
        list.AddTail(s);
    // Compares without regard to case and keeps the first spelling met: "B" comes before "b", so
    // "B" stays.
    RemoveDuplicateStrings(list);
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), (std::vector<std::string>{"a", "B", "c"}));

    CStringList sorted;
    for (const char* s : {"b", "a", "c", "B"})
        sorted.AddTail(s);
    // Unlike the removal of duplicates, sorting does regard case: "B" (66) comes before "a" (97).
    BubbleSort(sorted, true);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()), (std::vector<std::string>{"B", "a", "b", "c"}));
    BubbleSort(sorted, false);
    EXPECT_EQ(std::vector<std::string>(sorted.begin(), sorted.end()), (std::vector<std::string>{"c", "b", "a", "B"}));
    EXPECT_EQ(GetStringDiskSizeEstimate("abc"), 7);
}

// The ids don't follow the order of the fields, so an index has to be mapped to its id: 0 finds
// "From" under 614 and 9 finds "Account" under 685.
const SStringResource kColumns[] = {{614, "From"}, {611, "Subject"}, {616, "Received"}, {608, "To"},
                                    {607, "Cc"},   {612, "Size"},    {615, "Flag"},     {613, "Sent"},
                                    {684, "Bcc"},  {685, "Account"}};

TEST(EMailFields, NamesFromTheResourcesAndTheDefaultVisibility)
{
    // Matches the text of the asserted condition, so rewording that condition in the helpers means
    // changing it here and in the last check below.
    testsupport::CExpectedAssertions provoked({"idx >= 0 && idx < EMF_Last"});   // on purpose
    CStringTable table(kColumns);
    EXPECT_EQ(GetEMailFieldName(0), "From");
    EXPECT_EQ(GetEMailFieldName(9), "Account");
    std::string visible;
    for (int i = 0; i < EMF_Last; ++i)
        visible += IsEMailFieldNameVisibleByDefault(i) ? 'y' : 'n';
    EXPECT_EQ(visible, "yyynnnyynn");
    // Created after the valid calls, so that it records just the two bad ones, which assert and
    // then still return an empty name and false.
    dibtest::CLogRecorder log;
    EXPECT_EQ(GetEMailFieldName(10), "");
    EXPECT_FALSE(IsEMailFieldNameVisibleByDefault(-1));
    EXPECT_EQ(log.assertions, (std::vector<std::string>(2, "idx >= 0 && idx < EMF_Last")));
}

struct ImageCase {
    const char* path;
    bool image;
};

class ImageFileTest : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFileTest, Extension) { EXPECT_EQ(IsImageFile(GetParam().path), GetParam().image) << GetParam().path; }

INSTANTIATE_TEST_SUITE_P(Extensions, ImageFileTest,
                         ::testing::Values(ImageCase{"photo.Jpeg", true}, ImageCase{"C:\\a\\b.PNG", true},
                                           ImageCase{"x.jpe", true}, ImageCase{"x.wmf", true},
                                           ImageCase{"noextension", false}, ImageCase{"x.jpgx", false},
                                           ImageCase{"x.txt", false}));

TEST(TempNames, AnExistingFileMovesTheNameOn)
{
    std::string name = "C:\\somewhere\\report.txt";
    GetUniqueTempFileName(name);
    const std::string folder = xdg::GetPrivateTempFolder();
    EXPECT_EQ(name, folder + "/report.txt");
    EXPECT_FALSE(testsupport::FileExists(name)) << "nothing is created";
    testsupport::WriteFile(name, "x");
    std::string again = "report.txt";
    GetUniqueTempFileName(again);
    // The number starts at 0 and goes before the extension, so the file keeps its type.
    EXPECT_EQ(again, folder + "/report0.txt");
    ::unlink(name.c_str());
}

TEST(CopyFolder, TopLevelFilesOnlyAndOverwritten)
{
    const std::string source = testsupport::MakeTempFolder("src");
    const std::string target = testsupport::MakeTempFolder("dst") + "/new/";
    testsupport::WriteFile(source + "/a.txt", "A");
    testsupport::WriteFile(source + "/b.bin", std::string("B\0b", 3));
    ::mkdir((source + "/sub").c_str(), 0700);
    testsupport::WriteFile(source + "/sub/c.txt", "C");
    EXPECT_TRUE(MFCFileSystem::CopyDirectory(source, target));
    EXPECT_EQ(testsupport::ListFolder(target), (std::set<std::string>{"a.txt", "b.bin"}));
    EXPECT_EQ(testsupport::ReadFile(target + "b.bin"), std::string("B\0b", 3));
    testsupport::WriteFile(source + "/a.txt", "A2");
    EXPECT_TRUE(MFCFileSystem::CopyDirectory(source + "/", target));
    EXPECT_EQ(testsupport::ReadFile(target + "a.txt"), "A2");
    EXPECT_FALSE(MFCFileSystem::CopyDirectory(source + "/none", target));
    EXPECT_FALSE(MFCFileSystem::CopyDirectory(source, source + "/a.txt/")) << "the target is a file";
    // Named without its slash, the target still takes the files inside it.
    const std::string bare = testsupport::MakeTempFolder("bare") + "/new";
    EXPECT_TRUE(MFCFileSystem::CopyDirectory(source, bare));
    EXPECT_EQ(testsupport::ListFolder(bare), (std::set<std::string>{"a.txt", "b.bin"}));
    // Cuts off the four characters of "/new" to list the parent. A target joined without a slash
    // would have left files such as "newa.txt" there.
    EXPECT_EQ(testsupport::ListFolder(bare.substr(0, bare.size() - 4)), std::set<std::string>{"new"});
}

}  // namespace
