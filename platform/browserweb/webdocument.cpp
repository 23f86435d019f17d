/*
 * Hosts a Qt WebEngine page inside a host window's widget and drives it through a script bridge.
 * Calls that change the document become scripts run in the page's application world, and the state
 * map they answer with replaces a local snapshot, from which most getters reply without asking the
 * page. Top-level loads meet two checks, the page's navigation test and the request interceptor,
 * and both read the document's policy and the address last asked for. When a load finishes, the
 * bridge is run into the new document and the document counts as ready; several calls refuse until
 * then. The view passes menus, drops, mouse presses and keys to the host before the engine handles
 * them.
 */
#include "platform/browserweb/browserweb.h"
#include "platform/browserweb/hostobject.h"

#include "platform/ui/mouseactivate.h"
#include "platform/ui/wnd.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtpeer.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <functional>
#include <map>
#include <optional>

// Resources are registered outside every namespace.
static void InitBrowserResources()
{
    // The macro declares a function by its plain name. Used inside a namespace it would name a
    // function that the resource compiler does not define, and linking would fail.
    Q_INIT_RESOURCE(browserweb);
}

namespace browserweb {

namespace {

using namespace browser;

// Holds pointers into the document rather than copies, so a changed policy or a new address counts
// from the next request on without installing the interceptor again. Both objects must outlive it.
class CInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    explicit CInterceptor(const SContentPolicy* policy, const QUrl* asked) : m_pPolicy(policy), m_pAsked(asked) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        // Scripts, style sheets, fonts and the other types without a case below are judged as
        // Other.
        RequestKind kind = RequestKind::Other;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame: kind = RequestKind::TopDocument; break;
        case QWebEngineUrlRequestInfo::ResourceTypeSubFrame: kind = RequestKind::Frame; break;
        case QWebEngineUrlRequestInfo::ResourceTypeImage: kind = RequestKind::Picture; break;
        default: break;
        }
        // The top document the host asked for loads whatever its address.
        if (kind == RequestKind::TopDocument && (url == *m_pAsked || url.scheme() == QLatin1String("data")))
            return;
        // The policy test sees the encoded address, so a space in a path arrives there as %20.
        if (!IsRequestAllowed(*m_pPolicy, url.toString(QUrl::FullyEncoded).toStdString(), kind))
            info.block(true);
    }

private:
    const SContentPolicy* m_pPolicy;
    const QUrl* m_pAsked;
};

// Page and view keep a reference to the document and call its methods, so their members that do
// this are defined after the class.
class CWebDocument;

// Hands navigation decisions to the document and drops console messages.
class CPage : public QWebEnginePage {
public:
    CPage(QWebEngineProfile* profile, CWebDocument& document, QObject* parent)
        : QWebEnginePage(profile, parent), m_document(document)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // With no page returned, a link or script that asks for a new window gets none.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    // The document deletes this page in its destructor body, while its own members still exist, so
    // the reference holds for the page's whole life.
    CWebDocument& m_document;
};

