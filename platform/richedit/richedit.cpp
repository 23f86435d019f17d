/*
 * Puts a Windows-style rich edit control on top of a document engine: records, messages and
 * notices outside, a ter document of runs, looks and paragraphs inside. The free functions
 * translate between the two; a record's mask tells which attributes are uniform when read and
 * which to change when written. Typing, deleting and pasting first pass the read-only test and
 * MayEdit, which may ask the owner, and then go to m_editor. The engine's change handler leads to
 * AfterChange, which sends the change notices and ends in AfterSelection, which reports a moved
 * selection. Code that only moves the selection calls AfterSelection itself.
 */
#include "platform/richedit/richedit.h"

#include "platform/ter/ter.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstring>
#include <set>

using ter::CCharFormat;
using ter::CDocument;
using ter::CParaFormat;

namespace {

// The text form shared by the getters: a paragraph end is a lone \r here, where StreamOut and the
// clipboard use \r\n.
constexpr ter::SPlainTextOptions kFieldText{"\r", "\xEF\xBF\xBC", true, false};

// Ties one mask bit and one effect bit of the record to one style bit of the engine. Describe,
// Narrow and Apply all loop over the table, but the full mask in Describe is written out by hand,
// so a new row needs its bit there too. Subscript and superscript stay outside because they share
// one mask and exclude each other.
struct SEffect {
    DWORD nMask;
    DWORD nEffect;
    std::uint32_t nStyle;
};
constexpr SEffect kEffects[] = {
    {CFM_BOLD, CFE_BOLD, ter::TS_BOLD},
    {CFM_ITALIC, CFE_ITALIC, ter::TS_ITALIC},
    {CFM_UNDERLINE, CFE_UNDERLINE, ter::TS_ULINE},
    {CFM_STRIKEOUT, CFE_STRIKEOUT, ter::TS_STRIKE},
    {CFM_PROTECTED, CFE_PROTECTED, ter::TS_PROTECT},
    {CFM_HIDDEN, CFE_HIDDEN, ter::TS_HIDDEN},
};

// The record of one look: every attribute, the mask full.
CHARFORMAT2 Describe(const CDocument& doc, const CCharFormat& f)
{
    CHARFORMAT2 out;
    out.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_HIDDEN | CFM_SUBSCRIPT |
                 CFM_SIZE | CFM_COLOR | CFM_BACKCOLOR | CFM_FACE | CFM_CHARSET | CFM_OFFSET;
    for (const SEffect& e : kEffects)
        if (f.nStyle & e.nStyle)
            out.dwEffects |= e.nEffect;
    if (f.nStyle & ter::TS_SUBSCR)
        out.dwEffects |= CFE_SUBSCRIPT;
    else if (f.nStyle & ter::TS_SUPSCR)
        out.dwEffects |= CFE_SUPERSCRIPT;
    // Half points become twips: 12 points are 24 half points and 240 twips.
    out.yHeight = f.nHalfPoints * 10;
    out.yOffset = f.nOffset * 10;
    // An index of 0 or less, one beyond the table and an entry marked bAuto all count as
    // automatic; the rgb field then keeps its initial value.
    auto color = [&](int index, COLORREF& rgb, DWORD autoEffect) {
        if (index <= 0 || static_cast<std::size_t>(index) >= doc.m_vColors.size() ||
            doc.m_vColors[static_cast<std::size_t>(index)].bAuto)
            out.dwEffects |= autoEffect;
        else
            rgb = doc.m_vColors[static_cast<std::size_t>(index)].rgb;
    };
    color(f.nColor, out.crTextColor, CFE_AUTOCOLOR);
    color(f.nBackColor, out.crBackColor, CFE_AUTOBACKCOLOR);
    // A negative font index stands for the document's default font.
    const ter::CFontDef* font = doc.FindFont(f.nFont >= 0 ? f.nFont : doc.m_nDefaultFont);
    if (font) {
        // One byte of the face name is kept back for the terminator. The copy does not write it,
        // so the record must already hold a zero there.
        const std::size_t n = std::min<std::size_t>(font->sName.size(), LF_FACESIZE - 1);
        std::memcpy(out.szFaceName, font->sName.data(), n);
        out.bCharSet = static_cast<BYTE>(std::max(font->nCharset, 0));
    }
    return out;
}

// Clears from the mask what differs between two records.
void Narrow(CHARFORMAT2& into, const CHARFORMAT2& other)
{
    // The values in the first record stay as they are; only its mask shrinks. With one look bold
    // at 240 twips and another bold at 280, CFM_BOLD survives and CFM_SIZE goes. A bit once lost
    // does not come back, so any number of records can be narrowed in turn.
    DWORD same = 0;
    for (const SEffect& e : kEffects)
        if ((into.dwEffects & e.nEffect) == (other.dwEffects & e.nEffect))
            same |= e.nMask;
    // CFM_SUBSCRIPT covers both the subscript and the superscript effect bit, so one comparison
    // settles both.
    if ((into.dwEffects & CFM_SUBSCRIPT) == (other.dwEffects & CFM_SUBSCRIPT))
        same |= CFM_SUBSCRIPT;
    if (into.yHeight == other.yHeight)
        same |= CFM_SIZE;
    if (into.yOffset == other.yOffset)
        same |= CFM_OFFSET;
    // The automatic flag has to match as well as the value, since an automatic colour and a real
    // one can carry the same rgb.
    if ((into.dwEffects & CFE_AUTOCOLOR) == (other.dwEffects & CFE_AUTOCOLOR) && into.crTextColor == other.crTextColor)
        same |= CFM_COLOR;
    if ((into.dwEffects & CFE_AUTOBACKCOLOR) == (other.dwEffects & CFE_AUTOBACKCOLOR) &&
        into.crBackColor == other.crBackColor)
        same |= CFM_BACKCOLOR;
    if (std::strcmp(into.szFaceName, other.szFaceName) == 0)
        same |= CFM_FACE;
    if (into.bCharSet == other.bCharSet)
        same |= CFM_CHARSET;
    into.dwMask &= same;
}

// Applies what a record's mask names to a look.
void Apply(CDocument& doc, const CHARFORMAT2& in, CCharFormat& f)
{
    // A bit in the mask but not in the effects switches the attribute off. What the mask leaves
    // out is not touched, so one record can be applied to text of mixed looks without levelling
    // the rest.
    for (const SEffect& e : kEffects)
        if (in.dwMask & e.nMask) {
            if (in.dwEffects & e.nEffect)
                f.nStyle |= e.nStyle;
            else
                f.nStyle &= ~e.nStyle;
        }
    // The kind follows the style bit, so naming underline in the mask replaces any other kind with
    // 1, or with 0 when it is switched off.
    if ((in.dwMask & CFM_UNDERLINE))
        f.nUnderlineKind = (f.nStyle & ter::TS_ULINE) ? 1 : 0;
    // Both bits are cleared first so that the two never stand together; subscript wins if the
    // record asks for both.
    if (in.dwMask & CFM_SUBSCRIPT) {
        f.nStyle &= ~(ter::TS_SUBSCR | ter::TS_SUPSCR);
        if (in.dwEffects & CFE_SUBSCRIPT)
            f.nStyle |= ter::TS_SUBSCR;
        else if (in.dwEffects & CFE_SUPERSCRIPT)
            f.nStyle |= ter::TS_SUPSCR;
    }
    // Twips go back to half points, 240 to 24. A height of zero or less is ignored, and a tiny one
    // such as 5 divides to 0 and is raised to 1.
    if ((in.dwMask & CFM_SIZE) && in.yHeight > 0)
        f.nHalfPoints = std::clamp<int>(static_cast<int>(in.yHeight / 10), 1, 3276);
    if (in.dwMask & CFM_OFFSET)
        f.nOffset = std::clamp<int>(static_cast<int>(in.yOffset / 10), -3276, 3276);
    // Index 0 is the automatic colour. A new colour may be added to the document's table, which is
    // why the document is passed in as writable.
    if (in.dwMask & CFM_COLOR)
        f.nColor = (in.dwEffects & CFE_AUTOCOLOR) ? 0 : doc.FindOrAddColor(in.crTextColor);
    if (in.dwMask & CFM_BACKCOLOR) {
        f.nBackColor = (in.dwEffects & CFE_AUTOBACKCOLOR) ? 0 : doc.FindOrAddColor(in.crBackColor);
        f.nHighlight = 0;
    }
    // An empty name leaves the font alone. The character set counts only together with a face:
    // CFM_CHARSET by itself changes nothing, and without it -1 is passed on. The strnlen bound
    // covers a name that fills the array with no terminator.
    if ((in.dwMask & CFM_FACE) && in.szFaceName[0]) {
        const std::string face(in.szFaceName, strnlen(in.szFaceName, LF_FACESIZE));
        f.nFont = doc.FindOrAddFont(face, (in.dwMask & CFM_CHARSET) ? in.bCharSet : -1);
    }
}

// The distinct looks of the text between two positions.
std::set<std::uint32_t> LooksOf(const CDocument& doc, std::size_t from, std::size_t to)
{
    // Holds format indexes, so a look shared by many runs is described only once by the caller.
    std::set<std::uint32_t> looks;
    const ter::SLocation a = doc.Locate(from);
    const ter::SLocation b = doc.Locate(to);
    for (std::size_t p = a.nPara; p <= b.nPara && p < doc.m_vParas.size(); ++p) {
        const std::size_t start = p == a.nPara ? a.nOffset : 0;
        // A paragraph before the last one counts its end mark as one more position. With
        // paragraphs "abc" and "de", the range 2 to 5 covers offsets 2 to 4 of the first and 0 to
        // 1 of the second.
        const std::size_t end = p == b.nPara ? b.nOffset : doc.m_vParas[p].GetLength() + 1;
        std::size_t at = 0;
        for (const ter::CRun& run : doc.m_vParas[p].vRuns) {
            const std::size_t next = at + run.nChars;
            // The overlap test is half open: a run that ends at the start, or begins at the end,
            // does not count. Runs of other kinds than text add no look.
            if (run.eKind == ter::ERunKind::Text && run.nChars > 0 && next > start && at < end)
                looks.insert(run.nFormat);
            at = next;
        }
        // A paragraph end takes the look of the text before it.
        if (end > doc.m_vParas[p].GetLength() && looks.empty())
            looks.insert(doc.GetFormatAt(doc.GetParaStart(p) + doc.m_vParas[p].GetLength()));
    }
    return looks;
}

// Not an exact inverse of AlignOf: Distribute is reported as PFA_JUSTIFY, so writing such a record
// back with PFM_ALIGNMENT turns the paragraph into Justify.
WORD AlignmentOf(ter::EAlign align)
{
    switch (align) {
    case ter::EAlign::Center: return PFA_CENTER;
    case ter::EAlign::Right: return PFA_RIGHT;
    case ter::EAlign::Justify:
    case ter::EAlign::Distribute: return PFA_JUSTIFY;
    default: return PFA_LEFT;
    }
}

// A value outside the three named ones falls back to Left.
ter::EAlign AlignOf(WORD alignment)
{
    switch (alignment) {
    case PFA_CENTER: return ter::EAlign::Center;
    case PFA_RIGHT: return ter::EAlign::Right;
    case PFA_JUSTIFY: return ter::EAlign::Justify;
    default: return ter::EAlign::Left;
    }
}

PARAFORMAT2 DescribePara(const CParaFormat& f)
{
    PARAFORMAT2 out;
    out.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_SPACEBEFORE |
                 PFM_SPACEAFTER | PFM_PAGEBREAKBEFORE | PFM_NUMBERING;
    // The record's offset is the first line's place against the others: an
    // indent of the first line is a negative offset.
    out.dxStartIndent = f.nLeft + f.nFirst;
    // A hanging paragraph with nLeft 720 and nFirst -360 gives a start indent of 360 and an offset
    // of 360.
    out.dxOffset = -f.nFirst;
    out.dxRightIndent = f.nRight;
    out.wAlignment = AlignmentOf(f.eAlign);
    // Tab stops beyond the record's array are left out of the record; the paragraph itself keeps
    // them.
    out.cTabCount = static_cast<short>(std::min<std::size_t>(f.vTabs.size(), PARAFORMAT2::kMaxTabStops));
    for (short i = 0; i < out.cTabCount; ++i)
        out.rgxTabs[i] = f.vTabs[static_cast<std::size_t>(i)].nPos;
    out.dySpaceBefore = f.nBefore;
    out.dySpaceAfter = f.nAfter;
    if (f.bPageBreakBefore)
        out.wEffects |= PFE_PAGEBREAKBEFORE;
    return out;
}

void NarrowPara(PARAFORMAT2& into, const PARAFORMAT2& other)
{
    // DescribePara reads no numbering from the paragraph, so this bit has nothing to compare and
    // always stays.
    DWORD same = PFM_NUMBERING;
    if (into.dxStartIndent == other.dxStartIndent)
        same |= PFM_STARTINDENT;
    if (into.dxOffset == other.dxOffset)
        same |= PFM_OFFSET;
    if (into.dxRightIndent == other.dxRightIndent)
        same |= PFM_RIGHTINDENT;
    if (into.wAlignment == other.wAlignment)
        same |= PFM_ALIGNMENT;
    // The counts are compared first, so the element test stays within the filled part of both
    // arrays.
    if (into.cTabCount == other.cTabCount &&
        std::equal(into.rgxTabs, into.rgxTabs + into.cTabCount, other.rgxTabs))
        same |= PFM_TABSTOPS;
    if (into.dySpaceBefore == other.dySpaceBefore)
        same |= PFM_SPACEBEFORE;
    if (into.dySpaceAfter == other.dySpaceAfter)
        same |= PFM_SPACEAFTER;
    if ((into.wEffects & PFE_PAGEBREAKBEFORE) == (other.wEffects & PFE_PAGEBREAKBEFORE))
        same |= PFM_PAGEBREAKBEFORE;
    into.dwMask &= same;
}

void ApplyPara(const PARAFORMAT2& in, CParaFormat& f)
{
    // Start indent and offset together make the left and first-line indents.
    LONG start = f.nLeft + f.nFirst;
    // Both values start from the paragraph's own, so a record that names only one keeps the other.
    // From nLeft 720 and nFirst -360, a start indent of 1000 alone gives nLeft 1360 and nFirst
    // still -360.
    LONG offset = -f.nFirst;
    // PFM_OFFSETINDENT makes the value a shift from the present indent, but it has effect only
    // when PFM_STARTINDENT is set as well.
    if (in.dwMask & PFM_STARTINDENT)
        start = (in.dwMask & PFM_OFFSETINDENT) ? start + in.dxStartIndent : in.dxStartIndent;
    if (in.dwMask & PFM_OFFSET)
        offset = in.dxOffset;
    if (in.dwMask & (PFM_STARTINDENT | PFM_OFFSET)) {
        // The left indent is kept at zero or more, and the first-line indent is then taken from
        // that corrected value, so the first line still begins at start. Start 100 with offset
        // -300 gives nLeft 0 and nFirst 100.
        f.nLeft = std::max<LONG>(start + offset, 0);
        f.nFirst = static_cast<int>(start - f.nLeft);
    }
    if (in.dwMask & PFM_RIGHTINDENT)
        f.nRight = std::max<LONG>(in.dxRightIndent, 0);
    if (in.dwMask & PFM_ALIGNMENT)
        f.eAlign = AlignOf(in.wAlignment);
    if (in.dwMask & PFM_TABSTOPS) {
        // The record's list replaces the paragraph's tabs as a whole; a count of 0 removes them
        // all.
        f.vTabs.clear();
        // The count comes from the caller, so it is held within the array before the loop. Only
        // the low 24 bits of each entry are the position; the upper byte, which carries alignment
        // and leader, is dropped.
        const int count = std::clamp<int>(in.cTabCount, 0, PARAFORMAT2::kMaxTabStops);
        for (int i = 0; i < count; ++i)
            f.vTabs.push_back(ter::CTabStop{static_cast<int>(in.rgxTabs[i] & 0xFFFFFF), 0, 0});
    }
    if (in.dwMask & PFM_SPACEBEFORE)
        f.nBefore = std::max<LONG>(in.dySpaceBefore, 0);
    if (in.dwMask & PFM_SPACEAFTER)
        f.nAfter = std::max<LONG>(in.dySpaceAfter, 0);
    if (in.dwMask & PFM_PAGEBREAKBEFORE)
        f.bPageBreakBefore = (in.wEffects & PFE_PAGEBREAKBEFORE) != 0;
}

}  // namespace

