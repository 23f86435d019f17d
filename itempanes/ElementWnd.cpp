/*
 * Runs one item's window from creation to destruction: caption and frame painting, activation,
 * dragging, edit mode, saving, and the context menu. The item, m_pNode, must be set before the
 * window is created, because creation registers the window for the document's events and takes the
 * caption from the item. Maximised, active and pinned states also go to the item's view data.
 * Mouse input becomes a drag measured in container coordinates, whose end is posted to the parent.
 * Content reaches the data file in two steps: the window saves into its item, then the main window
 * is asked to write the item.
 */
#include "itempanes/ElementWnd.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GeneralViewData.h"
#include "foundation/QBXException.h"
#include "itempanes/PaneDrawing.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "widgetkit/ColorMenuButton.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The comparison is strict, so a point up to 4 pixels from an edge, on either side of it, counts
// as being on the edge.
constexpr int kEdgeTolerance = 5;
constexpr DWORD kElementStyle = 0x56000000;   // child, visible, clipping siblings and children
constexpr DWORD kFrameStyle = WS_BORDER | WS_THICKFRAME;
constexpr UINT kFrameChanged = 0x0020;

// Edit mode's events carry the outermost window and no item.
void RaiseWindowEvent(CQBX* qbx, CQBEvent::Type type, CWnd* wnd)
{
    CQBEvent event(qbx, type, std::make_unique<CQBEvWnd>(wnd, nullptr), false, true);
}

}  // namespace

// Corners are found by testing top and bottom first and then asking for the sides. With a
// rectangle of 0,0 to 200,100, the point (3,2) gives RM_TOPLEFT, (196,50) gives RM_RIGHT because 4
// is below the tolerance, and (100,50) gives RM_NONE. In a rectangle too small to separate its
// edges, top wins over bottom.
RESIZE_MODE GetResizeModeAt(const RECT& r, POINT p)
{
    const bool top = std::abs(p.y - r.top) < kEdgeTolerance;
    const bool bottom = std::abs(p.y - r.bottom) < kEdgeTolerance;
    const bool left = std::abs(p.x - r.left) < kEdgeTolerance;
    const bool right = std::abs(p.x - r.right) < kEdgeTolerance;
    if (top)
        return left ? RM_TOPLEFT : right ? RM_TOPRIGHT : RM_TOP;
    if (bottom)
        return left ? RM_BOTTOMLEFT : right ? RM_BOTTOMRIGHT : RM_BOTTOM;
    if (right)
        return RM_RIGHT;
    return left ? RM_LEFT : RM_NONE;
}

// Works on screen coordinates and touches no window, returning the new rectangle together with the
// place where the cursor belongs after the step. RM_NONE means a move: all four sides shift and
// the size stays, so the minimum is not consulted. The modes are tested as bits, and a corner mode
// takes part in one vertical and one horizontal test.
ElementDragStep ApplyElementDrag(const RECT& before, UINT mode, int dx, int dy, POINT cursor, SIZE minimum)
{
    ElementDragStep step{before, cursor};
    RECT& r = step.rect;
    if (mode == RM_NONE) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        return step;
    }
    if (mode & (RM_TOP | RM_TOPLEFT | RM_TOPRIGHT))
        r.top += dy;
    if (mode & (RM_BOTTOM | RM_BOTTOMLEFT | RM_BOTTOMRIGHT))
        r.bottom += dy;
    if (mode & (RM_LEFT | RM_TOPLEFT | RM_BOTTOMLEFT))
        r.left += dx;
    if (mode & (RM_RIGHT | RM_TOPRIGHT | RM_BOTTOMRIGHT))
        r.right += dx;
    // Dragging the right edge of a window spanning 100 to 300 by -100 with a minimum width of 150
    // gives a width of 100, so the right edge is set to 250 and the cursor is put at 250 too.
    // Keeping the cursor on the edge lets the next step measure from where the edge really is.
    if (r.right - r.left < minimum.cx) {
        r.left = before.left;
        r.right = r.left + minimum.cx;
        step.cursor.x = (mode & (RM_LEFT | RM_TOPLEFT | RM_BOTTOMLEFT)) ? r.left : r.right;
    }
    if (r.bottom - r.top < minimum.cy) {
        r.top = before.top;
        r.bottom = r.top + minimum.cy;
        step.cursor.y = (mode & (RM_TOP | RM_TOPLEFT | RM_TOPRIGHT)) ? r.top : r.bottom;
    }
    return step;
}

