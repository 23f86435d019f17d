// The stand-in for the web browser control and its HTML document: the
// narrow document interface the item windows call (IBrowserDocument), the
// host's UI handler (IDocHostUIHandler), the browser's events
// (IBrowserEvents), the command numbers of the document's editing command
// group with what each one does here (FindCommand), and what a document may
// load (SContentPolicy, IsRequestAllowed).
//
// A document is made by the installed factory (SetDocumentFactory). The
// desktop program installs ModuleFactory(), which opens the web engine
// module (platform/browserweb, on Qt WebEngine) with the first document;
// nothing here links Qt. Tests install documents of their own.
// User-interface thread only.
#pragma once

#include "platform/wintypes/hresult.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browser {

// Command numbers of the document's editing command group.
enum : UINT {
    IDM_COPY = 15,
    IDM_CUT = 16,
    IDM_DELETE = 17,
    IDM_FONTNAME = 18,
    IDM_FONTSIZE = 19,
    IDM_PASTE = 26,
    IDM_REDO = 29,
    IDM_SELECTALL = 31,
    IDM_UNDO = 43,
    IDM_BACKCOLOR = 51,
    IDM_BOLD = 52,
    IDM_FORECOLOR = 55,
    IDM_ITALIC = 56,
    IDM_JUSTIFYCENTER = 57,
    IDM_JUSTIFYLEFT = 59,
    IDM_JUSTIFYRIGHT = 60,
    IDM_UNDERLINE = 63,
    IDM_FIND = 67,
    IDM_FONT = 90,
    IDM_STRIKETHROUGH = 91,
    IDM_CLEARSELECTION = 2007,
    IDM_HYPERLINK = 2124,
    IDM_IMAGE = 2168,
    IDM_ORDERLIST = 2184,
    IDM_UNORDERLIST = 2185,
    IDM_INDENT = 2186,
    IDM_OUTDENT = 2187,
    IDM_HTMLEDITMODE = 2316,
    IDM_COMPOSESETTINGS = 2318,
    IDM_OVERRIDE_CURSOR = 2420,
};

// Command status flags.
enum : DWORD { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2, OLECMDF_LATCHED = 4, OLECMDF_NINCHED = 8 };

// How a command number is carried out.
enum class CommandKind {
    Editing,   // the document's editing command of that name
    Page,      // an action of the page (cut, copy, paste, undo, redo, select all)
    Host,      // the host's own (find, font dialog, picture, link dialogs, edit mode, compose settings)
};

struct SCommand {
    UINT id;
    CommandKind kind;
    const char* name;   // the editing command, the page action, or the host's name for it
    bool latches;       // has an on/off state the document reports
};

// The command of a number, null when the document has none.
const SCommand* FindCommand(UINT id);
// Every command, in number order.
const std::vector<SCommand>& Commands();

// What a document may load and do. Defaults: a mail body.
struct SContentPolicy {
    bool bScripts = false;        // the page's own scripts run
    bool bRemote = false;         // http and https requests leave the computer
    bool bNavigation = false;     // the top document may go to another address
    bool bPersistentProfile = false;   // a profile of its own on disk, else off the record
    // Folders whose files the document may read (file addresses); every
    // other file stays unread.
    std::vector<std::string> localFolders;
    // Single files it may read besides (pictures the user inserted).
    std::vector<std::string> localFiles;
};

enum class RequestKind { TopDocument, Frame, Picture, Other };

// Whether a request may be made: data: and about: always; file: only for a
// file inside one of the policy's folders or one of its files (no ".."
// path steps); http and https only with bRemote, and then only pictures
// unless the page's scripts run (or a top document that may navigate); a
// frame never without bNavigation; any other scheme never. The top document loads only what the
// host itself asked for, which this does not judge.
bool IsRequestAllowed(const SContentPolicy& policy, const std::string& url, RequestKind kind);

