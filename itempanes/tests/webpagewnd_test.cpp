// The web page window without the browser component: the address bar's
// typed addresses in their order, an address typed again in another case,
// "Copy to Selector", and the line that says why no page shows.
#include "itempanes/WebPageWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/WebPageNode.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

using namespace itempanes_test;

namespace {

using List = std::vector<std::string>;

// m_Wnd belongs to this class, so it is destroyed before the WindowFixture destructor takes down
// the editor pool and unsets the main window.
class WebPageWndTest : public WindowFixture {
protected:
    // The typed addresses are written straight into the item's own array, so a test calls this
    // before Make: the address bar is expected to show them as soon as the window is created. With
    // the default url the item starts without an address.
    CWebPageNode* AddPage(const List& typed, const std::string& url = std::string())
    {
        auto* page = dynamic_cast<CWebPageNode*>(Doc().CreateNode(NT_WEB_PAGE, true));
        page->SetCaption("Page");
        page->SetLocationURL(url);
        page->GetTypedURLArray() = typed;
        m_File.GetFileItem()->AddNode(page);
        return page;
    }
    CWebPageWnd m_Wnd;
};

TEST_F(WebPageWndTest, WithoutTheBrowserTheBarShowsTheTypedAddressesAndALineSaysWhy)
{
    CWebPageNode* page = AddPage({"http://a.example/", "http://b.example/"});
    ASSERT_TRUE(Make(m_Wnd, page));
    EXPECT_EQ(m_Wnd.GetBrowser(), nullptr);
    EXPECT_FALSE(m_Wnd.GetFallbackReason().empty());
    ASSERT_NE(m_Wnd.GetAddressBar(), nullptr);
    EXPECT_EQ(m_Wnd.GetAddressBar()->GetItems(), (List {"http://a.example/", "http://b.example/"}));
    // -1 means no entry is selected: creating the window fills the list but picks nothing from it.
    EXPECT_EQ(m_Wnd.GetAddressBar()->GetCurSel(), -1);
}

TEST_F(WebPageWndTest, PickingAnEntryMovesItFirstAndTheOthersKeepTheirOrder)
{
    const List five = {"http://1.example/", "http://2.example/", "http://3.example/", "http://4.example/",
                       "http://5.example/"};
    // Picking index 2 takes the third address out and puts it first, so 1 2 3 4 5 becomes 3 1 2 4
    // 5. Index 0 is the edge case that must leave the list as it was.
    const struct {
        int picked;
        List expected;
    } rows[] = {
        {2, {"http://3.example/", "http://1.example/", "http://2.example/", "http://4.example/", "http://5.example/"}},
        {0, five},
        {4, {"http://5.example/", "http://1.example/", "http://2.example/", "http://3.example/", "http://4.example/"}},
    };
    for (const auto& row : rows) {
        // A pick reorders the item's array, so each row starts from a new page with the untouched
        // list of five.
        CWebPageNode* page = AddPage(five);
        CWebPageWnd wnd;
        ASSERT_TRUE(Make(wnd, page));
        wnd.GetAddressBar()->SetCurSel(row.picked);
        wnd.OnNewAddress();
        EXPECT_EQ(page->GetTypedURLArray(), row.expected) << row.picked;
        // Make gives each window the same child id in the same container, so this row's window
        // goes before the next row makes its own.
        wnd.DestroyWindow();
    }
}

TEST_F(WebPageWndTest, AnAddressTypedAgainInAnotherCaseSelectsTheEntryAndAddsNone)
{
    CWebPageNode* page = AddPage({"http://a.example/", "http://B.example/Path"});
    ASSERT_TRUE(Make(m_Wnd, page));
    // Opening took the caption for the address; an item without one:
    page->SetLocationURL("");
    // The blanks at both ends must be cut off, and host and path both differ in case from the
    // stored entry.
    m_Wnd.SetAddressText("  http://b.EXAMPLE/path ");
    m_Wnd.OnNewAddressEnter();
    // The bar and the item keep different orders: the bar leaves its entries in place and selects
    // index 1, while the item's array moves the match to the front. Both keep the stored spelling,
    // not the one just typed.
    EXPECT_EQ(m_Wnd.GetAddressBar()->GetItems(), (List {"http://a.example/", "http://B.example/Path"}));
    EXPECT_EQ(m_Wnd.GetAddressBar()->GetCurSel(), 1);
    EXPECT_EQ(page->GetTypedURLArray(), (List {"http://B.example/Path", "http://a.example/"}));
    // The first address typed becomes the item's.
    EXPECT_EQ(page->GetLocationURL(), "http://b.EXAMPLE/path");
    m_Wnd.SetAddressText("http://c.example/");
    m_Wnd.OnNewAddressEnter();
    EXPECT_EQ(m_Wnd.GetAddressBar()->GetItems().size(), 3u);
    EXPECT_EQ(page->GetTypedURLArray().front(), "http://c.example/");
    // The new address joins both lists, but the item already has a location by now, so that stays.
    EXPECT_EQ(page->GetLocationURL(), "http://b.EXAMPLE/path");
}

TEST_F(WebPageWndTest, CopyToSelectorNamesTheItemByTheAddressAndMakeOfflineNeedsOne)
{
    CWebPageNode* page = AddPage({});
    ASSERT_TRUE(Make(m_Wnd, page));
    // Opening may have put the caption into the bar as an address, so it is emptied first to test
    // the case of no address.
    m_Wnd.SetAddressText("");
    m_Wnd.OnMakeOffline();
    EXPECT_EQ(page->GetOfflineContent().GetCount(), 0u);
    m_Wnd.SetAddressText("http://d.example/");
    m_Wnd.OnGetURL();
    // One call writes the address to four places: the caption, which was "Page", the location, the
    // last address and the typed list.
    EXPECT_EQ(page->GetCaption(), "http://d.example/");
    EXPECT_EQ(page->GetLocationURL(), "http://d.example/");
    EXPECT_EQ(page->GetLastURL(), "http://d.example/");
    EXPECT_EQ(page->GetTypedURLArray(), (List {"http://d.example/"}));
}

}  // namespace
