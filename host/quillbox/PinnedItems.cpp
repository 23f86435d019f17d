#include "host/quillbox/PinnedItems.h"

#include "corestore/events/QBXMessages.h"
#include "corestore/tree/Element.h"
#include "host/quillbox/ItemPane.h"
#include "itempanes/ElementPinupWnd.h"
#include "itempanes/ElementWindowContainer.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/dockbars.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtpeer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace quillbox {
namespace {

// Deeper than any tree a user makes; a damaged one stops here.
constexpr int kMaxDepth = 256;

void CollectPinned(CElement& item, int depth, std::vector<CElement*>& found)
{
    if (item.IsPinupMode())
        found.push_back(&item);
    if (depth >= kMaxDepth)
        return;
    for (int i = 0; i < item.GetChildrenCount(0); ++i) {
        if (auto* child = dynamic_cast<CElement*>(item.GetNode(i, 0)))
            CollectPinned(*child, depth + 1, found);
    }
}

}  // namespace

CDockedLayout::CDockedLayout(CWnd& frame, QWidget& client) : QObject(&client), m_frame(frame), m_pClient(&client)
{
    client.installEventFilter(this);
    for (QObject* child : client.children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
}

QMargins CDockedLayout::GetDockedMargins() const
{
    QMargins margins;
    if (!m_pClient)
        return margins;
    const int width = m_pClient->width();
    const int height = m_pClient->height();
    auto take = [&](DWORD alignment, const CRect& rect) {
        switch (alignment & CBRS_ALIGN_ANY) {
        case CBRS_ALIGN_RIGHT: margins.setRight(std::max(margins.right(), width - rect.left)); break;
        case CBRS_ALIGN_TOP: margins.setTop(std::max(margins.top(), rect.bottom)); break;
        case CBRS_ALIGN_BOTTOM: margins.setBottom(std::max(margins.bottom(), height - rect.top)); break;
        default: margins.setLeft(std::max(margins.left(), rect.right)); break;
        }
    };
    for (CWnd* child : m_frame.GetChildren()) {
        if (!child->GetSafeHwnd() || !child->IsWindowVisible())
            continue;
        CRect rect;
        child->GetWindowRect(&rect);
        m_frame.ScreenToClient(&rect);
        if (auto* strip = dynamic_cast<CBCGPAutoHideToolBar*>(child)) {
            // A strip just made has no place yet.
            if (!rect.IsRectEmpty())
                take(strip->GetBar().GetCurrentAlignment(), rect);
            continue;
        }
        // A bar that slid out lies over the panes for a while; only a
        // docked one takes their room.
        auto* bar = dynamic_cast<CBCGPDockingControlBar*>(child);
        if (!bar || !bar->IsDocked() || bar->IsAutoHideMode())
            continue;
        // A bar in the main window's dock area has its own room there.
        if (QWidget* widget = uiqt::GetWidget(*bar); widget && widget->parentWidget() != m_pClient)
            continue;
        take(bar->GetCurrentAlignment(), rect);
        if (CBCGPSlider* slider = bar->GetDefaultSlider(); slider && slider->GetSafeHwnd()) {
            CRect band;
            slider->GetWindowRect(&band);
            m_frame.ScreenToClient(&band);
            take(bar->GetCurrentAlignment(), band);
        }
    }
    return margins;
}

void CDockedLayout::Update()
{
    if (!m_pClient || m_bUpdating)
        return;
    m_bUpdating = true;
    for (CWnd* child : m_frame.GetChildren()) {
        auto* bar = dynamic_cast<CBCGPDockingControlBar*>(child);
        if (bar && bar->GetSafeHwnd() && bar->IsDocked())
            bar->PlaceDocked();
    }
    if (QLayout* layout = m_pClient->layout()) {
        const QMargins margins = GetDockedMargins();
        if (layout->contentsMargins() != margins)
            layout->setContentsMargins(margins);
    }
    m_bUpdating = false;
}

bool CDockedLayout::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A bar's widget comes as a child of the client widget.
        if (watched == m_pClient) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType())
                child->installEventFilter(this);
        }
        break;
    case QEvent::ChildRemoved:
        if (watched == m_pClient)
            Update();
        break;
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        // The panes' own moves follow from the margins; they change nothing.
        if (watched == m_pClient || (m_pClient && watched->parent() == m_pClient && !m_bUpdating))
            Update();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

