/*
 * Shows a ter editor window in a Qt scroll area and carries input back to it, and paints the same
 * text onto paper. The text goes from the document to a layout in twips, measured with Qt fonts,
 * then through shared line-painting helpers to the screen, a device context or a paged device. The
 * view keeps one layout and brings it up to date on demand by comparing revision, width,
 * hidden-text setting and page mode, so code that reads lines or pages first makes sure of the
 * layout. Editor changes arrive through a chained handler and hooks that hold the view's pointer,
 * so they are taken out again before the view goes. The ruler works on the paragraph at the caret
 * and turns mouse drags into paragraph changes.
 */
#include "platform/terqt/terview.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/spell32/spell32.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terheaderfooter.h"
#include "platform/ter/terkeys.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terpaper.h"
#include "platform/terqt/teraccessible_p.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/unicode.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

using ter::CCharFormat;
using ter::CDocument;
using ter::CLayout;
using ter::SLayoutLine;

namespace {

// 96 pixels an inch: 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;

// The fraction is kept, so callers round once at the end: 720 twips give 48.0 and 100 twips give
// 6.67.
double Px(int twips) { return static_cast<double>(twips) / kTwipsPerPixel; }

// Looks up an entry of the document's colour table. Index 0, a negative index, one past the
// table's end and an entry marked automatic give the caller's `automatic` colour, so a damaged
// index cannot read outside the table.
QColor ColorOf(const CDocument& doc, int index, const QColor& automatic)
{
    if (index <= 0 || static_cast<std::size_t>(index) >= doc.m_vColors.size() || doc.m_vColors[static_cast<std::size_t>(index)].bAuto)
        return automatic;
    COLORREF rgb = doc.m_vColors[static_cast<std::size_t>(index)].rgb;
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Turns a character format into the font description that both measuring and painting use. The
// negative height asks for the character height rather than the cell height. Example: 24 half
// points give 16 pixels and lfHeight -16; the same text as a superscript shrinks to 16 half
// points, which is 10.67 pixels, so lfHeight is -11.
LOGFONTA LogFontOf(const CDocument& doc, const CCharFormat& format)
{
    LOGFONTA font;
    // A size of zero or less is lifted to 2 half points (one point), so the height stays above
    // zero; the same floor holds again after the subscript reduction.
    int halfPoints = std::max(format.nHalfPoints, 2);
    if (format.nStyle & (ter::TS_SUBSCR | ter::TS_SUPSCR))
        halfPoints = std::max(halfPoints * 2 / 3, 2);
    // Half points to pixels at 96 an inch: 2/3 of a pixel each.
    font.lfHeight = -std::max(1, static_cast<int>(std::lround(halfPoints * 2.0 / 3.0)));
    font.lfWeight = (format.nStyle & ter::TS_BOLD) ? 700 : 400;
    font.lfItalic = (format.nStyle & ter::TS_ITALIC) ? 1 : 0;
    // A tracked insertion is underlined, a deletion struck through.
    font.lfUnderline = (format.nStyle & (ter::TS_ULINE | ter::TS_ULINED | ter::TS_ULOTHER)) ||
                               format.nRevision == ter::REV_INSERTED
                           ? 1
                           : 0;
    font.lfStrikeOut = (format.nStyle & ter::TS_STRIKE) || format.nRevision == ter::REV_DELETED ? 1 : 0;
    // A negative font number stands for the document's default font. When the font table has no
    // such entry, the face name and character set stay as the structure has them.
    const ter::CFontDef* face = doc.FindFont(format.nFont >= 0 ? format.nFont : doc.m_nDefaultFont);
    if (face) {
        SetLogFontFaceName(font, face->sName);
        if (face->nCharset >= 0)
            font.lfCharSet = static_cast<BYTE>(face->nCharset);
    }
    return font;
}

// One position of a paragraph as the view draws it.
struct SGlyph {
    char32_t c = 0;
    // For text this is the run's format number. For an object it is the object's id: PaintLine
    // passes it to GetObjectById and to the picture lookup.
    std::uint32_t nFormat = 0;
    bool bObject = false;
    // An object's tracked change (its run's).
    std::uint8_t nRevision = 0;
    int nRevAuthor = 0;
};

// Spreads a paragraph's runs out so that an index into the result is an offset in the paragraph,
// which is what the layout lines' nStart counts. An object takes one entry; runs of other kinds
// add none.
std::vector<SGlyph> GlyphsOf(const ter::CParagraph& para)
{
    std::vector<SGlyph> out;
    for (const ter::CRun& run : para.vRuns) {
        if (run.eKind == ter::ERunKind::Object) {
            out.push_back(SGlyph{0xFFFC, run.nFormat, true, run.nRevision, run.nRevAuthor});
        } else if (run.eKind == ter::ERunKind::Text) {
            // The loop has no step of its own: DecodeUtf8 moves `pos` past the character it reads.
            for (std::size_t pos = 0; pos < run.sText.size();)
                out.push_back(SGlyph{DecodeUtf8(run.sText, pos), run.nFormat, false});
        }
    }
    return out;
}

// A device-independent bitmap as a BMP file: the file header goes before it.
QImage ImageOfDib(const std::string& dib)
{
    // The reads below go up to byte 35, so anything shorter than the 40-byte header gives a null
    // image.
    if (dib.size() < 40)
        return {};
    // Reads a little-endian number byte by byte, which needs no alignment and does not depend on
    // the machine's byte order. The cast to unsigned char keeps bytes above 127 from spreading
    // sign bits.
    auto word = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int k = bytes - 1; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(dib[at + static_cast<std::size_t>(k)]);
        return v;
    };
    const std::uint32_t headerSize = word(0, 4);
    const std::uint32_t bitCount = word(14, 2);
    const std::uint32_t compression = word(16, 4);
    std::uint32_t colors = word(32, 4);
    // A count of 0 means the full palette for the bit depth: 4 bits a pixel give 16 colours. Above
    // 8 bits there is no palette unless the header counts one.
    if (colors == 0 && bitCount <= 8)
        colors = 1u << bitCount;
    std::uint32_t offset = 14 + headerSize + colors * 4;
    // Compression 3 is the bit-field form: with a 40-byte header three 4-byte colour masks follow
    // it, and the pixels start 12 bytes later.
    if (headerSize == 40 && compression == 3)
        offset += 12;
    std::string file = "BM";
    auto put = [&](std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            file += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    put(static_cast<std::uint32_t>(14 + dib.size()), 4);
    // The two reserved 16-bit fields, written as one 4-byte zero.
    put(0, 4);
    put(offset, 4);
    file += dib;
    return QImage::fromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()), "BMP");
}

// The window origin and extent a metafile sets, in its own logical units. An extent left at zero
// tells ImageOfWmf that no usable window was found, and no scaling is done.
struct SMetafileExtent {
    int nOrgX = 0, nOrgY = 0, nExtX = 0, nExtY = 0;
};

// Called for each record of the metafile. Function 0x020C sets the window extent and 0x020B the
// window origin; rdSize counts 16-bit words, so 5 covers the three words of the record's head and
// two parameters. The casts to short keep negative values negative. Returning TRUE goes on to the
// next record, so the last setting found is the one used.
BOOL ReadExtent(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data)
{
    auto* extent = reinterpret_cast<SMetafileExtent*>(data);
    // Parameters come in reverse order: y first.
    if (record->rdFunction == 0x020C && record->rdSize >= 5) {
        extent->nExtY = static_cast<short>(record->rdParm[0]);
        extent->nExtX = static_cast<short>(record->rdParm[1]);
    } else if (record->rdFunction == 0x020B && record->rdSize >= 5) {
        extent->nOrgY = static_cast<short>(record->rdParm[0]);
        extent->nOrgX = static_cast<short>(record->rdParm[1]);
    }
    return TRUE;
}

// A Windows metafile played through gdi into a picture of the shown size,
// its window extent stretched over it. Placeable files lose their 22-byte
// header first.
QImage ImageOfWmf(std::string bytes, int width, int height)
{
    // D7 CD are the first two bytes of a placeable metafile's key. The bytes are a copy of the
    // picture's data, so cutting the header off leaves the document as it was.
    if (bytes.size() >= 22 && static_cast<unsigned char>(bytes[0]) == 0xD7 && static_cast<unsigned char>(bytes[1]) == 0xCD)
        bytes.erase(0, 22);
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    if (!metafile || width <= 0 || height <= 0)
        return {};
    SMetafileExtent extent;
    EnumMetaFile(nullptr, metafile, ReadExtent, reinterpret_cast<LPARAM>(&extent));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Metafiles draw on paper and need not paint a background, so what they leave out comes out
    // white.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is returned; an image must not be
        // handed on while a painter is still active on it.
        QPainter painter(&image);
        if (extent.nExtX != 0 && extent.nExtY != 0) {
            // The painter applies the translation to a point first and the scale after it.
            // Example: origin 100, extent 1000 and a width of 200 take logical x 600 to (600 -
            // 100) * 0.2 = 100. Swapping the two calls would scale the origin wrongly.
            painter.scale(static_cast<double>(width) / extent.nExtX, static_cast<double>(height) / extent.nExtY);
            painter.translate(-extent.nOrgX, -extent.nOrgY);
        }
        // The rectangle spans the 16-bit range, which is as far as a metafile's coordinates can
        // reach.
        HDC dc = gdi::CreatePainterDC(&painter, RECT{INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX});
        if (dc) {
            PlayMetaFile(dc, metafile);
            DeleteDC(dc);
        }
    }
    DeleteMetaFile(metafile);
    return image;
}

// The picture an object shows, read by Qt (PNG, JPEG, GIF, a DIB with a
// file header) or played through gdi (a Windows metafile); null when none.
QImage ImageOf(const ter::CEmbeddedObject& object)
{
    if (!object.bHasPicture)
        return {};
    const ter::CPicture& pict = object.pict;
    const auto* data = reinterpret_cast<const uchar*>(pict.sData.data());
    const int size = static_cast<int>(pict.sData.size());
    switch (pict.eFormat) {
    case ter::EPictFormat::Png: return QImage::fromData(data, size, "PNG");
    case ter::EPictFormat::Jpeg: return QImage::fromData(data, size, "JPEG");
    case ter::EPictFormat::Dib: return ImageOfDib(pict.sData);
    case ter::EPictFormat::Wmf: {
        // Played at most this large: the painter stretches it to its place.
        constexpr double kMaxSide = 2048;
        const double w = std::max(1.0, Px(object.GetShownWidth()));
        const double h = std::max(1.0, Px(object.GetShownHeight()));
        // One factor serves both sides, so the proportions hold. Example: an object shown 4096 by
        // 1024 pixels gets the factor 0.5 and is played at 2048 by 512. Smaller objects keep the
        // factor 1.
        const double shrink = std::min(1.0, kMaxSide / std::max(w, h));
        return ImageOfWmf(pict.sData, std::max(1, static_cast<int>(w * shrink)), std::max(1, static_cast<int>(h * shrink)));
    }
    // Without a format name Qt works out the kind of picture from the data.
    default: return QImage::fromData(data, size);
    }
}

}  // namespace

// Widths and heights in twips from the fonts gdi makes of a format, each
// character measured once a font.
class CQtTextMeasurer : public ter::ITextMeasurer {
public:
    struct SFont {
        LOGFONTA log;
        bool caps = false;   // all capitals: the letters are shown upper case, stored as typed
        QFont font;
        QFontMetricsF metrics{QFont()};
        // Widths of single characters in twips; longer strings are measured anew each time. Hidden
        // text measured as zero is not stored here.
        std::unordered_map<char32_t, int> widths;
    };

