// Laying out a document into display lines for a width: lines break where
// Unicode's rules let them (terbreaks.h; a word wider than the line breaks
// between grapheme clusters), blanks at a line's end hang, line breaks and
// paragraph ends start new lines, tabs go to the paragraph's stops or the
// document's default stops, pictures take their shown size, indents and
// paragraph spacing apply. Widths come from a text measurer that a view
// fills with its toolkit's font metrics; a fixed-width measurer serves tests
// and headless use. Table cells are laid out one below the other. All
// lengths are twips. One thread at a time.
#pragma once

#include "platform/ter/terdocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ter {

// A piece of a paragraph between line breaks that a measurer may lay out
// whole: its positions' characters (an object is U+FFFC, a tab '\t'), the
// runs of one format (an object's run has its width), where its first line
// and the others start and the room they have, and the tab stops, all from
// the text's left edge.
struct SShapeRun {
    std::size_t nStart = 0;
    std::size_t nLength = 0;
    std::uint32_t nFormat = 0;   // a font id; an object's id for an object
    int nObjectWidth = -1;       // -1: text
};
struct SShapeRequest {
    std::u32string_view text;
    std::vector<SShapeRun> runs;
    int nFirstLeft = 0, nFirstWidth = 1;
    int nOtherLeft = 0, nOtherWidth = 1;
    std::vector<int> vTabs;
    int nDefaultTab = 720;
};
// A line of a piece as the measurer laid it out: its positions, where the
// caret of each and of the end stands (from the text's left edge; in visual
// order, so right-to-left text runs backwards), the width of its content
// without the blanks at its end, and what the measurer keeps to draw it.
struct SShapedLine {
    std::size_t nStart = 0;
    std::size_t nLength = 0;
    std::vector<int> vX;
    int nContent = 0;
    std::shared_ptr<const void> pShape;
    int nShapeLine = 0;
};

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The width of characters (code points) in a character format.
    virtual int MeasureWidth(const CDocument& doc, const CCharFormat& format, std::u32string_view text) = 0;
    // Height above and below the base line of a line in that format.
    virtual void GetMetrics(const CDocument& doc, const CCharFormat& format, int& ascent, int& descent) = 0;
    // Lays a piece out into lines by the measurer's own text layout; false
    // when it has none (the layout then breaks by Unicode's rules and the
    // widths of MeasureWidth).
    virtual bool ShapePiece(const CDocument& doc, const SShapeRequest& request, std::vector<SShapedLine>& lines)
    {
        (void)doc;
        (void)request;
        (void)lines;
        return false;
    }
};

// Every character is as wide as a fraction of its font size (half of it
// unless set): at 12 points, 120 twips; marks and format characters take
// no room. Ascent and descent are 80% and 20% of the size.
class CFixedWidthMeasurer : public ITextMeasurer {
public:
    explicit CFixedWidthMeasurer(int percentOfSize = 50) : m_nPercent(percentOfSize) {}
    int MeasureWidth(const CDocument& doc, const CCharFormat& format, std::u32string_view text) override;
    void GetMetrics(const CDocument& doc, const CCharFormat& format, int& ascent, int& descent) override;

private:
    int m_nPercent;
};

struct SLayoutLine {
    std::size_t nPara = 0;
    std::size_t nStart = 0;     // offset in the paragraph
    std::size_t nLength = 0;    // positions on the line (its line break or paragraph end not counted)
    int nLeft = 0;              // where the line starts
    int nTop = 0;
    int nHeight = 0;
    int nAscent = 0;
    int nWidth = 0;             // of the content
    std::vector<int> vX;        // x of each position on the line, and of its end
    int nLabelLeft = -1;        // where the paragraph's list label is drawn; -1: none on this line
    // What the measurer that laid the line out keeps to draw it (null: the
    // line was measured character by character) and which of its lines.
    std::shared_ptr<const void> pShape;
    int nShapeLine = 0;
};