// Stands between the engine and the host for input. As an event filter it watches two objects: the
// parent widget, for resizing, and the view's focus proxy, which receives the page's mouse and key
// events.
class CView : public QWebEngineView {
public:
    CView(CWebDocument& document, QWidget* parent) : QWebEngineView(parent), m_document(document)
    {
        setAcceptDrops(true);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::string> DroppedFiles(const QMimeData* data) const;

    CWebDocument& m_document;
    // The page's last focus came with a mouse press.
    bool m_bFocusByPress = false;
};

// Writes the command table as a JavaScript array. A page command with id 7, named copy, that does
// not latch becomes [7,'copy',false,'page'], and the comma after the last entry adds no element in
// JavaScript. Names are put between single quotes as they are, so they must hold no quote or
// backslash.
QString Commands()
{
    QString list = QStringLiteral("[");
    for (const SCommand& c : browser::Commands()) {
        const char* kind = c.kind == CommandKind::Editing ? "editing" : c.kind == CommandKind::Page ? "page" : "host";
        list += QStringLiteral("[%1,'%2',%3,'%4'],")
                    .arg(c.id)
                    .arg(QLatin1String(c.name))
                    .arg(c.latches ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(QLatin1String(kind));
    }
    return list + QStringLiteral("]");
}

// Joins the web channel library and the bridge script, library first, so that its definitions
// exist when the bridge code runs. The result is empty if either resource cannot be opened.
QString BridgeSource(bool catchLinks)
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QFile bridge(QStringLiteral(":/qbx/browserweb/bridge.js"));
    if (!channel.open(QIODevice::ReadOnly) || !bridge.open(QIODevice::ReadOnly))
        return QString();
    QString source = QString::fromUtf8(bridge.readAll());
    // Every occurrence of the word is replaced, so the script must use these placeholder words
    // just where the literal belongs.
    source.replace(QStringLiteral("QBX_COMMANDS"), Commands());
    source.replace(QStringLiteral("QBX_CATCH_LINKS"), catchLinks ? QStringLiteral("true") : QStringLiteral("false"));
    return QString::fromUtf8(channel.readAll()) + QLatin1Char('\n') + source;
}

// Runs the event loop until done() holds or the time is up; done()'s last
// answer.
bool RunEventsUntil(const std::function<bool()>& done, int milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    // The condition is tested before the timer, so one that already holds returns without handling
    // an event. Event handlers run inside this loop, user input included, so callers must expect
    // their object's state to change across the call.
    while (!done() && timer.isActive())
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

QString JsString(const std::string& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : QString::fromStdString(text)) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\')
            out += QLatin1Char('\\') + c;
        else if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == '<')
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Owns the profile, page and view. A method that returns S_OK after sending a script has sent it,
// not seen it finish; Flush waits for the answers when the caller needs the snapshot to be
// current.
class CWebDocument : public IBrowserDocument {
public:
    CWebDocument(QWidget* parent, const SContentPolicy& policy) : m_Policy(policy)
    {
        // A named profile keeps its data on disk and an unnamed one keeps it in memory. The choice
        // is made once here, so a later SetPolicy does not change it.
        m_pProfile = m_Policy.bPersistentProfile ? new QWebEngineProfile(QStringLiteral("QuillboxPages"))
                                                 : new QWebEngineProfile();
        m_pInterceptor = std::make_unique<CInterceptor>(&m_Policy, &m_Asked);
        // The profile does not take ownership. The interceptor is a member and the profile is
        // deleted in the destructor body, so the profile goes first.
        m_pProfile->setUrlRequestInterceptor(m_pInterceptor.get());
        // Downloads never start, whatever a page asks.
        QObject::connect(m_pProfile, &QWebEngineProfile::downloadRequested,
                         [](QWebEngineDownloadRequest* request) { request->cancel(); });
        m_pView = new CView(*this, parent);
        // The page needs the profile at construction and has the view as its parent, so both are
        // made before it.
        m_pPage = new CPage(m_pProfile, *this, m_pView);
        m_pView->setPage(m_pPage);
        ApplySettings();
        // States that the page reports unasked take the same path as the answers to calls.
        m_Host.onReport = [this](const QVariantMap& state) { TakeState(state); };
        m_Host.onLink = [this](const QString& url) {
            if (m_pEvents)
                m_pEvents->OnLinkClicked(url.toStdString());
        };
        // The bridge finds the link under the mouse also in an edited
        // document, where the page reports none.
        m_Host.onHover = [this](const QString& url) {
            if (m_pEvents)
                m_pEvents->OnLinkHovered(url.toStdString());
        };
        m_Channel.registerObject(QStringLiteral("qbxHost"), &m_Host);
        // This is the world in which Call runs its scripts. It is separate from the page's own
        // scripts, which therefore see neither the channel nor the bridge's objects.
        m_pPage->setWebChannel(&m_Channel, QWebEngineScript::ApplicationWorld);
        InstallBridge();
        QObject::connect(m_pPage, &QWebEnginePage::loadStarted, [this] { m_bBusy = true; });
        // The success flag is ignored: a failed load goes through OnLoaded too, as the busy state
        // would otherwise not end.
        QObject::connect(m_pPage, &QWebEnginePage::loadFinished, [this](bool) { OnLoaded(); });
        if (parent) {
            // The host window's focus is the page's.
            parent->setFocusProxy(m_pView);
            parent->installEventFilter(m_pView);
            // Sets the first size; the view's event filter follows later resizes of the parent.
            m_pView->setGeometry(parent->rect());
        }
        m_pView->show();
    }

    ~CWebDocument() override
    {
        // Set before anything is deleted, because script callbacks may still run while the page is
        // torn down, and they return early on this flag.
        m_bGone = true;
        if (m_pView)
            m_pView->setPage(nullptr);
        // The page must go before its profile, as Qt requires. Deleted ahead of the view, its
        // parent, it leaves the view's child list and is not deleted a second time.
        delete m_pPage;
        delete m_pView.data();
        delete m_pProfile;
    }

