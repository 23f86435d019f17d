/*
 * Runs the window of a web page item: address bar, browser host and the item's offline copies. A
 * live visit goes from Navigate to the host, which asks OnBeforeNavigate2 first; if the item has a
 * copy of that address the navigation is refused and a posted message leads to ShowOffline.
 * ShowOffline leaves the copy's HTML pending and loads a blank document, and OnDocumentComplete
 * then writes the HTML into it. m_bOffline tells whether a copy is on show, and m_bShown is false
 * from the start of a navigation until its document completes. The address bar's text, not the
 * browser's own address, is what copies are kept under and what is saved to the item.
 */
#include "itempanes/WebPageWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/WebPageNode.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/xdg/xdgdirs.h"
#include "widgetkit/QBUtils.h"
#include "wintools/TextHelpers.h"

#include <cctype>
#include <cerrno>
#include <mutex>

namespace {

// Shows an item's offline copy after the navigation that asked for it.
constexpr UINT WM_SHOW_OFFLINE = WM_USER + 0x171;

// The cast to unsigned char matters: tolower is undefined for negative values, which bytes above
// 127 give where char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // At least one other character exists here, so the last position is valid. For two spaces,
    // "ab" and a newline, first is 2 and last is 3, which gives a length of 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The HTML written to a new file only this user may read, made where no
// file was (never through a link); its path, or empty.
std::string WritePrivateFile(const std::string& html)
{
    const std::string folder = xdg::GetPrivateTempFolder();
    fsutil::IFileSystem& disk = fsutil::GetFileSystem();
    // Names run from page0.html to page999.html. A name already taken moves on to the next one,
    // any other error gives up at once, and so does a thousand taken names.
    for (int i = 0; i < 1000; ++i) {
        const std::string path = folder + "/page" + std::to_string(i) + ".html";
        std::unique_ptr<fsutil::IFile> file;
        const int error = disk.Create(path, 0600, &file);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return std::string();
        if (file->WriteAt(0, html.data(), html.size()) == 0)
            return path;
        // The file is closed before it is removed, so a failed write leaves no partial page
        // behind. After a success the caller has to remove the file.
        file.reset();
        disk.Remove(path);
        return std::string();
    }
    return std::string();
}

// Only web addresses are gone to and handed to the user's browser; an
// item's address from a file may name anything.
bool IsWebAddress(const std::string& url)
{
    // Lower-casing first makes the prefix test catch "MAILTO:" as well.
    return CHTMLEditDesigner::IsOpenable(url) && Lower(url).rfind("mailto:", 0) != 0;
}

}  // namespace

// The browser host of a page: no design mode, the window hears its events.
class CWebPageWnd::CPageHost : public CIECtrl {
public:
    explicit CPageHost(CWebPageWnd& owner) : m_owner(owner) {}
    std::string GetStartDocument() const override { return std::string(); }
    // The offline copy waiting for its blank document.
    std::string m_csPendingCopy;
    // One slot only: if a second navigation is refused before the posted message is handled, the
    // later address replaces the earlier one.
    std::string m_csPendingAddress;

protected:
    // True refuses the navigation; the window returns it when it will show a copy instead.
    bool CancelNavigation(const std::string& url) override { return m_owner.OnBeforeNavigate2(url); }
    BOOL OnBeforeNavigate2(const std::string&) override { return TRUE; }
    BOOL OnNavigateComplete2(const std::string&) override { return TRUE; }
    BOOL OnDocumentComplete(const std::string& url) override
    {
        m_owner.OnDocumentComplete(url);
        return TRUE;
    }
    // A link in a copy goes to its page, live or kept.
    void OnLinkClicked(const std::string& url) override
    {
        if (IsWebAddress(url))
            m_owner.Navigate(url);
    }

private:
    CWebPageWnd& m_owner;
};

