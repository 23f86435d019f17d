// The system metrics: the system colours, the dialog base units in which
// window geometry is stored, the screen's size and the sizes of frames,
// captions and icons. Headless values that match the classic desktop
// scheme until the desktop's own are installed (platform/gdi reads them
// from Qt when it makes the application object). Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_DESKTOP = COLOR_BACKGROUND;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// The colour of a system colour index (0 to 30); 0 for an index it does
// not know.
COLORREF GetSysColor(int index);
// Replaces count system colours (the desktop program, tests); indices it
// does not know are passed over. False for a negative count or null
// arrays. Not synchronised, as SetDialogBaseUnits.
bool SetSysColors(int count, const int* indices, const COLORREF* colors);

// The dialog base units: width in the low word, height in the high word.
LONG GetDialogBaseUnits();

// Replaces the dialog base units (the desktop program, tests). Not
// synchronised: set before the model runs.
void SetDialogBaseUnits(WORD width, WORD height);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

// The screen's size, the frame sizes of dialog windows, the width of a
// vertical scroll bar and of a horizontal one's thumb, and the icon size in
// pixels: 1920 x 1080, a caption of 22, dialog frames of 3, a scroll bar of
// 17, a thumb of 17, icons of 32 x 32 and small icons of 16 x 16 unless set; 0 for an index it does
// not know.
int GetSystemMetrics(int index);
// Replaces one of the metrics above (the desktop program, tests); false for
// an index it does not know. Not synchronised, as SetDialogBaseUnits.
bool SetSystemMetrics(int index, int value);
