// The browser control's host and the HTML note window over a document of
// the test's own: the control site's forwarding, the case modes and body
// colours, the note window's loading, command map, saving, picture
// restoring, read-only notes, links, and the window without a browser.
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/IECtrl.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageData.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/opener.h"
#include "platform/ui/notifycodes.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"
#include "wintools/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

using namespace itempanes_test;

namespace {

using namespace browser;

// A document that keeps its HTML and command states as the test sets them.
class CFakeDocument : public IBrowserDocument {
public:
    // Both pointers are only kept, not owned. Tests fire events through m_pEvents and look at
    // m_pHandler to see that the window set one.
    void SetEvents(IBrowserEvents* events) override { m_pEvents = events; }
    void SetUIHandler(IDocHostUIHandler* handler) override { m_pHandler = handler; }
    void SetPolicy(const SContentPolicy& policy) override { m_Policy = policy; }
    const SContentPolicy& GetPolicy() const override { return m_Policy; }
    void SetRect(const RECT&) override {}
    HRESULT Navigate(const std::string& url) override
    {
        // Only records the address. Nothing completes until the test calls Complete, which gives
        // it time to look at a window whose page is not there yet.
        m_navigations.push_back(url);
        return S_OK;
    }
    // The page reports that the start document is there.
    void Complete()
    {
        // Ready comes before the events, because a listener that sets the HTML or the design mode
        // from inside them would otherwise get E_PENDING. SetEvents must have been called first:
        // the pointer is used without a check.
        m_bReady = true;
        m_pEvents->OnNavigateComplete2("about:blank");
        m_pEvents->OnDocumentComplete("about:blank");
    }
    std::string GetLocationURL() const override { return "about:blank"; }
    bool IsBusy() const override { return false; }
    void Stop() override {}
    void Reload() override {}
    void GoBack() override {}
    void GoForward() override {}
    bool CanGoBack() const override { return false; }
    bool CanGoForward() const override { return false; }
    HRESULT SetDocumentHTML(const std::string& html) override
    {
        // A load that comes too early is refused and leaves the HTML and the counter alone, so
        // m_nLoads counts only loads that were accepted. An accepted load also leaves the document
        // unchanged in the sense of IsDirty.
        if (!m_bReady)
            return E_PENDING;
        m_html = html;
        m_bDirty = false;
        ++m_nLoads;
        return S_OK;
    }
    std::string GetDocumentHTML() const override { return m_html; }
    bool IsDirty() const override { return m_bDirty; }
    void SetDirty(bool dirty) override { m_bDirty = dirty; }
    HRESULT SetDesignMode(bool on) override
    {
        if (!m_bReady)
            return E_PENDING;
        m_bDesign = on;
        return S_OK;
    }
    bool IsDesignMode() const override { return m_bDesign; }
    DWORD QueryStatus(UINT cmd) const override
    {
        // A command the test gave no state answers 0, neither supported nor enabled.
        auto it = m_states.find(cmd);
        return it == m_states.end() ? 0 : it->second;
    }
    HRESULT ExecCommand(UINT cmd, const std::string& value) override
    {
        // The two lists grow together, so the value of the command at index i is at index i of
        // m_values, empty or not. The command changes nothing else: its state and the HTML remain
        // what the test set.
        m_executed.push_back(cmd);
        m_values.push_back(value);
        return S_OK;
    }
    // Anything other than IDM_FONTNAME is answered with the size, so a test sets both fields
    // before it asks.
    std::string GetCommandValue(UINT cmd) const override { return cmd == IDM_FONTNAME ? m_fontName : m_fontSize; }
    std::string GetBodyText() const override { return {}; }
    std::string GetCharset() const override { return "utf-8"; }
    std::vector<std::string> GetImageSources() const override { return m_images; }
    HRESULT SetImageSource(std::size_t index, const std::string& src) override
    {
        // The list is the test's own and is not taken from m_html. An index past its end throws
        // instead of being ignored.
        m_images.at(index) = src;
        return S_OK;
    }
    std::string GetSelectionType() const override { return m_selectionType; }
    std::string GetSelectionText() const override { return m_selection; }
    HRESULT ReplaceSelectionText(const std::string& text) override
    {
        m_selection = text;
        return S_OK;
    }
    bool GetSelectionLink(SLink& link) const override
    {
        // Without a link the caller's struct is left untouched. The setter below answers S_FALSE
        // in that case, which still passes a SUCCEEDED check.
        if (!m_link)
            return false;
        link = *m_link;
        return true;
    }
    HRESULT SetSelectionLink(const std::string& href, const std::string& text) override
    {
        if (!m_link)
            return S_FALSE;
        m_link->href = href;
        m_link->text = text;
        return S_OK;
    }
    HRESULT SetBodyColor(const std::string& rrggbb, bool text) override
    {
        // Keeps only the last colour set, with a word in front that tells the text colour from the
        // background.
        m_bodyColor = (text ? "text " : "bg ") + rrggbb;
        return S_OK;
    }
    bool Flush(int) override { return true; }
    bool PrintToPdf(const std::string&, int, int, bool) override { return false; }
    HRESULT HighlightText(const std::vector<std::string>&, bool) override { return E_NOTIMPL; }
    int GetHighlightCount() const override { return 0; }
    bool FindText(const std::string&, bool) override { return false; }
    std::string GetSelectedPicture() const override { return {}; }

