#include "platform/ui/cmdtarget.h"

#include <atomic>

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}

void CCmdTarget::MapCommand(UINT id, std::function<void()> handler)
{
    MapCommandRange(id, id, [handler = std::move(handler)](UINT) { handler(); });
}

void CCmdTarget::MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler)
{
    m_map.push_back(Entry{first, last, std::move(handler), nullptr});
}

void CCmdTarget::MapUpdate(UINT id, std::function<void(CCmdUI*)> handler)
{
    MapUpdateRange(id, id, std::move(handler));
}

void CCmdTarget::MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler)
{
    m_map.push_back(Entry{first, last, nullptr, std::move(handler)});
}

const CCmdTarget::Entry* CCmdTarget::FindEntry(UINT id, bool update) const
{
    for (auto it = m_map.rbegin(); it != m_map.rend(); ++it) {
        if (id < it->first || id > it->last)
            continue;
        if (update ? static_cast<bool>(it->update) : static_cast<bool>(it->command))
            return &*it;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (code == CN_UPDATE_COMMAND_UI) {
        const Entry* entry = FindEntry(id, true);
        auto* cmdUI = static_cast<CCmdUI*>(extra);
        if (!entry || !cmdUI)
            return FALSE;
        cmdUI->m_bContinueRouting = FALSE;
        entry->update(cmdUI);
        return cmdUI->m_bContinueRouting ? FALSE : TRUE;
    }
    if (code != CN_COMMAND)
        return FALSE;
    const Entry* entry = FindEntry(id, false);
    if (!entry)
        return FALSE;
    if (info) {
        info->pTarget = this;
        return TRUE;
    }
    // The handler may end this target (a command that closes its window).
    std::function<void(UINT)> handler = entry->command;
    handler(id);
    return TRUE;
}

void CCmdUI::Reset(UINT id)
{
    m_nID = id;
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    m_state = CommandState{};
}

void CCmdUI::Enable(BOOL on)
{
    m_state.enabled = on != FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    m_state.check = check < 0 ? 0 : (check > 2 ? 1 : check);
    m_state.radio = false;
}

void CCmdUI::SetRadio(BOOL on)
{
    m_state.check = on ? 1 : 0;
    m_state.radio = true;
}

void CCmdUI::SetText(const char* text)
{
    m_state.text = text ? text : "";
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info));
    }
    return handled;
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName ? appName : "")
{
    CWinApp* expected = nullptr;
    g_app.compare_exchange_strong(expected, this);
}

CWinApp::~CWinApp()
{
    CWinApp* expected = this;
    g_app.compare_exchange_strong(expected, nullptr);
}

CWinApp* AfxGetApp()
{
    return g_app.load();
}
