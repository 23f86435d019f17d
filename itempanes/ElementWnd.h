// CElementWnd: the base of every item window. One window shows one item of
// the open document, inside the window container of the right-hand pane or
// inside a pin-up bar. The base gives what all item windows share: the
// caption bar and its button, moving and resizing by the mouse inside the
// container, activation, edit mode bracketed as one undo step and announced
// by ET_EDIT_MODE_ENTERED and ET_EDIT_MODE_LEFT, saving the window's
// content into its item and the item through the host (WM_QBX_SAVE_NODE),
// and the reactions to model events. Kinds override the virtual operations;
// the base answers each as a kind without that ability would. User-interface thread only.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "platform/ui/wnd.h"
#include "widgetkit/MenuOwner.h"

#include <string>
#include <vector>

class CElement;
class CGeneralViewData;
class CMenu;
class CNode;
class CQBX;
class CQBFilter;
class CQBXFrame;
class CSearchFind;

// Which edges a drag moves.
enum RESIZE_MODE : UINT {
    RM_NONE = 0,
    RM_TOP = 1,
    RM_BOTTOM = 2,
    RM_LEFT = 4,
    RM_RIGHT = 8,
    RM_TOPLEFT = 16,
    RM_TOPRIGHT = 32,
    RM_BOTTOMLEFT = 64,
    RM_BOTTOMRIGHT = 128,
};

// What a window tells its event owner.
enum ELEMENT_WND_EVENT : int { EWE_CONTEXT_MENU = 4 };

struct EWEStr {
    std::uint32_t nSize = 12;
    POINT pt{};   // screen coordinates
};

enum class ElementWndCommand : int { GetCharFormat = 1, SetCharFormat = 2, GetImageInfo = 3 };

class CElementWnd;

// What an element window asks of the window that holds it for layout and
// activation (the window container of the pane).
class IElementContainer {
public:
    virtual ~IElementContainer() = default;
    // The scroll origin added to client coordinates.
    virtual POINT GetScrollOrigin() const = 0;
    // Deactivates the active window and activates this one.
    virtual void ActivateWindow(CElementWnd* wnd) = 0;
    // Scrolls the window fully into view.
    virtual void EnsureVisible(CElementWnd* wnd) = 0;
};

class CElementViewEvents {
public:
    virtual ~CElementViewEvents() = default;
    virtual void OnElementWndEvent(ELEMENT_WND_EVENT event, CElementWnd* wnd, EWEStr* data) = 0;
};

// The resize mode under a point (client coordinates) of a resizable
// rectangle: within 5 pixels of an edge. The top wins over the bottom, the
// left over the right at a corner, and the right over the left on a side.
RESIZE_MODE GetResizeModeAt(const RECT& resizable, POINT point);

// One step of a drag. Given the window rectangle before the step, the mode
// (RM_NONE moves the whole rectangle), the pointer's movement and the
// pointer, gives the new rectangle and the pointer corrected so that a
// resize stops at the minimum size with the pointer on the edge it drags.
struct ElementDragStep {
    RECT rect{};
    POINT cursor{};
};
ElementDragStep ApplyElementDrag(const RECT& before, UINT mode, int dx, int dy, POINT cursor, SIZE minimum);

class CElementWnd : public CWnd, public CQBEventReceiver, public CQBXMenuOwner {
public:
    // The command of the Esc key and the command posted after it.
    static constexpr UINT ID_ELEMENT_ESCAPE = 42798;
    static constexpr UINT ID_ELEMENT_ESCAPED = 42799;
    // A click on the caption button: the container maximises the window.
    static constexpr UINT ID_ELEMENT_MAXIMIZE = 40476;
    // The height of the caption bar and the size of its button.
    static constexpr int kCaptionHeight = 17;
    static constexpr int kCaptionButtonSize = 13;

    CElementWnd();
    ~CElementWnd() override;

