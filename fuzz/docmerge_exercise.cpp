#include "fuzz/docmerge_exercise.h"

#include "corestore/texts/MsgData.h"
#include "itempanes/DocumentMergeContext.h"
#include "platform/ui/wnd.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

// The merged document travels as rich text, which keeps no control
// characters but the tab: lines are compared without them.
std::string WithoutControls(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }),
               text.end());
    return text;
}

}  // namespace

bool ExerciseDocumentMerge(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    const std::size_t markerLength = std::min<std::size_t>(data[0] & 3, size - 1);
    const std::string marker(reinterpret_cast<const char*>(data) + 1, markerLength);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + markerLength, size - 1 - markerLength);
    CMsgData source(CMsgData::MDT_TEXT);
    source.SetTextData(text.c_str(), false, true);
    // Markers that hold a line end or a zero byte are never found in a line.
    if (marker.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return true;
    static CWnd* s_pParent = [] {
        auto* parent = new CWnd;
        parent->CreateEx(0, 0, "merge", RECT{0, 0, 100, 100}, nullptr, 0);
        return parent;
    }();
    CDocumentMergeContext context(*s_pParent, marker.c_str(), source);
    std::set<std::string> lines{""};
    std::size_t limit = 1;
    std::size_t lineCount = 0;
    std::size_t merged = 0;
    for (std::size_t calls = 0; context.HaveMoreDocs(); ++calls) {
        CMsgData form(CMsgData::MDT_TEXT);
        form.SetTextData("@1\r@2\r@3\r@4\r@5\r@6\r@7\r@8\r@9", false, true);
        const bool ok = context.CreateOneDocument(form, false);
        if (calls == 0) {
            // The source as its editor reads it.
            CQBTer& editor = context.Source();
            lineCount = static_cast<std::size_t>(editor.GetLineCount());
            // Each record follows a line of its own that holds the marker.
            if (!marker.empty())
                limit = static_cast<std::size_t>(editor.GetLineCount());
            for (long line = 0; line < editor.GetLineCount(); ++line) {
                std::string text;
                editor.GetLine(static_cast<int>(line), text);
                lines.insert(WithoutControls(text));
            }
        }
        // A record follows each marker line, and lines may repeat: more
        // documents than the source has lines never end.
        if (calls > lineCount + 2)
            return false;
        if (!ok)
            break;
        ++merged;
        std::string out;
        const std::string plain = form.GetPlainText();
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n')
                continue;
            out += plain[i] == '\n' ? '\r' : plain[i];
        }
        for (std::size_t from = 0;;) {
            std::size_t end = out.find('\r', from);
            if (!lines.count(WithoutControls(out.substr(from, end == std::string::npos ? std::string::npos : end - from))))
                return false;
            if (end == std::string::npos)
                break;
            from = end + 1;
        }
    }
    return merged <= limit;
}