    // The events and handler pointers are borrowed. Null is allowed and each is tested before use,
    // but the host must keep the objects alive or set null before they go.
    void SetEvents(IBrowserEvents* events) override { m_pEvents = events; }
    void SetUIHandler(IDocHostUIHandler* handler) override { m_pHandler = handler; }
    IDocHostUIHandler* GetUIHandler() const { return m_pHandler; }
    // The interceptor reads m_Policy in place, so requests follow the new policy at once. The
    // rebuilt bridge text is run with the next finished load; the document now shown keeps the
    // bridge it has.
    void SetPolicy(const SContentPolicy& policy) override
    {
        m_Policy = policy;
        ApplySettings();
        InstallBridge();
    }
    const SContentPolicy& GetPolicy() const override { return m_Policy; }
    void SetRect(const RECT& rect) override
    {
        // The right and bottom edges lie outside the rectangle: left 10 and right 110 give a width
        // of 100.
        if (m_pView)
            m_pView->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }

    // S_OK means the address was valid, not that a load began: a navigation cancelled by the
    // events also returns S_OK. The load itself ends later, in OnLoaded.
    HRESULT Navigate(const std::string& url) override
    {
        // Completes what a user may type: a bare host name gets the http scheme, and an absolute
        // path becomes a file address.
        QUrl address = QUrl::fromUserInput(QString::fromStdString(url));
        if (url == "about:blank")
            address = BlankAddress();
        if (!address.isValid())
            return E_INVALIDARG;
        bool cancel = false;
        // The events are asked before any member changes, so a cancelled call leaves the current
        // document ready and its address as it was.
        if (m_pEvents)
            m_pEvents->OnBeforeNavigate2(address.toString().toStdString(), cancel);
        if (cancel)
            return S_OK;
        // Must be set before the load starts, since AcceptNavigation and the interceptor compare
        // the coming requests with it.
        m_Asked = address;
        m_bReady = false;
        // Set here and not left to loadStarted, so that a Flush right after Navigate waits for the
        // load.
        m_bBusy = true;
        m_bBlankAsked = url == "about:blank";
        // The address serves as the base of the empty document, so a picture given as a.png is
        // looked for in that folder.
        if (m_bBlankAsked)
            m_pPage->setHtml(QStringLiteral("<html><head></head><body></body></html>"), address);
        else
            m_pPage->load(address);
        return S_OK;
    }
    // A blank document really sits at a folder address; the host is told about:blank instead. The
    // flag is set when the load finishes.
    std::string GetLocationURL() const override
    {
        return m_bBlank ? std::string("about:blank") : m_pPage->url().toString().toStdString();
    }
    bool IsBusy() const override { return m_bBusy; }
    void Stop() override { m_pPage->triggerAction(QWebEnginePage::Stop); }
    void Reload() override { m_pPage->triggerAction(QWebEnginePage::Reload); }
    void GoBack() override { m_pPage->triggerAction(QWebEnginePage::Back); }
    void GoForward() override { m_pPage->triggerAction(QWebEnginePage::Forward); }
    bool CanGoBack() const override { return m_pPage->action(QWebEnginePage::Back)->isEnabled(); }
    bool CanGoForward() const override { return m_pPage->action(QWebEnginePage::Forward)->isEnabled(); }

    HRESULT SetDocumentHTML(const std::string& html) override
    {
        // Until the bridge has been run into the document, qbx does not exist and the script would
        // fail.
        if (!m_bReady)
            return E_PENDING;
        // The snapshot is changed ahead of the page, so GetDocumentHTML returns the new text at
        // once. The page's answer then replaces it with the page's own version.
        m_State.html = html;
        m_State.dirty = false;
        Call(QStringLiteral("qbx.setHTML(%1)").arg(JsString(html)));
        return S_OK;
    }
    std::string GetDocumentHTML() const override { return m_State.html; }
    bool IsDirty() const override { return m_State.dirty; }
    void SetDirty(bool dirty) override
    {
        m_State.dirty = dirty;
        // The page must learn of it too, as the next state it sends overwrites the mark in the
        // snapshot.
        Call(QStringLiteral("qbx.setDirty(%1)").arg(dirty ? QStringLiteral("true") : QStringLiteral("false")));
    }
    HRESULT SetDesignMode(bool on) override
    {
        if (!m_bReady)
            return E_PENDING;
        m_State.designMode = on;
        Call(QStringLiteral("qbx.setDesignMode(%1)").arg(on ? QStringLiteral("true") : QStringLiteral("false")));
        return S_OK;
    }
    bool IsDesignMode() const override { return m_State.designMode; }

