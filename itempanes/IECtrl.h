// CQBXControlSite, CIECtrl and CHTMLEditDesigner: the browser control's
// host as the item windows use it. CIECtrl is a child window that holds a
// browser document (platform/browser) in design mode, so the user edits the
// HTML in place; its parent hears of the document's readiness through
// WM_QB_NAVIGATION_COMPLETED and WM_QB_DOCUMENT_COMPLETED. A parent that is
// an IControlSiteOwner gives the document a CQBXControlSite, which passes
// every host UI call on to the handler the parent supplies. The designer
// opens a clicked link through the opener's safe form when a host
// registers it. User-interface thread only.
#pragma once

#include "platform/browser/browser.h"
#include "platform/ui/wnd.h"

#include <memory>
#include <string>

struct CHARFORMATA;

// A document host UI handler that passes each call on to the owner's
// handler and hands back its answer unchanged. It neither owns the handler
// nor outlives it.
class CQBXControlSite : public browser::IDocHostUIHandler {
public:
    explicit CQBXControlSite(browser::IDocHostUIHandler* handler) : m_pHandler(handler) {}

    browser::IDocHostUIHandler* GetHandler() const { return m_pHandler; }

    HRESULT ShowContextMenu(DWORD id, const POINT& screen) override { return m_pHandler->ShowContextMenu(id, screen); }
    HRESULT GetHostInfo() override { return m_pHandler->GetHostInfo(); }
    HRESULT ShowUI() override { return m_pHandler->ShowUI(); }
    HRESULT HideUI() override { return m_pHandler->HideUI(); }
    HRESULT UpdateUI() override { return m_pHandler->UpdateUI(); }
    HRESULT EnableModeless(BOOL enable) override { return m_pHandler->EnableModeless(enable); }
    HRESULT OnDocWindowActivate(BOOL activate) override { return m_pHandler->OnDocWindowActivate(activate); }
    HRESULT OnFrameWindowActivate(BOOL activate) override { return m_pHandler->OnFrameWindowActivate(activate); }
    HRESULT ResizeBorder(const RECT& border, BOOL frameWindow) override
    {
        return m_pHandler->ResizeBorder(border, frameWindow);
    }
    HRESULT TranslateAccelerator(const MSG& message) override { return m_pHandler->TranslateAccelerator(message); }
    HRESULT GetOptionKeyPath(std::string& path) override { return m_pHandler->GetOptionKeyPath(path); }
    HRESULT GetDropTarget(const std::vector<std::string>& files) override { return m_pHandler->GetDropTarget(files); }
    HRESULT GetExternal() override { return m_pHandler->GetExternal(); }
    HRESULT TranslateUrl(const std::string& url, std::string& out) override
    {
        return m_pHandler->TranslateUrl(url, out);
    }
    HRESULT FilterDataObject() override { return m_pHandler->FilterDataObject(); }

private:
    browser::IDocHostUIHandler* m_pHandler;
};

// A window that hosts the browser control and makes its control site.
class IControlSiteOwner {
public:
    virtual ~IControlSiteOwner() = default;
    // The site for the control, or none; TRUE either way.
    virtual BOOL CreateControlSite(std::unique_ptr<CQBXControlSite>* ppSite) = 0;
};

class CIECtrl;

// Case modes of ChangeCase.
enum ChangeCaseMode { CCM_LOWER = 1, CCM_UPPER = 2, CCM_CAPITALIZE = 3, CCM_TOGGLE = 4, CCM_SENTENCE = 5 };

class CHTMLEditDesigner {
public:
    explicit CHTMLEditDesigner(CIECtrl* owner) : m_pOwner(owner) {}
    virtual ~CHTMLEditDesigner() = default;

    // Whether an address may go to the user's programs: http, https or
    // mailto.
    static bool IsOpenable(const std::string& url);

    bool IsRegistered() const { return m_bRegistered; }
    void SetRegistered(bool on) { m_bRegistered = on; }
    // A click on a link (or a picture inside one): with the designer
    // registered, an http, https or mailto address goes to the user's
    // programs once, through the opener's safe form; any other address
    // (file:, javascript:, a program) goes nowhere. S_FALSE always.
    HRESULT PostHandleClick(const std::string& url);

private:
    CIECtrl* m_pOwner;
    bool m_bRegistered = false;
};

