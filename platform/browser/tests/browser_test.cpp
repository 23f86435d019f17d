/*
 * Checks the browser library's request rule, command table and document factory without starting a
 * web engine. A table of addresses runs through one parameterized test, which builds a policy from
 * each row and compares the answer with the row's. The command table is looked up by number, both
 * for numbers it must hold and for ones it must lack. The factory test empties the factory that
 * CreateDocument uses and leaves it empty, so a test that needs a document has to install its own.
 */
#include "platform/browser/browser.h"

#include <gtest/gtest.h>

namespace {

using browser::RequestKind;

// The script switch has no column and keeps its default of false. That is why a remote style sheet
// is expected to be refused even with bRemote set.
struct SRequestRow {
    // Becomes the test's name, so it must be unique in the table and hold only letters, digits and
    // underscores.
    const char* name;
    const char* url;
    RequestKind kind;
    bool bRemote;
    bool bNavigation;
    bool allowed;
};

class RequestPolicy : public ::testing::TestWithParam<SRequestRow> {};

TEST_P(RequestPolicy, OnlyWhatThePolicyNamesIsLoaded)
{
    const SRequestRow& row = GetParam();
    browser::SContentPolicy policy;
    policy.bRemote = row.bRemote;
    policy.bNavigation = row.bNavigation;
    // One folder stands without a closing slash and one with it, and files in both must be
    // allowed. A plain prefix comparison would fail here: "/data/att/70/pic.png" begins with
    // "/data/att/7" but lies in another folder.
    policy.localFolders = {"/data/att/7", "/run/qbx/"};
    // Lies outside both folders, so only the list of single files can allow it.
    policy.localFiles = {"/home/u/inserted.png"};
    EXPECT_EQ(browser::IsRequestAllowed(policy, row.url, row.kind), row.allowed) << row.url;
}

// The path steps are judged after unescaping: "%2e%2e" is "..", so "/data/att/7/%2e%2e/x.png"
// means "/data/att/x.png", outside the folder although the text begins with it. A file address may
// name no host or localhost; "server" is refused even with a matching path. The javascript row
// sets both switches, so the scheme alone must refuse it. The HTTPS row shows that the scheme's
// letter case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Browser, RequestPolicy,
    ::testing::Values(
        SRequestRow {"RemotePictureBlocked", "http://127.0.0.1:8000/a.png", RequestKind::Picture, false, false, false},
        SRequestRow {"RemotePictureAllowed", "HTTPS://example.org/a.png", RequestKind::Picture, true, false, true},
        SRequestRow {"RemoteStyleSheetOfAMail", "https://example.org/a.css", RequestKind::Other, true, false, false},
        SRequestRow {"FrameWithoutNavigation", "https://example.org/", RequestKind::Frame, true, false, false},
        SRequestRow {"AttachmentFolderFile", "file:///data/att/7/pic.png", RequestKind::Picture, false, false, true},
        SRequestRow {"EscapedNameInFolder", "file:///data/att/7/my%20pic.png", RequestKind::Picture, false, false, true},
        SRequestRow {"LocalhostHost", "file://localhost/run/qbx/img1.png", RequestKind::Picture, false, false, true},
        SRequestRow {"SiblingFolderWithSamePrefix", "file:///data/att/70/pic.png", RequestKind::Picture, false, false,
                     false},
        SRequestRow {"DotDotOutOfFolder", "file:///data/att/7/../../secret.png", RequestKind::Picture, false, false,
                     false},
        SRequestRow {"EscapedDotDot", "file:///data/att/7/%2e%2e/x.png", RequestKind::Picture, false, false, false},
        SRequestRow {"FileOutsideEveryFolder", "file:///etc/passwd", RequestKind::Picture, false, false, false},
        SRequestRow {"TheFolderItself", "file:///data/att/7", RequestKind::Picture, false, false, false},
        SRequestRow {"InsertedFile", "file:///home/u/inserted.png", RequestKind::Picture, false, false, true},
        SRequestRow {"OtherHost", "file://server/data/att/7/pic.png", RequestKind::Picture, false, false, false},
        SRequestRow {"DataPicture", "data:image/png;base64,AAAA", RequestKind::Picture, false, false, true},
        SRequestRow {"JavascriptAddress", "javascript:alert(1)", RequestKind::Other, true, true, false},
        SRequestRow {"FtpAddress", "ftp://example.org/a.png", RequestKind::Picture, true, false, false},
        SRequestRow {"NoScheme", "pic.png", RequestKind::Picture, true, false, false}),
    [](const ::testing::TestParamInfo<SRequestRow>& info) { return std::string(info.param.name); });