    // Finds or makes the Qt font of a format. Formats that differ just in colour or highlight
    // share an entry, since the key holds the font description and the capitals flag alone.
    // Entries are not removed and an unordered_map does not move its elements, so the reference
    // stays good for the measurer's life while other fonts are added.
    SFont& FontFor(const CDocument& doc, const CCharFormat& format)
    {
        LOGFONTA log = LogFontOf(doc, format);
        const bool caps = (format.nStyle & ter::TS_CAPS) != 0;
        // The key is the raw bytes of the description, so two formats share a font when each byte
        // agrees.
        std::string key(reinterpret_cast<const char*>(&log), sizeof log);
        // Capitals need an entry of their own although the font is the same, because the cached
        // widths are those of the upper-case letters.
        key.push_back(caps ? 'C' : 'c');
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            SFont entry;
            entry.log = log;
            entry.caps = caps;
            entry.font = gdi::FontOf(log);
            entry.metrics = QFontMetricsF(entry.font);
            it = m_fonts.emplace(std::move(key), std::move(entry)).first;
        }
        return it->second;
    }

    // Gives the text as it is shown in this font. The upper-casing can lengthen it (a German sharp
    // s becomes two letters), so the result's length must not be taken for a count of positions;
    // ShapePiece checks for this.
    QString TextOf(const SFont& font, std::u32string_view text) const
    {
        std::string utf8;
        for (char32_t c : text)
            AppendUtf8(utf8, c);
        const QString shown = gdi::TextOf(font.log, utf8);
        return font.caps ? shown.toUpper() : shown;
    }

    // Hidden text takes no room while the editor does not show it.
    void SetHidingHidden(bool bHide) { m_bHideHidden = bHide; }
    // Changing the flag does not touch a layout made before. CTerView::EnsureLayout compares it
    // with the editor's setting and lays out again when they differ.
    bool IsHidingHidden() const { return m_bHideHidden; }

    // Gives a width in twips. A lone control character, a tab included, measures zero here. Single
    // characters go through the font's cache; a longer string is measured whole, so kerning
    // between its letters counts.
    int MeasureWidth(const CDocument& doc, const CCharFormat& format, std::u32string_view text) override
    {
        // Page breaks and other controls take no room.
        if (text.size() == 1 && text[0] < 0x20)
            return 0;
        // This test stands before the cache lookup, so the cache holds real widths and the flag
        // can be switched without clearing it.
        if (m_bHideHidden && (format.nStyle & ter::TS_HIDDEN))
            return 0;
        SFont& font = FontFor(doc, format);
        if (text.size() == 1) {
            auto found = font.widths.find(text[0]);
            if (found != font.widths.end())
                return found->second;
        }
        // Qt measures in pixels: an advance of 7.4 pixels becomes 111 twips. Rounding happens
        // after the multiplication, so fractions of a pixel survive.
        int width = static_cast<int>(std::lround(font.metrics.horizontalAdvance(TextOf(font, text)) * kTwipsPerPixel));
        if (text.size() == 1)
            font.widths.emplace(text[0], width);
        return width;
    }

    // Gives the ascent and descent in twips. The offset counts half points of 10 twips each, so an
    // offset of 6 adds 60 twips above the base line, the same distance by which PaintLine raises
    // the text.
    void GetMetrics(const CDocument& doc, const CCharFormat& format, int& ascent, int& descent) override
    {
        SFont& font = FontFor(doc, format);
        ascent = static_cast<int>(std::lround(font.metrics.ascent() * kTwipsPerPixel));
        descent = static_cast<int>(std::lround(font.metrics.descent() * kTwipsPerPixel));
        if (format.nOffset != 0)
            ascent += format.nOffset * 10;
    }

    // A piece laid out by Qt's text layout (HarfBuzz's shaping and kerning,
    // Unicode's line breaking and bidirectional order). Pieces with
    // pictures, raised or lowered text, or hidden text that takes no room
    // are measured character by character instead.
    bool ShapePiece(const CDocument& doc, const ter::SShapeRequest& request, std::vector<ter::SShapedLine>& lines) override
    {
        // Each line made below holds a share of this shape, so the Qt layout lives as long as some
        // line still refers to it for painting.
        auto shape = std::make_shared<SShape>();
        QString text;
        QList<QTextLayout::FormatRange> formats;
        std::vector<int>& unitOf = shape->vUnitOf;   // the UTF-16 unit where each position starts, and the end
        unitOf.reserve(request.text.size() + 1);
        for (const ter::SShapeRun& run : request.runs) {
            const CCharFormat& look = doc.GetFormat(run.nFormat);
            // Each refusal in this function comes before `lines` is touched, so the caller can
            // measure the piece itself without taking anything back.
            if (run.nObjectWidth >= 0 || look.nOffset != 0 || (look.nStyle & (ter::TS_SUPSCR | ter::TS_SUBSCR)) ||
                (m_bHideHidden && (look.nStyle & ter::TS_HIDDEN)))
                return false;
            SFont& font = FontFor(doc, look);
            const QString piece = TextOf(font, request.text.substr(run.nStart, run.nLength));
            // The mapping between positions and text needs one code point for each position. A run
            // in capitals whose upper case is longer than what was typed breaks that and is
            // refused.
            if (static_cast<std::size_t>(piece.toStdU32String().size()) != run.nLength)
                return false;
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(text.size());
            // Records the unit at which each character starts and skips second halves of surrogate
            // pairs. Example: an emoji at units 5 and 6 adds just 5.
            for (qsizetype k = 0; k < piece.size(); ++k)
                if (!piece.at(k).isLowSurrogate())
                    unitOf.push_back(static_cast<int>(text.size() + k));
            text += piece;
            range.length = static_cast<int>(text.size()) - range.start;
            range.format.setFont(font.font);
            // Text in the automatic colour gets no foreground here, so the painter's pen decides
            // it at paint time and the layout does not depend on the palette.
            if (look.nColor > 0)
                range.format.setForeground(ColorOf(doc, look.nColor, QColor()));
            // Comes after the run's own colour and overrides it: hidden text is grey. It gets this
            // far just when hidden text is being shown, as the test at the loop's start refuses it
            // otherwise.
            if (look.nStyle & ter::TS_HIDDEN)
                range.format.setForeground(QColor(128, 128, 128));
            // Highlight wins over background shading when a run has both.
            if (look.nHighlight > 0 || look.nBackColor > 0)
                range.format.setBackground(ColorOf(doc, look.nHighlight > 0 ? look.nHighlight : look.nBackColor, QColor()));
            formats.append(range);
        }
        // Runs that leave part of the text out, or cover part of it twice, would shift the
        // positions that follow, so the piece is refused.
        if (unitOf.size() != request.text.size())
            return false;
        // The end counts as a position as well: a caret after the last character needs a unit, and
        // unitAt in PaintShapedLine clamps to this last entry.
        unitOf.push_back(static_cast<int>(text.size()));
        QTextLayout& layout = shape->layout;
        layout.setText(text);
        layout.setFormats(formats);
        layout.setFont(formats.isEmpty() ? QFont() : formats.front().format.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The distance is kept at one pixel or more, so a default tab of zero still moves the text
        // on.
        option.setTabStopDistance(std::max(Px(request.nDefaultTab), 1.0));
        QList<QTextOption::Tab> tabs;
        for (int tab : request.vTabs)
            tabs.append(QTextOption::Tab(Px(tab), QTextOption::LeftTab));
        option.setTabs(tabs);
        layout.setTextOption(option);
        // Positions by UTF-16 unit, back.
        std::vector<std::size_t> posOf(static_cast<std::size_t>(text.size()) + 1, 0);
        // Example for the table: the text "a", an emoji, "b" has unitOf {0, 1, 3, 4}. This loop
        // gives posOf {0, 1, 0, 2, 3}, where the third entry is the middle of the emoji.
        for (std::size_t k = 0; k < unitOf.size(); ++k)
            posOf[static_cast<std::size_t>(unitOf[k])] = k;
        // Fills the units inside a character with that character's position, turning the example
        // into {0, 1, 1, 2, 3}. Zero marks a gap, which works because the loop starts at 1 and
        // unit 0 really is position 0.
        for (int k = 1; k <= text.size(); ++k)
            if (posOf[static_cast<std::size_t>(k)] == 0)
                posOf[static_cast<std::size_t>(k)] = posOf[static_cast<std::size_t>(k - 1)];
        // The carets are read while the layout still holds its shaping.
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The first line has its own left edge and width, which lets the paragraph's
            // first-line indent differ from the other lines.
            const bool bFirst = line.lineNumber() == 0;
            line.setPosition(QPointF(Px(bFirst ? request.nFirstLeft : request.nOtherLeft), y));
            line.setLineWidth(Px(bFirst ? request.nFirstWidth : request.nOtherWidth));
            y += line.height();
            ter::SShapedLine out;
            out.nStart = posOf[static_cast<std::size_t>(line.textStart())];
            const std::size_t end = posOf[static_cast<std::size_t>(line.textStart() + line.textLength())];
            out.nLength = end - out.nStart;
            out.vX.reserve(out.nLength + 1);
            int last = 0;
            for (std::size_t k = out.nStart; k <= end; ++k) {
                const int unit = unitOf[k];
                // A position where no caret may stand, such as a combining mark after its letter,
                // repeats the x before it and so has no width. The line's start and end are read
                // in any case, so both edges are right.
                if (k == out.nStart || k == end || layout.isValidCursorPosition(unit))
                    last = static_cast<int>(std::lround(line.cursorToX(unit) * kTwipsPerPixel));
                // vX gets nLength + 1 entries, the last being the line's end; painting reads the
                // entry after a character to find its right side.
                out.vX.push_back(last);
            }
            out.nContent = static_cast<int>(std::lround(line.naturalTextWidth() * kTwipsPerPixel));
            out.pShape = shape;
            // PaintShapedLine passes this number to lineAt on the same shape, so it counts lines
            // inside this piece, not lines of the document.
            out.nShapeLine = line.lineNumber();
            lines.push_back(std::move(out));
        }
        layout.endLayout();
        return true;
    }

    // What painting needs of a shaped piece: the finished Qt layout and, for each position of the
    // piece, the UTF-16 unit where it starts, with the end as one extra entry.
    struct SShape {
        QTextLayout layout;
        std::vector<int> vUnitOf;
    };

private:
    // Keyed by the font description's bytes and the capitals flag, as FontFor builds them.
    std::unordered_map<std::string, SFont> m_fonts;
    bool m_bHideHidden = false;
};

namespace {

// What painting a line needs besides the line: where the layout's origin
// lies on the device (pixels), the selection and highlight blocks, the
// colours and the pictures.
struct SPaintContext {
    // The document, the measurer and the palette are held by reference, so they must outlive the
    // context. The measurer must be the one the layout was made with, or the text drawn would not
    // fit the x positions in the lines.
    const CDocument& doc;
    CQtTextMeasurer& measurer;
    const QPalette& pal;
    double dX = 0, dY = 0;   // subtracted from the layout's pixel coordinates
    // Document positions, the end excluded. Equal values mean that nothing is selected.
    std::size_t nSelFrom = 0, nSelTo = 0;
    // Pairs of document positions, each end excluded, like the selection.
    std::vector<std::pair<long, long>> highlights;
    // Returns a reference, so whatever stands behind it must keep the image stored while it is
    // drawn.
    std::function<const QImage&(std::uint32_t)> picture;
    // The colour text of a colour is drawn in on a background, readable
    // (the editor's owner's rule); empty: as it is.
    std::function<QColor(const QColor& text, const QColor& background)> readable;

