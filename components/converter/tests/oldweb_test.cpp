// Old web pages: title, location and typed addresses at the versions that
// hold them; an offline copy becomes the page's HTML, written into a folder
// of its own and taken by the current copy, scripts and all, as bytes:
// nothing runs and nothing is fetched, and no file is left behind. Export
// carries the texts, no copy.
#include "components/converter/tests/converter_support.h"

#include "components/converter/elements/HtmlData.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

struct PageRow {
    std::string name;
    int version;
    std::string title;
    std::string location;
    std::vector<std::string> typed;
    std::size_t copies;
};

// A page whose script would fetch and write if it ran, and whose page file
// is named to climb out of its folder.
const char kPage[] = "<html><script>fetch('http://127.0.0.1:9/x');document.write('ran')</script>Hallo</html>";

class OldWebPage : public ::testing::TestWithParam<PageRow> {};

TEST_P(OldWebPage, KeepsWhatItsVersionHoldsAndItsCopiesAsBytes)
{
    const PageRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldweb");
    const std::string page = R"({"kind": "webpage", "caption": "site", "title": "Die Seite",
        "location": "http://example.org/a", "typed": ["example.org", "http://example.org/a"],
        "copies": [{"url": "http://example.org/a", "page": ")" + std::string(kPage) + R"(",
                    "files": [{"kind": "attachment", "caption": "img", "page": "../../escape.png",
                               "file": {"name": "escape.png", "data": "PNGDATA"}}]},
                   {"url": "HTTP://EXAMPLE.ORG/A", "page": "<p>second</p>"},
                   {"url": "http://example.org/b", "page": "<p>b</p>"}]})";
    convtest::BuildOldFile(RootRecipe(row.version, page), folder + "/old.wd2");
    const std::string privateFolder = xdg::GetPrivateTempFolder();
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(privateFolder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    auto* pPage = dynamic_cast<CWebPageNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(pPage, nullptr);
    pPage->MakeSureLoaded();
    EXPECT_EQ(pPage->GetTitle(), row.title);
    EXPECT_EQ(pPage->GetLocationURL(), row.location);
    EXPECT_EQ(pPage->GetTypedURLArray(), row.typed);
    EXPECT_EQ(pPage->GetOfflineContent().GetCount(), row.copies);
    if (row.copies) {
        // Addresses that differ in letter case name one copy: the later one.
        const auto& data = pPage->GetOfflineContent()["http://example.org/a"].GetData();
        EXPECT_EQ(std::string(data.begin(), data.end()), "<p>second</p>");
        const auto& b = pPage->GetOfflineContent()["http://example.org/b"].GetData();
        EXPECT_EQ(std::string(b.begin(), b.end()), "<p>b</p>");
    }
    // Nothing written stays behind, inside or outside the private folder.
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(std::filesystem::exists(privateFolder + "/../escape.png"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/escape.png"));

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(dump.find("\"title\": \"" + row.title + "\", \"location\": \"" + row.location + "\""),
              std::string::npos)
        << dump;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldWebPage,
    ::testing::Values(
        // Below 63 neither title nor location; below 80 the title only;
        // below 87 no copies.
        PageRow{"V62", 62, "", "", {}, 0},
        PageRow{"V79", 79, "Die Seite", "", {}, 0},
        PageRow{"V86", 86, "Die Seite", "http://example.org/a", {"example.org", "http://example.org/a"}, 0},
        PageRow{"V93", 93, "Die Seite", "http://example.org/a", {"example.org", "http://example.org/a"}, 2}),
    RowName<PageRow>);

// The first copy's page (with its script) is carried byte for byte.
TEST(OldWebPage, APageWithAScriptIsCarriedAsItsBytes)
{
    const std::string folder = testsupport::MakeTempFolder("oldwebscript");
    const std::string recipe = RootRecipe(93, R"({"kind": "webpage", "caption": "s", "copies": [
            {"url": "http://h/", "page": ")" + std::string(kPage) + "\"}]}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    auto* pPage = dynamic_cast<CWebPageNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(pPage, nullptr);
    pPage->MakeSureLoaded();
    const auto& data = pPage->GetOfflineContent()["http://h/"].GetData();
    EXPECT_EQ(std::string(data.begin(), data.end()), kPage);
}

// A copy whose page files are damaged ends the read with a clear error;
// the fault text is taken while the copy's items live.
TEST(OldWebPage, ACopyWhosePageFilesAreDamagedEndsTheReadCleanly)
{
    const std::string folder = testsupport::MakeTempFolder("oldwebdamaged");
    convtest::BuildOldFile(RootRecipe(93, R"({"kind": "webpage", "caption": "s", "copies": [
        {"url": "http://h/", "page": "<p/>", "files": [{"kind": "raw", "hex": "ff"}]}]})"),
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
    EXPECT_FALSE(import.ErrorMessage().empty());
}

}  // namespace
