/*
 * Forwards the Selector's colour lookups to widgetkit's colour table and answers black for numbers
 * outside it.
 */
#include "selector/SelectorColors.h"

namespace selectorcolors {

const CSchemeEntry* GetSchemeEntry(int nEntry)
{
    return GetNamedColorEntry(nEntry);
}

COLORREF GetSchemeColor(int nEntry)
{
    return GetSchemeEntry(nEntry) ? GetNamedColor(nEntry) : 0;
}

COLORREF GetStandardColor(int nIndex)
{
    // Index 15 is the last to reach the table; -1 and 16 both give 0, which is black.
    return nIndex >= 0 && nIndex < kStandardColorCount ? GetOurColor(nIndex) : 0;
}

const char* GetStandardColorName(int nIndex)
{
    return GetOurColorName(nIndex);
}

int NearestStandardColor(COLORREF color)
{
    return FindNearestStandardColor(color);
}

}  // namespace selectorcolors