    // Gives 0 before the document is ready and for a command that the last state did not mention.
    DWORD QueryStatus(UINT cmd) const override
    {
        if (!m_bReady)
            return 0;
        auto it = m_State.states.find(cmd);
        return it == m_State.states.end() ? 0 : it->second;
    }
    // Page commands run as engine actions, editing commands go to the bridge, and host commands
    // are dealt with here. An unknown command, or one sent before the document is ready, gives
    // E_FAIL.
    HRESULT ExecCommand(UINT cmd, const std::string& value) override
    {
        const SCommand* command = FindCommand(cmd);
        if (!command || !m_bReady)
            return E_FAIL;
        switch (command->kind) {
        case CommandKind::Page: {
            // A new command of the Page kind needs an entry here, since at() throws for a name
            // that is not in the map.
            static const std::map<std::string, QWebEnginePage::WebAction> actions = {
                {"copy", QWebEnginePage::Copy},   {"cut", QWebEnginePage::Cut},   {"paste", QWebEnginePage::Paste},
                {"redo", QWebEnginePage::Redo},   {"undo", QWebEnginePage::Undo},
                {"selectAll", QWebEnginePage::SelectAll}};
            m_pPage->triggerAction(actions.at(command->name));
            // Marks the change at once; the state asked for next brings the page's own answer.
            if (cmd == IDM_PASTE || cmd == IDM_CUT || cmd == IDM_UNDO || cmd == IDM_REDO)
                m_State.dirty = true;
            // An engine action returns no state, so it is asked for separately.
            Call(QStringLiteral("qbx.state()"));
            return S_OK;
        }
        case CommandKind::Editing:
            // The value is filled in last, so a percent sign with a digit in it is not taken for a
            // placeholder.
            Call(QStringLiteral("qbx.exec('%1', %2)").arg(QLatin1String(command->name)).arg(JsString(value)));
            return S_OK;
        case CommandKind::Host:
            // Any value but "0" and "false" turns editing on, the empty one too.
            if (cmd == IDM_HTMLEDITMODE)
                return SetDesignMode(value != "0" && value != "false");
            if (cmd == IDM_COMPOSESETTINGS)
                return ApplyComposeSettings(value);
            // Accepted with nothing done here; the host commands left over get E_NOTIMPL.
            if (cmd == IDM_FIND || cmd == IDM_FONT || cmd == IDM_OVERRIDE_CURSOR)
                return S_OK;
            return E_NOTIMPL;
        }
        return E_FAIL;
    }
    std::string GetCommandValue(UINT cmd) const override
    {
        if (cmd == IDM_FONTNAME)
            return m_State.fontName;
        if (cmd == IDM_FONTSIZE)
            return m_State.fontSize;
        if (cmd == IDM_FORECOLOR)
            return m_State.foreColor;
        return std::string();
    }

    std::string GetBodyText() const override { return m_State.text; }
    std::string GetCharset() const override { return m_State.charset; }
    std::vector<std::string> GetImageSources() const override { return m_State.images; }
    HRESULT SetImageSource(std::size_t index, const std::string& src) override
    {
        // The index counts in the image list of the last state received, so a caller should flush
        // first if the document may have changed.
        if (index >= m_State.images.size())
            return E_INVALIDARG;
        Call(QStringLiteral("qbx.setImage(%1, %2)").arg(index).arg(JsString(src)));
        return S_OK;
    }
    std::string GetSelectionType() const override { return m_State.selectionType; }
    std::string GetSelectionText() const override { return m_State.selectionText; }
    std::string GetSelectedPicture() const override { return m_State.picture; }
    HRESULT ReplaceSelectionText(const std::string& text) override
    {
        Call(QStringLiteral("qbx.replaceSelection(%1)").arg(JsString(text)));
        return S_OK;
    }
    bool GetSelectionLink(SLink& link) const override
    {
        // Without a link in the last known selection the caller's object is left untouched.
        if (!m_State.link)
            return false;
        link = *m_State.link;
        return true;
    }
    HRESULT SetSelectionLink(const std::string& href, const std::string& text) override
    {
        // Nothing is sent when the last state shows no link; S_FALSE tells this apart from
        // success.
        if (!m_State.link)
            return S_FALSE;
        Call(QStringLiteral("qbx.setLink(%1, %2)").arg(JsString(href)).arg(JsString(text)));
        return S_OK;
    }
    HRESULT SetBodyColor(const std::string& rrggbb, bool text) override
    {
        Call(QStringLiteral("qbx.setBodyColor(%1, %2)").arg(JsString(rrggbb)).arg(text ? "true" : "false"));
        return S_OK;
    }
    // True once no script answer is outstanding and no load is running; false if the time runs out
    // first. Events are handled meanwhile, so the host's callbacks can run before it returns.
    bool Flush(int milliseconds) override
    {
        return RunEventsUntil([this] { return m_nPending == 0 && !m_bBusy; }, milliseconds);
    }

