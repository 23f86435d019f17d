// Device contexts drawing through Qt's painter. A memory DC
// (CreateCompatibleDC) draws into the bitmap selected into it, a QImage that
// GetPixel and GetDIBits read back, so what code draws can be checked pixel
// by pixel; a window's paint event lends its painter to a DC of its own
// (gdiqt.h). The screen DC (GetDC) draws nothing and answers the screen's
// resolution and colour depth. Text is drawn and measured in real fonts
// (gdiqt.h says how a LOGFONT becomes one).
// What is offered: device-independent bitmaps drawn with StretchDIBits,
// SetDIBitsToDevice and DrawDibDraw (source pixels of 1, 4, 8, 16, 24 or 32
// bits; positive sizes; the nearest source pixel in every stretch mode;
// SRCCOPY only), and bitmaps read back as 24- or 32-bit rows. Beside them:
// blits between DCs with any ternary raster operation, patterns of a solid
// brush, one-pixel lines, focus rectangles, a clip rectangle and a viewport
// origin, text measured through a replaceable text measurer, icons, bitmap
// and icon resources, and Windows metafiles recorded in the published
// record format. One thread at a time per DC; the screen metrics are set
// before anything draws. Making the first DC makes Qt's application object
// (EnsureGuiApplication) unless the program made it. The drawing itself is
// done by platform/gdiqt, loaded with the first call that needs it
// (backend.h): a process that never draws never loads Qt.
#pragma once

#include "platform/wintypes/devmode.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "platform/wintypes/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace gdi {

// Makes Qt's application object (a QApplication) on the calling thread
// when the process has none yet, else looks at the one it has; true when
// it is one that fonts and painters work with. Without $QT_QPA_PLATFORM or
// "-platform" among the arguments, a process without a display ($DISPLAY,
// $WAYLAND_DISPLAY) gets the offscreen platform. The arguments (copied)
// count only for the call that makes the application; a program that shows
// windows calls this from main() before anything draws, so that the
// application lives on the main thread. Any thread; the first call wins.
bool EnsureGuiApplication(int argc = 0, const char* const* argv = nullptr);

}  // namespace gdi

// ---- Device-independent bitmaps -----------------------------------------
// The in-memory layout that packed bitmaps (the clipboard's CF_DIB, the
// pixel rows behind a header) have on Windows: a header, then the colour
// table, then (for BI_BITFIELDS behind a 40-byte header) three masks.

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    // Positive: rows bottom-up; negative: top-down.
    LONG biHeight = 0;
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps the Windows layout");

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFO = BITMAPINFO*;

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;

// The colour table holds colours (the only form offered).
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Raster operations: the high word's low byte is the truth table over
// pattern (0xF0), source (0xCC) and destination (0xAA).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Device contexts and bitmaps ------------------------------------------

struct HDC__;
using HDC = HDC__*;
using HGDIOBJ = void*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;

constexpr int TECHNOLOGY = 2;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// The screen's metrics: 96 dots per inch both ways and 32 bits per pixel
// unless the desktop program (or a test) sets others. Bits per pixel is 24
// or 32; anything else is refused (false).
bool SetScreenMetrics(int dpiX, int dpiY, int bitsPerPixel);
// The screen's size in pixels (HORZRES and VERTRES of the screen DC):
// 1920 x 1080 unless set. Sizes below 1 are refused (false).
bool SetScreenSize(int width, int height);

// A DC of a device with a resolution of its own, drawing into a white page
// of width x height pixels that GetPixel reads: the stand-in of a printer
// DC (TECHNOLOGY answers DT_RASPRINTER). Null for a resolution or size
// below 1 or a page beyond 2^28 pixels. DeleteDC frees it.
HDC CreateDeviceDC(int dpiX, int dpiY, int width, int height);