    QColor Readable(const QColor& text, const QColor& background) const
    {
        return readable ? readable(text, background) : text;
    }
    // The colour a run's text is drawn in, on its own background or the
    // page's.
    QColor TextColor(const CCharFormat& look) const
    {
        const QColor background = look.nHighlight > 0 || look.nBackColor > 0
                                      ? ColorOf(doc, look.nHighlight > 0 ? look.nHighlight : look.nBackColor, pal.base().color())
                                      : pal.base().color();
        // A tracked change overrides the run's own colour. Author numbers wrap round the six
        // colours: author 7 gets index 1, the dark red, and a negative author is treated as 0.
        if (look.nRevision != ter::REV_NONE) {
            // Each author of tracked changes in a colour of their own.
            static const QColor kAuthors[] = {QColor(0, 0, 192),   QColor(192, 0, 0),  QColor(0, 128, 0),
                                              QColor(160, 0, 160), QColor(0, 128, 128), QColor(176, 96, 0)};
            return Readable(kAuthors[static_cast<std::size_t>(std::max(look.nRevAuthor, 0)) % std::size(kAuthors)],
                            background);
        }
        return Readable(ColorOf(doc, look.nColor, pal.text().color()), background);
    }
};

// Paints a line that Qt's text layout laid out: its runs' backgrounds,
// the selection and the highlight blocks as the layout's selections (in
// visual order, as right-to-left text needs), then the shaped text, its
// base line on the line's.
void PaintShapedLine(QPainter& painter, const SPaintContext& ctx, const SLayoutLine& line, std::size_t paraStart,
                     double lineTop, double baseline)
{
    // The line carries its shape as an untyped shared pointer. The cast is right because
    // ShapePiece, which fills it, stores an SShape there.
    const auto& shape = *static_cast<const CQtTextMeasurer::SShape*>(line.pShape.get());
    const QTextLine shaped = shape.layout.lineAt(line.nShapeLine);
    if (!shaped.isValid())
        return;
    // The piece's first position in the paragraph: the line's start less
    // its start in the piece.
    const std::size_t pieceStart = line.nStart - static_cast<std::size_t>(
        std::upper_bound(shape.vUnitOf.begin(), shape.vUnitOf.end(), shaped.textStart()) - shape.vUnitOf.begin() - 1);
    // Maps a document position to a unit of the piece's text and clamps it at both ends, so a
    // selection that begins in an earlier paragraph or runs past this one stops at the piece's
    // edge. Example: with paraStart 100 and pieceStart 10, position 113 is entry 3 of vUnitOf.
    auto unitAt = [&](std::size_t pos) {
        const long long k = static_cast<long long>(pos) - static_cast<long long>(paraStart + pieceStart);
        if (k <= 0)
            return 0;
        return shape.vUnitOf[std::min(static_cast<std::size_t>(k), shape.vUnitOf.size() - 1)];
    };
    QList<QTextLayout::FormatRange> selections;
    // Ranges that lie wholly outside the piece clamp to the same unit at both ends and are dropped
    // here.
    auto select = [&](std::size_t from, std::size_t to, const QTextCharFormat& format) {
        const int a = unitAt(from), b = unitAt(to);
        if (b > a)
            selections.append(QTextLayout::FormatRange{a, b - a, format});
    };
    // Runs whose colour would not stand out on their background are
    // drawn in the readable one.
    const CDocument& doc = ctx.doc;
    std::size_t offset = 0;
    for (const ter::CRun& run : doc.m_vParas[line.nPara].vRuns) {
        const std::size_t from = offset;
        offset += run.nChars;
        // nChars counts positions, so `offset` runs along the paragraph like the line's nStart,
        // and runs that do not meet this line are passed over.
        if (run.eKind != ter::ERunKind::Text || offset <= line.nStart || from >= line.nStart + line.nLength)
            continue;
        const CCharFormat& look = doc.GetFormat(run.nFormat);
        // Hidden text keeps the grey that ShapePiece gave it.
        if (look.nStyle & ter::TS_HIDDEN)
            continue;
        const QColor drawn = ctx.TextColor(look);
        // A range is added just where the colour differs from what the layout already carries,
        // which covers tracked changes as well as unreadable colours. For plain text the list
        // stays empty, and the line can then be drawn by itself below.
        if (drawn != ColorOf(doc, look.nColor, ctx.pal.text().color())) {
            QTextCharFormat readable;
            readable.setForeground(drawn);
            select(paraStart + from, paraStart + offset, readable);
        }
    }
    for (const auto& [from, to] : ctx.highlights) {
        QTextCharFormat yellow;
        yellow.setBackground(QColor(255, 255, 0));
        // A negative position would turn into a huge number in the cast, so it is raised to 0
        // first.
        select(static_cast<std::size_t>(std::max(from, 0L)), static_cast<std::size_t>(std::max(to, 0L)), yellow);
    }
    // Added after the text colours and the highlight blocks, since the layout draws these ranges
    // in order and the selection has to lie on top.
    if (ctx.nSelFrom < ctx.nSelTo) {
        QTextCharFormat selected;
        selected.setBackground(ctx.pal.highlight());
        selected.setForeground(ctx.pal.highlightedText());
        select(ctx.nSelFrom, ctx.nSelTo, selected);
    }
    // The layout's coordinates to the device's: its line's left to where
    // the line was placed (alignment), its base line to the line's.
    const QPointF at(Px(line.nLeft) - shaped.x() - ctx.dX, baseline - (shaped.y() + shaped.ascent()));
    // Only this line's band: the layout draws the lines next to it too.
    const QRectF band(painter.viewport().left() - 1, lineTop, painter.viewport().width() + 2, Px(line.nHeight));
    // The clip is intersected with the one already set, so the page view's clip to the sheet still
    // holds, and restoring gives the next line its clip and pen back.
    painter.save();
    painter.setClipRect(band, Qt::IntersectClip);
    // The runs' automatic colour.
    painter.setPen(ctx.pal.text().color());
    // Without selections the line alone is drawn: a clip hides the lines
    // beside it on the screen, but a PDF would keep their text, doubled.
    if (selections.isEmpty())
        shaped.draw(&painter, at);
    else
        shape.layout.draw(&painter, at, selections, band);
    painter.restore();
}

// Paints one layout line: backgrounds, its list label, text runs and pictures.
void PaintLine(QPainter& painter, SPaintContext& ctx, const SLayoutLine& line, const std::vector<SGlyph>& glyphs)
{
    const CDocument& doc = ctx.doc;
    const std::size_t paraStart = doc.GetParaStart(line.nPara);
    const double lineTop = Px(line.nTop) - ctx.dY;
    const double lineHeight = Px(line.nHeight);
    const double baseline = Px(line.nTop + line.nAscent) - ctx.dY;
    // `k` is a column of the line; adding the line's start and the paragraph's start makes it a
    // document position, the unit in which selection and highlights are kept.
    auto isSelected = [&](std::size_t k) {
        std::size_t pos = paraStart + line.nStart + k;
        return pos >= ctx.nSelFrom && pos < ctx.nSelTo;
    };
    auto isHighlighted = [&](std::size_t k) {
        long pos = static_cast<long>(paraStart + line.nStart + k);
        for (const auto& [from, to] : ctx.highlights)
            if (pos >= from && pos < to)
                return true;
        return false;
    };
    // A negative nLabelLeft means that the line has no list label. The label takes the format that
    // typing at the paragraph's start would have, tracked-change colour included.
    if (line.nLabelLeft >= 0) {
        const ter::CParagraph& para = doc.m_vParas[line.nPara];
        const CCharFormat& look = doc.GetFormat(doc.GetInsertFormat(paraStart));
        CQtTextMeasurer::SFont& font = ctx.measurer.FontFor(doc, look);
        painter.setFont(font.font);
        painter.setPen(ctx.TextColor(look));
        painter.drawText(QPointF(Px(line.nLabelLeft) - ctx.dX, baseline), ctx.measurer.TextOf(font, ter::ListLabelText(para)));
    }
    // Stays after the label, which the shaped path does not draw. The loop below is for lines that
    // were measured character by character.
    if (line.pShape) {
        PaintShapedLine(painter, ctx, line, paraStart, lineTop, baseline);
        return;
    }
    // Each turn draws one stretch with the same format, selection state and highlight state in a
    // single call. Objects and control characters form a stretch of their own. Example: ten
    // letters of one format with letters 3 to 5 selected are drawn as three stretches.
    for (std::size_t k = 0; k < line.nLength;) {
        const std::size_t at = line.nStart + k;
        if (at >= glyphs.size())
            break;
        const SGlyph& first = glyphs[at];
        const bool bSelected = isSelected(k);
        const bool bHighlighted = isHighlighted(k);
        std::size_t end = k + 1;
        if (!first.bObject && first.c >= 0x20)
            while (end < line.nLength && line.nStart + end < glyphs.size()) {
                const SGlyph& g = glyphs[line.nStart + end];
                if (g.bObject || g.c < 0x20 || g.nFormat != first.nFormat || isSelected(end) != bSelected ||
                    isHighlighted(end) != bHighlighted)
                    break;
                ++end;
            }
        // `end` can equal nLength, and vX has that entry: it is the line's right end.
        const double x0 = Px(line.vX[k]) - ctx.dX;
        const double x1 = Px(line.vX[end]) - ctx.dX;
        const CCharFormat& look = doc.GetFormat(first.nFormat);
        // Such text was measured as zero wide. Without this skip its letters would be drawn over
        // the text that follows.
        if (!first.bObject && (look.nStyle & ter::TS_HIDDEN) && ctx.measurer.IsHidingHidden()) {
            k = end;
            continue;
        }
        QRectF band(x0, lineTop, x1 - x0, lineHeight);
        // One background is painted for a stretch, in this order of precedence: selection,
        // highlight block, then the run's own highlight or shading.
        if (bSelected)
            painter.fillRect(band, ctx.pal.highlight());
        else if (bHighlighted)
            painter.fillRect(band, QColor(255, 255, 0));
        else if (look.nHighlight > 0 || look.nBackColor > 0)
            painter.fillRect(band, ColorOf(doc, look.nHighlight > 0 ? look.nHighlight : look.nBackColor, ctx.pal.base().color()));
        if (first.bObject) {
            const ter::CEmbeddedObject* object = doc.GetObjectById(first.nFormat);
            const double w = object ? Px(object->GetShownWidth()) : 0;
            const double h = object ? Px(object->GetShownHeight()) : 0;
            // An object stands on the base line and reaches up by its shown height. An id the
            // document does not know gives a size of zero.
            QRectF target(x0, baseline - h, w, h);
            const QImage& image = ctx.picture(first.nFormat);
            // A picture that could not be read still shows its place as a frame.
            if (!image.isNull())
                painter.drawImage(target, image);
            else
                painter.drawRect(target.adjusted(0, 0, -1, -1));
            if (first.nRevision != ter::REV_NONE) {
                // A tracked picture is framed in its author's colour, and
                // crossed out when it was taken out.
                ter::CCharFormat marked = look;
                marked.nRevision = first.nRevision;
                marked.nRevAuthor = first.nRevAuthor;
                painter.save();
                painter.setPen(QPen(ctx.TextColor(marked), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(target.adjusted(1, 1, -1, -1));
                if (first.nRevision == ter::REV_DELETED) {
                    painter.drawLine(target.topLeft(), target.bottomRight());
                    painter.drawLine(target.bottomLeft(), target.topRight());
                }
                painter.restore();
            }
            // Drawn over the picture at an alpha of 96 of 255, so that the picture shows through
            // the selection colour.
            if (bSelected)
                painter.fillRect(target, QColor(ctx.pal.highlight().color().red(), ctx.pal.highlight().color().green(),
                                                ctx.pal.highlight().color().blue(), 96));
        } else if (first.c >= 0x20) {
            CQtTextMeasurer::SFont& font = ctx.measurer.FontFor(doc, look);
            std::u32string text;
            for (std::size_t j = k; j < end; ++j)
                text.push_back(glyphs[line.nStart + j].c);
            painter.setFont(font.font);
            QColor color = bSelected ? ctx.pal.highlightedText().color() : ctx.TextColor(look);
            if (look.nStyle & ter::TS_HIDDEN)
                color = bSelected ? color : QColor(128, 128, 128);
            painter.setPen(color);
            double y = baseline;
            // Text is raised by a third of the line's height or lowered by a sixth of it; y grows
            // downwards, so raising subtracts. The smaller size of such text already comes from
            // LogFontOf.
            if (look.nStyle & ter::TS_SUPSCR)
                y -= lineHeight / 3;
            else if (look.nStyle & ter::TS_SUBSCR)
                y += lineHeight / 6;
            // An offset of 6 half points is 60 twips, which raises the text by 4 pixels; a
            // negative offset lowers it.
            y -= Px(look.nOffset * 10);
            painter.drawText(QPointF(x0, y), ctx.measurer.TextOf(font, text));
            if (ter::HasCharBorder(look)) {
                painter.setPen(QPen(color, 1));
                painter.drawRect(band.adjusted(0.5, 0.5, -0.5, -0.5));
            }
            // Hidden text, when shown, is marked with a dotted line two pixels under the base
            // line.
            if (look.nStyle & ter::TS_HIDDEN) {
                painter.setPen(QPen(color, 1, Qt::DotLine));
                painter.drawLine(QPointF(x0, baseline + 2), QPointF(x1, baseline + 2));
            }
        }
        k = end;
    }
}

// The corners of a page's text area, each an angle of two short lines
// pointing away from the text, in grey.
void PaintBorderMarks(QPainter& painter, const QRect& sheet, const ter::SPageGeometry& g)
{
    // The length of each short line in pixels. The corners come from the margins: a left margin of
    // 1440 twips puts the corner 96 pixels inside the sheet's edge. A negative margin counts as
    // zero.
    constexpr int kMark = 12;
    const int left = sheet.left() + static_cast<int>(std::lround(Px(std::max(g.nMargL, 0))));
    const int top = sheet.top() + static_cast<int>(std::lround(Px(std::max(g.nMargT, 0))));
    const int right = sheet.left() + static_cast<int>(std::lround(Px(std::max(g.nPaperW - g.nMargR, 0))));
    const int bottom = sheet.top() + static_cast<int>(std::lround(Px(std::max(g.nPaperH - g.nMargB, 0))));
    painter.save();
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    for (const QPoint corner : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom)}) {
        // The left corners point left and the others right; likewise the upper ones point up and
        // the lower ones down, so the marks stay out of the text area.
        const int dx = corner.x() == left ? -kMark : kMark;
        const int dy = corner.y() == top ? -kMark : kMark;
        painter.drawLine(corner, corner + QPoint(dx, 0));
        painter.drawLine(corner, corner + QPoint(0, dy));
    }
    painter.restore();
}

// A page's header in its top margin and its footer in its bottom margin,
// half an inch from the paper's edge as RTF has it by default; the one
// being typed into framed with a dotted line.
void PaintHeaderFooter(QPainter& painter, const QRect& sheet, const ter::SPageGeometry& g,
                       const std::optional<std::string> texts[2], int edited, const QColor& ink, const QFont& font)
{
    constexpr int kFromEdge = 720;
    const QFontMetrics metrics(font);
    const int left = sheet.left() + static_cast<int>(std::lround(Px(std::max(g.nMargL, 0))));
    const int right = sheet.left() + static_cast<int>(std::lround(Px(std::max(g.nPaperW - g.nMargR, 0))));
    painter.save();
    painter.setFont(font);
    for (int k = 0; k < 2; ++k) {
        // Entry 0 of `texts` is the header and 1 the footer, while `edited` counts from 1 with 0
        // for neither. A missing text is skipped unless it is being typed into, so that an empty
        // header still gets its frame.
        if (!texts[k] && edited != k + 1)
            continue;
        const QStringList lines = QString::fromStdString(texts[k].value_or(std::string())).split('\n');
        const int height = std::max<int>(1, static_cast<int>(lines.size())) * metrics.lineSpacing();
        const int edge = static_cast<int>(std::lround(Px(kFromEdge)));
        // The header grows downwards from its edge and the footer upwards. Example: on a sheet
        // 1056 pixels high, three footer lines of 15 pixels start at 1056 - 48 - 45 = 963 and end
        // 48 pixels above the paper's edge.
        const int top = k == 0 ? sheet.top() + edge : sheet.top() + sheet.height() - edge - height;
        const QRect area(left, top, std::max(right - left, 1), height);
        painter.setPen(ink);
        for (int line = 0; line < lines.size(); ++line)
            painter.drawText(QPoint(left, top + line * metrics.lineSpacing() + metrics.ascent()), lines[line]);
        if (edited == k + 1) {
            painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
            painter.drawRect(area.adjusted(-2, -2, 2, 2));
        }
    }
    painter.restore();
}

// Marks the words of a line that the speller does not know with a wavy
// red line under them.
void PaintMisspelled(QPainter& painter, const SPaintContext& ctx, const SLayoutLine& line,
                     const std::vector<SGlyph>& glyphs)
{
    // The speller works on bytes and the line on columns, so the line is rebuilt as UTF-8 with the
    // column of each byte kept beside it. Example: a two-byte letter, a space and a "b" give the
    // columns {0, 0, 1, 2}, and the line's length 3 is added as the end.
    std::string text;
    std::vector<std::size_t> columnOfByte;
    for (std::size_t k = 0; k < line.nLength && line.nStart + k < glyphs.size(); ++k) {
        const SGlyph& g = glyphs[line.nStart + k];
        const std::size_t before = text.size();
        // Pictures and control characters become spaces, so they part words instead of joining
        // them.
        AppendUtf8(text, g.bObject || g.c < 0x20 ? U' ' : g.c);
        // The bytes just added, however many they are, get the column k.
        columnOfByte.resize(text.size(), k);
        (void)before;
    }
    // A word can end at the last byte, and the lookup of its end then needs one entry more than
    // there are bytes.
    columnOfByte.push_back(line.nLength);
    const double baseline = Px(line.nTop + line.nAscent) - ctx.dY;
    char word[kSpellMaxWord];
    int position = 0, length = 0;
    // `position` and `length` come back in bytes. The next search starts after the word just seen,
    // which is why `position` moves on at the end of the loop; without that the same word would be
    // found again.
    while (SpellParseLine(text.c_str(), word, &position, &length, static_cast<int>(text.size())) > 0) {
        if (!SpellCheckWord(word, 0, nullptr, nullptr)) {
            const std::size_t from = columnOfByte[static_cast<std::size_t>(position)];
            const std::size_t to = columnOfByte[static_cast<std::size_t>(position + length)];
            const double x0 = Px(line.vX[from]) - ctx.dX;
            const double x1 = Px(line.vX[std::min(to, line.vX.size() - 1)]) - ctx.dX;
            QPainterPath wave;
            const double y = baseline + 2;
            wave.moveTo(x0, y);
            // Steps of two pixels whose ends alternate between two pixels lower and the starting
            // height. The last step is cut off at the word's right end.
            for (double x = x0; x < x1; x += 2)
                wave.lineTo(std::min(x + 2, x1), y + ((static_cast<int>((x - x0) / 2) % 2) ? 0 : 2));
            painter.setPen(QPen(QColor(220, 0, 0), 1));
            painter.drawPath(wave);
        }
        position += length;
    }
}

}  // namespace

