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

// The dialog base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

// Replaces the dialog base units (the desktop program, tests). Not
// synchronised: set before the model runs.
void SetDialogBaseUnits(WORD width, WORD height);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;

// The screen's size, the frame sizes of dialog windows and the icon size in
// pixels: 1920 x 1080, a caption of 22, dialog frames of 3 and icons of 32 x
// 32 unless set; 0 for an index it does not know.
int GetSystemMetrics(int index);
// Replaces one of the metrics above (the desktop program, tests); false for
// an index it does not know. Not synchronised, as SetDialogBaseUnits.
bool SetSystemMetrics(int index, int value);
