/*
 * Converts between points, pixels and twips, scales sizes, rectangles and fonts from one device to
 * another, and draws bitmaps, arrows and moving frames through GDI. Apart from PixelsToTwips the
 * conversions go through MulDiv, which rounds to the nearest integer and returns -1 for a zero
 * divisor. The bitmap functions select the bitmap into a memory DC and put the previous object
 * back at the end. For metafiles, CreateMetafileOfFile records an icon with its caption,
 * PackMetafile puts its size and id into a small block, and UnpackMetafile turns such a block back
 * into a picture.
 */
#include "wintools/DrawHelpers.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/FontUtils.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxPath = 260;
constexpr COLORREF kMidGrey = RGB(128, 128, 128);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// An axis of 1 means vertical; any other value is taken as horizontal.
int PixelsPerInch(CDC* dc, int axis)
{
    return dc->GetDeviceCaps(axis == 1 ? LOGPIXELSY : LOGPIXELSX);
}

// Measurements come from the attribute DC, which can belong to another device than the output DC,
// as in a print preview.
HDC AttribDC(CDC* dc) { return dc ? dc->m_hAttribDC : nullptr; }

// The pitch-and-family byte Windows reports for an installed face: the
// pitch from fontconfig's spacing, FF_MODERN for fixed-pitch faces.
bool InstalledPitchAndFamily(const char* faceName, BYTE& pitchAndFamily)
{
    // On false, pitchAndFamily is not written, so the caller's value stands.
    if (!faceName || !*faceName || !FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, nullptr);
    // FcFontList returns just the fonts that match the family, where FcFontMatch would offer a
    // substitute for a face that is not installed.
    FcFontSet* fonts = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    bool found = false;
    if (fonts && fonts->nfont > 0) {
        // The value that stays if the font has no spacing entry. Only FC_MONO and above count as
        // fixed pitch, so a dual-width face is reported as variable.
        int spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(fonts->fonts[0], FC_SPACING, 0, &spacing);
        constexpr BYTE kFixedPitch = 1, kVariablePitch = 2, kModern = 0x30;
        pitchAndFamily = spacing >= FC_MONO ? static_cast<BYTE>(kFixedPitch | kModern) : kVariablePitch;
        found = true;
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    if (objects)
        FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool OnApplicationThread()
{
    // Without a main window there is no thread to compare with, and the answer is true.
    HWND main = GetMainWindow();
    return !main || GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId();
}

bool KeyOrClickWaiting()
{
    // PM_NOREMOVE leaves the key or click in the queue for its window to handle. Two calls are
    // made because one range from WM_KEYDOWN to WM_LBUTTONDOWN would also catch messages between
    // them, such as WM_TIMER.
    MSG message;
    HWND focus = GetFocus();
    return PeekMessage(&message, focus, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) ||
           PeekMessage(&message, focus, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE);
}

// One rectangle of the arrow, inverted into the picture or drawn as lines of
// the pen (each line from the rectangle's near edge along its long side).
class CArrowPainter {
public:
    CArrowPainter(HDC dc, bool invert) : m_hDC(dc), m_bInvert(invert) {}

    void Fill(int x, int y, int width, int height)
    {
        if (width <= 0 || height <= 0)
            return;
        // PATINVERT combines the DC's current brush with the picture by XOR, so filling the same
        // area twice restores it. Parts of an arrow must therefore not overlap.
        if (m_bInvert) {
            PatBlt(m_hDC, x, y, width, height, PATINVERT);
            return;
        }
        // LineTo leaves out its end point, so a line to x + width covers exactly width pixels.
        // Lines follow the longer side: an area of 6 by 2 takes two horizontal lines.
        if (width >= height) {
            for (int k = 0; k < height; ++k) {
                MoveToEx(m_hDC, x, y + k, nullptr);
                LineTo(m_hDC, x + width, y + k);
            }
        } else {
            for (int k = 0; k < width; ++k) {
                MoveToEx(m_hDC, x + k, y, nullptr);
                LineTo(m_hDC, x + k, y + height);
            }
        }
    }

private:
    HDC m_hDC;
    bool m_bInvert;
};

}  // namespace

int ScreenPixelsPerInchY()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Negative because a negative LOGFONT height means the height of the characters, not of the cell:
// 12 points at 96 pixels per inch give -16. PixY2Pts changes the sign back, so -16 gives 12.
int Pts2PixY(int points) { return -MulDiv(points, ScreenPixelsPerInchY(), 72); }

int PixY2Pts(int pixels) { return -MulDiv(pixels, 72, ScreenPixelsPerInchY()); }

int PixelsToTwips(CDC* dc, int pixels, int axis)
{
    if (!dc)
        return 0;
    const int ppi = PixelsPerInch(dc, axis);
    // 1440 twips make an inch, so 10 pixels at 96 per inch are 150 twips. The product is formed in
    // 64 bits and the quotient is truncated, while TwipsToPixels rounds: 100 twips give 7 pixels.
    return ppi ? static_cast<int>(static_cast<long long>(pixels) * 1440 / ppi) : 0;
}

int TwipsToPixels(CDC* dc, int twips, int axis)
{
    if (!dc)
        return 0;
    return MulDiv(twips, PixelsPerInch(dc, axis), 1440);
}

void RecalculateSize(CSize& size, int num, int den)
{
    size.cx = MulDiv(size.cx, num, den);
    size.cy = MulDiv(size.cy, num, den);
}

// Each edge is rounded by itself, so the width can differ from what RecalculateSize gives: halving
// edges 1 and 4 gives 1 and 2, a width of 1, while a size of 3 becomes 2.
void RecalculateRect(CRect& rect, int num, int den)
{
    rect.left = MulDiv(rect.left, num, den);
    rect.top = MulDiv(rect.top, num, den);
    rect.right = MulDiv(rect.right, num, den);
    rect.bottom = MulDiv(rect.bottom, num, den);
}

// Each axis uses its own pair of resolutions: 100 pixels at 96 per inch become 625 at 600 per
// inch.
void ScaleSize(CSize& size, CDC* from, CDC* to)
{
    size.cx = MulDiv(size.cx, GetDeviceCaps(AttribDC(to), LOGPIXELSX), GetDeviceCaps(AttribDC(from), LOGPIXELSX));
    size.cy = MulDiv(size.cy, GetDeviceCaps(AttribDC(to), LOGPIXELSY), GetDeviceCaps(AttribDC(from), LOGPIXELSY));
}

void ScaleRect(CRect& rect, CDC* from, CDC* to)
{
    const int toX = GetDeviceCaps(AttribDC(to), LOGPIXELSX), fromX = GetDeviceCaps(AttribDC(from), LOGPIXELSX);
    const int toY = GetDeviceCaps(AttribDC(to), LOGPIXELSY), fromY = GetDeviceCaps(AttribDC(from), LOGPIXELSY);
    rect.left = MulDiv(rect.left, toX, fromX);
    rect.right = MulDiv(rect.right, toX, fromX);
    rect.top = MulDiv(rect.top, toY, fromY);
    rect.bottom = MulDiv(rect.bottom, toY, fromY);
}

// The sign of lfHeight survives the scaling, and with it its meaning; a width of 0, which leaves
// the choice to the font mapper, stays 0.
void ScaleLogFont(LOGFONTA& font, CDC* from, CDC* to)
{
    font.lfHeight =
        MulDiv(font.lfHeight, GetDeviceCaps(AttribDC(to), LOGPIXELSY), GetDeviceCaps(AttribDC(from), LOGPIXELSY));
    font.lfWidth =
        MulDiv(font.lfWidth, GetDeviceCaps(AttribDC(to), LOGPIXELSX), GetDeviceCaps(AttribDC(from), LOGPIXELSX));
}

CRect PrinterDPtoScreenDP_IfPreviewDC(CDC* dc, const CRect& rect)
{
    // A null dc also fails the cast, so the rectangle then comes back unchanged.
    auto* preview = dynamic_cast<CPreviewDC*>(dc);
    if (!preview)
        return rect;
    CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    preview->PrinterDPtoScreenDP(&topLeft);
    preview->PrinterDPtoScreenDP(&bottomRight);
    POINT origin{0, 0};
    GetViewportOrgEx(preview->m_hDC, &origin);
    // Adds the preview's viewport origin. The extra 1 at the right and bottom means that corners
    // which fall on one screen point still give a rectangle of 1 by 1.
    return CRect(topLeft.x + origin.x, topLeft.y + origin.y, bottomRight.x + origin.x + 1,
                 bottomRight.y + origin.y + 1);
}

void InitDefaultScreenFont(LOGFONTA& font, const char* faceName, int pointSize, int pixelsPerInch)
{
    font = LOGFONTA{};
    font.lfHeight = -MulDiv(pointSize, pixelsPerInch, 72);
    font.lfWeight = 400;
    SetPrecisionAndQualityInLOGFONT(font);
    // Character set and pitch are set after the call above, so these values hold whatever it
    // writes. 1 is DEFAULT_CHARSET.
    font.lfCharSet = 1;
    font.lfPitchAndFamily = 0;
    if (faceName) {
        // strncpy adds no terminator to a name that fills the space, so the last byte is set by
        // hand and longer names are cut.
        std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
        font.lfFaceName[LF_FACESIZE - 1] = 0;
    }
}

void SetPitchAndCharsetInLOGFONT(LOGFONTA& font, bool takeFromInstalled)
{
    font.lfCharSet = 1;
    font.lfPitchAndFamily = 0;
    if (!takeFromInstalled)
        return;
    // A local copy whose last byte stays zero, so the lookup gets a terminated name even if
    // lfFaceName is full. If the face is not found, the pitch stays 0.
    char face[LF_FACESIZE] = {};
    std::memcpy(face, font.lfFaceName, LF_FACESIZE - 1);
    BYTE pitchAndFamily = 0;
    if (InstalledPitchAndFamily(face, pitchAndFamily))
        font.lfPitchAndFamily = pitchAndFamily;
}

bool dGetFont(LOGFONTA& font, COLORREF& color, DWORD flags)
{
    if (!OnApplicationThread())
        _brassert_("GetCurrentThreadId() == AfxGetApp()->m_nThreadID", __FILE__, __LINE__);
    CFontDialog dialog(&font, flags);
    dialog.m_rgbColors = color;
    _brtrace_("Font Dialog Init\n");
    const int answer = dialog.DoModal();
    _brtrace_("Font Dialog Exit\n");
    // The chosen font and colour are written back after OK alone; the CFont overload relies on
    // this to keep its font on a cancel.
    if (answer != IDOK)
        return false;
    dialog.GetCurrentFont(&font);
    color = dialog.GetColor();
    return true;
}

bool dGetFont(CFont& font, COLORREF& color, DWORD flags)
{
    LOGFONTA record;
    font.GetLogFont(&record);
    if (!dGetFont(record, color, flags))
        return false;
    // The CFont must give up its old handle before it can take a new one. An HFONT obtained from
    // it earlier is no longer valid after this.
    font.DeleteObject();
    font.CreateFontIndirect(&record);
    return true;
}

bool DevQueryEscSupport(CDC* dc, int escape, int* answer)
{
    const DWORD code = static_cast<DWORD>(escape);
    // Through the DC, which knows where its device is (a preview's printer).
    const int result = dc ? dc->Escape(QUERYESCSUPPORT, sizeof code, &code, nullptr) : 0;
    if (answer)
        *answer = result;
    // answer, if given, receives the device's raw reply; the return value just says whether it was
    // positive. A null dc counts as not supported.
    return result > 0;
}

void SetDocInfo(DOCINFOA& docInfo, const char* documentName)
{
    docInfo = DOCINFOA{};
    docInfo.cbSize = 20;
    // The pointer is stored, not the text, so documentName must outlive docInfo. A name of 259
    // characters is kept; from 260 on it is replaced by null, and strnlen reads no further than
    // that.
    docInfo.lpszDocName = documentName;
    if (documentName && strnlen(documentName, kMaxPath) >= static_cast<std::size_t>(kMaxPath)) {
        _brassert_("MAX_PATH > _tcslen(DocInfo.lpszDocName)", __FILE__, __LINE__);
        docInfo.lpszDocName = nullptr;
    }
}

void SelectClipRect(CDC* dc, const CRect& rect)
{
    if (!dc)
        return;
    // Clears the old clipping first, because IntersectClipRect can shrink a region but not enlarge
    // it.
    SelectClipRgn(dc->m_hDC, nullptr);
    IntersectClipRect(dc->m_hDC, rect.left, rect.top, rect.right, rect.bottom);
}

CSize DrawBitmap(CDC* dc, UINT bitmapId, int x, int y, DWORD rop, int cx, int cy)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return CSize(0, 0);
    return DrawBitmap(dc, bitmap, x, y, rop, cx, cy);
}