    IBrowserEvents* m_pEvents = nullptr;
    IDocHostUIHandler* m_pHandler = nullptr;
    SContentPolicy m_Policy;
    std::vector<std::string> m_navigations;
    std::string m_html;
    bool m_bReady = false;
    bool m_bDirty = false;
    bool m_bDesign = false;
    int m_nLoads = 0;
    std::map<UINT, DWORD> m_states;
    std::vector<UINT> m_executed;
    std::vector<std::string> m_values;
    std::vector<std::string> m_images;
    std::string m_fontName, m_fontSize, m_selectionType = "Text", m_selection, m_bodyColor;
    std::optional<SLink> m_link;
};

// What an update handler set.
class CStateUI : public CCmdUI {
public:
    explicit CStateUI(UINT id) { m_nID = id; }
    bool IsEnabled() const { return GetState().enabled; }
    int GetCheck() const { return GetState().check; }
};

// Installs a factory that makes fake documents (or none) for a scope.
class CScopedFakeBrowser {
public:
    // The factory captures this object, so it has to stay in place while windows are being made;
    // the destructor takes the factory away again. With available set to false the factory gives a
    // reason and no document, as when the component is missing.
    explicit CScopedFakeBrowser(bool available = true)
    {
        SetDocumentFactory([this, available](HWND, const SContentPolicy& policy,
                                             std::string& why) -> std::unique_ptr<IBrowserDocument> {
            if (!available) {
                why = "The web browser component cannot be loaded: no such file.";
                return nullptr;
            }
            auto document = std::make_unique<CFakeDocument>();
            document->m_Policy = policy;
            // Ownership goes to whoever called the factory. m_pLast is a plain look at the newest
            // document and must not be used once its owner has destroyed it.
            m_pLast = document.get();
            return document;
        });
    }
    ~CScopedFakeBrowser() { SetDocumentFactory(nullptr); }
    CFakeDocument* m_pLast = nullptr;
};

// A UI handler whose every method records its call and answers a result
// of its own.
class CCountingHandler : public IDocHostUIHandler {
public:
    HRESULT Note(const std::string& call)
    {
        // The call is stored before the size is read, so the first answer is 101, the second 102
        // and so on. Different answers show that a result belongs to its own call and is not a
        // fixed S_OK.
        m_calls.push_back(call);
        return static_cast<HRESULT>(100 + m_calls.size());
    }
    HRESULT ShowContextMenu(DWORD id, const POINT& p) override
    {
        return Note("menu " + std::to_string(id) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    HRESULT GetHostInfo() override { return Note("info"); }
    HRESULT ShowUI() override { return Note("show"); }
    HRESULT HideUI() override { return Note("hide"); }
    HRESULT UpdateUI() override { return Note("update"); }
    HRESULT EnableModeless(BOOL on) override { return Note("modeless " + std::to_string(on)); }
    HRESULT OnDocWindowActivate(BOOL on) override { return Note("doc " + std::to_string(on)); }
    HRESULT OnFrameWindowActivate(BOOL on) override { return Note("frame " + std::to_string(on)); }
    HRESULT ResizeBorder(const RECT& r, BOOL f) override
    {
        return Note("border " + std::to_string(r.right) + " " + std::to_string(f));
    }
    HRESULT TranslateAccelerator(const MSG& m) override { return Note("key " + std::to_string(m.wParam)); }
    HRESULT GetOptionKeyPath(std::string& path) override
    {
        path = "key path";
        return Note("path");
    }
    // Only the first file is recorded, and an empty list throws.
    HRESULT GetDropTarget(const std::vector<std::string>& files) override { return Note("drop " + files.at(0)); }
    HRESULT GetExternal() override { return Note("external"); }
    HRESULT TranslateUrl(const std::string& url, std::string& out) override
    {
        out = url + "#x";
        return Note("url " + url);
    }
    HRESULT FilterDataObject() override { return Note("filter"); }
    std::vector<std::string> m_calls;
};

TEST(ControlSite, EveryCallReachesTheHandlerAndItsAnswerComesBack)
{
    CCountingHandler handler;
    CQBXControlSite site(&handler);
    IDocHostUIHandler& ui = site;
    MSG key {};
    key.wParam = 27;
    std::string path, out;
    // A braced list is evaluated from left to right, so the calls happen in the order written and
    // their numbers can be predicted. As function arguments they would have no such order.
    const std::vector<HRESULT> answers = {
        ui.ShowContextMenu(5, POINT {7, 9}), ui.GetHostInfo(), ui.ShowUI(), ui.HideUI(), ui.UpdateUI(),
        ui.EnableModeless(TRUE), ui.OnDocWindowActivate(FALSE), ui.OnFrameWindowActivate(TRUE),
        ui.ResizeBorder(RECT {0, 0, 30, 40}, TRUE), ui.TranslateAccelerator(key), ui.GetOptionKeyPath(path),
        ui.GetDropTarget({"/tmp/a.png"}), ui.GetExternal(), ui.TranslateUrl("http://a/", out), ui.FilterDataObject()};
    EXPECT_EQ(handler.m_calls,
              (std::vector<std::string> {"menu 5 7,9", "info", "show", "hide", "update", "modeless 1", "doc 0",
                                         "frame 1", "border 30 1", "key 27", "path", "drop /tmp/a.png", "external",
                                         "url http://a/", "filter"}));
    // Fifteen calls give 101 to 115. The site must pass back the handler's very number, and the
    // two strings below show that output parameters come through too.
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], static_cast<HRESULT>(101 + i)) << i;
    EXPECT_EQ(path, "key path");
    EXPECT_EQ(out, "http://a/#x");
}

TEST(IECtrlText, CaseModesAndBodyColours)
{
    // Capitalizing also lowers the rest of a word, so WORLD becomes World, while 2nd starts with a
    // digit and stays. Modes 0 and 6 belong to no case mode and return the text as it was.
    const struct {
        const char* text;
        int mode;
        const char* expected;
    } rows[] = {
        {"hello WORLD 2nd", CCM_CAPITALIZE, "Hello World 2nd"},
        {"one. two.three", CCM_SENTENCE, "One. two.Three"},
        {"aB1", CCM_TOGGLE, "Ab1"},
        {"MiXed 9", CCM_LOWER, "mixed 9"},
        {"MiXed 9", CCM_UPPER, "MIXED 9"},
        {"aB1", 0, "aB1"},
        {"aB1", 6, "aB1"},
        {"", CCM_CAPITALIZE, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CIECtrl::ChangeCaseText(row.text, row.mode), row.expected) << row.text << " " << row.mode;
    // Red comes first, each part as two lower-case hex digits: 10 is 0a, 0 is 00, 255 is ff. A
    // COLORREF keeps red in its lowest byte, so printing the number as it stands would give the
    // parts in reverse.
    EXPECT_EQ(CIECtrl::FormatBodyColor(RGB(10, 0, 255)), "0a00ff");
    EXPECT_EQ(CIECtrl::FormatBodyColor(RGB(255, 255, 255)), "ffffff");
}

// The page's seven font sizes against points, as the font dialog shows
// them: the nearest size, the smaller one on a tie.
TEST(IECtrlText, FontSizesAndPoints)
{
    // The ties are 9 points, midway between 8 and 10, which gives size 1, and likewise 11, 13, 16
    // and 30. Anything above 36 points stays at size 7.
    const std::pair<int, int> rows[] = {{1, 1}, {8, 1}, {9, 1}, {10, 2}, {11, 2}, {13, 3},
                                        {16, 4}, {18, 5}, {30, 6}, {36, 7}, {72, 7}};
    for (const auto& [points, size] : rows)
        EXPECT_EQ(CIECtrl::HtmlSizeOfPoints(points), size) << points;
    // Each size turned into points must come back as itself, so opening the font dialog and
    // confirming it does not shift the size.
    for (int size = 1; size <= 7; ++size)
        EXPECT_EQ(CIECtrl::HtmlSizeOfPoints(CIECtrl::PointsOfHtmlSize(size)), size) << size;
    EXPECT_EQ(CIECtrl::PointsOfHtmlSize(0), 12);   // unknown: the page's default
}

// Gives each test a note with a small page inside the document and a fake browser in place of the
// real one. A test declares its window locally, so the window is gone before the members here are
// destroyed.
class HTMLNoteWndTest : public WindowFixture {
protected:
    HTMLNoteWndTest() : m_sPictures(testsupport::MakeTempFolder("htmlnote-pictures"))
    {
        m_pNote = dynamic_cast<CHTMLNoteNode*>(Doc().CreateNode(NT_HTML_NOTE, true));
        m_pNote->SetCaption("Page");
        m_pNote->GetHTMLData().SetHTML("<html><body><p>Roses <b>red</b></p></body></html>");
        m_File.GetFileItem()->AddNode(m_pNote);
    }
    // The window, its document ready and the note loaded.
    CFakeDocument* Open(CHTMLNoteWnd& wnd)
    {
        // Making the window also makes the fake document, which is why m_pLast is read only
        // afterwards.
        EXPECT_TRUE(Make(wnd, m_pNote));
        CFakeDocument* document = m_Browser.m_pLast;
        EXPECT_NE(document, nullptr);
        if (!document)
            return nullptr;
        // The completion events come first, then the waiting messages are worked off, so that
        // whatever the window posted in answer to them is done when the test goes on.
        document->Complete();
        wintypes::PumpMessages();
        return document;
    }
    BOOL Update(CHTMLNoteWnd& wnd, UINT id, CStateUI& state)
    {
        // The result tells whether the window handled the command at all; whether it is enabled or
        // checked is in the state. The tests check the two separately.
        return wnd.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    }

    CScopedFakeBrowser m_Browser;
    std::string m_sPictures;
    CHTMLNoteNode* m_pNote = nullptr;
};

// Walks one window through three stages: made but not loaded, loaded, and told a second time that
// its page is complete.
TEST_F(HTMLNoteWndTest, CommandsWaitForTheLoadedNoteAndFollowTheDocument)
{
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pNote));
    CFakeDocument* document = m_Browser.m_pLast;
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_navigations, (std::vector<std::string> {"about:blank"}));
    EXPECT_EQ(document->m_pHandler != nullptr, true);
    // Bold is fully available in the document before the note is loaded, so the refusals that
    // follow come from the window's own waiting and not from the document.
    document->m_states[IDM_BOLD] = OLECMDF_SUPPORTED | OLECMDF_ENABLED | OLECMDF_LATCHED;
    CStateUI before(32784);
    EXPECT_FALSE(Update(wnd, 32784, before));
    EXPECT_FALSE(wnd.OnCmdMsg(32784, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(document->m_executed.empty());

    document->Complete();
    wintypes::PumpMessages();
    ASSERT_TRUE(wnd.IsLoaded());
    // The page reaches the document unchanged, and design mode is on because this note may be
    // edited.
    EXPECT_EQ(document->m_html, m_pNote->GetHTMLData().GetHTML());
    EXPECT_TRUE(document->m_bDesign);
    CStateUI bold(32784);
    EXPECT_TRUE(Update(wnd, 32784, bold));
    EXPECT_TRUE(bold.IsEnabled());
    // The latched flag becomes the check mark and the enabled flag the enabled state. Italic below
    // has only the supported flag, so it shows disabled and unchecked.
    EXPECT_EQ(bold.GetCheck(), 1);
    EXPECT_TRUE(wnd.OnCmdMsg(32784, CN_COMMAND, nullptr, nullptr));
    // Italic is supported but disabled: not run.
    document->m_states[IDM_ITALIC] = OLECMDF_SUPPORTED;
    CStateUI italic(32786);
    EXPECT_TRUE(Update(wnd, 32786, italic));
    EXPECT_FALSE(italic.IsEnabled());
    EXPECT_EQ(italic.GetCheck(), 0);
    // The window still answers TRUE, since the command is its own, but passes nothing on: the list
    // of executed commands holds bold alone.
    EXPECT_TRUE(wnd.OnCmdMsg(32786, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(document->m_executed, (std::vector<UINT> {IDM_BOLD}));
    // A second navigation does not load the note again.
    document->Complete();
    wintypes::PumpMessages();
    EXPECT_EQ(document->m_nLoads, 1);
}

TEST_F(HTMLNoteWndTest, SavingKeepsInsertedPicturesOnceAndReadsNoOtherFile)
{
    const std::string inserted = m_sPictures + "/rose.png";
    const std::string pasted = m_sPictures + "/secret.png";
    testsupport::WriteFile(inserted, "PNG-rose");
    testsupport::WriteFile(pasted, "PNG-secret");
    CHTMLNoteWnd wnd;
    CFakeDocument* document = Open(wnd);
    ASSERT_NE(document, nullptr);
    // This is what separates the two files. Both exist and both are in the page, but only this
    // path is entered among the files the document may read.
    wnd.AllowInsertedFile(inserted);
    EXPECT_NE(std::find(document->m_Policy.localFiles.begin(), document->m_Policy.localFiles.end(), inserted),
              document->m_Policy.localFiles.end());
    document->m_html = "<html><body><img src=\"rose.png\"></body></html>";
    // The fake does not parse its HTML, so the sources are given by hand: an inserted file, a file
    // nobody allowed and a web address. Only the first may end up in the note.
    document->m_images = {Path2Url(inserted), Path2Url(pasted), "http://127.0.0.1:9/web.png"};
    // Saved twice on purpose: the second save must recognise the picture it already keeps and not
    // add another.
    wnd.SaveContent();
    wnd.SaveContent();
    EXPECT_EQ(std::string(m_pNote->GetHTMLData().GetHTML()), document->m_html);
    const CImageContainer& images = m_pNote->GetHTMLData().GetImages();
    ASSERT_EQ(images.GetImagesCount(), 1);
    EXPECT_EQ(images.GetImage(0)->GetPath(), inserted);
    // The eight bytes of PNG-rose, which shows that the content was taken and not just the path.
    EXPECT_EQ(images.GetImage(0)->GetFileLength(), 8u);
}

TEST_F(HTMLNoteWndTest, APictureWhoseFileIsGoneComesBackFromTheNote)
{
    const std::string picture = m_sPictures + "/tulip.png";
    testsupport::WriteFile(picture, "PNG-tulip");
    CImageData* kept = m_pNote->GetHTMLData().GetImages().AddNewImage();
    // The note takes the picture's bytes here, so this has to happen before the file is removed
    // below.
    kept->LoadFromFile(picture.c_str());
    const std::string html = "<html><body><img src=\"" + Path2Url(picture) + "\"></body></html>";
    m_pNote->GetHTMLData().SetHTML(html.c_str());
    std::filesystem::remove(picture);

    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pNote));
    CFakeDocument* document = m_Browser.m_pLast;
    // Set before Complete, because the window looks through the sources when it loads the note. An
    // empty list would leave it nothing to restore.
    document->m_images = {Path2Url(picture)};
    document->Complete();
    wintypes::PumpMessages();
    ASSERT_EQ(document->m_images.size(), 1u);
    // The window has replaced the source with the address of a file it wrote from the note's
    // bytes. Its name begins with img and keeps the extension, and its content is the original's.
    const std::string copy = Url2Path(document->m_images[0]);
    ASSERT_NE(copy, picture);
    EXPECT_EQ(std::filesystem::path(copy).filename().string().rfind("img", 0), 0u) << copy;
    EXPECT_EQ(std::filesystem::path(copy).extension(), ".png");
    EXPECT_EQ(testsupport::ReadFile(copy), "PNG-tulip");
    // The copy may be read; the note keeps the picture's own name.
    EXPECT_NE(std::find(document->m_Policy.localFiles.begin(), document->m_Policy.localFiles.end(), picture),
              document->m_Policy.localFiles.end());
    EXPECT_EQ(kept->GetPath(), picture);
    // Plays the browser, whose HTML now names the copy. Saving has to turn that address back into
    // the picture's own, or the note would depend on a temporary file.
    document->m_html = "<html><body><img src=\"" + document->m_images[0] + "\"></body></html>";
    wnd.SaveContent();
    EXPECT_EQ(std::string(m_pNote->GetHTMLData().GetHTML()), html);
    // The copy is recognised as the picture already kept, so it is not added as a second one.
    EXPECT_EQ(m_pNote->GetHTMLData().GetImages().GetImagesCount(), 1);
}

TEST_F(HTMLNoteWndTest, AReadOnlyNoteIsShownNotEdited)
{
    // Must come before the window is opened, because loading the note decides whether design mode
    // is switched on.
    ASSERT_TRUE(m_pNote->SetReadOnly(true));
    CHTMLNoteWnd wnd;
    CFakeDocument* document = Open(wnd);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->m_bDesign);
    // The document offers both commands, so it is the window that holds bold back. Copy changes
    // nothing in the note and stays enabled.
    document->m_states[IDM_BOLD] = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    document->m_states[IDM_COPY] = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
    CStateUI bold(32784), copy(57634);
    EXPECT_TRUE(Update(wnd, 32784, bold));
    EXPECT_TRUE(Update(wnd, 57634, copy));
    EXPECT_FALSE(bold.IsEnabled());
    EXPECT_TRUE(copy.IsEnabled());
}