// Ties the commands to the window. The handlers look the browser up at each call, because the
// window can live without one when the component failed to start.
CWebPageWnd::CWebPageWnd()
{
    MapCommand(ID_GO_BACK, [this] {
        if (CIECtrl* b = GetBrowser())
            b->GetDHtmlDocument()->GoBack();
    });
    MapUpdate(ID_GO_BACK, [this](CCmdUI* ui) {
        ui->Enable(GetBrowser() && GetBrowser()->GetDHtmlDocument()->CanGoBack() ? TRUE : FALSE);
    });
    MapCommand(ID_GO_FORWARD, [this] {
        if (CIECtrl* b = GetBrowser())
            b->GetDHtmlDocument()->GoForward();
    });
    MapUpdate(ID_GO_FORWARD, [this](CCmdUI* ui) {
        ui->Enable(GetBrowser() && GetBrowser()->GetDHtmlDocument()->CanGoForward() ? TRUE : FALSE);
    });
    MapCommand(ID_GO_SEARCH, [this] { OnGoSearchTheWeb(); });
    MapCommand(ID_GO_HOME, [this] { OnGoStartPage(); });
    MapCommand(ID_VIEW_STOP, [this] {
        if (CIECtrl* b = GetBrowser())
            b->GetDHtmlDocument()->Stop();
    });
    MapCommand(ID_VIEW_REFRESH, [this] { OnViewRefresh(); });
    MapCommand(ID_MAKE_OFFLINE, [this] { OnMakeOffline(); });
    MapUpdate(ID_MAKE_OFFLINE, [this](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_bOffline ? 1 : 0);
    });
    MapCommand(ID_GET_URL, [this] { OnGetURL(); });
    MapCommand(ID_OPEN_EXTERNAL, [this] { OnOpenExternal(); });
    MapCommand(ID_PRINT, [this] {
        if (CIECtrl* browser = GetBrowser()) {
            const CElement* element = GetElement();
            browser->Print(element ? element->GetCaption() : std::string());
        }
    });
    // Disabled between the start of a navigation and the completion of its document, when m_bShown
    // is false.
    MapUpdate(ID_PRINT, [this](CCmdUI* ui) { ui->Enable(GetBrowser() && IsPageShown() ? TRUE : FALSE); });
}

// Defined here because the unique_ptr members need complete types to delete, and CPageHost is
// complete only in this file.
CWebPageWnd::~CWebPageWnd() = default;

// Null when there is no node or the node is of another kind, so callers test the result.
CWebPageNode* CWebPageWnd::GetWebPageNode() const
{
    return dynamic_cast<CWebPageNode*>(GetNode());
}

// Null after a failed start and also while the host has no document; code that goes on to the
// document relies on this one test.
CIECtrl* CWebPageWnd::GetBrowser() const
{
    return m_pHost && m_pHost->GetDHtmlDocument() ? m_pHost.get() : nullptr;
}

browser::SContentPolicy CWebPageWnd::LivePolicy() const
{
    // A page runs its own scripts and follows its links, in an
    // off-the-record profile of its own.
    browser::SContentPolicy policy;
    policy.bScripts = true;
    policy.bRemote = true;
    policy.bNavigation = true;
    return policy;
}

int CWebPageWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // A missing address bar fails the creation of the window, while a missing browser does not: it
    // leads to the read-only text below.
    m_pAddress = std::make_unique<CComboBox>();
    if (!m_pAddress->CreateEx(0, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, "", RECT {0, 0, 200, 120}, this, IDC_ADDRESS))
        return -1;
    m_pHost = std::make_unique<CPageHost>(*this);
    if (!m_pHost->Create("CWebPageWnd", WS_CHILD | WS_VISIBLE, RECT {}, this, IDC_BROWSER, LivePolicy())) {
        m_csFallback =
            m_pHost->GetFailure().empty() ? std::string("The web browser component is missing.") : m_pHost->GetFailure();
        // The reason has been copied out by now. The reset also makes GetBrowser return null and
        // Reposition lay out the fallback in the host's place.
        m_pHost.reset();
        m_pFallback = std::make_unique<CEdit>();
        if (m_pFallback->CreateEx(0, WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY,
                                  m_csFallback + "\r\nThe page cannot be shown here.", RECT {}, this, IDC_FALLBACK))
            m_pFallback->SetReadOnly(TRUE);
    }
    UpdateAddressBar();
    if (CWebPageNode* page = GetWebPageNode()) {
        SetWindowText(page->GetCaption());
        const std::string url = Trimmed(page->GetURL());
        // Without a browser the address is still put in the bar, where it can be edited or opened
        // externally.
        if (!url.empty() && GetBrowser())
            Navigate(url);
        else
            SetAddressText(url);
    }
    // The browser and the fallback were created with an empty rectangle and get their size only
    // here.
    Reposition();
    return 0;
}

