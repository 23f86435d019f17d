// What lays a text out and paints it on paper (TerPrintPage): the widths of
// the fonts it is drawn in, and a painter of laid-out lines onto a DC. The
// editor's Qt face (platform/terqt) installs its own when it loads, so that
// a process that prints shows text as its views show it; a process without
// it (one that never draws) has none, and printing fails there. The
// painter is used on the user-interface thread only.
#pragma once

#include "platform/ter/terlayout.h"

#include <cstddef>

struct HDC__;
using HDC = HDC__*;

namespace ter {

// Where laid-out lines land on a DC: the layout's point (0, nTop) at the
// DC's logical point (nLeft, nTopY), nScaleX and nScaleY logical units of
// the DC to a twip.
struct SPaperPlace {
    HDC hDC = nullptr;
    int nLeft = 0;
    int nTopY = 0;
    int nTop = 0;
    double dScaleX = 1.0 / 15;
    double dScaleY = 1.0 / 15;
};

class IPaperPainter {
public:
    virtual ~IPaperPainter() = default;
    // The widths on paper, when no view gave the editor its own, for text
    // whose hidden part is shown or not.
    virtual ITextMeasurer& GetPaperMeasurer(bool bShowHidden) = 0;
    // Paints the layout lines first to end (end excluded), hidden text as
    // the editor shows it; false when the DC cannot be drawn on now.
    virtual bool PaintLines(const CDocument& doc, const CLayout& layout, std::size_t first, std::size_t end,
                            const SPaperPlace& place, bool bShowHidden) = 0;
};

// The painter installed, null when there is none; installing null removes
// it. The painter must outlive its use.
IPaperPainter* GetPaperPainter();
void SetPaperPainter(IPaperPainter* painter);

}  // namespace ter