namespace {

// The pictures of a document's objects, each made once, for a paint.
std::function<const QImage&(std::uint32_t)> PicturesOf(const CDocument& doc, std::map<std::uint32_t, QImage>& made)
{
    // The function keeps references to `doc` and `made`, so both must live as long as it does. A
    // std::map leaves its elements in place as it grows, so an image handed out earlier stays
    // valid. An unknown id is stored as a null image and not looked up again.
    return [&doc, &made](std::uint32_t id) -> const QImage& {
        auto found = made.find(id);
        if (found == made.end()) {
            const ter::CEmbeddedObject* object = doc.GetObjectById(id);
            found = made.emplace(id, object ? ImageOf(*object) : QImage()).first;
        }
        return found->second;
    };
}

// Paints the layout lines first to end (excluded).
void PaintLayoutLines(QPainter& painter, SPaintContext& ctx, const std::vector<SLayoutLine>& lines, std::size_t first,
                std::size_t end)
{
    // SIZE_MAX stands for no paragraph yet, so the first line loads its glyphs. After that they
    // are rebuilt just when the paragraph changes, since the lines of one paragraph follow each
    // other.
    std::size_t glyphsPara = SIZE_MAX;
    std::vector<SGlyph> glyphs;
    for (std::size_t k = first; k < end && k < lines.size(); ++k) {
        const SLayoutLine& line = lines[k];
        if (line.nPara != glyphsPara) {
            glyphs = GlyphsOf(ctx.doc.m_vParas[line.nPara]);
            glyphsPara = line.nPara;
        }
        PaintLine(painter, ctx, line, glyphs);
    }
}

// Text on paper, as the views show it: laid out with the widths of the
// view's fonts, painted line by line onto a DC of the drawing engine in the
// DC's own units.
class CQtPaperPainter : public ter::IPaperPainter {
public:
    // Two measurers, one for each hidden-text setting, so neither has its flag switched between
    // laying out and painting.
    CQtPaperPainter() { m_hiding.SetHidingHidden(true); }

    // The caller lays out with this measurer and then calls PaintLines. Both choose by
    // bShowHidden, so the same value has to be passed to both or the widths would not match the
    // text drawn.
    ter::ITextMeasurer& GetPaperMeasurer(bool bShowHidden) override { return bShowHidden ? m_showing : m_hiding; }

    bool PaintLines(const CDocument& doc, const CLayout& layout, std::size_t first, std::size_t end,
                    const ter::SPaperPlace& place, bool bShowHidden) override
    {
        CQtTextMeasurer& measurer = bShowHidden ? m_showing : m_hiding;
        const std::vector<SLayoutLine>& lines = layout.GetLines();
        end = std::min(end, lines.size());
        // Paper is white with black automatic text, whatever colours the desktop uses.
        QPalette pal;
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        std::map<std::uint32_t, QImage> pictures;
        return gdi::PaintOnDC(place.hDC, [&](QPainter& painter) {
            // One painter unit is a pixel of the view: 15 twips.
            painter.translate(place.nLeft, place.nTopY);
            // dScaleX and dScaleY are device units for one twip. Example: at 600 dots an inch a
            // twip is 0.4167 units, and a view pixel of 15 twips is 6.25.
            painter.scale(place.dScaleX * kTwipsPerPixel, place.dScaleY * kTwipsPerPixel);
            // Subtracting place.nTop brings the layout's y at that height to the origin set by the
            // translation. There is no selection, highlight or colour adjustment on paper.
            SPaintContext ctx{doc, measurer, pal, 0, Px(place.nTop), 0, 0, {}, PicturesOf(doc, pictures), {}};
            PaintLayoutLines(painter, ctx, lines, first, end);
        });
    }

private:
    CQtTextMeasurer m_showing;
    CQtTextMeasurer m_hiding;
};

// Installed when the library loads: a process that shows the editor
// prints its text as the views show it.
[[maybe_unused]] const bool g_bPaperPainter = (TerInstallPaperPainter(), true);

}  // namespace

void TerInstallPaperPainter()
{
    // Made on the first call and not deleted, so the pointer handed over stays good until the
    // process ends. Later calls hand over the same painter.
    static CQtPaperPainter* painter = new CQtPaperPainter;
    ter::SetPaperPainter(painter);
}

CTerView::CTerView(QWidget* parent)
    : QAbstractScrollArea(parent), m_pMeasurer(std::make_unique<CQtTextMeasurer>())
{
    // Strong focus lets the view be reached with Tab as well as by a click, and without the
    // input-method attribute Qt would send no composed text to inputMethodEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    // paintEvent fills the whole background itself, so Qt need not do it first.
    viewport()->setAutoFillBackground(false);
    m_pRuler = new CTerRuler(*this);
    m_pRuler->hide();
    teraccess::Install();
}

// The font the text at a position is shown in, from the same cache as layout and painting; without
// an editor it is the widget's own.
QFont CTerView::FontAt(std::size_t pos) const
{
    const ter::CEditor* editor = GetEditor();
    if (!editor)
        return font();
    const CDocument& doc = editor->GetDocument();
    return m_pMeasurer->FontFor(doc, doc.GetFormat(doc.GetFormatAt(pos))).font;
}

// Gathers the changes of one turn of the event loop into one report: the first call starts a timer
// of zero length and later calls return until it has fired. With `this` as its context the timer's
// call is dropped if the view is destroyed first. Nothing is done while no accessibility client is
// active.
void CTerView::TellScreenReader()
{
    if (m_bTellPending || !QAccessible::isActive())
        return;
    m_bTellPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bTellPending = false;
        teraccess::Changed(*this);
    });
}

CTerView::~CTerView()
{
    // The change handler, the hooks and the text measurer all point into this view, so they must
    // be taken from the editor before its members go.
    Detach();
}

// Null when no window is set; the event handlers test for this before they touch the document.
ter::CEditor* CTerView::GetEditor() const
{
    return m_hTer ? TerGetEditor(m_hTer) : nullptr;
}

// Undoes SetTerWindow: the earlier change handler goes back, and the measurer and the hooks are
// taken away. The view's own state is cleared even when the editor can no longer be reached, and a
// second call finds nothing left to undo.
void CTerView::Detach()
{
    if (ter::CEditor* editor = GetEditor()) {
        editor->SetChangeHandler(m_prevHandler);
        TerSetTextMeasurer(m_hTer, nullptr);
        TerSetViewHooks(m_hTer, {});
    }
    m_prevHandler = nullptr;
    m_hTer = nullptr;
    m_pLayout.reset();
    m_bLayoutValid = false;
    m_mapPictures.clear();
}

