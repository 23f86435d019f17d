// The arithmetic of a picture printed across pages: the scale (the size it
// has on the screen at 100 %, fitted into the output area when asked, or a
// target rectangle's) and the sections it is cut into, row by row of pages
// and left to right within a row, each no larger than the output area.
// The image print view and the image window print through it. Pure
// arithmetic; any thread.
#pragma once

#include "platform/wintypes/geometry.h"

#include <vector>

struct CImagePrintScale {
    float x = 1.0f;
    float y = 1.0f;
};

// The scale of a picture of that size printed into the output area: a
// target's size over the picture's; without one the printer's resolution
// over the screen's, times the factor that fits the picture into the
// output keeping its proportions when fitToPage. A picture or output
// without size gives the resolution's ratio alone.
CImagePrintScale GetImagePrintScale(const CSize& picture, const CSize& output, const CSize* target,
                                    const CSize& printerPixelsPerInch, const CSize& screenPixelsPerInch,
                                    bool fitToPage);

// The printed size: the picture's times the scale, truncated.
CSize GetPrintedImageSize(const CSize& picture, const CImagePrintScale& scale);

struct CImagePrintSection {
    // The pixels, rows counted from the top of the picture as it is seen.
    CRect source;
    // Its size on paper, drawn at the output area's top-left corner.
    CSize printed;
    // The section starts a new page (every one after the first).
    bool bNewPage = false;
};

// The sections in print order; none for an empty picture or output. Every
// section holds at least one pixel, so the cut always ends.
std::vector<CImagePrintSection> GetImagePrintSections(const CSize& picture, const CSize& output,
                                                      const CImagePrintScale& scale);