CSize DrawBitmap(CDC* dc, CBitmap& bitmap, int x, int y, DWORD rop, int cx, int cy)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return CSize(0, 0);
    HGDIOBJ previous = SelectObject(memory.m_hDC, bitmap.GetSafeHandle());
    // Selecting fails if the bitmap's colour format does not suit a DC made for dc, as a printer's
    // may not. The second try uses a DC compatible with the screen.
    if (!previous) {
        memory.DeleteDC();
        CDC screen;
        screen.Attach(GetDC(nullptr));
        const BOOL made = memory.CreateCompatibleDC(&screen);
        // Detach takes the handle out of the CDC first, so that it is released here and not
        // deleted by the CDC's destructor.
        ReleaseDC(nullptr, screen.Detach());
        if (!made)
            return CSize(0, 0);
        previous = SelectObject(memory.m_hDC, bitmap.GetSafeHandle());
        if (!previous)
            return CSize(0, 0);
    }
    // Gives the memory DC the target's mapping mode, so that the source and target sizes of
    // StretchBlt are read in the same units.
    if (dc)
        SetMapMode(memory.m_hDC, GetMapMode(dc->m_hAttribDC));
    BITMAP info;
    bitmap.GetBitmap(&info);
    // -1 stands for the bitmap's own size and applies to each side separately, so giving one side
    // alone stretches the picture.
    const int width = cx == -1 ? info.bmWidth : cx;
    const int height = cy == -1 ? info.bmHeight : cy;
    const BOOL drawn = StretchBlt(dc ? dc->m_hDC : nullptr, x, y, width, height, memory.m_hDC, 0, 0, info.bmWidth,
                                  info.bmHeight, rop);
    // The caller's bitmap must leave this DC before it can be selected into another one or
    // deleted.
    SelectObject(memory.m_hDC, previous);
    return drawn ? CSize(width, height) : CSize(0, 0);
}