void CTerView::SetTerWindow(HWND terWindow)
{
    // The old window is released first, also when the same window is set again; otherwise the
    // handler saved below would be this view's own and call itself without end.
    Detach();
    ter::CEditor* editor = terWindow ? TerGetEditor(terWindow) : nullptr;
    if (!editor) {
        viewport()->update();
        return;
    }
    m_hTer = terWindow;
    m_prevHandler = editor->GetChangeHandler();
    editor->SetChangeHandler([this] {
        // The handler found at the start is kept in the chain and runs first, then the view
        // reacts.
        if (m_prevHandler)
            m_prevHandler();
        OnEditorChanged();
    });
    m_pLayout = std::make_unique<CLayout>(*m_pMeasurer);
    // The editor counts its pages with the widths this view shows.
    TerSetTextMeasurer(terWindow, m_pMeasurer.get());
    STerViewHooks hooks;
    hooks.layout = [this]() -> const CLayout* {
        // The editor may ask for lines straight after a change, so the layout is brought up to
        // date before its pointer is given out. The view keeps ownership.
        EnsureLayout();
        return m_pLayout.get();
    };
    // A page of lines at 20 pixels each: a viewport 600 pixels high gives 30, and a very small one
    // still gives 1.
    hooks.pageLines = [this] { return std::max(1, viewport()->height() / 20); };
    hooks.runCommand = [this](UINT command) { return RunTerCommand(command); };
    hooks.afterKey = [this] {
        EnsureCaretVisible();
        RestartBlink();
        viewport()->update();
        TellScreenReader();
    };
    hooks.positionAt = [this](int x, int y) -> long {
        // The point comes in the view's coordinates. The viewport starts lower than the view while
        // the ruler is shown, so the point must be mapped before it is tested.
        const QPoint at = viewport()->mapFrom(this, QPoint(x, y));
        if (!viewport()->rect().contains(at))
            return -1;
        // The nearest caret place, then the character whose box holds the
        // point: the one before that place when the place lies right of it.
        std::size_t pos = PositionAt(at);
        if (pos > 0) {
            const QRect here = PositionRect(pos);
            const QRect before = PositionRect(pos - 1);
            // The step back is taken just when both places are on the same line. At a line's start
            // the position before it lies on the line above and must not be chosen.
            if (here.left() > at.x() && here.top() == before.top())
                --pos;
        }
        return static_cast<long>(pos);
    };
    hooks.toScreen = [this](POINT client) {
        const QPoint screen = mapToGlobal(QPoint(client.x, client.y));
        return POINT{screen.x(), screen.y()};
    };
    TerSetViewHooks(terWindow, std::move(hooks));
    // Comes last, when the measurer, the handler and the hooks are in place, as it lays the text
    // out.
    Reload();
}

// Drops the layout and the decoded pictures, whatever the revision says, and builds the layout
// anew.
void CTerView::Reload()
{
    m_bLayoutValid = false;
    m_mapPictures.clear();
    EnsureLayout();
    UpdateScrollBars();
    viewport()->update();
}

// Gives the width in twips. Page view lays the whole document out in the text width of its first
// section; otherwise the text follows the window, with at least 10 pixels so that a tiny window
// still has room for lines.
int CTerView::LayoutWidth() const
{
    if (IsPaged())
        return ter::GetSectionGeometry(GetEditor()->GetDocument(), 0).TextWidth();
    return std::max(viewport()->width() - 2 * kMargin, 10) * kTwipsPerPixel;
}

// This is the window's present setting. m_bLaidOutPaged is the one the current layout was made
// with, and EnsureLayout brings the two together.
bool CTerView::IsPaged() const
{
    return m_hTer && TerIsPageView(m_hTer);
}

// The layout is one long column; page view cuts it into sheets with gaps and margins between them.
// This gives the twips to add to a line's layout coordinates to reach its place on the sheets, or
// zero outside page view. Example: a page starting at layout y 14000 on a sheet at 16500 with a
// top margin of 1440 gives dy 3940, so its first line shows at 17940.
void CTerView::LineShift(std::size_t line, int& dx, int& dy) const
{
    dx = dy = 0;
    if (!m_bLaidOutPaged || m_vPages.empty())
        return;
    const std::size_t page = ter::PageOfLine(m_vPages, line);
    const ter::SPageGeometry g = ter::GetSectionGeometry(GetEditor()->GetDocument(), m_vPages[page].nSection);
    dx = kPageGap + std::max(g.nMargL, 0);
    dy = m_vPageTop[page] + std::max(g.nMargT, 0) - m_vPages[page].nTop;
}

// Height in twips of what can be scrolled through: in page view down to the last sheet's lower
// edge and one more gap, otherwise the layout's height.
int CTerView::ShownHeight() const
{
    if (!m_pLayout)
        return 0;
    if (!m_bLaidOutPaged || m_vPages.empty())
        return m_pLayout->GetHeight();
    const ter::SPageGeometry g = ter::GetSectionGeometry(GetEditor()->GetDocument(), m_vPages.back().nSection);
    return m_vPageTop.back() + g.nPaperH + kPageGap;
}

// The sheets in viewport pixels, scrolling included. Entry k belongs to m_vPages[k], sheets out of
// sight included, and paintEvent relies on that match. Empty outside page view.
std::vector<QRect> CTerView::PageRects() const
{
    std::vector<QRect> rects;
    if (!GetEditor())
        return rects;
    EnsureLayout();
    if (!m_bLaidOutPaged)
        return rects;
    const CDocument& doc = GetEditor()->GetDocument();
    for (std::size_t k = 0; k < m_vPages.size(); ++k) {
        const ter::SPageGeometry g = ter::GetSectionGeometry(doc, m_vPages[k].nSection);
        const int left = static_cast<int>(std::lround(Px(kPageGap))) + kMargin - horizontalScrollBar()->value();
        const int top = static_cast<int>(std::lround(Px(m_vPageTop[k]))) + kMargin - verticalScrollBar()->value();
        rects.emplace_back(left, top, static_cast<int>(std::lround(Px(g.nPaperW))),
                           static_cast<int>(std::lround(Px(g.nPaperH))));
    }
    return rects;
}

void CTerView::EnsureLayout() const
{
    ter::CEditor* editor = GetEditor();
    if (!editor || !m_pLayout)
        return;
    const bool bHideHidden = !TerIsHiddenTextShown(m_hTer);
    // Tests each thing the layout was made from: the document's revision, the width, the
    // hidden-text setting and the page mode. A new setting that affects the layout needs its own
    // test here and in OnEditorChanged, or old lines would stay on the screen.
    if (m_bLayoutValid && editor->GetRevision() == m_nLaidOutRevision && m_pLayout->GetWidth() == LayoutWidth() &&
        m_pMeasurer->IsHidingHidden() == bHideHidden && m_bLaidOutPaged == IsPaged())
        return;
    // Must come before Layout, which asks this measurer for the widths.
    m_pMeasurer->SetHidingHidden(bHideHidden);
    m_pLayout->Layout(editor->GetDocument(), LayoutWidth());
    m_nLaidOutRevision = editor->GetRevision();
    m_bLayoutValid = true;
    m_bLaidOutPaged = IsPaged();
    Repaginate();
}

// Rebuilds the page list from the current lines, so it has to follow each layout or partial
// layout. m_vPageTop runs parallel to m_vPages and holds the sheets' tops in twips, in rising
// order, which PositionAt's binary search needs.
void CTerView::Repaginate() const
{
    m_vPages.clear();
    m_vPageTop.clear();
    if (!m_bLaidOutPaged)
        return;
    const CDocument& doc = GetEditor()->GetDocument();
    m_vPages = ter::Paginate(doc, *m_pLayout);
    int top = kPageGap;
    for (const ter::SPage& page : m_vPages) {
        m_vPageTop.push_back(top);
        top += ter::GetSectionGeometry(doc, page.nSection).nPaperH + kPageGap;
    }
}

// Runs after each editor change. A small change lays out just the paragraphs it touched; anything
// else marks the layout as stale, and EnsureLayout does the work when it is next needed.
void CTerView::OnEditorChanged()
{
    ter::CEditor* editor = GetEditor();
    if (!editor || !m_pLayout)
        return;
    const ter::CEditor::SChange& change = editor->GetLastChange();
    // The change record describes one step. It can be applied just when the layout is exactly one
    // revision behind: with the layout at revision 7, a change numbered 8 fits, while 9 means a
    // step was missed and the whole text must be laid out.
    if (m_bLayoutValid && !change.bAll && change.nRevision == m_nLaidOutRevision + 1 &&
        m_pLayout->GetWidth() == LayoutWidth() && m_pMeasurer->IsHidingHidden() == !TerIsHiddenTextShown(m_hTer) &&
        m_bLaidOutPaged == IsPaged()) {
        m_pLayout->Relayout(editor->GetDocument(), change.nFirst, change.nOldCount, change.nNewCount);
        m_nLaidOutRevision = change.nRevision;
        Repaginate();
    } else {
        m_bLayoutValid = false;
        // Decoded pictures are kept by object id, and after a change of the whole document an id
        // may stand for another picture.
        if (change.bAll)
            m_mapPictures.clear();
    }
    // A view that is not shown skips this; paintEvent updates the scroll bars itself when it
    // appears.
    if (isVisible()) {
        UpdateScrollBars();
        viewport()->update();
    }
    TellScreenReader();
    if (m_onModified)
        m_onModified();
}

void CTerView::UpdateScrollBars()
{
    // Goes before the layout: showing or hiding the vertical bar changes the viewport's width, and
    // outside page view the lines break to that width.
    UpdateVerticalScrollBarShown();
    EnsureLayout();
    const int height = m_pLayout && GetEditor() ? static_cast<int>(std::ceil(Px(ShownHeight()))) : 0;
    const int page = viewport()->height();
    // The range is what does not fit: 1000 pixels of text in a window of 600 leave 400 to scroll,
    // plus the margin above and below. Text that fits gives the range 0.
    verticalScrollBar()->setRange(0, std::max(0, height + 2 * kMargin - page));
    verticalScrollBar()->setPageStep(std::max(page, 1));
    verticalScrollBar()->setSingleStep(20);
    // Sheets wider than the window scroll sideways.
    int width = 0;
    // The widest sheet decides, since sections can have paper of different widths. Outside page
    // view the width stays 0, and the range with it.
    if (m_bLaidOutPaged && GetEditor()) {
        for (const ter::SPage& p : m_vPages)
            width = std::max(width, ter::GetSectionGeometry(GetEditor()->GetDocument(), p.nSection).nPaperW);
        width = static_cast<int>(std::ceil(Px(width + 2 * kPageGap))) + 2 * kMargin;
    }
    setHorizontalScrollBarPolicy(m_bLaidOutPaged ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(std::max(viewport()->width(), 1));
    horizontalScrollBar()->setSingleStep(20);
}

void CTerView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ruler goes first, because showing or hiding it changes the viewport's margins and so the
    // height from which the scroll range is worked out.
    UpdateRuler();
    UpdateScrollBars();
}

