// The body of the editor layout's fuzz target, shared with the ordinary
// test that replays the corpus. Any bytes become a text with runs (RTF when
// they start with '{', else UTF-8 where byte 1 switches bold and byte 2
// starts a paragraph), laid out headless at a width the first byte gives.
// Returns false when an invariant breaks: a paragraph's lines do not follow
// each other to its end, a line's positions and its x disagree in number,
// or a position cannot be placed or is not found again where it is drawn.
#pragma once

#include "platform/ter/tereditor.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terrtf.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace terlayoutfuzz {

inline bool LinesFollow(const ter::CDocument& doc, const ter::CLayout& layout)
{
    const auto& lines = layout.GetLines();
    for (std::size_t p = 0; p < doc.m_vParas.size(); ++p) {
        const std::size_t first = layout.GetFirstLine(p), count = layout.GetLineCount(p);
        if (count == 0 || first + count > lines.size())
            return false;
        std::size_t at = 0;
        for (std::size_t k = first; k < first + count; ++k) {
            const ter::SLayoutLine& line = lines[k];
            // A line starts where the last ended, or after its line break.
            if (line.nPara != p || (line.nStart != at && line.nStart != at + 1) || line.vX.size() != line.nLength + 1)
                return false;
            at = line.nStart + line.nLength;
        }
        const std::size_t length = doc.m_vParas[p].GetLength();
        if (at != length && at + 1 != length)
            return false;
    }
    return true;
}

inline bool PositionsHit(const ter::CDocument& doc, const ter::CLayout& layout)
{
    const std::size_t length = doc.GetLength();
    const std::size_t step = length / 256 + 1;
    for (std::size_t pos = 0; pos <= length; pos += step) {
        int x = 0, y = 0;
        if (!layout.PositionToPoint(doc, pos, x, y))
            return false;
        const std::size_t hit = layout.PointToPosition(doc, x, y);
        int hx = 0, hy = 0;
        if (hit > length || !layout.PositionToPoint(doc, hit, hx, hy) || hx != x)
            return false;
    }
    return true;
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const int width = 100 + data[0] * 40;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ter::CEditor editor;
    if (!bytes.empty() && bytes[0] == '{') {
        ter::CDocument doc;
        ter::ReadRtf(bytes, doc);
        editor.SetDocument(std::move(doc));
    } else {
        std::string piece;
        bool bBold = false;
        auto flush = [&] {
            if (piece.empty())
                return;
            const std::size_t from = editor.GetCaret();
            editor.TypeText(piece);
            if (bBold)
                editor.SetStyle(from, editor.GetCaret(), ter::TS_BOLD, true);
            editor.SetCaret(editor.GetDocument().GetLength());
            piece.clear();
        };
        for (char c : bytes) {
            if (c == 1 || c == 2) {
                flush();
                if (c == 1)
                    bBold = !bBold;
                else
                    editor.TypeText("\r\n");
                continue;
            }
            piece.push_back(c);
        }
        flush();
    }
    ter::CFixedWidthMeasurer measurer;
    ter::CLayout layout(measurer);
    layout.Layout(editor.GetDocument(), width);
    return LinesFollow(editor.GetDocument(), layout) && PositionsHit(editor.GetDocument(), layout);
}

}  // namespace terlayoutfuzz
