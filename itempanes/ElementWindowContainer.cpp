/*
 * Shows the windows of one level of the item tree in a scrolling pane and gives pinned items bars
 * of their own. Reset drives the pane: it lists the siblings round the current item, trims a long
 * list to a band, drops windows outside it, places or creates the rest and activates one.
 * Positions live in the items' view data as surface coordinates; the scroll origin and band top
 * are subtracted when placing and added back when storing. Document events close windows at their
 * begin, while bars return at their end. Child windows closed during a send are parked until a
 * posted message deletes them.
 */
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/EmailWnd.h"

#include "itempanes/AttachmentWnd.h"
#include "itempanes/DeliveryWnd.h"
#include "itempanes/ImageWnd.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "itempanes/OleObjectWnd.h"
#include "itempanes/ReportWnd.h"
#include "itempanes/ElementPinupWnd.h"
#include "itempanes/FileLinkWnd.h"
#include "itempanes/FilterWnd.h"
#include "itempanes/FolderLinkWnd.h"
#include "itempanes/FormBaseWnd.h"
#include "itempanes/GridWnd.h"
#include "itempanes/GroupDeliveryWnd.h"
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/ShortcutWnd.h"
#include "itempanes/WebPageWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBXMessages.h"
#include "platform/ui/controls.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GeneralViewData.h"
#include "corestore/tree/NodeCollection.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/ui/realiser.h"
#include "platform/ui/window.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ThreadedProgress.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for an item whose stored rectangle is empty: 200 by 200 units, 50 from the pane's left
// and top edges.
const RECT kDefaultRect{50, 50, 250, 250};
// Left off a window whose item is maximised, so that it fills the pane without an edge.
constexpr DWORD kFrameStyle = WS_BORDER | WS_THICKFRAME;
// A new bar's size, and the room between its frame and the panes' edges.
constexpr SIZE kPinupSize{640, 480};
constexpr int kPinupMargin = 8;

// Null for a null node and for one that is no element; the helpers below read that as neither
// pinned nor maximised, with nothing stored.
const CGeneralViewData* ViewDataOf(const CNode* node)
{
    const auto* element = dynamic_cast<const CElement*>(node);
    return element ? &element->GetViewData() : nullptr;
}

bool IsPinned(const CNode* node)
{
    const CGeneralViewData* data = ViewDataOf(node);
    return data && data->IsPinupMode();
}

bool IsMaximizedNode(const CNode* node)
{
    const CGeneralViewData* data = ViewDataOf(node);
    return data && data->IsMaximized();
}

// Without view data the result stays all zero, which IsEmpty takes as "no place stored".
RECT StoredRect(const CNode* node)
{
    RECT rect{};
    if (const CGeneralViewData* data = ViewDataOf(node))
        data->GetWindowRect(rect);
    return rect;
}

// A rectangle without width or height counts as empty, and so does an inverted one.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void Offset(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

CSize ClientSize(const CWnd& wnd)
{
    CRect client;
    wnd.GetClientRect(&client);
    return CSize(client.Width(), client.Height());
}

// A move or a change of frame sends no WM_SIZE here, and a window lays out
// its inside on that message: it hears of a client size other than before.
void TellNewSize(CElementWnd& wnd, const CSize& before)
{
    const CSize now = ClientSize(wnd);
    if (now == before)
        return;
    wnd.SendMessage(WM_SIZE, wnd.IsMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(now.cx), static_cast<WORD>(now.cy)));
}

// How far a rectangle lies from a height: 0 when it spans it.
long DistanceFrom(const RECT& r, long y)
{
    if (r.top <= y && y <= r.bottom)
        return 0;
    // For a rectangle from 100 to 200 a height of 50 gives 50 and a height of 260 gives 60.
    return r.top > y ? r.top - y : y - r.bottom;
}

}  // namespace

CElementWindowContainer::CElementWindowContainer()
{
    MapCommand(ID_MAXIMIZE, [this] { MaximizeActive(); });
    MapCommand(ID_RESTORE, [this] { RestoreActive(); });
}

CElementWindowContainer::~CElementWindowContainer()
{
    // An earlier receiver of a send under way may be what destroys it.
    if (m_pQBX)
        m_pQBX->DropReceiver(this);
    // With the document forgotten, DestroyChild no longer parks windows in m_closed but deletes
    // them at once.
    m_pQBX = nullptr;
    DestroyChildWindows();
    m_pinned.clear();
    // Their items may be gone already; the tabs left record nothing.
    CElementPinupWnd::Lock();
    m_bars.clear();
    CElementPinupWnd::Unlock();
    // Windows still parked are deleted here and do not depend on the posted message arriving.
    m_closed.clear();
}

BOOL CElementWindowContainer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, (style & ~WS_BORDER) | 0x02000000, "ElementWindowContainer", rect, parent, id);
}

int CElementWindowContainer::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    // A current item set before the pane had a window gets its windows now.
    if (m_pCurrentNode)
        Reset(m_pCurrentNode, false);
    return 0;
}

void CElementWindowContainer::SetQBX(CQBX* qbx)
{
    // Setting the same document again must neither clear the node list nor register the receiver
    // twice.
    if (m_pQBX == qbx)
        return;
    if (m_pQBX)
        m_pQBX->RemoveReceiver(this);
    // The items the last rebuild chose are the old document's, windows or
    // not (a topic of the run has none): kept, a freed one could pass for
    // an item of the next document at the same address.
    m_nodes.clear();
    m_pCurrentNode = nullptr;
    m_pQBX = qbx;
    if (m_pQBX)
        m_pQBX->AddReceiver(this);
}

// Decides whether an item can be the current one of a level. BuildNodeList asks it about the
// current item only, not about the siblings.
bool CElementWindowContainer::IsShowableNode(const CNode* node)
{
    if (!node)
        return false;
    switch (node->GetNodeType()) {
    case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 25: case 26: case 37:
    case 41: case 43: case 44: case 45: case 46: case 47: case 49: case 50: case 52:
        return true;
    default:
        return false;
    }
}

// --- The items shown -------------------------------------------------------------------

