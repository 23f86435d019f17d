#include "itempanes/FormMenus.h"

#include "wintools/MfcHelpers.h"

namespace itempanes {

void MergeHostMenu(CMenu& destination, HMENU source, bool atEnd)
{
    if (!source)
        return;
    CMenu items;
    items.Attach(source);
    MergeMenus(&destination, &items, atEnd);
    items.Detach();
}

}  // namespace itempanes
