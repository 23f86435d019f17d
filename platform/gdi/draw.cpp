// Pens, brushes, fonts, text, clipping, icons and metafiles on the memory DCs.
#include "platform/gdi/gdi_p.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

constexpr int kSystemFontHeight = 16;
constexpr int kSystemFontWidth = 7;
// Limit for each side of an icon, so one holds at most 256 x 256 = 65536 pixels.
constexpr int kMaxIconSide = 256;


LOGFONTA SystemLogFont()
{
    LOGFONTA font;
    font.lfHeight = kSystemFontHeight;
    font.lfWidth = kSystemFontWidth;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "System");
    return font;
}

// The objects a DC falls back on when nothing has been selected. They are members of one block
// rather than separate allocations, so they must never be passed to delete; the stock flag makes
// Delete leave them alone. blackPen and blackBrush get no colour here and rely on the defaults of
// their types.
struct CStockObjects {
    HPEN__ whitePen;
    HPEN__ blackPen;
    HPEN__ nullPen;
    HBRUSH__ whiteBrush;
    HBRUSH__ blackBrush;
    HBRUSH__ nullBrush;
    HFONT__ systemFont;
    HFONT__ guiFont;

    CStockObjects()
    {
        whitePen.color = RGB(255, 255, 255);
        nullPen.style = PS_NULL;
        whiteBrush.color = RGB(255, 255, 255);
        nullBrush.hollow = true;
        systemFont.logfont = SystemLogFont();
        guiFont.logfont = SystemLogFont();
        // A negative height counts by its magnitude in MetricsOf, and width 0 asks for a derived
        // one: 11 high gives 11 * 7 / 16 = 4 wide.
        guiFont.logfont.lfHeight = -11;
        guiFont.logfont.lfWidth = 0;
        guiFont.logfont.lfWeight = 400;
        std::strcpy(guiFont.logfont.lfFaceName, "MS Shell Dlg");
        for (auto* pen : {&whitePen, &blackPen, &nullPen}) {
            pen->stock = true;
            // Tracking makes the address a handle that the kind checks recognise, just like that
            // of a created object.
            gdi::Track(pen, gdi::Kind::Pen);
        }
        for (auto* brush : {&whiteBrush, &blackBrush, &nullBrush}) {
            brush->stock = true;
            gdi::Track(brush, gdi::Kind::Brush);
        }
        for (auto* font : {&systemFont, &guiFont}) {
            font->stock = true;
            gdi::Track(font, gdi::Kind::Font);
        }
    }
};

// Built on the first call and never destroyed, so stock handles stay valid even while static
// objects are being torn down at exit.
CStockObjects& Stock()
{
    static auto* stock = new CStockObjects;
    return *stock;
}

struct CFontMetrics {
    int height = kSystemFontHeight;
    int width = kSystemFontWidth;
    int ascent = 13;
};

// Works out a fixed cell for every character from the record alone, without a real font. A height
// of -20 with width 0 becomes 20 high, 20 * 7 / 16 = 8 wide, with an ascent of 20 * 13 / 16 = 16;
// height 0 means the system font's 16.
CFontMetrics MetricsOf(const LOGFONTA& font)
{
    CFontMetrics metrics;
    // Widened before the sign is turned, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    long long height = font.lfHeight < 0 ? -static_cast<long long>(font.lfHeight) : font.lfHeight;
    if (height == 0)
        height = kSystemFontHeight;
    height = std::min<long long>(height, 4096);
    metrics.height = static_cast<int>(height);
    long long width = font.lfWidth > 0 ? std::min<long long>(font.lfWidth, 4096) : height * 7 / 16;
    // Heights 1 and 2 would derive a width of 0, so a cell is kept at least one pixel wide.
    metrics.width = static_cast<int>(std::max<long long>(width, 1));
    metrics.ascent = metrics.height * 13 / 16;
    return metrics;
}

// The characters of UTF-8 text, each as its first byte (enough to tell a
// space).
std::vector<char> Characters(const char* text, int length)
{
    std::vector<char> characters;
    if (!text)
        return characters;
    // A negative length means that the text ends at its null character.
    std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    for (std::size_t i = 0; i < n; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // Bytes of the form 10xxxxxx continue a character already counted, so the two bytes C3 A9
        // add one entry, C3.
        if ((byte & 0xC0) != 0x80)
            characters.push_back(text[i]);
    }
    return characters;
}

