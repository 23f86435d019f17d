// How an item is made from another: how completely a kind can be filled from
// a source, and the options of a copy or a change into another kind.
#pragma once

#include <cstdint>

// 0: the kind cannot be made from the source; 2: it can, with the source's
// own data rendered as captions or text, or left out.
enum FillingType : std::int32_t { FT_NONE = 0, FT_FULL = 1, FT_PARTIAL = 2 };

// What a long change steps once after each item it appends.
class ICopyingProgress {
public:
    virtual ~ICopyingProgress() = default;
    virtual void Step() = 0;
};

// A null pointer to it means all defaults.
class CCopyingNodesOptions {
public:
    // A copy of a template is registered as a template too.
    bool m_bKeepTemplate = false;
    // A topic made from a note turns tabs inside its paragraphs into spaces.
    bool m_bTabsToSpaces = false;
    // An e-mail appended into a note gives only its caption.
    bool m_bCaptionsOnly = false;
    ICopyingProgress* m_pProgress = nullptr;
};