// Looks at green alone, the channel that adds most to perceived brightness: pure red gets white,
// and any colour with a green of 192 or more gets black.
COLORREF GetContrastColor(COLORREF color) { return GetGValue(color) < 192 ? kWhite : 0; }

void ConvertBitmapToSystemColors(CBitmap& bitmap, COLORREF color)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    HGDIOBJ previous = SelectObject(memory.m_hDC, bitmap.GetSafeHandle());
    if (!previous)
        return;
    BITMAP info;
    bitmap.GetBitmap(&info);
    const COLORREF contrast = GetContrastColor(color);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    for (int x = 0; x < info.bmWidth; ++x) {
        for (int y = 0; y < info.bmHeight; ++y) {
            const COLORREF pixel = GetPixel(memory.m_hDC, x, y);
            // Each pixel is read once and changed at most once, so a new colour that equals one of
            // the tested ones is not mapped again. Colours other than the four tested stay as they
            // are.
            if (pixel == 0)
                SetPixelV(memory.m_hDC, x, y, contrast);
            else if (pixel == kWhite || pixel == kMidGrey)
                SetPixelV(memory.m_hDC, x, y, color);
            else if (pixel == kLightGrey)
                SetPixelV(memory.m_hDC, x, y, face);
        }
    }
    SelectObject(memory.m_hDC, previous);
}