// Links in a note are not followed; a host that registers the designer
// opens web and mail addresses once and nothing else.
TEST_F(HTMLNoteWndTest, LinksReachTheOpenerOnlyThroughARegisteredDesigner)
{
    // Records the targets instead of starting programs, so the addresses below are never really
    // opened.
    ui::CScopedRecordingOpener opener;
    CHTMLNoteWnd wnd;
    CFakeDocument* document = Open(wnd);
    ASSERT_NE(document, nullptr);
    document->m_pEvents->OnLinkClicked("https://example.org/a");
    EXPECT_TRUE(opener.GetTargets().empty());
    wnd.GetIECtrl().GetDesigner().SetRegistered(true);
    // The first three pass. File addresses, a script, a bare path and ftp are dropped without a
    // trace in the list, and the order of the others is kept.
    for (const char* url : {"http://example.org/b", "https://example.org/c", "mailto:ann@example.org",
                            "file:///etc/passwd", "javascript:alert(1)", "file:///usr/bin/xterm", "/usr/bin/xterm",
                            "ftp://example.org/x"})
        document->m_pEvents->OnLinkClicked(url);
    EXPECT_EQ(opener.GetTargets(),
              (std::vector<std::string> {"http://example.org/b", "https://example.org/c", "mailto:ann@example.org"}));
}

