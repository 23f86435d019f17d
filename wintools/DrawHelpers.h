// Drawing on MFC device contexts: units and the scaling from one device to
// another (screen to printer), default screen fonts and the font dialog,
// printer escapes, the document record of a print job and the clip,
// bitmaps and their recolouring to the system colours, the animated focus
// rectangle, insertion arrows, and the icon-and-name picture of a file as a
// metafile. Drawing: the thread that owns the DC; dGetFont and
// AnimateRects: the user-interface thread.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/storage/storage.h"
#include "platform/ui/window.h"
#include "platform/wintypes/geometry.h"
#include "platform/wintypes/logfont.h"

// ---- Units and scaling --------------------------------------------------------

// The screen's vertical resolution, logical pixels per inch.
int ScreenPixelsPerInchY();
// A font height in screen pixels, negative as a LOGFONT wants it.
int Pts2PixY(int points);
int PixY2Pts(int pixels);
// axis 1: y (LOGPIXELSY), else x. 0 for a null DC.
int PixelsToTwips(CDC* dc, int pixels, int axis);
int TwipsToPixels(CDC* dc, int twips, int axis);
void RecalculateSize(CSize& size, int num, int den);
void RecalculateRect(CRect& rect, int num, int den);
// From one device's resolution to the other's, read from the attribute DCs.
void ScaleSize(CSize& size, CDC* from, CDC* to);
void ScaleRect(CRect& rect, CDC* from, CDC* to);
void ScaleLogFont(LOGFONTA& font, CDC* from, CDC* to);
// The rectangle on the screen of a print preview (unchanged for other DCs).
CRect PrinterDPtoScreenDP_IfPreviewDC(CDC* dc, const CRect& rect);

// ---- Fonts ----------------------------------------------------------------------

void InitDefaultScreenFont(LOGFONTA& font, const char* faceName, int pointSize, int pixelsPerInch);
// DEFAULT_CHARSET and no pitch or family; with takeFromInstalled the pitch
// and family of the first installed face of that name.
void SetPitchAndCharsetInLOGFONT(LOGFONTA& font, bool takeFromInstalled);
// The font dialog; true on OK with the font and colour chosen.
bool dGetFont(LOGFONTA& font, COLORREF& color, DWORD flags);
// On OK the font object is made again from the chosen font.
bool dGetFont(CFont& font, COLORREF& color, DWORD flags);

// ---- Printing -------------------------------------------------------------------

// Whether the DC's device supports the escape; the device's answer goes to
// answer when given.
bool DevQueryEscSupport(CDC* dc, int escape, int* answer = nullptr);
// The record of a print job; a name of MAX_PATH characters or more is
// refused (a null name). The name must outlive the record.
void SetDocInfo(DOCINFOA& docInfo, const char* documentName);
// The rectangle becomes the whole clip.
void SelectClipRect(CDC* dc, const CRect& rect);

// ---- Bitmaps ----------------------------------------------------------------------

// cx or cy of -1: the bitmap's own width or height. The size drawn; (0, 0)
// when the resource does not load or the blit fails.
CSize DrawBitmap(CDC* dc, UINT bitmapId, int x, int y, DWORD rop, int cx = -1, int cy = -1);
CSize DrawBitmap(CDC* dc, CBitmap& bitmap, int x, int y, DWORD rop, int cx = -1, int cy = -1);
// Black to the contrast colour of color, white and mid grey to color,
// light grey to the button face.
void ConvertBitmapToSystemColors(CBitmap& bitmap, COLORREF color);
void ConvertTextBitmapToSystemColors(CBitmap& bitmap, COLORREF fromColor, COLORREF basisColor);
// White for colours whose green is below 192, else black.
COLORREF GetContrastColor(COLORREF color);

// ---- Animation and arrows ----------------------------------------------------------

// Six focus rectangles from one rectangle to the other, repeated; stops at
// once when a key or left button waits for the focus window.
void AnimateRects(CDC* dc, const CRect& from, const CRect& to, int repetitions);

constexpr UINT DA_HALF_HEAD = 1;
constexpr UINT DA_INVERT = 2;
constexpr UINT DA_NO_SHAFT = 4;

// A horizontal or vertical arrow with its head at to. width: the head's
// half width; line: the shaft's thickness (0: none beside the head's band).
void DrawArrow(CDC* dc, CPoint from, CPoint to, UINT flags, int width, int line);

// ---- Metafiles ---------------------------------------------------------------------

// The file's icon above its name, as a metafile the caller deletes; size
// receives its size in pixels. Null for a null path or window.
HMETAFILE CreateMetafileOfFile(const char* path, CWnd* window, CSize& size);
// A movable block of 16 bytes: mapping mode MM_TEXT, the two extents and the
// metafile handle (as 32 bits; the handle itself from UnpackMetafile).
// Null for a null metafile. The caller frees the block.
HGLOBAL PackMetafile(HMETAFILE metafile, const CSize& size);
// The picture of a block of PackMetafile; false for any other block.
bool UnpackMetafile(HGLOBAL block, METAFILEPICT& picture);
