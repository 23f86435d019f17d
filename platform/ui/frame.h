// The frame seam: what code below the desktop program may ask of the host's
// main frame, namely a status-bar text, a progress bar, the application's
// wait-cursor count, and what the item windows ask of it (the document, the
// editor pool, the item being loaded, page numbers, menus by resource id and
// the colours of colour buttons). The host implements CQBXFrame on its main window and
// hands it to the wait cursors by pointer; nothing below keeps a frame of
// its own. Calls come on the user-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

class CNode;
class CQBX;
class CQBXContext;
class CQBXID;
class CTextEditorWindowsManager;
class CSpeller;
struct HMENU__;
using HMENU = HMENU__*;
struct HWND__;
using HWND = HWND__*;

class CQBXFrame {
public:
    virtual ~CQBXFrame() = default;

    // Shows the text in the status bar; the second argument is the host's
    // (callers pass 0).
    virtual void SetStatusText(const std::string& text, int pane) = 0;
    // Shows a progress bar of `range` steps, at step 0.
    virtual void StartProgress(UINT range, int pane) = 0;
    // Removes the progress bar.
    virtual void EndProgress(int pane) = 0;
    // Advances the progress bar by one step.
    virtual void StepProgress(int pane) = 0;

    // The application's wait cursor, counted as MFC counts it: Begin raises
    // the count and shows the cursor, Restore shows it again without
    // counting (after something else changed the cursor), End lowers the
    // count and takes the cursor away when the count reaches 0.
    virtual void BeginWaitCursor() = 0;
    virtual void RestoreWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // The document of the frame; null when none is open.
    virtual CQBX* GetDocument() = 0;
    // The pool of editor windows; null while the host has none.
    virtual CTextEditorWindowsManager* GetEditorWindowsManager() = 0;
    // The identifier text of the item a window is about to load; null when
    // loading failed or edit mode ends.
    virtual void SetLoadingItemText(const char* idText) = 0;
    // The note window updated its page number; it starts a find.
    virtual void UpdatePageNumber() = 0;
    virtual void OnFindStarted() = 0;
    // The Selector got the focus (true); a frame may show its own state.
    virtual void OnSelectorActivate(bool) {}
    // The host's menu of the resource id (the frame keeps it), null when it
    // has none.
    virtual HMENU GetMenuForResource(UINT id) = 0;
    // The colour of the colour button of the command; false when there is
    // none.
    virtual bool GetColorButtonColor(UINT id, COLORREF& color) = 0;
    virtual void SetColorButtonColor(UINT id, COLORREF color) = 0;
    // Where the Selector's "send to" command would send an item (a text and
    // a number of the host's); false when the host offers no such target.
    virtual bool GetCommandTarget(std::string& /*text*/, int& /*number*/) { return false; }

    // --- Item windows -----------------------------------------------------------------
    // An item window entered or left edit mode.
    virtual void NotifyEditMode(bool /*editing*/) {}
    // A request to edit a read-only item: true when the host takes it over.
    virtual bool RequestViewEditMode(CNode* /*node*/) { return false; }
    // The application's speller; null when the host has none.
    virtual CSpeller* GetSpeller() { return nullptr; }
    // Makes the item of that identifier current (the host shows it in the
    // Selector and the pane); false when the host takes no such request.
    virtual bool SelectNode(const CQBXID& /*id*/) { return false; }
    // Makes a new item of the kind (a delivery, say) where the user works;
    // false when the host takes no such request.
    virtual bool CreateItemOfKind(int /*kind*/) { return false; }
    // The document context the host shows; null while there is none.
    virtual CQBXContext* GetCurrentContext() { return nullptr; }

    // --- Objects of other programs active in place in an item window --------------
    // The object in the item window (site) became active in place, and no
    // longer is.
    virtual void OnInPlaceObjectActivated(HWND /*site*/) {}
    virtual void OnInPlaceObjectDeactivated(HWND /*site*/) {}
    // The frame's rectangle that such an object may ask border space of.
    virtual RECT GetInPlaceBorder() { return RECT{}; }
    // The widths of border space the object asks for its tools; > 0 when the
    // frame lends them. Without tools of its own to move aside, the frame
    // lends none but the empty space.
    virtual int SetInPlaceBorderSpace(const RECT& widths)
    {
        return widths.left == 0 && widths.top == 0 && widths.right == 0 && widths.bottom == 0 ? 1 : 0;
    }

