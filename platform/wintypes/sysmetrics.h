// The few system metrics the model needs: the system colours of item
// backgrounds and the dialog base units in which window geometry is
// stored. Headless values that match the classic desktop scheme; the
// desktop program may install its own. Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_BTNFACE = 15;

// The colour of a system colour index; 0 for an index it does not know.
COLORREF GetSysColor(int index);

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// The size of icons (32 x 32 pixels); 0 for an index it does not know.
int GetSystemMetrics(int index);

// The dialog base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

// Replaces the dialog base units (the desktop program, tests). Not
// synchronised: set before the model runs.
void SetDialogBaseUnits(WORD width, WORD height);