// Copies values instead of keeping pointers to the pen, brush and font, so a recorded operation
// can still be played after those objects are deleted. An empty slot in the DC is resolved here to
// the black pen, white brush or system font.
gdi::CDrawState Snapshot(const HDC__* dc)
{
    gdi::CDrawState state;
    HPEN__* pen = dc->pen ? dc->pen : &Stock().blackPen;
    HBRUSH__* brush = dc->brush ? dc->brush : &Stock().whiteBrush;
    state.penStyle = pen->style;
    state.penColor = pen->color;
    state.hollowBrush = brush->hollow;
    state.brushColor = brush->color;
    state.font = dc->font ? dc->font->logfont : Stock().systemFont.logfont;
    state.textAlign = dc->textAlign;
    state.textColor = dc->textColor;
    state.bkColor = dc->bkColor;
    state.bkMode = dc->bkMode;
    state.hasClip = dc->hasClip;
    state.clip = dc->clip;
    return state;
}

using Painter = std::function<void(HDC__*, const gdi::CDrawState&)>;

// Paints now, or records the call with the state it depends on.
BOOL Draw(HDC__* dc, Painter painter)
{
    // Taken at the time of the call, so later changes to the DC do not reach an operation already
    // recorded.
    gdi::CDrawState state = Snapshot(dc);
    if (!dc->recording) {
        painter(dc, state);
        return TRUE;
    }
    try {
        // On playback the recorded clip can only narrow the target's own. If the target is clipped
        // to columns 10 to 50 and the recording to 30 to 80, painting is confined to 30 to 50.
        // Colours and modes travel in the state argument, so the clip is the one setting changed
        // on the target.
        dc->recording->operations.push_back([state, painter = std::move(painter)](HDC__* target) {
            bool hadClip = target->hasClip;
            RECT clip = target->clip;
            if (state.hasClip) {
                if (hadClip) {
                    target->clip.left = std::max(clip.left, state.clip.left);
                    target->clip.top = std::max(clip.top, state.clip.top);
                    target->clip.right = std::min(clip.right, state.clip.right);
                    target->clip.bottom = std::min(clip.bottom, state.clip.bottom);
                } else {
                    target->clip = state.clip;
                }
                target->hasClip = true;
            }
            painter(target, state);
            // Restored after each operation; otherwise the clips of successive operations would
            // pile up on the target.
            target->hasClip = hadClip;
            target->clip = clip;
        });
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// Fills a rectangle whose right and bottom edges are exclusive. A DC without a bitmap and an empty
// rectangle are passed over silently.
void Fill(HDC__* dc, long long left, long long top, long long right, long long bottom, COLORREF color)
{
    if (!dc->bitmap || right <= left || bottom <= top)
        return;
    // Cut to the bitmap while still in 64 bits, which makes the casts to int below lossless. On a
    // bitmap 10 wide, columns -5 to 20 become 0 to 10.
    left = std::max<long long>(left, 0);
    top = std::max<long long>(top, 0);
    right = std::min<long long>(right, dc->bitmap->width);
    bottom = std::min<long long>(bottom, dc->bitmap->height);
    if (right <= left || bottom <= top)
        return;
    gdi::Paint(
        dc, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
        static_cast<int>(bottom - top), [](int i) { return static_cast<long long>(i); },
        [](int j) { return static_cast<long long>(j); },
        [color](long long, long long, COLORREF& out) {
            out = color;
            return true;
        });
}

// A copy of width x height pixels, top row first.
void Blit(HDC__* dc, int x, int y, int width, int height, const std::vector<COLORREF>& pixels)
{
    gdi::Paint(
        dc, x, y, width, height, [](int i) { return static_cast<long long>(i); },
        [](int j) { return static_cast<long long>(j); },
        [&](long long col, long long row, COLORREF& out) {
            // The vector must hold width x height entries; in a picture 4 wide, column 1 of row 2
            // is entry 2 * 4 + 1 = 9.
            out = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(col)];
            return true;
        });
}

// Empties a DC's slot, passed by reference, and lowers the object's selection count, which Delete
// consults. An empty slot is left as it is.
template <class Object>
int Deselect(Object*& selected)
{
    if (selected)
        --selected->selections;
    selected = nullptr;
    return 0;
}

// Puts the object in the slot and answers what was there, or the stock default for a slot never
// filled, so callers can always select the answer back. The previous object is noted first because
// Deselect clears the slot. Selecting the same object again takes its count from 1 to 0 and back
// to 1.
template <class Object>
HGDIOBJ Exchange(Object*& selected, Object* object, Object* initial)
{
    Object* previous = selected ? selected : initial;
    Deselect(selected);
    selected = object;
    ++object->selections;
    return previous;
}

// The cast is unchecked, so the handle must already be known to be of this type;
// DeleteDrawingObject picks the instance by kind.
template <class Object>
BOOL Delete(HGDIOBJ handle)
{
    auto* object = static_cast<Object*>(handle);
    // Deleting a stock object counts as success but frees nothing.
    if (object->stock)
        return TRUE;
    // Some DC still points at the object, so it is refused until deselected there.
    if (object->selections > 0)
        return FALSE;
    gdi::Untrack(object);
    delete object;
    return TRUE;
}

// Moves the object to the heap and registers it. Null means that memory or the registration
// failed, and nothing is left allocated in either case, so callers can return the result as it is.
template <class Object>
Object* Create(Object object, gdi::Kind kind)
{
    auto* created = new (std::nothrow) Object(std::move(object));
    if (created && !gdi::Track(created, kind)) {
        delete created;
        return nullptr;
    }
    return created;
}

}  // namespace

