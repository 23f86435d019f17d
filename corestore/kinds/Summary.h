// A summary of items written into a note: their captions and, where asked,
// lines of their bodies, all of them or only around a marker, a topic
// descending into its children down to a depth limit. The thread that owns
// the model uses it.
#pragma once

#include <cstdint>
#include <string>

class CElement;
class CNoteNode;

struct CSummaryOptions {
    // Text that marks the wanted places (found ignoring case in bodies, with
    // case in captions).
    std::string m_Marker;
    std::int32_t m_nUnused = 0;
    // Levels below the summarised item a topic descends; also the level
    // count of each rich-text build.
    std::int32_t m_nDepthLimit = 0;
    bool m_bCaption = false;
    bool m_bBodyLines = false;
    bool m_bUseMarker = false;
    // The text starts at the marker, else after it (and the marker is cut
    // out of body lines).
    bool m_bKeepMarker = false;
    // Lines taken, 1-based, counted from a marker's line or the text's start.
    std::int32_t m_nLastLine = 1;
    std::int32_t m_nFirstLine = 1;
};

namespace kinds {

// Topics (and their special kinds) write their caption and their children's
// summaries; every other item its caption and body lines.
void AppendSummary(const CElement& element, CNoteNode& note, const CSummaryOptions& options, int nLevel);

}  // namespace kinds