// A DC on the screen (the window is not looked at); release it with
// ReleaseDC. It draws nothing.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory DC of the given DC's (or the screen's) colour depth and
// resolution. As on
// Windows it holds a 1 x 1 bitmap of its own until another is selected
// (SelectObject answers it); DeleteDC frees it.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A bitmap of the DC's colour depth, all black; null for a size below 1 or
// above 2^28 pixels, or when memory fails.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects a bitmap into a memory DC and returns the one selected before
// (null at first); null when the DC or bitmap is not one, or the bitmap is
// selected into another DC or the DC records a metafile. Pens, brushes and
// fonts are selected into any DC and answer the one of their kind selected
// before (a DC starts with the black pen, the white brush and the system
// font); a region answers SelectClipRgn's result.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap, pen, brush, font or region that no DC holds; FALSE
// otherwise. Stock objects stay (TRUE, as on Windows).
BOOL DeleteObject(HGDIOBJ object);
// LOGPIXELSX and LOGPIXELSY: the screen's for the screen DC and the memory
// DCs made from it, the device's for a device DC and its memory DCs;
// HORZRES and VERTRES: the screen's or the device's size, a memory DC's
// bitmap size; TECHNOLOGY, BITSPIXEL, PLANES.
int GetDeviceCaps(HDC dc, int index);

// The mode is kept and answered; drawing takes the nearest pixel in every
// mode. Returns the previous mode, 0 for a DC that is not one.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// The colour at a point of the selected bitmap; CLR_INVALID outside it.
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Draws the source rectangle of the bitmap, stretched, into the destination
// rectangle. For a bottom-up bitmap ySrc counts rows from its bottom, for a
// top-down one from its top. Pixels outside the bitmap or the DC's bitmap
// are left out. Returns the destination height, or 0 when the header is not
// one of the forms offered, a size is not positive, the usage is not
// DIB_RGB_COLORS or the operation is not SRCCOPY.
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// Draws width x height pixels unstretched. The bits hold the scan lines
// startScan to startScan + scanLines - 1 (counted from the bottom of a
// bottom-up bitmap); the source rectangle starts at (xSrc, ySrc), ySrc
// counted from the bottom as for StretchDIBits. Returns the number of scan
// lines given, 0 on the failures of StretchDIBits.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);

// With bits null and info's biBitCount 0: fills info's header with the
// bitmap's width, height, planes, bit count, BI_RGB and the size of its rows,
// and returns its height. Otherwise writes scan lines startScan on (counted
// from the bottom when biHeight is positive) as rows of info's bit count (24
// or 32, BI_RGB; a 32-bit pixel's fourth byte is 0) and returns their count.
// 0 for anything else, and for a bitmap selected into a DC.
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage);

// ---- Pens, brushes, fonts, text and clipping --------------------------------
// Text is drawn in the Qt font of the selected LOGFONT (gdi::FontOf in
// gdiqt.h) in the text colour; in OPAQUE mode the text's box (its advance
// by the font's height) is first filled with the background colour. Text
// is UTF-8, except in the symbol faces, where bytes are the face's codes.
// The system font (stock SYSTEM_FONT) is "System", a cell of 16 pixels
// with an average width of 7, bold.

struct HPEN__;
using HPEN = HPEN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HRGN__;
using HRGN = HRGN__*;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// ---- Raster operations, lines and the clip -----------------------------------
// Coordinates are logical. A logical point reaches the device as Windows
// maps it: the window origin is taken off, the result scaled by viewport
// extent / window extent along each axis in MM_ANISOTROPIC and
// MM_ISOTROPIC (isotropic as the extents stand: the caller keeps the two
// ratios equal), by 1 in every other mode (one logical unit a pixel; the
// mode is kept and answered), and the viewport origin added. Drawing stays
// inside the DC's bitmap or page and its clip. A metafile DC records the
// coordinates as given and keeps its origins and extents for the picture's
// consumer. GetPixel and SetPixel take device pixels.

constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// The previous mode; 0 for a DC that is not one or a mode outside 1 to 8.
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
// The extents of the scaling modes, kept in every mode; an extent of 0 is
// refused (FALSE), and so is any on a DC that is not one.
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
BOOL GetViewportExtEx(HDC dc, SIZE* extent);
BOOL GetWindowOrgEx(HDC dc, POINT* origin);
BOOL GetWindowExtEx(HDC dc, SIZE* extent);