CRichEditCtrl::CRichEditCtrl()
{
    m_editor.SetChangeHandler([this] { AfterChange(); });
}

CRichEditCtrl::~CRichEditCtrl()
{
    // The handler captures this, so it is taken out before the control's members go away.
    m_editor.SetChangeHandler({});
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, "", rect, parent, id);
}

int CRichEditCtrl::OnCreate(LPCREATESTRUCT create)
{
    // Carries the style given at creation over to the engine, which does its own read-only test;
    // SetReadOnly keeps the two in step later.
    m_editor.SetReadOnly((GetStyle() & ES_READONLY) != 0);
    return CWnd::OnCreate(create);
}

long CRichEditCtrl::GetTextLength() const
{
    // Counts document positions, the unit of the offsets in this class, not bytes of the UTF-8
    // text.
    return static_cast<long>(m_editor.GetDocument().GetLength());
}

std::string CRichEditCtrl::GetText() const
{
    return m_editor.GetDocument().GetPlainText(kFieldText);
}

void CRichEditCtrl::SetText(const std::string& text)
{
    // A fresh document is built and swapped in. The font and colour tables come along because the
    // default look refers to them by index; the other looks and the paragraph formats of the old
    // text are not carried over.
    CDocument doc;
    doc.m_vFonts = m_editor.GetDocument().m_vFonts;
    doc.m_vColors = m_editor.GetDocument().m_vColors;
    doc.m_nDefaultFont = m_editor.GetDocument().m_nDefaultFont;
    doc.SetDefaultFormat(m_editor.GetDocument().GetFormat(0));
    doc.InsertText(0, text, 0);
    // Saved and put back so that the control's setting holds whatever SetDocument does to it.
    const bool readOnly = m_editor.IsReadOnly();
    m_editor.SetDocument(std::move(doc));
    m_editor.SetReadOnly(readOnly);
    AfterSelection();
}

