// Font records and the desktop: comparing and normalising LOGFONTA values,
// asking whether a font family has TrueType outlines (through fontconfig),
// and the task bar's edge. Any thread but GetTaskBarPosition's.
#pragma once

#include "platform/wintypes/logfont.h"

#include <string>

// Equal when the numeric fields and the face names (up to their zero) are
// equal byte by byte; bytes behind a face name's zero do not count.
bool operator==(const LOGFONTA& a, const LOGFONTA& b);

// Sets the output precision, clip precision and quality to 0, the defaults.
void SetPrecisionAndQualityInLOGFONT(LOGFONTA& font);

// Non-zero when the installed fonts of the family (matched as fontconfig
// matches family names) all have TrueType outlines (TrueType or OpenType);
// 0 when one has not or there is none.
int IsTrueType(std::string faceName);

// The screen edge that holds the task bar.
enum eTaskBarPosition {
    tbpBottom = 0,
    tbpTop = 1,
    tbpRight = 2,
    tbpLeft = 3,
};

// The edge of the primary screen that its work area (the screen less the
// desktop's bars) falls short of; tbpBottom when it is the whole screen.
// User-interface thread.
eTaskBarPosition GetTaskBarPosition();
