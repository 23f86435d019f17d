/*
 * Keeps one container window filling the pane and, when an item is selected, finds the node whose
 * window presents it, then activates that window or rebuilds the container's set around it. On
 * either path the selected item itself is handed to the active window last. The event owner and
 * the host's frame reach the container only in OnCreate, so they must be set before Create; the
 * document is passed on whenever it is set.
 */
#include "itempanes/ElementFrame.h"

#include "corestore/tree/Node.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"

CElementFrame::~CElementFrame()
{
    // Destroyed here, the window still reaches this class's OnDestroy with m_Container alive; by
    // the time the base destructor runs, both are gone.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CElementFrame::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, (style & ~WS_BORDER) | 0x02000000, std::string(), rect, parent, id);
}

int CElementFrame::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    m_Container.SetEventOwner(m_pEventOwner);
    m_Container.SetQBXFrame(m_pFrame);
    RECT client;
    GetClientRect(&client);
    if (!m_Container.Create(WS_CHILD | WS_VISIBLE, client, this, kContainerId))
        return -1;
    return 0;
}

void CElementFrame::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A size can arrive during creation, before the container has its window.
    if (m_Container.GetSafeHwnd()) {
        RECT client;
        GetClientRect(&client);
        m_Container.MoveWindow(client, TRUE);
        // Moved by its parent, the container hears its new size as from the
        // window system, and lays its windows out for it: a maximised one
        // kept the size of the pane before.
        m_Container.SendMessage(WM_SIZE, SIZE_RESTORED,
                                MAKELPARAM(static_cast<WORD>(client.right - client.left),
                                           static_cast<WORD>(client.bottom - client.top)));
    }
}

void CElementFrame::OnDestroy()
{
    m_Container.DestroyChildWindows();
    CWnd::OnDestroy();
}

void CElementFrame::SetQBX(CQBX* qbx)
{
    m_pQBX = qbx;
    m_Container.SetQBX(qbx);
}

void CElementFrame::SetNode(CNode* node)
{
    if (!node)
        CQBXException::RaiseError("pNode!=NULL", "ElementFrame", __FILE__, __LINE__);
    m_Container.SetCurrentNode(node);
}

void CElementFrame::OnNodeSelected(CNode* selected)
{
    CNode* view = selected ? selected->GetNodeForView() : nullptr;
    CNode* target = selected;
    // The target is the node that must already be shown to avoid a rebuild: the view node when the
    // item is seen only through its parent or when the view's window already has it as a child
    // view, otherwise the item itself.
    if (selected && selected->IsOnlyParentView()) {
        target = view;
    } else if (view && view != selected) {
        CElementWnd* wnd = m_Container.FindNodeWindow(view);
        if (wnd && wnd->IsChildHaveView(selected))
            target = view;
    }
    if (target && m_Container.IsNodeShown(target) && CElementWindowContainer::IsShowableNode(target)) {
        CElementWnd* wnd = m_Container.FindNodeWindow(view);
        if (wnd && wnd->GetElement() && wnd->IsPinupMode())
            SetNode(view);
        ActivateNode(view);
    } else {
        if (m_pFrame)
            m_pFrame->BeginWaitCursor();
        _brtrace_("Reset frame...");
        // Ends the wait cursor on leaving the block, also when SetNode or Reset throws.
        struct CEndWait {
            CQBXFrame* frame;
            ~CEndWait()
            {
                if (frame)
                    frame->EndWaitCursor();
            }
        } endWait{m_pFrame};
        SetNode(view);
        m_Container.Reset(view, false);
        _brtrace_("rfOk\n");
    }
    if (selected) {
        if (CElementWnd* active = m_Container.GetActiveWindow()) {
            _brtrace_("AW-");
            active->ActivateNode(selected);
            _brtrace_("AWOk\n");
        }
    }
}

void CElementFrame::ActivateNode(CNode* node)
{
    _brtrace_("CElementFrame::ActivateNode(CNode* pNode)\n");
    m_Container.ActivateNode(node);
}

BOOL CElementFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The container has the first chance at a command; only what it leaves goes to the base class.
    if (m_Container.GetSafeHwnd() && m_Container.OnCmdMsg(id, code, extra, info))
        return TRUE;
    return CWnd::OnCmdMsg(id, code, extra, info);
}