void CWebPageWnd::OnDestroy()
{
    // Loading is stopped while the window still exists, since the host's events are delivered to
    // this object.
    if (CIECtrl* b = GetBrowser())
        b->GetDHtmlDocument()->Stop();
    m_Translation.clear();
    CElementWnd::OnDestroy();
}

void CWebPageWnd::Reposition()
{
    RECT client {};
    GetClientRect(&client);
    // Maximized, the bar takes 0 to 24 and the page the rest; otherwise both move down by the
    // caption height.
    const int top = (IsMaximized() ? 0 : kCaptionHeight);
    if (m_pAddress && m_pAddress->GetSafeHwnd()) {
        RECT bar {client.left, top, client.right, top + kAddressHeight};
        m_pAddress->MoveWindow(&bar, TRUE);
    }
    RECT place {client.left, top + kAddressHeight, client.right, client.bottom};
    // In a client area 10 high with top 0, the page would run from 24 to 10; the bottom is raised
    // to 24, giving a height of zero rather than a negative one.
    if (place.bottom < place.top)
        place.bottom = place.top;
    CWnd* body = m_pHost ? static_cast<CWnd*>(m_pHost.get()) : m_pFallback.get();
    if (body && body->GetSafeHwnd())
        body->MoveWindow(&place, TRUE);
}

void CWebPageWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    // May run before the controls exist, which is why Reposition tests each one and its handle.
    Reposition();
}

