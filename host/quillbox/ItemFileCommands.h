// The desktop program's commands on the file of the current item: opening an
// attachment's or a file link's file through the item, which hands it to the
// opener seam and runs no program, script or desktop entry unless the user
// confirms; and opening the stored source of a received message, which is
// never a program. User-interface thread only.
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

// The Selector's "Open Message Source" of a received e-mail.
constexpr UINT ID_OPEN_MESSAGE_SOURCE = 43207;
// Whether the item is a received message whose stored .eml file exists.
bool HasMessageSource(const CNode* node);
// Hands the message's stored .eml file to the opener; a file that would run
// something when opened (a program, a script, a desktop entry) is refused
// and the user told. False when nothing was handed on.
bool OpenMessageSource(CNode* node);

// A web page's "Open in External Browser": its address (trimmed) to the
// user's browser through the opener's safe form, when it is an http or
// https address. False when nothing was handed on.
constexpr UINT ID_OPEN_IN_EXTERNAL_BROWSER = 117;
bool HasWebAddress(CNode* node);
bool OpenInExternalBrowser(CNode* node);

}  // namespace quillbox