    CNode* GetNode() const { return m_pNode; }
    void SetNode(CNode* node) { m_pNode = node; }
    CElement* GetElement() const;
    CQBX* GetQBX() const;
    CWnd* GetContainer() const { return m_pContainer; }
    void SetContainer(CWnd* container) { m_pContainer = container; }
    CElementViewEvents* GetEventOwner() const { return m_pEventOwner; }
    void SetEventOwner(CElementViewEvents* owner) { m_pEventOwner = owner; }
    CQBXFrame* GetQBXFrame() const { return m_pFrame; }
    void SetQBXFrame(CQBXFrame* frame) { m_pFrame = frame; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty(bool dirty) { m_bDirty = dirty; }
    bool IsEditing() const { return m_bEditing; }
    bool IsMoving() const { return m_bMoving; }

    // The item's view data; a shared default one without an element.
    CGeneralViewData& GetViewData();
    bool IsMaximized();
    void SetMaximized(bool on);
    bool IsAutoArrange();
    void SetAutoArrange(bool on);
    bool IsPinupMode();
    void SetPinupMode(bool pin, DWORD state);
    // The outermost element window of the parent chain.
    CElementWnd* GetTopElementParentWnd();
    // The folder of the item's embedded files, made on disk; false without
    // an item, a document or an open data file.
    bool GetAttachmentFolder(std::string& folder) const;
    // The filter of the document's default context while it filters; null
    // otherwise.
    CQBFilter* GetFilter() const;
    bool IsInFilter() const { return GetFilter() != nullptr; }

    // --- The operations of every kind ------------------------------------------
    virtual void SetActive(bool active);
    virtual void Activate();
    virtual void ActivateNode(CNode*) {}
    virtual bool Find(CSearchFind&) { return false; }
    virtual void GetWorkArea(RECT* rect);
    virtual void GetCaptionRect(RECT* rect) const;
    virtual void GetMoveableRect(RECT* rect) const { *rect = RECT{}; }
    virtual void GetCaptionButtonRect(RECT* rect);
    virtual SIZE GetMinWindowSize() const { return m_MinSize; }
    virtual bool IsActive() const { return m_bActive; }
    virtual bool IsChildHaveView(CNode*) const { return false; }
    virtual void GetResizableRect(RECT& rect) const { GetClientRect(&rect); }
    // Style WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN is
    // always added.
    virtual BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id);
    virtual void ResetWindow();
    virtual void OnOptionChange() {}
    virtual bool IsEditable() const { return false; }
    virtual bool EnterEditMode(DWORD flags);
    virtual bool ExitEditMode();
    virtual bool SafeSetFocus();
    virtual bool CanExitEditMode() const { return true; }
    virtual void OnSetPinupMode(bool) {}
    virtual std::string GetEditModeDesc() const { return {}; }
    virtual std::string GetPositionDescription() const { return {}; }
    virtual int GetActivePage() const { return 1; }
    void SaveContentAndNode(bool trace);
    // A window with content stores it into its item here.
    virtual void SaveContent() {}
    virtual void LoadContent() {}
    // A dirty item is saved by the host; a failure is told to the user.
    // False when the item stays unsaved.
    virtual bool SaveNode(bool trace);
    virtual void RecalcLayout() {}
    virtual bool DirectCommandRequest(ElementWndCommand, void*) { return false; }
    virtual void GetWindowRectToStore(RECT& rect) { GetWindowRect(&rect); }
    virtual std::string GetWebAddressToGo();
    virtual std::string GetSelectedText() const { return {}; }
    virtual unsigned GetElementDiskSize(bool filesCounted);
    virtual bool StartUndoEditing() const { return true; }
    virtual void OnCaptionChanged();
    virtual void OnCaptionPosChanged() {}
    virtual void OnReadOnlyChanged() {}
    virtual void PaintClient(CDC*) {}
    // The frame the window paints before its client: the caption bar with
    // the item's caption, the caption button (pushed while held) and, for
    // an active resizable window, a focus frame; nothing while maximised.
    void PaintFrame(CDC* dc);

    // CQBXMenuOwner: the background colour command (40009) becomes a
    // picker; no menu of its own.
    static constexpr UINT kCmdBackgroundColor = 40009;
    BOOL OnShowPopupMenu(HMENU menu) override;
    BOOL CreatePopupMenu(CMenu&) override { return FALSE; }
    int GetMenuRibbonFloatyCmds(std::vector<UINT>&) override { return 0; }

    // CQBEventReceiver: the changes of the window's own item.
    void OnEventBegin(const CQBEvent* event) override;
    void OnEventEnd(const CQBEvent* event) override;

    // The application was deactivated: a move in progress ends.
    LRESULT OnQBXActivateApp(WPARAM active, LPARAM);

protected:
    bool IsTraceContentDirty() const { return m_bTraceContentDirty; }
    void SetTraceContentDirty(bool on) { m_bTraceContentDirty = on; }
    // The knobs of the frame.
    void SetVerticalCaption(bool on) { m_bVerticalCaption = on; }
    void SetHasCaptionButton(bool on) { m_bHasCaptionButton = on; }
    void SetResizable(bool on) { m_bResizable = on; }
    void SetAllowedResizeModes(UINT mask) { m_nAllowedResizeModes = mask; }
    void SetMinWindowSize(SIZE size) { m_MinSize = size; }
    bool CanShowCaption() { return !IsMaximized(); }
    UINT GetResizeMode(POINT point) const;
    UINT GetCurrentResizeMode() const { return m_nResizeMode; }
    bool IsCaptionButtonUp() const { return m_bCaptionButtonUp; }
    // Whether the host takes over a request to edit this read-only item.
    bool IsRequestViewEditMode();
    void NotifyOwner(ELEMENT_WND_EVENT event, EWEStr* data);
    void SetFileNotIdle();
    void UpdateCaption();
    // Between client, screen and container coordinates (container client
    // coordinates plus its scroll origin).
    void ClientToContainer(POINT& point) const;
    void ScreenToContainer(POINT& point) const;
    // The container's scroll origin; the item's view origin when the
    // container is not a window container.
    POINT GetContainerOrigin() const;
    IElementContainer* GetElementContainer() const { return dynamic_cast<IElementContainer*>(m_pContainer); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnPaint() override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;
    // Shows the menu and runs what was picked: this window's own command,
    // else the host's on the main window's road, as from its menus.
    void TrackAndRunPopupMenu(CMenu& menu, CPoint screenPoint, UINT flags);
    void OnSize(UINT type, int cx, int cy) override;
    // Esc: leaves edit mode and tells the main window.
    void OnEscape();

private:
    void EndMove();

    bool m_bTraceContentDirty = false;
    CNode* m_pNode = nullptr;
    bool m_bCaptionButtonUp = true;
    bool m_bActive = false;
    POINT m_DragAnchor{};
    bool m_bMoving = false;
    bool m_bEditing = false;
    bool m_bVerticalCaption = false;
    bool m_bHasCaptionButton = true;
    bool m_bResizable = false;
    UINT m_nAllowedResizeModes = 0xFF;
    UINT m_nResizeMode = RM_NONE;
    SIZE m_MinSize{30, 20};
    CElementViewEvents* m_pEventOwner = nullptr;
    CQBXFrame* m_pFrame = nullptr;
    CWnd* m_pContainer = nullptr;
    bool m_bDirty = false;
    CQBX* m_pRegisteredWith = nullptr;   // the sender the window listens to
};
