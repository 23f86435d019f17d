#include "platform/ter/terlayout.h"

#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <cstdlib>

namespace ter {

int CFixedWidthMeasurer::MeasureWidth(const CDocument&, const CCharFormat& format, std::u32string_view text)
{
    // Half points to twips: a 12-point font is 240 twips high.
    return static_cast<int>(static_cast<long long>(text.size()) * format.nHalfPoints * 10 * m_nPercent / 100);
}

void CFixedWidthMeasurer::GetMetrics(const CDocument&, const CCharFormat& format, int& ascent, int& descent)
{
    int size = format.nHalfPoints * 10;
    ascent = size * 8 / 10;
    descent = size - ascent;
}

namespace {

struct SItem {
    char32_t c = 0;
    std::uint32_t nFormat = 0;
    bool bObject = false;
    int nWidth = 0;
    int nAscent = 0;
    int nDescent = 0;
};

}  // namespace

void CLayout::Layout(const CDocument& doc, int width)
{
    m_vLines.clear();
    m_nHeight = 0;
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p)
        LayoutParagraph(doc, p, std::max(width, 1));
}

void CLayout::LayoutParagraph(const CDocument& doc, std::size_t para, int width)
{
    const CParagraph& paragraph = doc.m_vParas[para];
    const CParaFormat& format = doc.GetParaFormat(paragraph.nParaFormat);
    std::vector<SItem> items;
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
            if (const CEmbeddedObject* object = doc.GetObjectById(run.nFormat)) {
                item.nWidth = std::max(object->GetShownWidth(), 0);
                item.nAscent = std::max(object->GetShownHeight(), 0);
            }
            items.push_back(item);
            continue;
        }
        for (std::size_t pos = 0; pos < run.sText.size();) {
            SItem item;
            item.c = DecodeUtf8(run.sText, pos);
            item.nFormat = run.nFormat;
            item.nAscent = ascent;
            item.nDescent = descent;
            if (item.c != '\t' && item.c != 0x0B) {
                char32_t one[1] = {item.c};
                item.nWidth = m_measurer.MeasureWidth(doc, look, std::u32string_view(one, 1));
            }
            items.push_back(item);
        }
    }
    int emptyAscent = 0, emptyDescent = 0;
    m_measurer.GetMetrics(doc, doc.GetFormat(doc.GetInsertFormat(doc.GetParaStart(para))), emptyAscent, emptyDescent);

    const int defaultTab = doc.m_format.nDefTab > 0 ? doc.m_format.nDefTab : 720;
    auto nextTab = [&](int x) {
        for (const CTabStop& tab : format.vTabs)
            if (tab.nKind != 4 && tab.nPos > x)
                return tab.nPos;
        return (x / defaultTab + 1) * defaultTab;
    };

    m_nHeight += std::max(format.nBefore, 0);
    std::size_t start = 0;
    bool bFirstLine = true;
    for (;;) {
        int left = format.nLeft + (bFirstLine ? format.nFirst : 0);
        left = std::max(left, 0);
        int available = std::max(width - left - std::max(format.nRight, 0), 1);
        std::size_t end = start;
        std::size_t next = start;
        std::size_t lastBreak = start;
        int x = 0;
        std::vector<int> xs{0};
        bool bBroken = false;
        while (end < items.size()) {
            SItem& item = items[end];
            if (item.c == 0x0B) {
                next = end + 1;
                bBroken = true;
                break;
            }
            int w = item.c == '\t' ? nextTab(left + x) - (left + x) : item.nWidth;
            if (x + w > available && end > start) {
                if (lastBreak > start) {
                    end = lastBreak;
                    xs.resize(end - start + 1);
                }
                next = end;
                bBroken = true;
                break;
            }
            x += w;
            xs.push_back(x);
            ++end;
            if (item.c == ' ')
                lastBreak = end;
        }
        if (!bBroken)
            next = end;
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
        if (format.nLine > 0 && format.bLineMult)
            height = static_cast<int>(static_cast<long long>(height) * format.nLine / 240);
        else if (format.nLine > 0)
            height = std::max(height, format.nLine);
        else if (format.nLine < 0)
            height = -format.nLine;
        line.nHeight = height;
        line.nAscent = ascent;
        line.nWidth = xs.back();
        // Blanks at a wrapped line's end do not count for alignment.
        int content = line.nWidth;
        for (std::size_t k = end; k > start && items[k - 1].c == ' '; --k)
            content = xs[k - 1 - start];
        int shift = 0;
        if (format.eAlign == EAlign::Center)
            shift = std::max((available - content) / 2, 0);
        else if (format.eAlign == EAlign::Right)
            shift = std::max(available - content, 0);
        line.nLeft = left + shift;
        for (int& v : xs)
            v += line.nLeft;
        line.vX = std::move(xs);
        line.nTop = m_nHeight;
        m_nHeight += line.nHeight;
        m_vLines.push_back(std::move(line));
        start = next;
        bFirstLine = false;
        if (start < items.size())
            continue;
        // A line break at the very end starts one more, empty, line.
        if (bBroken && !items.empty() && items.back().c == 0x0B)
            continue;
        break;
    }
    m_nHeight += std::max(format.nAfter, 0);
}

bool CLayout::PositionToPoint(const CDocument& doc, std::size_t pos, int& x, int& y) const
{
    if (m_vLines.empty())
        return false;
    SLocation where = doc.Locate(pos);
    const SLayoutLine* best = nullptr;
    for (const SLayoutLine& line : m_vLines) {
        if (line.nPara != where.nPara)
            continue;
        if (where.nOffset >= line.nStart && where.nOffset <= line.nStart + line.nLength) {
            best = &line;
            if (where.nOffset < line.nStart + line.nLength)
                break;
        }
    }
    if (!best)
        return false;
    x = best->vX[where.nOffset - best->nStart];
    y = best->nTop;
    return true;
}

std::size_t CLayout::PointToPosition(const CDocument& doc, int x, int y) const
{
    if (m_vLines.empty())
        return 0;
    const SLayoutLine* line = &m_vLines.back();
    for (const SLayoutLine& candidate : m_vLines)
        if (y < candidate.nTop + candidate.nHeight) {
            line = &candidate;
            break;
        }
    std::size_t best = 0;
    int distance = INT32_MAX;
    for (std::size_t k = 0; k < line->vX.size(); ++k) {
        int d = std::abs(line->vX[k] - x);
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return doc.GetParaStart(line->nPara) + line->nStart + best;
}

}  // namespace ter
