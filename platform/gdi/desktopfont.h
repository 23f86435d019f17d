// The desktop's general font as a font record, for what draws in it by
// default rather than in a face of its own.
#pragma once

#include "platform/wintypes/logfont.h"

namespace gdi {

// The face and size menus and lists show, at the screen's resolution;
// without the drawing engine, the icon titles' font.
LOGFONTA DesktopFontRecord();

}  // namespace gdi