// The host's side of the document's user interface: which of these the
// stand-in calls is said at each. Results are HRESULTs as the browser would
// take them.
class IDocHostUIHandler {
public:
    virtual ~IDocHostUIHandler() = default;
    // The user asked for a context menu at a point on the screen; S_OK means
    // the host showed its own and the document shows none.
    virtual HRESULT ShowContextMenu(DWORD id, const POINT& screen) = 0;
    virtual HRESULT GetHostInfo() = 0;
    virtual HRESULT ShowUI() = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT& border, BOOL frameWindow) = 0;
    // A key going down in the document; S_OK means the host took it.
    virtual HRESULT TranslateAccelerator(const MSG& message) = 0;
    virtual HRESULT GetOptionKeyPath(std::string& path) = 0;
    // S_OK with files: the host takes a drop of these files, and nothing
    // reaches the document.
    virtual HRESULT GetDropTarget(const std::vector<std::string>& files) = 0;
    virtual HRESULT GetExternal() = 0;
    // An address the document is about to load; S_OK with out set takes out
    // instead.
    virtual HRESULT TranslateUrl(const std::string& url, std::string& out) = 0;
    virtual HRESULT FilterDataObject() = 0;
};

// The answers of a host that leaves the browser its own ways: S_OK where
// the host merely agrees, S_FALSE where the browser goes on itself (keys,
// drops, addresses, menus).
class CDocHostUIHandlerDefaults : public IDocHostUIHandler {
public:
    HRESULT ShowContextMenu(DWORD, const POINT&) override { return S_FALSE; }
    HRESULT GetHostInfo() override { return S_OK; }
    HRESULT ShowUI() override { return S_FALSE; }
    HRESULT HideUI() override { return S_OK; }
    HRESULT UpdateUI() override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT ResizeBorder(const RECT&, BOOL) override { return S_OK; }
    HRESULT TranslateAccelerator(const MSG&) override { return S_FALSE; }
    HRESULT GetOptionKeyPath(std::string&) override { return S_FALSE; }
    HRESULT GetDropTarget(const std::vector<std::string>&) override { return S_FALSE; }
    HRESULT GetExternal() override { return S_FALSE; }
    HRESULT TranslateUrl(const std::string&, std::string&) override { return S_FALSE; }
    HRESULT FilterDataObject() override { return S_FALSE; }
};

// What the document tells its host, on the user-interface thread.
class IBrowserEvents {
public:
    virtual ~IBrowserEvents() = default;
    // The top document is about to go to an address; cancel keeps it.
    virtual void OnBeforeNavigate2(const std::string& url, bool& cancel) = 0;
    virtual void OnNavigateComplete2(const std::string& url) = 0;
    virtual void OnDocumentComplete(const std::string& url) = 0;
    // A click on a link (or a picture inside one) with its address; the
    // document itself never follows it.
    virtual void OnLinkClicked(const std::string& url) = 0;
    // The mouse went over a link (its address) or off every link (empty).
    virtual void OnLinkHovered(const std::string&) {}
    // Command states, the dirty flag or the HTML changed.
    virtual void OnStateChange() {}
};

// The document of a browser control. The synchronous reads answer from what
// the document last reported (its HTML, command states, pictures), so they
// can be called under a lock without waiting for the page.
class IBrowserDocument {
public:
    virtual ~IBrowserDocument() = default;

    virtual void SetEvents(IBrowserEvents* events) = 0;
    virtual void SetUIHandler(IDocHostUIHandler* handler) = 0;
    virtual void SetPolicy(const SContentPolicy& policy) = 0;
    virtual const SContentPolicy& GetPolicy() const = 0;
    // Places the document's view in the host window's client coordinates.
    virtual void SetRect(const RECT& rect) = 0;

    // Loads an address as the top document (about:blank, a page, a file).
    virtual HRESULT Navigate(const std::string& url) = 0;
    virtual std::string GetLocationURL() const = 0;
    virtual bool IsBusy() const = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;

    // The whole document from a text, as the browser's stream loading does:
    // the text becomes the document, the document is clean afterwards.
    virtual HRESULT SetDocumentHTML(const std::string& html) = 0;
    // The whole document as the bridge last reported it; never clears the
    // dirty flag.
    virtual std::string GetDocumentHTML() const = 0;
    virtual bool IsDirty() const = 0;
    virtual void SetDirty(bool dirty) = 0;
    virtual HRESULT SetDesignMode(bool on) = 0;
    virtual bool IsDesignMode() const = 0;

