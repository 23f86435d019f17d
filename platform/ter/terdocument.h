// The rich-text document of the editor library: paragraphs of runs with
// character formats, fonts and colours, hidden text, tables, pictures and
// embedded objects, hyperlink and other fields, lists and sections. It is
// neutral of any toolkit and of any window: readers and writers of RTF and
// HTML fill and read it, the editor edits it, a view lays it out.
//
// Positions are what the editor's callers count: one per character (code
// point) of text, one per picture or object, one per paragraph end (a
// paragraph, cell or row end); the end of the last paragraph is not a
// position. Lines are counted from 0: a line ends at a paragraph end or at
// a line break character (U+000B).
//
// Everything read from a file that the model does not understand (control
// words, {\* destinations, style sheets, list tables, headers, footnotes,
// shapes) is kept verbatim in the place it came from and written back.
//
// A document belongs to one thread at a time; nothing here locks.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ter {

// Character style bits, as the library's callers pass them.
enum : std::uint32_t {
    TS_BOLD = 0x1,
    TS_ULINE = 0x2,
    TS_ITALIC = 0x4,
    TS_STRIKE = 0x8,
    TS_SUBSCR = 0x10,
    TS_SUPSCR = 0x20,
    TS_HIDDEN = 0x40,
    TS_PICT = 0x80,        // the character is a picture or an embedded object
    TS_ULINED = 0x100,     // double underline
    TS_CAPS = 0x200,
    TS_SCAPS = 0x400,
    TS_PROTECT = 0x800,
    TS_ULOTHER = 0x80000,  // dotted, dashed, wavy, word and thick underlines
};

// The style bits that LOGFONT-like fonts and plain text carry: cleared
// before a whole font is applied.
constexpr std::uint32_t kFontStyleBits = 0x8013F;

struct CFontDef {
    int nNumber = 0;               // the \f number the text uses
    std::string sName;             // UTF-8
    std::string sFamily = "fnil";
    int nCharset = -1;             // -1: not named
    int nPitch = -1;
    int nCodePage = 0;
    std::string sExtra;            // other words and groups, verbatim
    bool operator==(const CFontDef&) const = default;
};

struct CColor {
    bool bAuto = true;             // the first entry is usually "automatic"
    COLORREF rgb = 0;
    std::string sExtra;            // theme words (\ctint, \cshade, ...), verbatim
    bool operator==(const CColor&) const = default;
};

struct CCharFormat {
    int nFont = -1;                // font number; -1: the document's default
    int nHalfPoints = 24;          // \fs
    std::uint32_t nStyle = 0;      // TS_* bits
    std::uint8_t nUnderlineKind = 0;  // which underline word, see terrtf
    int nColor = 0;                // colour table index, 0: automatic
    int nBackColor = 0;            // \cb and \chcbpat
    int nHighlight = 0;            // \highlight
    int nCharStyle = -1;           // \cs
    int nOffset = 0;               // \up (positive) or \dn (negative), half points
    int nObject = -1;              // the object this entry shows; -1 for text
    // A tracked change: the text was put in (\revised) or taken out
    // (\deleted) by the author of m_vRevAuthors at a time (a Word DTTM: 0
    // when not known).
    std::uint8_t nRevision = 0;    // REV_*
    int nRevAuthor = 0;
    std::uint32_t nRevTime = 0;
    std::string sExtra;            // other character words, verbatim

    bool operator==(const CCharFormat&) const = default;
};

// Kinds of tracked change (CCharFormat::nRevision).
enum : std::uint8_t { REV_NONE = 0, REV_INSERTED = 1, REV_DELETED = 2 };

// A stretch of one kind of tracked change: its characters and the
// paragraph ends that stand between two of them.
struct SRevision {
    std::size_t nFrom = 0, nTo = 0;   // to excluded
    std::uint8_t nKind = REV_NONE;
    int nAuthor = 0;
    std::uint32_t nTime = 0;
    bool operator==(const SRevision&) const = default;
};