CElementWnd::CElementWnd() = default;

// Covers a window whose OnDestroy did not run; after OnDestroy the pointer is null and nothing is
// dropped twice.
CElementWnd::~CElementWnd()
{
    if (m_pRegisteredWith)
        m_pRegisteredWith->DropReceiver(this);
}

// Null both when no item is set and when the item is a node of another class, so callers test the
// result before using element data.
CElement* CElementWnd::GetElement() const
{
    return dynamic_cast<CElement*>(m_pNode);
}

CQBX* CElementWnd::GetQBX() const
{
    return m_pNode ? m_pNode->GetQBX() : nullptr;
}

// Never fails: a window without an element gets one static object, shared by all such windows, so
// code that must not write there checks GetElement() first.
CGeneralViewData& CElementWnd::GetViewData()
{
    if (CElement* element = GetElement())
        return element->GetViewData();
    static CGeneralViewData s_default;
    return s_default;
}

bool CElementWnd::IsMaximized()
{
    return GetViewData().IsMaximized();
}

void CElementWnd::SetMaximized(bool on)
{
    GetViewData().SetMaximized(on);
}

bool CElementWnd::IsAutoArrange()
{
    return GetViewData().IsAutoArrange();
}

void CElementWnd::SetAutoArrange(bool on)
{
    GetViewData().SetAutoArrange(on);
}

// Asserts an element, which is why callers test GetElement() before asking.
bool CElementWnd::IsPinupMode()
{
    QBX_ASSERT(GetElement());
    return GetElement() && GetElement()->GetViewData().IsPinupMode();
}

// Pinning also maximises the window, which removes its own caption and frame.
void CElementWnd::SetPinupMode(bool pin, DWORD state)
{
    OnSetPinupMode(pin);
    if (pin)
        GetViewData().SetMaximized(true);
    CQBX* qbx = GetQBX();
    // While the application closes, bars go away without the user unpinning anything. Returning
    // here leaves the stored pin mode and state as they were.
    if (qbx && qbx->GetAppClosing())
        return;
    GetViewData().SetPinupMode(pin, GetViewData().GetPinupBarId());
    GetViewData().SetPinupModeState(static_cast<int>(state));
}

// Climbs only through an unbroken chain of element windows; the first parent of another class ends
// the walk. A window that is not embedded in another element window returns itself.
CElementWnd* CElementWnd::GetTopElementParentWnd()
{
    CElementWnd* top = this;
    for (CWnd* parent = GetParent(); parent; parent = parent->GetParent()) {
        auto* element = dynamic_cast<CElementWnd*>(parent);
        if (!element)
            break;
        top = element;
    }
    return top;
}

// The folder is usable only when the result is true. The path is created on demand, so asking for
// the folder can change the disk.
bool CElementWnd::GetAttachmentFolder(std::string& folder) const
{
    CQBX* qbx = GetQBX();
    if (!m_pNode || !qbx)
        return false;
    if (!qbx->GetSaveLoadManager().GetNodeAttachmentFolder(folder, m_pNode) || folder.empty())
        return false;
    FileSystem::MakePath(folder.c_str());
    return true;
}

// --- Activation ----------------------------------------------------------------------

void CElementWnd::SetActive(bool active)
{
    if (m_bActive == active)
        return;
    // The flag changes before the caption is redrawn, because painting reads the active state to
    // choose the look of the caption and the focus rectangle.
    m_bActive = active;
    if (active && !(GetElement() && IsPinupMode())) {
        // Without SWP_NOZORDER a null insert-after window means the top, so this raises the window
        // among its siblings without moving or sizing it. A pinned window is left out, as it is
        // neither raised nor scrolled into view here.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        if (IElementContainer* container = GetElementContainer())
            container->EnsureVisible(this);
    }
    UpdateCaption();
    if (GetElement())
        GetViewData().SetActive(active);
}

// Does not set the flag itself but hands the request to the container, which has to deal with the
// previously active window as well. An already active window returns at once, so repeated focus or
// click messages cost nothing.
void CElementWnd::Activate()
{
    if (m_bActive)
        return;
    IElementContainer* container = GetElementContainer();
    QBX_ASSERT(container && m_pContainer->GetSafeHwnd());
    if (container && m_pContainer->GetSafeHwnd())
        container->ActivateWindow(this);
}