CDockedLayout* LayOutPanes(CWnd& frame, CWnd& panes)
{
    QWidget* client = uiqt::GetClientWidget(&frame);
    QWidget* widget = uiqt::GetWidget(panes);
    if (!client || !widget)
        return nullptr;
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    return new CDockedLayout(frame, *client);
}

int ShowPinnedItems(CItemPane& pane, CElement& root)
{
    std::vector<CElement*> pinned;
    CollectPinned(root, 0, pinned);
    CElementWindowContainer& container = pane.GetFrame().GetContainer();
    int made = 0;
    for (CElement* item : pinned) {
        if (container.IsNodeShown(item))
            continue;
        if (container.CreateElementWindow(item, nullptr))
            ++made;
        else
            _brtrace_("quillbox: the pinned item %s has no window\n", item->GetID().GetIDString().c_str());
    }
    container.RestorePinnedTabs();
    return made;
}

namespace {

// Whether the item's siblings in the workspace are maximised (true too when
// it has none): the size its window takes there beside them.
bool SiblingsMaximised(const CElement& element)
{
    const CNode* parent = element.GetParent();
    if (!parent)
        return true;
    const CNodeCollection& siblings = parent->GetChildren(0);
    bool any = false;
    for (long i = 0; i < siblings.GetCount(); ++i) {
        const auto* sibling = dynamic_cast<const CElement*>(siblings.GetNode(i));
        if (!sibling || sibling == &element || sibling->IsPinupMode())
            continue;
        if (sibling->GetViewData().IsMaximized())
            return true;
        any = true;
    }
    return !any;
}

}  // namespace

bool CanPin(const CNode* node)
{
    const auto* element = dynamic_cast<const CElement*>(node);
    return element && element->CanBePinUp() && CElementWindowContainer::IsShowableNode(node);
}

bool TogglePin(CItemPane& pane, CNode* node)
{
    auto* element = dynamic_cast<CElement*>(node);
    if (!element || !CanPin(node))
        return false;
    CElementWindowContainer& container = pane.GetFrame().GetContainer();
    if (CElementWnd* wnd = container.FindNodeWindow(node))
        wnd->SendMessage(WM_QBX_SAVE_CONTENT);
    CGeneralViewData& data = element->GetViewData();
    const bool pin = !data.IsPinupMode();
    container.CloseNodeWindow(node);
    if (pin) {
        // Inside its bar the window fills it.
        data.SetMaximized(true);
        data.SetPinupMode(true, data.GetPinupBarId());
        data.SetPinupModeState(CElementPinupWnd::kFloating);
        data.ClearPinupTab();
    } else {
        // Back in the workspace at its siblings' size: maximised beside
        // maximised ones (or alone), else at its own place.
        data.SetMaximized(SiblingsMaximised(*element));
        data.SetPinupMode(false, data.GetPinupBarId());
        data.SetPinupModeState(0);
        data.ClearPinupTab();
    }
    // The view data reaches the file at once, as every other change of an
    // item does: an item left dirty is saved by the next rebuild of the
    // workspace, which may come while a move has the item out of the tree.
    element->SetDirty(true, false, true);
    if (CWnd* main = AfxGetMainWnd(); main && !main->SendMessage(WM_QBX_SAVE_NODE, reinterpret_cast<WPARAM>(node)))
        _brtrace_("quillbox: the pinning of %s was not saved\n", element->GetID().GetIDString().c_str());
    if (pin && !container.CreateElementWindow(node, nullptr)) {
        _brtrace_("quillbox: pinning %s made no window\n", element->GetID().GetIDString().c_str());
        data.SetPinupMode(false, data.GetPinupBarId());
        data.SetMaximized(false);
    }
    // Back in the workspace, or activated in its bar.
    pane.GetFrame().OnNodeSelected(node);
    return true;
}

}  // namespace quillbox