// A Word date and time (DTTM: minutes, hours, day, month, years since 1900
// and weekday in bit fields) of the local time of a wall-clock reading
// (100-nanosecond ticks since 1601, UTC).
std::uint32_t DttmFromUtcTicks(std::uint64_t ticks);

// A border around characters (RTF's \chbrdr with its border words, kept
// among the format's other words): whether a format has one; one put on
// (a single thin line) or taken off with all its words.
bool HasCharBorder(const CCharFormat& format);
void SetCharBorder(CCharFormat& format, bool on);

enum class EAlign : std::uint8_t { Left, Center, Right, Justify, Distribute };

struct CTabStop {
    int nPos = 0;                  // twips
    std::uint8_t nKind = 0;        // 0 left, 1 centre, 2 right, 3 decimal, 4 bar
    std::uint8_t nLeader = 0;      // 0 none, 1 dots, 2 hyphens, 3 underline, 4 thick, 5 equals, 6 middle dots
    bool operator==(const CTabStop&) const = default;
};

struct CParaFormat {
    EAlign eAlign = EAlign::Left;
    int nLeft = 0, nRight = 0, nFirst = 0;     // twips
    int nBefore = 0, nAfter = 0;               // twips
    int nLine = 0;                             // \sl, 0: single
    bool bLineMult = false;                    // \slmult1
    std::vector<CTabStop> vTabs;
    int nStyle = -1;                           // \s, -1: not named
    int nList = 0;                             // \ls, 0: not in a list
    int nLevel = -1;                           // \ilvl, -1: not named
    bool bInTable = false;                     // \intbl
    int nNesting = 0;                          // \itap, 0: not named
    bool bKeep = false, bKeepNext = false, bPageBreakBefore = false;
    std::string sExtra;                        // other paragraph words and groups, verbatim

    bool operator==(const CParaFormat&) const = default;
};

enum class EPictFormat : std::uint8_t { None, Png, Jpeg, Dib, Bitmap, Wmf, Emf, MacPict, Gif };

struct CPicture {
    EPictFormat eFormat = EPictFormat::None;
    int nFormatParam = 0;          // \wmetafileN mapping mode, \dibitmapN, \wbitmapN
    std::string sData;             // the picture's bytes
    int nPicW = 0, nPicH = 0;      // \picw, \pich: pixels, or 0.01 mm for metafiles
    int nGoalW = 0, nGoalH = 0;    // \picwgoal, \pichgoal: twips
    int nScaleX = 100, nScaleY = 100;
    std::string sExtra;            // other words and groups of the picture, verbatim
};

struct CEmbeddedObject {
    bool bPicture = true;          // a picture; else an OLE object shown by its result
    CPicture pict;                 // the picture, or the object's shown result
    bool bHasPicture = true;       // false for an object without a shown result
    // OLE objects.
    std::string sObjKind = "objemb";   // \objemb, \objlink, \objautlink, ...
    std::string sClass;            // \objclass
    std::string sName;             // \objname
    std::string sObjData;          // the object's bytes
    int nObjW = 0, nObjH = 0;      // \objw, \objh: twips
    std::string sObjExtra;         // other words and groups of \object, verbatim
    std::string sResult;           // the {\result} group as it came, verbatim; written back as is
    // How the source wrapped the picture.
    bool bShpPict = false;         // inside {\*\shppict}
    std::string sAlternative;      // the {\nonshppict} that went with it, verbatim
    // The program's own, stored in the RTF in destinations other readers skip.
    std::string sFilePath;         // the file the object stands for, UTF-8
    bool bAsIcon = false;          // shown as the file's icon
    int nAttachmentId = 0;

    // Shown size in twips.
    int GetShownWidth() const;
    int GetShownHeight() const;
    // Sets the shown size in twips.
    void SetShownSize(int width, int height);
};

struct CField {
    std::string sInstruction;      // the {\*\fldinst ...} group, verbatim
    std::string sInstructionText;  // its text
    std::string sFieldWords;       // words of the \field group (\fldlock, ...), verbatim
    std::string sExtra;            // other groups of the \field group, verbatim
    int nParent = -1;              // the field whose result holds this one