// --- Layout ---------------------------------------------------------------------------

void CElementWnd::GetWorkArea(RECT* rect)
{
    GetClientRect(rect);
    if (!IsMaximized() && !m_bVerticalCaption) {
        RECT caption;
        GetCaptionRect(&caption);
        rect->top = caption.bottom;
    } else if (!IsMaximized()) {
        RECT caption;
        GetCaptionRect(&caption);
        rect->right = caption.left;
    }
}

// A vertical caption is a strip at the right edge, half as wide as the horizontal one is high. The
// max and min keep the caption inside a client area smaller than the caption itself.
void CElementWnd::GetCaptionRect(RECT* rect) const
{
    GetClientRect(rect);
    if (m_bVerticalCaption)
        rect->left = std::max(rect->left, rect->right - kCaptionHeight / 2);
    else
        rect->bottom = std::min(rect->bottom, rect->top + kCaptionHeight);
}

// One margin serves the top and the right side, so the button sits centred in the height. For
// example, a caption 20 high with a button of 14 gives a margin of 3, and the button runs from 3
// to 17.
void CElementWnd::GetCaptionButtonRect(RECT* rect)
{
    RECT caption;
    GetCaptionRect(&caption);
    const int margin = (caption.bottom - caption.top - kCaptionButtonSize) / 2;
    rect->right = caption.right - margin;
    rect->left = rect->right - kCaptionButtonSize;
    rect->top = caption.top + margin;
    rect->bottom = rect->top + kCaptionButtonSize;
}

BOOL CElementWnd::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(exStyle, style | kElementStyle, std::string(), rect, parent, id);
}

int CElementWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // The item has to be set before Create; without it there is no document to register with and
    // no caption to show.
    QBX_ASSERT(m_pNode != nullptr);
    if (CQBX* qbx = GetQBX()) {
        qbx->AddReceiver(this);
        // The document is remembered rather than asked of the item again later, so the
        // registration is dropped from the same object it was made with.
        m_pRegisteredWith = qbx;
    }
    if (CElement* element = GetElement()) {
        std::string caption = element->GetTextForDisplayCaption(true);
        // Tabs become spaces in the window text; OnCaptionChanged does the same, so both ways of
        // setting it give the same text.
        std::replace(caption.begin(), caption.end(), '\t', ' ');
        SetWindowText(caption);
    }
    return 0;
}

void CElementWnd::OnDestroy()
{
    // Destruction in the middle of a drag must give the mouse capture back first.
    if (m_bMoving)
        EndMove();
    // A receiver before this one may be what destroys it, in the same send.
    if (m_pRegisteredWith) {
        m_pRegisteredWith->DropReceiver(this);
        m_pRegisteredWith = nullptr;
    }
    CWnd::OnDestroy();
}

// Brings the window style in line with the stored maximised state: a maximised window has no
// border or sizing frame. The frame-changed flag makes Windows recalculate the non-client area, as
// a style change alone does not.
void CElementWnd::ResetWindow()
{
    QBX_ASSERT(m_pNode);
    if (IsMaximized())
        ModifyStyle(kFrameStyle, 0, kFrameChanged);
    else
        ModifyStyle(0, kFrameStyle, kFrameChanged);
    SetMaximized(IsMaximized());
    UpdateCaption();
}

void CElementWnd::UpdateCaption()
{
    if (!IsMaximized()) {
        RECT caption;
        GetCaptionRect(&caption);
        InvalidateRect(&caption, FALSE);
    }
    if (m_bResizable) {
        CRect resizable;
        GetResizableRect(resizable);
        // The focus rectangle lies on the edge of the resizable area, so the area grows by 2
        // pixels on each side and is erased, which removes the rectangle when the window stops
        // being active.
        resizable.InflateRect(2, 2);
        InvalidateRect(&resizable, TRUE);
    }
    // A maximised window that is not resizable had nothing invalidated above, so there is nothing
    // to paint at once.
    if (!(IsMaximized() && !m_bResizable))
        UpdateWindow();
}

void CElementWnd::OnPaint()
{
    CPaintDC dc(this);
    PaintFrame(&dc);
    PaintClient(&dc);
}