// The source rectangle of the source DC (a memory DC or a device DC)
// stretched over the destination rectangle, the nearest source pixel for
// each destination pixel, combined by the raster operation with the
// destination brush's colour as the pattern. Sizes must be positive. Into
// a metafile DC the source pixels are recorded as a 24-bit picture.
BOOL StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// The rectangle combined with the DC's brush by a raster operation that
// uses no source (PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS...).
// Negative sizes count leftwards and upwards from the point.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
// A line from the current position up to, not including, the point, in the
// pen's colour; the point becomes the current position.
BOOL LineTo(HDC dc, int x, int y);
// Inverts every other pixel of the rectangle's one-pixel frame, so that
// drawing it twice restores the picture.
BOOL DrawFocusRect(HDC dc, const RECT* rect);
// Sets a pixel to the nearest colour the DC has; TRUE when inside.
BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);

constexpr int ERROR_REGION = 0;

// Narrows the clip to its meet with the rectangle (logical).
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
// The clip (the whole surface without one), in logical coordinates.
int GetClipBox(HDC dc, RECT* rect);

// ---- Escapes -------------------------------------------------------------------

constexpr int GETPHYSPAGESIZE = 12;
constexpr int GETPRINTINGOFFSET = 13;
constexpr int QUERYESCSUPPORT = 8;
constexpr int MFCOMMENT = 15;

// QUERYESCSUPPORT (the 4-byte escape code as input): 1 when the DC
// supports that escape (QUERYESCSUPPORT itself on every DC, MFCOMMENT on a
// metafile DC, GETPHYSPAGESIZE and GETPRINTINGOFFSET on a printer DC),
// else 0. MFCOMMENT on a metafile DC records the bytes and gives 1.
// GETPHYSPAGESIZE and GETPRINTINGOFFSET fill a POINT at output with the
// sheet's size and the printable area's offset from its corner, device
// pixels, and give 1 (0 without an output). Anything else gives 0 (not
// supported).
int Escape(HDC dc, int escape, int inputSize, const void* input, void* output);

// ---- Printers ----------------------------------------------------------------------
// A printer DC draws pages in the printer's pixels: LOGPIXELSX and
// LOGPIXELSY its resolution, HORZRES and VERTRES the printable area (the
// origin at its top left), PHYSICALWIDTH and PHYSICALHEIGHT the sheet and
// PHYSICALOFFSETX and PHYSICALOFFSETY where the printable area starts on
// it; TECHNOLOGY answers DT_RASPRINTER. The device mode decides the sheet
// (dmPaperSize, or dmPaperWidth and dmPaperLength when both are set), the
// orientation and the resolution (dmYResolution, else a positive
// dmPrintQuality, else 600 dots an inch; 72 to 2400). Until the printers
// of the system are reached, every printer DC prints a PDF document of its
// sheets, the whole sheet printable, into the file its DOCINFOA names.
// Drawing reaches the page between StartPage and EndPage only; what is
// measured is measured in the printer's pixels at any time. One thread at a
// time per DC; the drawing engine (and Qt's printing library, which it
// loads with the first printer DC) stays on the thread that made Qt's
// application object.

constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

// The answers of the job calls when they fail.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

// A print job's record: its name (shown by the system and kept in the
// document) and the file its output goes to (null: the printer).
struct DOCINFOA {
    int cbSize = 0;
    const char* lpszDocName = nullptr;
    const char* lpszOutput = nullptr;
    const char* lpszDatatype = nullptr;
    DWORD fwType = 0;
};
using DOCINFO = DOCINFOA;

