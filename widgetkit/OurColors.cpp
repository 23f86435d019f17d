/*
 * Holds one process-wide colour table and a list of the windows drawn from it, and resolves the
 * named entries through that table or the system colours. SetOurColor writes the table first and
 * then repaints the listed windows, so their painting already reads the new value. A named entry
 * stores a colour number, not a colour, and GetNamedColor looks it up at each call, so a table
 * change shows through the names that point to it.
 */
#include "widgetkit/OurColors.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

std::array<COLORREF, kStandardColorCount> StandardTable()
{
    std::array<COLORREF, kStandardColorCount> table{};
    for (int i = 0; i < kStandardColorCount; ++i)
        table[static_cast<std::size_t>(i)] = GetStandardColor(i);
    return table;
}

std::array<COLORREF, kStandardColorCount>& Table()
{
    // Built on the first call, after which the same array is handed out by reference, so writes
    // through it last until ResetOurColors assigns over them.
    static std::array<COLORREF, kStandardColorCount> table = StandardTable();
    return table;
}

std::vector<HWND>& TableWindows()
{
    static std::vector<HWND> windows;
    return windows;
}

// Looked up by position, so the rows must stay in the order of NamedColor: row 6, "Selector Size
// Bar", answers NC_SELECTOR_SIZE_BAR. A new name needs its row and its enumerator at the same
// place; a missing last row would still compile, as an entry with a null name.
const CNamedColorEntry g_named[NC_COUNT] = {
    {"Selector Background", 16, 16, COLOR_BTNFACE, 1},
    {"Selector Text", 16, 16, COLOR_BTNTEXT, 1},
    {"Selector Highlight", 16, 16, COLOR_HIGHLIGHT, 1},
    {"Selector Highlight Text", 16, 16, COLOR_HIGHLIGHTTEXT, 1},
    {"Selector Filtered Items", 16, 16, COLOR_GRAYTEXT, 1},
    {"Selector Closed File", 16, 16, COLOR_GRAYTEXT, 1},
    {"Selector Size Bar", 9, 9, COLOR_HIGHLIGHT, 1},
    {"Selector Size Bar Background", 7, 7, COLOR_BTNFACE, 1},
    {"Search Map Boxes", 9, 9, COLOR_HIGHLIGHT, 1},
    {"Search Map Boxes Not Found", 0, 0, COLOR_BTNFACE, 1},
    {"Folder Empty Background", 16, 16, COLOR_BTNFACE, 1},
    {"Folder Empty Text", 16, 16, COLOR_BTNTEXT, 1},
    {"Folder Active Background", 9, 9, COLOR_HIGHLIGHT, 1},
    {"Folder Active Text", 16, 16, COLOR_HIGHLIGHTTEXT, 1},
    {"Calendar Background", 16, 16, COLOR_WINDOW, 1},
    {"Calendar Monthly Text", 16, 16, COLOR_WINDOWTEXT, 1},
    {"Calendar Daily Text", 16, 16, COLOR_GRAYTEXT, 1},
    {"Calendar Highlight", 16, 16, COLOR_HIGHLIGHT, 1},
    {"Calendar Highlight Text", 16, 16, COLOR_HIGHLIGHTTEXT, 1},
    {"Calendar Inactive Highlight", 16, 16, COLOR_INACTIVECAPTION, 1},
    {"Calendar Inactive Highlight Text", 16, 16, COLOR_INACTIVECAPTIONTEXT, 1},
    {"Calendar Button Background", 16, 16, COLOR_BTNFACE, 1},
    {"Calendar Button Outline", 16, 16, COLOR_BTNSHADOW, 1},
    {"Calendar Hot Button", 16, 16, COLOR_HIGHLIGHT, 0},
    {"Calendar Tickler Background", 16, 16, COLOR_WINDOW, 1},
    {"Calendar Holiday", 1, 1, COLOR_HIGHLIGHTTEXT, 1},
    {"Calendar Default Task Color", 16, 16, COLOR_WINDOWTEXT, 1},
    {"Calendar Text Disabled", 16, 16, COLOR_GRAYTEXT, 1},
    {"Markup Mode Deleted Text", 8, 8, COLOR_GRAYTEXT, 1},
    {"Markup Mode Inserted Text", 9, 9, COLOR_HIGHLIGHT, 1},
    {"Hypertext Links", 16, 16, COLOR_WINDOWTEXT, 1},
};

}  // namespace

COLORREF GetOurColor(int index, COLORREF defaultColor)
{
    if (index < 0 || index >= kStandardColorCount) {
        // 16 and 17 are the caller's to resolve; anything else is a fault
        // upstream, drawn in the default colour rather than at random.
        if (index != OC_DEFAULT && index != OC_ANY)
            _brtrace_("GetOurColor: colour number %d is outside the table\n", index);
        return defaultColor;
    }
    return Table()[static_cast<std::size_t>(index)];
}

const char* GetOurColorName(int index)
{
    return GetStandardColorName(index);
}

void SetOurColor(int index, COLORREF color)
{
    if (index < 0 || index >= kStandardColorCount) {
        _brtrace_("SetOurColor: colour number %d is outside the table\n", index);
        return;
    }
    // The mask keeps the 24 bits that hold blue, green and red: 0xFF123456 is stored as
    // 0x00123456.
    Table()[static_cast<std::size_t>(index)] = color & 0x00FFFFFF;
    // A copy: a window repainted at once may add or remove windows.
    const std::vector<HWND> windows = TableWindows();
    for (HWND window : windows) {
        // A handle in the copy that no longer has a window object gives null here and is passed
        // over.
        if (CWnd* wnd = CWnd::FromHandlePermanent(window)) {
            wnd->Invalidate(TRUE);
            wnd->UpdateWindow();
        }
    }
}

void ResetOurColors()
{
    // Only the values change: the registered windows stay listed, and none is repainted from here.
    Table() = StandardTable();
}

void AddColorTableWindow(HWND window)
{
    std::vector<HWND>& windows = TableWindows();
    // Null and repeated handles are dropped, so a window is repainted once per change and one
    // removal is enough.
    if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
        windows.push_back(window);
}

void RemoveColorTableWindow(HWND window)
{
    std::vector<HWND>& windows = TableWindows();
    // A handle that was not added leaves the list as it is.
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

const CNamedColorEntry* GetNamedColorEntry(int entry)
{
    return entry >= 0 && entry < NC_COUNT ? &g_named[entry] : nullptr;
}

COLORREF GetNamedColor(int entry)
{
    const CNamedColorEntry* named = GetNamedColorEntry(entry);
    if (!named) {
        _brtrace_("GetNamedColor: no named colour %d\n", entry);
        return 0;
    }
    if (named->nCurrent < 0)
        return 0;
    // With the rows above, "Selector Background" (16) takes the system's COLOR_BTNFACE, while
    // "Calendar Holiday" (1) takes table entry 1.
    if (named->nCurrent >= kStandardColorCount)
        return GetSysColor(named->nSysColor);
    return GetOurColor(named->nCurrent);
}