void CTerView::UpdateVerticalScrollBarShown()
{
    const Qt::ScrollBarPolicy policy =
        !m_hTer || TerIsVerticalScrollBarShown(m_hTer) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    // Setting the policy makes the scroll area arrange its parts again. paintEvent comes through
    // here on each paint, so it is done just when the policy differs.
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

void CTerView::UpdateRuler()
{
    const bool bShow = m_hTer && GetEditor() && TerIsRulerShown(m_hTer);
    // isHidden tells whether the ruler itself was hidden. isVisible would be false as long as the
    // view is not on the screen, and the margins would then be set again on each call.
    if (bShow != !m_pRuler->isHidden()) {
        setViewportMargins(0, bShow ? CTerRuler::kHeight : 0, 0, 0);
        m_pRuler->setVisible(bShow);
    }
    if (bShow) {
        // Read after the margins are set, so the ruler lands in the strip they have freed above
        // the viewport.
        const QRect area = viewport()->geometry();
        m_pRuler->setGeometry(area.left(), area.top() - CTerRuler::kHeight, area.width(), CTerRuler::kHeight);
        m_pRuler->update();
    }
}

// The x in the viewport, in pixels, at which the text's left edge shows; the ruler measures from
// here. In page view it is the edge on the sheet that holds the caret, and the first line's sheet
// when the caret's line cannot be found.
int CTerView::TextLeft() const
{
    int dx = 0;
    if (ter::CEditor* editor = GetEditor(); editor && m_bLaidOutPaged) {
        int x = 0, dy = 0;
        const std::size_t line = LineIndexOf(editor->GetCaret(), x);
        LineShift(line == SIZE_MAX ? 0 : line, dx, dy);
    }
    return kMargin + static_cast<int>(std::lround(Px(dx))) - horizontalScrollBar()->value();
}

// In twips, from an up-to-date layout; 0 while the view has none.
int CTerView::TextWidth() const
{
    EnsureLayout();
    return m_pLayout ? m_pLayout->GetWidth() : 0;
}

CTerRuler::CTerRuler(CTerView& view) : QWidget(&view), m_view(view)
{
    setCursor(Qt::ArrowCursor);
}

// Turns a distance in twips from the text's left edge into the ruler's x. Ruler and viewport share
// their left side, so TextLeft serves both.
int CTerRuler::ToX(int twips) const
{
    return m_view.TextLeft() + static_cast<int>(std::lround(Px(twips)));
}

int CTerRuler::ToTwips(int x) const
{
    // Sixteenths of an inch.
    const int twips = (x - m_view.TextLeft()) * kTwipsPerPixel;
    // One sixteenth of an inch is 90 twips. Example: 50 pixels right of the text's edge are 750
    // twips, or 8.33 sixteenths, which snaps to 720.
    return static_cast<int>(std::lround(twips / 90.0)) * 90;
}

namespace {

// Gives the format of the paragraph at the caret, or null without an editor. The pointer leads
// into the document, so it should be fetched again after an edit rather than kept.
const ter::CParaFormat* CaretParaFormat(const ter::CEditor* editor)
{
    if (!editor)
        return nullptr;
    const CDocument& doc = editor->GetDocument();
    const ter::SLocation at = doc.Locate(editor->GetCaret());
    return &doc.GetParaFormat(doc.m_vParas[at.nPara].nParaFormat);
}

}  // namespace

// Gives the x of an indent marker, or -1 without an editor and for kinds that have no fixed place.
// The first-line indent is stored relative to the left one: nLeft 720 with nFirst -360 puts the
// marker at 360 twips.
int CTerRuler::MarkerX(EMarker marker) const
{
    const ter::CParaFormat* f = CaretParaFormat(m_view.GetEditor());
    if (!f)
        return -1;
    switch (marker) {
    case EMarker::Left: return ToX(f->nLeft);
    case EMarker::First: return ToX(f->nLeft + f->nFirst);
    case EMarker::Right: return ToX(m_view.TextWidth() - f->nRight);
    case EMarker::None:
    case EMarker::Tab: break;
    }
    return -1;
}

std::vector<int> CTerRuler::TabXs() const
{
    std::vector<int> xs;
    if (const ter::CParaFormat* f = CaretParaFormat(m_view.GetEditor()))
        for (const ter::CTabStop& tab : f->vTabs)
            xs.push_back(ToX(tab.nPos));
    return xs;
}

void CTerRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const int width = m_view.TextWidth();
    painter.fillRect(QRect(ToX(0), 2, ToX(width) - ToX(0), height() - 4), palette().base());
    painter.setPen(palette().text().color());
    // A tick each eighth of an inch (180 twips, 12 pixels): the longest at whole inches, a middle
    // one at halves and a short one between. The number is the inch, left out at 0.
    for (int twips = 0, k = 0; twips <= width; twips += 180, ++k) {
        const int x = ToX(twips);
        const int tick = k % 8 == 0 ? 8 : k % 4 == 0 ? 5 : 2;
        painter.drawLine(x, height() - 3 - tick, x, height() - 3);
        if (k % 8 == 0 && k > 0)
            painter.drawText(x + 2, 11, QString::number(k / 8));
    }
    std::vector<int> tabs = TabXs();
    if (m_eDragged == EMarker::Tab) {
        // The tab being dragged is drawn at the mouse instead of its stored place, and not at all
        // while it is pulled off the ruler. Both x values come from the same ToX, so comparing
        // pixels finds it.
        const int from = ToX(m_nTabPos);
        tabs.erase(std::remove(tabs.begin(), tabs.end(), from), tabs.end());
        if (!m_bOff)
            tabs.push_back(m_nDragX);
    }
    for (int x : tabs) {
        painter.drawLine(x, height() - 9, x, height() - 3);
        painter.drawLine(x, height() - 3, x + 5, height() - 3);
    }
    // Fills a marker: pointing down from the ruler's top for the first line, up from the bottom
    // for the left and right indents.
    auto triangle = [&](int x, bool bDown) {
        QPainterPath path;
        const int y = bDown ? 2 : height() - 2;
        const int tip = bDown ? 8 : height() - 8;
        path.moveTo(x - 4, y);
        path.lineTo(x + 4, y);
        path.lineTo(x, tip);
        path.closeSubpath();
        painter.fillPath(path, palette().text());
    };
    // While a marker is dragged it is drawn at the mouse; the document keeps the old value until
    // the button is released.
    const int dragged = m_eDragged == EMarker::None ? -1 : m_nDragX;
    triangle(m_eDragged == EMarker::First ? dragged : MarkerX(EMarker::First), true);
    triangle(m_eDragged == EMarker::Left ? dragged : MarkerX(EMarker::Left), false);
    triangle(m_eDragged == EMarker::Right ? dragged : MarkerX(EMarker::Right), false);
}

// Decides what the press takes hold of: an indent marker nearer than 5 pixels, else a tab stop in
// the lower half, else nothing. A release after that last case may set a new tab stop.
void CTerRuler::mousePressEvent(QMouseEvent* event)
{
    m_eDragged = EMarker::None;
    const int x = static_cast<int>(event->position().x());
    const bool bTop = event->position().y() < height() / 2;
    // The first-line marker hangs from the top, the others stand at the bottom.
    int best = 5;
    for (EMarker marker : {EMarker::First, EMarker::Left, EMarker::Right}) {
        if ((marker == EMarker::First) != bTop)
            continue;
        const int d = std::abs(MarkerX(marker) - x);
        // The strict comparison lets the earlier marker win at equal distances, so Left is taken
        // before Right where the two meet.
        if (d < best) {
            best = d;
            m_eDragged = marker;
        }
    }
    m_nTabPos = -1;
    m_bOff = false;
    // Markers come before tab stops, so a tab stop hidden under a marker is not picked up.
    if (m_eDragged == EMarker::None && !bTop)
        if (const ter::CParaFormat* f = CaretParaFormat(m_view.GetEditor()))
            for (const ter::CTabStop& tab : f->vTabs)
                if (const int d = std::abs(ToX(tab.nPos) - x); d < best) {
                    best = d;
                    m_eDragged = EMarker::Tab;
                    m_nTabPos = tab.nPos;
                }
    m_nDragX = x;
    // Kept beside m_nDragX, which moves along, so that the release can tell a click from a drag.
    m_nPressX = x;
    event->accept();
}

void CTerRuler::mouseMoveEvent(QMouseEvent* event)
{
    if (m_eDragged == EMarker::None)
        return;
    // Turning the x into twips and back snaps the drawing to sixteenths of an inch, so the marker
    // shows where it will land. Just tab stops can be pulled off the ruler; indents stay on it.
    m_nDragX = ToX(ToTwips(static_cast<int>(event->position().x())));
    m_bOff = m_eDragged == EMarker::Tab && IsOffRuler(static_cast<int>(event->position().y()));
    update();
}

// Takes the tab stop at `from` out of the selected paragraphs (none: -1)
// and puts a left one at `to` (none: -1), keeping them in order.
void CTerRuler::ChangeTabs(int from, int to)
{
    // The caller must have made sure that there is an editor, as mouseReleaseEvent does.
    ter::CEditor* editor = m_view.GetEditor();
    std::size_t start = 0, end = 0;
    editor->GetSelection(start, end);
    editor->ChangeParagraphs(start, end, [&](ter::CParaFormat& f) {
        ter::CTabStop moved;
        auto at = [&f](int pos) {
            return std::find_if(f.vTabs.begin(), f.vTabs.end(), [pos](const ter::CTabStop& t) { return t.nPos == pos; });
        };
        // The old stop is taken out first, and its other settings go along in `moved`. Example:
        // stops at 720 and 1440 with 720 moved to 2160 become 1440 and 2160.
        if (from >= 0) {
            // A paragraph without that tab stop has nothing to move.
            auto found = at(from);
            if (found == f.vTabs.end())
                return;
            moved = *found;
            f.vTabs.erase(found);
        }
        // With a stop already standing at `to`, the moved one is not put in, so no two stops share
        // a place; the removal above still counts.
        if (to < 0 || at(to) != f.vTabs.end())
            return;
        moved.nPos = to;
        f.vTabs.insert(std::upper_bound(f.vTabs.begin(), f.vTabs.end(), moved,
                                        [](const ter::CTabStop& a, const ter::CTabStop& b) { return a.nPos < b.nPos; }),
                       moved);
    });
}

void CTerRuler::mouseReleaseEvent(QMouseEvent* event)
{
    // The drag ends here whatever follows, so the early returns below leave no marker hanging on
    // the mouse.
    const EMarker marker = m_eDragged;
    m_eDragged = EMarker::None;
    ter::CEditor* editor = m_view.GetEditor();
    if (!editor || editor->IsReadOnly())
        return;
    const int x = static_cast<int>(event->position().x());
    const int twips = ToTwips(x);
    const int width = m_view.TextWidth();
    if (marker == EMarker::Tab) {
        // Letting go off the ruler deletes the stop. A movement of two pixels or less counts as a
        // click and leaves it, and so does a drag that ends on its old place.
        if (IsOffRuler(static_cast<int>(event->position().y())))
            ChangeTabs(m_nTabPos, -1);
        else if (std::abs(x - m_nPressX) > 2 && twips != m_nTabPos)
            ChangeTabs(m_nTabPos, std::clamp(twips, 0, width));
        update();
        return;
    }
    if (marker == EMarker::None) {
        // A click, not a drag, inside the text's width sets a tab stop.
        if (std::abs(x - m_nPressX) <= 2 && twips > 0 && twips < width && !IsOffRuler(static_cast<int>(event->position().y())))
            ChangeTabs(-1, twips);
        update();
        return;
    }
    std::size_t from = 0, to = 0;
    editor->GetSelection(from, to);
    editor->ChangeParagraphs(from, to, [&](ter::CParaFormat& f) {
        switch (marker) {
        case EMarker::Left: {
            // The first line keeps where it stands.
            const int first = f.nLeft + f.nFirst;
            // At least 720 twips, half an inch, stay between the left and the right indent.
            // Example: a left indent of 0 with a first line at 360, dragged to 720, gives nLeft
            // 720 and nFirst -360, so the first line still starts at 360.
            f.nLeft = std::clamp(twips, 0, std::max(width - f.nRight - 720, 0));
            f.nFirst = first - f.nLeft;
            break;
        }
        // The mouse gives a distance from the text's edge, while the format stores one from the
        // left indent; the subtraction converts it.
        case EMarker::First: f.nFirst = std::clamp(twips, 0, width) - f.nLeft; break;
        // The right indent is measured inwards from the text's right edge, hence the difference,
        // and it keeps the same 720 twips free.
        case EMarker::Right: f.nRight = std::clamp(width - twips, 0, std::max(width - f.nLeft - 720, 0)); break;
        case EMarker::None:
        case EMarker::Tab: break;
        }
    });
    update();
}

void CTerView::scrollContentsBy(int, int)
{
    // The paint code reads the scroll bars itself, so moving the contents takes no more than a
    // full repaint.
    viewport()->update();
}

// The caret's place before a position, in viewport pixels with scrolling included, one pixel wide
// and as high as its line. A null rectangle means that there is no editor or no such position, and
// EnsureCaretVisible tests for it.
QRect CTerView::PositionRect(std::size_t pos) const
{
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return {};
    EnsureLayout();
    const CDocument& doc = editor->GetDocument();
    int x = 0, y = 0;
    if (!m_pLayout->PositionToPoint(doc, pos, x, y))
        return {};
    std::size_t offset = doc.Locate(pos).nOffset;
    std::size_t para = doc.Locate(pos).nPara;
    int height = 0;
    int dx = 0, dy = 0;
    for (std::size_t k = m_pLayout->GetFirstLine(para); k < m_pLayout->GetFirstLine(para) + m_pLayout->GetLineCount(para); ++k) {
        const SLayoutLine& line = m_pLayout->GetLines()[k];
        // Where a line wraps, the same offset is the end of one line and the start of the next.
        // Comparing the tops picks the line on which PositionToPoint put the caret.
        if (line.nTop == y && offset >= line.nStart && offset <= line.nStart + line.nLength) {
            height = line.nHeight;
            LineShift(k, dx, dy);
            break;
        }
    }
    const int left = static_cast<int>(std::floor(Px(x + dx))) + kMargin - horizontalScrollBar()->value();
    const int top = static_cast<int>(std::floor(Px(y + dy))) + kMargin - verticalScrollBar()->value();
    return QRect(left, top, 1, std::max(1, static_cast<int>(std::ceil(Px(height)))));
}