std::string CRichEditCtrl::GetTextRange(long from, long to) const
{
    // A negative end means the end of the text, and an end before the start gives an empty range.
    // At length 10, (4, -1) reads 4 to 10 and (7, 3) reads nothing.
    const long length = GetTextLength();
    from = std::clamp(from, 0L, length);
    to = to < 0 ? length : std::clamp(to, from, length);
    return m_editor.GetDocument().GetPlainText(static_cast<std::size_t>(from), static_cast<std::size_t>(to), kFieldText);
}

char32_t CRichEditCtrl::GetCharAt(long pos) const
{
    if (pos < 0 || pos >= GetTextLength())
        return 0;
    const std::string one = GetTextRange(pos, pos + 1);
    std::size_t at = 0;
    return one.empty() ? 0 : DecodeUtf8(one, at);
}

void CRichEditCtrl::GetSel(long& start, long& end) const
{
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    start = static_cast<long>(from);
    end = static_cast<long>(to);
}

void CRichEditCtrl::SetSel(long start, long end)
{
    const long length = GetTextLength();
    // A negative start drops the selection and a negative end means the end of the text, so
    // SetSel(0, -1) selects everything.
    if (start < 0) {
        m_editor.ClearSelection();
    } else {
        if (end < 0)
            end = length;
        // The ends are capped at the length but not sorted; an end before the start reaches the
        // engine in that order.
        m_editor.Select(static_cast<std::size_t>(std::min(start, length)), static_cast<std::size_t>(std::min(end, length)));
    }
    AfterSelection();
}

