// Playing a metafile's records onto a DC: the records that this layer can
// draw are carried out through its own calls, the others passed over, as a
// player does with records it does not know. Every length comes from bytes
// that may be damaged: each record and each picture inside one is checked
// against what remains before it is read.
#include "platform/gdiqt/gdi_p.h"

#include "platform/wintypes/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Replays the bytes of a metafile on a DC. PlayRecords walks the records, wraps the parameters in
// a CParams and passes them to one CPlayer, which dispatches on the function code. The player
// keeps the objects that records create in numbered slots, which later select and delete records
// refer to, and a stack of saved states. It captures the DC's state when built and puts it back
// when destroyed, so leaving the walk early still cleans up after the records.
constexpr std::size_t kHeaderBytes = 18;
// Caps both the object slots and the saved states, so that the bytes can't make the player's
// tables grow without bound.
constexpr std::size_t kMaxSlots = 4096;

constexpr WORD META_SETTEXTALIGN = 0x012E;
constexpr WORD META_SETBKCOLOR = 0x0201;
constexpr WORD META_SETSTRETCHBLTMODE = 0x0107;
constexpr WORD META_SAVEDC = 0x001E;
constexpr WORD META_RESTOREDC = 0x0127;
constexpr WORD META_INTERSECTCLIPRECT = 0x0416;
constexpr WORD META_RECTANGLE = 0x041B;
constexpr WORD META_SETPIXEL = 0x041F;
constexpr WORD META_POLYLINE = 0x0325;
constexpr WORD META_EXTTEXTOUT = 0x0A32;
constexpr WORD META_CREATEPENINDIRECT = 0x02FA;
constexpr WORD META_CREATEBRUSHINDIRECT = 0x02FC;

constexpr WORD kOpaque = 0x0002;   // ETO_OPAQUE
constexpr WORD kClipped = 0x0004;  // ETO_CLIPPED
constexpr WORD kBrushHollow = 1;   // BS_NULL