// A printer DC for the device (the driver and port are kept, not used
// here) set as the device mode says (null: its defaults, a letter sheet
// upright); DeleteDC frees it, abandoning a job it still has. Null when no
// device is named or the drawing engine cannot print.
HDC CreateDCA(const char* driver, const char* device, const char* port, const DEVMODEA* devmode);
// Opens a job: a positive number, or SP_ERROR with GetLastError's code
// (an errno value) when the DC is no printer DC or has a job open
// (EINVAL), no output file is named (ENODEV: there is no printer to send
// it to yet) or the file cannot be made in its folder (that folder's
// error). The document is written beside the file and takes its name only
// at EndDoc, so a job that fails or is abandoned leaves no file, and an
// older file of that name stays until then.
int StartDocA(HDC dc, const DOCINFOA* info);
// A new page of the open job, blank: above 0, or SP_ERROR when no job is
// open, a page is open already or the printer cannot go on.
int StartPage(HDC dc);
// Ends the open page: above 0, or SP_ERROR without one.
int EndPage(HDC dc);
// Ends the job (and its page): the document takes its file's name. Above
// 0, or SP_ERROR (with GetLastError's code) when no job is open, no page
// was printed or the document could not be written; nothing is left then.
int EndDoc(HDC dc);
// Abandons the open job; nothing is left of it. Above 0, SP_ERROR without
// a job.
int AbortDoc(HDC dc);

// ---- Text ----------------------------------------------------------------------
// Texts are UTF-8; counts are bytes and measuring goes by whole characters.
// Widths come from the installed text measurer at the selected font.

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

namespace gdi {

// Where text widths come from: the fonts that drawing uses (QFontMetrics)
// unless a test installs a double with widths of its own. Sizes are pixels.
class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The advance of one character in the font.
    virtual int CharWidth(const LOGFONTA& font, char32_t c) = 0;
    // What the pair adds to (or takes from) the two advances when it stands
    // together (kerning).
    virtual int PairAdjustment(const LOGFONTA& font, char32_t first, char32_t second) = 0;
    virtual void GetMetrics(const LOGFONTA& font, TEXTMETRICA& metrics) = 0;
    // The advance of a run of UTF-8 text without tabs; by default the
    // characters' advances with the pairs' adjustments.
    virtual int TextWidth(const LOGFONTA& font, std::string_view text);
};

// A test double: every character as wide as lfWidth, or 7/16 of the
// font's height (its magnitude; 16 for a height of 0), at least 1; no
// kerning; the ascent is 13/16 of the height.
class CFixedTextMeasurer : public ITextMeasurer {
public:
    int CharWidth(const LOGFONTA& font, char32_t c) override;
    int PairAdjustment(const LOGFONTA& font, char32_t first, char32_t second) override;
    void GetMetrics(const LOGFONTA& font, TEXTMETRICA& metrics) override;
};

// The installed measurer (the fonts' own unless set).
ITextMeasurer& GetTextMeasurer();
// Installs a measurer, which must outlive its use; null restores the
// fonts' own. Not synchronised: set before anything measures.
void SetTextMeasurer(ITextMeasurer* measurer);

// The face and height of the system font and of the icon titles.
LOGFONTA GetSystemFontRecord();
LOGFONTA GetIconTitleFontRecord();

}  // namespace gdi

// Width in the low word and height in the high word; tabs go to the next
// stop: with no stops every 8 average character widths, with one stop
// every that many pixels, with more the stops in order and then steps of
// the last one's distance from the one before it. 0 for a DC that is not
// one.
DWORD GetTabbedTextExtentA(HDC dc, const char* text, int count, int tabCount, const int* tabStops);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// The advances of the characters first to last (code points).
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Null for an index that is not one of the above.
HGDIOBJ GetStockObject(int index);
// Pens are one pixel wide whatever the width; PS_SOLID or PS_NULL.
HPEN CreatePen(int style, int width, COLORREF color);
// A geometric pen (PS_GEOMETRIC, a solid BS_SOLID brush): LineTo draws it
// its width wide with round ends and joins, unsmoothed, so that a stroke's
// pixels are either the pen's colour or untouched. Any other style or
// brush is a cosmetic pen as CreatePen makes it.
constexpr DWORD PS_GEOMETRIC = 0x00010000;
constexpr DWORD PS_ENDCAP_ROUND = 0x00000000;
constexpr DWORD PS_JOIN_ROUND = 0x00000000;
constexpr UINT BS_SOLID = 0;
struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    UINT_PTR lbHatch = 0;
};
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
// A brush of lines in the colour on an 8 x 8 pattern aligned to the DC's
// origin, the gaps in the background colour (OPAQUE) or left as they are
// (TRANSPARENT); PatBlt draws it. Null for a style that is not an HS_ one.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
HBRUSH CreateHatchBrush(int style, COLORREF color);
HFONT CreateFontIndirectA(const LOGFONTA* logfont);
// The logical font of a font; 0 when it is not one, else sizeof(LOGFONTA).
int GetObjectA(HGDIOBJ object, int size, void* buffer);