std::string CRichEditCtrl::GetSelText() const
{
    long start = 0, end = 0;
    GetSel(start, end);
    return GetTextRange(start, end);
}

WORD CRichEditCtrl::GetSelectionType() const
{
    return m_editor.HasSelection() ? SEL_TEXT : SEL_EMPTY;
}

bool CRichEditCtrl::Touches(long from, long to, std::uint32_t styleBits) const
{
    const CDocument& doc = m_editor.GetDocument();
    for (std::uint32_t look : LooksOf(doc, static_cast<std::size_t>(from), static_cast<std::size_t>(to)))
        if (doc.GetFormat(look).nStyle & styleBits)
            return true;
    return false;
}

bool CRichEditCtrl::MayEdit(UINT message, WPARAM wParam, long from, long to)
{
    // Without ENM_PROTECTED the owner is not asked, and edits of protected text go through.
    if (!(m_dwEventMask & ENM_PROTECTED))
        return true;
    // A caret's edit touches the characters on both of its sides.
    const long a = from == to ? std::max(from - 1, 0L) : from;
    // A caret at 5 checks positions 4 to 6, the characters on either side; at 0 only the first
    // character is checked. An empty document leaves nothing to check and the edit is allowed.
    const long b = from == to ? std::min(to + 1, GetTextLength()) : to;
    if (a >= b || !Touches(a, b, ter::TS_PROTECT))
        return true;
    ENPROTECTED record;
    record.nmhdr.code = EN_PROTECTED;
    record.msg = message;
    record.wParam = wParam;
    // The owner is told the range as the caller gave it, not the widened one. A nonzero answer
    // refuses the edit.
    record.chrg = CHARRANGE{static_cast<LONG>(from), static_cast<LONG>(to)};
    return Notify(record.nmhdr) == 0;
}

LRESULT CRichEditCtrl::Notify(NMHDR& header)
{
    // The control's own class gets the notice first through OnChildNotify, and the parent only if
    // that did not handle it. With neither, the result is 0, which MayEdit reads as consent. The
    // header lies at the front of a record on the caller's stack, so a receiver must not keep the
    // pointer.
    header.hwndFrom = GetSafeHwnd();
    header.idFrom = GetDlgCtrlID();
    LRESULT result = 0;
    if (OnChildNotify(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header), &result))
        return result;
    if (CWnd* parent = GetParent())
        return parent->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    return 0;
}