LRESULT CWebPageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Arrives after the refused navigation has returned. The address is taken from the host, as
    // the message carries none.
    if (message == WM_SHOW_OFFLINE) {
        if (m_pHost)
            ShowOffline(m_pHost->m_csPendingAddress);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDC_ADDRESS && HIWORD(wParam) == CBN_SELCHANGE) {
        OnNewAddress();
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == 0) {
        OnNewAddressEnter();
        return 0;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

// ---- navigation ----

void CWebPageWnd::Navigate(const std::string& url)
{
    CIECtrl* b = GetBrowser();
    QBX_ASSERT(b && "m_pBrowserApp");
    if (!b)
        return;
    // Anything else is only shown in the bar; the page on display and its flags stay as they were.
    if (!IsWebAddress(url)) {
        _brtrace_("Web page - not a web address: %s\n", url.c_str());
        SetAddressText(url);
        return;
    }
    if (!m_bOffline)
        AddURLToComboBox(url, true);
    // A nonempty value here keeps OnCaptionChanged from loading the item's address again.
    m_csLastNavigated = url;
    m_bShown = false;
    // Set before every live visit, because ShowOffline leaves the browser with the closed policy.
    // If a copy exists for the address, the Navigate call below is refused and ShowOffline closes
    // the policy again.
    b->GetDHtmlDocument()->SetPolicy(LivePolicy());
    b->GetDHtmlDocument()->Navigate(url);
}

std::string CWebPageWnd::GetBrowserPage(bool search) const
{
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    std::string page;
    // An option made only of blanks counts as missing.
    if (options && options->GetText("Browser", search ? "SearchPage" : "StartPage", page) && !Trimmed(page).empty())
        return Trimmed(page);
    return search ? kDefaultSearchPage : "about:blank";
}

void CWebPageWnd::GoToBrowserPage(bool search)
{
    CIECtrl* b = GetBrowser();
    if (!b)
        return;
    const std::string page = GetBrowserPage(search);
    if (IsWebAddress(page)) {
        Navigate(page);
        return;
    }
    // A blank page (or an address that is no web address) shows nothing.
    m_bShown = false;
    // With this empty, a later caption change loads the item's own address again.
    m_csLastNavigated.clear();
    b->GetDHtmlDocument()->Navigate("about:blank");
}

bool CWebPageWnd::OnBeforeNavigate2(const std::string& url)
{
    CWebPageNode* page = GetWebPageNode();
    if (!page || !m_pHost || url.empty() || !page->IsOfflineContentAvailable(url))
        return false;
    // The copy is shown instead, once this navigation has been refused.
    m_pHost->m_csPendingAddress = url;
    // Posted rather than called: ShowOffline starts a navigation itself, and this one is still
    // waiting for its answer.
    PostMessage(WM_SHOW_OFFLINE, 0, 0);
    return true;
}

void CWebPageWnd::ShowOffline(const std::string& url)
{
    CWebPageNode* page = GetWebPageNode();
    CIECtrl* b = GetBrowser();
    // Asked again because the message is handled later, and the copy may have been removed since.
    if (!page || !b || !page->IsOfflineContentAvailable(url))
        return;
    const std::string path = page->ExtractOfflineData(url);
    std::string html;
    // On failure nothing has been changed yet, so the address, the flags and the policy stay as
    // they were.
    if (path.empty() || LoadFileToString(html, path.c_str(), false) == 0) {
        _brtrace_("Web page - the offline copy of %s cannot be read\n", url.c_str());
        return;
    }
    // The web address comes first and the file's address second; the second becomes the key of the
    // map.
    AddOfflineURL(url, Path2Url(path));
    SetAddressText(url);
    m_bOffline = true;
    m_bShown = false;
    // The pending copy has to be in place before the blank navigation starts, since the completion
    // of that document is what uses it.
    m_pHost->m_csPendingCopy = html;
    // A kept page runs nothing and fetches nothing.
    b->GetDHtmlDocument()->SetPolicy(browser::SContentPolicy {});
    b->GetDHtmlDocument()->Navigate("about:blank");
}

void CWebPageWnd::OnDocumentComplete(const std::string& url)
{
    if (m_pHost && !m_pHost->m_csPendingCopy.empty()) {
        // Taken out and cleared before it is written, so a completion raised by the writing is not
        // mistaken for the blank document again. If the writing fails, the document is treated
        // below like any other.
        const std::string copy = m_pHost->m_csPendingCopy;
        m_pHost->m_csPendingCopy.clear();
        if (m_pHost->SetDocumentHTML(copy) == S_OK) {
            m_bOffline = true;
            m_bShown = true;
            // Returns before the address is touched: the bar keeps the web address ShowOffline put
            // there, not that of the blank document.
            return;
        }
    }
    // Cleared first because TranslateOfflineURL can only set the flag. A file address the map
    // knows turns it on again and puts the web address in the bar.
    m_bOffline = false;
    std::string shown = TranslateOfflineURL(url);
    if (shown.empty())
        shown = url;
    SetAddressText(shown);
    m_bShown = true;
}

void CWebPageWnd::AddOfflineURL(const std::string& value, const std::string& url)
{
    // A second entry for the same file address, whatever its letter case, replaces the first.
    m_Translation[Lower(url)] = value;
}

std::string CWebPageWnd::TranslateOfflineURL(const std::string& url)
{
    const auto found = m_Translation.find(Lower(url));
    if (found == m_Translation.end())
        return std::string();
    // A side effect of the lookup: call this only for the document that is being shown.
    m_bOffline = true;
    return found->second;
}

bool CWebPageWnd::MakeOffline()
{
    CWebPageNode* page = GetWebPageNode();
    CIECtrl* b = GetBrowser();
    const std::string url = Trimmed(GetAddressText());
    if (!page || !b || url.empty())
        return false;
    b->GetDHtmlDocument()->Flush();
    const std::string html = b->GetDHtmlDocument()->GetDocumentHTML();
    if (html.empty())
        return false;
    // The page travels to the item through a temporary file, because MakeURLOffline takes a path.
    const std::string file = WritePrivateFile(html);
    if (file.empty()) {
        _brtrace_("Web page - the page cannot be kept offline\n");
        return false;
    }
    page->MakeURLOffline(url, file);
    // Removed whether or not the item kept the page, so MakeURLOffline must be done with the file
    // when it returns. The answer then comes from the item itself.
    fsutil::GetFileSystem().Remove(file);
    return page->IsOfflineContentAvailable(url);
}

void CWebPageWnd::OnMakeOffline()
{
    CWebPageNode* page = GetWebPageNode();
    if (!page)
        return;
    const std::string url = Trimmed(GetAddressText());
    // The command is a toggle. Going offline ends in an ordinary Navigate, which is refused
    // because the copy now exists and so brings the copy up.
    if (!m_bOffline) {
        if (url.empty())
            return;
        if (MakeOffline())
            Navigate(url);
        return;
    }
    // Removed before the Navigate at the end, which would otherwise be refused and show the copy
    // again.
    page->RemoveOfflineContent(url);
    // The map is keyed by file address, so the web address has to be searched for among the
    // values. The erase invalidates the iterator, hence the break right after it.
    for (auto it = m_Translation.begin(); it != m_Translation.end(); ++it)
        if (it->second == Lower(url) || Lower(it->second) == Lower(url)) {
            m_Translation.erase(it);
            break;
        }
    // Cleared before the call because Navigate adds the address to the bar only when this is
    // false.
    m_bOffline = false;
    Navigate(url);
}

void CWebPageWnd::OnViewRefresh()
{
    CIECtrl* b = GetBrowser();
    if (!b)
        return;
    if (m_bOffline) {
        // The copy shown is kept again and shown from the item.
        const std::string url = Trimmed(GetAddressText());
        // The HTML comes from the document in the browser, not from the network, so a refresh of a
        // copy fetches nothing new.
        if (MakeOffline())
            ShowOffline(url);
        return;
    }
    b->GetDHtmlDocument()->Reload();
}

void CWebPageWnd::OnGetURL()
{
    CWebPageNode* page = GetWebPageNode();
    const std::string url = GetAddressText();
    if (!page || url.empty())
        return;
    // Makes the address in the bar the item's own: its location, its last address and its caption.
    page->SetLocationURL(url);
    page->SetLastURL(url);
    if (CElement* element = GetElement())
        element->SetCaption(url);
    AddURLToComboBox(url, true);
    UpdateTypedURLList();
}

void CWebPageWnd::OnOpenExternal()
{
    std::string url = Trimmed(GetAddressText());
    // An empty bar falls back on the item's address. No browser control is needed, so this also
    // works when only the fallback text is shown.
    if (url.empty())
        if (CWebPageNode* page = GetWebPageNode())
            url = Trimmed(page->GetURL());
    if (IsWebAddress(url))
        QBUtils::LaunchBrowserEx(url, false);
}

// ---- the address bar ----

std::string CWebPageWnd::GetAddressText() const
{
    return m_pAddress ? m_pAddress->GetWindowText() : std::string();
}

void CWebPageWnd::SetAddressText(const std::string& text)
{
    if (m_pAddress)
        m_pAddress->SetWindowText(text);
}

void CWebPageWnd::AddURLToComboBox(const std::string& url, bool select)
{
    if (url.empty() || !m_pAddress)
        return;
    // The newlines mark both ends: "Abc" is looked up as newline, "abc", newline, and so does not
    // match inside a longer entry such as "abcd".
    const std::string key = "\n" + Lower(url) + "\n";
    if (m_csKnown.find(key) == std::string::npos) {
        m_csKnown += key;
        // The box is created without CBS_SORT, so new entries go to the end and the typed order is
        // kept.
        const int index = m_pAddress->AddString(url.c_str());
        if (select)
            m_pAddress->SetCurSel(index);
        return;
    }
    if (!select)
        return;
    for (int i = 0; i < m_pAddress->GetCount(); ++i) {
        std::string entry;
        m_pAddress->GetLBText(i, entry);
        if (Lower(entry) == Lower(url)) {
            m_pAddress->SetCurSel(i);
            return;
        }
    }
}

void CWebPageWnd::UpdateAddressBar()
{
    if (!m_pAddress)
        return;
    m_pAddress->ResetContent();
    // Has to be emptied together with the list; addresses left in it would be taken for present
    // and not added again.
    m_csKnown.clear();
    if (CWebPageNode* page = GetWebPageNode())
        for (const std::string& url : page->GetTypedURLArray())
            AddURLToComboBox(url, false);
}

void CWebPageWnd::UpdateTypedURLList()
{
    CWebPageNode* page = GetWebPageNode();
    if (!page || !m_pAddress)
        return;
    std::vector<std::string> list = m_pAddress->GetItems();
    const int selected = m_pAddress->GetCurSel();
    // Index 0 is already first and -1 means no selection, so both leave the order alone. With A,
    // B, C and index 2 the item gets C, A, B; the bar itself is not reordered.
    if (selected > 0 && selected < static_cast<int>(list.size())) {
        const std::string first = list[selected];
        list.erase(list.begin() + selected);
        list.insert(list.begin(), first);
    }
    page->GetTypedURLArray() = list;
}

void CWebPageWnd::OnNewAddress()
{
    if (!m_pAddress || m_pAddress->GetCurSel() < 0)
        return;
    std::string url;
    // Read from the list and not from the field, which does not yet hold the new choice when
    // CBN_SELCHANGE is sent.
    m_pAddress->GetLBText(m_pAddress->GetCurSel(), url);
    if (GetBrowser())
        Navigate(url);
    // Navigate skips the bar while a copy is on show, and is not called at all without a browser.
    // Repeating the call adds no second entry, and it selects the address so that
    // UpdateTypedURLList puts it first.
    AddURLToComboBox(url, true);
    UpdateTypedURLList();
}

void CWebPageWnd::OnNewAddressEnter()
{
    const std::string url = Trimmed(GetAddressText());
    if (url.empty())
        return;
    if (GetBrowser())
        Navigate(url);
    AddURLToComboBox(url, true);
    UpdateTypedURLList();
    CWebPageNode* page = GetWebPageNode();
    // The first address entered becomes the item's location; later ones leave it as it is.
    if (page && page->GetLocationURL().empty())
        page->SetLocationURL(url);
}

// ---- the item ----

void CWebPageWnd::OnCaptionChanged()
{
    CElementWnd::OnCaptionChanged();
    CWebPageNode* page = GetWebPageNode();
    // Loads the address only when no visit is on record, so renaming an item whose page is open
    // does not reload it.
    if (page && m_csLastNavigated.empty() && GetBrowser()) {
        const std::string url = Trimmed(page->GetURL());
        if (!url.empty())
            Navigate(url);
    }
}

void CWebPageWnd::SaveContent()
{
    CWebPageNode* page = GetWebPageNode();
    CIECtrl* b = GetBrowser();
    if (!page || !b || !m_pAddress)
        return;
    // Held over the comparisons and the changes together. The mutex is recursive, so code called
    // on this thread may lock it again.
    std::lock_guard<std::recursive_mutex> lock(page->GetMutex());
    // While a page is loading nothing is saved, and the item keeps its earlier addresses.
    if (b->GetDHtmlDocument()->IsBusy())
        return;
    const std::string url = GetAddressText();
    // Written only when different, so an unchanged address calls no setter on the item.
    if (url != page->GetLastURL())
        page->SetLastURL(url);
    if (url != page->GetLocationURL())
        page->SetLocationURL(url);
}