void CElementWnd::PaintFrame(CDC* dc)
{
    if (!dc || !dc->GetSafeHdc() || IsMaximized())
        return;
    HDC hdc = dc->GetSafeHdc();
    if (m_bResizable && IsActive()) {
        CRect resizable;
        GetResizableRect(resizable);
        DrawFocusRect(hdc, &resizable);
    }
    RECT caption;
    GetCaptionRect(&caption);
    // Starts as an empty rectangle at the caption's right end, so without a button the text may
    // use the full width. With a button, its left edge becomes the limit for the text.
    RECT button{caption.right, caption.top, caption.right, caption.bottom};
    if (m_bHasCaptionButton)
        GetCaptionButtonRect(&button);
    const CElement* element = GetElement();
    const std::string text = element ? element->GetDisplayCaption(false) : GetWindowText();
    itempanes::DrawCaptionBar(hdc, caption, text, button.left, IsActive(), m_bVerticalCaption);
    if (m_bHasCaptionButton)
        itempanes::DrawCaptionButton(hdc, button, !m_bCaptionButtonUp);
}

void CElementWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

void CElementWnd::OnSetFocus(CWnd* oldFocus)
{
    CWnd::OnSetFocus(oldFocus);
    // Focus moving inside the window does not activate it again; focus
    // coming from an embedded item window does.
    if (oldFocus && IsChild(oldFocus) && !dynamic_cast<CElementWnd*>(oldFocus))
        return;
    Activate();
}

// --- Edit mode --------------------------------------------------------------------------

bool CElementWnd::IsRequestViewEditMode()
{
    CElement* element = GetElement();
    return element && element->GetReadOnly() && m_pFrame && m_pFrame->RequestViewEditMode(m_pNode);
}

void CElementWnd::SetFileNotIdle()
{
    if (!m_pNode)
        return;
    m_pNode->SetFileNotIdle();
    if (CElement* element = GetElement())
        element->UpdateAccessTime();
}

bool CElementWnd::SafeSetFocus()
{
    SetFocus();
    return true;
}

bool CElementWnd::EnterEditMode(DWORD)
{
    if (!IsEditable())
        return false;
    const CWnd* focus = GetFocus();
    // Recorded before edit mode changes anything, so a caret already in one of the window's child
    // controls is not pulled away to the window.
    const bool focusInside = focus && (focus == this || IsChild(focus));
    if (m_bEditing) {
        if (!focusInside)
            SafeSetFocus();
        return true;
    }
    if (!m_pNode) {
        QBX_ASSERT(m_pNode);
        return false;
    }
    // Returns true although m_bEditing stays false: the frame has taken over the request, and no
    // undo step or event is started for it here.
    if (IsRequestViewEditMode())
        return true;
    CQBX* qbx = GetQBX();
    if (qbx && StartUndoEditing()) {
        const CQBXID id = m_pNode->GetID();
        qbx->GetUndoManager().StartEditing(Undo::UA_EDIT, &id);
    }
    SetFileNotIdle();
    // Set before the event and the focus change, so a nested call to EnterEditMode made by either
    // takes the short branch above and does not start a second undo step.
    m_bEditing = true;
    RaiseWindowEvent(qbx, CQBEvent::ET_EDIT_MODE_ENTERED, GetTopElementParentWnd());
    if (m_pFrame)
        m_pFrame->NotifyEditMode(true);
    if (!focusInside)
        SafeSetFocus();
    return true;
}

// The frame is told even when the window was not editing, but the result is true only when edit
// mode was really left.
bool CElementWnd::ExitEditMode()
{
    QBX_ASSERT(m_pFrame);
    if (m_pFrame)
        m_pFrame->NotifyEditMode(false);
    if (!m_bEditing)
        return false;
    CQBX* qbx = GetQBX();
    {
        // The event object lives to the end of the block, so the save, the cleared flag and the
        // closed undo step all happen within its lifetime.
        CQBEvent event(qbx, CQBEvent::ET_EDIT_MODE_LEFT, std::make_unique<CQBEvWnd>(GetTopElementParentWnd(), nullptr),
                       false, true);
        // Saving comes before EndEditing, so changes made by the save still fall inside the undo
        // step. StartUndoEditing is asked again below, so its answer has to match the one given on
        // entry for the two calls to pair.
        SaveContentAndNode(true);
        m_bEditing = false;
        if (qbx && StartUndoEditing())
            qbx->GetUndoManager().EndEditing();
        SetFileNotIdle();
    }
    return true;
}