    bool IsHyperlink() const;
    // The target of a HYPERLINK field (its quoted or first argument, with
    // a \l location appended after '#'); empty for other fields.
    std::string GetHyperlinkTarget() const;
};

struct CRowDef {
    std::string sRaw;              // \trowd ... \cellx..., verbatim
    std::vector<int> vCellRight;   // the \cellx values
};

struct CSection {
    std::string sRaw;              // words after \sectd and the header/footer groups, verbatim
};

enum class ERunKind : std::uint8_t { Text, Object, Raw };

// The small fields come first, so that a run takes 56 bytes, not 64: a
// text holds a run for every change of looks.
struct CRun {
    ERunKind eKind = ERunKind::Text;
    // An object's tracked change (its entry must keep its id); a text run's
    // is in its format. As CCharFormat's.
    std::uint8_t nRevision = 0;
    std::uint32_t nFormat = 0;     // index into the document's formats
    int nField = -1;               // the field whose result this run is part of
    std::uint32_t nChars = 0;      // positions: code points of text, 1 for an object, 0 for raw
    int nRevAuthor = 0;
    std::uint32_t nRevTime = 0;
    std::string sText;             // Text: UTF-8; Raw: an RTF group, verbatim

    bool IsEmptyText() const { return eKind == ERunKind::Text && sText.empty(); }
};

enum class EParaEnd : std::uint8_t { Par, Cell, Row, NestCell, NestRow, Sect, None };

struct CParagraph {
    std::uint32_t nParaFormat = 0; // index into the document's paragraph formats
    std::vector<CRun> vRuns;
    EParaEnd eEnd = EParaEnd::Par; // None for the last paragraph only
    std::string sListText;         // its {\listtext} or {\pntext} group, verbatim
    std::string sLabel;            // that group's text
    int nRowDef = -1;              // Row and NestRow ends: the row's definition
    int nSection = 0;
    std::uint32_t nLineBreaks = 0; // U+000B characters; kept by the document

    // Positions of the content (without the end).
    std::size_t GetLength() const;
};

struct CDocFormat {
    int nPaperW = 12240, nPaperH = 15840;
    int nMargL = 1800, nMargR = 1800, nMargT = 1440, nMargB = 1440;
    int nDefTab = 720;
    bool bLandscape = false;
    bool bRevisions = false;       // \revisions: changes are tracked
    std::string sExtra;            // other document words, verbatim
};

// Where a position lies: a paragraph and a character offset in it.
struct SLocation {
    std::size_t nPara = 0;
    std::size_t nOffset = 0;
};

struct SPlainTextOptions {
    std::string_view sParaEnd = "\r\n";   // written for every paragraph end
    std::string_view sObject = "";        // written for each picture or object
    bool bHidden = true;                  // include hidden text
    bool bLabels = false;                 // include list labels
};

class CDocument {
public:
    // An empty document: one empty paragraph, default formats.
    CDocument();

    int m_nAnsiCodePage = 1252;
    int m_nDefaultFont = 0;
    std::vector<CFontDef> m_vFonts;
    std::vector<CColor> m_vColors;
    std::vector<std::string> m_vHeaderGroups;   // style sheet, list tables, info, ..., verbatim
    CDocFormat m_format;
    std::vector<CSection> m_vSections;          // at least one
    std::vector<CParagraph> m_vParas;           // at least one; the last ends with None
    std::vector<CEmbeddedObject> m_vObjects;
    std::vector<CField> m_vFields;
    std::vector<CRowDef> m_vRowDefs;
    // The revision table (\revtbl): the authors of tracked changes.
    std::vector<std::string> m_vRevAuthors;

    // The tracked changes of the text, in order.
    std::vector<SRevision> GetRevisions() const;
    // The index of an author in the revision table (added, after
    // "Unknown" at 0, when missing).
    int FindOrAddRevAuthor(const std::string& name);