    HRESULT HighlightText(const std::vector<std::string>& keys, bool scroll) override
    {
        if (!m_bReady)
            return E_FAIL;
        QString list;
        // Keys a and b give "a","b", and no keys give an empty array. Even an empty key adds two
        // quotes, so the list is empty just before the first key and the commas come out right.
        for (const std::string& key : keys)
            list += (list.isEmpty() ? QString() : QStringLiteral(",")) + JsString(key);
        // Both values go in with one arg call, so a "%2" inside a key stays plain text.
        Call(QStringLiteral("qbx.highlight([%1], %2)").arg(list, scroll ? QStringLiteral("true") : QStringLiteral("false")));
        return S_OK;
    }
    int GetHighlightCount() const override { return m_State.highlights; }

    bool FindText(const std::string& text, bool matchCase) override
    {
        if (!m_bReady || text.empty())
            return false;
        // The search moves the selection, so the page must store the current one first; the flush
        // waits until it has, for at most five seconds.
        Call(QStringLiteral("qbx.keepSelection()"));
        Flush(5000);
        // Left empty until the engine answers, which keeps "no answer" apart from "no matches".
        std::optional<int> matches;
        QPointer<QWebEnginePage> page(m_pPage);
        m_pPage->findText(QString::fromStdString(text),
                          matchCase ? QWebEnginePage::FindCaseSensitively : QWebEnginePage::FindFlags(),
                          [&matches](const QWebEngineFindTextResult& result) { matches = result.numberOfMatches(); });
        RunEventsUntil([&matches] { return matches.has_value(); }, 10000);
        // The page may have been deleted while events were handled, so it is tested before its
        // next use.
        if (!page || !matches)
            return false;
        // Ending the find keeps its hit as the document's selection; a miss
        // gives the selection back.
        m_pPage->findText(QString());
        Call(*matches > 0 ? QStringLiteral("qbx.state()") : QStringLiteral("qbx.restoreSelection()"));
        // Waits so that the selection getters show the hit, or the restored selection, when the
        // caller gets the result.
        Flush(5000);
        return *matches > 0;
    }

    bool PrintToPdf(const std::string& path, int width, int length, bool landscape) override
    {
        if (!m_bReady || width <= 0 || length <= 0)
            return false;
        // Width and length are in tenths of a millimetre: 2100 by 2970 gives a page of 210 by 297
        // mm. They describe the upright page, which the orientation then turns. The margins are 10
        // mm on each side.
        const QPageLayout layout(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter),
                                 landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                 QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        std::optional<bool> written;
        // Ties the connection to this scope. Once the function returns, a late signal no longer
        // reaches the local variable.
        QObject context;
        QObject::connect(m_pPage, &QWebEnginePage::pdfPrintingFinished, &context,
                         [&written](const QString&, bool success) { written = success; });
        m_pPage->printToPdf(QString::fromStdString(path), layout);
        // A long page takes its time; the engine always answers.
        RunEventsUntil([&written] { return written.has_value(); }, 120000);
        // No answer within the time counts as failure.
        return written.value_or(false);
    }