LRESULT CRichEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) && (m_dwEventMask & ENM_KEYEVENTS)) {
        MSGFILTER record;
        record.nmhdr.code = EN_MSGFILTER;
        record.msg = message;
        record.wParam = wParam;
        record.lParam = lParam;
        // A nonzero answer swallows the key before it reaches OnKeyDown or OnChar.
        if (Notify(record.nmhdr) != 0)
            return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CRichEditCtrl::GetLineHeight() const
{
    CHARFORMAT2 format;
    GetDefaultCharFormat(format);
    // Twips become pixels at 96 to the inch, with 10 points assumed when no height is set: 200 *
    // 96 / 1440 is 13, and the leading below adds 4 for a line of 17.
    const int height = static_cast<int>((format.yHeight > 0 ? format.yHeight : 200) * 96 / 1440);
    // The leading a line of text takes above and below its glyphs.
    return height + (height + 3) / 4;
}

std::uint32_t CRichEditCtrl::TypingFormat(std::size_t pos)
{
    // Text typed beside a protected or hidden run is neither.
    CDocument& doc = m_editor.GetDocumentForLooks();
    // Works on a copy of the look at this position and interns the result, so runs that already
    // use the original look keep their bits.
    CCharFormat plain = doc.GetFormat(doc.GetInsertFormat(pos));
    plain.nStyle &= ~(ter::TS_PROTECT | ter::TS_HIDDEN);
    return doc.InternFormat(plain);
}

bool CRichEditCtrl::Insert(const std::string& text, UINT message, WPARAM wParam)
{
    long start = 0, end = 0;
    GetSel(start, end);
    if (m_editor.IsReadOnly() || !MayEdit(message, wParam, start, end))
        return false;
    // Counts positions, not bytes, with \r\n as one paragraph end: "ab\r\ncd" adds 5.
    std::size_t added = 0;
    for (std::size_t at = 0; at < text.size(); ++added) {
        const char32_t c = DecodeUtf8(text, at);
        if (c == '\r' && at < text.size() && text[at] == '\n')
            ++at;
    }
    // The selection about to be replaced is taken off first, so at a full limit three characters
    // can still replace three. Text that would go over is refused whole, not cut, and the
    // selection stays undeleted.
    if (GetTextLength() - (end - start) + static_cast<long>(added) > m_nLimit)
        return false;
    // Taken before the deletion, while the text around the start still has its old look.
    const std::uint32_t look = TypingFormat(static_cast<std::size_t>(start));
    if (start < end && !m_editor.DeleteRange(static_cast<std::size_t>(start), static_cast<std::size_t>(end)))
        return false;
    // Empty text is a plain deletion, and succeeds even with nothing selected.
    if (text.empty())
        return true;
    return m_editor.InsertText(static_cast<std::size_t>(start), text, look);
}

BOOL CRichEditCtrl::ReplaceSel(const std::string& text, BOOL bCanUndo)
{
    const bool done = Insert(text, EM_REPLACESEL, bCanUndo);
    // A step the control cannot undo would leave the steps before it undoing
    // paragraphs that are no longer there.
    if (done && !bCanUndo)
        EmptyUndoBuffer();
    return done ? TRUE : FALSE;
}

int CRichEditCtrl::GetLineCount() const
{
    return static_cast<int>(m_editor.GetDocument().GetLineCount());
}

long CRichEditCtrl::LineFromChar(long pos) const
{
    const CDocument& doc = m_editor.GetDocument();
    std::size_t line = 0, column = 0;
    // A negative position means the caret.
    doc.GetLineColumn(pos < 0 ? m_editor.GetCaret() : static_cast<std::size_t>(pos), line, column);
    return static_cast<long>(line);
}

long CRichEditCtrl::LineIndex(long line) const
{
    // A negative line means the caret's line, while a line past the last gives -1.
    if (line < 0)
        line = LineFromChar(-1);
    if (line >= GetLineCount())
        return -1;
    return static_cast<long>(m_editor.GetDocument().GetLineStart(static_cast<std::size_t>(line)));
}

int CRichEditCtrl::LineLength(long pos) const
{
    // Takes a position anywhere in the line, not a line number as GetLine does.
    return static_cast<int>(m_editor.GetDocument().GetLineLength(static_cast<std::size_t>(LineFromChar(pos))));
}

std::string CRichEditCtrl::GetLine(int line) const
{
    // Here a negative line does not mean the caret's line; it gives an empty string.
    if (line < 0 || line >= GetLineCount())
        return {};
    const CDocument& doc = m_editor.GetDocument();
    const std::size_t start = doc.GetLineStart(static_cast<std::size_t>(line));
    return doc.GetPlainText(start, start + doc.GetLineLength(static_cast<std::size_t>(line)), kFieldText);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& format) const
{
    const CDocument& doc = m_editor.GetDocument();
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    std::set<std::uint32_t> looks;
    // At a bare caret the answer is the look an insertion there would take.
    if (from == to)
        looks.insert(doc.GetInsertFormat(from));
    else
        looks = LooksOf(doc, from, to);
    // A selection can hold no text look at all, for instance when it covers only runs of other
    // kinds; the default look 0 then stands in, so the record is always filled.
    if (looks.empty())
        looks.insert(0);
    bool first = true;
    // The first look fills the record and the others only narrow its mask. Values whose bit is
    // gone are left over from that first look, so callers should read only what the returned mask
    // names.
    for (std::uint32_t look : looks) {
        CHARFORMAT2 one = Describe(doc, doc.GetFormat(look));
        if (first)
            format = one;
        else
            Narrow(format, one);
        first = false;
    }
    return format.dwMask;
}

BOOL CRichEditCtrl::SetCharFormat(long from, long to, const CHARFORMAT2& format)
{
    // An empty range is refused, so SetSelectionCharFormat at a bare caret changes nothing and
    // returns FALSE.
    if (from >= to)
        return FALSE;
    // Apply needs the writable document because a record may bring in a font or colour that its
    // tables do not hold yet.
    CDocument& doc = m_editor.GetDocumentForLooks();
    return m_editor.ChangeCharacters(static_cast<std::size_t>(from), static_cast<std::size_t>(to),
                                     [&](CCharFormat& f) { Apply(doc, format, f); })
               ? TRUE
               : FALSE;
}

BOOL CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT2& format)
{
    long start = 0, end = 0;
    GetSel(start, end);
    return SetCharFormat(start, end, format);
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& format) const
{
    format = Describe(m_editor.GetDocument(), m_editor.GetDocument().GetFormat(0));
    return format.dwMask;
}