    // Formats are kept once each; the index of a character format is the
    // library's font id of the characters that use it (an object's own
    // entry is its object id, never 0).
    std::uint32_t InternFormat(const CCharFormat& format);
    std::uint32_t InternParaFormat(const CParaFormat& format);
    const CCharFormat& GetFormat(std::uint32_t index) const { return m_vFormats[index]; }
    // The look of font id 0, which text without a format of its own has.
    void SetDefaultFormat(const CCharFormat& format);
    const CParaFormat& GetParaFormat(std::uint32_t index) const { return m_vParaFormats[index]; }
    std::size_t GetFormatCount() const { return m_vFormats.size(); }
    // A new object; returns its id (the index of its own format entry).
    std::uint32_t AddObject(CEmbeddedObject object, const CCharFormat& look);
    // The object an id shows, null when the id is none.
    const CEmbeddedObject* GetObjectById(std::uint32_t id) const;
    CEmbeddedObject* GetObjectById(std::uint32_t id);

    const CFontDef* FindFont(int number) const;
    // The number of a font with that name (added when missing).
    int FindOrAddFont(const std::string& name, int charset = -1);
    // The colour table index of a colour (added when missing); 0 is never
    // returned for a real colour.
    int FindOrAddColor(COLORREF rgb);
    // The code page text of a format is written in.
    int GetCodePage(const CCharFormat& format) const;

    // Positions.
    std::size_t GetLength() const;
    std::size_t GetParaStart(std::size_t para) const;
    // A position clamped to the text.
    SLocation Locate(std::size_t pos) const;
    std::size_t GetPosition(const SLocation& location) const { return GetParaStart(location.nPara) + location.nOffset; }

    std::size_t GetLineCount() const;
    // The first position of a line (clamped to the last line).
    std::size_t GetLineStart(std::size_t line) const;
    // The number of positions of a line without its end.
    std::size_t GetLineLength(std::size_t line) const;
    // The line that holds a position and the column in it.
    void GetLineColumn(std::size_t pos, std::size_t& line, std::size_t& column) const;

    // The text between two positions.
    std::string GetPlainText(std::size_t from, std::size_t to, const SPlainTextOptions& options = {}) const;
    std::string GetPlainText(const SPlainTextOptions& options = {}) const { return GetPlainText(0, GetLength(), options); }

    // The font id of the character at a position (of the paragraph end, the
    // format of the last character before it).
    std::uint32_t GetFormatAt(std::size_t pos) const;
    // The format new text typed at a position takes.
    std::uint32_t GetInsertFormat(std::size_t pos) const;
    // Where text put in at a position goes: the end of a table row takes
    // none, so it goes to the end of the row's last cell.
    std::size_t GetInsertPosition(std::size_t pos) const;
    // The field whose result text typed at a position joins: the one the
    // text on both sides belongs to; -1 at a field's edge or outside.
    int GetInsertField(std::size_t pos) const;

    // Editing. Text holds CR, LF or CR LF as paragraph ends; they become
    // ends of kind Par with the paragraph's format.
    void InsertText(std::size_t pos, std::string_view utf8, std::uint32_t format, int field = -1);
    void InsertObject(std::size_t pos, std::uint32_t objectId);
    void Delete(std::size_t from, std::size_t to);
    // The positions from..to as a document of their own (tables and
    // objects copied); the last paragraph of the copy ends with None.
    CDocument Slice(std::size_t from, std::size_t to) const;
    // Puts another document in at a position: its fonts, colours, objects
    // and fields join this one's; its first paragraph continues the one at
    // the position and its last one takes the rest of it.
    void InsertDocument(std::size_t pos, const CDocument& other);
    // Applies a change to the character formats of from..to.
    template <class F>
    void ChangeFormats(std::size_t from, std::size_t to, F change);
    // Applies a change to the paragraph formats of the paragraphs that hold
    // from..to.
    template <class F>
    void ChangeParaFormats(std::size_t from, std::size_t to, F change);

