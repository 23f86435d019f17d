// The seam between this library and its drawing engine (platform/gdiqt, on
// Qt): the calls of gdi.h and picture.h that draw, measure in real fonts or
// keep drawing objects are answered by the engine, which is loaded the
// first time one of them is made. A program that never draws (qbx checking
// a data file) never loads Qt. What both sides share is declared here.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/region.h"

#include <cstddef>
#include <string>

// F(return type, name, (parameters), (arguments), answer without an engine):
// when the engine cannot be loaded each call fails as gdi.h says it fails
// for a DC that is not one.
#define QBX_GDI_ENGINE_CALLS(F) \
    F(bool, SetScreenMetrics, (int dpiX, int dpiY, int bitsPerPixel), (dpiX, dpiY, bitsPerPixel), false) \
    F(bool, SetScreenSize, (int width, int height), (width, height), false) \
    F(HDC, CreateDeviceDC, (int dpiX, int dpiY, int width, int height), (dpiX, dpiY, width, height), nullptr) \
    F(HDC, GetDC, (HWND window), (window), nullptr) \
    F(int, ReleaseDC, (HWND window, HDC dc), (window, dc), 0) \
    F(HDC, CreateCompatibleDC, (HDC dc), (dc), nullptr) \
    F(BOOL, DeleteDC, (HDC dc), (dc), FALSE) \
    F(HBITMAP, CreateCompatibleBitmap, (HDC dc, int width, int height), (dc, width, height), nullptr) \
    F(HGDIOBJ, SelectObject, (HDC dc, HGDIOBJ object), (dc, object), nullptr) \
    F(BOOL, DeleteObject, (HGDIOBJ object), (object), FALSE) \
    F(int, GetDeviceCaps, (HDC dc, int index), (dc, index), 0) \
    F(int, SetStretchBltMode, (HDC dc, int mode), (dc, mode), 0) \
    F(int, GetStretchBltMode, (HDC dc), (dc), 0) \
    F(COLORREF, GetPixel, (HDC dc, int x, int y), (dc, x, y), CLR_INVALID) \
    F(COLORREF, SetPixel, (HDC dc, int x, int y, COLORREF color), (dc, x, y, color), CLR_INVALID) \
    F(int, StretchDIBits, (HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop), (dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop), 0) \
    F(int, SetDIBitsToDevice, (HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage), (dc, xDest, yDest, width, height, xSrc, ySrc, startScan, scanLines, bits, info, usage), 0) \
    F(int, GetDIBits, (HDC dc, HBITMAP bitmap, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info, UINT usage), (dc, bitmap, startScan, scanLines, bits, info, usage), 0) \
    F(int, SetMapMode, (HDC dc, int mode), (dc, mode), 0) \
    F(int, GetMapMode, (HDC dc), (dc), 0) \
    F(BOOL, SetViewportOrgEx, (HDC dc, int x, int y, POINT* previous), (dc, x, y, previous), FALSE) \
    F(BOOL, GetViewportOrgEx, (HDC dc, POINT* origin), (dc, origin), FALSE) \
    F(BOOL, StretchBlt, (HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop), (dc, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop), FALSE) \
    F(BOOL, PatBlt, (HDC dc, int x, int y, int width, int height, DWORD rop), (dc, x, y, width, height, rop), FALSE) \
    F(BOOL, MoveToEx, (HDC dc, int x, int y, POINT* previous), (dc, x, y, previous), FALSE) \
    F(BOOL, LineTo, (HDC dc, int x, int y), (dc, x, y), FALSE) \
    F(BOOL, DrawFocusRect, (HDC dc, const RECT* rect), (dc, rect), FALSE) \
    F(BOOL, SetPixelV, (HDC dc, int x, int y, COLORREF color), (dc, x, y, color), FALSE) \
    F(int, IntersectClipRect, (HDC dc, int left, int top, int right, int bottom), (dc, left, top, right, bottom), 0) \
    F(int, GetClipBox, (HDC dc, RECT* rect), (dc, rect), 0) \
    F(int, Escape, (HDC dc, int escape, int inputSize, const void* input, void* output), (dc, escape, inputSize, input, output), 0) \
    F(HDC, CreateDCA, (const char* driver, const char* device, const char* port, const DEVMODEA* devmode), (driver, device, port, devmode), nullptr) \
    F(int, StartDocA, (HDC dc, const DOCINFOA* info), (dc, info), SP_ERROR) \
    F(int, StartPage, (HDC dc), (dc), SP_ERROR) \
    F(int, EndPage, (HDC dc), (dc), SP_ERROR) \
    F(int, EndDoc, (HDC dc), (dc), SP_ERROR) \
    F(int, AbortDoc, (HDC dc), (dc), SP_ERROR) \
    F(BOOL, SetViewportExtEx, (HDC dc, int x, int y, SIZE* previous), (dc, x, y, previous), FALSE) \
    F(BOOL, GetViewportExtEx, (HDC dc, SIZE* extent), (dc, extent), FALSE) \
    F(BOOL, GetWindowOrgEx, (HDC dc, POINT* origin), (dc, origin), FALSE) \
    F(BOOL, GetWindowExtEx, (HDC dc, SIZE* extent), (dc, extent), FALSE) \
    F(DWORD, GetTabbedTextExtentA, (HDC dc, const char* text, int count, int tabCount, const int* tabStops), (dc, text, count, tabCount, tabStops), 0) \
    F(BOOL, GetTextMetricsA, (HDC dc, TEXTMETRICA* metrics), (dc, metrics), FALSE) \
    F(BOOL, GetCharWidth32A, (HDC dc, UINT first, UINT last, int* widths), (dc, first, last, widths), FALSE) \
    F(HGDIOBJ, GetStockObject, (int index), (index), nullptr) \
    F(HPEN, CreatePen, (int style, int width, COLORREF color), (style, width, color), nullptr) \
    F(HPEN, ExtCreatePen, (DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles), (style, width, brush, styleCount, styles), nullptr) \
    F(HBRUSH, CreateSolidBrush, (COLORREF color), (color), nullptr) \
    F(HBRUSH, CreateHatchBrush, (int style, COLORREF color), (style, color), nullptr) \
    F(HFONT, CreateFontIndirectA, (const LOGFONTA* logfont), (logfont), nullptr) \
    F(int, GetObjectA, (HGDIOBJ object, int size, void* buffer), (object, size, buffer), 0) \
    F(UINT, SetTextAlign, (HDC dc, UINT align), (dc, align), GDI_ERROR) \
    F(UINT, GetTextAlign, (HDC dc), (dc), GDI_ERROR) \
    F(COLORREF, SetTextColor, (HDC dc, COLORREF color), (dc, color), CLR_INVALID) \
    F(COLORREF, SetBkColor, (HDC dc, COLORREF color), (dc, color), CLR_INVALID) \
    F(int, SetBkMode, (HDC dc, int mode), (dc, mode), 0) \
    F(COLORREF, GetTextColor, (HDC dc), (dc), CLR_INVALID) \
    F(COLORREF, GetBkColor, (HDC dc), (dc), CLR_INVALID) \
    F(int, GetBkMode, (HDC dc), (dc), 0) \
    F(HFONT, GetCurrentFont, (HDC dc), (dc), nullptr) \
    F(BOOL, TextOutA, (HDC dc, int x, int y, const char* text, int length), (dc, x, y, text, length), FALSE) \
    F(BOOL, GetTextExtentPoint32A, (HDC dc, const char* text, int length, SIZE* size), (dc, text, length, size), FALSE) \
    F(BOOL, Rectangle, (HDC dc, int left, int top, int right, int bottom), (dc, left, top, right, bottom), FALSE) \
    F(HRGN, CreateRectRgn, (int left, int top, int right, int bottom), (left, top, right, bottom), nullptr) \
    F(int, SelectClipRgn, (HDC dc, HRGN region), (dc, region), 0) \
    F(BOOL, BitBlt, (HDC dc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop), (dc, x, y, width, height, source, xSrc, ySrc, rop), FALSE) \
    F(void, SetIconMetrics, (int width, int height), (width, height), ) \
    F(HICON, CreateIconFromPixels, (int width, int height, const COLORREF* pixels), (width, height, pixels), nullptr) \
    F(HICON, CreateIconFromPicture, (const void* bytes, std::size_t size, int width, int height), (bytes, size, width, height), nullptr) \
    F(HICON, CreateSystemIcon, (UINT id, int width, int height), (id, width, height), nullptr) \
    F(BOOL, DestroyIcon, (HICON icon), (icon), FALSE) \
    F(BOOL, DrawIcon, (HDC dc, int x, int y, HICON icon), (dc, x, y, icon), FALSE) \
    F(HICON, CreateIconIndirect, (const ICONINFO* info), (info), nullptr) \
    F(BOOL, GetIconInfo, (HICON icon, ICONINFO* info), (icon, info), FALSE) \
    F(HBITMAP, LoadBitmapA, (HINSTANCE module, const char* name), (module, name), nullptr) \
    F(HICON, FindImageResourceIcon, (const char* name), (name), nullptr) \
    F(HDC, CreateMetaFileA, (const char* file), (file), nullptr) \
    F(HMETAFILE, CloseMetaFile, (HDC dc), (dc), nullptr) \
    F(BOOL, PlayMetaFile, (HDC dc, HMETAFILE metafile), (dc, metafile), FALSE) \
    F(BOOL, DeleteMetaFile, (HMETAFILE metafile), (metafile), FALSE) \
    F(BOOL, SetWindowOrgEx, (HDC dc, int x, int y, POINT* previous), (dc, x, y, previous), FALSE) \
    F(BOOL, SetWindowExtEx, (HDC dc, int x, int y, SIZE* previous), (dc, x, y, previous), FALSE) \
    F(UINT, GetMetaFileBitsEx, (HMETAFILE metafile, UINT size, void* buffer), (metafile, size, buffer), 0) \
    F(HMETAFILE, SetMetaFileBitsEx, (UINT size, const BYTE* bytes), (size, bytes), nullptr) \
    F(DWORD, GetMetaFileId, (HMETAFILE metafile), (metafile), 0) \
    F(HMETAFILE, GetMetaFileById, (DWORD id), (id), nullptr) \
    F(BOOL, EnumMetaFile, (HDC dc, HMETAFILE metafile, MFENUMPROC procedure, LPARAM data), (dc, metafile, procedure, data), FALSE) \
    F(HDRAWDIB, DrawDibOpen, (), (), nullptr) \
    F(BOOL, DrawDibClose, (HDRAWDIB drawDib), (drawDib), FALSE) \
    F(BOOL, DrawDibDraw, (HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst, const BITMAPINFOHEADER* header, const void* bits, int xSrc, int ySrc, int dxSrc, int dySrc, UINT flags), (drawDib, dc, xDst, yDst, dxDst, dyDst, header, bits, xSrc, ySrc, dxSrc, dySrc, flags), FALSE) \
    F(HRGN, CreateRoundRectRgn, (int left, int top, int right, int bottom, int width, int height), (left, top, right, bottom, width, height), nullptr) \
    F(HRGN, CreatePolygonRgn, (const POINT* points, int count, int fillMode), (points, count, fillMode), nullptr) \
    F(int, CombineRgn, (HRGN dest, HRGN src1, HRGN src2, int mode), (dest, src1, src2, mode), ERROR) \
    F(int, OffsetRgn, (HRGN region, int dx, int dy), (region, dx, dy), ERROR) \
    F(int, GetRgnBox, (HRGN region, RECT* rect), (region, rect), ERROR) \
    F(BOOL, PtInRegion, (HRGN region, int x, int y), (region, x, y), FALSE) \
    F(BOOL, FillRgn, (HDC dc, HRGN region, HBRUSH brush), (dc, region, brush), FALSE) \
    F(BOOL, FrameRgn, (HDC dc, HRGN region, HBRUSH brush, int width, int height), (dc, region, brush, width, height), FALSE) \
    F(int, ExtSelectClipRgn, (HDC dc, HRGN region, int mode), (dc, region, mode), ERROR) \
    F(int, GetClipRgn, (HDC dc, HRGN region), (dc, region), -1) \
    F(HRESULT, OleLoadPicture, (IStream* stream, LONG size, BOOL runMode, REFIID riid, void** object), (stream, size, runMode, riid, object), E_FAIL)