BOOL CRichEditCtrl::SetDefaultCharFormat(const CHARFORMAT2& format)
{
    CDocument& doc = m_editor.GetDocumentForUpdate();
    CCharFormat look = doc.GetFormat(0);
    Apply(doc, format, look);
    // The font is moved to the document's default and the look goes back to -1, the value Describe
    // resolves through m_nDefaultFont. Looks that name no font of their own thus follow the new
    // default.
    if (look.nFont >= 0) {
        doc.m_nDefaultFont = look.nFont;
        look.nFont = -1;
    }
    doc.SetDefaultFormat(look);
    // Called directly after the write to the document; it sends change notices only if the
    // revision has moved.
    AfterChange();
    return TRUE;
}

DWORD CRichEditCtrl::GetParaFormat(PARAFORMAT2& format) const
{
    const CDocument& doc = m_editor.GetDocument();
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    const std::size_t first = doc.Locate(from).nPara;
    const std::size_t last = doc.Locate(to).nPara;
    // The last paragraph is included, so a caret reports the one paragraph it stands in.
    for (std::size_t p = first; p <= last; ++p) {
        const PARAFORMAT2 one = DescribePara(doc.GetParaFormat(doc.m_vParas[p].nParaFormat));
        if (p == first)
            format = one;
        else
            NarrowPara(format, one);
    }
    return format.dwMask;
}

BOOL CRichEditCtrl::SetParaFormat(const PARAFORMAT2& format)
{
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    return m_editor.ChangeParagraphs(from, to, [&](CParaFormat& f) { ApplyPara(format, f); }) ? TRUE : FALSE;
}

long CRichEditCtrl::StreamIn(int format, EDITSTREAM& stream)
{
    stream.dwError = 0;
    if (!stream.pfnCallback)
        return 0;
    // The whole stream is collected before the document is touched, so an error from the callback
    // leaves the text as it was.
    std::string bytes;
    BYTE buffer[4096];
    for (;;) {
        LONG moved = 0;
        const DWORD error = stream.pfnCallback(stream.dwCookie, buffer, sizeof buffer, &moved);
        if (error) {
            stream.dwError = error;
            return 0;
        }
        if (moved <= 0)
            break;
        // The reported count is capped at the buffer size, so a callback that claims more does not
        // cause a read past the end.
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(std::min<LONG>(moved, sizeof buffer)));
    }
    CDocument piece;
    // RTF that cannot be read is taken as plain text. For the whole control that goes through
    // SetText, which keeps the fonts and the default look; for a selection it is read into a piece
    // and inserted below.
    if (!(format & SF_RTF) || !ter::ReadRtf(bytes, piece)) {
        if (!(format & SFF_SELECTION)) {
            SetText(bytes);
            // SetText may already have led here through the change handler; the revision test in
            // AfterChange keeps a second call from repeating the notices.
            AfterChange();
            return GetTextLength();
        }
        ter::ReadPlainText(bytes, piece);
    }
    const long length = static_cast<long>(piece.GetLength());
    if (format & SFF_SELECTION) {
        long start = 0, end = 0;
        GetSel(start, end);
        // A refused edit returns 0 with dwError still 0, since that field carries only the
        // callback's errors.
        if (m_editor.IsReadOnly() || !MayEdit(EM_REPLACESEL, 0, start, end))
            return 0;
        if (start < end)
            m_editor.DeleteRange(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
        // InsertRtf takes RTF text, so the piece is written out again; plain text and RTF then
        // enter the same way.
        m_editor.InsertRtf(static_cast<std::size_t>(start), ter::WriteRtf(piece));
        return length;
    }
    // Unlike SetText, this replaces the entire document, its tables and default look included,
    // with what the RTF brought.
    const bool readOnly = m_editor.IsReadOnly();
    m_editor.SetDocument(std::move(piece));
    m_editor.SetReadOnly(readOnly);
    AfterChange();
    return length;
}

long CRichEditCtrl::StreamOut(int format, EDITSTREAM& stream)
{
    stream.dwError = 0;
    if (!stream.pfnCallback)
        return 0;
    const CDocument& doc = m_editor.GetDocument();
    std::size_t from = 0, to = doc.GetLength();
    if (format & SFF_SELECTION)
        m_editor.GetSelection(from, to);
    std::string bytes;
    if (format & SF_RTF)
        bytes = ter::WriteRtf(doc.Slice(from, to));
    else
        bytes = doc.GetPlainText(from, to, ter::SPlainTextOptions{"\r\n", "", false, false});
    // Bytes go out in pieces of up to 4096, and done advances by what the callback says it took,
    // so a partial write resumes where it stopped: 5000 bytes go as 4096 and 904.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const LONG piece = static_cast<LONG>(std::min<std::size_t>(bytes.size() - done, 4096));
        LONG moved = 0;
        const DWORD error =
            stream.pfnCallback(stream.dwCookie, reinterpret_cast<BYTE*>(bytes.data() + done), piece, &moved);
        if (error) {
            stream.dwError = error;
            break;
        }
        // A callback that takes nothing ends the loop, which would otherwise offer the same piece
        // forever.
        if (moved <= 0)
            break;
        done += static_cast<std::size_t>(std::min(moved, piece));
    }
    // The count is of bytes handed over, also after an error, whereas StreamIn returns document
    // positions.
    return static_cast<long>(done);
}