    // Positions and lines are cached; edits made to m_vParas directly must
    // be followed by this, naming the paragraphs whose runs changed (from
    // fromPara on, the cached positions are recomputed).
    void Invalidate(std::size_t fromPara, std::size_t toPara);
    void InvalidateAll() { Invalidate(0, m_vParas.size()); }
    // The same for a filler that counted each paragraph's line breaks
    // (nLineBreaks) itself as it appended the text.
    void InvalidatePositions(std::size_t fromPara) { m_nValidFrom = std::min(m_nValidFrom, fromPara); }

    // Splits the run at a paragraph offset so that a run starts there and
    // returns its index: the first run at the offset, or with bAfterEmpty
    // the first one after the runs of no positions there (kept fields and
    // groups, which deletion leaves alone at its edges).
    std::size_t SplitAt(std::size_t para, std::size_t offset, bool bAfterEmpty = false);
    // Joins neighbouring runs of the same kind, format and field. Returns
    // the runs' old storage, emptied, for a caller that fills many
    // paragraphs to reuse.
    std::vector<CRun> MergeRuns(std::size_t para);

private:
    struct SFormatHash {
        std::size_t operator()(const CCharFormat& f) const;
    };
    struct SParaFormatHash {
        std::size_t operator()(const CParaFormat& f) const;
    };

    void RebuildCache() const;
    // Line start offsets in a paragraph: 0 and the offset after each line break.
    std::vector<std::size_t> LineOffsets(std::size_t para) const;
    void RebuildFormatMap();

    std::vector<CCharFormat> m_vFormats;
    std::unordered_map<CCharFormat, std::uint32_t, SFormatHash> m_mapFormats;
    std::vector<CParaFormat> m_vParaFormats;
    std::unordered_map<CParaFormat, std::uint32_t, SParaFormatHash> m_mapParaFormats;

    // Caches: paragraph starts and the first line of each paragraph.
    mutable std::vector<std::size_t> m_vParaStart;
    mutable std::vector<std::size_t> m_vParaFirstLine;
    mutable std::size_t m_nValidFrom = 0;
};

template <class F>
void CDocument::ChangeFormats(std::size_t from, std::size_t to, F change)
{
    if (from >= to)
        return;
    SLocation a = Locate(from);
    SLocation b = Locate(to);
    for (std::size_t p = a.nPara; p <= b.nPara; ++p) {
        std::size_t start = p == a.nPara ? a.nOffset : 0;
        std::size_t end = p == b.nPara ? b.nOffset : m_vParas[p].GetLength();
        if (start >= end)
            continue;
        std::size_t first = SplitAt(p, start);
        std::size_t last = SplitAt(p, end);
        for (std::size_t r = first; r < last; ++r) {
            CRun& run = m_vParas[p].vRuns[r];
            // An object keeps its own entry (its id must not change); of a
            // change it takes the tracked change, which its run holds.
            if (run.eKind == ERunKind::Object) {
                CCharFormat format = m_vFormats[run.nFormat];
                format.nRevision = run.nRevision;
                format.nRevAuthor = run.nRevAuthor;
                format.nRevTime = run.nRevTime;
                change(format);
                run.nRevision = format.nRevision;
                run.nRevAuthor = format.nRevAuthor;
                run.nRevTime = format.nRevTime;
                continue;
            }
            if (run.eKind != ERunKind::Text)
                continue;
            CCharFormat format = m_vFormats[run.nFormat];
            change(format);
            run.nFormat = InternFormat(format);
        }
        MergeRuns(p);
    }
    Invalidate(a.nPara, b.nPara + 1);
}

template <class F>
void CDocument::ChangeParaFormats(std::size_t from, std::size_t to, F change)
{
    SLocation a = Locate(from);
    SLocation b = Locate(to);
    for (std::size_t p = a.nPara; p <= b.nPara; ++p) {
        CParaFormat format = m_vParaFormats[m_vParas[p].nParaFormat];
        change(format);
        m_vParas[p].nParaFormat = InternParaFormat(format);
    }
}

}  // namespace ter
