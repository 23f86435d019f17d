/*
 * Sends one input down one of three roads: scanning text for link blocks, building a link and
 * parsing it back, or streaming RTF into a field. The first two call only the link functions and
 * keep nothing. The third works on a single field that lives as long as the process, so it is
 * emptied before each input.
 */
#include "fuzz/richedit_exercise.h"

#include "itempanes/RichEditWnd.h"
#include "platform/ter/ter.h"

#include <string>
#include <string_view>

namespace {

// Accepts a copy but keeps only its size, and has nothing to paste.
class CNoClipboard : public ITerClipboard {
public:
    bool SetData(const std::string& rtf, const std::string& text) override
    {
        m_nBytes = rtf.size() + text.size();
        return true;
    }
    bool GetData(std::string&, bool&) override { return false; }
    std::size_t m_nBytes = 0;
};

// Walks the blocks from left to right. Each must parse from its first character to its last, with
// 15 characters besides target and visible text: 10 and 4 make a block of 29.
bool ScanBlocks(const std::u32string& text)
{
    std::size_t from = 0, start = 0, end = 0;
    while (richlinks::FindLink(text, from, start, end)) {
        if (start < from && from > 0)
            return false;
        if (!(start < end && end <= text.size()))
            return false;
        std::u32string target, visible;
        std::size_t s = 0, e = 0;
        if (!richlinks::ParseLink(std::u32string_view(text).substr(start, end - start), target, visible, s, e) ||
            s != 0 || e != end - start || target.size() + visible.size() + 15 != end - start)
            return false;
        // The block is not empty, as checked above, so the search moves on and the loop ends.
        from = end;
    }
    return richlinks::RemoveLinks(text).size() <= text.size();
}

bool RoundTrip(const std::u32string& text)
{
    // An odd length gives the target the extra character; a single character leaves the visible
    // text empty, which tests that case too.
    const std::u32string visible = text.substr(0, text.size() / 2);
    const std::u32string target = text.substr(text.size() / 2);
    const std::u32string block = richlinks::BuildLink(visible, target);
    // A refusal needs a reason: no target, a close marker inside it, or too great a length.
    // Without visible text the target stands in both places and counts twice: a target of 10 needs
    // 10 * 2 + 15 = 35.
    if (block.empty())
        return target.empty() || target.find(richlinks::kCloseMarker) != std::u32string::npos ||
               (visible.empty() ? target.size() * 2 : visible.size() + target.size()) + 15 > richlinks::kMaxLinkLength;
    std::u32string t, v;
    std::size_t s = 0, e = 0;
    return richlinks::ParseLink(block, t, v, s, e) && s == 0 && e == block.size() && t == target &&
           v == (visible.empty() ? target : visible);
}

bool StreamIntoField(const std::string& bytes)
{
    static CRichEditWnd* s_pField = [] {
        auto* field = new CRichEditWnd;
        field->Create(ES_MULTILINE, RECT{0, 0, 300, 60}, nullptr, 1);
        return field;
    }();
    CRichEditWnd& field = *s_pField;
    field.SetText("");
    field.SetSel(0, 0);
    if (!field.ReplaceSelectionRtf(bytes))
        return true;
    const long length = field.GetTextLength();
    // Whatever came in, the field's text and its links hold together.
    for (long pos : {0L, length / 3, length / 2, length})
        (void)field.IsInLink(pos, pos), (void)field.IsInLink(0, pos);
    const int links = field.CountLinks();
    // The length is taken before the link is appended, so the last check means that neither
    // appending nor detection may shorten the text.
    if (length > 0 && length < 4000) {
        field.AppendLink("ab", "http://example.org/");
        if (field.CountLinks() != links + 1)
            return false;
        CNoClipboard clipboard;
        TerSetClipboard(&clipboard);
        field.SetSel(0, -1);
        field.Copy();
        // The clipboard is a local object, so it must be unregistered before the block ends.
        TerSetClipboard(nullptr);
        // Detection may find more links in the text but must not lose the appended one or those
        // before it.
        field.DetectLinks();
        if (field.CountLinks() < links + 1)
            return false;
    }
    return field.GetTextLength() >= length;
}

}  // namespace

bool ExerciseRichEdit(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: return ScanBlocks(richlinks::FromUtf8(bytes));
    case 1: return RoundTrip(richlinks::FromUtf8(bytes));
    default: return StreamIntoField(bytes);
    }
}