long CRichEditCtrl::FindText(DWORD flags, FINDTEXTEXA& find) const
{
    // Set first, so each failing return leaves -1, -1 in the record.
    find.chrgText = CHARRANGE{-1, -1};
    if (!find.lpstrText || !*find.lpstrText)
        return -1;
    const long length = GetTextLength();
    const long cpMin = find.chrg.cpMin;
    const long cpMax = find.chrg.cpMax < 0 ? length : find.chrg.cpMax;
    // The range may be given back to front, as is usual for an upward search; it is sorted here
    // and the direction comes from FR_DOWN alone.
    const long low = std::clamp(std::min(cpMin, cpMax), 0L, length);
    const long high = std::clamp(std::max(cpMin, cpMax), 0L, length);
    const std::string needle = find.lpstrText;
    std::uint32_t engineFlags = ter::SRCH_SEARCH;
    if (flags & FR_MATCHCASE)
        engineFlags |= ter::SRCH_CASE;
    if (flags & FR_WHOLEWORD)
        engineFlags |= ter::SRCH_WORD;
    // Hits are document positions, so the needle is measured in characters; its byte count would
    // be too long for anything beyond ASCII.
    std::size_t chars = 0;
    for (std::size_t at = 0; at < needle.size(); ++chars)
        DecodeUtf8(needle, at);
    long long hit = -1;
    if (flags & FR_DOWN) {
        hit = m_editor.Find(needle, static_cast<std::size_t>(low), engineFlags);
    } else {
        // The last hit that ends inside the range begins before this.
        const long before = high - static_cast<long>(chars) + 1;
        // With high 10 and three characters, before is 8 and the last hit that fits begins at 7.
        // If before is not above low, the needle does not fit in the range.
        if (before > low)
            hit = m_editor.Find(needle, static_cast<std::size_t>(before), engineFlags | ter::SRCH_UP);
    }
    // The engine is given only a starting point, so a hit beyond the other end, or one that runs
    // past high, is rejected here.
    if (hit < 0 || hit < low || hit + static_cast<long long>(chars) > high)
        return -1;
    find.chrgText = CHARRANGE{static_cast<LONG>(hit), static_cast<LONG>(hit + static_cast<long long>(chars))};
    return static_cast<long>(hit);
}

BOOL CRichEditCtrl::Undo()
{
    return m_editor.Undo() ? TRUE : FALSE;
}

BOOL CRichEditCtrl::Redo()
{
    return m_editor.Redo() ? TRUE : FALSE;
}

void CRichEditCtrl::EmptyUndoBuffer()
{
    // Dropping the undo steps must not make changed text look unchanged, or the reverse, so the
    // flag is carried across the reset.
    const bool modified = m_editor.IsModified();
    m_editor.Reset();
    m_editor.SetModified(modified);
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    m_editor.SetReadOnly(readOnly != FALSE);
    // The window style follows the engine's flag; the first argument removes bits and the second
    // adds them.
    ModifyStyle(readOnly ? 0 : ES_READONLY, readOnly ? ES_READONLY : 0);
    return TRUE;
}

DWORD CRichEditCtrl::SetEventMask(DWORD mask)
{
    const DWORD old = m_dwEventMask;
    m_dwEventMask = mask;
    return old;
}

std::string CRichEditCtrl::GetSelectionRtf() const
{
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    return ter::WriteRtf(m_editor.GetDocument().Slice(from, to));
}

void CRichEditCtrl::BuildClipboardData(std::string& rtf, std::string& text) const
{
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    rtf = GetSelectionRtf();
    text = m_editor.GetDocument().GetPlainText(from, to, ter::SPlainTextOptions{"\r\n", "", false, false});
}

void CRichEditCtrl::Copy()
{
    if (!m_editor.HasSelection())
        return;
    std::string rtf, text;
    BuildClipboardData(rtf, text);
    TerGetClipboard().SetData(rtf, text);
}

void CRichEditCtrl::Cut()
{
    long start = 0, end = 0;
    GetSel(start, end);
    // The owner is asked before anything is copied, so a refused cut leaves the clipboard as it
    // was.
    if (start == end || m_editor.IsReadOnly() || !MayEdit(WM_CUT, 0, start, end))
        return;
    Copy();
    m_editor.DeleteSelection();
}

BOOL CRichEditCtrl::CanPaste() const
{
    // MayEdit is not consulted, so Paste can still be refused over protected text after a TRUE
    // here.
    if (m_editor.IsReadOnly())
        return FALSE;
    std::string data;
    bool bRtf = false;
    return TerGetClipboard().GetData(data, bRtf) ? TRUE : FALSE;
}