    // Runs a bridge call; its answer is the document's state.
    void Call(const QString& script)
    {
        // Counted before sending and taken off in the callback; Flush relies on the two staying in
        // balance.
        ++m_nPending;
        QPointer<QWebEnginePage> page(m_pPage);
        const bool* gone = &m_bGone;
        m_pPage->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this, page, gone](const QVariant& v) {
            // The order of the tests matters. The destructor deletes the page, so a live page
            // means the document's memory still exists and the flag may be read; the other way
            // round could read freed memory.
            if (!page || *gone)
                return;
            --m_nPending;
            // An answer that is not a map leaves the snapshot as it was, but still counts as
            // received.
            if (v.typeId() == QMetaType::QVariantMap)
                TakeState(v.toMap());
        });
    }

    // Decides each navigation the engine proposes. With navigation off, the address the host asked
    // for passes, a clicked link is refused and reported, and a redirect to another address is
    // refused without a report. With navigation on, the events may cancel.
    bool AcceptNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame)
    {
        if (!mainFrame)
            return m_Policy.bNavigation;
        if (type != QWebEnginePage::NavigationTypeLinkClicked) {
            // Navigate has already put this address to the events, so they are not asked twice.
            if (url == m_Asked)
                return true;
            // The blank page the host asked for comes as a data address.
            if (m_bBlankAsked && url.scheme() == QLatin1String("data")) {
                // Used up by the first match, so a later data address gets no pass from it.
                m_bBlankAsked = false;
                return true;
            }
        }
        if (type == QWebEnginePage::NavigationTypeLinkClicked && !m_Policy.bNavigation) {
            if (m_pEvents)
                m_pEvents->OnLinkClicked(url.toString().toStdString());
            return false;
        }
        if (!m_Policy.bNavigation)
            return false;
        bool cancel = false;
        if (m_pEvents)
            m_pEvents->OnBeforeNavigate2(url.toString().toStdString(), cancel);
        // The agreed address becomes the asked one, so that the interceptor lets its top document
        // through.
        if (!cancel)
            m_Asked = url;
        return !cancel;
    }

    // Replaces the whole snapshot. A key missing from the map gives an empty string, false or 0
    // and does not keep the old value, so the page must send its full state each time.
    void TakeState(const QVariantMap& state)
    {
        m_State.html = state.value(QStringLiteral("html")).toString().toStdString();
        m_State.dirty = state.value(QStringLiteral("dirty")).toBool();
        m_State.states.clear();
        const QVariantMap states = state.value(QStringLiteral("states")).toMap();
        // Object keys come from JavaScript as strings, so "15" is turned back into command 15.
        for (auto it = states.begin(); it != states.end(); ++it)
            m_State.states[it.key().toUInt()] = it.value().toUInt();
        m_State.images.clear();
        // The order is kept, as SetImageSource addresses the pictures by their place in this list.
        for (const QVariant& image : state.value(QStringLiteral("images")).toList())
            m_State.images.push_back(image.toString().toStdString());
        m_State.text = state.value(QStringLiteral("text")).toString().toStdString();
        m_State.charset = state.value(QStringLiteral("charset")).toString().toStdString();
        m_State.selectionType = state.value(QStringLiteral("selectionType")).toString().toStdString();
        m_State.selectionText = state.value(QStringLiteral("selectionText")).toString().toStdString();
        m_State.fontName = state.value(QStringLiteral("fontName")).toString().toStdString();
        m_State.fontSize = state.value(QStringLiteral("fontSize")).toString().toStdString();
        m_State.foreColor = state.value(QStringLiteral("foreColor")).toString().toStdString();
        m_State.designMode = state.value(QStringLiteral("designMode")).toBool();
        m_State.highlights = state.value(QStringLiteral("highlights")).toInt();
        m_State.picture = state.value(QStringLiteral("picture")).toString().toStdString();
        const QVariant link = state.value(QStringLiteral("link"));
        m_State.link.reset();
        // Anything but a map, such as null, means that the selection holds no link.
        if (link.typeId() == QMetaType::QVariantMap) {
            const QVariantMap fields = link.toMap();
            m_State.link = SLink {fields.value(QStringLiteral("href")).toString().toStdString(),
                                  fields.value(QStringLiteral("text")).toString().toStdString(),
                                  fields.value(QStringLiteral("elements")).toBool()};
        }
        // Comes last, so that a listener calling the getters finds the new state complete.
        if (m_pEvents)
            m_pEvents->OnStateChange();
    }

    CView* View() const { return m_pView.data(); }

