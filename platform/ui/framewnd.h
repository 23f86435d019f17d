// MFC's frame window and its bars, headless like wnd.h: a frame has a menu,
// accelerators and control bars (tool bars of command buttons, a status bar
// of panes) from its resources, an active view, and routes every command as
// MFC does: the active view first, then the frame itself, then the
// application. The update states of the commands it shows (menus, tool bars
// and accelerators) are asked of the same route (UpdateCommandStates) and
// kept for whoever shows them; a realised frame shows each on its command's
// one action. User-interface thread only.
#pragma once

#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The framework's command and bar identifiers.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_FILE_NEW = 0xE100;
constexpr UINT ID_FILE_OPEN = 0xE101;
constexpr UINT ID_FILE_CLOSE = 0xE102;
constexpr UINT ID_FILE_SAVE = 0xE103;
constexpr UINT ID_FILE_SAVE_AS = 0xE104;
constexpr UINT ID_FILE_PRINT = 0xE107;
constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
constexpr UINT ID_EDIT_CUT = 0xE123;
constexpr UINT ID_EDIT_COPY = 0xE122;
constexpr UINT ID_EDIT_PASTE = 0xE125;
constexpr UINT ID_APP_ABOUT = 0xE140;
constexpr UINT ID_APP_EXIT = 0xE141;
constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

constexpr DWORD CBRS_TOP = 0x2000;
constexpr DWORD CBRS_BOTTOM = 0x8000;

class CDC;
class CDocument;
class CFrameWnd;
class CPrintInfo;

// A view: the frame's client window that commands reach first, showing
// its document (document.h), which tells it of changes.
class CView : public CWnd {
public:
    // The frame above the view, null when there is none.
    CFrameWnd* GetParentFrame() const;
    // Null until a document takes the view (CDocument::AddView).
    CDocument* GetDocument() const { return m_pDocument; }

    // The first update after the view was made: OnUpdate from nobody.
    virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
    // The document changed; the base repaints the view.
    virtual void OnUpdate(CView* pSender, LPARAM hint, CObject* pHint);
    virtual void OnDraw(CDC*) {}
    // MFC's printing steps; the base's prepare answers FALSE (nothing to
    // print) and the others do nothing.
    virtual BOOL OnPreparePrinting(CPrintInfo*) { return FALSE; }
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
};

class CControlBar : public CWnd {
};

// A bar made from a dialog template: a child window, shown, along the top
// (CBRS_TOP) or the bottom of its frame, as tall as the template and as
// wide as the frame's client area, with the template's controls placed in
// its font's dialog units. The commands of its controls go to the frame,
// as the commands of a tool bar do; the bar leaves their enabled states to
// whoever owns it.
class CDialogBar : public CControlBar {
public:
    // FALSE when the template is nowhere (found as AfxFindResourceHandle
    // finds it) or the window exists.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    // The size the template asks for, pixels.
    CSize GetDefaultSize() const { return m_sizeDefault; }
    const CResName& GetTemplateName() const { return m_templateName; }
    // Puts the control in place of the template's control of that id, as
    // CDialog::SubclassDlgItem does.
    BOOL SubclassDlgItem(UINT id, CWnd* control);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CResName m_templateName;
    CSize m_sizeDefault{0, 0};
    std::vector<std::unique_ptr<CWnd>> m_controls;
};

// A bar of buttons, one per command of its tool bar resource (0: a gap).
class CToolBar : public CControlBar {
public:
    const char* GetWindowClassName() const override { return "ToolbarWindow32"; }
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    CToolBar() = default;
    ~CToolBar() override;
    // The buttons of the resource (found as AfxFindResourceHandle finds it).
    BOOL LoadToolBar(UINT resourceId);
    // As above; under the pointer the buttons show the bitmap's pictures
    // (in the resource's button order, magenta clear), with 0 their own.
    BOOL LoadToolBar(UINT resourceId, UINT hotBitmapId);
    // The picture a button shows under the pointer; null when it has none.
    HICON GetHotImage(UINT id) const;
    int GetCount() const { return static_cast<int>(m_buttons.commands.size()); }
    UINT GetItemID(int index) const;
    // The buttons shown, in order (0: a separator).
    const ToolBarTemplate& GetButtons() const { return m_buttons; }
    // The resource's buttons, however the user changed the bar.
    const std::vector<UINT>& GetDefaultButtons() const { return m_defaults; }
    // The user's choice of buttons and their order (0: a separator); a
    // command that is not one of the resource's is left out.
    void SetButtons(const std::vector<UINT>& commands);
    void RestoreOriginalState() { SetButtons(m_defaults); }
    // Each button's text beside its picture.
    void EnableTextLabels(BOOL enable = TRUE);
    BOOL AreTextLabels() const { return m_bTextLabels; }
    // The buttons and the text labels kept across windows and runs in the
    // workspace's part of the registry, section "[<profile>\]ToolBar-<the
    // resource's id>". FALSE without a workspace or a loaded resource;
    // loading, too when nothing readable was stored (the bar stays).
    BOOL SaveState(const char* profile = nullptr) const;
    BOOL LoadState(const char* profile = nullptr);
    // The module whose icons picture the buttons.
    HMODULE GetResourceModule() const { return m_hModule; }

