// The program's table of named colours as the Selector reads it, and the 16
// standard colours that caption colours are numbered by. A table value 0 to
// 15 names a standard colour, 16 the entry's system colour, which follows
// the desktop's palette as it changes. Any thread; constants only.
#pragma once

#include "platform/wintypes/wintypes.h"

namespace selectorcolors {

enum Entry {
    kBackground = 0,
    kText = 1,
    kHighlight = 2,
    kHighlightText = 3,
    kFilteredItems = 4,
    kClosedFile = 5,
    kSizeBar = 6,
    kSizeBarBackground = 7,
    kEntryCount = 31,
};

struct CSchemeEntry {
    const char* name;
    int nDefault;
    int nSysColor;
    int nFlag;
};

// Entry 0 to 30; null for another number.
const CSchemeEntry* GetSchemeEntry(int nEntry);
// The colour of the entry: its standard colour, or its system colour for
// 16; black for a number that is no entry.
COLORREF GetSchemeColor(int nEntry);
// Standard colour 0 to 15, else black.
COLORREF GetStandardColor(int nIndex);
const char* GetStandardColorName(int nIndex);
// The standard colour nearest by the sum of the channels' differences (the
// first of equal distances); -1 when none is nearer than 1000.
int NearestStandardColor(COLORREF color);

}  // namespace selectorcolors