    // --- Mail ----------------------------------------------------------------------
    // The record of the received message in transfer or being filed (its
    // server ID, sender, subject and ".eml" path), kept by the host so that
    // it outlives a crash; empty texts clear it. Any thread.
    virtual void SetReceivingMessage(const std::string& id, const std::string& from, const std::string& subject,
                                     const std::string& path);
    virtual void GetReceivingMessage(std::string& id, std::string& from, std::string& subject,
                                     std::string& path);
    // Right before a receiving or restoring thread starts.
    virtual void PrepareForIncomingMail() {}
    // Status-bar progress bars of transfers: a bar number (-1 when the frame
    // gives none), its range, position and text. Any thread.
    virtual int AllocProgressBar() { return -1; }
    virtual void FreeProgressBar(int /*bar*/) {}
    virtual void SetProgressRange(int /*range*/, int /*bar*/) {}
    virtual void SetProgressPos(int /*bar*/, int /*position*/) {}
    // The status bar's mail indicator: pane, icon (9 new mail, 7 none), tip.
    virtual void SetMailStatusIcon(int /*pane*/, int /*icon*/, const std::string& /*tip*/) {}
    // Shows or hides the tray icon (1 new mail, 2 list of new messages).
    virtual void ShowTrayIcon(int /*id*/, bool /*show*/, const std::string& /*tip*/) {}
    // Live user-interface threads besides the main one (a transfer waits
    // while there are).
    virtual int GetThreadsCount() { return 0; }

    // --- Calendar alarms ------------------------------------------------------------------
    // Shows the item in its window.
    virtual void ShowNode(CNode* /*pNode*/) {}
    // The callback of the alarm's tray icon: two whole numbers and the
    // counter; the host calls it repeatedly while the icon is up.
    using TrayIconCallback = LRESULT (*)(WPARAM, LPARAM, LONG*);
    // With a callback: shows the alarm's tray icon with the tip, calling the
    // callback every period; without one: takes the icon down. The three
    // numbers are the host's.
    virtual void SetTrayIcon(int /*a*/, int /*b*/, int /*c*/, UINT /*periodMs*/, TrayIconCallback /*callback*/,
                             LONG* /*pCounter*/, const std::string& /*tip*/)
    {
    }

private:
    std::mutex m_receivingMutex;   // guards the four texts below
    std::string m_sReceivingId, m_sReceivingFrom, m_sReceivingSubject, m_sReceivingPath;
};

namespace ui {

// A frame where no window draws (runs without a desktop): every window part
// does nothing; it answers its document and no editor pool.
class CSilentFrame : public CQBXFrame {
public:
    explicit CSilentFrame(CQBX* document) : m_pDocument(document) {}
    void SetStatusText(const std::string&, int) override {}
    void StartProgress(UINT, int) override {}
    void EndProgress(int) override {}
    void StepProgress(int) override {}
    void BeginWaitCursor() override {}
    void RestoreWaitCursor() override {}
    void EndWaitCursor() override {}
    CQBX* GetDocument() override { return m_pDocument; }
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return nullptr; }
    void SetLoadingItemText(const char*) override {}
    void UpdatePageNumber() override {}
    void OnFindStarted() override {}
    HMENU GetMenuForResource(UINT) override { return nullptr; }
    bool GetColorButtonColor(UINT, COLORREF&) override { return false; }
    void SetColorButtonColor(UINT, COLORREF) override {}

private:
    CQBX* m_pDocument;
};

// A frame that draws nothing and records every call in order, for tests.
class CRecordingFrame : public CQBXFrame {
public:
    void SetStatusText(const std::string& text, int pane) override;
    void StartProgress(UINT range, int pane) override;
    void EndProgress(int pane) override;
    void StepProgress(int pane) override;
    void BeginWaitCursor() override;
    void RestoreWaitCursor() override;
    void EndWaitCursor() override;
    CQBX* GetDocument() override { return m_pDocument; }
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return nullptr; }
    void SetLoadingItemText(const char* idText) override;
    void UpdatePageNumber() override;
    void OnFindStarted() override;
    void OnSelectorActivate(bool bActive) override;
    HMENU GetMenuForResource(UINT id) override;
    bool GetColorButtonColor(UINT id, COLORREF& color) override;
    void SetColorButtonColor(UINT id, COLORREF color) override;

    void SetDocument(CQBX* document) { m_pDocument = document; }
    // The menu GetMenuForResource answers for the id.
    void SetMenuForResource(UINT id, HMENU menu) { m_menus[id] = menu; }

    // Lets a test put marks of its own between the frame's calls.
    void Note(const std::string& text);

    // The calls so far, one text each: SetStatusText(Ready,0),
    // StartProgress(10,0), EndProgress(0), StepProgress(0),
    // BeginWaitCursor, RestoreWaitCursor, EndWaitCursor,
    // SetLoadingItemText({ID}) or SetLoadingItemText(null),
    // UpdatePageNumber, OnFindStarted, OnSelectorActivate(1),
    // SetColorButtonColor(id,colour), or a note.
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    // The state the calls left behind.
    int GetWaitCursorCount() const { return m_nWaitCursorCount; }
    const std::string& GetStatusText() const { return m_csStatusText; }
    bool IsProgressShown() const { return m_bProgress; }
    UINT GetProgressRange() const { return m_nProgressRange; }
    UINT GetProgressPosition() const { return m_nProgressPosition; }

private:
    std::vector<std::string> m_calls;
    int m_nWaitCursorCount = 0;
    std::string m_csStatusText;
    bool m_bProgress = false;
    UINT m_nProgressRange = 0;
    UINT m_nProgressPosition = 0;
    CQBX* m_pDocument = nullptr;
    std::map<UINT, HMENU> m_menus;
    std::map<UINT, COLORREF> m_colors;
};

}  // namespace ui
