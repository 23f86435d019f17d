// CQBXOptions: the options interface the host hands to the document. The
// host implements it over its settings file; the model reads a flag, a
// whole number and a text by group and key, the text the host makes for a
// command number, and the default font of text appended to notes. What it
// answers for a key it does not know is its own. The document does not own
// it; the thread that owns the model calls it.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <string>

class CQBXOptions {
public:
    virtual ~CQBXOptions() = default;

    virtual bool GetFlag(const char* group, const char* key) const = 0;
    virtual long GetNumber(const char* group, const char* key) const = 0;
    // Fills the text; false when the host has none.
    virtual bool GetText(const char* group, const char* key, std::string& out) const = 0;
    // The text the host produces for a command number (empty when none).
    virtual std::string GetCommandText(UINT command) const = 0;
    // The font of text appended to notes.
    virtual void GetDefaultNoteFont(LOGFONTA& out) const = 0;
};
