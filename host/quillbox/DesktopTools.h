// The desktop helpers on the main frame's menus: Tools > Dialer... (which
// dials the first number of the focused text control's selection when there
// is one) and Stopwatch, Help > Check for Updates. Each server is made at its first
// use (the classes are registered at quillbox's start). The update check
// asks the address the settings name ("Update", "UpdatesAddress", empty by
// default: nothing is asked of any site) and tells the user whether a
// newer version is published, and where; nothing is downloaded. libcurl is
// opened by the first check only. User-interface thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"
#include "servers/alertbox/ISpecWarnings.h"
#include "servers/patchwatch/IUpdateMgr.h"
#include "servers/ringer/IDialerMgr.h"
#include "servers/stopwatch/IQuillboxTimer.h"

#include <memory>
#include <string>
#include <vector>

class CQBXOptions;
class CWnd;

namespace quillbox {

constexpr UINT ID_TOOLS_DIALER = 44140;
constexpr UINT ID_TOOLS_STOPWATCH = 44141;
constexpr UINT ID_HELP_CHECK_UPDATES = 44142;

// Registers the classes of the desktop servers in the component table.
void RegisterDesktopServerClasses();

class CDesktopTools : public CCmdTarget {
public:
    // Both must outlive the object.
    CDesktopTools(CWnd& frame, const CQBXOptions& options);
    ~CDesktopTools() override;

    // Days between the checks at the start when "AutoUpdatePeriod" sets none.
    static constexpr long kDefaultUpdatePeriodDays = 7;

    // The check of the start, when the settings ask for it ("Update",
    // "CheckUpdatesOnStart") and the last check that got an answer
    // ("LastCheckForUpdate", seconds since 1970) is "AutoUpdatePeriod" days
    // ago or more; it tells the user only of a newer version.
    void CheckAtStart();

    static std::vector<MenuTemplate> GetToolsMenuRows();
    static std::vector<MenuTemplate> GetHelpMenuRows();
    // Tells the user without stopping him: a pop-up in the corner, then the
    // warnings dialog on a click. A text already waiting there unseen is not
    // added again.
    void Warn(const std::string& text, unsigned char style);

    // The frame's answer to the message the update check posts when it ends;
    // true when the message was it.
    bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // What the update check told the user last (for tests).
    const std::string& GetLastUpdateText() const { return m_strUpdateText; }

private:
    void OnDialer();
    void OnStopwatch();
    void OnCheckForUpdates();
    void StartCheck(bool automatic);

    CWnd& m_frame;
    const CQBXOptions& m_options;
    CComPtr<INonmodalDialog> m_pStopwatch;
    CComPtr<IDialerMgr> m_pDialer;
    CComPtr<IUpdateMgr> m_pUpdates;
    CComPtr<ISpecWarnings> m_pWarnings;
    DWORD m_nUpdateCookie = 0;
    std::string m_strUpdateText;
};

}  // namespace quillbox