WORD WordAt(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD DwordAt(const BYTE* p) { return static_cast<DWORD>(WordAt(p)) | (static_cast<DWORD>(WordAt(p + 2)) << 16); }

// A record's parameter words, read with their count checked.
class CParams {
public:
    // Neither copies nor owns the words: the metafile's bytes must outlive this object.
    CParams(const BYTE* p, std::size_t words) : m_p(p), m_nWords(words) {}
    std::size_t Count() const { return m_nWords; }
    bool Has(std::size_t n) const { return m_nWords >= n; }
    // Not range-checked: callers first test Has for the highest index they read. Dword takes the
    // words i and i + 1.
    WORD Word(std::size_t i) const { return WordAt(m_p + 2 * i); }
    // Coordinates are signed 16-bit.
    int Int(std::size_t i) const { return static_cast<SHORT>(Word(i)); }
    DWORD Dword(std::size_t i) const { return DwordAt(m_p + 2 * i); }
    const BYTE* Bytes(std::size_t i) const { return m_p + 2 * i; }
    std::size_t BytesFrom(std::size_t i) const { return i <= m_nWords ? 2 * (m_nWords - i) : 0; }

private:
    const BYTE* m_p;
    std::size_t m_nWords;
};

// What a DC has selected and set, to put back after the playback and on
// META_RESTOREDC.
struct CSavedState {
    // The three objects are borrowed. PlayDeleteObject keeps an object alive while a stacked state
    // names it.
    HPEN__* pen;
    HBRUSH__* brush;
    HFONT__* font;
    UINT textAlign;
    COLORREF textColor;
    COLORREF bkColor;
    int bkMode;
    bool hasClip;
    RECT clip;
    POINT position;
    int mapMode;
    int stretchMode;
};

// A packed bitmap inside a record, copied to memory aligned for its header
// once its tables and rows are known to fit.
class CRecordDib {
public:
    // Leaves m_block empty, which IsValid reports, unless header, tables and rows all lie within
    // size.
    CRecordDib(const BYTE* p, std::size_t size)
    {
        if (size < 40)
            return;
        const DWORD headerSize = DwordAt(p);
        const LONG width = static_cast<LONG>(DwordAt(p + 4));
        const LONG height = static_cast<LONG>(DwordAt(p + 8));
        const WORD bitCount = WordAt(p + 14);
        const DWORD compression = DwordAt(p + 16);
        const DWORD used = DwordAt(p + 32);
        if (headerSize < 40 || headerSize > size || width < 1 || width > 0x7FFF || height == 0 || height < -0x7FFF ||
            height > 0x7FFF || (compression != BI_RGB && compression != BI_BITFIELDS))
            return;
        // At 8 bits or fewer, a used count of 0 means a full table: 4 bits give 16 entries, 64
        // bytes. Above 8 bits a table is there only if the header counts one.
        std::size_t colours = bitCount <= 8 ? (used ? used : (1u << bitCount)) : used;
        if (colours > 256)
            return;
        std::size_t tables = colours * 4;
        // With a plain 40-byte header the three channel masks follow it as separate DWORDs, 12
        // bytes; a longer header has them within it.
        if (compression == BI_BITFIELDS && headerSize == 40)
            tables += 12;
        const std::size_t stride = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
        const std::size_t rows = static_cast<std::size_t>(height < 0 ? -height : height);
        const std::size_t bitsAt = headerSize + tables;
        // The first test keeps the subtraction in the second from wrapping. A 2 by 2 picture at 24
        // bits without a table needs 40 bytes plus 2 rows of 8, so 56.
        if (bitsAt > size || stride * rows > size - bitsAt)
            return;
        // DWORD storage gives the alignment that Info's cast to BITMAPINFO needs. The size is
        // rounded up and one DWORD added, so 56 bytes take 15 DWORDs.
        m_block.assign((bitsAt + stride * rows + 3) / 4 + 1, 0);
        std::memcpy(m_block.data(), p, bitsAt + stride * rows);
        m_nBitsAt = bitsAt;
    }
    bool IsValid() const { return !m_block.empty(); }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(m_block.data()); }
    const void* Bits() const { return reinterpret_cast<const BYTE*>(m_block.data()) + m_nBitsAt; }

private:
    std::vector<DWORD> m_block;
    std::size_t m_nBitsAt = 0;
};

class CPlayer {
public:
    CPlayer(HDC dc, HDC__* found, std::size_t objects) : m_dc(dc), m_pDC(found), m_slots(std::min(objects, kMaxSlots))
    {
        m_initial = Save();
    }
    // The state goes back first, so that the objects made by the records are no longer selected
    // when they are deleted. The loop also frees objects that the records never deleted
    // themselves.
    ~CPlayer()
    {
        Restore(m_initial);
        for (HGDIOBJ object : m_slots)
            if (object)
                DeleteObject(object);
    }

