// The Edit menu's find and replace and spell check of the desktop program:
// both work on the right pane's active item window. Find and Replace runs
// the item panes' dialog over that window (so the next window made active
// is the one the next press searches); the spell check walks the active
// note's text through the main frame's speller and its correction dialog.
// The main frame maps the commands; whoever builds the Edit menu adds the
// rows. User-interface thread only.
#pragma once

#include "platform/ui/keyboard.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/wintypes.h"

#include <functional>
#include <utility>
#include <vector>

class CCmdUI;

namespace quillbox {

class CMainFrame;

constexpr UINT ID_EDIT_FIND_REPLACE = 0xE104;
constexpr UINT ID_EDIT_SPELLING = 40369;

// The rows for the Edit menu: Find and Replace, then Spelling.
std::vector<MenuTemplate> FindMenuRows();
// The keys of a table with theirs added: Ctrl+H and F7.
std::vector<ACCEL> WithFindAccelerators(std::vector<ACCEL> keys);

struct SFrameCommand {
    UINT id;
    std::function<void()> handler;
    std::function<void(CCmdUI*)> update;
};
// The handlers the frame maps: each enabled while the pane's active window
// is one they can work on.
std::vector<SFrameCommand> FindCommands(CMainFrame& frame);

}  // namespace quillbox
