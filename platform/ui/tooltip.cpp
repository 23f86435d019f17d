/*
 * Keeps a flat list of tools, looked up by window handle and id, and tells the peer when the list,
 * the settings or the visibility change. The peer does the showing; this code decides which tool
 * lies under a point and records relayed mouse messages. Messages sent to the control's window end
 * in the same methods as direct calls.
 */
#include "platform/ui/tooltip.h"

#include <algorithm>

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A pop-up of its own: a tip shows above everything, never as a child.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | style, std::string(), CRect(0, 0, 0, 0), nullptr, 0))
        return FALSE;
    (void)parent;
    return TRUE;
}

// The pointer leads into m_tools, so it holds until AddTool or DelTool changes the vector.
CToolTipCtrl::Tool* CToolTipCtrl::Find(HWND window, UINT id)
{
    auto found = std::find_if(m_tools.begin(), m_tools.end(),
                              [&](const Tool& tool) { return tool.window == window && tool.id == id; });
    return found == m_tools.end() ? nullptr : &*found;
}

const CToolTipCtrl::Tool* CToolTipCtrl::Find(HWND window, UINT id) const
{
    return const_cast<CToolTipCtrl*>(this)->Find(window, id);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const std::string& text, const RECT* rect, UINT toolId)
{
    if (!window || !window->GetSafeHwnd())
        return FALSE;
    // Without a rectangle the window itself is the tool, whatever the id.
    const UINT id = rect ? toolId : 0;
    Tool tool;
    tool.window = window->GetSafeHwnd();
    tool.id = id;
    if (rect)
        tool.rect = *rect;
    tool.text = text;
    // A replaced tool keeps its place in the list, which counts because HitTest takes the first
    // match.
    if (Tool* existing = Find(tool.window, id))
        *existing = tool;
    else
        m_tools.push_back(tool);
    NotifyPeer(ui::PeerChange::Content);
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* window, UINT toolId)
{
    if (!window)
        return;
    const HWND handle = window->GetSafeHwnd();
    m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& tool) { return tool.window == handle && tool.id == toolId; }),
                  m_tools.end());
    NotifyPeer(ui::PeerChange::Content);
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* window, UINT toolId)
{
    Tool* tool = window ? Find(window->GetSafeHwnd(), toolId) : nullptr;
    // An unchanged text returns early, so an owner may set it repeatedly without stirring the
    // peer.
    if (!tool || tool->text == text)
        return;
    tool->text = text;
    NotifyPeer(ui::PeerChange::Content);
}

std::string CToolTipCtrl::GetText(CWnd* window, UINT toolId) const
{
    const Tool* tool = window ? Find(window->GetSafeHwnd(), toolId) : nullptr;
    return tool ? tool->text : std::string();
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT toolId, const RECT* rect)
{
    Tool* tool = window ? Find(window->GetSafeHwnd(), toolId) : nullptr;
    if (!tool)
        return;
    // Null empties the rectangle, which turns the tool into one for the whole window while its id
    // stays as it was.
    tool->rect = rect ? *rect : RECT{};
    NotifyPeer(ui::PeerChange::Content);
}

const CToolTipCtrl::Tool* CToolTipCtrl::HitTest(const CWnd* window, POINT point) const
{
    if (!window)
        return nullptr;
    const HWND handle = window->GetSafeHwnd();
    const Tool* whole = nullptr;
    for (const Tool& tool : m_tools) {
        if (tool.window != handle)
            continue;
        const RECT& r = tool.rect;
        // A tool for the whole window is remembered, not returned, since a later tool with a
        // rectangle takes precedence. Right and bottom edges are outside: with a rectangle from
        // (0, 0) to (10, 10), the point (9, 9) hits it and (10, 9) falls to the whole window's
        // tool.
        if (r.right <= r.left || r.bottom <= r.top) {
            if (!whole)
                whole = &tool;
            continue;
        }
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return &tool;
    }
    return whole;
}

void CToolTipCtrl::Activate(BOOL activate)
{
    // The flag is set before Pop, so the peer already finds the control inactive when it is
    // notified.
    m_bActive = activate != FALSE;
    if (!m_bActive)
        Pop();
    NotifyPeer(ui::PeerChange::Content);
}

void CToolTipCtrl::SetDelayTime(DWORD which, int ms)
{
    // A negative time restores the default of 500. Other kinds of delay are not stored, and
    // GetDelayTime gives 0 for them.
    if (which == TTDT_AUTOMATIC || which == TTDT_INITIAL)
        m_nInitialDelay = ms < 0 ? 500 : ms;
    NotifyPeer(ui::PeerChange::Content);
}

int CToolTipCtrl::GetDelayTime(DWORD which) const
{
    return which == TTDT_INITIAL || which == TTDT_AUTOMATIC ? m_nInitialDelay : 0;
}

void CToolTipCtrl::RelayEvent(const MSG* message)
{
    if (!message)
        return;
    // The message is copied, so the caller's structure need last no longer than the call.
    m_lastRelayed = *message;
    ++m_nRelayed;
    switch (message->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        Pop();
        break;
    default: break;
    }
}

void CToolTipCtrl::Pop()
{
    ++m_nPops;
    NotifyPeer(ui::PeerChange::Visibility);
}

LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_RELAYEVENT: RelayEvent(reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_ACTIVATE: Activate(static_cast<BOOL>(wParam)); return 0;
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