void CRichEditCtrl::Paste()
{
    std::string data;
    bool bRtf = false;
    long start = 0, end = 0;
    GetSel(start, end);
    // The clipboard is read before MayEdit, so the owner is not asked when there is nothing to
    // paste. The selection is deleted only once all three tests have passed.
    if (m_editor.IsReadOnly() || !TerGetClipboard().GetData(data, bRtf) || !MayEdit(WM_PASTE, 0, start, end))
        return;
    if (start < end)
        m_editor.DeleteRange(static_cast<std::size_t>(start), static_cast<std::size_t>(end));
    if (bRtf) {
        // What comes from outside is never protected: protection is the
        // field's own, for what it made.
        CDocument piece;
        // Data marked as RTF that does not parse is pasted as plain text.
        if (!ter::ReadRtf(data, piece))
            ter::ReadPlainText(data, piece);
        piece.ChangeFormats(0, piece.GetLength(), [](CCharFormat& f) { f.nStyle &= ~ter::TS_PROTECT; });
        m_editor.InsertRtf(static_cast<std::size_t>(start), ter::WriteRtf(piece));
    } else
        m_editor.InsertText(static_cast<std::size_t>(start), data, TypingFormat(static_cast<std::size_t>(start)));
}

void CRichEditCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const std::size_t length = m_editor.GetDocument().GetLength();
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    const std::size_t caret = m_editor.GetCaret();
    // The anchor is the end of the selection away from the caret. With 3 to 8 selected and the
    // caret at 3, it is 8, and Shift+Right then selects from 8 to 4.
    const std::size_t anchor = caret == from ? to : from;
    auto move = [&](std::size_t target) {
        if (shift)
            m_editor.Select(anchor, target);
        else
            m_editor.SetCaret(target);
        AfterSelection();
    };
    switch (key) {
    case VK_LEFT:
        // Without Shift, a selection collapses to its left edge instead of moving one character;
        // VK_RIGHT does the same at the right edge.
        move(!shift && from != to ? from : (caret > 0 ? caret - 1 : 0));
        return;
    case VK_RIGHT:
        move(!shift && from != to ? to : std::min(caret + 1, length));
        return;
    case VK_HOME:
        move(control ? 0 : static_cast<std::size_t>(LineIndex(LineFromChar(static_cast<long>(caret)))));
        return;
    case VK_END: {
        const long line = LineFromChar(static_cast<long>(caret));
        move(control ? length : static_cast<std::size_t>(LineIndex(line) + LineLength(static_cast<long>(caret))));
        return;
    }
    case VK_BACK:
    case VK_DELETE: {
        if (m_editor.IsReadOnly())
            return;
        long a = static_cast<long>(from), b = static_cast<long>(to);
        // At the edge of the text there is nothing to remove, and the key ends here before the
        // owner is asked.
        if (a == b) {
            if (key == VK_BACK && a == 0)
                return;
            if (key == VK_DELETE && static_cast<std::size_t>(b) >= length)
                return;
        }
        // Asked with the bare caret, before the range grows to one character. MayEdit therefore
        // looks at both sides, and a protected neighbour raises the question even when the key
        // would remove the other one.
        if (!MayEdit(WM_KEYDOWN, key, a, b))
            return;
        if (a == b) {
            if (key == VK_BACK)
                --a;
            else
                ++b;
        }
        m_editor.DeleteRange(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
        return;
    }
    default: CWnd::OnKeyDown(key, repeat, flags); return;
    }
}

void CRichEditCtrl::OnChar(UINT character, UINT, UINT)
{
    // Backspace also arrives as a control character after its key press; OnKeyDown has already
    // dealt with it, so it must not be inserted as text.
    if (character < 0x20 && character != '\r' && character != '\t')
        return;
    if (character == '\r' && !(GetStyle() & ES_MULTILINE))
        return;
    std::string text;
    AppendUtf8(text, static_cast<char32_t>(character));
    Insert(text, WM_CHAR, character);
}

void CRichEditCtrl::AfterSelection()
{
    std::size_t from = 0, to = 0;
    m_editor.GetSelection(from, to);
    if (from == m_nSeenAnchor && to == m_nSeenCaret)
        return;
    // Remembered before the notice goes out, and also when none is sent. A handler that sets the
    // same selection again comes back here and returns at once.
    m_nSeenAnchor = from;
    m_nSeenCaret = to;
    // A handler that moves the selection hears of that move too, within
    // its own handling; a few levels are enough for any sane handler.
    if (!(m_dwEventMask & ENM_SELCHANGE) || m_nNotifyDepth >= 4)
        return;
    SELCHANGE record;
    record.nmhdr.code = EN_SELCHANGE;
    record.chrg = CHARRANGE{static_cast<LONG>(from), static_cast<LONG>(to)};
    record.seltyp = from == to ? SEL_EMPTY : SEL_TEXT;
    ++m_nNotifyDepth;
    Notify(record.nmhdr);
    --m_nNotifyDepth;
}

void CRichEditCtrl::AfterChange()
{
    // The revision is stored before any handler runs, so a nested call without a further edit does
    // not repeat the notices, and repeated calls for one edit send them once.
    if (m_editor.GetRevision() != m_nSeenRevision) {
        m_nSeenRevision = m_editor.GetRevision();
        OnChange();
        if ((m_dwEventMask & ENM_REQUESTRESIZE) && GetSafeHwnd()) {
            REQRESIZE record;
            RECT client{};
            GetClientRect(&client);
            // Asks for the present width and for the height of all lines in the default look: 3
            // lines of 17 pixels make 51.
            record.rc = RECT{0, 0, client.right - client.left, GetLineCount() * GetLineHeight()};
            record.nmhdr.code = EN_REQUESTRESIZE;
            Notify(record.nmhdr);
        }
        if ((m_dwEventMask & ENM_CHANGE) && GetSafeHwnd())
            if (CWnd* parent = GetParent())
                parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), EN_CHANGE),
                                    reinterpret_cast<LPARAM>(GetSafeHwnd()));
    }
    // Runs even when the revision has not moved, and after the change notices, so the owner hears
    // of the new text before the new selection.
    AfterSelection();
}