// What the host's font box hears from the note, and what it makes the
// document do, through the notifications it sends the window.
TEST_F(HTMLNoteWndTest, TheFontBoxReadsAndSetsTheSelectionsFaceAndHTMLSize)
{
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pNote));
    NMCHARFORMAT early {};
    early.cf.dwMask = CFM_FACE | CFM_SIZE;
    // The request is answered with 1 even now, but the mask comes back empty, which tells the box
    // that neither face nor size is known.
    EXPECT_EQ(SendFontBox(wnd, charformat::kGetCharFormat, early), 1);
    EXPECT_EQ(early.cf.dwMask, 0u);   // the note is not in the document yet
    CFakeDocument* document = m_Browser.m_pLast;
    ASSERT_NE(document, nullptr);
    document->Complete();
    wintypes::PumpMessages();
    ASSERT_TRUE(wnd.IsLoaded());

    // The face field has room for 31 characters and the closing zero, so 40 letters are cut to 31.
    const std::string longName(40, 'W');
    // The height here is the page's size from 1 to 7, not a measure in points. No size, or one out
    // of range such as 12, reads as 0. From a list of faces the first is taken, without its
    // quotes.
    const struct {
        const char* name;
        std::string face, size;
        std::string expectedFace;
        LONG expectedHeight;
    } reads[] = {
        {"plain", "Arial", "3", "Arial", 3},
        {"quoted with fallbacks", "\"Liberation Serif\", serif", "5", "Liberation Serif", 5},
        {"single quotes", "'DejaVu Sans'", "7", "DejaVu Sans", 7},
        {"too long for the box", longName, "1", longName.substr(0, 31), 1},
        {"unknown size", "Arial", "", "Arial", 0},
        {"size out of range", "Arial", "12", "Arial", 0},
    };
    for (const auto& row : reads) {
        SCOPED_TRACE(row.name);
        document->m_fontName = row.face;
        document->m_fontSize = row.size;
        NMCHARFORMAT format {};
        // Filled with letters so that a missing closing zero would show: the string read back
        // would then run on past the face.
        std::memset(format.cf.szFaceName, 'x', sizeof(format.cf.szFaceName));
        EXPECT_EQ(SendFontBox(wnd, charformat::kGetCharFormat, format), 1);
        EXPECT_EQ(format.cf.dwMask, static_cast<DWORD>(CFM_SIZE | CFM_FACE | CFM_CHARSET));
        EXPECT_EQ(std::string(format.cf.szFaceName), row.expectedFace);
        EXPECT_EQ(format.cf.yHeight, row.expectedHeight);
        EXPECT_EQ(format.cf.bCharSet, DEFAULT_CHARSET);
    }

    // The mask decides which commands run, and the face goes before the size. A height of 240 is
    // brought down to 7, while a height of 0 or an empty face runs no command even when its bit is
    // set.
    const struct {
        const char* name;
        DWORD mask;
        const char* face;
        LONG height;
        std::vector<UINT> commands;
        std::vector<std::string> values;
    } writes[] = {
        {"size only leaves the face", CFM_SIZE, "Arial", 4, {IDM_FONTSIZE}, {"4"}},
        {"face only", CFM_FACE, "Liberation Mono", 4, {IDM_FONTNAME}, {"Liberation Mono"}},
        {"both", CFM_FACE | CFM_SIZE, "Arial", 2, {IDM_FONTNAME, IDM_FONTSIZE}, {"Arial", "2"}},
        {"a size above the page's largest", CFM_SIZE, "", 240, {IDM_FONTSIZE}, {"7"}},
        {"no size, no face", CFM_FACE | CFM_SIZE, "", 0, {}, {}},
        {"neither in the mask", CFM_BOLD, "Arial", 3, {}, {}},
    };
    for (const auto& row : writes) {
        SCOPED_TRACE(row.name);
        // The fake only adds to its lists, so they are emptied for each row.
        document->m_executed.clear();
        document->m_values.clear();
        NMCHARFORMAT format {};
        format.cf.dwMask = row.mask;
        std::strncpy(format.cf.szFaceName, row.face, sizeof(format.cf.szFaceName) - 1);
        format.cf.yHeight = row.height;
        EXPECT_EQ(SendFontBox(wnd, charformat::kSetCharFormat, format), 1);
        EXPECT_EQ(document->m_executed, row.commands);
        EXPECT_EQ(document->m_values, row.values);
    }

    // One struct serves all three notifications, with only the code changed. The first two switch
    // the flag on and off; Return in the box hands the focus to the browser control.
    NMHDR focus {nullptr, CIECtrl::kFontBoxId, NM_SETFOCUS};
    wnd.SendMessage(WM_NOTIFY, CIECtrl::kFontBoxId, reinterpret_cast<LPARAM>(&focus));
    EXPECT_TRUE(wnd.IsFontBoxFocused());
    focus.code = NM_KILLFOCUS;
    wnd.SendMessage(WM_NOTIFY, CIECtrl::kFontBoxId, reinterpret_cast<LPARAM>(&focus));
    EXPECT_FALSE(wnd.IsFontBoxFocused());
    focus.code = NM_RETURN;
    wnd.SendMessage(WM_NOTIFY, CIECtrl::kFontBoxId, reinterpret_cast<LPARAM>(&focus));
    EXPECT_EQ(CWnd::GetFocus(), &wnd.GetIECtrl());
}