void CElementWindowContainer::BuildNodeList()
{
    // Fills m_nodes with the run of siblings round the current item, in tree order. The list stays
    // empty without a current item, for a kind that is not shown, or for an item without a parent.
    m_nodes.clear();
    CNode* current = m_pCurrentNode;
    if (!current || !IsShowableNode(current) || !current->GetParent())
        return;
    const bool currentPinned = IsPinned(current);
    const CNodeCollection& siblings = current->GetParent()->GetChildren(0);
    const long count = siblings.GetCount();
    const bool maximized = IsMaximizedNode(current);
    // An unpinned item that is maximised, or that has no siblings, is shown alone.
    if (!currentPinned && (maximized || count == 1)) {
        m_nodes.push_back(current);
        return;
    }
    // A maximised sibling ends the run or starts it again after itself.
    long first = -1, last = count - 1;
    // Take siblings A, M, B, C, D, N with M and N maximised and C current. M sets first back to
    // -1, B makes it 2, C sets seen, and N at index 5 puts last at 4, so the run is B, C, D.
    bool seen = false;
    for (long i = 0; i < count; ++i) {
        CNode* sibling = siblings.GetNode(i);
        // The current item does not split the run even when maximised. With a pinned current item
        // nothing does, since its window lies in a bar and not over the siblings.
        if (IsMaximizedNode(sibling) && !currentPinned && sibling != current) {
            if (seen) {
                last = i - 1;
                break;
            }
            first = -1;
            continue;
        }
        if (first < 0)
            first = i;
        if (sibling == current)
            seen = true;
    }
    // Pinned siblings are left out because their windows are in bars. Siblings of a kind without a
    // window do go in; Reset gets null for them from CreateChildWnd and carries on.
    for (long i = std::max(first, 0L); first >= 0 && i <= last; ++i)
        if (CNode* sibling = siblings.GetNode(i); !IsPinned(sibling))
            m_nodes.push_back(sibling);
}

void CElementWindowContainer::LimitNodeList(CNode* activate)
{
    // The band is built round one item: the one to activate, else the current one, else the first
    // in the list that qualifies. A pinned item cannot be it, as its stored rectangle says nothing
    // about a place in the pane.
    auto usable = [](CNode* node) { return node && IsShowableNode(node) && !IsPinned(node); };
    CNode* target = usable(activate) ? activate : usable(m_pCurrentNode) ? m_pCurrentNode : nullptr;
    if (!target)
        for (CNode* node : m_nodes)
            if (usable(node)) {
                target = node;
                break;
            }
    if (!target) {
        // With nothing to build the band round, the list is left uncut.
        QBX_ASSERT(target);
        return;
    }
    const RECT targetRect = StoredRect(target);
    // Nearness is measured from the middle of the target's stored rectangle: one from 100 to 300
    // gives 200.
    const long y0 = (targetRect.top + targetRect.bottom) / 2;
    std::vector<CNode*> sorted(m_nodes.begin(), m_nodes.end());
    // The stable sort keeps items at the same distance in tree order, so side by side windows are
    // chosen the same way each time.
    std::stable_sort(sorted.begin(), sorted.end(), [y0](CNode* a, CNode* b) {
        return DistanceFrom(StoredRect(a), y0) < DistanceFrom(StoredRect(b), y0);
    });
    std::vector<CNode*> kept(sorted.begin(), sorted.begin() + static_cast<long>(std::min(kMaxWindows, sorted.size())));
    // The target spans its own middle and so has distance 0, but more than kMaxWindows others may
    // span it too and come first. It is then added on top, and the band holds one window more than
    // the limit.
    if (std::find(kept.begin(), kept.end(), target) == kept.end())
        kept.push_back(target);
    long top = StoredRect(kept.front()).top, bottom = StoredRect(kept.front()).bottom;
    for (CNode* node : kept) {
        top = std::min<long>(top, StoredRect(node).top);
        bottom = std::max<long>(bottom, StoredRect(node).bottom);
    }
    // PlacementOf subtracts this, so the highest window of the band starts at the top of the pane.
    // With a band from 5000 to 7000, a window stored at 5200 is placed at 200 before scrolling.
    m_nBandTop = static_cast<int>(top);
    // ActivateWindow reads these two to learn whether moving the band up or down would bring in
    // further items.
    m_bMoreAbove = m_bMoreBelow = false;
    for (std::size_t i = kept.size(); i < sorted.size(); ++i) {
        const RECT r = StoredRect(sorted[i]);
        if (std::find(kept.begin(), kept.end(), sorted[i]) != kept.end())
            continue;
        m_bMoreAbove = m_bMoreAbove || r.top < top;
        m_bMoreBelow = m_bMoreBelow || r.bottom > bottom;
    }
    // From here the list is ordered by distance from the target and no longer by the tree, and
    // Reset creates the windows in that order.
    m_nodes.assign(kept.begin(), kept.end());
}

bool CElementWindowContainer::IsNodeShown(const CNode* node) const
{
    return std::find(m_nodes.begin(), m_nodes.end(), node) != m_nodes.end() ||
           std::find(m_pinnedNodes.begin(), m_pinnedNodes.end(), node) != m_pinnedNodes.end();
}

CElementWnd* CElementWindowContainer::FindChildWindow(const CNode* node) const
{
    for (CElementWnd* wnd : m_children)
        if (wnd->GetNode() == node)
            return wnd;
    return nullptr;
}

// Looks in the pane first and then among the pinned windows. FindChildWindow stops at the pane,
// which is what Reset needs when it decides what to place there.
CElementWnd* CElementWindowContainer::FindNodeWindow(const CNode* node) const
{
    if (CElementWnd* wnd = FindChildWindow(node))
        return wnd;
    for (CElementWnd* wnd : m_pinned)
        if (wnd->GetNode() == node)
            return wnd;
    return nullptr;
}

// 0 without children, so that the caller's "plus one" gives the first window the ID 1.
UINT CElementWindowContainer::GetMaxChildrenID() const
{
    UINT id = 0;
    for (CElementWnd* wnd : m_children)
        id = std::max(id, wnd->GetDlgCtrlID());
    return id;
}

// --- Rebuild ----------------------------------------------------------------------------

void CElementWindowContainer::SaveAllContent(CWnd& window)
{
    // A copy: a window may go while it saves.
    const std::vector<CWnd*> children = window.GetChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->SendMessage(WM_QBX_SAVE_CONTENT);
        SaveAllContent(**it);
    }
}

