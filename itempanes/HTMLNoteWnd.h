// CHTMLNoteWnd: the window of an HTML note. Its client area below the
// caption bar holds a browser control host (CIECtrl) that shows the note's
// HTML in design mode, so a note the user may change is edited in place
// (a read-only one is shown, not editable). The HTML goes into the
// document once the document is ready; pictures whose files are gone come
// back from the note's own copies; saving stores the document's HTML and
// the pictures the user inserted. When the browser component cannot be
// loaded, the window shows the note's text read-only under a line that
// says why, and stores nothing. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/IECtrl.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class CEdit;
class CHTMLNoteNode;

class CHTMLNoteWnd : public CElementWnd, public browser::CDocHostUIHandlerDefaults, public IControlSiteOwner {
public:
    static constexpr UINT IDC_IE_CTRL = 10001;
    static constexpr UINT IDC_FALLBACK = 10002;
    static constexpr UINT IDR_HTML_CONTEXT_MENU = 636;

    using SEditingCommand = CIECtrl::SEditingCommand;
    // The command map, ending with an entry whose command is 0.
    static const SEditingCommand* DHtmlEditingCmdMap();

    CHTMLNoteWnd();
    ~CHTMLNoteWnd() override;

    CHTMLNoteNode* GetHTMLNoteNode() const;
    CIECtrl& GetIECtrl() { return m_IECtrl; }
    bool IsLoaded() const { return m_bLoaded; }
    // The line shown instead of the document, empty while there is one.
    const std::string& GetFallbackReason() const { return m_csFallback; }

    void SaveContent() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL CreateControlSite(std::unique_ptr<CQBXControlSite>* ppSite) override;
    // A picture file the user chose to insert: it may be read and kept.
    void AllowInsertedFile(const std::string& path);
    // The host's font box asks for the selection's font (face and HTML
    // size 1 to 7, unscaled; mask 0 before the note is loaded) or applies
    // one. Both answer 1.
    void OnGetCharFormat(NMHDR* header, LRESULT* result);
    void OnSetCharFormat(NMHDR* header, LRESULT* result);
    bool IsFontBoxFocused() const { return m_bFontBoxFocus; }

    // The host's menu 636 (its submenu 1) instead of the browser's; the
    // other host UI calls keep the defaults.
    HRESULT ShowContextMenu(DWORD id, const POINT& screen) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RepositionBrowser();
    void LoadHTML();
    void RestorePictures();
    void ShowFallback(const std::string& why);
    browser::SContentPolicy MakePolicy() const;

    CIECtrl m_IECtrl;
    std::unique_ptr<CEdit> m_pFallback;
    std::string m_csFallback;
    bool m_bFontBoxFocus = false;
    bool m_bLoaded = false;
    // Restored copies: the file address shown, and the name the note knows.
    std::map<std::string, std::string> m_Restored;
    std::set<std::string> m_Inserted;
};
