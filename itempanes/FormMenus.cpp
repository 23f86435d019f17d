#include "itempanes/FormMenus.h"

#include "wintools/MfcHelpers.h"

namespace itempanes {

void MergeHostMenu(CMenu& destination, HMENU source, bool atEnd)
{
    if (!source)
        return;
    // The host keeps its menus for the process and a popup goes with its
    // sub-menus once shown: the popup gets sub-menus of its own.
    CMenu items;
    items.Attach(source);
    MergeMenuCopies(&destination, &items, atEnd);
    items.Detach();
}

}  // namespace itempanes