// Takes over the window: after this call the caller's pointer may already be deleted. The window
// leaves m_children before DestroyWindow, so nothing that runs while it goes down can find it
// through the list.
void CElementWindowContainer::DestroyChild(CElementWnd* wnd)
{
    if (wnd == m_pActive) {
        // Deactivated while its handle still exists, and m_pActive is cleared so that no later
        // command goes to it.
        if (wnd->GetSafeHwnd())
            wnd->SetActive(false);
        m_pActive = nullptr;
    }
    m_children.remove(wnd);
    if (wnd->GetSafeHwnd())
        wnd->DestroyWindow();
    // Under an event walk (an item removed, windows rebuilt) the window is
    // still among the receivers the walk goes on to call: it is deleted
    // once the walk is over.
    if (m_pQBX && m_pQBX->IsSending()) {
        m_closed.emplace_back(wnd);
        // Without a handle there is nothing to post to; the window then waits in m_closed until a
        // later clear or the destructor.
        if (GetSafeHwnd())
            PostMessage(kDeleteClosedWindows);
        return;
    }
    delete wnd;
}

void CElementWindowContainer::DestroyChildWindows()
{
    // Walks a copy, since DestroyChild takes each window out of m_children. A window that now has
    // another parent is left alone.
    const std::list<CElementWnd*> children = m_children;
    for (CElementWnd* wnd : children)
        if (!wnd->GetSafeHwnd() || wnd->GetParent() == this)
            DestroyChild(wnd);
}

void CElementWindowContainer::DestroyPinnedWindows()
{
    // A copy again, because CloseNodeWindow removes the item from m_pinnedNodes.
    const std::list<CNode*> nodes = m_pinnedNodes;
    // The bars go with the pane, not by the user: the tabs the others are
    // left with are not their groups.
    CElementPinupWnd::Lock();
    for (CNode* node : nodes)
        CloseNodeWindow(node);
    CElementPinupWnd::Unlock();
}

// Drops the entries for a pinned window without destroying the window or its bar. Both iterators
// advance together, so the node erased is the one at the window's position.
void CElementWindowContainer::ForgetPinnedWindow(CElementWnd* wnd)
{
    // The two lists go in step.
    auto node = m_pinnedNodes.begin();
    for (auto it = m_pinned.begin(); it != m_pinned.end() && node != m_pinnedNodes.end(); ++it, ++node) {
        if (*it != wnd)
            continue;
        if (m_pActive == wnd)
            m_pActive = nullptr;
        m_pinned.erase(it);
        m_pinnedNodes.erase(node);
        return;
    }
}

// Rebuilds the pane from m_pCurrentNode. The item to activate may be null, and then the last
// window placed becomes active. With recreateAll no window of the pane is reused; otherwise those
// still listed are only moved.
void CElementWindowContainer::Reset(CNode* activate, bool recreateAll)
{
    // Saving, creating and activating windows all send messages or events that can lead back here.
    // A nested run would change m_children and m_nodes while the outer one walks them.
    if (m_bResetting) {
        QBX_ASSERT(!"should not happen!");
        return;
    }
    m_bResetting = true;
    // Clears the flag on the early return below as well as at the end.
    struct CRelease {
        bool& flag;
        ~CRelease() { flag = false; }
    } release{m_bResetting};
    // Declared after the release object and so destroyed before it: the event ends while
    // m_bResetting is still set.
    CQBEvent event(m_pQBX, CQBEvent::ET_WINDOWS_RESET, nullptr, false, true);

    BuildNodeList();
    // An item asked for must be in the new list when the current one can be shown. The check comes
    // before any window is saved, moved or destroyed.
    if (activate && IsShowableNode(m_pCurrentNode) &&
        std::find(m_nodes.begin(), m_nodes.end(), activate) == m_nodes.end()) {
        QBX_ASSERT(!"bInList");
        return;
    }
    m_bPaging = m_nodes.size() > kMaxWindows;
    if (m_bPaging) {
        LimitNodeList(activate);
    } else {
        // Stored positions of a level that fits are not shifted by the band
        // of an earlier, larger one.
        m_nBandTop = 0;
        m_bMoreAbove = m_bMoreBelow = false;
    }
    // Asked before the first window goes, so that content still held only in a window can be
    // saved.
    SaveAllContent(*this);
    if (recreateAll) {
        DestroyChildWindows();
    } else {
        const std::list<CElementWnd*> children = m_children;
        // IsNodeShown looks at the list after LimitNodeList has cut it, so windows that fell out
        // of the band go here too.
        for (CElementWnd* wnd : children)
            if (!IsNodeShown(wnd->GetNode()) && (!wnd->GetSafeHwnd() || wnd->GetParent() == this))
                DestroyChild(wnd);
    }
    // Back to the start before the loop below, since PlacementOf subtracts the origin from each
    // window it places.
    m_ScrollOrigin = POINT{};
    CThreadedProgress progress;
    if (m_nodes.size() > kProgressAbove && progress.CreateProgressDialog()) {
        progress.SetDescription("Creating workspaces...");
        progress.SetRange(0, static_cast<int>(m_nodes.size()));
        progress.SetStep(1);
        progress.SetPos(0);
    }
    CElementWnd* toActivate = nullptr;
    CElementWnd* last = nullptr;
    UINT id = 1;
    for (CNode* node : m_nodes) {
        // A window kept from before is moved to its place and keeps its state; one is created only
        // for an item that has none.
        CElementWnd* wnd = FindChildWindow(node);
        if (wnd) {
            PlaceWindow(wnd);
        } else if ((wnd = CreateChildWnd(node, id, nullptr)) != nullptr) {
            m_children.push_back(wnd);
        }
        ++id;
        if (wnd) {
            last = wnd;
            if (node == activate)
                toActivate = wnd;
        }
        progress.StepIt();
    }
    progress.DestroyProgressDialog();
    CElementWnd* remembered = toActivate ? toActivate : last;
    if (remembered && remembered->GetSafeHwnd())
        SetActiveWindow(remembered);
    // Comes after the activation because a maximised active window takes the scroll bars away.
    UpdateScrollBars();
}