// Answer the previous value; GDI_ERROR, CLR_INVALID or 0 for a DC that is
// not one.
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// What the DC holds now: CLR_INVALID, 0 or null for a DC that is not one.
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int GetBkMode(HDC dc);
// The font selected into the DC; null when none was.
HFONT GetCurrentFont(HDC dc);

// Writes length bytes of the text (-1: up to its zero) with the reference
// point at (x, y) as the text alignment says.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size);
// The outline (right and bottom exclusive) in the pen, the inside in the
// brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Clips the DC's drawing to a copy of the region; null removes the clipping.
int SelectClipRgn(HDC dc, HRGN region);

// Copies pixels of the source DC's bitmap (SRCCOPY only).
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);

// ---- Rectangles and edges of the window layer --------------------------------------
// Drawn with the calls above, in the system colours (GetSysColor) as they
// are when drawn.

// The rectangle (right and bottom exclusive) in the brush; FALSE for a DC
// or brush that is not one.
BOOL FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame just inside the rectangle in the brush.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// The solid colour, as MFC's CDC::FillSolidRect.
void FillSolidRect(HDC dc, const RECT& rect, COLORREF color);
// A one-pixel frame just inside the rectangle: top and left in one
// colour, bottom and right in the other (MFC's CDC::Draw3dRect).
void Draw3dRect(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight);

constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_ADJUST = 0x2000;
// The edge's outer and inner one-pixel borders on the sides the flags
// name, as the window layer draws them: raised outer light (COLOR_3DLIGHT)
// at the top left and dark shadow (COLOR_3DDKSHADOW) at the bottom right,
// raised inner highlight and shadow, sunken the other way round. BF_MIDDLE
// fills the inside with the face colour; BF_ADJUST leaves the rectangle
// shrunk by the borders drawn. FALSE for a DC that is not one.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_PUSHED = 0x0200;
// A push button's frame and face (DFC_BUTTON, DFCS_BUTTONPUSH): a raised
// edge, sunken with DFCS_PUSHED, over the face colour. FALSE for another
// kind.
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);

constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
// The bitmap at the point: as it is (DSS_NORMAL), or embossed
// (DSS_DISABLED): every pixel that is not white drawn in the highlight
// colour one pixel down and right, then in the shadow colour in place.
// Only DST_BITMAP; the brush and the size are not used (the bitmap's own).
BOOL DrawState(HDC dc, HBRUSH brush, void* unused, LPARAM bitmap, WPARAM unused2, int x, int y, int cx, int cy,
               UINT flags);

// ---- Icons and system metrics --------------------------------------------

// An icon's pixels; the icons of module resources (platform/ui/resources.h)
// add what names them.
struct HICON__ {
    virtual ~HICON__() = default;
    int width = 0;
    int height = 0;
    // Top row first; 0x00BBGGRR.
    std::vector<COLORREF> pixels;
    // Non-zero where the icon leaves the picture under it (the ICONINFO
    // mask); empty when every pixel is drawn.
    std::vector<COLORREF> mask;
};
using HICON = HICON__*;

// The icon size is GetSystemMetrics(SM_CXICON/SM_CYICON), 32 x 32 unless
// the desktop program sets another (1 to 256 pixels a side).
void SetIconMetrics(int width, int height);

