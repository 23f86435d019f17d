#include "platform/ui/textmeasure.h"

#include <atomic>
#include <vector>

namespace ui {
namespace {

std::atomic<ITextMeasurer*> g_measurer{nullptr};

// Cells of a piece of a line: every code point one, a tab up to the next
// multiple of eight.
int CountCells(const std::string& text, int startColumn)
{
    int column = startColumn;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80)
            continue;
        column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
    }
    return column - startColumn;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

}  // namespace

int CHeadlessTextMeasurer::GetTextWidth(const std::string& text)
{
    return CountCells(text, 0) * kCellWidth;
}

int CHeadlessTextMeasurer::GetWrappedHeight(const std::string& text, int width)
{
    int maxCells = width / kCellWidth;
    int rows = 0;
    for (const std::string& line : SplitLines(text)) {
        ++rows;
        int column = 0;
        size_t pos = 0;
        while (pos < line.size()) {
            size_t blank = line.find(' ', pos);
            std::string word = line.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
            int cells = CountCells(word, column);
            if (column > 0 && column + cells > maxCells) {
                ++rows;
                column = 0;
                cells = CountCells(word, 0);
            }
            column += cells;
            if (blank == std::string::npos)
                break;
            column += 1;
            pos = blank + 1;
        }
    }
    return rows * kLineHeight;
}

ITextMeasurer& GetTextMeasurer()
{
    static CHeadlessTextMeasurer headless;
    ITextMeasurer* measurer = g_measurer.load();
    return measurer ? *measurer : headless;
}

void SetTextMeasurer(ITextMeasurer* measurer)
{
    g_measurer.store(measurer);
}

}  // namespace ui