    // Carries out one record. Parameters mostly stand in the reverse order of the call's
    // arguments, so y precedes x and a rectangle starts with its bottom edge. A known record with
    // too few words is ignored, and playback goes on with the next.
    void Play(WORD function, const CParams& p)
    {
        switch (function) {
        case META_SETBKMODE:
            if (p.Has(1))
                SetBkMode(m_dc, p.Word(0));
            break;
        case META_SETMAPMODE:
            if (p.Has(1))
                SetMapMode(m_dc, p.Word(0));
            break;
        case META_SETSTRETCHBLTMODE:
            if (p.Has(1))
                SetStretchBltMode(m_dc, p.Word(0));
            break;
        case META_SETTEXTALIGN:
            if (p.Has(1))
                SetTextAlign(m_dc, p.Word(0));
            break;
        case META_SETTEXTCOLOR:
            if (p.Has(2))
                SetTextColor(m_dc, p.Dword(0));
            break;
        case META_SETBKCOLOR:
            if (p.Has(2))
                SetBkColor(m_dc, p.Dword(0));
            break;
        case META_MOVETO:
            if (p.Has(2))
                MoveToEx(m_dc, p.Int(1), p.Int(0), nullptr);
            break;
        case META_LINETO:
            if (p.Has(2))
                LineTo(m_dc, p.Int(1), p.Int(0));
            break;
        case META_POLYLINE:
            PlayPolyline(p);
            break;
        case META_RECTANGLE:
            if (p.Has(4))
                Rectangle(m_dc, p.Int(3), p.Int(2), p.Int(1), p.Int(0));
            break;
        case META_SETPIXEL:
            if (p.Has(4))
                SetPixelV(m_dc, p.Int(3), p.Int(2), p.Dword(0));
            break;
        case META_INTERSECTCLIPRECT:
            if (p.Has(4))
                IntersectClipRect(m_dc, p.Int(3), p.Int(2), p.Int(1), p.Int(0));
            break;
        case META_SAVEDC:
            if (m_saved.size() < kMaxSlots)
                m_saved.push_back(Save());
            break;
        case META_RESTOREDC:
            PlayRestore(p);
            break;
        case META_PATBLT:
            if (p.Has(6))
                PatBlt(m_dc, p.Int(5), p.Int(4), p.Int(3), p.Int(2), p.Dword(0));
            break;
        case META_TEXTOUT:
            PlayTextOut(p);
            break;
        case META_EXTTEXTOUT:
            PlayExtTextOut(p);
            break;
        // Word 2, the second half of the width point, isn't used. Styles other than PS_NULL are
        // drawn solid.
        case META_CREATEPENINDIRECT:
            if (p.Has(5))
                Keep(CreatePen(p.Word(0) == PS_NULL ? PS_NULL : PS_SOLID, p.Int(1), p.Dword(3)));
            break;
        case META_CREATEBRUSHINDIRECT:
            if (p.Has(3))
                Keep(p.Word(0) == kBrushHollow ? GetStockObject(NULL_BRUSH) : CreateSolidBrush(p.Dword(1)));
            break;
        case META_CREATEFONTINDIRECT:
            PlayCreateFont(p);
            break;
        case META_SELECTOBJECT:
            if (p.Has(1) && p.Word(0) < m_slots.size() && m_slots[p.Word(0)])
                SelectObject(m_dc, m_slots[p.Word(0)]);
            break;
        case META_DELETEOBJECT:
            PlayDeleteObject(p);
            break;
        case META_DIBBITBLT:
            PlayBlit(p, 8, false);
            break;
        case META_DIBSTRETCHBLT:
            PlayBlit(p, 10, true);
            break;
        case META_STRETCHDIB:
            PlayStretchDib(p);
            break;
        default:
            break;   // not drawn by this layer
        }
    }

private:
    CSavedState Save() const
    {
        return CSavedState{m_pDC->pen,     m_pDC->brush,   m_pDC->font,    m_pDC->textAlign,
                           m_pDC->textColor, m_pDC->bkColor, m_pDC->bkMode,  m_pDC->hasClip,
                           m_pDC->clip,    m_pDC->position, m_pDC->mapMode, m_pDC->stretchMode};
    }

    // Selects the saved objects and writes the remaining fields straight into the DC. Where
    // nothing was selected, a stock object is selected first so that SelectObject lets go of the
    // current one; Unselect then removes the stock object too.
    void Restore(const CSavedState& state)
    {
        SelectObject(m_dc, state.pen ? static_cast<HGDIOBJ>(state.pen) : GetStockObject(BLACK_PEN));
        SelectObject(m_dc, state.brush ? static_cast<HGDIOBJ>(state.brush) : GetStockObject(WHITE_BRUSH));
        SelectObject(m_dc, state.font ? static_cast<HGDIOBJ>(state.font) : GetStockObject(SYSTEM_FONT));
        // A DC without a selection before keeps none (the stock objects
        // stand for none).
        if (!state.pen)
            Unselect(m_pDC->pen);
        if (!state.brush)
            Unselect(m_pDC->brush);
        if (!state.font)
            Unselect(m_pDC->font);
        m_pDC->textAlign = state.textAlign;
        m_pDC->textColor = state.textColor;
        m_pDC->bkColor = state.bkColor;
        m_pDC->bkMode = state.bkMode;
        m_pDC->hasClip = state.hasClip;
        m_pDC->clip = state.clip;
        m_pDC->position = state.position;
        m_pDC->mapMode = state.mapMode;
        m_pDC->stretchMode = state.stretchMode;
    }