// Turns the stored surface rectangle into pane coordinates, the reverse of StorePosition. A window
// stored at top 5200, with the band at 5000 and the pane scrolled by 50, is placed at 150. The
// window must have its node already.
RECT CElementWindowContainer::PlacementOf(CElementWnd& wnd)
{
    CNode* node = wnd.GetNode();
    RECT rect = kDefaultRect;
    const bool pinned = IsPinned(node);
    const bool maximized = IsMaximizedNode(node);
    if (maximized) {
        GetClientRect(&rect);
    } else if (RECT stored = StoredRect(node); !IsEmpty(stored)) {
        rect = stored;
    }
    POINT origin{};
    if (const CGeneralViewData* data = ViewDataOf(node))
        data->GetViewOrg(origin);
    if (!maximized || pinned)
        Offset(rect, -origin.x, -origin.y);
    // Only an ordinary child moves with scroll and band. A maximised one is fixed to the client
    // area, and a pinned one lies in its bar, whose coordinates have nothing to do with the pane's
    // surface.
    if (!maximized && !pinned)
        Offset(rect, -m_ScrollOrigin.x, -m_ScrollOrigin.y - m_nBandTop);
    return rect;
}

void CElementWindowContainer::PlaceWindow(CElementWnd* wnd)
{
    wnd->SetContainer(this);
    // The size is taken before the move and compared after ResetWindow, so one WM_SIZE covers
    // whatever both of them changed.
    const CSize before = ClientSize(*wnd);
    wnd->MoveWindow(PlacementOf(*wnd), TRUE);
    wnd->ResetWindow();
    TellNewSize(*wnd, before);
}

// Null for a kind that has no window, which CreateChildWnd passes on without a message.
std::unique_ptr<CElementWnd> NewElementWnd(const CNode& shown)
{
    switch (shown.GetNodeType()) {
    case NT_NOTE:
    case NT_CALENDAR_TOPIC: return std::make_unique<CNoteTxWnd>();
    case NT_ATTACHMENT: return std::make_unique<CAttachmentWnd>();
    case NT_IMAGE: return std::make_unique<CImageWnd>();
    case NT_CALENDAR: return std::make_unique<CCalendarWnd>();
    case NT_REPORT: return std::make_unique<CReportWnd>();
    case NT_OLE: return std::make_unique<COleObjectWnd>();
    case NT_FOLDER_LINK:
    case NT_FILE_MANAGER: return std::make_unique<CFolderLinkWnd>();
    case NT_FILE_LINK: return std::make_unique<CFileLinkWnd>();
    case NT_HTML_NOTE: return std::make_unique<CHTMLNoteWnd>();
    case NT_WEB_PAGE: return std::make_unique<CWebPageWnd>();
    case NT_SHORTCUT: return std::make_unique<CShortcutWnd>();
    case NT_FORM: return std::make_unique<CFieldFormWnd>();
    case NT_EMAIL:
    case NT_EMAIL_10:
    case NT_EMAIL_11: return std::make_unique<CEmailWnd>();
    case NT_DB_RECORD: return std::make_unique<CDBRecordWnd>();
    case NT_DELIVERY: return std::make_unique<CDeliveryWnd>();
    case NT_EMAIL_FILTER: return std::make_unique<CFilterWnd>();
    case NT_GROUP_DELIVERY: return std::make_unique<CGroupDeliveryWnd>();
    case NT_DATABASE: {
        // The mode is read once, when the object is made. A database switched between grid and
        // form needs a new window, since an existing one cannot change its class.
        const auto* form = dynamic_cast<const CFormBase*>(&shown);
        if (form && form->GetGridMode())
            return std::make_unique<CGridWnd>();
        return std::make_unique<CDatabaseWnd>();
    }
    default: return nullptr;
    }
}

