// Device contexts without a display. A memory DC (CreateCompatibleDC) draws
// into the bitmap selected into it, a raster of its own that GetPixel and
// GetDIBits read back, so what code draws can be checked pixel by pixel; the
// desktop program later puts a painter behind the same calls. The screen DC
// (GetDC) draws nothing and answers the screen's resolution and colour depth.
// What is offered: device-independent bitmaps drawn with StretchDIBits,
// SetDIBitsToDevice and DrawDibDraw (source pixels of 1, 4, 8, 16, 24 or 32
// bits; positive sizes; the nearest source pixel in every stretch mode;
// SRCCOPY only), and bitmaps read back as 24- or 32-bit rows. One thread at
// a time per DC; the screen metrics are set before anything draws.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "platform/wintypes/wintypes.h"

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

constexpr DWORD SRCCOPY = 0x00CC0020;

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

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// The screen's metrics: 96 dots per inch both ways and 32 bits per pixel
// unless the desktop program (or a test) sets others. Bits per pixel is 24
// or 32; anything else is refused (false).
bool SetScreenMetrics(int dpiX, int dpiY, int bitsPerPixel);

// A DC on the screen (the window is not looked at); release it with
// ReleaseDC. It draws nothing.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory DC of the given DC's (or the screen's) colour depth. As on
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
// Text is drawn without a font engine: every character takes a cell of the
// font's height and average width; a visible character inks the cell's inner
// rectangle (columns 1 to width - 2, rows 1 to ascent - 1) in the text
// colour, a space inks nothing, and in OPAQUE mode the whole cell is first
// filled with the background colour. Text is UTF-8; widths count characters.
// The system font is 16 pixels high and 7 wide, ascent 13; a created font is
// |lfHeight| high (16 for 0), lfWidth (or 7/16 of its height, at least 1)
// wide, with an ascent of 13/16 of its height.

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

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// Null for an index that is not one of the above.
HGDIOBJ GetStockObject(int index);
// Pens are one pixel wide whatever the width; PS_SOLID or PS_NULL.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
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

// ---- Icons and system metrics --------------------------------------------

struct HICON__;
using HICON = HICON__*;

// The icon size is GetSystemMetrics(SM_CXICON/SM_CYICON), 32 x 32 unless
// the desktop program sets another (1 to 256 pixels a side).
void SetIconMetrics(int width, int height);

// An icon of width x height colours (top row first), which the caller frees
// with DestroyIcon; null for a size below 1 or above 256.
HICON CreateIconFromPixels(int width, int height, const COLORREF* pixels);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its own size.
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

// ---- Metafiles ----------------------------------------------------------------
// A metafile DC records what is drawn into it, with the state each call
// depends on; playing it repeats the calls, one to one in the target's
// coordinates (the window origin and extent are kept for the picture's
// consumer, not applied).

struct HMETAFILE__;
using HMETAFILE = HMETAFILE__*;

constexpr LONG MM_TEXT = 1;
constexpr LONG MM_ANISOTROPIC = 8;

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