// The numbers the item windows' command maps name, each with what carries
// it out here; the table is searched by number.
TEST(BrowserCommands, EveryMappedNumberHasItsCommand)
{
    // IDM_BACKCOLOR and IDM_OVERRIDE_CURSOR have no row, so this test says nothing about them.
    const struct {
        UINT id;
        browser::CommandKind kind;
        const char* name;
        bool latches;
    } rows[] = {
        {browser::IDM_BOLD, browser::CommandKind::Editing, "bold", true},
        {browser::IDM_ITALIC, browser::CommandKind::Editing, "italic", true},
        {browser::IDM_UNDERLINE, browser::CommandKind::Editing, "underline", true},
        {browser::IDM_STRIKETHROUGH, browser::CommandKind::Editing, "strikeThrough", true},
        {browser::IDM_UNORDERLIST, browser::CommandKind::Editing, "insertUnorderedList", true},
        {browser::IDM_ORDERLIST, browser::CommandKind::Editing, "insertOrderedList", true},
        {browser::IDM_JUSTIFYLEFT, browser::CommandKind::Editing, "justifyLeft", true},
        {browser::IDM_JUSTIFYCENTER, browser::CommandKind::Editing, "justifyCenter", true},
        {browser::IDM_JUSTIFYRIGHT, browser::CommandKind::Editing, "justifyRight", true},
        {browser::IDM_CUT, browser::CommandKind::Page, "cut", false},
        {browser::IDM_COPY, browser::CommandKind::Page, "copy", false},
        {browser::IDM_PASTE, browser::CommandKind::Page, "paste", false},
        {browser::IDM_OUTDENT, browser::CommandKind::Editing, "outdent", false},
        {browser::IDM_INDENT, browser::CommandKind::Editing, "indent", false},
        {browser::IDM_FONT, browser::CommandKind::Host, "font", false},
        {browser::IDM_SELECTALL, browser::CommandKind::Page, "selectAll", false},
        {browser::IDM_UNDO, browser::CommandKind::Page, "undo", false},
        {browser::IDM_REDO, browser::CommandKind::Page, "redo", false},
        {browser::IDM_IMAGE, browser::CommandKind::Editing, "insertImage", false},
        {browser::IDM_HYPERLINK, browser::CommandKind::Editing, "createLink", false},
        {browser::IDM_FIND, browser::CommandKind::Host, "find", false},
        {browser::IDM_FONTSIZE, browser::CommandKind::Editing, "fontSize", false},
        {browser::IDM_FONTNAME, browser::CommandKind::Editing, "fontName", false},
        {browser::IDM_FORECOLOR, browser::CommandKind::Editing, "foreColor", false},
        {browser::IDM_DELETE, browser::CommandKind::Editing, "delete", false},
        {browser::IDM_CLEARSELECTION, browser::CommandKind::Editing, "clearSelection", false},
        {browser::IDM_HTMLEDITMODE, browser::CommandKind::Host, "editMode", false},
        {browser::IDM_COMPOSESETTINGS, browser::CommandKind::Host, "composeSettings", false},
    };
    for (const auto& row : rows) {
        const browser::SCommand* command = browser::FindCommand(row.id);
        // Ends the test on a missing command, since the checks below read through the pointer.
        ASSERT_NE(command, nullptr) << row.id;
        EXPECT_EQ(command->kind, row.kind) << row.id;
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(command->name, row.name) << row.id;
        EXPECT_EQ(command->latches, row.latches) << row.id;
    }
    // Numbers around and between the entries, where a search by number could go astray: 0 and 14
    // lie below the lowest, IDM_COPY (15), 2183 just before IDM_ORDERLIST (2184), and 9999 and
    // 32784 above the highest, IDM_OVERRIDE_CURSOR (2420).
    for (UINT missing : {0u, 14u, 32784u, 2183u, 9999u})
        EXPECT_EQ(browser::FindCommand(missing), nullptr) << missing;
}

TEST(BrowserFactory, WithoutAFactoryNoDocumentIsMadeAndTheReasonIsGiven)
{
    // A null pointer makes an empty std::function, which counts as no factory.
    browser::SetDocumentFactory(nullptr);
    std::string why;
    EXPECT_EQ(browser::CreateDocument(nullptr, {}, why), nullptr);
    EXPECT_FALSE(why.empty());
}

}  // namespace
