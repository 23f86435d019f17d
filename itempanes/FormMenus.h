// The host's menus a form window shows: one menu's items copied into
// another, at its start or its end, and the item context menu fitted to the
// item it is shown for. User-interface thread only.
#pragma once

#include "platform/ui/menu.h"

class CNode;

namespace itempanes {
// Copies of the items of the menu resource's first sub-menu (or of the
// menu itself when it has none) into the destination, their sub-menus
// copied too.
void MergeHostMenu(CMenu& destination, HMENU source, bool atEnd);
// Takes out of the host's item context menu what does not apply to the
// item: the recycle bin's command outside a bin, cut and the folder command
// inside a file manager, revert and reopen of external data by its state
// (revert named after the external file), the subtree commands of items
// that have none, the to-do command of items without levels, the
// deliveries' command of other kinds, and the commands no item window
// offers.
void FitItemMenu(CMenu& menu, const CNode& item);
}  // namespace itempanes