// A paragraph's list label as it is shown (without its tabs).
std::u32string ListLabelText(const CParagraph& para);

class CLayout {
public:
    // The measurer must outlive the layout.
    explicit CLayout(ITextMeasurer& measurer) : m_measurer(measurer) {}

    void Layout(const CDocument& doc, int width);
    // After an edit that replaced oldCount paragraphs from first by newCount
    // ones: lays out only those again and moves the lines below. The rest of
    // the document must be as it was laid out, at the same width.
    void Relayout(const CDocument& doc, std::size_t first, std::size_t oldCount, std::size_t newCount);
    const std::vector<SLayoutLine>& GetLines() const { return m_vLines; }
    int GetHeight() const { return m_nHeight; }
    int GetWidth() const { return m_nWidth; }
    // The first line of a paragraph and how many it has.
    std::size_t GetFirstLine(std::size_t para) const { return m_vParas[para].nFirstLine; }
    std::size_t GetLineCount(std::size_t para) const { return m_vParas[para].nLines; }
    // The index of the first line whose bottom is below y.
    std::size_t LineAt(int y) const;
    // Paragraphs laid out since the layout was made (Layout counts too).
    std::size_t GetParagraphsLaidOut() const { return m_nLaidOut; }

    // Where a position is drawn (the top of its line); false before a layout.
    bool PositionToPoint(const CDocument& doc, std::size_t pos, int& x, int& y) const;
    // The position nearest to a point.
    std::size_t PointToPosition(const CDocument& doc, int x, int y) const;

private:
    struct SParaLines {
        std::size_t nFirstLine = 0;
        std::size_t nLines = 0;
        int nTop = 0;              // where its space before starts
        int nHeight = 0;           // with its space before and after
    };

    // Appends the paragraph's lines, laid out from y, to lines; gives its height.
    int LayoutParagraph(const CDocument& doc, std::size_t para, int y, std::vector<SLayoutLine>& lines);
    const SLayoutLine* LineOf(const CDocument& doc, std::size_t pos, std::size_t& offset) const;

    ITextMeasurer& m_measurer;
    std::vector<SLayoutLine> m_vLines;
    std::vector<SParaLines> m_vParas;
    int m_nHeight = 0;
    int m_nWidth = 1;
    std::size_t m_nLaidOut = 0;
};

// The paper and margins a section's pages have, twips: the document's,
// changed by the section's own words (\pgwsxn, \marglsxn, ...).
struct SPageGeometry {
    int nPaperW = 12240, nPaperH = 15840;
    int nMargL = 1800, nMargR = 1800, nMargT = 1440, nMargB = 1440;
    bool bNewPage = true;      // the section starts on a page of its own (not \sbknone)
    // The room for text inside the margins (at least an inch).
    int TextWidth() const;
    int TextHeight() const;
};
SPageGeometry GetSectionGeometry(const CDocument& doc, std::size_t section);

// A page of a laid-out text: the layout lines nFirstLine..nEndLine (end
// excluded) and the layout's y where its first line starts.
struct SPage {
    std::size_t nFirstLine = 0;
    std::size_t nEndLine = 0;
    int nTop = 0;
    std::size_t nSection = 0;
};

// Cuts a layout into pages: a line that does not fit below the lines
// already on a page starts the next, and so do a page break (before a
// paragraph or as a character) and a new section. Each page holds the
// text height of its section, or textHeight when that is above 0 (a
// printer's own sheet). Always at least one page.
std::vector<SPage> Paginate(const CDocument& doc, const CLayout& layout, int textHeight = 0);
// The one page that starts at a layout line, cut as Paginate cuts (a page
// holds at least its first line); empty (no lines) past the last line.
// Paginate is this page after page.
SPage CutPage(const CDocument& doc, const CLayout& layout, std::size_t firstLine, int textHeight = 0);
// The page that holds a layout line (the last page for lines past the end).
std::size_t PageOfLine(const std::vector<SPage>& pages, std::size_t line);

}  // namespace ter
