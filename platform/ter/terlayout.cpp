/*
 * Breaks paragraphs into measured lines and cuts the lines into pages. Layout fills two lists, the
 * lines of the whole document and one entry per paragraph that says which lines are its own;
 * Relayout replaces a stretch of both and shifts what follows. LayoutParagraph does the breaking
 * for both, with the measurer's own shaping where it has one and character by character otherwise.
 * The lookups between positions and points, and CutPage and Paginate, read these lists and need a
 * layout that matches the document. A line's offsets count from its paragraph's start.
 */
#include "platform/ter/terlayout.h"

#include "platform/ter/terbreaks.h"
#include "platform/wintypes/unicode.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ter {

// The width is a share of the font's height per counted character: 10 characters at 24 half points
// and 50 percent give 10 * 24 * 10 * 50 / 100 = 1200 twips.
int CFixedWidthMeasurer::MeasureWidth(const CDocument&, const CCharFormat& format, std::u32string_view text)
{
    // Marks and format characters (a zero-width space, a soft hyphen) sit
    // on the characters around them, as in a monospaced face.
    long long count = 0;
    for (char32_t c : text) {
        const auto category = u_charType(static_cast<UChar32>(c));
        if (category != U_NON_SPACING_MARK && category != U_ENCLOSING_MARK && category != U_FORMAT_CHAR)
            ++count;
    }
    // Half points to twips: a 12-point font is 240 twips high.
    return static_cast<int>(count * format.nHalfPoints * 10 * m_nPercent / 100);
}

void CFixedWidthMeasurer::GetMetrics(const CDocument&, const CCharFormat& format, int& ascent, int& descent)
{
    int size = format.nHalfPoints * 10;
    ascent = size * 8 / 10;
    descent = size - ascent;
}

namespace {

// One position of a paragraph: a character or an object. Its index in the list is its offset in
// the paragraph, which is what nStart, nLength and the shape runs count in.
struct SItem {
    char32_t c = 0;
    std::uint32_t nFormat = 0;
    bool bObject = false;
    int nWidth = 0;
    int nAscent = 0;
    int nDescent = 0;
};

}  // namespace

// Tabs are left out because LayoutParagraph itself places the text after the label.
std::u32string ListLabelText(const CParagraph& para)
{
    std::u32string label;
    for (std::size_t pos = 0; pos < para.sLabel.size();) {
        char32_t c = DecodeUtf8(para.sLabel, pos);
        if (c != '\t')
            label.push_back(c);
    }
    return label;
}

void CLayout::Layout(const CDocument& doc, int width)
{
    m_vLines.clear();
    m_vParas.clear();
    m_nHeight = 0;
    m_nWidth = std::max(width, 1);
    m_nLaidOut = 0;
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p) {
        SParaLines info;
        info.nFirstLine = m_vLines.size();
        info.nTop = m_nHeight;
        info.nHeight = LayoutParagraph(doc, p, m_nHeight, m_vLines);
        info.nLines = m_vLines.size() - info.nFirstLine;
        m_nHeight += info.nHeight;
        m_vParas.push_back(info);
    }
}