class CIECtrl : public CWnd {
public:
    // The host's font box (font name and size), whose notifications reach
    // the item window.
    static constexpr UINT kFontBoxId = 32871;

    // A command of the host's menus bound to a document command.
    struct SEditingCommand {
        UINT id;
        UINT command;
        bool checkMark;
    };

    CIECtrl();
    ~CIECtrl() override;

    // Makes the window and its document and loads the start document. FALSE
    // when the document cannot be made (GetFailure says why); the window is
    // then destroyed again.
    virtual BOOL Create(const std::string& name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        const browser::SContentPolicy& policy = {});
    virtual std::string GetStartDocument() const { return "about:blank"; }
    const std::string& GetFailure() const { return m_csFailure; }

    // The document, null before Create or after it failed.
    browser::IBrowserDocument* GetDHtmlDocument() const { return m_pDocument.get(); }
    HRESULT ExecCommand(UINT cmd, const std::string& value = std::string());
    DWORD QueryStatus(UINT cmd) const;
    // Runs the command only when the document reports it supported and
    // enabled; false when it did not run.
    bool ExecIfEnabled(UINT cmd, const std::string& value = std::string());
    BOOL SetDesignMode(bool on);
    HRESULT GetDocumentHTML(std::string& html) const;
    HRESULT SetDocumentHTML(const std::string& html);

    // Selection operations; false (or nothing) without a document.
    bool ChangeCase(int mode);
    HRESULT ChangeFontSize(int step);
    // The selection's font for the host's font box: its face (31 characters
    // at most) and its HTML size (1 to 7, 0 when it cannot be read) times
    // the scale as the height; the mask is 0 without a document.
    void GetSelectionCharFormat(CHARFORMATA& format, LONG scale) const;
    // The face and size the mask names, the height divided by the scale
    // into an HTML size; the others are left alone.
    void SetSelectionCharFormat(const CHARFORMATA& format, LONG scale);
    // The font dialog over the selection: face, size, effects and colour as
    // the page has them, the choice applied. S_FALSE when cancelled.
    HRESULT ChooseSelectionFont();
    // The page's font size (1 to 7) nearest to a size in points, and back.
    static int HtmlSizeOfPoints(int points);
    static int PointsOfHtmlSize(int size);
    bool InsertText(const std::string& text);
    // The selection lies inside a link.
    bool IsLinkSelected() const;
    HRESULT SetBodyColor(COLORREF color, bool text);
    // The document printed as it is shown: the user picks a queue and its
    // sheet in the print dialog, and the pages go to it as a PDF job under
    // the title. False without a document; a failure is told to the user.
    bool Print(const std::string& title);
    bool IsModified() const { return m_bModified; }
    void SetModified(bool on) { m_bModified = on; }

    // The text in a case mode (letters, digits and case of the C library's
    // wide-character classes); an unknown mode leaves it as it is.
    static std::string ChangeCaseText(const std::string& text, int mode);
    // Six lowercase hexadecimal digits, red first.
    static std::string FormatBodyColor(COLORREF color);

    CHTMLEditDesigner& GetDesigner() { return m_Designer; }

    // A host's command through its map (ending with command 0): its state
    // from the document's (a changing command disabled while the document
    // is not editable), or the document's command run when enabled. FALSE
    // for an identifier the map lacks.
    BOOL RouteEditingCommand(const SEditingCommand* map, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

protected:
    // The browser's events.
    // True keeps the top document from going to the address.
    virtual bool CancelNavigation(const std::string&) { return false; }
    virtual BOOL OnNavigateComplete2(const std::string& url);
    virtual BOOL OnBeforeNavigate2(const std::string& url);
    virtual BOOL OnDocumentComplete(const std::string& url);
    // A click on a link; the designer decides.
    virtual void OnLinkClicked(const std::string& url);
    // The mouse over a link (its address) or off every link (empty).
    virtual void OnLinkHovered(const std::string&) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool m_bModified = false;

private:
    class CEvents;

    CHTMLEditDesigner m_Designer;
    std::unique_ptr<CEvents> m_pEvents;
    std::unique_ptr<CQBXControlSite> m_pSite;
    std::unique_ptr<browser::IBrowserDocument> m_pDocument;
    std::string m_csFailure;
};
