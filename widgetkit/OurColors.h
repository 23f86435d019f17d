// The colours the shared controls draw with. The colour table: sixteen
// colours numbered 0 to 15 (OURCOLOR), starting as plaintools' standard
// colours at every start of the program; a palette whose editing is on
// replaces an entry for the whole process, and every window that draws from
// the table (AddColorTableWindow) is repainted then. The named colour
// entries: a fixed list of what the controls draw ("Selector Highlight",
// "Calendar Button Outline" ...), each the table's colour at its current
// number, or the desktop's system colour (GetSysColor, which follows Qt's
// palette) for 16 and above. User-interface thread only; nothing is locked.
#pragma once

#include "plaintools/ColorUtils.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

// The entry of the colour table, 0 to 15. Another number traces and gives
// the default colour passed (a control's own choice for 16 and up).
COLORREF GetOurColor(int index, COLORREF defaultColor = 0);
// The table's colour names ("Black" ... "White"); "" for another number.
const char* GetOurColorName(int index);
// Replaces an entry (0 to 15; another number is refused with a trace) and
// repaints the windows that draw from the table.
void SetOurColor(int index, COLORREF color);
// Puts every entry back to its standard colour (tests, a new start).
void ResetOurColors();

// Windows that draw from the table; each removes itself before it goes.
void AddColorTableWindow(HWND window);
void RemoveColorTableWindow(HWND window);

// The named colour entries, in their fixed order.
enum NamedColor {
    NC_SELECTOR_BACKGROUND = 0,
    NC_SELECTOR_TEXT,
    NC_SELECTOR_HIGHLIGHT,
    NC_SELECTOR_HIGHLIGHT_TEXT,
    NC_SELECTOR_FILTERED_ITEMS,
    NC_SELECTOR_CLOSED_FILE,
    NC_SELECTOR_SIZE_BAR,
    NC_SELECTOR_SIZE_BAR_BACKGROUND,
    NC_SEARCH_MAP_BOXES,
    NC_SEARCH_MAP_BOXES_NOT_FOUND,
    NC_FOLDER_EMPTY_BACKGROUND,
    NC_FOLDER_EMPTY_TEXT,
    NC_FOLDER_ACTIVE_BACKGROUND,
    NC_FOLDER_ACTIVE_TEXT,
    NC_CALENDAR_BACKGROUND,
    NC_CALENDAR_MONTHLY_TEXT,
    NC_CALENDAR_DAILY_TEXT,
    NC_CALENDAR_HIGHLIGHT,
    NC_CALENDAR_HIGHLIGHT_TEXT,
    NC_CALENDAR_INACTIVE_HIGHLIGHT,
    NC_CALENDAR_INACTIVE_HIGHLIGHT_TEXT,
    NC_CALENDAR_BUTTON_BACKGROUND,
    NC_CALENDAR_BUTTON_OUTLINE,
    NC_CALENDAR_HOT_BUTTON,
    NC_CALENDAR_TICKLER_BACKGROUND,
    NC_CALENDAR_HOLIDAY,
    NC_CALENDAR_DEFAULT_TASK_COLOR,
    NC_CALENDAR_TEXT_DISABLED,
    NC_MARKUP_MODE_DELETED_TEXT,
    NC_MARKUP_MODE_INSERTED_TEXT,
    NC_HYPERTEXT_LINKS,
    NC_COUNT,
};

struct CNamedColorEntry {
    const char* name;
    int nDefault;     // OURCOLOR
    int nCurrent;     // OURCOLOR; the default at start, changed by nothing here
    int nSysColor;    // a COLOR_... number
    int nFlag;        // 1 but for "Calendar Hot Button"; nothing reads it
};

// The entry 0 to NC_COUNT - 1; null for another number.
const CNamedColorEntry* GetNamedColorEntry(int entry);
// The colour of the entry: the table's at its current number 0 to 15, its
// system colour at 16 and above, black below 0. Another entry number traces
// and gives black.
COLORREF GetNamedColor(int entry);
