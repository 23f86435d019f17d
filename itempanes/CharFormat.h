// The records of the font boxes' notifications: a notification header
// followed by a rich-edit character format. The font name and size boxes
// ask for the caret's format with kGetCharFormat and apply one with
// kSetCharFormat; the item windows hand both to their editor wrapper.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

struct CHARFORMATA {
    UINT cbSize = sizeof(CHARFORMATA);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0;   // twips
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    BYTE bCharSet = 0;
    BYTE bPitchAndFamily = 0;
    char szFaceName[LF_FACESIZE] = {};
};
using CHARFORMAT = CHARFORMATA;

// What the font boxes send: the header, then the format.
struct NMCHARFORMAT {
    NMHDR hdr;
    CHARFORMAT cf;
};

constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_CHARSET = 0x08000000;

namespace charformat {
constexpr UINT kSetCharFormat = 0x1000;
constexpr UINT kGetCharFormat = 0x1001;
}  // namespace charformat