private:
    // The starting values are what the getters return before the first state arrives.
    struct SState {
        std::string html;
        bool dirty = false;
        std::map<UINT, DWORD> states;
        std::vector<std::string> images;
        std::string text, charset, selectionType = "None", selectionText, fontName, fontSize, foreColor;
        bool designMode = false;
        std::optional<SLink> link;
        int highlights = 0;
        std::string picture;
    };

    // The base of a blank document: a folder the policy lets the document
    // read, so that its pictures resolve there; a page of no folder else.
    QUrl BlankAddress() const
    {
        if (!m_Policy.localFolders.empty()) {
            std::string folder = m_Policy.localFolders.front();
            // The closing slash makes the last name a folder: with /home/pics/ as base, a.png
            // resolves inside pics, while /home/pics would resolve it in /home. OnLoaded also
            // knows a blank document by this slash.
            if (folder.empty() || folder.back() != '/')
                folder += '/';
            return QUrl::fromLocalFile(QString::fromStdString(folder));
        }
        return QUrl(QStringLiteral("about:blank"));
    }

    void ApplySettings()
    {
        QWebEngineSettings* settings = m_pPage->settings();
        // Turns off the page's own scripts; the bridge still runs, as it lives in the application
        // world.
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, m_Policy.bScripts);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, m_Policy.bRemote);
        // Note the negation: local documents may read other local files just when their scripts
        // are off.
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !m_Policy.bScripts);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        // No window shows a page's icon: it is not asked for.
        settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    }

    // Link catching is on when navigation is off. This prepares the text; OnLoaded runs it.
    void InstallBridge() { m_Bridge = BridgeSource(!m_Policy.bNavigation); }

    // The default font and colours of new text, from "b,i,u,size,color,bg,face".
    HRESULT ApplyComposeSettings(const std::string& value)
    {
        // "1,0,0,12,255.0.0,,Arial" gives bold, 12pt, rgb(255,0,0) and Arial on the body. The
        // empty sixth field leaves the background alone, and the face takes the rest of the text,
        // commas included. A flag of 0 does not undo a style set earlier.
        Call(QStringLiteral("(function(v){var p=v.split(',');var s=document.body&&document.body.style;if(s){"
                            "if(p[6])s.fontFamily=p.slice(6).join(',');if(+p[3]>0)s.fontSize=p[3]+'pt';"
                            "if(p[4]){var c=p[4].split('.');s.color='rgb('+c.join(',')+')';}"
                            "if(p[5]){var b=p[5].split('.');s.backgroundColor='rgb('+b.join(',')+')';}"
                            "if(p[0]==='1')s.fontWeight='bold';if(p[1]==='1')s.fontStyle='italic';"
                            "if(p[2]==='1')s.textDecoration='underline';}return qbx.state();})(%1)")
                 .arg(JsString(value)));
        return S_OK;
    }

    void OnLoaded()
    {
        // The focus proxy may be another widget after a load, so the filter is installed again.
        // Installing it twice on one widget does not deliver events twice.
        if (QWidget* proxy = m_pView ? m_pView->focusProxy() : nullptr)
            proxy->installEventFilter(m_pView);
        // A local address that ends in a slash is taken for the blank document's base folder.
        m_bBlank = m_Asked.isLocalFile() && m_Asked.toLocalFile().endsWith(QLatin1Char('/'));
        // Counted like a Call, so Flush also waits for the bridge.
        ++m_nPending;
        QPointer<QWebEnginePage> page(m_pPage);
        const bool* gone = &m_bGone;
        // The bridge is run into each finished document by the host itself,
        // which is sure to happen whatever the document's address.
        m_pPage->runJavaScript(m_Bridge + QStringLiteral("\nqbx.state();"), QWebEngineScript::ApplicationWorld,
                               [this, page, gone](const QVariant& v) {
                                   if (!page || *gone)
                                       return;
                                   --m_nPending;
                                   if (v.typeId() == QMetaType::QVariantMap)
                                       TakeState(v.toMap());
                                   // Both flags change before the completion events, so a listener
                                   // can send commands from within them. The state change reported
                                   // just above still comes while the document is not ready.
                                   m_bReady = true;
                                   m_bBusy = false;
                                   // Taken once, so both events carry the same address even if the
                                   // first one's listener starts another navigation.
                                   const std::string url = GetLocationURL();
                                   if (m_pEvents) {
                                       m_pEvents->OnNavigateComplete2(url);
                                       m_pEvents->OnDocumentComplete(url);
                                   }
                               });
    }

    SContentPolicy m_Policy;
    QString m_Bridge;
    // The top address last asked for by the host or agreed to by its events.
    QUrl m_Asked;
    QWebEngineProfile* m_pProfile = nullptr;
    std::unique_ptr<CInterceptor> m_pInterceptor;
    // The parent widget may delete the view, its child, first; the guarded pointer then becomes
    // null.
    QPointer<CView> m_pView;
    CPage* m_pPage = nullptr;
    QWebChannel m_Channel;
    CHostObject m_Host;
    IBrowserEvents* m_pEvents = nullptr;
    IDocHostUIHandler* m_pHandler = nullptr;
    SState m_State;
    int m_nPending = 0;
    bool m_bReady = false;
    bool m_bBusy = false;
    bool m_bBlank = false;
    bool m_bBlankAsked = false;
    bool m_bGone = false;
};

bool CPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    return m_document.AcceptNavigation(url, type, isMainFrame);
}

void CView::contextMenuEvent(QContextMenuEvent* event)
{
    IDocHostUIHandler* handler = m_document.GetUIHandler();
    const QPoint global = event->globalPos();
    // S_OK means the host has dealt with the menu. Any other answer, or no handler, brings up the
    // engine's own.
    if (handler && handler->ShowContextMenu(0, POINT {global.x(), global.y()}) == S_OK)
        return;
    QWebEngineView::contextMenuEvent(event);
}

