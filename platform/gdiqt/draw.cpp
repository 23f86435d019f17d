// Pens, brushes, fonts, text, clipping, icons and metafiles on the DCs.
#include "platform/gdiqt/gdi_p.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Keeps pens, brushes, fonts and clips on a DC and turns drawing calls into painting or recorded
// operations. Create registers new objects, Exchange counts their selections, and Delete refuses
// those still in use. TextOutA, Rectangle and DrawIcon pass a lambda to DrawOrRecord, which runs
// it at once or stores it with a snapshot of the DC's state; PlayMetaFile runs the stored ones
// later. A null pen, brush or font on a DC stands for the stock default.
constexpr int kSystemFontHeight = 16;
constexpr int kSystemFontWidth = 7;
// Bounds the icon metrics and the icons made from pixels, which keeps one icon to at most 256 *
// 256 = 65536 pixels.
constexpr int kMaxIconSide = 256;


// Serves DCs with no font selected, and is the base that the GUI font is adapted from.
LOGFONTA SystemLogFont()
{
    LOGFONTA font;
    font.lfHeight = kSystemFontHeight;
    font.lfWidth = kSystemFontWidth;
    font.lfWeight = 700;
    std::strcpy(font.lfFaceName, "System");
    return font;
}

// The objects are members of one block, not separate allocations, so none may be deleted alone;
// the stock flag makes Delete leave them untouched. They are tracked like created objects so that
// lookups by handle find them.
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
        guiFont.logfont.lfHeight = -11;
        // Zero width lets the font's own proportions follow the height, instead of the fixed width
        // copied from the system font.
        guiFont.logfont.lfWidth = 0;
        guiFont.logfont.lfWeight = 400;
        std::strcpy(guiFont.logfont.lfFaceName, "MS Shell Dlg");
        for (auto* pen : {&whitePen, &blackPen, &nullPen}) {
            pen->stock = true;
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

// Built on first use, which the language guards against two threads at once. The block is never
// freed, so stock handles stay valid through the end of the program.
CStockObjects& Stock()
{
    static auto* stock = new CStockObjects;
    return *stock;
}

// Copies values rather than pointers, so a recorded operation keeps its colours and font even
// after the pen, brush or font has been changed or deleted.
gdi::CDrawState Snapshot(const HDC__* dc)
{
    gdi::CDrawState state;
    HPEN__* pen = dc->pen ? dc->pen : &Stock().blackPen;
    HBRUSH__* brush = dc->brush ? dc->brush : &Stock().whiteBrush;
    state.penStyle = pen->style;
    state.penColor = pen->color;
    state.penGeometricWidth = pen->geometricWidth;
    state.hollowBrush = brush->hollow;
    state.brushColor = brush->color;
    state.brushHatch = brush->hatch;
    state.font = dc->font ? dc->font->logfont : Stock().systemFont.logfont;
    state.textAlign = dc->textAlign;
    state.textColor = dc->textColor;
    state.bkColor = dc->bkColor;
    state.bkMode = dc->bkMode;
    state.hasClip = dc->hasClip;
    state.clip = dc->clip;
    return state;
}


void Fill(HDC__* dc, long long left, long long top, long long right, long long bottom, COLORREF color)
{
    gdi::FillLogical(dc, left, top, right, bottom, color);
}

// Lowers the count and clears the slot but does not delete the object, which still belongs to
// whoever created it.
template <class Object>
int Deselect(Object*& selected)
{
    if (selected)
        --selected->selections;
    selected = nullptr;
    return 0;
}

// Returns the stock object when nothing was selected, so the caller gets a handle to put back
// later. Reselecting the current object takes its count from 1 to 0 and back to 1. The object must
// not be null, as its count is raised directly.
template <class Object>
HGDIOBJ Exchange(Object*& selected, Object* object, Object* initial)
{
    Object* previous = selected ? selected : initial;
    Deselect(selected);
    selected = object;
    ++object->selections;
    return previous;
}

// Three outcomes: a stock object reports success and stays, a selected one reports failure and
// stays, and any other is removed. The handle type must match Object, since the cast checks
// nothing.
template <class Object>
BOOL Delete(HGDIOBJ handle)
{
    auto* object = static_cast<Object*>(handle);
    if (object->stock)
        return TRUE;
    if (object->selections > 0)
        return FALSE;
    // Untracked before the memory goes, so the table does not keep an address that the allocator
    // may hand out again.
    gdi::Untrack(object);
    delete object;
    return TRUE;
}

// Moves the object to the heap and registers it. If registration fails the heap copy is deleted,
// so the caller gets either a tracked object or null.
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

// The painter may run now, later or several times on other DCs, so it has to own what it captures
// and draw on the target passed to it, not on the DC of the original call.
BOOL DrawOrRecord(HDC__* dc, Painter painter)
{
    CDrawState state = Snapshot(dc);
    if (!dc->recording) {
        painter(dc, state);
        return TRUE;
    }
    try {
        // The snapshot travels with the operation, so playback uses the pen, brush and font of the
        // time of recording, not those of the target.
        dc->recording->operations.push_back([state, painter = std::move(painter)](HDC__* target) {
            bool hadClip = target->hasClip;
            RECT clip = target->clip;
            if (state.hasClip) {
                if (hadClip) {
                    // Playback keeps to both clips: a recorded 0..20 on a target clipped to 10..30
                    // draws in 10..20.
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
            // The target's own clip is put back, otherwise one operation's clip would narrow all
            // that follow.
            target->hasClip = hadClip;
            target->clip = clip;
        });
    } catch (const std::bad_alloc&) {
        // A failed push_back leaves the list as it was, so the operations recorded so far can
        // still be played.
        return FALSE;
    }
    return TRUE;
}

// The casts are unchecked, so kind must be the real kind of the object. The return value is the
// previous object, except for regions.
HGDIOBJ SelectDrawingObject(HDC__* dc, HGDIOBJ object, Kind kind)
{
    CStockObjects& stock = Stock();
    switch (kind) {
    case Kind::Pen:
        return Exchange(dc->pen, static_cast<HPEN__*>(object), &stock.blackPen);
    case Kind::Brush:
        return Exchange(dc->brush, static_cast<HBRUSH__*>(object), &stock.whiteBrush);
    case Kind::Font:
        // The recorder refers to fonts by slot number, so the selection is written as a record
        // holding that slot.
        if (dc->recorder) {
            WORD slot = dc->recorder->FontSlot(static_cast<HFONT__*>(object));
            dc->recorder->Record(META_SELECTOBJECT, {slot});
        }
        return Exchange(dc->font, static_cast<HFONT__*>(object), &stock.systemFont);
    case Kind::Region:
        // Selecting a region yields its kind, a small number carried in a handle. It must not be
        // followed as a pointer or selected back.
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
        // Regions have no selection count to check: SelectClipRgn copies the region into the DC,
        // so a clip survives the deletion of its region.
        Untrack(object);
        delete static_cast<HRGN__*>(object);
        return TRUE;
    default:
        return FALSE;
    }
}

// Accepts a null DC. The reference points into the selected font or the stock font, so it must not
// be kept beyond the life of that font.
const LOGFONTA& CurrentFont(const HDC__* dc)
{
    return dc && dc->font ? dc->font->logfont : Stock().systemFont.logfont;
}

// Needed before a DC goes away: a count left above zero would make Delete refuse the object from
// then on.
void ReleaseSelections(HDC__* dc)
{
    Deselect(dc->pen);
    Deselect(dc->brush);
    Deselect(dc->font);
}

}  // namespace gdi

// The same index gives the same address on each call, and an unknown index gives null.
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

// The width is ignored, and a style other than PS_NULL becomes solid, so a dashed pen draws a full
// line. The colour keeps its low 24 bits.
HPEN CreatePen(int style, int, COLORREF color)
{
    Stock();
    HPEN__ pen;
    pen.style = style == PS_NULL ? PS_NULL : PS_SOLID;
    pen.color = color & 0x00FFFFFF;
    return Create(pen, gdi::Kind::Pen);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*)
{
    if (!brush)
        return nullptr;
    HPEN pen = CreatePen(PS_SOLID, static_cast<int>(width), brush->lbColor);
    // The width counts only for a geometric pen with a solid brush, where 0 is raised to 1. Other
    // pens keep the default geometricWidth.
    if (pen && (style & PS_GEOMETRIC) && brush->lbStyle == BS_SOLID)
        reinterpret_cast<HPEN__*>(pen)->geometricWidth = static_cast<int>(std::max<DWORD>(1, width));
    return pen;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    Stock();
    HBRUSH__ brush;
    brush.color = color & 0x00FFFFFF;
    return Create(brush, gdi::Kind::Brush);
}

HBRUSH CreateHatchBrush(int style, COLORREF color)
{
    // The hatch styles are consecutive numbers, so two comparisons cover the whole set.
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
        return nullptr;
    Stock();
    HBRUSH__ brush;
    brush.color = color & 0x00FFFFFF;
    brush.hatch = style;
    return Create(brush, gdi::Kind::Brush);
}

HFONT CreateFontIndirectA(const LOGFONTA* logfont)
{
    if (!logfont)
        return nullptr;
    Stock();
    HFONT__ font;
    font.logfont = *logfont;
    // The caller's name may fill the array with no terminator. Ending it here keeps later string
    // reads inside the array, at the cost of the last character of an overlong name.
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
    // The colour is split into two words, low word first: RGB(0x12, 0x34, 0x56) is 0x00563412 and
    // is recorded as 0x3412, 0x0056.
    if (found->recorder)
        found->recorder->Record(META_SETTEXTCOLOR, {static_cast<WORD>(found->textColor & 0xFFFF),
                                                    static_cast<WORD>(found->textColor >> 16)});
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color)
{
    HDC__* found = gdi::FindDC(dc);
    // Stored colours have a zero top byte, so a previous colour cannot be mistaken for
    // CLR_INVALID.
    return found ? std::exchange(found->bkColor, color & 0x00FFFFFF) : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode)
{
    HDC__* found = gdi::FindDC(dc);
    // Neither mode has the value 0, so 0 is free to report failure, and a refused mode leaves the
    // DC unchanged.
    if (!found || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    if (found->recorder)
        found->recorder->Record(META_SETBKMODE, {static_cast<WORD>(mode)});
    return std::exchange(found->bkMode, mode);
}

COLORREF GetTextColor(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->bkColor : CLR_INVALID;
}

int GetBkMode(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->bkMode : 0;
}

// Null can mean an unknown DC or one with no font selected; CurrentFont answers the second case
// with the system font instead.
HFONT GetCurrentFont(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    return found ? found->font : nullptr;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length)
{
    HDC__* found = gdi::FindDC(dc);
    // Null text is accepted only with length 0.
    if (!found || (!text && length != 0))
        return FALSE;
    if (found->recorder && !gdi::RecordText(found->recorder.get(), gdi::CurrentFont(found), x, y, text, length))
        return FALSE;
    // A negative length reads up to the terminator; otherwise exactly that many bytes are taken,
    // zeros included. The copy is needed because a recorded operation can run after the caller's
    // buffer is gone.
    std::string bytes = text ? std::string(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length))
                             : std::string();
    return gdi::DrawOrRecord(found, [x, y, bytes = std::move(bytes)](HDC__* target, const gdi::CDrawState& state) {
        gdi::CPaintScope scope(target);
        if (!scope.IsActive())
            return;
        const QFont font = gdi::FontOf(state.font);
        const QString characters = gdi::TextOf(state.font, bytes);
        const QFontMetrics metrics(font);
        const gdi::CCell cell = gdi::CellOf(font);
        QPainter& painter = scope.Painter();
        // The reference point becomes the origin, turned by the escapement
        // (tenths of a degree, counter-clockwise).
        painter.translate(x, y);
        // Qt turns clockwise for positive angles, so an escapement of 900 becomes rotate(-90).
        // Whole turns are skipped.
        if (state.font.lfEscapement % 3600 != 0)
            painter.rotate(-state.font.lfEscapement / 10.0);
        // The width only where it counts: measuring lays the text out once
        // more.
        const bool centred = (state.textAlign & TA_CENTER) == TA_CENTER;
        const bool right = !centred && (state.textAlign & TA_RIGHT);
        const int width = centred || right || state.bkMode == OPAQUE ? metrics.horizontalAdvance(characters) : 0;
        const int left = centred ? -width / 2 : right ? -width : 0;
        int top = 0;
        // TA_BASELINE likewise contains the bit of TA_BOTTOM and is tested first. With an ascent
        // of 13 and a height of 16, top is -13 for baseline, -16 for bottom and 0 otherwise.
        if ((state.textAlign & TA_BASELINE) == TA_BASELINE)
            top = -cell.ascent;
        else if (state.textAlign & TA_BOTTOM)
            top = -cell.Height();
        // The background has to go down before the text, or it would cover the characters.
        if (state.bkMode == OPAQUE)
            painter.fillRect(QRect(left, top, width, cell.Height()), QColor(gdi::ToQRgb(state.bkColor)));
        painter.setFont(font);
        painter.setPen(QColor(gdi::ToQRgb(state.textColor)));
        // drawText takes the baseline, so the ascent is added back; with TA_BASELINE the sum is 0
        // and the text sits on the reference point.
        painter.drawText(QPoint(left, top + cell.ascent), characters);
    });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return FALSE;
    // Corners may come in any order; the lambda copies the sorted values, so this must happen
    // before it is made.
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return gdi::DrawOrRecord(found, [=](HDC__* target, const gdi::CDrawState& state) {
        // Widened so that the steps by one cannot overflow at the limits of int.
        long long l = left, t = top, r = right, b = bottom;
        // The inside leaves one pixel free all round, with or without a pen: 0,0,10,10 fills 1..9
        // and the four lines below take the rest.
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
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    region.Set(QRegion(r.left, r.top, r.right - r.left, r.bottom - r.top));
    // Set after the region, so that rect ends up as the sorted corners even when the rectangle is
    // empty.
    region.rect = r;
    return Create(region, gdi::Kind::Region);
}

// The DC receives copies, so the caller keeps the region and may change or delete it afterwards.
// Null removes the clip and reports SIMPLEREGION.
int SelectClipRgn(HDC dc, HRGN region)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found)
        return ERROR;
    if (!region) {
        found->hasClip = false;
        found->clipRegion.reset();
        return SIMPLEREGION;
    }
    // Checked before the DC is touched, so a wrong handle leaves the current clip in force.
    if (gdi::KindOf(region) != gdi::Kind::Region)
        return ERROR;
    found->hasClip = true;
    found->clip = region->rect;
    found->clipRegion.reset();
    // A simple region is fully described by its rectangle; other shapes also need the whole
    // QRegion, with the rectangle as its box.
    if (!region->simple) {
        found->clipRegion = std::make_shared<const QRegion>(region->region);
        return COMPLEXREGION;
    }
    // An empty rectangle still turns clipping on, with no pixels let through, which is what
    // NULLREGION reports.
    return region->rect.right > region->rect.left && region->rect.bottom > region->rect.top ? SIMPLEREGION
                                                                                          : NULLREGION;
}

void SetIconMetrics(int width, int height)
{
    // Both sizes must be in range, or neither metric is changed.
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
        // The array must hold width * height values, row by row. They are copied, so the caller
        // may free it afterwards.
        icon.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return Create(std::move(icon), gdi::Kind::Icon);
}

BOOL DestroyIcon(HICON icon)
{
    // The kind is looked up before the icon is used, so null and handles of other kinds get FALSE.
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
    const int width = icon->width;
    const int height = icon->height;
    // As Windows draws an icon: the destination AND the mask, XOR the
    // colours; no mask draws every pixel.
    return gdi::DrawOrRecord(found, [=, pixels = icon->pixels, mask = icon->mask](HDC__* target, const gdi::CDrawState&) {
        gdi::PaintCombined(target, x, y, width, height, [&](int i, int j, COLORREF& andMask, COLORREF& xorMask) {
            // Pixels lie row by row: in an icon 32 wide, (3, 2) is at 2 * 32 + 3 = 67.
            const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i);
            if (at >= pixels.size())
                return false;
            // With a mask of 0 the destination is cleared and the XOR leaves the icon's colour as
            // it is. A white mask with a black colour keeps the destination.
            andMask = at < mask.size() ? mask[at] : 0;
            xorMask = pixels[at];
            return true;
        });
    });
}

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || gdi::KindOf(metafile) != gdi::Kind::Metafile)
        return FALSE;
    // A metafile holds either raw record bytes or operations kept by DrawOrRecord, and each form
    // has its own way of playing.
    if (!metafile->recorded)
        return gdi::PlayRecords(dc, metafile->bytes);
    for (const gdi::Operation& operation : metafile->operations) {
        if (found->recording) {
            try {
                // Playing into a recording DC copies the operations across with their original
                // snapshots, not the state of the new DC. If memory runs out, those already
                // appended stay.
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
    found->windowExt = SIZE{x, y};
    return TRUE;
}

BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous)
{
    HDC__* found = gdi::FindDC(dc);
    // A zero extent is refused and the previous one stays, so this call never stores a viewport
    // side of 0.
    if (!found || x == 0 || y == 0)
        return FALSE;
    if (previous)
        *previous = found->viewportExt;
    found->viewportExt = SIZE{x, y};
    return TRUE;
}

BOOL GetViewportExtEx(HDC dc, SIZE* extent)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !extent)
        return FALSE;
    *extent = found->viewportExt;
    return TRUE;
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !origin)
        return FALSE;
    *origin = found->windowOrg;
    return TRUE;
}

// Like the other two getters, it writes nothing to the caller's structure when it returns FALSE,
// so check the result before using the value.
BOOL GetWindowExtEx(HDC dc, SIZE* extent)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !extent)
        return FALSE;
    *extent = found->windowExt;
    return TRUE;
}
