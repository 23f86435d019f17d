// The program's table of named colours as the Selector reads it, and the 16
// colours that caption colours are numbered by: widgetkit's colour table
// and named entries (widgetkit/OurColors.h). An entry's number 0 to 15
// names a table colour, 16 the entry's system colour, which follows the
// desktop's palette as it changes. User-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"
#include "widgetkit/OurColors.h"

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

using CSchemeEntry = CNamedColorEntry;

// Entry 0 to 30; null for another number.
const CSchemeEntry* GetSchemeEntry(int nEntry);
// The colour of the entry: its table colour, or its system colour for 16;
// black for a number that is no entry.
COLORREF GetSchemeColor(int nEntry);
// Table colour 0 to 15, else black.
COLORREF GetStandardColor(int nIndex);
const char* GetStandardColorName(int nIndex);
// The standard colour nearest by the sum of the channels' differences (the
// first of equal distances).
int NearestStandardColor(COLORREF color);

}  // namespace selectorcolors