// The reverse of PositionRect: turns a viewport point into the nearest position. Scrolling and
// margin are added back, and in page view the sheet's shift is taken off.
std::size_t CTerView::PositionAt(const QPoint& point) const
{
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return 0;
    EnsureLayout();
    int x = (point.x() - kMargin + horizontalScrollBar()->value()) * kTwipsPerPixel;
    int y = (point.y() - kMargin + verticalScrollBar()->value()) * kTwipsPerPixel;
    if (m_bLaidOutPaged && !m_vPages.empty() && !m_pLayout->GetLines().empty()) {
        // The sheet under the point (the one above it in a gap), then the
        // layout's y inside that sheet's lines.
        const auto below = std::upper_bound(m_vPageTop.begin(), m_vPageTop.end(), y);
        // Example: with sheet tops at 300 and 16500, y 16000 finds the second top as the first one
        // below it and steps back to sheet 0. A point above the first sheet also gives 0, where
        // stepping back would go below zero.
        const std::size_t k = below == m_vPageTop.begin() ? 0 : static_cast<std::size_t>(below - m_vPageTop.begin()) - 1;
        const ter::SPage& page = m_vPages[k];
        if (page.nFirstLine < page.nEndLine) {
            int dx = 0, dy = 0;
            LineShift(page.nFirstLine, dx, dy);
            const SLayoutLine& last = m_pLayout->GetLines()[page.nEndLine - 1];
            x -= dx;
            // Keeps a click in a sheet's margin or in the gap under it on that sheet's own first
            // or last line; in the layout the neighbouring page's lines follow directly.
            y = std::clamp(y - dy, page.nTop, last.nTop + last.nHeight - 1);
        }
    }
    return m_pLayout->PointToPosition(editor->GetDocument(), x, std::max(y, 0));
}

// Decodes an object's picture on its first use and keeps it until Reload, Detach or a change of
// the whole document. A failure is kept as a null image, so it is not tried again at each paint.
const QImage& CTerView::PictureOf(std::uint32_t objectId) const
{
    auto found = m_mapPictures.find(objectId);
    if (found != m_mapPictures.end())
        return found->second;
    ter::CEditor* editor = GetEditor();
    const ter::CEmbeddedObject* object = editor ? editor->GetDocument().GetObjectById(objectId) : nullptr;
    return m_mapPictures.emplace(objectId, object ? ImageOf(*object) : QImage()).first->second;
}

void CTerView::paintEvent(QPaintEvent*)
{
    UpdateRuler();
    UpdateVerticalScrollBarShown();
    QPainter painter(viewport());
    // The editor's own background, when it has one, in place of the palette's.
    QPalette pal = palette();
    const COLORREF background = TerGetBackgroundColor(m_hTer, FALSE);
    if (background != TER_COLOR_AUTO)
        pal.setColor(QPalette::Base, QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    painter.fillRect(viewport()->rect(), pal.base());
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return;
    // Lays out again when the view's mode changed since (page view, hidden
    // text), and gives the scroll bars the new extent.
    UpdateScrollBars();
    const CDocument& doc = editor->GetDocument();
    const auto& lines = m_pLayout->GetLines();
    if (lines.empty())
        return;
    // Painting subtracts these from the layout's pixels, so taking the margin off here shifts the
    // text inwards by it.
    const int scrollX = horizontalScrollBar()->value() - kMargin;
    const int scrollY = verticalScrollBar()->value() - kMargin;
    SPaintContext ctx{doc, *m_pMeasurer, pal, static_cast<double>(scrollX), static_cast<double>(scrollY), 0, 0, {},
                      [this](std::uint32_t id) -> const QImage& { return PictureOf(id); }, {}};
    editor->GetSelection(ctx.nSelFrom, ctx.nSelTo);
    // Asks the editor for a colour of text that can be read on the given background; SPaintContext
    // uses it for text colours on the screen.
    ctx.readable = [this](const QColor& text, const QColor& background) {
        const COLORREF readable = TerGetReadableColor(m_hTer, RGB(text.red(), text.green(), text.blue()),
                                                      RGB(background.red(), background.green(), background.blue()));
        return QColor(GetRValue(readable), GetGValue(readable), GetBValue(readable));
    };
    for (int k = 0, n = TerGetHighlightBlockCount(m_hTer); k < n; ++k) {
        long from = 0, to = 0;
        if (TerGetHighlightBlock(m_hTer, k, &from, &to))
            ctx.highlights.emplace_back(from, to);
    }
    // The visible band in the layout's twips, used to leave out lines above and below the window.
    const int top = std::max(scrollY, 0) * kTwipsPerPixel;
    const int bottom = (scrollY + viewport()->height()) * kTwipsPerPixel;

    // The third flag word's misspelled-word marking.
    const bool bMarkMisspelled = (TerSetFlagWord(m_hTer, 3, TRUE, 0) & TER_FLAG3_MARK_MISSPELLED) != 0;
    std::size_t glyphsPara = SIZE_MAX;
    std::vector<SGlyph> glyphs;
    // Paints the lines from..to that meet the band. LineAt finds the first one, and the loop stops
    // at the first line that starts below the band, as the lines' tops rise. The glyphs are shared
    // between calls, so a paragraph that runs over two pages is not read twice.
    auto paintLines = [&](std::size_t from, std::size_t to, int layoutTop, int layoutBottom) {
        for (std::size_t index = std::max(from, m_pLayout->LineAt(layoutTop)); index < to && lines[index].nTop < layoutBottom;
             ++index) {
            const SLayoutLine& line = lines[index];
            if (line.nPara != glyphsPara) {
                glyphs = GlyphsOf(doc.m_vParas[line.nPara]);
                glyphsPara = line.nPara;
            }
            PaintLine(painter, ctx, line, glyphs);
            if (bMarkMisspelled)
                PaintMisspelled(painter, ctx, line, glyphs);
        }
    };
    if (!m_bLaidOutPaged) {
        paintLines(0, lines.size(), top, bottom);
    } else {
        // The window around the sheets in the editor's colour for it (a
        // dark grey when automatic), each sheet in the text's background
        // with its edge drawn, its lines inside its margins.
        const COLORREF around = TerGetBackgroundColor(m_hTer, TRUE);
        painter.fillRect(viewport()->rect(), around == TER_COLOR_AUTO
                                                 ? QColor(128, 128, 128)
                                                 : QColor(GetRValue(around), GetGValue(around), GetBValue(around)));
        const std::vector<QRect> sheets = PageRects();
        for (std::size_t k = 0; k < m_vPages.size(); ++k) {
            const QRect& sheet = sheets[k];
            // Sheets out of sight are left out before any of their headers or lines are worked on.
            if (sheet.bottom() < 0 || sheet.top() >= viewport()->height())
                continue;
            painter.fillRect(sheet, pal.base());
            painter.setPen(pal.text().color());
            painter.drawRect(sheet.adjusted(-1, -1, 0, 0));
            const ter::SPage& page = m_vPages[k];
            if (TerIsBorderMarginsOn(m_hTer))
                PaintBorderMarks(painter, sheet, ter::GetSectionGeometry(doc, page.nSection));
            if (TerIsHeaderFooterOn(m_hTer)) {
                std::size_t editedSection = 0;
                int edited = TerGetEditedHeaderFooter(m_hTer, &editedSection);
                // The frame for typing belongs to the section being edited; pages of other
                // sections draw their headers and footers without it.
                if (editedSection != page.nSection)
                    edited = 0;
                const std::optional<std::string> texts[2] = {ter::GetHeaderFooterText(doc, page.nSection, false),
                                                             ter::GetHeaderFooterText(doc, page.nSection, true)};
                PaintHeaderFooter(painter, sheet, ter::GetSectionGeometry(doc, page.nSection), texts, edited,
                                  pal.text().color(), font());
            }
            // A page without lines still gets its sheet, marks and header, which is why this test
            // stands after them.
            if (page.nFirstLine == page.nEndLine)
                continue;
            int dx = 0, dy = 0;
            LineShift(page.nFirstLine, dx, dy);
            // The sheet's shift goes into the origin: a line at layout y is drawn at Px(y) -
            // (scrollY - Px(dy)), which is its shifted place less the scrolling.
            ctx.dX = scrollX - Px(dx);
            ctx.dY = scrollY - Px(dy);
            painter.save();
            painter.setClipRect(sheet);
            // The window's band is moved back into the layout's coordinates by taking dy off, and
            // the clip keeps wide lines from running over the sheet's edge.
            paintLines(page.nFirstLine, page.nEndLine, std::max(top - dy, page.nTop), bottom - dy);
            painter.restore();
        }
    }

    const std::size_t caret = editor->GetCaret();
    // A selection takes the caret's place, and text still being composed is drawn along with the
    // caret, so it blinks with it.
    if (hasFocus() && m_bCaretShown && !editor->HasSelection()) {
        QRect r = PositionRect(caret);
        if (!m_sPreedit.isEmpty()) {
            // Text the input method is still composing, underlined at the caret.
            const CCharFormat& look = doc.GetFormat(doc.GetInsertFormat(caret));
            CQtTextMeasurer::SFont& font = m_pMeasurer->FontFor(doc, look);
            const double width = font.metrics.horizontalAdvance(m_sPreedit);
            QRectF area(r.left(), r.top(), width, r.height());
            painter.fillRect(area, pal.base());
            painter.setFont(font.font);
            painter.setPen(pal.text().color());
            const double base = r.top() + font.metrics.ascent();
            painter.drawText(QPointF(r.left(), base), m_sPreedit);
            painter.drawLine(QPointF(r.left(), base + 2), QPointF(r.left() + width, base + 2));
            // The caret stands behind the composed text, which is not in the document and so has
            // no position of its own.
            r.translate(static_cast<int>(std::lround(width)), 0);
        }
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), pal.text());
    }
}

// Shows the caret at once and starts a new period, so it stays visible while keys or the mouse
// move it. The flash time covers one on and one off phase: 1000 milliseconds switch it each 500. A
// flash time of zero or less leaves the caret steady.
void CTerView::RestartBlink()
{
    m_bCaretShown = true;
    if (m_nBlinkTimer)
        killTimer(m_nBlinkTimer);
    m_nBlinkTimer = 0;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_nBlinkTimer = startTimer(flash / 2);
}

void CTerView::timerEvent(QTimerEvent* event)
{
    // Other timers belong to the base class, which must still get its events.
    if (event->timerId() == m_nBlinkTimer) {
        m_bCaretShown = !m_bCaretShown;
        viewport()->update();
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

void CTerView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_hTer) {
        // The wrapper window learns of the focus as on Windows.
        HWND parent = TerGetParentWindow(m_hTer);
        if (parent && IsWindow(parent))
            SendMessage(parent, WM_SETFOCUS, 0, 0);
    }
    RestartBlink();
    viewport()->update();
}

void CTerView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Without the focus the caret is not painted, so its timer would just cause idle repaints.
    if (m_nBlinkTimer)
        killTimer(m_nBlinkTimer);
    m_nBlinkTimer = 0;
    viewport()->update();
}