namespace gdi {

// The caller must pass the object's true kind, since the casts below do not check it.
HGDIOBJ SelectDrawingObject(HDC__* dc, HGDIOBJ object, Kind kind)
{
    CStockObjects& stock = Stock();
    switch (kind) {
    case Kind::Pen:
        return Exchange(dc->pen, static_cast<HPEN__*>(object), &stock.blackPen);
    case Kind::Brush:
        return Exchange(dc->brush, static_cast<HBRUSH__*>(object), &stock.whiteBrush);
    case Kind::Font:
        // The font change is also written to the recorder, under a slot number that the recorder
        // assigns. Pens and brushes are not written here; they reach recorded operations through
        // Snapshot.
        if (dc->recorder) {
            WORD slot = dc->recorder->FontSlot(static_cast<HFONT__*>(object));
            dc->recorder->Record(META_SELECTOBJECT, {slot});
        }
        return Exchange(dc->font, static_cast<HFONT__*>(object), &stock.systemFont);
    case Kind::Region:
        // For a region the answer is SelectClipRgn's result code dressed as a handle, not a
        // previous object, so it must not be dereferenced or selected back.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    default:
        return nullptr;
    }
}

BOOL DeleteDrawingObject(HGDIOBJ object, Kind kind)
{
    switch (kind) {
    case Kind::Pen:
        return Delete<HPEN__>(object);
    case Kind::Brush:
        return Delete<HBRUSH__>(object);
    case Kind::Font:
        return Delete<HFONT__>(object);
    case Kind::Region:
        // No selection count is needed: a DC copies the region's rectangle and keeps no pointer to
        // it.
        Untrack(object);
        delete static_cast<HRGN__*>(object);
        return TRUE;
    default:
        return FALSE;
    }
}

// Accepts a null DC, which gets the system font. The reference points into the font object itself,
// so it must not be kept beyond that font's deletion.
const LOGFONTA& CurrentFont(const HDC__* dc)
{
    return dc && dc->font ? dc->font->logfont : Stock().systemFont.logfont;
}

// Gives up the DC's hold on its pen, brush and font without freeing them. Without this their
// counts would stay above 0 and Delete would go on refusing them.
void ReleaseSelections(HDC__* dc)
{
    Deselect(dc->pen);
    Deselect(dc->brush);
    Deselect(dc->font);
}

}  // namespace gdi

// Answers the same address on every call, so callers may compare handles; an index not listed
// gives null.
HGDIOBJ GetStockObject(int index)
{
    CStockObjects& stock = Stock();
    switch (index) {
    case WHITE_BRUSH:
        return &stock.whiteBrush;
    case BLACK_BRUSH:
        return &stock.blackBrush;
    case NULL_BRUSH:
        return &stock.nullBrush;
    case WHITE_PEN:
        return &stock.whitePen;
    case BLACK_PEN:
        return &stock.blackPen;
    case NULL_PEN:
        return &stock.nullPen;
    case SYSTEM_FONT:
        return &stock.systemFont;
    case DEFAULT_GUI_FONT:
        return &stock.guiFont;
    default:
        return nullptr;
    }
}

HPEN CreatePen(int style, int, COLORREF color)
{
    // Called for its effect alone: the stock objects are built and tracked before this pen is.
    Stock();
    HPEN__ pen;
    // Every style but PS_NULL becomes a solid line, and the width argument is ignored.
    pen.style = style == PS_NULL ? PS_NULL : PS_SOLID;
    // Clearing the top byte keeps a stored colour from ever equalling CLR_INVALID.
    pen.color = color & 0x00FFFFFF;
    return Create(pen, gdi::Kind::Pen);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Stock();
    HBRUSH__ brush;
    brush.color = color & 0x00FFFFFF;
    return Create(brush, gdi::Kind::Brush);
}