    // Takes one from the object's selection count and clears the DC's pointer. Both must change
    // together, or the count would no longer match the DCs that hold the object.
    template <class Object>
    static void Unselect(Object*& selected)
    {
        if (selected)
            --selected->selections;
        selected = nullptr;
    }

    // Takes over the object. Records refer to objects by slot, and a new one goes to the first
    // free slot: with 0 to 2 filled and 1 deleted, the next object becomes 1 again.
    void Keep(HGDIOBJ object)
    {
        if (!object)
            return;
        auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
        if (free == m_slots.end()) {
            DeleteObject(object);   // no slot left: the header promised fewer objects
            return;
        }
        *free = object;
    }

    void PlayDeleteObject(const CParams& p)
    {
        if (!p.Has(1) || p.Word(0) >= m_slots.size() || !m_slots[p.Word(0)])
            return;
        HGDIOBJ object = m_slots[p.Word(0)];
        // A selected object goes back to the stock one of its kind first.
        if (object == m_pDC->pen)
            SelectObject(m_dc, GetStockObject(BLACK_PEN));
        else if (object == m_pDC->brush)
            SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
        else if (object == m_pDC->font)
            SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
        // Deleting the object now would leave PlayRestore selecting one that no longer exists.
        for (const CSavedState& state : m_saved)
            if (object == state.pen || object == state.brush || object == state.font)
                return;   // a saved state still names it: it goes at the end
        DeleteObject(object);
        m_slots[p.Word(0)] = nullptr;
    }

    void PlayRestore(const CParams& p)
    {
        if (!p.Has(1) || m_saved.empty())
            return;
        // Negative: relative to the newest save; positive: the save of that
        // number.
        const int which = p.Int(0);
        // Index of the save to restore. With 3 saves, -1 gives 2, the newest, and 1 gives 0, the
        // oldest; 0 gives -1 and is refused.
        const long long keep = which < 0 ? static_cast<long long>(m_saved.size()) + which : which - 1;
        if (keep < 0 || keep >= static_cast<long long>(m_saved.size()))
            return;
        Restore(m_saved[static_cast<std::size_t>(keep)]);
        // The restored save is dropped too, along with those made after it.
        m_saved.resize(static_cast<std::size_t>(keep));
    }

    // The points follow the count as x, y pairs, unlike the reversed order elsewhere: 3 points
    // take 1 + 6 = 7 words. A single point draws nothing.
    void PlayPolyline(const CParams& p)
    {
        if (!p.Has(1))
            return;
        const std::size_t count = p.Word(0);
        if (count < 2 || !p.Has(1 + 2 * count))
            return;
        const POINT before = m_pDC->position;
        MoveToEx(m_dc, p.Int(1), p.Int(2), nullptr);
        for (std::size_t i = 1; i < count; ++i)
            LineTo(m_dc, p.Int(1 + 2 * i), p.Int(2 + 2 * i));
        m_pDC->position = before;   // a polyline leaves the current position
    }

    // The text of a record in the font's encoding: the legacy code page, or
    // the codes of a symbol face as they stand.
    std::string Text(const BYTE* bytes, std::size_t count) const
    {
        std::string_view raw(reinterpret_cast<const char*>(bytes), count);
        if (gdi::IsSymbolFont(gdi::CurrentFont(m_pDC)))
            return std::string(raw);
        // The result may be longer than count, since one code page byte can become several UTF-8
        // bytes; callers pass on text.size(), not the record's count.
        return CodePageToUtf8(raw, CP_ACP);
    }

