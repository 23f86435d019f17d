// Old file links, folder links and file managers: each record at the
// versions where it changes becomes the current link with its path (a file
// manager with its view mode and flags) and goes out again; a folder link's
// kept children are read by version: its old listing (file and folder
// links) is listed again from the disk, any other kept child is a fault of
// its own, never silently dropped.
#include "components/converter/tests/converter_support.h"

#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using convtest::CImport;

struct LinkRow {
    std::string name;
    int version;
    // The item (JSON) below the root.
    std::string item;
    NODETYPE kind;
    std::string path;
    unsigned mode;
    unsigned flags;
    // Captions of the kept children that are faults.
    std::vector<std::string> faults;
};

class OldLink : public ::testing::TestWithParam<LinkRow> {};

TEST_P(OldLink, KeepsItsPathAndItsChildrenByVersion)
{
    const LinkRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldlink");
    const std::string recipe = "{\"version\": " + std::to_string(row.version) +
                                   ", \"root\": {\"caption\": \"R\", \"children\": [" + row.item +
                                   ", {\"kind\": \"note\", \"caption\": \"after\", \"text\": \"t\"}]}}";
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    std::vector<std::string> captions;
    for (const auto& fault : faults)
        captions.push_back(fault.GetItemCaption());
    EXPECT_EQ(captions, row.faults);

    CFileNode* pRoot = import.File().GetFileItem();
    ASSERT_EQ(pRoot->GetChildrenCount(0), 2);
    CNode* pNode = pRoot->GetNode(0, 0);
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(pNode->GetNodeType(), row.kind);
    EXPECT_EQ(static_cast<CElement*>(pNode)->GetCaption(), "link");
    EXPECT_EQ(static_cast<CElement*>(pNode)->GetFilePath(), row.path);
    if (auto* pManager = dynamic_cast<CFileManagerNode*>(pNode)) {
        FOLDERSETTINGS settings;
        pManager->GetFolderSettings(settings);
        EXPECT_EQ(settings.ViewMode, row.mode);
        EXPECT_EQ(settings.fFlags, row.flags);
    }
    EXPECT_EQ(pRoot->GetNode(1, 0)->GetNodeType(), NT_NOTE);

    // Written at 93: the path (and the settings) again, no children kept.
    CLegacyImport writer;
    ASSERT_EQ(writer.SaveFile(*pRoot, folder + "/out.wd2", false), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(dump.find("\"path\": \"" + row.path + "\""), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\"kept\""), std::string::npos) << dump;
    if (row.kind == NT_FILE_MANAGER) {
        EXPECT_NE(dump.find("\"mode\": " + std::to_string(row.mode) + ", \"view_flags\": " +
                            std::to_string(row.flags) + ", \"view_hex\": \"\""),
                  std::string::npos)
            << dump;
    }
    EXPECT_NE(dump.find("\"caption\": \"after\""), std::string::npos) << dump;
}

const char kListing[] = R"([{"kind": "filelink", "caption": "a.txt", "path": "/srv/share/a.txt"},
    {"kind": "folderlink", "caption": "sub", "path": "/srv/share/sub"}])";
const char kListingAndNote[] = R"([{"kind": "filelink", "caption": "a.txt", "path": "/srv/share/a.txt"},
    {"kind": "note", "caption": "kept note", "text": "x"}])";

std::string Folder(const char* kind, bool kept, const std::string& children, const std::string& extra = "")
{
    return std::string("{\"kind\": \"") + kind + "\", \"caption\": \"link\", \"path\": \"/srv/share\"" +
           (kept ? ", \"kept\": true" : "") + ", \"children\": " + children + extra + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldLink,
    ::testing::Values(
        LinkRow{"FileLinkV72", 72, R"({"kind": "filelink", "caption": "link", "path": "/home/u/a b.txt"})",
                NT_FILE_LINK, "/home/u/a b.txt", 0, 0, {}},
        LinkRow{"FileLinkV93", 93, R"({"kind": "filelink", "caption": "link", "path": "/home/u/\u00e9t\u00e9.odt"})",
                NT_FILE_LINK, "/home/u/\xc3\xa9t\xc3\xa9.odt", 0, 0, {}},
        // Below 72 no children record at all.
        LinkRow{"FolderLinkV71", 71, Folder("folderlink", false, "[]"), NT_FOLDER_LINK, "/srv/share", 0, 0, {}},
        // From 72 to 76 the children always stand in the record.
        LinkRow{"FolderLinkV75Listing", 75, Folder("folderlink", false, kListing), NT_FOLDER_LINK, "/srv/share", 0,
                0, {}},
        LinkRow{"FolderLinkV76Note", 76, Folder("folderlink", false, kListingAndNote), NT_FOLDER_LINK,
                "/srv/share", 0, 0, {"kept note"}},
        // From 77 to 90 only when kept.
        LinkRow{"FolderLinkV80NotKept", 80, Folder("folderlink", false, kListingAndNote), NT_FOLDER_LINK,
                "/srv/share", 0, 0, {}},
        LinkRow{"FolderLinkV80Kept", 80, Folder("folderlink", true, kListingAndNote), NT_FOLDER_LINK,
                "/srv/share", 0, 0, {"kept note"}},
        // From 91 a byte says so.
        LinkRow{"FolderLinkV93NotKept", 93, Folder("folderlink", false, "[]"), NT_FOLDER_LINK, "/srv/share", 0, 0,
                {}},
        LinkRow{"FolderLinkV93Kept", 93, Folder("folderlink", true, kListingAndNote), NT_FOLDER_LINK, "/srv/share",
                0, 0, {"kept note"}},
        // Below 72 a file manager has no settings.
        LinkRow{"FileManagerV71", 71, Folder("filemanager", false, "[]", R"(, "mode": 3, "view_flags": 9)"),
                NT_FILE_MANAGER, "/srv/share", 0, 0, {}},
        LinkRow{"FileManagerV72", 72,
                Folder("filemanager", false, kListing, R"(, "mode": 3, "view_flags": 65, "view_hex": "0102")"),
                NT_FILE_MANAGER, "/srv/share", 3, 65, {}},
        LinkRow{"FileManagerV93Kept", 93,
                Folder("filemanager", true, kListingAndNote, R"(, "mode": 2, "view_flags": 1)"), NT_FILE_MANAGER,
                "/srv/share", 2, 1, {"kept note"}}),
    RowName<LinkRow>);

// A file manager whose view state is cut short ends the read.
TEST(OldLinkDamaged, AViewStateCutShortFailsTheFile)
{
    const std::string folder = testsupport::MakeTempFolder("oldlinkcut");
    convtest::BuildOldFile(R"({"version": 93, "root": {"caption": "R", "children": [
        {"kind": "filemanager", "caption": "m", "path": "/p", "view_hex": "01020304"}]}, "truncate": -2})",
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
}

}  // namespace
