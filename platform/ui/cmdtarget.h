// Command targets and update states in the shape of MFC's CCmdTarget and
// CCmdUI: a target keeps a map of command handlers and update handlers by
// command identifier, and OnCmdMsg routes a command (CN_COMMAND) or an
// update request (CN_UPDATE_COMMAND_UI) through it; windows, frames and the
// application override OnCmdMsg to route further (a frame: its active view,
// itself, the application). An update handler sets what the user sees of a
// command (enabled, checked, radio, indeterminate, text) on a CCmdUI, which
// whoever shows the command reads back. The application object (CWinApp) is
// the last target of every route. User-interface thread only.
#pragma once

#include "platform/wintypes/cobject.h"
#include "platform/wintypes/wintypes.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

class CCmdTarget;
class CCmdUI;

// Filled by OnCmdMsg when asked only whether a command has a handler: the
// target that has it (nothing is called then).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Routes the command or the update (extra: the CCmdUI) to this target's
    // own map; TRUE when a handler took it. With info given for CN_COMMAND
    // the handler is only found, not called.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

protected:
    // The map: handlers of one identifier or of a range of them (first to
    // last, both included); a later entry for an identifier hides an earlier.
    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT)> handler);
    void MapUpdate(UINT id, std::function<void(CCmdUI*)> handler);
    void MapUpdateRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler);

private:
    struct Entry {
        UINT first = 0;
        UINT last = 0;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI*)> update;
    };
    const Entry* FindEntry(UINT id, bool update) const;

    std::vector<Entry> m_map;
};

// What an update handler set for a command.
struct CommandState {
    bool enabled = true;
    int check = 0;            // 0 clear, 1 checked, 2 indeterminate
    bool radio = false;       // the check shows as a radio mark
    std::optional<std::string> text;
    bool operator==(const CommandState& other) const = default;
};

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    // 0 clears, 1 checks, 2 shows the command as neither (indeterminate).
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    // The handler leaves the request to the next target of the route.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes the request through the target (CN_UPDATE_COMMAND_UI). When no
    // update handler enabled or disabled the command and disableIfNoHandler
    // is set, the command is enabled exactly when it has a command handler on
    // the route. TRUE when an update handler took it.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    const CommandState& GetState() const { return m_state; }
    void Reset(UINT id);

    UINT m_nID = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

private:
    CommandState m_state;
};

// The application: the last command target of every route. At most one
// exists; it registers itself while it lives.
class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    std::string m_pszAppName;
};

// The application object, null when none exists.
CWinApp* AfxGetApp();