    // Reads what RecordText writes: byte count, padded string, y, x. With 5 bytes the string takes
    // words 1 to 3, y is word 4 and x word 5, so 6 words are required.
    void PlayTextOut(const CParams& p)
    {
        if (!p.Has(1))
            return;
        const std::size_t count = p.Word(0);
        const std::size_t words = (count + 1) / 2;
        if (!p.Has(1 + words + 2))
            return;
        const std::string text = Text(p.Bytes(1), count);
        TextOutA(m_dc, p.Int(1 + words + 1), p.Int(1 + words), text.data(), static_cast<int>(text.size()));
    }

    // The layout is y, x, byte count and options, then a rectangle if an option uses one, then the
    // string. Words after the string, such as character spacing, are left unread.
    void PlayExtTextOut(const CParams& p)
    {
        if (!p.Has(4))
            return;
        const int y = p.Int(0), x = p.Int(1);
        const std::size_t count = p.Word(2);
        const WORD options = p.Word(3);
        std::size_t at = 4;
        RECT rect{};
        const bool hasRect = (options & (kOpaque | kClipped)) != 0;
        if (hasRect) {
            if (!p.Has(8))
                return;
            rect = RECT{p.Int(4), p.Int(5), p.Int(6), p.Int(7)};
            at = 8;
        }
        if (p.BytesFrom(at) < count)
            return;
        const std::string text = Text(p.Bytes(at), count);
        // The record's clipping applies to its own text alone, so the DC's clip is kept here and
        // put back after the output.
        const bool hadClip = m_pDC->hasClip;
        const RECT clip = m_pDC->clip;
        const std::shared_ptr<const QRegion> clipRegion = m_pDC->clipRegion;
        // The fill comes before the text, which it would otherwise cover, and before the clip is
        // narrowed.
        if (options & kOpaque)
            gdi::FillLogical(m_pDC, rect.left, rect.top, rect.right, rect.bottom, m_pDC->bkColor);
        if (options & kClipped)
            IntersectClipRect(m_dc, rect.left, rect.top, rect.right, rect.bottom);
        TextOutA(m_dc, x, y, text.data(), static_cast<int>(text.size()));
        m_pDC->hasClip = hadClip;
        m_pDC->clip = clip;
        m_pDC->clipRegion = clipRegion;
    }

    // Mirrors the record that FontSlot writes: five words of numbers, four words holding eight
    // flag bytes, then the face name.
    void PlayCreateFont(const CParams& p)
    {
        if (!p.Has(9))
            return;
        LOGFONTA font;
        font.lfHeight = p.Int(0);
        font.lfWidth = p.Int(1);
        font.lfEscapement = p.Int(2);
        font.lfOrientation = p.Int(3);
        font.lfWeight = p.Int(4);
        const BYTE* flags = p.Bytes(5);
        font.lfItalic = flags[0];
        font.lfUnderline = flags[1];
        font.lfStrikeOut = flags[2];
        font.lfCharSet = flags[3];
        font.lfOutPrecision = flags[4];
        font.lfClipPrecision = flags[5];
        font.lfQuality = flags[6];
        font.lfPitchAndFamily = flags[7];
        // The name ends at its first zero byte, at the record's end or after LF_FACESIZE - 1
        // bytes, whichever comes first.
        const std::size_t faceBytes = std::min<std::size_t>(p.BytesFrom(9), LF_FACESIZE - 1);
        const BYTE* face = p.Bytes(9);
        const std::size_t length = std::find(face, face + faceBytes, 0) - face;
        std::memcpy(font.lfFaceName, face, length);
        Keep(CreateFontIndirectA(&font));
    }