void ConvertTextBitmapToSystemColors(CBitmap& bitmap, COLORREF fromColor, COLORREF basisColor)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return;
    HGDIOBJ previous = SelectObject(memory.m_hDC, bitmap.GetSafeHandle());
    if (!previous)
        return;
    BITMAP info;
    bitmap.GetBitmap(&info);
    // Pixels equal to fromColor get the colour that contrasts with basisColor; a shade that is
    // even slightly off is left alone.
    const COLORREF contrast = GetContrastColor(basisColor);
    for (int x = 0; x < info.bmWidth; ++x)
        for (int y = 0; y < info.bmHeight; ++y)
            if (GetPixel(memory.m_hDC, x, y) == fromColor)
                SetPixel(memory.m_hDC, x, y, contrast);
    SelectObject(memory.m_hDC, previous);
}

void AnimateRects(CDC* dc, const CRect& from, const CRect& to, int repetitions)
{
    if (!dc)
        return;
    for (int run = 0; run < repetitions; ++run) {
        for (int k = 0; k <= 5; ++k) {
            // Tested before a frame is drawn, when the previous one has already been erased, so
            // stopping early leaves nothing on the screen.
            if (KeyOrClickWaiting())
                return;
            // Six steps from the first rectangle to the second: an edge moving from 0 to 100
            // passes 0, 20, 40, 60, 80 and 100. Multiplying before dividing makes the last step
            // hit the target exactly.
            const RECT frame{from.left + k * (to.left - from.left) / 5, from.top + k * (to.top - from.top) / 5,
                             from.right + k * (to.right - from.right) / 5,
                             from.bottom + k * (to.bottom - from.bottom) / 5};
            // DrawFocusRect works by XOR, so the second call with the same frame erases it. The
            // thread sleeps in between, about a third of a second for each repetition.
            DrawFocusRect(dc->m_hDC, &frame);
            Sleep(55);
            DrawFocusRect(dc->m_hDC, &frame);
        }
    }
}