HFONT CreateFontIndirectA(const LOGFONTA* logfont)
{
    if (!logfont)
        return nullptr;
    Stock();
    HFONT__ font;
    font.logfont = *logfont;
    // A name that fills the whole array would otherwise have no terminator.
    font.logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return Create(font, gdi::Kind::Font);
}

UINT SetTextAlign(HDC dc, UINT align)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return GDI_ERROR;
    return std::exchange(found->textAlign, align);
}

UINT GetTextAlign(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->textAlign : GDI_ERROR;
}

COLORREF SetTextColor(HDC dc, COLORREF color)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return CLR_INVALID;
    COLORREF previous = std::exchange(found->textColor, color & 0x00FFFFFF);
    // The colour is written as two words, low one first: 0x00123456 becomes 0x3456 and 0x0012.
    if (found->recorder)
        found->recorder->Record(META_SETTEXTCOLOR, {static_cast<WORD>(found->textColor & 0xFFFF),
                                                    static_cast<WORD>(found->textColor >> 16)});
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? std::exchange(found->bkColor, color & 0x00FFFFFF) : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode)
{
    HDC__* found = gdi::FindDC(dc);
    // An unknown mode changes nothing; 0 is neither mode, so it can stand for failure.
    if (!found || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    if (found->recorder)
        found->recorder->Record(META_SETBKMODE, {static_cast<WORD>(mode)});
    return std::exchange(found->bkMode, mode);
}

// Draws each character as a solid block in a cell of fixed size, skipping spaces. Null text is
// accepted only with length 0.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || (!text && length != 0))
        return FALSE;
    // Written before anything is drawn, so a failed record leaves the DC's picture unchanged.
    if (found->recorder && !gdi::RecordText(found->recorder.get(), x, y, text, length))
        return FALSE;
    // Extracted now because a recorded operation may run after the caller's text is gone.
    std::vector<char> characters = Characters(text, length);
    return Draw(found, [x, y, characters = std::move(characters)](HDC__* target, const gdi::CDrawState& state) {
        CFontMetrics metrics = MetricsOf(state.font);
        long long total = static_cast<long long>(characters.size()) * metrics.width;
        long long left = x;
        // TA_CENTER contains the bit of TA_RIGHT, so all its bits are compared first; TA_BASELINE
        // and TA_BOTTOM below are alike. Five characters 7 wide make 35: at x = 100 they start at
        // 83 when centred and at 65 when right-aligned.
        if ((state.textAlign & TA_CENTER) == TA_CENTER)
            left -= total / 2;
        else if (state.textAlign & TA_RIGHT)
            left -= total;
        long long top = y;
        if ((state.textAlign & TA_BASELINE) == TA_BASELINE)
            top -= metrics.ascent;
        else if (state.textAlign & TA_BOTTOM)
            top -= metrics.height;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            long long cell = left + static_cast<long long>(i) * metrics.width;
            if (state.bkMode == OPAQUE)
                Fill(target, cell, top, cell + metrics.width, top + metrics.height, state.bkColor);
            // The block keeps one pixel clear at the left, right and top and ends at the baseline.
            // In a 7 x 16 cell with ascent 13 it is 5 wide and covers rows 1 to 12.
            if (characters[i] != ' ')
                Fill(target, cell + 1, top + 1, cell + metrics.width - 1, top + metrics.ascent, state.textColor);
        }
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    // Corners may come in either order; the drawing below relies on left and top being the
    // smaller.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return Draw(found, [=](HDC__* target, const gdi::CDrawState& state) {
        long long l = left, t = top, r = right, b = bottom;
        // Right and bottom are exclusive. For 0, 0, 10, 10 the inside is columns and rows 1 to 8,
        // and the outline lies on 0 and 9.
        if (!state.hollowBrush)
            Fill(target, l + 1, t + 1, r - 1, b - 1, state.brushColor);
        if (state.penStyle == PS_NULL)
            return;
        Fill(target, l, t, r, t + 1, state.penColor);
        Fill(target, l, b - 1, r, b, state.penColor);
        Fill(target, l, t, l + 1, b, state.penColor);
        Fill(target, r - 1, t, r, b, state.penColor);
    });
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    HRGN__ region;
    region.rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return Create(region, gdi::Kind::Region);
}

int SelectClipRgn(HDC dc, HRGN region)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return ERROR;
    // A null region is a valid request: it removes the clip.
    if (!region) {
        found->hasClip = false;
        return SIMPLEREGION;
    }
    if (gdi::KindOf(region) != gdi::Kind::Region)
        return ERROR;
    found->hasClip = true;
    // Copied, so later changes to the region or its deletion do not affect this DC. An empty
    // rectangle still switches clipping on and is reported as NULLREGION.
    found->clip = region->rect;
    return region->rect.right > region->rect.left && region->rect.bottom > region->rect.top ? SIMPLEREGION
                                                                                          : NULLREGION;
}

