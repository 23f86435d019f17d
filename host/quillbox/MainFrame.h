// The desktop program's main frame: its menus, tool bar and status bar, the
// Selector that lists the items of the open data file beside the item pane
// (the two panes of a splitter window), the file commands (New,
// Open, Save, Close, each asking before a changed file closes), and the
// frame interface the item windows and the libraries use: the status text,
// progress, the wait cursor and the libraries' registered messages. Undo
// and Redo (Ctrl+Z, Ctrl+Y) take back the data file's item changes unless a
// text control with its own undo has the focus. The messages not handled
// yet are traced. User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "corestore/tree/NodeCollection.h"
#include "corestore/tree/NodeVector.h"
#include "platform/ui/frame.h"
#include "platform/ui/splitter.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/Speller.h"

#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QTimer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CElement;
class CSelectorWidget;
class CQBFilter;
class CNode;
class CSearchFind;

namespace quillbox {

constexpr UINT ID_SEARCH_FIND_ITEMS = 44110;
constexpr UINT ID_SEARCH_REPLACE_ITEMS = 44111;
constexpr UINT ID_SEARCH_SHOW_ALL = 44112;

class CCalendarDesk;
class CFormItemCommands;
class CItemCommands;
class CPrintCommand;
class CPrintPreviewCommand;
class CSelectorCommands;
class CItemPane;
class CMailDesk;
class CMailMenuCommands;
class CDataFileMenuCommands;
class CDesktopTools;
class CFormatBar;
class CQuillboxApp;
class CSelectorHost;
class CChangeMark;

class CMainFrame : public CFrameWnd, public CQBXFrame {
public:
    explicit CMainFrame(CQuillboxApp& app);
    ~CMainFrame() override;

    // Makes the frame with its bars and panes and shows it.
    BOOL Create();
    // Shows the open data file (or none) in the left pane and the title.
    void ShowDataFile();
    // Whether the open file may close: a changed one asks to be saved first
    // (Save saves it, Don't Save closes it as it is on disk, Cancel keeps
    // it open).
    bool AskToClose();
    // The desktop asked the program to end (SIGTERM, SIGINT): it ends as
    // Quit does, a changed file saved without asking (nobody may be there
    // to answer). Open dialogs are closed first; the frame goes only once
    // their loops are left.
    void EndOnRequest();

    // The Selector once the frame is made, else null.
    CSelectorWnd* GetSelector() { return m_wndSelector.GetSafeHwnd() ? &m_wndSelector : nullptr; }
    // The Selector's face, which the tests drive; null without one.
    CSelectorWidget* GetItemTree() const;
    // The right-hand pane: the element frame and its editors.
    CItemPane* GetItemPane() const { return m_pPane.get(); }
    // The Selector lets go of the shown file, which is about to close.
    void DetachDataFile();

    // CQBXFrame
    void SetStatusText(const std::string& text, int pane) override;
    void StartProgress(UINT range, int pane) override;
    void EndProgress(int pane) override;
    void StepProgress(int pane) override;
    void BeginWaitCursor() override;
    void RestoreWaitCursor() override;
    void EndWaitCursor() override;
    CQBX* GetDocument() override;
    CTextEditorWindowsManager* GetEditorWindowsManager() override;
    void SetLoadingItemText(const char* idText) override;
    void UpdatePageNumber() override {}
    void OnFindStarted() override {}
    HMENU GetMenuForResource(UINT id) override;
    bool GetColorButtonColor(UINT id, COLORREF& color) override { return GetCommandColor(id, color); }
    void SetColorButtonColor(UINT id, COLORREF color) override { SetCommandColor(id, color); }
    // The Selector's "send to" goes to a new e-mail while a file is open
    // (the mail desk has its mailer then): "E-Mail", 0.
    bool GetCommandTarget(std::string& text, int& number) override;
    void ShowNode(CNode* pNode) override;
    void SetTrayIcon(int a, int b, int c, UINT periodMs, TrayIconCallback callback, LONG* pCounter,
                     const std::string& tip) override;
    CCalendarDesk* GetCalendarDesk() const { return m_pCalendarDesk.get(); }
    CMailDesk* GetMailDesk() const { return m_pMailDesk.get(); }
    CDesktopTools* GetDesktopTools() const { return m_pDesktopTools.get(); }
    // The formatting tool bar and its font boxes.
    CFormatBar* GetFormatBar() const { return m_pFormatBar.get(); }
    // The Selector makes the item current; false when it cannot.
    bool SelectNode(const CQBXID& id) override;
    // A new delivery or group delivery at the end of the data file's items,
    // made current (the recipients query's "New Delivery").
    bool CreateItemOfKind(int kind) override;

