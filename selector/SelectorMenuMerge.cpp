// The window layer's menu helpers, kept apart from the item model: both
// name a to-do level type of their own.
#include "selector/SelectorMenuMerge_p.h"

#include "wintools/MfcHelpers.h"

namespace selectormenus {

void Merge(CMenu& destination, CMenu& source, bool bAtEnd)
{
    MergeMenus(&destination, &source, bAtEnd);
}

void TodoLevels(CMenu& menu, UINT placeholderId, UINT firstId)
{
    CreateTodoLevelSubMenu(&menu, placeholderId, firstId);
}

}  // namespace selectormenus
