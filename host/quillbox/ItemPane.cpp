#include "host/quillbox/ItemPane.h"

#include "host/quillbox/PinnedItems.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "foundation/QBXException.h"
#include "itempanes/QBTer.h"
#include "itempanes/QBTerView.h"
#include "itempanes/RichFieldView.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/framewnd.h"
#include "platform/uiqt/qtpeer.h"
#include "selector/SelectorWnd.h"

#include <QEvent>
#include <list>

namespace quillbox {
namespace {

// How many editors wait ready, and how many free ones are kept at most.
constexpr unsigned kPreparedEditors = 2;
constexpr unsigned kMaxPreparedEditors = 4;

// The face of a pooled editor: the editor view. It takes the editor once
// the library's window exists (after the wrapper's window is made) and
// keeps it for the wrapper's life, through every owner the pool lends it to.
class CEditorPeer : public uiqt::CQtPeer {
public:
    CEditorPeer(CWnd& window, CQBTerView* view) : CQtPeer(window, view, false), m_pView(view)
    {
        view->setObjectName(QStringLiteral("qbxNoteEditor"));
        view->viewport()->installEventFilter(this);
    }
    // The widget goes later than the window: it must not keep the handle,
    // which a new window may be given by then.
    ~CEditorPeer() override
    {
        if (m_pView)
            m_pView->SetEditor(nullptr);
    }

    void OnChanged(ui::PeerChange change) override
    {
        CQtPeer::OnChanged(change);
        auto* ter = dynamic_cast<CQBTer*>(GetWindow());
        if (!ter || !m_pView)
            return;
        if (!m_pView->GetQBTer() && ter->GetTerWindow())
            m_pView->SetEditor(ter);
        if (change == ui::PeerChange::Parent) {
            CElementWnd* owner = OwnerOf(*ter);
            m_pView->SetItem(owner ? owner->GetElement() : nullptr);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool mine = m_pView && (watched == m_pView.data() || watched == m_pView->viewport());
        const QEvent::Type type = event->type();
        const bool handled = watched == m_pView.data() && CQtPeer::eventFilter(watched, event);
        // The user's click or key in a window that is only viewing starts
        // edit mode, as mouse activation does (one undo step per span).
        if (mine && (type == QEvent::KeyPress || type == QEvent::MouseButtonPress || type == QEvent::InputMethod)) {
            if (CElementWnd* owner = Owner(); owner && owner->IsEditable() && !owner->IsEditing())
                owner->EnterEditMode(0);
        }
        return handled;
    }

private:
    static CElementWnd* OwnerOf(CWnd& ter) { return dynamic_cast<CElementWnd*>(ter.GetParent()); }
    CElementWnd* Owner() const
    {
        CWnd* ter = GetWindow();
        return ter ? OwnerOf(*ter) : nullptr;
    }

    QPointer<CQBTerView> m_pView;
};

// A small rich-text field: its view paints the text itself; the rest of
// what the user does becomes the field's messages.
class CFieldPeer : public uiqt::CQtPeer {
public:
    CFieldPeer(CWnd& window, CRichFieldView* view) : CQtPeer(window, view, true) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            return false;
        return CQtPeer::eventFilter(watched, event);
    }
};

void RegisterEditorFace()
{
    uiqt::RegisterPeerKind(CTer::kWindowClassName, [](CWnd& window, QWidget* parent) -> std::unique_ptr<uiqt::CQtPeer> {
        return std::make_unique<CEditorPeer>(window, new CQBTerView(parent));
    });
    // The small rich-text fields: a message's header lines.
    uiqt::RegisterPeerKind("RichEdit20A", [](CWnd& window, QWidget* parent) -> std::unique_ptr<uiqt::CQtPeer> {
        return std::make_unique<CFieldPeer>(window, new CRichFieldView(window.GetSafeHwnd(), parent));
    });
}

}  // namespace

CItemPane::CItemPane(CQBXFrame& frame) : m_frame(frame), m_Pool(frame, kPreparedEditors, kMaxPreparedEditors)
{
    RegisterEditorFace();
}

CItemPane::~CItemPane()
{
    Detach();
    if (m_Frame.GetSafeHwnd())
        m_Frame.DestroyWindow();
    m_Pool.DestroyEditorWindows();
}

bool CItemPane::Create(CWnd& parent, UINT id)
{
    m_Frame.SetQBXFrame(&m_frame);
    if (!m_Frame.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 740, 500}, &parent, id))
        return false;
    if (QWidget* widget = uiqt::GetWidget(m_Frame))
        widget->setObjectName(QStringLiteral("qbxItemPane"));
    // The pool's editors are children of the main window while free.
    m_Pool.PrepareEditorWindows();
    return true;
}

void CItemPane::Attach(CQBX& doc, CSelectorWnd& selector)
{
    Detach();
    m_pDoc = &doc;
    m_pSelector = &selector;
    m_Frame.SetQBX(&doc);
    selector.AddEventRecipient(this);
    if (CElement* root = doc.GetRootElement())
        ShowPinnedItems(*this, *root);
    if (CNode* current = selector.GetCurrentNode())
        m_Frame.OnNodeSelected(current);
}

void CItemPane::Detach()
{
    if (m_pSelector)
        m_pSelector->RemoveEventRecipient(this);
    m_pSelector = nullptr;
    if (m_pDoc && m_Frame.GetSafeHwnd()) {
        SaveContent();
        m_Frame.DestroyElementWindows();
        m_Frame.GetContainer().DestroyPinnedWindows();
    }
    m_Frame.SetQBX(nullptr);
    m_pDoc = nullptr;
}

void CItemPane::SaveContent()
{
    if (!m_Frame.GetSafeHwnd())
        return;
    // Also the pinned windows, which live outside the container.
    for (CElementWnd* wnd : m_Frame.GetContainer().GetChildWindows())
        wnd->SendMessage(WM_QBX_SAVE_CONTENT);
    for (CElementWnd* wnd : m_Frame.GetContainer().GetPinnedWindows())
        wnd->SendMessage(WM_QBX_SAVE_CONTENT);
}

void CItemPane::LeaveEditMode()
{
    if (!m_Frame.GetSafeHwnd())
        return;
    // Copies: leaving may change the lists.
    std::list<CElementWnd*> windows = m_Frame.GetContainer().GetChildWindows();
    for (CElementWnd* wnd : m_Frame.GetContainer().GetPinnedWindows())
        windows.push_back(wnd);
    for (CElementWnd* wnd : windows)
        if (wnd->GetSafeHwnd() && wnd->IsEditing())
            wnd->ExitEditMode();
}

void CItemPane::ShowCurrentAgain()
{
    CNode* current = m_pSelector && m_pDoc ? m_pSelector->GetCurrentNode() : nullptr;
    if (current && !m_Frame.GetContainer().FindChildWindow(current))
        CurrentNodeChanged(current->GetID());
}

bool CItemPane::IsOutdatedActivation(const CNode* node) const
{
    const CElementWindowContainer& container = m_Frame.GetContainer();
    const CElementWnd* wnd = node ? container.FindChildWindow(node) : nullptr;
    return wnd && wnd != container.GetActiveWindow();
}

void CItemPane::CurrentNodeChanged(const CQBXID& id)
{
    if (!m_pDoc)
        return;
    CNode* node = id.IsNull() ? nullptr : m_pDoc->GetNodeByID(id, true, true);
    try {
        m_Frame.OnNodeSelected(node);
    } catch (const CQBXException& e) {
        _brtrace_("quillbox: showing %s failed: %s\n", id.GetIDString().c_str(), e.GetDescription().c_str());
    }
}

}  // namespace quillbox