// Creates the window but enters it in no list: the caller owns the pointer returned and must add
// it to m_children or m_pinned. Null when loading, choosing the kind or creating the window fails.
CElementWnd* CElementWindowContainer::CreateChildWnd(CNode* node, UINT id, CWnd* parent)
{
    if (!node)
        return nullptr;
    // The data must be there before a window is made for it. When loading fails the user is told
    // and no window is created.
    if (auto* element = dynamic_cast<CElement*>(node); element && !element->MakeSureLoaded()) {
        MessageBox(GetSafeHwnd(), "Error loading data from file", "Quillbox", MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    if (!parent)
        parent = this;
    // A field has no window of its own; the window is made for its parent.
    CNode* shown = node->IsField() ? node->GetParent() : node;
    if (!shown) {
        QBX_ASSERT(!"pOwnerNode");
        return nullptr;
    }
    // A shortcut's maximised mark is cleared before the style and the rectangle are worked out, as
    // both depend on it.
    if (shown->GetNodeType() == NT_SHORTCUT) {
        if (auto* element = dynamic_cast<CElement*>(shown))
            element->GetViewData().SetMaximized(false);
    }
    std::unique_ptr<CElementWnd> wnd = NewElementWnd(*shown);
    if (!wnd)
        return nullptr;
    wnd->SetNode(shown);
    wnd->SetContainer(this);
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (!IsMaximizedNode(node))
        style |= kFrameStyle;
    // PlacementOf reads the item from the window, so SetNode has to come first.
    const RECT rect = PlacementOf(*wnd);
    wnd->SetEventOwner(m_pEventOwner);
    wnd->SetQBXFrame(m_pFrame);
    if (!wnd->Create(style, 0, rect, parent, id)) {
        QBX_ASSERT(!"bCreated");
        return nullptr;
    }
    return wnd.release();
}

// An unpinned item gets a child of the pane with the next free ID. A pinned one gets a window
// inside a bar: the parent when that is a bar already, else a new one.
CElementWnd* CElementWindowContainer::CreateElementWindow(CNode* node, CWnd* parent)
{
    if (!IsPinned(node)) {
        CElementWnd* wnd = CreateChildWnd(node, GetMaxChildrenID() + 1, nullptr);
        QBX_ASSERT(wnd);
        if (wnd)
            m_children.push_back(wnd);
        return wnd;
    }
    // Not null here: IsPinned answers true only for an element.
    auto* element = dynamic_cast<CElement*>(node);
    // The bar's own rectangle (the stored one holds its frame too).
    RECT rect{};
    element->GetViewData().GetPinupBarRect(rect);
    if (IsEmpty(rect))
        rect = FirstPinupPlace(node);
    // Keeps the bar's top on or below coordinate 0: a top of -30 moves the whole rectangle down by
    // 30, its height unchanged.
    if (rect.top < 0)
        Offset(rect, 0, -rect.top);
    if (rect.bottom - rect.top < 50)
        rect.bottom = rect.top + 50;
    CElementPinupWnd* bar = dynamic_cast<CElementPinupWnd*>(parent);
    std::unique_ptr<CElementPinupWnd> made;
    // The bar's ID is made first because Create takes it as the control ID. A bar passed in keeps
    // the one it has.
    if (!bar) {
        element->GetViewData().CreatePinupBarId();
        made = std::make_unique<CElementPinupWnd>();
        CWnd* main = AfxGetMainWnd();
        if (!main || !made->Create(element->GetDisplayCaption(false).c_str(), main, 0x50001400,
                                   element->GetViewData().GetPinupBarId(),
                                   CSize(rect.right - rect.left, rect.bottom - rect.top)))
            return nullptr;
        bar = made.get();
    }
    CElementWnd* wnd = CreateChildWnd(node, 1, bar);
    if (!wnd) {
        // Only a bar made here is taken down again; one passed in stays with its owner.
        if (made)
            made->DestroyWindow();
        return nullptr;
    }
    bar->SetElementWnd(wnd);
    // Window and node are added together, which keeps the two lists in step as ForgetPinnedWindow
    // needs.
    m_pinned.push_back(wnd);
    m_pinnedNodes.push_back(node);
    // Read before the bar is loaded and floated, so the choice below follows the stored state
    // whatever those calls do to it.
    const int state = element->GetViewData().GetPinupModeState();
    // The edge and docked size of the bar's last run, when it had one.
    if (made)
        bar->LoadState();
    bar->Reset();
    bar->FloatControlBar(CRect(rect));
    // A bar comes back where it was stored.
    const DWORD edge = bar->GetCurrentAlignment();
    if (state == CElementPinupWnd::kDocked || state == CElementPinupWnd::kAutoHidden)
        bar->DockToFrame(edge);
    // An auto-hidden bar waits behind its button.
    if (state == CElementPinupWnd::kAutoHidden)
        bar->SetAutoHideMode(TRUE, edge);
    else
        bar->ShowWindow(SW_SHOW);
    bar->Created(true);
    // m_bars takes over a bar only when it was made here; adding a reused one would give it two
    // owners.
    if (made)
        m_bars.push_back(std::move(made));
    return wnd;
}

// Chooses a screen rectangle for a pinned item that has no bar rectangle stored: where its window
// lay in the pane, or else the top right corner, cut to size and kept inside the usable area.
RECT CElementWindowContainer::FirstPinupPlace(const CNode* node) const
{
    // Over the panes, below the main window's menu and tool bars: the
    // container's ancestor right under the main window.
    const CWnd* main = AfxGetMainWnd();
    const CWnd* panes = this;
    while (panes->GetParent() && panes->GetParent() != main)
        panes = panes->GetParent();
    CRect area(ui::GetScreenRect(panes->GetSafeHwnd()));
    const CRect work(ui::GetWorkArea(main ? main->GetSafeHwnd() : GetSafeHwnd()));
    // The part of the panes that lies in the work area counts, so that a main window partly off
    // the screen does not take the bar with it.
    area = CRect(std::max(area.left, work.left), std::max(area.top, work.top), std::min(area.right, work.right),
                 std::min(area.bottom, work.bottom));
    // The bar's frame, its caption above, lies inside the area with room.
    const int edge = GetSystemMetrics(SM_CXDLGFRAME) + kPinupMargin;
    const int caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME) + kPinupMargin;
    const CRect room(area.left + edge, area.top + caption, area.right - edge, area.bottom - edge);
    CRect place(0, 0, kPinupSize.cx, kPinupSize.cy);
    RECT stored = StoredRect(node);
    const bool hadWindow = !IsEmpty(stored);
    if (hadWindow) {
        // Where its window lay in the workspace.
        Offset(stored, -m_ScrollOrigin.x, -m_ScrollOrigin.y - m_nBandTop);
        const CRect shown(ui::GetScreenRect(GetSafeHwnd()));
        // From the surface to the pane and from there to the screen: a stored left of 300,
        // scrolled by 100 in a pane at screen position 400, becomes 600.
        Offset(stored, shown.left, shown.top);
        place = stored;
    }
    // Half the panes' width at most: the rest of them stays usable.
    const int width = std::max(1, std::min(place.Width(), area.Width() / 2));
    // The height may use all the room. The default 640 by 480 in an area 1000 wide with 700 of
    // room becomes 500 by 480. The lower limit of 1 keeps both sides positive in a tiny area.
    const int height = std::max(1, std::min(place.Height(), room.Height()));
    if (!hadWindow)
        place = CRect(room.right - width, room.top, room.right, room.top + height);
    // The upper bound is raised to the lower one where the room is narrower than the bar, since
    // std::clamp needs its bounds in order; the bar then starts at the room's left edge.
    const int left = std::clamp<int>(place.left, room.left, std::max<int>(room.left, room.right - width));
    const int top = std::clamp<int>(place.top, room.top, std::max<int>(room.top, room.bottom - height));
    return RECT{left, top, left + width, top + height};
}

// Joins the pinned bars again into the tab groups their items store and gives the number of bars
// that ended up as tabs. The bars must exist already, as only m_pinned is looked at.
int CElementWindowContainer::RestorePinnedTabs()
{
    struct Tab {
        CElementPinupWnd* bar;
        int order;
        bool active;
    };
    std::map<std::string, std::vector<Tab>> groups;
    for (CElementWnd* wnd : m_pinned) {
        auto* bar = dynamic_cast<CElementPinupWnd*>(wnd->GetParent());
        const CElement* element = wnd->GetElement();
        // A bar that sits in a tabbed bar already is passed over, so a second call does not attach
        // it again.
        if (!bar || !element || bar->GetParentTabbedBar())
            continue;
        const CGeneralViewData& data = element->GetViewData();
        if (data.IsPinupTab())
            groups[data.GetPinupTabGroup()].push_back(Tab{bar, data.GetPinupTabOrder(), data.IsPinupTabActive()});
    }
    int made = 0;
    for (auto& [group, tabs] : groups) {
        std::stable_sort(tabs.begin(), tabs.end(), [](const Tab& a, const Tab& b) { return a.order < b.order; });
        // A group of one (its other tabs gone) stays the bar it is.
        if (tabs.size() < 2)
            continue;
        CBCGPTabbedControlBar* tabbed = nullptr;
        // Counts the bars attached to the first one. With three bars of which both others join,
        // the group adds 2 + 1 = 3 to the result.
        int joined = 0;
        for (std::size_t i = 1; i < tabs.size(); ++i) {
            if (CBCGPTabbedControlBar* with = tabs[i].bar->AttachToTabWnd(tabs.front().bar)) {
                tabbed = with;
                ++joined;
            }
        }
        // When no bar could be attached there is no tab window, and the bars stay as they are.
        CBCGPTabWnd* window = tabbed ? tabbed->GetUnderlinedWindow() : nullptr;
        if (!window)
            continue;
        // The first bar became a tab with them.
        made += joined + 1;
        for (const Tab& tab : tabs) {
            // The index is asked of the tab window by handle, because a bar that failed to attach
            // makes positions in the sorted list differ from the tabs.
            const int index = window->GetTabFromHwnd(tab.bar->GetSafeHwnd());
            if (tab.active && index >= 0)
                window->SetActiveTab(index);
        }
        tabs.front().bar->StoreTabGroup();
    }
    return made;
}

// --- Activation -------------------------------------------------------------------------

void CElementWindowContainer::ActivateNode(CNode* node)
{
    // An item without a window leaves the current item and the active window unchanged.
    CElementWnd* wnd = FindNodeWindow(node);
    if (!wnd)
        return;
    m_pCurrentNode = node;
    ActivateWindow(wnd);
}

void CElementWindowContainer::ActivateWindow(CElementWnd* wnd)
{
    if (!wnd)
        return;
    // Pinned windows are outside the band and do not move it. m_bRepaging keeps an activation
    // during the rebuild from starting another one.
    if (m_bPaging && !m_bRepaging && !IsPinned(wnd->GetNode())) {
        // A window near the band's edge, with items beyond it, brings the
        // band round it.
        RECT rect;
        wnd->GetWindowRect(&rect);
        ScreenToClient(&rect);
        long height = 0;
        // The lowest edge of the windows in surface terms: the scroll origin is added so that the
        // result does not depend on how far the pane is scrolled.
        for (CElementWnd* child : m_children) {
            RECT r;
            child->GetWindowRect(&r);
            ScreenToClient(&r);
            height = std::max<long>(height, m_ScrollOrigin.y + r.bottom);
        }
        const long top = rect.top + m_ScrollOrigin.y, bottom = rect.bottom + m_ScrollOrigin.y;
        bool rebuild = false;
        // Takes the top and bottom quarters of the surface as the edges. At height 4000, a top of
        // 500 gives 8 and looks above; a top of 1500 with bottom 1700 gives 2 and 1 and stays; a
        // bottom of 3500 gives 8 and looks below. The first test also keeps a top of 0 out of the
        // division.
        if (top > 0 && height / top < 4)
            rebuild = !(height > bottom && height / (height - bottom) < 4) && m_bMoreBelow;
        else
            rebuild = m_bMoreAbove;
        if (rebuild) {
            CNode* node = wnd->GetNode();
            m_bRepaging = true;
            m_pCurrentNode = node;
            Reset(node, false);
            m_bRepaging = false;
            // The rebuild may have replaced the window, so the old pointer is only compared. Reset
            // has already activated the item's window in that case.
            if (FindChildWindow(node) != wnd)
                return;
        }
    }
    SetActiveWindow(wnd);
}

void CElementWindowContainer::SetActiveWindow(CElementWnd* wnd)
{
    if (!wnd)
        return;
    // Activating the active window again sends no events; it only scrolls the window into view.
    if (wnd == m_pActive && wnd->GetSafeHwnd()) {
        if (wnd->IsActive())
            EnsureVisible(wnd);
        return;
    }
    CQBEvent activated(m_pQBX, CQBEvent::ET_WINDOW_ACTIVATED, std::make_unique<CQBEvWnd>(wnd, nullptr), false, true);
    // The old window is deactivated before the new one is recorded, and the event for it is
    // created and ended inside the lifetime of the activation event.
    if (CElementWnd* old = m_pActive) {
        CQBEvent deactivated(m_pQBX, CQBEvent::ET_WINDOW_DEACTIVATED, std::make_unique<CQBEvWnd>(old, nullptr), false,
                             true);
        if (old->GetSafeHwnd())
            old->SetActive(false);
    }
    // A window without a handle is not remembered, so m_pActive stays null and commands go to the
    // pane itself.
    m_pActive = wnd->GetSafeHwnd() ? wnd : nullptr;
    if (m_pActive)
        m_pActive->SetActive(true);
    // Posted and not sent, so the main window acts on it after this activation is done. A
    // maximised window posts nothing.
    if (!wnd->IsMaximized()) {
        QBX_ASSERT(wnd->GetNode());
        if (CWnd* main = AfxGetMainWnd(); main && wnd->GetNode())
            main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(wnd->GetNode()));
    }
}