// An icon of width x height colours (top row first), which the caller frees
// with DestroyIcon; null for a size below 1 or above 256.
HICON CreateIconFromPixels(int width, int height, const COLORREF* pixels);
// An icon of one of the program's own pictures (a PNG, BMP or icon file's
// bytes, as Qt reads them), scaled smoothly to width x height; the mask
// leaves the pixels whose alpha is below half. Null when the bytes are no
// picture or a size is not 1 to 256.
HICON CreateIconFromPicture(const void* bytes, std::size_t size, int width, int height);
// The desktop's own icon for a system icon number (32512 the application,
// 32513 error, 32514 question, 32515 warning, 32516 information, 32517 the
// system, 32518 the shield), from Qt's style at width x height; null for
// another number or size.
HICON CreateSystemIcon(UINT id, int width, int height);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its own size: the picture under it AND the mask, XOR
// the icon's colours (an icon without a mask covers its square).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Metafiles ----------------------------------------------------------------
// A metafile DC records what is drawn into it, with the state each call
// depends on; playing it repeats the calls, one to one in the target's
// coordinates (the window origin and extent are kept for the picture's
// consumer, not applied). A metafile made from bytes (SetMetaFileBitsEx)
// plays its records: state, pens, brushes, fonts, lines, rectangles,
// pixels, text, clip rectangles, saved states and blits of pictures; other
// records are passed over. Either way the target's selections and state
// are its own again afterwards.

struct ICONINFO {
    BOOL fIcon = TRUE;
    DWORD xHotspot = 0;
    DWORD yHotspot = 0;
    HBITMAP hbmMask = nullptr;
    HBITMAP hbmColor = nullptr;
};

// An icon from copies of the two bitmaps (of one size; the mask black where
// the icon is drawn); null when they are not bitmaps of one size.
HICON CreateIconIndirect(const ICONINFO* info);
// Copies of the icon's bitmaps, which the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);

// ---- Resources -------------------------------------------------------------------
// In place of the bitmaps and icons of a module's resources: a library adds
// its pictures under their ids for the lifetime of a CImageResource.

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
#define MAKEINTRESOURCEA(id) (reinterpret_cast<const char*>(static_cast<std::uintptr_t>(static_cast<WORD>(id))))

class CImageResource {
public:
    enum class Kind { Bitmap, Icon };
    // width x height pixels, top row first (0x00BBGGRR); an icon's mask
    // marks the pixels left transparent (non-zero) and may be empty.
    CImageResource(Kind kind, UINT id, int width, int height, std::vector<COLORREF> pixels,
                   std::vector<BYTE> mask = {});
    ~CImageResource();
    CImageResource(const CImageResource&) = delete;
    CImageResource& operator=(const CImageResource&) = delete;

    Kind m_kind;
    UINT m_nId;
    int m_nWidth;
    int m_nHeight;
    std::vector<COLORREF> m_pixels;
    std::vector<BYTE> m_mask;
};

// A new bitmap (32 bits per pixel) of the resource; null when no bitmap
// resource has the id (given with MAKEINTRESOURCEA). The module is not
// looked at. Icons of these resources come through LoadIconA
// (platform/ui/resources.h), which asks FindImageResourceIcon.
HBITMAP LoadBitmapA(HINSTANCE module, const char* name);
// A new icon of the icon resource of that id; null when there is none.
HICON FindImageResourceIcon(const char* name);

// ---- Windows metafiles -----------------------------------------------------------
// A metafile DC records what is drawn into it as the records of the
// published Windows metafile format (16-bit words, little-endian): the
// 18-byte header (type 1, header size 9 words, version 0x0300, size in
// words, number of objects, largest record, 0), then one record per call
// (size in words, function, parameters in reverse order), then META_EOF.
// Recorded: SetMapMode (META_SETMAPMODE), SetBkMode, SetTextColor, the
// MFCOMMENT escape (META_ESCAPE), fonts (META_CREATEFONTINDIRECT into the
// lowest free object slot, then META_SELECTOBJECT; the objects are not
// deleted before the end, which players allow), TextOutA (META_TEXTOUT,
// the text in the legacy code page, or a symbol face's codes), StretchBlt
// and BitBlt from a memory DC (META_DIBSTRETCHBLT with a 24-bit picture of
// the source rectangle), PatBlt (META_PATBLT), MoveToEx and LineTo.

struct HMETAFILE__;
using HMETAFILE = HMETAFILE__*;