void DrawArrow(CDC* dc, CPoint from, CPoint to, UINT flags, int width, int line)
{
    if (!(from.x == to.x || from.y == to.y))
        _brassert_("from.x == to.x || from.y == to.y", __FILE__, __LINE__);
    if (!(width > 0))
        _brassert_("width > 0", __FILE__, __LINE__);
    if (!(line >= 0))
        _brassert_("line >= 0", __FILE__, __LINE__);
    if (!dc)
        return;
    CArrowPainter paint(dc->m_hDC, (flags & DA_INVERT) != 0);
    const bool half = (flags & DA_HALF_HEAD) != 0;
    const bool shaft = (flags & DA_NO_SHAFT) == 0 && line > 0;
    const int t = line > 0 ? line : 1;
    // The strip between the two halves of the head. If a shaft is drawn it already covers this
    // strip, and under DA_INVERT painting it again would turn it back.
    const bool band = line == 0 || !shaft;
    const bool vertical = from.x == to.x && from.y != to.y;
    if (!vertical) {
        const bool right = to.x > from.x;
        if (shaft) {
            // to itself stays unpainted: pointing right the shaft covers from.x to to.x - 1,
            // pointing left to.x + 1 to from.x.
            if (right)
                paint.Fill(from.x, from.y, to.x - from.x, line);
            else
                paint.Fill(to.x + 1, from.y, from.x - to.x, line);
        }
        // Pointing right the half kept under DA_HALF_HEAD is the upper one,
        // pointing left the lower one.
        for (int i = width; i >= 1; --i) {
            // Columns grow away from the tip. Pointing right to (20, 10) with a width of 3, x = 16
            // gets rows 7 to 9 and x = 18 gets row 9 alone. The lower half starts at to.y + t, so
            // neither half touches the strip.
            const int x = right ? to.x - i - 1 : to.x + 1 + i;
            if (!half || right)
                paint.Fill(x, to.y - i, 1, i);
            if (!half || !right)
                paint.Fill(x, to.y + t, 1, i);
        }
        if (band)
            paint.Fill(right ? to.x - width - 1 : to.x + 1, to.y, width + 1, t);
    } else {
        // The same arrow with the axes exchanged: the head is built of rows instead of columns.
        const bool down = to.y > from.y;
        if (shaft) {
            if (down)
                paint.Fill(from.x, from.y, line, to.y - from.y);
            else
                paint.Fill(from.x, to.y + 1, line, from.y - to.y);
        }
        // Pointing down the half kept is the left one, pointing up the right.
        for (int i = width; i >= 1; --i) {
            const int y = down ? to.y - i - 1 : to.y + 1 + i;
            if (!half || down)
                paint.Fill(to.x - i, y, i, 1);
            if (!half || !down)
                paint.Fill(to.x + t, y, i, 1);
        }
        if (band)
            paint.Fill(to.x, down ? to.y - width - 1 : to.y + 1, t, width + 1);
    }
}