void CElementWindowContainer::EnsureVisible(CElementWnd* wnd)
{
    // A pinned window lies in its bar, which scrolling the pane would not move.
    if (!wnd || !wnd->GetSafeHwnd() || wnd->GetParent() != this)
        return;
    RECT w, c;
    wnd->GetWindowRect(&w);
    ScreenToClient(&w);
    GetClientRect(&c);
    // With a client from 0 to 400, a window at 350 to 500 moves by 108, its overhang and 8 more.
    // One at 50 to 700 would need 308 but moves only 50, so that its start stays visible. One
    // starting at -20 moves back by 28.
    auto shift = [](long low, long high, long clientLow, long clientHigh) -> long {
        if (low < clientLow)
            return low - clientLow - 8;
        if (high > clientHigh)
            return std::min(high - clientHigh + 8, low - clientLow);
        return 0;
    };
    const long dx = shift(w.left, w.right, c.left, c.right);
    const long dy = shift(w.top, w.bottom, c.top, c.bottom);
    if (dx == 0 && dy == 0)
        return;
    ScrollBy(dx, dy);
    UpdateScrollBars();
}

// Windows move against the origin, so their surface position stays the same: at origin 100 a
// window at 200 is at 300, and after scrolling by 50 it is at 150 + 150. The origin has to change
// before StorePosition adds it.
void CElementWindowContainer::ScrollBy(long dx, long dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_ScrollOrigin.x += dx;
    m_ScrollOrigin.y += dy;
    for (CElementWnd* child : m_children) {
        RECT r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        child->SetWindowPos(nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        StorePosition(child);
    }
}

// Right and bottom end of the used surface, measured from its start and not from the visible part.
// With origin 100 and the rightmost window ending at 500 in the pane, the width is 600.
SIZE CElementWindowContainer::GetExtent() const
{
    if (m_children.empty())
        return SIZE{m_ScrollOrigin.x, m_ScrollOrigin.y};
    RECT all{};
    bool first = true;
    for (CElementWnd* child : m_children) {
        RECT r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        if (first) {
            all = r;
            first = false;
        } else {
            all.left = std::min(all.left, r.left);
            all.top = std::min(all.top, r.top);
            all.right = std::max(all.right, r.right);
            all.bottom = std::max(all.bottom, r.bottom);
        }
    }
    RECT client;
    GetClientRect(&client);
    // A window that sticks out before the origin widens the surface to the
    // client at least.
    const LONG width = m_ScrollOrigin.x + (all.left < 0 ? std::max(client.right, all.right) : all.right);
    const LONG height = m_ScrollOrigin.y + (all.top < 0 ? std::max(client.bottom, all.bottom) : all.bottom);
    return SIZE{width, height};
}

void CElementWindowContainer::UpdateScrollBars()
{
    if (!GetSafeHwnd())
        return;
    if (m_pActive && m_pActive->IsMaximized()) {
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
        return;
    }
    const SIZE extent = GetExtent();
    RECT client;
    GetClientRect(&client);
    struct SDirection {
        int bar;
        DWORD style;
        long extent, client;
        // A reference, so that the loop works on m_ScrollOrigin itself.
        LONG& origin;
    };
    for (SDirection d : {SDirection{SB_HORZ, WS_HSCROLL, extent.cx, client.right, m_ScrollOrigin.x},
                         SDirection{SB_VERT, WS_VSCROLL, extent.cy, client.bottom, m_ScrollOrigin.y}}) {
        if (d.client >= d.extent) {
            ModifyStyle(d.style, 0);
            d.origin = 0;
            continue;
        }
        ModifyStyle(0, d.style);
        const long range = d.extent - d.client;
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = static_cast<int>(range);
        // The thumb takes the share of the range that the client has of the extent. A client of
        // 500 in an extent of 2000 has a range of 1500 and a page of 375.
        info.nPage = static_cast<UINT>(static_cast<double>(d.client) / static_cast<double>(d.extent) *
                                       static_cast<double>(range));
        // Windows lets the thumb travel only to the maximum less the page plus 1, so the origin is
        // scaled to that span. In a range of 1500 with a page of 375, origin 750 becomes 1126 / 2
        // = 563.
        info.nPos = static_cast<int>(static_cast<double>(range - static_cast<long>(info.nPage) + 1) *
                                     static_cast<double>(d.origin) / static_cast<double>(range));
        SetScrollInfo(d.bar, &info, TRUE);
    }
}

void CElementWindowContainer::OnScroll(int bar, UINT code, int thumb)
{
    SCROLLINFO info;
    // No scroll data for this direction means there is nothing to scroll.
    if (!GetScrollInfo(bar, &info, SIF_ALL))
        return;
    const long origin = bar == SB_HORZ ? m_ScrollOrigin.x : m_ScrollOrigin.y;
    long step = 0;
    switch (code) {
    // Line and page steps are the same 5 units. The clamp below shortens them at the ends: from
    // origin 3 a step back moves 3.
    case SB_LINEUP:
    case SB_PAGEUP: step = -5; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: step = 5; break;
    case SB_TOP: step = -origin; break;
    case SB_BOTTOM: step = info.nMax - origin; break;
    case SB_THUMBTRACK: {
        const long span = info.nMax - static_cast<long>(info.nPage) + 1;
        // Undoes the scaling of UpdateScrollBars: thumb 563 in a span of 1126 with maximum 1500 is
        // origin 750. The step is the difference from the present origin, since ScrollBy takes a
        // distance.
        step = span > 0 ? static_cast<long>(static_cast<double>(info.nMax) * thumb / span) - origin : 0;
        break;
    }
    default: break;
    }
    // Neither before the range nor past it.
    step = std::clamp(step, info.nMin - origin, info.nMax - origin);
    if (bar == SB_HORZ)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
    UpdateScrollBars();
}

void CElementWindowContainer::StorePosition(CElementWnd* wnd)
{
    CElement* element = wnd->GetElement();
    // A maximised window fills the pane; storing that would overwrite the place it is to be
    // restored to.
    if (!element || wnd->IsMaximized())
        return;
    RECT r;
    wnd->GetWindowRectToStore(r);
    ScreenToClient(&r);
    // The reverse of PlacementOf: a window at 150 in a pane scrolled by 50, with the band at 5000,
    // is stored at 5200.
    Offset(r, m_ScrollOrigin.x, m_ScrollOrigin.y + m_nBandTop);
    element->GetViewData().SetWindowRect(r);
    // The rectangle was measured where the window lies, with the view origin already taken off.
    // Left in place, the origin would be subtracted a second time at the next placement.
    element->GetViewData().SetViewOrg(POINT{});
}

// --- Maximise and restore -----------------------------------------------------------------

void CElementWindowContainer::MaximizeActive()
{
    // When a window nested in another is active, the outermost element window is the one that is
    // maximised.
    CElementWnd* wnd = m_pActive ? m_pActive->GetTopElementParentWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd() || wnd->IsMaximized() || IsPinned(wnd->GetNode()))
        return;
    const CSize before = ClientSize(*wnd);
    wnd->SetMaximized(true);
    wnd->ResetWindow();
    RECT client;
    GetClientRect(&client);
    Offset(client, -m_ScrollOrigin.x, -m_ScrollOrigin.y);
    wnd->MoveWindow(client, TRUE);
    TellNewSize(*wnd, before);
    UpdateScrollBars();
}

