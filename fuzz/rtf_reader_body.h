// The body of the RTF reader's fuzz target, shared with the ordinary test
// that replays the corpus. Any bytes are read by the editor library's
// reader and by the plain-text parser. Returns false when an invariant
// breaks: positions and lines disagree, the plain-text parser gives more
// characters than bytes, or the RTF the engine writes does not read back as
// the same RTF.
#pragma once

#include "platform/rtfshift/rtfshift.h"
#include "platform/ter/terrtf.h"
#include "platform/wintypes/unicode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rtffuzz {

inline bool PositionsAgree(const ter::CDocument& doc)
{
    std::size_t length = doc.GetLength();
    std::size_t counted = 0;
    for (const ter::CParagraph& para : doc.m_vParas)
        counted += para.GetLength() + 1;
    if (counted != length + 1)
        return false;
    std::size_t step = length / 64 + 1;
    for (std::size_t pos = 0; pos <= length; pos += step) {
        std::size_t line = 0, column = 0;
        doc.GetLineColumn(pos, line, column);
        if (line >= doc.GetLineCount() || doc.GetLineStart(line) + column != pos ||
            column > doc.GetLineLength(line))
            return false;
    }
    return true;
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Most inputs are not RTF; the first byte's low bit puts a header in
    // front, so that the reader's deeper paths are reached.
    std::string input;
    if (size > 0 && (data[0] & 1))
        input = "{\\rtf1\\ansi " + std::string(bytes.substr(1));
    else
        input = std::string(bytes);

    std::string plain = rtf_shift::RtfToPlainText(input);
    std::size_t chars = 0;
    for (std::size_t pos = 0; pos < plain.size(); ++chars)
        DecodeUtf8(plain, pos);
    if (chars > input.size())
        return false;

    ter::CDocument doc;
    if (!ter::ReadRtf(input, doc))
        return !ter::LooksLikeRtf(input);
    if (!PositionsAgree(doc))
        return false;
    std::string written = ter::WriteRtf(doc);
    ter::CDocument again;
    if (!ter::ReadRtf(written, again) || !PositionsAgree(again))
        return false;
    // What the engine writes, it reads back as it wrote it.
    return ter::WriteRtf(again) == written;
}

}  // namespace rtffuzz