    // Status flags of a command number (0 for one the document lacks).
    virtual DWORD QueryStatus(UINT cmd) const = 0;
    // Runs a command with an optional value.
    virtual HRESULT ExecCommand(UINT cmd, const std::string& value = std::string()) = 0;
    // A command's value (the font name, the font size 1..7 as digits, the
    // text colour as "rgb(r, g, b)").
    virtual std::string GetCommandValue(UINT cmd) const = 0;

    // The body's text as the user sees it, and the document's charset.
    virtual std::string GetBodyText() const = 0;
    virtual std::string GetCharset() const = 0;
    // The full address of each picture, in document order, and a new source
    // for the picture at an index.
    virtual std::vector<std::string> GetImageSources() const = 0;
    virtual HRESULT SetImageSource(std::size_t index, const std::string& src) = 0;
    // The selection's type ("None", "Text", "Control") and text; the text
    // replaced as plain text; its font size moved by a step.
    virtual std::string GetSelectionType() const = 0;
    virtual std::string GetSelectionText() const = 0;
    virtual HRESULT ReplaceSelectionText(const std::string& text) = 0;
    // The full address of the picture the selection is; empty when it is
    // none.
    virtual std::string GetSelectedPicture() const = 0;
    // The link that holds the selection: its full address, its text, and
    // whether it holds elements (a picture); false when the selection lies
    // in no link.
    struct SLink {
        std::string href;
        std::string text;
        bool hasElements = false;
    };
    virtual bool GetSelectionLink(SLink& link) const = 0;
    // That link's address and text replaced; a link that holds elements
    // keeps them when the text is empty. S_FALSE without such a link.
    virtual HRESULT SetSelectionLink(const std::string& href, const std::string& text) = 0;
    // Sets the body's background colour or text colour ("0a00ff").
    virtual HRESULT SetBodyColor(const std::string& rrggbb, bool text) = 0;
    // Waits (running the event loop) until what was asked is done and the
    // bridge has reported; false after the timeout. For tests and saving.
    virtual bool Flush(int milliseconds = 5000) = 0;
    // Every hit of the keys (compared as they are) in the document's text
    // marked as found, the marks of an earlier call taken away; no keys
    // take them all away. With scroll the first hit is brought into view.
    // The marks are shown only: the document's HTML never holds them.
    virtual HRESULT HighlightText(const std::vector<std::string>& keys, bool scroll) = 0;
    // The number of marks the document shows.
    virtual int GetHighlightCount() const = 0;
    // The next hit of the text after the selection (compared in letter
    // case only when asked) becomes the selection and is shown; false, the
    // selection as it was, when the document holds none. Waits (running
    // the event loop) for the engine's answer.
    virtual bool FindText(const std::string& text, bool matchCase) = 0;
    // The document as it is shown, laid out on sheets of that size (tenths
    // of a millimetre), into a PDF file at the path (replaced); waits
    // (running the event loop) until the file is written. False when it
    // was not.
    virtual bool PrintToPdf(const std::string& path, int width, int length, bool landscape) = 0;
};

using DocumentFactory =
    std::function<std::unique_ptr<IBrowserDocument>(HWND host, const SContentPolicy& policy, std::string& why)>;

// As root the engine's sandbox cannot start: the program turns it off for
// root only, before its application object exists, whether or not a
// document is ever made (the setting is read when the engine starts).
void PrepareEngineForThisUser();

// The factory CreateDocument uses; an empty one makes none.
void SetDocumentFactory(DocumentFactory factory);
// A document in the host window, or null with why set.
std::unique_ptr<IBrowserDocument> CreateDocument(HWND host, const SContentPolicy& policy, std::string& why);
// The factory of the web engine module, opened with its first document.
DocumentFactory ModuleFactory();
// The module's file name, looked for beside this library first.
constexpr const char* kModuleLibrary = "libplatform_browserweb.so";
// Its entry: a function answering the module's factory function.
constexpr const char* kModuleEntry = "qbx_browser_module";
using ModuleEntry = std::unique_ptr<IBrowserDocument> (*)(HWND host, const SContentPolicy& policy, std::string& why);
using ModuleEntryFunction = ModuleEntry (*)();

}  // namespace browser