void CElementWnd::OnEscape()
{
    // Edit mode is left at once, while the main window hears of it by a posted message, after this
    // handler has returned.
    ExitEditMode();
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_ELEMENT_ESCAPED);
}

BOOL CElementWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero lParam means that the command came from a menu or an accelerator; a control with the
    // same identifier would pass its window handle.
    if (LOWORD(wParam) == ID_ELEMENT_ESCAPE && lParam == 0) {
        OnEscape();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// --- Saving ---------------------------------------------------------------------------------

void CElementWnd::SaveContentAndNode(bool trace)
{
    // The order matters: SaveNode skips an item that is not dirty, so the window's content has to
    // go into the item first.
    SaveContent();
    SaveNode(trace);
}

// True also means that nothing had to be written: no window, no item, or an element that is not
// dirty. False comes only after the user has been shown a message.
bool CElementWnd::SaveNode(bool trace)
{
    if (!GetSafeHwnd() || !m_pNode)
        return true;
    CElement* element = GetElement();
    if (!element || !element->IsDirty())
        return true;
    CQBX* qbx = GetQBX();
    CWnd* main = AfxGetMainWnd();
    std::string failure;
    try {
        if (trace && m_bTraceContentDirty) {
            const CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
            if (options && options->GetFlag("SavingGroup", "LogEdits") && main)
                main->SendMessage(WM_QBX_TRACE_NODE, reinterpret_cast<WPARAM>(m_pNode));
            // Cleared even when the option is off, so an edit is not logged by a later save after
            // the option is turned on. A save without trace leaves the flag for the next save that
            // has it.
            m_bTraceContentDirty = false;
        }
        // The host answers nonzero once the item is in its data file.
        if (!main || !main->SendMessage(WM_QBX_SAVE_NODE, reinterpret_cast<WPARAM>(m_pNode)))
            failure = "the program could not write it to its data file";
    } catch (const CQBXException& e) {
        failure = e.GetDescription();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty())
        return true;
    _brtrace_("Crash in CElementWnd::SaveNode\n");
    // The text stays in the window and the item stays dirty: the user may
    // save again.
    const std::string text = "\"" + element->GetDisplayCaption(true) + "\" was not saved: " + failure + ".";
    MessageBox(main ? main->GetSafeHwnd() : nullptr, text.c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
    return false;
}

LRESULT CElementWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The test against 0 keeps a null message, which Windows programs may send freely, from
    // matching an identifier that is itself 0.
    if (message != 0 && message == WM_QBX_SAVE_CONTENT) {
        SaveContentAndNode(false);
        return 0;
    }
    if (message != 0 && message == WM_QB_SAVE_CURRENT_VIEW) {
        // The message is consumed either way, but only the active window saves.
        if (IsActive())
            SaveContentAndNode(false);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

std::string CElementWnd::GetWebAddressToGo()
{
    return m_pNode ? m_pNode->GetWebAddressToGo() : std::string();
}

unsigned CElementWnd::GetElementDiskSize(bool filesCounted)
{
    return m_pNode ? m_pNode->GetTreeDiskSizeEstimate(filesCounted) : 0;
}

void CElementWnd::OnCaptionChanged()
{
    if (CElement* element = GetElement()) {
        std::string caption = element->GetTextForDisplayCaption(true);
        std::replace(caption.begin(), caption.end(), '\t', ' ');
        SetWindowText(caption);
    }
    UpdateCaption();
}

// --- Events of the item -------------------------------------------------------------------------

void CElementWnd::OnEventBegin(const CQBEvent*) {}

void CElementWnd::OnEventEnd(const CQBEvent* event)
{
    if (event && event->GetType() == CQBEvent::ET_NODE_INSERTED && m_pNode) {
        // Moved into a recycle bin or out of one (itself or with a parent):
        // what it takes changes with the place.
        const CQBXID moved = event->ExtractEventNodeID();
        // A move names only the moved node. If a folder holding this item is moved, the item's own
        // identifier does not match, but the next step up reaches the folder and the read-only
        // state is refreshed.
        for (const CNode* node = m_pNode; node; node = node->GetParent())
            if (node->GetID() == moved) {
                OnReadOnlyChanged();
                break;
            }
        return;
    }
    if (!event || event->GetType() != CQBEvent::ET_PROPERTY_CHANGED)
        return;
    // Only the window's own item concerns it.
    if (!m_pNode || event->ExtractEventNodeID() != m_pNode->GetID())
        return;
    OnCaptionChanged();
    OnReadOnlyChanged();
}

// --- Moving and resizing -------------------------------------------------------------------------

POINT CElementWnd::GetContainerOrigin() const
{
    // The container's live scroll origin comes first. Without a container the origin stored with
    // the element is used, and without an element it is 0,0.
    if (IElementContainer* container = GetElementContainer())
        return container->GetScrollOrigin();
    POINT origin{};
    if (const CElement* element = GetElement())
        element->GetViewData().GetViewOrg(origin);
    return origin;
}

// The result is a place in the whole workspace, independent of scrolling: a client x of 120 with
// the origin at 300 gives 420. A drag anchor kept this way stays valid when the container scrolls
// during the drag.
void CElementWnd::ScreenToContainer(POINT& point) const
{
    if (m_pContainer)
        m_pContainer->ScreenToClient(&point);
    const POINT origin = GetContainerOrigin();
    point.x += origin.x;
    point.y += origin.y;
}

void CElementWnd::ClientToContainer(POINT& point) const
{
    ClientToScreen(&point);
    ScreenToContainer(point);
}

UINT CElementWnd::GetResizeMode(POINT point) const
{
    if (!m_bResizable)
        return RM_NONE;
    RECT resizable;
    GetResizableRect(resizable);
    return GetResizeModeAt(resizable, point);
}

void CElementWnd::OnMouseMove(UINT flags, CPoint point)
{
    // The edge under the mouse is looked up only while nothing is being dragged, so the mode found
    // at the button press holds until the release, however far the mouse travels. A mode that is
    // not allowed becomes RM_NONE.
    if (m_bResizable && !m_bMoving) {
        UINT mode = GetResizeMode(point);
        if (!(mode & m_nAllowedResizeModes))
            mode = RM_NONE;
        m_nResizeMode = mode;
    }
    if (!m_bMoving || !(flags & MK_LBUTTON) || IsMaximized())
        return;
    POINT screen = point;
    ClientToScreen(&screen);
    POINT inContainer = screen;
    ScreenToContainer(inContainer);
    const int dx = inContainer.x - m_DragAnchor.x;
    const int dy = inContainer.y - m_DragAnchor.y;
    // Setting the cursor below can bring another mouse move. With the anchor already at that place
    // both differences are 0, and the handler stops here instead of repeating the step.
    if (dx == 0 && dy == 0)
        return;
    RECT before;
    GetWindowRect(&before);
    const ElementDragStep step = ApplyElementDrag(before, m_nResizeMode, dx, dy, screen, GetMinWindowSize());
    // The step was worked out in screen coordinates, but a child window is placed in its parent's
    // client coordinates.
    RECT inParent = step.rect;
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&inParent);
    if (m_nResizeMode == RM_NONE)
        SetWindowPos(nullptr, inParent.left, inParent.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    else
        SetWindowPos(nullptr, inParent.left, inParent.top, inParent.right - inParent.left,
                     inParent.bottom - inParent.top, SWP_NOZORDER);
    // The anchor follows the corrected cursor, not the mouse position received. When the minimum
    // size holds an edge back, the next difference is therefore counted from that edge.
    POINT anchor = step.cursor;
    ScreenToContainer(anchor);
    m_DragAnchor = anchor;
    ::SetCursorPos(step.cursor.x, step.cursor.y);
}

void CElementWnd::OnLButtonDown(UINT flags, CPoint point)
{
    const bool pinned = GetElement() && IsPinupMode();
    if (!pinned && !IsMaximized()) {
        SetWindowPos(wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
        Activate();
    }
    CWnd::OnLButtonDown(flags, point);
    // Checked again after the base handler and the activation, either of which may have changed
    // the window's state.
    if (IsMaximized() || m_bMoving)
        return;
    // A press on an allowed edge starts resizing directly. Otherwise only the caption or the
    // moveable area starts a drag, and a press elsewhere is ignored.
    if (m_nResizeMode == RM_NONE) {
        CRect caption, moveable;
        GetCaptionRect(&caption);
        GetMoveableRect(&moveable);
        if (!caption.PtInRect(point) && !moveable.PtInRect(point))
            return;
        CRect button;
        GetCaptionButtonRect(&button);
        if (m_bHasCaptionButton && button.PtInRect(point)) {
            m_bCaptionButtonUp = false;
            InvalidateRect(&button, FALSE);
            UpdateWindow();
            // Posted, so this handler ends before the parent rearranges its windows. The return
            // skips the capture, so pressing the button does not start a drag.
            if (CWnd* parent = GetParent())
                parent->PostMessage(WM_COMMAND, ID_ELEMENT_MAXIMIZE);
            return;
        }
    }
    POINT anchor = point;
    ClientToContainer(anchor);
    m_DragAnchor = anchor;
    // With the capture, moves and the release still arrive when the mouse is outside the window.
    SetCapture();
    m_bMoving = true;
}

void CElementWnd::EndMove()
{
    // Releases only this window's own capture, since another window may have taken it meanwhile.
    if (GetCapture() == this)
        ReleaseCapture();
    m_bMoving = false;
    m_bCaptionButtonUp = true;
}

void CElementWnd::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bCaptionButtonUp) {
        m_bCaptionButtonUp = true;
        UpdateCaption();
    }
    if (m_bMoving) {
        EndMove();
        // Posted after the drag state is cleared, with the window itself as the parameter, so the
        // parent handles a window that is at rest.
        if (CWnd* parent = GetParent())
            parent->PostMessage(WM_QBX_CHILD_POSITION_FIXED, reinterpret_cast<WPARAM>(this));
    }
    CWnd::OnLButtonUp(flags, point);
}

LRESULT CElementWnd::OnQBXActivateApp(WPARAM active, LPARAM)
{
    // When the application loses activation the button release may never arrive here, so the drag
    // is ended now.
    if (!active && m_bMoving)
        EndMove();
    return 0;
}

// --- Context menu --------------------------------------------------------------------------------

void CElementWnd::NotifyOwner(ELEMENT_WND_EVENT event, EWEStr* data)
{
    if (m_pEventOwner)
        m_pEventOwner->OnElementWndEvent(event, this, data);
}

void CElementWnd::OnRButtonUp(UINT flags, CPoint point)
{
    EWEStr data;
    data.pt = point;
    ClientToScreen(&data.pt);
    NotifyOwner(EWE_CONTEXT_MENU, &data);
    CWnd::OnRButtonUp(flags, point);
}

// Null without a document, without a default context, or while that context is not filtering;
// otherwise the filter the context names.
CQBFilter* CElementWnd::GetFilter() const
{
    CQBX* qbx = GetQBX();
    CQBXContext* context = qbx ? qbx->GetContextManager().FindDefaultContext() : nullptr;
    if (!context || !context->IsFiltering())
        return nullptr;
    return qbx->GetFilterManager().GetFilter(context->GetFilterID());
}

BOOL CElementWnd::OnShowPopupMenu(HMENU menu)
{
    return CreateColorMenuButton(menu, kCmdBackgroundColor);
}

void CElementWnd::OnContextMenu(CWnd*, CPoint screenPoint)
{
    if (!m_pFrame)
        return;
    CMenu menu;
    if (!CreatePopupMenu(menu))
        return;
    OnShowPopupMenu(menu);
    // The owner is told after the menu has been filled and before it is shown.
    EWEStr data;
    data.pt = screenPoint;
    NotifyOwner(EWE_CONTEXT_MENU, &data);
    // Asked from the keyboard: at the window's corner.
    CPoint at = screenPoint;
    if (at.x == -1 && at.y == -1) {
        at = CPoint(0, 0);
        ClientToScreen(&at);
    }
    TrackAndRunPopupMenu(menu, at, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

void CElementWnd::TrackAndRunPopupMenu(CMenu& menu, CPoint screenPoint, UINT flags)
{
    const UINT command =
        static_cast<UINT>(menu.TrackPopupMenu(flags | TPM_RETURNCMD, screenPoint.x, screenPoint.y, this));
    if (command == 0)
        return;
    // The window's own commands first; the host's (the item's properties,
    // a new record, a reply...) go the main window's road, naming this
    // window, whose item they are about.
    if (OnCommand(MAKEWPARAM(command, 0), 0))
        return;
    CWnd* main = AfxGetMainWnd();
    if (main && main != this)
        main->SendMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
