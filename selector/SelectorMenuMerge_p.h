// Merging menus and the to-do level sub-menu, for the context menu.
#pragma once

#include "platform/ui/menu.h"

namespace selectormenus {

// The source's items at the end (or the beginning) of the destination.
void Merge(CMenu& destination, CMenu& source, bool bAtEnd);
// The four to-do level commands from firstId in place of the placeholder.
void TodoLevels(CMenu& menu, UINT placeholderId, UINT firstId);

}  // namespace selectormenus