void CElementWindowContainer::RestoreActive()
{
    CElementWnd* wnd = m_pActive ? m_pActive->GetTopElementParentWnd() : nullptr;
    if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsMaximized() || IsPinned(wnd->GetNode()))
        return;
    wnd->SetMaximized(false);
    // An item that was maximised from the start may have no place stored; it gets the default one
    // before Reset places it.
    if (CElement* element = wnd->GetElement(); element && IsEmpty(StoredRect(element)))
        element->GetViewData().SetWindowRect(kDefaultRect);
    CNode* node = wnd->GetNode();
    // While maximised the item was alone in the pane. With the mark cleared, the rebuild brings
    // its siblings back round it.
    Reset(node, false);
    QBX_ASSERT(FindChildWindow(node));
}

// --- Messages and events ----------------------------------------------------------------------

LRESULT CElementWindowContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Message 0 is WM_NULL; the test keeps it from matching should the number of the custom
    // message be 0.
    if (message != 0 && message == WM_QBX_CHILD_POSITION_CHANGED) {
        auto* wnd = dynamic_cast<CElementWnd*>(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
        // Only the pane's own windows are stored here; a pinned window is not in m_children and
        // its position is not one on the surface.
        if (wnd && std::find(m_children.begin(), m_children.end(), wnd) != m_children.end()) {
            StorePosition(wnd);
            UpdateScrollBars();
        }
        return 0;
    }
    if (message != 0 && message == WM_QBX_CHILD_POSITION_FIXED)
        return 0;
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    }
    if (message == kDeleteClosedWindows) {
        // Receivers may still be called while a send is running, so the message is posted again
        // until the walk is over.
        if (m_pQBX && m_pQBX->IsSending())
            PostMessage(kDeleteClosedWindows);
        else
            m_closed.clear();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CElementWindowContainer::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    UpdateScrollBars();
    // The rebuild gives a maximised item the pane to itself, so it is the only window that has to
    // follow the pane's size.
    if (m_children.size() == 1 && m_children.front()->IsMaximized()) {
        // A window placed while the pane had no room yet (bars docking at a
        // reopen) would keep its inside laid out for that.
        CElementWnd* wnd = m_children.front();
        const CSize before = ClientSize(*wnd);
        RECT client;
        GetClientRect(&client);
        wnd->MoveWindow(client, TRUE);
        TellNewSize(*wnd, before);
    }
}

