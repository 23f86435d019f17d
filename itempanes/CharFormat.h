// The records of the font boxes' notifications: a notification header
// followed by a rich-edit character format. The font name and size boxes
// ask for the caret's format with kGetCharFormat and apply one with
// kSetCharFormat; the item windows hand both to their editor wrapper.
#pragma once

#include "platform/richedit/richedit.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

// What the font boxes send: the header, then the format.
struct NMCHARFORMAT {
    NMHDR hdr;
    CHARFORMAT cf;
};

namespace charformat {
constexpr UINT kSetCharFormat = 0x1000;
constexpr UINT kGetCharFormat = 0x1001;
}  // namespace charformat
