#include "platform/ter/terbreaks.h"

#include "platform/wintypes/unicode.h"

#include <unicode/ubrk.h>

#include <memory>
#include <string>

namespace ter {
namespace {

struct SCloseIterator {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// The boundaries an ICU break iterator of a kind finds, by code point.
std::vector<bool> BoundariesOf(UBreakIteratorType kind, std::u32string_view text)
{
    std::vector<bool> at(text.size() + 1, false);
    std::u16string units;
    units.reserve(text.size());
    // The code point that each UTF-16 unit starts, and the end.
    std::vector<std::size_t> pointOfUnit;
    pointOfUnit.reserve(text.size() + 1);
    for (std::size_t k = 0; k < text.size(); ++k) {
        char32_t c = text[k];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            pointOfUnit.push_back(k);
            pointOfUnit.push_back(k);
        } else {
            units.push_back(static_cast<char16_t>(c));
            pointOfUnit.push_back(k);
        }
    }
    pointOfUnit.push_back(text.size());
    // Opening an iterator costs more than most paragraphs take to break:
    // each thread keeps one of each kind and gives it the next text.
    thread_local std::unique_ptr<UBreakIterator, SCloseIterator> iterators[2];
    std::unique_ptr<UBreakIterator, SCloseIterator>& iterator = iterators[kind == UBRK_LINE ? 0 : 1];
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator)
        iterator.reset(ubrk_open(kind, "", nullptr, 0, &status));
    if (iterator && U_SUCCESS(status))
        ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), &status);
    if (U_FAILURE(status) || !iterator) {
        // Without ICU's data every position stands alone: nothing is lost.
        iterator.reset();
        at.assign(text.size() + 1, true);
        return at;
    }
    for (int32_t unit = ubrk_first(iterator.get()); unit != UBRK_DONE; unit = ubrk_next(iterator.get()))
        at[pointOfUnit[static_cast<std::size_t>(unit)]] = true;
    // The iterator must not keep pointing at the text, which goes now.
    ubrk_setText(iterator.get(), nullptr, 0, &status);
    at[text.size()] = true;
    return at;
}

// A paragraph's positions as code points: an object is U+FFFC.
std::u32string ParagraphText(const CParagraph& para)
{
    std::u32string text;
    for (const CRun& run : para.vRuns) {
        if (run.eKind == ERunKind::Object)
            text.push_back(0xFFFC);
        else if (run.eKind == ERunKind::Text)
            for (std::size_t pos = 0; pos < run.sText.size();)
                text.push_back(DecodeUtf8(run.sText, pos));
    }
    return text;
}

}  // namespace

std::vector<bool> LineStartsOf(std::u32string_view text)
{
    std::vector<bool> starts = BoundariesOf(UBRK_LINE, text);
    starts[0] = false;
    return starts;
}

std::vector<bool> CaretStopsOf(std::u32string_view text)
{
    std::vector<bool> stops = BoundariesOf(UBRK_CHARACTER, text);
    stops[0] = true;
    return stops;
}

std::size_t NextCaretStop(const CDocument& doc, std::size_t pos, bool bForward)
{
    const std::size_t length = doc.GetLength();
    if (bForward ? pos >= length : pos == 0)
        return bForward ? length : 0;
    const SLocation at = doc.Locate(pos);
    const std::size_t start = doc.GetParaStart(at.nPara);
    const std::u32string text = ParagraphText(doc.m_vParas[at.nPara]);
    // The paragraph's end steps to the next paragraph's start and back.
    if (bForward && at.nOffset >= text.size())
        return pos + 1;
    if (!bForward && at.nOffset == 0)
        return pos - 1;
    const std::vector<bool> stops = CaretStopsOf(text);
    std::size_t offset = at.nOffset;
    do
        offset = bForward ? offset + 1 : offset - 1;
    while (offset > 0 && offset < text.size() && !stops[offset]);
    return start + offset;
}

}  // namespace ter
