// CWebPageWnd: the window of a web page item. An address bar at the top
// keeps the addresses typed for the item; below it a browser control shows
// the page with its own scripts, in a profile of its own. A page can be
// kept inside the item as an offline copy: while one exists, every visit
// to its address shows the copy, with scripts and the network off, and
// the address bar still shows the web address. The copies the window
// shows are known by its translation map, never by a pattern in their
// names. Without the browser component the window shows the address bar
// and a line saying why. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/IECtrl.h"

#include <map>
#include <memory>
#include <string>

class CComboBox;
class CEdit;
class CWebPageNode;

class CWebPageWnd : public CElementWnd {
public:
    static constexpr UINT IDC_ADDRESS = 59393;
    static constexpr UINT IDC_BROWSER = 59648;
    static constexpr UINT IDC_FALLBACK = 59649;
    static constexpr UINT ID_GO_BACK = 32817;
    static constexpr UINT ID_GO_FORWARD = 32818;
    static constexpr UINT ID_GO_SEARCH = 32819;
    static constexpr UINT ID_GO_HOME = 32820;
    static constexpr UINT ID_VIEW_STOP = 32876;
    static constexpr UINT ID_VIEW_REFRESH = 32874;
    static constexpr UINT ID_MAKE_OFFLINE = 32836;
    static constexpr UINT ID_GET_URL = 107;
    static constexpr UINT ID_OPEN_EXTERNAL = 117;
    // The page as shown to a printer the user picks.
    static constexpr UINT ID_PRINT = 105;
    static constexpr int kAddressHeight = 24;

    CWebPageWnd();
    ~CWebPageWnd() override;

    CWebPageNode* GetWebPageNode() const;
    CComboBox* GetAddressBar() const { return m_pAddress.get(); }
    CIECtrl* GetBrowser() const;
    const std::string& GetFallbackReason() const { return m_csFallback; }
    bool IsOffline() const { return m_bOffline; }
    // The document shown has completed since the last navigation.
    bool IsPageShown() const { return m_bShown; }

    // Goes to an address (the item's offline copy of it when there is one).
    void Navigate(const std::string& url);
    // Keeps the page now shown as the item's offline copy of the address in
    // the address field; false when nothing was kept.
    bool MakeOffline();
    void AddOfflineURL(const std::string& value, const std::string& url);
    // The web address of an offline copy's address, setting the offline
    // flag; empty, the flag unchanged, for one the map does not hold.
    std::string TranslateOfflineURL(const std::string& url);

    // The address bar: the address added once (letter case ignored), and
    // with select the entry of that address selected.
    void AddURLToComboBox(const std::string& url, bool select);
    void UpdateAddressBar();
    // The item's typed list from the bar: the selected entry first, the
    // others in their order.
    void UpdateTypedURLList();
    std::string GetAddressText() const;
    void SetAddressText(const std::string& text);
    // An entry picked in the bar's list, and Enter in its field.
    void OnNewAddress();
    void OnNewAddressEnter();

    // The browser's search page and home page: the texts "SearchPage" and
    // "StartPage" of the options' group "Browser"; without them a search
    // engine's address and a blank page.
    static constexpr const char* kDefaultSearchPage = "https://duckduckgo.com/";
    std::string GetBrowserPage(bool search) const;
    void OnGoSearchTheWeb() { GoToBrowserPage(true); }
    void OnGoStartPage() { GoToBrowserPage(false); }
    void OnMakeOffline();
    void OnViewRefresh();
    void OnGetURL();
    void OnOpenExternal();

    void SaveContent() override;
    void OnCaptionChanged() override;

    // The browser's events, from its host.
    bool OnBeforeNavigate2(const std::string& url);
    void OnDocumentComplete(const std::string& url);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class CPageHost;

    void Reposition();
    void GoToBrowserPage(bool search);
    // The copy of an address shown from its file, scripts and network off.
    void ShowOffline(const std::string& url);
    browser::SContentPolicy LivePolicy() const;

    std::unique_ptr<CComboBox> m_pAddress;
    std::unique_ptr<CPageHost> m_pHost;
    std::unique_ptr<CEdit> m_pFallback;
    std::string m_csFallback;
    bool m_bOffline = false;
    bool m_bShown = false;
    std::string m_csLastNavigated;
    // Every address of the bar, lower-cased, between two newlines.
    std::string m_csKnown;
    // Lower-cased file address of a copy shown -> the web address.
    std::map<std::string, std::string> m_Translation;
};