// Call it after the document has changed: the oldCount paragraphs from first on, as they were laid
// out, are now newCount paragraphs.
void CLayout::Relayout(const CDocument& doc, std::size_t first, std::size_t oldCount, std::size_t newCount)
{
    // Counts that do not fit the document mean a full layout. With 10 paragraphs laid out,
    // replacing 2 by 3 needs a document of 11. The first test also keeps the unsigned subtraction
    // in the last from wrapping.
    if (first + oldCount > m_vParas.size() || first + newCount > doc.m_vParas.size() ||
        m_vParas.size() - oldCount + newCount != doc.m_vParas.size()) {
        Layout(doc, m_nWidth);
        return;
    }
    const std::size_t firstLine = first < m_vParas.size() ? m_vParas[first].nFirstLine : m_vLines.size();
    const int top = first < m_vParas.size() ? m_vParas[first].nTop : m_nHeight;
    std::size_t oldLines = 0;
    int oldHeight = 0;
    for (std::size_t p = first; p < first + oldCount; ++p) {
        oldLines += m_vParas[p].nLines;
        oldHeight += m_vParas[p].nHeight;
    }
    std::vector<SLayoutLine> lines;
    std::vector<SParaLines> paras;
    int y = top;
    for (std::size_t p = first; p < first + newCount; ++p) {
        SParaLines info;
        info.nFirstLine = firstLine + lines.size();
        info.nTop = y;
        info.nHeight = LayoutParagraph(doc, p, y, lines);
        info.nLines = firstLine + lines.size() - info.nFirstLine;
        y += info.nHeight;
        paras.push_back(info);
    }
    // Signed, as an edit can shrink the text: 2 lines in place of 5 give -3, and each later
    // paragraph's nFirstLine goes down by 3.
    const long long lineShift = static_cast<long long>(lines.size()) - static_cast<long long>(oldLines);
    const int yShift = (y - top) - oldHeight;
    const long long paraShift = static_cast<long long>(newCount) - static_cast<long long>(oldCount);
    auto lineAt = [&](std::size_t k) { return m_vLines.begin() + static_cast<std::ptrdiff_t>(k); };
    m_vLines.erase(lineAt(firstLine), lineAt(firstLine + oldLines));
    m_vLines.insert(lineAt(firstLine), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    auto paraAt = [&](std::size_t k) { return m_vParas.begin() + static_cast<std::ptrdiff_t>(k); };
    m_vParas.erase(paraAt(first), paraAt(first + oldCount));
    m_vParas.insert(paraAt(first), paras.begin(), paras.end());
    for (std::size_t k = firstLine + lines.size(); k < m_vLines.size(); ++k) {
        m_vLines[k].nPara = static_cast<std::size_t>(static_cast<long long>(m_vLines[k].nPara) + paraShift);
        m_vLines[k].nTop += yShift;
    }
    for (std::size_t p = first + newCount; p < m_vParas.size(); ++p) {
        m_vParas[p].nFirstLine = static_cast<std::size_t>(static_cast<long long>(m_vParas[p].nFirstLine) + lineShift);
        m_vParas[p].nTop += yShift;
    }
    m_nHeight += yShift;
}

std::size_t CLayout::LineAt(int y) const
{
    auto it = std::upper_bound(m_vLines.begin(), m_vLines.end(), y,
                               [](int value, const SLayoutLine& line) { return value < line.nTop + line.nHeight; });
    if (it == m_vLines.end())
        return m_vLines.empty() ? 0 : m_vLines.size() - 1;
    return static_cast<std::size_t>(it - m_vLines.begin());
}

// Appends the paragraph's lines to the given list, the first at y plus the space before, and
// returns the height with the spaces before and after. Even an empty paragraph gets one line, so
// there is a place for the caret.
int CLayout::LayoutParagraph(const CDocument& doc, std::size_t para, int y, std::vector<SLayoutLine>& lines)
{
    ++m_nLaidOut;
    const int width = m_nWidth;
    const int top = y;
    const CParagraph& paragraph = doc.m_vParas[para];
    const CParaFormat& format = doc.GetParaFormat(paragraph.nParaFormat);
    std::vector<SItem> items;
    std::vector<SShapeRun> runs;   // by item, for a measurer's own layout
    for (const CRun& run : paragraph.vRuns) {
        if (run.eKind == ERunKind::Raw)
            continue;
        const CCharFormat& look = doc.GetFormat(run.nFormat);
        int ascent = 0, descent = 0;
        m_measurer.GetMetrics(doc, look, ascent, descent);
        if (run.eKind == ERunKind::Object) {
            SItem item;
            item.c = 0xFFFC;
            item.nFormat = run.nFormat;
            item.bObject = true;
            // For an object run nFormat is the object's id. The object stands on the baseline with
            // its whole height as ascent; an unknown id leaves it without size but still with one
            // position.
            if (const CEmbeddedObject* object = doc.GetObjectById(run.nFormat)) {
                item.nWidth = std::max(object->GetShownWidth(), 0);
                item.nAscent = std::max(object->GetShownHeight(), 0);
            }
            runs.push_back(SShapeRun{items.size(), 1, run.nFormat, item.nWidth});
            items.push_back(item);
            continue;
        }
        const std::size_t first = items.size();
        for (std::size_t pos = 0; pos < run.sText.size();) {
            SItem item;
            item.c = DecodeUtf8(run.sText, pos);
            item.nFormat = run.nFormat;
            item.nAscent = ascent;
            item.nDescent = descent;
            items.push_back(item);
        }
        if (items.size() > first)
            runs.push_back(SShapeRun{first, items.size() - first, run.nFormat, -1});
    }
    int emptyAscent = 0, emptyDescent = 0;
    // An empty line has no items to take a height from, so it uses these metrics of the
    // paragraph's insert format.
    m_measurer.GetMetrics(doc, doc.GetFormat(doc.GetInsertFormat(doc.GetParaStart(para))), emptyAscent, emptyDescent);

    const int defaultTab = doc.m_format.nDefTab > 0 ? doc.m_format.nDefTab : 720;
    // Takes the first listed stop past x, kind 4 left out, else the next multiple of the default.
    // The stop is strictly past x, so a tab has a width: with the default 720, x 700 gives 720 and
    // x 720 gives 1440.
    auto nextTab = [&](int x) {
        for (const CTabStop& tab : format.vTabs)
            if (tab.nKind != 4 && tab.nPos > x)
                return tab.nPos;
        return (x / defaultTab + 1) * defaultTab;
    };

    // A list label (its number or bullet) stands at the first line's indent;
    // the text starts after it, at the paragraph's indent or the next stop.
    int labelLeft = -1, labelEnd = 0;
    if (!paragraph.sLabel.empty()) {
        std::u32string label = ListLabelText(paragraph);
        const CCharFormat& look = doc.GetFormat(doc.GetInsertFormat(doc.GetParaStart(para)));
        labelLeft = std::max(format.nLeft + format.nFirst, 0);
        const int after = labelLeft + m_measurer.MeasureWidth(doc, look, label);
        // With nLeft 720 and nFirst -360 the label stands at 360. A label 240 wide ends at 600, so
        // the text starts at 720; one 480 wide ends at 840, past the indent, and the text goes to
        // the next stop, 1440 with default tabs of 720.
        labelEnd = after < format.nLeft ? format.nLeft : nextTab(after);
    }

    std::u32string text;
    text.reserve(items.size());
    for (const SItem& item : items)
        text.push_back(item.c);
    auto lineLeft = [&](bool bFirst) {
        if (bFirst && labelLeft >= 0)
            return labelEnd;
        return std::max(format.nLeft + (bFirst ? format.nFirst : 0), 0);
    };
    auto roomFrom = [&](int left) { return std::max(width - left - std::max(format.nRight, 0), 1); };

    y += std::max(format.nBefore, 0);
    bool bFirstLine = true;
    // Ends a line of items start..end whose positions stand at xs (from its
    // left, one more than the positions), content wide without its blanks.
    auto addLine = [&](std::size_t start, std::size_t end, std::vector<int> xs, int left, int content,
                       std::shared_ptr<const void> shape, int shapeLine) {
        // Besides adding the line this moves y down and clears bFirstLine, so lines must be added
        // from top to bottom.
        SLayoutLine line;
        line.nPara = para;
        line.nStart = start;
        line.nLength = end - start;
        int ascent = 0, descent = 0;
        for (std::size_t k = start; k < end; ++k) {
            ascent = std::max(ascent, items[k].nAscent);
            descent = std::max(descent, items[k].nDescent);
        }
        if (end == start) {
            ascent = emptyAscent;
            descent = emptyDescent;
        }
        int height = ascent + descent;
        // nLine gives the spacing: a multiple in 240ths (360 makes a height of 240 into 360), a
        // least height when positive, or an exact height when negative (-200 makes 200 whatever
        // the font). Zero keeps the natural height.
        if (format.nLine > 0 && format.bLineMult)
            height = static_cast<int>(static_cast<long long>(height) * format.nLine / 240);
        else if (format.nLine > 0)
            height = std::max(height, format.nLine);
        else if (format.nLine < 0)
            height = -format.nLine;
        line.nHeight = height;
        line.nAscent = ascent;
        line.nWidth = 0;
        // The largest x rather than the last, since in right-to-left text the last position need
        // not be the rightmost.
        for (int v : xs)
            line.nWidth = std::max(line.nWidth, v);
        // Only the content is aligned, not the blanks after it: with 9000 available and content of
        // 6000, centring shifts by 1500 and right alignment by 3000. Content that is too wide
        // stays at the left.
        const int available = roomFrom(left);
        int shift = 0;
        if (format.eAlign == EAlign::Center)
            shift = std::max((available - content) / 2, 0);
        else if (format.eAlign == EAlign::Right)
            shift = std::max(available - content, 0);
        line.nLeft = left + shift;
        for (int& v : xs)
            v += line.nLeft;
        line.vX = std::move(xs);
        line.nTop = y;
        line.nLabelLeft = bFirstLine ? labelLeft : -1;
        line.pShape = std::move(shape);
        line.nShapeLine = shapeLine;
        y += line.nHeight;
        lines.push_back(std::move(line));
        bFirstLine = false;
    };

    // A measurer with a layout of its own (shaping, kerning, bidirectional
    // text) lays out each piece between line breaks whole.
    bool bShaped = !items.empty();
    std::vector<SLayoutLine> shapedLines;
    if (bShaped) {
        const std::size_t linesBefore = lines.size();
        const int yBefore = y;
        std::size_t start = 0;
        while (bShaped) {
            // A piece ends before a line break (0x0B) or page break (0x0C). The break is in no
            // line's length but keeps its own position.
            std::size_t end = start;
            while (end < items.size() && items[end].c != 0x0B && items[end].c != 0x0C)
                ++end;
            SShapeRequest request;
            request.text = std::u32string_view(text).substr(start, end - start);
            // Cuts the runs to the piece and counts them from its start: a run at 5 to 15 in a
            // piece at 10 to 20 becomes start 0, length 5.
            for (const SShapeRun& run : runs) {
                const std::size_t from = std::max(run.nStart, start), to = std::min(run.nStart + run.nLength, end);
                if (from < to)
                    request.runs.push_back(SShapeRun{from - start, to - from, run.nFormat, run.nObjectWidth});
            }
            request.nFirstLeft = lineLeft(bFirstLine);
            request.nFirstWidth = roomFrom(request.nFirstLeft);
            request.nOtherLeft = lineLeft(false);
            request.nOtherWidth = roomFrom(request.nOtherLeft);
            for (const CTabStop& tab : format.vTabs)
                if (tab.nKind != 4)
                    request.vTabs.push_back(tab.nPos);
            request.nDefaultTab = defaultTab;
            std::vector<SShapedLine> shaped;
            if (!m_measurer.ShapePiece(doc, request, shaped) || shaped.empty()) {
                bShaped = false;
                break;
            }
            for (std::size_t k = 0; k < shaped.size(); ++k) {
                SShapedLine& piece = shaped[k];
                const int left = k == 0 ? request.nFirstLeft : request.nOtherLeft;
                // The measurer's x includes the line's left, which addLine adds itself, so it is
                // taken off here.
                for (int& v : piece.vX)
                    v -= left;
                addLine(start + piece.nStart, start + piece.nStart + piece.nLength, std::move(piece.vX), left,
                        piece.nContent, piece.pShape, piece.nShapeLine);
            }
            if (end >= items.size())
                break;
            start = end + 1;
            // A line break at the very end starts one more, empty, line.
            if (start == items.size()) {
                addLine(start, start, std::vector<int>{0}, lineLeft(false), 0, nullptr, 0);
                break;
            }
        }
        if (!bShaped) {
            // One refused piece sends the whole paragraph to the breaking below, so the lines of
            // its earlier pieces go. Lines before linesBefore stay, as the list may hold other
            // paragraphs.
            lines.resize(linesBefore);
            y = yBefore;
            bFirstLine = true;
        }
    }
    if (!bShaped) {
        for (SItem& item : items) {
            if (item.bObject || item.c == '\t' || item.c == 0x0B || item.c == 0x0C)
                continue;
            char32_t one[1] = {item.c};
            item.nWidth = m_measurer.MeasureWidth(doc, doc.GetFormat(item.nFormat), std::u32string_view(one, 1));
        }
        // Lines break where Unicode's rules let them; a caret stands only
        // between grapheme clusters, so a position inside one is drawn and
        // hit where its cluster starts.
        const std::vector<bool> lineStarts = LineStartsOf(text);
        // Both lists are read at index items.size() as well, the end of the text, so they need one
        // entry more than there are characters.
        const std::vector<bool> caretStops = CaretStopsOf(text);
        std::size_t start = 0;
        for (;;) {
            const int left = lineLeft(bFirstLine);
            const int available = roomFrom(left);
            // end closes the line and next starts the following one; they differ only when a break
            // character between them is skipped. lastBreak equal to start means that no place to
            // break has been passed yet.
            std::size_t end = start;
            std::size_t next = start;
            std::size_t lastBreak = start;
            int x = 0;
            std::vector<int> xs{0};
            bool bBroken = false;
            while (end < items.size()) {
                SItem& item = items[end];
                // A line break, and a page break, end the line.
                if (item.c == 0x0B || item.c == 0x0C) {
                    next = end + 1;
                    bBroken = true;
                    break;
                }
                int w = item.c == '\t' ? nextTab(left + x) - (left + x) : item.nWidth;
                // Blanks at a line's end hang past its edge.
                if (x + w > available && end > start && item.c != ' ' && item.c != 0x3000) {
                    // Goes back to the last place where a line may start. For "hello world" with
                    // 120 per character and 1000 available, the r at index 8 would reach 1080;
                    // lastBreak is 6, so the line keeps "hello " with its 7 positions, and "world"
                    // starts the next.
                    if (lastBreak > start) {
                        end = lastBreak;
                        xs.resize(end - start + 1);
                    } else {
                        // A word wider than the line breaks between clusters.
                        std::size_t stop = end;
                        // Stops at start + 1 at the latest, so the line keeps at least one
                        // character and the outer loop moves on.
                        while (stop > start + 1 && !caretStops[stop])
                            --stop;
                        if (stop > start) {
                            end = stop;
                            xs.resize(end - start + 1);
                        }
                    }
                    next = end;
                    bBroken = true;
                    break;
                }
                x += w;
                ++end;
                xs.push_back(caretStops[end] ? x : xs.back());
                if (lineStarts[end])
                    lastBreak = end;
            }
            if (!bBroken)
                next = end;
            // Blanks at a wrapped line's end do not count for alignment.
            int content = xs.back();
            // For "ab  " with two blanks and 120 per character, xs is 0, 120, 240, 360, 480, and
            // the content comes down from 480 to 240.
            for (std::size_t k = end; k > start && items[k - 1].c == ' '; --k)
                content = xs[k - 1 - start];
            addLine(start, end, std::move(xs), left, content, nullptr, 0);
            start = next;
            if (start < items.size())
                continue;
            // A line break at the very end starts one more, empty, line.
            if (bBroken && !items.empty() && (items.back().c == 0x0B || items.back().c == 0x0C))
                continue;
            break;
        }
    }
    y += std::max(format.nAfter, 0);
    return y - top;
}

const SLayoutLine* CLayout::LineOf(const CDocument& doc, std::size_t pos, std::size_t& offset) const
{
    SLocation where = doc.Locate(pos);
    if (where.nPara >= m_vParas.size())
        return nullptr;
    const SParaLines& info = m_vParas[where.nPara];
    const SLayoutLine* best = nullptr;
    for (std::size_t k = info.nFirstLine; k < info.nFirstLine + info.nLines; ++k) {
        const SLayoutLine& line = m_vLines[k];
        if (where.nOffset >= line.nStart && where.nOffset <= line.nStart + line.nLength) {
            best = &line;
            // The end of a wrapped line is the start of the next one.
            if (where.nOffset < line.nStart + line.nLength)
                break;
        }
    }
    offset = where.nOffset;
    return best;
}

bool CLayout::PositionToPoint(const CDocument& doc, std::size_t pos, int& x, int& y) const
{
    std::size_t offset = 0;
    const SLayoutLine* line = LineOf(doc, pos, offset);
    if (!line)
        return false;
    x = line->vX[offset - line->nStart];
    y = line->nTop;
    return true;
}

std::size_t CLayout::PointToPosition(const CDocument& doc, int x, int y) const
{
    if (m_vLines.empty())
        return 0;
    const SLayoutLine* line = &m_vLines[LineAt(y)];
    std::size_t best = 0;
    int distance = INT32_MAX;
    for (std::size_t k = 0; k < line->vX.size(); ++k) {
        int d = std::abs(line->vX[k] - x);
        // Strictly nearer, so of equal x the first wins: where positions inside a cluster share
        // the x of its start, a point never lands inside the cluster.
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return doc.GetParaStart(line->nPara) + line->nStart + best;
}

int SPageGeometry::TextWidth() const
{
    // Negative margins count as 0, and at least 1440 twips (an inch) stay. A paper width of 12240
    // with margins of 1800 leaves 8640.
    return std::max(nPaperW - std::max(nMargL, 0) - std::max(nMargR, 0), 1440);
}

int SPageGeometry::TextHeight() const
{
    return std::max(nPaperH - std::max(nMargT, 0) - std::max(nMargB, 0), 1440);
}

SPageGeometry GetSectionGeometry(const CDocument& doc, std::size_t section)
{
    const CDocFormat& f = doc.m_format;
    SPageGeometry g;
    g.nPaperW = f.nPaperW;
    g.nPaperH = f.nPaperH;
    g.nMargL = f.nMargL;
    g.nMargR = f.nMargR;
    g.nMargT = f.nMargT;
    g.nMargB = f.nMargB;
    if (section >= doc.m_vSections.size())
        return g;
    // The section's words are kept as they came: read the few that shape a page.
    // Not those inside its groups (its header's text may spell them) nor
    // an escaped backslash.
    const std::string& raw = doc.m_vSections[section].sRaw;
    int depth = 0;
    for (std::size_t k = 0; k < raw.size(); ++k) {
        if (raw[k] == '{' || raw[k] == '}') {
            depth += raw[k] == '{' ? 1 : -1;
            continue;
        }
        if (raw[k] != '\\')
            continue;
        if (k + 1 < raw.size() && !std::isalpha(static_cast<unsigned char>(raw[k + 1]))) {
            // Steps over the escaped character, so an escaped brace does not change the depth.
            ++k;
            continue;
        }
        if (depth > 0)
            continue;
        std::size_t end = k + 1;
        while (end < raw.size() && std::isalpha(static_cast<unsigned char>(raw[end])))
            ++end;
        const std::string_view word(raw.data() + k + 1, end - k - 1);
        bool bNegative = end < raw.size() && raw[end] == '-';
        std::size_t digits = end + (bNegative ? 1 : 0);
        long long value = 0;
        bool bHasValue = false;
        // The limit is tested before each digit, so the value is 999999999 at most and fits an
        // int.
        while (digits < raw.size() && std::isdigit(static_cast<unsigned char>(raw[digits])) && value < 100000000) {
            value = value * 10 + (raw[digits++] - '0');
            bHasValue = true;
        }
        k = end - 1;
        // Handled before the number check, as this word counts without a number.
        if (word == "sbknone") {
            g.bNewPage = false;
            continue;
        }
        if (!bHasValue)
            continue;
        const int v = static_cast<int>(bNegative ? -value : value);
        if (word == "pgwsxn" && v > 0)
            g.nPaperW = v;
        else if (word == "pghsxn" && v > 0)
            g.nPaperH = v;
        else if (word == "marglsxn")
            g.nMargL = v;
        else if (word == "margrsxn")
            g.nMargR = v;
        else if (word == "margtsxn")
            g.nMargT = v;
        else if (word == "margbsxn")
            g.nMargB = v;
    }
    return g;
}

namespace {

// Whether the paragraph holds a page break character at an offset.
bool IsPageBreakAt(const CParagraph& para, std::size_t offset)
{
    std::size_t at = 0;
    for (const CRun& run : para.vRuns) {
        // Whole runs before the offset are skipped by their length; only the run that holds it is
        // decoded. At the paragraph's end the loop runs out and the answer is false.
        if (at + run.nChars <= offset) {
            at += run.nChars;
            continue;
        }
        if (run.eKind != ERunKind::Text)
            return false;
        for (std::size_t pos = 0; pos < run.sText.size();) {
            const char32_t c = DecodeUtf8(run.sText, pos);
            if (at++ == offset)
                return c == 0x0C;
        }
        return false;
    }
    return false;
}

}  // namespace

// Takes lines from firstLine until one must start a new page. nEndLine is one past the last line
// taken; a positive textHeight replaces the sections' own.
SPage CutPage(const CDocument& doc, const CLayout& layout, std::size_t firstLine, int textHeight)
{
    const std::vector<SLayoutLine>& lines = layout.GetLines();
    SPage page;
    page.nFirstLine = page.nEndLine = firstLine;
    if (firstLine >= lines.size())
        return page;
    auto sectionOf = [&](const SLayoutLine& line) {
        return static_cast<std::size_t>(std::max(doc.m_vParas[line.nPara].nSection, 0));
    };
    auto heightOf = [&](std::size_t s) {
        return textHeight > 0 ? textHeight : GetSectionGeometry(doc, s).TextHeight();
    };
    std::size_t section = sectionOf(lines[firstLine]);
    int height = heightOf(section);
    page.nTop = lines[firstLine].nTop;
    page.nSection = section;
    bool bBreakAfter = false;
    for (std::size_t k = firstLine; k < lines.size(); ++k) {
        const SLayoutLine& line = lines[k];
        const CParagraph& para = doc.m_vParas[line.nPara];
        const std::size_t lineSection = sectionOf(line);
        bool bNewSection = false;
        // The height changes with the section at once, but nSection stays that of the page's first
        // line. A section with sbknone continues on the same page.
        if (lineSection != section) {
            section = lineSection;
            height = heightOf(section);
            bNewSection = GetSectionGeometry(doc, section).bNewPage;
        }
        const bool bBreakBefore = line.nStart == 0 && doc.GetParaFormat(para.nParaFormat).bPageBreakBefore;
        // Measured from the first line's top, so space between paragraphs counts. With a height of
        // 960 and lines of 240 the fourth ends at exactly 960 and fits; the fifth does not.
        const bool bOverflow = line.nTop + line.nHeight - page.nTop > height;
        // The first line is taken whatever its height; without that, a line taller than the page
        // would give an empty page and Paginate would never end.
        if (page.nFirstLine != page.nEndLine && (bBreakAfter || bBreakBefore || bOverflow || bNewSection))
            break;
        page.nEndLine = k + 1;
        // The layout ends a line at a page break, which it does not count.
        bBreakAfter = IsPageBreakAt(para, line.nStart + line.nLength);
    }
    return page;
}

std::vector<SPage> Paginate(const CDocument& doc, const CLayout& layout, int textHeight)
{
    const std::size_t count = layout.GetLines().size();
    std::vector<SPage> pages;
    std::size_t next = 0;
    // Runs at least once, so a layout without lines still gives one, empty, page.
    do {
        pages.push_back(CutPage(doc, layout, next, textHeight));
        next = pages.back().nEndLine;
    } while (next < count);
    return pages;
}

std::size_t PageOfLine(const std::vector<SPage>& pages, std::size_t line)
{
    auto it = std::upper_bound(pages.begin(), pages.end(), line,
                               [](std::size_t value, const SPage& page) { return value < page.nEndLine; });
    if (it == pages.end())
        return pages.empty() ? 0 : pages.size() - 1;
    return static_cast<std::size_t>(it - pages.begin());
}

}  // namespace ter