void CTerView::EnsureCaretVisible()
{
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return;
    // The ranges must match the text first: a scroll bar cuts a value off at its range, and a line
    // just typed at the end could otherwise not be reached.
    UpdateScrollBars();
    QRect r = PositionRect(editor->GetCaret());
    if (r.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by what is missing and adds the margin: a caret 30 pixels above the window moves the
    // bar back by 30 plus the margin. A caret already in sight moves nothing.
    if (r.top() < 0)
        bar->setValue(bar->value() + r.top() - kMargin);
    else if (r.bottom() >= viewport()->height())
        bar->setValue(bar->value() + r.bottom() - viewport()->height() + 1 + kMargin);
}

// Puts the caret at a position, or with bExtend stretches the selection to it, then scrolls,
// repaints and reports.
void CTerView::MoveCaret(std::size_t pos, bool bExtend)
{
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return;
    if (bExtend) {
        std::size_t from = 0, to = 0;
        editor->GetSelection(from, to);
        // The anchor is the end of the selection where the caret is not. Example: with 10 to 20
        // selected and the caret at 20, extending to 5 keeps 10 as the anchor, so the selection
        // turns round to 5 to 10.
        const std::size_t anchor = editor->GetCaret() == from ? to : from;
        editor->Select(anchor, pos);
    } else {
        editor->SetCaret(pos);
    }
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    TellScreenReader();
}

// Gives the index of the line that holds a position, or SIZE_MAX when it has no place, and its x
// in twips through the parameter. There must be an editor: the document is read without a test.
std::size_t CTerView::LineIndexOf(std::size_t pos, int& x) const
{
    EnsureLayout();
    int y = 0;
    if (!m_pLayout->PositionToPoint(GetEditor()->GetDocument(), pos, x, y))
        return SIZE_MAX;
    return m_pLayout->LineAt(y);
}

// True when the window answers the command with something other than zero; false too when the
// window is gone.
bool CTerView::RunTerCommand(UINT command)
{
    if (!m_hTer || !IsTerWindow(m_hTer))
        return false;
    return SendMessage(m_hTer, WM_COMMAND, command, 0) != 0;
}

void CTerView::keyPressEvent(QKeyEvent* event)
{
    if (!GetEditor()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // The editor window takes its keys itself, through the one door of the
    // window layer.
    uiqt::DeliverKey(GetInputWindow(), *event);
}

// The window that keys and committed input-method text go to.
HWND CTerView::GetInputWindow() const
{
    return m_hTer;
}

// Takes an input method's result in two parts: committed text becomes part of the document, while
// text still being composed is just stored for paintEvent to draw.
void CTerView::inputMethodEvent(QInputMethodEvent* event)
{
    ter::CEditor* editor = GetEditor();
    if (!editor) {
        event->ignore();
        return;
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() || event->replacementLength() > 0) {
        // The text an input method replaces around the caret goes first.
        if (event->replacementLength() > 0) {
            // The start counts from the caret and is usually negative. Example: with the caret at
            // 10, a start of -3 and a length of 3 select 7 to 10. A start before the document is
            // raised to 0.
            const long long from = static_cast<long long>(editor->GetCaret()) + event->replacementStart();
            const std::size_t start = static_cast<std::size_t>(std::max(from, 0LL));
            editor->Select(start, start + static_cast<std::size_t>(event->replacementLength()));
            // With text to commit the selection is left standing, and the first character typed
            // replaces it.
            if (commit.isEmpty())
                editor->DeleteSelection();
        }
        // What it commits is typed, character by character, as keys type
        // (one step to undo).
        const HWND target = GetInputWindow();
        // Each character is a message that may lead the application to close the window, so the
        // window is tested before each one.
        for (char32_t c : commit.toStdU32String())
            if (IsWindow(target))
                SendMessage(target, WM_CHAR, static_cast<WPARAM>(c), 1);
    }
    m_sPreedit = event->preeditString();
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
    TellScreenReader();
    event->accept();
}

QVariant CTerView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    ter::CEditor* editor = GetEditor();
    if (!editor)
        return QAbstractScrollArea::inputMethodQuery(query);
    const CDocument& doc = editor->GetDocument();
    const std::size_t caret = editor->GetCaret();
    switch (query) {
    case Qt::ImEnabled: return !editor->IsReadOnly();
    case Qt::ImCursorRectangle: {
        QRect r = PositionRect(caret);
        return QRect(r.left(), r.top(), 1, r.height());
    }
    case Qt::ImFont: return m_pMeasurer->FontFor(doc, doc.GetFormat(doc.GetInsertFormat(caret))).font;
    // Counts from the paragraph's start, as the surrounding text given below is the caret's
    // paragraph alone.
    case Qt::ImCursorPosition: return static_cast<int>(doc.Locate(caret).nOffset);
    case Qt::ImAnchorPosition: {
        std::size_t from = 0, to = 0;
        editor->GetSelection(from, to);
        const std::size_t anchor = caret == from ? to : from;
        const std::size_t start = doc.GetParaStart(doc.Locate(caret).nPara);
        // The anchor is given within the caret's paragraph too. Example: in a paragraph from 100
        // to 150, an anchor at 80 is reported as 0 and one at 200 as 50.
        return static_cast<int>(std::clamp(anchor, start, start + doc.m_vParas[doc.Locate(caret).nPara].GetLength()) - start);
    }
    case Qt::ImSurroundingText: {
        const std::size_t para = doc.Locate(caret).nPara;
        const std::size_t start = doc.GetParaStart(para);
        return QString::fromStdString(doc.GetPlainText(start, start + doc.m_vParas[para].GetLength()));
    }
    case Qt::ImCurrentSelection: {
        std::size_t from = 0, to = 0;
        editor->GetSelection(from, to);
        return QString::fromStdString(doc.GetPlainText(from, to));
    }
    default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void CTerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !GetEditor()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const std::size_t pos = PositionAt(event->position().toPoint());
    // The caret moves before a link is looked at, so a click on a link places it as well. Shift
    // extends the selection and opens no link.
    MoveCaret(pos, event->modifiers() & Qt::ShiftModifier);
    // A link opens on a click while reading, on Ctrl+click while editing;
    // the editor's parent decides what opening means.
    std::string text, address;
    if ((GetEditor()->IsReadOnly() || (event->modifiers() & Qt::ControlModifier)) &&
        !(event->modifiers() & Qt::ShiftModifier) && TerGetHyperlink(m_hTer, static_cast<long>(pos), text, address)) {
        // The record is four zero bytes, the address and a closing zero: an address of 10 bytes
        // makes 15. It lives just until this function returns, which is enough because SendMessage
        // comes back after the parent has handled it.
        std::vector<char> record(4 + address.size() + 1, '\0');
        std::memcpy(record.data() + 4, address.c_str(), address.size());
        if (HWND parent = TerGetParentWindow(m_hTer))
            SendMessage(parent, TER_HYPERLINK_CLICKED, reinterpret_cast<WPARAM>(m_hTer),
                        reinterpret_cast<LPARAM>(record.data()));
    }
}

void CTerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !GetEditor()) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // Extending keeps the anchor where the button went down.
    MoveCaret(PositionAt(event->position().toPoint()), true);
}

void CTerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    ter::CEditor* editor = GetEditor();
    if (event->button() != Qt::LeftButton || !editor) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const std::size_t pos = PositionAt(event->position().toPoint());
    // Both ends start at the clicked position, so if WordAt sets nothing the result is an empty
    // selection there.
    std::size_t from = pos, to = pos;
    ter::WordAt(editor->GetDocument(), pos, from, to);
    editor->Select(from, to);
    RestartBlink();
    viewport()->update();
}

void CTerView::dragEnterEvent(QDragEnterEvent* event)
{
    ter::CEditor* editor = GetEditor();
    // The action is accepted just for an editor that can be changed and for files or text, so the
    // pointer shows before the drop whether it will be taken.
    if (editor && !editor->IsReadOnly() && (event->mimeData()->hasUrls() || event->mimeData()->hasText()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CTerView::dragMoveEvent(QDragMoveEvent* event)
{
    ter::CEditor* editor = GetEditor();
    if (!editor || editor->IsReadOnly()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

bool CTerView::InsertDroppedFiles(const QStringList& paths)
{
    bool bAny = false;
    // The insertion stands before `|| bAny` on purpose: the other way round, the first success
    // would keep the remaining files from being inserted. One file that fails does not stop the
    // rest.
    for (const QString& path : paths)
        bAny = TerInsertObjectFile(m_hTer, path.toStdString().c_str(), 0, FALSE, -1, -1, nullptr) > 0 || bAny;
    return bAny;
}

void CTerView::dropEvent(QDropEvent* event)
{
    ter::CEditor* editor = GetEditor();
    if (!editor || editor->IsReadOnly()) {
        event->ignore();
        return;
    }
    // The caret goes to the drop point first, since files and text are inserted at the caret.
    editor->SetCaret(PositionAt(event->position().toPoint()));
    const QMimeData* data = event->mimeData();
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    // Local files win over text when the data has both; links that are not local files fall
    // through to the text.
    if (!paths.isEmpty()) {
        // The paths are joined by line feeds. The string outlives both messages but not this
        // function, so the parent has to copy what it wants to keep.
        const std::string list = paths.join('\n').toStdString();
        HWND parent = TerGetParentWindow(m_hTer);
        const bool bTaken = parent && IsWindow(parent) &&
                            SendMessage(parent, TER_BEFORE_DROP, reinterpret_cast<WPARAM>(m_hTer),
                                        reinterpret_cast<LPARAM>(list.c_str())) != 0;
        // A nonzero answer to TER_BEFORE_DROP means that the parent dealt with the files. The
        // second message follows just when at least one file went in, and the parent is tested
        // again because it may have been closed meanwhile.
        if (!bTaken && InsertDroppedFiles(paths) && parent && IsWindow(parent))
            SendMessage(parent, TER_AFTER_DROP, reinterpret_cast<WPARAM>(m_hTer), reinterpret_cast<LPARAM>(list.c_str()));
    } else if (data->hasText()) {
        editor->TypeText(data->text().toStdString());
    }
    event->acceptProposedAction();
    EnsureCaretVisible();
    viewport()->update();
}

// Prints the document on a paged device with its own layout and returns the number of pages begun;
// 0 means that there was no editor or painting could not start. The view's layout and scroll
// position are not touched.
int TerPrintText(HWND terWindow, QPagedPaintDevice& device)
{
    ter::CEditor* editor = terWindow ? TerGetEditor(terWindow) : nullptr;
    if (!editor)
        return 0;
    const CDocument& doc = editor->GetDocument();
    // A device that reports no resolution is treated as one of 1200 dots an inch, which also keeps
    // the divisions below from dividing by zero.
    const int resolution = device.logicalDpiY() > 0 ? device.logicalDpiY() : 1200;
    const QPageLayout page = device.pageLayout();
    const QRect full = page.fullRectPixels(resolution);
    const QRect paint = page.paintRectPixels(resolution);
    // Twips of the whole sheet; the text's margins inside it.
    const int paperW = full.width() * 1440 / resolution;
    // Pixels to twips: a Letter sheet at 600 dots an inch is 5100 by 6600 pixels, or 12240 by
    // 15840 twips.
    const int paperH = full.height() * 1440 / resolution;
    const ter::CDocFormat& format = doc.m_format;
    // Margins that leave less than an inch are overruled, so lines and pages keep a usable size.
    const int width = std::max(paperW - std::max(format.nMargL, 0) - std::max(format.nMargR, 0), 1440);
    const int height = std::max(paperH - std::max(format.nMargT, 0) - std::max(format.nMargB, 0), 1440);

    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // One painter unit is a pixel of the view (15 twips), where the device's
    // painting origin is its paint rectangle's corner.
    const double scale = resolution / 96.0;
    // At 600 dots an inch one painter unit becomes 6.25 device pixels, so the painting helpers
    // work in the same units as on the screen.
    painter.scale(scale, scale);
    // Moves the origin from the printable corner to the text's corner. Example at 600 dots an
    // inch: a strip of 150 pixels that cannot be printed is -24 view pixels, and a margin of 1440
    // twips adds 96, so the text starts 72 in.
    const double originX = (full.left() - paint.left()) / scale + Px(format.nMargL);
    const double originY = (full.top() - paint.top()) / scale + Px(format.nMargT);

    CQtTextMeasurer measurer;
    CLayout layout(measurer);
    layout.Layout(doc, width);
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    // Declared before the context, whose picture function holds a reference to it; pictures are
    // decoded once for the whole print.
    std::map<std::uint32_t, QImage> pictures;
    SPaintContext ctx{doc, measurer, pal, 0, 0, 0, 0, {}, PicturesOf(doc, pictures), {}};
    const std::vector<ter::SPage> pages = ter::Paginate(doc, layout, height);
    int printed = 0;
    for (const ter::SPage& page : pages) {
        // A new page is asked for between pages, not before the first, which the device opens
        // itself. When it fails, printing stops and the pages done so far are counted.
        if (printed > 0 && !device.newPage())
            break;
        ++printed;
        ctx.dX = -originX;
        // Brings the page's first line to the top margin: its layout y less the page's top is
        // zero, and originY is added through the double subtraction.
        ctx.dY = Px(page.nTop) - originY;
        PaintLayoutLines(painter, ctx, layout.GetLines(), page.nFirstLine, page.nEndLine);
    }
    painter.end();
    return printed;
}