// All or nothing: two local files give two paths, but two files and a web address give an empty
// list, and the drag is then left to the engine.
std::vector<std::string> CView::DroppedFiles(const QMimeData* data) const
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files.push_back(url.toLocalFile().toStdString());
    }
    return files;
}

void CView::dragEnterEvent(QDragEnterEvent* event)
{
    // The host is not asked yet. Files are accepted whenever a handler exists, and the handler
    // decides at the drop.
    if (!DroppedFiles(event->mimeData()).empty() && m_document.GetUIHandler()) {
        event->acceptProposedAction();
        return;
    }
    QWebEngineView::dragEnterEvent(event);
}

void CView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty() && m_document.GetUIHandler()) {
        event->acceptProposedAction();
        return;
    }
    QWebEngineView::dragMoveEvent(event);
}

void CView::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> files = DroppedFiles(event->mimeData());
    IDocHostUIHandler* handler = m_document.GetUIHandler();
    // The handler receives the paths here; if it does not answer S_OK, the engine handles the
    // drop.
    if (!files.empty() && handler && handler->GetDropTarget(files) == S_OK) {
        event->acceptProposedAction();
        return;
    }
    QWebEngineView::dropEvent(event);
}

bool CView::eventFilter(QObject* watched, QEvent* event)
{
    // The host window's widget: the view fills it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // A press that moved the focus into the page is offered to the host
    // window (and its parents) first, as a press into a window is.
    if (watched == focusProxy() && event->type() == QEvent::FocusIn)
        m_bFocusByPress = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
    if (watched == focusProxy() && event->type() == QEvent::MouseButtonPress) {
        // The focus event comes ahead of the press that caused it. The flag is cleared by the
        // first press, so a second click into a page that already has the focus is not offered to
        // the host.
        const bool focusMoved = m_bFocusByPress;
        m_bFocusByPress = false;
        const auto* press = static_cast<QMouseEvent*>(event);
        // The host widget carries its window handle as a number in this property; without the
        // property the handle is null and the press goes on to the page.
        const HWND host = parentWidget() ? reinterpret_cast<HWND>(parentWidget()->property("qbxWindow").value<quintptr>())
                                         : nullptr;
        // Buttons other than the right one are presented as the left. Returning true keeps the
        // press from the page.
        if (focusMoved && host &&
            ui::IsPressEatenByMouseActivate(host, press->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN))
            return true;
    }
    // Keys typed in the page reach the host first.
    if (event->type() == QEvent::KeyPress && watched == focusProxy()) {
        IDocHostUIHandler* handler = m_document.GetUIHandler();
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handler) {
            // The host asks which shift keys are down.
            uiqt::NoteModifiers(key->modifiers());
            for (const uiqt::SKeyMessage& down : uiqt::KeyMessagesOf(*key)) {
                // One key event can yield several messages; those that are not key-down messages
                // are not offered as accelerators.
                if (down.message != WM_KEYDOWN)
                    continue;
                MSG message {};
                message.message = WM_KEYDOWN;
                message.wParam = down.wParam;
                message.lParam = down.lParam;
                // The first message the host takes ends the key event, and the page does not see
                // the key.
                if (handler->TranslateAccelerator(message) == S_OK)
                    return true;
            }
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

// Finds the widget behind a window handle. On failure it returns null and puts the reason in why;
// on success why is left untouched.
std::unique_ptr<IBrowserDocument> CreateFromModule(HWND host, const SContentPolicy& policy, std::string& why)
{
    CWnd* window = CWnd::FromHandlePermanent(host);
    QWidget* parent = window ? uiqt::GetWidget(*window) : nullptr;
    if (!parent) {
        why = "The web browser component needs a window on the screen.";
        return nullptr;
    }
    return CreateWebDocument(parent, policy);
}

}  // namespace

std::unique_ptr<browser::IBrowserDocument> CreateWebDocument(QWidget* parent, const browser::SContentPolicy& policy)
{
    // Must come before the document is built, as its constructor reads the bridge script from the
    // resources.
    InitBrowserResources();
    auto document = std::make_unique<CWebDocument>(parent, policy);
    // Keys reach the host through the view's focus proxy, which exists once
    // the view is shown.
    if (QWidget* proxy = document->View()->focusProxy())
        proxy->installEventFilter(document->View());
    return document;
}

}  // namespace browserweb

// C linkage keeps the exported name plain, so a loader can look it up by that name. The call
// creates nothing; it hands back the factory function.
extern "C" browser::ModuleEntry qbx_browser_module()
{
    return &browserweb::CreateFromModule;
}

