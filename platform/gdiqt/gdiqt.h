// The drawing engine behind platform/gdi, on Qt: what it shows of itself to
// the code that shows windows (platform/uiqt, the desktop program) and to
// tests that look at what Qt draws. Everything else reaches it through
// gdi.h. It names Qt's classes without including them: whoever includes
// this header links this library and Qt 6 and includes the Qt headers of
// the types it uses.
//
// The paint hook: a widget's paint event lends its painter to a DC, and the
// window's handlers draw through the DC as they would on Windows:
//
//     void CPeer::paintEvent(QPaintEvent* event)
//     {
//         QPainter painter(this);
//         const QRect r = event->rect();
//         HDC dc = gdi::CreatePainterDC(&painter, RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
//         ... the window's WM_PAINT handler draws on dc ...
//         DeleteDC(dc);
//     }
#pragma once

#include "platform/gdi/gdi.h"

#include <functional>
#include <string_view>

// What this library shows to others; the rest of it is its own.
#define QBX_GDIQT_API __attribute__((visibility("default")))

class QFont;
class QImage;
class QPainter;
class QString;

namespace gdi {

// A DC that draws with the painter: every drawing call paints through it at
// once, in the painter's coordinates (the device's pixels; the DC's
// viewport origin and clip come on top), and leaves the painter as it was
// (each call saves and restores it). update is the rectangle to be painted
// (right and bottom exclusive): drawing stays inside it and GetClipBox
// answers it. HORZRES and VERTRES answer the device's size, LOGPIXELSX and
// LOGPIXELSY its resolution, TECHNOLOGY DT_RASPRINTER for a printer or PDF
// device. Pixels are not read back (GetPixel answers CLR_INVALID; the DC is
// no source of BitBlt). The painter must stay active until DeleteDC frees
// the DC, which does not end it. Null for a null or inactive painter. The
// thread of the painter only.
QBX_GDIQT_API HDC CreatePainterDC(QPainter* painter, const RECT& update);

// Lends a painter that paints onto the DC as its own drawing calls do: in
// the DC's logical coordinates (its origins and extents), clipped to what
// the DC may draw into now; the painter is saved before and restored after
// paint. False, and paint not called, for a DC that cannot be drawn on now
// (the screen DC, a metafile DC, a printer between pages, an empty clip).
// The DC's thread only.
QBX_GDIQT_API bool PaintOnDC(HDC dc, const std::function<void(QPainter&)>& paint);

// The Qt font that a LOGFONT draws and measures with: the face as
// fontconfig matches it (Arial becomes Liberation Sans where that is
// installed), a negative height as the character height in pixels, a
// positive one as the cell height (ascent and descent), 0 as a cell of 16
// pixels; the average width (lfWidth) as a stretch, the weight, italic,
// underline, strike-out and antialiasing as the record asks. The dialog
// faces are the desktop's font (see ReadDesktopFont).
QBX_GDIQT_API QFont FontOf(const LOGFONTA& font);
// The text as the font shows it: UTF-8 text as it stands; in the symbol
// faces (Symbol, Wingdings, or the symbol character set) each byte, or
// character below U+0100, is a code of the face and becomes its Unicode
// mark (Symbol 0xB7 is U+2022, Wingdings 0xFC U+2714); a code without a
// common mark becomes U+F000 + code, where symbol faces keep their glyphs.
QBX_GDIQT_API QString TextOf(const LOGFONTA& font, std::string_view text);

// Copies of a bitmap's pixels (opaque) and of an icon's, transparent where
// its mask leaves the picture under it.
QBX_GDIQT_API QImage ImageOfBitmap(HBITMAP bitmap);
QBX_GDIQT_API QImage ImageOfIcon(HICON icon);

// Reads the screen's size and resolution, the system colours and the icon
// size from Qt (QScreen, QPalette, the style) into the tables that
// GetDeviceCaps, GetSysColor and GetSystemMetrics answer from. The
// application does it once when EnsureGuiApplication makes or finds it;
// call it again when the screen or the palette changes.
QBX_GDIQT_API void ReadDesktopMetrics();
// Reads the desktop's general font (QGuiApplication::font()), which the
// dialog faces (MS Shell Dlg, MS Shell Dlg 2, MS Sans Serif) are drawn in
// from then on, their size grown as the desktop's is to 8 points. Done when
// the application is found and when the application's font changes; a
// watcher of that change that runs before may call it first.
QBX_GDIQT_API void ReadDesktopFont();

}  // namespace gdi