BOOL CElementWindowContainer::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The active window gets a command first; the pane's own maximise and restore commands run
    // only when it does not take them.
    if (m_pActive && m_pActive->GetSafeHwnd() && m_pActive->OnCmdMsg(id, code, extra, info))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, info);
}

// Closes the item's window, in the pane or with its bar, and removes the item from the lists and
// from m_pCurrentNode. An item without a window is still forgotten.
void CElementWindowContainer::CloseNodeWindow(CNode* node)
{
    if (CElementWnd* wnd = FindChildWindow(node)) {
        DestroyChild(wnd);
    } else {
        for (auto it = m_bars.begin(); it != m_bars.end(); ++it)
            if ((*it)->GetElementWnd() && (*it)->GetElementWnd()->GetNode() == node) {
                // Destroying the bar takes the window inside with it, so the active pointer and
                // the entry in m_pinned are cleared first.
                if ((*it)->GetElementWnd() == m_pActive)
                    m_pActive = nullptr;
                m_pinned.remove((*it)->GetElementWnd());
                (*it)->DestroyWindow();
                m_bars.erase(it);
                // The erase has invalidated the iterator, so the loop must end here.
                break;
            }
        m_pinnedNodes.remove(node);
    }
    m_nodes.remove(node);
    // The item may be deleted once it has left the tree.
    if (node == m_pCurrentNode)
        m_pCurrentNode = nullptr;
}

void CElementWindowContainer::OnEventBegin(const CQBEvent* event)
{
    QBX_ASSERT(event != nullptr);
    if (!event)
        return;
    switch (event->GetType()) {
    case CQBEvent::ET_NODE_REMOVED:
        if (auto* payload = dynamic_cast<CQBEvNode*>(event->GetObj())) {
            // Closed at the begin of the event, while the items can still be used to find their
            // windows.
            const std::vector<CNode*> nodes = payload->GetAllNodes();
            for (CNode* node : nodes)
                CloseNodeWindow(node);
        }
        break;
    case CQBEvent::ET_FILE_CLOSING:
        // As part of an enclosing operation the closing of a file leaves the windows alone.
        if (event->HasParent(CQBEvent::ET_ENCLOSING_OPERATION))
            break;
        if (CNode* closing = event->ExtractEventNode()) {
            const CFileNode* file = closing->IsFile();
            // A copy, because CloseNodeWindow changes m_children. Windows whose item belongs to
            // another file stay open.
            const std::list<CElementWnd*> children = m_children;
            for (CElementWnd* wnd : children)
                if (wnd->GetNode() && file && wnd->GetNode()->GetClosestFile(true) == file)
                    CloseNodeWindow(wnd->GetNode());
        }
        break;
    // A window destroyed elsewhere must not remain the active one, or commands would go to a dead
    // pointer.
    case CQBEvent::ET_WINDOW_DESTROYED:
        if (auto* payload = dynamic_cast<CQBEvWnd*>(event->GetObj()); payload && payload->GetWnd() == m_pActive)
            m_pActive = nullptr;
        break;
    case CQBEvent::ET_REBUILD_WINDOWS: Reset(nullptr, true); break;
    // The window goes before its item's data is exchanged, so it does not keep showing the old
    // data; OnEventEnd follows up once the new data is in.
    case CQBEvent::ET_DATA_REPLACED:
        if (CNode* node = event->ExtractEventNode())
            CloseNodeWindow(node);
        break;
    default: break;
    }
}

// Creates the bar of a pinned item that has none yet. An item already shown is left alone, so that
// repeated events do not give it a second bar, and a null node does nothing.
void CElementWindowContainer::ShowInItsBar(CNode* node)
{
    auto* element = dynamic_cast<CElement*>(node);
    if (element && element->CanBePinUp() && IsPinned(node) && !FindNodeWindow(node))
        CreateElementWindow(node, nullptr);
}

void CElementWindowContainer::OnEventEnd(const CQBEvent* event)
{
    if (!event)
        return;
    switch (event->GetType()) {
    case CQBEvent::ET_NODE_INSERTED: {
        // A pinned item that comes into the tree (pasted, put back by an
        // undo, moved into a bin) has its bar, as it has after a reopen;
        // those of a file being opened get theirs when it is open.
        if (event->HasParent(CQBEvent::ET_FILE_OPENED) || event->HasParent(CQBEvent::ET_FILE_LOADING))
            break;
        auto* payload = dynamic_cast<CQBEvNode*>(event->GetObj());
        if (!payload)
            break;
        const std::vector<CNode*> nodes = payload->GetAllNodes();
        // The inserted items may include unpinned ones; ShowInItsBar passes over those.
        for (CNode* node : nodes)
            ShowInItsBar(node);
        break;
    }
    case CQBEvent::ET_DATA_REPLACED:
        // The window closed at the begin; a pinned item's was its bar (an
        // undone typing puts back the item's stored data).
        ShowInItsBar(event->ExtractEventNode());
        Reset(nullptr, false);
        break;
    default: break;
    }
}