    // A blit record: rop, source size when stretched, source corner,
    // destination, then the picture; fields: the words before the picture.
    // Without a picture a reserved word follows the source corner.
    void PlayBlit(const CParams& p, std::size_t fields, bool stretched)
    {
        // One word beyond the fixed fields is the reserved word, so a picture needs more than
        // that. For a plain blit, with fields 8, 9 words mean no picture and 10 or more mean one.
        const bool picture = p.Count() > fields + 1;
        if (!p.Has(fields))
            return;
        const DWORD rop = p.Dword(0);
        std::size_t i = 2;
        int srcHeight = 0, srcWidth = 0;
        if (stretched) {
            srcHeight = p.Int(i++);
            srcWidth = p.Int(i++);
        }
        const int ySrc = p.Int(i++);
        const int xSrc = p.Int(i++);
        // In the 9-word case the source corner is words 2 and 3, word 4 is skipped, and height,
        // width, y and x are words 5 to 8.
        if (!picture && p.Count() == fields + 1)
            ++i;
        const int height = p.Int(i++);
        const int width = p.Int(i++);
        const int y = p.Int(i++);
        const int x = p.Int(i++);
        // An unstretched record has no source size; equal sizes make the StretchBlt below copy one
        // to one.
        if (!stretched) {
            srcWidth = width;
            srcHeight = height;
        }
        if (!picture) {
            PatBlt(m_dc, x, y, width, height, rop);
            return;
        }
        CRecordDib dib(p.Bytes(fields), p.BytesFrom(fields));
        if (!dib.IsValid())
            return;
        // The picture upright in a memory DC, which the operation reads as
        // any source, rows counted from the top.
        const int w = dib.Info()->bmiHeader.biWidth;
        const int h = std::abs(static_cast<int>(dib.Info()->bmiHeader.biHeight));
        HDC memory = CreateCompatibleDC(m_dc);
        HBITMAP bitmap = CreateCompatibleBitmap(memory, w, h);
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (old && StretchDIBits(memory, 0, 0, w, h, 0, 0, w, h, dib.Bits(), dib.Info(), DIB_RGB_COLORS, SRCCOPY))
            StretchBlt(m_dc, x, y, width, height, memory, xSrc, ySrc, srcWidth, srcHeight, rop);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }

    // After the operation and usage come source height, width, y and x, then the same for the
    // destination, and the picture starts at word 11. Operations other than SRCCOPY are passed
    // over.
    void PlayStretchDib(const CParams& p)
    {
        if (!p.Has(11))
            return;
        const DWORD rop = p.Dword(0);
        const WORD usage = p.Word(2);
        CRecordDib dib(p.Bytes(11), p.BytesFrom(11));
        if (!dib.IsValid() || rop != SRCCOPY)
            return;
        StretchDIBits(m_dc, p.Int(10), p.Int(9), p.Int(8), p.Int(7), p.Int(6), p.Int(5), p.Int(4), p.Int(3),
                      dib.Bits(), dib.Info(), usage, rop);
    }

    // The same DC twice: the handle for the GDI calls, the object for fields read or written
    // directly.
    HDC m_dc;
    HDC__* m_pDC;
    std::vector<HGDIOBJ> m_slots;
    CSavedState m_initial;
    std::vector<CSavedState> m_saved;
};

}  // namespace

namespace gdi {

// Draws as it reads: when a damaged length ends the walk with FALSE, the records before it have
// been played already. Data that stops without META_EOF counts as success once fewer than 6 bytes
// remain.
BOOL PlayRecords(HDC dc, const std::vector<BYTE>& bytes)
{
    HDC__* found = FindDC(dc);
    if (!found || bytes.size() < kHeaderBytes)
        return FALSE;
    CPlayer player(dc, found, WordAt(bytes.data() + 10));
    const BYTE* data = bytes.data();
    const std::size_t size = bytes.size();
    for (std::size_t at = kHeaderBytes; size - at >= 6;) {
        const DWORD words = DwordAt(data + at);
        const WORD function = WordAt(data + at + 4);
        // Tested before the length, so a closing record ends the playback whatever length it
        // states.
        if (function == META_EOF)
            return TRUE;
        // A length below 3 would make words - 3 wrap, and one past the end would have CParams read
        // outside the bytes.
        if (words < 3 || words > (size - at) / 2)
            return FALSE;
        player.Play(function, CParams(data + at + 6, words - 3));
        at += static_cast<std::size_t>(words) * 2;
    }
    return TRUE;
}

}  // namespace gdi