    // The toolkit's image collection: the pictures of commands, which menus
    // show beside their items. Loading a tool bar puts its buttons' there;
    // a tool bar resource can also go there for its pictures only, from the
    // bitmap (its pictures in button order, magenta clear) or, with 0, from
    // its module's icons. FALSE when the resource or the bitmap is none.
    static BOOL AddToolBarForImageCollection(UINT resourceId, UINT bitmapId = 0);
    // Null when no tool bar pictured the command.
    static HICON GetCommandImage(UINT id);

private:
    std::string StatePath(const char* profile) const;
    void ForgetHotImages();

    ToolBarTemplate m_buttons;
    std::vector<UINT> m_defaults;
    UINT m_nResourceId = 0;
    bool m_bTextLabels = false;
    std::map<UINT, HICON> m_hotImages;
    HMODULE m_hModule = nullptr;
};

// A bar of text panes, one per indicator (ID_SEPARATOR: the message pane).
class CStatusBar : public CControlBar {
public:
    const char* GetWindowClassName() const override { return "msctls_statusbar32"; }
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    UINT GetItemID(int index) const;
    BOOL SetPaneText(int index, const std::string& text, BOOL update = TRUE);
    std::string GetPaneText(int index) const;

private:
    struct Pane {
        UINT id = 0;
        std::string text;
    };
    std::vector<Pane> m_panes;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    // Makes the frame (top-level, at the default place unless a place was
    // set) with the menu and the accelerators of the resource id, when the
    // resource modules hold them, and the title set before.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW, CWnd* parent = nullptr);
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    // The frame's menu bar (the frame owns it); SetMenu destroys the one
    // before. DrawMenuBar shows the menu again after a change.
    HMENU GetMenuHandle() const { return m_hMenu; }
    void SetMenu(HMENU menu);
    void DrawMenuBar();
    HACCEL GetAccelerators() const { return m_hAccelTable; }
    void SetAccelerators(HACCEL table);

    CView* GetActiveView() const;
    void SetActiveView(CView* view);

    // The view, the frame, the application.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // The frame's accelerators.
    BOOL PreTranslateMessage(MSG* message) override;

    // The commands the frame shows: its menu's, its tool bars' and its
    // accelerators', each once, in that order.
    std::vector<UINT> GetShownCommands() const;
    // Asks the route for the state of every shown command (a command without
    // an update handler is enabled when it has a handler, as MFC does with
    // m_bAutoMenuEnable) and tells the peer of each that changed.
    void UpdateCommandStates();
    // The state of a command as the last update left it, null before.
    const CommandState* GetCommandState(UINT id) const;
    // The text the status bar shows for a command (MFC's message string);
    // empty here.
    virtual void GetMessageString(UINT id, std::string& text) const;

    // The colour a colour-picker command was given last; false before.
    bool GetCommandColor(UINT id, COLORREF& color) const;
    void SetCommandColor(UINT id, COLORREF color);

    // The control bars made with the frame as parent, in the order made.
    std::vector<CControlBar*> GetControlBars() const;

    BOOL m_bAutoMenuEnable = TRUE;

protected:
    // Whether the frame may close; a frame whose documents must be saved
    // first asks here. TRUE here.
    virtual BOOL CanClose();
    // WM_CLOSE: CanClose, then the window goes.
    void OnClose() override;
    // The application's main frame ends the loop when it goes.
    void OnDestroy() override;

private:
    std::string m_strTitle;
    HMENU m_hMenu = nullptr;
    HACCEL m_hAccelTable = nullptr;
    HWND m_hActiveView = nullptr;
    std::map<UINT, CommandState> m_states;
    std::map<UINT, COLORREF> m_colors;
};
