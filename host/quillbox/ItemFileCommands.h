// The desktop program's commands on the file of the current item: opening an
// attachment's or a file link's file through the item, which hands it to the
// opener seam and runs no program, script or desktop entry unless the user
// confirms. User-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"

class CNode;

namespace quillbox {

// The command an attachment window posts after a double click.
constexpr UINT ID_OPEN_CURRENT_ITEM_FILE = 40459;

// Opens the item's file; false for an item of another kind, or when nothing
// was handed on.
bool OpenItemFile(CNode* node);
// Whether the item is one whose file OpenItemFile opens.
bool HasItemFile(const CNode* node);

}  // namespace quillbox