namespace gdi {

// Copies the source pixels out at once, so playback needs neither the source DC nor its bitmap.
// Despite the name, it paints immediately when the target is not recording, because Draw decides
// that.
BOOL RecordCopy(HDC__* target, HDC__* from, int x, int y, int width, int height, int xSrc, int ySrc)
{
    // Multiplied in 64 bits, so a huge size cannot wrap around and slip under the limit.
    if (width < 0 || height < 0 || static_cast<long long>(width) * height > gdi::kMaxBitmapPixels)
        return FALSE;
    // A screen DC without a bitmap has nothing to copy and counts as success; any other DC without
    // one fails.
    if (!from->bitmap)
        return from->screen ? TRUE : FALSE;
    std::vector<COLORREF> pixels;
    try {
        // CLR_INVALID marks pixels that the source does not supply; the painter below answers
        // false for them.
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), CLR_INVALID);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    const HBITMAP__& bitmap = *from->bitmap;
    for (int j = 0; j < height; ++j) {
        long long sy = static_cast<long long>(ySrc) + j;
        for (int i = 0; i < width; ++i) {
            // Widened because the source offset plus i may exceed an int. With xSrc = -2, columns
            // 0 and 1 stay marked and column 2 takes source column 0.
            long long sx = static_cast<long long>(xSrc) + i;
            if (sx >= 0 && sy >= 0 && sx < bitmap.width && sy < bitmap.height)
                pixels[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)] =
                    bitmap.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(bitmap.width) +
                                  static_cast<std::size_t>(sx)];
        }
    }
    return Draw(target, [=, pixels = std::move(pixels)](HDC__* painted, const gdi::CDrawState&) {
        gdi::Paint(
            painted, x, y, width, height, [](int i) { return static_cast<long long>(i); },
            [](int j) { return static_cast<long long>(j); },
            [&](long long col, long long row, COLORREF& out) {
                out = pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(col)];
                return out != CLR_INVALID;
            });
    });
}

}  // namespace gdi

void SetIconMetrics(int width, int height)
{
    // Both metrics are set or neither; a size outside 1 to 256 is ignored without notice.
    if (width > 0 && height > 0 && width <= kMaxIconSide && height <= kMaxIconSide) {
        SetSystemMetrics(SM_CXICON, width);
        SetSystemMetrics(SM_CYICON, height);
    }
}

HICON CreateIconFromPixels(int width, int height, const COLORREF* pixels)
{
    if (!pixels || width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide)
        return nullptr;
    HICON__ icon;
    icon.width = width;
    icon.height = height;
    try {
        // The icon owns this copy, so the caller's array may go once the call returns.
        icon.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Create(std::move(icon), gdi::Kind::Icon);
}

BOOL DestroyIcon(HICON icon)
{
    // The kind is checked before the delete, so null or a handle of another kind must not be
    // reported as an icon by KindOf.
    if (gdi::KindOf(icon) != gdi::Kind::Icon)
        return FALSE;
    gdi::Untrack(icon);
    delete icon;
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || gdi::KindOf(icon) != gdi::Kind::Icon)
        return FALSE;
    int width = icon->width;
    int height = icon->height;
    // The operation carries its own copy of the pixels, so the icon may be destroyed before a
    // recording is played.
    return Draw(found, [=, pixels = icon->pixels](HDC__* target, const gdi::CDrawState&) {
        Blit(target, x, y, width, height, pixels);
    });
}

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || gdi::KindOf(metafile) != gdi::Kind::Metafile)
        return FALSE;
    // Operations run in the order they were recorded, since later ones paint over earlier ones.
    // Each brings its own pen, brush, font and colours, so those selected in this DC have no
    // influence.
    for (const gdi::Operation& operation : metafile->operations) {
        if (found->recording) {
            try {
                // A DC that is itself recording takes copies of the operations, which no longer
                // depend on the metafile they came from.
                found->recording->operations.push_back(operation);
            } catch (const std::bad_alloc&) {
                return FALSE;
            }
        } else {
            operation(found);
        }
    }
    return TRUE;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    // The old origin is handed out before it is overwritten; callers that do not need it pass
    // null.
    if (previous)
        *previous = found->windowOrg;
    found->windowOrg = POINT{x, y};
    return TRUE;
}

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    if (previous)
        *previous = found->windowExt;
    // Stored as given, with zero and negative extents accepted; nothing already drawn changes.
    found->windowExt = SIZE{x, y};
    return TRUE;
}
