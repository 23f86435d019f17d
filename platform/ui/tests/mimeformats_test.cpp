// Clipboard formats as MIME data and back: text both ways, file lists as
// URI lists (only local files taken from outside, comments and other hosts
// left out), our registered formats under "application/x-quillbox-<name>"
// with their names escaped, and types of ours that do not read refused.
#include "platform/ui/mimeformats.h"

#include "platform/ui/shell.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

namespace {

struct UriRow {
    const char* name;
    const char* list;
    std::vector<std::string> paths;
};

class UriList : public ::testing::TestWithParam<UriRow> {};

TEST_P(UriList, GivesTheLocalFilesOnly)
{
    EXPECT_EQ(ui::PathsOfUriList(GetParam().list), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UriList,
    ::testing::Values(
        UriRow{"TwoFilesCrlf", "file:///home/u/a.txt\r\nfile:///home/u/b%20c.txt\r\n", {"/home/u/a.txt", "/home/u/b c.txt"}},
        UriRow{"BareLf", "file:///x\nfile:///y", {"/x", "/y"}},
        UriRow{"Localhost", "file://localhost/etc/hosts\r\n", {"/etc/hosts"}},
        UriRow{"AnotherHostIsLeftOut", "file://server/share/x\r\nfile:///ok\r\n", {"/ok"}},
        UriRow{"CommentsAndWebAddressesLeftOut", "# a comment\r\nhttps://example.org/\r\nfile:///ok\r\n", {"/ok"}},
        UriRow{"NoAbsolutePath", "file:relative\r\nfile://\r\n", {}},
        UriRow{"AnEscapedZeroIsLeftOut", "file:///a%00b\r\nfile:///ok\r\n", {"/ok"}}),
    RowName<UriRow>);

std::string BytesOf(const ui::FormatBlocks& blocks, UINT format)
{
    for (const auto& [f, bytes] : blocks)
        if (f == format)
            return bytes;
    return "<none>";
}

TEST(MimeFormats, OurFormatsGoOutAsMimeAndComeBackTheSame)
{
    const UINT item = RegisterClipboardFormatA("Quillbox Item/2");
    ASSERT_NE(item, 0u);
    HGLOBAL drop = CreateDropFilesBlock({"/home/u/a b.txt", "/tmp/\xC3\xA9.doc"});
    ASSERT_NE(drop, nullptr);
    std::string dropBytes(static_cast<const char*>(GlobalLock(drop)), GlobalSize(drop));
    GlobalUnlock(drop);
    GlobalFree(drop);
    const std::string itemBytes("\x01\x00\xFFitem", 7);
    ui::FormatBlocks ours{{CF_TEXT, "caf\xC3\xA9\0"}, {item, itemBytes}, {CF_HDROP, dropBytes}};

    ui::MimeEntries mime = ui::MimeFromFormats(ours);
    ASSERT_EQ(mime.size(), 3u);
    EXPECT_EQ(mime[0], (std::pair<std::string, std::string>{"text/plain;charset=utf-8", "caf\xC3\xA9"}));
    EXPECT_EQ(mime[1].first, "application/x-quillbox-Quillbox%20Item%2F2");
    EXPECT_EQ(mime[1].second, itemBytes);
    EXPECT_EQ(mime[2], (std::pair<std::string, std::string>{"text/uri-list",
                                                            "file:///home/u/a%20b.txt\r\nfile:///tmp/%C3%A9.doc\r\n"}));

    ui::FormatBlocks back = ui::FormatsFromMime(mime);
    EXPECT_EQ(BytesOf(back, item), itemBytes);
    EXPECT_EQ(BytesOf(back, CF_TEXT), std::string("caf\xC3\xA9\0", 6));
    EXPECT_EQ(BytesOf(back, CF_UNICODETEXT), std::string("c\0a\0f\0\xE9\0\0\0", 10));
    EXPECT_EQ(ui::MimeFromFormats(back).at(2).second, mime[2].second);   // the same files
}

TEST(MimeFormats, AnotherProgramsDataIsTakenOnlyWhereItReads)
{
    const std::size_t before = ui::FormatsFromMime({}).size();
    EXPECT_EQ(before, 0u);
    ui::FormatBlocks taken = ui::FormatsFromMime({
        {"application/x-quillbox-", "no name"},
        {"application/x-quillbox-Bad%zz", "bad escape"},
        {"application/x-quillbox-Plain%41", "an escape of a plain letter is not ours"},
        {"application/x-quillbox-Nul%00", "a zero in the name"},
        {"text/uri-list", "https://example.org/only-a-web-address\r\n"},
        {"text/plain", std::string("two\0parts", 9)},
        {"text/plain;charset=utf-8", "a second text is left"},
        {"image/png", "\x89PNG"},
    });
    ASSERT_EQ(taken.size(), 2u);   // the first text, as both text formats
    EXPECT_EQ(BytesOf(taken, CF_TEXT), std::string("two\0", 4));
    EXPECT_EQ(BytesOf(taken, CF_UNICODETEXT), std::string("t\0w\0o\0\0\0", 8));

    // Text that is not UTF-8 goes on as UTF-8 all the same.
    ui::FormatBlocks latin = ui::FormatsFromMime({{"text/plain", "caf\xE9"}});
    EXPECT_EQ(BytesOf(latin, CF_TEXT), std::string("caf\xEF\xBF\xBD\0", 7));
}

}  // namespace