namespace gdi {

struct CEngine {
#define QBX_GDI_ENGINE_MEMBER(ret, name, params, args, failed) ret(*name) params;
    QBX_GDI_ENGINE_CALLS(QBX_GDI_ENGINE_MEMBER)
#undef QBX_GDI_ENGINE_MEMBER
    bool (*EnsureGuiApplication)(int argc, const char* const* argv);
    // The measurer of the fonts that drawing uses.
    ITextMeasurer& (*FontMeasurer)();
    LOGFONTA (*DesktopFont)();
};

// The engine's library, which lies beside this one, and what it exports:
// a function answering its table.
constexpr const char* kEngineLibrary = "libplatform_gdiqt.so";
constexpr const char* kEngineEntry = "QbxGdiEngine";
using EngineEntry = const CEngine* (*)();

// The folder, with its separator, of the library that holds the address
// (a function of it); empty when it cannot be told. The engine and its
// printing module are loaded from the folder of the library that loads
// them.
std::string LibraryFolder(const void* address);

// The measurer of the fonts that drawing uses: the engine's, or the fixed
// one when the engine cannot be loaded.
ITextMeasurer& DrawingTextMeasurer();

// The registered resource of that kind and id (given with MAKEINTRESOURCEA),
// or null.
const CImageResource* FindImageResource(CImageResource::Kind kind, const char* name);

// The metrics that the record decides (weight, style, character set,
// first, last, default and break characters), sizes left 0.
TEXTMETRICA MetricsAsAsked(const LOGFONTA& font);

}  // namespace gdi
