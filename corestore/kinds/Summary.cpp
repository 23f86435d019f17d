#include "corestore/kinds/Summary.h"

#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/RTFRequest.h"
#include "plaintools/StringUtils.h"

namespace kinds {

namespace {

constexpr char kEndOfText = 23;

// The caption from the marker on, or after it; empty without the marker.
std::string MarkedCaption(const std::string& caption, const CSummaryOptions& options)
{
    if (!options.m_bUseMarker)
        return caption;
    const std::size_t at = caption.find(options.m_Marker);
    if (at == std::string::npos)
        return {};
    return caption.substr(options.m_bKeepMarker ? at : at + options.m_Marker.size());
}

void AppendCaptionLine(CNoteNode& note, const std::string& caption, const CSummaryOptions& options, int nLevel)
{
    CRTFFontCommand label;
    label.SetCharStyle(2, true);
    note.SingleAppendText(MarkedCaption(caption, options), nLevel, options.m_nDepthLimit, &label);
}

bool IsLineEnd(char c)
{
    return c == '\0' || c == '\r' || c == '\n' || c == kEndOfText;
}

std::size_t SkipToEOL(const std::string& text, std::size_t at)
{
    while (at < text.size() && !IsLineEnd(text[at]))
        ++at;
    return at;
}

std::size_t SkipInvisible(const std::string& text, std::size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at;
}

std::string LineContaining(const std::string& text, std::size_t at)
{
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] != '\r' && text[begin - 1] != '\n')
        --begin;
    return text.substr(begin, SkipToEOL(text, at) - begin);
}

// Where the marker next occurs from the position, ignoring case.
std::size_t FindMarker(const std::string& text, std::size_t from, const std::string& marker)
{
    const char* pFound = InString(marker.c_str(), text.c_str() + from);
    return pFound ? static_cast<std::size_t>(pFound - text.c_str()) : std::string::npos;
}

void CutMarker(std::string& line, const std::string& marker)
{
    if (marker.empty())
        return;
    const std::size_t at = FindMarker(line, 0, marker);
    if (at != std::string::npos)
        line.erase(at, marker.size());
}

void AppendBodyLines(const CElement& element, CNoteNode& note, const CSummaryOptions& options, int nLevel)
{
    const auto* pOwner = dynamic_cast<const CDocDataOwner*>(&element);
    const auto* pData = pOwner ? dynamic_cast<const CMsgData*>(pOwner->GetDocData()) : nullptr;
    if (!pData)
        return;
    element.MakeSureLoaded_Const();
    std::string text;
    pData->GetTextData(text);
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == kEndOfText)
            return;
        const std::size_t start = at;
        if (options.m_bUseMarker) {
            at = FindMarker(text, at, options.m_Marker);
            if (at == std::string::npos)
                return;
        }
        const std::size_t occurrence = at;
        for (int i = 1; i < options.m_nFirstLine; ++i) {
            at = SkipToEOL(text, at);
            if (at >= text.size())
                return;
            if (++at >= text.size())
                return;
        }
        for (int n = 0; n <= options.m_nLastLine - options.m_nFirstLine; ++n) {
            std::string line = LineContaining(text, at);
            if (!options.m_bKeepMarker)
                CutMarker(line, options.m_Marker);
            note.SingleAppendText(line, nLevel, options.m_nDepthLimit, nullptr);
            at = SkipToEOL(text, at);
            if (at >= text.size())
                return;
            at = SkipInvisible(text, at);
            if (at >= text.size())
                return;
        }
        if (!options.m_bUseMarker)
            return;
        // A round that took no line would find the same place again.
        if (at <= occurrence || at == start)
            at = occurrence + 1;
    }
}

}  // namespace

void AppendSummary(const CElement& element, CNoteNode& note, const CSummaryOptions& options, int nLevel)
{
    if (dynamic_cast<const CTopicNode*>(&element)) {
        if (options.m_bCaption)
            AppendCaptionLine(note, element.GetCaption(), options, nLevel);
        if (nLevel >= options.m_nDepthLimit)
            return;
        const CNodeCollection& children = element.GetChildren(0);
        for (long i = 0; i < children.GetCount(); ++i) {
            if (const auto* pChild = dynamic_cast<const CElement*>(children.GetNode(i)))
                AppendSummary(*pChild, note, options, nLevel + 1);
        }
        return;
    }
    if (options.m_bCaption)
        AppendCaptionLine(note, element.GetTextForDisplayCaption(true), options, nLevel);
    if (options.m_bBodyLines)
        AppendBodyLines(element, note, options, nLevel);
}

}  // namespace kinds
