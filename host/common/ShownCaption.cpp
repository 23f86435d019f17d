/*
 * Database records and messages get their display caption from GetTextForDisplayCaption, every
 * other item its own plain caption.
 */
#include "host/common/ShownCaption.h"

#include "corestore/tree/Element.h"
#include "corestore/tree/NodeType.h"

namespace qbxhost {

std::string ShownCaption(const CElement& item)
{
    if (item.GetNodeType() == NT_DB_RECORD || item.IsMessage())
        return item.GetTextForDisplayCaption(false);
    return item.GetCaption();
}

}  // namespace qbxhost