TEST_F(HTMLNoteWndTest, WithoutTheBrowserTheNoteShowsAsTextAndStaysAsItWas)
{
    // Takes the place of the fixture's factory for this test; the fixture's destructor clears
    // whichever factory is set.
    SetDocumentFactory([](HWND, const SContentPolicy&, std::string& why) -> std::unique_ptr<IBrowserDocument> {
        why = "The web browser component cannot be loaded: no such file.";
        return nullptr;
    });
    const std::string before = m_pNote->GetHTMLData().GetHTML();
    CHTMLNoteWnd wnd;
    ASSERT_TRUE(Make(wnd, m_pNote));
    EXPECT_EQ(wnd.GetFallbackReason(), "The web browser component cannot be loaded: no such file.");
    CWnd* text = wnd.GetDlgItem(CHTMLNoteWnd::IDC_FALLBACK);
    ASSERT_NE(text, nullptr);
    const std::string shown = text->GetWindowText();
    EXPECT_NE(shown.find("cannot be loaded"), std::string::npos) << shown;
    // The page's text stands next to the reason, with the bold tags inside it gone.
    EXPECT_NE(shown.find("Roses red"), std::string::npos) << shown;
    EXPECT_FALSE(wnd.OnCmdMsg(32784, CN_COMMAND, nullptr, nullptr));
    // In this state there is no document to read from. Saving must leave the note alone, or the
    // notice and the bare text would replace the page.
    wnd.SaveContent();
    EXPECT_EQ(std::string(m_pNote->GetHTMLData().GetHTML()), before);
}

}  // namespace
