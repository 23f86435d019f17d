// The desktop program's commands on the Selector: Back, Forward and the
// browse history, the case of the current caption, opening or closing a
// whole subtree and showing the current item's window, with their states;
// and the Selector's context menus as resource tables (the base menu and
// the menus of notes, e-mails, file links, attachments, pictures and data
// files).
// User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"

#include <functional>

class CSelectorWnd;

namespace quillbox {

constexpr UINT ID_BROWSE_BACK = 42971;
constexpr UINT ID_BROWSE_FORWARD = 42972;
constexpr UINT ID_BROWSE_HISTORY = 42973;

class CSelectorCommands : public CCmdTarget {
public:
    // selector: the Selector while a data file is shown, else null.
    explicit CSelectorCommands(std::function<CSelectorWnd*()> selector);

private:
    std::function<CSelectorWnd*()> m_selector;
};

// Back, Forward and History for the View menu.
std::vector<MenuTemplate> GetBrowseMenuRows();
// Registers the context menus of the Selector in the module.
void RegisterSelectorMenus(HMODULE module);

}  // namespace quillbox