constexpr WORD META_EOF = 0x0000;
constexpr WORD META_SETBKMODE = 0x0102;
constexpr WORD META_SETMAPMODE = 0x0103;
constexpr WORD META_SETTEXTCOLOR = 0x0209;
constexpr WORD META_MOVETO = 0x0214;
constexpr WORD META_LINETO = 0x0213;
constexpr WORD META_SELECTOBJECT = 0x012D;
constexpr WORD META_DELETEOBJECT = 0x01F0;
constexpr WORD META_CREATEFONTINDIRECT = 0x02FB;
constexpr WORD META_TEXTOUT = 0x0521;
constexpr WORD META_ESCAPE = 0x0626;
constexpr WORD META_PATBLT = 0x061D;
constexpr WORD META_DIBBITBLT = 0x0940;
constexpr WORD META_DIBSTRETCHBLT = 0x0B41;
constexpr WORD META_STRETCHDIB = 0x0F43;

// A record as it is enumerated: its size in words, its function and its
// parameter words (rdSize - 3 of them).
struct METARECORD {
    DWORD rdSize;
    WORD rdFunction;
    WORD rdParm[1];
};
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};

// The clipboard's and OLE's form of a metafile picture.
struct METAFILEPICT {
    LONG mm = 0;
    LONG xExt = 0;
    LONG yExt = 0;
    HMETAFILE hMF = nullptr;
};

// Only in memory: file must be null.
HDC CreateMetaFileA(const char* file);
// Ends the recording and frees the DC; null when the DC is not a metafile DC.
HMETAFILE CloseMetaFile(HDC dc);
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
BOOL DeleteMetaFile(HMETAFILE metafile);
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);

using LPMETAFILEPICT = METAFILEPICT*;

constexpr UINT CF_METAFILEPICT = 3;

// The metafile's bytes: with buffer null their count; else up to size
// bytes copied and their count returned.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer);
// A metafile from bytes that hold a header and whole records ending in
// META_EOF, each record's size checked against what remains; null for
// anything else.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bytes);

// The 32-bit number of a live metafile, as 32-bit blocks (the METAFILEPICT
// of the clipboard and of OLE) hold its handle; 0 for a handle that is not
// live. GetMetaFileById answers null for a number that names none.
DWORD GetMetaFileId(HMETAFILE metafile);
HMETAFILE GetMetaFileById(DWORD id);

using MFENUMPROC = BOOL (*)(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);
// Calls the procedure for every record before META_EOF, in order, until it
// returns FALSE; TRUE when all were passed. The table has a slot per
// object of the header (null here: nothing is played).
BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC procedure, LPARAM data);

// ---- DrawDib (Video for Windows) ------------------------------------------

struct HDRAWDIB__;
using HDRAWDIB = HDRAWDIB__*;

HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB drawDib);
// Draws the source rectangle, counted from the top of the picture as it is
// seen, stretched into the destination rectangle. Only BI_RGB bitmaps;
// FALSE for other compressions and on the failures of StretchDIBits.
BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst, const BITMAPINFOHEADER* header,
                 const void* bits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT flags);

// ---- Arithmetic ---------------------------------------------------------------

// number x numerator / denominator, rounded half away from zero; -1 for a
// denominator of 0 or a result beyond 32 bits.
int MulDiv(int number, int numerator, int denominator);

// ---- Formatted text ---------------------------------------------------------------

constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Draws the text (count bytes, -1: up to its zero) into the rectangle in
// the DC's font, a line per CR, LF or CR LF unless DT_SINGLELINE; with
// DT_WORDBREAK lines break at blanks to fit the rectangle's width (a word
// wider than it stands alone on its line). Each line goes left, centred
// (DT_CENTER) or right (DT_RIGHT); lines are the font's height apart. With
// DT_SINGLELINE, DT_BOTTOM puts the line at the rectangle's bottom and
// DT_VCENTER in its middle (else it starts at the top).
// Without DT_NOPREFIX "&&" shows one '&' and a single '&' is left out.
// DT_CALCRECT draws nothing and sets the rectangle's right to its left
// plus the widest line and its bottom to its top plus the lines' height
// (none for an empty text). Returns that height, 0 for a DC that is not one.
int DrawTextA(HDC dc, const char* text, int count, RECT* rect, UINT format);
