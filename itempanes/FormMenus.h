// The host's menus a form window shows: one menu's items copied into
// another, at its start or its end. User-interface thread only.
#pragma once

#include "platform/ui/menu.h"

namespace itempanes {
// The items of the menu resource's first sub-menu (or of the menu itself
// when it has none) into the destination.
void MergeHostMenu(CMenu& destination, HMENU source, bool atEnd);
}  // namespace itempanes
