// The colour pickers of the menus: a colour button over the sixteen colours
// of the colour table (their names as tips, an "Automatic" choice, a "More
// Colors..." choice through the colour dialog, eight to a row), and the
// call that turns a menu command into one, so that a pick sends the command
// with its colour kept for it (CBCGPColorMenuButton::GetColorByCmdID, and
// the frame's command colours on screen). User-interface thread only.
#pragma once

#include "platform/ui/bcgp.h"
#include "platform/ui/menu.h"

#include <memory>
#include <string>

// A new colour button with the text and command; the first call makes the
// palette of the table's colours that every colour button shares.
std::unique_ptr<CBCGPColorMenuButton> CreateColorButton(const std::string& text, UINT id);

// Gives every item of the command in the popup menu (its sub-menus
// searched) the picker of a colour button with the item's text; 1 when it
// did, 0 without a menu, without the command or when the command carries a
// picker already (nothing changes then).
int CreateColorMenuButton(HMENU popup, UINT id);