    void GetMessageString(UINT id, std::string& text) const override;
    // The application's speller: the editors' auto-correction and spell check.
    CSpeller* GetSpeller() override { return &m_speller; }

protected:
    BOOL CanClose() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // Whether the spelling command goes to the focused Selector first.
    bool SelectorTakesSpelling() const;
    // The Selector's caption editor has the focus: its own commands first.
    bool SelectorEditorHasFocus() const;
    // The widget with the keyboard focus in the frame's window, or null.
    QWidget* FocusedWidget() const;
    // Cut, Copy, Paste and Select All of the Edit menu: the focused
    // Selector's own, else along the item window's route; a text control no
    // window answers for acts itself. False for another command.
    bool RouteClipboardCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

private:
    // What File > Print and Print Preview print: the Selector's selection,
    // else its current item.
    CNodeIDList PrintedItems() const;
    void OnFileNew();
    void OnFileOpen();
    // File > Find Data Files...: the file picked there opens (asked first
    // when the open one changed).
    void OnFindDataFiles();
    // Opens the data file; when it does not open, the one open before stays
    // (or comes back) and the user is told why.
    void OpenDataFilePath(const std::string& path);
    void OnFileSave();
    void OnFileClose();
    void OnAppAbout();
    // Search > Find Items...: the search dialog over the open file.
    void OnFindItems();
    // Search > Replace in Items...: one undo step, the tree saved after it.
    void OnReplaceInItems();
    // A search's hits as the Selector's rows (the dialog's Show as Filter):
    // the default context's filter takes them and is switched on.
    bool ShowFilter(const CQBFilter& result);
    void ToggleBar(CControlBar& bar);
    // The registered messages of the libraries; true when the message was one.
    bool OnLibraryMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The items chosen in the Selector that are in the open file now.
    std::vector<CNode*> GetChosenItems() const;
    // What a command is about: the item of the item window whose menu sent
    // it, else the Selector's choice.
    std::vector<CNode*> GetCommandItems() const;
    // Whether the pointer is an item of the open data file now.
    bool IsLiveItem(const CNode* node) const;
    // The items an item window asks to delete, asked first; true when
    // they went.
    bool DeleteWindowNodes(const CNodeVector* nodes);
    // A hit of the walk through the items: the item becomes current, and
    // its caption is shown or its window finds the term in its text.
    bool ShowFindHit(CElement* item, CSearchFind& find, bool caption);
    // Writes the tree of the open file on the loop's next turn (once for
    // any number of calls before it).
    void SaveTreeLater();
    // Commits the open file's pending changes and writes its tree when it
    // changed; what failed is traced.
    void SaveTree(const char* after);
    // The title names the open file and marks it while it has changes
    // that are not saved (what the quit question asks about).
    void RefreshTitle();
    // Undo and Redo of the data file's items, then the file written.
    void OnItemsUndo(bool redo);
    void OnUpdateItemsUndo(CCmdUI* ui, bool redo);

    CQuillboxApp& m_app;
    // The panes side by side: the Selector, then the item pane's frame.
    // They go last, after everything that names them.
    CSplitterWnd m_wndSplitter;
    CSelectorWnd m_wndSelector;
    std::unique_ptr<CItemCommands> m_pItemCommands;
    std::unique_ptr<CSelectorCommands> m_pSelectorCommands;
    std::unique_ptr<CFormItemCommands> m_pFormItemCommands;
    std::unique_ptr<CPrintPreviewCommand> m_pPrintPreview;
    std::unique_ptr<CPrintCommand> m_pPrint;
    std::unique_ptr<CMailMenuCommands> m_pMailMenu;
    std::unique_ptr<CDataFileMenuCommands> m_pDataFileMenu;
    std::unique_ptr<CDesktopTools> m_pDesktopTools;
    CToolBar m_wndToolBar;
    std::unique_ptr<CFormatBar> m_pFormatBar;
    CStatusBar m_wndStatusBar;
    std::unique_ptr<CSelectorHost> m_pSelectorHost;
    std::unique_ptr<CCalendarDesk> m_pCalendarDesk;
    std::unique_ptr<CMailDesk> m_pMailDesk;
    std::unique_ptr<CItemPane> m_pPane;
    std::unique_ptr<CChangeMark> m_pChangeMark;
    QPointer<QTimer> m_pTitleTimer;
    QPointer<QProgressBar> m_pProgress;
    QPointer<QToolButton> m_pMailIndicator;   // the status bar's sign of new mail
    QPointer<QObject> m_pDockedLayout;   // the CDockedLayout of the client widget
    QPointer<QObject> m_pUndoKeys;       // leaves the undo keys to text controls
    // What the loop is to run later for this frame goes with it: the
    // frame's widget may outlive it until the loop next runs.
    QObject m_guard;
    CNode* m_pCommandItem = nullptr;   // while an item window's command runs
    int m_nWaitCursors = 0;
    bool m_bEndRequested = false;
    bool m_bTreeSaveQueued = false;
    bool m_bFileChanged = false;   // as the title marks it
    std::string m_strLoading;
    std::map<UINT, HMENU> m_menus;   // GetMenuForResource's, owned
    CSpeller m_speller;
};

}  // namespace quillbox