HMETAFILE CreateMetafileOfFile(const char* path, CWnd* window, CSize& size)
{
    if (!path || !window)
        return nullptr;
    SHFILEINFOA info;
    SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_DISPLAYNAME);
    CSize icon(0, 0);
    if (info.hIcon)
        icon = CSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    const std::string name = info.szDisplayName;

    // The caption is measured with the icon title font on the window's DC, and the same font is
    // later recorded in the metafile, so it must not be deleted before that.
    const LOGFONTA titleFont = gdi::GetIconTitleFontRecord();
    HFONT font = CreateFontIndirectA(&titleFont);
    HDC windowDC = window->GetDC();
    HGDIOBJ previousFont = SelectObject(windowDC, font);
    SIZE text{0, 0};
    GetTextExtentPoint32A(windowDC, name.c_str(), static_cast<int>(name.size()), &text);
    SelectObject(windowDC, previousFont);

    const int width = std::max<int>(text.cx, icon.cx);
    // One row above the icon, one between icon and text and one below. An icon of 32 and a text of
    // 13 give 48: the icon takes rows 1 to 32, the text rows 34 to 46.
    const int height = icon.cy + 3 + text.cy;

    HDC meta = CreateMetaFileA(nullptr);
    // This return must free what has been taken so far: window DC, font and icon. size is not
    // written.
    if (!meta) {
        window->ReleaseDC(windowDC);
        DeleteObject(font);
        if (info.hIcon)
            DestroyIcon(info.hIcon);
        return nullptr;
    }
    SetMapMode(meta, MM_TEXT);
    static const char kComment[] = "IconOnly";
    Escape(meta, MFCOMMENT, sizeof kComment, kComment, nullptr);

    if (info.hIcon) {
        ICONINFO parts;
        if (GetIconInfo(info.hIcon, &parts)) {
            HDC memory = CreateCompatibleDC(windowDC);
            const int x = (width - icon.cx) / 2;
            BITMAP mask;
            GetObjectA(parts.hbmMask, sizeof mask, &mask);
            HGDIOBJ previous = SelectObject(memory, parts.hbmMask);
            // The mask is white where the icon is transparent and black where it shows. Copying it
            // and then combining the colours by OR puts the icon on a white ground, so the order
            // of the two calls matters.
            StretchBlt(meta, x, 1, icon.cx, icon.cy, memory, 0, 0, mask.bmWidth, mask.bmHeight, SRCCOPY);
            SelectObject(memory, parts.hbmColor);
            StretchBlt(meta, x, 1, icon.cx, icon.cy, memory, 0, 0, mask.bmWidth, mask.bmHeight, SRCPAINT);
            // GetIconInfo hands out copies of both bitmaps that the caller must delete, and they
            // have to be out of the DC first.
            SelectObject(memory, previous);
            DeleteDC(memory);
            DeleteObject(parts.hbmMask);
            DeleteObject(parts.hbmColor);
        }
        DestroyIcon(info.hIcon);
    }

    HGDIOBJ previousMetaFont = SelectObject(meta, font);
    TextOutA(meta, (width - text.cx) / 2, icon.cy + 2, name.c_str(), static_cast<int>(name.size()));
    SelectObject(meta, previousMetaFont);

    // Closing ends the metafile DC and yields the handle, which passes to the caller together with
    // the size in pixels.
    HMETAFILE metafile = CloseMetaFile(meta);
    window->ReleaseDC(windowDC);
    DeleteObject(font);
    size = CSize(width, height);
    return metafile;
}

HGLOBAL PackMetafile(HMETAFILE metafile, const CSize& size)
{
    if (!metafile)
        return nullptr;
    // Four 32-bit fields: mapping mode, width, height and metafile id. The drawing itself is not
    // copied, so the block is of use only as long as GetMetaFileById can find that id.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    if (!block)
        return nullptr;
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    const DWORD fields[4] = {static_cast<DWORD>(MM_TEXT), static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy),
                             GetMetaFileId(metafile)};
    // Written byte by byte, lowest first, so the layout does not depend on the machine: 0x1234 is
    // stored as 34 12 00 00.
    for (int f = 0; f < 4; ++f)
        for (int b = 0; b < 4; ++b)
            bytes[4 * f + b] = static_cast<BYTE>(fields[f] >> (8 * b));
    GlobalUnlock(block);
    return block;
}

bool UnpackMetafile(HGLOBAL block, METAFILEPICT& picture)
{
    // A block of any other size cannot come from PackMetafile and is refused with picture
    // untouched.
    if (GlobalSize(block) != 16)
        return false;
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (!bytes)
        return false;
    DWORD fields[4];
    for (int f = 0; f < 4; ++f)
        fields[f] = static_cast<DWORD>(bytes[4 * f]) | static_cast<DWORD>(bytes[4 * f + 1]) << 8 |
                    static_cast<DWORD>(bytes[4 * f + 2]) << 16 | static_cast<DWORD>(bytes[4 * f + 3]) << 24;
    GlobalUnlock(block);
    picture.mm = static_cast<LONG>(fields[0]);
    picture.xExt = static_cast<LONG>(fields[1]);
    picture.yExt = static_cast<LONG>(fields[2]);
    // If the id is no longer known, picture has its other fields filled in but hMF is null, and
    // the result is false.
    picture.hMF = GetMetaFileById(fields[3]);
    return picture.hMF != nullptr;
}
