// The context-menu side of a window: the item windows and the Selector build
// their menus through it, and the frame calls back as a menu shows.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <vector>

class CMenu;
struct HMENU__;
using HMENU = HMENU__*;

class CQBXMenuOwner {
public:
    virtual ~CQBXMenuOwner() = default;
    // The menu is about to show: its colour commands become colour pickers
    // (CreateColorMenuButton); whether they did.
    virtual BOOL OnShowPopupMenu(HMENU menu) = 0;
    // Fills the menu; FALSE when the window has none.
    virtual BOOL CreatePopupMenu(CMenu& menu) = 0;
    // The commands for the menu, ribbon and floating bar; their number.
    virtual int GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) = 0;
};
